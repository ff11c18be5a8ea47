// FCRawSheet: imported tabular data as a rectangular grid of cells. Each
// cell keeps the text it was given and what that text stands for (nothing,
// text, a number or a date), decided by the sheet's parser when the text is
// set. The text loader fills a sheet from delimited text; the title rules
// decide whether row 0 and column 0 hold titles and add them when missing;
// data sources then point into the grid to feed the chart series.
//
// Orientation: with seriesInRows, row 0 holds the category titles and every
// further row is a series titled in column 0; without it, column 0 holds the
// categories and every further column is a series titled in row 0.
//
// A row holds its cells up to the last one that was given something, at
// most columnCount; a row without any is null. Every cell beyond a row's
// stored ones is empty: a short row does not pay for the widest row's
// cells, nor an empty line for any. Editing operations that run out of
// memory leave the sheet as it was.
#ifndef KLV_CHART_DOCUMENT_RAW_SHEET_H
#define KLV_CHART_DOCUMENT_RAW_SHEET_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/cs_list.h"
#include "base/ref_class.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/document/raw_sheet_parser.h"

// Longest text file the loader reads, in bytes: the buffer adds up to four
// terminating bytes and its size must stay a 32-bit count.
constexpr int64_t kFCMaxTextFileBytes = INT32_MAX - 4;

// Why a text file or stream could not be read (the status of
// FCRawSheet::readStream and loadTextFile).
enum : int {
    kFCTextRead = 0,
    kFCTextMissing = 1,    // no file of that name
    kFCTextDirectory = 2,  // the name is a directory's
    kFCTextEmpty = 3,      // no byte (wide text: fewer than 4)
    kFCTextUnreadable = 4, // cannot be opened or read (access, device error)
    kFCTextTooLong = 5,    // more than kFCMaxTextFileBytes
    kFCTextNoMemory = 6,
};

// The cause of a status other than kFCTextRead, for a message: "no such
// file", "it is a directory", "it is empty", "it cannot be read", "it is
// too long", "out of memory". Static text.
wchar_t const* fcTextStatusCause(int status);

// What a line of text that gives no value holds (FCTextShape).
enum : int32_t {
    kFCLineEmpty = 0,       // nothing
    kFCLineBlank = 1,       // white space alone
    kFCLineEmptyFields = 2, // delimiters between empty or blank fields
};

// The head of a text the loader keeps for the judge of its reading
// (reading_judge.h): its first lines, and at most so many characters.
constexpr int kFCHeadLines = 40;
constexpr int kFCHeadChars = 8192;

// Where a cell stands, for the facts of a reading: in neither title line,
// in the first row alone, in the first column alone, or in the corner
// (FCCellFact).
enum : int32_t {
    kFCPlaceInside = 0,
    kFCPlaceRow = 1,
    kFCPlaceColumn = 2,
    kFCPlaceCorner = 3,
    kFCPlaces = 4,
};

// The facts of a reading counted cell by cell (FCReadFacts::cells).
enum : int32_t {
    kFCFactCut = 0,       // a number read in part: a digit, or a mark before a digit, left after it
                          // (FCNumberForm::cut), a date written with dots aside
    kFCFactDottedDate,    // a date written with dots, read as a number
    kFCFactLooseMark,     // a thousands separator between digits before no group of three
    kFCFactLooseSpace,    // a space between digits that sets no group of three apart, passed over
    kFCFactPassed,        // characters passed over that change what the cell says (kFCPassed*)
    kFCFactWord,          // a text that marks no missing value
    kFCFactDate,          // a date
    kFCFactNumber,        // a number
    kFCFactNegative,      // a negative number
    kFCFactThree,         // a number of one mark before three digits (kFCMarksThree)
    kFCFactDecimals,      // a number of other marks (kFCMarksOther)
    kFCFactSplitQuote,    // a cell that opens a double quote which a later cell of its line closes
    kFCFactPartial,       // a number read in part otherwise: a letter or a digit left after it
                          // (FCNumberForm::partial)
    kFCFactHeld,          // a cell that holds another reading's delimiter: a semicolon, a tab or a bar, or a comma
                          // that stands between other characters than two digits (fields of another reading
                          // glued into one)
    kFCFactKinds,
};

// The characters of a cell's text a fact keeps (FCFactCell::text) where
// the cell reads as no number: more than any message quotes of it, so that
// a cell of a whole line of megabytes costs no copy of that size in each
// reading that counts it.
constexpr int kFCFactTextChars = 1001;

// One cell that shows a fact.
struct FCFactCell {
    int32_t line = -1;   // its line and column, from 0
    int32_t column = -1;
    ZBStringW text;      // its text (of kFCFactTextChars at most unless a number)
    double value = 0;    // what it reads as: its kind (kFCCell*) and number
    int32_t kind = kFCCellEmpty;
    int32_t what = 0;    // kFCFactPassed: what was passed over (kFCPassed*); kFCFactThree: the mark
    ZBStringW closing;   // kFCFactSplitQuote: the cell that closes the quote
};

// A fact counted cell by cell: how many cells show it at each place
// (kFCPlace*), and the first of them at each place, line by line.
struct FCCellFact {
    int64_t count[kFCPlaces] = {};
    FCFactCell first[kFCPlaces];

