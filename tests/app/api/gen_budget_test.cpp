#include "app/api/gen_budget.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <algorithm>
#include <string>
#include <vector>

#include "app/api/batch_commands.h"
#include "app/api/batch_fixtures.h"
#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "app/cache/cache_fixtures.h"
#include "app/cache/cache_index.h"
#include "app/cli/program_fixtures.h"
#include "chart/document/chart_area.h"
#include "export/svg/svg_check.h"
#include "io/memory_streams.h"
#include "media/picture_fixtures.h"
#include "support/budget_pass_at.h"
#include "support/cpu_time.h"
#include "support/peak_memory.h"
#include "support/render_compare.h"
#include "support/string_probe.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

// Every test leaves no budget behind.
struct GenBudget : testing::Test {
    void TearDown() override { zbBudgetReset(); }
};

// A message of ASCII characters as a narrow string.
std::string ascii(ZBStringW const& text)
{
    std::wstring wide = zbText(text);
    return std::string(wide.begin(), wide.end());
}

std::string sample(std::string const& name)
{
    return std::string(KLV_SOURCE_DIR) + "/samples/" + name + ".kcs";
}

// The bytes of an ExportAsBinary answer that delivered a chart, or empty.
std::string binaryOf(std::string const& answer)
{
    size_t line = answer.find('\n');
    if (line == std::string::npos || line == 0 || answer.find_first_not_of("0123456789") != line)
        return "";
    size_t size = std::stoul(answer.substr(0, line));
    if (size == 0 || answer.size() < line + 1 + size)
        return "";
    return answer.substr(line + 1, size);
}

} // namespace

// Each command runs under a budget of its own, counted from what the
// process holds when it starts: memory held before (a worker's data, or
// anything else) does not count against the next export. An export that
// passes its budget is answered with failure 11 naming it, and in the
// normal mode the batch ends there; the debug mode delivers the error chart
// and goes on; a budget raised draws the same chart.
TEST_F(GenBudget, EachCommandHasItsOwnBudget)
{
    ZBTempDir dir;
    std::string data = "x;a;b;c\n";
    for (int i = 0; i < 3000; ++i)
        data += "s" + std::to_string(i) + ";" + std::to_string(i % 7 + 1) + ";3;4\n";
    ASSERT_TRUE(dir.write("d.txt", data));
    std::string const setup = "2\n" + sample("column") + "\n26\n" + dir.file("d.txt") + "\n0\n1\n1\n52\npng\n";

    // 40 MB held outside the batch before its commands: the export's 8 MB
    // are counted from there.
    void* held = zbx_malloc_hook(40000000);
    ASSERT_NE(held, nullptr);
    {
        LongBatch batch;
        ASSERT_EQ(batch.run(setup), "0\n0\n0\n");
        batch.generator().budget.memoryBytes = 8000000;
        std::string small = "2\n" + sample("column") + "\n31\n41\n0\n1;2;3\n55\n";
        std::string answer = batch.run(small);
        ASSERT_EQ(answer.compare(0, 6, "0\n0\n0\n"), 0) << answer.substr(0, 100);
        RgbPicture picture = zbReadPngBytes(binaryOf(answer.substr(6)));
        EXPECT_TRUE(picture.ok()) << picture.error;
    }
    zbx_free_hook(held);

    // 3,000 series do not fit 2 MB: failure 11 and the budget's words; the
    // normal mode ends the batch.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        LongBatch batch;
        ASSERT_EQ(batch.run("68\n" + std::to_string(mode) + "\n" + setup), "0\n0\n0\n0\n");
        batch.generator().budget.memoryBytes = 2000000;
        std::string answer = batch.run("55\n1\n");
        std::string const failure = "Internal Error while generating the picture: the chart passed its budget of 2 MB "
                                    "of memory (a larger one is set with --memory-budget or MemoryBudget in "
                                    "klvchart.ini)";
        EXPECT_EQ(batch.failures().code, 11);
        EXPECT_EQ(ascii(batch.failures().message), failure);
        if (mode == 1) {
            EXPECT_EQ(answer, "0\n11\n" + failure + "\n") << "the batch ends at the failure";
        } else {
            // The error chart, then the version: the batch goes on.
            RgbPicture picture = zbReadPngBytes(binaryOf(answer));
            EXPECT_TRUE(picture.ok()) << picture.error;
            EXPECT_NE(answer.find("\n4.1.0.0\n0\n"), std::string::npos);
        }
        // Raised, the same export draws.
        LongBatch raised;
        ASSERT_EQ(raised.run(setup), "0\n0\n0\n");
        raised.generator().budget.memoryBytes = 200000000;
        RgbPicture picture = zbReadPngBytes(binaryOf(raised.run("55\n")));
        EXPECT_TRUE(picture.ok()) << picture.error;
    }
}

