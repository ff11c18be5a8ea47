// FCRawSheetParser: decides what a cell text of imported data stands for:
// nothing (blank), plain text, a number or a date, with the number (a date
// as an OLE automation date: days since 1899-12-30, the time of day as the
// fraction). Every raw sheet owns one; the text loader, the data sheet
// reader and the data values parse their texts through it.
//
// Dates are tried before numbers. The user's separators may collide with the
// date parser's separators (a decimal '/', say); then only three-number dates
// with a year above 999 count as dates and everything else goes to the
// number rule.
#ifndef KLV_CHART_DOCUMENT_RAW_SHEET_PARSER_H
#define KLV_CHART_DOCUMENT_RAW_SHEET_PARSER_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"
#include "base/zbx.h"

class ZBDateParser;

// Kinds of a parsed cell text.
constexpr int32_t kFCCellEmpty = 0;  // blank; value 0
constexpr int32_t kFCCellText = 1;   // plain text; value 0
constexpr int32_t kFCCellNumber = 2; // a number
constexpr int32_t kFCCellDate = 3;   // an OLE automation date

// Whether c is one of the digits 0 to 9.
inline bool fcIsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Whether c is a mark that a number's text may hold between its digits,
// whatever the separators: a comma, a point or an apostrophe.
inline bool fcIsDigitMark(wchar_t c)
{
    return c == L',' || c == L'.' || c == L'\'';
}

// The delimiters of the readings a text is weighed in that a cell of
// another reading may hold (FCRawSheet::heldCharacters), each as a bit:
// ';' 1, a tab 2, '|' 4, ',' 8; 0 for any other character.
inline uint8_t fcHeldDelimiterBit(wchar_t c)
{
    return c == L';' ? 1 : c == L'\t' ? 2 : c == L'|' ? 4 : c == L',' ? 8 : 0;
}

// The end of the run of digits at p; null when it holds fewer than least
// or more than most.
wchar_t const* fcDigitRun(wchar_t const* p, int least, int most);

// Characters of the number buffer: what follows is cut before the number is
// read.
constexpr int kFCNumberBufferChars = 100;

// What the number rule passed over in a text that changes what the text
// says (parseText's *passed): the text reads as another value than it is
// written.
constexpr int32_t kFCPassedNothing = 0;
constexpr int32_t kFCPassedSign = 1;       // a dash that is no minus before the number ("—5" reads 5)
constexpr int32_t kFCPassedMinusAfter = 2; // a minus after the number, as some ledgers write it ("5-" reads 5)
constexpr int32_t kFCPassedDigits = 3;     // digits other than 0 to 9, or a fraction sign ("1½" reads 1)
constexpr int32_t kFCPassedBrackets = 4;   // brackets around the number, a ledger's negative ("(120)" reads 120)

// How the digits of a number's text are marked, whatever the separators
// (FCNumberForm::marks): the marks are ',', '.', the apostrophe and the
// separators themselves, between two digits.
constexpr int32_t kFCMarksNone = 0;  // no mark (thousands groups set apart by spaces aside)
constexpr int32_t kFCMarksThree = 1; // one mark, after one to three digits that are no lone 0 and before exactly
                                     // three: a decimal separator or a thousands separator alike ("1,019", "2.250")
constexpr int32_t kFCMarksOther = 2; // any other marks ("1.5", "1,234.50", "0.125")

// What a number's text shows beside the number read from it (the form of
// parseText, filled for a text read as a number and cleared otherwise):
// what the reading left of it or passed over between its digits, and how
// its digits are marked.
struct FCNumberForm {
    // The number ended where a digit, or a mark (a comma, a point, an
    // apostrophe) before a digit, still stands: the text reads as its first
    // part ("1,019" as 1 where ',' separates nothing, "1.5.3" as 1.5, "5,1"
    // as 5).
    bool cut = false;
    // Of those, a date written with dots ("12.03.2024" read as 12.03).
    bool dottedDate = false;
    // A thousands separator (looseMark) or a space (looseSpace) between
    // two digits that stands before no group of three, among the decimals,
    // or after a first group of more than three digits or of a lone 0:
    // passed over all the same ("1.56" read with '.' separating thousands
    // as 156, "0.387" as 387, "1.5 1500" as 1.51500).
    bool looseMark = false;
    bool looseSpace = false;
    // Past the number read, a letter or a digit stands in the rest of the
    // text (the closing quotes, brackets, signs and symbols after it aside,
    // and the digits of a cut number, which cut tells): the text says more
    // than the number taken from it ("12abc", "10-20", "3/4", a line of
    // fields "\"1\" \"Jan\" 120" read as one cell), which is read in part.
    bool partial = false;
    int32_t marks = kFCMarksNone; // kFCMarks*
    wchar_t mark = 0;             // kFCMarksThree: the mark
    bool apostrophe = false;      // a mark between its digits is an apostrophe
    double marked = 0;            // kFCMarksThree: the number with the mark read as the decimal separator
};

class FCRawSheetParser {
public:
    wchar_t decimalSeparator;             // of the user's data; '.'
    wchar_t thousandsSeparator;           // of the user's data; ','
    ZBDateParser* dateParser;             // owned; null only when it could not be made (no dates then)
    // A point read as the decimal point where the decimal separator is
    // another character ("0.125" read with -ds ,) is a second decimal
    // separator, which no writer uses beside the first: where set, the
    // form counts it as a loose mark (FCNumberForm::looseMark). Set for the
    // readings a judgement weighs against the run's, whose own reading
    // reads such numbers as the text writes them.
    bool secondPointLoose = false;
    wchar_t invariantDecimalSeparator;    // '.'; used by the invariant parse only
    wchar_t invariantThousandsSeparator;  // ','; used by the invariant parse only
    ZBDateParser* invariantDateParser;    // owned; made by the first invariant parse, else null

