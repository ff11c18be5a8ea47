// The warnings of a command-line run.
#include "app/cli/run_warnings.h"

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

// The warning on data each of whose lines is one field holding other.
ZBStringW oneFieldWarning(FCGenCmdLine const& record, ZBStringW const& source, FCOtherDelimiter const& other)
{
    wchar_t const* which = record.delimiters.getLength() == 1 ? L"the delimiter is" : L"the delimiters are";
    return zbFormatW(L"every line of %s is one field, though each holds %s: %s %s (-d %s splits the fields at %s)",
                     source.getChars(), other.name, which, shown(record.delimiters).getChars(), other.option,
                     other.name);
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

ZBStringW yearsWarning(FCDataNote const& note)
{
    if (note.place == kFCDataNoteInFirstColumn)
        return zbFormatW(L"years such as %s are read as numbers, so the first column is taken for values: "
                         L"-tc true reads it as titles",
                         note.sample.getChars());
    return zbFormatW(L"years such as %s are read as numbers, so the first row is taken for values: "
                     L"-tr true reads it as titles",
                     note.sample.getChars());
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
    case kFCDataNoteEndDelimiter:
        return endDelimiterWarning(record, source, note);
    case kFCDataNoteSplitQuotes:
        return splitQuotesWarning(record, note);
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
    case kFCDataNoteDecimalComma:
        return zbFormatW(L"numbers such as %s are read up to the comma (as %g): the decimal separator is %s "
                         L"(-ds , reads decimal commas, -ts , thousands commas)",
                         note.sample.getChars(), note.value,
                         shown(ZBStringW(record.decimalSeparator, 1)).getChars());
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
