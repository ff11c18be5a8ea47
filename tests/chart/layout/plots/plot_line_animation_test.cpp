#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "scene/curve_keys.h"
#include "scene/curves.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "support/swf_walker.h"

// The times below were worked out with /usr/bin/python3, every step rounded
// to float32 as the builders compute them.

namespace {

std::vector<float> keyTimes(FGFCurve const* curve)
{
    std::vector<float> out;
    if (!curve)
        return out;
    for (int i = 0; i < curve->keys.count; ++i)
        out.push_back(curve->keys.data[i]->time);
    return out;
}

std::vector<float> visibleKeys(FGNode* node)
{
    return keyTimes(node->visible.curve);
}

std::vector<float> alphaKeys(FGNode* node)
{
    return keyTimes(node->alpha.curve);
}

std::vector<float> ratioKeys(FGNode* node)
{
    return keyTimes(node->ratio.curve);
}

// Float times compared to within a few units in the last place.
void expectTimes(std::vector<float> const& got, std::vector<float> const& want, char const* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_FLOAT_EQ(got[i], want[i]) << what << " key " << i;
}

// First and last key of a ramp (eleven keys for the power ramps).
void expectSpan(std::vector<float> const& got, float first, float last, char const* what)
{
    ASSERT_FALSE(got.empty()) << what;
    EXPECT_FLOAT_EQ(got.front(), first) << what;
    EXPECT_FLOAT_EQ(got.back(), last) << what;
}

// n values rising evenly over a rectangle 0..11999 wide: points 120 twips
// apart, every segment longer than the merge tolerance (30 twips).
std::vector<double> evenRamp(int n)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(double(i) * 100.0 / double(n));
    return out;
}

FGRect const kWide(0, 11999, 0, 5999);

int morphCount(FCNodesArray const* array)
{
    int n = 0;
    for (int i = 0; array && i < array->count; ++i) {
        if (array->data[i] && array->data[i]->content && array->data[i]->content->kind == FGChar::kMorph)
            ++n;
    }
    return n;
}

SwfMovie movieOf(LineChart& chart, float frameRate)
{
    addPlotToScene(chart.plot, chart.scene);
    chart.scene.width = chart.frame.area.inner.xmax + 1;
    chart.scene.height = chart.frame.area.inner.ymax + 1;
    chart.scene.frameRate = frameRate;
    chart.scene.duration = 3;
    return compiledScene(chart.scene);
}

} // namespace

// "Draw" cuts a line into max(2, trunc(15 D)) pieces, never more than its
// segments: 2 s give 30, 0.1 s give 2, a line of 4 segments 4. Each piece
// is one morph (the line has no effect); piece p morphs the first m
// segments, its start list ending in segment m - 1 collapsed to its start.
TEST(FCPlotLineAnimation, DrawPieces)
{
    struct Case {
        float end;
        int points;
        int pieces;
    } const cases[] = {{3.0f, 100, 30}, {1.1f, 100, 2}, {3.0f, 5, 4}};
    for (Case const& c : cases) {
        LineChart chart(c.points, {evenRamp(c.points)}, kWide);
        chart.lineStyle->anim = 3;
        chart.lineStyle->animEnd = c.end;
        chart.build(false, true);
        ASSERT_EQ(chart.plot.lineNodes.count, 1);
        FCNodesArray const* pieces = chart.plot.lineNodes.data[0];
        ASSERT_NE(pieces, nullptr);
        EXPECT_EQ(morphCount(pieces), c.pieces) << c.points << " " << c.end;
        // The first piece's start shape ends where its end shape's last
        // segment begins; the last piece's end shape is the whole line.
        FGNode* first = pieces->data[0];
        FGNode* last = pieces->data[pieces->count - 1];
        Extent whole = extentOf(last, true);
        EXPECT_EQ(whole.x0, 11999 / c.points / 2) << c.points;
        EXPECT_LT(extentOf(first).x1, extentOf(first, true).x1) << c.points;
        EXPECT_EQ(extentOf(first).x0, whole.x0) << c.points;
    }
}

