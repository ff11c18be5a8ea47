// The column plot's static layout: the category bands, the clusters of
// columns inside them, the value ends, and per value its box, effect,
// selection outline, error bar, label and button.
//
// Stored settings reach the arithmetic unchecked (a gap width or spacing
// near 2^31, a plot rectangle of 2^32 twips), so the band and cluster
// geometry is worked in 64 bits with the products in 128 bits, and the
// value coordinates in double precision, each held to the 32-bit range
// before it is clamped into the plot rectangle.
#include "chart/layout/plots/plot_column.h"

#include <cmath>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_bar.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/scene.h"

int32_t FCPlotBoxes::ValueMap::at(double v) const
{
    double offset = std::trunc((v - minimum) * scale + 0.5);
    if (std::isnan(offset))
        offset = 2147483647.0;
    double place = double(origin) + double(shift);
    return zbDoubleToInt(down ? place - offset : place + offset, INT32_MAX);
}

FCPlotBoxes::FCPlotBoxes(FCPlotArea* plotArea, FCPlotColumnStyle* style_, bool bar_)
    : FCPlot(plotArea, style_), bar(bar_)
{
}

void FCPlotBoxes::build(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    ZBTArray<FCDataSeries*> list;
    if (style && data)
        style->getSeriesList(data, &list);
    switch (animate && style ? style->getAnim() : kFCAnimNone) {
    case 2:
        buildAppear(list, data, scene, interactive);
        break;
    case 3:
        buildGrow(list, data, scene, true, false, interactive);
        break;
    case 4:
        buildGrow(list, data, scene, false, false, interactive);
        break;
    case 5:
        buildGrow(list, data, scene, false, true, interactive);
        break;
    case 6:
        buildSlide(list, data, scene, false, interactive);
        break;
    case 7:
        buildSlide(list, data, scene, true, interactive);
        break;
    default:
        layOut(list, data, scene, false, interactive, kFCGrowNone);
        break;
    }
}

void FCPlotBoxes::buildAppear(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive)
{
    layOut(list, data, scene, true, interactive, kFCGrowNone);
    fcAnimateAppear(this, interactive);
}

void FCPlotBoxes::buildSlide(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool reverse,
                             bool interactive)
{
    layOut(list, data, scene, true, interactive, kFCGrowNone);
    if (!plotArea)
        return;
    // The category axis, and the edge the boxes come from as the reader
    // sees it: the left or right edge for columns, the bottom or top edge
    // for bars.
    FCAxis* categories = bar ? static_cast<FCAxis*>(vAxis) : static_cast<FCAxis*>(hAxis);
    bool reversed = categories && categories->style && categories->style->reversed;
    bool nearEdge = reverse != reversed;
    FGRect const& inner = plotArea->inner;
    int32_t edge = bar ? (nearEdge ? inner.ymax : inner.ymin) : (nearEdge ? inner.xmin : inner.xmax);
    fcAnimateSlide(this, interactive, reverse, edge, bar);
}

void FCPlotBoxes::buildGrow(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool fromBase,
                            bool across, bool interactive)
{
    int grow = across ? kFCGrowAcross : fromBase ? kFCGrowFromBase : kFCGrowFromEnd;
    layOut(list, data, scene, true, interactive, grow);
    fcAnimateGrow(this, interactive);
}

void FCPlotBoxes::addToScenePass1(FGScene* scene)
{
    addValueShadowsToScene(scene);
}

void FCPlotBoxes::addToScenePass2(FGScene* scene)
{
    addValueBodiesToScene(scene);
    addValueOverlaysToScene(scene);
}

void FCPlotBoxes::addToScenePass3(FGScene* scene)
{
    (void)scene;
}

void FCPlotBoxes::addLabelsToScene(FGScene* scene)
{
    addValueLabelsToScene(scene);
}

