// The notes on imported data that gives an empty or a wrong chart.
#include "chart/document/data_notes.h"

#include <cmath>
#include <cwctype>

#include "chart/document/raw_sheet.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"

FCOtherDelimiter const kFCOtherDelimiters[4] = {
    {L',', L"commas", L","},
    {L'\t', L"tabs", L"'\\t'"},
    {L';', L"semicolons", L"';'"},
    {L'|', L"bars", L"'|'"},
};

namespace {

typedef FCRawSheet::Cell Cell;

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The end of the run of digits at p; null when it holds fewer than least
// or more than most.
wchar_t const* digitRun(wchar_t const* p, int least, int most)
{
    int n = 0;
    while (isDigit(p[n]))
        ++n;
    return n >= least && n <= most ? p + n : nullptr;
}

// A date written with dots: day and month of one or two digits, a year of
// two or four, then the end or white space (a time may follow). The parser
// reads it as a number: a dot is the decimal separator and never a date
// separator.
bool isDottedDate(wchar_t const* text)
{
    wchar_t const* p = digitRun(text, 1, 2);
    if (!p || *p != L'.')
        return false;
    p = digitRun(p + 1, 1, 2);
    if (!p || *p != L'.')
        return false;
    wchar_t const* year = p + 1;
    p = digitRun(year, 2, 4);
    if (!p || p - year == 3)
        return false;
    return *p == 0 || iswspace(static_cast<wint_t>(*p));
}

// A comma between two digits, where the parser takes a comma for neither
// separator: the number ends at it.
bool hasCuttingComma(wchar_t const* text, FCRawSheetParser const& parser)
{
    if (parser.decimalSeparator == L',' || parser.thousandsSeparator == L',')
        return false;
    for (wchar_t const* p = text; *p; ++p) {
        if (*p == L',' && p > text && isDigit(p[-1]) && isDigit(p[1]))
            return true;
    }
    return false;
}

// Whether every row that holds a text (of a sheet of one column) holds c.
bool everyLineHolds(FCRawSheet const& sheet, wchar_t c)
{
    bool any = false;
    for (int r = 0; r < sheet.rowCount; ++r) {
        Cell const* cell = sheet.cellAt(r, 0);
        if (cell->textIsEmpty())
            continue;
        Cell::ShortChars buffer;
        wchar_t const* text = cell->textChars(buffer);
        bool found = false;
        for (wchar_t const* p = text; *p && !found; ++p)
            found = *p == c;
        if (!found)
            return false;
        any = true;
    }
    return any;
}

// Whether a text (a line read as one field) holds numbers separated by
// spaces: it ends in two or more pieces between spaces that are plain
// numbers, and they are not the groups of one number ("1 500",
// "12 345.5": one to three digits, then groups of three, the last one
// with its decimals), which the parser reads as one number rightly.
// *runs is set when two spaces or more stand together between pieces.
bool holdsSpacedNumbers(wchar_t const* text, FCRawSheetParser const& parser, bool* runs)
{
    int numbers = 0;       // plain numbers at the end of the pieces so far
    bool groups = false;   // they are the groups of one number
    bool decimals = false; // the last of them has decimals
    *runs = false;
    for (wchar_t const* p = text; *p;) {
        wchar_t const* spaces = p;
        while (*p == L' ')
            ++p;
        if (p - spaces > 1 && spaces != text)
            *runs = true;
        if (!*p)
            break;
        wchar_t const* begin = p;
        while (*p && *p != L' ')
            ++p;
        double number;
        if (!parser.parsePlainNumber(begin, p, &number)) {
            numbers = 0;
            continue;
        }
        wchar_t const* digits = *begin == L'+' || *begin == L'-' ? begin + 1 : begin;
        wchar_t const* end = digitRun(digits, 1, 3);
        if (numbers == 0) {
            groups = end && end == p;
        } else {
            end = digitRun(digits, 3, 3);
            groups = groups && !decimals && digits == begin && end
                     && (end == p || (*end == parser.decimalSeparator && end + 1 < p));
        }
        decimals = end != p;
        ++numbers;
    }
    return numbers >= 2 && !groups;
}

// The note on a table of one column whose lines hold spaces, some of them
// between numbers: a table whose fields are separated by spaces, which the
// delimiters do not split. A space inside a number is passed over, so such
// a line reads as one number of all its digits, or as one title when it
// starts with a word. Every line of a number or a text holds a space (a
// line of a plain number, which holds none, is a value of a one-column
// table), so only the texts of tables without plain numbers are read; a
// date ("Jan 3 2024") is read as what it is. The sample is the first line
// of numbers, or the first of a word and numbers.
FCDataNote spacesNote(FCRawSheet const& sheet, FCTextShape const& shape)
{
    FCDataNote numbers;
    FCDataNote words;
    bool runs = false;
    for (int r = 0; r < sheet.rowCount; ++r) {
        Cell const* cell = sheet.cellAt(r, 0);
        if (cell->kind == kFCCellEmpty || cell->kind == kFCCellDate)
            continue;
        if (cell->kind == kFCCellNumber && !shape.otherNumbers)
            return FCDataNote();
        Cell::ShortChars buffer;
        wchar_t const* text = cell->textChars(buffer);
        bool found = false;
        for (wchar_t const* p = text; *p && !found; ++p)
            found = *p == L' ';
        if (!found)
            return FCDataNote();
        bool lineRuns = false;
        bool spaced = holdsSpacedNumbers(text, sheet.parser, &lineRuns);
        runs |= lineRuns;
        if (!spaced)
            continue;
        FCDataNote& note = cell->kind == kFCCellNumber ? numbers : words;
        if (note.kind == kFCDataNoteNone) {
            note.kind = kFCDataNoteSpaces;
            note.sample = cell->text();
            note.value = cell->value;
            note.textSample = cell->kind != kFCCellNumber;
        }
    }
    FCDataNote note = numbers.kind != kFCDataNoteNone ? numbers : words;
    note.spaceRuns = runs;
    // A title column is the whole of a table of one column.
    note.noValues = sheet.titlesInFirstColumn;
    return note;
}

// Whether the last column of a sheet of several is empty while the others
// hold something: the loader leaves an empty field after a delimiter that
// ends a line, so a table whose lines end with one gains an empty column.
bool endsWithEmptyColumn(FCRawSheet const& sheet)
{
    if (sheet.columnCount < 2 || !sheet.isColumnEmpty(sheet.columnCount - 1))
        return false;
    for (int r = 0; r < sheet.rowCount; ++r) {
        if (!sheet.isRowEmpty(r))
            return true;
    }
    return false;
}

// A cell that opens a double quote it does not close, and one that closes
// a quote it did not open (a lone quote is either): the pieces of a quoted
// text that held a delimiter, since quotes are not read. White space
// around them is trimmed already.
bool opensQuote(wchar_t const* text, int length)
{
    return length > 0 && text[0] == L'"' && (length == 1 || text[length - 1] != L'"');
}

bool closesQuote(wchar_t const* text, int length)
{
    return length > 0 && text[length - 1] == L'"' && (length == 1 || text[0] != L'"');
}

// A year as a first line names it: four digits from 1000 to 2999.
bool isYear(wchar_t const* text)
{
    return (text[0] == L'1' || text[0] == L'2') && digitRun(text, 4, 4) && text[4] == 0;
}

// Whether a number could be a year: a whole number from 1000 to 2999
// (whatever its text; a value that is not one is surely no year).
bool mayBeYear(double value)
{
    return value >= 1000 && value <= 2999 && value == std::floor(value);
}

// The years of a first line: column 0 (column) or row 0 from cell from on.
// Every cell of it that holds something is a year, the years rising or
// falling one after another, as the titles of a time line are, by at most
// largestStep from one to the next (0: any step). The note's sample is the
// first; its kind none when the line is no such line. *years receives the
// count of years.
FCDataNote yearLine(FCRawSheet const& sheet, bool column, int from, double largestStep, int* years)
{
    FCDataNote note;
    *years = 0;
    int count = column ? sheet.rowCount : sheet.columnCount;
    double previous = 0;
    int direction = 0; // 1 rising, -1 falling, 0 not yet known
    for (int i = from; i < count; ++i) {
        Cell const& cell = column ? *sheet.cellAt(i, 0) : *sheet.cellAt(0, i);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (cell.kind != kFCCellNumber)
            return FCDataNote();
        Cell::ShortChars buffer;
        if (!isYear(cell.textChars(buffer)))
            return FCDataNote();
        if (*years > 0) {
            int step = cell.value > previous ? 1 : cell.value < previous ? -1 : 0;
            if (step == 0 || (direction != 0 && step != direction))
                return FCDataNote();
            if (largestStep > 0 && (cell.value - previous) * step > largestStep)
                return FCDataNote();
            direction = step;
        } else {
            note.sample = cell.text();
            note.value = cell.value;
        }
        previous = cell.value;
        ++*years;
    }
    if (*years == 0)
        return FCDataNote();
    note.kind = kFCDataNoteYears;
    note.place = column ? kFCDataNoteInFirstColumn : kFCDataNoteInFirstRow;
    return note;
}

// The note on a first line of years taken for values beside a title line:
// column 0 below the title row (column), or row 0 right of the title
// column (row).
FCDataNote yearsNote(FCRawSheet const& sheet, bool column)
{
    int years;
    return yearLine(sheet, column, 1, 0, &years);
}

// Whether a number cell's text goes on in words after its number ("2023
// Q1", "12 months", "1st", "2023 (est.)"), which the parser reads as the
// number: a letter after the first digit, other than the exponent mark
// between a digit and the exponent's digits ("1e3", "2.5E-2").
bool goesOnInWords(wchar_t const* text)
{
    wchar_t const* p = text;
    while (*p && !isDigit(*p))
        ++p;
    for (; *p; ++p) {
        if (!iswalpha(static_cast<wint_t>(*p)))
            continue;
        bool exponent = (*p == L'e' || *p == L'E') && isDigit(p[-1])
                        && (isDigit(p[1]) || ((p[1] == L'+' || p[1] == L'-') && isDigit(p[2])));
        if (!exponent)
            return true;
    }
    return false;
}

// What the walk over the cells finds of the values outside one first line
// (row 0 or column 0), for a note on that line taken for values.
struct BeyondLine {
    bool number = false;  // a number or a date
    bool notYear = false; // a number or a date that cannot be a year
    double largest = 0;   // the largest magnitude of them
    bool wordy = false;   // a number whose text goes on in words
};

// What the walk over the cells finds.
struct CellFindings {
    FCDataNote date;   // the first dotted date, in the first line when one lies there
    FCDataNote comma;  // the first number cut at a comma
    FCDataNote quotes; // the first quoted text split at a delimiter
    FCDataNote words;  // the first text among the values
    FCDataNote empty;  // the empty lines before or inside the table
    // The first number whose text goes on in words among the values of
    // row 0 and of column 0.
    FCDataNote rowWords;
    FCDataNote columnWords;
    BeyondLine beyondRow;    // the values below row 0
    BeyondLine beyondColumn; // the values right of column 0
    bool anyValue = false;  // a value cell holds something
    bool anyNumber = false; // a value cell holds a number or a date
};

// A number or date among the values beyond a first line: whether it can be
// no year, and its magnitude.
void noteBeyond(bool notYear, double magnitude, BeyondLine& beyond)
{
    beyond.number = true;
    beyond.notYear |= notYear;
    if (magnitude > beyond.largest)
        beyond.largest = magnitude;
}

// The note on a cell of a first line whose text starts with a number and
// goes on in words.
FCDataNote numberTitle(Cell const& cell, int32_t place)
{
    FCDataNote note;
    note.kind = kFCDataNoteNumberTitles;
    note.sample = cell.text();
    note.value = cell.value;
    note.place = place;
    return note;
}

// The texts of a number cell among the values: a dotted date, a number cut
// at a comma, and a number that goes on in words (only while a first line
// taken for values may hold titles of that form: wantWords).
void noteNumber(FCRawSheet const& sheet, int row, int column, Cell const& cell, bool wantWords,
                CellFindings& found)
{
    if (cell.kind != kFCCellNumber)
        return;
    bool firstColumn = column == 0 && !sheet.titlesInFirstColumn;
    bool firstRow = row == 0 && !sheet.titlesInFirstRow;
    bool wantDate = found.date.kind == kFCDataNoteNone
                    || (found.date.place == kFCDataNoteInValues && (firstColumn || firstRow));
    bool wantComma = found.comma.kind == kFCDataNoteNone;
    // Once numbers in words stand both below row 0 and right of column 0,
    // neither first line is a line of such titles.
    wantWords = wantWords && !(found.beyondRow.wordy && found.beyondColumn.wordy);
    if (!wantDate && !wantComma && !wantWords)
        return;
    Cell::ShortChars buffer;
    wchar_t const* text = cell.textChars(buffer);
    if (wantDate && isDottedDate(text)) {
        found.date.kind = kFCDataNoteDottedDate;
        found.date.sample = cell.text();
        found.date.value = cell.value;
        found.date.place =
            firstColumn ? kFCDataNoteInFirstColumn : firstRow ? kFCDataNoteInFirstRow : kFCDataNoteInValues;
    } else if (wantComma && hasCuttingComma(text, sheet.parser)) {
        found.comma.kind = kFCDataNoteDecimalComma;
        found.comma.sample = cell.text();
        found.comma.value = cell.value;
    }
    if (!wantWords || !goesOnInWords(text))
        return;
    found.beyondRow.wordy |= row > 0;
    found.beyondColumn.wordy |= column > 0;
    // The corner of a table without title lines lies in both first lines.
    if (firstRow && found.rowWords.kind == kFCDataNoteNone)
        found.rowWords = numberTitle(cell, kFCDataNoteInFirstRow);
    if (firstColumn && found.columnWords.kind == kFCDataNoteNone)
        found.columnWords = numberTitle(cell, kFCDataNoteInFirstColumn);
}

// One walk over every cell: the values (every cell outside the title
// lines), the pieces of split quotes (in any cell) and the empty lines. A
// number of plain form has no quote and no other reading, so only the
// texts of text and date cells are read, and those of numbers when shape
// saw numbers of other forms. The loader dropped the empty lines after the
// table: an empty row lies before or inside it. The values beyond row 0
// and column 0 are looked at only where that first line may hold titles
// taken for values (rowLine, columnLine).
CellFindings walkCells(FCRawSheet const& sheet, FCTextShape const& shape, bool rowLine, bool columnLine)
{
    CellFindings found;
    bool wantWords = rowLine || columnLine;
    int firstRow = sheet.titlesInFirstRow ? 1 : 0;
    int firstColumn = sheet.titlesInFirstColumn ? 1 : 0;
    // Flags set on every cell stay in locals: kept in found, beside the
    // strings the calls below may change, they would be reloaded and
    // stored for each cell.
    bool anyValue = false;
    bool anyNumber = false;
    for (int r = 0; r < sheet.rowCount; ++r) {
        int open = -1; // the column of this row's cell that opened a quote
        bool holds = false;
        // The cells the row does not store are empty.
        int stored = sheet.storedCells(r);
        for (int c = 0; c < stored; ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            if (cell.kind == kFCCellEmpty)
                continue;
            holds = true;
            bool number = cell.kind == kFCCellNumber || cell.kind == kFCCellDate;
            if (r >= firstRow && c >= firstColumn) {
                anyValue = true;
                anyNumber |= number;
                bool beyondRow = rowLine && r > 0;
                bool beyondColumn = columnLine && c > 0;
                if (number && (beyondRow || beyondColumn)) {
                    bool notYear = cell.kind != kFCCellNumber || !mayBeYear(cell.value);
                    double magnitude = std::fabs(cell.value);
                    if (beyondRow)
                        noteBeyond(notYear, magnitude, found.beyondRow);
                    if (beyondColumn)
                        noteBeyond(notYear, magnitude, found.beyondColumn);
                }
                if (shape.otherNumbers)
                    noteNumber(sheet, r, c, cell, wantWords, found);
                if (!number && found.words.kind == kFCDataNoteNone) {
                    found.words.kind = kFCDataNoteWordValues;
                    found.words.sample = cell.text();
                }
            }
            if (found.quotes.kind != kFCDataNoteNone || (cell.kind == kFCCellNumber && !shape.otherNumbers))
                continue;
            Cell::ShortChars buffer;
            wchar_t const* text = cell.textChars(buffer);
            int length = cell.textLength();
            if (open >= 0 && closesQuote(text, length)) {
                found.quotes.kind = kFCDataNoteSplitQuotes;
                found.quotes.sample = sheet.cellAt(r, open)->text();
                found.quotes.sampleEnd = cell.text();
            } else if (open < 0 && opensQuote(text, length)) {
                open = c;
            }
        }
        if (!holds) {
            if (found.empty.kind == kFCDataNoteNone) {
                found.empty.kind = kFCDataNoteEmptyLine;
                found.empty.line = r + 1;
            }
            ++found.empty.count;
        }
    }
    found.anyValue = anyValue;
    found.anyNumber = anyNumber;
    return found;
}

// The note on a first line of years taken for values in a table read with
// no title line at all: column 0 (column) or row 0, its corner included.
// Numbers alone make no title line, so the line must stand apart from the
// values beyond it: years one after another by at most ten, and a number
// among those values that is no year. A line of one year (a table of one
// row or column) stands apart only by its size: a year of these times,
// ten times the largest value beyond it or more.
FCDataNote bareYearsNote(FCRawSheet const& sheet, bool column, BeyondLine const& beyond)
{
    if (!beyond.notYear)
        return FCDataNote();
    int years;
    FCDataNote note = yearLine(sheet, column, 0, 10, &years);
    if (years == 1 && !(note.value >= 1900 && note.value <= 2099 && beyond.largest * 10 <= note.value))
        return FCDataNote();
    return note;
}

// The note on a first line taken for values whose cells start with a
// number and go on in words, which are read as their numbers: titles
// unless the values beyond it are numbers in words as well (units, say);
// the values beyond it hold a number.
FCDataNote numberTitlesNote(FCDataNote const& first, BeyondLine const& beyond)
{
    if (first.kind == kFCDataNoteNone || beyond.wordy || !beyond.number)
        return FCDataNote();
    return first;
}

// The note on a chart that takes several lines of values per series (X
// and Y; X, Y and size) whose lines leave a series without all of them:
// the last series then takes fewer lines than the others, and its title
// from the first of them. A single line of an XY chart is a series of Y
// values, not an incomplete one.
FCDataNote loneLinesNote(FCRawSheet const& sheet, int32_t plotType)
{
    bool hasX = false;
    bool hasSize = false;
    fcGetPlotValueKinds(plotType, &hasX, &hasSize);
    int perSeries = 1 + (hasX ? 1 : 0) + (hasSize ? 1 : 0);
    int lines = sheet.seriesInRows ? sheet.rowCount - (sheet.titlesInFirstRow ? 1 : 0)
                                   : sheet.columnCount - (sheet.titlesInFirstColumn ? 1 : 0);
    if (perSeries == 1 || lines % perSeries == 0 || (!hasSize && lines < perSeries))
        return FCDataNote();
    FCDataNote note;
    note.kind = kFCDataNoteLoneLines;
    note.count = lines;
    note.perSeries = perSeries;
    int first = lines - lines % perSeries; // the first of the last series' lines, counted from 0
    if (sheet.seriesInRows && sheet.titlesInFirstColumn)
        note.sample = sheet.cellAt(first + (sheet.titlesInFirstRow ? 1 : 0), 0)->text();
    else if (!sheet.seriesInRows && sheet.titlesInFirstRow)
        note.sample = sheet.cellAt(0, first + (sheet.titlesInFirstColumn ? 1 : 0))->text();
    return note;
}

// The note on an area chart of one category: an area runs from one
// category to the next, so one category draws none (unless the areas
// close beyond their values, which with categories between the ticks
// draws one).
FCDataNote oneCategoryNote(FCRawSheet const& sheet, FCDataReading const& reading)
{
    int categories = sheet.seriesInRows ? sheet.columnCount - (sheet.titlesInFirstColumn ? 1 : 0)
                                        : sheet.rowCount - (sheet.titlesInFirstRow ? 1 : 0);
    if (reading.plotType != kFCPlotArea || reading.areaOption || categories != 1)
        return FCDataNote();
    FCDataNote note;
    note.kind = kFCDataNoteOneCategory;
    note.count = sheet.seriesInRows ? sheet.rowCount - (sheet.titlesInFirstRow ? 1 : 0)
                                    : sheet.columnCount - (sheet.titlesInFirstColumn ? 1 : 0);
    return note;
}

} // namespace

