// Both clients of the output cache as the program runs them, the command
// line's cache options and the batch's cache commands: a chart that cannot
// be written is no answer and leaves nothing; a new chart reaches its name
// whole, by a rename; a bitmap is stored and named as one; the tag states
// the size the chart is drawn at; a run killed while it adds a chart leaves
// the cache to keep to its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/api/build_identity.h"
#include "app/cache/cache_settings.h"
#include "app/cli/error_codes.h"
#include "app/cli/program_fixtures.h"
#include "cache_fixtures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/style_file.h"
#include "export/svg/svg_check.h"
#include "media/picture_fixtures.h"
#include "support/string_probe.h"
#include "support/swf_walker.h"
#include "traced_runs.h"

namespace {

// A document root "www" and an installation for runs of the program.
class CacheClients : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.ok());
        ASSERT_TRUE(dir_.mkdir("www"));
        ASSERT_TRUE(dir_.write("data.txt", "x;a;b;c\ns;420;380;210\n"));
    }

    std::string www() const { return dir_.file("www"); }
    std::string cacheDir() const { return dir_.file("www/charts_cache"); }

    // The command line with the document root, the options and the data.
    ZBCommandResult commandLine(std::vector<std::string> const& options, std::string const& limits = "")
    {
        ProgramRun run;
        run.home = home_.path();
        run.args = {"--doc-root", www()};
        run.args.insert(run.args.end(), options.begin(), options.end());
        run.args.push_back(dir_.file("data.txt"));
        run.limits = limits;
        return zbRunProgram(run);
    }

    // A batch with its lines, each followed by a line feed.
    ZBCommandResult batch(std::vector<std::string> const& lines, std::string const& limits = "")
    {
        return zbRunBatch(home_.path(), lines, limits);
    }

    // The batch lines that set the failure mode, the document root, the
    // chart's size, its data and its format.
    std::vector<std::string> batchSetUp(int mode, std::string const& format) const
    {
        return {"68", std::to_string(mode), "57", www(), "4",   "800",  "6",
                "600", "27", "A;B;C", "41", "0", "420;380;210", "52", format};
    }

    TestInstall home_;
    ZBTempDir dir_;
};

// The file-size limit under which an 800 × 600 chart (7 KB as PNG, more as
// the error chart) cannot be written while its parameter file (under 300
// bytes) and the index could.
const char kSmallFiles[] = "ulimit -f 4";


} // namespace

// A chart that cannot be written whole (the file-size limit; a quota or a
// full disk alike) is a failure for every client and every failure mode:
// no location or tag names it, and no chart, parameter file, index entry
// or temporary is left in the cache.
TEST_F(CacheClients, AChartThatCannotBeWrittenIsNoAnswerAndLeavesNothing)
{
    std::string const setUpAnswers = zbZeroLines(7);
    struct Case {
        char const* what;
        bool batch;
        std::vector<std::string> requests; // batch requests, or command-line options
        int status;
        std::string out;
    } const cases[] = {
        {"command line, location", false, {"--output-loc", "-f", "png", "--width", "800", "--height", "600"}, 122, ""},
        {"command line, tag", false, {"--html-tag", "-f", "png", "--width", "800", "--height", "600"}, 122, "<br>"},
        {"batch, normal, location", true, {"1", "59"}, 0, "\n23\nThe Disk is Full\n"},
        {"batch, normal, tag", true, {"1", "58"}, 0, "\n23\nThe Disk is Full\n"},
        {"batch, quiet, location and tag", true, {"0", "59", "58", "0"}, 0, "\n0\n\n0\n0\n"},
        // The second request makes the error chart of the first failure,
        // which cannot be written either: with nothing to name, the debug
        // mode answers the failure, and goes on.
        {"batch, debug, location and tag", true, {"2", "59", "58", "0"}, 0,
         "\n23\nThe Disk is Full\n\n23\nThe Disk is Full\n0\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZBCommandResult result;
        if (c.batch) {
            std::vector<std::string> lines = batchSetUp(std::stoi(c.requests[0]), "png");
            lines.insert(lines.end(), c.requests.begin() + 1, c.requests.end());
            result = batch(lines, kSmallFiles);
        } else {
            result = commandLine(c.requests, kSmallFiles);
        }
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.status, c.status);
        if (c.batch) {
            EXPECT_EQ(result.out, setUpAnswers + c.out);
        } else {
            EXPECT_EQ(result.out.compare(0, c.out.size(), c.out), 0) << result.out;
            std::string error = c.out.empty() ? result.err : result.out;
            EXPECT_NE(error.find("ERR122: An error occurred while writting to file " + cacheDir() + "/"),
                      std::string::npos)
                << error;
        }
        EXPECT_EQ(directoryNames(cacheDir()), std::set<std::string>{});
    }
}

