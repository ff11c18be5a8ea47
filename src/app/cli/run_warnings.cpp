// The warnings of a command-line run.
#include "app/cli/run_warnings.h"

#include <cwchar>
#include <initializer_list>

#include "app/api/gen_request.h"
#include "app/api/shown_text.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/raw_sheet_parser.h"
#include "chart/document/reading_judge.h"
#include "chart/styles/plot_style.h"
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

// The run's delimiters as a message names them: "the delimiter ';'", or
// "one of the delimiters ',;'".
ZBStringW delimiterNamed(ZBStringW const& delimiters)
{
    wchar_t const* which = delimiters.getLength() == 1 ? L"the delimiter" : L"one of the delimiters";
    return zbFormatW(L"%s %s", which, shown(delimiters).getChars());
}

// A delimiter the judge tries, as a message names it.
wchar_t const* delimiterPlural(wchar_t c)
{
    switch (c) {
    case L',':
        return L"commas";
    case L'\t':
        return L"tabs";
    case L';':
        return L"semicolons";
    case L'|':
        return L"bars";
    case L' ':
        return L"spaces";
    default:
        return L"delimiters";
    }
}

// A character as an option's value, quoted where a shell needs it.
ZBStringW optionCharacter(wchar_t c)
{
    switch (c) {
    case L',':
    case L'.':
        return ZBStringW(c, 1);
    case L'\t':
        return ZBStringW(L"'\\t'");
    case L' ':
        return ZBStringW(L"' '");
    default: {
        wchar_t quoted[4] = {L'\'', c, L'\'', 0};
        return ZBStringW(quoted);
    }
    }
}

// A title flag's option: "-tr true".
ZBStringW titleOption(wchar_t const* name, int32_t flag)
{
    return zbFormatW(L"%s %s", name, flag ? L"true" : L"false");
}

// The options of the judgement's advice, as a user types them, and what
// each of them changes ("-sc reads each column as a series: 1 series of 4
// categories").
void adviceText(FCGenCmdLine const& record, FCJudgement const& judgement, ZBStringW& options, ZBStringW& effects)
{
    FCReading const& advice = judgement.advice;
    auto add = [&](ZBStringW const& option, ZBStringW const& effect) {
        options = options.isEmpty() ? option : options + L" " + option;
        if (!effect.isEmpty())
            effects = effects.isEmpty() ? effect : effects + L"; " + effect;
    };
    if (judgement.delimitersChanged) {
        wchar_t c = advice.delimiters.isEmpty() ? L';' : advice.delimiters.getChars()[0];
        ZBStringW option = zbFormatW(L"-d %s", optionCharacter(c).getChars());
        if (advice.merge)
            option = option + L" -m true";
        else if (record.ignoreMultDelimiters)
            option = option + L" -m false";
        ZBStringW effect = advice.merge ? zbFormatW(L"%s splits the fields at runs of %s", option.getChars(),
                                                    delimiterPlural(c))
                                        : zbFormatW(L"%s splits the fields at %s", option.getChars(),
                                                    delimiterPlural(c));
        add(option, effect);
    }
    if (judgement.decimalChanged || judgement.thousandsChanged) {
        ZBStringW option;
        if (judgement.decimalChanged)
            option = zbFormatW(L"-ds %s", optionCharacter(advice.decimalSeparator).getChars());
        if (judgement.thousandsChanged) {
            ZBStringW thousands = zbFormatW(L"-ts %s", optionCharacter(advice.thousandsSeparator).getChars());
            option = option.isEmpty() ? thousands : option + L" " + thousands;
        }
        ZBStringW effect;
        if (judgement.found.fault == kFCFaultCutNumbers && !judgement.found.sample.isEmpty()) {
            FCRawSheetParser parser;
            parser.setSeparators(advice.decimalSeparator, advice.thousandsSeparator);
            double value = 0;
            int32_t kind = 0;
            parser.parseValue(judgement.found.sample.getChars(), &value, &kind);
            effect = zbFormatW(L"%s reads %s as %.15g", option.getChars(), shown(judgement.found.sample).getChars(),
                               value);
        }
        add(option, effect);
    }
    bool rows = advice.seriesInRows;
    if (judgement.orientationChanged) {
        ZBStringW option(rows ? L"-sr" : L"-sc");
        add(option, zbFormatW(L"%s reads each %s as a series: %d series of %d %s", option.getChars(),
                              rows ? L"row" : L"column", judgement.adviceSeries, judgement.adviceCategories,
                              judgement.adviceCategories == 1 ? L"category" : L"categories"));
    }
    if (advice.titlesInFirstRow >= 0) {
        ZBStringW option = titleOption(L"-tr", advice.titlesInFirstRow);
        add(option, advice.titlesInFirstRow
                        ? zbFormatW(L"%s reads the first row as the %s, not as values", option.getChars(),
                                    rows ? L"categories' names" : L"series' titles")
                        : zbFormatW(L"%s reads the first row as values", option.getChars()));
    }
    if (advice.titlesInFirstColumn >= 0) {
        ZBStringW option = titleOption(L"-tc", advice.titlesInFirstColumn);
        add(option, advice.titlesInFirstColumn
                        ? zbFormatW(L"%s reads the first column as the %s, not as values", option.getChars(),
                                    rows ? L"series' titles" : L"categories' names")
                        : zbFormatW(L"%s reads the first column as values", option.getChars()));
    }
}

