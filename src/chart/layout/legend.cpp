/*
 * Works out what the chart's legend lists, how large its box is and where it stands. The plot
 * styles decide whether it lists series, categories or nothing, and measure then finds the text
 * size, caption width and number of entries that keep the box within its room. Each trial goes
 * through outline, which derives the insets, sample sizes and box from fontSize, captionRoom and
 * entryLimit, so a change to one of these three needs a new outline. Place comes after measure: it
 * uses visible, width and height to set the edges, and leaves the room taken as margins in the
 * style for the plot's layout.
 */
#include "chart/layout/legend.h"

#include <algorithm>

#include "base/double_convert.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/legend_entries.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/text_fit.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"

namespace {

// A marker counts when it has a kind and shows an outline or a fill.
bool markerDrawn(FCMarkerStyle const& marker)
{
    return marker.kind != kFCMarkerNone && (marker.outlineShown() || marker.fillShown());
}

// What the entries add up to at one text size.
struct EntrySums {
    int64_t count = 0;    // entries
    int64_t sum = 0;      // total text width, twips
    int64_t widest = 0;   // largest text width, twips
    bool wideSamples = false; // a line-like entry shows a marker

    // The width is taken at the given size rather than the font's own, so the sums hold for that
    // one size. The ellipsis that ends a shortened list is added here too and counts as an entry.
    void add(FCFontStyle const& font, ZBStringW const& caption, int32_t size)
    {
        int64_t width = font.getTextWidthAt(caption.getChars(), size);
        ++count;
        sum += width;
        if (width > widest)
            widest = width;
    }
};

} // namespace

// --- Entries ----------------------------------------------------------------

FCPlotAreaStyle* fcLegendPlots(FCChartArea const* owner)
{
    return owner && owner->style ? owner->style->plotAreaStyle : nullptr;
}

// Categories are listed only where a single plot style asks for them by legendByValue. With two or
// more plot styles the legend lists series, whatever their legendByValue says.
FCLegendMode fcLegendMode(FCPlotAreaStyle const* plots)
{
    if (!plots || plots->plotStyles.count == 0)
        return kFCLegendListsNothing;
    bool anyListed = false;
    for (int i = 0; i < plots->plotStyles.count && !anyListed; ++i) {
        FCPlotStyle const* plot = plots->plotStyles.data[i];
        anyListed = plot && plot->inLegend;
    }
    if (!anyListed)
        return kFCLegendListsNothing;
    // With one plot style, anyListed has already shown that this pointer is not null. With several
    // it may be null, and testing the count first keeps it from being read.
    FCPlotStyle const* only = plots->plotStyles.data[0];
    if (plots->plotStyles.count == 1 && only->legendByValue)
        return kFCLegendListsCategories;
    return kFCLegendListsSeries;
}

bool fcHasCategoryText(FCData const* data)
{
    if (!data)
        return false;
    CSList<ZBStringW> const& categories = data->categories;
    for (int i = 0; i < categories.Count(); ++i) {
        if (!fcIsEmptyText(categories[i]))
            return true;
    }
    return false;
}

// Fills entry only when it returns true; on false the caller's entry is left as it was. The entry
// holds pointers into the data and the styles, the caption included, so it must not outlive them.
bool fcLegendSeriesEntry(FCPlotAreaStyle const& plots, FCData const* data, FCPlotStyle* plot, int index,
                         FCLegendEntry& entry)
{
    if (!data || index < 0 || index >= data->series.count)
        return false;
    FCDataSeries* series = data->series.data[index];
    // A series without a series style has no look to sample: it is not
    // listed.
    FCSeriesStyle* seriesStyle = index < plots.seriesStyles.count ? plots.seriesStyles.data[index] : nullptr;
    if (!series || !seriesStyle || !seriesStyle->showInLegend || fcIsEmptyText(series->caption))
        return false;
    entry.plot = plot;
    entry.series = series;
    entry.seriesStyle = seriesStyle;
    entry.caption = &series->caption;
    return true;
}

