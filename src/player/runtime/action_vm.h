// ZFActionVM: the action interpreter of a player. The clips and button clips
// append action records to its one queue while frames execute or pointer
// events arrive; each player step then runs the queue once. Eleven codes
// have handlers (the frame-control actions: next, previous, play, stop,
// quality, sounds, goto frame, get URL, wait for frame, set target, goto
// label); every other record is passed over and released.
#ifndef KLV_PLAYER_RUNTIME_ACTION_VM_H
#define KLV_PLAYER_RUNTIME_ACTION_VM_H

#include "base/zbx.h"
#include "player/model/tarray.h"
#include "player/runtime/action.h"

#include <cstdint>

class ZFMovieClip;
class ZFPlayer;

class ZFActionVM {
public:
    // The most slots the queue counts. A GotoFrame to its own frame queues
    // that frame's actions again while the run reads them, so without a
    // bound a run would never end; the count drops only when a run ends.
    static constexpr int kMaxQueued = 65536;
    // The most work the gotos of one run do (frames walked, frame records
    // run, list slots cleared; see ZFMovieClip::gotoFrame). Each goto can
    // replay the whole timeline, and a run holds up to kMaxQueued of them;
    // once the work passes this bound, the run's further gotos are passed
    // over.
    static constexpr int64_t kMaxGotoWork = int64_t(1) << 20;

    ZFPlayer* player;            // not owned
    ZFTArray<ZFAction*> queue;   // pending actions in order; each filled slot holds a reference
    ZFMovieClip* target;         // the clip the handlers act on; one counted reference, or null
    int32_t index;               // the slot being run
    int64_t gotoWork;            // the work of the gotos of this run so far

    // An empty queue, no target.
    explicit ZFActionVM(ZFPlayer* player);
    // Releases every queued action and the target.
    virtual ~ZFActionVM();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Appends the action and retains it; true for null (nothing done). False
    // when the queue cannot grow or already counts kMaxQueued slots.
    bool push(ZFAction* action);
    // Runs the queue from its first slot, reading its count anew after every
    // action (handlers append), then empties it and drops the target. False
    // when a handler fails (the rest of the queue is released unrun).
    bool run();
    // Makes the clip the target (retained; the old one released).
    void setTarget(ZFMovieClip* clip);
    // Releases every queued action and frees the queue.
    void clearQueue();

private:
    using Handler = bool (ZFActionVM::*)(ZFAction* action, ZFMovieClip* current);

    // The handler of an action code, or null.
    static Handler handlerFor(uint8_t code);

    bool nextFrame(ZFAction* action, ZFMovieClip* current);
    bool previousFrame(ZFAction* action, ZFMovieClip* current);
    bool play(ZFAction* action, ZFMovieClip* current);
    bool stop(ZFAction* action, ZFMovieClip* current);
    bool toggleQuality(ZFAction* action, ZFMovieClip* current);
    bool doNothing(ZFAction* action, ZFMovieClip* current);
    bool gotoFrame(ZFAction* action, ZFMovieClip* current);
    bool waitForFrame(ZFAction* action, ZFMovieClip* current);
    bool setTargetAction(ZFAction* action, ZFMovieClip* current);
    bool gotoLabel(ZFAction* action, ZFMovieClip* current);
    // Sends the clip to the frame while the run's goto work is within
    // kMaxGotoWork, and counts the work.
    void goTo(ZFMovieClip* clip, int frame);

    ZFActionVM(ZFActionVM const&) = delete;
    ZFActionVM& operator=(ZFActionVM const&) = delete;
};

#endif
