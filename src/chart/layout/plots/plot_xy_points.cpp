// One series of an XY or bubble plot: the point of every value that has X
// and Y (and Z for bubbles) on the two value axes, its markers, labels and
// error bars both ways, the bubble radii, the selection outlines, and for
// XY series the segment list of the line (straight, curved or stepped;
// broken where a coordinate is missing), merged and thinned, dashed and
// ended with the arrow head.
#include <algorithm>
#include <cmath>

#include "base/double_convert.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/plots/plot_xy.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

// The index comes from the Y array, so an X or Z array that ends earlier counts as missing there
// instead of being read past its end.
bool present(ZBTArray<FCDataValues::Value> const& values, int i)
{
    return i < values.count && !values.data[i].curMissing;
}

// Centre, low and high end of an error bar, mapped; on a logarithmic axis
// each end at or below 0 stands at the axis value 0.
void errorEnds(FCErrBarStyle const& bar, FCDataValues const& values, double asSet, bool logarithmic,
               FCXYAxisMap const& axis, int32_t* centre, int32_t* low, int32_t* high)
{
    double c, lo, hi;
    FCPlotLine::errorBarValues(bar, values, asSet, logarithmic, &c, &lo, &hi);
    *centre = axis.map(c);
    *low = axis.map(lo);
    *high = axis.map(hi);
}

} // namespace

// The offset from the base is rounded first and then added or subtracted, so a downward axis
// rounds away from its base. With base 400, scale 2, minimum 10 and down set, 25.3 gives 30.6 +
// 0.5, truncated to 31, hence 369. The sum stays in double until fcHoldCoordinate turns it into a
// coordinate.
int32_t FCXYAxisMap::map(double v) const
{
    double d = std::trunc(scale * (v - minimum) + 0.5);
    return fcHoldCoordinate(down ? double(base) - d : double(base) + d);
}

// Fills both maps from the axis rectangle: X counts rightwards from the left edge, Y upwards from
// the bottom edge. On false the maps are left untouched. A true result from axisRect is relied on
// to mean that both axes and their styles exist, as they are dereferenced at once.
bool fcXYAxisMaps(FCPlot const* plot, FCXYAxisMap* xAxis, FCXYAxisMap* yAxis, FGRect* rect)
{
    if (!plot || !plot->axisRect(rect))
        return false;
    FCAxisStyle const& hStyle = *plot->hAxis->style;
    FCAxisStyle const& vStyle = *plot->vAxis->style;
    int32_t left = rect->xmin;
    int32_t right = rect->xmax;
    int32_t top = rect->ymin;
    int32_t bottom = rect->ymax;
    xAxis->base = left;
    xAxis->minimum = hStyle.minimum;
    // Coordinate units per axis unit, with the edges subtracted as doubles so that far apart edges
    // cannot overflow. A rectangle from 100 to 500 on an axis from 0 to 50 gives 8.
    xAxis->scale = (double(right) - double(left)) / (hStyle.maximum - hStyle.minimum);
    xAxis->down = false;
    yAxis->base = bottom;
    yAxis->minimum = vStyle.minimum;
    yAxis->scale = (double(bottom) - double(top)) / (vStyle.maximum - vStyle.minimum);
    // Larger Y values lie at smaller coordinates. The flag carries this flip, so the scale keeps
    // its sign and can be handed to the segment generator as it is.
    yAxis->down = true;
    return true;
}

// The radius grows linearly with z and follows the X scale alone, so the Y axis has no say in
// bubble size. Factor 0.5, scale 8 and z 5.2 give r = 20.8: the function returns 20, while the
// outline gets 21.3, which the series builder truncates to 21.
int32_t fcBubbleRadius(FCSeriesStyle const& seriesStyle, FCXYAxisMap const& xAxis, double z, double largest,
                       double* outline)
{
    if (z < 0)
        z = seriesStyle.negativeAsMagnitude ? -z : 0;
    // A bubble of size 0 stays empty whatever the factor (NaN times 0 would
    // otherwise reach the cap below).
    double r = z > 0 ? double(seriesStyle.sizeFactor) * std::fabs(xAxis.scale) * z : 0.0;
    double rs = r + 0.5;
    // The negated comparison is also true for NaN, so a NaN radius ends up at the cap too; a plain
    // r > largest would let it through.
    if (!(r <= largest))
        r = largest;
    // The outline is capped separately, after its extra half was added, so at the cap both radii
    // are equal.
    if (!(rs <= largest))
        rs = largest;
    if (outline)
        *outline = rs;
    // A negative factor shrinks every bubble to nothing.
    return r > 0 ? zbDoubleToInt(std::trunc(r)) : 0;
}