    // Separators '.' and ','; a date parser with its names refilled and
    // without '.' among its date separators.
    FCRawSheetParser();
    // Deletes both date parsers.
    virtual ~FCRawSheetParser();

    FCRawSheetParser(FCRawSheetParser const&) = delete;
    // Copies both separators and the date parser's settings; the invariant
    // date parser is not copied.
    FCRawSheetParser& operator=(FCRawSheetParser const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Stores the user's separators; the date separators stay as they are.
    void setSeparators(wchar_t decimal, wchar_t thousands);
    // Copies the settings of parser into the own date parser.
    void setDateParser(ZBDateParser const& parser);

    // Classifies a NUL-terminated text (null counts as empty): *kind is one
    // of kFCCell*, *value the number or date (0 for empty and text).
    void parseValue(wchar_t const* text, double* value, int32_t* kind) const;
    // parseValue for a text that is not null. *passed, when given, receives
    // what the number rule passed over that changes what the text says
    // (kFCPassed*; kFCPassedNothing for a date or a blank); *form, when
    // given, what the text of a number shows beside it (cleared for any
    // other kind).
    void parseText(wchar_t const* text, double* value, int32_t* kind, int32_t* passed = nullptr,
                   FCNumberForm* form = nullptr) const;
    // The number tokenizer: skips what stands before the number (a letter
    // first fails), drops white space (the no-break spaces and the
    // invisible marks of web text among it, isNumberSpace) and thousands
    // separators, reads a minus written as a dash (U+2212, U+2013, ...) as
    // '-', and reads the longest leading number of the first
    // kFCNumberBufferChars kept characters. False (and *value 0) when there
    // is none. *passed and *form as for parseText.
    bool parseNumber(wchar_t const* text, double* value, int32_t* passed = nullptr,
                     FCNumberForm* form = nullptr) const;
    // Whether the number rule passes c over as it passes a space: white
    // space, the no-break spaces (U+00A0, U+2007, U+202F) and the
    // invisible marks that web pages leave between digits (zero-width
    // space, direction marks, word joiner, byte-order mark). ASCII is
    // answered here, as most characters of a table are.
    static bool isNumberSpace(wchar_t c)
    {
        return c < 0x80 ? c == L' ' || (c >= L'\t' && c <= L'\r') : isWideNumberSpace(c);
    }
    // Whether the number rule reads c as a minus besides '-': the minus
    // sign, and the hyphens and dashes that word processors, web pages and
    // East Asian fonts write in its place (U+2212, U+2013, ...).
    static bool isMinusLike(wchar_t c);
    // Whether a text marks a missing value as spreadsheets, databases and
    // data tools write one: a spreadsheet's error (#N/A, #DIV/0!, #VALUE!,
    // ..., Err:502), NA, N/A, n.a., NaN, NULL, (null), [null], <NA>, NaT,
    // \N, inf, infinity, a dash alone, a run of '#', '.', '..', '...',
    // '…' or ':' alone; in any case, between white space and within one
    // pair of double quotes (whose inside may be empty).
    static bool isMissingMark(wchar_t const* text);
    // Whether a parsed text gives no value where values are drawn (a gap):
    // empty, a text that isMissingMark, or a number beyond the largest
    // double. text is read for a text's kind only and may be null
    // otherwise.
    static bool isGap(int32_t kind, double value, wchar_t const* text)
    {
        if (kind == kFCCellNumber)
            return !std::isfinite(value);
        return kind == kFCCellEmpty || (kind == kFCCellText && isMissingMark(text));
    }
    // The loader's shortcut for a field read where it lies (narrow UTF-8 or
    // wide characters, [begin, end)): true when the field is a plain number
    // (an optional sign, digits and at most one decimal separator, at least
    // one digit, nothing else, at most kFCNumberBufferChars characters),
    // or one whose whole part is set apart in groups by thousands
    // separators or by spaces (a first group of one to three digits, the
    // others of three, and decimals after a point), and the separators give
    // it no other reading (neither separator is a digit or a sign; a
    // separator in the text is printable ASCII, no space, not the other
    // separator, and separates no date or time fields, as no space does).
    // Wide fields may hold a minus sign (U+2212) for '-' and no-break
    // spaces (U+00A0, U+202F); narrow ones only ASCII. Either may stand in
    // double quotes, or hold one at one end only, which the number rule
    // passes over. Such a text is never a date, and *value receives the
    // number parseText finds in it, and *form (when given) the form
    // parseText finds. False otherwise, *value and *form untouched: the
    // field goes through parseText.
    bool parsePlainNumber(char const* begin, char const* end, double* value, FCNumberForm* form = nullptr) const;
    bool parsePlainNumber(wchar_t const* begin, wchar_t const* end, double* value,
                          FCNumberForm* form = nullptr) const;
    // The loader's form. Without invariant: parseValue of the cell text
    // (empty gives kind 0). With invariant the text is read with '.' and ','
    // and the built-in date form, may lose its enclosing double quotes, and
    // is rewritten into the user's separators (numbers) or printed (dates).
    // *passed and *form as for parseText.
    void parseCell(ZBStringW& text, double* value, int32_t* kind, bool invariant, int32_t* passed = nullptr,
                   FCNumberForm* form = nullptr);

private:
    // isNumberSpace for a character outside ASCII.
    static bool isWideNumberSpace(wchar_t c);
};

#endif
