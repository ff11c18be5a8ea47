// The display depths a chart needs in a movie, counted before the build:
// the plots' lower bound never passes the depths their own nodes take in
// the compiled movie, and a chart that certainly needs more than a movie
// holds is refused before any plot node is made.
#include "chart/document/chart_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "chart/document/chart_area_movies.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style.h"
#include "chart/styles/trend_style_list.h"
#include "chart/styles/value_style.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "support/swf_walker.h"

namespace {

// The display depths a movie uses: every depth one of its placements names.
size_t depthsOf(SwfMovie const& movie)
{
    std::set<int> depths;
    for (SwfPlacement const& p : movie.placements)
        depths.insert(p.depth);
    return depths.size();
}

// The nodes of the subtree that the last compile gave a depth.
size_t nodesWithDepths(FGNode const* node)
{
    if (!node)
        return 0;
    size_t n = node->compNode && node->compNode->depth > 0 ? 1 : 0;
    for (int i = 0; i < node->children.count; ++i)
        n += nodesWithDepths(node->children.data[i]);
    return n;
}

// The depths the plots' own nodes took in the movie compiled last from the
// scene: the nodes that got one below the plots' tags (the high-low lines
// 30 and 31, the open-close boxes 32, the value parts 40 to 46) and below
// the plot area's clip layers (tag 9), the layers themselves left out; the
// legend, the axes and the rest of the chart are not counted.
size_t plotDepthsOf(FGScene const& scene)
{
    std::set<int> const plotTags = {30, 31, 32, 40, 41, 42, 43, 44, 45, 46};
    size_t n = 0;
    for (int i = 0; i < scene.root->children.count; ++i) {
        FGNode const* child = scene.root->children.data[i];
        if (!child)
            continue;
        if (plotTags.count(child->tag)) {
            n += nodesWithDepths(child);
        } else if (child->tag == 9) {
            for (int k = 0; k < child->children.count; ++k)
                n += nodesWithDepths(child->children.data[k]);
        }
    }
    return n;
}

// n values of the pattern: its values in turn.
std::vector<double> repeated(std::vector<double> const& pattern, int n)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(pattern[size_t(i) % pattern.size()]);
    return values;
}

bool pointsChart(int32_t type)
{
    return type == kFCChartXY || type == kFCChartBubble;
}

// Series "S0", "S1", ... taking the values as Y values; category texts C0,
// C1, .... A chart of points gets X values 1, 2, ... and, for bubbles, the
// magnitude of each Y value as its size (a missing size where Y is
// missing).
void fillKindData(FCData& data, int32_t type, std::vector<std::vector<double>> const& series)
{
    int count = 0;
    for (std::vector<double> const& values : series)
        count = std::max(count, int(values.size()));
    nameCategories(data, count);
    for (std::vector<double> const& values : series) {
        FCDataSeries* s = data.newSeries();
        s->caption = zbFormatW(L"S%d", s->index);
        fillValues(s->y, values);
        if (!pointsChart(type))
            continue;
        std::vector<double> xs;
        std::vector<double> zs;
        for (size_t i = 0; i < values.size(); ++i) {
            xs.push_back(double(i + 1));
            zs.push_back(std::fabs(values[i]));
        }
        fillValues(s->x, xs);
        if (type == kFCChartBubble)
            fillValues(s->z, zs);
    }
}

