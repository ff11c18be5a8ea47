// FGMovie: the SWF file writer. It is the sprite of the main timeline that
// also knows the file's signature, version and length, writes the frame
// header and the header tags, and the definition tag of every character of a
// scene's library.
//
// File (little-endian):
//   0   3  "FWS", or "CWS" when everything after byte 8 is one zlib stream
//          (kZBOutputZLevel, header and checksum included)
//   3   1  SWF version
//   4   4  length of the uncompressed file, these 8 bytes included
//   8   -  frame size RECT (0, width, 0, height in twips), frame rate (8.8
//          fixed point, 16 bits), frame count (16 bits), then the tags, the
//          last one End
// The compiler writes 8 placeholder bytes, makes the movie over its output,
// settles the version and fontInfo, writes the frame header, the
// background colour, the library and the timeline, ends the movie and then
// writes makeHeader's 8 bytes over the placeholder.
//
// Definition tags (movie.cpp: file, header tags and library; movie_tags.cpp:
// shapes, morphs, buttons, fonts, texts; movie_bitmaps.cpp: bitmaps). Each
// writer returns true when its writes succeeded and stops at the first
// failure.
#ifndef KLV_SCENE_MOVIE_H
#define KLV_SCENE_MOVIE_H

#include "base/tarray.h"
#include "base/wide_string.h"
#include "scene/geometry.h"
#include "scene/sprite.h"

#include <cstddef>
#include <cstdint>

class FGButton;
class FGFont;
class FGLib;
class FGMorph;
class FGShape;
class FGText;
class ZBPicture;

class FGMovie : public FGSprite {
public:
    bool fontInfo;       // fonts carry their names and character codes; true
    int32_t version;     // SWF version byte: 4, or 6 when compressing
    int32_t startOffset; // bytes the output had received when the movie began (0 when compressing)

    // A sprite over out (compressing with compress); the version and start
    // offset as above.
    FGMovie(ZBOutStreamBase* out, bool compress_);
    ~FGMovie() override;

    // version = max(version, 6 ... 9).
    void needVersion6();
    void needVersion7();
    void needVersion8();
    void needVersion9();

    // The 8 header bytes: 'C' or 'F', 'W', 'S', version, then the length
    // (32 bits) = bytes the output received - startOffset + 8.
    void makeHeader(unsigned char header[8]) const;
    // The same 8 bytes written to out.
    bool writeHeader(ZBOutStreamBase& out) const;
    // RECT, frame rate (16-bit integer part of rate * 256 + 0.5; NaN gives
    // 0xFFFF), frame count (16 bits); written without a tag header.
    bool writeFrameHeader(FGRect const& rect, float rate, int frameCount);

    // --- Header and control tags ---

    bool writeBackgroundColor(int red, int green, int blue); // SetBackgroundColor (9)
    bool writeFileAttributes(uint32_t flags);                 // FileAttributes (69)
    // ScriptLimits (65): two 16-bit values.
    bool writeScriptLimits(int maxRecursionDepth, int timeoutSeconds);
    // ProductInfo (41): product id, edition (32 bits), major, minor (bytes),
    // build low, build high, compile date low, high (32 bits).
    bool writeProductInfo(uint32_t productId, uint32_t edition, int major, int minor, uint32_t buildLow,
                          uint32_t buildHigh, uint32_t dateLow, uint32_t dateHigh);
    // SymbolClass (76): a count, then (id, name) pairs, names UTF-8 with a
    // 0 byte. The list form needs lists of one length (false otherwise);
    // empty lists write nothing and succeed.
    bool writeSymbolClass(int id, ZBStringW const& name);
    bool writeSymbolClass(ZBTArray<int32_t> const& ids, ZBTOArray<ZBStringW> const& names);
    // ExportAssets (56): the same layout.
    bool exportAssets(int id, ZBStringW const& name);
    bool exportAssets(ZBTArray<int32_t> const& ids, ZBTOArray<ZBStringW> const& names);
    // DefineSprite (39): id, the sprite's frame count (16 bits each), the
    // bytes of a sprite written over its own memory stream (false for any
    // other sprite).
    bool defineSprite(int id, FGSprite& sprite);
    // DefineBinaryData (87): id, 32-bit 0, length bytes (none without bytes
    // or for a negative length).
    bool defineBinaryData(int id, void const* bytes, int length);
    // DefineVideoStream (60): id, frame count, width, height (16 bits each),
    // flags byte, codec byte.
    bool defineVideoStream(int id, int frameCount, int width, int height, int flags, int codec);
    // DefineSound (14): id (16 bits), format byte, sample count (32 bits),
    // 16-bit 0, the sound bytes.
    bool defineSound(int id, int format, uint32_t sampleCount, void const* bytes, int length);
    // The same body into out; tagCode 14.
    static bool writeSoundBody(int id, int format, uint32_t sampleCount, void const* bytes, int length,
                               ZBOutStreamBase& out, int& tagCode);

