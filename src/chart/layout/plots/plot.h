// FCPlot: the abstract base of the seven plot kinds. The plot area creates
// one plot per plot style through fcCreatePlot, binds each to its axes, lets
// every plot prepare the chart data before the axes compute their scales
// (prepareData, plot_data.cpp), then lets each plot build its nodes and add
// them to the scene in several passes, so that parts of one plot can lie
// below the axes and others above them.
//
// The base also keeps the per-value node records of the column and bar
// plots (NDSeries, NDValue) and the decorations every kind draws at a value
// (plot_decorations.cpp): label texts, error bars and chart-event buttons.
//
// Scene tags of the value records: 40 shadows, 41 bodies, 42 error bars, 43
// overlays, 45 labels, 46 buttons; the sub-tag is the record's series index.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/layout/nodes_array.h"
#include "scene/compiler.h"
#include "scene/geometry.h"

class FCAxis;
class FCChartSelRep;
class FCData;
class FCDataSeries;
class FCErrBarStyle;
class FCHAxis;
class FCLabelStyle;
class FCPlotArea;
class FCPlotStyle;
class FCSeriesSelRep;
class FCSeriesStyle;
class FCVAxis;
class FGButton;
class FGNode;
class FGScene;
class FGShape;
class FGSWFBuffer;
class ZBNumberPrinter;

// Label content bits.
constexpr int32_t kFCLabelX = 0x02;
constexpr int32_t kFCLabelY = 0x04;
constexpr int32_t kFCLabelZ = 0x08;
constexpr int32_t kFCLabelPercent = 0x10;
constexpr int32_t kFCLabelCaption = 0x20;
constexpr int32_t kFCLabelCategory = 0x40;

// Chart events as the hosting page numbers them.
constexpr int kFCEventPress = 1;
constexpr int kFCEventRelease = 2;
constexpr int kFCEventReleaseOutside = 3;
constexpr int kFCEventRollOver = 4;
constexpr int kFCEventRollOut = 5;
constexpr int kFCEventDragOver = 6;
constexpr int kFCEventDragOut = 7;

class FCPlot {
public:
    // The nodes of one value of a column or bar plot.
    class NDValue {
    public:
        FCNodesArray bodies;    // the value's column or bar shapes (tag 41); owning
        FCNodesArray shadows;   // shadows and effects below the bodies (tag 40); owning
        FGNode* label;          // the value label node (tag 45); owned; null
        FGNode* button;         // the chart-event button node (tag 46); owned; null
        FCNodesArray overlays;  // nodes over the bodies, error-bar lines among them (tag 43); owning
        FCNodesArray errorBars; // error-bar nodes (tag 42); owning
        int32_t bandEdge;       // set and used by the column and bar plots; 0

        NDValue();
        // Deletes the label and the button node, then the error bars,
        // overlays, shadows and bodies with their nodes.
        ~NDValue();
        NDValue(NDValue const&) = delete;
        NDValue& operator=(NDValue const&) = delete;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }

