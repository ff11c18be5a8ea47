/*
 * Exercises the seven plot style kinds through the factory and the typed record reader. A typed
 * record is a type word followed by the kind's own record, which opens with its version and then
 * holds the shared base record. withType and readTyped handle the whole form, while recordOf and
 * readRecord work on the part after the type word, which lets the tests assemble older versions by
 * hand. The remaining tests compare the copy calls, which differ in how much they take over, and
 * check stacking, scaling and recolouring.
 */
#include "chart/styles/plot_style_kinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "chart/styles/color_xform.h"
#include "chart/styles/style_records.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

// The kinds are deleted through a base pointer, so FCPlotStyle needs a virtual destructor for the
// derived members to be released.
struct Deleter {
    void operator()(FCPlotStyle* p) const { delete p; }
};
using StylePtr = std::unique_ptr<FCPlotStyle, Deleter>;

StylePtr make(int32_t type)
{
    // The caller owns what the factory returns. Wrapping it at once frees the style even when an
    // ASSERT leaves the test early.
    return StylePtr(fcCreatePlotStyle(nullptr, type));
}

RecordBytes withType(FCPlotStyle const& style)
{
    ZBOutMemStream out;
    style.writeWithType(out);
    // The bytes are copied out before the stream goes out of scope, so the result does not depend
    // on its buffer.
    return RecordBytes(out.data, out.data + out.size);
}

// Reads a typed record; the stream's status and how far it read.
StylePtr readTyped(RecordBytes const& bytes, ZBOSError* status, int* used = nullptr)
{
    ZBInMemStream in(bytes.data(), static_cast<int>(bytes.size()));
    // A failed read gives a null pointer. The status is taken after the read and is set either
    // way, so callers can check both.
    StylePtr style(fcReadPlotStyle(nullptr, in));
    *status = in.getError();
    if (used)
        *used = in.tell();
    return style;
}

// A base record (version 2) of one series index, not on the secondary
// axis, 1.0 to 3.0 s, overlap 50.
RecordBytes baseRecord()
{
    // The two hex words are the bit patterns of the floats 1.0 and 3.0. Tests put a kind's version
    // word in front of this block and the kind's own fields behind it.
    return cat({le32(2), le32(1), le32(4), {0}, le32(0x3F800000), le32(0x40400000), le32(50)});
}

} // namespace

TEST(FCPlotStyleKinds, FactoryAndCapabilities)
{
    // Columns a-j: legend box, box effect, values vertical, numeric
    // horizontal, horizontal axis, vertical axis, in legend, legend by
    // value, X values, size values; then the animation default and last.
    struct Case {
        int32_t type;
        int32_t wantType;
        bool caps[10];
        int32_t anim, last;
    } cases[] = {
        {1, 1, {1, 1, 1, 0, 1, 1, 1, 0, 0, 0}, 3, 7},
        {2, 2, {0, 0, 1, 0, 1, 1, 1, 0, 0, 0}, 4, 7},
        {3, 3, {1, 0, 1, 0, 0, 0, 1, 1, 0, 0}, 3, 8},
        {4, 4, {1, 1, 0, 0, 1, 1, 1, 0, 0, 0}, 3, 7},
        {5, 5, {0, 0, 1, 1, 1, 1, 1, 0, 1, 0}, 4, 7},
        {6, 6, {1, 0, 1, 0, 1, 1, 1, 0, 0, 0}, 3, 6},
        {7, 7, {1, 0, 1, 1, 1, 1, 1, 0, 1, 1}, 3, 6},
        {0, 1, {1, 1, 1, 0, 1, 1, 1, 0, 0, 0}, 3, 7},
        {9, 1, {1, 1, 1, 0, 1, 1, 1, 0, 0, 0}, 3, 7},
        {-1, 1, {1, 1, 1, 0, 1, 1, 1, 0, 0, 0}, 3, 7},
    };
    // Types 0, 9 and -1 have no kind of their own and must come back as complete columns, with
    // plotType 1 and the capabilities of the first row.
    for (Case const& c : cases) {
        StylePtr s = make(c.type);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(s->plotType, c.wantType);
        bool got[10] = {s->legendBox,          s->legendBoxEffect,  s->valuesVertical, s->numericHorizontal,
                        s->usesHorizontalAxis, s->usesVerticalAxis, s->inLegend,       s->legendByValue,
                        s->usesXValues,        s->usesSizeValues};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(got[k], c.caps[k]) << "column " << char('a' + k);
        EXPECT_EQ(s->getAnim(), c.anim);
        EXPECT_EQ(s->getLastAnimIndex(), c.last);
        EXPECT_TRUE(s->hasAnim());
        // Index 1 is the animation named "None", so setting it is how a style loses its animation.
        s->setAnim(1);
        EXPECT_FALSE(s->hasAnim());
        EXPECT_EQ(s->overlap, 75);
        EXPECT_FALSE(s->generated);
    }
}

