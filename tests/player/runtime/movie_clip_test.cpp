#include "player/runtime/movie_clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/model/morph.h"
#include "support/alloc_failure.h"
#include "support/player_movies.h"

namespace {

using namespace zftest;

// A root movie of n frames, frame f placing shape 1 at depth f + 1, on a
// player whose dictionary holds the shape; the root is made by start().
struct Timeline : Player {
    ZFMovie* m;
    explicit Timeline(int frames) : m(movie(frames))
    {
        add(square(1, 0, 0, 10, 10, zfColor(0, 0, 255, 255)));
        for (int f = 0; f < frames; ++f)
            addTags(m, f, {place(f + 1, 1)});
    }
    ~Timeline() { m->unref(); }
    ZFMovieClip* start(bool loop)
    {
        player.loopRoot = loop ? 1 : 0;
        EXPECT_TRUE(player.setRootMovie(m));
        return player.root;
    }
};

std::string depths(ZFMovieClip const* clip)
{
    std::string s;
    ZFDisplayList const* list = clip->displayList;
    for (int i = 0; i < list->entries.count; ++i) {
        if (list->entries.data[i])
            s += (s.empty() ? "" : " ") + std::to_string(i);
    }
    return s;
}

// ---------------------------------------------------------------------------
// The root clip and the frame step
// ---------------------------------------------------------------------------

TEST(ZFMovieClip, RootClip)
{
    Player p;
    EXPECT_FALSE(p.player.advance());
    EXPECT_EQ(p.player.currentFrame(), 0);
    EXPECT_EQ(p.player.frameCount(), 0);
    EXPECT_FALSE(p.player.setRootMovie(nullptr));
    EXPECT_EQ(p.player.root, nullptr);

    ZFMovie* m = movie(3);
    ASSERT_TRUE(p.player.setRootMovie(m));
    ZFMovieClip* root = p.player.root;
    EXPECT_STREQ(root->name, "<main>");
    EXPECT_EQ(root->nameLength, 6);
    EXPECT_EQ(root->refCount(), 1);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->nesting, 0);
    EXPECT_EQ(root->loop, 0);
    EXPECT_EQ(root->playing, 1);
    EXPECT_EQ(p.player.frameCount(), 3);
    EXPECT_EQ(m->refCount(), 2);
    // A second root replaces the first.
    ASSERT_TRUE(p.player.setRootMovie(m));
    EXPECT_NE(p.player.root, nullptr);
    EXPECT_EQ(p.player.liveClips, 1);
    EXPECT_EQ(m->refCount(), 2);
    m->unref();
}

TEST(ZFMovieClip, RootMovieRefusedWithoutMemory)
{
    // A movie that no one counts yet (as a reader hands it over) survives a
    // refusal: the caller still destroys it.
    // The clip, its list, its name.
    for (int allowed = 0; allowed < 4; ++allowed) {
        Player p;
        ZFMovie* m = new ZFMovie();
        ASSERT_TRUE(m->setFrameCount(2));
        bool ok;
        {
            ZBAllocFailure fail(allowed);
            ok = p.player.setRootMovie(m);
        }
        EXPECT_EQ(ok, allowed >= 3) << allowed;
        if (ok) {
            EXPECT_EQ(m->refCount(), 1);
            continue;
        }
        EXPECT_EQ(p.player.root, nullptr) << allowed;
        EXPECT_EQ(p.player.liveClips, 0) << allowed;
        EXPECT_EQ(m->refCount(), 0) << allowed;
        delete m;
    }
}

