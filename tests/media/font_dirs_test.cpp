/*
 * Tests ZBFontDirs, the scanner that finds font files by family and style, and ZBPredefFontDir,
 * the compressed index that can name a directory's files in advance, against small fonts made in a
 * temporary directory. Adding a directory marks the scanner dirty; the next lookup then scans,
 * filling the entries and the path table, and opens files in passes until a face matches. What a
 * lookup did is read from the scanner's public state: which entries have a face, which have gone,
 * and what the cache holds. Tests that need untouched state build a second scanner on the
 * fixture's system, because faces already open and remembered answers change what the next lookup
 * does.
 */
#include "media/font_dirs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <zlib.h>

#include "base/run_budget.h"
#include "media/font.h"
#include "media/font_system.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"
#include "support/test_fonts.h"

namespace {

// A raw deflate stream (no zlib header) of text.
std::vector<unsigned char> rawDeflate(std::string const& text)
{
    // Zeroed allocator fields make zlib use its own allocation functions.
    z_stream z = {};
    // The negative window size, -15, asks for a raw stream with a 32 KB window; a positive one
    // would put a zlib header in front.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Very short texts grow when deflated, and an empty one still yields a few bytes. The 64 spare
    // bytes let a single call reach Z_STREAM_END.
    std::vector<unsigned char> out(text.size() + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // The vector's size is later passed as the length of the index, so the unused tail is cut off.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A null face gives a readable word, so a failed lookup shows up as a text mismatch instead of a
// crash.
std::wstring familyOf(FT_Face f)
{
    return f ? zbText(ZBStringW(f->family_name)) : L"<none>";
}

// The budget of a chart unless an operator sets another: 500 MB and 10 s.
ZBBudget defaultChartBudget()
{
    ZBBudget budget;
    budget.memoryBytes = 500000000;
    budget.cpuMicros = 10000000;
    return budget;
}

// Owns the temporary directory and a font system, and borrows that system's scanner. The helpers
// look entries up by bare file name, so they suit tests in which no two listed directories hold
// the same name.
class FontDirs : public testing::Test {
protected:
    // The library must exist before a lookup, since entries open their faces with it. A failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        system_ = new ZBFontSystem;
        ASSERT_NE(system_, nullptr);
        ASSERT_TRUE(system_->initLibrary());
        dirs_ = system_->dirs;
    }
    // Runs before dir_ is destroyed, so faces are closed before their files are removed. If SetUp
    // stopped early the pointer is null and the delete does nothing.
    void TearDown() override { delete system_; }

    // Makes the fonts in the temporary directory and lists it.
    void useFonts(std::vector<std::string> const& files)
    {
        // The files are only written and the directory listed here; nothing is scanned or opened
        // until the first lookup or an explicit rescan.
        ASSERT_TRUE(zbMakeTestFonts(dir_.path(), zbFontFiles(files)));
        ASSERT_TRUE(dirs_->addDirectory(dir_.wide(), true));
    }

    // Queries of a scanner's entries; the fixture's own by default.
    ZBFontDirs::FontEntry* entry(std::wstring const& fileName, ZBFontDirs* dirs = nullptr) const
    {
        dirs = dirs ? dirs : dirs_;
        for (int i = 0; i < dirs->entries.count; ++i) {
            if (zbText(dirs->entries.data[i]->fileName) == fileName)
                return dirs->entries.data[i];
        }
        // Null is an answer in its own right: tests use it to see that a file was dropped or that
        // a new scan no longer lists it.
        return nullptr;
    }
    // Null both for a file that is not listed and for one that is listed but unopened. A test
    // comparing a lookup's result with this must also check that the result is not null, or two
    // nulls would pass as a match.
    FT_Face faceOf(std::wstring const& fileName, ZBFontDirs* dirs = nullptr) const
    {
        ZBFontDirs::FontEntry* e = entry(fileName, dirs);
        return e ? e->face : nullptr;
    }
    // The file names whose faces are open.
    std::set<std::wstring> opened(ZBFontDirs* dirs = nullptr) const
    {
        dirs = dirs ? dirs : dirs_;
        std::set<std::wstring> names;
        for (int i = 0; i < dirs->entries.count; ++i) {
            // An open face is the trace a lookup leaves on a file it examined, so this set shows
            // how far the passes went.
            if (dirs->entries.data[i]->face)
                names.insert(zbText(dirs->entries.data[i]->fileName));
        }
        return names;
    }
    // Keeps the list's order, which also decides the order of the entries after a scan.
    std::vector<std::wstring> directories() const
    {
        std::vector<std::wstring> paths;
        for (int i = 0; i < dirs_->directories.count; ++i)
            paths.push_back(zbText(dirs_->directories.data[i]->path));
        return paths;
    }

    ZBTempDir dir_;
    // Null until SetUp assigns it, so that TearDown can delete it at any point.
    ZBFontSystem* system_ = nullptr;
    // Borrowed from system_; the fixture deletes the system alone.
    ZBFontDirs* dirs_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// The directory list
// ---------------------------------------------------------------------------

TEST_F(FontDirs, ListsSplitAtSemicolonsAndColons)
{
    // Paths come out with forward slashes, single separators and a final slash. In the fourth case
    // the pieces are /a, an empty one, /a/, /b\c and more empty ones: the empty ones vanish, /a/
    // repeats the first, and /a/ and /b/c/ remain.
    struct Case {
        const wchar_t* list;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"/fonts;/more:/other/", {L"/fonts/", L"/more/", L"/other/"}},
        {L";;", {}},
        {L"", {}},
        {L"/a;;/a/:/b\\c::", {L"/a/", L"/b/c/"}},
        {L"rel//x", {L"rel/x/"}},
    };
    for (Case const& c : cases) {
        // A new scanner for each case, so that no path listed by one case counts as a repeat in
        // the next.
        ZBFontDirs dirs(system_);
        // Cleared first, so that the flag afterwards tells what this one call did.
        dirs.dirty = false;
        dirs.addDirectories(ZBStringW(c.list));
        std::vector<std::wstring> paths;
        for (int i = 0; i < dirs.directories.count; ++i)
            paths.push_back(zbText(dirs.directories.data[i]->path));
        EXPECT_EQ(paths, c.expected) << zbText(ZBStringW(c.list));
        // A list that brings nothing new must leave the flag alone, or the next lookup would scan
        // the disk for nothing.
        EXPECT_EQ(dirs.dirty, !c.expected.empty()) << zbText(ZBStringW(c.list));
    }
}

// The result says whether the path was new. Paths are compared after normalising, so a final slash
// or a backslash does not make a second directory, while a difference in case does.
TEST_F(FontDirs, AddingADirectory)
{
    EXPECT_TRUE(dirs_->addDirectory(ZBStringW(L"/fonts"), true));
    // Cleared so that the refused additions below can be seen not to set it.
    dirs_->dirty = false;
    EXPECT_FALSE(dirs_->addDirectory(ZBStringW(L"/fonts/"), true));
    EXPECT_FALSE(dirs_->addDirectory(ZBStringW(L"\\fonts"), false));
    EXPECT_FALSE(dirs_->addDirectory(ZBStringW(), true));
    EXPECT_FALSE(dirs_->dirty);
    EXPECT_TRUE(dirs_->addDirectory(ZBStringW(L"/Fonts"), true)); // case matters
    EXPECT_TRUE(dirs_->dirty);
    // False puts the directory at the front, ahead of those already listed.
    EXPECT_TRUE(dirs_->addDirectory(ZBStringW(L"/first"), false));
    dirs_->addDirectories(ZBStringW(L"/more;/fonts"));
    // /first/ went to the front; /fonts from the last list was known and kept its place, so that
    // list appended /more/ alone.
    EXPECT_EQ(directories(), (std::vector<std::wstring>{L"/first/", L"/fonts/", L"/Fonts/", L"/more/"}));
}

// Lists of every shape (pieces repeated, listed before, empty, written
// with backslashes or doubled separators, either separator) added at the
// end or the front give the directories a list of the pieces in order
// would: each new piece once, in the list's order, before or after those
// listed; and the list is dirty exactly when one was new.
TEST_F(FontDirs, ListsAddEachNewDirectoryOnceInTheirOrder)
{
    // The fixed seed gives the same lists on each run, so a failure can be repeated.
    std::mt19937 random(1111);
    for (int round = 0; round < 200; ++round) {
        ZBFontDirs dirs(system_);
        std::vector<std::wstring> model;
        // Four lists go into the same scanner, so the later ones meet directories that are already
        // listed.
        for (int list = 0; list < 4; ++list) {
            std::wstring text;
            std::vector<std::wstring> pieces;
            int count = static_cast<int>(random() % 6);
            for (int k = 0; k < count; ++k) {
                // With eight names to draw from, repeats within a list and between lists are
                // frequent.
                std::wstring name = L"d" + std::to_wstring(random() % 8);
                // Two spellings of one directory: /d3 and \d3// both normalise to /d3/.
                std::wstring written = random() % 2 ? L"/" + name : L"\\" + name + L"//";
                // Pieces after the first need a separator; one before the first piece makes an
                // empty piece at the start of the list.
                if (k > 0 || random() % 4 == 0)
                    text += random() % 2 ? L":" : L";";
                // A further semicolon adds an empty piece, which must not be listed.
                if (random() % 5 == 0)
                    text += L";";
                text += written;
                pieces.push_back(L"/" + name + L"/");
            }
            bool atEnd = random() % 2;
            // The pieces that are neither in the model nor earlier in this list. The first
            // occurrence sets the place, later ones are ignored.
            std::vector<std::wstring> fresh;
            for (std::wstring const& piece : pieces)
                if (std::find(model.begin(), model.end(), piece) == model.end()
                    && std::find(fresh.begin(), fresh.end(), piece) == fresh.end())
                    fresh.push_back(piece);
            // Inserted as a block, so an addition at the front keeps the list's order: /d2:/d3 in
            // front of /d1/ gives /d2/, /d3/, /d1/, not the reverse.
            model.insert(atEnd ? model.end() : model.begin(), fresh.begin(), fresh.end());
            dirs.dirty = false;
            // True even if no piece was new or the list is empty; whether something was added is
            // told by the dirty flag.
            EXPECT_TRUE(dirs.addDirectories(ZBStringW(text.c_str()), atEnd));
            std::vector<std::wstring> paths;
            for (int i = 0; i < dirs.directories.count; ++i)
                paths.push_back(zbText(dirs.directories.data[i]->path));
            // Stops at the first difference, because the model and the scanner would disagree in
            // all later rounds too.
            ASSERT_EQ(paths, model) << zbText(ZBStringW(text.c_str())) << (atEnd ? " at the end" : " at the front");
            EXPECT_EQ(dirs.dirty, !fresh.empty());
        }
    }
}

// A list of many directories costs time in proportion to its length: the
// 200,000 of a long configuration line are listed well within a chart's
// default budget, the last of them found listed as the first is.
TEST_F(FontDirs, ALongListIsListedInLinearTime)
{
    std::wstring text;
    for (int i = 0; i < 200000; ++i)
        text += L"/usr/share/fonts/dir" + std::to_wstring(i) + L":";
    // The text is built before the budget begins, so the time is spent on the two additions and
    // not on preparing them.
    zbBudgetBegin(defaultChartBudget());
    // Results are kept in variables and checked after the budget has ended, which keeps the checks
    // themselves out of the measurement.
    bool listed = dirs_->addDirectories(ZBStringW(text.c_str()));
    // Given again, none is new.
    bool again = dirs_->addDirectories(ZBStringW(text.c_str()), false);
    // Taken while the budget is still in force.
    ZBBudgetPassed passed = zbBudgetPassed();
    zbBudgetEnd();
    EXPECT_EQ(passed, kZBBudgetWithin);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(again);
    // The second call asked for the front but found nothing new, so it neither added entries nor
    // moved any: the count is not 400,000 and the last index still holds dir199999.
    ASSERT_EQ(dirs_->directories.count, 200000);
    EXPECT_EQ(zbText(dirs_->directories.data[199999]->path), L"/usr/share/fonts/dir199999/");
}

// The scan goes by name and kind, not by content: the files hold one letter and are still listed.
// Kept are plain files ending in .ttf or .ttc in any case; left out are another extension, the
// bare name ttf, a file inside a subdirectory, and a directory named like a font.
TEST_F(FontDirs, ScanKeepsTheFontFilesOfEachDirectory)
{
    ASSERT_TRUE(dir_.write("Arial.TTF", "x"));
    ASSERT_TRUE(dir_.write("pair.TtC", "x"));
    ASSERT_TRUE(dir_.write("notes.txt", "x"));
    ASSERT_TRUE(dir_.write("ttf", "x"));
    ASSERT_TRUE(dir_.mkdir("sub"));
    ASSERT_TRUE(dir_.write("sub/inner.ttf", "x"));
    ASSERT_TRUE(dir_.mkdir("dir.ttf"));
    ASSERT_TRUE(dirs_->addDirectory(dir_.wide(), true));
    // A directory that does not exist can be listed; the scan finds nothing in it and goes on.
    ASSERT_TRUE(dirs_->addDirectory(dir_.wide("missing"), true));
    dirs_->rescan();
    EXPECT_FALSE(dirs_->dirty);

    std::set<std::wstring> names;
    for (int i = 0; i < dirs_->entries.count; ++i) {
        ZBFontDirs::FontEntry* e = dirs_->entries.data[i];
        names.insert(zbText(e->fileName));
        EXPECT_EQ(zbText(e->path), zbText(dir_.wide()) + L"/" + zbText(e->fileName));
        // Points to the record in the directory list itself, here the first, since the missing
        // directory supplied no files.
        EXPECT_EQ(e->dir, dirs_->directories.data[0]);
        // Scanning opens no file; a face appears when a lookup reaches the entry.
        EXPECT_EQ(e->face, nullptr);
        // The path table leads from the full path to the same entry object that the list holds.
        ZBStringTable::Entry* mapped = dirs_->pathTable.lookup(ZBStringTable::Key(e->path));
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped->value, e);
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"Arial.TTF", L"pair.TtC"}));
    // As many paths as entries, so the skipped names left nothing behind in the table.
    EXPECT_EQ(dirs_->pathTable.count, 2);
}

