/*
 * Checks the path helpers on plain strings, without creating any file. Many of the tests run a
 * table of paths through one function and print the path of a row that fails. Where a function
 * must overwrite its outputs they start as "old", so an output left unset shows as a mismatch.
 * Slash and backslash both count as separators throughout.
 */
#include "io/path_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/string_probe.h"

// --- Native form ---------------------------------------------------------------

TEST(PathFunctions, NativeFormHasSlashesAndUtf8)
{
    // Characters outside ASCII take several bytes: U+00E9 becomes C3 A9, and U+20AC below becomes
    // E2 82 AC.
    EXPECT_EQ(zbText(zbPathToUTF8(ZBStringW(L"C:\\fonts\\\u00E9t\u00E9.ttf"))), "C:/fonts/\xC3\xA9t\xC3\xA9.ttf");
    EXPECT_EQ(zbText(zbPathToUTF8(ZBStringW(L"/a/\u20AC"))), "/a/\xE2\x82\xAC");
    EXPECT_TRUE(zbPathToUTF8(ZBStringW()).isEmpty());
}

// --- Splitting -----------------------------------------------------------------

TEST(PathFunctions, SplitPath)
{
    // In each row the four parts joined give the path back. The result is false when the name is
    // empty, as in /usr/lib/, or when a drive is present but is not one character and a colon, as
    // in abc:/dir/x.swf; the parts are filled in all the same. A dot starts an extension only in
    // the last component and not as its first character, so a.b/c and .profile have none.
    struct Case {
        wchar_t const* path;
        wchar_t const* drive;
        wchar_t const* directory;
        wchar_t const* name;
        wchar_t const* extension;
        bool result;
    } cases[] = {
        {L"C:/dir/file.txt", L"C:", L"/dir/", L"file", L".txt", true},
        {L"C:\\dir\\file.txt", L"C:", L"\\dir\\", L"file", L".txt", true},
        {L"/usr/lib/", L"", L"/usr/lib/", L"", L"", false},
        {L".profile", L"", L"", L".profile", L"", true},
        {L"file.", L"", L"", L"file", L".", true},
        {L"abc:/dir/x.swf", L"abc:", L"/dir/", L"x", L".swf", false},
        {L":x.txt", L":", L"", L"x", L".txt", false},
        {L"", L"", L"", L"", L"", false},
        {L"a.b/c", L"", L"a.b/", L"c", L"", true},
        {L"dir\\sub/x.tar.gz", L"", L"dir\\sub/", L"x.tar", L".gz", true},
        {L"C:x", L"C:", L"", L"x", L"", true},
    };
    for (auto const& c : cases) {
        ZBStringW drive(L"old"), directory(L"old"), name(L"old"), extension(L"old");
        EXPECT_EQ(zbSplitPath(ZBStringW(c.path), drive, directory, name, extension), c.result) << c.path;
        EXPECT_EQ(zbText(drive), c.drive) << c.path;
        EXPECT_EQ(zbText(directory), c.directory) << c.path;
        EXPECT_EQ(zbText(name), c.name) << c.path;
        EXPECT_EQ(zbText(extension), c.extension) << c.path;
    }
}

TEST(PathFunctions, PartGetters)
{
    EXPECT_EQ(zbText(zbGetPathExtension(ZBStringW(L"a.b/c"))), L"");
    EXPECT_EQ(zbText(zbGetPathExtension(ZBStringW(L"font.TTF"))), L".TTF");
    EXPECT_EQ(zbText(zbGetPathFileTitle(ZBStringW(L"/x/report.kcs"))), L"report");
    // A failed split empties title and extension ...
    EXPECT_EQ(zbText(zbGetPathFileTitle(ZBStringW(L"abc:/x.swf"))), L"");
    EXPECT_EQ(zbText(zbGetPathExtension(ZBStringW(L"abc:/x.swf"))), L"");
    // ... but not the file name or the directory.
    EXPECT_EQ(zbText(zbGetPathFileName(ZBStringW(L"abc:/d/x.swf"))), L"x.swf");
    EXPECT_EQ(zbText(zbGetPathDirectory(ZBStringW(L"abc:/d/x.swf"))), L"abc:/d/");
    EXPECT_EQ(zbText(zbGetPathDirectory(ZBStringW(L"/usr/lib/"))), L"/usr/lib/");
    EXPECT_EQ(zbText(zbGetPathFileName(ZBStringW(L"/usr/lib/"))), L"");
}

