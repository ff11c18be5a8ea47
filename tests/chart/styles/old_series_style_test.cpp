/*
 * Checks that series style records of versions 1 to 10 can be read and then converted into today's
 * FCSeriesStyle. For reading, oldRecord writes the bytes of a chosen version and readOld passes
 * them to fcReadOldSeriesStyle, which fills an OldSeriesStyle. For conversion, the tests set up an
 * OldSeriesStyle directly and call convertFromOld with a plot type, which decides where fill, line
 * and shadow go. The field order in oldRecord has to match the reader byte for byte, so most
 * reading tests also compare the bytes used with the record's length.
 */
#include "chart/styles/old_series_style.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chart/layout/plot_area_style.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_records.h"
#include "io/memory_streams.h"

namespace {

using OldSeriesStyle = FCSeriesStyle::KelvoChart2_OldSeriesStyle;

RecordBytes floatBits(float v)
{
    // The record holds the float's bit pattern, 0x3E800000 for 0.25. A plain conversion to
    // uint32_t would store 0 instead, and memcpy gets at the bits without breaking the aliasing
    // rules.
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return le32(bits);
}

RecordBytes byte(int v)
{
    return RecordBytes{static_cast<unsigned char>(v)};
}

// What an older record stores beyond the fields of the object.
struct Stored {
    // Entry 0 is not stored because it repeats the series' own fill, so a count of 3 goes with two
    // fills here. The lines work the same way.
    std::vector<FCFillStyle> fills;     // fills 1 .. n - 1
    std::vector<FCLineStyle> lines;     // lines 1 .. m - 1
    // Unlike fills and lines, the explodes are stored from entry 0 on, since the series has no
    // explode of its own to repeat.
    std::vector<float> explodes;        // explodes 0 .. k - 1
    // The counts are kept apart from the vectors so that a test can store one that does not match,
    // such as 0, -5 or a huge number.
    int32_t fillCount = 1;              // n as stored
    int32_t lineCount = 1;              // m as stored
    // With the default of 1 the reader expects one float, so a record of version 5 or later needs
    // an entry in explodes to be complete.
    int32_t explodeCount = 1;           // k as stored
};

// The record of version v of o, written field by field as the older files
// hold it.
RecordBytes oldRecord(OldSeriesStyle const& o, int v, Stored const& st = Stored())
{
    // The version word leads, and the fields up to the borders are the same in each version.
    RecordBytes r = cat({le32(uint32_t(v)), recordOf(o.fill), recordOf(o.line), byte(o.allSides)});
    for (FCLineStyle2 const& b : o.borders)
        r = cat({r, recordOf(b)});
    // The shadow goes in before the number format, not at the end: a newer record is not simply an
    // older one with fields added behind it.
    if (v >= 2)
        r = cat({r, recordOf(o.shadow), le32(uint32_t(o.shadowStyle)), le32(uint32_t(o.shadowOffsetX)),
                 le32(uint32_t(o.shadowOffsetY))});
    r = cat({r, recordOf(o.numberPrinter)});
    if (v >= 3)
        r = cat({r, le32(uint32_t(o.labelMode)), recordOf(o.labelFont)});
    if (v >= 4)
        r = cat({r, byte(o.fitLabels), byte(o.labelsOutside), le32(uint32_t(o.labelOrientation))});
    if (v >= 5) {
        r = cat({r, le32(uint32_t(o.labelContent)), byte(o.varyColors)});
        // This byte exists in version 10 alone and sits in the middle of the record, so every
        // later field of that version moves by one.
        if (v == 10)
            r = cat({r, byte(o.interleaveSlices)});
        r = cat({r, le32(uint32_t(st.fillCount))});
        for (FCFillStyle const& f : st.fills)
            r = cat({r, recordOf(f)});
        r = cat({r, le32(uint32_t(st.lineCount))});
        for (FCLineStyle const& l : st.lines)
            r = cat({r, recordOf(l)});
        r = cat({r, le32(uint32_t(st.explodeCount))});
        for (float e : st.explodes)
            r = cat({r, floatBits(e)});
    }
    // The line kind grew from one byte to a four-byte word with version 9.
    if (v >= 6)
        r = cat({r, v <= 8 ? byte(o.lineKind) : le32(uint32_t(o.lineKind))});
    if (v >= 7)
        r = cat({r, le32(uint32_t(o.seriesOption))});
    if (v >= 8)
        r = cat({r, recordOf(o.marker)});
    return r;
}

// Reads bytes into old: the function's result, the status and the bytes
// used.
int readOld(OldSeriesStyle& old, RecordBytes const& bytes, ZBOSError* status, int* used = nullptr)
{
    ZBInMemStream in(bytes.data(), int(bytes.size()));
    // The result is 1 for a record read whole and 0 for a failure; the stream's error then tells
    // the kind of failure.
    int result = fcReadOldSeriesStyle(in, old);
    *status = in.getError();
    // The stream position after the read shows whether the reader took too few or too many bytes,
    // which the field values may not reveal.
    if (used)
        *used = in.tell();
    return result;
}

FCFillStyle solid(FCColor const& color)
{
    FCFillStyle f;
    f.type = kFCFillSolid;
    f.color = color;
    return f;
}

const FCColor kRed(255, 0, 0, 255);
const FCColor kGreen(0, 255, 0, 255);
const FCColor kBlue(0, 0, 255, 255);

} // namespace