    // The cells that show it past the title lines the flags give.
    int64_t cells(bool titleRow, bool titleColumn) const;
    // The first of them; null for none.
    FCFactCell const* firstCell(bool titleRow, bool titleColumn) const;
};

// Decades the magnitudes of a line's whole numbers are counted in
// (FCLineMagnitudes::whole): 1 to 9, 10 to 99, ..., the last one every
// number from its first power of ten on.
constexpr int kFCMagnitudeDecades = 16;

// The magnitudes of one line's numbers, for the marks before three digits
// (FCReadFacts::rowsForThousands): how many numbers of one such mark, read
// as decimals (1 to 999.999), stand in each decade, and how many whole
// numbers without a mark.
struct FCLineMagnitudes {
    uint32_t marked[3] = {};
    uint32_t whole[kFCMagnitudeDecades] = {};
    uint8_t marks = 0; // the marks of the marked numbers: 1 ',', 2 '.', 4 any other
};

// The lines of one width (FCReadFacts::widths): the column after the last
// cell of a line that holds something, the lines of that width, and the
// first of them with its characters (at most kFCWidthTextChars).
constexpr int kFCWidthsKept = 8;
constexpr int kFCWidthTextChars = 200;

struct FCLineWidth {
    int32_t width = 0;
    int64_t lines = 0;
    int32_t first = -1; // from 0
    ZBStringW text;
};

// The runs of lines without a value FCReadFacts keeps by number.
constexpr int kFCValuelessRuns = 10;

// The lines of words where values stand FCReadFacts keeps by number.
constexpr int kFCWordLinesKept = 10;

// The columns whose cells FCReadFacts::heldColumns tells of.
constexpr int32_t kFCHeldColumns = 64;

// What the loader counts over every line and cell of a text as it reads
// it, for the judge of its reading (reading_judge.h): the facts its
// warnings rest on, each with the first place that shows it.
struct FCReadFacts {
    FCCellFact cells[kFCFactKinds]; // kFCFact*
    int32_t lines = 0;              // lines read
    int32_t rows = 0;               // lines up to the last that holds a value
    // The kinds (kFCCell*) of the cells by which titles are recognised
    // (FCRawSheet::recognisedTitles): the first line's last field, with
    // the fields of the first line and the most of any line; the first
    // cell of the last line that holds a value, and of the last line of two
    // cells or more.
    int32_t firstLineEndKind = 0;
    int32_t firstLineFields = 0;
    int32_t fields = 0;
    int32_t lastRowStartKind = 0;
    int32_t lastFullStartKind = 0;
    // The same of the first line of two cells or more: its last field's
    // kind and its fields.
    int32_t firstFullEndKind = 0;
    int32_t firstFullFields = 0;
    int32_t firstFullStartKind = 0; // the kind of its first cell
    // The lines past the first that hold a value and leave their first
    // field empty: rows without a title.
    int64_t untitledLines = 0;
    // Lines of rules alone (dashes, pluses, bars and the like): how many,
    // the first (from 0) and its text.
    int64_t ruleLines = 0;
    int32_t firstRule = -1;
    ZBStringW ruleText;
    // Lines that repeat the first line, where it holds no number: how many,
    // the first and its text.
    int64_t repeatLines = 0;
    int32_t firstRepeat = -1;
    ZBStringW repeatText;
    // A second table below the table: lines without a value after a line
    // of two cells or more and a number, then a line of two cells or more
    // and no number (its titles), then a line that holds a number. The
    // first of those lines without a value (from 0; -1 for none), the
    // titles, and the lines without a value before it and their runs.
    int32_t secondTable = -1;
    ZBStringW secondTableText;
    // Its line of titles (from 0; -1 for none), the numbers of the lines
    // above those titles and its own numbers, up to a line of values wider
    // than its titles (where it ends: secondTableEnds): the chart's table
    // is the block of the most values.
    int32_t secondTableTitles = -1;
    int64_t numbersAboveTable = 0;
    int64_t numbersInTable = 0;
    bool secondTableEnds = false;
    int64_t valuelessBeforeTable = 0;
    int32_t valuelessRunsBeforeTable = 0;
    // Lines without a value before or between lines with one: how many,
    // the first, and how many of them stand before the last line of two
    // cells or more.
    int64_t valuelessLines = 0;
    int32_t firstValueless = -1;
    int32_t lastValueless = -1; // the first of the last run of them
    int64_t valuelessInTable = 0;
    // Their runs of lines in a row, in their order: how many, those of them
    // that stand before the last line of two cells or more, and the first
    // kFCValuelessRuns of them, each its first line (from 0) and its lines.
    int32_t valuelessRuns = 0;
    int32_t valuelessRunsInTable = 0;
    int32_t valuelessFrom[kFCValuelessRuns] = {};
    int32_t valuelessRun[kFCValuelessRuns] = {};
    // The last line of two cells or more (-1 for none), and what follows
    // it: notes (lines of one cell of text, empty lines among them) from
    // notesFrom on, the first of them and its text; notesFrom -1 where a
    // line of another kind follows or no note does.
    int32_t lastFull = -1;
    int32_t notesFrom = -1;
    int32_t firstNote = -1;
    int64_t notes = 0;
    ZBStringW noteText;
    // The rows (past the first column) and the columns (past the first row)
    // whose numbers of one mark before three digits stand beside their
    // whole numbers without a mark only as thousands, and those where they
    // do only as decimals: the marked numbers' middle decade, read as
    // decimals, lies more than one decade from the whole numbers' middle
    // one, and read as thousands (three decades up) within one of it; or
    // the reverse. Each line is one quantity only where it is a series.
    int64_t rowsForThousands = 0;
    int64_t rowsForDecimals = 0;
    int64_t columnsForThousands = 0;
    int64_t columnsForDecimals = 0;
    // The cells of the first row past the first column, and of the first
    // column past the first row, that name periods (dates, years, months,
    // quarters, weeks: FCRawSheet::isPeriod), and the others that hold
    // something: a line of periods names the lines across it, each of
    // which is one quantity.
    int64_t rowPeriods = 0;
    int64_t rowOthers = 0;
    int64_t columnPeriods = 0;
    int64_t columnOthers = 0;
    // Of the others, the numbers read whole: where they are all the others,
    // a line of numbers that, read as names, the chart draws as none.
    int64_t rowNumbers = 0;
    int64_t columnNumbers = 0;
    // The widths of the lines of two cells or more after the first of them
    // (the first kFCWidthsKept widths seen; lines of further widths in
    // otherWidths), and the first such line and its width.
    FCLineWidth widths[kFCWidthsKept];
    int32_t widthCount = 0;
    int64_t otherWidths = 0;
    int32_t firstFull = -1;
    int32_t firstFullWidth = 0;
    // The lines after the first full one, wider than it, that hold a whole
    // number of exactly three digits right after one of one to three, in
    // a reading of commas: a number written with commas between its
    // thousands, split at them. How many, the first (from 0) and its
    // characters (at most kFCWidthTextChars).
    int64_t splitLines = 0;
    int32_t firstSplit = -1;
    ZBStringW splitText;
    // The lines of two cells or more, and those of them that end with a
    // delimiter (an empty field after their last cell that holds
    // something).
    int64_t fullLines = 0;
    int64_t emptyEndLines = 0;
    // The lines after the first full one that hold a value (the first
    // row's width is judged by them): how many, those whose first cell
    // holds a number and a text, and those a cell wider than the first
    // full line, as wide and a cell narrower (widths relative to it, which
    // an edit of every line's fields keeps).
    int64_t belowLines = 0;
    int64_t numberStartLines = 0;
    int64_t textStartLines = 0;
    int64_t widerLines = 0;
    int64_t sameWidthLines = 0;
    int64_t narrowerLines = 0;
    // Of them, those of no more fields than the first full line that hold
    // values as far as it (a line a value short that ends with a
    // delimiter is wider): lines that read their values under its titles.
    int64_t asWideLines = 0;
    // Of them, those whose first cell holds the number one more than the
    // first cell of the line of a value before it: where they are all but
    // the first, the first column numbers the lines. -1 where not known.
    int64_t indexLines = 0;
    // The characters of the other readings' delimiters that cells hold
    // (kFCFactHeld's cells hold them).
    int64_t heldCharacters = 0;
    // The first kFCHeldColumns columns in which a cell of some line holds
    // something: bit c for column c (from 0). A column of no bit past them
    // may hold something.
    uint64_t heldColumns = 0;

