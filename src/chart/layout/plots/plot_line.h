// FCPlotLine: the plot of type 2. Every series of the style becomes a line
// through its values at the category positions, with markers, value
// labels, error bars and, on interactive outputs, a chart-event node per
// series; with the style's stock switches, one high-low line and one
// open-close box per category across the plot's series.
//
// Files: plot_line.cpp (object, build, scene passes, value labels and
// chart-event nodes), plot_line_series.cpp (one series' line, markers,
// labels and error bars), plot_line_labels.cpp (the value labels moved
// off their series' line), plot_line_segments.cpp (the segment generators
// and the merge of short segments), plot_line_stock.cpp (stock parts),
// plot_line_animation.cpp (the animated builders).
//
// Shared with the XY, bubble and area plots: fcAddSeriesHolders, the
// static series-builder parts (setAutoIntervals, makeMarkerNode,
// makeValueLabel and makeValueLabelNode, errorBarShows and errorBarValues,
// makeChartEventNode: they take the calling plot), the five segment
// generators (fcLineSegmentGenerator picks one by line kind) and
// finishPath, which every series path along the categories or an XY
// series goes through; the coordinate helpers are in plot_line_math.h.
//
// A segment list is a ZBTArray<FGPoint> read in pairs: pair k (points 2k,
// 2k + 1) is segment k, twips.
//
// Holders: each drawn series has a label holder and a marker holder whose
// children are made for present values only, in value order, null where
// the value has no label or marker; child i belongs to point i of the
// series' point list, whose data index is entry i of the index list that
// buildSeriesLine returns beside it.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_LINE_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_LINE_H

#include <cmath>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/plots/plot.h"
#include "chart/layout/plots/plot_line_math.h"
#include "scene/geometry.h"

struct FCBoxRun;
class FCDataSeries;
class FCDataValues;
class FCElementSelRep;
class FCErrBarStyle;
class FCLabelStyle;
class FCPlotLineStyle;
class FCSeriesSelRep;
class FCSeriesStyle;
class FCValueStyle;
class FGNode;
class FGScene;
class FGShape;

// A segment generator: appends the segments through the first count
// normalised points of buffer (point k is (buffer[2k], buffer[2k + 1]) =
// (u, w)); a point lies at (origin.x + xScale u, origin.y - yScale w),
// twips. Fewer than two points give nothing.
typedef void (*FCSegmentGenerator)(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                   float yScale, ZBTArray<FGPoint>* segments);

// The generator of a line kind: 1 curve, 2 steps after, 3 steps before, 4
// horizontal steps only, 5 vertical steps only; null (straight segments)
// for 0 and any other value.
FCSegmentGenerator fcLineSegmentGenerator(int32_t kind);

// The per-series holders of the line, XY, bubble and area plots: appends a
// new label holder, a new marker holder and the series index to the three
// per-series arrays; false (nothing kept) when they cannot all be stored,
// so that the arrays stay aligned and a series without them is not drawn.
// The marker holder's markers are listed for plot's labels to keep clear
// of (FCPlot::listMarkers).
bool fcAddSeriesHolders(FCPlot* plot, FCNodesArray* labelHolders, FCNodesArray* markerHolders,
                        ZBTArray<int>* seriesIndices, int seriesIndex, FGNode** labelHolder, FGNode** markerHolder);

// Whether a series line surely keeps a segment once the segment
// generator, the merge of short segments and the dashes have run (the
// line and XY plots make a series' chart-event node only then): fed the
// series' values in order, present or not, with the points of the present
// ones. Straight and curved lines keep one for any two neighbouring
// present values; a dashed one only where a run of joined segments ends
// away from where it starts, since dashes drop segments of no length.
// Stepped lines and dashed curves, which drop segments by the rounding of
// their own coordinates, are never sure.
class FCLineSegmentWitness {
public:
    // lineKind is the series' generator kind, dashed whether its line is
    // cut into dashes (FCLineStyle::dashPolyline draws them).
    FCLineSegmentWitness(int32_t lineKind, bool dashed);
    // The next value: present (drawn, at point) or missing.
    void add(bool present, FGPoint const& point);
    // Whether the values added so far surely leave a segment.
    bool sure();

private:
    // Ends the run of present values: a run of two points or more joins
    // the chain when it starts where the chain ends.
    void endRun();

