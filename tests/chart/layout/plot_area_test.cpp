#include "chart/layout/plot_area.h"

#include <gtest/gtest.h>

#include "base/number_printer_params.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/fill_style.h"
#include "scene/node.h"
#include "scene/shape.h"
#include "chart/styles/plot_style.h"
#include "scene/node.h"
#include "scene/scene.h"

#include <cmath>
#include <utility>
#include <vector>

TEST(FCPlotArea, Construction)
{
    FCPlotArea area;
    EXPECT_EQ(area.chartArea, nullptr);
    EXPECT_EQ(area.style, nullptr);
    EXPECT_EQ(area.plots.count, 0);
    EXPECT_EQ(area.inner, FGRect(0, 0, 0, 0));
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.bottom, 0);
    EXPECT_EQ(area.gridLines[0].kind, 0);
    EXPECT_EQ(area.gridLines[1].kind, 1);
    EXPECT_EQ(area.gridLines[0].style, nullptr);
    EXPECT_TRUE(area.gridLines[0].bands.owns && area.gridLines[0].lines.owns);
    EXPECT_TRUE(area.hAxis1.horizontal && area.hAxis1.primary);
    EXPECT_TRUE(area.hAxis2.horizontal && !area.hAxis2.primary);
    EXPECT_TRUE(!area.vAxis1.horizontal && area.vAxis1.primary);
    EXPECT_TRUE(!area.vAxis2.horizontal && !area.vAxis2.primary);
    EXPECT_EQ(area.background, nullptr);
    EXPECT_EQ(area.getLocale(), 0);
    EXPECT_EQ(area.getNumberParams(), nullptr);
    EXPECT_EQ(area.getChartSelRep(), nullptr);
}

TEST(FCPlotArea, ChartAreaAndStyle)
{
    FCChartArea chart;
    ASSERT_NE(chart.style, nullptr);
    FCPlotArea area;
    area.setChartArea(&chart);
    EXPECT_EQ(area.chartArea, &chart);
    for (FCAxis const* axis : {static_cast<FCAxis const*>(&area.hAxis1), static_cast<FCAxis const*>(&area.hAxis2),
                               static_cast<FCAxis const*>(&area.vAxis1), static_cast<FCAxis const*>(&area.vAxis2)})
        EXPECT_EQ(axis->plotArea, &area);

    area.setStyle(chart.style);
    FCPlotAreaStyle* s = chart.style->plotAreaStyle;
    EXPECT_EQ(area.style, s);
    EXPECT_EQ(area.gridLines[0].style, &s->gridLines[0]);
    EXPECT_EQ(area.gridLines[1].style, &s->gridLines[1]);
    // Axes take their styles by name, whatever the order of the members.
    EXPECT_EQ(area.hAxis1.style, &s->hAxis1Style);
    EXPECT_EQ(area.hAxis2.style, &s->hAxis2Style);
    EXPECT_EQ(area.vAxis1.style, &s->vAxis1Style);
    EXPECT_EQ(area.vAxis2.style, &s->vAxis2Style);

    // The chart's number settings and locale come through the chart area.
    EXPECT_EQ(area.getNumberParams(), chart.style->numberFormat);
    chart.style->numberFormat->lcid = 1031;
    EXPECT_EQ(area.getLocale(), 1031);
    EXPECT_EQ(area.hAxis2.getNumberParams(), chart.style->numberFormat);

    // The selection outlines are the chart area's.
    EXPECT_EQ(area.getChartSelRep(), nullptr);
    chart.selectionReps = new FCChartSelRep();
    EXPECT_EQ(area.getChartSelRep(), chart.selectionReps);

    area.setStyle(nullptr);
    EXPECT_EQ(area.style, nullptr);
    EXPECT_EQ(area.vAxis2.style, nullptr);
    EXPECT_EQ(area.gridLines[1].style, nullptr);
}