namespace {

// The names that appeared in a directory while it was watched, each with
// how it came: created there (and written in place) or moved there whole.
class DirectoryWatch {
public:
    explicit DirectoryWatch(std::string const& directory)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && inotify_add_watch(m_fd, directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~DirectoryWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    DirectoryWatch(DirectoryWatch const&) = delete;
    DirectoryWatch& operator=(DirectoryWatch const&) = delete;

    bool ok() const { return m_fd >= 0; }
    // Every name seen so far with "created", "moved" or both, in order.
    std::map<std::string, std::string> arrivals()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t length;
        while ((length = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + length;) {
                inotify_event const* event = reinterpret_cast<inotify_event const*>(p);
                std::string name = event->len > 0 ? std::string(event->name) : "";
                std::string& how = m_seen[name];
                how += how.empty() ? "" : " ";
                how += (event->mask & IN_MOVED_TO) ? "moved" : "created";
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_seen;
    }

private:
    int m_fd;
    std::map<std::string, std::string> m_seen;
};

} // namespace

// Both clients write a new chart into a temporary beside its name and
// rename it there once complete: a web server reading the name meanwhile
// finds nothing or the whole chart, never a part of one.
TEST_F(CacheClients, ANewChartReachesItsNameWholeByARename)
{
    ASSERT_TRUE(dir_.mkdir("www/charts_cache"));
    struct Case {
        char const* what;
        bool batch;
        std::string format;
    } const cases[] = {
        {"command line, PNG", false, "png"}, {"command line, movie", false, "swf"},
        {"batch, PNG", true, "png"},         {"batch, movie", true, "swf"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DirectoryWatch watch(cacheDir());
        ASSERT_TRUE(watch.ok());
        ZBCommandResult result;
        if (c.batch) {
            std::vector<std::string> lines = batchSetUp(1, c.format);
            lines.push_back("59");
            result = batch(lines);
        } else {
            result = commandLine({"--output-loc", "-f", c.format});
        }
        ASSERT_TRUE(result.ran);
        ASSERT_EQ(result.status, 0) << result.err;
        std::string extension = "." + c.format;
        std::vector<std::string> charts;
        for (auto const& arrival : watch.arrivals()) {
            std::string const& name = arrival.first;
            if (name.size() == 17 + extension.size() && name.compare(17, extension.size(), extension) == 0) {
                charts.push_back(name);
                EXPECT_EQ(arrival.second, "moved") << name;
            }
        }
        ASSERT_EQ(charts.size(), 1u);
        EXPECT_NE(result.out.find("/charts_cache/" + charts[0]), std::string::npos) << result.out;
    }
}

// A bitmap through the cache is a ".bmp" (not a movie's ".swf"), so that a
// web server serves it as the picture its tag and content type say it is;
// the next request finds it under that name.
TEST_F(CacheClients, ABitmapIsStoredAndNamedAsABitmap)
{
    ZBCommandResult tag = commandLine({"--html-tag", "-f", "bmp"});
    ASSERT_TRUE(tag.ran);
    ASSERT_EQ(tag.status, 0) << tag.err;
    std::string const start = "<!-- Kelvo Chart HTML tag -->\n<img width=\"600\" height=\"300\" src=\"/charts_cache/";
    ASSERT_EQ(tag.out.compare(0, start.size(), start), 0) << tag.out;
    std::string name = tag.out.substr(start.size(), 21);
    EXPECT_EQ(tag.out.substr(start.size() + 17), ".bmp\"/>\n");

    std::vector<std::string> lines = batchSetUp(1, "bmp");
    lines.insert(lines.end(), {"59", "60", "59"});
    ZBCommandResult located = batch(lines);
    ASSERT_TRUE(located.ran);
    std::string const answers = zbZeroLines(7);
    ASSERT_EQ(located.out.compare(0, answers.size(), answers), 0) << located.out;
    std::string rest = located.out.substr(answers.size());
    std::string const prefix = "/charts_cache/";
    ASSERT_EQ(rest.compare(0, prefix.size(), prefix), 0) << rest;
    std::string batchName = rest.substr(prefix.size(), 21);
    std::string const line = prefix + batchName + "\n0\n";
    EXPECT_EQ(rest, line + "image/bmp\n0\n" + line);

    for (std::string const& file : {name, batchName}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.substr(17), ".bmp");
        // A Windows bitmap: "BM" and its own size, little-endian.
        std::string bytes = dir_.read("www/charts_cache/" + file);
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | static_cast<unsigned char>(bytes[2 + static_cast<size_t>(i)]);
        EXPECT_EQ(size, bytes.size());
    }
    std::set<std::string> const expected = {name, name.substr(0, 17) + ".idx", batchName,
                                            batchName.substr(0, 17) + ".idx", "KelvoChartGenerator.cache"};
    EXPECT_EQ(directoryNames(cacheDir()), expected);
}

// A budget that passes while a cached chart is copied to its output (a
// memory budget smaller than the bitmap, which the copy holds whole) is
// the copy's failure, on the command line's --use-cache -o and in each mode
// of the batch (UseCache with ExportAsFile, and with ExportAsBinary): the
// output keeps what it held, and the chart stays in the cache whole and
// indexed, copied by a request under a larger budget.
TEST_F(CacheClients, ACopyPastItsBudgetFailsAsTheCopyAndTheChartStaysCached)
{
    // A bitmap of 2000 x 1500 pixels: 9 MB, beyond a budget of 8 MB that
    // the rest of the run keeps to.
    std::string const words = "the chart passed its budget of 8 MB of memory (a larger one is set with "
                              "--memory-budget or MemoryBudget in klvchart.ini)";
    std::vector<std::string> const chart = {"--use-cache", "-f", "bmp", "--width", "2000", "--height", "1500"};
    auto options = [&](std::string const& out, bool budget) {
        std::vector<std::string> all = chart;
        if (budget)
            all.insert(all.end(), {"--memory-budget", "8"});
        all.insert(all.end(), {"-o", dir_.file(out)});
        return all;
    };
    // The cache's files and the entries of its index, but for the time
    // each chart was last used, which every request that finds it sets.
    auto held = [&] {
        std::string all;
        for (std::string const& name : directoryNames(cacheDir())) {
            std::string const bytes = dir_.read("www/charts_cache/" + name);
            if (name != "KelvoChartGenerator.cache") {
                all += name + ":" + bytes + "\n";
                continue;
            }
            IndexFile index = parseIndex(bytes);
            EXPECT_TRUE(index.valid);
            for (IndexEntry& entry : index.entries)
                entry.lastUsed = 0;
            all += name + ":" + indexBytes(index.totalSize, index.entries) + "\n";
        }
        return all;
    };

    ZBCommandResult made = commandLine(options("made.bmp", false));
    ASSERT_TRUE(made.ran);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string const cached = held();
    ASSERT_TRUE(dir_.write("out.bmp", "older"));
    ZBCommandResult copied = commandLine(options("out.bmp", true));
    ASSERT_TRUE(copied.ran);
    EXPECT_EQ(copied.status, kFCGenErrCopyCached.code);
    EXPECT_EQ(copied.err, "ERR122: An error occurred while copying the cached chart to file " + dir_.file("out.bmp")
                              + ": " + words + "\n");
    EXPECT_EQ(dir_.read("out.bmp"), "older");
    EXPECT_TRUE(held() == cached);
    copied = commandLine(options("out.bmp", false));
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(dir_.read("out.bmp"), dir_.read("made.bmp"));
    EXPECT_TRUE(held() == cached);

    // The batch: its chart made and cached, then copied under the budget
    // in each mode, to a file and to the answer.
    std::string const failure = "11\nInternal Error while copying the cached picture: " + words + "\n";
    auto run = [&](std::vector<std::string> const& lines, bool budget) {
        std::string input;
        for (std::string const& line : lines)
            input += line + "\n";
        EXPECT_TRUE(dir_.write("in.txt", input));
        ProgramRun program;
        program.home = home_.path();
        program.args = {"-int"};
        if (budget)
            program.args.insert(program.args.end(), {"--memory-budget", "8"});
        program.input = dir_.file("in.txt");
        return zbRunProgram(program);
    };
    std::vector<std::string> setUp = batchSetUp(1, "bmp");
    setUp.insert(setUp.end(), {"4", "2000", "6", "1500", "65", "1"});
    std::vector<std::string> lines = setUp;
    lines.insert(lines.end(), {"56", dir_.file("made-in-batch.bmp"), "0"});
    made = run(lines, false);
    ASSERT_TRUE(made.ran);
    ASSERT_EQ(made.out, zbZeroLines(12));
    std::string const cachedBoth = held();
    ASSERT_NE(cachedBoth, cached);
    struct Mode {
        char const* mode;
        std::string toFile, toAnswer; // the answers of ExportAsFile and of ExportAsBinary
        std::string file;             // what the file holds afterwards
    } const modes[] = {
        // The normal mode ends at the failure; the debug mode answers it,
        // as no error chart of that size fits the budget either.
        {"1", failure, "0\n" + failure, "older"},
        {"0", "0\n0\n", "0\n0\n0\n", ""},
        {"2", failure + "0\n", "0\n" + failure + "0\n", "older"},
    };
    for (Mode const& m : modes) {
        SCOPED_TRACE(m.mode);
        ASSERT_TRUE(dir_.write("out.bmp", "older"));
        lines = setUp;
        lines[1] = m.mode;
        lines.insert(lines.end(), {"56", dir_.file("out.bmp"), "0"});
        ZBCommandResult answered = run(lines, true);
        ASSERT_TRUE(answered.ran);
        EXPECT_EQ(answered.out, zbZeroLines(10) + m.toFile);
        EXPECT_EQ(dir_.read("out.bmp"), m.file);
        EXPECT_TRUE(held() == cachedBoth);

        lines = setUp;
        lines[1] = m.mode;
        lines.insert(lines.end(), {"55", "0"});
        answered = run(lines, true);
        ASSERT_TRUE(answered.ran);
        EXPECT_EQ(answered.out, zbZeroLines(10) + m.toAnswer);
        EXPECT_TRUE(held() == cachedBoth);
    }
    lines = setUp;
    lines.insert(lines.end(), {"56", dir_.file("out.bmp"), "0"});
    ZBCommandResult larger = run(lines, false);
    EXPECT_EQ(larger.out, zbZeroLines(12));
    EXPECT_EQ(dir_.read("out.bmp"), dir_.read("made-in-batch.bmp"));
    EXPECT_TRUE(held() == cachedBoth);
}

// An animated SVG document shows its still values at the end of a looping
// movie less its fade: after the animations, so that looping changes
// nothing, unless the style's hold time is below 0. Its cache name holds
// looping exactly there.
TEST_F(CacheClients, AnSvgNamesItsLoopingOnlyWhereItShowsIt)
{
    FCChartArea early;
    early.style->applyChartType(0, 1, 0, 3);
    early.style->holdTime = -2.0f;
    ASSERT_TRUE(fcSaveStyleFile(dir_.wide("early.kcs"), &early, nullptr, nullptr, nullptr, false, nullptr));
    struct Case {
        std::string style;
        bool shows;
    } const cases[] = {{KLV_SOURCE_DIR "/samples/column.kcs", false}, {dir_.file("early.kcs"), true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.style);
        std::string names[2], charts[2];
        for (int looping = 0; looping < 2; ++looping) {
            ZBCommandResult run = commandLine({"--output-loc", "-f", "svg", "-s", c.style, "--looping",
                                               looping ? "true" : "false"});
            ASSERT_TRUE(run.ran);
            ASSERT_EQ(run.status, 0) << run.err;
            ASSERT_FALSE(run.out.empty());
            names[looping] = run.out;
            charts[looping] = zbReadTestFile(www() + run.out.substr(0, run.out.size() - 1));
        }
        EXPECT_EQ(charts[0] != charts[1], c.shows);
        EXPECT_EQ(names[0] != names[1], c.shows);
    }
}

namespace {

// A chart's size in pixels.
struct Pixels {
    int width;
    int height;
    bool operator==(Pixels const& o) const { return width == o.width && height == o.height; }
};

std::string text(Pixels p)
{
    return std::to_string(p.width) + " x " + std::to_string(p.height);
}

// The size an HTML tag states and the location it names ("" when it has no
// such attributes).
struct TagSays {
    Pixels size{-1, -1};
    std::string location;
};

// The text between `key` and the next '"' in text from `from` on; "" when
// the key is not there.
std::string valueAfter(std::string const& text, std::string const& key, size_t from = 0)
{
    size_t at = text.find(key, from);
    if (at == std::string::npos)
        return "";
    at += key.size();
    size_t end = text.find('"', at);
    return end == std::string::npos ? "" : text.substr(at, end - at);
}

int numberAfter(std::string const& text, std::string const& key, size_t from = 0)
{
    std::string value = valueAfter(text, key, from);
    bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    return digits ? std::stoi(value) : -1;
}

TagSays readTag(std::string const& tag)
{
    TagSays says;
    says.size = {numberAfter(tag, " width=\""), numberAfter(tag, " height=\"")};
    says.location = valueAfter(tag, " src=\"");
    if (says.location.empty())
        says.location = valueAfter(tag, " data=\"");
    return says;
}

// The size the chart file of format was drawn at, in whole pixels, as the
// tests' own readers find it: a picture by libpng, a movie's frame by the
// SWF walker, an SVG document's view box where rsvg-convert's rendering of
// it ends, a PDF's page. {-1, -1} when the file does not read.
Pixels drawnSize(std::string const& bytes, std::string const& format)
{
    if (format == "png") {
        ByteVec pixels;
        int w = -1, h = -1;
        ByteVec png(bytes.begin(), bytes.end());
        EXPECT_TRUE(libpngRead(png, 0, &pixels, &w, &h));
        return {w, h};
    }
    if (format == "swf") {
        SwfMovie movie = swfWalk(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
        EXPECT_TRUE(movie.ok()) << movie.report();
        return {movie.frameSize.xmax / 20, movie.frameSize.ymax / 20};
    }
    if (format == "pdf") {
        size_t box = bytes.find("/MediaBox [0 0 ");
        EXPECT_NE(box, std::string::npos);
        if (box == std::string::npos)
            return {-1, -1};
        std::istringstream numbers(bytes.substr(box + 15, 40));
        Pixels page{-1, -1};
        numbers >> page.width >> page.height;
        return page;
    }
    size_t root = bytes.find("<svg ");
    EXPECT_NE(root, std::string::npos);
    std::istringstream box(valueAfter(bytes, " viewBox=\"", root));
    int left = -1, top = -1;
    Pixels size{-1, -1};
    box >> left >> top >> size.width >> size.height;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    if (size.width < 0 || size.height < 0)
        return {-1, -1};
    // The rendering's last pixel is the size's last, and the next ones
    // either way lie outside it.
    SvgChecked checked = svgCheck(bytes, {{size.width - 1, size.height - 1}, {size.width, 0}, {0, size.height}});
    EXPECT_EQ(checked.problems, "ok");
    EXPECT_EQ(checked.pixels, (std::vector<std::string>{checked.pixels.empty() ? "" : checked.pixels[0], "outside",
                                                        "outside"}));
    EXPECT_NE(checked.pixels.empty() ? "outside" : checked.pixels[0], "outside");
    return size;
}

} // namespace

// The HTML tag states the size the chart is drawn at, on both roads and in
// every format: the size asked held to a chart's limits (16 to 8000 pixels,
// the aspect kept), and a movie to a movie's (2880 pixels): on the command
// line after its size, in the batch only the style's own size, before the
// size set (a batch movie of 3000 pixels stays so). Where the roads draw
// one size, their tags are one.
TEST_F(CacheClients, TheTagStatesTheSizeDrawn)
{
    // A style of 3200 x 1600 pixels.
    FCChartArea wide;
    wide.style->setSize(64000, 32000, true);
    ASSERT_TRUE(fcSaveStyleFile(dir_.wide("wide.kcs"), &wide, nullptr, nullptr, nullptr, false, nullptr));
    struct Case {
        char const* what;
        std::string style; // "" the built-in default of 600 x 300
        int width;         // -1 not set
        int height;
        Pixels chart;      // a picture's and a document's size
        Pixels cliMovie;   // the command line's movie
        Pixels batchMovie; // the batch's movie
    } const cases[] = {
        {"9000 x 300", "", 9000, 300, {8000, 266}, {2880, 96}, {8000, 266}},
        {"5 x 5", "", 5, 5, {16, 16}, {16, 16}, {16, 16}},
        {"a style of 3200 x 1600", dir_.file("wide.kcs"), -1, -1, {3200, 1600}, {2880, 1440}, {2880, 1440}},
        {"that style 1000 wide", dir_.file("wide.kcs"), 1000, -1, {1000, 1600}, {1000, 1600}, {1000, 1440}},
    };
    std::string const formats[] = {"png", "svg", "swf", "pdf"};
    // The case's style and size as a road names them (the batch's command
    // codes, the command line's options), each followed by its value.
    auto addSizing = [](std::vector<std::string>& to, Case const& c, std::vector<char const*> const& names) {
        if (!c.style.empty())
            to.insert(to.end(), {names[0], c.style});
        if (c.width > 0)
            to.insert(to.end(), {names[1], std::to_string(c.width)});
        if (c.height > 0)
            to.insert(to.end(), {names[2], std::to_string(c.height)});
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The batch: one run, a tag for each format.
        std::vector<std::string> lines = {"57", www()};
        addSizing(lines, c, {"2", "4", "6"});
        lines.insert(lines.end(), {"27", "a;b", "41", "0", "1;2"});
        size_t setters = 3 + (c.style.empty() ? 0 : 1) + (c.width > 0 ? 1 : 0) + (c.height > 0 ? 1 : 0);
        for (std::string const& format : formats)
            lines.insert(lines.end(), {"52", format, "58"});
        ZBCommandResult batchRun = batch(lines);
        ASSERT_TRUE(batchRun.ran);
        std::istringstream answers(batchRun.out);
        std::string line;
        for (size_t i = 0; i < setters; ++i) {
            ASSERT_TRUE(std::getline(answers, line));
            ASSERT_EQ(line, "0") << batchRun.out;
        }
        for (std::string const& format : formats) {
            SCOPED_TRACE(format);
            std::string batchTag;
            ASSERT_TRUE(std::getline(answers, line));
            ASSERT_EQ(line, "0");
            ASSERT_TRUE(std::getline(answers, batchTag));
            ASSERT_TRUE(std::getline(answers, line));
            ASSERT_EQ(line, "0") << batchTag;
            ProgramRun run;
            run.home = home_.path();
            run.args = {"--doc-root", www(), "--html-tag", "-f", format, "-n", "a;b\\n1;2"};
            addSizing(run.args, c, {"-s", "--width", "--height"});
            ZBCommandResult cli = zbRunProgram(run);
            ASSERT_TRUE(cli.ran);
            ASSERT_EQ(cli.status, 0) << cli.err;

            bool movie = format == "swf";
            struct Road {
                char const* name;
                std::string tag;
                Pixels drawn;
            } const roads[] = {{"command line", cli.out, movie ? c.cliMovie : c.chart},
                               {"batch", batchTag, movie ? c.batchMovie : c.chart}};
            for (Road const& road : roads) {
                SCOPED_TRACE(road.name);
                TagSays says = readTag(road.tag);
                ASSERT_FALSE(says.location.empty()) << road.tag;
                std::string chart = zbReadTestFile(www() + says.location);
                EXPECT_EQ(text(drawnSize(chart, format)), text(road.drawn));
                EXPECT_EQ(text(says.size), text(road.drawn)) << road.tag;
            }
            if (roads[0].drawn == roads[1].drawn) {
                TagSays first = readTag(roads[0].tag), second = readTag(roads[1].tag);
                EXPECT_EQ(text(first.size), text(second.size));
            }
        }
    }
}

// A chart that another build drew, kept in the cache across an upgrade,
// is not served: the record of the same request names the build, so the
// new program makes the chart anew beside the old one. The old program's
// entry is the program's own record with another build's identity, put in
// the cache by the engine; an entry of this build's record is served, on
// both roads, so that only the identity tells the two apart.
TEST_F(CacheClients, AChartAnotherBuildDrewIsNeverServed)
{
    // The location the program answers on a road, with root as the
    // document root.
    auto locate = [this](bool batchRoad, std::string const& root) {
        if (!batchRoad) {
            ProgramRun run;
            run.home = home_.path();
            run.args = {"--doc-root", root, "--output-loc", "-f", "png", dir_.file("data.txt")};
            ZBCommandResult located = zbRunProgram(run);
            EXPECT_EQ(located.status, 0) << located.err;
            return located.out.empty() ? located.out : located.out.substr(0, located.out.size() - 1);
        }
        ZBCommandResult located = batch({"57", root, "52", "png", "27", "a;b;c", "41", "0", "420;380;210", "59"});
        std::vector<std::string> lines;
        std::istringstream answers(located.out);
        for (std::string line; std::getline(answers, line);)
            lines.push_back(line);
        EXPECT_EQ(lines.size(), 6u) << located.out;
        return lines.size() == 6 ? lines[4] : std::string();
    };
    struct Road {
        char const* name;
        bool batch;
    } const roads[] = {{"command line", false}, {"batch", true}};
    int roots = 0;
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        // The record this build writes for the request: the parameter file
        // of its one entry, unmixed.
        std::string root = dir_.file("www" + std::to_string(roots++));
        ASSERT_TRUE(dir_.mkdir("www" + std::to_string(roots - 1)));
        ASSERT_FALSE(locate(road.batch, root).empty());
        std::string params = entryRecord(root + "/charts_cache");
        ASSERT_GT(params.size(), kRecordIdentityAt + kFCGenBuildIdentitySize);
        EXPECT_EQ(params.substr(kRecordIdentityAt, kFCGenBuildIdentitySize),
                  std::string(reinterpret_cast<char const*>(fcGenBuildIdentity()), kFCGenBuildIdentitySize));
        std::string before = anotherBuildsRecord(params);

        struct Entry {
            char const* what;
            std::string record;
            bool served;
        } const entries[] = {{"another build's", before, false}, {"this build's", params, true}};
        for (Entry const& e : entries) {
            SCOPED_TRACE(e.what);
            std::string cacheRoot = dir_.file("www" + std::to_string(roots++));
            ASSERT_TRUE(dir_.mkdir("www" + std::to_string(roots - 1)));
            FCGenCacheSettings settings;
            settings.setDocumentRoot(ZBStringW(cacheRoot.c_str()));
            TestCacheClient kept;
            kept.record = e.record;
            kept.chart = "the chart of the build that made it";
            ZBStringW keptName;
            ASSERT_EQ(settings.getCachedFile(&kept, 3, keptName), 0);
            std::string keptFile = zbText(ZBStringA(keptName));

            std::string location = locate(road.batch, cacheRoot);
            ASSERT_FALSE(location.empty());
            std::string served = zbReadTestFile(cacheRoot + location);
            EXPECT_EQ(location == "/charts_cache/" + keptFile, e.served) << location << " " << keptFile;
            EXPECT_EQ(served == kept.chart, e.served);
            if (!e.served) {
                // A picture of the new build, and the old chart left as it was.
                ByteVec pixels;
                int w = 0, h = 0;
                EXPECT_TRUE(libpngRead(ByteVec(served.begin(), served.end()), 0, &pixels, &w, &h));
                EXPECT_EQ(zbReadTestFile(cacheRoot + "/charts_cache/" + keptFile), kept.chart);
            }
        }
    }
}

namespace {

// The bundled styles.
std::string const kSamples = KLV_SOURCE_DIR "/samples/";

// The style files that the runs load, by slot ("s1", "s2"), in a directory
// of the test: each holds a bundled style's bytes at a time, and every
// copy gets one modification time, so that only what a file holds tells its
// styles apart, as when a deployment keeps the times of the files it
// copies.
class StyleSlots {
public:
    explicit StyleSlots(ZBTempDir const& dir) : dir_(dir) {}

