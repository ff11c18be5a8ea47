// A chart made in process from data text as the command line makes it: the
// text goes through the command line's own import, and the chart's series
// are assigned to its plots and given their styles.
#ifndef KLV_TESTS_APP_CLI_TEST_CHART_H
#define KLV_TESTS_APP_CLI_TEST_CHART_H

#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/series_style.h"
#include "scene/bitmap.h"

struct TestChart {
    FCChartArea area;
    FCRawSheet sheet;
    FCRSDataSource source;
    FCData data;

    // Sizes the chart (twips), gives it the chart type and imports rows;
    // true when the data holds seriesCount series.
    bool make(int32_t width, int32_t height, int32_t chartType, int32_t subType, int seriesCount,
              wchar_t const* rows)
    {
        FCChartAreaStyle& style = *area.style;
        style.setSize(width, height, false);
        style.applyChartType(chartType, subType, 0, seriesCount);
        FCGenCmdLine record;
        record.dataString = ZBStringW(rows);
        record.dataStringGiven = true;
        if (!fcGenImportData(record, sheet, style.plotAreaStyle, nullptr))
            return false;
        source.buildRefs(&sheet, &style);
        data.setFromDataSource(&source, &sheet, false);
        area.assignSeriesToPlots(data.series.count, &data);
        style.plotAreaStyle->ensureSeriesStyles(data.series.count);
        return data.series.count == seriesCount;
    }

    // Series i's own style, to be changed for that series alone.
    FCSeriesStyle& series(int i) { return *area.style->plotAreaStyle->ownSeriesStyle(i); }
};

// Makes the fill a two-stop gradient of the type and direction, from one
// colour at ratio 0 to the other at 255.
inline void setGradient(FCFillStyle& fill, int32_t type, int32_t direction, FCColor from, FCColor to)
{
    fill.type = type;
    fill.direction = direction;
    fill.stopCount = 2;
    fill.stopColors[0] = from;
    fill.stopColors[1] = to;
    fill.stopRatios[0] = 0;
    fill.stopRatios[1] = 255;
}

// Gives the chart the picture (its pixels kept as they are, not made a JPEG)
// and makes it the plot area's fill; the picture's index, or -1 when the
// chart did not take it.
inline int fillPlotWithPicture(FCChartArea& area, ZBPicture* picture)
{
    int index = area.addPicture(picture);
    FGPicture* entry = area.getPicture(index);
    if (!entry)
        return -1;
    entry->useJPEG = 0;
    FCFillStyle& plot = area.style->plotAreaStyle->fill;
    plot.type = kFCFillBitmap;
    plot.bitmapId = index;
    return index;
}

#endif
