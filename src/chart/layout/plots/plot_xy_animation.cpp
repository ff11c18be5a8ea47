// The animations of the XY plot. Appear fades the static build's series in
// one after another; Draw, Scale and Slide lay each series out again and
// draw its line as morph nodes whose start shapes the curves lead to the
// series line: growing frame by frame, from a point through a line, or from
// an edge of the plot.
#include <algorithm>
#include <cmath>

#include "chart/document/chart_data.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/plots/plot_xy.h"
#include "chart/layout/plots/series_line.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"

namespace {

// The morph frames of the Draw animation: frame f owns the nodes of the
// plot's array from its first up to the next record's first.
struct DrawFrame {
    int first = 0;      // index of the frame's first node in the plot's node array
    float length = 0;   // path length the frame draws, twips
    bool last = false;  // the series' line is complete after it
};

// The nodes that one morph call added to the plot's array.
struct NodeRange {
    int first = 0;
    int end = 0;
    bool empty() const { return end <= first; }
};

// The per-position records of one builder, deleted with it.
class SeriesLines : public ZBTArray<SeriesLine*> {
public:
    ~SeriesLines() override
    {
        for (int i = 0; i < count; ++i)
            delete data[i];
    }
};

bool lineDrawn(FCLineValueStyle const& line)
{
    return line.line.kind != 0 && line.line.width != 0;
}

float segmentLength(FGPoint const& a, FGPoint const& b)
{
    float dx = float(int64_t(b.x) - a.x);
    float dy = float(int64_t(b.y) - a.y);
    return sqrtf(dx * dx + dy * dy);
}

// trunc(v + 0.5) held to the coordinate range.
int32_t nearest(double v)
{
    return fcHoldCoordinate(std::trunc(v + 0.5));
}

// Label holders of the morph builders: shown from tl, fading in until t1.
void fadeInLabels(FGNode* holder, float tl, float t1)
{
    if (!holder)
        return;
    holder->resetVisible();
    holder->appearAt(tl);
    holder->animateAlpha(tl, 0.0f, t1, 1.0f);
}

// Every marker of the holder appears at t, fades in until fadeEnd and
// moves from from(point) at t to its point at t1 (eased, power 3).
template <class From>
void slideMarkers(FGNode* holder, ZBTArray<FGPoint> const& points, float t, float fadeEnd, float t1, From from)
{
    for (int j = 0; holder && j < holder->children.count && j < points.count; ++j) {
        FGNode* marker = holder->children.data[j];
        if (!marker)
            continue;
        FGPoint const& p = points.data[j];
        marker->resetVisible();
        marker->appearAt(t);
        marker->animateAlpha(t, 0.0f, fadeEnd, 1.0f);
        marker->animatePositionPow(t, from(p), t1, ZBVector2T<float>(float(p.x), float(p.y)), 3.0f);
    }
}

// What the shared frame hands each drawn series.
struct SeriesBuild {
    int position = 0;                   // the series position k
    FCDataSeries* series = nullptr;
    FCSeriesStyle* seriesStyle = nullptr;
    SeriesLine* record = nullptr;       // points (and lengths when asked), owned by the records
    FGNode* labelHolder = nullptr;
    FGNode* markerHolder = nullptr;
    ZBTArray<FGPoint> const* segments = nullptr; // the series line
    ZBTArray<int> const* indices = nullptr;      // data index of every point
};

// The frame of Draw, Scale and Slide: the reset; nothing more for an empty
// list or an end time not after the start time (a NaN span still builds);
// otherwise the groups sized to the list, and for every series with a
// series style its holders, its record (lengths with withLengths) and its
// points, handed to visit. False when nothing was built.
template <class Visit>
bool buildSeriesFrames(FCPlotXY& plot, ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene,
                       bool withLengths, SeriesLines& records, Visit visit)
{
    plot.reset();
    if (list.count == 0 || !scene || !plot.style)
        return false;
    if (plot.style->animEnd - plot.style->animStart <= 0)
        return false;
    plot.effectNodes.resetToNulls(list.count);
    plot.lineNodes.resetToNulls(list.count);
    plot.errorBarOverlays.resetToNulls(list.count);
    plot.errorBars.resetToNulls(list.count);
    fcListedIndices(list, &plot.listedIndices);
    ZBTArray<FGPoint> segments;
    ZBTArray<int> indices;
    for (int k = 0; k < list.count; ++k) {
        if (!records.append(nullptr))
            break;
        SeriesBuild b;
        b.position = k;
        b.series = list.data[k];
        b.seriesStyle = b.series ? plot.getSeriesStyle(b.series->index) : nullptr;
        if (!b.seriesStyle
            || !fcAddSeriesHolders(&plot, &plot.labelHolders, &plot.markerHolders, &plot.seriesIndices, b.series->index,
                                   &b.labelHolder, &b.markerHolder))
            continue;
        b.record = new SeriesLine();
        records.data[k] = b.record;
        plot.buildSeriesPoints(k, scene, data, b.series, &segments, b.seriesStyle, &b.record->points,
                               withLengths ? &b.record->lengths : nullptr, b.labelHolder, b.markerHolder, &indices);
        b.segments = &segments;
        b.indices = &indices;
        visit(b);
    }
    return true;
}

// The stagger of the m series built over the style's times: visit(i,
// record, t0, t1, duration) for the i-th of them, then the error bars fade in from the
// last series' half-way point.
template <class Visit>
void staggerSeries(FCPlotXY& plot, SeriesLines const& records, int m, Visit visit)
{
    float start = plot.style->animStart;
    float end = plot.style->animEnd;
    float step = 0;
    float duration = 0;
    fgStaggerTiming(start, end, m, plot.style->overlap, &step, &duration);
    int i = 0;
    for (int k = 0; k < records.count && i < m; ++k) {
        SeriesLine* record = records.data[k];
        if (!record)
            continue;
        float t0 = float(i) * step + start;
        visit(i, *record, t0, t0 + duration, duration);
        ++i;
    }
    fcFadeInErrorBarGroups(plot.errorBarOverlays, plot.errorBars, float(m - 1) * step + start + duration * 0.5f,
                           end);
}

// The series' chart-event entry: a node when events are asked for.
void addEventEntry(FCPlotXY& plot, FGScene* scene, SeriesBuild const& b, bool make)
{
    fcAddChartEventEntry(&plot, &plot.eventNodes, make, b.series->index, scene, b.seriesStyle, b.labelHolder,
                         b.markerHolder, b.record->points, *b.indices);
}

} // namespace

