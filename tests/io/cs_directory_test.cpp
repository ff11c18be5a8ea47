/*
 * Builds small trees in a temporary directory, runs the CSDirectory calls on them and compares
 * results, listings and what is left on disk. The fixture owns the directory and puts the working
 * directory back after each test, because the relative-path checks change it for the whole
 * process. Names pass through w() to become arguments and through p() to become expected text,
 * while textsOf and setOf turn returned lists into comparable containers. Checks that depend on
 * the time zone run in a fresh process, and those that depend on permissions run as another user.
 */
#include "io/cs_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "io/file_info.h"
#include "support/as_other_user.h"
#include "support/fresh_process.h"
#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

typedef std::vector<std::wstring> Paths;
typedef std::set<std::wstring> PathSet;
typedef CSList<ZBRef<CSDirectory::GetFileEntry> > EntryList;

// 2024-02-29 12:34:56 UTC.
const time_t kLeapDay = 1709210096;

// Keeps the order of the list, so a caller can compare exact sequences or pass the result on to
// setOf where the order is not fixed.
Paths textsOf(CSList<ZBStringW> const& list)
{
    Paths texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(zbText(list[i]));
    return texts;
}

// Reduces the records to their paths, which lets the same expectations serve for both the name
// listing and the record listing.
Paths textsOf(EntryList const& list)
{
    Paths texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(zbText(list[i]->path));
    return texts;
}

// Directory reading order is up to the file system, so most comparisons go through a set. A set
// hides duplicates, so a test that cares about them compares the number of entries as well.
PathSet setOf(Paths const& paths)
{
    return PathSet(paths.begin(), paths.end());
}

// The cancellation callback of the tests runs whatever the test installed.
std::function<int(int)> g_onCancelCheck;

// The listings take a plain function and an int, which a capturing lambda cannot be converted to.
// This function bridges the two, so g_onCancelCheck must be set before cancelCheck is passed;
// calling an empty std::function throws.
int cancelCheck(int user)
{
    return g_onCancelCheck(user);
}

class CSDirectoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(saved_.ok());
    }
    // The installed callback may hold references to locals of the finished test, so it is dropped
    // here. The working directory is restored before the members are destroyed, so the temporary
    // directory is no longer the current one when dir_ goes away.
    void TearDown() override
    {
        g_onCancelCheck = nullptr;
        ASSERT_TRUE(saved_.restore());
    }

    // Without a name this gives the temporary directory itself, which the listing tests use as
    // their top.
    ZBStringW w(std::string const& name = std::string()) const { return dir_.wide(name); }
    // The absolute path of name as a listing reports it.
    std::wstring p(std::string const& name) const { return zbText(w(name)); }
    void enterDir() const { ASSERT_EQ(chdir(dir_.path().c_str()), 0); }
    // Sets the access time along with the modification time, since utime takes both.
    bool setModified(std::string const& name, time_t time) const
    {
        struct utimbuf times = {time, time};
        return utime(dir_.file(name).c_str(), &times) == 0;
    }
    // The target is stored as given: a relative one is resolved from the directory that holds the
    // link, and it need not exist, which is how the tests make dangling links.
    bool link(std::string const& target, std::string const& name) const
    {
        return symlink(target.c_str(), dir_.file(name).c_str()) == 0;
    }
    // a.txt and sub/b.txt.
    void makeTree() const
    {
        ASSERT_TRUE(dir_.write("a.txt", "a"));
        ASSERT_TRUE(dir_.mkdir("sub"));
        ASSERT_TRUE(dir_.write("sub/b.txt", "b"));
    }

    ZBTempDir dir_;
    ZBSavedCwd saved_;
};

