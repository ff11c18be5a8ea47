// Test helper of the legend tests: a chart area with chart data whose
// legend writes in the Ruler face (ruler_font.h) at size 160 without a
// frame, and whose plots and series the tests add one by one.
#ifndef KLV_TESTS_CHART_LAYOUT_LEGEND_CHART_H
#define KLV_TESTS_CHART_LAYOUT_LEGEND_CHART_H

#include <initializer_list>

#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/legend.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "scene/scene.h"

struct LegendChart {
    FCChartArea area;
    FCData data;

    LegendChart()
    {
        useRulerFace(style().font, 160);
        style().frame.setNone();
    }

    FCLegend& legend() { return *area.legend; }
    FCLegendStyle& style() { return *area.style->legendStyle; }
    FCPlotAreaStyle& plots() { return *area.style->plotAreaStyle; }
    FGScene* scene() { return area.scene; }

    // A new plot style of the type listing new series with the captions,
    // each with a series style.
    FCPlotStyle* addPlot(int32_t type, std::initializer_list<wchar_t const*> captions)
    {
        FCPlotStyle* plot = fcCreatePlotStyle(&plots(), type);
        plots().plotStyles.append(plot);
        for (wchar_t const* caption : captions) {
            FCDataSeries* series = data.newSeries();
            series->caption = caption;
            plot->addSeries(series->index);
        }
        plots().ensureSeriesStyles(data.series.count);
        return plot;
    }
    FCSeriesStyle& seriesStyle(int i) { return *plots().ownSeriesStyle(i); }
    FCValueStyle& look(int i) { return seriesStyle(i).defaultValueStyle; }
    void setCategories(std::initializer_list<wchar_t const*> texts)
    {
        data.setCategories(texts.begin(), int(texts.size()));
    }

    // What the chart area prepares before the layout.
    void prepare()
    {
        style().prepare(scene()->lib);
        plots().prepare(scene()->lib);
    }
    // measure with reset and place, in rect.
    void layout(FGRect const& rect = FGRect(0, 99999, 0, 99999))
    {
        prepare();
        legend().measure(&data, rect, true);
        legend().place(rect);
    }
    void build(bool animate = false) { legend().build(&data, scene(), animate); }
};

#endif
