#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/layout/axes_frame.h"
#include "chart/layout/plots/painted_pixels.h"
#include "chart/layout/plots/plot_column.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "io/memory_streams.h"
#include "scene/button.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/alloc_failure.h"
#include "support/swf_walker.h"

// Twelve categories over 12000 twips with three series and the default gap
// of 100 %: each category is 1000 twips, the cluster 750 and each column
// 250, column p of category d spanning 1000d + 125 + 250p to 1000d + 374 +
// 250p (worked out by hand).
TEST(FCPlotColumn, ClusteredColumnsOfTwelveCategories)
{
    ColumnChart chart(12, {repeated(12, 50), repeated(12, 50), repeated(12, 50)});
    chart.build();
    for (int d = 0; d < 12; ++d) {
        for (int p = 0; p < 3; ++p) {
            Extent e = chart.column(p, d);
            EXPECT_EQ(e.x0, 1000 * d + 125 + 250 * p) << d << " " << p;
            EXPECT_EQ(e.x1, 1000 * d + 374 + 250 * p) << d << " " << p;
            EXPECT_EQ(chart.value(p, d)->bandEdge, 1000 * d + 125 + 250 * p);
        }
    }
    // Value 50 of 0..100 over 0..5999: trunc(50 x 59.99 + 0.5) = 3000 up
    // from the bottom; the base line is the crossing at 0.
    EXPECT_EQ(chart.column(1, 4), (Extent{4375, 4624, 2999, 5999}));
    EXPECT_EQ(chart.plot.countValueBodies(), 36);
}

// The cluster of category 0 of the twelve under other settings (x extents
// of the three columns; the first category's band is 0..999).
TEST(FCPlotColumn, ClusterSettings)
{
    struct Case {
        char const* name;
        int32_t gap;
        int32_t spacing;
        bool stacked;
        bool reversed;
        int32_t x[3][2];
    } const cases[] = {
        {"default", 100, 0, false, false, {{125, 374}, {375, 624}, {625, 874}}},
        // ov = 750 x 20 / 340 = 44, slot 794: the last column ends at the
        // cluster's end, each one 44 short of the next.
        {"spacing 20", 100, 20, false, false, {{125, 344}, {389, 609}, {654, 874}}},
        // Every column covers the whole cluster.
        {"spacing -100", 100, -100, false, false, {{125, 874}, {125, 874}, {125, 874}}},
        {"spacing below -100 counts as -100", 100, -1000, false, false, {{125, 874}, {125, 874}, {125, 874}}},
        {"spacing INT_MIN counts as -100", 100, INT32_MIN, false, false, {{125, 874}, {125, 874}, {125, 874}}},
        // Gap 0: col 333, rest 1; the cluster 0..998.
        {"gap 0", 0, 0, false, false, {{0, 332}, {333, 665}, {666, 998}}},
        {"gap below 0 counts as 0", -5, 0, false, false, {{0, 332}, {333, 665}, {666, 998}}},
        {"gap INT_MIN counts as 0", INT32_MIN, 0, false, false, {{0, 332}, {333, 665}, {666, 998}}},
        // Stacked columns span the cluster whatever the spacing.
        {"stacked", 100, 40, true, false, {{125, 874}, {125, 874}, {125, 874}}},
        // Reversed: the band runs from 11999 leftward, the cluster mirrored.
        {"reversed", 100, 0, false, true, {{11623, 11873}, {11374, 11624}, {11125, 11375}}},
    };
    for (Case const& c : cases) {
        ColumnChart chart(12, {repeated(12, 10), repeated(12, 20), repeated(12, 30)});
        chart.columnStyle->gapWidth = c.gap;
        chart.columnStyle->barSpacing = c.spacing;
        chart.columnStyle->stacked = c.stacked;
        chart.h().reversed = c.reversed;
        chart.build();
        for (int p = 0; p < 3; ++p) {
            Extent e = chart.column(p, 0);
            EXPECT_EQ(e.x0, c.x[p][0]) << c.name << " " << p;
            EXPECT_EQ(e.x1, c.x[p][1]) << c.name << " " << p;
        }
    }
}

// Stored settings near the 32-bit limits must not wrap a divisor or a
// product: every column stays inside the plot rectangle, and a spacing of
// 2^31 - 1 with one series (ov near 1.6e10) still gives the cluster.
TEST(FCPlotColumn, SettingsAtTheLimits)
{
    struct Case {
        int32_t gap;
        int32_t spacing;
        int series;
        bool drawn; // every value has columns; otherwise none has
    } const cases[] = {
        {INT32_MAX, 0, 3, false}, {0, INT32_MAX, 3, false},         {INT32_MAX, INT32_MAX, 3, false},
        {100, INT32_MAX, 1, true}, {INT32_MAX, INT32_MIN, 2, false}, {INT32_MIN, INT32_MAX, 2, false},
    };
    for (Case const& c : cases) {
        std::vector<std::vector<double>> ys(size_t(c.series), repeated(12, 40));
        ColumnChart chart(12, ys);
        chart.columnStyle->gapWidth = c.gap;
        chart.columnStyle->barSpacing = c.spacing;
        chart.build();
        // Columns of no width (a gap or a spacing that takes the whole
        // category) cover nothing and are drawn as nothing.
        for (int p = 0; p < c.series; ++p) {
            for (int d = 0; d < 12; ++d) {
                FCPlot::NDValue* v = chart.value(p, d);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(v->bodies.count > 0, c.drawn) << c.gap << " " << c.spacing;
                for (int b = 0; b < v->bodies.count; ++b) {
                    Extent e = extentOf(v->bodies.data[b]);
                    EXPECT_GE(e.x0, 0) << c.gap << " " << c.spacing;
                    EXPECT_LE(e.x1, 11999) << c.gap << " " << c.spacing;
                    EXPECT_EQ(e.y0, 3599);
                }
            }
        }
    }
    // One series: whatever the spacing, the column fills the cluster.
    ColumnChart chart(12, {repeated(12, 40)});
    chart.columnStyle->barSpacing = INT32_MAX;
    chart.build();
    // width 1000, col 500, rest 500: the cluster 250..749.
    EXPECT_EQ(chart.column(0, 3), (Extent{3250, 3749, 3599, 5999}));
}