    // The width of the table: the width most lines have (the wider on a
    // tie), or the first full line's where it is wider (the columns it
    // names); 0 for none.
    int32_t tableWidth() const;
    // The widest line's width kept (of one cell: 1; of none: 0).
    int32_t widestLine() const;
    // The lines after the first full one wider than the table's lines
    // (cells that shift the cells after them), the first of them and its
    // characters; 0 for none.
    int64_t wideLines(int32_t* first, int32_t* width, ZBStringW* text) const;
    // The numbers that hold an apostrophe between digits (FCNumberForm::
    // apostrophe): a number format of apostrophes may read them.
    int64_t apostropheNumbers = 0;
    // The lines past the first whose cells past the first column hold
    // words (missing values' marks aside) and no number: lines where
    // values stand that give none. How many, the first kFCWordLinesKept
    // of them (from 0) and the first one's characters (at most
    // kFCWidthTextChars).
    int64_t wordLines = 0;
    int32_t wordLineAt[kFCWordLinesKept] = {};
    ZBStringW wordLineText;
};

// The delimiters the judge of a reading tries beside the run's own
// (FCReadingSurvey): each is counted over the whole text where it is not
// the run's.
enum : int32_t {
    kFCSurveyCommas = 0,
    // Commas, a cell in double quotes read as a spreadsheet writes it: the
    // quotes taken off (a doubled one kept once) and the commas inside it
    // kept; the text a spreadsheet saves with tabs.
    kFCSurveyQuotedCommas,
    kFCSurveyTabs,
    kFCSurveySemicolons,
    kFCSurveyBars,
    kFCSurveySpaces, // runs of spaces
    kFCSurveyDelimiters,
};
// The delimiter of each (a space for the runs of spaces).
constexpr wchar_t kFCSurveyCharacters[kFCSurveyDelimiters] = {L',', L',', L'\t', L';', L'|', L' '};

