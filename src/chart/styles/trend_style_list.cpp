/*
 * Owns the trends of a plot area and, at a chart build, turns them into generated series.
 * buildTrendSeries gets a series from a trend, adds it to the data, has the owner make a plot
 * style for it and places a pointer to the trend's own seriesStyle in the owner's list. Since that
 * pointer is only lent, trends leaving the list go through destroy, which clears it before the
 * delete. Indices tie the parts together: a style's slot must equal its series' index.
 */
#include "chart/styles/trend_style_list.h"

#include "chart/document/chart_data.h"
#include "chart/layout/element_style_records.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"

namespace {

constexpr int32_t kRecordVersion = 1;

// The smallest stored trend: version, index, flag, an empty name (its
// length word), kind, order, period and the series style's version word.
constexpr int kMinTrendBytes = 4 + 4 + 1 + 4 + 4 + 4 + 4 + 4;

const wchar_t* const kAnimNames[] = {L"None", L"Appear", L"Draw", L"Horizontal Scale", L"Vertical Scale",
                                     L"From Bottom", L"From Top"};

} // namespace

FCTrendStyleList::FCTrendStyleList(FCPlotAreaStyle* owner_)
    : owner(owner_), anim(2), animStart(1.0f), animEnd(3.0f), overlap(75)
{
}

FCTrendStyleList::~FCTrendStyleList()
{
    clear();
}

void FCTrendStyleList::destroy(FCTrendStyle* trend)
{
    // A series style lent for a chart build must not stay behind in the
    // owner's list once its trend is gone.
    if (owner) {
        // The slot is set to null rather than removed, since removing it would shift later styles
        // away from the index of their series.
        ZBTArray<FCSeriesStyle*>& lent = owner->seriesStyles;
        for (int i = 0; i < lent.count; ++i) {
            if (lent.data[i] == &trend->seriesStyle)
                lent.data[i] = nullptr;
        }
    }
    delete trend;
}

void FCTrendStyleList::clear()
{
    for (int i = 0; i < trends.count; ++i) {
        FCTrendStyle* trend = trends.data[i];
        trends.data[i] = nullptr;
        if (trend)
            destroy(trend);
    }
    trends.clear();
}

// The list takes ownership only on success; after -1 the trend still belongs to the caller, as
// read relies on.
int FCTrendStyleList::add(FCTrendStyle* trend)
{
    if (!trend || !trends.append(trend))
        return -1;
    return trends.count - 1;
}

void FCTrendStyleList::removeAt(int index)
{
    if (index < 0 || index >= trends.count)
        return;
    FCTrendStyle* trend = trends.data[index];
    // Taken out first, so the list does not hold a pointer to a deleted trend.
    trends.remove(trend);
    destroy(trend);
}

FCTrendStyle* FCTrendStyleList::findBySeries(int series) const
{
    // The first match wins when several trends share a source series.
    for (int i = 0; i < trends.count; ++i) {
        if (trends.data[i]->seriesIndex == series)
            return trends.data[i];
    }
    return nullptr;
}

ZBStringW FCTrendStyleList::getAnimName(int32_t kind) const
{
    if (kind < 1 || kind > getLastAnimIndex())
        return ZBStringW();
    // Kinds count from 1 and the table from 0, so kind 2 gives "Appear".
    return ZBStringW(kAnimNames[kind - 1]);
}

bool FCTrendStyleList::animNeedsOverlap(int32_t kind) const
{
    return kind == 2 || (kind >= 4 && kind <= 7);
}

void FCTrendStyleList::collectFonts(FCFontList& fonts) const
{
    for (int i = 0; i < trends.count; ++i)
        trends.data[i]->collectFonts(fonts);
}

int fcPlotStyleAllowsTrend(FCPlotStyle* style)
{
    if (!style)
        return 0;
    switch (style->plotType) {
    case kFCPlotColumn:
    case kFCPlotLine:
    case kFCPlotXY:
    case kFCPlotArea:
    case kFCPlotBubble:
        break;
    default:
        return 0;
    }
    bool stacked = false, percent = false;
    // The call delivers both flags, but the answer depends on stacked alone.
    style->getStacked(&stacked, &percent);
    return stacked ? 0 : 1;
}

