// FCChartAreaStyle: the complete description of one chart: identity, movie
// settings, page layout, background and border, the six texts, the number
// format and, owned, the title, legend and plot-area styles and the
// annotations. It is the body of every style file; its record fans out to
// the record of every element style.
//
// The record (little-endian), version 12 (written):
//   version 4, name (wide string record), identifier 16, width 4, height 4,
//   frame rate 4 (IEEE single bits), protect 1, looping 1, compress 1,
//   hold time 4 (single), loop kind 4, fade time 4 (single), animate 1,
//   the fill record, the border record, margins, legend space, title space
//   and plot insets (left, right, top, bottom each), title gap, legend gap
//   (18 x 4), title, subtitle and the axis titles of slots 0-3 (six masked
//   string records), the number format record (after retainLocales), the
//   title, legend and plot-area style records and the annotation list.
// Version 11 is the same without the animate byte (animate 1).
//
// Versions 1 to 10 stored: width, height, frame rate; protect (2+);
// looping (6+); compress (9+); hold time, loop kind (3 read as 2), fade
// time; the fill; the border (4+); margins and the two gaps (3+);
// decimal and thousands separators (5-9); an old locale block, read and
// dropped (7-9); the number format record (10); the title, legend and
// plot-area style records. What they lack takes: protect 1, looping 1,
// compress 0, animate 1, border width halved for 1-7 (a default border of
// 20 reads as 10), spaces, insets and texts empty, no annotations, no name
// and a zero identifier.
//
// The look record (no version word): width, height, frame rate, looping,
// margins to legend gap (18 x 4), fill, border, number format, hold time,
// loop kind, fade time, animate.
#ifndef KLV_CHART_DOCUMENT_CHART_AREA_STYLE_H
#define KLV_CHART_DOCUMENT_CHART_AREA_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"

class FCAnnotsList;
class FCChartPack;
class FCColorXForm;
class FCFontList;
class FCLegendStyle;
class FCPlotAreaStyle;
class FCTitleStyle;
class FGLib;
class ZBInStreamBase;
class ZBNumberPrinterParams;
class ZBOutStreamBase;

// Sizes of a chart, twips.
constexpr int32_t kFCMinChartSide = 320;
constexpr int32_t kFCMaxChartSide = 160000;
// The largest side a movie takes, twips.
constexpr int32_t kFCMaxMovieSide = 57600;

// Frame rates a chart style keeps, frames per second.
constexpr float kFCMinFrameRate = 0.01f;
constexpr float kFCMaxFrameRate = 120.0f;

class FCChartAreaStyle {
public:
    // Four sides of a space, twips.
    struct Sides {
        int32_t left;
        int32_t right;
        int32_t top;
        int32_t bottom;

        Sides() : left(0), right(0), top(0), bottom(0) {}
        explicit Sides(int32_t all) : left(all), right(all), top(all), bottom(all) {}
    };

    // Loop kinds.
    enum LoopKind { kLoopNoCover = 1, kLoopFadeCover = 2 };

    // Axis title slots.
    static constexpr int kAxisTitleCount = 4;

    int32_t reserved;                    // not used by any operation; 0
    FCGuid identifier;                   // identity of the style; zero
    ZBStringW name;                      // empty
    int32_t width;                       // chart width, twips; 12000
    int32_t height;                      // chart height, twips; 6000
    float frameRate;                     // frames per second of the movie; 40.0
    bool protect;                        // movie protect setting; true
    bool looping;                        // the movie plays again after its end; false
    bool compress;                       // movie written zlib-compressed; true
    Sides margins;                       // free space between chart edge and content, twips; 400 each
    Sides legendSpace;                   // space the legend takes, recorded by the layout, twips; 0
    Sides titleSpace;                    // space the title takes, recorded by the layout, twips; 0
    Sides plotInsets;                    // further insets of the plot area, twips; 0
    int32_t titleGap;                    // gap between title and the rest, twips; 200
    int32_t legendGap;                   // gap between legend and plot area, twips; 400
    FCFillStyle fill;                    // chart background; solid opaque white
    FCLineStyle border;                  // chart outline; on, opaque black, 20 twips
    ZBStringW title;                     // chart title; empty
    ZBStringW subtitle;                  // chart subtitle; empty
    ZBStringW axisTitles[kAxisTitleCount]; // 0 primary vertical, 1 secondary vertical,
                                         //   2 primary horizontal, 3 secondary horizontal; empty
    float holdTime;                      // seconds the finished chart stays before a loop; 4.0
    int32_t loopKind;                    // a LoopKind; kLoopFadeCover
    float fadeTime;                      // length of the cover fade, seconds; 1.0
    bool animate;                        // elements animate in the movie; true
    ZBNumberPrinterParams* numberFormat; // separators and locale data of the numbers; owned
    FCTitleStyle* titleStyle;            // owned
    FCLegendStyle* legendStyle;          // owned
    FCPlotAreaStyle* plotAreaStyle;      // owned; its chartStyle is this style
    FCAnnotsList* annotations;           // owned; empty

    // The defaults above. Members that cannot be made for lack of memory
    // stay null (callers of a fresh style check isComplete).
    FCChartAreaStyle();
    // Deletes the element styles, the annotations and the number format.
    ~FCChartAreaStyle();

