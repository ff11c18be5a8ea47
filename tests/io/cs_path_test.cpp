/*
 * Checks how CSPath normalizes, completes, splits and joins paths, mostly through tables that pair
 * an input with the expected text. Tests whose results depend on the current directory use the
 * CSPathCwd fixture, which moves into a known place first; the others work on the text alone.
 * Several tests compare character pointers instead of text, to show that an unchanged path shares
 * its buffer. Outputs are filled with a marker where a refused call must not write to them.
 */
#include "io/cs_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

// Runs a test inside a fresh directory reached by a known path, and puts the
// current directory back afterwards.
class CSPathCwd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(saved_.ok());
        // The system reports the current directory with symbolic links resolved, so expected
        // results are built on the resolved path. The extra level u gives "../x" a known parent to
        // land in.
        real_ = dir_.resolved();
        ASSERT_FALSE(real_.empty());
        ASSERT_TRUE(dir_.mkdir("u"));
        ASSERT_EQ(chdir((real_ + "/u").c_str()), 0);
    }
    void TearDown() override { ASSERT_TRUE(saved_.restore()); }

    // The resolved temporary directory as a wide text: the current directory
    // is <home>/u.
    std::wstring home() const { return zbText(ZBStringW(real_.c_str())); }

    ZBTempDir dir_;
    ZBSavedCwd saved_;
    std::string real_;
};

} // namespace

// --- NormalizePath ------------------------------------------------------------------

TEST(CSPath, NormalizeRelative)
{
    // Separators become single slashes, and dots and blanks at the end of a name go: "a/b. /c"
    // gives "a/b/c". "." and ".." are kept, not resolved, and longer runs of dots shrink to "..".
    // A blank before a name stays, but a part mixing dots and blanks, such as " ." or ". .", is
    // refused.
    struct Case {
        wchar_t const* path;
        wchar_t const* result; // null: rejected
    } cases[] = {
        {L"a\\b//c", L"a/b/c"},
        {L"a/./b", L"a/./b"},
        {L"a/../b", L"a/../b"},
        {L"a/.../b", L"a/../b"},
        {L"a/b. /c", L"a/b/c"},
        {L"a/ b", L"a/ b"},
        {L"a/  /b", L"a/b"},
        {L"a/", L"a/"},
        {L"/", L"/"},
        {L"//a", L"/a"},
        {L" //s/x", L"//s/x"},
        {L".a/ b.c", L".a/ b.c"},
        {L"a/b..", L"a/b"},
        {L"a/..", L"a/.."},
        {L"a/....", L"a/.."},
        {L"a/. ", L"a/."},
        {L"a/b  ", L"a/b"},
        {L"a/   ", L"a/"},
        {L"\\\\srv\\x", L"/srv/x"},
        {L"", nullptr},
        {L"   ", nullptr},
        {L"a/. ./b", nullptr},
        {L"a/ ./b", nullptr},
        {L"a/ .", nullptr},
    };
    for (auto const& c : cases) {
        // The marker shows that a rejected path leaves the output as it was.
        ZBStringW result(L"untouched");
        bool ok = CSPath::NormalizePath(ZBStringW(c.path), result, false);
        EXPECT_EQ(ok, c.result != nullptr) << c.path;
        EXPECT_EQ(zbText(result), c.result ? c.result : L"untouched") << c.path;
    }
}

TEST(CSPath, NormalizeRelativeSharesAnUnchangedPath)
{
    ZBStringW path(L"a/b/c.txt");
    ZBStringW result;
    ASSERT_TRUE(CSPath::NormalizePath(path, result, false));
    EXPECT_EQ(result.getChars(), path.getChars());
}

TEST(CSPath, NormalizeLengthLimit)
{
    // 1023 characters fit; one more, wherever it comes from, does not.
    ZBStringW fits(L'a', CSPath::kMaxPath);
    ZBStringW result;
    EXPECT_TRUE(CSPath::NormalizePath(fits, result, false));
    EXPECT_EQ(result.getLength(), CSPath::kMaxPath);

    ZBStringW tooLong(L'a', CSPath::kMaxPath + 1);
    EXPECT_FALSE(CSPath::NormalizePath(tooLong, result, false));

    // The final slash is character 1024. With "/.." below, 1022 + 3 makes 1025.
    ZBStringW slashLast = ZBStringW(L'a', CSPath::kMaxPath) + L"/";
    EXPECT_FALSE(CSPath::NormalizePath(slashLast, result, false));

    ZBStringW dotsLast = ZBStringW(L'a', CSPath::kMaxPath - 1) + L"/..";
    EXPECT_FALSE(CSPath::NormalizePath(dotsLast, result, false));

    // Collapsing brings a long input under the limit.
    ZBStringW collapsing = ZBStringW(L'a', 1000) + ZBStringW(L'/', 500) + L"b";
    // The limit applies to the result: 1000 + 500 + 1 characters go in, but the 500 slashes become
    // one and 1002 come out.
    EXPECT_TRUE(CSPath::NormalizePath(collapsing, result, false));
    EXPECT_EQ(result.getLength(), 1002);

    EXPECT_FALSE(CSPath::NormalizePath(ZBStringW(L'a', 1100), result, true));
}

