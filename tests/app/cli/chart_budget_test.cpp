// The chart budget as an operator sees it: the peak of the program's
// resident memory, read by wait4 for the finished process (klv_peak_rss),
// on both roads (the command line and the batch) for every output.
#include "app/cli/chart_budget.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/api/batch_fixtures.h"
#include "app/cli/program_fixtures.h"

namespace {

// A run of the program started through klv_peak_rss: what it answered and
// the peak of its resident memory, in bytes (0: not measured).
struct MeasuredRun {
    ZBCommandResult result;
    uint64_t peak = 0;
};

MeasuredRun runMeasured(std::string const& home, std::vector<std::string> const& args,
                        std::string const& input = "/dev/null")
{
    ZBTempDir dir;
    ProgramRun run;
    run.home = home;
    run.program = KLV_PEAK_RSS;
    run.args = {dir.file("peak"), KLV_PROGRAM_PATH};
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.input = input;
    // The leak check of a sanitized build at the exit is no part of the
    // run: other tests make it, and it costs more than these runs.
    run.limits = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"";
    MeasuredRun measured;
    measured.result = zbRunProgram(run);
    std::string kibibytes = dir.read("peak");
    if (!kibibytes.empty() && kibibytes.find_first_not_of("0123456789\n") == std::string::npos)
        measured.peak = std::stoull(kibibytes) * 1024;
    return measured;
}

// A table of three series in columns, of so many categories.
std::string columnsTable(int categories)
{
    std::string table = "x;a;b;c\n";
    for (int i = 0; i < categories; ++i)
        table += "c" + std::to_string(i) + ";" + std::to_string(i % 97 + 1) + ";" + std::to_string(i % 89 + 3) + ";"
                 + std::to_string(i % 83 + 5) + "\n";
    return table;
}

// The command line's error of an output that could not be made.
int outputError(std::string const& format)
{
    return format == "swf" ? 116 : format == "svg" || format == "pdf" ? 122 : 139;
}

} // namespace

