// One series of a line plot: the point of every present value at its
// category position, its markers, labels and error bars, the cumulative
// path length, the selection outlines, and the segment list of its line
// (straight, curved or stepped; broken at missing values), merged and
// thinned, dashed and ended with the arrow head.
#include "chart/layout/plots/plot_line.h"

#include <cmath>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot_line_math.h"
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

// A bar shows only when its display is not none and its line has both a kind and a width.
// buildSeriesLine and leastSeriesDepths share this test, so bars are drawn and counted under the
// same condition.
bool FCPlotLine::errorBarShows(FCErrBarStyle const& bar)
{
    return bar.display != kFCErrBarNone && bar.line.line.kind != 0 && bar.line.line.width != 0;
}

// Starts from the value as set with a range of 0, lets getErrorRange write both, and spreads the
// range evenly to either side. The results are axis values, still to be put through map.y by the
// caller.
void FCPlotLine::errorBarValues(FCErrBarStyle const& bar, FCDataValues const& values, double asSet,
                                bool logarithmic, double* centre, double* low, double* high)
{
    double c = asSet;
    double a = 0;
    bar.getErrorRange(values, asSet, &c, &a);
    double lo = c - a;
    double hi = c + a;
    // The logarithm comes after the sum and the difference, so a bar even in values is uneven on
    // the axis: centre 100 with range 90 gives 10 and 190, drawn at 2, 1 and about 2.28. A centre
    // or end at or below zero has no logarithm and is put at 0, the place of the value 1.
    if (logarithmic) {
        c = c > 0 ? fcLog10(c) : 0;
        lo = lo > 0 ? fcLog10(lo) : 0;
        hi = hi > 0 ? fcLog10(hi) : 0;
    }
    *centre = c;
    *low = lo;
    *high = hi;
}

// Works out both intervals without touching the style, which lets leastSeriesDepths ask for them
// while only counting. Both results are at least 1. setAutoIntervals is the variant that also
// stores them.
void FCPlotLine::autoIntervals(FCSeriesStyle const* seriesStyle, int64_t count, bool thinMarkers,
                               int32_t* labelInterval, int32_t* markerInterval)
{
    int32_t marker = seriesStyle->markerInterval;
    // Only the every-nth mode without a fixed interval is computed afresh; otherwise the interval
    // held in the style is used. Without thinning an automatic marker interval is 1, a marker at
    // every value.
    if (seriesStyle->markerMode == kFCShowEveryNth && !seriesStyle->fixedMarkerInterval)
        marker = thinMarkers ? fcAutoInterval(count, kFCMaxAutoMarkers) : 1;
    if (marker < 1)
        marker = 1;
    int32_t label = seriesStyle->labelInterval;
    // Labels follow the same rule as markers but are thinned whatever thinMarkers says, against
    // their own maximum.
    if (seriesStyle->labelMode == kFCShowEveryNth && !seriesStyle->fixedLabelInterval)
        label = fcAutoInterval(count, kFCMaxAutoLabels);
    if (label < 1)
        label = 1;
    *labelInterval = label;
    *markerInterval = marker;
}

void FCPlotLine::setAutoIntervals(FCSeriesStyle* seriesStyle, int seriesIndex, int64_t count, bool thinMarkers,
                                  int32_t* labelInterval, int32_t* markerInterval)
{
    autoIntervals(seriesStyle, count, thinMarkers, labelInterval, markerInterval);
    FCPlotAreaStyle::storeIntervals(seriesStyle, seriesIndex, *labelInterval, *markerInterval);
}