// The commands of a blob (BatchCommands) each run under a budget of their
// own, counted from what the process holds when each starts, as they
// would sent one by one: series titles that each fit the budget are all
// kept, though together they hold several times it. A command of the blob
// that passes its own budget fails the blob with the budget's words, and
// nested blobs split theirs the same way.
TEST_F(GenBudget, EachCommandOfABlobHasItsOwnBudget)
{
    std::string const text(300000, 'x'); // held as 1.2 MB of wide characters
    std::string blob;
    for (int series = 0; series < 12; ++series)
        blob += "35\n" + std::to_string(series) + "\n" + text + "\n";
    std::string const words = "the chart passed its budget of 8 MB of memory (a larger one is set with "
                              "--memory-budget or MemoryBudget in klvchart.ini)";
    for (int depth : {1, 2}) {
        SCOPED_TRACE(depth);
        std::string request = blob;
        for (int d = 0; d < depth; ++d)
            request = nestedBatch(request);
        LongBatch batch;
        batch.generator().budget.memoryBytes = 8000000;
        EXPECT_EQ(batch.run(request + "36\n11\n"), "0\n" + text + "\n0\n");
        EXPECT_EQ(batch.failures().code, 0) << ascii(batch.failures().message);

        // One title of 3 MB does not fit 8 MB: the blob fails there, with
        // the budget's words, and the batch ends.
        LongBatch passed;
        passed.generator().budget.memoryBytes = 8000000;
        std::string large = "35\n0\n" + std::string(3000000, 'x') + "\n";
        for (int d = 0; d < depth; ++d)
            large = nestedBatch(large);
        std::string answer = passed.run(large + "1\n");
        EXPECT_EQ(passed.failures().code, 11);
        EXPECT_NE(ascii(passed.failures().message).find(words), std::string::npos)
            << ascii(passed.failures().message);
        EXPECT_EQ(answer, "11\n" + ascii(passed.failures().message) + "\n");
    }
}

