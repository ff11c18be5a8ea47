/*
 * Exercises buttons from the records they are built from up to the pointer steps of a running
 * player. A button turns its records into a four-frame movie, one frame each for up, over, down
 * and hit. A button clip shows one of the first three frames and owns a second clip parked on the
 * hit frame, which the drawer tests against the pointer. The pointer tests follow a fixed order:
 * advance places the clips, render or a direct call sets the button under the point, and mouseStep
 * turns that into events, state changes and actions. Later tests remove buttons between those
 * calls, nest a button in itself and make allocations fail.
 */
#include "player/runtime/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/raster/sw_draw.h"
#include "player/runtime/draw.h"
#include "support/alloc_failure.h"
#include "support/player_movies.h"

namespace {

using namespace zftest;

// The records of one frame of a state movie: "P<depth>" for a placement,
// "R<depth>" for a removal.
std::string frameTags(ZFMovie const* m, int k)
{
    std::string s;
    // A frame index past the end and a frame without data both yield an empty string, so a state
    // that changes nothing compares equal to "" in the tables below.
    ZFMovieFrame const* f = k < m->frames.count ? m->frames.data[k] : nullptr;
    for (ZFFrameTag const* t = f ? f->firstTag : nullptr; t; t = t->next) {
        if (!s.empty())
            s += " ";
        if (t->code == ZFFrameTag::kPlaceObject2)
            s += "P" + std::to_string(static_cast<ZFPlaceObject2Tag const*>(t)->depth);
        else
            s += "R" + std::to_string(static_cast<ZFRemoveObject2Tag const*>(t)->depth);
    }
    return s;
}

// A drawer whose button under the point the test sets.
class PointerDraw : public ZFDraw {
public:
    // The overrides draw nothing, so no hit pass can replace the button a test sets with
    // setButtonUnderPoint.
    explicit PointerDraw(ZFPlayer* p) : ZFDraw(p) {}
    void showFrame(void*, int, int, bool) override {}
    bool drawDisplayList(ZFDisplayList*, ZFMatrix const&, ZFCXForm const*) override { return true; }
    bool drawShape(ZFMatrix const&, ZFCXForm const*, ZFShape*) override { return true; }
};

// The software drawer with a stand-in for the scan converter's hit test: a
// shape drawn in a hit pass takes the point when its box under the matrix
// holds it.
class HitDraw : public ZFSWDraw {
public:
    explicit HitDraw(ZFPlayer* p) : ZFSWDraw(p) { prepare(); }
    bool drawShape(ZFMatrix const& m, ZFCXForm const* cx, ZFShape* shape) override
    {
        // The box comes from scale and translation alone, which suits the unrotated matrices used
        // here. It is half open: a point on the left or top edge hits, one on the right or bottom
        // edge does not. As shapes are drawn in turn, a later shape that holds the point
        // overwrites the button set by an earlier one.
        if (hitPass && hitTest) {
            float x0 = m.sx * shape->bounds.xMin + m.tx;
            float x1 = m.sx * shape->bounds.xMax + m.tx;
            float y0 = m.sy * shape->bounds.yMin + m.ty;
            float y1 = m.sy * shape->bounds.yMax + m.ty;
            if (hitXf >= x0 && hitXf < x1 && hitYf >= y0 && hitYf < y1)
                setButtonUnderPoint(hitButton);
        }
        // The base class still gets the shape, so an ordinary pass draws it as usual.
        return ZFSWDraw::drawShape(m, cx, shape);
    }
};

// ---------------------------------------------------------------------------
// The state movie
// ---------------------------------------------------------------------------

TEST(ZFButton, StateMovieFromRecords)
{
    // Each string lists what changes on entering the frame, not what is visible in it. An empty
    // string after "P1" therefore means that depth 1 stays on show.
    struct Case {
        char const* name;
        std::vector<ZFButtonRecord> records;
        char const* frames[4];
    } const cases[] = {
        {"up and over", {record(0x03, 1, 1)}, {"P1", "", "R1", ""}},
        {"up and down", {record(0x05, 1, 1)}, {"P1", "R1", "P1", "R1"}},
        {"every state", {record(0x0F, 1, 1)}, {"P1", "", "", ""}},
        {"hit only", {record(0x08, 1, 1)}, {"", "", "", "P1"}},
        {"no state", {record(0x00, 1, 1)}, {"", "", "", ""}},
        {"removals before placements, in record order",
         {record(0x01, 1, 3), record(0x02, 2, 2), record(0x01, 1, 1), record(0x06, 2, 4)},
         {"P3 P1", "R3 R1 P2 P4", "R2", "R4"}},
    };
    // The last case traced: frame 0 places depths 3 and 1 in record order. Frame 1 removes both,
    // as they are up only, then places 2 and 4. Depth 2 is over only, so frame 2 removes it, while
    // depth 4 stays for the down state and goes in frame 3.
    for (Case const& c : cases) {
        ZFButton b(7);
        ASSERT_TRUE(b.setRecords(c.records.data(), static_cast<int>(c.records.size()))) << c.name;
        ASSERT_NE(b.movie, nullptr);
        EXPECT_EQ(b.movie->frameCount, 4) << c.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(frameTags(b.movie, k), c.frames[k]) << c.name << " frame " << k;
    }
}

TEST(ZFButton, PlacementsCarryTheRecords)
{
    // The arguments are the state bits, the character id, the depth and the position. Different
    // numbers are used for each, so a swapped field would show.
    ZFButtonRecord r = record(0x01, 9, 2, 30.0f, 40.0f);
    r.cxform.add[1] = 12;
    ZFButton b(7);
    ASSERT_TRUE(b.setRecords(&r, 1));
    ZFPlaceObject2Tag const* t = static_cast<ZFPlaceObject2Tag const*>(b.movie->frames.data[0]->firstTag);
    EXPECT_EQ(t->flags, 0x0E);
    EXPECT_EQ(t->characterId, 9);
    EXPECT_EQ(t->depth, 2);
    EXPECT_EQ(t->matrix.tx, 30.0f);
    EXPECT_EQ(t->matrix.ty, 40.0f);
    EXPECT_EQ(t->cxform.add[1], 12);
    // A record has no ratio, name or clip depth to hand on, so the placement must leave these at
    // zero or null.
    EXPECT_EQ(t->ratio, 0);
    EXPECT_EQ(t->name, nullptr);
    EXPECT_EQ(t->clipDepth, 0);

    // The colour transform reaches every placement of every state.
    ZFButtonRecord two[] = {record(0x01, 9, 1), record(0x0C, 9, 2)};
    // A second setRecords replaces the first state movie, so the count below covers these two
    // records alone. Depth 1 is placed in frame 0. Depth 2, with bits 0x0C, is placed in frame 2
    // and merely stays on in frame 3, which makes two placements.
    ASSERT_TRUE(b.setRecords(two, 2));
    ZFCXForm cx;
    cx.setIdentity();
    cx.mul[0] = 77;
    b.setCxform(cx);
    int placements = 0;
    for (int k = 0; k < 4; ++k) {
        for (ZFFrameTag* tag = b.movie->frames.data[k] ? b.movie->frames.data[k]->firstTag : nullptr; tag;
             tag = tag->next) {
            if (tag->code == ZFFrameTag::kPlaceObject2) {
                EXPECT_EQ(static_cast<ZFPlaceObject2Tag*>(tag)->cxform.mul[0], 77);
                ++placements;
            }
        }
    }
    EXPECT_EQ(placements, 2);
    // A button that never got records has no movie; setCxform must cope with that and must not
    // create one.
    ZFButton none(8);
    none.setCxform(cx);
    EXPECT_EQ(none.movie, nullptr);
}

TEST(ZFButton, StateMovieWithoutMemory)
{
    ZFButtonRecord rs[] = {record(0x03, 1, 1), record(0x0C, 1, 2)};
    // Each round lets one more allocation through than the last, so the failure moves through
    // every allocation setRecords makes until a round succeeds. The bound of 100 turns a call that
    // never succeeds into a test failure, not an endless loop.
    for (int allowed = 0;; ++allowed) {
        ASSERT_LT(allowed, 100);
        ZFButton b(7);
        bool ok;
        {
            ZBAllocFailure fail(allowed);
            ok = b.setRecords(rs, 2);
        }
        if (ok) {
            EXPECT_EQ(frameTags(b.movie, 0), "P1");
            break;
        }
        // A failed build must leave no partial movie behind, wherever it stopped.
        EXPECT_EQ(b.movie, nullptr) << allowed;
    }
}

TEST(ZFButton, DestructionReleasesActions)
{
    ZFButton* b = new ZFButton(7);
    // A new object starts without references. This one makes the button's count 1, so the unref
    // below destroys it.
    b->addRef();
    ZFAction* a = plain(ZFAction::kPlay);
    // The test's own reference keeps the action readable after the button is gone. With the list's
    // reference the count is 2, and it falls back to 1 when the button releases its lists.
    a->addRef();
    addCondition(b, 0x08, actionList({a, plain(ZFAction::kStop)}));
    // A condition may have no actions at all, and destruction has to get past it.
    addCondition(b, 0x01, nullptr);
    EXPECT_EQ(a->refCount(), 2);
    b->unref();
    EXPECT_EQ(a->refCount(), 1);
    a->unref();
}

// ---------------------------------------------------------------------------
// Button clips and events
// ---------------------------------------------------------------------------

// A root placing button 7 at depth 1: shape 1 in the up and over states at
// depth 1, shape 2 in the over and down states at depth 2, shape 3 as the
// hit area at depth 3.
struct ButtonBench : Player {
    // These three pointers are borrowed: the dictionary holds the button, the player the root, and
    // the root's display list the button clip.
    ZFButton* b;
    ZFMovieClip* root;
    ZFButtonClip* clip;
    ButtonBench()
    {
        add(square(1, 0, 0, 160, 160, zfColor(0, 0, 255, 255)));
        add(square(2, 0, 0, 160, 160, zfColor(0, 255, 0, 255)));
        add(square(3, 0, 0, 160, 160, zfColor(255, 0, 0, 255)));
        b = add(button(7, {record(0x03, 1, 1), record(0x06, 2, 2), record(0x08, 3, 3)}));
        ZFMovie* m = movie(1);
        addTags(m, 0, {place(1, 7)});
        EXPECT_TRUE(player.setRootMovie(m));
        // The player holds its own reference to the root movie, so the one from movie() can go.
        m->unref();
        root = player.root;
        // Stopping the root makes a queued or executed play action the only thing that could start
        // it again. Frame 0 is still applied by the advance below, which creates the button clip.
        root->setPlaying(false);
        EXPECT_TRUE(player.advance());
        clip = static_cast<ZFButtonClip*>(instanceAt(root, 1));
    }
    // Writes the queue as words: "T" for a SetTarget on the root, "t" for one on some other clip,
    // and the numeric code for other actions. With a play action queued for the root the result is
    // "T 6"; a stop action reads 7.
    std::string queued()
    {
        std::string s;
        ZFActionVM* vm = player.actionVM;
        for (int i = 0; i < vm->queue.count; ++i) {
            ZFAction* a = vm->queue.data[i];
            if (!s.empty())
                s += " ";
            if (a->code == ZFAction::kSetTarget)
                s += static_cast<ZFAction_SetTarget*>(a)->clip == root ? "T" : "t";
            else
                s += std::to_string(a->code);
        }
        return s;
    }
};

TEST(ZFButtonClip, ShowsItsUpStateAndKeepsAHitClip)
{
    ButtonBench t;
    ASSERT_NE(t.clip, nullptr);
    EXPECT_EQ(t.clip->isButton, 1);
    EXPECT_EQ(t.clip->playing, 0);
    EXPECT_EQ(t.clip->loop, 0);
    EXPECT_EQ(t.clip->button, t.b);
    EXPECT_EQ(t.clip->parent, t.root);
    EXPECT_EQ(t.clip->currentFrame, 0);
    EXPECT_EQ(shown(t.clip), "1:1");
    ZFMovieClip* hit = t.clip->hitClip;
    ASSERT_NE(hit, nullptr);
    // The hit clip sits on no display list and has no parent, yet its nesting is counted. Without
    // that, a button showing itself could grow through hit clips past the nesting limit.
    EXPECT_EQ(hit->parent, nullptr);
    EXPECT_EQ(hit->nesting, 2);
    EXPECT_EQ(hit->currentFrame, 3);
    // Both clips share the button's one state movie and differ only in the frame they stand on.
    EXPECT_EQ(hit->movie, t.b->movie);
    EXPECT_EQ(hit->name, nullptr);
    EXPECT_EQ(shown(hit), "3:3");
    // Frame steps re-apply the state without moving it.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(t.player.advance());
    EXPECT_EQ(t.clip->currentFrame, 0);
    EXPECT_EQ(shown(t.clip), "1:1");
    // The three are the root, the button clip and its hit clip. A higher number would mean that
    // frame steps create new clips.
    EXPECT_EQ(t.player.liveClips, 3);
    EXPECT_FALSE(ZFButton::isMenu(nullptr));
    EXPECT_FALSE(ZFButton::isMenu(t.clip));
    // The flag is read from the button definition at each call, so a change shows on clips that
    // already exist.
    t.b->trackAsMenu = 1;
    EXPECT_TRUE(ZFButton::isMenu(t.clip));
}

TEST(ZFButtonClip, EventsLeadToStates)
{
    struct Case {
        int bit;
        int state;
        char const* shows;
    } const cases[] = {
        {0x01, 1, "1:1 2:2"}, {0x08, 1, "1:1 2:2"}, {0x02, 0, "1:1"}, {0x40, 0, "1:1"}, {0x100, 0, "1:1"},
        {0x04, 2, "2:2"},     {0x10, 2, "2:2"},     {0x20, 2, "2:2"}, {0x80, 2, "2:2"},
    };
    for (Case const& c : cases) {
        for (int from = 0; from < 3; ++from) {
            ButtonBench t;
            addCondition(t.b, static_cast<uint16_t>(c.bit), actionList({plain(ZFAction::kPlay)}));
            // Indexed by the starting state: 0x02 leads to up, 0x01 to over and 0x04 to down. Up
            // is where a fresh clip stands, so index 0 is never used.
            int const toState[3] = {0x02, 0x01, 0x04};
            if (from) {
                // Without an action VM the event changes the state and queues nothing.
                ASSERT_TRUE(t.clip->event(toState[from], nullptr));
            }
            t.player.actionVM->clearQueue();
            EXPECT_TRUE(t.clip->event(c.bit, t.player.actionVM)) << c.bit;
            EXPECT_EQ(t.clip->currentFrame, c.state) << c.bit << " from " << from;
            EXPECT_EQ(shown(t.clip), c.shows) << c.bit << " from " << from;
            // The target is the root, the button clip's parent: a button's actions act on the clip
            // that holds the button. They are queued even when the event leaves the state as it
            // was.
            EXPECT_EQ(t.queued(), "T 6") << c.bit;
        }
    }
}

TEST(ZFButtonClip, EventsReplayOnlyWhenTheStateChanges)
{
    ButtonBench t;
    ASSERT_TRUE(t.clip->event(0x04, nullptr)); // down
    ZFDListObject* e = t.clip->displayList->entries.data[2];
    // Serves as a marker. Replaying the state movie would build the entry anew with x 0, so a
    // surviving 999 proves that the list was left alone.
    e->matrix.tx = 999.0f;
    // A condition may combine several event bits, although event() takes one at a time. Down
    // matches both conditions, over only this one.
    addCondition(t.b, 0x04 | 0x08, actionList({plain(ZFAction::kStop)}));
    addCondition(t.b, 0x04, actionList({plain(ZFAction::kPlay)}));
    // Down again: only the actions, under one SetTarget.
    EXPECT_TRUE(t.clip->event(0x04, t.player.actionVM));
    // Matching conditions queue in the order they were added, stop before play, and share the
    // single SetTarget in front.
    EXPECT_EQ(t.queued(), "T 7 6");
    EXPECT_EQ(t.clip->displayList->entries.data[2], e);
    EXPECT_EQ(e->matrix.tx, 999.0f);
    // Down to over: frames 0 and 1 again, from a cleared list.
    t.player.actionVM->clearQueue();
    EXPECT_TRUE(t.clip->event(0x08, t.player.actionVM));
    EXPECT_EQ(t.queued(), "T 7");
    EXPECT_EQ(t.clip->currentFrame, 1);
    EXPECT_EQ(t.clip->displayList->entries.data[2]->matrix.tx, 0.0f);
    // Not a single known bit: nothing.
    t.player.actionVM->clearQueue();
    // Two known bits together are refused just like none, an unknown one or all of them, and the
    // state must not move.
    for (int bit : {0x00, 0x03, 0x0C, 0x200, -1}) {
        EXPECT_FALSE(t.clip->event(bit, t.player.actionVM)) << bit;
        EXPECT_EQ(t.clip->currentFrame, 1);
    }
    EXPECT_EQ(t.queued(), "");
}

TEST(ZFButtonClip, ButtonWithoutParentQueuesNothing)
{
    ButtonBench t;
    addCondition(t.b, 0x01, actionList({plain(ZFAction::kStop)}));
    // The display list would otherwise hold the last reference, and removing the entry would
    // destroy the clip before the event reaches it.
    t.clip->addRef();
    ASSERT_TRUE(t.root->displayList->removeAt(1));
    EXPECT_EQ(t.clip->parent, nullptr);
    // The event still succeeds and moves the clip to the over state. Only the actions are dropped,
    // as there is no parent to target.
    EXPECT_TRUE(t.clip->event(0x01, t.player.actionVM));
    EXPECT_EQ(t.queued(), "");
    EXPECT_EQ(t.clip->currentFrame, 1);
    t.clip->unref();
}

// ---------------------------------------------------------------------------
// The mouse step
// ---------------------------------------------------------------------------

TEST(ZFPlayer, MouseStepDeliversButtonEvents)
{
    // Buttons 1 and 2 are plain, 3 tracks as a menu. Each condition bit k
    // moves the stopped root on by k frames, so the root's frame after a
    // step is the sum of the bits delivered.
    Player p;
    p.add(square(1, 0, 0, 160, 160, zfColor(0, 0, 255, 255)));
    // The nine bits add up to 511, so even a step delivering all of them could not run the root
    // against its last frame and spoil the sum.
    ZFMovie* m = movie(600);
    for (int i = 1; i <= 3; ++i) {
        ZFButton* b = p.add(button(10 + i, {record(0x0F, 1, 1)}));
        b->trackAsMenu = i == 3 ? 1 : 0;
        for (int bit = 1; bit <= 0x100; bit <<= 1) {
            ZFAction* list = nullptr;
            // Builds a list of as many next-frame actions as the bit's value: 0x04 gets four,
            // 0x100 gets 256. Prepending is enough, since the links are all alike.
            for (int n = 0; n < bit; ++n) {
                ZFAction* a = actionList({plain(ZFAction::kNextFrame)});
                a->next = list;
                list = a;
            }
            addCondition(b, static_cast<uint16_t>(bit), list);
        }
        addTags(m, 0, {place(i, 10 + i)});
    }
    ASSERT_TRUE(p.player.setRootMovie(m));
    m->unref();
    ZFMovieClip* root = p.player.root;
    root->setPlaying(false);
    ASSERT_TRUE(p.player.advance());
    // Slot 0 stays null, so that 0 in the table means no button both for the one under the point
    // and for the active one.
    ZFButtonClip* buttons[4] = {nullptr};
    for (int i = 1; i <= 3; ++i)
        buttons[i] = static_cast<ZFButtonClip*>(instanceAt(root, i));

    // The steps depend on one another: each starts from the active button and mouse state the one
    // before left. For example, 0x120 is 0x100 for menu button 3 as the pressed pointer leaves it
    // plus 0x20 for button 1 as it arrives, which puts the root on frame 288. In the states
    // string, "020" means button 2 is down and the others are up.
    struct Step {
        int under; // the button under the point, 0 for none
        bool down;
        int bits;  // the events delivered
        int active;
        char const* states; // of buttons 1 to 3
    } const steps[] = {
        {1, false, 0x01, 1, "100"},  {1, true, 0x04, 1, "200"},   {1, false, 0x08, 1, "100"},
        {0, false, 0x02, 0, "000"},  {1, false, 0x01, 1, "100"},  {1, true, 0x04, 1, "200"},
        // Leaving a pressed plain button keeps it, on every such step.
        {0, true, 0x10, 1, "200"},   {0, true, 0x10, 1, "200"},   {1, true, 0, 1, "200"},
        {1, false, 0x08, 1, "100"},
        // From one button to another.
        {2, false, 0x03, 2, "010"},  {2, true, 0x04, 2, "020"},   {1, true, 0x10, 2, "020"},
        {0, false, 0x02, 0, "000"},
        // Pressed onto a button, and menus.
        {1, true, 0x20, 1, "200"},   {0, false, 0x02, 0, "000"},  {3, true, 0x80, 3, "002"},
        {1, true, 0x120, 1, "200"},  {3, true, 0x10, 1, "200"},   {3, false, 0x03, 3, "001"},
        {3, true, 0x04, 3, "002"},   {0, true, 0x100, 0, "000"},
    };
    PointerDraw d(&p.player);
    int index = 0;
    for (Step const& s : steps) {
        // Sets the number directly, without replaying frames, so the buttons stay in place while
        // the sum starts from zero.
        root->currentFrame = 0;
        d.setButtonUnderPoint(buttons[s.under]);
        bool result = p.player.mouseStep(&d, 0, 0, s.down, true);
        // The return value tells whether any event was delivered; returning to a pressed plain
        // button delivers none.
        EXPECT_EQ(result, s.bits != 0) << index;
        EXPECT_EQ(root->currentFrame, s.bits) << index;
        EXPECT_EQ(p.player.activeButton, buttons[s.active]) << index;
        EXPECT_EQ(p.player.mouseDown, s.down ? 1 : 0) << index;
        std::string states;
        for (int i = 1; i <= 3; ++i)
            states += std::to_string(buttons[i]->currentFrame);
        EXPECT_EQ(states, s.states) << index;
        // mouseStep runs the actions it queues, so nothing may be left for the next step.
        EXPECT_EQ(p.player.actionVM->queue.count, 0) << index;
        ++index;
    }
    EXPECT_FALSE(p.player.mouseStep(nullptr, 0, 0, false, true));
}

// ---------------------------------------------------------------------------
// Buttons that go away, and buttons that name themselves
// ---------------------------------------------------------------------------

TEST(ZFPlayer, ButtonUnderThePointerRemovedByTheNextFrame)
{
    // Frame 0 places the button, frame 1 removes it: the drawer still holds
    // it when the next mouse step runs frame 1 and then reads it.
    Player p;
    p.add(square(1, 0, 0, 160, 160, zfColor(0, 0, 255, 255)));
    ZFButton* b = p.add(button(7, {record(0x0F, 1, 1)}));
    // Listening to both entering and leaving means that either event would stop the root if the
    // removed button could still reach it.
    addCondition(b, 0x01 | 0x02, actionList({plain(ZFAction::kStop)}));
    ZFMovie* m = movie(2);
    addTags(m, 0, {place(1, 7)});
    addTags(m, 1, {remove2(1)});
    ASSERT_TRUE(p.player.setRootMovie(m));
    m->unref();
    HitDraw d(&p.player);
    ASSERT_TRUE(p.player.advance());
    ASSERT_TRUE(d.render(40, 30, 5, 5));
    // Borrowed from the drawer. After the next mouse step the player's active button keeps the
    // clip alive, which is why it can be inspected below.
    ZFButtonClip* under = d.buttonUnderPoint;
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(p.player.mouseStep(&d, 5, 5, false, true));
    EXPECT_EQ(p.player.activeButton, under);
    EXPECT_EQ(under->parent, nullptr);
    EXPECT_EQ(under->currentFrame, 1);
    EXPECT_EQ(p.player.root->playing, 1); // its actions had no clip to act on
    // This render finds no button and so replaces the drawer's pointer to the removed clip.
    ASSERT_TRUE(d.render(40, 30, 5, 5));
    EXPECT_EQ(d.buttonUnderPoint, nullptr);
    // The leave event is delivered to the parentless button, which then stops being active. Its
    // clip may be gone from here on, so `under` must not be read again; only the root is counted
    // as live.
    EXPECT_TRUE(p.player.mouseStep(&d, 5, 5, false, true));
    EXPECT_EQ(p.player.activeButton, nullptr);
    EXPECT_EQ(p.player.liveClips, 1);
}

TEST(ZFPlayer, ActiveButtonWhoseSpriteWasRemoved)
{
    // The root places sprite 5 in frame 0 and removes it in frame 2; the
    // sprite shows the button, which becomes active in between.
    Player p;
    p.add(square(1, 0, 0, 160, 160, zfColor(0, 0, 255, 255)));
    ZFButton* b = p.add(button(7, {record(0x0F, 1, 1)}));
    addCondition(b, 0x01 | 0x02, actionList({plain(ZFAction::kStop)}));
    ZFSprite* s = p.add(sprite(5, 3));
    addTags(s->movie, 0, {place(1, 7)});
    ZFMovie* m = movie(3);
    addTags(m, 0, {place(1, 5)});
    addTags(m, 2, {remove2(1)});
    ASSERT_TRUE(p.player.setRootMovie(m));
    m->unref();
    HitDraw d(&p.player);
    ASSERT_TRUE(p.player.advance());
    // Borrowed, like `active` below: both are read while the sprite is placed and not after the
    // step that removes it.
    ZFMovieClip* spriteClip = instanceAt(p.player.root, 1);
    ASSERT_TRUE(d.render(40, 30, 3, 3));
    ASSERT_NE(d.buttonUnderPoint, nullptr);
    EXPECT_TRUE(p.player.mouseStep(&d, 3, 3, false, true));
    ZFButtonClip* active = p.player.activeButton;
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->parent, spriteClip);
    EXPECT_EQ(spriteClip->playing, 0); // the button's actions stopped it
    // The pointer leaves as the sprite goes.
    ASSERT_TRUE(d.render(40, 30, 30, 3));
    EXPECT_EQ(d.buttonUnderPoint, nullptr);
    EXPECT_TRUE(p.player.mouseStep(&d, 30, 3, false, true));
    EXPECT_EQ(p.player.activeButton, nullptr);
    // The leave actions include a stop. With the sprite gone they must be dropped, not fall
    // through to the root.
    EXPECT_EQ(p.player.root->playing, 1);
    EXPECT_EQ(p.player.liveClips, 1);
}

