// The warnings of a command-line run.
#include "app/cli/run_warnings.h"

#include "app/api/gen_request.h"
#include "app/api/shown_text.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/data_notes.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/axis.h"
#include "chart/styles/axis_style.h"

namespace {

// Where the run's data came from, for a message.
ZBStringW dataSource(FCGenCmdLine const& record)
{
    if (!record.dataFile.isEmpty())
        return zbFormatW(L"the data file %s", record.dataFile.getChars());
    if (record.dataStringGiven)
        return ZBStringW(L"the data of -n");
    return ZBStringW(L"standard input");
}

// Characters as a message shows them, in single quotes (fcGenShownText).
ZBStringW shown(ZBStringW const& characters)
{
    return fcGenShownText(characters, L'\'');
}

// The start of the warning on data each of whose lines is one field
// holding characters named what: "every line of ... is one field, though
// each holds commas: the delimiter is ';'".
ZBStringW oneFieldOpening(FCGenCmdLine const& record, ZBStringW const& source, wchar_t const* what)
{
    wchar_t const* which = record.delimiters.getLength() == 1 ? L"the delimiter is" : L"the delimiters are";
    return zbFormatW(L"every line of %s is one field, though each holds %s: %s %s", source.getChars(), what, which,
                     shown(record.delimiters).getChars());
}

// The warning on data each of whose lines is one field holding other.
ZBStringW oneFieldWarning(FCGenCmdLine const& record, ZBStringW const& source, FCOtherDelimiter const& other)
{
    return zbFormatW(L"%s (-d %s splits the fields at %s)", oneFieldOpening(record, source, other.name).getChars(),
                     other.option, other.name);
}

// The warning on data each of whose lines is one field holding spaces
// between numbers: what one such line reads as, and the options that
// split the fields at spaces (at runs of them with -m).
ZBStringW spacesWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    ZBStringW read = note.textSample
                         ? zbFormatW(L"so %s is read as one title%s", shown(note.sample).getChars(),
                                     note.noValues ? L" and the chart has no values" : L"")
                         : zbFormatW(L"and a space inside a number is passed over, so %s reads as %.15g",
                                     shown(note.sample).getChars(), note.value);
    wchar_t const* split = note.spaceRuns ? L"-d ' ' -m true splits the fields at runs of spaces"
                                          : L"-d ' ' splits the fields at spaces";
    return zbFormatW(L"%s, %s (%s)", oneFieldOpening(record, source, L"spaces").getChars(), read.getChars(),
                     split);
}

// What a line without a value holds, as a message says it: "is empty",
// "holds only white space", "holds only empty fields".
wchar_t const* lineHolds(int32_t form)
{
    switch (form) {
    case kFCLineBlank:
        return L"holds only white space";
    case kFCLineEmptyFields:
        return L"holds only empty fields";
    default:
        return L"is empty";
    }
}

// The warning on lines without a value before or inside the table: the
// first one is read as the first row, one after it as an empty line of the
// table. The first one is named for what it holds; the others are said to
// be empty only where every one is.
ZBStringW emptyLineWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    bool empty = note.lineForm == kFCLineEmpty && !note.lineText;
    wchar_t const* remove = note.lineForm == kFCLineEmpty ? L"the empty line" : L"the line";
    if (note.line == 1) {
        int more = note.count - 1;
        ZBStringW others = more == 0   ? ZBStringW()
                           : empty     ? zbFormatW(L", and %d more %s", more, more == 1 ? L"line is empty"
                                                                                        : L"lines are empty")
                                       : zbFormatW(L", and %d more %s", more, more == 1 ? L"line holds no value"
                                                                                        : L"lines hold no value");
        return zbFormatW(L"the first line of %s %s, which is read as the first row of the table%s (no option "
                         L"reads it: remove %s)",
                         source.getChars(), lineHolds(note.lineForm), others.getChars(),
                         empty ? L"the empty lines" : more > 0 ? L"those lines" : L"the line");
    }
    wchar_t const* lines = record.seriesInRows ? L"series" : L"categories";
    if (note.count == 1)
        return zbFormatW(L"line %d of %s %s, which is read as an empty %s (no option reads it: remove %s)",
                         note.line, source.getChars(), lineHolds(note.lineForm),
                         record.seriesInRows ? L"series" : L"category", remove);
    if (empty)
        return zbFormatW(L"%d lines of %s are empty, the first line %d, which are read as empty %s (no option "
                         L"reads them: remove the empty lines)",
                         note.count, source.getChars(), note.line, lines);
    return zbFormatW(L"%d lines of %s hold no value, the first line %d, which %s, and they are read as empty %s "
                     L"(no option reads them: remove those lines)",
                     note.count, source.getChars(), note.line, lineHolds(note.lineForm), lines);
}