// The listing of the tree under TZ=UTC, in a fresh process since the zone is
// process-wide.
bool leapDayListing(ZBTempDir const& dir)
{
    // The zone must be set and read in by tzset before any time is formatted, or the expected
    // 12:34:56 would depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    struct utimbuf times = {kLeapDay, kLeapDay};
    // Extending empty files with truncate gives large sizes without writing the data. 12345678901
    // does not fit in 32 bits, so a size cut to an int would show up in the listing.
    bool made = dir.write("f.bin", "") && truncate(dir.file("f.bin").c_str(), 1234567) == 0
                && dir.write("big", "") && truncate(dir.file("big").c_str(), 12345678901) == 0
                && dir.mkdir("d") && dir.write("d/g.txt", "twelve bytes");
    // The times are set once everything exists, because creating d/g.txt changes the modification
    // time of d.
    for (char const* name : {"f.bin", "big", "d/g.txt", "d"})
        made = made && utime(dir.file(name).c_str(), &times) == 0;
    if (!made) {
        fprintf(stderr, "could not make the tree\n");
        return false;
    }
    std::wstring text = zbText(CSDirectory::GetListing(dir.wide()));
    std::wstring header = L"Listing \"" + zbText(dir.wide()) + L"\" :\n";
    // After the time and one space the size is right-aligned in 13 columns, then three spaces and
    // the name. 1,234,567 has 9 characters and gets 4 more spaces of padding; 12,345,678,901 has
    // 14 and pushes its name one column to the right. A directory leaves the size blank and ends
    // in a slash.
    std::wstring f = L"2024-02-29 12:34:56     1,234,567   f.bin\n";
    std::wstring big = L"2024-02-29 12:34:56 12,345,678,901   big\n";
    std::wstring d = L"2024-02-29 12:34:56                 d/\n";
    std::wstring g = L"2024-02-29 12:34:56            12   d/g.txt\n";
    // The top entries come in reading order, then the subdirectory's.
    bool ok = text.size() == header.size() + f.size() + big.size() + d.size() + g.size()
              && text.compare(0, header.size(), header) == 0 && text.find(f) < text.find(g)
              && text.find(big) < text.find(g) && text.find(d) < text.find(g)
              && text.compare(text.size() - g.size(), g.size(), g) == 0;
    if (!ok)
        fprintf(stderr, "listing:\n%ls", text.c_str());
    return ok;
}

// Two hours east of UTC: times are shown and returned as local time.
bool localTimesEastOfUtc(ZBTempDir const& dir)
{
    // POSIX zone strings count the hours to add to local time to reach UTC, so -2 means two hours
    // east.
    setenv("TZ", "XST-2", 1);
    tzset();
    // The directory's own time, reached through the empty name, is set last, since creating f.bin
    // in it would otherwise overwrite the value.
    struct utimbuf times = {kLeapDay, kLeapDay};
    if (!dir.write("f.bin", "") || truncate(dir.file("f.bin").c_str(), 1234567) != 0
        || utime(dir.file("f.bin").c_str(), &times) != 0 || utime(dir.file("").c_str(), &times) != 0)
        return false;
    // The times first: reading the directory may move its access time.
    CSDateTime local = CSDirectory::GetLastWriteTime(dir.wide());
    CSDateTime utc = CSDirectory::GetLastWriteTimeUtc(dir.wide());
    // The ticks are 100 ns units: 1709210096 seconds times 10000000 plus 621355968000000000, the
    // ticks at the start of 1970, gives 638448068960000000. Local time must be exactly two hours
    // of ticks more and carry the Local kind. The file's access and modification times were set
    // alike, so the other getters must return the same value.
    bool converted = utc.Ticks() == 638448068960000000 && utc.Kind() == CSDateTimeKind::Utc
                     && local.Ticks() == utc.Ticks() + 2 * kCSTicksPerHour && local.Kind() == CSDateTimeKind::Local
                     && CSDirectory::GetCreationTime(dir.wide()).Ticks() == local.Ticks()
                     && CSDirectory::GetLastAccessTime(dir.wide()).Ticks() == local.Ticks();
    std::wstring text = zbText(CSDirectory::GetListing(dir.wide()));
    // The leading newline pins the match to the start of a line, and 14:34:56 is the UTC time plus
    // the two hours.
    bool listed = text.find(L"\n2024-02-29 14:34:56     1,234,567   f.bin\n") != std::wstring::npos;
    if (!listed || !converted)
        fprintf(stderr, "listing:\n%ls\nlocal %lld, utc %lld\n", text.c_str(), static_cast<long long>(local.Ticks()),
                static_cast<long long>(utc.Ticks()));
    return listed && converted;
}

} // namespace

// --- Existence, moving, removing ------------------------------------------------------

