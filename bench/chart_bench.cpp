// Timings of the chart roads (Google Benchmark), in-process unless named
// Program:
// - Build / Compile: 640 x 480 column charts of 12 x 3 and of 10,000 values
//   built into their scene (static and animated), and built and compiled
//   into an SWF movie in memory (static and animated);
// - Column30000: the column chart of 10,000 categories x 3 series made in
//   every format: SWF (animated, as the command line compiles it), PNG, SVG
//   (animated) and PDF, built and encoded in memory;
// - Rows30000: the same 30,000 values given by rows, each row a series (the
//   command line's default): 10,000 series of 3 values, each series with its
//   own style and legend entry, in every format;
// - Line1M: the line chart of one series of 1,000,000 points as PNG and as
//   SWF;
// - LineValues: line charts of one series of noisy (each value anywhere in
//   its range), walking (each a small step from the one before) and
//   constant values, and noisy values with a gap every 2nd, 3rd and 50th
//   value, 10,000, 200,000 and 2,000,000 of them, at 640 x 480
//   and 4000 x 3000, in every format: the movie still and drawn (the
//   "Draw" animation), PNG, SVG still and drawn, PDF, with the output's
//   bytes;
// - Area1M: area charts of 4 series of 250,000 values each, far more values
//   than the chart has twips across: plain, stacked and 100 % stacked, as
//   PNG and as SWF (animated), the stacked one also as SVG;
// - LabelPlaces: the value labels of eight categories of a line chart set
//   apart (fcPlaceValueLabels on their boxes), 10 to 2,000 labels a
//   category over values spread over the plot, each above its marker;
// - Png / Render / EncodePng: the picture road of the 12 x 3 chart and of a
//   10,000-point line (build, render, PNG at the command line's default
//   level 3), the renderer alone, the PNG encoder alone;
// - Import: a data text of 100,000 points parsed into the raw sheet and the
//   chart data;
// - Read_Written: tables of 10 MB of numbers as spreadsheets of several
//   countries write them, read as the command line reads them, with and
//   without the judge of the reading;
// - Table: tables of wide lines over empty ones, of line feeds and of many
//   series imported as the command line imports them, up to the refusal
//   of those too large to chart;
// - Program: the release program as a whole process on the bundled sample
//   data (the 12 x 3 chart) in every format, and its start alone;
// - ProgramLongTexts: the release program answering a batch that gives the
//   chart a title, a subtitle and both axis titles of 1,000,000 characters
//   each (SetTitle, SetSubtitle, SetAxisTitle) and exports it as PNG, SVG,
//   PDF and an SWF movie.
//
// Every in-process case runs its work once before it is timed, so the
// figures are those of warm iterations; the cases named Cold time the first
// build of a new chart area and its data instead. The Program cases time
// the child's own CPU (user and system) as the iteration time, with its
// wall time as a counter (the child's peak memory cannot be told apart from
// this process's, which it starts as). Counters of the in-process cases:
// the peak of the bytes held through the allocation hooks above what the
// chart's data holds, the scene's nodes, the output's bytes, pixels per
// second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/gen_budget.h"
#include "app/cli/cmd_line.h"
#include "app/cli/document_output.h"
#include "app/cli/gen_run.h"
#include "app/cli/picture_output.h"
#include "base/zbx.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/reading_judge.h"
#include "chart/document/data_source.h"
#include "chart/document/data_values.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/value_label_places.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

// Bytes held through the allocation hooks (the system's own allocations;
// not those of the codec libraries or of the standard containers), and the
// most held since the last reset: what a case keeps and peaks at.
int64_t g_heldBytes = 0;
int64_t g_peakBytes = 0;

void* countingMalloc(size_t size)
{
    void* block = malloc(size);
    if (block) {
        g_heldBytes += int64_t(malloc_usable_size(block));
        if (g_heldBytes > g_peakBytes)
            g_peakBytes = g_heldBytes;
    }
    return block;
}

void countingFree(void* block)
{
    if (block)
        g_heldBytes -= int64_t(malloc_usable_size(block));
    free(block);
}

void* countingRealloc(void* block, size_t size)
{
    int64_t before = block ? int64_t(malloc_usable_size(block)) : 0;
    void* moved = realloc(block, size);
    // A failed growth leaves the block as it was.
    if (!moved && size > 0)
        return nullptr;
    g_heldBytes += (moved ? int64_t(malloc_usable_size(moved)) : 0) - before;
    if (g_heldBytes > g_peakBytes)
        g_peakBytes = g_heldBytes;
    return moved;
}

// The allocator settings of the program, so that the timings are those of
// its charts, and the counting hooks.
struct ProgramAllocator {
    ProgramAllocator()
    {
        zbx_mem_keep_large_blocks();
        zbx_malloc_hook = countingMalloc;
        zbx_free_hook = countingFree;
        zbx_realloc_hook = countingRealloc;
    }
} const programAllocator;

// The peak of the bytes held from now on, above what is held now: the
// counter "peak_MB" that finishPeak sets.
int64_t startPeak()
{
    g_peakBytes = g_heldBytes;
    return g_heldBytes;
}

void finishPeak(benchmark::State& state, int64_t base)
{
    state.counters["peak_MB"] = double(g_peakBytes - base) / (1024.0 * 1024.0);
}

