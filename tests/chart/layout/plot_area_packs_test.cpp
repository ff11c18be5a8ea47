// The plot-area style applying a style pack, finding an unused series pack,
// the size ratio of packs, and trend lines taking a series pack.
#include "chart/layout/plot_area_style.h"

#include <gtest/gtest.h>

#include "chart/document/chart_area_style.h"
#include "chart/layout/chart_packs.h"
#include "chart/layout/pack_fixtures.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_records.h"
#include "chart/styles/trend_style.h"

namespace {

// A pack taken from a chart with a column and a pie plot and three series.
void makePack(FCChartPack& pack, bool withPie = true)
{
    // The source chart is local and is gone when this function returns. The tests go on reading
    // pack.chartStyle and the series packs afterwards, so the pack has to hold data of its own.
    FCChartAreaStyle chart;
    makePackChart(chart, withPie);
    pack.setFromChartStyle(&chart, false);
}

} // namespace

TEST(FCPlotAreaStylePacks, CopyStyleTakesThePlotAreaLook)
{
    FCChartPack pack;
    makePack(pack);
    FCPlotAreaStyle const& look = *pack.chartStyle->plotAreaStyle;
    FCChartAreaStyle chart;
    FCPlotAreaStyle& area = *chart.plotAreaStyle;
    area.ensureSeriesStyles(4);
    // All the flags start as true where the outcome matters: copyStyle has to switch the two
    // secondary axes off, while the primary vertical axis shows that its flag is left as it was.
    area.hAxis2Style.enabled = true;
    area.vAxis2Style.enabled = true;
    area.vAxis1Style.enabled = true;
    area.hAxis1Style.minimum = 7.0;
    area.copyStyle(&pack, look);
    EXPECT_EQ(recordOf(area.border), recordOf(look.border));
    EXPECT_EQ(recordOf(area.fill), recordOf(look.fill));
    EXPECT_EQ(recordOf(area.gridLines[0]), recordOf(look.gridLines[0]));
    EXPECT_EQ(recordOf(area.gridLines[1]), recordOf(look.gridLines[1]));
    EXPECT_EQ(area.hAxis1Style.majorTickLength, 90);
    EXPECT_EQ(area.vAxis1Style.labelFont.size, 150);
    EXPECT_EQ(area.vAxis2Style.labelGap, 55);
    // The look only: the scale stays; the secondary axes are no longer
    // enabled, the primary ones keep their flags.
    EXPECT_EQ(area.hAxis1Style.minimum, 7.0);
    EXPECT_FALSE(area.hAxis2Style.enabled);
    EXPECT_FALSE(area.vAxis2Style.enabled);
    EXPECT_TRUE(area.vAxis1Style.enabled);
    // The area held four series styles when the look was copied, and that number is now its stored
    // count.
    EXPECT_EQ(area.baseSeriesCount, 4);
    // A new area has kind 1 and an end of 0.25, so 2 and 1.5 show that the animation travels with
    // the look.
    EXPECT_EQ(area.animKind, 2);
    EXPECT_EQ(area.animEnd, 1.5f);
}