    std::string path(std::string const& slot) const { return dir_.file(slot + ".kcs"); }
    // The sample the slot holds now; "" before the first copy.
    std::string content(std::string const& slot) const
    {
        auto at = contents_.find(slot);
        return at == contents_.end() ? "" : at->second;
    }
    // Replaces the slot's bytes by the sample's, keeping the one time.
    bool put(std::string const& slot, std::string const& sample)
    {
        contents_[slot] = sample;
        if (!dir_.write(slot + ".kcs", zbReadTestFile(kSamples + sample + ".kcs")))
            return false;
        struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        return utimensat(AT_FDCWD, path(slot).c_str(), times, 0) == 0;
    }

private:
    ZBTempDir const& dir_;
    std::map<std::string, std::string> contents_;
};

// The settings that the writer of a format reads, in the order the keys
// below hold them: a movie its flags, frame rate and looping; an SVG
// document whether it animates and is compressed; a JPEG its quality; a
// PNG its level; a PDF or a bitmap none.
std::vector<std::string> settingsRead(std::string const& format)
{
    if (format == "swf")
        return {"animate", "protect", "compress", "looping", "fps"};
    if (format == "svg")
        return {"animate", "compress"};
    if (format == "jpg")
        return {"jpgq"};
    if (format == "png")
        return {"pngl"};
    return {};
}

// A setting's value as a request holds it: what was given, else the
// default ("" for the looping and frame rate that keep the style's).
std::string settingValue(std::map<std::string, std::string> const& given, std::string const& name)
{
    auto at = given.find(name);
    if (at != given.end())
        return at->second;
    static std::map<std::string, std::string> const defaults = {
        {"animate", "1"}, {"protect", "1"}, {"compress", "0"}, {"jpgq", "85"}, {"pngl", "3"}};
    auto fallback = defaults.find(name);
    return fallback == defaults.end() ? "" : fallback->second;
}

// What a chart depends on, as the batch commands set it: the model that the
// request runs below keep beside the program.
class ChartRequest {
public:
    // Applies one step of a run (see kSteps) to the model and appends the
    // batch lines that send it. Answered by one status line, an export by
    // five (location, status, status, location, status).
    void step(std::string const& text, StyleSlots const& slots, std::vector<std::string>& lines)
    {
        std::vector<std::string> w = words(text);
        std::string const& op = w[0];
        if (op == "style") {
            slot_ = w[1];
            content_ = slots.content(slot_);
            lines.insert(lines.end(), {"2", slots.path(slot_)});
        } else if (op == "width" || op == "height") {
            (op == "width" ? width_ : height_) = w[1];
            lines.insert(lines.end(), {op == "width" ? "4" : "6", w[1]});
        } else if (op == "title") {
            title_ = w[1];
            titleSet_ = true;
            lines.insert(lines.end(), {"18", w[1]});
        } else if (op == "min" || op == "max" || op == "cross") {
            int k = op == "min" ? 0 : op == "max" ? 1 : 2;
            bound_[k] = w[1];
            lines.insert(lines.end(), {std::to_string(46 + k), "1", w[1]});
        } else if (op == "reset") {
            for (std::string& b : bound_)
                b.clear();
            lines.insert(lines.end(), {"49", "1"});
        } else if (kSettingCommands.count(op)) {
            settings_[op] = w[1];
            lines.insert(lines.end(), {kSettingCommands.at(op), w[1]});
        } else if (op == "colour") {
            // colour SERIES VALUE TEXT: value -1 the whole series; "-" the
            // empty text, which removes the pair's override.
            std::string key = w[1] + " " + w[2];
            std::string colour = w[3] == "-" ? "" : w[3];
            auto at = std::find_if(colours_.begin(), colours_.end(),
                                   [&](std::pair<std::string, std::string> const& c) { return c.first == key; });
            if (colour.empty()) {
                if (at != colours_.end())
                    colours_.erase(at);
            } else if (at != colours_.end()) {
                at->second = colour;
            } else {
                colours_.push_back({key, colour});
            }
            if (w[2] == "-1")
                lines.insert(lines.end(), {"72", w[1], colour});
            else
                lines.insert(lines.end(), {"73", w[1], w[2], colour});
        } else if (op == "clear") {
            categories_.clear();
            series_.clear();
            colours_.clear();
            lines.push_back("31");
        } else if (op == "cats") {
            categories_ = w[1] == "-" ? "" : w[1];
            lines.insert(lines.end(), {"27", categories_});
        } else if (op == "y" || op == "x" || op == "z") {
            // The values are the rest of the step: dates hold spaces.
            int list = op == "y" ? 0 : op == "x" ? 1 : 2;
            std::string values = text.substr(op.size() + w[1].size() + 2);
            series_[std::stoi(w[1])][list] = values;
            lines.insert(lines.end(), {list == 0 ? "41" : list == 1 ? "39" : "69", w[1], values});
        } else if (op == "format") {
            format_ = w[1];
            lines.insert(lines.end(), {"52", w[1]});
        }
    }

