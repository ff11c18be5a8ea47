/*
 * Holds the look of a chart's plot area and copies, scales, recolours and searches the series,
 * plot and trend styles under it. Series styles are listed by series number, and plot styles name
 * the series they draw by the same numbers. ensureSeriesStyles may point several entries at one
 * series style, whose shareCount is the number of holders beyond the first. disposeSeriesStyle
 * gives up one holder at a time, and ownSeriesStyle has to come before a change meant for one
 * entry alone. Series entries may be null, while the plot style list is expected to hold no null.
 */
#include "chart/layout/plot_area_style.h"

#include "base/number_printer_params.h"
#include "chart/document/chart_area_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style_list.h"

namespace {

// Appends only an lcid not yet listed, so the order of first appearance is kept.
void addLocale(ZBTArray<int>& locales, int32_t lcid)
{
    for (int i = 0; i < locales.count; ++i) {
        if (locales.data[i] == lcid)
            return;
    }
    locales.append(lcid);
}

// Merges the times (s, e) into the span found so far.
void widen(float s, float e, bool* found, float* start, float* end)
{
    // Times (0.2, 0.5) followed by (0.1, 0.4) give the span (0.1, 0.5). Until found is set, start
    // and end are not read, only written.
    if (*found) {
        if (s < *start)
            *start = s;
        if (e > *end)
            *end = e;
    } else {
        *start = s;
        *end = e;
        *found = true;
    }
}

// Calls change once on every series style of the list: a style that
// several entries share changes once, as each entry's own copy would.
template <class Change>
void changeEachSeriesStyle(ZBTArray<FCSeriesStyle*>& list, Change change)
{
    bool marked = false;
    for (int i = 0; i < list.count; ++i) {
        FCSeriesStyle* style = list.data[i];
        // A set mark means an earlier entry already led to this style. Without the test, scaling
        // by 2 a style held by three entries would scale it by 8.
        if (!style || style->walked)
            continue;
        change(*style);
        // Only a shared style can turn up again, so the others need no mark.
        if (style->shareCount > 0) {
            style->walked = true;
            marked = true;
        }
    }
    // The marks live in the styles themselves and have to be gone before returning, or the next
    // walk would pass over these styles.
    for (int i = 0; marked && i < list.count; ++i) {
        if (list.data[i])
            list.data[i]->walked = false;
    }
}

} // namespace

FCPlotAreaStyle::FCPlotAreaStyle()
    : chartStyle(nullptr), animKind(1), animStart(0.0f), animEnd(0.25f), baseSeriesCount(0), trends(nullptr)
{
    // Only the second set of grid lines is switched off here; the first keeps the defaults of its
    // own type.
    gridLines[1].majorLines = false;
    gridLines[1].minorLines = false;
    trends = new FCTrendStyleList(this);
}

// Delegating first gives this record its own trend list, which the assignment then fills; the
// assignment skips trends when that list is null.
FCPlotAreaStyle::FCPlotAreaStyle(FCPlotAreaStyle const& other) : FCPlotAreaStyle()
{
    *this = other;
}

FCPlotAreaStyle::~FCPlotAreaStyle()
{
    // Series styles have to go before the trend list is deleted: an entry may be a style lent by a
    // trend, and disposeSeriesStyle needs the list to recognise it and leave it alone.
    clearPlotStyles();
    clearSeriesStyles();
    delete trends;
    trends = nullptr;
}

bool FCPlotAreaStyle::isTrendSeriesStyle(FCSeriesStyle const* style) const
{
    // Only a trend build gives a series style a trend index, and only to
    // the trends' own styles: every other style is ruled out at once, and a
    // lent one is found at its index unless the list changed since.
    if (!style || !trends || style->trendIndex < 0)
        return false;
    int i = style->trendIndex;
    // Styles are told apart by address, because a trend's series style is a member of the trend
    // itself and is not allocated separately.
    if (i < trends->trends.count && &trends->trends.data[i]->seriesStyle == style)
        return true;
    for (int k = 0; k < trends->trends.count; ++k) {
        if (&trends->trends.data[k]->seriesStyle == style)
            return true;
    }
    return false;
}

