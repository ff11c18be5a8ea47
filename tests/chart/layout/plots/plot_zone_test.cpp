#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/layout/plots/plot_zone.h"
#include "chart/layout/plots/zone_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "scene/button.h"
#include "scene/shape.h"
#include "support/alloc_failure.h"

namespace {

std::vector<int> intList(ZBTArray<int> const& a)
{
    return std::vector<int>(a.data, a.data + a.count);
}

std::vector<int> childSlots(FGNode* holder)
{
    std::vector<int> out;
    for (int i = 0; i < holder->children.count; ++i)
        out.push_back(holder->children.data[i] ? 1 : 0);
    return out;
}

// The solid colour of the shape's first fill style, as 0xRRGGBB.
int fillColor(FGNode* node)
{
    FGShape* shape = shapeOf(node);
    if (!shape || shape->fillStyles.count == 0)
        return -1;
    FGFillStyle const& f = shape->fillStyles.data[0];
    return (f.red << 16) | (f.green << 8) | f.blue;
}

// The value pushed first by the first condition action of a DefineButton2
// body: the chart event's value index.
int firstPush(std::vector<uint8_t> const& body)
{
    // id (2), track-as-menu (1), action offset (2) counted from its own
    // position; a condition action: size (2), conditions (2), then Push
    // (0x96), length (2), type 7 and the 32-bit value.
    if (body.size() < 5)
        return -1;
    size_t at = 3 + size_t(body[3] | (body[4] << 8));
    if (at + 12 > body.size() || body[at + 4] != 0x96 || body[at + 7] != 7)
        return -1;
    return int(uint32_t(body[at + 8]) | uint32_t(body[at + 9]) << 8 | uint32_t(body[at + 10]) << 16
               | uint32_t(body[at + 11]) << 24);
}

int32_t const kSeven[] = {10, 20, 30, 40, 30, 20, 10};

std::vector<double> seven()
{
    return std::vector<double>(kSeven, kSeven + 7);
}

} // namespace

TEST(FCPlotZone, FactoryMakesTheAreaPlot)
{
    PlotChart chart(kFCPlotArea);
    FCPlot* plot = fcCreatePlot(nullptr, chart.plotStyle);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(static_cast<FCPlotZone*>(plot)->zoneStyle, chart.plotStyle);
    delete plot;
}

// Seven centred values over 0..7000 (worked with python3): offset 7000 / 7
// / 2 = 500, points at 1000 i + 500; the straight edge is split at each
// category boundary, so B = 0, 1, 3, ..., 11, 12. With the edge extended
// the region spans 0..7000, the closing corners lie at 500 + nearest(-500)
// = 1 and 500 + nearest(6500) = 7000, and B becomes 0, 2, 4, ..., 14.
TEST(FCPlotZone, EdgeBoundariesAndClosingPath)
{
    struct Case {
        bool extend;
        std::pair<int, int> first;
        std::pair<int, int> last;
        std::vector<int> boundaries;
        int x0;
        int x1;
    } const cases[] = {
        {false, {500, 900}, {6500, 900}, {0, 1, 3, 5, 7, 9, 11, 12}, 500, 6500},
        {true, {0, 900}, {7000, 900}, {0, 2, 4, 6, 8, 10, 12, 14}, 1, 7000},
    };
    for (Case const& c : cases) {
        ZoneChart chart(7, {seven()});
        chart.zoneStyle->areaOption = c.extend;
        ZBTArray<FGPoint> top, closing, previous, points;
        ZBTArray<int> boundaries;
        int32_t baseline = -1;
        chart.edgeOf(0, top, closing, &boundaries, previous, &baseline, &points);
        std::vector<std::pair<int, int>> expectedPoints;
        for (int i = 0; i < 7; ++i)
            expectedPoints.push_back({1000 * i + 500, 1000 - 10 * kSeven[i]});
        EXPECT_EQ(pointList(points), expectedPoints) << c.extend;
        ASSERT_GE(top.count, 2);
        EXPECT_EQ(pointList(top).front(), c.first) << c.extend;
        EXPECT_EQ(pointList(top).back(), c.last) << c.extend;
        EXPECT_EQ(intList(boundaries), c.boundaries) << c.extend;
        // Down to the baseline, along it, and up to the first point.
        std::vector<std::pair<int, int>> expectedClosing = {c.last,          {c.x1, 1000}, {c.x1, 1000},
                                                            {c.x0, 1000},    {c.x0, 1000}, c.first};
        EXPECT_EQ(pointList(closing), expectedClosing) << c.extend;
        EXPECT_EQ(baseline, 1000);
        // Consecutive segments join.
        for (int k = 2; k < top.count; k += 2) {
            EXPECT_EQ(top.data[k].x, top.data[k - 1].x);
            EXPECT_EQ(top.data[k].y, top.data[k - 1].y);
        }
    }
}