    // The lines that make this request in a new generator, the style loaded
    // from a file of the same bytes.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        if (!content_.empty())
            out.insert(out.end(), {"2", kSamples + content_ + ".kcs"});
        if (!width_.empty())
            out.insert(out.end(), {"4", width_});
        if (!height_.empty())
            out.insert(out.end(), {"6", height_});
        if (titleSet_)
            out.insert(out.end(), {"18", title_});
        for (int k = 0; k < 3; ++k)
            if (!bound_[k].empty())
                out.insert(out.end(), {std::to_string(46 + k), "1", bound_[k]});
        for (auto const& setting : settings_)
            out.insert(out.end(), {kSettingCommands.at(setting.first), setting.second});
        if (!categories_.empty())
            out.insert(out.end(), {"27", categories_});
        for (auto const& s : series_) {
            char const* commands[3] = {"41", "39", "69"};
            for (int list = 0; list < 3; ++list)
                if (!s.second[list].empty())
                    out.insert(out.end(), {commands[list], std::to_string(s.first), s.second[list]});
        }
        for (auto const& c : colours_) {
            std::vector<std::string> key = words(c.first);
            if (key[1] == "-1")
                out.insert(out.end(), {"72", key[0], c.second});
            else
                out.insert(out.end(), {"73", key[0], key[1], c.second});
        }
        out.insert(out.end(), {"52", format_});
        return out;
    }

