/*
 * Tests ZBFontSystem, which answers font requests from embedded font sets and from the directory
 * scanner, and ZBEmbeddedFonts, the sets of fonts held in memory. A request tries the wanted
 * style, then neighbouring styles, then the fallback family; for each style the embedded sets are
 * asked before the directories. An embedded font is added to get a buffer, filled by the caller,
 * and then loaded, which works once its set is registered with a system that has a library.
 * Several tests turn on ownership: a deleted set withdraws its registrations, and a deleted system
 * deletes the sets still registered.
 */
#include "media/font_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include FT_SFNT_NAMES_H

#include "media/font.h"
#include "media/font_dirs.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"
#include "support/test_fonts.h"

namespace {

std::wstring familyOf(FT_Face f)
{
    return f ? zbText(ZBStringW(f->family_name)) : L"<none>";
}

std::wstring styleOf(FT_Face f)
{
    return f ? zbText(ZBStringW(f->style_name)) : L"<none>";
}

ZBFont fontFor(const wchar_t* name, int weight = 400, int italic = 0)
{
    ZBFont font;
    // wcsncpy adds no terminator when the name fills the space, so the array is cleared first and
    // its last element stays zero. Longer names are cut.
    wmemset(font.faceName, 0, ZBFont::kFaceNameSize);
    wcsncpy(font.faceName, name, ZBFont::kFaceNameSize - 1);
    font.weight = weight;
    font.italic = static_cast<uint8_t>(italic);
    return font;
}

// Allocation hooks that count the blocks alive.
struct LiveBlocks {
    // Static because the hooks are plain functions with no object to hold the counts.
    static inline long long live = 0;
    static inline long long calls = 0;
    static void* allocate(size_t size)
    {
        // Counts attempts, including those that fail; live changes only when a block is really
        // obtained.
        ++calls;
        void* block = malloc(size);
        if (block)
            ++live;
        return block;
    }
    static void release(void* block)
    {
        // Freeing null releases no block, so it must not lower the count.
        if (block)
            --live;
        free(block);
    }
    static void* reallocate(void* block, size_t size)
    {
        ++calls;
        void* moved = realloc(block, size);
        // Resizing leaves the number of blocks as it was. Just a null block, where realloc acts as
        // malloc, adds one.
        if (moved && !block)
            ++live;
        return moved;
    }
};

// Keeps two directories apart: "fonts" is searched by the scanner, "embedded" is not listed, so
// its fonts can be found through a set alone.
class FontSystem : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(dir_.mkdir("fonts"));
        ASSERT_TRUE(dir_.mkdir("embedded"));
        system_ = new ZBFontSystem;
        ASSERT_NE(system_, nullptr);
        ASSERT_TRUE(system_->initLibrary());
    }
    // A test that deletes the system itself must set the pointer to null, or it would be deleted
    // twice.
    void TearDown() override { delete system_; }

    // Font files in the font directory, which the system searches.
    void directoryFonts(std::vector<std::string> const& files)
    {
        ASSERT_TRUE(zbMakeTestFonts(dir_.file("fonts"), zbFontFiles(files)));
        system_->dirs->addDirectory(dir_.wide("fonts"), true);
    }
    // Font files outside every font directory, to be embedded.
    void spareFonts(std::vector<std::string> const& files)
    {
        ASSERT_TRUE(zbMakeTestFonts(dir_.file("embedded"), zbFontFiles(files)));
    }
    // Adds the bytes of a spare font file to a set and loads them; the index.
    int embed(ZBEmbeddedFonts& set, std::string const& file)
    {
        // The order matters: addFont reserves a buffer inside the set, the bytes are copied into
        // it, and loadFont then opens the face from them. After a refused addition there is no
        // buffer, so the copy is skipped.
        std::string bytes = dir_.read("embedded/" + file);
        void* buffer = nullptr;
        int index = set.addFont(static_cast<int>(bytes.size()), buffer);
        EXPECT_GE(index, 0);
        if (index >= 0) {
            memcpy(buffer, bytes.data(), bytes.size());
            EXPECT_TRUE(set.loadFont(index)) << file;
        }
        return index;
    }
    // Null for an unopened file too, so a result compared with this has to be checked for null
    // first.
    FT_Face directoryFace(std::wstring const& fileName)
    {
        ZBFontDirs* dirs = system_->dirs;
        for (int i = 0; i < dirs->entries.count; ++i) {
            if (zbText(dirs->entries.data[i]->fileName) == fileName)
                return dirs->entries.data[i]->face;
        }
        return nullptr;
    }

    ZBTempDir dir_;
    ZBFontSystem* system_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// The process-wide system and its library