void FCPlotBoxes::addBoxNodes(NDValue* v, FGScene* scene, FCFrameStyle const& box, int grow, FGNode** effect,
                              FGNode** body)
{
    // One node each per value: exact room, not the arrays' first block of
    // eight slots.
    v->bodies.reserve(v->bodies.count + 1);
    if (box.effect.kind != 0)
        v->shadows.reserve(v->shadows.count + 1);
    if (grow == kFCGrowNone) {
        *effect = box.effect.kind != 0 ? v->shadows.addShapeNode(scene) : nullptr;
        *body = v->bodies.addShapeNode(scene);
    } else {
        *effect = box.effect.kind != 0 ? v->shadows.addMorphNode(scene) : nullptr;
        *body = v->bodies.addMorphNode(scene);
    }
}

bool FCPlotBoxes::placeBox(FGScene* scene, FCCrowdedBoxes* crowd, int64_t low, int64_t high, int32_t base,
                           int32_t end, FCFrameStyle const& box, int seriesIndex, int d, NDValue* v, int grow,
                           int32_t const full[4], int32_t const sliver[4], bool horizontal)
{
    if (crowd)
        return crowd->add(low, high, base, end, box, seriesIndex, d, &v->bodies);
    FGNode* effectNode = nullptr;
    FGNode* bodyNode = nullptr;
    addBoxNodes(v, scene, box, grow, &effectNode, &bodyNode);
    drawBox(scene, box, bodyNode, effectNode, grow, full, sliver, horizontal);
    return true;
}

void FCPlotBoxes::drawBox(FGScene* scene, FCFrameStyle const& box, FGNode* bodyNode, FGNode* effectNode, int grow,
                          int32_t const full[4], int32_t const sliver[4], bool horizontal)
{
    // The box's width across its length: x for a column, y for a bar.
    int64_t across = horizontal ? int64_t(full[3]) - full[2] : int64_t(full[1]) - full[0];
    across = across < 0 ? -across : across;
    if (grow == kFCGrowNone) {
        box.draw(scene, bodyNode, effectNode, full[0], full[1], full[2], full[3], horizontal, across);
        return;
    }
    FGMorph* bodyMorph = bodyNode ? bodyNode->getMorph(scene) : nullptr;
    FGMorph* effectMorph = effectNode ? effectNode->getMorph(scene) : nullptr;
    box.drawShapes(bodyMorph ? bodyMorph->start : nullptr, effectMorph ? effectMorph->start : nullptr, sliver[0],
                   sliver[1], sliver[2], sliver[3], horizontal, across);
    box.drawShapes(bodyMorph ? bodyMorph->end : nullptr, effectMorph ? effectMorph->end : nullptr, full[0], full[1],
                   full[2], full[3], horizontal, across);
}

bool FCPlotBoxes::fillBoxRun(FCPlotColumnStyle const& boxStyle, bool fromHigh, int64_t low, int64_t high, int n,
                             int nCat, FCBoxRun* run) const
{
    if (n <= 0 || nCat <= 0)
        return false;
    bool onTicks = categoryAxis && categoryAxis->onTicks;
    run->runAlong(low, high, fromHigh);
    run->divisions = onTicks && nCat > 1 ? nCat - 1 : nCat;
    run->onTicks = onTicks;
    run->series = n;
    // As in the layout: a gap below 0 or a spacing below -100 would bring
    // its divisors to 0 or past it.
    run->gap = boxStyle.gapWidth < 0 ? 0 : boxStyle.gapWidth;
    run->spacing = boxStyle.barSpacing < -100 ? -100 : boxStyle.barSpacing;
    bool percent = false;
    boxStyle.getStacked(&run->stacked, &percent);
    run->spacingNear = bar;
    return true;
}