TEST_F(FontDirs, ScanSortsTheFilesOfEachDirectory)
{
    // Whatever order the file system lists them in, each directory's files
    // come sorted by code points, the directories in their own order.
    ASSERT_TRUE(dir_.mkdir("one"));
    ASSERT_TRUE(dir_.mkdir("two"));
    // The bytes C3 A9 are UTF-8 for U+00E9; the entry's name holds the decoded character.
    for (char const* name : {"one/b.ttf", "one/\xC3\xA9.ttf", "one/a.ttf", "one/C.ttf", "one/A2.ttf", "one/a.ttc",
                             "two/0.ttf"})
        ASSERT_TRUE(dir_.write(name, "x")) << name;
    ASSERT_TRUE(dirs_->addDirectory(dir_.wide("one"), true));
    ASSERT_TRUE(dirs_->addDirectory(dir_.wide("two"), true));
    dirs_->rescan();
    std::vector<std::wstring> names;
    for (int i = 0; i < dirs_->entries.count; ++i)
        names.push_back(zbText(dirs_->entries.data[i]->fileName));
    // Capitals come before small letters (C is 0x43, a is 0x61), .ttc before .ttf, and U+00E9
    // after the ASCII letters. 0.ttf would be first in a single sorted list, but it belongs to the
    // second directory and so comes last.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A2.ttf", L"C.ttf", L"a.ttc", L"a.ttf", L"b.ttf", L"\x00E9.ttf",
                                                L"0.ttf"}));
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

