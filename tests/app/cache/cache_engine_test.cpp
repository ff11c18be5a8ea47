#include "app/cache/cache_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "app/cache/cache_files.h"
#include "app/cache/cache_settings.h"
#include "app/cli/write_result.h"
#include "base/clock.h"
#include "base/crc32.h"
#include "cache_fixtures.h"
#include "support/as_other_user.h"
#include "support/hook_guard.h"
#include "support/python_run.h"
#include "support/temp_dir.h"

namespace {

char const kIndexName[] = "KelvoChartGenerator.cache";

// Bytes the file occupies on disk (allocated 512-byte blocks); 0 when it is
// missing.
uint32_t diskUsage(std::string const& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<uint32_t>(status.st_blocks * 512);
}

// A chart of size bytes that differs from record to record.
std::string chartBytes(int seed, size_t size)
{
    std::string bytes(size, '\0');
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

bool splitName(std::string const& name, uint32_t* created, uint32_t* stamp)
{
    unsigned a = 0, b = 0;
    if (name.size() < 17 || sscanf(name.c_str(), "%8X-%8X", &a, &b) != 2)
        return false;
    *created = a;
    *stamp = b;
    return cacheName(a, b, name.substr(17)) == name;
}

// An old entry of an index made by a test: its last use and disk size.
struct OldEntry {
    uint32_t lastUsed;
    uint32_t diskSize;
};

IndexEntry oldEntry(int i, OldEntry const& e)
{
    IndexEntry entry;
    entry.key = 0x1000 + static_cast<uint32_t>(i);
    entry.created = 0x100 + static_cast<uint32_t>(i);
    entry.stamp = 0x200 + static_cast<uint32_t>(i);
    entry.lastUsed = e.lastUsed;
    entry.format = 3;
    entry.diskSize = e.diskSize;
    return entry;
}

// A cache under a temporary document root "www", with the default cache name
// and no private directory: everything lies in www/charts_cache.
class CacheEngine : public testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(root_.ok());
        ASSERT_TRUE(root_.mkdir("www"));
        settings_.setDocumentRoot(root_.wide("www"));
        client_.lockPath = cacheFile("lock");
    }

    std::string cacheFile(std::string const& name) const { return root_.file("www/charts_cache/" + name); }
    std::string read(std::string const& name) const { return root_.read("www/charts_cache/" + name); }
    bool exists(std::string const& name) const { return root_.exists("www/charts_cache/" + name); }
    bool write(std::string const& name, std::string const& bytes) const
    {
        return root_.write("www/charts_cache/" + name, bytes);
    }
    IndexFile index() const { return parseIndex(read(kIndexName)); }

    // One request of the client's record; the name the engine gave.
    int request(int format, std::string* name)
    {
        ZBStringW wide;
        int result = settings_.getCachedFile(&client_, format, wide);
        *name = TestCacheClient::utf8(wide);
        return result;
    }

    // The entry's chart and parameter files hold the given record and chart.
    void expectFiles(IndexEntry const& entry, std::string const& record, std::string const& chart,
                     std::string const& extension)
    {
        EXPECT_EQ(read(cacheName(entry.created, entry.stamp, ".idx")), mixedRecord(record));
        EXPECT_EQ(read(cacheName(entry.created, entry.stamp, extension)), chart);
    }

    ZBTempDir root_;
    FCGenCacheSettings settings_;
    TestCacheClient client_;
};

// The slow cases, each its own suite so that they run beside the others.
class CacheLockWait : public CacheEngine {};
class CacheStress : public CacheEngine {};
class CacheKillStress : public CacheEngine {};

// This host's name.
std::string thisHost()
{
    char name[256] = {0};
    gethostname(name, sizeof name - 1);
    return name;
}

// A lock file's holder line.
std::string holderLine(long pid, std::string const& host)
{
    return std::to_string(pid) + " " + host + "\n";
}

// The process id of a process that has ended and been reaped.
pid_t goneProcess()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A live process of this host, started now, ended with the object.
class LiveProcess {
public:
    LiveProcess() : pid(fork())
    {
        if (pid == 0) {
            pause();
            _exit(0);
        }
    }
    ~LiveProcess()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    LiveProcess(LiveProcess const&) = delete;
    LiveProcess& operator=(LiveProcess const&) = delete;
    pid_t const pid;
};

// Sets a file's times age seconds into the past (not following a link), to
// the nanosecond: a fresh lock dated to the whole second could look older
// than the live process that holds it, which a judge of reused process ids
// would then take for a process started after the lock.
bool setAge(std::string const& path, int age)
{
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = now.tv_sec - age;
    times[0].tv_nsec = times[1].tv_nsec = now.tv_nsec;
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

// --- Key --------------------------------------------------------------------------------------------

TEST(CacheKey, MixingAndKeyAgreeWithAnOutsideComputation)
{
    unsigned char abc[] = {'a', 'b', 'c'};
    fcGenMixChartParams(abc, 3);
    EXPECT_EQ(abc[0], 0x51);
    EXPECT_EQ(abc[1], 0x7E);
    EXPECT_EQ(abc[2], 0x2D);
    EXPECT_EQ(zbCrc32(abc, 3, 0), 0x665C9598u);

    // The mixing written from its description in Python, the key by zlib.
    char const* const program = "import sys, zlib\n"
                                "data = bytearray(sys.stdin.buffer.read())\n"
                                "x = len(data)\n"
                                "for i in range(len(data)):\n"
                                "    x = (x * 214013 + 2531011) & 0xFFFFFFFF\n"
                                "    data[i] ^= (x >> 16) & 0xFF\n"
                                "sys.stdout.write('%s %08X' % (data.hex(), zlib.crc32(bytes(data))))\n";
    std::string const records[] = {"", "abc", chartBytes(7, 70000)};
    for (std::string const& record : records) {
        SCOPED_TRACE(record.size());
        std::string expected;
        ASSERT_TRUE(zbRunPython(program, record, &expected));
        std::string mixed = record;
        fcGenMixChartParams(reinterpret_cast<unsigned char*>(&mixed[0]), static_cast<int>(mixed.size()));
        std::string got;
        for (unsigned char c : mixed) {
            char two[3];
            snprintf(two, sizeof two, "%02x", c);
            got += two;
        }
        char key[16];
        snprintf(key, sizeof key, " %08X",
                 zbCrc32(reinterpret_cast<unsigned char const*>(mixed.data()), static_cast<int>(mixed.size()), 0));
        EXPECT_EQ(got + key, expected);
    }
}

// --- Requests ------------------------------------------------------------------------------------

TEST_F(CacheEngine, MissIndexesTheChartAndTheSameRecordHitsIt)
{
    uint32_t before = static_cast<uint32_t>(time(nullptr));
    std::string name;
    ASSERT_EQ(request(3, &name), 0);
    uint32_t after = static_cast<uint32_t>(time(nullptr));

    uint32_t created = 0, stamp = 0;
    ASSERT_TRUE(splitName(name, &created, &stamp)) << name;
    EXPECT_EQ(name.substr(17), ".png");
    EXPECT_EQ(client_.exports, std::vector<std::string>{cacheFile(name)});
    EXPECT_EQ(client_.packs, 1);
    EXPECT_EQ(settings_.client, &client_);
    std::string params = cacheName(created, stamp, ".idx");
    EXPECT_EQ(read(params), "\x51\x7E\x2D");
    EXPECT_EQ(read(name), "chart");

    std::string stored = read(kIndexName);
    ASSERT_EQ(stored.size(), 32u);
    IndexFile first = parseIndex(stored);
    ASSERT_TRUE(first.valid);
    ASSERT_EQ(first.entries.size(), 1u);
    IndexEntry const& entry = first.entries[0];
    EXPECT_EQ(entry.key, 0x665C9598u);
    EXPECT_EQ(entry.created, created);
    EXPECT_EQ(entry.stamp, stamp);
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);
    EXPECT_EQ(entry.lastUsed, created);
    EXPECT_EQ(entry.format, 3u);
    EXPECT_EQ(entry.diskSize, diskUsage(cacheFile(name)) + diskUsage(cacheFile(params)));
    EXPECT_EQ(first.totalSize, entry.diskSize);
    EXPECT_FALSE(exists("lock"));
    EXPECT_FALSE(client_.calledUnderLock);

    // An old lastUsed, then the same record again: a hit on the same name
    // that rewrites that field and nothing else.
    stored.replace(20, 4, be32(5));
    ASSERT_TRUE(write(kIndexName, stored));
    std::string again;
    ASSERT_EQ(request(3, &again), 0);
    EXPECT_EQ(again, name);
    EXPECT_EQ(client_.exports.size(), 1u);
    EXPECT_EQ(client_.packs, 2);
    std::string touched = read(kIndexName);
    ASSERT_EQ(touched.size(), 32u);
    uint32_t lastUsed = readBe32(touched, 20);
    EXPECT_GE(lastUsed, before);
    EXPECT_LE(lastUsed, static_cast<uint32_t>(time(nullptr)));
    EXPECT_EQ(touched.substr(0, 20), stored.substr(0, 20));
    EXPECT_EQ(touched.substr(24), stored.substr(24));
    EXPECT_FALSE(exists("lock"));
    EXPECT_FALSE(client_.calledUnderLock);
}

TEST_F(CacheEngine, FormatsGiveExtensionsAndSeparateEntries)
{
    struct Case {
        int format;
        char const* extension;
        size_t entries; // after the request
        bool hit;
    } const cases[] = {
        {3, ".png", 1, false},
        // The lookup builds the name with the requested extension: a file of
        // the same chart in another format is not there.
        {4, ".svg", 2, false},
        {7, ".bmp", 3, false},
        {5, ".pdf", 4, false},
        {3, ".png", 4, true},
        {4, ".svg", 4, true},
    };
    std::vector<std::string> names;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        size_t exportsBefore = client_.exports.size();
        std::string name;
        ASSERT_EQ(request(c.format, &name), 0);
        EXPECT_EQ(name.substr(17), c.extension);
        EXPECT_EQ(client_.exports.size(), exportsBefore + (c.hit ? 0 : 1));
        IndexFile now = index();
        ASSERT_TRUE(now.valid);
        ASSERT_EQ(now.entries.size(), c.entries);
        if (!c.hit) {
            EXPECT_EQ(now.entries.back().format, static_cast<uint32_t>(c.format));
        }
        uint32_t sum = 0;
        for (IndexEntry const& e : now.entries)
            sum += e.diskSize;
        EXPECT_EQ(now.totalSize, sum);
    }
}

