/*
 * Checks how the cache settings are read from an ini file, changed through setters and joined into
 * the directories that hold cached charts. The file tests share the CacheConfig fixture: load
 * writes the text to a temporary install directory, points the configuration there and runs
 * loadConfig. Their case tables load one text after another into the same settings object, so a
 * value left over from one row can show up in the next. The setter and directory tests make a new
 * object for each row and touch no file.
 */
#include "app/cache/cache_settings.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "app/cli/install_path.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

// Settings whose configuration comes from a "klvchart.ini" holding text (no
// file for a null text).
class CacheConfig : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a directory that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(install_.ok()); }

    // A null text writes nothing and removes nothing: it stands for a missing file only while no
    // earlier load in the same test has written one.
    void load(char const* text)
    {
        if (text) {
            // A failed ASSERT returns from load alone, not from the calling test, which then goes
            // on with the settings it had before.
            ASSERT_TRUE(install_.write("klvchart.ini", text));
        }
        // Must come before loadConfig, which looks for the file in this directory; a new settings
        // object starts with the directory of the process buffer instead.
        settings_.config.setInstallDir(install_.wide());
        settings_.loadConfig();
    }

    // The test framework builds a new fixture for each TEST_F, so neither files nor settings pass
    // from one test to another.
    ZBTempDir install_;
    FCGenCacheSettings settings_;
};

// getCacheDirs fills both directories at once; this keeps the first and drops the second.
std::wstring cacheDir(FCGenCacheSettings const& settings)
{
    ZBStringW cache, privateDir;
    settings.getCacheDirs(cache, privateDir);
    return zbText(cache);
}

std::wstring privateDir(FCGenCacheSettings const& settings)
{
    ZBStringW cache, privateDir;
    settings.getCacheDirs(cache, privateDir);
    return zbText(privateDir);
}

} // namespace

TEST_F(CacheConfig, NoFileGivesTheDefaults)
{
    // Set before the load to show that a load without a TTFontsDir key leaves the font list alone.
    settings_.config.ttFontsDir = ZBStringW(L"/fonts");
    settings_.documentRoot = ZBStringW(L"/var/www/");
    load(nullptr);
    EXPECT_EQ(settings_.config.maxCacheSizeKB, 4096);
    // 4096 KB * 1024 = 4194304 bytes.
    EXPECT_EQ(settings_.maxCacheBytes, 4194304u);
    EXPECT_EQ(zbText(settings_.cacheName), L"/charts_cache");
    EXPECT_TRUE(settings_.privateCacheDir.isEmpty());
    EXPECT_FALSE(settings_.config.hasPrivateCache);
    EXPECT_FALSE(settings_.config.forceCache);
    EXPECT_EQ(zbText(settings_.config.ttFontsDir), L"/fonts");
    // Loading empties the document root.
    EXPECT_TRUE(settings_.documentRoot.isEmpty());
}

TEST_F(CacheConfig, FileValues)
{
    // A MaxCacheSize that is no number, negative or too large gives 0 bytes, not the default of
    // 4194304. An empty CacheName is kept as an empty name, while a missing key gives
    // /charts_cache. PrivateCache gets forward slashes and a closing one: \data\cache becomes
    // /data/cache/.
    struct Case {
        char const* text;
        uint64_t maxBytes;
        wchar_t const* cacheName;
        wchar_t const* privateDir; // as the settings hold it
        bool forceCache;
    } const cases[] = {
        {"MaxCacheSize=abc\n", 0, L"/charts_cache", L"", false},
        {"MaxCacheSize=-5\n", 0, L"/charts_cache", L"", false},
        {"maxcachesize=100\n", 102400, L"/charts_cache", L"", false},
        {"MaxCacheSize=99999999999\n", 0, L"/charts_cache", L"", false},
        // 4194304 KB is 4 GiB in 64 bits, not a wrapped 0.
        {"MaxCacheSize=4194304\n", 4294967296ull, L"/charts_cache", L"", false},
        {"MaxCacheSize=2147483647\n", 2147483647ull * 1024, L"/charts_cache", L"", false},
        {"ForceCache=1\n", 4194304, L"/charts_cache", L"", true},
        {"ForceCache=yes\n", 4194304, L"/charts_cache", L"", false},
        {"ForceCache=0\n", 4194304, L"/charts_cache", L"", false},
        {"PrivateCache=\n", 4194304, L"/charts_cache", L"", false},
        {"PrivateCache=\\data\\cache\n", 4194304, L"/charts_cache", L"/data/cache/", false},
        {"CacheName=charts\n", 4194304, L"charts", L"", false},
        {"CacheName=\n", 4194304, L"", L"", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text);
        EXPECT_EQ(settings_.maxCacheBytes, c.maxBytes);
        EXPECT_EQ(zbText(settings_.cacheName), c.cacheName);
        EXPECT_EQ(zbText(settings_.privateCacheDir), c.privateDir);
        // Compares the flag with whether the expected directory has a first character, so
        // "PrivateCache=" with nothing after it must count as no private cache.
        EXPECT_EQ(settings_.config.hasPrivateCache, *c.privateDir != 0);
        EXPECT_EQ(settings_.config.forceCache, c.forceCache);
    }
}

