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
#include "chart/layout/plots/plot_column_crowded.h"
#include "scene/geometry.h"

class FCDataSeries;
class FCErrBarStyle;
class FCFrameStyle;
class FCLabelStyle;
class FCPlotAreaStyle;
class FCPlotColumnStyle;
class FCSeriesSelRep;
class FCSeriesStyle;
class FGNode;
class FGScene;

// What the column and bar plots share: the build by animation kind, the
// scene passes, and per value its nodes, error range, label and button.
// Only the geometry differs (layOut); bar tells the bar plot, whose values
// run along the horizontal axis.
class FCPlotBoxes : public FCPlot {
public:
    // Lays the boxes of the style's series out: statically without
    // animation or for kinds outside 2..7, else by the animation kind's
    // builder.
    void build(FCData* data, FGScene* scene, bool animate, bool interactive) override;
    // Every value's shadows (tag 40).
    void addToScenePass1(FGScene* scene) override;
    // Every value's bodies (41), then its error bars (42) and overlays (43).
    void addToScenePass2(FGScene* scene) override;
    // Nothing.
    void addToScenePass3(FGScene* scene) override;
    // Every value's label (45) and button (46).
    void addLabelsToScene(FGScene* scene) override;
    // Per present value: its body node when its frame shows and draws
    // something (every one of a growing build, each starting as a one-twip
    // sliver; of the other builds those whose end and base lie apart along
    // the value axis, a box that is no point, FCFrameStyle::marksBox; none
    // in a crowded plot, whose pixels put a value's body into another
    // value's node or round it away), its
    // error bar of some length, and, of a series with chart events, the
    // button that takes the place of its label when the label mode picks
    // it and its text is not empty. Labels are left out: where they are
    // set apart a label may find no room. Every animation ends with all of
    // them shown, once it takes time: the buttons and error bars of one
    // that takes none are left out.
    int64_t leastMovieDepths(FCData* data, bool animate) override;

    // The static layout whose values then appear one after another, each
    // fading in over its share of the style's animation time.
    void buildAppear(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive);
    // The static layout whose values slide in from the plot's right edge
    // (column) or top edge (bar); reverse: from its left or bottom edge,
    // last value first. Fading in.
    void buildSlide(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool reverse,
                    bool interactive);
    // The layout drawn as morphs that grow from a one-twip sliver: at the
    // base (fromBase), at the end, or across from the start edge (across),
    // each label showing at its place once its column nearly stands.
    void buildGrow(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool fromBase, bool across,
                   bool interactive);

protected:
    FCPlotBoxes(FCPlotArea* plotArea, FCPlotColumnStyle* style_, bool bar_);

    bool const bar; // the bar plot: values along the horizontal axis

    // The static layout, or with grow (kFCGrowFromBase, kFCGrowFromEnd,
    // kFCGrowAcross) the layout of buildGrow: morph bodies, no selection
    // outlines, the labels' start and end states in the value records.
    virtual void layOut(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                        bool interactive, int grow) = 0;

    // The value-to-coordinate mapping: origin + shift -/+ offset(v) (minus
    // when down), offset(v) = trunc((v - min) x scale + 0.5), in double
    // precision and held to the 32-bit range. A NaN offset (an axis whose
    // maximum equals its minimum) counts as 2147483647, the conversion rule
    // of the layout.
    struct ValueMap {
        double minimum;
        double scale;
        int64_t origin;
        int64_t shift;
        bool down;

        int32_t at(double v) const;
    };

    // v held into low..high (low when the range is empty).
    static int64_t clampInto(int64_t v, int64_t low, int64_t high)
    {
        return v < low ? low : v > high ? high : v;
    }

    // The value axis as the layout maps the values: the mapping, the base
    // line the boxes stand on (before clamping), and the plot rectangle's
    // extent along the axis, low to high, into which the layout holds a
    // value's end and base; stacked when the values stand on each other
    // (each on its working aux value).
    struct ValueRun {
        ValueMap map;
        int64_t baseline;
        int64_t low;
        int64_t high;
        bool stacked;
        bool logarithmic; // the value axis is logarithmic (error-bar ends are mapped as logarithms)
    };
    // The value run of the layout; false without plot area, axes or their
    // styles, when the layout draws nothing.
    virtual bool valueRun(ValueRun* run) const = 0;
    // The category run of n series positions and nCat categories, exactly
    // (FCBoxRun); false when the layout draws nothing.
    virtual bool boxRun(int n, int nCat, FCBoxRun* run) const = 0;
    // The category run across the plot rectangle's extent low..high
    // (twips, inclusive) by the plot style's gap, spacing and stacking:
    // categories from the low end, or from the high end when fromHigh is
    // set.
    bool fillBoxRun(FCPlotColumnStyle const& boxStyle, bool fromHigh, int64_t low, int64_t high, int n, int nCat,
                    FCBoxRun* run) const;

    // One value's box for its label and button: base and end along the
    // value axis, x0 and x1 its long edges (placeLabel's), button the hit
    // rectangle (x0, y0, x1, y1).
    struct ValueBox {
        int32_t base;
        int32_t end;
        int32_t x0;
        int32_t x1;
        int32_t button[4];
    };

