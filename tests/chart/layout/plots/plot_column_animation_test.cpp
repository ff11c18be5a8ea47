#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/layout/plots/plot_column.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "io/memory_streams.h"
#include "scene/button.h"
#include "scene/compiler.h"
#include "support/swf_walker.h"

namespace {

// Five categories over 0..11999 x 0..5999, one series 10, 20 .. 50 on the
// axis 0..100: each column 1200 wide from 2400d + 600, value 10 reaching
// y 5399 from the base 5999. The style's times are the defaults: start 1,
// end 3, overlap 75, so each value takes 1.0 s, 0.25 s after the last.
struct FiveColumns : ColumnChart {
    explicit FiveColumns(int32_t anim) : ColumnChart(5, {{10, 20, 30, 40, 50}})
    {
        columnStyle->anim = anim;
    }
    FGNode* body(int d) { return value(0, d)->bodies.data[0]; }
    void errorBars()
    {
        FCErrBarStyle& bar = seriesStyle(0).valueErrorBars;
        bar.display = kFCErrBarBoth;
        bar.fixedAmount = 5;
    }
};

// The chart's plot as a movie at 10 frames a second over 3 seconds.
SwfMovie movieOf(ColumnChart& chart)
{
    addPlotToScene(chart.plot, chart.scene);
    chart.scene.width = 12000;
    chart.scene.height = 6000;
    chart.scene.frameRate = 10;
    chart.scene.duration = 3;
    return compiledScene(chart.scene);
}

} // namespace

// The movie tests give their labels the test font: a label text needs a
// font the movie can define.
class FCPlotColumnAnimationMovies : public RulerFont {};

// Every animated kind staggers the five values 0.25 s apart, each taking
// 1.0 s; "Slide From Left" starts with the last value. The error bars show
// once the last value is half-way (2.5 s) and are opaque at the end (3 s).
TEST(FCPlotColumnAnimation, StaggeredTiming)
{
    struct Case {
        int32_t anim;
        bool reverse;
    } const cases[] = {{2, false}, {3, false}, {4, false}, {5, false}, {6, false}, {7, true}};
    for (Case const& c : cases) {
        FiveColumns chart(c.anim);
        chart.errorBars();
        chart.build(false, true);
        for (int d = 0; d < 5; ++d) {
            float t0 = 1.0f + 0.25f * float(c.reverse ? 4 - d : d);
            FGNode* node = chart.body(d);
            EXPECT_FALSE(visibleAt(node, t0 - 0.01f)) << c.anim << " " << d;
            EXPECT_TRUE(visibleAt(node, t0)) << c.anim << " " << d;
            EXPECT_FLOAT_EQ(alphaAt(node, t0), 0.0f) << c.anim << " " << d;
            EXPECT_FLOAT_EQ(alphaAt(node, t0 + 1.0f), 1.0f) << c.anim << " " << d;
            EXPECT_LT(alphaAt(node, t0 + 0.5f), 1.0f) << c.anim << " " << d;
            FGNode* bar = chart.value(0, d)->overlays.data[0];
            EXPECT_FALSE(visibleAt(bar, 2.49f)) << c.anim << " " << d;
            EXPECT_TRUE(visibleAt(bar, 2.5f)) << c.anim << " " << d;
            EXPECT_FLOAT_EQ(alphaAt(bar, 2.5f), 0.0f) << c.anim << " " << d;
            EXPECT_FLOAT_EQ(alphaAt(bar, 3.0f), 1.0f) << c.anim << " " << d;
        }
    }
}

// Without animation, or with kind None or a kind outside the list, the
// static layout is built: shapes, no curves.
TEST(FCPlotColumnAnimation, StaticKinds)
{
    struct Case {
        int32_t anim;
        bool animate;
    } const cases[] = {{3, false}, {1, true}, {8, true}, {0, true}, {-5, true}};
    for (Case const& c : cases) {
        FiveColumns chart(c.anim);
        chart.build(false, c.animate);
        for (int d = 0; d < 5; ++d) {
            FGNode* node = chart.body(d);
            EXPECT_EQ(node->content->kind, FGChar::kShape) << c.anim;
            EXPECT_FALSE(node->visible.isAnimated()) << c.anim;
            EXPECT_FALSE(node->alpha.isAnimated()) << c.anim;
        }
    }
}

