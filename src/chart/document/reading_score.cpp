// The properties by which the judge scores a reading of a table's head,
// and the edits of its text that mend what no option mends.
#include "chart/document/reading_score.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "chart/document/raw_sheet.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"

namespace {

typedef FCRawSheet::Cell Cell;

constexpr int kCell = kFCJudgeCell;

// A number cell's text as the number reader reads its marks: a minus
// written as a dash (U+2212, ...) as '-', and what it passes over as a
// space (no-break and narrow spaces, invisible marks) as ' '; so that the
// forms below see the number the reader reads.
class ReadText {
public:
    explicit ReadText(Cell const& cell)
        : m_chars(cell.textChars(m_short))
    {
        wchar_t const* p = m_chars;
        while (*p && !(*p >= 0x80 && isReadAs(*p)))
            ++p;
        if (!*p)
            return;
        int length = cell.textLength();
        wchar_t* out = m_buffer;
        if (length > kBufferChars) {
            m_long = ZBStringW(m_chars);
            out = nullptr;
        }
        for (int i = 0; i < length; ++i) {
            wchar_t c = m_chars[i];
            if (c >= 0x80 && isReadAs(c))
                c = FCRawSheetParser::isMinusLike(c) ? L'-' : L' ';
            if (out)
                out[i] = c;
            else if (c != m_chars[i])
                m_long.replace(m_chars[i], c);
        }
        if (out) {
            out[length] = 0;
            m_chars = out;
        } else {
            m_chars = m_long.getChars();
        }
    }
    ReadText(ReadText const&) = delete;
    ReadText& operator=(ReadText const&) = delete;

    wchar_t const* chars() const { return m_chars; }

private:
    static constexpr int kBufferChars = 64;

    static bool isReadAs(wchar_t c)
    {
        return FCRawSheetParser::isMinusLike(c) || FCRawSheetParser::isNumberSpace(c);
    }

    Cell::ShortChars m_short;
    wchar_t const* m_chars;
    wchar_t m_buffer[kBufferChars + 1];
    ZBStringW m_long;
};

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
    wchar_t const* group = fcDigitRun(p, 1, 3);
    if (group && thousands != 0 && *group == thousands) {
        p = group;
        while (*p == thousands && fcDigitRun(p + 1, 3, 3))
            p += 4;
        if (*p == thousands || fcIsDigit(*p))
            return false;
    } else {
        while (fcIsDigit(*p))
            ++p;
    }
    bool digits = p > whole;
    if (*p == parser.decimalSeparator && parser.decimalSeparator != 0) {
        wchar_t const* fraction = ++p;
        while (fcIsDigit(*p))
            ++p;
        digits |= p > fraction;
    }
    if (!digits)
        return false;
    if (*p == L'e' || *p == L'E') {
        ++p;
        if (*p == L'+' || *p == L'-')
            ++p;
        if (!fcIsDigit(*p))
            return false;
        while (fcIsDigit(*p))
            ++p;
    }
    return *p == 0;
}

// Whether a text holds pieces between spaces of which two or more start
// with a digit (or a sign and a digit), with a word between them: fields
// of a line read as one cell ("0  Jan  981.00").
bool wordedPieces(wchar_t const* text)
{
    int numbers = 0;
    bool word = false;
    for (wchar_t const* p = text; *p;) {
        while (*p == L' ')
            ++p;
        if (!*p)
            break;
        wchar_t const* q = *p == L'+' || *p == L'-' ? p + 1 : p;
        if (fcIsDigit(*q))
            ++numbers;
        else
            word = word || numbers > 0;
        while (*p && *p != L' ')
            ++p;
    }
    return numbers >= 2 && word;
}

// How the pieces of a number's text between spaces stand: 0 no space
// between digits; 1 the thousands groups of one number ("1 500", "12 345.5":
// one to three digits, then groups of three); 2 anything else ("1.5 1500",
// "1 2", "0  Jan  981.00"), fields glued into one.
int spacedPieces(wchar_t const* text, int* firstPiece)
{
    if (wordedPieces(text)) {
        *firstPiece = 0;
        return 2;
    }
    wchar_t const* p = text;
    while (*p == L' ')
        ++p;
    if (*p == L'+' || *p == L'-')
        ++p;
    wchar_t const* first = p;
    while (fcIsDigit(*p))
        ++p;
    if (p == first || *p != L' ')
        return 0;
    int digits = static_cast<int>(p - first);
    int number = 0;
    for (wchar_t const* q = first; q < p && number < 100000; ++q)
        number = number * 10 + (*q - L'0');
    *firstPiece = number;
    bool groups = digits <= 3;
    int pieces = 1;
    while (*p == L' ') {
        while (*p == L' ')
            ++p;
        // A piece with a sign of its own is another number.
        bool signed_ = *p == L'-' || *p == L'+';
        if (signed_)
            ++p;
        wchar_t const* start = p;
        while (fcIsDigit(*p))
            ++p;
        if (p == start)
            return pieces > 1 ? (groups ? 1 : 2) : 0;
        ++pieces;
        groups = groups && p - start == 3 && !signed_;
    }
    if (*p != 0 && *p != L'.' && *p != L',')
        groups = false;
    return groups ? 1 : 2;
}

// The form of a cell's text, by which a first line is told from the lines
// beside it.
enum Form {
    kFormEmpty,
    kFormText,
    kFormDate,
    kFormPlain,   // a number as written
    kFormSigned,  // a number written with its plus sign ("+2")
    kFormPercent, // a number and a percent sign
    kFormWords,   // a number that goes on in words ("12 months", "2023 Q1", "12 kg")
    kFormRange,   // a range or a bound ("0-17", "65+", ">10")
    kFormOther,   // a number among other marks (currency, a cut number)
};

Form formOf(Cell const& cell, FCRawSheetParser const& parser)
{
    if (cell.kind == kFCCellEmpty)
        return kFormEmpty;
    if (cell.kind == kFCCellText)
        return kFormText;
    if (cell.kind == kFCCellDate)
        return kFormDate;
    ReadText read(cell);
    wchar_t const* text = read.chars();
    // A number a data tool wrote in quotes ("2021") is written as the
    // number inside them.
    ZBStringW inner;
    size_t length = wcslen(text);
    if (length >= 3 && text[0] == L'"' && text[length - 1] == L'"') {
        inner.append(text + 1, static_cast<int>(length - 2));
        text = inner.getChars();
    }
    if (isWrittenNumber(text, parser))
        return text[0] == L'+' ? kFormSigned : kFormPlain;
    wchar_t const* p = text;
    if (*p == L'<' || *p == L'>' || *p == 0x2264 || *p == 0x2265)
        return kFormRange;
    while (*p && !fcIsDigit(*p))
        ++p;
    while (fcIsDigit(*p) || *p == parser.decimalSeparator || *p == parser.thousandsSeparator || *p == L' ')
        ++p;
    if (*p == L'%')
        return kFormPercent;
    if (*p == L'+' && p[1] == 0)
        return kFormRange;
    if ((*p == L'-' || *p == 0x2013) && fcIsDigit(p[1]))
        return kFormRange;
    if (iswalpha(static_cast<wint_t>(*p)))
        return kFormWords;
    return kFormOther;
}

// A cell of a line: along a row (row set, line the row) or down a column.
Cell const& lineCell(FCRawSheet const& sheet, bool row, int line, int position)
{
    return row ? *sheet.cellAt(line, position) : *sheet.cellAt(position, line);
}

// The numbers of a line at positions [from, to) that may name the lines
// across it, into values (at most kMost, in order): false when a cell
// holds no whole number written as a number (plain, signed or in percent)
// or when they are fewer than two.
constexpr int kMostNumbers = 64;

bool lineNumbers(FCRawSheet const& sheet, bool row, int line, int from, int to, double* values, int* count)
{
    int n = 0;
    int percent = 0;
    for (int p = from; p < to; ++p) {
        Cell const& cell = lineCell(sheet, row, line, p);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (cell.kind != kFCCellNumber || cell.value != std::floor(cell.value) || std::fabs(cell.value) > 1e9)
            return false;
        Form form = formOf(cell, sheet.parser);
        if (form != kFormPlain && form != kFormSigned && form != kFormPercent)
            return false;
        percent += form == kFormPercent;
        if (n < kMostNumbers)
            values[n++] = cell.value;
    }
    *count = n;
    // Written alike: in percent all, or none.
    return n >= 2 && (percent == 0 || percent == n);
}