TEST_F(CSPathCwd, NormalizeFull)
{
    // With true as the last argument the result is also made absolute. This mode refuses "http:",
    // "file:" and a leading double backslash, which the relative mode turns into "/srv/x". The
    // scheme is matched by case, so "HTTP:x" is an ordinary name.
    struct Case {
        wchar_t const* path;
        std::wstring result; // empty: rejected
    } cases[] = {
        {L"HTTP:x", home() + L"/u/HTTP:x"},
        {L"x  \t", home() + L"/u/x"},
        {L"http:x", L""},
        {L"file:/x", L""},
        {L"\\\\srv\\x", L""},
        {L"\\x", L"/x"},
        {L"a. /b", home() + L"/u/a/b"},
        {L"  ", L""},
    };
    for (auto const& c : cases) {
        ZBStringW result(L"untouched");
        bool ok = CSPath::NormalizePath(ZBStringW(c.path), result, true);
        EXPECT_EQ(ok, !c.result.empty()) << c.path;
        EXPECT_EQ(zbText(result), c.result.empty() ? L"untouched" : c.result) << c.path;
    }
}

// --- GetFullPathName and GetFullPath ------------------------------------------------------

TEST_F(CSPathCwd, GetFullPath)
{
    std::wstring parent = home();
    std::wstring grand = parent.substr(0, parent.rfind(L'/'));
    // For a parent directly below the root, such as "/tmp", the cut leaves nothing, yet "../.."
    // has to give "/".
    if (grand.empty())
        grand = L"/";
    // Here ".." is resolved as text and stops at the root: "/../../x" gives "/x". A trailing
    // separator goes, except for the root itself.
    struct Case {
        wchar_t const* path;
        std::wstring result;
    } cases[] = {
        {L"a/b", parent + L"/u/a/b"},
        {L"a/../b", parent + L"/u/b"},
        {L"../x", parent + L"/x"},
        {L"../..", grand},
        {L".", parent + L"/u"},
        {L"/a/b/", L"/a/b"},
        {L"/a/b/..", L"/a"},
        {L"/a/..", L"/"},
        {L"/a/b/../../..", L"/"},
        {L"/a/./b", L"/a/b"},
        {L"/a/././b", L"/a/./b"},
        {L"/..", L"/"},
        {L"/../../x", L"/x"},
        {L"/a/.", L"/a"},
        {L"/.", L"/"},
        {L"\\a\\b\\..\\c", L"/a/c"},
    };
    for (auto const& c : cases) {
        bool ok = false;
        ZBStringW full = CSPath::GetFullPath(ZBStringW(c.path), &ok);
        EXPECT_TRUE(ok) << c.path;
        EXPECT_EQ(zbText(full), c.result) << c.path;
    }

    // ok starts as true here and as false in the loop, so the call has to set it in both
    // directions. A rejected path comes back as the same buffer.
    bool ok = true;
    ZBStringW rejected(L"http:x");
    ZBStringW same = CSPath::GetFullPath(rejected, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(same.getChars(), rejected.getChars());
    EXPECT_EQ(zbText(CSPath::GetFullPath(ZBStringW(L"/q"), nullptr)), L"/q");
}

TEST(CSPath, GetFullPathNameBufferProtocol)
{
    // When the text does not fit, the return value is the capacity needed, terminator included,
    // and the buffer stays untouched: 8 for "/abc/de". When it fits, it is the length without the
    // terminator: 7. A value below the capacity therefore means success, except 0, which means
    // failure.
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    // '/abc/de' is 7 characters: a capacity of 7 is one short.
    EXPECT_EQ(CSPath::GetFullPathName(L"/abc/de/", 7, buffer), 8);
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(CSPath::GetFullPathName(L"/abc/de/", 8, buffer), 7);
    EXPECT_EQ(std::wstring(buffer), L"/abc/de");
    EXPECT_EQ(CSPath::GetFullPathName(L"/x", 0, nullptr), 3);
    EXPECT_EQ(CSPath::GetFullPathName(nullptr, 8, buffer), 0);
}

TEST_F(CSPathCwd, GetFullPathNameFailsInADeepDirectory)
{
    std::string level(100, 'n');
    // Six levels add 606 characters to the current directory. A relative name then fails because
    // it has to be joined to that directory, while "/x" does not need it.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(mkdir(level.c_str(), 0777), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
    }
    wchar_t buffer[16];
    EXPECT_EQ(CSPath::GetFullPathName(L"x", 16, buffer), 0);
    EXPECT_EQ(CSPath::GetFullPathName(L"/x", 16, buffer), 2);
    bool ok = true;
    CSPath::GetFullPath(ZBStringW(L"x"), &ok);
    EXPECT_FALSE(ok);
}