bool FCPlotBoxes::errorRange(FCErrBarStyle* errBar, FCDataSeries* series, double value, bool logarithmic,
                             double range[3])
{
    if (errBar->display == kFCErrBarNone || errBar->line.line.kind == 0 || errBar->line.line.width == 0)
        return false;
    double c = value;
    double amount = 0;
    errBar->getErrorRange(series->y, value, &c, &amount);
    double lo = c - amount;
    double hi = c + amount;
    if (logarithmic) {
        c = c > 0 ? fcLog10(c) : 0;
        lo = lo > 0 ? fcLog10(lo) : 0;
        hi = hi > 0 ? fcLog10(hi) : 0;
    }
    range[0] = c;
    range[1] = lo;
    range[2] = hi;
    return true;
}

void FCPlotBoxes::addValueLabel(FGScene* scene, FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle,
                                NDValue* v, int d, ValueBox const& box, int32_t const rect[4],
                                FCSeriesSelRep* seriesRep, bool animated, bool interactive, ZBStringW& text)
{
    FCLabelStyle* labelStyle = seriesStyle->getLabelStyle(d);
    FGPoint* labelOffset = seriesStyle->getLabelOffset(d);
    if (!makeValueLabelText(data, series, seriesStyle, d, labelStyle, &text))
        return;
    FGNode* label = new FGNode();
    if (!label)
        return;
    label->getText(scene);
    v->label = label;
    auto place = bar ? FCPlotBar::placeLabel : FCPlotColumn::placeLabel;
    float labelScale = 1.0f;
    float rotation = 0.0f;
    int32_t position[2] = {0, 0};
    int32_t labelBox[4] = {0, 0, 0, 0};
    int32_t const* button = box.button;
    // The value's box on the page, which its label keeps clear of when the
    // labels are set apart.
    int32_t const along0 = box.base < box.end ? box.base : box.end;
    int32_t const along1 = box.base < box.end ? box.end : box.base;
    int32_t const across0 = box.x0 < box.x1 ? box.x0 : box.x1;
    int32_t const across1 = box.x0 < box.x1 ? box.x1 : box.x0;
    FGRect const own = bar ? FGRect(along0, along1, across0, across1) : FGRect(across0, across1, along0, along1);
    place(scene, label, text, seriesStyle, labelStyle, labelOffset, box.base, box.end, box.x0, box.x1, rect,
          &labelScale, &rotation, position, labelBox);
    if (labelScale != 1.0f) {
        label->scale.setConstant();
        label->scale.value = ZBVector2T<float>(labelScale, labelScale);
    }
    if (rotation != 0.0f) {
        label->rotation.setConstant();
        label->rotation.value = rotation;
    }
    label->position.setConstant();
    label->position.value = ZBVector2T<float>(float(position[0]), float(position[1]));

    listValueLabel(label, FGRect(labelBox[0], labelBox[1], labelBox[2], labelBox[3]), own, box.end, true,
                   series->index, d, bar, seriesRep, d);

    if (interactive && seriesStyle->chartEvents != 0)
        fcMakeValueButton(this, v, style, scene, seriesStyle, label, button[0], button[1], button[2], button[3],
                          animated, series->index, d);
}

