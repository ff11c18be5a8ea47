/*
 * Tests the chart cache's index file and the clearing of its directories, using real files in
 * temporary directories. Rows of IndexEntry are the common source: indexBytes lays them out as
 * file bytes without the system's codecs, codecEntries turns them into the entries the functions
 * under test take, and sameEntry compares what comes back. The index tests open, rewrite or encode
 * such data and check the failed flag, the header, the stream position and the bytes left on disk.
 * The clearing tests first point an FCGenCacheSettings at the directories, then call clearCache
 * with the two numbers of the chart to keep, and check which names remain. No state passes from
 * one test to the next.
 */
#include "app/cache/cache_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "app/cache/cache_settings.h"
#include "cache_fixtures.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

// The values are chosen to show decoding mistakes. The second entry's key, stamp and size have
// their top bit set, so a field read through a signed type and widened would differ, and its zero
// and one would show fields that slipped by a place. The sizes, 8192 and 0xFFFFFFFF, add up to
// more than 32 bits, so an index of both reads back with a total of 0xFFFFFFFF. The first entry's
// values are repeated in the Python script of StoredFormMatchesAnOutsideReader; change them
// together.
std::vector<IndexEntry> twoEntries()
{
    IndexEntry a;
    a.key = 0x665C9598;
    a.created = 0x4F1A2B3C;
    a.stamp = 0x1A2B3C4D;
    a.lastUsed = 0x4F1A2B40;
    a.format = 3;
    a.diskSize = 8192;
    IndexEntry b;
    b.key = 0xFFFFFFFF;
    b.created = 1;
    b.stamp = 0x80000000;
    b.lastUsed = 0;
    b.format = 7;
    b.diskSize = 0xFFFFFFFF;
    return {a, b};
}

// Compares field by field because the two sides are different types: the entry the system decoded
// and the one the test wrote.
bool sameEntry(ZBCacheEntry const& got, IndexEntry const& want)
{
    return got.key == want.key && got.created == want.created && got.stamp == want.stamp
           && got.lastUsed == want.lastUsed && got.format == want.format && got.diskSize == want.diskSize;
}

// count entries numbered from first, each told apart by every field.
std::vector<IndexEntry> numberedEntries(uint32_t first, int count)
{
    std::vector<IndexEntry> entries;
    for (int i = 0; i < count; ++i) {
        uint32_t n = first + static_cast<uint32_t>(i);
        IndexEntry e;
        // Each field but the format has its own high byte, so a swapped field shows as well as a
        // swapped entry: entry 5 has key 0x01000005 and stamp 0x03000005. The format runs from 1
        // to 7 and repeats.
        e.key = 0x01000000 + n;
        e.created = 0x02000000 + n;
        e.stamp = 0x03000000 + n;
        e.lastUsed = 0x04000000 + n;
        e.format = 1 + n % 7;
        e.diskSize = 0x05000000 + n;
        entries.push_back(e);
    }
    return entries;
}

std::vector<ZBCacheEntry> codecEntries(std::vector<IndexEntry> const& entries)
{
    std::vector<ZBCacheEntry> out;
    for (IndexEntry const& e : entries)
        out.push_back({e.key, e.created, e.stamp, e.lastUsed, e.format, e.diskSize});
    return out;
}

} // namespace

