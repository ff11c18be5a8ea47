#include "player/model/player.h"

ZFPlayer::ZFPlayer()
    : dictionary(nullptr), loopRoot(0), frameXMin(0), frameXMax(0), frameYMin(0), frameYMax(0), frameRate(0.0f),
      highQuality(1), mouseDown(0)
{
}

ZFPlayer::~ZFPlayer()
{
    delete dictionary;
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
    return true;
}

ZFColor ZFPlayer::backgroundColor() const
{
    return dictionary ? dictionary->background : zfColor(0, 0, 0, 255);
}
