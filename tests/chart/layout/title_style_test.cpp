/*
 * Checks FCTitleStyle, the stored look and placement of a chart title: its record format, copying,
 * scaling, animation times and the preparing of its fonts. The helpers at the top assemble
 * little-endian records piece by piece, and the tests feed them to readRecord and then compare
 * single members, or write the style again with recordOf and compare all stored bytes at once.
 * Records of versions 1 to 4 are put together by hand, while version 5 is what recordOf writes.
 * Several tests read into a style that already holds unusual values, which shows which members a
 * read resets and which it leaves alone.
 */
#include "chart/layout/title_style.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "chart/styles/color_xform.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_records.h"
#include "io/string_records.h"
#include "scene/library.h"
#include "scene/scene_fonts.h"

namespace {

const FCColor kRed(255, 0, 0, 255);
const FCColor kTeal(0, 128, 128, 255);

RecordBytes bytes(std::initializer_list<unsigned char> b)
{
    return RecordBytes(b);
}

// The frame record of a frame set to none: no fill, all sides, every
// border's fill of type 0 (no colour stored), no effect.
RecordBytes noneFrameRecord()
{
    // The second word is the border width, 15, which the scale test sees doubled to 30. The three
    // words after it have the layout of the frame's own fill: version, type, direction.
    RecordBytes border = cat({le32(1), le32(15), le32(1), le32(kFCFillNone), le32(1)});
    return cat({le32(1),                                      // frame version
                le32(1), le32(kFCFillNone), le32(1),          // fill: version, type, direction
                bytes({1}),                                   // all sides
                border, border, border, border,               // top, bottom, left, right
                le32(1), le32(0), bytes({0, 0, 0, 0x80}),     // effect: version, kind, colour
                le32(120), le32(45), le32(80)});              // size, angle, distance
}

// The default colour and weight have to match those of a fresh title style, because the
// byte-for-byte test builds both expected fonts from a size alone.
FCFontStyle fontOf(int32_t size, FCColor color = FCColor(), int32_t weight = 400)
{
    FCFontStyle font;
    font.size = size;
    font.color = color;
    font.font.weight = weight;
    return font;
}

// The font goes through its own writer, so the title tests pin down where a font sits in the
// record and not how a font is laid out.
RecordBytes fontRecord(int32_t size, FCColor color = FCColor(), int32_t weight = 400)
{
    return recordOf(fontOf(size, color, weight));
}

// Takes the IEEE 754 bit pattern of a float, so that expected bytes do not depend on a conversion:
// 0x3F800000 is 1.0, 0x3FC00000 is 1.5 and 0x40000000 is 2.0.
RecordBytes floatBits(uint32_t bits)
{
    return le32(bits);
}

// A title unlike the defaults in every stored member.
FCTitleStyle unusualTitle()
{
    // Tests also use this as the target of a read, where a value such as the vertical inset 25 or
    // the animation 6, 0.5, 2.25 tells "left alone" from "reset". Keep the start time before the
    // end time and the position other than 0: a read changes both of those, and the round trip
    // would no longer give equal bytes.
    FCTitleStyle s;
    s.frame.fill.type = kFCFillSolid;
    s.frame.fill.color = kTeal;
    s.titleFont = fontOf(500, kRed, 700);
    s.subtitleFont = fontOf(90);
    s.position = kFCTitleBottom;
    s.alignment = kFCTitleRight;
    s.outsideChart = true;
    s.hInsetPercent = 15;
    s.vInsetPercent = 25;
    s.extraWidth = 301;
    s.extraHeight = -301;
    s.offsetX = 40;
    s.offsetY = -60;
    s.animKind = 6;
    s.animStart = 0.5f;
    s.animEnd = 2.25f;
    return s;
}

// Inverts red, green and blue.
class InvertXForm : public FCColorXForm {
public:
    // Alpha passes through unchanged; the colour test relies on this with a subtitle alpha of 9.
    FCColor transform(FCColor const& c) const override
    {
        return FCColor(uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue), c.alpha);
    }
};