TEST_F(CSDirectoryTest, ExistsAndInternalExists)
{
    ASSERT_TRUE(dir_.mkdir("d"));
    // A directory really called "file:d" exists, so the false expected from Exists comes from the
    // form of the path and not from a missing entry. InternalExists takes the same text as an
    // ordinary relative name, which is why the test enters the directory first.
    ASSERT_TRUE(dir_.mkdir("file:d"));
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_TRUE(link("d", "link"));
    enterDir();
    struct Case {
        ZBStringW path;
        bool exists;
        bool internalExists;
    } cases[] = {
        {ZBStringW(L"/"), true, true},
        {w("d"), true, true},
        {w("d") + L"/", true, true},
        {ZBStringW(L"d"), true, true},
        {w("link"), true, true},
        {ZBStringW(L"file:d"), false, true},
        {w("f"), false, false},
        {w("missing"), false, false},
        {ZBStringW(), false, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(CSDirectory::Exists(c.path), c.exists) << zbText(c.path);
        EXPECT_EQ(CSDirectory::InternalExists(c.path), c.internalExists) << zbText(c.path);
    }
}

TEST_F(CSDirectoryTest, Delete)
{
    ASSERT_TRUE(dir_.mkdir("empty"));
    ASSERT_TRUE(dir_.mkdir("full"));
    ASSERT_TRUE(dir_.write("full/f", "x"));
    ASSERT_TRUE(dir_.write("f", "x"));
    // A directory is removed just when it is empty: one with contents and a plain file both give
    // false and stay in place.
    struct Case {
        std::string name;
        bool result;
        bool remains;
    } cases[] = {{"empty", true, false}, {"full", false, true}, {"f", false, true}, {"missing", false, false}};
    for (auto const& c : cases) {
        EXPECT_EQ(CSDirectory::Delete(w(c.name)), c.result) << c.name;
        EXPECT_EQ(dir_.exists(c.name), c.remains) << c.name;
    }
    ASSERT_TRUE(dir_.mkdir("gone"));
    enterDir();
    // The internal variant is given a relative path here, and a second call on the same name must
    // report failure.
    EXPECT_TRUE(CSDirectory::InternalDelete(ZBStringW(L"gone")));
    EXPECT_FALSE(dir_.exists("gone"));
    EXPECT_FALSE(CSDirectory::InternalDelete(ZBStringW(L"gone")));
}

TEST_F(CSDirectoryTest, Move)
{
    ASSERT_TRUE(dir_.mkdir("a"));
    ASSERT_TRUE(dir_.write("a/f", "x"));
    ASSERT_TRUE(dir_.mkdir("full"));
    ASSERT_TRUE(dir_.write("full/g", "x"));
    EXPECT_FALSE(CSDirectory::Move(ZBStringW(), w("b")));
    EXPECT_FALSE(CSDirectory::Move(w("a"), ZBStringW()));
    EXPECT_TRUE(CSDirectory::Move(w("a"), w("b")));
    EXPECT_EQ(dir_.read("b/f"), "x");
    EXPECT_FALSE(dir_.exists("a"));
    // A target directory that has contents is not replaced, and the source must still be whole
    // after the refusal.
    EXPECT_FALSE(CSDirectory::Move(w("b"), w("full")));
    EXPECT_TRUE(dir_.exists("b/f"));
}

TEST_F(CSDirectoryTest, DirectoryRoot)
{
    // The root is taken from the text, with either kind of slash counting as one and a relative
    // path giving an empty root.
    struct Case {
        wchar_t const* path;
        wchar_t const* root;
    } cases[] = {{L"/a/b", L"/"}, {L"a/b", L""}, {L"\\a", L"\\"}, {L"", L""}};
    for (auto const& c : cases)
        EXPECT_EQ(zbText(CSDirectory::GetDirectoryRoot(ZBStringW(c.path))), c.root) << c.path;
}

TEST_F(CSDirectoryTest, TimesAndSetters)
{
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_TRUE(setModified("d", kLeapDay));
    CSDateTime utc = CSDirectory::GetLastWriteTimeUtc(w("d"));
    EXPECT_EQ(utc.Ticks(), 638448068960000000);
    EXPECT_EQ(utc.Kind(), CSDateTimeKind::Utc);
    EXPECT_EQ(CSDirectory::GetCreationTimeUtc(w("d")).Ticks(), 638448068960000000);
    EXPECT_EQ(CSDirectory::GetLastAccessTimeUtc(w("d")).Ticks(), 638448068960000000);
    // Ten seconds after the start of 1970, far from the time already set, so a setter that did
    // change anything would be noticed in the last check.
    CSDateTime other(621355968100000000, CSDateTimeKind::Utc);
    EXPECT_FALSE(CSDirectory::SetCreationTime(w("d"), other));
    EXPECT_FALSE(CSDirectory::SetLastAccessTime(w("d"), other));
    EXPECT_FALSE(CSDirectory::SetLastWriteTime(w("d"), other));
    EXPECT_EQ(CSDirectory::GetLastWriteTimeUtc(w("d")).Ticks(), 638448068960000000);
}

TEST_F(CSDirectoryTest, LocalTimes)
{
    // The zone set by the helper stays in the other process and cannot shift times in later tests.
    KLV_EXPECT_IN_FRESH_PROCESS(localTimesEastOfUtc(dir_));
}

// --- CreateDirectory -----------------------------------------------------------------------

TEST_F(CSDirectoryTest, CreateDirectory)
{
    ASSERT_TRUE(dir_.mkdir("there"));
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0644), 0);
    // The link's target does not exist, so a check that follows links finds nothing, yet the name
    // is taken and creation has to fail.
    ASSERT_TRUE(link("gone", "dangling"));
    struct Case {
        ZBStringW path;
        bool result;
        std::string made;   // a directory that must exist afterwards
    } cases[] = {
        {w("x/y/z"), true, "x/y/z"},
        {w("there"), true, "there"},
        {w("t/") , true, "t"},
        {w("u/v//"), true, "u/v"},
        {ZBStringW(L"/"), true, ""},
        {w("f"), false, ""},
        {w("f/below"), false, ""},
        // Something that is no directory already has the name.
        {w("fifo"), false, ""},
        {w("dangling"), false, ""},
        {ZBStringW(), false, ""},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(CSDirectory::CreateDirectory(c.path), c.result) << zbText(c.path);
        // An empty name marks a case with no directory to look for, as with the refused paths and
        // the root.
        if (!c.made.empty()) {
            struct stat status;
            EXPECT_TRUE(stat(dir_.file(c.made).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) << c.made;
        }
    }
    EXPECT_TRUE(dir_.exists("x/y"));
    enterDir();
    EXPECT_TRUE(CSDirectory::CreateDirectory(ZBStringW(L"rel/a")));
    EXPECT_TRUE(dir_.exists("rel/a"));
}