int64_t FCPlotBoxes::leastMovieDepths(FCData* data, bool animate)
{
    ZBTArray<FCDataSeries*> list;
    if (style && data)
        style->getSeriesList(data, &list);
    int nCat = data ? data->categories.Count() : 0;
    ValueRun run;
    if (list.count == 0 || nCat <= 0 || !valueRun(&run))
        return 0;
    // The animation kinds that buildGrow draws as morphs.
    int kind = animate && style ? style->getAnim() : kFCAnimNone;
    bool grows = kind >= 3 && kind <= 5;
    // The labels and error bars fade in over the animation's time.
    bool timed = kind >= 2 && kind <= 7;
    bool decorations = !timed || style->animEnd - style->animStart > 0.0f;
    // A crowded plot draws its boxes pixel by pixel: a value's body may
    // be part of another's node, or of none where its pixel rounds it
    // away.
    FCBoxRun boxes;
    bool crowded = boxRun(list.count, nCat, &boxes) && boxes.crowded();
    ZBStringW text;
    int64_t count = 0;
    for (int i = 0; i < list.count && count < kFCDepthsPastLimit; ++i) {
        FCDataSeries* series = list.data[i];
        FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
        if (!seriesStyle)
            continue;
        int values = series->y.values.count < nCat ? series->y.values.count : nCat;
        int first = 0;
        int last = 0;
        fcDrawnRange(values, [&](int d) { return !series->y.values.data[d].curMissing; }, &first, &last);
        int32_t labelInterval = fcValueLabelInterval(*seriesStyle, first, last);
        FCErrBarStyle* errorBar = &seriesStyle->valueErrorBars;
        for (int d = 0; d < values && count < kFCDepthsPastLimit; ++d) {
            FCDataValues::Value const& value = series->y.values.data[d];
            if (value.curMissing)
                continue;
            FCFrameStyle const& box = seriesStyle->getValueStyle(d)->frame;
            if (grows) {
                count += box.shows() && !crowded ? 1 : 0;
            } else if (!crowded) {
                int32_t end = int32_t(clampInto(run.map.at(value.curValue), run.low, run.high));
                int32_t base =
                    int32_t(clampInto(run.stacked ? run.map.at(value.aux) : run.baseline, run.low, run.high));
                count += (bar ? box.marksBox(base, end, 0, 0) : box.marksBox(0, 0, end, base)) ? 1 : 0;
            }
            if (!decorations)
                continue;
            double range[3];
            if (errorRange(errorBar, series, value.value, run.logarithmic, range)
                && errorBarMarks(*errorBar, run.map.at(range[0]), run.map.at(range[1]), run.map.at(range[2])))
                ++count;
            // A label may be hidden where the labels are set apart and
            // find no room; the chart-event button that takes the place
            // of a series' labels always shows.
            if (seriesStyle->chartEvents != 0
                && fcValueSelected(seriesStyle->labelMode, labelInterval, d, first, last, value.isMin, value.isMax)
                && makeValueLabelText(data, series, seriesStyle, d, seriesStyle->getLabelStyle(d), &text))
                ++count;
        }
    }
    return count;
}

FCPlotColumn::FCPlotColumn(FCPlotArea* plotArea, FCPlotColumnStyle* style_)
    : FCPlotBoxes(plotArea, style_, false), columnStyle(style_)
{
}

FCPlotColumn::~FCPlotColumn() {}

void FCPlotColumn::layoutColumns(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                                 bool interactive)
{
    layOut(list, data, scene, animated, interactive, kFCGrowNone);
}

bool FCPlotColumn::boxRun(int n, int nCat, FCBoxRun* run) const
{
    if (!plotArea || !hAxis || !hAxis->style || !columnStyle)
        return false;
    FGRect const rect = plotArea->inner;
    return fillBoxRun(*columnStyle, hAxis->style->reversed, rect.xmin, rect.xmax, n, nCat, run);
}

bool FCPlotColumn::valueRun(ValueRun* run) const
{
    if (!plotArea || !hAxis || !vAxis || !hAxis->style || !vAxis->style || !columnStyle)
        return false;
    FCAxisStyle const& hStyle = *hAxis->style;
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const rect = plotArea->inner;
    int64_t yMin = vStyle.reversed ? rect.ymin : rect.ymax;
    int64_t yMax = vStyle.reversed ? rect.ymax : rect.ymin;
    // A visible axis line lifts the base line and every value by half its
    // width, so that the columns stand on the line rather than under it.
    int64_t shift = 0;
    if (hStyle.axisLineShown && hStyle.axisLine.width != 0)
        shift = -(int64_t(hStyle.axisLine.width) / 2);
    run->map = {vStyle.minimum, double(yMin - yMax) / (vStyle.maximum - vStyle.minimum), yMin, shift, true};
    run->baseline = int64_t(hAxis->getCrossPosition(vAxis)) + shift;
    run->low = rect.ymin;
    run->high = rect.ymax;
    run->logarithmic = vStyle.logarithmic;
    bool percent = false;
    columnStyle->getStacked(&run->stacked, &percent);
    return true;
}

