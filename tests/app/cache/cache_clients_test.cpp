// Both clients of the output cache as the program runs them, the command
// line's cache options and the batch's cache commands: a chart that cannot
// be written is no answer and leaves nothing; a new chart reaches its name
// whole, by a rename; a bitmap is stored and named as one.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include "app/cli/program_fixtures.h"
#include "cache_fixtures.h"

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
