// The properties by which the judge of a reading (reading_judge.h) scores
// one reading of a table: what the reading does to the values (from the
// facts its loader counted, raw_sheet.h), what its head's lines show, and
// the edits of the text that mend what no option mends. Used by the judge
// alone.
#ifndef KLV_CHART_DOCUMENT_READING_SCORE_H
#define KLV_CHART_DOCUMENT_READING_SCORE_H

#include <cstdint>

#include "base/wide_string.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/reading_judge.h"

// The weight of one cell (or line) a fault touches. The readings of one
// text are compared by the sum, so that a fault counts by how much of the
// table it spoils.
constexpr int kFCJudgeCell = 4;

// Faults the scoring keeps beside the reported ones: cells where values
// stand that hold words, which count as 0 (a table may hold a few, so they
// alone are no fault worth a word, but a reading that makes fewer of them
// is the better one).
constexpr int kFCFaultWordCells = kFCFaultCount;
// Cells that hold a delimiter of another reading between their words (a
// line of fields read whole, or read at the wrong delimiter), commas other
// than between digits (FCReadFacts::heldCharacters), and cells of rules or
// bars alone.
constexpr int kFCFaultHeldDelimiters = kFCFaultCount + 1;
// An XY or bubble chart's lines read without a line of titles.
constexpr int kFCFaultUntitledPairs = kFCFaultCount + 2;
constexpr int kFCScoredFaults = kFCFaultCount + 3;

// Whether a fault is one of magnitudes (marks before three digits read
// against the whole numbers beside them), which weighs only between
// readings whose cells are alike (FCReadingScore::magnitudes).
inline bool fcIsMagnitudeFault(int fault)
{
    return fault == kFCFaultGroupsAsDecimals || fault == kFCFaultDecimalsAsGroups;
}

// A fault of a reading: the weight it adds and its evidence.
struct FCScoredFault {
    int64_t weight = 0;
    ZBStringW sample;
    ZBStringW sampleEnd;
    double value = 0;
    int64_t count = 0;
    int line = 0;   // lines: the first (from 1); a column: its number (from 1); a cell: its line (from 1)
    int column = 0; // a cell: its column (from 1)
    int form = 0;   // lines: why they are no rows (kFCStray*)
    bool textSample = false;
};

// The score of one reading.
struct FCReadingScore {
    FCScoredFault faults[kFCScoredFaults];
    int64_t primary = 0; // the faults' weights, but those of magnitudes
    // The weights of the faults of magnitudes, a likeness that no cell
    // shows: they never rule a reading out, only order the readings left
    // and raise a warning that names them.
    int64_t magnitudes = 0;
    int secondary = 0;   // a lesser preference: series of one value the kind draws as well
    int edits = 0;
    int changes = 0;
    // The reading's series and categories, the lines that hold a stock
    // day's highest and lowest price.
    int series = 0;
    int categories = 0;
    int highLine = -1;
    int lowLine = -1;

    FCScoredFault& add(int fault, int64_t weight)
    {
        faults[fault].weight += weight;
        (fcIsMagnitudeFault(fault) ? magnitudes : primary) += weight;
        return faults[fault];
    }
    // Adds a fault of count lines, their first one's line (from 1), what it
    // holds (kFCStray*) and its text the evidence where the fault has none.
    void addLines(int fault, int64_t weight, int64_t count, int line, int form, ZBStringW const& sample)
    {
        FCScoredFault& f = add(fault, weight);
        if (f.line == 0) {
            f.line = line;
            f.form = form;
            f.sample = sample;
        }
        f.count += count;
    }
    bool has(int fault) const { return faults[fault].weight > 0; }
};

// One reading of a head sheet to score.
struct FCReadingView {
    FCRawSheet const* sheet;
    bool inRows;
    bool titleRow;
    bool titleColumn;
    int rows;    // the rows of the whole table as this reading reads it
    int columns; // its columns (more than the head's where the head is the table's corner)
    // Title flags the run gives: a first line the user reads as titles is
    // no fault of the reading.
    int32_t givenRow;
    int32_t givenColumn;
    // The facts of the reading's cells (the whole table's where known,
    // else the head's).
    FCReadFacts const* facts;
    // The reading's number format is another than the run's: the cells of
    // the title lines it reads in part are a fault too (a format that
    // spoils the names' cells, which then pass as names).
    bool otherFormat;
};