TEST(FCPlotArea, PlotsAndUsedAxes)
{
    FCChartArea chart;
    FCPlotArea area;
    area.setChartArea(&chart);
    area.setStyle(chart.style);
    FCPlotAreaStyle* s = chart.style->plotAreaStyle;
    s->plotStyles.append(fcCreatePlotStyle(s, kFCPlotColumn));
    s->plotStyles.append(fcCreatePlotStyle(s, kFCPlotArea));
    // A style of a plot type no kind is built for (a stored file can hold
    // any type) makes no entry; the list holds no null.
    s->plotStyles.data[1]->plotType = 99;
    area.createPlots();
    ASSERT_EQ(area.plots.count, 1);
    EXPECT_EQ(area.plots.data[0]->style, s->plotStyles.data[0]);

    // Plots the area holds are deleted by the next creation and by the
    // destructor (the leak checker sees one left behind).
    area.plots.append(new TestPlot(&area, s->plotStyles.data[0]));
    area.plots.append(new TestPlot(&area, s->plotStyles.data[1]));
    area.createPlots();
    EXPECT_EQ(area.plots.count, 1);
    area.plots.append(new TestPlot(&area, s->plotStyles.data[0]));

    EXPECT_EQ(area.plots.data[0]->getChartSelRep(), nullptr);
    for (int which = -1; which <= 4; ++which)
        EXPECT_FALSE(area.isAxisUsed(which)) << which;
    area.vAxis2.plots.append(area.plots.data[0]);
    area.hAxis1.plots.append(area.plots.data[0]);
    EXPECT_FALSE(area.isAxisUsed(kFCAxisV1));
    EXPECT_TRUE(area.isAxisUsed(kFCAxisV2));
    EXPECT_TRUE(area.isAxisUsed(kFCAxisH1));
    EXPECT_FALSE(area.isAxisUsed(kFCAxisH2));
    EXPECT_FALSE(area.isAxisUsed(7));
}

namespace {

// A plot kind that leaves one node per pass in the scene, tagged
// 1000 x id + pass (pass 4: labels), and counts its builds.
class PassPlot : public FCPlot {
public:
    int id;
    int builds = 0;
    FCNodesArray passNodes;

    PassPlot(FCPlotArea* owner, FCPlotStyle* plotStyle, int id_) : FCPlot(owner, plotStyle), id(id_) {}
    void build(FCData*, FGScene*, bool, bool) override { ++builds; }
    void addToScenePass1(FGScene* scene) override { mark(scene, 1); }
    void addToScenePass2(FGScene* scene) override { mark(scene, 2); }
    void addToScenePass3(FGScene* scene) override { mark(scene, 3); }
    void addLabelsToScene(FGScene* scene) override { mark(scene, 4); }

private:
    void mark(FGScene* scene, int pass)
    {
        FGNode* node = passNodes.addNode();
        node->tag = 1000 * id + pass;
        scene->addChild(node);
    }
};

// A chart area with plot styles of the given types (and secondary-axis
// flags), each holding one series, and a PassPlot per style in the plot
// area (ids 1, 2, ...).
struct PlotAreaChart {
    FCChartArea chart;
    FCPlotArea& area;
    FCPlotAreaStyle& style;

    explicit PlotAreaChart(std::vector<std::pair<int32_t, bool>> const& kinds)
        : area(*chart.plotArea), style(*chart.style->plotAreaStyle)
    {
        for (size_t i = 0; i < kinds.size(); ++i) {
            FCPlotStyle* ps = fcCreatePlotStyle(&style, kinds[i].first);
            ps->secondaryAxis = kinds[i].second;
            ps->addSeries(int(i));
            style.plotStyles.append(ps);
            area.plots.append(new PassPlot(&area, ps, int(i) + 1));
        }
        style.ensureSeriesStyles(int(kinds.size()));
    }

    PassPlot& plot(int i) { return *static_cast<PassPlot*>(area.plots.data[i]); }
};

// The tags of the scene root's children in order; a clip layer's children
// follow its tag, closed by its tag negated.
std::vector<int> rootTags(FGScene& scene)
{
    std::vector<int> tags;
    for (int i = 0; i < scene.root->children.count; ++i) {
        FGNode const* node = scene.root->children.data[i];
        if (!node)
            continue;
        tags.push_back(node->tag);
        if (!node->clipLayer)
            continue;
        for (int k = 0; k < node->children.count; ++k) {
            if (node->children.data[k])
                tags.push_back(node->children.data[k]->tag);
        }
        tags.push_back(-node->tag);
    }
    return tags;
}

// Axis names for the assignment table: 0 none, 1 hAxis1, 2 hAxis2, 3 vAxis1,
// 4 vAxis2.
int axisName(FCPlotArea const& area, FCAxis const* axis)
{
    if (!axis)
        return 0;
    if (axis == &area.hAxis1)
        return 1;
    if (axis == &area.hAxis2)
        return 2;
    if (axis == &area.vAxis1)
        return 3;
    return axis == &area.vAxis2 ? 4 : -1;
}

} // namespace