// The edit no option makes, as a message asks for it.
ZBStringW editText(FCJudgement const& judgement)
{
    switch (judgement.edit) {
    case kFCEditDropLines:
        return judgement.editLines == 1 ? ZBStringW(L"remove the first line")
                                        : zbFormatW(L"remove the first %d lines", judgement.editLines);
    case kFCEditDropFirstField:
        return ZBStringW(L"remove the delimiters at the start of every line");
    case kFCEditDropLastField:
        return ZBStringW(L"remove the delimiter at the end of every line");
    case kFCEditDropHeaderCell:
        return judgement.editCell.getLength() > 0 && judgement.editCell.getChars()[0] == L'#'
                   ? ZBStringW(L"remove the '#' at the start of the first line")
                   : zbFormatW(L"remove the first cell of the first line, %s", shown(judgement.editCell).getChars());
    case kFCEditShiftHeader:
        return ZBStringW(L"put a delimiter before the first cell of the first line");
    default:
        return ZBStringW();
    }
}

// The name of a chart kind's drawing of a series, for the warning on
// series of one value.
wchar_t const* oneValueDrawn(FCChartTakes const& takes)
{
    if (takes.stock)
        return L"days of one price";
    switch (takes.plotType) {
    case kFCPlotPie:
        return L"pies or rings of one slice";
    case kFCPlotLine:
        return L"dots at one category";
    case kFCPlotArea:
        return L"no area";
    case kFCPlotXY:
    case kFCPlotBubble:
        return L"series of one point";
    default:
        return L"series of one value";
    }
}