TEST(ZFMovieClip, TwoFrameMovie)
{
    // Frame 0 places depth 1, frame 1 depth 2; a looping sprite of three
    // frames at depth 9 moves on with every step, also once a root that
    // does not loop has stopped.
    struct Case {
        bool loop;
        char const* afterStep[4]; // the root's depths after each step
        int frameAfter[4];
    } const cases[] = {
        {true, {"1 9", "1 2 9", "1 9", "1 2 9"}, {1, 2, 1, 2}},
        {false, {"1 9", "1 2 9", "1 2 9", "1 2 9"}, {1, 2, 2, 2}},
    };
    for (Case const& c : cases) {
        Timeline t(2);
        t.add(sprite(5, 3));
        addTags(t.m, 0, {place(9, 5)});
        ZFMovieClip* root = t.start(c.loop);
        std::vector<int> childFrames;
        for (int step = 0; step < 4; ++step) {
            EXPECT_TRUE(t.player.advance()) << c.loop << " " << step;
            EXPECT_EQ(depths(root), c.afterStep[step]) << c.loop << " " << step;
            EXPECT_EQ(t.player.currentFrame(), c.frameAfter[step]) << c.loop << " " << step;
            childFrames.push_back(instanceAt(root, 9)->currentFrame);
        }
        if (c.loop) {
            // The wrap clears the list: each pass makes a new sprite clip.
            EXPECT_EQ(childFrames, (std::vector<int>{1, 2, 1, 2})) << c.loop;
        } else {
            EXPECT_EQ(childFrames, (std::vector<int>{1, 2, 3, 1})) << c.loop;
        }
    }
}

TEST(ZFMovieClip, OneFrameLoopKeepsItsList)
{
    // A one-frame looping movie replays its frame over what it shows: the
    // sprite it placed keeps its clip and its frame position.
    Timeline t(1);
    t.add(sprite(5, 10));
    addTags(t.m, 0, {place(9, 5)});
    ZFMovieClip* root = t.start(true);
    ASSERT_TRUE(t.player.advance());
    ZFMovieClip* child = instanceAt(root, 9);
    for (int step = 2; step <= 4; ++step) {
        ASSERT_TRUE(t.player.advance());
        EXPECT_EQ(instanceAt(root, 9), child);
        EXPECT_EQ(child->currentFrame, step);
    }
}

TEST(ZFMovieClip, ExecuteFrameWithoutTimeline)
{
    Player p;
    ZFMovieClip* clip = new ZFMovieClip(&p.player);
    clip->addRef();
    EXPECT_FALSE(clip->executeFrame());
    clip->gotoFrame(3);
    clip->seekFrame(3);
    EXPECT_EQ(clip->currentFrame, 0);
    EXPECT_EQ(clip->frameCount(), 0);
    clip->nextFrame();
    EXPECT_EQ(clip->currentFrame, 0);
    clip->unref();
    EXPECT_EQ(p.player.liveClips, 0);
}

TEST(ZFMovieClip, FrameCursor)
{
    Timeline t(3);
    ZFMovieClip* root = t.start(false);
    root->nextFrame();
    root->nextFrame();
    root->nextFrame();
    root->nextFrame();
    EXPECT_EQ(root->currentFrame, 3); // no further than the frame count
    root->prevFrame();
    EXPECT_EQ(root->currentFrame, 2);
    root->currentFrame = 0;
    root->prevFrame();
    EXPECT_EQ(root->currentFrame, 0);
    ASSERT_TRUE(root->executeFrame());
    EXPECT_EQ(depths(root), "1");
    root->rewind();
    EXPECT_EQ(depths(root), "");
}

// ---------------------------------------------------------------------------
// Goto and seek
// ---------------------------------------------------------------------------

// An eight-frame movie whose frame f also queues a GotoFrame(f + 100)
// action, which marks the frame in the queue.
struct MarkedTimeline : Timeline {
    MarkedTimeline() : Timeline(8)
    {
        for (int f = 0; f < 8; ++f)
            addTags(m, f, {doAction({gotoFrame(f + 100)})});
    }
    // The queue as "T" for a SetTarget of the root and the marked frames.
    std::string queued()
    {
        std::string s;
        ZFActionVM* vm = player.actionVM;
        for (int i = 0; i < vm->queue.count; ++i) {
            ZFAction* a = vm->queue.data[i];
            if (!s.empty())
                s += " ";
            if (a->code == ZFAction::kSetTarget)
                s += static_cast<ZFAction_SetTarget*>(a)->clip == player.root ? "T" : "t";
            else
                s += std::to_string(static_cast<ZFAction_GotoFrame*>(a)->frame - 100);
        }
        return s;
    }
};