// A long table of a few columns imported with each line a series: the
// budget's failure names SetDataFromTxtFile's argument that reads its
// columns as series, at the export as at the import, while the data are
// the table's, also where the import makes the title column the text
// lacks; read in columns, or once a data command changed the data,
// nothing is advised.
TEST_F(GenBudget, ALongTableReadInRowsNamesTheArgumentThatReadsItsColumns)
{
    ZBTempDir dir;
    std::string titled = "Product;Units\n";
    std::string bare;
    for (int i = 0; i < 2000; ++i) {
        titled += "P" + std::to_string(i) + ";" + std::to_string(i % 97 + 1) + "\n";
        bare += std::to_string(i % 7 + 1) + ";" + std::to_string(i % 97 + 1) + ";" + std::to_string(i % 5) + "\n";
    }
    ASSERT_TRUE(dir.write("titled.txt", titled));
    ASSERT_TRUE(dir.write("bare.txt", bare));
    std::string const advice = "; each of the table's 2000 series is one line: SetDataFromTxtFile with its second "
                               "argument 1 reads its columns as series";
    std::string const budget = "Internal Error while generating the picture: the chart passed its budget of 1 MB "
                               "of memory (a larger one is set with --memory-budget or MemoryBudget in "
                               "klvchart.ini)";
    struct Case {
        char const* name;
        char const* file;
        char const* flags;   // SetDataFromTxtFile's second to fourth arguments
        std::string more;    // commands between the import and the export
        bool advised;
    } const cases[] = {
        {"in rows", "titled.txt", "0\n1\n1\n", "", true},
        {"in rows, a style loaded after", "titled.txt", "0\n1\n1\n", "2\n" + sample("pie") + "\n", true},
        {"three values a line, no title lines", "bare.txt", "0\n0\n0\n", "", true},
        {"three values a line, titles in the first column", "bare.txt", "0\n0\n1\n", "", true},
        {"in columns", "titled.txt", "1\n1\n1\n", "", false},
        {"in rows, then a value set", "titled.txt", "0\n1\n1\n", "41\n0\n5;6\n", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LongBatch batch;
        std::string setup = "2\n" + sample("pie") + "\n26\n" + dir.file(c.file) + "\n" + c.flags + c.more +
                            "52\npng\n";
        std::string answered = batch.run(setup);
        ASSERT_EQ(answered.find_first_not_of("0\n"), std::string::npos) << answered;
        batch.generator().budget.memoryBytes = 1000000;
        batch.run("55\n");
        EXPECT_EQ(batch.failures().code, 11);
        EXPECT_EQ(ascii(batch.failures().message), budget + (c.advised ? advice : std::string()));
    }
}

// The debug mode's error chart after a failure for the budget is a chart
// of the client's size too: it is drawn under a budget, and where that
// passes as well, the export is answered with its failure as in the normal
// mode, not with a chart made past the bound.
TEST_F(GenBudget, TheDebugModesErrorChartKeepsToABudget)
{
    LongBatch batch;
    ASSERT_EQ(batch.run("68\n2\n2\n" + sample("column") + "\n41\n0\n1;2;3\n4\n16000\n6\n16000\n52\npng\n"),
              "0\n0\n0\n0\n0\n0\n");
    batch.generator().budget.memoryBytes = 8000000;
    std::string answer = batch.run("55\n");
    EXPECT_EQ(answer, "0\n11\nInternal Error while generating the picture: the chart passed its budget of 8 MB of "
                      "memory (a larger one is set with --memory-budget or MemoryBudget in klvchart.ini)\n");
}

// The command line's options set the batch's budget, each where given.
TEST_F(GenBudget, OptionsSetTheBatchBudget)
{
    MemoryBatch batch("");
    ZBBudget defaults = fcGenBudget(0, 0);
    EXPECT_EQ(batch.commands.generator->budget.memoryBytes, defaults.memoryBytes);
    batch.commands.setBudget(64000000, 0);
    EXPECT_EQ(batch.commands.generator->budget.memoryBytes, 64000000u);
    EXPECT_EQ(batch.commands.generator->budget.cpuMicros, defaults.cpuMicros);
    batch.commands.setBudget(0, 500000);
    EXPECT_EQ(batch.commands.generator->budget.memoryBytes, 64000000u);
    EXPECT_EQ(batch.commands.generator->budget.cpuMicros, 500000u);
}

// Random tables (kinds, series and values, empty cells, labels and error
// bars through the styles that draw them, sizes up to 8000 x 6000,
// outputs) exported under small budgets: every export ends with a right
// file or with the budget's error, within the budget (its memory exactly,
// as the hooks count it; its time but for a small margin), and none is
// refused for anything but the budget (the movie's object limit aside,
// which holds whatever the budget).
TEST_F(GenBudget, RandomChartsEndRightOrWithTheBudgetsErrorWithinIt)
{
    char const* const styles[] = {"column", "column-stacked", "bar",  "line",          "area",
                                  "pie",    "ring",           "xy",   "bubble",        "stock",
                                  "column-labels", "column-error-bars", "line-events", "combination"};
    char const* const formats[] = {"png", "jpg", "svg", "pdf", "swf"};
    std::mt19937 random(20240611);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    auto logUniform = [&](double low, double high) { return int(std::exp(uniform(std::log(low), std::log(high)))); };
    ZBTempDir dir;
    std::vector<SvgToCheck> documents;
    std::vector<std::string> documentNames;
    int drawn = 0;
    int stopped = 0;
    double worstOvershoot = 0;
    for (int round = 0; round < 40; ++round) {
        std::string style = styles[random() % (sizeof styles / sizeof styles[0])];
        std::string format = formats[random() % 5];
        int series = logUniform(1, 3000);
        int values = logUniform(1, 300);
        if (series * values > 60000)
            values = 60000 / series + 1;
        double empty = uniform(0, 1) < 0.3 ? uniform(0, 0.6) : 0;
        int width = logUniform(32, 8000);
        int height = logUniform(32, 6000);
        bool inColumns = random() % 4 == 0;
        uint64_t memory = uint64_t(uniform(3, 12) * 1e6);
        uint64_t micros = uint64_t(uniform(0.15, 0.4) * 1e6);
        std::string name = style + " " + format + " " + std::to_string(series) + "x" + std::to_string(values) + " "
                           + std::to_string(width) + "x" + std::to_string(height) + (inColumns ? " -sc" : "")
                           + " empty " + std::to_string(empty) + " budget " + std::to_string(memory) + " B "
                           + std::to_string(micros) + " us";
        SCOPED_TRACE(name);

        std::string data = "x";
        for (int v = 0; v < values; ++v)
            data += ";c" + std::to_string(v);
        data += "\n";
        for (int s = 0; s < series; ++s) {
            data += "s" + std::to_string(s);
            for (int v = 0; v < values; ++v)
                data += uniform(0, 1) < empty ? ";" : ";" + std::to_string(int(uniform(1, 1000)));
            data += "\n";
        }
        ASSERT_TRUE(dir.write("d.txt", data));

        LongBatch batch;
        std::string setup = "2\n" + sample(style) + "\n26\n" + dir.file("d.txt") + "\n" + (inColumns ? "1" : "0")
                            + "\n1\n1\n4\n" + std::to_string(width) + "\n6\n" + std::to_string(height) + "\n52\n"
                            + format + "\n";
        ASSERT_EQ(batch.run(setup), "0\n0\n0\n0\n0\n");
        batch.generator().budget.memoryBytes = memory;
        batch.generator().budget.cpuMicros = micros;

        uint64_t before = zbx_memory_in_use();
        double start = zbCpuSeconds();
        std::string answer;
        uint64_t peak = 0;
        {
            ZBPeakMemory watch;
            answer = batch.run("55\n");
            peak = ZBPeakMemory::peak();
        }
        double spent = zbCpuSeconds() - start;
        // The budget's memory is counted from the command's start, when
        // the process held what it held before the run.
        EXPECT_LE(peak, before + memory + 65536) << "beyond the memory budget by " << peak - before - memory;
        double overshoot = spent - double(micros) / 1e6;
        worstOvershoot = std::max(worstOvershoot, overshoot);
        EXPECT_LT(overshoot, 0.25) << "past the time budget";

        FCGenFailures& failed = batch.failures();
        if (failed.code == 0) {
            ++drawn;
            std::string bytes = binaryOf(answer);
            ASSERT_FALSE(bytes.empty()) << answer.substr(0, 80);
            if (format == "png") {
                RgbPicture picture = zbReadPngBytes(bytes);
                ASSERT_TRUE(picture.ok()) << picture.error;
                EXPECT_EQ(picture.width, std::max(16, width));
                EXPECT_EQ(picture.height, std::max(16, height));
            } else if (format == "jpg") {
                JpegImage image;
                EXPECT_TRUE(libjpegRead(ByteVec(bytes.begin(), bytes.end()), &image));
                EXPECT_EQ(image.width, std::max(16, width));
            } else if (format == "swf") {
                SwfMovie movie = swfWalk(ByteVec(bytes.begin(), bytes.end()));
                EXPECT_TRUE(movie.ok()) << movie.report();
            } else if (format == "pdf") {
                EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
                EXPECT_NE(bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0), std::string::npos);
            } else if (bytes.size() < 4000000) {
                documents.push_back(SvgToCheck{bytes, {}, false});
                documentNames.push_back(name);
            }
            continue;
        }
        ++stopped;
        std::string message = ascii(failed.message);
        if (format == "swf" && zbBudgetPassed() == kZBBudgetWithin) {
            // The one refusal that is not the budget's: a movie of more
            // objects than it can hold, certain from the layout.
            EXPECT_TRUE(batch.generator().chartArea->tooManyObjects) << message;
            continue;
        }
        EXPECT_EQ(failed.code, 11);
        EXPECT_EQ(message.rfind("Internal Error while generating the " + madeName(format)
                                    + ": the chart passed its budget of ",
                                0),
                  0u)
            << message;
    }
    std::vector<SvgChecked> checked = svgCheckAll(documents);
    for (size_t i = 0; i < checked.size(); ++i)
        EXPECT_EQ(checked[i].problems, "ok") << documentNames[i];
    // The tables straddle the budgets: some charts of each end.
    EXPECT_GT(drawn, 5);
    EXPECT_GT(stopped, 5);
    RecordProperty("worst_overshoot_ms", int(worstOvershoot * 1000));
}