TEST_F(FontDirs, LikelyFilesAreOpenedFirst)
{
    // In sorted order the entries are ALPHA.ttf, a1.ttf, alpha-b.ttf, b.ttf, zz.ttf. zz.ttf also
    // holds Alpha, to show that an unlikely name is left alone as long as a likelier file answers.
    useFonts({zbFontFile("zz.ttf", "Alpha"), zbFontFile("alpha-b.ttf", "Alpha", "Bold"), zbFontFile("ALPHA.ttf", "Alpha"),
              zbFontFile("a1.ttf", "Apex"), zbFontFile("b.ttf", "Zeta")});

    // Names that begin with the family, in any case, come first, in sorted
    // order: ALPHA.ttf opens before alpha-b.ttf answers.
    FT_Face alphaBold = dirs_->findFace(ZBStringW(L"alpha"), false, true);
    // Needed before the comparison below, since faceOf is null for an unopened file as well.
    ASSERT_NE(alphaBold, nullptr);
    EXPECT_EQ(alphaBold, faceOf(L"alpha-b.ttf"));
    EXPECT_EQ(opened(), (std::set<std::wstring>{L"alpha-b.ttf", L"ALPHA.ttf"}));

    // A face already open answers without opening anything.
    EXPECT_EQ(dirs_->findFace(ZBStringW(L"ALPHA"), false, false), faceOf(L"ALPHA.ttf"));
    // Still the two files from before: the regular face had been opened on the way to the bold one
    // and needed no second look at the disk.
    EXPECT_EQ(opened().size(), 2u);

    // Then names with the family's first letter: zz.ttf and b.ttf wait.
    FT_Face apex = dirs_->findFace(ZBStringW(L"Apex"), false, false);
    EXPECT_EQ(familyOf(apex), L"Apex");
    EXPECT_EQ(opened(), (std::set<std::wstring>{L"alpha-b.ttf", L"ALPHA.ttf", L"a1.ttf"}));

    // Then every other file.
    FT_Face zeta = dirs_->findFace(ZBStringW(L"zeta"), false, false);
    // No name begins with "zeta". zz.ttf shares the first letter and is opened first, but holds
    // Alpha; b.ttf then answers in the last pass.
    EXPECT_EQ(zeta, faceOf(L"b.ttf"));
    EXPECT_NE(faceOf(L"zz.ttf"), nullptr);
}

