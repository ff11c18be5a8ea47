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

    // The outputs that draw an element. The movie, the pictures and the
    // boxes advance the pen by whole twips, the SVG and PDF documents in
    // single precision; along a long text the two put a glyph far apart,
    // and a piece cut from it (keepWithin) may hold glyphs that show in one
    // kind of output only.
    enum DrawnBy : unsigned char {
        kEveryOutput = 0,
        kWholeTwipOutputs = 1, // the movie, the pictures and the boxes only
        kDocuments = 2,        // the SVG and PDF documents only
    };

    struct Element {
        int32_t x;               // origin of the first glyph, twips
        int32_t y;               // the baseline, twips
        FGFont* font;            // one reference held
        int32_t size;            // em size, twips
        unsigned char color[4];  // red, green, blue, alpha
        ZBStringW text;          // shared with the string it was made from
        FGRect bounds;           // box of the glyph outlines before the text's matrix
        float leadPen;           // with leadCut: the first glyph's pen in single precision (floatPen), twips; 0
        bool leadCut;            // glyphs before the first were cut away (keepWithin); false
        DrawnBy drawnBy;         // the outputs that draw it; kEveryOutput

        Element()
            : x(0), y(0), font(nullptr), size(0), color{0, 0, 0, 0}, leadPen(0.0f), leadCut(false),
              drawnBy(kEveryOutput)
        {
        }
        // Releases the font reference.
        ~Element();
        Element(Element const&) = delete;
        Element& operator=(Element const&) = delete;

        static void* operator new(size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        // The pen at the first glyph, twips, for the outputs that advance
        // the pen in single precision (floatAdvance: the SVG and PDF
        // exporters): x, or, once the glyphs before it were cut away, the
        // pen those glyphs left there. The others start at x and advance
        // by whole twips.
        float floatPen() const { return leadCut ? leadPen : float(x); }
        // Whether the outputs advancing by whole twips draw it (and count
        // it in the boxes).
        bool inWholeTwips() const { return drawnBy != kDocuments; }
        // Whether the SVG and PDF documents draw it.
        bool inDocuments() const { return drawnBy != kWholeTwipOutputs; }
    };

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
    // The pen's move over a glyph of advance (em units) at size (twips) in
    // the outputs that advance it in single precision, twips.
    static float floatAdvance(int32_t advance, int32_t size)
    {
        return float(advance) * float(size) / 1024.0f;
    }
    // The same in the outputs that advance it by whole twips (the movie,
    // the pictures and the boxes): truncated toward zero.
    static int64_t wholeAdvance(int32_t advance, int32_t size) { return int64_t(size) * advance / 1024; }

    // Cuts every element to the glyphs whose box can meet the window
    // (twips, in the text's own coordinates before matrix) where an output
    // draws them: from the first such glyph to the last, or, where the
    // glyphs that the outputs advancing by whole twips show lie apart from
    // those that the outputs advancing in single precision show, each of
    // the two runs as an element of its own, the second inserted after the
    // first. A piece whose glyphs show in one kind of output only is drawn
    // by that kind only (drawnBy). An element none of whose glyphs meets
    // the window keeps its first glyph only (an element is never emptied).
    // The glyphs kept stay where every output draws them: x moves to the
    // first one's pen in whole twips and leadPen keeps its pen in single
    // precision; a run whose first pen lies beyond the 32-bit range keeps
    // the glyphs before it. An element with a glyph record but no outline
    // (drawn by no output, but whose advance the outputs count
    // differently) stays whole. The boxes of the cut elements are
    // recomputed (text_cut.cpp).
    void keepWithin(double xmin, double xmax, double ymin, double ymax);

    // Recomputes bounds when boundsDirty is set: the union of the boxes of
    // the elements drawn in whole twips (empty boxes skipped) mapped through matrix, (0, 19, 0, 19)
    // when there is none.
    void updateBounds();

    // The box of element index's glyph outlines mapped through matrix, then
    // m; false (out all 0) when no glyph contributes.
    bool getElementBounds(int index, FGMatrix const& m, FGRect& out) const;
    // The union of getElementBounds over all elements; false, out untouched,
    // when none contributes.
    bool getBounds(FGMatrix const& m, FGRect& out) const;
};

#endif