// Fills the map that takes value indices and values to twips, for a series of n values, missing
// ones included. Without an axis rectangle it returns false and leaves the map untouched.
bool FCPlotLine::seriesMap(int n, SeriesMap* map) const
{
    FGRect rect;
    if (!axisRect(&rect))
        return false;
    FCAxisStyle const& vStyle = *vAxis->style;
    map->left = rect.xmin;
    map->right = rect.xmax;
    map->top = rect.ymin;
    map->bottom = rect.ymax;
    map->minimum = vStyle.minimum;
    // Twips per unit of value: a rectangle from 1000 down to 5000 and an axis from 0 to 100 give
    // 40.
    map->yScale = (double(map->bottom) - double(map->top)) / (vStyle.maximum - vStyle.minimum);
    map->width = double(map->right) - double(map->left);
    // Between the ticks each value stands in the middle of its category.
    bool onTicks = categoryAxis && categoryAxis->onTicks;
    // Half a category, in whole twips. Over a width of 12000 with 4 values the offset is 1500 and
    // the divisor 4, so the points stand at 1500, 4500, 7500 and 10500 from the left; on the ticks
    // the offset is 0 and the divisor 3, which gives 0, 4000, 8000 and 12000.
    map->offset = onTicks || n <= 0 ? 0 : (int64_t(map->right) - map->left) / n / 2;
    // A lone value on the ticks would make n - 1 zero, so it takes the divisor 1 and stands at the
    // left edge; an empty series also gets 1.
    map->divisor = onTicks && n > 1 ? double(n - 1) : n > 0 ? double(n) : 1.0;
    return true;
}

// Returns null when the point lies outside the plot, when there is no shape, or when no node can
// be added. A value with its own look gets a shape made and released here; the shared seriesShape
// stays the caller's to release.
FGNode* FCPlotLine::makeMarkerNode(FCPlot* plot, FGScene* scene, FCValueStyle* valueStyle, bool ownLook,
                                   FGShape* seriesShape, FGPoint const& point)
{
    // A marker centred outside the plot rectangle marks nothing there.
    if (!plot->insidePlotRect(point))
        return nullptr;
    FGNode* marker = nullptr;
    FGShape* own = ownLook ? valueStyle->marker.createShape(scene->lib) : nullptr;
    FGShape* shape = ownLook ? own : seriesShape;
    if (shape) {
        marker = plot->nodes.addNode();
        if (marker) {
            marker->setContent(shape);
            marker->position.setConstant();
            marker->position.value = ZBVector2T<float>(float(point.x), float(point.y));
        }
    }
    // The node holds its own reference now.
    if (own)
        own->unref();
    return marker;
}

// Makes the label's node, lets makeValueLabel choose its place and box, and enters it in the
// plot's label list. Both box and listed are optional, and neither is written when no node can be
// added, so the caller must set them beforehand.
FGNode* FCPlotLine::makeValueLabelNode(FCPlot* plot, FGScene* scene, ZBStringW const& text,
                                       FCSeriesStyle* seriesStyle, FCValueStyle* valueStyle,
                                       FCLabelStyle* labelStyle, FGPoint const& offset, FGPoint const& point,
                                       FCSeriesSelRep* seriesRep, int seriesIndex, int index, int category,
                                       FGRect* box, int* listed)
{
    FGNode* label = plot->nodes.addNode();
    if (!label)
        return nullptr;
    FGPoint at;
    FGRect rect;
    makeValueLabel(plot, scene, label, text, seriesStyle, valueStyle, labelStyle, offset, point, &at, &rect);
    label->position.setConstant();
    label->position.value = ZBVector2T<float>(float(at.x), float(at.y));
    // The room its marker takes around the value's point, where the label
    // was placed beside it.
    int64_t marker = 0;
    int64_t gap = 0;
    // Only the marker room is used here; the gap is taken because the call gives both. Without a
    // label style the room stays 0 and the value's own box shrinks to its point.
    if (labelStyle)
        valueLabelRooms(valueStyle, *labelStyle, &marker, &gap);
    int64_t const half = marker / 2;
    // The sums are made in 64 bits and saturated, so a point near the end of the int range cannot
    // wrap. The order is xmin, xmax, ymin, ymax.
    FGRect const own(fcSaturate(point.x - half), fcSaturate(point.x + half), fcSaturate(point.y - half),
                     fcSaturate(point.y + half));
    int entry = plot->listValueLabel(label, rect, own, point.y, false, seriesIndex, category, false, seriesRep, index);
    if (box)
        *box = rect;
    if (listed)
        *listed = entry;
    return label;
}