// A 100-point line of evenly spaced points animated over 2 s compiles at 40
// frames a second to 30 morph shape definitions: the pieces follow the
// animation time, not the frame rate.
TEST(FCPlotLineAnimation, DrawMovieHasThirtyMorphs)
{
    LineChart chart(100, {evenRamp(100)}, kWide);
    chart.lineStyle->anim = 3;
    chart.build(false, true);
    SwfMovie movie = movieOf(chart, 40);
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.definitions(46).size(), 30u);
}

// Two level series of three points 4000 and 3999 twips apart (start 1 s,
// end 3 s): two pieces each, T = 15998. Series 0 draws from 1 to 2 s,
// series 1 from 2 to 3 s. A piece shows while it draws, the last one of a
// series stays; markers show as the pen reaches them and fade over a fifth
// of their spacing; each label holder fades in over the last tenth of its
// series' time. The second series' markers and error bars, which sit in the
// node array after the first series' last piece, keep their own keys.
TEST(FCPlotLineAnimation, DrawTiming)
{
    LineChart chart(3, {{50, 50, 50}, {50, 50, 50}}, kWide);
    chart.lineStyle->anim = 3;
    FCErrBarStyle& bar = chart.seriesStyle(1).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.fixedAmount = 5;
    chart.build(false, true);

    FCNodesArray const* line0 = chart.plot.lineNodes.data[0];
    ASSERT_NE(line0, nullptr);
    ASSERT_EQ(line0->count, 2);
    expectTimes(visibleKeys(line0->data[0]), {-1.0f, 1.0f, 1.50006247f}, "piece 0 visible");
    expectTimes(ratioKeys(line0->data[0]), {1.0f, 1.50006247f}, "piece 0 ratio");
    expectTimes(visibleKeys(line0->data[1]), {-1.0f, 1.50006247f}, "piece 1 visible");
    expectTimes(ratioKeys(line0->data[1]), {1.50006247f, 2.0f}, "piece 1 ratio");
    FCNodesArray const* line1 = chart.plot.lineNodes.data[1];
    ASSERT_NE(line1, nullptr);
    expectTimes(visibleKeys(line1->data[0]), {-1.0f, 2.0f, 2.50006247f}, "series 1 piece 0");

    struct Marker {
        int series;
        int j;
        float a;
        float alpha0;
        float b;
    } const markers[] = {
        {0, 0, 1.0f, 1.0f, 1.10000002f},
        {0, 1, 1.50006247f, 1.50006247f, 1.60006249f},
        {1, 0, 2.0f, 2.0f, 2.0999999f},
        {1, 1, 2.50006247f, 2.50006247f, 2.60006237f},
        // At the end time the fade has no room: it starts 0.01 s earlier.
        {1, 2, 3.0f, 2.99f, 3.0f},
    };
    for (Marker const& m : markers) {
        FGNode* marker = chart.plot.markerHolders.data[m.series]->children.data[m.j];
        ASSERT_NE(marker, nullptr);
        expectTimes(visibleKeys(marker), {-1.0f, m.a}, "marker visible");
        expectTimes(alphaKeys(marker), {m.alpha0, m.b}, "marker alpha");
        EXPECT_EQ(marker->ratio.curve, nullptr) << m.series << " " << m.j;
    }
    expectTimes(visibleKeys(chart.plot.labelHolders.data[0]), {-1.0f, 1.89999998f}, "label holder 0");
    expectTimes(alphaKeys(chart.plot.labelHolders.data[0]), {1.89999998f, 2.0f}, "label holder 0 alpha");
    expectTimes(visibleKeys(chart.plot.labelHolders.data[1]), {-1.0f, 2.9000001f}, "label holder 1");

    // The error bars fade in from 80 % of the time.
    ASSERT_GT(chart.plot.errorBarOverlays.count, 1);
    FCNodesArray const* bars = chart.plot.errorBarOverlays.data[1];
    ASSERT_TRUE(bars && bars->count > 0);
    expectTimes(visibleKeys(bars->data[0]), {-1.0f, 2.5999999f}, "error bar");
    expectTimes(alphaKeys(bars->data[0]), {2.5999999f, 3.0f}, "error bar alpha");
    EXPECT_EQ(bars->data[0]->ratio.curve, nullptr);
}