// series x categories values, category texts "C0", "C1", ...; the values
// rise and fall so that the axis has a range to fit. With captions the
// series are named "S0", "S1", ..., as the command line names the series
// of data given by rows, and each gets its legend entry.
void fillData(FCData& data, int series, int categories, bool captions)
{
    std::vector<ZBStringW> texts;
    std::vector<wchar_t const*> pointers;
    texts.reserve(size_t(categories));
    for (int i = 0; i < categories; ++i)
        texts.push_back(zbFormatW(L"C%d", i));
    for (ZBStringW const& t : texts)
        pointers.push_back(t.getChars());
    data.setCategories(pointers.data(), categories);
    for (int s = 0; s < series; ++s) {
        FCDataSeries* added = data.newSeries();
        if (captions)
            added->caption = zbFormatW(L"S%d", s);
        added->y.resize(categories);
        for (int i = 0; i < categories; ++i)
            added->y.values.data[i].setPresent(10.0 + (i * 7 + s * 13) % 50, false);
        added->y.updateStatistics();
    }
}

int countNodes(FGNode const* node)
{
    if (!node)
        return 0;
    int n = 1;
    for (int i = 0; i < node->children.count; ++i)
        n += countNodes(node->children.data[i]);
    return n;
}

// A 640 x 480 chart area of the chart type (-1: the default column chart)
// and sub-type (chart_types.h) and its data of series x categories values.
struct BenchChart {
    FCChartArea area;
    FCData data;

