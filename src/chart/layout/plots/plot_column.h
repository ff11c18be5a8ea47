// FCPlotColumn: the plot of type 1. Every value of every series becomes a
// vertical box rising from the horizontal category axis to the value on the
// vertical value axis; the columns of one category stand side by side
// (clustered) or on top of each other (stacked). A column may carry an
// effect node, an error bar, a value label and, on interactive outputs, a
// chart-event button; all of them live in the plot's per-value records
// (FCPlot::NDValue).
//
// The value labels and buttons (plot_column_labels.cpp) serve the bar plot
// too: which values get a label, the label ranges and steps of a series,
// and the button that shows a hidden label while the pointer is over the
// value.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_COLUMN_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_COLUMN_H

#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "chart/layout/plots/plot.h"
#include "scene/geometry.h"

class FCDataSeries;
class FCLabelStyle;
class FCPlotAreaStyle;
class FCPlotColumnStyle;
class FCSeriesStyle;
class FGNode;
class FGScene;

class FCPlotColumn : public FCPlot {
public:
    FCPlotColumnStyle* columnStyle; // the plot's style: the same object as style

    FCPlotColumn(FCPlotArea* plotArea, FCPlotColumnStyle* style_);
    ~FCPlotColumn() override;

    // Lays the columns of the style's series out (layoutColumns). Every
    // animation kind builds the static layout for now, its buttons shown
    // from the start.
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
    // the plot area's inner rectangle and the plot's two axes. animated
    // only makes buttons appear at the animation start. Nothing without
    // series, categories, plot area or axes.
    void layoutColumns(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                       bool interactive);

    // Makes the label's content under label (a text node, with the label
    // style's box and its effect behind it when the box shows) for a
    // column from base to end (y, twips) between x0 and x1 (x), inside rect
    // (category start, category end, y of the value maximum, y of the value
    // minimum). Returns the scale, the rotation (radians), the node
    // position and, when box is not null, the label's box (left, right,
    // top, bottom) in the label's own coordinates.
    static void placeLabel(FGScene* scene, FGNode* label, ZBStringW const& text, FCSeriesStyle* series,
                           FCLabelStyle* labelStyle, FGPoint const* offset, int32_t base, int32_t end, int32_t x0,
                           int32_t x1, int32_t const rect[4], float* scale, float* rotation, int32_t position[2],
                           int32_t box[4]);
};

// Per position of the list: the first and the last value index below count
// whose working value is present (0 when none is); null entries keep 0.
// For a series in label mode 1 the automatic labelInterval is computed (at
// most about 50 labels) or a fixed one below 1 raised to 1.
void fcPrepareValueLabels(ZBTArray<FCDataSeries*> const& list, int count, FCPlotAreaStyle* style,
                          ZBTArray<int>& first, ZBTArray<int>& last);

// Whether value index value of a series gets a label by the series' label
// mode; first and last are the series' from fcPrepareValueLabels, isMin
// and isMax the value's marks.
bool fcValueHasLabel(FCSeriesStyle const& series, int value, int first, int last, bool isMin, bool isMax);

// Turns the value's label into the value's button: the label is hidden for
// good; the button holds a translucent white hit rectangle (x0, y0)-(x1,
// y1) shown in the over state, the label's children shown over and down
// under the label's matrix (scaled by scale and moved by point when
// transform is set), and the seven chart-event actions of (seriesIndex,
// valueIndex). With appear the button shows from the style's animation
// start. The button node is owned by value.
void fcMakeValueButton(FCPlot* plot, FCPlot::NDValue* value, FCPlotStyle* style, FGScene* scene,
                       FCSeriesStyle* series, FGNode* label, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       bool transform, float scale, FGPoint const* point, bool appear, int seriesIndex,
                       int valueIndex);

#endif
