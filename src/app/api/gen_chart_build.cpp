// The generator's seam to the chart build. The chart document does not yet
// assign series to plots, build a scene from chart data or fill chart data
// from a data source; until it does, these do nothing, so a prepared chart
// keeps the scene it had and an imported text file changes no data. The
// chart build replaces each body with its one call.
#include "app/api/gen.h"

void fcGenAssignSeriesToPlots(FCChartArea*, int, FCData*)
{
}

void fcGenBuildScene(FCChartArea*, FCData*, bool, bool)
{
}

void fcGenSetDataFromSource(FCData*, FCRSDataSource*, FCRawSheet*)
{
}