// Places one series in a single pass over its values, then traces, thins, dashes and ends its
// line. points, lengths and indices are optional and run in step, one entry for each present
// value, and position picks the series' error bar arrays. The holders get one addChild call per
// present value, with null where no marker or label shows.
void FCPlotLine::buildSeriesLine(int position, FGScene* scene, FCData* data, FCDataSeries* series,
                                 ZBTArray<FGPoint>* segments, FCSeriesStyle* seriesStyle, ZBTArray<FGPoint>* points,
                                 ZBTArray<float>* lengths, FGNode* labelHolder, FGNode* markerHolder,
                                 ZBTArray<int>* indices)
{
    if (!segments)
        return;
    segments->clear();
    // The outputs are emptied before the checks below, so an early return leaves empty lists and
    // not those of an earlier build.
    if (points)
        points->clear();
    if (lengths)
        lengths->clear();
    if (indices)
        indices->clear();
    // The holder's children belong to the plot's node array: they are
    // unlinked before the holder is cleared, never deleted twice.
    if (labelHolder) {
        labelHolder->detachChildren();
        labelHolder->clear();
    }
    if (!scene || !series || !seriesStyle || !plotArea || !hAxis || !vAxis || !hAxis->style || !vAxis->style)
        return;

    FCValueStyle& defaultStyle = seriesStyle->defaultValueStyle;
    // Made once and shared by the markers of all values without a style of their own; the
    // reference is released after the loop.
    FGShape* seriesShape = defaultStyle.marker.createShape(scene->lib);

    FCChartSelRep* selection = getChartSelRep();
    bool generated = style && style->generated;
    FCSeriesSelRep* seriesRep = nullptr;
    FCElementSelRep* lineRep = nullptr;
    if (selection) {
        // A generated plot's line is selected as a chart element under its trend index. seriesRep
        // then stays null, and the labels are handed on without a series rep.
        if (generated) {
            lineRep = selection->getElementRep(seriesStyle->trendIndex);
        } else {
            seriesRep = selection->getSeriesRep(series->index);
            lineRep = seriesRep ? &seriesRep->seriesRep : nullptr;
        }
    }

    FCAxisStyle const& vStyle = *vAxis->style;
    ZBTArray<FCDataValues::Value> const& values = series->y.values;
    int n = values.count;
    SeriesMap map;
    seriesMap(n, &map);
    int32_t left = map.left;
    int32_t right = map.right;
    int32_t top = map.top;
    int32_t bottom = map.bottom;
    FGRect const rect(left, right, top, bottom);
    ZBTArray<PlacedLabel> labels;

    FCErrBarStyle* bar = &seriesStyle->valueErrorBars;
    bool errorBarsDrawn = errorBarShows(*bar);

    // A series without values has nothing to place.
    if (n > 0) {
        int first = 0;
        int last = 0;
        fcDrawnRange(n, [&](int i) { return !values.data[i].curMissing; }, &first, &last);
        int32_t labelInterval = 1;
        int32_t markerInterval = 1;
        // The span counts the missing values inside it: first 2 and last 9 give 8, however many
        // between them are absent. This call also stores the intervals in the style.
        setAutoIntervals(seriesStyle, series->index, int64_t(last) - first + 1, true, &labelInterval, &markerInterval);

        ZBStringW text;
        float running = 0.0f;
        bool haveLengthPoint = false;
        FGPoint lengthPoint;
        for (int i = 0; i < n; ++i) {
            FCDataValues::Value const& value = values.data[i];
            if (value.curMissing)
                continue;
            FCValueStyle* vs = seriesStyle->getValueStyle(i);
            // The fallback is recognised by its address further down: a value whose style is not
            // defaultStyle gets a marker shape of its own.
            if (!vs)
                vs = &defaultStyle;
            FCLabelStyle* labelStyle = seriesStyle->getLabelStyle(i);
            FGPoint* labelOffset = seriesStyle->getLabelOffset(i);

            int32_t x = map.x(i);
            int32_t y = map.y(value.curValue);
            FGPoint const point(x, y);

            if (points)
                points->append(point);
            if (indices)
                indices->append(i);
            if (lengths) {
                // A missing value does not reset this, so the length runs straight across a gap
                // where the drawn line breaks. It also sums straight chords when the line is
                // curved or stepped: points 3 across and 4 down apart add 5.
                if (haveLengthPoint) {
                    float dx = float(int64_t(x) - lengthPoint.x);
                    float dy = float(int64_t(y) - lengthPoint.y);
                    running += sqrtf(dx * dx + dy * dy);
                }
                lengths->append(running);
                lengthPoint = point;
                haveLengthPoint = true;
            }

            if (markerHolder) {
                FGNode* marker = nullptr;
                // The last value gets no marker where its style has an arrow head.
                // leastSeriesDepths repeats this condition, so the two must change together.
                if (fcValueSelected(seriesStyle->markerMode, markerInterval, i, first, last, value.isMin,
                             value.isMax)
                    && !(i == last && vs->line.arrowHead))
                    marker = makeMarkerNode(this, scene, vs, vs != &defaultStyle, seriesShape, point);
                markerHolder->addChild(marker);
            }

            if (errorBarsDrawn) {
                double c, low, high;
                // The bar starts from value.value and not from curValue, which places the point:
                // errorBarValues takes the logarithm itself on a logarithmic axis.
                errorBarValues(*bar, series->y, value.value, vStyle.logarithmic, &c, &low, &high);
                FCNodesArray* overlays = errorBarOverlays.retrieveNodesArray(position);
                FCNodesArray* bars = errorBars.retrieveNodesArray(position);
                drawErrorBar(scene, series, bar, selection, &nodes, overlays, bars, x, map.y(c), map.y(low),
                             map.y(high), true, true);
            }

            if (labelHolder) {
                FGNode* label = nullptr;
                FGRect box;
                // Stays -1 when no label is made or its node cannot be added, which the loop after
                // the line reads as not listed.
                int listed = -1;
                // The outline follows once the label has stepped off its
                // line.
                if (fcValueSelected(seriesStyle->labelMode, labelInterval, i, first, last, value.isMin,
                             value.isMax)
                    && makeValueLabelText(data, series, seriesStyle, i, labelStyle, &text))
                    label = makeValueLabelNode(this, scene, text, seriesStyle, vs, labelStyle, *labelOffset, point,
                                               nullptr, series->index, i, i, &box, &listed);
                labelHolder->addChild(label);
                // A label that cannot be listed stays where its style put
                // it, without its selection outline.
                if (label)
                    labels.append(PlacedLabel{label, i, point, box, vs, labelStyle,
                                              labelOffset->x != 0 || labelOffset->y != 0, listed});
            }
        }
    }
    // Comes after the loop and fills the list that the remaining steps rewrite in place; their
    // order matters.
    traceSeriesLine(series, seriesStyle, map, segments);

    if (seriesShape)
        seriesShape->unref();

    if (lineRep) {
        // The selection outline is at least 60 twips wide, so a line of width 20 is still outlined
        // at 60.
        int32_t w = defaultStyle.line.line.width > 60 ? defaultStyle.line.line.width : 60;
        // Taken before finishPath and the dashing change the list, so the selection follows the
        // whole line and not its dashes.
        lineRep->addSegments(*segments, w, 1);
        lineRep->addSimplifiedSegments(*segments, w, 2, rect);
    }
    // With no breaks to renumber, the thinning may also join separate stretches that meet within
    // one column.
    finishPath(segments, rect, nullptr);
    // The labels keep clear of the line as drawn, the gaps of its dashes
    // counted as line.
    FCLineStyle const& drawn = defaultStyle.line.line;
    if (drawn.kind != 0 && drawn.width != 0)
        placeLabelsOffLine(labels, position, *segments, drawn.width, seriesStyle->seriesOption);
    for (int k = 0; k < labels.count; ++k) {
        PlacedLabel const& label = labels.data[k];
        addValueLabelRep(label.node, label.box, seriesRep, label.index);
        // The outline moves with the label where the labels are set apart.
        if (plotArea && label.listed >= 0 && label.listed < plotArea->labelSpacing.labels.count)
            plotArea->labelSpacing.labels.data[label.listed].rep = seriesRep;
    }
    // Dashing waits until the path is merged and the labels are placed, since it cuts the list
    // into pieces. The arrow head comes after it, so its own strokes are not dashed.
    defaultStyle.line.line.dashPolyline(*segments, defaultStyle.line.dashKind);
    if (defaultStyle.line.arrowHead) {
        int64_t h = int64_t(bottom) - top + 1;
        int64_t w = int64_t(right) - left + 1;
        h = h < 0 ? -h : h;
        w = w < 0 ? -w : w;
        // The size handed over is the shorter side of the plot, saturated to int.
        defaultStyle.line.line.addArrowHead(*segments, fcSaturate(h < w ? h : w), defaultStyle.line.arrowSize,
                                            defaultStyle.line.arrowLength, defaultStyle.line.arrowWidth);
    }
}

