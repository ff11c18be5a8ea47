// ZBPicture: the raster picture of the whole system, one class per pixel
// format, over a reference-counted pixel store.
//
// Pixel formats (format code, class, bytes of one pixel in order):
//   1 ZBPictureRGB        red, green, blue
//   2 ZBPictureRGBA       red, green, blue, alpha
//   3 ZBPictureAlpha      alpha
//   4 ZBPictureGray       grey
//   5 ZBPictureGrayAlpha  grey, alpha
//   6 ZBPictureIndexed    index into the picture's palette
//   7 ZBPictureRGBA_5551  one 16-bit value, high byte first: red in bits
//                         15-11, green 10-6, blue 5-1, alpha bit 0 (1 opaque)
// Channels are unsigned bytes; alpha 255 is opaque and is never premultiplied.
//
// Rows: `stride` bytes apart, width x bytes per pixel rounded up to a multiple
// of 4; the 0 to 3 bytes after a row's pixels are undefined padding. Rows are
// stored bottom-up: stored row 0 is the bottom row of the image, stored row
// height - 1 its top row. The pixel block holds stride x height bytes.
//
// Sizes: a picture whose stride or pixel block would pass 2^31 - 1 bytes is
// refused by every creator and every sizing operation.
//
// Pictures, stores and pixel blocks live in hook memory. A picture belongs to
// whoever created it and is destroyed with delete; its reference count (of
// ZBRefClass) starts at 0 and no picture operation changes it. Stores may be shared
// between pictures (createWithStore); conversions and copies never share.
//
// The members of the picture files (BMP, JPEG, PNG), the picture record and
// the format conversions are declared here with the class and defined in
// their own sources: bmp_file.cpp, jpeg_file.cpp, jpeg_pack.cpp,
// png_file.cpp, picture_record.cpp and picture_convert.cpp; the fills,
// copies, pixel buffers, tones, orientation and resizes in picture_fill.cpp,
// picture_copy.cpp, picture_buffer.cpp, picture_tone.cpp,
// picture_orient.cpp and picture_resize.cpp.
#ifndef KLV_MEDIA_PICTURE_H
#define KLV_MEDIA_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/ref_class.h"
#include "base/wide_string.h"
#include "media/picture_progress.h"

class ZBDecodeBudget;
class ZBInStreamBase;
class ZBOutStreamBase;
class ZBOutMemStream;
class ZBOutFileStream;
class ZBPictureIndexed;

// Format codes.
constexpr int32_t kZBPictureNoFormat = 0;
constexpr int32_t kZBPictureRGB = 1;
constexpr int32_t kZBPictureRGBA = 2;
constexpr int32_t kZBPictureAlpha = 3;
constexpr int32_t kZBPictureGray = 4;
constexpr int32_t kZBPictureGrayAlpha = 5;
constexpr int32_t kZBPictureIndexed = 6;
constexpr int32_t kZBPictureRGBA5551 = 7;

// Palette formats of an indexed picture: which bytes of an entry count.
constexpr int32_t kZBPaletteRGB = 1;       // red, green, blue; alpha byte not used
constexpr int32_t kZBPaletteRGBA = 2;      // all four bytes
constexpr int32_t kZBPaletteAlpha = 3;     // alpha only (byte 3)
constexpr int32_t kZBPaletteGray = 4;      // grey (byte 0) only
constexpr int32_t kZBPaletteGrayAlpha = 5; // grey (byte 0) and alpha (byte 3)

// sourceKind of a picture read from a file.
constexpr int32_t kZBPictureFromBMP = 1;
constexpr int32_t kZBPictureFromJPEG = 3;
constexpr int32_t kZBPictureFromPNG = 5;

// The largest stride or pixel block of a picture, in bytes.
constexpr int64_t kZBMaxPictureBlock = 0x7FFFFFFF;

// Bytes per pixel of a format code: 0, 3, 4, 1, 1, 2, 1, 2 for codes 0 to 7;
// 0 for any other code.
int zbPictureBytesPerPixel(int32_t format);
// The stride of a row of width pixels (width x bytes per pixel rounded up to
// a multiple of 4), computed in 64 bits; a negative width counts as 0. False
// when it would pass kZBMaxPictureBlock.
bool zbPictureStride(int32_t format, int64_t width, int32_t* stride);

// The pixel store: a reference count changed atomically; the holder that
// drops it from 1 to 0 deletes the store.
class ZBPictureData : public ZBMTRefClass {
public:
    ZBPictureData() {}
    ~ZBPictureData() override {}
    // Resizes the pixel block to size bytes; false (the old block kept) when
    // that fails. The base store has no block and refuses.
    virtual bool realloc(size_t size);
    // False, also for the standard store.
    virtual bool isStd() const;
};

