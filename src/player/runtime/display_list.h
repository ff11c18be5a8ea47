// The display list of a movie clip: by depth, what the clip's frames have
// placed, each entry naming a character of the player's dictionary with its
// matrix, colour transform, morph ratio, instance name and clip depth, and,
// for sprites and buttons, the child clip that plays them. The drawer walks
// the entries in depth order.
//
// The records are declared here with the values of a new entry; the frame
// execution that makes, changes, releases and removes entries and the bounds
// computation come with the movie clips.
#ifndef KLV_PLAYER_RUNTIME_DISPLAY_LIST_H
#define KLV_PLAYER_RUNTIME_DISPLAY_LIST_H

#include "base/zbx.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"

#include <cstdint>

class ZFChar;
class ZFMovieClip;

// One entry; owned by its display list.
struct ZFDListObject {
    ZFChar* character;     // what the entry shows; one counted reference, or null
    uint16_t depth;        // its slot in the list
    ZFMatrix matrix;       // character space to parent space, twips
    ZFCXForm cxform;       // the entry's colour transform
    uint16_t ratio;        // morph ratio 0 to 65535
    char* name;            // NUL-terminated instance name, or null; owned (hooks)
    int32_t nameLength;    // bytes of name without the terminator
    uint16_t clipDepth;    // non-zero: a clip mask for the entries up to that depth
    ZFMovieClip* instance; // the clip playing a sprite or button; one counted reference, or null
    ZFBounds bounds;       // twips, parent space: the area covered when last measured
    uint8_t boundsEmpty;   // 1 while bounds hold no area
    uint8_t changed;       // set by every placement; cleared when the bounds are measured

    // A new entry at the depth: no character, identity matrix and colour
    // transform, ratio 0, no name, no clip depth, no instance, no bounds.
    explicit ZFDListObject(uint16_t depth_)
        : character(nullptr), depth(depth_), ratio(0), name(nullptr), nameLength(0), clipDepth(0),
          instance(nullptr), boundsEmpty(1), changed(0)
    {
        matrix.setIdentity();
        cxform.setIdentity();
        bounds.xMin = bounds.xMax = bounds.yMin = bounds.yMax = 0.0f;
    }

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

private:
    ZFDListObject(ZFDListObject const&) = delete;
    ZFDListObject& operator=(ZFDListObject const&) = delete;
};

// The list; owned by its clip.
struct ZFDisplayList {
    ZFTArray<ZFDListObject*> entries; // slot i: the entry at depth i, or null
    ZFBounds invalid;                 // twips: union of the areas of entries removed since the last measure
    uint8_t invalidEmpty;             // 1 while invalid holds no area

    // No entries, nothing invalid.
    ZFDisplayList() : invalidEmpty(1) { invalid.xMin = invalid.xMax = invalid.yMin = invalid.yMax = 0.0f; }

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

private:
    ZFDisplayList(ZFDisplayList const&) = delete;
    ZFDisplayList& operator=(ZFDisplayList const&) = delete;
};

#endif
