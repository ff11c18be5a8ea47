// The judge of a table's reading: every reading of the text's head scored
// by the same properties of a table, the run's own reading against its
// alternatives; the best one's advice checked by reading the text as the
// advice has it edited and judging that run again.
#include "chart/document/reading_judge.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "chart/document/raw_sheet.h"
#include "chart/document/reading_score.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"

namespace {

typedef FCRawSheet::Cell Cell;

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// A load of the head with one set of delimiters and one number format.
struct Load {
    ZBStringW delimiters;
    bool merge;
    wchar_t decimal;
    wchar_t thousands;
};

bool sameDelimiters(Load const& a, FCReading const& b)
{
    return a.merge == b.merge && a.delimiters.getLength() == b.delimiters.getLength()
           && (a.delimiters.isEmpty() || wcscmp(a.delimiters.getChars(), b.delimiters.getChars()) == 0);
}

// Whether the text holds c (a run of it) between two characters other than
// c and white space (a field separator; bars, which text tables set between
// spaces, between any two), or, for a digit mark, between two digits.
bool holdsBetween(ZBStringW const& text, wchar_t c, bool digits)
{
    wchar_t const* p = text.getChars();
    int n = text.getLength();
    for (int i = 1; i + 1 < n; ++i) {
        if (p[i] != c)
            continue;
        if (digits) {
            if (isDigit(p[i - 1]) && isDigit(p[i + 1]))
                return true;
            continue;
        }
        int end = i;
        while (end < n && p[end] == c)
            ++end;
        bool spaced = c == L'|';
        if (end < n && (spaced || (!iswspace(static_cast<wint_t>(p[i - 1])) && !iswspace(static_cast<wint_t>(p[end])))))
            return true;
        i = end - 1;
    }
    return false;
}

// The number formats the judge tries where digits are marked: decimal and
// thousands separator.
struct Format {
    wchar_t decimal;
    wchar_t thousands;
};
Format const kFormats[] = {{L',', L' '}, {L',', L'.'}, {L'.', L','}, {L'.', L' '}};
// Those of an apostrophe between digits.
Format const kApostropheFormats[] = {{L'.', L'\''}, {L',', L'\''}};

// The values a reading reads, as a signature two readings of one text are
// told apart by: the count, sum and sum of squares of the numbers where
// values stand.
struct Values {
    int count = 0;
    double sum = 0;
    double squares = 0;

    bool operator==(Values const& other) const
    {
        return count == other.count && sum == other.sum && squares == other.squares;
    }
};

// One reading of the head: its load, the edits of its text, its
// orientation and title flags, and its score.
struct Reading {
    FCReadingScore score;
    Load load;
    FCEditList edits;
    bool inRows = true;
    bool titleRow = false;
    bool titleColumn = false;
    bool readRow = false;    // the title flags that reading's text takes as the run gives or recognises them
    bool readColumn = false;
    Values values;
    bool set = false;
};

bool better(FCReadingScore const& a, FCReadingScore const& b)
{
    if (a.primary != b.primary)
        return a.primary < b.primary;
    if (a.edits != b.edits)
        return a.edits < b.edits;
    if (a.changes != b.changes)
        return a.changes < b.changes;
    return a.secondary < b.secondary;
}

// The readings kept for the check: the best ones, each of its own load,
// edits and view, best first.
constexpr int kKept = 4;

struct Ranking {
    Reading kept[kKept];
    int count = 0;