// Each report names the directory and says what stands there or why it
// cannot be used.
TEST_F(CacheEngine, DirectoryProblemsAreReportedBeforeAnythingIsMade)
{
    ASSERT_TRUE(root_.write("www/afile", "x"));
    ASSERT_EQ(chmod(root_.file("www/afile").c_str(), 0644), 0);
    ASSERT_TRUE(root_.mkdir("www/ro"));
    ASSERT_EQ(chmod(root_.file("www/ro").c_str(), 0555), 0);
    ASSERT_TRUE(root_.mkdir("private_ro"));
    ASSERT_EQ(chmod(root_.file("private_ro").c_str(), 0555), 0);
    std::string www = root_.file("www/");
    std::string aFile = "a file of user id " + std::to_string(geteuid()) + " (mode 0644)";
    std::string readOnly = "it is a directory of user id " + std::to_string(geteuid()) + ", group id "
                           + std::to_string(getegid()) + " (mode 0555) that this process (user id "
                           + std::to_string(getuid()) + ", group id " + std::to_string(getgid()) + ") may not write";
    std::string notRoot = " stands there, where the document root must be a directory";
    struct Case {
        char const* what;
        std::string documentRoot;
        wchar_t const* cacheName;
        std::string privateDir;
        char const* report;
        int code;
        std::string directory;
        std::string cause;
    } const cases[] = {
        {"no document root", "", L"/charts_cache", "", "InvalidDocRootDir", kReportInvalidDocRoot, "", ""},
        {"missing document root", root_.file("none"), L"/charts_cache", "", "InvalidDocRootDir",
         kReportInvalidDocRoot, root_.file("none/"), "nothing" + notRoot},
        {"document root is a file", root_.file("www/afile"), L"/charts_cache", "", "InvalidDocRootDir",
         kReportInvalidDocRoot, root_.file("www/afile/"), aFile + notRoot},
        {"cache directory name taken by a file", www, L"/afile", "", "CannotMakeDir", kReportCannotMakeDir,
         www + "afile/", aFile + " stands at its name"},
        {"cache directory under a file", www, L"/afile/c", "", "CannotMakeDir", kReportCannotMakeDir,
         www + "afile/c/", "it cannot be made (Not a directory)"},
        {"cache directory two levels down", www, L"/a/b", "", "CannotMakeDir", kReportCannotMakeDir, www + "a/b/",
         "it cannot be made (No such file or directory)"},
        {"read-only cache directory", www, L"/ro", "", "CannotWriteToDir", kReportCannotWriteToDir, www + "ro/",
         readOnly},
        {"private directory under a file", www, L"/charts_cache", root_.file("www/afile/p"), "CannotMakeDir",
         kReportCannotMakeDir, root_.file("www/afile/p/"), "it cannot be made (Not a directory)"},
        {"read-only private directory", www, L"/charts_cache", root_.file("private_ro"), "CannotWriteToDir",
         kReportCannotWriteToDir, root_.file("private_ro/"), readOnly},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGenCacheSettings settings;
        settings.setDocumentRoot(ZBStringW(c.documentRoot.c_str()));
        settings.setCacheName(ZBStringW(c.cacheName));
        settings.setPrivateCacheDir(ZBStringW(c.privateDir.c_str()));
        TestCacheClient client;
        ZBStringW name(L"unchanged");
        EXPECT_EQ(settings.getCachedFile(&client, 3, name), c.code);
        EXPECT_EQ(client.report, c.report);
        EXPECT_EQ(client.reportDirectory, c.directory);
        EXPECT_EQ(client.reportCause, c.cause);
        EXPECT_EQ(client.packs, 0);
        EXPECT_TRUE(client.exports.empty());
        EXPECT_EQ(TestCacheClient::utf8(name), "unchanged");
    }
    EXPECT_EQ(directoryNames(root_.file("www/ro")).size(), 0u);
    EXPECT_EQ(directoryNames(root_.file("private_ro")).size(), 0u);
}

TEST_F(CacheEngine, PrivateDirectoryHoldsIndexParametersAndLock)
{
    settings_.setCacheName(ZBStringW(L"charts"));
    settings_.setPrivateCacheDir(root_.wide("private/cache"));
    ASSERT_TRUE(root_.mkdir("private"));
    client_.lockPath = root_.file("private/cache/lock");
    std::string name;
    ASSERT_EQ(request(2, &name), 0);
    uint32_t created, stamp;
    ASSERT_TRUE(splitName(name, &created, &stamp));
    EXPECT_EQ(directoryNames(root_.file("www/charts")), std::set<std::string>{name});
    EXPECT_EQ(directoryNames(root_.file("private/cache")),
              (std::set<std::string>{cacheName(created, stamp, ".idx"), kIndexName}));
    EXPECT_EQ(client_.exports, std::vector<std::string>{root_.file("www/charts/") + name});
    std::string again;
    ASSERT_EQ(request(2, &again), 0);
    EXPECT_EQ(again, name);
    EXPECT_EQ(client_.exports.size(), 1u);
    EXPECT_FALSE(client_.calledUnderLock);
}

TEST_F(CacheEngine, ExportResults)
{
    struct Case {
        int exportResult;
        int result;
        bool indexed;
    } const cases[] = {
        {-7, -7, false},
        {-1, -1, false},
        // Any value that is not negative is success.
        {1, 0, true},
        {0, 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.exportResult);
        client_.exportResult = c.exportResult;
        client_.record = "record " + std::to_string(c.exportResult);
        std::string name = "unset";
        EXPECT_EQ(request(1, &name), c.result);
        // A failed export leaves no name to answer with.
        ASSERT_FALSE(client_.exports.empty());
        std::string made = client_.exports.back().substr(client_.exports.back().rfind('/') + 1);
        EXPECT_EQ(name, c.indexed ? made : "");
        uint32_t created, stamp;
        ASSERT_TRUE(splitName(made, &created, &stamp));
        EXPECT_EQ(exists(made), c.indexed);
        EXPECT_EQ(exists(cacheName(created, stamp, ".idx")), c.indexed);
        bool inIndex = false;
        for (IndexEntry const& e : index().entries)
            inIndex = inIndex || (e.created == created && e.stamp == stamp);
        EXPECT_EQ(inIndex, c.indexed);
        EXPECT_FALSE(exists("lock"));
    }
}

TEST_F(CacheEngine, EntriesThatDoNotHit)
{
    // After a first request, one change; the same record then misses, and
    // a new entry is appended after the old one, which stays.
    struct Case {
        char const* what;
        void (*change)(CacheEngine*, IndexEntry const&);
    } const cases[] = {
        {"chart deleted by hand",
         [](CacheEngine* t, IndexEntry const& e) {
             unlink(t->cacheFile(cacheName(e.created, e.stamp, ".png")).c_str());
         }},
        {"chart emptied",
         [](CacheEngine* t, IndexEntry const& e) { t->write(cacheName(e.created, e.stamp, ".png"), ""); }},
        {"parameter file differs",
         [](CacheEngine* t, IndexEntry const& e) { t->write(cacheName(e.created, e.stamp, ".idx"), "\x51\x7E\x2E"); }},
        {"parameter file longer",
         [](CacheEngine* t, IndexEntry const& e) {
             t->write(cacheName(e.created, e.stamp, ".idx"), std::string("\x51\x7E\x2D\x00", 4));
         }},
        {"parameter file missing",
         [](CacheEngine* t, IndexEntry const& e) {
             unlink(t->cacheFile(cacheName(e.created, e.stamp, ".idx")).c_str());
         }},
        {"dead entry",
         [](CacheEngine* t, IndexEntry const&) {
             std::string bytes = t->read(kIndexName);
             bytes.replace(20, 4, be32(0));
             t->write(kIndexName, bytes);
         }},
        {"other key",
         [](CacheEngine* t, IndexEntry const&) {
             std::string bytes = t->read(kIndexName);
             bytes.replace(8, 4, be32(0x665C9599));
             t->write(kIndexName, bytes);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string clear = "rm -f '" + root_.file("www/charts_cache") + "'/*";
        ASSERT_EQ(system(clear.c_str()), 0);
        std::string first;
        ASSERT_EQ(request(3, &first), 0);
        IndexEntry old = index().entries.at(0);
        c.change(this, old);
        std::string second;
        ASSERT_EQ(request(3, &second), 0);
        EXPECT_NE(second, first);
        IndexFile now = index();
        ASSERT_TRUE(now.valid);
        ASSERT_EQ(now.entries.size(), 2u);
        EXPECT_EQ(now.entries[0].created, old.created);
        EXPECT_EQ(now.entries[0].stamp, old.stamp);
        EXPECT_EQ(now.totalSize, now.entries[0].diskSize + now.entries[1].diskSize);
        // The new entry answers the next request.
        std::string third;
        ASSERT_EQ(request(3, &third), 0);
        EXPECT_EQ(third, second);
    }
}

// --- Damaged and missing indices ---------------------------------------------------------------------

TEST_F(CacheEngine, DamagedIndexIsAMissAndIsRebuiltAfterClearing)
{
    struct Case {
        char const* what;
        std::string (*damage)(std::string const&);
    } const cases[] = {
        {"truncated by one byte", [](std::string const& b) { return b.substr(0, b.size() - 1); }},
        {"one byte more", [](std::string const& b) { return b + "x"; }},
        {"header only", [](std::string const& b) { return b.substr(0, 8); }},
        {"empty", [](std::string const&) { return std::string(); }},
        {"version 2", [](std::string const& b) { return be32(2) + b.substr(4); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string clear = "rm -f '" + root_.file("www/charts_cache") + "'/*";
        ASSERT_EQ(system(clear.c_str()), 0);
        std::string first;
        ASSERT_EQ(request(3, &first), 0);
        uint32_t created, stamp;
        ASSERT_TRUE(splitName(first, &created, &stamp));
        // Files of other charts without an entry, and files of no cache.
        ASSERT_TRUE(write("00000011-00000022.svg", "other"));
        ASSERT_TRUE(write("00000011-00000022.idx", "other"));
        ASSERT_TRUE(write("readme.txt", "keep"));
        ASSERT_TRUE(write(kIndexName, c.damage(read(kIndexName))));

        // The lookup is skipped: the same record is generated again.
        std::string second;
        ASSERT_EQ(request(3, &second), 0);
        EXPECT_NE(second, first);
        EXPECT_EQ(client_.exports.back(), cacheFile(second));
        uint32_t newCreated, newStamp;
        ASSERT_TRUE(splitName(second, &newCreated, &newStamp));
        // Only the new chart's pair is spared: the first chart, made in the
        // same second or not, goes with the rest.
        std::set<std::string> expected = {second, cacheName(newCreated, newStamp, ".idx"), kIndexName, "readme.txt"};
        EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), expected);
        std::string stored = read(kIndexName);
        EXPECT_EQ(stored.size(), 32u);
        IndexFile now = parseIndex(stored);
        ASSERT_EQ(now.entries.size(), 1u);
        EXPECT_EQ(now.entries[0].created, newCreated);
        EXPECT_EQ(now.entries[0].stamp, newStamp);
        EXPECT_EQ(now.totalSize, now.entries[0].diskSize);
    }
}

TEST_F(CacheEngine, MissingIndexIsCreatedWithoutClearing)
{
    // Charts that other processes have made and named but not indexed yet.
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    ASSERT_TRUE(write("00000011-00000022.png", "other"));
    ASSERT_TRUE(write("00000011-00000022.idx", "other"));
    std::string name;
    ASSERT_EQ(request(3, &name), 0);
    uint32_t created, stamp;
    ASSERT_TRUE(splitName(name, &created, &stamp));
    EXPECT_EQ(directoryNames(root_.file("www/charts_cache")),
              (std::set<std::string>{name, cacheName(created, stamp, ".idx"), kIndexName, "00000011-00000022.png",
                                     "00000011-00000022.idx"}));
    EXPECT_EQ(index().entries.size(), 1u);
}

// An index this process may replace is replaced whole, not rewritten in
// place: a process killed at any moment of an eviction's rewrite leaves the
// index it replaces as the append left it, whole.
TEST_F(CacheEngine, EvictionReplacesTheIndexWhole)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 3; ++i) {
        entries.push_back(oldEntry(i, {static_cast<uint32_t>(10 + i), 1000000}));
        ASSERT_TRUE(write(cacheName(entries.back().created, entries.back().stamp, ".png"), "old"));
        ASSERT_TRUE(write(cacheName(entries.back().created, entries.back().stamp, ".idx"), "old"));
    }
    ASSERT_TRUE(write(kIndexName, indexBytes(3000000, entries)));
    ASSERT_EQ(link(cacheFile(kIndexName).c_str(), root_.file("before").c_str()), 0);
    settings_.maxCacheBytes = 1500000;
    std::string name;
    ASSERT_EQ(request(3, &name), 0);

    IndexFile now = index();
    ASSERT_TRUE(now.valid);
    EXPECT_EQ(now.entries.size(), 2u);
    // The file it replaced holds the appended index, whole.
    IndexFile before = parseIndex(root_.read("before"));
    ASSERT_TRUE(before.valid);
    ASSERT_EQ(before.entries.size(), 4u);
    EXPECT_EQ(cacheName(before.entries[3].created, before.entries[3].stamp, ".png"), name);
    EXPECT_EQ(before.totalSize, 3000000u + before.entries[3].diskSize);
    // No temporary stays, and the new index has the rights of a new file.
    std::set<std::string> left = directoryNames(root_.file("www/charts_cache"));
    for (std::string const& file : left)
        EXPECT_NE(file[0], '.') << file;
    struct stat status;
    ASSERT_EQ(stat(cacheFile(kIndexName).c_str(), &status), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);
}

