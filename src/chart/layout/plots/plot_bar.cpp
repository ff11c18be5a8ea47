// The bar plot's layout: the category bands from the bottom up, the
// clusters of bars inside them, the value ends along the horizontal axis,
// and per value its box (drawn mirrored, from the base to the end), effect,
// selection outline, error bar, label and button.
//
// As in the column plot, the band and cluster geometry is worked in 64 bits
// with the products in 128 bits, and the value coordinates in double
// precision held to the 32-bit range before they are clamped.
#include "chart/layout/plots/plot_bar.h"

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/scene.h"

FCPlotBar::FCPlotBar(FCPlotArea* plotArea, FCPlotBarStyle* style_)
    : FCPlotBoxes(plotArea, style_, true), barStyle(style_)
{
}

FCPlotBar::~FCPlotBar() {}

void FCPlotBar::layoutBars(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                           bool interactive)
{
    layOut(list, data, scene, animated, interactive, kFCGrowNone);
}

void FCPlotBar::categoryBand(int64_t c0, int64_t c1, int64_t d, int64_t k, bool onTicks, int64_t* near,
                             int64_t* far)
{
    // Each band reaches one twip further on both sides than the column's
    // category, so neighbouring bands overlap by two twips.
    int64_t span = c0 - c1 + 1;
    int64_t a = fcMulDivHeld(span, d, 1, k);
    int64_t b = fcMulDivHeld(span, d + 1, 1, k);
    int64_t width = b - a + 2;
    int64_t shift = onTicks ? width / 2 : 0;
    *near = c0 - a + shift;
    *far = c0 - b - 1 + shift;
}

bool FCPlotBar::boxRun(int n, int nCat, FCBoxRun* run) const
{
    if (!plotArea || !vAxis || !vAxis->style || !barStyle)
        return false;
    FGRect const rect = plotArea->inner;
    return fillBoxRun(*barStyle, !vAxis->style->reversed, rect.ymin, rect.ymax, n, nCat, run);
}

bool FCPlotBar::valueRun(ValueRun* run) const
{
    if (!plotArea || !hAxis || !vAxis || !hAxis->style || !vAxis->style || !barStyle)
        return false;
    FCAxisStyle const& hStyle = *hAxis->style;
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const rect = plotArea->inner;
    int64_t xMin = hStyle.reversed ? rect.xmax : rect.xmin;
    int64_t xMax = hStyle.reversed ? rect.xmin : rect.xmax;
    // A visible axis line moves the base line and every value right by
    // half its width.
    int64_t shift = 0;
    if (vStyle.axisLineShown && vStyle.axisLine.width != 0)
        shift = int64_t(vStyle.axisLine.width) / 2;
    run->map = {hStyle.minimum, double(xMax - xMin) / (hStyle.maximum - hStyle.minimum), xMin, shift, false};
    run->baseline = int64_t(vAxis->position) + shift;
    run->low = rect.xmin;
    run->high = rect.xmax;
    run->logarithmic = hStyle.logarithmic;
    bool percent = false;
    barStyle->getStacked(&run->stacked, &percent);
    return true;
}