// A lookup here never settles for a near style: bold alone finds nothing although a bold italic
// face exists. Trying neighbouring styles is the work of ZBFontSystem::getFace.
TEST_F(FontDirs, StylesMustMatchExactly)
{
    useFonts({zbFontFile("a.ttf", "Alpha"), zbFontFile("abi.ttf", "Alpha", "Bold Italic"), zbFontFile("ai.ttf", "Alpha", "Italic")});
    struct Case {
        bool italic;
        bool bold;
        const wchar_t* file; // null: no face
    } cases[] = {
        {false, false, L"a.ttf"},
        {true, false, L"ai.ttf"},
        {true, true, L"abi.ttf"},
        {false, true, nullptr},
    };
    for (Case const& c : cases) {
        FT_Face found = dirs_->findFace(ZBStringW(L"Alpha"), c.italic, c.bold);
        EXPECT_EQ(found, c.file ? faceOf(c.file) : nullptr) << c.italic << c.bold;
        // Guards against a null result matching the null that faceOf gives for an unopened file.
        if (c.file) {
            EXPECT_NE(found, nullptr);
        }
    }
    // This overload takes the style from the font record: weight 700 counts as bold and a nonzero
    // italic as italic.
    ZBFont font;
    wcscpy(font.faceName, L"alpha");
    font.weight = 700;
    font.italic = 1;
    EXPECT_EQ(dirs_->findFace(font), faceOf(L"abi.ttf"));
}

// Hits and misses are both kept in the cache under the key of family and style, so repeating a
// request costs no disk access. A change to the directory list is what discards them.
TEST_F(FontDirs, AnswersAreRememberedUntilTheListChanges)
{
    useFonts({zbFontFile("Alpha.ttf", "Alpha")});
    // The first lookup also scans, because useFonts left the list dirty.
    FT_Face alpha = dirs_->findFace(ZBStringW(L"Alpha"), false, false);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(dirs_->findFace(ZBStringW(L"Nobody"), false, false), nullptr);

    ASSERT_NE(dirs_->cache, nullptr);
    // "Nobody" in plain style has the key NOBODY*00. An entry with a null value records a miss; no
    // entry at all would mean that the question had not been asked.
    ZBStringTable::Entry* miss = dirs_->cache->lookup(ZBStringTable::Key(ZBStringW(L"NOBODY*00")));
    ASSERT_NE(miss, nullptr);
    EXPECT_EQ(miss->value, nullptr);
    ZBStringTable::Entry* hit = dirs_->cache->lookup(ZBStringTable::Key(ZBStringW(L"ALPHA*00")));
    ASSERT_NE(hit, nullptr);
    // The cache holds the entry, not its face.
    EXPECT_EQ(hit->value, entry(L"Alpha.ttf"));

    // The disk changes underneath: the remembered answers stand, nothing is
    // scanned or opened again.
    ZBFontDirs::FontEntry* before = entry(L"Alpha.ttf");
    ASSERT_EQ(unlink(dir_.file("Alpha.ttf").c_str()), 0);
    ASSERT_TRUE(zbMakeTestFonts(dir_.path(), zbFontFiles({zbFontFile("Nobody.ttf", "Nobody")})));
    // Nobody.ttf now exists on disk, yet the remembered miss still answers.
    EXPECT_EQ(dirs_->findFace(ZBStringW(L"nobody"), false, false), nullptr);
    EXPECT_EQ(dirs_->findFace(ZBStringW(L"alpha"), false, false), alpha);
    // The same entry object as before, which shows that no scan has replaced it.
    EXPECT_EQ(entry(L"Alpha.ttf"), before);
    EXPECT_EQ(dirs_->entries.count, 1);

    // A new directory makes the next lookup scan again.
    ASSERT_TRUE(dirs_->addDirectory(dir_.wide("elsewhere"), true));
    // "elsewhere" was never made. Listing it matters only because it sets the dirty flag: the
    // lookup scans the first directory anew, finds Nobody.ttf, and the old miss no longer counts.
    EXPECT_EQ(familyOf(dirs_->findFace(ZBStringW(L"Nobody"), false, false)), L"Nobody");
    EXPECT_EQ(entry(L"Alpha.ttf"), nullptr);
    EXPECT_EQ(dirs_->findFace(ZBStringW(L"Alpha"), false, false), nullptr);
}