TEST(ZFMovieClip, GotoFrame)
{
    MarkedTimeline t;
    ZFMovieClip* root = t.start(false);
    // Frames 0 and 1 executed: the clip stands at 2.
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(root->executeFrame());
        root->nextFrame();
    }
    t.player.actionVM->clearQueue();
    // Depth 1 goes, so a second run of frame 0 would show.
    ASSERT_TRUE(root->displayList->removeAt(1));
    root->setPlaying(false);

    root->gotoFrame(5);
    EXPECT_EQ(depths(root), "2 3 4 5 6");
    EXPECT_EQ(t.queued(), "T 5");
    EXPECT_EQ(root->currentFrame, 6);
    EXPECT_EQ(root->playing, 1);

    // Back: from frame 0 again, over a cleared list.
    root->gotoFrame(1);
    EXPECT_EQ(depths(root), "1 2");
    EXPECT_EQ(t.queued(), "T 5 T 1");
    EXPECT_EQ(root->currentFrame, 2);

    // Beyond the last: every frame, no actions, the frame count.
    t.player.actionVM->clearQueue();
    root->gotoFrame(40);
    EXPECT_EQ(depths(root), "1 2 3 4 5 6 7 8");
    EXPECT_EQ(t.queued(), "");
    EXPECT_EQ(root->currentFrame, 8);

    // The last frame from the end lies behind the cursor: all over again.
    ASSERT_TRUE(root->displayList->removeAt(1));
    root->gotoFrame(7);
    EXPECT_EQ(depths(root), "1 2 3 4 5 6 7 8");
    EXPECT_EQ(t.queued(), "T 7");
    EXPECT_EQ(root->currentFrame, 8);
    t.player.actionVM->clearQueue();
    root->gotoFrame(0);
    EXPECT_EQ(depths(root), "1");
    EXPECT_EQ(t.queued(), "T 0");
    EXPECT_EQ(root->currentFrame, 1);
}

TEST(ZFMovieClip, GotoFramePastSixteenBits)
{
    // The frame counter is 32 bits: a goto to the last of 65,535 frames ends,
    // and leaves the clip at 65,535 rather than at 0.
    Player p;
    ZFMovie* m = movie(ZFMovie::kMaxFrames);
    addTags(m, ZFMovie::kMaxFrames - 1, {doAction({gotoFrame(7)})});
    ASSERT_TRUE(p.player.setRootMovie(m));
    ZFMovieClip* root = p.player.root;
    root->gotoFrame(65535);
    EXPECT_EQ(root->currentFrame, 65535);
    EXPECT_EQ(p.player.actionVM->queue.count, 0); // frame 65,535 does not exist
    root->gotoFrame(65534);
    EXPECT_EQ(root->currentFrame, 65535);
    EXPECT_EQ(p.player.actionVM->queue.count, 2);
    m->unref();
}

TEST(ZFMovieClip, SeekFrame)
{
    MarkedTimeline t;
    ZFMovieClip* root = t.start(false);
    root->setPlaying(false);
    struct Step {
        int frame;
        char const* depths;
        int current;
    } const steps[] = {
        {3, "1 2 3", 3},   // frames 0 to 2
        {3, "1 2 3", 3},   // already there: nothing
        {5, "1 2 3 4 5", 5},
        {1, "1", 1},       // back: rewound, then frame 0
        {0, "", 0},        // rewound, nothing executed
        {20, "1 2 3 4 5 6 7 8", 8},
        {8, "1 2 3 4 5 6 7 8", 8},
        {9, "1 2 3 4 5 6 7 8", 8}, // beyond: rewound and replayed up to the count
    };
    for (Step const& s : steps) {
        root->seekFrame(s.frame);
        EXPECT_EQ(depths(root), s.depths) << s.frame;
        EXPECT_EQ(root->currentFrame, s.current) << s.frame;
    }
    EXPECT_EQ(t.queued(), "");
    EXPECT_EQ(root->playing, 0);
}

