// FCPlotAreaStyle: the appearance record of the plot area and the owner of
// everything that describes the plots: the plot styles (one per plot, each
// naming the data series it draws), the series styles (one per data series,
// indexed by series index), the trend lines, the two grid-line styles and
// the four axis styles, with the plot area's own border, fill and fade-in.
// The chart-area style holds one and sets chartStyle to itself; through it
// the plot-area style reaches the chart's number format and locale.
//
// The record (little-endian), version 3:
//    1  version 4
//    2  border (line record), fill (fill record)
//    4  series count 4: n = the smaller of the number of series styles and
//       1 + the highest series index any plot style names (1 when none)
//    5  n series style records
//    6  plot count 4, then per plot style its type 4 and its record
//    8  the trend list record
//    9  the two grid-line records, then the axis records hAxis1, hAxis2,
//       vAxis1, vAxis2
//   15  animStart 4, animEnd 4 (IEEE single bits), animKind 4
// Version 2 has the same layout; its label contents are of an older kind
// and are converted. Version 1 holds older series style records, no trend
// list, and is converted (plot_area_record.cpp).
//
// The look record, without a version word: border, fill, animStart,
// animEnd, animKind.
#ifndef KLV_CHART_LAYOUT_PLOT_AREA_STYLE_H
#define KLV_CHART_LAYOUT_PLOT_AREA_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/grid_line_style.h"
#include "chart/styles/line_style.h"

class FCChartAreaStyle;
class FCChartPack;
class FCColorXForm;
class FCFontList;
class FCPlotPack;
class FCPlotStyle;
class FCSeriesPack;
class FCSeriesStyle;
class FCTrendStyleList;
class FGLib;
class ZBInStreamBase;
class ZBNumberPrinterParams;
class ZBOutStreamBase;

class FCPlotAreaStyle {
public:
    FCChartAreaStyle* chartStyle;          // the owning chart style, set by it; gives the chart's
                                           //   locale; not owned; null
    FCLineStyle border;                    // border of the plot-area rectangle; on, black, 20 twips
    FCFillStyle fill;                      // fill of the rectangle; none
    FCGridLineStyle gridLines[2];          // lines at the horizontal axis' ticks (first) and the vertical
                                           //   axis' ticks (second, major and minor lines off)
    FCAxisStyle vAxis1Style;               // primary vertical axis
    FCAxisStyle vAxis2Style;               // secondary vertical axis
    FCAxisStyle hAxis1Style;               // primary horizontal axis
    FCAxisStyle hAxis2Style;               // secondary horizontal axis
    int32_t animKind;                      // 1 none, 2 fade in of background and grid lines; 1
    float animStart;                       // start of the fade, seconds; 0
    float animEnd;                         // end of the fade, seconds; 0.25
    // Series style of each series index; owned, except those a trend line
    // lends for a chart build; null entries allowed. Entries that
    // ensureSeriesStyles fills with what would be an unchanged copy of an
    // entry hold that entry's style instead (its shareCount counts the
    // extra holders): read through any entry, but write one series' style
    // only through ownSeriesStyle. A walk that changes every entry alike
    // (prepare, applyColorXForm, scale) reaches each style once.
    ZBTArray<FCSeriesStyle*> seriesStyles;
    int32_t baseSeriesCount;               // series styles that came from the style file or pack; new
                                           //   series styles cycle through these; 0
    ZBTArray<FCPlotStyle*> plotStyles;     // the plot styles in plot order; owned; no null entries
    FCTrendStyleList* trends;              // trend lines of the series; owned; made by the constructor,
                                           //   null only when memory ran out (then no trend lines)

    // The defaults above.
    FCPlotAreaStyle();
    // Deletes every plot style and every series style it owns, then the
    // trend list.
    ~FCPlotAreaStyle();

