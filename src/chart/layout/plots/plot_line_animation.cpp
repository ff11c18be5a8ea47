// The animated builders of the line plot. "Appear" keys the nodes of the
// static build; "Draw", the two scales and the two slides build the series
// lines as morph shapes and key them, the markers and the labels, then fade
// the error bars and stock parts in near the end.
//
// The nodes a drawMorphLine call makes are the range of the plot's node
// array between its count before and after the call: a piece or phase owns
// that range only, so the markers, labels and error bars that the next
// series (or the stock parts) append after it keep their own keys.
#include "chart/layout/plots/plot_line.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/plots/series_line.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"

namespace {

// The morph builders' kinds, as the style numbers them.
constexpr int kDraw = 3;
constexpr int kHorizontalScale = 4;
constexpr int kVerticalScale = 5;
constexpr int kFromBottom = 6;
constexpr int kFromTop = 7;

// Morph pieces of "Draw" per second of animation.
constexpr float kDrawPiecesPerSecond = 15.0f;

// The nodes one drawMorphLine call appended to the plot's node array:
// indices begin .. end - 1.
struct NodeRange {
    int begin = 0;
    int end = 0;
    bool empty() const { return end <= begin; }
};

// One piece of a drawn line: its nodes, the path length it draws (twips)
// and, for the last piece of a series, the position of the series whose
// label holder fades in as it ends (-1 for the other pieces).
struct DrawPiece {
    NodeRange nodes;
    float length;
    int lastOf;
};

// The morph nodes of one series under the scale and slide kinds: phase 1
// (scales only) and phase 2.
struct SeriesPhases {
    NodeRange first;
    NodeRange second;
};

// The plot rectangle as the line's values see it: left and right exchanged
// on a reversed horizontal axis, top and bottom on a reversed vertical one;
// the vertical axis' range.
struct PlotFrame {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    double minimum = 0;
    double maximum = 0;