// Neighbours with write access to the cache directory put links in the
// place of cache files: nothing is read or written through them.
TEST_F(CacheEngine, LinksInTheCacheAreNeitherReadNorWrittenThrough)
{
    ASSERT_TRUE(root_.write("secret", "secret bytes"));
    std::string secret = root_.file("secret");
    client_.record = "linked";
    client_.chart = "the chart";
    std::string first;
    ASSERT_EQ(request(3, &first), 0);
    uint32_t created, stamp;
    ASSERT_TRUE(splitName(first, &created, &stamp));
    std::string params = cacheName(created, stamp, ".idx");
    std::string savedIndex = read(kIndexName);

    struct Case {
        char const* what;
        std::string name; // the cache file replaced by a link to the secret
        bool hit;         // the request still finds the chart
    } const cases[] = {
        {"chart", first, false},
        // The secret holding the record's own mixed bytes.
        {"parameter file", params, false},
        {"index", kIndexName, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache as the first request left it, but for one link.
        ASSERT_EQ(system(("rm -f '" + root_.file("www/charts_cache") + "'/*").c_str()), 0);
        ASSERT_TRUE(write(first, "the chart"));
        ASSERT_TRUE(write(params, mixedRecord("linked")));
        ASSERT_TRUE(write(kIndexName, savedIndex));
        std::string content = c.name == params ? mixedRecord("linked") : c.name == first ? "the chart" : savedIndex;
        ASSERT_TRUE(root_.write("secret", content));
        ASSERT_EQ(unlink(cacheFile(c.name).c_str()), 0);
        ASSERT_EQ(symlink(secret.c_str(), cacheFile(c.name).c_str()), 0);

        std::string name;
        ASSERT_EQ(request(3, &name), 0);
        EXPECT_EQ(name == first, c.hit) << name;
        // The link was not written through, and the index is a file again.
        EXPECT_EQ(root_.read("secret"), content);
        struct stat status;
        ASSERT_EQ(lstat(cacheFile(kIndexName).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        IndexFile now = index();
        ASSERT_TRUE(now.valid);
        EXPECT_EQ(cacheName(now.entries.back().created, now.entries.back().stamp, ".png"), name);
    }

    // A dangling link named as the index: its target is not created.
    ASSERT_EQ(unlink(cacheFile(kIndexName).c_str()), 0);
    ASSERT_EQ(symlink(root_.file("made").c_str(), cacheFile(kIndexName).c_str()), 0);
    client_.record = "after the dangling link";
    std::string name;
    ASSERT_EQ(request(3, &name), 0);
    EXPECT_FALSE(root_.exists("made"));
    EXPECT_TRUE(index().valid);
}

// An index that is there but that this process may not write is no
// damage: the request is answered with the error of a directory that
// cannot be written, naming the index, and nothing of the cache goes.
TEST_F(CacheEngine, IndexThatCannotBeWrittenIsReportedAndNothingIsCleared)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    ASSERT_TRUE(write("00000011-00000022.png", "other"));
    ASSERT_TRUE(write("00000011-00000022.idx", "other"));
    // A directory in the index file's place: neither opened nor replaced.
    ASSERT_TRUE(root_.mkdir(std::string("www/charts_cache/") + kIndexName));
    std::set<std::string> before = directoryNames(root_.file("www/charts_cache"));
    for (int i = 0; i < 2; ++i) {
        std::string name;
        EXPECT_EQ(request(3, &name), kReportCannotWriteToDir);
        EXPECT_EQ(client_.report, "CannotWriteToDir");
        EXPECT_EQ(client_.reportDirectory, cacheFile(kIndexName));
        EXPECT_TRUE(client_.exports.empty()) << "reported before a chart is made";
        EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), before);
    }

    // The index turns into a directory between the lookup and the update:
    // only the request's own chart goes.
    ASSERT_EQ(rmdir(cacheFile(kIndexName).c_str()), 0);
    std::string index = cacheFile(kIndexName);
    client_.afterExport = [&index](std::string const&) { mkdir(index.c_str(), 0777); };
    std::string name;
    EXPECT_EQ(request(3, &name), kReportCannotWriteToDir);
    EXPECT_EQ(client_.reportDirectory, cacheFile(kIndexName));
    EXPECT_EQ(client_.exports.size(), 1u);
    EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), before);
}

// A report made by the lookup answers the request whatever it returns: a
// quiet client's report returns 0 and one with an earlier failure its own
// code, which may be 1. Neither may be taken for a miss (a chart made
// behind a lock that is not there) nor for a hit (success without a name).
TEST_F(CacheEngine, LookupReportAnswersWhateverItReturns)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    client_.lockPath.clear();
    struct Case {
        char const* what;
        char const* blocked; // the name a directory takes
    } const cases[] = {
        {"lock name taken", "lock"},
        {"index not writable", kIndexName},
    };
    for (Case const& c : cases) {
        for (int given : {0, 1, 7}) {
            SCOPED_TRACE(std::string(c.what) + ", report returns " + std::to_string(given));
            ASSERT_TRUE(root_.mkdir(std::string("www/charts_cache/") + c.blocked));
            client_.reportsReturnGiven = true;
            client_.reportResult = given;
            client_.report.clear();
            client_.exports.clear();
            std::string name = "unset";
            EXPECT_EQ(request(3, &name), given);
            EXPECT_EQ(client_.report, "CannotWriteToDir");
            EXPECT_EQ(client_.reportDirectory, cacheFile(c.blocked));
            EXPECT_TRUE(client_.exports.empty()) << "no chart is made";
            EXPECT_EQ(name, "") << "no name is given";
            EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), std::set<std::string>{c.blocked});
            ASSERT_EQ(rmdir(cacheFile(c.blocked).c_str()), 0);
        }
    }
}

// A request that deletes the chart it made after its export, on a report
// that returns 0 (a quiet or debugging client's), gives no name: with one,
// 0 would read as success and lead to no file.
TEST_F(CacheEngine, ARequestWhoseChartWentGivesNoName)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    client_.lockPath.clear();
    client_.reportsReturnGiven = true;
    client_.reportResult = 0;
    std::string lock = cacheFile("lock");
    std::string index = cacheFile(kIndexName);
    struct Case {
        char const* what;
        std::function<void(std::string const&)> afterExport;
        std::string left; // what stays in the cache directory
    } const cases[] = {
        {"lock name taken during the export", [&lock](std::string const&) { mkdir(lock.c_str(), 0755); }, "lock"},
        {"index turned into a directory", [&index](std::string const&) { mkdir(index.c_str(), 0755); }, kIndexName},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        client_.afterExport = c.afterExport;
        client_.exports.clear();
        std::string name = "unset";
        EXPECT_EQ(request(3, &name), 0);
        EXPECT_EQ(client_.report, "CannotWriteToDir");
        EXPECT_EQ(client_.exports.size(), 1u);
        EXPECT_EQ(name, "");
        EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), std::set<std::string>{c.left});
        ASSERT_EQ(rmdir(cacheFile(c.left).c_str()), 0);
    }
}

// Two users share a cache: the files of one are read-only to the other (a
// umask that leaves them so). The other's requests are answered with the
// error naming the index, and the first user's charts and index stay.
TEST_F(CacheEngine, AnotherUsersIndexIsNotDamage)
{
    std::string first;
    ASSERT_EQ(request(3, &first), 0);
    client_.record = "second chart";
    std::string second;
    ASSERT_EQ(request(3, &second), 0);
    ASSERT_EQ(chmod(root_.file("www/charts_cache").c_str(), 0777), 0);
    ASSERT_EQ(chmod(root_.file("www").c_str(), 0755), 0);
    ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(root_.path());
    std::set<std::string> names = directoryNames(root_.file("www/charts_cache"));
    std::string stored = read(kIndexName);
    ASSERT_EQ(parseIndex(stored).entries.size(), 2u);

    // A request of a chart in the cache and of a new one, as the other user
    // (or, without the rights to become one, with the index read-only).
    auto asOther = [this](std::string const& record) {
        client_.record = record;
        client_.report.clear();
        std::string name;
        int result = request(3, &name);
        return result == kReportCannotWriteToDir && client_.reportDirectory == cacheFile(kIndexName);
    };
    for (std::string record : {std::string("abc"), std::string("a third chart")}) {
        SCOPED_TRACE(record);
        int switched = zbRunAsNobody([&] { return asOther(record); });
        if (switched < 0) {
            if (geteuid() == 0)
                GTEST_SKIP() << "needs the user nobody to switch to";
            ASSERT_EQ(chmod(cacheFile(kIndexName).c_str(), 0444), 0);
            EXPECT_TRUE(asOther(record));
            ASSERT_EQ(chmod(cacheFile(kIndexName).c_str(), 0644), 0);
        } else {
            EXPECT_EQ(switched, 1);
        }
        EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), names);
        EXPECT_EQ(read(kIndexName), stored);
    }
    // The owner still hits its charts.
    client_.record = "abc";
    std::string again;
    ASSERT_EQ(request(3, &again), 0);
    EXPECT_EQ(again, first);
}