// --- Boxes narrower than a pixel ----------------------------------------------

namespace {

// What the crowded plot paints: its values' bodies (a morph's end when end
// is set).
PaintedPixels paintedPixels(FCPlot const& plot, int width, int height, bool end)
{
    PaintedPixels out(width, height);
    for (int s = 0; s < plot.seriesNodes.count; ++s) {
        FCPlot::NDSeries const* series = plot.seriesNodes.data[s];
        for (int d = 0; series && d < series->count; ++d) {
            FCPlot::NDValue const* v = series->data[d];
            for (int b = 0; v && b < v->bodies.count; ++b)
                out.paintNode(v->bodies.data[b], end);
        }
    }
    return out;
}

FCColor const kCrowdedColours[] = {FCColor(224, 0, 0, 255), FCColor(255, 153, 0, 255), FCColor(51, 102, 204, 255)};

} // namespace

// Boxes much narrower than a pixel: the plot paints each pixel whole, once,
// in the mix of the series' colours by the area the exact boxes cover in
// it (their extents across in fractions of a twip, along as the value axis
// maps them), as opaque as the share of the pixel they cover; a growing
// build ends there, from pixel columns drawn together at the base line.
TEST(FCPlotColumn, CrowdedBoxesPaintEachPixelWithTheMixTheyCover)
{
    struct Case {
        char const* name;
        bool bar, stacked;
        int categories;
        int low, high; // the values' range
    } const cases[] = {
        {"clustered columns", false, false, 2000, 0, 100},
        {"stacked columns with signs", false, true, 2000, -30, 30},
        {"stacked bars", true, true, 400, 1, 30},
    };
    for (Case const& c : cases) {
        std::vector<std::vector<double>> ys(3);
        uint32_t seed = 7;
        for (auto& values : ys) {
            for (int d = 0; d < c.categories; ++d) {
                seed = seed * 1664525u + 1013904223u;
                values.push_back(c.low + int((seed >> 8) % uint32_t(c.high - c.low + 1)));
            }
        }
        // Plots of whole pixels: columns over 12000 x 6000 twips on a
        // value axis of 60 or 30 twips a unit; bars over 12000 x 1000
        // twips, their categories from the bottom up.
        double const minimum = c.stacked && !c.bar ? -100 : 0;
        int const width = 600, height = c.bar ? 50 : 300;
        std::unique_ptr<ColumnChart> columns;
        std::unique_ptr<BarChart> bars;
        FCPlot* plot = nullptr;
        // The case's stacking, growth and colours on a column or bar chart
        // (a bar style is a column style), then its build.
        auto finish = [&](auto& chart, FCPlotColumnStyle& style, bool grow) {
            style.stacked = c.stacked;
            if (grow)
                style.setAnim(3);
            for (int k = 0; k < 3; ++k)
                chart.seriesStyle(k).defaultValueStyle.frame.fill.color = kCrowdedColours[k];
            chart.build(false, grow);
            plot = &chart.plot;
        };
        auto make = [&](bool grow) {
            columns.reset();
            bars.reset();
            if (c.bar) {
                bars.reset(new BarChart(c.categories, ys, FGRect(0, 11999, 0, 999)));
                finish(*bars, *bars->barStyle, grow);
            } else {
                columns.reset(new ColumnChart(c.categories, ys, FGRect(0, 11999, 0, 6000)));
                columns->setScale(minimum, 100, 0);
                finish(*columns, *columns->columnStyle, grow);
            }
        };
        make(false);
        PaintedPixels painted = paintedPixels(*plot, width, height, true);
        EXPECT_EQ(painted.fault, "") << c.name;

        // The exact boxes: 3 series of 0.25 of the category's width each,
        // the cluster centred (stacked: one box of 0.75).
        ExactCover exact(width, height, std::vector<FCColor>(kCrowdedColours, kCrowdedColours + 3));
        double const band = (c.bar ? 1000.0 : 12000.0) / c.categories;
        auto along = [&](double v) {
            return c.bar ? std::trunc(v * 11999.0 / 100.0 + 0.5)
                         : 6000.0 - std::trunc((v - minimum) * 6000.0 / (100.0 - minimum) + 0.5);
        };
        for (int d = 0; d < c.categories; ++d) {
            double positive = 0, negative = 0;
            for (int k = 0; k < 3; ++k) {
                double a0 = band * d + band / 8 + (c.stacked ? 0 : band / 4 * k);
                double a1 = c.stacked ? a0 + band * 3 / 4 : a0 + band / 4;
                if (c.bar) {
                    std::swap(a0, a1);
                    a0 = 1000 - a0;
                    a1 = 1000 - a1;
                }
                double value = ys[size_t(k)][size_t(d)], base = 0;
                if (c.stacked) {
                    double& sum = value >= 0 ? positive : negative;
                    base = sum;
                    sum += value;
                    value = sum;
                }
                double b0 = std::min(along(base), along(value)), b1 = std::max(along(base), along(value));
                if (c.bar)
                    exact.addBox(b0, b1, a0, a1, size_t(k));
                else
                    exact.addBox(a0, a1, b0, b1, size_t(k));
            }
        }
        std::string first;
        int wrong = exact.wrongPixels(painted, &first);
        EXPECT_EQ(wrong, 0) << c.name << ": " << first;

        // Growing from the base line: the same pixels at the end, a line
        // along the base at the start.
        make(true);
        PaintedPixels grown = paintedPixels(*plot, width, height, true);
        EXPECT_EQ(grown.rgba, painted.rgba) << c.name;
        EXPECT_EQ(grown.boxes, painted.boxes) << c.name;
        int32_t const base = c.bar ? 0 : c.stacked ? 3000 : 6000;
        for (int s = 0; s < plot->seriesNodes.count; ++s) {
            FCPlot::NDSeries const* series = plot->seriesNodes.data[s];
            for (int d = 0; series && d < series->count; ++d) {
                FCPlot::NDValue const* v = series->data[d];
                for (int b = 0; v && b < v->bodies.count; ++b) {
                    Extent e = extentOf(v->bodies.data[b]);
                    EXPECT_LE(c.bar ? e.x1 - e.x0 : e.y1 - e.y0, 2) << c.name;
                    EXPECT_LE(std::abs((c.bar ? e.x0 : e.y0) - base), 1) << c.name;
                }
            }
        }
    }
}

