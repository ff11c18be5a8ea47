// FCBubbleValueStyle: the look of a bubble of a bubble series: its outline,
// its fill and a shadow or glow, which is kept with the style but not drawn
// by drawBubble. The bubble plot makes one shape node per bubble and has
// this style put the bubble, a circle about the node's origin, into it.
//
// The record (little-endian): version 4 (1), the line record, the fill
// record, the 24-byte effect record.
#ifndef KLV_CHART_STYLES_BUBBLE_VALUE_STYLE_H
#define KLV_CHART_STYLES_BUBBLE_VALUE_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"

class FCColorXForm;
class FCValueStyle;
class FGLib;
class FGShape;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCBubbleValueStyle {
public:
    // Bubbles smaller than this radius (twips) are not drawn.
    static constexpr int32_t kMinRadius = 20;

    FCLineStyle line;     // outline of the bubble; shown, 00 00 00 FF, width 20
    FCFillStyle fill;     // paint of the bubble; solid E0 00 00 FF
    FCEffectStyle effect; // shadow or glow, kept but not drawn; none

    FCBubbleValueStyle();
    FCBubbleValueStyle(FCBubbleValueStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Both copy line, fill and effect.
    FCBubbleValueStyle& operator=(FCBubbleValueStyle const& other);
    void copyStyle(FCBubbleValueStyle const& other);
    // The line's movie line (kind not 0), the fill, the effect's offsets.
    void prepare(FGLib* lib);
    // 1 for the same object or equal fills, lines and effects.
    int isEqual(FCBubbleValueStyle const& other) const;
    // Line kind 0, fill type 0, no effect.
    void setNone();
    // Line shown in lineColor with width 20, solid fill of fillColor, no
    // effect.
    void setColors(FCColor const& lineColor, FCColor const& fillColor);
    // Adds the bubble of radius r (twips) about the origin to the shape:
    // the shown line's movie line as current line, the fill fitted to the
    // square (-r, -r)-(r, r) as current fill, then the circle. Nothing for
    // r below kMinRadius or a null shape. Without line or fill the circle
    // takes whatever styles the shape has current.
    void drawBubble(FGShape* shape, int32_t r) const;
    // Whether a bubble of radius r drawn by drawBubble shows: r at least
    // kMinRadius, and a fill or a line that shows (the bubble plot draws no
    // bubble without either).
    bool drawsBubble(int32_t r) const;
    // fcFillLineAverageColor of fill and line.
    int getAverageColor(FCColor& out) const;
    // The line, the fill, then the effect.
    void applyColorXForm(FCColorXForm& xform);
    // The line's width and the effect's size and distance; the fill stays.
    void scale(float factor);
    // The fill's pictures.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // Takes the look of the member that plot type fromType uses in owner
    // (see value_style.h).
    void setFromValueStyle(int32_t fromType, int32_t toType, FCValueStyle& owner);
    void write(ZBOutStreamBase& out) const;
    // The three members in record order.
    void read(ZBInStreamBase& in);
};

#endif