// The longer side, taken as a magnitude so that a rectangle with swapped edges works too. The
// subtraction is done in 64 bits because two int32 edges can lie further apart than an int32 can
// hold.
double fcLargestBubbleRadius(FGRect const& rect)
{
    int64_t width = int64_t(rect.xmax) - rect.xmin;
    int64_t height = int64_t(rect.ymax) - rect.ymin;
    return double(std::max(width < 0 ? -width : width, height < 0 ? -height : height));
}

// Every output is optional, and a non-null radii array is what makes this a bubble series. Values
// are handled in index order, and points, indices, lengths and radii each get one entry per drawn
// value, so they stay parallel. The line is finished once, after the last value.
void fcBuildXYSeries(FCPlot* plot, FCNodesGroup* overlays, FCNodesGroup* bars, int position, FGScene* scene,
                     FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, FCXYSeriesOutputs const& out)
{
    // The outputs are emptied before the arguments are checked, so an early return leaves empty
    // lists instead of those of a previous build.
    if (out.segments)
        out.segments->clear();
    if (out.points)
        out.points->clear();
    if (out.indices)
        out.indices->clear();
    if (out.lengths)
        out.lengths->clear();
    if (out.radii)
        out.radii->clear();
    // The holder's children belong to the plot's node array: they are
    // unlinked before the holder is cleared, never deleted twice.
    if (out.labelHolder) {
        out.labelHolder->detachChildren();
        out.labelHolder->clear();
    }
    if (!plot || !scene || !series || !seriesStyle || !plot->plotArea || !plot->hAxis || !plot->vAxis
        || !plot->hAxis->style || !plot->vAxis->style)
        return;

    bool bubbles = out.radii != nullptr;
    FCValueStyle& defaultStyle = seriesStyle->defaultValueStyle;
    // This one shape is passed along for every marker of the series. The reference is held until
    // the unref after the loop, so a return added in between would have to release it as well.
    FGShape* seriesShape = defaultStyle.marker.createShape(scene->lib);

    FCChartSelRep* selection = plot->getChartSelRep();
    FCSeriesSelRep* seriesRep = nullptr;
    FCElementSelRep* lineRep = nullptr;
    if (selection) {
        // A generated XY plot is selected as a single element found by trendIndex. Its seriesRep
        // stays null, so labels get no series rep. Other plots go through the series rep, and
        // bubbles have no line rep since they have no line.
        if (!bubbles && plot->style && plot->style->generated) {
            lineRep = selection->getElementRep(seriesStyle->trendIndex);
        } else {
            seriesRep = selection->getSeriesRep(series->index);
            lineRep = seriesRep && !bubbles ? &seriesRep->seriesRep : nullptr;
        }
    }

    FCAxisStyle const& hStyle = *plot->hAxis->style;
    FCAxisStyle const& vStyle = *plot->vAxis->style;
    FCXYAxisMap xAxis;
    FCXYAxisMap yAxis;
    FGRect rect;
    fcXYAxisMaps(plot, &xAxis, &yAxis, &rect);
    int32_t left = rect.xmin;
    int32_t bottom = rect.ymax;
    int64_t width = int64_t(rect.xmax) - rect.xmin;
    int64_t height = int64_t(rect.ymax) - rect.ymin;
    // A stored size factor far out of range (or NaN) would give radii near
    // the int limit: no bubble grows past the plot's larger side.
    double largestRadius = fcLargestBubbleRadius(rect);

    ZBTArray<FCDataValues::Value> const& ys = series->y.values;
    ZBTArray<FCDataValues::Value> const& xs = series->x.values;
    ZBTArray<FCDataValues::Value> const& zs = series->z.values;
    // The Y array sets the number of values; X or Z entries beyond it are ignored.
    int n = ys.count;
    auto drawn = [&](int i) { return present(ys, i) && present(xs, i) && (!bubbles || present(zs, i)); };

    // A null generator for an XY series with a segment list means the loop joins neighbouring
    // points directly.
    FCSegmentGenerator generator = bubbles || !out.segments ? nullptr : fcLineSegmentGenerator(seriesStyle->lineKind);
    ZBTArray<float> buffer;
    // Two floats per value, enough for a run without gaps. A count whose double would overflow
    // gets size 0, and the bounds test in the loop then keeps everything out of the buffer.
    if (generator && n > 0)
        buffer.setSize(n < INT32_MAX / 2 ? 2 * n : 0);
    // Counts buffered points, not floats.
    int buffered = 0;

    FCErrBarStyle* xBar = &seriesStyle->xErrorBars;
    FCErrBarStyle* yBar = &seriesStyle->valueErrorBars;
    bool xBarDrawn = FCPlotLine::errorBarShows(*xBar);
    bool yBarDrawn = FCPlotLine::errorBarShows(*yBar);

    if (n > 0) {
        int first = 0;
        int last = 0;
        fcDrawnRange(n, drawn, &first, &last);
        // Thinned markers leave a line to show the data; a scatter or
        // bubble series without one would lose points.
        FCLineValueStyle const& line = defaultStyle.line;
        bool lined = !bubbles && line.line.kind != 0 && line.line.width != 0;
        int32_t labelInterval = 1;
        int32_t markerInterval = 1;
        // The span includes the gaps inside it: with first 2 and last 9 it is 8, even if some
        // values between are missing.
        FCPlotLine::setAutoIntervals(seriesStyle, series->index, int64_t(last) - first + 1, lined, &labelInterval,
                                     &markerInterval);

        ZBStringW text;
        bool havePrevious = false;
        FGPoint previous;
        float running = 0.0f;
        for (int i = 0; i < n; ++i) {
            if (!drawn(i)) {
                // A missing value ends the run. What was collected so far is turned into segments
                // now, so that a curve stops at the last value before the gap and a new one starts
                // after it.
                if (generator && buffered > 0) {
                    generator(buffer, buffered, FGPoint(left, bottom), float(xAxis.scale), float(yAxis.scale),
                              out.segments);
                    buffered = 0;
                }
                havePrevious = false;
                continue;
            }
            FCDataValues::Value const& yv = ys.data[i];
            FCDataValues::Value const& xv = xs.data[i];
            FCValueStyle* vs = seriesStyle->getValueStyle(i);
            if (!vs)
                vs = &defaultStyle;

            int32_t x = xAxis.map(xv.curValue);
            int32_t y = yAxis.map(yv.curValue);
            FGPoint const point(x, y);
            if (out.points)
                out.points->append(point);
            // Missing values are skipped, so a point's position differs from its value index. If
            // value 1 of 0 to 3 is missing, the three points carry the indices 0, 2 and 3.
            if (out.indices)
                out.indices->append(i);
            if (out.lengths) {
                // The running length is measured straight from point to point, whatever the line
                // kind, and does not grow across a gap. Points (0,0) and (3,4), a gap, then
                // (10,10) and (10,12) give 0, 5, 5 and 7.
                if (havePrevious) {
                    float dx = float(int64_t(x) - previous.x);
                    float dy = float(int64_t(y) - previous.y);
                    running += sqrtf(dx * dx + dy * dy);
                }
                out.lengths->append(running);
            }

            if (bubbles) {
                double rs = 0;
                out.radii->append(fcBubbleRadius(*seriesStyle, xAxis, zs.data[i].curValue, largestRadius, &rs));
                if (seriesRep) {
                    FCElementSelRep* rep = seriesRep->getValueRep(i);
                    if (rep)
                        rep->addCircle(point, rs > 0 ? zbDoubleToInt(std::trunc(rs)) : 0, 3);
                }
            }

            // addChild is called once for each drawn value, with null where the marker is thinned
            // out or left off. At the last drawn value of an XY series an arrow head takes the
            // marker's place.
            if (out.markerHolder) {
                FGNode* marker = nullptr;
                if (fcValueSelected(seriesStyle->markerMode, markerInterval, i, first, last, yv.isMin,
                                    yv.isMax)
                    && (bubbles || !(i == last && vs->line.arrowHead)))
                    marker = FCPlotLine::makeMarkerNode(plot, scene, vs, vs != &defaultStyle, seriesShape, point);
                out.markerHolder->addChild(marker);
            }

            // The X bar lies across at y (the series' first error-bar
            // outline), the Y bar upright at x (its second).
            for (int vertical = 0; vertical < 2; ++vertical) {
                if (!(vertical ? yBarDrawn : xBarDrawn))
                    continue;
                FCErrBarStyle* bar = vertical ? yBar : xBar;
                int32_t c, low, high;
                // The ends run along the bar's own axis: Y coordinates for the upright bar, with x
                // as its cross position, and the reverse for the other. The bar is worked out from
                // value, while the point comes from curValue, so the two need not share a centre.
                errorEnds(*bar, vertical ? series->y : series->x, vertical ? yv.value : xv.value,
                          vertical ? vStyle.logarithmic : hStyle.logarithmic, vertical ? yAxis : xAxis, &c, &low,
                          &high);
                plot->drawErrorBar(scene, series, bar, selection, &plot->nodes,
                                   overlays ? overlays->retrieveNodesArray(position) : nullptr,
                                   bars ? bars->retrieveNodesArray(position) : nullptr, vertical ? x : y, c, low,
                                   high, vertical != 0, vertical != 0);
            }

            if (out.labelHolder) {
                FGNode* label = nullptr;
                FCLabelStyle* labelStyle = seriesStyle->getLabelStyle(i);
                // The text is built only for values picked by the label mode and interval. The
                // same string is refilled each time and is used only when makeValueLabelText
                // succeeds.
                if (fcValueSelected(seriesStyle->labelMode, labelInterval, i, first, last, yv.isMin,
                                    yv.isMax)
                    && plot->makeValueLabelText(data, series, seriesStyle, i, labelStyle, &text))
                    label = FCPlotLine::makeValueLabelNode(plot, scene, text, seriesStyle, vs, labelStyle,
                                                           *seriesStyle->getLabelOffset(i), point, seriesRep,
                                                           series->index, i, -1);
                out.labelHolder->addChild(label);
            }

            if (generator) {
                // Both floats of the point must fit. For three values the buffer holds 6, and the
                // last point passes with 2 * 2 + 1 = 5.
                if (2 * buffered + 1 < buffer.count) {
                    // The minimum is subtracted in double before narrowing. As a float,
                    // 100000000.5 would lose its fraction, while its offset 0.5 from a minimum of
                    // 100000000 survives. The offsets are unscaled, which is why the generator
                    // also gets the origin and the scales.
                    buffer.data[2 * buffered] = float(xv.curValue - xAxis.minimum);
                    buffer.data[2 * buffered + 1] = float(yv.curValue - yAxis.minimum);
                    ++buffered;
                }
            } else if (havePrevious && out.segments && !bubbles) {
                fcAppendSegment(out.segments, previous, point);
            }
            previous = point;
            havePrevious = true;
        }
        // The last run has no gap after it to trigger the flush in the loop.
        if (generator && buffered > 0)
            generator(buffer, buffered, FGPoint(left, bottom), float(xAxis.scale), float(yAxis.scale),
                      out.segments);
    }

    if (seriesShape)
        seriesShape->unref();
    if (bubbles || !out.segments)
        return;

    ZBTArray<FGPoint>* segments = out.segments;
    FCLineValueStyle& line = defaultStyle.line;
    // The selection takes its segments first, while the list still holds the path before
    // finishPath, the dashes and the arrow head change it.
    if (lineRep) {
        lineRep->addSegments(*segments, line.line.width, 1);
        lineRep->addSimplifiedSegments(*segments, line.line.width, 2, rect);
    }
    FCPlotLine::finishPath(segments, rect, nullptr);
    // Dashing comes before the arrow head, so the head is not yet in the list when the line is cut
    // up.
    line.line.dashPolyline(*segments, line.dashKind);
    if (line.arrowHead) {
        // The arrow head is given the shorter side of the rectangle, both edges included: 400 by
        // 300 gives 301. The magnitude covers swapped edges, and the 64-bit result is saturated
        // back to 32 bits.
        int64_t h = height + 1;
        int64_t w = width + 1;
        h = h < 0 ? -h : h;
        w = w < 0 ? -w : w;
        line.line.addArrowHead(*segments, fcSaturate(h < w ? h : w), line.arrowSize, line.arrowLength,
                               line.arrowWidth);
    }
}