TEST(ZFPlayer, ButtonThatNamesItself)
{
    // Button 7 shows itself in every state: each button clip makes a hit
    // clip showing another button clip, without end but for the limits.
    Player p;
    p.add(square(1, 0, 0, 160, 160, zfColor(0, 0, 255, 255)));
    // Depth 1 holds the button itself and depth 2 a shape, so each level has something to hit. The
    // clips branch at every level, into the shown child and the hit clip, so their number grows
    // far faster than the depth.
    p.add(button(7, {record(0x0F, 7, 1), record(0x0F, 1, 2)}));
    ZFMovie* m = movie(1);
    addTags(m, 0, {place(1, 7)});
    ASSERT_TRUE(p.player.setRootMovie(m));
    m->unref();
    HitDraw d(&p.player);
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(p.player.advance());
        EXPECT_LE(p.player.liveClips, kZFMaxLiveClips);
        EXPECT_TRUE(d.render(40, 30, 5, 5));
        p.player.mouseStep(&d, 5, 5, step == 1, true);
    }
    EXPECT_GT(p.player.liveClips, kZFMaxNesting);
    // No clip lies deeper than the limit.
    std::vector<ZFMovieClip*> open = {p.player.root};
    int deepest = 0;
    while (!open.empty()) {
        ZFMovieClip* c = open.back();
        open.pop_back();
        deepest = c->nesting > deepest ? c->nesting : deepest;
        if (c->isButton && static_cast<ZFButtonClip*>(c)->hitClip)
            open.push_back(static_cast<ZFButtonClip*>(c)->hitClip);
        for (int i = 0; i < c->displayList->entries.count; ++i) {
            ZFDListObject* e = c->displayList->entries.data[i];
            if (e && e->instance)
                open.push_back(e->instance);
        }
    }
    // Equality checks both sides: the nesting reaches the limit and does not pass it.
    EXPECT_EQ(deepest, kZFMaxNesting);
}