// Plots take the axes by kind, in list order.
TEST(FCPlotArea, AssignAxes)
{
    struct Expected {
        int h, v, category, value;
    };
    struct Case {
        char const* name;
        std::vector<std::pair<int32_t, bool>> kinds;
        std::vector<Expected> plots;
        bool used[4]; // hAxis1, hAxis2, vAxis1, vAxis2
    };
    Case cases[] = {
        {"column", {{kFCPlotColumn, false}}, {{1, 3, 1, 3}}, {true, false, true, false}},
        // The column took vAxis1 for values: the bar's categories go to
        // vAxis2, its values to hAxis2.
        {"column+bar",
         {{kFCPlotColumn, false}, {kFCPlotBar, false}},
         {{1, 3, 1, 3}, {2, 4, 4, 2}},
         {true, true, true, true}},
        {"xy+column", {{kFCPlotXY, false}, {kFCPlotColumn, false}}, {{1, 3, 0, 3}, {2, 3, 2, 3}},
         {true, true, true, false}},
        {"column+xy", {{kFCPlotColumn, false}, {kFCPlotXY, false}}, {{1, 3, 1, 3}, {2, 3, 0, 3}},
         {true, true, true, false}},
        {"secondary column", {{kFCPlotColumn, true}}, {{1, 4, 1, 4}}, {true, false, false, true}},
        {"bar on its secondary axis", {{kFCPlotBar, true}}, {{2, 3, 3, 2}}, {false, true, true, false}},
        {"pie", {{kFCPlotPie, false}}, {{0, 0, 0, 0}}, {false, false, false, false}},
        // The bar shares hAxis2 with the XY plot's values and takes vAxis2
        // for its categories: vAxis1 already holds values.
        {"column+xy+bar",
         {{kFCPlotColumn, false}, {kFCPlotXY, false}, {kFCPlotBar, false}},
         {{1, 3, 1, 3}, {2, 3, 0, 3}, {2, 4, 4, 2}},
         {true, true, true, true}},
    };
    for (Case const& c : cases) {
        PlotAreaChart chart(c.kinds);
        chart.area.assignAxes();
        for (size_t i = 0; i < c.plots.size(); ++i) {
            FCPlot& plot = chart.plot(int(i));
            EXPECT_EQ(axisName(chart.area, plot.hAxis), c.plots[i].h) << c.name << " plot " << i;
            EXPECT_EQ(axisName(chart.area, plot.vAxis), c.plots[i].v) << c.name << " plot " << i;
            EXPECT_EQ(axisName(chart.area, plot.categoryAxis), c.plots[i].category) << c.name << " plot " << i;
            EXPECT_EQ(axisName(chart.area, plot.valueAxis), c.plots[i].value) << c.name << " plot " << i;
        }
        FCAxis* axes[4] = {&chart.area.hAxis1, &chart.area.hAxis2, &chart.area.vAxis1, &chart.area.vAxis2};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(axes[k]->plots.count > 0, c.used[k]) << c.name << " axis " << k;
            EXPECT_EQ(axes[k]->style->inUse, c.used[k]) << c.name << " axis " << k;
        }
        EXPECT_EQ(chart.area.isAxisUsed(kFCAxisH1), c.used[0]) << c.name;
        EXPECT_EQ(chart.area.isAxisUsed(kFCAxisV2), c.used[3]) << c.name;
        // The primary styles count as configured once their direction is used.
        EXPECT_EQ(chart.style.hAxis1Style.enabled, c.used[0] || c.used[1]) << c.name;
        EXPECT_EQ(chart.style.vAxis1Style.enabled, c.used[2] || c.used[3]) << c.name;
    }
}