TEST_F(FontDirs, BrokenFilesDropOutWhenALookupReachesThem)
{
    // Three broken files stand in a row so that removal during the walk is tested: a loop that
    // stepped on after taking out bx1.ttf would skip bx2.ttf. bxo.ttf opens but holds another
    // family, so c.ttf has to answer in the last pass.
    useFonts({zbBrokenFontFile("bx1.ttf"), zbBrokenFontFile("bx2.ttf"), zbBrokenFontFile("bx3.ttf"), zbFontFile("bxo.ttf", "Other"), zbFontFile("c.ttf", "Bx"),
              zbBrokenFontFile("q.ttf")});
    // The first pass reaches every name beginning with "bx": each broken
    // one goes, and the entry that moves into its place is examined next.
    FT_Face bx = dirs_->findFace(ZBStringW(L"Bx"), false, false);
    EXPECT_EQ(familyOf(bx), L"Bx");
    EXPECT_EQ(entry(L"bx1.ttf"), nullptr);
    EXPECT_EQ(entry(L"bx2.ttf"), nullptr);
    EXPECT_EQ(entry(L"bx3.ttf"), nullptr);
    // The path goes together with the entry, so the table keeps no pointer to a removed one.
    EXPECT_EQ(dirs_->pathTable.lookup(ZBStringTable::Key(dir_.wide("bx1.ttf"))), nullptr);
    EXPECT_NE(faceOf(L"bxo.ttf"), nullptr);

    // A miss reaches every file.
    EXPECT_EQ(dirs_->findFace(ZBStringW(L"Nothing"), false, false), nullptr);
    // q.ttf sorts after c.ttf, which had already answered the first lookup, so this miss is the
    // first to reach it.
    EXPECT_EQ(entry(L"q.ttf"), nullptr);
    EXPECT_EQ(opened(), (std::set<std::wstring>{L"bxo.ttf", L"c.ttf"}));
    EXPECT_EQ(dirs_->entries.count, 2);
    EXPECT_EQ(dirs_->pathTable.count, 2);

    // The next scan lists them again.
    ASSERT_TRUE(dirs_->addDirectory(dir_.wide("other"), false));
    dirs_->rescan();
    // The two good files and the four broken ones: a scan does not open files, so it cannot tell
    // them apart.
    EXPECT_EQ(dirs_->entries.count, 6);
}

TEST_F(FontDirs, FamilyRecordsOfTheNamingTableMatch)
{
    // The family records (ID 1) hold two names, the Macintosh one as raw
    // bytes; the typographic family (ID 16) is no name of the face.
    std::string named = R"({"file":"n.ttf","faces":[{"family":"Typo","names":[)"
                        R"([16,3,1,1033,"Typo"],[1,3,1,1033,"WinName"],[1,1,0,0,{"hex":"0041 0072"}]]}]})";
    // Each record gives name ID, platform, encoding, language and text. The Macintosh bytes 00 41
    // 00 72 are read one character per byte, and a zero byte becomes a question mark, which makes
    // the name "?A?r".
    useFonts({named});
    struct Case {
        const wchar_t* family;
        bool found;
    } cases[] = {
        {L"Typo", false}, {L"winname", true}, {L"?A?r", true}, {L"?a?R", true}, {L"Ar", false}, {L"WinNam", false},
    };
    // Names are compared whole and without regard to case: "?a?R" matches, "WinNam" does not,
    // being only the beginning of "WinName".
    for (Case const& c : cases) {
        FT_Face found = dirs_->findFace(ZBStringW(c.family), false, false);
        EXPECT_EQ(found != nullptr, c.found) << zbText(ZBStringW(c.family));
        if (found) {
            EXPECT_EQ(found, faceOf(L"n.ttf"));
        }
    }
}