// Gives up one entry's hold on a style. With three holders shareCount is 2: two calls bring it to
// 0 and the third deletes the style. Callers take the pointer out of the list themselves. Null and
// styles lent by a trend are left untouched.
void FCPlotAreaStyle::disposeSeriesStyle(FCSeriesStyle* style)
{
    if (!style || isTrendSeriesStyle(style))
        return;
    if (style->shareCount > 0)
        --style->shareCount;
    else
        delete style;
}

// Tells whether pointing at source gives the same result as the copy ensureSeriesStyles would
// make, so that the copy can be saved.
bool FCPlotAreaStyle::isShareableSource(FCSeriesStyle const* source) const
{
    // A copy is made with this record as its owner, without a trend index,
    // keeps every list but drops a cycle's null entries, and without varying
    // colours drops the per-value value and label styles.
    if (!source || source->owner != this || source->trendIndex >= 0)
        return false;
    // Per-value styles stand in the way only without varying colours, since only then does
    // ensureSeriesStyles clear them from the copy.
    if (!source->varyColors && (source->valueStyles.count > 0 || source->labelStyles.count > 0))
        return false;
    for (int k = 0; k < source->colorCycle.count; ++k) {
        if (!source->colorCycle.data[k])
            return false;
    }
    return true;
}

// Makes a deep copy, except that chartStyle stays as it is, so this record remains attached to its
// own chart. Self-assignment has to leave early because the lists are emptied before the other
// record's are read.
FCPlotAreaStyle& FCPlotAreaStyle::operator=(FCPlotAreaStyle const& other)
{
    if (this == &other)
        return *this;
    border = other.border;
    fill = other.fill;
    gridLines[0] = other.gridLines[0];
    gridLines[1] = other.gridLines[1];
    vAxis1Style = other.vAxis1Style;
    vAxis2Style = other.vAxis2Style;
    hAxis1Style = other.hAxis1Style;
    hAxis2Style = other.hAxis2Style;
    animKind = other.animKind;
    animStart = other.animStart;
    animEnd = other.animEnd;
    baseSeriesCount = other.baseSeriesCount;

    // This comes before the trends are cleared below, since disposal looks up lent styles in the
    // trend list as it still stands.
    clearSeriesStyles();
    if (other.seriesStyles.count > 0) {
        seriesStyles.setSize(other.seriesStyles.count);
        // Sharing is not carried over: each entry with a source gets a separate copy. Null entries
        // stay null, so every style keeps its series number.
        for (int i = 0; i < seriesStyles.count; ++i) {
            FCSeriesStyle const* source = other.seriesStyles.data[i];
            FCSeriesStyle* copy = source ? new FCSeriesStyle(this) : nullptr;
            if (copy)
                *copy = *source;
            seriesStyles.data[i] = copy;
        }
    }

    clearPlotStyles();
    for (int i = 0; i < other.plotStyles.count; ++i) {
        FCPlotStyle const* source = other.plotStyles.data[i];
        // The new plot style is created with the source's type, so that copyFrom works between two
        // styles of one kind. One that cannot be created is left out and the rest move up.
        FCPlotStyle* copy = fcCreatePlotStyle(this, source->plotType);
        if (!copy)
            continue;
        copy->copyFrom(*source);
        if (!plotStyles.append(copy))
            delete copy;
    }

    if (trends) {
        trends->clear();
        if (other.trends) {
            // The list's own animation is part of the record, so a full copy
            // takes it along with the trend lines.
            trends->anim = other.trends->anim;
            trends->animStart = other.trends->animStart;
            trends->animEnd = other.trends->animEnd;
            trends->overlap = other.trends->overlap;
            for (int i = 0; i < other.trends->trends.count; ++i) {
                FCTrendStyle* copy = new FCTrendStyle(this);
                if (!copy)
                    continue;
                *copy = *other.trends->trends.data[i];
                // A negative result means the list did not take the trend, which then still has to
                // be deleted here.
                if (trends->add(copy) < 0)
                    delete copy;
            }
        }
    }
    return *this;
}