// On the ticks the values spread over n - 1 intervals without splits, and
// B names every segment start; the extension needs categories between
// ticks, so it does not apply.
TEST(FCPlotZone, OnTicksEdge)
{
    ZoneChart chart(4, {{0, 50, 100, 50}});
    chart.frame.area.hAxis1.onTicks = true;
    chart.zoneStyle->areaOption = true;
    ZBTArray<FGPoint> top, closing, previous;
    ZBTArray<int> boundaries;
    int32_t baseline = 0;
    chart.edgeOf(0, top, closing, &boundaries, previous, &baseline);
    std::vector<std::pair<int, int>> expected = {{0, 1000},    {2333, 500}, {2333, 500},
                                                 {4667, 0},    {4667, 0},   {7000, 500}};
    EXPECT_EQ(pointList(top), expected);
    EXPECT_EQ(intList(boundaries), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pointList(closing).back(), (std::pair<int, int>{0, 1000}));
}

// Values beyond the axis lie a whole range outside it, their markers left
// out; a missing value sits at its base, keeps its marker but gets a null
// label child.
TEST(FCPlotZone, OutsideAndMissingValues)
{
    ZoneChart chart(4, {{150, -10, kMissing, 50}});
    chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
    chart.build();
    ZBTArray<FGPoint> top, closing, previous, points;
    int32_t baseline = 0;
    chart.edgeOf(0, top, closing, nullptr, previous, &baseline, &points);
    // 150 -> 200: y 1000 - 2000; -10 -> -100: y 1000 - nearest(-1000) =
    // 1000 + 999 (nearest(-1000) = trunc(-999.5)).
    std::vector<std::pair<int, int>> expected = {{875, -1000}, {2625, 1999}, {4375, 1000}, {6125, 500}};
    EXPECT_EQ(pointList(points), expected);
    EXPECT_EQ(childSlots(chart.markerHolder(0)), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(childSlots(chart.labelHolder(0)), (std::vector<int>{1, 1, 0, 1}));
}

// The automatic intervals: 101 values give markers every second value,
// 100 values every value; labels aim at 50, so 51 values give every
// second. The computed intervals are written back.
TEST(FCPlotZone, AutomaticIntervals)
{
    struct Case {
        int values;
        int markers;
        int labels;
    } const cases[] = {{100, 1, 2}, {101, 2, 2}, {51, 1, 2}, {50, 1, 1}};
    for (Case const& c : cases) {
        ZoneChart chart(4, {std::vector<double>(size_t(c.values), 10.0)});
        chart.build();
        EXPECT_EQ(chart.seriesStyle(0).markerInterval, c.markers) << c.values;
        EXPECT_EQ(chart.seriesStyle(0).labelInterval, c.labels) << c.values;
    }
}

// Seven values, zones every 3 categories (python3 over the boundaries B =
// 0, 1, 3, ..., 12): bands over boundaries 0-3 (first fill, x 500..3000),
// 3-6 (second fill, 3000..6000) and 6-7 (first fill, 6000..6500), each
// from the edge down to the baseline; divider lines at boundaries 3 and 6.
TEST(FCPlotZone, ZoneBandsAndLines)
{
    ZoneChart chart(7, {seven()});
    chart.zones(3);
    chart.seriesStyle(0).showZoneLine = false;
    chart.build();
    FCNodesArray* fills = chart.fills(0);
    ASSERT_NE(fills, nullptr);
    // The region's fill, three bands, the lines.
    ASSERT_EQ(fills->count, 5);
    struct Band {
        int color;
        Extent extent;
    } const bands[] = {
        {0x0a141e, {500, 3000, 650, 1000}},
        {0x28323c, {3000, 6000, 600, 1000}},
        {0x0a141e, {6000, 6500, 850, 1000}},
    };
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(fillColor(fills->data[b + 1]), bands[b].color) << b;
        EXPECT_EQ(extentOf(fills->data[b + 1]), bands[b].extent) << b;
    }
    // Solid bands 20 wide from the baseline to the edge (y 600 at x 3000
    // is 650, at x 6000 it is 850), the lower end inclusive.
    Extent lines = extentOf(fills->data[4]);
    EXPECT_EQ(lines, (Extent{3000 - 10, 6000 + 10, 650, 1001}));
    // The fill spans the region.
    EXPECT_EQ(extentOf(fills->data[0]), (Extent{500, 6500, 600, 1000}));
}

