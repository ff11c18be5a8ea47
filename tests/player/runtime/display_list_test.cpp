/*
 * Checks the display list as a table indexed by depth, then the bounds built on it. Entries are
 * created on demand, hold references to a character and a clip, and count against a slot total
 * that lists can share. Measuring flows upward: each entry's character or clip gives a box, the
 * entry's matrix moves it, and computeBounds joins the boxes while collecting the area to redraw.
 * That area comes from entries marked as changed and from measured entries since removed, so tests
 * set the mark or remove first and measure afterwards. Text takes its box from the glyph shapes of
 * its fonts.
 */
#include "player/runtime/display_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/model/font.h"
#include "player/model/morph.h"
#include "player/model/text.h"
#include "support/alloc_failure.h"
#include "support/player_movies.h"

namespace {

using namespace zftest;

// Takes both x values first and then both y values, unlike square(), which takes two corners:
// square(1, 0, 0, 100, 50, ...) covers box(0, 100, 0, 50).
ZFBounds box(float x0, float x1, float y0, float y1)
{
    ZFBounds b;
    b.xMin = x0;
    b.xMax = x1;
    b.yMin = y0;
    b.yMax = y1;
    return b;
}

void expectBox(ZFBounds const& b, float x0, float x1, float y0, float y1, char const* what)
{
    EXPECT_EQ(b.xMin, x0) << what;
    EXPECT_EQ(b.xMax, x1) << what;
    EXPECT_EQ(b.yMin, y0) << what;
    EXPECT_EQ(b.yMax, y1) << what;
}

// Puts the character on the list at the depth (retained), moved by (x, y).
ZFDListObject* show(ZFDisplayList& list, int depth, ZFChar* c, float x = 0.0f, float y = 0.0f)
{
    ZFDListObject* e = list.entryAt(depth);
    EXPECT_NE(e, nullptr);
    // The entry releases its character when it goes, so it needs a reference of its own beside the
    // dictionary's.
    c->addRef();
    e->character = c;
    e->matrix.tx = x;
    e->matrix.ty = y;
    // Without this mark the next measure would take the entry for unchanged and yield nothing to
    // redraw.
    e->changed = 1;
    return e;
}

// ---------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------

TEST(ZFDisplayList, EntriesByDepth)
{
    ZFDisplayList list;
    ZFDListObject* e = list.entryAt(5);
    ASSERT_NE(e, nullptr);
    // The table grows to exactly depth + 1 slots, and the slots below stay null until asked for.
    EXPECT_EQ(list.entries.count, 6);
    EXPECT_EQ(list.entries.capacity, 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.entries.data[i], nullptr) << i;
    EXPECT_EQ(e->depth, 5);
    EXPECT_EQ(e->matrix.sx, 1.0f);
    EXPECT_EQ(e->cxform.mul[3], 256);
    EXPECT_EQ(e->boundsEmpty, 1);
    EXPECT_EQ(list.entryAt(5), e);
    // Filling a hole inside the table adds an entry without growing it.
    EXPECT_NE(list.entryAt(2), nullptr);
    EXPECT_EQ(list.entries.count, 6);
    // Depths run from 0 to 65535; one step outside either end gives null and leaves the table as
    // it is.
    EXPECT_EQ(list.entryAt(-1), nullptr);
    EXPECT_EQ(list.entryAt(65536), nullptr);
    EXPECT_NE(list.entryAt(65535), nullptr);
    EXPECT_EQ(list.entries.count, 65536);

    // The results differ on purpose: a depth past the table counts as done, an empty slot inside
    // it as a failure. Removing nulls the slot and never shortens the table.
    EXPECT_TRUE(list.removeAt(70000)); // beyond the table: nothing to do
    EXPECT_FALSE(list.removeAt(3));    // empty slot
    EXPECT_TRUE(list.removeAt(5));
    EXPECT_EQ(list.entries.data[5], nullptr);
    EXPECT_FALSE(list.removeAt(5));
    EXPECT_EQ(list.entries.count, 65536);
}

TEST(ZFDisplayList, EntryWithoutMemory)
{
    // Asking for depth 3 takes two allocations. With none allowed the growth fails and the count
    // stays 2; with one allowed the table reaches 4 but the entry is missing.
    for (int allowed = 0; allowed < 2; ++allowed) {
        ZFDisplayList list;
        ASSERT_NE(list.entryAt(1), nullptr);
        {
            ZBAllocFailure fail(allowed);
            EXPECT_EQ(list.entryAt(3), nullptr) << allowed;
        }
        // The table grows first; the entry may still be missing.
        EXPECT_EQ(list.entries.count, allowed == 0 ? 2 : 4) << allowed;
        // Neither failure may spoil the list: the same request works once memory is back.
        EXPECT_NE(list.entryAt(3), nullptr);
    }
}

TEST(ZFDisplayList, SlotsCountAgainstTheLimit)
{
    // Declared ahead of the lists that point to it, so it outlives them and can take their slots
    // back.
    int32_t total = 0;
    {
        ZFDisplayList list;
        list.slotTotal = &total;
        ASSERT_NE(list.entryAt(5), nullptr);
        EXPECT_EQ(total, 6);
        ASSERT_NE(list.entryAt(9), nullptr);
        // Growing from 6 to 10 slots adds just the difference of 4. Holes count too, as the total
        // measures table length and not entries.
        EXPECT_EQ(total, 10);
        list.clear();
        EXPECT_EQ(total, 0);
        ASSERT_NE(list.entryAt(2), nullptr);
        EXPECT_EQ(total, 3);
    }
    EXPECT_EQ(total, 0); // the list gave its slots back as it went

    ZFDisplayList list;
    list.slotTotal = &total;
    // Leaves room for six slots. Depth 6 needs seven and is refused before the table grows; depth
    // 5 needs exactly six and fills the total to the limit.
    total = kZFMaxListSlots - 6;
    EXPECT_EQ(list.entryAt(6), nullptr);
    EXPECT_EQ(list.entries.count, 0);
    EXPECT_NE(list.entryAt(5), nullptr);
    EXPECT_EQ(total, kZFMaxListSlots);
    // Even with the total at its limit, a depth inside the table still gets its entry.
    EXPECT_NE(list.entryAt(3), nullptr); // inside the table: no new slot
    list.clear();
    EXPECT_EQ(total, kZFMaxListSlots - 6);
    total = 0;
}

TEST(ZFDisplayList, RemovingACharacter)
{
    Player p;
    ZFShape* one = p.add(square(1, 0, 0, 10, 10, zfColor(0, 0, 0, 255)));
    ZFShape* two = p.add(square(2, 0, 0, 10, 10, zfColor(0, 0, 0, 255)));
    ZFDisplayList list;
    show(list, 1, one);
    list.entryAt(2); // no character
    // Removal needs the depth and the character to match, so a wrong depth, another character and
    // an entry without a character all give false. The order matters: the last case repeats the
    // successful one and finds the slot empty.
    struct Case {
        ZFChar* c;
        int depth;
        bool result;
    } const cases[] = {
        {one, 9, false}, {two, 1, false}, {one, 2, false}, {two, 2, false}, {one, 0, false}, {one, 1, true},
        {one, 1, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(list.removeCharacterAt(c.c, c.depth), c.result) << c.depth;
    EXPECT_EQ(one->refCount(), 1); // the dictionary's
}

TEST(ZFDisplayList, FindByName)
{
    ZFDisplayList list;
    char const* names[] = {"ab", "a", ""};
    for (int i = 0; i < 3; ++i) {
        ZFDListObject* e = list.entryAt(i + 1);
        size_t n = strlen(names[i]);
        e->name = static_cast<char*>(zbx_malloc_hook(n + 1));
        memcpy(e->name, names[i], n + 1);
        e->nameLength = static_cast<int32_t>(n);
    }
    // The given length decides, not the terminator. "ab" comes first but does not match "a", and
    // "abc" with length 2 finds "ab". An empty name can be found as well.
    EXPECT_EQ(list.findByName("a", 1), list.entries.data[2]);
    EXPECT_EQ(list.findByName("ab", 2), list.entries.data[1]);
    EXPECT_EQ(list.findByName("abc", 2), list.entries.data[1]);
    EXPECT_EQ(list.findByName("", 0), list.entries.data[3]);
    EXPECT_EQ(list.findByName("b", 1), nullptr);
}

TEST(ZFDisplayList, EntriesReleaseWhatTheyHold)
{
    // Removing, clearing and destroying a list each release the character
    // and the clip, which loses its parent as it goes.
    for (int way = 0; way < 3; ++way) {
        Player p;
        ZFMovie* m = movie(1);
        ASSERT_TRUE(p.player.setRootMovie(m));
        m->unref();
        ZFShape* shape = p.add(square(1, 0, 0, 10, 10, zfColor(0, 0, 0, 255)));
        ZFDisplayList* list = new ZFDisplayList();
        ZFDListObject* e = show(*list, 4, shape);
        ZFMovieClip* clip = new ZFMovieClip(&p.player);
        // One reference stands for the entry and one for the test, so the clip can still be
        // examined after the entry has let go.
        clip->addRef();
        clip->addRef();
        clip->parent = p.player.root;
        e->instance = clip;
        // The third way does nothing here and leaves the work to the delete below. After the first
        // two ways, that delete must not release anything twice.
        if (way == 0)
            EXPECT_TRUE(list->removeAt(4));
        else if (way == 1)
            list->clear();
        delete list;
        EXPECT_EQ(shape->refCount(), 1) << way;
        EXPECT_EQ(clip->refCount(), 1) << way;
        // The clip can outlive its entry, so its parent pointer has to be cut, or it would point
        // to a clip that no longer shows it.
        EXPECT_EQ(clip->parent, nullptr) << way;
        clip->unref();
    }
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

TEST(ZFDisplayList, AddBounds)
{
    // An empty target takes over the other box and its empty flag as they are, ignoring its own
    // numbers. A non-empty target grows to the union, or stays as it was when the other box is
    // empty.
    struct Case {
        char const* name;
        ZFBounds target;
        uint8_t targetEmpty;
        ZFBounds r;
        uint8_t rEmpty;
        ZFBounds expect;
        uint8_t expectEmpty;
    } const cases[] = {
        {"empty takes it", box(0, 0, 0, 0), 1, box(1, 2, 3, 4), 0, box(1, 2, 3, 4), 0},
        {"empty takes an empty one", box(0, 0, 0, 0), 1, box(1, 2, 3, 4), 1, box(1, 2, 3, 4), 1},
        {"union", box(0, 5, 0, 5), 0, box(-1, 2, 3, 9), 0, box(-1, 5, 0, 9), 0},
        {"empty adds nothing", box(0, 5, 0, 5), 0, box(-9, 9, -9, 9), 1, box(0, 5, 0, 5), 0},
    };
    for (Case const& c : cases) {
        ZFBounds t = c.target;
        uint8_t empty = c.targetEmpty;
        zfAddBounds(t, empty, c.r, c.rEmpty);
        expectBox(t, c.expect.xMin, c.expect.xMax, c.expect.yMin, c.expect.yMax, c.name);
        EXPECT_EQ(empty, c.expectEmpty) << c.name;
    }
}

TEST(ZFDisplayList, InvalidAreasOfRemovedEntries)
{
    Player p;
    ZFShape* s = p.add(square(1, 0, 0, 100, 50, zfColor(0, 0, 0, 255)));
    ZFDisplayList list;
    show(list, 1, s, 10, 20);
    show(list, 2, s, 500, 0);
    // Never measured: clearing leaves nothing to redraw.
    list.clear();
    // Only bounds from an earlier measure count as drawn area. These entries were removed before
    // any computeBounds, so they leave nothing.
    EXPECT_EQ(list.invalidEmpty, 1);

    show(list, 1, s, 10, 20);
    show(list, 2, s, 500, 0);
    ZFBoundsArea invalid;
    ZFBoundsArea total = list.computeBounds(&invalid);
    EXPECT_EQ(total.empty, 0);
    // Entry 1 covers 10-110 x 20-70 and entry 2 covers 500-600 x 0-50; the smallest box around
    // both is 10-600 x 0-70.
    expectBox(total.bounds, 10, 600, 0, 70, "total");
    ASSERT_EQ(invalid.empty, 0); // both entries changed: their new areas
    expectBox(invalid.bounds, 10, 600, 0, 70, "first measure");
    EXPECT_EQ(list.entries.data[1]->changed, 0);

    EXPECT_TRUE(list.removeAt(1));
    // Removal keeps the entry's last measured box in the list, because the entry itself is gone
    // when the next measure asks what to redraw.
    EXPECT_EQ(list.invalidEmpty, 0);
    expectBox(list.invalid, 10, 110, 20, 70, "removed entry");
    total = list.computeBounds(&invalid);
    expectBox(invalid.bounds, 10, 110, 20, 70, "handed out");
    // Handing the area out also resets it, so each removed box is reported once.
    EXPECT_EQ(list.invalidEmpty, 1);
    expectBox(total.bounds, 500, 600, 0, 50, "what is left");
    // Nothing changed since: nothing to redraw.
    list.computeBounds(&invalid);
    EXPECT_EQ(invalid.empty, 1);
}

TEST(ZFDisplayList, EntryBoundsByKind)
{
    Player p;
    ZFShape* s = p.add(square(1, 0, 0, 100, 50, zfColor(0, 0, 0, 255)));
    ZFShape* empty = p.add(new ZFShape(2));
    // The numbers are set although the shape is marked empty, to show that the entry copies them
    // without applying scale or position.
    empty->bounds = box(1, 2, 3, 4);
    empty->empty = 1;
    ZFMorph* morph = p.add(new ZFMorph(3));
    ZFMorph* bare = p.add(new ZFMorph(4));
    morph->current = square(0, -10, -10, 10, 10, zfColor(0, 0, 0, 255));
    ZFText* text = p.add(new ZFText(5));
    text->bounds = box(0, 30, -20, 0);
    // The variable hides the helper of the same name from its own initializer, hence the qualified
    // call.
    ZFSprite* sprite = p.add(zftest::sprite(6, 1));
    struct Case {
        char const* name;
        ZFChar* c;
        float scale;
        bool yields;
        ZFBounds bounds;
        uint8_t boundsEmpty;
    } const cases[] = {
        {"shape", s, 2.0f, true, box(5, 205, 7, 107), 0},
        {"empty shape: untransformed", empty, 2.0f, false, box(1, 2, 3, 4), 1},
        {"morph", morph, 1.0f, true, box(-5, 15, -3, 17), 0},
        {"morph without shape", bare, 1.0f, false, box(0, 0, 0, 0), 1},
        {"text", text, 0.5f, true, box(5, 20, -3, 7), 0},
        {"sprite without clip", sprite, 1.0f, false, box(0, 0, 0, 0), 1},
    };
    for (Case const& c : cases) {
        ZFDisplayList list;
        ZFDListObject* e = show(list, 0, c.c, 5, 7);
        e->matrix.sx = e->matrix.sy = c.scale;
        ZFBoundsArea yielded = {box(0, 0, 0, 0), 1};
        ZFDisplayList::updateEntryBounds(e, &yielded);
        EXPECT_EQ(yielded.empty, c.yields ? 0 : 1) << c.name;
        expectBox(e->bounds, c.bounds.xMin, c.bounds.xMax, c.bounds.yMin, c.bounds.yMax, c.name);
        EXPECT_EQ(e->boundsEmpty, c.boundsEmpty) << c.name;
        if (c.yields) {
            expectBox(yielded.bounds, c.bounds.xMin, c.bounds.xMax, c.bounds.yMin, c.bounds.yMax, c.name);
            EXPECT_EQ(e->changed, 0) << c.name;
        }
        // Unchanged since: nothing more.
        yielded.empty = 1;
        // Set by hand because the cases that yield nothing are not checked for clearing the mark,
        // and the second measure is meant to start from an unchanged entry.
        e->changed = 0;
        ZFDisplayList::updateEntryBounds(e, &yielded);
        EXPECT_EQ(yielded.empty, 1) << c.name;
    }
}

TEST(ZFDisplayList, SpriteBoundsComeFromItsClip)
{
    // The root shows sprite 6 at (1000, 0) scaled by 2; the sprite's clip
    // shows shape 1 (0-100 x 0-50) at (10, 0) and at (200, 0).
    Player p;
    p.add(square(1, 0, 0, 100, 50, zfColor(0, 0, 0, 255)));
    ZFSprite* s = p.add(sprite(6, 1));
    addTags(s->movie, 0, {at(place(1, 1), 10, 0), at(place(2, 1), 200, 0)});
    ZFMovie* m = movie(1);
    ZFPlaceObject2Tag* t = at(place(1, 6), 1000, 0);
    t->matrix.sx = t->matrix.sy = 2.0f;
    addTags(m, 0, {t});
    ASSERT_TRUE(p.player.setRootMovie(m));
    m->unref();
    ASSERT_TRUE(p.player.advance());
    ZFDisplayList* list = p.player.root->displayList;
    ZFDListObject* e = list->entries.data[1];

    ZFBoundsArea invalid;
    ZFBoundsArea total = list->computeBounds(&invalid);
    // The clip's two shapes together cover 10-300 x 0-50. Doubled and moved by 1000 that is
    // 1020-1600 x 0-100.
    expectBox(e->bounds, 1020, 1600, 0, 100, "sprite entry");
    expectBox(total.bounds, 1020, 1600, 0, 100, "total");
    expectBox(invalid.bounds, 1020, 1600, 0, 100, "changed entry: old (none) and new");

    // A child leaves: the sprite entry is unchanged, so what it yields is
    // the child's removed area in the root's space.
    ZFMovieClip* clip = e->instance;
    EXPECT_TRUE(clip->displayList->removeAt(2));
    total = list->computeBounds(&invalid);
    // The removed shape lay at 200-300 in the clip, so it is 1400-1600 in the root. Reporting the
    // child's own numbers would redraw the wrong place.
    expectBox(invalid.bounds, 1400, 1600, 0, 100, "removed child");
    expectBox(e->bounds, 1020, 1220, 0, 100, "what is left");

    // Nothing left in the clip: no bounds.
    clip->displayList->clear();
    list->computeBounds(&invalid);
    // A sprite whose clip shows nothing loses its bounds, but the area it covered before must
    // still be handed out for redrawing.
    EXPECT_EQ(e->boundsEmpty, 1);
    expectBox(invalid.bounds, 1020, 1220, 0, 100, "cleared child");
}

// ---------------------------------------------------------------------------
// Text bounds
// ---------------------------------------------------------------------------

TEST(ZFDisplayList, TextBoundsFromGlyphs)
{
    Player p;
    ZFFont* font = p.add(new ZFFont(5));
    // Slot 1 is left without a shape on purpose, to test a glyph that moves the pen but draws
    // nothing.
    ASSERT_TRUE(font->setGlyphCount(3));
    font->glyphShapes.data[0] = square(0, 0, -1000, 500, 0, zfColor(0, 0, 0, 255));
    font->glyphShapes.data[2] = square(0, 0, 0, 1000, 200, zfColor(0, 0, 0, 255));
    p.add(square(6, 0, 0, 10, 10, zfColor(0, 0, 0, 255))); // not a font
    ZFText* text = new ZFText(9);
    // Appends one style with a single run. Runs and glyphs live in flat arrays of the text, so the
    // start indices must be taken before appending. A failed ASSERT leaves only this lambda, not
    // the test.
    auto style = [&](uint8_t flags, uint16_t fontId, uint16_t height, int16_t x, int16_t y,
                     std::vector<std::pair<uint16_t, int32_t>> const& glyphs) {
        ZFTextRecord1 s;
        memset(&s, 0, sizeof s);
        s.flags = flags;
        s.fontId = fontId;
        s.height = height;
        s.xOffset = x;
        s.yOffset = y;
        s.runCount = 1;
        s.firstRun = text->runs.count;
        ASSERT_TRUE(text->styles.append(s));
        ZFTextRecord0 run;
        run.glyphCount = static_cast<uint8_t>(glyphs.size());
        run.firstGlyph = text->glyphEntries.count;
        ASSERT_TRUE(text->runs.append(run));
        for (auto const& g : glyphs) {
            ZFTextGlyphEntry entry;
            entry.glyphIndex = g.first;
            entry.advance = g.second;
            ASSERT_TRUE(text->glyphEntries.append(entry));
        }
    };
    // An offset counts only when its flag is set: the second and third styles pass x 0 without
    // kHasXOffset, so the pen stays at 460.
    uint8_t const kFont = ZFTextRecord1::kHasFont;
    uint8_t const kX = ZFTextRecord1::kHasXOffset;
    uint8_t const kY = ZFTextRecord1::kHasYOffset;
    // Height 200: glyph scale 0.2. Glyph 0 at x 100 covers 100-200 x
    // -200-0; glyph 1 has no shape but advances; glyph 2 at 100 + 300 + 50
    // covers 450-650 x 0-40; x ends at 460.
    style(kFont | kX | kY, 5, 200, 100, 0, {{0, 300}, {1, 50}, {2, 10}});
    // A font id naming a shape: no glyphs, no advance.
    style(kFont, 6, 200, 0, 0, {{0, 5000}});
    // Back to the font at y 1000, scale 1, x carried on: 460-1460 x 1000-1200.
    style(kFont | kY, 5, 1000, 0, 1000, {{2, 0}});
    ZFBoundsArea b = zfTextBounds(p.player.dictionary, text);
    EXPECT_EQ(b.empty, 0);
    expectBox(b.bounds, 100, 1460, -200, 1200, "glyphs");
    // The text's own matrix applies to the finished union: x moves by 7 and y doubles, so 100-1460
    // x -200-1200 becomes 107-1467 x -400-2400.
    text->matrix.tx = 7;
    text->matrix.sy = 2;
    b = zfTextBounds(p.player.dictionary, text);
    expectBox(b.bounds, 107, 1467, -400, 2400, "under the text's matrix");
    // Without a dictionary no font can be found, so there are no glyphs and the result is empty.
    EXPECT_EQ(zfTextBounds(nullptr, text).empty, 1);
    // This text was never added to the player, so the test owns it and deletes it directly.
    delete text;
}

} // namespace