    // The defaults, then operator=.
    FCPlotAreaStyle(FCPlotAreaStyle const& other);
    // Full copy: border, fill, grid lines, axes, animation and
    // baseSeriesCount; the series styles, plot styles and trend lines are
    // deleted and replaced by new copies owned here (a null series entry
    // stays null; an entry that cannot be made is null, a plot style or
    // trend that cannot be made is left out; every series entry gets a
    // copy of its own). chartStyle stays.
    FCPlotAreaStyle& operator=(FCPlotAreaStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The chart's number-format parameters, reached through chartStyle;
    // null while there is no chart style.
    ZBNumberPrinterParams* getNumberFormat() const;
    // The chart's size, twips, reached through chartStyle; false while there
    // is no chart style.
    bool getChartSize(int32_t* width, int32_t* height) const;
    // The chart's locale identifier; 0 (no locale) while there is no chart
    // style.
    int32_t getLocale() const;

    // --- Whole-record operations, each walking the members in order ---

    // The border when it is on, the fill, the axes hAxis1, hAxis2, vAxis1,
    // vAxis2, both grid lines, every plot style, every series style.
    void prepare(FGLib* lib);
    // The plot area's fade when it has one, widened by the times of every
    // axis in use (hAxis1, hAxis2, vAxis1, vAxis2) and of every plot style
    // that animates. False, nothing written, when none animates.
    bool getAnimTimes(float* start, float* end) const;
    // Border, fill, grid lines, axes, series styles, plot styles, trends.
    void applyColorXForm(FCColorXForm& xform);
    // Border, grid lines, axes, series styles, plot styles, trends; the
    // fill is not scaled.
    void scale(float factor);
    // With onlyShown the axes in use ask for their shown fonts only, the
    // others are skipped; without it all four give both fonts. Then every
    // series style, plot style and trend.
    void collectFonts(FCFontList& fonts, bool onlyShown) const;
    // The fill, every series style, plot style and trend.
    void collectBitmaps(ZBTArray<int>& ids) const;
    // The locales of the number formats of vAxis1, vAxis2, hAxis1, hAxis2,
    // each once, then those of every series style.
    void collectLocales(ZBTArray<int>& locales) const;

    // --- Lookups; null or false when nothing matches ---

    FCPlotStyle* findPlotStyleBySeries(int series) const;
    // findPlotStyleBySeries of every series 0 .. count - 1 in one walk over
    // the plot styles: holders gets count entries (null for a series no
    // plot style lists). False, holders empty, when memory runs out.
    bool mapSeriesToPlotStyles(int count, ZBTArray<FCPlotStyle*>& holders) const;
    FCPlotStyle* findPlotStyleByType(int32_t type) const;
    FCPlotStyle* findPlotStyleByTypeAndAxis(int32_t type, bool onSecondaryAxis) const;
    // Among the leading run of plot styles of the chart type's plot type
    // (null when the first plot style is of another type): for a stacked
    // sub-type the first that stacks (plain or to 100 %), else the first
    // that does not.
    FCPlotStyle* findPlotStyleForChartType(int32_t chartType, int32_t subType) const;
    // True with no plot style or only pie styles.
    bool isPieOnly() const;
    // True when some plot style is not a pie style.
    bool hasNonPiePlot() const;
    // The series style of the trend line of that source series, or null.
    FCSeriesStyle* getTrendSeriesStyle(int series) const;
    // The series style of trend line i; null when i names no trend line.
    FCSeriesStyle* getTrendStyleSeriesStyle(int i) const;

    // --- Changes ---

    // Appends series to the first generated plot style of that type and
    // axis, or to a new one (generated, on that axis) appended to the
    // list. Returns the plot style; null when the series or the new style
    // cannot be stored (a new style is then deleted).
    FCPlotStyle* addGeneratedSeries(int series, bool onSecondaryAxis, int32_t type);
    // Deletes every generated plot style, first nulling the series-style
    // entries of its series (lent by trend lines, not deleted); then drops
    // trailing null series-style entries (freeing the list when none
    // remains).
    void removeGeneratedPlots();
    // Moves series to the first plot style of the same type on the other
    // axis, made as a copy of its holder without series when there is none;
    // a holder left without series is deleted. False, nothing changed, for
    // a negative series, no holder, a holder without axes, a holder already
    // on that axis, or when a list cannot grow.
    bool moveSeriesToAxis(int series, bool onSecondaryAxis);
    // Takes style out of the list (not deleted).
    void detachPlotStyle(FCPlotStyle* style);
    // Delete every entry and free the list.
    void clearPlotStyles();
    void clearSeriesStyles();
    // Empties the series list of every plot style.
    void clearPlotSeries();
    // Deletes the entry at index (when not null; a shared style only loses
    // a holder) and closes the gap; other indices change nothing.
    void removeSeriesStyle(int index);
    // Appends series styles until there are count: the first into an empty
    // list is fresh, the others copy an entry (the predecessor below
    // baseSeriesCount, then cycling through the first baseSeriesCount),
    // dropping their per-value looks unless they vary colours. Where that
    // copy would equal its source (no per-value looks to drop, or varying
    // colours; a source of this list that no trend line lends), the new
    // entry shares the source's style; a source whose copy drops looks is
    // copied once per call, later entries of the same source sharing that
    // copy. Stops when one cannot be made or stored.
    void ensureSeriesStyles(int count);
    // The series style at index, ready to be written for that series
    // alone: a shared style is first replaced at index by a copy of its
    // own. Null for an index outside the list, a null entry, or when the
    // copy cannot be made (the entry then still shares).
    FCSeriesStyle* ownSeriesStyle(int index);
    // Stores the label and marker intervals that a plot computed for
    // series index into style, the style it draws that series with. When a
    // value changes and style is shared by the entry at index of its
    // owner's list, that entry is first made its own (ownSeriesStyle).
    // Returns the style to go on with: style, or the own copy now at index;
    // style, nothing stored, when the copy cannot be made or a shared style
    // is not the entry at index.
    static FCSeriesStyle* storeIntervals(FCSeriesStyle* style, int index, int32_t labelInterval,
                                         int32_t markerInterval);

    // --- Style packs (plot_area_packs.cpp) ---

    // Takes the look of a chart pack: border, fill, grid lines and axes by
    // their look copies from packStyle (the pack's plot-area style, resized
    // to this chart), the secondary axes then not enabled, baseSeriesCount
    // the number of series styles, the animation. Each plot style with a
    // plot pack of its type in pack takes that pack's plot look, and the
    // series at position j of its list the series pack j mod n (pie series
    // with varying colours, other series without).
    void copyStyle(FCChartPack const* pack, FCPlotAreaStyle const& packStyle);
    // The first series pack of plotPack whose id no series style carries;
    // null without a plot pack, without series packs, or when every pack is
    // in use.
    FCSeriesPack* findUnusedSeriesPack(FCPlotPack const* plotPack) const;

    // --- The record (plot_area_record.cpp) ---

    // The version 3 record. Missing series styles among the first n are
    // written as fresh ones.
    void write(ZBOutStreamBase& out) const;
    // Versions 1 to 3 into this object. Nothing on a stream in error;
    // otherwise the series and plot styles are deleted first; another
    // version sets kZBOSMalformed (unless a status is there) and reads
    // nothing more. Reading stops at the first field that fails.
    void read(ZBInStreamBase& in);
    // Border, fill, animStart, animEnd, animKind.
    void writeLook(ZBOutStreamBase& out) const;
    // The look record; nothing on a stream in error; start and end swapped
    // when out of order.
    void readLook(ZBInStreamBase& in);

    // True when style is the series style of one of the trend lines (lent
    // for a chart build, which sets its trendIndex; never deleted through
    // the series-style list).
    bool isTrendSeriesStyle(FCSeriesStyle const* style) const;

private:
    // Deletes a series-style entry unless a trend line owns it or another
    // entry still holds it (then it loses one holder).
    void disposeSeriesStyle(FCSeriesStyle* style);
    // Whether a copy of the entry at source, made by ensureSeriesStyles,
    // would equal it, so that the new entry may hold it.
    bool isShareableSource(FCSeriesStyle const* source) const;
    // The version 2 and 3 body after the version word.
    void readCurrent(ZBInStreamBase& in, int32_t version);
    // The version 1 body after the version word.
    void readVersion1(ZBInStreamBase& in);
    // Reads the plot count and the plot styles; false when reading stopped.
    bool readPlotStyles(ZBInStreamBase& in);
    // The two grid-line and four axis records; false when reading stopped.
    bool readGridAndAxes(ZBInStreamBase& in);
    // Label contents of older records into today's bits.
    void convertLabels();
};

#endif
