// Test helpers of the style-pack tests: charts whose looks differ from the
// defaults everywhere a pack carries them, and their plots and series.
#ifndef KLV_TESTS_CHART_LAYOUT_PACK_FIXTURES_H
#define KLV_TESTS_CHART_LAYOUT_PACK_FIXTURES_H

#include <cstdint>

#include "chart/document/chart_area_style.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"

// A colour per index.
inline FCColor packShade(int k)
{
    return FCColor(uint8_t(0x20 + 0x30 * k), uint8_t(0xC0 - 0x20 * k), uint8_t(0x11 * k), 255);
}

// Gives area a column plot of series 0 and 1 and, withPie, a pie plot of
// series 2; the series styles exist. The plots overlap by 50 %: the old
// default overlap (75) reads back from a record as 66.
inline void addPackPlots(FCPlotAreaStyle& area, bool withPie)
{
    FCPlotStyle* column = fcCreatePlotStyle(&area, kFCPlotColumn);
    column->overlap = 50;
    column->addSeries(0);
    column->addSeries(1);
    area.plotStyles.append(column);
    if (withPie) {
        FCPlotStyle* pie = fcCreatePlotStyle(&area, kFCPlotPie);
        pie->overlap = 50;
        pie->addSeries(2);
        area.plotStyles.append(pie);
    }
    area.ensureSeriesStyles(withPie ? 3 : 2);
}

// The look of series k: every part a pack carries, and settings it drops.
inline void paintPackSeries(FCSeriesStyle& s, int k)
{
    FCValueStyle& v = s.defaultValueStyle;
    v.frame.fill.color = packShade(k);
    v.frame.borders[0].width = 30 + k;
    v.pie.fill.color = packShade(k);
    v.pie.explodePercent = 5 * (k + 1);
    v.line.line.width = 40 + 2 * k;
    v.marker.size = 100 + 10 * k;
    s.defaultLabelStyle.font.size = 200 + 20 * k;
    s.defaultLabelStyle.frame.fill.type = kFCFillSolid;
    s.lineStyle.width = 24 + 2 * k;
    s.showZoneLine = k % 2 == 0;
    s.xErrorBars.line.line.width = 50 + 2 * k;
    s.valueErrorBars.display = kFCErrBarBoth;
    s.valueErrorBars.line.line.width = 60 + 2 * k;
    s.labelsInside = k == 1;
    s.getOwnValueStyle(1)->marker.size = 7;
    s.labelMode = kFCShowLast;
}

// A chart whose own look, element looks, plots and series differ from the
// defaults.
inline void makePackChart(FCChartAreaStyle& c, bool withPie)
{
    c.margins = FCChartAreaStyle::Sides(500);
    c.plotInsets.left = 40;
    c.titleGap = 300;
    c.legendGap = 600;
    c.fill.color = FCColor(10, 20, 30, 255);
    c.border.width = 30;
    c.holdTime = 2.5f;
    c.fadeTime = 0.5f;
    c.title = ZBStringW(L"Sales");
    c.setAxisTitle(0, ZBStringW(L"Units"));
    c.titleStyle->titleFont.size = 420;
    c.legendStyle->frame.fill.color = FCColor(1, 2, 3, 255);
    FCPlotAreaStyle& area = *c.plotAreaStyle;
    area.border.width = 44;
    area.fill.type = kFCFillSolid;
    area.fill.color = FCColor(200, 210, 220, 255);
    area.gridLines[0].dashKind = 2;
    area.gridLines[1].line.width = 33;
    area.hAxis1Style.majorTickLength = 90;
    area.vAxis1Style.labelFont.size = 150;
    area.vAxis2Style.labelGap = 55;
    area.animKind = 2;
    area.animEnd = 1.5f;
    addPackPlots(area, withPie);
    for (int k = 0; k < area.seriesStyles.count; ++k)
        paintPackSeries(*area.ownSeriesStyle(k), k);
}

#endif