        // Takes every node out of its scene parent (bodies, shadows, label,
        // button, overlays, error bars), keeping them.
        void removeFromParent();
    };

    // The value records of one series, by value position; entries may be
    // null.
    class NDSeries : public ZBTArray<NDValue*> {
    public:
        int32_t index; // the series it was made for (its index in the chart data): the sub-tag

        explicit NDSeries(int32_t index_) : index(index_) {}
        // Deletes every record.
        ~NDSeries() override;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    FCPlotArea* plotArea;            // the owning plot area; not owned
    FCPlotStyle* style;              // the plot style drawn, owned by the plot-area style
    FCHAxis* hAxis;                  // horizontal axis drawn against; null when none
    FCVAxis* vAxis;                  // vertical axis drawn against; null when none
    FCAxis* categoryAxis;            // the axis the categories run along; null for XY, bubble, pie
    FCAxis* valueAxis;               // the axis of the plotted values; null for pie
    FCNodesArray nodes;              // nodes not kept per value; owning
    ZBTArray<NDSeries*> seriesNodes; // per-series value records of column and bar plots, by series index

    // Stores owner and style; no axes; nothing built.
    FCPlot(FCPlotArea* owner, FCPlotStyle* style_);
    // Takes the nodes of every value record out of the scene, then deletes
    // the records and the plot's own nodes.
    virtual ~FCPlot();

    FCPlot(FCPlot const&) = delete;
    FCPlot& operator=(FCPlot const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Builds the plot's nodes; animate is false for charts without
    // animation, interactive false for static outputs (no chart-event
    // buttons then).
    virtual void build(FCData* data, FGScene* scene, bool animate, bool interactive) = 0;
    // The layer drawn first (shadows and other nodes below the bodies).
    virtual void addToScenePass1(FGScene* scene) = 0;
    // The plot bodies.
    virtual void addToScenePass2(FGScene* scene) = 0;
    // The nodes above the axes (markers and the like; may add nothing).
    virtual void addToScenePass3(FGScene* scene) = 0;
    // Value labels and value buttons.
    virtual void addLabelsToScene(FGScene* scene) = 0;
    // A lower bound of the display depths that the nodes of build(data,
    // scene, animate, true) take in a movie, counted from the data, the
    // styles and the plot area's layout without making a node: only nodes
    // that certainly show a character that is not empty in the movie's
    // last frame count. Never more than the build takes; a count may stop
    // once it passes kFCDepthsPastLimit; 0 for a kind that counts nothing
    // (the base's).
    virtual int64_t leastMovieDepths(FCData* data, bool animate);
    // Prepares the working values of the plot's series (plot_data.cpp):
    // reset, extreme marks, logarithms, stacking, percentages, error-bar
    // and bubble extents. Every kind shares it.
    virtual void prepareData(FCData* data);
    // The span of working values (prepareData's) that the plot draws along
    // its value axis: every series' values with their error bars, and the
    // bases that stacked segments start from (unstacked columns, bars and
    // areas start from the axis line, which the values' span is measured
    // against). False, lo and hi untouched, when the plot has no value.
    bool drawnValueRange(FCData* data, double* lo, double* hi) const;

    // --- Value records of the column and bar plots ---

    // The record of value position value of series position series, made
    // (with the series record) when missing. Null for a negative position
    // or when memory runs out.
    NDValue* retrieveValueNodes(int series, int value);
    // Makes sure the series record exists with at least count entries;
    // makes no value record.
    void reserveValueNodes(int series, int count);
    // The number of value records with bodies.
    int countValueBodies() const;
    // Appends the overlay nodes and then the error-bar nodes of every
    // record, series by series, value by value (out is not emptied).
    void collectOverlayNodes(ZBTArray<FGNode*>& out) const;
    // The shadows of every record with tag 40.
    void addValueShadowsToScene(FGScene* scene);
    // The bodies with tag 41.
    void addValueBodiesToScene(FGScene* scene);
    // For every record its error bars (tag 42), then its overlays (43).
    void addValueOverlaysToScene(FGScene* scene);
    // For every record its label (tag 45), then its button (46), when
    // present.
    void addValueLabelsToScene(FGScene* scene);
    // Takes every node of every record out of the scene, keeping them.
    void removeValueNodes();

    // --- Small accessors ---

    // The chart area's selection outlines; null when none are made.
    FCChartSelRep* getChartSelRep() const;
    // Whether p (twips) lies in the plot area's inner rectangle, edges
    // included: a marker or bubble centred elsewhere is left out. True
    // without a plot area.
    bool insidePlotRect(FGPoint const& p) const;
    // The plot area's inner rectangle as the plot's axes run: xmin the x
    // where the horizontal axis starts (its right edge when reversed), xmax
    // where it ends, ymin the y of the vertical axis' maximum (the bottom
    // edge when reversed), ymax the y of its minimum. False, rect
    // untouched, without plot area, axes or axis styles.
    bool axisRect(FGRect* rect) const;
    // The series style of series index seriesIndex; null beyond the list
    // (or without a plot-area style).
    FCSeriesStyle* getSeriesStyle(int seriesIndex) const;

    // --- Decorations (plot_decorations.cpp) ---

    // The text of the label of value position value: the parts of the
    // label style's content, joined by its separator. False, text
    // untouched, for content 0; otherwise whether the text is not empty.
    bool makeValueLabelText(FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, int value,
                            FCLabelStyle* labelStyle, ZBStringW* text);
    // The two texts of a pie-slice label: the caption and category in
    // first, the value and the percentage of fraction (0 to 1) in second.
    // False for content 0; otherwise whether either text is not empty.
    bool makePieLabelTexts(FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, int value,
                           double fraction, FCLabelStyle* labelStyle, ZBStringW* first, ZBStringW* second);
    // Draws one error bar with its end caps: vertical at x = cross from
    // value to the ends (y positions), or horizontal at y = cross. The
    // bar's line goes into nodesA (every node), nodesB (effects) and nodesC
    // (the line). With selection the bar's line (without caps) goes into
    // the series' second error-bar outline (secondOutline) or its first.
    void drawErrorBar(FGScene* scene, FCDataSeries* series, FCErrBarStyle* bar, FCChartSelRep* selection,
                      FCNodesArray* nodesA, FCNodesArray* nodesC, FCNodesArray* nodesB, int cross, int value,
                      int minusEnd, int plusEnd, bool secondOutline, bool vertical);
    // Whether drawErrorBar with these ends draws a line of some length:
    // the node it makes then takes a place in a movie. Counted without
    // drawing, for the movie's depths.
    bool errorBarMarks(FCErrBarStyle const& bar, int value, int minusEnd, int plusEnd) const;
    // Gives a value's button its seven chart-event condition actions.
    void addChartEvents(FGButton* button, int i, int j);

    // The number printer of value position value of a series style: its
    // own when it has one, else the series style's.
    static ZBNumberPrinter* valuePrinter(FCSeriesStyle* seriesStyle, int value);
    // Adds a value label's rectangle box (twips, the label's own
    // coordinates), moved where the label node stands at the start, to the
    // label outline of seriesRep's entry for index; nothing without a
    // label or a seriesRep.
    static void addValueLabelRep(FGNode* label, FGRect box, FCSeriesSelRep* seriesRep, int index);

    // --- Value labels set apart (the plot area's FCLabelSpacing) ---

    // Lists the label of value index of series seriesIndex, whose rectangle
    // in its own coordinates is box, to be set apart from the other labels
    // once every plot is built; own is what it must not come to cover on
    // the page (its value's marker or point, or, with body, its column or
    // bar, which it does not pass either), value where the value stands on
    // the page along its axis (twips), category the index of its category
    // (-1 for a kind without categories), across tells that its value axis
    // runs across the page (bars). Its outline goes to seriesRep now, where
    // the label stands (addValueLabelRep), and moves with it. Returns the
    // label's entry in the plot area's labelSpacing, -1 without a plot area
    // or when it cannot be listed (the label then stays).
    int listValueLabel(FGNode* label, FGRect const& box, FGRect const& own, int32_t value, bool body, int seriesIndex,
                       int category, bool across, FCSeriesSelRep* seriesRep, int index);
    // Lists the markers of series seriesIndex, the children of holder: the
    // other series' labels keep clear of them.
    void listMarkers(FGNode* holder, int seriesIndex);
    // Lists a node whose subtree holds buttons that show copies of value
    // labels' parts: a copy moves with its label.
    void listLabelButtons(FGNode* node);
};

// The plot of style's kind, constructed with owner and style; null for a
// kind without a plot (or when memory runs out).
FCPlot* fcCreatePlot(FCPlotArea* owner, FCPlotStyle* style);

// Appends to actions the call of "_chart_event" on "this" with the
// arguments event, i and j: pushes of j, i, event and the count 3, of
// "this", GetVariable, the push of the method name, CallMethod and Return.
void fcAddChartEventAction(int event, FGSWFBuffer* actions, int i, int j);

// The per-list-position node groups' sub-tags: out gets, for every position
// of list, that series' chart-data index (-1 for a null entry); empty when
// memory runs out. A series that is not drawn keeps its position, so the
// groups of the next one still carry their own index.
void fcListedIndices(ZBTArray<FCDataSeries*> const& list, ZBTArray<int>* out);

// Chart-event buttons. fcNewHitShape: a new shape of the scene's library
// (which keeps it; each button record takes its own reference) filled solid
// in red, green, blue, alpha, its edges left to the caller; null without a
// library or memory. fcAddHitRecord: the shape as the button's hit area at
// depth 1, also drawn over the button when over is set; nothing for a null
// shape. fcAddLabelRecords: every child of label that carries a character,
// drawn over and down at matrix from depth on; returns the next depth.
FGShape* fcNewHitShape(FGScene* scene, unsigned char red, unsigned char green, unsigned char blue,
                       unsigned char alpha);
void fcAddHitRecord(FGButton* button, FGShape* hit, FGMatrix const& matrix, bool over);
uint16_t fcAddLabelRecords(FGButton* button, FGNode const* label, FGMatrix const& matrix, uint16_t depth);

// The fades of the animated builders: node visible from t on, its alpha
// rising linearly from 0 at t to 1 at u. fcFadeIn drops the node's earlier
// visibility curve; fcFadeInAnew drops its alpha curve as well.
void fcFadeIn(FGNode* node, float t, float u);
void fcFadeInAnew(FGNode* node, float t, float u);

// A count of movie depths past the most a movie holds: a plot's lower
// bound (FCPlot::leastMovieDepths) may stop counting once it passes it, as
// the movie is refused either way.
constexpr int64_t kFCDepthsPastLimit = int64_t(kFGMaxMovieObjects) + 1;

// Markers and labels per series that the automatic intervals aim at.
constexpr int64_t kFCMaxAutoMarkers = 100;
constexpr int64_t kFCMaxAutoLabels = 50;

// Whether value i of a series whose present values run from first to last
// is chosen by a marker or label mode (kFCShow...): every interval-th from
// the first and the last (every value for an interval below 2), the first,
// the last, both, the minimum, the maximum or both; no value for other
// modes.
bool fcValueSelected(int32_t mode, int32_t interval, int i, int first, int last, bool isMin, bool isMax);
// The first and the last index below n at which drawn(i) holds; both 0
// when it holds nowhere.
template <typename Drawn>
void fcDrawnRange(int n, Drawn drawn, int* first, int* last)
{
    *first = 0;
    *last = 0;
    for (int i = 0; i < n; ++i) {
        if (drawn(i)) {
            *first = i;
            break;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        if (drawn(i)) {
            *last = i;
            break;
        }
    }
}
// The automatic marker or label interval of m values: 1 when they fit in
// most, else the least f >= 2 with m / f <= most, which is m / (most + 1) + 1.
int32_t fcAutoInterval(int64_t m, int64_t most);

#endif