    bool never;          // steps, or a dashed curve
    bool dashed;         // segments of no length are dropped
    bool found;          // a segment surely stays
    int runLength;       // present values in the current run
    FGPoint runFirst;    // the run's first point
    FGPoint runLast;     // its last point
    bool haveChain;      // a chain of joined segments was started
    FGPoint chainFirst;  // where it starts
    FGPoint chainLast;   // where it ends
};

class FCPlotLine : public FCPlot {
public:
    // The stock values of one category across the plot's series.
    struct HighLowOpenCloseValue {
        bool noRange; // no high-low line: no present value
        double high;  // greatest working value of the category
        double low;   // least working value
        bool noBody;  // no open-close box: open or close missing
        double open;  // working value of the first series of the plot
        double close; // working value of the last series
    };

    FCPlotLineStyle* lineStyle;      // the plot's style: the same object as style
    ZBTArray<int> seriesIndices;     // chart-data index of every drawn series, drawing order: the sub-tag
    ZBTArray<int> listedIndices;     // chart-data index of every listed series, list order (-1 for none):
                                     // the sub-tag of the per-list-position groups
    FCNodesArray labelHolders;       // per drawn series the parent of its value labels (tag 45); owning
    FCNodesArray markerHolders;      // per drawn series the parent of its markers (tag 44); owning
    FCNodesArray eventNodes;         // per drawn series its chart-event node or null (tag 46); owning
    FCNodesGroup effectNodes;        // per series position the line's effect nodes (tag 40)
    FCNodesGroup lineNodes;          // per series position the line's nodes (tag 41)
    FCNodesGroup errorBarOverlays;   // per series position the error-bar lines (tag 43)
    FCNodesGroup errorBars;          // per series position the error-bar effects (tag 42)
    FCNodesGroup highLowNodes;       // per category its high-low line (tag 31); of days narrower than a
                                     // pixel, one array: the node of each pixel column the lines reach, left
                                     // to right on the plot
    FCNodesGroup highLowEffectNodes; // per category the high-low line's effects (tag 30); none of days
                                     // narrower than a pixel
    ZBTArray<FGNode*> boxNodes;      // per category its open-close box or null (tag 32); of boxes narrower
                                     // than a pixel, the node of each pixel column they reach, left to right
                                     // on the plot; owned by nodes

    // Group arrays do not own their nodes: FCPlot::nodes or a holder does.
    FCPlotLine(FCPlotArea* plotArea, FCPlotLineStyle* style_);
    ~FCPlotLine() override;

    // Builds the plot by the style's animation kind (static layout when
    // animate is clear or the kind has no builder).
    void build(FCData* data, FGScene* scene, bool animate, bool interactive) override;
    // Error bars (42), high-low effects (30), line effects (40).
    void addToScenePass1(FGScene* scene) override;
    // Error-bar overlays (43), lines (41), high-low lines (31), boxes (32).
    void addToScenePass2(FGScene* scene) override;
    // Marker holders (44).
    void addToScenePass3(FGScene* scene) override;
    // Label holders (45), then event nodes (46).
    void addLabelsToScene(FGScene* scene) override;
    // The parts of the series (leastSeriesDepths) and, when the build
    // reaches the stock parts, the strokes of each high-low line and each
    // open-close box whose frame draws something (FCFrameStyle::marksBox),
    // none of days narrower than a pixel, which are drawn pixel by pixel;
    // every animation ends with them shown.
    int64_t leastMovieDepths(FCData* data, bool animate) override;

    // The static build: every series' line, markers, labels, error bars and
    // event node, then the stock parts. With animate, each drawn series'
    // event node (or else its label holder) shows from the animation start.
    void layoutLines(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool animate,
                     bool interactive);