// ---------------------------------------------------------------------------
// Control tags
// ---------------------------------------------------------------------------

// A root clip on a one-frame movie, to run tags on by hand.
struct TagBench : Player {
    ZFMovieClip* root;
    TagBench()
    {
        ZFMovie* m = movie(1);
        EXPECT_TRUE(player.setRootMovie(m));
        m->unref();
        root = player.root;
        add(square(1, 0, 0, 10, 10, zfColor(0, 0, 255, 255)));
        add(square(2, 0, 0, 10, 10, zfColor(0, 255, 0, 255)));
        add(sprite(5, 4));
        add(sprite(6, 4));
        add(button(7, {record(ZFButtonRecord::kUp, 1, 1)}));
    }
    // Runs the tag and destroys it.
    bool run(ZFFrameTag* tag, bool withActions = true)
    {
        bool queued = false;
        bool ok = root->executeTag(tag, withActions, &queued);
        ZFMovie::destroyTag(tag);
        return ok;
    }
    ZFDListObject* entry(int depth) { return root->displayList->entries.data[depth]; }
};

TEST(ZFMovieClip, PlacementKeepsOnlyAnInstanceOfTheSameCharacter)
{
    struct Case {
        char const* name;
        int first;  // character placed first at depth 1
        int second; // character placed over it (-1: a move without character)
        bool keeps; // the first instance stays
        bool instance; // an instance afterwards
        bool button;   // a button clip afterwards
    } const cases[] = {
        {"same sprite", 5, 5, true, true, false},
        {"other sprite", 5, 6, false, true, false},
        {"button over sprite", 5, 7, false, true, true},
        {"sprite over button", 7, 5, false, true, false},
        {"same button", 7, 7, true, true, true},
        {"shape over sprite", 5, 1, false, false, false},
        {"move only", 5, -1, true, true, false},
        {"id beyond the dictionary", 5, 300, true, true, false},
        {"empty slot", 5, 200, true, true, false},
    };
    for (Case const& c : cases) {
        TagBench b;
        ASSERT_TRUE(b.run(place(1, c.first))) << c.name;
        ZFMovieClip* first = b.entry(1)->instance;
        ASSERT_NE(first, nullptr) << c.name;
        first->currentFrame = 3;
        ZFPlaceObject2Tag* over = place(1, c.second);
        at(over, 40.0f, 0.0f);
        ASSERT_TRUE(b.run(over)) << c.name;
        ZFMovieClip* now = b.entry(1)->instance;
        EXPECT_EQ(now == first, c.keeps) << c.name;
        EXPECT_EQ(now != nullptr, c.instance) << c.name;
        if (now) {
            EXPECT_EQ(now->isButton != 0, c.button) << c.name;
            EXPECT_EQ(now->parent, b.root) << c.name;
            EXPECT_EQ(now->nesting, 1) << c.name;
        }
        if (!c.keeps) {
            // The old clip left the list: only the new one lives besides
            // the root (a button clip with its hit clip).
            EXPECT_EQ(b.player.liveClips, 1 + (now ? 1 : 0) + (c.button ? 1 : 0)) << c.name;
        }
        if (now && c.keeps && !c.button) {
            EXPECT_EQ(now->currentFrame, 3) << c.name;
        }
        EXPECT_EQ(b.entry(1)->matrix.tx, 40.0f) << c.name;
        EXPECT_EQ(b.entry(1)->changed, 1) << c.name;
    }
}

