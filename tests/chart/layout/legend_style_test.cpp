/*
 * Checks how a chart legend's style is stored, read, copied, scaled and readied for drawing. The
 * helpers in the unnamed namespace build records by hand, and the tests compare them with what the
 * style writes or feed them to its reader. Version 4 is the layout written now; versions 2 and 3
 * are older layouts that the reader turns into the present members. Since margins never enter a
 * record, comparing two records says nothing about them, and the tests that care about margins
 * check them separately.
 */
#include "chart/layout/legend_style.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "chart/styles/color_xform.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_records.h"
#include "scene/library.h"
#include "scene/scene_fonts.h"

namespace {

// Borders and text get red and fills get teal, so a colour read into the wrong member shows up in
// a comparison.
const FCColor kRed(255, 0, 0, 255);
const FCColor kTeal(0, 128, 128, 255);

// Spells out the parts of a record that are single bytes, such as flags and colour channels, where
// le32 would add three bytes too many.
RecordBytes bytes(std::initializer_list<unsigned char> b)
{
    return RecordBytes(b);
}

// The frame record of the legend's default box: the frame's defaults with
// a fill of type 0, which stores no colour.
RecordBytes defaultLegendFrameRecord()
{
    // One border is a version, a width of 15, then a whole fill record: version, type, direction
    // and colour. The colour is present here because this fill is solid, unlike the frame's own
    // fill below.
    RecordBytes border = cat({le32(1), le32(15), le32(1), le32(kFCFillSolid), le32(1), bytes({0, 0, 0, 255})});
    return cat({le32(1),                                      // frame version
                le32(1), le32(kFCFillNone), le32(1),          // fill: version, type, direction
                bytes({1}),                                   // all sides
                border, border, border, border,               // top, bottom, left, right
                le32(1), le32(0), bytes({0, 0, 0, 0x80}),     // effect: version, kind, colour
                le32(120), le32(45), le32(80)});              // size, angle, distance
}

// A legend unlike the defaults in every stored member.
FCLegendStyle unusualLegend()
{
    FCLegendStyle s;
    s.visible = false;
    s.position = kFCLegendBottomRight;
    s.reverseOrder = true;
    s.horizontal = true;
    s.frame.fill.type = kFCFillSolid;
    s.frame.fill.color = kTeal;
    s.frame.borders[0].width = 45;
    s.font.size = 333;
    s.font.color = kRed;
    s.offsetX = -70;
    s.offsetY = 90;
    s.animKind = 7;
    // Start must stay below end: times out of order come back exchanged, and the round trip test
    // expects 0.25 to return as the start.
    s.animStart = 0.25f;
    s.animEnd = 4.5f;
    return s;
}

// The font style record of a font of that size.
RecordBytes fontRecord(int32_t size, FCColor color = FCColor())
{
    FCFontStyle font;
    font.size = size;
    font.color = color;
    return recordOf(font);
}

// A version 2 or 3 record: legacy position, border, background, font and,
// for version 3, the animation.
RecordBytes legacyRecord(int32_t version, int32_t legacyPosition, FCLineStyle const& border,
                         FCFillStyle const& background, RecordBytes const& animation = RecordBytes())
{
    // The font size of 250 differs from both the 333 of unusualLegend and the sizes used
    // elsewhere, so a reader that skipped the font would be noticed. With no animation given, the
    // record ends after the font, as version 2 requires.
    return cat({le32(uint32_t(version)), le32(uint32_t(legacyPosition)), recordOf(border), recordOf(background),
                fontRecord(250), animation});
}

// Takes the times as raw float bits, so the stored form is fixed by the test itself: 0x3F800000 is
// 1.0 and 0x40400000 is 3.0.
RecordBytes animationBytes(int32_t kind, uint32_t startBits, uint32_t endBits)
{
    return cat({le32(uint32_t(kind)), le32(startBits), le32(endBits)});
}

// Inverts red, green and blue.
class InvertXForm : public FCColorXForm {
public:
    FCColor transform(FCColor const& c) const override
    {
        // The subtraction is done in int, hence the casts back to a byte. Alpha passes through,
        // which lets a test tell a transformed colour from one whose channels were all inverted.
        return FCColor(uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue), c.alpha);
    }
};

} // namespace

