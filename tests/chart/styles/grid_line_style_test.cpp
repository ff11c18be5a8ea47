/*
 * Checks how grid line settings are stored, read back, altered and prepared for drawing: two
 * visibility flags, a line, its dash kind and two band fills. Records are built by hand or taken
 * from a style, read into another style, and the result is compared field by field. Older record
 * layouts and records with nothing visible get tables of their own, because there the flags after
 * reading depend on more than the stored bytes. The last test passes one style through scaling,
 * colour change and preparing in turn, so its later values build on the earlier steps.
 */
#include "chart/styles/grid_line_style.h"

#include <gtest/gtest.h>

#include "chart/styles/color_xform.h"
#include "chart/styles/style_records.h"

TEST(FCGridLineStyle, DefaultsAndRecord)
{
    FCGridLineStyle s;
    EXPECT_TRUE(s.majorLines);
    EXPECT_FALSE(s.minorLines);
    EXPECT_EQ(s.line.fill.type, kFCFillSolid);
    EXPECT_EQ(s.line.fill.color, FCColor(0, 0, 0, 0xFF));
    EXPECT_EQ(s.line.width, 20);
    EXPECT_EQ(s.dashKind, 4);
    EXPECT_EQ(s.bandFill1.color, FCColor(0xC0, 0xC0, 0xC0, 0xFF));
    EXPECT_EQ(s.bandFill2.color, FCColor(0xD0, 0xD0, 0xD0, 0xFF));
    EXPECT_EQ(recordOf(s), cat({le32(3), {1, 0}, recordOf(s.line), le32(4), recordOf(s.bandFill1),
                                recordOf(s.bandFill2)}));

    // The changed values differ from the defaults that back starts with, so they can only come
    // from the record. The line stays solid, so dropping one band fill does not turn the flags
    // off.
    FCGridLineStyle changed;
    changed.majorLines = false;
    changed.minorLines = true;
    changed.dashKind = 0;
    changed.bandFill2.type = kFCFillNone;
    FCGridLineStyle back;
    int used = 0;
    EXPECT_EQ(readRecord(back, recordOf(changed), &used), kZBOSOk);
    EXPECT_EQ(used, int(recordOf(changed).size()));
    EXPECT_FALSE(back.majorLines);
    EXPECT_TRUE(back.minorLines);
    EXPECT_EQ(back.dashKind, 0);
    EXPECT_EQ(back.bandFill2.type, kFCFillNone);
}

TEST(FCGridLineStyle, OlderRecordsAndTheirModes)
{
    FCGridLineStyle parts;
    // The dash kind of 2 differs from the default 4 and so shows whether the tail was read: 2
    // after success, 4 after a refused version.
    RecordBytes tail = cat({recordOf(parts.line), le32(2), recordOf(parts.bandFill1), recordOf(parts.bandFill2)});
    // Mode 0 sets the major flag, mode 2 the minor flag and mode 1 both; a flag the mode does not
    // cover keeps its earlier value. Version 1 sets true, version 2 sets whether its extra byte is
    // nonzero. Thus byte 0 with mode 0 turns true, true into false, true. Version 3 replaces both
    // flags, one byte each.
    struct Case {
        char const* name;
        RecordBytes head;
        bool major, minor; // the flags before reading
        bool expectMajor, expectMinor;
    } const cases[] = {
        {"v1 mode 0", cat({le32(1), le32(0)}), false, false, true, false},
        {"v1 mode 2 keeps major", cat({le32(1), le32(2)}), true, false, true, true},
        {"v1 mode 1", cat({le32(1), le32(1)}), false, false, true, true},
        {"v1 unknown mode", cat({le32(1), le32(7)}), false, true, false, true},
        {"v2 hidden, mode 1", cat({le32(2), {0}, le32(1)}), true, true, false, false},
        {"v2 shown, mode 2", cat({le32(2), {5}, le32(2)}), false, false, false, true},
        {"v2 hidden, mode 0", cat({le32(2), {0}, le32(0)}), true, true, false, true},
        {"v3", cat({le32(3), {0, 9}}), true, false, false, true},
    };
    for (Case const& c : cases) {
        FCGridLineStyle s;
        s.majorLines = c.major;
        s.minorLines = c.minor;
        RecordBytes record = cat({c.head, tail});
        int used = 0;
        EXPECT_EQ(readRecord(s, record, &used), kZBOSOk) << c.name;
        EXPECT_EQ(used, int(record.size())) << c.name;
        EXPECT_EQ(s.majorLines, c.expectMajor) << c.name;
        EXPECT_EQ(s.minorLines, c.expectMinor) << c.name;
        EXPECT_EQ(s.dashKind, 2) << c.name;
    }
    // The versions just outside 1 to 3 are refused. Both flag bytes are 0, so a major flag that is
    // still true shows they were not applied.
    for (uint32_t version : {0u, 4u}) {
        FCGridLineStyle s;
        EXPECT_EQ(readRecord(s, cat({le32(version), {0, 0}, tail})), kZBOSMalformed) << version;
        EXPECT_TRUE(s.majorLines);
        EXPECT_EQ(s.dashKind, 4);
    }
}