FCDataNote fcFindDataNote(FCRawSheet const& sheet, FCTextShape const& shape, FCDataReading const& reading)
{
    FCDataNote note;
    if (shape.zeroCut) {
        note.kind = kFCDataNoteZeroBytes;
        return note;
    }
    if (sheet.rowCount == 0 || sheet.columnCount == 0) {
        note.kind = kFCDataNoteNoData;
        return note;
    }
    if (shape.crLines) {
        note.kind = kFCDataNoteCrLines;
        return note;
    }
    if (sheet.columnCount == 1) {
        for (FCOtherDelimiter const& other : kFCOtherDelimiters) {
            if (everyLineHolds(sheet, other.character)) {
                note.kind = kFCDataNoteOneField;
                note.delimiter = &other;
                return note;
            }
        }
        note = spacesNote(sheet, shape);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (endsWithEmptyColumn(sheet)) {
        // The empty last cell of row 0 is what makes a recognised first
        // row a line of values.
        note.kind = kFCDataNoteEndDelimiter;
        if (!sheet.titlesInFirstRow && !reading.rowTitlesGiven)
            note.place = kFCDataNoteInFirstRow;
        return note;
    }

    // The first lines of an XY or bubble chart hold its X values, which
    // are no titles of any form.
    bool paired = false;
    fcGetPlotValueKinds(reading.plotType, &paired, nullptr);
    bool rowMayBeTitles = !sheet.titlesInFirstRow && !reading.rowTitlesGiven && !paired;
    bool columnMayBeTitles = !sheet.titlesInFirstColumn && !reading.columnTitlesGiven && !paired;

    CellFindings found = walkCells(sheet, shape, rowMayBeTitles, columnMayBeTitles);
    if (found.quotes.kind != kFCDataNoteNone)
        return found.quotes;
    if (found.empty.kind != kFCDataNoteNone)
        return found.empty;
    if (!found.anyValue) {
        note.kind = kFCDataNoteTitlesOnly;
        return note;
    }
    if (!found.anyNumber)
        return found.words;
    if (found.date.kind != kFCDataNoteNone)
        return found.date;
    // Years along a first line that was recognised as no title line, while
    // the other one holds titles: a time line meant to name the lines. In
    // a table without a title line the years must stand apart from the
    // values.
    if (columnMayBeTitles) {
        note = sheet.titlesInFirstRow ? yearsNote(sheet, true)
                                      : bareYearsNote(sheet, true, found.beyondColumn);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (rowMayBeTitles) {
        note = sheet.titlesInFirstColumn ? yearsNote(sheet, false) : bareYearsNote(sheet, false, found.beyondRow);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (columnMayBeTitles) {
        note = numberTitlesNote(found.columnWords, found.beyondColumn);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (rowMayBeTitles) {
        note = numberTitlesNote(found.rowWords, found.beyondRow);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (found.comma.kind != kFCDataNoteNone)
        return found.comma;
    note = loneLinesNote(sheet, reading.plotType);
    if (note.kind != kFCDataNoteNone)
        return note;
    return oneCategoryNote(sheet, reading);
}
