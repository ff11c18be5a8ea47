#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/plots/plot_zone.h"
#include "chart/layout/plots/zone_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "scene/morph.h"

namespace {

bool isMorph(FGNode* node)
{
    return node && node->content && node->content->kind == FGChar::kMorph;
}

void errorBars(ZoneChart& chart, int series)
{
    FCErrBarStyle& bar = chart.seriesStyle(series).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.fixedAmount = 5;
}

// The first error-bar line of series position.
FGNode* errorBarOf(ZoneChart& chart, int position)
{
    FCNodesArray* lines = chart.plot.errorBarOverlays.data[position];
    return lines && lines->count ? lines->data[0] : nullptr;
}

} // namespace

// Three series over the default window 1-3 s with overlap 75 (python3,
// float32 fgStaggerTiming): step 1/3, duration 4/3; Appear fades series i
// in from 1 + i / 3 over 4/3 s and the error bars from 2 1/3 s on.
TEST(FCPlotZoneAnimation, AppearTiming)
{
    ZoneChart chart(3, {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}});
    chart.zoneStyle->anim = 2;
    errorBars(chart, 0);
    chart.build(false, true);
    float const step = 1.0f / 3.0f;
    float const duration = 4.0f / 3.0f;
    for (int i = 0; i < 3; ++i) {
        FGNode* fill = chart.fills(i)->data[0];
        float t0 = 1.0f + float(i) * step;
        EXPECT_FALSE(visibleAt(fill, t0 - 0.01f)) << i;
        EXPECT_TRUE(visibleAt(fill, t0 + 0.01f)) << i;
        EXPECT_NEAR(alphaAt(fill, t0 + duration / 2), 0.5f, 1e-3f) << i;
        EXPECT_NEAR(alphaAt(fill, t0 + duration), 1.0f, 1e-5f) << i;
        // The holders fade with their series.
        EXPECT_FALSE(visibleAt(chart.markerHolder(i), t0 - 0.01f)) << i;
        EXPECT_TRUE(visibleAt(chart.labelHolder(i), t0 + 0.01f)) << i;
    }
    FGNode* bar = errorBarOf(chart, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(visibleAt(bar, 2.32f));
    EXPECT_TRUE(visibleAt(bar, 2.34f));
    EXPECT_NEAR(alphaAt(bar, 3.0f), 1.0f, 1e-5f);
}

// Appear leaves the labels of a series with buttons to the buttons: its
// label holder is not faded, its event node shows from the start time.
TEST(FCPlotZoneAnimation, AppearLeavesButtonLabels)
{
    ZoneChart chart(2, {{10, 20}, {30, 40}});
    chart.zoneStyle->anim = 2;
    chart.seriesStyle(1).chartEvents = 1;
    chart.build(true, true);
    // Series 0 fades from 1 s, series 1 from 1.4 s (python3: step 0.4).
    EXPECT_FALSE(visibleAt(chart.labelHolder(0), 0.99f));
    EXPECT_TRUE(visibleAt(chart.labelHolder(1), 0.5f));
    ASSERT_EQ(chart.plot.eventNodes.count, 2);
    ASSERT_NE(chart.plot.eventNodes.data[1], nullptr);
    EXPECT_FALSE(visibleAt(chart.plot.eventNodes.data[1], 0.99f));
    EXPECT_TRUE(visibleAt(chart.plot.eventNodes.data[1], 1.01f));
    EXPECT_FALSE(visibleAt(chart.markerHolder(1), 1.39f));
    EXPECT_TRUE(visibleAt(chart.markerHolder(1), 1.41f));
}

