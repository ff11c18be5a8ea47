#include "chart/document/raw_sheet_parser.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "base/date_parser.h"
#include "base/date_printer.h"
#include "base/date_time.h"

namespace {

// The locale the invariant parse prints dates for.
constexpr int32_t kInvariantDateLcid = 1024;

wchar_t const* skipSpace(wchar_t const* p)
{
    while (FCRawSheetParser::isNumberSpace(*p))
        ++p;
    return p;
}

// The other dashes: no minus, but a dash before a number says something
// that reading the number alone drops.
bool isOtherDash(wchar_t c)
{
    switch (c) {
    case 0x058A: // Armenian hyphen
    case 0x05BE: // Hebrew maqaf
    case 0x1806: // Mongolian todo soft hyphen
    case 0x2014: // em dash
    case 0x2015: // horizontal bar
    case 0x207B: // superscript minus
    case 0x208B: // subscript minus
    case 0x2E17: // double oblique hyphen
    case 0x2E1A: // hyphen with diaeresis
    case 0x2E3A: // two-em dash
    case 0x2E3B: // three-em dash
    case 0x2E40: // double hyphen
    case 0xFE31: // vertical em dash
    case 0xFE32: // vertical en dash
    case 0xFE58: // small em dash
        return true;
    default:
        return false;
    }
}

// The zero of every block of ten decimal digits in the Basic Multilingual
// Plane besides 0 to 9 (Arabic-Indic, Devanagari, Thai, fullwidth, ...).
constexpr wchar_t kOtherDigitZeros[] = {
    0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90,
    0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};

// A character that says a number but that the number rule does not read:
// a digit of another script (which the C library counts as a letter) or a
// fraction sign ('½', '⅓', ...).
bool isOtherDigit(wchar_t c)
{
    if (c < 0xBC)
        return false;
    if (c <= 0xBE || (c >= 0x2150 && c <= 0x215E) || c == 0x2189)
        return true;
    wchar_t const* end = kOtherDigitZeros + sizeof kOtherDigitZeros / sizeof kOtherDigitZeros[0];
    wchar_t const* zero = std::upper_bound(kOtherDigitZeros, end, c);
    return zero != kOtherDigitZeros && c - zero[-1] < 10;
}

// A date written with dots: day and month of one or two digits, a year of
// two or four, then the end or white space. The number rule reads it as a
// number cut at its second dot: a dot is the decimal separator and never a
// date separator.
bool isDottedDate(wchar_t const* text)
{
    wchar_t const* p = fcDigitRun(text, 1, 2);
    if (!p || *p != L'.')
        return false;
    p = fcDigitRun(p + 1, 1, 2);
    if (!p || *p != L'.')
        return false;
    wchar_t const* year = p + 1;
    p = fcDigitRun(year, 2, 4);
    if (!p || p - year == 3)
        return false;
    return *p == 0 || iswspace(static_cast<wint_t>(*p));
}

// Whether text starts with two runs of digits each after a dash (or each
// after a slash) and then a mark before a digit: what a number read from
// the start of a date leaves where a further field follows the date
// ("-01-01,823.1", "/1/2024,739.4").
bool dateRest(wchar_t const* text)
{
    wchar_t const apart = *text;
    if (apart != L'-' && apart != L'/')
        return false;
    for (int run = 0; run < 2; ++run) {
        if (*text != apart || !fcIsDigit(text[1]))
            return false;
        for (++text; fcIsDigit(*text); ++text) {
        }
    }
    return (fcIsDigitMark(*text) || *text == L';') && fcIsDigit(text[1]);
}

// What a character kept for the number was (the form's notes): a space or
// a thousands separator was dropped before it, it is the decimal separator
// read as a point, or it is no digit.
constexpr uint8_t kDroppedSpace = 1;
constexpr uint8_t kDroppedThousands = 2;
constexpr uint8_t kWasDecimal = 4;
constexpr uint8_t kNoDigit = 8;

// The characters the number rule kept of a number that are no digit or
// that something was dropped before, in order: their places among the kept
// characters and what each was (a space or a thousands separator dropped
// before it, or the decimal separator).
struct NumberStops {
    uint8_t at[kFCNumberBufferChars];
    uint8_t what[kFCNumberBufferChars];
    int count = 0;
    void add(int place, uint8_t was)
    {
        at[count] = static_cast<uint8_t>(place);
        what[count] = was;
        ++count;
    }
};

void report(int32_t* passed, int32_t what)
{
    if (passed)
        *passed = what;
}

void clearForm(FCNumberForm* form)
{
    if (form)
        *form = FCNumberForm();
}

// Whether [begin, end) is word, compared without regard to ASCII case.
bool sameWord(wchar_t const* begin, wchar_t const* end, char const* word)
{
    for (; begin < end && *word; ++begin, ++word) {
        wchar_t c = *begin >= L'A' && *begin <= L'Z' ? *begin + (L'a' - L'A') : *begin;
        if (c != static_cast<unsigned char>(*word))
            return false;
    }
    return begin == end && *word == 0;
}

// The words that mark a missing value, in lower case: what spreadsheets,
// R, pandas, database clients (NULL, MySQL's and PostgreSQL's \N) and
// statistics offices ('..', '...') write for a value that is not there.
// A number beyond the largest double (inf) counts as missing as well.
char const* const kMissingWords[] = {
    "na", "n/a", "n.a.", "n.a", "nan", "-nan", "+nan", "null", "(null)", "[null]", "<null>", "<na>",
    "nat", "\\n", "..", "...", "inf", "-inf", "+inf", "infinity", "-infinity", "+infinity",
};

// Whether c (not 0, an empty slot) separates the date fields of parser.
bool isDateSeparator(ZBDateParser const& parser, wchar_t c)
{
    // Four tests in line: a call to search four characters costs more.
    wchar_t const* separators = parser.dateSeparators;
    return c == separators[0] || c == separators[1] || c == separators[2] || c == separators[3];
}

// Makes *form kFCMarksThree with mark where the number's first run of digits
// ([start, firstEnd)) holds one to three digits that are no lone 0: marked
// reads the three digits that end the second run (at secondEnd) as
// decimals, worked out from the digits, so that every road gives the same
// double to the last bit.
template <class C>
void markThree(C const* buffer, int start, int firstEnd, int secondEnd, wchar_t mark, FCNumberForm* form)
{
    int length = firstEnd - start;
    if (length < 1 || length > 3 || (length == 1 && buffer[start] == C('0')))
        return;
    int whole = 0;
    for (int i = start; i < firstEnd; ++i)
        whole = whole * 10 + static_cast<int>(buffer[i] - C('0'));
    int three = 0;
    for (int i = secondEnd - 3; i < secondEnd; ++i)
        three = three * 10 + static_cast<int>(buffer[i] - C('0'));
    // The number with the mark read as the decimal separator.
    form->marks = kFCMarksThree;
    form->mark = mark;
    form->marked = whole + three / 1000.0;
}

// The form of a number read whole to its last kept character (buffer, n)
// from its sign (start) on, given what was dropped between the groups of
// its whole part (kDropped*) and, of that, what stood before a group of
// other than three digits (loose); point: one decimal separator stands
// between digits; marks: the marks and spaces between its digits, firstEnd
// where its first run of digits ends and tail the digits after the last.
template <class C>
__attribute__((always_inline)) inline void wholeForm(C const* buffer, int start, int n, uint8_t groups, uint8_t loose,
                                                    bool point, int marks, int firstEnd, int tail,
                                                    wchar_t decimalSeparator, wchar_t thousandsSeparator,
                                                    FCNumberForm* form)
{
    form->looseSpace = (loose & kDroppedSpace) != 0;
    form->looseMark = (loose & kDroppedThousands) != 0;
    bool thousands = (groups & kDroppedThousands) != 0;
    form->marks = thousands || point ? kFCMarksOther : kFCMarksNone;
    // One mark alone, a thousands separator or the point, before three
    // digits.
    if (marks == 1 && groups != kDroppedSpace && tail == 3)
        markThree(buffer, start, firstEnd, n, point ? decimalSeparator : thousandsSeparator, form);
    form->apostrophe = (thousands && thousandsSeparator == L'\'') || (point && decimalSeparator == L'\'');
}

// Whether c separates no date or time fields of the date parser.
bool separatesNoField(FCRawSheetParser const& parser, wchar_t c)
{
    // c is never 0 (which wcschr would find at the end).
    ZBDateParser const* dates = parser.dateParser;
    return !dates || (!isDateSeparator(*dates, c) && !wcschr(dates->timeSeparators.getChars(), c));
}

// Whether the number rule reads a separator c of a plain number as the
// date parser's texts never hold it: a printable ASCII character that is
// no space, not the other separator, and separates no date or time fields.
// Texts that hold any other are left to parseText.
bool separatesNoDate(FCRawSheetParser const& parser, wchar_t c, wchar_t other)
{
    return c > L' ' && c < 0x7F && c != other && separatesNoField(parser, c);
}

// The spaces that tools set thousands apart with: a space, a no-break
// space and a narrow no-break space. The number rule drops them.
bool isGroupSpace(wchar_t c)
{
    return c == L' ' || c == 0x00A0 || c == 0x202F;
}

// A character of a field as the shortcut reads it: a wide one as it is, a
// narrow one where it is ASCII (any other byte belongs to a UTF-8 sequence,
// which the shortcut leaves to parseText) and U+FFFF otherwise.
wchar_t fieldChar(char c)
{
    return static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : 0xFFFF;
}

wchar_t fieldChar(wchar_t c)
{
    return c;
}

// The body of parsePlainNumber for either character type.
template <class C>
bool plainNumber(FCRawSheetParser const& parser, C const* begin, C const* end, double* value, FCNumberForm* form)
{
    int64_t length = end - begin;
    if (length < 1 || length > kFCNumberBufferChars)
        return false;
    wchar_t const decimal = parser.decimalSeparator;
    wchar_t const thousands = parser.thousandsSeparator;
    // A number in double quotes, as spreadsheets and data tools quote
    // every cell, reads as the number inside them: the number rule passes
    // the quotes over. So it does a quote at one end only, where a quoted
    // cell was split at a delimiter it holds ('"9' and '150.35"' of
    // "9,150.35").
    if ((*begin == C('"') || end[-1] == C('"')) && decimal != L'"' && thousands != L'"') {
        begin += *begin == C('"');
        end -= end > begin && end[-1] == C('"');
        if (end == begin)
            return false;
    }
    // A separator that is a digit or a sign would take characters of the
    // form out of the number.
    auto inNumbers = [](wchar_t c) { return fcIsDigit(c) || c == L'+' || c == L'-' || c == 0x2212; };
    if (inNumbers(decimal) || inNumbers(thousands))
        return false;
    // A sign or a run of digits starts no date, and separators that
    // separate no date or time fields keep it so: the date parser turns
    // such a text down and the number rule reads it. Each separator is
    // asked once, where a text first holds it.
    int8_t pointAllowed = -1;
    int8_t groupsAllowed = -1;

    // The number as the number rule hands it over: the thousands
    // separators dropped, the decimal separator made a point.
    char buffer[kFCNumberBufferChars + 1];
    C const* p = begin;
    int n = 0;
    // A minus sign (U+2212) reads as '-'.
    wchar_t first = fieldChar(*p);
    if (first == L'+' || first == L'-' || first == 0x2212) {
        buffer[n++] = first == L'+' ? '+' : '-';
        ++p;
    }
    int const sign = n;
    int point = -1;      // where the point stands in buffer
    int groups = 0;      // the separators, each between groups of its whole part
    uint8_t apart = 0;   // what sets the groups apart: kDroppedSpace or kDroppedThousands
    int firstEnd = 0;    // where its first group ends
    int runStart = n;    // where the digits since the sign or the last separator began
    for (; p < end; ++p) {
        wchar_t c = fieldChar(*p);
        if (fcIsDigit(c)) {
            buffer[n++] = static_cast<char>(c);
            continue;
        }
        int run = n - runStart;
        if (c == decimal && point < 0) {
            if (pointAllowed < 0)
                pointAllowed = separatesNoDate(parser, decimal, thousands);
            // The last group of a whole part set apart holds three digits.
            // A decimal separator that is a space or the thousands separator
            // too is not allowed: the number rule drops it.
            if (!pointAllowed || (groups > 0 && run != 3))
                return false;
            point = n;
            buffer[n++] = '.';
            runStart = n;
        } else if (c == thousands || isGroupSpace(c)) {
            // A thousands separator or a space (one kind in a number)
            // after a first group of one to three digits or a further one
            // of three, before the point: any other reads as a form of its
            // own. A space is one whatever the separators.
            bool space = isGroupSpace(c);
            uint8_t was = space ? kDroppedSpace : kDroppedThousands;
            if (!space && groupsAllowed < 0)
                groupsAllowed = separatesNoDate(parser, thousands, decimal);
            // A first group of a lone 0 is no group: its form is the
            // number rule's.
            if ((space ? !separatesNoField(parser, c) : !groupsAllowed) || (apart != 0 && apart != was)
                || point >= 0 || run == 0 || (groups == 0 ? run > 3 || (run == 1 && buffer[n - 1] == '0') : run != 3))
                return false;
            if (groups++ == 0)
                firstEnd = n;
            apart = was;
            runStart = n;
        } else {
            return false;
        }
    }
    buffer[n] = 0;
    int run = n - runStart;
    // Groups close with three digits, or with a point and decimals.
    int digits = n - sign - (point >= 0 ? 1 : 0);
    if (digits == 0 || (groups > 0 && (point >= 0 ? run == 0 : run != 3)))
        return false;
    double number = 0;
    if (zbx_parse_double(buffer, &number) == 0)
        return false;
    *value = number;
    // The form parseText finds: a point counts as a mark between digits
    // only, as the decimal separator of a plain number may stand first or
    // last.
    if (form) {
        *form = FCNumberForm();
        bool between = point > sign && point < n - 1;
        int marks = groups + (between ? 1 : 0);
        int tail = point >= 0 ? n - point - 1 : run;
        // Most plain numbers hold no groups: their form is worked out with
        // that known.
        if (apart == 0)
            wholeForm(buffer, sign, n, 0, 0, between, marks, point, tail, decimal, thousands, form);
        else
            wholeForm(buffer, sign, n, apart, 0, between, marks, firstEnd, tail, decimal, thousands, form);
    }
    return true;
}

// The form of a number read to its last kept character (n) whose stops are
// thousands separators or spaces between the digits of its whole part and
// one decimal separator between digits at most, as most are: the walk of
// numberForm without what such a number cannot hold. False for any other
// stop, *form untouched.
bool readWhole(wchar_t const* buffer, int n, NumberStops const& stops, wchar_t decimalSeparator,
               wchar_t thousandsSeparator, FCNumberForm* form)
{
    // A sign is the first stop.
    int start = buffer[0] == L'-' || buffer[0] == L'+' ? 1 : 0;
    int count = stops.count;
    if (count == start)
        return true; // digits alone: the cleared form is theirs
    // The whole part runs from the sign to the point, if the last stop is
    // one with a digit after it (every kept character past the last stop
    // is a digit); it begins with a digit.
    bool point = stops.what[count - 1] == (kWasDecimal | kNoDigit);
    int groupStops = point ? count - 1 : count;
    int wholeEnd = point ? stops.at[groupStops] : n;
    if (stops.at[start] == start || (point && wholeEnd + 1 >= n))
        return false;
    int at = start;     // where the group being read began
    uint8_t groups = 0; // what was dropped between the groups
    uint8_t loose = 0;  // of those, before a group of other than three digits
    for (int stop = start; stop < groupStops; ++stop) {
        uint8_t was = stops.what[stop];
        // A digit that a space or a thousands separator, not both, was
        // dropped before.
        if (static_cast<unsigned>(was) - 1u > 1u)
            return false;
        int k = stops.at[stop];
        int run = k - at;
        if (stop == start ? run > 3 || (run == 1 && buffer[at] == L'0') : run != 3)
            loose |= was;
        groups |= was;
        at = k;
    }
    if (groups != 0 && wholeEnd - at != 3)
        loose |= groups;
    int tail = point ? n - wholeEnd - 1 : n - at;
    wholeForm(buffer, start, n, groups, loose, point, count - start, stops.at[start], tail, decimalSeparator,
              thousandsSeparator, form);
    return true;
}

// The form of the number parseNumber read (*form): the text from the
// number's first character, the n characters kept for it (buffer), how
// many of them the number took, and its stops.
void numberForm(FCRawSheetParser const& parser, wchar_t const* first, wchar_t const* buffer, int n, int used,
                NumberStops const& stops, FCNumberForm* form)
{
    // Where the number ended: a digit, or a mark before a digit, left over
    // (a mark between digits: a comma, a point, an apostrophe; a semicolon
    // or a bar, another reading's delimiter; a dash or a sign there makes a
    // range, a bound or a code, which name rather than count). Two runs of
    // digits each after a dash, then a mark before a digit, are the rest of
    // a date and a further field ("0,2024-01-01,823.1" read as 0.2024),
    // which no range, nor a date in quotes, leaves.
    if (used < n) {
        wchar_t next = buffer[used];
        bool mark = fcIsDigitMark(next) || next == L';' || next == L'|';
        form->cut = fcIsDigit(next) || (mark && fcIsDigit(buffer[used + 1])) || dateRest(buffer + used);
        // A date with dots is cut at one of its dots.
        form->dottedDate = form->cut && next == L'.' && isDottedDate(first);
    }

    // One walk over the digits kept, from the number's first: its runs of
    // digits apart by one mark each (a comma, a point, an apostrophe, a
    // separator, each between two digits) or by spaces, whatever the
    // separators; and, within the number read, the groups its dropped marks
    // set apart: the first of one to three digits, the others of three,
    // none among the decimals.
    // A sign is the first stop.
    int start = buffer[0] == L'-' || buffer[0] == L'+' ? 1 : 0;
    int stop = start;
    int parts = 0;    // the runs of digits ended by a mark or spaces
    int firstEnd = 0; // where the first ended
    int length = 0;
    int marks = 0;
    wchar_t mark = 0;
    bool spaced = false;
    bool apostrophe = false;
    bool decimals = false; // past the decimal point of the number read
    int grouped = 0;       // the dropped marks of the whole part read
    uint8_t loose = 0;
    uint8_t groups = 0;
    bool secondPoint = false;
    // From stop to stop: the digits between two stops only add to the run.
    int k = start;
    for (;; ++k, ++stop) {
        int to = stop < stops.count ? stops.at[stop] : n;
        length += to - k;
        k = to;
        if (k >= n)
            break;
        wchar_t c = buffer[k];
        uint8_t was = stops.what[stop];
        bool digit = fcIsDigit(c);
        if (digit) {
            // A digit that a mark or spaces were dropped before.
            uint8_t apart = was & (kDroppedSpace | kDroppedThousands);
            if (length == 0) {
                length = 1;
                continue;
            }
            if (k < used) {
                if (decimals)
                    loose |= apart;
                else if (grouped++ == 0 ? length > 3 || (length == 1 && buffer[k - 1] == L'0') : length != 3)
                    loose |= apart;
                groups |= apart;
            }
            spaced = spaced || (apart & kDroppedThousands) == 0;
        } else {
            if (length == 0 || !fcIsDigitMark(c) || k + 1 >= n || !fcIsDigit(buffer[k + 1]))
                break;
            if (k < used && c == L'.' && !decimals) {
                // The decimal point of the number read: its whole part's last
                // group ends here.
                if (grouped > 0 && length != 3)
                    loose |= groups;
                decimals = true;
                // A point read as the decimal point where another character
                // is the decimal separator: a mark passed over against the
                // form, as a second decimal separator.
                if (!(was & kWasDecimal) && parser.decimalSeparator != L'.')
                    secondPoint = true;
            }
        }
        // The run of digits before k ends: at a mark (a thousands separator
        // dropped, or a mark kept) or at spaces.
        if (!digit || (was & kDroppedThousands)) {
            ++marks;
            mark = digit ? parser.thousandsSeparator : (was & kWasDecimal) ? parser.decimalSeparator : c;
            apostrophe |= mark == L'\'';
        }
        if (parts++ == 0)
            firstEnd = k;
        length = digit ? 1 : 0;
    }
    form->apostrophe = apostrophe;
    // A whole part that ends with the number read (no decimal point).
    if (!decimals && grouped > 0) {
        // Its last group: the digits read after its last dropped mark, back
        // from its end to the stop before it (a digit that a mark was
        // dropped before belongs to the group, any other stop does not).
        int end = used < k ? used : k;
        int before = stops.count - 1;
        while (before >= 0 && stops.at[before] >= end)
            --before;
        int last = end - start;
        if (before >= 0 && stops.at[before] >= start)
            last = end - stops.at[before] - (fcIsDigit(buffer[stops.at[before]]) ? 0 : 1);
        if (last != 3)
            loose |= groups;
    }
    form->looseSpace = (loose & kDroppedSpace) != 0;
    form->looseMark = (loose & kDroppedThousands) != 0 || (secondPoint && parser.secondPointLoose);
    form->marks = marks == 0 ? kFCMarksNone : kFCMarksOther;
    // One mark between two runs of digits, the second of three (a mark is
    // always followed by a digit: the run the walk ended in is the second).
    if (marks == 1 && !spaced && parts == 1 && length == 3)
        markThree(buffer, start, firstEnd, k, mark, form);
}

// Whether a rest of a number's text (up to its zero) holds a letter or a
// digit: a word or a further number the number read leaves unread. The
// rest of a date in double quotes ("2024-01-01" read as 2024) is left to
// the title rules, as a cut number's is: a line of them names the lines
// across it.
bool saysMore(wchar_t const* rest)
{
    wchar_t const apart = *rest;
    if (apart == L'-' || apart == L'/') {
        wchar_t const* p = rest;
        int runs = 0;
        while (*p == apart && fcIsDigit(p[1]) && runs < 2) {
            for (++p; fcIsDigit(*p); ++p) {
            }
            ++runs;
        }
        if (runs == 2 && p[0] == L'"' && p[1] == 0)
            return false;
    }
    for (; *rest; ++rest) {
        wchar_t c = *rest;
        if (fcIsDigit(c) || (c < 0x80 ? (c | 0x20) >= L'a' && (c | 0x20) <= L'z' : iswalnum(static_cast<wint_t>(c))))
            return true;
    }
    return false;
}

} // namespace