    // base - trunc((v - minimum) / (maximum - minimum) (bottom - top) + 0.5),
    // held like every line coordinate.
    int32_t mapY(double v) const
    {
        double f = (v - minimum) / (maximum - minimum);
        return fcHoldCoordinate(double(bottom) - std::trunc(f * (double(bottom) - double(top)) + 0.5));
    }
};

PlotFrame frameOf(FCPlotArea* plotArea, FCAxis* hAxis, FCAxis* vAxis)
{
    PlotFrame p;
    if (!plotArea || !hAxis || !vAxis || !hAxis->style || !vAxis->style)
        return p;
    FGRect const inner = plotArea->inner;
    p.left = hAxis->style->reversed ? inner.xmax : inner.xmin;
    p.right = hAxis->style->reversed ? inner.xmin : inner.xmax;
    p.top = vAxis->style->reversed ? inner.ymax : inner.ymin;
    p.bottom = vAxis->style->reversed ? inner.ymin : inner.ymax;
    p.minimum = vAxis->style->minimum;
    p.maximum = vAxis->style->maximum;
    return p;
}

// Mean, least and greatest of a series' present working values.
struct ValueSpan {
    int count = 0;
    double mean = 0;
    double min = 0;
    double max = 0;
};

ValueSpan spanOf(FCDataSeries const* series)
{
    ValueSpan span;
    double sum = 0;
    ZBTArray<FCDataValues::Value> const& values = series->y.values;
    for (int i = 0; i < values.count; ++i) {
        if (values.data[i].curMissing)
            continue;
        double v = values.data[i].curValue;
        if (span.count == 0 || v < span.min)
            span.min = v;
        if (span.count == 0 || v > span.max)
            span.max = v;
        sum += v;
        ++span.count;
    }
    if (span.count > 0)
        span.mean = sum / span.count;
    return span;
}

float segmentLength(FGPoint const& a, FGPoint const& b)
{
    float dx = float(int64_t(b.x) - a.x);
    float dy = float(int64_t(b.y) - a.y);
    return sqrtf(dx * dx + dy * dy);
}

bool lineShown(FCSeriesStyle const* seriesStyle)
{
    FCLineStyle const& line = seriesStyle->defaultValueStyle.line.line;
    return line.kind != 0 && line.width != 0;
}

template <typename Fn>
void forEachNode(FCNodesArray const& nodes, NodeRange range, Fn fn)
{
    for (int i = range.begin; i < range.end && i < nodes.count; ++i) {
        if (nodes.data[i])
            fn(nodes.data[i]);
    }
}

template <typename Fn>
void forEachGroupNode(FCNodesGroup const& group, Fn fn)
{
    for (int i = 0; i < group.count; ++i) {
        FCNodesArray const* array = group.data[i];
        if (!array)
            continue;
        for (int j = 0; j < array->count; ++j) {
            if (array->data[j])
                fn(array->data[j]);
        }
    }
}

void fadeGroupAnew(FCNodesGroup const& group, float t, float u)
{
    forEachGroupNode(group, [&](FGNode* node) { fcFadeInAnew(node, t, u); });
}

void fadeArray(FCNodesArray const* array, float t, float u)
{
    if (!array)
        return;
    for (int i = 0; i < array->count; ++i)
        fcFadeIn(array->data[i], t, u);
}

// The marker child of point j of a series, or null.
FGNode* markerAt(FGNode* holder, int j)
{
    return holder && j < holder->children.count ? holder->children.data[j] : nullptr;
}


// "Draw": cuts the series' segment list into min(frames, S) pieces. Piece p
// morphs the first m = p S / P segments from the first m - 1 with segment
// m - 1 collapsed onto its start; from is a copy of the line whose one end
// point is moved for the piece and put back after it. Each piece's nodes
// and its share of the path length go to pieces; the last one carries the
// series' drawn position.
void drawPieces(FCLineValueStyle& line, FGScene* scene, ZBTArray<FGPoint> const& segments, int frames, int position,
                ZBTArray<FGPoint>& from, FCNodesArray& nodes, FCNodesArray* effects, FCNodesArray* lines,
                ZBTArray<DrawPiece>& pieces)
{
    int S = segments.count / 2;
    int P = frames < S ? frames : S;
    from.setSize(2 * S);
    if (S == 0 || from.count != 2 * S)
        return;
    for (int j = 0; j < 2 * S; ++j)
        from.data[j] = segments.data[j];
    int previous = 0;
    for (int p = 1; p <= P; ++p) {
        int m = int(int64_t(p) * S / P);
        DrawPiece piece;
        piece.length = 0.0f;
        for (int j = previous; j < m; ++j)
            piece.length += segmentLength(segments.data[2 * j], segments.data[2 * j + 1]);
        piece.lastOf = m == S ? position : -1;
        from.count = 2 * m;
        from.data[2 * m - 1] = from.data[2 * m - 2];
        piece.nodes.begin = nodes.count;
        line.drawMorphLine(scene, from, segments, &nodes, effects, lines);
        piece.nodes.end = nodes.count;
        from.data[2 * m - 1] = segments.data[2 * m - 1];
        pieces.append(piece);
        previous = m;
    }
}

// The scales and slides: the morphs of one series' segment list. The
// scales morph from every segment collapsed at the start edge (on the mean
// value's y, or the middle of the value range) into the segments laid flat
// on that y (or stood up on the start edge), then into the line: phases 1
// and 2. The slides morph from the segments flattened onto the edge y into
// the line: phase 2 only.
void morphPhases(int kind, FCLineValueStyle& line, FGScene* scene, ZBTArray<FGPoint> const& segments,
                 int32_t startX, int32_t baseY, int32_t middleY, int32_t edgeY, ZBTArray<FGPoint>& from,
                 ZBTArray<FGPoint>& middle, FCNodesArray& nodes, FCNodesArray* effects, FCNodesArray* lines,
                 SeriesPhases* phases)
{
    int S = segments.count / 2;
    from.setSize(2 * S);
    middle.setSize(2 * S);
    if (S == 0 || from.count != 2 * S || middle.count != 2 * S)
        return;
    for (int j = 0; j < S; ++j) {
        FGPoint const a = segments.data[2 * j];
        FGPoint const b = segments.data[2 * j + 1];
        if (kind == kHorizontalScale) {
            from.data[2 * j] = from.data[2 * j + 1] = FGPoint(startX, baseY);
            middle.data[2 * j] = FGPoint(a.x, baseY);
            middle.data[2 * j + 1] = FGPoint(b.x, baseY);
        } else if (kind == kVerticalScale) {
            from.data[2 * j] = from.data[2 * j + 1] = FGPoint(startX, middleY);
            middle.data[2 * j] = FGPoint(startX, a.y);
            middle.data[2 * j + 1] = FGPoint(startX, b.y);
        } else {
            from.data[2 * j] = FGPoint(a.x, edgeY);
            from.data[2 * j + 1] = FGPoint(b.x, edgeY);
        }
    }
    if (kind == kHorizontalScale || kind == kVerticalScale) {
        phases->first.begin = nodes.count;
        line.drawMorphLine(scene, from, middle, &nodes, effects, lines);
        phases->first.end = phases->second.begin = nodes.count;
        line.drawMorphLine(scene, middle, segments, &nodes, effects, lines);
    } else {
        phases->second.begin = nodes.count;
        line.drawMorphLine(scene, from, segments, &nodes, effects, lines);
    }
    phases->second.end = nodes.count;
}

// "Draw" timing over the style's time ts..te, shared by path length: the
// markers as the pen passes them, each piece while it draws (the last of a
// series stays), each series' labels over the last tenth of its time. A
// series' window is the time its pieces draw; its markers share it by
// their points' path lengths, so that they keep with the pen where the
// drawn line is thinned or dashed.
void timeDrawing(ZBTArray<DrawPiece> const& pieces, ZBTArray<SeriesLine*> const& lines, FCNodesArray const& nodes,
                 FCNodesArray const& markerHolders, FCNodesArray const& labelHolders, float ts, float te)
{
    float D = te - ts;
    float T = 0.0f;
    for (int p = 0; p < pieces.count; ++p)
        T += pieces.data[p].length;
    if (T == 0.0f)
        T = 1.0f;

    // A series' markers share its window of time by their path lengths and
    // fade in over a fifth of their mean spacing.
    float C = 0.0f;
    for (int i = 0; i < lines.count; ++i) {
        ZBTArray<float> const& lengths = lines.data[i]->lengths;
        float const drawn = lines.data[i]->drawnLength;
        int c = lengths.count;
        if (c == 0) {
            C += drawn;
            continue;
        }
        float Ls = lengths.data[c - 1];
        float w0 = ts + D * C / T;
        float w1 = ts + D * (C + drawn) / T;
        float f = c > 1 ? 0.2f * (w1 - w0) / float(c - 1) : 0.2f * (w1 - w0);
        FGNode* holder = i < markerHolders.count ? markerHolders.data[i] : nullptr;
        for (int j = 0; j < c; ++j) {
            FGNode* marker = markerAt(holder, j);
            if (!marker)
                continue;
            float a = Ls != 0.0f ? w0 + (w1 - w0) * lengths.data[j] / Ls : w0 + (w1 - w0) * lengths.data[j];
            marker->resetVisible();
            if (a <= te) {
                float b = a + f < te ? a + f : te;
                marker->showFrom(a);
                if (!(b > a))
                    a = a - 0.01f > 0.0f ? a - 0.01f : 0.0f;
                marker->animateAlpha(a, 0.0f, b, 1.0f);
            } else {
                // Rounding may put the last marker past the end: it shows
                // at the end.
                marker->showFrom(te);
                marker->animateAlpha(te - 0.01f > 0.0f ? te - 0.01f : 0.0f, 0.0f, te, 1.0f);
            }
        }
        C += drawn;
    }

    float running = 0.0f;
    float previousEnd = ts;
    for (int p = 0; p < pieces.count; ++p) {
        DrawPiece const& piece = pieces.data[p];
        float p0 = ts + D * running / T;
        float p1 = ts + D * (running + piece.length) / T;
        bool last = piece.lastOf >= 0;
        forEachNode(nodes, piece.nodes, [&](FGNode* node) {
            node->animateRatio(p0, 0.0f, p1, 1.0f);
            if (last)
                node->showFrom(p0);
            else
                node->showBetween(p0, p1);
        });
        if (last) {
            float q = p1 - (p1 - previousEnd) * 0.1f;
            if (piece.lastOf < labelHolders.count)
                fcFadeIn(labelHolders.data[piece.lastOf], q, p1);
            previousEnd = p1;
        }
        running += piece.length;
    }
}

// The scales' and slides' timing: the series staggered over ts..te; phase
// 1 takes the first 40 % of a series' time. The markers fade in and move
// from the start line or edge to their points; the labels fade in over the
// last tenth.
void timePhases(int kind, ZBTArray<SeriesPhases> const& phases, ZBTArray<SeriesLine*> const& lines,
                FCNodesArray const& nodes, FCNodesArray const& markerHolders, FCNodesArray const& labelHolders,
                float ts, float te, int32_t overlap, int32_t startX, int32_t edgeY)
{
    bool scaling = kind == kHorizontalScale || kind == kVerticalScale;
    float step = 0;
    float d = 0;
    fgStaggerTiming(ts, te, lines.count, overlap, &step, &d);
    for (int i = 0; i < lines.count && i < phases.count; ++i) {
        SeriesLine const* record = lines.data[i];
        SeriesPhases const& ph = phases.data[i];
        float t0 = ts + float(i) * step;
        float t1 = t0 + d;
        FGNode* markers = i < markerHolders.count ? markerHolders.data[i] : nullptr;
        FGNode* labels = i < labelHolders.count ? labelHolders.data[i] : nullptr;
        if (scaling) {
            float tm = t0 + 0.4f * d;
            forEachNode(nodes, ph.first, [&](FGNode* node) {
                node->showBetween(t0, tm);
                node->animateRatioPow(t0, 0.0f, tm, 1.0f, 3.0f);
            });
            forEachNode(nodes, ph.second, [&](FGNode* node) {
                node->showFrom(tm);
                node->animateRatioPow(tm, 0.0f, t1, 1.0f, 3.0f);
            });
            for (int j = 0; j < record->points.count; ++j) {
                FGNode* marker = markerAt(markers, j);
                if (!marker)
                    continue;
                FGPoint const at = record->points.data[j];
                ZBVector2T<float> start = kind == kHorizontalScale
                                              ? ZBVector2T<float>(float(at.x), float(record->baseY))
                                              : ZBVector2T<float>(float(startX), float(at.y));
                fcFadeIn(marker, tm, tm + 0.1f * (t1 - tm));
                marker->animatePositionPow(tm, start, t1, ZBVector2T<float>(float(at.x), float(at.y)), 3.0f);
            }
            float r = ph.first.empty() ? tm : t0;
            fcFadeIn(labels, t1 - (t1 - r) * 0.1f, t1);
        } else {
            forEachNode(nodes, ph.second, [&](FGNode* node) {
                node->showFrom(t0);
                node->animateAlpha(t0, 0.0f, t0 + 0.3f < t1 ? t0 + 0.3f : t1, 1.0f);
                node->animateRatioPow(t0, 0.0f, t1, 1.0f, 3.0f);
            });
            fcFadeIn(labels, t1 - (t1 - t0) * 0.1f, t1);
            for (int j = 0; j < record->points.count; ++j) {
                FGNode* marker = markerAt(markers, j);
                if (!marker)
                    continue;
                FGPoint const at = record->points.data[j];
                fcFadeIn(marker, t0, t0 + 0.2f * (t1 - t0));
                marker->animatePositionPow(t0, ZBVector2T<float>(float(at.x), float(edgeY)), t1,
                                           ZBVector2T<float>(float(at.x), float(at.y)), 3.0f);
            }
        }
    }
}

} // namespace

