// The frame stepping of ZFPlayer: the root clip, one frame step, the
// pointer's button events and the target paths of the SetTarget action.
#include "player/model/player.h"

#include "player/runtime/action_vm.h"
#include "player/runtime/button.h"
#include "player/runtime/draw.h"
#include "player/runtime/movie_clip.h"

bool ZFPlayer::setRootMovie(ZFMovie* movie)
{
    // The new clip takes the movie before the old root goes: the old root
    // may hold the movie's last reference.
    ZFMovieClip* clip = new ZFMovieClip(this);
    if (clip && !clip->init("<main>", 6, nullptr, movie, loopRoot != 0)) {
        delete clip;
        clip = nullptr;
    }
    if (clip)
        clip->addRef();
    ZFMovieClip* old = root;
    root = clip;
    if (old)
        old->unref();
    return clip != nullptr;
}

bool ZFPlayer::advance()
{
    if (!root || !root->executeFrame())
        return false;
    if (root->playing)
        root->nextFrame();
    return actionVM ? actionVM->run() : true;
}

bool ZFPlayer::mouseStep(ZFDraw* drawer, int x, int y, bool down, bool show)
{
    if (root && root->executeFrame()) {
        if (root->playing)
            root->nextFrame();
        if (actionVM)
            actionVM->run();
    }
    if (show && drawer)
        drawer->showFrame(nullptr, x, y, false);

    // Both buttons are held by counted references (the drawer's and the
    // player's) while their events run.
    ZFButtonClip* h = drawer ? drawer->buttonUnderPoint : nullptr;
    ZFButtonClip* a = activeButton;
    bool pressed = mouseDown != 0;
    bool result = false;
    auto deliver = [&](ZFButtonClip* clip, int bit) {
        if (clip->event(bit, actionVM))
            result = true;
    };
    if (h == a) {
        if (h && !pressed && down)
            deliver(h, 0x04);
        else if (h && pressed && !down)
            deliver(h, 0x08);
    } else if (!a) {
        if (!down)
            deliver(h, 0x01);
        else
            deliver(h, ZFButton::isMenu(h) ? 0x80 : 0x20);
    } else if (!down) {
        deliver(a, 0x02);
        if (h)
            deliver(h, 0x01);
    } else {
        bool menu = ZFButton::isMenu(a);
        // A pressed ordinary button keeps the pointer when it leaves.
        if (!menu && pressed)
            h = a;
        deliver(a, menu ? 0x100 : 0x10);
        if (h && h != a)
            deliver(h, ZFButton::isMenu(h) ? 0x80 : 0x20);
    }
    setActiveButton(h);
    mouseDown = down ? 1 : 0;
    if (actionVM)
        actionVM->run();
    return result;
}

ZFMovieClip* ZFPlayer::resolveTarget(ZFMovieClip* clip, char const* path)
{
    if (!path || !*path)
        return root;
    ZFMovieClip* from = clip ? clip : root;
    return from ? from->resolvePath(path) : nullptr;
}
