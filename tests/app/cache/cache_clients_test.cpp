// Both clients of the output cache as the program runs them, the command
// line's cache options and the batch's cache commands: a chart that cannot
// be written is no answer and leaves nothing; a new chart reaches its name
// whole, by a rename; a bitmap is stored and named as one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include "app/cli/program_fixtures.h"
#include "cache_fixtures.h"
#include "export/svg/svg_check.h"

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
        std::string input;
        for (std::string const& line : lines)
            input += line + "\n";
        if (!dir_.write("input", input))
            return ZBCommandResult();
        ProgramRun run;
        run.home = home_.path();
        run.args = {"-int"};
        run.input = dir_.file("input");
        run.limits = limits;
        return zbRunProgram(run);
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

// The status lines "0" of n requests.
std::string zeros(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "0\n";
    return text;
}

} // namespace

// A chart that cannot be written whole (the file-size limit; a quota or a
// full disk alike) is a failure for every client and every failure mode:
// no location or tag names it, and no chart, parameter file, index entry
// or temporary is left in the cache.
TEST_F(CacheClients, AChartThatCannotBeWrittenIsNoAnswerAndLeavesNothing)
{
    std::string const setUpAnswers = zeros(7);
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
        // which cannot be written either.
        {"batch, debug, location and tag", true, {"2", "59", "58", "0"}, 0, "\n0\n\n0\n0\n"},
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
    std::string const answers = zeros(7);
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

namespace {

// What a chart depends on, as the batch commands set it: the model that the
// request runs below keep beside the program.
class ChartRequest {
public:
    // Applies one step of a run (see kSteps) to the model and appends the
    // batch lines that send it. Answered by one status line, an export by
    // five (location, status, status, location, status).
    void step(std::string const& text, std::vector<std::string>& lines)
    {
        std::vector<std::string> w = words(text);
        std::string const& op = w[0];
        if (op == "style") {
            style_ = kSamples + w[1] + ".kcs";
            lines.insert(lines.end(), {"2", style_});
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
        } else if (op == "animate") {
            animate_ = w[1];
            lines.insert(lines.end(), {"10", w[1]});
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
            int list = op == "y" ? 0 : op == "x" ? 1 : 2;
            series_[std::stoi(w[1])][list] = w[2];
            lines.insert(lines.end(), {list == 0 ? "41" : list == 1 ? "39" : "69", w[1], w[2]});
        } else if (op == "format") {
            format_ = w[1];
            lines.insert(lines.end(), {"52", w[1]});
        }
    }

    // The lines that make this request in a new generator.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        if (!style_.empty())
            out.insert(out.end(), {"2", style_});
        if (!width_.empty())
            out.insert(out.end(), {"4", width_});
        if (!height_.empty())
            out.insert(out.end(), {"6", height_});
        if (titleSet_)
            out.insert(out.end(), {"18", title_});
        for (int k = 0; k < 3; ++k)
            if (!bound_[k].empty())
                out.insert(out.end(), {std::to_string(46 + k), "1", bound_[k]});
        if (!animate_.empty())
            out.insert(out.end(), {"10", animate_});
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
    static inline std::string const kSamples = KLV_SOURCE_DIR "/samples/";
    std::string style_;
    std::string width_, height_;
    bool titleSet_ = false;
    std::string title_;
    std::string bound_[3]; // axis 1's minimum, maximum and crossing; "" not set
    std::string animate_;
    std::string categories_;
    std::map<int, std::array<std::string, 3> > series_; // Y, X and Z texts by series
    std::vector<std::pair<std::string, std::string> > colours_; // "series value", colour: in the order first set
    std::string format_ = "swf";
};

// The steps a random run picks from.
char const* const kSteps[] = {
    "style column", "style line", "style pie", "style bar", "style xy", "style bubble", "style area",
    "width 240", "width 320", "height 180", "height 240",
    "title T1", "title T2",
    "min -2", "max 10", "max 7", "cross 1", "reset", "reset",
    "animate 0", "animate 1",
    "colour 0 -1 navy", "colour 0 -1 #808080", "colour 0 -1 nosuchname", "colour 0 -1 -",
    "colour 1 -1 white", "colour 1 -1 -", "colour 0 1 blue", "colour 0 1 -", "colour 0 -1 -",
    "clear", "cats a;b;c", "cats -", "cats p;q",
    "y 0 3;5;4", "y 0 1;2", "y 1 6;2;8", "x 0 1;2;3", "z 0 2;1;3",
    "format svg", "format png", "format pdf", "format swf",
    "export", "export", "export",
};

// A chart file as compared: what a PDF tells of when it was made, its
// creation date and the random identifier of its trailer, left out.
std::string comparable(std::string bytes)
{
    for (std::string const open : {"/CreationDate (", "/ID ["}) {
        size_t at = bytes.find(open);
        if (at == std::string::npos)
            continue;
        at += open.size();
        size_t end = bytes.find(open.back() == '(' ? ')' : ']', at);
        if (end != std::string::npos)
            bytes.erase(at, end - at);
    }
    return bytes;
}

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

} // namespace

// Random runs of settings, style loads, ClearAll and exports through the
// cache, two processes one after the other on one cache: every chart a
// request is served is, byte for byte, the chart that a new process makes
// for the same request without the cache; one request is always one cache
// name, whatever came before it and in whichever process. Also the runs
// that showed the faults: a colour removed, an axis range reset, grey then
// navy, default category names.
TEST_F(CacheClients, EveryRequestIsServedTheChartItDraws)
{
    std::vector<std::vector<std::vector<std::string> > > runs = {
        {{"cats a;b", "y 0 1;2", "animate 0", "format svg", "colour 0 -1 blue", "export", "colour 0 -1 -",
          "export"},
         {"cats a;b", "y 0 1;2", "animate 0", "format svg", "export"}},
        {{"cats a;b", "y 0 1;2", "format png", "max 10", "export", "reset", "export"},
         {"cats a;b", "y 0 1;2", "format png", "export"}},
        {{"cats a;b", "y 0 1;2", "format svg", "colour 0 -1 #808080", "export", "colour 0 -1 navy", "export"},
         {"cats a;b", "y 0 1;2", "format svg", "colour 0 -1 navy", "export"}},
        {{"y 0 4;5", "format png", "export", "export"}, {"y 0 4;5", "format png", "export"}},
    };
    // Deterministic random runs: each a pair of processes.
    uint32_t state = 20240;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    size_t const stepCount = sizeof kSteps / sizeof kSteps[0];
    for (int run = 0; run < 3; ++run) {
        std::vector<std::vector<std::string> > pair(2);
        for (auto& steps : pair) {
            steps = {"width 240", "height 180", "cats a;b;c", "y 0 3;5;4"};
            for (int i = 0; i < 14; ++i)
                steps.push_back(kSteps[next(static_cast<uint32_t>(stepCount))]);
            steps.push_back("export");
        }
        runs.push_back(pair);
    }

    std::vector<SvgToCheck> svgs;                  // the SVG documents made, checked at the end
    std::map<std::string, std::string> nameOf;     // request -> its cache name
    std::map<std::string, std::string> references; // request -> the chart a new process makes
    int exportNumber = 0;
    for (auto const& pair : runs) {
        for (auto const& steps : pair) {
            ChartRequest request;
            std::vector<std::string> lines = {"57", www(), "65", "1"};
            std::vector<int> answers = {1, 1};
            struct Served {
                std::string request;
                std::string file;
                std::string format;
            };
            std::vector<Served> served;
            for (std::string const& step : steps) {
                if (step != "export") {
                    request.step(step, lines);
                    answers.push_back(1);
                    continue;
                }
                std::string file = dir_.file("served" + std::to_string(exportNumber++));
                lines.insert(lines.end(), {"59", "56", file, "59"});
                answers.push_back(5);
                std::string key;
                for (std::string const& line : request.lines())
                    key += line + "\n";
                served.push_back({key, file, request.format()});
            }
            std::string trace;
            for (std::string const& step : steps)
                trace += step + " | ";
            SCOPED_TRACE(trace);
            ZBCommandResult result = batch(lines);
            ASSERT_TRUE(result.ran);
            std::vector<std::string> out = ChartRequest::words(result.out, '\n');
            // The answers: every status 0; each export's two locations one
            // name.
            size_t at = 0;
            size_t exportIndex = 0;
            for (int count : answers) {
                ASSERT_LE(at + static_cast<size_t>(count), out.size()) << result.out;
                if (count == 1) {
                    ASSERT_EQ(out[at], "0") << result.out;
                } else {
                    for (int k : {1, 2, 4})
                        ASSERT_EQ(out[at + static_cast<size_t>(k)], "0") << result.out;
                    EXPECT_EQ(out[at], out[at + 3]);
                    Served const& s = served[exportIndex++];
                    auto known = nameOf.emplace(s.request, out[at]);
                    EXPECT_EQ(known.first->second, out[at]) << s.request;
                }
                at += static_cast<size_t>(count);
            }
            // The chart each request was served against the one a new
            // process makes for it without the cache.
            for (Served const& s : served) {
                auto reference = references.find(s.request);
                if (reference == references.end()) {
                    std::vector<std::string> fresh = ChartRequest::words(s.request, '\n');
                    fresh.back() = "56"; // in place of the empty piece after the last line feed
                    fresh.push_back(dir_.file("reference"));
                    ZBCommandResult made = batch(fresh);
                    ASSERT_TRUE(made.ran);
                    // Nothing but status lines 0.
                    ASSERT_FALSE(made.out.empty());
                    ASSERT_EQ(made.out.find_first_not_of("0\n"), std::string::npos) << made.out;
                    reference = references.emplace(s.request, dir_.read("reference")).first;
                    checkChartFile(reference->second, s.format, svgs);
                }
                EXPECT_EQ(comparable(zbReadTestFile(s.file)), comparable(reference->second)) << s.request;
            }
        }
    }
    for (SvgChecked const& checked : svgCheckAll(svgs))
        EXPECT_EQ(checked.problems, "ok");
}
