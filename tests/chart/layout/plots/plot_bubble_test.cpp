#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chart/layout/plots/xy_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/shape.h"

namespace {

// X 0 .. 10 on an axis fixed to 0 .. 10 over a 4000-twip plot (400 twips a
// unit), the largest Z 5: area sizes give radii sqrt(0.11 Z / 5) / pi x 10
// x 400 (python3: 422.29 for Z 5, 211.14 for Z 1.25).
BubbleChart* sizedChart(std::vector<double> const& zs)
{
    BubbleChart* chart = new BubbleChart();
    BubbleChart::setAxis(chart->h(), 0, 10);
    chart->addSeries({0, 10, 5, 2}, {50, 50, 50, 50}, zs);
    return chart;
}

struct Laid {
    ZBTArray<FGPoint> points;
    ZBTArray<int> radii;
    ZBTArray<int> indices;
};

void layOut(BubbleChart& chart, Laid& out)
{
    chart.frame.style.prepare(chart.scene.lib);
    chart.plot.prepareData(&chart.data);
    FGNode labels;
    FGNode markers;
    chart.plot.buildSeriesBubbles(0, &chart.scene, &chart.data, chart.data.series.data[0],
                                  &chart.seriesStyle(0), &out.points, &out.radii, &labels, &markers, &out.indices);
    labels.detachChildren();
    markers.detachChildren();
}

std::vector<int> toVector(ZBTArray<int> const& a)
{
    return std::vector<int>(a.data, a.data + a.count);
}

// The radius of a circle selection record: header, (x, y, radius), (0).
int circleRadius(FCElementSelRep* rep)
{
    return rep && rep->records.count >= 2 ? rep->records.data[1].z : -1;
}

} // namespace

// Radii from the prepared sizes: the size factor scales radii and selection
// circles; a negative Z draws nothing unless negatives show by their
// magnitude; a huge or NaN factor stops at the plot's larger side (4000).
TEST(FCPlotBubble, BubbleSizes)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        float factor;
        bool magnitude;
        std::vector<int> radii;
        std::vector<int> circles; // selection circle radii; 0: none
    } const cases[] = {
        {1.0f, false, {422, 211, 0, 211}, {422, 211, 0, 211}},
        {2.0f, false, {844, 422, 0, 422}, {845, 422, 0, 422}},
        {1.0f, true, {422, 211, 211, 211}, {422, 211, 211, 211}},
        {1e30f, false, {4000, 4000, 0, 4000}, {4000, 4000, 0, 4000}},
        {float(nan), false, {4000, 4000, 0, 4000}, {4000, 4000, 0, 4000}},
    };
    for (Case const& c : cases) {
        BubbleChart* chart = sizedChart({5, 1.25, -1.25, 1.25});
        chart->seriesStyle(0).sizeFactor = c.factor;
        chart->seriesStyle(0).negativeAsMagnitude = c.magnitude;
        FCChartSelRep* selection = chart->selection();
        Laid out;
        layOut(*chart, out);
        EXPECT_EQ(toVector(out.radii), c.radii) << c.factor << " " << c.magnitude;
        FCSeriesSelRep* rep = selection->getSeriesRep(0);
        for (int i = 0; i < 4; ++i) {
            int expected = c.circles[size_t(i)] == 0 ? -1 : c.circles[size_t(i)];
            EXPECT_EQ(circleRadius(rep->getValueRep(i)), expected) << c.factor << " " << i;
        }
        delete chart;
    }
}

