// FGFont: the font character (kind 4) through which text reaches a movie as
// outlines. It holds a font description and a table of glyphs by character
// code, each glyph an FGShape outline in an em of 1024 units (y grows
// downwards, the baseline at 0) with its advance and bounds. Chart styles
// measure text with it; text characters add the codes they use; a compile
// numbers the used glyphs and encodes their outlines for the font
// definition.
//
// FGGetGlyph: the short-lived fetcher behind it. It asks the process-wide
// font system for the TrueType face of a description and converts FreeType
// glyph outlines into shape edges while it holds the font system's lock.
//
// Lists of codes are zero-terminated arrays of wide characters, as a wide
// string's characters are: code 0 ends a list and never names a glyph. A
// code beyond 0xFFFF shares the glyph of the code with the same low 16 bits.
// A measurement at a size (twips or any unit) is size x value / 1024,
// truncated toward zero.
#ifndef KLV_SCENE_MOVIE_FONT_H
#define KLV_SCENE_MOVIE_FONT_H

#include "base/tarray.h"
#include "media/font.h"
#include "scene/character.h"
#include "scene/geometry.h"
#include "scene/shape.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>

class FGLib;
class ZBFontSystem;

class FGFont : public FGChar {
public:
    struct Glyph {
        uint16_t code;      // the character code's low 16 bits
        FGShape* outline;   // em units; owned; null until fetched
        int32_t advance;    // advance width, em units
        FGRect bounds;      // box of the outline, control points included, em units
        bool used;          // part of the movie being compiled
        int32_t index;      // number in the font definition; -1 while not numbered
        void* attachment;   // per-glyph data of another output path; null at creation

        explicit Glyph(uint16_t code_)
            : code(code_), outline(nullptr), advance(0), used(false), index(-1), attachment(nullptr)
        {
        }
        ~Glyph() { delete outline; }
        Glyph(Glyph const&) = delete;
        Glyph& operator=(Glyph const&) = delete;

        static void* operator new(size_t size) noexcept;
        static void operator delete(void* block) noexcept;
    };

    // The box of a text laid out on one line (getTextBounds).
    struct TextBox {
        int32_t advance; // sum of the advances
        int32_t xmin;
        int32_t xmax;
        int32_t ymin;
        int32_t ymax;
    };

    // Releases a glyph's attachment when the font is destroyed.
    typedef void (*AttachmentRelease)(void* attachment);

    ZBFont font;                      // the description; defaults until setFont
    ZBTArray<Glyph*> glyphs;          // indexed by the code's low 16 bits; owned; null slots
    int32_t ascent;                   // em units, 0 until setFont
    int32_t descent;                  // em units, positive below the baseline
    int32_t leading;                  // font units: line distance - ascender - descender
    AttachmentRelease attachmentRelease; // null at construction

    // A default description, no glyphs, metrics 0, no attachment release.
    FGFont();
    // Releases the attachments (through attachmentRelease), deletes every
    // glyph with its outline.
    ~FGFont() override;

    // A font always counts as drawing something.
    bool empty() const override;

    // Copies the description (unless it is this font's own) and stores the
    // face's metrics, negatives as 0. True when ascent is not 0 and descent
    // above 0; false, with metrics 0, when no face opens or its height is 0.
    bool setFont(ZBFont const& description);
    // The same metrics for the description, not stored: true when ascent
    // >= 1 and descent > 0.
    bool getMetrics(int& ascentOut, int& descentOut, int& leadingOut) const;

    // Makes sure a glyph with its outline exists for every code. False when
    // an outline is needed and no face opens (the new records stay, without
    // outlines); true otherwise, also for a null list.
    bool addGlyphs(wchar_t const* codes);
    // True for a null or empty text, else addGlyphs.
    bool addText(wchar_t const* text);
    // Makes sure a glyph record exists for every code, fetching nothing.
    void addGlyphRecords(wchar_t const* codes);
    // Fetches the outline of every glyph that has none, in code order,
    // through one fetcher. Whether the fetcher opened.
    bool loadAllGlyphs();
    // The glyph of a code from 0 to 0xFFFF, created without an outline when
    // missing; null for another code or when memory runs out.
    Glyph* getGlyphRecord(int code);
    // The glyph already held for a code's low 16 bits, or null.
    Glyph* findGlyph(int code) const;

