// The pie plot's records, its values with their angles, and its scene
// passes.
#include "chart/layout/plots/plot_pie.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/document/chart_data.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

// Single-precision angle constants.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// Series whose absolute values sum below this count as empty.
constexpr double kEmptySum = 1e-20;

// Moves the record at position from to position to (to < from), the
// records between shifting up by one.
void moveDown(FCPlotPie::PieValue* values, int from, int to)
{
    FCPlotPie::PieValue held = values[from];
    for (int i = from; i > to; --i)
        values[i] = values[i - 1];
    // The copy in held is what lets the shift overwrite values[from]. With from 4 and to 1,
    // records 1 to 3 move to 2 to 4 and the old record 4 lands at 1.
    values[to] = held;
}

} // namespace

int32_t fcPieNear(float x)
{
    // Truncation toward zero makes the rounding lopsided below zero: 2.7 gives 3, but -2.7 becomes
    // trunc(-2.2), which is -2.
    return zbDoubleToInt(double(std::trunc(x + 0.5f)), INT32_MAX);
}

FCPlotPie::SliceNodes::SliceNodes() : label(nullptr)
{
    // The plot's own arrays delete these nodes, so a slice record that owned them too would free
    // them a second time.
    shadows.owns = false;
    fills.owns = false;
    outlines.owns = false;
}

FCPlotPie::SeriesNodes::~SeriesNodes()
{
    zbDestroyTArray(slices);
}

FCPlotPie::FCPlotPie(FCPlotArea* plotArea, FCPlotPieStyle* style_) : FCPlot(plotArea, style_), pieStyle(style_) {}

FCPlotPie::~FCPlotPie()
{
    clearValues();
    labelNodes.clear();
}

void FCPlotPie::clearValues()
{
    // The two arrays are matched by position when labels are added to the scene, so they are
    // emptied together.
    zbDestroyTArray(pieValues);
    zbDestroyTArray(sliceSeries);
}

void FCPlotPie::addToScenePass1(FGScene* scene)
{
    for (int s = 0; s < sliceSeries.count; ++s) {
        SeriesNodes* series = sliceSeries.data[s];
        for (int i = 0; series && i < series->slices.count; ++i) {
            if (series->slices.data[i])
                series->slices.data[i]->shadows.addToScene(scene, 40, series->seriesIndex);
        }
    }
}

void FCPlotPie::addToScenePass2(FGScene* scene)
{
    // All fills of all rings lie below all outlines.
    for (int walk = 0; walk < 2; ++walk) {
        for (int s = 0; s < sliceSeries.count; ++s) {
            SeriesNodes* series = sliceSeries.data[s];
            for (int i = 0; series && i < series->slices.count; ++i) {
                SliceNodes* slice = series->slices.data[i];
                if (slice)
                    (walk == 0 ? slice->fills : slice->outlines).addToScene(scene, 41, series->seriesIndex);
            }
        }
    }
}

void FCPlotPie::addToScenePass3(FGScene* scene)
{
    (void)scene;
}

void FCPlotPie::addLabelsToScene(FGScene* scene)
{
    if (!scene || !scene->root)
        return;
    for (int s = 0; s < pieValues.count && s < sliceSeries.count; ++s) {
        ZBTArray<PieValue>* values = pieValues.data[s];
        // A position without a slice record still shows its labels, under sub-tag -1.
        int32_t subTag = sliceSeries.data[s] ? sliceSeries.data[s]->seriesIndex : -1;
        for (int i = 0; values && i < values->count; ++i) {
            PieValue const& v = values->data[i];
            if (v.label) {
                v.label->tag = 45;
                v.label->subTag = subTag;
                scene->addChild(v.label);
            }
            if (v.button) {
                v.button->tag = 46;
                v.button->subTag = subTag;
                scene->addChild(v.button);
            }
        }
    }
}

void FCPlotPie::getSeriesList(FCData* data, ZBTArray<FCDataSeries*>& list)
{
    list.clear();
    if (style && data)
        style->getSeriesList(data, &list);
    // Without categories the empty series stay in the list. collectValues then drops those without
    // Y values and gives the slices of an all-zero series a share of 0.
    if (list.count > 0 && data && data->categories.Count() > 0)
        removeEmptySeries(list);
}