FCRawSheetParser::FCRawSheetParser()
    : decimalSeparator(L'.'),
      thousandsSeparator(L','),
      dateParser(new ZBDateParser()),
      invariantDecimalSeparator(L'.'),
      invariantThousandsSeparator(L','),
      invariantDateParser(nullptr)
{
    if (dateParser) {
        dateParser->resetNames();
        // A '.' is the decimal separator and must not split a date.
        dateParser->removeDateSeparator(L'.');
    }
}

FCRawSheetParser::~FCRawSheetParser()
{
    delete dateParser;
    delete invariantDateParser;
}

FCRawSheetParser& FCRawSheetParser::operator=(FCRawSheetParser const& other)
{
    // A copy onto itself changes nothing: setDateParser leaves its own.
    decimalSeparator = other.decimalSeparator;
    thousandsSeparator = other.thousandsSeparator;
    if (other.dateParser)
        setDateParser(*other.dateParser);
    return *this;
}

void FCRawSheetParser::setSeparators(wchar_t decimal, wchar_t thousands)
{
    decimalSeparator = decimal;
    thousandsSeparator = thousands;
}

void FCRawSheetParser::setDateParser(ZBDateParser const& parser)
{
    if (!dateParser)
        dateParser = new ZBDateParser();
    if (dateParser && dateParser != &parser)
        *dateParser = parser;
}