// The edits of a head sheet's text that mend its faults, found on the
// sheet as it was loaded.
struct FCEditList {
    FCTextEdit edits[kFCMaxEdits];
    int count = 0;

    bool add(FCTextEdit const& edit)
    {
        if (count == kFCMaxEdits)
            return false;
        edits[count++] = edit;
        return true;
    }
    // Adds an edit of kind, of a column (from 1) and a text where given.
    bool add(int32_t kind, int32_t column = 0, ZBStringW const& text = ZBStringW())
    {
        return add(FCTextEdit{kind, 0, 0, column, 0, text});
    }
    // Adds an edit of lines of kind: why (kFCStray*; 0 for none), the
    // lines [line, line + count) where it names them, and a text.
    bool addLines(int32_t kind, int32_t reason, ZBStringW const& text, int32_t line = 0, int32_t count = 0)
    {
        return add(FCTextEdit{kind, line, count, 0, reason, text});
    }
};

// The edits of whole lines a head sheet calls for: lines of one cell above
// the table, a first line written with another delimiter, rules, empty
// lines, notes, a repeated first line, a second table, a second line of
// titles. The delimiter is the one the load's lines are written with;
// whole: the head holds the whole text (so its last lines are the table's);
// facts, where given, the reading's facts of the whole text: a second
// table that holds more numbers than the lines above it is the table, and
// those lines are the block above it.
FCEditList fcJudgeLineEdits(FCRawSheet const& sheet, wchar_t delimiter, bool whole,
                            FCReadFacts const* facts = nullptr);

// How a head sheet was read, for the faults and edits of its fields.
struct FCHeadForm {
    bool cut = false;    // the head is the table's corner (no line's end is in it)
    bool whole = false;  // the head holds the whole text (its last lines are the table's)
    bool spaces = false; // it was read at runs of spaces (a printed table)
    bool pairs = false;  // the chart draws X values (an XY or bubble chart), which name no category
    // The facts of its reading of the whole text (not owned): the lines
    // after its first line of two cells or more judge the first row's
    // width, the columns that hold something which of the head's empty
    // columns are empty in every line, the first column whether it may be
    // an index.
    FCReadFacts const* facts = nullptr;
};

// The edits of the fields of every line a head sheet calls for (its lines
// edited already): empty columns, a column that numbers the lines, a first
// row a cell short or long, spaces between the groups of numbers (merged
// spaces only).
FCEditList fcJudgeFieldEdits(FCRawSheet const& sheet, FCHeadForm const& form);

// The edits of the columns a chart kind takes a head sheet's (its lines
// and fields edited already): of a stock table whose series are its
// columns (its first row and column titles), the columns to remove so that
// the four left are prices of one size in the order open, high, low,
// close; of an XY chart whose series are the columns after a first column
// of X values, the edit that gives every series its own copy of them.
// None where the columns are no such lines.
FCEditList fcJudgeColumnEdits(FCRawSheet const& sheet, FCChartTakes const& takes);

// The faults of a head that its readings share, whatever their orientation
// and title flags: the faults its edits would mend, cells holding another
// reading's delimiter or rules, numbers of one column glued across
// spaces.
FCReadingScore fcJudgeScoreHead(FCRawSheet const& sheet, FCHeadForm const& form);

// Scores one reading of the head, from the faults its head gives every
// reading.
FCReadingScore fcJudgeScoreView(FCReadingView const& view, FCChartTakes const& takes, FCReadingScore const& head);

// Whether the first line (row 0 when row, else column 0) at positions
// [from, to) is a line that may name the lines across it: dates, or whole
// numbers written alike in one constant step (three or more), whatever the
// lines beside it; or whole numbers in order, close together for their
// size (within a twentieth of the largest, as years with gaps are), unlike
// the lines beside it.
bool fcJudgeLabelLine(FCRawSheet const& sheet, bool row, int from, int to, int lines);

// Whether the first line (row 0 when row, else column 0) at positions
// [from, to) holds one whole number from 1900 to 2100, a year, written as
// a number, beside a word in the corner.
bool fcJudgeLoneYear(FCRawSheet const& sheet, bool row, int from, int to);

#endif