// ---------------------------------------------------------------------------

TEST(FontSystemInit, MakesTheSystemAndReleasesEverythingThroughTheHooks)
{
    // The files and strings are made before the hooks are installed and the count is taken, so
    // their blocks do not enter the comparison at the end.
    ZBTempDir dir;
    ASSERT_TRUE(zbMakeTestFonts(dir.path(), zbFontFiles({zbFontFile("Alpha.ttf", "Alpha")})));
    ZBStringW path = dir.wide();
    ZBStringW family(L"Alpha");

    HookGuard guard;
    zbx_malloc_hook = LiveBlocks::allocate;
    zbx_free_hook = LiveBlocks::release;
    zbx_realloc_hook = LiveBlocks::reallocate;
    long long before = LiveBlocks::live;
    long long callsBefore = LiveBlocks::calls;

    // Relies on earlier tests having ended the process-wide system.
    ASSERT_EQ(ZBFontSystem::instance(), nullptr);
    ASSERT_TRUE(ZBFontSystem::init());
    ZBFontSystem* system = ZBFontSystem::instance();
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system->library, nullptr);
    ASSERT_NE(system->dirs, nullptr);
    EXPECT_EQ(system->dirs->owner, system);
    EXPECT_GT(LiveBlocks::calls, callsBefore); // the library allocates through the hooks

    // A second start keeps the system there is.
    EXPECT_TRUE(ZBFontSystem::init());
    EXPECT_EQ(ZBFontSystem::instance(), system);

    system->dirs->addDirectory(path, true);
    // Opens a real file, so that done() has a face and the scanner's lists to release and not just
    // an idle library.
    EXPECT_NE(system->findFace(family, false, false), nullptr);

    ZBFontSystem::done();
    EXPECT_EQ(ZBFontSystem::instance(), nullptr);
    EXPECT_EQ(LiveBlocks::live, before); // the library's memory record included
    ZBFontSystem::done();                // nothing left to delete
}

TEST(FontSystemInit, FailsCleanlyWhenMemoryRunsOut)
{
    // Every allocation of the start-up fails in turn; each failure leaves no
    // system behind (and nothing leaked, which the sanitizer checks).
    bool started = false;
    // Each round lets one more allocation through than the last, until the start-up succeeds. No
    // number has to be known in advance, and the loop still covers new allocations.
    for (int allowed = 0; !started; ++allowed) {
        {
            // The inner block ends the failures before the checks below run.
            ZBAllocFailure failure(allowed);
            started = ZBFontSystem::init();
        }
        if (!started) {
            EXPECT_EQ(ZBFontSystem::instance(), nullptr) << allowed;
        }
    }
    EXPECT_NE(ZBFontSystem::instance()->library, nullptr);
    // The process-wide system must not outlive this test, because others expect to start without
    // one.
    ZBFontSystem::done();
}

