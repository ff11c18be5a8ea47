// The line plot: construction, the choice of builder, the static build,
// the scene passes, and the value labels and chart-event nodes that the
// XY, bubble and area plots share.
#include "chart/layout/plots/plot_line.h"

#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/button.h"
#include "scene/curves.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// Smallest side of a chart-event hit square, twips.
constexpr int64_t kMinHitSide = 120;

// Scale of a marker shown over its button.
constexpr float kMarkerHoverScale = 1.2f;

// The marker of a value style draws something.
bool markerShows(FCMarkerStyle const& marker)
{
    // Both the room that valueLabelRooms leaves for a marker and the hover record in
    // makeChartEventNode depend on this test, so a marker with neither outline nor fill shown
    // neither pushes its label away nor lights up under the pointer.
    return marker.kind != kFCMarkerNone && (marker.outlineShown() || marker.fillShown());
}

// The node's position at time 0: each keyed component's value there, the
// constant value otherwise.
ZBVector2T<float> positionAtStart(FGNode* node)
{
    // Starting from the constant keeps a component without keys right: a label that only has y
    // keyed still gets its own x.
    ZBVector2T<float> p = node->position.value;
    for (int i = 0; i < 2; ++i) {
        if (node->position.curves[i])
            p[i] = node->position.curves[i]->getValueAt(0.0f);
    }
    return p;
}

} // namespace

FCPlotLine::FCPlotLine(FCPlotArea* plotArea, FCPlotLineStyle* style_) : FCPlot(plotArea, style_), lineStyle(style_)
{
}

FCPlotLine::~FCPlotLine()
{
    labelHolders.detachChildren();
    labelHolders.clear();
    eventNodes.clear();
    markerHolders.detachChildren();
    markerHolders.clear();
    boxNodes.clear();
    highLowEffectNodes.deleteArrays();
    highLowNodes.deleteArrays();
    errorBars.deleteArrays();
    errorBarOverlays.deleteArrays();
    lineNodes.deleteArrays();
    effectNodes.deleteArrays();
}

void FCPlotLine::build(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    ZBTArray<FCDataSeries*> list;
    // Without a style or data the list stays empty, and the static build then only drops the nodes
    // of the previous build.
    if (style && data)
        style->getSeriesList(data, &list);
    // The style's animation kind counts only when animate is set. A style of kind 4 built with
    // animate off goes to layoutLines, not to buildScale.
    switch (animate && style ? style->getAnim() : kFCAnimNone) {
    case 2:
        buildAppear(list, data, scene, interactive);
        break;
    case 3:
        buildDraw(list, data, scene, interactive);
        break;
    case 4:
        buildScale(list, data, scene, true, interactive);
        break;
    case 5:
        buildScale(list, data, scene, false, interactive);
        break;
    case 6:
        buildSlide(list, data, scene, true, interactive);
        break;
    case 7:
        buildSlide(list, data, scene, false, interactive);
        break;
    default:
        // "None" and kinds outside the list: the static build, whose
        // labels or event nodes still wait for the animation start.
        layoutLines(list, data, scene, animate, interactive);
        break;
    }
}

void FCPlotLine::addToScenePass1(FGScene* scene)
{
    ZBTArray<int> const noSubTags;
    // The error bars and effects are grouped by list position, so their sub-tags come from
    // listedIndices. The high-low parts belong to no single series and get an empty list.
    errorBars.addToScene(scene, 42, listedIndices);
    highLowEffectNodes.addToScene(scene, 30, noSubTags);
    effectNodes.addToScene(scene, 40, listedIndices);
}

void FCPlotLine::addToScenePass2(FGScene* scene)
{
    ZBTArray<int> const noSubTags;
    errorBarOverlays.addToScene(scene, 43, listedIndices);
    lineNodes.addToScene(scene, 41, listedIndices);
    highLowNodes.addToScene(scene, 31, noSubTags);
    if (!scene)
        return;
    for (int i = 0; i < boxNodes.count; ++i) {
        if (boxNodes.data[i]) {
            boxNodes.data[i]->tag = 32;
            scene->addChild(boxNodes.data[i]);
        }
    }
}

void FCPlotLine::addToScenePass3(FGScene* scene)
{
    // Marker holders exist only for drawn series, so their sub-tags come from seriesIndices, not
    // listedIndices. With series 0, 1 and 2 listed and series 1 lacking a style, there are two
    // holders and seriesIndices is {0, 2}; listedIndices would label the second holder as series
    // 1.
    markerHolders.addEachToScene(scene, 44, seriesIndices);
}