// A dashed line's pieces count the dashes only, so the path lengths of the
// markers outrun the pieces' total: the last marker's time passes the end
// and it shows at the end time with a 0.01 s fade.
TEST(FCPlotLineAnimation, DrawMarkerPastTheEnd)
{
    LineChart chart(3, {{50, 50, 50}}, kWide);
    chart.lineStyle->anim = 3;
    chart.seriesStyle(0).defaultValueStyle.line.dashKind = 2;
    chart.build(false, true);
    FGNode* marker = chart.plot.markerHolders.data[0]->children.data[2];
    ASSERT_NE(marker, nullptr);
    expectTimes(visibleKeys(marker), {-1.0f, 3.0f}, "late marker");
    expectTimes(alphaKeys(marker), {2.99f, 3.0f}, "late marker alpha");
}

// The scale and slide kinds stagger two series (start 1, end 3, overlap
// 75): step 0.4 s, duration 1.6 s; series 1 runs from t0 1.4 to t1 3.0, its
// scales turning at tm = t0 + 0.4 d = 2.04. Three values 10, 40, 100 at x
// 166, 499, 832 and y 899, 599, 0: mean 50 at y 499, middle of the range
// (899 + 0) / 2 = 449.
TEST(FCPlotLineAnimation, ScaleAndSlideTiming)
{
    struct Case {
        int32_t anim;
        bool reversed;
        Extent start;        // the first morph's start shape
        float markerFrom[2]; // marker 0's position as it starts moving
    } const cases[] = {
        {4, false, {0, 0, 499, 499}, {166, 499}},
        {5, false, {0, 0, 449, 449}, {0, 899}},
        {6, false, {166, 832, 999, 999}, {166, 999}},
        {7, false, {166, 832, 0, 0}, {166, 0}},
        // On a reversed value axis "From Bottom" comes from the top edge.
        {6, true, {166, 832, 0, 0}, {166, 0}},
    };
    for (Case const& c : cases) {
        LineChart chart(3, {{20, 20, 20}, {10, 40, 100}});
        chart.lineStyle->anim = c.anim;
        chart.frame.style.vAxis1Style.reversed = c.reversed;
        chart.build(false, true);
        FCNodesArray const* morphs = chart.plot.lineNodes.data[1];
        ASSERT_NE(morphs, nullptr) << c.anim;
        FGNode* marker = chart.plot.markerHolders.data[1]->children.data[0];
        ASSERT_NE(marker, nullptr);
        FGNode* labels = chart.plot.labelHolders.data[1];
        bool scale = c.anim == 4 || c.anim == 5;
        if (c.reversed) {
            EXPECT_EQ(extentOf(morphs->data[0]).y0, 0) << "reversed";
            EXPECT_EQ(positionAt(marker, 1.4f)[1], 0.0f) << "reversed";
            continue;
        }
        EXPECT_EQ(extentOf(morphs->data[0]), c.start) << c.anim;
        if (scale) {
            ASSERT_EQ(morphs->count, 2) << c.anim;
            expectTimes(visibleKeys(morphs->data[0]), {-1.0f, 1.39999998f, 2.03999996f}, "phase 1 visible");
            expectSpan(ratioKeys(morphs->data[0]), 1.39999998f, 2.03999996f, "phase 1 ratio");
            expectTimes(visibleKeys(morphs->data[1]), {-1.0f, 2.03999996f}, "phase 2 visible");
            expectSpan(ratioKeys(morphs->data[1]), 2.03999996f, 3.0f, "phase 2 ratio");
            // Phase 2 starts where phase 1 ends.
            Extent middle = extentOf(morphs->data[0], true);
            EXPECT_EQ(extentOf(morphs->data[1]), middle) << c.anim;
            expectTimes(visibleKeys(marker), {-1.0f, 2.03999996f}, "marker visible");
            expectTimes(alphaKeys(marker), {2.03999996f, 2.13599992f}, "marker alpha");
            ZBVector2T<float> from = positionAt(marker, 2.03999996f);
            EXPECT_EQ(from[0], c.markerFrom[0]) << c.anim;
            EXPECT_EQ(from[1], c.markerFrom[1]) << c.anim;
            expectTimes(visibleKeys(labels), {-1.0f, 2.83999991f}, "label holder");
        } else {
            ASSERT_EQ(morphs->count, 1) << c.anim;
            expectTimes(visibleKeys(morphs->data[0]), {-1.0f, 1.39999998f}, "slide visible");
            expectTimes(alphaKeys(morphs->data[0]), {1.39999998f, 1.70000005f}, "slide alpha");
            expectSpan(ratioKeys(morphs->data[0]), 1.39999998f, 3.0f, "slide ratio");
            expectTimes(visibleKeys(marker), {-1.0f, 1.39999998f}, "marker visible");
            expectTimes(alphaKeys(marker), {1.39999998f, 1.72000003f}, "marker alpha");
            ZBVector2T<float> from = positionAt(marker, 1.39999998f);
            EXPECT_EQ(from[0], c.markerFrom[0]) << c.anim;
            EXPECT_EQ(from[1], c.markerFrom[1]) << c.anim;
            expectTimes(visibleKeys(labels), {-1.0f, 2.83999991f}, "label holder");
        }
        // Every marker ends on its value's point.
        ZBVector2T<float> to = positionAt(marker, 3.0f);
        EXPECT_EQ(to[0], 166.0f) << c.anim;
        EXPECT_EQ(to[1], 899.0f) << c.anim;
        // Series 0 starts at the start time.
        FGNode* first = chart.plot.lineNodes.data[0]->data[0];
        EXPECT_FLOAT_EQ(visibleKeys(first)[1], 1.0f) << c.anim;
    }
}

