/*
 * Checks how ZFDraw turns display list entries, texts and temporary shapes into drawShape calls,
 * without rendering a pixel. RecordingDraw overrides the output hooks, so culling, matrix and
 * colour composition and the choice by character kind stay in the base class, and each shape that
 * gets through is stored as a Call. The tests set state on the drawer, such as the clip rectangle
 * and hit flags, draw, and then compare the recorded copies and the state left behind. A player
 * needs its frame size before a drawer is built on it, because the constructor reads that size.
 */
#include "player/runtime/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "player/model/bitmap.h"
#include "player/model/dictionary.h"
#include "player/model/font.h"
#include "player/model/morph.h"
#include "player/model/player.h"
#include "player/model/shape.h"
#include "player/model/sprite.h"
#include "player/model/text.h"
#include "player/runtime/display_list.h"
#include "support/alloc_failure.h"
#include "support/player_movies.h"

namespace {

// An edge as drawn, with the styles it named copied out (the shape and its
// styles go after the call).
struct Edge {
    // A plain copy, so the pointers inside it (next, fill0, fill1, line) may dangle once the shape
    // is freed. Read coordinates and flags from it, and take styles from the fields below.
    ZFShapeEdge edge;
    // These tell a missing style from a transparent black one, since both leave zfColor(0, 0, 0,
    // 0) in the colour fields.
    bool hasFill0, hasFill1, hasLine;
    ZFColor fill0, fill1, line;
};

// What reached drawShape, copied while the shape still lives.
struct Call {
    ZFMatrix matrix;
    bool hasCxform;
    // Written only when hasCxform is set, so check that flag before reading it.
    ZFCXForm cxform;
    // Good for comparing identity. Follow it only while something else keeps the shape alive, as
    // the dictionary does in the button test; after a temporary shape is drawn it points at
    // nothing.
    ZFShape* shape;
    uint8_t drawingText;
    // Fill colour as it stood at the call. Text puts a different colour into the same glyph shape
    // from one record to the next, so reading it from the shape afterwards would give the wrong
    // answer. Transparent black when the shape has no fill entry.
    ZFColor firstFillColor;
    std::vector<Edge> edges;        // in list order
    int lineWidth;                  // of the first edge's line style, -1 without
    float clip[4];                  // the visible rectangle at the call
    uint8_t hitPass;
    ZFButtonClip* hitButton;
    uint8_t postScriptPaths;
};

// A drawer that records every shape it is asked to draw.
class RecordingDraw : public ZFDraw {
public:
    std::vector<Call> calls;
    // Counts from 0 and matches the index in calls. The failing call is recorded too, so failAt =
    // 1 leaves two entries when the caller stops there.
    int failAt = -1; // the call that returns false, -1 for none

    explicit RecordingDraw(ZFPlayer* p) : ZFDraw(p) {}