    BenchChart(int series, int categories, int32_t chartType = -1, bool captions = false, int32_t subType = 0)
    {
        area.style->setSize(640 * 20, 480 * 20, false);
        fillData(data, series, categories, captions);
        if (chartType >= 0)
            area.style->applyChartType(chartType, subType, 0, series);
    }

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

// The rate of the 640 x 480 pixels that each iteration renders.
void countPixels(benchmark::State& state)
{
    state.counters["pixels"] = benchmark::Counter(640.0 * 480.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The output formats of the in-process roads.
enum Road { kSwf, kSwfStatic, kPng, kSvg, kPdf, kBuildStatic, kBuildAnimated, kSvgStatic };

// One chart of width x height pixels made on the road: built as the
// command line builds it for that format, then encoded in memory. The
// output's size in bytes, or -1 when the road failed.
int64_t makeChart(FCChartArea& area, FCData* data, Road road, int width = 640, int height = 480)
{
    unsigned char* bytes = nullptr;
    int size = 0;
    bool ok = true;
    switch (road) {
    case kBuildStatic:
    case kBuildAnimated:
        area.buildScene(data, road == kBuildStatic);
        return 0;
    case kSwf:
    case kSwfStatic: {
        area.buildScene(data, road == kSwfStatic);
        ZBOutMemStream* out = nullptr;
        ok = area.compileMovie(data, out) && out;
        int64_t movie = ok ? out->size : -1;
        delete out;
        return movie;
    }
    case kPng:
        area.buildScene(data, true, false);
        ok = fcGenRenderAndEncode(area.scene, width, height, kFCGenFormatPng, 85, 3, &bytes, &size, nullptr);
        break;
    case kSvg:
    case kSvgStatic: {
        bool background = area.transparentBackground;
        area.transparentBackground = true;
        area.buildScene(data, road == kSvgStatic, false);
        area.transparentBackground = background;
        ok = fcGenEncodeSvg(&area, road == kSvgStatic, false, &bytes, &size);
        break;
    }
    case kPdf:
        area.buildScene(data, true, false);
        ok = fcGenEncodePdf(area.scene, width, height, &bytes, &size);
        break;
    }
    zbx_free_hook(bytes);
    return ok ? size : -1;
}

// Warm iterations of one road over one chart: made once before the timing.
void runRoad(benchmark::State& state, Road road, int series, int categories, int32_t chartType = -1,
             bool captions = false, int32_t subType = 0)
{
    zfInitialize();
    BenchChart chart(series, categories, chartType, captions, subType);
    int64_t base = startPeak();
    int64_t bytes = makeChart(chart.area, &chart.data, road);
    for (auto _ : state) {
        bytes = makeChart(chart.area, &chart.data, road);
        if (bytes < 0) {
            state.SkipWithError("the chart was not made");
            break;
        }
    }
    finishPeak(state, base);
    state.counters["nodes"] = countNodes(chart.area.scene->root) - 1;
    if (road != kBuildStatic && road != kBuildAnimated)
        state.counters["bytes"] = double(bytes);
    if (road == kPng)
        countPixels(state);
}

// The first making of a new chart area and its data: what one run of the
// program pays. The area and the data are made and deleted untimed.
void runCold(benchmark::State& state, Road road, int series, int categories)
{
    zfInitialize();
    int64_t bytes = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<BenchChart> chart(new BenchChart(series, categories));
        int64_t base = startPeak();
        state.ResumeTiming();
        bytes = makeChart(chart->area, &chart->data, road);
        state.PauseTiming();
        if (g_peakBytes - base > peak)
            peak = g_peakBytes - base;
        chart.reset();
        state.ResumeTiming();
        if (bytes < 0) {
            state.SkipWithError("the chart was not made");
            break;
        }
    }
    state.counters["peak_MB"] = double(peak) / (1024.0 * 1024.0);
    if (road != kBuildStatic && road != kBuildAnimated)
        state.counters["bytes"] = double(bytes);
}

void BM_Build_12x3_Static(benchmark::State& state) { runRoad(state, kBuildStatic, 3, 12); }
void BM_Build_12x3_Animated(benchmark::State& state) { runRoad(state, kBuildAnimated, 3, 12); }
void BM_Build_10000_Static(benchmark::State& state) { runRoad(state, kBuildStatic, 4, 2500); }
void BM_Build_10000_Animated(benchmark::State& state) { runRoad(state, kBuildAnimated, 4, 2500); }
void BM_Build_10000_Animated_Cold(benchmark::State& state) { runCold(state, kBuildAnimated, 4, 2500); }
void BM_Compile_12x3_Static(benchmark::State& state) { runRoad(state, kSwfStatic, 3, 12); }
void BM_Compile_12x3_Animated(benchmark::State& state) { runRoad(state, kSwf, 3, 12); }
void BM_Compile_10000_Static(benchmark::State& state) { runRoad(state, kSwfStatic, 4, 2500); }
void BM_Compile_10000_Animated(benchmark::State& state) { runRoad(state, kSwf, 4, 2500); }

void BM_Column30000_Swf(benchmark::State& state) { runRoad(state, kSwf, 3, 10000); }
void BM_Column30000_Swf_Cold(benchmark::State& state) { runCold(state, kSwf, 3, 10000); }
void BM_Column30000_Png(benchmark::State& state) { runRoad(state, kPng, 3, 10000); }
void BM_Column30000_Png_Cold(benchmark::State& state) { runCold(state, kPng, 3, 10000); }
void BM_Column30000_Svg(benchmark::State& state) { runRoad(state, kSvg, 3, 10000); }
void BM_Column30000_Pdf(benchmark::State& state) { runRoad(state, kPdf, 3, 10000); }
void BM_Rows30000_Swf(benchmark::State& state) { runRoad(state, kSwf, 10000, 3, -1, true); }
void BM_Rows30000_Png(benchmark::State& state) { runRoad(state, kPng, 10000, 3, -1, true); }
void BM_Rows30000_Svg(benchmark::State& state) { runRoad(state, kSvg, 10000, 3, -1, true); }
void BM_Rows30000_Pdf(benchmark::State& state) { runRoad(state, kPdf, 10000, 3, -1, true); }

void BM_Line1M_Png(benchmark::State& state) { runRoad(state, kPng, 1, 1000000, kFCChartLine); }
void BM_Line1M_Swf(benchmark::State& state) { runRoad(state, kSwf, 1, 1000000, kFCChartLine); }

// The values of one series: noisy, each anywhere from -1,000 to 5,000;
// walking, each a step of at most 10 from the one before; constant; and the
// noisy values with a gap every 2nd, 3rd and 50th value (that value
// missing).
enum SeriesValues { kNoisy, kWalking, kConstant, kGapEvery2, kGapEvery3, kGapEvery50 };

// The first series' values made so.
void setSeriesValues(FCData& data, int values)
{
    FCDataSeries* series = data.series.data[0];
    int const count = series->y.values.count;
    uint32_t state = 130;
    double walk = 0;
    int const gapEvery = values == kGapEvery2 ? 2 : values == kGapEvery3 ? 3 : values == kGapEvery50 ? 50 : 0;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        int step = int((state >> 8) % 6001u);
        walk += double(step % 21 - 10);
        double v = values == kWalking ? walk : values == kConstant ? 42.0 : double(step - 1000);
        if (gapEvery > 0 && i % gapEvery == gapEvery - 1)
            series->y.values.data[i].setMissing();
        else
            series->y.values.data[i].setPresent(v, false);
    }
    series->y.updateStatistics();
}

// Args: the values (SeriesValues), their count, the size (0: 640 x 480, 1:
// 4000 x 3000) and the road: 0 the still movie, 1 the drawn movie, 2 PNG,
// 3 the still SVG, 4 the drawn SVG, 5 PDF.
void BM_LineValues(benchmark::State& state)
{
    static Road const roads[6] = {kSwfStatic, kSwf, kPng, kSvgStatic, kSvg, kPdf};
    int const values = int(state.range(0));
    int const count = int(state.range(1));
    int const width = state.range(2) ? 4000 : 640;
    int const height = state.range(2) ? 3000 : 480;
    Road const road = roads[state.range(3)];
    zfInitialize();
    std::unique_ptr<BenchChart> chart(new BenchChart(1, count, kFCChartLine, false, 9));
    chart->area.style->setSize(width * 20, height * 20, false);
    setSeriesValues(chart->data, values);
    if (road == kSwf || road == kSvg)
        chart->area.style->plotAreaStyle->plotStyles.data[0]->setAnim(3);
    int64_t base = startPeak();
    int64_t bytes = makeChart(chart->area, &chart->data, road, width, height);
    for (auto _ : state) {
        bytes = makeChart(chart->area, &chart->data, road, width, height);
        if (bytes < 0) {
            state.SkipWithError("the chart was not made");
            break;
        }
    }
    finishPeak(state, base);
    state.counters["bytes"] = double(bytes);
    static char const* const valueNames[6] = {"noisy",           "walking",         "constant",
                                              "gap every 2nd", "gap every 3rd", "gap every 50th"};
    static char const* const roadNames[6] = {"swf", "swf-drawn", "png", "svg", "svg-drawn", "pdf"};
    state.SetLabel(std::string(valueNames[values]) + " " + std::to_string(count) + " at " + std::to_string(width)
                   + "x" + std::to_string(height) + " " + roadNames[state.range(3)]);
}

// Area sub-types: plain, stacked, 100 % stacked.
constexpr int32_t kAreaPlain = 19;
constexpr int32_t kAreaStacked = 20;
constexpr int32_t kAreaPercent = 21;
void areaRoad(benchmark::State& state, Road road, int32_t subType)
{
    runRoad(state, road, 4, 250000, kFCChartArea, false, subType);
}
void BM_Area1M_Png(benchmark::State& state) { areaRoad(state, kPng, kAreaPlain); }
void BM_Area1M_Swf(benchmark::State& state) { areaRoad(state, kSwf, kAreaPlain); }
void BM_Area1M_Stacked_Png(benchmark::State& state) { areaRoad(state, kPng, kAreaStacked); }
void BM_Area1M_Stacked_Swf(benchmark::State& state) { areaRoad(state, kSwf, kAreaStacked); }
void BM_Area1M_Stacked_Svg(benchmark::State& state) { areaRoad(state, kSvg, kAreaStacked); }
void BM_Area1M_Percent_Png(benchmark::State& state) { areaRoad(state, kPng, kAreaPercent); }
void BM_Area1M_Percent_Swf(benchmark::State& state) { areaRoad(state, kSwf, kAreaPercent); }

// The labels of eight categories, state.range(0) a category, as a 640 x
// 480 line chart lists them (twips): labels 600 x 300 with their bottom
// 100 above their value, markers 160 square, values spread by a fixed
// generator over the plot's height.
void BM_LabelPlaces(benchmark::State& state)
{
    int const perCategory = int(state.range(0));
    FGRect const plot(0, 12000, 0, 9000);
    ZBTArray<FCLabelBox> labels;
    ZBTArray<FCMarkBox> marks;
    uint32_t seed = 12345;
    for (int c = 0; c < 8; ++c) {
        int32_t const x = 750 + 1500 * c;
        for (int s = 0; s < perCategory; ++s) {
            seed = seed * 1103515245u + 12345u;
            int32_t const y = 400 + int32_t((seed >> 8) % 8200u);
            FGRect marker(x - 80, x + 80, y - 80, y + 80);
            labels.append(FCLabelBox{FGRect(x - 300, x + 300, y - 400, y - 100), marker, y, false, s, c, false});
            marks.append(FCMarkBox{marker, s});
        }
    }
    ZBTArray<FCLabelMove> moves;
    int shown = 0;
    for (auto _ : state) {
        if (!fcPlaceValueLabels(labels, marks, plot, &moves)) {
            state.SkipWithError("the labels were not placed");
            break;
        }
    }
    for (int i = 0; i < moves.count; ++i)
        shown += moves.data[i].hidden ? 0 : 1;
    state.counters["labels"] = labels.count;
    state.counters["shown"] = shown;
}

void BM_Png_12x3(benchmark::State& state) { runRoad(state, kPng, 3, 12); }
void BM_Png_Line10000(benchmark::State& state) { runRoad(state, kPng, 1, 10000, kFCChartLine); }

// The renderer alone over the built scene of the 12 x 3 column chart.
void BM_Render_12x3(benchmark::State& state)
{
    zfInitialize();
    BenchChart chart(3, 12);
    FCChartArea& area = chart.area;
    area.buildScene(&chart.data, true, false);
    for (auto _ : state) {
        FCRenderZlash renderer;
        if (!renderer.render(area.scene, 640, 480)) {
            state.SkipWithError("the scene was not rendered");
            break;
        }
    }
    countPixels(state);
}

// The PNG encoder alone over the rendered 12 x 3 column chart's pixels, at
// level 3, as the picture road encodes them.
void BM_EncodePng_12x3(benchmark::State& state)
{
    zfInitialize();
    BenchChart chart(3, 12);
    chart.area.buildScene(&chart.data, true, false);
    FCRenderZlash renderer;
    unsigned char const* pixels = renderer.render(chart.area.scene, 640, 480);
    int size = 0;
    for (auto _ : state) {
        unsigned char* png = nullptr;
        if (!pixels || !zbEncodePNGFromBGRX(640, 480, pixels, 3, &png, &size)) {
            state.SkipWithError("the picture was not encoded");
            break;
        }
        zbx_free_hook(png);
    }
    state.counters["bytes"] = size;
    countPixels(state);
}

// The data text of a line chart's series of points: one line, the series'
// title, then the values with three decimals, as UTF-8 separated by
// semicolons (the category titles are made when the titles are detected).
std::string lineText(int points)
{
    std::string values = "S";
    char cell[32];
    for (int i = 0; i < points; ++i) {
        snprintf(cell, sizeof cell, ";%d.%03d", 100 + (i * 37) % 101, (i * 7919) % 1000);
        values += cell;
    }
    return values + "\n";
}

// The import of the command line (fcGenImportData, as a run with options
// args reads the text from standard input) under the default chart budget:
// the text parsed into the raw sheet, its titles decided and made, and the
// chart data taken from it. The series made, 0 for a table the budget
// stopped; -1 when the options or the text were not read.
int importTable(std::string const& text, FCChartAreaStyle const* style, std::vector<std::wstring> const& args = {})
{
    std::vector<wchar_t const*> argv{L"klvchart", L"-f", L"png"};
    for (std::wstring const& arg : args)
        argv.push_back(arg.c_str());
    FCGenCmdLine record;
    record.setArguments(static_cast<int>(argv.size()), argv.data());
    if (record.parseArguments().stop != kFCGenParseDone)
        return -1;
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!input)
        return -1;
    zbBudgetBegin(fcGenBudget(0, 0));
    FCRawSheet sheet;
    int status = kFCTextRead;
    bool imported = fcGenImportData(record, sheet, style->plotAreaStyle, input, &status);
    fclose(input);
    FCData data;
    if (imported) {
        FCRSDataSource source;
        source.buildRefs(&sheet, style);
        data.setFromDataSource(&source, &sheet, false);
    }
    bool passed = zbBudgetPassed() != kZBBudgetWithin;
    zbBudgetReset();
    if (passed)
        return 0;
    return imported ? data.series.count : -1;
}

