#include "chart/document/table_cost.h"

#include "base/double_convert.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"

namespace {

// What one series and one empty value cost in one output.
struct DrawingCost {
    double seriesKB; // kilobytes (1000 bytes) a series of two values holds at the run's peak
    double seriesMs; // milliseconds of CPU time it takes
    double emptyKB;  // kilobytes a value that no cell gives holds
    double emptyUs;  // microseconds it takes
};

// The costs, measured with scripts/measure_memory.py on the release program
// (`make`), at 640 x 480, on a machine of 8 cores shared with other work.
// Series: --series 30000 --styles all (the difference of a run of 30,000
// series of two values and one of 6,000, over the 24,000 between them),
// --series 10000 for the movies that the object limit refuses with 30,000
// series, --series 100000 for columns, bars and stock charts; each row the
// dearest bundled style of its drawing that neither labels its values nor
// draws error bars (those are the two rows below it). Empty values: --empty
// 2000000 (areas 1000000, pies 100000; a pie's movie, which the object limit
// refuses, as its SVG document). Memory is the peak of resident memory,
// time the CPU seconds; the times, which the machine's other work spreads
// by half and more, are the most of those runs and of a run of every
// bundled style at the most series the rule takes (the pies' times come
// from these), rounded up.
// Rows by FCSeriesDrawing, columns by FCTableOutput: picture, SVG, PDF,
// movie.
constexpr DrawingCost kCosts[kFCDrawingCount][kFCOutputCount] = {
    // columns or bars side by side
    {{1.6, 0.02, 0.04, 0.3}, {2.3, 0.02, 0.04, 0.3}, {1.7, 0.02, 0.04, 0.3}, {2.3, 0.02, 0.04, 0.3}},
    // stacked columns or bars
    {{3.0, 0.03, 0.04, 0.3}, {7.2, 0.09, 0.04, 0.3}, {3.0, 0.05, 0.04, 0.3}, {7.0, 0.10, 0.04, 0.3}},
    // lines
    {{4.3, 0.12, 0.04, 0.3}, {13.5, 0.14, 0.04, 0.3}, {4.7, 0.13, 0.04, 0.3}, {10.8, 0.09, 0.04, 0.3}},
    // areas
    {{6.2, 0.10, 0.22, 0.6}, {15.5, 0.15, 0.43, 3.4}, {6.2, 0.05, 0.24, 1.3}, {14.2, 0.10, 0.43, 2.5}},
    // pie rings
    {{14.8, 0.50, 2.9, 7.6}, {30.3, 0.20, 10.9, 72}, {15.8, 0.45, 2.9, 7.7}, {25.7, 0.27, 8.4, 40}},
    // XY series
    {{3.5, 0.06, 0.04, 0.3}, {9.2, 0.05, 0.04, 0.3}, {4.1, 0.08, 0.04, 0.3}, {7.1, 0.07, 0.04, 0.3}},
    // bubble series
    {{5.2, 0.17, 0.04, 0.3}, {7.7, 0.07, 0.04, 0.3}, {5.6, 0.07, 0.04, 0.3}, {7.1, 0.07, 0.04, 0.3}},
    // stock price lines
    {{1.4, 0.01, 0.04, 0.3}, {2.2, 0.01, 0.04, 0.3}, {1.4, 0.01, 0.04, 0.3}, {2.0, 0.03, 0.04, 0.3}},
};

// What one value label adds to its series (column-labels against column,
// with 30,000 and 100,000 series, each labelling its two values), and what
// error bars add to a series of two values (column-error-bars against
// column), by output; the empty values' columns unused.
constexpr DrawingCost kLabelCosts[kFCOutputCount] = {
    {1.3, 0.015, 0, 0}, {5.1, 0.045, 0, 0}, {2.7, 0.16, 0, 0}, {3.9, 0.05, 0, 0}};
constexpr DrawingCost kErrorBarCosts[kFCOutputCount] = {
    {1.7, 0.03, 0, 0}, {3.1, 0.03, 0, 0}, {1.8, 0.04, 0, 0}, {2.7, 0.02, 0, 0}};

// What a category costs that no value of the table gives, beyond its empty
// values: its numbered title, its place on the axis (a table of one series
// over categories only the program names, against its empty values: the
// most of columns, lines, XY points, bubbles and stock days, in every
// output alike; measured with --categories 2000000). Categories that
// values give are in the figures per value. Kilobytes and microseconds.
constexpr double kBareCategoryKB = 0.1;
constexpr double kBareCategoryUs = 0.15;

// Labels a series shows at most where its style leaves the choice to the
// plots (some fifty).
constexpr int64_t kLabelsPerSeries = 50;

// What every run costs whatever its data: the program, its fonts, the style
// and a picture's pixels.
constexpr double kFixedMegabytes = 20;
constexpr double kFixedSeconds = 0.1;

// The bound the estimate is held to: the run's 500 MB and 10 s less a
// margin for the estimate's error (its costs are measured with series of
// two values) and, for the time, a machine half as fast as the one
// measured on.
constexpr double kMostMegabytes = 400;
constexpr double kMostSeconds = 5;

// An output for a message, and any of them last.
wchar_t const* const kOutputNames[kFCOutputCount + 1] = {L"as a picture", L"as an SVG document", L"as a PDF document",
                                                         L"as a movie", L"in every output"};
// A chart drawn that way, and its series in the plural.
wchar_t const* const kChartNames[kFCDrawingCount] = {
    L"a column chart", L"a stacked column chart", L"a line chart", L"an area chart",
    L"a pie chart",    L"an XY chart",            L"a bubble chart", L"a stock chart"};
wchar_t const* const kSeriesNames[kFCDrawingCount] = {L"columns",   L"stacked columns", L"lines",
                                                      L"areas",     L"pie rings",       L"XY series",
                                                      L"bubble series", L"stock series"};

// One part of an estimate: its count and what each of them costs.
struct Part {
    int drawing;      // the FCSeriesDrawing it belongs to
    bool empty;       // empty values rather than series
    double count;     // series or empty values
    double megabytes; // of them all
    double seconds;   // of them all
};

// Labels shown by series of count categories that label their values.
double labelsPerSeries(int64_t categories)
{
    return double(categories < kLabelsPerSeries ? categories : kLabelsPerSeries);
}

// The parts of size in output (a known one): the series of each drawing
// with their labels and error bars, then the empty values, charged at the
// dearest drawing among those present, with the categories that no given
// value can reach (at least the categories less the values given).
// Returns how many were filled into parts, which holds kFCDrawingCount + 1.
int partsOf(FCTableSize const& size, int output, Part* parts)
{
    int n = 0;
    int dearestEmpty = -1;
    for (int d = 0; d < kFCDrawingCount; ++d) {
        if (size.drawn[d] <= 0)
            continue;
        DrawingCost const& cost = kCosts[d][output];
        DrawingCost const& label = kLabelCosts[output];
        DrawingCost const& bars = kErrorBarCosts[output];
        double series = double(size.drawn[d]);
        double labels = double(size.labelled[d]) * labelsPerSeries(size.categories);
        double barred = double(size.barred[d]);
        parts[n++] = {d, false, series,
                      (series * cost.seriesKB + labels * label.seriesKB + barred * bars.seriesKB) / 1000.0,
                      (series * cost.seriesMs + labels * label.seriesMs + barred * bars.seriesMs) / 1000.0};
        if (dearestEmpty < 0 || cost.emptyKB > kCosts[dearestEmpty][output].emptyKB)
            dearestEmpty = d;
    }
    int64_t empty = size.valueCount - size.givenValues;
    if (empty > 0 && dearestEmpty >= 0) {
        DrawingCost const& cost = kCosts[dearestEmpty][output];
        int64_t bare = size.categories - size.givenValues;
        double bareCategories = bare > 0 ? double(bare) : 0;
        parts[n++] = {dearestEmpty, true, double(empty),
                      (double(empty) * cost.emptyKB + bareCategories * kBareCategoryKB) / 1000.0,
                      (double(empty) * cost.emptyUs + bareCategories * kBareCategoryUs) / 1000000.0};
    }
    return n;
}

FCTableCost costOf(FCTableSize const& size, int output)
{
    Part parts[kFCDrawingCount + 1];
    int n = partsOf(size, output, parts);
    FCTableCost total;
    total.megabytes = kFixedMegabytes;
    total.seconds = kFixedSeconds;
    for (int i = 0; i < n; ++i) {
        total.megabytes += parts[i].megabytes;
        total.seconds += parts[i].seconds;
    }
    return total;
}

bool withinBound(FCTableCost const& cost)
{
    return cost.megabytes <= kMostMegabytes && cost.seconds <= kMostSeconds;
}

// The most n for which a cost of constant + n x slope stays within the
// bound (-1 where constant alone passes it).
double mostWithin(FCTableCost const& constant, FCTableCost const& slope)
{
    double most = 1e300;
    if (slope.megabytes > 0)
        most = (kMostMegabytes - constant.megabytes) / slope.megabytes;
    if (slope.seconds > 0 && (kMostSeconds - constant.seconds) / slope.seconds < most)
        most = (kMostSeconds - constant.seconds) / slope.seconds;
    return most < 0 ? -1 : most;
}

// The part of an estimate a refusal names and the most of it an output
// takes.
struct Refusal {
    int output = -1;
    Part part = {};
    int64_t most = 0;
};

// The part of size that weighs most against the bound in output (a known
// one, in which size passes the bound) and the most of it output takes:
// of series of a drawing, the most of them that charts beside the other
// series, each keeping its share of the empty values; of empty values, the
// most that chart beside the series. Where the rest leaves no room, the
// most the part takes alone.
Refusal refusalIn(FCTableSize const& size, int output)
{
    Part parts[kFCDrawingCount + 1];
    int n = partsOf(size, output, parts);
    Refusal refusal;
    refusal.output = output;
    if (n == 0)
        return refusal;
    auto weight = [](Part const& part) {
        double m = part.megabytes / (kMostMegabytes - kFixedMegabytes);
        double s = part.seconds / (kMostSeconds - kFixedSeconds);
        return m > s ? m : s;
    };
    // The empty values' part, the last when there is one, and its cost by
    // the value.
    Part const* empty = parts[n - 1].empty ? &parts[n - 1] : nullptr;
    FCTableCost perEmpty;
    FCTableCost series; // the series' parts with the fixed cost
    series.megabytes = kFixedMegabytes;
    series.seconds = kFixedSeconds;
    for (int i = 0; i < n; ++i) {
        if (!parts[i].empty) {
            series.megabytes += parts[i].megabytes;
            series.seconds += parts[i].seconds;
        }
    }
    if (empty) {
        perEmpty.megabytes = empty->megabytes / empty->count;
        perEmpty.seconds = empty->seconds / empty->count;
    }
    // The empty values are named where they weigh most and the series
    // alone leave room for some of them.
    int heaviest = -1;
    for (int i = 0; i < n; ++i) {
        if (parts[i].empty && !withinBound(series))
            continue;
        if (heaviest < 0 || weight(parts[i]) > weight(parts[heaviest]))
            heaviest = i;
    }
    Part const& part = parts[heaviest];
    FCTableCost constant;
    constant.megabytes = kFixedMegabytes;
    constant.seconds = kFixedSeconds;
    FCTableCost slope;
    if (part.empty) {
        constant = series;
        slope = perEmpty;
    } else {
        double shareOfEmpty = empty ? empty->count / double(size.series) : 0;
        for (int i = 0; i < n; ++i) {
            if (i == heaviest || parts[i].empty)
                continue;
            constant.megabytes += parts[i].megabytes + parts[i].count * shareOfEmpty * perEmpty.megabytes;
            constant.seconds += parts[i].seconds + parts[i].count * shareOfEmpty * perEmpty.seconds;
        }
        slope.megabytes = part.megabytes / part.count + shareOfEmpty * perEmpty.megabytes;
        slope.seconds = part.seconds / part.count + shareOfEmpty * perEmpty.seconds;
    }
    double most = mostWithin(constant, slope);
    if (most < 1) {
        FCTableCost fixed;
        fixed.megabytes = kFixedMegabytes;
        fixed.seconds = kFixedSeconds;
        most = mostWithin(fixed, slope);
    }
    // Below the part's count, which passes the bound.
    refusal.part = part;
    refusal.most = zbDoubleToInt64(most < part.count ? most : part.count - 1);
    refusal.most = refusal.most < 0 ? 0 : refusal.most;
    return refusal;
}

} // namespace

