#include "chart/layout/plot_area_style.h"

#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"

FCPlotAreaStyle::FCPlotAreaStyle()
    : chartStyle(nullptr), animKind(1), animStart(0.0f), animEnd(0.25f), baseSeriesCount(0), trends(nullptr)
{
    gridLines[1].majorLines = false;
    gridLines[1].minorLines = false;
}

FCPlotAreaStyle::~FCPlotAreaStyle()
{
    zbDestroyTArray(plotStyles);
    zbDestroyTArray(seriesStyles);
}

ZBNumberPrinterParams* FCPlotAreaStyle::getNumberFormat() const
{
    // No chart style sets chartStyle yet, so no number format is reached;
    // the chart-area style's number format is returned here once it does.
    return nullptr;
}

bool FCPlotAreaStyle::getChartSize(int32_t*, int32_t*) const
{
    // No chart style sets chartStyle yet, so no size is reached.
    return false;
}
