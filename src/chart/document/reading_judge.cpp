// The judge of a table's reading: every reading of the text's head scored
// by the same properties of a table, with the facts the whole text shows
// beyond the head carried over, the run's own reading (judged on the whole
// text's facts) against its alternatives; the best one's advice checked by
// reading the whole text as the advice has it edited and judging that run
// again.
#include "chart/document/reading_judge.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "base/byte_order_mark.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/reading_score.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"

namespace {

typedef FCRawSheet::Cell Cell;

// Whether two readings split lines alike. (A load of the head is the run's
// options, an FCReading, with one set of delimiters and one number format.)
bool sameDelimiters(FCReading const& a, FCReading const& b)
{
    return a.merge == b.merge && a.delimiters == b.delimiters;
}

// The values a reading reads, as a signature two readings of one text are
// told apart by: the count, sum and sum of squares of the numbers where
// values stand.
struct Values {
    int count = 0;
    double sum = 0;
    double squares = 0;

    bool operator==(Values const& o) const { return std::tie(count, sum, squares) == std::tie(o.count, o.sum, o.squares); }
};

// The whole scans of a text that the checks of one judgement made: each
// the reading of the text edited as an advice words it, kept for the next
// check of the same text and delimiters (another number format,
// orientation or title flag reads the same cells, its facts in every
// format surveyed).
constexpr int kMostScans = 6;

struct Scan {
    FCEditList edits;
    FCReading reading; // its delimiters and merge
    bool read = false; // read to its end
    FCTextShape shape;
};

struct Scans {
    Scan done[kMostScans];
    int count = 0;
};

// One reading of the head: its load, the edits of its text, its
// orientation and title flags, and its score.
struct Reading {
    FCReadingScore score;
    FCReading load;
    FCEditList edits;
    bool inRows = true;
    bool titleRow = false;
    bool titleColumn = false;
    bool readRow = false;    // the title flags that reading's text takes as the run gives or recognises them
    bool readColumn = false;
};

// The order of readings: fewer faults; then, among the readings left,
// fewer edits, fewer changed options, and fewer faults of magnitudes, the
// likeness that orders what a warning names.
bool better(FCReadingScore const& a, FCReadingScore const& b)
{
    return std::tie(a.primary, a.edits, a.changes, a.magnitudes, a.secondary)
           < std::tie(b.primary, b.edits, b.changes, b.magnitudes, b.secondary);
}

// The readings kept for the check: the best ones, each of its own load,
// edits and view, best first.
constexpr int kKept = 4;

struct Ranking {
    Reading kept[kKept];
    int count = 0;