FCSeriesDrawing fcSeriesDrawing(FCPlotStyle const* plot)
{
    if (!plot)
        return kFCDrawColumns;
    switch (plot->plotType) {
    case kFCPlotColumn:
    case kFCPlotBar: {
        bool stacked = false;
        bool percent = false;
        plot->getStacked(&stacked, &percent);
        return stacked || percent ? kFCDrawStackedColumns : kFCDrawColumns;
    }
    case kFCPlotLine:
        return fcIsStockPlot(plot) ? kFCDrawStock : kFCDrawLines;
    case kFCPlotArea:
        return kFCDrawAreas;
    case kFCPlotPie:
        return kFCDrawPieRings;
    case kFCPlotXY:
        return kFCDrawXY;
    case kFCPlotBubble:
        return kFCDrawBubbles;
    default:
        return kFCDrawColumns;
    }
}

void fcSeriesMarks(FCPlotAreaStyle const* area, int series, bool* labelled, bool* barred)
{
    *labelled = false;
    *barred = false;
    int count = area ? area->seriesStyles.count : 0;
    if (count == 0 || series < 0)
        return;
    // A series past the styles takes a copy of the one its place in the
    // cycle of the styles given names (FCPlotAreaStyle::ensureSeriesStyles).
    int from = series;
    if (from >= count) {
        from = area->baseSeriesCount >= 1 ? series % area->baseSeriesCount : 0;
        if (from >= count)
            from = count - 1;
    }
    FCSeriesStyle const* style = area->seriesStyles.data[from];
    if (!style)
        return;
    *barred = style->valueErrorBars.display != kFCErrBarNone || style->xErrorBars.display != kFCErrBarNone;
    if (style->labelMode == kFCShowNone)
        return;
    *labelled = style->defaultLabelStyle.contents != 0;
    for (int k = 0; k < style->labelStyles.count && !*labelled; ++k)
        *labelled = style->labelStyles.data[k] && style->labelStyles.data[k]->contents != 0;
}

