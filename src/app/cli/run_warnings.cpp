// The warnings of a command-line run.
#include "app/cli/run_warnings.h"

#include <algorithm>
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

// A message's words for one value of a kind (a fault, a reason, a
// character).
struct Named {
    int32_t key;
    wchar_t const* text;
};

// The words of table for key; otherwise where it names none.
template <size_t N>
wchar_t const* textOf(Named const (&table)[N], int32_t key, wchar_t const* otherwise)
{
    for (Named const& named : table) {
        if (named.key == key)
            return named.text;
    }
    return otherwise;
}

// The others of count things beside the first one named, as a message
// counts them: "; 22 more cells like it"; empty for none.
ZBStringW moreLikeIt(int64_t count, wchar_t const* one, wchar_t const* many)
{
    if (count <= 1)
        return ZBStringW();
    return zbFormatW(L"; %lld more %s like it", static_cast<long long>(count - 1), count == 2 ? one : many);
}

// The first cell that shows a fault of cells and how many more do, as a
// message names them: "line 44, column 2: '1,019' is read as 1; 22 more
// cells like it". Empty where the fault names no cell.
ZBStringW cellShown(FCFaultSeen const& seen)
{
    if (seen.line <= 0 || seen.column <= 0)
        return ZBStringW();
    ZBStringW reads = seen.textSample ? ZBStringW(L"counts as 0") : zbFormatW(L"is read as %.15g", seen.value);
    return zbFormatW(L"line %d, column %d: %s %s", seen.line, seen.column, shown(seen.sample).getChars(),
                     reads.getChars())
           + moreLikeIt(seen.count, L"cell", L"cells");
}

// The mark between the digits of a number's text (a comma, a point or an
// apostrophe), as one character; a point where it holds none.
ZBStringW markOf(ZBStringW const& text)
{
    wchar_t const* chars = text.getChars();
    for (int i = 1; i + 1 < text.getLength(); ++i) {
        if (fcIsDigitMark(chars[i]) && fcIsDigit(chars[i - 1]) && fcIsDigit(chars[i + 1]))
            return ZBStringW(chars[i], 1);
    }
    return ZBStringW(L'.', 1);
}

// What a line without a value holds, by its form, as a message says it
// ("is empty" for any other).
Named const kLineHolds[] = {
    {kFCLineBlank, L"holds only white space"},
    {kFCLineEmptyFields, L"holds only empty fields"},
};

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
    static Named const kPlurals[] = {
        {L',', L"commas"},
        {L'\t', L"tabs"},
        {L';', L"semicolons"},
        {L'|', L"bars"},
        {L' ', L"spaces"},
    };
    return textOf(kPlurals, c, L"delimiters");
}

// A character as an option's value, quoted where a shell needs it: in
// single quotes but for these.
Named const kOptionCharacters[] = {
    {L',', L","},
    {L'.', L"."},
    {L'\t', L"'\\t'"},
    {L' ', L"' '"},
    {L'\'', L"\"'\""},
};

ZBStringW optionCharacter(wchar_t c)
{
    wchar_t quoted[4] = {L'\'', c, L'\'', 0};
    return ZBStringW(textOf(kOptionCharacters, c, quoted));
}

// What the titles in the first row (row) or column name where the series
// stand in rows or not.
wchar_t const* titlesNamed(bool row, bool seriesInRows)
{
    return row == seriesInRows ? L"categories' names" : L"series' titles";
}

// "N series of M categories".
ZBStringW drawnCounts(FCAdvisedReading const& reading)
{
    return zbFormatW(L"%d series of %d %s", reading.series, reading.categories,
                     reading.categories == 1 ? L"category" : L"categories");
}

// What a number's text reads as with a reading's separators.
double readAs(FCAdvisedReading const& reading, ZBStringW const& text)
{
    FCRawSheetParser parser;
    parser.setSeparators(reading.options.decimalSeparator, reading.options.thousandsSeparator);
    double value = 0;
    int32_t kind = 0;
    parser.parseValue(text.getChars(), &value, &kind);
    return value;
}

// The options of a reading, as a user types them, and what each of them
// changes ("-sc reads each column as a series: 1 series of 4 categories").
// sample: a number's text the separators read otherwise (none: empty).
void adviceText(FCGenCmdLine const& record, FCAdvisedReading const& advice, ZBStringW const& sample,
                ZBStringW& options, ZBStringW& effects)
{
    FCReading const& reading = advice.options;
    auto add = [&](ZBStringW const& option, ZBStringW const& effect) {
        options = options.isEmpty() ? option : options + L" " + option;
        if (!effect.isEmpty())
            effects = effects.isEmpty() ? effect : effects + L"; " + effect;
    };
    if (advice.delimitersChanged) {
        wchar_t c = reading.delimiters.isEmpty() ? L';' : reading.delimiters.getChars()[0];
        ZBStringW option = zbFormatW(L"-d %s", optionCharacter(c).getChars());
        if (reading.merge)
            option = option + L" -m true";
        else if (record.ignoreMultDelimiters)
            option = option + L" -m false";
        add(option, zbFormatW(L"%s splits the fields at %s%s", option.getChars(), reading.merge ? L"runs of " : L"",
                              delimiterPlural(c)));
    }
    if (advice.decimalChanged || advice.thousandsChanged) {
        ZBStringW decimal = zbFormatW(L"-ds %s", optionCharacter(reading.decimalSeparator).getChars());
        ZBStringW thousands = zbFormatW(L"-ts %s", optionCharacter(reading.thousandsSeparator).getChars());
        ZBStringW option = !advice.thousandsChanged ? decimal
                           : !advice.decimalChanged ? thousands
                                                    : decimal + L" " + thousands;
        add(option, sample.isEmpty() ? ZBStringW()
                                     : zbFormatW(L"%s reads %s as %.15g", option.getChars(), shown(sample).getChars(),
                                                 readAs(advice, sample)));
    }
    bool rows = reading.seriesInRows;
    if (advice.orientationChanged) {
        ZBStringW option(rows ? L"-sr" : L"-sc");
        add(option, zbFormatW(L"%s reads each %s as a series: %s", option.getChars(), rows ? L"row" : L"column",
                              drawnCounts(advice).getChars()));
    }
    for (bool row : {true, false}) {
        int32_t flag = row ? reading.titlesInFirstRow : reading.titlesInFirstColumn;
        if (flag < 0)
            continue;
        ZBStringW option = zbFormatW(L"%s %s", row ? L"-tr" : L"-tc", flag ? L"true" : L"false");
        wchar_t const* first = row ? L"row" : L"column";
        add(option, flag ? zbFormatW(L"%s reads the first %s as the %s, not as values", option.getChars(), first,
                                     titlesNamed(row, rows))
                         : zbFormatW(L"%s reads the first %s as values", option.getChars(), first));
    }
}