TEST(PathFunctions, ChangeAndDefaultExtension)
{
    EXPECT_EQ(zbText(zbChangePathExtension(ZBStringW(L"dir/file.txt"), ZBStringW(L".bak"))), L"dir/file.bak");
    EXPECT_EQ(zbText(zbChangePathExtension(ZBStringW(L"dir/file"), ZBStringW(L".bak"))), L"dir/file.bak");
    // Without a file name there is nothing to carry an extension, so the path stays as it is.
    // zbSetDefaultExtension treats d/ the same way.
    EXPECT_EQ(zbText(zbChangePathExtension(ZBStringW(L""), ZBStringW(L".bak"))), L"");
    EXPECT_EQ(zbText(zbChangePathExtension(ZBStringW(L"dir/"), ZBStringW(L".bak"))), L"dir/");

    ZBStringW md(L"notes.md");
    zbSetDefaultExtension(md, ZBStringW(L".txt"));
    EXPECT_EQ(zbText(md), L"notes.md");
    ZBStringW bare(L"notes");
    zbSetDefaultExtension(bare, ZBStringW(L".txt"));
    EXPECT_EQ(zbText(bare), L"notes.txt");
    ZBStringW dir(L"d/");
    zbSetDefaultExtension(dir, ZBStringW(L".txt"));
    EXPECT_EQ(zbText(dir), L"d/");
}

TEST(PathFunctions, MakeAndCopyPath)
{
    EXPECT_EQ(zbText(zbMakePath(ZBStringW(L"C:"), ZBStringW(L"\\dir\\"), ZBStringW(L"f"), ZBStringW(L".txt"))),
              L"C:/dir/f.txt");
    // No separator is put between the parts: the directory d, given without its slash, runs into
    // the name.
    EXPECT_EQ(zbText(zbMakePath(ZBStringW(), ZBStringW(L"d"), ZBStringW(L"f"), ZBStringW())), L"df");
    ZBStringW path(L"/x/y");
    // Equal addresses show that the copy shares its characters with the original.
    EXPECT_EQ(zbCopyPath(path).getChars(), path.getChars());
}

// --- Tests and trimming -------------------------------------------------------

TEST(PathFunctions, IsRelativePath)
{
    // A drive alone is enough to make a path not relative, so C:x is not, though it has no
    // separator. An empty path counts as relative.
    struct Case {
        wchar_t const* path;
        bool relative;
    } cases[] = {
        {L"fonts/x.ttf", true}, {L"", true},     {L"x", true},     {L"/x", false},
        {L"\\x", false},        {L"C:x", false}, {L"/", false},    {L"./a", true},
    };
    for (auto const& c : cases)
        EXPECT_EQ(zbIsRelativePath(ZBStringW(c.path)), c.relative) << c.path;
}

TEST(PathFunctions, StripTrailingSeparators)
{
    // All trailing separators go, of either kind, so the root / becomes empty and can no longer be
    // told from an empty path.
    struct Case {
        wchar_t const* path;
        wchar_t const* result;
        bool changed;
    } cases[] = {
        {L"/", L"", true}, {L"a\\//", L"a", true}, {L"a/b", L"a/b", false}, {L"", L"", false},
    };
    for (auto const& c : cases) {
        ZBStringW path(c.path);
        EXPECT_EQ(zbStripTrailingSeparators(path), c.changed) << c.path;
        EXPECT_EQ(zbText(path), c.result) << c.path;
    }
}

// --- Normalising --------------------------------------------------------------

TEST(PathFunctions, NormalizeDirPath)
{
    // Each pair of separators shrinks to one in a single pass: two become one, but three or four
    // become two, so longer runs are not fully collapsed. A missing final slash is added, except
    // to an empty path, which would otherwise become the root.
    struct Case {
        wchar_t const* path;
        wchar_t const* result;
        bool changed;
    } cases[] = {
        {L"C:\\fonts", L"C:/fonts/", true}, {L"/a///b", L"/a//b/", true}, {L"/a////b/", L"/a//b/", true},
        {L"/a//b", L"/a/b/", true},         {L"/a/", L"/a/", false},      {L"", L"", false},
        {L"\\", L"/", true},                {L"a\\", L"a/", true},
    };
    for (auto const& c : cases) {
        ZBStringW path(c.path);
        EXPECT_EQ(zbNormalizeDirPath(path), c.changed) << c.path;
        EXPECT_EQ(zbText(path), c.result) << c.path;
    }
}