TEST(ZFMovieClip, PlacementWithoutACharacterAtTheIdKeepsTheInstance)
{
    // An id beyond the dictionary releases the entry's character but keeps
    // its clip; the children after such an entry do not run.
    TagBench b;
    ASSERT_TRUE(b.run(place(1, 5)));
    ASSERT_TRUE(b.run(place(2, 6)));
    ASSERT_TRUE(b.run(place(1, 300)));
    EXPECT_EQ(shown(b.root), "1:-* 2:6*");
    ASSERT_TRUE(b.root->executeFrame());
    EXPECT_EQ(b.entry(1)->instance->currentFrame, 0);
    EXPECT_EQ(b.entry(2)->instance->currentFrame, 0);
}

TEST(ZFMovieClip, PlacementFields)
{
    TagBench b;
    ZFPlaceObject2Tag* t = named(at(place(3, 5), 5.0f, 6.0f), "kid");
    t->flags |= ZFPlaceObject2Tag::kHasCXForm | ZFPlaceObject2Tag::kHasClipDepth;
    t->cxform.mul[2] = 128;
    t->clipDepth = 9;
    ASSERT_TRUE(b.run(t));
    ZFDListObject* e = b.entry(3);
    EXPECT_EQ(b.root->displayList->entries.count, 4);
    EXPECT_STREQ(e->name, "kid");
    EXPECT_EQ(e->nameLength, 3);
    EXPECT_EQ(e->matrix.tx, 5.0f);
    EXPECT_EQ(e->matrix.ty, 6.0f);
    EXPECT_EQ(e->cxform.mul[2], 128);
    EXPECT_EQ(e->clipDepth, 9);
    EXPECT_STREQ(e->instance->name, "kid");
    EXPECT_EQ(b.root->findChild("kid", 3), e->instance);

    // A move renames the entry, not the clip that keeps playing.
    ASSERT_TRUE(b.run(named(place(3), "other")));
    EXPECT_STREQ(e->name, "other");
    EXPECT_STREQ(e->instance->name, "kid");
    // An empty name frees it.
    ASSERT_TRUE(b.run(named(place(3), "")));
    EXPECT_EQ(e->name, nullptr);
    EXPECT_EQ(e->nameLength, 0);
    // A new clip takes the entry's name when the tag has none.
    ASSERT_TRUE(b.run(named(place(4), "held")));
    ASSERT_TRUE(b.run(place(4, 6)));
    EXPECT_STREQ(b.entry(4)->instance->name, "held");
}

TEST(ZFMovieClip, PlacementOfMorphsSetsTheRatio)
{
    TagBench b;
    ZFMorph* morph = b.add(new ZFMorph(8));
    morph->startShape = new ZFShape(0);
    morph->endShape = new ZFShape(0);
    morph->current = new ZFShape(0);
    ZFMorph* bare = b.add(new ZFMorph(9)); // no shapes: setRatio fails

    ASSERT_TRUE(b.run(place(1, 8)));
    EXPECT_EQ(morph->ratio, 0); // newly placed: made for the entry's ratio
    ZFPlaceObject2Tag* t = place(1);
    t->flags |= ZFPlaceObject2Tag::kHasRatio;
    t->ratio = 300;
    ASSERT_TRUE(b.run(t));
    EXPECT_EQ(morph->ratio, 300);
    EXPECT_EQ(b.entry(1)->ratio, 300);
    // The same morph again with the same ratio: nothing to make.
    morph->ratio = 7;
    t = place(1, 8);
    t->flags |= ZFPlaceObject2Tag::kHasRatio;
    t->ratio = 300;
    ASSERT_TRUE(b.run(t));
    EXPECT_EQ(morph->ratio, 7);

    EXPECT_FALSE(b.run(place(2, 9)));
    EXPECT_EQ(bare->ratio, ZFMorph::kNoRatio);
}