// A usable index has version 1 and 8 + 24·n bytes with n at least 1, so a bare header counts as
// damaged. Even then openIndex returns an open file, and damage is told only through the failed
// flag; the caller has to close the file in both cases.
TEST(CacheIndex, OpenChecksLengthAndVersion)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    // Two entries make 8 + 2·24 = 56 bytes. The cuts below fall around the boundaries: 32 bytes is
    // exactly one entry, 33 is one byte too many and 55 is one too few.
    std::string valid = indexBytes(0x12345678, twoEntries());
    struct Case {
        char const* what;
        std::string bytes;
        bool failed;
    } const cases[] = {
        {"empty", "", true},
        {"short header", valid.substr(0, 5), true},
        {"header only", valid.substr(0, 8), true},
        {"version 0", indexBytes(1, twoEntries(), 0), true},
        {"version 2", indexBytes(1, twoEntries(), 2), true},
        {"byte beyond one entry", valid.substr(0, 33), true},
        {"byte short of two entries", valid.substr(0, 55), true},
        {"byte beyond two entries", valid + "x", true},
        {"one entry", valid.substr(0, 32), false},
        {"two entries", valid, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir.write("index", c.bytes));
        bool failed = false;
        // 77 is neither a valid version nor one of the versions in the cases, so finding it
        // afterwards proves that openIndex did not write the header.
        ZBCacheIndexHeader header = {77, 77};
        ZBTArray<ZBCacheEntry> entries;
        FILE* file = FCGenCacheSettings::openIndex(dir.wide("index"), failed, &entries, header);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(failed, c.failed);
        if (!c.failed) {
            EXPECT_EQ(header.version, 1u);
            // The count follows from the length alone: 32 bytes give (32 - 8) / 24 = 1 entry and
            // 56 give 2.
            size_t n = (c.bytes.size() - 8) / 24;
            ASSERT_EQ(entries.count, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                EXPECT_TRUE(sameEntry(entries.data[i], twoEntries()[i])) << i;
            // Positioned after what was read, and open for writing.
            EXPECT_EQ(ftell(file), static_cast<long>(c.bytes.size()));
            // On a stream opened only for reading, fputc would return EOF. The extra byte harms
            // nothing, since the next case writes the file anew.
            EXPECT_EQ(fputc('z', file), 'z');
        } else {
            // A damaged index leaves the header alone.
            EXPECT_EQ(header.version, 77u);
        }
        fclose(file);
    }
}

// The header's total is the entries' own sum, saturated as the header
// stores it, whatever the file's header says: a process ended after it
// appended an entry and before it wrote the header leaves the header short,
// one ended in the middle of a rewrite leaves it too large. Read with the
// entries or without them, a block at a time, alike.
TEST(CacheIndex, TotalIsRecountedFromTheEntries)
{
    // Builds one entry for each size given. The other fields keep their numbered values, so only
    // the sizes decide the total.
    auto sized = [](std::vector<uint32_t> const& sizes) {
        std::vector<IndexEntry> entries = numberedEntries(0, static_cast<int>(sizes.size()));
        for (size_t i = 0; i < sizes.size(); ++i)
            entries[i].diskSize = sizes[i];
        return entries;
    };
    // 300 entries take 7208 bytes, enough to need several reads. The last size differs from the
    // rest, so dropping the last entry or counting another in its place changes the sum of
    // 1236992.
    std::vector<uint32_t> many(300, 4096);
    many[299] = 12288;
    struct Case {
        char const* what;
        uint32_t stored; // the header's total in the file
        std::vector<IndexEntry> entries;
        uint32_t total;  // the total read
        uint64_t exact;  // the entries' exact sum
    } const cases[] = {
        {"short of the last entry", 8192, sized({8192, 12288}), 20480, 20480},
        {"beyond its entries", 900000, sized({8192, 12288}), 20480, 20480},
        {"the entries' own", 20480, sized({8192, 12288}), 20480, 20480},
        {"entries of no size", 7, sized({0, 0, 0}), 0, 0},
        {"across blocks of reads", 0, sized(many), 299 * 4096 + 12288, 299 * 4096 + 12288},
        {"a sum beyond 32 bits", 5, sized({0xFFFFFFFFu, 0x80000000u, 1}), 0xFFFFFFFFu, 0x180000000ull},
        {"a sum of exactly 32 bits", 5, sized({0xFFFFFFFEu, 1}), 0xFFFFFFFFu, 0xFFFFFFFFull},
    };
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = indexBytes(c.stored, c.entries);
        ASSERT_TRUE(dir.write("index", bytes));
        std::vector<ZBCacheEntry> stored = codecEntries(c.entries);
        // The sum itself is 64 bits wide and not saturated; only the header's field is. For the
        // sizes 0xFFFFFFFF, 0x80000000 and 1 this gives 0x180000000 while the header reads
        // 0xFFFFFFFF. Plain 32-bit addition would wrap to 0x80000000 and make a huge cache look
        // smaller.
        EXPECT_EQ(fcGenCacheEntriesSize(stored.data(), static_cast<int>(stored.size())), c.exact);
        for (bool held : {true, false}) {
            SCOPED_TRACE(held ? "with the entries" : "without them");
            // Starts as true, so the check below holds only if openIndex clears the flag itself on
            // success.
            bool failed = true;
            ZBCacheIndexHeader header = {77, 77};
            ZBTArray<ZBCacheEntry> entries;
            FILE* file = FCGenCacheSettings::openIndex(dir.wide("index"), failed, held ? &entries : nullptr, header);
            ASSERT_NE(file, nullptr);
            EXPECT_FALSE(failed);
            EXPECT_EQ(header.version, 1u);
            EXPECT_EQ(header.totalSize, c.total);
            EXPECT_EQ(entries.count, held ? static_cast<int>(c.entries.size()) : 0);
            // Positioned after every entry, and the file left as it was.
            EXPECT_EQ(ftell(file), static_cast<long>(bytes.size()));
            fclose(file);
            // Read after fclose, because bytes still buffered in the stream would reach the file
            // only then. The recounted total must stay in memory: the file keeps the header it
            // had.
            EXPECT_EQ(dir.read("index"), bytes);
        }
    }
}