// The number formats weighed beside the run's own: its decimal and
// thousands separators. The last kFCApostropheFormats of them set
// thousands apart by apostrophes, which a judgement tries only where a
// number holds one.
struct FCNumberFormat {
    wchar_t decimal;
    wchar_t thousands;
};
constexpr int kFCNumberFormats = 6;
constexpr int kFCApostropheFormats = 2;
constexpr FCNumberFormat kFCNumberFormat[kFCNumberFormats] = {{L',', L' '}, {L',', L'.'},  {L'.', L','},
                                                        {L'.', L' '}, {L'.', L'\''}, {L',', L'\''}};

// The most number formats a survey counts: the run's own and every other.
constexpr int kFCSurveyMostFormats = kFCNumberFormats + 1;

// The facts of a cell that depend on the number format it is read in
// (FCReadingSurvey::FormFacts): kFCFactCut, kFCFactDottedDate,
// kFCFactLooseMark, kFCFactLooseSpace, kFCFactPartial and kFCFactPassed,
// in that order.
constexpr int kFCFormFacts = 6;
constexpr int32_t kFCFormFactKinds[kFCFormFacts] = {kFCFactCut,        kFCFactDottedDate, kFCFactLooseMark,
                                                   kFCFactLooseSpace, kFCFactPartial,    kFCFactPassed};

// Every other reading of a text the judge of its reading weighs beside the
// run's own, counted as the loader reads the text, in the same pass
// (FCRawSheet::loadText with survey): the facts (FCReadFacts) of the text
// read at each delimiter of kFCSurvey* in the run's number format, and
// the facts of the form of its cells (and of the run's own cells) in each
// number format. A cell whose text holds no comma, point or apostrophe
// reads alike in every format; the form of every other one is read in
// each. Kept for the lines of the text's head alone too (headLines: the
// lines of FCTextShape::head), so that a reading of the head edited may
// take the facts of the lines beyond it. Shared by the shapes that copy
// it.
class FCReadingSurvey : public ZBRefClass {
public:
    struct FormFacts {
        FCCellFact cells[kFCFormFacts];
    };
    // The counts of a part of the text: the facts of each delimiter
    // counted, in the run's format (their form facts: unmarked and
    // marked[format]); the form facts of the run's own cells
    // (index kFCSurveyDelimiters); the run's own facts (in the head part
    // only: the facts of its lines).
    struct Part {
        FCReadFacts base[kFCSurveyDelimiters];
        FormFacts unmarked[kFCSurveyDelimiters + 1];
        FormFacts marked[kFCSurveyDelimiters + 1][kFCSurveyMostFormats];
        FCReadFacts own;
    };

    // The run's parser (its date settings), and the number formats
    // counted, the run's first.
    FCRawSheetParser parser;
    int32_t formatCount = 0;
    wchar_t decimal[kFCSurveyMostFormats] = {};
    wchar_t thousands[kFCSurveyMostFormats] = {};
    // What the text may hold: a bit (1 << d) for each delimiter of
    // kFCSurvey* it holds, that of kFCSurveyQuotedCommas for a double
    // quote. A reading of a delimiter the text does not hold reads every
    // line as one field, which the judge does not try; the spreadsheet's
    // reading of a text without a double quote reads it as its commas do.
    unsigned present = ~0u;
    // The delimiters counted: every one of kFCSurvey* that is not the
    // run's and that the text holds; the spreadsheet's reading of quoted
    // commas where the text holds a double quote.
    bool counted[kFCSurveyDelimiters] = {};
    // The counts of the whole text (whole.own is the text's own) and of
    // the head's lines alone.
    Part whole;
    Part head;

    // The format of a decimal and thousands separator among those counted;
    // -1 for none.
    int32_t formatOf(wchar_t decimalSeparator, wchar_t thousandsSeparator) const;
    // The facts of the text read at delimiter (kFCSurvey*; -1: the run's
    // own, whose facts in the run's format are own) in format (an index of
    // the formats), over the whole text or over the head's lines (head).
    // For the run's own reading in the run's format, own itself. The first
    // cells of the facts are read as the format reads them.
    void facts(int32_t delimiter, int32_t format, bool head, FCReadFacts const& own, FCReadFacts* out) const;
};

// What the text loader saw of a text besides its cells: the marks of a
// text that is not in the form the loader reads (reading_judge.h).
struct FCTextShape {
    bool zeroCut = false;      // a zero character ended the text with more characters after it (UTF-16 text)
    bool crLines = false;      // more carriage returns stand inside lines than lines end with a line feed: the
                               // lines end with a carriage return alone
    int32_t valuelessForm = kFCLineEmpty; // what the first line without a value holds (kFCLine*)
    bool valuelessText = false; // a line without a value that holds white space or delimiters stands before a
                                // line with a value
    // The text's first kFCHeadLines lines (at most kFCHeadChars characters
    // of them), past the byte-order marks, up to a zero character, decoded.
    ZBStringW head;
    // Where memory ran out while the text was loaded: the rows loaded until
    // then and the widest of them (the sheet keeps none of them); 0
    // otherwise.
    int32_t rowsBeforeFailure = 0;
    int32_t columnsBeforeFailure = 0;
    // The head is the table's corner: its lines are too long to fit whole,
    // and each was cut to its first characters (the last field of a cut
    // line may be cut too).
    bool headCut = false;
    // The lines of the text the head holds (whole or cut).
    int32_t headLines = 0;
    // Bytes of a narrow text that are no part of a UTF-8 character (a text
    // saved in another encoding), each read as '?' with what the decoder
    // took with it: how many, the first one's line and its place in the
    // line (from 0, past the byte-order marks at its start), and its value.
    int64_t badBytes = 0;
    int32_t badLine = -1;
    int32_t badByte = -1;
    int32_t badValue = 0;
    // The cells read as a number that hold a digit after such a byte, which
    // ends the number there ("1?500,5" read as 1): how many, and the first.
    int64_t badCuts = 0;
    FCFactCell firstBadCut;
    // Cells in double quotes that hold a line break (a line's last quote
    // opens a field, and a later line's first quote ends one): each of
    // their lines is read as a row of its own. How many, and the lines of
    // the first one's opening and closing quotes (from 0).
    int64_t quotedBreaks = 0;
    int32_t breakOpens = -1;
    int32_t breakCloses = -1;
    // The facts of the whole text's reading.
    FCReadFacts facts;
    // Every other reading of the text, where the load surveyed them; null
    // otherwise.
    ZBRef<FCReadingSurvey> survey;
};