void FCPlotBar::layOut(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animated,
                       bool interactive, int grow)
{
    removeValueNodes();
    zbDestroyTArray(seriesNodes);

    int n = list.count;
    int nCat = data ? data->categories.Count() : 0;
    if (n == 0 || nCat <= 0 || !plotArea || !scene || !hAxis || !vAxis || !hAxis->style || !vAxis->style
        || !barStyle)
        return;
    FCAxisStyle const& hStyle = *hAxis->style;
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const rect = plotArea->inner;
    int64_t const left = rect.xmin, right = rect.xmax, top = rect.ymin, bottom = rect.ymax;

    // The categories run up from the bottom, the values rightward.
    int64_t C0 = vStyle.reversed ? top : bottom;
    int64_t C1 = vStyle.reversed ? bottom : top;
    int64_t xMin = hStyle.reversed ? right : left;
    int64_t xMax = hStyle.reversed ? left : right;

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
    int64_t gap = barStyle->gapWidth < 0 ? 0 : barStyle->gapWidth;
    int64_t spacing = barStyle->barSpacing < -100 ? -100 : barStyle->barSpacing;
    int64_t groupDivisor = int64_t(n) * 100 + gap;
    int64_t spacingDivisor = int64_t(n) * 100 + spacing * (int64_t(n) - 1);

    // Growing values register no outlines.
    FCChartSelRep* selection = grow == kFCGrowNone ? getChartSelRep() : nullptr;
    bool logarithmic = run.logarithmic;
    int32_t const labelRect[4] = {fcSaturate(xMin), fcSaturate(xMax), fcSaturate(C1), fcSaturate(C0)};
    ZBStringW text;
    // Bars narrower than a pixel keep their exact extents and are drawn
    // together, pixel by pixel, once every value is laid out.
    FCBoxRun boxes;
    bool const crowded = boxRun(n, nCat, &boxes) && boxes.crowded();
    FCCrowdedBoxes crowd(true);

    for (int d = 0; d < nCat; ++d) {
        int64_t near;
        int64_t far;
        categoryBand(C0, C1, d, k, onTicks, &near, &far);
        int64_t width = near - far + 1;
        // The larger half of the rest lies at the near side.
        int64_t col = fcMulDivHeld(width, 100, 1, groupDivisor);
        int64_t rest = width - col * n;
        int64_t groupStart = near - (rest - rest / 2);
        int64_t G = groupStart - (far + rest / 2) + 1;
        int64_t ov = fcMulDivHeld(G, spacing, 1, spacingDivisor);
        int64_t slot = G + ov;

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

            // Across the bar: the spacing is taken from each bar's near
            // side.
            int64_t nearEdge;
            int64_t farEdge;
            int64_t exactLow = 0;
            int64_t exactHigh = 0;
            if (crowded) {
                boxes.extentInTwips(d, p, &exactLow, &exactHigh, &nearEdge, &farEdge);
            } else if (stacked) {
                nearEdge = groupStart - ov;
                farEdge = groupStart - slot + 1;
            } else {
                nearEdge = groupStart - fcMulDivHeld(p, slot, 1, n) - ov;
                farEdge = groupStart - fcMulDivHeld(int64_t(p) + 1, slot, 1, n) + 1;
            }
            int32_t nearEnd = int32_t(clampInto(nearEdge, top, bottom));
            int32_t farEnd = int32_t(clampInto(farEdge, top, bottom));
            v->bandEdge = farEnd;

            // The value ends.
            int32_t endX = int32_t(clampInto(map.at(value.curValue), left, right));
            int32_t baseX = int32_t(clampInto(stacked ? map.at(value.aux) : baseline, left, right));

            // The box runs from the base (left) to the end (right), mirrored
            // when it runs leftward.
            // The one-twip sliver the bar grows from, on the bar's side of
            // its base or end, or of the band's near edge (below the far
            // edge on a reversed axis), its corners in the order of the
            // full bar's: a sliver on the other side would turn them round.
            int32_t const full[4] = {baseX, endX, farEnd, nearEnd};
            int32_t sliver[4] = {baseX, endX, farEnd, nearEnd};
            bool leftward = endX < baseX;
            if (grow == kFCGrowFromBase)
                sliver[1] = fcSaturate(leftward ? int64_t(baseX) - 1 : int64_t(baseX) + 1);
            else if (grow == kFCGrowFromEnd)
                sliver[0] = fcSaturate(leftward ? int64_t(endX) + 1 : int64_t(endX) - 1);
            else
                sliver[2] = fcSaturate(farEnd > nearEnd ? int64_t(nearEnd) + 1 : int64_t(nearEnd) - 1);
            if (!placeBox(scene, crowded ? &crowd : nullptr, exactLow, exactHigh, baseX, endX, box, series->index, d,
                          v, grow, full, sliver, true))
                scene->incomplete = true;

            if (seriesRep) {
                FCElementSelRep* rep = seriesRep->getValueRep(d);
                if (rep)
                    rep->addRectFromSize(FGPoint(endX, farEnd), fcSaturate(int64_t(baseX) - endX),
                                         fcSaturate(int64_t(nearEnd) - farEnd), 3);
            }

            double range[3];
            if (errorRange(&seriesStyle->valueErrorBars, series, value.value, logarithmic, range))
                drawErrorBar(scene, series, &seriesStyle->valueErrorBars, selection, nullptr, &v->overlays,
                             &v->errorBars, int32_t((int64_t(farEnd) + nearEnd) / 2), map.at(range[0]),
                             map.at(range[1]), map.at(range[2]), true, false);

            int firstPresent = i < first.count ? first.data[i] : 0;
            int lastPresent = i < last.count ? last.data[i] : 0;
            if (fcValueHasLabel(*seriesStyle, d, firstPresent, lastPresent, value.isMin, value.isMax))
                addValueLabel(scene, data, series, seriesStyle, v, d,
                              {baseX, endX, farEnd, nearEnd, {baseX, nearEnd, endX, farEnd}}, labelRect, seriesRep,
                              animated, interactive, text);
        }
    }
    FCCrowdedBoxes::Bounds const bounds = {fcSaturate(top), fcSaturate(bottom + 1), fcSaturate(left),
                                           fcSaturate(right)};
    if (crowded && !crowd.draw(scene, grow, int32_t(clampInto(baseline, left, right)), bounds))
        scene->incomplete = true;
}