// The run's delimiters as a message names them: "the delimiter ';'", or
// "one of the delimiters ',;'".
ZBStringW delimiterNamed(FCGenCmdLine const& record)
{
    wchar_t const* which = record.delimiters.getLength() == 1 ? L"the delimiter" : L"one of the delimiters";
    return zbFormatW(L"%s %s", which, shown(record.delimiters).getChars());
}

ZBStringW endDelimiterWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    wchar_t const* line = record.seriesInRows ? L"category" : L"series";
    wchar_t const* firstRow = note.place == kFCDataNoteInFirstRow ? L", and the first row as values" : L"";
    return zbFormatW(L"the lines of %s end with %s, which leaves an empty last column: it is read as an empty "
                     L"%s%s (no option reads it: remove the delimiter at the ends of the lines)",
                     source.getChars(), delimiterNamed(record).getChars(), line, firstRow);
}

ZBStringW splitQuotesWarning(FCGenCmdLine const& record, FCDataNote const& note)
{
    return zbFormatW(L"cells in double quotes that hold %s are split at it (as %s and %s), so the cells after "
                     L"them shift (quotes are not read: save the table with a delimiter that no cell holds, such "
                     L"as tabs, and read it with -d '\\t')",
                     delimiterNamed(record).getChars(), shown(note.sample).getChars(),
                     shown(note.sampleEnd).getChars());
}

// The first line a note names and the option that reads it as titles.
struct FirstLine {
    wchar_t const* name;
    wchar_t const* option;
};

FirstLine firstLine(FCDataNote const& note)
{
    if (note.place == kFCDataNoteInFirstColumn)
        return {L"the first column", L"-tc"};
    return {L"the first row", L"-tr"};
}

// Whether a text starts with its number: a sign, the decimal separator or
// a digit before the first digit, nothing else.
bool startsWithNumber(wchar_t const* text, wchar_t decimal)
{
    wchar_t const* p = text;
    if (*p == L'+' || *p == L'-')
        ++p;
    if (*p == decimal)
        ++p;
    return *p >= L'0' && *p <= L'9';
}

// The warning on a first line taken for values that holds titles: the
// cell that shows it (a number written otherwise, a text), or the empty
// last cell that made it a line of values.
ZBStringW titleCellsWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    FirstLine line = firstLine(note);
    ZBStringW sample = shown(note.sample);
    if (note.lastEmpty && note.place == kFCDataNoteInFirstColumn)
        return zbFormatW(L"the last line of %s starts with an empty cell, so the first column is taken for values, "
                         L"though it holds titles such as %s: -tc true reads it as titles",
                         source.getChars(), sample.getChars());
    if (note.lastEmpty)
        return zbFormatW(L"the first row of %s ends with an empty cell where the rows below it hold values, so it is "
                         L"taken for values, though it holds titles such as %s: -tr true reads it as titles (a "
                         L"first row of titles over the columns after the first begins with %s)",
                         source.getChars(), sample.getChars(),
                         shown(ZBStringW(record.delimiters.isEmpty() ? L';' : record.delimiters.getChars()[0], 1))
                             .getChars());
    if (note.textSample)
        return zbFormatW(L"%s holds titles such as %s, but its last cell is a number, so it is taken for values: %s "
                         L"true reads it as titles",
                         line.name, sample.getChars(), line.option);
    wchar_t const* read = startsWithNumber(note.sample.getChars(), record.decimalSeparator)
                              ? L"the number they start with"
                              : L"numbers";
    return zbFormatW(L"cells such as %s are read as %s (as %.15g), so %s is taken for values: %s true reads it as "
                     L"titles",
                     sample.getChars(), read, note.value, line.name, line.option);
}

