#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "chart/layout/plots/plot_bar.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "io/memory_streams.h"
#include "scene/compiler.h"
#include "support/swf_walker.h"

// fcCreatePlot makes the bar plot for type 4.
TEST(FCPlotBar, MadeByTheFactory)
{
    FCPlotAreaStyle area;
    FCPlotStyle* style = fcCreatePlotStyle(&area, kFCPlotBar);
    ASSERT_NE(style, nullptr);
    FCPlot* plot = fcCreatePlot(nullptr, style);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->style, style);
    delete plot;
    delete style;
}

// Two categories over y 0..1000 (bands 1000..499 and 500..-2): the bars
// of category 0 under several cluster settings (y from far to near end),
// and the spacing -100 that puts category 1's bars mostly into category
// 0's band.
TEST(FCPlotBar, BandsAndClusters)
{
    struct Case {
        char const* name;
        int32_t gap;
        int32_t spacing;
        int d;
        int32_t y[3][2];
    } const cases[] = {
        {"spacing 20", 100, 20, 0, {{805, 914}, {673, 782}, {540, 650}}},
        {"gap 0", 0, 0, 0, {{833, 999}, {666, 832}, {499, 665}}},
        {"gap below 0 counts as 0", -100, 0, 0, {{833, 999}, {666, 832}, {499, 665}}},
        {"spacing -100", 100, -100, 1, {{437, 811}, {437, 811}, {437, 811}}},
        {"spacing below -100 counts as -100", 100, INT32_MIN, 1, {{437, 811}, {437, 811}, {437, 811}}},
    };
    for (Case const& c : cases) {
        BarChart chart(2, {{10, 10}, {20, 20}, {30, 30}});
        chart.barStyle->gapWidth = c.gap;
        chart.barStyle->barSpacing = c.spacing;
        chart.build();
        for (int p = 0; p < 3; ++p) {
            Extent e = chart.bar(p, c.d);
            EXPECT_EQ(e.y0, c.y[p][0]) << c.name << " " << p;
            EXPECT_EQ(e.y1, c.y[p][1]) << c.name << " " << p;
            EXPECT_EQ(chart.value(p, c.d)->bandEdge, c.y[p][0]) << c.name << " " << p;
        }
    }
}

// Settings that would make a divisor 0 as stored give finite boxes inside
// the plot rectangle.
TEST(FCPlotBar, SettingsThatWouldDivideByZero)
{
    struct Case {
        int32_t gap;
        int32_t spacing;
        int series;
        bool drawn; // every value has bars; otherwise none has
    } const cases[] = {
        {-100, 0, 1, true},  {-300, 0, 3, true}, {100, -200, 2, true},
        {100, -150, 3, true}, {INT32_MAX, INT32_MAX, 2, false},
    };
    for (Case const& c : cases) {
        std::vector<std::vector<double>> ys(size_t(c.series), std::vector<double>{40, 60, 80});
        BarChart chart(3, ys);
        chart.barStyle->gapWidth = c.gap;
        chart.barStyle->barSpacing = c.spacing;
        chart.build();
        // Bars of no width cover nothing and are drawn as nothing.
        for (int p = 0; p < c.series; ++p) {
            for (int d = 0; d < 3; ++d) {
                FCPlot::NDValue* v = chart.value(p, d);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(v->bodies.count > 0, c.drawn) << c.gap << " " << c.spacing;
                for (int b = 0; b < v->bodies.count; ++b) {
                    Extent e = extentOf(v->bodies.data[b]);
                    EXPECT_GE(e.x0, 0) << c.gap << " " << c.spacing;
                    EXPECT_LE(e.x1, 11999) << c.gap << " " << c.spacing;
                    EXPECT_GE(e.y0, 0) << c.gap << " " << c.spacing;
                    EXPECT_LE(e.y1, 1000) << c.gap << " " << c.spacing;
                }
            }
        }
    }
}