TEST_F(CSDirectoryTest, CreateDirectoryStopsAtOverlongNames)
{
    // Five levels of at most 250 characters; the fourth ends at exactly 1024
    // characters and is made, the fifth is longer and is not.
    int first = 1024 - static_cast<int>(dir_.path().size()) - 1 - 3 * 251;
    ASSERT_GT(first, 0);
    std::string path;
    std::vector<std::string> levels;
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        path += (path.empty() ? std::string(first, c) : "/" + std::string(250, c));
        levels.push_back(path);
    }
    ASSERT_EQ(dir_.file(levels[3]).size(), 1024u);
    // The call reports failure for the whole path but does not take back the four levels it has
    // already made.
    EXPECT_FALSE(CSDirectory::CreateDirectory(w(levels[4])));
    EXPECT_TRUE(dir_.exists(levels[3]));
    EXPECT_FALSE(dir_.exists(levels[4]));
}

TEST_F(CSDirectoryTest, CreateDirectoryRefusedToAnotherUser)
{
    // Others may enter and read the directory but not write to it, so the refusal comes from
    // creating "x" and not from reaching its parent.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ZBStringW path = w("x/y");
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    // The lambda negates the result, so 1 means creation was refused; a negative value means the
    // switch of user was not possible.
    int held = zbRunAsNobody([&] { return !CSDirectory::CreateDirectory(path); });
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to nobody";
    EXPECT_EQ(held, 1);
    EXPECT_FALSE(dir_.exists("x"));
}

// --- Listings -------------------------------------------------------------------------------