// A used secondary axis without settings of its own takes the primary's
// look; a used primary without them takes a configured secondary's.
TEST(FCPlotArea, AxisStylesShareTheirLook)
{
    {
        PlotAreaChart chart({{kFCPlotColumn, true}});
        chart.style.vAxis1Style.titleGap = 345;
        chart.style.vAxis2Style.titleGap = 7;
        chart.area.assignAxes();
        EXPECT_EQ(chart.style.vAxis2Style.titleGap, 345);
        EXPECT_TRUE(chart.style.vAxis2Style.enabled);
        EXPECT_TRUE(chart.style.vAxis2Style.inUse);
        EXPECT_FALSE(chart.style.vAxis1Style.inUse);
        // Once configured, it keeps its own.
        chart.style.vAxis2Style.titleGap = 9;
        chart.area.assignAxes();
        EXPECT_EQ(chart.style.vAxis2Style.titleGap, 9);
    }
    {
        PlotAreaChart chart({{kFCPlotColumn, false}});
        chart.style.hAxis1Style.enabled = false;
        chart.style.hAxis1Style.titleGap = 11;
        chart.style.hAxis2Style.enabled = true;
        chart.style.hAxis2Style.titleGap = 222;
        chart.area.assignAxes();
        EXPECT_EQ(chart.style.hAxis1Style.titleGap, 222);
        EXPECT_TRUE(chart.style.hAxis1Style.enabled);
        EXPECT_TRUE(chart.style.hAxis1Style.inUse); // kept by the copy
    }
}

// The layout of a pie alone uses no axis: the inner rectangle is the
// element rectangle. With axes the inner rectangle lies inside it, and an
// axis title takes a strip at its side.
TEST(FCPlotArea, LayoutRectangles)
{
    {
        PlotAreaChart chart({{kFCPlotPie, false}});
        FCData data;
        fillValues(data.newSeries()->y, {1, 2, 3});
        chart.area.left = 100;
        chart.area.right = 5099;
        chart.area.top = 200;
        chart.area.bottom = 3199;
        chart.area.layout(&data);
        EXPECT_EQ(chart.area.inner, FGRect(100, 5099, 200, 3199));
    }
    FGRect inners[2];
    for (int titled = 0; titled < 2; ++titled) {
        PlotAreaChart chart({{kFCPlotColumn, false}});
        FCData data;
        fillValues(data.newSeries()->y, {1, 2, 3, 4});
        if (titled)
            chart.chart.style->setAxisTitle(2, ZBStringW(L"Months"));
        chart.area.left = 0;
        chart.area.right = 11999;
        chart.area.top = 0;
        chart.area.bottom = 5999;
        chart.area.layout(&data);
        FGRect inner = chart.area.inner;
        inners[titled] = inner;
        EXPECT_GT(inner.xmin, 0);
        EXPECT_LE(inner.xmax, 11999);
        EXPECT_GE(inner.ymin, 0);
        EXPECT_LT(inner.ymax, 5999);
        EXPECT_EQ(chart.area.hAxis1.start, inner.xmin);
        EXPECT_EQ(chart.area.hAxis1.end, inner.xmax);
        EXPECT_EQ(chart.area.vAxis1.start, inner.ymin);
        EXPECT_EQ(chart.area.vAxis1.end, inner.ymax);
        EXPECT_FALSE(chart.area.hAxis1.farSide);
        if (titled) {
            FCHAxis& h = chart.area.hAxis1;
            ASSERT_GT(h.titleHeight, 0);
            EXPECT_EQ(h.titleRect.ymax, 5998);
            EXPECT_EQ(h.titleRect.ymin, 5999 - h.titleHeight);
            EXPECT_EQ(h.titleRect.xmin, (inner.xmin + inner.xmax) / 2 - h.titleWidth / 2);
            EXPECT_EQ(h.titleRect.xmax, h.titleRect.xmin + h.titleWidth - 1);
            EXPECT_EQ(inners[0].ymax - inners[1].ymax, h.titleHeight + h.style->titleGap);
        }
    }
}

// A primary axis meeting its crossing axis at the far end moves to the far
// side; a secondary axis on top of the visible primary is hidden.
TEST(FCPlotArea, AxisSidesAndHiddenSecondary)
{
    {
        PlotAreaChart chart({{kFCPlotColumn, false}});
        FCData data;
        fillValues(data.newSeries()->y, {-1, -2, -3});
        chart.area.right = 11999;
        chart.area.bottom = 5999;
        chart.area.layout(&data);
        FCAxisStyle& v = chart.style.vAxis1Style;
        ASSERT_LT(std::fabs(v.maximum - v.primaryCrossing), v.majorStep / 100);
        EXPECT_TRUE(chart.area.hAxis1.farSide);
    }
    {
        // Two column plots, the second on the secondary axis: vAxis2 is
        // used with hAxis1 as crossing axis. Both meet it at the ends their
        // styles give; when both meet it at the same end, the secondary is
        // hidden.
        PlotAreaChart chart({{kFCPlotColumn, false}, {kFCPlotColumn, true}});
        FCData data;
        fillValues(data.newSeries()->y, {1, 2, 3});
        fillValues(data.newSeries()->y, {4, 5, 6});
        chart.area.right = 11999;
        chart.area.bottom = 5999;
        chart.area.layout(&data);
        EXPECT_FALSE(chart.area.vAxis1.farSide);
        EXPECT_TRUE(chart.area.vAxis2.farSide);
        EXPECT_TRUE(chart.area.vAxis2.shown);
        EXPECT_LT(chart.area.vAxis1.position, chart.area.vAxis2.position);
    }
}