// Integer halves and quotients truncate toward zero, as C++ division does.
void FCPlotColumn::layOut(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                          bool interactive, int grow)
{
    removeValueNodes();
    zbDestroyTArray(seriesNodes);

    int n = list.count;
    int nCat = data ? data->categories.Count() : 0;
    if (n == 0 || nCat <= 0 || !plotArea || !scene || !hAxis || !vAxis || !hAxis->style || !vAxis->style
        || !columnStyle)
        return;
    FCAxisStyle const& hStyle = *hAxis->style;
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const rect = plotArea->inner;
    int64_t const left = rect.xmin, right = rect.xmax, top = rect.ymin, bottom = rect.ymax;

    // Directions of the category run and of the value run.
    int64_t A = hStyle.reversed ? right : left;
    int64_t B = hStyle.reversed ? left : right;
    int64_t yMin = vStyle.reversed ? top : bottom;
    int64_t yMax = vStyle.reversed ? bottom : top;

    ValueRun run;
    if (!valueRun(&run))
        return;
    ValueMap const& map = run.map;
    int64_t const baseline = run.baseline;

    bool onTicks = categoryAxis && categoryAxis->onTicks;
    int64_t k = onTicks && nCat > 1 ? nCat - 1 : nCat;

    FCPlotAreaStyle* areaStyle = style ? style->owner : nullptr;
    ZBTArray<int> first;
    ZBTArray<int> last;
    fcPrepareValueLabels(list, nCat, areaStyle, first, last);

    bool const stacked = run.stacked;
    // A gap below 0 or a spacing below -100 would bring the divisors below
    // to 0 or past it.
    int64_t gap = columnStyle->gapWidth < 0 ? 0 : columnStyle->gapWidth;
    int64_t spacing = columnStyle->barSpacing < -100 ? -100 : columnStyle->barSpacing;
    int64_t groupDivisor = int64_t(n) * 100 + gap;
    int64_t spacingDivisor = int64_t(n) * 100 + spacing * (int64_t(n) - 1);

    // Growing values register no outlines.
    FCChartSelRep* selection = grow == kFCGrowNone ? getChartSelRep() : nullptr;
    bool logarithmic = run.logarithmic;
    int32_t const labelRect[4] = {fcSaturate(A), fcSaturate(B), fcSaturate(yMax), fcSaturate(yMin)};
    ZBStringW text;
    // Columns narrower than a pixel keep their exact extents and are drawn
    // together, pixel by pixel, once every value is laid out.
    FCBoxRun boxes;
    bool const crowded = boxRun(n, nCat, &boxes) && boxes.crowded();
    FCCrowdedBoxes crowd(false);

    for (int d = 0; d < nCat; ++d) {
        int64_t span = B - A + 1;
        int64_t s = A + fcMulDivHeld(span, d, 1, k);
        int64_t e = A + fcMulDivHeld(span, int64_t(d) + 1, 1, k);
        int64_t width = e - s;
        int64_t lastX = e - 1;
        if (onTicks) {
            s -= width / 2;
            lastX -= width / 2;
        }
        int64_t col = fcMulDivHeld(width, 100, 1, groupDivisor);
        int64_t rest = width - col * n;
        int64_t groupStart = s + rest / 2;
        int64_t G = lastX - (rest - rest / 2) - groupStart + 1;
        int64_t ov = fcMulDivHeld(G, spacing, 1, spacingDivisor);
        int64_t slot = G + ov;

        // p counts the series that are there; a missing value keeps its
        // slot empty.
        int p = -1;
        for (int i = 0; i < n; ++i) {
            FCDataSeries* series = list.data[i];
            if (!series)
                continue;
            ++p;
            reserveValueNodes(series->index, nCat);
            if (d >= series->y.values.count || series->y.values.data[d].curMissing)
                continue;
            FCSeriesStyle* seriesStyle = getSeriesStyle(series->index);
            if (!seriesStyle)
                continue;
            FCDataValues::Value const& value = series->y.values.data[d];
            NDValue* v = retrieveValueNodes(series->index, d);
            if (!v)
                continue;
            FCSeriesSelRep* seriesRep = selection ? selection->getSeriesRep(series->index) : nullptr;

            FCFrameStyle const& box = seriesStyle->getValueStyle(d)->frame;

            // Along the category axis.
            int64_t from;
            int64_t to;
            int64_t exactLow = 0;
            int64_t exactHigh = 0;
            if (crowded) {
                boxes.extentInTwips(d, p, &exactLow, &exactHigh, &from, &to);
            } else if (stacked) {
                from = groupStart;
                to = groupStart + G - 1;
            } else {
                from = groupStart + fcMulDivHeld(p, slot, 1, n);
                to = groupStart + fcMulDivHeld(int64_t(p) + 1, slot, 1, n) - 1 - ov;
            }
            int32_t start = int32_t(clampInto(from, left, right));
            int32_t end = int32_t(clampInto(to, left, right));
            v->bandEdge = start;

            // The value ends.
            int32_t endY = int32_t(clampInto(map.at(value.curValue), top, bottom));
            int32_t baseY = int32_t(clampInto(stacked ? map.at(value.aux) : baseline, top, bottom));

            // The one-twip sliver the column grows from, on the column's
            // side of its base or end, or at its start edge; its corners go
            // in the order of the full column's, so that each edge of the
            // morph moves to its own.
            int32_t const full[4] = {start, end, endY, baseY};
            int32_t sliver[4] = {start, end, endY, baseY};
            bool upward = baseY >= endY;
            if (grow == kFCGrowFromBase)
                sliver[2] = fcSaturate(upward ? int64_t(baseY) - 1 : int64_t(baseY) + 1);
            else if (grow == kFCGrowFromEnd)
                sliver[3] = fcSaturate(upward ? int64_t(endY) + 1 : int64_t(endY) - 1);
            else
                sliver[1] = fcSaturate(int64_t(start) + 1);
            if (!placeBox(scene, crowded ? &crowd : nullptr, exactLow, exactHigh, baseY, endY, box, series->index, d,
                          v, grow, full, sliver, false))
                scene->incomplete = true;

            if (seriesRep) {
                FCElementSelRep* rep = seriesRep->getValueRep(d);
                if (rep)
                    rep->addRectFromSize(FGPoint(start, baseY), fcSaturate(int64_t(end) - start),
                                         fcSaturate(int64_t(endY) - baseY), 3);
            }

            double range[3];
            if (errorRange(&seriesStyle->valueErrorBars, series, value.value, logarithmic, range))
                drawErrorBar(scene, series, &seriesStyle->valueErrorBars, selection, nullptr, &v->overlays,
                             &v->errorBars, int32_t((int64_t(start) + end) / 2), map.at(range[0]), map.at(range[1]),
                             map.at(range[2]), true, true);

            int firstPresent = i < first.count ? first.data[i] : 0;
            int lastPresent = i < last.count ? last.data[i] : 0;
            if (fcValueHasLabel(*seriesStyle, d, firstPresent, lastPresent, value.isMin, value.isMax))
                addValueLabel(scene, data, series, seriesStyle, v, d,
                              {baseY, endY, start, end, {start, endY, end, baseY}}, labelRect, seriesRep, animated,
                              interactive, text);
        }
    }
    FCCrowdedBoxes::Bounds const bounds = {fcSaturate(left), fcSaturate(right + 1), fcSaturate(top),
                                           fcSaturate(bottom)};
    if (crowded && !crowd.draw(scene, grow, int32_t(clampInto(baseline, top, bottom)), bounds))
        scene->incomplete = true;
}