// "Appear" fades each series in over 1.6 s, 0.4 s apart; error bars and
// stock lines fade in anew from the last series' start + d / 3 (1.9333334),
// boxes from + 2d / 3 (2.4666667), all until the end time. A series with
// chart events keeps its labels with its buttons: its label holder is not
// faded and its event node shows from the start time.
class FCPlotLineAnimationText : public RulerFont {};

TEST_F(FCPlotLineAnimationText, AppearTiming)
{
    LineChart chart(3, {{10, 20, 30}, {40, 50, 60}});
    chart.lineStyle->anim = 2;
    chart.lineStyle->highLowLines = true;
    chart.lineStyle->upDownBoxes = true;
    chart.seriesStyle(0).valueErrorBars.display = kFCErrBarBoth;
    chart.seriesStyle(0).valueErrorBars.fixedAmount = 5;
    chart.seriesStyle(1).chartEvents = 1;
    chart.seriesStyle(1).defaultLabelStyle.contents = kFCLabelY;
    useRulerFace(chart.seriesStyle(1).defaultLabelStyle.font, 160);
    chart.build(true, true);

    expectTimes(alphaKeys(chart.plot.lineNodes.data[0]->data[0]), {1.0f, 2.6f}, "line 0");
    expectTimes(visibleKeys(chart.plot.lineNodes.data[1]->data[0]), {-1.0f, 1.4f}, "line 1");
    expectTimes(alphaKeys(chart.plot.lineNodes.data[1]->data[0]), {1.4f, 3.0f}, "line 1 alpha");
    expectTimes(alphaKeys(chart.plot.markerHolders.data[1]), {1.4f, 3.0f}, "markers 1");
    expectTimes(alphaKeys(chart.plot.labelHolders.data[0]), {1.0f, 2.6f}, "labels 0");
    EXPECT_EQ(chart.plot.labelHolders.data[1]->visible.curve, nullptr);
    EXPECT_EQ(chart.plot.labelHolders.data[1]->alpha.curve, nullptr);
    ASSERT_NE(chart.plot.eventNodes.data[1], nullptr);
    expectTimes(visibleKeys(chart.plot.eventNodes.data[1]), {-1.0f, 1.0f}, "event node");

    FCNodesArray const* bars = chart.plot.errorBarOverlays.data[0];
    ASSERT_TRUE(bars && bars->count > 0);
    expectTimes(visibleKeys(bars->data[0]), {-1.0f, 1.9333334f}, "error bar");
    expectTimes(alphaKeys(bars->data[0]), {1.9333334f, 3.0f}, "error bar alpha");
    FCNodesArray const* highLow = chart.plot.highLowNodes.data[0];
    ASSERT_TRUE(highLow && highLow->count > 0);
    expectTimes(alphaKeys(highLow->data[0]), {1.9333334f, 3.0f}, "high-low line");
    ASSERT_GT(chart.plot.boxNodes.count, 0);
    ASSERT_NE(chart.plot.boxNodes.data[0], nullptr);
    expectTimes(alphaKeys(chart.plot.boxNodes.data[0]), {2.4666667f, 3.0f}, "box");
}

