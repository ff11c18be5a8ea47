#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/xy_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/series_style.h"
#include "scene/button.h"

namespace {

// One series laid out alone by the point builder.
struct LaidOut {
    ZBTArray<FGPoint> segments;
    ZBTArray<FGPoint> points;
    ZBTArray<float> lengths;
    ZBTArray<int> indices;
    FGNode labels;
    FGNode markers;

    explicit LaidOut(XYChart& chart, int series = 0)
    {
        chart.frame.style.prepare(chart.scene.lib);
        chart.plot.prepareData(&chart.data);
        chart.plot.buildSeriesPoints(0, &chart.scene, &chart.data, chart.data.series.data[series], &segments,
                                     &chart.seriesStyle(series), &points, &lengths, &labels, &markers, &indices);
    }
    // The plot's node array owns the markers and labels.
    ~LaidOut()
    {
        labels.detachChildren();
        markers.detachChildren();
    }
};

} // namespace

TEST(FCPlotXY, FactoryMakesTheXYAndBubblePlots)
{
    PlotChart xy(kFCPlotXY);
    FCPlot* plot = fcCreatePlot(nullptr, xy.plotStyle);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(static_cast<FCPlotXY*>(plot)->xyStyle, xy.plotStyle);
    delete plot;
    PlotChart bubble(kFCPlotBubble);
    plot = fcCreatePlot(nullptr, bubble.plotStyle);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(static_cast<FCPlotBubble*>(plot)->bubbleStyle, bubble.plotStyle);
    delete plot;
}

// Axes 0..100 over 4000 x 2000 twips: x = 40 X, y = 2000 - 20 Y. Reversed
// axes run from the other edge with the same half-up truncation toward
// zero: trunc(-40 X + 0.5) is -399 for X 10, so x is 4000 - 399 = 3601. A
// value missing either coordinate gets no point, slot or length and breaks
// the line; the point keeps its data index.
TEST(FCPlotXY, PointsBreaksAndReversedAxes)
{
    struct Case {
        bool xMissing; // the second value misses X instead of Y
        bool hReversed;
        bool vReversed;
        std::vector<std::pair<int, int>> points;
    } const cases[] = {
        {false, false, false, {{400, 1000}, {1200, 1500}, {1600, 500}}},
        {true, false, false, {{400, 1000}, {1200, 1500}, {1600, 500}}},
        {false, true, false, {{3601, 1000}, {2801, 1500}, {2401, 500}}},
        {false, false, true, {{400, 999}, {1200, 499}, {1600, 1499}}},
    };
    for (Case const& c : cases) {
        XYChart chart;
        if (c.xMissing)
            chart.addSeries({10, kMissing, 30, 40}, {50, 60, 25, 75});
        else
            chart.addSeries({10, 20, 30, 40}, {50, kMissing, 25, 75});
        chart.h().reversed = c.hReversed;
        chart.v().reversed = c.vReversed;
        chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
        LaidOut out(chart);
        EXPECT_EQ(pointPairs(out.points), c.points);
        EXPECT_EQ(std::vector<int>(out.indices.data, out.indices.data + out.indices.count),
                  (std::vector<int>{0, 2, 3}));
        // Only the pair after the gap is joined.
        std::vector<std::pair<int, int>> joined(c.points.begin() + 1, c.points.end());
        EXPECT_EQ(pointPairs(out.segments), joined);
        ASSERT_EQ(out.lengths.count, 3);
        EXPECT_EQ(out.lengths.data[1], 0.0f);
        EXPECT_FLOAT_EQ(out.lengths.data[2], sqrtf(400.0f * 400.0f + 1000.0f * 1000.0f));
        EXPECT_EQ(out.markers.children.count, 3);
        EXPECT_EQ(out.labels.children.count, 3);
    }
}