FCTableCost fcTableCost(FCTableSize const& size, FCTableOutput output)
{
    if (output != kFCOutputUnknown)
        return costOf(size, output);
    // The dearest output in each measure.
    FCTableCost dearest;
    for (int o = 0; o < kFCOutputCount; ++o) {
        FCTableCost cost = costOf(size, o);
        dearest.megabytes = cost.megabytes > dearest.megabytes ? cost.megabytes : dearest.megabytes;
        dearest.seconds = cost.seconds > dearest.seconds ? cost.seconds : dearest.seconds;
    }
    return dearest;
}

ZBStringW fcTableTooLarge(FCTableSize const& size, FCTableOutput output)
{
    if (withinBound(fcTableCost(size, output)))
        return ZBStringW();
    // The part that weighs most against the bound in each output the table
    // passes it in (the one given, or any), and the most of it that output
    // takes: the message names the least, series before empty values.
    Refusal refusal;
    for (int o = 0; o < kFCOutputCount; ++o) {
        if ((output != kFCOutputUnknown && o != output) || withinBound(costOf(size, o)))
            continue;
        Refusal in = refusalIn(size, o);
        if (refusal.output < 0 || (refusal.part.empty && !in.part.empty)
            || (refusal.part.empty == in.part.empty && in.most < refusal.most))
            refusal = in;
    }
    Part const& part = refusal.part;
    long long most = static_cast<long long>(refusal.most);
    wchar_t const* where = kOutputNames[output == kFCOutputUnknown ? kFCOutputCount : output];
    if (part.empty)
        return zbFormatW(L"its %lld series over %lld categories leave %lld of their values empty, more than the %lld "
                         L"empty values %ls is drawn with %ls",
                         static_cast<long long>(size.series), static_cast<long long>(size.categories),
                         static_cast<long long>(size.valueCount - size.givenValues), most, kChartNames[part.drawing],
                         where);
    long long count = static_cast<long long>(size.drawn[part.drawing]);
    if (count == size.series)
        return zbFormatW(L"it makes %lld series, more than the %lld %ls is drawn with %ls", count, most,
                         kChartNames[part.drawing], where);
    return zbFormatW(L"it makes %lld series, %lld of them %ls, more than the %lld a chart is drawn with %ls",
                     static_cast<long long>(size.series), count, kSeriesNames[part.drawing], most, where);
}
