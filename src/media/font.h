// ZBFont: a font as a chart style asks for it, a face name and the rest of a
// logical-font record with 32-bit wide characters. It holds no glyphs and
// opens nothing: the font system turns it into a TrueType face. Only the
// face name, the weight and the italic flag choose the face; the other fields
// travel with the font, are compared and stored, and come back unchanged
// from a style file.
//
// The font record (little-endian):
//   version 4 (always 1), height 4, width 4, escapement 4, orientation 4,
//   weight 4, italic 1, underline 1, strikeOut 1, charSet 1, outPrecision 1,
//   clipPrecision 1, quality 1, pitchAndFamily 1, then the face name as a
//   wide string record (io/string_records.h).
#ifndef KLV_MEDIA_FONT_H
#define KLV_MEDIA_FONT_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "io/stream.h"

class ZBFont {
public:
    // Characters of faceName, terminator included.
    static constexpr int kFaceNameSize = 32;

    int32_t height;           // character height, logical units (negative: without internal leading); -10
    int32_t width;            // average character width, 0 for the face's own proportion; 0
    int32_t escapement;       // baseline angle, tenths of a degree; 0
    int32_t orientation;      // character angle, tenths of a degree; 0
    int32_t weight;           // 400 regular; above 400 is bold everywhere in the system
    uint8_t italic;           // nonzero: italic; 0
    uint8_t underline;        // nonzero: underlined; 0
    uint8_t strikeOut;        // nonzero: struck out; 0
    uint8_t charSet;          // character set code; 0
    uint8_t outPrecision;     // output precision code; 7
    uint8_t clipPrecision;    // clipping precision code; 0
    uint8_t quality;          // output quality code; 2
    uint8_t pitchAndFamily;   // pitch (low nibble) and family (high nibble); 0x22
    wchar_t faceName[kFaceNameSize]; // NUL-terminated, at most 31 characters; "Arial"

    // The defaults above; every faceName slot after "Arial" is 0.
    ZBFont();
    // Plain value: copying copies every field.
    virtual ~ZBFont() {}

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Bold as the font lookup sees it: weight above 400.
    bool isBold() const { return weight > 400; }
    bool isItalic() const { return italic != 0; }

    // Writes the font record; a failed write shows in the stream's status and
    // ends the record there.
    void write(ZBOutStreamBase& stream) const;
    // Reads the font record. False when the version did not arrive or is not
    // 1; nothing is changed then. Otherwise true: the fields are stored as
    // they arrive, up to the first that does not, and the stream's status
    // tells whether the record was whole. The face name, once its record
    // arrived whole, keeps its first 31 characters, zeros follow it up to
    // slot 30, slot 31 keeps its value.
    bool read(ZBInStreamBase& stream);
    // Same object, or equal fields: height, width, outPrecision, clipPrecision
    // and quality only when ignoreSize is false; escapement, orientation,
    // weight, the three flags, charSet, pitchAndFamily and the face name
    // (ignoring case) always.
    bool isEqual(ZBFont const& other, bool ignoreSize) const;
    // The face name, then " Bold" when bold, then " Italic" when italic.
    ZBStringW getFullName() const;

    // The face name up to its terminator (at most the whole array).
    ZBStringW getFaceName() const;
};

// The file bytes of a font, for embedding it in a style file. This system
// embeds no fonts: releases the array's storage and returns false.
bool zbGetFontFileData(ZBFont const& font, ZBTArray<unsigned char>& data);
// Deletes every font of the array and releases its storage, then appends one
// new default font carrying faceName when it is not empty. The array owns the
// fonts it holds; nothing is appended when memory runs out.
void zbGetFontsForFace(ZBStringW const& faceName, ZBTArray<ZBFont*>& fonts);
// Fills font with what zbGetFontsForFace makes for the name.
void zbGetFontForFace(ZBStringW const& faceName, ZBFont& font);

#endif
