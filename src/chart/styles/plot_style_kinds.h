// The seven plot style kinds, one per plot type. Each fixes the capability
// flags of its kind, adds an animation kind with its names, and, for
// column, bar, line, pie and area, the settings their plots need: stacking,
// gaps, the stock lines and boxes, the pie's angle and hole, the area's
// dividers and bands.
//
// A kind's plot type is its class: a style of plot type 1 is an
// FCPlotColumnStyle, and so on, so that a kind copies its own members only
// from a source of the same plot type.
//
// Records (little-endian): the kind's version word, the base record, then
// the kind's fields:
//   column 3: gap width 4, bar spacing 4, stacked 1, percent 1, anim 4
//   bar    2: the same fields
//   line   2: stacked 1, percent 1, high-low 1, up-down 1, box gap 4, the
//             line value style record, down box and up box (frame
//             records), anim 4
//   pie    3: anim 4, start angle 4 (degrees), hole 4
//   XY     1: anim 4
//   area   1: stacked 1, percent 1, area option 1, the divider line record
//             (band), divider dash 4, band fill 1 and 2 records, anim 4
//   bubble 1: anim 4
// Older versions read are described with each reader.
#ifndef KLV_CHART_STYLES_PLOT_STYLE_KINDS_H
#define KLV_CHART_STYLES_PLOT_STYLE_KINDS_H

#include <cstdint>

#include "chart/styles/fill_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/line_value_style.h"
#include "chart/styles/plot_style.h"

// Columns, and through FCPlotBarStyle bars: n series share a category slot
// of width W in a group W x 100n / (gapWidth + 100n) wide, centred; within
// a group of width G each column is G x 100 / (100n + s(n - 1)) wide with
// s / 100 of a column between neighbours (s = barSpacing).
class FCPlotColumnStyle : public FCPlotStyle {
public:
    int32_t gapWidth;      // room between groups, percent of one column's width; 100
    int32_t barSpacing;    // room between neighbours, percent of a column's width (negative:
                           //   overlap); 0
    bool stacked;          // series are stacked; false
    bool percentStacked;   // stacked to 100 %; false

    // Kind 3 "Grow" of kinds 1-7: "None", "Appear", "Grow", "Grow
    // Reversed", "Horizontal Grow", "Slide From Right", "Slide From Left".
    explicit FCPlotColumnStyle(FCPlotAreaStyle* owner);

    // Base, then anim, gap width, bar spacing and both stacked flags from a
    // source of the same type.
    void copyFrom(FCPlotStyle const& other) override;
    // Base times and overlap, then anim, gap width and bar spacing.
    void copyStyle(FCPlotStyle const& other) override;
    // Base times and overlap.
    void copyLook(FCPlotStyle const& other) override;
    bool animNeedsOverlap(int32_t kind) const override;
    int32_t getLastAnimIndex() const override { return 7; }
    ZBStringW getAnimName(int32_t kind) const override;
    int32_t getAnim() const override { return anim; }
    void setAnim(int32_t kind) override { anim = kind; }
    bool hasAnim() const override { return anim != kFCAnimNone; }
    void getStacked(bool* isStacked, bool* isPercent) const override;
    // Version 3.
    void write(ZBOutStreamBase& out) const override;
    // Version 1: base, gap width, anim (bar spacing kept); version 2: base,
    // gap width, bar spacing, anim; both clear the stacked flags. Version 3
    // as written.
    void read(ZBInStreamBase& in) override;

protected:
    // A bar style: plot type 4.
    FCPlotColumnStyle(FCPlotAreaStyle* owner, int32_t type);
    // The fields after the base record.
    void writeFields(ZBOutStreamBase& out) const;
};

// Bars: the column kind lying on its side.
class FCPlotBarStyle : public FCPlotColumnStyle {
public:
    // Kinds 1-7: "None", "Appear", "Grow", "Grow Reversed", "Vertical
    // Grow", "Slide From Top", "Slide From Bottom"; 3.
    explicit FCPlotBarStyle(FCPlotAreaStyle* owner);

