// Frame tag records: the control tags of one frame of a timeline, in file
// order, linked through `next`. The reader builds them, the frames of a
// ZFMovie own them, the movie clips execute them. The record's type follows
// from its code (each record type sets its own), and ZFMovie::destroyTag
// deletes a record as the type its code names. Storage through the
// allocation hooks.
#ifndef KLV_PLAYER_MODEL_FRAME_TAG_H
#define KLV_PLAYER_MODEL_FRAME_TAG_H

#include "base/zbx.h"
#include "player/model/player_types.h"

#include <cstddef>
#include <cstdint>

class ZFAction;

struct ZFFrameTag {
    // The SWF tag codes of the records.
    enum Code {
        kRemoveObject = 5,
        kDoAction = 12,
        kPlaceObject2 = 26,
        kRemoveObject2 = 28,
    };

    uint16_t code;    // Code
    ZFFrameTag* next; // the following record of the same frame, or null

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Not virtual: ZFMovie::destroyTag deletes a record as its own type.
    ~ZFFrameTag() {}

protected:
    explicit ZFFrameTag(uint16_t code_) : code(code_), next(nullptr) {}

private:
    ZFFrameTag(ZFFrameTag const&) = delete;
    ZFFrameTag& operator=(ZFFrameTag const&) = delete;
};

// PlaceObject2, also made from PlaceObject.
struct ZFPlaceObject2Tag : ZFFrameTag {
    // The flag bits of the record.
    enum Flags {
        kMove = 0x01,
        kHasCharacter = 0x02,
        kHasMatrix = 0x04,
        kHasCXForm = 0x08,
        kHasRatio = 0x10,
        kHasName = 0x20,
        kHasClipDepth = 0x40,
    };

    uint8_t flags;        // Flags
    uint16_t characterId; // meaningful with kHasCharacter
    uint16_t depth;
    ZFMatrix matrix;      // identity unless kHasMatrix
    ZFCXForm cxform;      // identity unless kHasCXForm
    uint16_t ratio;       // 0 unless kHasRatio
    char* name;           // NUL-terminated instance name, or null; owned (hooks)
    int32_t nameLength;   // bytes of name without the terminator
    uint16_t clipDepth;   // 0 unless kHasClipDepth

    // No flags, identity matrix and colour transform, ratio 0, no name,
    // clip depth 0.
    ZFPlaceObject2Tag();
    // Frees the name.
    ~ZFPlaceObject2Tag();
};

// RemoveObject.
struct ZFRemoveObjectTag : ZFFrameTag {
    uint16_t characterId;
    uint16_t depth;

    ZFRemoveObjectTag() : ZFFrameTag(kRemoveObject), characterId(0), depth(0) {}
};

// RemoveObject2.
struct ZFRemoveObject2Tag : ZFFrameTag {
    uint16_t depth;

    ZFRemoveObject2Tag() : ZFFrameTag(kRemoveObject2), depth(0) {}
};

// DoAction.
struct ZFDoActionTag : ZFFrameTag {
    ZFAction* actions; // first action of the list; the record holds one reference on each

    ZFDoActionTag() : ZFFrameTag(kDoAction), actions(nullptr) {}
    // Releases every action of the list once.
    ~ZFDoActionTag();
};

#endif
