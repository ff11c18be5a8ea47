// What a table's chart will cost, estimated before its series are made, and
// the rule that refuses a table whose chart would take the run past its
// bounds (500 MB and 10 s for any input of at most 10 MB).
//
// A table's given values cost what the README's figures per value say, as
// they do in a chart of few series; what a table's shape adds is its series
// (each with its style, legend entry, shapes and labels, whatever its
// values) and its values that no cell gives (empty cells, and those a short
// line lacks up to the longest, which the chart holds as missing values).
// The estimate counts those by what draws them and by the output made,
// from one table of costs measured on the release program (table_cost.cpp).
#ifndef KLV_CHART_DOCUMENT_TABLE_COST_H
#define KLV_CHART_DOCUMENT_TABLE_COST_H

#include <cstdint>

#include "base/wide_string.h"

class FCPlotAreaStyle;
class FCPlotStyle;

// What draws a series, as far as its cost goes.
enum FCSeriesDrawing : int {
    kFCDrawColumns,        // columns or bars side by side (also a chart without a style)
    kFCDrawStackedColumns, // columns or bars stacked, plainly or to 100 %
    kFCDrawLines,          // a line (stacked or not)
    kFCDrawAreas,          // an area (stacked or not)
    kFCDrawPieRings,       // a pie, or a ring around the ones before
    kFCDrawXY,             // XY points
    kFCDrawBubbles,        // bubbles
    kFCDrawStock,          // a price line of a stock chart (high-low lines or up-down boxes)
    kFCDrawingCount
};

// The output a chart is made in, as far as its cost goes.
enum FCTableOutput : int {
    kFCOutputPicture,  // PNG, JPEG or BMP
    kFCOutputSvg,      // SVG document
    kFCOutputPdf,      // PDF document
    kFCOutputMovie,    // SWF movie
    kFCOutputCount,
    kFCOutputUnknown = kFCOutputCount // not known when the data are read: the dearest of them
};

// What the references a data source lays over a sheet make of the chart,
// counted without making them (FCRSDataSource::measure).
struct FCTableSize {
    int64_t series = 0;      // series
    int64_t categories = 0;  // categories every line of values runs over
    int64_t valueCount = 0;  // values of the series together: each line of them holds one per category
    int64_t givenValues = 0; // of them, the ones a cell that is not empty gives
    int64_t drawn[kFCDrawingCount] = {};    // series by what draws them
    int64_t labelled[kFCDrawingCount] = {}; // of them, those whose style labels their values
    int64_t barred[kFCDrawingCount] = {};   // of them, those whose style draws error bars
};

// What draws a series of plot (null: the columns a chart without a plot
// style is drawn with).
FCSeriesDrawing fcSeriesDrawing(FCPlotStyle const* plot);
// What the series style of series (an index) of area adds to each of its
// values: labels (*labelled) and error bars (*barred). The style is the one
// the series has, or else the one the build copies for it; both false
// without area or series styles.
void fcSeriesMarks(FCPlotAreaStyle const* area, int series, bool* labelled, bool* barred);

// The estimate of a run that charts a table of size into output: the
// megabytes of memory it holds at its peak and the seconds it takes on
// the machine the costs were measured on, its fixed cost included.
struct FCTableCost {
    double megabytes = 0;
    double seconds = 0;
};
FCTableCost fcTableCost(FCTableSize const& size, FCTableOutput output);

// Why a table of size is not charted into output, for a message ("it makes
// 40000 series, more than the 15000 a pie chart is drawn with as a
// picture"): its estimate passes the bound the costs leave room for. The
// part of the estimate that weighs most is named, with the most of it that
// the bound takes beside the other parts. Empty when it is charted.
ZBStringW fcTableTooLarge(FCTableSize const& size, FCTableOutput output);

#endif