// A version 4 record: border, background, both fonts, position, alignment,
// outside chart, horizontal inset and the animation.
RecordBytes version4(int32_t position, FCLineStyle const& border, FCFillStyle const& background)
{
    // There is no vertical inset, extra size or offset in this version. The animation is kind 4
    // with the later time first, 2.0 then 1.0, which has to load as start 1.0 and end 2.0.
    return cat({le32(4), recordOf(border), recordOf(background), fontRecord(360, kRed), fontRecord(120),
                le32(uint32_t(position)), le32(kFCTitleLeft), bytes({1}), le32(20), le32(4), floatBits(0x40000000),
                floatBits(0x3F800000)});
}

} // namespace

TEST(FCTitleStyle, DefaultRecordByteForByte)
{
    FCTitleStyle s;
    RecordBytes expected = cat({le32(5), noneFrameRecord(), fontRecord(280), fontRecord(160),
                                le32(kFCTitleTop), le32(kFCTitleCentered), bytes({0}),
                                le32(50), le32(30),                          // insets
                                le32(0), le32(0),                            // extra width and height
                                le32(2), floatBits(0x3F800000), floatBits(0x3FC00000), // kind 2, 1.0 s, 1.5 s
                                le32(0), le32(0)});
    EXPECT_EQ(recordOf(s), expected);
    // The margins are not part of the record, so the byte comparison above cannot show their
    // defaults.
    EXPECT_EQ(s.marginLeft, 0);
    EXPECT_EQ(s.marginRight, 0);
    EXPECT_EQ(s.marginTop, 0);
    EXPECT_EQ(s.marginBottom, 0);
}

TEST(FCTitleStyle, RecordRoundTrips)
{
    FCTitleStyle written = unusualTitle();
    written.marginLeft = 7; // never stored
    RecordBytes record = recordOf(written);
    FCTitleStyle read;
    int used = 0;
    EXPECT_EQ(readRecord(read, record, &used), kZBOSOk);
    EXPECT_EQ(used, int(record.size()));
    // Writing the loaded style again covers every stored member in one comparison; the single
    // checks below give clearer failures for a few of them.
    EXPECT_EQ(recordOf(read), record);
    EXPECT_EQ(read.titleFont.size, 500);
    EXPECT_EQ(read.titleFont.font.weight, 700);
    EXPECT_EQ(read.subtitleFont.size, 90);
    EXPECT_TRUE(read.outsideChart);
    EXPECT_EQ(read.extraHeight, -301);
    EXPECT_EQ(read.marginLeft, 0);
}

TEST(FCTitleStyle, Version5StoredPositions)
{
    // Of these stored values only 0 changes, to 1. The -5 comes back as it is, so a version 5
    // position is not clamped to a range.
    struct Case {
        int32_t stored;
        int32_t loaded;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {-5, -5}};
    for (Case const& c : cases) {
        FCTitleStyle s;
        s.position = c.stored;
        FCTitleStyle read;
        ASSERT_EQ(readRecord(read, recordOf(s)), kZBOSOk);
        EXPECT_EQ(read.position, c.loaded) << c.stored;
    }
}

