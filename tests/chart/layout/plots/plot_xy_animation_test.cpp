#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/plots/xy_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/series_style.h"
#include "scene/morph.h"

namespace {

// 101 points evenly spaced along y = 1000, X 0 .. 100: 100 segments of 40
// twips, none short enough to merge.
void addEvenSeries(XYChart& chart)
{
    std::vector<double> xs, ys;
    for (int i = 0; i <= 100; ++i) {
        xs.push_back(i);
        ys.push_back(50);
    }
    chart.addSeries(xs, ys);
}

int countMorphNodes(FCNodesArray const& nodes)
{
    int n = 0;
    for (int i = 0; i < nodes.count; ++i) {
        if (nodes.data[i] && nodes.data[i]->content && nodes.data[i]->content->kind == FGChar::kMorph)
            ++n;
    }
    return n;
}

float centreX(Extent const& e)
{
    return (float(e.x0) + float(e.x1)) / 2;
}
float centreY(Extent const& e)
{
    return (float(e.y0) + float(e.y1)) / 2;
}

} // namespace

// Draw over 2 s of a 100-segment series: 30 frames whose last segments end
// at e_j = j x 100 / 30 (integer division; python3: 3, 6, 10, 13, ...), each
// frame adding 3 or 4 segments and taking its share of the time by length.
TEST(FCPlotXYAnimation, DrawFrames)
{
    XYChart chart;
    addEvenSeries(chart);
    chart.pointStyle->anim = 3;
    chart.build(false, true);
    ASSERT_NE(chart.plot.lineNodes.data[0], nullptr);
    FCNodesArray const& frames = *chart.plot.lineNodes.data[0];
    ASSERT_EQ(frames.count, 30);
    int const e[31] = {0,  3,  6,  10, 13, 16, 20, 23, 26, 30, 33, 36, 40, 43, 46, 50,
                       53, 56, 60, 63, 66, 70, 73, 76, 80, 83, 86, 90, 93, 96, 100};
    Extent first = extentOf(frames.data[0], true);
    for (int j = 1; j <= 30; ++j) {
        FGNode* node = frames.data[j - 1];
        // The end shape reaches point e_j, the start shape stops at e_j - 1.
        EXPECT_EQ(extentOf(node, true).x1 - first.x1, 40 * (e[j] - e[1])) << j;
        EXPECT_EQ(extentOf(node, false).x1 - first.x1, 40 * (e[j] - 1 - e[1])) << j;
        std::pair<float, float> ratio = keySpan(node->ratio.curve);
        EXPECT_NEAR(ratio.first, 1.0f + 2.0f * e[j - 1] / 100.0f, 1e-5) << j;
        EXPECT_NEAR(ratio.second, 1.0f + 2.0f * e[j] / 100.0f, 1e-5) << j;
    }
    // Earlier frames hide when the next takes over; the last stays.
    EXPECT_EQ(keySpan(frames.data[0]->visible.curve).second, keySpan(frames.data[0]->ratio.curve).second);
    EXPECT_NEAR(keySpan(frames.data[29]->visible.curve).second, 1.0f + 2.0f * 96 / 100.0f, 1e-5);
}

