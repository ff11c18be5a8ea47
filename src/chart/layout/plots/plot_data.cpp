// The data preparation that every plot kind shares. Before any axis
// computes its scale, each plot rewrites the working state of its series:
// the working value becomes what the plot draws (log10 on logarithmic axes,
// the stacked top when stacked, percent when stacked to 100 %, the bubble
// size for the Z values of bubble plots), the base the bottom of a stacked
// segment, isMin and isMax mark the extreme values, and the lists' minimum
// and maximum grow to include the error bars and bubbles. The values as set
// are never changed, so preparing twice gives the same result.
#include "chart/layout/plots/plot.h"

#include <cmath>

#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Whether an error bar is drawn (and so measured): a direction, and a line
// that shows with a nonzero width.
bool errorBarShows(FCErrBarStyle const& bar)
{
    return bar.display != kFCErrBarNone && bar.line.line.kind != 0 && bar.line.line.width != 0;
}

// Present values equal to the list's minimum or maximum get their marks.
void markExtremes(FCDataValues& list)
{
    if (list.count <= 0)
        return;
    for (int i = 0; i < list.values.count; ++i) {
        FCDataValues::Value& v = list.values.data[i];
        if (v.curMissing)
            continue;
        if (v.value == list.min)
            v.isMin = true;
        if (v.value == list.max)
            v.isMax = true;
    }
}

// On a logarithmic axis a value at or below 0 cannot be drawn: it becomes
// missing; every other present value is drawn at its logarithm.
void takeLogarithms(FCDataValues& list)
{
    if (list.count <= 0)
        return;
    for (int i = 0; i < list.values.count; ++i) {
        FCDataValues::Value& v = list.values.data[i];
        if (v.curMissing)
            continue;
        if (v.value <= 0)
            v.curMissing = true;
        else
            v.curValue = fcLog10(v.value);
    }
}

// log10 of a stacked bound above 0, else 0.
double logOrZero(double v)
{
    return v > 0 ? fcLog10(v) : 0;
}

double clampPercent(double v)
{
    return v < -100 ? -100 : v > 100 ? 100 : v;
}

} // namespace

