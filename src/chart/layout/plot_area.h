// FCPlotArea: the chart element that holds the plots, the four axes and the
// two grid lines. The chart area gives it a rectangle and its style, asks
// it to create its plots from the plot-area style, to lay itself out and
// later to build its nodes and add them to the scene. Plots and axes reach
// the chart (its number settings, its locale, its selection outlines)
// through it.
#ifndef KLV_CHART_LAYOUT_PLOT_AREA_H
#define KLV_CHART_LAYOUT_PLOT_AREA_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/document/element.h"
#include "chart/layout/grid_line.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/v_axis.h"
#include "chart/layout/value_label_spacing.h"
#include "scene/geometry.h"

class FCAnnotsList;
class FCChartArea;
class FCChartAreaStyle;
class FCChartSelRep;
class FCData;
class FCPlot;
class FCPlotAreaStyle;
class FGNode;
class FGScene;
class ZBNumberPrinterParams;

// Axis numbers of isAxisUsed.
constexpr int kFCAxisV1 = 0;
constexpr int kFCAxisV2 = 1;
constexpr int kFCAxisH1 = 2;
constexpr int kFCAxisH2 = 3;

class FCPlotArea : public FCElement {
public:
    FCChartArea* chartArea;    // the owning chart area; not owned; null
    FCPlotAreaStyle* style;    // the plot-area style, owned by the chart-area style; null
    ZBTArray<FCPlot*> plots;   // in the order of the style's plot styles; owned; no null entries
    FGRect inner;              // inner plot rectangle in which plots draw (xmin left, xmax right,
                               //   ymin top, ymax bottom; twips, inclusive); set by the layout; 0
    FCGridLine gridLines[2];   // kind 0 (at the horizontal axis' ticks), kind 1 (the vertical's)
    FCHAxis hAxis1;            // primary horizontal axis
    FCHAxis hAxis2;            // secondary horizontal axis
    FCVAxis vAxis1;            // primary vertical axis
    FCVAxis vAxis2;            // secondary vertical axis
    FGNode* background;        // node of the background rectangle; owned; null
    FCNodesArray clipLayers;   // the clip layers (tag 9) that hold the plots' lines, areas, bodies and
                               //   shadows inside the inner rectangle; owned, their children not
    FCLabelSpacing labelSpacing; // the value labels the plots list while they build, set apart once
                                 //   every plot is built; empty between builds

    // Empty rectangle; no chart area, style or plots; inner rectangle 0;
    // grid lines of kinds 0 and 1; the four axes; no background.
    FCPlotArea();
    // Deletes the background node, the clip layers (their children stay)
    // and every plot, then the axes and grid lines go.
    ~FCPlotArea() override;

    // Stores the chart area and makes this the owner of the four axes.
    void setChartArea(FCChartArea* area);
    // The plot-area style of chartStyle (null for a null chart style);
    // grid line 0 takes its first grid-line style, grid line 1 its second,
    // each axis the axis style of the same name.
    void setStyle(FCChartAreaStyle* chartStyle);
    // Deletes every plot (its slot nulled first) and frees the list; then
    // appends a plot for each plot style of the style, in order. A plot
    // style whose kind makes no plot adds none.
    void createPlots();
    // Deletes every plot and frees the list.
    void deletePlots();
    // Takes the children out of every clip layer, then deletes the layers.
    void deleteClipLayers();
    // Deletes the clip layers and every plot, and empties the axes' plot
    // lists, which would point at them: the plot area holds nothing of a
    // build until the next one creates its plots.
    void releasePlots();

    // --- Layout ---

    // Gives every plot its axes: each plot takes the first free or
    // compatible axis of each direction it uses (categories or values),
    // a plot without one keeps a null axis; then the axis styles' used
    // flags, and the secondary styles borrow the primary's look (or the
    // other way round) unless they hold their own.
    void assignAxes();
    // Assigns the axes, prepares the plots' data, computes the scales of
    // the used axes, chooses their sides, measures and places the axis
    // titles, fits the labels and the margins (twice) into the inner
    // rectangle, then places the axes and their labels. The element
    // rectangle must be set.
    void layout(FCData* data);

    // --- Drawing and scene order ---

    // The background rectangle (fill and border of the style, in inner
    // coordinates), the two grid lines and their fade-in.
    void buildBackground(FGScene* scene, bool animate);
    // The background, then every used axis, then every plot that has the
    // axes its style needs; then the plots' value labels are set apart as
    // they stand at the end of the scene (labelSpacing). interactive makes
    // the chart-event buttons.
    void build(FCData* data, FGScene* scene, bool animate, bool interactive);
    // The least number of display depths the plots that build would take
    // in a movie of this layout (FCPlot::leastMovieDepths, summed), before
    // any node is made.
    int64_t leastMovieDepths(FCData* data, bool animate);
    // Adds background (tag 8), grid bands and lines (11, 12), the plots
    // below the axes, the axes, the plots above them, with the annotation
    // layers -29 .. -25 in between (annotations and position may be null).
    // The first two passes of the plots below the axes go into one clip
    // layer over the inner rectangle, those of each plot above them into
    // one of its own; the markers of the third pass are not clipped (a
    // marker on the rectangle's edge shows whole).
    // order receives the plots in drawing order; the chart's selection
    // outlines receive the series order, top-most first.
    void addToScene(FGScene* scene, ZBTArray<FCPlot*>& order, FCAnnotsList* annotations, int* annotationCounter);
    // The axis labels, annotation layer -22, the plots' labels in order,
    // annotation layer -23.
    void addLabelsToScene(FGScene* scene, ZBTArray<FCPlot*> const& order, FCAnnotsList* annotations,
                          int* annotationCounter);