// Loads the bundled style samples/<file> into *area (the caller's); the
// loader's status.
int loadSample(char const* file, FCChartArea** area)
{
    std::string path = std::string(KLV_SOURCE_DIR "/samples/") + file;
    return fcLoadStyleFile(ZBStringW(path.c_str()), area, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A chart of a gallery type whose series take the values.
struct KindChart {
    FCChartArea area;
    FCData data;

    KindChart(int32_t type, int32_t subType, std::vector<std::vector<double>> const& series)
    {
        fillKindData(data, type, series);
        area.style->applyChartType(type, subType, 0, int(series.size()));
        area.assignSeriesToPlots(int(series.size()), &data);
    }
    FCPlotStyle& plot() { return *area.style->plotAreaStyle->plotStyles.data[0]; }
};

// What the series of a chart show at each value besides their bodies.
enum class Look {
    Plain,      // the chart type's own
    Events,     // chart-event buttons
    Labels,     // a value label at every value
    ErrorBars,  // error bars with end caps, both ways
    Markers,    // a marker at every value
    Everything, // all four
    Degenerate, // parts that may draw nothing: uncapped error bars of a tenth of the value upward, labels
                // of the extremes only, a marker (a tick) at every second value, dashed lines, and values
                // whose own look hides their marker, body or bubble
};

void showErrorBars(FCErrBarStyle& bar, int32_t display, bool caps, double fraction)
{
    bar.display = display;
    bar.kind = kFCErrBarFraction;
    bar.fraction = fraction;
    bar.endStyle = caps ? 1 : 0;
    bar.line.setColor(FCColor(0x40, 0x40, 0x40, 0xFF));
    bar.line.line.width = 30;
}

void applyLook(FCPlotAreaStyle& plots, Look look)
{
    // A trend line of the first series, a generated series of its own,
    // with a marker and a label at each of its values.
    if (look == Look::Everything && plots.trends) {
        FCTrendStyle* trend = new FCTrendStyle(&plots);
        ASSERT_NE(trend, nullptr);
        trend->seriesIndex = 0;
        trend->kind = kFCTrendLinear;
        FCSeriesStyle& s = trend->seriesStyle;
        s.markerMode = kFCShowEveryNth;
        s.fixedMarkerInterval = true;
        s.markerInterval = 1;
        s.defaultValueStyle.marker.kind = kFCMarkerDiamond;
        s.labelMode = kFCShowEveryNth;
        s.fixedLabelInterval = true;
        s.labelInterval = 1;
        s.defaultLabelStyle.contents = kFCLabelY;
        showErrorBars(s.valueErrorBars, kFCErrBarBoth, true, 0.1);
        ASSERT_GE(plots.trends->add(trend), 0);
    }
    for (int i = 0; i < plots.seriesStyles.count; ++i) {
        FCSeriesStyle* s = plots.ownSeriesStyle(i);
        ASSERT_NE(s, nullptr);
        bool all = look == Look::Everything;
        if (all || look == Look::Events || look == Look::Degenerate)
            s->chartEvents = 1;
        if (all || look == Look::Labels) {
            s->labelMode = kFCShowEveryNth;
            s->fixedLabelInterval = true;
            s->labelInterval = 1;
            s->defaultLabelStyle.contents = kFCLabelY;
        }
        if (all || look == Look::ErrorBars) {
            showErrorBars(s->valueErrorBars, kFCErrBarBoth, true, 0.1);
            showErrorBars(s->xErrorBars, kFCErrBarBoth, true, 0.1);
        }
        if (all || look == Look::Markers) {
            s->markerMode = kFCShowEveryNth;
            s->fixedMarkerInterval = true;
            s->markerInterval = 1;
            s->defaultValueStyle.marker.kind = kFCMarkerCircle;
            s->defaultValueStyle.marker.size = 80;
        }
        if (look != Look::Degenerate)
            continue;
        showErrorBars(s->valueErrorBars, kFCErrBarPlus, false, 0.1);
        showErrorBars(s->xErrorBars, kFCErrBarMinus, false, 0.1);
        s->labelMode = kFCShowMinMax;
        s->defaultLabelStyle.contents = kFCLabelCategory;
        s->markerMode = kFCShowEveryNth;
        s->fixedMarkerInterval = true;
        s->markerInterval = 2;
        s->defaultValueStyle.marker.kind = kFCMarkerTickRight;
        s->defaultValueStyle.line.dashKind = 2;
        FCValueStyle* hidden = s->getOwnValueStyle(1);
        ASSERT_NE(hidden, nullptr);
        hidden->marker.kind = kFCMarkerNone;
        hidden->frame.setNone();
        hidden->bubble.fill.type = kFCFillNone;
        hidden->bubble.line.kind = 0;
        hidden->pie.fill.type = kFCFillNone;
        FCValueStyle* dot = s->getOwnValueStyle(2);
        ASSERT_NE(dot, nullptr);
        dot->marker.kind = kFCMarkerSquare;
        dot->marker.size = 0;
    }
}

std::string lookName(Look look)
{
    char const* const names[] = {"plain", "events", "labels", "error bars", "markers", "everything", "degenerate"};
    return names[int(look)];
}

} // namespace

// What a movie build counts before it makes a node is a lower bound of the
// depths the plots' own nodes take in the movie (the legend's and the axes'
// are left out, so that they hide no overcount): for every chart kind, with
// every animation kind, with data whose parts shrink to nothing (zeros,
// values a twip apart, boxes too narrow to have a width, missing values,
// values outside a bounded, reversed axis, a ring with a large hole), and
// with series that show chart-event buttons, labels, error bars and
// markers at every value or parts that may draw nothing. Where every value
// certainly draws, the count is every value, so that charts past the limit
// are refused before the build.
TEST_F(ChartAreaMovie, LeastMovieDepthsNeverPassThePlotsDepths)
{
    double const m = kMissing;
    std::vector<std::vector<double>> const sets[] = {
        {{5, -3, 4, -6, 2, 7}, {4, 2, -5, 3, 1, 0}, {3, 6, 2, m, 8, 1}},
        {repeated({0, 0, 1e-9, 0}, 40), repeated({0, 1e-12}, 40)},
        {repeated({100, 100.001, 99.999, m}, 60), repeated({100, 100.001}, 60), repeated({99.999, 100.002}, 60),
         repeated({100.001, 100}, 60)},
        // Boxes a twip wide or none, of height 0 at every zero.
        {repeated({0, 0, 0, 1}, 1600)},
    };
    std::vector<std::vector<double>> const fewZeros = {repeated({0, 0, 1e-9, 0}, 12), repeated({0, 1e-12}, 12)};
    struct Kind {
        int32_t type, subType;
        char const* name;
    };
    Kind const kinds[] = {
        {kFCChartColumn, 0, "clustered columns"},   {kFCChartColumn, 1, "stacked columns"},
        {kFCChartColumn, 2, "100 % columns"},       {kFCChartBar, 3, "clustered bars"},
        {kFCChartBar, 4, "stacked bars"},           {kFCChartPie, 12, "pie"},
        {kFCChartPie, 13, "exploded pie"},          {kFCChartDoughnut, 25, "ring"},
        {kFCChartStock, 29, "open-high-low-close"}, {kFCChartLine, 0, "line"},
        {kFCChartXY, 14, "xy"},                     {kFCChartBubble, 27, "bubble"},
        {kFCChartArea, 20, "area"},                 {kFCChartArea, 21, "100 % area"},
        {kFCChartCombination, 32, "columns and lines"},
    };
    Look const looks[] = {Look::Plain, Look::Everything, Look::Degenerate};
    int counted = 0;
    for (Kind const& kind : kinds) {
        for (size_t set = 0; set < sizeof sets / sizeof sets[0]; ++set) {
            // The larger data with the plain layout only, the largest still
            // or appearing.
            for (int anim = -1; anim <= (set == 3 ? 2 : 8); anim += set == 3 ? 3 : 1) {
                for (int variant = 0; variant < (set >= 2 ? 1 : 3); ++variant) {
                    for (Look look : looks) {
                        // Parts at every value on the smaller data, of
                        // the larger with a few animations.
                        if (look != Look::Plain && (set == 3 || (set == 2 && anim != -1 && anim != 2 && anim != 4)))
                            continue;
                        // The zeros are many only where the plot is
                        // smallest, the values then narrower than a
                        // pixel; on the large plots a few show the same.
                        KindChart chart(kind.type, kind.subType, set == 1 && variant != 2 ? fewZeros : sets[set]);
                        if (anim > chart.plot().getLastAnimIndex())
                            break;
                        FCChartAreaStyle& style = *chart.area.style;
                        style.setSize(6000, 4000, false);
                        // Few frames: the last one is what counts.
                        style.setFrameRate(2);
                        style.animate = anim >= 0;
                        chart.plot().setAnim(anim < 0 ? 0 : anim);
                        FCPlotAreaStyle& plots = *style.plotAreaStyle;
                        applyLook(plots, look);
                        if (variant == 1) {
                            // Reversed value axis, bounded below the data.
                            plots.vAxis1Style.reversed = true;
                            plots.hAxis1Style.reversed = true;
                            plots.vAxis1Style.fixedMaximum = true;
                            plots.vAxis1Style.maximum = 3;
                            plots.hAxis1Style.fixedMaximum = true;
                            plots.hAxis1Style.maximum = 3;
                            if (kind.type == kFCChartDoughnut)
                                static_cast<FCPlotPieStyle&>(chart.plot()).holeSize = 90;
                        } else if (variant == 2) {
                            // No animation time, and the smallest plot.
                            chart.plot().animEnd = chart.plot().animStart;
                            style.setSize(600, 500, false);
                        }
                        chart.area.buildScene(&chart.data, false);
                        std::string label = std::string(kind.name) + ", data " + std::to_string(set)
                                            + ", animation " + std::to_string(anim) + ", variant "
                                            + std::to_string(variant) + ", " + lookName(look);
                        ASSERT_FALSE(chart.area.tooManyObjects) << label;
                        int64_t least = chart.area.leastDepths;
                        SwfMovie movie = compiledMovie(chart.area);
                        ASSERT_TRUE(movie.ok()) << label << "\n" << movie.report();
                        ASSERT_GT(movie.placements.size(), 0u) << label;
                        // The scene's depths are the movie's.
                        ASSERT_EQ(nodesWithDepths(chart.area.scene->root), depthsOf(movie)) << label;
                        EXPECT_LE(least, int64_t(plotDepthsOf(*chart.area.scene))) << label;
                        counted += least > 0 ? 1 : 0;
                        if (variant != 0 || set != 0 || look == Look::Degenerate || kind.type == kFCChartLine
                            || pointsChart(kind.type) || kind.type == kFCChartArea
                            || kind.type == kFCChartCombination)
                            continue;
                        // Every value that draws counts: the 17 present
                        // boxes but the one of height 0 when it does not
                        // grow, every slice, and a stock box for each of
                        // the 5 categories whose open and close differ.
                        int64_t every = kind.type == kFCChartStock ? 5
                                        : kind.type == kFCChartPie || kind.type == kFCChartDoughnut ? 18
                                                                                                     : 16;
                        // With every part shown, still or appearing, the
                        // label of each present value too (a slice's, or
                        // the chart-event button that takes the place of
                        // a column's or bar's), and its error bar where
                        // the plot draws them.
                        if (look == Look::Everything && anim != 2 && anim != -1)
                            continue;
                        if (look == Look::Everything)
                            every += kind.type == kFCChartPie || kind.type == kFCChartDoughnut ? 17 : 2 * 17;
                        EXPECT_GE(least, every) << label;
                    }
                }
            }
        }
    }
    EXPECT_GT(counted, 0);
}

// The series parts of lines, points and bubbles count at every value:
// still, appearing, and (but the markers of Draw, which the line reaches
// only at its end) with every other animation.
TEST_F(ChartAreaMovie, LeastMovieDepthsCountEveryValuesParts)
{
    struct Case {
        int32_t type, subType;
        int anim;
        int64_t perValue; // parts counted at each of the 17 present values
        char const* name;
    };
    // Lines: marker, error bar and button; points: the same with the X
    // error bar, bubbles with their bubble too (but at the value of size
    // 0). Draw: the error bars, and the buttons of lines, whose event nodes
    // show from the start. No label counts: where the labels are set apart
    // a label may find no room.
    Case const cases[] = {
        {kFCChartLine, 0, -1, 3, "line"},         {kFCChartLine, 0, 2, 3, "line appearing"},
        {kFCChartLine, 0, 3, 2, "line drawn"},    {kFCChartLine, 0, 4, 3, "line scaled"},
        {kFCChartLine, 0, 6, 3, "line sliding"},  {kFCChartXY, 14, -1, 4, "points"},
        {kFCChartXY, 14, 2, 4, "points appearing"}, {kFCChartXY, 14, 3, 2, "points drawn"},
        {kFCChartBubble, 27, -1, 5, "bubbles"},   {kFCChartBubble, 27, 2, 5, "bubbles appearing"},
    };
    double const m = kMissing;
    std::vector<std::vector<double>> const data = {{5, -3, 4, -6, 2, 7}, {4, 2, -5, 3, 1, 0}, {3, 6, 2, m, 8, 1}};
    for (Case const& c : cases) {
        KindChart chart(c.type, c.subType, data);
        FCChartAreaStyle& style = *chart.area.style;
        style.setSize(6000, 4000, false);
        style.setFrameRate(2);
        style.animate = c.anim >= 0;
        chart.plot().setAnim(c.anim < 0 ? 0 : c.anim);
        FCPlotAreaStyle& plots = *style.plotAreaStyle;
        applyLook(plots, Look::Everything);
        for (int i = 0; i < plots.seriesStyles.count; ++i)
            plots.seriesStyles.data[i]->defaultValueStyle.line.setColor(FCColor(0, 0, 0xFF, 0xFF));
        chart.area.buildScene(&chart.data, false);
        int64_t least = chart.area.leastDepths;
        // The one bubble of size 0 draws nothing.
        EXPECT_GE(least, 17 * c.perValue - (c.type == kFCChartBubble ? 1 : 0)) << c.name;
        SwfMovie movie = compiledMovie(chart.area);
        ASSERT_TRUE(movie.ok()) << c.name << "\n" << movie.report();
        EXPECT_LE(least, int64_t(plotDepthsOf(*chart.area.scene))) << c.name;
    }
}

// A chart whose plots certainly need more display depths than a movie
// holds stops after the layout when it is built for a movie: no plot node
// is made, so that little memory is needed (the build gets 48 MB here),
// and compiling says it holds too many objects. The parts that take the
// chart past the limit: slices and their labels, and at every value a
// chart-event button, an error bar, a marker or a bubble (columns, bars and
// trading days that many are narrower than a pixel and drawn pixel by
// pixel). The labels of the other kinds do not count: where they are set
// apart a label may find no room.
// Built for a picture, the same chart is whole.
TEST_F(ChartAreaMovie, MovieBuildPastTheObjectLimitStopsAfterTheLayout)
{
    int const n = kFGMaxMovieObjects + 1;
    int const half = n / 2 + 1;
    struct Case {
        int32_t type, subType;
        std::vector<std::vector<double>> series;
        Look look;
        char const* name;
    };
    std::vector<Case> const cases = {
        {kFCChartPie, 12, {repeated({1, 2, 3}, n)}, Look::Plain, "pie"},
        {kFCChartLine, 0, {repeated({1, 2, 3}, n)}, Look::Events, "line buttons"},
        {kFCChartLine, 0, {repeated({1, 2, 3}, n)}, Look::ErrorBars, "line error bars"},
        {kFCChartXY, 14, {repeated({1, 2, 3}, n)}, Look::Markers, "point markers"},
        {kFCChartBubble, 27, {repeated({1, 2, 3}, n)}, Look::Plain, "bubbles"},
        {kFCChartColumn, 0, {repeated({1, 2, 3}, n)}, Look::ErrorBars, "column error bars"},
        {kFCChartPie, 12, {repeated({1, 2, 3}, half)}, Look::Labels, "pie labels"},
    };
    for (Case const& c : cases) {
        for (int animated = 0; animated < 2; ++animated) {
            KindChart chart(c.type, c.subType, c.series);
            chart.area.style->animate = animated != 0;
            applyLook(*chart.area.style->plotAreaStyle, c.look);
            uint64_t limit = zbx_memory_limit();
            zbx_set_memory_limit(zbx_memory_in_use() + (uint64_t(48) << 20));
            uint64_t refused = zbx_alloc_failures();
            chart.area.buildScene(&chart.data, false);
            zbx_set_memory_limit(limit);
            EXPECT_EQ(zbx_alloc_failures(), refused) << c.name;
            EXPECT_TRUE(chart.area.tooManyObjects) << c.name;
            EXPECT_TRUE(chart.area.scene->incomplete) << c.name;
            EXPECT_EQ(chart.area.scene->root->children.count, 0) << c.name;
            ZBOutMemStream* out = nullptr;
            bool tooMany = false;
            EXPECT_FALSE(chart.area.compileMovie(nullptr, out, &tooMany)) << c.name;
            EXPECT_TRUE(tooMany) << c.name;
            EXPECT_EQ(out, nullptr) << c.name;
            ZBOutMemStream stream;
            tooMany = false;
            EXPECT_FALSE(chart.area.compileMovieTo(nullptr, stream, &tooMany)) << c.name;
            EXPECT_TRUE(tooMany) << c.name;
            EXPECT_EQ(stream.size, 0) << c.name;
        }
        // A picture build is no movie: the chart is drawn whole.
        if (c.type == kFCChartColumn && c.look == Look::ErrorBars) {
            KindChart chart(c.type, c.subType, c.series);
            chart.area.buildScene(&chart.data, true);
            EXPECT_FALSE(chart.area.tooManyObjects);
            EXPECT_FALSE(chart.area.scene->incomplete);
            EXPECT_GT(chart.area.scene->root->children.count, 0);
        }
    }
}

// The bundled styles that show a part at every value (chart-event buttons,
// error bars, markers of points drawn without a line, bubbles) refuse a
// movie of two series of more values than it holds after the layout,
// within the same 48 MB.
TEST_F(ChartAreaMovie, BundledStylesPastTheObjectLimitStopAfterTheLayout)
{
    int const n = kFGMaxMovieObjects + 1;
    struct Case {
        char const* file;
        int32_t type;
        int values;
    };
    Case const cases[] = {
        {"line-events.kcs", kFCChartLine, n},
        {"xy.kcs", kFCChartXY, n},
        {"bubble.kcs", kFCChartBubble, n},
        {"column-error-bars.kcs", kFCChartColumn, n},
    };
    for (Case const& c : cases) {
        FCChartArea* area = nullptr;
        ASSERT_EQ(loadSample(c.file, &area), 0) << c.file;
        ASSERT_NE(area, nullptr) << c.file;
        FCData data;
        fillKindData(data, c.type, {repeated({1, 2, 3}, c.values), repeated({3, 1, 2}, c.values)});
        area->assignSeriesToPlots(2, &data);
        uint64_t limit = zbx_memory_limit();
        zbx_set_memory_limit(zbx_memory_in_use() + (uint64_t(48) << 20));
        uint64_t refused = zbx_alloc_failures();
        area->buildScene(&data, false);
        zbx_set_memory_limit(limit);
        EXPECT_EQ(zbx_alloc_failures(), refused) << c.file;
        EXPECT_TRUE(area->tooManyObjects) << c.file;
        EXPECT_EQ(area->scene->root->children.count, 0) << c.file;
        delete area;
    }
}

// Columns, bars and trading days of more values than a movie holds objects
// are narrower than a pixel: drawn pixel by pixel, they take a node per
// pixel column of the plot (a trading day's high-low lines and its boxes
// one each), and the movie is made, with the bundled styles too (the
// columns with labels label some fifty of them).
TEST_F(ChartAreaMovie, CrowdedBoxesOfMoreValuesThanAMovieHoldsMakeAMovie)
{
    int const n = kFGMaxMovieObjects + 1;
    int const half = n / 2 + 1;
    struct Case {
        int32_t type, subType;
        std::vector<std::vector<double>> series;
        char const* name;
        size_t layers; // nodes per pixel column at most
    };
    std::vector<Case> const cases = {
        {kFCChartColumn, 0, {repeated({1, 2, 3}, n)}, "columns", 1},
        {kFCChartBar, 4, {repeated({1, 2}, half), repeated({2, 1}, half)}, "stacked bars", 1},
        {kFCChartStock, 29, {repeated({10, 11, 10}, n), repeated({12}, n), repeated({9}, n), repeated({11, 10, 10}, n)},
         "open-high-low-close, days that did not move among them", 2},
    };
    for (Case const& c : cases) {
        for (int animated = 0; animated < 2; ++animated) {
            KindChart chart(c.type, c.subType, c.series);
            chart.area.style->animate = animated != 0;
            chart.area.buildScene(&chart.data, false);
            EXPECT_FALSE(chart.area.tooManyObjects) << c.name;
            EXPECT_FALSE(chart.area.scene->incomplete) << c.name;
            SwfMovie movie = compiledMovie(chart.area);
            ASSERT_TRUE(movie.ok()) << c.name << "\n" << movie.report();
            ASSERT_GT(movie.placements.size(), 0u) << c.name;
            // Columns stand side by side along x, bars one above the other
            // along y: at most a node per pixel of the chart that way.
            int32_t const across = c.type == kFCChartBar ? chart.area.style->height : chart.area.style->width;
            size_t pixels = size_t(across / 20);
            EXPECT_GT(plotDepthsOf(*chart.area.scene), 0u) << c.name;
            EXPECT_LE(plotDepthsOf(*chart.area.scene), c.layers * pixels) << c.name;
        }
    }
    FCChartArea* area = nullptr;
    ASSERT_EQ(loadSample("column-labels.kcs", &area), 0);
    ASSERT_NE(area, nullptr);
    FCData data;
    fillKindData(data, kFCChartColumn, {repeated({1, 2, 3}, n), repeated({3, 1, 2}, n)});
    area->assignSeriesToPlots(2, &data);
    area->buildScene(&data, false);
    EXPECT_FALSE(area->tooManyObjects);
    EXPECT_FALSE(area->scene->incomplete);
    EXPECT_GT(area->scene->root->children.count, 0);
    SwfMovie movie = compiledMovie(*area);
    EXPECT_TRUE(movie.ok()) << movie.report();
    EXPECT_GT(movie.placements.size(), 0u);
    delete area;
}

namespace {

// A bundled style's chart of n items: slices of one series, or series of
// ten values.
struct LimitKind {
    char const* file;
    int32_t type;
    enum { Slices, Series } items;
};

std::vector<std::vector<double>> limitData(LimitKind const& kind, int n)
{
    if (kind.items == LimitKind::Slices)
        return {repeated({1, 2, 3, 4, 5, 6, 7}, n)};
    std::vector<std::vector<double>> series;
    for (int i = 0; i < n; ++i)
        series.push_back(repeated({double(1 + i % 5), 3, double(2 + i % 3), 4, 1, 5, 2, 6, 3, 4}, 10));
    return series;
}

// What one movie build of a bundled style counted and made.
struct LimitBuild {
    int64_t least = 0;    // the plots' count before the build
    bool refused = false; // the build stopped after the layout
    bool nodes = false;   // the scene holds nodes
    bool compiled = false;
    size_t plotDepths = 0; // the depths the plots' nodes took in the movie
    size_t depths = 0;     // every depth of the movie
};

LimitBuild buildAtLimit(LimitKind const& kind, int n, bool compile)
{
    LimitBuild result;
    FCChartArea* area = nullptr;
    if (loadSample(kind.file, &area) != 0 || !area)
        return result;
    FCData data;
    std::vector<std::vector<double>> series = limitData(kind, n);
    fillKindData(data, kind.type, series);
    area->assignSeriesToPlots(int(series.size()), &data);
    // Few frames: what shows in the last one is what counts.
    area->style->setFrameRate(2);
    area->buildScene(&data, false);
    result.least = area->leastDepths;
    result.refused = area->tooManyObjects;
    result.nodes = area->scene->root->children.count > 0;
    if (compile && !result.refused) {
        SwfMovie movie = compiledMovie(*area);
        result.compiled = movie.ok() && !movie.placements.empty();
        result.plotDepths = plotDepthsOf(*area->scene);
        result.depths = depthsOf(movie);
    }
    delete area;
    return result;
}

} // namespace

// The bundled styles whose items take a depth or more each: a pie's, a
// ring's or a fanning pie's slice its fill and its outline, an area's
// series its fill, its base line, its outline and its zone bands (trading
// days as many are narrower than a pixel and drawn together, a node per
// pixel column of the plot). The count before the build holds every depth
// the plots take (but an area's zone divider and the few outlines that the
// Scale animation shows before the regions and a frame may catch), so that
// near the object limit the largest movie of each kind
// (what one more item adds, from two smaller ones, takes it past the limit)
// is still written, and a chart whose plots alone need more than a movie
// holds stops after the layout: among them the areas of 10,000 series.
TEST_F(ChartAreaMovie, BundledKindsAreCountedWholeAtTheObjectLimit)
{
    struct Case {
        LimitKind kind;
        int64_t leftOut; // depths of an item the count leaves out
        int64_t perItem; // the least depths an item takes
    };
    Case const cases[] = {
        {{"pie.kcs", kFCChartPie, LimitKind::Slices}, 0, 2},
        {{"ring.kcs", kFCChartDoughnut, LimitKind::Slices}, 0, 2},
        {{"pie-fan.kcs", kFCChartPie, LimitKind::Slices}, 0, 2},
        {{"area.kcs", kFCChartArea, LimitKind::Series}, 1, 2},
        {{"area-percent.kcs", kFCChartArea, LimitKind::Series}, 1, 2},
    };
    int64_t const limit = kFGMaxMovieObjects;
    // The outlines of the Scale animation a frame catches.
    int64_t const caught = 8;
    for (Case const& c : cases) {
        LimitKind const& kind = c.kind;
        SCOPED_TRACE(kind.file);
        int64_t const slack = c.leftOut ? caught : 0;
        auto countedWhole = [&](LimitBuild const& b, int n) {
            EXPECT_LE(b.least, int64_t(b.plotDepths)) << n;
            EXPECT_LE(int64_t(b.plotDepths) - b.least, c.leftOut * n + slack) << n;
        };
        // Two smaller charts tell what an item adds to the movie.
        int const n0 = kind.items == LimitKind::Series ? 800 : 1000;
        int const n1 = 2 * n0;
        LimitBuild small = buildAtLimit(kind, n0, true);
        LimitBuild larger = buildAtLimit(kind, n1, true);
        ASSERT_TRUE(small.compiled && larger.compiled);
        countedWhole(small, n0);
        countedWhole(larger, n1);
        int64_t const added = int64_t(larger.depths) - int64_t(small.depths);
        ASSERT_EQ(added % (n1 - n0), 0);
        int64_t const perItem = added / (n1 - n0);
        ASSERT_GE(perItem, c.perItem);
        int64_t const fixed = int64_t(larger.depths) - perItem * n1;
        // The largest movie: one more item takes it past the limit.
        int const fit = int((limit - fixed) / perItem);
        LimitBuild largest = buildAtLimit(kind, fit, true);
        ASSERT_FALSE(largest.refused) << fit;
        ASSERT_TRUE(largest.compiled) << fit;
        EXPECT_LE(int64_t(largest.depths), limit);
        EXPECT_GT(int64_t(largest.depths) + perItem + slack, limit);
        countedWhole(largest, fit);
        // The plots' count alone past the limit: stopped before a node is
        // made; for the areas at 10,000 series too.
        int64_t const countPerItem = (larger.least - small.least) / (n1 - n0);
        int64_t const countFixed = larger.least - countPerItem * n1;
        int const over = int((limit - countFixed) / countPerItem) + 1;
        std::vector<int> pastSizes = {over};
        if (kind.items == LimitKind::Series)
            pastSizes.push_back(10000);
        for (int n : pastSizes) {
            LimitBuild past = buildAtLimit(kind, n, false);
            EXPECT_TRUE(past.refused) << n;
            EXPECT_FALSE(past.nodes) << n;
            EXPECT_GT(past.least, limit) << n;
        }
    }
}