// Under Scale a series without a segment takes no step: of three series
// whose middle one has a single value, the third starts second (two
// series: step 0.4, duration 1.6, python3); its markers appear at
// t1 = 1.4 + 0.4 x 1.6 and travel from the series' mean line.
TEST(FCPlotZoneAnimation, ScaleStaggersOnlyDrawnSeries)
{
    ZoneChart chart(2, {{20, 40}, {50}, {60, 80}});
    chart.zoneStyle->anim = 3;
    chart.build(false, true);
    ASSERT_EQ(chart.plot.seriesIndices.count, 3);
    FGNode* fill = chart.fills(2)->data[0];
    ASSERT_TRUE(isMorph(fill));
    float t0 = 1.4f;
    float t1 = t0 + 0.4f * 1.6f;
    float t2 = t0 + 1.6f;
    EXPECT_FALSE(visibleAt(fill, t1 - 0.01f));
    EXPECT_TRUE(visibleAt(fill, t1 + 0.01f));
    EXPECT_NEAR(ratioAt(fill, t2), 1.0f, 1e-5f);
    FGNode* marker = chart.markerHolder(2)->children.data[1];
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(visibleAt(marker, t1 - 0.01f));
    // Mean 70: y 1000 - 700; the marker starts at its x on that line.
    ZBVector2T<float> start = positionAt(marker, t1);
    EXPECT_FLOAT_EQ(start[0], 5250.0f);
    EXPECT_FLOAT_EQ(start[1], 300.0f);
    ZBVector2T<float> end = positionAt(marker, t2);
    EXPECT_FLOAT_EQ(end[1], 200.0f);
    // The single value's series is not animated and draws nothing.
    EXPECT_EQ(chart.fills(1), nullptr);
    EXPECT_TRUE(visibleAt(chart.markerHolder(1)->children.data[0], 0.0f));
}

// The scale kinds' phases: the outline grows out of a point into a line
// (horizontal at the mean for kind 3, vertical at the plot's centre for
// kind 4) between t0 and t1, then the region spreads from that line; a
// region of equal values scales only its lower side.
TEST(FCPlotZoneAnimation, ScalePhases)
{
    struct Case {
        int kind;
        Extent lineStart; // the fill morph's start shape
    } const cases[] = {
        // Equal values 50: the mean line at y 500 over the region's width.
        {3, {1750, 5250, 500, 500}},
        // Kind 4: y of min and max (500 each) halved; the centre x 3500;
        // the outline flattened onto x 3500 from y 500 to the baseline.
        {4, {3500, 3500, 500, 1000}},
    };
    for (Case const& c : cases) {
        ZoneChart chart(2, {{50, 50}});
        chart.zoneStyle->anim = c.kind;
        chart.build(false, true);
        FGNode* fill = chart.fills(0)->data[0];
        ASSERT_TRUE(isMorph(fill)) << c.kind;
        EXPECT_EQ(extentOf(fill), c.lineStart) << c.kind;
        EXPECT_EQ(extentOf(fill, true), (Extent{1750, 5250, 500, 1000})) << c.kind;
        // Phase 1: the outline from the point (3500, ref y) to the line.
        FCNodesArray* outlines = chart.plot.outlineNodes.data[0];
        ASSERT_NE(outlines, nullptr);
        ASSERT_EQ(outlines->count, 2) << c.kind;
        FGNode* first = outlines->data[0];
        Extent point = extentOf(first);
        EXPECT_EQ(point.x0, 3500) << c.kind;
        EXPECT_EQ(point.x1, 3500) << c.kind;
        // One step: t0 1, duration 2, t1 1.8.
        EXPECT_TRUE(visibleAt(first, 1.5f)) << c.kind;
        EXPECT_FALSE(visibleAt(first, 1.9f)) << c.kind;
        EXPECT_FALSE(visibleAt(outlines->data[1], 1.7f)) << c.kind;
        EXPECT_TRUE(visibleAt(outlines->data[1], 1.9f)) << c.kind;
    }
}