// The format belongs to the chart area style; the result is null while no chart is attached.
ZBNumberPrinterParams* FCPlotAreaStyle::getNumberFormat() const
{
    return chartStyle ? chartStyle->numberFormat : nullptr;
}

// Without a chart it returns false and leaves width and height unwritten.
bool FCPlotAreaStyle::getChartSize(int32_t* width, int32_t* height) const
{
    if (!chartStyle)
        return false;
    *width = chartStyle->width;
    *height = chartStyle->height;
    return true;
}

// Gives 0 when there is no chart or the chart has no number format.
int32_t FCPlotAreaStyle::getLocale() const
{
    ZBNumberPrinterParams* params = getNumberFormat();
    return params ? params->lcid : 0;
}

void FCPlotAreaStyle::prepare(FGLib* lib)
{
    border.prepare(lib);
    fill.prepare(lib);
    hAxis1Style.prepare(lib);
    hAxis2Style.prepare(lib);
    vAxis1Style.prepare(lib);
    vAxis2Style.prepare(lib);
    gridLines[0].prepare(lib);
    gridLines[1].prepare(lib);
    for (int i = 0; i < plotStyles.count; ++i)
        plotStyles.data[i]->prepare(lib);
    // Goes through the marking walk, so a style held by several entries is prepared once.
    changeEachSeriesStyle(seriesStyles, [&](FCSeriesStyle& style) { style.prepare(lib); });
}

// Finds the earliest start and latest end over the area, the axes and the plot styles. Either
// pointer may be null, and nothing is written when no part has times. The trend list's own times
// are not counted.
bool FCPlotAreaStyle::getAnimTimes(float* start, float* end) const
{
    bool found = false;
    float s = 0.0f, e = 0.0f;
    // Kind 1, which is also the constructor's setting, adds no times for the area itself.
    if (animKind != 1)
        widen(animStart, animEnd, &found, &s, &e);
    FCAxisStyle const* axes[] = {&hAxis1Style, &hAxis2Style, &vAxis1Style, &vAxis2Style};
    for (FCAxisStyle const* axis : axes) {
        float as = 0.0f, ae = 0.0f;
        // An axis that is not in use is left out even if it has times set, so it cannot stretch
        // the span.
        if (axis->inUse && axis->getAnimTimes(&as, &ae))
            widen(as, ae, &found, &s, &e);
    }
    for (int i = 0; i < plotStyles.count; ++i) {
        float ps = 0.0f, pe = 0.0f;
        if (plotStyles.data[i]->getAnimTimes(&ps, &pe))
            widen(ps, pe, &found, &s, &e);
    }
    if (found) {
        if (start)
            *start = s;
        if (end)
            *end = e;
    }
    return found;
}

void FCPlotAreaStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine(border);
    xform.applyToFill(fill);
    gridLines[0].applyColorXForm(xform);
    gridLines[1].applyColorXForm(xform);
    hAxis1Style.applyColorXForm(xform);
    hAxis2Style.applyColorXForm(xform);
    vAxis1Style.applyColorXForm(xform);
    vAxis2Style.applyColorXForm(xform);
    // The walk matters here because a transform applied again to a shared style would start from
    // colours it had already changed.
    changeEachSeriesStyle(seriesStyles, [&](FCSeriesStyle& style) { style.applyColorXForm(xform); });
    for (int i = 0; i < plotStyles.count; ++i)
        plotStyles.data[i]->applyColorXForm(&xform);
    if (trends) {
        for (int i = 0; i < trends->trends.count; ++i)
            trends->trends.data[i]->applyColorXForm(xform);
    }
}

// Applies the factor to the styles in place; the area's fill is left as it is.
void FCPlotAreaStyle::scale(float factor)
{
    border.scale(factor);
    gridLines[0].scale(factor);
    gridLines[1].scale(factor);
    hAxis1Style.scale(factor);
    hAxis2Style.scale(factor);
    vAxis1Style.scale(factor);
    vAxis2Style.scale(factor);
    changeEachSeriesStyle(seriesStyles, [&](FCSeriesStyle& style) { style.scale(factor); });
    for (int i = 0; i < plotStyles.count; ++i)
        plotStyles.data[i]->scale(factor);
    if (trends) {
        for (int i = 0; i < trends->trends.count; ++i)
            trends->trends.data[i]->scale(factor);
    }
}