// A run of numbers, lines or columns: from the first to the last.
struct Run {
    int64_t from;
    int64_t to;
};

// Pieces as a message lists them: apart by ", ", the last after last
// (" and ": "1, 3 and 6").
ZBStringW joined(ZBStringW const* pieces, int count, wchar_t const* last)
{
    ZBStringW out = count > 0 ? pieces[0] : ZBStringW();
    for (int k = 1; k < count; ++k)
        out = out + (k == count - 1 ? last : L", ") + pieces[k];
    return out;
}

// Runs (in their order, apart) as a message lists them: "2", "2 and 5",
// "1, 3 and 6", with a run of three or more "4 to 6".
ZBStringW runList(Run const* runs, int count)
{
    ZBStringW pieces[2 * kFCMaxEdits];
    int parts = 0;
    for (int i = 0; i < count && parts < 2 * kFCMaxEdits; ++i) {
        long long from = runs[i].from;
        long long to = runs[i].to;
        if (to - from >= 2) {
            pieces[parts++] = zbFormatW(L"%lld to %lld", from, to);
            continue;
        }
        for (long long k = from; k <= to; ++k)
            pieces[parts++] = zbFormatW(L"%lld", k);
    }
    return joined(pieces, parts, L" and ");
}

// Numbers (at most kFCMaxEdits, in their order) as runList lists them.
ZBStringW lineList(int const* lines, int n)
{
    Run runs[kFCMaxEdits];
    int count = 0;
    for (int i = 0; i < n && i < kFCMaxEdits; ++i) {
        if (count > 0 && lines[i] == runs[count - 1].to + 1)
            runs[count - 1].to = lines[i];
        else
            runs[count++] = {lines[i], lines[i]};
    }
    return runList(runs, count);
}

// The lines an advice removes, as a message asks for it: "remove the first
// line", "remove lines 2 and 5", "remove lines 51 to 1050", "remove line 4
// and every line from line 9 on". Each edit's lines are a run, however
// long: the runs are put in their order and joined where they meet.
ZBStringW dropText(FCTextEdit const* edits, int count)
{
    Run runs[kFCMaxEdits];
    int n = 0;
    int toEnd = 0;
    bool secondTable = false;
    for (int i = 0; i < count; ++i) {
        FCTextEdit const& edit = edits[i];
        if (edit.kind != kFCEditDropLines)
            continue;
        if (edit.count < 0) {
            if (toEnd == 0 || edit.line < toEnd) {
                toEnd = edit.line;
                secondTable = edit.reason == kFCStraySecondTable;
            }
            continue;
        }
        if (edit.count > 0)
            runs[n++] = {edit.line, int64_t(edit.line) + edit.count - 1};
    }
    // Runs that meet or overlap are one (of runs that start alike, the
    // longest stands).
    std::stable_sort(runs, runs + n, [](Run const& a, Run const& b) { return a.from < b.from; });
    int merged = 0;
    for (int i = 0; i < n; ++i) {
        if (merged > 0 && runs[i].from <= runs[merged - 1].to + 1)
            runs[merged - 1].to = std::max(runs[merged - 1].to, runs[i].to);
        else
            runs[merged++] = runs[i];
    }
    if (merged == 0 && toEnd == 0)
        return ZBStringW();
    if (merged == 1 && runs[0].from == 1 && toEnd == 0)
        return runs[0].to == 1 ? ZBStringW(L"remove the first line")
                               : zbFormatW(L"remove the first %lld lines", static_cast<long long>(runs[0].to));
    ZBStringW listed;
    if (merged > 0)
        listed = zbFormatW(L"%s %s", merged == 1 && runs[0].from == runs[0].to ? L"line" : L"lines",
                           runList(runs, merged).getChars());
    if (toEnd == 0)
        return ZBStringW(L"remove ") + listed;
    ZBStringW before = listed.isEmpty() ? ZBStringW() : ZBStringW(L"remove ") + listed + L" and ";
    // A second table below the first holds values: it is drawn from a
    // file of its own, not dropped.
    if (secondTable)
        return before + zbFormatW(L"move every line from line %d on, a second table, to a file of its own", toEnd);
    return (listed.isEmpty() ? ZBStringW(L"remove ") : before) + zbFormatW(L"every line from line %d on", toEnd);
}

// The lines of rules an advice removes, one such as sample (none: empty).
ZBStringW dropRulesText(ZBStringW const& sample)
{
    return sample.isEmpty() ? ZBStringW(L"remove every line of rules")
                            : zbFormatW(L"remove every line of rules such as %s", shown(sample).getChars());
}

