// The stock parts of the line plot: per category the values of the plot's
// series read as one trading period (the first series opens, the last
// closes, all together give high and low), drawn as a vertical high-low
// line at the category's position and an open-close box centred in one of
// n equal slots.
//
// The boxes are value boxes like columns: the borders along a box's sides
// give way to its body as it narrows (FCFrameStyle::acrossWidths). The
// high-low lines lie under the boxes and give way to the bodies too: a
// line takes at most a third of its day's body, so that the lines of
// neighbouring days do not cover the bodies' colours. Days whose bodies
// are narrower than a pixel are drawn pixel column by pixel column
// (FCCrowdedBoxes, across whole columns): the lines first, each day in the
// column that holds it, then the bodies over them, each row of a column in
// the mix of the rising and falling days that reach it, so that a run of
// rising or falling days keeps its colour however many days share a pixel
// column, and every day's high and low stay. A day whose prices did not
// move is drawn too: its box and its line are at least a pixel long.
#include "chart/layout/plots/plot_line.h"

#include <cmath>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_column.h"
#include "chart/layout/plots/plot_column_crowded.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

bool presentAt(FCDataSeries const* series, int i)
{
    return series && i < series->y.values.count && !series->y.values.data[i].curMissing;
}

} // namespace

void FCPlotLine::computeHighLowOpenClose(ZBTArray<FCDataSeries*> const& series,
                                         ZBTArray<HighLowOpenCloseValue>* values)
{
    if (!values || !lineStyle || !(lineStyle->highLowLines || lineStyle->upDownBoxes) || series.count < 2)
        return;
    int c = 0;
    for (int j = 0; j < series.count; ++j) {
        if (series.data[j] && series.data[j]->y.values.count > c)
            c = series.data[j]->y.values.count;
    }
    if (c == 0)
        return;
    values->setSize(c);
    if (values->count != c) {
        values->clear();
        return;
    }
    FCDataSeries const* firstSeries = series.data[0];
    FCDataSeries const* lastSeries = series.data[series.count - 1];
    for (int i = 0; i < c; ++i) {
        HighLowOpenCloseValue& r = values->data[i];
        r.noRange = true;
        r.noBody = true;
        r.high = r.low = r.open = r.close = 0;
        for (int j = 0; j < series.count; ++j) {
            FCDataSeries const* s = series.data[j];
            if (!presentAt(s, i))
                continue;
            double v = s->y.values.data[i].curValue;
            if (r.noRange) {
                r.high = r.low = v;
                r.noRange = false;
            } else {
                if (v < r.low)
                    r.low = v;
                if (v > r.high)
                    r.high = v;
            }
            if (j == 0)
                r.open = v;
            if (j == series.count - 1)
                r.close = v;
        }
        // A day that closes where it opened, or did not move at all, is a
        // day of the chart like any other: its box and line are drawn a
        // pixel long.
        if (presentAt(firstSeries, i) && presentAt(lastSeries, i))
            r.noBody = false;
    }
}

void FCPlotLine::recomputeHighLowOpenClose(ZBTArray<FCDataSeries*> const& series,
                                           ZBTArray<HighLowOpenCloseValue>* values)
{
    if (values)
        values->clear();
    computeHighLowOpenClose(series, values);
}

bool FCPlotLine::highLowRun(int64_t count, HighLowRun* run) const
{
    FCBoxRun days;
    if (count <= 0 || !lineStyle || !lineStyle->highLowLines || lineStyle->lineStyle.line.kind == 0
        || lineStyle->lineStyle.line.width == 0 || lineStyle->generated || !dayRun(count, &days))
        return false;
    FCAxisStyle const& hStyle = *hAxis->style;
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const inner = plotArea->inner;
    int32_t left = hStyle.reversed ? inner.xmax : inner.xmin;
    int32_t right = hStyle.reversed ? inner.xmin : inner.xmax;
    int32_t other = vStyle.reversed ? inner.ymax : inner.ymin;
    run->left = left;
    run->base = vStyle.reversed ? inner.ymin : inner.ymax;
    run->minimum = vStyle.minimum;
    run->yScale = (double(run->base) - double(other)) / (vStyle.maximum - vStyle.minimum);
    run->width = double(right) - double(left);
    run->onTicks = categoryAxis && categoryAxis->onTicks;
    run->offset = run->onTicks ? 0 : (int64_t(right) - left) / count / 2;
    run->divisor = run->onTicks && count > 1 ? double(count - 1) : double(count);
    run->crowded = days.crowded();
    run->lineWidth = highLowWidth(lineStyle->lineStyle.line.width, days.boxWidth());
    return true;
}