void FCPlotLine::addLabelsToScene(FGScene* scene)
{
    if (!scene)
        return;
    labelHolders.addEachToScene(scene, 45, seriesIndices);
    // Entry i of eventNodes belongs to entry i of seriesIndices; a null entry holds the place of a
    // drawn series without buttons. The double bound matters after an empty build, when eventNodes
    // has been cleared but seriesIndices still has its old entries.
    for (int i = 0; i < eventNodes.count && i < seriesIndices.count; ++i) {
        FGNode* node = eventNodes.data[i];
        if (!node)
            continue;
        node->tag = 46;
        node->subTag = seriesIndices.data[i];
        scene->addChild(node);
    }
}

// Gives a lower bound of the depths the plot will take, without building any nodes. Its early
// returns have to mirror the conditions under which the builders draw nothing, otherwise the bound
// could exceed what is really used.
int64_t FCPlotLine::leastMovieDepths(FCData* data, bool animate)
{
    ZBTArray<FCDataSeries*> list;
    if (style && data)
        style->getSeriesList(data, &list);
    // Every builder reaches the series and the stock parts with series and
    // categories; the morphing ones (kinds 3 to 7) only when the animation
    // takes time.
    if (list.count == 0 || !data || data->categories.Count() == 0)
        return 0;
    int kind = animate && style ? style->getAnim() : kFCAnimNone;
    // Written as a negated comparison so that a NaN duration also counts as no time. With start
    // and end both at 2 the morphing kinds give 0, while kind 2 is still counted.
    if (kind >= 3 && kind <= 7 && !(style->animEnd - style->animStart > 0.0f))
        return 0;
    int64_t count = leastStockDepths(list);
    // Counting stops once the limit is passed, so a result at or above kFCDepthsPastLimit is not a
    // full total.
    for (int k = 0; k < list.count && count < kFCDepthsPastLimit; ++k) {
        if (list.data[k])
            count += leastSeriesDepths(list.data[k], kind, animate);
    }
    return count;
}

void FCPlotLine::layoutLines(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool animate,
                             bool interactive)
{
    ZBTArray<HighLowOpenCloseValue> stock;
    computeHighLowOpenClose(series, &stock);
    // Comes before the early return, so that a chart which has lost its series or categories does
    // not keep the nodes of the last build.
    clearNodes();
    if (series.count == 0 || !data || data->categories.Count() == 0 || !scene)
        return;
    prepareSeriesGroups(series);

    ZBTArray<FGPoint> segments;
    ZBTArray<FGPoint> points;
    ZBTArray<int> indices;
    for (int k = 0; k < series.count; ++k) {
        FCDataSeries* s = series.data[k];
        if (!s)
            continue;
        FCSeriesStyle* seriesStyle = getSeriesStyle(s->index);
        // A series without a style has nothing to be drawn with.
        if (!seriesStyle)
            continue;
        FGNode* labelHolder = nullptr;
        FGNode* markerHolder = nullptr;
        // A failed call has already taken back its nodes. From here on each path adds exactly one
        // entry to eventNodes, which keeps it level with labelHolders, markerHolders and
        // seriesIndices; a new early exit below this line would have to do the same.
        if (!addSeriesHolders(s->index, &labelHolder, &markerHolder))
            continue;
        // The list position k selects the series' group arrays, while the style and the holders go
        // by s->index. The two differ as soon as the list leaves out or reorders a series.
        buildSeriesLine(k, scene, data, s, &segments, seriesStyle, &points, nullptr, labelHolder, markerHolder,
                        &indices);

        FCLineValueStyle& line = seriesStyle->defaultValueStyle.line;
        FGNode* eventNode = nullptr;
        // drawLine takes its points in pairs, so fewer than two make no segment. The buttons
        // depend on the line too: a series whose line is not drawn gets a null entry in
        // eventNodes.
        if (segments.count >= 2 && line.line.kind != 0 && line.line.width != 0) {
            FCNodesArray* effects = effectNodes.retrieveNodesArray(k);
            FCNodesArray* lines = lineNodes.retrieveNodesArray(k);
            line.drawLine(scene, segments, &nodes, effects, lines);
            if (interactive && seriesStyle->chartEvents != 0)
                eventNode = makeChartEventNode(this, s->index, scene, seriesStyle, labelHolder, markerHolder, points,
                                               &indices, &eventNodes);
            // One entry per drawn series, also when the node could not be
            // made.
            if (!eventNode)
                eventNodes.append(nullptr);
            // Once buttons exist they carry the labels, so the start time goes to their node;
            // otherwise it goes to the label holder itself.
            if (animate && style)
                (eventNode ? eventNode : labelHolder)->appearAt(style->animStart);
        } else {
            eventNodes.append(nullptr);
        }
        // An entry that could not be stored leaves the arrays misaligned
        // for the passes, which then drop the series' event node.
    }

    // Ends what prepareSeriesGroups began. That call passes the address of the caller's list,
    // which in build is a local variable, so the null has to be passed before returning.
    beginLabelLines(nullptr);

    buildHighLowLines(data, scene, stock);
    buildOpenCloseBoxes(data, scene, stock);
}