TEST(ZFPlayer, PointerStepsUnderFailingHooksStayClean)
{
    // Everything is built anew each round with one more allocation allowed, so the failure visits
    // each allocation of the run in turn. There are no checks on results: a round passes by
    // getting through without a crash, whatever the calls return.
    for (int allowed = 0;; ++allowed) {
        ASSERT_LT(allowed, 5000);
        Player p;
        p.add(square(1, 0, 0, 160, 160, zfColor(0, 0, 255, 255)));
        ZFButton* b = p.add(button(7, {record(0x0F, 1, 1), record(0x02, 7, 2)}));
        addCondition(b, 0x01 | 0x04 | 0x08, actionList({setTarget("/"), plain(ZFAction::kNextFrame)}));
        ZFSprite* s = p.add(sprite(5, 2));
        addTags(s->movie, 0, {named(place(1, 7), "b")});
        addTags(s->movie, 1, {remove2(1)});
        ZFMovie* m = movie(2);
        addTags(m, 0, {place(1, 5), place(2, 7)});
        bool failed;
        {
            // Starts after the movie and characters are built, so failures strike the player and
            // drawer at work and not the test's own setup. The drawer lives inside the scope, so
            // it is also destroyed with failures still on.
            ZBAllocFailure fail(allowed);
            HitDraw d(&p.player);
            if (p.player.setRootMovie(m)) {
                for (int step = 0; step < 5; ++step) {
                    p.player.advance();
                    d.render(40, 30, 5, step == 3 ? 20 : 5);
                    p.player.mouseStep(&d, 5, 5, step == 2, true);
                }
            }
            // Read before the block ends, while the guard is still in force. The first round
            // without a failure has covered the whole run and ends the loop.
            failed = ZBAllocFailure::failures() > 0;
        }
        m->unref();
        if (!failed)
            break;
    }
}

} // namespace