    // What tells requests apart: the style file's path and the bytes it
    // held at the load, and what lines() sends but the settings the format
    // does not read, which give one chart and one name.
    std::string key(StyleSlots const& slots) const
    {
        std::string text = "batch|" + (slot_.empty() ? "" : slots.path(slot_) + "=" + content_) + "|" + format_
                           + "|" + width_ + "x" + height_ + "|" + (titleSet_ ? "title " + title_ : "") + "|"
                           + bound_[0] + "," + bound_[1] + "," + bound_[2] + "|" + categories_ + "|";
        for (auto const& s : series_)
            text += std::to_string(s.first) + ":" + s.second[0] + "/" + s.second[1] + "/" + s.second[2] + "|";
        for (auto const& c : colours_)
            text += c.first + "=" + c.second + "|";
        for (std::string const& name : settingsRead(format_))
            text += name + "=" + settingValue(settings_, name) + "|";
        return text;
    }

    std::string const& format() const { return format_; }

    // The pieces of text between the separators.
    static std::vector<std::string> words(std::string const& text, char separator = ' ')
    {
        std::vector<std::string> out;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(separator, start);
            if (end == std::string::npos)
                end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

private:
    // The settings' commands by the steps' names.
    static inline std::map<std::string, std::string> const kSettingCommands = {
        {"animate", "10"}, {"protect", "16"}, {"compress", "8"}, {"looping", "14"},
        {"fps", "12"},     {"jpgq", "53"},    {"pngl", "54"},
    };
    std::string slot_;    // the slot loaded, "" for the default chart
    std::string content_; // the sample it held when it was loaded
    std::string width_, height_;
    bool titleSet_ = false;
    std::string title_;
    std::string bound_[3]; // axis 1's minimum, maximum and crossing; "" not set
    std::map<std::string, std::string> settings_; // by step name, as given last
    std::string categories_;
    std::map<int, std::array<std::string, 3> > series_; // Y, X and Z texts by series
    std::vector<std::pair<std::string, std::string> > colours_; // "series value", colour: in the order first set
    std::string format_ = "swf";
};

// One command-line request: "cli" and its words, each NAME=VALUE: style
// (a slot, or none), format, data (one of kCliData), title and the
// settings.
struct CliRequest {
    std::map<std::string, std::string> options;

    static CliRequest of(std::string const& text)
    {
        CliRequest request;
        std::vector<std::string> w = ChartRequest::words(text);
        for (size_t i = 1; i < w.size(); ++i) {
            size_t equals = w[i].find('=');
            request.options[w[i].substr(0, equals)] = w[i].substr(equals + 1);
        }
        return request;
    }
    std::string get(std::string const& name) const
    {
        auto at = options.find(name);
        return at == options.end() ? "" : at->second;
    }
    std::string format() const { return get("format"); }

    // The program's arguments, the style named by path.
    std::vector<std::string> args(std::string const& stylePath) const
    {
        static std::map<std::string, std::string> const data = {
            {"sales", "x;a;b;c\\ns;420;380;210\\nt;100;300;200"},
            // The data: times a minute or two apart.
            {"d1", "S;a;b;c\\nX;1/2/2020 10:00;1/2/2020 10:01;1/2/2020 10:04"},
            {"d2", "S;a;b;c\\nX;1/2/2020 10:00;1/2/2020 10:03;1/2/2020 10:04"},
        };
        static std::map<std::string, std::string> const flags = {
            {"animate", "--animate"}, {"protect", "--protect"}, {"compress", "--compress"},
            {"looping", "--looping"}, {"fps", "--fps"},         {"jpgq", "--jpg-quality"},
            {"pngl", "--png-comp-level"}, {"title", "-t"},
        };
        std::vector<std::string> out = {"-f", format(), "--width", "240", "--height", "180"};
        if (!stylePath.empty())
            out.insert(out.end(), {"-s", stylePath});
        for (auto const& flag : flags)
            if (options.count(flag.first))
                out.insert(out.end(), {flag.second, options.at(flag.first)});
        out.insert(out.end(), {"-n", data.at(get("data"))});
        return out;
    }

