// ZFChar: the base of every character of the movie player (shapes, morphs,
// bitmaps, fonts, texts, buttons, sprites). Characters are counted on one
// thread (ZBRefClass: addRef retains, unref releases and deletes the
// character through its deleting destructor when the count drops to 0 or
// below; storage through the allocation hooks). The dictionary, the display
// list entries and the button records each hold one reference.
#ifndef KLV_PLAYER_MODEL_CHARACTER_H
#define KLV_PLAYER_MODEL_CHARACTER_H

#include "base/ref_class.h"

#include <cstdint>

class ZFChar : public ZBRefClass {
public:
    // The kind codes; code that needs the concrete class tests `kind`.
    enum Kind {
        kShape = 1,
        kMorph = 2,
        kBitmap = 3,
        kFont = 4,
        kText = 5,
        kButton = 6,
        kSprite = 7,
    };

    int32_t kind; // one of Kind, set by the concrete class
    uint16_t id;  // character id in the movie
    char* name;   // NUL-terminated name from the movie, or null; owned (allocation hooks)

    // Releases the name.
    ~ZFChar() override;

protected:
    // A character of the kind and id: no name, no references.
    ZFChar(int32_t kind_, uint16_t id_) : kind(kind_), id(id_), name(nullptr) {}

private:
    ZFChar(ZFChar const&) = delete;
    ZFChar& operator=(ZFChar const&) = delete;
};

#endif