// Without animation, with "None" or with a kind outside the list the
// static plot is built: plain shapes; on an animated chart the labels wait
// for the start time (1 s), without animation they show throughout.
TEST(FCPlotLineAnimation, StaticKinds)
{
    struct Case {
        int32_t anim;
        bool animate;
    } const cases[] = {{3, false}, {1, true}, {8, true}, {0, true}, {-4, true}};
    for (Case const& c : cases) {
        LineChart chart(3, {{10, 20, 30}});
        chart.lineStyle->anim = c.anim;
        chart.build(false, c.animate);
        FCNodesArray const* line = chart.plot.lineNodes.data[0];
        ASSERT_TRUE(line && line->count == 1) << c.anim;
        EXPECT_EQ(line->data[0]->content->kind, FGChar::kShape) << c.anim;
        EXPECT_EQ(line->data[0]->visible.curve, nullptr) << c.anim;
        std::vector<float> want;
        if (c.animate)
            want = {-1.0f, 1.0f};
        EXPECT_EQ(visibleKeys(chart.plot.labelHolders.data[0]), want) << c.anim;
    }
}

// The morph kinds build nothing at all when the end time is not after the
// start time; "Appear" still builds the static plot.
TEST(FCPlotLineAnimation, NoTimeBuildsNothing)
{
    for (int32_t anim : {2, 3, 4, 5, 6, 7}) {
        LineChart chart(3, {{10, 20, 30}});
        chart.lineStyle->anim = anim;
        chart.lineStyle->animEnd = chart.lineStyle->animStart;
        chart.build(false, true);
        if (anim == 2) {
            EXPECT_EQ(chart.plot.labelHolders.count, 1);
            continue;
        }
        EXPECT_EQ(chart.plot.nodes.count, 0) << anim;
        EXPECT_EQ(chart.plot.labelHolders.count, 0) << anim;
        EXPECT_EQ(chart.plot.eventNodes.count, 0) << anim;
    }
}

// Chart events need a drawn line under "Draw" only: with the line off, the
// scales and slides still make the series' event node.
TEST(FCPlotLineAnimation, EventNodesWithTheLineOff)
{
    for (int32_t anim : {3, 4, 5, 6, 7}) {
        LineChart chart(3, {{10, 20, 30}});
        chart.lineStyle->anim = anim;
        chart.seriesStyle(0).chartEvents = 1;
        chart.seriesStyle(0).defaultValueStyle.line.line.kind = 0;
        chart.build(true, true);
        ASSERT_EQ(chart.plot.eventNodes.count, 1) << anim;
        EXPECT_EQ(chart.plot.eventNodes.data[0] != nullptr, anim != 3) << anim;
        EXPECT_EQ(chart.plot.lineNodes.data[0], nullptr) << anim;
    }
}