    FCChartAreaStyle(FCChartAreaStyle const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // True when every owned member exists.
    bool isComplete() const;

    // Copies identifier, name, size, frame rate, the three movie flags,
    // margins to legend gap, fill, border, hold time, loop kind, fade
    // time, animate and the element styles and annotations by their own
    // copies; not the texts nor the number format.
    FCChartAreaStyle& operator=(FCChartAreaStyle const& other);

    // The size becomes (w, h) held to 320 .. 160000 twips with the aspect
    // kept when a side passes the maximum; a side not above 0 counts as
    // 320. With scale, the layout fields, the border and the element styles
    // scale by fcGetSizeScale(old, new).
    void setSize(int32_t w, int32_t h, bool scale);
    // The layout fields, the border and the element styles (their texts,
    // gaps and lines) scaled by factor, the size kept: the chart laid out
    // as at a smaller (below 1) size in its own frame.
    void scaleContents(float factor);
    // Limits the size to a movie's (fcClampMovieSize): null when the size
    // stays as it is; otherwise a copy made before (texts and number
    // format at their defaults, owned by the caller) for restoring with
    // operator=, this style resized with scaling.
    FCChartAreaStyle* clampToMaxMovieSize();
    // The rate held to 0.01 .. 120 (not a number: 120).
    void setFrameRate(float rate);

    // Axis title of slot 0-3; another slot gives slot 0.
    ZBStringW& getAxisTitle(int slot);
    // Slot 0-3 takes text; another slot does nothing.
    void setAxisTitle(int slot, ZBStringW const& text);
    void clearAxisTitle(int slot);
    // Title and subtitle become empty.
    void clearTitles();
    // All six texts become empty.
    void clearTexts();
    // Exchanges slots 0 and 2, 1 and 3.
    void swapAxisTitles();

    // Prepares fill, border (when on), the element styles and every
    // annotation for drawing into lib's scene.
    void prepare(FGLib* lib);
    void applyColorXForm(FCColorXForm* xform);
    // The fonts of the title, legend and plot-area styles and of every
    // annotation; onlyUsed passes on.
    void collectFonts(FCFontList& fonts, bool onlyUsed) const;
    // The picture indices of the fill, the element styles and every
    // annotation.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // Drops from the number format every locale's data that the plot-area
    // style does not use.
    void retainLocales();
    // 0 when the legend's visible flag is already show; otherwise sets it
    // and returns 1. Hiding a legend with an offset moves its space into
    // the plot insets and clears space and offsets.
    int setLegendVisible(bool show);
    bool hasPlotInsets() const;
    void clearPlotInsets();
    void clearAnnotations();

    // The version 12 record.
    void write(ZBOutStreamBase& out);
    // Reads a record of version 1 to 12 (see above). Nothing is read from
    // a stream in error; another version sets kZBOSMalformed (unless a
    // status is there) and nothing else is read. The size and frame rate
    // read are held as setSize and setFrameRate hold them. What was read
    // stays when the stream fails later; the caller decides by its status.
    void read(ZBInStreamBase& in);
    // The look record.
    void writeLook(ZBOutStreamBase& out) const;
    // Reads a look record, storing what it reads without limits; nothing on
    // a stream in error.
    void readLook(ZBInStreamBase& in);

    // Sets up plot styles for series first .. first + count - 1 from a
    // chart type and sub-type of the chart gallery (composite types 8 and
    // 9 make column, line, area or bar plots together). Once the series
    // styles exist, a given pack's look is taken (copyStyle).
    void applyChartType(int32_t chartType, int32_t subType, int first, int count, FCChartPack const* pack = nullptr);

    // --- Style packs (chart_area_packs.cpp) ---

    // Takes a chart pack's identifier and name and its chart look: the
    // layout fields (margins to legend gap), fill, border, hold time, loop
    // kind, fade time and animate, and the looks of title, legend, plot
    // area and annotations (FCPlotAreaStyle::copyStyle with the pack). A
    // look made for another size is taken from a copy resized to this one
    // with its contents scaled. Texts, size, frame rate and movie flags
    // stay. Nothing without a pack; only identifier and name from a pack
    // without a chart style.
    void copyStyle(FCChartPack const* pack);

private:
    // Margins to legend gap, in record order.
    void layoutFields(int32_t* fields[18]);
    void readOld(ZBInStreamBase& in, int32_t version);
    void readCurrent(ZBInStreamBase& in, int32_t version);
    void readElementStyles(ZBInStreamBase& in);
};

// min(to.x / from.x, to.y / from.y) in single precision.
float fcGetSizeScale(FGPoint from, FGPoint to);
// 0 for 0, else the integer part of log10 |value| moved away from zero
// (exact powers of ten stay exact).
int fcDecimalExponent(double value);
// 10 to the power x, with x below -300 taken as -300.
double fcPow10(double x);
// The size (w, h) in twips held to a chart's limits as setSize holds it:
// 320 .. 160000 each way, the aspect kept when a side passes the maximum, a
// side not above 0 counting as 320.
FGPoint fcClampChartSize(int32_t w, int32_t h);
// The size (w, h) in twips of a chart held to a movie's limits: 57600
// twips each way with the aspect kept, then to a chart's (fcClampChartSize);
// (w, h) itself when the limit leaves it in the same whole pixels.
FGPoint fcClampMovieSize(int32_t w, int32_t h);

#endif