// The step by which numbers in order step evenly; 0 where they do not, or
// are fewer than two.
double evenStep(double const* values, int n)
{
    if (n < 2)
        return 0;
    for (int i = 2; i < n; ++i) {
        if (values[i] - values[i - 1] != values[1] - values[0])
            return 0;
    }
    return values[1] - values[0];
}

// Whether numbers make a sequence that can name lines: distinct and in
// order, and evenly stepped (three or more) or close together for their
// size (within a twentieth of the largest, as years are); *size the
// largest magnitude.
bool isSequence(double const* values, int n, double* size)
{
    double largest = 0;
    for (int i = 0; i < n; ++i)
        largest = std::fmax(largest, std::fabs(values[i]));
    *size = largest;
    if (n < 2)
        return false;
    double step = values[1] - values[0];
    for (int i = 1; i < n; ++i) {
        double d = values[i] - values[i - 1];
        if (d == 0 || (d > 0) != (step > 0))
            return false;
    }
    double span = std::fabs(values[n - 1] - values[0]);
    return (n >= 3 && evenStep(values, n) != 0) || span * 20 <= largest;
}

// Whether a text writes a day or a month with its year first, as
// databases and data tools export them: a year of four digits, '-' or
// '/', a month of one or two digits, then maybe a day and a time
// ("2024-03-01", "2023-04", "2024/03/01 10:30").
bool isYearFirstDate(wchar_t const* text)
{
    wchar_t const* p = fcDigitRun(text, 4, 4);
    if (!p || (*p != L'-' && *p != L'/'))
        return false;
    wchar_t mark = *p;
    wchar_t const* month = p + 1;
    p = fcDigitRun(month, 1, 2);
    if (!p)
        return false;
    int m = (month[0] - L'0') * (p - month == 2 ? 10 : 1) + (p - month == 2 ? month[1] - L'0' : 0);
    if (m < 1 || m > 12)
        return false;
    if (*p == mark) {
        p = fcDigitRun(p + 1, 1, 2);
        if (!p)
            return false;
    }
    return *p == 0 || *p == L' ' || *p == L'T';
}

// The dates of the first line (row 0 when row, else column 0) at
// positions [from, to): cells read as dates, or written with their year
// first; 0 where it holds a cell of another kind.
int dateLine(FCRawSheet const& sheet, bool row, int from, int to)
{
    int dates = 0;
    for (int p = from; p < to; ++p) {
        Cell const& cell = lineCell(sheet, row, 0, p);
        if (cell.kind == kFCCellEmpty)
            continue;
        Cell::ShortChars buffer;
        if (cell.kind != kFCCellDate && !(cell.kind == kFCCellText && isYearFirstDate(cell.textChars(buffer))))
            return 0;
        ++dates;
    }
    return dates;
}

// Non-empty cells of row r, and the end of the last one (its column + 1)
// into *width where given.
int rowCells(FCRawSheet const& sheet, int r, int* width = nullptr)
{
    int n = 0;
    int end = 0;
    int stored = sheet.storedCells(r);
    for (int c = 0; c < stored; ++c) {
        if (sheet.cellAt(r, c)->kind != kFCCellEmpty) {
            ++n;
            end = c + 1;
        }
    }
    if (width)
        *width = end;
    return n;
}

// Whether every non-empty cell of row r is a rule (dashes, pluses, bars),
// with three rule characters at least.
bool isRuleRow(FCRawSheet const& sheet, int r)
{
    int rules = 0;
    int cells = 0;
    for (int c = 0; c < sheet.storedCells(r); ++c) {
        Cell const& cell = *sheet.cellAt(r, c);
        if (cell.kind == kFCCellEmpty && cell.textIsEmpty())
            continue;
        Cell::ShortChars buffer;
        int n = FCRawSheet::ruleCharacters(cell.textChars(buffer));
        if (n == 0)
            return false;
        rules += n;
        ++cells;
    }
    return cells > 0 && rules >= 3;
}

// The most common value of counts[0 .. n), the larger on a tie; 0 for none.
int mode(int const* counts, int n)
{
    int best = 0, bestCount = 0;
    for (int i = 0; i < n; ++i) {
        int same = 0;
        for (int j = 0; j < n; ++j)
            same += counts[j] == counts[i];
        if (same > bestCount || (same == bestCount && counts[i] > best)) {
            best = counts[i];
            bestCount = same;
        }
    }
    return best;
}

// Whether a table of one column holds two lines of text over lines of
// numbers: a title line above the title of its one series.
bool textOverNumbers(FCRawSheet const& sheet)
{
    if (sheet.rowCount < 4 || sheet.cellAt(0, 0)->kind != kFCCellText || sheet.cellAt(1, 0)->kind != kFCCellText)
        return false;
    for (int r = 1; r < sheet.rowCount; ++r) {
        if ((r > 1 && sheet.cellAt(r, 0)->kind == kFCCellText) || rowCells(sheet, r) > 1)
            return false;
    }
    return true;
}

// The common width of the table's rows of two cells or more (the most
// common end of their last cell); 0 where no row has two.
int commonWidth(FCRawSheet const& sheet)
{
    int widths[kFCHeadLines];
    int n = 0;
    int width;
    for (int r = 0; r < sheet.rowCount && n < kFCHeadLines; ++r) {
        if (rowCells(sheet, r, &width) >= 2)
            widths[n++] = width;
    }
    return mode(widths, n);
}

// The characters that may stand between the fields of a first line written
// otherwise than the rows below it.
wchar_t const kOtherDelimiters[] = {L',', L'\t', L';', L'|'};

// The one cell of a first line that holds the titles of a table of width
// columns, written with another delimiter: the delimiter, or 0.
wchar_t headerDelimiter(FCRawSheet const& sheet, int width)
{
    int cellWidth;
    if (sheet.rowCount < 2 || rowCells(sheet, 0, &cellWidth) != 1 || cellWidth != 1 || width < 2)
        return 0;
    Cell const& cell = *sheet.cellAt(0, 0);
    if (cell.kind != kFCCellText)
        return 0;
    Cell::ShortChars buffer;
    wchar_t const* text = cell.textChars(buffer);
    for (wchar_t other : kOtherDelimiters) {
        // Titles written as a table writes them: no title of a comma's
        // pieces starts with a space, as words after a comma do.
        int pieces = 1;
        bool prose = false;
        for (wchar_t const* p = text; *p; ++p) {
            pieces += *p == other;
            prose |= *p == other && other == L',' && p[1] == L' ';
        }
        if (!prose && pieces >= 2 && (pieces == width || pieces == width - 1))
            return other;
    }
    return 0;
}

// The line of titles two title rows a and b make, cell by cell: a cell of
// a left empty (a merged cell's end) takes the one before it.
ZBStringW joinedTitles(FCRawSheet const& sheet, int a, int b, wchar_t delimiter)
{
    int widthA, widthB;
    rowCells(sheet, a, &widthA);
    rowCells(sheet, b, &widthB);
    int width = widthA > widthB ? widthA : widthB;
    ZBStringW line;
    ZBStringW carried;
    for (int c = 0; c < width; ++c) {
        ZBStringW top = sheet.cellAt(a, c)->text();
        if (top.isEmpty() && c > 1)
            top = carried;
        else if (c > 0)
            carried = top;
        ZBStringW below = sheet.cellAt(b, c)->text();
        ZBStringW cell = top;
        if (!top.isEmpty() && !below.isEmpty())
            cell = cell + L" ";
        cell = cell + below;
        if (c > 0)
            line.append(&delimiter, 1);
        line.append(cell.getChars(), cell.getLength());
    }
    return line;
}

// Adds the edit that writes lines [first, first + count) (from 0) as the
// one line text, where a user can type that line: no longer than
// kFCMostWrittenChars, and without a character that ends or cuts a line
// (a carriage return, a line feed, a zero), which a cell may hold. False
// where it is no such line.
bool addWritten(FCEditList& edits, int first, int count, ZBStringW const& text)
{
    if (text.getLength() > kFCMostWrittenChars)
        return false;
    for (int i = 0; i < text.getLength(); ++i) {
        wchar_t c = text.getChars()[i];
        if (c == L'\r' || c == L'\n' || c == 0)
            return false;
    }
    return edits.addLines(kFCEditReplaceLines, 0, text, first + 1, count);
}