// On this platform a backslash is an ordinary character in a file name, so the path would name
// nothing unless openIndex turned the backslashes into slashes.
TEST(CacheIndex, BackslashesInThePathAreSlashes)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("KelvoChartGenerator.cache", indexBytes(99, twoEntries())));
    bool failed = true;
    ZBCacheIndexHeader header;
    std::string path = dir.file("KelvoChartGenerator.cache");
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // A null entries pointer asks for the header alone; the index is still checked and the failed
    // flag still set.
    FILE* file = FCGenCacheSettings::openIndex(ZBStringW(path.c_str()), failed, nullptr, header);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(header.version, 1u);
    fclose(file);
}

TEST(CacheIndex, MissingIndexOrNoRegularFileGivesNoFile)
{
    // Nothing but a regular file is opened: a link, even to a valid index,
    // is not followed, and a pipe does not make the open wait.
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("valid", indexBytes(5, twoEntries())));
    ASSERT_TRUE(dir.mkdir("directory"));
    ASSERT_EQ(symlink(dir.file("valid").c_str(), dir.file("link").c_str()), 0);
    // A link to a missing target catches an open that creates files: following it would make
    // "none".
    ASSERT_EQ(symlink(dir.file("none").c_str(), dir.file("dangling").c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer comes, so a plain open would hang
    // the test here.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
    for (char const* name : {"none", "directory", "link", "dangling", "pipe"}) {
        SCOPED_TRACE(name);
        // Starts as false, so openIndex has to set it even when it returns no file.
        bool failed = false;
        ZBCacheIndexHeader header;
        EXPECT_EQ(FCGenCacheSettings::openIndex(dir.wide(name), failed, nullptr, header), nullptr);
        EXPECT_TRUE(failed);
    }
    // Neither the missing name nor the dangling link may bring a file into being.
    EXPECT_FALSE(dir.exists("none"));
    EXPECT_EQ(dir.read("valid"), indexBytes(5, twoEntries()));
}

// Written in place, the index holds the header and entries given and
// nothing after them, whatever it held before, and stays the same file.
// Nothing but a regular file is written.
TEST(CacheIndex, RewrittenInPlaceHoldsExactlyTheNewIndex)
{
    // In the first case 7208 bytes shrink to 3104. If the file were not cut, the 4104 bytes left
    // over would be exactly 171 old entries, and the length would still pass as valid; only the
    // comparison of the whole content shows them.
    struct Case {
        char const* what;
        std::string before;
        std::vector<IndexEntry> entries;
    } const cases[] = {
        {"shrunk across blocks of writes", indexBytes(7, numberedEntries(0, 300)), numberedEntries(100, 129)},
        {"shrunk to one entry", indexBytes(7, numberedEntries(0, 3)), numberedEntries(2, 1)},
        {"grown over a damaged one", "damaged", numberedEntries(0, 2)},
        {"the same length", indexBytes(7, numberedEntries(0, 2)), numberedEntries(5, 2)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZBTempDir dir;
        ASSERT_TRUE(dir.write("index", c.before));
        struct stat before, after;
        ASSERT_EQ(stat(dir.file("index").c_str(), &before), 0);
        // The total is unrelated to the entries' sizes on purpose: the rewrite stores the header
        // it is given and does not recount it.
        ZBCacheIndexHeader header = {1, 0xABCDEF01};
        std::vector<ZBCacheEntry> entries = codecEntries(c.entries);
        int error = 0;
        EXPECT_TRUE(fcGenCacheRewriteIndexInPlace(dir.wide("index"), header, entries.data(),
                                                  static_cast<int>(entries.size()), &error));
        EXPECT_EQ(dir.read("index"), indexBytes(0xABCDEF01, c.entries));
        ASSERT_EQ(stat(dir.file("index").c_str(), &after), 0);
        // Writing a new file and renaming it over the old one would give the same bytes but
        // another inode.
        EXPECT_EQ(after.st_ino, before.st_ino);
    }

    ZBTempDir dir;
    ASSERT_TRUE(dir.write("valid", indexBytes(5, twoEntries())));
    ASSERT_EQ(symlink(dir.file("valid").c_str(), dir.file("link").c_str()), 0);
    ASSERT_TRUE(dir.mkdir("directory"));
    std::vector<ZBCacheEntry> one = codecEntries(numberedEntries(0, 1));
    for (char const* name : {"link", "directory", "none"}) {
        SCOPED_TRACE(name);
        // Starts at zero, so a refusal must also report a cause through the pointer.
        int error = 0;
        EXPECT_FALSE(fcGenCacheRewriteIndexInPlace(dir.wide(name), ZBCacheIndexHeader{1, 1}, one.data(), 1, &error));
        EXPECT_NE(error, 0);
    }
    // Had the link been followed, the valid index behind it would now hold one entry.
    EXPECT_EQ(dir.read("valid"), indexBytes(5, twoEntries()));
    EXPECT_FALSE(dir.exists("none"));
}

TEST(CacheIndex, NoMemoryIsDamage)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("index", indexBytes(5, twoEntries())));
    // Made before any allocation is refused, so that the failures fall inside openIndex and not in
    // building its argument.
    ZBStringW path = dir.wide("index");
    // Each allocation in turn fails, until the open goes through: a failure
    // anywhere gives a damaged index (or no file), never entries of whatever
    // the storage held.
    bool opened = false;
    bool openedDamaged = false; // the file opened, the entries' storage refused
    // The number allowed grows by one each round, moving the failure one allocation further on.
    // The bound of 20 keeps the loop finite; if the open never goes through by then, the check of
    // opened after the loop fails.
    for (int allowed = 0; allowed < 20 && !opened; ++allowed) {
        SCOPED_TRACE(allowed);
        ZBTArray<ZBCacheEntry> entries;
        ZBCacheIndexHeader header = {0, 0};
        bool failed = false;
        FILE* file;
        int failures;
        {
            ZBAllocFailure noMemory(allowed);
            file = FCGenCacheSettings::openIndex(path, failed, &entries, header);
            failures = ZBAllocFailure::failures();
        }
        if (file) {
            fclose(file);
            openedDamaged = openedDamaged || failures > 0;
        }
        if (failures == 0) {
            EXPECT_FALSE(failed);
            ASSERT_EQ(entries.count, 2);
            EXPECT_TRUE(sameEntry(entries.data[1], twoEntries()[1]));
            // The stored total is 5, but the entries' 8192 + 0xFFFFFFFF saturates to this value.
            EXPECT_EQ(header.totalSize, 0xFFFFFFFFu);
            opened = true;
        } else {
            EXPECT_TRUE(failed);
            EXPECT_EQ(entries.count, 0);
            EXPECT_EQ(header.totalSize, 0u);
        }
    }
    EXPECT_TRUE(opened);
    // Without this, the loop could pass with failures only before the file was opened, and the
    // refusal of the entries' storage would go untested.
    EXPECT_TRUE(openedDamaged);
}