    // --- Animated builders (plot_line_animation.cpp); times are the
    // style's animation start and end, seconds ---

    // "Appear": the static build, then each series' line, markers and
    // labels fade in one series after another; error bars and stock parts
    // fade in last.
    void buildAppear(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool interactive);
    // "Draw": the lines grow along their path as pieces of morph shapes
    // (about 15 a second), the markers and labels following the pen. Builds
    // nothing when the end time is not after the start time.
    void buildDraw(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool interactive);
    // "Horizontal Scale" (horizontal) and "Vertical Scale": each line
    // unfolds from the start edge onto the series' mean value (or across
    // its value range), then bends into its values.
    void buildScale(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool horizontal,
                    bool interactive);
    // "From Bottom" (fromBottom) and "From Top": each line rises or drops
    // from the plot's edge into its values.
    void buildSlide(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool fromBottom,
                    bool interactive);

    // Lays out one series at plot position position: its point list (points,
    // twips), the data index of every point (indices), the cumulative path
    // length at every point (lengths), its markers and labels under the two
    // holders, its error bars, and its line's segments (segments: merged
    // and thinned by finishPath, dashed and with the arrow head). Every output but segments may be
    // null. Writes the automatic marker and label intervals back into the
    // series style.
    // Where buildSeriesLine places the values of a series of n values
    // (n > 0): value i of working value v at (x(i), y(v)), twips.
    struct SeriesMap {
        int32_t left;    // x of the category run's start: the plot's right edge on a reversed axis
        int32_t right;   // x of its end
        int32_t top;     // y of the value axis maximum
        int32_t bottom;  // y of the value axis minimum: the base
        double minimum;  // the value axis minimum
        double yScale;   // twips per value unit, toward the maximum
        double width;    // the category run, twips, signed as the run
        int64_t offset;  // half a category when the values stand between the ticks, else 0
        double divisor;  // the category steps across the run

        int32_t x(int i) const
        {
            return fcHoldCoordinate(double(left) + double(offset) + std::trunc(width * (double(i) / divisor) + 0.5));
        }
        int32_t y(double v) const { return fcMapValueY(bottom, yScale, minimum, v); }
    };
    // The map of a series of n > 0 values; false without plot area, axes or
    // their styles (the series is then not laid out).
    bool seriesMap(int n, SeriesMap* map) const;

    void buildSeriesLine(int position, FGScene* scene, FCData* data, FCDataSeries* series,
                         ZBTArray<FGPoint>* segments, FCSeriesStyle* seriesStyle, ZBTArray<FGPoint>* points,
                         ZBTArray<float>* lengths, FGNode* labelHolder, FGNode* markerHolder,
                         ZBTArray<int>* indices = nullptr);

    // --- Stock parts (plot_line_stock.cpp) ---

    // One record per category (the greatest value count of the series)
    // when a stock switch is on and the plot has two series or more;
    // otherwise values is left as it is. A day whose prices are all equal
    // has a range and a body, drawn a pixel long and high.
    void computeHighLowOpenClose(ZBTArray<FCDataSeries*> const& series, ZBTArray<HighLowOpenCloseValue>* values);
    // Empties values, then computeHighLowOpenClose.
    void recomputeHighLowOpenClose(ZBTArray<FCDataSeries*> const& series, ZBTArray<HighLowOpenCloseValue>* values);
    // Where the high-low lines of count categories stand: the category
    // positions along the plot rectangle and the value mapping, and how
    // wide the lines are drawn.
    struct HighLowRun {
        int32_t left;      // x where the categories start, twips
        double width;      // the category run, twips, signed as the run
        int64_t offset;    // half a category when the values stand between the ticks, else 0
        double divisor;    // the category steps across the run
        bool onTicks;      // the lines stand on the category ticks, not in the middle of the days' slots
        int32_t base;      // y of the value axis minimum, twips
        double minimum;    // the value axis minimum
        double yScale;     // twips per value unit, toward the maximum
        int32_t lineWidth; // the width the lines are stroked with, twips (highLowWidth)
        bool crowded;      // a day's body is narrower than a pixel: the lines are drawn pixel column by
                           // pixel column with the days (FCCrowdedBoxes), not stroked