TEST(FCLegendStyle, DefaultRecordByteForByte)
{
    FCLegendStyle s;
    // The order is version, visible flag, position, two more flags, frame, font, animation and
    // finally the two offsets.
    RecordBytes expected = cat({le32(4), bytes({1}), le32(kFCLegendRight), bytes({0}), bytes({0}),
                                defaultLegendFrameRecord(), recordOf(FCFontStyle()),
                                le32(2), le32(0x3F800000), le32(0x40000000), // kind 2, 1.0 s, 2.0 s
                                le32(0), le32(0)});
    EXPECT_EQ(recordOf(s), expected);
    // What the record does not show.
    EXPECT_EQ(s.frame.fill.color, FCColor(0xC0, 0xC0, 0xC0, 0xFF));
    EXPECT_EQ(s.marginLeft, 0);
    EXPECT_EQ(s.marginRight, 0);
    EXPECT_EQ(s.marginTop, 0);
    EXPECT_EQ(s.marginBottom, 0);
}

TEST(FCLegendStyle, RecordRoundTrips)
{
    FCLegendStyle written = unusualLegend();
    // Set to a nonzero value so that the zero found after reading proves the margin was left out
    // of the record.
    written.marginTop = 12; // never stored
    RecordBytes record = recordOf(written);
    FCLegendStyle read;
    int used = 0;
    EXPECT_EQ(readRecord(read, record, &used), kZBOSOk);
    EXPECT_EQ(used, int(record.size()));
    EXPECT_EQ(recordOf(read), record);
    EXPECT_FALSE(read.visible);
    EXPECT_EQ(read.position, kFCLegendBottomRight);
    EXPECT_EQ(read.offsetX, -70);
    EXPECT_EQ(read.animStart, 0.25f);
    EXPECT_EQ(read.marginTop, 0);
    // Any nonzero byte is true.
    RecordBytes flags = record;
    // Byte 4 is the visible flag, straight after the four-byte version. The style read before had
    // it false, so true can only come from this byte.
    flags[4] = 0x80;
    EXPECT_EQ(readRecord(read, flags), kZBOSOk);
    EXPECT_TRUE(read.visible);
}