// The warning on an XY or bubble chart whose lines of values leave the
// last series without all of its lines; the other orientation reads the
// lines across them where they make whole series under a title line.
ZBStringW loneLinesWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    wchar_t const* lines = record.seriesInRows ? L"rows" : L"columns";
    wchar_t const* line = record.seriesInRows ? L"row" : L"column";
    int left = note.count % note.perSeries;
    ZBStringW named = note.sample.isEmpty() ? ZBStringW() : zbFormatW(L" (%s)", shown(note.sample).getChars());
    ZBStringW other = note.otherLines > 0
                          ? zbFormatW(L"%s reads its %d %s as %d series", record.seriesInRows ? L"-sc" : L"-sr",
                                      note.otherLines, record.seriesInRows ? L"columns" : L"rows",
                                      note.otherLines / note.perSeries)
                          : ZBStringW();
    if (note.perSeries == 2) {
        ZBStringW reads = note.otherLines > 0 ? other
                                              : zbFormatW(L"no option reads it: give every series a %s of X values "
                                                          L"before its Y values",
                                                          line);
        return zbFormatW(L"an XY chart takes two %s per series, its X values and its Y values, and %s has %d %s "
                         L"of values: the last one%s is drawn as Y values at X = 1, 2, 3, ... (%s)",
                         lines, source.getChars(), note.count, lines, named.getChars(), reads.getChars());
    }
    // A series without sizes takes the sizes 1, 2, 3, ..., and one without
    // X values those X values.
    ZBStringW last = left == 1 ? zbFormatW(L"the last one%s is drawn as Y values at X = 1, 2, 3, ...", named.getChars())
                               : zbFormatW(L"the last two%s are drawn as X and Y values", named.getChars());
    ZBStringW reads =
        note.otherLines > 0 ? other : zbFormatW(L"no option reads it: give every series its three %s", lines);
    return zbFormatW(L"a bubble chart takes three %s per series, its X values, Y values and sizes, and %s has %d "
                     L"%s of values: %s with sizes 1, 2, 3, ... (%s)",
                     lines, source.getChars(), note.count, lines, last.getChars(), reads.getChars());
}

// The warning on a stock chart of other than four series: which series
// open and close the days; the other orientation reads a table of four
// lines across them.
ZBStringW stockWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    ZBStringW taken;
    if (note.count == 1)
        taken = ZBStringW(L"its one series draws no day, as a day takes two series at least");
    else if (!note.sample.isEmpty() || !note.sampleEnd.isEmpty())
        taken = zbFormatW(L"%s is taken as the open and %s as the close", shown(note.sample).getChars(),
                          shown(note.sampleEnd).getChars());
    else
        taken = zbFormatW(L"series 1 is taken as the open and series %d as the close", note.count);
    ZBStringW reads = note.otherLines > 0
                          ? zbFormatW(L"%s reads its %d %s as the four series", record.seriesInRows ? L"-sc" : L"-sr",
                                      note.otherLines, record.seriesInRows ? L"columns" : L"rows")
                          : ZBStringW(L"no option reads it: give the chart the four series open, high, low and "
                                      L"close, in this order");
    return zbFormatW(L"a stock chart takes its first series as the opening prices and its last as the closing "
                     L"prices, the highs and lows from all of them, and %s has %d series: %s (%s)",
                     source.getChars(), note.count, taken.getChars(), reads.getChars());
}

// The warning on an area chart of one category; -sc (-sr) reads several
// series as categories.
ZBStringW oneCategoryWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    ZBStringW reads = note.count > 1
                          ? zbFormatW(L"%s reads its %d %s as categories", record.seriesInRows ? L"-sc" : L"-sr",
                                      note.count, record.seriesInRows ? L"rows" : L"columns")
                          : ZBStringW(L"no option reads it: an area needs two categories or more");
    return zbFormatW(L"%s holds one category, and an area runs from one category to the next: the area chart "
                     L"draws no area (%s)",
                     source.getChars(), reads.getChars());
}

ZBStringW yearsWarning(FCDataNote const& note)
{
    FirstLine line = firstLine(note);
    return zbFormatW(L"years such as %s are read as numbers, so %s is taken for values: %s true reads it as titles",
                     fcGenShownText(note.sample).getChars(), line.name, line.option);
}

// Whether the chart draws something of its own without data: the style's
// annotations. Such a chart asked for without data is no chart whose data
// gives nothing.
bool drawsWithoutData(FCChartAreaStyle const& style)
{
    return style.annotations && style.annotations->annots.count > 0;
}

ZBStringW dottedDateWarning(FCDataNote const& note)
{
    switch (note.place) {
    case kFCDataNoteInFirstColumn:
        return zbFormatW(L"dates such as %s are read as numbers (as %g), so the first column is taken for values: "
                         L"-tc 1 reads it as titles",
                         fcGenShownText(note.sample).getChars(), note.value);
    case kFCDataNoteInFirstRow:
        return zbFormatW(L"dates such as %s are read as numbers (as %g), so the first row is taken for values: "
                         L"-tr 1 reads it as titles",
                         fcGenShownText(note.sample).getChars(), note.value);
    default:
        return zbFormatW(L"dates such as %s are read as numbers (as %g): a date is read with '-' or '/' "
                         L"between its numbers, not with dots",
                         fcGenShownText(note.sample).getChars(), note.value);
    }
}

} // namespace