// onlyShown narrows the axes alone, to those in use; fonts of series, plots and trends are
// collected either way.
void FCPlotAreaStyle::collectFonts(FCFontList& fonts, bool onlyShown) const
{
    FCAxisStyle const* axes[] = {&hAxis1Style, &hAxis2Style, &vAxis1Style, &vAxis2Style};
    for (FCAxisStyle const* axis : axes) {
        if (!onlyShown)
            axis->collectFonts(fonts, 0);
        else if (axis->inUse)
            axis->collectFonts(fonts, 1);
    }
    // This walk only reads, so it sets no marks and asks a shared style once for each entry
    // holding it.
    for (int i = 0; i < seriesStyles.count; ++i) {
        if (seriesStyles.data[i])
            seriesStyles.data[i]->collectFonts(fonts);
    }
    for (int i = 0; i < plotStyles.count; ++i)
        plotStyles.data[i]->collectFonts(&fonts);
    if (trends)
        trends->collectFonts(fonts);
}

void FCPlotAreaStyle::collectBitmaps(ZBTArray<int>& ids) const
{
    fill.collectBitmaps(ids);
    for (int i = 0; i < seriesStyles.count; ++i) {
        if (seriesStyles.data[i])
            seriesStyles.data[i]->collectBitmaps(ids);
    }
    for (int i = 0; i < plotStyles.count; ++i)
        plotStyles.data[i]->collectBitmaps(&ids);
    if (trends) {
        for (int i = 0; i < trends->trends.count; ++i)
            trends->trends.data[i]->collectBitmaps(ids);
    }
}

// Vertical axes come first, then horizontal ones, then the series, behind whatever the caller's
// list already holds.
void FCPlotAreaStyle::collectLocales(ZBTArray<int>& locales) const
{
    addLocale(locales, vAxis1Style.numberFormat.lcid);
    addLocale(locales, vAxis2Style.numberFormat.lcid);
    addLocale(locales, hAxis1Style.numberFormat.lcid);
    addLocale(locales, hAxis2Style.numberFormat.lcid);
    for (int i = 0; i < seriesStyles.count; ++i) {
        if (seriesStyles.data[i])
            seriesStyles.data[i]->collectLocales(locales);
    }
}

// If several plot styles list the series, the first in order wins. mapSeriesToPlotStyles follows
// the same rule and spares repeated searches when many series are looked up.
FCPlotStyle* FCPlotAreaStyle::findPlotStyleBySeries(int series) const
{
    for (int i = 0; i < plotStyles.count; ++i) {
        FCPlotStyle* plot = plotStyles.data[i];
        for (int k = 0; k < plot->seriesIndices.count; ++k) {
            if (plot->seriesIndices.data[k] == series)
                return plot;
        }
    }
    return nullptr;
}

// Fills holders with one plot style per series number, null where none lists it. For count 3 and
// plots A listing 0, 2 and B listing 2, 1, the result is A, B, A. A count of 0 or less gives an
// empty list and true; false means the list could not be sized.
bool FCPlotAreaStyle::mapSeriesToPlotStyles(int count, ZBTArray<FCPlotStyle*>& holders) const
{
    holders.clear();
    if (count <= 0)
        return true;
    holders.setSize(count);
    if (holders.count != count)
        return false;
    // The loop below takes a non-null entry as already held, so every entry has to start as null.
    for (int i = 0; i < count; ++i)
        holders.data[i] = nullptr;
    // The first plot style in order that lists a series holds it.
    for (int p = 0; p < plotStyles.count; ++p) {
        FCPlotStyle* plot = plotStyles.data[p];
        for (int k = 0; k < plot->seriesIndices.count; ++k) {
            int series = plot->seriesIndices.data[k];
            // Indices outside 0 to count - 1 are passed over, since a plot may list series beyond
            // those asked for.
            if (series >= 0 && series < count && !holders.data[series])
                holders.data[series] = plot;
        }
    }
    return true;
}