// --- FCLegend ---------------------------------------------------------------

FCLegend::FCLegend()
    : owner(nullptr), style(nullptr), fontSize(160), visible(false), width(0), height(0), symbolSize(0),
      sampleWidth(0), frameNode(nullptr), insetPercentTop(60), insetPercentBottom(60), insetPercentLeft(100),
      insetPercentRight(100), insetTop(96), insetBottom(96), insetLeft(160), insetRight(160),
      captionRoom(INT32_MAX), entryLimit(INT32_MAX)
{
    // Neither list owns its nodes: both are cleared after frameNode has been deleted.
    backNodes.owns = false;
    frontNodes.owns = false;
}

FCLegend::~FCLegend()
{
    delete frameNode;
    frameNode = nullptr;
    frontNodes.clear();
    backNodes.clear();
}

// Unlike the destructor this leaves a usable legend: frameNode becomes null, so a second call or
// the destructor deletes nothing twice, and the sample and text lists are emptied so that they
// keep no stale pointers.
void FCLegend::deleteNodes()
{
    delete frameNode;
    frameNode = nullptr;
    frontNodes.clear();
    backNodes.clear();
    sampleNodes.clear();
    textNodes.clear();
}

int FCLegend::hasEntries(FCData* data) const
{
    if (!style || !style->visible)
        return 0;
    FCPlotAreaStyle const* plots = fcLegendPlots(owner);
    switch (fcLegendMode(plots)) {
    case kFCLegendListsCategories:
        return fcHasCategoryText(data) ? 1 : 0;
    case kFCLegendListsSeries: {
        bool any = false;
        // Plots can be dereferenced here because fcLegendMode answers kFCLegendListsNothing for a
        // null one.
        fcForEachSeriesEntry(*plots, data, false, [&any](FCLegendEntry const&) { any = true; });
        return any ? 1 : 0;
    }
    default:
        return 0;
    }
}

void FCLegend::frameExtents(int32_t& leftExtent, int32_t& rightExtent, int32_t& topExtent,
                            int32_t& bottomExtent) const
{
    // Zeroed before any return, so a caller may add the extents up even without a style or with a
    // frame that does not show.
    leftExtent = rightExtent = topExtent = bottomExtent = 0;
    if (!style)
        return;
    FCFrameStyle const& frame = style->frame;
    if (!frame.shows())
        return;
    topExtent = frame.sideWidth(kFCBorderTop);
    bottomExtent = frame.sideWidth(kFCBorderBottom);
    leftExtent = frame.sideWidth(kFCBorderLeft);
    rightExtent = frame.sideWidth(kFCBorderRight);
}

namespace {

// Whether the legend stands beside the plot (1, 2, 5 to 8) or above or
// below it (3, 4, 9 to 12).
bool besidePlot(int32_t position)
{
    return position == kFCLegendRight || position == kFCLegendLeft || (position >= kFCLegendRightTop
                                                                       && position <= kFCLegendLeftBottom);
}

bool abovePlot(int32_t position)
{
    return position == kFCLegendTop || position == kFCLegendBottom
           || (position >= kFCLegendTopLeft && position <= kFCLegendBottomRight);
}

// The callback that fcCutText measures with. It reads the legend's current fontSize, so captions
// are cut for the size being tried and not for the style's.
int32_t measureCaption(void const* legend, wchar_t const* text)
{
    FCLegend const* l = static_cast<FCLegend const*>(legend);
    return l->style->font.getTextWidthAt(text, l->fontSize);
}

} // namespace

// Gives the text as it is listed: whole while captionRoom is INT32_MAX, otherwise cut to
// captionRoom with the style's ellipsis.
ZBStringW FCLegend::shownCaption(ZBStringW const& text) const
{
    if (captionRoom == INT32_MAX || !style)
        return text;
    return fcCutText(text, captionRoom, fcEllipsis(style->font), measureCaption, this);
}

