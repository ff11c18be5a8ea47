// One series of an area plot: the point of every value at its category
// position (a missing value at its base), its markers, labels and error
// bars, the upper edge (straight, curved or stepped) split at the
// category boundaries when the zones need them, the extension to the plot
// sides, and the closing path along the baseline or the previous series'
// edge.
//
// The generators take points normalised along both axes (u along the
// category run, w in value units above the axis minimum) and scale them
// into twips. Coordinates are held to +-2^28 twips, so that differences
// and squares of later steps stay inside the int and float ranges.
#include "chart/layout/plots/plot_zone.h"

#include <cmath>
#include <utility>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

// The two lists trade their storage.
void swapArrays(ZBTArray<FGPoint>& a, ZBTArray<FGPoint>& b)
{
    std::swap(a.data, b.data);
    std::swap(a.count, b.count);
    std::swap(a.capacity, b.capacity);
}

int segmentCount(ZBTArray<FGPoint> const* segments)
{
    return segments ? segments->count / 2 : 0;
}

} // namespace

void FCPlotZone::addStepSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                 float yScale, ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries,
                                 bool horizontalFirst)
{
    if (count > buffer.count / 2)
        count = buffer.count / 2;
    if (!segments || count < 2) {
        if (boundaries)
            boundaries->clear();
        return;
    }
    bool onTicks = categoryAxis && categoryAxis->onTicks;
    bool split = boundaries && !onTicks;
    // Room for every segment first (an empty list only: a list that cannot
    // grow loses its storage); without it the points are appended pair by
    // pair and dropped when the list cannot grow.
    int64_t room = int64_t(count - 1) * (split ? 8 : 4);
    if (segments->count == 0 && room <= INT32_MAX) {
        segments->setSize(int(room));
        segments->count = 0;
    }
    if (boundaries) {
        boundaries->clear();
        if (!onTicks)
            boundaries->append(0);
    }
    float const* p = buffer.data;
    int32_t x0 = fcPlaceCoordinate(origin.x, xScale * p[0], 1);
    int32_t y0 = fcPlaceCoordinate(origin.y, yScale * p[1], -1);
    for (int k = 1; k < count; ++k) {
        int32_t x1 = fcPlaceCoordinate(origin.x, xScale * p[2 * k], 1);
        int32_t y1 = fcPlaceCoordinate(origin.y, yScale * p[2 * k + 1], -1);
        if (boundaries && onTicks)
            boundaries->append(segmentCount(segments));
        // The horizontal part at level y, split at its middle (the category
        // boundary) when the zones need it.
        auto across = [&](int32_t y) {
            if (split) {
                int32_t xm = int32_t((int64_t(x0) + x1) / 2);
                fcAppendSegment(segments, FGPoint(x0, y), FGPoint(xm, y));
                boundaries->append(segmentCount(segments));
                fcAppendSegment(segments, FGPoint(xm, y), FGPoint(x1, y));
            } else {
                fcAppendSegment(segments, FGPoint(x0, y), FGPoint(x1, y));
            }
        };
        if (horizontalFirst) {
            across(y0);
            if (y0 != y1)
                fcAppendSegment(segments, FGPoint(x1, y0), FGPoint(x1, y1));
        } else {
            if (y0 != y1)
                fcAppendSegment(segments, FGPoint(x0, y0), FGPoint(x0, y1));
            across(y1);
        }
        x0 = x1;
        y0 = y1;
    }
    if (boundaries)
        boundaries->append(segmentCount(segments));
}

void FCPlotZone::addStepSegmentsAfter(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                      float yScale, ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries)
{
    addStepSegments(buffer, count, origin, xScale, yScale, segments, boundaries, true);
}

void FCPlotZone::addStepSegmentsBefore(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                       float yScale, ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries)
{
    addStepSegments(buffer, count, origin, xScale, yScale, segments, boundaries, false);
}

