// FCAnnotText: the text of a shape annotation, laid out with word wrap in
// the rectangle the shape offers (FCAShape::getTextRect) and kept readable
// when the shape is turned: the layout is turned back by the quarter turn
// nearest to the shape's angle.
//
// The FCAnnotText record (little-endian, version 1):
//
//   version                  4   1
//   marginLeft, marginRight,
//   marginTop, marginBottom  16  twips
//   font                         FCFontStyle record
//   text, name                   string records (zbWriteStringW)
//   hAlign, vAlign           8
//   keepUpright              1   not 0: set
//
// lineSpacing is neither stored nor copied.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_TEXT_H
#define KLV_CHART_ANNOTATIONS_ANNOT_TEXT_H

#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/font_style.h"

class FCAShape;
class FCChartArea;
class FCColorXForm;
class FCFontList;
class FGLib;
class FGNode;
class FGScene;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCAnnotText {
public:
    FCAShape* owner;       // the shape holding the text; not owned
    int32_t marginLeft;    // twips between the shape's text rectangle and the text; 20 each
    int32_t marginRight;
    int32_t marginTop;
    int32_t marginBottom;
    FCFontStyle font;      // face, size, colour and the prepared movie font
    int32_t lineSpacing;   // twips added to the font size from line to line; 0
    ZBStringW text;        // the text, line breaks allowed; empty
    ZBStringW name;        // "OBJECT<id>" with the owner's id when the text was made
    int32_t hAlign;        // 2 centre, 3 right, any other value left; 2
    int32_t vAlign;        // 2 middle, 3 bottom, any other value top; 2
    bool keepUpright;      // turn the layout back by the nearest quarter turn; set

    // The defaults above for the owner (which may be null: name "OBJECT0").
    explicit FCAnnotText(FCAShape* owner);
    virtual ~FCAnnotText();

    FCAnnotText(FCAnnotText const&) = delete;
    FCAnnotText& operator=(FCAnnotText const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    void setText(ZBStringW const& newText);
    // Margins, font, text, name and alignments of other; lineSpacing and
    // keepUpright stay.
    void copyFrom(FCAnnotText const& other);
    // Prepares the font (FCFontStyle::prepare).
    void realize(FGLib* lib);
    // The font colour through the transform's font operation.
    void applyColorXForm(FCColorXForm& xform);
    // The margins by v x f + 0.5 truncated (saturated), the font by
    // FCFontStyle::scale.
    void scale(float f);
    // Adds the font when onlyUsed is false or the text is not empty.
    void collectFonts(FCFontList& fonts, bool onlyUsed) const;
    void write(ZBOutStreamBase& out) const;
    // The record in order; version 1 or kZBOSMalformed (unless an error is
    // held). Nothing from a stream in error; stops at the first error.
    void read(ZBInStreamBase& in);

    // The text's node, hanging under the owner's turned content node: the
    // text laid out in the owner's text rectangle less the margins (each
    // side at least 2 twips), with a fixed matrix that moves it to the
    // rectangle's top-left corner and, with keepUpright, turns it back by
    // the quarter turn nearest the owner's angle. Owned by the caller. Null
    // for an empty text, without an owner or a prepared font, when the
    // layout places nothing, or when memory runs out. area is not read.
    FGNode* makeTextNode(FCChartArea* area, FGScene* scene);
};

#endif
