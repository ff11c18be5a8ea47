// The judge of a table's reading: after a data text is read with the
// options a run gives (delimiters, number format, title lines,
// orientation), the same text is read again with each alternative of those
// options, and with the few edits no option makes (a line above the table
// removed, an empty first or last field of every line removed, a first row
// that is a cell short or long set right), and every reading is scored by
// general properties of a table: a first row or column unlike the lines
// beside it, a line unlike every other line, cells where values stand that
// hold words, numbers cut at a separator or glued at spaces, series of one
// value where the chart kind draws series of many, lines that leave a
// series of an XY, bubble or stock chart incomplete, days that break their
// own high and low. The reading of fewest faults wins; the run's own
// reading wins every tie. The judgement says what is wrong with the run's
// reading and which options (and edits) read the table best; the chart is
// drawn from the run's reading whatever the judgement says.
//
// The alternatives are read from the text's first lines (FCTextShape::head),
// so that the judge costs the same for a table of any length; the line
// count of the whole table, its empty lines and, for a pie, its negative
// values come from the loaded sheet.
#ifndef KLV_CHART_DOCUMENT_READING_JUDGE_H
#define KLV_CHART_DOCUMENT_READING_JUDGE_H

#include <cstdint>

#include "base/wide_string.h"

class FCRawSheet;
struct FCTextShape;

// The options a table is read with.
struct FCReading {
    ZBStringW delimiters;          // every character separates fields
    bool merge = false;            // a run of delimiters counts as one
    wchar_t decimalSeparator = L'.';
    wchar_t thousandsSeparator = L' ';
    bool seriesInRows = true;      // orientation
    int32_t titlesInFirstRow = -1; // 1 titles, 0 values, -1 recognised from the data
    int32_t titlesInFirstColumn = -1;
};

// What the chart kind takes from the table.
struct FCChartTakes {
    // The plot type of the chart's first plot (kFCPlot*, plot_style.h); 0
    // when not known. An XY chart takes two lines per series, a bubble
    // chart three; a pie draws each line as a pie or ring.
    int32_t plotType = 0;
    // An area chart whose areas close half a category beyond their first
    // and last values draws one category.
    bool areaOption = false;
    bool stock = false; // the first plot draws stock days (fcIsStockPlot)
};

// The faults a reading can have, in the order a message names them.
enum FCReadingFault : int32_t {
    kFCFaultNone = 0,
    kFCFaultZeroBytes,     // a zero character ended the text early (UTF-16)
    kFCFaultNoData,        // no line holds a field
    kFCFaultCrLines,       // lines end with a carriage return alone: one line
    kFCFaultOneField,      // every line is one field, though each holds another delimiter
    kFCFaultSpaces,        // every line is one field, with spaces between numbers
    kFCFaultLineAbove,     // lines of one cell above a table of several
    kFCFaultShortHeader,   // the first row is a cell short of the rows below it
    kFCFaultLongHeader,    // the first row is a cell longer than the rows below it
    kFCFaultStartDelimiter, // every line starts with a delimiter: an empty first column
    kFCFaultEndDelimiter,  // every line ends with a delimiter: an empty last column
    kFCFaultEmptyLines,    // lines without a value before or inside the table
    kFCFaultSplitQuotes,   // a cell in double quotes split at a delimiter it holds
    kFCFaultCutNumbers,    // numbers read up to a separator they hold
    kFCFaultGluedNumbers,  // numbers whose pieces between spaces are fields
    kFCFaultDottedDates,   // dates written with dots, read as numbers
    kFCFaultTitlesOnly,    // titles and no cell where values stand
    kFCFaultWordValues,    // words and no number where values stand
    kFCFaultTitleRow,      // the first row holds titles and is read as values
    kFCFaultTitleColumn,   // the first column likewise
    kFCFaultOneValue,      // series of one value where the kind draws many
    kFCFaultLoneLines,     // an XY or bubble chart's last series lacks lines
    kFCFaultStockSeries,   // a stock chart of other than four series
    kFCFaultStockOrder,    // the four prices of a stock day break its high and low
    kFCFaultOneCategory,   // an area chart of one category
    kFCFaultNegativeSlices, // a pie of negative values
    kFCFaultCount
};

// An edit of the text that no option makes, which the judgement asks for
// where the best reading needs it.
enum FCReadingEdit : int32_t {
    kFCEditNone = 0,
    kFCEditDropLines = 1,      // remove the first editLines lines
    kFCEditDropFirstField = 2, // remove the empty first field of every line
    kFCEditDropLastField = 3,  // remove the empty last field of every line
    kFCEditDropHeaderCell = 4, // remove the first cell of the first line (a '#')
    kFCEditShiftHeader = 5,    // put a delimiter before the first cell of the first line
};

// A fault and what shows it.
struct FCFaultSeen {
    int32_t fault = kFCFaultNone; // kFCFault*
    // The first cell text that shows it (a line's text for a line above or
    // for lines of one field), the cell that closes a split quote.
    ZBStringW sample;
    ZBStringW sampleEnd;
    double value = 0;        // the number the sample is read as
    bool textSample = false; // the sample reads as a text, not as a number
    // Empty lines: the first one's number (from 1) and their count, and
    // what the first holds (kFCLine*, raw_sheet.h); lines above: their
    // count; series of one value, lone lines, stock series: the lines of
    // values; stock order: the days that break their high and low.
    int32_t line = 0;
    int32_t count = 0;
    int32_t lineForm = 0;
    bool lineText = false; // empty lines: one of them holds white space or delimiters
};

// What the judge found.
struct FCJudgement {
    // What is wrong with the run's reading: the first fault the best
    // reading mends, else the fault that stays; none when the run's reading
    // is the best one and has no fault worth a word.
    FCFaultSeen found;
    // A fault of the best reading that no option and no edit mends (none
    // when it has none): no option reads the table.
    FCFaultSeen stays;
    // The reading that reads the table best: the run's own where none
    // reads it better. Its title flags are 1 or 0 where the best reading
    // needs them other than the run recognises or gives them, -1 where it
    // leaves them as they are.
    FCReading advice;
    bool delimitersChanged = false; // advice.delimiters and merge differ from the run's
    bool decimalChanged = false;
    bool thousandsChanged = false;
    bool orientationChanged = false;
    // The edit the best reading needs besides the options (kFCEdit*): no
    // option alone reads the table.
    int32_t edit = kFCEditNone;
    int32_t editLines = 0;   // kFCEditDropLines: the lines to remove
    ZBStringW editCell;      // kFCEditDropHeaderCell: the text of the cell to remove
    int32_t perSeries = 1;   // lines of values one series takes (XY 2, bubble 3)
    // The best reading's series and categories.
    int32_t adviceSeries = 0;
    int32_t adviceCategories = 0;
    // A stock chart: the lines (from 0) that hold every day's highest and
    // lowest price in the best reading; -1 where none does.
    int32_t highLine = -1;
    int32_t lowLine = -1;

    // Whether the judgement names an option.
    bool changesOptions() const
    {
        return delimitersChanged || decimalChanged || thousandsChanged || orientationChanged
               || advice.titlesInFirstRow >= 0 || advice.titlesInFirstColumn >= 0;
    }
};

// The judgement on sheet, just filled by the text loader with the options
// of run (its title flags decided, its title lines not yet made), which saw
// shape. Reads shape.head again with the alternatives of run's options.
FCJudgement fcJudgeReading(FCRawSheet const& sheet, FCTextShape const& shape, FCReading const& run,
                           FCChartTakes const& takes);

#endif