// What versions 1 to 3 did not store: no frame, the subtitle in the title
// font at 8/14 of its size, the placement defaults; the vertical inset and
// (for 1 and 2) the animation stay.
TEST(FCTitleStyle, TitleOnlyVersions)
{
    FCFontStyle title = fontOf(350, kRed, 700);
    wcsncpy(title.font.faceName, L"Serif", ZBFont::kFaceNameSize - 1);
    RecordBytes animation = cat({le32(4), floatBits(0x40000000), floatBits(0x3F800000)}); // 2.0 then 1.0
    struct Case {
        const char* name;
        RecordBytes record;
        int32_t animKind;
        float animStart;
        float animEnd;
    } cases[] = {
        {"version 1", cat({le32(1), [] {
                               // Version 1 keeps a caption string between the version word and the
                               // font. The style has to read past it to find the font, and the
                               // check of the used bytes proves that it did. An empty caption is a
                               // single zero word, as in the next case.
                               ZBOutMemStream out;
                               zbWriteStringW(out, ZBStringW(L"an old caption"));
                               return RecordBytes(out.data, out.data + out.size);
                           }(),
                           recordOf(title)}),
         6, 0.5f, 2.25f},
        {"version 1, empty string", cat({le32(1), le32(0), recordOf(title)}), 6, 0.5f, 2.25f},
        {"version 2", cat({le32(2), recordOf(title)}), 6, 0.5f, 2.25f},
        {"version 3", cat({le32(3), recordOf(title), animation}), 4, 1.0f, 2.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from unusual values makes each reset visible: the alignment must go back to
        // centred and the offsets to 0, while the vertical inset stays 25.
        FCTitleStyle s = unusualTitle();
        s.marginRight = 9;
        int used = 0;
        ASSERT_EQ(readRecord(s, c.record, &used), kZBOSOk);
        EXPECT_EQ(used, int(c.record.size()));
        EXPECT_EQ(recordOf(s.titleFont), recordOf(title));
        // Only the size differs from the title font; face, weight and colour are taken over, which
        // the comparison of whole font records confirms.
        FCFontStyle subtitle = title;
        subtitle.size = 200; // 350 x 8 / 14
        EXPECT_EQ(recordOf(s.subtitleFont), recordOf(subtitle));
        EXPECT_EQ(recordOf(s.frame), noneFrameRecord());
        EXPECT_EQ(s.alignment, kFCTitleCentered);
        EXPECT_EQ(s.position, kFCTitleTop);
        EXPECT_FALSE(s.outsideChart);
        EXPECT_EQ(s.hInsetPercent, 50);
        EXPECT_EQ(s.vInsetPercent, 25);
        EXPECT_EQ(s.extraWidth, 0);
        EXPECT_EQ(s.extraHeight, 0);
        EXPECT_EQ(s.offsetX, 0);
        EXPECT_EQ(s.offsetY, 0);
        EXPECT_EQ(s.marginRight, 9);
        EXPECT_EQ(s.animKind, c.animKind);
        EXPECT_EQ(s.animStart, c.animStart);
        EXPECT_EQ(s.animEnd, c.animEnd);
    }
}

TEST(FCTitleStyle, SubtitleSizeOfAnOldRecord)
{
    // The quotient is truncated toward zero: 13 x 8 / 14 is 7.43 and gives 7, and -20 gives -11,
    // not -12. At the two ends of the int range the product with 8 no longer fits 32 bits, so it
    // has to be formed in a wider type to give these results.
    struct Case {
        int32_t title;
        int32_t subtitle;
    } cases[] = {{280, 160}, {350, 200}, {13, 7}, {-20, -11}, {INT32_MAX, 1227133512}, {INT32_MIN, -1227133513}};
    for (Case const& c : cases) {
        FCTitleStyle s;
        ASSERT_EQ(readRecord(s, cat({le32(2), fontRecord(c.title)})), kZBOSOk);
        EXPECT_EQ(s.subtitleFont.size, c.subtitle) << c.title;
    }
}

TEST(FCTitleStyle, Version4)
{
    FCLineStyle border;
    border.color = kTeal;
    border.width = 35;
    FCFillStyle background;
    background.type = kFCFillSolid;
    background.color = kRed;
    // Unlike in version 5, the stored positions 3 and 4 load as 1 here, as 0 does, while 5 passes
    // through unchanged.
    struct Case {
        int32_t stored;
        int32_t loaded;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 5}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        FCTitleStyle s = unusualTitle();
        RecordBytes record = version4(c.stored, border, background);
        int used = 0;
        ASSERT_EQ(readRecord(s, record, &used), kZBOSOk);
        EXPECT_EQ(used, int(record.size()));
        EXPECT_EQ(s.position, c.loaded);
        EXPECT_EQ(s.frame.fill.color, kRed);
        // The record holds one line style for the border; its colour and width are looked up in
        // the first of the frame's borders.
        EXPECT_EQ(s.frame.borders[0].fill.color, kTeal);
        EXPECT_EQ(s.frame.borders[0].width, 35);
        EXPECT_EQ(s.titleFont.size, 360);
        EXPECT_EQ(s.titleFont.color, kRed);
        EXPECT_EQ(s.subtitleFont.size, 120);
        EXPECT_EQ(s.alignment, kFCTitleLeft);
        EXPECT_TRUE(s.outsideChart);
        EXPECT_EQ(s.hInsetPercent, 20);
        // Not stored in version 4 and not reset either: 25 is the value from before the read. The
        // extra sizes and offsets, also not stored, do go back to 0.
        EXPECT_EQ(s.vInsetPercent, 25);
        EXPECT_EQ(s.animKind, 4);
        EXPECT_EQ(s.animStart, 1.0f); // stored 2.0 then 1.0
        EXPECT_EQ(s.animEnd, 2.0f);
        EXPECT_EQ(s.extraWidth, 0);
        EXPECT_EQ(s.extraHeight, 0);
        EXPECT_EQ(s.offsetX, 0);
        EXPECT_EQ(s.offsetY, 0);
    }
}