// A cache shared by two users through a common group: a directory with the
// sticky bit and an index its owner made writable for the group. The other
// user may write the index but not rename a new one over it, so evictions
// and the rebuild of a damaged index write it in place: misses keep it
// within the limit, and it stays its owner's file.
TEST_F(CacheEngine, SharedIndexIsRewrittenInPlaceByAnotherUser)
{
    std::string cache = root_.file("www/charts_cache");
    struct Case {
        char const* what;
        bool damaged; // the index is damaged before the other user's requests
        int requests;
    } const cases[] = {
        {"evictions of many misses", false, 40},
        {"rebuild of a damaged index", true, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf '" + cache + "'").c_str()), 0);
        client_.record = "the owner's chart";
        std::string first;
        ASSERT_EQ(request(3, &first), 0);
        ASSERT_EQ(chmod(cache.c_str(), 01777), 0);
        ASSERT_EQ(chmod(root_.file("www").c_str(), 0755), 0);
        ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
        if (c.damaged) {
            ASSERT_TRUE(write(kIndexName, "damaged"));
        }
        ASSERT_EQ(chmod(cacheFile(kIndexName).c_str(), 0666), 0);
        struct stat before;
        ASSERT_EQ(stat(cacheFile(kIndexName).c_str(), &before), 0);
        settings_.maxCacheBytes = 65536;

        ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(root_.path());
        std::string last;
        int switched = zbRunAsNobody([&] {
            for (int i = 0; i < c.requests; ++i) {
                client_.record = "another user's chart " + std::to_string(i);
                if (request(3, &last) != 0 || !client_.report.empty()) {
                    fprintf(stderr, "request %d: %s %s: %s\n", i, client_.report.c_str(),
                            client_.reportDirectory.c_str(), client_.reportCause.c_str());
                    return false;
                }
            }
            // The last chart is indexed: it hits.
            std::string again;
            return request(3, &again) == 0 && again == last;
        });
        if (switched < 0)
            GTEST_SKIP() << "needs the user nobody to switch to";
        EXPECT_EQ(switched, 1);

        struct stat after;
        ASSERT_EQ(stat(cacheFile(kIndexName).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, geteuid());
        EXPECT_EQ(after.st_mode & 07777, 0666u);
        IndexFile now = index();
        ASSERT_TRUE(now.valid);
        uint64_t sum = 0;
        for (IndexEntry const& e : now.entries)
            sum += e.diskSize;
        EXPECT_EQ(now.totalSize, sum);
        EXPECT_LE(now.totalSize, 65536u);
        EXPECT_LT(now.entries.size(), static_cast<size_t>(c.requests) + 1);
        for (std::string const& name : directoryNames(cache))
            EXPECT_NE(name[0], '.') << "a temporary is left: " << name;
    }
}

// --- Full disks ---------------------------------------------------------------------------------------

namespace {

// Runs in a forked child: from the end of the client's export on, no file
// may grow beyond limit bytes, as on a disk that has just filled up.
void limitFilesAfterExport(TestCacheClient& client, rlim_t limit)
{
    client.afterExport = [limit](std::string const&) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit rl;
        rl.rlim_cur = rl.rlim_max = limit;
        setrlimit(RLIMIT_FSIZE, &rl);
    };
}

bool fullDiskCase(int which, std::string const& root)
{
    std::string www = root + "/www";
    std::string cache = www + "/charts_cache";
    FCGenCacheSettings settings;
    settings.setDocumentRoot(ZBStringW(www.c_str()));
    ZBStringW name;
    TestCacheClient client;
    client.lockPath = cache + "/lock";
    std::set<std::string> left;
    std::string index;
    if (which == 0) {
        // The parameter file does not fit.
        client.record = "abcdefgh";
        limitFilesAfterExport(client, 4);
    } else if (which == 1) {
        // The new index does not fit.
        client.record = "a";
        limitFilesAfterExport(client, 16);
    } else {
        // The appended entry does not fit, whole or in part: the cache of
        // three charts (and a file of its directory's owner) stays as it
        // was, the index back at its length, and every chart still hits.
        for (char const* record : {"first", "second", "third"}) {
            TestCacheClient before;
            before.record = record;
            if (settings.getCachedFile(&before, 3, name) != 0)
                return false;
        }
        FILE* foreign = fopen((cache + "/readme.txt").c_str(), "wb");
        if (!foreign)
            return false;
        fclose(foreign);
        left = directoryNames(cache);
        index = zbReadTestFile(cache + "/" + kIndexName);
        client.record = "b";
        // 8 + 3 x 24 bytes: the entry's first 8 bytes fit (which == 2), or
        // none of them (3).
        limitFilesAfterExport(client, which == 2 ? 88 : 80);
    }
    int result = settings.getCachedFile(&client, 3, name);
    bool ok = result == kReportDiskFull && client.report == "DiskFull" && client.exports.size() == 1
              && !client.calledUnderLock && directoryNames(cache) == left;
    if (which >= 2) {
        ok = ok && zbReadTestFile(cache + "/" + kIndexName) == index;
        for (char const* record : {"first", "second", "third"}) {
            TestCacheClient again;
            again.record = record;
            ok = ok && settings.getCachedFile(&again, 3, name) == 0 && again.exports.empty();
        }
    }
    if (!ok)
        fprintf(stderr, "case %d: result %d, report %s, %zu files left\n", which, result, client.report.c_str(),
                directoryNames(cache).size());
    return ok;
}

} // namespace

// A full disk costs the request its own chart and nothing else: where its
// parameter file, a new index or its entry in the index cannot be written,
// the disk is reported full, no file of the request is left, and a cache
// that was there stays as it was.
TEST_F(CacheEngine, FullDiskLeavesNoHalfEntry)
{
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(which);
        std::string clear = "rm -rf '" + root_.file("www/charts_cache") + "'";
        ASSERT_EQ(system(clear.c_str()), 0);
        std::string root = root_.path();
        EXPECT_EXIT(exit(fullDiskCase(which, root) ? 0 : 1), testing::ExitedWithCode(0), "");
    }
}

// --- Eviction -----------------------------------------------------------------------------------------


TEST_F(CacheEngine, EvictionChoosesVictimsAndKeepsTheTotal)
{
    struct Case {
        char const* what;
        uint64_t limit;
        std::vector<OldEntry> old;
        uint32_t headerTotal;             // the total the index's header holds before
        std::vector<int> kept;            // indices of the old entries left, in order
        std::vector<uint32_t> keptLastUsed;
        uint32_t total;                   // the header's total less the new entry's size
    } const cases[] = {
        {"down to nine tenths of the limit", 4194304,
         {{10, 1000000}, {20, 1000000}, {30, 1000000}, {40, 1000000}, {50, 1000000}}, 5000000,
         {2, 3, 4}, {30, 40, 50}, 3000000},
        // Dead entries first, then the least recently used, the lower index
        // on equal times; an entry marked 1 is skipped and becomes dead.
        {"victim order", 4000000,
         {{500, 1000000}, {0, 1000000}, {300, 1000000}, {1, 1000000}, {300, 1000000}}, 5000000,
         {0, 3, 4}, {500, 0, 300}, 3000000},
        {"within the limit", 4194304, {{10, 100}}, 100, {0}, {10}, 100},
        {"limit 0 keeps only the newest", 0, {{10, 100}, {0, 100}, {99, 100}}, 300, {}, {}, 0},
        {"a marked entry is no victim", 0, {{1, 1000000}}, 1000000, {0}, {0}, 1000000},
        // Above 2 GiB the total drops by each victim's size.
        {"total above 2 GiB", 0x80000000u,
         {{100, 0x10000000}, {200, 0x10000000}, {300, 0x70000000}}, 0x90000000u, {2}, {300}, 0x70000000u},
        // A limit beyond 32 bits acts as 0xFFFFFFFE, below the saturated
        // total, which therefore evicts.
        {"saturated total", uint64_t(1) << 40, {{100, 0xFFFFF000u}}, 0xFFFFF000u, {}, {}, 0},
        // The victims come off the exact sum: taken off the saturated total,
        // they would leave a total short of the entry that stays.
        {"a sum beyond 32 bits", uint64_t(1) << 40, {{100, 0xFFFFF000u}, {200, 0x80000000u}}, 0xFFFFFFFFu, {1},
         {200}, 0x80000000u},
        // The header's total is only a hint: a process killed after its
        // entry and before its header leaves it short, one killed during a
        // rewrite can leave it too large. The entries decide.
        {"a header short of its entries", 4194304,
         {{10, 1000000}, {20, 1000000}, {30, 1000000}, {40, 1000000}, {50, 1000000}}, 1000000, {2, 3, 4},
         {30, 40, 50}, 3000000},
        {"a header beyond its entries", 4194304, {{10, 100}, {20, 100}}, 0xFFFFFFF0u, {0, 1}, {10, 20}, 200},
    };
    client_.chart = chartBytes(1, 20000);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string clear = "rm -rf '" + root_.file("www/charts_cache") + "'";
        ASSERT_EQ(system(clear.c_str()), 0);
        ASSERT_TRUE(root_.mkdir("www/charts_cache"));
        std::vector<IndexEntry> entries;
        for (size_t i = 0; i < c.old.size(); ++i) {
            entries.push_back(oldEntry(static_cast<int>(i), c.old[i]));
            ASSERT_TRUE(write(cacheName(entries.back().created, entries.back().stamp, ".png"), "old"));
            ASSERT_TRUE(write(cacheName(entries.back().created, entries.back().stamp, ".idx"), "old"));
        }
        ASSERT_TRUE(write(kIndexName, indexBytes(c.headerTotal, entries)));
        settings_.maxCacheBytes = c.limit;

        std::string name;
        ASSERT_EQ(request(3, &name), 0);
        IndexFile now = index();
        ASSERT_TRUE(now.valid);
        ASSERT_EQ(now.entries.size(), c.kept.size() + 1);
        IndexEntry const& added = now.entries.back();
        EXPECT_EQ(cacheName(added.created, added.stamp, ".png"), name);
        EXPECT_GT(added.diskSize, 20000u);
        EXPECT_EQ(now.totalSize, c.total + added.diskSize);
        std::set<size_t> kept(c.kept.begin(), c.kept.end());
        for (size_t k = 0; k < c.kept.size(); ++k) {
            IndexEntry const& e = now.entries[k];
            EXPECT_EQ(e.created, entries[static_cast<size_t>(c.kept[k])].created) << k;
            EXPECT_EQ(e.lastUsed, c.keptLastUsed[k]) << k;
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            bool stays = kept.count(i) > 0;
            EXPECT_EQ(exists(cacheName(entries[i].created, entries[i].stamp, ".png")), stays) << i;
            EXPECT_EQ(exists(cacheName(entries[i].created, entries[i].stamp, ".idx")), stays) << i;
        }
        EXPECT_FALSE(exists("lock"));
    }
}

// Requests killed before they indexed their chart leave its files, and
// temporaries: an eviction removes those of the cache's names that no entry
// lists once they are stale, in both directories, and nothing else.
TEST_F(CacheEngine, EvictionRemovesStaleFilesThatNoEntryLists)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    ASSERT_TRUE(root_.mkdir("private"));
    settings_.setPrivateCacheDir(root_.wide("private"));
    auto cached = [this](std::string const& name) { return cacheFile(name); };
    auto privately = [this](std::string const& name) { return root_.file("private/" + name); };
    // Entries marked 1 are no victims: their files stay however old.
    std::vector<IndexEntry> entries = {oldEntry(0, {1, 1000000}), oldEntry(1, {1, 1000000})};
    std::vector<std::string> listed;
    for (IndexEntry const& e : entries) {
        listed.push_back(cached(cacheName(e.created, e.stamp, ".png")));
        listed.push_back(privately(cacheName(e.created, e.stamp, ".idx")));
    }
    ASSERT_TRUE(zbWriteTestFile(privately(kIndexName), indexBytes(2000000, entries)));
    struct File {
        std::string path;
        int age;   // seconds since its last change
        bool stays;
    } const files[] = {
        {listed[0], 700, true},
        {listed[1], 700, true},
        {listed[2], 700, true},
        {listed[3], 700, true},
        {cached("00000100-00000AAA.png"), 700, false},
        {privately("00000100-00000AAA.idx"), 700, false},
        {cached("00000100-00000ABC.PNG"), 601, false},
        {cached("00000100-00000BBB.svg"), 10, true},
        {privately("00000100-00000BBB.idx"), 10, true},
        {cached(".00000100-00000CCC.png.Ab12Cd"), 700, false},
        {cached(".00000100-00000CCC.png.Xy34Zw"), 10, true},
        {privately(".KelvoChartGenerator.cache.Q1w2E3"), 700, false},
        {privately(".lock.R4t5Y6"), 700, false},
        {privately(".lock.U7i8O9"), 10, true},
        {cached("00000100-00000DDD.bmp"), 700, false},
        // Not the cache's names.
        {cached("00000100-00000DDE.gif"), 700, true},
        {cached("readme.txt"), 700, true},
        {cached(".readme.txt.Ab12Cd"), 700, true},
    };
    for (File const& f : files) {
        ASSERT_TRUE(zbWriteTestFile(f.path, "old"));
        ASSERT_TRUE(setAge(f.path, f.age));
    }
    settings_.maxCacheBytes = 1000;
    std::string name;
    ASSERT_EQ(request(3, &name), 0);
    for (File const& f : files) {
        struct stat status;
        EXPECT_EQ(lstat(f.path.c_str(), &status) == 0, f.stays) << f.path;
    }
    EXPECT_TRUE(exists(name));
    IndexFile now = parseIndex(zbReadTestFile(privately(kIndexName)));
    ASSERT_EQ(now.entries.size(), 3u);
}

