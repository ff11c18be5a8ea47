// The scale of an axis: a category axis counts its categories and chooses
// its label and tick intervals; a value axis finds the range of the values
// plotted against it, chooses a step from the powers of ten and the
// multipliers 2 and 5, aligns its minimum and maximum to that step, counts
// its tick positions and fixes the values at which the crossing axes sit.
// The results go into the axis style, where the axis drawing, the grid
// lines and every plot read them.
//
// Values come from outside (data texts, style files), so the scale is made
// safe for any double: a data span too small for a plot to divide by is
// widened to the smallest drawable span; bounds whose aligned scale would
// pass the largest double are halved until it fits; user bounds that give
// no drawable range are dropped for the data's; a range that is still not
// a finite number above 0, or whose step underflows to 0, becomes the
// no-data scale; a user step that is not a finite number above 0 counts as
// automatic; every alignment loop stops when a turn no longer changes its
// bound; and every axis ends with a finite minimum below its maximum, a
// finite span, a step above 0 and at most kFCMaxAxisTicks positions.
#include "chart/layout/axis.h"

#include <cfloat>
#include <cmath>

#include "base/double_convert.h"
#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plots/plot.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style.h"

namespace {

// Categories per label (or tick) an axis aims at, at most.
constexpr int kMaxCategoryLabels = 30;
// A user step that would take more alignment turns than this grows
// tenfold first.
constexpr double kMaxAlignTurns = 1e6;
// The smallest span of a value scale. The plots divide their length in
// twips (below 2^31) by the span: below this the quotient can pass the
// largest double and every value would be drawn at full length. Data
// closer together near 0 (1e-308 and 2e-308) is drawn on a scale of this
// span, where it stays distinguishable from nothing only as far as a
// drawing can show it anyway.
constexpr double kMinAxisSpan = 1e-290;
// Bounds beyond this can be aligned past the largest double; within it a
// scale, its margins and its span always stay finite.
constexpr double kLargestAlignedBound = DBL_MAX / 8;

// The first candidate of the automatic step: 10 to the power of the
// truncated logarithm of the range, less one. 0 when the range is not a
// finite number above 0 or the power underflows.
double firstStepCandidate(double range)
{
    if (!(range > 0) || !std::isfinite(range))
        return 0;
    double exponent = std::trunc(fcLog10(range)) - 1;
    return std::pow(10.0, exponent);
}

// Whether min .. max gives an automatic step at all.
bool rangeGivesStep(double min, double max)
{
    double s = firstStepCandidate(max - min);
    return s > 0 && std::isfinite(s);
}

// The number of whole steps in range, truncated toward zero.
double stepsIn(double range, double step)
{
    return std::trunc(range / step);
}

// The aligned minimum: the multiple of step at or below min, moved further
// down while the margin test holds. strict also moves it off a bound that
// lies exactly at the margin.
double alignMinimum(double min, double step, double margin, bool logarithmic, bool strict)
{
    double l = step * std::floor(min / step);
    for (;;) {
        bool lower;
        if (min == 0 || logarithmic)
            lower = min < l;
        else
            lower = strict ? l >= min - margin : l > min - margin;
        if (!lower)
            break;
        double next = l - step;
        // Beyond the precision of the bound a turn changes nothing.
        if (!(next < l))
            break;
        l = next;
    }
    return l;
}

// The aligned maximum from the aligned minimum: whole steps until the data
// maximum m (plus the margin on a linear axis) is reached.
double alignMaximum(double min, double m, double step, double margin, bool logarithmic)
{
    if (!logarithmic && m == 0)
        return 0;
    double max = min + step;
    for (;;) {
        bool higher = logarithmic ? m > max : max < m + margin;
        if (!higher)
            break;
        double next = max + step;
        if (!(next > max))
            break;
        max = next;
    }
    return max;
}

// The tick positions of min .. max at step, in 64 bits.
int64_t tickPositions(double min, double max, double step)
{
    return zbDoubleToInt64((max - min) / step + 0.00001, INT64_MAX) + 1;
}

} // namespace

