// ZFDictionary: the character dictionary of a player, the characters of the
// movie it plays by character id. Every filled slot holds one counted
// reference on its character. It owns the texture list from which the
// gradient fills of the shapes it stores take their ramps (keepRefs off: a
// texture lives while some gradient uses it), and the movie's background.
#ifndef KLV_PLAYER_MODEL_DICTIONARY_H
#define KLV_PLAYER_MODEL_DICTIONARY_H

#include "base/zbx.h"
#include "player/model/character.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"

class ZFGradTexList;

class ZFDictionary {
public:
    // The slots init makes.
    static constexpr int kInitialSlots = 256;

    ZFTArray<ZFChar*> chars; // slot i: the character of id i, or null
    ZFGradTexList* textures; // owned; made by init
    ZFColor background;      // blue, green, red, alpha

    // No slots, no texture list, background opaque white.
    ZFDictionary();
    // Releases every character, then destroys the texture list.
    virtual ~ZFDictionary();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Makes the texture list and 256 empty slots (releasing what was held
    // before). False when memory runs out (no slots then).
    bool init();
    // Copies the colour (blue, green, red, alpha).
    void setBackground(ZFColor color);
    // Stores c at its id and retains it; a shape first takes the textures of
    // its gradient fills. The table grows to the id when needed; a different
    // character at the id is released; c already there changes nothing.
    // False for null, when a texture cannot be had or the table cannot grow
    // (nothing is stored then).
    bool add(ZFChar* c);
    // Releases the character at id and empties the slot; false when id is
    // beyond the table or the slot is empty.
    bool remove(int id);
    // Releases every character and empties every slot; the table keeps its
    // size.
    void clear();

private:
    ZFDictionary(ZFDictionary const&) = delete;
    ZFDictionary& operator=(ZFDictionary const&) = delete;
};

#endif
