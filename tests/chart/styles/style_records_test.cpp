// The version-1 records of the basic styles: each changed style reads back
// into a default one exactly; versions 0 and 2, a stream in error and every
// record cut short leave what the reader must leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/styles/effect_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/font_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_records.h"

namespace {

template <class Style>
void checkRecord(Style const& changed)
{
    RecordBytes bytes = recordOf(changed);
    Style defaults;
    RecordBytes before = recordOf(defaults);
    ASSERT_NE(bytes, before) << "the case must change the record";

    // Round trip.
    Style copy;
    int used = 0;
    EXPECT_EQ(readRecord(copy, bytes, &used), kZBOSOk);
    EXPECT_EQ(used, static_cast<int>(bytes.size()));
    EXPECT_EQ(recordOf(copy), bytes);

    // Versions the readers do not know: refused after the version word.
    for (uint32_t version : {0u, 2u}) {
        RecordBytes patched = bytes;
        RecordBytes word = le32(version);
        std::copy(word.begin(), word.end(), patched.begin());
        Style target;
        EXPECT_EQ(readRecord(target, patched, &used), kZBOSMalformed) << "version " << version;
        EXPECT_EQ(used, 4);
        EXPECT_EQ(recordOf(target), before) << "version " << version;
    }

    // A stream already in error is not read.
    {
        Style target;
        ZBInMemStream in(bytes.data(), static_cast<int>(bytes.size()));
        in.setError(-7);
        target.read(in);
        EXPECT_EQ(in.getError(), -7);
        EXPECT_EQ(in.tell(), 0);
        EXPECT_EQ(recordOf(target), before);
    }

    // Cut short anywhere: the stream reports it.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Style target;
        RecordBytes part(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_NE(readRecord(target, part), kZBOSOk) << n << " bytes";
    }
}

FCFillStyle gradientFill(int32_t type, int stops)
{
    FCFillStyle f;
    f.type = type;
    f.direction = 6;
    f.stopCount = stops;
    for (int i = 0; i < stops; ++i) {
        f.stopColors[i] = FCColor(uint8_t(10 * i), uint8_t(20 + i), uint8_t(200 - i), uint8_t(255 - i));
        f.stopRatios[i] = uint8_t(i * 255 / (stops > 1 ? stops - 1 : 1));
    }
    return f;
}

} // namespace

TEST(StyleRecords, FillKinds)
{
    FCFillStyle solid;
    solid.type = kFCFillSolid;
    solid.direction = 3;
    solid.color = FCColor(1, 2, 3, 4);
    FCFillStyle bitmap;
    bitmap.type = kFCFillBitmap;
    bitmap.bitmapId = 7;
    FCFillStyle unknown;
    unknown.type = 9;
    unknown.direction = -2;
    for (FCFillStyle const& f : {solid, gradientFill(kFCFillLinear, 1), gradientFill(kFCFillLinear, 3),
                                 gradientFill(kFCFillRadial, 8), bitmap, unknown}) {
        SCOPED_TRACE(testing::Message() << "type " << f.type << ", " << f.stopCount << " stops");
        checkRecord(f);
    }
}

TEST(StyleRecords, Lines)
{
    FCLineStyle line;
    line.kind = 0;
    line.color = FCColor(9, 8, 7, 6);
    line.width = -5;
    checkRecord(line);

    FCLineStyle2 band;
    band.width = 33;
    band.fill = gradientFill(kFCFillRadial, 4);
    checkRecord(band);
}

TEST(StyleRecords, FontStyle)
{
    FCFontStyle font;
    font.size = 333;
    font.color = FCColor(1, 2, 3, 0x80);
    font.font.weight = 700;
    font.font.italic = 1;
    wcscpy(font.font.faceName, L"Some Face");
    checkRecord(font);
}

TEST(StyleRecords, Effect)
{
    FCEffectStyle effect;
    effect.setShadow2(FCColor(5, 6, 7, 8), 3, -90, 1000);
    checkRecord(effect);
    // The kind is stored as it stands, known or not.
    effect.kind = 77;
    checkRecord(effect);
}

TEST(StyleRecords, Frame)
{
    FCFrameStyle frame;
    frame.fill = gradientFill(kFCFillLinear, 2);
    frame.allSides = false;
    for (int i = 0; i < 4; ++i) {
        frame.borders[i].width = 10 + i;
        frame.borders[i].fill.color = FCColor(uint8_t(i), 0, 0, 255);
    }
    frame.borders[3].fill.type = kFCFillNone;
    frame.effect.setGlow(FCColor(1, 1, 1, 1), 44);
    checkRecord(frame);
}

// The stop count of a gradient record must be 1 to 8: 0 and 9 are refused
// after type and direction, and the fill keeps its count and stops, so no
// stop loop ever runs past the eight stops.
TEST(StyleRecords, FillStopCountOutsideOneToEight)
{
    for (int count : {0, 9, 255}) {
        SCOPED_TRACE(count);
        RecordBytes bytes = cat({le32(1), le32(kFCFillLinear), le32(4), {static_cast<unsigned char>(count)},
                                 RecordBytes(5 * 9, 0x11)});
        FCFillStyle f = gradientFill(kFCFillRadial, 3);
        FCFillStyle before = f;
        int used = 0;
        EXPECT_EQ(readRecord(f, bytes, &used), kZBOSMalformed);
        EXPECT_EQ(used, 13);
        EXPECT_EQ(f.type, kFCFillLinear);
        EXPECT_EQ(f.direction, 4);
        EXPECT_EQ(f.stopCount, 3);
        for (int i = 0; i < FCFillStyle::kMaxStops; ++i) {
            EXPECT_EQ(f.stopColors[i], before.stopColors[i]);
            EXPECT_EQ(f.stopRatios[i], before.stopRatios[i]);
        }
    }
}

// Stops cut short are not stored: the fill keeps its old stops.
TEST(StyleRecords, FillStopsCutShortKeepTheOldStops)
{
    RecordBytes bytes = cat({le32(1), le32(kFCFillLinear), le32(0), {3}, RecordBytes(12, 0x22)});
    FCFillStyle f;
    EXPECT_EQ(readRecord(f, bytes), kZBOSNoData);
    EXPECT_EQ(f.stopCount, 2);
    EXPECT_EQ(f.stopColors[0], FCColor(255, 255, 255, 255));
    EXPECT_EQ(f.stopColors[1], FCColor(0, 0, 0, 255));
}

// The font style reports a font record of another version itself.
TEST(StyleRecords, FontRecordOfAnotherVersion)
{
    FCFontStyle font;
    RecordBytes bytes = recordOf(font);
    bytes[4] = 2; // the font record's version word follows the style's
    FCFontStyle target;
    target.size = 99;
    EXPECT_EQ(readRecord(target, bytes), kZBOSMalformed);
    EXPECT_EQ(target.size, 99);
}
