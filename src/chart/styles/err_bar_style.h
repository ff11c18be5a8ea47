// FCErrBarStyle: whether and how error bars are drawn at the values of a
// series: in which direction from the value, how long (a fixed amount, a
// fraction of the value, a multiple of the series' standard deviation or
// the series' standard error), whether the bar ends get caps, and the line
// that draws them. The plots draw and measure error bars only when display
// is not 0 and the line's line shows with a nonzero width; they ask
// getErrorRange for each bar's centre and half-length and cut the bar
// from centre - amount to centre + amount to one side by display.
//
// The record (little-endian): version 4 (1), display 4, kind 4, fixed
// amount 8, fraction 8, factor 8 (IEEE doubles), end style 4, then the
// line value style's record.
#ifndef KLV_CHART_STYLES_ERR_BAR_STYLE_H
#define KLV_CHART_STYLES_ERR_BAR_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/zbx.h"
#include "chart/styles/line_value_style.h"

class FCColorXForm;
class FCDataValues;
class ZBInStreamBase;
class ZBOutStreamBase;

// Display directions.
constexpr int32_t kFCErrBarNone = 0;
constexpr int32_t kFCErrBarBoth = 1;  // centre - amount to centre + amount
constexpr int32_t kFCErrBarPlus = 2;  // centre to centre + amount
constexpr int32_t kFCErrBarMinus = 3; // centre - amount to centre

// Kinds of amount.
constexpr int32_t kFCErrBarFixed = 0;
constexpr int32_t kFCErrBarFraction = 1;
constexpr int32_t kFCErrBarDeviation = 2;
constexpr int32_t kFCErrBarStdError = 3;

class FCErrBarStyle {
public:
    int32_t display;       // one of the display directions; kFCErrBarNone
    int32_t kind;          // one of the kinds of amount; kFCErrBarFixed
    double fixedAmount;    // the amount of the fixed kind, value units; 1.0
    double fraction;       // factor of the fraction kind (0.05 is five percent); 0.05
    double factor;         // multiple of the standard deviation; 1.0
    int32_t endStyle;      // 1: a cap crosses each bar end; other values none; 1
    FCLineValueStyle line; // line of the bars; solid E0 32 00 FF, width 60, no arrow, no effect

    FCErrBarStyle();
    FCErrBarStyle(FCErrBarStyle const& other);
    // Destroys the line.
    virtual ~FCErrBarStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Both copy display, kind, the three amounts, end style and line.
    FCErrBarStyle& operator=(FCErrBarStyle const& other);
    void copyStyle(FCErrBarStyle const& other);
    // 1 when both show nothing (display 0); else 1 for equal displays,
    // kinds, the amount the kind uses, end styles and lines.
    int isEqual(FCErrBarStyle const& other) const;
    // The bar of value v of a series whose values are values: centre and
    // half-length by the kind (fixed: v, fixed amount; fraction: v,
    // fraction x v; deviation: the series' mean, factor x its sample
    // standard deviation; standard error: v, the series' standard error).
    // Any other kind writes neither.
    void getErrorRange(FCDataValues const& values, double v, double* centre, double* amount) const;
    // The line's colours and widths; the amounts are not scaled.
    void applyColorXForm(FCColorXForm& xform);
    void scale(float factor);
    void write(ZBOutStreamBase& out) const;
    // The fields in record order, without range tests.
    void read(ZBInStreamBase& in);
};

// 1 for the plot types whose series take X values: XY (5) and bubble (7).
int fcPlotTypeHasXValues(int32_t plotType);
// 1 for the plot types that draw error bars: 1, 2, 4, 5, 6 and 7.
int fcPlotTypeHasErrorBars(int32_t plotType);

#endif
