/*
 * Turns one source series into a new series that follows a fitted curve. buildSeries copies the
 * source values into vectors with a valid flag per point and finds the X range; computeCurve then
 * chooses the fit by kind and writes its result as two ends, evenly spaced samples or one value
 * per category. Linear, logarithmic, power and exponential fits come down to one least-squares
 * line, higher polynomials to a linear system. computeCurve also sets markerMode and lineKind in
 * seriesStyle, so building a series changes the trend itself. The remaining methods copy, store or
 * forward that state.
 */
#include "chart/styles/trend_style.h"

#include <algorithm>
#include <cmath>

#include "chart/document/chart_data.h"
#include "chart/layout/element_style_records.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_fields.h"
#include "chart/styles/trend_fits.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

constexpr int32_t kRecordVersion = 1;

// The markers of a trend series: on its first and last value.
constexpr int32_t kTrendMarkerMode = kFCShowFirstLast;

using Value = FCDataValues::Value;

// A value of the source set: absent beyond its end counts as missing.
bool missingAt(FCDataValues const& values, int i)
{
    // The bounds are tested before data is indexed, because the source's X values may be fewer
    // than its Y values while callers loop over the Y count.
    return i < 0 || i >= values.values.count || values.values.data[i].missing;
}

// The same test on the curMissing flag. The polynomial and the moving average select their points
// by it, whereas the valid flags made in buildSeries come from missing.
bool curMissingAt(FCDataValues const& values, int i)
{
    return i < 0 || i >= values.values.count || values.values.data[i].curMissing;
}

// n missing values; false when they cannot be stored.
bool sized(FCDataValues& values, int n)
{
    // The result of resize is judged by the count it leaves, so a size that could not be had shows
    // up here as false.
    values.resize(n);
    return values.values.count == n;
}

// There is no bounds check: i must lie below the count that an earlier successful sized call
// established.
void setPresent(FCDataValues& values, int i, double v)
{
    values.values.data[i].setPresent(v, false);
}

// The curve at a point, for the kinds fitted by a line or a polynomial.
struct Curve {
    int32_t kind;
    double a;             // slope (linear, logarithmic), exponent (power), rate (exponential)
    double b;             // intercept (linear, logarithmic), factor (power, exponential)
    // Borrowed from computeCurve, where the vector is a local, so a polynomial curve has to be
    // evaluated before that call returns.
    NRVector* poly;       // coefficients c0 .. cd (polynomial)

    double at(double x) const
    {
        switch (kind) {
        case kFCTrendLogarithmic:
            return a * std::log(x) + b;
        case kFCTrendPower:
            return b * std::pow(x, a);
        case kFCTrendExponential:
            return b * std::exp(a * x);
        case kFCTrendPolynomial: {
            // Horner's scheme from the highest coefficient down; the coefficient of x^j sits at
            // index j + 1. With coefficients 1, 2, 3 and x = 2, v goes 3, then 3 * 2 + 2 = 8, then
            // 8 * 2 + 1 = 17, which equals 1 + 4 + 12.
            int d = poly->size() - 1;
            double v = (*poly)(d + 1);
            for (int j = d - 1; j >= 0; --j)
                v = v * x + (*poly)(j + 1);
            return v;
        }
        default:
            return a * x + b;
        }
    }
};

// Y value i of every category is the curve at x[i].
bool perCategory(Curve const& curve, double const* x, int n, FCDataValues& outY)
{
    // Only Y values are made: the position in outY stands for the category, so outX stays as the
    // caller passed it.
    if (!sized(outY, n))
        return false;
    for (int i = 0; i < n; ++i)
        setPresent(outY, i, curve.at(x[i]));
    return true;
}

// kFCTrendSamples points evenly from xmin to xmax, both ends included.
bool sampled(Curve const& curve, double xmin, double xmax, FCDataValues& outX, FCDataValues& outY)
{
    if (!sized(outX, kFCTrendSamples) || !sized(outY, kFCTrendSamples))
        return false;
    for (int k = 0; k < kFCTrendSamples; ++k) {
        // The divisor is converted to double so the fraction is not cut to 0 by integer division.
        // From xmin = 0 to xmax = 58 the step is 58 / 29 = 2, and k = 29 gives the factor 1 and so
        // the far end.
        double x = k / double(kFCTrendSamples - 1) * (xmax - xmin) + xmin;
        setPresent(outX, k, x);
        setPresent(outY, k, curve.at(x));
    }
    return true;
}

