// Test helper of the area plot tests: an area plot against hand-set axes,
// categories along the primary horizontal axis, values 0 to 100 on the
// primary vertical one, around the plot rectangle 0..7000 x 0..1000 with
// the axis line at its bottom (y 1000).
#ifndef KLV_TESTS_CHART_LAYOUT_PLOTS_ZONE_CHART_H
#define KLV_TESTS_CHART_LAYOUT_PLOTS_ZONE_CHART_H

#include <vector>

#include "chart/layout/axes_frame.h"
#include "chart/layout/plots/plot_zone.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/styles/plot_style_kinds.h"
#include "scene/node.h"
#include "scene/scene.h"

struct ZoneChart {
    AxesFrame frame;
    FCData data;
    FGScene scene;
    FCPlotZoneStyle* zoneStyle; // owned by frame.style
    FCPlotZone plot;

    ZoneChart(int categories, std::vector<std::vector<double>> const& ys)
        : frame(0, 7000, 0, 1000), zoneStyle(new FCPlotZoneStyle(&frame.style)), plot(&frame.area, zoneStyle)
    {
        setUpCategoryChart(frame, data, zoneStyle, plot, categories, ys);
        frame.area.hAxis1.position = 1000;
        frame.style.vAxis1Style.minimum = 0;
        frame.style.vAxis1Style.maximum = 100;
        // No zones unless a test asks for them.
        zoneStyle->bandFill1.type = kFCFillNone;
        zoneStyle->bandFill2.type = kFCFillNone;
        zoneStyle->dividerLine.fill.type = kFCFillNone;
    }

    FCSeriesStyle& seriesStyle(int i) { return *frame.style.ownSeriesStyle(i); }
    FGNode* markerHolder(int i) { return plot.markerHolders.data[i]; }
    FGNode* labelHolder(int i) { return plot.labelHolders.data[i]; }
    FCNodesArray* fills(int position) { return position < plot.fillNodes.count ? plot.fillNodes.data[position] : nullptr; }

    // Zones every interval categories: bands in two solid colours and
    // solid divider lines.
    void zones(int32_t interval)
    {
        frame.style.hAxis1Style.tickInterval = interval;
        zoneStyle->bandFill1.type = kFCFillSolid;
        zoneStyle->bandFill1.color = FCColor(10, 20, 30, 255);
        zoneStyle->bandFill2.type = kFCFillSolid;
        zoneStyle->bandFill2.color = FCColor(40, 50, 60, 255);
        zoneStyle->dividerLine.fill.type = kFCFillSolid;
        zoneStyle->dividerLine.width = 20;
        zoneStyle->dividerDash = 0;
    }

    void build(bool interactive = false, bool animate = false)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        plot.build(&data, &scene, animate, interactive);
    }

    // One series' edge by the edge builder, without holders.
    void edgeOf(int series, ZBTArray<FGPoint>& top, ZBTArray<FGPoint>& closing, ZBTArray<int>* boundaries,
                ZBTArray<FGPoint> const& previous, int32_t* baseline, ZBTArray<FGPoint>* points = nullptr,
                ZBTArray<float>* lengths = nullptr)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        plot.buildEdge(0, &scene, &data, data.series.data[series], &top, &closing, previous, &seriesStyle(series),
                       points, lengths, boundaries, baseline, nullptr, nullptr);
    }

    // The plot's nodes in every pass, compiled at 10 frames a second over
    // 3 seconds and read back by the walker.
    SwfMovie movie()
    {
        addPlotToScene(plot, scene);
        scene.width = 7200;
        scene.height = 1200;
        scene.frameRate = 10;
        scene.duration = 3;
        return compiledScene(scene);
    }
};

#endif