int32_t FCPlotLine::highLowWidth(int32_t styleWidth, double bodyWidth)
{
    double const third = bodyWidth / 3;
    if (!(double(styleWidth) > third))
        return styleWidth;
    int32_t const narrowed = fcRoundHalf(third);
    int32_t const pixel = styleWidth < int32_t(kFCPixelTwips) ? styleWidth : int32_t(kFCPixelTwips);
    return narrowed > pixel ? narrowed : pixel;
}

namespace {

// Two coordinates along the value axis at least a pixel apart: a shorter
// stretch grows by the same on both sides, from its middle.
void atLeastAPixel(int32_t* a, int32_t* b)
{
    int64_t const length = int64_t(*a) - *b;
    int64_t const missing = int64_t(kFCPixelTwips) - (length < 0 ? -length : length);
    if (missing <= 0)
        return;
    int32_t const more = int32_t(missing - missing / 2), less = int32_t(missing / 2);
    if (length >= 0) {
        *a += more;
        *b -= less;
    } else {
        *a -= more;
        *b += less;
    }
}

// y held to the plot's extent along the value axis, as the clip over the
// plot holds what is drawn whole.
int32_t heldToPlot(int32_t y, FGRect const& inner)
{
    return y < inner.ymin ? inner.ymin : y > inner.ymax ? inner.ymax : y;
}

} // namespace

void FCPlotLine::HighLowRun::ends(HighLowOpenCloseValue const& r, int k, FGPoint* low, FGPoint* high) const
{
    int32_t yLow = fcHoldCoordinate(double(base) - std::trunc((r.low - minimum) * yScale + 0.5));
    int32_t yHigh = fcHoldCoordinate(double(base) - std::trunc((r.high - minimum) * yScale + 0.5));
    atLeastAPixel(&yLow, &yHigh);
    *low = FGPoint(x(k), yLow);
    *high = FGPoint(x(k), yHigh);
}

int32_t FCPlotLine::HighLowRun::x(int k) const
{
    return fcHoldCoordinate(double(left) + double(offset) + std::trunc(double(k) / divisor * width + 0.5));
}

void FCPlotLine::buildHighLowLines(FCData* data, FGScene* scene, ZBTArray<HighLowOpenCloseValue> const& values)
{
    (void)data;
    HighLowRun run;
    if (!highLowRun(values.count, &run))
        return;
    int n = values.count;

    highLowNodes.deleteArrays();
    highLowEffectNodes.deleteArrays();
    FCChartSelRep* selection = getChartSelRep();
    FCElementSelRep* rep = selection ? selection->getFixedRep(kFCSelHighLow) : nullptr;
    if (run.crowded) {
        buildCrowdedHighLowLines(scene, values, run, rep);
        return;
    }
    highLowNodes.setSize(n);
    highLowEffectNodes.setSize(n);
    for (int k = 0; k < highLowNodes.count; ++k)
        highLowNodes.data[k] = nullptr;
    for (int k = 0; k < highLowEffectNodes.count; ++k)
        highLowEffectNodes.data[k] = nullptr;

    FCLineStyle line = lineStyle->lineStyle.line;
    line.width = run.lineWidth;
    line.prepare(scene ? scene->lib : nullptr);
    ZBTArray<FGPoint> points;
    for (int k = 0; k < n; ++k) {
        HighLowOpenCloseValue const& r = values.data[k];
        if (r.noRange)
            continue;
        FGPoint low, high;
        run.ends(r, k, &low, &high);
        FCNodesArray* effects = highLowEffectNodes.retrieveNodesArray(k);
        FCNodesArray* lines = highLowNodes.retrieveNodesArray(k);
        points.count = 0;
        points.append(low);
        points.append(high);
        lineStyle->lineStyle.drawLineWithLine(line, scene, points, &nodes, effects, lines);
        if (rep)
            rep->addLine(low, high, run.lineWidth, 3);
    }
}