// A zone interval below 1 counts as 1: one band per category, the fills
// alternating.
TEST(FCPlotZone, ZoneIntervalBelowOne)
{
    for (int32_t interval : {0, -3, 1}) {
        ZoneChart chart(4, {{10, 20, 30, 40}});
        chart.zones(interval);
        chart.zoneStyle->dividerLine.fill.type = kFCFillNone;
        chart.seriesStyle(0).showZoneLine = false;
        chart.build();
        FCNodesArray* fills = chart.fills(0);
        ASSERT_NE(fills, nullptr);
        ASSERT_EQ(fills->count, 1 + 4) << interval;
        std::vector<int> colors;
        for (int b = 1; b < fills->count; ++b)
            colors.push_back(fillColor(fills->data[b]));
        EXPECT_EQ(colors, (std::vector<int>{0x0a141e, 0x28323c, 0x0a141e, 0x28323c})) << interval;
    }
}

// Stacked: the first series closes along the baseline, the second along
// the first one's edge, so the fills do not overlap; its zone bands and
// lines stand on the first edge too.
TEST(FCPlotZone, StackedRegionsCloseAlongThePreviousEdge)
{
    ZoneChart chart(2, {{20, 20}, {30, 30}});
    chart.zoneStyle->stacked = true;
    chart.zones(1);
    chart.build();
    ASSERT_EQ(chart.plot.seriesNodeStart.count, 2);
    // Points at x 1750 and 5250: 20 -> y 800, 20 + 30 -> y 500.
    EXPECT_EQ(extentOf(chart.fills(0)->data[0]), (Extent{1750, 5250, 800, 1000}));
    EXPECT_EQ(extentOf(chart.fills(1)->data[0]), (Extent{1750, 5250, 500, 800}));
    // Bands 0-1 and 1-2 of the second series.
    EXPECT_EQ(extentOf(chart.fills(1)->data[1]), (Extent{1750, 3500, 500, 800}));
    EXPECT_EQ(extentOf(chart.fills(1)->data[2]), (Extent{3500, 5250, 500, 800}));
    // The divider line runs from the first edge up to the second.
    EXPECT_EQ(extentOf(chart.fills(1)->data[3]), (Extent{3490, 3510, 500, 801}));
}

// When memory runs out the plot builds what it can and never reads a zone
// band's or divider's outline that could not be stored (a band's outline
// of no point once stopped the run); with enough memory everything is made.
TEST(FCPlotZone, ZonesBuildWhileMemoryRunsOut)
{
    auto makeChart = []() {
        ZoneChart* chart = new ZoneChart(4, {{20, 20, 30, 10}, {30, 30, 10, 20}});
        chart->zoneStyle->stacked = true;
        chart->zones(1);
        chart->seriesStyle(0).showZoneLine = false;
        chart->seriesStyle(1).showZoneLine = false;
        return std::unique_ptr<ZoneChart>(chart);
    };
    // What the build makes with all the memory it asks for: per series its
    // fill, its bands and its dividers.
    std::unique_ptr<ZoneChart> whole = makeChart();
    whole->build();
    ASSERT_NE(whole->fills(1), nullptr);
    ASSERT_GT(whole->fills(1)->count, 3);
    bool completed = false;
    for (int allowed = 0; allowed < 4000 && !completed; ++allowed) {
        std::unique_ptr<ZoneChart> chart = makeChart();
        chart->frame.style.prepare(chart->scene.lib);
        chart->plot.prepareData(&chart->data);
        int failures = 0;
        {
            ZBAllocFailure failure(allowed);
            chart->plot.build(&chart->data, &chart->scene, false, false);
            failures = ZBAllocFailure::failures();
        }
        if (failures == 0) {
            completed = true;
            for (int position = 0; position < 2; ++position) {
                ASSERT_NE(chart->fills(position), nullptr);
                EXPECT_EQ(chart->fills(position)->count, whole->fills(position)->count) << position;
            }
        }
    }
    EXPECT_TRUE(completed);
}

