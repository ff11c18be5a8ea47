// The display list of a movie clip: by depth, what the clip's frames have
// placed, each entry naming a character of the player's dictionary with its
// matrix, colour transform, morph ratio, instance name and clip depth, and,
// for sprites and buttons, the child clip that plays them. The frame
// execution makes, changes and removes entries; the drawer walks them in
// depth order. Each entry remembers the area it last covered and the list
// collects the areas of removed entries, for redrawing only what changed.
#ifndef KLV_PLAYER_RUNTIME_DISPLAY_LIST_H
#define KLV_PLAYER_RUNTIME_DISPLAY_LIST_H

#include "base/zbx.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"

#include <cstdint>

class ZFChar;
class ZFDictionary;
class ZFMovieClip;
class ZFText;

// The most display-list slots one player holds over all its lists: a depth
// is 16 bits, so thousands of clips could otherwise ask for gigabytes.
constexpr int32_t kZFMaxListSlots = 1 << 20;

// A rectangle with its empty flag, as the bounds computation collects them.
struct ZFBoundsArea {
    ZFBounds bounds; // twips
    uint8_t empty;   // 1 while bounds hold no area
};

// Adds a rectangle to a target: an empty target takes the rectangle and its
// flag; otherwise a non-empty rectangle widens the target to cover it.
void zfAddBounds(ZFBounds& target, uint8_t& targetEmpty, ZFBounds const& r, uint8_t rEmpty);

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
    // Releases what the entry holds: the character, the instance (which
    // loses its parent as it leaves the list) and the name.
    ~ZFDListObject();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Drops the instance, if any; the clip loses its parent first.
    void releaseInstance();

private:
    ZFDListObject(ZFDListObject const&) = delete;
    ZFDListObject& operator=(ZFDListObject const&) = delete;
};

// The list; owned by its clip.
struct ZFDisplayList {
    ZFTArray<ZFDListObject*> entries; // slot i: the entry at depth i, or null; exactly as many slots as
                                      // the deepest entry made needs
    ZFBounds invalid;                 // twips: union of the areas of entries removed since the last measure
    uint8_t invalidEmpty;             // 1 while invalid holds no area
    int32_t* slotTotal;               // the player's count of list slots, kept within kZFMaxListSlots;
                                      // not owned; null: no limit

    // No entries, nothing invalid, no slot count.
    ZFDisplayList() : invalidEmpty(1), slotTotal(nullptr)
    {
        invalid.xMin = invalid.xMax = invalid.yMin = invalid.yMax = 0.0f;
    }
    // Destroys every entry, then the table.
    ~ZFDisplayList();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The entry at the depth, made when the slot is empty; a depth beyond
    // the table first grows it to exactly depth + 1 slots. Null for a depth
    // outside 0..65535, beyond the slot limit or when memory runs out.
    ZFDListObject* entryAt(int depth);
    // Destroys the entry at the depth, adding its bounds to invalid. True
    // for a depth beyond the table (nothing done); false for an empty slot.
    bool removeAt(int depth);
    // As removeAt, but only when the entry shows this character; false for
    // a depth beyond the table, an empty slot or another character.
    bool removeCharacterAt(ZFChar const* character, int depth);
    // Destroys every entry in depth order, adding each one's bounds to
    // invalid, and frees the table.
    void clear();
    // The first entry whose name is these length bytes, or null.
    ZFDListObject* findByName(char const* name, int32_t length) const;

    // Brings every entry's bounds up to date, in depth order. *outInvalid
    // receives invalid (which becomes empty) plus the area that each
    // changed entry's measure yields; the result is the union of every
    // entry's bounds. Twips, the list's own space.
    ZFBoundsArea computeBounds(ZFBoundsArea* outInvalid);
    // Measures one entry that has a character: a changed shape, morph or
    // text takes its character's bounds under its matrix, a sprite or button
    // the bounds of its clip's list; adds the area to redraw to *yielded.
    static void updateEntryBounds(ZFDListObject* entry, ZFBoundsArea* yielded);

private:
    // Destroys the entry at slot i (its bounds added to invalid) and
    // empties the slot.
    void destroyAt(int i);

    ZFDisplayList(ZFDisplayList const&) = delete;
    ZFDisplayList& operator=(ZFDisplayList const&) = delete;
};

// The bounds of a static text from its glyphs (twips): the union of every
// drawable glyph shape's bounds scaled by height / 1000 and moved to its pen
// position, under the text's own matrix.
ZFBoundsArea zfTextBounds(ZFDictionary const* dictionary, ZFText const* text);

#endif