// Two series of 1000 and 3000 twips between 1 and 3 s: the first is drawn
// from 1.0 to 1.5, the second from 1.5 to 3.0, also when the first line is
// invisible (it takes its share by its point-to-point length and its
// markers fade in over it); each label holder fades in over the last tenth
// of its series' span.
TEST(FCPlotXYAnimation, DrawSharesTimeByLength)
{
    for (bool firstVisible : {true, false}) {
        XYChart chart;
        chart.addSeries({0, 25}, {50, 50});
        chart.addSeries({25, 100}, {20, 20});
        chart.seriesStyle(0).defaultValueStyle.line.line.kind = firstVisible ? 1 : 0;
        chart.pointStyle->anim = 3;
        chart.build(false, true);
        if (firstVisible) {
            ASSERT_NE(chart.plot.lineNodes.data[0], nullptr);
            std::pair<float, float> a = keySpan(chart.plot.lineNodes.data[0]->data[0]->ratio.curve);
            EXPECT_FLOAT_EQ(a.first, 1.0f);
            EXPECT_FLOAT_EQ(a.second, 1.5f);
        } else {
            EXPECT_EQ(chart.plot.lineNodes.data[0], nullptr);
        }
        std::pair<float, float> b = keySpan(chart.plot.lineNodes.data[1]->data[0]->ratio.curve);
        EXPECT_FLOAT_EQ(b.first, 1.5f) << firstVisible;
        EXPECT_FLOAT_EQ(b.second, 3.0f) << firstVisible;
        std::pair<float, float> l0 = keySpan(chart.labelHolder(0)->alpha.curve);
        EXPECT_FLOAT_EQ(l0.first, 1.45f);
        EXPECT_FLOAT_EQ(l0.second, 1.5f);
        std::pair<float, float> l1 = keySpan(chart.labelHolder(1)->alpha.curve);
        EXPECT_FLOAT_EQ(l1.first, 2.85f);
        EXPECT_FLOAT_EQ(l1.second, 3.0f);
        // The second marker of series 0 shows at 1.5 and fades over 0.1 s.
        FGNode* marker = chart.markerHolder(0)->children.data[1];
        ASSERT_NE(marker, nullptr);
        std::pair<float, float> m = keySpan(marker->alpha.curve);
        EXPECT_FLOAT_EQ(m.first, 1.5f);
        EXPECT_FLOAT_EQ(m.second, 1.6f);
    }
}

// The scale animations start each line at the plot's horizontal centre:
// Vertical Scale upright through the middle of the series' Y range,
// Horizontal Scale across at its mean Y; the markers slide in from there.
TEST(FCPlotXYAnimation, ScaleStartsAtTheCentre)
{
    for (int kind : {4, 5}) {
        XYChart chart;
        chart.addSeries({10, 90, 50}, {20, 80, 20});
        chart.pointStyle->anim = kind;
        chart.build(false, true);
        ASSERT_NE(chart.plot.lineNodes.data[0], nullptr);
        FCNodesArray const& lines = *chart.plot.lineNodes.data[0];
        ASSERT_EQ(lines.count, 2);
        // Phase 1 ends as the line across (mean 40: y 1200) or upright (x
        // 2000, the middle of y 1600 .. 400: 1000); phase 2 ends as the
        // series line.
        Extent one = extentOf(lines.data[0], true);
        Extent start = extentOf(lines.data[0], false);
        if (kind == 4) {
            EXPECT_EQ(centreY(one), 1200.0f);
            EXPECT_EQ(centreX(start), 2000.0f);
            EXPECT_EQ(centreY(start), 1200.0f);
        } else {
            EXPECT_EQ(centreX(one), 2000.0f);
            EXPECT_EQ(centreX(start), 2000.0f);
            EXPECT_EQ(centreY(start), 1000.0f);
        }
        // Phase 2 starts where phase 1 ends.
        EXPECT_EQ(extentOf(lines.data[1], false), one);
        // Phase 1 runs over the first 40 % of the series' time (one series:
        // 1 to 1.8 s), phase 2 on to 3 s.
        std::pair<float, float> r1 = keySpan(lines.data[0]->ratio.curve);
        std::pair<float, float> r2 = keySpan(lines.data[1]->ratio.curve);
        EXPECT_FLOAT_EQ(r1.first, 1.0f);
        EXPECT_FLOAT_EQ(r1.second, 1.8f);
        EXPECT_FLOAT_EQ(r2.first, 1.8f);
        EXPECT_FLOAT_EQ(r2.second, 3.0f);
        FGNode* marker = chart.markerHolder(0)->children.data[1];
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(marker->position.curves[0], nullptr);
        ASSERT_NE(marker->position.curves[1], nullptr);
        float x0 = marker->position.curves[0]->getValueAt(1.8f);
        float y0 = marker->position.curves[1]->getValueAt(1.8f);
        EXPECT_FLOAT_EQ(x0, kind == 4 ? 3600.0f : 2000.0f);
        EXPECT_FLOAT_EQ(y0, kind == 4 ? 1200.0f : 400.0f);
        EXPECT_FLOAT_EQ(marker->position.curves[0]->getValueAt(3.0f), 3600.0f);
        EXPECT_FLOAT_EQ(marker->position.curves[1]->getValueAt(3.0f), 400.0f);
    }
}