// Calls visit with each caption uncut, and with its series entry or null for a category. It needs
// a style, and data in category mode; measure sees to both before it calls outline. Blank
// categories are visited too and so take up an entry, while blank series captions are passed over
// by fcLegendSeriesEntry.
template <class Visit>
void FCLegend::forEachCaption(FCData* data, int mode, Visit visit) const
{
    FCPlotAreaStyle const* plots = fcLegendPlots(owner);
    // In the order the entries are drawn, which counts where the list is
    // cut short.
    bool reverse = style->reverseOrder;
    if (mode == kFCLegendListsCategories) {
        CSList<ZBStringW>& categories = data->categories;
        int count = categories.Count();
        for (int i = 0; i < count; ++i)
            visit(categories[reverse ? count - 1 - i : i], nullptr);
    } else if (mode == kFCLegendListsSeries) {
        fcForEachSeriesEntry(*plots, data, reverse,
                             [&](FCLegendEntry const& entry) { visit(*entry.caption, &entry); });
    }
}

// Returns false, with w, h and captions untouched, when there is nothing to list. Otherwise
// captions is the part of w that is text: the sum of the widths in a row, the widest in a column.
// The caller relies on w - captions being the part that cutting captions cannot reduce.
bool FCLegend::outline(FCData* data, int mode, int64_t* w, int64_t* h, int64_t* captions)
{
    int64_t s = fontSize;
    insetTop = fcClampInt(s * insetPercentTop / 100);
    insetBottom = fcClampInt(s * insetPercentBottom / 100);
    insetLeft = fcClampInt(s * insetPercentLeft / 100);
    insetRight = fcClampInt(s * insetPercentRight / 100);

    EntrySums sums;
    if (style->visible) {
        ZBStringW ellipsis = fcEllipsis(style->font);
        forEachCaption(data, mode, [&](ZBStringW const& caption, FCLegendEntry const* entry) {
            // Line and XY samples with a marker need room for a line on
            // both sides of it.
            if (entry && !entry->plot->legendBox && markerDrawn(entry->seriesStyle->defaultValueStyle.marker))
                sums.wideSamples = true;
            // Entries past the limit add just one ellipsis: with a limit of 3, ten entries give a
            // count of 4, and exactly three give 3 without an ellipsis. Once the count is above
            // the limit neither branch applies.
            if (sums.count < entryLimit)
                sums.add(style->font, shownCaption(caption), fontSize);
            else if (sums.count == entryLimit)
                sums.add(style->font, ellipsis, fontSize);
        });
    }
    if (sums.count == 0)
        return false;

    int32_t pos = style->position;
    // Beside the plot the entries are stacked even if the style asks for a horizontal legend.
    bool row = style->horizontal && !besidePlot(pos);
    int64_t rowGap = row ? 0 : s * 30 / 100;
    symbolSize = fcClampInt(s * 80 / 100);
    // At a font size of 160 the symbol is 128 and a sample 192, or 384 where a marker is shown.
    // Half a symbol more separates it from the text, which then starts at 256 or 448.
    int64_t samples = int64_t(symbolSize) + symbolSize / 2;
    if (sums.wideSamples && samples < 3 * int64_t(symbolSize))
        samples = 3 * int64_t(symbolSize);
    sampleWidth = fcClampInt(samples);
    int64_t textOffset = int64_t(sampleWidth) + symbolSize / 2;

    int64_t n = sums.count;
    // In a row, neighbouring entries stand one font size apart; in a column, 30 % of it. Three
    // stacked entries at size 160 with insets of 96 are 96 + 480 + 96 + 96 = 768 high.
    if (row) {
        *w = insetLeft + n * textOffset + sums.sum + (n - 1) * s + insetRight;
        *h = int64_t(insetTop) + s + insetBottom;
        *captions = sums.sum;
    } else {
        *w = insetLeft + textOffset + sums.widest + insetRight;
        *h = insetTop + n * s + (n - 1) * rowGap + insetBottom;
        *captions = sums.widest;
    }
    return true;
}

