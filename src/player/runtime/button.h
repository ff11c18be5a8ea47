// Buttons of the movie player. A ZFButton character is played by turning
// its records into a four-frame movie, one frame per state (up, over, down,
// hit), and by showing that movie through a ZFButtonClip: a clip on the
// frame of its current state, with a second clip fixed on the hit frame for
// hit testing, that turns pointer events into state changes and queued
// actions.
#ifndef KLV_PLAYER_RUNTIME_BUTTON_H
#define KLV_PLAYER_RUNTIME_BUTTON_H

#include "base/zbx.h"
#include "player/model/character.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"
#include "player/runtime/movie_clip.h"

#include <cstdint>

class ZFAction;
class ZFActionVM;
class ZFButtonClip;
class ZFMovie;

// One button record as the reader gives it.
struct ZFButtonRecord {
    // The state bits.
    enum State {
        kUp = 0x01,
        kOver = 0x02,
        kDown = 0x04,
        kHit = 0x08,
    };

    uint8_t flags;        // State bits
    uint16_t characterId; // the character shown
    uint16_t depth;       // its depth in the button's display list
    ZFMatrix matrix;      // twips
    ZFCXForm cxform;
};

class ZFButton : public ZFChar {
public:
    // The actions of one set of pointer events.
    struct ActionCondition {
        uint16_t condition; // SWF button condition bits
        ZFAction* actions;  // first action of the list; the condition holds one reference on each

        ActionCondition() : condition(0), actions(nullptr) {}
        // Releases every action of the list once.
        ~ActionCondition();

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    private:
        ActionCondition(ActionCondition const&) = delete;
        ActionCondition& operator=(ActionCondition const&) = delete;
    };

    uint8_t trackAsMenu;                       // menu behaviour under a pressed pointer
    ZFMovie* movie;                            // the four-frame state movie; one counted reference, or null
    ZFTArray<ActionCondition*> conditions;     // owned

    // Kind 6 with the id; no state movie, no conditions.
    explicit ZFButton(uint16_t id);
    // Destroys every condition (releasing its actions), releases the movie.
    ~ZFButton() override;

    // Builds the state movie from count records: frame k removes the
    // records that leave state k and places those that enter it, so
    // executing frames 0 to k leaves exactly the records of state k. False
    // when memory runs out (no state movie then).
    bool setRecords(ZFButtonRecord const* records, int count);
    // Writes the colour transform into every placement of the state movie;
    // nothing without one.
    void setCxform(ZFCXForm const& cxform);
    // The menu flag of the clip's button; false without one.
    static bool isMenu(ZFButtonClip const* clip);
};

class ZFButtonClip : public ZFMovieClip {
public:
    ZFButton* button;     // one counted reference
    ZFMovieClip* hitClip; // plays the state movie, fixed on the hit frame; one counted reference, or null

    // A clip of the player for the button (retained): not playing, no hit
    // clip. The button state is currentFrame: 0 up, 1 over, 2 down.
    ZFButtonClip(ZFPlayer* player, ZFButton* button);
    // Releases the button and the hit clip.
    ~ZFButtonClip() override;

    // The base init without loop, then a hit clip on the same movie, one
    // level deeper, run through frames 0 to 3. False when either cannot be
    // made.
    bool init(char const* name, int32_t nameLength, ZFMovieClip* parent, ZFMovie* movie);
    // Delivers one pointer event (a single SWF condition bit): queues the
    // actions of the matching conditions with the parent as target (none
    // without a parent) and shows the state the event leads to. False, with
    // nothing done, for anything but a single known bit.
    bool event(int bit, ZFActionVM* vm);
};

#endif