    // --- The library ---

    // The definition tags of every numbered character in the library's
    // order, texts after the fonts (their glyph indices name glyphs of fonts
    // written before) and buttons after the texts (their records name
    // shapes and texts): shapes, morphs, bitmaps, fonts (with fontInfo from
    // version 6 DefineFont2; below version 6 DefineFont and DefineFontInfo;
    // without fontInfo DefineFont alone), then texts, then buttons. False at
    // the first writer that fails, and for a bitmap whose picture has no
    // encoded body.
    bool writeLibrary(FGLib& library);

    // --- Character definitions (movie_tags.cpp) ---

    // DefineShape (2); DefineShape3 (32) when a colour is not opaque;
    // DefineShape2 (22) for an opaque shape with 255 or more fill or line
    // styles (their counts take the extended form). Compiles the shape with
    // its styles when it changed since its last compile (bitmap fills then
    // name id 0: the compiler compiles through the library before).
    bool defineShape(int id, FGShape& shape);
    // DefineMorphShape (46) of the morph's start and end shapes.
    bool defineMorphShape(FGLib& library, int id, FGMorph& morph);
    // DefineButton (7): records without colour transforms and the actions
    // of every condition entry run together.
    bool defineButton(int id, FGButton& button);
    // DefineButton2 (34): records with colour transforms and the condition
    // actions.
    bool defineButton2(int id, FGButton& button);
    // DefineFont (10): the used glyphs' outlines behind 16-bit offsets.
    // Nothing (true) without a used glyph. A font whose offsets pass 16
    // bits is written as a DefineFont2 that reveals nothing (no name, each
    // glyph's position as its code) with 32-bit offsets.
    bool defineFont(int id, FGFont& font);
    // DefineFontInfo (13), or DefineFontInfo2 (62) with second: name, style
    // flags and the codes of the used glyphs. Nothing without a used glyph.
    bool defineFontInfo(int id, FGFont& font, bool second);
    // DefineFont2 (48): name, style flags, outlines, codes, and with layout
    // the metrics, advances and bounds. Nothing without a used glyph.
    bool defineFont2(int id, FGFont& font, bool layout);
    // DefineText (11), or DefineText2 (33) when an element colour is not
    // opaque. Element offsets beyond 16 bits move into the text's matrix;
    // false when they span more than 16 bits.
    bool defineText(int id, FGText& text);

    // --- Bitmaps (movie_bitmaps.cpp); rows top first, as the picture shows ---

    // DefineBitsLossless (20) or DefineBitsLossless2 (36).
    bool defineBitsLossless(int id, ZBPicture* picture);
    // DefineBitsJPEG2 (21) or DefineBitsJPEG3 (35); false when the picture
    // does not encode.
    bool defineBitsJPEG(int id, ZBPicture* picture, int quality);
    // DefineBitsJPEG2 (21) of a JPEG file reduced to the segments the tag
    // needs; false for data that is not such a file.
    bool defineBitsJPEGData(int id, unsigned char const* data, int size);
    // The same bodies, id first, into out, with their tag codes (0 on
    // failure).
    static bool writeLosslessBody(int id, ZBPicture* picture, ZBOutStreamBase& out, uint8_t& tagCode);
    static bool writeJPEGBody(int id, ZBPicture* picture, int quality, ZBOutStreamBase& out, uint8_t& tagCode);
    static bool writeJPEGDataBody(int id, unsigned char const* data, int size, ZBOutStreamBase& out,
                                  uint8_t& tagCode);

private:
    // True when the used glyphs' outlines fit behind the 16-bit offsets of
    // DefineFont.
    static bool fitsDefineFont(FGFont& font);
    // DefineFont2 of the used glyphs; anonymous: no name, no style flags,
    // each glyph's position as its code, 32-bit offsets.
    bool writeFont2(int id, FGFont& font, bool layout, bool anonymous);
    // A tag whose body is a memory stream's bytes.
    bool writeStreamTag(int code, ZBOutMemStream const& body);
    // SymbolClass or ExportAssets of the pairs.
    bool writeNamedIds(int code, int32_t const* ids, ZBStringW const* names, int count);
};

#endif
