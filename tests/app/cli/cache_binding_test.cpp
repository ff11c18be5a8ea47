// The command line's binding to the output cache: the client's reports,
// the record it hands the engine, the request with its options
// and errors, and the print and copy roads, with a chart output of the
// test's own in place of the chart build.
#include "app/cli/cache_binding.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "app/api/gen_request.h"
#include "app/cache/cache_settings.h"
#include "app/cli/gen_run.h"
#include "app/cli/cmd_line.h"
#include "base/clock.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "io/memory_streams.h"
#include "program_fixtures.h"
#include "support/as_other_user.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"
#include "../cache/cache_fixtures.h"
#include "../cache/traced_runs.h"

namespace {

// --- A chart output of the test's own ---------------------------------------------------------

// What the first call of the test output leaves at its path in place of
// the chart.
enum class FirstCall { Chart, Nothing, Link, Pipe };

// What the test output writes, and what it saw.
struct OutputLog {
    std::string chart = "chart bytes";
    bool write = true;
    FirstCall first = FirstCall::Chart;
    std::string linkTarget; // what a FirstCall::Link leads to
    std::vector<std::string> paths;
};
OutputLog* gOutput = nullptr;

void testOutput(FCGenCmdLine const&, FCChartArea&, FCData&, ZBStringW const& name)
{
    std::string path = zbText(ZBStringA(name));
    gOutput->paths.push_back(path);
    FirstCall first = gOutput->paths.size() == 1 ? gOutput->first : FirstCall::Chart;
    if (first == FirstCall::Link)
        EXPECT_EQ(symlink(gOutput->linkTarget.c_str(), path.c_str()), 0);
    else if (first == FirstCall::Pipe)
        EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
    else if (first == FirstCall::Chart && gOutput->write)
        zbWriteTestFile(path, gOutput->chart);
}

// A run's record parsed from args, a default chart, empty data and the
// settings, over a temporary document root "www".
class CacheBinding : public testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(dir_.mkdir("www"));
        gOutput = &output_;
    }
    void TearDown() override { gOutput = nullptr; }

    void parse(std::vector<std::wstring> args)
    {
        ASSERT_EQ(zbParseArgs(record_, args).stop, kFCGenParseDone);
    }
    std::wstring www() const { return std::wstring(zbWide(dir_.wide("www"))); }
    // The run's request of record, as the driver fills it, with the size
    // in twips of the test's chart style, which no request changes.
    FCGenRequest const& requestOf(FCGenCmdLine const& record)
    {
        fcGenRequestOfCmdLine(record, request_);
        request_.styleSize = FGPoint(chart_.style->width, chart_.style->height);
        return request_;
    }
    // The record as the client writes it for the chart.
    std::vector<unsigned char> packed()
    {
        ZBOutMemStream stream(0);
        FCGenCacheItf2 client(&record_, &requestOf(record_), &chart_, &data_, testOutput);
        client.packChartParams(stream);
        return std::vector<unsigned char>(stream.data, stream.data + stream.size);
    }
    // A request that returns; the location.
    std::string request(std::string* fileName = nullptr)
    {
        ZBStringW location, name;
        fcGenCacheRequest(record_, &requestOf(record_), &chart_, &data_, settings_, location, &name, testOutput);
        if (fileName)
            *fileName = zbText(ZBStringA(name));
        return zbText(ZBStringA(location));
    }

    ZBTempDir dir_;
    OutputLog output_;
    FCGenCmdLine record_;
    FCGenRequest request_;
    FCChartArea chart_;
    FCData data_;
    FCGenCacheSettings settings_;
};

using CacheBindingDeath = CacheBinding;