TEST(FCOldSeriesStyle, Defaults)
{
    OldSeriesStyle o;
    EXPECT_EQ(o.fill.type, kFCFillSolid);
    EXPECT_EQ(o.fill.color, FCColor(0xE0, 0, 0, 255));
    EXPECT_TRUE(o.allSides);
    for (FCLineStyle2 const& b : o.borders) {
        EXPECT_EQ(b.width, 10);
        EXPECT_EQ(b.fill.type, kFCFillSolid);
        EXPECT_EQ(b.fill.color, FCColor(0, 0, 0, 255));
    }
    // Kind 0 keeps the shadow off, though its width, style and offsets already hold usable values.
    EXPECT_EQ(o.shadow.kind, 0);
    EXPECT_EQ(o.shadow.width, 120);
    EXPECT_EQ(o.shadowStyle, 10);
    EXPECT_EQ(o.shadowOffsetX, 80);
    EXPECT_EQ(o.shadowOffsetY, 80);
    EXPECT_EQ(o.labelMode, 1);
    EXPECT_EQ(o.labelFont.size, 160);
    // A new object starts with 1, but reading a record older than version 7 sets 0, so the two
    // must not be taken for the same default.
    EXPECT_EQ(o.seriesOption, 1);
    // One entry stands for the series itself, even while the per-value lists are empty.
    EXPECT_EQ(o.entryCount, 1);
    EXPECT_EQ(o.valueFills.count, 0);
}

TEST(FCOldSeriesStyle, Version1HoldsTheLooksAndTheNumberFormatOnly)
{
    OldSeriesStyle written;
    written.fill = solid(kBlue);
    written.allSides = false;
    written.borders[2].width = 33;
    written.numberPrinter.decimals = 4;
    RecordBytes r = oldRecord(written, 1);
    OldSeriesStyle o;
    // Both fields are missing from version 1 and are set beforehand to tell two treatments apart:
    // the shadow keeps its 1, while the series option is reset from 7 to 0.
    o.shadow.kind = 1;
    o.seriesOption = 7;
    ZBOSError status;
    int used = 0;
    EXPECT_EQ(readOld(o, r, &status, &used), 1);
    EXPECT_EQ(status, kZBOSOk);
    EXPECT_EQ(used, int(r.size()));
    EXPECT_EQ(o.fill.color, kBlue);
    EXPECT_FALSE(o.allSides);
    EXPECT_EQ(o.borders[2].width, 33);
    EXPECT_EQ(o.numberPrinter.decimals, 4);
    EXPECT_EQ(o.shadow.kind, 1); // not in the record: kept
    EXPECT_EQ(o.labelMode, 1);
    EXPECT_EQ(o.marker.kind, kFCMarkerNone);
    EXPECT_EQ(o.seriesOption, 0);
    EXPECT_EQ(o.lineKind, 0);
    EXPECT_EQ(o.entryCount, 1);
    EXPECT_FALSE(o.varyColors);
    EXPECT_EQ(o.valueFills.count, 0);
}