// What is wrong with the run's reading.
ZBStringW faultText(FCGenCmdLine const& record, ZBStringW const& source, FCFaultSeen const& seen,
                    FCChartTakes const& takes)
{
    wchar_t const* from = source.getChars();
    wchar_t const* lines = record.seriesInRows ? L"rows" : L"columns";
    switch (seen.fault) {
    case kFCFaultOneField: {
        ZBStringW head = zbFormatW(L"every line of %s is one field, though each holds %s", from,
                                   L"another delimiter");
        for (wchar_t c : {L',', L'\t', L';', L'|'}) {
            if (wcschr(seen.sample.getChars(), c)) {
                head = zbFormatW(L"every line of %s is one field, though each holds %s", from, delimiterPlural(c));
                break;
            }
        }
        return zbFormatW(L"%s: %s is %s", head.getChars(),
                         record.delimiters.getLength() == 1 ? L"the delimiter" : L"the delimiters",
                         shown(record.delimiters).getChars());
    }
    case kFCFaultSpaces:
        if (seen.textSample)
            return zbFormatW(L"every line of %s is one field, though each holds spaces between its fields, so %s is "
                             L"read as one title",
                             from, shown(seen.sample).getChars());
        return zbFormatW(L"every line of %s is one field, though each holds spaces between its fields, and a space "
                         L"inside a number is passed over, so %s reads as %.15g",
                         from, shown(seen.sample).getChars(), seen.value);
    case kFCFaultLineAbove:
        if (seen.count > 1)
            return zbFormatW(L"the first %d lines of %s hold one cell each above a table of several, such as %s: they "
                             L"are read as rows of the table",
                             seen.count, from, shown(seen.sample).getChars());
        return zbFormatW(L"the first line of %s, %s, holds one cell above a table of several: it is read as the "
                         L"table's first row",
                         from, shown(seen.sample).getChars());
    case kFCFaultShortHeader:
        return zbFormatW(L"the first row of %s holds a cell fewer than the rows below it, so its titles stand one "
                         L"column left of their values, and %s is taken for the top-left cell",
                         from, shown(seen.sample).getChars());
    case kFCFaultLongHeader:
        return zbFormatW(L"the first row of %s holds a cell more than the rows below it, starting with %s, so its "
                         L"titles stand one column right of their values",
                         from, shown(seen.sample).getChars());
    case kFCFaultStartDelimiter:
        return zbFormatW(L"every line of %s starts with %s, which leaves an empty first column", from,
                         delimiterNamed(record.delimiters).getChars());
    case kFCFaultEndDelimiter:
        return zbFormatW(L"the lines of %s end with %s, which leaves an empty last column: it is read as an empty %s",
                         from, delimiterNamed(record.delimiters).getChars(),
                         record.seriesInRows ? L"category" : L"series");
    case kFCFaultEmptyLines: {
        if (seen.line == 1)
            return zbFormatW(L"the first line of %s %s, which is read as the first row of the table", from,
                             lineHolds(seen.lineForm));
        if (seen.count == 1)
            return zbFormatW(L"line %d of %s %s, which is read as an empty %s", seen.line, from,
                             lineHolds(seen.lineForm), record.seriesInRows ? L"series" : L"category");
        return zbFormatW(L"%d lines of %s hold no value, the first line %d, which are read as empty %s", seen.count,
                         from, seen.line, record.seriesInRows ? L"series" : L"categories");
    }
    case kFCFaultSplitQuotes:
        return zbFormatW(L"cells in double quotes that hold %s are split at it (as %s and %s), so the cells after "
                         L"them shift",
                         delimiterNamed(record.delimiters).getChars(), shown(seen.sample).getChars(),
                         shown(seen.sampleEnd).getChars());
    case kFCFaultCutNumbers:
        return zbFormatW(L"numbers such as %s are read up to a separator they hold (as %.15g): the decimal "
                         L"separator is %s and the thousands separator %s",
                         shown(seen.sample).getChars(), seen.value,
                         shown(ZBStringW(record.decimalSeparator, 1)).getChars(),
                         shown(ZBStringW(record.thousandsSeparator, 1)).getChars());
    case kFCFaultGluedNumbers:
        return zbFormatW(L"numbers such as %s are read with the spaces between their pieces passed over (as %.15g), "
                         L"though the pieces are fields",
                         shown(seen.sample).getChars(), seen.value);
    case kFCFaultDottedDates:
        return zbFormatW(L"dates such as %s are read as numbers (as %.15g): a date is read with '-' or '/' between "
                         L"its numbers, not with dots",
                         fcGenShownText(seen.sample).getChars(), seen.value);
    case kFCFaultTitlesOnly:
        return zbFormatW(L"%s holds titles and no values: the chart has no values", from);
    case kFCFaultWordValues:
        return zbFormatW(L"%s holds words where its values stand (such as %s), which count as 0", from,
                         shown(seen.sample).getChars());
    case kFCFaultTitleRow:
        return zbFormatW(L"the first row of %s names the columns below it (such as %s), unlike the rows below it, "
                         L"but is read as values",
                         from, shown(seen.sample).getChars());
    case kFCFaultTitleColumn:
        return zbFormatW(L"the first column of %s names the rows beside it (such as %s), unlike the columns beside "
                         L"it, but is read as values",
                         from, shown(seen.sample).getChars());
    case kFCFaultOneValue:
        return zbFormatW(L"the chart takes each of the %d %s of %s as a series of one value: they are drawn as %s",
                         seen.count, lines, from, oneValueDrawn(takes));
    case kFCFaultLoneLines:
        if (takes.plotType == kFCPlotBubble)
            return zbFormatW(L"a bubble chart takes three %s per series, its X values, Y values and sizes, and %s "
                             L"has %d %s of values: the last series takes X values or sizes 1, 2, 3, ...",
                             lines, from, seen.count, lines);
        return zbFormatW(L"an XY chart takes two %s per series, its X values and its Y values, and %s has %d %s of "
                         L"values: the last one is drawn as Y values at X = 1, 2, 3, ...",
                         lines, from, seen.count, lines);
    case kFCFaultStockSeries:
        return zbFormatW(L"a stock chart takes its first series as the opening prices and its last as the closing "
                         L"prices, the highs and lows from all of them, and %s has %d series",
                         from, seen.count);
    case kFCFaultStockOrder:
        return zbFormatW(L"a stock chart takes its four series as the open, high, low and close, and on %d %s of %s "
                         L"the second is not the highest price or the third not the lowest: the prices stand in "
                         L"another order",
                         seen.count, seen.count == 1 ? L"day" : L"days", from);
    case kFCFaultOneCategory:
        return zbFormatW(L"%s holds one category, and an area runs from one category to the next: the area chart "
                         L"draws no area",
                         from);
    case kFCFaultNegativeSlices:
        return zbFormatW(L"a pie draws each value as a slice of its size, so negative values such as %s are drawn as "
                         L"slices of their size (as %.15g)",
                         shown(seen.sample).getChars(), -seen.value);
    default:
        return ZBStringW();
    }
}

