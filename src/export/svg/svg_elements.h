// The element tree of the SVG writer: groups, paths and texts, each printing
// itself as SVG text through the document's text stream; and the attribute
// mask by which an enclosing wrapper takes attributes off its members.
//
// Elements are counted objects (ZBMTRefClass) that start with no reference;
// the group that takes one with addElement holds it, and the document's root
// group holds the tree. Fills and path data belong to the document; elements
// only point to them. Lengths are twips.
#ifndef KLV_EXPORT_SVG_SVG_ELEMENTS_H
#define KLV_EXPORT_SVG_SVG_ELEMENTS_H

#include "base/cs_list.h"
#include "base/narrow_string.h"
#include "base/ref_class.h"
#include "base/wide_string.h"
#include "export/svg/svg_color.h"
#include "media/font.h"
#include "scene/geometry.h"

class ZBOutASCIIStream;
class ZSVGDoc;
class ZSVGFill;
class ZSVGGroup;
class ZSVGPathData;
struct FGFillStyle;

// Attribute mask bits: a set bit means the element writes that attribute
// itself, a clear one that an enclosing wrapper already carries it.
enum : unsigned {
    SVGA_STROKE_WIDTH = 0x001,     // stroke width (0: stroke none)
    SVGA_STROKE_COLOR = 0x002,     // stroke colour
    SVGA_STROKE_OPACITY = 0x004,   // stroke opacity
    SVGA_FILL = 0x008,             // fill and fill opacity
    SVGA_TRANSFORM_LINEAR = 0x010, // linear part of a shared path's transform
    SVGA_TRANSFORM_Y = 0x020,      // vertical translation of a shared path's transform
    SVGA_TRANSFORM_X = 0x040,      // horizontal translation of a shared path's transform
    SVGA_FONT = 0x080,             // font family, style and weight
    SVGA_FONT_SIZE = 0x100,        // font size
    SVGA_CLASS = 0x200,            // class
    SVGA_ALL = 0x3FF,
};

// The verbatim content lines of a group. The lines lie in one counted block
// of exactly their number, which equal line lists of several groups may
// share (a copy shares the block): a large animated chart repeats a few
// sets of animation lines over thousands of groups. A block is never
// changed: Add puts the lines into a new one.
class ZSVGLines {
public:
    ZSVGLines() : block(nullptr) {}
    ZSVGLines(ZSVGLines const& other);
    ZSVGLines& operator=(ZSVGLines const& other);
    ~ZSVGLines();

    int Count() const { return block ? block->count : 0; }
    // Line i, 0 <= i < Count(); not checked.
    ZBStringA const& operator[](int i) const { return block->lines()[i]; }
    // Appends line; false, the list unchanged, when there is no memory.
    bool Add(ZBStringA const& line);
    // True when other holds the same block (both empty included).
    bool sharesWith(ZSVGLines const& other) const { return block == other.block; }

private:
    struct Block {
        int32_t references; // lists holding the block
        int32_t count;      // lines behind the header
        ZBStringA* lines() { return reinterpret_cast<ZBStringA*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(ZBStringA) == 0, "the lines follow the header aligned");

    void release();

    Block* block; // null: no lines
};

class ZSVGElement : public ZBMTRefClass {
public:
    enum Kind {
        kGroup = 1,
        kPath = 2,
        kText = 3,
        // Stands for consecutive path elements that are made only while the
        // group holding it is written (expand): until then the document
        // holds one small object instead of several elements.
        kRuns = 4,
    };

    // Room for the longest stroke attribute text, terminator included.
    static constexpr int kStrokeTextSize = 40;
    // Room for the longest group transform text, terminator included.
    static constexpr int kTransformTextSize = 256;

    explicit ZSVGElement(int kind_);
    ~ZSVGElement() override {}

    // Writes the element to stream (the document's text stream), leaving out
    // the attributes whose bits are clear in attributes; context is
    // multiplied onto the element's own matrix from the left.
    virtual void print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const& context) = 0;

    // Appends the elements a kRuns element stands for to group, in order,
    // as they are written; false when one could not be made (the failure is
    // recorded in doc). Elements of the other kinds stand for themselves:
    // nothing is appended, and the result is true.
    virtual bool expand(ZSVGDoc* doc, ZSVGGroup* group) const;

    // " stroke-width=\"w\"", or " stroke=\"none\"" for width 0.
    ZBStringA strokeWidthText() const;
    // " stroke=\"#rgb\"" with the stroke colour.
    ZBStringA strokeColorText() const;
    // " stroke-opacity=\"o\"" with the stroke alpha (also for 255).
    ZBStringA strokeOpacityText() const;

    // The same texts into buffer (kStrokeTextSize bytes), terminated; each
    // returns its length. Printing uses these, so that no attribute depends
    // on an allocation.
    int formatStrokeWidth(char* buffer) const;
    int formatStrokeColor(char* buffer) const;
    int formatStrokeOpacity(char* buffer) const;

    // The class attribute of a group; the empty string for other elements.
    ZBStringA const& classText() const;

    // Fields every element has; what only groups print lies in ZSVGGroup,
    // so that the many path elements of a large chart stay small.
    // The flags come last: a derived class's small fields fill the room
    // after them.
    int kind;              // one of Kind
    int strokeWidth;       // outline width, twips; 0: no outline
    ZSVGColor strokeColor; // outline colour and alpha, valid with hasStrokeColor
    ZSVGFill* fill;        // the document's shared fill; not owned; null: none
    FGMatrix matrix;       // the element's own transform
    bool hasStroke;        // the element writes stroke attributes; else it inherits them
    bool hasStrokeColor;

protected:
    // The stroke attributes the mask leaves to the element.
    void writeStroke(ZBOutASCIIStream* stream, unsigned attributes) const;
};