void FCPlotXY::buildSeriesPoints(int position, FGScene* scene, FCData* data, FCDataSeries* series,
                                 ZBTArray<FGPoint>* segments, FCSeriesStyle* seriesStyle, ZBTArray<FGPoint>* points,
                                 ZBTArray<float>* lengths, FGNode* labelHolder, FGNode* markerHolder,
                                 ZBTArray<int>* indices)
{
    // Without a segment list nothing is built, and the other outputs are not even cleared.
    if (!segments)
        return;
    // The radii member is left unset, which makes the shared builder treat this as a line series
    // rather than bubbles.
    FCXYSeriesOutputs out;
    out.segments = segments;
    out.points = points;
    out.indices = indices;
    out.lengths = lengths;
    out.labelHolder = labelHolder;
    out.markerHolder = markerHolder;
    fcBuildXYSeries(this, &errorBarOverlays, &errorBars, position, scene, data, series, seriesStyle, out);
}

namespace {

// What the build of a point or bubble series surely leaves shown in a
// movie's last frame (every error bar of some length counts whatever the
// builder).
struct ShownParts {
    bool markers = false;         // the markers picked by their mode, inside the plot rectangle, that draw
    bool bubbles = false;         // the bubbles inside the plot rectangle that draw
    bool buttons = false;         // one chart-event button per drawn value
    bool buttonsNeedLine = false; // ...only when the series line shows and keeps a segment
};

// The parts of one series of plot (a bubble series with bubbles) counted as
// fcBuildXYSeries makes them, without making them.
int64_t leastSeriesDepths(FCPlot* plot, FCDataSeries* series, FCSeriesStyle* seriesStyle, bool bubbles,
                          ShownParts const& parts)
{
    FCXYAxisMap xAxis;
    FCXYAxisMap yAxis;
    FGRect rect;
    // With nothing to map the count is 0, which still holds as a lower bound.
    if (!plot || !series || !seriesStyle || !fcXYAxisMaps(plot, &xAxis, &yAxis, &rect))
        return 0;
    FCAxisStyle const& hStyle = *plot->hAxis->style;
    FCAxisStyle const& vStyle = *plot->vAxis->style;
    double largestRadius = fcLargestBubbleRadius(rect);

    ZBTArray<FCDataValues::Value> const& ys = series->y.values;
    ZBTArray<FCDataValues::Value> const& xs = series->x.values;
    ZBTArray<FCDataValues::Value> const& zs = series->z.values;
    int n = ys.count;
    auto drawn = [&](int i) { return present(ys, i) && present(xs, i) && (!bubbles || present(zs, i)); };
    int first = 0;
    int last = 0;
    fcDrawnRange(n, drawn, &first, &last);
    FCValueStyle& defaultStyle = seriesStyle->defaultValueStyle;
    FCLineValueStyle const& line = defaultStyle.line;
    bool lined = !bubbles && line.line.kind != 0 && line.line.width != 0;
    int32_t labelInterval = 1;
    int32_t markerInterval = 1;
    // The intervals come from the same range and lined flag as in fcBuildXYSeries. The two must
    // stay in step, or other markers would be counted than those that are made.
    FCPlotLine::autoIntervals(seriesStyle, int64_t(last) - first + 1, lined, &labelInterval, &markerInterval);
    bool dashed = line.dashKind >= 1 && line.dashKind <= 8 && line.line.width > 0;
    FCLineSegmentWitness witness(seriesStyle->lineKind, dashed);

    FCErrBarStyle const* bars[2] = {&seriesStyle->xErrorBars, &seriesStyle->valueErrorBars};
    bool barsShow[2] = {FCPlotLine::errorBarShows(*bars[0]), FCPlotLine::errorBarShows(*bars[1])};
    int64_t count = 0;
    int64_t drawnValues = 0;
    // Counting stops once the limit is reached, as the exact number no longer matters. The drawn
    // values seen so far are then a partial count, which keeps the result a lower bound.
    for (int i = 0; i < n && count < kFCDepthsPastLimit; ++i) {
        if (!drawn(i)) {
            // Gaps are reported too, so the witness sees the line broken where the builder breaks
            // it.
            witness.add(false, FGPoint());
            continue;
        }
        ++drawnValues;
        FCDataValues::Value const& yv = ys.data[i];
        FCDataValues::Value const& xv = xs.data[i];
        FGPoint const point(xAxis.map(xv.curValue), yAxis.map(yv.curValue));
        witness.add(true, point);
        FCValueStyle* vs = seriesStyle->getValueStyle(i);
        if (!vs)
            vs = &defaultStyle;
        // Bubbles and markers count only when their centre lies inside the plot rectangle; error
        // bars below are counted without this test.
        bool inside = plot->insidePlotRect(point);
        if (parts.bubbles && inside && vs->bubble.drawsBubble(fcBubbleRadius(*seriesStyle, xAxis, zs.data[i].curValue,
                                                                             largestRadius, nullptr)))
            ++count;
        // These conditions repeat the builder's marker test, including the marker left off under
        // an arrow head, and have to change together with it.
        if (parts.markers && inside
            && fcValueSelected(seriesStyle->markerMode, markerInterval, i, first, last, yv.isMin, yv.isMax)
            && (bubbles || !(i == last && vs->line.arrowHead))
            && (vs != &defaultStyle ? vs->marker : defaultStyle.marker).drawsShape())
            ++count;
        for (int vertical = 0; vertical < 2; ++vertical) {
            if (!barsShow[vertical])
                continue;
            int32_t c, low, high;
            errorEnds(*bars[vertical], vertical ? series->y : series->x, vertical ? yv.value : xv.value,
                      vertical ? vStyle.logarithmic : hStyle.logarithmic, vertical ? yAxis : xAxis, &c, &low, &high);
            // A bar adds at most one, however many strokes it has.
            count += plot->errorBarMarks(*bars[vertical], c, low, high) ? 1 : 0;
        }
    }
    // One button per drawn value.
    if (parts.buttons && seriesStyle->chartEvents != 0 && (!parts.buttonsNeedLine || (lined && witness.sure())))
        count += drawnValues;
    return count;
}

} // namespace