// What the user does about a fault that no option mends.
ZBStringW stayingHint(FCGenCmdLine const& record, FCJudgement const& judgement)
{
    FCFaultSeen const& seen = judgement.stays;
    wchar_t const* line = record.seriesInRows ? L"row" : L"column";
    switch (seen.fault) {
    case kFCFaultEmptyLines:
        return ZBStringW(seen.count > 1 && seen.lineForm == kFCLineEmpty && !seen.lineText ? L"remove the empty lines"
                         : seen.count > 1                                                    ? L"remove those lines"
                         : seen.lineForm == kFCLineEmpty                                     ? L"remove the empty line"
                                                                                            : L"remove the line");
    case kFCFaultSplitQuotes:
        return ZBStringW(L"quotes are not read: save the table with a delimiter that no cell holds, such as tabs, and "
                         L"read it with -d '\\t'");
    case kFCFaultDottedDates:
        return ZBStringW(L"write the dates with '-' or '/' between their numbers");
    case kFCFaultCutNumbers:
    case kFCFaultGluedNumbers:
        return ZBStringW(L"write every number in one form");
    case kFCFaultStockOrder: {
        ZBStringW where;
        if (judgement.highLine >= 0 && judgement.lowLine >= 0)
            where = zbFormatW(L": the highest prices stand in %s %d and the lowest in %s %d", line,
                              judgement.highLine + 1, line, judgement.lowLine + 1);
        return zbFormatW(L"put the %ss in the order open, high, low, close%s", line, where.getChars());
    }
    case kFCFaultLoneLines:
        return zbFormatW(L"give every series its %d %ss", judgement.perSeries, line);
    case kFCFaultStockSeries:
        return ZBStringW(L"give the chart the four series open, high, low and close, in this order");
    case kFCFaultOneValue:
        return ZBStringW(L"give every series two values or more");
    case kFCFaultOneCategory:
        return ZBStringW(L"an area needs two categories or more");
    case kFCFaultNegativeSlices:
        return ZBStringW(L"no option reads them as negative");
    default:
        return ZBStringW();
    }
}

