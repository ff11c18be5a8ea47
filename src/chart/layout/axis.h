// FCAxis: the base of the horizontal and vertical axes of the plot area
// (FCHAxis, FCVAxis). The plot area owns four, a primary and a secondary
// of each direction, each tied to one axis style of the plot-area style.
// The base holds what both directions share: the style link, the role
// flags, the plots drawn against the axis, the label and tick records, the
// title, the scale preparation (axis_scale.cpp) and the hand-over of the
// finished nodes to the scene with their tags.
//
// Every layout runs, per used axis: prepareScale (which ends by making the
// labels), measureTitle, the subclass' fitLabels and computeMargins (twice
// or more, each time against the plot rectangle the margins before left),
// cutTitle, placeAxis and placeLabels. The scale lives in the axis style:
// minimum, maximum, majorStep, tickCount, logarithmic, reversed and the two
// crossings are what the plots and the grid lines read.
#ifndef KLV_CHART_LAYOUT_AXIS_H
#define KLV_CHART_LAYOUT_AXIS_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/document/element.h"
#include "scene/geometry.h"

class FCAxisStyle;
class FCData;
class FCPlot;
class FCPlotArea;
class FGNode;
class FGScene;
class ZBNumberPrinterParams;

// The most tick positions a value axis keeps.
constexpr int32_t kFCMaxAxisTicks = 500;
// The most minor divisions the tick walk makes per major step.
constexpr int32_t kFCMaxMinorDivisions = 100;

// The automatic major step of a value axis over min .. max (see
// axis_scale.cpp). 0 when the range gives no step: max - min not a finite
// number above 0, or a step that underflows to 0.
double fcNiceAxisStep(double min, double max, bool logarithmic, bool includeZero, double reference);

// Whether a value axis keeps the bounds min .. max that a user fixed (or
// one fixed bound paired with the data's other end): finite numbers, min
// below max, a finite span a plot can divide by. Bounds that fail are
// dropped for the data's.
bool fcAxisBoundsDrawable(double min, double max);

class FCAxis : public FCElement {
public:
    // One label: its text, its box and its node.
    struct AxisLabel {
        ZBStringW text;    // label text as drawn: full, or full cut to fit with an ellipsis; empty
        ZBStringW full;    // the category's whole text (category labels only); empty
        bool hidden;       // left out so that the labels shown keep apart: no node; false
        int32_t left;      // placed rectangle, twips, inclusive; right = left + boxWidth - 1
        int32_t right;
        int32_t top;
        int32_t bottom;
        int32_t textWidth;  // text box before rotation (frame margins and borders included), twips
        int32_t textHeight;
        int32_t boxWidth;   // bounding box after rotation, twips
        int32_t boxHeight;
        int32_t heightDx;   // -trunc(textHeight |sin a| + 0.5) for the label angle a; 0 unrotated
        int32_t heightDy;   // -trunc(textHeight |cos a| + 0.5); 0 unrotated
        FGNode* node;       // the label's node; owned; null

        AxisLabel();
        // Deletes the node.
        ~AxisLabel();
        AxisLabel(AxisLabel const&) = delete;
        AxisLabel& operator=(AxisLabel const&) = delete;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    // One tick mark.
    struct AxisTick {
        FGNode* node; // the tick's node, made by the constructor; owned; null when memory ran out
        int32_t x;    // start point of the tick line in chart coordinates, twips; 0
        int32_t y;

        AxisTick();
        // Deletes the node.
        ~AxisTick();
        AxisTick(AxisTick const&) = delete;
        AxisTick& operator=(AxisTick const&) = delete;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    // The walk over the tick positions of the scale, shared by the axis
    // drawing and the grid lines: major index i over tickCount, slot k over
    // the minor divisions of each major step, a counter p over every slot,
    // and the value v running from minimum in steps of majorStep /
    // divisions. A tick interval below 1 acts as 1; more than
    // kFCMaxMinorDivisions divisions count as that many; no divisions (0 or
    // less) give no slots at all.
    class TickWalk {
    public:
        int32_t majorIndex; // i of the current slot
        int32_t slot;       // k of the current slot
        int64_t counter;    // p: slots walked before the current one
        int64_t total;      // (tickCount - 1) x (divisions - 1) + tickCount: the minor slots that count
        bool major;         // k = 0 and i a multiple of the tick interval
        double value;       // the slot's position on the scale: v, or on a logarithmic axis the
                            //   exponent of the minor position between two decades

        // Before the first slot.
        explicit TickWalk(FCAxisStyle const& style);
        // Moves to the next slot; false after the last.
        bool next();
        // A minor slot that still counts (p < total).
        bool minorCounts() const { return counter < total; }