void FCRawSheetParser::parseValue(wchar_t const* text, double* value, int32_t* kind) const
{
    parseText(text ? text : L"", value, kind);
}

void FCRawSheetParser::parseText(wchar_t const* text, double* value, int32_t* kind, int32_t* passed,
                                 FCNumberForm* form) const
{
    // The number rule fills *form; a text of another kind leaves it clear.
    report(passed, kFCPassedNothing);
    auto give = [&](double number, int32_t what) {
        clearForm(form);
        *value = number;
        *kind = what;
    };
    wchar_t const* start = skipSpace(text);
    if (*start == 0)
        return give(0, kFCCellEmpty);

    if (dateParser) {
        ZBDateParser& dates = *dateParser;
        // A separator that also splits dates makes "3/4" ambiguous: only
        // full dates with a plausible year count, the rest are numbers.
        bool collision = (decimalSeparator != 0 && isDateSeparator(dates, decimalSeparator))
                         || (thousandsSeparator != 0 && isDateSeparator(dates, thousandsSeparator));
        bool saved = dates.allowMonthYear;
        dates.allowMonthYear = saved && !collision;
        double date = 0;
        int result = dates.parseOADate(start, &date);
        dates.allowMonthYear = saved;
        int32_t year = 0;
        if (result == kZbDateParsed && collision)
            zbOADateToYMD(date, &year, nullptr, nullptr);
        if (result == kZbDateParsed && (!collision || year > 999))
            return give(date, kFCCellDate);
        // The form of a date with an impossible field (month 13) is a
        // mistyped date, not a number.
        if (result == kZbDateOutOfRange && !collision)
            return give(0, kFCCellText);
    }

    *kind = parseNumber(text, value, passed, form) ? kFCCellNumber : kFCCellText;
}