// With reset the fitting starts afresh from the style's font size, uncut captions and a full list.
// Without it the fontSize, captionRoom and entryLimit found earlier stay, and only the box is
// measured again, whatever rect is.
void FCLegend::measure(FCData* data, FGRect const& rect, bool reset)
{
    if (!style)
        return;
    FCPlotAreaStyle const* plots = fcLegendPlots(owner);
    FCLegendMode mode = fcLegendMode(plots);
    // Categories that are all blank count as none. This test also rules out null data, which
    // forEachCaption would dereference in this mode.
    if (mode == kFCLegendListsCategories && !fcHasCategoryText(data))
        mode = kFCLegendListsNothing;
    if (reset) {
        fontSize = style->font.size;
        captionRoom = INT32_MAX;
        entryLimit = INT32_MAX;
    }

    int64_t w = 0, h = 0, captions = 0;
    if (!outline(data, mode, &w, &h, &captions)) {
        visible = false;
        width = 0;
        height = 0;
        return;
    }
    visible = true;

    if (reset) {
        // One shrink, in proportion to the worst overflow; the frame
        // borders are not part of the test.
        int32_t wc = fcClampInt(w), hc = fcClampInt(h);
        // The rectangle includes both its edges, hence the + 1.
        int64_t roomW = int64_t(rect.xmax) - rect.xmin + 1;
        int64_t roomH = int64_t(rect.ymax) - rect.ymin + 1;
        float ratio = 1.0f;
        if (wc > roomW) {
            float r = float(wc) / float(fcClampInt(roomW));
            ratio = r > ratio ? r : ratio;
        }
        if (hc > roomH) {
            float r = float(hc) / float(fcClampInt(roomH));
            ratio = r > ratio ? r : ratio;
        }
        // A box 3000 wide in a room of 2000 gives a ratio of 1.5, so size 160 becomes 106 unless
        // the least size is larger.
        int32_t size = zbDoubleToInt(double(float(style->font.size) / ratio));
        if (size < 1)
            size = 1;
        // Not below the least readable size: what still takes too much room
        // is cut below.
        int32_t least = fcLeastTextSize(style->font.size);
        if (size < least)
            size = least;
        if (size != fontSize) {
            fontSize = size;
            outline(data, mode, &w, &h, &captions);
        }

        // The plot keeps its share of the chart beside or above the legend.
        FCChartAreaStyle const* chart = owner ? owner->style : nullptr;
        int64_t mostW = roomW, mostH = roomH;
        if (chart && besidePlot(style->position) && mostW > chart->width / kFCPlotShare)
            mostW = chart->width / kFCPlotShare;
        if (chart && abovePlot(style->position) && mostH > chart->height / kFCPlotShare)
            mostH = chart->height / kFCPlotShare;
        bool row = style->horizontal && !besidePlot(style->position);
        if (w > mostW) {
            // What is left for text once insets, samples and gaps are taken off. In a column this
            // is directly the widest caption allowed; in a row all captions share it, and
            // captionLevel turns it into a width for each.
            int64_t room = mostW - (w - captions);
            if (row)
                room = captionLevel(data, mode, room);
            captionRoom = fcClampInt(room > 0 ? room : 0);
            outline(data, mode, &w, &h, &captions);
            // A row too long for its captions to keep a few characters each
            // lists the entries that fit with that much, the last of them
            // the ellipsis, and cuts the captions of those to fit.
            int64_t s = fontSize;
            int64_t ellipsis = style->font.getTextWidthAt(fcEllipsis(style->font).getChars(), fontSize);
            int64_t leastCaption = 3 * s > ellipsis ? 3 * s : ellipsis;
            if (row && captionRoom < leastCaption) {
                int64_t textOffset = int64_t(sampleWidth) + symbolSize / 2;
                // Solves the row's width for the number of entries; the added s makes up for the
                // last one having no gap after it. With s 160, text offset 256, least caption 480,
                // insets of 160 and mostW 6000 this is 5840 / 896 = 6, so five entries and the
                // ellipsis are listed.
                int64_t entries = (mostW - insetLeft - insetRight + s) / (textOffset + leastCaption + s);
                entryLimit = fcClampInt(entries > 1 ? entries - 1 : 0);
                // The earlier width was shared among all entries. It is lifted so that the shorter
                // list is measured whole and cut again only if it is still too wide.
                captionRoom = INT32_MAX;
                outline(data, mode, &w, &h, &captions);
                if (w > mostW) {
                    room = captionLevel(data, mode, mostW - (w - captions));
                    captionRoom = fcClampInt(room > 0 ? room : 0);
                    outline(data, mode, &w, &h, &captions);
                }
            }
        }
        // Only a column gets lower by listing less; a row is one line high however many entries it
        // has.
        if (!row && h > mostH) {
            // The rows that fit, the last of them the ellipsis.
            int64_t s = fontSize;
            int64_t gap = s * 30 / 100;
            // With s 160, gap 48, insets of 96 and mostH 1000 this gives 856 / 208 = 4 rows: three
            // entries and the ellipsis, 976 high. Where not even two rows fit, the ellipsis stands
            // alone.
            int64_t rows = (mostH - insetTop - insetBottom + gap) / (s + gap);
            entryLimit = fcClampInt(rows > 1 ? rows - 1 : 0);
            outline(data, mode, &w, &h, &captions);
        }
    }

    int32_t extentLeft, extentRight, extentTop, extentBottom;
    frameExtents(extentLeft, extentRight, extentTop, extentBottom);
    // The borders are added outside the fitted box. The sum is formed in 64 bits and clamped
    // again, so wide borders cannot overflow it.
    width = fcClampInt(fcClampInt(w) + int64_t(extentLeft) + extentRight);
    height = fcClampInt(fcClampInt(h) + int64_t(extentTop) + extentBottom);
}