wchar_t const kDropRepeatsText[] = L"remove every line after the first that repeats the first line";
wchar_t const kShiftHeaderText[] = L"put a delimiter before the first cell of the first line";
// A first line a title short or long: where the title is missing or too
// many no cell tells, and either mend moves titles over other values.
wchar_t const kTitleMissing[] = L"a title is missing at the start or at the end of the first line: put a delimiter "
                                L"before its first cell, or write the missing title after its last";
wchar_t const kTitleTooMany[] = L"a title is too many at the start or at the end of the first line: remove its first "
                                L"cell or its last";

// The delimiters at a line's start or end as the edits name them, every
// one of them: "every ';'", "the spaces", "the tabs".
ZBStringW delimiterWord(FCReading const& reading)
{
    wchar_t c = reading.delimiters.isEmpty() ? L';' : reading.delimiters.getChars()[0];
    if (c == L' ' || c == L'\t')
        return zbFormatW(L"the %s", delimiterPlural(c));
    return zbFormatW(L"every %s", shown(ZBStringW(c, 1)).getChars());
}

// The edits no option makes (count of them, read with reading), as a
// message asks for them, in their order.
ZBStringW editText(FCTextEdit const* edits, int count, FCReading const& reading)
{
    ZBStringW parts[kFCMaxEdits + 1];
    int n = 0;
    bool dropsSaid = false;
    for (int i = 0; i < count; ++i) {
        FCTextEdit const& edit = edits[i];
        switch (edit.kind) {
        case kFCEditDropLines:
            // The first names every line removed.
            if (!dropsSaid)
                parts[n++] = dropText(edits, count);
            dropsSaid = true;
            break;
        case kFCEditReplaceLines: {
            // A line to type is given whole.
            ZBStringW typed = fcGenTypedText(edit.text, L'\'');
            parts[n++] = edit.count == 1 && edit.line == 1
                             ? zbFormatW(L"write the first line as %s", typed.getChars())
                         : edit.line == 1
                             ? zbFormatW(L"write the first %d lines as the one line %s", edit.count, typed.getChars())
                             : zbFormatW(L"write lines %d to %d as the one line %s", edit.line,
                                         edit.line + edit.count - 1, typed.getChars());
            break;
        }
        case kFCEditTabSave:
            parts[n++] = zbFormatW(L"save the table with tabs as a spreadsheet saves it, the double quotes around "
                                   L"cells taken off and every %s outside them made a tab",
                                   shown(edit.text.isEmpty() ? ZBStringW(L",") : edit.text).getChars());
            break;
        case kFCEditDropRules:
            parts[n++] = dropRulesText(edit.text);
            break;
        case kFCEditDropRepeats:
            parts[n++] = ZBStringW(kDropRepeatsText);
            break;
        case kFCEditGlueGroups:
            parts[n++] = ZBStringW(L"remove the spaces inside the numbers ('1 500' as '1500')");
            break;
        case kFCEditDropColumn: {
            // Columns removed one after the other, the last first: named as
            // the lines stand before.
            int columns[kFCMaxEdits];
            ZBStringW names;
            int m = 0;
            for (; i < count && edits[i].kind == kFCEditDropColumn; ++i) {
                columns[m++] = edits[i].column;
                if (!edits[i].text.isEmpty())
                    names = names.isEmpty() ? shown(edits[i].text) : shown(edits[i].text) + L" and " + names;
            }
            --i; // the last of them: the edits' loop steps past it
            bool descending = true;
            for (int k = 1; k < m; ++k)
                descending = descending && columns[k] < columns[k - 1];
            if (descending)
                std::reverse(columns, columns + m);
            ZBStringW list = lineList(columns, m);
            parts[n++] = zbFormatW(L"remove %s %s of every line%s%s%s", m == 1 ? L"column" : L"columns", list.getChars(),
                                   names.isEmpty() ? L"" : L" (", names.getChars(), names.isEmpty() ? L"" : L")");
            break;
        }
        case kFCEditDropFirstField:
        case kFCEditDropLastField: {
            // The start and the end named together where both go.
            bool start = edit.kind == kFCEditDropFirstField;
            bool both = start && i + 1 < count && edits[i + 1].kind == kFCEditDropLastField;
            parts[n++] = zbFormatW(L"remove %s at the %s of every line", delimiterWord(reading).getChars(),
                                   both ? L"start and at the end" : start ? L"start" : L"end");
            i += both ? 1 : 0;
            break;
        }
        case kFCEditDropHeaderCell:
            // The characters removed, its delimiters after the cell with
            // it, so that nothing of them is left.
            parts[n++] = zbFormatW(L"remove %s at the start of the first line", fcGenTypedText(edit.text, L'\'').getChars());
            break;
        case kFCEditShiftHeader:
            parts[n++] = ZBStringW(kShiftHeaderText);
            break;
        case kFCEditShareX:
            parts[n++] = zbFormatW(L"give every series its own copy of the X values: write each line's first cell "
                                   L"before each of its other cells, and the first line's names after %s twice each",
                                   shown(edit.text).getChars());
            break;
        default:
            break;
        }
    }
    return joined(parts, n, L", and ");
}

// The name of a chart kind's drawing of a series, by its plot type, for
// the warning on series of one value ("series of one value" for any
// other; a stock chart draws "days of one price").
Named const kOneValueDrawn[] = {
    {kFCPlotPie, L"pies or rings of one slice"},
    {kFCPlotLine, L"dots at one category"},
    {kFCPlotArea, L"no area"},
    {kFCPlotXY, L"series of one point"},
    {kFCPlotBubble, L"series of one point"},
};