TEST(FontSystemInit, LibrariesOfTheirOwn)
{
    // A library can be made and released without a font system, and releasing null is allowed.
    FT_Library library = zbNewFontLibrary();
    ASSERT_NE(library, nullptr);
    zbDoneFontLibrary(library);
    zbDoneFontLibrary(nullptr);
    {
        ZBAllocFailure failure;
        EXPECT_EQ(zbNewFontLibrary(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

TEST_F(FontSystem, FiveTriesFindTheNearestStyleThenTheFallback)
{
    // Foo exists in bold alone and Alpha without bold, so the cases need different tries. For
    // Alpha in bold italic the exact style fails, bold without italic fails, and the third try,
    // italic without bold, finds ai.ttf before the regular a.ttf is considered.
    directoryFonts({zbFontFile("foob.ttf", "Foo", "Bold"), zbFontFile("a.ttf", "Alpha"), zbFontFile("ai.ttf", "Alpha", "Italic"),
                    zbFontFile("repl.ttf", "ReplFontSans")});
    struct Case {
        const wchar_t* name;
        int weight;
        int italic;
        const wchar_t* file;
    } cases[] = {
        {L"Foo", 700, 0, L"foob.ttf"},          // first try
        {L"Foo", 700, 1, L"foob.ttf"},          // second: not italic
        {L"Foo", 400, 0, L"foob.ttf"},          // third: bold
        {L"Foo", 400, 1, L"foob.ttf"},          // fourth: neither
        {L"Alpha", 700, 0, L"a.ttf"},           // third: not bold
        {L"Alpha", 700, 1, L"ai.ttf"},          // third: italic, not bold
        {L"ALPHA", 400, 1, L"ai.ttf"},
        {L"Nowhere", 400, 0, L"repl.ttf"},      // fifth
        {L"Nowhere", 700, 1, L"repl.ttf"},
        {L"", 400, 0, L"repl.ttf"},
    };
    for (Case const& c : cases) {
        FT_Face found = system_->getFace(fontFor(c.name, c.weight, c.italic));
        ASSERT_NE(found, nullptr) << zbText(ZBStringW(c.name));
        EXPECT_EQ(found, directoryFace(c.file)) << zbText(ZBStringW(c.name)) << " " << c.weight << " " << c.italic;
        system_->releaseFace(found);
    }
    // An answer by the fallback family is not a miss, even for "Nowhere".
    EXPECT_EQ(system_->missedFaces, 0);
}

TEST_F(FontSystem, NothingWithoutTheFallbackFamily)
{
    directoryFonts({zbFontFile("a.ttf", "Alpha")});
    EXPECT_EQ(system_->getFace(fontFor(L"Nowhere")), nullptr);
    // findFace asks for one exact style, has no fallback and does not touch missedFaces, which
    // getFace alone counts up.
    EXPECT_EQ(system_->findFace(ZBStringW(L"Alpha"), true, false), nullptr);
    // Only the request that nothing answered counts as missed.
    EXPECT_NE(system_->getFace(fontFor(L"Alpha", 700)), nullptr);
    EXPECT_EQ(system_->missedFaces, 1);
    EXPECT_EQ(system_->getFace(fontFor(L"Nowhere")), nullptr);
    EXPECT_EQ(system_->missedFaces, 2);

    // Without initLibrary the library and scanner are absent; getFace still has to return null and
    // count the miss.
    ZBFontSystem bare; // no library, no scanner
    EXPECT_EQ(bare.getFace(fontFor(L"Alpha")), nullptr);
    EXPECT_EQ(bare.missedFaces, 1);
}

TEST_F(FontSystem, EmbeddedFontsShadowTheDirectories)
{
    directoryFonts({zbFontFile("a.ttf", "Alpha"), zbFontFile("repl.ttf", "ReplFontSans")});
    spareFonts({zbFontFile("ea.ttf", "Alpha"), zbFontFile("eb.ttf", "Bravo", "Bold")});
    ZBEmbeddedFonts* set = new ZBEmbeddedFonts;
    system_->addEmbeddedFonts(set);
    // The registration sets the owner, through which loadFont reaches the library. The set must
    // therefore be registered before embed is called.
    EXPECT_EQ(set->owner, system_);
    embed(*set, "ea.ttf");
    embed(*set, "eb.ttf");

    FT_Face embedded = set->fonts.data[0]->face;
    EXPECT_EQ(system_->getFace(fontFor(L"Alpha")), embedded);
    EXPECT_EQ(system_->getFace(fontFor(L"aLPHA")), embedded);
    EXPECT_EQ(system_->getFace(fontFor(L"Bravo")), set->fonts.data[1]->face); // third try, embedded bold
    // The regular style has no exact match, so the answer above must have come from a later try.
    EXPECT_EQ(system_->findFace(ZBStringW(L"Bravo"), false, false), nullptr);

    // Takes the set off the list without deleting it; it is the test's again, and the directory's
    // Alpha is no longer hidden.
    EXPECT_TRUE(system_->removeEmbeddedFonts(set));
    FT_Face fromDirectory = system_->getFace(fontFor(L"Alpha"));
    EXPECT_NE(fromDirectory, nullptr);
    EXPECT_EQ(fromDirectory, directoryFace(L"a.ttf"));
    delete set; // unregistered already: the second removal finds nothing
    EXPECT_EQ(system_->embeddedSets.count, 0);
}

TEST_F(FontSystem, EmbeddedBoldLosesToARegularDirectoryFace)
{
    directoryFonts({zbFontFile("a.ttf", "Alpha")});
    spareFonts({zbFontFile("eab.ttf", "Alpha", "Bold")});
    // On the stack although the system deletes its registered sets: this one is destroyed at the
    // end of the test body, before TearDown, and its destructor takes it off the system's list.
    ZBEmbeddedFonts set;
    system_->addEmbeddedFonts(&set);
    embed(set, "eab.ttf");
    // The first try reaches the directories before the third accepts the
    // embedded bold face.
    FT_Face regular = system_->getFace(fontFor(L"Alpha"));
    EXPECT_NE(regular, nullptr);
    EXPECT_EQ(regular, directoryFace(L"a.ttf"));
    // Asked for bold, the first try finds the embedded face, since no bold face is in the
    // directory.
    EXPECT_EQ(system_->getFace(fontFor(L"Alpha", 700)), set.fonts.data[0]->face);
}

TEST_F(FontSystem, EmbeddedFacesAnswerToTheirFamilyNameOnly)
{
    // The face's family name is its own (ID 1, Windows record first), not
    // the typographic family (ID 16); the other family records of its
    // naming table are not searched.
    spareFonts({R"({"file":"n.ttf","faces":[{"family":"Typo","names":[)"
                R"([16,3,1,1033,"Typo"],[1,3,1,1033,"WinName"],[1,1,0,0,"MacName"]]}]})"});
    ZBEmbeddedFonts set;
    system_->addEmbeddedFonts(&set);
    embed(set, "n.ttf");
    // Stricter than the directory scanner, which accepts any of a font's family records: here
    // "WinName" matches and "MacName" does not.
    EXPECT_NE(system_->findFace(ZBStringW(L"winname"), false, false), nullptr);
    EXPECT_EQ(system_->findFace(ZBStringW(L"Typo"), false, false), nullptr);
    EXPECT_EQ(system_->findFace(ZBStringW(L"MacName"), false, false), nullptr);
}

// ---------------------------------------------------------------------------
// Embedded font sets
// ---------------------------------------------------------------------------

TEST_F(FontSystem, AddingFonts)
{
    ZBEmbeddedFonts set;
    system_->addEmbeddedFonts(&set);
    // A marker that is never read through; it shows that a refused addition leaves the caller's
    // pointer unchanged.
    void* buffer = reinterpret_cast<void*>(0x1);
    // The smallest int is written as a difference because 2147483648 itself does not fit an int.
    for (int size : {0, -1, -2147483647 - 1}) {
        EXPECT_EQ(set.addFont(size, buffer), -1) << size;
        EXPECT_EQ(set.fonts.count, 0);
        EXPECT_EQ(buffer, reinterpret_cast<void*>(0x1));
    }
    EXPECT_EQ(set.addFont(3, buffer), 0);
    // The caller writes straight into the font's own data; there is no later copy and nothing for
    // the caller to free.
    EXPECT_EQ(buffer, set.fonts.data[0]->data.data);
    EXPECT_EQ(set.fonts.data[0]->data.count, 3);
    EXPECT_EQ(set.fonts.data[0]->data.capacity, 3);
    EXPECT_EQ(set.fonts.data[0]->face, nullptr);
    EXPECT_EQ(set.addFont(1, buffer), 1);
}

TEST_F(FontSystem, AddingFontsWithoutMemory)
{
    ZBEmbeddedFonts set;
    void* first;
    // One font is added beforehand, so a failed addition has something it could damage.
    ASSERT_EQ(set.addFont(4, first), 0);
    // Every allocation of an addition fails in turn; nothing is added.
    int index = -1;
    for (int allowed = 0; index < 0; ++allowed) {
        ZBAllocFailure failure(allowed);
        void* buffer = nullptr;
        index = set.addFont(100, buffer);
        if (index < 0) {
            // Whichever allocation failed, the list must be as it was, with no half-made record at
            // its end.
            EXPECT_EQ(set.fonts.count, 1) << allowed;
        } else {
            EXPECT_NE(buffer, nullptr);
        }
    }
    // The failed attempts used up no index.
    EXPECT_EQ(index, 1);
}

TEST_F(FontSystem, LoadingFonts)
{
    spareFonts({zbFontFile("ea.ttf", "Alpha")});
    ZBEmbeddedFonts set;
    // Not registered: no library to open the face with.
    std::string bytes = dir_.read("embedded/ea.ttf");
    void* buffer;
    ASSERT_EQ(set.addFont(static_cast<int>(bytes.size()), buffer), 0);
    memcpy(buffer, bytes.data(), bytes.size());
    // Failing for want of a library keeps the bytes, so the same font can be loaded once the set
    // is registered.
    EXPECT_FALSE(set.loadFont(0));
    EXPECT_EQ(set.fonts.data[0]->data.count, static_cast<int>(bytes.size()));

    system_->addEmbeddedFonts(&set);
    ASSERT_TRUE(set.loadFont(0));
    FT_Face opened = set.fonts.data[0]->face;
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(set.loadFont(0)); // open already: no second face
    EXPECT_EQ(set.fonts.data[0]->face, opened);

    // One font is present, so index 1 is just past the end; it and a negative index are refused.
    EXPECT_FALSE(set.loadFont(1));
    EXPECT_FALSE(set.loadFont(-1));

    // Bytes that are no font: freed at once, the record stays until removed.
    ASSERT_EQ(set.addFont(16, buffer), 1);
    memset(buffer, 'x', 16);
    EXPECT_FALSE(set.loadFont(1));
    ASSERT_EQ(set.fonts.count, 2);
    EXPECT_EQ(set.fonts.data[1]->data.data, nullptr);
    EXPECT_EQ(set.fonts.data[1]->data.count, 0);
    EXPECT_EQ(set.fonts.data[1]->data.capacity, 0);
    EXPECT_EQ(set.fonts.data[1]->face, nullptr);
    // The bytes are gone, so a second attempt has nothing to open and fails again.
    EXPECT_FALSE(set.loadFont(1));
    EXPECT_EQ(set.removeFont(1), 0);
    EXPECT_EQ(set.fonts.count, 1);
}

TEST_F(FontSystem, RemovingFontsMovesTheLaterOnesDown)
{
    spareFonts({zbFontFile("ea.ttf", "Alpha"), zbFontFile("eb.ttf", "Bravo"), zbFontFile("ec.ttf", "Charlie")});
    ZBEmbeddedFonts set;
    system_->addEmbeddedFonts(&set);
    embed(set, "ea.ttf");
    embed(set, "eb.ttf");
    embed(set, "ec.ttf");
    // Out-of-range indexes also return 0 and change nothing, so the result does not tell whether a
    // font was removed.
    EXPECT_EQ(set.removeFont(3), 0);
    EXPECT_EQ(set.removeFont(-1), 0);
    EXPECT_EQ(set.fonts.count, 3);
    EXPECT_EQ(set.removeFont(1), 0);
    ASSERT_EQ(set.fonts.count, 2);
    EXPECT_EQ(familyOf(set.fonts.data[0]->face), L"Alpha");
    // Charlie moved from index 2 to 1. An index kept by a caller is out of date once an earlier
    // font is removed.
    EXPECT_EQ(familyOf(set.fonts.data[1]->face), L"Charlie");
    EXPECT_EQ(system_->findFace(ZBStringW(L"Bravo"), false, false), nullptr);
    EXPECT_EQ(familyOf(system_->findFace(ZBStringW(L"Charlie"), false, false)), L"Charlie");
}

TEST_F(FontSystem, RegisteringASetTwice)
{
    spareFonts({zbFontFile("ea.ttf", "Alpha"), zbFontFile("eb.ttf", "Bravo")});
    ZBEmbeddedFonts* twice = new ZBEmbeddedFonts;
    ZBEmbeddedFonts* other = new ZBEmbeddedFonts;
    system_->addEmbeddedFonts(twice);
    system_->addEmbeddedFonts(other);
    system_->addEmbeddedFonts(twice);
    system_->addEmbeddedFonts(nullptr);
    EXPECT_FALSE(system_->removeEmbeddedFonts(nullptr));
    embed(*twice, "ea.ttf");
    embed(*other, "eb.ttf");
    // Twice, other, twice: a set may be listed more than once, and the null was ignored.
    ASSERT_EQ(system_->embeddedSets.count, 3);
    EXPECT_EQ(system_->embeddedSets.data[2], twice);

    // One removal takes the first registration only.
    EXPECT_TRUE(system_->removeEmbeddedFonts(twice));
    ASSERT_EQ(system_->embeddedSets.count, 2);
    EXPECT_EQ(system_->embeddedSets.data[0], other);
    EXPECT_EQ(system_->embeddedSets.data[1], twice);

    // Registered again and deleted: no registration is left behind to be
    // walked by the next lookup.
    system_->addEmbeddedFonts(twice);
    // The list is now other, twice, twice; the destructor has to remove both entries, not just the
    // first.
    delete twice;
    ASSERT_EQ(system_->embeddedSets.count, 1);
    EXPECT_EQ(system_->embeddedSets.data[0], other);
    EXPECT_EQ(system_->findFace(ZBStringW(L"Alpha"), false, false), nullptr);
    EXPECT_NE(system_->findFace(ZBStringW(L"Bravo"), false, false), nullptr);

    // The system's destructor deletes a set registered twice once.
    system_->addEmbeddedFonts(other);
    delete system_;
    // Keeps TearDown from deleting the system again. other went with the system, so the test does
    // not delete it either.
    system_ = nullptr;
}

// ---------------------------------------------------------------------------
// The fallback family that the build puts next to the program
// ---------------------------------------------------------------------------

TEST_F(FontSystem, FallbackFamilyShipsWithTheProgram)
{
    // The directory comes from the build as a macro and is the only one listed, so requests can
    // end nowhere but in the shipped family.
    ASSERT_TRUE(system_->dirs->addDirectory(ZBStringW(KLV_FALLBACK_FONT_DIR), true));
    FT_Face fallback = system_->getFace(fontFor(L"No Such Family Anywhere", 700, 1));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(familyOf(fallback), L"ReplFontSans");
    // Bold italic was asked for, yet the fallback comes in its regular style and is not altered to
    // fit.
    EXPECT_EQ(styleOf(fallback), L"Regular");
    EXPECT_EQ(fallback->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC), 0);
    // Index 0 stands for a missing glyph, so a font with no character for 'A' would fail here.
    EXPECT_GT(FT_Get_Char_Index(fallback, 'A'), 0u); // real outlines
    EXPECT_EQ(system_->getFace(fontFor(L"Arial")), fallback);

    // No font name carries the reserved name; the copyright notice stays.
    bool copyright = false;
    FT_UInt count = FT_Get_Sfnt_Name_Count(fallback);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName record;
        ASSERT_EQ(FT_Get_Sfnt_Name(fallback, i, &record), 0);
        // The record's bytes are not zero-terminated, so the length goes along with them;
        // decodeName picks the reading by platform and encoding.
        std::wstring text = zbText(ZBFontDirs::decodeName(record.platform_id, record.encoding_id, record.string,
                                                          static_cast<int>(record.string_len)));
        switch (record.name_id) {
        case 0:
            // One matching record is enough; the others may be in different encodings or
            // languages.
            copyright = copyright || text.find(L"Copyright") != std::wstring::npos;
            break;
        // The IDs under which a font names itself: family, unique identifier, full name,
        // PostScript name, the typographic family and subfamily, and the WWS family. Records with
        // other IDs are not checked.
        case 1: case 3: case 4: case 6: case 16: case 17: case 21:
            EXPECT_EQ(text.find(L"Liberation"), std::wstring::npos) << record.name_id;
            break;
        }
    }
    EXPECT_TRUE(copyright);

    std::string licence;
    // Joining the path this way needs the macro to be a string literal.
    FILE* f = fopen(KLV_FALLBACK_FONT_DIR "/ReplFontSans-LICENSE.txt", "rb");
    ASSERT_NE(f, nullptr);
    char chunk[4096];
    size_t n;
    // Reads until a call returns nothing, so the file may be longer than one chunk.
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        licence.append(chunk, n);
    fclose(f);
    EXPECT_NE(licence.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
    // The licence must travel with the font and still name the reserved word that the loop above
    // looked for in the font's own names.
    EXPECT_NE(licence.find("Reserved Font Name Liberation"), std::string::npos);
}