TEST(FCOldSeriesStyle, EveryVersionReadsItsFields)
{
    // The fields checked below get values that differ from what an older record leaves behind, so
    // a field read too early or too late shows up.
    OldSeriesStyle w;
    w.shadow.kind = 1;
    w.shadowStyle = 1;
    w.shadowOffsetX = -20;
    w.labelMode = 3;
    w.labelFont.size = 222;
    w.fitLabels = true;
    w.labelsOutside = true;
    w.labelOrientation = 2;
    w.labelContent = 4;
    w.varyColors = true;
    w.interleaveSlices = true;
    w.lineKind = 3;
    w.seriesOption = 5;
    w.marker.kind = kFCMarkerStar;
    for (int v = 1; v <= 10; ++v) {
        // One explode goes with the default count of 1; below version 5 oldRecord leaves both out.
        RecordBytes r = oldRecord(w, v, Stored{{}, {}, {0.25f}});
        OldSeriesStyle o;
        ZBOSError status;
        int used = 0;
        ASSERT_EQ(readOld(o, r, &status, &used), 1) << v;
        EXPECT_EQ(status, kZBOSOk);
        // This also covers stored fields without a check of their own, such as fitLabels and the
        // label orientation: a wrong width would shift the end.
        EXPECT_EQ(used, int(r.size())) << v;
        EXPECT_EQ(o.shadow.kind, v >= 2 ? 1 : 0) << v;
        EXPECT_EQ(o.shadowOffsetX, v >= 2 ? -20 : 80) << v;
        EXPECT_EQ(o.labelMode, v >= 3 ? 3 : 1) << v;
        EXPECT_EQ(o.labelFont.size, v >= 3 ? 222 : 160) << v;
        EXPECT_EQ(o.labelsOutside, v >= 4) << v;
        EXPECT_EQ(o.labelContent, v >= 5 ? 4 : 0) << v;
        EXPECT_EQ(o.varyColors, v >= 5) << v;
        EXPECT_EQ(o.interleaveSlices, v == 10) << v;
        EXPECT_EQ(o.valueExplodes.count, v >= 5 ? 1 : 0) << v;
        EXPECT_EQ(o.lineKind, v >= 6 ? 3 : 0) << v;
        // Below version 7 the result is the reader's 0, not the 1 of a new object.
        EXPECT_EQ(o.seriesOption, v >= 7 ? 5 : 0) << v;
        EXPECT_EQ(o.marker.kind, v >= 8 ? kFCMarkerStar : kFCMarkerNone) << v;
    }
}

TEST(FCOldSeriesStyle, ValueListsRepeatTheFirstEntry)
{
    OldSeriesStyle w;
    w.fill = solid(kRed);
    w.line.width = 70;
    Stored st;
    // Two stored fills make a list of three: red from the series, then green and blue.
    st.fillCount = 3;
    st.fills = {solid(kGreen), solid(kBlue)};
    st.lineCount = 2;
    FCLineStyle wide;
    wide.width = 90;
    st.lines = {wide};
    st.explodeCount = 2;
    st.explodes = {0.1f, 0.2f};
    OldSeriesStyle o;
    ZBOSError status;
    // Version 5 is the first that holds the lists.
    RecordBytes r = oldRecord(w, 5, st);
    int used = 0;
    ASSERT_EQ(readOld(o, r, &status, &used), 1);
    EXPECT_EQ(used, int(r.size()));
    ASSERT_EQ(o.valueFills.count, 3);
    // The entry count follows the three fills, although the lines and explodes end at two.
    EXPECT_EQ(o.entryCount, 3);
    EXPECT_EQ(o.valueFills.data[0]->color, kRed);
    EXPECT_EQ(o.valueFills.data[1]->color, kGreen);
    EXPECT_EQ(o.valueFills.data[2]->color, kBlue);
    ASSERT_EQ(o.valueLines.count, 2);
    EXPECT_EQ(o.valueLines.data[0]->width, 70);
    EXPECT_EQ(o.valueLines.data[1]->width, 90);
    ASSERT_EQ(o.valueExplodes.count, 2);
    EXPECT_EQ(o.valueExplodes.data[1], 0.2f);
    // Beyond the lists: the series' own fill and line, no explode.
    EXPECT_EQ(o.valueLine(1).width, 90);
    EXPECT_EQ(o.valueLine(2).width, 70);
    EXPECT_EQ(o.valueExplode(5), 0.0f);

    // Counts below 1 count as 1; a stored explode count of 0 still reads
    // one explode.
    Stored none;
    none.fillCount = 0;
    none.lineCount = -5;
    none.explodeCount = 0;
    // The float has to be in the record even with a count of 0, because the reader takes one
    // anyway; without it the record would be too short.
    none.explodes = {0.5f};
    OldSeriesStyle z;
    r = oldRecord(w, 5, none);
    ASSERT_EQ(readOld(z, r, &status, &used), 1);
    EXPECT_EQ(used, int(r.size()));
    EXPECT_EQ(z.valueFills.count, 1);
    EXPECT_EQ(z.valueLines.count, 1);
    ASSERT_EQ(z.valueExplodes.count, 1);
    EXPECT_EQ(z.valueExplodes.data[0], 0.5f);
}