void FCPlotLine::buildCrowdedHighLowLines(FGScene* scene, ZBTArray<HighLowOpenCloseValue> const& values,
                                          HighLowRun const& run, FCElementSelRep* rep)
{
    FCBoxRun days;
    if (!dayRun(values.count, &days))
        return;
    FGRect const inner = plotArea->inner;
    FCCrowdedBoxes crowd(false, FCCrowdedBoxes::kAcrossColumn);
    FCColor const colour = lineStyle->lineStyle.line.color;
    for (int k = 0; k < values.count; ++k) {
        HighLowOpenCloseValue const& r = values.data[k];
        if (r.noRange)
            continue;
        FGPoint low, high;
        run.ends(r, k, &low, &high);
        // The line stands where its day's body does, or on its tick: in
        // the pixel column that holds the one or the other.
        int64_t from = 0, to = 0;
        days.extent(k, 0, &from, &to);
        if (run.onTicks) {
            int64_t const half = (to - from) / 2;
            from = int64_t(low.x) * kFCRunUnit - half;
            to = int64_t(low.x) * kFCRunUnit + half;
        }
        // A body of no width still has a middle.
        if (to <= from)
            to = from + 1;
        if (!crowd.add(from, to, heldToPlot(low.y, inner), heldToPlot(high.y, inner), colour, 0, k, &nodes) && scene)
            scene->incomplete = true;
        if (rep)
            rep->addLine(low, high, run.lineWidth, 3);
    }
    FCCrowdedBoxes::Bounds const bounds = {inner.xmin, fcSaturate(int64_t(inner.xmax) + 1), inner.ymin, inner.ymax};
    FCNodesArray* columns = highLowNodes.retrieveNodesArray(0);
    bool const drawn = columns && crowd.draw(scene, kFCGrowNone, inner.ymax, bounds, columns);
    if (!drawn && scene)
        scene->incomplete = true;
}

bool FCPlotLine::boxSlots(int64_t count, BoxSlots* slots) const
{
    if (count <= 0 || !lineStyle || !lineStyle->upDownBoxes || lineStyle->generated || !plotArea || !hAxis || !vAxis
        || !hAxis->style || !vAxis->style)
        return false;
    FCAxisStyle const& hStyle = *hAxis->style;
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const inner = plotArea->inner;
    int64_t left = hStyle.reversed ? inner.xmax : inner.xmin;
    int64_t right = hStyle.reversed ? inner.xmin : inner.xmax;
    int32_t base = vStyle.reversed ? inner.ymin : inner.ymax;
    int32_t other = vStyle.reversed ? inner.ymax : inner.ymin;
    slots->left = left;
    slots->width = right - left + 1;
    slots->base = base;
    slots->minimum = vStyle.minimum;
    slots->yScale = (double(base) - double(other)) / (vStyle.maximum - vStyle.minimum);
    slots->count = count;
    // A gap below 0 counts as 0: gap + 100 is a divisor.
    slots->gap = lineStyle->boxGapWidth < 0 ? 0 : lineStyle->boxGapWidth;
    return true;
}

bool FCPlotLine::dayRun(int64_t count, FCBoxRun* run) const
{
    if (count <= 0 || !lineStyle || !plotArea || !hAxis || !vAxis || !hAxis->style || !vAxis->style)
        return false;
    FGRect const inner = plotArea->inner;
    run->runAlong(inner.xmin, inner.xmax, hAxis->style->reversed);
    run->divisions = count;
    run->onTicks = false;
    run->series = 1;
    // A gap below 0 counts as 0, as the boxes' slots take it.
    run->gap = lineStyle->boxGapWidth < 0 ? 0 : lineStyle->boxGapWidth;
    run->spacing = 0;
    run->stacked = false;
    run->spacingNear = false;
    return true;
}

bool FCPlotLine::boxRun(int64_t count, FCBoxRun* run) const
{
    BoxSlots slots;
    return boxSlots(count, &slots) && dayRun(count, run);
}

void FCPlotLine::openCloseBox(BoxSlots const& slots, HighLowOpenCloseValue const& r, int j, int32_t box[4])
{
    int64_t x0 = slots.left + j * slots.width / slots.count;
    int64_t x1 = slots.left + (j + 1) * slots.width / slots.count;
    int64_t s = x1 - x0;
    int64_t b = s * 100 / (slots.gap + 100);
    int64_t g = s - b;
    double lo = r.open < r.close ? r.open : r.close;
    double hi = r.open < r.close ? r.close : r.open;
    box[0] = fcSaturate(x0 + g / 2);
    box[1] = fcSaturate(x1 - 1 - (g - g / 2));
    box[2] = fcHoldCoordinate(double(slots.base) - std::trunc((lo - slots.minimum) * slots.yScale + 0.5));
    box[3] = fcHoldCoordinate(double(slots.base) - std::trunc((hi - slots.minimum) * slots.yScale + 0.5));
    atLeastAPixel(&box[2], &box[3]);
}

