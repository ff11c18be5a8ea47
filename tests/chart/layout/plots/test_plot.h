// Test helpers of the plot base and the axes: a plot kind that builds
// nothing, and a small chart of one plot style over chart data made from
// value lists.
#ifndef KLV_TESTS_CHART_LAYOUT_PLOTS_TEST_PLOT_H
#define KLV_TESTS_CHART_LAYOUT_PLOTS_TEST_PLOT_H

#include <cmath>
#include <limits>
#include <vector>

#include "chart/document/chart_data.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"

// A plot kind that draws nothing: what the base does, alone.
class TestPlot : public FCPlot {
public:
    TestPlot(FCPlotArea* owner, FCPlotStyle* plotStyle) : FCPlot(owner, plotStyle) {}
    void build(FCData*, FGScene*, bool, bool) override {}
    void addToScenePass1(FGScene*) override {}
    void addToScenePass2(FGScene*) override {}
    void addToScenePass3(FGScene*) override {}
    void addLabelsToScene(FGScene*) override {}
};

// A missing value in the lists below.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// Fills a value list; kMissing leaves a value missing.
inline void fillValues(FCDataValues& list, std::vector<double> const& values)
{
    list.resize(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i]))
            list.values.data[i].setPresent(values[i], false);
    }
    list.updateStatistics();
}

// A new series of the data with the Y values, listed in the plot style and
// given a series style in the area; its index.
inline int addValueSeries(FCData& data, FCPlotAreaStyle& area, FCPlotStyle* plotStyle, std::vector<double> const& ys)
{
    FCDataSeries* series = data.newSeries();
    fillValues(series->y, ys);
    plotStyle->addSeries(series->index);
    area.ensureSeriesStyles(series->index + 1);
    return series->index;
}

// One plot style of a kind over series 0 .. n - 1 of the data, each with a
// series style; the plot (a TestPlot) drawn against nothing until the test
// gives it axes.
struct PlotChart {
    FCPlotAreaStyle area;
    FCData data;
    FCPlotStyle* plotStyle; // owned by area
    TestPlot plot;

    explicit PlotChart(int32_t type, std::vector<std::vector<double>> const& ys = {})
        : plotStyle(fcCreatePlotStyle(&area, type)), plot(nullptr, plotStyle)
    {
        area.plotStyles.append(plotStyle);
        for (size_t s = 0; s < ys.size(); ++s)
            addSeries(ys[s]);
    }

    // A new series with the Y values, listed in the plot style; its index.
    int addSeries(std::vector<double> const& ys) { return addValueSeries(data, area, plotStyle, ys); }

    FCDataSeries& series(int i) { return *data.series.data[i]; }
    FCSeriesStyle& seriesStyle(int i) { return *area.ownSeriesStyle(i); }

    // Stacking flags of the column, line and area kinds.
    void setStacked(bool stacked, bool percent)
    {
        if (plotStyle->plotType == kFCPlotColumn || plotStyle->plotType == kFCPlotBar) {
            static_cast<FCPlotColumnStyle*>(plotStyle)->stacked = stacked;
            static_cast<FCPlotColumnStyle*>(plotStyle)->percentStacked = percent;
        } else if (plotStyle->plotType == kFCPlotLine) {
            static_cast<FCPlotLineStyle*>(plotStyle)->stacked = stacked;
            static_cast<FCPlotLineStyle*>(plotStyle)->percentStacked = percent;
        } else if (plotStyle->plotType == kFCPlotArea) {
            static_cast<FCPlotZoneStyle*>(plotStyle)->stacked = stacked;
            static_cast<FCPlotZoneStyle*>(plotStyle)->percentStacked = percent;
        }
    }
};

#endif