TEST_F(CSDirectoryTest, ListingsByFlags)
{
    makeTree();
    std::wstring a = p("a.txt"), sub = p("sub"), b = p("sub/b.txt");
    struct Case {
        bool files;
        bool directories;
        bool recursive;
        PathSet top;        // in reading order, as a set
        Paths below;        // after the top entries, in order
        Paths records;      // the record listing, when it differs
        bool recordsDiffer;
    } cases[] = {
        {true, true, true, {a, sub}, {b}, {}, false},
        {true, false, true, {a}, {b}, {a}, true},   // no record, no recursion
        {false, true, true, {sub}, {}, {}, false},
        {true, true, false, {a, sub}, {}, {}, false},
        {true, false, false, {a}, {}, {}, false},
        {false, false, true, {}, {}, {}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << c.directories << c.recursive);
        CSList<ZBStringW> names;
        // An entry already in the list must stay in front, which shows that listings append and do
        // not clear.
        ASSERT_TRUE(names.Add(ZBStringW(L"before")));
        EXPECT_TRUE(CSDirectory::GetFileSystemEntries(names, w(), c.files, c.directories, c.recursive, nullptr, 0));
        Paths listed = textsOf(names);
        // This has to be fatal: the iterator ranges below would run past the end of a shorter
        // list.
        ASSERT_EQ(listed.size(), 1 + c.top.size() + c.below.size());
        EXPECT_EQ(listed[0], L"before");
        // The top entries may come in either order, but entries of a subdirectory must follow
        // after them. With files alone, the name listing still descends into sub without naming
        // it, while the record listing stops at a.txt.
        EXPECT_EQ(PathSet(listed.begin() + 1, listed.begin() + 1 + c.top.size()), c.top);
        EXPECT_EQ(Paths(listed.begin() + 1 + c.top.size(), listed.end()), c.below);

        EntryList records;
        EXPECT_TRUE(CSDirectory::GetFileEntries(records, w(), c.files, c.directories, c.recursive, nullptr, 0));
        if (c.recordsDiffer)
            EXPECT_EQ(textsOf(records), c.records);
        else
            EXPECT_EQ(textsOf(records), Paths(listed.begin() + 1, listed.end()));
    }
}

TEST_F(CSDirectoryTest, ListingsOfWhatIsNoDirectory)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    for (ZBStringW path : {w("missing"), w("f"), ZBStringW(L"file:x"), ZBStringW()}) {
        CSList<ZBStringW> names;
        EntryList records;
        EXPECT_FALSE(CSDirectory::GetFileSystemEntries(names, path, true, true, true, nullptr, 0)) << zbText(path);
        EXPECT_FALSE(CSDirectory::GetFileEntries(records, path, true, true, true, nullptr, 0)) << zbText(path);
        EXPECT_FALSE(CSDirectory::InternalGetFileSystemEntries(names, path, true, true, true, nullptr, 0));
        EXPECT_EQ(names.Count() + records.Count(), 0);
    }
    enterDir();
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_TRUE(dir_.write("d/g", "x"));
    CSList<ZBStringW> names;
    EXPECT_TRUE(CSDirectory::InternalGetFileSystemEntries(names, ZBStringW(L"d"), true, true, true, nullptr, 0));
    // The relative argument is made absolute from the working directory, which the system reports
    // with links resolved, hence resolved() and not path().
    EXPECT_EQ(textsOf(names), (Paths{zbText(ZBStringW(dir_.resolved().c_str())) + L"/d/g"}));
}