    // Measurements add the glyphs first; a code whose glyph has no outline
    // (no face) counts as having no glyph.
    // size x (advances of all codes but the last + ink width xmax - xmin + 1
    // of the last) / 1024; codes without a glyph are skipped; 0 for an empty
    // list.
    int getTextWidth(int size, wchar_t const* codes);
    // size x (sum of the advances) / 1024.
    int getTextAdvance(int size, wchar_t const* codes);
    // size x advance / 1024 of one code; 0 without a glyph.
    int getCharAdvance(int size, int code);
    // size x (xmax - xmin + 1) / 1024 of one code's bounds; 0 without a glyph.
    int getCharInkWidth(int size, int code);
    // The box of the codes laid out on one line, each value scaled by size.
    void getTextBounds(int size, wchar_t const* codes, TextBox& box);
    // Whether the face maps the code to a glyph of its own (a code it lacks
    // draws the face's missing-glyph box); false when no face opens.
    bool mapsCode(int code) const;

    // Every glyph: not used, index -1.
    void clearUsed();
    // Numbers the used glyphs 0, 1, 2, ... in code order; their count - 1.
    int numberUsed();
    // Each used glyph's outline encodes its shape records (no style arrays)
    // into its own record buffer, in code order.
    void encodeUsedGlyphs(FGLib& library);

private:
    // Stores glyph at the index of its code, growing the table with null
    // slots; false when memory runs out.
    bool storeGlyph(int index, Glyph* glyph);
    // Glyph records whose outline has not been fetched yet; lets
    // loadAllGlyphs skip the table walk when there is nothing to fetch.
    int32_t m_missingOutlines;
};

class FGGetGlyph {
public:
    FT_Face face;       // from the font system; borrowed; null until open
    int32_t unitsPerEm; // the face's units per em, 2048 when it reports 0

    // No face, unitsPerEm 2048.
    FGGetGlyph();
    // Hands the face back to the font system.
    virtual ~FGGetGlyph();
    FGGetGlyph(FGGetGlyph const&) = delete;
    FGGetGlyph& operator=(FGGetGlyph const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Looks the description's face up in the process-wide font system; false
    // when there is no system or no face.
    bool open(ZBFont const& font);
    // Ascent and descent in em units of 1024 (from the face's ascender,
    // descender and line distance), leading in font units as a signed 16-bit
    // value. False, all 0, without a face or for a face whose line distance
    // is 0.
    bool getMetrics(int& ascent, int& descent, int& leading);
    // A new shape (the caller's) holding the outline of the code's glyph in
    // em units, filled black on its left side, with the advance and bounds;
    // an empty shape and advance 0 when the glyph does not load. Null when
    // memory runs out or nothing is open.
    FGShape* getGlyph(int code, int& advance, FGRect& bounds);
    // Fills coverage with 2048 words (65,536 bits): bit code % 32 of word
    // code / 32 is set for every code below 0x10000 that the face maps;
    // every bit when the face has no character map or no glyphs. False when
    // nothing is open or memory runs out.
    bool getCodeCoverage(ZBTArray<uint32_t>& coverage);
    // Fills ranges with the (first, last) pairs of the codes below 0x10000
    // that the face maps (fgCodeRangesFromCodes); empty when the face has no
    // character map or no glyphs. False when nothing is open.
    bool getCodeRanges(ZBTArray<uint16_t>& ranges);
    // Whether the face maps code to a glyph (not its missing-glyph box);
    // false when nothing is open.
    bool mapsCode(int code);

private:
    ZBFontSystem* m_system; // the system the face came from; borrowed
};

// Sorts codes ascending, then writes one pair (first, last) per run of
// consecutive codes (a repeated code stays in its run) into ranges, which is
// emptied first and shrunk to its size (released when empty).
void fgCodeRangesFromCodes(ZBTArray<uint16_t>& ranges, ZBTArray<uint16_t>& codes);
// True for an empty range list; otherwise whether code lies in one of the
// sorted pairs.
bool fgCodeRangesContain(ZBTArray<uint16_t> const& ranges, int code);

#endif