double fcNiceAxisStep(double min, double max, bool logarithmic, bool includeZero, double reference)
{
    double range = max - min;
    double s = firstStepCandidate(range);
    if (!(s > 0) || !std::isfinite(s))
        return 0;
    if (logarithmic) {
        // Whole decades: at least one.
        while (stepsIn(range, s) <= 3 && s > 0)
            s = s / 10;
        return s > 1.0 ? s : 1.0;
    }
    // s, s/2, s/10, s/20, s/100, ...: the first that gives more than three
    // steps.
    double m = s;
    for (double divisor = 1;; divisor *= 10) {
        m = s / divisor;
        if (!(m > 0))
            return 0;
        if (stepsIn(range, m) > 3)
            break;
        m = s / (2 * divisor);
        if (!(m > 0))
            return 0;
        if (stepsIn(range, m) > 3)
            break;
    }
    // Widen by 1, 2, 5, 10, 20, 50, ... times m until at most eleven
    // positions remain; a reference about two steps from zero asks for a
    // wider step, so that zero and the reference do not crowd one label.
    static double const multipliers[3] = {1, 2, 5};
    double base = m;
    for (int index = 0;;) {
        double candidate = base * multipliers[index];
        if (!std::isfinite(candidate))
            return 0;
        bool fits = stepsIn(range, candidate) + 1 <= 11;
        if (fits && includeZero) {
            double ratio = std::fabs(reference) / candidate;
            if (1.9999 <= ratio && ratio < 2.3)
                fits = false;
        }
        if (fits)
            return candidate;
        if (++index == 3) {
            index = 0;
            base *= 10;
        }
    }
}

namespace {

// The aligned scale of s.minimum .. s.maximum: the step (the user's, when
// userStep), the aligned bounds and the tick count. False when the range
// gives no step or the scale cannot be held in finite numbers.
bool alignScale(FCAxisStyle& s, bool userStep, bool percent, bool includeZero, double reference)
{
    if (!rangeGivesStep(s.minimum, s.maximum))
        return false;
    double g = fcNiceAxisStep(s.minimum, s.maximum, s.logarithmic, includeZero, reference);
    if (!(g > 0) || !std::isfinite(g))
        return false;
    if (!userStep) {
        s.majorStep = g;
    } else {
        // Only hostile values need this: a user step so fine that the
        // alignment would take millions of turns grows tenfold first. The
        // range and the half step are divided apart: their sum can pass the
        // largest double, which would grow the step to infinity.
        while ((s.maximum - s.minimum) / s.majorStep + g / 2 / s.majorStep > kMaxAlignTurns) {
            double wider = s.majorStep * 10;
            if (!std::isfinite(wider))
                break;
            s.majorStep = wider;
        }
    }

    double min0 = s.minimum;
    double m = s.maximum;
    bool keepHundred = percent && m == 100;
    if (!s.fixedMinimum)
        s.minimum = alignMinimum(min0, s.majorStep, g / 4, s.logarithmic, false);
    if (!s.fixedMaximum && !keepHundred)
        s.maximum = alignMaximum(s.minimum, m, s.majorStep, g / 4, s.logarithmic);

    if (!rangeGivesStep(s.minimum, s.maximum))
        return false;
    // A second try on the aligned bounds, which may ask for another step.
    if (!userStep && !(s.fixedMinimum && s.fixedMaximum)) {
        double t = fcNiceAxisStep(s.minimum, s.maximum, s.logarithmic, includeZero, reference);
        if (!(t > 0) || !std::isfinite(t))
            return false;
        if (t != s.majorStep) {
            s.majorStep = t;
            if (!s.fixedMinimum)
                s.minimum = alignMinimum(min0, t, t / 4, s.logarithmic, true);
            if (!s.fixedMaximum)
                s.maximum = keepHundred ? 100 : alignMaximum(s.minimum, m, t, t / 4, s.logarithmic);
        }
    }

    int64_t count = tickPositions(s.minimum, s.maximum, s.majorStep);
    // Too many positions grow the step tenfold; each growth counts the
    // positions afresh so that the last one is kept.
    while (count > kFCMaxAxisTicks) {
        double wider = s.majorStep * 10;
        if (!std::isfinite(wider))
            break;
        s.majorStep = wider;
        count = tickPositions(s.minimum, s.maximum, s.majorStep);
    }
    if (!(s.minimum < s.maximum) || !std::isfinite(s.minimum) || !std::isfinite(s.maximum)
        || !std::isfinite(s.maximum - s.minimum) || !(s.majorStep > 0) || !std::isfinite(s.majorStep) || count < 1
        || count > kFCMaxAxisTicks)
        return false;
    s.tickCount = int32_t(count);
    return true;
}

} // namespace

