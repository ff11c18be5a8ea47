// Fuzz target of the style-pack records: the first byte picks the record
// (0 chart pack, 1 plot pack, 2 series pack), the rest is read as it. A
// chart pack that reads without error writes a record that reads back
// and, from the second writing on, stays the same bytes; its looks are
// then derived for other plot types and applied to a chart of every plot
// type.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document/chart_area_style.h"
#include "chart/layout/chart_packs.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"

namespace {

bool readWhole(FCChartPack& pack, ZBOutMemStream const& record)
{
    ZBInMemStream in(record.data, record.size);
    pack.read(in);
    return in.isOK();
}

void checkStable(FCChartPack const& pack)
{
    ZBOutMemStream first, second, third;
    pack.write(first);
    FCChartPack a, b;
    if (!readWhole(a, first))
        __builtin_trap();
    a.write(second);
    if (!readWhole(b, second))
        __builtin_trap();
    b.write(third);
    if (second.size != third.size || memcmp(second.data, third.data, size_t(second.size)) != 0)
        __builtin_trap();
}

// A chart with one plot of each type, two series each, takes the pack.
void apply(FCChartPack& pack)
{
    for (int i = 0; i < pack.plotPacks.count; ++i) {
        if (!pack.plotPacks.data[i]->plotStyle)
            __builtin_trap();
    }
    pack.copyPlotPack(kFCPlotBar, kFCPlotColumn);
    pack.copyPlotPack(kFCPlotPie, kFCPlotLine);
    FCChartAreaStyle chart;
    chart.width = 9000;
    FCPlotAreaStyle& area = *chart.plotAreaStyle;
    for (int32_t type = kFCPlotColumn; type <= kFCPlotBubble; ++type) {
        FCPlotStyle* plot = fcCreatePlotStyle(&area, type);
        plot->addSeries(2 * (type - 1));
        plot->addSeries(2 * (type - 1) + 1);
        area.plotStyles.append(plot);
    }
    area.ensureSeriesStyles(14);
    chart.copyStyle(&pack);
    area.findUnusedSeriesPack(pack.findPlotPack(kFCPlotPie));
    pack.setFromChartStyle(&chart, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x7FFFFFFF)
        return 0;
    ZBInMemStream in(data + 1, static_cast<int>(size - 1));
    switch (data[0] % 3) {
    case 0: {
        FCChartPack pack;
        pack.read(in);
        if (!in.isOK())
            return 0;
        checkStable(pack);
        apply(pack);
        break;
    }
    case 1: {
        FCChartPack owner;
        FCPlotPack* plot = owner.getPlotPack(kFCPlotLine);
        plot->read(in);
        if (in.isOK() && !plot->plotStyle)
            __builtin_trap();
        break;
    }
    default: {
        FCSeriesPack pack(nullptr);
        pack.read(in);
        if (in.isOK() && !pack.seriesStyle)
            __builtin_trap();
        break;
    }
    }
    return 0;
}
