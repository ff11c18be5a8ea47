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

// The words a failure ends with where a memory budget of so many
// megabytes ran out.
std::string memoryWords(uint64_t budgetMB)
{
    return "the chart passed its budget of " + std::to_string(budgetMB)
           + " MB of memory (a larger one is set with --memory-budget or MemoryBudget in klvchart.ini)";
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
    std::string const words = memoryWords(budgetMB);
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

namespace {

// One export of the sweep: the output, the option that changes its cost
// (PNG level, JPEG quality, compressed or not; -1: none), its size and the
// data file it is drawn from.
struct SweepExport {
    std::string format;
    int option;
    int width;
    int height;
    std::string data;
};

// The batch lines that empty the data and read a file (which also clears
// a failure the export before recorded, so that the next one runs).
std::string readLines(std::string const& data)
{
    return "31\n26\n" + data + "\n1\n1\n1\n";
}

// The batch lines that set an export's size, format and option and write
// it to path.
std::string exportLines(SweepExport const& e, std::string const& path)
{
    std::string lines = "4\n" + std::to_string(e.width) + "\n6\n" + std::to_string(e.height) + "\n52\n" + e.format
                        + "\n";
    if (e.option >= 0) {
        char const* setter = e.format == "png" ? "54" : e.format == "jpg" ? "53" : "8";
        lines += std::string(setter) + "\n" + std::to_string(e.option) + "\n";
    }
    return lines + "56\n" + path + "\n";
}

} // namespace

// The budget holds the process, whatever an export's options and whatever
// the worker did before: every output with each option that changes its
// cost (PNG levels 0 to 9, JPEG qualities from 1 to 100, documents and
// movies compressed or not) at sizes up to 8000 x 8000, after a large data
// load that the worker empties again, first in a worker and after each
// other output (every ordered pair once), in the quiet mode
// (a refused export leaves an empty file), also as the commands of a blob,
// and the debug mode (it delivers the error chart, which has a budget of
// its own, or answers the failure).
// Each worker's peak resident memory stays within what it holds with its
// largest data and the budget: an export leaves nothing behind that the
// next one takes uncounted (its build, the memory the allocator kept of
// it), and a buffer that grows counts whole. Pictures are drawn from a few
// values, so that their size decides their cost; documents and movies
// from thousands, so that their values do.
TEST(ChartBudget, EveryOutputOptionAndOrderStaysWithinTheBudget)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    uint64_t const budgetMB = 20;
    uint64_t const budget = budgetMB * 1000000;
    // The growth between two readings, and what the checked build's
    // allocator keeps of an export after it gave back what it could (the
    // shadow of the blocks it used): some 6 MB. An export that left its
    // build, or memory kept for reuse, to the next one passes this by up
    // to the budget.
    uint64_t const slack = uint64_t(10) << 20;
    std::string const words = memoryWords(budgetMB);
    std::string const style = KLV_SOURCE_DIR "/samples/column.kcs";
    std::string const few = work.file("few.txt");
    std::string const many = work.file("many.txt");
    std::string const most = work.file("most.txt");
    ASSERT_TRUE(work.write("few.txt", columnsTable(40)));
    ASSERT_TRUE(work.write("many.txt", columnsTable(300)));
    ASSERT_TRUE(work.write("most.txt", columnsTable(1500)));

    // Each output's variants, taken in turn each time the output is drawn:
    // pictures at sizes within the budget and beyond it, documents and
    // movies of values within it and beyond it, compressed or not.
    std::pair<int, int> const pictureSizes[] = {{800, 800}, {600, 600}, {400, 300}, {1300, 1300}, {8000, 8000}};
    std::pair<int, int> const documentSizes[] = {{640, 480}, {1600, 1200}, {8000, 8000}};
    std::map<std::string, std::vector<SweepExport>> variants;
    for (int i = 0; i < 10; ++i) {
        auto picture = pictureSizes[i % 5];
        auto document = documentSizes[i % 3];
        std::string const values = i % 2 ? many : most;
        int const quality = i == 0 ? 1 : i == 9 ? 100 : i * 11;
        variants["png"].push_back({"png", i, picture.first, picture.second, few});
        variants["jpg"].push_back({"jpg", quality, picture.first, picture.second, few});
        variants["bmp"].push_back({"bmp", -1, picture.first, picture.second, few});
        variants["svg"].push_back({"svg", i / 2 % 2, document.first, document.second, values});
        variants["pdf"].push_back({"pdf", -1, document.first, document.second, values});
        variants["swf"].push_back({"swf", i / 2 % 2, document.first, document.second, values});
    }
    std::map<std::string, size_t> drawn;
    auto next = [&](std::string const& format) { return variants[format][drawn[format]++ % 10]; };
    // Before each output, a large data load that the data of the output
    // then replaces (readLines empties the data first): what the allocator
    // keeps of it is no part of what the worker holds, and the output is
    // held to the budget as after nothing.
    std::string load = "41\n0\n";
    for (int i = 0; i < 60000; ++i)
        load += std::to_string(i % 997 + 1) + ";";
    load += "\n";

    // What the worker holds with its style and its largest data.
    std::vector<std::string> const options = {"-int", "--memory-budget", std::to_string(budgetMB)};
    std::string const setup = "2\n" + style + "\n";
    ASSERT_TRUE(work.write("held.txt", "68\n0\n" + setup + readLines(few) + readLines(many) + readLines(most) + "0\n"));
    MeasuredRun held = runMeasured(home.path(), options, work.file("held.txt"));
    ASSERT_EQ(held.result.out, zbZeroLines(9)) << held.result.err;
    ASSERT_GT(held.peak, 0u);

    char const* const formats[] = {"png", "jpg", "bmp", "svg", "pdf", "swf"};
    std::map<std::string, int> accepted;
    std::map<std::string, int> refused;
    int run = 0;
    for (char const* first : formats) {
        for (char const* second : formats) {
            if (std::string(first) == second)
                continue;
            bool debug = ++run % 5 == 0;
            bool blob = run % 5 == 2;
            std::vector<SweepExport> const exports = {next(first), next(second)};
            std::string trace;
            std::string commands;
            for (size_t i = 0; i < exports.size(); ++i) {
                SweepExport const& e = exports[i];
                trace += " " + e.format + "(" + std::to_string(e.option) + ") " + std::to_string(e.width) + "x"
                         + std::to_string(e.height) + " " + e.data.substr(e.data.rfind('/') + 1);
                std::string const name = "e" + std::to_string(i) + "." + e.format;
                unlink(work.file(name).c_str());
                commands += load + readLines(e.data) + exportLines(e, work.file(name));
            }
            // Some runs send the exports as the commands of a blob.
            if (blob)
                commands = "67\n" + std::to_string(commands.size()) + "\n" + commands;
            SCOPED_TRACE(std::string(debug ? "debug" : blob ? "quiet, in a blob" : "quiet") + ":" + trace);
            std::string const lines = "68\n" + std::string(debug ? "2" : "0") + "\n" + setup + commands;
            ASSERT_TRUE(work.write("run.txt", lines + "0\n"));
            MeasuredRun measured = runMeasured(home.path(), options, work.file("run.txt"));
            ASSERT_GT(measured.peak, 0u);
            EXPECT_LE(measured.peak, held.peak + budget + slack)
                << "beyond the budget by " << (double(measured.peak) - double(held.peak + budget)) / 1e6 << " MB";
            // Every request is answered 0 but an export in the debug mode
            // whose error chart could not be made either: it answers the
            // failure, with the budget's words, and leaves no file.
            std::string out = measured.result.out;
            int undelivered = 0;
            for (size_t at = 0; (at = out.find("11\nInternal Error while generating the ", at)) != std::string::npos;) {
                ++undelivered;
                size_t end = out.find('\n', at + 3);
                EXPECT_NE(out.substr(at, end - at).find(": " + words), std::string::npos) << out.substr(at, end - at);
                out.erase(at, end + 1 - at);
            }
            EXPECT_TRUE(debug || undelivered == 0) << measured.result.out;
            EXPECT_EQ(out.find_first_not_of("0\n"), std::string::npos) << measured.result.out;
            for (size_t i = 0; i < exports.size(); ++i) {
                std::string const& format = exports[i].format;
                std::string const name = "e" + std::to_string(i) + "." + format;
                std::string bytes = work.exists(name) ? work.read(name) : std::string();
                if (!bytes.empty()) {
                    // The chart, or in the debug mode the error chart in
                    // its place.
                    EXPECT_TRUE(zbReadsAs(bytes, format)) << name;
                    accepted[format] += debug ? 0 : 1;
                    continue;
                }
                // Refused: the quiet mode's empty file; in the debug mode
                // no file where not even the error chart could be made.
                EXPECT_NE(work.exists(name), debug) << name;
                refused[format] += debug ? 0 : 1;
            }
        }
    }
    // Every output is drawn within the budget and refused beyond it
    // somewhere in the sweep.
    for (char const* format : formats) {
        EXPECT_GE(accepted[format], 1) << format;
        EXPECT_GE(refused[format], 1) << format;
    }
}

