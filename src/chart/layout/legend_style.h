// FCLegendStyle: the stored look of the chart's legend: whether and where
// it shows, how its entries are arranged, its box, its text font, its
// offset from the computed place and its fade-in. The chart-area style owns
// one; the legend element reads it while laying out and drawing and writes
// back the margins it takes from the chart.
//
// The record (little-endian), version 4 (written): version 4, visible 1,
// position 4, reverse order 1, horizontal 1, the frame record, the font
// style record, animation kind 4, start 4 and end 4 (IEEE single bits),
// offset x 4, offset y 4. Bytes are written 0 or 1 and read as true when
// not 0. The margins are never stored.
//
// Older records read: version 1 holds nothing and changes nothing;
// versions 2 and 3 hold a legacy position word, a border line record, a
// background fill record and the font record (version 3 then the three
// animation fields); the frame is rebuilt from border and background, and
// the legacy position 0 means hidden.
#ifndef KLV_CHART_LAYOUT_LEGEND_STYLE_H
#define KLV_CHART_LAYOUT_LEGEND_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/font_style.h"
#include "chart/styles/frame_style.h"

class FCColorXForm;
class FGLib;
class ZBInStreamBase;
class ZBOutStreamBase;

// Legend positions: the side of the chart, and for 5 to 12 the end of that
// side the legend keeps to.
constexpr int32_t kFCLegendRight = 1;
constexpr int32_t kFCLegendLeft = 2;
constexpr int32_t kFCLegendTop = 3;
constexpr int32_t kFCLegendBottom = 4;
constexpr int32_t kFCLegendRightTop = 5;
constexpr int32_t kFCLegendRightBottom = 6;
constexpr int32_t kFCLegendLeftTop = 7;
constexpr int32_t kFCLegendLeftBottom = 8;
constexpr int32_t kFCLegendTopLeft = 9;
constexpr int32_t kFCLegendTopRight = 10;
constexpr int32_t kFCLegendBottomLeft = 11;
constexpr int32_t kFCLegendBottomRight = 12;

class FCLegendStyle {
public:
    bool visible;           // the legend is shown; true
    int32_t position;       // one of the legend positions; kFCLegendRight
    bool reverseOrder;      // entries listed from last to first; false
    bool horizontal;        // entries side by side in one row (not at positions 1, 2 and 5-8); false
    FCFrameStyle frame;     // the legend box; the frame's defaults with no fill, fill colour C0 C0 C0 FF
    FCFontStyle font;       // entry texts; size (twips) is the largest the layout may use; the font style's defaults
    int32_t offsetX;        // added to the placed left and right edges, twips; 0
    int32_t offsetY;        // added to the placed top and bottom edges, twips; 0
    int32_t marginLeft;     // room the placed legend takes from the chart on each side, twips;
    int32_t marginRight;    //   written by the layout, never stored; 0
    int32_t marginTop;
    int32_t marginBottom;
    int32_t animKind;       // 1 none, 2 fade in; other values are kept but draw as 1; 2
    float animStart;        // start of the fade, seconds; 1.0
    float animEnd;          // end of the fade, seconds; 2.0

    // The defaults above.
    FCLegendStyle();
    FCLegendStyle(FCLegendStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies every member, offsets and margins included.
    FCLegendStyle& operator=(FCLegendStyle const& other);
    // Copies the look: visible, position, reverse order, horizontal, the
    // frame (its look copy), the font and the animation; offsets and
    // margins stay.
    void copyStyle(FCLegendStyle const& other);

    // Prepares the frame, then the font, for drawing into lib's scene.
    void prepare(FGLib* lib);
    // 0 when animKind is 1 (start and end untouched); otherwise writes
    // animStart and animEnd and returns 1, whatever the kind.
    int getAnimTimes(float* start, float* end) const;
    // The frame's colours, then the font's.
    void applyColorXForm(FCColorXForm& xform);
    // The font and the frame by their own rules, then the offsets as
    // value x factor + 0.5 truncated toward zero; margins are not scaled.
    void scale(float factor);
    // Adds the font.
    void collectFonts(FCFontList& fonts) const;
    // The frame fill's picture.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // The version 4 record; stream errors stay in the stream's status.
    void write(ZBOutStreamBase& out) const;
    // Reads a record of version 1 to 4. Nothing is read from a stream in
    // error; another version sets kZBOSMalformed (unless a status is there)
    // and changes nothing. Reading stops at the first field that fails,
    // leaving the status set and the later members as they were. Start and
    // end are swapped when read out of order.
    void read(ZBInStreamBase& in);
};

#endif