int64_t FCLegend::captionLevel(FCData* data, int mode, int64_t room) const
{
    // The widest caption c such that the captions, each cut to c, add up to
    // room at most: the longest give way first. Of a list cut short only
    // the entries listed count, and the ellipsis after them keeps its
    // width.
    ZBTArray<int32_t> widths;
    int64_t entries = 0;
    forEachCaption(data, mode, [&](ZBStringW const& caption, FCLegendEntry const*) {
        // Counts entries beyond the limit as well, since that count tells whether an ellipsis is
        // shown. The widths are those of the uncut captions, whatever captionRoom is.
        if (entries++ < entryLimit)
            widths.append(style->font.getTextWidthAt(caption.getChars(), fontSize));
    });
    if (entries > entryLimit)
        room -= style->font.getTextWidthAt(fcEllipsis(style->font).getChars(), fontSize);
    if (widths.count == 0 || room <= 0)
        return 0;
    // Ascending order lets each caption narrower than an even share pass its unused room on to the
    // wider ones. Widths 300, 500 and 900 in a room of 1400 give levels 466, 550 and 600; the last
    // is below 900 and is returned, and 300 + 500 + 600 fills the room.
    std::sort(widths.data, widths.data + widths.count);
    int64_t below = 0; // the sum of the captions narrower than the level
    for (int i = 0; i < widths.count; ++i) {
        int64_t left = widths.count - i;
        int64_t level = (room - below) / left;
        if (level <= widths.data[i])
            return level;
        below += widths.data[i];
    }
    // Every caption fits whole, so each is narrower than room and a cut to it changes none.
    return room;
}

