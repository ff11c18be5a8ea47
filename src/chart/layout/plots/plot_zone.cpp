// The area plot: construction, the choice of builder, the scene passes,
// the static build, and the drawing of fills, zones, base lines and
// outlines that the animated builders share (still, or as morphs from
// another outline of the same segment count).
#include "chart/layout/plots/plot_zone.h"

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

bool lineShows(FCLineStyle const& line)
{
    return line.kind != 0 && line.width != 0;
}

// The box of every point of the list.
void boundsOf(ZBTArray<FGPoint> const& points, FGPoint* low, FGPoint* high)
{
    *low = *high = points.count > 0 ? points.data[0] : FGPoint(0, 0);
    for (int i = 1; i < points.count; ++i) {
        FGPoint const& p = points.data[i];
        low->x = p.x < low->x ? p.x : low->x;
        low->y = p.y < low->y ? p.y : low->y;
        high->x = p.x > high->x ? p.x : high->x;
        high->y = p.y > high->y ? p.y : high->y;
    }
}

// The edges from each point of the trace to the next; a point equal to
// the pen is skipped unless the shape keeps such edges (a morph's shapes
// do, so that both keep one edge per step).
void drawTrace(FGShape* shape, ZBTArray<FGPoint> const& trace)
{
    if (!shape)
        return;
    shape->penNewPath = true;
    // Room for every edge at once, as for a stroke (value_strokes.cpp).
    shape->reserve(trace.count - 1, nullptr, 0);
    for (int i = 1; i < trace.count; ++i)
        shape->addEdge(trace.data[i - 1], trace.data[i]);
}

// The closed trace of a region's outline: the start of its last segment,
// the starts of the segments before it down to the first, and back.
void regionTrace(ZBTArray<FGPoint> const& outline, ZBTArray<FGPoint>* trace)
{
    trace->count = 0;
    int s = outline.count / 2;
    for (int k = s - 1; k >= 0; --k)
        trace->append(outline.data[2 * k]);
    if (s > 0)
        trace->append(outline.data[2 * (s - 1)]);
}

// Appends the line style and makes it the pen's line, without a fill.
void useLine(FGShape* shape, FGLineStyle const& line)
{
    if (!shape)
        return;
    if (!shape->lineStyles.append(line))
        shape->incomplete = true;
    shape->penLine = shape->lineStyles.count;
    shape->penFill0 = 0;
    shape->penFill1 = 0;
    shape->dirty = true;
}

// The first count points of from copied into to.
void copyPoints(ZBTArray<FGPoint>* to, ZBTArray<FGPoint> const& from, int count)
{
    to->count = 0;
    for (int i = 0; i < count && i < from.count; ++i) {
        if (!to->append(from.data[i]))
            break;
    }
}

void copyInts(ZBTArray<int>* to, ZBTArray<int> const& from)
{
    to->clear();
    for (int i = 0; i < from.count; ++i) {
        if (!to->append(from.data[i]))
            break;
    }
}

} // namespace

FCPlotZone::FCPlotZone(FCPlotArea* plotArea, FCPlotZoneStyle* style_) : FCPlot(plotArea, style_), zoneStyle(style_)
{
}

FCPlotZone::~FCPlotZone()
{
    labelHolders.detachChildren();
    markerHolders.detachChildren();
    labelHolders.clear();
    eventNodes.clear();
    markerHolders.clear();
    fillNodes.deleteArrays();
    effectNodes.deleteArrays();
    outlineNodes.deleteArrays();
    errorBarOverlays.deleteArrays();
    errorBars.deleteArrays();
}

void FCPlotZone::build(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    int32_t kind = animate && zoneStyle ? zoneStyle->getAnim() : 0;
    switch (kind) {
    case 2:
        buildAppear(data, scene, interactive);
        break;
    case 3:
    case 4:
        buildScale(data, scene, kind == 3, interactive);
        break;
    case 5:
    case 6:
        buildSlide(data, scene, kind == 5, interactive);
        break;
    default:
        layoutAreas(data, scene, animate, interactive);
        break;
    }
}

void FCPlotZone::addToScenePass1(FGScene* scene)
{
    fillNodes.addToScene(scene, 40, listedIndices);
    effectNodes.addToScene(scene, 40, listedIndices);
}