// Slide: every region grows out of the bottom (kind 5) or top edge (kind
// 6), markers travel from that edge, zones and labels fade in late.
TEST(FCPlotZoneAnimation, SlideFromEdges)
{
    for (int kind : {5, 6}) {
        ZoneChart chart(2, {{20, 40}});
        chart.zoneStyle->anim = kind;
        chart.zones(1);
        chart.build(false, true);
        int32_t edgeY = kind == 5 ? 1000 : 0;
        FGNode* fill = chart.fills(0)->data[0];
        ASSERT_TRUE(isMorph(fill)) << kind;
        EXPECT_EQ(extentOf(fill), (Extent{1750, 5250, edgeY, edgeY})) << kind;
        // Alpha reaches 1 after 0.3 s; ratio after the whole window.
        EXPECT_NEAR(alphaAt(fill, 1.3f), 1.0f, 1e-5f) << kind;
        EXPECT_NEAR(ratioAt(fill, 3.0f), 1.0f, 1e-5f) << kind;
        FGNode* marker = chart.markerHolder(0)->children.data[0];
        ZBVector2T<float> start = positionAt(marker, 1.0f);
        EXPECT_FLOAT_EQ(start[1], float(edgeY)) << kind;
        // A zone band (a still shape) shows only from tL = 3 - 0.2.
        FGNode* band = chart.fills(0)->data[1];
        ASSERT_FALSE(isMorph(band)) << kind;
        EXPECT_FALSE(visibleAt(band, 2.7f)) << kind;
        EXPECT_TRUE(visibleAt(band, 2.85f)) << kind;
        EXPECT_FALSE(visibleAt(chart.labelHolder(0), 2.7f)) << kind;
    }
}

// Scale and Slide make no node when the window is empty; Appear still
// builds. Kinds 0, 1 and 7 build the static plot.
TEST(FCPlotZoneAnimation, EmptyWindowAndStaticKinds)
{
    for (int kind : {2, 3, 4, 5, 6}) {
        ZoneChart chart(2, {{20, 40}});
        chart.zoneStyle->anim = kind;
        chart.zoneStyle->animEnd = chart.zoneStyle->animStart;
        chart.build(false, true);
        EXPECT_EQ(chart.plot.nodes.count > 0, kind == 2) << kind;
    }
    for (int kind : {0, 1, 7}) {
        ZoneChart chart(2, {{20, 40}});
        chart.zoneStyle->anim = kind;
        chart.build(false, true);
        ASSERT_NE(chart.fills(0), nullptr) << kind;
        EXPECT_FALSE(isMorph(chart.fills(0)->data[0])) << kind;
        EXPECT_TRUE(visibleAt(chart.fills(0)->data[0], 0.0f)) << kind;
    }
}

class FCPlotZoneMovies : public RulerFont {};

// Every kind, still and animated, with and without chart events, plain,
// stacked and 100 % stacked, with zones, markers, labels and error bars:
// the movie passes the walker.
TEST_F(FCPlotZoneMovies, EveryKindCompiles)
{
    for (int kind = 1; kind <= 6; ++kind) {
        for (bool interactive : {false, true}) {
            for (int stacking = 0; stacking < 3; ++stacking) {
                bool stacked = stacking > 0;
                ZoneChart chart(4, {{10, 30, kMissing, 20}, {5}, {20, 10, 30, 40}});
                chart.zoneStyle->anim = kind;
                chart.zoneStyle->stacked = stacked;
                chart.zoneStyle->percentStacked = stacking == 2;
                chart.zoneStyle->areaOption = !stacked;
                chart.zones(2);
                chart.zoneStyle->dividerDash = 4;
                for (int s = 0; s < 3; ++s) {
                    FCSeriesStyle& style = chart.seriesStyle(s);
                    style.chartEvents = 1;
                    style.defaultLabelStyle.contents = kFCLabelY;
                    useRulerFace(style.defaultLabelStyle.font, 160);
                    style.lineKind = s;
                    style.showZoneLine = s != 2;
                    style.defaultValueStyle.area.effect.kind = 1;
                    errorBars(chart, s);
                }
                chart.build(interactive, kind != 1);
                SwfMovie movie = chart.movie();
                EXPECT_TRUE(movie.ok()) << kind << interactive << stacking << "\n" << movie.report();
                EXPECT_EQ(movie.definitions(34).size() > 0, interactive) << kind << stacking;
            }
        }
    }
}
