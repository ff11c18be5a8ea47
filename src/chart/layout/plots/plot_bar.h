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
#include "chart/layout/plots/plot.h"
#include "scene/geometry.h"

class FCDataSeries;
class FCLabelStyle;
class FCPlotBarStyle;
class FCSeriesStyle;
class FGNode;
class FGScene;

class FCPlotBar : public FCPlot {
public:
    FCPlotBarStyle* barStyle; // the plot's style: the same object as style

    FCPlotBar(FCPlotArea* plotArea, FCPlotBarStyle* style_);
    ~FCPlotBar() override;

    // Lays the bars of the style's series out: statically (layoutBars)
    // without animation or for kinds outside 2..7, else by the animation
    // kind's builder.
    void build(FCData* data, FGScene* scene, bool animate, bool interactive) override;
    // Every value's shadows (tag 40).
    void addToScenePass1(FGScene* scene) override;
    // Every value's bodies (41), then its error bars (42) and overlays (43).
    void addToScenePass2(FGScene* scene) override;
    // Nothing.
    void addToScenePass3(FGScene* scene) override;
    // Every value's label (45) and button (46).
    void addLabelsToScene(FGScene* scene) override;

    // The static layout: removes the previous build's nodes, then makes
    // each present value's box, effect, error bar, label and button against
    // the plot area's inner rectangle and the plot's two axes. bandEdge is
    // the bar's clamped far edge (away from the category start). animated
    // only makes buttons appear at the animation start.
    void layoutBars(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                    bool interactive);
    // The static layout whose values appear one after another.
    void buildAppear(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive);
    // The static layout whose bars slide in from the plot's top edge
    // (fromBottom: from its bottom edge, last value first).
    void buildSlide(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool fromBottom,
                    bool interactive);
    // The layout drawn as morphs that grow from a one-twip sliver: at the
    // base (fromBase), at the end, or across at the band's near edge
    // (across).
    void buildGrow(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool fromBase, bool across,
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

private:
    // layoutBars, or with grow the layout of buildGrow (see FCPlotColumn).
    void layOut(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated, bool interactive,
                int grow);
};

#endif
