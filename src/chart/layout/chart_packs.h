// Style packs: reusable chart looks, three levels deep. A chart pack holds
// the look of a whole chart (a chart-area style without texts, plot styles
// and series styles) and one plot pack per plot type; a plot pack holds the
// look of one plot type (a plot style) and a list of named series looks,
// the series packs. A chart pack is filled from a chart style, can derive
// the series looks of one plot type from another's, and is stored as a
// compressed record of nested blob records. The chart-area style applies a
// pack to a chart (FCChartAreaStyle::copyStyle, which hands the plots and
// series to FCPlotAreaStyle::copyStyle), the series style one series pack
// (FCSeriesStyle::applyPack).
//
// Records (little-endian; a blob is the blob record of memory_streams.h,
// always of kind 1 here, its kind never checked on reading; an identifier
// is the 16-byte record of FCGuid):
//   chart pack, version 2: version 4, compressed 1 (1), then up to the end
//     of the record the body deflated in the zlib format at level 9:
//     name (wide string record), id 16, a blob holding the chart-area style
//     record, a blob holding the plot-pack list: count 4, then per plot
//     pack its plot type 4 and a blob holding its record.
//     Version 1 has no compressed byte and an uncompressed body; a version
//     2 record whose compressed byte is 0 has an uncompressed body too.
//   plot pack, version 1: version 4, a blob holding the plot style with its
//     type word, count 4, per series pack a blob holding its record.
//   series pack, version 1: version 4, name (wide string record), id 16,
//     a blob holding the series style record.
#ifndef KLV_CHART_LAYOUT_CHART_PACKS_H
#define KLV_CHART_LAYOUT_CHART_PACKS_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/style_fields.h"

class FCChartAreaStyle;
class FCChartPack;
class FCPlotAreaStyle;
class FCPlotPack;
class FCPlotStyle;
class FCSeriesStyle;
class ZBInStreamBase;
class ZBOutStreamBase;

// One named series look.
class FCSeriesPack {
public:
    FCPlotPack* owner;          // the plot pack listing it; not owned
    ZBStringW name;             // "Style n" when made by the plot pack; empty
    FCGuid id;                  // identifier; zero
    FCSeriesStyle* seriesStyle; // the look; owned, its owner the chart pack's plot-area style; null

    explicit FCSeriesPack(FCPlotPack* owner);
    // Deletes the series style.
    virtual ~FCSeriesPack();
    FCSeriesPack(FCSeriesPack const&) = delete;
    FCSeriesPack& operator=(FCSeriesPack const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Empty name, zero id, no series style.
    void clear();
    // Takes name and id and a new series style: a copy of source reset to
    // its series-level look (FCSeriesStyle::reset), or the defaults without
    // source. source may be this pack's own style. Without memory the
    // series style stays null.
    void set(ZBStringW const& name, FCGuid const& id, FCSeriesStyle const* source);
    // The version 1 record; a pack without a series style stores a default
    // one.
    void write(ZBOutStreamBase& out) const;
    // Clears, then reads a version 1 record. Nothing from a stream in error;
    // another version sets kZBOSMalformed. A failure inside the series
    // style's blob is handed to in.
    void read(ZBInStreamBase& in);
};

// The looks of one plot type.
class FCPlotPack {
public:
    FCChartPack* owner;                 // the chart pack listing it; not owned
    FCPlotStyle* plotStyle;             // the plot look; owned; null only when memory ran out
    ZBTArray<FCSeriesPack*> seriesPacks; // owned, in order; no null entries