void FCPlotXY::buildAppear(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive)
{
    layoutXY(list, data, scene, true, interactive);
    fcAppearXYSeries(this, list, effectNodes, lineNodes, labelHolders, markerHolders, errorBarOverlays, errorBars,
                     interactive);
}

void FCPlotXY::buildDraw(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive)
{
    SeriesLines records;
    ZBTArray<DrawFrame> frames;
    ZBTArray<FGPoint> from;
    ZBTArray<FGPoint> to;
    float total = 0;
    auto drawSeries = [&](SeriesBuild const& b) {
        ZBTArray<FGPoint> const& segments = *b.segments;
        FCLineValueStyle& line = b.seriesStyle->defaultValueStyle.line;
        int n = segments.count / 2;
        bool drawn = lineDrawn(line) && n > 0;
        if (drawn) {
            // At most 15 frames a second, never more than the segments.
            float wanted = 15.0f * (style->animEnd - style->animStart);
            int count = !(wanted < float(n)) ? n : std::max(2, int(wanted));
            count = std::min(count, n);
            int previous = 0;
            for (int j = 1; j <= count; ++j) {
                int e = int(int64_t(j) * n / count);
                // Segments up to e - 2 stay; segment e - 1 grows from its
                // start point.
                from.clear();
                to.clear();
                for (int q = 0; q < e - 1; ++q) {
                    fcAppendSegment(&from, segments.data[2 * q], segments.data[2 * q + 1]);
                    fcAppendSegment(&to, segments.data[2 * q], segments.data[2 * q + 1]);
                }
                FGPoint const& p = segments.data[2 * (e - 1)];
                fcAppendSegment(&from, p, p);
                fcAppendSegment(&to, p, segments.data[2 * (e - 1) + 1]);
                DrawFrame frame;
                frame.first = nodes.count;
                frame.last = e == n;
                for (int q = previous; q < e; ++q)
                    frame.length += segmentLength(segments.data[2 * q], segments.data[2 * q + 1]);
                line.drawMorphLine(scene, from, to, &nodes, effectNodes.retrieveNodesArray(b.position),
                                   lineNodes.retrieveNodesArray(b.position));
                frames.append(frame);
                total += frame.length;
                b.record->drawnLength += frame.length;
                previous = e;
            }
        } else {
            // Nothing morphs; the series still takes its share of the time.
            DrawFrame frame;
            frame.first = nodes.count;
            frame.last = true;
            ZBTArray<float> const& lengths = b.record->lengths;
            frame.length = lengths.count > 0 ? lengths.data[lengths.count - 1] : 0.0f;
            frames.append(frame);
            total += frame.length;
            b.record->drawnLength = frame.length;
        }
        addEventEntry(*this, scene, b, drawn && interactive && b.seriesStyle->chartEvents != 0);
    };
    if (!buildSeriesFrames(*this, list, data, scene, true, records, drawSeries))
        return;
    float start = style->animStart;
    float end = style->animEnd;
    DrawFrame closing;
    closing.first = nodes.count;
    frames.append(closing);
    if (total == 0)
        total = 1;
    float span = end - start;

    // Markers fade in as the line reaches them: a series' window is the
    // time its frames draw, shared by its points' path lengths, so that
    // the markers keep with the pen where the drawn line is thinned or
    // dashed.
    float before = 0;
    int drawnIndex = 0;
    for (int k = 0; k < records.count; ++k) {
        SeriesLine* record = records.data[k];
        if (!record)
            continue;
        FGNode* holder = drawnIndex < markerHolders.count ? markerHolders.data[drawnIndex] : nullptr;
        ++drawnIndex;
        if (record->lengths.count == 0)
            continue;
        float L = record->lengths.data[record->lengths.count - 1];
        float ts = start + span * before / total;
        float te = start + span * (before + record->drawnLength) / total;
        before += record->drawnLength;
        float seriesSpan = te - ts;
        float fade = seriesSpan * 0.2f;
        if (record->lengths.count > 1)
            fade /= float(record->lengths.count - 1);
        for (int j = 0; holder && j < holder->children.count && j < record->lengths.count; ++j) {
            FGNode* marker = holder->children.data[j];
            if (!marker)
                continue;
            float f = L == 0 ? record->lengths.data[j] : record->lengths.data[j] / L;
            float a = seriesSpan * f + ts;
            float b = std::min(a + fade, end);
            float shown = std::min(a, end);
            marker->resetVisible();
            marker->showFrom(shown);
            if (!(b > shown))
                shown = std::max(shown - 0.01f, 0.0f);
            marker->animateAlpha(shown, 0.0f, b, 1.0f);
        }
    }

    // The frames in turn; each series' labels and event node follow its
    // last frame.
    float D = 0;
    float seriesStart = start;
    int c = 0;
    for (int f = 0; f + 1 < frames.count; ++f) {
        DrawFrame const& frame = frames.data[f];
        float t0 = start + span * D / total;
        float t1 = start + span * (D + frame.length) / total;
        for (int i = frame.first; i < frames.data[f + 1].first && i < nodes.count; ++i) {
            FGNode* node = nodes.data[i];
            if (!node)
                continue;
            node->animateRatio(t0, 0.0f, t1, 1.0f);
            if (frame.last)
                node->showFrom(t0);
            else
                node->showBetween(t0, t1);
        }
        if (frame.last) {
            fadeInLabels(c < labelHolders.count ? labelHolders.data[c] : nullptr, t1 - (t1 - seriesStart) * 0.1f,
                         t1);
            if (c < eventNodes.count && eventNodes.data[c])
                eventNodes.data[c]->appearAt(t1);
            seriesStart = t1;
            ++c;
        }
        D += frame.length;
    }
    fcFadeInErrorBarGroups(errorBarOverlays, errorBars, end - span * 0.05f, end);
}

