#include "chart/layout/grid_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/grid_line_style.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

// A plot area over the plot rectangle (1000 .. 1999, 1000 .. 1999) in a
// chart area that keeps selection outlines; a plot drawn against both
// primary axes, which span the rectangle (the horizontal one from x 1000,
// the vertical one from y 1000, each 1000 long) with the scale 0 .. 100,
// step 20, six ticks, one division. The plot-area border is on, 20 wide;
// both grid styles draw major lines and both band fills.
struct GridChart {
    FCChartArea chart;
    FCPlotArea area;
    FCPlotStyle* plotStyle; // owned by the plot-area style
    TestPlot plot;

    GridChart()
        : plotStyle(fcCreatePlotStyle(chart.style->plotAreaStyle, 1)), plot(&area, plotStyle)
    {
        chart.style->plotAreaStyle->plotStyles.append(plotStyle);
        chart.selectionReps = new FCChartSelRep();
        area.setChartArea(&chart);
        area.setStyle(chart.style);
        area.inner = FGRect(1000, 1999, 1000, 1999);
        area.hAxis1.start = 1000;
        area.hAxis1.end = 1999;
        area.hAxis1.position = 2000;
        area.vAxis1.position = 1000;
        area.vAxis1.start = 1000;
        area.vAxis1.end = 1999;
        for (FCAxis* axis : {static_cast<FCAxis*>(&area.hAxis1), static_cast<FCAxis*>(&area.vAxis1)}) {
            axis->plots.append(&plot);
            setScale(*axis->style, 100, 6);
            axis->style->minorDivisions = 1;
        }
        style().border.kind = 1;
        style().border.width = 20;
        // The plot-area style's second grid starts without lines.
        style().gridLines[1].majorLines = true;
    }
    static void setScale(FCAxisStyle& s, double max, int32_t ticks)
    {
        s.minimum = 0;
        s.maximum = max;
        s.majorStep = 20;
        s.tickCount = ticks;
    }
    FCPlotAreaStyle& style() { return *chart.style->plotAreaStyle; }
    FCGridLine& grid(int kind) { return area.gridLines[kind]; }
    FCAxis& axisOf(int kind)
    {
        return kind == 0 ? static_cast<FCAxis&>(area.hAxis1) : static_cast<FCAxis&>(area.vAxis1);
    }
    void build(int kind) { grid(kind).build(&area, &area.hAxis1, &area.vAxis1, chart.scene, false); }
    FCElementSelRep* rep(int kind) { return chart.selectionReps->getFixedRep(kFCSelGridLines + kind); }
};

FGShape* shapeOf(FGNode* node)
{
    FGChar* content = node ? node->getContent() : nullptr;
    return content && content->kind == FGChar::kShape ? static_cast<FGShape*>(content) : nullptr;
}

// The pixels a shape of rectangles covers, inclusive.
std::string ink(FGNode* node)
{
    FGShape* shape = shapeOf(node);
    if (!shape || shape->edges.count == 0)
        return "empty";
    shape->updateBounds();
    return "(" + std::to_string(shape->bounds.xmin) + ".." + std::to_string(shape->bounds.xmax - 1) + ", " +
           std::to_string(shape->bounds.ymin) + ".." + std::to_string(shape->bounds.ymax - 1) + ")";
}

// The positions of the line outlines (x of vertical, y of horizontal
// lines) and their record flags.
std::vector<int32_t> linePlaces(FCElementSelRep const* rep, int kind, std::vector<int>* flags = nullptr)
{
    std::vector<int32_t> out;
    int i = 0;
    while (i < rep->records.count) {
        FCElementSelRep::Point const* r = rep->records.data + i;
        if (FCElementSelRep::headerKind(r[0].x) == FCElementSelRep::kLine) {
            out.push_back(kind == 0 ? r[1].x : r[1].y);
            if (flags)
                flags->push_back(FCElementSelRep::headerFlags(r[0].x));
        }
        i += 1 + r[0].y;
    }
    return out;
}