FCPlotStyle* FCPlotAreaStyle::findPlotStyleByType(int32_t type) const
{
    for (int i = 0; i < plotStyles.count; ++i) {
        if (plotStyles.data[i]->plotType == type)
            return plotStyles.data[i];
    }
    return nullptr;
}

FCPlotStyle* FCPlotAreaStyle::findPlotStyleByTypeAndAxis(int32_t type, bool onSecondaryAxis) const
{
    for (int i = 0; i < plotStyles.count; ++i) {
        FCPlotStyle* plot = plotStyles.data[i];
        if (plot->plotType == type && plot->secondaryAxis == onSecondaryAxis)
            return plot;
    }
    return nullptr;
}

FCPlotStyle* FCPlotAreaStyle::findPlotStyleForChartType(int32_t chartType, int32_t subType) const
{
    int32_t type = fcChartTypeToPlotTypeOrLine(chartType);
    // A percent style counts as stacked in the comparison below, so only stacked against plain is
    // told apart.
    bool wantStacked = fcIsStackedSubType(subType) != 0;
    if (plotStyles.count == 0 || plotStyles.data[0]->plotType != type)
        return nullptr;
    // Only the unbroken run of matching types at the front is searched. With a plain and then a
    // stacked style of the type in front, a stacked subtype gives the second; a match behind a
    // style of another type is not found.
    for (int i = 0; i < plotStyles.count && plotStyles.data[i]->plotType == type; ++i) {
        bool stacked = false, percent = false;
        plotStyles.data[i]->getStacked(&stacked, &percent);
        if ((stacked || percent) == wantStacked)
            return plotStyles.data[i];
    }
    return nullptr;
}

// Also true when there are no plot styles at all.
bool FCPlotAreaStyle::isPieOnly() const
{
    return !hasNonPiePlot();
}

bool FCPlotAreaStyle::hasNonPiePlot() const
{
    for (int i = 0; i < plotStyles.count; ++i) {
        if (plotStyles.data[i]->plotType != kFCPlotPie)
            return true;
    }
    return false;
}

// Looks the trend up by series number, unlike getTrendStyleSeriesStyle, which takes a position in
// the trend list. Both return a pointer into the trend, which lasts no longer than the trend does
// and must not be deleted by the caller.
FCSeriesStyle* FCPlotAreaStyle::getTrendSeriesStyle(int series) const
{
    FCTrendStyle* trend = trends ? trends->findBySeries(series) : nullptr;
    return trend ? &trend->seriesStyle : nullptr;
}

FCSeriesStyle* FCPlotAreaStyle::getTrendStyleSeriesStyle(int i) const
{
    if (!trends || i < 0 || i >= trends->trends.count)
        return nullptr;
    return &trends->trends.data[i]->seriesStyle;
}

FCPlotStyle* FCPlotAreaStyle::addGeneratedSeries(int series, bool onSecondaryAxis, int32_t type)
{
    for (int i = 0; i < plotStyles.count; ++i) {
        FCPlotStyle* plot = plotStyles.data[i];
        // Only generated plots are reused. A matching plot without the flag is passed over,
        // because removeGeneratedPlots deletes flagged plots whole, along with the styles of the
        // series they list.
        if (plot->generated && plot->plotType == type && plot->secondaryAxis == onSecondaryAxis)
            return plot->seriesIndices.append(series) ? plot : nullptr;
    }
    FCPlotStyle* plot = fcCreatePlotStyle(this, type);
    if (!plot)
        return nullptr;
    plot->generated = true;
    plot->secondaryAxis = onSecondaryAxis;
    if (!plot->seriesIndices.append(series) || !plotStyles.append(plot)) {
        // Whichever append failed, the plot is not in plotStyles and has no other owner.
        delete plot;
        return nullptr;
    }
    return plot;
}