void FCPlotZone::addCurveSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                  float yScale, ZBTArray<FGPoint>* segments, ZBTArray<int>* boundaries)
{
    if (count > buffer.count / 2)
        count = buffer.count / 2;
    if (!segments || count < 2) {
        if (boundaries)
            boundaries->clear();
        return;
    }
    bool onTicks = categoryAxis && categoryAxis->onTicks;
    int n = count;
    float const* p = buffer.data;
    auto px = [&](int k) { return xScale * p[2 * k]; };
    auto py = [&](int k) { return yScale * p[2 * k + 1]; };
    auto chord = [&](int k) {
        float dx = px(k + 1) - px(k);
        float dy = py(k + 1) - py(k);
        return sqrtf(dx * dx + dy * dy);
    };
    if (boundaries) {
        boundaries->clear();
        if (!onTicks)
            boundaries->append(0);
    }

    float sum = 0.0f;
    for (int k = 0; k < n - 1; ++k)
        sum += chord(k);
    float mean = sum / float(n - 1);

    for (int j = 1; j < n; ++j) {
        float ax = px(j - 1), ay = py(j - 1);
        float zx = px(j), zy = py(j);
        int before = j == 1 ? j - 1 : j - 2;
        int after = j == n - 1 ? j : j + 1;
        float lc = chord(j - 1);
        float lp = j == 1 ? lc : chord(j - 2);
        float ln = j == n - 1 ? lc : chord(j);
        // A run whose points all coincide has mean chord 0: its intervals
        // get no tangents rather than the NaN weights of 0 / 0.
        float ws = mean > 0.0f ? (lp < lc ? lp : lc) / mean : 0.0f;
        float we = mean > 0.0f ? (lc < ln ? lc : ln) / mean : 0.0f;
        float t0x = (zx - px(before)) / 2 * ws, t0y = (zy - py(before)) / 2 * ws;
        float t1x = (px(after) - ax) / 2 * we, t1y = (py(after) - ay) / 2 * we;

        bool splitting = boundaries && !onTicks;
        if (boundaries && onTicks)
            boundaries->append(segmentCount(segments));
        // The category boundary between the two values.
        int32_t d = fcPlaceCoordinate(origin.x, (ax + zx) / 2, 1);
        FGPoint previous;
        for (int k = 0; k <= kFCCurveSteps; ++k) {
            float t = float(k) / float(kFCCurveSteps);
            FGPoint sample = fcHermiteSample(origin, t, ax, ay, zx, zy, t0x, t0y, t1x, t1y);
            if (k > 0) {
                if (splitting && previous.x <= d && d <= sample.x) {
                    int64_t o = previous.x;
                    int64_t u = previous.y;
                    int64_t X = sample.x;
                    int64_t Y = sample.y;
                    int64_t span = X - o;
                    int32_t yd = span > 2 || span < -2
                                     ? fcHoldCoordinate(std::trunc(double(d - o) / double(span) * double(Y - u)
                                                                   + double(u) + 0.5))
                                     : int32_t((u + Y) / 2);
                    FGPoint const split(d, yd);
                    fcAppendSegment(segments, previous, split);
                    boundaries->append(segmentCount(segments));
                    fcAppendSegment(segments, split, sample);
                    splitting = false;
                } else {
                    fcAppendSegment(segments, previous, sample);
                }
            }
            previous = sample;
        }
        // No sample segment holds the boundary: a segment of no length at
        // the interval's end stands for it.
        if (splitting && segments->count > 0) {
            FGPoint const last = segments->data[segments->count - 1];
            boundaries->append(segmentCount(segments));
            fcAppendSegment(segments, last, last);
        }
    }
    if (boundaries)
        boundaries->append(segmentCount(segments));
}