// Appends the line's segments by one of two routes. Line kinds 1 to 5 have a generator: each run
// of present values is buffered as normalised pairs and handed over at a missing value or at the
// end. Other kinds join neighbouring points directly. On both routes a value alone between gaps
// adds no segment.
void FCPlotLine::traceSeriesLine(FCDataSeries const* series, FCSeriesStyle const* seriesStyle, SeriesMap const& map,
                                 ZBTArray<FGPoint>* segments)
{
    ZBTArray<FCDataValues::Value> const& values = series->y.values;
    int n = values.count;
    FCSegmentGenerator generator = fcLineSegmentGenerator(seriesStyle->lineKind);
    ZBTArray<float> buffer;
    // Two floats per value, enough for a series without gaps. Where 2 * n would overflow the
    // buffer stays empty, and the bounds check in the loop then drops every point.
    if (generator && n > 0)
        buffer.setSize(n < INT32_MAX / 2 ? 2 * n : 0);
    int buffered = 0;
    // The half-category offset goes into the origin, so the buffered positions need only i /
    // divisor.
    FGPoint const origin(fcHoldCoordinate(double(map.left) + double(map.offset)), map.bottom);
    float const width = float(map.width);
    float const yScale = float(map.yScale);
    bool havePrevious = false;
    FGPoint previous;
    for (int i = 0; i < n; ++i) {
        FCDataValues::Value const& value = values.data[i];
        if (value.curMissing) {
            if (generator && buffered > 0) {
                generator(buffer, buffered, origin, width, yScale, segments);
                // The buffer is refilled from its start for the next run. The count passed along,
                // not the buffer's size, tells the generator where the run ends.
                buffered = 0;
            }
            havePrevious = false;
            continue;
        }
        FGPoint const point(map.x(i), map.y(value.curValue));
        if (generator) {
            if (2 * buffered + 1 < buffer.count) {
                // On the ticks with 5 values, index 2 gives 2 / 4 = 0.5, half the width from the
                // origin. The second float is the height above the axis minimum in value units,
                // scaled by yScale in the generator.
                buffer.data[2 * buffered] = float(double(i) / map.divisor);
                buffer.data[2 * buffered + 1] = float(value.curValue - map.minimum);
                ++buffered;
            }
        } else if (havePrevious) {
            fcAppendSegment(segments, previous, point);
        }
        previous = point;
        havePrevious = true;
    }
    if (generator && buffered > 0)
        generator(buffer, buffered, origin, width, yScale, segments);
}