void FCPlotZone::addToScenePass2(FGScene* scene)
{
    outlineNodes.addToScene(scene, 41, listedIndices);
    errorBars.addToScene(scene, 42, listedIndices);
    errorBarOverlays.addToScene(scene, 43, listedIndices);
}

void FCPlotZone::addToScenePass3(FGScene* scene)
{
    markerHolders.addEachToScene(scene, 44, seriesIndices);
}

void FCPlotZone::addLabelsToScene(FGScene* scene)
{
    if (!scene)
        return;
    labelHolders.addEachToScene(scene, 45, seriesIndices);
    eventNodes.addEachToScene(scene, 46, seriesIndices);
}

bool FCPlotZone::beginBuild(FCData* data, FGScene* scene, ZBTArray<FCDataSeries*>& list, Frame* frame)
{
    list.clear();
    if (style && data)
        style->getSeriesList(data, &list);

    nodes.clear();
    labelHolders.clear();
    eventNodes.clear();
    markerHolders.clear();
    fillNodes.deleteArrays();
    effectNodes.deleteArrays();
    outlineNodes.deleteArrays();
    errorBarOverlays.deleteArrays();
    errorBars.deleteArrays();
    seriesNodeStart.clear();
    seriesIndices.clear();
    listedIndices.clear();

    if (list.count == 0 || !data || data->series.count == 0 || !scene || !zoneStyle || !plotArea || !hAxis
        || !vAxis || !hAxis->style || !vAxis->style)
        return false;

    FGRect const inner = plotArea->inner;
    frame->left = hAxis->style->reversed ? inner.xmax : inner.xmin;
    frame->right = hAxis->style->reversed ? inner.xmin : inner.xmax;
    frame->top = vAxis->style->reversed ? inner.ymax : inner.ymin;
    frame->bottom = vAxis->style->reversed ? inner.ymin : inner.ymax;
    frame->axisY = hAxis->position;

    fillNodes.resetToNulls(list.count);
    effectNodes.resetToNulls(list.count);
    outlineNodes.resetToNulls(list.count);
    errorBarOverlays.resetToNulls(list.count);
    errorBars.resetToNulls(list.count);
    fcListedIndices(list, &listedIndices);

    // The zones follow the major ticks of the category axis; an interval
    // below 1 counts as 1.
    int32_t interval = categoryAxis && categoryAxis->style ? categoryAxis->style->tickInterval : 1;
    frame->interval = interval < 1 ? 1 : interval;
    frame->zonesOn = zoneStyle->isVisible();
    bool percent = false;
    zoneStyle->getStacked(&frame->stacked, &percent);
    return true;
}

bool FCPlotZone::startSeries(FCData* data, FGScene* scene, Frame const& frame, int position, FCDataSeries* series,
                             ZBTArray<FGPoint> const& previous, SeriesEdge* edge)
{
    FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
    // A series without a style has nothing to be drawn with.
    if (!seriesStyle)
        return false;
    FGNode* labelHolder = nullptr;
    FGNode* markerHolder = nullptr;
    if (!fcAddSeriesHolders(this, &labelHolders, &markerHolders, &seriesIndices, series->index, &labelHolder,
                            &markerHolder))
        return false;
    edge->position = position;
    edge->series = series;
    edge->seriesStyle = seriesStyle;
    edge->labelHolder = labelHolder;
    edge->markerHolder = markerHolder;
    edge->closing.clear();
    buildEdge(position, scene, data, series, &edge->outline, &edge->closing, previous, seriesStyle, &edge->points,
              nullptr, frame.zonesOn ? &edge->boundaries : nullptr, &edge->baseline, labelHolder, markerHolder);
    if (!frame.zonesOn)
        edge->boundaries.clear();
    seriesNodeStart.append(nodes.count);
    edge->topCount = edge->outline.count / 2;
    edge->extended = edge->topCount > 0 && zoneStyle->areaOption && !(categoryAxis && categoryAxis->onTicks);
    // The closed outline: the upper edge, then the closing path.
    for (int i = 0; i < edge->closing.count; ++i) {
        if (!edge->outline.append(edge->closing.data[i])) {
            // An outline that is not closed would draw a wrong region.
            edge->outline.count = 2 * edge->topCount;
            edge->topCount = 0;
            break;
        }
    }
    return true;
}