TEST(FCLegendStyle, OlderVersions)
{
    FCLineStyle border;
    border.color = kRed;
    border.width = 40;
    FCFillStyle background;
    background.type = kFCFillSolid;
    background.color = kTeal;
    // A legacy line of kind 0 must turn into a frame border whose fill type is none, even though
    // its other members keep their defaults.
    FCLineStyle noBorder;
    noBorder.kind = 0;

    // The expected values after the record. Old records hold no row or column flag, so horizontal
    // follows from the position: 3, 4, 9 and 11 give a row, while 1, 2 and 6 give a column.
    // Position 0 means hidden, and the position then becomes 1. Version 2 holds no animation, so
    // its cases expect the 7, 0.25 and 4.5 already in the style.
    struct Case {
        const char* name;
        RecordBytes record;
        bool visible;
        int32_t position;
        bool horizontal;
        bool borderOn;
        int32_t animKind;
        float animStart;
        float animEnd;
    } cases[] = {
        {"version 2, legacy position 0: hidden", legacyRecord(2, 0, border, background), false, 1, false, true,
         7, 0.25f, 4.5f},
        {"version 2, position 4: a row", legacyRecord(2, 4, border, background), true, 4, true, true, 7, 0.25f,
         4.5f},
        {"version 2, position 6: a column", legacyRecord(2, 6, border, background), true, 6, false, true, 7,
         0.25f, 4.5f},
        {"version 2, position 3", legacyRecord(2, 3, border, background), true, 3, true, true, 7, 0.25f, 4.5f},
        {"version 2, position 11", legacyRecord(2, 11, border, background), true, 11, true, true, 7, 0.25f, 4.5f},
        {"version 2, position 2", legacyRecord(2, 2, border, background), true, 2, false, true, 7, 0.25f, 4.5f},
        {"version 2, a border of kind 0 is off", legacyRecord(2, 1, noBorder, background), true, 1, false, false,
         7, 0.25f, 4.5f},
        {"version 3 reads the animation", legacyRecord(3, 9, border, background, animationBytes(2, 0x3F800000,
                                                                                                 0x40400000)),
         true, 9, true, true, 2, 1.0f, 3.0f},
        {"version 3, times out of order", legacyRecord(3, 1, border, background, animationBytes(5, 0x40400000,
                                                                                                 0x3F800000)),
         true, 1, false, true, 5, 1.0f, 3.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from unusual values separates what an old record resets from what it leaves
        // alone: the order flag goes back to false and the offsets from -70 and 90 to 0, while the
        // margin of 5 stays.
        FCLegendStyle s = unusualLegend();
        s.marginLeft = 5;
        int used = 0;
        ASSERT_EQ(readRecord(s, c.record, &used), kZBOSOk);
        EXPECT_EQ(used, int(c.record.size()));
        EXPECT_EQ(s.visible, c.visible);
        EXPECT_EQ(s.position, c.position);
        EXPECT_EQ(s.horizontal, c.horizontal);
        EXPECT_FALSE(s.reverseOrder);
        EXPECT_EQ(s.offsetX, 0);
        EXPECT_EQ(s.offsetY, 0);
        EXPECT_EQ(s.marginLeft, 5);
        // The box from border and background.
        EXPECT_EQ(s.frame.fill.type, kFCFillSolid);
        EXPECT_EQ(s.frame.fill.color, kTeal);
        EXPECT_TRUE(s.frame.allSides);
        EXPECT_EQ(s.frame.borders[0].fill.type, c.borderOn ? kFCFillSolid : kFCFillNone);
        if (c.borderOn) {
            EXPECT_EQ(s.frame.borders[0].fill.color, kRed);
            EXPECT_EQ(s.frame.borders[0].width, 40);
        }
        EXPECT_EQ(s.font.size, 250);
        EXPECT_EQ(s.animKind, c.animKind);
        EXPECT_EQ(s.animStart, c.animStart);
        EXPECT_EQ(s.animEnd, c.animEnd);
    }
}

TEST(FCLegendStyle, Version4TimesOutOfOrderAreSwapped)
{
    FCLegendStyle s;
    s.animStart = 3.0f;
    s.animEnd = 1.0f;
    FCLegendStyle read;
    ASSERT_EQ(readRecord(read, recordOf(s)), kZBOSOk);
    EXPECT_EQ(read.animStart, 1.0f);
    EXPECT_EQ(read.animEnd, 3.0f);
}

TEST(FCLegendStyle, Version1AndUnknownVersionsChangeNothing)
{
    FCLegendStyle before = unusualLegend();
    RecordBytes image = recordOf(before);
    struct Case {
        uint32_t version;
        // Version 1 is accepted and unknown versions are malformed, yet both stop after the four
        // version bytes and leave the style as it was.
        ZBOSError status;
    } cases[] = {{1, kZBOSOk}, {0, kZBOSMalformed}, {5, kZBOSMalformed}, {0xFFFFFFFF, kZBOSMalformed}};
    for (Case const& c : cases) {
        FCLegendStyle s = unusualLegend();
        s.marginBottom = 8;
        int used = 0;
        // The rest of a default record follows; none of it may be read.
        RecordBytes record = recordOf(FCLegendStyle());
        record[0] = uint8_t(c.version);
        // The same byte fills the upper three places, which is enough for these cases: 0 for the
        // small versions and 0xFF for 0xFFFFFFFF.
        record[1] = record[2] = record[3] = uint8_t(c.version >> 8);
        EXPECT_EQ(readRecord(s, record, &used), c.status) << c.version;
        EXPECT_EQ(used, 4) << c.version;
        EXPECT_EQ(recordOf(s), image) << c.version;
        EXPECT_EQ(s.marginBottom, 8);
    }
}

TEST(FCLegendStyle, AStreamInErrorIsNotRead)
{
    RecordBytes record = recordOf(unusualLegend());
    ZBInMemStream in(record.data(), int(record.size()));
    // The error is set before any reading, so the position must stay at 0 and the style must keep
    // its defaults.
    in.setError(kZBOSNoData);
    FCLegendStyle s;
    s.read(in);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EQ(recordOf(s), recordOf(FCLegendStyle()));
}

// Every record cut short fails, at every length, for every version.
TEST(FCLegendStyle, TruncatedRecordsFail)
{
    FCLineStyle border;
    FCFillStyle background;
    RecordBytes records[] = {recordOf(unusualLegend()), legacyRecord(2, 4, border, background),
                             legacyRecord(3, 4, border, background, animationBytes(2, 0, 0))};
    for (RecordBytes const& record : records) {
        // Starts at 0, so an empty stream must fail too. For version 3 the cuts include the point
        // right after the font, where a version 2 record would be complete.
        for (size_t cut = 0; cut < record.size(); ++cut) {
            FCLegendStyle s;
            RecordBytes part(record.begin(), record.begin() + long(cut));
            EXPECT_NE(readRecord(s, part), kZBOSOk) << cut;
        }
    }
}

TEST(FCLegendStyle, CopiesAndLookCopies)
{
    FCLegendStyle source = unusualLegend();
    source.marginLeft = 11;
    source.marginBottom = 44;

    FCLegendStyle look;
    // A look copy leaves placement to the target: offsets and margins keep their own values, here
    // 3 and 6, and the untouched ones stay 0 although the source has an offset of 90 and a margin
    // of 11.
    look.offsetX = 3;
    look.marginTop = 6;
    look.copyStyle(source);
    EXPECT_FALSE(look.visible);
    EXPECT_EQ(look.position, kFCLegendBottomRight);
    EXPECT_TRUE(look.reverseOrder);
    EXPECT_TRUE(look.horizontal);
    EXPECT_EQ(look.frame.fill.color, kTeal);
    EXPECT_EQ(look.font.size, 333);
    EXPECT_EQ(look.animKind, 7);
    EXPECT_EQ(look.animEnd, 4.5f);
    EXPECT_EQ(look.offsetX, 3);
    EXPECT_EQ(look.offsetY, 0);
    EXPECT_EQ(look.marginTop, 6);
    EXPECT_EQ(look.marginLeft, 0);

    FCLegendStyle full;
    full = source;
    EXPECT_EQ(recordOf(full), recordOf(source));
    EXPECT_EQ(full.marginLeft, 11);
    EXPECT_EQ(full.marginBottom, 44);
    FCLegendStyle constructed(source);
    EXPECT_EQ(recordOf(constructed), recordOf(source));
    EXPECT_EQ(constructed.marginBottom, 44);
    // Assigning through this reference makes the style its own source, which must not change it.
    FCLegendStyle& same = full;
    full = same;
    EXPECT_EQ(recordOf(full), recordOf(source));
}

TEST(FCLegendStyle, ScaleRoundsOffsetsAndLeavesMargins)
{
    FCLegendStyle s;
    // Halves round upwards, not away from zero: 301 gives 150.5 and then 151, while -301 gives
    // -150.5 and then -150. The border width follows with 15, 7.5 and 8.
    s.offsetX = 301;
    s.offsetY = -301;
    s.marginRight = 301;
    s.font.size = 200;
    s.frame.borders[0].width = 15;
    s.scale(0.5f);
    EXPECT_EQ(s.offsetX, 151);
    EXPECT_EQ(s.offsetY, -150);
    EXPECT_EQ(s.marginRight, 301);
    EXPECT_EQ(s.font.size, 100);
    EXPECT_EQ(s.frame.borders[0].width, 8);
}

TEST(FCLegendStyle, AnimationTimes)
{
    for (int32_t kind : {0, 2, 7, -4}) {
        FCLegendStyle s;
        s.animKind = kind;
        float start = -1.0f, end = -1.0f;
        EXPECT_EQ(s.getAnimTimes(&start, &end), 1) << kind;
        EXPECT_EQ(start, 1.0f);
        EXPECT_EQ(end, 2.0f);
    }
    FCLegendStyle none;
    // Kind 1 is the one tried here that has no times: the call returns 0 and leaves both outputs
    // at the -1 they were given.
    none.animKind = 1;
    float start = -1.0f, end = -1.0f;
    EXPECT_EQ(none.getAnimTimes(&start, &end), 0);
    EXPECT_EQ(start, -1.0f);
    EXPECT_EQ(end, -1.0f);
}

TEST(FCLegendStyle, ColoursFontsAndPictures)
{
    FCLegendStyle s;
    s.frame.fill.type = kFCFillSolid;
    s.frame.fill.color = FCColor(10, 20, 30, 255);
    s.frame.borders[0].fill.color = FCColor(0, 0, 0, 255);
    // An alpha of 7 is unlike the usual 255, so the check below shows that the font's alpha
    // survives the transform.
    s.font.color = FCColor(255, 0, 0, 7);
    InvertXForm invert;
    s.applyColorXForm(invert);
    EXPECT_EQ(s.frame.fill.color, FCColor(245, 235, 225, 255));
    EXPECT_EQ(s.frame.borders[0].fill.color, FCColor(255, 255, 255, 255));
    EXPECT_EQ(s.font.color, FCColor(0, 255, 255, 7));

    FCFontList fonts;
    s.collectFonts(fonts);
    ASSERT_EQ(fonts.fonts.count, 1);
    EXPECT_EQ(fonts.find(s.font), 0);

    ZBTArray<int> ids;
    // With a solid fill nothing is added. The same array is passed again once the fill is a
    // bitmap, and only then does it gain the id.
    s.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 0);
    s.frame.fill.type = kFCFillBitmap;
    s.frame.fill.bitmapId = 6;
    s.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 6);
}

// Gives the font test a suite name of its own, as googletest does not allow TEST and TEST_F to
// share one suite.
class FCLegendStyleFonts : public SceneFonts {};

TEST_F(FCLegendStyleFonts, PrepareReadiesFrameAndFont)
{
    FGLib lib;
    FCLegendStyle s;
    s.font.font = fontNamed(L"Even");
    s.frame.fill.type = kFCFillSolid;
    s.frame.fill.color = kTeal;
    // Must come after the members are set, since the checks below look at the drawing forms
    // derived from them: teal's green of 128 and the default border width of 15.
    s.prepare(&lib);
    EXPECT_NE(s.font.movieFont, nullptr);
    EXPECT_EQ(s.frame.fill.movieFill.green, 128);
    EXPECT_EQ(s.frame.borders[0].movieLine.width, 15);
}