TEST(PathFunctions, SplitPathParts)
{
    // A leading separator gives an empty first part and trailing ones give a single empty last
    // part, so / alone gives two; doubled ones in the middle give none. With true,
    // zbSplitPathPartsEx leaves the empty parts out.
    struct Case {
        wchar_t const* path;
        std::vector<std::wstring> all;
        std::vector<std::wstring> nonEmpty;
    } cases[] = {
        {L"/a/b", {L"", L"a", L"b"}, {L"a", L"b"}},
        {L"a//b", {L"a", L"b"}, {L"a", L"b"}},
        {L"a/b/", {L"a", L"b", L""}, {L"a", L"b"}},
        {L"a/b//", {L"a", L"b", L""}, {L"a", L"b"}},
        {L"/", {L"", L""}, {}},
        {L"/a//b/", {L"", L"a", L"b", L""}, {L"a", L"b"}},
        {L"a\\b", {L"a", L"b"}, {L"a", L"b"}},
        {L"", {}, {}},
    };
    for (auto const& c : cases) {
        ZBTOArray<ZBStringW> all, nonEmpty;
        zbSplitPathParts(ZBStringW(c.path), all);
        zbSplitPathPartsEx(ZBStringW(c.path), nonEmpty, true);
        EXPECT_EQ(zbTexts(all), c.all) << c.path;
        EXPECT_EQ(zbTexts(nonEmpty), c.nonEmpty) << c.path;
    }
}

TEST(PathFunctions, SplitPathPartsAppends)
{
    ZBTOArray<ZBStringW> parts;
    // The output array is not cleared first, so a caller that reuses one keeps the earlier parts.
    parts.append(ZBStringW(L"kept"));
    zbSplitPathParts(ZBStringW(L"x/y"), parts);
    EXPECT_EQ(zbTexts(parts), (std::vector<std::wstring>{L"kept", L"x", L"y"}));
}

TEST(PathFunctions, NormalizePath)
{
    // In /a/./b/../c/ the single dot goes and the double dot takes b with it, which leaves /a/c/.
    // A double dot with nothing before it is dropped, even in a relative path: ../../x gives x. An
    // empty path gives /, whereas a/../ gives an empty result.
    struct Case {
        wchar_t const* path;
        wchar_t const* result;
    } cases[] = {
        {L"/a/./b/../c/", L"/a/c/"},
        {L"/../x", L"/x"},
        {L"a/b/..", L"a"},
        {L"", L"/"},
        {L"/", L"/"},
        {L"./a", L"a"},
        {L"x/../a", L"a"},
        {L"a/", L"a/"},
        {L"ab//", L"ab/"},
        {L"\\a\\b\\..\\c", L"/a/c"},
        {L"../../x", L"x"},
        // A trailing separator after components that all went away adds
        // nothing: the result keeps its kind.
        {L"/a/../", L"/"},
        {L"a/../", L""},
    };
    for (auto const& c : cases) {
        ZBStringW result(L"old");
        EXPECT_TRUE(zbNormalizePath(ZBStringW(c.path), result)) << c.path;
        EXPECT_EQ(zbText(result), c.result) << c.path;
    }
}

TEST(PathFunctions, GetRelativePath)
{
    // What follows the last separator of from is a file name and does not count, so f.txt adds no
    // step up. Each directory of from beyond the common start costs one step: /x/y/z/ to /q takes
    // three. Dot components are resolved first, as /a/./b/ shows. The call fails and empties the
    // result when only one path is rooted, or for a/.., whose components cancel out.
    struct Case {
        wchar_t const* from;
        wchar_t const* to;
        bool ok;
        wchar_t const* result;
    } cases[] = {
        {L"/a/b/", L"/a/c/d.txt", true, L"../c/d.txt"},
        {L"/a/b/", L"/a/b/x", true, L"x"},
        {L"/a/b/f.txt", L"/a/x/", true, L"../x/"},
        {L"/a/b/f.txt", L"/a/b/g.txt", true, L"g.txt"},
        {L"/x/y/z/", L"/q", true, L"../../../q"},
        {L"a/b/", L"a/c", true, L"../c"},
        {L"/a/./b/", L"/a/b/../c/f", true, L"../c/f"},
        {L"/a/b/", L"a/b", false, L""},
        {L"a/b/", L"/a/b", false, L""},
        {L"a/..", L"x", false, L""},
    };
    for (auto const& c : cases) {
        ZBStringW result(L"old");
        EXPECT_EQ(zbGetRelativePath(ZBStringW(c.from), ZBStringW(c.to), result), c.ok) << c.from << L" " << c.to;
        EXPECT_EQ(zbText(result), c.result) << c.from << L" " << c.to;
    }
}