// Categories on the tick positions: n - 1 divisions, each cluster centred
// on its tick, what lies outside the rectangle clamped away.
TEST(FCPlotColumn, CategoriesOnTicks)
{
    {
        // span 12000 over 11 divisions: width 1090; the first band moves
        // to -545..544, the cluster -408..407.
        ColumnChart chart(12, {repeated(12, 50), repeated(12, 50), repeated(12, 50)});
        chart.frame.area.hAxis1.onTicks = true;
        chart.build();
        EXPECT_EQ(chart.column(0, 0), (Extent{0, 0, 2999, 5999})); // -408..-137: a flat box on the edge
        EXPECT_EQ(chart.column(1, 0), (Extent{0, 135, 2999, 5999}));
        EXPECT_EQ(chart.column(2, 0), (Extent{136, 407, 2999, 5999}));
        EXPECT_EQ(chart.value(0, 0)->bandEdge, 0);
        // The last band 11455..12544: its cluster starts at 11592, the
        // third column at 12136, beyond the edge.
        EXPECT_EQ(chart.column(2, 11), (Extent{11999, 11999, 2999, 5999}));
    }
    {
        // One category keeps one division (never 0): its cluster is centred
        // on the left edge.
        ColumnChart chart(1, {{50}, {50}, {50}});
        chart.frame.area.hAxis1.onTicks = true;
        chart.build();
        EXPECT_EQ(chart.column(0, 0), (Extent{0, 0, 2999, 5999}));
        EXPECT_EQ(chart.column(1, 0), (Extent{0, 1499, 2999, 5999}));
        EXPECT_EQ(chart.column(2, 0), (Extent{1500, 4499, 2999, 5999}));
    }
}

// Value ends against the value axis: clamps, negative values, a reversed
// axis, and the lift of a visible axis line.
TEST(FCPlotColumn, ValueEnds)
{
    struct Case {
        char const* name;
        double minimum;
        double maximum;
        double crossing;
        double value;
        bool reversed;
        int32_t lineWidth; // 0: no visible line
        int32_t y0;
        int32_t y1;
    } const cases[] = {
        {"up", 0, 100, 0, 50, false, 0, 2999, 5999},
        // A 40-twip line lifts both ends by 20 twips.
        {"axis line", 0, 100, 0, 50, false, 40, 2979, 5979},
        {"odd line", 0, 100, 0, 50, false, 41, 2979, 5979},
        // Crossing at 0 of -50..50 puts the base at 2999; -25 hangs below.
        {"negative", -50, 50, 0, -25, false, 0, 2999, 4499},
        {"beyond the maximum", 0, 100, 0, 150, false, 0, 0, 5999},
        // -1e6 on a fixed 0..1 axis: y far beyond 2^31, held, clamped.
        {"far below", 0, 1, 0, -1e6, false, 0, 5999, 5999},
        {"far above", 0, 1, 0, 1e12, false, 0, 0, 5999},
        // A reversed axis has its minimum at the top: the column hangs.
        {"reversed", 0, 100, 0, 50, true, 0, 0, 2999},
    };
    for (Case const& c : cases) {
        ColumnChart chart(1, {{c.value}});
        chart.setScale(c.minimum, c.maximum, c.crossing);
        chart.v().reversed = c.reversed;
        chart.v().fixedMinimum = chart.v().fixedMaximum = true;
        chart.h().axisLineShown = c.lineWidth != 0;
        chart.h().axisLine.width = c.lineWidth;
        chart.build();
        Extent e = chart.column(0, 0);
        EXPECT_EQ(e.y0, c.y0) << c.name;
        EXPECT_EQ(e.y1, c.y1) << c.name;
    }
}

// A flat axis (maximum equal to minimum) draws flat boxes on an edge and
// never converts a NaN or an infinity unchecked.
TEST(FCPlotColumn, FlatAxisDrawsInsideTheRectangle)
{
    for (double value : {0.0, 5.0, -5.0}) {
        ColumnChart chart(2, {{value, value}});
        chart.setScale(0, 0, 0);
        chart.build();
        Extent e = chart.column(0, 1);
        EXPECT_GE(e.y0, 0) << value;
        EXPECT_LE(e.y1, 5999) << value;
    }
}