TEST(ZFMovieClip, RemovalTags)
{
    TagBench b;
    ASSERT_TRUE(b.run(place(1, 1)));
    ASSERT_TRUE(b.run(place(2, 2)));
    ASSERT_TRUE(b.run(place(3, 5)));
    struct Step {
        ZFFrameTag* tag;
        char const* after;
    } const steps[] = {
        {remove1(2, 1), "1:1 2:2 3:5*"}, // another character at the depth
        {remove1(300, 1), "1:1 2:2 3:5*"},
        {remove1(1, 1), "2:2 3:5*"},
        {remove2(7), "2:2 3:5*"},        // beyond the table
        {remove2(1), "2:2 3:5*"},        // empty slot
        {remove2(3), "2:2"},
    };
    for (Step const& s : steps) {
        EXPECT_TRUE(b.run(s.tag));
        EXPECT_EQ(shown(b.root), s.after);
    }
    EXPECT_EQ(b.player.liveClips, 1);
}

TEST(ZFMovieClip, ActionListsAreQueuedAfterTheirTarget)
{
    TagBench b;
    ZFActionVM* vm = b.player.actionVM;
    ZFAction* list = actionList({plain(ZFAction::kStop), plain(0x12)});
    bool queued = false;
    EXPECT_TRUE(b.root->queueActions(vm, list, &queued));
    EXPECT_TRUE(queued);
    EXPECT_TRUE(b.root->queueActions(vm, list, &queued)); // the same target: no second SetTarget
    ASSERT_EQ(vm->queue.count, 5);
    ASSERT_EQ(vm->queue.data[0]->code, ZFAction::kSetTarget);
    EXPECT_EQ(static_cast<ZFAction_SetTarget*>(vm->queue.data[0])->clip, b.root);
    EXPECT_EQ(vm->queue.data[1], list);
    EXPECT_EQ(vm->queue.data[3], list);
    EXPECT_EQ(list->refCount(), 3);
    EXPECT_TRUE(b.root->queueActions(vm, nullptr, &queued));
    EXPECT_EQ(vm->queue.count, 5);
    EXPECT_FALSE(b.root->queueActions(nullptr, list, &queued));
    // DoAction queues only when actions are wanted.
    EXPECT_TRUE(b.run(doAction({plain(ZFAction::kPlay)}), false));
    EXPECT_EQ(vm->queue.count, 5);
    EXPECT_TRUE(b.run(doAction({plain(ZFAction::kPlay)}), true));
    EXPECT_EQ(vm->queue.count, 7);
    vm->clearQueue();
    EXPECT_EQ(list->refCount(), 1);
    zfReleaseActionList(list);
}

TEST(ZFMovieClip, FailedQueueingStopsTheList)
{
    // No SetTarget record, no room for it, or a queue that is full two
    // slots after it: the list stops there, nothing is left half-counted.
    struct Case {
        char const* name;
        int allowed;   // allocations that succeed, -1 for all
        int prefilled; // empty slots in the queue before
        bool queued;   // the SetTarget record went in
        int count;     // slots afterwards
    } const cases[] = {
        {"no record", 0, 0, false, 0},
        {"no queue", 1, 0, false, 0},
        {"full queue", -1, ZFActionVM::kMaxQueued - 2, true, ZFActionVM::kMaxQueued},
    };
    for (Case const& c : cases) {
        TagBench b;
        ZFActionVM* vm = b.player.actionVM;
        ASSERT_TRUE(vm->queue.resize(c.prefilled));
        ZFAction* list = actionList({plain(ZFAction::kStop), plain(ZFAction::kPlay)});
        bool queued = false;
        if (c.allowed >= 0) {
            ZBAllocFailure fail(c.allowed);
            EXPECT_FALSE(b.root->queueActions(vm, list, &queued)) << c.name;
        } else {
            EXPECT_FALSE(b.root->queueActions(vm, list, &queued)) << c.name;
        }
        EXPECT_EQ(queued, c.queued) << c.name;
        EXPECT_EQ(vm->queue.count, c.count) << c.name;
        vm->clearQueue();
        EXPECT_EQ(list->refCount(), 1) << c.name;
        EXPECT_EQ(list->next->refCount(), 1) << c.name;
        EXPECT_EQ(b.root->refCount(), 1) << c.name;
        zfReleaseActionList(list);
    }
}

