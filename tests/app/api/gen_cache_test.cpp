// The generator's output cache: its settings commands, the location, tag
// and path of the current chart, and the cache client's reports and files.
#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/api/gen_cache.h"
#include "app/api/gen_failures.h"
#include "app/cache/cache_fixtures.h"
#include "base/zbx.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "support/as_other_user.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

struct Gen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

std::wstring str(ZBStringW const& text)
{
    return std::wstring(text.getChars(), static_cast<size_t>(text.getLength()));
}

std::string narrow(std::wstring const& text)
{
    return std::string(text.begin(), text.end());
}

// GetOutputLocation's text, or "(null)"; the block is freed.
std::wstring outputLocation(FCGen1& gen, int& status)
{
    wchar_t* location = reinterpret_cast<wchar_t*>(1);
    status = gen.GetOutputLocation(location);
    if (!location)
        return L"(null)";
    std::wstring text(location);
    zbx_free_hook(location);
    return text;
}

bool isCacheName(std::string const& name, std::string const& extension)
{
    if (name.size() != 17 + extension.size() || name.compare(17, extension.size(), extension) != 0)
        return false;
    for (size_t i = 0; i < 17; ++i) {
        char c = name[i];
        bool ok = i == 8 ? c == '-' : ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        if (!ok)
            return false;
    }
    return true;
}

long fileSize(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

} // namespace

// --- Settings ---------------------------------------------------------------------

TEST(GenCache, SetAppRootUrl)
{
    struct Case {
        wchar_t const* given;
        wchar_t const* stored;
    } const cases[] = {
        {L"\\site\\app\\", L"/site/app"}, {L"//x//", L"//x/"}, {L"/app/", L"/app"},
        {L"/", L""},                      {L"", L""},          {nullptr, L""},
    };
    for (Case const& c : cases) {
        Gen g;
        EXPECT_EQ(0, g.gen.SetAppRootUrl(c.given));
        EXPECT_EQ(c.stored, str(g.gen.appRootUrl)) << (c.given ? narrow(c.given) : "null");
    }
}

TEST(GenCache, SetMaxCacheSizeTakesKilobytesWithoutWrapping)
{
    struct Case {
        int kilobytes;
        uint64_t bytes;
    } const cases[] = {
        {100, 102400},
        {0, 0},
        {-5, 0},
        {INT_MIN, 0},
        {4194304, 4294967296ull},
        {INT_MAX, uint64_t(INT_MAX) << 10},
    };
    for (Case const& c : cases) {
        Gen g;
        EXPECT_EQ(0, g.gen.SetMaxCacheSize(c.kilobytes));
        EXPECT_EQ(c.bytes, g.gen.cacheSettings.maxCacheBytes) << c.kilobytes;
    }
}

TEST(GenCache, DirectorySettersNormalise)
{
    Gen g;
    EXPECT_EQ(0, g.gen.SetDocumentRoot(L"\\srv\\www"));
    EXPECT_EQ(0, g.gen.SetCacheName(L"charts"));
    EXPECT_EQ(0, g.gen.SetPrivateCacheDir(L"/p"));
    EXPECT_EQ(L"\\srv\\www/", str(g.gen.cacheSettings.documentRoot));
    EXPECT_EQ(L"/charts/", str(g.gen.cacheSettings.cacheName));
    EXPECT_EQ(L"/p/", str(g.gen.cacheSettings.privateCacheDir));
    EXPECT_EQ(0, g.gen.SetDocumentRoot(nullptr));
    EXPECT_EQ(0, g.gen.SetCacheName(nullptr));
    EXPECT_EQ(L"", str(g.gen.cacheSettings.documentRoot));
    EXPECT_EQ(L"", str(g.gen.cacheSettings.cacheName));
    EXPECT_EQ(0, g.gen.UseCache(true));
    EXPECT_TRUE(g.gen.useCache);
    EXPECT_EQ(0, g.gen.UseCache(false));
    EXPECT_FALSE(g.gen.useCache);
}