// Leaves seriesIndices and listedIndices as they are; prepareSeriesGroups renews both. It must
// therefore run before any holder is added.
void FCPlotLine::clearNodes()
{
    nodes.clear();
    labelHolders.clear();
    eventNodes.clear();
    markerHolders.clear();
    effectNodes.deleteArrays();
    lineNodes.deleteArrays();
    errorBarOverlays.deleteArrays();
    errorBars.deleteArrays();
    highLowNodes.deleteArrays();
    highLowEffectNodes.deleteArrays();
    boxNodes.clear();
    beginLabelLines(nullptr);
}

void FCPlotLine::prepareSeriesGroups(ZBTArray<FCDataSeries*> const& series)
{
    beginLabelLines(&series);
    int count = series.count;
    // One slot for each list position, including series that will be skipped, so that
    // retrieveNodesArray(k) can be called with the loop's own k.
    effectNodes.resetToNulls(count);
    lineNodes.resetToNulls(count);
    errorBarOverlays.resetToNulls(count);
    errorBars.resetToNulls(count);
    seriesIndices.clear();
    // The groups are kept by list position, while a series that is not
    // drawn takes no drawn position: each group takes its own series'
    // index as sub-tag. Without room for the list, the groups get none.
    fcListedIndices(series, &listedIndices);
}

// All or nothing: either both holders and the series index are stored, or none of them is. On
// failure the two output pointers are left untouched, so a caller must check the result before
// using them.
bool fcAddSeriesHolders(FCPlot* plot, FCNodesArray* labelHolders, FCNodesArray* markerHolders,
                        ZBTArray<int>* seriesIndices, int seriesIndex, FGNode** labelHolder, FGNode** markerHolder)
{
    FGNode* labels = labelHolders->addNode();
    FGNode* markers = labels ? markerHolders->addNode() : nullptr;
    // Markers are only made when the label holder exists, so a non-null markers also proves
    // labels. The index is appended last, and its failure undoes both nodes.
    if (!markers || !seriesIndices->append(seriesIndex)) {
        if (markers) {
            // The node must leave the array before it is deleted, or the array would keep a
            // dangling pointer.
            markerHolders->remove(markers);
            delete markers;
        }
        if (labels) {
            labelHolders->remove(labels);
            delete labels;
        }
        return false;
    }
    *labelHolder = labels;
    *markerHolder = markers;
    // Listed only after everything was stored, so the plot never hears of a holder that is about
    // to be deleted.
    if (plot)
        plot->listMarkers(markers, seriesIndex);
    return true;
}

bool FCPlotLine::addSeriesHolders(int seriesIndex, FGNode** labelHolder, FGNode** markerHolder)
{
    return fcAddSeriesHolders(this, &labelHolders, &markerHolders, &seriesIndices, seriesIndex, labelHolder,
                              markerHolder);
}

