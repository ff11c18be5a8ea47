// The generator's calls into the chart build. Filling chart data from a
// data source belongs to the data import, which the chart document does not
// offer yet; until it does, an imported text file changes no data.
#include "app/api/gen.h"

#include "chart/document/chart_area.h"

void fcGenAssignSeriesToPlots(FCChartArea* area, int seriesCount, FCData* data)
{
    if (area)
        area->assignSeriesToPlots(seriesCount, data);
}

void fcGenBuildScene(FCChartArea* area, FCData* data, bool noAnimation)
{
    if (area)
        area->buildScene(data, noAnimation);
}

void fcGenSetDataFromSource(FCData*, FCRSDataSource*, FCRawSheet*)
{
}