TEST(FCPlotStyleKinds, AnimationNamesAndOverlap)
{
    // Names exist from 1 up to the kind's last index and are empty outside it: columns end at 7,
    // so 8 is empty, while pies end at 8, where it means "Scale". One index can name different
    // movements: 5 is "Horizontal Grow" for columns but "Vertical Grow" for bars.
    struct Case {
        int32_t type;
        int32_t kind;
        wchar_t const* name;
    } cases[] = {
        {1, 0, L""},          {1, 3, L"Grow"},           {1, 5, L"Horizontal Grow"}, {1, 7, L"Slide From Left"},
        {1, 8, L""},          {4, 5, L"Vertical Grow"},  {4, 7, L"Slide From Bottom"}, {2, 3, L"Draw"},
        {2, 7, L"From Top"},  {5, 4, L"Horizontal Scale"}, {3, 8, L"Scale"},         {3, 5, L"Rotate"},
        {3, 9, L""},          {6, 6, L"From Top"},       {6, 7, L""},               {7, 3, L"Horizontal Scale"},
        {7, 1, L"None"},      {7, -1, L""},
    };
    for (Case const& c : cases) {
        StylePtr s = make(c.type);
        EXPECT_TRUE(s->getAnimName(c.kind) == ZBStringW(c.name)) << c.type << " " << c.kind;
    }

    // "Draw" (3) of lines and XY series sweeps along the path: no overlap.
    for (int32_t type = 1; type <= 7; ++type) {
        StylePtr s = make(type);
        bool sweeping = type == kFCPlotLine || type == kFCPlotXY;
        // Apart from that exception, index 1 needs no overlap, 2 and the last index do, and one
        // past the last does not. The upper bound therefore has to follow the kind, which ends at
        // 6, 7 or 8.
        EXPECT_EQ(s->animNeedsOverlap(3), !sweeping) << type;
        EXPECT_FALSE(s->animNeedsOverlap(1)) << type;
        EXPECT_TRUE(s->animNeedsOverlap(2)) << type;
        EXPECT_TRUE(s->animNeedsOverlap(s->getLastAnimIndex())) << type;
        EXPECT_FALSE(s->animNeedsOverlap(s->getLastAnimIndex() + 1)) << type;
    }
}

