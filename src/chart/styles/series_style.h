// FCSeriesStyle: the appearance of one data series: the look of its values
// (value styles), the look, number format and offset of its value labels,
// per-value overrides of those four, a colour cycle for series whose values
// vary in colour, the settings by which the plots choose which values get
// labels and markers and where labels go, the zone line and the two
// error-bar styles. The plot-area style owns one per series index (series
// whose style would be an unchanged copy share one until one of them is
// written); each trend line owns one more. The plots ask it for the value
// style, label style, label offset and number printer of every value they
// draw.
//
// Per-value lists are indexed by the series' value index; a list may be
// shorter than the series and hold null slots; an entry overrides the
// default for its value only. Every entry is owned by the series style;
// colour cycle entries are never null.
//
// The record (little-endian), version 3:
//    1  version 4
//    2  name: wide string record
//    3  id: 16 bytes
//    4  default value style record
//    5  value styles: count 4, then per slot 1 and a value style record, or 0
//    7  varyColors 1
//    8  colour cycle: count 4, then that many value style records
//   10  default label style record
//   11  label styles: count 4, then per slot 1 and a label style record, or 0
//   12  default label offset: x 4, y 4
//   13  label offsets: count 4, then per slot 1, x 4, y 4, or 0
//   14  default number printer record
//   15  number printers: count 4, then per slot 1 and a printer record, or 0
//   16  fixedLabelInterval 1, labelInterval 4, labelMode 4
//   19  chartEvents 4 (version 3 only)
//   20  fixedMarkerInterval 1, markerInterval 4, markerMode 4
//   23  showInLegend 1 (versions 2 and 3)
//   24  fitLabels 1, labelPosition 4, labelOrientation 4, labelsInside 1,
//       interleaveSlices 1, lineKind 4, seriesOption 4, sizeFactor 4 (IEEE
//       single bits), negativeAsMagnitude 1, sizeIsArea 1, showZoneLine 1
//   35  the line style record, the x and value error-bar records
// Flag bytes are written 0 or 1 and read as set when not 0.
#ifndef KLV_CHART_STYLES_SERIES_STYLE_H
#define KLV_CHART_STYLES_SERIES_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/number_printer.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"
#include "chart/styles/value_style.h"
#include "scene/geometry.h"

class FCColorXForm;
class FCData;
class FCFontList;
class FCPlotAreaStyle;
class FCPlotPack;
class FCSeriesPack;
class FGLib;
class ZBInStreamBase;
class ZBOutStreamBase;

// Which values get a label (labelMode) or a marker (markerMode).
constexpr int32_t kFCShowNone = 0;
constexpr int32_t kFCShowEveryNth = 1;  // the first, every interval-th after it, and the last
constexpr int32_t kFCShowFirst = 2;
constexpr int32_t kFCShowLast = 3;
constexpr int32_t kFCShowFirstLast = 4;
constexpr int32_t kFCShowMinimum = 5;   // the values marked as the series minimum
constexpr int32_t kFCShowMaximum = 6;   // the values marked as the maximum
constexpr int32_t kFCShowMinMax = 7;

// How the plots join the points of a series line (lineKind).
constexpr int32_t kFCLineStraight = 0;
constexpr int32_t kFCLineSmooth = 1; // a smooth curve; 2 to 5 are stepped kinds

// The pie settings that setPieValueStyle copies, by mask bit.
constexpr int32_t kFCPieLineKind = 0x01;
constexpr int32_t kFCPieLineWidth = 0x02;
constexpr int32_t kFCPieLineColor = 0x04;
constexpr int32_t kFCPieFill = 0x08;
constexpr int32_t kFCPieExplode = 0x10;
constexpr int32_t kFCPieOutlineMode = 0x20;
constexpr int32_t kFCPieEffect = 0x40;

class FCSeriesStyle {
public:
    // The series record of the oldest plot-area records, read only to be
    // converted (old_series_style.h).
    class KelvoChart2_OldSeriesStyle;

