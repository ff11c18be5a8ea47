// FCPlotBar: the plot of type 4, the column plot lying on its side. Every
// value of every series becomes a horizontal box reaching from the
// vertical category axis to the value on the horizontal value axis; the
// bars of one category lie one above the other (clustered) or end to end
// (stacked). Effects, error bars, value labels, chart-event buttons and
// the animations are the column plot's, with the axes exchanged.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_BAR_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_BAR_H

#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "chart/layout/plots/plot_column.h"
#include "scene/geometry.h"

class FCDataSeries;
class FCLabelStyle;
class FCPlotBarStyle;
class FCSeriesStyle;
class FGNode;
class FGScene;

class FCPlotBar : public FCPlotBoxes {
public:
    FCPlotBarStyle* barStyle; // the plot's style: the same object as style

    FCPlotBar(FCPlotArea* plotArea, FCPlotBarStyle* style_);
    ~FCPlotBar() override;

    // The static layout: removes the previous build's nodes, then makes
    // each present value's box, effect, error bar, label and button against
    // the plot area's inner rectangle and the plot's two axes. bandEdge is
    // the bar's clamped far edge (away from the category start). animated
    // only makes buttons appear at the animation start.
    void layoutBars(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                    bool interactive);

    // The column's label placement with the axes exchanged: base and end
    // are x, x0 and x1 the y of the bar's long edges, rect = (x of the
    // value minimum, x of the value maximum, y where the categories end, y
    // where they start). Makes the content under label and returns scale,
    // rotation (radians), position and, when box is not null, the box.
    static void placeLabel(FGScene* scene, FGNode* label, ZBStringW const& text, FCSeriesStyle* series,
                           FCLabelStyle* labelStyle, FGPoint const* offset, int32_t base, int32_t end, int32_t x0,
                           int32_t x1, int32_t const rect[4], float* scale, float* rotation, int32_t position[2],
                           int32_t box[4]);

    // The band of category d when the categories run from y c0 (the
    // category start) toward y c1 in k divisions: its near end (on the
    // start's side) and its far end, y twips, both moved by half the band's
    // width when onTicks is set. Each band is two twips longer than a
    // column's category, so neighbouring bands overlap by two twips; the
    // ends are not clamped to the plot.
    static void categoryBand(int64_t c0, int64_t c1, int64_t d, int64_t k, bool onTicks, int64_t* near,
                             int64_t* far);

private:
    void layOut(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated, bool interactive,
                int grow) override;
    // Values run rightward along the horizontal axis from the vertical
    // axis' position, moved by half a visible axis line.
    bool valueRun(ValueRun* run) const override;
    // Categories run up the vertical axis, from the bottom unless it is
    // reversed.
    bool boxRun(int n, int nCat, FCBoxRun* run) const override;
};

#endif