TEST_F(FontDirs, TypographicFamilyMembersAreOtherFamilies)
{
    // As in a family with light and condensed faces: every face names the
    // family "Fam" as its typographic family (ID 16), but only Fam.ttf and
    // FamBold.ttf are "Fam" by their own family records, and they sort
    // after the others, which the passes try first.
    auto face = [](std::string const& file, std::string const& family, std::string const& style) {
        // The added records carry ID 16 alone, for Windows and Macintosh; the family argument is
        // the name that lookups have to match.
        return R"({"file":")" + file + R"(","faces":[{"family":")" + family + R"(","style":")" + style
               + R"(","names":[[16,3,1,1033,"Fam"],[16,1,0,0,"Fam"]]}]})";
    };
    // The order is Fam-Condensed-Bold, Fam-ExtraLight, Fam, FamBold, since '-' sorts before '.'
    // and '.' before 'B'. All four begin with "Fam", so a match on ID 16 would let the condensed
    // bold face answer for Fam bold.
    useFonts({face("Fam-ExtraLight.ttf", "Fam Light", "Regular"),
              face("Fam-Condensed-Bold.ttf", "Fam Condensed", "Bold"), face("Fam.ttf", "Fam", "Regular"),
              face("FamBold.ttf", "Fam", "Bold")});
    struct Case {
        wchar_t const* family;
        bool bold;
        wchar_t const* file;
    } const cases[] = {
        {L"Fam", false, L"Fam.ttf"},
        {L"Fam", true, L"FamBold.ttf"},
        {L"Fam Light", false, L"Fam-ExtraLight.ttf"},
        {L"Fam Condensed", true, L"Fam-Condensed-Bold.ttf"},
    };
    for (Case const& c : cases) {
        // No file name begins with "Fam Light" or "Fam Condensed", so these two are found by their
        // first letter in the second pass.
        FT_Face found = dirs_->findFace(ZBStringW(c.family), false, c.bold);
        ASSERT_NE(found, nullptr) << zbText(ZBStringW(c.family)) << c.bold;
        EXPECT_EQ(found, faceOf(c.file)) << zbText(ZBStringW(c.family)) << c.bold;
        EXPECT_EQ(familyOf(found), c.family);
    }
}

// An entry holds one face, the first of its file, so the families of the later faces in a
// collection cannot be found.
TEST_F(FontDirs, CollectionsAnswerWithTheirFirstFace)
{
    std::string pair = R"({"file":"pair.ttc","faces":[{"family":"One"},{"family":"Two","style":"Bold"}]})";
    useFonts({pair});
    EXPECT_EQ(familyOf(dirs_->findFace(ZBStringW(L"One"), false, false)), L"One");
    EXPECT_EQ(dirs_->findFace(ZBStringW(L"Two"), false, true), nullptr);
}

TEST_F(FontDirs, FacesWithoutHeightAreFound)
{
    // Ascender, descender and line gap all 0: a face like any other here.
    useFonts({R"({"file":"flat.ttf","faces":[{"family":"Flat","zeroHeight":true}]})"});
    FT_Face flat = dirs_->findFace(ZBStringW(L"Flat"), false, false);
    ASSERT_NE(flat, nullptr);
    // The lookup hands the zero on unchanged, so code that divides by the height has to expect it.
    EXPECT_EQ(flat->height, 0);
    EXPECT_EQ(flat->ascender, 0);
    EXPECT_EQ(flat->descender, 0);
}

TEST_F(FontDirs, EmptyFamilyFindsNothing)
{
    useFonts({zbFontFile("a.ttf", "Alpha")});
    // Answered before any work is done. An empty family would otherwise count as the beginning of
    // every file name.
    EXPECT_EQ(dirs_->findFace(ZBStringW(), false, false), nullptr);
    EXPECT_TRUE(dirs_->dirty); // not even a scan
}

TEST_F(FontDirs, DisplayNames)
{
    useFonts({zbFontFile("abi.ttf", "Alpha", "Bold Italic"), zbFontFile("a.ttf", "Alpha")});
    // Makes the entries without opening them, so the state before opening can be checked.
    dirs_->rescan();
    ZBFontDirs::FontEntry* boldItalic = entry(L"abi.ttf");
    ASSERT_NE(boldItalic, nullptr);
    // The name comes from the face, so an unopened entry has an empty one.
    EXPECT_EQ(zbText(boldItalic->getDisplayName()), L"");
    EXPECT_FALSE(boldItalic->openIfNeeded(nullptr));
    ASSERT_TRUE(boldItalic->openIfNeeded(system_->library));
    FT_Face opened = boldItalic->face;
    // With a face already open the library is not needed, so null is accepted and the face stays
    // the same.
    EXPECT_TRUE(boldItalic->openIfNeeded(nullptr));
    EXPECT_EQ(boldItalic->face, opened);
    // Italic comes before Bold, although the file's own style name is "Bold Italic": the words are
    // put together in a fixed order and not copied.
    EXPECT_EQ(zbText(boldItalic->getDisplayName()), L"Alpha Italic Bold");
    ZBFontDirs::FontEntry* regular = entry(L"a.ttf");
    ASSERT_TRUE(regular->open(system_->library));
    EXPECT_EQ(zbText(regular->getDisplayName()), L"Alpha");
}

// ---------------------------------------------------------------------------
// Keys and naming-table records
// ---------------------------------------------------------------------------