// Stacked values rise from the previous series' top; missing values leave
// their slot empty and the others keep their places.
TEST(FCPlotColumn, StackedAndMissingValues)
{
    {
        ColumnChart chart(1, {{20}, {30}, {10}});
        chart.columnStyle->stacked = true;
        chart.build();
        // 20, 50 and 60 of 100 over 5999: 1200, 3000 and 3599 up.
        EXPECT_EQ(chart.column(0, 0), (Extent{1500, 10499, 4799, 5999}));
        EXPECT_EQ(chart.column(1, 0), (Extent{1500, 10499, 2999, 4799}));
        EXPECT_EQ(chart.column(2, 0), (Extent{1500, 10499, 2400, 2999}));
    }
    {
        ColumnChart chart(2, {{10, 10}, {kMissing, 20}, {30, 30}});
        chart.build();
        EXPECT_EQ(chart.value(1, 0), nullptr);
        EXPECT_EQ(chart.column(0, 0).x0, 750);
        EXPECT_EQ(chart.column(2, 0).x0, 750 + 2 * 1500);
        EXPECT_EQ(chart.column(1, 1).x0, 6000 + 750 + 1500);
        EXPECT_EQ(chart.plot.countValueBodies(), 5);
    }
    {
        // Nothing without series or categories.
        ColumnChart none(0, {{1}});
        none.build();
        EXPECT_EQ(none.plot.countValueBodies(), 0);
    }
}

// Effects get a node of their own below the body; a rebuild starts over.
TEST(FCPlotColumn, EffectsAndRebuilds)
{
    ColumnChart chart(3, {{10, 20, 30}});
    chart.seriesStyle(0).defaultValueStyle.frame.effect.setShadow(FCColor(0, 0, 0, 128), 40, 45, 60);
    chart.build();
    for (int d = 0; d < 3; ++d) {
        ASSERT_NE(chart.value(0, d), nullptr);
        EXPECT_EQ(chart.value(0, d)->shadows.count, 1);
        EXPECT_EQ(chart.value(0, d)->bodies.count, 1);
    }
    chart.plot.addToScenePass1(&chart.scene);
    chart.plot.addToScenePass2(&chart.scene);
    ASSERT_EQ(chart.scene.root->children.count, 6);
    EXPECT_EQ(chart.scene.root->children.data[0]->tag, 40);
    EXPECT_EQ(chart.scene.root->children.data[3]->tag, 41);
    // The rebuild drops the old nodes from the scene.
    chart.seriesStyle(0).defaultValueStyle.frame.effect.kind = kFCEffectNone;
    chart.build();
    int left = 0;
    for (int i = 0; i < chart.scene.root->children.count; ++i)
        left += chart.scene.root->children.data[i] != nullptr;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(chart.value(0, 1)->shadows.count, 0);
}

// Error bars on the values as set, drawn at the column's centre.
TEST(FCPlotColumn, ErrorBars)
{
    ColumnChart chart(1, {{50}});
    FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.kind = kFCErrBarFixed;
    bar.fixedAmount = 10;
    bar.endStyle = 0;
    chart.build();
    FCPlotColumn::NDValue* v = chart.value(0, 0);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->overlays.count, 1);
    // 60 and 40 of 100: 2400 and 3599; the column runs 1500..10499.
    EXPECT_EQ(extentOf(v->overlays.data[0]), (Extent{5999, 5999, 2400, 3599}));

    // An amount far beyond the axis is held, not wrapped.
    ColumnChart far(1, {{0.5}});
    far.setScale(0, 1, 0);
    FCErrBarStyle& wide = far.seriesStyle(0).valueErrorBars;
    wide.display = kFCErrBarBoth;
    wide.kind = kFCErrBarFixed;
    wide.fixedAmount = 1e6;
    wide.endStyle = 0;
    far.build();
    ASSERT_EQ(far.value(0, 0)->overlays.count, 1);
    Extent e = extentOf(far.value(0, 0)->overlays.data[0]);
    EXPECT_LT(e.y0, -2000000000);
    EXPECT_GT(e.y1, 2000000000);

    // Hidden bars make nothing.
    ColumnChart off(1, {{50}});
    off.seriesStyle(0).valueErrorBars.display = kFCErrBarNone;
    off.build();
    EXPECT_EQ(off.value(0, 0)->overlays.count, 0);
}

// Value and label outlines for the chart's selection.
TEST(FCPlotColumn, SelectionOutlines)
{
    ColumnChart chart(1, {{50}});
    chart.labelAll();
    FCChartArea area;
    delete area.selectionReps;
    area.selectionReps = new FCChartSelRep();
    chart.frame.area.chartArea = &area;
    chart.build();
    FCSeriesSelRep* rep = area.selectionReps->getSeriesRep(0);
    ASSERT_NE(rep, nullptr);
    ZBTArray<FCElementSelRep::Point> const& cells = rep->getValueRep(0)->records;
    ASSERT_GE(cells.count, 1);
    EXPECT_EQ(FCElementSelRep::headerFlags(cells.data[0].x), 3);
    ZBTArray<FCElementSelRep::Point> const& labelCells = rep->getLabelRep(0)->records;
    ASSERT_GE(labelCells.count, 1);
    EXPECT_EQ(FCElementSelRep::headerFlags(labelCells.data[0].x), 7);
    chart.frame.area.chartArea = nullptr;
}

