// The look of the bundled chart-kind samples (samples/bar.kcs, line.kcs,
// area.kcs), built in code: the chart gallery's choice of a kind for three
// series on a 640 x 480 chart, each series in its own colour (fills, series
// line and marker outline). The sample test writes the files from it; the
// chart gallery draws the other kinds with it.
#ifndef KLV_TESTS_APP_CLI_SAMPLE_CHARTS_H
#define KLV_TESTS_APP_CLI_SAMPLE_CHARTS_H

#include <cstdint>

#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"

// The three series colours of the samples.
FCColor const kSampleSeriesColours[3] = {FCColor(0xE0, 0x00, 0x00, 0xFF), FCColor(0xFF, 0x99, 0x00, 0xFF),
                                         FCColor(0x33, 0xCC, 0x33, 0xFF)};

// Sets the chart's size, applies the kind and sub-type of the chart gallery
// to three series and gives each its colour.
inline void buildSampleChart(FCChartArea& chart, int32_t chartType, int32_t subType)
{
    chart.style->setSize(12800, 9600, false);
    chart.style->applyChartType(chartType, subType, 0, 3);
    FCPlotAreaStyle* plot = chart.style->plotAreaStyle;
    for (int i = 0; i < 3 && i < plot->seriesStyles.count; ++i) {
        FCValueStyle& v = plot->seriesStyles.data[i]->defaultValueStyle;
        FCColor const& c = kSampleSeriesColours[i];
        v.frame.fill.color = c;
        v.line.line.color = c;
        v.area.fill.color = c;
        v.bubble.fill.color = c;
        v.pie.fill.color = c;
        v.marker.outline.color = c;
    }
}

#endif