void FCPlotZone::closingTrace(SeriesEdge const& edge, ZBTArray<FGPoint> const& outline, ZBTArray<FGPoint>* trace)
{
    trace->count = 0;
    int s = outline.count / 2;
    int n = edge.topCount;
    if (n <= 0 || s <= n)
        return;
    // With an extended edge the trace also covers the two extension
    // segments: from the last one's start round to the first one's end.
    int from = edge.extended ? n - 1 : n;
    for (int k = from; k < s; ++k)
        trace->append(outline.data[2 * k]);
    trace->append(outline.data[2 * s - 1]);
    if (edge.extended)
        trace->append(outline.data[1]);
}

void FCPlotZone::drawArea(FGScene* scene, Frame const& frame, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                          ZBTArray<FGPoint> const& previous, ZBTArray<int> const& previousBoundaries,
                          ZBTArray<FGNode*>* zones)
{
    drawFill(scene, edge, from, edge.outline);
    drawZones(scene, frame, edge, previous, previousBoundaries, zones);
    drawBaseLine(scene, edge, from, edge.outline);
    drawOutline(scene, edge, from, edge.outline);
}

void FCPlotZone::drawFill(FGScene* scene, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                          ZBTArray<FGPoint> const& to)
{
    FCFillStyle const& fill = edge.seriesStyle->defaultValueStyle.area.fill;
    if (fill.type == kFCFillNone)
        return;
    FCNodesArray* list = fillNodes.retrieveNodesArray(edge.position);
    FGNode* node = from ? nodes.addMorphNode(scene) : nodes.addShapeNode(scene);
    if (!node)
        return;
    if (list)
        list->append(node);
    ZBTArray<FGPoint> trace;
    FGPoint low, high;
    regionTrace(to, &trace);
    boundsOf(trace, &low, &high);
    if (!from) {
        FGShape* shape = node->getShape(scene);
        if (shape) {
            fill.addToShape(*shape, low, high);
            drawTrace(shape, trace);
            // Thinned as soon as it is drawn (settling would thin it
            // anyway), so that the scene never holds every dense area's
            // outline whole at once.
            shape->thinOutlines();
        }
        return;
    }
    FGMorph* morph = node->getMorph(scene);
    if (!morph || !morph->start || !morph->end)
        return;
    fill.addToShape(*morph->end, low, high);
    drawTrace(morph->end, trace);
    // A picture keeps the end shape's box, so that it does not move
    // inside the region as it grows.
    if (fill.type != kFCFillBitmap) {
        regionTrace(*from, &trace);
        boundsOf(trace, &low, &high);
    } else {
        regionTrace(*from, &trace);
    }
    fill.addToShape(*morph->start, low, high);
    drawTrace(morph->start, trace);
    FGShape::thinOutlines(morph->start, morph->end);
}

void FCPlotZone::drawBaseLine(FGScene* scene, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                              ZBTArray<FGPoint> const& to)
{
    FCSeriesStyle const& seriesStyle = *edge.seriesStyle;
    if (!seriesStyle.showZoneLine || !lineShows(seriesStyle.lineStyle))
        return;
    ZBTArray<FGPoint> trace;
    closingTrace(edge, to, &trace);
    if (trace.count < 2)
        return;
    FCNodesArray* list = fillNodes.retrieveNodesArray(edge.position);
    FGNode* node = from ? nodes.addMorphNode(scene) : nodes.addShapeNode(scene);
    if (!node)
        return;
    if (list)
        list->append(node);
    if (!from) {
        FGShape* shape = node->getShape(scene);
        useLine(shape, seriesStyle.lineStyle.movieLine);
        drawTrace(shape, trace);
        return;
    }
    FGMorph* morph = node->getMorph(scene);
    if (!morph || !morph->start || !morph->end)
        return;
    useLine(morph->end, seriesStyle.lineStyle.movieLine);
    drawTrace(morph->end, trace);
    closingTrace(edge, *from, &trace);
    useLine(morph->start, seriesStyle.lineStyle.movieLine);
    drawTrace(morph->start, trace);
}

