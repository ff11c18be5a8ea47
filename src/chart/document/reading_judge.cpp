// The judge of a table's reading: every reading of the text's head scored
// by the same properties of a table, the run's own reading against its
// alternatives.
#include "chart/document/reading_judge.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "chart/document/raw_sheet.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"

namespace {

typedef FCRawSheet::Cell Cell;

// The weight of one cell (or line) a fault touches. The readings of one
// text are compared by the sum, so that a fault counts by how much of the
// table it spoils.
constexpr int kCell = 4;

// Faults the scoring keeps beside the reported ones: cells where values
// stand that hold words, which count as 0 (a table may hold a few, so they
// alone are no fault worth a word, but a reading that makes fewer of them
// is the better one).
constexpr int kFaultWordCells = kFCFaultCount;
// Cells that hold a delimiter of another reading between their words (a
// line of fields read whole, or read at the wrong delimiter), and commas
// other than between digits.
constexpr int kFaultHeldDelimiters = kFCFaultCount + 1;
// An XY or bubble chart's lines read without a line of titles.
constexpr int kFaultUntitledPairs = kFCFaultCount + 2;
constexpr int kScoredFaults = kFCFaultCount + 3;

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

wchar_t const* textOf(Cell const& cell, Cell::ShortChars buffer)
{
    return cell.textChars(buffer);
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
// two or four, then the end or white space. The parser reads it as a
// number: a dot is the decimal separator and never a date separator.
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

// Whether a number's text holds a mark between two digits that the parser
// does not read as what it is: a comma, dot or apostrophe that is neither
// separator (the number ends at it), a second decimal separator, or a
// thousands separator not followed by a group of three digits (or after
// more than three digits).
bool isCutNumber(wchar_t const* text, FCRawSheetParser const& parser)
{
    bool decimal = false;
    int run = 0; // digits right before p
    for (wchar_t const* p = text; *p; ++p) {
        if (isDigit(*p)) {
            ++run;
            continue;
        }
        wchar_t c = *p;
        bool between = run > 0 && isDigit(p[1]);
        if (between && (c == L',' || c == L'.' || c == L'\'')) {
            if (c == parser.thousandsSeparator) {
                if (decimal || !digitRun(p + 1, 3, 3) || (run > 3 && p - run == text))
                    return true;
                int before = 0;
                while (p - before > text && isDigit(p[-before - 1]))
                    ++before;
                if (before > 3)
                    return true;
            } else if (c == parser.decimalSeparator) {
                if (decimal)
                    return true;
                decimal = true;
            } else {
                return true;
            }
        }
        run = 0;
    }
    return false;
}

// The commas, points and apostrophes a text holds between two digits.
int separatorMarks(wchar_t const* text)
{
    int marks = 0;
    for (wchar_t const* p = text; *p; ++p) {
        if ((*p == L',' || *p == L'.' || *p == L'\'') && p > text && isDigit(p[-1]) && isDigit(p[1]))
            ++marks;
    }
    return marks;
}

// The semicolons, tabs and bars a text holds, and the commas between two
// other characters that do not stand between two digits: fields of another
// reading glued into one, or a delimiter that ends or starts every line
// left on a field.
int heldDelimiters(wchar_t const* text, int length)
{
    int held = 0;
    for (int i = 0; i < length; ++i) {
        wchar_t c = text[i];
        if (c == L';' || c == L'\t' || c == L'|')
            ++held;
        else if (c == L',' && i > 0 && i + 1 < length && !(isDigit(text[i - 1]) && isDigit(text[i + 1])))
            ++held;
    }
    return held;
}

// How the pieces of a number's text between spaces stand: 0 no space
// between digits; 1 the thousands groups of one number ("1 500", "12 345.5":
// one to three digits, then groups of three); 2 anything else ("1.5 1500",
// "1 2"), numbers glued into one.
int spacedPieces(wchar_t const* text, int* firstPiece)
{
    wchar_t const* p = text;
    while (*p == L' ')
        ++p;
    if (*p == L'+' || *p == L'-')
        ++p;
    wchar_t const* first = p;
    while (isDigit(*p))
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
        wchar_t const* start = p;
        while (isDigit(*p))
            ++p;
        if (p == start)
            return pieces > 1 ? (groups ? 1 : 2) : 0;
        ++pieces;
        groups = groups && p - start == 3;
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
    Cell::ShortChars buffer;
    wchar_t const* text = textOf(cell, buffer);
    if (isWrittenNumber(text, parser))
        return text[0] == L'+' ? kFormSigned : kFormPlain;
    wchar_t const* p = text;
    if (*p == L'<' || *p == L'>' || *p == 0x2264 || *p == 0x2265)
        return kFormRange;
    while (*p && !isDigit(*p))
        ++p;
    while (isDigit(*p) || *p == parser.decimalSeparator || *p == parser.thousandsSeparator || *p == L' ')
        ++p;
    if (*p == L'%')
        return kFormPercent;
    if (*p == L'+' && p[1] == 0)
        return kFormRange;
    if ((*p == L'-' || *p == 0x2013) && isDigit(p[1]))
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

// The numbers of a line's cells at positions [from, to): false when a
// non-empty cell is no whole number or fewer than least cells hold one.
bool wholeNumbers(FCRawSheet const& sheet, bool row, int line, int from, int to, int least, double* first,
                  double* step, int* count)
{
    int n = 0;
    double previous = 0;
    bool even = true;
    for (int p = from; p < to; ++p) {
        Cell const& cell = lineCell(sheet, row, line, p);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (cell.kind != kFCCellNumber || cell.value != std::floor(cell.value) || std::fabs(cell.value) > 1e9)
            return false;
        if (n == 0)
            *first = cell.value;
        else if (n == 1)
            *step = cell.value - previous;
        else
            even = even && cell.value - previous == *step;
        previous = cell.value;
        ++n;
    }
    *count = n;
    return n >= least && even && (n < 2 || *step != 0);
}

// Whether a first line is a line of numbers that name the lines across it
// rather than values: an index counted from 0 or 1, years in a steady
// step, offsets written with their plus sign, steps written in percent
// over values that are not, or one year ten times the values beside it;
// and the line beside it is no such run.
bool isNumberHeader(FCRawSheet const& sheet, FCRawSheetParser const& parser, bool row, int from, int to,
                    int lines, int line = 0)
{
    double first = 0, step = 0;
    int n = 0;
    if (!wholeNumbers(sheet, row, line, from, to, 1, &first, &step, &n))
        return false;
    bool years = first >= 1800 && first <= 2200 && first + step * (n - 1) <= 2200;
    if (n == 1) {
        // One year stands apart from the values beside it only by its size.
        if (!years)
            return false;
        double largest = 0;
        bool any = false;
        for (int beside = line + 1; beside < lines && beside < line + 4; ++beside) {
            for (int p = from; p < to; ++p) {
                Cell const& cell = lineCell(sheet, row, beside, p);
                if (cell.kind == kFCCellNumber) {
                    largest = std::fmax(largest, std::fabs(cell.value));
                    any = true;
                }
            }
        }
        return any && largest * 10 <= first;
    }
    bool plus = false;
    bool percent = true;
    for (int p = from; p < to; ++p) {
        Cell const& cell = lineCell(sheet, row, line, p);
        if (cell.kind == kFCCellEmpty)
            continue;
        Form form = formOf(cell, parser);
        plus |= form == kFormSigned;
        percent = percent && form == kFormPercent;
    }
    bool besidePercent = false;
    if (line == 0 && lines > 1) {
        // The line beside it of the same kind: two such lines, and neither
        // names the other.
        if (isNumberHeader(sheet, parser, row, from, to, lines, 1))
            return false;
        for (int p = from; p < to && !besidePercent; ++p)
            besidePercent = formOf(lineCell(sheet, row, 1, p), parser) == kFormPercent;
    }
    double magnitude = std::fabs(step);
    if (years && (magnitude == 1 || magnitude == 2 || magnitude == 5 || magnitude == 10))
        return true;
    if (n < 3)
        return false;
    double last = first + step * (n - 1);
    if (magnitude == 1 && (first == 0 || first == 1 || (first < 0 && last >= 0) || (last < 0 && first >= 0)))
        return true;
    if (plus)
        return true;
    return percent && !besidePercent;
}

// Whether the first line (row 0 when row, else column 0) at positions
// [from, to) holds titles of the lines across it, judged against the lines
// beside it (up to three): cells in words or written as labels (ranges,
// bounds, numbers that go on in words) over values that are not so
// written, or a line of numbers that names (isNumberHeader).
bool isTitleLine(FCRawSheet const& sheet, FCRawSheetParser const& parser, bool row, int from, int to, int lines,
                 ZBStringW* sample)
{
    if (lines < 2 || to <= from)
        return false;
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
    if (isNumberHeader(sheet, parser, row, from, to, lines)) {
        Cell const* cell = nullptr;
        for (int p = from; p < to && !cell; ++p) {
            Cell const& c = lineCell(sheet, row, 0, p);
            if (c.kind != kFCCellEmpty)
                cell = &c;
        }
        *sample = cell ? cell->text() : ZBStringW();
        return true;
    }
    if (titles > values) {
        *sample = first;
        return true;
    }
    return false;
}

// Whether a text opens a quote that it does not close: it starts with a
// double quote and does not end with another one.
bool opensQuote(wchar_t const* text, int length)
{
    return length > 0 && text[0] == L'"' && (length == 1 || text[length - 1] != L'"');
}

bool closesQuote(wchar_t const* text, int length)
{
    return length > 0 && text[length - 1] == L'"' && text[0] != L'"';
}

// Whether a cell opens a double quote that a later cell of its row closes:
// a quoted cell split at a delimiter it holds. The two cells go to *opening
// and *closing when given.
bool splitQuote(FCRawSheet const& sheet, ZBStringW* opening, ZBStringW* closing)
{
    for (int r = 0; r < sheet.rowCount; ++r) {
        int open = -1;
        for (int c = 0; c < sheet.storedCells(r); ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            if (cell.kind == kFCCellEmpty || (cell.kind == kFCCellNumber && open < 0 && cell.textLength() < 2))
                continue;
            Cell::ShortChars buffer;
            wchar_t const* text = textOf(cell, buffer);
            int length = cell.textLength();
            if (open >= 0 && closesQuote(text, length)) {
                if (opening)
                    *opening = sheet.cellAt(r, open)->text();
                if (closing)
                    *closing = cell.text();
                return true;
            }
            if (open < 0 && opensQuote(text, length))
                open = c;
        }
    }
    return false;
}

// Non-empty cells of row r, and the end of the last one (its column + 1).
int rowCells(FCRawSheet const& sheet, int r, int* width)
{
    int n = 0;
    *width = 0;
    int stored = sheet.storedCells(r);
    for (int c = 0; c < stored; ++c) {
        if (sheet.cellAt(r, c)->kind != kFCCellEmpty) {
            ++n;
            *width = c + 1;
        }
    }
    return n;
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
    if (sheet.rowCount < 4)
        return false;
    if (sheet.cellAt(0, 0)->kind != kFCCellText || sheet.cellAt(1, 0)->kind != kFCCellText)
        return false;
    int width;
    for (int r = 1; r < sheet.rowCount; ++r) {
        if ((r > 1 && sheet.cellAt(r, 0)->kind == kFCCellText) || rowCells(sheet, r, &width) > 1)
            return false;
    }
    return true;
}

// The lines of one cell above a table of several (a title line, a "sep="
// line): how many there are, at most three.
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
        bool sepLine = k == 0 && first.kind != kFCCellEmpty && first.textLength() >= 4;
        if (sepLine) {
            Cell::ShortChars buffer;
            wchar_t const* text = textOf(first, buffer);
            sepLine = (text[0] == L's' || text[0] == L'S') && (text[1] == L'e' || text[1] == L'E')
                      && (text[2] == L'p' || text[2] == L'P') && text[3] == L'=';
        }
        if (rowCells(sheet, k, &width) > 1 && !sepLine)
            break;
        if (!sepLine) {
            n = 0;
            for (int r = k + 1; r < rows && n < kFCHeadLines; ++r) {
                int count = rowCells(sheet, r, &width);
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

// A reading's faults: for each, the weight it adds and its evidence.
struct Fault {
    int weight = 0;
    ZBStringW sample;
    ZBStringW sampleEnd;
    double value = 0;
    int count = 0;
    bool textSample = false;
};

struct Score {
    Fault faults[kScoredFaults];
    int primary = 0;   // the faults' weights
    int secondary = 0; // a lesser preference: columns of one category each
    int edits = 0;
    int changes = 0;
    // The reading's series and categories.
    int series = 0;
    int categories = 0;
    int highLine = -1;
    int lowLine = -1;

    Fault& add(int fault, int weight)
    {
        faults[fault].weight += weight;
        primary += weight;
        return faults[fault];
    }
    bool has(int fault) const { return faults[fault].weight > 0; }
};

// One reading of the head to score.
struct View {
    FCRawSheet const* sheet;
    bool inRows;
    bool titleRow;
    bool titleColumn;
    int rows;    // the rows of the whole table as this reading reads it
    int columns; // its columns (more than the head's where the head is the table's corner)
};

// The days of a stock chart of four lines in the head that break their
// own high and low, with the lines that hold every day's highest and
// lowest price.
int brokenDays(FCRawSheet const& sheet, View const& view, int* highLine, int* lowLine)
{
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
            Cell const& cell = view.inRows ? *sheet.cellAt(firstLine + i, day) : *sheet.cellAt(day, firstLine + i);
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

// The faults of a head that its readings share, whatever their orientation
// and title flags: lines above the table, a first row of another width,
// empty first or last columns, split quotes, cells holding another
// reading's delimiter.
Score scoreHead(FCRawSheet const& sheet, bool edited)
{
    Score score;
    int rows = sheet.rowCount;
    int columns = sheet.columnCount;
    if (rows == 0 || columns == 0)
        return score;
    int width = 0;

    // Lines of one cell above the table; a first row a cell short or long
    // (a row that a split quote widened is no row of another width).
    bool quoted = splitQuote(sheet, nullptr, nullptr);
    int above = edited ? 0 : linesAbove(sheet);
    if (above > 0) {
        Fault& f = score.add(kFCFaultLineAbove, kCell * columns * above);
        f.sample = sheet.cellAt(0, 0)->text();
        f.count = above;
    }
    if (above == 0 && rows >= 2 && !quoted) {
        int widths[kFCHeadLines];
        int n = 0;
        for (int r = 1; r < rows && n < kFCHeadLines; ++r) {
            if (rowCells(sheet, r, &width) > 0)
                widths[n++] = width;
        }
        int common = mode(widths, n);
        int cells = rowCells(sheet, 0, &width);
        bool whole = cells == width;
        bool allText = whole;
        bool anyText = false;
        for (int c = 0; c < width; ++c) {
            bool text = sheet.cellAt(0, c)->kind == kFCCellText;
            allText = allText && text;
            anyText = anyText || text;
        }
        double first = 0, step = 0;
        int numbers = 0;
        bool steady = whole && wholeNumbers(sheet, true, 0, 0, width, 2, &first, &step, &numbers);
        bool titledRows = true;
        bool numberedRows = true;
        for (int r = 1; r < rows; ++r) {
            Cell const& start = *sheet.cellAt(r, 0);
            titledRows = titledRows && start.kind != kFCCellNumber;
            numberedRows = numberedRows && start.kind != kFCCellText;
        }
        Cell::ShortChars buffer;
        Cell const& corner = *sheet.cellAt(0, 0);
        bool hash = corner.kind != kFCCellEmpty && textOf(corner, buffer)[0] == L'#';
        if (common >= 3 && width == common - 1 && (anyText || steady) && whole && titledRows) {
            // A first row of titles over titled rows, a cell short: its
            // first title stands in the corner (a table saved without its
            // corner cell).
            Fault& f = score.add(kFCFaultShortHeader, kCell * common);
            f.sample = corner.text();
        } else if (common >= 1 && width == common + 1 && (hash || (anyText && numberedRows))) {
            // A first row a cell long over rows without titles: it names
            // its corner, which the rows do not have, or starts with '#'.
            Fault& f = score.add(kFCFaultLongHeader, kCell * common);
            f.sample = corner.text();
        }
    }

    // An empty first or last column: every line starts or ends with a
    // delimiter.
    if (columns >= 2) {
        bool firstEmpty = sheet.isColumnEmpty(0);
        bool lastEmpty = sheet.isColumnEmpty(columns - 1);
        if (firstEmpty)
            score.add(kFCFaultStartDelimiter, kCell * rows);
        if (lastEmpty)
            score.add(kFCFaultEndDelimiter, kCell * rows);
    }

    // Quotes split at a delimiter.
    if (quoted) {
        Fault& f = score.add(kFCFaultSplitQuotes, kCell);
        splitQuote(sheet, &f.sample, &f.sampleEnd);
    }

    // Cells that hold another reading's delimiter.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < sheet.storedCells(r); ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            if (cell.textLength() < 3)
                continue;
            Cell::ShortChars buffer;
            int held = heldDelimiters(textOf(cell, buffer), cell.textLength());
            if (held > 0) {
                Fault& f = score.add(kFaultHeldDelimiters, kCell * held);
                if (f.sample.isEmpty())
                    f.sample = cell.text();
            }
        }
    }

    return score;
}

// Scores one reading of the head, from the faults its head gives every
// reading.
Score scoreView(View const& view, FCChartTakes const& takes, Score const& head)
{
    FCRawSheet const& sheet = *view.sheet;
    FCRawSheetParser const& parser = sheet.parser;
    Score score = head;
    int rows = sheet.rowCount;
    int columns = sheet.columnCount;
    if (rows == 0 || columns == 0)
        return score;
    int r0 = view.titleRow ? 1 : 0;
    int c0 = view.titleColumn ? 1 : 0;
    int width = 0;

    // The cells where values stand.
    bool pie = fcIsPiePlotType(takes.plotType) != 0;
    bool anyCell = false;
    bool anyNumber = false;
    ZBStringW firstWord;
    int wordCells = 0;
    for (int c = c0; c < columns; ++c) {
        int spaced = 0;        // cells with spaces between digits
        int groups = 0;        // of them, thousands groups
        int index = 0;         // of those, their first pieces counting up 1, 2, 3, ...
        int previous = -1;
        ZBStringW spacedSample;
        double spacedValue = 0;
        for (int r = r0; r < rows; ++r) {
            Cell const& cell = *sheet.cellAt(r, c);
            // A missing value's mark is a gap, as an empty cell is: no word
            // that counts as 0.
            Cell::ShortChars markBuffer;
            if (FCRawSheetParser::isGap(cell.kind, cell.value,
                                        cell.kind == kFCCellText ? textOf(cell, markBuffer) : nullptr))
                continue;
            anyCell = true;
            if (cell.kind == kFCCellText) {
                if (wordCells++ == 0)
                    firstWord = cell.text();
                continue;
            }
            anyNumber = true;
            if (cell.kind != kFCCellNumber)
                continue;
            if (pie && cell.value < 0) {
                Fault& f = score.add(kFCFaultNegativeSlices, kCell);
                if (f.sample.isEmpty()) {
                    f.sample = cell.text();
                    f.value = cell.value;
                }
            }
            Cell::ShortChars buffer;
            wchar_t const* text = textOf(cell, buffer);
            if (cell.textLength() < 3)
                continue;
            if (isDottedDate(text)) {
                Fault& f = score.add(kFCFaultDottedDates, kCell);
                if (f.sample.isEmpty()) {
                    f.sample = cell.text();
                    f.value = cell.value;
                }
            } else if (isCutNumber(text, parser)) {
                // A number cut at one separator too many loses one piece; a
                // line of fields glued at another reading's delimiter
                // (a price download's day read at spaces) loses one a mark.
                int marks = separatorMarks(text);
                Fault& f = score.add(kFCFaultCutNumbers, kCell * (marks > 2 ? marks - 1 : 1));
                if (f.sample.isEmpty()) {
                    f.sample = cell.text();
                    f.value = cell.value;
                }
            }
            int piece = 0;
            int pieces = spacedPieces(text, &piece);
            if (pieces == 0)
                continue;
            if (spaced++ == 0) {
                spacedSample = cell.text();
                spacedValue = cell.value;
            }
            if (pieces == 2) {
                Fault& f = score.add(kFCFaultGluedNumbers, kCell);
                if (f.sample.isEmpty()) {
                    f.sample = cell.text();
                    f.value = cell.value;
                }
                continue;
            }
            ++groups;
            index += previous < 0 ? (piece == 0 || piece == 1) : piece == previous + 1;
            previous = piece;
        }
        // Thousands groups whose first pieces count the lines (1 500, 2 300,
        // 3 100) are an index column glued to the values beside it.
        if (groups >= 3 && groups == spaced && index == groups) {
            Fault& f = score.add(kFCFaultGluedNumbers, kCell * groups);
            if (f.sample.isEmpty()) {
                f.sample = spacedSample;
                f.value = spacedValue;
            }
        }
    }
    if (!anyCell) {
        score.add(kFCFaultTitlesOnly, 2 * kCell * (rows > 1 ? rows : 1));
    } else if (!anyNumber) {
        Fault& f = score.add(kFCFaultWordValues, 2 * kCell * (rows > 1 ? rows : 1));
        f.sample = firstWord;
        f.textSample = true;
    } else if (wordCells > 0) {
        Fault& f = score.add(kFaultWordCells, kCell * wordCells);
        f.sample = firstWord;
        f.textSample = true;
    }

    // A first line of titles read as values. The first lines of an XY or
    // bubble chart hold its X values, which are no titles of any form.
    bool hasX = false;
    bool hasSize = false;
    fcGetPlotValueKinds(takes.plotType, &hasX, &hasSize);
    if (!hasX) {
        ZBStringW sample;
        if (!view.titleRow && isTitleLine(sheet, parser, true, c0, columns, rows, &sample)) {
            int cells = rowCells(sheet, 0, &width) - (c0 > 0 && sheet.cellAt(0, 0)->kind != kFCCellEmpty ? 1 : 0);
            Fault& f = score.add(kFCFaultTitleRow, kCell * (cells > 0 ? cells : 1));
            f.sample = sample;
        }
        if (!view.titleColumn && isTitleLine(sheet, parser, false, r0, rows, columns, &sample)) {
            int cells = 0;
            for (int r = r0; r < rows; ++r)
                cells += sheet.cellAt(r, 0)->kind != kFCCellEmpty;
            Fault& f = score.add(kFCFaultTitleColumn, kCell * (cells > 0 ? cells : 1));
            f.sample = sample;
        }
    }

    // What the chart kind takes: series of many values, whole series of
    // an XY or bubble chart, the four prices of a stock day.
    int allRows = view.rows - r0;
    int allColumns = view.columns - c0;
    int seriesLines = view.inRows ? allRows : allColumns;
    int categories = view.inRows ? allColumns : allRows;
    score.series = seriesLines;
    score.categories = categories;
    bool area = takes.plotType == kFCPlotArea && !takes.areaOption;
    // A stock table of one day is a chart of one day: its lines are the
    // prices, counted on their own.
    bool many = pie || (takes.plotType == kFCPlotLine && !takes.stock) || area || hasX;
    if (seriesLines >= 2 && categories == 1) {
        if (many) {
            Fault& f = score.add(kFCFaultOneValue, kCell * seriesLines);
            f.count = seriesLines;
        } else {
            score.secondary += seriesLines;
        }
    } else if (area && seriesLines == 1 && categories == 1) {
        score.add(kFCFaultOneCategory, kCell).count = 1;
    }
    int perSeries = fcLinesPerSeries(takes.plotType);
    // The series of an XY or bubble chart are named by their X lines; a
    // reading whose lines have no titles reads numbers where they stand.
    if (perSeries > 1 && seriesLines >= perSeries && !(view.inRows ? view.titleColumn : view.titleRow))
        score.add(kFaultUntitledPairs, 2 * kCell);
    if (perSeries > 1 && seriesLines % perSeries != 0 && !(!hasSize && seriesLines < perSeries)) {
        // Every point of the last series is drawn where it does not stand.
        Fault& f = score.add(kFCFaultLoneLines, kCell * (categories > 2 ? categories : 2));
        f.count = seriesLines;
    }
    if (takes.stock && seriesLines >= 1 && seriesLines != 4) {
        // Every day opens or closes at another price.
        int off = seriesLines > 4 ? seriesLines - 4 : 4 - seriesLines;
        Fault& f = score.add(kFCFaultStockSeries, kCell * off * (categories > 1 ? categories : 1));
        f.count = seriesLines;
    }
    if (takes.stock && seriesLines == 4) {
        int broken = brokenDays(sheet, view, &score.highLine, &score.lowLine);
        if (broken > 0)
            score.add(kFCFaultStockOrder, kCell * broken).count = broken;
    }
    return score;
}

// A load of the head with one set of delimiters and one number format.
struct Load {
    ZBStringW delimiters;
    bool merge;
    wchar_t decimal;
    wchar_t thousands;
};

bool sameDelimiters(Load const& a, FCReading const& b)
{
    return a.merge == b.merge && a.delimiters.getLength() == b.delimiters.getLength()
           && (a.delimiters.isEmpty() || wcscmp(a.delimiters.getChars(), b.delimiters.getChars()) == 0);
}

// Whether the text holds c (a run of it) between two characters other than
// c and white space (a field separator), or, for a digit mark, between two
// digits.
bool holdsBetween(ZBStringW const& text, wchar_t c, bool digits)
{
    wchar_t const* p = text.getChars();
    int n = text.getLength();
    for (int i = 1; i + 1 < n; ++i) {
        if (p[i] != c)
            continue;
        if (digits) {
            if (isDigit(p[i - 1]) && isDigit(p[i + 1]))
                return true;
            continue;
        }
        int end = i;
        while (end < n && p[end] == c)
            ++end;
        if (end < n && !iswspace(static_cast<wint_t>(p[i - 1])) && !iswspace(static_cast<wint_t>(p[end])))
            return true;
        i = end - 1;
    }
    return false;
}

// The best reading so far, and what it needs.
struct Best {
    Score score;
    Load load;
    bool inRows = true;
    bool titleRow = false;
    bool titleColumn = false;
    bool givenRow = false;    // the title flags that reading's head takes without being told
    bool givenColumn = false;
    int edit = kFCEditNone;
    int editLines = 0;
    bool set = false;
};

bool better(Score const& a, Score const& b)
{
    if (a.primary != b.primary)
        return a.primary < b.primary;
    if (a.edits != b.edits)
        return a.edits < b.edits;
    if (a.changes != b.changes)
        return a.changes < b.changes;
    return a.secondary < b.secondary;
}

// The edits of a head sheet that its faults call for, applied to a copy.
bool applyEdit(FCRawSheet& sheet, int edit, int lines)
{
    switch (edit) {
    case kFCEditDropLines:
        // The columns that only the lines removed reached go with them.
        sheet.deleteRows(0, lines);
        sheet.removeTrailingEmptyColumns();
        return true;
    case kFCEditDropFirstField:
        sheet.deleteColumns(0, 1);
        return true;
    case kFCEditDropLastField:
        sheet.deleteColumns(sheet.columnCount - 1, 1);
        return true;
    case kFCEditDropHeaderCell:
    case kFCEditShiftHeader: {
        // The first row's cells move one column, right (a delimiter before
        // the first) or left (the first one gone).
        int width;
        rowCells(sheet, 0, &width);
        if (edit == kFCEditShiftHeader && width >= sheet.columnCount)
            sheet.addColumns(1);
        int columns = sheet.columnCount;
        if (columns < 1 || !sheet.getCell(0, columns - 1))
            return false;
        int shift = edit == kFCEditShiftHeader ? 1 : -1;
        int first = shift > 0 ? columns - 1 : 0;
        for (int c = first; c >= 0 && c < columns; c -= shift) {
            int source = c - shift;
            Cell& to = sheet.rows.data[0]->data[c];
            if (source < 0 || source >= columns) {
                to.setText(ZBStringW());
                to.kind = kFCCellEmpty;
                to.value = 0;
                continue;
            }
            Cell const& from = sheet.rows.data[0]->data[source];
            ZBStringW text = from.text();
            int32_t kind = from.kind;
            double value = from.value;
            to.setText(text);
            to.kind = kind;
            to.value = value;
        }
        // A cell long over rows without it leaves no empty column behind.
        if (edit == kFCEditDropHeaderCell && sheet.columnCount > 1 && sheet.isColumnEmpty(sheet.columnCount - 1))
            sheet.deleteColumns(sheet.columnCount - 1, 1);
        return true;
    }
    default:
        return true;
    }
}

// The edits a reading's faults call for.
void editsFor(Score const& score, int* edits, int* count, int* lines)
{
    *count = 0;
    if (score.has(kFCFaultLineAbove)) {
        edits[(*count)++] = kFCEditDropLines;
        *lines = score.faults[kFCFaultLineAbove].count;
    }
    if (score.has(kFCFaultStartDelimiter))
        edits[(*count)++] = kFCEditDropFirstField;
    if (score.has(kFCFaultEndDelimiter))
        edits[(*count)++] = kFCEditDropLastField;
    if (score.has(kFCFaultShortHeader))
        edits[(*count)++] = kFCEditShiftHeader;
    if (score.has(kFCFaultLongHeader))
        edits[(*count)++] = kFCEditDropHeaderCell;
}

// Scores every orientation and pair of title flags of one head sheet,
// whose title flags as it is read are readRow and readColumn, and keeps
// the best reading in best; the reading of those flags and the run's
// orientation goes to *own when given.
void scoreSheet(FCRawSheet const& head, Load const& load, FCReading const& run, FCChartTakes const& takes, int rows,
                int columns, int edit, int editLines, int baseChanges, bool readRow, bool readColumn, Best& best, Score* own)
{
    Score const shared = scoreHead(head, edit != kFCEditNone);
    for (int orientation = 0; orientation < 2; ++orientation) {
        bool inRows = orientation == 0 ? run.seriesInRows : !run.seriesInRows;
        for (int flags = 0; flags < 4; ++flags) {
            bool titleRow = flags == 0 || flags == 2 ? readRow : !readRow;
            bool titleColumn = flags < 2 ? readColumn : !readColumn;
            View view = {&head, inRows, titleRow, titleColumn, rows, columns};
            Score score = scoreView(view, takes, shared);
            score.edits = edit != kFCEditNone ? 1 : 0;
            score.changes = baseChanges + (orientation ? 1 : 0) + (titleRow != readRow) + (titleColumn != readColumn);
            if (own && orientation == 0 && flags == 0)
                *own = score;
            if (!best.set || better(score, best.score)) {
                best.set = true;
                best.score = score;
                best.load = load;
                best.inRows = inRows;
                best.titleRow = titleRow;
                best.titleColumn = titleColumn;
                best.givenRow = readRow;
                best.givenColumn = readColumn;
                best.edit = edit;
                best.editLines = editLines;
            }
        }
    }
}

// The title flags a head sheet takes as the run reads it: given, or
// recognised from its own cells.
void readFlags(FCRawSheet& head, FCReading const& run, bool* row, bool* column)
{
    head.detectTitles(false);
    *row = run.titlesInFirstRow >= 0 ? run.titlesInFirstRow != 0 : head.titlesInFirstRow;
    *column = run.titlesInFirstColumn >= 0 ? run.titlesInFirstColumn != 0 : head.titlesInFirstColumn;
}

// Loads the head with one set of options. A head that is the table's
// corner (its lines cut) keeps the columns every line reaches whole: the
// last field a line keeps may be cut, and a line that keeps fewer is a
// line cut shorter, not a shorter line. False when memory ran out, or when
// the corner keeps fewer than two columns, of which no reading says
// anything (a reading of one column stays one).
bool loadHead(FCRawSheet& head, FCRawSheet const& sheet, FCTextShape const& shape, Load const& load)
{
    head.parser = sheet.parser;
    head.parser.setSeparators(load.decimal, load.thousands);
    head.seriesInRows = true;
    if (!head.loadText(shape.head.getChars(), size_t(shape.head.getLength()) * sizeof(wchar_t), load.delimiters,
                       load.merge, true, false, false))
        return false;
    if (!shape.headCut)
        return true;
    int whole = head.columnCount;
    if (whole < 2)
        return true;
    for (int r = 0; r < head.rowCount; ++r) {
        int cells = head.storedCells(r);
        if (cells > 0 && cells - 1 < whole)
            whole = cells - 1;
    }
    if (whole < 2)
        return false;
    if (whole < head.columnCount)
        head.deleteColumns(whole, head.columnCount - whole);
    return true;
}

// The lines without a value before or inside the whole table, into seen;
// false for none.
bool emptyLines(FCRawSheet const& sheet, FCTextShape const& shape, FCFaultSeen& seen)
{
    int count = 0;
    int first = 0;
    for (int r = 0; r < sheet.rowCount; ++r) {
        bool empty = true;
        for (int c = 0; c < sheet.storedCells(r) && empty; ++c)
            empty = sheet.cellAt(r, c)->kind == kFCCellEmpty;
        if (!empty)
            continue;
        if (count++ == 0)
            first = r + 1;
    }
    if (count == 0)
        return false;
    seen = FCFaultSeen();
    seen.fault = kFCFaultEmptyLines;
    seen.line = first;
    seen.count = count;
    seen.lineForm = shape.valuelessForm;
    seen.lineText = shape.valuelessText;
    return true;
}

FCFaultSeen seenOf(int fault, Fault const& evidence)
{
    FCFaultSeen seen;
    seen.fault = fault == kFaultWordCells ? kFCFaultWordValues : fault;
    seen.sample = evidence.sample;
    seen.sampleEnd = evidence.sampleEnd;
    seen.value = evidence.value;
    seen.textSample = evidence.textSample;
    seen.count = evidence.count;
    return seen;
}

// The first negative value of a pie's table below its head (whose lines
// the readings score), into seen; false for none. A walk over the loaded
// sheet's cells, once.
bool negativeBelowHead(FCRawSheet const& sheet, int headRows, FCFaultSeen& seen)
{
    int c0 = sheet.titlesInFirstColumn ? 1 : 0;
    int r0 = headRows > (sheet.titlesInFirstRow ? 1 : 0) ? headRows : (sheet.titlesInFirstRow ? 1 : 0);
    for (int r = r0; r < sheet.rowCount; ++r) {
        for (int c = c0; c < sheet.storedCells(r); ++c) {
            Cell const& cell = *sheet.cellAt(r, c);
            if (cell.kind == kFCCellNumber && cell.value < 0) {
                seen = FCFaultSeen();
                seen.fault = kFCFaultNegativeSlices;
                seen.sample = cell.text();
                seen.value = cell.value;
                return true;
            }
        }
    }
    return false;
}

// Reported faults that no option mends, in the order a message names them.
int const kStayingOrder[] = {
    kFCFaultLineAbove,    kFCFaultShortHeader, kFCFaultLongHeader,  kFCFaultStartDelimiter, kFCFaultEndDelimiter,
    kFCFaultSplitQuotes,  kFCFaultDottedDates, kFCFaultCutNumbers,  kFCFaultGluedNumbers,   kFCFaultTitlesOnly,
    kFCFaultWordValues,   kFCFaultStockOrder,  kFCFaultLoneLines,   kFCFaultStockSeries,    kFCFaultOneValue,
    kFCFaultOneCategory,  kFCFaultNegativeSlices,
};

// The first fault of a reading that stays in it; then a negative slice
// below the head (below, where the reading reads the run's cells); then
// empty lines of the whole table.
FCFaultSeen stayingFault(Score const& score, FCRawSheet const& sheet, FCTextShape const& shape,
                         FCFaultSeen const* below)
{
    for (int fault : kStayingOrder) {
        if (score.has(fault))
            return seenOf(fault, score.faults[fault]);
    }
    if (below && below->fault != kFCFaultNone)
        return *below;
    FCFaultSeen seen;
    emptyLines(sheet, shape, seen);
    return seen;
}

// The faults a better reading mends, in the order a message names them.
int const kMendedOrder[] = {
    kFCFaultLineAbove,   kFCFaultShortHeader,  kFCFaultLongHeader,  kFCFaultStartDelimiter, kFCFaultEndDelimiter,
    kFCFaultSplitQuotes, kFCFaultCutNumbers,   kFCFaultDottedDates,  kFCFaultGluedNumbers,   kFCFaultTitlesOnly,
    kFCFaultWordValues,
    kFCFaultTitleRow,    kFCFaultTitleColumn,  kFCFaultStockOrder,  kFCFaultLoneLines,      kFCFaultStockSeries,
    kFCFaultOneValue,    kFCFaultOneCategory,  kFaultWordCells,
};

// The lines of a one-column head that show its fields: the last line of a
// number (a line of a table read whole), else the last line.
FCFaultSeen oneFieldSeen(FCRawSheet const& head, bool spaced)
{
    FCFaultSeen seen;
    seen.fault = spaced ? kFCFaultSpaces : kFCFaultOneField;
    Cell const* shown = nullptr;
    for (int r = head.rowCount - 1; r >= 0; --r) {
        Cell const& cell = *head.cellAt(r, 0);
        if (cell.kind == kFCCellEmpty)
            continue;
        if (!shown)
            shown = &cell;
        if (cell.kind == kFCCellNumber) {
            shown = &cell;
            break;
        }
    }
    if (shown) {
        seen.sample = shown->text();
        seen.value = shown->value;
        seen.textSample = shown->kind != kFCCellNumber;
    }
    return seen;
}

} // namespace

FCJudgement fcJudgeReading(FCRawSheet const& sheet, FCTextShape const& shape, FCReading const& run,
                           FCChartTakes const& takes)
{
    FCJudgement judgement;
    judgement.advice = run;
    judgement.advice.titlesInFirstRow = -1;
    judgement.advice.titlesInFirstColumn = -1;
    judgement.perSeries = fcLinesPerSeries(takes.plotType);
    if (shape.zeroCut || sheet.rowCount == 0 || sheet.columnCount == 0 || shape.crLines) {
        judgement.found.fault = shape.zeroCut ? kFCFaultZeroBytes
                                : shape.crLines && sheet.rowCount > 0 ? kFCFaultCrLines
                                                                      : kFCFaultNoData;
        judgement.stays = judgement.found;
        return judgement;
    }

    // The loads: the run's delimiters and number format, every other
    // delimiter the head holds between fields, every number format its
    // digits are marked with.
    Load own = {run.delimiters, run.merge, run.decimalSeparator, run.thousandsSeparator};
    Load delimiters[6];
    int delimiterCount = 0;
    delimiters[delimiterCount++] = own;
    static wchar_t const kOthers[] = {L',', L'\t', L';', L'|'};
    for (wchar_t other : kOthers) {
        Load load = {ZBStringW(other, 1), false, own.decimal, own.thousands};
        if (!sameDelimiters(load, run) && holdsBetween(shape.head, other, false))
            delimiters[delimiterCount++] = load;
    }
    Load spaces = {ZBStringW(L' ', 1), true, own.decimal, own.thousands};
    if (!sameDelimiters(spaces, run) && holdsBetween(shape.head, L' ', false))
        delimiters[delimiterCount++] = spaces;
    struct Format {
        wchar_t decimal;
        wchar_t thousands;
    } formats[5] = {{own.decimal, own.thousands}};
    int formatCount = 1;
    if (holdsBetween(shape.head, L',', true) || holdsBetween(shape.head, L'.', true)) {
        static Format const kFormats[] = {{L',', L' '}, {L',', L'.'}, {L'.', L','}, {L'.', L' '}};
        for (Format const& f : kFormats) {
            if (f.decimal != own.decimal || f.thousands != own.thousands)
                formats[formatCount++] = f;
        }
    }

    Best best;
    Score current;
    int extraRows = 0;
    for (int d = 0; d < delimiterCount; ++d) {
        for (int f = 0; f < formatCount; ++f) {
            Load load = delimiters[d];
            load.decimal = formats[f].decimal;
            load.thousands = formats[f].thousands;
            bool runs = d == 0 && f == 0;
            FCRawSheet head;
            // A reading the head cannot give is no alternative; without
            // the run's own there is nothing to judge.
            if (!loadHead(head, sheet, shape, load)) {
                if (runs)
                    return judgement;
                continue;
            }
            // The rows of the table beyond its head, and the columns beyond
            // a corner, which only the run's delimiters tell.
            if (runs)
                extraRows = sheet.rowCount > head.rowCount ? sheet.rowCount - head.rowCount : 0;
            int extraColumns = 0;
            if (shape.headCut && d == 0 && sheet.columnCount > head.columnCount)
                extraColumns = sheet.columnCount - head.columnCount;
            int changes = (d > 0 ? 1 : 0) + (load.decimal != own.decimal) + (load.thousands != own.thousands);
            bool readRow = sheet.titlesInFirstRow;
            bool readColumn = sheet.titlesInFirstColumn;
            if (!runs)
                readFlags(head, run, &readRow, &readColumn);
            Best plain;
            Score unedited;
            scoreSheet(head, load, run, takes, head.rowCount + extraRows, head.columnCount + extraColumns, kFCEditNone, 0, changes, readRow,
                       readColumn, plain, &unedited);
            if (runs)
                current = unedited;
            if (!best.set || better(plain.score, best.score))
                best = plain;
            // The edits that the faults of this load's readings call for.
            int edits[4];
            int editCount = 0;
            int lines = 0;
            editsFor(plain.score, edits, &editCount, &lines);
            if (editCount == 0)
                editsFor(unedited, edits, &editCount, &lines);
            for (int e = 0; e < editCount; ++e) {
                FCRawSheet edited;
                edited = head;
                if (!applyEdit(edited, edits[e], lines))
                    continue;
                bool editedRow, editedColumn;
                readFlags(edited, run, &editedRow, &editedColumn);
                scoreSheet(edited, load, run, takes, edited.rowCount + extraRows, edited.columnCount + extraColumns, edits[e],
                           edits[e] == kFCEditDropLines ? lines : 0, changes, editedRow, editedColumn, best, nullptr);
            }
        }
    }
    if (!best.set)
        return judgement;
    // A pie's negative values below the head, in the run's cells.
    FCFaultSeen negativeBelow;
    if (fcIsPiePlotType(takes.plotType))
        negativeBelowHead(sheet, sheet.rowCount - extraRows, negativeBelow);

    // No reading is better: no advice, whatever the ties; what stays is
    // the run's own fault.
    FCJudgement const advised = judgement;
    auto unmended = [&]() {
        FCJudgement own = advised;
        own.adviceSeries = current.series;
        own.adviceCategories = current.categories;
        own.highLine = current.highLine;
        own.lowLine = current.lowLine;
        own.stays = stayingFault(current, sheet, shape, &negativeBelow);
        own.found = own.stays;
        return own;
    };
    bool mended = best.score.primary < current.primary;
    if (!mended)
        return unmended();

    // The advice: the best reading's options where they differ from the
    // run's.
    Best const& b = best;
    judgement.advice.delimiters = b.load.delimiters;
    judgement.advice.merge = b.load.merge;
    judgement.advice.decimalSeparator = b.load.decimal;
    judgement.advice.thousandsSeparator = b.load.thousands;
    judgement.advice.seriesInRows = b.inRows;
    judgement.advice.titlesInFirstRow = b.titleRow != b.givenRow ? (b.titleRow ? 1 : 0) : -1;
    judgement.advice.titlesInFirstColumn = b.titleColumn != b.givenColumn ? (b.titleColumn ? 1 : 0) : -1;
    judgement.delimitersChanged = !sameDelimiters(b.load, run);
    judgement.decimalChanged = b.load.decimal != run.decimalSeparator;
    judgement.thousandsChanged = b.load.thousands != run.thousandsSeparator;
    judgement.orientationChanged = b.inRows != run.seriesInRows;
    judgement.edit = b.edit;
    judgement.editLines = b.editLines;
    if (b.edit == kFCEditDropHeaderCell) {
        // The cell to remove, as the advised delimiters read the first line.
        FCRawSheet head;
        if (loadHead(head, sheet, shape, b.load) && head.rowCount > 0 && head.columnCount > 0)
            judgement.editCell = head.cellAt(0, 0)->text();
    }
    judgement.adviceSeries = b.score.series;
    judgement.adviceCategories = b.score.categories;
    judgement.highLine = b.score.highLine;
    judgement.lowLine = b.score.lowLine;
    bool sameCells = !judgement.delimitersChanged && !judgement.decimalChanged && !judgement.thousandsChanged;
    judgement.stays = stayingFault(b.score, sheet, shape, sameCells ? &negativeBelow : nullptr);

    // What is wrong with the run's reading: lines of one field that
    // another delimiter splits, else the first fault the best reading
    // mends.
    if (judgement.delimitersChanged) {
        FCRawSheet head;
        if (loadHead(head, sheet, shape, own) && head.columnCount == 1) {
            bool spaced = b.load.delimiters.getLength() == 1 && b.load.delimiters.getChars()[0] == L' ';
            judgement.found = oneFieldSeen(head, spaced);
            return judgement;
        }
    }
    for (int fault : kMendedOrder) {
        if (current.has(fault) && !b.score.has(fault)) {
            judgement.found = seenOf(fault, current.faults[fault]);
            return judgement;
        }
    }
    // The better reading mends no fault a message names, only what none
    // names (cells holding another reading's delimiter, an XY chart's
    // untitled lines) or a fault it keeps in a smaller weight (a stock
    // table of six price columns read in rows has fewer lines too many, but
    // is no stock table either): its options would draw another wrong
    // chart, so the run's own reading stands and nothing is advised.
    return unmended();
}
