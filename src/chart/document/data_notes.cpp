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

// Whether a text is a number as written, which reads as what it shows: a
// sign, digits (in groups of three after the first one to three where the
// thousands separator stands between them), the decimal separator and its
// digits, an exponent. Not: units, currency, percent, ranges, brackets.
bool isWrittenNumber(wchar_t const* text, FCRawSheetParser const& parser)
{
    wchar_t const* p = text;
    if (*p == L'+' || *p == L'-')
        ++p;
    wchar_t const* whole = p;
    wchar_t const thousands = parser.thousandsSeparator;
    wchar_t const* group = digitRun(p, 1, 3);
    if (group && thousands != 0 && *group == thousands) {
        p = group;
        while (*p == thousands && digitRun(p + 1, 3, 3))
            p += 4;
        if (*p == thousands || isDigit(*p))
            return false;
    } else {
        while (isDigit(*p))
            ++p;
    }
    bool digits = p > whole;
    if (*p == parser.decimalSeparator && parser.decimalSeparator != 0) {
        wchar_t const* fraction = ++p;
        while (isDigit(*p))
            ++p;
        digits |= p > fraction;
    }
    if (!digits)
        return false;
    if (*p == L'e' || *p == L'E') {
        ++p;
        if (*p == L'+' || *p == L'-')
            ++p;
        if (!isDigit(*p))
            return false;
        while (isDigit(*p))
            ++p;
    }
    return *p == 0;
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

// What the pieces between the spaces of a text (a line read as one field)
// hold.
struct SpacedPieces {
    int count = 0;             // pieces
    int numbersAfterFirst = 0; // plain numbers among them after the first
    bool firstNumber = false;  // the first piece is a plain number
    // The text ends in two or more pieces that are plain numbers, and they
    // are not the groups of one number ("1 500", "12 345.5": one to three
    // digits, then groups of three, the last one with its decimals), which
    // the parser reads as one number rightly.
    bool spacedNumbers = false;
    bool runs = false; // two spaces or more stand together between pieces
};

// The pieces of a text in one walk, each plain number read once.
SpacedPieces spacedPieces(wchar_t const* text, FCRawSheetParser const& parser)
{
    SpacedPieces pieces;
    int numbers = 0;       // plain numbers at the end of the pieces so far
    bool groups = false;   // they are the groups of one number
    bool decimals = false; // the last of them has decimals
    for (wchar_t const* p = text; *p;) {
        wchar_t const* spaces = p;
        while (*p == L' ')
            ++p;
        if (p - spaces > 1 && spaces != text)
            pieces.runs = true;
        if (!*p)
            break;
        wchar_t const* begin = p;
        while (*p && *p != L' ')
            ++p;
        double number;
        bool plain = parser.parsePlainNumber(begin, p, &number);
        if (pieces.count == 0)
            pieces.firstNumber = plain;
        else if (plain)
            ++pieces.numbersAfterFirst;
        ++pieces.count;
        if (!plain) {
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
    pieces.spacedNumbers = numbers >= 2 && !groups;
    return pieces;
}

// The note on a table of one column whose lines hold spaces, some of them
// between numbers: a table whose fields are separated by spaces, which the
// delimiters do not split. A space inside a number is passed over, so such
// a line reads as one number of all its digits, or as one title when it
// starts with a word. Every line of a number or a text holds a space (a
// line of a plain number, which holds none, is a value of a one-column
// table), so only the texts of tables without plain numbers are read; a
// date ("Jan 3 2024") is read as what it is. The sample is the first line
// of numbers, or the first of a word and numbers. Lines whose numbers could
// be the thousands groups of one number ("1 500") are such a table only
// under a header of words as many as their pieces ("Month Sales" over
// "1 120"), the pieces after a line's first all numbers.
FCDataNote spacesNote(FCRawSheet const& sheet, FCTextShape const& shape)
{
    FCDataNote numbers;
    FCDataNote words;
    FCDataNote headed; // the first line under a header of words
    bool runs = false;
    bool first = true;
    int header = 0; // the pieces of a header of words; 0 for none
    for (int r = 0; r < sheet.rowCount; ++r) {
        Cell const* cell = sheet.cellAt(r, 0);
        if (cell->kind == kFCCellEmpty)
            continue;
        if (cell->kind == kFCCellDate) {
            header = 0;
            continue;
        }
        if (cell->kind == kFCCellNumber && !shape.otherNumbers)
            return FCDataNote();
        Cell::ShortChars buffer;
        wchar_t const* text = cell->textChars(buffer);
        bool found = false;
        for (wchar_t const* p = text; *p && !found; ++p)
            found = *p == L' ';
        if (!found)
            return FCDataNote();
        SpacedPieces pieces = spacedPieces(text, sheet.parser);
        runs |= pieces.runs;
        if (first) {
            bool wordsOnly = !pieces.firstNumber && pieces.numbersAfterFirst == 0;
            header = wordsOnly && cell->kind == kFCCellText && pieces.count >= 2 ? pieces.count : 0;
            first = false;
        } else if (header > 0 && (pieces.count != header || pieces.numbersAfterFirst != header - 1)) {
            header = 0;
        } else if (header > 0 && headed.kind == kFCDataNoteNone) {
            headed.kind = kFCDataNoteSpaces;
            headed.sample = cell->text();
            headed.value = cell->value;
            headed.textSample = cell->kind != kFCCellNumber;
        }
        if (!pieces.spacedNumbers)
            continue;
        FCDataNote& note = cell->kind == kFCCellNumber ? numbers : words;
        if (note.kind == kFCDataNoteNone) {
            note.kind = kFCDataNoteSpaces;
            note.sample = cell->text();
            note.value = cell->value;
            note.textSample = cell->kind != kFCCellNumber;
        }
    }
    FCDataNote note = numbers.kind != kFCDataNoteNone ? numbers
                      : words.kind != kFCDataNoteNone ? words
                      : header > 0                    ? headed
                                                      : FCDataNote();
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

// Whether a step between years is one a time line takes in a table
// without titles: one year, or a steady 2, 5 or 10.
bool isYearStep(double step)
{
    return step == 1 || step == 2 || step == 5 || step == 10;
}

// The years of a line: column index (column) or row index, from cell from
// on. Every cell of it that holds something is a year, the years rising or
// falling one after another, as the titles of a time line are; with
// steady, by the same step of isYearStep. The note's sample is the first;
// its kind none when the line is no such line. *years receives the count
// of years.
FCDataNote yearLine(FCRawSheet const& sheet, bool column, int index, int from, bool steady, int* years)
{
    FCDataNote note;
    *years = 0;
    int count = column ? sheet.rowCount : sheet.columnCount;
    double previous = 0;
    double step = 0; // the step from the first year to the second; 0 not yet known
    for (int i = from; i < count; ++i) {
        Cell const& cell = column ? *sheet.cellAt(i, index) : *sheet.cellAt(index, i);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (cell.kind != kFCCellNumber)
            return FCDataNote();
        Cell::ShortChars buffer;
        if (!isYear(cell.textChars(buffer)))
            return FCDataNote();
        if (*years > 0) {
            double next = cell.value - previous;
            if (next == 0 || (step != 0 && (next > 0) != (step > 0)))
                return FCDataNote();
            if (steady && (!isYearStep(std::fabs(next)) || (step != 0 && next != step)))
                return FCDataNote();
            step = next;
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

// What the walk over the cells finds of the values outside one first line
// (row 0 or column 0), for a note on that line taken for values.
struct BeyondLine {
    bool number = false;    // a number or a date
    bool notYear = false;   // a number or a date that cannot be a year
    double largest = 0;     // the largest magnitude of them
    bool wordy = false;     // a number whose text goes on in words
    bool otherForm = false; // a date, or a number whose text is no number as written (isWrittenNumber)
};

// Whether a year alone, of a line of one year, stands apart from the
// values beyond its line: a year of these times, ten times the largest of
// them or more, and one of them no year.
bool yearApart(FCDataNote const& note, BeyondLine const& beyond)
{
    return beyond.notYear && note.value >= 1900 && note.value <= 2099 && beyond.largest * 10 <= note.value;
}

// The note on a first line of years taken for values beside a title line:
// column 0 below the title row (column), or row 0 right of the title
// column (row). A line of one year must stand apart (yearApart): one cell
// of year size beside values of year size tells nothing.
FCDataNote yearsNote(FCRawSheet const& sheet, bool column, BeyondLine const& beyond)
{
    int years;
    FCDataNote note = yearLine(sheet, column, 0, 1, false, &years);
    return years > 1 || note.kind == kFCDataNoteNone || yearApart(note, beyond) ? note : FCDataNote();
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

// What the walk finds of the cells of a first line taken for values that
// may hold titles (row 0, column 0; the corner lies in both where neither
// holds titles).
struct LineCells {
    int written = 0;   // numbers as written
    int other = 0;     // texts, dates and numbers written otherwise
    FCDataNote wordy;  // the first number whose text goes on in words
    FCDataNote number; // the first number written otherwise
    FCDataNote text;   // the first text or date
};

// What the walk over the cells finds.
struct CellFindings {
    FCDataNote date;     // the first dotted date, in the first line when one lies there
    FCDataNote comma;    // the first number cut at a comma
    FCDataNote quotes;   // the first quoted text split at a delimiter
    FCDataNote words;    // the first text among the values
    FCDataNote empty;    // the lines without a value before or inside the table
    FCDataNote negative; // the first negative value (wanted for pies only)
    LineCells rowCells;      // the cells of row 0, when it may hold titles
    LineCells columnCells;   // the cells of column 0, likewise
    BeyondLine beyondRow;    // the values below row 0
    BeyondLine beyondColumn; // the values right of column 0
    bool anyValue = false;  // a value cell holds something
    bool anyNumber = false; // a value cell holds a number or a date
};

// The values beyond first lines as two parts: a and b.
BeyondLine joined(BeyondLine const& a, BeyondLine const& b)
{
    BeyondLine both;
    both.number = a.number || b.number;
    both.notYear = a.notYear || b.notYear;
    both.largest = a.largest > b.largest ? a.largest : b.largest;
    both.wordy = a.wordy || b.wordy;
    both.otherForm = a.otherForm || b.otherForm;
    return both;
}

// A note of kind kind on a cell: its text and number.
FCDataNote cellNote(int32_t kind, Cell const& cell)
{
    FCDataNote note;
    note.kind = kind;
    note.sample = cell.text();
    note.value = cell.value;
    return note;
}

// How a value cell is written, as the notes on first lines tell titles
// from values.
struct CellForm {
    bool written = false; // a number as written (isWrittenNumber)
    bool wordy = false;   // a number whose text goes on in words (goesOnInWords)
};

// Whether a cell is a number as written: a text or a date is not; a
// number of plain form is, and only when shape saw numbers of other forms
// is a number's text read.
bool writtenAsNumber(Cell const& cell, FCTextShape const& shape, FCRawSheetParser const& parser)
{
    if (cell.kind != kFCCellNumber)
        return false;
    Cell::ShortChars buffer;
    return !shape.otherNumbers || isWrittenNumber(cell.textChars(buffer), parser);
}

// A number or date among the values beyond a first line, written as
// form says. Whether it can be a year is asked only until one cannot.
void noteBeyond(Cell const& cell, CellForm const& form, BeyondLine& beyond)
{
    beyond.number = true;
    if (!beyond.notYear)
        beyond.notYear = cell.kind != kFCCellNumber || !mayBeYear(cell.value);
    double magnitude = std::fabs(cell.value);
    if (magnitude > beyond.largest)
        beyond.largest = magnitude;
    if (!form.written) {
        beyond.wordy |= form.wordy;
        beyond.otherForm = true;
    }
}

// A cell of a first line taken for values that may hold titles.
void noteLineCell(Cell const& cell, CellForm const& form, LineCells& line)
{
    if (form.written) {
        ++line.written;
        return;
    }
    ++line.other;
    if (cell.kind != kFCCellNumber) {
        if (line.text.kind == kFCDataNoteNone) {
            line.text = cellNote(kFCDataNoteTitleCells, cell);
            line.text.textSample = true;
        }
        return;
    }
    if (line.number.kind == kFCDataNoteNone)
        line.number = cellNote(kFCDataNoteTitleCells, cell);
    if (form.wordy && line.wordy.kind == kFCDataNoteNone)
        line.wordy = cellNote(kFCDataNoteTitleCells, cell);
}

// The text of a number cell among the values, written otherwise than as
// a number, that may read otherwise than it says: a dotted date and a
// number cut at a comma (a number as written is neither).
void noteNumber(FCRawSheet const& sheet, int row, int column, Cell const& cell, wchar_t const* text,
                CellFindings& found)
{
    bool firstColumn = column == 0 && !sheet.titlesInFirstColumn;
    bool firstRow = row == 0 && !sheet.titlesInFirstRow;
    bool wantDate = found.date.kind == kFCDataNoteNone
                    || (found.date.place == kFCDataNoteInValues && (firstColumn || firstRow));
    bool wantComma = found.comma.kind == kFCDataNoteNone;
    if (wantDate && isDottedDate(text)) {
        found.date = cellNote(kFCDataNoteDottedDate, cell);
        found.date.place =
            firstColumn ? kFCDataNoteInFirstColumn : firstRow ? kFCDataNoteInFirstRow : kFCDataNoteInValues;
    } else if (wantComma && hasCuttingComma(text, sheet.parser)) {
        found.comma = cellNote(kFCDataNoteDecimalComma, cell);
    }
}

// One walk over every cell: the values (every cell outside the title
// lines), the pieces of split quotes (in any cell) and the lines without a
// value. A number of plain form has no quote and no other reading, so only
// the texts of text and date cells are read, and those of numbers when
// shape saw numbers of other forms. The loader dropped the lines without a
// value after the table: an empty row lies before or inside it. The cells
// of row 0 and column 0 and the values beyond them are looked at only where
// that first line may hold titles taken for values (rowLine, columnLine);
// negative values only where they are wanted (wantNegative).
CellFindings walkCells(FCRawSheet const& sheet, FCTextShape const& shape, bool rowLine, bool columnLine,
                       bool wantNegative)
{
    CellFindings found;
    int firstRow = sheet.titlesInFirstRow ? 1 : 0;
    int firstColumn = sheet.titlesInFirstColumn ? 1 : 0;
    // Flags set on every cell stay in locals: kept in found, beside the
    // strings the calls below may change, they would be reloaded and
    // stored for each cell.
    bool anyValue = false;
    bool anyNumber = false;
    // The values beyond the first lines in three parts: below row 0 and
    // right of column 0 (inside), right of column 0 in row 0, and below
    // row 0 in column 0. Those below row 0 are inside and column 0's,
    // those right of column 0 inside and row 0's.
    bool lines = rowLine || columnLine;
    BeyondLine inside;
    BeyondLine rowValues;
    BeyondLine columnValues;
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
            // A number's text, where the loader saw numbers of other forms
            // (outside the first row and column: inside), is read once for
            // every look at it; one written as a number holds no quote, no
            // word and no other reading.
            CellForm form;
            form.written = cell.kind == kFCCellNumber;
            Cell::ShortChars buffer;
            wchar_t const* numberText = nullptr;
            if (form.written && shape.otherNumbers && (r == 0 || c == 0 || shape.otherNumbersInside)) {
                numberText = cell.textChars(buffer);
                form.written = isWrittenNumber(numberText, sheet.parser);
            }
            if (r >= firstRow && c >= firstColumn) {
                anyValue = true;
                anyNumber |= number;
                if (numberText && !form.written) {
                    // A value inside can tell no more of a first line once
                    // one inside is in words.
                    bool wantWords = lines && (r == 0 || c == 0 || !inside.wordy);
                    form.wordy = wantWords && goesOnInWords(numberText);
                    noteNumber(sheet, r, c, cell, numberText, found);
                }
                if (lines) {
                    if (rowLine && r == 0)
                        noteLineCell(cell, form, found.rowCells);
                    if (columnLine && c == 0)
                        noteLineCell(cell, form, found.columnCells);
                    if (number && (r > 0 || c > 0))
                        noteBeyond(cell, form, r == 0 ? rowValues : c == 0 ? columnValues : inside);
                }
                if (!number && found.words.kind == kFCDataNoteNone) {
                    found.words.kind = kFCDataNoteWordValues;
                    found.words.sample = cell.text();
                }
                if (wantNegative && cell.kind == kFCCellNumber && cell.value < 0
                    && found.negative.kind == kFCDataNoteNone)
                    found.negative = cellNote(kFCDataNoteNegativeSlices, cell);
            }
            if (found.quotes.kind != kFCDataNoteNone || form.written)
                continue;
            wchar_t const* text = numberText ? numberText : cell.textChars(buffer);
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
                found.empty.lineForm = shape.valuelessForm;
                found.empty.lineText = shape.valuelessText;
            }
            ++found.empty.count;
        }
    }
    found.anyValue = anyValue;
    found.anyNumber = anyNumber;
    found.beyondRow = joined(inside, columnValues);
    found.beyondColumn = joined(inside, rowValues);
    return found;
}

// The note on a first line of years taken for values in a table read with
// no title line at all: column 0 (column) or row 0, its corner included.
// Numbers alone make no title line, so the line must stand apart from the
// values beyond it: years in a steady step (isYearStep), and beside them a
// number that is no year, or a second line that is no such run of years
// (readings, prices: "2019;2020;2021" over "1200;1350;1280"; a table of
// two runs of years is numbers of year size everywhere). A line of one
// year (a table of one row or column) stands apart only by its size: a
// year of these times, ten times the largest value beyond it or more.
FCDataNote bareYearsNote(FCRawSheet const& sheet, bool column, BeyondLine const& beyond)
{
    if (!beyond.number)
        return FCDataNote();
    int years;
    FCDataNote note = yearLine(sheet, column, 0, 0, true, &years);
    if (note.kind == kFCDataNoteNone)
        return note;
    if (years == 1)
        return yearApart(note, beyond) ? note : FCDataNote();
    if (beyond.notYear)
        return note;
    int next;
    bool twoRuns = yearLine(sheet, column, 1, 0, true, &next).kind != kFCDataNoteNone && next >= 2;
    return twoRuns ? FCDataNote() : note;
}

// The lines of values of a sheet whose title flags are decided: its rows
// below a title row (rows), or its columns right of a title column.
int valueLines(FCRawSheet const& sheet, bool rows)
{
    return rows ? sheet.rowCount - (sheet.titlesInFirstRow ? 1 : 0)
                : sheet.columnCount - (sheet.titlesInFirstColumn ? 1 : 0);
}

// The note on a first line taken for values that holds titles: cells that
// are no numbers as written, beside values beyond it that hold a number.
// Titles where cells of the line start with a number and go on in words
// ("2023 Q1", "12 months"), unless numbers in words stand among the values
// beyond as well (units, say); or, where the values beyond are all written
// as numbers, where the line's cells written otherwise outnumber its
// numbers ("Jan;Feb;Mar" over a longer row), or its last cell, which made
// it a line of values, is a number written otherwise ("0-17;18-64;65+").
// The sample is the cell that shows it: the first in words, that last
// cell, or the first text (the first number written otherwise where there
// is none; where the last cell is a number, the first such number).
FCDataNote titleCellsNote(FCRawSheet const& sheet, FCTextShape const& shape, bool column, LineCells const& line,
                          BeyondLine const& beyond)
{
    if (line.other == 0 || !beyond.number)
        return FCDataNote();
    Cell const& last = column ? *sheet.cellAt(sheet.rowCount - 1, 0) : *sheet.cellAt(0, sheet.columnCount - 1);
    bool lastOther = last.kind == kFCCellNumber && !writtenAsNumber(last, shape, sheet.parser);
    // A line of one cell (of a table of one row or column) tells titles
    // from values only by words.
    int cells = valueLines(sheet, column);
    FCDataNote note;
    if (line.wordy.kind != kFCDataNoteNone && !beyond.wordy) {
        note = line.wordy;
    } else if (cells < 2 || beyond.otherForm || !(lastOther || line.other > line.written)) {
        return FCDataNote();
    } else if (lastOther) {
        note = cellNote(kFCDataNoteTitleCells, last);
    } else {
        bool empty = last.kind == kFCCellEmpty;
        FCDataNote const& preferred = empty ? line.text : line.number;
        note = preferred.kind != kFCDataNoteNone ? preferred : empty ? line.number : line.text;
        note.lastEmpty = empty;
    }
    note.place = column ? kFCDataNoteInFirstColumn : kFCDataNoteInFirstRow;
    return note;
}

// The title of line of values line (counted from 0 along the series'
// orientation), where a title line holds titles; empty otherwise.
ZBStringW lineTitle(FCRawSheet const& sheet, int line)
{
    if (sheet.seriesInRows && sheet.titlesInFirstColumn)
        return sheet.cellAt(line + (sheet.titlesInFirstRow ? 1 : 0), 0)->text();
    if (!sheet.seriesInRows && sheet.titlesInFirstRow)
        return sheet.cellAt(0, line + (sheet.titlesInFirstColumn ? 1 : 0))->text();
    return ZBStringW();
}

// The note on a chart that takes several lines of values per series (X
// and Y; X, Y and size) whose lines leave a series without all of them:
// the last series then takes fewer lines than the others, and its title
// from the first of them. A single line of an XY chart is a series of Y
// values, not an incomplete one. The lines across them make whole series
// in the other orientation where a title line names them (a title row
// over columns of X and Y values read as rows).
FCDataNote loneLinesNote(FCRawSheet const& sheet, int32_t plotType)
{
    bool hasX = false;
    bool hasSize = false;
    fcGetPlotValueKinds(plotType, &hasX, &hasSize);
    int perSeries = 1 + (hasX ? 1 : 0) + (hasSize ? 1 : 0);
    int lines = valueLines(sheet, sheet.seriesInRows);
    if (perSeries == 1 || lines % perSeries == 0 || (!hasSize && lines < perSeries))
        return FCDataNote();
    FCDataNote note;
    note.kind = kFCDataNoteLoneLines;
    note.count = lines;
    note.perSeries = perSeries;
    // The first of the last series' lines.
    note.sample = lineTitle(sheet, lines - lines % perSeries);
    int across = valueLines(sheet, !sheet.seriesInRows);
    bool acrossTitled = sheet.seriesInRows ? sheet.titlesInFirstRow : sheet.titlesInFirstColumn;
    if (acrossTitled && across >= perSeries && across % perSeries == 0)
        note.otherLines = across;
    return note;
}

// The note on an area chart of one category: an area runs from one
// category to the next, so one category draws none (unless the areas
// close beyond their values, which with categories between the ticks
// draws one).
FCDataNote oneCategoryNote(FCRawSheet const& sheet, FCDataReading const& reading)
{
    if (reading.plotType != kFCPlotArea || reading.areaOption || valueLines(sheet, !sheet.seriesInRows) != 1)
        return FCDataNote();
    FCDataNote note;
    note.kind = kFCDataNoteOneCategory;
    note.count = valueLines(sheet, sheet.seriesInRows);
    return note;
}

// The note on a stock chart of other than four series (open, high, low
// and close): a day opens at its first series and closes at its last, and
// its high and low are those of all of them, so that a table of more
// prices (an adjusted close, a volume) closes at the last. The titles of
// the first and the last series, where a title line holds them. A table
// of four lines across them (days in columns, prices in rows) is read
// right in the other orientation.
FCDataNote stockNote(FCRawSheet const& sheet, FCDataReading const& reading)
{
    int series = valueLines(sheet, sheet.seriesInRows);
    if (!reading.stock || series == 4 || series < 1)
        return FCDataNote();
    FCDataNote note;
    note.kind = kFCDataNoteStockSeries;
    note.count = series;
    note.sample = lineTitle(sheet, 0);
    note.sampleEnd = lineTitle(sheet, series - 1);
    if (valueLines(sheet, !sheet.seriesInRows) == 4)
        note.otherLines = 4;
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

    bool pie = fcIsPiePlotType(reading.plotType) != 0;
    CellFindings found = walkCells(sheet, shape, rowMayBeTitles, columnMayBeTitles, pie);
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
        note = sheet.titlesInFirstRow ? yearsNote(sheet, true, found.beyondColumn)
                                      : bareYearsNote(sheet, true, found.beyondColumn);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (rowMayBeTitles) {
        note = sheet.titlesInFirstColumn ? yearsNote(sheet, false, found.beyondRow)
                                         : bareYearsNote(sheet, false, found.beyondRow);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (columnMayBeTitles) {
        note = titleCellsNote(sheet, shape, true, found.columnCells, found.beyondColumn);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (rowMayBeTitles) {
        note = titleCellsNote(sheet, shape, false, found.rowCells, found.beyondRow);
        if (note.kind != kFCDataNoteNone)
            return note;
    }
    if (found.comma.kind != kFCDataNoteNone)
        return found.comma;
    note = loneLinesNote(sheet, reading.plotType);
    if (note.kind != kFCDataNoteNone)
        return note;
    note = oneCategoryNote(sheet, reading);
    if (note.kind != kFCDataNoteNone)
        return note;
    note = stockNote(sheet, reading);
    if (note.kind != kFCDataNoteNone)
        return note;
    return found.negative;
}