TEST(FCOldSeriesStyle, LineKindIsAByteUpToVersion8)
{
    OldSeriesStyle w;
    // Version 8 stores this as the byte 2, followed by the series option 1 as a word. Reading four
    // bytes there would give 02 01 00 00, which is 258, and leave the rest out of step.
    w.lineKind = 2;
    for (int v : {6, 8, 9, 10}) {
        RecordBytes r = oldRecord(w, v, Stored{{}, {}, {0.0f}});
        OldSeriesStyle o;
        ZBOSError status;
        int used = 0;
        ASSERT_EQ(readOld(o, r, &status, &used), 1) << v;
        EXPECT_EQ(used, int(r.size())) << v;
        EXPECT_EQ(o.lineKind, 2) << v;
    }
    // Versions 8 and 9 differ in that field alone.
    EXPECT_EQ(oldRecord(w, 9, Stored{{}, {}, {0.0f}}).size() - oldRecord(w, 8, Stored{{}, {}, {0.0f}}).size(), 3u);
}

TEST(FCOldSeriesStyle, BadRecordsFail)
{
    OldSeriesStyle w;
    // One below the range, one above it, and the word that is -1 when taken as signed.
    for (uint32_t v : {0u, 11u, 0xFFFFFFFFu}) {
        RecordBytes r = oldRecord(w, 10, Stored{{}, {}, {0.0f}});
        RecordBytes word = le32(v);
        // Only the first four bytes are replaced. The rest stays a good version 10 record, so the
        // failure can come from nothing but the version.
        std::copy(word.begin(), word.end(), r.begin());
        OldSeriesStyle o;
        ZBOSError status;
        EXPECT_EQ(readOld(o, r, &status), 0);
        EXPECT_EQ(status, kZBOSMalformed);
    }
    RecordBytes whole = oldRecord(w, 10, Stored{{}, {}, {0.0f}});
    // Cuts the record at every length from 0 to one byte short, so an unchecked read of any field
    // would show as a success.
    for (size_t n = 0; n < whole.size(); ++n) {
        OldSeriesStyle o;
        ZBOSError status;
        EXPECT_EQ(readOld(o, RecordBytes(whole.begin(), whole.begin() + long(n)), &status), 0) << n;
        // Which error a cut gives depends on the field it hits, so it is enough that there is one.
        EXPECT_NE(status, kZBOSOk);
    }
    // A count beyond the bytes left.
    Stored huge;
    // The record claims 2147483647 fills and stores none. The reader must refuse the count before
    // building the list, which stays without even its entry 0.
    huge.fillCount = 0x7FFFFFFF;
    OldSeriesStyle o;
    ZBOSError status;
    EXPECT_EQ(readOld(o, oldRecord(w, 5, huge), &status), 0);
    EXPECT_EQ(status, kZBOSMalformed);
    EXPECT_EQ(o.valueFills.count, 0);
}