// The text as a regular expression that matches it alone.
std::string regexQuoted(std::string const& text)
{
    std::string quoted;
    for (char c : text) {
        if (strchr("\\^$.|?*+()[]{}", c))
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

} // namespace

// --- The client ------------------------------------------------------------------------------------

TEST(CacheClient, ReportsRecordTheErrorAndReturnItNegative)
{
    FCGenCmdLine record;
    FCGenCacheItf2 client(&record, nullptr, nullptr, nullptr);
    EXPECT_EQ(client.code, 0);
    ZBStringW dir(L"/some/dir/");
    struct Case {
        char const* what;
        int result;
        int code;
    } const cases[] = {
        {"invalid dir", client.report_InvalidDir(dir), 144},
        {"invalid document root", client.report_InvalidDocRootDir(dir, ZBStringW()), 140},
        {"cannot make dir", client.report_CannotMakeDir(dir, ZBStringW()), 151},
        {"cannot write to dir", client.report_CannotWriteToDir(dir, ZBStringW()), 145},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.result, c.code - 100000) << c.what;
    EXPECT_EQ(client.code, 145);
    EXPECT_EQ(zbWide(client.text), L"/some/dir/");
    // What stands at a path, and why, follows it.
    struct WithCause {
        int (FCGenCacheItf2::*report)(ZBStringW const&, ZBStringW const&);
        wchar_t const* path;
        wchar_t const* cause;
        int code;
        wchar_t const* text;
    } const withCauses[] = {
        {&FCGenCacheItf2::report_CannotWriteToDir, L"/c/lock", L"a pipe stands there", 145,
         L"/c/lock: a pipe stands there"},
        {&FCGenCacheItf2::report_InvalidDocRootDir, L"/w/", L"nothing stands there", 140,
         L"/w/: nothing stands there"},
        {&FCGenCacheItf2::report_CannotMakeDir, L"/w/c/", L"it cannot be made", 151, L"/w/c/: it cannot be made"},
    };
    for (WithCause const& c : withCauses) {
        EXPECT_EQ((client.*c.report)(ZBStringW(c.path), ZBStringW(c.cause)), c.code - 100000) << c.code;
        EXPECT_EQ(client.code, c.code);
        EXPECT_EQ(zbWide(client.text), c.text);
    }
    EXPECT_EQ(client.report_DiskFull(), 146 - 100000);
    EXPECT_EQ(client.code, 146);
    EXPECT_TRUE(client.text.isEmpty());
}

TEST_F(CacheBinding, ExportHandsThePathToTheChartOutput)
{
    FCGenCacheItf2 client(&record_, &requestOf(record_), &chart_, &data_, testOutput);
    EXPECT_EQ(client.exportAsFile(dir_.wide("x.png")), 0);
    EXPECT_EQ(output_.paths, std::vector<std::string>{dir_.file("x.png")});
    EXPECT_EQ(dir_.read("x.png"), "chart bytes");
    // A format without a writer writes nothing and still succeeds.
    output_.write = false;
    EXPECT_EQ(client.exportAsFile(dir_.wide("y")), 0);
    EXPECT_FALSE(dir_.exists("y"));
}

// --- The request ---------------------------------------------------------------------------------

TEST_F(CacheBinding, MissMakesTheChartAndTheSameRunHitsIt)
{
    parse({L"--doc-root", www(), L"-f", L"png"});
    std::string name;
    std::string location = request(&name);
    ASSERT_EQ(output_.paths.size(), 1u);
    EXPECT_EQ(location, "/charts_cache/" + name);
    unsigned a, b;
    char tail[8] = "";
    ASSERT_EQ(sscanf(name.c_str(), "%8X-%8X%7s", &a, &b, tail), 3);
    EXPECT_STREQ(tail, ".png");
    EXPECT_EQ(output_.paths[0], dir_.file("www/charts_cache/") + name);
    EXPECT_EQ(dir_.read("www/charts_cache/" + name), "chart bytes");

    // The parameter file holds the record, mixed.
    std::vector<unsigned char> mixed = packed();
    fcGenMixChartParams(mixed.data(), static_cast<int>(mixed.size()));
    EXPECT_EQ(dir_.read("www/charts_cache/" + name.substr(0, 17) + ".idx"), std::string(mixed.begin(), mixed.end()));

    EXPECT_EQ(request(), location);
    EXPECT_EQ(output_.paths.size(), 1u);

    // Other data is another chart.
    data_.newSeries();
    EXPECT_NE(request(), location);
    EXPECT_EQ(output_.paths.size(), 2u);
}

TEST_F(CacheBinding, OptionsGoToTheSettings)
{
    struct Case {
        char const* what;
        std::vector<std::wstring> extra;
        uint64_t maxBytes;
        std::wstring cacheName;
        std::wstring privateDir;
    } const cases[] = {
        {"defaults", {}, 4194304, L"/charts_cache", L""},
        {"size 100", {L"--max-cache-size", L"100"}, 102400, L"/charts_cache", L""},
        {"size 0 keeps", {L"--max-cache-size", L"0"}, 4194304, L"/charts_cache", L""},
        {"negative size", {L"--max-cache-size", L"-3"}, 0, L"/charts_cache", L""},
        {"size beyond 32 bits", {L"--max-cache-size", L"4194304"}, 4294967296ull, L"/charts_cache", L""},
        {"cache name", {L"--cache-name", L"c"}, 4194304, L"/c/", L""},
        {"private dir", {L"--private-cache-dir", L"/p"}, 4194304, L"/charts_cache", L"/p/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGenCmdLine record;
        std::vector<std::wstring> args = {L"--doc-root", www(), L"--clear-cache"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(zbParseArgs(record, args).stop, kFCGenParseDone);
        FCGenCacheSettings settings;
        ZBStringW location(L"untouched");
        fcGenCacheRequest(record, &requestOf(record), &chart_, &data_, settings, location, nullptr, testOutput);
        EXPECT_EQ(zbWide(location), L"untouched");
        EXPECT_EQ(zbWide(settings.documentRoot), www() + L"/");
        EXPECT_EQ(settings.maxCacheBytes, c.maxBytes);
        EXPECT_EQ(zbWide(settings.cacheName), c.cacheName);
        EXPECT_EQ(zbWide(settings.privateCacheDir), c.privateDir);
    }
    EXPECT_TRUE(output_.paths.empty());
}

TEST_F(CacheBinding, LocationJoinsTheCacheNameAndTheFileName)
{
    ASSERT_TRUE(dir_.mkdir("www/charts"));
    struct Case {
        wchar_t const* cacheName; // as the configuration file gives it
        std::string prefix;
    } const cases[] = {
        {L"/charts_cache", "/charts_cache/"},
        {L"charts", "charts/"},
        {L"\\charts\\", "\\charts\\"},
        {L"", ""},
    };
    parse({L"--doc-root", www()});
    for (Case const& c : cases) {
        settings_.cacheName = ZBStringW(c.cacheName);
        std::string name;
        std::string location = request(&name);
        EXPECT_EQ(location, c.prefix + name) << zbText(ZBStringA(ZBStringW(c.cacheName)));
    }
}

TEST_F(CacheBinding, ClearingEmptiesBothDirectoriesAndKeepsTheLock)
{
    ASSERT_TRUE(dir_.mkdir("private"));
    parse({L"--doc-root", www(), L"--private-cache-dir", zbWide(dir_.wide("private"))});
    std::string name;
    request(&name);
    ASSERT_TRUE(dir_.exists("www/charts_cache/" + name));
    ASSERT_TRUE(dir_.write("private/lock", ""));
    ASSERT_TRUE(dir_.write("www/charts_cache/notes.txt", "mine"));

    FCGenCmdLine clear;
    ASSERT_EQ(zbParseArgs(clear, {L"--doc-root", www(), L"--private-cache-dir", zbWide(dir_.wide("private")),
                                  L"--clear-cache"})
                  .stop,
              kFCGenParseDone);
    ZBStringW location;
    FCGenCacheSettings settings;
    fcGenCacheRequest(clear, &requestOf(clear), &chart_, &data_, settings, location, nullptr, testOutput);
    EXPECT_TRUE(location.isEmpty());
    EXPECT_EQ(directoryNames(dir_.file("www/charts_cache")), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(directoryNames(dir_.file("private")), std::set<std::string>{"lock"});
}

TEST_F(CacheBindingDeath, FailuresEndTheProcessWithTheirCodes)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(dir_.write("www/afile", "x"));
    ASSERT_EQ(chmod(dir_.file("www/afile").c_str(), 0644), 0);
    ASSERT_TRUE(dir_.mkdir("www/ro"));
    ASSERT_EQ(chmod(dir_.file("www/ro").c_str(), 0555), 0);
    std::string www = dir_.file("www/");
    std::string readOnly = "it is a directory of user id " + std::to_string(geteuid()) + ", group id "
                           + std::to_string(getegid()) + " (mode 0555) that this process (user id "
                           + std::to_string(getuid()) + ", group id " + std::to_string(getgid()) + ") may not write";
    struct Case {
        char const* what;
        std::vector<std::wstring> args;
        int code;
        std::string message;
    } const cases[] = {
        {"no document root", {}, 140, "ERR140: Incorrect usage: Document root pathname is required\n"},
        {"document root is a file", {L"--doc-root", zbWide(dir_.wide("www/afile"))}, 140,
         "ERR140: Error: " + www + "afile/: a file of user id " + std::to_string(geteuid())
             + " (mode 0644) stands there, where the document root must be a directory\n"},
        {"document root missing", {L"--doc-root", zbWide(dir_.wide("none"))}, 140,
         "ERR140: Error: " + dir_.file("none/") + ": nothing stands there, where the document root must be a"
                                                   " directory\n"},
        {"cache directory not creatable", {L"--doc-root", zbWide(dir_.wide("www")), L"--cache-name", L"a/b"}, 151,
         "ERR151: Cannot create directory: " + www + "a/b/: it cannot be made (No such file or directory)\n"},
        {"cache directory read-only", {L"--doc-root", zbWide(dir_.wide("www")), L"--cache-name", L"ro"}, 145,
         "ERR145: Cannot write to directory: " + www + "ro/: " + readOnly + "\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, c.args).stop, kFCGenParseDone);
        ZBStringW location;
        EXPECT_EXIT(fcGenCacheRequest(record, &requestOf(record), &chart_, &data_, settings_, location, nullptr, testOutput),
                    testing::ExitedWithCode(c.code), "^" + regexQuoted(c.message) + "$");
    }
}

TEST_F(CacheBindingDeath, FullDiskEndsWith146)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    parse({L"--doc-root", www()});
    ASSERT_TRUE(dir_.mkdir("www/charts_cache"));
    output_.write = false;
    // The parameter file (91 bytes) does not fit under the file-size
    // limit; the error message (25 bytes) does.
    auto fill = [this] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        ZBStringW location;
        fcGenCacheRequest(record_, &requestOf(record_), &chart_, &data_, settings_, location, nullptr, testOutput);
    };
    EXPECT_EXIT(fill(), testing::ExitedWithCode(146), "^ERR146: The Disk is Full\n$");
}

// An error 145 says what stands at the path it names, and why the cache
// cannot use it.
TEST_F(CacheBindingDeath, CannotWriteSaysWhatStandsThereAndWhy)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    parse({L"--doc-root", www()});
    ASSERT_TRUE(dir_.mkdir("www/charts_cache"));
    std::string lock = dir_.file("www/charts_cache/lock");
    std::string index = dir_.file("www/charts_cache/KelvoChartGenerator.cache");
    ASSERT_EQ(symlink("elsewhere", lock.c_str()), 0);
    ZBStringW location;
    EXPECT_EXIT(fcGenCacheRequest(record_, &requestOf(record_), &chart_, &data_, settings_, location, nullptr, testOutput),
                testing::ExitedWithCode(145),
                "^ERR145: Cannot write to directory: " + lock
                    + ": a symbolic link stands at the lock's name, where the cache makes its lock as a regular file"
                      " only: remove it\n$");
    ASSERT_EQ(unlink(lock.c_str()), 0);
    ASSERT_TRUE(dir_.mkdir("www/charts_cache/KelvoChartGenerator.cache"));
    EXPECT_EXIT(fcGenCacheRequest(record_, &requestOf(record_), &chart_, &data_, settings_, location, nullptr, testOutput),
                testing::ExitedWithCode(145),
                "^ERR145: Cannot write to directory: " + index
                    + ": a directory stands at the index's name, where the cache keeps its index as a file: remove"
                      " it\n$");
}

// Clearing the cache as a user who may not write its index (the cache of
// another user, in a directory every user may write) deletes nothing and
// ends with error 145 naming the index, as that user's requests do.
TEST(CacheClearingProgram, UserWhoMayNotWriteTheIndexClearsNothing)
{
    NobodyInstall home;
    ASSERT_TRUE(home.ok());
    if (!home.problem().empty())
        GTEST_SKIP() << home.problem();
    CacheRoot dirs;
    ASSERT_TRUE(dirs.ok());
    ZBTempDir& root = dirs.root;
    std::string const& cache = dirs.cache;
    std::string index = cache + "/KelvoChartGenerator.cache";
    for (char const* name : {"KelvoChartGenerator.cache", "0000ABCD-12345678.png", "0000ABCD-12345678.idx"}) {
        ASSERT_TRUE(root.write(std::string("www/charts_cache/") + name, "x"));
        ASSERT_EQ(chmod((cache + "/" + name).c_str(), 0644), 0);
    }
    ASSERT_EQ(chmod(cache.c_str(), 0777), 0);
    for (std::string const& directory : {root.path(), root.file("www")})
        ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
    std::set<std::string> names = directoryNames(cache);

    ProgramRun run;
    run.home = home.path();
    run.program = home.words()[0];
    run.args.assign(home.words().begin() + 1, home.words().end());
    run.args.insert(run.args.end(), {"--clear-cache", "--doc-root", root.file("www")});
    ZBCommandResult result = zbRunProgram(run);
    EXPECT_EQ(result.status, 145) << result.err;
    EXPECT_EQ(result.err, "ERR145: Cannot write to directory: " + index + ": the index is a file of user id "
                              + std::to_string(geteuid())
                              + " (mode 0644) that this user may not open for writing: the users of one cache need a"
                                " common group and a umask that lets it write\n");
    EXPECT_EQ(directoryNames(cache), names);
}

// --- The roads -------------------------------------------------------------------------------------

TEST_F(CacheBindingDeath, PrintRoadWritesTheLocationOrTheTag)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(dir_.mkdir("out"));
    chart_.style->width = 12345; // 617 whole pixels
    chart_.style->height = 4019; // 200
    std::wstring out = zbWide(dir_.wide("out"));
    struct Case {
        char const* what;
        std::vector<std::wstring> args;
        std::string file;     // where the text goes
        std::string expected; // "@" stands for the location
    } const cases[] = {
        {"location", {L"--output-loc", L"-f", L"png", L"-o", out + L"/a.txt"}, "out/a.txt", "@\n"},
        {"tag",
         {L"--html-tag", L"-f", L"png", L"-o", out + L"/b.txt"},
         "out/b.txt",
         "<!-- Kelvo Chart HTML tag -->\n<img width=\"617\" height=\"200\" src=\"@\"/>\n"},
        {"both: the location wins", {L"--html-tag", L"--output-loc", L"-o", out + L"/c.txt"}, "out/c.txt", "@\n"},
        {"backslashes in the output name", {L"--output-loc", L"-o", out + L"\\d.txt"}, "out/d.txt", "@\n"},
        {"after clearing, the empty location", {L"--output-loc", L"--clear-cache", L"-o", out + L"/e.txt"},
         "out/e.txt", "\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGenCmdLine record;
        std::vector<std::wstring> args = {L"--doc-root", www()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(zbParseArgs(record, args).stop, kFCGenParseDone);
        EXPECT_EXIT(fcGenPrintRoad(record, requestOf(record), chart_, data_, settings_, testOutput), testing::ExitedWithCode(0), "");
        // The run's location, now a hit.
        std::string location;
        if (!record.clearCache) {
            ZBStringW wide;
            FCGenCacheSettings settings;
            fcGenCacheRequest(record, &requestOf(record), &chart_, &data_, settings, wide, nullptr, testOutput);
            location = zbText(ZBStringA(wide));
        }
        std::string expected = c.expected;
        size_t at = expected.find('@');
        if (at != std::string::npos)
            expected.replace(at, 1, location);
        EXPECT_EQ(dir_.read(c.file), expected);
    }
    // The children made the charts; the requests here were all hits.
    EXPECT_TRUE(output_.paths.empty());
}

TEST_F(CacheBindingDeath, PrintRoadOutputThatCannotBeCreated)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    std::wstring out = zbWide(dir_.wide("none/x.txt"));
    parse({L"--doc-root", www(), L"--output-loc", L"-o", out});
    EXPECT_EXIT(fcGenPrintRoad(record_, requestOf(record_), chart_, data_, settings_, testOutput), testing::ExitedWithCode(121),
                "^ERR121: Unable to create file " + dir_.file("none/x.txt") + ": no such directory\n$");
}

TEST_F(CacheBindingDeath, CopyRoadCopiesTheCachedChart)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(dir_.mkdir("www/charts"));
    ASSERT_TRUE(dir_.write("old.png", "old content"));
    output_.chart = std::string(70000, 'c') + "end";
    struct Case {
        char const* what;
        wchar_t const* cacheName; // the settings' cache name, as the configuration gives it
        std::string output;
    } const cases[] = {
        {"new output", L"/charts_cache", "new.png"},
        {"existing output", L"/charts_cache", "old.png"},
        // The location "charts/..." would lead beside the document root.
        {"cache name without a leading separator", L"charts", "rel.png"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, {L"--doc-root", www(), L"--use-cache", L"-f", L"png", L"-o",
                                       zbWide(dir_.wide(c.output))})
                      .stop,
                  kFCGenParseDone);
        settings_.cacheName = ZBStringW(c.cacheName);
        EXPECT_EXIT(fcGenCopyRoad(record, requestOf(record), chart_, data_, settings_, testOutput), testing::ExitedWithCode(0), "");
        EXPECT_EQ(dir_.read(c.output), output_.chart);
    }

    // Standard output.
    FCGenCmdLine record;
    ASSERT_EQ(zbParseArgs(record, {L"--doc-root", www(), L"--use-cache", L"-f", L"png"}).stop, kFCGenParseDone);
    std::string stdoutFile = dir_.file("stdout");
    auto copy = [&] {
        if (!freopen(stdoutFile.c_str(), "wb", stdout))
            _exit(99);
        fcGenCopyRoad(record, requestOf(record), chart_, data_, settings_, testOutput);
    };
    EXPECT_EXIT(copy(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir_.read("stdout"), output_.chart);
}

