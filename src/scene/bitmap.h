// Pictures of a scene and the bitmap character.
//
// FGPictureTable: the pictures a chart uses (bitmap fills, embedded
// images), each held once: a picture whose pixels equal one already in the
// table is dropped on entry. Slot 0 never holds a picture; valid indices
// start at 1.
//
// FGPicture: one entry. It owns its ZBPicture and, once encoded, the body of
// the SWF bitmap tag that carries it, without the character id: JPEG data
// (with a zlib alpha plane when the picture has alpha) or zlib-stored
// lossless pixels.
//
// FGBitmap: the bitmap character (kind 3); it names a picture by its table
// index and gets the character id that fill styles and the movie refer to.
//
// Bitmap tag bodies (after the character id, little-endian):
//   DefineBitsJPEG2 (21)  the JPEG data
//   DefineBitsJPEG3 (35)  32-bit size of the JPEG data, the JPEG data, the
//                         alpha plane (a byte per pixel) as a level-9 zlib
//                         stream
//   DefineBitsLossless (20) and DefineBitsLossless2 (36)
//                         format byte (3 colour-mapped, 5 32-bit), width
//                         and height (16 bits each), for format 3 the colour
//                         table size - 1 (a byte), then a zlib stream of
//                         stored blocks (level 0) holding the colour table
//                         and the pixel rows
//
// Row order: with the flip flag (as FGPicture::encode passes it) the first
// stored row of the picture becomes the first row of the bitmap; without it
// the last stored row (the top of the image) does.
#ifndef KLV_SCENE_BITMAP_H
#define KLV_SCENE_BITMAP_H

#include "base/ref_class.h"
#include "base/tarray.h"
#include "scene/character.h"

#include <cstddef>
#include <cstdint>

class ZBOutMemStream;
class ZBOutStreamBase;
class ZBPicture;

// The SWF tag codes of the bitmap bodies.
constexpr uint8_t kFGTagDefineBitsLossless = 20;
constexpr uint8_t kFGTagDefineBitsJPEG2 = 21;
constexpr uint8_t kFGTagDefineBitsJPEG3 = 35;
constexpr uint8_t kFGTagDefineBitsLossless2 = 36;

class FGPicture : public ZBMTRefClass {
public:
    int32_t index;          // the picture's slot in its table
    ZBPicture* picture;     // owned
    uint8_t useJPEG;        // 1: encode as JPEG bits (the default); 0: lossless bits
    int32_t quality;        // JPEG quality; 75
    int32_t bitmapIndex;    // index of the picture's FGBitmap in the library's characters; 0
    uint8_t tagCode;        // tag code of the encoded body: 20, 21, 35 or 36; 0 while none
    ZBOutMemStream* body;   // encoded tag body without the character id; owned; null while none

    // Takes the picture.
    FGPicture(int32_t index_, ZBPicture* picture_);
    // Deletes the body and the picture.
    ~FGPicture() override;
    FGPicture(FGPicture const&) = delete;
    FGPicture& operator=(FGPicture const&) = delete;

    // Encodes the picture once, as JPEG or lossless bits by useJPEG, rows
    // flipped. True when a body with its tag code exists afterwards; when
    // the encoding fails no body is kept and tagCode stays 0, so the movie
    // writer refuses the bitmap instead of writing tag 0 (an End tag).
    bool encode();
    // The same with the encoding fixed.
    bool encodeJPEG();
    bool encodeLossless();
    // Deletes the body; tagCode returns to 0.
    void releaseData();

private:
    bool encodeAs(bool jpeg);
};

class FGPictureTable {
public:
    ZBTArray<FGPicture*> slots; // slot 0 always empty; one reference held per picture
    int32_t pictureCount;       // pictures held

    // 8 slots of storage, one slot (the empty slot 0), no pictures.
    FGPictureTable();
    // Releases every picture.
    virtual ~FGPictureTable();
    FGPictureTable(FGPictureTable const&) = delete;
    FGPictureTable& operator=(FGPictureTable const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Takes picture: the entry whose pixels equal it (the given picture is
    // then deleted, unless it is that entry's own object; no reference is
    // added for the caller), else a new entry in the first empty slot from 1
    // or a new slot. Null, the picture deleted, for a null picture or when
    // memory runs out.
    FGPicture* addPicture(ZBPicture* picture);
    // Releases the picture at index and empties its slot. False, nothing
    // changed, for an index outside the array or an empty slot.
    bool removePicture(int index);
    // Releases every picture; one empty slot and no pictures remain.
    void clear();
    // The entry at index, or null for an empty slot or an index outside.
    FGPicture* getPicture(int index) const;
};

class FGBitmap : public FGChar {
public:
    int32_t pictureIndex; // the picture's index in the library's table

    explicit FGBitmap(int32_t pictureIndex_) : FGChar(kBitmap), pictureIndex(pictureIndex_) {}
    ~FGBitmap() override {}

    // A bitmap always counts as drawing something.
    bool empty() const override { return false; }
};

// The JPEG bitmap body of picture into out (tag 21, or 35 with an alpha
// plane when the picture has alpha), rows flipped with flip. Pictures that
// are neither RGB nor grey are encoded from an RGB copy; an RGBA 5551
// picture counts as RGBA with alpha 255 or 0. The colours of a picture with
// alpha are premultiplied by the alpha plane's values. False and tag 0 when
// the picture is not valid, cannot be converted or does not encode, or the
// stream fails; partial output may remain.
bool fgWriteJPEGBits(ZBPicture* picture, ZBOutMemStream& out, int quality, uint8_t& tagCode, bool flip);
// The lossless bitmap body of picture into out (tag 20, or 36 with alpha;
// alpha-only pictures and pictures with an alpha-only palette are written
// as 256-level grey, tag 20). False and tag 0 when the picture is not valid,
// passes 65535 pixels in width or height, or the stream fails.
bool fgWriteLosslessBits(ZBPicture* picture, ZBOutStreamBase& out, uint8_t& tagCode, bool flip);
// The JPEG file of size bytes reduced to the segments the SWF tag needs:
// SOI, the frame, Huffman, quantisation and restart segments in their order,
// then everything from the scan on. False, partial output, when a marker or
// a length runs past the data or no scan is found.
bool fgCopyJPEGSegments(unsigned char const* data, int size, ZBOutStreamBase& out);
// True when the data starts like a JPEG file, reaches its scan and holds no
// progressive frame (progressive tells whether it does). False for data cut
// before the scan.
bool fgIsBaselineJPEG(unsigned char const* data, int size, bool& progressive);

#endif
