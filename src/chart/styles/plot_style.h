// FCPlotStyle: how one plot of a chart draws its series: which series it
// takes (indices into FCData::series), which axes it uses, and when it
// animates. It is the abstract base of the seven plot style kinds, one per
// plot type; the plot-area style owns a list of them and stores each as its
// plot type word followed by the kind's record, whose first part is the base
// record written here.
#ifndef KLV_CHART_STYLES_PLOT_STYLE_H
#define KLV_CHART_STYLES_PLOT_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"

class FCColorXForm;
class FCData;
class FCDataSeries;
class FCFontList;
class FCPlotAreaStyle;
class FGLib;
class ZBInStreamBase;
class ZBOutStreamBase;

// Plot types: one code for plot styles, plot builders, value styles and the
// data preparation.
constexpr int32_t kFCPlotColumn = 1;
constexpr int32_t kFCPlotLine = 2; // also stock
constexpr int32_t kFCPlotPie = 3;
constexpr int32_t kFCPlotBar = 4;
constexpr int32_t kFCPlotXY = 5;
constexpr int32_t kFCPlotArea = 6;
constexpr int32_t kFCPlotBubble = 7;

// The animation kind that means no animation.
constexpr int32_t kFCAnimNone = 1;

class FCPlotStyle {
public:
    int32_t plotType;               // plot type code, fixed for the object's life
    FCPlotAreaStyle* owner;         // the plot-area style holding this style; not owned
    ZBTArray<int> seriesIndices;    // the series of this plot (indices into FCData::series), in drawing order
    bool secondaryAxis;             // the value axis is the secondary one; stored
    // Capability flags: set by each kind's constructor, neither copied nor
    // stored.
    bool legendBox;                 // the legend sample is a box (else a short line)
    bool legendBoxEffect;           // the box is drawn as the value style's frame with its effect
    bool valuesVertical;            // values along the vertical axis (false for bars)
    bool numericHorizontal;         // the horizontal axis holds X numbers, not categories
    bool usesHorizontalAxis;        // the plot needs a horizontal axis
    bool usesVerticalAxis;          // the plot needs a vertical axis
    bool inLegend;                  // the series appear in the legend
    bool legendByValue;             // as the only plot, the legend lists the categories
    bool usesXValues;               // the series take X values
    bool usesSizeValues;            // the series take size (Z) values
    bool generated;                 // made for trend-line series, deleted after the build; not stored
    float animStart;                // animation start, seconds; 1.0
    float animEnd;                  // animation end, seconds (a time, not a duration); 3.0
    int32_t overlap;                // percent by which successive elements' animations overlap; 75
    int32_t anim;                   // animation kind; kFCAnimNone here, each kind sets its default

    // The owner and the plot type; the defaults above.
    FCPlotStyle(FCPlotAreaStyle* owner, int32_t plotType);
    // Frees the series index array.
    virtual ~FCPlotStyle();

    FCPlotStyle(FCPlotStyle const&) = delete;
    FCPlotStyle& operator=(FCPlotStyle const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies the secondary-axis flag, the two times, the overlap and the
    // series indices. A kind copies its own members after it, from a
    // source of its own plot type only.
    virtual void copyFrom(FCPlotStyle const& other);
    // Copies the two times and the overlap.
    virtual void copyStyle(FCPlotStyle const& other);
    // Nothing in the base; kinds call copyStyle first.
    virtual void copyLook(FCPlotStyle const& other);
    // Builds the movie-side caches; nothing in the base.
    virtual void prepare(FGLib* lib);
    // Whether animation kind anim staggers the elements (uses the overlap).
    virtual bool animNeedsOverlap(int32_t anim) const = 0;
    // The highest animation kind.
    virtual int32_t getLastAnimIndex() const = 0;
    // The name of kind anim, empty outside 1 .. getLastAnimIndex().
    virtual ZBStringW getAnimName(int32_t anim) const = 0;
    virtual int32_t getAnim() const = 0;
    virtual void setAnim(int32_t anim) = 0;
    // True when the animation kind is not kFCAnimNone.
    virtual bool hasAnim() const = 0;
    // Whether the plot stacks its series, and to 100 %; both false here.
    virtual void getStacked(bool* stacked, bool* percent) const;
    virtual void applyColorXForm(FCColorXForm* xform);
    virtual void scale(float factor);
    virtual void collectFonts(FCFontList* fonts);
    virtual void collectBitmaps(ZBTArray<int>* bitmaps);
    // The base record, version 2 (see plot_style.cpp).
    virtual void write(ZBOutStreamBase& out) const;
    // Reads base records of versions 1 and 2; another version sets -1001.
    // Nothing is read from a stream in error.
    virtual void read(ZBInStreamBase& in);

    // The list becomes exactly that one index.
    void setSeries(int index);
    // Appends an index.
    void addSeries(int index);
    // Removes the first occurrence; an absent index changes nothing.
    void removeSeries(int index);
    // The series of the i-th listed index; null when i or the index is out
    // of range or the entry is null.
    FCDataSeries* getSeries(FCData* data, int i) const;
    // Empties list, then appends every listed series that exists, in list
    // order.
    void getSeriesList(FCData* data, ZBTArray<FCDataSeries*>* list) const;
    // hasAnim(); only when it is true are *start and *end written.
    bool getAnimTimes(float* start, float* end) const;
    // The plot type as a 32-bit little-endian word, then write.
    void writeWithType(ZBOutStreamBase& out) const;

    // --- Chart sub-types (chart_sub_types.cpp) ---

    // Applies sub-type subType of chart type chartType (0-7; others do
    // nothing) to this style and to the series styles of its series, or of
    // series seriesIndex alone when that is not negative: stacking flags,
    // markers, lines and smoothing, exploded slices, the doughnut hole.
    // Series without a series style in the owner are skipped.
    void applyChartSubType(int32_t chartType, int32_t subType, int seriesIndex);
    // The chart type and sub-type that series seriesIndex shows in this
    // style. False, both -1, when the series has no series style.
    bool getSeriesChartSubType(int seriesIndex, int32_t* chartType, int32_t* subType) const;
    // The answer of the first listed series that has a series style; the
    // sub-type becomes -1 when a later one answers another. Both -1 when no
    // series answers.
    void getChartSubType(int32_t* chartType, int32_t* subType) const;
};

// 1 for the pie plot type, which colours by value, else 0.
int fcIsPiePlotType(int32_t plotType);

// A new style of the kind of plot type type (plot_style_kinds.h): 2 line,
// 3 pie, 4 bar, 5 XY, 6 area, 7 bubble, every other value column. Null when
// memory runs out.
FCPlotStyle* fcCreatePlotStyle(FCPlotAreaStyle* owner, int32_t type);
// Reads a plot type word and the record of that kind into a new style.
// Null when the stream was in error or fails while reading (the style is
// then deleted), or when the style cannot be made (kZBOSMalformed unless a
// status is there).
FCPlotStyle* fcReadPlotStyle(FCPlotAreaStyle* owner, ZBInStreamBase& in);

#endif
