// ZFText: the static text character (kind 5). Its text records come
// flattened into three arrays: style changes, each followed by its glyph
// runs, each run naming its glyphs.
#ifndef KLV_PLAYER_MODEL_TEXT_H
#define KLV_PLAYER_MODEL_TEXT_H

#include "player/model/character.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"

#include <cstdint>

// A style change of the text.
struct ZFTextRecord1 {
    // The style flags: which fields the record sets.
    enum Flags {
        kHasXOffset = 0x01,
        kHasYOffset = 0x02,
        kHasColor = 0x04,
        kHasFont = 0x08, // font and height
    };

    uint8_t flags;     // Flags
    uint16_t fontId;   // the ZFFont character; 0 when the record sets no font
    ZFColor color;     // alpha 255 when the text has no alpha
    int16_t xOffset;   // twips
    int16_t yOffset;   // twips
    uint16_t height;   // twips; the glyph scale is height / 1024
    int32_t runCount;  // glyph runs that follow this record
    int32_t firstRun;  // index in `runs` of the first of them
};

// A glyph run.
struct ZFTextRecord0 {
    uint8_t glyphCount; // glyphs of the run
    int32_t firstGlyph; // index in `glyphEntries` of the first
};

// One glyph of a run.
struct ZFTextGlyphEntry {
    uint16_t glyphIndex; // glyph number in the font
    int32_t advance;     // twips, signed
};

class ZFText : public ZFChar {
public:
    ZFBounds bounds;                            // twips
    uint8_t empty;                              // 0 as read
    ZFMatrix matrix;                            // the text's own transform
    ZFTArray<ZFTextRecord1> styles;             // style changes in order
    ZFTArray<ZFTextRecord0> runs;               // glyph runs in order
    ZFTArray<ZFTextGlyphEntry> glyphEntries;    // glyphs in order

    // Kind 5 with the id; empty arrays, zero bounds, identity matrix.
    explicit ZFText(uint16_t id);
};

#endif
