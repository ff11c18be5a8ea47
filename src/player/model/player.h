// ZFPlayer: the movie player object. It owns the character dictionary and
// holds the movie's frame rectangle and frame rate; the renderer and its
// drawer read the dictionary, the frame rectangle and the background, and
// the movie reader fills them.
#ifndef KLV_PLAYER_MODEL_PLAYER_H
#define KLV_PLAYER_MODEL_PLAYER_H

#include "base/zbx.h"
#include "player/model/dictionary.h"
#include "player/model/player_types.h"

#include <cstdint>

class ZFPlayer {
public:
    ZFDictionary* dictionary; // characters by id; owned; made by init
    uint8_t loopRoot;         // loop flag for the root clip
    int32_t frameXMin;        // the movie's frame rectangle, twips
    int32_t frameXMax;
    int32_t frameYMin;
    int32_t frameYMax;
    float frameRate;          // frames per second; stored only
    uint8_t highQuality;      // flipped by the ToggleQuality action; 1 at construction
    uint8_t mouseDown;        // button state of the last mouse step

    // No dictionary, zero frame rectangle and rate, high quality.
    ZFPlayer();
    // Destroys the dictionary.
    virtual ~ZFPlayer();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Makes the dictionary with its 256 empty slots. False when memory runs
    // out (no dictionary then).
    bool init();
    // The dictionary's background (blue, green, red, alpha); opaque black
    // without a dictionary.
    ZFColor backgroundColor() const;

private:
    ZFPlayer(ZFPlayer const&) = delete;
    ZFPlayer& operator=(ZFPlayer const&) = delete;
};

#endif