// The outline: with a separate base line, the upper edge in the area line
// and the closing path in the series' base line; without, the area line all
// round, baseline included.
TEST(FCPlotZone, OutlineAndBaseLine)
{
    struct Case {
        bool separate;
        int fills;        // fill and base line
        Extent outline;
    } const cases[] = {
        {true, 2, {875, 6125, 500, 900}},
        {false, 1, {875, 6125, 500, 1000}},
    };
    for (Case const& c : cases) {
        ZoneChart chart(4, {{10, 50, 50, 10}});
        chart.seriesStyle(0).showZoneLine = c.separate;
        chart.build();
        ASSERT_NE(chart.fills(0), nullptr);
        EXPECT_EQ(chart.fills(0)->count, c.fills) << c.separate;
        ASSERT_NE(chart.plot.outlineNodes.data[0], nullptr);
        ASSERT_EQ(chart.plot.outlineNodes.data[0]->count, 1);
        EXPECT_EQ(extentOf(chart.plot.outlineNodes.data[0]->data[0]), c.outline) << c.separate;
        if (c.separate) {
            // Down from the last point, along the baseline, up to the first.
            EXPECT_EQ(extentOf(chart.fills(0)->data[1]), (Extent{875, 6125, 900, 1000}));
        }
    }
}

// With the edge extended the base line also covers the two extension
// segments, and the outline leaves them out.
TEST(FCPlotZone, ExtendedOutline)
{
    ZoneChart chart(2, {{10, 50}});
    chart.zoneStyle->areaOption = true;
    chart.build();
    EXPECT_EQ(extentOf(chart.plot.outlineNodes.data[0]->data[0]), (Extent{1750, 5250, 500, 900}));
    EXPECT_EQ(extentOf(chart.fills(0)->data[1]), (Extent{0, 7000, 500, 1000}));
}

// A series without values places nothing; one with a single value has no
// segment: it keeps its holders and slots but draws nothing, and its
// entries stay in line with the drawn series (a null event node, the node
// count in seriesNodeStart), so the third series' event node carries its
// own sub-tag.
TEST(FCPlotZone, SeriesWithoutSegments)
{
    ZoneChart chart(3, {{10, 20, 30}, {40}, {}, {30, 20, 10}});
    for (int i = 0; i < 4; ++i)
        chart.seriesStyle(i).chartEvents = 1;
    chart.build(true);
    ASSERT_EQ(chart.plot.seriesIndices.count, 4);
    EXPECT_EQ(chart.plot.seriesNodeStart.count, 4);
    ASSERT_EQ(chart.plot.eventNodes.count, 4);
    EXPECT_NE(chart.plot.eventNodes.data[0], nullptr);
    EXPECT_EQ(chart.plot.eventNodes.data[1], nullptr);
    EXPECT_EQ(chart.plot.eventNodes.data[2], nullptr);
    ASSERT_NE(chart.plot.eventNodes.data[3], nullptr);
    EXPECT_EQ(chart.fills(1), nullptr);
    EXPECT_EQ(chart.markerHolder(1)->children.count, 1);
    EXPECT_EQ(chart.markerHolder(2)->children.count, 0);
    addPlotToScene(chart.plot, chart.scene);
    EXPECT_EQ(chart.plot.eventNodes.data[3]->subTag, 3);
    EXPECT_EQ(chart.plot.eventNodes.data[3]->tag, 46);
    EXPECT_EQ(chart.markerHolder(3)->subTag, 3);
    EXPECT_EQ(chart.fills(3)->data[0]->subTag, 3);
}