    // A new plot style of plotType (fcCreatePlotStyle) owned by the chart
    // pack's plot-area style; no series packs.
    FCPlotPack(FCChartPack* owner, int32_t plotType);
    // Deletes every series pack and the plot style.
    virtual ~FCPlotPack();
    FCPlotPack(FCPlotPack const&) = delete;
    FCPlotPack& operator=(FCPlotPack const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Deletes every series pack and empties the list.
    void clear();
    // The plot style's type; 0 without a plot style.
    int32_t getPlotType() const;
    // "Column", "Line", "Pie", "Bar", "XY (Scatter)", "Area", "Bubble" for
    // the plot types 1 to 7; "" for any other.
    ZBStringW getName() const;
    // A new series pack named "Style n" (n = the number of series packs + 1)
    // with a new random identifier (a version-4 UUID) and the look of
    // source (FCSeriesPack::set), appended. When the list cannot grow the
    // pack is returned unlisted and the caller owns it; null without memory.
    FCSeriesPack* addSeriesPack(FCSeriesStyle const* source);
    // Removes and deletes series pack index; other indices do nothing.
    void removeSeriesPack(int index);
    // The version 1 record; a plot pack without a plot style stores none
    // of its series packs' looks and cannot be read back.
    void write(ZBOutStreamBase& out) const;
    // Deletes every series pack, then reads a version 1 record. Nothing
    // from a stream in error; another version sets kZBOSMalformed. A plot
    // style that cannot be read leaves plotStyle null with a status set;
    // the count is checked against the bytes left (kZBOSMalformed) before
    // anything is allocated. Failures inside nested blobs are handed to in.
    void read(ZBInStreamBase& in);
};

// One chart look.
class FCChartPack {
public:
    FCGuid id;                        // identifier; zero
    ZBStringW name;                   // empty
    FCChartAreaStyle* chartStyle;     // the chart look without texts, plot styles and series
                                      //   styles; owned; null until set or read
    ZBTArray<FCPlotPack*> plotPacks;  // owned; at most one per plot type; no null entries

    FCChartPack();
    // Deletes every plot pack and the chart style.
    virtual ~FCChartPack();
    FCChartPack(FCChartPack const&) = delete;
    FCChartPack& operator=(FCChartPack const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The index of the first plot pack of plotType; -1 when none.
    int findPlotPackIndex(int32_t plotType) const;
    // That plot pack, or null.
    FCPlotPack* findPlotPack(int32_t plotType) const;
    // The plot pack of plotType, made and appended when there is none
    // (returned unlisted, the caller's, when the list cannot grow). Null for
    // a type outside 1-7 or when no plot pack with a plot style can be
    // made. A pack made before the chart pack holds a chart style has looks
    // that no plot-area style owns.
    FCPlotPack* getPlotPack(int32_t plotType);
    // The plot pack of toType (getPlotPack) gains one series pack per series
    // pack of the plot pack of fromType, in order: the same name, a new
    // identifier, the series style copied and converted from fromType to
    // toType. With equal types the packs present at the call are copied.
    // Returns the target; nothing is copied without a pack of fromType.
    FCPlotPack* copyPlotPack(int32_t toType, int32_t fromType);
    // Fills the pack from a chart style. Unless keep is set (and a chart
    // style is held already), the chart style becomes a copy of source
    // with its series styles reset to their series-level looks, the axes'
    // number formats reset, no texts and no series or plot styles. Then
    // per plot style of source, in order, the plot pack of its type (made
    // as a copy of that plot style when there is none) gains one series
    // pack per series style of source. source may be this pack's own chart
    // style; null does nothing.
    void setFromChartStyle(FCChartAreaStyle const* source, bool keep);
    // The version 2 record, body compressed. A pack without a chart style
    // stores a default one; plot packs without a plot style are left out.
    void write(ZBOutStreamBase& out) const;
    // Reads a record of version 1 or 2: another version sets
    // kZBOSMalformed, a body that does not inflate kZBOSCorruptData, both
    // with the pack unchanged; nothing from a stream in error. Otherwise the
    // name and id are taken, the plot packs deleted, the chart style
    // replaced by the one read and the plot packs read; a plot pack whose
    // plot style cannot be read is deleted, counts are checked against the
    // bytes left (kZBOSMalformed) before anything is allocated, and a
    // failure inside a nested blob is handed to in, where reading stops.
    void read(ZBInStreamBase& in);
    // The chart style's plot-area style; null without a chart style.
    FCPlotAreaStyle* getPlotAreaStyle() const;
    // The size of the chart the looks were made for, twips; false without
    // a chart style.
    bool getChartSize(int32_t* width, int32_t* height) const;

private:
    // The body of the record after the version (and compressed) bytes.
    void readBody(ZBInStreamBase& in);
};

// Reduces a plot-area style to what a pack keeps: every series style reset
// (FCSeriesStyle::reset), then the number formats of the four axes.
void fcResetPackPlotArea(FCPlotAreaStyle* area);

// The factor by which looks made for the chart of plotPack's chart pack
// scale onto the chart of owner: min(own width / pack width, own height /
// pack height) in single precision. A side that either chart lacks (no
// chart style, a size not above 0) gives 1 for that side.
float fcPackSizeRatio(FCPlotAreaStyle const* owner, FCPlotPack const* plotPack);

#endif