// Whether row r holds a number in any cell.
bool rowHoldsNumbers(FCRawSheet const& sheet, int r)
{
    for (int c = 0; c < sheet.storedCells(r); ++c) {
        if (sheet.cellAt(r, c)->kind == kFCCellNumber)
            return true;
    }
    return false;
}

// Whether rows a and b hold the same texts.
bool sameRow(FCRawSheet const& sheet, int a, int b)
{
    int wa, wb;
    if (rowCells(sheet, a, &wa) == 0 || rowCells(sheet, b, &wb) == 0 || wa != wb)
        return false;
    for (int c = 0; c < wa; ++c) {
        if (!sheet.cellAt(a, c)->textEquals(sheet.cellAt(b, c)->text()))
            return false;
    }
    return true;
}

// Whether row r is a note: one cell, in the first column, of words with
// spaces or marks among them.
bool isNoteRow(FCRawSheet const& sheet, int r)
{
    int width;
    if (rowCells(sheet, r, &width) != 1 || width != 1)
        return false;
    Cell const& cell = *sheet.cellAt(r, 0);
    Cell::ShortChars buffer;
    return FCRawSheet::isNoteText(cell.textChars(buffer));
}

// Adds a drop of lines [first, first + count) (from 0; count -1: to the
// end) for reason, its text the first of them that holds something (its
// cells apart by ';'), and marks them dropped (dropped[r] for each row r
// of the head).
void addDrop(FCRawSheet const& sheet, FCEditList& edits, bool* dropped, int first, int count, int reason)
{
    int last = count < 0 ? sheet.rowCount : first + count;
    ZBStringW text;
    int width;
    for (int r = first; r < last && r < sheet.rowCount && text.isEmpty(); ++r) {
        rowCells(sheet, r, &width);
        for (int c = 0; c < width; ++c) {
            if (c > 0)
                text.append(L";", 1);
            ZBStringW cell = sheet.cellAt(r, c)->text();
            text.append(cell.getChars(), cell.getLength());
        }
    }
    for (int r = first; r < last && r < sheet.rowCount && r < kFCHeadLines; ++r)
        dropped[r] = true;
    edits.addLines(kFCEditDropLines, reason, text, first + 1, count);
}

// Whether column c is empty in every line of the text: in the head, and
// beyond it as the whole text's facts tell.
bool emptyColumn(FCRawSheet const& sheet, FCHeadForm const& form, int c)
{
    if (!sheet.isColumnEmpty(c))
        return false;
    return form.whole || (c < kFCHeldColumns && ((form.facts->heldColumns >> c) & 1) == 0);
}

// The numbers of column c below the first row that count the lines from 0
// or 1 in steps of one: how many (0 where a cell holds another number or
// none), the first to *first.
int columnIndex(FCRawSheet const& sheet, int c, double* first)
{
    int n = 0;
    for (int r = 1; r < sheet.rowCount && n < kMostNumbers; ++r) {
        Cell const& cell = *sheet.cellAt(r, c);
        if (cell.kind == kFCCellEmpty)
            continue;
        bool next = n == 0 ? cell.value == 0 || cell.value == 1 : cell.value == *first + n;
        if (cell.kind != kFCCellNumber || !next)
            return 0;
        if (n++ == 0)
            *first = cell.value;
    }
    return n;
}

// Whether column c below the first row holds names alone: texts and
// dates, no number other than a period's (a year).
bool labelColumn(FCRawSheet const& sheet, int c)
{
    int names = 0;
    for (int r = 1; r < sheet.rowCount; ++r) {
        Cell const& cell = *sheet.cellAt(r, c);
        if (cell.kind == kFCCellNumber && !FCRawSheet::isPeriod(cell.kind, cell.value, nullptr))
            return false;
        names += cell.kind != kFCCellEmpty;
    }
    return names > 0;
}

// Whether the rows below the first split numbers at the spaces between
// their groups: in every row, a cell of one to three digits stands before
// a cell of three.
bool splitGroups(FCRawSheet const& sheet)
{
    int rows = 0;
    for (int r = 1; r < sheet.rowCount; ++r) {
        bool pair = false;
        for (int c = 0; c + 1 < sheet.storedCells(r) && !pair; ++c) {
            Cell const& a = *sheet.cellAt(r, c);
            Cell const& b = *sheet.cellAt(r, c + 1);
            if (a.kind != kFCCellNumber || b.kind != kFCCellNumber)
                continue;
            ReadText readA(a), readB(b);
            wchar_t const* ta = readA.chars();
            wchar_t const* tb = readB.chars();
            if (*ta == L'-' || *ta == L'+')
                ++ta;
            wchar_t const* ea = fcDigitRun(ta, 1, 3);
            wchar_t const* eb = fcDigitRun(tb, 3, 3);
            pair = ea && *ea == 0 && eb && *eb == 0;
        }
        if (!pair)
            return false;
        ++rows;
    }
    return rows > 0;
}

// The edit of the header's width (kFCEditNone for none), where the first
// row is a cell short of the rows below it (titled rows whose first title
// stands in the corner), or a cell long (a header over rows without
// titles, or a '#' header), as the lines of the whole text below its first
// full line show (form.facts); none where quotes split cells, whose lines
// are as long as their quoted cells' delimiters make them, or where
// numbers are split at their thousands (FCReadFacts::splitLines). The
// first row is the first line of the text kept.
int headerEdit(FCRawSheet const& sheet, FCHeadForm const& form)
{
    FCReadFacts const& facts = *form.facts;
    if (sheet.rowCount < 2 || facts.cells[kFCFactSplitQuote].cells(false, false) > 0 || facts.splitLines > 0
        || facts.firstFull < 0 || facts.firstFullWidth == 0)
        return kFCEditNone;
    int width = 0;
    int cells = rowCells(sheet, 0, &width);
    // The width most lines below the first full one have, against its
    // own: a cell more (1), as many (0), a cell less (-1); 2 for another.
    // Lines a cell wider (narrower) say the first line is a cell short
    // (long) only where no line of values is as wide as it: such a line
    // reads its values under the first line's titles as written, and the
    // edit of the first line would set them under its neighbours' titles.
    int64_t others = facts.belowLines - facts.widerLines - facts.sameWidthLines - facts.narrowerLines;
    int64_t most = std::max(std::max(facts.widerLines, facts.sameWidthLines), std::max(facts.narrowerLines, others));
    int rowsWider = facts.belowLines == 0 || most == facts.sameWidthLines ? 0
                    : most == facts.widerLines                           ? (facts.asWideLines == 0 ? 1 : 2)
                    : most == facts.narrowerLines                        ? (facts.asWideLines == 0 ? -1 : 2)
                                                                         : 2;
    // The width of the rows below the first: the first full line's, and
    // theirs against it; a first row of one cell stands above the first
    // full line, which is then one of the rows below it.
    bool full = cells >= 2;
    if (full ? rowsWider == 2 : rowsWider != 0)
        return kFCEditNone;
    int commonWidth = full ? width + rowsWider : facts.firstFullWidth;
    bool whole = cells == width;
    bool anyText = false;
    for (int c = 0; c < width; ++c)
        anyText = anyText || sheet.cellAt(0, c)->kind == kFCCellText;
    double values[kMostNumbers];
    int numbers = 0;
    double size = 0;
    bool steady = whole && lineNumbers(sheet, true, 0, 0, width, values, &numbers) && isSequence(values, numbers, &size);
    bool titledRows = facts.numberStartLines == 0 && (full || facts.firstFullStartKind != kFCCellNumber);
    bool numberedRows = facts.textStartLines == 0 && (full || facts.firstFullStartKind != kFCCellText);
    Cell::ShortChars buffer;
    Cell const& corner = *sheet.cellAt(0, 0);
    bool hash = corner.kind != kFCCellEmpty && corner.textChars(buffer)[0] == L'#';
    // Rows a cell wider than their first row whose numbers' groups stand
    // apart: one number each, not two cells.
    if (commonWidth >= 2 && width == commonWidth - 1 && (anyText || steady) && whole && titledRows)
        return form.spaces && splitGroups(sheet) ? kFCEditGlueGroups : kFCEditShiftHeader;
    if (commonWidth >= 1 && width == commonWidth + 1 && (hash || (anyText && numberedRows)))
        return kFCEditDropHeaderCell;
    return kFCEditNone;
}

