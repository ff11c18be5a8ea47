#include "chart/document/raw_sheet_parser.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "base/date_parser.h"
#include "base/date_printer.h"
#include "base/date_time.h"
#include "base/tarray.h"

namespace {

// The locale the invariant parse prints dates for.
constexpr int32_t kInvariantDateLcid = 1024;

bool isSpace(wchar_t c)
{
    return iswspace(static_cast<wint_t>(c)) != 0;
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

wchar_t const* skipSpace(wchar_t const* p)
{
    while (isSpace(*p))
        ++p;
    return p;
}

bool isDateSeparator(ZBDateParser const& parser, wchar_t c)
{
    for (int i = 0; i < 4; ++i) {
        if (parser.dateSeparators[i] == c)
            return true;
    }
    return false;
}

// The body of parsePlainNumber for either character type.
template <class C>
bool plainNumber(FCRawSheetParser const& parser, C const* begin, C const* end, double* value)
{
    int64_t length = end - begin;
    if (length < 1 || length > kFCNumberBufferChars)
        return false;
    wchar_t const decimal = parser.decimalSeparator;
    wchar_t const thousands = parser.thousandsSeparator;
    // A separator that is a digit or a sign would take characters of the
    // form out of the number.
    auto inNumbers = [](wchar_t c) { return isDigit(c) || c == L'+' || c == L'-'; };
    if (inNumbers(decimal) || inNumbers(thousands))
        return false;
    // A sign or a run of digits starts no date, and a decimal separator that
    // separates no date or time fields (nor thousands) keeps it so: the date
    // parser turns such a text down and the number rule reads it. Any other
    // decimal separator leaves texts that hold it to parseText.
    bool pointAllowed = decimal > L' ' && decimal < 0x7F && decimal != thousands
                        && !(parser.dateParser
                             && (isDateSeparator(*parser.dateParser, decimal)
                                 || wcschr(parser.dateParser->timeSeparators.getChars(), decimal)));

    // The number as the number rule hands it over: the decimal separator
    // becomes a point.
    char buffer[kFCNumberBufferChars + 1];
    C const* p = begin;
    int n = 0;
    if (*p == C('+') || *p == C('-'))
        buffer[n++] = static_cast<char>(*p++);
    bool digit = false;
    bool point = false;
    for (; p < end; ++p) {
        wchar_t c = static_cast<wchar_t>(*p);
        if (isDigit(c)) {
            digit = true;
            buffer[n++] = static_cast<char>(c);
        } else if (c == decimal && pointAllowed && !point) {
            point = true;
            buffer[n++] = '.';
        } else {
            return false;
        }
    }
    buffer[n] = 0;
    double number = 0;
    if (!digit || zbx_parse_double(buffer, &number) == 0)
        return false;
    *value = number;
    return true;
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
    if (this == &other)
        return *this;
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
    if (!text) {
        *value = 0;
        *kind = kFCCellEmpty;
        return;
    }
    parseText(text, value, kind);
}

void FCRawSheetParser::parseText(wchar_t const* text, double* value, int32_t* kind) const
{
    wchar_t const* start = skipSpace(text);
    if (*start == 0) {
        *value = 0;
        *kind = kFCCellEmpty;
        return;
    }

    if (dateParser) {
        ZBDateParser& dates = *dateParser;
        bool collision = (decimalSeparator != 0 && isDateSeparator(dates, decimalSeparator))
                         || (thousandsSeparator != 0 && isDateSeparator(dates, thousandsSeparator));
        double date = 0;
        if (collision) {
            // A separator that also splits dates makes "3/4" ambiguous: only
            // full dates with a plausible year count, the rest are numbers.
            bool saved = dates.allowMonthYear;
            dates.allowMonthYear = false;
            int result = dates.parseOADate(start, &date);
            dates.allowMonthYear = saved;
            if (result == kZbDateParsed) {
                int32_t year = 0;
                zbOADateToYMD(date, &year, nullptr, nullptr);
                if (year > 999) {
                    *value = date;
                    *kind = kFCCellDate;
                    return;
                }
            }
        } else {
            int result = dates.parseOADate(text, &date);
            if (result == kZbDateParsed) {
                *value = date;
                *kind = kFCCellDate;
                return;
            }
            if (result == kZbDateOutOfRange) {
                // The form of a date with an impossible field (month 13) is
                // a mistyped date, not a number.
                *value = 0;
                *kind = kFCCellText;
                return;
            }
        }
    }

    if (parseNumber(text, value))
        *kind = kFCCellNumber;
    else
        *kind = kFCCellText;
}

bool FCRawSheetParser::parseNumber(wchar_t const* text, double* value) const
{
    *value = 0;
    // Find where the number starts: currency signs, brackets, quotes and the
    // like before it are skipped, a letter means it is a word.
    wchar_t const* p = text;
    for (;; ++p) {
        wchar_t c = *p;
        if (c == 0)
            return false;
        if (isDigit(c) || c == decimalSeparator || c == L'+' || c == L'-')
            break;
        if (iswalpha(static_cast<wint_t>(c)))
            return false;
    }

    // The thousands separator is tested first: when both separators are the
    // same character it is dropped, never read as a point.
    wchar_t buffer[kFCNumberBufferChars + 1];
    int n = 0;
    for (; *p && n < kFCNumberBufferChars; ++p) {
        wchar_t c = *p;
        if (isSpace(c) || c == thousandsSeparator)
            continue;
        buffer[n++] = c == decimalSeparator ? L'.' : c;
    }
    buffer[n] = 0;

    double number = 0;
    if (zbx_wparse_double(buffer, &number) == 0)
        return false;
    *value = number;
    return true;
}

bool FCRawSheetParser::parsePlainNumber(char const* begin, char const* end, double* value) const
{
    return plainNumber(*this, begin, end, value);
}

bool FCRawSheetParser::parsePlainNumber(wchar_t const* begin, wchar_t const* end, double* value) const
{
    return plainNumber(*this, begin, end, value);
}

void FCRawSheetParser::parseCell(ZBStringW& text, double* value, int32_t* kind, bool invariant)
{
    if (invariant) {
        parseInvariant(text, value, kind);
        return;
    }
    if (text.isEmpty()) {
        *value = 0;
        *kind = kFCCellEmpty;
        return;
    }
    parseText(text.getChars(), value, kind);
}

void FCRawSheetParser::parseInvariant(ZBStringW& text, double* value, int32_t* kind)
{
    wchar_t const* start = skipSpace(text.getChars());
    if (*start == 0) {
        *value = 0;
        *kind = kFCCellEmpty;
        return;
    }

    if (!invariantDateParser)
        invariantDateParser = new ZBDateParser();
    wchar_t userDecimal = decimalSeparator;
    wchar_t userThousands = thousandsSeparator;
    ZBDateParser* userDates = dateParser;
    decimalSeparator = invariantDecimalSeparator;
    thousandsSeparator = invariantThousandsSeparator;
    dateParser = invariantDateParser;

    if (*start == L'"') {
        ZBStringW inner;
        wchar_t const* body = start + 1;
        int length = text.getLength() - static_cast<int>(body - text.getChars());
        if (length > 0 && body[length - 1] == L'"')
            --length;
        inner.append(body, length);
        if (inner.isEmpty()) {
            *value = 0;
            *kind = kFCCellEmpty;
        } else {
            parseText(inner.getChars(), value, kind);
        }
        // A quoted word keeps its quotes; anything else loses them.
        if (*kind == kFCCellEmpty)
            text = ZBStringW();
        else if (*kind != kFCCellText)
            text = inner;
    } else {
        parseText(text.getChars(), value, kind);
    }

    decimalSeparator = userDecimal;
    thousandsSeparator = userThousands;
    dateParser = userDates;

    if (*kind == kFCCellNumber) {
        // One pass, so that swapped separators ('.' <-> ',') do not undo
        // each other. A separator of 0 drops the character.
        int n = text.getLength();
        ZBTArray<wchar_t> chars;
        chars.setSize(n);
        if (chars.count == n) {
            int kept = 0;
            for (wchar_t const* p = text.getChars(); *p; ++p) {
                wchar_t c = *p == L'.' ? decimalSeparator : *p == L',' ? thousandsSeparator : *p;
                if (c != 0)
                    chars.data[kept++] = c;
            }
            ZBStringW rewritten;
            rewritten.append(chars.data, kept);
            if (rewritten.getLength() == kept)
                text = rewritten;
        }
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