namespace {

// A file's bytes, or "(none)" where there is no file.
std::string fileOrNone(ZBTempDir const& dir, std::string const& name)
{
    return dir.exists(name) ? dir.read(name) : std::string("(none)");
}

} // namespace

// A budget passed at any request of an export, from its first to its last
// (the chart built, encoded, written into its file, or into the cache with
// its parameter file and index entry), is the export's answer: failure 11
// with the budget's words, in the normal mode the batch's end, in the
// quiet mode 0 and an empty file, in the debug mode the error chart where
// it is delivered and the failure otherwise, never a writer's or a
// lookup's failure (a directory that could not be written, a full disk, a
// name that could not be made) that the refused requests made of it. What
// the export began to write is removed as after a full disk: no temporary
// file, no chart or parameter file that no answer names, no index entry
// without its chart; an older file at the export's name stays where the
// answer is the failure. A budget that passed where nothing failed for it
// leaves the chart whole, as without a budget.
TEST_F(GenBudget, APassedBudgetIsTheAnswerAndLeavesNothing)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.mkdir("www"));
    char const* const modes[] = {"1", "0", "2"}; // normal, quiet, debug
    enum Road { kFile, kCache };
    for (std::string format : {"svg", "png"}) {
        std::string const made = format == "svg" ? "SVG document" : "picture";
        std::string const failure = "11\nInternal Error while generating the " + made + ": the chart passed its budget ";
        for (Road road : {kFile, kCache}) {
            for (char const* mode : modes) {
                SCOPED_TRACE(testing::Message() << format << (road == kFile ? " to a file" : " through the cache")
                                                << ", mode " << mode);
                std::string const out = "out." + format;
                std::string setup = "68\n" + std::string(mode) + "\n57\n" + dir.file("www") + "\n2\n" +
                                    sample("column") + "\n41\n0\n1;2;3\n52\n" + format + "\n";
                int setupAnswers = 5;
                if (road == kCache) {
                    setup += "65\n1\n";
                    ++setupAnswers;
                }
                std::string const exportRow = road == kFile ? "56" : "59";
                std::string const requests = road == kFile ? "56\n" + dir.file(out) + "\n1\n" : "59\n1\n";
                std::string const goesOn = "4.1.0.0\n0\n";

                // The export without a pass: the chart, and the requests it
                // makes under its budget. recorded: the failure the batch
                // recorded, in every mode.
                ZBBudgetPassAt passAt;
                std::string recorded;
                auto runRound = [&](long at) {
                    for (std::string const& name : dir.names("www/charts_cache"))
                        unlink(dir.file("www/charts_cache/" + name).c_str());
                    EXPECT_TRUE(dir.write(out, "older"));
                    LongBatch batch;
                    EXPECT_EQ(batch.run(setup), zbZeroLines(setupAnswers));
                    ZBBudgetPassAt::arm(std::stoi(exportRow), at);
                    std::string answer = batch.run(requests);
                    recorded = ascii(batch.failures().message);
                    return answer;
                };
                // Counted the second time: the first makes the cache's
                // directory too.
                runRound(0);
                std::string const whole = runRound(0);
                long const calls = ZBBudgetPassAt::calls();
                ASSERT_GT(calls, 10);
                std::string chart;
                if (road == kFile) {
                    ASSERT_EQ(whole, "0\n" + goesOn);
                    chart = dir.read(out);
                } else {
                    size_t name = whole.find("/charts_cache/");
                    ASSERT_EQ(name, 0u) << whole;
                    chart = dir.read("www" + whole.substr(0, whole.find('\n')));
                }
                ASSERT_TRUE(zbReadsAs(chart, format));

                // Every request of the last ones (the files written, the
                // cache's files and index), and some spread over those
                // before (the chart built and encoded).
                std::vector<long> rounds;
                for (long at = 1; at < calls - 60; at += (calls - 60) / 25 + 1)
                    rounds.push_back(at);
                for (long at = calls - 60 > 1 ? calls - 60 : 1; at <= calls; ++at)
                    rounds.push_back(at);
                int failed = 0;
                for (long at : rounds) {
                    SCOPED_TRACE(testing::Message() << "passed at request " << at << " of " << calls);
                    std::string const answer = runRound(at);
                    ASSERT_TRUE(ZBBudgetPassAt::passed());
                    std::string const file = fileOrNone(dir, out);
                    std::set<std::string> cached = dir.names("www/charts_cache");
                    cached.erase("KelvoChartGenerator.cache");
                    // No temporary file beside the output or in the cache.
                    for (std::string const& name : dir.names())
                        EXPECT_NE(name[0], '.') << name;
                    for (std::string const& name : cached)
                        EXPECT_NE(name[0], '.') << name;
                    // A cache's answer of a chart: its name, then 0.
                    size_t line = answer.find('\n');
                    bool named = road == kCache && line != std::string::npos &&
                                 answer.compare(0, 14, "/charts_cache/") == 0 && answer.substr(line) == "\n0\n" + goesOn;
                    if ((road == kFile && answer == whole && file == chart) || named) {
                        // Nothing failed for the budget: the chart, whole.
                        if (road == kCache) {
                            std::string const name = answer.substr(0, answer.find('\n'));
                            EXPECT_TRUE(dir.read("www" + name) == chart) << "the chart named, whole: " << name;
                            EXPECT_EQ(cached.size(), 2u) << "the chart and its parameter file";
                        }
                        continue;
                    }
                    ++failed;
                    std::string const placeholder = road == kFile ? "" : "\n";
                    EXPECT_NE(recorded.find(": the chart passed its budget of "), std::string::npos) << recorded;
                    // Passed as the file's name is read: no export ran, the
                    // name was never known, and nothing that a mode stands
                    // for was delivered: the failure, in every mode. Passed
                    // as the export copies the name: the request's failure,
                    // which each mode answers at the name.
                    std::string const request = "Internal Error while reading the request: ";
                    if (recorded.compare(0, request.size(), request) == 0) {
                        EXPECT_EQ(road, kFile);
                        std::string const failed = "11\n" + recorded + "\n";
                        if (std::string(mode) == "1" || answer == failed + goesOn) {
                            EXPECT_EQ(answer, std::string(mode) == "1" ? failed : failed + goesOn);
                            EXPECT_EQ(file, "older");
                        } else {
                            EXPECT_EQ(answer, "0\n" + goesOn);
                            if (std::string(mode) == "0") {
                                EXPECT_EQ(file, "");
                            } else {
                                EXPECT_TRUE(zbHasFormatMagic(file, format));
                            }
                        }
                        continue;
                    }
                    EXPECT_EQ(recorded.compare(0, failure.size() - 3, failure.substr(3)), 0) << recorded;
                    // Nothing of the chart is left in the cache, and the
                    // index lists no entry.
                    EXPECT_EQ(cached, std::set<std::string>());
                    std::string const index = fileOrNone(dir, "www/charts_cache/KelvoChartGenerator.cache");
                    EXPECT_TRUE(index == "(none)" || index.size() == size_t(kZBCacheHeaderBytes)) << index.size();
                    if (std::string(mode) == "1") {
                        EXPECT_EQ(answer.compare(0, placeholder.size() + failure.size(), placeholder + failure), 0)
                            << answer;
                        EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 2 + (road == kCache))
                            << "the batch ends at the failure: " << answer;
                        EXPECT_EQ(file, "older");
                    } else if (std::string(mode) == "0") {
                        EXPECT_EQ(answer, placeholder + "0\n" + goesOn);
                        EXPECT_EQ(file, road == kFile ? "" : "older");
                    } else if (road == kFile && answer == whole) {
                        // The debug mode's error chart in the chart's place.
                        EXPECT_TRUE(zbHasFormatMagic(file, format));
                    } else {
                        // No error chart that may be cached for a budget
                        // passed: the failure, and the batch goes on.
                        EXPECT_EQ(answer.compare(0, placeholder.size() + failure.size(), placeholder + failure), 0)
                            << answer;
                        EXPECT_EQ(answer.compare(answer.size() - goesOn.size(), goesOn.size(), goesOn), 0) << answer;
                        EXPECT_EQ(file, "older");
                    }
                }
                EXPECT_GT(failed, int(rounds.size()) / 2);
            }
        }
    }
}