TEST(FCGridLineStyle, NothingToDrawTurnsTheFlagsOff)
{
    struct Case {
        char const* name;
        void (*change)(FCGridLineStyle&);
        bool off;
    } const cases[] = {
        {"line of width 0, no bands",
         [](FCGridLineStyle& s) {
             s.line.width = 0;
             s.bandFill1.type = s.bandFill2.type = kFCFillNone;
         },
         true},
        {"line without fill, no bands",
         [](FCGridLineStyle& s) {
             s.line.fill.type = kFCFillNone;
             s.bandFill1.type = s.bandFill2.type = kFCFillNone;
         },
         true},
        {"line of width 0, one band", [](FCGridLineStyle& s) {
             s.line.width = 0;
             s.bandFill1.type = kFCFillNone;
         },
         false},
        {"no bands, a line", [](FCGridLineStyle& s) { s.bandFill1.type = s.bandFill2.type = kFCFillNone; }, false},
    };
    for (Case const& c : cases) {
        FCGridLineStyle written;
        // The target starts with its minor flag off, so finding it on afterwards proves that it
        // came through the record.
        written.minorLines = true;
        c.change(written);
        FCGridLineStyle s;
        EXPECT_EQ(readRecord(s, recordOf(written)), kZBOSOk) << c.name;
        EXPECT_EQ(s.majorLines, !c.off) << c.name;
        EXPECT_EQ(s.minorLines, !c.off) << c.name;
    }
}

TEST(FCGridLineStyle, MemberOperations)
{
    FCGridLineStyle s;
    s.scale(2.0f);
    EXPECT_EQ(s.line.width, 40);
    EXPECT_EQ(s.dashKind, 4);

    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    // The table changes the colour channels and leaves alpha: 0xC0 is 192, and 255 - 192 = 63, or
    // 0x3F.
    s.applyColorXForm(invert);
    EXPECT_EQ(s.line.fill.color, FCColor(0xFF, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(s.bandFill1.color, FCColor(0x3F, 0x3F, 0x3F, 0xFF));
    EXPECT_EQ(s.bandFill2.color, FCColor(0x2F, 0x2F, 0x2F, 0xFF));

    s.line.fill.type = kFCFillLinear;
    s.line.fill.stopColors[0] = FCColor(9, 8, 7, 6);
    s.prepare(nullptr);
    EXPECT_EQ(s.line.movieLine.width, 40);
    EXPECT_EQ(s.line.movieLine.red, 9); // the first stop's colour
    EXPECT_EQ(s.bandFill1.movieFill.red, 0x3F);
    EXPECT_EQ(s.bandFill2.movieFill.red, 0x2F);

    FCGridLineStyle off;
    // Without a fill the prepared width is 0, although the style's own width is still 20.
    off.line.fill.type = kFCFillNone;
    off.prepare(nullptr);
    EXPECT_EQ(off.line.movieLine.width, 0);

    FCGridLineStyle copy(s), look;
    look.copyStyle(s);
    for (FCGridLineStyle const* c : {&copy, &look}) {
        EXPECT_EQ(c->line.width, 40);
        EXPECT_EQ(c->bandFill1.color, s.bandFill1.color);
        EXPECT_EQ(c->dashKind, 4);
    }
}