// Error-bar ends are held a range beyond the axis before they are mapped:
// an amount far beyond it gives a bar from y -1000 to y 1999 (-100 maps
// to 1000 - nearest(-1000)).
TEST(FCPlotZone, ErrorBarEndsAreClamped)
{
    ZoneChart chart(1, {{50}});
    FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.fixedAmount = 1e300;
    bar.endStyle = 0;
    chart.build();
    FCNodesArray* lines = chart.plot.errorBarOverlays.data[0];
    ASSERT_NE(lines, nullptr);
    ASSERT_GE(lines->count, 1);
    Extent e = extentOf(lines->data[0]);
    EXPECT_EQ(e.y0, -1000);
    EXPECT_EQ(e.y1, 1999);
}

// The generators: a curve through two points is a straight line sampled
// into 14 segments (split once more at the category boundary when B is
// asked for); a curve whose points coincide stays at that point; the step
// kinds put the horizontal part first or last, split at its middle.
TEST(FCPlotZone, Generators)
{
    ZoneChart chart(2, {{0, 0}});
    ZBTArray<float> line;
    line.setSize(4);
    line.data[0] = 0.0f;
    line.data[1] = 0.0f;
    line.data[2] = 1.0f;
    line.data[3] = 1.0f;
    FGPoint const origin(100, 1000);

    // Between ticks with boundaries: the boundary x 100 + 700 = 800 falls
    // on the seventh sample, a zero-length split.
    ZBTArray<FGPoint> segments;
    ZBTArray<int> boundaries;
    chart.plot.addCurveSegments(line, 2, origin, 1400.0f, 700.0f, &segments, &boundaries);
    ASSERT_EQ(segments.count, 2 * 15);
    EXPECT_EQ(intList(boundaries), (std::vector<int>{0, 7, 15}));
    for (int i = 0; i < segments.count; ++i) {
        // On the line y = 1000 - (x - 100) / 2, each coordinate rounded.
        EXPECT_NEAR(segments.data[i].y, 1000 - (segments.data[i].x - 100) / 2.0, 1.0) << i;
    }
    EXPECT_EQ(pointList(segments).back(), (std::pair<int, int>{1500, 300}));

    chart.frame.area.hAxis1.onTicks = true;
    segments.count = 0;
    chart.plot.addCurveSegments(line, 2, origin, 1400.0f, 700.0f, &segments, &boundaries);
    EXPECT_EQ(segments.count, 2 * 14);
    EXPECT_EQ(intList(boundaries), (std::vector<int>{0, 14}));

    // Every point the same: the mean chord is 0 and the weights 0.
    ZBTArray<float> still;
    still.setSize(6);
    for (int i = 0; i < 6; ++i)
        still.data[i] = 0.5f;
    segments.count = 0;
    chart.plot.addCurveSegments(still, 3, origin, 1400.0f, 700.0f, &segments, nullptr);
    ASSERT_EQ(segments.count, 2 * 28);
    for (int i = 0; i < segments.count; ++i)
        EXPECT_EQ(pointList(segments)[size_t(i)], (std::pair<int, int>{800, 650})) << i;

    // Fewer than two points: nothing, boundaries emptied.
    segments.count = 0;
    boundaries.append(5);
    chart.plot.addCurveSegments(line, 1, origin, 1400.0f, 700.0f, &segments, &boundaries);
    EXPECT_EQ(segments.count, 0);
    EXPECT_EQ(boundaries.count, 0);

    struct StepCase {
        bool after;
        bool onTicks;
        std::vector<std::pair<int, int>> points;
        std::vector<int> boundaries;
    } const steps[] = {
        {true, false, {{100, 1000}, {800, 1000}, {800, 1000}, {1500, 1000}, {1500, 1000}, {1500, 300}}, {0, 1, 3}},
        {false, false, {{100, 1000}, {100, 300}, {100, 300}, {800, 300}, {800, 300}, {1500, 300}}, {0, 2, 3}},
        {true, true, {{100, 1000}, {1500, 1000}, {1500, 1000}, {1500, 300}}, {0, 2}},
        {false, true, {{100, 1000}, {100, 300}, {100, 300}, {1500, 300}}, {0, 2}},
    };
    for (StepCase const& c : steps) {
        chart.frame.area.hAxis1.onTicks = c.onTicks;
        segments.count = 0;
        if (c.after)
            chart.plot.addStepSegmentsAfter(line, 2, origin, 1400.0f, 700.0f, &segments, &boundaries);
        else
            chart.plot.addStepSegmentsBefore(line, 2, origin, 1400.0f, 700.0f, &segments, &boundaries);
        EXPECT_EQ(pointList(segments), c.points) << c.after << c.onTicks;
        EXPECT_EQ(intList(boundaries), c.boundaries) << c.after << c.onTicks;
    }
}

