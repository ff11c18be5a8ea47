// The generator's calls into the chart build and the data import.
#include "app/api/gen.h"

#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"

void fcGenAssignSeriesToPlots(FCChartArea* area, int seriesCount, FCData* data)
{
    if (area)
        area->assignSeriesToPlots(seriesCount, data);
}

void fcGenBuildScene(FCChartArea* area, FCData* data, bool noAnimation, bool interactive)
{
    if (area)
        area->buildScene(data, noAnimation, interactive);
}

void fcGenSetDataFromSource(FCData* data, FCRSDataSource* source, FCRawSheet* sheet)
{
    // The raw sheet supplies the series titles itself: no default captions.
    if (data)
        data->setFromDataSource(source, sheet, false);
}