// --- Roots and directory names ---------------------------------------------------------

TEST(CSPath, RootsAndUNC)
{
    EXPECT_EQ(CSPath::GetRootLength(ZBStringW(L"/a")), 1);
    EXPECT_EQ(CSPath::GetRootLength(ZBStringW(L"\\a")), 1);
    EXPECT_EQ(CSPath::GetRootLength(ZBStringW(L"a/b")), 0);
    EXPECT_EQ(CSPath::GetRootLength(ZBStringW()), 0);
    EXPECT_EQ(zbText(CSPath::GetPathRoot(ZBStringW(L"\\a\\b"))), L"/");
    EXPECT_EQ(zbText(CSPath::GetPathRoot(ZBStringW(L"a/b"))), L"");
    EXPECT_EQ(zbText(CSPath::GetPathRoot(ZBStringW(L"/ ./x"))), L"/");
    EXPECT_EQ(zbText(CSPath::Canonicalize(ZBStringW(L"a\\\\b"))), L"a/b");
    // NormalizePath refuses this path, and Canonicalize then gives it back as it came.
    EXPECT_EQ(zbText(CSPath::Canonicalize(ZBStringW(L"a/ ./b"))), L"a/ ./b");
    EXPECT_FALSE(CSPath::IsNotUNC(ZBStringW(L"\\\\srv")));
    EXPECT_TRUE(CSPath::IsNotUNC(ZBStringW(L"\\/srv")));
    EXPECT_TRUE(CSPath::IsNotUNC(ZBStringW(L"\\")));
    EXPECT_TRUE(CSPath::IsNotUNC(ZBStringW()));
}