void FCPlotLine::buildAppear(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool interactive)
{
    layoutLines(series, data, scene, true, interactive);
    int n = seriesIndices.count;
    if (n == 0 || !style)
        return;
    float ts = style->animStart;
    float te = style->animEnd;
    float step = 0;
    float d = 0;
    fgStaggerTiming(ts, te, n, style->overlap, &step, &d);

    // The line groups are kept by list position, the holders by drawn
    // position: the drawn series are the listed ones whose indices follow
    // seriesIndices in order.
    int i = 0;
    for (int k = 0; k < series.count && i < n; ++k) {
        FCDataSeries const* s = series.data[k];
        if (!s || s->index != seriesIndices.data[i])
            continue;
        float t = ts + float(i) * step;
        if (k < effectNodes.count)
            fadeArray(effectNodes.data[k], t, t + d);
        if (k < lineNodes.count)
            fadeArray(lineNodes.data[k], t, t + d);
        FCSeriesStyle* seriesStyle = getSeriesStyle(s->index);
        // A label holder that became part of chart-event buttons shows with
        // its event node from the start instead.
        bool events = interactive && seriesStyle && seriesStyle->chartEvents != 0;
        if (!events && i < labelHolders.count)
            fcFadeIn(labelHolders.data[i], t, t + d);
        if (i < markerHolders.count)
            fcFadeIn(markerHolders.data[i], t, t + d);
        ++i;
    }

    float last = ts + float(n - 1) * step;
    float decorations = last + d / 3.0f;
    fadeGroupAnew(errorBarOverlays, decorations, te);
    fadeGroupAnew(errorBars, decorations, te);
    fadeGroupAnew(highLowNodes, decorations, te);
    fadeGroupAnew(highLowEffectNodes, decorations, te);
    for (int b = 0; b < boxNodes.count; ++b)
        fcFadeInAnew(boxNodes.data[b], last + 2.0f * d / 3.0f, te);
}

