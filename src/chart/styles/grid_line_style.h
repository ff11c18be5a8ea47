// FCGridLineStyle: the look of the grid of one axis of the plot area:
// whether grid lines are drawn at the axis' major and at its minor
// positions, the band that draws each line and its dash kind, and the two
// fills that paint the bands between consecutive major positions in turn.
// The plot-area style holds one per axis; the plot area's grid builder
// reads them. A band fill of type 0 is not painted.
//
// The record (little-endian): version 4 (3), major 1, minor 1, the line's
// band record, dash kind 4, band fill 1, band fill 2. Versions 1 and 2
// begin with a shown flag (version 2 only, 1 byte; version 1 takes true)
// and a 32-bit grid mode instead of the two flags.
#ifndef KLV_CHART_STYLES_GRID_LINE_STYLE_H
#define KLV_CHART_STYLES_GRID_LINE_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/zbx.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"

class FCColorXForm;
class FGLib;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCGridLineStyle {
public:
    bool majorLines;        // lines at the major positions; true
    bool minorLines;        // lines at the minor positions; false
    FCLineStyle2 line;      // band drawing each line; solid 00 00 00 FF, width 20
    int32_t dashKind;       // dash pattern of the lines, 0 solid or 1-8; 4
    FCFillStyle bandFill1;  // first, third, ... band between major positions; solid C0 C0 C0 FF
    FCFillStyle bandFill2;  // second, fourth, ... band; solid D0 D0 D0 FF

    FCGridLineStyle();
    FCGridLineStyle(FCGridLineStyle const& other);
    // Destroys band fill 2, band fill 1 and the line.
    virtual ~FCGridLineStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Both copy both flags, the line, the dash kind and both band fills.
    FCGridLineStyle& operator=(FCGridLineStyle const& other);
    void copyStyle(FCGridLineStyle const& other);
    // A line with a fill gets its movie line and prepared fill; then both
    // band fills are prepared.
    void prepare(FGLib* lib);
    // The line's fill, then band fill 1 and band fill 2.
    void applyColorXForm(FCColorXForm& xform);
    // The line's width only.
    void scale(float factor);
    void write(ZBOutStreamBase& out) const;
    // Versions 1 to 3, each part stored as it arrives. A record that
    // leaves nothing to draw (the line without fill or width and both band
    // fills of type 0) turns both flags off.
    void read(ZBInStreamBase& in);
};

#endif
