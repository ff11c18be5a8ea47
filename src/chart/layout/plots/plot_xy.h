// FCPlotXY: the plot of type 5, the XY scatter plot. Every series of the
// style becomes points at (X value, Y value) on two value axes, with
// markers, value labels, X and Y error bars, a series line (straight,
// curved or stepped through the line plot's generators) and, on
// interactive outputs, a chart-event node per series with a line.
//
// Files: plot_xy.cpp (object, build, static build, scene passes and the
// helpers shared with the bubble plot), plot_xy_points.cpp (one series'
// points, markers, labels, error bars and line segments; the bubble plot's
// points share its body), plot_xy_animation.cpp (Appear, Draw, Scale and
// Slide).
//
// Holders: each drawn series has a label holder and a marker holder whose
// children are made for drawn values only (X and Y present), in value
// order, null where the value has no label or marker; child j belongs to
// point j of the series' point list, whose data index is entry j of the
// index list returned beside it. The marker and label nodes are owned by
// the plot's node array, the holders only link them.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_XY_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_XY_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/plots/plot.h"
#include "scene/geometry.h"

class FCData;
class FCDataSeries;
class FCPlotXYStyle;
class FCSeriesStyle;
class FGNode;
class FGScene;

// What one series' point builder fills; every member may be null.
struct FCXYSeriesOutputs {
    ZBTArray<FGPoint>* segments = nullptr; // the series line, point pairs, twips (XY only)
    ZBTArray<FGPoint>* points = nullptr;   // every drawn value's point, value order, twips
    ZBTArray<int>* indices = nullptr;      // every drawn value's data index, beside points
    ZBTArray<float>* lengths = nullptr;    // path length up to every point, twips (XY only)
    ZBTArray<int>* radii = nullptr;        // every drawn value's bubble radius, twips; set: a bubble series
    FGNode* labelHolder = nullptr;         // parent of the value labels; cleared on entry
    FGNode* markerHolder = nullptr;        // parent of the markers; not cleared
};

// The mapping of one value axis of the XY and bubble plots: a coordinate
// is base + trunc(scale (v - minimum) + 0.5) (minus when down), held to
// +-2^28 twips.
struct FCXYAxisMap {
    int32_t base = 0;    // the coordinate of the axis minimum, twips
    double scale = 0;    // twips per value unit
    double minimum = 0;  // the axis minimum
    bool down = false;   // y grows downwards: the offset is subtracted

    int32_t map(double v) const;
};

// The maps of plot's two axes and the plot rectangle as they see it
// (xmin the left of the X run, xmax its right, ymin the top of the Y run,
// ymax its bottom: swapped on reversed axes); false without plot area,
// axes or axis styles.
bool fcXYAxisMaps(FCPlot const* plot, FCXYAxisMap* xAxis, FCXYAxisMap* yAxis, FGRect* rect);
// The largest bubble radius in the rectangle rect: its larger side, twips.
double fcLargestBubbleRadius(FGRect const& rect);
// The radius (twips) of the bubble of working size z of a series on the X
// axis xAxis, at most largest; outline gets the radius of its selection
// outline when given.
int32_t fcBubbleRadius(FCSeriesStyle const& seriesStyle, FCXYAxisMap const& xAxis, double z, double largest,
                       double* outline);

// The movie depths of the XY (bubbles clear) or bubble plot plot that its
// build for animate certainly shows at its end (FCPlot::leastMovieDepths),
// per drawn value as fcBuildXYSeries and the builders make them: the
// marker its mode picks inside the plot rectangle that draws something,
// each error bar of some length, a bubble inside the rectangle that draws,
// and a chart-event button when the series gets its event node (bubbles:
// always; points: when the line shows and surely keeps a segment). Left
// out: the labels, which may find no room where the labels are set apart;
// the markers of the points' Draw (they show as the line reaches them,
// which may be the movie's very end) and the buttons of every points'
// builder but the static one and Appear (they show a series' event node
// as its line ends); the buttons of the static build of an
// animated chart whose plot has no animation of its own (they show from a
// time the movie may not reach); everything of an animation that takes no
// time. Counting stops once the count passes kFCDepthsPastLimit.
int64_t fcLeastPointPlotDepths(FCPlot* plot, FCData* data, bool animate, bool bubbles);

// The body of both point builders: maps the values of series that have X
// and Y (and, for bubbles, Z) to points, makes the markers and labels
// under the holders (nodes owned by plot->nodes), draws the X and Y error
// bars into the arrays of series position position of overlays and bars,
// fills the selection outlines and, for an XY series, the line's segments
// (merged and thinned, dashed, with the arrow head). Writes the automatic
// marker and label intervals back into the series style.
void fcBuildXYSeries(FCPlot* plot, FCNodesGroup* overlays, FCNodesGroup* bars, int position, FGScene* scene,
                     FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, FCXYSeriesOutputs const& out);

// --- Reset, holders and animation helpers of the XY and bubble plots ---

// The reset of the XY and bubble plots: the holders' children unlinked
// (the plot's node array owns them), the holders and event nodes deleted,
// the four groups' arrays deleted, the plot's nodes deleted and the series
// indices emptied.
void fcResetPointPlot(FCPlot* plot, FCNodesArray* labelHolders, FCNodesArray* markerHolders,
                      FCNodesArray* eventNodes, ZBTArray<int>* seriesIndices, FCNodesGroup* const (&groups)[4]);
