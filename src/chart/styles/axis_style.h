// FCAxisStyle: everything the chart keeps about one axis of the plot area:
// whether it shows, its scale (minimum, maximum, major step, minor
// divisions, each fixed or left to the layout; logarithmic; reversed),
// where the other axis crosses it, the spacing of category labels and
// ticks, the tick marks, the placement, spacing, angle and look of its
// labels, its title's look, the axis line, the number format of the labels
// and the animations of the line and of the labels. The plot-area style
// holds four. The axes of the plot area compute the values left to them at
// layout time and write them back into their working copy, so several
// fields hold a setting before layout and its result after it.
//
// Each fixed flag says that the field after it is taken as set rather than
// computed by the layout.
//
// The record (little-endian; doubles as eight IEEE bytes, floats as their
// 32-bit patterns), version 11:
//   version 4; shown 1, fixed minimum 1, minimum 8, fixed maximum 1,
//   maximum 8, fixed major step 1, major step 8; minor divisions 4, tick
//   interval 4, label interval 4; fixed tick interval 1, fixed label
//   interval 1, logarithmic 1, reversed 1; primary crossing 8; fixed
//   crossing 1, crossing value 8; cross at maximum 1; major tick kind 4,
//   minor tick kind 4, label position 4, category placement 4; align end
//   labels 1; label gap 4, major tick length 4, minor tick length 4; the
//   label frame and label font records; stagger labels 1, automatic angle
//   1, label angle 4; the title frame and title font records; title gap 4;
//   the axis line record; axis line shown 1; the number format record;
//   axis animation start 4, end 4, kind 4; label animation start 4, end 4,
//   kind 4; one byte written from inUse and read into enabled (the
//   plot-area style then sets enabled itself).
// Versions 1 to 10 have an older layout (axis_style.cpp).
#ifndef KLV_CHART_STYLES_AXIS_STYLE_H
#define KLV_CHART_STYLES_AXIS_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/number_printer.h"
#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/font_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/line_style.h"

class FCColorXForm;
class FCPlotAreaStyle;
class FGLib;
class ZBInStreamBase;
class ZBNumberPrinterParams;
class ZBOutStreamBase;

// Tick kinds: where a tick lies against the axis line.
constexpr int32_t kFCTickNone = 0;
constexpr int32_t kFCTickOutside = 1; // its full length on the labels' side
constexpr int32_t kFCTickInside = 2;  // no room taken on the labels' side
constexpr int32_t kFCTickCross = 3;   // across the axis, half on the labels' side

// Label positions.
constexpr int32_t kFCAxisLabelsNone = 0;
constexpr int32_t kFCAxisLabelsHigh = 1;   // along one edge of the plot area
constexpr int32_t kFCAxisLabelsLow = 2;    // along the other edge
constexpr int32_t kFCAxisLabelsNextTo = 3; // beside the axis line

// Category placements.
constexpr int32_t kFCCategoriesAuto = 0;    // on the ticks for an area plot without columns or bars
constexpr int32_t kFCCategoriesBetween = 1; // between the ticks
constexpr int32_t kFCCategoriesOnTicks = 2; // on the ticks