TEST(FCTitleStyle, Version5TimesOutOfOrderAreSwapped)
{
    // Start 2.0 and end 1.0 must come back as 1.0 and 2.0, so that the start is not after the end.
    FCTitleStyle s;
    s.animStart = 2.0f;
    s.animEnd = 1.0f;
    FCTitleStyle read;
    ASSERT_EQ(readRecord(read, recordOf(s)), kZBOSOk);
    EXPECT_EQ(read.animStart, 1.0f);
    EXPECT_EQ(read.animEnd, 2.0f);
}

TEST(FCTitleStyle, UnknownVersionsChangeNothing)
{
    FCTitleStyle before = unusualTitle();
    RecordBytes image = recordOf(before);
    for (uint32_t version : {0u, 6u, 0x80000000u}) {
        FCTitleStyle s = unusualTitle();
        // A complete default record with only its first four bytes replaced, so nothing but the
        // version can make the read fail. The 4 bytes used show that the read stops right after
        // that word.
        RecordBytes record = recordOf(FCTitleStyle());
        RecordBytes word = le32(version);
        std::copy(word.begin(), word.end(), record.begin());
        int used = 0;
        EXPECT_EQ(readRecord(s, record, &used), kZBOSMalformed) << version;
        EXPECT_EQ(used, 4);
        EXPECT_EQ(recordOf(s), image) << version;
    }
    // An earlier error stays the stream's status.
    RecordBytes record = cat({le32(6)});
    ZBInMemStream in(record.data(), int(record.size()));
    // Version 6 alone would give kZBOSMalformed. Finding kZBOSNoData still set, and the position
    // still 0, shows that a stream already in error is neither read nor given a new status.
    in.setError(kZBOSNoData);
    FCTitleStyle s;
    s.read(in);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.tell(), 0);
}

// Every record cut short fails, at every length, for every version.
TEST(FCTitleStyle, TruncatedRecordsFail)
{
    FCLineStyle border;
    FCFillStyle background;
    RecordBytes records[] = {recordOf(unusualTitle()), version4(2, border, background),
                             cat({le32(3), fontRecord(300), le32(2), le32(0), le32(0)}),
                             cat({le32(1), le32(2), bytes({1, 65, 0, 66, 0}), fontRecord(300)})};
    for (RecordBytes const& record : records) {
        FCTitleStyle whole;
        // The uncut record must load first; otherwise the failures below could come from a badly
        // built record and not from the cut.
        ASSERT_EQ(readRecord(whole, record), kZBOSOk);
        // Cuts run from the empty record to one byte short of the whole, each read into a fresh
        // style.
        for (size_t cut = 0; cut < record.size(); ++cut) {
            FCTitleStyle s;
            RecordBytes part(record.begin(), record.begin() + long(cut));
            EXPECT_NE(readRecord(s, part), kZBOSOk) << cut;
        }
    }
}