// Appends the series' chart-event entry to eventNodes: with make, the
// node FCPlotLine::makeChartEventNode makes from the holders, points and
// data indices; a null entry otherwise or when it cannot be made. Returns
// the node or null.
FGNode* fcAddChartEventEntry(FCPlot* plot, FCNodesArray* eventNodes, bool make, int seriesIndex, FGScene* scene,
                             FCSeriesStyle* seriesStyle, FGNode* labelHolder, FGNode* markerHolder,
                             ZBTArray<FGPoint> const& points, ZBTArray<int> const& indices);
// Shown from t, alpha from 0 at t to 1 at t + d.
void fcFadeNodeIn(FGNode* node, float t, float d);
// Every node of every array of overlays, then of bars: shown from t, alpha
// from 0 at t to 1 at end.
void fcFadeInErrorBarGroups(FCNodesGroup const& overlays, FCNodesGroup const& bars, float t, float end);
// The Appear animation of the XY and bubble plots after their static
// build: the drawn series (those of list whose series style exists) fade
// in one after another over the style's times: their effect and body
// nodes, their label holder (not when it belongs to a chart-event node)
// and their marker holder; the error bars fade in last.
void fcAppearXYSeries(FCPlot* plot, ZBTArray<FCDataSeries*> const& list, FCNodesGroup const& effects,
                      FCNodesGroup const& bodies, FCNodesArray const& labelHolders,
                      FCNodesArray const& markerHolders, FCNodesGroup const& overlays, FCNodesGroup const& bars,
                      bool interactive);

class FCPlotXY : public FCPlot {
public:
    FCPlotXYStyle* xyStyle;        // the plot's style: the same object as style
    ZBTArray<int> seriesIndices;   // chart-data index of every drawn series, drawing order: the sub-tag
    ZBTArray<int> listedIndices;   // chart-data index of every listed series, list order (-1 for none):
                                   // the sub-tag of the per-list-position groups
    FCNodesArray labelHolders;     // per drawn series the parent of its value labels (tag 45); owning
    FCNodesArray markerHolders;    // per drawn series the parent of its markers (tag 44); owning
    FCNodesArray eventNodes;       // per drawn series its chart-event node or null (tag 46); owning
    FCNodesGroup effectNodes;      // per series position the line's effect nodes (tag 40)
    FCNodesGroup lineNodes;        // per series position the line's nodes (tag 41)
    FCNodesGroup errorBarOverlays; // per series position the error-bar lines (tag 43)
    FCNodesGroup errorBars;        // per series position the error-bar effects (tag 42)

    // Group arrays do not own their nodes: FCPlot::nodes does.
    FCPlotXY(FCPlotArea* plotArea, FCPlotXYStyle* style_);
    ~FCPlotXY() override;

    // Builds the plot by the style's animation kind: 2 Appear, 3 Draw, 4
    // and 5 Horizontal and Vertical Scale, 6 and 7 From Bottom and From
    // Top; the static build for any other kind or without animate.
    void build(FCData* data, FGScene* scene, bool animate, bool interactive) override;
    // Error bars (42), then line effects (40).
    void addToScenePass1(FGScene* scene) override;
    // Error-bar overlays (43), then lines (41).
    void addToScenePass2(FGScene* scene) override;
    // Marker holders (44).
    void addToScenePass3(FGScene* scene) override;
    // Label holders (45), then event nodes (46).
    void addLabelsToScene(FGScene* scene) override;
    // fcLeastPointPlotDepths of the points.
    int64_t leastMovieDepths(FCData* data, bool animate) override;

    // Removes the previous build's nodes, holders and group arrays.
    void reset();
    // The static build: every series' points, markers, labels, error bars,
    // line and event node. With animate, each series' event node (or else
    // its label holder) shows from the animation start.
    void layoutXY(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animate,
                  bool interactive);

    // One series at plot position position (plot_xy_points.cpp): its line's
    // segments (merged and thinned, dashed, with the arrow head), its point
    // list, the cumulative path length at every point, its markers and
    // labels under the two holders, its error bars, and the data index of
    // every point (indices). Every output but segments may be null.
    void buildSeriesPoints(int position, FGScene* scene, FCData* data, FCDataSeries* series,
                           ZBTArray<FGPoint>* segments, FCSeriesStyle* seriesStyle, ZBTArray<FGPoint>* points,
                           ZBTArray<float>* lengths, FGNode* labelHolder, FGNode* markerHolder,
                           ZBTArray<int>* indices = nullptr);

    // --- Animations (plot_xy_animation.cpp) ---

    // The static build, then the series fade in one after another.
    void buildAppear(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive);
    // Each line is drawn progressively as growing morph frames, series
    // after series, in proportion to path length.
    void buildDraw(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive);
    // Each line grows from a point to a line along one direction
    // (horizontal set: across at the series' mean, else upright at the
    // plot's centre), then morphs into the series line.
    void buildScale(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool horizontal,
                    bool interactive);
    // Each line rises from the plot's bottom edge (fromBottom) or falls
    // from its top edge.
    void buildSlide(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool fromBottom,
                    bool interactive);

private:
    // fcAddSeriesHolders on the plot's own arrays.
    bool addSeriesHolders(int seriesIndex, FGNode** labelHolder, FGNode** markerHolder);
};

#endif
