// ZFSprite: the sprite character (kind 7), a character with a timeline of
// its own, which it holds by one counted reference.
#ifndef KLV_PLAYER_MODEL_SPRITE_H
#define KLV_PLAYER_MODEL_SPRITE_H

#include "player/model/character.h"
#include "player/model/movie.h"

class ZFSprite : public ZFChar {
public:
    ZFMovie* movie; // the sprite's timeline; one counted reference; null before init

    // Kind 7 with the id, no timeline.
    explicit ZFSprite(uint16_t id);
    // Releases the timeline.
    ~ZFSprite() override;

    // Gives the sprite a new timeline of frameCount empty frames (replacing
    // any held before). False when memory runs out or the count is outside
    // 0..65535; the sprite then has no timeline.
    bool init(int frameCount);
};

#endif