// Value ends along the horizontal axis: from the axis line at x 0 to
// trunc(v x 119.99 + 0.5); a visible line of width 40 moves both right by
// 20; a value below the base runs leftward; values off the axis clamp; a
// stacked bar starts at the previous top.
TEST(FCPlotBar, ValueEnds)
{
    {
        BarChart chart(2, {{50, 1e9}});
        chart.build();
        EXPECT_EQ(chart.bar(0, 0).x0, 0);
        EXPECT_EQ(chart.bar(0, 0).x1, 6000);
        EXPECT_EQ(chart.bar(0, 1).x1, 11999);
    }
    {
        BarChart chart(2, {{50, 50}});
        chart.v().axisLineShown = true;
        chart.v().axisLine.width = 40;
        chart.build();
        EXPECT_EQ(chart.bar(0, 0).x0, 20);
        EXPECT_EQ(chart.bar(0, 0).x1, 6020);
    }
    {
        BarChart chart(2, {{-50, 50}});
        chart.h().minimum = -100;
        chart.frame.area.vAxis1.position = 6000;
        chart.build();
        Extent e = chart.bar(0, 0);
        EXPECT_EQ(e.x0, 3000);
        EXPECT_EQ(e.x1, 6000);
    }
    {
        BarChart chart(2, {{20, 20}, {30, 30}});
        chart.barStyle->stacked = true;
        chart.build();
        EXPECT_EQ(chart.bar(1, 0).x0, 2400);
        EXPECT_EQ(chart.bar(1, 0).x1, 6000);
        EXPECT_EQ(chart.bar(0, 0).y0, chart.bar(1, 0).y0);
    }
}

// Error bars run along the bar at its centre line: from x(40) = 4800 to
// x(60) = trunc(7199.4 + 0.5) = 7199; end caps of a 60-twip line reach
// 3.5 line widths (210) to each side of the centre line, further than the
// bar's own half height.
TEST(FCPlotBar, ErrorBars)
{
    struct Case {
        int32_t endStyle;
        int32_t halfCap;
    } const cases[] = {{0, 0}, {1, 210}};
    for (Case const& c : cases) {
        BarChart chart(2, {{50, 50}});
        FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
        bar.display = kFCErrBarBoth;
        bar.kind = kFCErrBarFixed;
        bar.fixedAmount = 10;
        bar.endStyle = c.endStyle;
        chart.build();
        FCPlot::NDValue* v = chart.value(0, 0);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->overlays.count, 1) << c.endStyle;
        Extent body = chart.bar(0, 0);
        int32_t cross = (body.y0 + body.y1) / 2;
        EXPECT_EQ(extentOf(v->overlays.data[0]), (Extent{4800, 7199, cross - c.halfCap, cross + c.halfCap}))
            << c.endStyle;
    }
}

// The bar's label placement: a 600 x 200 box against the bar y 1000..1399
// in the plot rectangle 0..11999.
TEST(FCPlotBar, LabelPlacement)
{
    constexpr float kTurn = 1.5707964f;
    struct Case {
        char const* name;
        int32_t placement;
        int32_t rotation;
        bool fit;
        int32_t base;
        int32_t end;
        int32_t x;
        int32_t y;
        float scale;
        float angle;
    } const cases[] = {
        {"outside, rightward", 0, 0, false, 0, 5000, 5040, 1099, 1, 0},
        {"inside the end", 1, 0, false, 0, 5000, 4360, 1099, 1, 0},
        {"centre", 2, 0, false, 0, 5000, 2200, 1099, 1, 0},
        {"inside the base", 3, 0, false, 0, 5000, 40, 1099, 1, 0},
        {"outside, leftward", 0, 0, false, 5000, 1000, 360, 1099, 1, 0},
        {"inside the base, leftward", 3, 0, false, 5000, 1000, 4360, 1099, 1, 0},
        // Turned: 200 wide, 600 high on the page, gap 120; the corner at
        // (x + 200, y); inside the base it moves on by twice the width.
        {"turned, inside the base", 3, 2, false, 0, 5000, 320, 899, 1, kTurn},
        {"turned back, centre", 2, 1, false, 0, 5000, 2400, 1499, 1, -kTurn},
        // Fitted into the 99 twips up to the right edge: scale 99 / 600,
        // the box 99 x 33, the gap 6.
        {"fitted outside", 0, 0, true, 0, 11900, 11906, 1183, 0.165f, 0},
    };
    for (Case const& c : cases) {
        FCSeriesStyle series;
        series.labelPosition = c.placement;
        series.labelOrientation = c.rotation;
        series.fitLabels = c.fit ? 1 : 0;
        FCLabelStyle label;
        boxedLabel(label);
        FGScene scene;
        FGNode node;
        FGPoint offset(0, 0);
        int32_t const rect[4] = {0, 11999, 0, 1000};
        float scale = 0;
        float rotation = 0;
        int32_t position[2] = {0, 0};
        int32_t box[4] = {0, 0, 0, 0};
        FCPlotBar::placeLabel(&scene, &node, ZBStringW(L"12"), &series, &label, &offset, c.base, c.end, 1000, 1399,
                              rect, &scale, &rotation, position, box);
        EXPECT_EQ(position[0], c.x) << c.name;
        EXPECT_EQ(position[1], c.y) << c.name;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.name;
        EXPECT_FLOAT_EQ(rotation, c.angle) << c.name;
        EXPECT_EQ(box[1], 600) << c.name;
        EXPECT_EQ(box[3], 200) << c.name;
        EXPECT_EQ(node.children.count, 3) << c.name;
    }
}

