#include "io/cs_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/fresh_process.h"
#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

// The temporary directory is looked up once per process, so every case runs
// in a fresh process that sets TMPDIR first; the checks print what went
// wrong to standard error.

namespace {

// GetTempPath with TMPDIR set to value (unset for null) gives expected.
bool tempPathIs(char const* value, std::string const& expected)
{
    if (value)
        setenv("TMPDIR", value, 1);
    else
        unsetenv("TMPDIR");
    int length = -1;
    std::wstring found = CSPath::GetTempPath(&length);
    std::wstring wanted = zbText(ZBStringW(expected.c_str()));
    if (found == wanted && length == static_cast<int>(wanted.size()))
        return true;
    fprintf(stderr, "TMPDIR %s: got \"%ls\" (%d), expected \"%ls\"\n", value ? value : "(unset)", found.c_str(),
            length, wanted.c_str());
    return false;
}

// The first answer stays, whatever TMPDIR says later.
bool firstAnswerStays(std::string const& first, std::string const& second)
{
    setenv("TMPDIR", first.c_str(), 1);
    int length = 0;
    wchar_t const* before = CSPath::GetTempPath(&length);
    std::wstring text = before;
    setenv("TMPDIR", second.c_str(), 1);
    int lengthAfter = 0;
    wchar_t const* after = CSPath::GetTempPath(&lengthAfter);
    bool ok = after == before && lengthAfter == length && text == after
              && text == zbText(ZBStringW(first.c_str())) && CSPath::GetTempPath(nullptr) == before;
    if (!ok)
        fprintf(stderr, "before \"%ls\", after \"%ls\"\n", text.c_str(), after);
    return ok;
}

// True when name is start followed by 16 characters of [a-z0-9].
bool isTempName(std::string const& name, std::string const& start)
{
    if (name.size() != start.size() + 16 || name.compare(0, start.size(), start) != 0)
        return false;
    for (size_t i = start.size(); i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Two names from GetTempFileName are start and 16 random characters, and
// differ.
bool tempNamesAre(wchar_t const* prefix, std::string const& start)
{
    unsetenv("TMPDIR");
    std::string first = zbText(ZBStringA(CSPath::GetTempFileName(prefix)));
    std::string second = zbText(ZBStringA(CSPath::GetTempFileName(prefix)));
    bool ok = isTempName(first, start) && isTempName(second, start) && first != second;
    if (!ok)
        fprintf(stderr, "names \"%s\", \"%s\", expected %s and 16 characters\n", first.c_str(), second.c_str(),
                start.c_str());
    return ok;
}

class TempPaths : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    ZBTempDir dir_;
};

} // namespace

TEST_F(TempPaths, WithoutTmpdir)
{
    KLV_EXPECT_IN_FRESH_PROCESS(tempPathIs(nullptr, "/tmp"));
}

TEST_F(TempPaths, ExistingDirectoryWithoutItsTrailingSlash)
{
    std::string path = dir_.path();
    KLV_EXPECT_IN_FRESH_PROCESS(tempPathIs((path + "/").c_str(), path));
}

TEST_F(TempPaths, RelativeDirectoryMadeAbsolute)
{
    ASSERT_TRUE(dir_.mkdir("t"));
    ZBSavedCwd saved;
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    std::string expected = dir_.resolved() + "/t";
    KLV_EXPECT_IN_FRESH_PROCESS(tempPathIs("./t", expected));
    EXPECT_TRUE(saved.restore());
}

TEST_F(TempPaths, UnusableValuesGiveTmp)
{
    ASSERT_TRUE(dir_.write("file", "x"));
    std::string file = dir_.file("file");
    std::string missing = dir_.file("missing");
    // An existing directory whose path is longer than 1024 characters: kept
    // in part, it would name another directory.
    std::string deep = dir_.path();
    while (deep.size() <= 1100) {
        deep += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
    }
    for (std::string value : {std::string(), missing, file, deep})
        KLV_EXPECT_IN_FRESH_PROCESS(tempPathIs(value.c_str(), "/tmp"));
}

TEST_F(TempPaths, LaterChangesOfTmpdirChangeNothing)
{
    ASSERT_TRUE(dir_.mkdir("other"));
    std::string first = dir_.path();
    std::string second = dir_.file("other");
    KLV_EXPECT_IN_FRESH_PROCESS(firstAnswerStays(first, second));
}

TEST_F(TempPaths, FileNames)
{
    KLV_EXPECT_IN_FRESH_PROCESS(tempNamesAre(L"report_file", "/tmp/report_f") && tempNamesAre(L"ab", "/tmp/ab")
                                && tempNamesAre(L"", "/tmp/") && tempNamesAre(nullptr, "/tmp/"));
}