// The label steps and ranges of each series.
TEST(FCPlotColumnLabels, PrepareValueLabels)
{
    struct Case {
        char const* name;
        int present;    // values 0 .. present - 1 present
        int leading;    // missing values before them
        int32_t mode;
        bool fixed;
        int32_t interval;
        int first;
        int last;
        int32_t step;
    } const cases[] = {
        {"120 values", 120, 0, kFCShowEveryNth, false, 1, 0, 119, 3},
        {"100 values", 100, 0, kFCShowEveryNth, false, 1, 0, 99, 2},
        {"50 values", 50, 0, kFCShowEveryNth, false, 7, 0, 49, 1},
        {"51 values", 51, 0, kFCShowEveryNth, false, 1, 0, 50, 2},
        {"leading gap", 60, 10, kFCShowEveryNth, false, 1, 10, 69, 2},
        {"fixed 0 raised", 120, 0, kFCShowEveryNth, true, 0, 0, 119, 1},
        {"fixed kept", 120, 0, kFCShowEveryNth, true, 5, 0, 119, 5},
        {"other mode untouched", 120, 0, kFCShowFirst, false, 9, 0, 119, 9},
        {"all missing", 0, 5, kFCShowEveryNth, false, 4, 0, 0, 1},
    };
    for (Case const& c : cases) {
        std::vector<double> values(size_t(c.leading), kMissing);
        for (int i = 0; i < c.present; ++i)
            values.push_back(i);
        values.push_back(kMissing);
        PlotChart chart(kFCPlotColumn, {{1, 2}, values});
        FCSeriesStyle& style = chart.seriesStyle(1);
        style.labelMode = c.mode;
        style.fixedLabelInterval = c.fixed;
        style.labelInterval = c.interval;
        ZBTArray<FCDataSeries*> list;
        list.append(&chart.series(0));
        list.append(nullptr);
        list.append(&chart.series(1));
        ZBTArray<int> first;
        ZBTArray<int> last;
        fcPrepareValueLabels(list, int(values.size()), &chart.area, first, last);
        ASSERT_EQ(first.count, 3) << c.name;
        EXPECT_EQ(first.data[1], 0) << c.name;
        EXPECT_EQ(last.data[1], 0) << c.name;
        EXPECT_EQ(first.data[2], c.first) << c.name;
        EXPECT_EQ(last.data[2], c.last) << c.name;
        EXPECT_EQ(style.labelInterval, c.step) << c.name;
        EXPECT_EQ(last.data[0], 1) << c.name;
    }
    // The count bounds the search.
    PlotChart chart(kFCPlotColumn, {{1, 2, 3, 4}});
    ZBTArray<FCDataSeries*> list;
    list.append(&chart.series(0));
    ZBTArray<int> first;
    ZBTArray<int> last;
    fcPrepareValueLabels(list, 2, &chart.area, first, last);
    EXPECT_EQ(last.data[0], 1);
}

TEST(FCPlotColumnLabels, WhichValuesGetALabel)
{
    // Values 0..9 with first 2 and last 8; value 4 the minimum, 6 the
    // maximum. The expected labels as a string of value digits.
    struct Case {
        int32_t mode;
        int32_t step;
        char const* labelled;
    } const cases[] = {
        {kFCShowNone, 1, ""},
        {kFCShowEveryNth, 1, "0123456789"},
        {kFCShowEveryNth, 3, "258"},           // (d - first) multiples of 3, and the last
        {kFCShowEveryNth, 0, "0123456789"},     // a step below 1 acts as 1
        {kFCShowEveryNth, INT32_MAX, "28"},
        {kFCShowFirst, 1, "2"},
        {kFCShowLast, 1, "8"},
        {kFCShowFirstLast, 1, "28"},
        {kFCShowMinimum, 1, "4"},
        {kFCShowMaximum, 1, "6"},
        {kFCShowMinMax, 1, "46"},
        {8, 1, ""},
        {-1, 1, ""},
    };
    for (Case const& c : cases) {
        FCSeriesStyle style;
        style.labelMode = c.mode;
        style.labelInterval = c.step;
        std::string got;
        for (int d = 0; d < 10; ++d) {
            if (fcValueHasLabel(style, d, 2, 8, d == 4, d == 6))
                got += char('0' + d);
        }
        EXPECT_EQ(got, c.labelled) << c.mode << " " << c.step;
    }
}

namespace {

// A label placement of a 600 x 200 box (size 200, side margins 150 %, no
// font) against the column x 1000..1399 in the plot rectangle 0..11999 x
// 0..5999.
struct Placed {
    float scale = 0;
    float rotation = 0;
    int32_t position[2] = {0, 0};
    int32_t box[4] = {0, 0, 0, 0};
    int children = 0;
};

Placed place(FCSeriesStyle& series, FCLabelStyle& label, int32_t base, int32_t end, FGPoint offset = FGPoint(0, 0),
             int32_t x0 = 1000, int32_t x1 = 1399)
{
    FGScene scene;
    FGNode node;
    Placed out;
    int32_t const rect[4] = {0, 11999, 0, 5999};
    FCPlotColumn::placeLabel(&scene, &node, ZBStringW(L"12"), &series, &label, &offset, base, end, x0, x1, rect,
                             &out.scale, &out.rotation, out.position, out.box);
    out.children = node.children.count;
    return out;
}

FCLabelStyle boxLabel(int32_t horizontalMargin = 150)
{
    FCLabelStyle label;
    label.font.size = 200;
    label.frame.fill.type = kFCFillSolid;
    label.frame.allSides = true;
    label.frame.borders[0].fill.type = kFCFillNone;
    label.frame.horizontalMargin = horizontalMargin;
    label.frame.verticalMargin = 0;
    return label;
}

} // namespace

