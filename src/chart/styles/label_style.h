// FCLabelStyle: the look and content choice of the text label at a data
// value: its font, the box around it, which parts of the value's
// information it shows and the text put between those parts. The plots'
// label builder gives the content bits their meaning (0x02 X value, 0x04 Y
// value, 0x08 size value, 0x10 percentage, 0x20 series caption, 0x40
// category); contents 0 shows no label.
//
// The record (little-endian): version 4 (2), the font record, the frame
// record, contents 4, then from version 2 the separator as a wide string
// record. A version-1 record ends after the contents and leaves the
// separator as it is.
#ifndef KLV_CHART_STYLES_LABEL_STYLE_H
#define KLV_CHART_STYLES_LABEL_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/font_style.h"
#include "chart/styles/frame_style.h"

class FCColorXForm;
class FCPlotAreaStyle;
class FGLib;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCLabelStyle {
public:
    FCPlotAreaStyle* owner; // the plot-area style owning the series; not owned, not copied, not stored
    FCFontStyle font;       // text of the label; the font style's defaults with size 160
    FCFrameStyle frame;     // box around the label; none (setNone)
    int32_t contents;       // bit set of the parts shown; 0
    ZBStringW separator;    // text between two parts; "; "

    explicit FCLabelStyle(FCPlotAreaStyle* owner = nullptr);
    // A copy of other with other's owner.
    FCLabelStyle(FCLabelStyle const& other);
    // Destroys separator, frame and font.
    virtual ~FCLabelStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies font, frame, contents and separator (sharing its text); the
    // owner stays.
    FCLabelStyle& operator=(FCLabelStyle const& other);
    // Copies font and frame only: the look, not the contents.
    void copyStyle(FCLabelStyle const& other);
    // 1 for equal fonts, frames and contents and separators of the same
    // text.
    int isEqual(FCLabelStyle const& other) const;
    // The font's movie font and the frame.
    void prepare(FGLib* lib);
    // The font's colour, then the frame.
    void applyColorXForm(FCColorXForm& xform);
    // The font's size and the frame's widths.
    void scale(float factor);
    // Adds the font to the list.
    void collectFonts(FCFontList& fonts) const;
    // The frame's pictures.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    void write(ZBOutStreamBase& out) const;
    // Versions 1 and 2; the parts in record order, each stored as it
    // arrives.
    void read(ZBInStreamBase& in);
};

#endif