    void offer(Reading const& reading)
    {
        int at = count;
        while (at > 0 && better(reading.score, kept[at - 1].score))
            --at;
        if (at >= kKept)
            return;
        count = std::min(count + 1, kKept);
        std::copy_backward(kept + at, kept + count - 1, kept + count);
        kept[at] = reading;
    }
};

// What the judge reads: the head, the run's options, the chart kind, and
// the whole text's readings.
struct Context {
    FCRawSheet const* sheet;  // the run's loaded sheet (its parser's date settings)
    // Its head, the facts of the whole text as the run reads it, and the
    // survey of every other reading of it.
    FCTextShape const* shape;
    FCDataText text; // the whole text
    FCReading run;
    FCChartTakes takes;
    bool whole;   // the head holds the whole text
    Scans* scans; // the whole scans made so far
};

// Whether two readings read numbers alike: the same separators.
bool sameFormat(FCReading const& a, FCReading const& b)
{
    return a.decimalSeparator == b.decimalSeparator && a.thousandsSeparator == b.thousandsSeparator;
}

// Loads a text of the head with one set of options, what the loader saw of
// it into *seen when given. A head that is the table's corner (its lines
// cut) keeps the columns every line reaches whole: the last field a line
// keeps may be cut, and a line that keeps fewer is a line cut shorter, not
// a shorter line. False when memory ran out, or when the corner keeps
// fewer than two columns, of which no reading says anything (a reading of
// one column stays one).
bool loadHead(FCRawSheet& head, Context const& context, ZBStringW const& text, FCReading const& load,
              FCTextShape* seen = nullptr)
{
    head.parser = context.sheet->parser;
    head.parser.setSeparators(load.decimalSeparator, load.thousandsSeparator);
    head.parser.secondPointLoose = !sameFormat(context.run, load);
    if (!head.loadText(text.getChars(), size_t(text.getLength()) * sizeof(wchar_t), load.delimiters, load.merge, true,
                       false, false, seen))
        return false;
    if (!context.shape->headCut || head.columnCount < 2)
        return true;
    // The cells of its rows of two cells or more that every one of them
    // holds whole (a row of one cell is a line too short to be cut: a
    // title).
    int whole = head.columnCount;
    for (int r = 0; r < head.rowCount; ++r) {
        int cells = head.storedCells(r);
        if (cells >= 2 && cells - 1 < whole)
            whole = cells - 1;
    }
    if (whole < 2)
        return false;
    if (whole < head.columnCount)
        head.deleteColumns(whole, head.columnCount - whole);
    return true;
}

// The values a view reads.
Values valuesOf(FCRawSheet const& sheet, bool titleRow, bool titleColumn)
{
    Values values;
    for (int r = titleRow ? 1 : 0; r < sheet.rowCount; ++r) {
        for (int c = titleColumn ? 1 : 0; c < sheet.storedCells(r); ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            if (cell.kind != kFCCellNumber)
                continue;
            ++values.count;
            values.sum += cell.value;
            values.squares += cell.value * cell.value;
        }
    }
    return values;
}

// The first cells of the first line (row 0 when row, else column 0) at
// positions [from, to), as a warning names them.
ZBStringW firstCells(FCRawSheet const& sheet, bool row, int from, int to)
{
    ZBStringW first;
    for (int p = from; p < to && first.getLength() < 40; ++p) {
        Cell const& cell = row ? *sheet.cellAt(0, p) : *sheet.cellAt(p, 0);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (!first.isEmpty())
            first.append(L", ", 2);
        ZBStringW text = cell.text();
        first.append(text.getChars(), text.getLength());
    }
    return first;
}

// Whether edits hold an edit that passes test.
template <class Test>
bool holdsEditThat(FCEditList const& edits, Test test)
{
    for (int i = 0; i < edits.count; ++i) {
        if (test(edits.edits[i]))
            return true;
    }
    return false;
}

// Whether edits hold an edit of kind (and, for lines removed, of reason).
bool holdsEdit(FCEditList const& edits, int kind, int reason = 0)
{
    return holdsEditThat(edits,
                         [&](FCTextEdit const& e) { return e.kind == kind && (reason == 0 || e.reason == reason); });
}

// Whether an edit saves a text of commas with tabs as a spreadsheet saves
// it.
bool savesCommas(FCTextEdit const& edit)
{
    return edit.kind == kFCEditTabSave && (edit.text.isEmpty() || edit.text == ZBStringW(L',', 1));
}

// The facts of a load's reading of the whole text and of the head's lines
// alone, as the survey counted them; known false where it counted no such
// reading (the head's facts are all there is of it). own: the run's
// reading (its delimiters and format).
struct Surveyed {
    bool known = false;
    bool own = false;
    FCReadFacts whole;
    FCReadFacts head;
};

// The reading of the survey (kFCSurvey*) a load of delimiters and merge
// makes; -1 for none.
int surveyReading(ZBStringW const& delimiters, bool merge)
{
    for (int d = 0; d < kFCSurveyDelimiters; ++d) {
        if (d != kFCSurveyQuotedCommas && delimiters.getLength() == 1 && delimiters.getChars()[0] == kFCSurveyCharacters[d]
            && merge == (d == kFCSurveySpaces))
            return d;
    }
    return -1;
}

Surveyed surveyedFacts(Context const& context, FCReading const& load, FCEditList const& edits)
{
    Surveyed found;
    FCReadingSurvey const* survey = context.shape->survey;
    if (!survey)
        return found;
    int format = survey->formatOf(load.decimalSeparator, load.thousandsSeparator);
    if (format < 0)
        return found;
    int delimiter = -2;
    if (holdsEdit(edits, kFCEditTabSave)) {
        // The text saved with tabs as a spreadsheet saves its CSV (counted
        // where the text holds a double quote).
        if (survey->counted[kFCSurveyQuotedCommas] && surveyReading(load.delimiters, load.merge) == kFCSurveyTabs
            && holdsEditThat(edits, savesCommas))
            delimiter = kFCSurveyQuotedCommas;
    } else if (sameDelimiters(load, context.run)) {
        delimiter = -1;
    } else {
        int d = surveyReading(load.delimiters, load.merge);
        if (d >= 0 && survey->counted[d])
            delimiter = d;
    }
    if (delimiter == -2)
        return found;
    found.known = true;
    found.own = delimiter == -1 && format == 0;
    survey->facts(delimiter, format, false, context.shape->facts, &found.whole);
    survey->facts(delimiter, format, true, survey->head.own, &found.head);
    return found;
}

// The columns that hold something (FCReadFacts::heldColumns) of a text
// as given, as they stand after the edits: a column removed takes its bit
// out, the empty columns at the start of every line theirs; the columns
// past those kept, and every column after an edit that moves cells
// otherwise, may hold something.
uint64_t heldAfter(FCEditList const& edits, uint64_t held)
{
    auto removed = [&held](int column, int count) {
        uint64_t low = column > 0 ? held & ((uint64_t(1) << column) - 1) : 0;
        held = low | (held >> (column + count)) << column | ~(~uint64_t(0) >> count);
    };
    for (int i = 0; i < edits.count; ++i) {
        FCTextEdit const& edit = edits.edits[i];
        if (edit.kind == kFCEditShareX || edit.kind == kFCEditGlueGroups)
            return ~uint64_t(0);
        if (edit.kind == kFCEditDropColumn && edit.column >= 1 && edit.column < kFCHeldColumns)
            removed(edit.column - 1, 1);
        else if (edit.kind == kFCEditDropColumn)
            return ~uint64_t(0);
        if (edit.kind == kFCEditDropFirstField && held != 0)
            removed(0, __builtin_ctzll(held));
    }
    return held;
}

// The facts of a reading of the head (its load and edits; head: what that
// load of the head saw) as the whole text gives them: the run's own
// reading has the whole text's; every other the head's, edited, with
// those of the lines beyond the head as the survey counted them in its
// delimiters and format. A head that is the table's corner takes the whole
// text's.
FCReadFacts readingFacts(Context const& context, Surveyed const& surveyed, FCEditList const& edits,
                         FCReadFacts const& head)
{
    if (context.whole)
        return head;
    FCReadFacts facts = head;
    // The columns that hold something are known only in the text's own
    // columns: an edit that moves cells to other columns leaves them
    // unknown (all held).
    facts.heldColumns = ~uint64_t(0);
    facts.indexLines = -1;
    if (!surveyed.known)
        return facts;
    FCReadFacts const& whole = surveyed.whole;
    bool moved = holdsEdit(edits, kFCEditDropColumn) || holdsEdit(edits, kFCEditDropFirstField)
                 || holdsEdit(edits, kFCEditShareX) || holdsEdit(edits, kFCEditGlueGroups);
    uint64_t held = heldAfter(edits, whole.heldColumns);
    if (context.shape->headCut || (surveyed.own && edits.count == 0)) {
        facts = whole;
        facts.heldColumns = held;
        if (moved)
            facts.indexLines = -1;
        return facts;
    }
    FCReadFacts const& part = surveyed.head;
    facts.heldColumns = head.heldColumns | held;
    if (!moved)
        facts.indexLines = head.indexLines + whole.indexLines - part.indexLines;
    // The cells beyond the head, the first of them where the head has none.
    for (int k = 0; k < kFCFactKinds; ++k) {
        for (int place = 0; place < kFCPlaces; ++place) {
            int64_t beyond = whole.cells[k].count[place] - part.cells[k].count[place];
            if (beyond > 0 && facts.cells[k].count[place] == 0)
                facts.cells[k].first[place] = whole.cells[k].first[place];
            facts.cells[k].count[place] += std::max(beyond, int64_t(0));
        }
    }
    for (int64_t FCReadFacts::*count :
         {&FCReadFacts::heldCharacters, &FCReadFacts::fullLines, &FCReadFacts::emptyEndLines, &FCReadFacts::belowLines,
          &FCReadFacts::numberStartLines, &FCReadFacts::textStartLines, &FCReadFacts::widerLines,
          &FCReadFacts::sameWidthLines, &FCReadFacts::narrowerLines, &FCReadFacts::asWideLines,
          &FCReadFacts::apostropheNumbers,
          &FCReadFacts::columnPeriods, &FCReadFacts::columnOthers, &FCReadFacts::columnNumbers})
        facts.*count += whole.*count - part.*count;
    // Lines of words beyond the head, the first of them where the head has
    // none (numbered in the text as given).
    int64_t wordsBeyond = whole.wordLines - part.wordLines;
    if (wordsBeyond > 0) {
        if (facts.wordLines == 0) {
            facts.wordLineText = whole.wordLineText;
            // Those the head holds come first among the kept ones.
            int64_t from = part.wordLines < kFCWordLinesKept ? part.wordLines : kFCWordLinesKept - 1;
            for (int64_t i = 0; from + i < kFCWordLinesKept; ++i)
                facts.wordLineAt[i] = whole.wordLineAt[from + i];
        }
        facts.wordLines += wordsBeyond;
    }
    // The lines' magnitudes and widths are the whole text's: an edit
    // changes neither what its series hold nor which of its lines are
    // wider than the others.
    for (int64_t FCReadFacts::*same : {&FCReadFacts::rowsForThousands, &FCReadFacts::rowsForDecimals,
                                       &FCReadFacts::columnsForThousands, &FCReadFacts::columnsForDecimals,
                                       &FCReadFacts::otherWidths, &FCReadFacts::splitLines})
        facts.*same = whole.*same;
    std::copy(whole.widths, whole.widths + kFCWidthsKept, facts.widths);
    facts.widthCount = whole.widthCount;
    facts.firstSplit = whole.firstSplit;
    facts.splitText = whole.splitText;
    if (whole.firstFull >= 0 && whole.firstFull < context.shape->headLines)
        facts.firstFullWidth = facts.firstFull >= 0 ? facts.firstFullWidth : whole.firstFullWidth;
    return facts;
}

// The lines beyond the head that are no rows of the table, as the whole
// text shows them in a load's reading: rules, the first line repeated,
// notes below the table (from FCReadFacts::notesFrom on), a second table.
struct Beyond {
    int64_t rules = 0;
    int64_t repeats = 0;
    int64_t notes = 0;
    int32_t tableFrom = -1; // the first line of a second table (from 0); -1 for none
    int64_t tableLines = 0;
};

Beyond beyondHead(Context const& context, Surveyed const& surveyed)
{
    Beyond beyond;
    if (context.whole || !surveyed.known)
        return beyond;
    beyond.rules = surveyed.whole.ruleLines - surveyed.head.ruleLines;
    beyond.repeats = surveyed.whole.repeatLines - surveyed.head.repeatLines;
    // A second table whose titles or first values the head does not
    // reach, with every line after it (notes below it too).
    FCReadFacts const& whole = surveyed.whole;
    if (whole.secondTable >= 0 && surveyed.head.secondTable < 0) {
        beyond.tableFrom = whole.secondTable;
        beyond.tableLines = whole.rows - whole.secondTable;
        return beyond;
    }
    // The notes below the table: the head, which is not the whole text,
    // cannot tell its last lines from the table's.
    beyond.notes = whole.notes;
    return beyond;
}

// The lines' edits of a reading with those the lines beyond the head call
// for: every line of rules, every repeated first line (in place of the
// head's own of them, by number), the notes below the table.
FCEditList withBeyondEdits(Context const& context, Surveyed const& surveyed, FCEditList const& edits)
{
    Beyond beyond = beyondHead(context, surveyed);
    FCReadFacts const& whole = surveyed.whole;
    FCEditList out;
    for (int i = 0; i < edits.count; ++i) {
        FCTextEdit const& edit = edits.edits[i];
        // The head's own of the lines beyond it, and of the notes (empty
        // lines among them).
        bool numbered = edit.kind == kFCEditDropLines
                        && ((beyond.rules > 0 && edit.reason == kFCStrayRule)
                            || (beyond.repeats > 0 && edit.reason == kFCStrayRepeat)
                            || (beyond.notes > 0 && edit.line > whole.notesFrom)
                            || (beyond.tableFrom >= 0 && edit.line > beyond.tableFrom));
        if (!numbered)
            out.add(edit);
    }
    if (beyond.rules > 0)
        out.addLines(kFCEditDropRules, kFCStrayRule, whole.ruleText);
    if (beyond.repeats > 0)
        out.addLines(kFCEditDropRepeats, kFCStrayRepeat, ZBStringW());
    if (beyond.notes > 0 && !holdsEdit(out, kFCEditDropLines, kFCStrayNote)) {
        ZBStringW note = whole.noteText;
        note.trimLeft();
        note.trimRight();
        out.addLines(kFCEditDropLines, kFCStrayNote, note, whole.notesFrom + 1, -1);
    }
    if (beyond.tableFrom >= 0)
        out.addLines(kFCEditDropLines, kFCStraySecondTable, whole.secondTableText, beyond.tableFrom + 1, -1);
    return out;
}

// The faults of the lines beyond the head that a reading's edits leave.
void scoreBeyond(Context const& context, Surveyed const& surveyed, FCEditList const& edits, int width,
                 FCReadingScore& score)
{
    Beyond beyond = beyondHead(context, surveyed);
    FCReadFacts const& whole = surveyed.whole;
    // Lines beyond the head weigh lines; their count and first one are
    // the whole text's.
    int64_t line = kFCJudgeCell * (width > 1 ? width : 1);
    int stray = kFCFaultStrayLines;
    if (beyond.rules > 0 && !holdsEdit(edits, kFCEditDropRules))
        score.addLines(stray, line * beyond.rules, whole.ruleLines, whole.firstRule + 1, kFCStrayRule, whole.ruleText);
    if (beyond.repeats > 0 && !holdsEdit(edits, kFCEditDropRepeats))
        score.addLines(stray, line * beyond.repeats, whole.repeatLines, whole.firstRepeat + 1, kFCStrayRepeat,
                       whole.repeatText);
    if (beyond.notes > 0 && !holdsEdit(edits, kFCEditDropLines, kFCStrayNote))
        score.addLines(stray, line * beyond.notes, beyond.notes, whole.firstNote + 1, kFCStrayNote, whole.noteText);
    if (beyond.tableFrom >= 0 && !holdsEdit(edits, kFCEditDropLines, kFCStraySecondTable))
        score.addLines(stray, line * beyond.tableLines, beyond.tableLines, beyond.tableFrom + 1, kFCStraySecondTable,
                       whole.secondTableText);
}

// The title flags a reading of the head takes as the run reads it: given,
// or recognised as a run recognises them from the whole table it reads
// (its corner, the end of its first row, the start of its last row: the
// last line of the table where the edits remove what follows it).
void readFlags(FCRawSheet& head, Context const& context, Surveyed const& surveyed, FCEditList const& edits, bool* row,
               bool* column)
{
    head.detectTitles(false);
    bool recognisedRow = head.titlesInFirstRow;
    bool recognisedColumn = head.titlesInFirstColumn;
    if (surveyed.known && !context.whole && head.rowCount > 0 && head.columnCount > 0) {
        FCReadFacts const& whole = surveyed.whole;
        int32_t rowEnd;
        bool dropsFirst =
            holdsEditThat(edits, [](FCTextEdit const& e) { return e.kind == kFCEditDropLines && e.line == 1; });
        // Edits that remove every line from one on (notes below the table).
        bool dropsToEnd =
            holdsEditThat(edits, [](FCTextEdit const& e) { return e.kind == kFCEditDropLines && e.count < 0; });
        if (context.shape->headCut && dropsFirst)
            rowEnd = whole.firstFullFields == whole.fields ? whole.firstFullEndKind : kFCCellEmpty;
        else if (context.shape->headCut)
            rowEnd = whole.firstLineFields == whole.fields ? whole.firstLineEndKind : kFCCellEmpty;
        else
            rowEnd = whole.fields > head.columnCount ? kFCCellEmpty : head.cellAt(0, head.columnCount - 1)->kind;
        int32_t lastStart = dropsToEnd ? whole.lastFullStartKind : whole.lastRowStartKind;
        FCRawSheet::recognisedTitles(head.cellAt(0, 0)->kind, rowEnd, lastStart, &recognisedRow, &recognisedColumn);
    }
    FCReading const& run = context.run;
    *row = run.titlesInFirstRow >= 0 ? run.titlesInFirstRow != 0 : recognisedRow;
    *column = run.titlesInFirstColumn >= 0 ? run.titlesInFirstColumn != 0 : recognisedColumn;
}

// How a load of the head reads it, with the facts of its reading of the
// whole text.
FCHeadForm headForm(Context const& context, FCReading const& load, FCReadFacts const& facts)
{
    bool spaces = load.merge && load.delimiters.getLength() == 1 && load.delimiters.getChars()[0] == L' ';
    return {context.shape->headCut, context.whole, spaces, !fcPlotTypeHasCategories(context.takes.plotType), &facts};
}

// A load of the head with its edits as a reading of the whole text: the
// sheet read and what its load saw, the facts the survey counted of that
// reading, the facts of the reading, the rows and columns of the table it
// reads, and the faults every view of it shares.
struct HeadScore {
    FCRawSheet sheet;
    FCTextShape seen;
    Surveyed surveyed;
    FCReadFacts facts;
    int rows = 0;
    int columns = 0;
    FCReadingScore shared;
};

// Loads the head edited with edits with load and scores it into scored;
// false where it could not be read (the survey's facts of the reading
// known all the same).
bool scoreHead(HeadScore& scored, Context const& context, FCReading const& load, FCEditList const& edits)
{
    FCRawSheet const& head = scored.sheet;
    scored.surveyed = surveyedFacts(context, load, edits);
    Surveyed const& surveyed = scored.surveyed;
    ZBStringW const& given = context.shape->head;
    ZBStringW const edited =
        edits.count == 0 ? given : fcEditedText(given, edits.edits, edits.count, load.delimiters, load.merge);
    if (!loadHead(scored.sheet, context, edited, load, &scored.seen))
        return false;
    // The rows of the whole table: the head's and those beyond it as the
    // survey counted them; a corner's columns beyond it too.
    scored.rows = head.rowCount;
    scored.columns = head.columnCount;
    if (!context.whole && surveyed.known) {
        scored.rows += std::max(surveyed.whole.rows - surveyed.head.rows, 0);
        if (context.shape->headCut)
            scored.columns = std::max(scored.columns, surveyed.whole.widestLine());
    }
    scored.facts = readingFacts(context, surveyed, edits, scored.seen.facts);
    scored.shared = fcJudgeScoreHead(head, headForm(context, load, scored.facts));
    // No reading mends bytes of another encoding: the fault weighs alike in
    // each (its evidence is the text's, FCTextShape).
    FCTextShape const& shape = *context.shape;
    if (head.rowCount > 0 && head.columnCount > 0 && shape.badBytes > 0)
        scored.shared.add(kFCFaultBadBytes, kFCJudgeCell * (shape.badBytes + shape.badCuts));
    scoreBeyond(context, surveyed, edits, head.columnCount, scored.shared);
    return true;
}

// The score of one view of a scored load of the head: its orientation and
// title flags, and the title flags given (FCReadingView).
FCReadingScore scoreView(HeadScore const& scored, Context const& context, FCReading const& load, bool inRows,
                         bool titleRow, bool titleColumn, int32_t givenRow, int32_t givenColumn)
{
    FCReadingView view = {&scored.sheet, inRows,        titleRow,       titleColumn,
                          scored.rows,   scored.columns, givenRow,      givenColumn,
                          &scored.facts, !sameFormat(context.run, load)};
    return fcJudgeScoreView(view, context.takes, scored.shared);
}

// Appends the edits of more to edits; false where they do not fit.
bool joinEdits(FCEditList& edits, FCEditList const& more)
{
    for (int i = 0; i < more.count; ++i) {
        if (!edits.add(more.edits[i]))
            return false;
    }
    return true;
}

// Scores the head edited with edits and read with load, in every
// orientation and pair of title flags: each view is offered to the
// ranking, the one of the run's flags and orientation goes to *own when
// given. The head read and scored stays in scored, for the edits it calls
// for. False where it could not be read.
bool scoreText(HeadScore& scored, Context const& context, FCReading const& load, FCEditList const& edits,
               Ranking& ranking, Reading* own)
{
    if (!scoreHead(scored, context, load, edits))
        return false;
    // The options it changes: the delimiters (a text saved with tabs
    // changes them whatever the run's) and each separator.
    FCReading const& run = context.run;
    int changes = (sameDelimiters(load, run) && !holdsEdit(edits, kFCEditTabSave) ? 0 : 1)
                  + (load.decimalSeparator != run.decimalSeparator)
                  + (load.thousandsSeparator != run.thousandsSeparator);
    bool readRow, readColumn;
    readFlags(scored.sheet, context, scored.surveyed, edits, &readRow, &readColumn);
    if (own) {
        // The run's own reading takes the flags the run's sheet took.
        readRow = context.sheet->titlesInFirstRow;
        readColumn = context.sheet->titlesInFirstColumn;
    }
    for (int orientation = 0; orientation < 2; ++orientation) {
        bool inRows = orientation == 0 ? run.seriesInRows : !run.seriesInRows;
        for (int flags = 0; flags < 4; ++flags) {
            bool titleRow = flags == 0 || flags == 2 ? readRow : !readRow;
            bool titleColumn = flags < 2 ? readColumn : !readColumn;
            FCReadingScore score = scoreView(scored, context, load, inRows, titleRow, titleColumn,
                                             run.titlesInFirstRow, run.titlesInFirstColumn);
            score.edits = edits.count;
            score.changes = changes + (orientation ? 1 : 0) + (titleRow != readRow) + (titleColumn != readColumn);
            Reading reading = {score, load, edits, inRows, titleRow, titleColumn, readRow, readColumn};
            if (own && orientation == 0 && flags == 0)
                *own = reading;
            ranking.offer(reading);
        }
    }
    return true;
}

// The lines' edits a scored load of the head calls for, with those of the
// lines beyond the head.
FCEditList lineEdits(HeadScore const& scored, Context const& context, FCReading const& load)
{
    // The lines an edit writes are written with the first of the load's
    // delimiters (';' where there is none).
    wchar_t delimiter = load.delimiters.isEmpty() ? L';' : load.delimiters.getChars()[0];
    FCEditList const lines = fcJudgeLineEdits(scored.sheet, delimiter, context.whole, &scored.facts);
    return withBeyondEdits(context, scored.surveyed, lines);
}

// Reads one load of the head, from the edits base, and the edits its
// faults call for: the lines' edits (with those of the lines beyond the
// head), then the fields' (twice: an edit may show the next one), then the
// columns a stock or XY chart takes. Whether the load splits quoted cells
// at its delimiter, in the head or anywhere in the whole text.
bool scoreLoad(Context const& context, FCReading const& load, FCEditList const& base, Ranking& ranking, Reading* own)
{
    HeadScore head;
    FCEditList edits = base;
    bool read = scoreText(head, context, load, edits, ranking, own);
    bool splitQuotes = (read && head.seen.facts.cells[kFCFactSplitQuote].cells(false, false) > 0)
                       || (head.surveyed.known && head.surveyed.whole.cells[kFCFactSplitQuote].cells(false, false) > 0);
    if (!read)
        return splitQuotes;
    bool spaces = load.merge && !load.delimiters.isEmpty() && load.delimiters.getChars()[0] == L' ';
    FCEditList const lines = lineEdits(head, context, load);
    if (lines.count > 0 && (!joinEdits(edits, lines) || !scoreText(head, context, load, edits, ranking, nullptr)))
        return splitQuotes;
    for (int round = 0; round < 2; ++round) {
        FCHeadForm form = headForm(context, load, head.facts);
        form.spaces = spaces;
        FCEditList const fields = fcJudgeFieldEdits(head.sheet, form);
        if (fields.count == 0)
            break;
        if (fields.count > 1) {
            // Each alone too: one of them may read the table better.
            for (int i = 0; i < fields.count; ++i) {
                FCEditList one = edits;
                HeadScore alone;
                if (one.add(fields.edits[i]))
                    scoreText(alone, context, load, one, ranking, nullptr);
            }
        }
        if (!joinEdits(edits, fields) || !scoreText(head, context, load, edits, ranking, nullptr))
            return splitQuotes;
    }
    FCEditList const columns = fcJudgeColumnEdits(head.sheet, context.takes);
    if (columns.count > 0 && joinEdits(edits, columns))
        scoreText(head, context, load, edits, ranking, nullptr);
    return splitQuotes;
}

// The faults a reading keeps that no option mends, in the order a message
// names them.
int const kStayingOrder[] = {
    kFCFaultBadBytes,      kFCFaultLineAbove,       kFCFaultHeaderDelimiter, kFCFaultStrayLines,
    kFCFaultSecondHeader,  kFCFaultShortHeader,     kFCFaultLongHeader,      kFCFaultSplitThousands,
    kFCFaultWideLines,     kFCFaultStartDelimiter,  kFCFaultEndDelimiter,    kFCFaultEmptyColumn,
    kFCFaultIndexColumn,   kFCFaultEmptyLines,      kFCFaultSplitQuotes,     kFCFaultDottedDates,
    kFCFaultCutNumbers,    kFCFaultPartCells,       kFCFaultLooseMarks,      kFCFaultGluedNumbers,
    kFCFaultTitlesOnly,    kFCFaultWordValues,      kFCFaultWordLines,       kFCFaultStockOrder,
    kFCFaultLoneLines,     kFCFaultStockSeries,     kFCFaultOneValue,        kFCFaultOneCategory,
    kFCFaultNegativeSlices,
};

// The faults a better reading mends, in the order a message names them.
int const kMendedOrder[] = {
    kFCFaultBadBytes,      kFCFaultLineAbove,       kFCFaultHeaderDelimiter,  kFCFaultStrayLines,
    kFCFaultSecondHeader,  kFCFaultShortHeader,     kFCFaultLongHeader,       kFCFaultSplitThousands,
    kFCFaultWideLines,     kFCFaultStartDelimiter,  kFCFaultEndDelimiter,     kFCFaultEmptyColumn,
    kFCFaultIndexColumn,   kFCFaultEmptyLines,      kFCFaultSplitQuotes,      kFCFaultCutNumbers,
    kFCFaultLooseMarks,    kFCFaultGroupsAsDecimals, kFCFaultDecimalsAsGroups, kFCFaultDottedDates,
    kFCFaultGluedNumbers,  kFCFaultTitlesOnly,      kFCFaultWordValues,       kFCFaultWordLines,
    kFCFaultTitleRow,      kFCFaultTitleColumn,     kFCFaultValueRow,         kFCFaultValueColumn,
    kFCFaultPartCells,     kFCFaultDateSeries,      kFCFaultStockOrder,       kFCFaultLoneLines,
    kFCFaultRecordsAcross, kFCFaultStockSeries,     kFCFaultOneValue,         kFCFaultOneCategory,
    kFCFaultNegativeSlices, kFCFaultWordCells,
};

// The first fault of order that score has and other, where given, has
// not; none for none.
template <size_t N>
int firstFault(int const (&order)[N], FCReadingScore const& score, FCReadingScore const* other = nullptr)
{
    for (int fault : order) {
        if (score.has(fault) && !(other && other->has(fault)))
            return fault;
    }
    return kFCFaultNone;
}

FCFaultSeen seenOf(int fault, FCScoredFault const& evidence, FCTextShape const& shape)
{
    FCFaultSeen seen;
    seen.fault = fault == kFCFaultWordCells ? kFCFaultWordValues : fault;
    if (fault == kFCFaultBadBytes) {
        // The text's own evidence: no reading changes it.
        seen.line = shape.badLine + 1;
        seen.column = shape.badByte + 1;
        seen.count = shape.badBytes;
        seen.lineForm = shape.badValue;
        seen.cutCount = shape.badCuts;
        if (shape.badCuts > 0) {
            seen.sample = shape.firstBadCut.text;
            seen.value = shape.firstBadCut.value;
            seen.cutLine = shape.firstBadCut.line + 1;
            seen.cutColumn = shape.firstBadCut.column + 1;
        }
        return seen;
    }
    seen.sample = evidence.sample;
    seen.sampleEnd = evidence.sampleEnd;
    seen.value = evidence.value;
    seen.textSample = evidence.textSample;
    seen.count = evidence.count;
    seen.line = evidence.line;
    seen.column = evidence.column;
    // Empty lines: what the first line without a value holds, as the
    // loader saw it.
    seen.lineForm = fault == kFCFaultEmptyLines ? shape.valuelessForm : evidence.form;
    seen.lineText = fault == kFCFaultEmptyLines && shape.valuelessText;
    // Lines of words where values stand, where the text's reading keeps
    // every one of them: removed by number, each run of them at once.
    FCReadFacts const& facts = shape.facts;
    if (fault == kFCFaultWordLines && facts.wordLines <= kFCWordLinesKept && facts.wordLines == evidence.count
        && facts.wordLineAt[0] + 1 == evidence.line) {
        for (int i = 0; i < facts.wordLines && seen.dropCount < kFCMaxEdits;) {
            int run = 1;
            while (i + run < facts.wordLines && facts.wordLineAt[i + run] == facts.wordLineAt[i] + run)
                ++run;
            seen.drops[seen.dropCount++] =
                FCTextEdit{kFCEditDropLines, facts.wordLineAt[i] + 1, run, 0, kFCStrayNote, ZBStringW()};
            i += run;
        }
    }
    return seen;
}

// The edits that remove the lines without a value before or inside the
// whole table, by number, into seen.drops, where the facts keep all their
// runs.
void valuelessDrops(FCReadFacts const& facts, FCFaultSeen& seen)
{
    int32_t runs = facts.secondTable >= 0 ? facts.valuelessRunsBeforeTable
                   : facts.notesFrom >= 0   ? facts.valuelessRunsInTable
                                            : facts.valuelessRuns;
    if (runs <= 0 || runs > kFCValuelessRuns || runs > kFCMaxEdits)
        return;
    for (int k = 0; k < runs; ++k)
        seen.drops[k] = {kFCEditDropLines, facts.valuelessFrom[k] + 1, facts.valuelessRun[k], 0, kFCStrayEmpty, {}};
    seen.dropCount = runs;
}

// The lines without a value before or inside the whole table (those
// between the table and the notes below it go with the notes, those
// before a second table with it); none for none.
FCFaultSeen emptyLines(Context const& context)
{
    FCReadFacts const& facts = context.shape->facts;
    FCReadingSurvey const* survey = context.shape->survey;
    if (!survey)
        return FCFaultSeen();
    auto inTable = [](FCReadFacts const& f) {
        return f.secondTable >= 0 ? f.valuelessBeforeTable : f.notesFrom >= 0 ? f.valuelessInTable : f.valuelessLines;
    };
    FCScoredFault lines;
    lines.count = inTable(facts) - inTable(survey->head.own);
    int32_t first = facts.firstValueless >= context.shape->headLines ? facts.firstValueless : facts.lastValueless;
    // The lines before a second table go with it.
    if (facts.secondTable >= 0 && first >= facts.secondTable)
        first = facts.firstValueless;
    if (lines.count <= 0 || first < 0)
        return FCFaultSeen();
    lines.line = first + 1;
    FCFaultSeen seen = seenOf(kFCFaultEmptyLines, lines, *context.shape);
    valuelessDrops(facts, seen);
    return seen;
}

// Reads every line of the whole text to scan (where given), edited by
// editor: the lines as the loader splits them (past the byte-order marks,
// up to a zero, without their ends). False when memory ran out.
template <class C>
bool scanLines(C const* begin, C const* end, FCLineEditor& editor, FCLineScan* scan)
{
    begin += zbByteOrderMarkLength(begin, size_t(end - begin));
    C const* stop = begin;
    while (stop < end && *stop != 0)
        ++stop;
    ZBStringW line;
    ZBStringW edited;
    for (C const* p = begin; p < end;) {
        C const* feed = p;
        while (feed < stop && *feed != C('\n'))
            ++feed;
        C const* lineEnd = feed;
        if (lineEnd > p && lineEnd[-1] == C('\r'))
            --lineEnd;
        line = ZBStringW();
        if (sizeof(C) == 1)
            line.setUTF8(reinterpret_cast<char const*>(p), static_cast<int>(lineEnd - p));
        else
            line.append(reinterpret_cast<wchar_t const*>(p), static_cast<int>(lineEnd - p));
        if (editor.edit(line.getChars(), line.getLength(), &edited) && scan
            && !scan->line(edited.getChars(), edited.getLength()))
            return false;
        if (feed >= stop)
            break;
        p = feed + 1;
    }
    return true;
}

// Every line of the run's text through editor, the lines it keeps into
// scan where given. False when memory ran out.
bool editLines(Context const& context, FCLineEditor& editor, FCLineScan* scan)
{
    FCDataText const& text = context.text;
    if (!text.wide)
        return scanLines(static_cast<char const*>(text.data), static_cast<char const*>(text.data) + text.size, editor,
                         scan);
    // As the loader reads them.
    size_t n = text.size / sizeof(wchar_t);
    ZBTArray<wchar_t> aligned;
    wchar_t const* chars = FCRawSheet::alignedChars(text.data, n, aligned);
    return chars && scanLines(chars, chars + n, editor, scan);
}

// The edits that remove every line a fault of lines of a reading names
// (its load and edits), into seen.drops: the lines of the head that
// fcJudgeLineEdits finds for the fault, with those beyond the head the
// whole text shows (withBeyondEdits). Nothing where the reading removes
// or writes lines itself (they are numbered in the text as given) or
// where they take more edits than seen holds.
void namedLines(Context const& context, FCReading const& load, FCEditList const& edits, FCFaultSeen& seen)
{
    int fault = seen.fault;
    if ((fault != kFCFaultStrayLines && fault != kFCFaultEmptyLines && fault != kFCFaultLineAbove)
        || seen.dropCount > 0)
        return;
    if (holdsEditThat(edits, [](FCTextEdit const& e) {
            return e.kind == kFCEditDropLines || e.kind == kFCEditReplaceLines || e.kind == kFCEditDropRules
                   || e.kind == kFCEditDropRepeats;
        }))
        return;
    if (fault == kFCFaultEmptyLines && !context.whole) {
        // The whole text's, beyond the head too.
        valuelessDrops(context.shape->facts, seen);
        return;
    }
    HeadScore head;
    if (!scoreHead(head, context, load, edits))
        return;
    FCEditList const lines = lineEdits(head, context, load);
    FCFaultSeen named = seen;
    for (int i = 0; i < lines.count; ++i) {
        FCTextEdit const& edit = lines.edits[i];
        bool names = fault == kFCFaultLineAbove    ? edit.reason == kFCStrayAbove
                     : fault == kFCFaultEmptyLines ? edit.reason == kFCStrayEmpty
                                                   : edit.reason != kFCStrayAbove && edit.reason != kFCStrayEmpty;
        // (The other edits remove lines; this one writes them.)
        if (!names || edit.kind == kFCEditReplaceLines)
            continue;
        if (named.dropCount == kFCMaxEdits)
            return;
        named.drops[named.dropCount++] = edit;
    }
    // A second table named by the head is moved from the whole text: only
    // where that moves no line of the table above it.
    FCLineEditor editor(named.drops, named.dropCount, load.delimiters, load.merge);
    if (holdsEdit(lines, kFCEditDropLines, kFCStraySecondTable) && context.text.data
        && editLines(context, editor, nullptr) && !editor.keepsValues()) {
        seen.dropsLoseValues = true;
        // The lines that are no rows: the second table's, up to the rows of
        // the table above it that follow it.
        seen.count = editor.tableLines();
        return;
    }
    seen = named;
}

// The first fault of a reading that stays in it; then empty lines of the
// whole table beyond the head.
FCFaultSeen stayingFault(FCReadingScore const& score, Context const& context)
{
    int fault = firstFault(kStayingOrder, score);
    if (fault != kFCFaultNone)
        return seenOf(fault, score.faults[fault], *context.shape);
    return context.whole ? FCFaultSeen() : emptyLines(context);
}

// The lines of a one-column head that show its fields: the last line of a
// number (a line of a table read whole), else the last line.
FCFaultSeen oneFieldSeen(FCRawSheet const& head, bool spaced)
{
    FCFaultSeen seen;
    seen.fault = spaced ? kFCFaultSpaces : kFCFaultOneField;
    Cell const* shown = nullptr;
    for (int r = head.rowCount - 1; r >= 0 && !(shown && shown->kind == kFCCellNumber); --r) {
        Cell const& cell = *head.cellAt(r, 0);
        if (cell.kind == kFCCellNumber || (!shown && cell.kind != kFCCellEmpty))
            shown = &cell;
    }
    if (shown) {
        seen.sample = shown->text();
        seen.value = shown->value;
        seen.textSample = shown->kind != kFCCellNumber;
    }
    return seen;
}

// A reading as advice: its options where they differ from the run's, its
// edits, what it draws.
FCAdvisedReading adviceOf(Reading const& r, FCReading const& run)
{
    FCAdvisedReading advice;
    advice.options = r.load;
    advice.options.seriesInRows = r.inRows;
    advice.options.titlesInFirstRow = r.titleRow != r.readRow ? (r.titleRow ? 1 : 0) : -1;
    advice.options.titlesInFirstColumn = r.titleColumn != r.readColumn ? (r.titleColumn ? 1 : 0) : -1;
    advice.delimitersChanged = !sameDelimiters(r.load, run);
    advice.decimalChanged = r.load.decimalSeparator != run.decimalSeparator;
    advice.thousandsChanged = r.load.thousandsSeparator != run.thousandsSeparator;
    advice.orientationChanged = r.inRows != run.seriesInRows;
    std::copy(r.edits.edits, r.edits.edits + r.edits.count, advice.edits);
    advice.editCount = r.edits.count;
    advice.series = r.score.series;
    advice.categories = r.score.categories;
    return advice;
}

FCJudgement judge(Context const& context, bool check);

// Whether a list holds the edits given, in their order.
bool sameEdits(FCEditList const& a, FCTextEdit const* edits, int count)
{
    auto same = [](FCTextEdit const& x, FCTextEdit const& y) {
        return x.kind == y.kind && x.line == y.line && x.count == y.count && x.column == y.column && x.text == y.text;
    };
    return a.count == count && std::equal(a.edits, a.edits + count, edits, same);
}

// The lines of a text (a line feed ends each; a last line without one
// counts).
int32_t linesOf(ZBStringW const& text)
{
    wchar_t const* p = text.getChars();
    int n = text.getLength();
    return int32_t(std::count(p, p + n, L'\n')) + (n > 0 && p[n - 1] != L'\n' ? 1 : 0);
}

// The whole text edited as edits say and read with the delimiters, merge
// and separators given, line by line through the loader, every other
// reading of it surveyed (the head's lines: headLines): the scan made once
// for each text and delimiters, whose survey gives its facts in every
// other number format (null where memory ran out, or where the judgement
// has made its scans).
Scan const* wholeScan(Context const& context, FCTextEdit const* edits, int count, FCReading const& reading,
                      int32_t headLines)
{
    Scans& scans = *context.scans;
    for (int i = 0; i < scans.count; ++i) {
        Scan const& done = scans.done[i];
        if (!sameEdits(done.edits, edits, count) || !sameDelimiters(done.reading, reading))
            continue;
        if (!done.read)
            return nullptr;
        if (done.shape.survey && done.shape.survey->formatOf(reading.decimalSeparator, reading.thousandsSeparator) >= 0)
            return &done;
    }
    if (scans.count == kMostScans || !context.text.data)
        return nullptr;
    Scan& scan = scans.done[scans.count++];
    for (int i = 0; i < count; ++i)
        scan.edits.add(edits[i]);
    scan.reading = reading;
    FCRawSheetParser parser;
    parser = context.sheet->parser;
    parser.setSeparators(reading.decimalSeparator, reading.thousandsSeparator);
    parser.secondPointLoose = !sameFormat(context.run, reading);
    // The edits write no delimiter but the scan's own, and a text saved
    // with tabs keeps no double quote.
    FCReadingSurvey const* original = context.shape->survey;
    unsigned present = original ? original->present : ~0u;
    if (holdsEdit(scan.edits, kFCEditTabSave))
        present &= ~(1u << kFCSurveyQuotedCommas);
    FCLineScan lines(parser, reading.delimiters, reading.merge, headLines, present);
    FCLineEditor editor(edits, count, reading.delimiters, reading.merge);
    int32_t rows = 0, columns = 0;
    scan.read = editLines(context, editor, &lines) && editor.keepsValues()
                && lines.finish(&scan.shape, &rows, &columns);
    return scan.read ? &scan : nullptr;
}

// The survey of the text as an advised run reads it, where the survey of
// the text counted that reading already: the text as given read at another
// of the survey's delimiters (the run's own reading taking that one's
// place among the others), or saved with tabs as a spreadsheet saves it
// and read at its tabs (the spreadsheet's reading, of no other reading
// weighed), its facts in every number format. *own: that reading's facts
// in the run's format. Null where the survey counted no such reading.
ZBRef<FCReadingSurvey> rebasedSurvey(Context const& context, FCAdvisedReading const& advice, FCReading const& next,
                                     FCReadFacts* own)
{
    FCReadingSurvey const* survey = context.shape->survey;
    if (!survey || survey->formatOf(next.decimalSeparator, next.thousandsSeparator) < 0)
        return ZBRef<FCReadingSurvey>();
    int d = -1;
    bool saved = advice.editCount == 1 && savesCommas(advice.edits[0]);
    if (saved && surveyReading(next.delimiters, next.merge) == kFCSurveyTabs)
        d = kFCSurveyQuotedCommas;
    else if (advice.editCount == 0)
        d = surveyReading(next.delimiters, next.merge);
    if (d < 0 || !survey->counted[d])
        return ZBRef<FCReadingSurvey>();
    ZBRef<FCReadingSurvey> out = new FCReadingSurvey;
    if (!out)
        return out;
    *out = *survey;
    int runs = saved ? -1 : surveyReading(context.run.delimiters, context.run.merge);
    for (bool& counted : out->counted)
        counted = counted && !saved;
    out->counted[d] = false;
    if (runs >= 0)
        out->counted[runs] = true;
    for (FCReadingSurvey::Part* part : {&out->whole, &out->head}) {
        FCReadingSurvey::Part const& was = part == &out->whole ? survey->whole : survey->head;
        part->unmarked[kFCSurveyDelimiters] = was.unmarked[d];
        std::copy(was.marked[d], was.marked[d] + kFCSurveyMostFormats, part->marked[kFCSurveyDelimiters]);
        if (runs < 0)
            continue;
        part->base[runs] = part == &out->whole ? context.shape->facts : survey->head.own;
        part->unmarked[runs] = was.unmarked[kFCSurveyDelimiters];
        std::copy(was.marked[kFCSurveyDelimiters], was.marked[kFCSurveyDelimiters] + kFCSurveyMostFormats,
                  part->marked[runs]);
    }
    out->head.own = survey->head.base[d];
    *own = survey->whole.base[d];
    return out;
}

// What an advised run draws, for the check of its values.
struct Drawn {
    // Every series and category it draws has a name in the text: where the
    // first row names the columns, no line is wider than it; where the
    // first column names the rows, no row of values leaves it empty.
    bool named = true;
    // A title line of numbers alone (periods aside) that it reads as
    // names, values it draws as none: 1 the first row, 2 the first column,
    // 0 none; its first cells.
    int numbersLine = 0;
    ZBStringW numbersSample;
};

// The run the advice gives: the text edited as its edits say, read with
// its options as the command line reads them (the title flags it names
// given, the run's given ones kept, the others recognised), judged again
// without a check of its own: its head as the head is judged, the whole
// text read once more for its facts and its other readings. The judgement
// on it, and what it draws into *drawn where given.
FCJudgement judgeAdvised(Context const& context, FCAdvisedReading const& advice, Drawn* drawn = nullptr)
{
    FCReading const& run = context.run;
    FCReading next = advice.options;
    // A format the advice names is given, followed.
    next.formatGiven = run.formatGiven || advice.decimalChanged || advice.thousandsChanged;
    next.titlesInFirstRow = advice.options.titlesInFirstRow >= 0 ? advice.options.titlesInFirstRow
                                                                : run.titlesInFirstRow;
    next.titlesInFirstColumn = advice.options.titlesInFirstColumn >= 0 ? advice.options.titlesInFirstColumn
                                                                      : run.titlesInFirstColumn;
    ZBStringW text = context.shape->head;
    // A run that reads no table is never silent, whatever stops it.
    FCJudgement failed;
    failed.found.fault = kFCFaultNoData;
    bool keeps = true;
    if (advice.editCount > 0)
        text = fcEditedText(text, advice.edits, advice.editCount, next.delimiters, next.merge, &keeps);
    if (!keeps)
        return failed;
    // The sheet as the head reads it (a corner keeps the columns every
    // line reaches whole), and the form of the edited text: lines ended by
    // a carriage return alone may be what an edit left.
    FCRawSheet sheet;
    FCTextShape form;
    sheet.parser = context.sheet->parser;
    sheet.parser.setSeparators(next.decimalSeparator, next.thousandsSeparator);
    if (!sheet.loadText(text.getChars(), size_t(text.getLength()) * sizeof(wchar_t), next.delimiters, next.merge, true,
                        false, false, &form, context.whole)
        || form.crLines || form.zeroCut || sheet.rowCount == 0)
        return failed;
    if (context.shape->headCut && !loadHead(sheet, context, text, next))
        return failed;
    sheet.detectTitles(false);
    bool titleRow = sheet.titlesInFirstRow, titleColumn = sheet.titlesInFirstColumn;
    FCTextShape shape = *context.shape;
    shape.head = text;
    shape.headLines = linesOf(text);
    // The facts of the whole text, and every other reading of it, as a
    // shape saw them.
    auto factsOf = [&shape](FCTextShape const& seen) {
        shape.facts = seen.facts;
        shape.survey = seen.survey;
        shape.valuelessForm = seen.valuelessForm;
        shape.valuelessText = seen.valuelessText;
    };
    factsOf(form);
    Context advised = context;
    advised.sheet = &sheet;
    advised.shape = &shape;
    advised.run = next;
    if (!context.whole) {
        FCReadingSurvey const* survey = context.shape->survey;
        if (advice.editCount == 0 && sameDelimiters(next, run) && survey
            && survey->formatOf(next.decimalSeparator, next.thousandsSeparator) >= 0) {
            // The text as given, read at the run's delimiters in another
            // number format, orientation or title flag: its facts and every
            // other reading of it are those the survey counted as the text
            // was read (in the run's format, which the survey's first is).
            factsOf(*context.shape);
        } else if (ZBRef<FCReadingSurvey> rebased = rebasedSurvey(context, advice, next, &shape.facts)) {
            // The text as given read at another delimiter, or saved with
            // tabs: a reading the survey counted.
            shape.survey = rebased;
        } else {
            Scan const* scan = wholeScan(context, advice.edits, advice.editCount, next, shape.headLines);
            if (!scan)
                return failed;
            factsOf(scan->shape);
        }
        // The title flags a run recognises from the whole table: the end
        // of its first row and the start of its last row.
        FCReadFacts const& facts = shape.facts;
        int32_t rowEnd = facts.firstLineFields == facts.fields ? facts.firstLineEndKind : kFCCellEmpty;
        FCRawSheet::recognisedTitles(sheet.rowCount > 0 ? sheet.cellAt(0, 0)->kind : kFCCellEmpty, rowEnd,
                                     facts.lastRowStartKind, &titleRow, &titleColumn);
    }
    // The flags the advice names or the run gives, else those recognised.
    sheet.titlesInFirstRow = next.titlesInFirstRow >= 0 ? next.titlesInFirstRow != 0 : titleRow;
    sheet.titlesInFirstColumn = next.titlesInFirstColumn >= 0 ? next.titlesInFirstColumn != 0 : titleColumn;
    if (drawn) {
        FCReadFacts const& facts = shape.facts;
        drawn->named = !(sheet.titlesInFirstRow && facts.firstLineFields < facts.fields)
                       && !(sheet.titlesInFirstColumn && facts.untitledLines > 0);
        // (An XY or bubble chart draws no names of categories: a first
        // column of numbers there is its own rules'.)
        bool hasX = !fcPlotTypeHasCategories(context.takes.plotType);
        bool row = !hasX && sheet.titlesInFirstRow && facts.rowNumbers > 0 && facts.rowNumbers == facts.rowOthers;
        bool column = !hasX && sheet.titlesInFirstColumn && facts.columnNumbers > 0
                      && facts.columnNumbers == facts.columnOthers;
        drawn->numbersLine = row ? 1 : column ? 2 : 0;
        if (drawn->numbersLine != 0)
            drawn->numbersSample = firstCells(sheet, row, 1, row ? sheet.columnCount : sheet.rowCount);
    }
    return judge(advised, false);
}

// Whether the advised run is silent (nothing found; or, where the advice
// keeps a fault no reading mends, that fault alone, with nothing more to
// advise) and draws what the warning names: every series and category of
// it named by a line of the text; where it is advised alone (numbers not
// null), every number of the text as a value: a line of numbers it reads
// as names is set in *numbers (FCJudgement::rivalLine's 1 or 2) and its
// first cells in *sample, for the warning to name both ways. The series
// and categories the advice draws become those of the whole text it
// reads.
bool checked(Context const& context, FCAdvisedReading& advice, int staying, int* numbers = nullptr,
             ZBStringW* sample = nullptr)
{
    Drawn drawn;
    FCJudgement again = judgeAdvised(context, advice, &drawn);
    if (again.rivalLine != 0 || again.best.changes() || again.found.fault != staying || !drawn.named)
        return false;
    if (numbers && drawn.numbersLine != 0) {
        *numbers = drawn.numbersLine;
        *sample = drawn.numbersSample;
        return false;
    }
    if (again.best.series > 0 || again.best.categories > 0) {
        advice.series = again.best.series;
        advice.categories = again.best.categories;
    }
    return true;
}

// The first number of one mark before three digits in the whole text (its
// text empty for none) as the reading of load's delimiters and edits
// counts it, and what the separators of load read it as.
double markedValue(Context const& context, FCReading const& load, FCEditList const& edits, ZBStringW* text)
{
    Surveyed const surveyed = surveyedFacts(context, load, edits);
    FCReadFacts const& facts = surveyed.known ? surveyed.whole : context.shape->facts;
    FCCellFact const& three = facts.cells[kFCFactThree];
    FCFactCell const* first = three.firstCell(false, false);
    if (!first)
        return 0;
    *text = first->text;
    FCRawSheetParser parser;
    parser = context.sheet->parser;
    parser.setSeparators(load.decimalSeparator, load.thousandsSeparator);
    double value = 0;
    int32_t kind = kFCCellEmpty;
    parser.parseText(first->text.getChars(), &value, &kind);
    return value;
}

// Another number format of a reading (its load, edits, view; head: its
// sheet, which reads values): the one of the same faults that reads other
// values (a number of the head, or the first of one mark before three
// digits in the whole text, read otherwise), of the fewest faults of
// magnitudes; with fewerLikenesses, only one of fewer of them than the
// reading's. Neither the reading's format nor the run's. False for none.
bool formatRival(Context const& context, Reading const& best, FCRawSheet const& head, Values const& values,
                 bool fewerLikenesses, Reading* rival, ZBStringW* sample)
{
    FCReading const& run = context.run;
    ZBStringW markedText;
    double marked = markedValue(context, best.load, best.edits, &markedText);
    bool found = false;
    for (FCNumberFormat const& f : kFCNumberFormat) {
        FCReading load = best.load;
        load.decimalSeparator = f.decimal;
        load.thousandsSeparator = f.thousands;
        if (sameFormat(load, best.load) || sameFormat(load, run))
            continue;
        HeadScore scored;
        FCRawSheet const& other = scored.sheet;
        if (!scoreHead(scored, context, load, best.edits) || other.rowCount != head.rowCount
            || other.columnCount != head.columnCount)
            continue;
        FCReadingScore score = scoreView(scored, context, load, best.inRows, best.titleRow, best.titleColumn,
                                         run.titlesInFirstRow, run.titlesInFirstColumn);
        ZBStringW otherText;
        bool sameValues = valuesOf(other, best.titleRow, best.titleColumn) == values
                          && markedValue(context, load, best.edits, &otherText) == marked;
        if (score.primary != best.score.primary || score.secondary != best.score.secondary || sameValues
            || (fewerLikenesses && score.magnitudes >= best.score.magnitudes)
            || (found && score.magnitudes >= rival->score.magnitudes))
            continue;
        // A cell the two read otherwise.
        ZBStringW shown;
        for (int r = 0; r < head.rowCount && shown.isEmpty(); ++r) {
            for (int c = 0; c < head.storedCells(r) && shown.isEmpty(); ++c) {
                Cell const& a = *head.cellAt(r, c);
                Cell const& b = *other.cellAt(r, c);
                if (a.kind == kFCCellNumber && b.kind == kFCCellNumber && a.value != b.value)
                    shown = a.text();
            }
        }
        *sample = shown.isEmpty() ? markedText : shown;
        *rival = best;
        rival->load = load;
        rival->score = score;
        found = true;
    }
    return found;
}

// The second reading beside the best one, where one scores as it does and
// reads other values: its first row or column (a line of labels, a lone
// year) read the other way; another number format. rivalLine as
// FCJudgement's; 0 for none.
int rivalOf(Context const& context, Reading const& best, Reading* rival, ZBStringW* sample)
{
    HeadScore scored;
    FCRawSheet const& head = scored.sheet;
    if (!scoreHead(scored, context, best.load, best.edits))
        return 0;
    FCReading const& run = context.run;
    Values values = valuesOf(head, best.titleRow, best.titleColumn);
    // A first line read as values by recognition, not by the run's word,
    // that may name the lines across it: read as names, it is the rival
    // where it scores alike and reads other values.
    bool hasX = !fcPlotTypeHasCategories(context.takes.plotType);
    auto lineRival = [&](bool row, bool names) {
        bool asValues = row ? !best.titleRow : !best.titleColumn;
        int32_t given = row ? run.titlesInFirstRow : run.titlesInFirstColumn;
        bool recognised = row ? best.titleRow == best.readRow : best.titleColumn == best.readColumn;
        int from = row ? (best.titleColumn ? 1 : 0) : (best.titleRow ? 1 : 0);
        int to = row ? head.columnCount : head.rowCount;
        if (hasX || !asValues || given >= 0 || !recognised)
            return false;
        if (names ? !fcJudgeLabelLine(head, row, from, to, row ? head.rowCount : head.columnCount)
                  : !fcJudgeLoneYear(head, row, from, to))
            return false;
        bool titleRow = row || best.titleRow;
        bool titleColumn = !row || best.titleColumn;
        FCReadingScore score = scoreView(scored, context, best.load, best.inRows, titleRow, titleColumn,
                                         row ? 1 : run.titlesInFirstRow, row ? run.titlesInFirstColumn : 1);
        if (score.primary != best.score.primary || valuesOf(head, titleRow, titleColumn) == values)
            return false;
        *rival = best;
        rival->score = score;
        rival->titleRow = titleRow;
        rival->titleColumn = titleColumn;
        *sample = firstCells(head, row, from, to);
        return true;
    };
    // The line where the categories' names stand (the first row with the
    // series in rows): a line of labels there is names or a series of its
    // own. (Where the series' titles stand, a line of labels is their
    // names, and an XY or bubble chart draws no names of categories: there
    // the line is values.) The line where the series' titles stand: a lone
    // year there names the series, or is a value of its own.
    if (lineRival(best.inRows, true))
        return best.inRows ? 1 : 2;
    if (lineRival(!best.inRows, false))
        return best.inRows ? 2 : 1;
    // Another number format where the best reading changes the run's, or
    // where the magnitudes speak against a format the user did not give.
    bool runsFormat = sameFormat(run, best.load);
    if (runsFormat && (run.formatGiven || best.score.magnitudes == 0))
        return 0;
    return formatRival(context, best, head, values, runsFormat, rival, sample) ? 3 : 0;
}

// Whether the facts of the whole text show numbers whose marks another
// number format may read otherwise.
bool marksInFacts(FCReadFacts const& facts)
{
    for (int k : {kFCFactCut, kFCFactDottedDate, kFCFactLooseMark, kFCFactLooseSpace, kFCFactThree,
                  kFCFactDecimals}) {
        if (facts.cells[k].cells(false, false) > 0)
            return true;
    }
    return false;
}

// The loads a judgement tries: the run's delimiters and number format,
// every other delimiter that splits a line of the whole text into two
// cells or more, and every number format where the text's numbers hold
// marks (those of apostrophes where a number holds one). The run's own is
// first.
int loadsOf(Context const& context, FCReading* loads, int most)
{
    FCReading const& run = context.run;
    FCReadingSurvey const* survey = context.shape->survey;
    FCReading delimiters[kFCSurveyDelimiters + 1] = {run};
    int delimiterCount = 1;
    bool marks = marksInFacts(context.shape->facts);
    bool apostrophes = context.shape->facts.apostropheNumbers > 0;
    for (int d = 0; survey && d < kFCSurveyDelimiters; ++d) {
        if (!survey->counted[d])
            continue;
        FCReadFacts const& facts = survey->whole.base[d];
        marks = marks || marksInFacts(facts);
        apostrophes = apostrophes || facts.apostropheNumbers > 0;
        // The spreadsheet's reading of quoted cells is tried where a load
        // splits them.
        if (d != kFCSurveyQuotedCommas && facts.firstFull >= 0) {
            FCReading& load = delimiters[delimiterCount++];
            load = run;
            load.delimiters = ZBStringW(kFCSurveyCharacters[d], 1);
            load.merge = d == kFCSurveySpaces;
        }
    }
    FCNumberFormat formats[kFCNumberFormats + 1] = {{run.decimalSeparator, run.thousandsSeparator}};
    int formatCount = 1;
    for (int i = 0; (marks || apostrophes) && i < kFCNumberFormats; ++i) {
        FCNumberFormat const& f = kFCNumberFormat[i];
        if ((apostrophes || i < kFCNumberFormats - kFCApostropheFormats)
            && (f.decimal != run.decimalSeparator || f.thousands != run.thousandsSeparator))
            formats[formatCount++] = f;
    }
    int n = 0;
    for (int d = 0; d < delimiterCount; ++d) {
        for (int f = 0; f < formatCount && n < most; ++f) {
            FCReading load = delimiters[d];
            load.decimalSeparator = formats[f].decimal;
            load.thousandsSeparator = formats[f].thousands;
            loads[n++] = load;
        }
    }
    return n;
}

// A judgement that finds nothing: the run's reading, its title flags
// left as recognised.
FCJudgement plainJudgement(FCReading const& run, FCChartTakes const& takes)
{
    FCJudgement judgement;
    judgement.best.options = run;
    judgement.best.options.titlesInFirstRow = -1;
    judgement.best.options.titlesInFirstColumn = -1;
    judgement.perSeries = fcLinesPerSeries(takes.plotType);
    return judgement;
}

// A judgement whose readings need an edit that does not keep every value
// under its title (fcEditKeepsTitles) advises none of them: the run's
// reading stands as drawn, and every such edit is named beside what was
// found, for the user to choose.
FCJudgement withheld(FCJudgement const& judged, Reading const& current, FCReading const& run)
{
    FCJudgement own = judged;
    for (FCAdvisedReading const* r : {&judged.best, &judged.rival}) {
        for (int i = 0; i < r->editCount; ++i) {
            FCTextEdit const& edit = r->edits[i];
            bool known = false;
            for (int k = 0; k < own.namedCount; ++k)
                known = known || (own.named[k].kind == edit.kind && own.named[k].column == edit.column);
            if (!fcEditKeepsTitles(edit) && !known && own.namedCount < kFCMaxEdits)
                own.named[own.namedCount++] = edit;
        }
    }
    if (own.namedCount == 0)
        return judged;
    // The run's reading as drawn: its options, no edit.
    own.best = adviceOf(current, run);
    own.best.editCount = 0;
    own.best.options.titlesInFirstRow = -1;
    own.best.options.titlesInFirstColumn = -1;
    own.rivalLine = 0;
    own.rival = FCAdvisedReading();
    own.rivalSample = ZBStringW();
    own.stays = FCFaultSeen();
    return own;
}

FCJudgement judge(Context const& context, bool check)
{
    FCReading const& run = context.run;
    FCJudgement const judgement = plainJudgement(run, context.takes);

    FCReading loads[48];
    int loadCount = loadsOf(context, loads, 48);
    Ranking ranking;
    Reading current;
    bool split[48] = {};
    for (int i = 0; i < loadCount; ++i) {
        split[i] = scoreLoad(context, loads[i], FCEditList(), ranking, i == 0 ? &current : nullptr);
        // Without the run's own reading (none of its load's) there is
        // nothing to judge.
        if (i == 0 && ranking.count == 0)
            return judgement;
    }
    // Quotes split at a delimiter: the table saved with tabs as a
    // spreadsheet saves it (the quotes taken off, the delimiters outside
    // them made tabs), read with tabs, in each number format tried.
    for (int i = 0; i < loadCount; ++i) {
        FCReading const& quoted = loads[i];
        if (!split[i] || quoted.merge || quoted.delimiters.getLength() != 1 || quoted.delimiters.getChars()[0] == L'\t')
            continue;
        FCEditList saved;
        saved.add(kFCEditTabSave, 0, quoted.delimiters);
        FCReading tabs = quoted;
        tabs.delimiters = ZBStringW(L'\t', 1);
        scoreLoad(context, tabs, saved, ranking, nullptr);
    }

    // The best reading with the second one that reads a first line the
    // other way, where there is one; both name the line's flag. False
    // where the check finds either one's run not silent.
    auto withRival = [&](FCJudgement& judged, Reading const& best) {
        Reading rival;
        ZBStringW sample;
        int line = rivalOf(context, best, &rival, &sample);
        FCAdvisedReading advice = line != 0 ? adviceOf(rival, run) : judged.best;
        bool numbers = false;
        if (line == 0) {
            if (!check || !judged.best.changes()
                || checked(context, judged.best, judged.stays.fault, &line, &sample))
                return true;
            // A line of numbers the advice reads as names: it is named
            // both ways, where reading it as values is left too.
            if (line == 0)
                return false;
            numbers = true;
        }
        FCAdvisedReading own = judged.best;
        if (line == 3) {
            // A reading of the run's format named beside another is named
            // by its format too, so that followed it is the user's word;
            // the two in the order their magnitudes give them.
            if (!own.decimalChanged && !own.thousandsChanged)
                own.decimalChanged = true;
            if (rival.score.magnitudes < best.score.magnitudes)
                std::swap(advice, own);
            // The run's own reading, named for the magnitudes that speak
            // against it: what they say is what is wrong.
            for (int fault : kMendedOrder) {
                if (judged.found.fault == kFCFaultNone && fcIsMagnitudeFault(fault) && best.score.has(fault)
                    && !rival.score.has(fault))
                    judged.found = seenOf(fault, best.score.faults[fault], *context.shape);
            }
        }
        if (line == 1 || line == 2) {
            int32_t FCReading::*flag = line == 1 ? &FCReading::titlesInFirstRow : &FCReading::titlesInFirstColumn;
            advice.options.*flag = 1;
            own.options.*flag = 0;
        }
        if (check && (!checked(context, advice, judged.stays.fault) || !checked(context, own, judged.stays.fault)))
            return numbers;
        judged.rivalLine = line;
        judged.rival = advice;
        judged.best = own;
        judged.rivalSample = sample;
        return true;
    };

    // A reading as the judgement's best one: its advice (the run's own
    // reading advises nothing), and the fault that stays in it.
    auto judgedAs = [&](Reading const& r) {
        FCJudgement judged = judgement;
        judged.best = adviceOf(r, run);
        judged.highLine = r.score.highLine;
        judged.lowLine = r.score.lowLine;
        judged.stays = stayingFault(r.score, context);
        namedLines(context, r.load, r.edits, judged.stays);
        return judged;
    };

    // The best readings in turn, until one whose advice is checked.
    bool rejected = false;
    for (int k = 0; k < ranking.count; ++k) {
        Reading const& b = ranking.kept[k];
        if (b.score.primary >= current.score.primary)
            break;
        FCJudgement judged = judgedAs(b);
        // What is wrong with the run's reading: lines of one field that
        // another delimiter splits, else the first fault the best reading
        // mends.
        if (judged.best.delimitersChanged) {
            FCRawSheet head;
            if (loadHead(head, context, context.shape->head, run) && head.columnCount == 1) {
                bool spaced = b.load.delimiters.getLength() == 1 && b.load.delimiters.getChars()[0] == L' ';
                judged.found = oneFieldSeen(head, spaced);
            }
        }
        int mended = firstFault(kMendedOrder, current.score, &b.score);
        if (judged.found.fault == kFCFaultNone && mended != kFCFaultNone)
            judged.found = seenOf(mended, current.score.faults[mended], *context.shape);
        // A reading better only in what no message names would draw another
        // wrong chart: the run's own reading stands.
        if (judged.found.fault == kFCFaultNone)
            break;
        // Bytes of another encoding stay in every reading, and hide no
        // second one: the text mended reads the same cells.
        bool passed = judged.stays.fault == kFCFaultNone || judged.stays.fault == kFCFaultBadBytes
                          ? withRival(judged, b)
                          : !check || checked(context, judged.best, judged.stays.fault);
        if (passed)
            return withheld(judged, current, run);
        rejected = true;
    }
    // The run's own reading stands where no checked reading is better;
    // what stays is its own fault.
    FCJudgement own = judgedAs(current);
    own.found = own.stays;
    int fault = firstFault(kMendedOrder, current.score);
    if (rejected && own.found.fault == kFCFaultNone && fault != kFCFaultNone) {
        // Better readings were found whose advice, followed, would not
        // read the table silently: what is wrong is named, with no
        // option.
        own.found = seenOf(fault, current.score.faults[fault], *context.shape);
        own.stays = own.found;
        namedLines(context, current.load, current.edits, own.stays);
    }
    // Bytes of another encoding hide no second reading of a first line.
    if (own.found.fault != kFCFaultNone && own.found.fault != kFCFaultBadBytes)
        return own;
    FCJudgement both = own;
    return withRival(both, current) ? withheld(both, current, run) : own;
}

// The characters an advice's removal of the first line's first cell takes,
// as the line stands when it is made (the cell and the delimiters after
// it): the edit's text, so that the warning names what to remove whole.
void wordEdits(Context const& context, FCAdvisedReading& advice)
{
    for (int i = 0; i < advice.editCount; ++i) {
        if (advice.edits[i].kind != kFCEditDropHeaderCell)
            continue;
        // The head edited up to the edit and through it: the two differ in
        // the first line kept alone, which starts them.
        FCReading const& o = advice.options;
        ZBStringW before = fcEditedText(context.shape->head, advice.edits, i, o.delimiters, o.merge);
        ZBStringW through = fcEditedText(context.shape->head, advice.edits, i + 1, o.delimiters, o.merge);
        ZBStringW removed;
        removed.append(before.getChars(), std::max(before.getLength() - through.getLength(), 0));
        advice.edits[i].text = removed;
    }
}

// The first number of the whole text, read as the advice says, that the
// run's separators read otherwise (the first cell of the numbers whose
// marks a format reads otherwise); empty for none.
ZBStringW formatSample(Context const& context, FCAdvisedReading const& advice)
{
    if (!advice.decimalChanged && !advice.thousandsChanged)
        return ZBStringW();
    FCReading const& o = advice.options;
    FCEditList edits;
    for (int i = 0; i < advice.editCount; ++i)
        edits.add(advice.edits[i]);
    Surveyed const surveyed = surveyedFacts(context, o, edits);
    FCReadFacts const& facts = surveyed.known ? surveyed.whole : context.shape->facts;
    FCRawSheetParser runs, advised;
    runs = context.sheet->parser;
    runs.setSeparators(context.run.decimalSeparator, context.run.thousandsSeparator);
    advised = context.sheet->parser;
    advised.setSeparators(o.decimalSeparator, o.thousandsSeparator);
    FCFactCell const* shown = nullptr;
    for (int k : {kFCFactThree, kFCFactDecimals, kFCFactCut, kFCFactLooseMark}) {
        FCFactCell const* first = facts.cells[k].firstCell(false, false);
        if (!first || (shown && (first->line > shown->line || (first->line == shown->line && first->column > shown->column))))
            continue;
        double value = 0, read = 0;
        int32_t kind = kFCCellEmpty, readKind = kFCCellEmpty;
        runs.parseText(first->text.getChars(), &value, &kind);
        advised.parseText(first->text.getChars(), &read, &readKind);
        if (readKind == kFCCellNumber && (kind != kFCCellNumber || value != read))
            shown = first;
    }
    return shown ? shown->text : ZBStringW();
}

} // namespace

