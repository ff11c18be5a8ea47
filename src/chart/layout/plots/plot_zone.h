// FCPlotZone: the plot of type 6, the area plot. Each series becomes a
// filled region whose upper edge runs through its values at the category
// positions and whose lower edge is the horizontal axis line or, stacked,
// the upper edge of the series drawn before it. Over the region the plot
// can draw zones (bands between every n-th category boundary, filled in
// turn with two fills, and vertical lines at those boundaries), and each
// value can carry a marker, a label and error bars; on interactive outputs
// each series can carry a chart-event node.
//
// Files: plot_zone.cpp (object, build dispatch, scene passes and the
// static build with the drawing it shares with the animations),
// plot_zone_edge.cpp (one series' edge, closing path, points, boundaries,
// markers, labels and error bars; the curve and step generators),
// plot_zone_animation.cpp (the Appear, Scale and Slide builders).
//
// Segment lists are ZBTArray<FGPoint> read in pairs, pair k being segment
// k, twips; in an edge the end of each segment is the start of the next.
// A boundary list holds segment indices: entry b is the first segment to
// the right of category boundary b; the first entry is 0, the last the
// edge's segment count.
//
// Per drawn series (a series that exists and has a series style) the plot
// keeps one entry in seriesIndices, labelHolders, markerHolders,
// eventNodes and seriesNodeStart, so that entry i of each belongs to the
// same series; the holders have one child slot per value, null where the
// value has no label or marker. The groups are kept by series position
// (the index in the plot style's series list).
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_ZONE_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_ZONE_H

#include <cmath>
#include <cstdint>

#include "base/tarray.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/plots/plot.h"
#include "chart/layout/plots/plot_line_math.h"
#include "scene/geometry.h"

class FCDataSeries;
class FCPlotZoneStyle;
class FCSeriesStyle;
class FGNode;
class FGScene;

class FCPlotZone : public FCPlot {
public:
    FCPlotZoneStyle* zoneStyle;     // the plot's style: the same object as style; not owned
    ZBTArray<int> seriesNodeStart;  // per drawn series the count of nodes just after its edge build
    ZBTArray<int> seriesIndices;    // per drawn series its index in the chart data: the sub-tag
    FCNodesArray labelHolders;      // per drawn series the parent of its value labels (tag 45); owning
    FCNodesArray markerHolders;     // per drawn series the parent of its markers (tag 44); owning
    FCNodesArray eventNodes;        // per drawn series its chart-event node or null (tag 46); owning
    FCNodesGroup fillNodes;         // per series position fill, zone and base-line nodes (tag 40)
    FCNodesGroup effectNodes;       // per series position the outline's effect nodes (tag 40)
    FCNodesGroup outlineNodes;      // per series position the outline's line nodes (tag 41)
    FCNodesGroup errorBarOverlays;  // per series position the error-bar lines (tag 43)
    FCNodesGroup errorBars;         // per series position the error-bar effects (tag 42)
    ZBTArray<int> listedIndices;    // per series position the series' index: the groups' sub-tag

    // What one series' edge builder hands to the drawing.
    struct SeriesEdge {
        int position = 0;                     // series position in the plot's series list
        FCDataSeries* series = nullptr;       // not owned
        FCSeriesStyle* seriesStyle = nullptr; // not owned
        FGNode* labelHolder = nullptr;        // owned by labelHolders
        FGNode* markerHolder = nullptr;       // owned by markerHolders
        ZBTArray<FGPoint> outline;            // the upper edge, then (once closed) the closing path
        ZBTArray<FGPoint> closing;            // the closing path as built
        ZBTArray<FGPoint> points;             // the point of every value, twips
        ZBTArray<int> boundaries;             // the category boundaries (zones only)
        int32_t baseline = 0;                 // y of the baseline when the region closes along it
        int topCount = 0;                     // segments of the upper edge
        bool extended = false;                // the edge was extended to the plot's sides
    };

    // The plot rectangle with reversed axes swapped and the zone settings
    // of one build.
    struct Frame {
        int32_t left = 0;
        int32_t right = 0;
        int32_t top = 0;
        int32_t bottom = 0;
        int32_t axisY = 0;    // y of the horizontal axis line
        bool zonesOn = false; // the zone style draws something
        int32_t interval = 1; // categories per zone, at least 1
        bool stacked = false;
    };