TEST(FCOldSeriesStyle, ShadowsBecomeEffects)
{
    struct Case {
        int32_t type;
        // Style 10 gives the soft effect and style 1 the hard one. With both offsets 0 the shadow
        // becomes a glow.
        int32_t dx, dy, width, style;
        // The line's width matters for glows of lines and pies, where half of it is taken off the
        // size if the line is on.
        int32_t lineKind, lineWidth; // the member's own line
        // An effect whose size comes to 1 has kind none, but its angle, distance and size are
        // still set.
        int32_t kind, angle, distance, size;
    };
    // Offsets 80, 80 are 113.1 long, giving distance 110; 3, -1 point to -18.4 degrees, which is
    // 342, with distance 0. A soft shadow of a line or pie has a third of the width, 120 / 3 = 40.
    // A soft column glow has two thirds, 80. A line glow starts from half the width: 60 - 20 / 2 =
    // 50 when hard, and 50 / 3 = 16 when soft. For the pie with a line of 118, 60 - 59 = 1 leaves
    // no effect.
    const Case cases[] = {
        // Displaced shadows: the angle, and the distance to a multiple of 10.
        {kFCPlotColumn, 80, 80, 120, 10, 1, 20, kFCEffectShadow, 45, 110, 120},
        {kFCPlotColumn, 80, 80, 120, 1, 1, 20, kFCEffectHardShadow, 45, 110, 120},
        {kFCPlotLine, 80, 80, 120, 10, 1, 20, kFCEffectShadow, 45, 110, 40},
        {kFCPlotLine, 80, 80, 120, 1, 1, 20, kFCEffectHardShadow, 45, 110, 120},
        {kFCPlotLine, 80, 80, 5, 10, 1, 20, kFCEffectNone, 45, 110, 1},
        {kFCPlotBar, -30, 0, 50, 10, 1, 20, kFCEffectShadow, 180, 30, 50},
        {kFCPlotBar, 0, -44, 50, 10, 1, 20, kFCEffectShadow, 270, 40, 50},
        {kFCPlotBar, 3, -1, 50, 10, 1, 20, kFCEffectShadow, 342, 0, 50},
        // Undisplaced: glows.
        {kFCPlotColumn, 0, 0, 120, 10, 1, 20, kFCEffectGlow, 45, 120, 80},
        {kFCPlotColumn, 0, 0, 120, 1, 1, 20, kFCEffectHardGlow, 45, 120, 120},
        {kFCPlotColumn, 0, 0, 2, 10, 1, 20, kFCEffectNone, 45, 2, 1},
        {kFCPlotLine, 0, 0, 120, 10, 1, 20, kFCEffectGlow, 45, 60, 16},
        {kFCPlotLine, 0, 0, 120, 1, 1, 20, kFCEffectHardGlow, 45, 60, 50},
        {kFCPlotLine, 0, 0, 120, 1, 0, 20, kFCEffectHardGlow, 45, 60, 60},
        {kFCPlotLine, 0, 0, 30, 10, 1, 20, kFCEffectNone, 45, 15, 1},
        {kFCPlotPie, 0, 0, 120, 1, 1, 100, kFCEffectHardGlow, 45, 60, 10},
        {kFCPlotPie, 0, 0, 120, 1, 1, 118, kFCEffectNone, 45, 60, 1},
        {kFCPlotPie, 80, 80, 120, 10, 1, 20, kFCEffectShadow, 45, 110, 40},
    };
    for (Case const& c : cases) {
        OldSeriesStyle old;
        old.shadow.kind = 1;
        old.shadow.color = FCColor(1, 2, 3, 4);
        old.shadow.width = c.width;
        old.shadowStyle = c.style;
        old.shadowOffsetX = c.dx;
        old.shadowOffsetY = c.dy;
        old.line.kind = c.lineKind;
        old.line.width = c.lineWidth;
        FCSeriesStyle s;
        s.convertFromOld(old, c.type);
        FCValueStyle const& v = s.defaultValueStyle;
        // The effect goes to the part that the plot type draws with: the line, the pie slice, or
        // the frame for columns and bars.
        FCEffectStyle const& e =
            c.type == kFCPlotLine ? v.line.effect : c.type == kFCPlotPie ? v.pie.effect : v.frame.effect;
        EXPECT_EQ(e.kind, c.kind) << c.type << " " << c.dx << " " << c.width << " " << c.style;
        EXPECT_EQ(e.angle, c.angle) << c.type << " " << c.dx << " " << c.dy;
        EXPECT_EQ(e.distance, c.distance) << c.type << " " << c.dx << " " << c.dy;
        EXPECT_EQ(e.size, c.size) << c.type << " " << c.dx << " " << c.width << " " << c.style;
        EXPECT_EQ(e.color, FCColor(1, 2, 3, 4));
    }

    // A shadow that is off, or of width 0, gives no effect and changes
    // nothing else.
    for (int off = 0; off < 2; ++off) {
        OldSeriesStyle old;
        // The first round has the shadow on with width 0, the second has it off with width 120.
        old.shadow.kind = off ? 0 : 1;
        old.shadow.width = off ? 120 : 0;
        FCSeriesStyle s;
        // A glow of size 77 is there beforehand, so both halves show: the kind is cleared and the
        // size is left alone.
        s.defaultValueStyle.frame.effect.kind = kFCEffectGlow;
        s.defaultValueStyle.frame.effect.size = 77;
        s.convertFromOld(old, kFCPlotColumn);
        EXPECT_EQ(s.defaultValueStyle.frame.effect.kind, kFCEffectNone);
        EXPECT_EQ(s.defaultValueStyle.frame.effect.size, 77);
    }
}