        // x of category k, twips.
        int32_t x(int k) const;
        // The low and the high end of the line of category k of record r,
        // at least a pixel apart (a day that did not move shows).
        void ends(HighLowOpenCloseValue const& r, int k, FGPoint* low, FGPoint* high) const;
    };
    // The run of count categories; false when the high-low lines are not
    // drawn (no such style, a hidden line, a generated plot, no plot area
    // or axes).
    bool highLowRun(int64_t count, HighLowRun* run) const;
    // The width (twips) a high-low line of the style's width styleWidth
    // takes beside a day's body bodyWidth twips wide: at most a third of
    // the body, so that the lines of neighbouring days leave the bodies
    // their colour, but no thinner than a pixel, and never wider than the
    // style's width.
    static int32_t highLowWidth(int32_t styleWidth, double bodyWidth);
    // One high-low line per category with a range, under the boxes; of
    // days narrower than a pixel, pixel column by pixel column.
    void buildHighLowLines(FCData* data, FGScene* scene, ZBTArray<HighLowOpenCloseValue> const& values);
    // The lines of days narrower than a pixel (run.crowded): a box per day
    // from its low to its high across its body's slot (or at its tick),
    // drawn with the others across whole pixel columns into
    // highLowNodes' first array; each line goes to rep when given.
    void buildCrowdedHighLowLines(FGScene* scene, ZBTArray<HighLowOpenCloseValue> const& values,
                                  HighLowRun const& run, FCElementSelRep* rep);
    // One open-close box per category with a body, in n equal slots, the
    // borders along its sides giving way to its body as it narrows; boxes
    // narrower than a pixel drawn pixel by pixel (FCCrowdedBoxes).
    void buildOpenCloseBoxes(FCData* data, FGScene* scene, ZBTArray<HighLowOpenCloseValue> const& values);
    // Where the open-close boxes of count categories lie: the plot
    // rectangle along the categories, the value mapping and the gap.
    struct BoxSlots {
        int64_t left;   // x where the categories start, twips
        int64_t width;  // the rectangle's width, twips, signed as the run
        int32_t base;   // y of the value axis minimum, twips
        double minimum; // the value axis minimum
        double yScale;  // twips per value unit, toward the maximum
        int64_t count;  // categories
        int64_t gap;    // the style's gap between boxes, percent of a box, at least 0
    };
    // The slots of count categories; false when the boxes are not drawn
    // (no such style, a generated plot, no plot area or axes).
    bool boxSlots(int64_t count, BoxSlots* slots) const;
    // Category j's box: left and right x, then y of the lower and the
    // higher of open and close, at least a pixel apart (a day that closes
    // where it opened shows as a dash at its price) (twips, box[0..3]).
    static void openCloseBox(BoxSlots const& slots, HighLowOpenCloseValue const& r, int j, int32_t box[4]);
    // The days of count categories as a box run, exactly: one box per
    // slot, centred by the gap, whether or not the boxes are drawn; false
    // without plot area or axes.
    bool dayRun(int64_t count, FCBoxRun* run) const;
    // dayRun, false when boxSlots is.
    bool boxRun(int64_t count, FCBoxRun* run) const;

    // --- Shared with the XY, bubble and area plots ---