    // What tells requests apart: the style's path and bytes, the data, the
    // title and the settings the format reads.
    std::string key(StyleSlots const& slots) const
    {
        std::string style = get("style");
        std::string text = "cli|" + (style.empty() ? "" : slots.path(style) + "=" + slots.content(style)) + "|"
                           + format() + "|" + get("data") + "|" + get("title") + "|";
        for (std::string const& name : settingsRead(format()))
            text += name + "=" + settingValue(options, name) + "\n";
        return text;
    }
};

// The steps a random run picks from. A step for the second worker of a run
// begins with "B "; "put SLOT SAMPLE" replaces a style file while the
// workers run; "cli" is replaced by a random command-line request.
char const* const kSteps[] = {
    "style s1", "style s2", "B style s1", "B style s2", "put s1 line", "put s1 column", "put s2 pie",
    "put s2 bar", "put s1 xy",
    "width 240", "width 320", "height 180", "height 240",
    "title T1", "title T2",
    "min -2", "max 10", "max 7", "cross 1", "reset",
    "animate 0", "animate 1", "protect 0", "compress 1", "looping 1", "looping 0", "fps 10", "jpgq 50",
    "pngl 9", "B protect 0", "B jpgq 50", "B fps 10",
    "colour 0 -1 navy", "colour 0 -1 #808080", "colour 0 -1 nosuchname", "colour 0 -1 -",
    "colour 1 -1 white", "colour 1 -1 -", "colour 0 1 blue", "colour 0 1 -", "colour 0 9 red",
    "colour 5 -1 red", "clear", "cats a;b;c", "cats -", "cats p;q",
    "y 0 3;5;4", "y 0 1;2", "y 1 6;2;8", "x 0 1;2;3", "z 0 2;1;3",
    "x 0 1/2/2020 10:00;1/2/2020 10:01;1/2/2020 10:04", "x 0 1/2/2020 10:00;1/2/2020 10:03;1/2/2020 10:04",
    "format svg", "format png", "format pdf", "format swf", "format jpg", "format bmp", "B format png",
    "B format svg",
    "export", "export", "export", "B export", "B export", "cli", "cli",
};

// Checks a chart file of format with the readers the tests trust
// (zbReadsAs); an SVG document joins svgs, which are checked in one run.
void checkChartFile(std::string const& bytes, std::string const& format, std::vector<SvgToCheck>& svgs)
{
    if (format == "svg") {
        svgs.push_back({bytes, {}, false});
    } else {
        EXPECT_TRUE(zbReadsAs(bytes, format)) << format;
    }
}

// Long enough for a sanitized program to answer on a busy machine.
const double kAnswerSeconds = 60;

} // namespace

// Random runs of settings, style loads, style files replaced, ClearAll and
// exports through the cache, by two batch workers alive together and by
// command-line runs, all on one cache: every chart a request is served is,
// byte for byte, the chart that a new process makes for the same request
// without the cache (a style given by a file of the bytes the request's
// load found); one request is always one cache name, whatever came before
// it and in whichever process, and requests that differ only in settings
// their format does not read are one request. Also the runs that showed the
// faults: a colour removed, an axis range reset, grey then navy, default
// category names; a worker that loaded a style before its file was
// replaced, charts of times a minute apart, a PNG asked with a JPEG quality
// and movie settings.
TEST_F(CacheClients, EveryRequestIsServedTheChartItDraws)
{
    std::vector<std::vector<std::string> > runs = {
        {"put s1 column", "cats a;b", "y 0 1;2", "animate 0", "format svg", "colour 0 -1 blue", "export",
         "colour 0 -1 -", "export", "B cats a;b", "B y 0 1;2", "B animate 0", "B format svg", "B export"},
        {"cats a;b", "y 0 1;2", "format png", "max 10", "export", "reset", "export", "B cats a;b", "B y 0 1;2",
         "B format png", "B export"},
        {"cats a;b", "y 0 1;2", "format svg", "colour 0 -1 #808080", "export", "colour 0 -1 navy", "export",
         "B cats a;b", "B y 0 1;2", "B format svg", "B colour 0 -1 navy", "B export"},
        {"y 0 4;5", "format png", "export", "export", "B y 0 4;5", "B format png", "B export"},
        // A worker loads a style, its file is replaced: the worker's chart
        // keeps the style it loaded, a worker that loads it later draws the
        // new one, and so does the command line.
        {"put s1 column", "style s1", "cats a;b;c", "y 0 1;2;3", "format svg", "put s1 bar", "B style s1",
         "B cats a;b;c", "B y 0 1;2;3", "B format svg", "B export", "export", "cli style=s1 format=svg data=sales",
         "style s1", "export"},
        {"put s2 column", "style s2", "cats a;b;c", "y 0 1;2;3", "format png", "export", "put s2 pie",
         "B style s2", "B cats a;b;c", "B y 0 1;2;3", "B format png", "B export", "export"},
        // Times a minute apart, on both roads.
        {"put s2 line-events", "cli style=s2 format=svg data=d1", "cli style=s2 format=svg data=d2",
         "cli style=s2 format=svg data=d1", "put s1 xy", "style s1", "y 0 1;2;3", "format svg",
         "x 0 1/2/2020 10:00;1/2/2020 10:01;1/2/2020 10:04", "export",
         "x 0 1/2/2020 10:00;1/2/2020 10:03;1/2/2020 10:04", "export"},
        // One PNG, whatever JPEG quality, movie flags and frame rate it
        // came with.
        {"cats a;b", "y 0 1;2", "format png", "export", "jpgq 50", "export", "protect 0", "fps 7", "export",
         "cli format=png data=sales", "cli format=png data=sales jpgq=50 protect=0 fps=7"},
    };
    // Deterministic random runs.
    uint32_t state = 20240;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    auto pick = [&next](std::vector<std::string> const& from) { return from[next(uint32_t(from.size()))]; };
    size_t const stepCount = sizeof kSteps / sizeof kSteps[0];
    for (int run = 0; run < 3; ++run) {
        std::vector<std::string> steps = {"put s1 column", "put s2 pie", "width 240", "height 180", "cats a;b;c",
                                          "y 0 3;5;4", "B width 240", "B height 180", "B y 0 1;2"};
        for (int i = 0; i < 24; ++i) {
            std::string step = kSteps[next(static_cast<uint32_t>(stepCount))];
            if (step == "cli") {
                step = "cli format=" + pick({"svg", "png", "pdf", "swf", "jpg", "bmp"})
                       + " data=" + pick({"sales", "d1", "d2"});
                std::string style = pick({"s1", "s2", ""});
                if (!style.empty())
                    step += " style=" + style;
                for (char const* setting : {"animate=0", "protect=0", "compress=1", "looping=1", "fps=10",
                                                   "jpgq=50", "pngl=9", "title=T1"})
                    if (next(3) == 0)
                        step += std::string(" ") + setting;
            }
            steps.push_back(step);
        }
        steps.insert(steps.end(), {"export", "B export"});
        runs.push_back(steps);
    }

    ZBTempDir styles;
    StyleSlots slots(styles);
    ASSERT_TRUE(slots.put("s1", "column"));
    ASSERT_TRUE(slots.put("s2", "pie"));

    struct Served {
        std::string key;
        std::vector<std::string> request; // the batch lines, or the command line's arguments
        bool batch;
        std::string file;                 // the chart served
        std::string format;
    };
    std::vector<SvgToCheck> svgs;                  // the SVG documents made, checked at the end
    std::map<std::string, std::string> nameOf;     // request key -> its cache name
    std::map<std::string, std::string> references; // request key -> the chart a new process makes
    int fileNumber = 0;
    for (auto const& steps : runs) {
        std::string trace;
        for (std::string const& step : steps)
            trace += step + " | ";
        SCOPED_TRACE(trace);

        ProgramBatch workers[2] = {ProgramBatch(home_.path()), ProgramBatch(home_.path())};
        ChartRequest requests[2];
        std::vector<Served> served;
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(workers[k].started());
            ASSERT_TRUE(workers[k].send("57\n" + www() + "\n65\n1\n"));
            for (int answer = 0; answer < 2; ++answer)
                ASSERT_EQ(workers[k].readLine(kAnswerSeconds), "0\n");
        }
        // The cache name of a request, checked against the name it had
        // before.
        auto named = [&nameOf](std::string const& key, std::string const& name) {
            auto known = nameOf.emplace(key, name);
            EXPECT_EQ(known.first->second, name) << key;
        };
        for (std::string step : steps) {
            if (step.compare(0, 4, "put ") == 0) {
                std::vector<std::string> w = ChartRequest::words(step);
                ASSERT_TRUE(slots.put(w[1], w[2]));
                continue;
            }
            if (step.compare(0, 3, "cli") == 0) {
                CliRequest cli = CliRequest::of(step);
                std::string style = cli.get("style");
                ProgramRun run;
                run.home = home_.path();
                run.args = cli.args(style.empty() ? "" : slots.path(style));
                run.args.insert(run.args.end(), {"--doc-root", www(), "--output-loc"});
                ZBCommandResult result = zbRunProgram(run);
                ASSERT_TRUE(result.ran);
                ASSERT_EQ(result.status, 0) << step << "\n" << result.err;
                ASSERT_FALSE(result.out.empty());
                std::string location = result.out.substr(0, result.out.size() - 1);
                std::string file = dir_.file("served" + std::to_string(fileNumber++));
                ASSERT_TRUE(zbWriteTestFile(file, zbReadTestFile(www() + location)));
                std::string key = cli.key(slots);
                named(key, location);
                served.push_back({key, cli.args(style.empty() ? "" : kSamples + slots.content(style) + ".kcs"),
                                  false, file, cli.format()});
                continue;
            }
            int k = step.compare(0, 2, "B ") == 0 ? 1 : 0;
            if (k == 1)
                step = step.substr(2);
            std::vector<std::string> lines;
            int answers = 1;
            if (step == "export") {
                std::string file = dir_.file("served" + std::to_string(fileNumber++));
                lines = {"59", "56", file, "59"};
                answers = 5;
                std::vector<std::string> const made = requests[k].lines();
                served.push_back({requests[k].key(slots), made, true, file, requests[k].format()});
            } else {
                requests[k].step(step, slots, lines);
            }
            std::string text;
            for (std::string const& line : lines)
                text += line + "\n";
            ASSERT_TRUE(workers[k].send(text)) << step;
            std::vector<std::string> got;
            for (int i = 0; i < answers; ++i) {
                std::string line = workers[k].readLine(kAnswerSeconds);
                ASSERT_FALSE(line.empty()) << step << ": no answer";
                got.push_back(line.substr(0, line.size() - 1));
            }
            if (answers == 1) {
                ASSERT_EQ(got[0], "0") << step;
                continue;
            }
            // The answers: every status 0; the export's two locations one
            // name.
            for (int i : {1, 2, 4})
                ASSERT_EQ(got[static_cast<size_t>(i)], "0") << step;
            EXPECT_EQ(got[0], got[3]);
            named(served.back().key, got[0]);
        }
        for (ProgramBatch& worker : workers) {
            worker.closeRequests();
            EXPECT_EQ(worker.wait(), 0);
        }

        // The chart each request was served against the one a new process
        // makes for it without the cache.
        for (Served const& s : served) {
            auto reference = references.find(s.key);
            if (reference == references.end()) {
                std::string file = dir_.file("reference");
                if (s.batch) {
                    std::vector<std::string> fresh = s.request;
                    fresh.insert(fresh.end(), {"56", file});
                    ZBCommandResult made = batch(fresh);
                    ASSERT_TRUE(made.ran);
                    // Nothing but status lines 0.
                    ASSERT_FALSE(made.out.empty());
                    ASSERT_EQ(made.out.find_first_not_of("0\n"), std::string::npos) << made.out;
                } else {
                    ProgramRun run;
                    run.home = home_.path();
                    run.args = s.request;
                    run.args.insert(run.args.end(), {"-o", file});
                    ZBCommandResult made = zbRunProgram(run);
                    ASSERT_TRUE(made.ran);
                    ASSERT_EQ(made.status, 0) << made.err;
                }
                reference = references.emplace(s.key, dir_.read("reference")).first;
                checkChartFile(reference->second, s.format, svgs);
            }
            EXPECT_EQ(zbTimelessChart(zbReadTestFile(s.file)), zbTimelessChart(reference->second)) << s.key;
        }
    }
    for (SvgChecked const& checked : svgCheckAll(svgs))
        EXPECT_EQ(checked.problems, "ok");
}

// --- Kills while a chart is added ----------------------------------------------------------------

namespace {

// The size limit of a killed cache: "MaxCacheSize=64" kilobytes.
const uint64_t kKilledLimit = 65536;

// An old entry of a seeded index, told apart from every other by each
// field: created in 1970, so that no entry a run makes is taken for one.
IndexEntry seededEntry(int i, uint32_t diskSize)
{
    IndexEntry e;
    e.key = 0x7000 + static_cast<uint32_t>(i);
    e.created = 0x100 + static_cast<uint32_t>(i);
    e.stamp = 0x20000 + static_cast<uint32_t>(i);
    e.lastUsed = 0x1000 + static_cast<uint32_t>(i);
    e.format = 3;
    e.diskSize = diskSize;
    return e;
}

bool sameEntry(IndexEntry const& a, IndexEntry const& b)
{
    return a.key == b.key && a.created == b.created && a.stamp == b.stamp && a.lastUsed == b.lastUsed
           && a.format == b.format && a.diskSize == b.diskSize;
}

uint64_t sizeOf(IndexFile const& index)
{
    uint64_t sum = 0;
    for (IndexEntry const& e : index.entries)
        sum += e.diskSize;
    return sum;
}

// A cache of 64 KB that runs of the program add charts to, under strace,
// which kills them at a chosen system call or slows the index's writes.
class CacheKilled : public testing::Test {
protected:
    void SetUp() override
    {
        if (!canTrace())
            GTEST_SKIP() << "needs strace";
        ASSERT_TRUE(dirs_.ok());
        ASSERT_TRUE(dirs_.home.writeConfig("MaxCacheSize=64\n"));
        index_ = dirs_.cache + "/KelvoChartGenerator.cache";
    }

