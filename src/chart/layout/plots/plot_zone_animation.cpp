// The animations of the area plot. Appear fades the static build in series
// by series; Scale grows each region out of a point into a line and then
// into its shape; Slide grows it out of the bottom or top edge. The series
// follow one another over the style's animation time, and the error bars
// fade in last.
#include "chart/layout/plots/plot_zone.h"

#include <cmath>
#include <initializer_list>

#include "base/zbx.h"

#include "chart/document/chart_data.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "scene/node.h"

namespace {

// What the Scale and Slide builders keep of one drawn series until the
// timing is set.
struct AnimatedSeries {
    int holder = 0;              // index of the series' holders (its drawn-series index)
    int32_t referenceY = 0;      // Scale: y of the line the region grows out of
    ZBTArray<FGPoint> points;    // the value points, twips
    ZBTArray<FGNode*> phase1;    // Scale: the nodes of the first phase
    ZBTArray<FGNode*> phase2;    // the nodes of the (second) phase
    ZBTArray<FGNode*> zones;     // the zone shapes among them

    // As the allocator is noexcept, a null block makes the new expression yield null without
    // running the constructor, which is why the builders test the record before using it.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

// Series i runs from start + i * step for duration. With start 0, step 1 and duration 2, series 2
// runs from 2 to 4.
struct Timing {
    float start = 0;
    float end = 0;
    float step = 0;
    float duration = 0;
    int count = 0;
};

// The count must be that of the series which really take a turn: buildAppear passes the drawn
// series, Scale and Slide their records, so a skipped series leaves no gap in the sequence.
Timing timingOf(FCPlotStyle const* style, int count)
{
    Timing t;
    t.count = count;
    t.start = style->animStart;
    t.end = style->animEnd;
    fgStaggerTiming(t.start, t.end, count, style->overlap, &t.step, &t.duration);
    return t;
}

// Shown from t0, its alpha from 0 at t0 to 1 at t1.
void fadeIn(FGNode* node, float t0, float t1)
{
    if (!node)
        return;
    // A zone node comes here with a start already set by the phase loop of Scale or Slide, so its
    // visibility is reset before the later start is given.
    node->resetVisible();
    node->showFrom(t0);
    node->animateAlpha(t0, 0.0f, t1, 1.0f);
}

// Every error-bar node shows once the last series is half-way and fades in
// until the style's end time.
void fadeInErrorBars(FCNodesGroup const& overlays, FCNodesGroup const& bars, Timing const& t)
{
    // The last series starts at start + (count - 1) * step. With count 3, step 1, start 0 and
    // duration 2 it runs from 2 to 4, and the bars begin at 3.
    float from = float(t.count - 1) * t.step + t.start + 0.5f * t.duration;
    for (FCNodesGroup const* group : {&overlays, &bars}) {
        for (int g = 0; g < group->count; ++g) {
            FCNodesArray const* list = group->data[g];
            for (int i = 0; list && i < list->count; ++i) {
                FGNode* node = list->data[i];
                if (!node)
                    continue;
                node->resetVisible();
                node->resetAlpha();
                node->showFrom(from);
                node->animateAlpha(from, 0.0f, t.end, 1.0f);
            }
        }
    }
}

// The nodes made since index from, listed.
void collectSince(FCNodesArray const& nodes, int from, ZBTArray<FGNode*>* out)
{
    // Works because drawing appends to the node array: the caller notes the count before a draw
    // call and passes it here afterwards. Null entries are dropped, so the timing loops use the
    // listed nodes without a test.
    for (int i = from; i < nodes.count; ++i) {
        if (nodes.data[i])
            out->append(nodes.data[i]);
    }
}

// When an append fails the copy is a shorter prefix, still in value order. The marker loops stop
// at its count, so the markers past it simply get no motion.
void copyPointList(ZBTArray<FGPoint>* to, ZBTArray<FGPoint> const& from)
{
    to->clear();
    for (int i = 0; i < from.count; ++i) {
        if (!to->append(from.data[i]))
            break;
    }
}

// Segment k of the outline with each point replaced by fn(point).
template <typename Fn>
void derive(ZBTArray<FGPoint> const& outline, ZBTArray<FGPoint>* out, Fn fn)
{
    // Only the count is reset, so the storage serves again for the next series. The result has one
    // point for each outline point, in the same order, which lets the shape change point by point.
    // The outline holds its segments as pairs, so fn's second argument is 0 for a segment's start
    // and 1 for its end.
    out->count = 0;
    for (int i = 0; i < outline.count; ++i) {
        if (!out->append(fn(outline.data[i], i % 2)))
            break;
    }
}

} // namespace

void FCPlotZone::buildAppear(FCData* data, FGScene* scene, bool interactive)
{
    // The static build has to run first: the loops below only put timing on the nodes, holders and
    // start indices found after it.
    layoutAreas(data, scene, true, interactive);
    int d = seriesIndices.count;
    if (d == 0 || !style)
        return;
    Timing t = timingOf(style, d);
    for (int i = 0; i < d; ++i) {
        float t0 = float(i) * t.step + t.start;
        float t2 = t0 + t.duration;
        // The series' fill, zones, base line and outline, and the markers
        // and labels of the series after it (which also fade with their
        // own holders).
        int from = i < seriesNodeStart.count ? seriesNodeStart.data[i] : nodes.count;
        // A series' range ends where the next one starts, and the last runs to the end of the
        // array. Starts 0, 5, 9 with 12 nodes give 0 to 4, 5 to 8 and 9 to 11.
        int to = i + 1 < seriesNodeStart.count ? seriesNodeStart.data[i + 1] : nodes.count;
        from = from < 0 ? 0 : from;
        to = to > nodes.count ? nodes.count : to;
        for (int k = from; k < to; ++k)
            fadeIn(nodes.data[k], t0, t2);
        FCSeriesStyle* seriesStyle = getSeriesStyle(seriesIndices.data[i]);
        // Where the series has chart events in an interactive build, its label holder is left out
        // of the fade.
        bool buttons = interactive && seriesStyle && seriesStyle->chartEvents != 0;
        if (i < labelHolders.count && !buttons)
            fadeIn(labelHolders.data[i], t0, t2);
        if (i < markerHolders.count)
            fadeIn(markerHolders.data[i], t0, t2);
    }
    // Comes after the loop above because buildEdge hands the shared node array to drawErrorBar
    // too; a bar already faded with a series has its visibility and alpha reset here and gets the
    // later time.
    fadeInErrorBars(errorBarOverlays, errorBars, t);
}

void FCPlotZone::buildScale(FCData* data, FGScene* scene, bool horizontal, bool interactive)
{
    ZBTArray<FCDataSeries*> list;
    Frame frame;
    if (!beginBuild(data, scene, list, &frame))
        return;
    // Written as a negated comparison so that a NaN time also ends the build, as does an empty or
    // reversed time span.
    if (!(style->animEnd > style->animStart))
        return;
    FCAxisStyle const& vStyle = *vAxis->style;
    double minimum = vStyle.minimum;
    double range = vStyle.maximum - minimum;
    double height = double(frame.bottom) - double(frame.top);
    auto mapValue = [&](double v) {
        // Twips grow downwards, so the scaled value is taken off the bottom edge. With an axis
        // from 0 to 100, top 0 and bottom 1000, the value 25 gives 250 and lands at y 750.
        return fcHoldCoordinate(double(frame.bottom) - std::trunc((v - minimum) / range * height + 0.5));
    };
    // The sum is made in 64 bits, as two large coordinates could overflow an int.
    int32_t centreX = int32_t((int64_t(frame.left) + frame.right) / 2);

    ZBTArray<AnimatedSeries*> records;
    ZBTArray<FGPoint> previous;
    ZBTArray<int> previousBoundaries;
    ZBTArray<FGPoint> pointStart, line;
    SeriesEdge edge;
    for (int u = 0; u < list.count; ++u) {
        if (!list.data[u] || !startSeries(data, scene, frame, u, list.data[u], previous, &edge))
            continue;
        FCDataValues const& y = edge.series->y;
        // Besides an edge, Scale needs values, since the reference line below is taken from their
        // mean, minimum and maximum.
        AnimatedSeries* record = edge.topCount > 0 && y.count > 0 ? new AnimatedSeries() : nullptr;
        if (!record || !records.append(record)) {
            delete record;
            // A started series without a record still takes a null slot among the event nodes. It
            // also skips carryEdge, so the next series is drawn against the last edge that was
            // carried.
            eventNodes.append(nullptr);
            continue;
        }
        // Read now, while the current series is the last one started. It can differ from the
        // record's own index: if series 0 has no edge, series 1 is record 0 with holder 1.
        record->holder = seriesIndices.count - 1;
        // The horizontal line lies at the mean value. Otherwise the region grows from a vertical
        // line at the centre, and only the starting point uses this height, midway between the
        // lowest and highest value.
        int32_t ref = horizontal ? mapValue(y.mean)
                                 : int32_t((int64_t(mapValue(y.min)) + mapValue(y.max)) / 2);
        record->referenceY = ref;

        // The point, the line (flattened outline) and the outline itself.
        derive(edge.outline, &pointStart, [&](FGPoint const&, int) { return FGPoint(centreX, ref); });
        if (horizontal)
            derive(edge.outline, &line, [&](FGPoint const& p, int) { return FGPoint(p.x, ref); });
        else
            derive(edge.outline, &line, [&](FGPoint const& p, int) { return FGPoint(centreX, p.y); });

        int mark = nodes.count;
        // First phase: the outline opens from the single point into the flat line.
        drawOutline(scene, edge, &pointStart, line);
        collectSince(nodes, mark, &record->phase1);

        mark = nodes.count;
        // Second phase: the area starts as the same flat line and opens into its shape. It needs
        // the previous series' edge, so carryEdge may only replace that edge afterwards.
        drawArea(scene, frame, edge, &line, previous, previousBoundaries, &record->zones);
        collectSince(nodes, mark, &record->phase2);

        addEventNode(scene, edge, false, interactive);
        carryEdge(edge, &previous, &previousBoundaries);
        // The edge is filled again for the next series, while the markers are placed only after
        // the loop, so the points are kept in the record.
        copyPointList(&record->points, edge.points);
    }

    // The timing waits until here because the number of records is known only once every series
    // has been tried.
    Timing t = timingOf(style, records.count);
    for (int i = 0; i < records.count; ++i) {
        AnimatedSeries* record = records.data[i];
        float t0 = float(i) * t.step + t.start;
        float t2 = t0 + t.duration;
        // With t0 0 and duration 10, the line is complete at 4, the shape at 10, and labels and
        // zones fade in from 9.
        float t1 = t0 + 0.4f * t.duration;
        float tL = t2 - 0.1f * (t2 - t0);
        for (int k = 0; k < record->phase1.count; ++k) {
            // These nodes leave at t1, just when the second-phase nodes appear in the same flat
            // shape, so one takes over from the other.
            record->phase1.data[k]->showBetween(t0, t1);
            record->phase1.data[k]->animateRatioPow(t0, 0.0f, t1, 1.0f, 3.0f);
        }
        for (int k = 0; k < record->phase2.count; ++k) {
            record->phase2.data[k]->showFrom(t1);
            record->phase2.data[k]->animateRatioPow(t1, 0.0f, t2, 1.0f, 3.0f);
        }
        FGNode* markers = record->holder < markerHolders.count ? markerHolders.data[record->holder] : nullptr;
        // buildEdge adds one child per value, null where no marker is drawn, so child c belongs to
        // point c.
        for (int c = 0; markers && c < markers->children.count && c < record->points.count; ++c) {
            FGNode* marker = markers->children.data[c];
            if (!marker)
                continue;
            FGPoint const& p = record->points.data[c];
            // The marker starts where its point lies on the flat line and moves with the same
            // times and power as the region, staying on the edge as it opens.
            ZBVector2T<float> from = horizontal ? ZBVector2T<float>(float(p.x), float(record->referenceY))
                                                : ZBVector2T<float>(float(centreX), float(p.y));
            marker->resetVisible();
            marker->showFrom(t1);
            marker->animateAlpha(t1, 0.0f, t1 + 0.1f * (t2 - t1), 1.0f);
            marker->animatePositionPow(t1, from, t2, ZBVector2T<float>(float(p.x), float(p.y)), 3.0f);
        }
        if (record->holder < labelHolders.count)
            fadeIn(labelHolders.data[record->holder], tL, t2);
        // The zones are also among the phase-two nodes and keep that shape change; this moves
        // their appearance to the last tenth.
        for (int k = 0; k < record->zones.count; ++k)
            fadeIn(record->zones.data[k], tL, t2);
    }
    fadeInErrorBars(errorBarOverlays, errorBars, t);
    zbDestroyTArray(records);
}

void FCPlotZone::buildSlide(FCData* data, FGScene* scene, bool fromBottom, bool interactive)
{
    ZBTArray<FCDataSeries*> list;
    Frame frame;
    if (!beginBuild(data, scene, list, &frame))
        return;
    if (!(style->animEnd > style->animStart))
        return;
    int32_t startY = fromBottom ? frame.bottom : frame.top;

    ZBTArray<AnimatedSeries*> records;
    ZBTArray<FGPoint> previous;
    ZBTArray<int> previousBoundaries;
    ZBTArray<FGPoint> flat;
    SeriesEdge edge;
    for (int u = 0; u < list.count; ++u) {
        if (!list.data[u] || !startSeries(data, scene, frame, u, list.data[u], previous, &edge))
            continue;
        // Unlike Scale, no value statistics are used here, so an edge alone is enough.
        AnimatedSeries* record = edge.topCount > 0 ? new AnimatedSeries() : nullptr;
        if (!record || !records.append(record)) {
            delete record;
            eventNodes.append(nullptr);
            continue;
        }
        record->holder = seriesIndices.count - 1;
        // Each point keeps its x and drops to the starting edge, so the region rises or falls
        // straight into place in a single phase.
        derive(edge.outline, &flat, [&](FGPoint const& p, int) { return FGPoint(p.x, startY); });

        int mark = nodes.count;
        drawArea(scene, frame, edge, &flat, previous, previousBoundaries, &record->zones);
        collectSince(nodes, mark, &record->phase2);

        addEventNode(scene, edge, false, interactive);
        carryEdge(edge, &previous, &previousBoundaries);
        copyPointList(&record->points, edge.points);
    }

    Timing t = timingOf(style, records.count);
    for (int i = 0; i < records.count; ++i) {
        AnimatedSeries* record = records.data[i];
        float t0 = float(i) * t.step + t.start;
        float t2 = t0 + t.duration;
        float tL = t2 - 0.1f * (t2 - t0);
        // The fade takes 0.3 but never outlasts the series: a duration of 2 ends it at t0 + 0.3, a
        // duration of 0.2 at t2.
        float opaque = t0 + 0.3f < t2 ? t0 + 0.3f : t2;
        for (int k = 0; k < record->phase2.count; ++k) {
            FGNode* node = record->phase2.data[k];
            node->showFrom(t0);
            node->animateAlpha(t0, 0.0f, opaque, 1.0f);
            node->animateRatioPow(t0, 0.0f, t2, 1.0f, 3.0f);
        }
        FGNode* markers = record->holder < markerHolders.count ? markerHolders.data[record->holder] : nullptr;
        for (int c = 0; markers && c < markers->children.count && c < record->points.count; ++c) {
            FGNode* marker = markers->children.data[c];
            if (!marker)
                continue;
            FGPoint const& p = record->points.data[c];
            marker->resetVisible();
            marker->showFrom(t0);
            // Markers are opaque after a fifth of the series' time, then finish the move along
            // with the region.
            marker->animateAlpha(t0, 0.0f, t0 + 0.2f * (t2 - t0), 1.0f);
            marker->animatePositionPow(t0, ZBVector2T<float>(float(p.x), float(startY)), t2,
                                       ZBVector2T<float>(float(p.x), float(p.y)), 3.0f);
        }
        if (record->holder < labelHolders.count)
            fadeIn(labelHolders.data[record->holder], tL, t2);
        for (int k = 0; k < record->zones.count; ++k)
            fadeIn(record->zones.data[k], tL, t2);
    }
    fadeInErrorBars(errorBarOverlays, errorBars, t);
    // The records only carry data from building to timing, so they go once the last track is set;
    // the nodes they list stay in the plot's array.
    zbDestroyTArray(records);
}