    // Fills the empty node label with the label's text (and its box behind
    // it when the label style's frame shows) and returns where the label's
    // top-left corner goes for the value at point: placed by the series
    // style's value-label position (seriesOption) around the value's marker
    // (valueStyle), then moved by offset. box receives the label's rectangle
    // in its own coordinates (0..W, 0..H). The label node is not moved.
    static FGPoint makeValueLabel(FCPlot* plot, FGScene* scene, FGNode* label, ZBStringW const& text,
                                  FCSeriesStyle* seriesStyle, FCValueStyle* valueStyle, FCLabelStyle* labelStyle,
                                  FGPoint const& offset, FGPoint const& point, FGPoint* position, FGRect* box);
    // Where a value label of width by height twips has its top-left corner
    // for the value at point, by a value-label position: 1 right of the
    // marker, 2 above it, 3 left of it, 4 below it, 5 centred on the point,
    // any other at the point. marker is the room the value's marker takes
    // (its size, 0 without one) and gap the room beside it (a space's glyph
    // height); twips, in *x and *y.
    static void valueLabelCorner(int32_t position, FGPoint const& point, int64_t width, int64_t height,
                                 int64_t marker, int64_t gap, int64_t* x, int64_t* y);
    // The marker and gap rooms of valueLabelCorner for a value of
    // valueStyle (null: no marker) labelled in labelStyle.
    static void valueLabelRooms(FCValueStyle const* valueStyle, FCLabelStyle const& labelStyle, int64_t* marker,
                                int64_t* gap);
    // The series' marker and label intervals: every-nth modes without a
    // fixed interval get the automatic one for count values; an interval
    // below 1 becomes 1. Without thinMarkers the automatic marker interval
    // is 1: the markers of a series drawn without a line are its data.
    // They are stored for series seriesIndex through
    // FCPlotAreaStyle::storeIntervals, which may give that series a style
    // of its own, and returned in *labelInterval and *markerInterval: the
    // series is drawn with those and with seriesStyle for everything else.
    static void setAutoIntervals(FCSeriesStyle* seriesStyle, int seriesIndex, int64_t count, bool thinMarkers,
                                 int32_t* labelInterval, int32_t* markerInterval);
    // The intervals setAutoIntervals stores, worked out without storing
    // them.
    static void autoIntervals(FCSeriesStyle const* seriesStyle, int64_t count, bool thinMarkers,
                              int32_t* labelInterval, int32_t* markerInterval);
    // A new node of plot->nodes at point showing the value's marker: the
    // value style's own shape when ownLook, else seriesShape (the default
    // style's shared one). Null when there is no shape or no node, and
    // when point lies outside the plot rectangle.
    static FGNode* makeMarkerNode(FCPlot* plot, FGScene* scene, FCValueStyle* valueStyle, bool ownLook,
                                  FGShape* seriesShape, FGPoint const& point);
    // A new node of plot->nodes holding value index's label with text
    // (makeValueLabel), placed where it says and listed to be set apart
    // (FCPlot::listValueLabel) as the label of value index of series
    // seriesIndex in category (-1 for a kind without categories), keeping
    // clear of its value's marker; its box goes into the label part of
    // seriesRep's entry for index when seriesRep is given. box receives the
    // label's rectangle, listed its entry in the plot area's labelSpacing
    // (-1 for none). Null when the node cannot be made.
    static FGNode* makeValueLabelNode(FCPlot* plot, FGScene* scene, ZBStringW const& text,
                                      FCSeriesStyle* seriesStyle, FCValueStyle* valueStyle, FCLabelStyle* labelStyle,
                                      FGPoint const& offset, FGPoint const& point, FCSeriesSelRep* seriesRep,
                                      int seriesIndex, int index, int category, FGRect* box = nullptr,
                                      int* listed = nullptr);
    // The bar style draws bars: a display mode and a line of some kind and
    // width.
    static bool errorBarShows(FCErrBarStyle const& bar);
    // The value-axis ends of the error bar of the value asSet of values:
    // the bar's centre and centre -/+ its half-length, each as its decimal
    // logarithm on a logarithmic axis (0 for a value not above 0).
    static void errorBarValues(FCErrBarStyle const& bar, FCDataValues const& values, double asSet,
                               bool logarithmic, double* centre, double* low, double* high);
    // Appends to eventNodes a new node holding one button per child slot of
    // labelHolder, at points[i]: a hit square around the point, the label's
    // parts and the value's marker (scaled by 1.2) shown over and down, and
    // the chart events of (seriesIndex, value index). The value index of
    // child i is indices[i] when indices is given (a line or XY series,
    // whose holders have children for present values only), else i. The
    // label holder and its children become constantly visible. Returns the
    // node, owned by eventNodes (null when it cannot be made).
    static FGNode* makeChartEventNode(FCPlot* plot, int seriesIndex, FGScene* scene, FCSeriesStyle* seriesStyle,
                                      FGNode* labelHolder, FGNode* markerHolder, ZBTArray<FGPoint> const& points,
                                      ZBTArray<int> const* indices, FCNodesArray* eventNodes);

