/*
 * Exercises a timeline made of a table of frames, each with an optional label and a linked list of
 * tags, and the sprite that holds such a timeline. Table slots stay null until a label, a tag or
 * frameAt needs the frame, and an index past the end grows the table and frameCount together. A
 * tag belongs to the movie once addTag has accepted it and stays with the caller after a refusal.
 * Several tests make allocations fail inside a block and check that the counts, slots and
 * ownership are still consistent afterwards.
 */
#include "player/model/movie.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/model/sprite.h"
#include "player/runtime/action.h"
#include "support/alloc_failure.h"

namespace {

// An action that counts its own destruction.
class ProbeAction : public ZFAction {
public:
    ProbeAction(uint8_t code_, int* deaths) : ZFAction(code_), m_deaths(deaths) {}
    ~ProbeAction() override { ++*m_deaths; }

private:
    // Not owned. The counter has to outlive the action, whose destructor writes to it.
    int* m_deaths;
};

// Takes the text by its stored length, not by its terminator, and gives "(none)" for an empty slot
// or a frame without a label. The index must lie within the table, as nothing here checks it.
std::string labelOf(ZFMovie const& m, int frame)
{
    ZFMovieFrame const* f = m.frames.data[frame];
    return f && f->label ? std::string(f->label, size_t(f->labelLength)) : std::string("(none)");
}

TEST(ZFMovie, NewMovie)
{
    ZFMovie* m = new ZFMovie();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->refCount(), 0);
    EXPECT_EQ(m->frameCount, 0);
    EXPECT_EQ(m->frames.count, 0);
    EXPECT_EQ(m->postScriptPaths, 0);
    EXPECT_EQ(m->findLabel("a", 1), -1);
    // A new movie starts with a count of 0, so taking one reference and dropping it again ends its
    // life.
    m->addRef();
    m->unref();
}

TEST(ZFMovie, SetFrameCount)
{
    struct Case {
        int n;
        bool ok;
        int frames; // after, starting from 2
    } const cases[] = {{0, true, 0}, {3, true, 3}, {65535, true, 65535}, {-1, false, 2}, {65536, false, 2}};
    // 65535 is the highest count accepted. Each case starts from a fresh movie with two frames, so
    // a refused count must leave exactly 2.
    for (Case const& c : cases) {
        ZFMovie m;
        ASSERT_TRUE(m.setFrameCount(2));
        ASSERT_TRUE(m.setLabel(1, "x", 1)); // a frame made before goes with the old table
        EXPECT_EQ(m.setFrameCount(c.n), c.ok) << c.n;
        EXPECT_EQ(m.frameCount, c.frames) << c.n;
        EXPECT_EQ(m.frames.count, c.frames) << c.n;
        // Only an accepted count promises a table of null slots; after a refusal the labelled
        // frame 1 belongs to the table that was kept.
        if (c.ok) {
            for (int i = 0; i < m.frames.count; ++i)
                ASSERT_EQ(m.frames.data[i], nullptr) << c.n;
        }
    }
}

TEST(ZFMovie, SetFrameCountWithoutMemoryLeavesNoFrames)
{
    ZFMovie m;
    {
        // The failure lasts for this block, so the setLabel call further down can allocate again.
        ZBAllocFailure fail;
        EXPECT_FALSE(m.setFrameCount(10));
    }
    EXPECT_EQ(m.frameCount, 0); // never more frames than slots
    EXPECT_EQ(m.frames.count, 0);
    // Later frames are made as they come.
    EXPECT_TRUE(m.setLabel(4, "late", 4));
    // Index 4 needs five slots, and the table grows from nothing to reach it.
    EXPECT_EQ(m.frameCount, 5);
    EXPECT_EQ(labelOf(m, 4), "late");
}