void FCPlotPie::removeEmptySeries(ZBTArray<FCDataSeries*>& list)
{
    int kept = 0;
    for (int i = 0; i < list.count; ++i) {
        FCDataSeries* series = list.data[i];
        bool empty = !series || series->y.count == 0 || series->y.values.count == 0;
        if (!empty) {
            // Values that are not finite take no share of the pie.
            double sum = 0;
            for (int k = 0; k < series->y.values.count; ++k)
                sum += shareOf(series->y.values.data[k]);
            empty = sum < kEmptySum;
        }
        if (!empty)
            list.data[kept++] = series;
    }
    if (kept == 0)
        list.clear();
    else
        list.count = kept;
}

double FCPlotPie::shareOf(FCDataValues::Value const& value)
{
    // A value that is not finite gets no share, as a missing one.
    return value.curMissing || !std::isfinite(value.curValue) ? 0.0 : std::fabs(value.curValue);
}

void FCPlotPie::collectValues(ZBTArray<FCDataSeries*>& list)
{
    // The style's angle is in degrees. The quarter turn taken off below puts 0 at the top of the
    // pie, so 90 starts at the right.
    float a0 = float(pieStyle ? pieStyle->startAngle : 0) / 180.0f * kPi;
    int kept = 0;
    for (int l = 0; l < list.count; ++l) {
        FCDataSeries* series = list.data[l];
        FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
        int n = series ? series->y.values.count : 0;
        if (!seriesStyle || n <= 0)
            continue;
        ZBTArray<PieValue>* values = new ZBTArray<PieValue>();
        if (!values)
            continue;
        values->setSize(n);
        // From a successful append on, pieValues owns the array; on failure it has to be deleted
        // here.
        if (values->count != n || !pieValues.append(values)) {
            delete values;
            continue;
        }
        // The series is kept only once its array is stored, so a skipped series leaves no gap
        // between list and the arrays appended by this call.
        list.data[kept++] = series;

        PieValue* v = values->data;
        double total = 0;
        for (int k = 0; k < n; ++k) {
            FCDataValues::Value const& in = series->y.values.data[k];
            v[k].index = k;
            // The value keeps its sign, while fraction holds the magnitude that sizes the slice:
            // -5 sweeps as much as 5.
            v[k].value = in.curMissing ? 0.0 : in.curValue;
            v[k].fraction = shareOf(in);
            v[k].offsetX = v[k].offsetY = 0;
            v[k].startAngle = v[k].endAngle = v[k].midAngle = 0.0f;
            total += v[k].fraction;
        }

        // Sorts the records by rising share, then weaves the upper half into the lower so that
        // small and large slices alternate. Shares 1 2 3 4 5 6 become 1 4 2 5 3 6. Each record
        // carries its index along, which still leads back to its category after the reordering.
        if (seriesStyle->interleaveSlices) {
            for (int p = 0; p + 1 < n; ++p) {
                int smallest = p + 1;
                for (int q = p + 2; q < n; ++q) {
                    if (v[q].fraction < v[smallest].fraction)
                        smallest = q;
                }
                if (v[smallest].fraction < v[p].fraction) {
                    PieValue t = v[p];
                    v[p] = v[smallest];
                    v[smallest] = t;
                }
            }
            for (int m = 0; n / 2 + m < n; ++m) {
                int j = n / 2 + m;
                int at = 2 * m + 1;
                // Once the target reaches the record's own position, the record and those after it
                // stay where they are. For six records only m = 0 and m = 1 move one.
                if (at < j)
                    moveDown(v, j, at);
            }
        }

        // Keeps the division below defined when no value has a share; every fraction then stays 0.
        if (total == 0)
            total = 1;
        float s = 0.0f;
        for (int k = 0; k < n; ++k) {
            // The start uses the sum of the shares before this one, so s grows only at the end of
            // the step. Shares 0.25 and 0.75 with a style angle of 0 start at -pi/2 and 0.
            v[k].startAngle = s * kTwoPi + a0 - kHalfPi;
            v[k].fraction = v[k].fraction / total;
            v[k].label = v[k].button = nullptr;
            s += float(v[k].fraction);
        }
        for (int k = 0; k < n; ++k) {
            // Needs every start angle, hence the second loop. Taking the next start as the end
            // leaves no gap between neighbours, and closing the last slice at the first start plus
            // a full turn keeps the rounding gathered in s from opening one there.
            v[k].endAngle = k + 1 < n ? v[k + 1].startAngle : v[0].startAngle + kTwoPi;
            v[k].midAngle = (v[k].startAngle + v[k].endAngle) * 0.5f;
        }
    }
    if (kept == 0)
        list.clear();
    else
        list.count = kept;
}