TEST(FCPlotColumnLabels, Placement)
{
    constexpr float kTurn = 1.5707964f;
    struct Case {
        char const* name;
        int32_t placement;
        int32_t rotation;
        int32_t base;
        int32_t end;
        int32_t x;
        int32_t y;
        float turn;
    } const cases[] = {
        // Upright: W 600, H 200, gap 40; x = 1199 - 300.
        {"outside, up", 0, 0, 5000, 3000, 899, 2760, 0},
        {"outside, down", 0, 0, 3000, 5000, 899, 5040, 0},
        {"inside the end, up", 1, 0, 5000, 3000, 899, 3040, 0},
        {"inside the end, down", 1, 0, 3000, 5000, 899, 4760, 0},
        {"other placements as 1", 9, 0, 5000, 3000, 899, 3040, 0},
        {"centre", 2, 0, 5000, 3000, 899, 3900, 0},
        {"inside the base, up", 3, 0, 5000, 3000, 899, 4760, 0},
        {"inside the base, down", 3, 0, 3000, 5000, 899, 3040, 0},
        // Turned: W 200, H 600, gap 120; the node lies at end - 120 and the
        // box extends upward from it.
        {"turned -90, outside", 0, 1, 5000, 3000, 1099, 2880, -kTurn},
        {"turned -90, centre", 2, 1, 5000, 3000, 1099, 4300, -kTurn},
        {"turned -90, inside the base", 3, 1, 5000, 3000, 1099, 4880, -kTurn},
        {"turned +90, outside", 0, 2, 5000, 3000, 1299, 2280, kTurn},
        {"turned +90, centre", 2, 2, 5000, 3000, 1299, 3700, kTurn},
        // Other orientations: no turn and no offsets (half 0).
        {"other orientation", 2, 7, 5000, 3000, 899, 4000, 0},
    };
    for (Case const& c : cases) {
        FCSeriesStyle series;
        series.labelPosition = c.placement;
        series.labelOrientation = c.rotation;
        FCLabelStyle label = boxLabel();
        Placed p = place(series, label, c.base, c.end);
        EXPECT_EQ(p.position[0], c.x) << c.name;
        EXPECT_EQ(p.position[1], c.y) << c.name;
        EXPECT_EQ(p.rotation, c.turn) << c.name;
        EXPECT_EQ(p.scale, 1.0f) << c.name;
        // The box in the label's own coordinates, before the turn.
        EXPECT_EQ(p.box[1], 600) << c.name;
        EXPECT_EQ(p.box[3], 200) << c.name;
    }
    // The offset moves the result.
    FCSeriesStyle series;
    FCLabelStyle label = boxLabel();
    Placed moved = place(series, label, 5000, 3000, FGPoint(10, -20));
    EXPECT_EQ(moved.position[0], 909);
    EXPECT_EQ(moved.position[1], 2740);
}

TEST(FCPlotColumnLabels, FittingShrinksTheLabel)
{
    struct Case {
        char const* name;
        int32_t margin; // side margin: W = 2 x 200 x margin / 100
        int32_t placement;
        int32_t base;
        int32_t end;
        float scale;
        int32_t x;
        int32_t y;
    } const cases[] = {
        // W 1000 on a column 400 thick: 0.4; H 80, gap 16.
        {"too wide", 250, 0, 5000, 3000, 0.4f, 1199 - 200, 3000 - 80 - 16},
        // W 600: 400 / 600; the room to the top is 100 for H 200: 0.5.
        {"no room above", 150, 0, 5000, 100, 0.5f, 1199 - 150, 100 - 100 - 20},
        // Inside: the room is |base - end| - gap = 100 - 40 = 60.
        {"short column", 50, 1, 5000, 4900, 0.3f, 1199 - 30, 4900 + 12},
        // Less than 2 twips of room counts as 2.
        {"no room at all", 50, 1, 5000, 5000, 0.01f, 1199 - 1, 5000},
        {"fits", 50, 0, 5000, 3000, 1.0f, 1199 - 100, 3000 - 200 - 40},
    };
    for (Case const& c : cases) {
        FCSeriesStyle series;
        series.fitLabels = true;
        series.labelPosition = c.placement;
        FCLabelStyle label = boxLabel(c.margin);
        Placed p = place(series, label, c.base, c.end);
        EXPECT_FLOAT_EQ(p.scale, c.scale) << c.name;
        EXPECT_EQ(p.position[0], c.x) << c.name;
        EXPECT_EQ(p.position[1], c.y) << c.name;
    }
}

TEST(FCPlotColumnLabels, BoxAndInsets)
{
    // A shown box: the effect, the box and the text under the label, the
    // box rectangle from 0.
    FCSeriesStyle series;
    FCLabelStyle shown = boxLabel();
    Placed withBox = place(series, shown, 5000, 3000);
    EXPECT_EQ(withBox.children, 3);
    EXPECT_EQ(withBox.box[0], 0);
    EXPECT_EQ(withBox.box[2], 0);

    // Without a box: the text alone, the box rectangle at the insets (0).
    FCLabelStyle bare = boxLabel();
    bare.frame.setNone();
    Placed plain = place(series, bare, 5000, 3000);
    EXPECT_EQ(plain.children, 1);
    EXPECT_EQ(plain.box[1] - plain.box[0], 0); // no font: no advance
    EXPECT_EQ(plain.box[3] - plain.box[2], 200);
    // Centred on the column with H 200 (gap 40).
    EXPECT_EQ(plain.position[1], 3000 - 200 - 40);
}

class FCPlotColumnText : public RulerFont {};