    // The value's effect (when the frame has one) and body nodes: shapes,
    // or morphs when growing.
    static void addBoxNodes(NDValue* v, FGScene* scene, FCFrameStyle const& box, int grow, FGNode** effect,
                            FGNode** body);
    // Draws the value's box (x0, y0)-(x1, y1) into its body and effect
    // nodes (addBoxNodes'): shapes, or when growing morphs from the sliver
    // (the same corners, in the full box's order) to the box; the borders
    // along the box's length give way to its body as its full width across
    // asks (FCFrameStyle::acrossWidths).
    static void drawBox(FGScene* scene, FCFrameStyle const& box, FGNode* bodyNode, FGNode* effectNode, int grow,
                        int32_t const full[4], int32_t const sliver[4], bool horizontal);
    // Places the value's box: into crowd when the plot's boxes crowd its
    // pixels (crowd not null; low and high across in 1/1024 twip, base and
    // end along the value axis), else as its own nodes drawn by drawBox.
    // False when the crowd found no memory.
    static bool placeBox(FGScene* scene, FCCrowdedBoxes* crowd, int64_t low, int64_t high, int32_t base, int32_t end,
                         FCFrameStyle const& box, int seriesIndex, int d, NDValue* v, int grow, int32_t const full[4],
                         int32_t const sliver[4], bool horizontal);
    // The error bar's centre, low and high end (log10 on a logarithmic
    // axis) of a value; false when the series shows no error bars.
    static bool errorRange(FCErrBarStyle* errBar, FCDataSeries* series, double value, bool logarithmic,
                           double range[3]);
    // Makes the value's label (when its text is not empty) against box and
    // rect (placeLabel's), its selection outline and, for series with chart
    // events on interactive builds, its button. text is working storage.
    void addValueLabel(FGScene* scene, FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, NDValue* v,
                       int d, ValueBox const& box, int32_t const rect[4], FCSeriesSelRep* seriesRep, bool animated,
                       bool interactive, ZBStringW& text);
};

class FCPlotColumn : public FCPlotBoxes {
public:
    FCPlotColumnStyle* columnStyle; // the plot's style: the same object as style

    FCPlotColumn(FCPlotArea* plotArea, FCPlotColumnStyle* style_);
    ~FCPlotColumn() override;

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

private:
    void layOut(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated, bool interactive,
                int grow) override;
    // Values run up the vertical axis from the horizontal axis' crossing,
    // lifted by half a visible axis line.
    bool valueRun(ValueRun* run) const override;
    // Categories run along the horizontal axis, from the left unless it is
    // reversed.
    bool boxRun(int n, int nCat, FCBoxRun* run) const override;
};

// How the column and bar layouts grow their values (0: they do not).
constexpr int kFCGrowNone = 0;
constexpr int kFCGrowFromBase = 1;
constexpr int kFCGrowFromEnd = 2;
constexpr int kFCGrowAcross = 3;

// The placement of a label without its content (placeLabel of the column,
// or of the bar with bar set): scale, rotation and node position for a
// value from base to end between the long edges x0 and x1 in rect.
void fcPlaceValueLabel(bool bar, ZBStringW const& text, FCSeriesStyle* series, FCLabelStyle* labelStyle,
                       FGPoint const* offset, int32_t base, int32_t end, int32_t x0, int32_t x1,
                       int32_t const rect[4], float* scale, float* rotation, int32_t position[2]);

// The animations of the column and bar plots over the value records the
// layout made, taken category by category and, within one, by series
// index (only values with bodies or a label count): each value starts step seconds
// after the previous (fgStaggerTiming over the plot style's start, end and
// overlap) and the error bars fade in after the last has half grown. A
// label that is part of a chart-event button (interactive builds of
// series with chart events) is left alone.
//
// Appear: every value's shadows, bodies and label fade in linearly.
void fcAnimateAppear(FCPlot* plot, bool interactive);
// Slide: the shadows and bodies move in from the edge (x, or y when
// vertical) so that bandEdge starts there, the last value first when
// reverse; the label fades in during the last eighth of its value's time.
void fcAnimateSlide(FCPlot* plot, bool interactive, bool reverse, int32_t edge, bool vertical);
// Grow: the morphs run from ratio 0 to 1 while fading in; the label fades
// in at its place during the last eighth, once its column nearly stands, so
// that no label rides a growing column across another label.
void fcAnimateGrow(FCPlot* plot, bool interactive);

// Per position of the list: the first and the last value index below count
// whose working value is present (0 when none is); null entries keep 0.
// For a series in label mode 1 the automatic labelInterval is computed (at
// most about 50 labels) or a fixed one below 1 raised to 1.
void fcPrepareValueLabels(ZBTArray<FCDataSeries*> const& list, int count, FCPlotAreaStyle* style,
                          ZBTArray<int>& first, ZBTArray<int>& last);

// The label interval fcPrepareValueLabels stores for a series in label
// mode 1 whose present values run from first to last.
int32_t fcValueLabelInterval(FCSeriesStyle const& series, int first, int last);

// Whether value index value of a series gets a label by the series' label
// mode; first and last are the series' from fcPrepareValueLabels, isMin
// and isMax the value's marks.
bool fcValueHasLabel(FCSeriesStyle const& series, int value, int first, int last, bool isMin, bool isMax);

// Turns the value's label into the value's button: the label is hidden for
// good; the button holds a translucent white hit rectangle (x0, y0)-(x1,
// y1) shown in the over state, the label's children shown over and down
// under the label's matrix, and the seven chart-event actions of
// (seriesIndex, valueIndex). With appear the button shows from the style's
// animation start. The button node is owned by value.
void fcMakeValueButton(FCPlot* plot, FCPlot::NDValue* value, FCPlotStyle* style, FGScene* scene,
                       FCSeriesStyle* series, FGNode* label, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       bool appear, int seriesIndex, int valueIndex);

#endif