// ---------------------------------------------------------------------------
// Names and paths
// ---------------------------------------------------------------------------

TEST(ZFMovieClip, ResolvePaths)
{
    // root: a (sprite 5) holding b (sprite 6) and an unnamed clip; root also
    // holds an unnamed clip.
    TagBench t;
    ZFSprite* s5 = static_cast<ZFSprite*>(t.player.dictionary->chars.data[5]);
    addTags(s5->movie, 0, {named(place(1, 6), "b"), place(2, 6)});
    ASSERT_TRUE(t.run(named(place(1, 5), "a")));
    ASSERT_TRUE(t.run(place(2, 6)));
    ASSERT_TRUE(t.root->executeFrame());
    ZFMovieClip* root = t.root;
    ZFMovieClip* a = instanceAt(root, 1);
    ZFMovieClip* b = instanceAt(a, 1);
    ASSERT_NE(b, nullptr);
    struct Case {
        ZFMovieClip* from;
        char const* path;
        ZFMovieClip* expect;
    } const cases[] = {
        {root, "a", a},
        {root, "a/b", b},
        {root, "./a//b/", b},
        {b, "/a/b", b},
        {b, "/", root},
        {b, "..", a},
        {b, "../..", root},
        {root, "..", root},
        {root, "../a", a},    // the root has no parent: it searches itself
        {a, "../a/b/..", a},
        {root, "c", nullptr},
        {root, "a/c/b", nullptr},
        {root, "b", nullptr}, // not in the root's own list
        {root, "A", nullptr},
        {root, "a/b/x", nullptr},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.from->resolvePath(c.path), c.expect) << c.path;

    // An unnamed clip matches only the empty name.
    EXPECT_EQ(root->findChild("", 0), instanceAt(root, 2));
    EXPECT_EQ(a->findChild("", 0), instanceAt(a, 2));
    EXPECT_EQ(root->findChild("a", 1), a);
    EXPECT_EQ(root->findChild("ab", 1), a);

    ZFPlayer& p = t.player;
    EXPECT_EQ(p.resolveTarget(b, nullptr), root);
    EXPECT_EQ(p.resolveTarget(b, ""), root);
    EXPECT_EQ(p.resolveTarget(nullptr, "a/b"), b);
    EXPECT_EQ(p.resolveTarget(b, ".."), a);
    EXPECT_EQ(p.resolveTarget(nullptr, "x"), nullptr);
}

// ---------------------------------------------------------------------------
// Limits
// ---------------------------------------------------------------------------

// A root placing sprite 2 at depth 1, sprite 2 placing itself at each depth
// given.
struct SelfPlacing : Player {
    explicit SelfPlacing(std::initializer_list<int> depths)
    {
        ZFSprite* s = add(sprite(2, 1));
        for (int d : depths)
            addTags(s->movie, 0, {place(d, 2)});
        add(square(1, 0, 0, 10, 10, zfColor(0, 0, 255, 255)));
        addTags(s->movie, 0, {place(40, 1)});
        ZFMovie* m = movie(1);
        addTags(m, 0, {place(1, 2)});
        EXPECT_TRUE(player.setRootMovie(m));
        m->unref();
    }
};