// The budget of a chart: a number of megabytes or seconds above 0 (digits
// and a point) replaces the default exactly; anything else (no number,
// nothing, 0, which would refuse every chart, a unit, an exponent) keeps
// it with a warning that names the key, and a load that lacks a key goes
// back to its default and forgets the warnings before.
TEST_F(CacheConfig, BudgetKeys)
{
    // The units here are decimal, unlike the 1024 bytes of MaxCacheSize: 1500.5 megabytes are
    // 1500500000 bytes and 0.25 seconds are 250000 microseconds.
    struct Case {
        char const* text;
        uint64_t bytes;
        uint64_t micros;
        int warnings;
    } const cases[] = {
        {"", 500000000, 10000000, 0},
        {"MemoryBudget=2000\n", 2000000000, 10000000, 0},
        {"timebudget=60\nMEMORYBUDGET=64\n", 64000000, 60000000, 0},
        {"TimeBudget=0.25\nMemoryBudget=1500.5\n", 1500500000, 250000, 0},
        {"MemoryBudget=0\nTimeBudget=-3\n", 500000000, 10000000, 2},
        {"MemoryBudget=abc\nTimeBudget=\n", 500000000, 10000000, 2},
        {"MemoryBudget=99999999999\n", 500000000, 10000000, 1},
        {"MemoryBudget=500MB\nTimeBudget=1e3\n", 500000000, 10000000, 2},
        {"TimeBudget=1\n", 500000000, 1000000, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text);
        EXPECT_EQ(settings_.config.memoryBudgetBytes, c.bytes);
        EXPECT_EQ(settings_.config.timeBudgetMicros, c.micros);
        // Relies on each load starting the count again: the four rows with bad values add up to 7
        // warnings, yet the last row expects 0.
        EXPECT_EQ(settings_.config.warnings.count, c.warnings);
    }
}

TEST_F(CacheConfig, ReloadingForgetsRemovedKeysButKeepsTheFontList)
{
    load("PrivateCache=/p\nCacheName=/c/\nTTFontsDir=/f1;/f2\nForceCache=1\n");
    EXPECT_EQ(zbText(settings_.privateCacheDir), L"/p/");
    EXPECT_EQ(zbText(settings_.config.ttFontsDir), L"/f1;/f2");
    // Replaces the whole file, so the four keys of the first load are now absent.
    load("MaxCacheSize=1\n");
    EXPECT_TRUE(settings_.privateCacheDir.isEmpty());
    EXPECT_FALSE(settings_.config.hasPrivateCache);
    EXPECT_EQ(zbText(settings_.cacheName), L"/charts_cache");
    EXPECT_FALSE(settings_.config.forceCache);
    EXPECT_EQ(zbText(settings_.config.ttFontsDir), L"/f1;/f2");
    EXPECT_EQ(settings_.maxCacheBytes, 1024u);
}

TEST_F(CacheConfig, InstallDirectoryComesFromTheProcessBuffer)
{
    wchar_t* buffer = KCGenInstallPathBuffer::_Get();
    EXPECT_EQ(buffer, KCGenInstallPathBuffer::_Get());
    // wcsncpy writes no terminator when the text fills its count. The copies below stop at
    // kCapacity - 1, so this last zero is what ends the longest possible path.
    EXPECT_EQ(buffer[KCGenInstallPathBuffer::kCapacity - 1], L'\0');
    // The buffer is shared by the whole process, so its text is kept to be put back at the end.
    std::wstring saved(buffer);
    ASSERT_TRUE(install_.write("klvchart.ini", "MaxCacheSize=7\n"));
    std::string path = install_.path();
    std::wstring wide(path.begin(), path.end());
    // Written with backslashes and doubled separators: normalised.
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    wcsncpy(buffer, (wide + L"\\\\").c_str(), KCGenInstallPathBuffer::kCapacity - 1);
    {
        // Made only after the buffer is filled, because the object takes its install directory
        // from there without a call to setInstallDir.
        FCGenCacheSettings settings;
        EXPECT_EQ(zbText(settings.config.installDir), std::wstring(path.begin(), path.end()) + L"/");
        settings.loadConfig();
        EXPECT_EQ(settings.maxCacheBytes, 7u * 1024);
    }
    // Without this, later tests in the same process would start from this test's temporary
    // directory. The only ASSERT stands before the buffer is changed, so a failed check cannot
    // skip the restore.
    wcsncpy(buffer, saved.c_str(), KCGenInstallPathBuffer::kCapacity - 1);
}

