#include <gtest/gtest.h>

#include "chart/layout/plot_area_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"

namespace {

// A plot-area style with series styles 0 .. seriesCount - 1 and one plot
// style of the given type listing series 0 .. listed - 1.
struct Chart {
    FCPlotAreaStyle area;
    FCPlotStyle* plot;

    Chart(int32_t type, int seriesCount = 1, int listed = 1)
    {
        for (int i = 0; i < seriesCount; ++i)
            area.seriesStyles.append(new FCSeriesStyle(&area));
        plot = fcCreatePlotStyle(&area, type);
        area.plotStyles.append(plot);
        for (int i = 0; i < listed; ++i)
            plot->addSeries(i);
    }

    FCSeriesStyle& series(int i) { return *area.seriesStyles.data[i]; }
};

bool markerOn(FCValueStyle const& v)
{
    return v.marker.kind != kFCMarkerNone;
}

} // namespace

TEST(ChartSubTypes, EverySubTypeReadsBackAfterEveryOther)
{
    // Per chart type: its plot type and its sub-types first to last.
    struct Case {
        int32_t chartType, plotType, first, last;
    } cases[] = {
        {0, 1, 0, 2},   {1, 4, 3, 5},   {2, 2, 6, 11},  {3, 3, 12, 13},
        {4, 5, 14, 18}, {5, 6, 19, 24}, {6, 3, 25, 26}, {7, 7, 27, 27},
    };
    for (Case const& c : cases) {
        for (int32_t from = c.first; from <= c.last; ++from) {
            for (int32_t to = c.first; to <= c.last; ++to) {
                // Two series (one for a pie, which explodes only its last),
                // the last with an own value style, so that every value
                // style of every series must agree.
                int listed = c.plotType == kFCPlotPie ? 1 : 2;
                Chart chart(c.plotType, 2, listed);
                chart.series(listed - 1).getOwnValueStyle(3);
                chart.plot->applyChartSubType(c.chartType, from, -1);
                chart.plot->applyChartSubType(c.chartType, to, -1);
                int32_t chartType = -2, subType = -2;
                chart.plot->getChartSubType(&chartType, &subType);
                EXPECT_EQ(chartType, c.chartType) << from << " -> " << to;
                EXPECT_EQ(subType, to) << from << " -> " << to;
            }
        }
    }
}

TEST(ChartSubTypes, TheDoughnutHole)
{
    // A pie applied as a doughnut and back: the hole comes and goes.
    Chart pie(kFCPlotPie);
    pie.plot->applyChartSubType(kFCChartDoughnut, 26, -1);
    EXPECT_EQ(static_cast<FCPlotPieStyle*>(pie.plot)->holeSize, 50);
    static_cast<FCPlotPieStyle*>(pie.plot)->holeSize = 30;
    pie.plot->applyChartSubType(kFCChartDoughnut, 25, -1);
    EXPECT_EQ(static_cast<FCPlotPieStyle*>(pie.plot)->holeSize, 30); // a hole is kept
    pie.plot->applyChartSubType(kFCChartPie, 12, -1);
    EXPECT_EQ(static_cast<FCPlotPieStyle*>(pie.plot)->holeSize, 0);
}