// Values far outside a fixed axis range saturate at +-2^28 twips.
TEST(FCPlotXY, CoordinatesSaturate)
{
    XYChart chart;
    chart.addSeries({1e300, -1e300, 50}, {-1e300, 1e300, 50});
    LaidOut out(chart);
    int32_t const limit = int32_t(1) << 28;
    EXPECT_EQ(pointPairs(out.points),
              (std::vector<std::pair<int, int>>{{limit, limit}, {-limit, -limit}, {2000, 1000}}));
    EXPECT_TRUE(std::isfinite(out.lengths.data[2]));
    // The curve and step generators take the same values.
    for (int kind = 1; kind <= 5; ++kind) {
        chart.seriesStyle(0).lineKind = kind;
        LaidOut curved(chart);
        EXPECT_EQ(curved.points.count, 3) << kind;
        EXPECT_GT(curved.segments.count, 0) << kind;
    }
}

// The automatic intervals count the values from the first drawn to the
// last: more than 100 give a marker interval of 2, more than 50 a label
// interval of 2. A fixed interval below 1 becomes 1.
TEST(FCPlotXY, AutomaticIntervals)
{
    struct Case {
        int values;
        int markerInterval;
        int labelInterval;
    } const cases[] = {{50, 1, 1}, {51, 1, 2}, {100, 1, 2}, {101, 2, 2}, {250, 3, 5}};
    for (Case const& c : cases) {
        XYChart chart;
        std::vector<double> xs, ys;
        for (int i = 0; i < c.values; ++i) {
            xs.push_back(i * 100.0 / c.values);
            ys.push_back(50);
        }
        chart.addSeries(xs, ys);
        chart.seriesStyle(0).markerInterval = 7;
        chart.build();
        EXPECT_EQ(chart.seriesStyle(0).markerInterval, c.markerInterval) << c.values;
        EXPECT_EQ(chart.seriesStyle(0).labelInterval, c.labelInterval) << c.values;
    }
    XYChart fixed;
    fixed.addSeries({10, 20, 30}, {1, 2, 3});
    fixed.seriesStyle(0).fixedMarkerInterval = true;
    fixed.seriesStyle(0).markerInterval = 0;
    fixed.build();
    EXPECT_EQ(fixed.seriesStyle(0).markerInterval, 1);
    EXPECT_EQ(filledSlots(fixed.markerHolder(0)), (std::vector<int>{0, 1, 2}));
}

// The markers of a series drawn without a line are its data: 300 points
// show 300 markers, while a series with a line keeps the automatic step
// (every third, and the last), labels keep theirs, and a step the user
// fixed holds. The stored flag keeps saying whether the step is automatic.
TEST(FCPlotXY, ScatterSeriesKeepEveryMarker)
{
    struct Case {
        char const* name;
        int lineKind; // 0: no line
        bool fixed;
        int interval; // fixed step
        int markerInterval;
        size_t markers;
    } const cases[] = {
        {"with a line", 1, false, 1, 3, 101},
        {"without a line", 0, false, 1, 1, 300},
        {"without a line, step fixed", 0, true, 5, 5, 61},
    };
    for (Case const& c : cases) {
        XYChart chart;
        std::vector<double> xs, ys;
        for (int i = 0; i < 300; ++i) {
            xs.push_back(i / 3.0);
            ys.push_back(i % 7 * 10.0);
        }
        chart.addSeries(xs, ys);
        FCSeriesStyle& style = chart.seriesStyle(0);
        style.defaultValueStyle.line.line.kind = c.lineKind;
        style.fixedMarkerInterval = c.fixed;
        style.markerInterval = c.interval;
        chart.build();
        EXPECT_EQ(style.markerInterval, c.markerInterval) << c.name;
        EXPECT_EQ(style.labelInterval, 6) << c.name;
        EXPECT_EQ(style.fixedMarkerInterval, c.fixed) << c.name;
        EXPECT_EQ(filledSlots(chart.markerHolder(0)).size(), c.markers) << c.name;
    }

    // Bubbles have no line: every bubble keeps its marker.
    BubbleChart bubbles;
    std::vector<double> xs, ys, zs;
    for (int i = 0; i < 200; ++i) {
        xs.push_back(i / 2.0);
        ys.push_back(i % 9 * 10.0);
        zs.push_back(1);
    }
    bubbles.addSeries(xs, ys, zs);
    bubbles.build();
    EXPECT_EQ(bubbles.seriesStyle(0).markerInterval, 1);
    EXPECT_EQ(filledSlots(bubbles.markerHolder(0)).size(), 200u);
}