    private:
        int32_t tickCount;
        int32_t divisions;
        int32_t tickInterval;
        bool logarithmic;
        double minorStep;
        double v;       // the unadjusted value of the next slot
        bool started;
    };

    FCPlotArea* plotArea;          // the owner; set by setPlotArea; null
    FCAxisStyle* style;            // the axis style, held by the plot-area style; not owned; null
    bool horizontal;               // true for FCHAxis
    bool primary;                  // the primary axis of its direction
    bool categoryAxis;             // the axis carries categories; false
    bool xValuesAxis;              // the axis measures the series' X values (XY and bubble plots); false
    ZBTArray<FCPlot*> plots;       // plots drawn against the axis, filled by the plot area; not owned
    bool shown;                    // copy of the style's shown flag, refreshed by prepareScale; true
    bool noData;                   // no plotted value: no labels; true
    int32_t labelFontSize;         // working label font size after fitting, twips; 160
    int32_t titleFontSize;         // title font size, twips; 160
    ZBTArray<AxisLabel*> labels;   // owned
    bool onTicks;                  // categories sit on the tick positions (value axes: always); false
    FGNode* axisNode;              // node of the axis line; owned; null
    ZBStringW title;               // title text as drawn: the chart-area style's, or that cut to the
                                   //   plot's side with an ellipsis; empty
    int32_t titleWidth;            // extent of the title box along x, twips (a vertical axis'
                                   //   title is turned: its width is the text height); 0
    int32_t titleHeight;           // along y; 0
    FGRect titleRect;              // left, right, top, bottom of the title, placed by the plot area; 0
    FGNode* titleNode;             // node of the title; owned; null
    ZBTArray<AxisTick*> ticks;     // owned
    bool farSide;                  // set by the plot area: the axis sits at the far end of its
                                   //   crossing axis; ticks, labels and margins switch side; false
    int32_t labelRoom;             // set by the plot area before each fitting: the most the ticks, the
                                   //   gap and the labels may reach out from the plot rectangle on the
                                   //   labels' side, twips; INT32_MAX
    int32_t roomBefore;            // how far labels may reach past the axis' left end (a horizontal
    int32_t roomAfter;             //   axis) or top end (a vertical one), and past its other end,
                                   //   twips; set with labelRoom; INT32_MAX
    bool givingWay;                // the category labels are laid out to give way to the plot (cut
                                   //   with an ellipsis, turned upright, every k-th shown) instead of
                                   //   as the style fits them; set by fitLabels; false
    bool labelsOutside;            // set by the plot area: the labels of an axis whose line stands
                                   //   inside the plot (labelsAtLine) stand outside the plot at its
                                   //   edge on their side, with a margin, because the line leaves them
                                   //   less room than the edge would; false

    // The defaults above.
    FCAxis(bool horizontal_, bool primary_);
    // Deletes every label, the axis node, the title node and every tick.
    ~FCAxis() override;

    // Fits the labels to the plot rectangle of now and to labelRoom,
    // roomBefore and roomAfter (FCHAxis::fitLabels, FCVAxis::fitLabels).
    virtual void fitLabels() = 0;
    // Sets every label's rectangle against the crossing axis.
    virtual void placeLabels(FCAxis* crossing) = 0;
    // The rectangle placeLabels gives label i (which must exist), the axis
    // standing from first to last along its length with its line at line
    // across it, against crossing in the plot rectangle of now; twips,
    // inclusive (FCHAxis::labelRect, FCVAxis::labelRect).
    virtual FGRect labelRect(int i, FCAxis* crossing, int64_t first, int64_t last, int64_t line) const = 0;
    // The left end of a horizontal axis, the top end of a vertical one
    // (twips).
    virtual FGPoint getAxisOrigin() const = 0;
    // end - start + 1, twips.
    virtual int32_t getAxisLength() const = 0;
    // The room from the axis line, where it stands against crossing in the
    // plot rectangle of now, to the edge of outer on the labels' side
    // (below or above a horizontal axis, left or right of a vertical one),
    // twips: the most the ticks, the gap and the labels beside the line may
    // reach. May be 0 or less.
    virtual int64_t lineRoom(FCAxis* crossing, FGRect const& outer) const = 0;
    // How far p (a y for a horizontal axis, an x for a vertical one) lies
    // past the axis line, where it stands against crossing in the plot
    // rectangle of now, on the labels' side, twips; 0 or less on the line
    // or on its other side.
    virtual int64_t pastLine(FCAxis* crossing, int64_t p) const = 0;
    // How far the labels as measured reach across the axis, the label gap
    // included (the margin they ask for), twips; 0 without label position.
    virtual int64_t labelDepth() const = 0;
    // How far the outside ticks, the gap and the labels reach from the
    // axis line (outsideTickExtent + labelDepth), twips.
    int64_t labelReach() const;