TEST(FontDirsKeys, KeysUpperCaseTheFamilyAndAppendTheStyle)
{
    // After the star comes the italic digit, then the bold one: bold alone gives 01, italic alone
    // 10.
    EXPECT_EQ(zbText(ZBFontDirs::makeKey(ZBStringW(L"Arial"), false, true)), L"ARIAL*01");
    // Letters outside ASCII are upper-cased too, so an accented family matches in either case.
    EXPECT_EQ(zbText(ZBFontDirs::makeKey(ZBStringW(L"d\x00E9j\x00E0"), true, false)), L"D\x00C9J\x00C0*10");
    EXPECT_EQ(zbText(ZBFontDirs::makeKey(ZBStringW(L"x"), true, true)), L"X*11");
}

TEST(FontDirsKeys, NamingTableRecordsDecode)
{
    struct Case {
        int platform;
        int encoding;
        std::vector<unsigned char> bytes;
        std::wstring expected;
    } cases[] = {
        {3, 1, {0x00, 0x41, 0x00, 0x72}, L"Ar"},
        {1, 0, {0x00, 0x41, 0x00, 0x72}, L"?A?r"},
        {0, 3, {0x00, 0xE9, 0x4E, 0x2D}, L"\x00E9\x4E2D"},
        {2, 1, {0x00, 0x41}, L"A"},
        {3, 0, {0x00, 0x41}, L"A"},
        {3, 10, {0xD8, 0x3D, 0xDE, 0x00}, std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}}, // not combined
        {3, 2, {0x00, 0x41}, L"?A"},
        {3, 1, {0x00, 0x41, 0x00}, L"A"}, // odd last byte dropped
        {1, 0, {0x1F, 0x20, 0x7F, 0x80, 0xE9}, L"? \x7F??"},
        {1, 0, {0x1F}, L"?"},
        {3, 1, {}, L""},
        {3, 1, {0x00}, L""},
    };
    for (Case const& c : cases) {
        // For an empty record the vector's pointer may be null; the length 0 must be enough to
        // give an empty text.
        ZBStringW text = ZBFontDirs::decodeName(c.platform, c.encoding, c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(zbText(text), c.expected) << c.platform << "/" << c.encoding;
    }
    // Long records pass the decoder's staging in pieces.
    std::vector<unsigned char> longName(1000, 'n');
    // Comparing the whole text shows a piece that was lost or repeated where two meet.
    EXPECT_EQ(zbText(ZBFontDirs::decodeName(1, 0, longName.data(), 1000)), std::wstring(1000, L'n'));
}

// ---------------------------------------------------------------------------
// Precomputed indexes
// ---------------------------------------------------------------------------

TEST(PredefFontDir, LoadsNameAndKeyPairs)
{
    // The text is a directory name followed by pairs of file name and key, split at '|'. In the
    // first case b.ttf has no key and is dropped, which leaves one pair. In the second K*00
    // appears twice and the first file keeps it. A name without pairs is accepted, and an unknown
    // key gives an empty file name.
    struct Case {
        std::string text;
        bool result;
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> keys; // key -> file name
        int count;
    } cases[] = {
        {"/f/|a.ttf|ARIAL*00|b.ttf", true, L"/f/", {{L"ARIAL*00", L"a.ttf"}, {L"ARIAL*01", L""}}, 1},
        {"/g/|a.ttf|K*00|b.ttf|K*00|c.ttf|L*00", true, L"/g/", {{L"K*00", L"a.ttf"}, {L"L*00", L"c.ttf"}}, 2},
        {"only", true, L"only", {}, 0},
        {"||", true, L"", {{L"", L""}}, 1},
        {"/\xC3\xA9/|\xC3\xA9.ttf|\xC3\x89*00", true, L"/\x00E9/", {{L"\x00C9*00", L"\x00E9.ttf"}}, 1},
    };
    for (Case const& c : cases) {
        std::vector<unsigned char> data = rawDeflate(c.text);
        ZBPredefFontDir index;
        EXPECT_EQ(index.load(data.data(), static_cast<int>(data.size())), c.result) << c.text;
        EXPECT_EQ(zbText(index.name), c.name) << c.text;
        EXPECT_EQ(index.table.count, c.count) << c.text;
        for (auto const& k : c.keys)
            EXPECT_EQ(zbText(index.lookup(ZBStringTable::Key(ZBStringW(k.first.c_str())))), k.second) << c.text;
    }
}

TEST(PredefFontDir, RefusesWhatIsNoIndex)
{
    std::vector<unsigned char> good = rawDeflate("/f/|a.ttf|A*00");
    std::vector<unsigned char> empty = rawDeflate("");
    const unsigned char junk[] = {0xFF, 0xFF, 0xFF, 0xFF};
    // One object takes all the loads, so that what a refused load leaves behind can be seen.
    ZBPredefFontDir index;
    ASSERT_TRUE(index.load(good.data(), static_cast<int>(good.size())));

    EXPECT_FALSE(index.load(nullptr, 10));
    EXPECT_FALSE(index.load(good.data(), 0));
    EXPECT_EQ(index.table.count, 1); // refused before anything changed

    EXPECT_FALSE(index.load(junk, sizeof junk));
    // A stream that fails to inflate has already emptied the table, while the old name stays.
    // After a failed load the object therefore no longer has its former keys.
    EXPECT_EQ(index.table.count, 0);
    EXPECT_EQ(zbText(index.name), L"/f/");
    ASSERT_TRUE(index.load(good.data(), static_cast<int>(good.size())));
    // This stream inflates without error but yields no text, which is refused as well.
    EXPECT_FALSE(index.load(empty.data(), static_cast<int>(empty.size())));
    EXPECT_EQ(index.table.count, 0);
}

