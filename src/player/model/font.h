// ZFFont: the font character (kind 4): glyph outlines as shapes, indexed by
// glyph number, and an optional information record with the font's name,
// flags and the character code of each glyph.
#ifndef KLV_PLAYER_MODEL_FONT_H
#define KLV_PLAYER_MODEL_FONT_H

#include "base/zbx.h"
#include "player/model/character.h"
#include "player/model/shape.h"
#include "player/model/tarray.h"

#include <cstdint>

// The font information record.
struct ZFFontInfo {
    char* name;                    // NUL-terminated; owned (hooks); null without name
    int32_t nameLength;            // bytes without the terminator
    uint8_t smallText;             // flags, 0 or 1
    uint8_t shiftJIS;
    uint8_t ansi;
    uint8_t italic;
    uint8_t bold;
    uint8_t wideCodes;
    ZFTArray<unsigned short> codes; // character code of each glyph, by glyph number

    ZFFontInfo()
        : name(nullptr), nameLength(0), smallText(0), shiftJIS(0), ansi(0), italic(0), bold(0), wideCodes(0)
    {
    }
    // Frees the name; the codes' block goes with the array.
    ~ZFFontInfo();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

private:
    ZFFontInfo(ZFFontInfo const&) = delete;
    ZFFontInfo& operator=(ZFFontInfo const&) = delete;
};

class ZFFont : public ZFChar {
public:
    ZFFontInfo* info;                // owned, or null
    ZFTArray<ZFShape*> glyphShapes;  // by glyph number; owned shapes (deleted, not released)

    // Kind 4 with the id; no information, no glyphs.
    explicit ZFFont(uint16_t id);
    // Deletes every glyph shape and the information record.
    ~ZFFont() override;

    // Replaces the glyph table by max(n, 0) null slots; glyph shapes held
    // before are deleted. False when the table cannot be had (it is then
    // empty).
    bool setGlyphCount(int n);
    // Takes the record, destroying the one held before (nothing when it is
    // the same).
    void setInfo(ZFFontInfo* info);
};

#endif