    void setPlotArea(FCPlotArea* area) { plotArea = area; }
    // Only when the value changes: stores it; becoming a category axis sets
    // the style's label and tick intervals to 1 and clears logarithmic.
    void setCategoryAxis(bool category);
    void setXValuesAxis(bool xValues);
    // The chart's number parameters (plot area, chart area, chart-area
    // style); null when the axis is not attached to a chart.
    ZBNumberPrinterParams* getNumberParams() const;

    // --- The scale (axis_scale.cpp) ---

    // The whole preparation of the scale for the plots of this axis,
    // against the crossing axis of the other direction; ends by making the
    // labels. keepCrossOrder suppresses the exchange of the crossings that
    // a secondary horizontal axis otherwise makes.
    void prepareScale(FCData* data, ZBTArray<FCPlot*>* axisPlots, FCAxis* crossing, bool keepCrossOrder);
    // Aligns minimum and maximum to the step, may recompute the step once,
    // sets tickCount; bounds near the largest double whose aligned scale
    // would pass it are halved until it fits. Leaves a finite minimum below
    // the maximum, a finite span, a finite step above 0 and at most
    // kFCMaxAxisTicks positions; a range that gives no step becomes the
    // no-data scale (0 .. 1, noData).
    void fitScale(bool percent, bool includeZero, double reference);

    // Where value v of this axis' scale (a working value: an exponent on a
    // logarithmic axis) stands across the plot rectangle of now: the x of
    // a horizontal axis, the y of a vertical one, twips, rounded as the
    // axes place their lines. Without a style every value stands at the
    // minimum's end.
    int64_t valuePosition(double v) const;

    // --- Labels and title ---

    // tickCount labels printed from minimum + i x step (10 to that power on
    // a logarithmic axis); none without label position, data or shown.
    void makeValueLabels();
    // A label for every labelInterval-th category.
    void makeCategoryLabels(FCData* data);
    // Text and box sizes of every label at labelFontSize and the style's
    // angle: measureLabelTexts, then turnLabelBoxes.
    void measureLabelBoxes();
    // The text box of every label at labelFontSize (textWidth, textHeight).
    void measureLabelTexts();
    // The bounding box of every label's text box turned by the style's
    // angle (boxWidth, boxHeight, heightDx, heightDy).
    void turnLabelBoxes();
    // Takes the axis title from the chart-area style and measures its box.
    void measureTitle();
    // Cuts the title with an ellipsis (fcCutText) so that its box runs no
    // longer along the axis than room, twips, and measures it again; a
    // title whose ellipsis alone is longer is emptied.
    void cutTitle(int64_t room);
    // Deletes every label and frees the list.
    void deleteLabels();
    // Category labels take their whole texts again and all show; givingWay
    // is cleared.
    void restoreLabels();
    // Whether the labels as fitted lie over each other or are drawn below
    // the least readable size, in the plot rectangle of now; false for an
    // axis without shown labels.
    bool labelsCrowded() const;
    // The text box width of text at labelFontSize, twips.
    int32_t labelWidth(wchar_t const* text) const;
    // The advance of a space of the label font at fontSize, twips: the
    // least gap between two labels side by side, which closer read as one
    // text.
    int32_t labelSpace(int32_t fontSize) const;
    // Whether labels are fitted at all: a style with a label position, the
    // axis shown, labels, and more than one tick position.
    bool fitsLabels() const;
    // The most the labels may reach out across the axis: labelRoom less the
    // outside ticks and the label gap (may be 0 or less).
    int64_t labelBand() const;
    // Whether the labels stand beside the axis line inside the plot: the
    // axis is shown, its labels are placed next to it (any position but
    // none, high and low), and it meets crossing elsewhere than at the
    // plot's edge on the labels' side (a value axis crossing at 0 between
    // negative and positive values).
    bool labelsAtLine(FCAxis const* crossing) const;
    // How much of the category names the labels show: the characters of
    // every shown label's whole text, or of the start kept before the
    // ellipsis where it is cut.
    int64_t shownCharacters() const;
    // Whether every category label made shows its whole name: none left
    // out or cut by giving way.
    bool namesWhole() const;