    FCPlotAreaStyle* owner;                // the owning plot-area style; handed to every value and label
                                           //   style made here; not owned, not copied, not stored
    FCGuid id;                             // the series pack whose look was applied; zero
    ZBStringW name;                        // that pack's name; empty
    FCValueStyle defaultValueStyle;        // look of every value without an own entry
    ZBTArray<FCValueStyle*> valueStyles;   // own value style per value index; null slot: none
    ZBTArray<FCValueStyle*> colorCycle;    // looks cycled by value index while varyColors is set
    bool varyColors;                       // values take their look from the cycle; false
    FCLabelStyle defaultLabelStyle;        // look of the value labels
    ZBTArray<FCLabelStyle*> labelStyles;   // own label style per value index
    FGPoint defaultLabelOffset;            // displacement of the value labels, twips; (0, 0)
    ZBTArray<FGPoint*> labelOffsets;       // own label offset per value index
    ZBNumberPrinter defaultNumberPrinter;  // format of the label numbers; the chart's default locale
                                           //   when the owner reaches a chart style, else the defaults
    ZBTArray<ZBNumberPrinter*> numberPrinters; // own number printer per value index
    int32_t labelMode;                     // which values get a label, kFCShow...; kFCShowEveryNth
    // Chart events: nonzero makes the plots give each value a button that
    // calls the hosting page (interactive movies only). The record's 32-bit
    // field after labelMode, present from version 3; 0
    int32_t chartEvents;
    // 1: the user fixed labelInterval; 0: the plots compute it (at most
    // about 50 labels show). The record byte keeps its slot; 0
    bool fixedLabelInterval;
    int32_t labelInterval;                 // the n of kFCShowEveryNth; 1
    int32_t markerMode;                    // which values get a marker, kFCShow...; kFCShowEveryNth
    bool fixedMarkerInterval;              // as fixedLabelInterval, at most about 100 markers; false
    int32_t markerInterval;                // the n of kFCShowEveryNth for markers; 1
    bool showInLegend;                     // the series is listed in the legend; true
    bool fitLabels;                        // value labels shrink to fit the value's shape; false
    int32_t labelPosition;                 // label position against the value's shape (2 centred); 0
    int32_t labelOrientation;              // 0 horizontal, 1 turned by -90 degrees, 2 by +90; 0
    bool labelsInside;                     // pie labels lie inside the slices; false
    bool interleaveSlices;                 // the pie orders slices by size, the larger half among the
                                           //   smaller; false
    int32_t lineKind;                      // kFCLineStraight, kFCLineSmooth or a stepped kind 2-5; 0
    int32_t seriesOption;                  // option read by the plots (the value label position); 2
    float sizeFactor;                      // factor of sizes drawn in proportion to values (bubbles); 1
    bool negativeAsMagnitude;              // negative bubbles are drawn by their magnitude; false
    bool sizeIsArea;                       // a bubble's size value sets its area, else its width; true
    bool showZoneLine;                     // the area plot draws lineStyle along the series' edge; true
    FCLineStyle lineStyle;                 // that line; kind 1, FF FF FF FF, width 10
    FCErrBarStyle xErrorBars;              // error bars along X (plots with X values)
    FCErrBarStyle valueErrorBars;          // error bars of the values
    int32_t trendIndex;                    // the trend line that made this series; not copied or
                                           //   stored; -1
    // Entries of the owner's series-style list that hold this style besides
    // one: the owner lets series whose style would be an unchanged copy
    // share it until one of them is written (FCPlotAreaStyle::ownSeriesStyle).
    // Not copied or stored; 0
    int32_t shareCount;
    bool walked;                           // set while a walk of the owner's list has passed this
                                           //   style; not copied or stored; false

    // The defaults above; value and label styles get the owner.
    explicit FCSeriesStyle(FCPlotAreaStyle* owner = nullptr);
    // The defaults with other's owner, then operator=.
    FCSeriesStyle(FCSeriesStyle const& other);
    // Deletes every list entry.
    virtual ~FCSeriesStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Deep copy of everything except owner, trendIndex, shareCount and
    // walked: each list is emptied and refilled with new copies of other's
    // entries (value and label styles made with this style's owner). An
    // entry that cannot be made stays a null slot (a cycle entry is left
    // out).
    FCSeriesStyle& operator=(FCSeriesStyle const& other);
    // Modes, intervals, legend, label and bubble settings back to their
    // defaults, chartEvents 0; the default number printer reset; every own
    // value style, label style, offset and printer deleted; the colour
    // cycle deleted; id zero, name empty; the default value style's line
    // loses its arrow head. labelsInside, showZoneLine, the default value
    // and label styles, the default offset, the line style and the error
    // bars stay.
    void reset();

    // The value styles (cycle entries only while varyColors), the label
    // styles, the line style, and the line of each error-bar style that
    // shows.
    void prepare(FGLib* lib);
    // The value styles (cycle entries only while varyColors), the label
    // styles, the line style and both error-bar styles.
    void applyColorXForm(FCColorXForm& xform);
    // The value styles (every cycle entry), the label styles, every label
    // offset (x * factor + 0.5 truncated toward zero), the line style and
    // both error-bar styles.
    void scale(float factor);
    // The default and own label styles' fonts.
    void collectFonts(FCFontList& fonts) const;
    // The value styles (cycle entries only while varyColors) and the label
    // styles.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // Appends the locale ids of the default and own number printers that
    // the array does not hold yet.
    void collectLocales(ZBTArray<int>& locales) const;
    // The version 3 record.
    void write(ZBOutStreamBase& out) const;
    // Records of versions 1 to 3 (version 1 without showInLegend, versions
    // 1 and 2 without chartEvents, which becomes 0). Another version sets
    // kZBOSMalformed (unless a status is there) and changes nothing.
    // Nothing is read from a stream in error; reading stops where the
    // stream fails. Each list count is checked against the bytes left
    // before anything is allocated (kZBOSMalformed); a list that cannot
    // be allocated sets kZBOSNoMemory.
    void read(ZBInStreamBase& in);
    // Nothing: the chart build calls it for the series of pie plots.
    void syncWithData(FCData* data);