bool FCRawSheetParser::parseNumber(wchar_t const* text, double* value, int32_t* passed, FCNumberForm* form) const
{
    *value = 0;
    report(passed, kFCPassedNothing);
    clearForm(form);
    // Find where the number starts: currency signs, brackets, quotes and the
    // like before it are skipped, a letter means it is a word. A minus may
    // be written as a dash, and starts the number as '-' does.
    wchar_t const* p = text;
    bool digits = false; // a fraction sign was passed over
    wchar_t before = 0;  // the last character passed over that is no space
    for (;; ++p) {
        wchar_t c = *p;
        if (c == 0) {
            report(passed, digits ? kFCPassedDigits : kFCPassedNothing);
            return false;
        }
        if (fcIsDigit(c) || c == decimalSeparator || c == L'+' || c == L'-' || isMinusLike(c))
            break;
        if (isOtherDigit(c)) {
            // Digits of other scripts are letters to the C library: the
            // text is a word, but one that says a number.
            if (iswalpha(static_cast<wint_t>(c))) {
                report(passed, kFCPassedDigits);
                return false;
            }
            digits = true;
        } else if (iswalpha(static_cast<wint_t>(c))) {
            return false;
        }
        if (!isNumberSpace(c))
            before = c;
    }

    // The thousands separator is tested first: when both separators are the
    // same character it is dropped, never read as a point. The form needs
    // only the kept characters that are no digit or that something was
    // dropped before (its stops, with what each was: kDropped*,
    // kWasDecimal, kNoDigit); a digit is taken on its own road unless a
    // separator is a digit.
    wchar_t const* first = p;
    wchar_t buffer[kFCNumberBufferChars + 1];
    NumberStops stops;
    bool const digitSeparator = fcIsDigit(thousandsSeparator) || fcIsDigit(decimalSeparator);
    uint8_t dropped = 0;
    int n = 0;
    for (; *p && n < kFCNumberBufferChars; ++p) {
        wchar_t c = *p;
        if (fcIsDigit(c) && !digitSeparator) {
            if (dropped != 0) {
                stops.add(n, dropped);
                dropped = 0;
            }
            buffer[n++] = c;
            continue;
        }
        if (isNumberSpace(c) || c == thousandsSeparator) {
            dropped |= isNumberSpace(c) ? kDroppedSpace : kDroppedThousands;
            continue;
        }
        bool point = c == decimalSeparator;
        wchar_t read = point ? L'.' : c >= 0x02D7 && isMinusLike(c) ? L'-' : c;
        bool digit = fcIsDigit(read);
        if (dropped != 0 || !digit)
            stops.add(n, static_cast<uint8_t>(dropped | (point ? kWasDecimal : 0) | (digit ? 0 : kNoDigit)));
        dropped = 0;
        buffer[n++] = read;
    }
    buffer[n] = 0;

    double number = 0;
    int used = zbx_wparse_double(buffer, &number);
    // What stands where the number ends (where a sign without digits
    // failed) tells what reading it passes over.
    wchar_t const* stop = buffer + (used > 0 ? used : buffer[0] == L'-' || buffer[0] == L'+' ? 1 : 0);
    if (digits || isOtherDigit(*stop))
        report(passed, kFCPassedDigits);
    else if (used > 0 && *stop == L'-' && stop[1] == 0)
        report(passed, kFCPassedMinusAfter);
    else if (used > 0 && isOtherDash(before))
        report(passed, kFCPassedSign);
    else if (used > 0 && before == L'(' && *stop == L')' && stop[1] == 0)
        report(passed, kFCPassedBrackets);
    if (used == 0)
        return false;
    *value = number;
    // Most numbers are read whole, of digits, thousands separators or
    // spaces between the digits of their whole part and one decimal
    // separator at most: their form is found on the short road.
    if (form && (used < n || !readWhole(buffer, n, stops, decimalSeparator, thousandsSeparator, form)))
        numberForm(*this, first, buffer, n, used, stops, form);
    // The one comparison of what the number took with the whole text: the
    // rest kept past it, then what lies beyond the characters kept. Digits
    // of other scripts are what the number rule passed over already.
    if (form && !form->cut && !digits && !isOtherDigit(*stop))
        form->partial = saysMore(buffer + used) || saysMore(p);
    return true;
}