// The cells where values stand whose reading passed over characters that
// change what they say (FCRawSheet::findPassedOver).
struct FCPassedOver {
    int64_t cells = 0;               // such cells
    int32_t row = -1;                // the first of them, row by row: its row and column (from 0)
    int32_t column = -1;
    int32_t what = kFCPassedNothing; // what its reading passed over (kFCPassed*)
    ZBStringW text;                  // its text
    int32_t kind = kFCCellEmpty;     // what it reads as (kFCCell*), and its number
    double value = 0;
};

// A reading of a text given a line at a time, as loadText reads a whole
// one, that keeps no cell: the rows and columns the text makes and what
// its reading sees (FCTextShape's facts and lines without a value). The
// judge of a reading reads a text edited as its advice words it through
// it, line by line, without a second sheet.
class FCLineScan {
public:
    // A scan with the parser's settings, the delimiters and merge.
    // surveyHead: the lines of the head where the scan surveys every other
    // reading of the text (FCReadingSurvey, into finish's shape); -1 for
    // no survey.
    // present: what the text may hold (FCReadingSurvey::present); the
    // edits of an advice write no delimiter but their own reading's.
    FCLineScan(FCRawSheetParser const& parser, ZBStringW const& delimiters, bool merge, int32_t surveyHead = -1,
               unsigned present = ~0u);
    ~FCLineScan();
    FCLineScan(FCLineScan const&) = delete;
    FCLineScan& operator=(FCLineScan const&) = delete;

    // Reads the next line, its length characters without its end. False
    // when memory ran out (the scan is then of no use).
    bool line(wchar_t const* chars, int length);
    // Ends the text: what its reading saw into *shape (its head stays
    // empty), the rows it makes (to the last line of a value) and its
    // columns. False when memory ran out on the way.
    bool finish(FCTextShape* shape, int32_t* rows, int32_t* columns);

private:
    struct Reader;
    Reader* m_reader; // owned; null when memory ran out
    bool m_failed = false;
};

class FCDataSource;
class ZBDecodeBudget;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCRawSheet {
public:
    // One cell: the loaded text and what it stands for. New cells are
    // empty (empty text, kind 0, value 0). A short text of ASCII characters
    // (most numbers and labels) lies in the cell itself, any other text in
    // a shared string; the cell gives the same characters back either way.
    // Cells lie in their row's storage and move as bytes when it grows or
    // shifts: a cell pointer is valid until the grid is next edited.
    class Cell {
    public:
        // Characters a text may have to lie in the cell.
        static constexpr int kShortChars = 11;
        // Room for the characters of a short text and their terminator.
        typedef wchar_t ShortChars[kShortChars + 1];

        double value;   // the number or the OLE automation date; 0 for other kinds
        int32_t kind;   // kFCCellEmpty, kFCCellText, kFCCellNumber or kFCCellDate

        Cell() : value(0), kind(kFCCellEmpty), m_shortLength(0) {}

        // The text as a string (a short one is copied into a new string;
        // empty when memory runs out).
        ZBStringW text() const;
        int textLength() const { return m_shortLength > 0 ? m_shortLength : m_long.getLength(); }
        bool textIsEmpty() const { return textLength() == 0; }
        // The text's characters, terminated: the shared string's own, or a
        // short text widened into buffer. Valid while the cell is unchanged
        // and buffer lives.
        wchar_t const* textChars(ShortChars buffer) const;
        // True when text holds the same characters.
        bool textEquals(ZBStringW const& text) const;
        // Stores text as it is; kind and value stay.
        void setText(ZBStringW const& text);
        // Stores length ASCII characters (1 to kShortChars, no zero) as the
        // text.
        void setShortText(char const* chars, int length);
        // Removes white space from both ends of the text.
        void trimText();

    private:
        // The short text's length and characters fill the word after kind,
        // and the shared string the last one: a cell is four words.
        uint8_t m_shortLength; // characters of a short text in m_short; 0: none
        char m_short[kShortChars];
        ZBStringW m_long;     // the text when it is not short; empty otherwise
    };