void BM_Import_Line100000(benchmark::State& state)
{
    std::string text = lineText(100000);
    FCChartArea area;
    auto import = [&]() { return importTable(text, area.style) == 1; };
    import();
    for (auto _ : state) {
        if (!import()) {
            state.SkipWithError("the data was not imported");
            break;
        }
    }
    state.counters["cells"] = benchmark::Counter(100000.0, benchmark::Counter::kIsIterationInvariantRate);
}

// Tables of some 10 MB in the shapes the command line warns of, each
// beside its twin: the same table without what makes the warning (the
// benchmark's second argument 1). The lines and the chart kind as the
// benchmark's first argument names them (kTableShapes).
struct TableShape {
    char const* name;
    bool inRows;   // series in rows
    bool stock;    // read for a stock chart
    int32_t plot;  // the chart's plot type (kFCPlot*)
};

TableShape const kTableShapes[] = {
    {"bounds in the first row", true, false, 0},
    {"a first row a cell short", true, false, 0},
    {"years over thousands", true, false, 0},
    {"a header of words over spaced numbers", false, false, 0},
    {"a stock table of six prices", false, true, 2},
    {"a pie of negative values", true, false, 3},
    {"a line of empty fields", true, false, 0},
    {"a byte-order mark", true, false, 0},
    {"one spaced line", true, false, 0},
};