// The one store in use: a block from zbx_malloc_hook that it owns.
class ZBPictureDataStd : public ZBPictureData {
public:
    // Takes bytes (may be null), released through zbx_free_hook.
    explicit ZBPictureDataStd(unsigned char* bytes = nullptr) : bytes(bytes) {}
    ~ZBPictureDataStd() override;
    // Through zbx_realloc_hook; a failure keeps the old block.
    bool realloc(size_t size) override;

    unsigned char* bytes; // the pixel block; owned
};

class ZBPicture : public ZBRefClass {
public:
    ~ZBPicture() override;
    ZBPicture(ZBPicture const&) = delete;
    ZBPicture& operator=(ZBPicture const&) = delete;

    // --- Creation: new pictures owned by the caller, or null ---------------

    // A picture of the format and size with uninitialised pixels; null for a
    // format outside 1 to 7, a size below 1 (negative counts as 0), a size
    // beyond the block limit or no memory.
    static ZBPicture* create(int32_t format, int32_t width, int32_t height);
    // An object of the format's class without pixels; null outside 1 to 7.
    static ZBPicture* createEmpty(int32_t format);
    static ZBPicture* createGray(int32_t width, int32_t height);
    static ZBPicture* createRGB(int32_t width, int32_t height);
    static ZBPicture* createGrayAlpha(int32_t width, int32_t height);
    static ZBPicture* createRGBA(int32_t width, int32_t height);
    // A picture over an existing store, which it shares (the store's count
    // rises). Width, height and stride are taken as given; null when the
    // result is not valid or stride x height would pass the block limit.
    static ZBPicture* createWithStore(int32_t format, int32_t width, int32_t height, int32_t stride,
                                      ZBPictureDataStd* store);

    // --- Sizing and pixel storage ------------------------------------------

    // Same size with a store: true, nothing changes. Otherwise a new store of
    // stride x height uninitialised bytes replaces the old. On failure the
    // picture keeps the new width and height (clamped to 0) and no store.
    bool setSize(int32_t width, int32_t height);
    // setSize without its shortcut and format test.
    bool allocPixels(int32_t width, int32_t height);
    // Makes a new store own block (from zbx_malloc_hook, stride x height
    // bytes; not checked). False, block not taken, for a null block, a bad
    // format or a size beyond the block limit.
    bool attachPixels(int32_t width, int32_t height, void* block);
    // Drops the last column of an odd width; the rows are moved to the
    // stride of the new width.
    void makeWidthEven();
    // Drops the top row of an odd height.
    void makeHeightEven();

    // --- Queries ------------------------------------------------------------

    // Width and height above 0, a store with a block, format 1 to 7.
    virtual bool isValid() const;
    // Formats 2, 3, 5, 7; an indexed picture with palette format 2, 3 or 5.
    bool hasAlpha() const;
    // Same format, size and pixels (padding not compared); indexed pictures
    // also the palette format, count and the entries in use. Names,
    // sourceKind and userValue are not compared.
    bool isEqual(ZBPicture const* other) const;
    // "RGB", "RGBA", "Alpha", "Grayscale", "Gray+Alpha", "<n> colors",
    // "RGBA-5551".
    ZBStringW formatName() const;
    // "<w>x<h> <format name>"; empty for a picture that is not valid.
    ZBStringW sizeText() const;
    // A one-line description for logs: "<nil>", or the address, validity and
    // name (level below 1), or address, format, size, block and name.
    static ZBStringW describe(ZBPicture const* picture, int level);

    // The indexed picture behind this one, or null for the other formats.
    ZBPictureIndexed* asIndexed();
    ZBPictureIndexed const* asIndexed() const;
    // The pixel block; null without a store.
    unsigned char* bits() const { return data ? data->bytes : nullptr; }
    // Stored row i (0 = bottom of the image); the picture must be valid.
    unsigned char* row(int32_t i) const { return bits() + static_cast<size_t>(i) * static_cast<size_t>(stride); }

    // --- Copies and in-place changes ----------------------------------------

    // A copy of the pixels (padding included), palette and sourceKind; empty
    // names and zero userValue. Null when not valid or no memory.
    ZBPicture* clone() const;
    // Turns the stored rows upside down; false when not valid or no memory.
    bool flipVertical();
    // Copies name, storedName, sourceKind and userValue from another picture.
    void carryNames(ZBPicture const& from);

    // --- Palette of an indexed picture (nothing for other formats) ----------

    // count (at most 256 taken) entries from R,G,B triplets with alpha 255;
    // palette format RGB. Nothing for count below 1 or null data.
    void setPaletteRGB(int count, unsigned char const* rgb);
    // The same from R,G,B,A quadruplets; palette format RGBA.
    void setPaletteRGBA(int count, unsigned char const* rgba);
    // Palette format, count and all 256 entries of another indexed picture.
    void copyPalette(ZBPicture const* other);