// With a font the text sits at the insets: only the Left and Top borders
// count (a box with a Bottom border alone shows, yet adds nothing).
TEST_F(FCPlotColumnText, TextSitsAtTheInsets)
{
    struct Case {
        char const* name;
        bool allSides;
        int visible;    // border index made visible, -1 none
        int32_t width;
        int32_t x;
        int32_t y;
        int children;
    } const cases[] = {
        // size 160, margins 20 %: 32 each; ascent 125.
        {"one border", true, 0, 30, 32 + 30, 32 + 30 + 125, 3},
        {"left border", false, kFCBorderLeft, 30, 32 + 30, 32 + 125, 3},
        {"top border", false, kFCBorderTop, 30, 32, 32 + 30 + 125, 3},
        {"bottom border only", false, kFCBorderBottom, 30, 32, 32 + 125, 3},
        {"no box", true, -1, 0, 0, 125, 1},
    };
    for (Case const& c : cases) {
        FGScene scene;
        FCLabelStyle label;
        useRulerFace(label.font, 160);
        label.frame.setNone();
        label.frame.allSides = c.allSides;
        label.frame.horizontalMargin = 20;
        label.frame.verticalMargin = 20;
        if (c.visible >= 0) {
            label.frame.borders[c.visible].fill.type = kFCFillSolid;
            label.frame.borders[c.visible].width = c.width;
        }
        label.prepare(scene.lib);
        FCSeriesStyle series;
        FGNode node;
        FGPoint offset(0, 0);
        float scale;
        float rotation;
        int32_t position[2];
        int32_t const rect[4] = {0, 11999, 0, 5999};
        FCPlotColumn::placeLabel(&scene, &node, ZBStringW(L"XX"), &series, &label, &offset, 5000, 3000, 1000, 1399,
                                 rect, &scale, &rotation, position, nullptr);
        ASSERT_EQ(node.children.count, c.children) << c.name;
        FGNode* textNode = node.children.data[c.children - 1];
        ASSERT_NE(textNode->content, nullptr);
        ASSERT_EQ(textNode->content->kind, FGChar::kText);
        FGText const* text = static_cast<FGText const*>(textNode->content);
        ASSERT_EQ(text->elements.count, 1) << c.name;
        EXPECT_EQ(text->elements.data[0]->x, c.x) << c.name;
        EXPECT_EQ(text->elements.data[0]->y, c.y) << c.name;
    }
}

namespace {

// The label node of a value with three children at hand-set positions.
struct ButtonFixture {
    FGScene scene;
    PlotChart chart{kFCPlotColumn, {{1}}};
    FCPlot::NDValue value;
    FGNode* label;

    ButtonFixture() : label(new FGNode())
    {
        value.label = label;
        for (int i = 0; i < 3; ++i) {
            FGNode* child = new FGNode();
            child->getShape(&scene)->addRect(FGPoint(0, 0), FGPoint(10, 10));
            label->addChild(child);
        }
        label->position.value = ZBVector2T<float>(100, 200);
    }
    FGButton* button()
    {
        FGChar* content = value.button ? value.button->content : nullptr;
        return content && content->kind == FGChar::kButton ? static_cast<FGButton*>(content) : nullptr;
    }
};

} // namespace

TEST(FCPlotColumnButtons, ButtonFromTheLabel)
{
    ButtonFixture f;
    fcMakeValueButton(&f.chart.plot, &f.value, f.chart.plotStyle, &f.scene, &f.chart.seriesStyle(0), f.label, 10,
                      20, 310, 520, false, 4, 7);
    FGButton* button = f.button();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->trackAsMenu);
    // The label shows only through the button.
    EXPECT_FALSE(f.label->visible.value);
    EXPECT_EQ(f.label->visible.curve, nullptr);

    ASSERT_EQ(button->records.count, 4);
    FGButton::Record const* hit = button->records.data[0];
    EXPECT_TRUE(hit->hitTest && hit->over);
    EXPECT_FALSE(hit->up || hit->down);
    EXPECT_EQ(hit->depth, 1);
    ASSERT_EQ(hit->character->kind, FGChar::kShape);
    FGShape const* shape = static_cast<FGShape const*>(hit->character);
    ASSERT_EQ(shape->fillStyles.count, 1);
    FGFillStyle const& fill = shape->fillStyles.data[0];
    EXPECT_EQ(fill.type, FGFillStyle::kSolid);
    EXPECT_EQ((std::vector<int>{fill.red, fill.green, fill.blue, fill.alpha}), (std::vector<int>{255, 255, 255, 92}));
    // The scene's rectangles reach one unit past their far corner.
    FGNode probe(const_cast<FGChar*>(hit->character));
    EXPECT_EQ(extentOf(&probe), (Extent{10, 311, 20, 521}));

    for (int i = 1; i < 4; ++i) {
        FGButton::Record const* r = button->records.data[i];
        EXPECT_TRUE(r->over && r->down) << i;
        EXPECT_FALSE(r->up || r->hitTest) << i;
        EXPECT_EQ(r->depth, i + 1);
        EXPECT_EQ(r->character, f.label->children.data[i - 1]->content);
        // The label's matrix at time 0.
        EXPECT_EQ(r->matrix, FGMatrix(1, 1, 0, 0, 100, 200));
    }
    std::vector<int> conditions;
    for (int i = 0; i < button->condActions.count; ++i)
        conditions.push_back(button->condActions.data[i]->condition);
    EXPECT_EQ(conditions, (std::vector<int>{4, 8, 64, 1, 2, 160, 272}));
    // Shown from the start.
    EXPECT_EQ(f.value.button->visible.curve, nullptr);
    EXPECT_TRUE(f.value.button->visible.value);
}

// The button shows the label where it stands, from the animation start.
TEST(FCPlotColumnButtons, ButtonAppearsAtTheAnimationStart)
{
    ButtonFixture f;
    f.chart.plotStyle->animStart = 1.5f;
    fcMakeValueButton(&f.chart.plot, &f.value, f.chart.plotStyle, &f.scene, &f.chart.seriesStyle(0), f.label, 0, 0,
                      10, 10, true, 0, 0);
    FGButton* button = f.button();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->records.count, 4);
    EXPECT_EQ(button->records.data[1]->matrix, FGMatrix(1, 1, 0, 0, 100, 200));
    // Hidden until the animation start.
    f.value.button->visible._setTime(1.0f);
    EXPECT_FALSE(f.value.button->visible.value);
    f.value.button->visible._setTime(2.0f);
    EXPECT_TRUE(f.value.button->visible.value);
}