// The table of a shape, or its twin (the same table read right: a last
// title that is a range, a whole first row, an empty corner over the
// years, no header over the spaced numbers, four prices, positive slices,
// no line of empty fields, no mark, the line's numbers without spaces).
std::string shapedTable(int shape, bool twin)
{
    size_t const size = 10u << 20;
    std::string text = shape == 7 && !twin ? "\xEF\xBB\xBF" : "";
    char cell[64];
    // Rows of 99 values under a first row that names them.
    auto header = [&](std::string const& corner, int named, auto name) {
        text += corner;
        for (int j = 0; j < named; ++j)
            text += ";" + name(j);
        text += "\n";
    };
    auto word = [&](int j) { return "M" + std::to_string(j); };
    switch (shape) {
    case 0:
        header("Age", 99, [&](int j) {
            return j == 98 && !twin ? std::string("490+") : std::to_string(j * 5) + "-" + std::to_string(j * 5 + 4);
        });
        break;
    case 1:
        header("Region", twin ? 99 : 98, word);
        break;
    case 2:
        header(twin ? "" : "1919", 99, [&](int j) { return std::to_string(1920 + j); });
        break;
    case 3:
        if (!twin)
            text += "Month Sales\n";
        break;
    case 4:
        text += twin ? "Date;Open;High;Low;Close\n" : "Date;Open;High;Low;Close;Adj Close;Volume\n";
        break;
    case 8:
        break;
    default:
        header("Region", 99, word);
    }
    for (int i = 0; text.size() < size; ++i) {
        if (shape == 3) {
            snprintf(cell, sizeof cell, "%d %d\n", i % 12 + 1, 100 + (i * 37) % 900);
            text += cell;
            continue;
        }
        if (shape == 4) {
            if (twin)
                snprintf(cell, sizeof cell, "D%d;100;105;99;%d\n", i, 100000 + (i * 7919) % 900000);
            else
                snprintf(cell, sizeof cell, "D%d;100;105;99;104;103.5;%d\n", i, 100000 + (i * 7919) % 900000);
            text += cell;
            continue;
        }
        if (shape == 8) {
            text += twin ? "1.51500.2.75." : "1.5 1500 2.75 ";
            continue;
        }
        if (shape == 6 && i == 1 && !twin)
            text += std::string(99, ';') + "\n";
        text += shape == 2 ? std::to_string(1000 + i % 2000) : "R" + std::to_string(i);
        for (int j = 0; j < 99; ++j) {
            int value = shape == 2 ? 1000 + (i * 37 + j * 11) % 2000 : 1 + (i * 37 + j * 11) % 999;
            snprintf(cell, sizeof cell, ";%d", shape == 5 && j == 0 && !twin ? -value : value);
            text += cell;
        }
        text += "\n";
    }
    return text;
}