TEST_F(CacheEngine, UndeletableVictimBecomesDeadAndGoesFirstNextTime)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    std::vector<IndexEntry> entries = {oldEntry(0, {100, 1000000}), oldEntry(1, {200, 1000000}),
                                       oldEntry(2, {300, 1000000})};
    for (IndexEntry const& e : entries)
        ASSERT_TRUE(write(cacheName(e.created, e.stamp, ".idx"), "old"));
    // The first victim's chart is a directory with a file in it: no unlink
    // removes it, not even the super-user's.
    std::string stubborn = cacheName(entries[0].created, entries[0].stamp, ".png");
    ASSERT_TRUE(root_.mkdir("www/charts_cache/" + stubborn));
    ASSERT_TRUE(write(stubborn + "/inside", "x"));
    ASSERT_TRUE(write(cacheName(entries[1].created, entries[1].stamp, ".png"), "old"));
    ASSERT_TRUE(write(cacheName(entries[2].created, entries[2].stamp, ".png"), "old"));
    ASSERT_TRUE(write(kIndexName, indexBytes(3000000, entries)));
    settings_.maxCacheBytes = 2500000;

    std::string first;
    client_.record = "first";
    ASSERT_EQ(request(3, &first), 0);
    IndexFile now = index();
    ASSERT_EQ(now.entries.size(), 3u);
    EXPECT_EQ(now.entries[0].created, entries[0].created);
    EXPECT_EQ(now.entries[0].lastUsed, 0u); // dead, still counted
    EXPECT_EQ(now.entries[1].created, entries[2].created);
    EXPECT_EQ(now.totalSize, 2000000u + now.entries[2].diskSize);
    EXPECT_FALSE(exists(cacheName(entries[1].created, entries[1].stamp, ".png")));

    // Once it can go, it goes first: before the older live entry.
    ASSERT_EQ(system(("rm -rf '" + cacheFile(stubborn) + "'").c_str()), 0);
    ASSERT_TRUE(write(stubborn, "old"));
    settings_.maxCacheBytes = 2000000;
    std::string second;
    client_.record = "second";
    ASSERT_EQ(request(3, &second), 0);
    now = index();
    ASSERT_EQ(now.entries.size(), 3u);
    EXPECT_EQ(now.entries[0].created, entries[2].created);
    EXPECT_EQ(now.entries[0].lastUsed, 300u);
    EXPECT_EQ(cacheName(now.entries[1].created, now.entries[1].stamp, ".png"), first);
    EXPECT_EQ(cacheName(now.entries[2].created, now.entries[2].stamp, ".png"), second);
    EXPECT_FALSE(exists(stubborn));
    EXPECT_EQ(now.totalSize, 1000000u + now.entries[1].diskSize + now.entries[2].diskSize);
}

namespace {

// Refuses exactly the blocks of one size, whatever else is allocated.
size_t g_refusedSize = 0;
zbx_malloc_fn g_realMalloc = nullptr;
zbx_realloc_fn g_realRealloc = nullptr;

void* mallocRefusingOneSize(size_t size)
{
    return size == g_refusedSize ? nullptr : g_realMalloc(size);
}

void* reallocRefusingOneSize(void* block, size_t size)
{
    return size == g_refusedSize ? nullptr : g_realRealloc(block, size);
}

} // namespace

TEST_F(CacheEngine, EvictionThatCannotReadTheIndexLeavesIt)
{
    // 1000 entries far above the limit. The lookup reads them; the eviction
    // would read them and the new one, but gets no memory for 1001 entries:
    // it must leave the index as the append left it, not rewrite it from
    // an empty array.
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 1000; ++i) {
        entries.push_back(oldEntry(i, {static_cast<uint32_t>(10 + i), 1000}));
        if (i < 3) {
            ASSERT_TRUE(write(cacheName(entries.back().created, entries.back().stamp, ".png"), "old"));
        }
    }
    ASSERT_TRUE(write(kIndexName, indexBytes(1000000, entries)));
    settings_.maxCacheBytes = 1000;
    std::string name;
    {
        HookGuard hooks;
        g_realMalloc = zbx_malloc_hook;
        g_realRealloc = zbx_realloc_hook;
        g_refusedSize = 1001 * sizeof(ZBCacheEntry);
        zbx_malloc_hook = mallocRefusingOneSize;
        zbx_realloc_hook = reallocRefusingOneSize;
        ASSERT_EQ(request(3, &name), 0);
    }
    IndexFile now = index();
    ASSERT_TRUE(now.valid);
    ASSERT_EQ(now.entries.size(), 1001u);
    EXPECT_EQ(cacheName(now.entries.back().created, now.entries.back().stamp, ".png"), name);
    EXPECT_EQ(now.totalSize, 1000000u + now.entries.back().diskSize);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(exists(cacheName(entries[i].created, entries[i].stamp, ".png")));
    EXPECT_FALSE(exists("lock"));

    // With memory the next addition evicts as usual.
    client_.record = "next";
    ASSERT_EQ(request(3, &name), 0);
    EXPECT_LT(index().entries.size(), 3u);
}

// --- File modes ----------------------------------------------------------------------------------------

// The directories and files the cache makes take the modes the umask
// allows, 0777 and 0666 less it, but for the lock, which the other
// processes only read: 0644 less the umask. The umasks that tell the two
// apart (none, a group's write) and one that keeps everything private.
TEST(CacheModes, TheUmaskGivesTheModesAndTheLockIsReadOnlyToOthers)
{
    for (mode_t mask : {mode_t(0), mode_t(002), mode_t(077)}) {
        SCOPED_TRACE(testing::Message() << std::oct << mask);
        ZBTempDir root;
        ASSERT_TRUE(root.mkdir("www"));
        mode_t old = umask(mask);
        FCGenCacheSettings settings;
        settings.setDocumentRoot(root.wide("www"));
        TestCacheClient client;
        ZBStringW name;
        int result = settings.getCachedFile(&client, 3, name);
        bool held = false;
        struct stat lockStatus = {};
        {
            FCGenCacheLock lock(root.wide("www/charts_cache/lock"));
            held = lock.acquire();
            held = held && stat(root.file("www/charts_cache/lock").c_str(), &lockStatus) == 0;
        }
        umask(old);
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(held);
        EXPECT_EQ(lockStatus.st_mode & 07777, 0644u & ~mask);
        auto modeOf = [&](std::string const& path) {
            struct stat status;
            EXPECT_EQ(stat(root.file(path).c_str(), &status), 0) << path;
            return status.st_mode & 07777;
        };
        EXPECT_EQ(modeOf("www/charts_cache"), 0777u & ~mask);
        EXPECT_EQ(modeOf(std::string("www/charts_cache/") + kIndexName), 0666u & ~mask);
        std::string chart = TestCacheClient::utf8(name);
        std::string params = chart.substr(0, chart.rfind('.')) + ".idx";
        EXPECT_EQ(modeOf("www/charts_cache/" + params), 0666u & ~mask);
    }
}

// --- The lock file ------------------------------------------------------------------------------------

TEST(CacheLock, MadeWithItsWholeLineAndDeletedOnlyByItsMaker)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    {
        FCGenCacheLock lock(dir.wide("lock"));
        EXPECT_TRUE(lock.acquire());
        EXPECT_TRUE(lock.held);
        EXPECT_TRUE(lock.stillHeld());
        struct stat status;
        ASSERT_EQ(stat(dir.file("lock").c_str(), &status), 0);
        mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(status.st_mode & 0777, 0644u & ~mask);
        EXPECT_EQ(status.st_nlink, 1u) << "its temporary is gone";
        EXPECT_EQ(dir.read("lock"), holderLine(getpid(), thisHost()));
        EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{"lock"});
        lock.release();
        EXPECT_FALSE(lock.held);
        EXPECT_FALSE(lock.stillHeld());
        EXPECT_FALSE(dir.exists("lock"));
    }
    {
        // Someone else's lock file stays, whatever this object does.
        ASSERT_TRUE(dir.write("lock", ""));
        FCGenCacheLock lock(dir.wide("lock"));
        lock.release();
        EXPECT_TRUE(dir.exists("lock"));
    }
    EXPECT_TRUE(dir.exists("lock"));
    {
        // Any failure other than an existing file gives up at once.
        FCGenCacheLock lock(dir.wide("missing/lock"));
        double start = zbGetTimeSeconds();
        EXPECT_FALSE(lock.acquire());
        EXPECT_LT(zbGetTimeSeconds() - start, 1.0);
        EXPECT_FALSE(lock.held);
        EXPECT_FALSE(lock.blocked);
    }
    {
        // Held locks go with their object.
        ZBTempDir other;
        {
            FCGenCacheLock lock(other.wide("lock"));
            ASSERT_TRUE(lock.acquire());
        }
        EXPECT_FALSE(other.exists("lock"));
    }
}

// A holder whose lock was deleted and made anew by another process (taken
// over, or removed by hand) no longer holds it, and its release leaves the
// new holder's lock alone.
TEST(CacheLock, LockTakenFromItsHolderIsNotDeletedByIt)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    FCGenCacheLock lock(dir.wide("lock"));
    ASSERT_TRUE(lock.acquire());
    std::string successor = holderLine(1, thisHost());
    ASSERT_EQ(unlink(dir.file("lock").c_str()), 0);
    ASSERT_TRUE(dir.write("lock", successor));
    EXPECT_TRUE(lock.held);
    EXPECT_FALSE(lock.stillHeld());
    lock.release();
    EXPECT_FALSE(lock.held);
    EXPECT_EQ(dir.read("lock"), successor);
}

