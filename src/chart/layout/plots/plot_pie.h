// FCPlotPie: the plot of type 3. Each series of the plot becomes one pie
// whose slices sweep in proportion to the absolute size of the values;
// several series become concentric rings around one centre, the first
// innermost. Only the slices of the outermost series can be pulled out
// (exploded). The pie reads no axis.
//
// Angles are radians in scene coordinates (y down): 0 points right and
// angles grow clockwise. Angle arithmetic and geometry are single
// precision; value sums are double precision.
//
// plot_pie.cpp: values, angles, scene passes; plot_pie_slices.cpp: the
// slice shapes; plot_pie_labels.cpp: value labels and chart-event buttons;
// plot_pie_layout.cpp: the radius, the layout pass and the animations.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_PIE_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_PIE_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/document/data_values.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/plots/plot.h"
#include "scene/geometry.h"

class FCDataSeries;
class FCPlotPieStyle;
class FCSeriesSelRep;
class FCSeriesStyle;
class FGNode;
class FGScene;

class FCPlotPie : public FCPlot {
public:
    // One value of a series; kept by value.
    struct PieValue {
        int32_t index;    // the value's position in the series' Y values (its category index)
        double value;     // the working value as read; 0 for a missing value
        double fraction;  // the absolute working value, then its share of the series total
        float startAngle; // radians
        float endAngle;   // radians; the next slice's start
        float midAngle;   // (start + end) x 0.5
        int32_t offsetX;  // explosion offset from the pie centre, twips
        int32_t offsetY;
        FGNode* label;    // the label node (owned by labelNodes); null
        FGNode* button;   // the chart-event button node (owned by nodes); null
    };

    // The nodes of one slice; the arrays refer to nodes the plot's node
    // arrays own.
    class SliceNodes {
    public:
        FCNodesArray shadows;     // shadow and outline effect nodes (tag 40); not owning
        FCNodesArray fills;       // the fill node (tag 41); not owning
        FCNodesArray outlines;    // the outline node (tag 41); not owning
        ZBTArray<FGNode*> nodes;  // every node made for the slice
        FGNode* label;            // the value's label node; null

        SliceNodes();
        SliceNodes(SliceNodes const&) = delete;
        SliceNodes& operator=(SliceNodes const&) = delete;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    // The slices of one drawn series.
    class SeriesNodes {
    public:
        int32_t seriesIndex;            // the series' index in the chart data: the sub-tag
        ZBTArray<SliceNodes*> slices;   // one per value, in value-array order; owned

        explicit SeriesNodes(int32_t index) : seriesIndex(index) {}
        // Deletes every slice record (not its nodes).
        ~SeriesNodes();
        SeriesNodes(SeriesNodes const&) = delete;
        SeriesNodes& operator=(SeriesNodes const&) = delete;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    FCPlotPieStyle* pieStyle;                // the plot's style: the same object as style
    ZBTArray<SeriesNodes*> sliceSeries;      // per drawn series, in drawing order; owned
    ZBTArray<ZBTArray<PieValue>*> pieValues; // per drawn series, same order; owned
    FCNodesArray labelNodes;                 // the label nodes; owning

    FCPlotPie(FCPlotArea* plotArea, FCPlotPieStyle* style_);
    // Deletes the value arrays, the slice records and the label nodes.
    ~FCPlotPie() override;

    // animate false: the layout alone. Otherwise the builder of the style's
    // animation kind (1 and unknown kinds: the layout alone).
    void build(FCData* data, FGScene* scene, bool animate, bool interactive) override;
    // Every slice's shadows (tag 40).
    void addToScenePass1(FGScene* scene) override;
    // Every slice's fill, then in a second walk every slice's outline (41).
    void addToScenePass2(FGScene* scene) override;
    // Nothing.
    void addToScenePass3(FGScene* scene) override;
    // Every value's label (45) and button (46).
    void addLabelsToScene(FGScene* scene) override;
    // The nodes of the drawn series' slices, when every ring is at least
    // kFCPieLeastRingWidth wide whatever the radius the layout fits: each
    // slice's outline then reaches from its inner to its outer circle, so
    // that the fill, the shadow and the outline strokes it is drawn with
    // are not empty (the strokes of an outline along the arcs only are
    // left out). Every animation ends with every slice shown. And per value
    // whose label texts are not empty its text and the box of a frame that
    // shows, or the chart-event button that takes their place: left out when
    // an animation that takes no time may end with their fades at 0, and
    // the buttons of the static build of an animated chart whose plot has
    // no animation of its own, which show from a time the movie may not
    // reach.
    int64_t leastMovieDepths(FCData* data, bool animate) override;