// Marker choice with the arrow-head rule: the arrow head ends the line at
// the last value, which then has no marker.
TEST(FCPlotXY, MarkersAndArrowHead)
{
    struct Case {
        int mode;
        bool arrow;
        std::vector<int> markers;
    } const cases[] = {
        {kFCShowEveryNth, false, {0, 1, 2}},
        {kFCShowEveryNth, true, {0, 1}},
        {kFCShowLast, true, {}},
        {kFCShowFirstLast, true, {0}},
        {kFCShowMaximum, false, {2}},
    };
    for (Case const& c : cases) {
        XYChart chart;
        chart.addSeries({10, 20, 30}, {10, 20, 30});
        chart.seriesStyle(0).markerMode = c.mode;
        chart.seriesStyle(0).defaultValueStyle.line.arrowHead = c.arrow;
        chart.build();
        EXPECT_EQ(filledSlots(chart.markerHolder(0)), c.markers) << c.mode << " " << c.arrow;
        EXPECT_EQ(chart.markerHolder(0)->children.count, 3);
    }
}

// A marker whose centre lies outside the plot rectangle is left out (its
// slot stays empty); one on the rectangle's edge is drawn.
TEST(FCPlotXY, MarkersCentredOutsideThePlotAreLeftOut)
{
    XYChart chart;
    chart.addSeries({-10, 0, 50, 100, 110, 50}, {50, 50, 100, 0, 50, 101});
    chart.build();
    EXPECT_EQ(filledSlots(chart.markerHolder(0)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(chart.markerHolder(0)->children.count, 6);
}

// Error bars both ways: the X bar lies across at the point's y, the Y bar
// upright at its x; on a logarithmic axis an end at or below 0 stands at the
// axis value 0 (log10 of 1).
TEST(FCPlotXY, ErrorBarsBothWays)
{
    XYChart chart;
    chart.addSeries({10}, {10});
    XYChart::setAxis(chart.v(), 0, 2);
    chart.v().logarithmic = true;
    FCSeriesStyle& s = chart.seriesStyle(0);
    s.xErrorBars.display = kFCErrBarBoth;
    s.xErrorBars.fixedAmount = 5;
    s.valueErrorBars.display = kFCErrBarBoth;
    s.valueErrorBars.fixedAmount = 20;
    FCChartSelRep* selection = chart.selection();
    chart.build();
    FCSeriesSelRep* rep = selection->getSeriesRep(0);
    ASSERT_NE(rep, nullptr);
    // Line records: a header cell, then (x0, y0, x1) and (y1, 0, 0).
    auto line = [](FCElementSelRep const& r) {
        std::vector<int> v;
        if (r.records.count >= 3)
            v = {r.records.data[1].x, r.records.data[1].y, r.records.data[1].z, r.records.data[2].x};
        return v;
    };
    // y of 10 on 0..2 (log): 2000 - 1000 = 1000; X 5 and 15: 200 and 600.
    std::vector<int> xBar = line(rep->errorBarReps[0]);
    ASSERT_EQ(xBar.size(), 4u);
    EXPECT_EQ(std::min(xBar[0], xBar[2]), 200);
    EXPECT_EQ(std::max(xBar[0], xBar[2]), 600);
    EXPECT_EQ(xBar[1], 1000);
    EXPECT_EQ(xBar[3], 1000);
    // Y 10 - 20 < 0 stands at log value 0 (y 2000); 30: 2000 - trunc(1000
    // log10 30 + 0.5) = 523.
    std::vector<int> yBar = line(rep->errorBarReps[1]);
    ASSERT_EQ(yBar.size(), 4u);
    EXPECT_EQ(yBar[0], 400);
    EXPECT_EQ(yBar[2], 400);
    EXPECT_EQ(std::min(yBar[1], yBar[3]), 523);
    EXPECT_EQ(std::max(yBar[1], yBar[3]), 2000);
    EXPECT_GT(chart.plot.errorBarOverlays.data[0]->count, 0);
    EXPECT_EQ(chart.plot.errorBars.count, 1);
}

// With a generator every run of drawn values is handed over on its own: a
// run of one point adds nothing, the curve gives 14 segments per interval
// and never joins across a gap.
TEST(FCPlotXY, GeneratorRuns)
{
    XYChart chart;
    chart.addSeries({10, kMissing, 30, 40, 50, kMissing, 90}, {10, 20, 30, 60, 40, 50, 90});
    chart.seriesStyle(0).lineKind = kFCLineSmooth;
    LaidOut out(chart);
    ASSERT_EQ(out.segments.count, 2 * 28);
    EXPECT_EQ(out.segments.data[0].x, 1200);
    EXPECT_EQ(out.segments.data[0].y, 1400);
    EXPECT_EQ(out.segments.data[2 * 28 - 1].x, 2000);
    EXPECT_EQ(out.segments.data[2 * 28 - 1].y, 1200);
    // The same points joined straight: two segments.
    chart.seriesStyle(0).lineKind = kFCLineStraight;
    LaidOut straight(chart);
    EXPECT_EQ(straight.segments.count, 4);
}

// The static build: a series of one value has a marker but no line and no
// event node; a series whose line is off keeps markers and labels but has no
// event node; a series without a series style is skipped; building twice
// keeps only the second build's nodes.
TEST(FCPlotXY, StaticBuild)
{
    XYChart chart;
    chart.addSeries({10}, {10});
    chart.addSeries({10, 20, 30}, {10, 20, 30});
    chart.addSeries({10, 20}, {10, 20});
    // A listed series without a series style.
    FCDataSeries* bare = chart.data.newSeries();
    fillValues(bare->x, {1, 2});
    fillValues(bare->y, {1, 2});
    chart.pointStyle->addSeries(bare->index);
    chart.seriesStyle(1).defaultValueStyle.line.line.kind = 0;
    for (int i = 0; i < 3; ++i)
        chart.seriesStyle(i).chartEvents = 1;
    chart.build(true);
    ASSERT_EQ(chart.plot.seriesIndices.count, 3);
    ASSERT_EQ(chart.plot.eventNodes.count, 3);
    EXPECT_EQ(chart.plot.eventNodes.data[0], nullptr);
    EXPECT_EQ(chart.plot.eventNodes.data[1], nullptr);
    EXPECT_NE(chart.plot.eventNodes.data[2], nullptr);
    EXPECT_EQ(chart.plot.lineNodes.data[0], nullptr);
    EXPECT_EQ(chart.plot.lineNodes.data[1], nullptr);
    ASSERT_NE(chart.plot.lineNodes.data[2], nullptr);
    EXPECT_EQ(filledSlots(chart.markerHolder(0)), (std::vector<int>{0}));
    EXPECT_EQ(filledSlots(chart.markerHolder(1)), (std::vector<int>{0, 1, 2}));
    int nodes = chart.plot.nodes.count;
    chart.build(true);
    EXPECT_EQ(chart.plot.nodes.count, nodes);
    EXPECT_EQ(chart.plot.markerHolders.count, 3);
    SwfMovie movie = chart.movie();
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(chart.plot.lineNodes.data[2]->data[0]->tag, 41);
    EXPECT_EQ(chart.markerHolder(2)->tag, 44);
    EXPECT_EQ(chart.markerHolder(2)->subTag, 2);
}

// "None" with animation on: the label holder shows from the start time,
// everything else from the beginning.
TEST(FCPlotXY, NoneShowsLabelsFromTheStart)
{
    XYChart chart;
    chart.addSeries({10, 20}, {10, 20});
    chart.pointStyle->anim = kFCAnimNone;
    chart.pointStyle->animStart = 1.5f;
    chart.build(false, true);
    EXPECT_EQ(keySpan(chart.labelHolder(0)->visible.curve).second, 1.5f);
    EXPECT_EQ(chart.markerHolder(0)->visible.curve, nullptr);
    EXPECT_EQ(chart.plot.lineNodes.data[0]->data[0]->visible.curve, nullptr);
}

// Chart events of a series with Y 1, missing, 3, 4: the movie holds three
// buttons whose first push is the data index of their value: 0, 2, 3.
class FCPlotXYText : public RulerFont {};

TEST_F(FCPlotXYText, ChartEventsSendDataIndices)
{
    XYChart chart;
    chart.addSeries({10, 20, 30, 40}, {1, kMissing, 3, 4});
    chart.seriesStyle(0).chartEvents = 1;
    chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
    useRulerFace(chart.seriesStyle(0).defaultLabelStyle.font, 160);
    chart.build(true);
    SwfMovie movie = chart.movie();
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(firstButtonPushes(movie), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(chart.plot.eventNodes.data[0]->tag, 46);
}

// The selection outlines: the line (whole and simplified) in the series
// outline, each label in its value's label outline.
TEST(FCPlotXY, SelectionOutlines)
{
    XYChart chart;
    chart.addSeries({10, 20, 30, 40}, {10, 20, kMissing, 30});
    chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
    FCChartSelRep* selection = chart.selection();
    chart.build();
    FCSeriesSelRep* rep = selection->getSeriesRep(0);
    ASSERT_NE(rep, nullptr);
    // The one segment (400, 1800) - (800, 1600): a line record of width
    // 20, then the simplified polyline.
    ASSERT_GE(rep->seriesRep.records.count, 3);
    EXPECT_EQ(FCElementSelRep::headerKind(rep->seriesRep.records.data[0].x), FCElementSelRep::kLine);
    EXPECT_EQ(rep->seriesRep.records.data[1].x, 400);
    EXPECT_EQ(rep->seriesRep.records.data[1].y, 1800);
    EXPECT_EQ(rep->seriesRep.records.data[1].z, 800);
    EXPECT_GT(rep->getLabelRep(0)->records.count, 0);
    EXPECT_EQ(rep->getLabelRep(2)->records.count, 0);
    EXPECT_GT(rep->getLabelRep(3)->records.count, 0);
}

// A listed series without a series style draws nothing and keeps its list
// position: the next series' line (XY) or bubbles carry its own index as
// sub-tag, as do its error bars.
template <class Chart>
void checkSubTagsAfterAStylelessSeries()
{
    Chart chart;
    chart.addSeries({10, 20}, {10, 20}, {1, 2});
    chart.addSeries({30, 40}, {30, 40}, {1, 2});
    delete chart.frame.style.ownSeriesStyle(0);
    chart.frame.style.seriesStyles.data[0] = nullptr;
    chart.seriesStyle(1).valueErrorBars.display = kFCErrBarBoth;
    chart.seriesStyle(1).valueErrorBars.fixedAmount = 5;
    chart.build();
    ASSERT_EQ(chart.plot.seriesIndices.count, 1);
    addPlotToScene(chart.plot, chart.scene);
    int grouped = 0;
    for (int i = 0; i < chart.scene.root->children.count; ++i) {
        FGNode* node = chart.scene.root->children.data[i];
        if (node && node->tag >= 41 && node->tag <= 43) {
            EXPECT_EQ(node->subTag, 1) << node->tag;
            ++grouped;
        }
    }
    EXPECT_GE(grouped, 2);
}

TEST(FCPlotXY, SeriesWithoutStyleKeepsTheSubTags)
{
    checkSubTagsAfterAStylelessSeries<XYChart>();
    checkSubTagsAfterAStylelessSeries<BubbleChart>();
}