TEST(FCPlotAreaStylePacks, CopyStyleHandsEachSeriesItsPackByPosition)
{
    FCChartPack pack;
    makePack(pack);
    // Pack series looks: three per plot pack.
    FCChartAreaStyle chart;
    FCPlotAreaStyle& area = *chart.plotAreaStyle;
    FCPlotStyle* column = fcCreatePlotStyle(&area, kFCPlotColumn);
    FCPlotStyle* pie = fcCreatePlotStyle(&area, kFCPlotPie);
    FCPlotStyle* line = fcCreatePlotStyle(&area, kFCPlotLine);
    // The order matters: packs go by a series' position inside its plot, not by its index. Series
    // 4 stands first and gets pack 0, series 0 gets pack 1, series 1 gets pack 2, and series 3 at
    // position 3 wraps round to pack 0 (3 % 3).
    for (int i : {4, 0, 1, 3})
        column->addSeries(i);
    pie->addSeries(2);
    // The pack has no look for line plots, so series 5 and this plot are the part that must come
    // through unchanged.
    line->addSeries(5);
    column->overlap = 10;
    line->overlap = 10;
    area.plotStyles.append(column);
    area.plotStyles.append(pie);
    area.plotStyles.append(line);
    area.ensureSeriesStyles(6);
    // A varying column series stops varying.
    FCSeriesStyle& varying = *area.seriesStyles.data[3];
    varying.varyColors = true;
    varying.colorCycle.append(new FCValueStyle(&area));
    // Positions can share one style object. Going through ownSeriesStyle gives series 5 its own
    // copy first, so the width of 13 lands on no other series.
    area.ownSeriesStyle(5)->defaultValueStyle.line.line.width = 13;

    area.copyStyle(&pack, *pack.chartStyle->plotAreaStyle);
    FCPlotPack const* columnPack = pack.findPlotPack(kFCPlotColumn);
    FCPlotPack const* piePack = pack.findPlotPack(kFCPlotPie);
    // Column positions 0-3 hold series 4, 0, 1, 3: packs 0, 1, 2, 0.
    int const packOf[] = {1, 2, -1, 0, 0};
    // Index 2 is left out because the pie draws it; its entry in packOf is -1 and must not be used
    // as an index.
    for (int i : {0, 1, 3, 4}) {
        FCSeriesStyle const& s = *area.seriesStyles.data[i];
        FCSeriesPack const* sp = columnPack->seriesPacks.data[packOf[i]];
        EXPECT_TRUE(s.id == sp->id) << i;
        EXPECT_EQ(s.defaultValueStyle.frame.fill.color, packShade(packOf[i])) << i;
        EXPECT_FALSE(s.varyColors) << i;
        EXPECT_EQ(s.colorCycle.count, 0) << i;
    }
    // The pie series varies through all three looks.
    FCSeriesStyle const& slices = *area.seriesStyles.data[2];
    // The single pie series is at position 0, so it records the id of pack 0. Its colour cycle
    // gets one entry for each of the three series packs, with explode percentages of 5, 10 and 15.
    EXPECT_TRUE(slices.id == piePack->seriesPacks.data[0]->id);
    EXPECT_TRUE(slices.varyColors);
    ASSERT_EQ(slices.colorCycle.count, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(slices.colorCycle.data[k]->pie.explodePercent, 5 * (k + 1));
    // Plot looks come from the plot packs; a plot without one is left alone.
    EXPECT_EQ(column->overlap, 50);
    EXPECT_EQ(line->overlap, 10);
    EXPECT_EQ(area.seriesStyles.data[5]->defaultValueStyle.line.line.width, 13);
    EXPECT_TRUE(area.seriesStyles.data[5]->id == FCGuid());
}

TEST(FCPlotAreaStylePacks, CopyStyleWithAPlotPackWithoutSeriesPacksKeepsTheSeries)
{
    FCChartPack pack;
    FCChartAreaStyle source;
    addPackPlots(*source.plotAreaStyle, false);
    pack.setFromChartStyle(&source, false);
    // Clearing the plot pack leaves no series packs to hand out, so there is nothing to divide the
    // series position by. The plot look must still be applied: overlap goes from 20 to 50 while
    // the marker size of 9 stays.
    pack.findPlotPack(kFCPlotColumn)->clear();
    FCChartAreaStyle chart;
    addPackPlots(*chart.plotAreaStyle, false);
    FCPlotAreaStyle& area = *chart.plotAreaStyle;
    area.plotStyles.data[0]->overlap = 20;
    area.ownSeriesStyle(0)->defaultValueStyle.marker.size = 9;
    area.copyStyle(&pack, *pack.chartStyle->plotAreaStyle);
    EXPECT_EQ(area.plotStyles.data[0]->overlap, 50);
    EXPECT_EQ(area.seriesStyles.data[0]->defaultValueStyle.marker.size, 9);
}

TEST(FCPlotAreaStylePacks, FindUnusedSeriesPack)
{
    FCChartPack pack;
    makePack(pack, false);
    FCPlotPack* column = pack.findPlotPack(kFCPlotColumn);
    ASSERT_EQ(column->seriesPacks.count, 2);
    FCSeriesPack* first = column->seriesPacks.data[0];
    FCSeriesPack* second = column->seriesPacks.data[1];
    FCPlotPack empty(&pack, kFCPlotLine);

    FCPlotAreaStyle area;
    EXPECT_EQ(area.findUnusedSeriesPack(nullptr), nullptr);
    EXPECT_EQ(area.findUnusedSeriesPack(&empty), nullptr);
    // No series styles: the first pack.
    EXPECT_EQ(area.findUnusedSeriesPack(column), first);
    area.ensureSeriesStyles(3);
    // A pack counts as used when some series style carries its id. Series 1 takes the first pack's
    // id, so the search moves on to the second pack.
    area.ownSeriesStyle(1)->id = first->id;
    EXPECT_EQ(area.findUnusedSeriesPack(column), second);
    // Removing entry 0 moves the style with the first pack's id down to index 0, and the former
    // series 2 to index 1, where it takes the second id. The null entry appended last has to be
    // skipped by the search.
    area.removeSeriesStyle(0);
    area.seriesStyles.append(nullptr);
    area.ownSeriesStyle(1)->id = second->id;
    EXPECT_EQ(area.findUnusedSeriesPack(column), nullptr);
}

TEST(FCPlotAreaStylePacks, SizeRatioOfPacks)
{
    // The expected ratios follow from dividing own size by pack size for each side and taking the
    // smaller result. A side where either size is not above zero counts as 1. For 12000x6000
    // against 12000x3000 the sides give 1 and 2, so the ratio is 1; for -5x6000 against 24000x3000
    // they give 1 and 2 as well.
    struct Case {
        int32_t ownWidth, ownHeight, packWidth, packHeight;
        float ratio;
    } const cases[] = {
        {12000, 6000, 24000, 12000, 0.5f}, {24000, 12000, 12000, 6000, 2.0f}, {12000, 6000, 12000, 3000, 1.0f},
        {12000, 6000, 48000, 6000, 0.25f}, {12000, 6000, 0, 12000, 0.5f},    {0, 6000, 24000, 12000, 0.5f},
        {12000, 0, 0, 6000, 1.0f},         {-5, 6000, 24000, 3000, 1.0f},
    };
    for (Case const& c : cases) {
        FCChartAreaStyle own;
        own.width = c.ownWidth;
        own.height = c.ownHeight;
        FCChartPack pack;
        FCChartAreaStyle source;
        pack.setFromChartStyle(&source, false);
        // The size is set on the pack's own chart style after it was filled, since that is the
        // size the ratio is taken from.
        pack.chartStyle->width = c.packWidth;
        pack.chartStyle->height = c.packHeight;
        FCPlotPack* plot = pack.getPlotPack(kFCPlotColumn);
        EXPECT_EQ(fcPackSizeRatio(own.plotAreaStyle, plot), c.ratio) << c.ownWidth << "x" << c.ownHeight;
        // A series style without a chart, or a pack without one, keeps its
        // sizes.
        FCPlotAreaStyle alone;
        EXPECT_EQ(fcPackSizeRatio(&alone, plot), 1.0f);
        EXPECT_EQ(fcPackSizeRatio(nullptr, plot), 1.0f);
        EXPECT_EQ(fcPackSizeRatio(own.plotAreaStyle, nullptr), 1.0f);
        FCPlotPack loose(nullptr, kFCPlotColumn);
        EXPECT_EQ(fcPackSizeRatio(own.plotAreaStyle, &loose), 1.0f);
    }
}

TEST(FCPlotAreaStylePacks, ApplyPackScalesByTheSizeRatio)
{
    FCChartPack pack;
    FCChartAreaStyle source;
    makePackChart(source, true);
    // Twice the size of the receiving chart on both sides, so 12000 / 24000 and 6000 / 12000 both
    // give a ratio of 0.5.
    source.width = 24000;
    source.height = 12000;
    pack.setFromChartStyle(&source, false);
    FCPlotPack const* columnPack = pack.findPlotPack(kFCPlotColumn);
    FCPlotPack const* piePack = pack.findPlotPack(kFCPlotPie);

    FCChartAreaStyle chart; // 12000 x 6000
    chart.plotAreaStyle->ensureSeriesStyles(2);
    FCSeriesStyle& s = *chart.plotAreaStyle->seriesStyles.data[0];
    s.applyPack(columnPack->seriesPacks.data[1], columnPack);
    // Half of the border width 31 is 15.5 and is expected as 16: the integer division gives 15,
    // and 1 is added for the rounding up.
    EXPECT_EQ(s.defaultValueStyle.frame.borders[0].width, 31 / 2 + 1);
    EXPECT_EQ(s.defaultValueStyle.line.line.width, 21);
    EXPECT_EQ(s.defaultLabelStyle.font.size, 110);
    // The trend line test below takes the pack at the same position without scaling and gets 26;
    // half of that is 13.
    EXPECT_EQ(s.lineStyle.width, 13);
    EXPECT_EQ(s.xErrorBars.line.line.width, 26);
    EXPECT_EQ(s.valueErrorBars.line.line.width, 31);

    FCSeriesStyle& v = *chart.plotAreaStyle->seriesStyles.data[1];
    // With varying colours, each series pack of the pie fills one entry of the colour cycle,
    // scaled to widths 20, 21 and 22. The default value style follows the first pack and so also
    // has 20.
    v.applyPackVaryColors(piePack->seriesPacks.data[0], piePack);
    ASSERT_EQ(v.colorCycle.count, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(v.colorCycle.data[k]->line.line.width, 20 + k) << k;
    EXPECT_EQ(v.defaultValueStyle.line.line.width, 20);
}

TEST(FCPlotAreaStylePacks, TrendLinesTakeASeriesPackWithEndMarkers)
{
    FCChartPack pack;
    makePack(pack, false);
    FCPlotPack const* column = pack.findPlotPack(kFCPlotColumn);
    // This area belongs to no chart, so the size ratio is 1 and the line width arrives as the full
    // 26.
    FCPlotAreaStyle area;
    FCTrendStyle trend(&area);
    // Starting from another mode makes the change to first and last markers visible.
    trend.seriesStyle.markerMode = kFCShowMaximum;
    trend.applyPack(column->seriesPacks.data[1], column);
    EXPECT_EQ(trend.seriesStyle.markerMode, kFCShowFirstLast);
    EXPECT_TRUE(trend.seriesStyle.id == column->seriesPacks.data[1]->id);
    EXPECT_EQ(trend.seriesStyle.defaultValueStyle.frame.fill.color, packShade(1));
    EXPECT_EQ(trend.seriesStyle.lineStyle.width, 26);
}