// The command line's reading of a table of some 10 MB of a shape, or of
// its twin: the text into the raw sheet, the title flags decided and the
// judgement on the reading. The counters give the processor time of the
// judge and that of the reading before it, in milliseconds: the cost of
// the judge's readings of the text's head beside the reading's.
void BM_Read_Shapes(benchmark::State& state)
{
    int shape = static_cast<int>(state.range(0));
    bool twin = state.range(1) != 0;
    TableShape const& table = kTableShapes[shape];
    state.SetLabel(std::string(table.name) + (twin ? " (twin)" : ""));
    std::string text = shapedTable(shape, twin);
    FCChartTakes takes;
    takes.plotType = table.plot;
    takes.stock = table.stock;
    ZBStringW delimiters(L";");
    FCReading reading;
    reading.delimiters = delimiters;
    reading.seriesInRows = table.inRows;
    int32_t kind = 0;
    // One reading before the timed ones, so that the blocks of the table
    // have been taken from the system once.
    {
        FCRawSheet sheet;
        sheet.loadText(text.data(), text.size(), delimiters, false, false, false, false);
    }
    double noting = 0; // seconds in the judge
    double whole = 0;  // seconds in the whole reading
    for (auto _ : state) {
        timespec start, loaded, end;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        FCRawSheet sheet;
        sheet.seriesInRows = table.inRows;
        sheet.parser.setSeparators(L'.', L' ');
        FCTextShape shapeSeen;
        if (!sheet.loadText(text.data(), text.size(), delimiters, false, false, false, false, &shapeSeen)) {
            state.SkipWithError("the table was not loaded");
            break;
        }
        sheet.detectTitles(false);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &loaded);
        FCDataText source;
        source.data = text.data();
        source.size = text.size();
        kind = fcJudgeReading(sheet, shapeSeen, source, reading, takes).found.fault;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        noting += double(end.tv_sec - loaded.tv_sec) + double(end.tv_nsec - loaded.tv_nsec) * 1e-9;
        whole += double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    }
    state.counters["fault"] = kind;
    state.counters["judge_ms"] = benchmark::Counter(noting * 1000, benchmark::Counter::kAvgIterations);
    state.counters["read_ms"] = benchmark::Counter((whole - noting) * 1000, benchmark::Counter::kAvgIterations);
    state.counters["MB"] = double(text.size()) / (1 << 20);
}

// Tables of some 10 MB of numbers written as the tools users copy from
// write them, by the benchmark's argument (kWrittenForms): plain numbers,
// a US spreadsheet's thousands commas, a French one's narrow no-break
// spaces and minus signs (U+2212), a German one's thousands points, and
// plain numbers with a missing value's mark in every 50th cell and a
// number read other than it is written (an em dash before it) in every
// 1,000th, which the command line counts and names in its warning.
struct WrittenForm {
    char const* name;
    int table;                 // the table written (writtenTable's form)
    wchar_t const* options[4]; // the command line's separators for it
};

WrittenForm const kWrittenForms[] = {
    {"plain", 0, {L"-ds", L".", L"-ts", L" "}},
    {"US", 1, {L"-ds", L".", L"-ts", L","}},
    {"French", 2, {L"-ds", L",", L"-ts", L" "}},
    {"German", 3, {L"-ds", L",", L"-ts", L"."}},
    {"marks and dashes", 4, {L"-ds", L".", L"-ts", L" "}},
    // A German table read with the default separators: the judge finds
    // its numbers cut and checks the readings it may advise.
    {"German, its separators not given", 3, {L"-ds", L".", L"-ts", L" "}},
};

std::string writtenTable(int form)
{
    size_t const size = 10u << 20;
    std::string text = "Region";
    for (int j = 0; j < 99; ++j)
        text += ";M" + std::to_string(j);
    text += "\n";
    char cell[64];
    for (int i = 0; text.size() < size; ++i) {
        text += "R" + std::to_string(i);
        for (int j = 0; j < 99; ++j) {
            int n = i * 99 + j;
            int whole = 1 + (i * 37 + j * 11) % 99999;
            int cents = (i * 7 + j * 13) % 100;
            bool negative = n % 3 == 0;
            char const* minus = negative ? (form == 2 ? "\xE2\x88\x92" : "-") : "";
            switch (form) {
            case 1:
                snprintf(cell, sizeof cell, ";%s%d,%03d.%02d", minus, whole / 1000, whole % 1000, cents);
                break;
            case 2:
                snprintf(cell, sizeof cell, ";%s%d\xE2\x80\xAF%03d,%02d", minus, whole / 1000, whole % 1000, cents);
                break;
            case 3:
                snprintf(cell, sizeof cell, ";%s%d.%03d,%02d", minus, whole / 1000, whole % 1000, cents);
                break;
            case 4:
                if (n % 50 == 0) {
                    snprintf(cell, sizeof cell, ";#N/A");
                    break;
                }
                if (n % 1000 == 1) {
                    snprintf(cell, sizeof cell, ";\xE2\x80\x94%d.%02d", whole, cents);
                    break;
                }
                [[fallthrough]];
            default:
                snprintf(cell, sizeof cell, ";%s%d.%02d", minus, whole, cents);
                break;
            }
            text += cell;
        }
        text += "\n";
    }
    return text;
}