    // The axis of the other direction that axis stands against (as the
    // layout chooses it: its own rank when that is used, else the other);
    // null for an axis not of this plot area.
    FCAxis* crossingOf(FCAxis const* axis);

    // The used vertical axis that carries categories (a bar chart's names,
    // level one below the other beside the plot), the primary first; null
    // when none does.
    FCVAxis* uprightNames();
    // Whether the axis (kFCAxisV1, kFCAxisV2, kFCAxisH1, kFCAxisH2) has
    // plots; false for other numbers.
    bool isAxisUsed(int which) const;
    // Runs judge (a callable returning bool) with inner set to the
    // rectangle the margins of the used axes settle to around the labels
    // as they are measured now (settledMargins in the layout's strips),
    // and gives back inner as it was: a way of laying labels out is judged
    // in the plot it would leave them. Outside a layout judge runs against
    // inner as it is.
    template <class Judge>
    bool inSettledPlot(Judge judge)
    {
        if (!settling)
            return judge();
        FGRect kept = inner;
        settledMargins(settlingStrips);
        bool good = judge();
        inner = kept;
        return good;
    }
    // The chart's locale identifier from the chart area's style; 0 without
    // one.
    int32_t getLocale() const;
    // The chart's number parameters; null without a chart area or style.
    ZBNumberPrinterParams* getNumberParams() const;
    // The chart area's selection outlines; null when none are being made.
    FCChartSelRep* getChartSelRep() const;

private:
    bool settling;             // a layout fits the labels: inSettledPlot settles the margins in
                               //   settlingStrips; false
    FGRect settlingStrips;     // the element rectangle less the axis titles' strips, while settling

    // The room the axes take beside each side of the inner rectangle,
    // twips.
    struct Margins {
        int64_t left, right, top, bottom;

        // Left and right shrunk in proportion to share roomX when they
        // take more, top and bottom likewise roomY.
        Margins sharing(int64_t roomX, int64_t roomY) const;
        // The rectangle left inside strips, at least 2 twips wide and high.
        FGRect inside(FGRect const& strips) const;
    };

    // One axis, the axis of the other direction it stands against, and
    // whether it has plots.
    struct Slot {
        FCAxis* axis;
        FCAxis* crossing;
        bool used;
    };

    // Whether build builds the plot: its style asks for no axis it lacks.
    static bool builds(FCPlot const* plot);
    // The axis of the other direction each axis stands against: its own
    // rank when that is used, else the other one when that is used.
    void crossings(FCVAxis** h1, FCVAxis** h2, FCHAxis** v1, FCHAxis** v2);
    // The four axes in the order h1, h2, v1, v2 with their crossings.
    void axisSlots(Slot out[4]);
    // Tells every used axis the room its labels may take: a horizontal axis
    // the room of the side its labels took (below or above), and the
    // left and right rooms for its end labels; a vertical one the same
    // across.
    void giveRooms(Margins const& rooms);
    // Fits the labels of the used axes and takes their settled margins,
    // twice (the second time against the inner rectangle the first left);
    // inner becomes strips less the margins. Returns the margins.
    Margins fitMargins(FGRect const& strips);
    // The largest margins the used axes ask for, their labels as fitted,
    // around the inner rectangle those margins leave in strips (asked again
    // until they stay, at most 64 times); inner becomes that rectangle.
    Margins settledMargins(FGRect const& strips);
    // Fits the labels of every used axis, the vertical axes first: the
    // horizontal axes' labels keep clear of theirs as measured.
    void fitLabels();
    // The largest margins the used axes ask for around inner of now, their
    // labels as fitted.
    Margins axisMargins();
    // Chooses, for every used category axis whose line stands inside the
    // plot, where its labels stand: outside the plot at its edge
    // (labelsOutside) where a plot draws past the line on the labels' side
    // (drawsPastLine), or where they give way beside the line (in the room
    // giveLineRoom gives) and show more of the names at the edge (in the
    // rooms giveRooms gave), or as much in a way named earlier in the
    // order of giving way, less steeply turned, or larger; else beside
    // the line.
    // Call after giveRooms with the whole rooms, inner being strips.
    void chooseLabelSides(FGRect const& strips, FCData* data);
    // Whether a plot of slot's axis draws past the axis line on the labels'
    // side in inner of now: its drawn values (FCPlot::drawnValueRange)
    // reach across the line there, on the plot's own value axis.
    bool drawsPastLine(Slot const& slot, FCData* data) const;
    // Gives slot's axis, whose labels stand beside its line inside the
    // plot, the room from that line, in inner of now, to the edge of
    // strips as its labelRoom, and no room past the ends of its line: the
    // labels of the axes across it stand beside the plot there.
    void giveLineRoom(Slot const& slot, FGRect const& strips);
    // giveLineRoom for every used axis whose labels stand beside its line
    // inside the plot.
    void giveLineRooms(FGRect const& strips);
};

#endif