    // --- Segment generators (plot_line_segments.cpp) ---

    // Kind 1: a cubic Hermite curve through the points, 14 segments per
    // interval, tangents weighted by the neighbouring chord lengths.
    static void addCurveSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                 float yScale, ZBTArray<FGPoint>* segments);
    // Kind 2: across at the first point's level, then up or down.
    static void addStepSegmentsAfter(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                     float yScale, ZBTArray<FGPoint>* segments);
    // Kind 3: up or down at the first point's x, then across.
    static void addStepSegmentsBefore(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                      float yScale, ZBTArray<FGPoint>* segments);
    // Kind 4: the horizontal parts of kind 2.
    static void addHorizontalSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                      float yScale, ZBTArray<FGPoint>* segments);
    // Kind 5: the vertical parts of kind 2, at the next point's x.
    static void addVerticalSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                    float yScale, ZBTArray<FGPoint>* segments);
    // The general step generator: with horizontalFirst the horizontal part
    // of kind 2 when horizontals is set and its vertical part when
    // verticals is set; without, kind 3.
    static void addStepSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                float yScale, ZBTArray<FGPoint>* segments, bool horizontalFirst, bool horizontals,
                                bool verticals);
    // Joins each run of joined segments that stays closer to its start than
    // max(larger side of rect / 400, 20) twips into one segment. breaks, when
    // given, lists ascending segment indices where a run must begin and then
    // the total; its entries are renumbered to the output segments.
    static void mergeShortSegments(ZBTArray<FGPoint>* segments, FGRect const& rect, ZBTArray<int>* breaks);
    // Thins each run of joined segments by columns a quarter of a pixel (5
    // twips) wide, counted from x 0 (base/column_thinning.h): a run's points
    // that lie in one column, more than four of them, become its first,
    // lowest, highest and last point there, in their order. Those are the
    // columns by which the picture renderer thins a stroke
    // (player/raster/column_thinning.h), so its picture of the line is the
    // one it drew of every point, and every output draws at most sixteen
    // points a pixel column. Without breaks, the runs that gaps part within
    // one column are thinned as one where their heights meet (apart by no
    // more than 5 twips), joined across those gaps: a line broken every few
    // values keeps four points a column, or four a band of a column where
    // its runs there lie apart in height (base/column_thinning.h,
    // ZBGappedColumnThinning); a gap from one column into another stays. A
    // run keeps its first and last point, and one of no length a segment
    // of no length. With breaks, each run is thinned alone and the breaks,
    // as above, are renumbered each to the segment that starts at the last
    // point kept at or before the break's point (in the break's column);
    // the total becomes the segments kept. Where memory runs out the
    // segments stay as they were.
    static void thinByColumns(ZBTArray<FGPoint>* segments, ZBTArray<int>* breaks);
    // The path of a series made to cost what the picture shows:
    // mergeShortSegments, then thinByColumns. Every series line along the
    // categories, every XY line and every area edge stroked with an
    // outline goes through it, so that a path of a million values keeps a
    // few points a pixel column, and one that stays in no column for more
    // than four points after the merge is drawn as the merge leaves it.
    static void finishPath(ZBTArray<FGPoint>* segments, FGRect const& rect, ZBTArray<int>* breaks);