    // --- Lookup and editing by value index ---

    // The look of value i (any integer): its own entry when there is one;
    // else, while varyColors is set and the cycle is not empty, cycle entry
    // i mod n (counted from the end for a negative i); else the default.
    FCValueStyle* getValueStyle(int i);
    FCValueStyle const* getValueStyle(int i) const;
    // The label style and the label offset of value i: its own entry when
    // there is one, else the default.
    FCLabelStyle* getLabelStyle(int i);
    FGPoint* getLabelOffset(int i);
    // The own entry of value i for editing, made from the effective look
    // (value styles: the cycle or the default; labels, printers and offsets:
    // the default) when missing. Null for a negative i or when the list or
    // the entry cannot be made.
    FCValueStyle* getOwnValueStyle(int i);
    FCLabelStyle* getOwnLabelStyle(int i);
    ZBNumberPrinter* getOwnNumberPrinter(int i);
    FGPoint* getOwnLabelOffset(int i);
    // Delete the own entry of i, or every entry for a negative i, then
    // compact.
    void removeLabelStyle(int i);
    void removeNumberPrinter(int i);
    void removeLabelOffset(int i);
    // Delete the entries equal to the default; free the list when no entry
    // remains.
    void compactValueStyles();
    void compactLabelStyles();
    void compactNumberPrinters();
    void compactLabelOffsets();
    // Delete every entry and free the list.
    void clearValueStyles();
    void clearLabelStyles();
    void clearNumberPrinters();
    void clearLabelOffsets();
    // clearValueStyles, and the colour cycle deleted and varyColors
    // cleared.
    void clearAllValueStyles();
    // Adds (dx, dy) to the own offset of value i (made when missing), or
    // for a negative i to the default and every own offset. Nothing when
    // both are 0. Coordinates saturate at the int32 range.
    void moveLabelOffset(int32_t dx, int32_t dy, int i);
    // Every own label style takes the default's frame, or font; then the
    // label styles are compacted.
    void applyLabelFrameToAll();
    void applyLabelFontToAll();
    // Every own printer takes the default's settings; the list ends empty.
    void applyNumberPrinterToAll();
    // Recolours the default value style (negative i) or the own value
    // style of value i (made first) through FCValueStyle::setColor.
    void setColor(int32_t plotType, FCColor const& color, int i);

    // --- Older records (old_series_style.cpp) ---

    // Takes the settings of an older series record for a series of plot
    // type plotType: the per-value value and label styles are dropped; for
    // types 1-5 the default value style's member of that type takes the old
    // look (its shadow becoming an effect), then the label, marker and line
    // settings, the number format and the colour cycle follow. Types 0 and
    // above 5 only drop the per-value styles.
    void convertFromOld(KelvoChart2_OldSeriesStyle const& old, int32_t plotType);
    // The correction of column series converted from older records: a frame
    // fill that is a vertical linear gradient (direction 1) is turned end
    // for end, with the borders; any other frame fill changes nothing.
    void flipOldColumnStyle();

    // --- Whole-style conversions (series_packs.cpp) ---

    // Takes the look of a series pack of plotPack: its id and name, its
    // series style's labelsInside, default value style (each series pack
    // of plotPack gives one colour-cycle entry while varyColors is set),
    // default label style, line style, zone line and error-bar looks,
    // scaled by the ratio of this chart's size to the size the pack was
    // made for. Every own value style, label style, offset and printer is
    // deleted and the default offset becomes (0, 0). Nothing without a
    // series pack holding a series style.
    void applyPack(FCSeriesPack const* seriesPack, FCPlotPack const* plotPack);
    // varyColors set, then applyPack.
    void applyPackVaryColors(FCSeriesPack const* seriesPack, FCPlotPack const* plotPack);
    // A colour cycle of one entry per series pack of plotPack (each its
    // default value style's look, explode value included); varyColors set
    // and the default value style takes entry 0's look. A null plotPack
    // clears the varying colours instead.
    void buildColorCycle(FCPlotPack const* plotPack);
    // While varyColors is set: the default value style becomes cycle entry
    // 0, the cycle is deleted and varyColors cleared.
    void clearVaryColors();
    // Adapts the series to plot type toType after fromType (kFCPlot...; 0:
    // no plot): the colour cycle (built from plotPack for a pie, else
    // dropped), each value style's member of the new type made from the
    // old type's member, gradient directions and the frame's first two
    // borders turned when the orientation changes (bars are horizontal),
    // and the label contents kept to those the new type shows. Types
    // outside 1-7 count as 0. Nothing when the types are equal.
    void convertPlotType(int32_t fromType, int32_t toType, FCPlotPack const* plotPack);
    // Copies the settings of source chosen by mask (kFCPie... bits) into
    // the pie member of every own value style, the default value style
    // and every cycle entry.
    void setPieValueStyle(FCPieValueStyle const& source, int32_t mask);
};

#endif