// The two ends (xmin, y0) and (xmax, y1).
bool twoPoints(double xmin, double y0, double xmax, double y1, FCDataValues& outX, FCDataValues& outY)
{
    if (!sized(outX, 2) || !sized(outY, 2))
        return false;
    setPresent(outX, 0, xmin);
    setPresent(outY, 0, y0);
    setPresent(outX, 1, xmax);
    setPresent(outY, 1, y1);
    return true;
}

// The least-squares line: per category, or with X values its two ends.
bool linearCurve(double const* x, double const* y, int32_t const* valid, int n, double xmin, double xmax,
                 FCDataValues& outX, FCDataValues& outY, bool usesX)
{
    Curve curve = {kFCTrendLinear, 0.0, 0.0, nullptr};
    if (!fcLeastSquaresLine(x, y, valid, n, &curve.a, &curve.b))
        return false;
    // A straight line is fixed by its ends, so no samples are needed between them.
    if (usesX)
        return twoPoints(xmin, curve.at(xmin), xmax, curve.at(xmax), outX, outY);
    return perCategory(curve, x, n, outY);
}

// Distinct values (exact equality; every NaN its own) of the n values.
int distinctCount(double const* values, int n)
{
    NRVector sorted;
    // -1 sets a failed allocation apart from a real count, which is never negative.
    if (!sorted.init(n))
        return -1;
    int nans = 0, m = 0;
    for (int i = 0; i < n; ++i) {
        // NaNs are counted apart and kept out of the sort, because std::sort needs a consistent
        // ordering and NaN compares false with everything. The values 3, 1, 3, NaN give one NaN
        // plus two distinct numbers, so 3.
        if (std::isnan(values[i]))
            ++nans;
        else
            sorted.data[m++] = values[i];
    }
    std::sort(sorted.data, sorted.data + m);
    int distinct = nans;
    for (int i = 0; i < m; ++i) {
        if (i == 0 || sorted.data[i] != sorted.data[i - 1])
            ++distinct;
    }
    return distinct;
}

} // namespace

FCTrendStyle::FCTrendStyle(FCPlotAreaStyle* owner_)
    : owner(owner_), autoName(true), seriesIndex(-1), kind(kFCTrendLinear), order(2), period(2), seriesStyle(owner_)
{
}

FCTrendStyle::~FCTrendStyle() {}

FCTrendStyle& FCTrendStyle::operator=(FCTrendStyle const& other)
{
    if (this == &other)
        return *this;
    autoName = other.autoName;
    name = other.name;
    seriesIndex = other.seriesIndex;
    kind = other.kind;
    order = other.order;
    period = other.period;
    seriesStyle = other.seriesStyle;
    return *this;
}

ZBStringW FCTrendStyle::getLegendText(FCData* data) const
{
    ZBStringW word;
    switch (kind) {
    case kFCTrendMean:
        word = ZBStringW(L"Mean");
        break;
    case kFCTrendLinear:
        word = ZBStringW(L"Linear");
        break;
    case kFCTrendLogarithmic:
        word = ZBStringW(L"Log.");
        break;
    case kFCTrendPolynomial:
        word = ZBStringW(L"Poly.");
        break;
    case kFCTrendPower:
        word = ZBStringW(L"Power");
        break;
    case kFCTrendExponential:
        word = ZBStringW(L"Expon.");
        break;
    case kFCTrendMovingAverage:
        word.format(L"Mov.Avg/%d", period);
        break;
    default:
        break;
    }
    // The index and the slot are both checked, since a trend may name a series the data lacks. A
    // linear trend then reads "Linear ()"; a moving average with period 3 over a series captioned
    // Sales reads "Mov.Avg/3 (Sales)".
    ZBStringW caption;
    if (data && seriesIndex >= 0 && seriesIndex < data->series.count && data->series.data[seriesIndex])
        caption = data->series.data[seriesIndex]->caption;
    ZBStringW text;
    text.format(L"%s (%s)", word.getChars(), caption.getChars());
    return text;
}