TEST(FCTitleStyle, CopiesAndLookCopies)
{
    FCTitleStyle source = unusualTitle();
    source.marginTop = 21;

    // copyStyle takes over the look but neither offsets nor margins: offsetX stays 5 although the
    // source has 40, and marginTop stays 0 although the source has 21.
    FCTitleStyle look;
    look.offsetX = 5;
    look.marginBottom = 3;
    look.copyStyle(source);
    EXPECT_EQ(look.frame.fill.color, kTeal);
    EXPECT_EQ(look.titleFont.size, 500);
    EXPECT_EQ(look.subtitleFont.size, 90);
    EXPECT_EQ(look.position, kFCTitleBottom);
    EXPECT_EQ(look.alignment, kFCTitleRight);
    EXPECT_TRUE(look.outsideChart);
    EXPECT_EQ(look.hInsetPercent, 15);
    EXPECT_EQ(look.vInsetPercent, 25);
    EXPECT_EQ(look.extraWidth, 301);
    EXPECT_EQ(look.extraHeight, -301);
    EXPECT_EQ(look.animKind, 6);
    EXPECT_EQ(look.animStart, 0.5f);
    EXPECT_EQ(look.offsetX, 5);
    EXPECT_EQ(look.offsetY, 0);
    EXPECT_EQ(look.marginBottom, 3);
    EXPECT_EQ(look.marginTop, 0);

    FCTitleStyle full;
    full = source;
    EXPECT_EQ(recordOf(full), recordOf(source));
    // Margins are missing from the record, so equal records do not prove that they were copied;
    // assignment and copy construction each need this extra check.
    EXPECT_EQ(full.marginTop, 21);
    FCTitleStyle constructed(source);
    EXPECT_EQ(recordOf(constructed), recordOf(source));
    EXPECT_EQ(constructed.marginTop, 21);
}

TEST(FCTitleStyle, ScaleDoublesSizesAndOffsetsNotInsets)
{
    FCTitleStyle s = unusualTitle();
    s.marginLeft = 100;
    s.scale(2.0f);
    // Half a twip is added before truncating toward zero, also below zero.
    EXPECT_EQ(s.extraWidth, 602);
    // -301 doubled is -602; adding a half gives -601.5, which truncates to -601. In the same way
    // offsetY goes from -60 to -119.
    EXPECT_EQ(s.extraHeight, -601);
    EXPECT_EQ(s.offsetX, 80);
    EXPECT_EQ(s.offsetY, -119);
    // The insets are percentages, so they keep their value when the sizes grow.
    EXPECT_EQ(s.hInsetPercent, 15);
    EXPECT_EQ(s.vInsetPercent, 25);
    EXPECT_EQ(s.marginLeft, 100);
    EXPECT_EQ(s.titleFont.size, 1000);
    EXPECT_EQ(s.subtitleFont.size, 180);
    EXPECT_EQ(s.frame.borders[0].width, 30);

    // Half-way values round up, also below zero; NaN and huge factors stay
    // inside the int range.
    struct Case {
        // 301 x 0.5 is 150.5, plus a half 151; -301 x 0.5 is -150.5, plus a half -150. Converting
        // a NaN or an out-of-range float to int is undefined in C++, so scaling must limit the
        // value first; NaN ends up at INT32_MAX.
        int32_t value;
        float factor;
        int32_t scaled;
    } cases[] = {{301, 0.5f, 151}, {-301, 0.5f, -150}, {-1, 0.5f, 0}, {5, 0.0f, 0},
                 {1000000, 1e30f, INT32_MAX}, {-1000000, 1e30f, INT32_MIN}, {7, __builtin_nanf(""), INT32_MAX}};
    for (Case const& c : cases) {
        FCTitleStyle t;
        t.offsetX = c.value;
        t.scale(c.factor);
        EXPECT_EQ(t.offsetX, c.scaled) << c.value << " x " << c.factor;
    }
}

