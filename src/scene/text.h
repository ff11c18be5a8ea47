// FGText: the text character (kind 5). It holds an ordered list of text
// elements, each a run of characters drawn with one font, one size and one
// colour from one origin, a matrix that applies to all of them, and a cached
// bounding box. Chart code adds single-line elements at positions it
// computes itself (addElement); annotation texts are broken into lines and
// aligned inside a box by addWrappedText (text_wrap.cpp). The movie writer
// turns each text into a text definition from its matrix, bounds, elements
// and the glyph records of their fonts.
//
// Geometry in twips; glyph metrics in font units of 1024 to the em, a metric
// q at size s being s x q / 1024 truncated toward zero.
#ifndef KLV_SCENE_TEXT_H
#define KLV_SCENE_TEXT_H

#include "base/tarray.h"
#include "base/wide_string.h"
#include "scene/character.h"
#include "scene/geometry.h"
#include "scene/movie_font.h"

#include <cstddef>
#include <cstdint>

class FGText : public FGChar {
public:
    // Horizontal and vertical alignment codes of addWrappedText; any other
    // value aligns left or top.
    enum Align {
        kAlignStart = 1,  // left / top
        kAlignCentre = 2, // centre / middle
        kAlignEnd = 3,    // right / bottom
    };

    struct Element {
        int32_t x;               // origin of the first glyph, twips
        int32_t y;               // the baseline, twips
        FGFont* font;            // one reference held
        int32_t size;            // em size, twips
        unsigned char color[4];  // red, green, blue, alpha
        ZBStringW text;          // shared with the string it was made from
        FGRect bounds;           // box of the glyph outlines before the text's matrix

        Element() : x(0), y(0), font(nullptr), size(0), color{0, 0, 0, 0} {}
        // Releases the font reference.
        ~Element();
        Element(Element const&) = delete;
        Element& operator=(Element const&) = delete;

        static void* operator new(size_t size) noexcept;
        static void operator delete(void* block) noexcept;
    };

    // The glyphs of an element where every output draws them: the movie's
    // text records, the pictures, the SVG and PDF documents, the boxes and
    // the cut of long texts all walk an element with it. The pen starts at
    // the element's x and moves over each drawn glyph by its advance in
    // whole twips (size x advance / 1024, truncated toward zero), the unit
    // the movie's text records carry.
    // A character is drawn when the element's size is at least
    // kLeastDrawnSize and its font holds a glyph record with an outline for
    // the code's low 16 bits; any other character is drawn by no output and
    // leaves the pen where it is.
    class GlyphWalk {
    public:
        // Before the first character of element (which must outlive the
        // walk).
        explicit GlyphWalk(Element const& element);
        // Steps to the next character; false after the last.
        bool next();

        int index;            // the character's position in the element's text; -1 before the first step
        wchar_t code;         // the character
        FGFont::Glyph* glyph; // its glyph when it is drawn, else null; owned by the font
        int64_t pen;          // the glyph's origin on the baseline, twips
        int64_t advance;      // the pen's move over the character, twips (0 when it is not drawn)

    private:
        FGFont const* m_font;   // the element's, null when it draws nothing
        wchar_t const* m_chars; // the element's text
        int m_length;
        int32_t m_size;
    };

    // The least em size (twips) whose glyphs are drawn: a pixel at the
    // chart's own size. A smaller glyph lies within a pixel and cannot show
    // as a letter, only as a speck of grey that one renderer paints and
    // another does not; a title shrunk to fit thousands of characters on a
    // line gets down to a twip, and every output would still pay for each
    // of its glyphs.
    static constexpr int32_t kLeastDrawnSize = 20;

    ZBTArray<Element*> elements; // in the order they were added; owned
    FGRect bounds;               // the whole text after matrix; valid after updateBounds
    FGMatrix matrix;             // applies to every element; a caller that replaces it sets boundsDirty
    bool boundsDirty;            // bounds must be recomputed

    // No elements, identity matrix, bounds dirty.
    FGText();
    // Destroys every element (releasing its font).
    ~FGText() override;

    // True without elements or when every element's text is empty.
    bool empty() const override;
    // Destroys every element and releases the storage; bounds and
    // boundsDirty stay.
    void clear();

    // Appends an element of the font at size (twips) with the colour (four
    // bytes red, green, blue, alpha; null for transparent black) and the
    // text, and returns its index. The font gets glyph records for every
    // code of the text and loads the outlines it lacks; with layoutNow the
    // element's box is computed at once. -1, nothing added, for a null font
    // or when the element cannot be stored.
    int addElement(int x, int y, FGFont* font, int size, unsigned char const* color, ZBStringW const& text,
                   bool layoutNow);
    // Lays text out inside box (either corner order): words wrapped at the
    // box's width, a word wider than the box cut, lines size + lineGap
    // apart, as many lines as the box's height holds (the first always),
    // then aligned by hAlign and vAlign (Align codes). One element per line;
    // their number, 0 for an empty text or a null font.
    int addWrappedText(FGFont* font, int size, int lineGap, unsigned char const* color, int hAlign, int vAlign,
                       ZBStringW const& text, FGRect const& box);

    // Computes an element's box from its glyphs; sets boundsDirty when it
    // changes. Nothing for an index out of range.
    void updateElementBounds(int index);
    void updateElementBounds(Element* element);

    // Cuts every element to the glyphs that can show in the window (twips,
    // in the text's own coordinates before matrix): from the first glyph
    // whose box meets the window to the last; between them a character
    // that leaves the pen where it is goes when it draws nothing there or
    // repeats a glyph already kept at its pen (the same outline drawn again
    // at the same place). The glyphs kept stay where they were: x moves to
    // the first one's pen, unless that lies beyond the 32-bit range, where
    // the glyphs before it stay. An element none of whose glyphs meets the
    // window keeps its first character only (an element is never
    // emptied). The boxes of the cut elements are recomputed
    // (text_cut.cpp).
    void keepWithin(double xmin, double xmax, double ymin, double ymax);

    // Recomputes bounds when boundsDirty is set: the union of the boxes of
    // the elements (empty boxes skipped) mapped through matrix, (0, 19, 0,
    // 19) when there is none.
    void updateBounds();

    // The box of element index's glyph outlines, each at its pen
    // (GlyphWalk), mapped through matrix, then m; false (out all 0) when no
    // glyph contributes.
    bool getElementBounds(int index, FGMatrix const& m, FGRect& out) const;
    // The union of getElementBounds over all elements; false, out untouched,
    // when none contributes.
    bool getBounds(FGMatrix const& m, FGRect& out) const;
};

#endif