class ZSVGGroup : public ZSVGElement {
public:
    ZSVGGroup();
    ~ZSVGGroup() override {}

    // Appends a counted reference to child. False when the list cannot grow
    // or child is null: the list is unchanged and the caller still has the
    // child (with no reference taken) to delete.
    bool addElement(ZSVGElement* child);

    void print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const& context) override;

    // The value of the transform attribute; empty when there is nothing to
    // transform.
    ZBStringA transformText() const;
    // The same text into buffer (kTransformTextSize bytes), terminated;
    // returns its length.
    int formatTransformText(char* buffer) const;

    // The flags first: they fill the room after the element's own.
    bool hasTranslate;    // translateX and translateY are written
    bool hasRotation;     // rotation is written
    bool hasScale;        // scaleX and scaleY are written
    bool visible;         // visibility, valid with hasVisibility
    bool hasVisibility;
    bool hasClip;         // the group shows only inside clipBox; false
    float translateX;     // translate part of the transform, twips
    float translateY;
    float rotation;       // rotate part of the transform, degrees
    float scaleX;         // scale part of the transform
    float scaleY;
    int opacity;          // opacity 0..255 (low byte used); -1: none
    ZBStringA className;  // class attribute
    ZBStringW markup;     // written verbatim as the first content line
    CSList<ZBRef<ZSVGElement> > children; // one reference per child; entries are not null
    ZSVGLines lines;                      // verbatim content lines, after markup, before the children
    FGRect clipBox;                       // twips in the group's own coordinates (its transform applied)
};

class ZSVGPath : public ZSVGElement {
public:
    // A path of one outline; shape may be null only when it is never printed.
    explicit ZSVGPath(ZSVGPathData* shape_);
    // Lowers the use count of the path data, which lives on, and takes
    // itself out of its owner field.
    ~ZSVGPath() override;

    void print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const& context) override;

    // The outlines print draws, and how. A plain path draws shape; a morph
    // (ZSVGMorphPath, or the exporter's own that holds its outlines without
    // path data) draws its end outline, animated from its start.
    // True when the path morphs. Here: false.
    virtual bool morphs() const { return false; }
    // True when the outlines print needs are there. Here: shape is set.
    virtual bool hasOutlines() const { return shape != nullptr; }
    // The path data drawn, whose use count tells whether it is shared; null
    // when there is none. Here: shape.
    virtual ZSVGPathData const* drawnData() const { return shape; }
    // Writes the value of a d attribute: the end (end set) or start outline
    // mapped through m. Here: shape's, whatever end says.
    virtual void writeOutline(bool end, FGMatrix const& m, ZBOutASCIIStream* stream) const;
    // The SMIL timing attributes of a morph's animation, written unchanged.
    // Here: empty.
    virtual ZBStringA const& timingText() const;

    // The fields of a plain path only, so that the many paths of a large
    // chart stay small: a morph's end and timing lie in the derived kinds.
    bool noShare;           // keeps its own path data (image fills)
    float fillAlpha;        // the exporter's alpha factor for fillStyle
    ZSVGPathData* shape;    // the outline (a morph's start); owned by the document
    FGFillStyle const* fillStyle; // the exporter's record of the scene fill; not owned
    int offsetX;            // translation against shared path data, twips; set by sharing
    int offsetY;

protected:
    // Counts a use of data (not null) by this path and makes it its owner.
    void take(ZSVGPathData* data);
    // Takes back what take did, unless data is null.
    void release(ZSVGPathData* data);

private:
    void writeAnimation(ZBOutASCIIStream* stream, ZSVGDoc* doc, FGMatrix const& m, char const* endTag) const;
};

// A shape morph between two path data of the document.
class ZSVGMorphPath : public ZSVGPath {
public:
    // A morph from shape_ to endShape_, animated with the SMIL timing
    // attributes of timing_. A null endShape_ makes a plain path of shape_.
    ZSVGMorphPath(ZSVGPathData* shape_, ZSVGPathData* endShape_, ZBStringA const& timing_);
    // Releases endShape as the base releases shape.
    ~ZSVGMorphPath() override;

    bool morphs() const override { return endShape != nullptr; }
    ZSVGPathData const* drawnData() const override { return endShape ? endShape : shape; }
    void writeOutline(bool end, FGMatrix const& m, ZBOutASCIIStream* stream) const override;
    ZBStringA const& timingText() const override { return timing; }

    ZSVGPathData* endShape; // the end outline, or null; owned by the document
    ZBStringA timing;       // SMIL timing attributes, written unchanged
};

class ZSVGText : public ZSVGElement {
public:
    // Default font, its key, no text.
    ZSVGText();
    ~ZSVGText() override {}

    // Copies the font (nothing when it is this text's own) and rebuilds
    // fontKey.
    void setFont(ZBFont const& f);

    void print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const& context) override;

    ZBFont font;       // logical font; height is the size in twips
    ZBStringW fontKey; // face name + "*I"/"*i" (italic) + "*B"/"*b" (bold)
    ZBStringW text;    // the text

private:
    void buildKey();
};

#endif