// The values of column c below the first row, their count into *n; the
// median of their magnitudes into *size.
bool columnValues(FCRawSheet const& sheet, int c, double* values, int* n, double* size)
{
    *n = 0;
    for (int r = 1; r < sheet.rowCount && *n < kMostNumbers; ++r) {
        Cell const& cell = *sheet.cellAt(r, c);
        if (cell.kind != kFCCellNumber)
            return false;
        values[(*n)++] = cell.value;
    }
    if (*n == 0)
        return false;
    double largest = 0, smallest = INFINITY;
    for (int i = 0; i < *n; ++i) {
        largest = std::fmax(largest, std::fabs(values[i]));
        smallest = std::fmin(smallest, std::fabs(values[i]));
    }
    *size = (largest + smallest) / 2;
    return true;
}

// The columns fcJudgeColumnEdits removes from a stock table.
void stockEdits(FCRawSheet const& sheet, FCEditList& edits)
{
    int columns = sheet.columnCount;
    if (columns - 1 <= 4 || columns - 1 > 12 || sheet.rowCount < 2)
        return;
    double values[12][kMostNumbers];
    int counts[12];
    double sizes[12];
    bool numbers[12];
    for (int c = 1; c < columns; ++c)
        numbers[c - 1] = columnValues(sheet, c, values[c - 1], &counts[c - 1], &sizes[c - 1]);
    int n = columns - 1;
    // The first four columns in their order, of prices of one size, whose
    // second is every day's highest and third its lowest.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
                for (int l = k + 1; l < n; ++l) {
                    int pick[4] = {i, j, k, l};
                    bool fit = true;
                    double smallest = INFINITY, largest = 0;
                    for (int p : pick) {
                        fit = fit && numbers[p] && counts[p] == counts[i];
                        smallest = std::fmin(smallest, sizes[p]);
                        largest = std::fmax(largest, sizes[p]);
                    }
                    if (!fit || largest > smallest * 3)
                        continue;
                    for (int d = 0; d < counts[i] && fit; ++d) {
                        double o = values[i][d], h = values[j][d], lo = values[k][d], cl = values[l][d];
                        fit = h >= o && h >= lo && h >= cl && lo <= o && lo <= cl;
                    }
                    if (!fit)
                        continue;
                    for (int c = n - 1; c >= 0; --c) {
                        if (c != i && c != j && c != k && c != l)
                            edits.add(FCTextEdit{kFCEditDropColumn, 0, 0, c + 2, kFCColumnOfNumbers,
                                                 sheet.cellAt(0, c + 1)->text()});
                    }
                    return;
                }
}

// The faults of a table of one column read whole where its lines hold
// fields apart by spaces (fcJudgeScoreHead).
void gluedPieces(FCRawSheet const& sheet, FCReadingScore& score)
{
    int spaced = 0;   // numbers with spaces between digits
    int groups = 0;   // of them, thousands groups
    int index = 0;    // of those, their first pieces counting up 1, 2, 3, ...
    int previous = -1;
    ZBStringW spacedSample;
    double spacedValue = 0;
    for (int r = 0; r < sheet.rowCount; ++r) {
        Cell const& cell = *sheet.cellAt(r, 0);
        if (cell.kind != kFCCellNumber || cell.textLength() < 3)
            continue;
        ReadText read(cell);
        wchar_t const* text = read.chars();
        int piece = 0;
        int pieces = spacedPieces(text, &piece);
        if (pieces == 0)
            continue;
        if (spaced++ == 0) {
            spacedSample = cell.text();
            spacedValue = cell.value;
        }
        if (pieces == 2) {
            if (wordedPieces(text)) {
                FCScoredFault& f = score.add(kFCFaultGluedNumbers, kCell);
                if (f.sample.isEmpty()) {
                    f.sample = cell.text();
                    f.value = cell.value;
                }
            }
            continue;
        }
        ++groups;
        index += previous < 0 ? (piece == 0 || piece == 1) : piece == previous + 1;
        previous = piece;
    }
    // (Every spaced number is then groups: no glued fields were added.)
    if (groups >= 3 && groups == spaced && index == groups) {
        FCScoredFault& f = score.add(kFCFaultGluedNumbers, kCell * groups);
        f.sample = spacedSample;
        f.value = spacedValue;
    }
}

// The lines of one cell above a table of several, at most three.
int linesAbove(FCRawSheet const& sheet)
{
    int rows = sheet.rowCount;
    if (rows < 2)
        return 0;
    int cells[kFCHeadLines];
    int n = 0;
    int above = 0;
    int width;
    for (int k = 0; k < 3 && k < rows - 1; ++k) {
        Cell const& first = *sheet.cellAt(k, 0);
        Cell::ShortChars buffer;
        bool sepLine = k == 0 && first.kind != kFCCellEmpty && wcsncasecmp(first.textChars(buffer), L"sep=", 4) == 0;
        // A line whose one cell stands past the first column is a first row
        // of titles over an empty corner.
        if ((rowCells(sheet, k, &width) > 1 || width > 1 || isRuleRow(sheet, k)) && !sepLine)
            break;
        // One title over rows of a title and a value each is the title of
        // their values, the header a cell short (R's, for one series).
        if (k == 0 && !sepLine && rows >= 3 && commonWidth(sheet) == 2 && rowCells(sheet, 1) == 2
            && sheet.cellAt(1, 0)->kind == kFCCellText && rowHoldsNumbers(sheet, 1))
            break;
        if (!sepLine) {
            n = 0;
            for (int r = k + 1; r < rows && n < kFCHeadLines; ++r) {
                int count = rowCells(sheet, r);
                if (count > 0)
                    cells[n++] = count;
            }
            if (mode(cells, n) < 2 && !(k == 0 && textOverNumbers(sheet)))
                break;
        }
        above = k + 1;
    }
    return above;
}

} // namespace

