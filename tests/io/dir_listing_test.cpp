/*
 * Lists scratch directories through a wide-character call and a UTF-8 call and checks which names
 * come back, then checks the disk usage reported for files. Each test builds its entries in a
 * fresh temporary directory, runs the listing and compares sorted names. The last argument of both
 * listing calls decides whether directories, including "." and "..", appear. A call that fails
 * must leave its output array empty, whether the path is bad or memory runs out.
 */
#include "io/dir_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/alloc_failure.h"
#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

template <class S>
auto sortedNames(ZBTOArray<S> const& entries)
{
    // Sorting is needed because the system returns directory entries in no fixed order.
    auto names = zbTexts(entries);
    std::sort(names.begin(), names.end());
    return names;
}

typedef std::vector<std::wstring> Wide;
typedef std::vector<std::string> Narrow;

class DirListing : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    ZBTempDir dir_;
};

} // namespace

TEST_F(DirListing, ListsFilesAndFiltersDirectories)
{
    ASSERT_TRUE(dir_.write("a.ttf", "x"));
    ASSERT_TRUE(dir_.write(".hidden", "x"));
    ASSERT_TRUE(dir_.mkdir("x.ttf"));
    ZBTOArray<ZBStringW> wide;
    ZBTOArray<ZBStringA> narrow;

    // The bare path, a trailing slash and a trailing backslash must list the same directory. The
    // arrays are reused on each pass, so the unchanged expected lists also show that a call
    // replaces old entries instead of appending.
    for (ZBStringW path : {dir_.wide(), dir_.wide() + L"/", dir_.wide() + L"\\"}) {
        EXPECT_TRUE(zbListDirectory(path, wide, false));
        EXPECT_EQ(sortedNames(wide), (Wide{L".hidden", L"a.ttf"}));
        EXPECT_TRUE(zbListDirectoryUTF8(path, narrow, false));
        EXPECT_EQ(sortedNames(narrow), (Narrow{".hidden", "a.ttf"}));
    }

    // With true as the last argument the directory x.ttf joins the list; its name ending had no
    // influence on the filtering above.
    EXPECT_TRUE(zbListDirectory(dir_.wide(), wide, true));
    EXPECT_EQ(sortedNames(wide), (Wide{L".", L"..", L".hidden", L"a.ttf", L"x.ttf"}));
    EXPECT_TRUE(zbListDirectoryUTF8(dir_.wide(), narrow, true));
    EXPECT_EQ(sortedNames(narrow), (Narrow{".", "..", ".hidden", "a.ttf", "x.ttf"}));
}

TEST_F(DirListing, EntriesAreTestedInsideTheListedDirectory)
{
    ASSERT_TRUE(dir_.mkdir("listed"));
    ASSERT_TRUE(dir_.mkdir("listed/sub"));
    ASSERT_TRUE(dir_.write("listed/a.ttf", "x"));
    // In the current directory the names mean the opposite.
    ASSERT_TRUE(dir_.mkdir("cwd"));
    ASSERT_TRUE(dir_.mkdir("cwd/a.ttf"));
    ASSERT_TRUE(dir_.write("cwd/sub", "x"));
    ZBSavedCwd saved;
    ASSERT_TRUE(saved.ok());
    // A listing that tested bare names against the current directory would take a.ttf for a
    // directory and sub for a file, and so return "sub" instead of "a.ttf".
    ASSERT_EQ(chdir(dir_.file("cwd").c_str()), 0);

    ZBTOArray<ZBStringW> wide;
    ZBTOArray<ZBStringA> narrow;
    EXPECT_TRUE(zbListDirectory(dir_.wide("listed"), wide, false));
    EXPECT_TRUE(zbListDirectoryUTF8(dir_.wide("listed"), narrow, false));
    ASSERT_TRUE(saved.restore());
    EXPECT_EQ(sortedNames(wide), (Wide{L"a.ttf"}));
    EXPECT_EQ(sortedNames(narrow), (Narrow{"a.ttf"}));
}

TEST_F(DirListing, EmptyDirectory)
{
    ZBTOArray<ZBStringW> wide;
    EXPECT_TRUE(zbListDirectory(dir_.wide(), wide, false));
    EXPECT_EQ(wide.count, 0);
    EXPECT_TRUE(zbListDirectory(dir_.wide(), wide, true));
    EXPECT_EQ(sortedNames(wide), (Wide{L".", L".."}));
}

TEST_F(DirListing, FailureLeavesNoEntries)
{
    ASSERT_TRUE(dir_.write("file", "x"));
    // "missing" does not exist, while "file" exists but cannot be opened as a directory.
    for (std::string name : {"missing", "file"}) {
        ZBTOArray<ZBStringW> wide;
        // The stale entry makes the zero count below meaningful: the failing call has to clear the
        // array itself.
        wide.append(ZBStringW(L"stale"));
        ZBTOArray<ZBStringA> narrow;
        narrow.append(ZBStringA(ZBStringW(L"stale")));
        EXPECT_FALSE(zbListDirectory(dir_.wide(name), wide, false)) << name;
        EXPECT_EQ(wide.count, 0) << name;
        EXPECT_FALSE(zbListDirectoryUTF8(dir_.wide(name), narrow, true)) << name;
        EXPECT_EQ(narrow.count, 0) << name;
    }
    ZBTOArray<ZBStringW> wide;
    EXPECT_FALSE(zbListDirectory(ZBStringW(), wide, true));
}

