// Timings of what a batch's colour overrides cost (Google Benchmark), in
// process, each at 20,000 and 200,000 overrides with the complexity fitted
// over the two:
// - ColorOverrides: a nested batch of n SetSeriesValueColor commands
//   (`73`, series 0, value i, `red`), as a client that colours each value
//   by a threshold writes it, on one series of n values; then every second
//   override set again in another colour, every fourth removed (from the
//   first on, so that the most follow each removal), and the request's
//   record written as the output cache asks for it;
// - ColorOverridesChart: the same, then the chart prepared as a picture
//   export prepares it: the overrides applied to the style as loaded and
//   the scene built.
// The data and the batch text are made untimed; each iteration starts from
// a new generator.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "io/memory_streams.h"
#include "player/model/player_setup.h"

namespace {

struct BenchGen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

// The values 1 .. n, rising and falling, as one text.
std::wstring valuesText(int n)
{
    std::wstring text;
    text.reserve(size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += L';';
        text += std::to_wstring(1 + (i * 7) % 50);
    }
    return text;
}

// The batch of the case: n colours set, every second set again, every
// fourth removed (an empty colour).
std::string overridesBatch(int n)
{
    std::string batch;
    batch.reserve(size_t(n) * 24);
    for (int i = 0; i < n; ++i)
        batch += "73\n0\n" + std::to_string(i) + "\nred\n";
    for (int i = 0; i < n; i += 2)
        batch += "73\n0\n" + std::to_string(i) + "\n#00ff00\n";
    for (int i = 0; i < n; i += 4)
        batch += "73\n0\n" + std::to_string(i) + "\n\n";
    return batch;
}

void runOverrides(benchmark::State& state, bool chart)
{
    zfInitialize();
    int n = static_cast<int>(state.range(0));
    std::wstring values = valuesText(n);
    std::string batch = overridesBatch(n);
    int64_t recordBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<BenchGen> g(new BenchGen());
        bool ok = g && g->gen.SetSeriesYValuesFromString(0, values.c_str()) == 0;
        if (ok)
            g->gen.setOutputFormatCode(kFCGenFormatPNG);
        state.ResumeTiming();
        ok = ok && g->gen.BatchCommands(reinterpret_cast<unsigned char const*>(batch.data()),
                                        static_cast<int>(batch.size())) == 0;
        ZBOutMemStream record;
        if (ok) {
            g->gen.packChartParams(record);
            recordBytes = record.size;
        }
        if (ok && chart)
            ok = g->gen.prepareChart(true, false) != 0;
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
        if (!ok || recordBytes <= 0) {
            state.SkipWithError("the overrides were not all set or the chart was not prepared");
            break;
        }
    }
    state.SetComplexityN(n);
    state.counters["record_bytes"] = double(recordBytes);
}

void BM_ColorOverrides(benchmark::State& state) { runOverrides(state, false); }
void BM_ColorOverridesChart(benchmark::State& state) { runOverrides(state, true); }

} // namespace

BENCHMARK(BM_ColorOverrides)->Arg(20000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorOverridesChart)
    ->Arg(20000)
    ->Arg(200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