void FCTrendStyleList::removeInvalid()
{
    int kept = 0;
    for (int i = 0; i < trends.count; ++i) {
        FCTrendStyle* trend = trends.data[i];
        // Without an owner no plot style can be found, so every trend is dropped.
        FCPlotStyle* plot = owner ? owner->findPlotStyleBySeries(trend->seriesIndex) : nullptr;
        if (fcPlotStyleAllowsTrend(plot)) {
            // Survivors move down in place; kept never exceeds i, so no unvisited trend is
            // overwritten. If the second of three is dropped, the third moves to slot 1 and the
            // count becomes 2.
            trends.data[kept++] = trend;
        } else {
            trends.data[i] = nullptr;
            destroy(trend);
        }
    }
    if (kept == 0)
        trends.clear();
    else
        trends.count = kept;
}

int FCTrendStyleList::buildTrendSeries(FCData* data)
{
    if (trends.count == 0 || !data || !owner)
        return 0;
    // A leftover style past the data's series would occupy the slot of the first new series, and
    // the lent style would then not be placed below.
    while (owner->seriesStyles.count > data->series.count)
        owner->removeSeriesStyle(owner->seriesStyles.count - 1);

    int added = 0;
    for (int i = 0; i < trends.count; ++i) {
        FCTrendStyle* trend = trends.data[i];
        bool usesX = false;
        FCDataSeries* series = trend->buildSeries(data, &usesX);
        if (!series)
            continue;
        FCPlotStyle* source = owner->findPlotStyleBySeries(trend->seriesIndex);
        // Until addSeries succeeds the series is still owned here and must be deleted. Afterwards
        // it is the data's, so a later failure undoes it through removeLastSeries.
        if (!source || source->generated || !data->addSeries(series)) {
            delete series;
            continue;
        }
        int index = series->index;
        FCPlotStyle* plot = owner->addGeneratedSeries(index, source->secondaryAxis, usesX ? kFCPlotXY : kFCPlotLine);
        if (!plot) {
            data->removeLastSeries(1);
            continue;
        }
        plot->animStart = animStart;
        plot->animEnd = animEnd;
        plot->overlap = overlap;
        plot->setAnim(anim);

        FCSeriesStyle* style = &trend->seriesStyle;
        style->xErrorBars.display = kFCErrBarNone;
        style->valueErrorBars.display = kFCErrBarNone;
        style->trendIndex = i;
        // The lent style must land at the new series' index: slots of series
        // that have no style yet stay null.
        ZBTArray<FCSeriesStyle*>& list = owner->seriesStyles;
        bool placed = true;
        // With two styles in the list and a new series at index 4, two nulls are appended before
        // the style lands in slot 4.
        while (placed && list.count < index)
            placed = list.append(nullptr);
        if (placed && list.count == index)
            list.append(style);
        ++added;
    }
    return added;
}

void FCTrendStyleList::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, static_cast<uint32_t>(anim));
    fcWriteFloat(out, animStart);
    fcWriteFloat(out, animEnd);
    zbWriteLE32(out, static_cast<uint32_t>(overlap));
    zbWriteLE32(out, static_cast<uint32_t>(trends.count));
    // No null test is needed, because add refuses null trends.
    for (int i = 0; i < trends.count; ++i)
        trends.data[i]->write(out);
}

void FCTrendStyleList::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    // The old trends go before the version is checked, so a rejected record leaves the list empty,
    // while a stream that had already failed leaves it untouched.
    clear();
    if (!fcReadVersion1(in))
        return;
    int32_t kind = 0, lap = 0, n = 0;
    float start = 0.0f, end = 0.0f;
    // Read into locals first, so the animation settings change together or not at all.
    if (!zbReadLE32(in, &kind) || !fcReadFloat(in, &start) || !fcReadFloat(in, &end) || !zbReadLE32(in, &lap))
        return;
    anim = kind;
    // The smaller time becomes the start: a stored 5 and 2 are taken as 2 and 5.
    animStart = start > end ? end : start;
    animEnd = start > end ? start : end;
    overlap = lap;
    if (!zbReadLE32(in, &n) || n <= 0)
        return;
    // Checks the count against the record length before any trend is made. The product is formed
    // in 64 bits, since 100 million trends at 29 bytes come to 2,900,000,000, beyond a 32-bit
    // integer.
    if (!zbCheckRecordLength(in, int64_t(n) * kMinTrendBytes, int64_t(INT32_MAX) * kMinTrendBytes))
        return;
    for (int32_t k = 0; k < n; ++k) {
        FCTrendStyle* trend = new FCTrendStyle(owner);
        if (!trend) {
            in.setError(kZBOSNoMemory);
            return;
        }
        trend->read(in);
        // A trend that was not added is still owned here. The memory error is set only on a stream
        // without an error, so an earlier status survives; trends already added stay in the list.
        if (!in.isOK() || add(trend) < 0) {
            delete trend;
            if (in.isOK())
                in.setError(kZBOSNoMemory);
            return;
        }
    }
}
