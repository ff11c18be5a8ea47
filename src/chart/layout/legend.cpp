#include "chart/layout/legend.h"

#include "base/double_convert.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/legend_entries.h"
#include "chart/layout/legend_style.h"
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
      insetPercentRight(100), insetTop(96), insetBottom(96), insetLeft(160), insetRight(160)
{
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

void FCLegend::measure(FCData* data, FGRect const& rect, bool reset)
{
    if (!style)
        return;
    FCPlotAreaStyle const* plots = fcLegendPlots(owner);
    FCLegendMode mode = fcLegendMode(plots);
    if (mode == kFCLegendListsCategories && !fcHasCategoryText(data))
        mode = kFCLegendListsNothing;
    if (reset)
        fontSize = style->font.size;

    for (;;) {
        int64_t s = fontSize;
        insetTop = fcClampInt(s * insetPercentTop / 100);
        insetBottom = fcClampInt(s * insetPercentBottom / 100);
        insetLeft = fcClampInt(s * insetPercentLeft / 100);
        insetRight = fcClampInt(s * insetPercentRight / 100);

        EntrySums sums;
        if (style->visible && mode == kFCLegendListsCategories) {
            CSList<ZBStringW>& categories = data->categories;
            for (int i = 0; i < categories.Count(); ++i)
                sums.add(style->font, categories[i], fontSize);
        } else if (style->visible && mode == kFCLegendListsSeries) {
            fcForEachSeriesEntry(*plots, data, false, [&](FCLegendEntry const& entry) {
                sums.add(style->font, *entry.caption, fontSize);
                // Line and XY samples with a marker need room for a line
                // on both sides of it.
                if (!entry.plot->legendBox && markerDrawn(entry.seriesStyle->defaultValueStyle.marker))
                    sums.wideSamples = true;
            });
        }
        if (sums.count == 0) {
            visible = false;
            width = 0;
            height = 0;
            return;
        }
        visible = true;

        int32_t pos = style->position;
        bool row = style->horizontal && pos != kFCLegendRight && pos != kFCLegendLeft &&
                   pos != kFCLegendRightTop && pos != kFCLegendRightBottom && pos != kFCLegendLeftTop &&
                   pos != kFCLegendLeftBottom;
        int64_t rowGap = row ? 0 : s * 30 / 100;
        symbolSize = fcClampInt(s * 80 / 100);
        int64_t samples = int64_t(symbolSize) + symbolSize / 2;
        if (sums.wideSamples && samples < 3 * int64_t(symbolSize))
            samples = 3 * int64_t(symbolSize);
        sampleWidth = fcClampInt(samples);
        int64_t textOffset = int64_t(sampleWidth) + symbolSize / 2;

        int64_t n = sums.count;
        int64_t w, h;
        if (row) {
            w = insetLeft + n * textOffset + sums.sum + (n - 1) * s + insetRight;
            h = int64_t(insetTop) + s + insetBottom;
        } else {
            w = insetLeft + textOffset + sums.widest + insetRight;
            h = insetTop + n * s + (n - 1) * rowGap + insetBottom;
        }
        int32_t wc = fcClampInt(w), hc = fcClampInt(h);

        if (reset) {
            // One shrink, in proportion to the worst overflow; the frame
            // borders are not part of the test.
            reset = false;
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
            int32_t size = zbDoubleToInt(double(float(style->font.size) / ratio));
            if (size < 1)
                size = 1;
            if (size != fontSize) {
                fontSize = size;
                continue;
            }
        }

        int32_t extentLeft, extentRight, extentTop, extentBottom;
        frameExtents(extentLeft, extentRight, extentTop, extentBottom);
        width = fcClampInt(int64_t(wc) + extentLeft + extentRight);
        height = fcClampInt(int64_t(hc) + extentTop + extentBottom);
        return;
    }
}

void FCLegend::place(FGRect const& rect)
{
    if (!style)
        return;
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
        default:
            b = rb;
            t = rb - (h - 1);
            style->marginBottom = fcClampInt(h - 1 + gap);
            break;
        }
    }

    left = fcClampInt(l + style->offsetX);
    right = fcClampInt(r + style->offsetX);
    top = fcClampInt(t + style->offsetY);
    bottom = fcClampInt(b + style->offsetY);

    FCChartSelRep* reps = owner ? owner->selectionReps : nullptr;
    FCElementSelRep* rep = reps ? reps->getFixedRep(kFCSelLegend) : nullptr;
    if (rep) {
        FGRect box(left, right, top, bottom);
        rep->addRect(box, 3);
        rep->setBounds(box, false, false);
        rep->flags[2] = true;
    }
}