TEST(PredefFontDir, RemovesKeys)
{
    std::vector<unsigned char> data = rawDeflate("/f/|a.ttf|A*00|b.ttf|B*00");
    ZBPredefFontDir index;
    ASSERT_TRUE(index.load(data.data(), static_cast<int>(data.size())));
    index.remove(ZBStringTable::Key(ZBStringW(L"A*00")));
    // Removing a key that is not there changes nothing.
    index.remove(ZBStringTable::Key(ZBStringW(L"absent")));
    EXPECT_EQ(zbText(index.lookup(ZBStringTable::Key(ZBStringW(L"A*00")))), L"");
    EXPECT_EQ(zbText(index.lookup(ZBStringTable::Key(ZBStringW(L"B*00")))), L"b.ttf");
}

TEST_F(FontDirs, IndexedDirectoryOpensItsFileFirst)
{
    ASSERT_TRUE(zbMakeTestFonts(dir_.path(), zbFontFiles({zbFontFile("zz.ttf", "Alpha"), zbFontFile("q.ttf", "Alpha"),
                                                    zbFontFile("r.ttf", "Alpha", "Bold"), zbBrokenFontFile("x.ttf")})));
    // The index names its directory without the final '/': the directory's
    // normalised path still leads to its files.
    std::string text = dir_.path() + "|x.ttf|ALPHA*00|r.ttf|ALPHA*01|missing.ttf|ALPHA*10";
    std::vector<unsigned char> data = rawDeflate(text);
    ASSERT_TRUE(dirs_->addPredefinedDirectory(data.data(), static_cast<int>(data.size()), true));
    // The same directory again, with an index and then without one: both are refused, and the
    // index of the first addition stays in place.
    EXPECT_FALSE(dirs_->addPredefinedDirectory(data.data(), static_cast<int>(data.size()), true));
    EXPECT_FALSE(dirs_->addDirectory(dir_.wide(), true));
    ASSERT_EQ(dirs_->directories.count, 1);
    ASSERT_NE(dirs_->directories.data[0]->index, nullptr);

    // The index's file for the key is broken: it goes, and the passes follow.
    FT_Face regular = dirs_->findFace(ZBStringW(L"Alpha"), false, false);
    // ALPHA*00 leads to x.ttf, which does not open and is dropped. No file name begins with an a,
    // so the last pass finds the face.
    EXPECT_EQ(familyOf(regular), L"Alpha");
    EXPECT_EQ(entry(L"x.ttf"), nullptr);

    // The index's file for the key opens first; the other files wait.
    ZBFontDirs bold(system_);
    // A separate scanner, so that neither the faces opened above nor the remembered answers take
    // part.
    ASSERT_TRUE(bold.addPredefinedDirectory(data.data(), static_cast<int>(data.size()), false));
    FT_Face found = bold.findFace(ZBStringW(L"Alpha"), false, true);
    EXPECT_EQ(found, faceOf(L"r.ttf", &bold));
    EXPECT_NE(found, nullptr);
    // The passes would have met q.ttf before r.ttf, so r.ttf alone being open shows that the index
    // was asked first.
    EXPECT_EQ(opened(&bold), (std::set<std::wstring>{L"r.ttf"}));

    // A file the index names but the directory lacks leaves the passes to it.
    ZBFontDirs italic(system_);
    ASSERT_TRUE(italic.addPredefinedDirectory(data.data(), static_cast<int>(data.size()), false));
    EXPECT_EQ(italic.findFace(ZBStringW(L"Alpha"), true, false), nullptr);
    // No italic face exists, so the passes open everything; x.ttf breaks and drops out, and three
    // files are left open.
    EXPECT_EQ(opened(&italic), (std::set<std::wstring>{L"zz.ttf", L"q.ttf", L"r.ttf"}));
}

TEST_F(FontDirs, IndexesThatNameNothingAreRefused)
{
    // Loading accepts an empty directory name, so it is the addition that has to refuse it.
    std::vector<unsigned char> unnamed = rawDeflate("|a.ttf|A*00");
    std::vector<unsigned char> junk = {1, 2, 3};
    EXPECT_FALSE(dirs_->addPredefinedDirectory(unnamed.data(), static_cast<int>(unnamed.size()), true));
    EXPECT_FALSE(dirs_->addPredefinedDirectory(junk.data(), static_cast<int>(junk.size()), true));
    EXPECT_EQ(dirs_->directories.count, 0);

    // Without the mutex, with an index the caller keeps on failure.
    ZBPredefFontDir* index = new ZBPredefFontDir;
    // On success the scanner keeps the pointer, so the test does not delete this index.
    EXPECT_TRUE(dirs_->addDirectoryEntry(ZBStringW(L"/idx"), index, true));
    ZBPredefFontDir* second = new ZBPredefFontDir;
    // "/idx/" normalises to the path already listed. The call fails, and the second index remains
    // the test's to delete.
    EXPECT_FALSE(dirs_->addDirectoryEntry(ZBStringW(L"/idx/"), second, true));
    delete second;
    EXPECT_EQ(dirs_->directories.data[0]->index, index);
}
