// FCLegend: the chart element that lists the chart's series (or, for a
// single plot that colours its values one by one, such as a pie, the
// chart's categories), each entry with a small sample of its look and its
// caption. The chart area owns one for its whole life, points it at itself
// and at its style's legend style, and on every build measures it (choosing
// the text size, shrinking it once to fit), places it against one side of
// the room the title left (recording in the style the margin it takes),
// builds its nodes and adds them to the scene last of the elements.
//
// The entries (legend_entries.h): with no plot style, or none listed in the
// legend, nothing. With exactly one plot style that lists by value, the
// categories in order, as long as one category text is not empty. Else the
// series of every listed plot style in order whose data series exists, has
// a series style that shows it in the legend and a caption that is not
// empty.
//
// Layout and drawing are in legend.cpp and legend_drawing.cpp. Geometry in
// twips, y downward; rectangles inclusive; divisions truncate toward zero.
// Sums over the entries and every product or sum with a stored size,
// offset or gap run in 64 bits and are held to the int32 range.
#ifndef KLV_CHART_LAYOUT_LEGEND_H
#define KLV_CHART_LAYOUT_LEGEND_H

#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/document/element.h"
#include "chart/layout/nodes_array.h"
#include "scene/geometry.h"

class FCChartArea;
class FCData;
class FCLegendStyle;
class FCPieValueStyle;
class FCPlotStyle;
class FCValueStyle;
class FGNode;
class FGScene;

class FCLegend : public FCElement {
public:
    FCChartArea* owner;          // the chart area; set by it; not owned; null
    FCLegendStyle* style;        // the chart style's legend style; set by the chart area; not owned; null
    int32_t fontSize;            // text size in use, twips: the style font's size, maybe shrunk; 160
    bool visible;                // the last measure found the legend shown with entries; false
    int32_t width;               // outer size of the last measure, frame borders included, twips;
    int32_t height;              //   0 when not visible
    int32_t symbolSize;          // height of an entry's sample: fontSize x 80 / 100; 0
    int32_t sampleWidth;         // width of the sample area; 0
    FGNode* frameNode;           // the legend box: its shadow, then the box as children; owned; null
    FCNodesArray sampleNodes;    // every node of the entry samples; owning
    FCNodesArray textNodes;      // one text node per entry; owning
    FCNodesArray backNodes;      // sample nodes drawn first (shadows); not owning: they belong to sampleNodes
    FCNodesArray frontNodes;     // sample nodes drawn above the back nodes; not owning
    int32_t insetPercentTop;     // inner insets of the box, percent of fontSize; 60, 60, 100, 100; fixed
    int32_t insetPercentBottom;
    int32_t insetPercentLeft;
    int32_t insetPercentRight;
    int32_t insetTop;            // the insets in twips, recomputed by every measure; 96, 96, 160, 160
    int32_t insetBottom;
    int32_t insetLeft;
    int32_t insetRight;
    int32_t captionRoom;         // the widest a caption is drawn, twips: a longer one is cut to it with
                                 //   an ellipsis; INT32_MAX
    int32_t entryLimit;          // the entries listed: when fewer than there are, an ellipsis follows
                                 //   the last of them in place of the rest; INT32_MAX

    // The defaults above, an empty rectangle, no nodes.
    FCLegend();
    // Deletes the frame node and, through sampleNodes and textNodes, every
    // other node.
    ~FCLegend() override;

    // 1 when the style shows the legend and the data gives it entries.
    int hasEntries(FCData* data) const;
    // Measures the legend for rect (xmin, xmax, ymin, ymax = left, right,
    // top, bottom): visible, the insets, symbolSize, sampleWidth, width and
    // height. With reset the text size starts from the style's font and
    // shrinks once, in proportion to the worst overflow of rect, though not
    // below the least readable size (text_fit.h); then, should it still
    // take more than rect, or a legend beside the plot more than a third
    // of the chart's width (above or below it, of its height), its
    // captions are cut to fit with an ellipsis, and a column too long for
    // it, or a row whose captions would keep less than three font sizes
    // (or the ellipsis), lists only the entries that fit, an ellipsis
    // after them. Without
    // reset fontSize, captionRoom and entryLimit are kept.
    void measure(FCData* data, FGRect const& rect, bool reset);
    // The caption as drawn: text cut to captionRoom at fontSize.
    ZBStringW shownCaption(ZBStringW const& text) const;
    // Places the measured legend in rect by the style's position, writes
    // the style's four margins (the room it takes, with the chart's legend
    // gap), moves it by the style's offset and updates the legend's
    // selection outline when the owner keeps outlines.
    void place(FGRect const& rect);
    // Rebuilds every node from the last measure and place: the box, one
    // sample and one text per entry, and their fade-in when animate is set
    // and the style fades in. The styles must be prepared for the scene's
    // library.
    void build(FCData* data, FGScene* scene, bool animate);
    // Adds the frame node, then the back, the front and the text nodes in
    // index order under the scene's root, each stamped with tag 7 (sub-tags
    // unchanged). Nodes held only by sampleNodes are not added.
    void addToScene(FGScene* scene);

private:
    // The frame's border extents on each side (0 for an invisible frame).
    void frameExtents(int32_t& left, int32_t& right, int32_t& top, int32_t& bottom) const;
    // The category mode sample in the look at (x, baseline).
    void drawCategorySample(FGScene* scene, FCPieValueStyle const& look, int64_t x, int64_t baseline);
    // The series mode sample of a series of plot in the look at (x,
    // baseline).
    void drawSeriesSample(FGScene* scene, FCPlotStyle const& plot, FCValueStyle& look, int64_t x,
                          int64_t baseline);
    // Deletes every node and empties the lists.
    void deleteNodes();
    // Calls visit(caption, entry) for every entry of the mode (a
    // FCLegendMode) in order; entry is null for a category.
    template <class Visit>
    void forEachCaption(FCData* data, int mode, Visit visit) const;
    // The insets, symbolSize and sampleWidth at fontSize, and the size
    // without the frame (w, h) of the entries listed with their captions
    // as drawn, and the part of w the captions take (a row: their sum, a
    // column: the widest); false when nothing is listed.
    bool outline(FCData* data, int mode, int64_t* w, int64_t* h, int64_t* captions);
    // The caption room at which the captions of a row add up to room.
    int64_t captionLevel(FCData* data, int mode, int64_t room) const;
};

#endif
