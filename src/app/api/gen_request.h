// The chart request: everything a chart is made from besides its data, as
// both roads collect it, the batch generator (FCGen holds one, its commands
// fill it) and the command line (filled from its options). One function
// applies a request to a chart's style, one writes the request's record for
// the output cache, and one loads a style file and says what it loaded.
//
// The record is what the output cache compares: its key is computed over
// the bytes and a stored record must equal a new one byte for byte, so its
// layout is a stored format. Version 6, integers 32-bit and doubles 64-bit
// IEEE, all little-endian, flags one byte 0 or 1, strings wide records
// (io/string_records.h) of any length, never read back:
//   version 6; the program's version 00 00 01 04; the build's identity (32
//   bytes, build_identity.h), so that a cache kept across an upgrade never
//   serves a chart that another build drew; the road (1 byte) where the
//   two roads draw the request's chart differently (a movie whose size the
//   roads hold to the movie's limits in another order, fcGenDrawnSize): 1
//   the command line, 2 the batch generator; 0 where they draw it alike,
//   so that the same chart has one name whichever road asked for it;
//   the uniqueness words (2 x 4: 0, or a clock reading while the batch has a
//   failure recorded, so that the record matches no stored one); the format;
//   the width and height in pixels (-1 not set); then only what the
//   format's writer reads (fcGenFormatReads):
//     SWF   animate, protect, compress (1 each), looping, frame rate (4 each,
//           -1 not set);
//     SVG   animate, compress (1 each), and, animated from a style whose
//           hold time is below 0 or not a number, looping (4);
//     JPEG  quality (4);  PNG  level (4);  PDF, BMP and other codes nothing;
//   the style: 0 the built-in default; 1 a file, its path (string), the
//   count (8) and the MD5 digest (16) of the bytes its load read; 2 a style
//   text, its length (4) and bytes;
//   per axis slot 0 to 3 the minimum, maximum and crossing flags, each
//   followed by its double when set; the texts the chart shows: title,
//   subtitle, axis titles of slots 0 to 3 (strings);
//   the category count (4) and texts (strings); the series slot count (4)
//   and per slot 0 (none), or 1, the caption (string) and the X, Y and Z
//   values: a count (4), then per value 1 (missing), 0 and the double, or
//   2 and the double (a date);
//   the colour overrides that colour something (fcGenColorTarget), in the
//   order they were first set: their count (4), then per override the
//   series (4), what it colours (4: -1 the series, -2 its trend line, else
//   a value index) and red, green, blue, alpha (1 each).
// Earlier versions (3 of the batch, 2 of the command line) named the style
// by its file's time and wrote dates as floats; version 4 named no build;
// version 5 named the road of every chart. They match no new record.
#ifndef KLV_APP_API_GEN_REQUEST_H
#define KLV_APP_API_GEN_REQUEST_H

#include <cstdint>

#include "app/api/color_overrides.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/style_fields.h"
#include "scene/geometry.h"

class FCAxisStyle;
class FCChartArea;
class FCChartAreaStyle;
class FCData;
class FCPlotAreaStyle;
class FCRawSheet;
class FCRSDataSource;
class ZBOutStreamBase;

// Output format codes.
constexpr int32_t kFCGenFormatSWF = 1;
constexpr int32_t kFCGenFormatJPEG = 2;
constexpr int32_t kFCGenFormatPNG = 3;
constexpr int32_t kFCGenFormatSVG = 4;
constexpr int32_t kFCGenFormatPDF = 5;
constexpr int32_t kFCGenFormatBMP = 7;

// The roads a request comes by.
constexpr uint8_t kFCGenRoadCommandLine = 1;
constexpr uint8_t kFCGenRoadBatch = 2;

// The version of the request record.
constexpr uint32_t kFCGenRequestRecordVersion = 6;

// What colour override targets: the whole series, its trend line; value
// indices are 0 and up. kFCGenColorNothing: the override colours nothing.
constexpr int32_t kFCGenColorSeries = -1;
constexpr int32_t kFCGenColorTrend = -2;
constexpr int32_t kFCGenColorNothing = -3;

// What the style of a chart was, as its load found it.
struct FCGenStyleIdentity {
    enum Kind : uint8_t {
        kDefault = 0, // the built-in default chart
        kFile = 1,    // a style file
        kText = 2,    // a style text
    };

    Kind kind;                      // kDefault
    ZBStringW path;                 // kFile: the path the file was loaded from
    uint64_t size;                  // kFile: bytes the load read from it; 0
    unsigned char digest[16];       // kFile: their MD5 digest; zeros
    ZBTArray<unsigned char> text;   // kText: the style text's bytes

    FCGenStyleIdentity();
    FCGenStyleIdentity(FCGenStyleIdentity const&) = delete;
    FCGenStyleIdentity& operator=(FCGenStyleIdentity const&) = delete;

    // Back to the built-in default.
    void setDefault();
    // The style text of count bytes; false, the identity unchanged, when
    // memory ran out for their copy.
    bool setText(unsigned char const* bytes, int count);
    // Takes what other says; other is left the default.
    void take(FCGenStyleIdentity& other);
};

