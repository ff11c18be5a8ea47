// Timings of the chart build: 640 x 480 column charts of 12 x 3 and of
// 10,000 values, built into their scene (static and animated) and built
// and compiled into an SWF movie in memory; the 12 x 3 chart built in its
// end state, rendered and encoded as a PNG picture in memory. Counters: the
// scene's nodes, the movie's and the picture's bytes, pixels per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_values.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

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

void runChart(benchmark::State& state, int series, int categories, bool animate, bool compile)
{
    FCChartArea area;
    area.style->setSize(640 * 20, 480 * 20, false);
    FCData data;
    fillData(data, series, categories);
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
void BM_Png_12x3(benchmark::State& state)
{
    zfInitialize();
    FCChartArea area;
    area.style->setSize(640 * 20, 480 * 20, false);
    FCData data;
    fillData(data, 3, 12);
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
    state.counters["pixels"] = benchmark::Counter(640.0 * 480.0, benchmark::Counter::kIsIterationInvariantRate);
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

BENCHMARK_MAIN();