TEST(ChartSubTypes, XYLinesAndMarkers)
{
    Chart chart(kFCPlotXY);
    FCSeriesStyle& s = chart.series(0);
    FCValueStyle* own = s.getOwnValueStyle(0);
    s.defaultValueStyle.line.line.kind = 0;
    s.defaultValueStyle.line.line.width = 0;
    own->line.line.kind = 1;
    own->line.line.width = 0;

    chart.plot->applyChartSubType(kFCChartXY, 18, -1);
    EXPECT_EQ(s.defaultValueStyle.line.line.kind, 1);
    EXPECT_EQ(s.defaultValueStyle.line.line.width, 20);
    EXPECT_EQ(own->line.line.width, 20);
    EXPECT_FALSE(markerOn(s.defaultValueStyle));
    EXPECT_FALSE(markerOn(*own));
    EXPECT_EQ(s.lineKind, kFCLineStraight);

    // A line with a width keeps it; smoothing on; markers restyled on.
    s.defaultValueStyle.line.line.width = 45;
    chart.plot->applyChartSubType(kFCChartXY, 15, -1);
    EXPECT_EQ(s.defaultValueStyle.line.line.width, 45);
    EXPECT_EQ(s.lineKind, kFCLineSmooth);
    EXPECT_EQ(s.defaultValueStyle.marker.kind, kFCMarkerCircle);
    EXPECT_TRUE(s.defaultValueStyle.marker.restyle);

    // Markers only: the lines go.
    chart.plot->applyChartSubType(kFCChartXY, 14, -1);
    EXPECT_EQ(s.defaultValueStyle.line.line.kind, 0);
    EXPECT_EQ(s.lineKind, kFCLineStraight);

    // Another sub-type: straight lines on, markers left; a stepped line
    // kind stays when smoothing goes.
    s.defaultValueStyle.marker.kind = kFCMarkerStar;
    s.lineKind = 4;
    chart.plot->applyChartSubType(kFCChartXY, 3, -1);
    EXPECT_EQ(s.defaultValueStyle.line.line.kind, 1);
    EXPECT_EQ(s.defaultValueStyle.marker.kind, kFCMarkerStar);
    EXPECT_EQ(s.lineKind, 4);

    // No line and no marker shows: no sub-type.
    s.defaultValueStyle.line.line.kind = 0;
    own->line.line.kind = 0;
    s.defaultValueStyle.marker.kind = kFCMarkerNone;
    own->marker.kind = kFCMarkerNone;
    int32_t chartType = -2, subType = -2;
    EXPECT_TRUE(chart.plot->getSeriesChartSubType(0, &chartType, &subType));
    EXPECT_EQ(chartType, kFCChartXY);
    EXPECT_EQ(subType, -1);
}

TEST(ChartSubTypes, MarkersThatDrawNothingDoNotCount)
{
    Chart chart(kFCPlotLine);
    FCValueStyle& v = chart.series(0).defaultValueStyle;
    v.marker.kind = kFCMarkerSquare;
    v.marker.fill.type = kFCFillNone;
    v.marker.outline.width = 0;
    int32_t chartType = -2, subType = -2;
    chart.plot->getChartSubType(&chartType, &subType);
    EXPECT_EQ(subType, 6);
    v.marker.outline.width = 5;
    chart.plot->getChartSubType(&chartType, &subType);
    EXPECT_EQ(subType, 9);
}

TEST(ChartSubTypes, StackedColumnReadsBack)
{
    Chart chart(kFCPlotColumn);
    auto* column = static_cast<FCPlotColumnStyle*>(chart.plot);
    column->stacked = true;
    column->percentStacked = true;
    int32_t chartType = -2, subType = -2;
    chart.plot->getChartSubType(&chartType, &subType);
    EXPECT_EQ(chartType, 0);
    EXPECT_EQ(subType, 2);
    // A sub-type of another chart type changes nothing of a column.
    chart.plot->applyChartSubType(kFCChartColumn, 4, -1);
    EXPECT_TRUE(column->stacked);
    chart.plot->applyChartSubType(kFCChartStock, 28, -1);
    chart.plot->applyChartSubType(-1, 0, -1);
    EXPECT_TRUE(column->percentStacked);
}