// Every accepted run's peak resident memory is within its budget and what
// the process held where the budget began (the baseline: measured as the
// peak of the same run without the chart's weight: a chart of one value on
// the command line, the batch's commands before its export), on the
// command line and in the batch, for every output: the JPEG library's own
// blocks, the PNG encoder's and zlib's buffers and the allocator's
// overhead count as the hooks' blocks do. Each output is drawn small,
// within the budget, and large, beyond it; a refused run ends with the
// budget's error, within it too, and nothing is written.
TEST(ChartBudget, PeakResidentMemoryStaysWithinTheBudget)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    uint64_t const budgetMB = 40;
    uint64_t const budget = budgetMB * 1000000;
    // What the process may take beyond the budget before it is read: the
    // growth of a coarse clock's step outside the hooks.
    uint64_t const slack = uint64_t(4) << 20;
    std::string const words = "the chart passed its budget of " + std::to_string(budgetMB)
                              + " MB of memory (a larger one is set with --memory-budget or MemoryBudget in "
                                "klvchart.ini)";
    std::string const style = KLV_SOURCE_DIR "/samples/column.kcs";

    // Each output drawn within the budget and beyond it on both roads (the
    // batch's export counts from the data held, the command line's run
    // holds them in its budget): pictures by their size (the JPEG of
    // 3200 x 2400 is refused where its pixels fit but the JPEG library's
    // blocks do not), documents and movies by their values.
    struct Case {
        char const* format;
        int width;
        int height;
        int categories;
    } const cases[] = {
        {"png", 600, 450, 40},  {"png", 4000, 3000, 40},  {"jpg", 600, 450, 40},  {"jpg", 3200, 2400, 40},
        {"bmp", 600, 450, 40},  {"bmp", 3200, 2400, 40},  {"svg", 640, 480, 100}, {"svg", 640, 480, 30000},
        {"pdf", 640, 480, 100}, {"pdf", 640, 480, 30000}, {"swf", 640, 480, 100}, {"swf", 640, 480, 30000},
    };

    // The baselines: on the command line a chart of one value in the
    // output's format, in the batch the commands before the export (the
    // style, the data and the settings held).
    std::map<std::string, uint64_t> baselines;
    auto baselineOf = [&](std::string const& key, std::vector<std::string> const& args, std::string const& input,
                          std::string const& answered) {
        if (baselines.count(key) == 0) {
            MeasuredRun run = runMeasured(home.path(), args, input);
            EXPECT_EQ(run.result.out, answered) << key << ": " << run.result.err;
            baselines[key] = run.peak;
        }
        return baselines[key];
    };
    std::map<std::string, int> accepted;
    std::map<std::string, int> refused;
    for (bool batch : {false, true}) {
        for (Case const& c : cases) {
            std::string const format = c.format;
            std::string const key = std::string(batch ? "batch " : "command line ") + format;
            SCOPED_TRACE(key + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + ", "
                         + std::to_string(c.categories * 3) + " values");
            std::string const data = work.file("d" + std::to_string(c.categories) + ".txt");
            ASSERT_TRUE(work.write("d" + std::to_string(c.categories) + ".txt", columnsTable(c.categories)));
            std::string const output = work.file("c." + format);
            unlink(output.c_str());
            std::vector<std::string> options = {"-s", style, "-sc", "-f", format, "--memory-budget",
                                                std::to_string(budgetMB)};
            uint64_t baseline = 0;
            MeasuredRun run;
            if (!batch) {
                ASSERT_TRUE(work.write("one.txt", "x;a\nc;1\n"));
                std::vector<std::string> tiny = options;
                tiny.insert(tiny.end(), {"--width", "10", "--height", "10", "-o", work.file("one." + format),
                                         work.file("one.txt")});
                baseline = baselineOf(key, tiny, "/dev/null", "");
                options.insert(options.end(), {"--width", std::to_string(c.width), "--height",
                                               std::to_string(c.height), "-o", output, data});
                run = runMeasured(home.path(), options);
            } else {
                std::string held = "2\n" + style + "\n26\n" + data + "\n1\n1\n1\n";
                ASSERT_TRUE(work.write("held.txt", held + "0\n"));
                ASSERT_TRUE(work.write("export.txt", held + "4\n" + std::to_string(c.width) + "\n6\n"
                                                         + std::to_string(c.height) + "\n52\n" + format + "\n56\n"
                                                         + output + "\n0\n"));
                options = {"-int", "--memory-budget", std::to_string(budgetMB)};
                baseline = baselineOf("batch " + std::to_string(c.categories), options, work.file("held.txt"),
                                      zbZeroLines(3));
                run = runMeasured(home.path(), options, work.file("export.txt"));
            }
            ASSERT_GT(baseline, 0u);
            ASSERT_GT(run.peak, 0u);
            EXPECT_LE(run.peak, baseline + budget + slack)
                << "beyond the budget by " << (double(run.peak) - double(baseline + budget)) / 1e6 << " MB";
            std::string const& err = run.result.err;
            bool made = batch ? run.result.out == zbZeroLines(7) : run.result.status == 0;
            if (made) {
                EXPECT_TRUE(zbReadsAs(work.read("c." + format), format));
                ++accepted[key];
                continue;
            }
            ++refused[key];
            EXPECT_FALSE(work.exists("c." + format));
            if (batch) {
                EXPECT_EQ(run.result.out, zbZeroLines(5) + "11\nInternal Error while generating the "
                                              + madeName(format) + ": " + words + "\n");
            } else {
                EXPECT_EQ(run.result.status, outputError(format)) << err;
                EXPECT_NE(err.find(": " + words), std::string::npos) << err;
            }
        }
    }
    // Every output on either road is drawn within the budget and refused
    // beyond it somewhere in the sweep.
    for (char const* road : {"command line", "batch"}) {
        for (char const* format : {"png", "jpg", "bmp", "svg", "pdf", "swf"}) {
            std::string key = std::string(road) + " " + format;
            EXPECT_GE(accepted[key], 1) << key;
            EXPECT_GE(refused[key], 1) << key;
        }
    }
}
