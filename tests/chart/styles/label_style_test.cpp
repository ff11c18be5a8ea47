/*
 * Checks label settings: which contents are shown, the separator between them, the font, the frame
 * and a pointer to an owner. Styles are written to byte records and read back, including a shorter
 * older version, unknown versions and a record cut short. The kinds of copying are told apart by
 * what they leave behind: the look alone, all settings, or all settings with the owner. The last
 * test sends one style through scaling and a colour change, then gathers its bitmaps and fonts.
 */
#include "chart/styles/label_style.h"

#include <gtest/gtest.h>

#include "chart/styles/color_xform.h"
#include "chart/styles/style_records.h"

TEST(FCLabelStyle, DefaultsAndRecord)
{
    FCLabelStyle s;
    EXPECT_EQ(s.contents, 0); // a new style shows no label
    EXPECT_TRUE(s.separator == ZBStringW(L"; "));
    EXPECT_EQ(s.font.size, 160);
    EXPECT_EQ(s.frame.fill.type, kFCFillNone);
    EXPECT_EQ(s.frame.borders[0].fill.type, kFCFillNone);
    // The separator comes last, each character as two bytes with the low byte first.
    EXPECT_EQ(recordOf(s), cat({le32(2), recordOf(s.font), recordOf(s.frame), le32(0), le32(2), {1},
                                {';', 0, ' ', 0}}));
}

TEST(FCLabelStyle, RecordVersions)
{
    FCLabelStyle s;
    s.contents = 0x24;
    s.separator = ZBStringW(L" / ");
    s.font.size = 99;
    FCLabelStyle back;
    int used = 0;
    EXPECT_EQ(readRecord(back, recordOf(s), &used), kZBOSOk);
    EXPECT_EQ(used, int(recordOf(s).size()));
    EXPECT_TRUE(back.isEqual(s));

    // Version 1 ends after the contents; the separator stays.
    RecordBytes v1 = cat({le32(1), recordOf(s.font), recordOf(s.frame), le32(5)});
    FCLabelStyle old;
    EXPECT_EQ(readRecord(old, v1, &used), kZBOSOk);
    EXPECT_EQ(used, int(v1.size()));
    EXPECT_EQ(old.contents, 5);
    EXPECT_EQ(old.font.size, 99);
    EXPECT_TRUE(old.separator == ZBStringW(L"; "));

    for (uint32_t version : {0u, 3u}) {
        RecordBytes wrong = recordOf(s);
        // The version is stored low byte first, so this one byte changes it while the rest still
        // describes s.
        wrong[0] = uint8_t(version);
        FCLabelStyle target;
        EXPECT_EQ(readRecord(target, wrong), kZBOSMalformed) << version;
        EXPECT_TRUE(target.isEqual(FCLabelStyle())) << version;
    }

    // A separator that does not arrive leaves the old one.
    RecordBytes cut = recordOf(s);
    // Two bytes are the separator's last character. The contents stand earlier in the record, so a
    // failed read can leave a style partly filled: 0x24 has arrived, the separator has not.
    cut.resize(cut.size() - 2);
    FCLabelStyle partial;
    EXPECT_NE(readRecord(partial, cut), kZBOSOk);
    EXPECT_EQ(partial.contents, 0x24);
    EXPECT_TRUE(partial.separator == ZBStringW(L"; "));
}

TEST(FCLabelStyle, IsEqualComparesTheSeparatorsText)
{
    // Each difference is undone before the next one is made, so every 0 has a single cause.
    FCLabelStyle a, b;
    b.separator = ZBStringW(L";");
    EXPECT_EQ(a.isEqual(b), 0);
    wchar_t text[] = L"; ";
    b.separator = ZBStringW(text); // another string of the same text
    EXPECT_EQ(a.isEqual(b), 1);
    b.contents = 1;
    EXPECT_EQ(a.isEqual(b), 0);
    b.contents = 0;
    b.frame.fill.type = kFCFillSolid;
    EXPECT_EQ(a.isEqual(b), 0);
    b.frame.fill.type = kFCFillNone;
    b.font.color.red = 1;
    EXPECT_EQ(a.isEqual(b), 0);
}

TEST(FCLabelStyle, CopiesAndOwner)
{
    int slot = 0;
    // The pointer is only compared here and does not point to a real plot area style.
    FCPlotAreaStyle* owner = reinterpret_cast<FCPlotAreaStyle*>(&slot);
    FCLabelStyle source(owner);
    source.contents = 5;
    source.separator = ZBStringW(L" / ");
    source.font.size = 300;
    source.frame.fill.type = kFCFillSolid;

    FCLabelStyle look;
    // Copying the look takes the font and frame but not what the label says: contents and
    // separator keep their defaults.
    look.copyStyle(source);
    EXPECT_EQ(look.font.size, 300);
    EXPECT_EQ(look.frame.fill.type, kFCFillSolid);
    EXPECT_EQ(look.contents, 0);
    EXPECT_TRUE(look.separator == ZBStringW(L"; "));

    FCLabelStyle full;
    // Assignment takes every setting but leaves the owner null, while the copy constructor takes
    // the owner too. Equality ignores the owner, since full equals source without sharing it.
    full = source;
    EXPECT_TRUE(full.isEqual(source));
    EXPECT_EQ(full.owner, nullptr);
    FCLabelStyle copy(source);
    EXPECT_EQ(copy.owner, owner);
    EXPECT_TRUE(copy.isEqual(source));
}

TEST(FCLabelStyle, MemberOperations)
{
    FCLabelStyle s;
    s.frame.setColors(FCColor(1, 2, 3, 255), FCColor(4, 5, 6, 255));
    s.frame.fill.type = kFCFillBitmap;
    s.frame.fill.bitmapId = 6;
    s.scale(2.0f);
    EXPECT_EQ(s.font.size, 320);
    EXPECT_EQ(s.frame.borders[0].width, 30);

    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    s.applyColorXForm(invert);
    EXPECT_EQ(s.font.color, FCColor(255, 255, 255, 255));
    // 254, 253 and 252 are 255 less 1, 2 and 3, so the first colour given to setColors is the
    // border's.
    EXPECT_EQ(s.frame.borders[0].fill.color, FCColor(254, 253, 252, 255));

    ZBTArray<int> ids;
    s.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 6);

    FCFontList fonts;
    s.collectFonts(fonts);
    // Collecting the same font again adds no second entry.
    s.collectFonts(fonts);
    EXPECT_EQ(fonts.fonts.count, 1);
    EXPECT_EQ(fonts.find(s.font), 0);
}