TEST(FCPlotStyleKinds, DefaultsOfTheKindMembers)
{
    FCPlotLineStyle line(nullptr);
    EXPECT_EQ(line.boxGapWidth, 150);
    EXPECT_EQ(line.lineStyle.line.color, FCColor(0xFF, 0x64, 0x64, 0xFF));
    EXPECT_EQ(line.lineStyle.line.width, 60);
    EXPECT_EQ(line.downBox.fill.color, FCColor(0, 0, 0, 0xFF));
    EXPECT_EQ(line.upBox.fill.color, FCColor(0xFF, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(line.upBox.borders[0].fill.color, FCColor(0, 0, 0, 0xFF));

    FCPlotZoneStyle zone(nullptr);
    EXPECT_EQ(zone.dividerLine.width, 20);
    EXPECT_EQ(zone.dividerLine.fill.color, FCColor(0, 0, 0, 0xFF));
    EXPECT_EQ(zone.dividerDash, 4);
    EXPECT_EQ(zone.bandFill1.type, kFCFillSolid);
    EXPECT_EQ(zone.bandFill1.color, FCColor(0xFF, 0xFF, 0xFF, 0x45));
    EXPECT_EQ(zone.bandFill2.type, kFCFillNone);
    // Either the divider line or a band fill is enough to be visible. Clearing the first band
    // leaves the line of width 20; once that is 0 too, nothing remains, because the second band
    // has no fill by default.
    EXPECT_TRUE(zone.isVisible());
    zone.bandFill1.type = kFCFillNone;
    EXPECT_TRUE(zone.isVisible());
    zone.dividerLine.width = 0;
    EXPECT_FALSE(zone.isVisible());

    FCPlotPieStyle pie(nullptr);
    EXPECT_EQ(pie.legacyWord, -1);
    FCPlotColumnStyle column(nullptr);
    EXPECT_EQ(column.gapWidth, 100);
    EXPECT_EQ(column.barSpacing, 0);
}

TEST(FCPlotStyleKinds, RecordsRoundTripThroughTheFactory)
{
    std::vector<StylePtr> styles;
    for (int32_t type = 1; type <= 7; ++type) {
        // Values away from the defaults expose a field that the reader skips: overlap is 40
        // instead of 75, and animation 2 differs from the default of 3 or 4 that the kinds have.
        StylePtr s = make(type);
        s->addSeries(3);
        s->addSeries(1);
        s->secondaryAxis = true;
        s->animStart = 0.5f;
        s->overlap = 40;
        s->setAnim(2);
        styles.push_back(std::move(s));
    }
    // The vector is indexed by type minus one, and these downcasts hold only because the factory
    // made the matching kind for each type. The references stay valid because nothing is added to
    // the vector afterwards.
    auto& column = static_cast<FCPlotColumnStyle&>(*styles[0]);
    column.gapWidth = 30;
    column.barSpacing = -20;
    column.stacked = true;
    auto& line = static_cast<FCPlotLineStyle&>(*styles[1]);
    line.highLowLines = true;
    line.percentStacked = true;
    line.boxGapWidth = 90;
    line.lineStyle.dashKind = 2;
    line.upBox.fill.color = FCColor(1, 2, 3, 4);
    auto& pie = static_cast<FCPlotPieStyle&>(*styles[2]);
    pie.startAngle = 270;
    pie.holeSize = 40;
    auto& bar = static_cast<FCPlotBarStyle&>(*styles[3]);
    bar.percentStacked = true;
    bar.gapWidth = 7;
    auto& zone = static_cast<FCPlotZoneStyle&>(*styles[5]);
    zone.areaOption = true;
    zone.dividerDash = 2;
    zone.bandFill2.type = kFCFillSolid;

    for (StylePtr const& s : styles) {
        RecordBytes r = withType(*s);
        ZBOSError status = kZBOSOk;
        int used = 0;
        StylePtr back = readTyped(r, &status, &used);
        ASSERT_NE(back, nullptr) << s->plotType;
        EXPECT_EQ(status, kZBOSOk);
        EXPECT_EQ(used, int(r.size())) << s->plotType;
        EXPECT_EQ(back->plotType, s->plotType);
        // Writing the copy again and comparing bytes covers every field that reaches the record,
        // with no comparison written per kind.
        EXPECT_EQ(withType(*back), r) << s->plotType;
        EXPECT_EQ(back->getAnim(), 2);
    }
    // The record starts with the type word, the kind's version and the
    // base record's version.
    RecordBytes columnRecord = withType(column);
    RecordBytes pieRecord = withType(pie);
    EXPECT_EQ(RecordBytes(columnRecord.begin(), columnRecord.begin() + 12), cat({le32(1), le32(3), le32(2)}));
    EXPECT_EQ(RecordBytes(pieRecord.begin(), pieRecord.begin() + 12), cat({le32(3), le32(3), le32(2)}));
}

TEST(FCPlotStyleKinds, UnknownTypesReadAsColumns)
{
    FCPlotColumnStyle column(nullptr);
    column.gapWidth = 55;
    // This body has no type word, so different types can be put in front of the same bytes.
    // Reading back 55 rather than the default 100 shows that the body was really parsed as a
    // column.
    RecordBytes body = recordOf(column);
    for (uint32_t type : {0u, 9u, 0xFFFFFFFFu}) {
        ZBOSError status = kZBOSOk;
        StylePtr s = readTyped(cat({le32(type), body}), &status);
        ASSERT_NE(s, nullptr) << type;
        EXPECT_EQ(s->plotType, kFCPlotColumn);
        EXPECT_EQ(static_cast<FCPlotColumnStyle&>(*s).gapWidth, 55);
    }
}

TEST(FCPlotStyleKinds, OlderVersions)
{
    RecordBytes base = baseRecord();

    // Column version 1: gap width and anim; bar spacing kept, stacking off.
    FCPlotColumnStyle column(nullptr);
    // The members are set beforehand to tell apart two treatments of fields an old record lacks:
    // the bar spacing keeps its 33, while the stacking flags are cleared.
    column.barSpacing = 33;
    column.stacked = true;
    column.percentStacked = true;
    ASSERT_EQ(readRecord(column, cat({le32(1), base, le32(80), le32(5)})), kZBOSOk);
    EXPECT_EQ(column.gapWidth, 80);
    EXPECT_EQ(column.barSpacing, 33);
    EXPECT_FALSE(column.stacked);
    EXPECT_FALSE(column.percentStacked);
    EXPECT_EQ(column.anim, 5);
    EXPECT_EQ(column.seriesIndices.count, 1);
    EXPECT_EQ(column.overlap, 50);

    // Column version 2 adds the bar spacing.
    column.stacked = true;
    ASSERT_EQ(readRecord(column, cat({le32(2), base, le32(81), le32(-4), le32(6)})), kZBOSOk);
    EXPECT_EQ(column.barSpacing, -4);
    EXPECT_FALSE(column.stacked);
    EXPECT_EQ(column.anim, 6);

    // Bar version 1: no stacking flags.
    FCPlotBarStyle bar(nullptr);
    bar.stacked = true;
    // Version 1 of a bar has the same field order as version 2 of a column: gap width, bar
    // spacing, animation.
    ASSERT_EQ(readRecord(bar, cat({le32(1), base, le32(70), le32(12), le32(4)})), kZBOSOk);
    EXPECT_EQ(bar.gapWidth, 70);
    EXPECT_EQ(bar.barSpacing, 12);
    EXPECT_FALSE(bar.stacked);
    EXPECT_EQ(bar.anim, 4);
    EXPECT_EQ(bar.plotType, kFCPlotBar);

    // Line version 1: the anim only.
    FCPlotLineStyle line(nullptr);
    line.highLowLines = true;
    // Unlike the stacking flags of bars and columns, a line's highLowLines is left as it was, so
    // reading an old record into a used object keeps that earlier setting.
    ASSERT_EQ(readRecord(line, cat({le32(1), base, le32(6)})), kZBOSOk);
    EXPECT_EQ(line.anim, 6);
    EXPECT_TRUE(line.highLowLines);

    // Pie versions 1 and 2: the angle in radians, then the legacy word;
    // version 2 the hole, version 1 none.
    FCPlotPieStyle pie(nullptr);
    pie.holeSize = 30;
    // The animation word comes before the angle. 0x3FC90FDB is pi / 2, hence 90 degrees, and the
    // hole size of 30 set above has to be reset to 0.
    ASSERT_EQ(readRecord(pie, cat({le32(1), base, le32(2), le32(0x3FC90FDB), le32(17)})), kZBOSOk);
    EXPECT_EQ(pie.startAngle, 90);
    EXPECT_EQ(pie.legacyWord, 17);
    EXPECT_EQ(pie.holeSize, 0);
    EXPECT_EQ(pie.anim, 2);
    // 0x4116CBE4 is 3 pi, or 540 degrees, which one subtraction of 360 brings to 180.
    ASSERT_EQ(readRecord(pie, cat({le32(2), base, le32(3), le32(0x4116CBE4), le32(2), le32(45)})), kZBOSOk);
    EXPECT_EQ(pie.startAngle, 180);
    EXPECT_EQ(pie.legacyWord, 2);
    EXPECT_EQ(pie.holeSize, 45);
    // Version 3 holds no legacy word: it reads as -1.
    ASSERT_EQ(readRecord(pie, cat({le32(3), base, le32(3), le32(400), le32(10)})), kZBOSOk);
    EXPECT_EQ(pie.legacyWord, -1);
    // Version 3 stores whole degrees and they are taken as they stand: 400 is not reduced, unlike
    // the radians of versions 1 and 2.
    EXPECT_EQ(pie.startAngle, 400);
}

TEST(FCPlotStyleKinds, PieDegreesOfOlderRecords)
{
    // Expected degrees from Python: numpy float32 arithmetic r / pi * 180
    // + 0.5, truncated, then the loops of adding and subtracting 360.
    struct Case {
        // Inputs are given as bits so that each is the exact float a record would hold; NaN and
        // the infinities fit the same table.
        uint32_t bits;
        int32_t degrees;
    } cases[] = {
        {0x3FC90FDB, 90},  // pi / 2
        {0x40C90FDB, 360}, // 2 pi stays 360
        {0x4116CBE4, 180}, // 3 pi
        {0xBFC90FDB, 271}, // -pi / 2: -89.5 truncates to -89
        {0x00000000, 0},
        {0x40490FDB, 180}, // pi
        {0xC0C90FDB, 1},   // -2 pi: -359
        {0x41AFEDDF, 180}, // 7 pi
        {0xC1BC7EDD, 91},  // -7.5 pi
        {0x3F800000, 57},  // 1
        {0xBF800000, 304}, // -1
        {0x3C0E8A72, 0},   // 0.0087
        {0xBC0E8A72, 0},
        {0x49742400, 336}, // 1e6
        {0xC9742400, 24},
        {0x4C0D24D0, 160}, // 3.7e7: just inside 32 bits
        {0xCC0D24D0, 200},
        {0x4C0F0D18, 0},   // 3.75e7: beyond 32 bits
        {0xCC0F0D18, 0},
        {0x7FC00000, 0},   // NaN
        {0x7F800000, 0},   // infinities
        {0xFF800000, 0},
        {0x7149F2CA, 0},   // 1e30
    };
    for (Case const& c : cases) {
        float r;
        memcpy(&r, &c.bits, sizeof r);
        // -2 pi gives -360 + 0.5 = -359.5, truncated to -359, and one added turn makes 1. 3.7e7
        // radians are about 2.12e9 degrees and fit a 32-bit int; 3.75e7 are about 2.149e9, above
        // 2147483647, and give 0. Converting a float outside the int range is undefined in C++, so
        // such values and NaN must be caught before the conversion.
        EXPECT_EQ(fcPieDegrees(r), c.degrees) << std::hex << c.bits;
        FCPlotPieStyle pie(nullptr);
        // The same bits inside a version 1 record must lead to the same angle as the direct call.
        ASSERT_EQ(readRecord(pie, cat({le32(1), baseRecord(), le32(3), le32(c.bits), le32(0)})), kZBOSOk);
        EXPECT_EQ(pie.startAngle, c.degrees) << std::hex << c.bits;
    }
}

TEST(FCPlotStyleKinds, UnknownVersionsFailAndFailedStreamsGiveNothing)
{
    struct Case {
        int32_t type;
        uint32_t version;
    } cases[] = {{1, 0}, {1, 4}, {4, 3}, {2, 3}, {3, 4}, {5, 2}, {6, 2}, {7, 2}, {7, 0}};
    for (Case const& c : cases) {
        StylePtr s = make(c.type);
        RecordBytes r = recordOf(*s);
        RecordBytes v = le32(c.version);
        // The version fills the first four bytes here, as recordOf writes no type word; that is
        // put in front only for the read. Columns are written as version 3, so 4 is one above the
        // newest.
        std::copy(v.begin(), v.end(), r.begin());
        ZBOSError status = kZBOSOk;
        StylePtr back = readTyped(cat({le32(uint32_t(c.type)), r}), &status);
        EXPECT_EQ(back, nullptr) << c.type << " " << c.version;
        EXPECT_EQ(status, kZBOSMalformed) << c.type << " " << c.version;
    }

    // Every shorter record fails and gives no style.
    for (int32_t type = 1; type <= 7; ++type) {
        // The temporary style lives until the end of this statement, long enough to be written
        // out.
        RecordBytes whole = withType(*make(type));
        // The lengths run from 0, where even the type word is missing, to one byte short of the
        // whole, so a cut inside any field has to be noticed before a style is handed out.
        for (size_t n = 0; n < whole.size(); ++n) {
            ZBOSError status = kZBOSOk;
            StylePtr back = readTyped(RecordBytes(whole.begin(), whole.begin() + long(n)), &status);
            EXPECT_EQ(back, nullptr) << type << " " << n;
            EXPECT_NE(status, kZBOSOk);
        }
    }

    RecordBytes whole = withType(*make(2));
    ZBInMemStream in(whole.data(), int(whole.size()));
    // An error already on the stream stops the read before the type word is taken, which is why
    // the position stays 0.
    in.setError(-5);
    EXPECT_EQ(fcReadPlotStyle(nullptr, in), nullptr);
    EXPECT_EQ(in.tell(), 0);

    // A style that cannot be made.
    ZBInMemStream again(whole.data(), int(whole.size()));
    {
        // The block confines the simulated allocation failure to this read. The stream then
        // reports malformed, the same status as for a bad record, so the status alone does not
        // tell the two cases apart.
        ZBAllocFailure none(0);
        EXPECT_EQ(fcReadPlotStyle(nullptr, again), nullptr);
    }
    EXPECT_EQ(again.getError(), kZBOSMalformed);
}

TEST(FCPlotStyleKinds, CopiesTakeKindMembersOnlyFromTheSameType)
{
    FCPlotBarStyle bar(nullptr);
    bar.gapWidth = 5;
    bar.stacked = true;
    bar.animStart = 0.25f;
    bar.secondaryAxis = true;
    bar.setAnim(6);
    FCPlotColumnStyle column(nullptr);
    // Between different kinds copyFrom takes shared members such as animStart and secondaryAxis.
    // Gap width and stacking stay behind although both kinds have them, and so does the animation,
    // whose index can name another movement in the other kind.
    column.copyFrom(bar);
    EXPECT_EQ(column.gapWidth, 100);
    EXPECT_FALSE(column.stacked);
    EXPECT_EQ(column.getAnim(), 3);
    EXPECT_EQ(column.animStart, 0.25f);
    EXPECT_TRUE(column.secondaryAxis);

    FCPlotBarStyle other(nullptr);
    other.copyFrom(bar);
    EXPECT_EQ(other.gapWidth, 5);
    EXPECT_TRUE(other.stacked);
    EXPECT_EQ(other.getAnim(), 6);
    FCPlotBarStyle looks(nullptr);
    // copyStyle takes the gap width of a bar but leaves the target's own stacking and axis.
    looks.copyStyle(bar);
    EXPECT_EQ(looks.gapWidth, 5);
    EXPECT_FALSE(looks.stacked);
    EXPECT_FALSE(looks.secondaryAxis);

    FCPlotZoneStyle zone(nullptr);
    zone.areaOption = true;
    zone.stacked = true;
    zone.dividerDash = 1;
    zone.setAnim(5);
    FCPlotZoneStyle zoneCopy(nullptr);
    // For a zone, copyStyle also brings areaOption and the animation. copyLook below is narrower:
    // it brings the divider's dash but neither of those two.
    zoneCopy.copyStyle(zone);
    EXPECT_TRUE(zoneCopy.areaOption);
    EXPECT_FALSE(zoneCopy.stacked);
    EXPECT_EQ(zoneCopy.dividerDash, 1);
    EXPECT_EQ(zoneCopy.getAnim(), 5);
    FCPlotZoneStyle zoneLook(nullptr);
    zoneLook.copyLook(zone);
    EXPECT_FALSE(zoneLook.areaOption);
    EXPECT_EQ(zoneLook.dividerDash, 1);
    EXPECT_EQ(zoneLook.getAnim(), 3);

    FCPlotLineStyle line(nullptr);
    line.boxGapWidth = 10;
    line.upDownBoxes = true;
    line.lineStyle.dashKind = 5;
    line.lineStyle.line.width = 99;
    line.setAnim(7);
    FCPlotLineStyle lineLook(nullptr);
    // The line's width of 99 is taken, while the box gap and the animation stay at their defaults,
    // 150 and 4.
    lineLook.copyLook(line);
    EXPECT_EQ(lineLook.boxGapWidth, 150);
    EXPECT_EQ(lineLook.lineStyle.line.width, 99);
    EXPECT_EQ(lineLook.lineStyle.dashKind, 0); // the line value style's look copy keeps the dash
    EXPECT_EQ(lineLook.getAnim(), 4);
    FCPlotLineStyle lineFull(nullptr);
    lineFull.copyFrom(line);
    EXPECT_TRUE(lineFull.upDownBoxes);
    EXPECT_EQ(lineFull.lineStyle.dashKind, 5);
    EXPECT_EQ(lineFull.getAnim(), 7);

    FCPlotPieStyle pie(nullptr);
    pie.startAngle = 45;
    pie.holeSize = 20;
    pie.legacyWord = 3;
    FCPlotPieStyle pieCopy(nullptr);
    // Even the fullest copy leaves legacyWord at -1, the value a style has when no old record
    // supplied one. copyStyle further down does not take the start angle either.
    pieCopy.copyFrom(pie);
    EXPECT_EQ(pieCopy.startAngle, 45);
    EXPECT_EQ(pieCopy.holeSize, 20);
    EXPECT_EQ(pieCopy.legacyWord, -1);
    FCPlotPieStyle pieLook(nullptr);
    pieLook.copyStyle(pie);
    EXPECT_EQ(pieLook.startAngle, 0);
}

TEST(FCPlotStyleKinds, StackingAnswers)
{
    for (int32_t type = 1; type <= 7; ++type) {
        StylePtr s = make(type);
        // Both outputs start as true, so reading false shows that getStacked writes them rather
        // than leaving them alone.
        bool stacked = true, percent = true;
        s->getStacked(&stacked, &percent);
        EXPECT_FALSE(stacked) << type;
        EXPECT_FALSE(percent) << type;
    }
    FCPlotZoneStyle zone(nullptr);
    zone.percentStacked = true;
    // The starting values are the opposite of the expected answers. percentStacked alone does not
    // make the plain stacked answer true; the two flags are reported separately.
    bool stacked = true, percent = false;
    zone.getStacked(&stacked, &percent);
    EXPECT_FALSE(stacked);
    EXPECT_TRUE(percent);
}

TEST(FCPlotStyleKinds, PrepareScaleAndColoursOfLineAndArea)
{
    FCPlotZoneStyle zone(nullptr);
    zone.dividerLine.width = 24;
    zone.dividerLine.fill.color = FCColor(9, 8, 7, 255);
    // prepare fills movieLine from the divider's width and fill colour, so both are set before the
    // call.
    zone.prepare(nullptr);
    EXPECT_EQ(zone.dividerLine.movieLine.width, 24);
    EXPECT_EQ(zone.dividerLine.movieLine.red, 9);
    zone.scale(0.5f);
    EXPECT_EQ(zone.dividerLine.width, 12);

    FCGammaColorXForm invert;
    // A channel's value is the index into the table, so all 256 entries are filled. With 255 - i
    // the colour 9, 8, 7 becomes 246, 247, 248. Alpha is not looked up: the white band turns black
    // but keeps 0x45.
    for (int i = 0; i < 256; ++i)
        invert.table[i] = static_cast<uint8_t>(255 - i);
    zone.applyColorXForm(&invert);
    EXPECT_EQ(zone.dividerLine.fill.color, FCColor(246, 247, 248, 255));
    EXPECT_EQ(zone.bandFill1.color, FCColor(0, 0, 0, 0x45));

    FCPlotLineStyle line(nullptr);
    line.scale(2.0f);
    EXPECT_EQ(line.lineStyle.line.width, 120);
    // The factor reaches the boxes' borders as well as the line: 30 after doubling means a width
    // of 15 before.
    EXPECT_EQ(line.upBox.borders[0].width, 30);
    line.applyColorXForm(&invert);
    EXPECT_EQ(line.lineStyle.line.color, FCColor(0, 0x9B, 0x9B, 0xFF));

    FCPlotZoneStyle bitmaps(nullptr);
    bitmaps.bandFill2.type = kFCFillBitmap;
    bitmaps.bandFill2.bitmapId = 12;
    ZBTArray<int> ids;
    // A fill gives its id only when its type is bitmap. The first band is solid by default and
    // adds nothing, so 12 is the one entry.
    bitmaps.collectBitmaps(&ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 12);
}