// Slides start each column with its band edge on the edge it comes from:
// the right edge, or the left for "Slide From Left", exchanged on a
// reversed axis (bandEdge 600 on a plain axis, 11399 on a reversed one).
TEST(FCPlotColumnAnimation, SlideEdges)
{
    struct Case {
        int32_t anim;
        bool reversed;
        float dx;
    } const cases[] = {{6, false, 11399}, {7, false, -600}, {6, true, -11399}, {7, true, 600}};
    for (Case const& c : cases) {
        FiveColumns chart(c.anim);
        chart.labelAll();
        chart.h().reversed = c.reversed;
        chart.build(false, true);
        float t0 = c.anim == 7 ? 2.0f : 1.0f;
        FGNode* node = chart.body(0);
        EXPECT_EQ(positionAt(node, t0).x, c.dx) << c.anim << " " << c.reversed;
        EXPECT_EQ(positionAt(node, t0).y, 0.0f);
        EXPECT_EQ(positionAt(node, t0 + 1.0f).x, 0.0f);
        // The label stays in place and fades in over the last eighth.
        FGNode* label = chart.value(0, 0)->label;
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->position.isAnimated());
        EXPECT_FALSE(visibleAt(label, t0 + 0.87f));
        EXPECT_TRUE(visibleAt(label, t0 + 0.875f));
        EXPECT_FLOAT_EQ(alphaAt(label, t0 + 1.0f), 1.0f);
    }
}

// Grow kinds draw morphs from a one-twip sliver on the column's side of
// its base or end, or at its start edge, to the full column.
TEST(FCPlotColumnAnimation, GrowSlivers)
{
    for (double value : {10.0, -50.0}) {
        for (int32_t anim : {3, 4, 5}) {
            FiveColumns chart(anim);
            chart.data.series.data[0]->y.values.data[0].setPresent(value, false);
            if (value < 0)
                chart.setScale(-100, 100, 0);
            chart.build(false, true);
            FGNode* node = chart.body(0);
            ASSERT_EQ(node->content->kind, FGChar::kMorph);
            Extent full = extentOf(node, true);
            if (value > 0) {
                EXPECT_EQ(full, (Extent{600, 1799, 5399, 5999}));
            }
            // Where the base and the end lie: upward the base is below.
            int32_t base = value > 0 ? full.y1 : full.y0;
            int32_t end = value > 0 ? full.y0 : full.y1;
            int32_t toEnd = value > 0 ? -1 : 1;
            Extent expected = full;
            if (anim == 3) {
                expected.y0 = std::min(base, base + toEnd);
                expected.y1 = std::max(base, base + toEnd);
            } else if (anim == 4) {
                expected.y0 = std::min(end, end - toEnd);
                expected.y1 = std::max(end, end - toEnd);
            } else {
                expected.x1 = full.x0 + 1;
            }
            EXPECT_EQ(extentOf(node), expected) << anim << " " << value;
            EXPECT_FLOAT_EQ(ratioAt(node, 1.0f), 0.0f);
            EXPECT_FLOAT_EQ(ratioAt(node, 2.0f), 1.0f);
        }
    }
}