void FCPlotLine::buildOpenCloseBoxes(FCData* data, FGScene* scene, ZBTArray<HighLowOpenCloseValue> const& values)
{
    (void)data;
    BoxSlots slots;
    if (!boxSlots(values.count, &slots))
        return;
    boxNodes.clear();
    // Boxes narrower than a pixel keep their exact extents and are drawn
    // together, pixel by pixel, once every box is placed: the list then
    // holds a node per pixel column they reach.
    FCBoxRun run;
    bool const crowded = boxRun(values.count, &run) && run.crowded();
    FCCrowdedBoxes crowd(false, FCCrowdedBoxes::kAcrossColumn);
    FGRect const inner = plotArea->inner;

    FCChartSelRep* selection = getChartSelRep();
    for (int j = 0; j < values.count; ++j) {
        HighLowOpenCloseValue const& r = values.data[j];
        bool rising = r.open < r.close;
        FCFrameStyle const& frame = rising ? lineStyle->upBox : lineStyle->downBox;
        if (r.noBody || !frame.shows()) {
            if (!crowded)
                boxNodes.append(nullptr);
            continue;
        }
        int32_t box[4];
        openCloseBox(slots, r, j, box);
        if (crowded) {
            int64_t low = 0, high = 0, start = 0, end = 0;
            run.extentInTwips(j, 0, &low, &high, &start, &end);
            box[0] = fcSaturate(start);
            box[1] = fcSaturate(end);
            if (!crowd.add(low, high, heldToPlot(box[2], inner), heldToPlot(box[3], inner), frame, 0, j, &nodes)
                && scene)
                scene->incomplete = true;
        } else {
            FGNode* boxNode = nodes.addShapeNode(scene);
            if (!boxNode || !boxNodes.append(boxNode))
                continue;
            FGNode* a = new FGNode();
            FGNode* e = new FGNode();
            // The borders along the box's sides give way to its body as the
            // box narrows.
            frame.draw(scene, a, e, box[0], box[1], box[2], box[3], false, int64_t(box[1]) - box[0]);
            boxNode->adoptChild(e);
            boxNode->adoptChild(a);
        }
        if (selection) {
            FCElementSelRep* rep = selection->getFixedRep(rising ? kFCSelRisingBoxes : kFCSelFallingBoxes);
            if (rep)
                rep->addRectFromPoints(FGPoint(box[0], box[2]), FGPoint(box[1], box[3]), 3);
        }
    }
    FCCrowdedBoxes::Bounds const bounds = {inner.xmin, fcSaturate(int64_t(inner.xmax) + 1), inner.ymin, inner.ymax};
    if (crowded && !crowd.draw(scene, kFCGrowNone, inner.ymax, bounds, &boxNodes) && scene)
        scene->incomplete = true;
}

int64_t FCPlotLine::leastStockDepths(ZBTArray<FCDataSeries*> const& list)
{
    ZBTArray<HighLowOpenCloseValue> stock;
    computeHighLowOpenClose(list, &stock);
    int64_t count = 0;
    HighLowRun run;
    // Every line has some length: its strokes are not empty. Lines of days
    // narrower than a pixel are drawn pixel column by pixel column: a line
    // may be part of another day's node.
    if (highLowRun(stock.count, &run) && !run.crowded) {
        int64_t strokes = lineStyle->lineStyle.strokeNodeCount();
        for (int k = 0; k < stock.count; ++k)
            count += stock.data[k].noRange ? 0 : strokes;
    }
    BoxSlots slots;
    if (!boxSlots(stock.count, &slots))
        return count;
    // Crowded boxes are drawn pixel by pixel: a box may be part of another
    // category's node, or of none where its pixels round it away.
    FCBoxRun boxes;
    if (boxRun(stock.count, &boxes) && boxes.crowded())
        return count;
    for (int j = 0; j < stock.count; ++j) {
        HighLowOpenCloseValue const& r = stock.data[j];
        FCFrameStyle const& frame = r.open < r.close ? lineStyle->upBox : lineStyle->downBox;
        if (r.noBody)
            continue;
        int32_t box[4];
        openCloseBox(slots, r, j, box);
        count += frame.marksBox(box[0], box[1], box[2], box[3]) ? 1 : 0;
    }
    return count;
}
