#include "player/model/player.h"

#include "player/runtime/action_vm.h"
#include "player/runtime/button.h"
#include "player/runtime/movie_clip.h"

ZFPlayer::ZFPlayer()
    : dictionary(nullptr), actionVM(nullptr), root(nullptr), loopRoot(0), frameXMin(0), frameXMax(0), frameYMin(0),
      frameYMax(0), frameRate(0.0f), highQuality(1), activeButton(nullptr), mouseDown(0), liveClips(0), listSlots(0)
{
}

ZFPlayer::~ZFPlayer()
{
    setActiveButton(nullptr);
    ZFMovieClip* r = root;
    root = nullptr;
    if (r)
        r->unref();
    // The interpreter goes before the dictionary: actions left in its queue
    // can hold the last reference to clips, whose entries hold shapes whose
    // gradients return their textures to the dictionary's list.
    delete actionVM;
    actionVM = nullptr;
    delete dictionary;
    dictionary = nullptr;
}

bool ZFPlayer::init()
{
    delete dictionary;
    dictionary = new ZFDictionary();
    if (!dictionary)
        return false;
    if (!dictionary->init()) {
        delete dictionary;
        dictionary = nullptr;
        return false;
    }
    delete actionVM;
    actionVM = new ZFActionVM(this);
    return actionVM != nullptr;
}

ZFColor ZFPlayer::backgroundColor() const
{
    return dictionary ? dictionary->background : zfColor(0, 0, 0, 255);
}

int ZFPlayer::currentFrame() const
{
    return root ? root->currentFrame : 0;
}

int ZFPlayer::frameCount() const
{
    return root ? root->frameCount() : 0;
}

void ZFPlayer::setActiveButton(ZFButtonClip* clip)
{
    if (clip == activeButton)
        return;
    if (clip)
        clip->addRef();
    ZFButtonClip* old = activeButton;
    activeButton = clip;
    if (old)
        old->unref();
}