void FCLegend::place(FGRect const& rect)
{
    if (!style)
        return;
    // Cleared before the test for visible, so that a legend that has gone hidden gives its room
    // back to the plot.
    style->marginLeft = 0;
    style->marginRight = 0;
    style->marginTop = 0;
    style->marginBottom = 0;
    if (!visible)
        return;
    int64_t w = width, h = height;
    // The gap, on whichever side the legend stands, held to the chart's
    // larger extent.
    FCChartAreaStyle const* chart = owner ? owner->style : nullptr;
    int64_t gap = chart ? fcHoldToChart(chart->legendGap, chart->width > chart->height ? chart->width : chart->height)
                        : 0;
    int64_t l = left, r = right, t = top, b = bottom;
    int64_t rl = rect.xmin, rr = rect.xmax, rt = rect.ymin, rb = rect.ymax;
    int32_t position = style->position;

    // Along the side.
    bool placed = true;
    switch (position) {
    case kFCLegendRight:
    case kFCLegendLeft:
        // Centres the box between inclusive edges: a height of 200 in 0..999 gives 400..599.
        t = rt + (rb - rt - h + 1) / 2;
        b = t + h - 1;
        break;
    case kFCLegendTop:
    case kFCLegendBottom:
        l = rl + (rr - rl - w + 1) / 2;
        r = l + w - 1;
        break;
    case kFCLegendRightTop:
    case kFCLegendLeftTop:
        t = rt;
        b = rt + h - 1;
        break;
    case kFCLegendRightBottom:
    case kFCLegendLeftBottom:
        t = rb - (h - 1);
        b = rb;
        break;
    case kFCLegendTopLeft:
    case kFCLegendBottomLeft:
        l = rl;
        r = rl + w - 1;
        break;
    case kFCLegendTopRight:
    case kFCLegendBottomRight:
        l = rr - (w - 1);
        r = rr;
        break;
    default:
        placed = false;
        break;
    }

    // Against the side, with the room it takes.
    if (placed) {
        switch (position) {
        case kFCLegendRight:
        case kFCLegendRightTop:
        case kFCLegendRightBottom:
            r = rr;
            l = rr - (w - 1);
            // The margin runs from the rectangle's edge across the legend and the gap. A width of
            // 200 and a gap of 100 against an edge at 999 put the left side at 800 and give a
            // margin of 299, which leaves the plot's edge at 700.
            style->marginRight = fcClampInt(w - 1 + gap);
            break;
        case kFCLegendLeft:
        case kFCLegendLeftTop:
        case kFCLegendLeftBottom:
            l = rl;
            r = rl + w - 1;
            style->marginLeft = fcClampInt(w - 1 + gap);
            break;
        case kFCLegendTop:
        case kFCLegendTopLeft:
        case kFCLegendTopRight:
            t = rt;
            b = rt + h - 1;
            style->marginTop = fcClampInt(h - 1 + gap);
            break;
        // Only the three bottom positions arrive here, as placed is false for unknown ones.
        default:
            b = rb;
            t = rb - (h - 1);
            style->marginBottom = fcClampInt(h - 1 + gap);
            break;
        }
    }

    // The style's offsets move the finished box but not the margins, so shifting the legend does
    // not resize the plot.
    left = fcClampInt(l + style->offsetX);
    right = fcClampInt(r + style->offsetX);
    top = fcClampInt(t + style->offsetY);
    bottom = fcClampInt(b + style->offsetY);

    FCChartSelRep* reps = owner ? owner->selectionReps : nullptr;
    FCElementSelRep* rep = reps ? reps->getFixedRep(kFCSelLegend) : nullptr;
    if (rep) {
        // Built from the final edges, offsets included, so this has to follow the assignments
        // above.
        FGRect box(left, right, top, bottom);
        rep->addRect(box, 3);
        rep->setBounds(box, false, false);
        rep->flags[2] = true;
    }
}