    // How a label's content stands in its rectangle (left, top): frame
    // receives its frame box in the content's own frame, twips; matrix the
    // matrix that turns the content by the label angle and centres it in
    // the label's bounding box (the identity for an unturned label, whose
    // frame box is 0 .. textWidth - 1 by 0 .. textHeight - 1); shift how
    // far the text's baseline lies below the top of the frame box, twips.
    void labelTurn(AxisLabel const& label, FGRect* frame, FGMatrix* matrix, int32_t* shift) const;

    // --- Scene ---

    // Builds the nodes of the laid-out axis: the axis line, the tick marks,
    // the label nodes with their frames and texts, the title node, each
    // with its animation when animate is set, and the selection outlines
    // of the axis and its title. interactive is the movie build's choice.
    void draw(FGScene* scene, bool animate, bool interactive = false);

    // The axis node (at getAxisOrigin), the title node and every tick node,
    // tagged 13 + secondary (vertical) or 15 + secondary (horizontal), the
    // title 4 higher.
    void addToScene(FGScene* scene);
    // Every label node, tagged 21 + secondary (vertical) or 23 + secondary.
    void addLabelsToScene(FGScene* scene);

protected:
    // placeLabels of an axis standing from first to last with its line at
    // line: every label's rectangle from labelRect, where labels are
    // fitted.
    void placeLabelsAt(FCAxis* crossing, int64_t first, int64_t last, int64_t line);

    // Where this axis meets its crossing axis, from that axis' style: the
    // crossing value (its primary or secondary crossing, by this axis'
    // role), whether that is its minimum or its maximum (within a
    // hundredth of its step), and whether this axis thus stands at the
    // near or the far edge of the plot rectangle.
    struct CrossInfo {
        double value;
        bool atMin;
        bool atMax;
        bool nearEdge;
        bool farEdge;
    };
    CrossInfo crossInfo(FCAxis const* crossing) const;
    // The plot area's inner rectangle; empty without a plot area.
    FGRect plotRect() const;
    // The label interval, at least 1.
    int32_t labelStep() const;
    // The distance along the axis from one label to the next in the plot
    // rectangle of now, twips, unrounded (below 1 where the categories
    // outnumber the twips): the rectangle's extent along the axis x the
    // label interval (category axes) / (tickCount - 1); 0 for fewer than
    // two tick positions.
    double labelPitch() const;
    // Every how many labels one is shown so that the shown ones stand need
    // apart at pitch (labelPitch): ceil(need / pitch), at least 1; without
    // a pitch above 0 (a plot of no extent) only the first.
    static int64_t labelsApart(double need, double pitch);
    // The room of k pitches less clear, twips (held).
    static int64_t pitchRoom(int64_t k, double pitch, int64_t clear);
    // The outside extent of the ticks (t of the label placement): 0 unless
    // the axis line is drawn.
    int32_t outsideTickExtent() const;
    // The inside and outside extents of the ticks for the margins.
    void tickExtents(int32_t* inside, int32_t* outside) const;
    // The largest label box height and width (0 without labels).
    int32_t largestBoxHeight() const;
    int32_t largestBoxWidth() const;
    // The sign factor of the rotated-label overhang walk.
    int overhangFactor() const;
    // Whether two shown labels lie over each other at labelPitch, each
    // direction by its own measure (labelsCrowded).
    virtual bool labelsMeet() const = 0;
    // The index of the first and of the last label shown (not hidden);
    // -1 when none is.
    int firstShownLabel() const;
    int lastShownLabel() const;
    // Cuts the text of every shown label whose text box at labelFontSize is
    // wider than room (the first label shown: firstRoom, the last shown:
    // lastRoom, when smaller) to fit with an ellipsis, and measures the
    // labels again; a label that not even the ellipsis fits is hidden.
    void cutLabels(int64_t room, int64_t firstRoom, int64_t lastRoom);
    // Hides every label but each every-th, counted from the first (1 hides
    // none).
    void thinLabels(int64_t every);
    // Hides every label and measures them again.
    void hideLabels();
    // Whether closer(label, before, apart) holds for a shown label and the
    // shown one before it in its row (of two where twoRows staggers them),
    // apart the distance between their slots, twips.
    template <class Closer>
    bool anyNeighbours(bool twoRows, Closer closer) const
    {
        double d = labelPitch();
        int previous[2] = {-1, -1};
        for (int i = 0; i < labels.count; ++i) {
            AxisLabel const* label = labels.data[i];
            if (!label || label->hidden)
                continue;
            int row = twoRows ? i % 2 : 0;
            int j = previous[row];
            previous[row] = i;
            if (j >= 0 && closer(label, labels.data[j], d * double(i - j)))
                return true;
        }
        return false;
    }
};

#endif
