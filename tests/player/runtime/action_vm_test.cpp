#include "player/runtime/action_vm.h"

#include <gtest/gtest.h>

#include <string>

#include "player/model/player_setup.h"
#include "support/alloc_failure.h"
#include "support/player_movies.h"

namespace {

using namespace zftest;

// A stopped root of 20 empty frames, with "end" on frame 12 and "3" on
// frame 5, and two sprite clips "a" and "b" of 10 frames at depths 1 and 2.
struct Bench : Player {
    ZFMovieClip* root;
    ZFMovieClip* a;
    ZFMovieClip* b;
    ZFActionVM* vm;
    Bench()
    {
        add(sprite(5, 10));
        ZFMovie* m = movie(20);
        EXPECT_TRUE(m->setLabel(12, "end", 3));
        EXPECT_TRUE(m->setLabel(5, "3", 1));
        addTags(m, 0, {named(place(1, 5), "a"), named(place(2, 5), "b")});
        EXPECT_TRUE(player.setRootMovie(m));
        m->unref();
        root = player.root;
        EXPECT_TRUE(root->executeFrame());
        root->setPlaying(false);
        a = instanceAt(root, 1);
        b = instanceAt(root, 2);
        vm = player.actionVM;
    }
    // Queues the actions (made here; the queue holds them alone) and runs
    // them.
    bool run(std::initializer_list<ZFAction*> actions)
    {
        for (ZFAction* x : actions)
            EXPECT_TRUE(vm->push(x));
        return vm->run();
    }
};

TEST(ZFActionVM, TargetsChangeWithinARun)
{
    Bench t;
    t.a->setPlaying(true);
    t.b->setPlaying(false);
    EXPECT_TRUE(t.run({setTargetClip(t.a), plain(ZFAction::kStop), setTargetClip(t.b), plain(ZFAction::kPlay)}));
    EXPECT_EQ(t.a->playing, 0);
    EXPECT_EQ(t.b->playing, 1);
    EXPECT_EQ(t.vm->target, nullptr);
    EXPECT_EQ(t.vm->queue.count, 0);
    EXPECT_EQ(t.vm->queue.data, nullptr);
    // The run gave back every reference it took.
    EXPECT_EQ(t.a->refCount(), 1);
    EXPECT_EQ(t.b->refCount(), 1);
}

TEST(ZFActionVM, SetTargetByPath)
{
    struct Case {
        char const* name;
        ZFMovieClip* Bench::*from; // the clip whose actions these are
        char const* path;
        ZFMovieClip* Bench::*stopped; // null member: nothing stops
    } const cases[] = {
        {"empty path from a sprite", &Bench::a, "", &Bench::root},
        {"relative", &Bench::root, "b", &Bench::b},
        {"parent", &Bench::a, "..", &Bench::root},
        {"sibling", &Bench::a, "../b", &Bench::b},
        {"absolute", &Bench::b, "/a", &Bench::a},
        {"unresolved", &Bench::root, "c", nullptr},
    };
    for (Case const& c : cases) {
        Bench t;
        t.root->setPlaying(true);
        EXPECT_TRUE(t.run({setTargetClip(t.*c.from), setTarget(c.path), plain(ZFAction::kStop)})) << c.name;
        EXPECT_EQ(t.root->playing, c.stopped == &Bench::root ? 0 : 1) << c.name;
        EXPECT_EQ(t.a->playing, c.stopped == &Bench::a ? 0 : 1) << c.name;
        EXPECT_EQ(t.b->playing, c.stopped == &Bench::b ? 0 : 1) << c.name;
    }
    // Without a target nothing acts until the next SetTarget.
    Bench t;
    t.a->setPlaying(true);
    EXPECT_TRUE(t.run({setTarget("zz"), plain(ZFAction::kStop), plain(ZFAction::kNextFrame),
                       setTarget("a"), plain(ZFAction::kStop)}));
    EXPECT_EQ(t.root->currentFrame, 0);
    EXPECT_EQ(t.a->playing, 0);
}

TEST(ZFActionVM, FrameHandlers)
{
    struct Case {
        char const* name;
        ZFAction* (*make)();
        int frameBefore;
        int frameAfter;
        int playingAfter; // the root was stopped before
    } const cases[] = {
        {"next", [] { return plain(ZFAction::kNextFrame); }, 4, 5, 0},
        {"next at the end", [] { return plain(ZFAction::kNextFrame); }, 20, 20, 0},
        {"previous", [] { return plain(ZFAction::kPreviousFrame); }, 4, 3, 0},
        {"previous at 0", [] { return plain(ZFAction::kPreviousFrame); }, 0, 0, 0},
        {"play", [] { return plain(ZFAction::kPlay); }, 4, 4, 1},
        {"stop", [] { return plain(ZFAction::kStop); }, 4, 4, 0},
        {"goto frame", [] { return gotoFrame(9); }, 4, 10, 1},
        {"goto frame beyond", [] { return gotoFrame(300); }, 4, 20, 1},
        {"stop sounds", [] { return plain(ZFAction::kStopSounds); }, 4, 4, 0},
        {"get URL", [] { return static_cast<ZFAction*>(new ZFAction_GetURL()); }, 4, 4, 0},
        {"push", [] { return static_cast<ZFAction*>(new ZFAction_Push()); }, 4, 4, 0},
        {"not", [] { return plain(0x12); }, 4, 4, 0},
        {"jump", [] { return static_cast<ZFAction*>(new ZFAction_Jump()); }, 4, 4, 0},
        {"goto frame 2", [] { return static_cast<ZFAction*>(new ZFAction_GotoFrame2()); }, 4, 4, 0},
    };
    for (Case const& c : cases) {
        Bench t;
        t.root->currentFrame = c.frameBefore;
        ZFAction* action = c.make();
        action->addRef(); // the test's own reference
        EXPECT_TRUE(t.run({setTargetClip(t.root), action})) << c.name;
        EXPECT_EQ(t.root->currentFrame, c.frameAfter) << c.name;
        EXPECT_EQ(t.root->playing, c.playingAfter) << c.name;
        EXPECT_EQ(t.player.highQuality, 1) << c.name;
        EXPECT_EQ(action->refCount(), 1) << c.name; // the queue let it go
        action->unref();
    }
}

TEST(ZFActionVM, ToggleQualityNeedsNoTarget)
{
    Bench t;
    EXPECT_TRUE(t.run({plain(ZFAction::kToggleQuality)}));
    EXPECT_EQ(t.player.highQuality, 0);
    EXPECT_TRUE(t.run({setTarget("nowhere"), plain(ZFAction::kToggleQuality)}));
    EXPECT_EQ(t.player.highQuality, 1);
}

TEST(ZFActionVM, GotoLabel)
{
    struct Case {
        char const* label;
        int frameAfter; // the root stood at 2
    } const cases[] = {
        {"end", 13},
        {"3", 6},            // a label first, a number only when no frame has it
        {"7", 8},
        {"7a", 8},           // the digits before the first other character
        {"07", 8},
        {"-1", 2},           // no digit first
        {" 7", 2},
        {"x7", 2},
        {"65535", 20},       // beyond the last frame: the frame count
        {"70000", 2},        // above 16 bits
        {"999999999999", 1}, // too long for 32 bits: 0
        {"", 2},
        {"End", 2},
    };
    for (Case const& c : cases) {
        Bench t;
        t.root->currentFrame = 2;
        EXPECT_TRUE(t.run({setTargetClip(t.root), gotoLabel(c.label)})) << c.label;
        EXPECT_EQ(t.root->currentFrame, c.frameAfter) << c.label;
    }
    // Nothing without a target.
    Bench t;
    EXPECT_TRUE(t.run({gotoLabel("end")}));
    EXPECT_EQ(t.root->currentFrame, 0);
}

TEST(ZFActionVM, WaitForFrameSkipsOnItsFirstRun)
{
    struct Case {
        char const* name;
        int skip;
        int trailing; // NextFrame actions after it
        int movedFirst;
        int movedAgain;
    } const cases[] = {
        {"one of three", 1, 3, 2, 3},
        {"two of one at the end", 2, 1, 0, 1},
        {"none", 0, 2, 2, 2},
    };
    for (Case const& c : cases) {
        Bench t;
        ZFAction_WaitForFrame* wait = new ZFAction_WaitForFrame();
        wait->skipCount = static_cast<uint8_t>(c.skip);
        wait->frame = 1000; // never consulted
        ZFAction* list = actionList({wait});
        for (int i = 0; i < c.trailing; ++i) {
            ZFAction* next = actionList({plain(ZFAction::kNextFrame)});
            next->next = list->next;
            list->next = next;
        }
        // The same records, as a frame would queue them twice.
        for (int pass = 0; pass < 2; ++pass) {
            int before = t.root->currentFrame;
            bool queued = false;
            ASSERT_TRUE(t.root->queueActions(t.vm, list, &queued));
            EXPECT_TRUE(t.vm->run()) << c.name;
            EXPECT_EQ(t.root->currentFrame - before, pass == 0 ? c.movedFirst : c.movedAgain) << c.name;
            EXPECT_EQ(t.vm->queue.count, 0) << c.name;
            if (pass == 0) {
                EXPECT_GT(wait->firstRunTime, 0.0) << c.name;
            }
        }
        // The clock going back makes it skip again.
        wait->firstRunTime = zfGetTime() + 3600.0;
        int before = t.root->currentFrame;
        bool queued = false;
        ASSERT_TRUE(t.root->queueActions(t.vm, list, &queued));
        EXPECT_TRUE(t.vm->run());
        EXPECT_EQ(t.root->currentFrame - before, c.movedFirst) << c.name;
        zfReleaseActionList(list);
    }
}

TEST(ZFActionVM, WaitForFrameWithoutTargetDoesNothing)
{
    Bench t;
    ZFAction_WaitForFrame* wait = new ZFAction_WaitForFrame();
    wait->skipCount = 1;
    EXPECT_TRUE(t.run({setTarget("zz"), wait, setTargetClip(t.root), plain(ZFAction::kNextFrame)}));
    EXPECT_EQ(t.root->currentFrame, 1);
}

TEST(ZFActionVM, PushAndQueueLimits)
{
    Bench t;
    EXPECT_TRUE(t.vm->push(nullptr));
    EXPECT_EQ(t.vm->queue.count, 0);
    ZFAction* a = plain(ZFAction::kStop);
    a->addRef();
    ASSERT_TRUE(t.vm->queue.resize(ZFActionVM::kMaxQueued - 1));
    EXPECT_TRUE(t.vm->push(a));
    EXPECT_FALSE(t.vm->push(a));
    EXPECT_EQ(t.vm->queue.count, ZFActionVM::kMaxQueued);
    EXPECT_EQ(a->refCount(), 2);
    t.vm->clearQueue();
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(t.vm->queue.data, nullptr);
    {
        ZBAllocFailure fail(0);
        EXPECT_FALSE(t.vm->push(a));
    }
    EXPECT_EQ(a->refCount(), 1);
    a->unref();
}

TEST(ZFActionVM, DestructionReleasesQueueAndTarget)
{
    Bench t;
    ZFActionVM* vm = new ZFActionVM(&t.player);
    ZFAction* a = plain(ZFAction::kStop);
    a->addRef();
    EXPECT_TRUE(vm->push(a));
    vm->setTarget(t.a);
    vm->setTarget(t.a);
    EXPECT_EQ(t.a->refCount(), 2);
    delete vm;
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(t.a->refCount(), 1);
    a->unref();
}

TEST(ZFActionVM, GotoFrameToItsOwnFrameEnds)
{
    // Frame 0 goes to frame 0, which queues frame 0's actions again while
    // the run reads them: the queue stops growing at its limit and the run
    // ends.
    Player p;
    p.add(square(1, 0, 0, 10, 10, zfColor(0, 0, 255, 255)));
    ZFMovie* m = movie(2);
    addTags(m, 0, {place(1, 1), doAction({gotoFrame(0)})});
    ASSERT_TRUE(p.player.setRootMovie(m));
    m->unref();
    EXPECT_TRUE(p.player.advance());
    EXPECT_EQ(p.player.actionVM->queue.count, 0);
    EXPECT_EQ(p.player.currentFrame(), 1);
    EXPECT_EQ(p.player.root->playing, 1);
    EXPECT_EQ(shown(p.player.root), "1:1");
    EXPECT_TRUE(p.player.advance());
    EXPECT_EQ(p.player.currentFrame(), 2);
}

TEST(ZFActionVM, GotoLoopsStopAtTheRunsWorkBound)
{
    // A frame that goes to itself behind a deep placement, or at the end of
    // the longest timeline: each goto clears 60,001 list slots or walks
    // 65,535 frames again, and the queue would allow tens of thousands of
    // them. Past the bound the run passes its gotos over and ends.
    struct Case {
        char const* what;
        int frames;
        int depth;    // of the placement in frame 0
        int loopAt;   // the frame that goes to itself
        int64_t most; // the work of one goto
    } const cases[] = {
        {"deep placement", 3, 60000, 1, 60001 + 2 + 3},
        {"long timeline", ZFMovie::kMaxFrames, 1, ZFMovie::kMaxFrames - 1, 2 + 65535 + 2},
    };
    for (Case const& c : cases) {
        Player p;
        p.add(square(1, 0, 0, 10, 10, zfColor(0, 0, 255, 255)));
        ZFMovie* m = movie(c.frames);
        addTags(m, 0, {place(c.depth, 1)});
        addTags(m, c.loopAt, {doAction({gotoFrame(c.loopAt)})});
        ASSERT_TRUE(p.player.setRootMovie(m));
        m->unref();
        ZFMovieClip* root = p.player.root;
        root->gotoFrame(c.loopAt);
        ZFActionVM* vm = p.player.actionVM;
        ASSERT_TRUE(vm->run()) << c.what;
        EXPECT_GE(vm->gotoWork, ZFActionVM::kMaxGotoWork) << c.what;
        EXPECT_LT(vm->gotoWork, ZFActionVM::kMaxGotoWork + c.most) << c.what;
        EXPECT_EQ(vm->queue.count, 0) << c.what;
        // The last goto that ran left the clip just after the frame.
        EXPECT_EQ(root->currentFrame, c.loopAt + 1) << c.what;
        EXPECT_EQ(shown(root), std::to_string(c.depth) + ":1") << c.what;
    }
}

// ---------------------------------------------------------------------------
// Action records
// ---------------------------------------------------------------------------

TEST(ZFAction, Strings)
{
    ZFString s;
    EXPECT_EQ(s.chars, nullptr);
    ASSERT_TRUE(s.assign("abc", 3));
    EXPECT_STREQ(s.chars, "abc");
    EXPECT_EQ(s.length, 3);
    ASSERT_TRUE(s.assign(s.chars + 1, 2)); // from its own bytes
    EXPECT_STREQ(s.chars, "bc");
    ASSERT_TRUE(s.assign("x", -4));
    EXPECT_STREQ(s.chars, "");
    EXPECT_EQ(s.length, 0);
    {
        ZBAllocFailure fail(0);
        EXPECT_FALSE(s.assign("long", 4));
    }
    EXPECT_STREQ(s.chars, "");
    s.release();
    EXPECT_EQ(s.chars, nullptr);
}

TEST(ZFAction, RecordsReleaseWhatTheyHold)
{
    Bench t;
    ZFAction_ConstantPool* pool = new ZFAction_ConstantPool();
    for (char const* text : {"one", "two"}) {
        ZFString* s = new ZFString();
        ASSERT_TRUE(s->assign(text, 3));
        ASSERT_TRUE(pool->pool.append(s));
    }
    ZFAction_SetTarget* set = static_cast<ZFAction_SetTarget*>(setTargetClip(t.a));
    EXPECT_EQ(t.a->refCount(), 2);
    ZFAction* list = actionList({pool, set, plain(ZFAction::kPlay)});
    zfReleaseActionList(list);
    EXPECT_EQ(t.a->refCount(), 1);
    zfReleaseActionList(nullptr);
}

} // namespace