// Fills the label node with the frame and text, laid out from (0, 0), and works out where the
// label belongs. It does not move the node: the caller gets the place as the result, and also
// through position when that is given.
FGPoint FCPlotLine::makeValueLabel(FCPlot* plot, FGScene* scene, FGNode* label, ZBStringW const& text,
                                   FCSeriesStyle* seriesStyle, FCValueStyle* valueStyle, FCLabelStyle* labelStyle,
                                   FGPoint const& offset, FGPoint const& point, FGPoint* position, FGRect* box)
{
    (void)plot;
    FGPoint result = point;
    if (box)
        *box = FGRect(0, 0, 0, 0);
    // Without a label or styles the result is the bare point, with the offset not applied and the
    // box empty.
    if (!label || !labelStyle || !seriesStyle) {
        if (position)
            *position = result;
        return result;
    }
    FCFrameStyle const& frame = labelStyle->frame;
    FCFontStyle const& font = labelStyle->font;
    int64_t size = font.size;

    bool shows = frame.shows();
    int64_t mx = 0;
    int64_t my = 0;
    if (shows) {
        // Margins are percentages of the font size: size 200 with a horizontal margin of 10 gives
        // 20, plus the left border's width. Without a shown frame both stay 0 and the text starts
        // at the label's corner.
        mx = size * frame.horizontalMargin / 100 + frame.sideWidth(kFCBorderLeft);
        my = size * frame.verticalMargin / 100 + frame.sideWidth(kFCBorderTop);
    }
    FGNode* textNode = new FGNode();
    if (textNode) {
        FGText* character = textNode->getText(scene);
        if (character) {
            unsigned char color[4] = {font.color.red, font.color.green, font.color.blue, font.color.alpha};
            // The y given is the baseline, so the font's ascent is added to the top margin.
            character->addElement(fcSaturate(mx), fcSaturate(my + font.getAscent(font.size)), font.movieFont,
                                  font.size, color, text, true);
        }
    }
    // Measured even when no frame shows, because the placement below needs the size of the box.
    int64_t W = frame.getTextBoxWidth(font, font.size, text.getChars());
    int64_t H = frame.getTextBoxHeight(font.size);
    if (shows) {
        FGNode* a = new FGNode();
        FGNode* b = new FGNode();
        frame.draw(scene, a, b, 0, fcSaturate(W - 1), 0, fcSaturate(H - 1), false);
        label->adoptChild(b);
        label->adoptChild(a);
    }
    label->adoptChild(textNode);
    // The arguments are the x range and then the y range. The box reports the full W and H, while
    // the frame is drawn to W - 1 and H - 1.
    if (box)
        *box = FGRect(0, fcSaturate(W), 0, fcSaturate(H));

    int64_t m = 0;
    int64_t g = 0;
    valueLabelRooms(valueStyle, *labelStyle, &m, &g);
    int64_t x = 0;
    int64_t y = 0;
    valueLabelCorner(seriesStyle->seriesOption, point, W, H, m, g, &x, &y);
    // The sums are made in 64 bits and clamped here, so extreme offsets stop at the 32-bit limits
    // and do not wrap round.
    result = FGPoint(fcSaturate(x + offset.x), fcSaturate(y + offset.y));
    if (position)
        *position = result;
    return result;
}

// The marker room is the whole marker size, or 0 when no marker is drawn. The gap is used only
// beside the point; above and below, valueLabelCorner takes a quarter of the box height.
void FCPlotLine::valueLabelRooms(FCValueStyle const* valueStyle, FCLabelStyle const& labelStyle, int64_t* marker,
                                 int64_t* gap)
{
    *marker = valueStyle && markerShows(valueStyle->marker) ? valueStyle->marker.size : 0;
    *gap = labelStyle.font.getGlyphHeight(' ');
}

// Finds the top left corner of a label box around its point, with y growing downwards: 1 is right,
// 2 above, 3 left, 4 below and 5 centred. For a point at (1000, 1000), a box of 400 by 200, marker
// 100 and gap 50, position 1 gives (1150, 900).
void FCPlotLine::valueLabelCorner(int32_t position, FGPoint const& point, int64_t width, int64_t height,
                                  int64_t marker, int64_t gap, int64_t* x, int64_t* y)
{
    int64_t const px = point.x;
    int64_t const py = point.y;
    int64_t const m = marker;
    int64_t const W = width;
    int64_t const H = height;
    switch (position) {
    case 1:
        *x = px + m + gap;
        *y = py - H / 2;
        break;
    // The whole height is taken off as well, since y is the top edge: in the same example y is
    // 1000 - 100 - 50 - 200 = 650, and the box ends at 850, 150 above the point.
    case 2:
        *x = px - W / 2;
        *y = py - m - H / 4 - H;
        break;
    // The width is taken off for the same reason: x is 1000 - 400 - 100 - 50 = 450, so the right
    // edge is at 850.
    case 3:
        *x = px - W - m - gap;
        *y = py - H / 2;
        break;
    case 4:
        *x = px - W / 2;
        *y = py + m + H / 4;
        break;
    case 5:
        *x = px - W / 2;
        *y = py - H / 2;
        break;
    // Any other position puts the corner on the point itself, with no room for the marker.
    default:
        *x = px;
        *y = py;
        break;
    }
}