TEST(FCOldSeriesStyle, ConversionTakesTheSettings)
{
    OldSeriesStyle old;
    old.fill = solid(kBlue);
    old.allSides = false;
    old.borders[3].width = 44;
    old.line.width = 66;
    old.numberPrinter.decimals = 5;
    old.labelFont.size = 300;
    old.labelContent = 0x04;
    old.labelMode = 6;
    old.fitLabels = true;
    old.labelsOutside = true;
    old.labelOrientation = 2;
    old.interleaveSlices = true;
    old.lineKind = 1;
    old.seriesOption = 0;
    old.marker.kind = kFCMarkerBar;

    FCSeriesStyle s;
    // This and the settings down to the name have no counterpart in the old style. They start away
    // from their defaults to show that the conversion resets them and lets nothing of the earlier
    // style through.
    s.getOwnValueStyle(3);
    s.getOwnLabelStyle(1);
    s.chartEvents = 1;
    s.fixedLabelInterval = true;
    s.labelInterval = 7;
    s.markerMode = 5;
    s.id.data1 = 9;
    s.name = ZBStringW(L"pack");
    s.convertFromOld(old, kFCPlotColumn);
    EXPECT_EQ(s.valueStyles.count, 0);
    EXPECT_EQ(s.labelStyles.count, 0);
    EXPECT_EQ(s.defaultValueStyle.frame.fill.color, kBlue);
    EXPECT_FALSE(s.defaultValueStyle.frame.allSides);
    EXPECT_EQ(s.defaultValueStyle.frame.borders[3].width, 44);
    EXPECT_EQ(s.defaultNumberPrinter.decimals, 5);
    EXPECT_EQ(s.defaultLabelStyle.font.size, 300);
    EXPECT_EQ(s.defaultLabelStyle.contents, 0x04);
    EXPECT_EQ(s.labelMode, 6); // the option matters for lines only
    EXPECT_EQ(s.chartEvents, 0);
    EXPECT_FALSE(s.fixedLabelInterval);
    EXPECT_EQ(s.labelInterval, 1);
    EXPECT_EQ(s.markerMode, 1);
    EXPECT_TRUE(s.fitLabels);
    EXPECT_EQ(s.labelPosition, 1);
    EXPECT_EQ(s.labelOrientation, 2);
    EXPECT_TRUE(s.labelsInside);
    EXPECT_TRUE(s.interleaveSlices);
    EXPECT_EQ(s.lineKind, 1);
    // Option 0 turns into 2, while the 3 used further down is kept as it is.
    EXPECT_EQ(s.seriesOption, 2);
    EXPECT_EQ(s.defaultValueStyle.marker.kind, kFCMarkerBar);
    EXPECT_EQ(s.id, FCGuid());
    EXPECT_TRUE(s.name.isEmpty());

    // A line series without the option shows no labels.
    FCSeriesStyle line;
    // The same old style with mode 6 and option 0 gives label mode 0 here, where the column above
    // kept 6.
    line.convertFromOld(old, kFCPlotLine);
    EXPECT_EQ(line.defaultValueStyle.line.line.width, 66);
    EXPECT_EQ(line.labelMode, 0);
    EXPECT_EQ(line.seriesOption, 2);
    old.seriesOption = 3;
    // The target is used a second time, so the mode has to go from 0 back to 6: a conversion does
    // not build on the one before.
    line.convertFromOld(old, kFCPlotXY);
    EXPECT_EQ(line.labelMode, 6);
    EXPECT_EQ(line.seriesOption, 3);
}