FCJudgement fcJudgeReading(FCRawSheet const& sheet, FCTextShape const& shape, FCDataText const& text,
                           FCReading const& run, FCChartTakes const& takes)
{
    FCJudgement judgement = plainJudgement(run, takes);
    if (shape.zeroCut || sheet.rowCount == 0 || sheet.columnCount == 0 || shape.crLines) {
        judgement.found.fault = shape.zeroCut ? kFCFaultZeroBytes
                                : shape.crLines && sheet.rowCount > 0 ? kFCFaultCrLines
                                                                      : kFCFaultNoData;
        judgement.stays = judgement.found;
        return judgement;
    }
    // Every other reading is weighed by the survey of the whole text, made
    // as the text was read.
    if (!shape.survey)
        return judgement;
    if (shape.quotedBreaks > 0) {
        // Lines that a cell's line break made are no lines of the table:
        // no reading of them, nor an edit of them, is sound.
        judgement.found.fault = kFCFaultQuotedBreaks;
        judgement.found.line = shape.breakOpens + 1;
        judgement.found.column = shape.breakCloses + 1;
        judgement.found.count = shape.quotedBreaks;
        judgement.stays = judgement.found;
        return judgement;
    }
    Scans scans;
    // The head holds the whole text where it holds every line that holds a
    // value.
    bool whole = !shape.headCut && shape.facts.rows <= shape.headLines;
    Context context = {&sheet, &shape, text, run, takes, whole, &scans};
    FCJudgement judged = judge(context, true);
    wordEdits(context, judged.best);
    wordEdits(context, judged.rival);
    judged.formatSample = formatSample(context, judged.best);
    return judged;
}