    // Group arrays do not own their nodes: FCPlot::nodes or a holder does.
    FCPlotZone(FCPlotArea* plotArea, FCPlotZoneStyle* style_);
    // Unlinks the holders' children (owned by nodes), then deletes the
    // holders, the event nodes and the groups' arrays.
    ~FCPlotZone() override;

    // With animate, the builder of the style's animation kind (2 Appear, 3
    // and 4 Scale, 5 and 6 Slide); otherwise, and for any other kind, the
    // static build.
    void build(FCData* data, FGScene* scene, bool animate, bool interactive) override;
    // Fill nodes, then effect nodes (40).
    void addToScenePass1(FGScene* scene) override;
    // Outline nodes (41), error bars (42), error-bar overlays (43).
    void addToScenePass2(FGScene* scene) override;
    // Marker holders (44).
    void addToScenePass3(FGScene* scene) override;
    // Label holders (45), then event nodes (46).
    void addLabelsToScene(FGScene* scene) override;
    // Per series, as buildEdge makes them: the marker of every value its
    // mode picks (a missing one at its stacking value) inside the plot
    // rectangle that draws something, the error bar of some length of every
    // value (not its label, which may find no room where the labels are set
    // apart), and a chart-event button per value when the series' edge
    // surely has a segment (two values or more, not stepped); and where the
    // edge's ends stand at least two twips apart (two values or more, one
    // of them present), the region's fill, its base line and its outline's
    // strokes, each of them drawn, and with categories at least four twips
    // apart and an edge without a curve or steps, its filled zone bands.
    // Left out: the zone dividers, the outline the Scale animation shows
    // before the region, and the
    // buttons of the static build of an animated chart whose
    // plot has no animation of its own, which show from a time the movie
    // may not reach, and everything of an animation that takes no time.
    int64_t leastMovieDepths(FCData* data, bool animate) override;

    // Where buildEdge places the values of a series of n > 0 values: value
    // i at (x(i), y(held(v))), twips, v its working value (its stacking
    // value when missing).
    struct EdgeMap {
        int32_t left;    // x of the category run's start: the plot's right edge on a reversed axis
        double width;    // the category run, twips, signed as the run
        int64_t offset;  // half a category when the values stand between the ticks, else 0
        double divisor;  // the category steps across the run
        int32_t bottom;  // y of the value axis minimum
        double minimum;  // the value axis minimum
        double maximum;  // its maximum
        double yScale;   // twips per value unit, toward the maximum

        int32_t x(int i) const
        {
            return fcHoldCoordinate(double(left) + std::trunc(width * (double(i) / divisor) + 0.5) + double(offset));
        }
        int32_t y(double v) const { return fcMapValueY(bottom, yScale, minimum, v); }
        // A value beyond the axis lies a whole range beyond it, so that the
        // edge leaves the rectangle steeply.
        double held(double v) const
        {
            return v < minimum ? minimum - (maximum - minimum) : v > maximum ? maximum + (maximum - minimum) : v;
        }
        // An error bar's end is held at most a whole range beyond the axis.
        double heldEnd(double e) const
        {
            double lowest = minimum - (maximum - minimum);
            double highest = maximum + (maximum - minimum);
            return e < lowest ? lowest : e > highest ? highest : e;
        }
    };
    // The map of a series of n values; false without plot area, axes or
    // their styles.
    bool edgeMap(int n, EdgeMap* map) const;

    // The static build. With animate, each drawn series' event node (or
    // else its label holder) shows from the animation start.
    void layoutAreas(FCData* data, FGScene* scene, bool animate, bool interactive);

    // --- Animated builders (plot_zone_animation.cpp) ---

    // The static build, then each series fading in after the one before.
    void buildAppear(FCData* data, FGScene* scene, bool interactive);
    // Each region grows out of a point into a line (horizontal: at the
    // mean value's height; else vertical at the plot's centre) and then
    // into its shape.
    void buildScale(FCData* data, FGScene* scene, bool horizontal, bool interactive);
    // Each region grows out of the bottom (fromBottom) or top edge.
    void buildSlide(FCData* data, FGScene* scene, bool fromBottom, bool interactive);

    // --- The edge builder (plot_zone_edge.cpp) ---