// The command line's reading of a table of a written form: the text into
// the raw sheet, the title lines made and the cells read other than they
// are written found (fcGenImportData), then the chart data taken from it;
// with the second argument 1, the reading judged too, as the command line
// judges it. The counter gives the processor time of the reading in
// milliseconds.
void BM_Read_Written(benchmark::State& state)
{
    WrittenForm const& form = kWrittenForms[state.range(0)];
    bool judged = state.range(1) != 0;
    state.SetLabel(std::string(form.name) + (judged ? ", judged" : ""));
    std::string text = writtenTable(form.table);
    std::vector<wchar_t const*> argv{L"klvchart", L"-f", L"png"};
    argv.insert(argv.end(), form.options, form.options + 4);
    FCGenCmdLine record;
    record.setArguments(static_cast<int>(argv.size()), argv.data());
    if (record.parseArguments().stop != kFCGenParseDone) {
        state.SkipWithError("the options were not read");
        return;
    }
    FCChartArea area;
    int64_t passedOver = 0;
    auto read = [&]() {
        FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        if (!input)
            return false;
        FCRawSheet sheet;
        FCPassedOver passed;
        FCJudgement judgement;
        bool imported = fcGenImportData(record, sheet, area.style->plotAreaStyle, input, nullptr,
                                        judged ? &judgement : nullptr, &passed);
        fclose(input);
        if (!imported)
            return false;
        FCRSDataSource source;
        source.buildRefs(&sheet, area.style);
        FCData data;
        data.setFromDataSource(&source, &sheet, false);
        passedOver = passed.cells;
        return data.series.count > 0;
    };
    // One reading before the timed ones, so that the blocks of the table
    // have been taken from the system once.
    read();
    double seconds = 0;
    for (auto _ : state) {
        timespec start, end;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        bool done = read();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        if (!done) {
            state.SkipWithError("the table was not read");
            break;
        }
        seconds += double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    }
    state.counters["read_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["passed_over"] = double(passedOver);
    state.counters["MB"] = double(text.size()) / (1 << 20);
}

// Tables of the shapes whose cost once ran away from what they hold, by
// the benchmark's argument: one line of 1,000 fields after 50,000 empty
// lines, the same over 10,000 lines of one number, 2,000 fields after
// 50,000 empty lines, 10 MB of line feeds, 1,000,000 empty lines inside a
// two-column table, 100,000 series of two values, and 30,000 of them; 10 MB
// of delimiters over a line of two numbers (read as it is and with -sc), and
// 200,000 lines of a title and a number (tableArgs gives them 60,000
// categories).
std::string tableText(int shape)
{
    if (shape == 7 || shape == 8)
        return "a" + std::string(10000000, ';') + "\n1;2\n";
    if (shape == 9) {
        std::string text;
        for (int i = 0; i < 200000; ++i)
            text += "S" + std::to_string(i) + ";1\n";
        return text;
    }
    std::string wide;
    int fields = shape == 2 ? 2000 : 1000;
    for (int i = 0; i < fields; ++i)
        wide += std::to_string(i) + (i + 1 < fields ? ";" : "\n");
    switch (shape) {
    case 0:
    case 2:
        return std::string(50000, '\n') + wide;
    case 1: {
        std::string text = wide;
        for (int i = 0; i < 10000; ++i)
            text += std::to_string(1000 + i) + "\n";
        return text;
    }
    case 3:
        return std::string(10000000, '\n');
    case 4:
        return "x;a\n1;2\n" + std::string(1000000, '\n') + "3;4\n";
    default: {
        std::string text = "s;a;b\n";
        for (int i = 0; i < (shape == 5 ? 100000 : 30000); ++i)
            text += "S" + std::to_string(i) + ";" + std::to_string(i % 97) + ";" + std::to_string(i % 89) + "\n";
        return text;
    }
    }
}

char const* const kCostlyTables[] = {"wide-after-empty", "wide-over-numbers", "wide2000-after-empty",
                                    "line-feeds-10MB",  "empty-lines-inside", "series-100000",
                                    "series-30000",     "delimiters-10MB",    "delimiters-10MB-sc",
                                    "categories-60000"};

// The options the command line reads such a table with.
std::vector<std::wstring> tableArgs(int shape)
{
    if (shape == 8)
        return {L"-sc"};
    if (shape == 9) {
        std::wstring categories = L"c";
        for (int i = 1; i < 60000; ++i)
            categories += L";c";
        return {L"-c", categories};
    }
    return {};
}

// The command line's import of such a table (importTable). Counter
// "series": the series made (0 for a table the chart budget stopped).
void BM_Table(benchmark::State& state)
{
    int shape = static_cast<int>(state.range(0));
    state.SetLabel(kCostlyTables[shape]);
    std::string text = tableText(shape);
    std::vector<std::wstring> args = tableArgs(shape);
    FCChartArea area;
    int series = 0;
    auto import = [&]() {
        series = importTable(text, area.style, args);
        return series >= 0;
    };
    int64_t base = startPeak();
    for (auto _ : state) {
        if (!import()) {
            state.SkipWithError("the table was not loaded");
            break;
        }
    }
    finishPeak(state, base);
    state.counters["series"] = series;
}

// The release program from process start to file: the bundled sample data
// (12 categories x 3 series) as a 640 x 480 chart in the format named by the
// benchmark's argument, the program's own directory as its installation.
// With "rawversion", only the program's start and the printing of its
// version.
char const* const kProgramFormats[] = {"rawversion", "swf", "png", "jpg", "bmp", "svg", "pdf"};

// The release program run as a child, args after its path and standard
// input from input, with the program's own directory as its installation:
// the child's CPU (user and system) as each iteration's time, its wall time
// as a counter, and the size of output once the runs are over. A child that
// does not end with status 0 stops the case.
void timeProgram(benchmark::State& state, std::vector<std::string> const& runArgs, std::string const& input,
                 std::string const& output)
{
    std::string program = KLV_PROGRAM_PATH;
    std::string home = program.substr(0, program.rfind('/'));
    std::string homeVar = "KELVO_CHART_HOME=" + home;
    std::vector<std::string> args = {program};
    args.insert(args.end(), runArgs.begin(), runArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    char* envp[] = {&homeVar[0], nullptr};
    // What the version and the batch's answers go to: nothing.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    double wall = 0;
    for (auto _ : state) {
        timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        pid_t child = 0;
        int status = 0;
        rusage usage;
        if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp) != 0 ||
            wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not run to its end");
            break;
        }
        clock_gettime(CLOCK_MONOTONIC, &end);
        wall += double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
        double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        state.SetIterationTime(cpu);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000.0, benchmark::Counter::kAvgIterations);
    struct stat made;
    if (!output.empty())
        state.counters["bytes"] = stat(output.c_str(), &made) == 0 ? double(made.st_size) : 0.0;
}