int64_t fcLeastPointPlotDepths(FCPlot* plot, FCData* data, bool animate, bool bubbles)
{
    FCPlotStyle const* style = plot ? plot->style : nullptr;
    ZBTArray<FCDataSeries*> list;
    if (style && data)
        style->getSeriesList(data, &list);
    // The list is also empty when the plot, its style or the data is null, so style can be
    // dereferenced from here on.
    if (list.count == 0)
        return 0;
    int kind = animate ? style->getAnim() : kFCAnimNone;
    // The animated builders: the points' Appear, Draw, Scale and Slide,
    // the bubbles' Appear.
    bool timed = bubbles ? kind >= 2 && kind <= 6 : kind >= 2 && kind <= 7;
    // The negated test also catches NaN times. A timed animation without a positive length
    // promises nothing, so the bound is 0.
    if (timed && !(style->animEnd - style->animStart > 0.0f))
        return 0;
    // With animate set but an untimed kind, buttons are counted only if the style has an animation
    // whose start lies before its end.
    bool waits = animate && !timed && !(style->hasAnim() && style->animStart < style->animEnd);
    // For a point plot of kind 3 the markers are left out of the bound.
    bool draws = !bubbles && kind == 3;
    ShownParts parts;
    parts.markers = !draws;
    parts.bubbles = bubbles;
    // Among the timed kinds of a point plot only kind 2 counts buttons; for instance, kind 4
    // counts none. Bubbles count them for every timed kind, and do not need a visible line.
    parts.buttons = !waits && (bubbles || kind == 2 || !timed);
    parts.buttonsNeedLine = !bubbles;
    int64_t count = 0;
    // The sum may pass the limit by what the last series added, so callers should test for
    // reaching it, not for equality.
    for (int k = 0; k < list.count && count < kFCDepthsPastLimit; ++k) {
        FCDataSeries* s = list.data[k];
        // Null series are skipped here, while a null series style is handled by leastSeriesDepths,
        // which returns 0 for it.
        if (s)
            count += leastSeriesDepths(plot, s, plot->getSeriesStyle(s->index), bubbles, parts);
    }
    return count;
}