// Buttons come only on interactive builds of series with chart events, and
// only for values with labels.
TEST(FCPlotColumnButtons, WhichValuesGetButtons)
{
    struct Case {
        bool interactive;
        int32_t events;
        int32_t contents;
        int buttons;
    } const cases[] = {
        {true, 1, kFCLabelY, 3}, {false, 1, kFCLabelY, 0}, {true, 0, kFCLabelY, 0}, {true, 1, 0, 0},
    };
    for (Case const& c : cases) {
        ColumnChart chart(3, {{10, 20, 30}});
        chart.labelAll();
        chart.seriesStyle(0).defaultLabelStyle.contents = c.contents;
        chart.seriesStyle(0).chartEvents = c.events;
        chart.build(c.interactive);
        int buttons = 0;
        int labels = 0;
        for (int d = 0; d < 3; ++d) {
            buttons += chart.value(0, d)->button != nullptr;
            labels += chart.value(0, d)->label != nullptr;
            if (chart.value(0, d)->button) {
                EXPECT_FALSE(chart.value(0, d)->label->visible.value);
            }
        }
        EXPECT_EQ(buttons, c.buttons) << c.interactive << " " << c.events << " " << c.contents;
        EXPECT_EQ(labels, c.contents ? 3 : 0);
    }
}

// A movie of a column chart with chart events and labels: every labelled
// value has a DefineButton2 with the hit record and the label's records.
TEST_F(FCPlotColumnText, MovieButtons)
{
    ColumnChart chart(12, {repeated(12, 10), repeated(12, 20), repeated(12, 30)});
    for (int i = 0; i < 3; ++i) {
        FCSeriesStyle& s = chart.seriesStyle(i);
        chart.data.series.data[i]->caption = ZBStringW(L"XY");
        s.defaultLabelStyle.contents = kFCLabelCaption;
        useRulerFace(s.defaultLabelStyle.font, 160);
        s.defaultLabelStyle.frame.fill.type = kFCFillSolid;
        s.defaultLabelStyle.frame.effect.setShadow(FCColor(0, 0, 0, 128), 20, 45, 20);
        s.chartEvents = 1;
    }
    chart.build(true);
    addPlotToScene(chart.plot, chart.scene);
    chart.scene.width = 12000;
    chart.scene.height = 6000;

    SwfMovie movie = compiledScene(chart.scene);
    ASSERT_TRUE(movie.ok()) << movie.report();
    std::vector<SwfCharacter const*> buttons = movie.definitions(34);
    ASSERT_EQ(buttons.size(), 36u);
    for (SwfCharacter const* b : buttons) {
        EXPECT_EQ(b->trackAsMenu, 0);
        ASSERT_EQ(b->buttonRecords, 4);
        EXPECT_EQ(b->buttonStates, (std::vector<int>{0x0A, 0x06, 0x06, 0x06}));
        EXPECT_EQ(b->buttonDepths, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(b->conditions, (std::vector<int>{4, 8, 64, 1, 2, 160, 272}));
    }
}

// When memory runs out the plot builds what it can: nothing leaks and no
// node is left without an owner; with enough memory everything is made.
TEST(FCPlotColumn, BuildsWhileMemoryRunsOut)
{
    bool completed = false;
    for (int allowed = 0; allowed < 4000 && !completed; ++allowed) {
        ColumnChart chart(2, {{10, 20}, {30, 40}});
        chart.labelAll();
        for (int i = 0; i < 2; ++i) {
            chart.seriesStyle(i).chartEvents = 1;
            chart.seriesStyle(i).defaultValueStyle.frame.effect.setShadow(FCColor(0, 0, 0, 128), 40, 45, 60);
            FCErrBarStyle& bar = chart.seriesStyle(i).valueErrorBars;
            bar.display = kFCErrBarBoth;
            bar.fixedAmount = 5;
        }
        chart.frame.style.prepare(chart.scene.lib);
        chart.plot.prepareData(&chart.data);
        int failures = 0;
        {
            ZBAllocFailure failure(allowed);
            chart.plot.build(&chart.data, &chart.scene, false, true);
            chart.plot.addToScenePass1(&chart.scene);
            chart.plot.addToScenePass2(&chart.scene);
            chart.plot.addLabelsToScene(&chart.scene);
            failures = ZBAllocFailure::failures();
        }
        if (failures == 0) {
            completed = true;
            EXPECT_EQ(chart.plot.countValueBodies(), 4);
            for (int s = 0; s < 2; ++s) {
                for (int d = 0; d < 2; ++d) {
                    FCPlotColumn::NDValue* v = chart.value(s, d);
                    ASSERT_NE(v, nullptr);
                    EXPECT_EQ(v->shadows.count, 1);
                    EXPECT_EQ(v->overlays.count, 1);
                    ASSERT_NE(v->label, nullptr);
                    EXPECT_EQ(v->label->children.count, 3);
                    EXPECT_NE(v->button, nullptr);
                }
            }
        }
    }
    EXPECT_TRUE(completed);
}

TEST(FCPlotColumn, SeriesWithoutStyleKeepsItsSlot)
{
    expectStylelessSeriesKeepsItsSlot<ColumnChart>(
        [](ColumnChart& c, int s, int d) { return c.column(s, d); },
        [](ColumnChart& chart, ColumnChart& full) {
            // The gap between series 0 and 2 is series 1's slot.
            for (int d = 0; d < 2; ++d)
                EXPECT_GT(chart.column(2, d).x0 - chart.column(0, d).x1,
                          full.column(1, d).x1 - full.column(1, d).x0);
        });
}
