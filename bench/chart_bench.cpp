// Timings of the chart build: 640 x 480 column charts of 12 x 3 and of
// 10,000 values, built into their scene (static and animated) and built
// and compiled into an SWF movie in memory; the 12 x 3 column chart and a
// 10,000-point line chart built in their end state, rendered and encoded as
// PNG pictures in memory; the renderer alone; the release program from
// process start to PNG file. Counters: the scene's nodes, the movie's and
// the picture's bytes, pixels per second.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/zbx.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_values.h"
#include "chart/styles/chart_types.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

// The allocator settings of the program, so that the timings are those of
// its charts.
struct ProgramAllocator {
    ProgramAllocator() { zbx_mem_keep_large_blocks(); }
} const programAllocator;

// series x categories values, category texts "C0", "C1", ...; the values
// rise and fall so that the axis has a range to fit.
void fillData(FCData& data, int series, int categories)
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

// A 640 x 480 chart area and its data of series x categories values.
struct BenchChart {
    FCChartArea area;
    FCData data;

    BenchChart(int series, int categories)
    {
        area.style->setSize(640 * 20, 480 * 20, false);
        fillData(data, series, categories);
    }
};

// The rate of the 640 x 480 pixels that each iteration renders.
void countPixels(benchmark::State& state)
{
    state.counters["pixels"] = benchmark::Counter(640.0 * 480.0, benchmark::Counter::kIsIterationInvariantRate);
}

void runChart(benchmark::State& state, int series, int categories, bool animate, bool compile)
{
    BenchChart chart(series, categories);
    FCChartArea& area = chart.area;
    FCData& data = chart.data;
    int64_t bytes = 0;
    for (auto _ : state) {
        area.buildScene(&data, !animate);
        if (compile) {
            ZBOutMemStream* out = nullptr;
            if (!area.compileMovie(&data, out)) {
                state.SkipWithError("the movie did not compile");
                break;
            }
            bytes = out->size;
            delete out;
        }
    }
    state.counters["nodes"] = countNodes(area.scene->root) - 1;
    if (compile)
        state.counters["swfBytes"] = double(bytes);
}

// The picture road without the file: build without animation, render at
// 640 x 480, encode as PNG at the command line's default level (3).
void runPng(benchmark::State& state, int32_t chartType, int series, int categories)
{
    zfInitialize();
    BenchChart chart(series, categories);
    FCChartArea& area = chart.area;
    FCData& data = chart.data;
    if (chartType >= 0)
        area.style->applyChartType(chartType, 0, 0, series);
    int64_t bytes = 0;
    for (auto _ : state) {
        area.buildScene(&data, true, false);
        FCRenderZlash renderer;
        ZBPicture* picture = renderer.renderPicture(area.scene, 640, 480);
        unsigned char* png = nullptr;
        int size = 0;
        bool encoded = picture && picture->savePNGToMemory(&png, &size, 3);
        delete picture;
        zbx_free_hook(png);
        if (!encoded) {
            state.SkipWithError("the picture was not made");
            break;
        }
        bytes = size;
    }
    state.counters["pngBytes"] = double(bytes);
    countPixels(state);
}

void BM_Png_12x3(benchmark::State& state) { runPng(state, -1, 3, 12); }
void BM_Png_Line10000(benchmark::State& state) { runPng(state, kFCChartLine, 1, 10000); }

// The renderer alone over the built scene of the 12 x 3 column chart.
void BM_Render_12x3(benchmark::State& state)
{
    zfInitialize();
    BenchChart chart(3, 12);
    FCChartArea& area = chart.area;
    area.buildScene(&chart.data, true, false);
    for (auto _ : state) {
        FCRenderZlash renderer;
        ZBPicture* picture = renderer.renderPicture(area.scene, 640, 480);
        if (!picture) {
            state.SkipWithError("the scene was not rendered");
            break;
        }
        delete picture;
    }
    countPixels(state);
}

// The release program from process start to file: the bundled sample data
// as a 640 x 480 PNG, the program's own directory as its installation.
void BM_Program_Png(benchmark::State& state)
{
    std::string program = KLV_PROGRAM_PATH;
    std::string home = program.substr(0, program.rfind('/'));
    char dirTemplate[] = "/tmp/klv_bench_XXXXXX";
    char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string output = std::string(dir) + "/c.png";
    std::string homeVar = "KELVO_CHART_HOME=" + home;
    std::vector<std::string> args = {program,   "--width", "640",        "--height",
                                     "480",     "-o",      output,       KLV_SOURCE_DIR "/samples/sales.txt"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    char* envp[] = {&homeVar[0], nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not make the chart");
            break;
        }
    }
    unlink(output.c_str());
    rmdir(dir);
}

void BM_Build_12x3_Static(benchmark::State& state) { runChart(state, 3, 12, false, false); }
void BM_Build_12x3_Animated(benchmark::State& state) { runChart(state, 3, 12, true, false); }
void BM_Build_10000_Static(benchmark::State& state) { runChart(state, 4, 2500, false, false); }
void BM_Build_10000_Animated(benchmark::State& state) { runChart(state, 4, 2500, true, false); }
void BM_Compile_12x3_Static(benchmark::State& state) { runChart(state, 3, 12, false, true); }
void BM_Compile_12x3_Animated(benchmark::State& state) { runChart(state, 3, 12, true, true); }
void BM_Compile_10000_Static(benchmark::State& state) { runChart(state, 4, 2500, false, true); }
void BM_Compile_10000_Animated(benchmark::State& state) { runChart(state, 4, 2500, true, true); }

} // namespace

BENCHMARK(BM_Build_12x3_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_12x3_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_10000_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_10000_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_12x3_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_12x3_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_10000_Static)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_10000_Animated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_12x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Line10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_12x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Png)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