TEST_F(CacheBindingDeath, CopyRoadFailures)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        char const* what;
        std::wstring output;
        int code;
        std::string message;
    } const cases[] = {
        {"output not creatable", zbWide(dir_.wide("none/x.png")), 121,
         "ERR121: Unable to create image file " + dir_.file("none/x.png") + ": no such directory\n"},
        {"output not writable", L"/dev/full", 122,
         "ERR122: An error occurred while writting to file /dev/full: no space left on the device\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, {L"--doc-root", www(), L"--use-cache", L"-f", L"png", L"-o", c.output}).stop,
                  kFCGenParseDone);
        EXPECT_EXIT(fcGenCopyRoad(record, requestOf(record), chart_, data_, settings_, testOutput), testing::ExitedWithCode(c.code),
                    "^" + c.message + "$");
    }
}

// Another process may evict or clear the chart between the engine's answer
// and the copy, or a neighbour put something else in its place: the chart
// is made again, once, straight into the output, and nothing but the chart
// is delivered.
TEST_F(CacheBindingDeath, CopyRoadMakesTheChartAgainWhenTheCachedOneIsGone)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(dir_.write("secret", "secret bytes"));
    ASSERT_TRUE(dir_.write("old.png", "old content"));
    output_.linkTarget = dir_.file("secret");
    struct Case {
        char const* what;
        FirstCall first;
        std::string output;
    } const cases[] = {
        {"gone", FirstCall::Nothing, "gone.png"},
        {"a link to another file", FirstCall::Link, "link.png"},
        {"a pipe", FirstCall::Pipe, "pipe.png"},
        {"gone, over an older output", FirstCall::Nothing, "old.png"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, {L"--doc-root", www(), L"--use-cache", L"-f", L"png", L"-t",
                                       zbWide(ZBStringW(c.output.c_str())), L"-o", zbWide(dir_.wide(c.output))})
                      .stop,
                  kFCGenParseDone);
        output_.first = c.first;
        output_.paths.clear();
        auto copy = [&] {
            fcGenCopyRoad(record, requestOf(record), chart_, data_, settings_, testOutput);
        };
        EXPECT_EXIT(copy(), testing::ExitedWithCode(0), "^$");
        EXPECT_EQ(dir_.read(c.output), output_.chart);
    }
    EXPECT_EQ(dir_.read("secret"), "secret bytes");
}