// Drawing order: background, grid, plots below the axes (area, pie,
// bubble, column, bar; list order within a type), axes, pass 3 of those,
// then all passes of line and XY plots; labels in the same plot order.
TEST(FCPlotArea, SceneOrder)
{
    PlotAreaChart chart({{kFCPlotLine, false}, {kFCPlotColumn, false}, {kFCPlotArea, false}, {kFCPlotColumn, false}});
    FCData data;
    for (int s = 0; s < 4; ++s)
        fillValues(data.newSeries()->y, {1, 2, 3});
    chart.area.right = 11999;
    chart.area.bottom = 5999;
    chart.area.layout(&data);
    FGScene& scene = *chart.chart.scene;
    chart.area.build(&data, &scene, false, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chart.plot(i).builds, 1) << i;
    ZBTArray<FCPlot*> order;
    int position = 0;
    chart.area.addToScene(&scene, order, nullptr, &position);
    ASSERT_EQ(order.count, 4);
    // area (3), columns (2, 4), line (1)
    EXPECT_EQ(order.data[0], &chart.plot(2));
    EXPECT_EQ(order.data[1], &chart.plot(1));
    EXPECT_EQ(order.data[2], &chart.plot(3));
    EXPECT_EQ(order.data[3], &chart.plot(0));
    chart.area.addLabelsToScene(&scene, order, nullptr, &position);
    std::vector<int> tags = rootTags(scene);
    std::vector<int> withoutAxes;
    for (int tag : tags) {
        if (tag == 8 || tag == 9 || tag == -9 || tag >= 1000)
            withoutAxes.push_back(tag);
    }
    // The first two passes of the plots below the axes in one clip layer,
    // those of the line in one of its own; markers and labels outside.
    std::vector<int> expected = {8,  9,    3001, 3002, 2001, 2002, 4001, 4002, -9,   3003, 2003, 4003,
                                 9,  1001, 1002, -9,   1003, 3004, 2004, 4004, 1004};
    EXPECT_EQ(withoutAxes, expected);
    // Each layer holds the inner rectangle, edges included.
    for (int i = 0; i < scene.root->children.count; ++i) {
        FGNode const* node = scene.root->children.data[i];
        if (!node || node->tag != 9)
            continue;
        EXPECT_TRUE(node->clipLayer);
        FGShape const* box = static_cast<FGShape const*>(node->content);
        EXPECT_EQ(box->bounds.xmin, chart.area.inner.xmin);
        EXPECT_EQ(box->bounds.xmax, chart.area.inner.xmax + 1);
        EXPECT_EQ(box->bounds.ymin, chart.area.inner.ymin);
        EXPECT_EQ(box->bounds.ymax, chart.area.inner.ymax + 1);
    }
    EXPECT_EQ(chart.area.clipLayers.count, 2);
    // A second pass makes new layers; the plots' nodes of the first leave
    // the old ones, and those of the second outlive the new ones.
    scene.detachAll();
    chart.area.addToScene(&scene, order, nullptr, &position);
    EXPECT_EQ(chart.area.clipLayers.count, 2);
    FCNodesArray const& nodes = chart.plot(2).passNodes;
    ASSERT_EQ(nodes.count, 7); // passes 1 to 3 and the labels, then passes 1 to 3
    EXPECT_EQ(nodes.data[0]->parent, nullptr);
    EXPECT_EQ(nodes.data[4]->parent, chart.area.clipLayers.data[0]);
    chart.area.deleteClipLayers();
    EXPECT_EQ(nodes.data[4]->parent, nullptr);
    // The plot-area background sits at the inner rectangle's corner.
    FGNode* background = chart.area.background;
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->position.value.x, float(chart.area.inner.xmin));
    EXPECT_EQ(background->position.value.y, float(chart.area.inner.ymin));
}