// Why lines are no rows of the table, by the reason, as a message says it
// ("no row" for any other).
Named const kStrayWhy[] = {
    {kFCStrayRule, L"a rule"},
    {kFCStrayNote, L"a note below the table"},
    {kFCStrayRepeat, L"the first line again"},
    {kFCStraySecondTable, L"a second table"},
    {kFCStrayBlockAbove, L"lines above the table that hold fewer values than it"},
    {kFCStrayWordsBelow, L"words below the table's last line of numbers"},
};

// What is wrong with a reading of the data: the run's own (the fault
// found), or the one its advice gives (a fault that stays): its
// delimiters, separators and orientation are those of reading.
ZBStringW faultText(FCReading const& reading, ZBStringW const& source, FCFaultSeen const& seen,
                    FCChartTakes const& takes, FCJudgement const& judgement)
{
    wchar_t const* from = source.getChars();
    wchar_t const* lines = reading.seriesInRows ? L"rows" : L"columns";
    switch (seen.fault) {
    case kFCFaultOneField: {
        // The delimiter the quotes were written for, which the save with
        // tabs makes tabs; else the one the advice splits at; else the
        // first one the line holds.
        wchar_t held = 0;
        for (int i = 0; i < judgement.best.editCount; ++i) {
            if (judgement.best.edits[i].kind == kFCEditTabSave && !judgement.best.edits[i].text.isEmpty())
                held = judgement.best.edits[i].text.getChars()[0];
        }
        if (!held && judgement.best.delimitersChanged && !judgement.best.options.delimiters.isEmpty())
            held = judgement.best.options.delimiters.getChars()[0];
        for (wchar_t c : {L'\t', L';', L'|', L','}) {
            if (!held && wcschr(seen.sample.getChars(), c))
                held = c;
        }
        return zbFormatW(L"every line of %s is one field, though each holds %s: %s is %s", from,
                         held ? delimiterPlural(held) : L"another delimiter",
                         reading.delimiters.getLength() == 1 ? L"the delimiter" : L"the delimiters",
                         shown(reading.delimiters).getChars());
    }
    case kFCFaultBadBytes: {
        ZBStringW cut;
        if (seen.cutCount > 0) {
            FCFaultSeen cell = seen;
            cell.line = seen.cutLine;
            cell.column = seen.cutColumn;
            cell.count = seen.cutCount;
            cell.textSample = false;
            cut = zbFormatW(L", and a number with a digit after one is read up to it (%s)", cellShown(cell).getChars());
        }
        return zbFormatW(L"%s is not UTF-8 text (line %d, byte %d: 0x%02x is no part of a UTF-8 character%s): such a "
                         L"byte is read as '?'%s",
                         from, seen.line, seen.column, static_cast<unsigned>(seen.lineForm),
                         moreLikeIt(seen.count, L"byte", L"bytes").getChars(), cut.getChars());
    }
    case kFCFaultQuotedBreaks:
        if (seen.count > 1)
            return zbFormatW(L"%lld cells in double quotes of %s hold a line break, the first from line %d to line %d: "
                             L"quotes are not read, and each of their lines is read as a row of its own",
                             static_cast<long long>(seen.count), from, seen.line, seen.column);
        return zbFormatW(L"a cell in double quotes of %s holds a line break, from line %d to line %d: quotes are not "
                         L"read, and each of its lines is read as a row of its own",
                         from, seen.line, seen.column);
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
                             static_cast<int>(seen.count), from, shown(seen.sample).getChars());
        return zbFormatW(L"the first line of %s, %s, holds one cell above a table of several: it is read as the "
                         L"table's first row",
                         from, shown(seen.sample).getChars());
    case kFCFaultHeaderDelimiter:
        return zbFormatW(L"the first line of %s, %s, writes its titles with another delimiter than the lines below "
                         L"it: it is read as one title",
                         from, shown(seen.sample).getChars());
    case kFCFaultStrayLines: {
        wchar_t const* why = textOf(kStrayWhy, seen.lineForm, L"no row");
        if (seen.count > 1) {
            // Lines of other kinds among them follow the first one's kind,
            // as the edits that remove them name them: the advice's where it
            // mends the fault found in fields split as the run splits them.
            bool advised = seen.dropCount == 0 && &seen == &judgement.found && !judgement.best.delimitersChanged;
            FCTextEdit const* drops = advised ? judgement.best.edits : seen.drops;
            int dropCount = advised ? judgement.best.editCount : seen.dropCount;
            ZBStringW others;
            for (Named const& kind : kStrayWhy) {
                auto named = [&kind](FCTextEdit const& edit) { return edit.reason == kind.key; };
                if (kind.key != seen.lineForm && std::any_of(drops, drops + dropCount, named))
                    others = others + L"; " + kind.text;
            }
            return zbFormatW(L"%d lines of %s are no rows of the table (%s, such as %s%s): they are read as rows",
                             static_cast<int>(seen.count), from, why, shown(seen.sample).getChars(),
                             others.getChars());
        }
        return zbFormatW(L"line %d of %s, %s, is no row of the table (%s): it is read as a row", seen.line, from,
                         shown(seen.sample).getChars(), why);
    }
    case kFCFaultSecondHeader:
        return zbFormatW(L"the first %d lines of %s name the columns (the second one such as units), but only the "
                         L"first is read as titles: the second is read as a %s of zeros",
                         static_cast<int>(seen.count), from, reading.seriesInRows ? L"series" : L"category");
    case kFCFaultShortHeader:
        return zbFormatW(L"the first row of %s holds a cell fewer than the rows below it, so a column has no "
                         L"title, and %s is taken for the top-left cell",
                         from, shown(seen.sample).getChars());
    case kFCFaultLongHeader:
        return zbFormatW(L"the first row of %s holds a cell more than the rows below it, starting with %s, so a "
                         L"title has no column",
                         from, shown(seen.sample).getChars());
    case kFCFaultSplitThousands:
        if (seen.count > 1)
            return zbFormatW(L"%lld lines of %s, the first line %d, %s, hold a number written with ',' between its "
                             L"thousands, which the delimiter splits into two cells: the cells after it shift",
                             static_cast<long long>(seen.count), from, seen.line, shown(seen.sample).getChars());
        return zbFormatW(L"line %d of %s, %s, holds a number written with ',' between its thousands, which the "
                         L"delimiter splits into two cells: the cells after it shift",
                         seen.line, from, shown(seen.sample).getChars());
    case kFCFaultWideLines:
        if (seen.count > 1)
            return zbFormatW(L"%lld lines of %s hold more cells than the %d of the table's lines, the first line %d, "
                             L"%s: their cells past column %d shift",
                             static_cast<long long>(seen.count), from, seen.column, seen.line,
                             shown(seen.sample).getChars(), seen.column);
        return zbFormatW(L"line %d of %s, %s, holds %d cells where the table's lines hold %d: its cells past column %d "
                         L"shift",
                         seen.line, from, shown(seen.sample).getChars(), static_cast<int>(seen.value), seen.column,
                         seen.column);
    case kFCFaultStartDelimiter:
        return zbFormatW(L"every line of %s starts with %s, which leaves an empty first column", from,
                         delimiterNamed(reading.delimiters).getChars());
    case kFCFaultEndDelimiter:
        return zbFormatW(L"the lines of %s end with %s, which leaves an empty last column: it is read as an empty %s",
                         from, delimiterNamed(reading.delimiters).getChars(),
                         reading.seriesInRows ? L"category" : L"series");
    case kFCFaultEmptyColumn:
        return zbFormatW(L"column %d of %s is empty in every line: it is read as an empty %s", seen.line, from,
                         reading.seriesInRows ? L"category" : L"series");
    case kFCFaultIndexColumn:
        return zbFormatW(L"the first column of %s only numbers the lines (0, 1, 2, ... or 1, 2, 3, ...), as a data "
                         L"frame's index does, before the columns its first line names: the numbers are read in "
                         L"their place",
                         from);
    case kFCFaultEmptyLines: {
        wchar_t const* holds = textOf(kLineHolds, seen.lineForm, L"is empty");
        if (seen.line == 1)
            return zbFormatW(L"the first line of %s %s, which is read as the first row of the table", from, holds);
        if (seen.count == 1)
            return zbFormatW(L"line %d of %s %s, which is read as an empty %s", seen.line, from, holds,
                             reading.seriesInRows ? L"series" : L"category");
        return zbFormatW(L"%d lines of %s hold no value, the first line %d, which are read as empty %s",
                         static_cast<int>(seen.count), from, seen.line,
                         reading.seriesInRows ? L"series" : L"categories");
    }
    case kFCFaultSplitQuotes:
        return zbFormatW(L"cells in double quotes that hold %s are split at it (as %s and %s%s), so the cells after "
                         L"them shift",
                         delimiterNamed(reading.delimiters).getChars(), shown(seen.sample).getChars(),
                         shown(seen.sampleEnd).getChars(),
                         seen.line > 0 ? zbFormatW(L", line %d", seen.line).getChars() : L"");
    case kFCFaultCutNumbers:
        return zbFormatW(L"numbers of %s are read up to a separator they hold (%s): the decimal separator is %s and "
                         L"the thousands separator %s",
                         from, cellShown(seen).getChars(), shown(ZBStringW(reading.decimalSeparator, 1)).getChars(),
                         shown(ZBStringW(reading.thousandsSeparator, 1)).getChars());
    case kFCFaultPartCells:
        return zbFormatW(L"cells of %s where values stand are read in part, the number at their start taken and "
                         L"the rest not read (%s)",
                         from, cellShown(seen).getChars());
    case kFCFaultLooseMarks:
        return zbFormatW(L"numbers of %s hold the thousands separator %s where no group of three digits follows it, "
                         L"and it is passed over (%s)",
                         from, shown(ZBStringW(reading.thousandsSeparator, 1)).getChars(), cellShown(seen).getChars());
    case kFCFaultGroupsAsDecimals:
    case kFCFaultDecimalsAsGroups: {
        ZBStringW mark = shown(markOf(seen.sample));
        bool groups = seen.fault == kFCFaultGroupsAsDecimals;
        return zbFormatW(L"numbers of %s whose %s stands before three digits are read with %s as the %s separator "
                         L"(%s), though beside the whole numbers of their lines they stand as %s do",
                         from, mark.getChars(), mark.getChars(), groups ? L"decimal" : L"thousands",
                         cellShown(seen).getChars(), groups ? L"thousands" : L"decimals");
    }
    case kFCFaultGluedNumbers: {
        ZBStringW cell = cellShown(seen);
        if (cell.isEmpty())
            cell = zbFormatW(L"%s is read as %.15g", shown(seen.sample).getChars(), seen.value);
        return zbFormatW(L"numbers of %s are read with the spaces between their pieces passed over (%s), though the "
                         L"pieces are fields",
                         from, cell.getChars());
    }
    case kFCFaultDottedDates:
        return zbFormatW(L"dates of %s are read as numbers (%s): a date is read with '-' or '/' between its numbers, "
                         L"not with dots",
                         from, cellShown(seen).getChars());
    case kFCFaultTitlesOnly:
        return zbFormatW(L"%s holds titles and no values: the chart has no values", from);
    case kFCFaultWordValues: {
        // The cell in brackets, or the sample alone where the fault names
        // no cell.
        ZBStringW cell = cellShown(seen);
        ZBStringW named = cell.isEmpty() ? zbFormatW(L" such as %s", shown(seen.sample).getChars())
                                         : zbFormatW(L" (%s)", cell.getChars());
        return zbFormatW(L"%s holds words where its values stand%s, which count as 0", from, named.getChars());
    }
    case kFCFaultWordLines: {
        wchar_t const* read = reading.seriesInRows ? L"series" : L"categories";
        if (seen.count == 1)
            return zbFormatW(L"line %d of %s, %s, holds words and no number where values stand: it is read as %s "
                             L"of no value",
                             seen.line, from, shown(seen.sample).getChars(),
                             reading.seriesInRows ? L"a series" : L"a category");
        return zbFormatW(L"%lld lines of %s hold words and no number where values stand, the first line %d, %s: "
                         L"they are read as %s of no value",
                         static_cast<long long>(seen.count), from, seen.line, shown(seen.sample).getChars(), read);
    }
    case kFCFaultTitleRow:
    case kFCFaultTitleColumn:
    case kFCFaultValueRow:
    case kFCFaultValueColumn: {
        bool row = seen.fault == kFCFaultTitleRow || seen.fault == kFCFaultValueRow;
        wchar_t const* first = row ? L"row" : L"column";
        wchar_t const* along = row ? L"rows below" : L"columns beside";
        ZBStringW such = shown(seen.sample);
        if (seen.fault == kFCFaultTitleRow || seen.fault == kFCFaultTitleColumn)
            return zbFormatW(L"the first %s of %s names the %s it (such as %s), unlike the %s it, but is read as "
                             L"values",
                             first, from, row ? L"columns below" : L"rows beside", such.getChars(), along);
        return zbFormatW(L"the first %s of %s holds values like the %s it (such as %s), but is read as names", first,
                         from, along, such.getChars());
    }
    case kFCFaultOneValue:
        return zbFormatW(L"the chart takes each of the %d %s of %s as a series of one value: they are drawn as %s",
                         static_cast<int>(seen.count), lines, from,
                         takes.stock ? L"days of one price"
                                     : textOf(kOneValueDrawn, takes.plotType, L"series of one value"));
    case kFCFaultLoneLines:
        if (takes.plotType == kFCPlotBubble)
            return zbFormatW(L"a bubble chart takes three %s per series, its X values, Y values and sizes, and %s "
                             L"has %d %s of values: the last series takes X values or sizes 1, 2, 3, ...",
                             lines, from, static_cast<int>(seen.count), lines);
        return zbFormatW(L"an XY chart takes two %s per series, its X values and its Y values, and %s has %d %s of "
                         L"values: the last one is drawn as Y values at X = 1, 2, 3, ...",
                         lines, from, static_cast<int>(seen.count), lines);
    case kFCFaultRecordsAcross:
        return zbFormatW(L"the first row of %s names %d columns of numbers below it (such as %s), as a table of "
                         L"records does, but each row is read as a series of %s",
                         from, static_cast<int>(seen.count), shown(seen.sample).getChars(),
                         takes.plotType == kFCPlotBubble ? L"X values, Y values or sizes" : L"X or Y values");
    case kFCFaultStockSeries:
        return zbFormatW(L"a stock chart takes its first series as the opening prices and its last as the closing "
                         L"prices, the highs and lows from all of them, and %s has %d series",
                         from, static_cast<int>(seen.count));
    case kFCFaultStockOrder:
        return zbFormatW(L"a stock chart takes its four series as the open, high, low and close, and on %d %s of %s "
                         L"the second is not the highest price or the third not the lowest: the prices stand in "
                         L"another order",
                         static_cast<int>(seen.count), seen.count == 1 ? L"day" : L"days", from);
    case kFCFaultOneCategory:
        return zbFormatW(L"%s holds one category, and an area runs from one category to the next: the area chart "
                         L"draws no area",
                         from);
    case kFCFaultNegativeSlices:
        return zbFormatW(L"a pie draws each value as a slice of its size, so negative values such as %s are drawn as "
                         L"slices of their size (as %.15g)%s",
                         shown(seen.sample).getChars(), -seen.value,
                         seen.line > 0 ? zbFormatW(L", the first in line %d, column %d", seen.line, seen.column).getChars()
                                       : L"");
    case kFCFaultDateSeries:
        return zbFormatW(L"the first %s of %s holds dates (such as %s), and each is read as the title of a series "
                         L"of its own",
                         reading.seriesInRows ? L"column" : L"row", from, shown(seen.sample).getChars());
    default:
        return ZBStringW();
    }
}