TEST(ZFMovieClip, ASpriteThatPlacesItselfStopsAtTheNestingLimit)
{
    SelfPlacing s({1});
    for (int step = 0; step < 40; ++step)
        EXPECT_TRUE(s.player.advance());
    // Each step adds one level until a clip would lie 33 levels down.
    EXPECT_EQ(s.player.liveClips, 1 + kZFMaxNesting);
    ZFMovieClip* clip = s.player.root;
    int levels = 0;
    while (ZFMovieClip* next = instanceAt(clip, 1)) {
        clip = next;
        ++levels;
        EXPECT_EQ(clip->nesting, levels);
    }
    EXPECT_EQ(levels, kZFMaxNesting);
    // The deepest clip's placement failed: its entry names the sprite
    // without a clip, and its frame stopped at that tag.
    EXPECT_EQ(shown(clip), "1:2");
}

TEST(ZFMovieClip, ASpriteThatPlacesItselfTwiceStopsAtTheClipLimit)
{
    SelfPlacing s({1, 2});
    for (int step = 0; step < 14; ++step)
        EXPECT_TRUE(s.player.advance());
    EXPECT_EQ(s.player.liveClips, kZFMaxLiveClips);
    EXPECT_LE(s.player.listSlots, kZFMaxListSlots);
    // Stepping on changes nothing and still ends.
    EXPECT_TRUE(s.player.advance());
    EXPECT_EQ(s.player.liveClips, kZFMaxLiveClips);
}

TEST(ZFMovieClip, DisplayListSlotsAreLimitedPerPlayer)
{
    // Sprites that each place a shape at the deepest depth: sixteen lists of
    // 65,536 slots fill the player's 2^20.
    Player p;
    p.add(square(1, 0, 0, 10, 10, zfColor(0, 0, 255, 255)));
    ZFSprite* s = p.add(sprite(2, 1));
    addTags(s->movie, 0, {place(65535, 1)});
    ZFMovie* m = movie(1);
    for (int d = 1; d <= 17; ++d)
        addTags(m, 0, {place(d, 2)});
    ASSERT_TRUE(p.player.setRootMovie(m));
    m->unref();
    ASSERT_TRUE(p.player.advance());
    int full = 0;
    for (int d = 1; d <= 17; ++d) {
        ZFMovieClip* c = instanceAt(p.player.root, d);
        ASSERT_NE(c, nullptr);
        full += c->displayList->entries.count == 65536 ? 1 : 0;
    }
    // The root's own 18 slots count too.
    EXPECT_EQ(full, 15);
    EXPECT_LE(p.player.listSlots, kZFMaxListSlots);
    // Clearing gives the slots back.
    p.player.root->rewind();
    EXPECT_EQ(p.player.listSlots, 0);
}

// ---------------------------------------------------------------------------
// Out of memory
// ---------------------------------------------------------------------------

TEST(ZFMovieClip, StepsUnderFailingHooksStayClean)
{
    // A movie with sprites, a button, names and actions, stepped with the
    // hooks failing after every possible number of allocations.
    for (int allowed = 0;; ++allowed) {
        ASSERT_LT(allowed, 5000);
        Player p;
        ZFSprite* s = p.add(sprite(2, 2));
        p.add(square(1, 0, 0, 10, 10, zfColor(0, 0, 255, 255)));
        ZFButton* b = p.add(button(3, {record(0x0F, 1, 1)}));
        addCondition(b, 0x01, actionList({gotoLabel("end"), plain(ZFAction::kStop)}));
        addTags(s->movie, 0, {named(place(1, 1), "sq"), doAction({setTarget("/"), plain(ZFAction::kPlay)})});
        addTags(s->movie, 1, {remove2(1)});
        ZFMovie* m = movie(3);
        addTags(m, 0, {named(place(1, 2), "a"), place(2, 3), doAction({gotoFrame(1)})});
        addTags(m, 1, {place(4, 2), remove1(3, 2)});
        EXPECT_TRUE(m->setLabel(2, "end", 3));
        bool failed;
        {
            ZBAllocFailure fail(allowed);
            if (p.player.setRootMovie(m)) {
                for (int step = 0; step < 4; ++step)
                    p.player.advance();
            }
            failed = ZBAllocFailure::failures() > 0;
        }
        m->unref();
        if (!failed)
            break;
    }
}

} // namespace