TEST(CacheSettings, Setters)
{
    // A closing '/' is added unless the text is empty or already ends in a separator of either
    // kind; setCacheName also puts a '/' in front where no separator stands. So "charts" becomes
    // "charts/" as a directory and "/charts/" as a name. Backslashes stay as given.
    struct Case {
        wchar_t const* given;
        wchar_t const* directory; // setDocumentRoot and setPrivateCacheDir
        wchar_t const* name;      // setCacheName
    } const cases[] = {
        {L"", L"", L""},
        {L"charts", L"charts/", L"/charts/"},
        {L"\\charts", L"\\charts/", L"\\charts/"},
        {L"/a/b/", L"/a/b/", L"/a/b/"},
        {L"\\srv\\www", L"\\srv\\www/", L"\\srv\\www/"},
        {L"a\\", L"a\\", L"/a\\"},
        {L"/", L"/", L"/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.given)));
        FCGenCacheSettings settings;
        settings.setDocumentRoot(ZBStringW(c.given));
        settings.setPrivateCacheDir(ZBStringW(c.given));
        settings.setCacheName(ZBStringW(c.given));
        EXPECT_EQ(zbText(settings.documentRoot), c.directory);
        EXPECT_EQ(zbText(settings.privateCacheDir), c.directory);
        EXPECT_EQ(zbText(settings.cacheName), c.name);
    }
}

TEST(CacheSettings, CacheDirectories)
{
    // The directory is the document root, the name without one leading separator, and a closing
    // slash: "/var/www/" and "//c" give "/var/www//c/". With both empty the result stays empty
    // rather than "/". An empty private directory falls back to the cache directory.
    struct Case {
        wchar_t const* documentRoot; // set through setDocumentRoot
        wchar_t const* cacheName;    // stored as given
        wchar_t const* privateDir;   // stored as given
        wchar_t const* cacheDir;
        wchar_t const* privateResult;
    } const cases[] = {
        {L"/var/www/", L"/charts_cache/", L"", L"/var/www/charts_cache/", L"/var/www/charts_cache/"},
        {L"\\srv\\www", L"/charts_cache/", L"", L"/srv/www/charts_cache/", L"/srv/www/charts_cache/"},
        // A name from the file without separators, and the same name through
        // the setter, give the same directory.
        {L"/var/www", L"charts", L"", L"/var/www/charts/", L"/var/www/charts/"},
        {L"/var/www", L"/charts/", L"", L"/var/www/charts/", L"/var/www/charts/"},
        // Only one leading separator goes.
        {L"/var/www", L"//c", L"", L"/var/www//c/", L"/var/www//c/"},
        {L"/var/www", L"", L"", L"/var/www/", L"/var/www/"},
        {L"", L"/charts_cache", L"", L"charts_cache/", L"charts_cache/"},
        {L"", L"", L"", L"", L""},
        {L"/var/www", L"/c", L"\\data\\\\cache", L"/var/www/c/", L"/data/cache/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.documentRoot) + L" | " + c.cacheName));
        FCGenCacheSettings settings;
        settings.setDocumentRoot(ZBStringW(c.documentRoot));
        // Written straight to the field, since setCacheName would add the separators and "charts"
        // could not be tried as a file leaves it.
        settings.cacheName = ZBStringW(c.cacheName);
        settings.privateCacheDir = ZBStringW(c.privateDir);
        EXPECT_EQ(cacheDir(settings), c.cacheDir);
        EXPECT_EQ(privateDir(settings), c.privateResult);
    }
}

TEST(CacheSettings, KilobytesInSixtyFourBits)
{
    // Negative sizes count as 0, and a product too large for 64 bits stops at UINT64_MAX:
    // INT64_MAX * 1024 is almost 2^73. 4194304 is 2^22, so its result, 2^32, is the first that 32
    // bits cannot hold.
    struct Case {
        int64_t kilobytes;
        uint64_t bytes;
    } const cases[] = {
        {0, 0},
        {-1, 0},
        {-2147483647LL - 1, 0},
        {100, 102400},
        {4194304, 4294967296ull},
        {INT64_MAX, UINT64_MAX},
    };
    for (Case const& c : cases)
        EXPECT_EQ(FCGenCacheSettings::bytesOfKilobytes(c.kilobytes), c.bytes) << c.kilobytes;
}

// A configuration file saved with a byte-order mark reads as the same file
// without it: its first key is no key of three more bytes.
TEST_F(CacheConfig, AByteOrderMarkBeforeTheFirstKeyIsPassedOver)
{
    // The \xBF escape ends at the M, which is no hex digit; a key starting with A to F would be
    // drawn into it. Were the mark read as part of the key, the size would be the default 4194304
    // instead of 7168.
    load("\xEF\xBB\xBFMaxCacheSize=7\nForceCache=1\n");
    EXPECT_EQ(settings_.maxCacheBytes, 7u * 1024);
    EXPECT_TRUE(settings_.config.forceCache);
}