// A value with X and Y but no Z (or without X) gets no point, child slot
// or bubble; the bubble's look follows the value's data index: value 3
// red even when value 1 is missing.
TEST(FCPlotBubble, DrawnValuesAndLooks)
{
    BubbleChart chart;
    chart.addSeries({10, 20, 30, 40, kMissing}, {50, 50, 50, 50, 50}, {1, kMissing, 2, 3, 4});
    FCSeriesStyle& s = chart.seriesStyle(0);
    FCValueStyle* red = s.getOwnValueStyle(3);
    ASSERT_NE(red, nullptr);
    red->bubble.fill.type = kFCFillSolid;
    red->bubble.fill.color = FCColor(255, 0, 0, 255);
    chart.build();
    ASSERT_EQ(chart.plot.markerHolders.count, 1);
    EXPECT_EQ(chart.markerHolder(0)->children.count, 3);
    EXPECT_EQ(chart.labelHolder(0)->children.count, 3);
    ASSERT_NE(chart.plot.bubbleNodes.data[0], nullptr);
    FCNodesArray const& bubbles = *chart.plot.bubbleNodes.data[0];
    ASSERT_EQ(bubbles.count, 3);
    EXPECT_EQ(bubbles.data[2]->position.value[0], 1600.0f);
    FGShape const* shape = static_cast<FGShape const*>(bubbles.data[2]->content);
    ASSERT_GE(shape->fillStyles.count, 1);
    FGFillStyle const& fill = shape->fillStyles.data[shape->fillStyles.count - 1];
    EXPECT_EQ(fill.red, 255);
    // The default look: E0 00 00.
    FGShape const* plain = static_cast<FGShape const*>(bubbles.data[1]->content);
    ASSERT_GE(plain->fillStyles.count, 1);
    EXPECT_EQ(plain->fillStyles.data[plain->fillStyles.count - 1].red, 0xE0);
    SwfMovie movie = chart.movie();
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(bubbles.data[0]->tag, 41);
}

// A bubble whose centre lies outside the plot rectangle is left out; one
// centred inside near an edge is drawn whole (the plot area's clip layer
// cuts it at the edge).
TEST(FCPlotBubble, BubblesCentredOutsideThePlotAreLeftOut)
{
    BubbleChart chart;
    chart.addSeries({-5, 1, 50, 105}, {50, 1, 120, 50}, {2, 2, 2, 2});
    chart.build();
    ASSERT_NE(chart.plot.bubbleNodes.data[0], nullptr);
    FCNodesArray const& bubbles = *chart.plot.bubbleNodes.data[0];
    ASSERT_EQ(bubbles.count, 1);
    EXPECT_EQ(bubbles.data[0]->position.value[0], 40.0f);
    EXPECT_EQ(bubbles.data[0]->position.value[1], 1980.0f);
}

// A series with no value that has all three coordinates keeps its holders,
// its index and a null event entry; a bubble style without fill and
// outline makes no shape node.
TEST(FCPlotBubble, EmptySeriesAndInvisibleBubbles)
{
    BubbleChart chart;
    chart.addSeries({10, 20}, {50, 50});
    chart.addSeries({10, 20}, {50, 50}, {1, 2});
    chart.seriesStyle(0).chartEvents = 1;
    chart.seriesStyle(1).defaultValueStyle.bubble.setNone();
    chart.build(true);
    ASSERT_EQ(chart.plot.seriesIndices.count, 2);
    ASSERT_EQ(chart.plot.eventNodes.count, 2);
    EXPECT_EQ(chart.plot.eventNodes.data[0], nullptr);
    EXPECT_EQ(chart.markerHolder(0)->children.count, 0);
    EXPECT_EQ(chart.markerHolder(1)->children.count, 2);
    EXPECT_EQ(chart.plot.bubbleNodes.data[1], nullptr);
}