FCEditList fcJudgeLineEdits(FCRawSheet const& sheet, wchar_t delimiter, bool whole, FCReadFacts const* facts)
{
    FCEditList edits;
    int rows = sheet.rowCount;
    int width = commonWidth(sheet);
    if (rows < 2)
        return edits;
    bool dropped[kFCHeadLines] = {};
    int limit = rows < kFCHeadLines ? rows : kFCHeadLines;

    // The first line: its titles written with another delimiter, else lines
    // of one cell above the table (of one column too: a "sep=" line, a
    // title over the title of one series).
    int top = 0;
    wchar_t other = headerDelimiter(sheet, width);
    // The first line written with the rows' delimiter.
    ZBStringW header = sheet.cellAt(0, 0)->text();
    if (other != 0)
        header.replace(other, delimiter);
    if (other == 0 || !addWritten(edits, 0, 1, header)) {
        top = linesAbove(sheet);
        if (top > 0)
            addDrop(sheet, edits, dropped, 0, top, kFCStrayAbove);
    }
    if (width < 2)
        return edits;

    // Rules, and the first line repeated.
    int first = top;
    while (first < limit && (rowCells(sheet, first) == 0 || isRuleRow(sheet, first)))
        ++first;
    for (int r = top; r < limit; ++r) {
        if (dropped[r])
            continue;
        if (isRuleRow(sheet, r))
            addDrop(sheet, edits, dropped, r, 1, kFCStrayRule);
        else if (r > first && first < limit && sameRow(sheet, r, first) && !rowHoldsNumbers(sheet, r))
            addDrop(sheet, edits, dropped, r, 1, kFCStrayRepeat);
    }

    // Empty lines: before the table, inside it, or before what follows it
    // (notes, a second table), which goes with them.
    int lastFull = -1; // the last row of two cells or more
    for (int r = 0; r < limit; ++r) {
        if (!dropped[r] && rowCells(sheet, r) >= 2)
            lastFull = r;
    }
    for (int r = 0; r < limit; ++r) {
        if (dropped[r] || rowCells(sheet, r) > 0)
            continue;
        int end = r;
        while (end < limit && rowCells(sheet, end) == 0)
            ++end;
        if (end >= limit)
            break;
        // What follows the empty lines: notes alone, or a second table whose
        // first line names its columns.
        bool notes = whole;
        for (int k = end; k < limit && notes; ++k)
            notes = dropped[k] || rowCells(sheet, k) <= 1;
        // The first line repeated (a page's top, dropped above) starts
        // none.
        bool secondTable = r > first && !dropped[end] && !rowHoldsNumbers(sheet, end) && end + 1 < limit
                           && rowHoldsNumbers(sheet, end + 1) && rowCells(sheet, end) >= 2;
        // The block of the most values is the table: where it is the one
        // below, every line above its titles goes.
        if (secondTable && facts && facts->secondTableTitles == end && !facts->secondTableEnds
            && facts->numbersInTable > facts->numbersAboveTable) {
            // The edits of the lines above go with them.
            FCEditList below;
            for (int e = 0; e < edits.count; ++e) {
                if (edits.edits[e].line == 0 || edits.edits[e].line > end + 1)
                    below.add(edits.edits[e]);
            }
            edits = FCEditList();
            addDrop(sheet, edits, dropped, 0, end, kFCStrayBlockAbove);
            for (int e = 0; e < below.count; ++e)
                edits.add(below.edits[e]);
            r = end - 1;
            continue;
        }
        if (r > first && (notes || secondTable)) {
            addDrop(sheet, edits, dropped, r, -1, notes ? kFCStrayNote : kFCStraySecondTable);
            break;
        }
        addDrop(sheet, edits, dropped, r, end - r, kFCStrayEmpty);
        r = end - 1;
    }

    // Notes below the table: its last lines of one cell of words.
    int below = lastFull + 1;
    while (below < limit && dropped[below])
        ++below;
    if (whole && lastFull >= 0 && below < limit) {
        bool notes = true;
        for (int r = below; r < limit && notes; ++r)
            notes = dropped[r] || rowCells(sheet, r) == 0 || isNoteRow(sheet, r);
        if (notes)
            addDrop(sheet, edits, dropped, below, -1, kFCStrayNote);
    }

    // Lines of words below the table's last line of numbers, each of two
    // cells or more and no number (a source, a date of update): the
    // table's values end above them.
    int lastNumbers = -1;
    for (int r = 0; r < limit; ++r) {
        if (!dropped[r] && rowHoldsNumbers(sheet, r))
            lastNumbers = r;
    }
    // Words past the first cell of row r (missing values' marks aside).
    auto wordsPast = [&sheet](int r) {
        for (int c = 1; c < sheet.storedCells(r); ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            Cell::ShortChars buffer;
            if (cell.kind == kFCCellText && !FCRawSheetParser::isMissingMark(cell.textChars(buffer)))
                return true;
        }
        return false;
    };
    if (whole && lastNumbers > first && lastNumbers + 1 < limit && !dropped[lastNumbers + 1]) {
        bool words = true;
        for (int r = lastNumbers + 1; r < limit && words; ++r)
            words = dropped[r] || rowCells(sheet, r) == 0 || wordsPast(r);
        if (words)
            addDrop(sheet, edits, dropped, lastNumbers + 1, -1, kFCStrayWordsBelow);
    }

    // A second line of titles: the line after the first one kept holds
    // texts alone, where the lines below hold numbers.
    auto kept = [&](int r) {
        while (r < limit && (dropped[r] || rowCells(sheet, r) == 0))
            ++r;
        return r;
    };
    int a = kept(0);
    int b = kept(a + 1);
    if (b + 1 < limit && rowCells(sheet, b) >= 1 && !rowHoldsNumbers(sheet, b) && rowHoldsNumbers(sheet, b + 1)
        && (sheet.cellAt(a, 0)->kind == kFCCellEmpty || sheet.cellAt(a, 0)->kind == kFCCellText)) {
        // Texts that name columns: one at least beside the first column
        // that is no missing value's mark (a row of its own with its values
        // missing names nothing).
        bool texts = true;
        bool named = false;
        for (int c = 0; c < sheet.storedCells(b) && texts; ++c) {
            Cell const& cell = *sheet.cellAt(b, c);
            texts = cell.kind != kFCCellDate;
            Cell::ShortChars buffer;
            named |= c > 0 && cell.kind == kFCCellText && !FCRawSheetParser::isMissingMark(cell.textChars(buffer));
        }
        if (texts && named && rowCells(sheet, a) >= 2) {
            if (delimiter == L' ')
                addDrop(sheet, edits, dropped, b, 1, kFCStrayRepeat);
            else
                addWritten(edits, a, b - a + 1, joinedTitles(sheet, a, b, delimiter));
        }
    }
    return edits;
}

FCEditList fcJudgeFieldEdits(FCRawSheet const& sheet, FCHeadForm const& form)
{
    FCEditList edits;
    int columns = sheet.columnCount;
    if (sheet.rowCount < 1 || columns < 2)
        return edits;
    // Empty columns inside the table, the last first, as the lines read
    // before the delimiters at their ends go.
    int firstFull = 0;
    while (firstFull < columns && emptyColumn(sheet, form, firstFull))
        ++firstFull;
    int lastFull = columns - 1;
    while (lastFull > firstFull && emptyColumn(sheet, form, lastFull))
        --lastFull;
    for (int c = lastFull - 1; c > firstFull; --c) {
        if (emptyColumn(sheet, form, c))
            edits.add(kFCEditDropColumn, c + 1);
    }
    if (firstFull > 0)
        edits.add(kFCEditDropFirstField);
    // A corner shows no line's end: every line of the whole text ends with
    // a delimiter.
    FCReadFacts const& facts = *form.facts;
    bool emptyEnds = facts.fullLines > 0 && facts.emptyEndLines == facts.fullLines;
    if ((lastFull < columns - 1 && !form.cut) || (form.cut && emptyEnds))
        edits.add(kFCEditDropLastField);
    if (edits.count > 0 || sheet.rowCount < 2)
        return edits;
    // A column that numbers the lines before the columns the first line
    // names: a data frame's index (pandas counts from 0 under an empty
    // corner; R from 1 under the corner "" it writes, or in the frame it
    // prints, read at runs of spaces), or numbers before the column of the
    // lines' titles.
    Cell const& corner = *sheet.cellAt(0, 0);
    Cell::ShortChars cornerBuffer;
    bool quotedCorner = corner.kind == kFCCellText && wcscmp(corner.textChars(cornerBuffer), L"\"\"") == 0;
    bool emptyCorner = corner.kind == kFCCellEmpty || quotedCorner;
    double first = 0;
    int counted = columnIndex(sheet, 0, &first);
    // The index numbers the lines before a column of their names (texts or
    // dates); before a column of numbers only where R wrote the corner "",
    // a frame was printed with spaces, or the chart draws X values and
    // names no category: elsewhere a column of whole numbers from 0 under
    // an empty corner names the categories (the hours of a day).
    // A column of names; under the empty corner of a data frame's index,
    // of whole numbers that count in steps of one too (years).
    double steps[kMostNumbers];
    int stepped = 0;
    bool titles = labelColumn(sheet, 1)
                  || (emptyCorner && lineNumbers(sheet, false, 1, 1, sheet.rowCount, steps, &stepped) && stepped >= 3
                      && evenStep(steps, stepped) == 1);
    // Only where the first column of every line of a value after the first
    // full one numbers the lines in steps of one may it be an index.
    bool indexLines = facts.belowLines > 0 && facts.indexLines == facts.belowLines - 1;
    bool index = (form.whole || indexLines) && counted >= 1 && columns >= 3 && corner.kind != kFCCellNumber
                 && sheet.cellAt(0, 1)->kind == kFCCellText
                 && ((titles && (counted >= 2 || (emptyCorner && first == 0) || (quotedCorner && first == 1)))
                     || (counted >= 2 && (quotedCorner || (emptyCorner && (form.spaces || form.pairs)))));
    if (index) {
        edits.add(FCTextEdit{kFCEditDropColumn, 0, 0, 1, kFCColumnOfNumbers, corner.text()});
        return edits;
    }
    // The first row's width, and numbers split at the spaces between their
    // groups.
    int header = headerEdit(sheet, form);
    if (header != kFCEditNone)
        edits.add(header, 0, header == kFCEditDropHeaderCell ? corner.text() : ZBStringW());
    return edits;
}

FCEditList fcJudgeColumnEdits(FCRawSheet const& sheet, FCChartTakes const& takes)
{
    FCEditList edits;
    if (takes.stock)
        stockEdits(sheet, edits);
    // An XY chart: a first row of titles over columns of numbers alone, the
    // first of them the X values the others share.
    int columns = sheet.columnCount;
    if (takes.plotType != kFCPlotXY || columns < 3 || sheet.rowCount < 3)
        return edits;
    double values[kMostNumbers];
    int n;
    double size;
    for (int c = 0; c < columns; ++c) {
        if (sheet.cellAt(0, c)->kind != kFCCellText || !columnValues(sheet, c, values, &n, &size))
            return edits;
    }
    edits.add(kFCEditShareX, 0, sheet.cellAt(0, 0)->text());
    return edits;
}