void FCPlotXY::buildScale(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool horizontal,
                          bool interactive)
{
    if (!plotArea || !vAxis || !vAxis->style) {
        reset();
        return;
    }
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const inner = plotArea->inner;
    int32_t top = vStyle.reversed ? inner.ymax : inner.ymin;
    int32_t bottom = vStyle.reversed ? inner.ymin : inner.ymax;
    int32_t xc = int32_t((int64_t(inner.xmin) + inner.xmax) / 2);
    double height = double(bottom) - double(top);
    double range = vStyle.maximum - vStyle.minimum;

    struct Phases {
        NodeRange one; // from the point to the line across or upright
        NodeRange two; // on to the series line
    };
    SeriesLines records;
    ZBTArray<Phases> phases;
    ZBTArray<FGPoint> a, b, d;
    auto scaleSeries = [&](SeriesBuild const& sb) {
        FCDataSeries* s = sb.series;
        // The mean of the series' present Y values.
        double sum = 0;
        int present = 0;
        for (int i = 0; i < s->y.values.count; ++i) {
            if (!s->y.values.data[i].curMissing) {
                sum += s->y.values.data[i].curValue;
                ++present;
            }
        }
        double mean = present > 0 ? sum / present : 0;
        int32_t baseY = fcHoldCoordinate(double(bottom) - std::trunc((mean - vStyle.minimum) / range * height + 0.5));
        sb.record->baseY = baseY;
        int64_t ym = (2 * int64_t(bottom) - nearest((s->y.min - vStyle.minimum) / range * height)
                      - nearest((s->y.max - vStyle.minimum) / range * height))
                     / 2;
        int32_t yMiddle = fcHoldCoordinate(double(ym));

        a.clear();
        b.clear();
        d.clear();
        ZBTArray<FGPoint> const& segments = *sb.segments;
        for (int q = 0; q + 1 < segments.count; q += 2) {
            FGPoint const& p = segments.data[q];
            FGPoint const& r = segments.data[q + 1];
            if (horizontal) {
                fcAppendSegment(&a, FGPoint(xc, baseY), FGPoint(xc, baseY));
                fcAppendSegment(&b, FGPoint(p.x, baseY), FGPoint(r.x, baseY));
            } else {
                fcAppendSegment(&a, FGPoint(xc, yMiddle), FGPoint(xc, yMiddle));
                fcAppendSegment(&b, FGPoint(xc, p.y), FGPoint(xc, r.y));
            }
            fcAppendSegment(&d, p, r);
        }
        Phases ph;
        ph.one.first = ph.one.end = nodes.count;
        ph.two = ph.one;
        FCLineValueStyle& line = sb.seriesStyle->defaultValueStyle.line;
        if (lineDrawn(line)) {
            FCNodesArray* effects = effectNodes.retrieveNodesArray(sb.position);
            FCNodesArray* lines = lineNodes.retrieveNodesArray(sb.position);
            line.drawMorphLine(scene, a, b, &nodes, effects, lines);
            ph.one.end = nodes.count;
            ph.two.first = nodes.count;
            line.drawMorphLine(scene, b, d, &nodes, effects, lines);
            ph.two.end = nodes.count;
        }
        phases.append(ph);
        addEventEntry(*this, scene, sb, interactive && sb.seriesStyle->chartEvents != 0);
    };
    if (!buildSeriesFrames(*this, list, data, scene, false, records, scaleSeries))
        return;

    staggerSeries(*this, records, phases.count, [&](int i, SeriesLine const& record, float t0, float t1, float duration) {
        Phases const& ph = phases.data[i];
        float tm = t0 + 0.4f * duration;
        for (int n = ph.one.first; n < ph.one.end; ++n) {
            nodes.data[n]->showBetween(t0, tm);
            nodes.data[n]->animateRatioPow(t0, 0.0f, tm, 1.0f, 3.0f);
        }
        for (int n = ph.two.first; n < ph.two.end; ++n) {
            nodes.data[n]->showFrom(tm);
            nodes.data[n]->animateRatioPow(tm, 0.0f, t1, 1.0f, 3.0f);
        }
        int32_t baseY = record.baseY;
        slideMarkers(i < markerHolders.count ? markerHolders.data[i] : nullptr, record.points, tm,
                     tm + (t1 - tm) * 0.1f, t1, [&](FGPoint const& p) {
                         return horizontal ? ZBVector2T<float>(float(p.x), float(baseY))
                                           : ZBVector2T<float>(float(xc), float(p.y));
                     });
        float s = ph.one.empty() ? tm : t0;
        fadeInLabels(i < labelHolders.count ? labelHolders.data[i] : nullptr, t1 - (t1 - s) * 0.1f, t1);
        if (i < eventNodes.count && eventNodes.data[i])
            eventNodes.data[i]->appearAt(t1);
    });
}