// A plot that lacks an axis its style needs is not built; a plot area
// without fill and border has no background.
TEST(FCPlotArea, UnbuiltPlotsAndNoBackground)
{
    PlotAreaChart chart({{kFCPlotColumn, false}});
    chart.style.border.kind = 0;
    FCData data;
    fillValues(data.newSeries()->y, {1, 2});
    chart.area.right = 11999;
    chart.area.bottom = 5999;
    chart.area.layout(&data);
    chart.plot(0).hAxis = nullptr;
    FGScene& scene = *chart.chart.scene;
    chart.area.build(&data, &scene, false, false);
    EXPECT_EQ(chart.plot(0).builds, 0);
    EXPECT_EQ(chart.area.background, nullptr);
    ZBTArray<FCPlot*> order;
    chart.area.addToScene(&scene, order, nullptr, nullptr);
    for (int tag : rootTags(scene))
        EXPECT_NE(tag, 8);
    // A fill alone makes the background.
    chart.style.fill.type = kFCFillSolid;
    chart.area.buildBackground(&scene, false);
    EXPECT_NE(chart.area.background, nullptr);
}

// The background fades in with the plot area's fade when animating.
TEST(FCPlotArea, BackgroundFade)
{
    for (int animate = 0; animate < 2; ++animate) {
        PlotAreaChart chart({{kFCPlotColumn, false}});
        chart.style.animKind = 2;
        chart.style.animStart = 0.5f;
        chart.style.animEnd = 1.5f;
        chart.area.inner = FGRect(100, 1099, 100, 599);
        chart.area.buildBackground(chart.chart.scene, animate != 0);
        FGNode* node = chart.area.background;
        ASSERT_NE(node, nullptr);
        float alpha = -1;
        EXPECT_EQ(node->getAlphaAt(1.0f, alpha), animate != 0);
        EXPECT_EQ(node->visible.isAnimated(), animate != 0);
        if (animate) {
            EXPECT_NEAR(alpha, 0.5f, 1e-4);
            node->visible._setTime(0.25f);
            EXPECT_FALSE(node->visible.value);
            node->visible._setTime(0.75f);
            EXPECT_TRUE(node->visible.value);
        }
    }
}

// The chart's selection outlines get the series of the drawn plots, the
// top-most series first.
TEST(FCPlotArea, SeriesOrderOfTheSelectionOutlines)
{
    PlotAreaChart chart({{kFCPlotColumn, false}, {kFCPlotLine, false}});
    chart.style.plotStyles.data[0]->addSeries(1);
    chart.style.plotStyles.data[1]->setSeries(2);
    chart.chart.selectionReps = new FCChartSelRep();
    chart.chart.selectionReps->seriesOrder.append(9);
    ZBTArray<FCPlot*> order;
    chart.area.addToScene(chart.chart.scene, order, nullptr, nullptr);
    ZBTArray<int>& list = chart.chart.selectionReps->seriesOrder;
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.data[0], 2);
    EXPECT_EQ(list.data[1], 1);
    EXPECT_EQ(list.data[2], 0);
    chart.area.deletePlots();
    chart.area.addToScene(chart.chart.scene, order, nullptr, nullptr);
    EXPECT_EQ(list.count, 0);
}