void FCPlotLine::buildDraw(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool interactive)
{
    buildMorphs(series, data, scene, kDraw, interactive);
}

void FCPlotLine::buildScale(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool horizontal,
                            bool interactive)
{
    buildMorphs(series, data, scene, horizontal ? kHorizontalScale : kVerticalScale, interactive);
}

void FCPlotLine::buildSlide(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, bool fromBottom,
                            bool interactive)
{
    buildMorphs(series, data, scene, fromBottom ? kFromBottom : kFromTop, interactive);
}

void FCPlotLine::buildMorphs(ZBTArray<FCDataSeries*> const& series, FCData* data, FGScene* scene, int kind,
                             bool interactive)
{
    ZBTArray<HighLowOpenCloseValue> stock;
    computeHighLowOpenClose(series, &stock);
    clearNodes();
    if (!style || !scene || !data)
        return;
    float ts = style->animStart;
    float te = style->animEnd;
    float D = te - ts;
    if (series.count == 0 || !(D > 0.0f) || data->categories.Count() == 0)
        return;
    prepareSeriesGroups(series);

    PlotFrame const frame = frameOf(plotArea, hAxis, vAxis);
    bool const draw = kind == kDraw;
    // The start edge of the categories, and the edge the slides come from.
    int32_t const startX = frame.left;
    int32_t const edgeY = kind == kFromTop ? frame.top : frame.bottom;

    ZBTArray<SeriesLine*> lines; // per drawn series
    ZBTArray<SeriesPhases> phases;
    ZBTArray<DrawPiece> pieces;
    ZBTArray<FGPoint> segments;
    ZBTArray<FGPoint> from;
    ZBTArray<FGPoint> middle;
    ZBTArray<int> indices;
    int frames = 2;
    if (draw) {
        int f = zbDoubleToInt(double(D * kDrawPiecesPerSecond), INT32_MAX);
        if (f > frames)
            frames = f;
    }

    for (int k = 0; k < series.count; ++k) {
        FCDataSeries* s = series.data[k];
        if (!s)
            continue;
        FCSeriesStyle* seriesStyle = getSeriesStyle(s->index);
        if (!seriesStyle)
            continue;
        SeriesLine* record = new SeriesLine();
        if (!record)
            continue;
        if (!lines.append(record)) {
            delete record;
            continue;
        }
        SeriesPhases phase;
        if (!draw && !phases.append(phase)) {
            --lines.count;
            delete record;
            continue;
        }
        FGNode* labelHolder = nullptr;
        FGNode* markerHolder = nullptr;
        if (!addSeriesHolders(s->index, &labelHolder, &markerHolder)) {
            --lines.count;
            if (!draw)
                --phases.count;
            delete record;
            continue;
        }
        int position = seriesIndices.count - 1;
        buildSeriesLine(k, scene, data, s, &segments, seriesStyle, &record->points, draw ? &record->lengths : nullptr,
                        labelHolder, markerHolder, &indices);

        int S = segments.count / 2;
        bool drawn = S > 0 && lineShown(seriesStyle);
        FCLineValueStyle& line = seriesStyle->defaultValueStyle.line;
        FCNodesArray* effects = drawn ? effectNodes.retrieveNodesArray(k) : nullptr;
        FCNodesArray* lineArray = drawn ? lineNodes.retrieveNodesArray(k) : nullptr;

        if (draw) {
            int const firstPiece = pieces.count;
            if (!drawn) {
                // One empty piece carries the series' path length, so its
                // markers and the next series keep their place in time.
                DrawPiece piece;
                piece.nodes.begin = piece.nodes.end = nodes.count;
                piece.length = record->lengths.count ? record->lengths.data[record->lengths.count - 1] : 0.0f;
                piece.lastOf = position;
                pieces.append(piece);
            } else {
                drawPieces(line, scene, segments, frames, position, from, nodes, effects, lineArray, pieces);
            }
            for (int p = firstPiece; p < pieces.count; ++p)
                record->drawnLength += pieces.data[p].length;
        } else {
            SeriesPhases& ph = phases.data[phases.count - 1];
            ValueSpan const span = spanOf(s);
            record->baseY = span.count ? frame.mapY(span.mean) : frame.bottom;
            if (drawn) {
                int32_t middleY = int32_t((int64_t(frame.mapY(span.min)) + frame.mapY(span.max)) / 2);
                morphPhases(kind, line, scene, segments, startX, record->baseY, middleY, edgeY, from, middle, nodes,
                            effects, lineArray, &ph);
            }
        }

        FGNode* eventNode = nullptr;
        if (interactive && seriesStyle->chartEvents != 0 && (!draw || drawn))
            eventNode = makeChartEventNode(this, s->index, scene, seriesStyle, labelHolder, markerHolder,
                                           record->points, &indices, &eventNodes);
        // One entry per drawn series, also when the node could not be made.
        if (!eventNode)
            eventNodes.append(nullptr);
    }

    beginLabelLines(nullptr);

    buildHighLowLines(data, scene, stock);
    buildOpenCloseBoxes(data, scene, stock);

    if (draw)
        timeDrawing(pieces, lines, nodes, markerHolders, labelHolders, ts, te);
    else
        timePhases(kind, phases, lines, nodes, markerHolders, labelHolders, ts, te, style->overlap, startX, edgeY);

    // Error bars and stock parts come in over the last fifth.
    float t80 = ts + 0.8f * D;
    float t90 = ts + 0.9f * D;
    fadeGroupAnew(errorBarOverlays, t80, te);
    fadeGroupAnew(errorBars, t80, te);
    fadeGroupAnew(highLowNodes, t80, te);
    fadeGroupAnew(highLowEffectNodes, t80, te);
    for (int b = 0; b < boxNodes.count; ++b)
        fcFadeInAnew(boxNodes.data[b], t90, te);

    zbDestroyTArray(lines);
}
