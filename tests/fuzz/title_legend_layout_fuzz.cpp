// Fuzz target of the title and legend layout and drawing over styles read
// from a record: style files may hold any 32-bit sizes, percentages,
// offsets and gaps, and the layout must stay in range whatever they hold.
//
// Input: byte 0 picks the record (even legend, odd title) and the chart's
// texts and plots; bytes 1 to 16 the room (left, right, top, bottom, 32-bit
// little-endian); bytes 17 to 20 the chart's title or legend gap; the rest
// the legend or title style record. A record that reads without error is
// laid out in the room over a small chart (a column and a line plot, or a
// pie listing its categories), built with and without animation and added
// to the scene, which is then finished as a chart's build finishes it (its
// texts cut to the stage).
#include <climits>
#include <cstddef>
#include <cstdint>

#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/legend.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title.h"
#include "chart/layout/title_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "scene/scene.h"

namespace {

int32_t wordAt(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Series "A", "AB" in a column plot and "B" in a line plot; or one pie
// series over three categories.
void fillChart(FCChartArea& area, FCData& data, bool pie)
{
    FCPlotAreaStyle& plots = *area.style->plotAreaStyle;
    wchar_t const* categories[3] = {L"", L"A", L"BA"};
    data.setCategories(categories, 3);
    struct Plot {
        int32_t type;
        wchar_t const* captions[2];
    };
    Plot const all[2] = {{kFCPlotColumn, {L"A", L"AB"}}, {kFCPlotLine, {L"B", nullptr}}};
    Plot const pies[1] = {{kFCPlotPie, {L"P", nullptr}}};
    Plot const* list = pie ? pies : all;
    int count = pie ? 1 : 2;
    for (int i = 0; i < count; ++i) {
        FCPlotStyle* plot = fcCreatePlotStyle(&plots, list[i].type);
        if (!plot || !plots.plotStyles.append(plot)) {
            delete plot;
            return;
        }
        for (wchar_t const* caption : list[i].captions) {
            if (!caption)
                continue;
            FCDataSeries* series = data.newSeries();
            if (!series)
                return;
            series->caption = caption;
            plot->addSeries(series->index);
        }
    }
    plots.ensureSeriesStyles(data.series.count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 21 || size > INT_MAX)
        return 0;
    FCChartArea area;
    if (!area.style || !area.style->isComplete() || !area.title || !area.legend || !area.scene)
        return 0;
    bool legend = data[0] % 2 == 0;
    FGRect room(wordAt(data + 1), wordAt(data + 5), wordAt(data + 9), wordAt(data + 13));
    int32_t gap = wordAt(data + 17);
    ZBInMemStream in(data + 21, static_cast<int>(size - 21));
    FCData chart;
    fillChart(area, chart, (data[0] & 2) != 0);
    area.style->title = (data[0] & 4) ? L"AB" : L"";
    area.style->subtitle = (data[0] & 8) ? L"B" : L"";
    area.style->titleGap = gap;
    area.style->legendGap = gap;
    FGScene* scene = area.scene;

    if (legend) {
        area.style->legendStyle->read(in);
        if (!in.isOK())
            return 0;
        area.style->legendStyle->prepare(scene->lib);
        area.style->plotAreaStyle->prepare(scene->lib);
        FCLegend& l = *area.legend;
        l.hasEntries(&chart);
        l.measure(&chart, room, true);
        l.place(room);
        l.build(&chart, scene, true);
        l.build(&chart, scene, false);
        l.addToScene(scene);
    } else {
        area.style->titleStyle->read(in);
        if (!in.isOK())
            return 0;
        area.style->titleStyle->prepare(scene->lib);
        FCTitle& t = *area.title;
        t.isEmpty();
        t.layout(room, true);
        t.build(scene, true);
        t.build(scene, false);
        t.addToScene(scene);
    }
    scene->finish();
    return 0;
}
