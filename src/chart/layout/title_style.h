// FCTitleStyle: the stored look of the chart's title block, the chart
// title with the subtitle below it (the texts themselves belong to the
// chart-area style): its box, the two fonts, where the block sits, how the
// texts align, insets, an offset and the entrance of the texts. The
// chart-area style owns one; the title element reads it while laying out
// and drawing and writes back the margins it takes from the chart.
//
// The record (little-endian), version 5 (written): version 5, the frame
// record, the title and subtitle font style records, position 4 (a stored
// 0 reads as 1), alignment 4, outside chart 1, horizontal inset 4,
// vertical inset 4, extra width 4, extra height 4, animation kind 4, start
// 4 and end 4 (IEEE single bits), offset x 4, offset y 4. The byte is
// written 0 or 1 and read as true when not 0. The margins are never
// stored.
//
// Older records read:
//   1  a string record (discarded), the title font; then as 2
//   2  the title font; the subtitle font becomes the title font at 8/14 of
//      its size, the frame none, the placement fields their defaults
//   3  the title font and the animation; then as 2
//   4  a border line record and a background fill record (the frame is
//      rebuilt from them), both fonts, position (0, 3 and 4 read as 1),
//      alignment, outside chart, horizontal inset, the animation; extra
//      sizes and offsets 0
// Versions 1 to 4 keep the vertical inset as it was.
#ifndef KLV_CHART_LAYOUT_TITLE_STYLE_H
#define KLV_CHART_LAYOUT_TITLE_STYLE_H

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

// Title block positions; other values are not placed.
constexpr int32_t kFCTitleTop = 1;
constexpr int32_t kFCTitleBottom = 2;

// Text alignments; other values put both texts at the block's left edge
// without inset.
constexpr int32_t kFCTitleCentered = 0;
constexpr int32_t kFCTitleLeft = 1;
constexpr int32_t kFCTitleRight = 2;

class FCTitleStyle {
public:
    FCFrameStyle frame;        // the box around the block; none (no fill, no borders)
    FCFontStyle titleFont;     // the chart title; the font style's defaults at size 280 twips
    FCFontStyle subtitleFont;  // the subtitle; the font style's defaults at size 160 twips
    int32_t position;          // kFCTitleTop or kFCTitleBottom; kFCTitleTop
    int32_t alignment;         // one of the text alignments; kFCTitleCentered
    bool outsideChart;         // laid out on the whole chart before its margins are taken; false
    int32_t hInsetPercent;     // horizontal inset of left and right aligned texts, percent of the title size; 50
    int32_t vInsetPercent;     // inset above and below the texts, percent of the title size; 30
    int32_t extraWidth;        // added to the block width, twips (not when outside the chart); 0
    int32_t extraHeight;       // added to the block height, half above the texts, twips; 0
    int32_t offsetX;           // added to the placed rectangle, twips (not when outside the chart); 0
    int32_t offsetY;           // 0
    int32_t marginLeft;        // room the placed block takes from the chart on each side, twips;
    int32_t marginRight;       //   written by the layout, never stored; 0
    int32_t marginTop;
    int32_t marginBottom;
    int32_t animKind;          // 1 none, 2 fade in, 3-6 slide in from left, right, top, bottom; others as 1; 2
    float animStart;           // start time, seconds; 1.0
    float animEnd;             // end time, seconds; 1.5

    // The defaults above.
    FCTitleStyle();
    FCTitleStyle(FCTitleStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies every member, offsets and margins included.
    FCTitleStyle& operator=(FCTitleStyle const& other);
    // Copies the look: the frame (its look copy), both fonts, position,
    // alignment, outside chart, both insets, the extra sizes and the
    // animation; offsets and margins stay.
    void copyStyle(FCTitleStyle const& other);

    // Prepares the frame, the title font and the subtitle font.
    void prepare(FGLib* lib);
    // 0 when animKind is 1 (start and end untouched); otherwise writes
    // animStart and animEnd and returns 1.
    int getAnimTimes(float* start, float* end) const;
    // The frame's colours, then the title font's and the subtitle font's.
    void applyColorXForm(FCColorXForm& xform);
    // The frame and both fonts by their own rules, then the extra sizes and
    // offsets as value x factor + 0.5 truncated toward zero; insets
    // (percentages) and margins stay.
    void scale(float factor);
    // Adds the title font, then the subtitle font.
    void collectFonts(FCFontList& fonts) const;
    // The frame fill's picture.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // The version 5 record.
    void write(ZBOutStreamBase& out) const;
    // Reads a record of version 1 to 5. Nothing is read from a stream in
    // error; another version sets kZBOSMalformed (unless a status is there)
    // and changes nothing. Reading stops at the first field that fails,
    // leaving the status set and the later members as they were. Start and
    // end are swapped when read out of order.
    void read(ZBInStreamBase& in);
};

#endif