ZBStringW fcGenDataWarning(FCGenCmdLine const& record, FCDataNote const& note, FCChartAreaStyle const& style)
{
    ZBStringW source = dataSource(record);
    wchar_t const* from = source.getChars();
    switch (note.kind) {
    case kFCDataNoteZeroBytes:
        return zbFormatW(L"%s holds zero bytes, as UTF-16 text does, and is read only up to the first: "
                         L"convert it to UTF-8",
                         from);
    case kFCDataNoteNoData:
        if (drawsWithoutData(style))
            return ZBStringW();
        if (record.dataFile.isEmpty() && !record.dataStringGiven)
            return ZBStringW(L"standard input holds no data: the chart has no values (name a data file, or give "
                             L"the data with -n)");
        return zbFormatW(L"%s holds no data: the chart has no values", from);
    case kFCDataNoteCrLines:
        return zbFormatW(L"the lines of %s end with a carriage return alone, which ends no line: they are read "
                         L"as one line (end them with a line feed)",
                         from);
    case kFCDataNoteOneField:
        return oneFieldWarning(record, source, *note.delimiter);
    case kFCDataNoteSpaces:
        return spacesWarning(record, source, note);
    case kFCDataNoteEndDelimiter:
        return endDelimiterWarning(record, source, note);
    case kFCDataNoteSplitQuotes:
        return splitQuotesWarning(record, note);
    case kFCDataNoteEmptyLine:
        return emptyLineWarning(record, source, note);
    case kFCDataNoteTitlesOnly:
        return zbFormatW(L"%s holds titles and no values: the chart has no values", from);
    case kFCDataNoteWordValues:
        return zbFormatW(L"%s holds words and no numbers where its values stand (such as %s): the chart has no "
                         L"values",
                         from, shown(note.sample).getChars());
    case kFCDataNoteDottedDate:
        return dottedDateWarning(note);
    case kFCDataNoteYears:
        return yearsWarning(note);
    case kFCDataNoteTitleCells:
        return titleCellsWarning(record, source, note);
    case kFCDataNoteDecimalComma:
        return zbFormatW(L"numbers such as %s are read up to the comma (as %g): the decimal separator is %s "
                         L"(-ds , reads decimal commas, -ts , thousands commas)",
                         fcGenShownText(note.sample).getChars(), note.value,
                         shown(ZBStringW(record.decimalSeparator, 1)).getChars());
    case kFCDataNoteLoneLines:
        return loneLinesWarning(record, source, note);
    case kFCDataNoteOneCategory:
        return oneCategoryWarning(record, source, note);
    case kFCDataNoteStockSeries:
        return stockWarning(record, source, note);
    case kFCDataNoteNegativeSlices:
        return zbFormatW(L"a pie draws each value as a slice of its size, so negative values such as %s are drawn "
                         L"as slices of their size (as %.15g; no option reads them as negative)",
                         shown(note.sample).getChars(), -note.value);
    default:
        return ZBStringW();
    }
}

ZBStringW fcGenAxisWarning(FCGenCmdLine const& record, FCPlotAreaStyle const& plots)
{
    for (int number = 0; number < kFCGenAxisNumbers; ++number) {
        int slot = fcGenAxisSlot(number);
        if (!record.fixedMinimum[slot] && !record.fixedMaximum[slot])
            continue;
        FCAxisStyle const* axis = fcGenAxisStyleOfSlot(plots, slot);
        if (!axis || !axis->fixedMinimum || !axis->fixedMaximum
            || fcAxisBoundsDrawable(axis->minimum, axis->maximum))
            continue;
        return zbFormatW(L"the bounds of axis %d leave no range to draw (minimum %g, maximum %g): the axis keeps "
                         L"the bounds of its data (--axis-min, --axis-max)",
                         number, axis->minimum, axis->maximum);
    }
    return ZBStringW();
}

void fcGenWarn(ZBStringW const& text)
{
    if (text.isEmpty())
        return;
    zbx_eputs("klvchart: warning: ");
    zbx_eputws(text.getChars());
    zbx_eputs("\n");
}