class FCGenRequest {
public:
    uint8_t road;                  // kFCGenRoadBatch or kFCGenRoadCommandLine; batch
    int32_t outputFormat;          // output format code; 1 (SWF)
    int32_t jpgQuality;            // 0..100; 85
    int32_t pngCompLevel;          // 0..9; 3
    int32_t width;                 // chart width, pixels, above 0; -1: the style's
    int32_t height;                // chart height, pixels, above 0; -1: the style's
    bool animate;                  // the chart animates; true
    bool protect;                  // the movie's protect flag; true
    bool compress;                 // the output is compressed (SWF, SVG); false
    int32_t looping;               // 0 or 1; -1: the style's
    int32_t frameRate;             // frames per second, 0 and up; -1: the style's
    bool titleSet;                 // false
    ZBStringW title;               // the title when titleSet; empty
    bool subtitleSet;              // false
    ZBStringW subtitle;            // empty
    bool axisTitleSet[4];          // by axis slot; false
    ZBStringW axisTitle[4];        // by axis slot; empty
    bool axisMinSet[4];            // by axis slot; false
    bool axisMaxSet[4];
    bool axisCrossSet[4];
    double axisMin[4];             // 0.0
    double axisMax[4];             // 100.0
    double axisCross[4];           // 0.0
    FCGenColorOverrides seriesValueColors; // one per pair, in the order pairs were first set
    FCGenStyleIdentity style;      // the style the chart is drawn with
    FGPoint styleSize;             // the size in twips of that style as loaded where the chart's style
                                   //   takes the request's size (the command line); (0, 0): the style the
                                   //   record is written with is the style as loaded (the batch)

    // The defaults above.
    FCGenRequest();
    FCGenRequest(FCGenRequest const&) = delete;
    FCGenRequest& operator=(FCGenRequest const&) = delete;
};

// The chart's size in twips under the request: its width and height times
// 20 where set, else the size given in twipsX and twipsY. Computed in 64
// bits; when a side passes 2^31 - 1 both are scaled down by one ratio, so
// that the aspect survives for the chart's size limits that follow.
void fcGenRequestSize(FCGenRequest const& request, int32_t& twipsX, int32_t& twipsY);
// The size in twips of the request's chart as its road draws it, from a
// style of w x h twips as loaded: the request's width and height where set
// (fcGenRequestSize), held to the chart limits (fcClampChartSize), and for
// a movie to the movie's (fcClampMovieSize): on the command line after the
// request's size, in the batch before it, so that the batch holds only the
// style's own size to the movie's limits. The roads' drawing takes these
// steps in this order; the HTML tag of a cached chart and the batch's error
// chart take their size from here.
FGPoint fcGenDrawnSize(FCGenRequest const& request, int32_t w, int32_t h);
// The same as road draws it, whichever road the request came by.
FGPoint fcGenDrawnSizeOn(uint8_t road, FCGenRequest const& request, int32_t w, int32_t h);

// The axis style of a slot (0 first vertical, 1 second vertical, 2 first
// horizontal, 3 second horizontal axis), by name; null for another slot.
FCAxisStyle* fcGenAxisStyleOfSlot(FCPlotAreaStyle& plots, int slot);
FCAxisStyle const* fcGenAxisStyleOfSlot(FCPlotAreaStyle const& plots, int slot);

// What colour override c colours in a chart of data drawn with the style as
// loaded: kFCGenColorSeries, kFCGenColorTrend, a value index, or
// kFCGenColorNothing for a series the data does not have, a series style
// the style leaves empty, a trend line the style does not draw, or a value
// index at or past values (the most values of a category list or of any
// series' X, Y or Z values, fcGenValuesCount).
int32_t fcGenColorTarget(FCGenColorOverride const& c, FCPlotAreaStyle const& loaded, FCData const& data,
                         int values);
// The most of data's category count and every series' X, Y and Z value
// counts.
int fcGenValuesCount(FCData const& data);

// Applies the request to style, the chart area's working style: with data,
// first the colour overrides that colour something (each series coloured
// gets a series style of its own; for that, each series of data must have
// a plot style holding it and a series style), decided on loaded, the
// style as loaded; then the texts, the axis bounds (flags only turned on),
// the size (scaling the contents), the frame rate, looping where set, and
// the protect, compress and animate flags. False when memory ran out for a
// series style or for the map of the series' plot styles, the style then
// coloured in part.
bool fcGenApplyRequest(FCGenRequest const& request, FCChartAreaStyle& style, FCChartAreaStyle const* loaded,
                       FCData const* data);

// The settings the writer of format reads, as the record holds them.
struct FCGenFormatReads {
    bool movieFlags;  // animate, protect, compress, looping, frame rate (SWF)
    bool animate;     // animate (SVG)
    bool compress;    // compress (SVG)
    bool looping;     // looping (an animated SVG whose style's hold time is below 0 or not a number)
    bool jpgQuality;  // JPEG
    bool pngCompLevel; // PNG
};
// What the request's format reads, with style the style as loaded.
FCGenFormatReads fcGenFormatReads(FCGenRequest const& request, FCChartAreaStyle const* style);

// Writes the record of the request to out (through a typed stream in front
// of it; out stays open): the layout above, with unique as the uniqueness
// words, the texts the chart shows (the request's where set, else style's),
// the settings the format reads, the data (none when null) and the colour
// overrides that colour something in it. style is the style as loaded
// (null: no texts, no colours).
void fcGenWriteRequestRecord(ZBOutStreamBase& out, FCGenRequest const& request, FCChartAreaStyle const* style,
                             FCData const* data, uint64_t unique);

// Loads the style file at path as fcLoadStyleFile does (area, sheet and
// source as there, each may be null) and, when it loaded, gives identity
// (when given) the path and the count and digest of the bytes the load
// read: taken at the load, never from the file again. kFCStyleCannotOpen
// when the file cannot be opened, else the reader's result.
int fcGenLoadStyleFile(ZBStringW const& path, FCChartArea** area, FCRawSheet** sheet, FCRSDataSource** source,
                       FCGenStyleIdentity* identity);

#endif
