/*
 * Swaps a sprite's timeline; movie is set only after the new one accepts its frame count.
 */
#include "player/model/sprite.h"

ZFSprite::ZFSprite(uint16_t id_) : ZFChar(kSprite, id_), movie(nullptr) {}

ZFSprite::~ZFSprite()
{
    if (movie)
        movie->unref();
}

bool ZFSprite::init(int frameCount)
{
    if (movie) {
        movie->unref();
        movie = nullptr;
    }
    ZFMovie* m = new ZFMovie();
    if (!m)
        return false;
    if (!m->setFrameCount(frameCount)) {
        // addRef has not run yet, so delete, not unref.
        delete m;
        return false;
    }
    m->addRef();
    movie = m;
    return true;
}
