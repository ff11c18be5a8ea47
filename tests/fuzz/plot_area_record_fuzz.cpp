// Fuzz target of the plot-area style record (versions 1 to 3), the trend
// list record and the older series record: the first byte picks the record
// (modulo 3), the rest is read as it.
// A plot-area or trend list record that reads without error writes a record
// that reads back and, from the second writing on, stays the same bytes
// (older plot overlaps and font names change once). The plot-area style read
// is then copied, walked, given series styles and made to build its trend
// series over a small chart, so the fits meet whatever kinds, orders and
// periods a style file holds. An older series record read is converted for
// every plot type.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document/chart_data.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "chart/styles/old_series_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style_list.h"
#include "io/memory_streams.h"

namespace {

template <class Style>
bool readWhole(Style& style, ZBOutMemStream const& record)
{
    ZBInMemStream in(record.data, record.size);
    style.read(in);
    return in.isOK() && in.tell() == record.size;
}

template <class Style>
void checkStable(Style const& style)
{
    ZBOutMemStream first, second, third;
    style.write(first);
    Style a, b;
    if (!readWhole(a, first))
        __builtin_trap();
    a.write(second);
    if (!readWhole(b, second))
        __builtin_trap();
    b.write(third);
    if (second.size != third.size || memcmp(second.data, third.data, size_t(second.size)) != 0)
        __builtin_trap();
}

// A chart of up to eight series of twelve values, some missing, with X
// values from -3 on, so that every fit meets zeros, negatives and gaps.
void fillData(FCData& data, int count)
{
    for (int s = 0; s < count; ++s) {
        FCDataSeries* series = data.newSeries();
        if (!series)
            return;
        series->caption.format(L"S%d", s);
        series->y.resize(12);
        series->x.resize(12);
        for (int i = 0; i < series->y.values.count; ++i) {
            if ((i + s) % 5 != 4)
                series->y.values.data[i].setPresent((i * (s + 3)) % 11 - 2.5, false);
        }
        for (int i = 0; i < series->x.values.count; ++i) {
            if ((i * s) % 7 != 6)
                series->x.values.data[i].setPresent(i - 3.0 + s * 0.5, false);
        }
        series->updateStatistics();
    }
}

void exercise(FCPlotAreaStyle& style)
{
    style.prepare(nullptr);
    float start = 0.0f, end = 0.0f;
    style.getAnimTimes(&start, &end);
    FCPlotAreaStyle copy(style);
    FCFontList fonts;
    copy.collectFonts(fonts, true);
    copy.collectFonts(fonts, false);
    ZBTArray<int> ids, locales;
    copy.collectBitmaps(ids);
    copy.collectLocales(locales);
    FCHSVColorXForm hsv;
    hsv.hueOffset = 0.3f;
    copy.applyColorXForm(hsv);
    copy.scale(0.5f);
    copy.findPlotStyleForChartType(0, 1);
    copy.moveSeriesToAxis(0, true);
    copy.moveSeriesToAxis(1, false);

    // A chart build's trend series, over as many series as the plots name
    // (at most eight), then their removal.
    int count = 1;
    for (int i = 0; i < style.plotStyles.count; ++i) {
        FCPlotStyle* plot = style.plotStyles.data[i];
        for (int k = 0; k < plot->seriesIndices.count; ++k) {
            int s = plot->seriesIndices.data[k];
            if (s >= count && s < 8)
                count = s + 1;
        }
    }
    FCData data;
    fillData(data, count);
    style.ensureSeriesStyles(data.series.count);
    style.trends->removeInvalid();
    int added = style.trends->buildTrendSeries(&data);
    if (added < 0 || data.series.count != count + added)
        __builtin_trap();
    style.removeGeneratedPlots();
    data.removeLastSeries(added);
    FCPlotAreaStyle after;
    after = style;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > INT_MAX)
        return 0;
    ZBInMemStream in(data + 1, static_cast<int>(size - 1));
    switch (data[0] % 3) {
    case 0: {
        FCPlotAreaStyle style;
        style.read(in);
        if (!in.isOK())
            return 0;
        checkStable(style);
        exercise(style);
        break;
    }
    case 1: {
        FCPlotAreaStyle owner;
        FCTrendStyleList list(&owner);
        list.read(in);
        if (!in.isOK())
            return 0;
        ZBOutMemStream first;
        list.write(first);
        FCTrendStyleList back(&owner);
        ZBInMemStream again(first.data, first.size);
        back.read(again);
        if (!again.isOK() || again.tell() != first.size)
            __builtin_trap();
        break;
    }
    default: {
        FCSeriesStyle::KelvoChart2_OldSeriesStyle old;
        if (!fcReadOldSeriesStyle(in, old))
            return 0;
        for (int32_t type = 0; type <= 8; ++type) {
            FCSeriesStyle series;
            series.convertFromOld(old, type);
            series.flipOldColumnStyle();
            ZBOutMemStream out;
            series.write(out);
        }
        break;
    }
    }
    return 0;
}