FCReadingScore fcJudgeScoreHead(FCRawSheet const& sheet, FCHeadForm const& form)
{
    FCReadingScore score;
    int rows = sheet.rowCount;
    int columns = sheet.columnCount;
    if (rows == 0 || columns == 0)
        return score;
    FCEditList const lineEdits = fcJudgeLineEdits(sheet, L';', form.whole, form.facts);
    int width = commonWidth(sheet);
    int weightOfLine = kCell * (width > columns ? width : columns);
    for (int e = 0; e < lineEdits.count; ++e) {
        FCTextEdit const& edit = lineEdits.edits[e];
        int lines = edit.count < 0 ? rows - (edit.line - 1) : edit.count;
        if (edit.kind == kFCEditReplaceLines) {
            // A first line of another delimiter, or a second line of titles.
            bool header = edit.count == 1;
            score.addLines(header ? kFCFaultHeaderDelimiter : kFCFaultSecondHeader, weightOfLine, edit.count, edit.line,
                           0, header ? sheet.cellAt(0, 0)->text() : edit.text);
            continue;
        }
        if (edit.reason == kFCStrayAbove) {
            FCScoredFault& f = score.add(kFCFaultLineAbove, kCell * columns * lines);
            f.sample = sheet.cellAt(0, 0)->text();
            f.count = lines;
            continue;
        }
        score.addLines(edit.reason == kFCStrayEmpty ? kFCFaultEmptyLines : kFCFaultStrayLines,
                       weightOfLine * (lines > 0 ? lines : 1), lines, edit.line, edit.reason, edit.text);
    }

    // The fields' faults: empty columns, an index column, the first row's
    // width.
    FCEditList const fieldEdits = fcJudgeFieldEdits(sheet, form);
    for (int e = 0; e < fieldEdits.count; ++e) {
        FCTextEdit const& edit = fieldEdits.edits[e];
        switch (edit.kind) {
        case kFCEditDropFirstField:
        case kFCEditDropLastField:
            score.add(edit.kind == kFCEditDropFirstField ? kFCFaultStartDelimiter : kFCFaultEndDelimiter, kCell * rows);
            break;
        case kFCEditDropColumn: {
            bool index = !edit.text.isEmpty() || edit.column == 1;
            score.add(index ? kFCFaultIndexColumn : kFCFaultEmptyColumn, kCell * rows).line = edit.column;
            break;
        }
        case kFCEditShiftHeader:
        case kFCEditGlueGroups: // groups of thousands read as fields make the rows a cell longer than the first
        case kFCEditDropHeaderCell: {
            int fault = edit.kind == kFCEditDropHeaderCell ? kFCFaultLongHeader : kFCFaultShortHeader;
            score.add(fault, kCell * width).sample = sheet.cellAt(0, 0)->text();
            break;
        }
        default:
            break;
        }
    }

    // Cells of rules or bars alone in lines that are more than a rule (the
    // cells that hold another reading's delimiter are the facts' own).
    for (int r = 0; r < rows; ++r) {
        bool ruleRow = isRuleRow(sheet, r);
        for (int c = 0; c < sheet.storedCells(r) && !ruleRow; ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            if (cell.textIsEmpty() || cell.kind == kFCCellNumber)
                continue;
            Cell::ShortChars buffer;
            wchar_t const* text = cell.textChars(buffer);
            // A lone dash is a missing value's mark, not a rule.
            int rules = FCRawSheet::ruleCharacters(text);
            if ((rules >= 2 || (rules == 1 && (text[0] == L'|' || text[0] == L'+')))
                && FCRawSheet::heldCharacters(text, cell.textLength()) == 0)
                score.add(kFCFaultHeldDelimiters, kCell);
        }
    }

    // A table of one column whose lines hold fields apart by spaces: numbers
    // whose pieces are fields with a word between them ("0  Jan  981.00"),
    // and thousands groups whose first pieces count the lines (1 500, 2 300,
    // 3 100: a column that numbers the lines glued to the values beside
    // it). A line with a delimiter of its own reads its groups whole.
    if (columns == 1)
        gluedPieces(sheet, score);
    return score;
}

bool fcJudgeLabelLine(FCRawSheet const& sheet, bool row, int from, int to, int lines)
{
    // A head left without lines (every line a rule the reading drops) has
    // no first line to read.
    if (lines < 1 || to <= from)
        return false;
    if (dateLine(sheet, row, from, to) >= 2)
        return true;
    double values[kMostNumbers];
    int n = 0;
    double size = 0;
    if (!lineNumbers(sheet, row, 0, from, to, values, &n) || !isSequence(values, n, &size))
        return false;
    // Evenly stepped, three or more: names whatever the lines beside it.
    if (n >= 3 && evenStep(values, n) != 0)
        return true;
    // Close together for their size: unlike the lines beside it, one of
    // which is no such sequence or is of another size.
    bool beside = false;
    bool unlike = false;
    for (int line = 1; line < lines && line < 4; ++line) {
        double others[kMostNumbers];
        int m = 0;
        int numbers = 0;
        for (int p = from; p < to; ++p)
            numbers += lineCell(sheet, row, line, p).kind == kFCCellNumber;
        if (numbers == 0)
            continue;
        beside = true;
        double otherSize = 0;
        bool sequence = lineNumbers(sheet, row, line, from, to, others, &m) && isSequence(others, m, &otherSize);
        unlike = unlike || !sequence || size >= otherSize * 10 || otherSize >= size * 10;
    }
    return beside && unlike;
}

bool fcJudgeLoneYear(FCRawSheet const& sheet, bool row, int from, int to)
{
    if (sheet.rowCount < 2 || sheet.columnCount < 2 || sheet.cellAt(0, 0)->kind != kFCCellText)
        return false;
    int numbers = 0;
    double year = 0;
    for (int p = from; p < to; ++p) {
        Cell const& cell = lineCell(sheet, row, 0, p);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (cell.kind != kFCCellNumber || formOf(cell, sheet.parser) != kFormPlain)
            return false;
        year = cell.value;
        ++numbers;
    }
    return numbers == 1 && year == std::floor(year) && year >= 1900 && year <= 2100;
}

