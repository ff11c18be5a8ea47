// FCFontStyle: the look of every chart text: a font description, a size and
// a colour, plus the movie font that prepare finds in the scene's character
// library and that the text metrics use.
//
// FCFontList: the distinct fonts a chart's styles use, one entry per face
// (and, while the size suffix is on, per size), so that the style file
// writer can embed them; every style's collectFonts adds its font styles.
//
// The font style record (little-endian): version 4 (1), the font record
// (ZBFont::write), size 4, colour 4 (R, G, B, A). The movie font is never
// stored.
#ifndef KLV_CHART_STYLES_FONT_STYLE_H
#define KLV_CHART_STYLES_FONT_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/style_fields.h"
#include "media/font.h"

class FGFont;
class FGLib;
class FGNode;
class FGScene;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCFontStyle {
public:
    ZBFont font;        // the description; the ZBFont defaults
    int32_t size;       // font size, twips; 200
    FCColor color;      // text colour; 00 00 00 FF
    FGFont* movieFont;  // set by prepare; one reference held, released by the destructor; null

    FCFontStyle();
    FCFontStyle(FCFontStyle const& other);
    // Releases the movie font.
    virtual ~FCFontStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies the description, size and colour and shares the source's movie
    // font (the new one gains a reference before the old one loses one).
    FCFontStyle& operator=(FCFontStyle const& other);
    // 1 when sizes and colours are equal and the descriptions are equal
    // apart from height, width, precision and quality.
    int isEqual(FCFontStyle const& other) const;
    // Keeps the movie font while its description still matches the style's
    // (apart from the size fields); otherwise releases it and takes the
    // library's font for the description, holding a reference of its own.
    // The movie font is null when lib is null or memory runs out.
    void prepare(FGLib* lib);
    // The size by the scaling rule (nonzero stays nonzero).
    void scale(float factor);
    void write(ZBOutStreamBase& out) const;
    // Font, size and colour in turn; the movie font stays until the next
    // prepare.
    void read(ZBInStreamBase& in);

    // --- Metrics, twips; all 0 without a movie font. A null text counts as
    // empty. Divisions truncate toward zero. ---

    // FGFont::getTextWidth of the text at the style's size.
    int32_t getTextWidth(wchar_t const* text) const;
    // The same at size.
    int32_t getTextWidthAt(wchar_t const* text, int32_t atSize) const;
    // (getTextWidthAt, size) into width and height; (0, 0) without a font.
    void getTextExtent(wchar_t const* text, int32_t atSize, int32_t& width, int32_t& height) const;
    // size x the sum of the advances / 1024.
    int32_t getTextAdvanceAt(wchar_t const* text, int32_t atSize) const;
    // size x (ymax - ymin + 1) / 1024 of the code's glyph (made first when
    // the code is not 0); 0 without a glyph.
    int32_t getGlyphHeight(int code) const;
    // atSize x the font's ascent / 1024, and the same for the descent.
    int32_t getAscent(int32_t atSize) const;
    int32_t getDescent(int32_t atSize) const;
};

class FCFontList {
public:
    // One listed font: its description (height -|size| while the suffix is
    // on) and its list name.
    struct Font {
        ZBFont font;
        ZBStringW name;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    ZBTArray<Font*> fonts; // owned, in the order added
    bool noSizeSuffix;     // false: the names end in " <size>"

    // Empty, suffix on.
    FCFontList();
    FCFontList(FCFontList const& other);
    // Deletes the entries.
    virtual ~FCFontList();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The name under which the style's font is listed: the full name of its
    // font (" Bold", " Italic"), then " <size>" while the suffix is on.
    ZBStringW getListName(FCFontStyle const& style) const;
    // The index of the entry with the style's list name, or -1.
    int find(FCFontStyle const& style) const;
    // Adds the style's font unless its name is listed: 1 when added, 0 when
    // listed or when the entry could not be stored.
    int add(FCFontStyle const& style);
    // 1 for the same number of entries with equal names in the same order.
    int isEqual(FCFontList const& other) const;
    // Deletes the own entries, then holds a copy of each of the other's.
    // Entries that cannot be made are left out.
    FCFontList& operator=(FCFontList const& other);
    // Deletes the own entries and takes over the other's, which ends empty.
    void moveFrom(FCFontList& other);
    // Deletes every entry and frees the array.
    void clear();
};

// A new node whose text holds one element: text at (x, y), each held to the
// 32-bit range, in the font's movie font at size and in its colour. Null
// when the node cannot be made; a node without text when the text cannot.
FGNode* fcMakeTextNode(FGScene* scene, FCFontStyle const& font, int32_t size, ZBStringW const& text, int64_t x,
                       int64_t y);

#endif