    // One row's stored cells: this header, then the cells, in one block of
    // the allocation hooks, so that a row of one or two cells (a line of a
    // series read from a column) costs one block and no array object
    // besides. Rows are made, grown and freed by the sheet alone.
    class CellRow {
    public:
        int32_t count;    // cells stored, at most columnCount
        int32_t capacity; // cells the block has room for

        // The first of the cells, right after the header; owned by the row.
        Cell* cells() { return reinterpret_cast<Cell*>(this + 1); }
        Cell const* cells() const { return reinterpret_cast<Cell const*>(this + 1); }
    };

    bool seriesInRows;            // orientation (see above)
    int32_t rowCount;             // rows
    int32_t columnCount;          // cells of every row, stored or not (the widest line's)
    ZBTArray<CellRow*> rows;      // exactly rowCount rows, owned; null for a row without stored cells
    FCRawSheetParser parser;      // decides cell kinds; owned
    bool hasLegacyTexts;          // read from a data sheet record of versions 1 to 8
    ZBStringW legacyTexts[6];     // title, subtitle and four axis titles of old data sheet records
    bool titlesInFirstRow;        // row 0 holds titles
    bool titlesInFirstColumn;     // column 0 holds titles

    // No rows, no columns, all flags clear, a parser with its defaults.
    FCRawSheet();
    virtual ~FCRawSheet();

    FCRawSheet(FCRawSheet const&) = delete;
    // Copies orientation, counts, title flags, parser settings and every
    // cell (texts shared); not the legacy texts. When memory runs out the
    // sheet stays as it was.
    FCRawSheet& operator=(FCRawSheet const& other);
    // A new sheet copied as operator= copies (its legacy texts empty and
    // clear); null when memory runs out. The caller owns it.
    FCRawSheet* clone() const;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Cell [row][column] to read; both must lie within the sheet. A cell
    // beyond the row's stored ones is a shared empty cell.
    Cell const* cellAt(int row, int column) const
    {
        CellRow const* cells = rows.data[row];
        return cells && column < cells->count ? cells->cells() + column : &emptyCell();
    }
    // Cell [row][column] to change; both must lie within the sheet. The row
    // stores its cells up to this one first; null when memory runs out.
    Cell* getCell(int row, int column);
    // Cells row stores (the rest of its columnCount cells are empty).
    int storedCells(int row) const { return rows.data[row] ? rows.data[row]->count : 0; }
    // The empty cell that stands for every cell not stored.
    static Cell const& emptyCell();
    // The one rule by which a cell takes a text: a text equal to the
    // cell's (same characters) changes nothing; another one is stored and
    // parsed into value and kind (with the parser's invariant form when
    // invariant is set). *passed, when given, receives what the reading
    // passed over that changes what the text says (kFCPassed*; nothing for
    // an unchanged text), and *form what the text of a number shows beside
    // it (FCRawSheetParser::parseText's form).
    void setCellText(Cell* cell, ZBStringW const& text, bool invariant = false, int32_t* passed = nullptr,
                     FCNumberForm* form = nullptr);

    // --- Grid --------------------------------------------------------------
    // Indices must lie within the sheet (0 to the count for insertion
    // points) and counts must not be negative; they are not checked.

    // Deletes every row and cell; both counts 0. Flags, texts and parser
    // stay.
    void clear();
    // clear, then rows x columns empty cells.
    void resize(int rowCount, int columnCount);
    void insertRowAtStart();
    void insertColumnAtStart();
    // count rows of empty cells before row index.
    void insertRows(int index, int count);
    // count empty cells before column index in every row.
    void insertColumns(int index, int count);
    // Appends count rows; a sheet without columns becomes count x 1.
    void addRows(int count);
    // Appends count columns; a sheet without rows becomes 1 x count.
    void addColumns(int count);
    // Deletes count rows from index (clipped to the sheet).
    void deleteRows(int index, int count);
    // Deletes count columns from index (clipped to the sheet).
    void deleteColumns(int index, int count);
    // Deletes the last n rows, then the last m columns; clears the sheet
    // when n or m reaches its count.
    void removeLast(int n, int m);
    // Deletes the run of empty rows / columns at the end.
    void removeTrailingEmptyRows();
    void removeTrailingEmptyColumns();
    // Deletes the runs of empty rows / columns at the end and at the start.
    void trimEmptyRows();
    void trimEmptyColumns();
    // True when every cell of the row / column has kind 0 (also when there
    // are none).
    bool isRowEmpty(int row) const;
    bool isColumnEmpty(int column) const;
    // Trims white space from both ends of every text; kinds stay.
    void trimTexts();
    // Parses every non-empty text again with the current parser settings.
    void reparse();
    // Fills found with the cells past the title lines that the title flags
    // give whose reading passed over characters that change what they say,
    // from what the text loader saw of them (shape, of the text that filled
    // the sheet, whose lines are still its rows): their count, and the
    // first of them, line by line.
    void findPassedOver(FCTextShape const& shape, FCPassedOver& found) const;
    // Swaps rows and columns and inverts seriesInRows; title flags stay.
    void transpose();

    // --- Queries and text ----------------------------------------------------