TEST_F(CacheBindingDeath, CopyRoadAfterClearingWritesNothing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    parse({L"--doc-root", www(), L"--use-cache", L"--clear-cache", L"-o", zbWide(dir_.wide("c.png"))});
    EXPECT_EXIT(fcGenCopyRoad(record_, requestOf(record_), chart_, data_, settings_, testOutput), testing::ExitedWithCode(0), "");
    EXPECT_FALSE(dir_.exists("c.png"));
}

// --- The program interrupted while it holds or makes the lock ----------------------------------------

namespace {

// The names in a directory that start with prefix.
std::vector<std::string> namesStarting(std::string const& directory, std::string const& prefix)
{
    std::vector<std::string> found;
    for (std::string const& name : directoryNames(directory))
        if (name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(name);
    return found;
}

// How many names in a directory end with suffix.
size_t filesEnding(std::string const& directory, std::string const& suffix)
{
    size_t count = 0;
    for (std::string const& name : directoryNames(directory))
        count += name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    return count;
}

// A request of the test's own made in this process, timed; its result.
int timedRequest(std::string const& root, std::string const& record, double* seconds)
{
    FCGenCacheSettings settings;
    settings.setDocumentRoot(ZBStringW((root + "/www").c_str()));
    TestCacheClient client;
    client.record = record;
    ZBStringW name;
    double start = zbGetTimeSeconds();
    int result = settings.getCachedFile(&client, 3, name);
    *seconds = zbGetTimeSeconds() - start;
    return result;
}

} // namespace

// The program killed at each step of making its lock: the lock never
// exists without its holder line, so the next request neither waits for it
// nor fails, and the file made to become the lock has no name before it is
// the lock, so nothing else is left. The first case is the write to the
// lock's name at which earlier versions were killed: no such write is made
// any more.
TEST(CacheLockKilled, HolderKilledWhileItMakesTheLockStallsNoOne)
{
    if (!canTrace())
        GTEST_SKIP() << "needs strace";
    CacheRoot dirs;
    ASSERT_TRUE(dirs.ok());
    TestInstall const& home = dirs.home;
    ZBTempDir& root = dirs.root;
    std::string const& cache = dirs.cache;
    std::string lock = cache + "/lock";
    struct Case {
        char const* what;
        std::vector<std::string> options;
        bool killed;
        bool lockLeft; // a lock of the killed holder, to be taken over
    } const cases[] = {
        {"at a write to the lock's name", {"-P", lock, "-e", "trace=write", "-e", "inject=write:signal=KILL"}, false,
         false},
        {"with the line written, at its advisory lock",
         {"-e", "trace=flock", "-e", "inject=flock:signal=KILL"}, true, false},
        {"at the link that names the lock", {"-e", "trace=linkat", "-e", "inject=linkat:signal=KILL"}, true, false},
        {"with the lock named, at its removal", {"-e", "trace=unlink", "-e", "inject=unlink:signal=KILL:when=1"},
         true, true},
    };
    int run = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ++run;
        ZBCommandResult result = runTraced(home, c.options, root.path(), std::to_string(run) + ";2");
        EXPECT_EQ(result.status, c.killed ? 128 + SIGKILL : 0) << result.err;
        EXPECT_EQ(result.out.empty(), c.killed) << result.out;
        struct stat status;
        EXPECT_EQ(lstat(lock.c_str(), &status) == 0, c.lockLeft);
        EXPECT_TRUE(namesStarting(cache, ".").empty());
        double seconds = 0;
        EXPECT_EQ(timedRequest(root.path(), c.what, &seconds), 0);
        EXPECT_LT(seconds, 1.0);
        EXPECT_NE(lstat(lock.c_str(), &status), 0);
    }
}

