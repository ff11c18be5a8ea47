// The warnings of a command-line run.
#include "app/cli/run_warnings.h"

#include "app/api/gen_request.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/data_notes.h"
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

// Characters as a message shows them, in single quotes: a tab, a line feed
// and a carriage return as the escapes the delimiter option reads.
ZBStringW shown(ZBStringW const& characters)
{
    ZBStringW text(L"'");
    for (wchar_t const* p = characters.getChars(); *p; ++p) {
        switch (*p) {
        case L'\t':
            text.append(L"\\t", 2);
            break;
        case L'\n':
            text.append(L"\\n", 2);
            break;
        case L'\r':
            text.append(L"\\r", 2);
            break;
        default:
            text.append(p, 1);
        }
    }
    text.append(L"'", 1);
    return text;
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

// The warning on empty lines before or inside the table: the first one is
// read as the first row, one after it as an empty line of the table.
ZBStringW emptyLineWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    if (note.line == 1) {
        ZBStringW more = note.count == 1   ? ZBStringW()
                         : note.count == 2 ? ZBStringW(L", and 1 more line is empty")
                                           : zbFormatW(L", and %d more lines are empty", note.count - 1);
        return zbFormatW(L"the first line of %s is empty, which is read as the first row of the table%s (no option "
                         L"reads it: remove the empty lines)",
                         source.getChars(), more.getChars());
    }
    if (note.count == 1)
        return zbFormatW(L"line %d of %s is empty, which is read as an empty %s (no option reads it: remove the "
                         L"empty line)",
                         note.line, source.getChars(), record.seriesInRows ? L"series" : L"category");
    return zbFormatW(L"%d lines of %s are empty, the first line %d, which are read as empty %s (no option reads "
                     L"them: remove the empty lines)",
                     note.count, source.getChars(), note.line, record.seriesInRows ? L"series" : L"categories");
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

ZBStringW numberTitlesWarning(FCDataNote const& note)
{
    FirstLine line = firstLine(note);
    return zbFormatW(L"cells such as %s are read as the number they start with (as %.15g), so %s is taken for "
                     L"values: %s true reads it as titles",
                     shown(note.sample).getChars(), note.value, line.name, line.option);
}

// The warning on an XY or bubble chart whose lines of values leave the
// last series without all of its lines.
ZBStringW loneLinesWarning(FCGenCmdLine const& record, ZBStringW const& source, FCDataNote const& note)
{
    wchar_t const* lines = record.seriesInRows ? L"rows" : L"columns";
    wchar_t const* line = record.seriesInRows ? L"row" : L"column";
    int left = note.count % note.perSeries;
    ZBStringW named = note.sample.isEmpty() ? ZBStringW() : zbFormatW(L" (%s)", shown(note.sample).getChars());
    if (note.perSeries == 2)
        return zbFormatW(L"an XY chart takes two %s per series, its X values and its Y values, and %s has %d %s "
                         L"of values: the last one%s is drawn as Y values at X = 1, 2, 3, ... (no option reads it: "
                         L"give every series a %s of X values before its Y values)",
                         lines, source.getChars(), note.count, lines, named.getChars(), line);
    // A series without sizes takes the sizes 1, 2, 3, ..., and one without
    // X values those X values.
    ZBStringW last = left == 1 ? zbFormatW(L"the last one%s is drawn as Y values at X = 1, 2, 3, ...", named.getChars())
                               : zbFormatW(L"the last two%s are drawn as X and Y values", named.getChars());
    return zbFormatW(L"a bubble chart takes three %s per series, its X values, Y values and sizes, and %s has %d "
                     L"%s of values: %s with sizes 1, 2, 3, ... (no option reads it: give every series its three %s)",
                     lines, source.getChars(), note.count, lines, last.getChars(), lines);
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
                     note.sample.getChars(), line.name, line.option);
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
                         note.sample.getChars(), note.value);
    case kFCDataNoteInFirstRow:
        return zbFormatW(L"dates such as %s are read as numbers (as %g), so the first row is taken for values: "
                         L"-tr 1 reads it as titles",
                         note.sample.getChars(), note.value);
    default:
        return zbFormatW(L"dates such as %s are read as numbers (as %g): a date is read with '-' or '/' "
                         L"between its numbers, not with dots",
                         note.sample.getChars(), note.value);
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
    case kFCDataNoteNumberTitles:
        return numberTitlesWarning(note);
    case kFCDataNoteDecimalComma:
        return zbFormatW(L"numbers such as %s are read up to the comma (as %g): the decimal separator is %s "
                         L"(-ds , reads decimal commas, -ts , thousands commas)",
                         note.sample.getChars(), note.value,
                         shown(ZBStringW(record.decimalSeparator, 1)).getChars());
    case kFCDataNoteLoneLines:
        return loneLinesWarning(record, source, note);
    case kFCDataNoteOneCategory:
        return oneCategoryWarning(record, source, note);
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
