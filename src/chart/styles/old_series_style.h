// The series record of older style files, KelvoChart2_OldSeriesStyle, with
// ten versions of its own. Only the version 1 plot-area record holds it: the
// reader makes one per series, reads it, converts it into a current series
// style (FCSeriesStyle::convertFromOld) and deletes it. Nothing writes it.
//
// The record (little-endian), field by field with the versions holding it:
//   version 4 (1-10); fill (fill record), line (line record), allSides 1,
//   four borders (band records); shadow (line record), shadowStyle 4,
//   shadowOffsetX 4, shadowOffsetY 4 (2-10); number printer record;
//   labelMode 4, labelFont (font record) (3-10); fitLabels 1, labelsOutside
//   1, labelOrientation 4 (4-10); labelContent 4, varyColors 1 (5-10);
//   interleaveSlices 1 (10); fill count n 4, fills 1 .. n - 1, line count m
//   4, lines 1 .. m - 1, explode count k 4, explodes 0 .. k - 1 (IEEE single
//   bits) (5-10); lineKind 1 (6-8) or 4 (9-10); seriesOption 4 (7-10);
//   marker record (8-10).
#ifndef KLV_CHART_STYLES_OLD_SERIES_STYLE_H
#define KLV_CHART_STYLES_OLD_SERIES_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/number_printer.h"
#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/font_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/series_style.h"

class FCPlotAreaStyle;
class ZBInStreamBase;

class FCSeriesStyle::KelvoChart2_OldSeriesStyle {
public:
    FCFillStyle fill;                 // columns, bars and pie entry 0; solid E0 00 00 FF
    FCLineStyle line;                 // lines and XY series, per-value entry 0; the line's defaults
    bool allSides;                    // the four borders are drawn alike; true
    FCLineStyle2 borders[4];          // of columns and bars; each solid 00 00 00 FF, width 10
    FCLineStyle shadow;               // kind: shadow on; colour; width: its size; off, 00 00 00 FF, 120
    int32_t shadowStyle;              // below 2 the first shadow variant, else the second; 10
    int32_t shadowOffsetX;            // shadow displacement, twips; 80
    int32_t shadowOffsetY;            // 80
    ZBNumberPrinter numberPrinter;    // label number format; the chart's default locale when the owner
                                      //   reaches one
    int32_t labelMode;                // as FCSeriesStyle::labelMode; 1
    FCFontStyle labelFont;            // font of the value labels; size 160
    bool fitLabels;                   // false
    bool labelsOutside;               // labels outside the shape; false
    int32_t labelOrientation;         // 0
    int32_t labelContent;             // contents of the value labels; 0
    bool varyColors;                  // values take the per-value looks; false
    int32_t entryCount;               // number of per-value fills, set by reading; 1
    bool interleaveSlices;            // false
    ZBTArray<FCFillStyle*> valueFills; // per-value fills; entry 0 repeats fill; owned
    ZBTArray<FCLineStyle*> valueLines; // per-value lines; entry 0 repeats line; owned
    ZBTArray<float> valueExplodes;    // per-value explode of pie slices, a fraction (1.0 is 100 %)
    int32_t lineKind;                 // 0
    int32_t seriesOption;             // 0 means not set; 1
    FCMarkerStyle marker;             // of line and XY series; the marker's defaults

    // The defaults above.
    explicit KelvoChart2_OldSeriesStyle(FCPlotAreaStyle* owner = nullptr);
    // Deletes the list entries.
    virtual ~KelvoChart2_OldSeriesStyle();

    KelvoChart2_OldSeriesStyle(KelvoChart2_OldSeriesStyle const&) = delete;
    KelvoChart2_OldSeriesStyle& operator=(KelvoChart2_OldSeriesStyle const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The fill, line or explode of value i; fill, line or 0 where the
    // record holds none (versions below 5 hold no lists).
    FCFillStyle const& valueFill(int i) const;
    FCLineStyle const& valueLine(int i) const;
    float valueExplode(int i) const;
};

// Reads an older series record of versions 1 to 10 into old. 1 when every
// field present was read; 0 on a stream in error, for another version
// (kZBOSMalformed unless a status is there) and where the stream fails. A
// count of fills, lines or explodes below 1 counts as 1; a count beyond
// the bytes left sets kZBOSMalformed.
int fcReadOldSeriesStyle(ZBInStreamBase& in, FCSeriesStyle::KelvoChart2_OldSeriesStyle& old);

#endif
