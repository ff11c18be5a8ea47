// The judge of a table's reading: after a data text is read with the
// options a run gives (delimiters, number format, title lines,
// orientation), the same text is read again with each alternative of those
// options, and with the edits of the text no option makes (lines that are
// no rows of the table removed, a first line written with the rows'
// delimiter, two lines of titles joined, empty or numbering columns
// removed, a first row a cell short or long set right, spaces inside
// numbers removed), and every reading is scored by what it does to the
// values: cells of words or rules where values stand, numbers cut at a
// separator or glued at spaces, marks before groups of three digits read
// as decimals, a first row or column unlike the lines beside it, a line
// unlike its neighbours at either end of the table, series of one value
// where the chart kind draws series of many, lines that leave a series of
// an XY, bubble or stock chart incomplete, days that break their own high
// and low. The reading of fewest faults wins; the run's own reading wins
// every tie.
//
// Advice is checked before it is given: the text is edited as the advice
// words it, read with the advised options as the command line would read
// it, and judged again; the advice stands only where that run is silent.
// Where two readings score alike and read other values (a first row of
// numbers that names the columns or is a series of its own), the
// judgement names both.
//
// The facts a warning rests on come from the whole text: the loader counts
// them over every cell and line as it reads (FCReadFacts, raw_sheet.h),
// with the first place that shows each. The alternatives are read from the
// text's first lines (FCTextShape::head), the facts beyond them carried
// over (a number's form judged again with each alternative's separators),
// so that choosing costs the same for a table of any length; the advice
// chosen is checked on the whole text, edited line by line as its words
// say and read through the loader (FCLineScan): a warned run reads its
// text once more.
#ifndef KLV_CHART_DOCUMENT_READING_JUDGE_H
#define KLV_CHART_DOCUMENT_READING_JUDGE_H

#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"

class FCRawSheet;
struct FCTextShape;

// The whole text a reading read, as the loader was given it: UTF-8 bytes,
// or 32-bit characters where wide.
struct FCDataText {
    void const* data = nullptr;
    size_t size = 0; // bytes
    bool wide = false;
};

// The options a table is read with.
struct FCReading {
    ZBStringW delimiters;          // every character separates fields
    bool merge = false;            // a run of delimiters counts as one
    wchar_t decimalSeparator = L'.';
    wchar_t thousandsSeparator = L' ';
    // The user named the number format (-ds or -ts): magnitudes, which
    // only suggest a format, say nothing against it.
    bool formatGiven = false;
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
    kFCFaultBadBytes,      // bytes that are no part of a UTF-8 character (a text saved in another encoding)
    kFCFaultQuotedBreaks,  // cells in double quotes that hold a line break: their lines are read as rows
    kFCFaultOneField,      // every line is one field, though each holds another delimiter
    kFCFaultSpaces,        // every line is one field, with spaces between numbers
    kFCFaultLineAbove,     // lines of one cell above a table of several
    kFCFaultHeaderDelimiter, // the first line's titles stand between another delimiter than the rows' cells
    kFCFaultStrayLines,    // lines inside or below the table that are no rows of it (rules, notes, a repeated
                           // first line, a second table)
    kFCFaultSecondHeader,  // a second line of titles (units, a second row of names) below the first
    kFCFaultShortHeader,   // the first row is a cell short of the rows below it
    kFCFaultLongHeader,    // the first row is a cell longer than the rows below it
    kFCFaultSplitThousands, // lines of a comma text wider than its first that hold a number written with commas
                            // between its thousands, split at them
    kFCFaultWideLines,     // lines below the first that hold more cells than the table's lines: their cells after
                           // the table's width shift
    kFCFaultStartDelimiter, // every line starts with a delimiter: an empty first column
    kFCFaultEndDelimiter,  // every line ends with a delimiter: an empty last column
    kFCFaultEmptyColumn,   // a column empty in every line, inside the table
    kFCFaultIndexColumn,   // a first column that numbers the lines before the column of their titles
    kFCFaultEmptyLines,    // lines without a value before or inside the table
    kFCFaultSplitQuotes,   // a cell in double quotes split at a delimiter it holds
    kFCFaultCutNumbers,    // numbers read up to a separator they hold
    kFCFaultPartCells,     // cells read in part: a letter or a digit left after the number read
    kFCFaultLooseMarks,    // numbers whose thousands separator stands before no group of three digits
    kFCFaultGroupsAsDecimals, // a mark before three digits read as the decimal separator where the numbers
                              // beside it make it a thousands separator
    kFCFaultDecimalsAsGroups, // a mark before three digits read as the thousands separator where the numbers
                              // beside it make it a decimal separator
    kFCFaultGluedNumbers,  // numbers whose pieces between spaces are fields
    kFCFaultDottedDates,   // dates written with dots, read as numbers
    kFCFaultTitlesOnly,    // titles and no cell where values stand
    kFCFaultWordValues,    // words and no number where values stand
    kFCFaultWordLines,     // lines where values stand that hold words and no number, among lines of values
    kFCFaultTitleRow,      // the first row holds titles and is read as values
    kFCFaultTitleColumn,   // the first column likewise
    kFCFaultValueRow,      // the first row holds values and is read as titles
    kFCFaultValueColumn,   // the first column likewise
    kFCFaultDateSeries,    // the line of the series' titles holds dates: a series of its own for every date
    kFCFaultOneValue,      // series of one value where the kind draws many
    kFCFaultLoneLines,     // an XY or bubble chart's last series lacks lines
    kFCFaultRecordsAcross, // an XY or bubble chart's records (a row of names over columns of numbers) read as lines
                           // across: its rows are read as series
    kFCFaultStockSeries,   // a stock chart of other than four series
    kFCFaultStockOrder,    // the four prices of a stock day break its high and low
    kFCFaultOneCategory,   // an area chart of one category
    kFCFaultNegativeSlices, // a pie of negative values
    kFCFaultCount
};

