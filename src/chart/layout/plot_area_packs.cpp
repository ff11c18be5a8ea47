// The plot-area style's part in applying a style pack: the look of the
// plot area, its grid lines and axes, each plot's look and each series'
// look taken from the pack.
#include "chart/layout/plot_area_style.h"

#include "chart/layout/chart_packs.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"

// Takes the parts of the look one by one and leaves the lists of plot and series styles in place.
// With a null pack only the area's own look changes; otherwise each plot's type picks the plot
// pack used for it, and a plot whose type has none keeps its look.
void FCPlotAreaStyle::copyStyle(FCChartPack const* pack, FCPlotAreaStyle const& packStyle)
{
    border = packStyle.border;
    fill = packStyle.fill;
    gridLines[0].copyStyle(packStyle.gridLines[0]);
    gridLines[1].copyStyle(packStyle.gridLines[1]);
    hAxis1Style.copyStyle(packStyle.hAxis1Style);
    hAxis2Style.copyStyle(packStyle.hAxis2Style);
    vAxis1Style.copyStyle(packStyle.vAxis1Style);
    vAxis2Style.copyStyle(packStyle.vAxis2Style);
    // A secondary axis takes the primary's look again when it is next used.
    hAxis2Style.enabled = false;
    vAxis2Style.enabled = false;
    // The present entries become the cycle for ensureSeriesStyles: with 3 styles here, a later
    // entry 4 copies entry 4 % 3 = 1.
    baseSeriesCount = seriesStyles.count;
    animKind = packStyle.animKind;
    animStart = packStyle.animStart;
    animEnd = packStyle.animEnd;
    if (!pack)
        return;

    for (int p = 0; p < plotStyles.count; ++p) {
        FCPlotStyle* plot = plotStyles.data[p];
        FCPlotPack const* plotPack = pack->findPlotPack(plot->plotType);
        if (!plotPack)
            continue;
        if (plotPack->plotStyle)
            plot->copyStyle(*plotPack->plotStyle);
        int n = plotPack->seriesPacks.count;
        if (n <= 0)
            continue;
        bool pie = plot->plotType == kFCPlotPie;
        for (int j = 0; j < plot->seriesIndices.count; ++j) {
            int series = plot->seriesIndices.data[j];
            // Entries may share one style, so each needs its own before a pack is written into it.
            FCSeriesStyle* style = ownSeriesStyle(series);
            if (!style)
                continue;
            // The pack is chosen by position within the plot, not by series number: with 3 packs
            // the fourth series listed wraps round to pack 0.
            FCSeriesPack const* seriesPack = plotPack->seriesPacks.data[j % n];
            if (pie) {
                style->applyPackVaryColors(seriesPack, plotPack);
            } else {
                style->clearVaryColors();
                style->applyPack(seriesPack, plotPack);
            }
        }
    }
}

FCSeriesPack* FCPlotAreaStyle::findUnusedSeriesPack(FCPlotPack const* plotPack) const
{
    if (!plotPack)
        return nullptr;
    for (int k = 0; k < plotPack->seriesPacks.count; ++k) {
        FCSeriesPack* pack = plotPack->seriesPacks.data[k];
        bool used = false;
        // Use is judged by id over all series styles, whichever plot draws them.
        for (int i = 0; i < seriesStyles.count && !used; ++i)
            used = seriesStyles.data[i] && seriesStyles.data[i]->id == pack->id;
        if (!used)
            return pack;
    }
    return nullptr;
}