// The changes to the text that are one text whatever was seen, by the
// fault that no checked reading mends.
wchar_t const kOneNumberForm[] = L"write every number with one decimal separator and no other mark between its digits";
wchar_t const kColumnNames[] = L"write the names of the columns in the first line alone, above the values";
wchar_t const kRowNames[] = L"write the names of the rows in the first column alone, before the values";
Named const kFixedHints[] = {
    {kFCFaultBadBytes, L"save the text as UTF-8"},
    {kFCFaultQuotedBreaks, L"write every cell on one line"},
    {kFCFaultHeaderDelimiter, L"write the first line with the delimiter of the lines below it"},
    {kFCFaultSecondHeader, L"write the two lines of names as one"},
    {kFCFaultShortHeader, kTitleMissing},
    {kFCFaultLongHeader, kTitleTooMany},
    {kFCFaultSplitThousands, L"quote the numbers or write them without ','"},
    {kFCFaultStartDelimiter, L"remove the delimiters at the start of every line"},
    {kFCFaultEndDelimiter, L"remove the delimiters at the end of every line"},
    {kFCFaultIndexColumn, L"remove the first column of every line"},
    {kFCFaultSplitQuotes, L"quotes are not read: save the table with a delimiter that no cell holds, such as tabs, and "
                          L"read it with -d '\\t'"},
    {kFCFaultDottedDates, L"write the dates with '-' or '/' between their numbers"},
    {kFCFaultCutNumbers, kOneNumberForm},
    {kFCFaultPartCells, L"write each value as a number alone in its cell, the words in the first row and column"},
    {kFCFaultLooseMarks, kOneNumberForm},
    {kFCFaultGroupsAsDecimals, kOneNumberForm},
    {kFCFaultDecimalsAsGroups, kOneNumberForm},
    {kFCFaultGluedNumbers, L"write every number without spaces inside it, and the fields with one delimiter between "
                           L"them"},
    {kFCFaultTitlesOnly, L"give the table lines of values below its titles"},
    {kFCFaultWordValues, L"write the values as numbers, the titles in the first row and column"},
    {kFCFaultTitleRow, kColumnNames},
    {kFCFaultValueRow, kColumnNames},
    {kFCFaultTitleColumn, kRowNames},
    {kFCFaultValueColumn, kRowNames},
    {kFCFaultDateSeries, L"write the dates in the first column, each day's values beside its date"},
    {kFCFaultStockSeries, L"give the chart the four series open, high, low and close, in this order"},
    {kFCFaultOneValue, L"give every series two values or more"},
    {kFCFaultOneCategory, L"an area needs two categories or more"},
    {kFCFaultNegativeSlices, L"no option reads them as negative"},
};