// Why a line is no row of the table (FCFaultSeen::lineForm of
// kFCFaultStrayLines, FCTextEdit::reason).
enum : int32_t {
    kFCStrayRule = 1,        // a rule of dashes, pluses or bars
    kFCStrayNote = 2,        // a note or a count of rows below the table
    kFCStrayRepeat = 3,      // the first line repeated
    kFCStraySecondTable = 4, // a second table, from the empty line before it to the end
    kFCStrayEmpty = 5,       // an empty line (a line without a value)
    kFCStrayAbove = 6,       // a line of one cell above the table
    kFCStrayBlockAbove = 7,  // a block above the table (key and value lines) that holds fewer values than it
    kFCStrayWordsBelow = 8,  // lines of words and no number below the table's last line of numbers (a source)
};

// Why a column is removed (FCTextEdit::reason of kFCEditDropColumn): 0, a
// column empty in every line.
enum : int32_t {
    kFCColumnOfNumbers = 1, // a column that holds numbers: an index, a download's columns the chart does not draw
};

// An edit of the text that no option makes, as a warning words it. The
// edits of a judgement are made in their order, each on the text the ones
// before it left; lines are numbered from 1 in the text as given, columns
// from 1 in the lines as the edits before left them.
enum FCReadingEdit : int32_t {
    kFCEditNone = 0,
    kFCEditDropLines,      // remove lines [line, line + count); count -1: every line from line on
    kFCEditReplaceLines,   // write lines [line, line + count) as the one line text
    kFCEditGlueGroups,     // remove the spaces between a number's groups of digits ("1 500" as "1500")
    kFCEditDropColumn,     // remove column `column` of every line (its cell and one delimiter)
    kFCEditDropFirstField, // remove the delimiters at the start of every line
    kFCEditDropLastField,  // remove the delimiters at the end of every line
    kFCEditDropHeaderCell, // remove the first cell of the first line (text) and the delimiters after it
    kFCEditShiftHeader,    // put a delimiter before the first cell of the first line
    kFCEditShareX,         // write every line's first cell before each of its other cells, and the first
                           // line's cells after the first twice each (an XY chart's X column for every series)
    kFCEditTabSave,        // save the table with tabs as a spreadsheet saves it: the double quotes around
                           // cells taken off, the delimiters outside them made tabs (text: the delimiter)
    kFCEditDropRules,      // remove every line of rules alone
    kFCEditDropRepeats,    // remove every line, after the first, that repeats the first line
};