TEST(GenCache, LoadConfigTakesTheFileAndTheUseCacheDefault)
{
    ZBTempDir install;
    ASSERT_TRUE(install.write("klvchart.ini", "MaxCacheSize=100\nCacheName=charts\nForceCache=1\n"));
    Gen g;
    g.gen.SetDocumentRoot(L"/www");
    g.gen.cacheSettings.config.setInstallDir(install.wide());
    g.gen.loadConfig();
    EXPECT_TRUE(g.gen.useCache);
    EXPECT_EQ(102400u, g.gen.cacheSettings.maxCacheBytes);
    EXPECT_EQ(L"charts", str(g.gen.cacheSettings.cacheName));
    EXPECT_EQ(L"", str(g.gen.cacheSettings.documentRoot));
}

TEST(GenCache, ContentTypes)
{
    struct Case {
        int format;
        wchar_t const* type;
    } const cases[] = {{1, L"application/x-shockwave-flash"},
                       {2, L"image/jpeg"},
                       {3, L"image/png"},
                       {4, L"image/svg+xml"},
                       {5, L"application/pdf"},
                       {6, L"application/xaml+xml"},
                       {7, L"image/bmp"},
                       {0, L""},
                       {9, L""}};
    for (Case const& c : cases) {
        Gen g;
        g.gen.setOutputFormatCode(c.format);
        wchar_t const* type = nullptr;
        EXPECT_EQ(0, g.gen.GetHTTPContentType(type));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(std::wstring(c.type), type) << c.format;
    }
}

// --- Requests --------------------------------------------------------------------------

