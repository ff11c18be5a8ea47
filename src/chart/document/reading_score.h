// The properties by which the judge of a reading (reading_judge.h) scores
// one reading of a table's head: what the reading does to the values, and
// the edits of the text that mend what no option mends. Used by the judge
// alone.
#ifndef KLV_CHART_DOCUMENT_READING_SCORE_H
#define KLV_CHART_DOCUMENT_READING_SCORE_H

#include <cstdint>

#include "base/wide_string.h"
#include "chart/document/reading_judge.h"

class FCRawSheet;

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
// than between digits, and cells of rules or bars alone.
constexpr int kFCFaultHeldDelimiters = kFCFaultCount + 1;
// An XY or bubble chart's lines read without a line of titles.
constexpr int kFCFaultUntitledPairs = kFCFaultCount + 2;
constexpr int kFCScoredFaults = kFCFaultCount + 3;

// A fault of a reading: the weight it adds and its evidence.
struct FCScoredFault {
    int weight = 0;
    ZBStringW sample;
    ZBStringW sampleEnd;
    double value = 0;
    int count = 0;
    int line = 0; // lines: the first (from 1); a column: its number (from 1)
    int form = 0; // lines: why they are no rows (kFCStray*)
    bool textSample = false;
};

// The score of one reading.
struct FCReadingScore {
    FCScoredFault faults[kFCScoredFaults];
    int primary = 0;   // the faults' weights
    int secondary = 0; // a lesser preference: the evidence of a number format that does not decide alone
    int edits = 0;
    int changes = 0;
    // The reading's series and categories, the lines that hold a stock
    // day's highest and lowest price.
    int series = 0;
    int categories = 0;
    int highLine = -1;
    int lowLine = -1;

    FCScoredFault& add(int fault, int weight)
    {
        faults[fault].weight += weight;
        primary += weight;
        return faults[fault];
    }
    bool has(int fault) const { return faults[fault].weight > 0; }

    // Adds the faults of more: their weights, and their evidence where
    // this score has none of that fault (a word's sample replaces it).
    void join(FCReadingScore const& more)
    {
        for (int i = 0; i < kFCScoredFaults; ++i) {
            FCScoredFault const& m = more.faults[i];
            if (m.weight == 0)
                continue;
            FCScoredFault& f = add(i, m.weight);
            if (f.sample.isEmpty() || m.textSample) {
                f.sample = m.sample;
                f.value = m.value;
                f.textSample = m.textSample;
            }
        }
    }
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
    // The faults of the cells where values stand in this view, as
    // fcJudgeScoreValues gives them; null: found by fcJudgeScoreView.
    FCReadingScore const* values = nullptr;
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
};

// The edits of whole lines a head sheet calls for: lines of one cell above
// the table, a first line written with another delimiter, rules, empty
// lines, notes, a repeated first line, a second table, a second line of
// titles. The delimiter is the one the load's lines are written with;
// whole: the head holds the whole text (so its last lines are the table's).
void fcJudgeLineEdits(FCRawSheet const& sheet, wchar_t delimiter, bool whole, FCEditList& edits);

// The edits of the fields of every line a head sheet calls for (its lines
// edited already): empty columns, a column that numbers the lines, a first
// row a cell short or long, spaces between the groups of numbers (merged
// spaces only). cut: the head is the table's corner (no line's end is in
// it).
void fcJudgeFieldEdits(FCRawSheet const& sheet, bool spaces, bool cut, FCEditList& edits);

// The columns to remove from a stock table whose series are its columns
// (its first row and column titles), so that the four left are prices of
// one size in the order open, high, low, close; none where no four are.
void fcJudgeStockEdits(FCRawSheet const& sheet, FCEditList& edits);

// The edit that gives every series of an XY chart whose series are the
// columns after a first column of X values its own copy of them; none
// where the first column is no such line.
void fcJudgeSharedXEdit(FCRawSheet const& sheet, FCEditList& edits);

// The faults of a head that its readings share, whatever their orientation
// and title flags: the faults its edits would mend, split quotes, cells
// holding another reading's delimiter or rules, marks before groups of
// three digits read as decimals. cut: the head is the table's corner;
// whole: the head holds the whole text.
FCReadingScore fcJudgeScoreHead(FCRawSheet const& sheet, bool cut, bool whole);

// The faults of the cells where values stand, from row r0 and column c0
// on (those below and right of the title lines), whatever the orientation:
// words, missing values' marks aside, cut numbers, dates written with dots,
// fields glued into a cell, a pie's negative values.
FCReadingScore fcJudgeScoreValues(FCRawSheet const& sheet, int r0, int c0, FCChartTakes const& takes);

// Scores one reading of the head, from the faults its head gives every
// reading.
FCReadingScore fcJudgeScoreView(FCReadingView const& view, FCChartTakes const& takes, FCReadingScore const& head);

// Whether the first line (row 0 when row, else column 0) at positions
// [from, to) is a line of numbers that may name the lines across it: whole
// numbers, distinct and in order, evenly stepped or close together for
// their size, written alike, and unlike the lines beside it.
bool fcJudgeLabelLine(FCRawSheet const& sheet, bool row, int from, int to, int lines);

// The notes at the end of a table's last lines (tail: the text's tail read
// with one load's options): lines of one cell of words, after an empty one
// or not, below a line of two cells or more. Their first row (from 0) and
// its text; false where the last line is a row of the table.
bool fcJudgeTailNotes(FCRawSheet const& tail, int* firstRow, ZBStringW* sample);

// The lines of one cell above a table of several, at most three.
int fcJudgeLinesAbove(FCRawSheet const& sheet);

// The days of a stock chart of four lines in the view that break their
// own high and low, with the lines that hold every day's highest and
// lowest price.
int fcJudgeBrokenDays(FCReadingView const& view, int* highLine, int* lowLine);

#endif
