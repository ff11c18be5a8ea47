// FGChar: the base of everything a scene node can show (shapes, morph
// shapes, bitmaps, fonts, texts, buttons). Characters are shared and
// reference-counted on the building thread: the character library holds one
// reference to each character it registers and every node that shows it one
// more; the last release deletes the character (ZBRefClass: addRef, unref,
// refCount; storage through the allocation hooks).
#ifndef KLV_SCENE_CHARACTER_H
#define KLV_SCENE_CHARACTER_H

#include "base/ref_class.h"
#include "base/wide_string.h"

#include <cstdint>

class FGChar : public ZBRefClass {
public:
    // The kind codes; type tests use them, never language type information.
    enum Kind {
        kShape = 1,
        kMorph = 2,
        kBitmap = 3,
        kFont = 4,
        kText = 5,
        kButton = 6,
    };

    int32_t kind;   // one of Kind, set by the concrete class
    ZBStringW name; // empty by default
    uint16_t id;    // character id in the movie; 0 while unnumbered
    bool used;      // the movie needs the character; true after construction

    // The deleting destructor of the concrete class runs on the last release;
    // the base releases the name.
    ~FGChar() override {}

    // True when the character has nothing to show.
    virtual bool empty() const = 0;

protected:
    // A character of the kind: empty name, no references, id 0, used.
    explicit FGChar(int32_t kind_) : kind(kind_), id(0), used(true) {}

private:
    FGChar(FGChar const&) = delete;
    FGChar& operator=(FGChar const&) = delete;
};

#endif