private:
    // A value label of the series being laid out, made where its style
    // puts it, before the series' line is known.
    struct PlacedLabel {
        FGNode* node;                   // owned by the plot's nodes
        int index;                      // the value's index in the series
        FGPoint point;                  // the value's point, twips
        FGRect box;                     // the label's own rectangle (0..W, 0..H), twips
        FCValueStyle const* valueStyle; // the value's look; not owned
        FCLabelStyle const* labelStyle; // not owned
        bool ownOffset;                 // the label is moved by an offset of its own
        int listed;                     // its entry in the plot area's labelSpacing, -1 for none
    };
    // The drawn lines of a build's series as the labels see them: the
    // segments of each series position's line, merged as buildSeriesLine
    // merges them, one after another. Traced at most once a build, when a
    // label first needs them, and only for a plot of at most
    // kMostLinesAvoided series.
    struct LabelLines {
        ZBTArray<FCDataSeries*> const* list = nullptr; // the build's series list; not owned
        bool traced = false;                           // the lines below were traced
        ZBTArray<FGPoint> segments;                    // every line's segments
        ZBTArray<int> starts;  // per series position the first point of its line in segments, then the end
        ZBTArray<int32_t> widths; // per series position its line's width, twips; 0 where none is drawn
    };
    static constexpr int kMostLinesAvoided = 16;
    // Starts the label lines of a build over the series list; null ends
    // them (the build's list goes).
    void beginLabelLines(ZBTArray<FCDataSeries*> const* list);
    // Traces the label lines of the build, once.
    void traceLabelLines();
    // The segments of the series' line, straight, curved or stepped through
    // its present values and broken at missing ones, appended to segments
    // (not merged, dashed or ended with an arrow head).
    void traceSeriesLine(FCDataSeries const* series, FCSeriesStyle const* seriesStyle, SeriesMap const& map,
                         ZBTArray<FGPoint>* segments);
    // Moves each label of the series at position whose box (grown by half
    // its line's width) meets a segment of its line (own, merged, of
    // width ownWidth) where none does: its style's place around the marker
    // first (labelPosition, as valueLabelCorner), then the opposite one,
    // then the two across (the sides after above and below, and the
    // reverse); an alternative only where it also stays inside the plot
    // rectangle. A place that the other series' lines leave free as well
    // comes first. A label with an offset of its own, one placed at or
    // centred on its point, and one that no place clears stay where their
    // style put them.
    void placeLabelsOffLine(ZBTArray<PlacedLabel> const& labels, int position, ZBTArray<FGPoint> const& own,
                            int32_t ownWidth, int32_t labelPosition);
    LabelLines labelLines; // the current build's

    // The nodes of one listed series that the build of animation kind kind
    // (kFCAnimNone without animation) surely shows in a movie's last frame:
    // per present value its marker (when its mode picks it, inside the
    // plot rectangle, drawing something) and its error bar of some length;
    // per present value a chart-event button when the series gets its
    // event node. The labels are left out: where they are set apart a
    // label may find no room. Parts that a build shows only from a time
    // the movie may not reach are left out too: the buttons of the static
    // build of an animated chart whose plot has no animation of its own,
    // the markers of Draw, which show as the line reaches them and so may
    // wait until its very end, and every timed part of an animation that
    // takes no time. Stops counting once the count passes
    // kFCDepthsPastLimit.
    int64_t leastSeriesDepths(FCDataSeries* series, int kind, bool animate);
    // The stock parts of leastMovieDepths: the strokes of each high-low
    // line of some length and each open-close box.
    int64_t leastStockDepths(ZBTArray<FCDataSeries*> const& list);
    // Deletes the previous build's nodes and empties every array and group
    // and the label lines.
    void clearNodes();
    // The four per-list-position groups sized to the list with null
    // entries, listedIndices set from the list; seriesIndices emptied; the
    // label lines begun over the list.
    void prepareSeriesGroups(ZBTArray<FCDataSeries*> const& series);
    // fcAddSeriesHolders on the plot's own arrays.
    bool addSeriesHolders(int seriesIndex, FGNode** labelHolder, FGNode** markerHolder);
    // The morph builders' common run (kind 3 Draw, 4/5 the scales, 6/7 the
    // slides); see plot_line_animation.cpp.
    void buildMorphs(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, int kind,
                     bool interactive);
};

#endif