// A new directory under /tmp for one case's files; "" when none can be
// made, the case then stopped.
std::string benchDirectory(benchmark::State& state)
{
    char dirTemplate[] = "/tmp/klv_bench_XXXXXX";
    char* dir = mkdtemp(dirTemplate);
    if (!dir)
        state.SkipWithError("no temporary directory");
    return dir ? std::string(dir) : std::string();
}

void BM_Program(benchmark::State& state)
{
    std::string format = kProgramFormats[state.range(0)];
    state.SetLabel(format);
    std::string dir = benchDirectory(state);
    if (dir.empty())
        return;
    std::string output = dir + "/c." + format;
    if (format == "rawversion")
        timeProgram(state, {"--rawversion"}, "/dev/null", "");
    else
        timeProgram(state, {"--width", "640", "--height", "480", "-o", output, KLV_SOURCE_DIR "/samples/sales.txt"},
                    "/dev/null", output);
    unlink(output.c_str());
    rmdir(dir.c_str());
}

// The batch of ProgramLongTexts: a 12 x 3 chart, the texts of a million
// characters, the format and the export to the file.
char const* const kLongTextFormats[] = {"png", "svg", "pdf", "swf"};

void BM_ProgramLongTexts(benchmark::State& state)
{
    std::string format = kLongTextFormats[state.range(0)];
    state.SetLabel(format);
    std::string dir = benchDirectory(state);
    if (dir.empty())
        return;
    std::string output = dir + "/c." + format;
    std::string input = dir + "/batch.txt";
    std::string text(1000000, 'S');
    std::string batch = "27\nC0;C1;C2;C3;C4;C5;C6;C7;C8;C9;C10;C11\n41\n0\n1;2;3;4;5;6;7;8;9;10;11;12\n41\n1\n"
                        "3;1;4;1;5;9;2;6;5;3;5;8\n41\n2\n2;7;1;8;2;8;1;8;2;8;4;5\n4\n640\n6\n480\n18\n"
                        + text + "\n20\n" + text + "\n50\n0\n" + text + "\n50\n1\n" + text + "\n52\n" + format
                        + "\n56\n" + output + "\n0\n";
    FILE* file = fopen(input.c_str(), "wb");
    bool written = file && fwrite(batch.data(), 1, batch.size(), file) == batch.size();
    if (file)
        written = fclose(file) == 0 && written;
    if (written)
        timeProgram(state, {"-int"}, input, output);
    else
        state.SkipWithError("the batch was not written");
    unlink(input.c_str());
    unlink(output.c_str());
    rmdir(dir.c_str());
}

} // namespace

BENCHMARK(BM_Build_12x3_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_12x3_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_10000_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_10000_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_10000_Animated_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_12x3_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_12x3_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_10000_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_10000_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Column30000_Swf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Column30000_Swf_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Column30000_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Column30000_Png_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Column30000_Svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Column30000_Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows30000_Swf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows30000_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows30000_Svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows30000_Pdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Line1M_Png)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Line1M_Swf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LineValues)
    ->ArgsProduct({{kNoisy, kWalking, kConstant, kGapEvery2, kGapEvery3, kGapEvery50},
                   {10000, 200000, 2000000},
                   {0, 1},
                   {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Area1M_Png)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Area1M_Swf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Area1M_Stacked_Png)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Area1M_Stacked_Swf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Area1M_Stacked_Svg)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Area1M_Percent_Png)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Area1M_Percent_Swf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LabelPlaces)->RangeMultiplier(2)->Range(10, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_12x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Line10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_12x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_12x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import_Line100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Shapes)->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Written)->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program)->DenseRange(0, 6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramLongTexts)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