// Closes up the kept plots in place and in order, and disposes of the generated ones with their
// series styles.
void FCPlotAreaStyle::removeGeneratedPlots()
{
    int kept = 0;
    for (int i = 0; i < plotStyles.count; ++i) {
        FCPlotStyle* plot = plotStyles.data[i];
        if (!plot->generated) {
            plotStyles.data[kept++] = plot;
            continue;
        }
        for (int k = 0; k < plot->seriesIndices.count; ++k) {
            int s = plot->seriesIndices.data[k];
            if (s >= 0 && s < seriesStyles.count) {
                FCSeriesStyle* style = seriesStyles.data[s];
                // The entry becomes null instead of being taken out, so that the series after it
                // keep their numbers.
                seriesStyles.data[s] = nullptr;
                disposeSeriesStyle(style);
            }
        }
        delete plot;
    }
    if (kept == 0)
        plotStyles.clear();
    else
        plotStyles.count = kept;

    // Only nulls at the end are cut off. If series 3 and 4 of five were generated the count
    // becomes 3; if only series 1 was, a null stays at 1.
    while (seriesStyles.count > 0 && !seriesStyles.data[seriesStyles.count - 1])
        --seriesStyles.count;
    if (seriesStyles.count == 0)
        seriesStyles.clear();
}

// Moves a series to a plot style of the same type on the other axis, making one if needed. Returns
// false with the series still in its old plot when it has no holder, the holder uses neither axis,
// it is already there or memory runs out. Callers should look plot styles up again afterwards, as
// the old holder may be deleted.
bool FCPlotAreaStyle::moveSeriesToAxis(int series, bool onSecondaryAxis)
{
    if (series < 0)
        return false;
    FCPlotStyle* holder = findPlotStyleBySeries(series);
    if (!holder || (!holder->usesHorizontalAxis && !holder->usesVerticalAxis)
        || holder->secondaryAxis == onSecondaryAxis)
        return false;
    FCPlotStyle* target = findPlotStyleByTypeAndAxis(holder->plotType, onSecondaryAxis);
    bool made = false;
    if (!target) {
        target = fcCreatePlotStyle(this, holder->plotType);
        if (!target)
            return false;
        target->copyFrom(*holder);
        // A new target takes over the holder's look but none of its series; only the moved one is
        // added below.
        target->seriesIndices.clear();
        target->secondaryAxis = onSecondaryAxis;
        if (!plotStyles.append(target)) {
            delete target;
            return false;
        }
        made = true;
    }
    // The series joins the target before it leaves the holder, so a failed append loses nothing.
    // Only a target made by this call is undone; an existing one stays.
    if (!target->seriesIndices.append(series)) {
        if (made) {
            plotStyles.remove(target);
            delete target;
        }
        return false;
    }
    holder->removeSeries(series);
    // A plot style left without series is dropped from the list.
    if (holder->seriesIndices.count == 0) {
        plotStyles.remove(holder);
        delete holder;
    }
    return true;
}

// Takes the style off the list without deleting it, so the caller becomes responsible for it.
void FCPlotAreaStyle::detachPlotStyle(FCPlotStyle* style)
{
    plotStyles.remove(style);
}

void FCPlotAreaStyle::clearPlotStyles()
{
    zbDestroyTArray(plotStyles);
}

void FCPlotAreaStyle::clearSeriesStyles()
{
    for (int i = 0; i < seriesStyles.count; ++i) {
        FCSeriesStyle* style = seriesStyles.data[i];
        // The pointer leaves the list before the style is disposed of, so no entry refers to a
        // deleted style.
        seriesStyles.data[i] = nullptr;
        disposeSeriesStyle(style);
    }
    seriesStyles.clear();
}

// The plot styles and their looks stay; only their series lists are emptied.
void FCPlotAreaStyle::clearPlotSeries()
{
    for (int i = 0; i < plotStyles.count; ++i)
        plotStyles.data[i]->seriesIndices.clear();
}

// Later styles move down by one, while the series numbers listed in the plot styles are not
// changed. Removing from the end, as the version 1 reader does for pies, shifts nothing.
void FCPlotAreaStyle::removeSeriesStyle(int index)
{
    if (index < 0 || index >= seriesStyles.count)
        return;
    FCSeriesStyle* style = seriesStyles.data[index];
    for (int i = index + 1; i < seriesStyles.count; ++i)
        seriesStyles.data[i - 1] = seriesStyles.data[i];
    --seriesStyles.count;
    disposeSeriesStyle(style);
}