// Every kind, static and animated, with and without chart events, with
// labels, markers, error bars, a dashed curve and the stock parts, compiles
// to a movie the walker accepts.
TEST_F(FCPlotLineAnimationText, EveryKindMakesAMovie)
{
    for (int32_t anim = 1; anim <= 7; ++anim) {
        for (bool interactive : {false, true}) {
            LineChart chart(5, {{10, 30, kMissing, 60, 80}, {20, 25, 50, 40, 90}, {5, 35, 45, 55, 70}}, kWide);
            chart.lineStyle->anim = anim;
            chart.lineStyle->highLowLines = true;
            chart.lineStyle->upDownBoxes = true;
            for (int s = 0; s < 3; ++s) {
                FCSeriesStyle& series = chart.seriesStyle(s);
                series.chartEvents = 1;
                series.defaultLabelStyle.contents = kFCLabelY;
                useRulerFace(series.defaultLabelStyle.font, 160);
                series.valueErrorBars.display = kFCErrBarBoth;
                series.valueErrorBars.fixedAmount = 3;
            }
            chart.seriesStyle(1).lineKind = 1;
            chart.seriesStyle(2).defaultValueStyle.line.dashKind = 2;
            chart.seriesStyle(2).defaultValueStyle.line.effect.kind = 1;
            chart.build(interactive, true);
            SwfMovie movie = movieOf(chart, 20);
            ASSERT_TRUE(movie.ok()) << anim << " " << interactive << "\n" << movie.report();
            EXPECT_EQ(movie.definitions(34).size(), interactive ? 14u : 0u) << anim;
            if (anim >= 3) {
                EXPECT_GT(movie.definitions(46).size(), 0u) << anim;
            }
        }
    }
}

// "Draw" of two series of 24,000 values that leap up and down (some 40 to
// a pixel column), their lines thinned to far less than the path through
// their points: each series' markers show while its own pieces draw, spread
// over that time in their order as the pen passes them, the first as its
// first piece starts and the last as its last piece ends.
TEST(FCPlotLineAnimation, DrawMarkersKeepWithThePenOfAThinnedLine)
{
    int const n = 24000;
    LineChart chart(n, {leapingValues(n, 130), leapingValues(n, 131)}, kWide);
    chart.lineStyle->anim = 3;
    for (int s = 0; s < 2; ++s) {
        FCSeriesStyle& style = chart.seriesStyle(s);
        style.markerMode = kFCShowEveryNth;
        style.fixedMarkerInterval = true;
        style.markerInterval = 3000;
    }
    chart.build(false, true);
    float seriesStart = 1.0f;
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        FCNodesArray const* pieces = chart.plot.lineNodes.data[s];
        ASSERT_TRUE(pieces && pieces->count > 1);
        std::vector<float> const first = ratioKeys(pieces->data[0]);
        std::vector<float> const last = ratioKeys(pieces->data[pieces->count - 1]);
        ASSERT_FALSE(first.empty() || last.empty());
        EXPECT_FLOAT_EQ(first.front(), seriesStart);
        float const seriesEnd = last.back();
        FGNode* holder = chart.markerHolder(s);
        std::vector<float> shown;
        for (int j = 0; j < holder->children.count; ++j) {
            FGNode* marker = holder->children.data[j];
            if (marker)
                shown.push_back(visibleKeys(marker).back());
        }
        ASSERT_EQ(shown.size(), 9u);
        EXPECT_NEAR(shown.front(), seriesStart, 1e-4);
        EXPECT_NEAR(shown.back(), seriesEnd, 1e-3);
        for (size_t k = 1; k < shown.size(); ++k) {
            EXPECT_GT(shown[k], shown[k - 1]) << k;
            // Markers a path's eighth apart show about an eighth of the
            // series' time apart.
            EXPECT_NEAR(shown[k] - shown[k - 1], (seriesEnd - seriesStart) / 8, (seriesEnd - seriesStart) / 40) << k;
        }
        seriesStart = seriesEnd;
    }
    EXPECT_FLOAT_EQ(seriesStart, 3.0f);
}