class FCAxisStyle {
public:
    bool inUse;                  // a plot uses the axis; set by the plot area; false
    bool enabled;                // the axis takes part in the plot area; set by the plot area and the
                                 //   plot-area style; false
    bool shown;                  // line, ticks and labels are drawn; true
    bool fixedMinimum;           // false
    double minimum;              // lowest value of the scale; 0
    bool fixedMaximum;           // false
    double maximum;              // highest value of the scale; 0
    bool fixedCrossing;          // the other axis crosses at crossingValue; false
    double crossingValue;        // 0
    double primaryCrossing;      // where a primary axis of the other direction crosses; computed; 0
    double secondaryCrossing;    // the same for a secondary one; computed, never stored; 1
    bool crossAtMaximum;         // the layout exchanges the two crossings; false
    bool fixedMajorStep;         // false
    double majorStep;            // distance between major ticks and labels; 0
    int32_t minorDivisions;      // minor intervals per major step, at least 1; 2
    int32_t tickCount;           // tick positions, computed by the layout (also on value axes);
                                 //   never stored; 0
    bool fixedLabelInterval;     // false
    int32_t labelInterval;       // every n-th category gets a label, at least 1; 1
    bool fixedTickInterval;      // false
    int32_t tickInterval;        // every n-th category gets a tick, at least 1; 1
    bool logarithmic;            // values by their base-10 logarithm, scale in decades; false
    bool reversed;               // the axis runs from its maximum to its minimum; false
    int32_t majorTickKind;       // one of the tick kinds; kFCTickOutside
    int32_t minorTickKind;       // kFCTickNone
    int32_t labelPosition;       // one of the label positions; kFCAxisLabelsNextTo
    int32_t categoryPlacement;   // one of the category placements; kFCCategoriesAuto
    bool alignEndLabels;         // the end labels are aligned to the axis ends; false
    int32_t labelGap;            // axis or ticks to labels, twips; 40
    int32_t majorTickLength;     // twips; 60
    int32_t minorTickLength;     // twips; 30
    FCFrameStyle labelFrame;     // box of each label; none
    FCFontStyle labelFont;       // the font style's defaults
    bool staggerLabels;          // with an automatic angle, overlapping labels take two rows first; true
    bool automaticAngle;         // the layout chooses the label angle; true
    int32_t labelAngle;          // label rotation, degrees (90 and -90 upright); 0
    FCFrameStyle titleFrame;     // box of the axis title; none
    FCFontStyle titleFont;       // the font style's defaults
    int32_t titleGap;            // labels to axis title, twips; 100
    bool axisLineShown;          // true
    FCLineStyle2 axisLine;       // the band's defaults
    ZBNumberPrinter numberFormat; // how value labels print; the printer's defaults
    int32_t axisAnimationKind;   // 1 none; other kinds are played by the axis drawing; 3
    float axisAnimationStart;    // seconds; 0
    float axisAnimationEnd;      // seconds; 2
    int32_t labelAnimationKind;  // the same for labels and title; 3
    float labelAnimationStart;   // seconds; 0
    float labelAnimationEnd;     // seconds; 2

    // The defaults above.
    FCAxisStyle();
    // The defaults, then operator=.
    FCAxisStyle(FCAxisStyle const& other);
    virtual ~FCAxisStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies every field except inUse, enabled, crossAtMaximum and
    // categoryPlacement, which the target keeps.
    FCAxisStyle& operator=(FCAxisStyle const& other);
    // The look only: tick kinds, label position, align end labels, label
    // gap, tick lengths, label and title frames and fonts, title gap, axis
    // line and its shown flag, both animations. Scale, crossing,
    // intervals, angle settings and number format stay.
    void copyStyle(FCAxisStyle const& other);
    // Exchanges every field operator= copies, except that each style keeps
    // its own staggerLabels, automaticAngle and labelAngle.
    void swapStyle(FCAxisStyle& other);
    // The number format takes the default locale of the chart's
    // parameters.
    void setLocale(ZBNumberPrinterParams& params);
    // Label frame, label font, title frame, title font; then the axis line
    // when its fill has a type.
    void prepare(FGLib* lib);
    // Both frames, both fonts' colours, the axis line's fill.
    void applyColorXForm(FCColorXForm& xform);
    // Label gap, title gap and tick lengths by the scaling rule; frames,
    // fonts and axis line by theirs.
    void scale(float factor);
    // The label font, unless onlyUsed is not 0 and no labels show; always
    // the title font.
    void collectFonts(FCFontList& fonts, int onlyUsed) const;
    // The pictures of both frames' fills.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // 0 (nothing written) when neither animation plays; the label
    // animation's times when only it plays; otherwise the axis
    // animation's, widened by the label animation's when that plays.
    int getAnimTimes(float* start, float* end) const;
    // The version 11 record.
    void write(ZBOutStreamBase& out) const;
    // Records of versions 1 to 11; another version sets kZBOSMalformed
    // (unless a status is there) and reads nothing more. Nothing is read
    // from a stream in error. Records older than version 8 take the number
    // format of owner's first series style, when it has one.
    void read(FCPlotAreaStyle& owner, ZBInStreamBase& in);
    // The body without a version word: the version 11 fields from shown to
    // the label animation kind, without crossAtMaximum, staggerLabels and
    // titleGap, then inUse and enabled.
    void writeBody(ZBOutStreamBase& out) const;
    void readBody(ZBInStreamBase& in);

private:
    // The version 11 fields from shown to the label animation kind, as
    // written or read by the record (full) or the body (not full).
    void writeFields(ZBOutStreamBase& out, bool full) const;
    bool readFields(ZBInStreamBase& in, bool full);
    // Versions 1 to 10.
    void readOld(FCPlotAreaStyle& owner, ZBInStreamBase& in, int32_t version);
    // What every reader does last: intervals and divisions below 1 become
    // 1, animations read back to front are turned round.
    void settle();
};

#endif