// Slides come from the top edge, or the bottom edge ("Slide From Bottom",
// last value first); a reversed category axis exchanges the edges.
TEST(FCPlotBar, SlideEdges)
{
    struct Case {
        int32_t anim;
        bool reversed;
        bool fromBottom;
    } const cases[] = {{6, false, false}, {7, false, true}, {6, true, true}, {7, true, false}};
    for (Case const& c : cases) {
        BarChart chart(5, {{10, 20, 30, 40, 50}});
        chart.barStyle->anim = c.anim;
        chart.v().reversed = c.reversed;
        chart.build(false, true);
        FCPlot::NDValue* v = chart.value(0, 0);
        float t0 = c.anim == 7 ? 2.0f : 1.0f;
        float edge = c.fromBottom ? 1000.0f : 0.0f;
        EXPECT_EQ(positionAt(v->bodies.data[0], t0).y, edge - float(v->bandEdge)) << c.anim << " " << c.reversed;
        EXPECT_EQ(positionAt(v->bodies.data[0], t0).x, 0.0f);
        EXPECT_EQ(positionAt(v->bodies.data[0], t0 + 1.0f).y, 0.0f);
    }
}

// Grow kinds: a one-twip sliver at the base or the end on the bar's side,
// or at the band's near edge inside the band (its top on a reversed
// category axis), growing to the full bar; the label stands at its place
// all the while, centred on the full bar.
TEST(FCPlotBar, GrowSlivers)
{
    for (double value : {50.0, -50.0, 49.0}) {
        bool reversed = value == 49.0;
        for (int32_t anim : {3, 4, 5}) {
            BarChart chart(2, {{value, 20}});
            chart.barStyle->anim = anim;
            chart.v().reversed = reversed;
            chart.h().minimum = -100;
            chart.frame.area.vAxis1.position = 6000;
            chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
            chart.seriesStyle(0).labelPosition = 2;
            chart.build(false, true);
            FCPlot::NDValue* v = chart.value(0, 0);
            ASSERT_EQ(v->bodies.data[0]->content->kind, FGChar::kMorph);
            Extent full = chart.bar(0, 0, true);
            int32_t end = value > 0 ? full.x1 : full.x0;
            int32_t toEnd = value > 0 ? 1 : -1;
            EXPECT_EQ(value > 0 ? full.x0 : full.x1, 6000);
            Extent expected = full;
            if (anim == 3) {
                expected.x0 = std::min(6000, 6000 + toEnd);
                expected.x1 = std::max(6000, 6000 + toEnd);
            } else if (anim == 4) {
                expected.x0 = std::min(end, end - toEnd);
                expected.x1 = std::max(end, end - toEnd);
            } else if (reversed) {
                expected.y1 = full.y0 + 1;
            } else {
                expected.y0 = full.y1 - 1;
            }
            EXPECT_EQ(chart.bar(0, 0), expected) << anim << " " << value;
            // The label stands where a still chart puts it.
            BarChart still(2, {{value, 20}});
            still.v().reversed = reversed;
            still.h().minimum = -100;
            still.frame.area.vAxis1.position = 6000;
            still.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
            still.seriesStyle(0).labelPosition = 2;
            still.build();
            ASSERT_NE(v->label, nullptr);
            ASSERT_NE(still.value(0, 0)->label, nullptr);
            EXPECT_FALSE(v->label->position.isAnimated()) << anim << " " << value;
            EXPECT_EQ(v->label->position.value, still.value(0, 0)->label->position.value) << anim << " " << value;
        }
    }
}

// The movie test gives its labels the test font: a label text needs a
// font the movie can define.
class FCPlotBarMovies : public RulerFont {};