int countRects(FCElementSelRep const* rep)
{
    int n = 0;
    int i = 0;
    while (i < rep->records.count) {
        FCElementSelRep::Point const* r = rep->records.data + i;
        n += FCElementSelRep::headerKind(r[0].x) == FCElementSelRep::kRect;
        i += 1 + r[0].y;
    }
    return n;
}

} // namespace

TEST(FCGridLine, LinesAndBandsAtTheTicks)
{
    // Positions 1000, 1200, ... 2000 across the rectangle (y from the
    // bottom up for kind 1). A visible border keeps the lines on its edges
    // (within 19 twips of 1000 or 1999) but not the bands.
    struct Case {
        char const* name;
        int kind;
        int32_t borderKind;
        int32_t borderWidth;
        bool reversed;
        std::vector<int32_t> lines;
        std::string firstBand;
    } const cases[] = {
        {"kind 1", 1, 1, 20, false, {1800, 1600, 1400, 1200}, "(1010..1989, 1799..2000)"},
        {"kind 1 no border", 1, 0, 20, false, {2000, 1800, 1600, 1400, 1200, 1000}, "(1000..1999, 1799..2000)"},
        {"kind 1 border of width 0", 1, 1, 0, false, {2000, 1800, 1600, 1400, 1200, 1000},
         "(1000..1999, 1799..2000)"},
        {"kind 0", 0, 1, 20, false, {1200, 1400, 1600, 1800}, "(1000..1199, 1010..1989)"},
        // The axis' reversal does not mirror the grid.
        {"kind 0 reversed", 0, 1, 20, true, {1200, 1400, 1600, 1800}, "(1000..1199, 1010..1989)"},
    };
    for (Case const& c : cases) {
        GridChart chart;
        chart.style().border.kind = c.borderKind;
        chart.style().border.width = c.borderWidth;
        chart.axisOf(c.kind).style->reversed = c.reversed;
        // A second build replaces the first.
        chart.build(c.kind);
        chart.chart.selectionReps->clear();
        chart.build(c.kind);
        SCOPED_TRACE(c.name);
        FCGridLine& grid = chart.grid(c.kind);
        EXPECT_EQ(grid.lines.count, 1);
        ASSERT_EQ(grid.bands.count, 5);
        EXPECT_EQ(ink(grid.bands.data[0]), c.firstBand);
        std::vector<int> flags;
        EXPECT_EQ(linePlaces(chart.rep(c.kind), c.kind, &flags), c.lines);
        // Horizontal lines over bands carry flag 2; vertical lines 3.
        EXPECT_EQ(flags, std::vector<int>(c.lines.size(), c.kind == 1 ? 2 : 3));
        // Only kind 1 outlines its bands.
        EXPECT_EQ(countRects(chart.rep(c.kind)), c.kind == 1 ? 5 : 0);
    }
}

TEST(FCGridLine, ClosingPositionReachesTheAxisEnd)
{
    // Maximum 90, ticks at 0 .. 80: the last tick lies 111 twips before the
    // end of the axis, and a closing position extends the last band to it.
    // Maximum 82 leaves 24 twips, not enough for one.
    struct Case {
        int kind;
        double max;
        int bands;
        std::string lastBand;
    } const cases[] = {
        {0, 90, 5, "(1889..1999, 1010..1989)"},
        {0, 82, 4, "(1732..1975, 1010..1989)"},
        {1, 90, 5, "(1010..1989, 999..1111)"},
    };
    for (Case const& c : cases) {
        GridChart chart;
        GridChart::setScale(*chart.axisOf(c.kind).style, c.max, 5);
        chart.build(c.kind);
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " max " + std::to_string(c.max));
        FCGridLine& grid = chart.grid(c.kind);
        ASSERT_EQ(grid.bands.count, c.bands);
        EXPECT_EQ(ink(grid.bands.data[c.bands - 1]), c.lastBand);
    }
}