    // The style's series list into list (emptied first), without the empty
    // series when the data has categories.
    void getSeriesList(FCData* data, ZBTArray<FCDataSeries*>& list);
    // Removes, keeping the order, null entries and series without present
    // Y values or whose finite absolute values sum below 1e-20.
    static void removeEmptySeries(ZBTArray<FCDataSeries*>& list);
    // A value's share before the series' total divides it: its magnitude,
    // 0 when it is missing or not finite.
    static double shareOf(FCDataValues::Value const& value);
    // One value array per series of list, with the slices' angles, appended
    // to pieValues. A series that cannot be collected (no series style, no
    // Y values, no storage) is taken out of list, so that list and
    // pieValues stay in step.
    void collectValues(ZBTArray<FCDataSeries*>& list);
    // Deletes the value arrays and the slice records.
    void clearValues();

    // The slices of every value in pieValues: shapes, selection outlines,
    // labels and buttons. radius is the outer radius with the room for
    // exploded slices, explode the largest explosion of the last series (a
    // fraction of the outer radius).
    void buildSlices(FGScene* scene, FCData* data, ZBTArray<FCDataSeries*>& list, int radius, float explode,
                     bool animate, bool interactive);
    // The label of one value and, on interactive builds with chart events,
    // its button. outline is the slice's closed outline; d its explosion
    // distance; (cx, cy) the pie centre; ring s of n.
    void buildLabel(FGScene* scene, FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, PieValue& value,
                    SliceNodes* slice, FCSeriesSelRep* seriesRep, ZBTArray<FGPoint> const& outline, int32_t d,
                    float rIn, float rOut, int32_t cx, int32_t cy, int n, bool animate, bool interactive);

    // The layout pass: the radius, the values and slices, every slice node
    // and label placed at the pie centre.
    void layout(FCData* data, FGScene* scene, bool animate, bool interactive);
    // The outer radius of a single pie with outside labels, fitted to the
    // plot width: r0 the largest radius, ex the explosion room.
    int fitRadius(FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, int r0, float ex);
    // The hole in the middle, percent of the outer radius: the style's
    // hole size held to 0 .. 99.
    int32_t holePercent() const;

    void buildAppear(FCData* data, FGScene* scene, bool interactive);
    void buildSlide(FCData* data, FGScene* scene, bool fast, bool rotate, bool fullTurns, bool interactive);
    void buildFan(FCData* data, FGScene* scene, bool interactive);
    void buildScale(FCData* data, FGScene* scene, bool interactive);

private:
    enum class Motion { Appear, Slide, Fan, Scale };
    // Staggers the slices over the style's times, gives every slice node
    // its motion and every label (not shown through a button) its fade.
    void animateSlices(Motion motion, bool fast, bool rotate, bool fullTurns, bool interactive);
};

// The least outer radius of the slices, twips, whatever the explosion and
// the plot's size.
constexpr int32_t kFCPieMinOuterRadius = 60;
// A ring at least this wide, twips, gives each slice two outline points
// apart, its inner and outer ends at the start angle, whatever their
// rounding (whose trunc(x + 0.5) joins the values within 2 twips around
// 0, and whose worse axis sees the width times cos 45 degrees).
constexpr float kFCPieLeastRingWidth = 4.0f;

// near(x): x + 0.5 truncated toward zero in single precision; a NaN or a
// value beyond the 32-bit range converts by the checked rule (NaN gives
// 2147483647).
int32_t fcPieNear(float x);

#endif