// Grows the list to count entries and never shortens it. Each new entry stands for a copy of an
// earlier one, made as a real copy only where sharing would not give the same result. If memory
// runs out the list stays shorter than asked.
void FCPlotAreaStyle::ensureSeriesStyles(int count)
{
    int start = seriesStyles.count;
    // Positions this far apart copy the same source once they cycle.
    int cycle = baseSeriesCount >= 1 ? baseSeriesCount : 1;
    while (seriesStyles.count < count) {
        int i = seriesStyles.count;
        FCSeriesStyle* source = nullptr;
        if (i > 0) {
            int from = 0;
            if (baseSeriesCount >= 1) {
                // With a base of 3, entries 3, 4 and 5 copy 0, 1 and 2, and entry 7 copies 1. If
                // the base is 5 but only 2 entries exist, 2 % 5 = 2 is not there yet, so entry 2
                // copies entry 1.
                from = i % baseSeriesCount;
                if (from >= i)
                    from = i - 1;
            }
            source = seriesStyles.data[from];
        }
        // The copy would equal the source, or the entry one cycle back,
        // made by this call from the same source and not written since.
        FCSeriesStyle* shared = nullptr;
        if (isShareableSource(source))
            shared = source;
        else if (i > 0 && i - cycle >= start && i - cycle >= cycle && isShareableSource(seriesStyles.data[i - cycle]))
            shared = seriesStyles.data[i - cycle];

        FCSeriesStyle* style = shared;
        if (!style) {
            style = new FCSeriesStyle(this);
            if (!style)
                return;
            if (source) {
                *style = *source;
                if (!style->varyColors) {
                    // Without varying colours the new series takes only the series-wide look, not
                    // the styles set for single values of the source.
                    style->clearValueStyles();
                    style->clearLabelStyles();
                }
            }
        }
        if (!seriesStyles.append(style)) {
            // A shared style still belongs to its other holders and must survive the failed
            // append.
            if (!shared)
                delete style;
            return;
        }
        if (shared)
            ++shared->shareCount;
    }
}

// Gives the entry a style that can be changed without affecting other entries. The result is null
// for an index out of range, an empty entry or a failed allocation.
FCSeriesStyle* FCPlotAreaStyle::ownSeriesStyle(int index)
{
    if (index < 0 || index >= seriesStyles.count)
        return nullptr;
    FCSeriesStyle* style = seriesStyles.data[index];
    if (!style || style->shareCount == 0)
        return style;
    // A shared style equals the copy this entry stands for: a copy of it
    // is that entry's own.
    FCSeriesStyle* copy = new FCSeriesStyle(this);
    if (!copy)
        return nullptr;
    *copy = *style;
    // The hold is given up only after the copy exists, so a failed allocation leaves the entry
    // sharing as before. With three holders the count goes from 2 to 1.
    --style->shareCount;
    seriesStyles.data[index] = copy;
    return copy;
}

// Returns the style that now stands for the series, which may be a new copy, so callers have to
// carry on with the result and not with the pointer passed in.
FCSeriesStyle* FCPlotAreaStyle::storeIntervals(FCSeriesStyle* style, int index, int32_t labelInterval,
                                               int32_t markerInterval)
{
    // Equal intervals return early, which also keeps a shared style from being split for nothing.
    if (style->labelInterval == labelInterval && style->markerInterval == markerInterval)
        return style;
    // The intervals are this series' alone: the other holders of a shared
    // style keep theirs.
    if (style->shareCount > 0) {
        FCPlotAreaStyle* area = style->owner;
        // The entry has to be the one holding this very style, or ownSeriesStyle would split off
        // some other series' style.
        bool held = area && index >= 0 && index < area->seriesStyles.count && area->seriesStyles.data[index] == style;
        FCSeriesStyle* own = held ? area->ownSeriesStyle(index) : nullptr;
        // With no separate style to write to, the intervals are not stored, since every other
        // holder would get them too.
        if (!own)
            return style;
        style = own;
    }
    style->labelInterval = labelInterval;
    style->markerInterval = markerInterval;
    return style;
}