// One edit (kFCEdit*).
struct FCTextEdit {
    int32_t kind = kFCEditNone;
    int32_t line = 0;   // kFCEditDropLines, kFCEditReplaceLines: the first line (from 1)
    int32_t count = 0;  // their lines; -1: to the end
    int32_t column = 0; // kFCEditDropColumn: the column (from 1)
    int32_t reason = 0; // the edits that remove lines: why (kFCStray*); of a column: kFCColumnOf*; 0 for the others
    // kFCEditReplaceLines: the line to write; kFCEditDropLines,
    // kFCEditDropRules: the first line removed that is not empty;
    // kFCEditDropColumn: the column's first cell; kFCEditDropHeaderCell:
    // the characters removed (the cell and the delimiters after it);
    // kFCEditDropFirstField, kFCEditDropLastField: the delimiters removed
    // where every line has the same, else one of them; kFCEditTabSave: the
    // delimiter the quotes were written for.
    ZBStringW text;
};

// Whether an edit keeps every value under its title: it removes no number
// (lines or columns that hold none where a value stands), moves no cell to
// another title, and neither splits, merges nor copies a number (a cell
// written on one line, the tab save). Only such an edit may be advised
// alone; any other is named beside the reading as drawn, with every edit
// that could mend the same fact, for the user to choose.
bool fcEditKeepsTitles(FCTextEdit const& edit);

// The most edits a reading asks for (and that name the lines a fault
// names, FCFaultSeen::drops).
constexpr int kFCMaxEdits = 10;

// A fault and what shows it.
struct FCFaultSeen {
    int32_t fault = kFCFaultNone; // kFCFault*
    // The first cell text that shows it (a line's text for a line above or
    // for lines of one field), the cell that closes a split quote, the
    // cell of a number that shows the format (an unmarked whole number).
    ZBStringW sample;
    ZBStringW sampleEnd;
    double value = 0;        // the number the sample is read as
    bool textSample = false; // the sample reads as a text, not as a number
    // Empty lines and lines that are no rows: the first one's number (from
    // 1) and their count, and what the first holds (kFCLine*, raw_sheet.h,
    // or kFCStray*); lines above: their count; series of one value, lone
    // lines, stock series: the lines of values; stock order: the days that
    // break their high and low; a column: its number (from 1); the cells
    // that show a fault of cells: the first one's line and column (from 1)
    // and their count; lines wider than the table's: the first one's line,
    // its text (sample) and width (value), the table's width (column),
    // their count; records read across: the columns (count).
    int32_t line = 0;
    int32_t column = 0;
    int64_t count = 0;
    int32_t lineForm = 0;
    bool lineText = false; // empty lines: one of them holds white space or delimiters
    // Cells in double quotes that hold a line break: the first one's lines
    // of its opening and closing quotes (line, column, from 1), and how
    // many there are (count).
    // Bytes that are no part of a UTF-8 character: the first one's line
    // and its byte in the line (line, column, from 1), its value
    // (lineForm) and their count; the first cell of a number read up to
    // such a byte (sample, value, and its line and column from 1), and how
    // many such cells there are.
    int32_t cutLine = 0;
    int32_t cutColumn = 0;
    int64_t cutCount = 0;
    // Lines that are no rows, empty lines, lines above: the edits that
    // remove every line it names (kFCEditDropLines, kFCEditDropRules,
    // kFCEditDropRepeats, in the text as given), where they are known;
    // dropCount 0 otherwise.
    FCTextEdit drops[kFCMaxEdits];
    int32_t dropCount = 0;
    // Removing the lines it names would remove values of the table (lines
    // of a second table's values wider than its first line): no edit is
    // named.
    bool dropsLoseValues = false;
};

// The longest line an edit asks to write (kFCEditReplaceLines), in
// characters: the warning gives it whole.
constexpr int kFCMostWrittenChars = 1000;

// A reading of the table: options beside the run's, the edits of the text
// it needs, and what it draws.
struct FCAdvisedReading {
    // The options; title flags 1 or 0 where the reading needs them other
    // than the run recognises or gives them, -1 where it leaves them.
    FCReading options;
    bool delimitersChanged = false; // options.delimiters and merge differ from the run's
    bool decimalChanged = false;
    bool thousandsChanged = false;
    bool orientationChanged = false;
    // The edits the reading needs besides the options: no option alone
    // reads the table so.
    FCTextEdit edits[kFCMaxEdits];
    int32_t editCount = 0;
    // The reading's series and categories.
    int32_t series = 0;
    int32_t categories = 0;