TEST(CSPath, GetDirectoryName)
{
    // Cuts at the last separator and normalizes the rest, so "/a/b/" loses just its slash. The
    // root stays for "/prog", but the root itself and a bare name have no directory and give "".
    struct Case {
        wchar_t const* path;
        wchar_t const* result;
    } cases[] = {
        {L"/usr/local/bin/prog", L"/usr/local/bin"},
        {L"/prog", L"/"},
        {L"prog", L""},
        {L"/", L""},
        {L"", L""},
        {L"/a/b/", L"/a/b"},
        {L"a\\b\\c", L"a/b"},
        {L"/a/./b", L"/a/."},
        {L"/a. /b", L"/a"},
        {L"C:\\x\\y", L"C:/x"},
        {L"a/b", L"a"},
        {L"//", L""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(zbText(CSPath::GetDirectoryName(ZBStringW(c.path))), c.result) << c.path;
}

// --- File names and extensions --------------------------------------------------------

TEST(CSPath, GetFileName)
{
    // The name starts after the last separator or colon. For "/a/" that is index 3, the length of
    // the path, so the name is empty.
    struct Case {
        wchar_t const* path;
        wchar_t const* name;
        int index;
    } cases[] = {
        {L"/a/b.txt", L"b.txt", 3}, {L"a\\b", L"b", 2}, {L"C:x", L"x", 2},
        {L"plain", L"plain", 0},    {L"/a/", L"", 3},   {L"", L"", 0},
    };
    for (auto const& c : cases) {
        ZBStringW path(c.path);
        EXPECT_EQ(zbText(CSPath::GetFileName(path)), c.name) << c.path;
        // The table is plain ASCII, so an index into the narrow text equals one into the wide
        // text.
        ZBStringU8 narrow;
        narrow.appendWide(path.getChars(), path.getLength());
        EXPECT_EQ(zbText(CSPath::GetFileName(narrow)), zbText(ZBStringA(ZBStringW(c.name)))) << c.path;
        EXPECT_EQ(CSPath::GetFileNameIndex(narrow), c.index) << c.path;
    }
    ZBStringW plain(L"plain");
    EXPECT_EQ(CSPath::GetFileName(plain).getChars(), plain.getChars());
}

TEST(CSPath, Extensions)
{
    // The last dot of the file name counts; one in a directory, as in "/a.d/b", does not. A dot at
    // the very end gives no extension but is still dropped from the name, and ".profile" is all
    // extension.
    struct Case {
        wchar_t const* path;
        wchar_t const* extension;
        wchar_t const* withoutExtension;
    } cases[] = {
        {L"/a/b.txt", L".txt", L"b"},      {L"a.tar.gz", L".gz", L"a.tar"}, {L"/a/b.", L"", L"b"},
        {L"/a.d/b", L"", L"b"},            {L"/a/b.tar.gz", L".gz", L"b.tar"}, {L".profile", L".profile", L""},
        {L"C:.x", L".x", L""},             {L"", L"", L""},
    };
    for (auto const& c : cases) {
        ZBStringW path(c.path);
        EXPECT_EQ(zbText(CSPath::GetExtension(path)), c.extension) << c.path;
        EXPECT_EQ(CSPath::HasExtension(path), c.extension[0] != 0) << c.path;
        EXPECT_EQ(zbText(CSPath::GetFileNameWithoutExtension(path)), c.withoutExtension) << c.path;
    }
}

TEST(CSPath, ChangeExtension)
{
    // A null extension removes the dot as well, an empty one leaves it. The dot in front of a new
    // extension is optional, and an empty path stays empty.
    struct Case {
        wchar_t const* path;
        wchar_t const* extension;
        wchar_t const* result;
    } cases[] = {
        {L"/a/b.txt", L"png", L"/a/b.png"}, {L"/a/b.txt", L".png", L"/a/b.png"}, {L"/a/b.txt", nullptr, L"/a/b"},
        {L"/a/b.txt", L"", L"/a/b."},       {L"/a/b.", L"x", L"/a/b.x"},         {L"/a.d/b", L"x", L"/a.d/b.x"},
        {L"", L"png", L""},                 {L"C:.x", L"y", L"C:.y"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(zbText(CSPath::ChangeExtension(ZBStringW(c.path), c.extension)), c.result) << c.path;
}

// --- Combining and relative paths -----------------------------------------------------

TEST(CSPath, Combine)
{
    // The two calls differ when the second path is rooted or empty: Combine returns the rooted
    // second path or the first one, InternalCombine returns "". Neither normalizes, so "a/../b"
    // stays, and no slash is added after a colon or a backslash.
    struct Case {
        wchar_t const* first;
        wchar_t const* second;
        wchar_t const* combined;
        wchar_t const* internal;
    } cases[] = {
        {L"/opt/app", L"conf.ini", L"/opt/app/conf.ini", L"/opt/app/conf.ini"},
        {L"/opt/app/", L"x", L"/opt/app/x", L"/opt/app/x"},
        {L"C:", L"x", L"C:x", L"C:x"},
        {L"a\\", L"x", L"a\\x", L"a\\x"},
        {L"/a", L"/b", L"/b", L""},
        {L"/a", L"\\b", L"\\b", L""},
        {L"/a", L"", L"/a", L""},
        {L"", L"b", L"b", L"b"},
        {L"a", L"../b", L"a/../b", L"a/../b"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(zbText(CSPath::Combine(ZBStringW(c.first), ZBStringW(c.second))), c.combined)
            << c.first << L" + " << c.second;
        EXPECT_EQ(zbText(CSPath::InternalCombine(ZBStringW(c.first), ZBStringW(c.second))), c.internal)
            << c.first << L" + " << c.second;
    }
}

TEST(CSPath, MakeRelativePath)
{
    // The base is taken as a directory, and names are compared without regard to case. From
    // "/a/x/y/" to "/a/b/c.txt" the common part is "/a"; the two levels left in the base give
    // "../../", followed by "b/c.txt". The result is empty when the first names differ or when
    // just one of the paths is rooted.
    struct Case {
        wchar_t const* path;
        wchar_t const* base;
        wchar_t const* result;
    } cases[] = {
        {L"/a/b/c.txt", L"/a", L"b/c.txt"},
        {L"/a/b/c.txt", L"/a/x", L"../b/c.txt"},
        {L"/a/c.txt", L"/a/", L"c.txt"},
        {L"/A/B/c.txt", L"/a/b", L"c.txt"},
        {L"/a/b/c.txt", L"/a/x/y/", L"../../b/c.txt"},
        {L"x/y/f", L"x", L"y/f"},
        {L"x/y/f", L"q/y", L""},
        {L"/a/f", L"a", L""},
        {L"f.txt", L"/a", L""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(zbText(CSPath::MakeRelativePath(ZBStringW(c.path), ZBStringW(c.base))), c.result)
            << c.path << L" from " << c.base;
}