// A curved series' edge: 14 segments per interval plus the boundary
// splits, merged where they are short; B's entries stay on segment starts
// at the category boundaries.
TEST(FCPlotZone, CurvedEdgeBoundaries)
{
    ZoneChart chart(3, {{10, 90, 10}});
    chart.seriesStyle(0).lineKind = 1;
    ZBTArray<FGPoint> top, closing, previous;
    ZBTArray<int> boundaries;
    int32_t baseline = 0;
    chart.edgeOf(0, top, closing, &boundaries, previous, &baseline);
    ASSERT_EQ(boundaries.count, 4);
    EXPECT_EQ(boundaries.data[0], 0);
    EXPECT_EQ(boundaries.data[3], top.count / 2);
    // The origin is 1166 (7000 / 3 / 2); the points lie at 1166 +
    // nearest(7000 u) with u in floats: 1166, 3499, 5833; boundaries 1
    // and 2 at 1166 + nearest(1166.67) = 2333 and 1166 + nearest(3500).
    EXPECT_EQ(top.data[2 * boundaries.data[1]].x, 2333);
    EXPECT_EQ(top.data[2 * boundaries.data[2]].x, 4666);
    EXPECT_EQ(pointList(top).front(), (std::pair<int, int>{1166, 900}));
    EXPECT_EQ(pointList(top).back(), (std::pair<int, int>{5833, 900}));
}

// The area plot's passes: fills and effects 40, outlines 41, error bars
// 42 and 43, markers 44, labels 45, buttons 46, each with the series
// index as sub-tag.
TEST(FCPlotZone, SceneTags)
{
    ZoneChart chart(2, {{10, 20}});
    FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.fixedAmount = 5;
    chart.build();
    addPlotToScene(chart.plot, chart.scene);
    EXPECT_EQ(chart.fills(0)->data[0]->tag, 40);
    EXPECT_EQ(chart.plot.outlineNodes.data[0]->data[0]->tag, 41);
    EXPECT_EQ(chart.plot.errorBars.data[0]->count > 0 ? chart.plot.errorBars.data[0]->data[0]->tag : 42, 42);
    EXPECT_EQ(chart.plot.errorBarOverlays.data[0]->data[0]->tag, 43);
    EXPECT_EQ(chart.markerHolder(0)->tag, 44);
    EXPECT_EQ(chart.labelHolder(0)->tag, 45);
    EXPECT_EQ(chart.markerHolder(0)->subTag, 0);
}

class FCPlotZoneText : public RulerFont {};

// Series 3, missing, 5 with labels and chart events: the label holder has
// one slot per value (the missing one null), and the movie holds three
// buttons sending the value indices 0, 1 and 2 first; buttons 0 and 2
// show their labels, button 1 only its marker.
TEST_F(FCPlotZoneText, ChartEventsPairLabelsWithValues)
{
    ZoneChart chart(3, {{3, kMissing, 5}});
    FCSeriesStyle& s = chart.seriesStyle(0);
    s.chartEvents = 1;
    s.defaultLabelStyle.contents = kFCLabelY;
    useRulerFace(s.defaultLabelStyle.font, 160);
    chart.build(true);
    EXPECT_EQ(childSlots(chart.labelHolder(0)), (std::vector<int>{1, 0, 1}));
    SwfMovie movie = chart.movie();
    ASSERT_TRUE(movie.ok()) << movie.report();
    std::vector<int> pushes;
    for (SwfTag const& tag : movie.tags) {
        if (tag.code == 34)
            pushes.push_back(firstPush(tag.body));
    }
    EXPECT_EQ(pushes, (std::vector<int>{0, 1, 2}));
    std::vector<SwfCharacter const*> buttons = movie.definitions(34);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_GT(buttons[0]->buttonRecords, buttons[1]->buttonRecords);
    EXPECT_EQ(buttons[0]->buttonRecords, buttons[2]->buttonRecords);
    EXPECT_EQ(buttons[1]->buttonRecords, 2); // the hit square and the marker
}

