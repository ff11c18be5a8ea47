// FGSprite: the writer of an SWF tag stream: tag headers in their short or
// long form and the timeline tags (frame labels, placing and removing
// display-list objects, frame scripts, ShowFrame, End). It is the timeline
// of a movie (FGMovie derives from it) and of every sprite, whose frames are
// written into a sprite over its own memory stream and then wrapped in a
// DefineSprite tag by the movie. A sprite may compress everything it writes
// through a zlib stream; compressed movies use that.
//
// Tag header (little-endian): a body of 0..62 bytes gets the short form,
// 16 bits (code << 6) | length; 63 bytes and more, or a forced long header,
// get (code << 6) | 0x3F followed by the length in 32 bits.
//
// Every writer returns true when all its writes succeeded; it stops at the
// first refused write and returns false, and the stream keeps its own
// status.
#ifndef KLV_SCENE_SPRITE_H
#define KLV_SCENE_SPRITE_H

#include "scene/swf_buffer.h"

#include <cstddef>
#include <cstdint>

class FGABCFile;
class ZBOutMemStream;
class ZBOutStreamBase;

// A tag header, and for writeTag the body it announces.
struct FGSWFTagInfo {
    uint16_t code;             // tag code, 0..1023
    int32_t length;            // body bytes
    bool forceLong;            // the long header even for a short body
    unsigned char const* body; // length bytes of body (writeTag); null with a header alone

    FGSWFTagInfo(uint16_t code_ = 0, int32_t length_ = 0, bool forceLong_ = false,
                 unsigned char const* body_ = nullptr)
        : code(code_), length(length_), forceLong(forceLong_), body(body_)
    {
    }
};

// PlaceObject2 flag bits, in the order their fields follow the depth.
enum FGPlaceFlags {
    kFGPlaceMove = 0x01,
    kFGPlaceCharacter = 0x02,
    kFGPlaceMatrix = 0x04,
    kFGPlaceColorTransform = 0x08,
    kFGPlaceRatio = 0x10,
    kFGPlaceName = 0x20,
    kFGPlaceClipDepth = 0x40,
    kFGPlaceClipActions = 0x80,
};

// SWF tag codes the movie writer uses.
enum FGTagCode {
    kFGTagEnd = 0,
    kFGTagShowFrame = 1,
    kFGTagDefineShape = 2,
    kFGTagPlaceObject = 4,
    kFGTagRemoveObject = 5,
    kFGTagDefineButton = 7,
    kFGTagSetBackgroundColor = 9,
    kFGTagDefineFont = 10,
    kFGTagDefineText = 11,
    kFGTagDoAction = 12,
    kFGTagDefineFontInfo = 13,
    kFGTagDefineSound = 14,
    kFGTagDefineShape2 = 22,
    kFGTagPlaceObject2 = 26,
    kFGTagRemoveObject2 = 28,
    kFGTagDefineShape3 = 32,
    kFGTagDefineText2 = 33,
    kFGTagDefineButton2 = 34,
    kFGTagDefineSprite = 39,
    kFGTagProductInfo = 41,
    kFGTagFrameLabel = 43,
    kFGTagDefineMorphShape = 46,
    kFGTagDefineFont2 = 48,
    kFGTagExportAssets = 56,
    kFGTagDefineVideoStream = 60,
    kFGTagDefineFontInfo2 = 62,
    kFGTagScriptLimits = 65,
    kFGTagFileAttributes = 69,
    kFGTagDoABC = 72,
    kFGTagSymbolClass = 76,
    kFGTagDoABC2 = 82,
    kFGTagDefineBinaryData = 87,
};

class FGSprite {
public:
    ZBOutStreamBase* output; // where tags are written: the target, or a compression stream over it
    bool ownsOutput;         // output is a compression stream made by the sprite
    ZBOutStreamBase* target; // the stream that receives the bytes
    bool ownsTarget;         // target is a memory stream made by the sprite
    bool compress;           // output goes through zlib (kZBOutputZLevel)
    int32_t frameCount;      // ShowFrame tags written