TEST(CacheIndex, StoredFormMatchesAnOutsideReader)
{
    // The index format packed by Python's struct module from the format's
    // tables: big-endian unsigned 32-bit fields.
    std::string packed;
    ASSERT_TRUE(zbRunPython("import struct, sys\n"
                            "out = struct.pack('>II', 1, 0xA1B2C3D4)\n"
                            "out += struct.pack('>6I', 0x665C9598, 0x4F1A2B3C, 0x1A2B3C4D, 0x4F1A2B40, 3, 8192)\n"
                            "sys.stdout.write(out.hex())\n",
                            "", &packed));
    ZBCacheIndexHeader header = {1, 0xA1B2C3D4};
    ZBCacheEntry entry = {0x665C9598, 0x4F1A2B3C, 0x1A2B3C4D, 0x4F1A2B40, 3, 8192};
    // 8 bytes of header followed by 24 of one entry, the smallest valid index.
    unsigned char bytes[32];
    zbEncodeCacheHeader(header, bytes);
    zbEncodeCacheEntry(entry, bytes + 8);
    std::string hex;
    for (unsigned char b : bytes) {
        // Two hex digits and the terminating null.
        char two[3];
        snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_EQ(hex, packed);
    ZBCacheEntry back = zbDecodeCacheEntry(bytes + 8);
    EXPECT_TRUE(sameEntry(back, twoEntries()[0]));
    EXPECT_EQ(zbDecodeCacheHeader(bytes).totalSize, 0xA1B2C3D4u);
}

// Formats without an extension of their own, negative ones included, fall back to ".swf". The
// strings are compared as std::wstring because comparing the pointers would not compare the text.
TEST(CacheIndex, ExtensionsOfFormats)
{
    wchar_t const* const expected[] = {L".swf", L".swf", L".jpg", L".png", L".svg",
                                       L".pdf", L".xaml", L".bmp", L".swf", L".swf"};
    for (int format = 0; format <= 9; ++format)
        EXPECT_EQ(std::wstring(fcGenCacheExtension(format)), expected[format]) << format;
    EXPECT_EQ(std::wstring(fcGenCacheExtension(-3)), L".swf");
}

// A name goes when it has eight hex digits, one character of whatever kind, eight more digits not
// followed by a ninth, and a known extension in either case. The names with a space in place of a
// digit matter because the C library's number parsers skip leading blanks and would accept them.
// No cache name is set here, so the files are looked for in "charts_cache" below the document
// root.
TEST(CacheClearing, WhichFilesGo)
{
    ZBTempDir root;
    ASSERT_TRUE(root.mkdir("charts_cache"));
    struct Case {
        char const* name;
        bool deleted;
    } const cases[] = {
        {"0000ABCD-12345678.PNG", true},
        {"0000abcd-12345678.png", true},
        {"0000ABCD-12345678.swf", true},
        {"0000ABCD-12345678.jpg", true},
        {"0000ABCD-12345678.svg", true},
        {"0000ABCD-12345678.Pdf", true},
        {"0000ABCD-12345678.xaml", true},
        {"0000ABCD-12345678.IDX", true},
        {"0000ABCD_12345678.png", true},  // the character between is not examined
        {"0000ABCD-12345678-old.png", true},
        {"0000ABCD-12345678extra.png", false}, // "e" is a ninth digit
        {"0000ABCD-12345678.bmp", true},
        {"0000ABCE-12345678.BMP", true},
        {"0000ABCD-12345678.gif", false},
        {"0000ABCD-12345678", false},
        // Clearing spares only the pair with both numbers of the kept chart
        // (0 and 0 here).
        {"00000000-12345678.swf", true},
        {"0000ABCD-00000000.swf", true},
        {"00000000-00000000.swf", false},
        {"0000ABCD1-2345678.png", false}, // a ninth digit
        {"0000ABC-123456789.png", false},
        {" 000ABCD-12345678.png", false},
        {"0000ABCD- 2345678.png", false},
        {"0000ABCG-12345678.png", false},
        {"readme.txt", false},
        {"lock", false},
        {"kelvochartgenerator.CACHE", true},
        {"KelvoChartGenerator.cache.old", false},
    };
    for (Case const& c : cases)
        ASSERT_TRUE(root.write(std::string("charts_cache/") + c.name, "x")) << c.name;
    // Subdirectories stay, whatever their names.
    ASSERT_TRUE(root.mkdir("charts_cache/0000ABCD-12345678.png.d"));
    // As a file this name would be deleted; it stays only because it is a directory.
    ASSERT_TRUE(root.mkdir("charts_cache/00001111-22223333.swf"));

    FCGenCacheSettings settings;
    settings.setDocumentRoot(root.wide());
    settings.clearCache(0, 0);
    for (Case const& c : cases)
        EXPECT_EQ(root.exists(std::string("charts_cache/") + c.name), !c.deleted) << c.name;
    EXPECT_TRUE(root.exists("charts_cache/0000ABCD-12345678.png.d"));
    EXPECT_TRUE(root.exists("charts_cache/00001111-22223333.swf"));
}

TEST(CacheClearing, KeptNumbersAndThePrivateDirectory)
{
    ZBTempDir root;
    ASSERT_TRUE(root.mkdir("www"));
    ASSERT_TRUE(root.mkdir("www/c"));
    ASSERT_TRUE(root.mkdir("private"));
    char const* const chartFiles[] = {"00000010-00000020.png", "00000010-00000099.png", "00000099-00000020.svg",
                                      "00000011-00000021.pdf", "notes.txt"};
    char const* const privateFiles[] = {"00000010-00000020.idx", "00000011-00000021.idx",
                                        "KelvoChartGenerator.cache", "lock", "00000012-00000022.IDX"};
    for (char const* name : chartFiles)
        ASSERT_TRUE(root.write(std::string("www/c/") + name, "x"));
    for (char const* name : privateFiles)
        ASSERT_TRUE(root.write(std::string("private/") + name, "x"));

    FCGenCacheSettings settings;
    settings.setDocumentRoot(root.wide("www"));
    settings.setCacheName(ZBStringW(L"c"));
    settings.setPrivateCacheDir(root.wide("private"));
    // The numbers correspond to the hex digits in the names: 0x10 and 0x20 keep 00000010-00000020,
    // both the chart and its parameter file in the private directory.
    settings.clearCache(0x10, 0x20);

    // Only the kept pair stays: a chart made in the same second as it, or
    // sharing its stamp, goes.
    EXPECT_EQ(directoryNames(root.file("www/c")), (std::set<std::string>{"00000010-00000020.png", "notes.txt"}));
    // Comparing the whole set also shows a file that clearing itself would leave behind. The index
    // goes but the lock file stays.
    EXPECT_EQ(directoryNames(root.file("private")), (std::set<std::string>{"00000010-00000020.idx", "lock"}));
}

// A process killed while it writes a cache file leaves its temporary:
// clearing removes the stale ones of cache files, and leaves those another
// process may be writing right now.
TEST(CacheClearing, StaleTemporariesOfCacheFilesGo)
{
    ZBTempDir root;
    ASSERT_TRUE(root.mkdir("charts_cache"));
    // Seconds. The cases use only this age and zero, so they require the limit for a stale file to
    // lie between the two but do not fix it.
    const int stale = 700;
    // A temporary's name is a dot, the cache file's name, a dot and six letters or digits, with an
    // optional tag of eight hex digits before those six: "0123abcdAb12Cd" is 8 + 6 characters. The
    // name inside must be one that clearing would delete by itself, so the temporaries of
    // "readme.txt", of a ".gif" and of the kept pair stay however old they are.
    struct Case {
        char const* name;
        int age; // seconds its modification lies back
        bool deleted;
    } const cases[] = {
        {".0000ABCD-12345678.png.Ab12Cd", stale, true},
        {".0000ABCD-12345679.png.Ab12Cd", 0, false}, // being written
        {".0000ABCD-1234567B.png.0123abcdAb12Cd", stale, true}, // a host's tag before the letters
        {".0000ABCD-1234567C.png.0123abcdAb12Cd", 0, false},
        {".KelvoChartGenerator.cache.fedcba98x1Y2z3", stale, true},
        {".readme.txt.0123abcdAb12Cd", stale, false},
        {".0000ABCD-1234567A.idx.zzzzzz", stale, true},
        {".KelvoChartGenerator.cache.x1Y2z3", stale, true},
        {".kelvochartgenerator.CACHE.x1Y2z4", stale, true},
        {".KelvoChartGenerator.cache.x1Y2z5", 0, false},
        {".readme.txt.Ab12Cd", stale, false},
        {".0000ABCD-12345678.bmp.Ab12Cd", stale, true},
        {".0000ABCD-12345678.gif.Ab12Cd", stale, false},
        {".00000000-12345678.png.Ab12Cd", stale, true},
        {".00000000-00000000.png.Ab12Cd", stale, false}, // the pair spared
        {".0000ABCD-12345678.png.Ab12C", stale, false},  // five characters
        {".0000ABCD-12345678.png.Ab-12C", stale, false},
        {"0000ABCD-12345678.png.Ab12Cd", stale, false},  // no leading dot
        {"..Ab12Cd", stale, false},
    };
    for (Case const& c : cases) {
        std::string path = root.file(std::string("charts_cache/") + c.name);
        ASSERT_TRUE(root.write(std::string("charts_cache/") + c.name, "x")) << c.name;
        // The time is set after the write, because writing the file would set its modification
        // time to now again.
        time_t then = time(nullptr) - c.age;
        utimbuf times = {then, then};
        ASSERT_EQ(utime(path.c_str(), &times), 0) << c.name;
    }

    FCGenCacheSettings settings;
    settings.setDocumentRoot(root.wide());
    settings.clearCache(0, 0);
    for (Case const& c : cases)
        EXPECT_EQ(root.exists(std::string("charts_cache/") + c.name), !c.deleted) << c.name;
}