TEST(GenCache, NoDocumentRootFailsWith21)
{
    Gen g;
    int status = 0;
    EXPECT_EQ(L"(null)", outputLocation(g.gen, status));
    EXPECT_EQ(21, status);
    EXPECT_EQ(L"Invalid Document Root directory: ''", str(g.failures.message));
    ZBStringW tag(L"old");
    EXPECT_EQ(21, g.gen.GetHTMLTag(tag));
    EXPECT_EQ(L"", str(tag));
    ZBStringW path(L"old");
    EXPECT_EQ(21, g.gen.getCachedFilePath(path));
    EXPECT_EQ(L"", str(path));

    // Quiet: an empty text, and 0.
    Gen quiet;
    quiet.gen.SetDebugMode(0);
    EXPECT_EQ(L"", outputLocation(quiet.gen, status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(21, quiet.failures.code);
    // A later request records nothing new: it answers the first status.
    EXPECT_EQ(21, quiet.gen.GetHTMLTag(tag));
    EXPECT_EQ(L"", str(tag));

    // Debug: the engine stopped before it had a name, so there is nothing
    // to locate, not even an error chart: the location and the tag answer
    // the failure as the normal mode does, undelivered. The exports' path
    // answers 0 with no path: they deliver the error chart themselves.
    Gen debug;
    debug.gen.SetDebugMode(2);
    EXPECT_EQ(L"(null)", outputLocation(debug.gen, status));
    EXPECT_EQ(21, status);
    EXPECT_TRUE(debug.failures.undelivered);
    debug.gen.ClearAll();
    EXPECT_EQ(21, debug.gen.GetHTMLTag(tag));
    EXPECT_EQ(L"", str(tag));
    EXPECT_TRUE(debug.failures.undelivered);
    debug.gen.ClearAll();
    EXPECT_EQ(0, debug.gen.getCachedFilePath(path));
    EXPECT_EQ(L"", str(path));
    EXPECT_FALSE(debug.failures.undelivered);
}

TEST(GenCache, AnExportFailingInsideTheEngineIsTheRequestsFailure)
{
    // Format 6 has no writer: the export inside the engine records 11, and
    // for every failure mode the request answers what the failure object
    // answers with no value; under debug, with no error chart for the
    // format either, that is the failure.
    ZBTempDir root;
    for (int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode);
        Gen g;
        g.gen.SetDebugMode(mode);
        g.gen.SetDocumentRoot(root.wide().getChars());
        g.gen.setOutputFormatCode(6);
        int status = -1;
        std::wstring location = outputLocation(g.gen, status);
        EXPECT_EQ(11, g.failures.code);
        EXPECT_EQ(L"Internal Error while generating the movie", str(g.failures.message));
        bool answered = mode != 0;
        if (answered) {
            EXPECT_EQ(11, status);
            EXPECT_EQ(L"(null)", location);
        } else {
            EXPECT_EQ(0, status);
            EXPECT_EQ(L"", location);
        }
        g.gen.ClearAll();
        ZBStringW tag(L"old");
        EXPECT_EQ(answered ? 11 : 0, g.gen.GetHTMLTag(tag));
        EXPECT_EQ(L"", str(tag));
        g.gen.ClearAll();
        ZBStringW path(L"old");
        EXPECT_EQ(answered ? 11 : 0, g.gen.getCachedFilePath(path));
        EXPECT_EQ(L"", str(path));
    }
    // No chart: no entry, no parameter file, no index.
    EXPECT_EQ(directoryNames(root.file("charts_cache")), std::set<std::string>{});
}

TEST(GenCache, UnderDebugAFailureIsCachedAndLocated)
{
    ZBTempDir root;
    Gen g;
    g.gen.SetDebugMode(2);
    g.gen.SetDocumentRoot(root.wide().getChars());
    g.gen.loadedStyle->width = 8000;
    g.gen.loadedStyle->height = 6000;
    g.failures.setErrorNumber(15, 0);

    int status = -1;
    std::string location = narrow(outputLocation(g.gen, status));
    EXPECT_EQ(0, status);
    ASSERT_EQ(location.compare(0, 14, "/charts_cache/"), 0) << location;
    std::string name = location.substr(14);
    EXPECT_TRUE(isCacheName(name, ".swf")) << name;
    EXPECT_GE(fileSize(root.file("charts_cache/" + name)), 0);

    // The tag takes the chart's size when none is set.
    ZBStringW tag;
    EXPECT_EQ(0, g.gen.GetHTMLTag(tag));
    std::string tagText = narrow(str(tag));
    EXPECT_NE(tagText.find("<embed width=\"400\" height=\"300\" src=\"/charts_cache/"), std::string::npos) << tagText;

    // The path is the engine's file in the cache directory, with or without
    // an application root URL.
    for (wchar_t const* url : {L"", L"/app/"}) {
        g.gen.SetAppRootUrl(url);
        ZBStringW path;
        EXPECT_EQ(0, g.gen.getCachedFilePath(path));
        std::string text = narrow(str(path));
        std::string directory = root.path() + "/charts_cache/";
        ASSERT_EQ(text.compare(0, directory.size(), directory), 0) << text;
        EXPECT_TRUE(isCacheName(text.substr(directory.size()), ".swf")) << text;
        EXPECT_GE(fileSize(text), 0);
    }
    ZBStringW located;
    EXPECT_EQ(0, g.gen.getCacheLocation(located));
    EXPECT_EQ(str(located).compare(0, 18, L"/app/charts_cache/"), 0) << narrow(str(located));
}

TEST(GenCache, ClearCacheKeepsTheLockAndForeignFiles)
{
    ZBTempDir root;
    ASSERT_TRUE(root.mkdir("charts_cache"));
    for (char const* name : {"0000ABCD-12345678.png", "0000ABCD-12345678.idx", "KelvoChartGenerator.cache", "lock",
                             "readme.txt", "0000ABCD-12345678.gif", "0000ABCE-12345678.bmp"})
        ASSERT_TRUE(root.write(std::string("charts_cache/") + name, "x"));
    Gen g;
    g.gen.SetDocumentRoot(root.wide().getChars());
    EXPECT_EQ(0, g.gen.ClearCache());
    for (char const* name :
         {"0000ABCD-12345678.png", "0000ABCD-12345678.idx", "KelvoChartGenerator.cache", "0000ABCE-12345678.bmp"})
        EXPECT_FALSE(root.exists(std::string("charts_cache/") + name)) << name;
    for (char const* name : {"lock", "readme.txt", "0000ABCD-12345678.gif"})
        EXPECT_TRUE(root.exists(std::string("charts_cache/") + name)) << name;
}

// By a user who may not write the cache's index (another user's, in a
// directory every user may write), ClearCache deletes nothing and fails with
// 22 naming the index, as that user's requests do.
TEST(GenCache, ClearCacheByAUserWhoMayNotWriteTheIndexDeletesNothing)
{
    ZBTempDir root;
    ASSERT_TRUE(root.mkdir("charts_cache"));
    std::string cache = root.file("charts_cache");
    char const* const names[] = {"KelvoChartGenerator.cache", "0000ABCD-12345678.png", "0000ABCD-12345678.idx"};
    for (char const* name : names) {
        ASSERT_TRUE(root.write(std::string("charts_cache/") + name, "x"));
        ASSERT_EQ(chmod((cache + "/" + name).c_str(), 0644), 0);
    }
    ASSERT_EQ(chmod(cache.c_str(), 0777), 0);
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(root.path());
    std::wstring index = str(root.wide("charts_cache/KelvoChartGenerator.cache"));
    std::wstring owner = std::to_wstring(geteuid());
    int switched = zbRunAsNobody([&] {
        Gen g;
        g.gen.SetDocumentRoot(root.wide().getChars());
        return g.gen.ClearCache() == 22
               && str(g.failures.message)
                      == L"Cannot write to directory: \"" + index + L"\"\n The index is a file of user id " + owner
                             + L" (mode 0644) that this user may not open for writing: the users of one cache need a"
                               L" common group and a umask that lets it write";
    });
    if (switched < 0)
        GTEST_SKIP() << "needs the user nobody to switch to";
    EXPECT_EQ(switched, 1);
    for (char const* name : names)
        EXPECT_TRUE(root.exists(std::string("charts_cache/") + name)) << name;
}

// A link at the lock's name is answered with 22 naming the lock, saying
// what stands there and what to do in place of the advice to make a
// directory writable.
TEST(GenCache, CannotWriteSaysWhatStandsThereAndWhy)
{
    ZBTempDir root;
    ASSERT_TRUE(root.mkdir("charts_cache"));
    ASSERT_EQ(symlink("elsewhere", root.file("charts_cache/lock").c_str()), 0);
    Gen g;
    g.gen.SetDocumentRoot(root.wide().getChars());
    int status = 0;
    EXPECT_EQ(outputLocation(g.gen, status), L"(null)");
    EXPECT_EQ(status, 22);
    EXPECT_EQ(str(g.failures.message), L"Cannot write to directory: \"" + str(root.wide("charts_cache/lock"))
                                           + L"\"\n A symbolic link stands at the lock's name, where the cache makes"
                                             L" its lock as a regular file only: remove it");
}

// --- The cache client --------------------------------------------------------------------

TEST(GenCacheClient, ReportsRecordTheirFailures)
{
    struct Case {
        int code;
        std::wstring message;
        int (*report)(FCGenCacheImpl&);
    } const cases[] = {
        {20, L"Invalid directory: '/d/'", [](FCGenCacheImpl& c) { return c.report_InvalidDir(ZBStringW(L"/d/")); }},
        {21, L"Invalid Document Root directory: ''",
         [](FCGenCacheImpl& c) { return c.report_InvalidDocRootDir(ZBStringW(), ZBStringW()); }},
        // What stands there, and why, after the text or in place of its
        // advice.
        {21, L"Invalid Document Root directory: '/d/'\n Nothing stands there",
         [](FCGenCacheImpl& c) {
             return c.report_InvalidDocRootDir(ZBStringW(L"/d/"), ZBStringW(L"nothing stands there"));
         }},
        {28, L"Cannot create directory: \"/d/\"\n Please create this directory and make it writable by the web server",
         [](FCGenCacheImpl& c) { return c.report_CannotMakeDir(ZBStringW(L"/d/"), ZBStringW()); }},
        {28, L"Cannot create directory: \"/d/\"\n It cannot be made (Not a directory)",
         [](FCGenCacheImpl& c) {
             return c.report_CannotMakeDir(ZBStringW(L"/d/"), ZBStringW(L"it cannot be made (Not a directory)"));
         }},
        {22, L"Cannot write to directory: \"/d/\"\n Please make this directory writable by the web server",
         [](FCGenCacheImpl& c) { return c.report_CannotWriteToDir(ZBStringW(L"/d/"), ZBStringW()); }},
        // What stands at the path, and why, in place of the advice for a
        // directory.
        {22, L"Cannot write to directory: \"/d/lock\"\n A pipe stands at the lock's name: remove it",
         [](FCGenCacheImpl& c) {
             return c.report_CannotWriteToDir(ZBStringW(L"/d/lock"),
                                              ZBStringW(L"a pipe stands at the lock's name: remove it"));
         }},
        {23, L"The Disk is Full", [](FCGenCacheImpl& c) { return c.report_DiskFull(); }},
    };
    for (Case const& c : cases) {
        for (bool quiet : {false, true}) {
            Gen g;
            if (quiet)
                g.gen.SetDebugMode(0);
            FCGenCacheImpl client(&g.gen);
            EXPECT_EQ(quiet ? 0 : c.code, c.report(client)) << c.code;
            EXPECT_EQ(c.code, g.failures.code);
            EXPECT_EQ(c.message, str(g.failures.message));
        }
    }
}

TEST(GenCacheClient, ExportAsFileWhileAFailureIsRecorded)
{
    // Only the debug flag makes a chart then, the error chart; without one
    // the client fails whatever the flags answer its caller.
    ZBTempDir dir;
    struct Case {
        int mode;      // SetDebugMode
        int result;    // exportAsFile's
        bool fileMade; // a file at the path afterwards
    } const cases[] = {{1, FCGenCacheImpl::kNoChart, false}, {0, FCGenCacheImpl::kNoChart, false}, {2, 0, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        Gen g;
        g.gen.SetDebugMode(c.mode);
        g.failures.setErrorNumber(15, 0);
        std::string path = dir.file("chart" + std::to_string(c.mode));
        FCGenCacheImpl client(&g.gen);
        EXPECT_EQ(c.result, client.exportAsFile(ZBStringW(path.c_str())));
        EXPECT_EQ(c.fileMade, dir.exists("chart" + std::to_string(c.mode)));
        if (c.fileMade) {
            EXPECT_GT(fileSize(path), 0);
        }
        EXPECT_EQ(15, g.failures.code);
    }
}

TEST(GenCacheClient, ExportAsFileIntoAnUncreatableFile)
{
    ZBTempDir dir;
    std::string path = dir.file("missing/chart.swf");
    {
        // Debug: the error chart cannot be written; the failure recorded
        // first stays, nothing is left.
        Gen g;
        g.gen.SetDebugMode(2);
        g.failures.setErrorNumber(15, 0);
        FCGenCacheImpl client(&g.gen);
        EXPECT_EQ(FCGenCacheImpl::kNoChart, client.exportAsFile(ZBStringW(path.c_str())));
        EXPECT_EQ(15, g.failures.code);
        EXPECT_FALSE(dir.exists("missing/chart.swf"));
    }
    {
        // Without a recorded failure the export itself fails first (format
        // 6 has no writer): it is recorded, nothing is written.
        Gen g;
        g.gen.setOutputFormatCode(6);
        FCGenCacheImpl client(&g.gen);
        EXPECT_EQ(FCGenCacheImpl::kNoChart, client.exportAsFile(ZBStringW(path.c_str())));
        EXPECT_EQ(11, g.failures.code);
        EXPECT_FALSE(dir.exists("missing/chart.swf"));
    }
    {
        // A chart that cannot be created there: 10 with the path.
        Gen g;
        g.gen.SetOutputFormat(L"png");
        FCGenCacheImpl client(&g.gen);
        EXPECT_EQ(FCGenCacheImpl::kNoChart, client.exportAsFile(ZBStringW(path.c_str())));
        EXPECT_EQ(10, g.failures.code);
        EXPECT_EQ(L"Invalid Filename: " + str(ZBStringW(path.c_str())), str(g.failures.message));
        EXPECT_FALSE(dir.exists("missing/chart.swf"));
    }
}

TEST(GenCacheClient, ExportAsFileNeverWritesThroughALink)
{
    // A link in the place of the new cache file: failure 10 with the path;
    // the link and the file it leads to stay as they were.
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("target", "kept"));
    std::string path = dir.file("chart.png");
    ASSERT_EQ(symlink(dir.file("target").c_str(), path.c_str()), 0);
    Gen g;
    g.gen.SetOutputFormat(L"png");
    FCGenCacheImpl client(&g.gen);
    EXPECT_EQ(FCGenCacheImpl::kNoChart, client.exportAsFile(ZBStringW(path.c_str())));
    EXPECT_EQ(10, g.failures.code);
    EXPECT_EQ(dir.read("target"), "kept");
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(target, static_cast<size_t>(length)), dir.file("target"));
}