TEST(FCTitleStyle, AnimationTimes)
{
    for (int32_t kind : {0, 2, 6, 9}) {
        FCTitleStyle s;
        s.animKind = kind;
        // -1 cannot be mistaken for a real result: it shows that the times were written here and,
        // for kind 1 below, that a return of 0 leaves both outputs untouched.
        float start = -1.0f, end = -1.0f;
        EXPECT_EQ(s.getAnimTimes(&start, &end), 1) << kind;
        EXPECT_EQ(start, 1.0f);
        EXPECT_EQ(end, 1.5f);
    }
    FCTitleStyle none;
    none.animKind = 1;
    float start = -1.0f, end = -1.0f;
    EXPECT_EQ(none.getAnimTimes(&start, &end), 0);
    EXPECT_EQ(start, -1.0f);
    EXPECT_EQ(end, -1.0f);
}

TEST(FCTitleStyle, ColoursFontsAndPictures)
{
    FCTitleStyle s;
    s.frame.fill.type = kFCFillSolid;
    s.frame.fill.color = FCColor(10, 20, 30, 255);
    s.titleFont.color = FCColor(255, 0, 0, 255);
    s.subtitleFont.color = FCColor(0, 0, 255, 9);
    InvertXForm invert;
    s.applyColorXForm(invert);
    EXPECT_EQ(s.frame.fill.color, FCColor(245, 235, 225, 255));
    EXPECT_EQ(s.titleFont.color, FCColor(0, 255, 255, 255));
    EXPECT_EQ(s.subtitleFont.color, FCColor(255, 255, 0, 9));

    // Title font first; a subtitle in the same face and size is listed once.
    FCFontList fonts;
    s.collectFonts(fonts);
    ASSERT_EQ(fonts.fonts.count, 2);
    EXPECT_EQ(fonts.find(s.titleFont), 0);
    EXPECT_EQ(fonts.find(s.subtitleFont), 1);
    FCFontList same;
    // The two fonts still differ in colour at this point, so a count of 1 shows that the list
    // tells fonts apart without regard to colour.
    s.subtitleFont.size = s.titleFont.size;
    s.collectFonts(same);
    EXPECT_EQ(same.fonts.count, 1);

    ZBTArray<int> ids;
    s.frame.fill.type = kFCFillBitmap;
    s.frame.fill.bitmapId = 2;
    s.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 2);
}

// The empty class gives these tests a suite name of their own on top of the SceneFonts fixture.
class FCTitleStyleFonts : public SceneFonts {};

TEST_F(FCTitleStyleFonts, PrepareReadiesFrameAndBothFonts)
{
    // Declared before the style, so the library is destroyed after it.
    FGLib lib;
    FCTitleStyle s;
    s.titleFont.font = fontNamed(L"Even");
    s.subtitleFont.font = fontNamed(L"Alpha");
    s.frame.fill.type = kFCFillSolid;
    s.frame.fill.color = kTeal;
    s.prepare(&lib);
    EXPECT_NE(s.titleFont.movieFont, nullptr);
    EXPECT_NE(s.subtitleFont.movieFont, nullptr);
    // Two different faces must not end up sharing one movie font.
    EXPECT_NE(s.titleFont.movieFont, s.subtitleFont.movieFont);
    // 128 is the green of kTeal, so prepare has carried the fill's colour over into its movie
    // fill.
    EXPECT_EQ(s.frame.fill.movieFill.green, 128);
}