TEST(ZFMovie, LabelBeyondTheFramesGrowsTheTable)
{
    ZFMovie m;
    ASSERT_TRUE(m.setFrameCount(3));
    ASSERT_TRUE(m.setLabel(5, "five", 4));
    EXPECT_EQ(m.frameCount, 6);
    EXPECT_EQ(m.frames.count, 6);
    // The table grows to just the size needed, 5 + 1 = 6 slots, with no spare room.
    EXPECT_EQ(m.frames.capacity, 6);
    // The gap between the old end and the new frame is filled with null slots, not with empty
    // frame records.
    EXPECT_EQ(m.frames.data[3], nullptr);
    EXPECT_EQ(m.frames.data[4], nullptr);
    EXPECT_EQ(labelOf(m, 5), "five");
    // The four characters are stored with a terminator after them, which the given length does not
    // count.
    EXPECT_EQ(m.frames.data[5]->label[4], 0);
    // Within the frames nothing grows.
    ASSERT_TRUE(m.setLabel(1, "one", 3));
    EXPECT_EQ(m.frameCount, 6);
}

TEST(ZFMovie, FindLabel)
{
    ZFMovie m;
    ASSERT_TRUE(m.setFrameCount(4));
    // Frame 0 is left as a null slot, so the search has to step over it before it can reach a
    // label.
    ASSERT_TRUE(m.setLabel(1, "intro", 5));
    ASSERT_TRUE(m.setLabel(2, "intros", 6));
    ASSERT_TRUE(m.setLabel(3, "intro", 5));
    struct Case {
        char const* name;
        int length;
        int frame;
    } const cases[] = {
        {"intro", 5, 1},   // the first of two
        {"intros", 6, 2},
        {"intros", 5, 1},  // the length decides, not the terminator
        {"intr", 4, -1},   // a prefix of a label
        {"Intro", 5, -1},  // case matters
        {"", 0, -1},
        {"outro", 5, -1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(m.findLabel(c.name, c.length), c.frame) << c.name << "/" << c.length;
}

TEST(ZFMovie, RelabellingAndClearing)
{
    ZFMovie m;
    ASSERT_TRUE(m.setFrameCount(1));
    ASSERT_TRUE(m.setLabel(0, "longer label", 12));
    ASSERT_TRUE(m.setLabel(0, "short", 5));
    EXPECT_EQ(labelOf(m, 0), "short");
    // After a shorter label replaces a longer one, the terminator must sit right behind the new
    // text, or the rest of the old label would still show.
    EXPECT_EQ(m.frames.data[0]->label[5], 0);
    ASSERT_TRUE(m.setLabel(0, "much longer label", 17));
    EXPECT_EQ(labelOf(m, 0), "much longer label");
    // A label taken from the frame's own buffer.
    ASSERT_TRUE(m.setLabel(0, m.frames.data[0]->label + 5, 6));
    // Offset 5 skips "much " and the next 6 characters are "longer". The source lies inside the
    // label being replaced, so the old buffer has to stay intact until the text has been copied.
    EXPECT_EQ(labelOf(m, 0), "longer");
    // A length of 0 removes the label whatever the text pointer holds, while a negative length,
    // tried at the end, is refused.
    ASSERT_TRUE(m.setLabel(0, "x", 0));
    EXPECT_EQ(m.frames.data[0]->label, nullptr);
    EXPECT_EQ(m.frames.data[0]->labelLength, 0);
    EXPECT_EQ(m.findLabel("longer", 6), -1);
    EXPECT_FALSE(m.setLabel(0, "x", -1));
}

TEST(ZFMovie, FrameIndicesThatTheCountCannotHoldAreRefused)
{
    ZFMovie m;
    ASSERT_TRUE(m.setFrameCount(1));
    // One tag serves for all attempts: a refused addTag leaves it with the caller, and the movie
    // takes it over only at the last, accepted index.
    ZFRemoveObject2Tag* tag = new ZFRemoveObject2Tag();
    EXPECT_FALSE(m.setLabel(65535, "x", 1));
    EXPECT_FALSE(m.addTag(65535, tag));
    EXPECT_FALSE(m.addTag(-1, tag));
    EXPECT_EQ(m.frameAt(70000), nullptr);
    EXPECT_EQ(m.frameCount, 1);
    // 65534 is the last usable index, since it makes the count 65535; one more frame would go past
    // the limit that setFrameCount keeps as well.
    ASSERT_TRUE(m.addTag(65534, tag));
    EXPECT_EQ(m.frameCount, 65535);
    EXPECT_EQ(m.frames.data[65534]->firstTag, tag);
}

TEST(ZFMovie, GrowthWithoutMemoryChangesNothing)
{
    // The frame record, then the table.
    for (int allowed = 0; allowed < 2; ++allowed) {
        ZFMovie m;
        ASSERT_TRUE(m.setFrameCount(2));
        ZFRemoveObjectTag* tag = new ZFRemoveObjectTag();
        {
            // The number given is how many allocations succeed before one fails: with 0 the frame
            // record cannot be made, with 1 the record is made but the table cannot grow.
            ZBAllocFailure fail(allowed);
            EXPECT_FALSE(m.addTag(6, tag)) << allowed;
            EXPECT_FALSE(m.setLabel(6, "six", 3)) << allowed;
            EXPECT_EQ(m.frameAt(6), nullptr) << allowed;
        }
        EXPECT_EQ(m.frameCount, 2) << allowed;
        // Were frameCount to move ahead of the table, code looping up to it would read past the
        // slots.
        EXPECT_EQ(m.frames.count, m.frameCount) << allowed;
        EXPECT_EQ(tag->next, nullptr);
        ZFMovie::destroyTag(tag); // still the caller's
    }
    // The label's own buffer.
    ZFMovie m;
    ASSERT_TRUE(m.setFrameCount(1));
    // Making the frame beforehand leaves the label's buffer as the allocation that fails in the
    // block below.
    ASSERT_NE(m.frameAt(0), nullptr);
    {
        ZBAllocFailure fail;
        EXPECT_FALSE(m.setLabel(0, "label", 5));
    }
    EXPECT_EQ(m.frames.data[0]->label, nullptr);
}

TEST(ZFMovie, FrameAtMakesEmptyFrames)
{
    ZFMovie m;
    ASSERT_TRUE(m.setFrameCount(2));
    ZFMovieFrame* f = m.frameAt(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->label, nullptr);
    EXPECT_EQ(f->firstTag, nullptr);
    // Asking again returns the same record, and making frame 1 does not create frame 0.
    EXPECT_EQ(m.frameAt(1), f);
    EXPECT_EQ(m.frames.data[0], nullptr);
    ASSERT_NE(m.frameAt(3), nullptr);
    EXPECT_EQ(m.frameCount, 4);
}

TEST(ZFMovie, TagsKeepFileOrder)
{
    ZFMovie m;
    ASSERT_TRUE(m.setFrameCount(1));
    ZFPlaceObject2Tag* place = new ZFPlaceObject2Tag();
    ZFRemoveObject2Tag* remove = new ZFRemoveObject2Tag();
    ZFRemoveObjectTag* later = new ZFRemoveObjectTag();
    // If this link survived addTag, the list of frame 0 would run on into a tag owned by frame 2,
    // and both frames would then destroy it.
    remove->next = later; // stale links are cut
    ASSERT_TRUE(m.addTag(0, place));
    ASSERT_TRUE(m.addTag(0, remove));
    ASSERT_TRUE(m.addTag(2, later));
    ZFMovieFrame* f = m.frames.data[0];
    EXPECT_EQ(f->firstTag, place);
    EXPECT_EQ(place->next, remove);
    EXPECT_EQ(remove->next, nullptr);
    EXPECT_EQ(f->lastTag, remove);
    EXPECT_EQ(m.frameCount, 3);
    EXPECT_EQ(m.frames.data[2]->firstTag, later);
    EXPECT_FALSE(m.addTag(0, nullptr));
}

TEST(ZFMovie, PlaceObjectRecordDefaults)
{
    ZFPlaceObject2Tag* t = new ZFPlaceObject2Tag();
    EXPECT_EQ(t->code, 26);
    EXPECT_EQ(t->flags, 0);
    // The matrix entries checked here are those of the identity, so a record without a matrix of
    // its own leaves its object unscaled and unrotated.
    EXPECT_EQ(t->matrix.sx, 1.0f);
    EXPECT_EQ(t->matrix.sy, 1.0f);
    EXPECT_EQ(t->matrix.r0, 0.0f);
    EXPECT_EQ(t->matrix.ty, 0.0f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t->cxform.add[k], 0);
        EXPECT_EQ(t->cxform.mul[k], 256);
    }
    EXPECT_EQ(t->ratio, 0);
    EXPECT_EQ(t->name, nullptr);
    EXPECT_EQ(t->nameLength, 0);
    EXPECT_EQ(t->clipDepth, 0);
    // The name comes from the allocator hook because destroyTag frees it. The buffer takes 3 bytes
    // for "ab" and its terminator, while nameLength counts just the 2 characters.
    t->name = static_cast<char*>(zbx_malloc_hook(3));
    memcpy(t->name, "ab", 3);
    t->nameLength = 2;
    ZFMovie::destroyTag(t); // frees the name
    EXPECT_EQ(ZFRemoveObjectTag().code, 5);
    EXPECT_EQ(ZFRemoveObject2Tag().code, 28);
    EXPECT_EQ(ZFDoActionTag().code, 12);
    // Destroying a null tag is allowed and does nothing.
    ZFMovie::destroyTag(nullptr);
}

TEST(ZFMovie, DoActionReleasesEachActionOnce)
{
    int deaths = 0;
    ProbeAction* shared = new ProbeAction(0x07, &deaths);
    ProbeAction* first = new ProbeAction(0x06, &deaths);
    ProbeAction* last = new ProbeAction(0x04, &deaths);
    first->next = shared;
    shared->next = last;
    // The list holds one counted reference to each action, and dropping it is the tag's job when
    // it is destroyed.
    for (ZFAction* a = first; a; a = a->next)
        a->addRef(); // the record's references
    // This second reference brings shared to 2, so it must outlive the movie with a count of 1
    // while first and last are destroyed. A double release would show up as a third death.
    shared->addRef(); // queued elsewhere
    {
        ZFMovie m;
        ASSERT_TRUE(m.setFrameCount(1));
        ZFDoActionTag* tag = new ZFDoActionTag();
        tag->actions = first;
        ASSERT_TRUE(m.addTag(0, tag));
        // A tag whose action list is still null has to be destroyed without trouble too.
        ASSERT_TRUE(m.addTag(0, new ZFDoActionTag())); // an empty list
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(shared->refCount(), 1);
    shared->unref();
    EXPECT_EQ(deaths, 3);
}

TEST(ZFSprite, InitGivesATimelineOfItsOwn)
{
    ZFSprite* s = new ZFSprite(12);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, ZFChar::kSprite);
    EXPECT_EQ(s->id, 12);
    EXPECT_EQ(s->movie, nullptr);
    ASSERT_TRUE(s->init(4));
    ASSERT_NE(s->movie, nullptr);
    EXPECT_EQ(s->movie->refCount(), 1);
    EXPECT_EQ(s->movie->frameCount, 4);
    ZFMovie* held = s->movie;
    // The movie now has two holders. When the sprite goes with its last reference it gives up its
    // own, which leaves 1, and the unref at the end drops the other.
    held->addRef(); // a clip playing the sprite
    s->addRef();
    s->unref();
    EXPECT_EQ(held->refCount(), 1);
    held->unref();
}

TEST(ZFSprite, InitWithoutMemoryLeavesNoTimeline)
{
    // The movie, its frame table.
    for (int allowed = 0; allowed < 2; ++allowed) {
        // The sprite exists before the failures begin, so the allowed allocations count from init
        // on: with 0 the movie fails, with 1 its frame table does.
        ZFSprite s(1);
        ZBAllocFailure fail(allowed);
        EXPECT_FALSE(s.init(3)) << allowed;
        EXPECT_EQ(s.movie, nullptr) << allowed;
    }
    ZFSprite s(1);
    // The frame count is above the 65535 limit, so init fails with memory available and must not
    // keep the movie it was setting up.
    EXPECT_FALSE(s.init(70000));
    EXPECT_EQ(s.movie, nullptr);
    // The same sprite can be initialised after a failed attempt, and a timeline without frames is
    // a valid one.
    ASSERT_TRUE(s.init(0));
    EXPECT_EQ(s.movie->frameCount, 0);
}

} // namespace