    void showFrame(void*, int, int, bool) override {}
    // Every entry that is not a clip layer, in depth order.
    bool drawDisplayList(ZFDisplayList* list, ZFMatrix const& m, ZFCXForm const* cx) override
    {
        // A null list draws nothing and still succeeds. The result of drawObject is dropped, so a
        // failing entry does not stop the entries after it.
        for (int i = 0; list && i < list->entries.count; ++i) {
            ZFDListObject const* e = list->entries.data[i];
            if (e && e->clipDepth == 0)
                drawObject(e, m, cx);
        }
        return true;
    }
    bool drawShape(ZFMatrix const& m, ZFCXForm const* cx, ZFShape* shape) override
    {
        Call c;
        c.matrix = m;
        c.hasCxform = cx != nullptr;
        if (cx)
            c.cxform = *cx;
        c.shape = shape;
        c.drawingText = drawingText;
        c.firstFillColor = zfColor(0, 0, 0, 0);
        if (shape->fillStyles.count > 0 && shape->fillStyles.data[0]->count > 0)
            c.firstFillColor = shape->fillStyles.data[0]->entries[0].color;
        // Walks the linked list from firstEdge, not the edge array, so room that was reserved but
        // not used does not show up as edges.
        for (ZFShapeEdge* e = shape->firstEdge; e; e = e->next) {
            Edge r;
            // The styles are copied by value here because drawTempShape frees its shape when this
            // call returns.
            r.edge = *e;
            r.hasFill0 = e->fill0 != nullptr;
            r.hasFill1 = e->fill1 != nullptr;
            r.hasLine = e->line != nullptr;
            r.fill0 = e->fill0 ? e->fill0->color : zfColor(0, 0, 0, 0);
            r.fill1 = e->fill1 ? e->fill1->color : zfColor(0, 0, 0, 0);
            r.line = e->line ? e->line->color : zfColor(0, 0, 0, 0);
            c.edges.push_back(r);
        }
        c.lineWidth = shape->firstEdge && shape->firstEdge->line ? shape->firstEdge->line->width : -1;
        c.clip[0] = clipXMin;
        c.clip[1] = clipYMin;
        c.clip[2] = clipXMax;
        c.clip[3] = clipYMax;
        c.hitPass = hitPass;
        c.hitButton = hitButton;
        c.postScriptPaths = postScriptPaths;
        // Compared before the push, while calls.size() is still the index of this call. After the
        // push the test would be off by one.
        bool ok = int(calls.size()) != failAt;
        calls.push_back(c);
        return ok;
    }
};

// Arguments follow the field order of ZFMatrix: both scales, both skews, then the translation. A
// point maps to x' = sx*x + r1*y + tx and y' = r0*x + sy*y + ty, so matrix(0, 0, 1, -1, 0, 0)
// takes (5, 20) to (-20, 5).
ZFMatrix matrix(float sx, float sy, float r0, float r1, float tx, float ty)
{
    ZFMatrix m = {sx, sy, r0, r1, tx, ty};
    return m;
}

ZFMatrix identity()
{
    return matrix(1, 1, 0, 0, 0, 0);
}

// The first four values are added to the channels and the last four multiply them in units of
// 1/256, so 256 leaves a channel alone and 128 halves it. The third channel, index 2, is red.
ZFCXForm cxform(int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t m0, int16_t m1, int16_t m2, int16_t m3)
{
    ZFCXForm c = {{a0, a1, a2, a3}, {m0, m1, m2, m3}};
    return c;
}

// Both x limits come first, then both y limits. Call::clip is ordered differently: xMin, yMin,
// xMax, yMax.
ZFBounds bounds(float xMin, float xMax, float yMin, float yMax)
{
    ZFBounds b = {xMin, xMax, yMin, yMax};
    return b;
}

// A player whose movie is 100 x 50 pixels (2000 x 1000 twips).
struct Fixture {
    ZFPlayer player;
    Fixture()
    {
        // EXPECT and not ASSERT, because a fatal googletest assertion returns from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(player.init());
        player.frameXMax = 2000;
        player.frameYMax = 1000;
    }
};

// A shape with one solid fill table entry, for glyphs and entries.
ZFShape* solidShape(uint16_t id, ZFBounds b)
{
    // The caller owns the result and either deletes it or hands it to a dictionary, font or morph.
    // No edges are added, since these tests look at which shape arrives and not at its outline.
    ZFShape* s = new ZFShape(id);
    ZFFillStyleArray* table = ZFFillStyleArray::create(1);
    EXPECT_TRUE(s->fillStyles.append(table));
    s->bounds = b;
    return s;
}

// An entry showing a character that the test owns: the entry takes no
// reference and gives none back.
struct Entry {
    ZFDListObject object;
    explicit Entry(ZFChar* c) : object(0) { object.character = c; }
    // The body runs before the member object is destroyed, so the entry no longer knows the
    // character by the time its own destructor runs.
    ~Entry() { object.character = nullptr; }
};

// ---------------------------------------------------------------------------
// drawObject
// ---------------------------------------------------------------------------

TEST(ZFDraw, ConstructionTakesTheFrameSize)
{
    Fixture f;
    // Moves the left edge so that the width has to be a difference: 2000 - (-100) = 2100. A drawer
    // that copied frameXMax would give 2000.
    f.player.frameXMin = -100;
    RecordingDraw d(&f.player);
    EXPECT_EQ(d.movieWidth, 2100);
    EXPECT_EQ(d.movieHeight, 1000);
    EXPECT_EQ(d.targetWidth, 10.0f);
    EXPECT_EQ(d.clipXMax, 10.0f);
    EXPECT_EQ(d.hitX, -1);
    EXPECT_EQ(d.hitButton, nullptr);
    EXPECT_TRUE(d.prepare());
}

// The default visible rectangle is 0 to 10 on both axes. A box is dropped when its minimum is at
// or past the far edge, or its maximum is below the near edge, so xmin 10 is dropped while xmax 0
// is drawn. In the last rotated case (0..5, -8..-2) becomes x 2..8, y 0..5 and is drawn.
TEST(ZFDraw, CullsAgainstTheVisibleRectangle)
{
    Fixture f;
    struct Case {
        ZFBounds b;
        // Copied to the shape's empty flag. With it set the matrix is left out of the culling
        // test, so a box at 0..5 moved by 100 still counts as visible.
        uint8_t empty;
        ZFMatrix m;
        bool drawn;
    } const cases[] = {
        {bounds(10, 20, 0, 5), 0, identity(), false},   // xmin on the right edge
        {bounds(-5, 0, 0, 5), 0, identity(), true},     // xmax on the left edge
        {bounds(-5, -0.5f, 0, 5), 0, identity(), false},
        {bounds(0, 5, 10, 20), 0, identity(), false},   // ymin on the bottom edge
        {bounds(0, 5, -5, 0), 0, identity(), true},     // ymax on the top edge
        {bounds(0, 5, -5, -0.01f), 0, identity(), false},
        {bounds(9.99f, 20, 9.99f, 20), 0, identity(), true},
        // The corners are transformed: a box moved off to the right.
        {bounds(0, 5, 0, 5), 0, matrix(1, 1, 0, 0, 10, 0), false},
        {bounds(0, 5, 0, 5), 0, matrix(1, 1, 0, 0, 9, 0), true},
        // A rotation by 90 degrees brings (0..5, 20..30) to x -30..-20.
        {bounds(0, 5, 20, 30), 0, matrix(0, 0, 1, -1, 0, 0), false},
        {bounds(0, 5, -8, -2), 0, matrix(0, 0, 1, -1, 0, 0), true},
        // An empty character's bounds are taken as they are.
        {bounds(0, 5, 0, 5), 1, matrix(1, 1, 0, 0, 100, 0), true},
        {bounds(10, 20, 0, 5), 1, identity(), false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Case const& c = cases[i];
        // A new drawer for each case starts with no calls, so the size below counts this case
        // alone.
        RecordingDraw d(&f.player);
        ZFShape* shape = solidShape(1, c.b);
        shape->empty = c.empty;
        Entry e(shape);
        EXPECT_TRUE(d.drawObject(&e.object, c.m, nullptr)) << i;
        EXPECT_EQ(d.calls.size(), c.drawn ? 1u : 0u) << i;
        delete shape;
    }
}

// The entry's matrix is applied first and the parent's second. The origin goes to (10, 20) and
// then to x = 0.5*10 + 2*20 + 1 = 46, y = -10 + 0.25*20 + 2 = -3. Swapping the two would land
// elsewhere, because both matrices hold skews.
TEST(ZFDraw, ComposesTheEntryMatrixBeforeTheParent)
{
    Fixture f;
    RecordingDraw d(&f.player);
    // The transformed unit box starts at x 46, past the default right edge of 10, so it would be
    // culled before reaching drawShape.
    d.clipXMin = d.clipYMin = -1e9f;
    d.clipXMax = d.clipYMax = 1e9f;
    ZFShape* shape = solidShape(1, bounds(0, 1, 0, 1));
    Entry e(shape);
    e.object.matrix = matrix(2, 3, 0.5f, 0.25f, 10, 20);
    ZFMatrix parent = matrix(0.5f, 0.25f, -1, 2, 1, 2);
    ASSERT_TRUE(d.drawObject(&e.object, parent, nullptr));
    ASSERT_EQ(d.calls.size(), 1u);
    ZFMatrix const& m = d.calls[0].matrix;
    // A point through the entry's matrix and then the parent's lands where
    // the composed matrix takes it.
    float const points[][2] = {{0, 0}, {1, 0}, {0, 1}, {7, -3}};
    for (auto const& p : points) {
        ZFMatrix const& c = e.object.matrix;
        float cx = c.sx * p[0] + c.r1 * p[1] + c.tx;
        float cy = c.r0 * p[0] + c.sy * p[1] + c.ty;
        float px = parent.sx * cx + parent.r1 * cy + parent.tx;
        float py = parent.r0 * cx + parent.sy * cy + parent.ty;
        // A tolerance is needed because composing the matrices first rounds differently from
        // mapping the point twice.
        EXPECT_NEAR(m.sx * p[0] + m.r1 * p[1] + m.tx, px, 1e-4);
        EXPECT_NEAR(m.r0 * p[0] + m.sy * p[1] + m.ty, py, 1e-4);
    }
    delete shape;
}

// Multipliers combine as child * parent / 256 and adds as parent add + child add * parent
// multiplier / 256. With adds 100 and 10 and a parent multiplier of 128 the result is 50 + 10 =
// 60. The division rounds down, so -3 * 128 / 256 = -1.5 gives -2. 32767 * 32767 / 256 = 4194048,
// whose low 16 bits read as -256.
TEST(ZFDraw, CombinesColourTransforms)
{
    Fixture f;
    ZFCXForm const id = cxform(0, 0, 0, 0, 256, 256, 256, 256);
    ZFCXForm const half = cxform(0, 0, 0, 0, 128, 256, 256, 256);
    struct Case {
        char const* name;
        ZFCXForm child;
        bool hasParent;
        ZFCXForm parent;
        // An identity result is passed to drawShape as a null pointer, even when neither input was
        // the identity: 512 * 128 / 256 = 256.
        bool expectNull;
        ZFCXForm expect;
    } const cases[] = {
        {"identity under none", id, false, id, true, id},
        {"identity under identity", id, true, id, true, id},
        {"identity passes the parent on", id, true, half, false, half},
        {"alone", half, false, id, false, half},
        {"nested halves", half, true, half, false, cxform(0, 0, 0, 0, 64, 256, 256, 256)},
        {"adds scaled by the parent", cxform(100, 0, 0, 0, 256, 256, 256, 256), true,
         cxform(10, 0, 0, 0, 128, 256, 256, 256), false, cxform(60, 0, 0, 0, 128, 256, 256, 256)},
        {"negative adds shift down", cxform(-3, 0, 0, 0, 256, 256, 256, 256), true,
         cxform(0, 0, 0, 0, 128, 256, 256, 256), false, cxform(-2, 0, 0, 0, 128, 256, 256, 256)},
        {"cancelling to identity", cxform(0, 0, 0, 0, 512, 256, 256, 256), true, half, true, id},
        {"kept to 16 bits", cxform(0, 0, 0, 0, 32767, 256, 256, 256), true,
         cxform(0, 0, 0, 0, 32767, 256, 256, 256), false, cxform(0, 0, 0, 0, -256, 256, 256, 256)},
    };
    for (Case const& c : cases) {
        RecordingDraw d(&f.player);
        ZFShape* shape = solidShape(1, bounds(0, 1, 0, 1));
        Entry e(shape);
        e.object.cxform = c.child;
        // A null parent stands for no transform and must give the same result as an identity
        // parent, as the first two cases show.
        ASSERT_TRUE(d.drawObject(&e.object, identity(), c.hasParent ? &c.parent : nullptr)) << c.name;
        ASSERT_EQ(d.calls.size(), 1u) << c.name;
        EXPECT_EQ(d.calls[0].hasCxform, !c.expectNull) << c.name;
        if (!c.expectNull) {
            EXPECT_EQ(0, memcmp(&d.calls[0].cxform, &c.expect, sizeof c.expect)) << c.name;
        }
        delete shape;
    }
}

// A true result with no call means there was nothing to draw for that kind. A morph without a
// current shape is the exception among these and reports failure.
TEST(ZFDraw, DrawsByCharacterKind)
{
    Fixture f;
    ZFShape* shape = solidShape(1, bounds(0, 1, 0, 1));
    ZFMorph* morph = new ZFMorph(2);
    ZFMorph* bare = new ZFMorph(3);
    // A separate shape, so that the pointer check below can tell it from the plain shape case.
    morph->current = solidShape(0, bounds(0, 1, 0, 1));
    ZFBitmap* bitmap = new ZFBitmap(4);
    ZFFont* font = new ZFFont(5);
    ZFSprite* sprite = new ZFSprite(6);
    ZFText* text = new ZFText(7);
    struct Case {
        char const* name;
        ZFChar* c;
        bool result;
        ZFShape* drawn; // the shape that reaches drawShape, or null
    } const cases[] = {
        {"no character", nullptr, true, nullptr},
        {"shape", shape, true, shape},
        {"morph draws its current shape", morph, true, morph->current},
        {"morph without current shape", bare, false, nullptr},
        {"bitmap", bitmap, true, nullptr},
        {"font", font, true, nullptr},
        {"sprite", sprite, true, nullptr},
        {"text without styles", text, true, nullptr},
    };
    for (Case const& c : cases) {
        RecordingDraw d(&f.player);
        Entry e(c.c);
        EXPECT_EQ(d.drawObject(&e.object, identity(), nullptr), c.result) << c.name;
        ASSERT_EQ(d.calls.size(), c.drawn ? 1u : 0u) << c.name;
        if (c.drawn) {
            EXPECT_EQ(d.calls[0].shape, c.drawn) << c.name;
        }
    }
    // A failing shape fails the entry.
    RecordingDraw d(&f.player);
    // The same shape entry succeeded in the table above, so a false result here comes from
    // drawShape alone.
    d.failAt = 0;
    Entry e(shape);
    EXPECT_FALSE(d.drawObject(&e.object, identity(), nullptr));
    delete shape;
    delete morph;
    delete bare;
    delete bitmap;
    delete font;
    delete sprite;
    delete text;
}

// ---------------------------------------------------------------------------
// Sprites and buttons
// ---------------------------------------------------------------------------

TEST(ZFDraw, SpriteDrawsItsClipsList)
{
    // Shape 1 in sprite 5 at (80, 0) halving red, sprite 5 in the root at
    // (160, 32) halving red again; the sprite's timeline has PostScript
    // paths.
    Fixture f;
    f.player.dictionary->add(solidShape(1, bounds(0, 160, 0, 160)));
    ZFSprite* s = zftest::sprite(5, 1);
    f.player.dictionary->add(s);
    // Set on the sprite's own movie, so the drawer should take this value while inside the sprite
    // and go back to its own afterwards.
    s->movie->postScriptPaths = 1;
    ZFPlaceObject2Tag* inner = zftest::at(zftest::place(1, 1), 80, 0);
    inner->flags |= ZFPlaceObject2Tag::kHasCXForm;
    inner->cxform.mul[2] = 128;
    zftest::addTags(s->movie, 0, {inner});
    ZFMovie* m = zftest::movie(1);
    ZFPlaceObject2Tag* outer = zftest::at(zftest::place(1, 5), 160, 32);
    outer->flags |= ZFPlaceObject2Tag::kHasCXForm;
    outer->cxform.mul[2] = 128;
    zftest::addTags(m, 0, {outer});
    ASSERT_TRUE(f.player.setRootMovie(m));
    // Gives back the test's own reference. The player goes on using the movie through root, so
    // this has to follow setRootMovie.
    m->unref();
    // The first advance runs the frame's place tags. Before it the root's display list has no
    // sprite entry to draw.
    ASSERT_TRUE(f.player.advance());

    RecordingDraw d(&f.player);
    // The shape ends up at x 15, beyond the default right edge of 10, and would be culled.
    d.clipXMax = d.clipYMax = 1000.0f;
    EXPECT_TRUE(d.drawDisplayList(f.player.root->displayList, matrix(0.0625f, 0.0625f, 0, 0, 0, 0), nullptr));
    ASSERT_EQ(d.calls.size(), 1u);
    Call const& c = d.calls[0];
    // Both placements add up before scaling: (160 + 80) * 0.0625 = 15, and 32 * 0.0625 = 2 for y.
    // 0.0625 is a power of two, so exact float comparison holds.
    EXPECT_EQ(c.matrix.tx, 15.0f);
    EXPECT_EQ(c.matrix.ty, 2.0f);
    EXPECT_EQ(c.matrix.sx, 0.0625f);
    ASSERT_TRUE(c.hasCxform);
    // Both placements halve red: 128 * 128 / 256 = 64. The other channels stay at 256.
    EXPECT_EQ(c.cxform.mul[2], 64);
    EXPECT_EQ(c.cxform.mul[0], 256);
    EXPECT_EQ(c.postScriptPaths, 1);
    EXPECT_EQ(d.postScriptPaths, 0); // restored

    // An entry for a sprite whose clip could not be made draws nothing.
    RecordingDraw bare(&f.player);
    // Built from the character alone, so there is no placed instance whose display list could be
    // drawn.
    Entry e(s);
    EXPECT_TRUE(bare.drawObject(&e.object, identity(), nullptr));
    EXPECT_TRUE(bare.calls.empty());
}

// A button draws the records of its current state and, when hitTest is set, its hit area in a
// second pass with hitPass and hitButton set and the clip opened to the whole target. Inside
// another button's hit pass it draws its current state again but adds no hit area of its own.
TEST(ZFDraw, ButtonDrawsItsStateThenItsHitArea)
{
    // Button 7: shape 1 up and over, shape 2 over, shape 3 the hit area.
    Fixture f;
    for (uint16_t id = 1; id <= 3; ++id)
        f.player.dictionary->add(solidShape(id, bounds(0, 160, 0, 160)));
    f.player.dictionary->add(
        zftest::button(7, {zftest::record(0x03, 1, 1), zftest::record(0x02, 2, 2), zftest::record(0x08, 3, 3)}));
    ZFMovie* m = zftest::movie(1);
    zftest::addTags(m, 0, {zftest::at(zftest::place(1, 7), 100, 0)});
    ASSERT_TRUE(f.player.setRootMovie(m));
    m->unref();
    ASSERT_TRUE(f.player.advance());
    ZFButtonClip* clip = static_cast<ZFButtonClip*>(zftest::instanceAt(f.player.root, 1));
    ASSERT_NE(clip, nullptr);
    // Should be seen by the state shapes and the hit area alike, so the loop below checks it on
    // each call.
    clip->movie->postScriptPaths = 1;

    struct Case {
        char const* name;
        int event;       // 0 for none
        uint8_t hitTest;
        uint8_t hitPass; // already in another button's hit pass
        char const* drawn; // shape ids, "h" after one drawn in the hit pass
    } const cases[] = {
        {"up", 0, 0, 0, "1"},
        {"up with a hit test", 0, 1, 0, "1 3h"},
        {"over with a hit test", 0x01, 1, 0, "1 2 3h"},
        {"inside another hit pass", 0, 1, 1, "1h 2h"},
    };
    // All cases share one clip, so the order matters: the event of the third case leaves the
    // button in its over state, which is why the last case, with no event, still draws shapes 1
    // and 2.
    for (Case const& c : cases) {
        if (c.event)
            clip->event(c.event, nullptr);
        RecordingDraw d(&f.player);
        d.targetWidth = 100.0f;
        d.targetHeight = 50.0f;
        // Smaller than the 100 x 50 target, so that a clip opened for the hit pass can be told
        // from the one the caller set.
        d.clipXMin = 10.0f;
        d.clipYMin = 0.0f;
        d.clipXMax = 60.0f;
        d.clipYMax = 40.0f;
        d.hitTest = c.hitTest;
        d.hitPass = c.hitPass;
        // One pixel is 20 twips. The button at 100 twips puts its shapes at x 5 to 13, which
        // overlaps the clip from 10 to 60, so none is culled.
        EXPECT_TRUE(d.drawDisplayList(f.player.root->displayList, matrix(0.05f, 0.05f, 0, 0, 0, 0), nullptr));
        std::string drawn;
        for (Call const& call : d.calls) {
            if (!drawn.empty())
                drawn += " ";
            drawn += std::to_string(call.shape->id) + (call.hitPass ? "h" : "");
            EXPECT_EQ(call.postScriptPaths, 1) << c.name;
            // True for calls in the pass the button opened itself. In the nested case hitPass was
            // already set by the caller, so the caller's clip and null hitButton must still be in
            // place.
            if (call.hitPass && !c.hitPass) {
                EXPECT_EQ(call.hitButton, clip) << c.name;
                EXPECT_EQ(call.clip[0], 0.0f) << c.name;
                EXPECT_EQ(call.clip[2], 100.0f) << c.name;
                EXPECT_EQ(call.clip[3], 50.0f) << c.name;
            } else {
                EXPECT_EQ(call.hitButton, nullptr) << c.name;
                EXPECT_EQ(call.clip[0], 10.0f) << c.name;
                EXPECT_EQ(call.clip[2], 60.0f) << c.name;
            }
        }
        EXPECT_EQ(drawn, c.drawn) << c.name;
        // Nothing is left behind.
        EXPECT_EQ(d.hitPass, c.hitPass) << c.name;
        EXPECT_EQ(d.hitButton, nullptr) << c.name;
        EXPECT_EQ(d.clipXMin, 10.0f) << c.name;
        EXPECT_EQ(d.clipXMax, 60.0f) << c.name;
        EXPECT_EQ(d.clipYMax, 40.0f) << c.name;
        EXPECT_EQ(d.postScriptPaths, 0) << c.name;
    }
}

// ---------------------------------------------------------------------------
// drawText
// ---------------------------------------------------------------------------

// A text over a font at id 5 with glyphs 0 and 2 (glyph 1 has no shape) and a
// shape at id 6.
struct TextFixture : Fixture {
    // The font and notFont go to the dictionary and the glyph shapes to the font, so the test does
    // not delete them. The text stays out of the dictionary and is deleted by the destructor.
    ZFFont* font;
    ZFShape* glyph0;
    ZFShape* glyph2;
    ZFShape* notFont;
    ZFText* text;

    TextFixture()
    {
        font = new ZFFont(5);
        EXPECT_TRUE(font->setGlyphCount(3));
        glyph0 = solidShape(0, bounds(0, 1, 0, 1));
        glyph2 = solidShape(0, bounds(0, 1, 0, 1));
        font->glyphShapes.data[0] = glyph0;
        font->glyphShapes.data[2] = glyph2;
        notFont = solidShape(6, bounds(0, 1, 0, 1));
        EXPECT_TRUE(player.dictionary->add(font));
        EXPECT_TRUE(player.dictionary->add(notFont));
        text = new ZFText(9);
        // Inside the default visible rectangle, so a text drawn through drawObject is not culled.
        text->bounds = bounds(0, 1, 0, 1);
    }
    ~TextFixture() { delete text; }

    // Appends one style record with a single run holding the given glyphs, as pairs of glyph index
    // and advance. Values whose flag is not set are still stored, so a test can show that drawText
    // ignores them.
    void style(uint8_t flags, uint16_t fontId, uint16_t height, ZFColor color, int16_t x, int16_t y,
               std::vector<std::pair<uint16_t, int32_t>> const& glyphs)
    {
        ZFTextRecord1 s;
        memset(&s, 0, sizeof s);
        s.flags = flags;
        s.fontId = fontId;
        s.height = height;
        s.color = color;
        s.xOffset = x;
        s.yOffset = y;
        s.runCount = 1;
        // Taken before the append below, so it is the index of the run about to be added.
        // firstGlyph is set the same way.
        s.firstRun = text->runs.count;
        EXPECT_TRUE(text->styles.append(s));
        ZFTextRecord0 run;
        // The count is a byte, so one call can describe at most 255 glyphs.
        run.glyphCount = static_cast<uint8_t>(glyphs.size());
        run.firstGlyph = text->glyphEntries.count;
        EXPECT_TRUE(text->runs.append(run));
        for (auto const& g : glyphs) {
            ZFTextGlyphEntry entry;
            entry.glyphIndex = g.first;
            entry.advance = g.second;
            EXPECT_TRUE(text->glyphEntries.append(entry));
        }
    }
};

uint8_t const kFont = ZFTextRecord1::kHasFont;
uint8_t const kColor = ZFTextRecord1::kHasColor;
uint8_t const kX = ZFTextRecord1::kHasXOffset;
uint8_t const kY = ZFTextRecord1::kHasYOffset;

// A height of 1024 is scale 1, so 2048 draws at 2 and 512 at 0.5. From x 100 the advances give
// 110, 130, 160 and 165, which puts glyph 2 at 130 and the last glyph at 165.
TEST(ZFDraw, TextPlacesGlyphsAlongTheRun)
{
    TextFixture t;
    ZFColor const red = zfColor(0, 0, 255, 255);
    // Glyph 1 has no shape and glyph 7 lies beyond the font: both advance.
    t.style(kFont | kColor | kX | kY, 5, 2048, red, 100, 200, {{0, 10}, {1, 20}, {2, 30}, {7, 5}});
    // A non-font stops the glyphs without moving x; so does the next record.
    t.style(kFont, 6, 1024, red, 0, 0, {{0, 1000}});
    // Sets the colour alone. It sticks, so the glyph of the next record is green although that
    // record holds red: its colour flag is not set. The y offset of 200 carries on in the same
    // way.
    t.style(kColor, 0, 0, zfColor(0, 255, 0, 255), 0, 0, {{2, 1000}});
    // A font again: x carries on from 165 at the new height.
    t.style(kFont, 5, 512, red, 0, 0, {{0, 1}});
    RecordingDraw d(&t.player);
    ASSERT_TRUE(d.drawText(identity(), nullptr, t.text));
    EXPECT_EQ(d.drawingText, 0);
    ASSERT_EQ(d.calls.size(), 3u);
    struct Expect {
        ZFShape* shape;
        float scale, x, y;
        ZFColor color;
    } const expect[] = {
        {t.glyph0, 2.0f, 100, 200, red},
        {t.glyph2, 2.0f, 130, 200, red},
        {t.glyph0, 0.5f, 165, 200, zfColor(0, 255, 0, 255)},
    };
    for (size_t i = 0; i < 3; ++i) {
        Call const& c = d.calls[i];
        EXPECT_EQ(c.shape, expect[i].shape) << i;
        EXPECT_EQ(c.matrix.sx, expect[i].scale) << i;
        EXPECT_EQ(c.matrix.sy, expect[i].scale) << i;
        EXPECT_EQ(c.matrix.tx, expect[i].x) << i;
        EXPECT_EQ(c.matrix.ty, expect[i].y) << i;
        EXPECT_EQ(c.firstFillColor, expect[i].color) << i;
        EXPECT_FALSE(c.hasCxform) << i;
        EXPECT_EQ(c.drawingText, 1) << i;
    }
}

// The colour transform is folded into the glyph's fill, and drawShape gets none, so it is not
// applied twice. The channels become 200 * 128 / 256 = 100, 100 * 512 / 256 = 200 and 50 + 300 =
// 350, held at 255.
TEST(ZFDraw, TextAppliesItsMatrixAndColourTransform)
{
    TextFixture t;
    t.text->matrix = matrix(1, 1, 0, 0, 1000, 0);
    t.style(kFont | kColor | kX, 5, 1024, zfColor(200, 100, 50, 255), 10, 0, {{0, 0}});
    RecordingDraw d(&t.player);
    ZFCXForm cx = cxform(0, 0, 300, 0, 128, 512, 256, 256);
    ASSERT_TRUE(d.drawText(matrix(0.5f, 0.5f, 0, 0, 3, 4), &cx, t.text));
    ASSERT_EQ(d.calls.size(), 1u);
    // Glyph at x 10 inside the text, moved by 1000, then halved and moved.
    EXPECT_EQ(d.calls[0].matrix.tx, 3 + 0.5f * 1010);
    EXPECT_EQ(d.calls[0].matrix.ty, 4.0f);
    EXPECT_EQ(d.calls[0].matrix.sx, 0.5f);
    EXPECT_EQ(d.calls[0].firstFillColor, zfColor(100, 200, 255, 255));
    EXPECT_FALSE(d.calls[0].hasCxform);
}

// The second glyph fails, so the third is not tried. drawingText must be cleared on this path too,
// or later shapes would be drawn as if they were glyphs.
TEST(ZFDraw, TextStopsAtTheFirstFailingGlyph)
{
    TextFixture t;
    t.style(kFont, 5, 1024, zfColor(0, 0, 0, 255), 0, 0, {{0, 1}, {2, 1}, {0, 1}});
    RecordingDraw d(&t.player);
    d.failAt = 1;
    EXPECT_FALSE(d.drawText(identity(), nullptr, t.text));
    EXPECT_EQ(d.calls.size(), 2u);
    EXPECT_EQ(d.drawingText, 0);
    // Through drawObject the failure passes up.
    RecordingDraw e(&t.player);
    e.failAt = 0;
    Entry entry(t.text);
    EXPECT_FALSE(e.drawObject(&entry.object, identity(), nullptr));
}

TEST(ZFDraw, TextRunsBeyondTheArraysStopAtTheirEnd)
{
    TextFixture t;
    t.style(kFont, 5, 1024, zfColor(0, 0, 0, 255), 0, 0, {{0, 1}});
    // Both counts now reach far past the single run and the single glyph stored. drawText has to
    // stop at the arrays' ends, draw the one real glyph and still succeed.
    t.text->styles.data[0].runCount = 40;
    t.text->runs.data[0].glyphCount = 200;
    RecordingDraw d(&t.player);
    EXPECT_TRUE(d.drawText(identity(), nullptr, t.text));
    EXPECT_EQ(d.calls.size(), 1u);
}

// ---------------------------------------------------------------------------
// Temporary shapes
// ---------------------------------------------------------------------------

// A drawer on the 100 x 50 pixel movie whose target is 200 x 100.
struct TempFixture : Fixture {
    RecordingDraw d;
    // The base class is built before d, so the drawer already sees the 2000 x 1000 frame.
    TempFixture() : d(&player)
    {
        d.targetWidth = 200;
        d.targetHeight = 100;
        // Deliberately narrow, so that a test can see whether a builder opened the visible
        // rectangle.
        d.clipXMin = 5;
        d.clipXMax = 6;
    }
};

// Rectangles and circles treat a zero size or a lack of colours as success with nothing to draw. A
// polygon without styles fails instead, as does drawing a null shape.
TEST(ZFDraw, SolidBuildersThatDrawNothing)
{
    TempFixture t;
    ZFColor const c = zfColor(1, 2, 3, 255);
    EXPECT_TRUE(t.d.drawSolidRect(0, 0, 0, 10, &c, 20, &c, nullptr, nullptr));
    EXPECT_TRUE(t.d.drawSolidRect(0, 0, 10, 0, &c, 20, &c, nullptr, nullptr));
    EXPECT_TRUE(t.d.drawSolidRect(0, 0, 10, 10, nullptr, 20, nullptr, nullptr, nullptr));
    EXPECT_TRUE(t.d.drawSolidCircle(0, 0, 0, &c, 20, &c, nullptr, nullptr));
    EXPECT_TRUE(t.d.drawSolidCircle(0, 0, 10, nullptr, 20, nullptr, nullptr, nullptr));
    // Three points as x, y pairs. The count passed to drawSolidPolygon is in points, not in array
    // elements.
    int32_t const points[] = {0, 0, 10, 0, 10, 10};
    EXPECT_FALSE(t.d.drawSolidPolygon(points, 3, nullptr, 20, nullptr, nullptr, nullptr));
    EXPECT_EQ(t.d.newSolidTempShape(4, nullptr, 20, nullptr), nullptr);
    EXPECT_FALSE(t.d.drawTempShape(nullptr, nullptr, nullptr));
    EXPECT_TRUE(t.d.calls.empty());
    // None of them opened the visible rectangle.
    EXPECT_EQ(t.d.clipXMin, 5.0f);
}

// The arguments are x, y, width and height, so this one spans x 10 to 40 and y 20 to 60. The
// outline starts at (10, 60), the corner with the largest y, and comes back to it with the fourth
// edge.
TEST(ZFDraw, SolidRectangle)
{
    TempFixture t;
    ZFColor const fill = zfColor(1, 2, 3, 255);
    ZFColor const line = zfColor(9, 9, 9, 255);
    ZFMatrix const m = matrix(1, 1, 0, 0, 100, 0);
    ASSERT_TRUE(t.d.drawSolidRect(10, 20, 30, 40, &line, 20, &fill, &m, nullptr));
    ASSERT_EQ(t.d.calls.size(), 1u);
    Call const& c = t.d.calls[0];
    // The first corner is repeated at the end, so edge i runs from path[i] to path[i + 1].
    int32_t const path[5][2] = {{10, 60}, {40, 60}, {40, 20}, {10, 20}, {10, 60}};
    ASSERT_EQ(c.edges.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ZFShapeEdge const& e = c.edges[i].edge;
        EXPECT_EQ(e.straight, 1);
        EXPECT_EQ(e.startsOutline, i == 0 ? 1 : 0);
        EXPECT_EQ(e.x0, path[i][0]);
        EXPECT_EQ(e.y0, path[i][1]);
        EXPECT_EQ(e.x1, path[i + 1][0]);
        EXPECT_EQ(e.y1, path[i + 1][1]);
        EXPECT_TRUE(c.edges[i].hasFill0);
        EXPECT_EQ(c.edges[i].fill0, fill);
        EXPECT_FALSE(c.edges[i].hasFill1);
        EXPECT_TRUE(c.edges[i].hasLine);
    }
    EXPECT_EQ(c.lineWidth, 20);
    // The movie's twips (2000 x 1000) to the 200 x 100 target, after the
    // given matrix; the visible rectangle opened to the whole target.
    EXPECT_EQ(c.matrix.sx, 0.1f);
    EXPECT_EQ(c.matrix.sy, 0.1f);
    EXPECT_EQ(c.matrix.tx, 10.0f);
    float const whole[4] = {0, 0, 200, 100};
    EXPECT_EQ(0, memcmp(c.clip, whole, sizeof whole));
    // The rectangle stays open after the draw, unlike the button's hit pass, which puts the old
    // one back.
    EXPECT_EQ(t.d.clipXMax, 200.0f);
}

TEST(ZFDraw, SolidStylesFollowTheirColours)
{
    TempFixture t;
    ZFColor const c = zfColor(1, 2, 3, 255);
    // A line needs a colour and a width of at least 1.
    struct Case {
        ZFColor const* line;
        int width;
        ZFColor const* fill;
        int fillTables, lineTables;
    } const cases[] = {
        {&c, 1, nullptr, 0, 1},
        {&c, 0, &c, 1, 0},
        {nullptr, 5, &c, 1, 0},
        {&c, 5, &c, 1, 1},
    };
    for (Case const& k : cases) {
        // The caller owns the shape until it is passed to drawTempShape, which frees it. It is not
        // drawn here, so the test deletes it.
        ZFShape* s = t.d.newSolidTempShape(2, k.line, k.width, k.fill);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fillStyles.count, k.fillTables);
        EXPECT_EQ(s->lineStyles.count, k.lineTables);
        if (k.fillTables) {
            ZFFillStyle const& f = s->fillStyles.data[0]->entries[0];
            EXPECT_EQ(f.type, ZFFillStyle::kSolid);
            EXPECT_EQ(f.color, c);
            EXPECT_EQ(f.gradient.count, 0);
            EXPECT_EQ(f.gradient.opaque, 1);
            EXPECT_EQ(f.gradient.texture, nullptr);
        }
        delete s;
    }
}

TEST(ZFDraw, CircleFromTheUnitTable)
{
    TempFixture t;
    ZFColor const fill = zfColor(1, 2, 3, 255);
    ASSERT_TRUE(t.d.drawSolidCircle(0, 0, 1000000, nullptr, 0, &fill, nullptr, nullptr));
    ASSERT_EQ(t.d.calls.size(), 1u);
    // Refers into calls. The second circle below may move that vector's storage, so drawn must not
    // be read after it.
    std::vector<Edge> const& drawn = t.d.calls[0].edges;
    ASSERT_EQ(drawn.size(), 8u);
    // a = 0.707114577 and b = 0.414229155 as floats, times 1000000 in single
    // precision, truncated.
    float a, b;
    // Bit patterns, because the constants differ slightly from the exact cosine and tangent and a
    // computed value would miss in the last digits.
    uint32_t const aBits = 0x3F350576, bBits = 0x3ED415D8;
    memcpy(&a, &aBits, 4);
    memcpy(&b, &bBits, 4);
    int32_t const A = static_cast<int32_t>(1000000.0f * a);
    int32_t const B = static_cast<int32_t>(1000000.0f * b);
    EXPECT_EQ(A, 707114);
    EXPECT_EQ(B, 414229);
    int32_t const expect[8][6] = {
        {A, -A, 1000000, -B, 1000000, 0}, {1000000, 0, 1000000, B, A, A},   {A, A, B, 1000000, 0, 1000000},
        {0, 1000000, -B, 1000000, -A, A}, {-A, A, -1000000, B, -1000000, 0}, {-1000000, 0, -1000000, -B, -A, -A},
        {-A, -A, -B, -1000000, 0, -1000000}, {0, -1000000, B, -1000000, A, -A},
    };
    for (int i = 0; i < 8; ++i) {
        ZFShapeEdge const& e = drawn[i].edge;
        EXPECT_EQ(e.straight, 0) << i;
        EXPECT_EQ(e.startsOutline, i == 0 ? 1 : 0) << i;
        int32_t const got[6] = {e.x0, e.y0, e.cx, e.cy, e.x1, e.y1};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(got[k], expect[i][k]) << i << " " << k;
        // The circle carries its fill in fill1, where the rectangle and polygon use fill0.
        EXPECT_FALSE(drawn[i].hasFill0);
        EXPECT_TRUE(drawn[i].hasFill1);
        EXPECT_EQ(drawn[i].fill1, fill);
        EXPECT_FALSE(drawn[i].hasLine);
    }
    // Off centre: each point moves with the centre.
    ASSERT_TRUE(t.d.drawSolidCircle(100, -50, 1000000, nullptr, 0, &fill, nullptr, nullptr));
    // The centre is added after truncation: 707114 + 100 = 707214 for x and -707114 - 50 = -707164
    // for y.
    EXPECT_EQ(t.d.calls[1].edges[0].edge.x0, A + 100);
    EXPECT_EQ(t.d.calls[1].edges[0].edge.y0, -A - 50);
}

// Three points give three edges: the builder adds the closing edge from (50, 80) to (0, 0), so the
// caller does not repeat the first point. One outline is started, by the first edge.
TEST(ZFDraw, PolygonClosesOnItsFirstPoint)
{
    TempFixture t;
    ZFColor const fill = zfColor(1, 2, 3, 255);
    ZFColor const line = zfColor(4, 5, 6, 255);
    int32_t const points[] = {0, 0, 100, 0, 50, 80};
    ASSERT_TRUE(t.d.drawSolidPolygon(points, 3, &line, 40, &fill, nullptr, nullptr));
    ASSERT_EQ(t.d.calls.size(), 1u);
    std::vector<Edge> const& drawn = t.d.calls[0].edges;
    ASSERT_EQ(drawn.size(), 3u);
    int32_t const expect[3][4] = {{0, 0, 100, 0}, {100, 0, 50, 80}, {50, 80, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        ZFShapeEdge const& e = drawn[i].edge;
        EXPECT_EQ(e.x0, expect[i][0]);
        EXPECT_EQ(e.y0, expect[i][1]);
        EXPECT_EQ(e.x1, expect[i][2]);
        EXPECT_EQ(e.y1, expect[i][3]);
        EXPECT_EQ(e.startsOutline, i == 0 ? 1 : 0);
        EXPECT_EQ(drawn[i].fill0, fill);
        EXPECT_FALSE(drawn[i].hasFill1);
        EXPECT_EQ(drawn[i].line, line);
    }
    EXPECT_EQ(t.d.calls[0].lineWidth, 40);
}

// newSolidTempShape fixes the number of edges at creation. An edge too many is refused with false,
// and the shape stays usable with the edges it has.
TEST(ZFDraw, TempEdgesStopAtTheCapacity)
{
    TempFixture t;
    ZFColor const fill = zfColor(1, 2, 3, 255);
    ZFShape* s = t.d.newSolidTempShape(2, nullptr, 0, &fill);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(t.d.addTempEdge(s, 0, 0, 10, 0));
    EXPECT_TRUE(t.d.addTempEdge(s, 10, 0, 10, 10));
    EXPECT_FALSE(t.d.addTempEdge(s, 10, 10, 0, 0));
    ASSERT_TRUE(t.d.drawTempShape(s, nullptr, nullptr));
    EXPECT_EQ(t.d.calls[0].edges.size(), 2u);
    // A shape drawn with fewer edges than its room, and one with none.
    ZFShape* some = t.d.newSolidTempShape(5, nullptr, 0, &fill);
    EXPECT_TRUE(t.d.addTempEdge(some, 0, 0, 1, 1));
    EXPECT_TRUE(t.d.drawTempShape(some, nullptr, nullptr));
    EXPECT_EQ(t.d.calls[1].edges.size(), 1u);
    ZFShape* none = t.d.newSolidTempShape(5, nullptr, 0, &fill);
    // A shape with no edges at all is still passed to drawShape, with an empty list, and counts as
    // success.
    EXPECT_TRUE(t.d.drawTempShape(none, nullptr, nullptr));
    EXPECT_TRUE(t.d.calls[2].edges.empty());
}

TEST(ZFDraw, TempShapeWithoutMemoryIsNone)
{
    TempFixture t;
    ZFColor const fill = zfColor(1, 2, 3, 255);
    ZFColor const line = zfColor(4, 5, 6, 255);
    // Every allocation the builder makes may fail; it then gives no shape
    // and leaves nothing behind.
    for (int allowed = 0;; ++allowed) {
        ZFShape* s;
        {
            // Its scope ends right after the builder, so the checks and the delete below run with
            // normal allocation.
            ZBAllocFailure failing(allowed);
            s = t.d.newSolidTempShape(4, &line, 10, &fill);
        }
        if (s) {
            EXPECT_GT(allowed, 0);
            // The count is the room asked for, since no edge has been added yet.
            EXPECT_EQ(s->edges.count, 4);
            delete s;
            break;
        }
        // Ends the loop with a failure if the builder never succeeds; otherwise it would run
        // forever.
        ASSERT_LT(allowed, 20);
        int32_t const points[] = {0, 0, 1, 0, 1, 1};
        // Repeats the same allowance through the polygon builder, which must pass the failure on
        // and leave nothing recorded, as the last check confirms.
        ZBAllocFailure failing(allowed);
        EXPECT_FALSE(t.d.drawSolidPolygon(points, 3, &line, 10, &fill, nullptr, nullptr));
    }
    EXPECT_TRUE(t.d.calls.empty());
}

} // namespace