// What the user changes in the text about a fault that no checked reading
// mends, in the reading the advice gives (the run's own where it gives
// none).
ZBStringW stayingHint(FCJudgement const& judgement)
{
    FCFaultSeen const& seen = judgement.stays;
    if (wchar_t const* fixed = textOf(kFixedHints, seen.fault, nullptr))
        return ZBStringW(fixed);
    wchar_t const* line = judgement.best.options.seriesInRows ? L"row" : L"column";
    switch (seen.fault) {
    case kFCFaultWordLines:
        if (seen.dropCount > 0)
            return editText(seen.drops, seen.dropCount, judgement.best.options);
        return ZBStringW(L"remove the lines that hold words and no number where values stand");
    case kFCFaultEmptyLines:
    case kFCFaultStrayLines:
        if (seen.dropsLoseValues)
            return ZBStringW();
        // Lines are named by number, as an advice's edits name them.
        if (seen.dropCount > 0)
            return editText(seen.drops, seen.dropCount, judgement.best.options);
        if (seen.count == 1)
            return zbFormatW(L"remove line %d", seen.line);
        if (seen.fault == kFCFaultEmptyLines)
            return ZBStringW(seen.lineForm == kFCLineEmpty && !seen.lineText
                                 ? L"remove the empty lines"
                                 : L"remove every line without a value before the table's last line of values");
        // Not known by number: by what they hold.
        switch (seen.lineForm) {
        case kFCStrayRule:
            return dropRulesText(seen.sample);
        case kFCStrayRepeat:
            return ZBStringW(kDropRepeatsText);
        default:
            return zbFormatW(L"remove every line from line %d on", seen.line);
        }
    case kFCFaultLineAbove:
        return seen.count > 1 ? zbFormatW(L"remove the first %d lines", static_cast<int>(seen.count))
                              : ZBStringW(L"remove the first line");
    case kFCFaultWideLines:
        // Their cells are values: the first line names their columns, and
        // no cell is dropped.
        if (seen.count > 1)
            return zbFormatW(L"write a title in the first line for every column past column %d", seen.column);
        return zbFormatW(L"write a title in the first line for every column of line %d past column %d", seen.line,
                         seen.column);
    case kFCFaultRecordsAcross:
        return zbFormatW(L"write every series' values in %ss of their own", line);
    case kFCFaultEmptyColumn:
        return zbFormatW(L"remove column %d of every line", seen.line);
    case kFCFaultStockOrder: {
        ZBStringW where;
        if (judgement.highLine >= 0 && judgement.lowLine >= 0)
            where = zbFormatW(L": the highest prices stand in %s %d and the lowest in %s %d", line,
                              judgement.highLine + 1, line, judgement.lowLine + 1);
        return zbFormatW(L"put the %ss in the order open, high, low, close%s", line, where.getChars());
    }
    case kFCFaultLoneLines:
        return zbFormatW(L"give every series its %d %ss", judgement.perSeries, line);
    default:
        return ZBStringW();
    }
}