    // --- Format conversions (picture_convert.cpp) ---------------------------
    // Each makes a new picture owned by the caller from a valid picture of
    // the source format named first, stored row i from stored row i; null for
    // another format, a picture that is not valid, or no memory. "Carries"
    // marks the conversions that copy name, storedName, sourceKind and
    // userValue; the others leave them empty.

    ZBPicture* rgbToGray() const;                 // RGB: grey weight; carries
    ZBPicture* rgbToGrayIfGray() const;           // RGB: red; null unless every pixel grey; carries
    ZBPicture* rgbaToGrayAlpha() const;           // RGBA: grey weight, alpha; carries
    ZBPicture* rgbaToGrayAlphaIfGray() const;     // RGBA: red, alpha; null unless grey; carries
    ZBPicture* rgba5551ToGrayAlpha() const;       // 5551: grey weight, alpha 255/0; carries
    ZBPicture* rgba5551ToGrayAlphaIfGray() const; // 5551: red, alpha 255/0; null unless grey; carries
    ZBPicture* grayAlphaToGrayIfOpaque() const;   // GrayAlpha: grey; null unless all opaque; carries
    ZBPicture* rgbToRGBA(unsigned char alpha) const;     // RGB: R, G, B, alpha
    ZBPicture* grayToGrayAlpha(unsigned char alpha) const; // Gray: grey, alpha
    ZBPicture* grayToRGB() const;                 // Gray: grey three times
    ZBPicture* grayAlphaToRGBA() const;           // GrayAlpha: grey three times, alpha
    ZBPicture* alphaToRGBA() const;               // Alpha: 255, 255, 255, alpha
    ZBPicture* rgba5551ToRGBA() const;            // 5551: channels x 8, alpha 128/0; carries
    // GrayAlpha: Gray of the grey; RGBA: RGB; 5551: through rgba5551ToRGBA.
    ZBPicture* colorPart() const;
    // RGBA, Alpha, GrayAlpha, 5551: a Gray picture of the alpha (5551: 255/0).
    ZBPicture* alphaPart() const;
    // Indexed: RGB for palette formats 1 and 4, RGBA for 2, 3 and 5; null for
    // a palette format outside 1 to 5.
    ZBPicture* expandIndexed() const;
    ZBPicture* indexedToRGBOrRGBA() const;
    // Indexed: a picture of the palette's own format (RGB, RGBA, Alpha, Gray,
    // GrayAlpha); null for a palette format outside 1 to 5.
    ZBPicture* expandIndexedToPaletteFormat() const;
    // An RGB picture: this picture itself when it is RGB (compare before
    // deleting), else a new one; null when not valid or no memory. A result
    // made through RGBA carries the names.
    ZBPicture* toRGB();
    // toRGB of an RGBA / 5551 picture that is fully opaque; else null.
    ZBPicture* rgbaToRGBIfOpaque();
    ZBPicture* rgba5551ToRGBIfOpaque();
    // Replaces *picture by an RGB or RGBA version (formats 1 and 2 stay);
    // deletes the old one when deleteOld. False, *picture unchanged, when it
    // is null or the conversion fails.
    static bool convertToRGBOrRGBA(ZBPicture** picture, bool deleteOld);
    // Every pixel has red, green and blue equal (5551: the three fields);
    // false when not valid.
    bool isGrayRGB() const;
    bool isGrayRGBA() const;
    bool isGray5551() const;
    // Indexed: narrows the palette format to what the entries in use need.
    void narrowPaletteFormat();
    // Indexed: drops unused entries and merges equal ones, renumbering the
    // pixels; then narrowPaletteFormat.
    void compactPalette();

    // --- Fills and blends (picture_fill.cpp) --------------------------------
    // In place; size and format never change. Rectangles are x, y, w, h in
    // pixels: x the first column, y the first row from the top of the image
    // (stored row height - 1 - y), clipped to the picture; what is left
    // outside is ignored. Each operation does nothing on a picture that is
    // not valid or whose pixel size is not the one named (3 bytes for the
    // RGB operations, 4 for RGBA, 1 for the one-byte and 2 for the two-byte
    // operations).