void FCPlotZone::buildEdge(int position, FGScene* scene, FCData* data, FCDataSeries* series, ZBTArray<FGPoint>* top,
                           ZBTArray<FGPoint>* closing, ZBTArray<FGPoint> const& previous, FCSeriesStyle* seriesStyle,
                           ZBTArray<FGPoint>* points, ZBTArray<float>* lengths, ZBTArray<int>* boundaries,
                           int32_t* baseline, FGNode* labelHolder, FGNode* markerHolder)
{
    if (top)
        top->clear();
    if (points)
        points->clear();
    if (lengths)
        lengths->clear();
    if (boundaries)
        boundaries->clear();
    if (baseline)
        *baseline = 0;
    // The holders' children belong to the plot's node array: they are
    // unlinked before a holder is cleared, never deleted twice.
    if (labelHolder) {
        labelHolder->detachChildren();
        labelHolder->clear();
    }
    if (markerHolder)
        markerHolder->detachChildren();
    if (!top || !closing || !scene || !series || !seriesStyle || !plotArea || !hAxis || !vAxis || !hAxis->style
        || !vAxis->style)
        return;

    FCValueStyle& defaultStyle = seriesStyle->defaultValueStyle;
    FGShape* seriesShape = defaultStyle.marker.createShape(scene->lib);
    FCChartSelRep* selection = getChartSelRep();
    FCSeriesSelRep* seriesRep = selection ? selection->getSeriesRep(series->index) : nullptr;

    FCAxisStyle const& vStyle = *vAxis->style;
    ZBTArray<FCDataValues::Value> const& values = series->y.values;
    int n = values.count;
    EdgeMap map;
    edgeMap(n, &map);
    FGRect rect;
    axisRect(&rect);
    int32_t left = rect.xmin;
    int32_t right = rect.xmax;
    int32_t bottom = rect.ymax;
    double minimum = map.minimum;
    double yScale = map.yScale;
    double width = map.width;
    bool onTicks = categoryAxis && categoryAxis->onTicks;

    static Generator const generators[3] = {&FCPlotZone::addCurveSegments, &FCPlotZone::addStepSegmentsAfter,
                                            &FCPlotZone::addStepSegmentsBefore};
    int32_t kind = seriesStyle->lineKind;
    Generator generator = kind >= 1 && kind <= 3 ? generators[kind - 1] : nullptr;
    ZBTArray<float> buffer;
    if (generator && n > 0)
        buffer.setSize(n < INT32_MAX / 2 ? 2 * n : 0);
    int buffered = 0;

    FCErrBarStyle* bar = &seriesStyle->valueErrorBars;
    bool errorBarsDrawn = FCPlotLine::errorBarShows(*bar);

    // A series without values places nothing: the placement divides by n.
    int64_t offset = map.offset;
    double divisor = map.divisor;
    int32_t labelInterval = 1;
    int32_t markerInterval = 1;
    if (n > 0)
        FCPlotLine::setAutoIntervals(seriesStyle, series->index, n, true, &labelInterval, &markerInterval);
    FGPoint const origin(fcHoldCoordinate(double(left) + double(offset)), bottom);

    ZBStringW text;
    FGPoint previousPoint;
    float running = 0.0f;
    for (int i = 0; i < n; ++i) {
        FCDataValues::Value const& value = values.data[i];
        FCValueStyle* vs = seriesStyle->getValueStyle(i);
        if (!vs)
            vs = &defaultStyle;
        double v = map.held(value.curMissing ? value.aux : value.curValue);
        double u = double(i) / divisor;
        int32_t x = map.x(i);
        int32_t y = map.y(v);
        FGPoint const point(x, y);

        if (points)
            points->append(point);
        if (lengths) {
            if (i > 0) {
                float dx = float(int64_t(x) - previousPoint.x);
                float dy = float(int64_t(y) - previousPoint.y);
                running += sqrtf(dx * dx + dy * dy);
            }
            lengths->append(running);
        }

        if (markerHolder) {
            FGNode* marker = nullptr;
            if (fcValueSelected(seriesStyle->markerMode, markerInterval, i, 0, n - 1, value.isMin,
                                value.isMax))
                marker = FCPlotLine::makeMarkerNode(this, scene, vs, vs != &defaultStyle, seriesShape, point);
            markerHolder->addChild(marker);
        }

        if (errorBarsDrawn) {
            double c, low, high;
            FCPlotLine::errorBarValues(*bar, series->y, value.value, vStyle.logarithmic, &c, &low, &high);
            // The ends are held a whole range beyond the axis, where the
            // points of values outside it lie.
            FCNodesArray* overlays = errorBarOverlays.retrieveNodesArray(position);
            FCNodesArray* bars = errorBars.retrieveNodesArray(position);
            drawErrorBar(scene, series, bar, selection, &nodes, overlays, bars, x, map.y(map.heldEnd(c)),
                         map.y(map.heldEnd(low)), map.y(map.heldEnd(high)), true, true);
        }

        if (labelHolder) {
            // Every value has its slot, a missing one a null child, so that
            // child i belongs to value i.
            FGNode* label = nullptr;
            FCLabelStyle* labelStyle = seriesStyle->getLabelStyle(i);
            if (!value.curMissing
                && fcValueSelected(seriesStyle->labelMode, labelInterval, i, 0, n - 1, value.isMin,
                                   value.isMax)
                && makeValueLabelText(data, series, seriesStyle, i, labelStyle, &text))
                label = FCPlotLine::makeValueLabelNode(this, scene, text, seriesStyle, vs, labelStyle,
                                                       *seriesStyle->getLabelOffset(i), point, seriesRep,
                                                       series->index, i, i);
            labelHolder->addChild(label);
        }

        if (generator) {
            if (2 * buffered + 1 < buffer.count) {
                buffer.data[2 * buffered] = float(u);
                buffer.data[2 * buffered + 1] = float(v - minimum);
                ++buffered;
            }
        } else if (i > 0) {
            if (boundaries && !onTicks) {
                FGPoint const middle(int32_t((int64_t(x) + previousPoint.x) / 2),
                                     int32_t((int64_t(y) + previousPoint.y) / 2));
                fcAppendSegment(top, previousPoint, middle);
                fcAppendSegment(top, middle, point);
            } else {
                fcAppendSegment(top, previousPoint, point);
            }
        }
        previousPoint = point;
    }

    if (generator && buffered > 0) {
        (this->*generator)(buffer, buffered, origin, float(width), float(yScale), top, boundaries);
    } else if (!generator && boundaries && top->count > 0) {
        if (!onTicks) {
            int m = top->count / 4;
            boundaries->append(0);
            for (int k = 0; k < m; ++k)
                boundaries->append(2 * k + 1);
            boundaries->append(2 * m);
        } else {
            for (int k = 0; k <= top->count / 2; ++k)
                boundaries->append(k);
        }
    }
    if (seriesShape)
        seriesShape->unref();

    // The edge is thinned by columns where its outline is stroked along it:
    // the outline then covers each column from its lowest point to its
    // highest, where the region below would change. A region drawn without
    // an outline keeps its edge as merged: its shape is thinned by columns
    // of a twip, which fill exactly as the whole edge.
    FCLineStyle const& outline = defaultStyle.area.line;
    if (outline.kind != 0 && outline.width != 0)
        FCPlotLine::finishPath(top, rect, boundaries);
    else
        FCPlotLine::mergeShortSegments(top, rect, boundaries);
    if (top->count == 0)
        return;
    FGPoint first = top->data[0];
    FGPoint last = top->data[top->count - 1];

    bool extend = zoneStyle && zoneStyle->areaOption && !onTicks;
    if (extend) {
        FGPoint const start(left, first.y);
        FGPoint const end(right, last.y);
        // The edge with a segment before and after it, built apart: the
        // edge stays as it is when there is no room.
        int count = top->count;
        ZBTArray<FGPoint> grown;
        if (count <= INT32_MAX - 4)
            grown.setSize(count + 4);
        if (grown.count == count + 4) {
            grown.data[0] = start;
            grown.data[1] = first;
            for (int k = 0; k < count; ++k)
                grown.data[k + 2] = top->data[k];
            grown.data[count + 2] = last;
            grown.data[count + 3] = end;
            swapArrays(*top, grown);
            if (boundaries && boundaries->count > 0) {
                for (int k = 1; k < boundaries->count; ++k)
                    ++boundaries->data[k];
                ++boundaries->data[boundaries->count - 1];
            }
            first = start;
            last = end;
        } else {
            extend = false;
        }
    }

    bool stacked = false;
    bool percent = false;
    if (zoneStyle)
        zoneStyle->getStacked(&stacked, &percent);
    if (stacked && previous.count > 0) {
        fcAppendSegment(closing, last, previous.data[previous.count - 1]);
        for (int k = previous.count - 1; k >= 1; k -= 2)
            fcAppendSegment(closing, previous.data[k], previous.data[k - 1]);
        fcAppendSegment(closing, previous.data[0], first);
        return;
    }
    int32_t base = hAxis->position;
    if (baseline)
        *baseline = base;
    float f0 = extend ? -0.5f : 0.0f;
    float f1 = extend ? 0.5f : 0.0f;
    float fw = float(width);
    float fd = float(divisor);
    int32_t x0 = fcHoldCoordinate(double(left) + double(offset) + double(fcRoundHalf(double(f0 / fd * fw))));
    int32_t x1 = fcHoldCoordinate(double(left) + double(offset)
                                  + double(fcRoundHalf(double((float(n - 1) + f1) / fd * fw))));
    fcAppendSegment(closing, last, FGPoint(x1, base));
    fcAppendSegment(closing, FGPoint(x1, base), FGPoint(x0, base));
    fcAppendSegment(closing, FGPoint(x0, base), first);
}