// The edits a judgement names beside the reading as drawn, none advised
// alone, as alternatives: a first line a title short or long by where the
// title is missing or too many.
ZBStringW namedMends(FCJudgement const& judgement)
{
    ZBStringW parts[kFCMaxEdits];
    FCTextEdit rest[kFCMaxEdits];
    int n = 0;
    int others = 0;
    for (int i = 0; i < judgement.namedCount; ++i) {
        FCTextEdit const& edit = judgement.named[i];
        if (edit.kind == kFCEditShiftHeader)
            parts[n++] = ZBStringW(kTitleMissing);
        else if (edit.kind == kFCEditDropHeaderCell)
            parts[n++] = ZBStringW(kTitleTooMany);
        else
            rest[others++] = edit;
    }
    if (others > 0)
        parts[n++] = editText(rest, others, judgement.best.options);
    return joined(parts, n, L"; or ");
}

// The two readings of a first line that reads both ways, as a message
// names them: the flag, and what each draws.
ZBStringW rivalText(ZBStringW const& source, FCJudgement const& judgement, bool afterAdvice)
{
    bool row = judgement.rivalLine == 1;
    bool rows = judgement.best.options.seriesInRows;
    wchar_t const* name = row ? L"-tr" : L"-tc";
    ZBStringW what = afterAdvice ? zbFormatW(L"its first %s, %s, then", row ? L"row" : L"column",
                                             shown(judgement.rivalSample).getChars())
                                 : zbFormatW(L"the first %s of %s, %s,", row ? L"row" : L"column", source.getChars(),
                                             shown(judgement.rivalSample).getChars());
    return zbFormatW(L"%s reads both ways, as values or as names: with %s false it is values (%s), with %s true "
                     L"the %s (%s)",
                     what.getChars(), name, drawnCounts(judgement.best).getChars(), name, titlesNamed(row, rows),
                     drawnCounts(judgement.rival).getChars());
}

} // namespace