TEST_F(CSDirectoryTest, RecordsCarrySizesAndTimes)
{
    ASSERT_TRUE(dir_.write("five", "12345"));
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_TRUE(link("d", "dirlink"));
    ASSERT_TRUE(link("gone", "dangling"));
    // Access time first, then modification time: different values reveal a mix-up of the two.
    struct utimbuf times = {20, 10};
    ASSERT_EQ(utime(dir_.file("five").c_str(), &times), 0);
    ASSERT_EQ(utime(dir_.file("d").c_str(), &times), 0);
    EntryList records;
    // Not recursive, so d is not read and its access time stays at 20.
    ASSERT_TRUE(CSDirectory::GetFileEntries(records, w(), true, true, false, nullptr, 0));
    ASSERT_EQ(records.Count(), 4);
    struct Expected {
        bool isDirectory;
        int64_t size;
        int64_t write;
        int64_t access;
    };
    // Record times count 100 ns units from 1601, unlike the ticks of CSDateTime. 1970 lies at
    // 116444736000000000, and ten seconds add 100000000.
    const int64_t at10 = 116444736100000000, at20 = 116444736200000000;
    for (int i = 0; i < records.Count(); ++i) {
        CSDirectory::GetFileEntry const& r = *records[i];
        // Cuts off the top directory and the separator after it.
        std::wstring name = zbText(r.path).substr(p("").size() + 1);
        // The remaining case covers both d and dirlink: a link to a directory reports its target's
        // kind and times. A dangling link is listed as a file with size and times of zero.
        Expected e = name == L"five"      ? Expected{false, 5, at10, at20}
                     : name == L"dangling" ? Expected{false, 0, 0, 0}
                                           : Expected{true, 0, at10, at20};
        SCOPED_TRACE(name);
        EXPECT_EQ(r.isDirectory, e.isDirectory);
        EXPECT_EQ(r.size, e.size);
        EXPECT_EQ(r.lastWriteTime, e.write);
        EXPECT_EQ(r.creationTime, e.write);
        EXPECT_EQ(r.lastAccessTime, e.access);
    }
}

TEST_F(CSDirectoryTest, CancellationCallback)
{
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(dir_.write("f" + std::to_string(i), "x"));

    // Stopping at once leaves the lists as they were.
    g_onCancelCheck = [](int) { return 1; };
    CSList<ZBStringW> names;
    EntryList records;
    ASSERT_TRUE(names.Add(ZBStringW(L"before")));
    EXPECT_FALSE(CSDirectory::GetFileSystemEntries(names, w(), true, true, true, cancelCheck, 0));
    EXPECT_FALSE(CSDirectory::GetFileEntries(records, w(), true, true, true, cancelCheck, 0));
    EXPECT_EQ(textsOf(names), (Paths{L"before"}));
    EXPECT_EQ(records.Count(), 0);

    // The callback sees the user value, and is asked only while the count of
    // appended entries is a multiple of 32.
    CSList<ZBStringW> counted;
    EntryList countedRecords;
    for (bool recordsListing : {false, true}) {
        SCOPED_TRACE(recordsListing ? "records" : "names");
        std::vector<int> seen;
        g_onCancelCheck = [&](int user) {
            int appended = recordsListing ? countedRecords.Count() : counted.Count();
            // A wrong user value is recorded as -1, which then turns up in the set compared below.
            seen.push_back(user == 77 ? appended : -1);
            return 0;
        };
        EXPECT_TRUE(recordsListing
                        ? CSDirectory::GetFileEntries(countedRecords, w(), true, true, true, cancelCheck, 77)
                        : CSDirectory::GetFileSystemEntries(counted, w(), true, true, true, cancelCheck, 77));
        EXPECT_EQ(std::set<int>(seen.begin(), seen.end()), (std::set<int>{0, 32, 64}));
        // Before the first read and after the 32nd and 64th entry at least;
        // also before the reads of "." and ".." while the count stays put.
        EXPECT_GE(seen.size(), 3u);
    }
    EXPECT_EQ(counted.Count(), 70);
    EXPECT_EQ(countedRecords.Count(), 70);

    // Stopping at the second multiple keeps the first 32.
    g_onCancelCheck = [&](int) { return names.Count() == 33 ? 1 : 0; };
    EXPECT_FALSE(CSDirectory::GetFileSystemEntries(names, w(), true, true, true, cancelCheck, 0));
    EXPECT_EQ(names.Count(), 33);
    g_onCancelCheck = [&](int) { return records.Count() == 32 ? 1 : 0; };
    EXPECT_FALSE(CSDirectory::GetFileEntries(records, w(), true, true, true, cancelCheck, 0));
    EXPECT_EQ(records.Count(), 32);
}

