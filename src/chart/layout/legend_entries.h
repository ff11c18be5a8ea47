// The entries of the legend (legend.h), shared by its layout and its
// drawing: which mode the plot styles ask for, and a walk over the series
// entries that allocates nothing, forwards or backwards.
#ifndef KLV_CHART_LAYOUT_LEGEND_ENTRIES_H
#define KLV_CHART_LAYOUT_LEGEND_ENTRIES_H

#include <cstdint>

#include "base/wide_string.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"

class FCChartArea;
class FCData;
class FCDataSeries;
class FCSeriesStyle;

// One series entry.
struct FCLegendEntry {
    FCPlotStyle* plot;          // the plot listing the series
    FCDataSeries* series;       // the series; not null
    FCSeriesStyle* seriesStyle; // its series style; not null
    ZBStringW const* caption;   // the series caption, not empty
};

// What the legend lists.
enum FCLegendMode {
    kFCLegendListsNothing,   // no plot style, or none is listed in the legend
    kFCLegendListsCategories, // one plot style, listing by value
    kFCLegendListsSeries,
};

// A text counts as empty when its first character is 0.
inline bool fcIsEmptyText(ZBStringW const& text)
{
    return text.getChars()[0] == 0;
}

// The plot-area style of the owner's chart style; null without one.
FCPlotAreaStyle* fcLegendPlots(FCChartArea const* owner);
// The mode the plot styles ask for; kFCLegendListsNothing for null.
FCLegendMode fcLegendMode(FCPlotAreaStyle const* plots);
// True when data has a category whose text is not empty.
bool fcHasCategoryText(FCData const* data);
// Fills entry for series index of plot when it is listed: the data has
// that series, the series has a series style that shows it in the legend,
// and its caption is not empty.
bool fcLegendSeriesEntry(FCPlotAreaStyle const& plots, FCData const* data, FCPlotStyle* plot, int index,
                         FCLegendEntry& entry);

// Calls visit(entry) for every series entry: the plot styles listed in the
// legend in order and their series in order, or all of it backwards.
template <class Visit>
void fcForEachSeriesEntry(FCPlotAreaStyle const& plots, FCData const* data, bool reverse, Visit visit)
{
    int plotCount = plots.plotStyles.count;
    for (int k = 0; k < plotCount; ++k) {
        FCPlotStyle* plot = plots.plotStyles.data[reverse ? plotCount - 1 - k : k];
        if (!plot || !plot->inLegend)
            continue;
        int seriesCount = plot->seriesIndices.count;
        for (int j = 0; j < seriesCount; ++j) {
            int index = plot->seriesIndices.data[reverse ? seriesCount - 1 - j : j];
            FCLegendEntry entry;
            if (fcLegendSeriesEntry(plots, data, plot, index, entry))
                visit(entry);
        }
    }
}

#endif