// Every live holder keeps the advisory lock on its lock file: a lock whose
// advisory lock is free has no live holder, whatever process its line names,
// and is taken over, unless its whole line names another host.
TEST(CacheLock, OnlyALockWithoutALiveHolderIsTakenOver)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("target", holderLine(goneProcess(), thisHost())));
    std::string host = thisHost();
    LiveProcess live;
    ASSERT_GT(live.pid, 0);
    struct Case {
        char const* what;
        std::string content; // of a regular file "lock"
        bool advisoryLock;   // a process holds its advisory lock
        FCGenCacheLock::Judgement judged;
    } const cases[] = {
        {"holder gone", holderLine(goneProcess(), host), false, FCGenCacheLock::kTakenOver},
        // Made by hand, or by a process of another process namespace whose
        // id means another process here.
        {"live process that does not hold it", holderLine(live.pid, host), false, FCGenCacheLock::kTakenOver},
        {"this process, not holding it", holderLine(getpid(), host), false, FCGenCacheLock::kTakenOver},
        {"holder gone, advisory lock held", holderLine(goneProcess(), host), true, FCGenCacheLock::kKept},
        {"holder on another host", holderLine(goneProcess(), host + "-other"), false, FCGenCacheLock::kKept},
        // No maker leaves a lock without its whole line: damage.
        {"unnamed", "", false, FCGenCacheLock::kTakenOver},
        {"line not whole", std::to_string(goneProcess()) + " " + host, false, FCGenCacheLock::kTakenOver},
        {"line not whole, of another host", std::to_string(goneProcess()) + " " + host + "-other", false,
         FCGenCacheLock::kTakenOver},
        {"no process id", " " + host + "\n", false, FCGenCacheLock::kTakenOver},
        // Not judged: links and anything but regular files.
        {"link to a gone holder's lock", "link", false, FCGenCacheLock::kKept},
        {"directory", "dir", false, FCGenCacheLock::kKept},
        {"pipe", "fifo", false, FCGenCacheLock::kKept},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string lock = dir.file("lock");
        if (c.content == "link") {
            ASSERT_EQ(symlink(dir.file("target").c_str(), lock.c_str()), 0);
        } else if (c.content == "dir") {
            ASSERT_TRUE(dir.mkdir("lock"));
        } else if (c.content == "fifo") {
            ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
        } else {
            ASSERT_TRUE(dir.write("lock", c.content));
        }
        int holder = c.advisoryLock ? open(lock.c_str(), O_RDONLY) : -1;
        if (c.advisoryLock) {
            ASSERT_EQ(flock(holder, LOCK_EX), 0);
        }
        FCGenCacheLock waiter(dir.wide("lock"));
        EXPECT_EQ(waiter.takeOver(), c.judged);
        EXPECT_FALSE(waiter.held);
        EXPECT_FALSE(waiter.blocked);
        if (holder >= 0)
            close(holder);
        struct stat status;
        bool taken = c.judged == FCGenCacheLock::kTakenOver;
        EXPECT_EQ(lstat(lock.c_str(), &status) != 0, taken);
        if (!taken) {
            ASSERT_EQ(system(("rm -rf '" + lock + "'").c_str()), 0);
        }
    }
    EXPECT_TRUE(dir.exists("target"));
}

// The holder keeps an advisory lock on its lock file from before the file
// has its name: no waiter judges the lock of a live holder, whatever its
// line says.
TEST(CacheLock, AdvisoryLockKeepsWaitersFromJudging)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("lock", holderLine(goneProcess(), thisHost())));
    int fd = open(dir.file("lock").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    FCGenCacheLock waiter(dir.wide("lock"));
    EXPECT_EQ(waiter.takeOver(), FCGenCacheLock::kKept);
    EXPECT_TRUE(dir.exists("lock"));
    close(fd);
    EXPECT_EQ(waiter.takeOver(), FCGenCacheLock::kTakenOver);
    EXPECT_FALSE(dir.exists("lock"));

    // A lock made by acquire carries it while held: its holder is never
    // judged, even with its line changed to name a gone process.
    FCGenCacheLock holder(dir.wide("lock"));
    ASSERT_TRUE(holder.acquire());
    int lockFd = open(dir.file("lock").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(lockFd, 0);
    std::string gone = holderLine(goneProcess(), thisHost());
    ASSERT_EQ(::write(lockFd, gone.data(), gone.size()), static_cast<ssize_t>(gone.size()));
    close(lockFd);
    EXPECT_EQ(waiter.takeOver(), FCGenCacheLock::kKept);
    EXPECT_TRUE(holder.stillHeld());
    holder.release();
    EXPECT_FALSE(dir.exists("lock"));
}

// A lock whose advisory lock no process holds has no live holder, whatever
// its line names: it is taken over at once.
TEST_F(CacheEngine, LockWithoutALiveHolderIsTakenOverAtOnce)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    LiveProcess late;
    ASSERT_GT(late.pid, 0);
    struct Case {
        char const* what;
        std::string content;
        int age;
    } const cases[] = {
        {"holder gone", holderLine(goneProcess(), thisHost()), 0},
        {"process id reused by a live process", holderLine(late.pid, thisHost()), 10},
        // Made by hand, or by a holder in another process namespace whose
        // id names a live process here: every live holder keeps the
        // advisory lock.
        {"live process of this host that does not hold it", holderLine(late.pid, thisHost()), 0},
        {"this process, which does not hold it", holderLine(getpid(), thisHost()), 0},
        // What a maker killed between making and naming the lock left in
        // earlier versions.
        {"unnamed", "", 0},
        {"line not whole", std::to_string(late.pid), 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        client_.record = c.what;
        ASSERT_TRUE(write("lock", c.content));
        ASSERT_TRUE(setAge(cacheFile("lock"), c.age));
        size_t entries = index().entries.size();
        double start = zbGetTimeSeconds();
        std::string name;
        EXPECT_EQ(request(3, &name), 0);
        EXPECT_LT(zbGetTimeSeconds() - start, 1.5);
        EXPECT_FALSE(exists("lock"));
        EXPECT_EQ(index().entries.size(), entries + 1);
    }
    EXPECT_EQ(kill(late.pid, 0), 0) << "the process that has the id now lives on";
}

// A link, a directory or a pipe at the lock's name is nothing this program
// makes: the request is answered at once with the error naming it, and the
// thing stays as it is.
TEST_F(CacheEngine, LockNameTakenByANonFileIsReportedAtOnce)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    std::string target = holderLine(goneProcess(), thisHost());
    ASSERT_TRUE(root_.write("gone-holder", target));
    std::string lock = cacheFile("lock");
    // The client's watch would open the pipe and wait for a writer.
    client_.lockPath.clear();
    struct Case {
        char const* what;
        int (*make)(std::string const& lock, std::string const& target);
        mode_t type;
        char const* thing; // what the report says stands there
    } const cases[] = {
        {"link to a gone holder's lock",
         [](std::string const& l, std::string const& t) { return symlink(t.c_str(), l.c_str()); }, S_IFLNK,
         "a symbolic link"},
        {"dangling link",
         [](std::string const& l, std::string const& t) { return symlink((t + "-none").c_str(), l.c_str()); },
         S_IFLNK, "a symbolic link"},
        {"directory", [](std::string const& l, std::string const&) { return mkdir(l.c_str(), 0755); }, S_IFDIR,
         "a directory"},
        {"pipe", [](std::string const& l, std::string const&) { return mkfifo(l.c_str(), 0644); }, S_IFIFO, "a pipe"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(lock, root_.file("gone-holder")), 0);
        double start = zbGetTimeSeconds();
        std::string name;
        EXPECT_EQ(request(3, &name), kReportCannotWriteToDir);
        EXPECT_LT(zbGetTimeSeconds() - start, 1.5);
        EXPECT_EQ(client_.reportDirectory, lock);
        EXPECT_EQ(client_.reportCause, std::string(c.thing)
                                           + " stands at the lock's name, where the cache makes its lock as a"
                                             " regular file only: remove it");
        EXPECT_TRUE(client_.exports.empty());
        struct stat status;
        ASSERT_EQ(lstat(lock.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type);
        EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), std::set<std::string>{"lock"});
        ASSERT_EQ(system(("rm -rf '" + lock + "'").c_str()), 0);
    }
    EXPECT_EQ(root_.read("gone-holder"), target) << "nothing was written through the link";

    // Put there while the chart is made: the request's own files go.
    client_.afterExport = [&lock](std::string const&) { mkdir(lock.c_str(), 0755); };
    std::string name;
    EXPECT_EQ(request(3, &name), kReportCannotWriteToDir);
    EXPECT_EQ(client_.reportDirectory, lock);
    EXPECT_EQ(client_.exports.size(), 1u);
    EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), std::set<std::string>{"lock"});
}

// In a cache directory with the sticky bit another user's lock cannot be
// deleted: one that no live process holds (its advisory lock free), or that
// this user may not even open to judge, is answered at once with the error
// naming the lock and saying why, and stays.
TEST_F(CacheEngine, LockThatCannotBeTakenOverIsReportedAtOnce)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    ASSERT_EQ(chmod(root_.file("www/charts_cache").c_str(), 01777), 0);
    ASSERT_EQ(chmod(root_.file("www").c_str(), 0755), 0);
    ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(root_.path());
    std::string lock = cacheFile("lock");
    std::string owner = "a file of user id " + std::to_string(geteuid());
    struct Case {
        char const* what;
        mode_t mode;
        std::string cause;
    } const cases[] = {
        {"no live holder, may not be deleted", 0644,
         "the lock is " + owner
             + " (mode 0644) that no running process holds and this user may not delete (Operation not permitted):"
               " its owner must remove it"},
        {"may not be read", 0600,
         "the lock is " + owner
             + " (mode 0600) that this user may not open to see whether a running process holds it (Permission"
               " denied)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string line = holderLine(goneProcess(), thisHost());
        ASSERT_TRUE(write("lock", line));
        ASSERT_EQ(chmod(lock.c_str(), c.mode), 0);
        int switched = zbRunAsNobody([&] {
            double start = zbGetTimeSeconds();
            std::string name;
            int result = request(3, &name);
            double seconds = zbGetTimeSeconds() - start;
            bool held = result == kReportCannotWriteToDir && seconds < 1.0 && client_.reportDirectory == lock
                        && client_.reportCause == c.cause && client_.exports.empty();
            if (!held)
                fprintf(stderr, "result %d after %.2f s: %s: %s\n", result, seconds, client_.reportDirectory.c_str(),
                        client_.reportCause.c_str());
            return held;
        });
        if (switched < 0)
            GTEST_SKIP() << "needs the user nobody to switch to";
        EXPECT_EQ(switched, 1);
        EXPECT_EQ(read("lock"), line);
        EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), std::set<std::string>{"lock"});
    }
}

// Clearing the cache checks what a request checks before it deletes
// anything: by a user who may not write the index, in a directory every
// user may write, nothing is deleted and the index is named. A file that
// cannot be deleted (another user's, in a directory with the sticky bit)
// is named after the rest is cleared.
TEST_F(CacheEngine, ClearingChecksTheIndexAsARequestDoes)
{
    std::string first, second;
    ASSERT_EQ(request(3, &first), 0);
    client_.record = "second chart";
    ASSERT_EQ(request(3, &second), 0);
    std::string cache = root_.file("www/charts_cache");
    ASSERT_EQ(chmod(cache.c_str(), 0777), 0);
    ASSERT_EQ(chmod(root_.file("www").c_str(), 0755), 0);
    ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(root_.path());
    std::set<std::string> names = directoryNames(cache);
    ASSERT_EQ(names.size(), 5u);
    std::string owner = "a file of user id " + std::to_string(geteuid());

    int switched = zbRunAsNobody([&] {
        TestCacheClient client;
        int result = settings_.clearCache(&client);
        return result == kReportCannotWriteToDir && client.reportDirectory == cacheFile(kIndexName)
               && client.reportCause
                      == "the index is " + owner
                             + " (mode 0644) that this user may not open for writing: the users of one cache need a"
                               " common group and a umask that lets it write";
    });
    if (switched < 0)
        GTEST_SKIP() << "needs the user nobody to switch to";
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(directoryNames(cache), names);

    ASSERT_EQ(chmod(cache.c_str(), 01777), 0);
    ASSERT_EQ(chmod(cacheFile(kIndexName).c_str(), 0666), 0);
    std::string own = cacheFile("0000ABCD-12345678.png");
    switched = zbRunAsNobody([&] {
        TestCacheClient client;
        if (!write("0000ABCD-12345678.png", "mine"))
            return false;
        int result = settings_.clearCache(&client);
        std::string reported = client.reportDirectory.substr(0, cache.size() + 1);
        std::string named = client.reportDirectory.substr(reported.size());
        std::string cause = owner + (named == kIndexName ? " (mode 0666)" : " (mode 0644)")
                            + " that this user may not delete (Operation not permitted)";
        return result == kReportCannotWriteToDir && reported == cache + "/" && names.count(named) == 1
               && client.reportCause == cause && !exists("0000ABCD-12345678.png");
    });
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(directoryNames(cache), names);

    // Its owner clears it.
    TestCacheClient client;
    EXPECT_EQ(settings_.clearCache(&client), 0);
    EXPECT_EQ(client.report, "");
    EXPECT_EQ(directoryNames(cache), std::set<std::string>());
}