// A budget passed at any request of an export that copies a chart already
// cached (UseCache with ExportAsFile: the cache's lookup, the chart read
// whole, its file written) never costs the cache its chart: the chart, its
// parameter file and its index entry stay as they were. Passed while the
// chart is copied (read or written), it is the copy's failure, in each
// mode as every failure of the export is answered; the older file at the
// name stays where the answer is the failure.
TEST_F(GenBudget, APassedBudgetWhileTheCachedChartIsCopiedIsTheCopys)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.mkdir("www"));
    std::string const cacheDir = "www/charts_cache";
    auto held = [&] {
        std::string all;
        for (std::string const& name : dir.names(cacheDir)) {
            std::string const bytes = dir.read(cacheDir + "/" + name);
            if (name == "KelvoChartGenerator.cache") {
                // Every lookup that finds the chart sets when it was last
                // used.
                IndexFile index = parseIndex(bytes);
                for (IndexEntry& entry : index.entries)
                    entry.lastUsed = 0;
                all += name + ":" + indexBytes(index.totalSize, index.entries) + "\n";
            } else {
                all += name + ":" + bytes + "\n";
            }
        }
        return all;
    };
    std::string const copying = "Internal Error while copying the cached picture: the chart passed its budget of ";
    char const* const modes[] = {"1", "0", "2"};
    for (char const* mode : modes) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        std::string const setup = "68\n" + std::string(mode) + "\n57\n" + dir.file("www") + "\n2\n" + sample("column")
                                  + "\n41\n0\n1;2;3\n52\npng\n65\n1\n";
        std::string const requests = "56\n" + dir.file("out.png") + "\n1\n";
        std::string const goesOn = "4.1.0.0\n0\n";
        ZBBudgetPassAt passAt;
        std::string recorded;
        auto runRound = [&](long at) {
            EXPECT_TRUE(dir.write("out.png", "older"));
            LongBatch batch;
            EXPECT_EQ(batch.run(setup), zbZeroLines(6));
            ZBBudgetPassAt::arm(56, at);
            std::string answer = batch.run(requests);
            recorded = ascii(batch.failures().message);
            return answer;
        };
        // Made and cached, then copied: the requests of the copy counted.
        ASSERT_EQ(runRound(0), "0\n" + goesOn);
        std::string const chart = dir.read("out.png");
        ASSERT_TRUE(zbReadsAs(chart, "png"));
        std::string const cached = held();
        ASSERT_EQ(runRound(0), "0\n" + goesOn);
        ASSERT_EQ(dir.read("out.png"), chart);
        long const calls = ZBBudgetPassAt::calls();
        ASSERT_GT(calls, 3);

        long firstCopy = 0;
        for (long at = 1; at <= calls; ++at) {
            SCOPED_TRACE(testing::Message() << "passed at request " << at << " of " << calls);
            std::string const answer = runRound(at);
            ASSERT_TRUE(ZBBudgetPassAt::passed());
            EXPECT_TRUE(held() == cached);
            for (std::string const& name : dir.names())
                EXPECT_NE(name[0], '.') << name;
            std::string const file = dir.read("out.png");
            if (answer == "0\n" + goesOn && file == chart)
                continue; // nothing failed for the budget
            EXPECT_NE(recorded.find(": the chart passed its budget of "), std::string::npos) << recorded;
            // Passed as the file's name is read: nothing delivered, the
            // failure answered in every mode.
            std::string const failed = "11\n" + recorded + "\n";
            if (answer == failed + goesOn) {
                EXPECT_EQ(recorded.rfind("Internal Error while reading the request: ", 0), 0u) << recorded;
                EXPECT_EQ(file, "older");
                continue;
            }
            bool copy = recorded.compare(0, copying.size(), copying) == 0;
            if (copy && firstCopy == 0)
                firstCopy = at;
            // Once the copy began, every pass is the copy's.
            EXPECT_TRUE(copy || firstCopy == 0) << recorded;
            if (std::string(mode) == "1") {
                EXPECT_EQ(answer, "11\n" + recorded + "\n");
                EXPECT_EQ(file, "older");
            } else if (std::string(mode) == "0") {
                EXPECT_EQ(answer, "0\n" + goesOn);
                EXPECT_EQ(file, "");
            } else {
                // The error chart in the chart's place.
                EXPECT_EQ(answer, "0\n" + goesOn);
                EXPECT_TRUE(zbReadsAs(file, "png"));
                EXPECT_NE(file, chart);
            }
        }
        EXPECT_GT(firstCopy, 0);
    }
}