    // One series at series position position: its upper edge (top), the
    // closing path (closing, must be empty), its value points, cumulative
    // path lengths, category boundaries (each output may be null), the
    // baseline y (0 unless the region closes along the axis line); its
    // markers and labels under the holders (when given), its error bars
    // and label outlines. previous is the upper edge of the series drawn
    // before (may be empty). Writes the automatic marker and label
    // intervals back into the series style.
    void buildEdge(int position, FGScene* scene, FCData* data, FCDataSeries* series, ZBTArray<FGPoint>* top,
                   ZBTArray<FGPoint>* closing, ZBTArray<FGPoint> const& previous, FCSeriesStyle* seriesStyle,
                   ZBTArray<FGPoint>* points, ZBTArray<float>* lengths, ZBTArray<int>* boundaries,
                   int32_t* baseline, FGNode* labelHolder, FGNode* markerHolder);

    // The generators of the upper edge: count normalised points in buffer
    // (point k is (buffer[2k], buffer[2k + 1])) placed at (origin.x +
    // xScale u, origin.y - yScale w), appended to segments; boundaries, when
    // given, is rebuilt. Fewer than two points give no segment and empty
    // boundaries.
    typedef void (FCPlotZone::*Generator)(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                          float yScale, ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries);
    // A cubic Hermite curve, 14 segments per interval, tangents weighted by
    // the neighbouring chord lengths; split at each category boundary.
    void addCurveSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale, float yScale,
                          ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries);
    // Steps: across at the first point's level, then up or down.
    void addStepSegmentsAfter(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                              float yScale, ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries);
    // Steps: up or down at the first point's x, then across.
    void addStepSegmentsBefore(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                               float yScale, ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries);
    // Both step kinds: horizontal part first when horizontalFirst is set.
    void addStepSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale, float yScale,
                         ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries, bool horizontalFirst);

    // --- Parts shared by the builders (plot_zone.cpp) ---

    // Clears every list of the last build; false when there is nothing to
    // draw. Otherwise sizes the groups to the series list, empties
    // seriesIndices and seriesNodeStart, and fills frame.
    bool beginBuild(FCData* data, FGScene* scene, ZBTArray<FCDataSeries*>& list, Frame* frame);
    // The holders, the index and the edge of the series at position; the
    // outline closed. False (nothing listed) for a series without style or
    // when its entries cannot be stored.
    bool startSeries(FCData* data, FGScene* scene, Frame const& frame, int position, FCDataSeries* series,
                     ZBTArray<FGPoint> const& previous, SeriesEdge* edge);
    // The zone bands and lines of the closed outline over the previous
    // edge; every node also listed in made when given.
    void drawZones(FGScene* scene, Frame const& frame, SeriesEdge const& edge, ZBTArray<FGPoint> const& previous,
                   ZBTArray<int> const& previousBoundaries, ZBTArray<FGNode*>* made);
    // The region's fill in fillNodes: a shape traced round to, or a morph
    // from the same trace of from (fill boxed by each trace's own box; a
    // picture by to's box in both).
    void drawFill(FGScene* scene, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                  ZBTArray<FGPoint> const& to);
    // The series' base line along the closing part of to (or a morph from
    // that of from) in fillNodes, when the series draws it.
    void drawBaseLine(FGScene* scene, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                      ZBTArray<FGPoint> const& to);
    // The outline in the area style's line and effect: the upper edge
    // (without the extension segments) when the series draws a separate
    // base line, else the whole closed outline; a morph from from when
    // given. Nothing when the line is off.
    void drawOutline(FGScene* scene, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                     ZBTArray<FGPoint> const& to);
    // The whole region in drawing order: fill, zones, base line and outline
    // round the closed outline, still or as morphs from from; the zone
    // nodes also listed in zones when given.
    void drawArea(FGScene* scene, Frame const& frame, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                  ZBTArray<FGPoint> const& previous, ZBTArray<int> const& previousBoundaries,
                  ZBTArray<FGNode*>* zones);
    // The series' upper edge and boundaries become the previous ones.
    static void carryEdge(SeriesEdge const& edge, ZBTArray<FGPoint>* previous, ZBTArray<int>* previousBoundaries);
    // The closing part of a closed outline as a point trace (from the
    // upper edge's end around to its start; with an extended edge over the
    // two extension segments too).
    static void closingTrace(SeriesEdge const& edge, ZBTArray<FGPoint> const& outline, ZBTArray<FGPoint>* trace);
    // The series' chart-event node (or a null entry) appended to
    // eventNodes; with animate shown (or else the label holder) from the
    // animation start.
    void addEventNode(FGScene* scene, SeriesEdge& edge, bool animate, bool interactive);
};

#endif
