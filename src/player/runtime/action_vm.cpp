#include "player/runtime/action_vm.h"

#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/player_setup.h"
#include "player/runtime/movie_clip.h"

ZFActionVM::ZFActionVM(ZFPlayer* player_) : player(player_), target(nullptr), index(0), gotoWork(0) {}

ZFActionVM::~ZFActionVM()
{
    clearQueue();
    setTarget(nullptr);
}

bool ZFActionVM::push(ZFAction* action)
{
    if (!action)
        return true;
    if (queue.count >= kMaxQueued || !queue.append(action))
        return false;
    action->addRef();
    return true;
}

void ZFActionVM::setTarget(ZFMovieClip* clip)
{
    if (clip == target)
        return;
    if (clip)
        clip->addRef();
    ZFMovieClip* old = target;
    target = clip;
    if (old)
        old->unref();
}

void ZFActionVM::clearQueue()
{
    // Each slot is emptied before its action goes: the release may destroy
    // a clip, and nothing may find the action in the queue after that.
    for (int i = 0; i < queue.count; ++i) {
        ZFAction* a = queue.data[i];
        if (a) {
            queue.data[i] = nullptr;
            a->unref();
        }
    }
    queue.clear();
}

bool ZFActionVM::run()
{
    setTarget(nullptr);
    index = 0;
    gotoWork = 0;
    // The count and the block are read anew each time: handlers append to
    // the queue (a goto queues its frame's actions) and move index.
    while (index < queue.count) {
        ZFAction* a = queue.data[index];
        if (a) {
            queue.data[index] = nullptr;
            Handler h = handlerFor(a->code);
            if (h && !(this->*h)(a, target)) {
                a->unref();
                clearQueue();
                setTarget(nullptr);
                return false;
            }
            a->unref();
        }
        ++index;
    }
    clearQueue();
    setTarget(nullptr);
    return true;
}

ZFActionVM::Handler ZFActionVM::handlerFor(uint8_t code)
{
    switch (code) {
    case ZFAction::kNextFrame:
        return &ZFActionVM::nextFrame;
    case ZFAction::kPreviousFrame:
        return &ZFActionVM::previousFrame;
    case ZFAction::kPlay:
        return &ZFActionVM::play;
    case ZFAction::kStop:
        return &ZFActionVM::stop;
    case ZFAction::kToggleQuality:
        return &ZFActionVM::toggleQuality;
    case ZFAction::kStopSounds:
    case ZFAction::kGetURL:
        return &ZFActionVM::doNothing;
    case ZFAction::kGotoFrame:
        return &ZFActionVM::gotoFrame;
    case ZFAction::kWaitForFrame:
        return &ZFActionVM::waitForFrame;
    case ZFAction::kSetTarget:
        return &ZFActionVM::setTargetAction;
    case ZFAction::kGotoLabel:
        return &ZFActionVM::gotoLabel;
    default:
        return nullptr;
    }
}

bool ZFActionVM::nextFrame(ZFAction*, ZFMovieClip* current)
{
    if (current)
        current->nextFrame();
    return true;
}

bool ZFActionVM::previousFrame(ZFAction*, ZFMovieClip* current)
{
    if (current)
        current->prevFrame();
    return true;
}

bool ZFActionVM::play(ZFAction*, ZFMovieClip* current)
{
    if (current)
        current->setPlaying(true);
    return true;
}

bool ZFActionVM::stop(ZFAction*, ZFMovieClip* current)
{
    if (current)
        current->setPlaying(false);
    return true;
}

bool ZFActionVM::toggleQuality(ZFAction*, ZFMovieClip*)
{
    if (player)
        player->highQuality = player->highQuality ? 0 : 1;
    return true;
}

bool ZFActionVM::doNothing(ZFAction*, ZFMovieClip*)
{
    return true;
}

bool ZFActionVM::gotoFrame(ZFAction* action, ZFMovieClip* current)
{
    if (current)
        goTo(current, static_cast<ZFAction_GotoFrame*>(action)->frame);
    return true;
}

bool ZFActionVM::waitForFrame(ZFAction* action, ZFMovieClip* current)
{
    if (!current)
        return true;
    ZFAction_WaitForFrame* wait = static_cast<ZFAction_WaitForFrame*>(action);
    double now = zfGetTime();
    // The record keeps the time of its first run: that run skips, later runs
    // of the same record do not, unless the clock went back.
    if (wait->firstRunTime == 0.0)
        wait->firstRunTime = now;
    else if (!(now - wait->firstRunTime < 0.0))
        return true;
    int last = index + wait->skipCount;
    for (int i = index + 1; i <= last && i < queue.count; ++i) {
        ZFAction* skipped = queue.data[i];
        if (skipped) {
            queue.data[i] = nullptr;
            skipped->unref();
        }
    }
    index = last;
    return true;
}

bool ZFActionVM::setTargetAction(ZFAction* action, ZFMovieClip* current)
{
    ZFAction_SetTarget* set = static_cast<ZFAction_SetTarget*>(action);
    if (set->clip) {
        setTarget(set->clip);
        return true;
    }
    setTarget(player ? player->resolveTarget(current, set->target.chars) : nullptr);
    return true;
}

bool ZFActionVM::gotoLabel(ZFAction* action, ZFMovieClip* current)
{
    if (!current || !current->movie)
        return true;
    ZFString const& label = static_cast<ZFAction_GotoLabel*>(action)->label;
    if (!label.chars || label.length <= 0)
        return true;
    int frame = current->movie->findLabel(label.chars, label.length);
    if (frame >= 0) {
        goTo(current, frame);
        return true;
    }
    // A label that names no frame but starts with a digit is a frame number:
    // the digits up to the first other character, 0 when too long for 32 bits.
    char first = label.chars[0];
    if (first < '0' || first > '9')
        return true;
    int number = 0;
    zbx_parse_int(label.chars, &number);
    if (number >= 0 && number <= 65535)
        goTo(current, number);
    return true;
}

void ZFActionVM::goTo(ZFMovieClip* clip, int frame)
{
    // A goto loop that keeps rewinding a long timeline, or a wide display
    // list, would cost the product of its gotos and the timeline: past the
    // bound the remaining gotos of the run are passed over.
    if (gotoWork >= kMaxGotoWork)
        return;
    gotoWork += clip->gotoFrame(frame);
}
