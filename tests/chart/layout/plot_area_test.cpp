#include "chart/layout/plot_area.h"

#include <gtest/gtest.h>

#include "base/number_printer_params.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/styles/plot_style.h"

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
    s->plotStyles.append(fcCreatePlotStyle(s, kFCPlotLine));
    // Plots of kinds not built in (the line) make no entries; the list
    // holds no null.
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
