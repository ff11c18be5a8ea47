// The chart-area style applying a style pack: a chart's looks carried
// through a stored pack onto another chart, looks scaled to another size,
// and chart types set up with a pack.
#include "chart/document/chart_area_style.h"

#include <gtest/gtest.h>

#include "chart/annotations/annots_list.h"
#include "chart/layout/chart_packs.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/pack_fixtures.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_records.h"
#include "io/memory_streams.h"

namespace {

// Reduces a chart's look to the bytes writeLook emits, so one comparison covers each value in that
// record. The bytes are copied into the returned vector because the stream is local to this
// function.
RecordBytes chartLook(FCChartAreaStyle const& style)
{
    ZBOutMemStream out;
    style.writeLook(out);
    return RecordBytes(out.data, out.data + out.size);
}

// Does the same for a plot area on its own, so that a mismatch below it can be told from one in
// the chart's own values.
RecordBytes areaLook(FCPlotAreaStyle const& style)
{
    ZBOutMemStream out;
    style.writeLook(out);
    return RecordBytes(out.data, out.data + out.size);
}

// The pack of a chart, stored and read back.
void storedPack(FCChartAreaStyle const& chart, FCChartPack& back)
{
    FCChartPack pack;
    pack.setFromChartStyle(&chart, false);
    // Name and id are set after the look is taken from the chart. A test can then recognise them
    // on the target chart as values that came through the pack.
    pack.name = ZBStringW(L"Stored");
    pack.id.data1 = 99;
    ZBOutMemStream out;
    pack.write(out);
    ZBInMemStream in(out.data, out.size);
    back.read(in);
    // A fatal check in a helper leaves the helper, not the test that called it. After a failed
    // read the caller goes on with whatever `back` holds.
    ASSERT_EQ(in.getError(), kZBOSOk);
}

} // namespace

