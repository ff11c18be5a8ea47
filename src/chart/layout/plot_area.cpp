#include "chart/layout/plot_area.h"

#include "base/number_printer_params.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot.h"
#include "chart/styles/plot_style.h"
#include "scene/node.h"

FCPlotArea::FCPlotArea()
    : chartArea(nullptr), style(nullptr), gridLines{FCGridLine(0), FCGridLine(1)}, hAxis1(true), hAxis2(false),
      vAxis1(true), vAxis2(false), background(nullptr)
{
}

FCPlotArea::~FCPlotArea()
{
    delete background;
    background = nullptr;
    deletePlots();
}

void FCPlotArea::setChartArea(FCChartArea* area)
{
    chartArea = area;
    hAxis1.setPlotArea(this);
    hAxis2.setPlotArea(this);
    vAxis1.setPlotArea(this);
    vAxis2.setPlotArea(this);
}

void FCPlotArea::setStyle(FCChartAreaStyle* chartStyle)
{
    style = chartStyle ? chartStyle->plotAreaStyle : nullptr;
    gridLines[0].style = style ? &style->gridLines[0] : nullptr;
    gridLines[1].style = style ? &style->gridLines[1] : nullptr;
    hAxis1.style = style ? &style->hAxis1Style : nullptr;
    hAxis2.style = style ? &style->hAxis2Style : nullptr;
    vAxis1.style = style ? &style->vAxis1Style : nullptr;
    vAxis2.style = style ? &style->vAxis2Style : nullptr;
}

void FCPlotArea::deletePlots()
{
    zbDestroyTArray(plots);
}

void FCPlotArea::createPlots()
{
    deletePlots();
    if (!style)
        return;
    for (int i = 0; i < style->plotStyles.count; ++i) {
        FCPlot* plot = fcCreatePlot(this, style->plotStyles.data[i]);
        // A kind without a plot adds none; the list never holds null.
        if (plot && !plots.append(plot))
            delete plot;
    }
}

bool FCPlotArea::isAxisUsed(int which) const
{
    switch (which) {
    case kFCAxisV1:
        return vAxis1.plots.count > 0;
    case kFCAxisV2:
        return vAxis2.plots.count > 0;
    case kFCAxisH1:
        return hAxis1.plots.count > 0;
    case kFCAxisH2:
        return hAxis2.plots.count > 0;
    default:
        return false;
    }
}

ZBNumberPrinterParams* FCPlotArea::getNumberParams() const
{
    return chartArea && chartArea->style ? chartArea->style->numberFormat : nullptr;
}

int32_t FCPlotArea::getLocale() const
{
    ZBNumberPrinterParams* params = getNumberParams();
    return params ? params->lcid : 0;
}

FCChartSelRep* FCPlotArea::getChartSelRep() const
{
    return chartArea ? chartArea->selectionReps : nullptr;
}