// Makes one holder for the series with a button for each label, whose records repeat the label and
// the marker. A null result means that nothing was added to eventNodes, so the caller has to add
// the placeholder.
FGNode* FCPlotLine::makeChartEventNode(FCPlot* plot, int seriesIndex, FGScene* scene, FCSeriesStyle* seriesStyle,
                                       FGNode* labelHolder, FGNode* markerHolder, ZBTArray<FGPoint> const& points,
                                       ZBTArray<int> const* indices, FCNodesArray* eventNodes)
{
    if (!eventNodes || !scene || !scene->lib || !seriesStyle || !labelHolder)
        return nullptr;
    FGNode* holder = eventNodes->addNode();
    if (!holder)
        return nullptr;
    // Its buttons show the labels again: a label set apart moves them too.
    if (plot)
        plot->listLabelButtons(holder);

    // The library keeps the shape; each button record takes a reference.
    FGShape* hit = fcNewHitShape(scene, 0, 0, 0, 255);
    if (hit) {
        // The square is centred on the origin and shared by all buttons, each moving it by its own
        // matrix. A marker size of 300 gives corners at -150 and 150; a size of 80 is raised to
        // 120 and gives -60 and 60.
        int64_t d = seriesStyle->defaultValueStyle.marker.size;
        if (d < kMinHitSide)
            d = kMinHitSide;
        int32_t h = fcSaturate(d / 2);
        int32_t minusH = fcSaturate((-d) / 2);
        hit->addLine(FGPoint(minusH, minusH), FGPoint(h, minusH));
        hit->addLine(FGPoint(h, minusH), FGPoint(h, h));
        hit->addLine(FGPoint(h, h), FGPoint(minusH, h));
        hit->addLine(FGPoint(minusH, h), FGPoint(minusH, minusH));
    }

    labelHolder->visible.setConstant();
    for (int i = 0; i < labelHolder->children.count && i < points.count; ++i) {
        FGPoint const& point = points.data[i];
        // Label children and points run in step, but their position need not be the value's
        // number. With indices {0, 2}, the second label stands for value 2. A position beyond
        // indices gets no button, as its value is unknown.
        int valueIndex = indices ? (i < indices->count ? indices->data[i] : -1) : i;
        if (valueIndex < 0)
            continue;
        FGNode* labelChild = labelHolder->children.data[i];
        if (labelChild)
            labelChild->visible.setConstant();

        FGNode* node = new FGNode();
        if (!node)
            continue;
        if (!holder->adoptChild(node))
            continue;
        FGButton* button = node->getButton(scene);
        if (!button)
            continue;
        FGMatrix at;
        at.tx = float(point.x);
        at.ty = float(point.y);
        fcAddHitRecord(button, hit, at, false);
        // FCPlot::addChartEvents pushes the value, then the series, then the event number, so the
        // called method receives them in the order event, series, value.
        if (plot)
            plot->addChartEvents(button, seriesIndex, valueIndex);

        uint16_t depth = 2;
        if (labelChild) {
            // A button record has one fixed matrix and cannot follow keys, so an animated label is
            // shown where it stands at time 0.
            ZBVector2T<float> start = positionAtStart(labelChild);
            FGMatrix labelAt;
            labelAt.tx = start[0];
            labelAt.ty = start[1];
            // The returned depth carries on after the label's records, so that the marker below
            // does not share a depth with them.
            depth = fcAddLabelRecords(button, labelChild, labelAt, depth);
        }
        // The hover marker follows the value's own style, while the hit square above is sized once
        // from the series' default style.
        FCValueStyle* valueStyle = seriesStyle->getValueStyle(valueIndex);
        FGNode* marker = markerHolder && i < markerHolder->children.count ? markerHolder->children.data[i] : nullptr;
        if (valueStyle && markerShows(valueStyle->marker) && marker && marker->content) {
            FGButton::Record* record = button->addRecord(marker->content);
            if (record) {
                // Set for the over and down states only: while the pointer is away, the marker
                // node alone shows the marker.
                record->over = true;
                record->down = true;
                record->depth = depth++;
                // The scale applies before the translation, so the point itself is not moved by
                // the enlargement.
                record->matrix.a = kMarkerHoverScale;
                record->matrix.d = kMarkerHoverScale;
                record->matrix.tx = float(point.x);
                record->matrix.ty = float(point.y);
            }
        }
    }
    // Already stored in eventNodes, even if no button could be made, so the caller must not append
    // it again.
    return holder;
}