namespace {

// The days of a stock chart of four lines in the view that break their
// own high and low, with the lines that hold every day's highest and
// lowest price.
int brokenDays(FCReadingView const& view, int* highLine, int* lowLine)
{
    FCRawSheet const& sheet = *view.sheet;
    int firstLine = view.inRows ? (view.titleRow ? 1 : 0) : (view.titleColumn ? 1 : 0);
    int firstDay = view.inRows ? (view.titleColumn ? 1 : 0) : (view.titleRow ? 1 : 0);
    int days = view.inRows ? sheet.columnCount : sheet.rowCount;
    *highLine = *lowLine = -1;
    // The four lines of prices must stand in the head: a table of more
    // lines than the head holds is judged on those it holds.
    if ((view.inRows ? sheet.rowCount : sheet.columnCount) - firstLine < 4)
        return 0;
    int broken = 0;
    bool highs[4] = {true, true, true, true};
    bool lows[4] = {true, true, true, true};
    int counted = 0;
    for (int day = firstDay; day < days; ++day) {
        double v[4];
        bool whole = true;
        for (int i = 0; i < 4 && whole; ++i) {
            Cell const& cell = lineCell(sheet, view.inRows, firstLine + i, day);
            whole = cell.kind == kFCCellNumber;
            v[i] = cell.value;
        }
        if (!whole)
            continue;
        ++counted;
        double high = std::fmax(std::fmax(v[0], v[1]), std::fmax(v[2], v[3]));
        double low = std::fmin(std::fmin(v[0], v[1]), std::fmin(v[2], v[3]));
        for (int i = 0; i < 4; ++i) {
            highs[i] = highs[i] && v[i] == high;
            lows[i] = lows[i] && v[i] == low;
        }
        if (v[1] != high || v[2] != low)
            ++broken;
    }
    for (int i = 0; i < 4 && counted > 0; ++i) {
        if (highs[i] && *highLine < 0)
            *highLine = i;
        if (lows[i] && *lowLine < 0 && i != *highLine)
            *lowLine = i;
    }
    return broken;
}

// Whether the first line (row 0 when row, else column 0) at positions
// [from, to) holds titles of the lines across it, judged against the lines
// beside it (up to three): cells in words or written as labels (ranges,
// bounds, numbers that go on in words) over values that are not so
// written.
bool isTitleLine(FCRawSheet const& sheet, bool row, int from, int to, int lines, ZBStringW* sample)
{
    if (lines < 2 || to <= from)
        return false;
    FCRawSheetParser const& parser = sheet.parser;
    int titles = 0;
    int values = 0;
    ZBStringW first;
    for (int p = from; p < to; ++p) {
        Cell const& cell = lineCell(sheet, row, 0, p);
        if (cell.kind == kFCCellEmpty)
            continue;
        bool numbers = false;
        bool dates = false;
        bool sameForm = false;
        Form form = formOf(cell, parser);
        for (int line = 1; line < lines && line < 4; ++line) {
            Cell const& beside = lineCell(sheet, row, line, p);
            numbers |= beside.kind == kFCCellNumber || beside.kind == kFCCellDate;
            dates |= beside.kind == kFCCellDate;
            if (beside.kind == kFCCellNumber)
                sameForm |= formOf(beside, parser) == form;
        }
        if (!numbers)
            continue;
        bool title = form == kFormText || (form == kFormDate && !dates)
                     || ((form == kFormWords || form == kFormRange) && !sameForm);
        if (title) {
            ++titles;
            if (first.isEmpty())
                first = cell.text();
        } else {
            ++values;
        }
    }
    *sample = first;
    return titles > values;
}

// Whether a sheet is a table of records: a first row of names (texts, two
// or more) over columns of numbers alone.
bool recordsTable(FCRawSheet const& sheet)
{
    if (sheet.rowCount < 2 || sheet.columnCount < 2)
        return false;
    int names = 0;
    for (int c = 0; c < sheet.columnCount; ++c) {
        int32_t kind = sheet.cellAt(0, c)->kind;
        if (kind == kFCCellNumber || kind == kFCCellDate)
            return false;
        names += kind == kFCCellText;
    }
    if (names < 2)
        return false;
    for (int r = 1; r < sheet.rowCount; ++r) {
        for (int c = 0; c < sheet.storedCells(r); ++c) {
            int32_t kind = sheet.cellAt(r, c)->kind;
            if (kind != kFCCellNumber && kind != kFCCellEmpty)
                return false;
        }
    }
    return true;
}

// The number cells of a first line read as titles, where they are values:
// their count, the first one to *sample. Where the chart draws no names of
// that line (the categories of an XY or bubble chart: unnamed), every
// number of it is a value lost, whatever its form, unless the line holds a
// name, and a line of labels (which may number the points) weighs as one;
// elsewhere 0 where the line holds anything but numbers written as
// numbers, or is a line of labels, which reads both ways.
int valuesAsTitles(FCRawSheet const& sheet, bool row, int from, int to, int lines, bool unnamed, ZBStringW* sample)
{
    if (to <= from)
        return 0;
    int numbers = 0;
    for (int p = from; p < to; ++p) {
        Cell const& cell = lineCell(sheet, row, 0, p);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (cell.kind != kFCCellNumber)
            return 0;
        Form form = formOf(cell, sheet.parser);
        if (!unnamed && form != kFormPlain && form != kFormSigned && form != kFormPercent)
            return 0;
        if (numbers++ == 0)
            *sample = cell.text();
    }
    if (numbers == 0 || !fcJudgeLabelLine(sheet, row, from, to, lines))
        return numbers;
    return unnamed ? 1 : 0;
}

// The faults of the cells where values stand, from the facts of a reading
// (past the title lines the flags give), whatever the orientation: words,
// missing values' marks aside, numbers read in part or with marks passed
// over, dates written with dots, split quotes, a pie's negative values.
// The table's rows weigh a table without values; the marks before three
// digits are judged against the reading's separators by what the whole
// numbers of their series make of them (FCReadFacts::rowsForThousands).
// The magnitudes of numbers are compared within one quantity only: the
// lines across a first column or row of periods (FCReadFacts::
// columnPeriods), else the series the reading reads.
// A format other than the run's counts the cells of the title lines it
// reads in part or against their form too. Added to score, whose evidence
// of a fault stands.
void scoreFacts(FCReadingView const& view, FCChartTakes const& takes, FCReadingScore& score)
{
    FCReadFacts const& facts = *view.facts;
    bool titleRow = view.titleRow, titleColumn = view.titleColumn;
    bool hasX = !fcPlotTypeHasCategories(takes.plotType);
    auto cells = [&](int fact) { return facts.cells[fact].cells(titleRow, titleColumn); };
    // The first cell of the facts given, line by line.
    auto firstOf = [&](int a, int b) {
        FCFactCell const* x = facts.cells[a].firstCell(titleRow, titleColumn);
        FCFactCell const* y = b >= 0 ? facts.cells[b].firstCell(titleRow, titleColumn) : nullptr;
        if (!x || (y && (y->line < x->line || (y->line == x->line && y->column < x->column))))
            return y;
        return x;
    };
    // A fault of n cells, shown by the first one (read as a text, or as a
    // number: textSample).
    auto add = [&](int fault, int64_t weight, int64_t n, FCFactCell const* first, bool textSample) -> FCScoredFault& {
        FCScoredFault& f = score.add(fault, weight);
        f.count += n;
        if (first && f.sample.isEmpty()) {
            f.sample = first->text;
            f.value = first->value;
            f.line = first->line + 1;
            f.column = first->column + 1;
        }
        f.textSample = textSample;
        return f;
    };
    // A fault of the cells where values stand; with titles, of the title
    // lines' cells too. Null where no cell shows it.
    auto cellFault = [&](int fault, int fact, bool titles = false) -> FCScoredFault* {
        bool row = titleRow && !titles, column = titleColumn && !titles;
        int64_t n = facts.cells[fact].cells(row, column);
        return n > 0 ? &add(fault, kCell * n, n, facts.cells[fact].firstCell(row, column), false) : nullptr;
    };

    // Words where values stand: a date counts its days, a value only on an
    // axis of time, which the chart's values have not (an XY chart's X
    // values have).
    int64_t words = cells(kFCFactWord) + (hasX ? 0 : cells(kFCFactDate));
    int64_t numbers = cells(kFCFactNumber) + (hasX ? cells(kFCFactDate) : 0);
    int64_t lines = view.rows > 1 ? view.rows : 1;
    FCFactCell const* firstWord = firstOf(kFCFactWord, hasX ? -1 : kFCFactDate);
    // A reading of no values: the numbers it reads as names are lost too.
    if (words + numbers == 0)
        score.add(kFCFaultTitlesOnly, 2 * kCell * lines + kCell * facts.cells[kFCFactNumber].cells(false, false));
    else if (numbers == 0)
        add(kFCFaultWordValues, 2 * kCell * lines, words, firstWord, true);
    else if (words > 0)
        add(kFCFaultWordCells, kCell * words, words, firstWord, true);

    // Lines of words and no number among lines of values: series (or
    // categories) of no value, each one a fault, whatever the other cells.
    if (numbers > 0 && facts.wordLines > 0)
        score.addLines(kFCFaultWordLines, kCell * facts.wordLines, facts.wordLines, facts.wordLineAt[0] + 1, 0,
                       facts.wordLineText);

    if (fcIsPiePlotType(takes.plotType))
        cellFault(kFCFaultNegativeSlices, kFCFactNegative);
    cellFault(kFCFaultDottedDates, kFCFactDottedDate);
    cellFault(kFCFaultCutNumbers, kFCFactCut, view.otherFormat);
    cellFault(kFCFaultPartCells, kFCFactPartial, view.otherFormat);
    cellFault(kFCFaultLooseMarks, kFCFactLooseMark, view.otherFormat);
    cellFault(kFCFaultGluedNumbers, kFCFactLooseSpace);

    // Quotes split at a delimiter, wherever they stand.
    if (FCScoredFault* f = cellFault(kFCFaultSplitQuotes, kFCFactSplitQuote, true)) {
        f->textSample = true;
        f->sampleEnd = facts.cells[kFCFactSplitQuote].firstCell(false, false)->closing;
    }

    // Cells that hold another reading's delimiter: fields glued into one.
    score.add(kFCFaultHeldDelimiters, kCell * facts.heldCharacters);

    // Numbers of a comma text split at the commas between their thousands.
    if (facts.splitLines > 0) {
        FCScoredFault& f = score.add(kFCFaultSplitThousands, kCell * facts.splitLines);
        f.line = facts.firstSplit + 1;
        f.count = facts.splitLines;
        f.sample = facts.splitText;
        f.textSample = true;
    }

    // Lines wider than the table's: the cells after its width shift.
    int32_t wideFirst = -1, wideWidth = 0;
    ZBStringW wideText;
    int64_t wide = facts.wideLines(&wideFirst, &wideWidth, &wideText);
    if (wide > 0) {
        int32_t table = facts.tableWidth();
        FCScoredFault& f = score.add(kFCFaultWideLines, kCell * wide * (wideWidth - table));
        f.line = wideFirst + 1;
        f.column = table;
        f.count = wide;
        f.sample = wideText;
        f.value = wideWidth;
        f.textSample = true;
    }

    // Marks before three digits read against what the whole numbers of
    // their quantity make of them: a line across a first column or row of
    // periods, else a series as the reading reads them, so that only its
    // own numbers tell thousands from decimals (a row of small counts
    // beside a column of sales says nothing of the sales). A likeness: it
    // orders the readings left and names them, and rules none out.
    int64_t three = cells(kFCFactThree);
    FCFactCell const* marked = facts.cells[kFCFactThree].firstCell(titleRow, titleColumn);
    if (three > 0 && marked) {
        // The parser drops the thousands separator first; a point that
        // separates nothing is still read as the decimal point.
        wchar_t mark = static_cast<wchar_t>(marked->what);
        bool asThousands = mark == view.sheet->parser.thousandsSeparator;
        bool asDecimals = !asThousands && (mark == view.sheet->parser.decimalSeparator || mark == L'.');
        bool columnOfPeriods = facts.columnPeriods > 0 && facts.columnOthers == 0;
        bool rowOfPeriods = facts.rowPeriods > 0 && facts.rowOthers == 0;
        bool quantityRows = columnOfPeriods != rowOfPeriods ? rowOfPeriods : view.inRows;
        int64_t thousandLines = quantityRows ? facts.rowsForThousands : facts.columnsForThousands;
        int64_t decimalLines = quantityRows ? facts.rowsForDecimals : facts.columnsForDecimals;
        bool forThousands = thousandLines > 0 && decimalLines == 0;
        bool forDecimals = decimalLines > 0 && thousandLines == 0;
        if (asDecimals && forThousands)
            add(kFCFaultGroupsAsDecimals, kCell * three, three, marked, false);
        else if (asThousands && forDecimals)
            add(kFCFaultDecimalsAsGroups, kCell * three, three, marked, false);
    }
}

} // namespace