TEST_F(CSDirectoryTest, UnreadableSubdirectoryDoesNotFailTheListing)
{
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir_.mkdir("open"));
    ASSERT_TRUE(dir_.write("open/f", "x"));
    ASSERT_TRUE(dir_.mkdir("closed"));
    ASSERT_TRUE(dir_.write("closed/g", "x"));
    // Mode 0700 keeps nobody out of closed, so its name is listed but closed/g is not, and the
    // call as a whole must still return true.
    ASSERT_EQ(chmod(dir_.file("closed").c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir_.file("open").c_str(), 0755), 0);
    ZBStringW top = w();
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    PathSet expected{p("open"), p("closed"), p("open/f")};
    int held = zbRunAsNobody([&] {
        CSList<ZBStringW> names;
        return CSDirectory::GetFileSystemEntries(names, top, true, true, true, nullptr, 0)
               && setOf(textsOf(names)) == expected;
    });
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to nobody";
    EXPECT_EQ(held, 1);
}

TEST_F(CSDirectoryTest, LinksBackUpTheTreeAreListedButNotEntered)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_TRUE(link(".", "a"));
    ASSERT_TRUE(link(".", "b"));
    ASSERT_TRUE(dir_.mkdir("d1"));
    ASSERT_TRUE(dir_.mkdir("d2"));
    ASSERT_TRUE(link("../d2", "d1/l2"));
    ASSERT_TRUE(link("../d1", "d2/l1"));
    // a and b lead to the top directory itself and are not entered. d1/l2 leads to d2, which is
    // not on the way down, so it is entered and shows l1; that one leads back to d1 and ends the
    // descent. The other side mirrors this.
    PathSet expected{p("f"), p("a"), p("b"), p("d1"), p("d2"), p("d1/l2"), p("d1/l2/l1"), p("d2/l1"), p("d2/l1/l2")};

    CSList<ZBStringW> names;
    EXPECT_TRUE(CSDirectory::GetFileSystemEntries(names, w(), true, true, true, nullptr, 0));
    // A path listed twice would vanish in the set, so the number is compared too.
    EXPECT_EQ(textsOf(names).size(), expected.size());
    EXPECT_EQ(setOf(textsOf(names)), expected);

    EntryList records;
    EXPECT_TRUE(CSDirectory::GetFileEntries(records, w(), true, true, true, nullptr, 0));
    EXPECT_EQ(textsOf(records).size(), expected.size());
    EXPECT_EQ(setOf(textsOf(records)), expected);

    std::wstring text = zbText(CSDirectory::GetListing(w()));
    EXPECT_NE(text.find(L"  d1/l2/l1/\n"), std::wstring::npos) << text;
}

TEST_F(CSDirectoryTest, SubdirectoriesAreEnteredUnderTheirOwnNames)
{
    // Made absolute once more, these names would lose trailing dots and
    // spaces, "..." would become the parent, and a name ending in ':' or '\'
    // would swallow the separator after it.
    std::string names[] = {"sub.", "sub ", "...", "x:", "y\\"};
    PathSet expected;
    for (std::string const& name : names) {
        ASSERT_TRUE(dir_.mkdir(name));
        ASSERT_TRUE(dir_.write(name + "/in", "x"));
        expected.insert(p(name));
        expected.insert(p(name + "/in"));
    }
    CSList<ZBStringW> listed;
    EXPECT_TRUE(CSDirectory::GetFileSystemEntries(listed, w(), true, true, true, nullptr, 0));
    EXPECT_EQ(setOf(textsOf(listed)), expected);
    EXPECT_EQ(textsOf(listed).size(), expected.size());
    EntryList records;
    EXPECT_TRUE(CSDirectory::GetFileEntries(records, w(), true, true, true, nullptr, 0));
    EXPECT_EQ(setOf(textsOf(records)), expected);
}

// --- The text listing -------------------------------------------------------------------------

TEST_F(CSDirectoryTest, ListingOfWhatIsNoDirectory)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    for (std::string name : {"missing", "f"}) {
        // The argument ends in a slash but the heading shows the path without it.
        std::wstring expected = L"Listing \"" + p(name) + L"\" :\nDirectory does not exist\n";
        EXPECT_EQ(zbText(CSDirectory::GetListing(w(name) + L"/")), expected) << name;
    }
    // Paths of these two forms give an empty text, without even the heading.
    EXPECT_EQ(zbText(CSDirectory::GetListing(ZBStringW(L"file:x"))), L"");
    EXPECT_EQ(zbText(CSDirectory::GetListing(ZBStringW())), L"");
}

TEST_F(CSDirectoryTest, ListingLines)
{
    KLV_EXPECT_IN_FRESH_PROCESS(leapDayListing(dir_));
}