bool FCRawSheetParser::isMinusLike(wchar_t c)
{
    if (c < 0x02D7)
        return false;
    switch (c) {
    case 0x02D7: // modifier letter minus sign
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2212: // minus sign
    case 0x2796: // heavy minus sign
    case 0xFE63: // small hyphen-minus
    case 0xFF0D: // fullwidth hyphen-minus
        return true;
    default:
        return false;
    }
}

bool FCRawSheetParser::isWideNumberSpace(wchar_t c)
{
    if (iswspace(static_cast<wint_t>(c)))
        return true;
    switch (c) {
    case 0x00A0: // no-break space
    case 0x00AD: // soft hyphen
    case 0x2007: // figure space
    case 0x200B: // zero-width space
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x202A: // the direction embeddings and overrides
    case 0x202B:
    case 0x202C:
    case 0x202D:
    case 0x202E:
    case 0x202F: // narrow no-break space
    case 0x2060: // word joiner
    case 0x2066: // the direction isolates
    case 0x2067:
    case 0x2068:
    case 0x2069:
    case 0xFEFF: // zero-width no-break space
        return true;
    default:
        return false;
    }
}

bool FCRawSheetParser::isMissingMark(wchar_t const* text)
{
    if (!text)
        return false;
    wchar_t const* begin = skipSpace(text);
    wchar_t const* end = begin + wcslen(begin);
    while (end > begin && isNumberSpace(end[-1]))
        --end;
    if (end - begin >= 2 && *begin == L'"' && end[-1] == L'"') {
        begin = skipSpace(begin + 1);
        --end;
        while (end > begin && isNumberSpace(end[-1]))
            --end;
    }
    if (begin == end)
        return true;
    wchar_t first = *begin;
    if (end - begin == 1
        && (first == L'-' || isMinusLike(first) || isOtherDash(first) || first == L'.' || first == L':'
            || first == 0x2026))
        return true;
    if (first == L'#') {
        // A run of '#' (a spreadsheet's cell too narrow for its number), a
        // spreadsheet's error: #N/A and what follows it, or '#' and a word
        // of letters, digits, '/', '_', '!' and '?' (#DIV/0!, #NAME?,
        // #GETTING_DATA).
        wchar_t const* p = begin;
        while (p < end && *p == L'#')
            ++p;
        if (p == end || (end - begin >= 4 && sameWord(begin, begin + 4, "#n/a")))
            return true;
        if (p != begin + 1 || !iswalpha(static_cast<wint_t>(*p)))
            return false;
        for (; p < end; ++p) {
            wchar_t c = *p;
            if (!(c < 0x80 && (iswalnum(static_cast<wint_t>(c)) || c == L'/' || c == L'_' || c == L'!' || c == L'?')))
                return false;
        }
        return true;
    }
    if (end - begin > 4 && sameWord(begin, begin + 4, "err:")) {
        // A spreadsheet's error by its number (Err:502).
        for (wchar_t const* p = begin + 4; p < end; ++p) {
            if (!fcIsDigit(*p))
                return false;
        }
        return true;
    }
    // The words are of at most nine letters, each starting with one of a
    // few characters.
    wchar_t lower = first >= L'A' && first <= L'Z' ? first + (L'a' - L'A') : first;
    if (end - begin > 9
        || !(lower == L'n' || lower == L'i' || lower == L'-' || lower == L'+' || lower == L'(' || lower == L'['
             || lower == L'<' || lower == L'\\' || lower == L'.'))
        return false;
    for (char const* word : kMissingWords) {
        if (sameWord(begin, end, word))
            return true;
    }
    return false;
}