// A range of finite numbers, of a finite span at least kMinAxisSpan.
bool fcAxisBoundsDrawable(double min, double max)
{
    return min < max && std::isfinite(min) && std::isfinite(max) && max - min >= kMinAxisSpan
           && std::isfinite(max - min);
}

void FCAxis::fitScale(bool percent, bool includeZero, double reference)
{
    if (!style)
        return;
    FCAxisStyle& s = *style;
    // A user step that is no finite number above 0 is automatic.
    if (s.fixedMajorStep && !(s.majorStep > 0 && std::isfinite(s.majorStep)))
        s.fixedMajorStep = false;
    bool userStep = s.fixedMajorStep;

    if (noData) {
        s.tickCount = 0;
        if (!userStep)
            s.majorStep = 1.0;
        return;
    }

    // Bounds near the largest double can align beyond it: the free bounds
    // are halved (toward 0) until the aligned scale fits, at most until
    // they lie within kLargestAlignedBound, where it always fits. The data
    // beyond such a scale cannot be shown whole in any finite one.
    double min = s.minimum;
    double max = s.maximum;
    double step = s.majorStep;
    for (;;) {
        if (alignScale(s, userStep, percent, includeZero, reference))
            return;
        bool huge = (!s.fixedMinimum && std::fabs(min) > kLargestAlignedBound)
                    || (!s.fixedMaximum && std::fabs(max) > kLargestAlignedBound);
        if (!huge || !std::isfinite(min) || !std::isfinite(max))
            break;
        if (!s.fixedMinimum)
            min /= 2;
        if (!s.fixedMaximum)
            max /= 2;
        s.minimum = min;
        s.maximum = max;
        s.majorStep = step;
    }

    // The scale of an axis without values, also the end of every range
    // that gives no step. Fixed bounds it replaces are dropped.
    noData = true;
    s.fixedMinimum = false;
    s.fixedMaximum = false;
    s.minimum = 0;
    s.maximum = 1;
    s.tickCount = 0;
    if (!userStep)
        s.majorStep = 1.0;
}