    // True when a category title cell holds a text that is not blank.
    bool hasCategoryTitles() const;
    // Empties list, then appends the category title texts in order.
    void getCategories(CSList<ZBStringW>& list) const;
    // Whether ch probably delimits the fields of a NUL-terminated text
    // (narrow UTF-8 bytes, or wide characters when wide is set): it must
    // occur at least once per line that holds more than CRs.
    static bool isLikelyDelimiter(void const* text, bool wide, wchar_t ch);
    // Rebuilds out as the sheet's text: cells separated by the delimiter,
    // rows ended by LF (CR LF with crlf), then a zero character (4 zero
    // bytes for wide text). Narrow text is UTF-8, wide text 32-bit
    // characters in the processor's order. Returns the bytes before the
    // terminator; -1 (out empty) when memory runs out.
    int toText(bool wide, wchar_t delimiter, bool crlf, ZBTArray<char>& out) const;
    // The rule characters of a text made of nothing else besides white
    // space (dashes, equals signs, pluses, bars, colons, underscores,
    // tildes, stars, box lines: the rules of text tables); 0 for any other
    // text.
    static int ruleCharacters(wchar_t const* text);
    // Whether a cell read as kind and value, of text chars, names a period:
    // a date, a whole number from 1800 to 2200 (a year), a month by its
    // name or the first letters of it in English, German, French, Spanish,
    // Italian or Dutch, a quarter or a half of a year (Q1, H2, with a year
    // or without), a fiscal year (FY2024), a day, a week, a month, a
    // period or a year by its number (Day 3, W12, KW 12, Week 12, M7,
    // P4), or a year and month written with the year first (2024-03).
    static bool isPeriod(int32_t kind, double value, wchar_t const* chars);
    // A line of a CSV (cells apart by delimiter, a cell that holds the
    // delimiter, a quote or a line's end in double quotes) as a
    // spreadsheet saves it with tabs: each quoted cell without its quotes
    // (a doubled quote inside it as one), the delimiters outside quotes
    // made tabs; the edit a judgement asks for (kFCEditTabSave), and the
    // reading the survey counts (kFCSurveyQuotedCommas). Written into out
    // (room for length characters: the saved line is no longer); its
    // length.
    static int tabSavedLine(wchar_t const* chars, int length, wchar_t delimiter, wchar_t* out);
    // The characters of length at text that are delimiters of a reading:
    // semicolons, tabs, bars, and commas that stand between other
    // characters than two digits (fields of another reading glued into
    // one).
    static int heldCharacters(wchar_t const* text, int length);
    // Whether a line's one cell of text is a note below a table (a count of
    // rows, a source): words with spaces or marks among them, whatever the
    // parser reads the cell as ("(60 rows)" reads as the number 60).
    static bool isNoteText(wchar_t const* text);
    // The count wide characters at data where they can be read in place:
    // data itself where it is aligned for wchar_t, else copy holding them.
    // Null when memory ran out.
    static wchar_t const* alignedChars(void const* data, size_t count, ZBTArray<wchar_t>& copy);
    // Reads a whole file as loadTextFile reads it (readStream), terminated:
    // the status loadTextFile gives (kFCText*); out is freed unless it is
    // kFCTextRead. A file of a byte-order mark alone is empty.
    static int readTextFile(ZBStringW const& path, bool wide, ZBTArray<char>& out);
    // Reads an open stream from its position to its end into out: at most
    // kFCMaxTextFileBytes (wide: cut to a multiple of 4), then a zero
    // terminator of 1 byte (wide: 4), zero-filled. A regular file is read
    // in one piece of its size; a pipe or a device, whose length is not
    // known before its end, in growing pieces. Returns kFCTextRead, or the
    // cause (out freed); the stream is not closed.
    static int readStream(FILE* stream, bool wide, ZBTArray<char>& out);

    // --- Loading (raw_sheet_text.cpp) ----------------------------------------

    // Reads a file (at most kFCMaxTextFileBytes) and loads it with
    // loadText. False, the sheet untouched, when it cannot be opened, is a
    // directory, holds no byte (a wide file: fewer than 4), is too long, or
    // memory runs out (a file of a byte-order mark alone is empty); the
    // cause then goes to *status when given. What loadText saw goes to
    // *shape when given.
    bool loadTextFile(ZBStringW const& path, ZBStringW const& delimiters, bool merge, bool wide, bool detectTitles,
                      int* status = nullptr, FCTextShape* shape = nullptr);
    // Replaces the content by the delimited text of size bytes (wide: 32-bit
    // characters; narrow: UTF-8, and a delimiter outside ASCII splits only
    // at its whole sequence). Every character of delimiters separates
    // fields; merge makes a run of them one. A zero character ends the text.
    // A byte-order mark at its start is passed over (base/byte_order_mark.h).
    // False (the sheet empty) when memory ran out. *shape, when given,
    // receives what was seen of the text (where memory ran out, the rows
    // and columns loaded until then only).
    // With survey (and shape), every other reading of the text is counted
    // in the same pass (FCTextShape::survey).
    bool loadText(void const* text, size_t size, ZBStringW const& delimiters, bool merge, bool wide,
                  bool invariant, bool detectTitles, FCTextShape* shape = nullptr, bool survey = false);

    // --- Data sheet record (raw_sheet_record.cpp) ----------------------------
    // The record in which a style file carries its chart's data: counts,
    // orientation, title flags, the parser's separators and date settings,
    // then every cell's text row by row. Kinds and values are not stored;
    // the reader parses the texts again with the settings it read.