    // Every pixel (r, g, b). With r = g = b every byte of the block is set,
    // padding included.
    void fillRGB(unsigned char r, unsigned char g, unsigned char b);
    void fillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g, unsigned char b);
    // As fillRectRGB with y a stored row (from the bottom).
    void fillStoredRowsRGB(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g,
                           unsigned char b);
    // Each channel c of the rectangle becomes c x (255 - alpha) / 255 +
    // v x alpha / 255, rounded to nearest (v the colour's channel).
    void blendRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g, unsigned char b,
                      unsigned char alpha);
    // Blends a valid RGBA picture over this RGB one, its top-left corner at
    // column x and row y from the top (negative values cut the source).
    void blendRGBA(ZBPicture const* source, int32_t x, int32_t y);
    void fillRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void fillRectRGBA(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g, unsigned char b,
                      unsigned char a);
    // Every byte of the block, padding included, whatever the format.
    void fill8(unsigned char value);
    void fillRect8(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char value);
    // The top and bottom rows and the first and last pixel of every row.
    void frame8(unsigned char value);
    // Two-byte pixels: the bytes high, low in every pixel.
    void fill16(unsigned char high, unsigned char low);
    void fillRect16(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char high, unsigned char low);
    // Every pixel packed from r >> 3, g >> 3, b >> 3 and the alpha bit a >= 128.
    void fill5551(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    // Indexed pictures: every byte of the block becomes index.
    void fillIndexed(unsigned char index);
    // A new RGB picture, owned by the caller, shading linearly from colour 2
    // in the top row to colour 1 in the bottom row (rounded down); a height
    // of 1 is one row of colour 2. Null for a size below 1 or no memory.
    static ZBPicture* createGradientRGB(int32_t width, int32_t height, unsigned char r1, unsigned char g1,
                                        unsigned char b1, unsigned char r2, unsigned char g2, unsigned char b2);

    // --- Rectangle copies (picture_copy.cpp) --------------------------------
    // The source rectangle must lie wholly inside its picture (never
    // clipped); the destination rectangle of the blits is clipped.

    // A new picture (owned by the caller; palette copied, names not) of the
    // w x h pixels from column x and stored row y up; null when the
    // rectangle is not inside, the picture is not valid, or no memory.
    ZBPicture* cropRows(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // As cropRows with y counted from the top; null for a null picture.
    static ZBPicture* crop(ZBPicture const* picture, int32_t x, int32_t y, int32_t w, int32_t h);
    // Copies the source rectangle (sx, sy, w, h; rows from the top) to
    // (x, y) of the destination, clipped there. False for a null or invalid
    // picture, different formats or a source rectangle not inside its
    // picture; true otherwise, also when clipping leaves nothing. Palettes
    // are neither compared nor copied. Source and destination may be one
    // picture.
    static bool blit(ZBPicture* destination, int32_t x, int32_t y, ZBPicture const* source, int32_t sx, int32_t sy,
                     int32_t w, int32_t h);
    // As blit for two one-byte pictures (Alpha, Gray, Indexed; false for
    // other pixel sizes), each destination byte d combined with its source
    // byte s as the union of two coverages: s + d - s x d / 255, rounded.
    static bool blendAlphaUnion(ZBPicture* destination, int32_t x, int32_t y, ZBPicture const* source, int32_t sx,
                                int32_t sy, int32_t w, int32_t h);

    // --- Pixel buffers (picture_buffer.cpp) ---------------------------------
    // A BGRX buffer holds width x height four-byte pixels (blue, green, red,
    // a fourth byte), rows one after the other without padding.

    // RGB: a new BGRX buffer from zbx_malloc_hook (the caller frees it), row
    // i from stored row i, the fourth bytes 255. Null for a picture that is
    // not a valid RGB one, or no memory.
    unsigned char* toBGRX() const;
    // RGB: stored row i from buffer row i, or height - 1 - i when reverse;
    // the fourth bytes are ignored. Nothing for a null buffer or a picture
    // that is not a valid RGB one.
    void setFromBGRX(unsigned char const* buffer, bool reverse);
    // A new RGB picture of width x height from a BGRX buffer as setFromBGRX;
    // null for a null buffer, a size below 1 or no memory.
    static ZBPicture* createFromBGRX(int32_t width, int32_t height, unsigned char const* buffer, bool reverse);

    // --- Channel arithmetic and tones (picture_tone.cpp) ---------------------
    // In place. Factors, offsets and gamma are single precision; a value
    // that comes out NaN leaves its byte as it was. The RGB and RGBA members
    // do nothing on a picture that is not valid or whose pixel size is not
    // 3 (RGB) or 4 (RGBA) bytes.

    // Each channel byte c becomes c x f + 0.5 clamped to 0 to 255,
    // truncated; with an offset, c x f + o + 0.5.
    void scaleRGB(float fr, float fg, float fb);
    void scaleOffsetRGB(float fr, float fg, float fb, float offsetR, float offsetG, float offsetB);
    // Every byte i becomes i x f + 0.5 truncated, 255 above 255 and 0 below
    // 0 (a negative factor gives 0).
    void scaleLevelsRGB(float f);
    // Every pixel byte (alpha too) to the nearest of 2^bits levels; bits 1
    // to 8, Indexed pictures left alone.
    void posterize(int bits);
    // Exchanges the first and third byte of every pixel.
    void swapRedBlueRGB();
    void swapRedBlueRGBA();
    // Channel c (1-based) of every pixel, or of every palette entry of an
    // Indexed picture (its palette format counting as the format), becomes
    // the low eight bits of c x f + 0.5 truncated: no clamping. Nothing for
    // a channel outside the pixel, RGBA 5551, or a palette format outside 1
    // to 5.
    void scaleChannel(float f, int channel);
    // scaleChannel on blue of RGBA, alpha of Alpha, grey of GrayAlpha (by
    // the palette format for Indexed pictures); the other formats unchanged.
    void scaleFormatChannel(float f);
    // A new picture (owned by the caller, names carried) whose alpha fades
    // over n pixels at the edges, the corners rounded: RGBA from RGB and
    // RGBA, GrayAlpha from Gray and GrayAlpha, Indexed through its
    // expansion; an Alpha picture comes back as an unfaded clone, n below 1
    // as a clone. Null for RGBA 5551, a picture that is not valid, or no
    // memory.
    ZBPicture* softEdges(int32_t n) const;
    // Every channel byte through the table of 255 x (i / 255)^(1 / gamma),
    // rounded (alpha included; palette entries for Indexed pictures, by
    // their palette format; RGBA 5551 unchanged). gamma is held to 0.001 to
    // 1000; within 0.01 of 1, or NaN, nothing changes. Returns this picture.
    ZBPicture* applyGamma(float gamma);
    // The per-format steps of applyGamma: every channel byte (palette entry
    // byte) replaced by its entry in a 256-byte table. Each does nothing on
    // a picture that is not valid or of another pixel size (gammaPalette:
    // not an Indexed picture with palette format 1 to 5).
    void gammaRGB(unsigned char const* table);
    void gammaRGBA(unsigned char const* table);
    void gammaOneByte(unsigned char const* table);
    void gammaGray(unsigned char const* table);
    void gammaGrayAlpha(unsigned char const* table);
    void gammaPalette(unsigned char const* table);

    // --- Orientation (picture_orient.cpp) ------------------------------------
    // Codes: 1 unchanged, 2 mirrored left to right, 3 turned half a turn, 4
    // mirrored top to bottom (2 to 4 in place), 5 mirrored about the
    // top-right to bottom-left diagonal, 6 a quarter turn counter-clockwise,
    // 7 mirrored about the top-left to bottom-right diagonal, 8 a quarter
    // turn clockwise (5 to 8: a new picture, height wide and width high, the
    // names carried, owned by the caller). 6 and 8 undo each other; every
    // other code undoes itself.

    // This picture for codes outside 2 to 8 and, changed, for 2 to 4; a new
    // picture for 5 to 8. Null for codes 2 to 8 on a picture that is not
    // valid, or no memory.
    ZBPicture* orient(int code);
    // Null for a picture that is not valid; this picture for codes below 2;
    // else orient(code).
    ZBPicture* applyOrientation(int code);
    // The orientation that undoes code: null for a null picture; the picture
    // itself, untested, for codes outside 2 to 8; else null for a picture
    // that is not valid, or orient with 6 and 8 exchanged.
    static ZBPicture* undoOrientation(ZBPicture* picture, int code);

    // --- Resizes (picture_resize.cpp) ----------------------------------------
    // New pictures owned by the caller (names not carried), or null: for a
    // picture that is not valid, a size that cannot be made, no memory or a
    // cancelling callback. The same size gives clone().

    // Any format; nearest source pixel (x x width / w, i x height / h).
    ZBPicture* resizeNearest(int32_t w, int32_t h, ZBProgressFn progress, void* user) const;
    // RGB, RGBA, Gray and GrayAlpha: area averaging / bilinear.
    ZBPicture* resizeArea(int32_t w, int32_t h, ZBProgressFn progress, void* user) const;
    ZBPicture* resizeBilinear(int32_t w, int32_t h, ZBProgressFn progress, void* user) const;
    // Exact halvings, 2 x 2 / 2 x 1 / 1 x 2 averages: null for Indexed, a
    // halved size below 1, or (halveWidth, halveHeight) an odd dimension.
    ZBPicture* halve(ZBProgressFn progress, void* user) const;
    ZBPicture* halveWidth(ZBProgressFn progress, void* user) const;
    ZBPicture* halveHeight(ZBProgressFn progress, void* user) const;
    // In place to width / 2 x height / 2 (width / 4 x height / 4) in the
    // picture's own block, then shrunk (a refused shrink keeps the larger
    // block). False, nothing changed, for Indexed, a size below 1, or a
    // store shared with another picture; false on a cancel (rows already
    // written stay written, the size is unchanged).
    bool halveInPlace(ZBProgressFn progress, void* user);
    bool quarterInPlace(ZBProgressFn progress, void* user);

    // --- Picture record (picture_record.cpp) --------------------------------

    // Writes the record: version 1, format, width, height, the stored rows,
    // the palette (indexed), storedName masked, sourceKind and the low 32
    // bits of userValue. A picture that is not valid writes nothing and
    // leaves kZBOSMalformed in the stream's status.
    void write(ZBOutStreamBase& out) const;
    // What one picture read from a record inside a larger load may cost.
    struct Limits {
        int64_t maxPixels;      // the most pixels (width x height) it may have
        ZBDecodeBudget* budget; // the load's budget, which the pixel block comes off before the
                                // picture is made; null for none; not owned
    };
    // Reads a record into a new picture, or null: a version other than 1, a
    // format or size no picture has, a palette count outside 1 to 256 or a
    // palette format outside 1 to 5 set kZBOSMalformed; so does a pixel
    // block longer than the bytes left in a stream that can tell. With
    // limits, a picture of more pixels or a block the budget cannot take
    // sets kZBOSOverBudget before anything is allocated; no memory for the
    // picture sets kZBOSNoMemory. A record cut later gives a picture and a
    // failed stream, which the caller tests. The stream is read no further
    // than the record.
    static ZBPicture* read(ZBInStreamBase& in, Limits const* limits = nullptr);

    // --- BMP files (bmp_file.cpp) -------------------------------------------
    // Uncompressed, 40-byte information header; 4 or 8 bits with a palette
    // for indexed pictures, 32 bits for pictures with alpha, else 24.

    bool writeBMP(ZBOutStreamBase& out) const;
    bool writeBMP(ZBOutMemStream& out) const;
    bool writeBMP(ZBOutFileStream& out) const;
    // Writes to an open file, which stays open.
    bool saveBMPToFile(FILE* file) const;
    // Writes a new file (backslashes read as slashes); removes it on failure.
    bool saveBMP(ZBStringW const& path) const;
    // On success *data receives the file in a block from zbx_malloc_hook (the
    // caller frees it) and *size its length; on failure null and 0.
    bool saveBMPToMemory(unsigned char** data, int* size) const;
    // Reads a BMP from the file's current position; null when it cannot,
    // also when the rest of a file that can tell its size cannot hold the
    // rows the header promises (run-length data: 255 pixels per two bytes).
    static ZBPicture* readBMP(FILE* file);
    static ZBPicture* loadBMP(ZBStringW const& path);
    // The width and height of a BMP header (both 0 first); false when there
    // is none or a size is not positive.
    static bool getBMPSize(FILE* file, int* width, int* height);

    // --- JPEG files (jpeg_file.cpp) -----------------------------------------

    // Scale chooser of the JPEG reader: gets the stored image size and may
    // change *scale (numerator x 256 + denominator).
    typedef void (*JPEGChooseScaleFn)(void* user, int width, int height, int* scale);

    struct JPEGReadOptions {
        unsigned char fast = 1;       // skip fancy upsampling and block smoothing
        unsigned char wantRGB = 0;    // ask for RGB output
        unsigned char wantGray = 0;   // ask for greyscale output (wins over wantRGB)
        unsigned char wantRGBX = 0;   // RGB output as four bytes: an RGBA picture
        unsigned char fillOpaque = 0; // with wantRGBX: the fourth bytes read 255
        int scale = 0x101;            // output scale, numerator x 256 + denominator
        FILE* file = nullptr;         // source when data is null
        unsigned char const* data = nullptr; // source buffer
        int size = 0;                        // bytes at data
        ZBProgressFn progress = nullptr;
        void* progressUser = nullptr;
        int32_t reserved = 0; // not read
        JPEGChooseScaleFn chooseScale = nullptr;
        void* chooseScaleUser = nullptr;
    };

    struct JPEGWriteOptions {
        unsigned char dctMethod = 0;   // 0 slow integer, 1 fast integer, 2 float transform
        FILE* file = nullptr;          // destination when outData is null
        unsigned char** outData = nullptr; // memory destination, see encodeJPEG
        int* outSize = nullptr;
        unsigned char shrinkToFit = 0; // trim the writer's own buffer to the size
        int quality = 85;              // 1 to 100
        unsigned char progressive = 0; // the simple progressive script
        unsigned char optimize = 1;    // optimal Huffman tables
        unsigned char topDown = 0;     // stored row 0 first (else the top of the image)
        unsigned char alphaOnly = 0;   // encode the alpha channel as greyscale
        ZBProgressFn progress = nullptr;
        void* progressUser = nullptr;
    };

    // Readers: a new picture (RGB, Gray, or RGBA with wantRGBX) with
    // sourceKind 3, or null. The record reader needs a file, or data with
    // size >= 1; readJPEGFromMemory with a record refuses a record without a
    // buffer.
    static ZBPicture* readJPEG(JPEGReadOptions const& options);
    static ZBPicture* readJPEGFromMemory(JPEGReadOptions const& options);
    static ZBPicture* readJPEG(FILE* file, unsigned char const* data, int size, ZBProgressFn progress, void* user);
    static ZBPicture* readJPEGFromFile(FILE* file, ZBProgressFn progress, void* user);
    static ZBPicture* readJPEGFromMemory(unsigned char const* data, int size, ZBProgressFn progress, void* user);
    // The path is opened as given.
    static ZBPicture* loadJPEG(ZBStringW const& path, ZBProgressFn progress, void* user);
    // The stored image size from the header (both 0 first).
    static bool getJPEGSize(FILE* file, unsigned char const* data, int size, int* width, int* height);
    static bool getJPEGSize(FILE* file, int* width, int* height);
    static bool getJPEGSize(unsigned char const* data, int size, int* width, int* height);

    // True for RGB and Gray, the formats the save* writers take.
    bool canSaveJPEG() const;
    // Writers of RGB and Gray pictures. Memory: with *data null the writer's
    // own buffer is handed over (the caller frees it; it may be larger than
    // *size); with *data set, *size is the capacity of the caller's buffer
    // and receives the encoded length.
    bool saveJPEG(ZBStringW const& path, int quality, bool progressive, bool topDown, ZBProgressFn progress,
                  void* user) const;
    bool saveJPEGToFile(FILE* file, int quality, bool progressive, bool topDown, ZBProgressFn progress,
                        void* user) const;
    bool saveJPEGToMemory(unsigned char** data, int* size, int quality, bool progressive, bool topDown,
                          ZBProgressFn progress, void* user) const;
    bool saveJPEG(JPEGWriteOptions const& options) const;
    // Writers of every format: colour formats without alpha as they are,
    // alpha dropped, Alpha pictures as white, Indexed pictures expanded
    // first; with alphaOnly the alpha channel as greyscale (255 for RGB).
    bool writeJPEGToFile(FILE* file, int quality, bool progressive, bool topDown, ZBProgressFn progress,
                         void* user) const;
    bool writeJPEG(FILE* file, unsigned char** data, int* size, int quality, bool progressive, bool topDown,
                   ZBProgressFn progress, void* user) const;
    bool writeJPEGAlpha(FILE* file, unsigned char** data, int* size, int quality, bool progressive,
                        bool topDown, ZBProgressFn progress, void* user, bool alphaOnly) const;
    bool writeJPEG(JPEGWriteOptions const& options) const;
    // The encoder behind every writer; false for a picture that is not valid.
    bool encodeJPEG(JPEGWriteOptions const& options) const;

    // JPEG-plus-alpha packing (jpeg_pack.cpp): a type byte (1 colour, 2 colour and alpha, 3
    // alpha only, 4 grey, 5 grey and alpha), for types 2 and 5 the length of
    // the first stream (4 bytes, little-endian) and that stream, then the
    // alpha stream (or the one stream of types 1, 3 and 4).
    // Formats 1 to 5 and 7 (though packJPEGWithAlpha refuses 7).
    bool canPackJPEGWithAlpha() const;
    // The block goes to *data (from zbx_malloc_hook, freed by the caller)
    // and its length to *size.
    bool packJPEGWithAlpha(unsigned char** data, int* size, int quality, bool progressive, bool topDown,
                           ZBProgressFn progress, void* user) const;
    static ZBPicture* unpackJPEGWithAlpha(unsigned char const* data, int size, ZBProgressFn progress,
                                          void* user);
    // The picture as it comes back from the packing (the names carried); the
    // packed size to *packedSize when it is not null.
    ZBPicture* jpegRecompress(int quality, int* packedSize) const;

    // --- PNG files (png_file.cpp) -------------------------------------------
    // Written at 8 bits, not interlaced, the top row first (with topDown
    // stored row 0 first, the picture turned over as the JPEG writers'
    // flag does). Levels are limited to 0 to 9.

    // To the file when it is not null, else into memory: *data receives a
    // block from zbx_malloc_hook holding exactly the PNG (the caller frees
    // it) and *size its length; null and 0 on failure.
    bool writePNG(FILE* file, unsigned char** data, int* size, int level, bool topDown = false) const;
    bool savePNGToFile(FILE* file, int level) const;
    // A new file (backslashes read as slashes); removed on failure.
    bool savePNG(ZBStringW const& path, int level) const;
    bool savePNGToMemory(unsigned char** data, int* size, int level, bool topDown = false) const;
    // Readers: a new picture with sourceKind 5, or null.
    static ZBPicture* readPNG(FILE* file, unsigned char const* data, int size, ZBProgressFn progress, void* user);
    static ZBPicture* readPNGFromMemory(unsigned char const* data, int size, ZBProgressFn progress, void* user);
    static ZBPicture* readPNGFromFile(FILE* file, ZBProgressFn progress, void* user);
    // The path is opened as given.
    static ZBPicture* loadPNG(ZBStringW const& path, ZBProgressFn progress, void* user);
    // The stored size from the PNG header (both 0 first).
    static bool getPNGSize(ZBInStreamBase* in, unsigned char const* data, int size, int* width, int* height);
    static bool getPNGSize(ZBInStreamBase* in, int* width, int* height);
    static bool getPNGSize(FILE* file, unsigned char const* data, int size, int* width, int* height);
    static bool getPNGSize(unsigned char const* data, int size, int* width, int* height);
    static bool getPNGSize(FILE* file, int* width, int* height);

    // --- Fields ---------------------------------------------------------------

    ZBStringW name;         // shown in the descriptive texts; not stored
    ZBStringW storedName;   // kept by the picture record
    int32_t sourceKind;     // file kind read from: 1 BMP, 3 JPEG, 5 PNG; 0 otherwise
    uint64_t userValue;     // the caller's; the record keeps its low 32 bits
    int32_t width;          // pixels, never negative
    int32_t height;         // pixels, never negative
    ZBRef<ZBPictureDataStd> data; // the pixel store; null without pixels
    int32_t stride;         // bytes from one stored row to the next
    const int32_t format;   // format code, fixed by the class

protected:
    explicit ZBPicture(int32_t format);

    // The store replacement shared by setSize and allocPixels.
    bool replaceStore(int32_t newWidth, int32_t newHeight);
};

class ZBPictureRGB : public ZBPicture {
public:
    ZBPictureRGB() : ZBPicture(kZBPictureRGB) {}
};

class ZBPictureRGBA : public ZBPicture {
public:
    ZBPictureRGBA() : ZBPicture(kZBPictureRGBA) {}
};

class ZBPictureAlpha : public ZBPicture {
public:
    ZBPictureAlpha() : ZBPicture(kZBPictureAlpha) {}
};

class ZBPictureGray : public ZBPicture {
public:
    ZBPictureGray() : ZBPicture(kZBPictureGray) {}
};

class ZBPictureGrayAlpha : public ZBPicture {
public:
    ZBPictureGrayAlpha() : ZBPicture(kZBPictureGrayAlpha) {}
};

class ZBPictureIndexed : public ZBPicture {
public:
    // Palette format RGB, one entry; all 256 entries (0, 0, 0, 255).
    ZBPictureIndexed();

    // Also: paletteCount 1 to 256 and paletteFormat not 6.
    bool isValid() const override;

    int32_t paletteFormat;       // kZBPaletteRGB .. kZBPaletteGrayAlpha
    int32_t paletteCount;        // entries in use, 1 to 256
    unsigned char palette[256][4]; // red (or grey), green, blue, alpha
};

class ZBPictureRGBA_5551 : public ZBPicture {
public:
    ZBPictureRGBA_5551() : ZBPicture(kZBPictureRGBA5551) {}
};

// Packs width x height four-byte pixels (rows without gaps) into 16-bit
// 5-6-5 values: (byte 0 >> 3) << 11 | (byte 1 >> 2) << 5 | byte 2 >> 3; the
// fourth byte is ignored. Returns out past the last value written (out
// itself for a size below 1). (picture_buffer.cpp)
uint16_t* zbPackRGB565(uint16_t* out, unsigned char const* in, int32_t width, int32_t height);

// 24-bit BMP files straight from a buffer of width x height four-byte
// pixels (blue, green, red, unused), rows top-down without gaps
// (bmp_file.cpp). zbSaveBMP24 makes a new file (backslashes read as
// slashes) and removes it when writing fails.
bool zbWriteBMP24(FILE* file, int width, int height, unsigned char const* pixels);
bool zbSaveBMP24(ZBStringW const& path, int width, int height, unsigned char const* pixels);

// Memory encoders of such a buffer (width x height four-byte pixels blue,
// green, red, unused; rows top-down without gaps), as the renderer makes a
// chart, reading its rows in place without an RGB picture between. The
// JPEG and BMP bytes are those that the RGB picture createFromBGRX(width,
// height, pixels, true) gives through saveJPEGToMemory at quality, baseline
// with the image's top row first (jpeg_file.cpp), and saveBMPToMemory
// (bmp_file.cpp); the PNG holds that picture's pixels at level, every row
// through the Up filter (none at level 0) chosen for charts (png_file.cpp).
// On success *data receives a block from zbx_malloc_hook that the caller
// frees and *size its length; on failure (a null pointer or buffer, a size
// below 1, the encoder failing) both are null and 0.
bool zbEncodePNGFromBGRX(int width, int height, unsigned char const* pixels, int level, unsigned char** data,
                         int* size);
bool zbEncodeJPEGFromBGRX(int width, int height, unsigned char const* pixels, int quality, unsigned char** data,
                          int* size);
bool zbEncodeBMPFromBGRX(int width, int height, unsigned char const* pixels, unsigned char** data, int* size);

#endif