bool FCRawSheetParser::parsePlainNumber(char const* begin, char const* end, double* value, FCNumberForm* form) const
{
    return plainNumber(*this, begin, end, value, form);
}

bool FCRawSheetParser::parsePlainNumber(wchar_t const* begin, wchar_t const* end, double* value,
                                        FCNumberForm* form) const
{
    return plainNumber(*this, begin, end, value, form);
}

void FCRawSheetParser::parseCell(ZBStringW& text, double* value, int32_t* kind, bool invariant, int32_t* passed,
                                 FCNumberForm* form)
{
    if (!invariant)
        return parseText(text.getChars(), value, kind, passed, form);

    if (!invariantDateParser)
        invariantDateParser = new ZBDateParser();
    wchar_t userDecimal = decimalSeparator;
    wchar_t userThousands = thousandsSeparator;
    ZBDateParser* userDates = dateParser;
    decimalSeparator = invariantDecimalSeparator;
    thousandsSeparator = invariantThousandsSeparator;
    dateParser = invariantDateParser;

    wchar_t const* start = skipSpace(text.getChars());
    if (*start == L'"') {
        ZBStringW inner;
        wchar_t const* body = start + 1;
        int length = text.getLength() - static_cast<int>(body - text.getChars());
        if (length > 0 && body[length - 1] == L'"')
            --length;
        inner.append(body, length);
        parseText(inner.getChars(), value, kind, passed, form);
        // A quoted word keeps its quotes; anything else loses them.
        if (*kind == kFCCellEmpty)
            text = ZBStringW();
        else if (*kind != kFCCellText)
            text = inner;
    } else {
        parseText(text.getChars(), value, kind, passed, form);
    }

    decimalSeparator = userDecimal;
    thousandsSeparator = userThousands;
    dateParser = userDates;

    if (*kind == kFCCellNumber) {
        // One pass, so that swapped separators ('.' <-> ',') do not undo
        // each other. A separator of 0 drops the character. Out of memory,
        // the text stays as it is.
        ZBStringW rewritten;
        int kept = 0;
        for (wchar_t const* p = text.getChars(); *p; ++p) {
            wchar_t c = *p == L'.' ? decimalSeparator : *p == L',' ? thousandsSeparator : *p;
            if (c != 0) {
                rewritten.append(&c, 1);
                ++kept;
            }
        }
        if (rewritten.getLength() == kept)
            text = rewritten;
    } else if (*kind == kFCCellDate) {
        ZBDatePrinter printer;
        printer.setLCID(kInvariantDateLcid);
        ZBStringW pattern = printer.shortDatePattern;
        double day = std::floor(*value);
        if (*value != day)
            pattern = pattern + L" " + printer.timePattern;
        printer.format(*value, pattern, text);
    }
}

wchar_t const* fcDigitRun(wchar_t const* p, int least, int most)
{
    int n = 0;
    while (n <= most && fcIsDigit(p[n]))
        ++n;
    return n >= least && n <= most ? p + n : nullptr;
}