// The slide animations start at the edge of the axis minimum (From Bottom)
// or maximum (From Top): on a reversed vertical axis From Top starts at the
// bottom edge.
TEST(FCPlotXYAnimation, SlideEdges)
{
    struct Case {
        int kind;
        bool reversed;
        float edge;
    } const cases[] = {{6, false, 2000}, {7, false, 0}, {7, true, 2000}, {6, true, 0}};
    for (Case const& c : cases) {
        XYChart chart;
        chart.addSeries({10, 90}, {20, 80});
        chart.v().reversed = c.reversed;
        chart.pointStyle->anim = c.kind;
        chart.build(false, true);
        ASSERT_NE(chart.plot.lineNodes.data[0], nullptr);
        FGNode* line = chart.plot.lineNodes.data[0]->data[0];
        EXPECT_EQ(centreY(extentOf(line, false)), c.edge) << c.kind << c.reversed;
        FGNode* marker = chart.markerHolder(0)->children.data[0];
        ASSERT_NE(marker->position.curves[1], nullptr);
        EXPECT_FLOAT_EQ(marker->position.curves[1]->getValueAt(1.0f), c.edge);
        std::pair<float, float> alpha = keySpan(line->alpha.curve);
        EXPECT_FLOAT_EQ(alpha.first, 1.0f);
        EXPECT_FLOAT_EQ(alpha.second, 1.3f);
    }
}

// An end time equal to the start time leaves the plot empty for Draw,
// Scale and Slide; Appear fades every series in within 0.01 s.
TEST(FCPlotXYAnimation, EmptyTimeSpan)
{
    for (int kind = 2; kind <= 7; ++kind) {
        XYChart chart;
        chart.addSeries({10, 90}, {20, 80});
        chart.addSeries({10, 90}, {80, 20});
        chart.pointStyle->anim = kind;
        chart.pointStyle->animStart = 2;
        chart.pointStyle->animEnd = 2;
        chart.build(false, true);
        if (kind == 2) {
            ASSERT_EQ(chart.plot.markerHolders.count, 2);
            for (int i = 0; i < 2; ++i) {
                std::pair<float, float> span = keySpan(chart.markerHolder(i)->alpha.curve);
                EXPECT_GE(span.first, 2.0f);
                EXPECT_LE(span.second, 2.0101f);
            }
        } else {
            EXPECT_EQ(chart.plot.nodes.count, 0) << kind;
            EXPECT_EQ(chart.plot.markerHolders.count, 0) << kind;
            EXPECT_EQ(chart.plot.seriesIndices.count, 0) << kind;
        }
    }
}