// A "Grow" label, from the base or from the end, rides no growing column:
// it stands at its place, centred on the whole column, and shows during
// the last eighth of its column's time, once the column nearly stands.
TEST(FCPlotColumnAnimation, GrowLabels)
{
    for (int32_t anim : {3, 4}) {
        FiveColumns chart(anim);
        chart.labelAll();
        chart.seriesStyle(0).labelPosition = 2;
        chart.build(false, true);
        FCPlot::NDValue* v = chart.value(0, 0);
        ASSERT_NE(v->label, nullptr);
        // The 600 x 200 box centred across the column x 600..1799
        // ((600 + 1799) / 2 - 300 = 899) and along it.
        EXPECT_FALSE(v->label->position.isAnimated()) << anim;
        EXPECT_EQ(v->label->position.value.x, 899.0f) << anim;
        EXPECT_EQ(v->label->position.value.y + 100, float((5999 + 5399) / 2)) << anim;
        EXPECT_FALSE(visibleAt(v->label, 1.87f)) << anim;
        EXPECT_TRUE(visibleAt(v->label, 1.875f)) << anim;
        // The label's content is made once.
        EXPECT_EQ(v->label->children.count, 3);
    }
}

// A fitted label takes the scale its whole column gives it, not growing
// with the column.
TEST(FCPlotColumnAnimation, GrowFittedLabelScales)
{
    FiveColumns chart(3);
    chart.labelAll();
    chart.seriesStyle(0).fitLabels = 1;
    chart.seriesStyle(0).labelPosition = 1;
    chart.build(false, true);
    // Room 600 - 40 = 560 fits the height of 200, the width 600 fits 1200;
    // against a growing column's first sliver it would take 0.01.
    FCPlot::NDValue* v = chart.value(0, 0);
    ASSERT_NE(v->label, nullptr);
    EXPECT_FALSE(v->label->scale.isAnimated());
    EXPECT_FLOAT_EQ(v->label->scale.value.x, 1.0f);
}

// With chart events on interactive builds the labels are not animated:
// they stay hidden inside buttons that appear at the animation start; a
// Grow button shows the label at its end place and scale.
TEST(FCPlotColumnAnimation, ChartEventButtons)
{
    for (int32_t anim : {2, 3, 5, 6}) {
        FiveColumns chart(anim);
        chart.labelAll();
        chart.seriesStyle(0).chartEvents = 1;
        chart.build(true, true);
        for (int d = 0; d < 5; ++d) {
            FCPlot::NDValue* v = chart.value(0, d);
            ASSERT_NE(v->label, nullptr);
            ASSERT_NE(v->button, nullptr);
            EXPECT_FALSE(v->label->visible.isAnimated()) << anim;
            EXPECT_FALSE(v->label->visible.value) << anim;
            EXPECT_FALSE(v->label->alpha.isAnimated()) << anim;
            EXPECT_FALSE(visibleAt(v->button, 0.99f)) << anim;
            EXPECT_TRUE(visibleAt(v->button, 1.0f)) << anim;
        }
        if (anim == 3) {
            FCPlot::NDValue* v = chart.value(0, 0);
            FGButton* button = static_cast<FGButton*>(v->button->content);
            ASSERT_GE(button->records.count, 2);
            EXPECT_EQ(button->records.data[1]->matrix.tx, v->label->position.value.x);
            EXPECT_EQ(button->records.data[1]->matrix.ty, v->label->position.value.y);
        }
    }
}

// The movies: at 10 frames a second over 3 s (30 frames, frame i sampled
// at (i - 1) x 3 / 29 s, then the closing frame, counted in the header,
// that holds the last picture), the Appear values are first placed in
// frames 11, 14, 16, 18 and 21; Grow defines one morph per column, a static
// chart none.
TEST_F(FCPlotColumnAnimationMovies, Movies)
{
    {
        FiveColumns chart(2);
        chart.build(false, true);
        SwfMovie movie = movieOf(chart);
        ASSERT_TRUE(movie.ok()) << movie.report();
        EXPECT_EQ(movie.frameCount, 31);
        EXPECT_EQ(movie.showFrames, 31);
        std::vector<int> frames;
        for (SwfPlacement const& p : movie.placements) {
            if (p.timeline == 0 && p.id != 0)
                frames.push_back(p.frame + 1);
        }
        std::sort(frames.begin(), frames.end());
        EXPECT_EQ(frames, (std::vector<int>{11, 14, 16, 18, 21}));
    }
    struct Case {
        int32_t anim;
        bool animate;
        size_t morphs;
    } const cases[] = {{3, true, 5}, {4, true, 5}, {5, true, 5}, {3, false, 0}, {6, true, 0}, {7, true, 0}};
    for (Case const& c : cases) {
        FiveColumns chart(c.anim);
        chart.errorBars();
        chart.labelAll();
        useRulerFace(chart.seriesStyle(0).defaultLabelStyle.font, 200);
        chart.build(false, c.animate);
        SwfMovie movie = movieOf(chart);
        ASSERT_TRUE(movie.ok()) << movie.report();
        EXPECT_EQ(movie.definitions(46).size(), c.morphs) << c.anim;
    }
}