TEST_F(DirListing, NamesAreKeptWhole)
{
    ASSERT_TRUE(dir_.write("C:drive.ttf", "x"));
    ASSERT_TRUE(dir_.write("back\\slash.ttf", "x"));
    ASSERT_TRUE(dir_.write("\xC3\xA9t\xC3\xA9.ttf", "x"));
    // The byte FF can never occur in valid UTF-8, so this name has no exact wide form.
    ASSERT_TRUE(dir_.write("bad\xFF.ttf", "x"));
    ZBTOArray<ZBStringW> wide;
    EXPECT_TRUE(zbListDirectory(dir_.wide(), wide, false));
    // The undecodable byte turns into a single '?' in the wide list.
    EXPECT_EQ(sortedNames(wide), (Wide{L"C:drive.ttf", L"back\\slash.ttf", L"bad?.ttf", L"\u00E9t\u00E9.ttf"}));
    ZBTOArray<ZBStringA> narrow;
    EXPECT_TRUE(zbListDirectoryUTF8(dir_.wide(), narrow, false));
    // The narrow list keeps the FF byte unchanged, so that name can still be used to open the
    // file.
    EXPECT_EQ(sortedNames(narrow),
              (Narrow{"C:drive.ttf", "back\\slash.ttf", "bad\xFF.ttf", "\xC3\xA9t\xC3\xA9.ttf"}));
}

TEST_F(DirListing, DanglingLinks)
{
    // The link's target is never created, so following the link fails. The filtered wide list
    // keeps such an entry, the filtered narrow list drops it, and the unfiltered narrow list shows
    // it.
    ASSERT_EQ(symlink(dir_.file("gone").c_str(), dir_.file("dangling").c_str()), 0);
    ZBTOArray<ZBStringW> wide;
    ZBTOArray<ZBStringA> narrow;
    EXPECT_TRUE(zbListDirectory(dir_.wide(), wide, false));
    EXPECT_EQ(sortedNames(wide), (Wide{L"dangling"}));
    EXPECT_TRUE(zbListDirectoryUTF8(dir_.wide(), narrow, false));
    EXPECT_EQ(narrow.count, 0);
    EXPECT_TRUE(zbListDirectoryUTF8(dir_.wide(), narrow, true));
    EXPECT_EQ(sortedNames(narrow), (Narrow{".", "..", "dangling"}));
}

TEST_F(DirListing, OutOfMemoryGivesTheWholeListOrNothing)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(dir_.write("f" + std::to_string(i), "x"));
    ZBTOArray<ZBStringW> full;
    ASSERT_TRUE(zbListDirectory(dir_.wide(), full, false));
    ASSERT_EQ(full.count, 20);
    ZBStringW path = dir_.wide();
    // Raising the allowance one step at a time moves the failure through successive allocations of
    // a listing.
    for (int allowed = 0; allowed < 200; ++allowed) {
        ZBTOArray<ZBStringW> wide;
        ZBTOArray<ZBStringA> narrow;
        bool wideListed, narrowListed;
        {
            // The inner scope ends the induced failure before the checks below, which may need
            // memory themselves.
            ZBAllocFailure failure(allowed);
            wideListed = zbListDirectory(path, wide, false);
        }
        {
            ZBAllocFailure failure(allowed);
            narrowListed = zbListDirectoryUTF8(path, narrow, false);
        }
        // A partial count such as 7 would fail here in either case: success requires all 20 names
        // and failure requires none.
        EXPECT_EQ(wide.count, wideListed ? 20 : 0) << allowed;
        EXPECT_EQ(narrow.count, narrowListed ? 20 : 0) << allowed;
    }
}

TEST_F(DirListing, DiskUsage)
{
    ASSERT_TRUE(dir_.write("small", "x"));
    struct stat status;
    ASSERT_EQ(stat(dir_.file("small").c_str(), &status), 0);
    // The st_blocks field counts units of 512 bytes, whatever block size the file system uses.
    EXPECT_EQ(zbGetFileDiskUsage(dir_.wide("small")), int64_t(status.st_blocks) * 512);
    EXPECT_GT(zbGetFileDiskUsage(dir_.wide("small")), 1);

    int fd = open(dir_.file("sparse").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Extending by ftruncate writes no data, so the length becomes 67108864 bytes while the
    // allocated space stays below that.
    ASSERT_EQ(ftruncate(fd, 64 << 20), 0);
    close(fd);
    EXPECT_LT(zbGetFileDiskUsage(dir_.wide("sparse")), int64_t(64) << 20);

    EXPECT_EQ(zbGetFileDiskUsage(dir_.wide("missing")), 0);
    EXPECT_EQ(zbGetFileDiskUsage(ZBStringW()), 0);
    // The path is taken as given: a file with a trailing separator is no file.
    EXPECT_EQ(zbGetFileDiskUsage(dir_.wide("small") + L"/"), 0);
}