TEST(ChartSubTypes, PieWithoutSeriesChangesOnlyTheHole)
{
    Chart chart(kFCPlotPie, 1, 0);
    chart.series(0).defaultValueStyle.pie.explodePercent = 0;
    chart.plot->applyChartSubType(kFCChartDoughnut, 26, -1);
    EXPECT_EQ(chart.series(0).defaultValueStyle.pie.explodePercent, 0);
    EXPECT_EQ(static_cast<FCPlotPieStyle*>(chart.plot)->holeSize, 50);
    int32_t chartType = -2, subType = -2;
    chart.plot->getChartSubType(&chartType, &subType);
    EXPECT_EQ(chartType, -1);
    EXPECT_EQ(subType, -1);
}

TEST(ChartSubTypes, PieExplodesOnlyTheLastSeries)
{
    Chart chart(kFCPlotPie, 2, 2);
    FCValueStyle* own = chart.series(1).getOwnValueStyle(2);
    own->pie.explodePercent = 35;
    chart.plot->applyChartSubType(kFCChartPie, 13, -1);
    EXPECT_EQ(chart.series(0).defaultValueStyle.pie.explodePercent, 0);
    EXPECT_EQ(chart.series(1).defaultValueStyle.pie.explodePercent, 20);
    EXPECT_EQ(own->pie.explodePercent, 35);
    chart.plot->applyChartSubType(kFCChartPie, 12, -1);
    EXPECT_EQ(own->pie.explodePercent, 0);
}

TEST(ChartSubTypes, OneSeriesOrAll)
{
    Chart chart(kFCPlotLine, 2, 2);
    chart.plot->applyChartSubType(kFCChartLine, 6, 1);
    EXPECT_TRUE(markerOn(chart.series(0).defaultValueStyle));
    EXPECT_FALSE(markerOn(chart.series(1).defaultValueStyle));
    int32_t chartType = -2, subType = -2;
    EXPECT_TRUE(chart.plot->getSeriesChartSubType(0, &chartType, &subType));
    EXPECT_EQ(subType, 9);
    EXPECT_TRUE(chart.plot->getSeriesChartSubType(1, &chartType, &subType));
    EXPECT_EQ(subType, 6);
    // The series disagree: the chart type stays, the sub-type is -1.
    chart.plot->getChartSubType(&chartType, &subType);
    EXPECT_EQ(chartType, kFCChartLine);
    EXPECT_EQ(subType, -1);
}

TEST(ChartSubTypes, SeriesWithoutAStyleAreSkipped)
{
    Chart chart(kFCPlotArea, 2, 0);
    chart.plot->addSeries(7);  // beyond the series styles
    chart.plot->addSeries(-3);
    chart.plot->addSeries(0);
    delete chart.area.ownSeriesStyle(1);
    chart.area.seriesStyles.data[1] = nullptr;
    chart.plot->addSeries(1);  // a null entry
    chart.plot->applyChartSubType(kFCChartArea, 23, -1);
    EXPECT_TRUE(markerOn(chart.series(0).defaultValueStyle));
    int32_t chartType = -2, subType = -2;
    EXPECT_FALSE(chart.plot->getSeriesChartSubType(7, &chartType, &subType));
    EXPECT_EQ(chartType, -1);
    EXPECT_EQ(subType, -1);
    chart.plot->getChartSubType(&chartType, &subType);
    EXPECT_EQ(chartType, kFCChartArea);
    EXPECT_EQ(subType, 23);

    // A style without an owner has no series styles to change.
    FCPlotLineStyle alone(nullptr);
    alone.addSeries(0);
    alone.applyChartSubType(kFCChartLine, 10, -1);
    EXPECT_TRUE(alone.stacked);
    alone.getChartSubType(&chartType, &subType);
    EXPECT_EQ(subType, -1);

    // A pie whose last series has no style changes only the hole.
    Chart pie(kFCPlotPie, 1, 1);
    pie.plot->addSeries(4);
    pie.plot->applyChartSubType(kFCChartDoughnut, 26, -1);
    EXPECT_EQ(pie.series(0).defaultValueStyle.pie.explodePercent, 0);
    EXPECT_EQ(static_cast<FCPlotPieStyle*>(pie.plot)->holeSize, 50);
}