    // A run that adds the chart of its own data set, under strace with the
    // given options.
    ZBCommandResult add(int run, std::vector<std::string> const& options)
    {
        return runTraced(dirs_.home, options, dirs_.root.path(),
                         std::to_string(run) + ";" + std::to_string(run % 7 + 2) + ";3");
    }
    std::string cacheFile(IndexEntry const& e, char const* extension) const
    {
        return dirs_.cache + "/" + cacheName(e.created, e.stamp, extension);
    }
    IndexFile index() const { return parseIndex(zbReadTestFile(index_)); }

    // Empties the cache, then gives it an index of entries whose header
    // holds their sum, and a chart and a parameter file for each.
    void seed(std::vector<IndexEntry> const& entries)
    {
        ASSERT_EQ(system(("rm -f '" + dirs_.cache + "'/* '" + dirs_.cache + "'/.[!.]*").c_str()), 0);
        IndexFile file;
        file.entries = entries;
        ASSERT_TRUE(zbWriteTestFile(index_, indexBytes(static_cast<uint32_t>(sizeOf(file)), entries)));
        for (IndexEntry const& e : entries) {
            ASSERT_TRUE(zbWriteTestFile(cacheFile(e, ".png"), "old"));
            ASSERT_TRUE(zbWriteTestFile(cacheFile(e, ".idx"), "old"));
        }
    }

    // After a request the cache keeps to its limit: a whole index whose
    // header holds the sum of its entries, that sum within the limit,
    // every entry's chart and parameter file there, and no lock left.
    void expectKeptToItsLimit() const
    {
        IndexFile now = index();
        ASSERT_TRUE(now.valid);
        uint64_t sum = sizeOf(now);
        EXPECT_EQ(now.totalSize, sum);
        EXPECT_LE(sum, kKilledLimit);
        for (IndexEntry const& e : now.entries) {
            EXPECT_NE(zbReadTestFile(cacheFile(e, ".png")), "<missing>") << cacheName(e.created, e.stamp, ".png");
            EXPECT_NE(zbReadTestFile(cacheFile(e, ".idx")), "<missing>") << cacheName(e.created, e.stamp, ".idx");
        }
        EXPECT_EQ(zbReadTestFile(dirs_.cache + "/lock"), "<missing>");
    }