    // Whether the reading names an option.
    bool changesOptions() const
    {
        return delimitersChanged || decimalChanged || thousandsChanged || orientationChanged
               || options.titlesInFirstRow >= 0 || options.titlesInFirstColumn >= 0;
    }
    // Whether it names an option or an edit.
    bool changes() const { return changesOptions() || editCount > 0; }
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
    // reads it better; checked (the text edited as its edits say and read
    // with its options, the run is silent) or the run's own.
    FCAdvisedReading best;
    // A second reading that scores as the best one does and reads other
    // values: the first row (rivalLine 1) or column (2) of numbers names
    // the lines across it, or is a line of values of its own (of an XY
    // chart: the X values every series shares); the number format (3): a
    // mark stands before three digits where nothing tells thousands from
    // decimals. 0: none. Both readings are checked.
    int32_t rivalLine = 0;
    FCAdvisedReading rival;
    // rivalLine 1, 2: the line's first cells; 3: a cell the two readings
    // read otherwise.
    ZBStringW rivalSample;
    int32_t perSeries = 1; // lines of values one series takes (XY 2, bubble 3)
    // Where the best reading changes the number format: the first number
    // of its head (edited as it says) that the run's separators read
    // otherwise; empty for none.
    ZBStringW formatSample;
    // A stock chart: the lines (from 0) that hold every day's highest and
    // lowest price in the best reading; -1 where none does.
    int32_t highLine = -1;
    int32_t lowLine = -1;

    // Edits that could mend what was found and that are not advised alone
    // (fcEditKeepsTitles): a reading needed one of them, so the run's own
    // reading (best) stands and these are named beside it.
    FCTextEdit named[kFCMaxEdits];
    int32_t namedCount = 0;

    // Whether the judgement names an option, an edit or a second reading.
    bool advises() const { return best.changes() || rivalLine != 0; }
};

// The judgement on sheet, just filled by the text loader with the options
// of run (its title flags decided, its title lines not yet made) from
// text, which it saw as shape. Reads shape.head again with the
// alternatives of run's options; reads text once more to check an advice.
FCJudgement fcJudgeReading(FCRawSheet const& sheet, FCTextShape const& shape, FCDataText const& text,
                           FCReading const& run, FCChartTakes const& takes);

// The edits of a judgement made on a text line by line, in their order, on
// the lines as delimiters and merge (the options the edits are read with)
// split them: the lines' edits by the lines' numbers in the text as given,
// then the fields' edits on each line kept.
class FCLineEditor {
public:
    FCLineEditor(FCTextEdit const* edits, int count, ZBStringW const& delimiters, bool merge);

    // The next line of the text as given (its length characters, without
    // its end), edited into *out, the byte-order marks at its start passed
    // over as the loader passes them; false where the edits remove it.
    bool edit(wchar_t const* chars, int length, ZBStringW* out);

    // Whether the edits so far removed no value: no digit from a line
    // removed as empty or a column removed as empty, no line of several
    // cells and a number as a note, no cell of an index that does not
    // number the lines, no line of values wider than a second table's
    // first line moved with it. An edit that removes a value is never
    // advised.
    bool keepsValues() const { return !m_lost; }
    // The lines moved as a second table so far, up to the first line of
    // values wider than its first line: the second table's own.
    int tableLines() const { return m_tableLines; }

private:
    // The cell [cell, cell + length) of line (kept line at) that a column
    // removed takes with it: a value where the column is empty or an
    // index that does not number the lines.
    void checkDroppedCell(ZBStringW const& line, int at, FCTextEdit const& edit, wchar_t const* cell, int length);
    // The fields of a line that hold something.
    int heldFields(wchar_t const* chars, int length) const;

    FCTextEdit const* m_edits;
    int m_count;
    ZBStringW m_delimiters;
    bool m_merge;
    int m_given = 0;  // lines of the text as given so far
    int m_kept = 0;   // lines kept so far
    ZBStringW m_first; // the first line as given
    bool m_lost = false;
    double m_index = -1; // the last number of an index removed; -1 before the first
    int m_tableWidth = 0; // the fields of the first line moved as a second table that hold something
    int m_tableLines = 0;
    bool m_tableEnded = false; // a line of values wider than that was moved with it
};

// The text with the judgement's edits made, in their order, on the lines
// as delimiters and merge (the options the edits are read with) split
// them (FCLineEditor); whether they kept every value into *keepsValues.
ZBStringW fcEditedText(ZBStringW const& text, FCTextEdit const* edits, int count, ZBStringW const& delimiters,
                       bool merge, bool* keepsValues = nullptr);

#endif