TEST(FCGridLine, BandFillsTakeTurns)
{
    // With the first fill off only the odd bands (the second and fourth of
    // five) are drawn.
    GridChart chart;
    chart.style().gridLines[0].bandFill1.type = kFCFillNone;
    chart.build(0);
    ASSERT_EQ(chart.grid(0).bands.count, 2);
    EXPECT_EQ(ink(chart.grid(0).bands.data[0]), "(1200..1399, 1010..1989)");
    EXPECT_EQ(ink(chart.grid(0).bands.data[1]), "(1600..1799, 1010..1989)");
}

TEST(FCGridLine, MinorLines)
{
    // Five divisions, minor lines only: four lines inside each major
    // interval, none after the last major position.
    GridChart chart;
    chart.style().border.kind = 0;
    FCGridLineStyle& style = chart.style().gridLines[0];
    style.majorLines = false;
    style.minorLines = true;
    chart.area.hAxis1.style->minorDivisions = 5;
    chart.build(0);
    std::vector<int32_t> expected;
    for (int k = 0; k < 25; ++k) {
        if (k % 5 != 0)
            expected.push_back(1000 + 40 * k);
    }
    EXPECT_EQ(linePlaces(chart.rep(0), 0), expected);
}

TEST(FCGridLine, GradientLineRunsAcrossTheLines)
{
    for (int kind : {0, 1}) {
        GridChart chart;
        FCGridLineStyle& style = chart.style().gridLines[kind];
        style.line.fill.type = kFCFillRadial;
        style.line.fill.direction = 6;
        style.prepare(chart.chart.scene->lib);
        chart.build(kind);
        EXPECT_EQ(style.line.fill.type, kFCFillLinear);
        EXPECT_EQ(style.line.fill.direction, kind == 0 ? 1 : 0);
        FGShape* lines = shapeOf(chart.grid(kind).lines.data[0]);
        ASSERT_TRUE(lines && lines->fillStyles.count >= 1);
        EXPECT_EQ(lines->fillStyles.data[0].type, FGFillStyle::kLinearGradient) << kind;
    }
}

TEST(FCGridLine, WhenTheGridShows)
{
    struct Case {
        char const* name;
        void (*change)(GridChart&);
        bool shown;
    } const cases[] = {
        {"defaults", [](GridChart&) {}, true},
        {"bands without a line",
         [](GridChart& c) { c.style().gridLines[1].line.fill.type = kFCFillNone; }, true},
        {"line without bands",
         [](GridChart& c) {
             c.style().gridLines[1].bandFill1.type = kFCFillNone;
             c.style().gridLines[1].bandFill2.type = kFCFillNone;
         },
         true},
        {"neither lines nor bands",
         [](GridChart& c) {
             c.style().gridLines[1].line.width = 0;
             c.style().gridLines[1].bandFill1.type = kFCFillNone;
             c.style().gridLines[1].bandFill2.type = kFCFillNone;
         },
         false},
        {"no positions wanted",
         [](GridChart& c) {
             c.style().gridLines[1].majorLines = false;
             c.style().gridLines[1].minorLines = false;
         },
         false},
        {"axis without plots", [](GridChart& c) { c.area.vAxis1.plots.clear(); }, false},
        {"no ticks", [](GridChart& c) { c.area.vAxis1.style->tickCount = 0; }, false},
    };
    for (Case const& c : cases) {
        GridChart chart;
        c.change(chart);
        EXPECT_EQ(chart.grid(1).isShown(&chart.area.hAxis1, &chart.area.vAxis1), c.shown) << c.name;
        chart.build(1);
        EXPECT_EQ(chart.grid(1).lines.count + chart.grid(1).bands.count > 0, c.shown) << c.name;
    }
    // The axis of the other kind does not count.
    GridChart chart;
    EXPECT_FALSE(chart.grid(1).isShown(&chart.area.hAxis1, nullptr));
    EXPECT_FALSE(chart.grid(0).isShown(nullptr, &chart.area.vAxis1));
    chart.grid(0).build(&chart.area, nullptr, &chart.area.vAxis1, chart.chart.scene, false);
    EXPECT_EQ(chart.grid(0).lines.count + chart.grid(0).bands.count, 0);
}