    ZBStringW getAnimName(int32_t kind) const override;
    // Version 2.
    void write(ZBOutStreamBase& out) const override;
    // Version 1: base, gap width, bar spacing, anim, stacked flags cleared;
    // version 2 as written.
    void read(ZBInStreamBase& in) override;
};

// Lines, and the stock parts drawn with them.
class FCPlotLineStyle : public FCPlotStyle {
public:
    bool stacked;              // false
    bool percentStacked;       // false
    bool highLowLines;         // a line from lowest to highest value per category (two series at
                               //   least); false
    bool upDownBoxes;          // a box between the first and the last series' values; false
    int32_t boxGapWidth;       // gap between the boxes, percent (box width W x 100 / (100 + gap)); 150
    FCLineValueStyle lineStyle; // the high-low lines; solid FF 64 64 FF, width 60
    FCFrameStyle downBox;      // box where the last value is not above the first; black border, black fill
    FCFrameStyle upBox;        // box where the last value is above the first; black border, white fill

    // Kinds 1-7: "None", "Appear", "Draw", "Horizontal Scale", "Vertical
    // Scale", "From Bottom", "From Top"; 4.
    explicit FCPlotLineStyle(FCPlotAreaStyle* owner);

    // Base, then anim, the four flags, box gap, line value style and boxes.
    void copyFrom(FCPlotStyle const& other) override;
    // Base times and overlap, then anim, box gap, and the looks of the line
    // value style and the boxes.
    void copyStyle(FCPlotStyle const& other) override;
    // Base times and overlap, then the looks of the line value style and
    // the boxes.
    void copyLook(FCPlotStyle const& other) override;
    void prepare(FGLib* lib) override;
    // True for kinds 2 to 7 except "Draw" (3).
    bool animNeedsOverlap(int32_t kind) const override;
    int32_t getLastAnimIndex() const override { return 7; }
    ZBStringW getAnimName(int32_t kind) const override;
    int32_t getAnim() const override { return anim; }
    void setAnim(int32_t kind) override { anim = kind; }
    bool hasAnim() const override { return anim != kFCAnimNone; }
    void getStacked(bool* isStacked, bool* isPercent) const override;
    void applyColorXForm(FCColorXForm* xform) override;
    void scale(float factor) override;
    void collectBitmaps(ZBTArray<int>* bitmaps) override;
    // Version 2.
    void write(ZBOutStreamBase& out) const override;
    // Version 1: base, anim; version 2 as written.
    void read(ZBInStreamBase& in) override;
};

// Whether a plot style draws stock days (the first series opening, the
// last closing, all of them giving high and low): a line plot with high-low
// lines or up-down boxes. False for null.
bool fcIsStockPlot(FCPlotStyle const* plot);

class FCPlotPieStyle : public FCPlotStyle {
public:
    int32_t startAngle;    // turn of the first slice, degrees (clockwise from the top); 0
    int32_t holeSize;      // hole of a ring, percent of the radius; 0
    int32_t legacyWord;    // kept from the older records, read by their conversion only; -1

    // Kinds 1-8: "None", "Appear", "Slide", "Slide Fast", "Rotate", "Rotate
    // Fast", "Fan", "Scale"; 3.
    explicit FCPlotPieStyle(FCPlotAreaStyle* owner);

    // Base, then anim, start angle and hole (not the legacy word).
    void copyFrom(FCPlotStyle const& other) override;
    // Base times and overlap, then anim.
    void copyStyle(FCPlotStyle const& other) override;
    void copyLook(FCPlotStyle const& other) override;
    bool animNeedsOverlap(int32_t kind) const override;
    int32_t getLastAnimIndex() const override { return 8; }
    ZBStringW getAnimName(int32_t kind) const override;
    int32_t getAnim() const override { return anim; }
    void setAnim(int32_t kind) override { anim = kind; }
    bool hasAnim() const override { return anim != kFCAnimNone; }
    // Version 3.
    void write(ZBOutStreamBase& out) const override;
    // The legacy word becomes -1 first. Version 3: base, anim, start angle,
    // hole. Versions 1 and 2: base, anim, a start angle in radians (IEEE
    // single) turned into whole degrees within 0 to 360 (fcPieDegrees),
    // the legacy word, then the hole in version 2 (version 1: hole 0).
    void read(ZBInStreamBase& in) override;
};