ZBStringW fcGenDataWarning(FCGenCmdLine const& record, FCJudgement const& judgement, FCChartTakes const& takes,
                           FCChartAreaStyle const& style)
{
    ZBStringW source = dataSource(record);
    wchar_t const* from = source.getChars();
    // A first row (rivalLine 1) or column (2) that reads both ways.
    bool rivalFlag = judgement.rivalLine == 1 || judgement.rivalLine == 2;
    switch (judgement.found.fault) {
    case kFCFaultNone:
        return rivalFlag ? rivalText(source, judgement, false) : ZBStringW();
    case kFCFaultZeroBytes:
        return zbFormatW(L"%s holds zero bytes, as UTF-16 text does, and is read only up to the first: "
                         L"convert it to UTF-8",
                         from);
    case kFCFaultNoData:
        // A chart that draws something of its own without data (the
        // style's annotations), asked for without data, is no chart whose
        // data gives nothing.
        if (style.annotations && style.annotations->annots.count > 0)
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
    if (judgement.namedCount > 0) {
        // Every mend moves, removes, splits, merges or copies values: none
        // is advised alone, and the chart stands as drawn.
        ZBStringW what = faultText(fcGenReadingOfCmdLine(record), source, judgement.found, takes, judgement);
        return zbFormatW(L"%s: drawn as read (%s); a mend moves values under other titles or takes numbers away, "
                         L"so none is advised alone: %s",
                         what.getChars(), drawnCounts(judgement.best).getChars(), namedMends(judgement).getChars());
    }
    FCAdvisedReading advice = judgement.best;
    // The flag of a line that reads both ways is named with the two
    // readings, not among the options.
    if (judgement.rivalLine == 1)
        advice.options.titlesInFirstRow = -1;
    if (judgement.rivalLine == 2)
        advice.options.titlesInFirstColumn = -1;
    // Where the line's flag is all the advice, the two readings are all
    // the warning says.
    if (rivalFlag && !advice.changes() && judgement.stays.fault == kFCFaultNone)
        return rivalText(source, judgement, false);
    ZBStringW what = faultText(fcGenReadingOfCmdLine(record), source, judgement.found, takes, judgement);
    ZBStringW sample;
    if (judgement.found.fault == kFCFaultCutNumbers || judgement.found.fault == kFCFaultGroupsAsDecimals
        || judgement.found.fault == kFCFaultLooseMarks || judgement.found.fault == kFCFaultDecimalsAsGroups)
        sample = judgement.found.sample;
    if (sample.isEmpty())
        sample = judgement.formatSample;
    ZBStringW both;
    if (rivalFlag) {
        both = ZBStringW(L"; ") + rivalText(source, judgement, true);
    } else if (judgement.rivalLine == 3) {
        // Another number format reads the table as well, and other values:
        // both read the rival's sample.
        sample = judgement.rivalSample;
        ZBStringW rivalOptions, rivalEffects;
        adviceText(record, judgement.rival, sample, rivalOptions, rivalEffects);
        both = zbFormatW(L", or with %s (%s): no number of the table tells thousands from decimals",
                         rivalOptions.getChars(), rivalEffects.getChars());
    }
    ZBStringW options, effects;
    adviceText(record, advice, sample, options, effects);
    if (advice.editCount == 0 && judgement.stays.fault == kFCFaultNone)
        return zbFormatW(L"%s: read it with %s (%s)%s", what.getChars(), options.getChars(), effects.getChars(),
                         both.getChars());
    ZBStringW then = options.isEmpty() ? ZBStringW()
                                       : zbFormatW(L"; then read it with %s (%s)", options.getChars(),
                                                   effects.getChars());
    // No option reads it: the fault that stays is named beside the one
    // found, then what to change in the text, the edits first.
    ZBStringW also;
    if (judgement.stays.fault != kFCFaultNone && judgement.stays.fault != judgement.found.fault)
        also = ZBStringW(L", and ") + faultText(judgement.best.options, source, judgement.stays, takes, judgement);
    ZBStringW change = editText(advice.edits, advice.editCount, advice.options);
    ZBStringW hint = judgement.stays.fault != kFCFaultNone ? stayingHint(judgement) : ZBStringW();
    if (!change.isEmpty() && !hint.isEmpty())
        change = change + L", and " + hint;
    else if (change.isEmpty())
        change = hint;
    return zbFormatW(L"%s%s (no option reads it%s%s%s)%s", what.getChars(), also.getChars(),
                     change.isEmpty() ? L"" : L": ", change.getChars(), then.getChars(), both.getChars());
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
    case kFCPassedBrackets:
        why = L"the brackets around its number, a ledger's negative, are not read as a minus (write a negative "
              L"number with '-' before it)";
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