void FCPlotXY::buildSlide(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool fromBottom,
                          bool interactive)
{
    if (!plotArea || !vAxis || !vAxis->style) {
        reset();
        return;
    }
    // On a reversed axis the axis minimum lies at the top.
    FGRect const inner = plotArea->inner;
    int32_t edge = fromBottom != vAxis->style->reversed ? inner.ymax : inner.ymin;

    SeriesLines records;
    ZBTArray<NodeRange> ranges;
    ZBTArray<FGPoint> a;
    auto slideSeries = [&](SeriesBuild const& b) {
        ZBTArray<FGPoint> const& segments = *b.segments;
        a.clear();
        for (int q = 0; q + 1 < segments.count; q += 2)
            fcAppendSegment(&a, FGPoint(segments.data[q].x, edge), FGPoint(segments.data[q + 1].x, edge));
        NodeRange range;
        range.first = range.end = nodes.count;
        FCLineValueStyle& line = b.seriesStyle->defaultValueStyle.line;
        if (lineDrawn(line)) {
            line.drawMorphLine(scene, a, segments, &nodes, effectNodes.retrieveNodesArray(b.position),
                               lineNodes.retrieveNodesArray(b.position));
            range.end = nodes.count;
        }
        ranges.append(range);
        addEventEntry(*this, scene, b, interactive && b.seriesStyle->chartEvents != 0);
    };
    if (!buildSeriesFrames(*this, list, data, scene, false, records, slideSeries))
        return;

    staggerSeries(*this, records, ranges.count, [&](int i, SeriesLine const& record, float t0, float t1, float) {
        NodeRange const& range = ranges.data[i];
        for (int n = range.first; n < range.end; ++n) {
            nodes.data[n]->showFrom(t0);
            nodes.data[n]->animateAlpha(t0, 0.0f, std::min(t0 + 0.3f, t1), 1.0f);
            nodes.data[n]->animateRatioPow(t0, 0.0f, t1, 1.0f, 3.0f);
        }
        fadeInLabels(i < labelHolders.count ? labelHolders.data[i] : nullptr, t1 - (t1 - t0) * 0.1f, t1);
        if (i < eventNodes.count && eventNodes.data[i])
            eventNodes.data[i]->appearAt(t1);
        slideMarkers(i < markerHolders.count ? markerHolders.data[i] : nullptr, record.points, t0,
                     t0 + (t1 - t0) * 0.2f, t1,
                     [&](FGPoint const& p) { return ZBVector2T<float>(float(p.x), float(edge)); });
    });
}