// Whether the chart draws something of its own without data: the style's
// annotations. Such a chart asked for without data is no chart whose data
// gives nothing.
bool drawsWithoutData(FCChartAreaStyle const& style)
{
    return style.annotations && style.annotations->annots.count > 0;
}

} // namespace

ZBStringW fcGenDataWarning(FCGenCmdLine const& record, FCJudgement const& judgement, FCChartTakes const& takes,
                           FCChartAreaStyle const& style)
{
    ZBStringW source = dataSource(record);
    wchar_t const* from = source.getChars();
    switch (judgement.found.fault) {
    case kFCFaultNone:
        return ZBStringW();
    case kFCFaultZeroBytes:
        return zbFormatW(L"%s holds zero bytes, as UTF-16 text does, and is read only up to the first: "
                         L"convert it to UTF-8",
                         from);
    case kFCFaultNoData:
        if (drawsWithoutData(style))
            return ZBStringW();
        if (record.dataFile.isEmpty() && !record.dataStringGiven)
            return ZBStringW(L"standard input holds no data: the chart has no values (name a data file, or give "
                             L"the data with -n)");
        return zbFormatW(L"%s holds no data: the chart has no values", from);
    case kFCFaultCrLines:
        return zbFormatW(L"the lines of %s end with a carriage return alone, which ends no line: they are read "
                         L"as one line (end them with a line feed)",
                         from);
    default:
        break;
    }
    ZBStringW what = faultText(record, source, judgement.found, takes);
    ZBStringW options, effects;
    adviceText(record, judgement, options, effects);
    ZBStringW then = options.isEmpty() ? ZBStringW()
                                       : zbFormatW(L"; then read it with %s (%s)", options.getChars(),
                                                   effects.getChars());
    if (judgement.edit == kFCEditNone && judgement.stays.fault == kFCFaultNone)
        return zbFormatW(L"%s: read it with %s (%s)", what.getChars(), options.getChars(), effects.getChars());
    // No option reads it: the fault that stays is named beside the one
    // found, then what to change in the text, the edit first.
    ZBStringW also;
    if (judgement.stays.fault != kFCFaultNone && judgement.stays.fault != judgement.found.fault)
        also = ZBStringW(L", and ") + faultText(record, source, judgement.stays, takes);
    ZBStringW change = judgement.edit != kFCEditNone ? editText(judgement) : ZBStringW();
    ZBStringW hint = stayingHint(record, judgement);
    if (!change.isEmpty() && !hint.isEmpty())
        change = change + L", and " + hint;
    else if (change.isEmpty())
        change = hint;
    return zbFormatW(L"%s%s (no option reads it%s%s%s)", what.getChars(), also.getChars(),
                     change.isEmpty() ? L"" : L": ", change.getChars(), then.getChars());
}

ZBStringW fcGenPassedOverWarning(FCGenCmdLine const& record, FCPassedOver const& passed)
{
    if (passed.cells == 0)
        return ZBStringW();
    ZBStringW source = dataSource(record);
    ZBStringW reads = passed.kind == kFCCellNumber ? zbFormatW(L"reads as %.15g", passed.value)
                                                   : ZBStringW(L"counts as 0");
    wchar_t const* why;
    switch (passed.what) {
    case kFCPassedSign:
        why = L"the dash before its number is not read as a minus (write a minus as '-')";
        break;
    case kFCPassedMinusAfter:
        why = L"the minus after its number is not read (write the minus before the number)";
        break;
    default:
        why = L"its digits other than 0 to 9 or its fraction sign are not read (write the number with the digits "
              L"0 to 9)";
        break;
    }
    if (passed.cells == 1)
        return zbFormatW(L"the cell %s (line %d, column %d) of %s %s: %s", shown(passed.text).getChars(),
                         passed.row + 1, passed.column + 1, source.getChars(), reads.getChars(), why);
    return zbFormatW(L"%lld cells of %s read other than they are written, the first %s (line %d, column %d), "
                     L"which %s: %s",
                     static_cast<long long>(passed.cells), source.getChars(), shown(passed.text).getChars(),
                     passed.row + 1, passed.column + 1, reads.getChars(), why);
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