// XY scatter: points by X and Y value.
class FCPlotXYStyle : public FCPlotStyle {
public:
    // The line kind's names and last kind; 4.
    explicit FCPlotXYStyle(FCPlotAreaStyle* owner);

    void copyFrom(FCPlotStyle const& other) override;
    void copyStyle(FCPlotStyle const& other) override;
    void copyLook(FCPlotStyle const& other) override;
    bool animNeedsOverlap(int32_t kind) const override;
    int32_t getLastAnimIndex() const override { return 7; }
    ZBStringW getAnimName(int32_t kind) const override;
    int32_t getAnim() const override { return anim; }
    void setAnim(int32_t kind) override { anim = kind; }
    bool hasAnim() const override { return anim != kFCAnimNone; }
    // Version 1, read as written.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// Areas, with vertical divider lines and alternating bands behind them.
class FCPlotZoneStyle : public FCPlotStyle {
public:
    bool stacked;              // false
    bool percentStacked;       // false
    bool areaOption;           // an area not stacked on another closes half a category before its
                               //   first and after its last value; false
    FCLineStyle2 dividerLine;  // the vertical divider lines; solid black, width 20
    int32_t dividerDash;       // their dash kind; 4
    FCFillStyle bandFill1;     // first, third, ... band; solid FF FF FF 45
    FCFillStyle bandFill2;     // second, fourth, ... band; none

    // Kinds 1-6: "None", "Appear", "Horizontal Scale", "Vertical Scale",
    // "From Bottom", "From Top"; 3.
    explicit FCPlotZoneStyle(FCPlotAreaStyle* owner);

    // Base, then anim, the three flags, divider line and dash, both fills.
    void copyFrom(FCPlotStyle const& other) override;
    // Base times and overlap, then anim, area option, divider line and
    // dash, both fills.
    void copyStyle(FCPlotStyle const& other) override;
    // Base times and overlap, then divider line and dash, both fills.
    void copyLook(FCPlotStyle const& other) override;
    // The divider line when its fill has a type, then both band fills.
    void prepare(FGLib* lib) override;
    bool animNeedsOverlap(int32_t kind) const override;
    int32_t getLastAnimIndex() const override { return 6; }
    ZBStringW getAnimName(int32_t kind) const override;
    int32_t getAnim() const override { return anim; }
    void setAnim(int32_t kind) override { anim = kind; }
    bool hasAnim() const override { return anim != kFCAnimNone; }
    void getStacked(bool* isStacked, bool* isPercent) const override;
    void applyColorXForm(FCColorXForm* xform) override;
    // The divider line's width.
    void scale(float factor) override;
    // Both band fills' pictures.
    void collectBitmaps(ZBTArray<int>* bitmaps) override;
    // Version 1, read as written.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;

    // True when the divider line has a fill type and a nonzero width, or
    // either band fill has a type.
    bool isVisible() const;
};

class FCPlotBubbleStyle : public FCPlotStyle {
public:
    // The area kind's names and last kind; 3.
    explicit FCPlotBubbleStyle(FCPlotAreaStyle* owner);

    void copyFrom(FCPlotStyle const& other) override;
    void copyStyle(FCPlotStyle const& other) override;
    void copyLook(FCPlotStyle const& other) override;
    bool animNeedsOverlap(int32_t kind) const override;
    int32_t getLastAnimIndex() const override { return 6; }
    ZBStringW getAnimName(int32_t kind) const override;
    int32_t getAnim() const override { return anim; }
    void setAnim(int32_t kind) override { anim = kind; }
    bool hasAnim() const override { return anim != kFCAnimNone; }
    // Version 1, read as written.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The whole degrees of a pie start angle stored in radians by the older
// records: r / pi x 180 + 0.5 in single precision (pi as a float),
// truncated toward zero, brought into 0 to 360 (360 itself stays): above
// 360 gives ((d - 1) mod 360) + 1, below 0 gives d mod 360 made positive.
// NaN, infinities and degrees beyond 32 bits give 0.
int32_t fcPieDegrees(float radians);

#endif