FCReadingScore fcJudgeScoreView(FCReadingView const& view, FCChartTakes const& takes, FCReadingScore const& head)
{
    FCRawSheet const& sheet = *view.sheet;
    FCReadingScore score = head;
    int rows = sheet.rowCount;
    int columns = sheet.columnCount;
    if (rows == 0 || columns == 0)
        return score;
    int r0 = view.titleRow ? 1 : 0;
    int c0 = view.titleColumn ? 1 : 0;

    bool hasX = false, hasSize = false;
    fcGetPlotValueKinds(takes.plotType, &hasX, &hasSize);

    // The cells where values stand.
    scoreFacts(view, takes, score);

    // A first line (row 0 where row, else column 0) of titles read as
    // values, or of values read as titles (not a line of labels, which
    // reads both ways). A first line of labels where the series' titles
    // stand, read as values, gives every series a label for its first
    // value: the line names the series. (Where the categories' names
    // stand, it reads both ways.)
    for (bool row : {true, false}) {
        bool titled = row ? view.titleRow : view.titleColumn;
        int32_t given = row ? view.givenRow : view.givenColumn;
        int from = row ? c0 : r0;
        int to = row ? columns : rows;
        int lines = row ? rows : columns;
        bool seriesTitles = row != view.inRows; // the line where the series' titles stand
        ZBStringW sample;
        if (!hasX && !titled && seriesTitles && given != 0 && fcJudgeLabelLine(sheet, row, from, to, lines)) {
            FCScoredFault& f = score.add(row ? kFCFaultTitleRow : kFCFaultTitleColumn, kCell * (to - from));
            f.sample = lineCell(sheet, row, 0, from).text();
        } else if (!titled && isTitleLine(sheet, row, from, to, lines, &sample)) {
            int cells = 0;
            for (int p = from; p < to; ++p)
                cells += lineCell(sheet, row, 0, p).kind != kFCCellEmpty;
            score.add(row ? kFCFaultTitleRow : kFCFaultTitleColumn, kCell * (cells > 0 ? cells : 1)).sample = sample;
        } else if (titled && given != 1) {
            bool unnamed = hasX && !seriesTitles;
            int64_t cells = valuesAsTitles(sheet, row, from, to, lines, unnamed, &sample);
            // Values lost: every number of the whole line.
            if (cells > 1 && unnamed)
                cells = std::max(cells, view.facts->cells[kFCFactNumber].count[row ? kFCPlaceRow : kFCPlaceColumn]);
            if (cells > 0)
                score.add(row ? kFCFaultValueRow : kFCFaultValueColumn, kCell * cells).sample = sample;
        }
        // A line of dates where the series' titles stand: a series of its
        // own for every date, where the dates name the categories (an axis
        // of time) read the other way round.
        int dates = !hasX && titled && seriesTitles ? dateLine(sheet, row, from, to) : 0;
        if (dates >= 2)
            score.add(kFCFaultDateSeries, kCell * dates).sample = lineCell(sheet, row, 0, from).text();
    }

    // What the chart kind takes: series of many values, whole series of
    // an XY or bubble chart, the four prices of a stock day.
    int seriesLines = view.inRows ? view.rows - r0 : view.columns - c0;
    int categories = view.inRows ? view.columns - c0 : view.rows - r0;
    score.series = seriesLines;
    score.categories = categories;
    bool area = takes.plotType == kFCPlotArea && !takes.areaOption;
    // A stock table of one day is a chart of one day: its lines are the
    // prices, counted on their own.
    bool many = fcIsPiePlotType(takes.plotType) || (takes.plotType == kFCPlotLine && !takes.stock) || area || hasX;
    if (seriesLines >= 2 && categories == 1) {
        if (many)
            score.add(kFCFaultOneValue, kCell * seriesLines).count = seriesLines;
        else
            score.secondary += seriesLines;
    } else if (area && seriesLines == 1 && categories == 1) {
        score.add(kFCFaultOneCategory, kCell);
    }
    int perSeries = fcLinesPerSeries(takes.plotType);
    // The series of an XY or bubble chart are named by their X lines; a
    // reading whose lines have no titles reads numbers where they stand.
    if (perSeries > 1 && seriesLines >= perSeries && !(view.inRows ? view.titleColumn : view.titleRow))
        score.add(kFCFaultUntitledPairs, kCell * seriesLines);
    // Records (a first row of names over columns of numbers) read with the
    // series in rows: every row a line of values, whatever their number.
    if (perSeries > 1 && view.inRows && recordsTable(sheet)) {
        FCScoredFault& f = score.add(kFCFaultRecordsAcross, kCell * (view.rows > 1 ? view.rows : 2));
        f.sample = sheet.cellAt(0, 0)->text();
        f.count = sheet.columnCount;
    }
    if (perSeries > 1 && seriesLines % perSeries != 0 && !(!hasSize && seriesLines < perSeries)) {
        // Every point of the last series is drawn where it does not stand.
        score.add(kFCFaultLoneLines, kCell * (categories > 2 ? categories : 2)).count = seriesLines;
    }
    if (takes.stock && seriesLines >= 1 && seriesLines != 4) {
        // Every day opens or closes at another price.
        int off = seriesLines > 4 ? seriesLines - 4 : 4 - seriesLines;
        score.add(kFCFaultStockSeries, kCell * off * (categories > 1 ? categories : 1)).count = seriesLines;
    }
    if (takes.stock && seriesLines == 4) {
        int broken = brokenDays(view, &score.highLine, &score.lowLine);
        if (broken > 0)
            score.add(kFCFaultStockOrder, kCell * broken).count = broken;
    }
    return score;
}
