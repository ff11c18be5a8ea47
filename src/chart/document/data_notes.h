// Notes on imported data that loads without failing but gives an empty or
// a wrong chart: text in a form the loader does not read (UTF-16, lines
// ended by a carriage return alone, another delimiter or spaces between
// the fields, a delimiter ending every line, quoted cells holding the
// delimiter, lines without a value before or inside the table), a table of
// titles without values, of words where its values stand or of nothing at
// all, a first line of years or of titles taken for values, cells whose
// number is not what their text says (a number cut at a comma that is no
// separator, a date written with dots read as a number), and a table the
// chart kind draws otherwise than it reads (a lone line of an XY or bubble
// chart, one category of an area chart, a stock chart of other than four
// series, negative slices of a pie). The loader records what it sees of
// the text (FCTextShape, raw_sheet.h); fcFindDataNote looks at the loaded
// sheet. Nothing here prints: the command line reports the note, the
// generator API does not ask for one.
#ifndef KLV_CHART_DOCUMENT_DATA_NOTES_H
#define KLV_CHART_DOCUMENT_DATA_NOTES_H

#include <cstdint>

#include "base/wide_string.h"

class FCRawSheet;
struct FCTextShape;

// What a note says, in the order in which fcFindDataNote tests them.
enum FCDataNoteKind : int32_t {
    kFCDataNoteNone = 0,
    kFCDataNoteZeroBytes = 1,    // a zero character ended the text early
    kFCDataNoteNoData = 2,       // no line holds a field
    kFCDataNoteCrLines = 3,      // lines end with a carriage return alone: the text is one line
    kFCDataNoteOneField = 4,     // every line is one field that holds character (another delimiter)
    kFCDataNoteSpaces = 5,       // every line is one field holding spaces, some between numbers
    kFCDataNoteEndDelimiter = 6, // the last column is empty: the lines end with a delimiter
    kFCDataNoteSplitQuotes = 7,  // a cell in double quotes is split at a delimiter it holds
    kFCDataNoteEmptyLine = 8,    // a line before or inside the table holds no value
    kFCDataNoteTitlesOnly = 9,   // titles, and no cell for a value
    kFCDataNoteWordValues = 10,  // cells where values stand, none of them a number or a date
    kFCDataNoteDottedDate = 11,  // a date written with dots is read as a number
    kFCDataNoteYears = 12,       // the first column or row holds years and is taken for values
    kFCDataNoteTitleCells = 13,  // the first column or row holds titles (cells that are no numbers as written)
                                 // and is taken for values
    kFCDataNoteDecimalComma = 14, // a number is read up to a comma that is no separator
    kFCDataNoteLoneLines = 15,   // the lines of values of an XY or bubble chart leave an incomplete series
    kFCDataNoteOneCategory = 16, // an area chart of one category
    kFCDataNoteStockSeries = 17, // a stock chart of other than four series
    kFCDataNoteNegativeSlices = 18, // a pie or ring of negative values, drawn by their size
};

// Where the cell of a dotted date, of years or of titles lies; for an end
// delimiter,
// whether the empty last cell of row 0 made the first row be taken for
// values (kFCDataNoteInFirstRow) or not (kFCDataNoteInValues).
enum FCDataNotePlace : int32_t {
    kFCDataNoteInValues = 0,      // among the values
    kFCDataNoteInFirstColumn = 1, // in column 0, which is not a title column
    kFCDataNoteInFirstRow = 2,    // in row 0, which is not a title row
};

// A character that delimits the fields of common data files: a note of kind
// kFCDataNoteOneField names the one every line holds.
struct FCOtherDelimiter {
    wchar_t character;
    wchar_t const* name;   // its plural name, as a warning says it ("commas")
    wchar_t const* option; // the delimiter option's value that splits at it, quoted where a shell needs it
};

// The other delimiters, in the order fcFindDataNote tests them.
extern FCOtherDelimiter const kFCOtherDelimiters[4];

struct FCDataNote {
    int32_t kind = kFCDataNoteNone; // FCDataNoteKind
    // kFCDataNoteOneField: the delimiter every line holds, an entry of
    // kFCOtherDelimiters; null otherwise.
    FCOtherDelimiter const* delimiter = nullptr;
    // dotted date, decimal comma, years, title cells, words, spaces,
    // negative slices: the first such cell text; split quotes: the cell
    // that opens the quote; lone lines: the title of the last series, on
    // the first of its lines (empty when it has none); stock series: the
    // title of the first series (empty when it has none)
    ZBStringW sample;
    // split quotes: the cell that closes it; stock series: the title of
    // the last series
    ZBStringW sampleEnd;
    // dotted date, decimal comma, years, title cells, spaces, negative
    // slices: the number the sample is read as (0 for a sample of text)
    double value = 0;
    // dotted date, years, title cells, end delimiter: FCDataNotePlace
    int32_t place = kFCDataNoteInValues;
    int32_t line = 0;      // empty line: the number of the first one in the text, from 1
    // empty line: the lines without a value before or inside the table;
    // lone lines, one category: the lines of values (series, or X, Y and
    // size lines); stock series: the series
    int32_t count = 0;
    int32_t perSeries = 0;   // lone lines: the lines of values one series takes (2 XY, 3 bubble)
    // lone lines: the lines across them (columns of rows, rows of
    // columns) where they make whole series under a title line, which the
    // other orientation reads; stock series: 4 where the lines across them
    // are four, which the other orientation reads as the four prices; 0
    // otherwise
    int32_t otherLines = 0;
    // empty line: what the first one holds (kFCLine*, raw_sheet.h)
    int32_t lineForm = 0;
    // spaces, title cells: the sample is read as a text (a title), not as a
    // number
    bool textSample = false;
    bool noValues = false;   // spaces: no cell is read as a value, every one as a title
    bool spaceRuns = false;  // spaces: runs of several spaces stand between the fields
    // empty line: one of them holds white space or delimiters
    bool lineText = false;
    // title cells: the last cell of the line, which decides whether it
    // holds titles, is empty (a first row shorter than the rows below it)
    bool lastEmpty = false;
};

// What the reader of the data decided besides its text, which tells a
// first line of years that was meant as titles from one meant as values,
// and how the chart takes the lines of values.
struct FCDataReading {
    bool rowTitlesGiven = false;    // the first row's title flag was given, not recognised from the data
    bool columnTitlesGiven = false; // the first column's likewise
    // The plot type of the chart's first plot (kFCPlot*, plot_style.h): an
    // XY or bubble chart takes X values from its first line of values; 0
    // when not known.
    int32_t plotType = 0;
    // An area chart's areas close half a category beyond their first and
    // last values (FCPlotZoneStyle::areaOption), so that one category may
    // draw an area.
    bool areaOption = false;
    // The chart's first plot draws stock days (fcIsStockPlot).
    bool stock = false;
};

// The note on sheet, just filled by the text loader, which saw shape; its
// title flags decided as reading says and its titles not yet made (so that
// a first line read as values shows as such). The first kind that applies;
// kind kFCDataNoteNone when the data is in order. Walks the cells once
// (and the last column, the first two rows and columns, and the one column
// of a table of one column once more), reading the texts of text and date
// cells, and those of numbers only when shape saw numbers of other forms:
// a plain number holds no quote, no space and no word, and has no other
// reading.
FCDataNote fcFindDataNote(FCRawSheet const& sheet, FCTextShape const& shape,
                          FCDataReading const& reading = FCDataReading());

#endif