    CacheRoot dirs_;
    std::string index_; // the cache's index file
};

// The many kills at random moments, a suite of its own so that it runs
// beside the others.
class CacheKilledAtRandom : public CacheKilled {};

} // namespace

// A run is killed at each step of adding its chart to a cache that the
// chart takes beyond its limit. Whatever the kill leaves (an entry whose
// total the header lacks, an eviction not made, the victims' files deleted
// and their entries still listed), the next request keeps the cache to its
// limit, and the header's total is the sum of the entries. A terminating
// signal finds the entry and the header's total both written or neither.
TEST_F(CacheKilled, TheNextRequestKeepsTheCacheToItsLimit)
{
    // The writes to the index are the entry's, then the header's; the
    // renames the chart's, then the evicted index's.
    auto atWrite = [this](char const* signal, int when) {
        return std::vector<std::string>{"-P", index_, "-e", "trace=write", "-e",
                                        std::string("inject=write:signal=") + signal + ":when=" + std::to_string(when)};
    };
    struct Case {
        char const* what;
        int signal;
        std::vector<std::string> options; // strace's
        bool added;      // the killed run's entry is in the index
        bool totalShort; // the header's total falls short of the entries
    } const cases[] = {
        {"SIGKILL between the entry and the header", SIGKILL, atWrite("KILL", 2), true, true},
        {"SIGTERM at the entry", SIGTERM, atWrite("TERM", 1), true, false},
        {"SIGTERM at the header", SIGTERM, atWrite("TERM", 2), true, false},
        {"SIGKILL at the entry", SIGKILL, atWrite("KILL", 1), false, false},
        {"SIGKILL at the rename of the evicted index", SIGKILL,
         {"-e", "trace=rename", "-e", "inject=rename:signal=KILL:when=2"}, true, false},
    };
    int run = 0;
    // The next request adds a chart of its own, or asks again for the
    // killed run's chart, which its entry then names: a hit keeps the
    // cache to its limit as well, sparing the chart it answers with.
    for (bool nextHits : {false, true})
    for (Case const& c : cases) {
        if (nextHits && !c.added)
            continue;
        SCOPED_TRACE(std::string(c.what) + (nextHits ? ", the next request a hit" : ", the next request a miss"));
        // Three old charts, together just within the limit: any chart
        // added takes the cache beyond it.
        std::vector<IndexEntry> old = {seededEntry(0, 21700), seededEntry(1, 21700), seededEntry(2, 21700)};
        seed(old);
        int killedRun = ++run;
        ZBCommandResult killed = add(killedRun, c.options);
        EXPECT_EQ(killed.status, 128 + c.signal) << killed.err;

        IndexFile left = index();
        ASSERT_TRUE(left.valid);
        EXPECT_EQ(left.entries.size(), old.size() + (c.added ? 1 : 0));
        uint64_t sum = sizeOf(left);
        EXPECT_EQ(left.totalSize < sum, c.totalShort) << left.totalSize << " of " << sum;
        if (!c.totalShort) {
            EXPECT_EQ(left.totalSize, sum);
        }
        EXPECT_EQ(sum > kKilledLimit, c.added) << sum;

        ZBCommandResult next = add(nextHits ? killedRun : ++run, {});
        ASSERT_EQ(next.status, 0) << next.err;
        expectKeptToItsLimit();
        if (nextHits) {
            // Answered from the killed run's entry, which stays.
            IndexFile now = index();
            EXPECT_TRUE(std::any_of(now.entries.begin(), now.entries.end(), [&](IndexEntry const& e) {
                return e.created == left.entries.back().created && e.stamp == left.entries.back().stamp;
            }));
        }
    }
}

// A rewrite in place (the index of another user, which this one may write
// but not replace: here the rename of the evicted index is refused) killed
// between two of its writes leaves every entry whole: the new entries up
// to the end of one, then the old ones. 300 entries take three writes;
// written through a stream's 4,096-byte buffer instead, an entry would be
// cut in two where the first of them ends.
TEST_F(CacheKilled, RewriteInPlaceKilledBetweenWritesLeavesWholeEntries)
{
    // An old chart that the next chart evicts, and 299 small ones that stay.
    std::vector<IndexEntry> old = {seededEntry(0, 60000)};
    for (int i = 1; i < 300; ++i)
        old.push_back(seededEntry(i, 10));
    seed(old);
    uint32_t start = static_cast<uint32_t>(time(nullptr));
    // The second rename is the evicted index's; the rewrite's writes are
    // the only ones at a place of their own.
    ZBCommandResult killed = add(1, {"-e", "trace=rename,pwrite64", "-e", "inject=rename:error=EPERM:when=2", "-e",
                                     "inject=pwrite64:signal=KILL:when=2"});
    EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;

    IndexFile left = index();
    ASSERT_TRUE(left.valid);
    // The old chart's entry is gone from the rewritten part; the last 173
    // are those of before, the run's own the last of them.
    ASSERT_EQ(left.entries.size(), 301u);
    EXPECT_TRUE(sameEntry(left.entries[0], old[1]));
    size_t runs = 0;
    for (size_t i = 0; i < left.entries.size(); ++i) {
        IndexEntry const& e = left.entries[i];
        bool seeded = std::any_of(old.begin(), old.end(), [&](IndexEntry const& o) { return sameEntry(e, o); });
        if (!seeded) {
            EXPECT_GE(e.created, start) << "entry " << i << " is no whole entry";
            EXPECT_EQ(i, 300u);
            ++runs;
        }
    }
    EXPECT_EQ(runs, 1u);
    EXPECT_EQ(zbReadTestFile(cacheFile(old[0], ".png")), "<missing>");

    ZBCommandResult next = add(2, {});
    ASSERT_EQ(next.status, 0) << next.err;
    expectKeptToItsLimit();
}

// Many runs, each sent SIGTERM or SIGKILL at a moment of its own while it
// holds the lock to add its chart, with every write to the index slowed to
// 40 milliseconds: the kills land before, between and after the entry and
// the header's total, and in the eviction. The next request keeps the cache
// to its limit.
TEST_F(CacheKilledAtRandom, ManyKillsWhileTheIndexIsWrittenSlowly)
{
    std::vector<std::string> const slowed = {"-P", index_, "-e", "trace=write", "-e",
                                             "inject=write:delay_enter=40000"};
    std::string lock = dirs_.cache + "/lock";
    seed({seededEntry(0, 20000), seededEntry(1, 20000)});
    const int kKills = 16;
    uint32_t x = 12345;
    int killed = 0;
    for (int run = 1; run <= kKills; ++run) {
        SCOPED_TRACE(run);
        int signal = run % 2 ? SIGTERM : SIGKILL;
        std::set<std::string> before = directoryNames(dirs_.cache);
        ZBCommandResult result;
        std::atomic<bool> ended(false);
        std::thread traced([&] {
            result = add(run, slowed);
            ended = true;
        });
        // Holding the lock with its parameter file written, it is adding
        // its chart; the signal comes 0 to 119 milliseconds later.
        x = x * 1103515245u + 12345u;
        useconds_t delay = (x >> 8) % 120 * 1000;
        bool sent = false;
        waitFor([&] {
            bool paramsWritten = false;
            for (std::string const& name : directoryNames(dirs_.cache))
                paramsWritten = paramsWritten
                                || (before.count(name) == 0 && name.size() == 21 && name.compare(17, 4, ".idx") == 0);
            pid_t holder = lockHolder(lock);
            if (!paramsWritten || holder <= 0 || holder == getpid() || kill(holder, 0) != 0)
                return bool(ended);
            usleep(delay);
            sent = kill(holder, signal) == 0;
            return true;
        });
        traced.join();
        // A run may have finished before its signal came; every kill leaves
        // an index that reads.
        EXPECT_TRUE(result.status == 128 + signal || result.status == 0) << result.status << ": " << result.err;
        killed += sent && result.status == 128 + signal;
        EXPECT_TRUE(index().valid);
    }
    EXPECT_GE(killed, kKills / 2);

    ZBCommandResult next = add(kKills + 1, {});
    ASSERT_EQ(next.status, 0) << next.err;
    expectKeptToItsLimit();
}