// A waiter killed while it waits for a lock that a live process holds
// leaves nothing behind: the file it would make the lock of has no name.
TEST(CacheLockKilled, WaiterKilledWhileItWaitsLeavesNothing)
{
    if (!canTrace())
        GTEST_SKIP() << "needs strace";
    CacheRoot dirs;
    ASSERT_TRUE(dirs.ok());
    TestInstall const& home = dirs.home;
    ZBTempDir& root = dirs.root;
    std::string const& cache = dirs.cache;
    FCGenCacheLock holder(ZBStringW((cache + "/lock").c_str()));
    ASSERT_TRUE(holder.acquire());
    std::string line = zbReadTestFile(cache + "/lock");
    ZBCommandResult result = runTraced(
        home, {"-e", "trace=clock_nanosleep", "-e", "inject=clock_nanosleep:signal=KILL:when=20"}, root.path(), "1;2");
    EXPECT_EQ(result.status, 128 + SIGKILL) << result.err;
    EXPECT_EQ(directoryNames(cache), std::set<std::string>{"lock"});
    EXPECT_EQ(zbReadTestFile(cache + "/lock"), line);
    EXPECT_TRUE(holder.stillHeld());
}

// Without unnamed files, the named temporary a lock is made from exists only
// around its link: a request leaves none, and the lock works as before.
TEST(CacheLockKilled, NamedTemporariesOfTheLockGoWithTheirLink)
{
    if (!canTrace())
        GTEST_SKIP() << "needs strace";
    CacheRoot dirs;
    ASSERT_TRUE(dirs.ok());
    TestInstall const& home = dirs.home;
    ZBTempDir& root = dirs.root;
    std::string const& cache = dirs.cache;
    ZBCommandResult result = runTraced(
        home, {"-P", cache + "/", "-e", "trace=openat", "-e", "inject=openat:error=EOPNOTSUPP"}, root.path(), "1;2");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, 14), "/charts_cache/") << result.out;
    EXPECT_EQ(filesEnding(cache, ".png"), 1u);
    EXPECT_EQ(parseIndex(zbReadTestFile(cache + "/KelvoChartGenerator.cache")).entries.size(), 1u);
    EXPECT_TRUE(namesStarting(cache, ".").empty());
    EXPECT_FALSE(root.exists("www/charts_cache/lock"));
}