TEST_F(CacheEngine, WaitsForALockThatAnotherProcessReleases)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    std::string lock = cacheFile("lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FCGenCacheLock held(ZBStringW(lock.c_str()));
        bool got = held.acquire();
        char byte = got ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1)
            _exit(2);
        usleep(1500000);
        held.release();
        _exit(got ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    double start = zbGetTimeSeconds();
    std::string name;
    EXPECT_EQ(request(3, &name), 0);
    double elapsed = zbGetTimeSeconds() - start;
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_GE(elapsed, 1.3);
    EXPECT_LT(elapsed, 4.0);
    EXPECT_EQ(index().entries.size(), 1u);
    EXPECT_FALSE(exists("lock"));
}

TEST_F(CacheLockWait, LockOfALiveHolderIsWaitedForTwiceOnAMissAndLeftInPlace)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    // A holder that keeps its advisory lock, as every live holder does (this
    // process, through another open file).
    FCGenCacheLock holder(ZBStringW(cacheFile("lock").c_str()));
    ASSERT_TRUE(holder.acquire());
    std::string held = read("lock");
    double exported = 0;
    client_.afterExport = [&exported](std::string const&) { exported = zbGetTimeSeconds(); };
    double start = zbGetTimeSeconds();
    std::string name;
    EXPECT_EQ(request(3, &name), 0);
    double end = zbGetTimeSeconds();
    // Each wait ends when the clock's whole seconds have moved on by more
    // than 4: after 4 to 5 seconds.
    EXPECT_GE(exported - start, 3.95);
    EXPECT_LE(exported - start, 5.2);
    EXPECT_GE(end - exported, 3.95);
    EXPECT_LE(end - exported, 5.2);
    EXPECT_EQ(read("lock"), held);
    EXPECT_TRUE(holder.stillHeld());
    IndexFile now = index();
    ASSERT_EQ(now.entries.size(), 1u);
    EXPECT_EQ(cacheName(now.entries[0].created, now.entries[0].stamp, ".png"), name);
}

// --- Processes sharing a cache ---------------------------------------------------------------------------

namespace {

const int kStressProcesses = 8;
const int kStressRecords = 40;

std::string stressRecord(int r)
{
    return "stress record " + std::to_string(r);
}

std::string stressChart(int r)
{
    return chartBytes(r, static_cast<size_t>(1024 * (1 + (r * 7) % 16)));
}

// One process's share: every record once in a cold pass and once more in a
// warm one, two processes starting at each of the first records. A line per request:
// "<record> <result> <milliseconds> <generated> <name>". False when a request
// failed, took 4 seconds or more, or named a file that held other bytes.
bool stressProcess(int p, std::string const& root, std::string const& logPath)
{
    FILE* log = fopen(logPath.c_str(), "wb");
    if (!log)
        return false;
    std::string cache = root + "/www/charts_cache/";
    FCGenCacheSettings settings;
    settings.setDocumentRoot(ZBStringW((root + "/www").c_str()));
    settings.maxCacheBytes = 65536;
    bool ok = true;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < kStressRecords; ++k) {
            int r = (k + p / 2) % kStressRecords;
            TestCacheClient client;
            client.record = stressRecord(r);
            client.chart = stressChart(r);
            client.afterExport = [r](std::string const&) { usleep(static_cast<useconds_t>(1000 * ((r * 3) % 6))); };
            ZBStringW wide;
            double start = zbGetTimeSeconds();
            int result = settings.getCachedFile(&client, 3, wide);
            double elapsed = zbGetTimeSeconds() - start;
            std::string name = TestCacheClient::utf8(wide);
            fprintf(log, "%d %d %d %d %s\n", r, result, static_cast<int>(elapsed * 1000),
                    client.exports.empty() ? 0 : 1, name.c_str());
            if (result != 0 || elapsed >= 4.0) {
                fprintf(stderr, "process %d record %d: result %d after %.3f s\n", p, r, result, elapsed);
                ok = false;
            }
            // Another process may evict the chart at any moment; while the
            // file is there it holds the record's chart. A failed request
            // named nothing.
            FILE* file = result == 0 ? fopen((cache + name).c_str(), "rb") : nullptr;
            if (file) {
                std::string bytes;
                char buffer[4096];
                size_t n;
                while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
                    bytes.append(buffer, n);
                fclose(file);
                if (bytes != client.chart) {
                    fprintf(stderr, "process %d record %d: %s holds other bytes\n", p, r, name.c_str());
                    ok = false;
                }
            }
        }
    }
    return fclose(log) == 0 && ok;
}

} // namespace

TEST_F(CacheStress, ProcessesSharingTheCacheKeepItConsistent)
{
    double start = zbGetTimeSeconds();
    std::vector<pid_t> children;
    for (int p = 0; p < kStressProcesses; ++p) {
        std::string root = root_.path();
        std::string logPath = root_.file("log" + std::to_string(p));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(stressProcess(p, root, logPath) ? 0 : 1);
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_LT(zbGetTimeSeconds() - start, 15.0);

    // The index: whole entries whose sizes add up to its total.
    std::string stored = read(kIndexName);
    ASSERT_GE(stored.size(), 32u);
    EXPECT_EQ((stored.size() - 8) % 24, 0u);
    IndexFile now = parseIndex(stored);
    ASSERT_TRUE(now.valid);
    uint32_t sum = 0;
    std::set<std::string> indexed = {kIndexName};
    for (IndexEntry const& e : now.entries) {
        sum += e.diskSize;
        std::string params = cacheName(e.created, e.stamp, ".idx");
        std::string content = read(params);
        int record = -1;
        for (int r = 0; r < kStressRecords; ++r) {
            if (content == mixedRecord(stressRecord(r)))
                record = r;
        }
        ASSERT_GE(record, 0) << params;
        std::string mixed = mixedRecord(stressRecord(record));
        EXPECT_EQ(e.key, zbCrc32(reinterpret_cast<unsigned char const*>(mixed.data()),
                                 static_cast<int>(mixed.size()), 0));
        std::string chart = cacheName(e.created, e.stamp, ".png");
        EXPECT_EQ(read(chart), stressChart(record)) << chart;
        EXPECT_EQ(e.diskSize, diskUsage(cacheFile(chart)) + diskUsage(cacheFile(params)));
        indexed.insert(chart);
        indexed.insert(params);
    }
    EXPECT_EQ(now.totalSize, sum);
    // No cache file without its entry, and no lock left.
    EXPECT_EQ(directoryNames(root_.file("www/charts_cache")), indexed);

    // Every chart a process generated is indexed, or gone with its
    // parameter file.
    int requests = 0, generated = 0;
    for (int p = 0; p < kStressProcesses; ++p) {
        FILE* log = fopen(root_.file("log" + std::to_string(p)).c_str(), "rb");
        ASSERT_NE(log, nullptr);
        int r, result, ms, made;
        char name[64];
        while (fscanf(log, "%d %d %d %d %63s", &r, &result, &ms, &made, name) == 5) {
            ++requests;
            if (!made)
                continue;
            ++generated;
            uint32_t created, stamp;
            ASSERT_TRUE(splitName(name, &created, &stamp));
            bool inIndex = indexed.count(name) > 0;
            EXPECT_TRUE(inIndex || (!exists(name) && !exists(cacheName(created, stamp, ".idx")))) << name;
        }
        fclose(log);
    }
    EXPECT_EQ(requests, kStressProcesses * kStressRecords * 2);
    EXPECT_GT(generated, 0);
    EXPECT_LT(generated, requests); // some requests were hits
}

// Processes that meet a cache that does not exist yet all create its
// directories at the same moment: a directory another process made between
// the look and the creation is no failure.
TEST_F(CacheStress, ProcessesCreatingTheCacheTogetherAllSucceed)
{
    const int processes = 16;
    const int rounds = 4;
    struct Case {
        char const* what;
        char const* cacheDir;   // under the document root
        char const* privateDir; // beside the document root; "" for none
    } const cases[] = {
        {"cache directory", "made_together", ""},
        {"private directory", "charts_cache", "private_together"},
        {"both", "both_together", "private_both"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            // A new run directory per round, holding the document root and
            // the private directory, neither cache directory made yet.
            std::string run = std::string(c.cacheDir) + "_" + std::to_string(round);
            ASSERT_TRUE(root_.mkdir(run));
            ASSERT_TRUE(root_.mkdir(run + "/www"));
            if (std::string(c.cacheDir) == "charts_cache") {
                ASSERT_TRUE(root_.mkdir(run + "/www/charts_cache"));
            }
            std::string privateDir = *c.privateDir ? run + "/" + c.privateDir : run + "/www/" + c.cacheDir;
            // The children wait on the pipe and start together when it closes.
            int gate[2];
            ASSERT_EQ(pipe(gate), 0);
            std::vector<pid_t> children;
            for (int p = 0; p < processes; ++p) {
                pid_t child = fork();
                if (child == 0) {
                    close(gate[1]);
                    char byte;
                    if (::read(gate[0], &byte, 1) != 0)
                        _exit(2);
                    FCGenCacheSettings settings;
                    settings.setDocumentRoot(root_.wide(run + "/www"));
                    settings.setCacheName(ZBStringW((std::string("/") + c.cacheDir).c_str()));
                    if (*c.privateDir)
                        settings.setPrivateCacheDir(root_.wide(privateDir));
                    TestCacheClient client;
                    client.record = stressRecord(p);
                    client.chart = stressChart(p);
                    ZBStringW name;
                    int result = settings.getCachedFile(&client, 3, name);
                    if (result != 0)
                        fprintf(stderr, "process %d: result %d, report %s\n", p, result, client.report.c_str());
                    _exit(result == 0 ? 0 : 1);
                }
                if (child < 0)
                    break;
                children.push_back(child);
            }
            close(gate[0]);
            close(gate[1]);
            EXPECT_EQ(children.size(), static_cast<size_t>(processes));
            int failed = 0;
            for (pid_t child : children) {
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    ++failed;
            }
            ASSERT_EQ(failed, 0);
            // Every request indexed its chart, and the lock is gone.
            IndexFile now = parseIndex(root_.read(privateDir + "/" + kIndexName));
            ASSERT_TRUE(now.valid);
            EXPECT_EQ(now.entries.size(), static_cast<size_t>(processes));
            EXPECT_FALSE(root_.exists(privateDir + "/lock"));
        }
    }
}

// Waiters that find the same stale lock at the same moment: the lock they
// take over is held by one process at a time.
TEST_F(CacheStress, WaitersTakingOverAStaleLockHoldItOneAtATime)
{
    const int processes = 12;
    const int rounds = 6;
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    std::string lock = cacheFile("lock");
    std::string inside = cacheFile("inside");
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(write("lock", holderLine(goneProcess(), thisHost())));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < processes; ++p) {
            pid_t child = fork();
            if (child == 0) {
                close(gate[1]);
                char byte;
                if (::read(gate[0], &byte, 1) != 0)
                    _exit(2);
                FCGenCacheLock waiter(ZBStringW(lock.c_str()));
                if (!waiter.acquire())
                    _exit(3);
                // Inside the lock: nobody else may be.
                int fd = open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                if (fd < 0)
                    _exit(4);
                usleep(3000);
                close(fd);
                unlink(inside.c_str());
                waiter.release();
                _exit(0);
            }
            if (child < 0)
                break;
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);
        ASSERT_EQ(children.size(), static_cast<size_t>(processes));
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        EXPECT_FALSE(exists("lock"));
    }
}

