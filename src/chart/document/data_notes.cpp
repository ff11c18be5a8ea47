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

// The cells of a note found among the values.
struct ValueFindings {
    FCDataNote date;  // the first dotted date, in the first line when one lies there
    FCDataNote comma; // the first number cut at a comma
};

void noteCell(FCRawSheet const& sheet, int row, int column, Cell const& cell, ValueFindings& found)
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

} // namespace

FCDataNote fcFindDataNote(FCRawSheet const& sheet, FCTextShape const& shape)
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

    // The values: every cell outside the title lines. A cell whose number
    // is not what its text says was not a plain number, and only then are
    // the texts read; otherwise the first value ends the walk.
    int firstRow = sheet.titlesInFirstRow ? 1 : 0;
    int firstColumn = sheet.titlesInFirstColumn ? 1 : 0;
    bool anyValue = false;
    ValueFindings found;
    for (int r = firstRow; r < sheet.rowCount && (!anyValue || shape.otherNumbers); ++r) {
        for (int c = firstColumn; c < sheet.columnCount; ++c) {
            Cell const& cell = *sheet.getCell(r, c);
            if (cell.kind == kFCCellEmpty)
                continue;
            anyValue = true;
            if (!shape.otherNumbers)
                break;
            noteCell(sheet, r, c, cell, found);
        }
    }
    if (!anyValue) {
        note.kind = kFCDataNoteTitlesOnly;
        return note;
    }
    if (found.date.kind != kFCDataNoteNone)
        return found.date;
    return found.comma;
}