void FCAxis::prepareScale(FCData* data, ZBTArray<FCPlot*>* axisPlots, FCAxis* crossing, bool keepCrossOrder)
{
    if (!style)
        return;
    FCAxisStyle& s = *style;
    shown = s.shown;

    if (categoryAxis) {
        // Placement: areas alone sit on the ticks, anything with columns or
        // bars between them.
        if (s.categoryPlacement == kFCCategoriesBetween) {
            onTicks = false;
        } else if (s.categoryPlacement == kFCCategoriesOnTicks) {
            onTicks = true;
        } else {
            bool area = false;
            bool boxes = false;
            for (int i = 0; axisPlots && i < axisPlots->count; ++i) {
                FCPlot* plot = axisPlots->data[i];
                if (!plot || !plot->style)
                    continue;
                int32_t type = plot->style->plotType;
                area = area || type == kFCPlotArea;
                boxes = boxes || type == kFCPlotColumn || type == kFCPlotBar;
            }
            onTicks = area && !boxes;
        }
        int categories = data ? data->categories.Count() : 0;
        if (categories == 0) {
            // Nothing to place: the no-data scale.
            noData = true;
            s.minimum = 0;
            s.maximum = 1;
            s.majorStep = 1;
            s.tickCount = 0;
            s.primaryCrossing = 0;
            s.secondaryCrossing = 1;
        } else {
            int64_t n = categories - (onTicks && categories > 1 ? 1 : 0);
            s.minimum = 0;
            s.maximum = double(n);
            s.majorStep = 1;
            s.primaryCrossing = s.minimum;
            s.secondaryCrossing = s.maximum;
            noData = false;
            s.tickCount = fcSaturate(n + 1);
            // The smallest interval that leaves at most 30 labels.
            int32_t k = n <= kMaxCategoryLabels ? 1 : int32_t(n / (kMaxCategoryLabels + 1) + 1);
            if (!s.fixedLabelInterval)
                s.labelInterval = k;
            if (!s.fixedTickInterval)
                s.tickInterval = k;
        }
        if (s.crossAtMaximum) {
            double t = s.primaryCrossing;
            s.primaryCrossing = s.secondaryCrossing;
            s.secondaryCrossing = t;
        }
        makeCategoryLabels(data);
        return;
    }

    onTicks = true;
    // The range of the values plotted against this axis.
    bool percent = false;
    bool found = false;
    double lo = 0;
    double hi = 0;
    FCDataSeries* firstSeries = nullptr;
    for (int p = 0; axisPlots && p < axisPlots->count; ++p) {
        FCPlot* plot = axisPlots->data[p];
        if (!plot || !plot->style)
            continue;
        FCPlotStyle* plotStyle = plot->style;
        bool stacked = false;
        bool plotPercent = false;
        plotStyle->getStacked(&stacked, &plotPercent);
        percent = percent || plotPercent;
        for (int i = 0; i < plotStyle->seriesIndices.count; ++i) {
            FCDataSeries* series = plotStyle->getSeries(data, i);
            if (!series || series->y.count <= 0)
                continue;
            FCDataValues const& set = xValuesAxis ? series->x : series->y;
            double a = set.min;
            double b = set.max;
            // An area falls to zero at its gaps.
            if (plotStyle->plotType == kFCPlotArea && set.hasMissing) {
                if (a > 0)
                    a = 0;
                else if (b < 0)
                    b = 0;
            }
            if (!found) {
                lo = a;
                hi = b;
                found = true;
                firstSeries = series;
            } else {
                lo = a < lo ? a : lo;
                hi = b > hi ? b : hi;
            }
        }
    }

    bool includeZero = true;
    if (!found) {
        lo = 0;
        hi = 1;
        noData = true;
    } else {
        noData = false;
        if (lo == hi) {
            double v = lo;
            if (percent) {
                lo = 0;
                hi = 100;
            } else if (v == 0) {
                lo = 0;
                hi = 1;
            } else if (v > 0) {
                hi = 1.1 * v;
            } else {
                lo = 1.1 * v;
            }
        } else if (percent) {
            includeZero = true;
        } else if (lo <= 0) {
            includeZero = hi >= 0 ? true : (hi - lo) / -hi > 0.2;
        } else {
            includeZero = (hi - lo) / hi > 0.2;
        }
    }

    // User bounds, unless they leave no range a plot can draw (a bound
    // that is not a finite number, a span below the smallest or beyond the
    // largest double): the data's bounds then.
    double min = s.fixedMinimum ? s.minimum : lo;
    double max = s.fixedMaximum ? s.maximum : hi;
    if ((s.fixedMinimum || s.fixedMaximum) && !fcAxisBoundsDrawable(min, max)) {
        s.fixedMinimum = false;
        s.fixedMaximum = false;
        min = lo;
        max = hi;
    }
    s.minimum = min;
    s.maximum = max;
    double reference = min;
    if (includeZero && !s.fixedMinimum) {
        if (s.minimum > 0)
            s.minimum = 0;
        else if (s.maximum < 0)
            s.maximum = 0;
    }
    if (percent && !s.fixedMaximum && s.maximum < 100)
        s.maximum = 100;
    // Values so close together near 0 that a plot could not divide by
    // their span: the scale takes the smallest span, away from 0. Bounds
    // of the user always span more, so both bounds here are the data's.
    if (!noData && s.maximum - s.minimum < kMinAxisSpan) {
        if (s.maximum <= 0)
            s.minimum = s.maximum - kMinAxisSpan;
        else
            s.maximum = s.minimum + kMinAxisSpan;
    }

    fitScale(percent, includeZero, reference);

    // Where the axes of the other direction stand.
    double first = s.minimum;
    double second = s.maximum;
    auto exchange = [&]() {
        double t = first;
        first = second;
        second = t;
    };
    if (0 >= s.minimum && 0 >= s.maximum)
        exchange();
    if (horizontal && !primary && !keepCrossOrder)
        exchange();
    if (s.crossAtMaximum)
        exchange();
    if (s.fixedCrossing) {
        if (!crossing || crossing->primary)
            first = s.crossingValue;
        else
            second = s.crossingValue;
    } else if (s.minimum < 0 && 0 < s.maximum) {
        first = 0;
    }
    // A crossing outside the scale (or not a number) moves to its nearer
    // end.
    auto clampCrossing = [&](double v) { return !(v >= s.minimum) ? s.minimum : v > s.maximum ? s.maximum : v; };
    s.primaryCrossing = clampCrossing(first);
    s.secondaryCrossing = clampCrossing(second);

    // X values read as dates print as dates (or times below ten days).
    if (xValuesAxis && firstSeries && firstSeries->x.isDate && s.numberFormat.kind != kZbPrintDate
        && s.numberFormat.kind != kZbPrintTime)
        s.numberFormat.setFormat(s.maximum < 10 ? kZbPrintTime : kZbPrintDate);

    makeValueLabels();
}