// Appear: series after series, the line, markers and labels fade in;
// labels under chart events keep the event node's appearance; the error
// bars fade in from the last series' half-way point to the end.
TEST(FCPlotXYAnimation, AppearStaggersTheSeries)
{
    XYChart chart;
    chart.addSeries({10, 90}, {20, 80});
    chart.addSeries({10, 90}, {80, 20});
    chart.seriesStyle(1).chartEvents = 1;
    chart.seriesStyle(0).valueErrorBars.display = kFCErrBarBoth;
    chart.pointStyle->anim = 2;
    chart.pointStyle->overlap = 0;
    chart.build(true, true);
    // Two series without overlap over 1 .. 3 s: one second each.
    std::pair<float, float> m0 = keySpan(chart.markerHolder(0)->alpha.curve);
    std::pair<float, float> m1 = keySpan(chart.markerHolder(1)->alpha.curve);
    EXPECT_FLOAT_EQ(m0.first, 1.0f);
    EXPECT_FLOAT_EQ(m0.second, 2.0f);
    EXPECT_FLOAT_EQ(m1.first, 2.0f);
    EXPECT_FLOAT_EQ(m1.second, 3.0f);
    EXPECT_FLOAT_EQ(keySpan(chart.plot.lineNodes.data[1]->data[0]->alpha.curve).first, 2.0f);
    EXPECT_FLOAT_EQ(keySpan(chart.labelHolder(0)->alpha.curve).first, 1.0f);
    EXPECT_EQ(chart.labelHolder(1)->alpha.curve, nullptr);
    ASSERT_NE(chart.plot.eventNodes.data[1], nullptr);
    EXPECT_EQ(keySpan(chart.plot.eventNodes.data[1]->visible.curve).second, 1.0f);
    std::vector<FGNode*> bars = groupNodes(chart.plot.errorBarOverlays);
    ASSERT_FALSE(bars.empty());
    std::pair<float, float> fade = keySpan(bars[0]->alpha.curve);
    EXPECT_FLOAT_EQ(fade.first, 2.5f);
    EXPECT_FLOAT_EQ(fade.second, 3.0f);
}

// Every animation kind of the XY and bubble plots, with and without chart
// events, gives a movie that passes the walker; a Draw movie holds one
// morph definition per morph node of the scene.
class FCPlotXYMovies : public RulerFont {};

TEST_F(FCPlotXYMovies, EveryKindCompiles)
{
    for (int kind = 1; kind <= 7; ++kind) {
        for (bool events : {false, true}) {
            XYChart chart;
            chart.addSeries({10, 30, 50, 70}, {10, kMissing, 60, 40});
            chart.addSeries({5, 25, 45, 65}, {90, 70, 50, 30});
            for (int s = 0; s < 2; ++s) {
                FCSeriesStyle& style = chart.seriesStyle(s);
                style.chartEvents = events;
                style.defaultLabelStyle.contents = kFCLabelY;
                useRulerFace(style.defaultLabelStyle.font, 160);
                style.valueErrorBars.display = kFCErrBarBoth;
                style.xErrorBars.display = kFCErrBarPlus;
            }
            chart.seriesStyle(1).lineKind = kFCLineSmooth;
            chart.pointStyle->anim = kind;
            chart.build(events, true);
            SwfMovie movie = chart.movie();
            EXPECT_TRUE(movie.ok()) << kind << " " << events << "\n" << movie.report();
            EXPECT_EQ(movie.countTags(34) > 0 || movie.definitions(34).size() > 0, events) << kind;
        }
    }
    for (int kind = 1; kind <= 6; ++kind) {
        for (bool events : {false, true}) {
            BubbleChart chart;
            chart.addSeries({10, 30, 50}, {10, 60, 40}, {1, 2, 3});
            chart.seriesStyle(0).chartEvents = events;
            chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY | kFCLabelZ;
            useRulerFace(chart.seriesStyle(0).defaultLabelStyle.font, 160);
            chart.seriesStyle(0).valueErrorBars.display = kFCErrBarBoth;
            chart.pointStyle->anim = kind;
            chart.build(events, true);
            SwfMovie movie = chart.movie();
            EXPECT_TRUE(movie.ok()) << "bubble " << kind << " " << events << "\n" << movie.report();
        }
    }
}

TEST(FCPlotXYAnimation, DrawMovieMorphDefinitions)
{
    XYChart chart;
    addEvenSeries(chart);
    chart.pointStyle->anim = 3;
    chart.scene.frameRate = 40;
    chart.build(false, true);
    int morphs = countMorphNodes(chart.plot.nodes);
    EXPECT_EQ(morphs, 30);
    SwfMovie movie = chart.movie();
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(int(movie.definitions(46).size() + movie.definitions(84).size()), morphs);
}
