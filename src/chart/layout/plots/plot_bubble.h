// FCPlotBubble: the plot of type 7. Every value with an X, a Y and a Z
// value becomes a disc centred at (X, Y) whose radius comes from Z (the
// data preparation has turned Z into a radius in X-axis units), with
// markers, value labels, X and Y error bars and, on interactive outputs, a
// chart-event node per series, as the XY plot has them (plot_xy.h); no
// series line. Every animation kind of the style gives the Appear
// animation.
//
// Holders: as the XY plot's, one child slot per drawn value (X, Y and Z
// present); the marker and label nodes are owned by the plot's node array.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_BUBBLE_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_BUBBLE_H

#include "base/tarray.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/plots/plot.h"
#include "scene/geometry.h"

class FCData;
class FCDataSeries;
class FCPlotBubbleStyle;
class FCSeriesStyle;
class FGNode;
class FGScene;

class FCPlotBubble : public FCPlot {
public:
    FCPlotBubbleStyle* bubbleStyle; // the plot's style: the same object as style
    ZBTArray<int> seriesIndices;    // chart-data index of every drawn series, drawing order: the sub-tag
    ZBTArray<int> listedIndices;    // chart-data index of every listed series, list order (-1 for none):
                                    // the sub-tag of the per-list-position groups
    FCNodesArray labelHolders;      // per drawn series the parent of its value labels (tag 45); owning
    FCNodesArray markerHolders;     // per drawn series the parent of its markers (tag 44); owning
    FCNodesArray eventNodes;        // per drawn series its chart-event node or null (tag 46); owning
    FCNodesGroup effectNodes;       // per series position; no builder fills it (tag 40)
    FCNodesGroup bubbleNodes;       // per series position the bubble shape nodes (tag 41)
    FCNodesGroup errorBarOverlays;  // per series position the error-bar lines (tag 43)
    FCNodesGroup errorBars;         // per series position the error-bar effects (tag 42)

    // Group arrays do not own their nodes: FCPlot::nodes does.
    FCPlotBubble(FCPlotArea* plotArea, FCPlotBubbleStyle* style_);
    ~FCPlotBubble() override;

    // The Appear animation for animation kinds 2 to 6 with animate; the
    // static build otherwise.
    void build(FCData* data, FGScene* scene, bool animate, bool interactive) override;
    // Effects (40).
    void addToScenePass1(FGScene* scene) override;
    // Bubbles (41), error bars (42), then error-bar overlays (43).
    void addToScenePass2(FGScene* scene) override;
    // Marker holders (44).
    void addToScenePass3(FGScene* scene) override;
    // Label holders (45), then event nodes (46).
    void addLabelsToScene(FGScene* scene) override;
    // fcLeastPointPlotDepths of the bubbles.
    int64_t leastMovieDepths(FCData* data, bool animate) override;

    // Removes the previous build's nodes, holders and group arrays.
    void reset();
    // The static build: every series' bubbles, markers, labels, error bars
    // and event node. With animate, each series' event node (or else its
    // label holder) shows from the animation start.
    void layoutBubbles(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animate,
                       bool interactive);
    // One series at plot position position: its point list, the bubble
    // radius of every point (radii, twips), its markers and labels under
    // the two holders, its error bars and selection outlines, and the data
    // index of every point (indices). Every output may be null.
    void buildSeriesBubbles(int position, FGScene* scene, FCData* data, FCDataSeries* series,
                            FCSeriesStyle* seriesStyle, ZBTArray<FGPoint>* points, ZBTArray<int>* radii,
                            FGNode* labelHolder, FGNode* markerHolder, ZBTArray<int>* indices = nullptr);

    // The static build with animate set, then the series fade in one after
    // another and their error bars last.
    void buildAppear(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive);
    // The static build without the start-time appearance of the holders;
    // the error bars fade in from the start time to the end time. Nothing
    // when the end time is not after the start time.
    void buildErrorBarsFade(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive);
    // The same without any bubble shape, a chart-event entry for every
    // series.
    void buildWithoutBubbles(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive);

private:
    // The series of the list laid out: bubbles (when bubbles is set), the
    // event entries (every series gets one when eventsAlways is set, else
    // only series with points do), and with showAtStart each series' event
    // node or label holder shown from the start time.
    void layoutSeries(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool bubbles,
                      bool eventsAlways, bool showAtStart, bool interactive);
};

#endif