    // Over target, or without one over a growable memory stream of its own;
    // with compress everything goes through a zlib stream (kZBOutputZLevel) onto
    // the target. A stream that cannot be made leaves output null, and
    // every writer then fails.
    explicit FGSprite(ZBOutStreamBase* target_ = nullptr, bool compress_ = false);
    // Deletes the compression stream, then the own memory stream.
    virtual ~FGSprite();
    FGSprite(FGSprite const&) = delete;
    FGSprite& operator=(FGSprite const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The sprite's own memory stream (its bytes stay readable until the
    // sprite is destroyed); null over a caller's target.
    ZBOutMemStream* getMemory() const;

    // --- Tag headers and whole tags ---

    // Short or long header for a body of length bytes (false for a code
    // beyond 10 bits or a length outside 0..INT32_MAX).
    bool writeTagHeader(int code, int64_t length);
    bool writeTagHeader(int code, int64_t length, bool forceLong);
    bool writeTagHeader(FGSWFTagInfo const& info);
    // Aligns body, then writes the header for its size and its bytes; false
    // for a buffer that failed.
    bool writeTag(int code, FGSWFBuffer& body);
    bool writeTag(int code, void const* bytes, int64_t length);
    // The header of info, then its body when the length is not 0.
    bool writeTag(FGSWFTagInfo const& info);

    // --- Timeline tags ---

    // FrameLabel (43): the name as UTF-8 and a 0 byte (null: empty).
    bool writeFrameLabel(wchar_t const* name);
    // ShowFrame (1); on success frameCount grows by one.
    bool showFrame();
    // PlaceObject (4): id, depth, MATRIX, then the CXFORM (no alpha) when cx
    // is given.
    bool placeObject(int id, int depth, FGSWFMatrix const& matrix, FGSWFCXForm const* cx);
    // PlaceObject2 (26): flags, depth, then the parts the flags announce
    // (FGPlaceFlags): id, MATRIX, CXFORMWITHALPHA of cx (neutral when
    // null), ratio, name (UTF-8, 0; null counts as empty), clip depth, and
    // with flags 128..255 the clipActionLength bytes of clipActions.
    bool placeObject2(int id, int depth, int flags, FGSWFMatrix const& matrix, FGSWFCXForm const* cx, int ratio,
                      wchar_t const* name, int clipDepth, int clipActionLength, void const* clipActions);
    // The same with the colour transform that multiplies alpha by alpha
    // (8.8 fixed point, 256 = 1).
    bool placeObject2Alpha(int id, int depth, int flags, FGSWFMatrix const& matrix, int alpha, int ratio,
                           wchar_t const* name, int clipDepth, int clipActionLength, void const* clipActions);
    // RemoveObject (5): id, depth.
    bool removeObject(int id, int depth);
    // RemoveObject2 (28): depth.
    bool removeObject2(int depth);
    // DoAction (12): appends the end action 0 to actions itself, aligns it
    // and writes it as the body.
    bool doAction(FGSWFBuffer& actions);
    // DoAction (12) of a ConstantPool record (when the pool holds a string),
    // the actions' bytes and the end action 0.
    bool doAction(FGSWFConstantPool const& pool, FGSWFBuffer const& actions);
    // DoABC (72): the ABC file as FGABCFile::write lays it out. False when
    // the file could not be laid out whole.
    bool doABC(FGABCFile const& file);
    // DoABC2 (82): flags (32 bits), the name as UTF-8 and a 0 byte (null:
    // empty), then the ABC file.
    bool doABC2(FGABCFile const& file, uint32_t flags, wchar_t const* name);
    // End (0); a compressing sprite then closes its zlib stream, which
    // finishes the compressed data in the target.
    bool writeEnd();

protected:
    // Writes length bytes to the output; false when there is none or it
    // refuses them.
    bool put(void const* bytes, int64_t length);
};

#endif