    // Writes the current version (9). The legacy texts are not written.
    void write(ZBOutStreamBase& out) const;
    // Reads versions 1 to 9 into the sheet. Versions 1 to 8 set
    // hasLegacyTexts and carry the texts they store in legacyTexts (in
    // versions 1 to 7 the chart title is the corner cell's text, which is
    // moved there). Another version sets kZBOSMalformed and changes
    // nothing; so does a record cut before its cells. Counts that are
    // negative or whose product exceeds 1,000,000,000 leave the sheet
    // without cells and no status; more cells than the bytes left can hold
    // (4 bytes each) leave it without cells and set kZBOSMalformed. Rows
    // without columns are not kept (a grid of n x 0 reads as 0 x 0).
    // With a budget (the load's; null for none), the grid's cells come off
    // it before they are made and each cell's text once read; a grid or
    // text the budget cannot take leaves the sheet without cells and sets
    // kZBOSOverBudget.
    void read(ZBInStreamBase& in, ZBDecodeBudget* budget = nullptr);
    // A new sheet filled by read, whatever read finds; null only when
    // memory runs out. The caller owns it.
    static FCRawSheet* create(ZBInStreamBase& in, ZBDecodeBudget* budget = nullptr);

    // --- Titles (raw_sheet_titles.cpp) ---------------------------------------

    // Decides the two title flags from the corner, the end of row 0 and the
    // start of the last row; with ensure, ensureTitles(true) follows.
    void detectTitles(bool ensure);
    // The two title flags detectTitles decides from the kinds (kFCCell*) of
    // the corner, the end of row 0 and the start of the last row.
    static void recognisedTitles(int32_t corner, int32_t rowEnd, int32_t lastRowStart, bool* row, bool* column);
    // Makes row 0 and column 0 title lines, inserting them where missing;
    // with labels, new title lines are numbered ("%d" / "Series %d").
    void ensureTitles(bool labels);
    // Makes both title lines exist and names empty series titles by the
    // roles of the chart type.
    void ensureRoleTitles(int32_t chartType, int32_t subType);

    // --- Edits that keep a data source on its cells (raw_sheet_refs.cpp) ---
    // source holds the references into this sheet (null: none; the sheet
    // is edited alone). A line is a row with seriesInRows, else a column; a
    // reference starts on the line of its row (seriesInRows) or column.
    // Inserting or deleting lines moves the references after them;
    // inserting or deleting cross lines lengthens or shortens the
    // references that run across them. An index outside the sheet or a
    // count below 1 changes nothing; so does an edit that runs out of
    // memory. References may lie anywhere, also outside the sheet.

    // Deletes the row; references below it move up one; with series in
    // columns a reference across it loses one cell. Nothing for row 0 or a
    // sheet of at most one row.
    void deleteRowWithRefs(FCDataSource* source, int row);
    // Deletes the column; references right of it move left one; with
    // series in rows a reference across it loses one cell. Nothing for
    // column 0 or a sheet of at most one column.
    void deleteColumnWithRefs(FCDataSource* source, int column);
    // Inserts count rows before row index. With series in rows, references
    // from row index on move down; with series in columns references below
    // index move down, those across it grow by count, and rows appended
    // after a reference that reaches the last row lengthen it.
    void insertRowsWithRefs(FCDataSource* source, int index, int count);
    // Inserts count columns before column index. With series in columns,
    // references from column index on move right; with series in rows
    // references right of index move right and those across it grow.
    void insertColumnsWithRefs(FCDataSource* source, int index, int count);
    // transpose; then every reference swaps row and column and runs along
    // the new lines.
    void transposeWithRefs(FCDataSource* source);
    // used becomes one flag per line, set where a reference of the source
    // (categories included) starts. Empty without lines or memory.
    void markUsedLines(FCDataSource const* source, ZBTArray<bool>& used) const;
    // True when a reference of a series starts on the line.
    bool isLineUsed(FCDataSource const* source, int line) const;
    // Appends, in series order, every series with a reference starting on
    // the line (title, y, x, size): with series in columns once each; with
    // series in rows once each with once, else once per such reference.
    void findSeriesOnLine(FCDataSource const* source, int line, ZBTArray<int>& found, bool once) const;
    // Removes series index from the source, then deletes the lines on
    // which its references start and no other series' reference does.
    // Nothing for an index that names no series.
    void deleteSeries(FCDataSource* source, int index);

private:
    // deleteRowWithRefs / deleteColumnWithRefs; true when a line went.
    bool deleteRowCore(FCDataSource* source, int row);
    bool deleteColumnCore(FCDataSource* source, int column);

    // The editing cores: true when done, false (sheet unchanged) when
    // memory ran out.
    bool insertRowsCore(int index, int count);
    bool insertColumnsCore(int index, int count);
    bool resizeCore(int rowCount, int columnCount);
    // Makes row store at least length cells (new ones empty): exactly
    // length from none, else by the arrays' growth rule. False (row
    // unchanged) when memory ran out.
    bool storeCells(int row, int length);
    // Clears the corner cell when there is one.
    void clearCorner();
    // Makes the title lines exist without labels and sets both flags;
    // false when memory ran out.
    bool makeTitleLines();
    // Swaps the grids of two sheets.
    void swapGrid(FCRawSheet& other);
};

#endif
