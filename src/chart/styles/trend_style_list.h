// FCTrendStyleList: the trend lines of a chart and the animation all of
// them share. The plot-area style owns one and stores it after its plot
// styles. At each chart build it turns its trend lines into generated data
// series, each drawn by a generated line or XY plot style with the list's
// animation, and lends each trend's series style to the plot-area style as
// the style of the new series.
//
// The record (little-endian), version 1:
//   version 4, anim 4, animStart 4, animEnd 4 (IEEE single bits),
//   overlap 4, count 4, then that many trend style records.
#ifndef KLV_CHART_STYLES_TREND_STYLE_LIST_H
#define KLV_CHART_STYLES_TREND_STYLE_LIST_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/trend_style.h"

class FCData;
class FCFontList;
class FCPlotAreaStyle;
class FCPlotStyle;
class FCSeriesStyle;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCTrendStyleList {
public:
    FCPlotAreaStyle* owner;         // handed to every trend style made here; not owned, not stored
    ZBTArray<FCTrendStyle*> trends; // the trend lines in order; owned; never null entries
    int32_t anim;                   // animation kind of the generated plots, 1 none; 2
    float animStart;                // seconds; 1.0
    float animEnd;                  // seconds (a time, not a duration); 3.0
    int32_t overlap;                // overlap of successive series' animations, percent; 75

    // The defaults above.
    explicit FCTrendStyleList(FCPlotAreaStyle* owner = nullptr);
    // Destroys every trend style.
    virtual ~FCTrendStyleList();

    FCTrendStyleList(FCTrendStyleList const&) = delete;
    FCTrendStyleList& operator=(FCTrendStyleList const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Destroy every trend style and free the list. A series style the owner
    // still holds as lent is taken out of the owner's list first.
    void clear();
    void deleteAll() { clear(); }
    // Appends a trend style (the list then owns it) and returns its index.
    // -1 for null, and -1 when the list cannot grow: the caller keeps it.
    int add(FCTrendStyle* trend);
    // Destroys the trend at index and closes the gap; other indices do
    // nothing.
    void removeAt(int index);
    // The first trend of that source series, or null.
    FCTrendStyle* findBySeries(int series) const;

    int32_t getAnim() const { return anim; }
    void setAnim(int32_t kind) { anim = kind; }
    bool hasAnim() const { return anim != 1; }
    // "None", "Appear", "Draw", "Horizontal Scale", "Vertical Scale", "From
    // Bottom", "From Top" for kinds 1-7; empty for others.
    ZBStringW getAnimName(int32_t kind) const;
    // True for kinds 2 and 4 to 7.
    bool animNeedsOverlap(int32_t kind) const;
    int32_t getLastAnimIndex() const { return 7; }

    // Every trend style's fonts.
    void collectFonts(FCFontList& fonts) const;
    // Destroys the trends whose series no plot style of the owner holds, or
    // whose plot style takes no trend (fcPlotStyleAllowsTrend); the others
    // keep their order.
    void removeInvalid();
    // Appends one generated series per trend that fits to data, each given
    // to a generated line plot style (XY when the source takes X values) of
    // the source's axis with the list's animation, and lends the trend's
    // series style (error bars hidden, trendIndex set) to the owner as the
    // style of that series. Series styles beyond the data's series are
    // deleted first. Returns the number of series added; the chart build
    // removes that many again after drawing.
    int buildTrendSeries(FCData* data);

    void write(ZBOutStreamBase& out) const;
    // Nothing on a stream in error; otherwise the trends are destroyed
    // first. Version 1 only (else kZBOSMalformed unless a status is there).
    // A count beyond the bytes left sets kZBOSMalformed; reading stops at
    // the first trend that fails, which is not kept.
    void read(ZBInStreamBase& in);

private:
    // Takes the trend's lent series style out of the owner's list, then
    // destroys the trend.
    void destroy(FCTrendStyle* trend);
};

// 1 when the plot style exists, is a column, line, XY, area or bubble
// style and does not stack its series; else 0.
int fcPlotStyleAllowsTrend(FCPlotStyle* style);

#endif