// Counts the markers, error bars and buttons the series will surely need, without making a node or
// changing the style. It repeats the conditions of buildSeriesLine and makeMarkerNode, so a change
// to what is drawn there belongs here too.
int64_t FCPlotLine::leastSeriesDepths(FCDataSeries* series, int kind, bool animate)
{
    FCSeriesStyle* seriesStyle = getSeriesStyle(series->index);
    ZBTArray<FCDataValues::Value> const& values = series->y.values;
    int n = values.count;
    SeriesMap map;
    if (!seriesStyle || !style || n == 0 || !seriesMap(n, &map))
        return 0;
    bool timed = kind >= 2 && kind <= 7;
    // The fades of an animation that takes no time may leave a part at
    // alpha 0 at its end.
    if (timed && !(style->animEnd - style->animStart > 0.0f))
        return 0;
    // The static build of an animated chart shows the event node from the
    // animation start: within the movie only when the plot's own animation
    // times count for its length.
    bool waits = animate && !timed && !(style->hasAnim() && style->animStart < style->animEnd);
    bool markers = kind != 3;
    FCLineValueStyle const& line = seriesStyle->defaultValueStyle.line;
    bool lineShows = line.line.kind != 0 && line.line.width != 0;
    // The scales and slides make the event node whatever the line; the
    // other builders when the line shows and has a segment.
    bool events = seriesStyle->chartEvents != 0 && !waits && (kind >= 4 && kind <= 7 ? true : lineShows);
    // Tells the witness that segments of no length do not count, since they get no dash.
    bool dashed = line.dashKind >= 1 && line.dashKind <= 8 && line.line.width > 0;
    FCLineSegmentWitness witness(seriesStyle->lineKind, dashed);

    int first = 0;
    int last = 0;
    fcDrawnRange(n, [&](int i) { return !values.data[i].curMissing; }, &first, &last);
    int32_t labelInterval = 1;
    int32_t markerInterval = 1;
    // The variant that does not store, with the same span as in buildSeriesLine, so both select
    // the same values.
    autoIntervals(seriesStyle, int64_t(last) - first + 1, true, &labelInterval, &markerInterval);

    FCValueStyle& defaultStyle = seriesStyle->defaultValueStyle;
    FCErrBarStyle const& bar = seriesStyle->valueErrorBars;
    bool errorBars = errorBarShows(bar);
    bool logarithmic = vAxis->style->logarithmic;
    int64_t count = 0;
    int64_t present = 0;
    // Stops once the count reaches the limit, as a larger number would change nothing. present
    // then covers only the values seen so far.
    for (int i = 0; i < n && count < kFCDepthsPastLimit; ++i) {
        FCDataValues::Value const& value = values.data[i];
        FGPoint const point = value.curMissing ? FGPoint() : FGPoint(map.x(i), map.y(value.curValue));
        // Missing values are passed on as well, because they end a run; the empty point made for
        // them is not read.
        witness.add(!value.curMissing, point);
        if (value.curMissing)
            continue;
        ++present;
        FCValueStyle* vs = seriesStyle->getValueStyle(i);
        if (!vs)
            vs = &defaultStyle;
        // insidePlotRect and drawsShape stand in for the two checks that makeMarkerNode makes by
        // building the shape.
        if (markers
            && fcValueSelected(seriesStyle->markerMode, markerInterval, i, first, last, value.isMin, value.isMax)
            && !(i == last && vs->line.arrowHead) && insidePlotRect(point)
            && (vs != &defaultStyle ? vs->marker : defaultStyle.marker).drawsShape())
            ++count;
        if (errorBars) {
            double c, low, high;
            errorBarValues(bar, series->y, value.value, logarithmic, &c, &low, &high);
            // A bar adds at most one, however many marks it has.
            count += errorBarMarks(bar, map.y(c), map.y(low), map.y(high)) ? 1 : 0;
        }
    }
    // One button per present value.
    if (events && (kind >= 4 && kind <= 7 ? true : witness.sure()))
        count += present;
    // With 12 present values, 5 markers, no error bars and events that apply, the result is 17.
    return count;
}