void FCPlotZone::drawOutline(FGScene* scene, SeriesEdge const& edge, ZBTArray<FGPoint> const* from,
                             ZBTArray<FGPoint> const& to)
{
    FCAreaValueStyle& area = edge.seriesStyle->defaultValueStyle.area;
    if (!lineShows(area.line))
        return;
    FCNodesArray* effects = effectNodes.retrieveNodesArray(edge.position);
    FCNodesArray* lines = outlineNodes.retrieveNodesArray(edge.position);
    int n = edge.topCount;
    if (!edge.seriesStyle->showZoneLine) {
        // The whole closed outline.
        if (from)
            area.drawMorphPolygonArray(scene, *from, to, &nodes, effects, lines);
        else
            area.drawPolygonArray(scene, to, &nodes, effects, lines);
        return;
    }
    // The upper edge only; the base line draws the rest. An extended
    // edge leaves out its two extension segments.
    int first = edge.extended ? 1 : 0;
    int count = edge.extended ? n - 2 : n;
    if (count <= 0 || 2 * (first + count) > to.count || (from && 2 * (first + count) > from->count))
        return;
    if (from)
        area.drawMorphPolygon(scene, from->data + 2 * first, to.data + 2 * first, count, &nodes, effects, lines);
    else if (edge.extended)
        area.drawPolygonWithLine(area.line, scene, to.data + 2, count, &nodes, effects, lines);
    else
        area.drawPolygon(scene, to, count, &nodes, effects, lines);
}

void FCPlotZone::drawZones(FGScene* scene, Frame const& frame, SeriesEdge const& edge,
                           ZBTArray<FGPoint> const& previous, ZBTArray<int> const& previousBoundaries,
                           ZBTArray<FGNode*>* made)
{
    ZBTArray<int> const& B = edge.boundaries;
    if (!frame.zonesOn || B.count < 2 || !zoneStyle)
        return;
    ZBTArray<FGPoint> const& T = edge.outline;
    int n = edge.topCount;
    int64_t k = frame.interval;
    int m = B.count;
    bool alongPrevious = frame.stacked && previousBoundaries.count > 0;
    int previousCount = previous.count / 2;
    // Reads stay inside the lists: a boundary naming no segment draws
    // nothing (or, on the previous edge, falls back to the baseline).
    auto topSegment = [&](int s) { return s >= 0 && s < n; };
    auto previousSegment = [&](int b) {
        return b >= 0 && b < previousBoundaries.count && previousBoundaries.data[b] >= 0
               && previousBoundaries.data[b] < previousCount;
    };
    // The axis line: the baseline of a region that closes along it, and
    // the fallback of one stacked on an edge without boundaries.
    int32_t baseY = frame.axisY;
    FCNodesArray* list = fillNodes.retrieveNodesArray(edge.position);
    auto newShape = [&]() -> FGShape* {
        FGNode* node = nodes.addShapeNode(scene);
        if (!node)
            return nullptr;
        if (list)
            list->append(node);
        if (made)
            made->append(node);
        return node->getShape(scene);
    };

    if (zoneStyle->bandFill1.type != kFCFillNone || zoneStyle->bandFill2.type != kFCFillNone) {
        ZBTArray<FGPoint> trace;
        for (int64_t b = 0; b < m - 1; b += k) {
            FCFillStyle const& fill = (b / k) % 2 != 0 ? zoneStyle->bandFill2 : zoneStyle->bandFill1;
            int e = int(b + k < m - 1 ? b + k : m - 1);
            int s0 = B.data[b];
            int s1 = B.data[e];
            if (fill.type == kFCFillNone || s0 >= s1 || !topSegment(s0) || !topSegment(s1 - 1))
                continue;
            trace.count = 0;
            // A band whose outline finds no memory is not drawn (the build
            // that refused it is incomplete and no output takes it).
            bool whole = true;
            auto put = [&](FGPoint const& point) { whole = trace.append(point) && whole; };
            // The lower edge from left to right.
            int p0 = alongPrevious && previousSegment(int(b)) ? previousBoundaries.data[b] : -1;
            int p1 = alongPrevious && e < previousBoundaries.count ? previousBoundaries.data[e] : -1;
            if (p0 >= 0 && p1 > p0 && p1 <= previousCount) {
                for (int s = p0; s < p1; ++s)
                    put(previous.data[2 * s]);
                put(previous.data[2 * (p1 - 1) + 1]);
            } else {
                put(FGPoint(T.data[2 * s0].x, baseY));
                put(FGPoint(T.data[2 * (s1 - 1) + 1].x, baseY));
            }
            if (!whole)
                continue;
            FGPoint const lowerStart = trace.data[0];
            // Up, back along the upper edge, and down again.
            put(T.data[2 * (s1 - 1) + 1]);
            for (int s = s1 - 1; s >= s0; --s)
                put(T.data[2 * s]);
            put(lowerStart);
            if (!whole)
                continue;
            FGShape* shape = newShape();
            if (shape) {
                fill.addToShape(*shape, FGPoint(frame.left, frame.top), FGPoint(frame.right, frame.bottom));
                drawTrace(shape, trace);
            }
        }
    }

    FCLineStyle2 const& line = zoneStyle->dividerLine;
    if (line.fill.type != kFCFillNone && line.width != 0) {
        // Triples of x, lower and upper y; a triple cut for want of memory
        // leaves the dividers undrawn.
        ZBTArray<int> records;
        bool whole = true;
        for (int64_t j = k; whole && j < m - 1; j += k) {
            int s = B.data[j];
            if (!topSegment(s))
                continue;
            FGPoint const upper = T.data[2 * s];
            FGPoint lower(upper.x, baseY);
            if (alongPrevious && previousSegment(int(j)))
                lower = previous.data[2 * previousBoundaries.data[j]];
            whole = records.append(lower.x) && records.append(lower.y) && records.append(upper.y);
        }
        if (whole && records.count >= 3) {
            FGShape* shape = newShape();
            if (shape)
                line.drawVLines(records, frame.top, frame.bottom, zoneStyle->dividerDash, scene->stage(), *shape);
        }
    }
}