bool FCPlotZone::edgeMap(int n, EdgeMap* map) const
{
    FGRect rect;
    if (!axisRect(&rect))
        return false;
    FCAxisStyle const& vStyle = *vAxis->style;
    int32_t right = rect.xmax;
    int32_t upper = rect.ymin;
    map->left = rect.xmin;
    map->bottom = rect.ymax;
    map->minimum = vStyle.minimum;
    map->maximum = vStyle.maximum;
    map->yScale = (double(map->bottom) - double(upper)) / (vStyle.maximum - vStyle.minimum);
    map->width = double(right) - double(map->left);
    bool onTicks = categoryAxis && categoryAxis->onTicks;
    map->offset = onTicks || n <= 0 ? 0 : (int64_t(right) - map->left) / n / 2;
    map->divisor = n <= 0 ? 1.0 : onTicks && n > 1 ? double(n - 1) : double(n);
    return true;
}

int64_t FCPlotZone::leastMovieDepths(FCData* data, bool animate)
{
    ZBTArray<FCDataSeries*> list;
    if (style && data)
        style->getSeriesList(data, &list);
    if (list.count == 0 || !data || data->series.count == 0 || !zoneStyle)
        return 0;
    int32_t kind = animate ? zoneStyle->getAnim() : 0;
    bool timed = kind >= 2 && kind <= 6;
    if (timed && !(style->animEnd > style->animStart))
        return 0;
    bool waits = animate && !timed && !(style->hasAnim() && style->animStart < style->animEnd);
    bool logarithmic = vAxis && vAxis->style && vAxis->style->logarithmic;
    // The zones as beginBuild sets them.
    int32_t interval = categoryAxis && categoryAxis->style ? categoryAxis->style->tickInterval : 1;
    interval = interval < 1 ? 1 : interval;
    bool onTicks = categoryAxis && categoryAxis->onTicks;
    int64_t count = 0;
    for (int k = 0; k < list.count && count < kFCDepthsPastLimit; ++k) {
        FCDataSeries* series = list.data[k];
        if (!series)
            continue;
        FCSeriesStyle* seriesStyle = getSeriesStyle(series->index);
        ZBTArray<FCDataValues::Value> const& values = series->y.values;
        int n = values.count;
        EdgeMap map;
        if (!seriesStyle || n == 0 || !edgeMap(n, &map))
            continue;
        int32_t labelInterval = 1;
        int32_t markerInterval = 1;
        FCPlotLine::autoIntervals(seriesStyle, n, true, &labelInterval, &markerInterval);
        FCValueStyle& defaultStyle = seriesStyle->defaultValueStyle;
        FCErrBarStyle const& bar = seriesStyle->valueErrorBars;
        bool errorBars = FCPlotLine::errorBarShows(bar);
        for (int i = 0; i < n && count < kFCDepthsPastLimit; ++i) {
            FCDataValues::Value const& value = values.data[i];
            FCValueStyle* vs = seriesStyle->getValueStyle(i);
            if (!vs)
                vs = &defaultStyle;
            FGPoint const point(map.x(i), map.y(map.held(value.curMissing ? value.aux : value.curValue)));
            if (fcValueSelected(seriesStyle->markerMode, markerInterval, i, 0, n - 1, value.isMin, value.isMax)
                && insidePlotRect(point) && (vs != &defaultStyle ? vs->marker : defaultStyle.marker).drawsShape())
                ++count;
            if (errorBars) {
                double c, low, high;
                FCPlotLine::errorBarValues(bar, series->y, value.value, logarithmic, &c, &low, &high);
                count += errorBarMarks(bar, map.y(map.heldEnd(c)), map.y(map.heldEnd(low)), map.y(map.heldEnd(high)))
                             ? 1
                             : 0;
            }
        }
        // Two values or more give the edge a segment, but where steps are
        // left out; the event node then holds a button per value.
        bool stepped = seriesStyle->lineKind == 2 || seriesStyle->lineKind == 3;
        if (!waits && seriesStyle->chartEvents != 0 && n >= 2 && !stepped)
            count += n;
        // An edge whose ends stand apart runs across: the region's fill,
        // its base line and its outline's strokes then have a segment of
        // some length (the fill and the base line made of the closing path,
        // whose run along the base or the edge below spans the same width).
        int64_t across = int64_t(map.x(n - 1)) - map.x(0);
        if (n < 2 || series->y.count == 0 || (across < 2 && across > -2))
            continue;
        FCAreaValueStyle const& area = defaultStyle.area;
        if (area.fill.type != kFCFillNone)
            ++count;
        if (seriesStyle->showZoneLine && seriesStyle->lineStyle.kind != 0 && seriesStyle->lineStyle.width != 0)
            ++count;
        if (area.line.kind != 0 && area.line.width != 0)
            count += area.strokeNodeCount();
        // The zone bands, filled in turn, one for every interval of
        // category boundaries. Without a curve or steps buildEdge lays a
        // boundary at each category's edge (at each value on the ticks), and
        // categories a few twips apart give each band's edge a length.
        bool curved = seriesStyle->lineKind >= 1 && seriesStyle->lineKind <= 3;
        if (!zoneStyle->isVisible() || curved || !(std::fabs(map.width / map.divisor) >= 4.0))
            continue;
        int64_t boundaries = onTicks ? n : int64_t(n) + 1;
        int64_t bands = (boundaries - 1 + interval - 1) / interval;
        if (zoneStyle->bandFill1.type != kFCFillNone)
            count += (bands + 1) / 2;
        if (zoneStyle->bandFill2.type != kFCFillNone)
            count += bands / 2;
    }
    return count;
}
