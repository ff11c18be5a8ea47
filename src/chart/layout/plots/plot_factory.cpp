// The plot kinds by plot type. Each kind joins this table when it is built;
// until then its type makes no plot, and the plot area lists none for it.
#include "chart/layout/plots/plot.h"

#include "chart/styles/plot_style.h"

FCPlot* fcCreatePlot(FCPlotArea* owner, FCPlotStyle* style)
{
    (void)owner;
    if (!style)
        return nullptr;
    switch (style->plotType) {
    default:
        return nullptr;
    }
}
