// ZFPlayer: the movie player object. It owns the character dictionary, the
// action interpreter and the root clip, and holds the movie's frame
// rectangle and frame rate; the renderer and its drawer read the
// dictionary, the frame rectangle and the background, and the movie reader
// fills them. Given a root movie, the player is stepped frame by frame
// (advance, mouseStep); the stepping lives with the movie clips.
#ifndef KLV_PLAYER_MODEL_PLAYER_H
#define KLV_PLAYER_MODEL_PLAYER_H

#include "base/zbx.h"
#include "player/model/dictionary.h"
#include "player/model/player_types.h"

#include <cstdint>

class ZFActionVM;
class ZFButtonClip;
class ZFDraw;
class ZFMovie;
class ZFMovieClip;

class ZFPlayer {
public:
    ZFDictionary* dictionary;   // characters by id; owned; made by init
    ZFActionVM* actionVM;       // the action interpreter; owned; made by init
    ZFMovieClip* root;          // the root movie's clip, named "<main>"; one counted reference, or null
    uint8_t loopRoot;           // loop flag for the root clip
    int32_t frameXMin;          // the movie's frame rectangle, twips
    int32_t frameXMax;
    int32_t frameYMin;
    int32_t frameYMax;
    float frameRate;            // frames per second; stored only
    uint8_t highQuality;        // flipped by the ToggleQuality action; 1 at construction
    ZFButtonClip* activeButton; // the button under (or holding) the pointer at the last mouse step;
                                // one counted reference, or null
    uint8_t mouseDown;          // button state of the last mouse step
    int32_t liveClips;          // clips of this player alive now (kZFMaxLiveClips at most)
    int32_t listSlots;          // display-list slots of those clips (kZFMaxListSlots at most)

    // No dictionary, interpreter or root; zero frame rectangle and rate,
    // high quality.
    ZFPlayer();
    // Releases the active button and the root, deletes the interpreter (with
    // what its queue holds), then destroys the dictionary. A drawer of the
    // player must go before it.
    virtual ~ZFPlayer();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Makes the dictionary with its 256 empty slots (no dictionary when that
    // fails), then the action interpreter. False when memory runs out.
    bool init();
    // The dictionary's background (blue, green, red, alpha); opaque black
    // without a dictionary.
    ZFColor backgroundColor() const;
    // The root clip's current frame and frame count; 0 without a root.
    int currentFrame() const;
    int frameCount() const;

    // Makes the root clip "<main>" for the movie with loopRoot, releasing
    // any root before. False (no root) when it cannot be made.
    bool setRootMovie(ZFMovie* movie);
    // One frame step: the root's frame, the root moved on when playing, then
    // the queued actions. False without a root, when the frame fails, or
    // when the actions fail.
    bool advance();
    // One frame step, then the pointer: the drawer's button under the point
    // (from its last drawing with a hit point) against the active button
    // and the button state give the button events, whose actions then run.
    // The result of the events; false when none was delivered.
    bool mouseStep(ZFDraw* drawer, int x, int y, bool down, bool show);
    // The clip a SetTarget path names from the clip (the root for no clip):
    // the root for a null or empty path; null when it cannot be resolved.
    ZFMovieClip* resolveTarget(ZFMovieClip* clip, char const* path);

private:
    // Makes the clip the active button (retained; the old one released).
    void setActiveButton(ZFButtonClip* clip);

    ZFPlayer(ZFPlayer const&) = delete;
    ZFPlayer& operator=(ZFPlayer const&) = delete;
};

#endif
