// The notes on imported data that gives an empty or a wrong chart.
#include "chart/document/data_notes.h"

#include <cwctype>

#include "chart/document/raw_sheet.h"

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
        Cell const* cell = sheet.getCell(r, 0);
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

// The note on a first line of years taken for values: column 0 below the
// title row (column), or row 0 right of the title column (row). Every cell
// of it that holds something is a year, the years rising or falling one
// after another, as the titles of a time line are; the sample is the
// first.
FCDataNote yearsNote(FCRawSheet const& sheet, bool column)
{
    FCDataNote note;
    int count = column ? sheet.rowCount : sheet.columnCount;
    double previous = 0;
    int direction = 0; // 1 rising, -1 falling, 0 not yet known
    bool any = false;
    for (int i = 1; i < count; ++i) {
        Cell const& cell = column ? *sheet.getCell(i, 0) : *sheet.getCell(0, i);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (cell.kind != kFCCellNumber)
            return FCDataNote();
        Cell::ShortChars buffer;
        if (!isYear(cell.textChars(buffer)))
            return FCDataNote();
        if (any) {
            int step = cell.value > previous ? 1 : cell.value < previous ? -1 : 0;
            if (step == 0 || (direction != 0 && step != direction))
                return FCDataNote();
            direction = step;
        } else {
            note.sample = cell.text();
            note.value = cell.value;
        }
        previous = cell.value;
        any = true;
    }
    if (!any)
        return FCDataNote();
    note.kind = kFCDataNoteYears;
    note.place = column ? kFCDataNoteInFirstColumn : kFCDataNoteInFirstRow;
    return note;
}

// What the walk over the cells finds.
struct CellFindings {
    FCDataNote date;   // the first dotted date, in the first line when one lies there
    FCDataNote comma;  // the first number cut at a comma
    FCDataNote quotes; // the first quoted text split at a delimiter
    FCDataNote words;  // the first text among the values
    bool anyValue = false;  // a value cell holds something
    bool anyNumber = false; // a value cell holds a number or a date
};

void noteNumber(FCRawSheet const& sheet, int row, int column, Cell const& cell, CellFindings& found)
{
    if (cell.kind != kFCCellNumber)
        return;
    bool firstColumn = column == 0 && !sheet.titlesInFirstColumn;
    bool firstRow = row == 0 && !sheet.titlesInFirstRow;
    bool wantDate = found.date.kind == kFCDataNoteNone
                    || (found.date.place == kFCDataNoteInValues && (firstColumn || firstRow));
    bool wantComma = found.comma.kind == kFCDataNoteNone;
    if (!wantDate && !wantComma)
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
}

// One walk over every cell: the values (every cell outside the title
// lines) and the pieces of split quotes (in any cell). A number of plain
// form has no quote and no other reading, so only the texts of text and
// date cells are read, and those of numbers when shape saw numbers of
// other forms.
CellFindings walkCells(FCRawSheet const& sheet, FCTextShape const& shape)
{
    CellFindings found;
    int firstRow = sheet.titlesInFirstRow ? 1 : 0;
    int firstColumn = sheet.titlesInFirstColumn ? 1 : 0;
    for (int r = 0; r < sheet.rowCount; ++r) {
        int open = -1; // the column of this row's cell that opened a quote
        for (int c = 0; c < sheet.columnCount; ++c) {
            Cell const& cell = *sheet.getCell(r, c);
            if (cell.kind == kFCCellEmpty)
                continue;
            bool number = cell.kind == kFCCellNumber || cell.kind == kFCCellDate;
            if (r >= firstRow && c >= firstColumn) {
                found.anyValue = true;
                found.anyNumber |= number;
                if (shape.otherNumbers)
                    noteNumber(sheet, r, c, cell, found);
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
                found.quotes.sample = sheet.getCell(r, open)->text();
                found.quotes.sampleEnd = cell.text();
            } else if (open < 0 && opensQuote(text, length)) {
                open = c;
            }
        }
    }
    return found;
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
    }
    if (endsWithEmptyColumn(sheet)) {
        // The empty last cell of row 0 is what makes a recognised first
        // row a line of values.
        note.kind = kFCDataNoteEndDelimiter;
        if (!sheet.titlesInFirstRow && !reading.rowTitlesGiven)
            note.place = kFCDataNoteInFirstRow;
        return note;
    }

    CellFindings found = walkCells(sheet, shape);
    if (found.quotes.kind != kFCDataNoteNone)
        return found.quotes;
    if (!found.anyValue) {
        note.kind = kFCDataNoteTitlesOnly;
        return note;
    }
    if (!found.anyNumber)
        return found.words;
    if (found.date.kind != kFCDataNoteNone)
        return found.date;
    // Years along a first line that was recognised as no title line, while
    // the other one holds titles: a time line meant to name the lines
    // (the x values of an XY or bubble chart are its own).
    if (!reading.pairedValues) {
        if (!sheet.titlesInFirstColumn && sheet.titlesInFirstRow && !reading.columnTitlesGiven) {
            note = yearsNote(sheet, true);
            if (note.kind != kFCDataNoteNone)
                return note;
        }
        if (!sheet.titlesInFirstRow && sheet.titlesInFirstColumn && !reading.rowTitlesGiven) {
            note = yearsNote(sheet, false);
            if (note.kind != kFCDataNoteNone)
                return note;
        }
    }
    return found.comma;
}