void FCTrendStyle::applyPack(FCSeriesPack const* seriesPack, FCPlotPack const* plotPack)
{
    seriesStyle.applyPack(seriesPack, plotPack);
    seriesStyle.markerMode = kFCShowFirstLast;
}

void FCTrendStyle::applyColorXForm(FCColorXForm& xform)
{
    seriesStyle.applyColorXForm(xform);
}

void FCTrendStyle::scale(float factor)
{
    seriesStyle.scale(factor);
}

void FCTrendStyle::collectFonts(FCFontList& fonts) const
{
    seriesStyle.collectFonts(fonts);
}

void FCTrendStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    seriesStyle.collectBitmaps(bitmaps);
}

// read takes the fields in exactly this order, so a change on one side needs the same change on
// the other.
void FCTrendStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, static_cast<uint32_t>(seriesIndex));
    fcWriteFlag(out, autoName);
    zbWriteStringW(out, name);
    zbWriteLE32(out, static_cast<uint32_t>(kind));
    zbWriteLE32(out, static_cast<uint32_t>(order));
    zbWriteLE32(out, static_cast<uint32_t>(period));
    seriesStyle.write(out);
}

// Fields are stored as they arrive, so a stream that fails midway leaves new values in the earlier
// fields and the old ones in the rest.
void FCTrendStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    int32_t index = 0;
    if (!zbReadLE32(in, &index))
        return;
    seriesIndex = index;
    if (!fcReadFlag(in, &autoName))
        return;
    // The string comes back as the return value, so the stream's own status has to tell whether it
    // was read; name changes only after that.
    ZBStringW text = zbReadStringW(in);
    if (!in.isOK())
        return;
    name = text;
    int32_t k = 0, o = 0, p = 0;
    if (!zbReadLE32(in, &k))
        return;
    kind = k;
    if (!zbReadLE32(in, &o))
        return;
    order = o;
    if (!zbReadLE32(in, &p))
        return;
    period = p;
    seriesStyle.read(in);
    seriesStyle.labelMode = kFCShowEveryNth;
    seriesStyle.defaultLabelStyle.contents = 0;
}

FCDataSeries* FCTrendStyle::buildSeries(FCData* data, bool* usesX)
{
    // Cleared before the first return so the caller gets a defined answer even when no plot style
    // is found.
    if (usesX)
        *usesX = false;
    if (!data || !owner || seriesIndex < 0 || seriesIndex >= data->series.count)
        return nullptr;
    FCDataSeries* source = data->series.data[seriesIndex];
    FCPlotStyle* plot = owner->findPlotStyleBySeries(seriesIndex);
    if (!source || !plot)
        return nullptr;
    bool withX = plot->usesXValues;
    if (usesX)
        *usesX = withX;
    if (source->y.count == 0 || (withX && source->x.count == 0))
        return nullptr;

    // The Y values set the number of points: surplus X values are ignored and absent ones count as
    // missing.
    int n = source->y.values.count;
    NRVector x, y;
    NRIVector valid;
    if (!x.init(n) || !y.init(n) || !valid.init(n))
        return nullptr;
    bool any = false;
    double xmin = 0.0, xmax = 0.0;
    for (int i = 0; i < n; ++i) {
        Value const& yv = source->y.values.data[i];
        bool ok = true;
        if (withX) {
            if (missingAt(source->x, i)) {
                x.data[i] = 0.0;
                // The point is left invalid but its Y is kept, because the moving average still
                // sums it and the polynomial can place it at a substitute X. Storing 0 here would
                // pull both towards zero.
                y.data[i] = yv.missing ? 0.0 : yv.value;
                ok = false;
            } else {
                x.data[i] = source->x.values.data[i].value;
            }
        } else {
            // Categories count from 1, not 0, which keeps ln x defined for the logarithmic and
            // power fits.
            x.data[i] = i + 1;
        }
        if (ok && yv.missing) {
            y.data[i] = 0.0;
            ok = false;
        }
        if (!ok)
            continue;
        y.data[i] = yv.value;
        valid.data[i] = 1;
        // While any is still false, the first valid point sets both bounds, so their initial 0.0
        // never enters the range.
        if (!any || x.data[i] < xmin)
            xmin = x.data[i];
        if (!any || x.data[i] > xmax)
            xmax = x.data[i];
        any = true;
    }
    if (!any)
        return nullptr;

    FCDataSeries* series = new FCDataSeries();
    if (!series)
        return nullptr;
    // Until this succeeds the new series belongs to this method, so a failed fit deletes it
    // instead of handing out an empty one.
    if (!computeCurve(x.data, y.data, valid.data, n, xmin, xmax, source->x, source->y, series->x, series->y,
                      withX)) {
        delete series;
        return nullptr;
    }
    series->caption = autoName ? getLegendText(data) : name;
    series->updateStatistics();
    return series;
}