void FCPlotZone::addEventNode(FGScene* scene, SeriesEdge& edge, bool animate, bool interactive)
{
    float start = style ? style->animStart : 0.0f;
    if (interactive && edge.seriesStyle->chartEvents != 0) {
        // One button per value: child i of the holders belongs to value i.
        FGNode* node = FCPlotLine::makeChartEventNode(this, edge.series->index, scene, edge.seriesStyle,
                                                      edge.labelHolder, edge.markerHolder, edge.points, nullptr,
                                                      &eventNodes);
        if (!node)
            eventNodes.append(nullptr);
        else if (animate)
            node->appearAt(start);
        return;
    }
    eventNodes.append(nullptr);
    if (animate)
        edge.labelHolder->appearAt(start);
}

void FCPlotZone::carryEdge(SeriesEdge const& edge, ZBTArray<FGPoint>* previous, ZBTArray<int>* previousBoundaries)
{
    copyPoints(previous, edge.outline, 2 * edge.topCount);
    copyInts(previousBoundaries, edge.boundaries);
}

void FCPlotZone::layoutAreas(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    ZBTArray<FCDataSeries*> list;
    Frame frame;
    if (!beginBuild(data, scene, list, &frame))
        return;
    FCChartSelRep* selection = getChartSelRep();
    FGRect const rect(frame.left, frame.right, frame.top, frame.bottom);

    ZBTArray<FGPoint> previous;
    ZBTArray<int> previousBoundaries;
    SeriesEdge edge;
    for (int u = 0; u < list.count; ++u) {
        if (!list.data[u] || !startSeries(data, scene, frame, u, list.data[u], previous, &edge))
            continue;
        // A series without a segment keeps its holders and an empty event
        // entry; it draws nothing and is not the previous edge.
        if (edge.topCount == 0) {
            eventNodes.append(nullptr);
            continue;
        }
        if (selection) {
            FCSeriesSelRep* rep = selection->getSeriesRep(edge.series->index);
            if (rep) {
                int32_t w = edge.seriesStyle->defaultValueStyle.line.line.width;
                rep->seriesRep.addPolygon(edge.outline, 1);
                rep->seriesRep.addSimplifiedSegments(edge.outline, w, 2, rect);
            }
        }
        drawArea(scene, frame, edge, nullptr, previous, previousBoundaries, nullptr);
        addEventNode(scene, edge, animate, interactive);
        carryEdge(edge, &previous, &previousBoundaries);
    }
}