// The set-up a run pays for is its budget's too: klvchart.ini read, with a
// font list of many directories, and the list taken. The budget begins
// before the file is read: on the command line a list whose reading and
// taking pass it ends the run with the fonts' error and the budget's words,
// within it; in the batch, whose set-up is a command of its own, the list
// is answered at the first command. The file's own budget bounds the list,
// its reading the option's or the default one (the file's is known only
// once it is read).
TEST(ChartBudget, TheConfigurationFileCountsAgainstTheBudget)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    uint64_t const budgetMB = 20;
    uint64_t const slack = uint64_t(8) << 20;
    std::string const words = memoryWords(budgetMB);
    std::vector<std::string> const chart = {"--memory-budget", std::to_string(budgetMB), "-n", "A;1", "-o",
                                            work.file("c.png")};
    MeasuredRun plain = runMeasured(home.path(), chart);
    ASSERT_EQ(plain.result.status, 0) << plain.result.err;
    ASSERT_GT(plain.peak, 0u);
    unlink(work.file("c.png").c_str());

    std::string list = "TTFontsDir=";
    for (int i = 0; i < 100000; ++i)
        list += (i ? ":" : "") + std::string("/nonexistent/fonts/dir") + std::to_string(i);
    ASSERT_TRUE(home.writeConfig(list + "\n"));
    MeasuredRun run = runMeasured(home.path(), chart);
    EXPECT_EQ(run.result.status, 115);
    EXPECT_EQ(run.result.err, "ERR115: Unable to initialize fonts: " + words + "\n");
    EXPECT_FALSE(work.exists("c.png"));
    EXPECT_LE(run.peak, plain.peak + budgetMB * 1000000 + slack)
        << "beyond the budget by " << (double(run.peak) - double(plain.peak + budgetMB * 1000000)) / 1e6 << " MB";

    ASSERT_TRUE(work.write("batch.txt", "2\n" KLV_SOURCE_DIR "/samples/column.kcs\n0\n"));
    std::string const failure = "11\nInternal Error while setting the font directories: " + words + "\n";
    MeasuredRun batch = runMeasured(home.path(), {"-int", "--memory-budget", std::to_string(budgetMB)},
                                    work.file("batch.txt"));
    EXPECT_EQ(batch.result.out, failure);
    EXPECT_LE(batch.peak, plain.peak + budgetMB * 1000000 + slack)
        << "beyond the budget by " << (double(batch.peak) - double(plain.peak + budgetMB * 1000000)) / 1e6
        << " MB";
    ASSERT_TRUE(home.writeConfig(list + "\nMemoryBudget=" + std::to_string(budgetMB) + "\n"));
    EXPECT_EQ(runMeasured(home.path(), {"-int"}, work.file("batch.txt")).result.out, failure);
}
