// The stock parts of the line plot: per category the values of the plot's
// series read as one trading period (the first series opens, the last
// closes, all together give high and low), drawn as a vertical high-low
// line at the category's position and an open-close box centred in one of
// n equal slots.
//
// The boxes are value boxes like columns: the borders along a box's sides
// give way to its body as it narrows (FCFrameStyle::acrossWidths), and
// boxes narrower than a pixel are drawn pixel by pixel (FCCrowdedBoxes), so
// that a rising or falling day keeps its colour however many days share
// the plot. The high-low lines lie under the boxes and are drawn as they
// are at every density.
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
    if (!values || !fcIsStockPlot(lineStyle) || series.count < 2)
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
        if (presentAt(firstSeries, i) && presentAt(lastSeries, i))
            r.noBody = false;
        if (r.high == r.low)
            r.noRange = true;
        if (r.open == r.close)
            r.noBody = true;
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
    if (count <= 0 || !lineStyle || !lineStyle->highLowLines || lineStyle->lineStyle.line.kind == 0
        || lineStyle->lineStyle.line.width == 0 || lineStyle->generated || !plotArea || !hAxis || !vAxis
        || !hAxis->style || !vAxis->style)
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
    bool onTicks = categoryAxis && categoryAxis->onTicks;
    run->offset = onTicks ? 0 : (int64_t(right) - left) / count / 2;
    run->divisor = onTicks && count > 1 ? double(count - 1) : double(count);
    return true;
}

FGPoint FCPlotLine::HighLowRun::low(HighLowOpenCloseValue const& r, int k) const
{
    return FGPoint(x(k), fcHoldCoordinate(double(base) - std::trunc((r.low - minimum) * yScale + 0.5)));
}

FGPoint FCPlotLine::HighLowRun::high(HighLowOpenCloseValue const& r, int k) const
{
    return FGPoint(x(k), fcHoldCoordinate(double(base) - std::trunc((r.high - minimum) * yScale + 0.5)));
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
    highLowNodes.setSize(n);
    highLowEffectNodes.setSize(n);
    for (int k = 0; k < highLowNodes.count; ++k)
        highLowNodes.data[k] = nullptr;
    for (int k = 0; k < highLowEffectNodes.count; ++k)
        highLowEffectNodes.data[k] = nullptr;

    FCChartSelRep* selection = getChartSelRep();
    FCElementSelRep* rep = selection ? selection->getFixedRep(kFCSelHighLow) : nullptr;
    ZBTArray<FGPoint> line;
    for (int k = 0; k < n; ++k) {
        HighLowOpenCloseValue const& r = values.data[k];
        if (r.noRange)
            continue;
        FGPoint const low = run.low(r, k);
        FGPoint const high = run.high(r, k);
        FCNodesArray* effects = highLowEffectNodes.retrieveNodesArray(k);
        FCNodesArray* lines = highLowNodes.retrieveNodesArray(k);
        line.count = 0;
        line.append(low);
        line.append(high);
        lineStyle->lineStyle.drawLine(scene, line, &nodes, effects, lines);
        if (rep)
            rep->addLine(low, high, lineStyle->lineStyle.line.width, 3);
    }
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

bool FCPlotLine::boxRun(int64_t count, FCBoxRun* run) const
{
    BoxSlots slots;
    if (!boxSlots(count, &slots))
        return false;
    FGRect const inner = plotArea->inner;
    run->runAlong(inner.xmin, inner.xmax, hAxis->style->reversed);
    run->divisions = count;
    run->onTicks = false;
    run->series = 1;
    run->gap = slots.gap;
    run->spacing = 0;
    run->stacked = false;
    run->spacingNear = false;
    return true;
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
    FCCrowdedBoxes crowd(false);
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
            // Held to the plot, as the clip over it holds a box drawn whole.
            int32_t from = box[2] < inner.ymin ? inner.ymin : box[2] > inner.ymax ? inner.ymax : box[2];
            int32_t to = box[3] < inner.ymin ? inner.ymin : box[3] > inner.ymax ? inner.ymax : box[3];
            if (!crowd.add(low, high, from, to, frame, 0, j, &nodes) && scene)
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
    if (highLowRun(stock.count, &run)) {
        // A line of some length: its strokes are not empty.
        int64_t strokes = lineStyle->lineStyle.strokeNodeCount();
        for (int k = 0; k < stock.count; ++k) {
            HighLowOpenCloseValue const& r = stock.data[k];
            if (!r.noRange && !(run.low(r, k) == run.high(r, k)))
                count += strokes;
        }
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