TEST(FCOldSeriesStyle, OtherPlotTypesOnlyDropThePerValueStyles)
{
    OldSeriesStyle old;
    old.fill = solid(kBlue);
    old.labelMode = 4;
    // None of these values is a plot type that the conversion handles, and -1 is not a type at
    // all.
    for (int32_t type : {0, 6, 7, -1}) {
        FCSeriesStyle s;
        s.getOwnValueStyle(2);
        s.getOwnLabelStyle(0);
        // Comparing whole records catches a change in any stored field of the default style, not
        // just in the fill.
        RecordBytes before = recordOf(s.defaultValueStyle);
        s.convertFromOld(old, type);
        EXPECT_EQ(s.valueStyles.count, 0) << type;
        EXPECT_EQ(s.labelStyles.count, 0) << type;
        EXPECT_EQ(recordOf(s.defaultValueStyle), before) << type;
        // It stays at the default 1 instead of taking the 4 of the old style.
        EXPECT_EQ(s.labelMode, 1) << type;
    }
}

TEST(FCOldSeriesStyle, PieSlicesAndTheirColourCycle)
{
    OldSeriesStyle old;
    old.fill = solid(kRed);
    old.line.width = 11;
    old.varyColors = true;
    // Entry 0 repeats the series' fill and line, as the reader makes them.
    old.valueFills.append(new FCFillStyle(old.fill));
    old.valueFills.append(new FCFillStyle(solid(kGreen)));
    old.valueFills.append(new FCFillStyle(solid(kBlue)));
    old.valueLines.append(new FCLineStyle(old.line));
    FCLineStyle* second = new FCLineStyle();
    second->width = 22;
    old.valueLines.append(second);
    // Fractions become whole percents by rounding: 0.125 is 12.5 percent and gives 13, and 0.3
    // gives 30.
    old.valueExplodes.append(0.125f);
    old.valueExplodes.append(0.3f);

    FCSeriesStyle s;
    s.convertFromOld(old, kFCPlotPie);
    FCPieValueStyle const& pie = s.defaultValueStyle.pie;
    EXPECT_EQ(pie.fill.color, kRed);
    EXPECT_EQ(pie.line.width, 11);
    EXPECT_EQ(pie.explodePercent, 13);
    EXPECT_EQ(pie.outlineMode, 0);
    EXPECT_TRUE(s.varyColors);
    // The entry count of the old style was left at 1, so the three cycle entries come from the
    // lists, of which the fills are the longest.
    ASSERT_EQ(s.colorCycle.count, 3);
    EXPECT_EQ(s.colorCycle.data[1]->pie.fill.color, kGreen);
    EXPECT_EQ(s.colorCycle.data[1]->pie.line.width, 22);
    EXPECT_EQ(s.colorCycle.data[1]->pie.explodePercent, 30);
    // The third lacks a line and an explode of its own.
    EXPECT_EQ(s.colorCycle.data[2]->pie.fill.color, kBlue);
    EXPECT_EQ(s.colorCycle.data[2]->pie.line.width, 11);
    EXPECT_EQ(s.colorCycle.data[2]->pie.explodePercent, 0);
    // Cycle entries must have the same owner as the series style that holds them.
    EXPECT_EQ(s.colorCycle.data[0]->owner, s.owner);

    // Records of versions 1 to 4 hold no lists: the slice takes the fill
    // and line, explode 0, and no cycle is made.
    OldSeriesStyle plain;
    plain.fill = solid(kGreen);
    plain.line.width = 5;
    FCSeriesStyle p;
    // Set beforehand to show that a missing explode list writes 0 and does not keep the old 40.
    p.defaultValueStyle.pie.explodePercent = 40;
    p.convertFromOld(plain, kFCPlotPie);
    EXPECT_EQ(p.defaultValueStyle.pie.fill.color, kGreen);
    EXPECT_EQ(p.defaultValueStyle.pie.line.width, 5);
    EXPECT_EQ(p.defaultValueStyle.pie.explodePercent, 0);
    EXPECT_FALSE(p.varyColors);
    EXPECT_EQ(p.colorCycle.count, 0);
}