// Every animated kind makes a movie the walker accepts, on a category
// axis either way up (a growing bar keeps its fill inside its outline from
// the first frame); Grow defines one morph per bar.
TEST_F(FCPlotBarMovies, Movies)
{
    for (int32_t anim : {1, 2, 3, 4, 5, 6, 7, -5}) {
        BarChart chart(3, {{10, 20, 30}, {40, 50, 60}});
        chart.v().reversed = anim < 0;
        anim = anim < 0 ? -anim : anim;
        chart.barStyle->anim = anim;
        for (int i = 0; i < 2; ++i) {
            chart.seriesStyle(i).defaultLabelStyle.contents = kFCLabelY;
            useRulerFace(chart.seriesStyle(i).defaultLabelStyle.font, 160);
            chart.seriesStyle(i).chartEvents = 1;
            chart.seriesStyle(i).valueErrorBars.display = kFCErrBarBoth;
        }
        chart.build(true, true);
        addPlotToScene(chart.plot, chart.scene);
        chart.scene.width = 12000;
        chart.scene.height = 1001;
        SwfMovie movie = compiledScene(chart.scene);
        ASSERT_TRUE(movie.ok()) << movie.report();
        EXPECT_EQ(movie.definitions(46).size(), anim >= 3 && anim <= 5 ? 6u : 0u) << anim;
        EXPECT_EQ(movie.definitions(34).size(), 6u) << anim;
    }
}

// The category bands of two categories over y 0..1000 (span 1001, k = 2):
// 1000..499 and 500..-2, two twips past the top edge, overlapping the
// first by two twips; on the ticks (k = 1) each moves by half its width
// (1003 / 2 = 501). A single series without a gap fills its band, clamped
// to the plot.
TEST(FCPlotBar, CategoryBands)
{
    struct Case {
        int64_t c0;
        int64_t c1;
        int64_t d;
        int64_t k;
        bool onTicks;
        int64_t near;
        int64_t far;
    } const cases[] = {
        {1000, 0, 0, 2, false, 1000, 499},
        {1000, 0, 1, 2, false, 500, -2},
        {1000, 0, 0, 1, true, 1501, 499},
        {1000, 0, 1, 1, true, 500, -502},
        {5999, 0, 2, 3, false, 1999, -2},
    };
    for (Case const& c : cases) {
        int64_t near = 0;
        int64_t far = 0;
        FCPlotBar::categoryBand(c.c0, c.c1, c.d, c.k, c.onTicks, &near, &far);
        EXPECT_EQ(near, c.near) << c.c0 << " " << c.d << " " << c.onTicks;
        EXPECT_EQ(far, c.far) << c.c0 << " " << c.d << " " << c.onTicks;
    }

    BarChart chart(2, {{50, 50}});
    chart.barStyle->gapWidth = 0;
    chart.build();
    EXPECT_EQ(chart.bar(0, 0), (Extent{0, 6000, 499, 1000}));
    EXPECT_EQ(chart.bar(0, 1), (Extent{0, 6000, 0, 500}));
    EXPECT_EQ(chart.value(0, 1)->bandEdge, 0);
}

// Error-bar ends far outside a fixed axis (0.5 +- 1e6 on 0..1) are held
// to the 32-bit range, as the columns' are, along the bar's centre line;
// caps stand at the held ends.
TEST(FCPlotBar, ErrorBarsFarOutsideTheAxis)
{
    for (int32_t endStyle : {0, 1}) {
        BarChart chart(1, {{0.5}});
        chart.h().maximum = 1;
        chart.h().majorStep = 0.1;
        FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
        bar.display = kFCErrBarBoth;
        bar.kind = kFCErrBarFixed;
        bar.fixedAmount = 1e6;
        bar.endStyle = endStyle;
        chart.build();
        FCPlot::NDValue* v = chart.value(0, 0);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->overlays.count, 1) << endStyle;
        Extent body = chart.bar(0, 0);
        EXPECT_EQ(body.x1, 6000);
        Extent e = extentOf(v->overlays.data[0]);
        EXPECT_LT(e.x0, -2000000000) << endStyle;
        EXPECT_GT(e.x1, 2000000000) << endStyle;
        int32_t cross = (body.y0 + body.y1) / 2;
        EXPECT_EQ(e.y0, endStyle ? cross - 210 : cross) << endStyle;
        EXPECT_EQ(e.y1, endStyle ? cross + 210 : cross) << endStyle;
    }
}

TEST(FCPlotBar, SeriesWithoutStyleKeepsItsSlot)
{
    expectStylelessSeriesKeepsItsSlot<BarChart>([](BarChart& c, int s, int d) { return c.bar(s, d); },
                                                [](BarChart&, BarChart&) {});
}