// Every animation kind of the bubble plot gives the Appear animation; the
// scene passes put bubbles, error bars and overlays in pass 2.
TEST(FCPlotBubble, EveryKindAppears)
{
    for (int kind = 2; kind <= 6; ++kind) {
        BubbleChart chart;
        chart.addSeries({10, 20}, {50, 60}, {1, 2});
        chart.addSeries({30, 40}, {50, 60}, {1, 2});
        chart.seriesStyle(0).valueErrorBars.display = kFCErrBarBoth;
        chart.pointStyle->anim = kind;
        chart.pointStyle->overlap = 0;
        chart.build(false, true);
        std::pair<float, float> b0 = keySpan(chart.plot.bubbleNodes.data[0]->data[0]->alpha.curve);
        std::pair<float, float> b1 = keySpan(chart.plot.bubbleNodes.data[1]->data[0]->alpha.curve);
        EXPECT_FLOAT_EQ(b0.first, 1.0f) << kind;
        EXPECT_FLOAT_EQ(b0.second, 2.0f) << kind;
        EXPECT_FLOAT_EQ(b1.first, 2.0f) << kind;
        EXPECT_FLOAT_EQ(keySpan(chart.markerHolder(1)->alpha.curve).first, 2.0f) << kind;
        std::vector<FGNode*> bars = groupNodes(chart.plot.errorBars);
        std::vector<FGNode*> overlays = groupNodes(chart.plot.errorBarOverlays);
        ASSERT_FALSE(overlays.empty());
        EXPECT_FLOAT_EQ(keySpan(overlays[0]->alpha.curve).first, 2.5f) << kind;
        FGScene scene;
        chart.plot.addToScenePass2(&scene);
        EXPECT_EQ(scene.root->children.count, 4 + int(bars.size() + overlays.size()));
        EXPECT_EQ(scene.root->children.data[0]->tag, 41);
        EXPECT_EQ(scene.root->children.data[scene.root->children.count - 1]->tag, 43);
        scene.root->detachChildren();
    }
}

// The two builders that build does not call: the error bars fade in from
// the start time; without bubbles no shape node is made and every series
// has an event entry; both leave the plot empty for an empty time span.
TEST(FCPlotBubble, ErrorBarFadeAndWithoutBubbles)
{
    for (bool bubbles : {true, false}) {
        BubbleChart chart;
        chart.addSeries({10, 20}, {50, 60}, {1, 2});
        chart.addSeries({10, 20}, {50, 60});
        chart.seriesStyle(0).valueErrorBars.display = kFCErrBarBoth;
        chart.seriesStyle(1).chartEvents = 1;
        chart.frame.style.prepare(chart.scene.lib);
        chart.plot.prepareData(&chart.data);
        ZBTArray<FCDataSeries*> list;
        chart.pointStyle->getSeriesList(&chart.data, &list);
        if (bubbles)
            chart.plot.buildErrorBarsFade(list, &chart.data, &chart.scene, true);
        else
            chart.plot.buildWithoutBubbles(list, &chart.data, &chart.scene, true);
        ASSERT_EQ(chart.plot.eventNodes.count, 2);
        EXPECT_EQ(chart.plot.eventNodes.data[1] != nullptr, !bubbles);
        EXPECT_EQ(chart.plot.bubbleNodes.data[0] != nullptr, bubbles);
        EXPECT_EQ(chart.labelHolder(0)->visible.curve, nullptr);
        std::vector<FGNode*> overlays = groupNodes(chart.plot.errorBarOverlays);
        ASSERT_FALSE(overlays.empty());
        std::pair<float, float> fade = keySpan(overlays[0]->alpha.curve);
        EXPECT_FLOAT_EQ(fade.first, 1.0f);
        EXPECT_FLOAT_EQ(fade.second, 3.0f);
        SwfMovie movie = chart.movie();
        EXPECT_TRUE(movie.ok()) << movie.report();

        chart.pointStyle->animEnd = 1.0f;
        if (bubbles)
            chart.plot.buildErrorBarsFade(list, &chart.data, &chart.scene, true);
        else
            chart.plot.buildWithoutBubbles(list, &chart.data, &chart.scene, true);
        EXPECT_EQ(chart.plot.nodes.count, 0);
        EXPECT_EQ(chart.plot.markerHolders.count, 0);
    }
}

// Chart events of a bubble series after a value without Z send the data
// indices of their values.
class FCPlotBubbleText : public RulerFont {};

TEST_F(FCPlotBubbleText, ChartEventsSendDataIndices)
{
    BubbleChart chart;
    chart.addSeries({10, 20, 30}, {50, 50, 50}, {1, kMissing, 3});
    chart.seriesStyle(0).chartEvents = 1;
    chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelZ;
    useRulerFace(chart.seriesStyle(0).defaultLabelStyle.font, 160);
    chart.build(true);
    SwfMovie movie = chart.movie();
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(firstButtonPushes(movie), (std::vector<int>{0, 2}));
}