// --- Processes killed mid-request, and neighbours' links ------------------------------------

namespace {

const int kKillProcesses = 8;
const int kKillRecords = 24;
const uint64_t kKillLimit = 65536;
char const kSecret[] = "secret bytes that no request may deliver";

// A client that writes its chart as the command line does: into a
// temporary file beside the cache file, renamed over it once written.
class SavingClient : public TestCacheClient {
public:
    int exportAsFile(ZBStringW const& path) override
    {
        exports.push_back(utf8(path));
        return fcGenSaveResult(path, chart.data(), chart.size()) == 0 ? 0 : -1;
    }
};

uint32_t nextRandom(uint32_t& x)
{
    x = x * 1103515245u + 12345u;
    return x >> 8;
}

// Requests of random records until the deadline (the clock's seconds) or,
// without one, for the given count. Each answered chart is read as the copy
// roads read it. A line per request: "<milliseconds> <result> <delivered>",
// delivered 1 for the record's own chart, 2 for a chart gone by the time it
// was read (the roads make it again), 0 for any other bytes.
void killStressWorker(uint32_t seed, std::string const& root, std::string const& logPath, double deadline,
                      int count)
{
    FILE* log = fopen(logPath.c_str(), "wb");
    if (!log)
        _exit(5);
    std::string cache = root + "/www/charts_cache/";
    FCGenCacheSettings settings;
    settings.setDocumentRoot(ZBStringW((root + "/www").c_str()));
    settings.maxCacheBytes = kKillLimit;
    uint32_t x = seed;
    for (int k = 0; deadline > 0 ? zbGetTimeSeconds() < deadline : k < count; ++k) {
        int r = static_cast<int>(nextRandom(x) % kKillRecords);
        SavingClient client;
        client.record = stressRecord(r);
        client.chart = stressChart(r);
        ZBStringW wide;
        double start = zbGetTimeSeconds();
        int result = settings.getCachedFile(&client, 3, wide);
        double elapsed = zbGetTimeSeconds() - start;
        int delivered = 0;
        if (result == 0) {
            ZBTArray<unsigned char> bytes;
            if (!fcGenCacheReadFile(ZBStringW((cache + TestCacheClient::utf8(wide)).c_str()), bytes))
                delivered = 2;
            else if (static_cast<size_t>(bytes.count) == client.chart.size()
                     && memcmp(bytes.data, client.chart.data(), client.chart.size()) == 0)
                delivered = 1;
        }
        fprintf(log, "%d %d %d\n", static_cast<int>(elapsed * 1000), result, delivered);
        fflush(log);
    }
    fclose(log);
}

// A neighbour with write access to the cache directory: until the deadline,
// puts links to the secret in the place of cache files, now and then in the
// place of the index. Ends with status 6 or 7 when it cannot.
void linkingNeighbour(uint32_t seed, std::string const& cache, std::string const& secret,
                      std::string const& secretIndex, double deadline)
{
    uint32_t x = seed;
    for (int k = 0; zbGetTimeSeconds() < deadline; ++k) {
        std::set<std::string> names = directoryNames(cache);
        std::vector<std::string> files;
        for (std::string const& name : names) {
            uint32_t created, stamp;
            if (splitName(name, &created, &stamp))
                files.push_back(name);
        }
        if (!files.empty()) {
            std::string path = cache + "/" + files[nextRandom(x) % files.size()];
            if (unlink(path.c_str()) == 0 && symlink(secret.c_str(), path.c_str()) != 0)
                _exit(6);
        }
        if (k % 40 == 39) {
            std::string index = cache + "/" + kIndexName;
            unlink(index.c_str());
            if (symlink(secretIndex.c_str(), index.c_str()) != 0 && errno != EEXIST)
                _exit(7);
        }
        usleep(4000);
    }
}

struct WorkerLog {
    int requests = 0;
    int failed = 0;
    int wrongBytes = 0;
    int madeAgain = 0;
    std::vector<int> milliseconds;
};

// Adds a worker's log; a line cut by a kill is left out.
void readWorkerLog(std::string const& path, WorkerLog& total)
{
    FILE* log = fopen(path.c_str(), "rb");
    if (!log)
        return;
    int ms, result, delivered;
    char end;
    while (fscanf(log, "%d %d %d%c", &ms, &result, &delivered, &end) == 4 && end == '\n') {
        ++total.requests;
        total.failed += result != 0;
        total.wrongBytes += result == 0 && delivered == 0;
        total.madeAgain += delivered == 2;
        total.milliseconds.push_back(ms);
    }
    fclose(log);
}

} // namespace

// Processes are killed at random moments of their requests, as a web server
// kills slow ones, while a neighbour puts links in the place of cache files.
// No request fails or delivers other bytes, a killed lock holder does not
// stop the others, and the cache stays usable: a readable index, no lock
// left, and everything a killed process left behind cleared.
TEST_F(CacheKillStress, KilledProcessesAndLinkingNeighboursLeaveAUsableCache)
{
    ASSERT_TRUE(root_.mkdir("www/charts_cache"));
    ASSERT_TRUE(root_.write("secret", kSecret));
    std::vector<IndexEntry> fake = {oldEntry(0, {10, 100}), oldEntry(1, {20, 100})};
    std::string fakeIndex = indexBytes(200, fake);
    ASSERT_TRUE(root_.write("secret-index", fakeIndex));
    std::string root = root_.path();
    std::string cache = root_.file("www/charts_cache");
    int spawned = 0;
    auto spawnWorker = [&](double deadline, int count) -> pid_t {
        std::string logPath = root_.file("kill-log" + std::to_string(spawned));
        uint32_t seed = 7919u * static_cast<uint32_t>(++spawned);
        pid_t child = fork();
        if (child == 0) {
            killStressWorker(seed, root, logPath, deadline, count);
            _exit(0);
        }
        return child;
    };

    // The killing phase: at least 2.5 seconds and 12 kills, however slowly
    // processes start on a busy machine. Its processes end killed, the
    // neighbour with them.
    double start = zbGetTimeSeconds();
    double never = start + 600;
    std::vector<pid_t> workers;
    for (int p = 0; p < kKillProcesses; ++p) {
        workers.push_back(spawnWorker(never, 0));
        ASSERT_GT(workers.back(), 0);
    }
    pid_t neighbour = fork();
    if (neighbour == 0) {
        linkingNeighbour(4242, cache, root_.file("secret"), root_.file("secret-index"), never);
        _exit(0);
    }
    ASSERT_GT(neighbour, 0);
    uint32_t x = 99;
    int kills = 0;
    std::vector<pid_t> dying;
    auto reap = [&dying](int flags) {
        for (size_t i = 0; i < dying.size();) {
            int status = 0;
            if (waitpid(dying[i], &status, flags) == dying[i]) {
                dying.erase(dying.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    };
    for (;;) {
        double elapsed = zbGetTimeSeconds() - start;
        if ((elapsed >= 2.5 && kills >= 12) || elapsed >= 20)
            break;
        usleep(10000 + nextRandom(x) % 20000);
        size_t slot = nextRandom(x) % workers.size();
        // By its own process id; reaped as soon as it has ended, after
        // which its process id names no process.
        ASSERT_EQ(kill(workers[slot], SIGKILL), 0);
        dying.push_back(workers[slot]);
        ++kills;
        workers[slot] = spawnWorker(never, 0);
        ASSERT_GT(workers[slot], 0);
        reap(WNOHANG);
    }
    for (pid_t worker : workers) {
        ASSERT_EQ(kill(worker, SIGKILL), 0);
        dying.push_back(worker);
    }
    // The neighbour still running shows it never failed to put a link.
    int status = 0;
    EXPECT_EQ(waitpid(neighbour, &status, WNOHANG), 0);
    ASSERT_EQ(kill(neighbour, SIGKILL), 0);
    dying.push_back(neighbour);
    reap(0);
    int killPhaseLogs = spawned;

    // The phase after: whatever the killed processes left, the others are
    // not held up.
    workers.clear();
    for (int p = 0; p < kKillProcesses; ++p)
        workers.push_back(spawnWorker(0, 60));
    for (pid_t worker : workers) {
        ASSERT_GT(worker, 0);
        ASSERT_EQ(waitpid(worker, &status, 0), worker);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    WorkerLog during, after;
    for (int n = 0; n < spawned; ++n)
        readWorkerLog(root_.file("kill-log" + std::to_string(n)), n < killPhaseLogs ? during : after);
    EXPECT_GE(kills, 12);
    EXPECT_GT(during.requests, 0);
    EXPECT_EQ(during.failed, 0);
    EXPECT_EQ(during.wrongBytes, 0);
    ASSERT_EQ(after.requests, kKillProcesses * 60);
    EXPECT_EQ(after.failed, 0);
    EXPECT_EQ(after.wrongBytes, 0);
    // A lock left by a killed holder is taken over at once, or within 2
    // seconds when the holder was killed before it named itself: no
    // request waits the 4 seconds after which a waiter gives up.
    std::vector<int> sorted = after.milliseconds;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LT(sorted[sorted.size() / 2], 1000);
    EXPECT_LT(sorted.back(), 3900);
    fprintf(stderr, "%d kills; %d and %d requests, %d and %d charts made again, slowest after %d ms\n", kills,
            during.requests, after.requests, during.madeAgain, after.madeAgain, sorted.back());

    // Nothing was written through a link.
    EXPECT_EQ(root_.read("secret"), kSecret);
    EXPECT_EQ(root_.read("secret-index"), fakeIndex);
    // No lock left, and an index that reads; what it holds is served whole.
    EXPECT_FALSE(exists("lock"));
    struct stat info;
    ASSERT_EQ(lstat(cacheFile(kIndexName).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    IndexFile now = index();
    ASSERT_TRUE(now.valid);
    for (IndexEntry const& e : now.entries) {
        ZBTArray<unsigned char> params, chart;
        if (!fcGenCacheReadFile(ZBStringW(cacheFile(cacheName(e.created, e.stamp, ".idx")).c_str()), params)
            || !fcGenCacheReadFile(ZBStringW(cacheFile(cacheName(e.created, e.stamp, ".png")).c_str()), chart))
            continue;
        std::string content(reinterpret_cast<char const*>(params.data), static_cast<size_t>(params.count));
        std::string bytes(reinterpret_cast<char const*>(chart.data), static_cast<size_t>(chart.count));
        bool matched = false;
        for (int r = 0; r < kKillRecords; ++r) {
            if (content == mixedRecord(stressRecord(r))) {
                EXPECT_EQ(bytes, stressChart(r)) << cacheName(e.created, e.stamp, ".png");
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << cacheName(e.created, e.stamp, ".idx");
    }

    // Once stale, the temporaries of killed processes go with the rest when
    // the cache is cleared, and so do the neighbour's links.
    for (std::string const& name : directoryNames(cache)) {
        timespec old[2] = {{time(nullptr) - 700, 0}, {time(nullptr) - 700, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (cache + "/" + name).c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << name;
    }
    settings_.clearCache(0, 0);
    EXPECT_EQ(directoryNames(cache), std::set<std::string>());
}