// Category names at a line inside the plot stand outside the plot at its
// edge wherever a plot draws past the line on their side, on whichever of
// its value axes; beside the line they keep within the line's ends.
TEST(FCPlotArea, NamesBesideALineInsideThePlot)
{
    double const none = std::nan("");
    struct Case {
        char const* name;
        std::vector<std::pair<int32_t, bool>> kinds; // one series each
        std::vector<std::vector<double>> values;     // of each series
        bool stacked;        // the first plot's series stacked (the first plot takes every series)
        double minimum;      // fixed minimum of vAxis1 (hAxis1 for bars), or none
        double crossing;     // fixed crossing of vAxis1, or none
        bool outside;
    } const cases[] = {
        {"columns below the line", {{kFCPlotColumn, false}}, {{120, -80, 60}}, false, none, none, true},
        {"columns above a scale below 0", {{kFCPlotColumn, false}}, {{120, 80, 60}}, false, -100, none, false},
        {"bars left of the line", {{kFCPlotBar, false}}, {{120, -80, 60}}, false, none, none, true},
        {"bars right of a scale below 0", {{kFCPlotBar, false}}, {{120, 80, 60}}, false, -100, none, false},
        {"areas below the line", {{kFCPlotArea, false}}, {{5, -3, 4}}, false, none, none, true},
        {"a line below the line", {{kFCPlotLine, false}}, {{-5, 3, 4}}, false, none, none, true},
        // The second plot's values, on the second value axis, stand below
        // the first axis' line though none is below 0 on the first axis.
        {"a line on the second value axis",
         {{kFCPlotColumn, false}, {kFCPlotLine, true}},
         {{1, 2, 3}, {-50, -60, -70}},
         false, -100, none, true},
        {"a line on the second value axis above the line",
         {{kFCPlotColumn, false}, {kFCPlotLine, true}},
         {{1, 2, 3}, {50, 60, 70}},
         false, -100, none, false},
        // Stacked columns start at 0, below a line crossing at 50.
        {"stacked columns and a crossing above 0", {{kFCPlotColumn, false}}, {{60, 70, 65}, {20, 10, 15}}, true, none,
         50, true},
        {"columns and a crossing above 0", {{kFCPlotColumn, false}}, {{60, 70, 65}, {70, 80, 75}}, false, none,
         50, false},
    };
    for (Case const& c : cases) {
        PlotAreaChart chart(c.kinds);
        FCData data;
        wchar_t const* names[] = {L"North", L"South", L"East"};
        data.setCategories(names, int(c.values[0].size()));
        for (std::vector<double> const& v : c.values)
            fillValues(data.newSeries()->y, v);
        FCPlotStyle* first = chart.style.plotStyles.data[0];
        for (size_t s = c.kinds.size(); s < c.values.size(); ++s)
            first->addSeries(int(s));
        chart.style.ensureSeriesStyles(int(c.values.size()));
        if (c.stacked)
            static_cast<FCPlotColumnStyle*>(first)->stacked = true;
        bool bars = c.kinds[0].first == kFCPlotBar;
        FCAxisStyle& values = bars ? chart.style.hAxis1Style : chart.style.vAxis1Style;
        if (!std::isnan(c.minimum)) {
            values.fixedMinimum = true;
            values.minimum = c.minimum;
        }
        if (!std::isnan(c.crossing)) {
            values.fixedCrossing = true;
            values.crossingValue = c.crossing;
        }
        chart.area.right = 11999;
        chart.area.bottom = 8999;
        chart.area.layout(&data);
        FCAxis& names_ = bars ? static_cast<FCAxis&>(chart.area.vAxis1) : chart.area.hAxis1;
        FCAxis* crossing = bars ? static_cast<FCAxis*>(&chart.area.hAxis1) : &chart.area.vAxis1;
        ASSERT_TRUE(names_.categoryAxis) << c.name;
        ASSERT_TRUE(names_.labelsAtLine(crossing)) << c.name;
        EXPECT_EQ(names_.labelsOutside, c.outside) << c.name;
        ASSERT_EQ(names_.labels.count, 3) << c.name;
        FGRect const& inner = chart.area.inner;
        for (int i = 0; i < names_.labels.count; ++i) {
            FCAxis::AxisLabel const& label = *names_.labels.data[i];
            if (label.hidden)
                continue;
            if (c.outside) {
                // At the plot's edge, below it or left of it.
                if (bars)
                    EXPECT_LT(label.right, inner.xmin) << c.name << " " << i;
                else
                    EXPECT_GT(label.top, inner.ymax) << c.name << " " << i;
                continue;
            }
            // Beside the line, on the labels' side, within its ends.
            if (bars) {
                EXPECT_LT(label.right, chart.area.vAxis1.position) << c.name << " " << i;
                EXPECT_GT(label.left, inner.xmin) << c.name << " " << i;
                EXPECT_GE(label.top, inner.ymin) << c.name << " " << i;
                EXPECT_LE(label.bottom, inner.ymax) << c.name << " " << i;
            } else {
                EXPECT_GT(label.top, chart.area.hAxis1.position) << c.name << " " << i;
                EXPECT_LT(label.top, inner.ymax) << c.name << " " << i;
                EXPECT_GE(label.left, inner.xmin) << c.name << " " << i;
                EXPECT_LE(label.right, inner.xmax) << c.name << " " << i;
            }
        }
    }
}