// A terminating signal between the chart's arrival in the cache and its
// index entry removes the chart and its parameter file with the run's lock:
// nothing unindexed stays. Once the entry is written, they stay.
TEST(CacheLockKilled, SignalBeforeTheIndexEntryLeavesNothing)
{
    if (!canTrace())
        GTEST_SKIP() << "needs strace";
    CacheRoot dirs;
    ASSERT_TRUE(dirs.ok());
    TestInstall const& home = dirs.home;
    ZBTempDir& root = dirs.root;
    std::string const& cache = dirs.cache;
    struct Case {
        char const* what;
        int signal;
        std::vector<std::string> options;
        bool indexed; // the entry was written before the signal was handled
    } const cases[] = {
        {"SIGTERM at the chart's rename into the cache", SIGTERM,
         {"-e", "trace=rename", "-e", "inject=rename:signal=TERM:when=1"}, false},
        {"SIGINT at the lock taken to index it", SIGINT,
         {"-e", "trace=linkat", "-e", "inject=linkat:signal=INT:when=2"}, false},
        {"SIGHUP at the index's rename", SIGHUP, {"-e", "trace=rename", "-e", "inject=rename:signal=HUP:when=2"},
         true},
        // The first removal the signal makes (the lookup's lock release
        // was the first unlink) meets a second SIGTERM, which waits for the
        // rest.
        {"a second SIGTERM while the first removes the files", SIGTERM,
         {"-e", "trace=linkat,unlink", "-e", "inject=linkat:signal=TERM:when=2", "-e",
          "inject=unlink:signal=TERM:when=2"},
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZBCommandResult result = runTraced(home, c.options, root.path(), "3;4");
        EXPECT_EQ(result.status, 128 + c.signal) << result.err;
        if (c.indexed) {
            EXPECT_EQ(filesEnding(cache, ".png"), 1u);
            EXPECT_EQ(filesEnding(cache, ".idx"), 1u);
            EXPECT_EQ(parseIndex(zbReadTestFile(cache + "/KelvoChartGenerator.cache")).entries.size(), 1u);
            EXPECT_EQ(directoryNames(cache).size(), 3u);
        } else {
            EXPECT_EQ(directoryNames(cache), std::set<std::string>());
        }
        ASSERT_EQ(system(("rm -f '" + cache + "'/*").c_str()), 0);
    }
}

namespace {

// A cache that holds one chart, and a run of the program that adds
// another under strace: its second opening of the index, after it made its
// chart and took the lock again, waits 3 seconds.
class StalledHolder {
public:
    StalledHolder()
    {
        double seconds = 0;
        m_ready = m_home.ok() && m_root.mkdir("www") && timedRequest(m_root.path(), "first", &seconds) == 0;
        cache = m_root.file("www/charts_cache");
        lock = cache + "/lock";
        index = cache + "/KelvoChartGenerator.cache";
        stored = zbReadTestFile(index);
    }
    ~StalledHolder()
    {
        if (m_run.joinable())
            m_run.join();
    }
    StalledHolder(StalledHolder const&) = delete;
    StalledHolder& operator=(StalledHolder const&) = delete;

    bool ready() const { return m_ready && parseIndex(stored).entries.size() == 1; }
    void start()
    {
        m_run = std::thread([this] {
            result = runTraced(m_home,
                               {"-P", index, "-e", "trace=openat", "-e", "inject=openat:delay_enter=3000000:when=2"},
                               m_root.path(), "5;6");
        });
    }
    // Waits for the run to hold the lock for its update, then calls
    // act(holder) with the process id the lock names. The run's parameter
    // file is written after its chart is made and before it takes the lock
    // again; the lookup's lock comes before both. False when it never came.
    template <class Act>
    bool whenHeld(Act act)
    {
        return waitFor([&] {
            pid_t holder = lockHolder(lock);
            return filesEnding(cache, ".idx") >= 2 && holder > 0 && holder != getpid() && act(holder);
        });
    }
    // Waits for the run to end.
    void finish() { m_run.join(); }

    std::string cache;      // the cache directory
    std::string lock;       // its lock file
    std::string index;      // its index file
    std::string stored;     // the index before the run
    ZBCommandResult result; // the run's, once finished

private:
    TestInstall m_home;
    ZBTempDir m_root;
    bool m_ready = false;
    std::thread m_run;
};

} // namespace

// A holder stalls inside the lock; meanwhile its lock is deleted and made
// anew by another process. The stalled holder leaves its index work undone
// (its chart stays, unindexed, for the next request to make again) and its
// release leaves the other's lock alone.
TEST(CacheLockKilled, HolderWhoseLockWasTakenLeavesTheIndexToTheNewHolder)
{
    if (!canTrace())
        GTEST_SKIP() << "needs strace";
    StalledHolder stalled;
    ASSERT_TRUE(stalled.ready());
    stalled.start();
    std::string successor = std::to_string(getpid()) + " another holder\n";
    bool replaced = stalled.whenHeld([&](pid_t) {
        return unlink(stalled.lock.c_str()) == 0 && zbWriteTestFile(stalled.lock, successor);
    });
    stalled.finish();
    EXPECT_TRUE(replaced);
    ZBCommandResult const& result = stalled.result;
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, 14), "/charts_cache/") << result.out;
    std::string name = result.out.substr(14, result.out.size() > 15 ? result.out.size() - 15 : 0);
    EXPECT_EQ(zbReadTestFile(stalled.lock), successor);
    EXPECT_EQ(zbReadTestFile(stalled.index), stalled.stored) << "the index is the new holder's to change";
    EXPECT_NE(zbReadTestFile(stalled.cache + "/" + name), "<missing>") << name;
}