TEST(ChartAreaStylePacks, LooksTravelThroughAStoredPack)
{
    FCChartAreaStyle first;
    makePackChart(first, true);
    FCChartPack pack;
    storedPack(first, pack);

    FCChartAreaStyle second;
    // The target gets its plots and series before copyStyle runs, so the pack has something to
    // apply its looks to. The title is set to show that copyStyle leaves a chart's texts alone.
    addPackPlots(*second.plotAreaStyle, true);
    second.title = ZBStringW(L"Keep");
    second.copyStyle(&pack);

    EXPECT_EQ(second.name, ZBStringW(L"Stored"));
    EXPECT_EQ(second.identifier.data1, 99u);
    EXPECT_EQ(second.title, ZBStringW(L"Keep"));
    EXPECT_EQ(chartLook(second), chartLook(first));
    EXPECT_EQ(recordOf(*second.titleStyle), recordOf(*first.titleStyle));
    EXPECT_EQ(recordOf(*second.legendStyle), recordOf(*first.legendStyle));
    FCPlotAreaStyle const& a = *first.plotAreaStyle;
    FCPlotAreaStyle const& b = *second.plotAreaStyle;
    EXPECT_EQ(areaLook(b), areaLook(a));
    EXPECT_EQ(recordOf(b.gridLines[0]), recordOf(a.gridLines[0]));
    EXPECT_EQ(recordOf(b.gridLines[1]), recordOf(a.gridLines[1]));
    // The four axes are paired by position in both arrays, so the index in a failure message names
    // the same axis on both sides.
    FCAxisStyle const* axesA[] = {&a.hAxis1Style, &a.hAxis2Style, &a.vAxis1Style, &a.vAxis2Style};
    FCAxisStyle const* axesB[] = {&b.hAxis1Style, &b.hAxis2Style, &b.vAxis1Style, &b.vAxis2Style};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(recordOf(*axesB[i]), recordOf(*axesA[i])) << "axis " << i;
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(recordOf(*b.plotStyles.data[p]), recordOf(*a.plotStyles.data[p])) << "plot " << p;

    // The column series take the looks of the first two series.
    for (int k = 0; k < 2; ++k) {
        FCSeriesStyle const& from = *a.seriesStyles.data[k];
        FCSeriesStyle& to = *b.seriesStyles.data[k];
        // Outside a pie the explode value stays the series' own.
        EXPECT_EQ(to.defaultValueStyle.pie.explodePercent, 0);
        // This writes into the second chart on purpose. With the one value that is meant to differ
        // made equal, the whole value records can be compared byte for byte.
        to.defaultValueStyle.pie.explodePercent = from.defaultValueStyle.pie.explodePercent;
        EXPECT_EQ(recordOf(to.defaultValueStyle), recordOf(from.defaultValueStyle)) << k;
        EXPECT_EQ(recordOf(to.defaultLabelStyle), recordOf(from.defaultLabelStyle)) << k;
        EXPECT_EQ(recordOf(to.lineStyle), recordOf(from.lineStyle)) << k;
        EXPECT_EQ(recordOf(to.xErrorBars), recordOf(from.xErrorBars)) << k;
        EXPECT_EQ(recordOf(to.valueErrorBars), recordOf(from.valueErrorBars)) << k;
        EXPECT_EQ(to.showZoneLine, from.showZoneLine) << k;
        EXPECT_EQ(to.labelsInside, from.labelsInside) << k;
    }
    // The pie series varies through the looks of all three.
    FCSeriesStyle const& slices = *b.seriesStyles.data[2];
    // Fatal, because the loop below indexes three entries of the cycle.
    ASSERT_EQ(slices.colorCycle.count, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(recordOf(*slices.colorCycle.data[k]), recordOf(a.seriesStyles.data[k]->defaultValueStyle)) << k;
    // Besides the cycle, the pie series has one default look, and that comes from the first source
    // series.
    EXPECT_EQ(recordOf(slices.defaultValueStyle), recordOf(a.seriesStyles.data[0]->defaultValueStyle));
}

// The pack is made for 24000 x 12000 and the target keeps its default 12000 x 6000, so lengths and
// font sizes are halved on the way: a left margin of 500 arrives as 250.
TEST(ChartAreaStylePacks, LooksMadeForALargerChartAreScaled)
{
    FCChartAreaStyle large;
    makePackChart(large, false);
    large.width = 24000;
    large.height = 12000;
    FCChartPack pack;
    storedPack(large, pack);

    FCChartAreaStyle chart;
    addPackPlots(*chart.plotAreaStyle, false);
    chart.copyStyle(&pack);
    // The target's size must not follow the pack's. It is the size the looks are scaled to.
    EXPECT_EQ(chart.width, 12000);
    EXPECT_EQ(chart.height, 6000);
    EXPECT_EQ(chart.margins.left, 250);
    EXPECT_EQ(chart.titleGap, 150);
    EXPECT_EQ(chart.border.width, 15);
    EXPECT_EQ(chart.titleStyle->titleFont.size, 210);
    EXPECT_EQ(chart.plotAreaStyle->border.width, 22);
    EXPECT_EQ(chart.plotAreaStyle->hAxis1Style.majorTickLength, 45);
    FCSeriesStyle const& s = *chart.plotAreaStyle->seriesStyles.data[1];
    EXPECT_EQ(s.lineStyle.width, 13);
    EXPECT_EQ(s.defaultLabelStyle.font.size, 110);
    EXPECT_EQ(s.defaultValueStyle.frame.borders[0].width, 16);
    // The pack itself is not changed.
    EXPECT_EQ(pack.chartStyle->margins.left, 500);
    // Scaling has to work on a copy, since the same pack can be applied again to a chart of
    // another size.
    EXPECT_EQ(pack.chartStyle->width, 24000);
}

// A null pack must change nothing. A pack with a name but no chart look passes on its name, while
// the margin of 77 stays as it was.
TEST(ChartAreaStylePacks, CopyStyleWithoutALook)
{
    FCChartAreaStyle chart;
    chart.margins.left = 77;
    chart.copyStyle(nullptr);
    FCChartPack bare;
    bare.name = ZBStringW(L"Bare");
    chart.copyStyle(&bare);
    EXPECT_EQ(chart.name, ZBStringW(L"Bare"));
    EXPECT_EQ(chart.margins.left, 77);
}

TEST(ChartAreaStylePacks, ApplyChartTypeTakesThePackOnceTheSeriesExist)
{
    FCChartAreaStyle source;
    makePackChart(source, false);
    // The legend is made visible in the source, so a hidden legend further down can come from the
    // chart type's own setup and not from the pack.
    source.legendStyle->visible = true;
    FCChartPack pack;
    storedPack(source, pack);

    // A stacked column: the pack's looks, then the sub-type's label place.
    FCChartAreaStyle column;
    column.applyChartType(kFCChartColumn, 1, 0, 3, &pack);
    FCPlotAreaStyle const& area = *column.plotAreaStyle;
    ASSERT_EQ(area.seriesStyles.count, 3);
    for (int k = 0; k < 3; ++k) {
        // Three series draw on two shades, so the expected index wraps: series 0, 1 and 2 take
        // shades 0, 1 and 0.
        EXPECT_EQ(area.seriesStyles.data[k]->defaultValueStyle.frame.fill.color, packShade(k % 2)) << k;
        // The label position belongs to the sub-type and must survive the pack, which is why it is
        // set after the looks.
        EXPECT_EQ(area.seriesStyles.data[k]->labelPosition, 2) << k;
    }
    EXPECT_EQ(column.margins.left, 500);

    // Stock: the legend is hidden after the pack's legend look was taken.
    FCChartAreaStyle stock;
    stock.applyChartType(kFCChartStock, 28, 0, 3, &pack);
    EXPECT_FALSE(stock.legendStyle->visible);
    EXPECT_EQ(stock.margins.left, 500);

    // The hidden first bar keeps no frame, whatever the pack says; the bar
    // looks are derived from the column looks.
    ASSERT_NE(pack.copyPlotPack(kFCPlotBar, kFCPlotColumn), nullptr);
    // Two series show both outcomes: series 0 ends without a fill although the pack offers one,
    // and series 1 takes shade 1 as usual.
    FCChartAreaStyle bars;
    bars.applyChartType(kFCChartCombination, 36, 0, 2, &pack);
    EXPECT_EQ(bars.plotAreaStyle->seriesStyles.data[0]->defaultValueStyle.frame.fill.type, kFCFillNone);
    EXPECT_EQ(bars.plotAreaStyle->seriesStyles.data[1]->defaultValueStyle.frame.fill.color, packShade(1));
}