// Several series: the values are staggered category by category and,
// within one, by series index, whatever order the plot style lists its
// series in; a missing value takes no turn. Over start 1, end 3, overlap
// 75: with n values each takes 2 / ((n - 1) / 4 + 1) s, starting a quarter
// of that after the one before. Columns and bars alike.
TEST(FCPlotColumnAnimation, StaggerOrderAcrossSeries)
{
    struct Case {
        char const* name;
        bool bar;
        std::vector<std::vector<double>> ys;
        bool listReversed;
        // Per series, per category: the value's turn, -1 for none.
        std::vector<std::vector<int>> turns;
    } const cases[] = {
        {"two series", false, {{10, 20, 30}, {40, 50, 60}}, false, {{0, 2, 4}, {1, 3, 5}}},
        {"listed in reverse", false, {{10, 20, 30}, {40, 50, 60}}, true, {{0, 2, 4}, {1, 3, 5}}},
        {"three, one missing", false, {{10, 20}, {kMissing, 30}, {40, 50}}, false, {{0, 2}, {-1, 3}, {1, 4}}},
        {"bars, three series", true, {{10, 20}, {30, 40}, {50, 60}}, false, {{0, 3}, {1, 4}, {2, 5}}},
        {"bars, listed in reverse", true, {{10, 20}, {30, 40}, {50, 60}}, true, {{0, 3}, {1, 4}, {2, 5}}},
    };
    for (Case const& c : cases) {
        int categories = int(c.ys[0].size());
        ColumnChart columns(categories, c.ys);
        BarChart bars(categories, c.ys);
        FCPlotStyle* style = c.bar ? static_cast<FCPlotStyle*>(bars.barStyle) : columns.columnStyle;
        style->anim = 2;
        if (c.listReversed) {
            ZBTArray<int>& list = style->seriesIndices;
            std::reverse(list.data, list.data + list.count);
        }
        if (c.bar)
            bars.build(false, true);
        else
            columns.build(false, true);
        int n = 0;
        for (auto const& row : c.turns)
            n += int(std::count_if(row.begin(), row.end(), [](int t) { return t >= 0; }));
        double duration = 2.0 / ((n - 1) * 0.25 + 1);
        for (size_t s = 0; s < c.turns.size(); ++s) {
            for (size_t d = 0; d < c.turns[s].size(); ++d) {
                FCPlot::NDValue* v = c.bar ? bars.value(int(s), int(d)) : columns.value(int(s), int(d));
                int turn = c.turns[s][d];
                if (turn < 0) {
                    EXPECT_TRUE(!v || v->bodies.count == 0) << c.name;
                    continue;
                }
                ASSERT_TRUE(v && v->bodies.count == 1) << c.name << " " << s << " " << d;
                float t0 = float(1.0 + turn * 0.25 * duration);
                FGNode* body = v->bodies.data[0];
                EXPECT_FALSE(visibleAt(body, t0 - 0.02f)) << c.name << " " << s << " " << d;
                EXPECT_TRUE(visibleAt(body, t0 + 0.001f)) << c.name << " " << s << " " << d;
                EXPECT_NEAR(alphaAt(body, t0 + float(duration)), 1.0f, 1e-4) << c.name << " " << s << " " << d;
            }
        }
    }
}