    // Whether a reading of this score would be kept.
    bool wants(FCReadingScore const& score) const
    {
        return count < kKept || better(score, kept[kKept - 1].score);
    }
    void offer(Reading const& reading)
    {
        int at = count;
        while (at > 0 && better(reading.score, kept[at - 1].score))
            --at;
        if (at >= kKept)
            return;
        int last = count < kKept ? count : kKept - 1;
        for (int i = last; i > at; --i)
            kept[i] = kept[i - 1];
        kept[at] = reading;
        if (count < kKept)
            ++count;
    }
};

// What the judge reads: the head, the run's options, the chart kind, and
// the table beyond the head.
struct Context {
    FCRawSheet const* sheet; // the run's loaded sheet (its parser's date settings)
    FCTextShape const* shape;
    FCReading run;
    FCChartTakes takes;
    int extraRows;    // rows of the table below the head (as the run reads it)
    int extraColumns; // columns beyond a corner (as the run's delimiters read it)
    bool whole;       // the head holds the whole text
};

// Loads a text of the head with one set of options. A head that is the
// table's corner (its lines cut) keeps the columns every line reaches
// whole: the last field a line keeps may be cut, and a line that keeps
// fewer is a line cut shorter, not a shorter line. False when memory ran
// out, or when the corner keeps fewer than two columns, of which no
// reading says anything (a reading of one column stays one).
bool loadHead(FCRawSheet& head, Context const& context, ZBStringW const& text, Load const& load)
{
    head.parser = context.sheet->parser;
    head.parser.setSeparators(load.decimal, load.thousands);
    head.seriesInRows = true;
    if (!head.loadText(text.getChars(), size_t(text.getLength()) * sizeof(wchar_t), load.delimiters, load.merge, true,
                       false, false))
        return false;
    if (!context.shape->headCut)
        return true;
    int whole = head.columnCount;
    if (whole < 2)
        return true;
    for (int r = 0; r < head.rowCount; ++r) {
        int cells = head.storedCells(r);
        if (cells > 0 && cells - 1 < whole)
            whole = cells - 1;
    }
    if (whole < 2)
        return false;
    if (whole < head.columnCount)
        head.deleteColumns(whole, head.columnCount - whole);
    return true;
}

// The title flags a head sheet takes as the run reads it: given, or
// recognised from its own cells.
void readFlags(FCRawSheet& head, FCReading const& run, bool* row, bool* column)
{
    head.detectTitles(false);
    *row = run.titlesInFirstRow >= 0 ? run.titlesInFirstRow != 0 : head.titlesInFirstRow;
    *column = run.titlesInFirstColumn >= 0 ? run.titlesInFirstColumn != 0 : head.titlesInFirstColumn;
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

// The views of one head sheet: every orientation and pair of title flags.
// The reading of the run's flags and orientation goes to *own when given;
// every view is offered to the ranking.
void scoreSheet(FCRawSheet const& head, Context const& context, Load const& load, FCEditList const& edits,
                int baseChanges, bool readRow, bool readColumn, Ranking& ranking, Reading* own)
{
    int rows = head.rowCount + context.extraRows;
    int columns = head.columnCount + (sameDelimiters(load, context.run) ? context.extraColumns : 0);
    FCReadingScore const shared = fcJudgeScoreHead(head, context.shape->headCut, context.whole);
    FCReading const& run = context.run;
    // The cells where values stand are the same in both orientations:
    // their faults are found once for each pair of title flags.
    FCReadingScore values[4];
    for (int flags = 0; flags < 4; ++flags) {
        bool titleRow = flags == 0 || flags == 2 ? readRow : !readRow;
        bool titleColumn = flags < 2 ? readColumn : !readColumn;
        values[flags] = fcJudgeScoreValues(head, titleRow ? 1 : 0, titleColumn ? 1 : 0, context.takes);
    }
    for (int orientation = 0; orientation < 2; ++orientation) {
        bool inRows = orientation == 0 ? run.seriesInRows : !run.seriesInRows;
        for (int flags = 0; flags < 4; ++flags) {
            bool titleRow = flags == 0 || flags == 2 ? readRow : !readRow;
            bool titleColumn = flags < 2 ? readColumn : !readColumn;
            FCReadingView view = {&head,   inRows, titleRow, titleColumn, rows, columns, run.titlesInFirstRow,
                                  run.titlesInFirstColumn, &values[flags]};
            FCReadingScore score = fcJudgeScoreView(view, context.takes, shared);
            score.edits = edits.count;
            score.changes = baseChanges + (orientation ? 1 : 0) + (titleRow != readRow) + (titleColumn != readColumn);
            bool isOwn = own && orientation == 0 && flags == 0;
            if (!isOwn && !ranking.wants(score))
                continue;
            Reading reading;
            reading.score = score;
            reading.load = load;
            reading.edits = edits;
            reading.inRows = inRows;
            reading.titleRow = titleRow;
            reading.titleColumn = titleColumn;
            reading.readRow = readRow;
            reading.readColumn = readColumn;
            reading.set = true;
            if (isOwn) {
                reading.values = valuesOf(head, titleRow, titleColumn);
                *own = reading;
            }
            ranking.offer(reading);
        }
    }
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

// The text of a reading: the head with its edits made.
ZBStringW readingText(Context const& context, Load const& load, FCEditList const& edits)
{
    if (edits.count == 0)
        return context.shape->head;
    return fcEditedText(context.shape->head, edits.edits, edits.count, load.delimiters, load.merge);
}

// Scores the head edited with edits and read with load; the sheet read
// stays in head for the edits it calls for. False where it could not be
// read.
bool scoreText(FCRawSheet& head, Context const& context, Load const& load, FCEditList const& edits, int changes,
               Ranking& ranking, Reading* own)
{
    if (!loadHead(head, context, readingText(context, load, edits), load))
        return false;
    bool readRow, readColumn;
    readFlags(head, context.run, &readRow, &readColumn);
    if (own) {
        // The run's own reading takes the flags the run's sheet took.
        readRow = context.sheet->titlesInFirstRow;
        readColumn = context.sheet->titlesInFirstColumn;
    }
    scoreSheet(head, context, load, edits, changes, readRow, readColumn, ranking, own);
    return true;
}

// Reads one load of the head and the edits its faults call for: the
// lines' edits, then the fields' (twice: an edit may show the next one),
// then the columns a stock or XY chart takes.
void scoreLoad(Context const& context, Load const& load, int changes, Ranking& ranking, Reading* own)
{
    FCRawSheet head;
    FCEditList edits;
    if (!scoreText(head, context, load, edits, changes, ranking, own))
        return;
    wchar_t delimiter = load.delimiters.isEmpty() ? L';' : load.delimiters.getChars()[0];
    bool spaces = load.merge && delimiter == L' ';
    FCEditList lines;
    fcJudgeLineEdits(head, delimiter, context.whole, lines);
    if (lines.count > 0) {
        edits = lines;
        if (!scoreText(head, context, load, edits, changes, ranking, nullptr))
            return;
    }
    for (int round = 0; round < 2; ++round) {
        FCEditList fields;
        fcJudgeFieldEdits(head, spaces, context.shape->headCut, fields);
        if (fields.count == 0)
            break;
        if (fields.count > 1) {
            // Each alone too: one of them may read the table better.
            for (int i = 0; i < fields.count; ++i) {
                FCEditList one = edits;
                FCRawSheet alone;
                if (one.add(fields.edits[i]))
                    scoreText(alone, context, load, one, changes, ranking, nullptr);
            }
        }
        if (!joinEdits(edits, fields) || !scoreText(head, context, load, edits, changes, ranking, nullptr))
            return;
    }
    FCEditList columns;
    if (context.takes.stock)
        fcJudgeStockEdits(head, columns);
    if (context.takes.plotType == kFCPlotXY)
        fcJudgeSharedXEdit(head, columns);
    if (columns.count > 0 && joinEdits(edits, columns))
        scoreText(head, context, load, edits, changes, ranking, nullptr);
}

// The faults a reading keeps that no option mends, in the order a message
// names them.
int const kStayingOrder[] = {
    kFCFaultLineAbove,   kFCFaultHeaderDelimiter, kFCFaultStrayLines,  kFCFaultSecondHeader, kFCFaultShortHeader,
    kFCFaultLongHeader,  kFCFaultStartDelimiter,  kFCFaultEndDelimiter, kFCFaultEmptyColumn, kFCFaultIndexColumn,
    kFCFaultEmptyLines,  kFCFaultSplitQuotes,     kFCFaultDottedDates, kFCFaultCutNumbers,   kFCFaultGluedNumbers,
    kFCFaultTitlesOnly,  kFCFaultWordValues,      kFCFaultStockOrder,  kFCFaultLoneLines,    kFCFaultStockSeries,
    kFCFaultOneValue,    kFCFaultOneCategory,     kFCFaultNegativeSlices,
};

// The faults a better reading mends, in the order a message names them.
int const kMendedOrder[] = {
    kFCFaultLineAbove,       kFCFaultHeaderDelimiter, kFCFaultStrayLines,  kFCFaultSecondHeader, kFCFaultShortHeader,
    kFCFaultLongHeader,      kFCFaultStartDelimiter,  kFCFaultEndDelimiter, kFCFaultEmptyColumn, kFCFaultIndexColumn,
    kFCFaultEmptyLines,      kFCFaultSplitQuotes,     kFCFaultCutNumbers,  kFCFaultGroupsAsDecimals,
    kFCFaultDottedDates,     kFCFaultGluedNumbers,    kFCFaultTitlesOnly,  kFCFaultWordValues,   kFCFaultTitleRow,
    kFCFaultTitleColumn,     kFCFaultValueRow,        kFCFaultValueColumn, kFCFaultStockOrder,   kFCFaultLoneLines,
    kFCFaultStockSeries,     kFCFaultOneValue,        kFCFaultOneCategory, kFCFaultNegativeSlices,
    kFCFaultWordCells,
};

FCFaultSeen seenOf(int fault, FCScoredFault const& evidence, FCTextShape const& shape)
{
    FCFaultSeen seen;
    if (fault == kFCFaultEmptyLines) {
        // What the first line without a value holds, as the loader saw it.
        seen.lineForm = shape.valuelessForm;
        seen.lineText = shape.valuelessText;
    }
    seen.fault = fault == kFCFaultWordCells ? kFCFaultWordValues : fault;
    seen.sample = evidence.sample;
    seen.sampleEnd = evidence.sampleEnd;
    seen.value = evidence.value;
    seen.textSample = evidence.textSample;
    seen.count = evidence.count;
    seen.line = evidence.line;
    if (fault != kFCFaultEmptyLines)
        seen.lineForm = evidence.form;
    return seen;
}

// The lines without a value before or inside the whole table, into seen;
// false for none.
bool emptyLines(FCRawSheet const& sheet, FCTextShape const& shape, FCFaultSeen& seen)
{
    int count = 0;
    int first = 0;
    for (int r = 0; r < sheet.rowCount; ++r) {
        bool empty = true;
        for (int c = 0; c < sheet.storedCells(r) && empty; ++c)
            empty = sheet.cellAt(r, c)->kind == kFCCellEmpty;
        if (!empty)
            continue;
        if (count++ == 0)
            first = r + 1;
    }
    if (count == 0)
        return false;
    seen = FCFaultSeen();
    seen.fault = kFCFaultEmptyLines;
    seen.line = first;
    seen.count = count;
    seen.lineForm = shape.valuelessForm;
    seen.lineText = shape.valuelessText;
    return true;
}

// The first negative value of a pie's table below its head (whose lines
// the readings score), into seen; false for none. A walk over the loaded
// sheet's cells, once.
bool negativeBelowHead(FCRawSheet const& sheet, int headRows, FCFaultSeen& seen)
{
    int c0 = sheet.titlesInFirstColumn ? 1 : 0;
    int r0 = headRows > (sheet.titlesInFirstRow ? 1 : 0) ? headRows : (sheet.titlesInFirstRow ? 1 : 0);
    for (int r = r0; r < sheet.rowCount; ++r) {
        for (int c = c0; c < sheet.storedCells(r); ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            if (cell.kind == kFCCellNumber && cell.value < 0) {
                seen = FCFaultSeen();
                seen.fault = kFCFaultNegativeSlices;
                seen.sample = cell.text();
                seen.value = cell.value;
                return true;
            }
        }
    }
    return false;
}

// The first fault of a reading that stays in it; then a negative slice
// below the head (below, where the reading reads the run's cells); then
// empty lines of the whole table beyond the head.
FCFaultSeen stayingFault(FCReadingScore const& score, Context const& context, FCFaultSeen const* below)
{
    for (int fault : kStayingOrder) {
        if (score.has(fault))
            return seenOf(fault, score.faults[fault], *context.shape);
    }
    if (below && below->fault != kFCFaultNone)
        return *below;
    FCFaultSeen seen;
    if (!context.whole)
        emptyLines(*context.sheet, *context.shape, seen);
    return seen;
}

// The lines of a one-column head that show its fields: the last line of a
// number (a line of a table read whole), else the last line.
FCFaultSeen oneFieldSeen(FCRawSheet const& head, bool spaced)
{
    FCFaultSeen seen;
    seen.fault = spaced ? kFCFaultSpaces : kFCFaultOneField;
    Cell const* shown = nullptr;
    for (int r = head.rowCount - 1; r >= 0; --r) {
        Cell const& cell = *head.cellAt(r, 0);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (!shown)
            shown = &cell;
        if (cell.kind == kFCCellNumber) {
            shown = &cell;
            break;
        }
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
    advice.options = run;
    advice.options.delimiters = r.load.delimiters;
    advice.options.merge = r.load.merge;
    advice.options.decimalSeparator = r.load.decimal;
    advice.options.thousandsSeparator = r.load.thousands;
    advice.options.seriesInRows = r.inRows;
    advice.options.titlesInFirstRow = r.titleRow != r.readRow ? (r.titleRow ? 1 : 0) : -1;
    advice.options.titlesInFirstColumn = r.titleColumn != r.readColumn ? (r.titleColumn ? 1 : 0) : -1;
    advice.delimitersChanged = !sameDelimiters(r.load, run);
    advice.decimalChanged = r.load.decimal != run.decimalSeparator;
    advice.thousandsChanged = r.load.thousands != run.thousandsSeparator;
    advice.orientationChanged = r.inRows != run.seriesInRows;
    for (int i = 0; i < r.edits.count; ++i)
        advice.edits[i] = r.edits.edits[i];
    advice.editCount = r.edits.count;
    advice.series = r.score.series;
    advice.categories = r.score.categories;
    return advice;
}

FCJudgement judge(Context const& context, bool check);

// The run the advice gives: the text edited as its edits say, read with
// its options as the command line reads them (the title flags it names
// given, the run's given ones kept, the others recognised), judged again
// without a check of its own. The judgement on it.
FCJudgement judgeAdvised(Context const& context, FCAdvisedReading const& advice)
{
    FCReading const& run = context.run;
    FCReading next = advice.options;
    next.titlesInFirstRow = advice.options.titlesInFirstRow >= 0 ? advice.options.titlesInFirstRow
                                                                : run.titlesInFirstRow;
    next.titlesInFirstColumn = advice.options.titlesInFirstColumn >= 0 ? advice.options.titlesInFirstColumn
                                                                      : run.titlesInFirstColumn;
    ZBStringW text = context.shape->head;
    if (advice.editCount > 0)
        text = fcEditedText(text, advice.edits, advice.editCount, next.delimiters, next.merge);
    // The sheet as the head reads it (a corner keeps the columns every
    // line reaches whole), and the form of the edited text: lines ended by
    // a carriage return alone may be what an edit left.
    FCRawSheet sheet;
    Load load = {next.delimiters, next.merge, next.decimalSeparator, next.thousandsSeparator};
    FCTextShape form;
    FCJudgement failed;
    failed.found.fault = kFCFaultNoData;
    if (!sheet.loadText(text.getChars(), size_t(text.getLength()) * sizeof(wchar_t), next.delimiters, next.merge, true,
                        false, false, &form))
        return failed;
    if (form.crLines || form.zeroCut || sheet.rowCount == 0) {
        failed.found.fault = form.zeroCut ? kFCFaultZeroBytes : form.crLines ? kFCFaultCrLines : kFCFaultNoData;
        return failed;
    }
    if (!loadHead(sheet, context, text, load))
        return failed;
    sheet.seriesInRows = next.seriesInRows;
    sheet.detectTitles(false);
    if (next.titlesInFirstRow >= 0)
        sheet.titlesInFirstRow = next.titlesInFirstRow != 0;
    if (next.titlesInFirstColumn >= 0)
        sheet.titlesInFirstColumn = next.titlesInFirstColumn != 0;
    FCTextShape shape = *context.shape;
    shape.head = text;
    Context advised = context;
    advised.sheet = &sheet;
    advised.shape = &shape;
    advised.run = next;
    // The columns beyond a corner are the run's delimiters' count.
    if (advice.delimitersChanged)
        advised.extraColumns = 0;
    return judge(advised, false);
}

// Whether the advised run is silent: nothing found; or, where the advice
// keeps a fault no reading mends, that fault alone, with nothing more to
// advise.
bool checked(Context const& context, FCAdvisedReading const& advice, int staying)
{
    FCJudgement again = judgeAdvised(context, advice);
    if (again.rivalLine != 0 || again.best.changes())
        return false;
    return again.found.fault == staying;
}

// The second reading beside the best one, where one scores as it does and
// reads other values: its first row or column (a line of labels) read the
// other way; another number format; an XY chart's first column as the X
// values every series shares. rivalLine as FCJudgement's; 0 for none.
int rivalOf(Context const& context, Reading const& best, Reading* rival, ZBStringW* sample)
{
    FCRawSheet head;
    if (!loadHead(head, context, readingText(context, best.load, best.edits), best.load))
        return 0;
    FCReading const& run = context.run;
    Values values = valuesOf(head, best.titleRow, best.titleColumn);
    // The line where the categories' names stand (the first row with the
    // series in rows), read as values by recognition, not by the run's
    // word: a line of labels there is names or a series of its own. (Where
    // the series' titles stand, a line of labels is their names, and an XY
    // or bubble chart draws no names of categories: there the line is
    // values.)
    bool hasX = false, hasSize = false;
    fcGetPlotValueKinds(context.takes.plotType, &hasX, &hasSize);
    bool row = best.inRows;
    bool asValues = row ? !best.titleRow : !best.titleColumn;
    int32_t given = row ? run.titlesInFirstRow : run.titlesInFirstColumn;
    bool recognised = row ? best.titleRow == best.readRow : best.titleColumn == best.readColumn;
    int from = row ? (best.titleColumn ? 1 : 0) : (best.titleRow ? 1 : 0);
    int to = row ? head.columnCount : head.rowCount;
    if (!hasX && asValues && given < 0 && recognised
        && fcJudgeLabelLine(head, row, from, to, row ? head.rowCount : head.columnCount)) {
        FCReadingScore shared = fcJudgeScoreHead(head, context.shape->headCut, context.whole);
        FCReadingView view = {&head,
                              best.inRows,
                              row ? true : best.titleRow,
                              row ? best.titleColumn : true,
                              head.rowCount + context.extraRows,
                              head.columnCount + (sameDelimiters(best.load, run) ? context.extraColumns : 0),
                              row ? 1 : run.titlesInFirstRow,
                              row ? run.titlesInFirstColumn : 1};
        FCReadingScore score = fcJudgeScoreView(view, context.takes, shared);
        if (score.primary == best.score.primary && !(valuesOf(head, view.titleRow, view.titleColumn) == values)) {
            *rival = best;
            rival->score = score;
            rival->titleRow = view.titleRow;
            rival->titleColumn = view.titleColumn;
            ZBStringW first;
            for (int p = from; p < to && first.getLength() < 40; ++p) {
                Cell const& cell = row ? *head.cellAt(0, p) : *head.cellAt(p, 0);
                if (cell.kind == kFCCellEmpty)
                    continue;
                if (!first.isEmpty())
                    first.append(L", ", 2);
                ZBStringW text = cell.text();
                first.append(text.getChars(), text.getLength());
            }
            *sample = first;
            return row ? 1 : 2;
        }
    }
    // Another number format where the best reading changes the run's: the
    // same score, evidence alike, other values.
    if (best.load.decimal == run.decimalSeparator && best.load.thousands == run.thousandsSeparator)
        return 0;
    for (int i = 0; i < int(sizeof kFormats / sizeof *kFormats) + 2; ++i) {
        Format const& f = i < 4 ? kFormats[i] : kApostropheFormats[i - 4];
        if ((f.decimal == best.load.decimal && f.thousands == best.load.thousands)
            || (f.decimal == run.decimalSeparator && f.thousands == run.thousandsSeparator))
            continue;
        Load load = best.load;
        load.decimal = f.decimal;
        load.thousands = f.thousands;
        FCRawSheet other;
        if (!loadHead(other, context, readingText(context, load, best.edits), load)
            || other.rowCount != head.rowCount || other.columnCount != head.columnCount)
            continue;
        FCReadingScore shared = fcJudgeScoreHead(other, context.shape->headCut, context.whole);
        FCReadingView view = {&other,
                              best.inRows,
                              best.titleRow,
                              best.titleColumn,
                              other.rowCount + context.extraRows,
                              other.columnCount + (sameDelimiters(load, run) ? context.extraColumns : 0),
                              run.titlesInFirstRow,
                              run.titlesInFirstColumn};
        FCReadingScore score = fcJudgeScoreView(view, context.takes, shared);
        if (score.primary != best.score.primary || score.secondary != best.score.secondary
            || valuesOf(other, best.titleRow, best.titleColumn) == values)
            continue;
        // A cell the two read otherwise.
        for (int r = 0; r < head.rowCount && sample->isEmpty(); ++r) {
            for (int c = 0; c < head.storedCells(r) && sample->isEmpty(); ++c) {
                Cell const& a = *head.cellAt(r, c);
                Cell const& b = *other.cellAt(r, c);
                if (a.kind == kFCCellNumber && b.kind == kFCCellNumber && a.value != b.value)
                    *sample = a.text();
            }
        }
        *rival = best;
        rival->load = load;
        rival->score = score;
        return 3;
    }
    return 0;
}

// Adds to kept the loads of the head: the run's delimiters and number
// format, every other delimiter the head holds between fields, every
// number format its digits are marked with. The run's own is first.
int loadsOf(Context const& context, Load* loads, int most)
{
    FCReading const& run = context.run;
    ZBStringW const& head = context.shape->head;
    Load own = {run.delimiters, run.merge, run.decimalSeparator, run.thousandsSeparator};
    Load delimiters[6];
    int delimiterCount = 0;
    delimiters[delimiterCount++] = own;
    static wchar_t const kOthers[] = {L',', L'\t', L';', L'|'};
    for (wchar_t other : kOthers) {
        Load load = {ZBStringW(other, 1), false, own.decimal, own.thousands};
        if (!sameDelimiters(load, run) && holdsBetween(head, other, false))
            delimiters[delimiterCount++] = load;
    }
    Load spaces = {ZBStringW(L' ', 1), true, own.decimal, own.thousands};
    if (!sameDelimiters(spaces, run) && holdsBetween(head, L' ', false))
        delimiters[delimiterCount++] = spaces;
    Format formats[8] = {{own.decimal, own.thousands}};
    int formatCount = 1;
    bool commas = holdsBetween(head, L',', true);
    bool points = holdsBetween(head, L'.', true);
    bool apostrophes = holdsBetween(head, L'\'', true);
    if (commas || points || apostrophes) {
        for (Format const& f : kFormats) {
            if (f.decimal != own.decimal || f.thousands != own.thousands)
                formats[formatCount++] = f;
        }
        if (apostrophes) {
            for (Format const& f : kApostropheFormats) {
                if (f.decimal != own.decimal || f.thousands != own.thousands)
                    formats[formatCount++] = f;
            }
        }
    }
    int n = 0;
    for (int d = 0; d < delimiterCount; ++d) {
        for (int f = 0; f < formatCount && n < most; ++f) {
            Load load = delimiters[d];
            load.decimal = formats[f].decimal;
            load.thousands = formats[f].thousands;
            loads[n++] = load;
        }
    }
    return n;
}

// Notes below a table longer than its head, in the text's tail as the
// judgement's best reading reads it: their drop joins the reading's edits,
// and where nothing else is wrong, they are what is.
void tailNotes(Context const& context, FCJudgement& judgement)
{
    FCTextShape const& shape = *context.shape;
    if (context.whole || shape.tail.isEmpty())
        return;
    FCReading const& reading = judgement.best.options;
    FCRawSheet tail;
    tail.parser = context.sheet->parser;
    tail.parser.setSeparators(reading.decimalSeparator, reading.thousandsSeparator);
    if (!tail.loadText(shape.tail.getChars(), size_t(shape.tail.getLength()) * sizeof(wchar_t), reading.delimiters,
                       reading.merge, true, false, false))
        return;
    int first = 0;
    ZBStringW sample;
    if (!fcJudgeTailNotes(tail, &first, &sample) || judgement.best.editCount >= kFCMaxEdits)
        return;
    // The tail's last line is the table's last line of a value.
    int line = context.sheet->rowCount - tail.rowCount + 1 + first;
    if (line <= 1)
        return;
    // Empty lines before the notes go with them.
    bool empties = judgement.found.fault == kFCFaultEmptyLines && judgement.found.line >= line;
    if (empties) {
        judgement.found = FCFaultSeen();
        if (judgement.stays.fault == kFCFaultEmptyLines)
            judgement.stays = FCFaultSeen();
    }
    if (judgement.found.fault != kFCFaultNone && !judgement.best.changes())
        return;
    FCTextEdit& edit = judgement.best.edits[judgement.best.editCount++];
    edit = FCTextEdit();
    edit.kind = kFCEditDropLines;
    edit.line = line;
    edit.count = -1;
    edit.reason = kFCStrayNote;
    edit.text = sample;
    if (judgement.found.fault == kFCFaultNone) {
        judgement.found.fault = kFCFaultStrayLines;
        judgement.found.line = line;
        judgement.found.count = context.sheet->rowCount - line + 1;
        judgement.found.lineForm = kFCStrayNote;
        judgement.found.sample = sample;
    }
}

FCJudgement judge(Context const& context, bool check)
{
    FCJudgement judgement;
    FCReading const& run = context.run;
    judgement.best.options = run;
    judgement.best.options.titlesInFirstRow = -1;
    judgement.best.options.titlesInFirstColumn = -1;
    judgement.perSeries = fcLinesPerSeries(context.takes.plotType);

    Load loads[48];
    int loadCount = loadsOf(context, loads, 48);
    Ranking ranking;
    Reading current;
    for (int i = 0; i < loadCount; ++i) {
        Load const& load = loads[i];
        bool runs = i == 0;
        int changes = (sameDelimiters(load, run) ? 0 : 1) + (load.decimal != run.decimalSeparator)
                      + (load.thousands != run.thousandsSeparator);
        scoreLoad(context, load, changes, ranking, runs ? &current : nullptr);
        // Without the run's own reading there is nothing to judge.
        if (runs && !current.set)
            return judgement;
    }
    if (ranking.count == 0)
        return judgement;
    // A pie's negative values below the head, in the run's cells.
    FCFaultSeen negativeBelow;
    if (fcIsPiePlotType(context.takes.plotType))
        negativeBelowHead(*context.sheet, context.sheet->rowCount - context.extraRows, negativeBelow);

    // The run's own reading stands where no checked reading is better;
    // what stays is its own fault.
    FCJudgement const plain = judgement;
    auto unmended = [&]() {
        FCJudgement own = plain;
        own.best.series = current.score.series;
        own.best.categories = current.score.categories;
        own.highLine = current.score.highLine;
        own.lowLine = current.score.lowLine;
        own.stays = stayingFault(current.score, context, &negativeBelow);
        own.found = own.stays;
        return own;
    };
    // The best reading with the second one that reads a first line the
    // other way, where there is one; both name the line's flag. False
    // where the check finds either one's run not silent.
    auto withRival = [&](FCJudgement& judged, Reading const& best) {
        Reading rival;
        ZBStringW sample;
        int line = rivalOf(context, best, &rival, &sample);
        if (line == 0)
            return !check || !judged.best.changes() || checked(context, judged.best, judged.stays.fault);
        FCAdvisedReading advice = adviceOf(rival, run);
        FCAdvisedReading own = judged.best;
        if (line == 1) {
            advice.options.titlesInFirstRow = 1;
            own.options.titlesInFirstRow = 0;
        } else if (line == 2) {
            advice.options.titlesInFirstColumn = 1;
            own.options.titlesInFirstColumn = 0;
        }
        if (check && (!checked(context, advice, kFCFaultNone) || !checked(context, own, kFCFaultNone)))
            return false;
        judged.rivalLine = line;
        judged.rival = advice;
        judged.rival.series = rival.score.series;
        judged.rival.categories = rival.score.categories;
        judged.best = own;
        judged.rivalSample = sample;
        return true;
    };

    // The best readings in turn, until one whose advice is checked.
    bool rejected = false;
    for (int k = 0; k < ranking.count; ++k) {
        Reading const& b = ranking.kept[k];
        if (!(b.score.primary < current.score.primary))
            break;
        FCJudgement judged = judgement;
        judged.best = adviceOf(b, run);
        judged.highLine = b.score.highLine;
        judged.lowLine = b.score.lowLine;
        bool sameCells = !judged.best.delimitersChanged && !judged.best.decimalChanged && !judged.best.thousandsChanged;
        judged.stays = stayingFault(b.score, context, sameCells ? &negativeBelow : nullptr);
        // What is wrong with the run's reading: lines of one field that
        // another delimiter splits, else the first fault the best reading
        // mends.
        judged.found = FCFaultSeen();
        if (judged.best.delimitersChanged) {
            FCRawSheet head;
            Load own = {run.delimiters, run.merge, run.decimalSeparator, run.thousandsSeparator};
            if (loadHead(head, context, context.shape->head, own) && head.columnCount == 1) {
                bool spaced = b.load.delimiters.getLength() == 1 && b.load.delimiters.getChars()[0] == L' ';
                judged.found = oneFieldSeen(head, spaced);
            }
        }
        for (int i = 0; judged.found.fault == kFCFaultNone && i < int(sizeof kMendedOrder / sizeof *kMendedOrder);
             ++i) {
            int fault = kMendedOrder[i];
            if (current.score.has(fault) && !b.score.has(fault))
                judged.found = seenOf(fault, current.score.faults[fault], *context.shape);
        }
        // A reading better only in what no message names would draw another
        // wrong chart: the run's own reading stands.
        if (judged.found.fault == kFCFaultNone)
            break;
        bool passed = judged.stays.fault == kFCFaultNone ? withRival(judged, b)
                                                          : !check || checked(context, judged.best, judged.stays.fault);
        if (passed)
            return judged;
        rejected = true;
    }
    FCJudgement own = unmended();
    if (rejected && own.found.fault == kFCFaultNone) {
        // Better readings were found whose advice, followed, would not
        // read the table silently: what is wrong is named, with no
        // option.
        for (int fault : kMendedOrder) {
            if (current.score.has(fault)) {
                own.found = seenOf(fault, current.score.faults[fault], *context.shape);
                own.stays = own.found;
                break;
            }
        }
    }
    if (own.found.fault != kFCFaultNone)
        return own;
    FCJudgement both = own;
    return withRival(both, current) ? both : own;
}

} // namespace

FCJudgement fcJudgeReading(FCRawSheet const& sheet, FCTextShape const& shape, FCReading const& run,
                           FCChartTakes const& takes)
{
    FCJudgement judgement;
    judgement.best.options = run;
    judgement.best.options.titlesInFirstRow = -1;
    judgement.best.options.titlesInFirstColumn = -1;
    judgement.perSeries = fcLinesPerSeries(takes.plotType);
    if (shape.zeroCut || sheet.rowCount == 0 || sheet.columnCount == 0 || shape.crLines) {
        judgement.found.fault = shape.zeroCut ? kFCFaultZeroBytes
                                : shape.crLines && sheet.rowCount > 0 ? kFCFaultCrLines
                                                                      : kFCFaultNoData;
        judgement.stays = judgement.found;
        return judgement;
    }
    Context context;
    context.sheet = &sheet;
    context.shape = &shape;
    context.run = run;
    context.takes = takes;
    context.extraRows = 0;
    context.extraColumns = 0;
    // The rows of the table beyond its head, and the columns beyond a
    // corner, as the run's delimiters read them.
    FCRawSheet head;
    Load own = {run.delimiters, run.merge, run.decimalSeparator, run.thousandsSeparator};
    if (!loadHead(head, context, shape.head, own))
        return judgement;
    context.extraRows = sheet.rowCount > head.rowCount ? sheet.rowCount - head.rowCount : 0;
    if (shape.headCut && sheet.columnCount > head.columnCount)
        context.extraColumns = sheet.columnCount - head.columnCount;
    context.whole = context.extraRows == 0 && !shape.headCut;
    judgement = judge(context, true);
    tailNotes(context, judgement);
    return judgement;
}