int FCTrendStyle::computeCurve(double const* x, double const* y, int32_t const* valid, int n, double xmin,
                               double xmax, FCDataValues const& srcX, FCDataValues const& srcY,
                               FCDataValues& outX, FCDataValues& outY, bool usesX)
{
    // Set ahead of the checks, so even a call that makes no curve leaves the marker mode changed.
    seriesStyle.markerMode = kTrendMarkerMode;
    if (kind < kFCTrendMean || kind > kFCTrendMovingAverage || n <= 0)
        return 0;
    // The choice goes by kind, not by the curve finally made: a polynomial that falls back to a
    // line below keeps the smooth line kind.
    seriesStyle.lineKind =
        kind == kFCTrendMean || kind == kFCTrendLinear || kind == kFCTrendMovingAverage ? kFCLineStraight
                                                                                       : kFCLineSmooth;
    Curve curve = {kind, 0.0, 0.0, nullptr};

    switch (kind) {
    case kFCTrendMean: {
        double sum = 0.0;
        int used = 0;
        for (int i = 0; i < n; ++i) {
            if (valid[i]) {
                sum += y[i];
                ++used;
            }
        }
        if (used == 0)
            return 0;
        // Only valid points enter the mean: 2, 4, 9 give 5, drawn as a level line across the X
        // range or repeated for every category.
        double m = sum / used;
        if (usesX)
            return twoPoints(xmin, m, xmax, m, outX, outY) ? 1 : 0;
        if (!sized(outY, n))
            return 0;
        for (int i = 0; i < n; ++i)
            setPresent(outY, i, m);
        return 1;
    }

    case kFCTrendLinear:
        return linearCurve(x, y, valid, n, xmin, xmax, outX, outY, usesX) ? 1 : 0;

    case kFCTrendLogarithmic:
    case kFCTrendPower:
    case kFCTrendExponential: {
        // The line is fitted to the transformed points: ln x for the
        // logarithm and the power, ln y for the power and the exponential.
        bool logX = kind != kFCTrendExponential;
        // Taking logarithms makes these curves straight: y = b x^a becomes ln y = a ln x + ln b,
        // and y = b e^(a x) becomes ln y = a x + ln b.
        bool logY = kind != kFCTrendLogarithmic;
        NRVector tx, ty;
        if (!tx.init(n) || !ty.init(n))
            return 0;
        for (int i = 0; i < n; ++i) {
            if (!valid[i])
                continue;
            // One valid point without a logarithm ends the whole fit rather than being skipped.
            // The negated comparison also catches NaN, for which x > 0 is false.
            if ((logX && !(x[i] > 0.0)) || (logY && !(y[i] > 0.0)))
                return 0;
            tx.data[i] = logX ? std::log(x[i]) : x[i];
            ty.data[i] = logY ? std::log(y[i]) : y[i];
        }
        double slope = 0.0, intercept = 0.0;
        if (!fcLeastSquaresLine(tx.data, ty.data, valid, n, &slope, &intercept))
            return 0;
        curve.a = slope;
        // With ln y fitted, the intercept is ln b and has to be turned back. For an exponential
        // through (1, 2) and (2, 4) the slope is ln 2 and the intercept 0, so b = 1 and the curve
        // is 2^x.
        curve.b = logY ? std::exp(intercept) : intercept;
        if (usesX)
            return sampled(curve, xmin, xmax, outX, outY) ? 1 : 0;
        return perCategory(curve, x, n, outY) ? 1 : 0;
    }

    case kFCTrendPolynomial: {
        // The points fitted: every value whose Y is present; with X values a
        // value without its own X stands at the first X there is (1 without
        // any), counting among the points but not among those with their
        // own x.
        double k = 1.0;
        if (usesX) {
            for (int i = 0; i < n; ++i) {
                if (!curMissingAt(srcX, i)) {
                    k = x[i];
                    break;
                }
            }
        }
        NRVector px, py;
        if (!px.init(n) || !py.init(n))
            return 0;
        // h counts the points packed into px and py without gaps, p those among them that have
        // their own X.
        int h = 0, p = 0;
        for (int i = 0; i < n; ++i) {
            if (curMissingAt(srcY, i))
                continue;
            bool own = !usesX || !curMissingAt(srcX, i);
            px.data[h] = own ? x[i] : k;
            py.data[h] = y[i];
            ++h;
            if (own)
                ++p;
        }
        // Counted up to one value past the degree's need, never past the
        // points with their own x.
        int64_t d = order;
        int64_t m = 0;
        if (h < 2) {
            m = std::min(p, 1);
        } else {
            int distinct = distinctCount(px.data, h);
            if (distinct < 0)
                return 0;
            // The cap d + 2 is formed in 64 bits, so the largest stored order cannot overflow.
            m = std::min<int64_t>(std::min<int64_t>(p, distinct), d + 2);
        }
        // A degree d needs d + 1 distinct points, so the degree drops to what the data supports:
        // order 4 with three of them becomes 2, order 2 with two becomes a line, and a single
        // point fails.
        if (m < d + 1)
            d = m - 1;
        if (d <= 0)
            return 0;
        // The fallback line uses the valid points, not px and py, so points placed at the
        // substitute X have no part in it.
        if (d == 1)
            return linearCurve(x, y, valid, n, xmin, xmax, outX, outY, usesX) ? 1 : 0;

        int size = static_cast<int>(d) + 1;
        NRMatrix a;
        NRVector v, powers;
        if (!a.init(size, size) || !v.init(size) || !powers.init(size))
            return 0;
        // Builds the normal equations: a(i, j) sums x^(i + j - 2) and v(i) sums y x^(i - 1). For x
        // = 1, 2, 3 this gives a(1, 1) = 3, a(2, 1) = 6 and a(2, 2) = 14. Only the lower triangle
        // is summed, as the matrix is symmetric.
        for (int q = 0; q < h; ++q) {
            powers(1) = 1.0;
            for (int j = 2; j <= size; ++j)
                powers(j) = powers(j - 1) * px.data[q];
            for (int i = 1; i <= size; ++i) {
                for (int j = 1; j <= i; ++j)
                    a(i, j) += powers(i) * powers(j);
                v(i) += py.data[q] * powers(i);
            }
        }
        // The elimination reads the full matrix, so the upper triangle is mirrored before it runs.
        for (int i = 1; i <= size; ++i) {
            for (int j = i + 1; j <= size; ++j)
                a(i, j) = a(j, i);
        }
        if (!fcGaussJordan(a, v))
            return 0;
        // The solution has replaced v, with c0 at index 1, which is the order Curve::at expects.
        curve.poly = &v;
        if (usesX)
            return sampled(curve, xmin, xmax, outX, outY) ? 1 : 0;
        return perCategory(curve, x, n, outY) ? 1 : 0;
    }

    default: { // moving average
        int p = period;
        // A period of 1 would merely repeat the source, and one of n or more is refused too.
        if (!(p > 1 && p < n))
            return 0;
        if (usesX && !sized(outX, n))
            return 0;
        if (!sized(outY, n))
            return 0;
        // Each average stands at the last value of its window, so the first p - 1 places stay
        // missing. With period 3 the values 2, 4, 9, 5 give missing, missing, 5, 6.
        for (int j = p - 1; j < n; ++j) {
            double sum = 0.0;
            int used = 0;
            for (int i = j - p + 1; i <= j; ++i) {
                if (!curMissingAt(srcY, i)) {
                    sum += y[i];
                    ++used;
                }
            }
            // The divisor is the number of values present, so 2, missing, 4 averages to 3; a
            // window without any leaves a gap instead of dividing by zero.
            if (used == 0)
                continue;
            setPresent(outY, j, sum / used);
            if (usesX && !curMissingAt(srcX, j))
                setPresent(outX, j, x[j]);
        }
        return 1;
    }
    }
}