void FCPlot::prepareData(FCData* data)
{
    if (!style || !data)
        return;
    int seriesCount = style->seriesIndices.count;
    auto seriesAt = [&](int i) { return style->getSeries(data, i); };

    // 1. Every working value back to the value as set, bases to 0.
    for (int i = 0; i < seriesCount; ++i) {
        FCDataSeries* series = seriesAt(i);
        if (!series)
            continue;
        series->restoreValues();
        FCDataValues* lists[3] = {&series->x, &series->y, &series->z};
        for (FCDataValues* list : lists) {
            for (int k = 0; k < list->values.count; ++k)
                list->values.data[k].aux = 0;
        }
        series->updateStatistics();
    }

    // 2. Extreme marks; deviations where error bars need them.
    for (int i = 0; i < seriesCount; ++i) {
        FCDataSeries* series = seriesAt(i);
        if (!series)
            continue;
        markExtremes(series->x);
        markExtremes(series->y);
        markExtremes(series->z);
        FCSeriesStyle* seriesStyle = getSeriesStyle(series->index);
        if (!seriesStyle)
            continue;
        if (errorBarShows(seriesStyle->xErrorBars))
            series->x.updateDeviation();
        if (errorBarShows(seriesStyle->valueErrorBars))
            series->y.updateDeviation();
    }

    // 3. A logarithmic value axis.
    bool logValues = valueAxis && valueAxis->style && valueAxis->style->logarithmic;
    if (logValues) {
        for (int i = 0; i < seriesCount; ++i) {
            if (FCDataSeries* series = seriesAt(i))
                takeLogarithms(series->y);
        }
    }

    // 4. A logarithmic axis of the X values.
    FCAxis* xAxis = nullptr;
    if (hAxis && hAxis->xValuesAxis)
        xAxis = hAxis;
    else if (vAxis && vAxis->xValuesAxis)
        xAxis = vAxis;
    if (xAxis && xAxis->style && xAxis->style->logarithmic) {
        for (int i = 0; i < seriesCount; ++i) {
            if (FCDataSeries* series = seriesAt(i))
                takeLogarithms(series->x);
        }
    }

    // 5. Stacking.
    int32_t type = style->plotType;
    bool stacked = false;
    bool percent = false;
    style->getStacked(&stacked, &percent);
    if (stacked) {
        // Lines and areas stack one signed sum (and keep the negative part
        // aside for the percentages); the other kinds stack the values
        // below 0 apart from those above.
        bool signedSum = type == kFCPlotLine || type == kFCPlotArea;
        int positions = 0;
        for (int i = 0; i < seriesCount; ++i) {
            FCDataSeries* series = seriesAt(i);
            if (series && series->y.values.count > positions)
                positions = series->y.values.count;
        }
        ZBTArray<double> positive;
        ZBTArray<double> negative;
        positive.setSize(positions);
        negative.setSize(positions);
        if (positions > 0 && positive.count == positions && negative.count == positions) {
            for (int j = 0; j < positions; ++j)
                positive.data[j] = negative.data[j] = 0;
            for (int i = 0; i < seriesCount; ++i) {
                FCDataSeries* series = seriesAt(i);
                if (!series)
                    continue;
                for (int j = 0; j < series->y.values.count; ++j) {
                    FCDataValues::Value& v = series->y.values.data[j];
                    if (v.curMissing) {
                        v.aux = positive.data[j];
                        continue;
                    }
                    double value = v.value;
                    double* sum = signedSum || value >= 0 ? &positive.data[j] : &negative.data[j];
                    v.aux = *sum;
                    *sum += value;
                    v.curValue = *sum;
                    if (signedSum && value < 0)
                        negative.data[j] += value;
                }
            }
            if (!percent && logValues) {
                for (int i = 0; i < seriesCount; ++i) {
                    FCDataSeries* series = seriesAt(i);
                    for (int j = 0; series && j < series->y.values.count; ++j) {
                        FCDataValues::Value& v = series->y.values.data[j];
                        v.curValue = logOrZero(v.curValue);
                        v.aux = logOrZero(v.aux);
                    }
                }
            }
            if (percent) {
                double smallestBase = 0;
                for (int i = 0; i < seriesCount; ++i) {
                    FCDataSeries* series = seriesAt(i);
                    if (!series || series->y.count <= 0)
                        continue;
                    for (int j = 0; j < series->y.values.count; ++j) {
                        FCDataValues::Value& v = series->y.values.data[j];
                        // The sum of the absolute values at the position.
                        double total = positive.data[j] - (signedSum ? 2 : 1) * negative.data[j];
                        if (total == 0) {
                            v.curValue = 0;
                            v.aux = 0;
                            v.curMissing = true;
                            continue;
                        }
                        v.aux = clampPercent(v.aux / total * 100);
                        v.curValue = clampPercent(v.curValue / total * 100);
                        if (logValues) {
                            v.curValue = logOrZero(v.curValue);
                            v.aux = logOrZero(v.aux);
                            if (v.aux < smallestBase)
                                smallestBase = v.aux;
                        }
                    }
                }
                if (logValues && smallestBase < 0) {
                    // The lowest segment at each position starts a decade
                    // below the smallest base, so that it shows.
                    double floorBase = std::trunc(smallestBase) - 1;
                    for (int j = 0; j < positions; ++j) {
                        for (int i = 0; i < seriesCount; ++i) {
                            FCDataSeries* series = seriesAt(i);
                            if (!series || series->y.count <= 0 || j >= series->y.values.count
                                || series->y.values.data[j].curMissing)
                                continue;
                            series->y.values.data[j].aux = floorBase;
                            break;
                        }
                    }
                }
            }
        }
    } else if (type == kFCPlotArea && vAxis && vAxis->style) {
        // An area whose axis does not reach 0 closes its gaps at the end
        // it stands on.
        FCAxisStyle const& axis = *vAxis->style;
        if (axis.minimum > 0 || axis.maximum < 0) {
            double base = axis.crossAtMaximum ? axis.maximum : axis.minimum;
            for (int i = 0; i < seriesCount; ++i) {
                FCDataSeries* series = seriesAt(i);
                for (int j = 0; series && j < series->y.values.count; ++j) {
                    if (series->y.values.data[j].curMissing)
                        series->y.values.data[j].aux = base;
                }
            }
        }
    }

    // 6. Statistics of the working values. Only this plot's series: the
    // extents that earlier plots gave their own series stay.
    for (int i = 0; i < seriesCount; ++i) {
        if (FCDataSeries* series = seriesAt(i))
            series->updateStatistics();
    }

    // 7. The error bars widen the ranges.
    for (int i = 0; i < seriesCount; ++i) {
        FCDataSeries* series = seriesAt(i);
        FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
        if (!seriesStyle)
            continue;
        struct Bar {
            FCErrBarStyle const* style;
            FCDataValues* list;
        } bars[2] = {{&seriesStyle->xErrorBars, &series->x}, {&seriesStyle->valueErrorBars, &series->y}};
        for (Bar const& bar : bars) {
            if (!errorBarShows(*bar.style))
                continue;
            FCDataValues& list = *bar.list;
            // The bar ends, from the values as set.
            bool any = false;
            double low = 0;
            double high = 0;
            for (int k = 0; k < list.values.count; ++k) {
                FCDataValues::Value const& v = list.values.data[k];
                if (v.curMissing || !(v.isMin || v.isMax))
                    continue;
                double centre = 0;
                double amount = 0;
                bar.style->getErrorRange(list, v.value, &centre, &amount);
                double lowEnd = bar.style->display == kFCErrBarPlus ? centre : centre - amount;
                double highEnd = bar.style->display == kFCErrBarMinus ? centre : centre + amount;
                low = !any || lowEnd < low ? lowEnd : low;
                high = !any || highEnd > high ? highEnd : high;
                any = true;
            }
            if (!any)
                continue;
            if (logValues) {
                // The ends come in value units; the list holds logarithms.
                if (low <= 0 && high <= 0)
                    continue;
                low = logOrZero(low);
                high = logOrZero(high);
            }
            low = list.min < low ? list.min : low;
            high = list.max > high ? list.max : high;
            if (low < high) {
                list.min = low;
                list.max = high;
            }
        }
    }

    // 8. Bubble sizes.
    if (type != kFCPlotBubble)
        return;
    double maxSize = 0;
    double maxRange = 0;
    for (int i = 0; i < seriesCount; ++i) {
        FCDataSeries* series = seriesAt(i);
        FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
        if (!seriesStyle)
            continue;
        if (series->z.count > 0) {
            double size = series->z.max;
            if (seriesStyle->negativeAsMagnitude) {
                double a = std::fabs(series->z.min);
                double b = std::fabs(series->z.max);
                size = a > b ? a : b;
            }
            maxSize = size > maxSize ? size : maxSize;
        }
        if (series->x.count > 0) {
            double range = series->x.max - series->x.min;
            maxRange = range > maxRange ? range : maxRange;
        }
    }
    double k = maxSize > 0 ? 0.11 / maxSize : 0.11;
    double scaleX = maxRange == 0 ? 1.0 : maxRange;
    double c = scaleX * k;
    if (c == 0)
        c = 1.0;
    for (int i = 0; i < seriesCount; ++i) {
        FCDataSeries* series = seriesAt(i);
        FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
        if (!seriesStyle)
            continue;
        for (int j = 0; j < series->y.values.count; ++j) {
            // A Z list shorter than the Y values counts as missing beyond
            // its end.
            if (j >= series->z.values.count || series->z.values.data[j].curMissing)
                continue;
            FCDataValues::Value& zv = series->z.values.data[j];
            double z = zv.curValue;
            if (z <= 0 && !seriesStyle->negativeAsMagnitude)
                continue;
            // A negative bubble shown by its magnitude is sized by it.
            double m = z <= 0 ? std::fabs(z) : z;
            zv.curValue = seriesStyle->sizeIsArea ? std::sqrt(m * k) / kPi * scaleX : c * m;
            double r = c * m * double(seriesStyle->sizeFactor);
            if (j < series->x.values.count && !series->x.values.data[j].curMissing) {
                double x = series->x.values.data[j].curValue;
                series->x.min = x - r < series->x.min ? x - r : series->x.min;
                series->x.max = x + r > series->x.max ? x + r : series->x.max;
            }
            if (!series->y.values.data[j].curMissing) {
                double y = series->y.values.data[j].curValue;
                series->y.min = y - r < series->y.min ? y - r : series->y.min;
                series->y.max = y + r > series->y.max ? y + r : series->y.max;
            }
        }
    }
}

bool FCPlot::drawnValueRange(FCData* data, double* lo, double* hi) const
{
    if (!style || !data)
        return false;
    bool stacked = false;
    bool percent = false;
    style->getStacked(&stacked, &percent);
    bool any = false;
    double low = 0;
    double high = 0;
    auto take = [&](double v) {
        low = !any || v < low ? v : low;
        high = !any || v > high ? v : high;
        any = true;
    };
    for (int i = 0; i < style->seriesIndices.count; ++i) {
        FCDataSeries* series = style->getSeries(data, i);
        if (!series || series->y.count <= 0)
            continue;
        take(series->y.min);
        take(series->y.max);
        for (int k = 0; stacked && k < series->y.values.count; ++k) {
            if (!series->y.values.data[k].curMissing)
                take(series->y.values.data[k].aux);
        }
    }
    if (any) {
        *lo = low;
        *hi = high;
    }
    return any;
}