// With selection outlines the series' region becomes a polygon (flags 1)
// through the start of every segment of the closed outline, followed by
// its simplified outline (flags 2) in the line width; each label gets its
// rectangle (flags 7).
TEST(FCPlotZone, SelectionOutlines)
{
    ZoneChart chart(2, {{10, 50}});
    chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
    chart.seriesStyle(0).defaultValueStyle.line.line.width = 30;
    FCChartArea area;
    delete area.selectionReps;
    area.selectionReps = new FCChartSelRep();
    chart.frame.area.chartArea = &area;
    chart.build();
    FCSeriesSelRep* rep = area.selectionReps->getSeriesRep(0);
    ASSERT_NE(rep, nullptr);
    ZBTArray<FCElementSelRep::Point> const& cells = rep->seriesRep.records;
    // The upper edge (one segment without zones), three closing segments.
    ASSERT_GE(cells.count, 5);
    EXPECT_EQ(FCElementSelRep::headerKind(cells.data[0].x), FCElementSelRep::kPolygon);
    EXPECT_EQ(FCElementSelRep::headerFlags(cells.data[0].x), 1);
    EXPECT_EQ(cells.data[1].x, 1750);
    EXPECT_EQ(cells.data[1].y, 900);
    EXPECT_EQ(cells.data[0].y, 4);
    ASSERT_GT(cells.count, 5);
    EXPECT_EQ(FCElementSelRep::headerFlags(cells.data[5].x), 2);
    EXPECT_EQ(cells.data[5].z, 30);
    ZBTArray<FCElementSelRep::Point> const& labelCells = rep->getLabelRep(1)->records;
    ASSERT_GE(labelCells.count, 1);
    EXPECT_EQ(FCElementSelRep::headerFlags(labelCells.data[0].x), 7);
    chart.frame.area.chartArea = nullptr;
}

// A region of 7,000 values that leap up and down across 7,000 twips (five
// to a quarter of a pixel column), outlined, zones every 700 categories:
// its edge is thinned, and each zone boundary moves back to the point kept
// at or before it in its column, less than a quarter of a pixel. The ten
// bands tile the region from its first value to its last, each starting
// where the one before ends, within a quarter of a pixel of its category
// boundary.
TEST(FCPlotZone, DenseZonesKeepTheirBoundariesWithinAQuarterPixel)
{
    int const n = 7000;
    std::vector<double> const values = leapingValues(n, 130);
    ZoneChart chart(n, {values});
    chart.zones(700);
    chart.zoneStyle->dividerLine.fill.type = kFCFillNone;
    FCSeriesStyle& series = chart.seriesStyle(0);
    series.showZoneLine = false;
    series.defaultValueStyle.area.line.kind = 1;
    series.defaultValueStyle.area.line.width = 20;
    chart.build();
    FCNodesArray* fills = chart.fills(0);
    ASSERT_NE(fills, nullptr);
    ASSERT_EQ(fills->count, 1 + 10);
    Extent const region = extentOf(fills->data[0]);
    EXPECT_EQ(region.x0, 0);
    EXPECT_EQ(region.x1, n - 1);
    int32_t x = region.x0;
    for (int b = 0; b < 10; ++b) {
        SCOPED_TRACE(b);
        Extent const band = extentOf(fills->data[1 + b]);
        EXPECT_EQ(fillColor(fills->data[1 + b]), b % 2 ? 0x28323c : 0x0a141e);
        EXPECT_EQ(band.x0, x);
        if (b > 0) {
            EXPECT_LE(band.x0, 700 * b);
            EXPECT_GT(band.x0, 700 * b - 6);
        }
        x = band.x1;
    }
    EXPECT_EQ(x, region.x1);
    // The edge keeps at most four points in a column.
    ZBTArray<FGPoint> top, closing, previous;
    int32_t baseline = 0;
    chart.edgeOf(0, top, closing, nullptr, previous, &baseline);
    ASSERT_GT(top.count, 0);
    int stay = 1;
    for (int i = 0; i + 1 < top.count; i += 2) {
        stay = top.data[i].x / 5 == top.data[i + 1].x / 5 ? stay + 1 : 1;
        ASSERT_LE(stay, 4) << "at x " << top.data[i + 1].x;
    }
    EXPECT_LT(top.count, 2 * 4 * 1400 + 10);
}