TEST(FCOldSeriesStyle, FlippingOldColumns)
{
    FCFillStyle gradient;
    gradient.type = kFCFillLinear;
    // Direction 1 is the vertical gradient, the one that flipping turns; the copy with direction 0
    // below must come through unturned.
    gradient.direction = 1;
    gradient.stopColors[0] = kRed;
    gradient.stopColors[1] = kBlue;
    FCFillStyle reversed = gradient;
    reversed.reverseGradient();
    FCFillStyle sideways = gradient;
    sideways.direction = 0;

    // All sides: the frame fill and the first border's gradient turn.
    FCSeriesStyle a;
    FCFrameStyle& fa = a.defaultValueStyle.frame;
    fa.fill = gradient;
    fa.allSides = true;
    fa.borders[0].fill = gradient;
    fa.borders[1].fill = gradient;
    a.flipOldColumnStyle();
    EXPECT_EQ(fa.fill.isEqual(reversed), 1);
    EXPECT_EQ(fa.borders[0].fill.isEqual(reversed), 1);
    // With all sides alike, the first border stands for the others, so these keep their gradient.
    EXPECT_EQ(fa.borders[1].fill.isEqual(gradient), 1);

    // Separate sides: the first two borders trade places, then every
    // vertical gradient among the borders turns.
    FCSeriesStyle b;
    FCFrameStyle& fb = b.defaultValueStyle.frame;
    fb.fill = gradient;
    fb.allSides = false;
    fb.borders[0].fill = gradient;
    // The widths 1 and 2 mark the borders, so the exchange can be seen apart from what happens to
    // the fills.
    fb.borders[0].width = 1;
    fb.borders[1].fill = sideways;
    fb.borders[1].width = 2;
    fb.borders[3].fill = gradient;
    b.flipOldColumnStyle();
    EXPECT_EQ(fb.borders[0].width, 2);
    EXPECT_EQ(fb.borders[0].fill.isEqual(sideways), 1);
    EXPECT_EQ(fb.borders[1].width, 1);
    // This is the former first border: it moved to index 1 and its vertical gradient was turned as
    // well. The sideways one moved to index 0 unchanged.
    EXPECT_EQ(fb.borders[1].fill.isEqual(reversed), 1);
    EXPECT_EQ(fb.borders[3].fill.isEqual(reversed), 1);

    // A solid frame fill: nothing changes, whatever the borders hold.
    FCSeriesStyle c;
    FCFrameStyle& fc = c.defaultValueStyle.frame;
    // The frame fill decides whether anything is done, so the vertical gradient in the first
    // border below is no reason to swap or turn.
    fc.fill = solid(kRed);
    fc.allSides = false;
    fc.borders[0].fill = gradient;
    fc.borders[0].width = 1;
    c.flipOldColumnStyle();
    EXPECT_EQ(fc.borders[0].width, 1);
    EXPECT_EQ(fc.borders[0].fill.isEqual(gradient), 1);
}