// A holder ended by SIGTERM while it holds the lock removes it.
TEST(CacheLockKilled, TerminatedHolderRemovesItsLock)
{
    if (!canTrace())
        GTEST_SKIP() << "needs strace";
    StalledHolder stalled;
    ASSERT_TRUE(stalled.ready());
    stalled.start();
    bool held = stalled.whenHeld([](pid_t holder) { return kill(holder, SIGTERM) == 0; });
    stalled.finish();
    EXPECT_TRUE(held);
    EXPECT_EQ(stalled.result.status, 128 + SIGTERM) << stalled.result.err;
    EXPECT_EQ(zbReadTestFile(stalled.lock), "<missing>");
    EXPECT_TRUE(namesStarting(stalled.cache, ".").empty()) << "no temporary is left";
    EXPECT_EQ(zbReadTestFile(stalled.index), stalled.stored);
}

namespace {

// The temporary (a name starting with '.') in directory whose name holds
// part and that holds bytes; "" while there is none.
std::string temporaryWithBytes(std::string const& directory, std::string const& part)
{
    for (std::string const& name : namesStarting(directory, ".")) {
        if (name.find(part) == std::string::npos)
            continue;
        struct stat status;
        if (lstat((directory + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
            return name;
    }
    return std::string();
}

// The process that has the file at path open; 0 when none is found.
pid_t processWithOpen(std::string const& path)
{
    struct stat file;
    if (stat(path.c_str(), &file) != 0)
        return 0;
    pid_t found = 0;
    for (std::string const& process : directoryNames("/proc")) {
        if (process.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string fds = "/proc/" + process + "/fd";
        for (std::string const& fd : directoryNames(fds)) {
            struct stat open;
            if (stat((fds + "/" + fd).c_str(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino)
                found = static_cast<pid_t>(atol(process.c_str()));
        }
    }
    return found;
}

} // namespace

// Two terminating signals back to back (as GNU timeout sends them, to the
// program and then to its group) while a temporary holds bytes: the run ends
// by a signal and leaves nothing, neither the temporary nor the lock nor a
// chart it has not indexed. The program is stalled under strace right after
// the chart's first write into its temporary (the lookup's holder line is
// the first write), or, holding the lock, between the index temporary's
// write and its rename (where it looks at its lock the second time); the
// signals arrive meanwhile.
TEST(CacheLockKilled, TwoSignalsBackToBackLeaveNothing)
{
    if (!canTrace())
        GTEST_SKIP() << "needs strace";
    CacheRoot dirs;
    ASSERT_TRUE(dirs.ok());
    std::string const& cache = dirs.cache;
    std::string lock = cache + "/lock";
    std::vector<std::string> const atChartWrite = {"-e", "trace=write", "-e", "inject=write:delay_exit=3000000:when=2"};
    std::vector<std::string> const atIndexRename = {"-P", lock, "-e", "trace=newfstatat", "-e",
                                                    "inject=newfstatat:delay_enter=3000000:when=2"};
    struct Case {
        char const* what;
        std::vector<std::string> options;
        std::string temporary; // a part of the temporary's name
        bool locked;           // the lock is held meanwhile
        int first;
        int second;
    } const cases[] = {
        {"the chart's temporary, two SIGTERMs", atChartWrite, ".png.", false, SIGTERM, SIGTERM},
        {"the index's temporary under the lock, two SIGTERMs", atIndexRename, ".KelvoChartGenerator.cache.", true,
         SIGTERM, SIGTERM},
        {"the index's temporary under the lock, SIGINT then SIGHUP", atIndexRename, ".KelvoChartGenerator.cache.",
         true, SIGINT, SIGHUP},
    };
    int run = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ++run;
        ZBCommandResult result;
        std::thread traced(
            [&] { result = runTraced(dirs.home, c.options, dirs.root.path(), std::to_string(run) + ";7"); });
        pid_t program = 0;
        bool sent = waitFor([&] {
            std::string temporary = temporaryWithBytes(cache, c.temporary);
            if (temporary.empty() || (c.locked && lockHolder(lock) <= 0))
                return false;
            program = c.locked ? lockHolder(lock) : processWithOpen(cache + "/" + temporary);
            return program > 0 && kill(program, c.first) == 0 && kill(program, c.second) == 0;
        });
        traced.join();
        EXPECT_TRUE(sent);
        EXPECT_TRUE(result.status == 128 + c.first || result.status == 128 + c.second)
            << "status " << result.status << ": " << result.err;
        EXPECT_EQ(directoryNames(cache), std::set<std::string>()) << "no temporary, lock or unindexed chart";
        ASSERT_EQ(system(("rm -f '" + cache + "'/* '" + cache + "'/.[!.]*").c_str()), 0);
    }
}
