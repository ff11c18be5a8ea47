// The plot kinds by plot type. Each kind joins this table when it is built;
// until then its type makes no plot, and the plot area lists none for it.
#include "chart/layout/plots/plot.h"

#include "chart/layout/plots/plot_bar.h"
#include "chart/layout/plots/plot_bubble.h"
#include "chart/layout/plots/plot_column.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/plot_pie.h"
#include "chart/layout/plots/plot_zone.h"
#include "chart/layout/plots/plot_xy.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"

FCPlot* fcCreatePlot(FCPlotArea* owner, FCPlotStyle* style)
{
    if (!style)
        return nullptr;
    switch (style->plotType) {
    case kFCPlotColumn:
        return new FCPlotColumn(owner, static_cast<FCPlotColumnStyle*>(style));
    case kFCPlotLine:
        return new FCPlotLine(owner, static_cast<FCPlotLineStyle*>(style));
    case kFCPlotPie:
        return new FCPlotPie(owner, static_cast<FCPlotPieStyle*>(style));
    case kFCPlotBar:
        return new FCPlotBar(owner, static_cast<FCPlotBarStyle*>(style));
    case kFCPlotArea:
        return new FCPlotZone(owner, static_cast<FCPlotZoneStyle*>(style));
    case kFCPlotXY:
        return new FCPlotXY(owner, static_cast<FCPlotXYStyle*>(style));
    case kFCPlotBubble:
        return new FCPlotBubble(owner, static_cast<FCPlotBubbleStyle*>(style));
    default:
        return nullptr;
    }
}
