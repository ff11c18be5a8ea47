#include "chart/document/raw_sheet_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/date_parser.h"
#include "base/date_time.h"
#include "base/zbx.h"
#include "support/string_probe.h"

namespace {

const int32_t EMPTY = kFCCellEmpty;
const int32_t TEXT = kFCCellText;
const int32_t NUMBER = kFCCellNumber;
const int32_t DATE = kFCCellDate;

struct CellCase {
    wchar_t const* text;
    int32_t kind;
    double value;
};

double oaDate(int y, int m, int d, double hours = 0)
{
    return zbOADateFromYMD(y, m, d) + hours / 24.0;
}

void expectCases(FCRawSheetParser const& parser, std::initializer_list<CellCase> cases)
{
    for (CellCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << std::wstring(c.text) << "'");
        double value = -1;
        int32_t kind = -1;
        parser.parseValue(c.text, &value, &kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

} // namespace

TEST(RawSheetParser, Defaults)
{
    FCRawSheetParser parser;
    EXPECT_EQ(parser.decimalSeparator, L'.');
    EXPECT_EQ(parser.thousandsSeparator, L',');
    ASSERT_NE(parser.dateParser, nullptr);
    EXPECT_EQ(parser.dateParser->dateSeparators[0], L'/');
    EXPECT_EQ(parser.dateParser->dateSeparators[1], L'-');
    EXPECT_EQ(parser.dateParser->dateSeparators[2], 0);
    EXPECT_EQ(parser.invariantDecimalSeparator, L'.');
    EXPECT_EQ(parser.invariantThousandsSeparator, L',');
    EXPECT_EQ(parser.invariantDateParser, nullptr);
}

TEST(RawSheetParser, ClassifiesWithDefaultSeparators)
{
    FCRawSheetParser parser;
    expectCases(parser, {
        {L"", EMPTY, 0},
        {L"   \t ", EMPTY, 0},
        {L"1,234.5", NUMBER, 1234.5},
        {L"12.5%", NUMBER, 12.5},
        {L"12 kg", NUMBER, 12},
        {L"$1,234.5", NUMBER, 1234.5},
        {L"(12)", NUMBER, 12},         // brackets do not make it negative
        {L"$-12", NUMBER, -12},
        {L"-$12", TEXT, 0},            // a sign followed by no digit
        {L"+5", NUMBER, 5},
        {L".5", NUMBER, 0.5},
        {L" 1 2 3 ", NUMBER, 123},     // white space is dropped inside
        {L"1e3", NUMBER, 1000},
        {L"2.5E-1x", NUMBER, 0.25},
        {L"-", TEXT, 0},
        {L"word", TEXT, 0},
        {L"e3", TEXT, 0},              // a letter before any digit
        {L"\"12\"", NUMBER, 12},       // quotes are skipped
        {L"3/4/2021", DATE, oaDate(2021, 3, 4)},
        {L"3-4-2021", DATE, oaDate(2021, 3, 4)},   // a date although its 3 would read as a number
        {L"2021-3-4", TEXT, 0},                    // month 2021 in month-day-year order
        {L"3/4", DATE, oaDate(2004, 3, 1)},        // month and two-digit year
        {L"3/4/2021 18:30", DATE, oaDate(2021, 3, 4, 18.5)},
        {L"12:00", DATE, 0.5},
        {L"13/4/2021", TEXT, 0},       // a date's form with month 13: never a number
        {L"2/30/2021", TEXT, 0},
        {L"25:00", TEXT, 0},
    });
    double value = -1;
    int32_t kind = -1;
    parser.parseValue(nullptr, &value, &kind);
    EXPECT_EQ(kind, EMPTY);
    EXPECT_EQ(value, 0);
}

TEST(RawSheetParser, DecimalSeparatorCollidingWithDates)
{
    FCRawSheetParser parser;
    parser.setSeparators(L'/', L',');
    expectCases(parser, {
        {L"3/4", NUMBER, 3.4},                        // two-number dates are off for the call
        {L"3/4/2021", DATE, oaDate(2021, 3, 4)},      // a full date with a real year stays a date
        {L"3/4/21", DATE, oaDate(2021, 3, 4)},        // two-digit years go through the window first
        {L"3/4/0999", NUMBER, 3.4},                   // year below 1000: the number rule
        {L"13/4/2021", NUMBER, 13.4},                 // an impossible date does not make text here
        {L"1,234/5", NUMBER, 1234.5},
    });
    // The flag is back after the call.
    EXPECT_TRUE(parser.dateParser->allowMonthYear);
}

TEST(RawSheetParser, CommaDecimalWithPointThousands)
{
    FCRawSheetParser parser;
    parser.setSeparators(L',', L'.');
    expectCases(parser, {
        {L"1.234,5", NUMBER, 1234.5},
        {L"0,25", NUMBER, 0.25},
        {L"12,5 %", NUMBER, 12.5},
        {L"3/4/2021", DATE, oaDate(2021, 3, 4)},
    });
}

TEST(RawSheetParser, SeparatorEdgeForms)
{
    // A thousands separator that is also a date separator collides too.
    FCRawSheetParser dash;
    dash.setSeparators(L'.', L'-');
    expectCases(dash, {{L"1-234", NUMBER, 1234}, {L"1-2-2021", DATE, oaDate(2021, 1, 2)}});

    // The same character for both: the thousands rule wins and drops it.
    FCRawSheetParser same;
    same.setSeparators(L',', L',');
    expectCases(same, {{L"1,5", NUMBER, 15}});

    // No separators at all.
    FCRawSheetParser none;
    none.setSeparators(0, 0);
    expectCases(none, {{L"1.5", NUMBER, 1.5}, {L"1,5", NUMBER, 1}});
}

TEST(RawSheetParser, NumberBufferKeepsHundredCharacters)
{
    FCRawSheetParser parser;
    // 150 digits after a leading 1: only the first 100 kept characters are
    // read, so the number is 1 followed by 99 zeros.
    double cut = 0;
    std::wstring hundred = L"1" + std::wstring(99, L'0');
    ASSERT_GT(zbx_wparse_double(hundred.c_str(), &cut), 0);
    ASSERT_GT(cut, 9e98);

    std::wstring digits = L"1" + std::wstring(150, L'0');
    double value = 0;
    ASSERT_TRUE(parser.parseNumber(digits.c_str(), &value));
    EXPECT_EQ(value, cut);

    // Dropped characters do not count toward the hundred.
    std::wstring grouped = L"1";
    for (int i = 0; i < 40; ++i)
        grouped += L", 000";
    ASSERT_TRUE(parser.parseNumber(grouped.c_str(), &value));
    EXPECT_EQ(value, cut);
}

TEST(RawSheetParser, InvariantCells)
{
    struct InvariantCase {
        wchar_t const* text;
        int32_t kind;
        double value;
        wchar_t const* after; // the cell text afterwards
    };
    const InvariantCase cases[] = {
        {L"\"1,234.5\"", NUMBER, 1234.5, L"1.234,5"},
        {L"1,234.5", NUMBER, 1234.5, L"1.234,5"},
        {L"  \"12\"", NUMBER, 12, L"12"},
        {L"\"12", NUMBER, 12, L"12"},           // no closing quote
        {L"\"abc\"", TEXT, 0, L"\"abc\""},     // a quoted word keeps its quotes
        {L"\"\"", EMPTY, 0, L""},
        {L"\" \"", EMPTY, 0, L""},
        {L"   ", EMPTY, 0, L"   "},
        {L"\"3/4/2021\"", DATE, oaDate(2021, 3, 4), L"3/4/2021"},
        {L"3/4/2021 18:30", DATE, oaDate(2021, 3, 4, 18.5), L"3/4/2021 6:30:00 PM"},
    };
    for (InvariantCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << std::wstring(c.text) << "'");
        FCRawSheetParser parser;
        parser.setSeparators(L',', L'.');
        ZBStringW text(c.text);
        double value = -1;
        int32_t kind = -1;
        parser.parseCell(text, &value, &kind, true);
        EXPECT_EQ(kind, c.kind);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(zbText(text), c.after);
        // The user's settings are back.
        EXPECT_EQ(parser.decimalSeparator, L',');
        EXPECT_EQ(parser.thousandsSeparator, L'.');
        EXPECT_NE(parser.dateParser, parser.invariantDateParser);
    }
}

TEST(RawSheetParser, InvariantParseIgnoresUserDateSettings)
{
    FCRawSheetParser parser;
    parser.dateParser->dateOrder = 1; // day-month-year for the user's data
    ZBStringW text(L"3/4/2021");
    double value = 0;
    int32_t kind = 0;
    parser.parseCell(text, &value, &kind, false);
    EXPECT_DOUBLE_EQ(value, oaDate(2021, 4, 3));
    parser.parseCell(text, &value, &kind, true);
    EXPECT_DOUBLE_EQ(value, oaDate(2021, 3, 4));
    ASSERT_NE(parser.invariantDateParser, nullptr);
    EXPECT_EQ(parser.dateParser->dateOrder, 1);
}

TEST(RawSheetParser, PlainParseCellLeavesTheText)
{
    FCRawSheetParser parser;
    parser.setSeparators(L',', L'.');
    ZBStringW text(L"\"1.234,5\"");
    double value = 0;
    int32_t kind = 0;
    parser.parseCell(text, &value, &kind, false);
    EXPECT_EQ(kind, NUMBER);
    EXPECT_DOUBLE_EQ(value, 1234.5);
    EXPECT_EQ(zbText(text), L"\"1.234,5\"");

    ZBStringW empty;
    parser.parseCell(empty, &value, &kind, false);
    EXPECT_EQ(kind, EMPTY);
}

TEST(RawSheetParser, CopyTakesSeparatorsAndDateSettings)
{
    FCRawSheetParser source;
    source.setSeparators(L',', L' ');
    source.dateParser->dateOrder = 2;
    source.dateParser->dateSeparators[0] = L'.';
    source.dateParser->dateSeparators[1] = 0;
    ZBStringW probe(L"1");
    double value;
    int32_t kind;
    source.parseCell(probe, &value, &kind, true); // makes the invariant parser

    FCRawSheetParser copy;
    copy = source;
    EXPECT_EQ(copy.decimalSeparator, L',');
    EXPECT_EQ(copy.thousandsSeparator, L' ');
    EXPECT_EQ(copy.dateParser->dateOrder, 2);
    EXPECT_EQ(copy.dateParser->dateSeparators[0], L'.');
    EXPECT_NE(copy.dateParser, source.dateParser);
    EXPECT_EQ(copy.invariantDateParser, nullptr);

    ZBDateParser french;
    french.fillFrenchNameTables();
    copy.setDateParser(french);
    EXPECT_EQ(copy.dateParser->dateOrder, 1);
    // Separators are not touched by the date parser's settings.
    EXPECT_EQ(copy.decimalSeparator, L',');
}

// The loader's shortcut reads a field only where parseText would read the
// same number: under every setting, a text it takes is a number to
// parseText with the same value and form, narrow and wide alike; it takes
// the plain forms of the usual settings, thousands set apart in groups
// among them, and leaves the rest to parseText.
TEST(RawSheetParser, PlainNumbersReadAsParseTextReadsThem)
{
    struct Setting {
        char const* name;
        wchar_t decimal;
        wchar_t thousands;
        wchar_t dateSeparator; // put in the first date slot when not 0
        wchar_t const* timeSeparators;
        std::vector<std::string> taken; // texts the shortcut must read
    };
    std::vector<Setting> const settings = {
        {"default",
         L'.',
         L',',
         0,
         nullptr,
         {"12", "-3.25", "+.5", "7.", "0", "00012", "2024", "1,234", "-1,234.56", "12,345,678.9", "+1,000", "5,127",
          "-1,001", "\"9", "150.35\"", "\"-12\""}},
        {"comma decimal", L',', L'.', 0, nullptr, {"0,25", "-12,5", "1.234,56", "-1.234", "12.345.678,9"}},
        {"apostrophes for thousands", L'.', L'\'', 0, nullptr, {"1'234.50", "-12'345"}},
        {"apostrophe for decimals", L'\'', L',', 0, nullptr, {"1'5", "1,234'5"}},
        {"thousands that split dates", L'.', L'/', 0, nullptr, {"12"}},
        {"thousands that split times", L'.', L':', 0, L":", {"12"}},
        {"thousands that are a space", L'.', L' ', 0, nullptr, {"12", "1 234", "-12 345.5"}},
        {"French", L',', L' ', 0, nullptr,
         {"1 234,56", "\xE2\x88\x92" "1\xE2\x80\xAF" "234,56", "12\xC2\xA0" "345", "\xE2\x88\x92" "5"}},
        {"minus sign as thousands", L'.', 0x2212, 0, nullptr, {}},
        {"decimal that splits dates", L'/', L',', 0, nullptr, {"12", "-12"}},
        {"one character for both", L',', L',', 0, nullptr, {"15"}},
        {"no separators", 0, 0, 0, nullptr, {"15", "-2"}},
        {"decimal that splits times", L':', L',', 0, L":", {"12"}},
        {"point splits dates", L'.', L',', L'.', nullptr, {"12"}},
        {"digit as thousands", L'.', L'5', 0, nullptr, {}},
        {"sign as decimal", L'-', L',', 0, nullptr, {}},
    };
    std::vector<std::string> const texts = {
        "12", "-3.25", "+.5", "7.", ".", "-", "+", "0", "00012", "2024", "1.2.3", "1,234", "1e5", " 12", "12 ",
        "3/4", "3/4/2021", "12:30", "0,25", "-12,5", "12-5", "15", "1.5", "12.2024", "x1", "1x", "\xC2\xB7" "5",
        "5.127", "-12.345", "999.999", "0.127", "5,127", "-1,001", std::string(100, '9'), std::string(101, '9'),
        // Groups set apart, well and badly: a first group of more than
        // three digits, a further one of other than three, a separator
        // first or last, among the decimals, or before no decimals.
        "-1,234.56", "12,345,678.9", "+1,000", "0,123", "1,23", "1234,567", "1,2345", ",123", "1,", "1,234.",
        "1,234,56", "1,234.5,6", "1.234,56", "-1.234", "12.345.678,9", "1'234.50", "-12'345", "1'5", "1,234'5",
        "1/234", "1:234", "1 234", "1,234 ", "-12 345.5", "1 234,56", "1 2345", "1 234,567.5",
        // Minus signs and no-break spaces as spreadsheets write them.
        "\xE2\x88\x92" "1\xE2\x80\xAF" "234,56", "12\xC2\xA0" "345", "\xE2\x88\x92" "5", "1\xE2\x80\x87" "234",
        // Quotes at one end, both, or more.
        "\"9", "150.35\"", "\"-12\"", "\"", "\"\"", "\"\"\"", "\"\"5", "5\"\"", "\"2024", "12\"5", "\"1,234",
        "234\""};
    for (Setting const& s : settings) {
        SCOPED_TRACE(s.name);
        FCRawSheetParser parser;
        parser.setSeparators(s.decimal, s.thousands);
        if (s.dateSeparator)
            parser.dateParser->dateSeparators[0] = s.dateSeparator;
        if (s.timeSeparators)
            parser.dateParser->timeSeparators = ZBStringW(s.timeSeparators);
        for (std::string const& text : texts) {
            SCOPED_TRACE(text);
            ZBStringW wide(text.c_str());
            double expected = 0;
            int32_t kind = 0;
            parser.parseText(wide.getChars(), &expected, &kind);
            double narrow = -1;
            FCNumberForm narrowForm;
            bool narrowTaken = parser.parsePlainNumber(text.data(), text.data() + text.size(), &narrow, &narrowForm);
            double wideValue = -1;
            FCNumberForm wideForm;
            bool wideTaken =
                parser.parsePlainNumber(wide.getChars(), wide.getChars() + wide.getLength(), &wideValue, &wideForm);
            // The narrow road takes ASCII fields only; the wide one takes
            // a minus sign and no-break spaces too.
            bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
            EXPECT_EQ(narrowTaken, ascii && wideTaken);
            if (wideTaken) {
                EXPECT_EQ(kind, NUMBER);
                if (narrowTaken) {
                    EXPECT_EQ(memcmp(&narrow, &expected, sizeof(double)), 0) << narrow << " " << expected;
                }
                EXPECT_EQ(memcmp(&wideValue, &expected, sizeof(double)), 0);
                // The form the shortcut gives is the one the whole rule
                // finds, the number with its mark read as decimals included
                // to the last bit.
                FCNumberForm form;
                double again = 0;
                int32_t againKind = 0;
                parser.parseText(wide.getChars(), &again, &againKind, nullptr, &form);
                for (FCNumberForm const* given : {&wideForm, narrowTaken ? &narrowForm : &wideForm}) {
                    EXPECT_EQ(given->cut, form.cut);
                    EXPECT_EQ(given->dottedDate, form.dottedDate);
                    EXPECT_EQ(given->looseMark, form.looseMark);
                    EXPECT_EQ(given->looseSpace, form.looseSpace);
                    EXPECT_EQ(given->apostrophe, form.apostrophe);
                    EXPECT_EQ(given->marks, form.marks);
                    EXPECT_EQ(given->mark, form.mark);
                    EXPECT_EQ(memcmp(&given->marked, &form.marked, sizeof(double)), 0)
                        << given->marked << " " << form.marked;
                }
            }
            if (!narrowTaken) {
                EXPECT_EQ(narrow, -1) << "untouched";
            }
            if (!wideTaken) {
                EXPECT_EQ(wideValue, -1) << "untouched";
            }
            bool mustTake = std::find(s.taken.begin(), s.taken.end(), text) != s.taken.end();
            if (mustTake) {
                EXPECT_TRUE(wideTaken);
            }
        }
    }
}

// A first group of a lone 0 is no group of thousands: a thousands
// separator after it stands before no group ("0.387" read with '.'
// separating thousands is 387, as a population of 0.387 million is not),
// on every road to the form; a point that is the decimal separator after
// 0, or a first group of other digits, is what it was.
TEST(RawSheetParser, AFirstGroupOfZeroIsNoGroupOfThousands)
{
    struct Case {
        wchar_t decimal;
        wchar_t thousands;
        char const* text;
        double value;
        bool looseMark;
        bool looseSpace;
    } const cases[] = {
        {L',', L'.', "0.387", 387, true, false},     {L'.', L',', "0,125", 125, true, false},
        {L',', L'.', "-0.387", -387, true, false},   {L'.', L' ', "0 500", 500, false, true},
        {L',', L'.', "1.387", 1387, false, false},   {L'.', L' ', "0.387", 0.387, false, false},
        {L',', L'.', "0,387", 0.387, false, false},  {L',', L'.', "0.387,5", 387.5, true, false},
        {L'.', L',', "10,125", 10125, false, false}, {L'.', L',', "0,125.25", 125.25, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        FCRawSheetParser parser;
        parser.setSeparators(c.decimal, c.thousands);
        ZBStringW wide(c.text);
        double value = 0;
        int32_t kind = 0;
        FCNumberForm form;
        parser.parseText(wide.getChars(), &value, &kind, nullptr, &form);
        EXPECT_EQ(kind, NUMBER);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(form.looseMark, c.looseMark);
        EXPECT_EQ(form.looseSpace, c.looseSpace);
        // The shortcut leaves such a number to the whole rule, or reads
        // the same form.
        double plain = 0;
        FCNumberForm plainForm;
        if (parser.parsePlainNumber(c.text, c.text + strlen(c.text), &plain, &plainForm)) {
            EXPECT_DOUBLE_EQ(plain, c.value);
            EXPECT_EQ(plainForm.looseMark, c.looseMark);
            EXPECT_EQ(plainForm.looseSpace, c.looseSpace);
        }
    }
}

// A unit or a word after a number ("12,345.67 kg", "1.5x") changes nothing
// of what its digits show: the number's form with it is the form without
// it (but that a date with dots is one only where the text ends),
// whatever the number holds (a sign, groups of one to four digits set
// apart by marks, spaces or apostrophes, decimals), under every setting of
// the separators. Numbers read whole take a shorter road to their form
// than those followed by more; both give the same.
TEST(RawSheetParser, AWordAfterANumberLeavesItsForm)
{
    struct Setting {
        wchar_t decimal;
        wchar_t thousands;
    } const settings[] = {{L'.', L','}, {L',', L'.'}, {L',', L' '}, {L'.', L' '}, {L'.', L'\''}, {L',', L','},
                          {L'.', L'5'}, {L'\'', L','}};
    std::vector<std::string> const marks = {",", ".", "'", " ", "\xC2\xA0", ""};
    std::vector<std::string> const signs = {"", "-", "+", "\xE2\x88\x92"};
    std::vector<std::string> const units = {"x", " kg", "%", "\xE2\x82\xAC"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    int forms = 0;
    for (Setting const& s : settings) {
        FCRawSheetParser parser;
        parser.setSeparators(s.decimal, s.thousands);
        for (int i = 0; i < 3000; ++i) {
            // A number as tools write it: a sign, groups, a decimal part.
            std::string text = signs[next(static_cast<uint32_t>(signs.size()))];
            int groups = 1 + static_cast<int>(next(4));
            std::string const& mark = marks[next(static_cast<uint32_t>(marks.size()))];
            for (int g = 0; g < groups; ++g) {
                int digits = g == 0 ? 1 + static_cast<int>(next(4)) : 2 + static_cast<int>(next(3));
                if (g > 0)
                    text += mark;
                for (int d = 0; d < digits; ++d)
                    text += static_cast<char>('0' + next(10));
            }
            if (next(3) != 0) {
                text += marks[next(3)];
                for (int d = 1 + static_cast<int>(next(4)); d > 0; --d)
                    text += static_cast<char>('0' + next(10));
            }
            std::string followed = text + units[next(static_cast<uint32_t>(units.size()))];
            SCOPED_TRACE(followed);
            ZBStringW wide(text.c_str());
            ZBStringW wideFollowed(followed.c_str());
            double value = 0;
            double valueFollowed = 0;
            int32_t kind = 0;
            int32_t kindFollowed = 0;
            FCNumberForm form;
            FCNumberForm formFollowed;
            parser.parseText(wide.getChars(), &value, &kind, nullptr, &form);
            parser.parseText(wideFollowed.getChars(), &valueFollowed, &kindFollowed, nullptr, &formFollowed);
            if (kind != NUMBER || kindFollowed != NUMBER)
                continue;
            ++forms;
            EXPECT_EQ(memcmp(&value, &valueFollowed, sizeof value), 0);
            EXPECT_EQ(form.cut, formFollowed.cut);
            EXPECT_EQ(form.looseMark, formFollowed.looseMark);
            EXPECT_EQ(form.looseSpace, formFollowed.looseSpace);
            EXPECT_EQ(form.marks, formFollowed.marks);
            EXPECT_EQ(form.mark, formFollowed.mark);
            EXPECT_EQ(form.apostrophe, formFollowed.apostrophe);
            EXPECT_EQ(memcmp(&form.marked, &formFollowed.marked, sizeof form.marked), 0);
            // A word after the number is a rest read in part; a sign or a
            // symbol after it changes nothing.
            bool word = followed.back() == 'x' || followed.back() == 'g';
            if (word && !formFollowed.cut) {
                EXPECT_TRUE(formFollowed.partial);
            }
            if (!word) {
                EXPECT_EQ(form.partial, formFollowed.partial);
            }
        }
    }
    // Most of them read as numbers both ways.
    EXPECT_GT(forms, 8 * 3000 / 2);
}

// What the number takes of a cell is compared with the whole cell: a
// letter or a digit left after it reads the cell in part, whatever stands
// between (a closing quote, a mark the reader does not know, a dash, a
// space); a cell read whole (quotes, brackets, signs and symbols around
// the number aside), or cut at a separator, or of digits the rule passes
// over, is not.
TEST(RawSheetParser, ARestOfLettersOrDigitsReadsTheCellInPart)
{
    struct Case {
        wchar_t const* text;
        double value;
        bool partial;
        bool cut;
    } const cases[] = {
        {L"12abc", 12, true, false},
        {L"\"1\" \"Jan\" 120 4", 1, true, false},
        {L"1.5-2.5", 1.5, true, false},
        {L"120 kg", 120, true, false},
        {L"3 EUR", 3, true, false},
        {L"1\u00B7500", 1, true, false},
        {L"7 (est.)", 7, true, false},
        {L"5%", 5, false, false},
        {L"$5", 5, false, false},
        {L"(120)", 120, false, false},
        {L"5-", 5, false, false},
        {L"\"12\"", 12, false, false},
        {L"12 \u20AC", 12, false, false},
        {L"1 500", 1500, false, false},
        {L"\u20145", 5, false, false},
        {L"1\u00BD", 1, false, false},
        {L"1,019", 1, false, true},
        {L"1.5.3", 1.5, false, true},
    };
    FCRawSheetParser parser;
    parser.setSeparators(L'.', L' ');
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << std::wstring(c.text) << "'");
        double value = 0;
        int32_t kind = 0;
        FCNumberForm form;
        parser.parseText(c.text, &value, &kind, nullptr, &form);
        EXPECT_EQ(kind, NUMBER);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(form.partial, c.partial);
        EXPECT_EQ(form.cut, c.cut);
    }
    // Past the characters the number rule keeps, the rest is read too.
    std::wstring longCell = L"4" + std::wstring(kFCNumberBufferChars + 20, L'%') + L"x";
    double value = 0;
    int32_t kind = 0;
    FCNumberForm form;
    parser.parseText(longCell.c_str(), &value, &kind, nullptr, &form);
    EXPECT_EQ(kind, NUMBER);
    EXPECT_TRUE(form.partial);
}

// The shortcut agrees with parseText on numbers as tools write them, well
// and badly: a sign or a minus sign, groups of any length set apart by the
// thousands separator, spaces, no-break spaces or a stray mark, and
// decimals after the decimal separator or another mark, under settings
// whose separators split dates or times, are spaces, apostrophes or the
// same character. Every text it takes reads as parseText reads it, value
// and form alike, and the narrow road takes exactly the ASCII texts the
// wide one takes.
TEST(RawSheetParser, ShortcutReadsGeneratedNumbersAsParseText)
{
    struct Setting {
        wchar_t decimal;
        wchar_t thousands;
        wchar_t dateSeparator; // put in the first date slot when not 0
        wchar_t const* timeSeparators;
    } const settings[] = {{L'.', L',', 0, nullptr},  {L',', L'.', 0, nullptr},  {L',', L' ', 0, nullptr},
                          {L'.', L'\'', 0, nullptr}, {L'\'', L',', 0, nullptr}, {L'.', 0, 0, nullptr},
                          {L',', L',', 0, nullptr},  {L'.', L'/', 0, nullptr},  {L'.', L',', L',', nullptr},
                          {L',', L'.', 0, L": "},    {L' ', L',', 0, nullptr},  {L'.', 0x2212, 0, nullptr}};
    std::vector<std::string> const stray = {",", ".", "'", " ", "/", ":", "x", "\xC2\xA0", "\xE2\x80\xAF",
                                            "\xE2\x80\x87", "-"};
    std::vector<std::string> const signs = {"", "", "-", "+", "\xE2\x88\x92"};
    auto narrowOf = [](wchar_t c) {
        char bytes[8];
        return std::string(bytes, static_cast<size_t>(zbx_utf8_encode_char(c, bytes)));
    };
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    int taken = 0;
    int grouped = 0;
    for (Setting const& s : settings) {
        FCRawSheetParser parser;
        parser.setSeparators(s.decimal, s.thousands);
        if (s.dateSeparator)
            parser.dateParser->dateSeparators[0] = s.dateSeparator;
        if (s.timeSeparators)
            parser.dateParser->timeSeparators = ZBStringW(s.timeSeparators);
        std::string const thousands = s.thousands ? narrowOf(s.thousands) : ",";
        std::string const decimal = s.decimal ? narrowOf(s.decimal) : ".";
        for (int i = 0; i < 2000; ++i) {
            std::string text = signs[next(static_cast<uint32_t>(signs.size()))];
            int groups = 1 + static_cast<int>(next(4));
            for (int g = 0; g < groups; ++g) {
                if (g > 0) {
                    uint32_t apart = next(8);
                    text += apart < 5 ? thousands : apart < 7 ? std::string(next(2) ? " " : "\xE2\x80\xAF")
                                                              : stray[next(static_cast<uint32_t>(stray.size()))];
                }
                int digits = g == 0 ? static_cast<int>(next(5)) : next(5) == 0 ? static_cast<int>(next(6)) : 3;
                for (int d = 0; d < digits; ++d)
                    text += static_cast<char>('0' + next(10));
            }
            if (next(2) != 0) {
                text += next(5) != 0 ? decimal : stray[next(static_cast<uint32_t>(stray.size()))];
                for (int d = static_cast<int>(next(5)); d > 0; --d)
                    text += static_cast<char>('0' + next(10));
            }
            if (text.empty())
                continue;
            // Some in double quotes, as spreadsheets quote every cell, and
            // some with a quote at one end only, the halves of a quoted
            // cell split at a delimiter it holds.
            uint32_t quoted = next(12);
            if (quoted < 2)
                text = "\"" + text + "\"";
            else if (quoted == 2)
                text = "\"" + text;
            else if (quoted == 3)
                text += "\"";
            SCOPED_TRACE(text);
            ZBStringW wide(text.c_str());
            double expected = 0;
            int32_t kind = 0;
            int32_t passed = 0;
            FCNumberForm form;
            parser.parseText(wide.getChars(), &expected, &kind, &passed, &form);
            double narrow = -1;
            double wideValue = -1;
            FCNumberForm narrowForm;
            FCNumberForm wideForm;
            bool narrowTaken = parser.parsePlainNumber(text.data(), text.data() + text.size(), &narrow, &narrowForm);
            bool wideTaken =
                parser.parsePlainNumber(wide.getChars(), wide.getChars() + wide.getLength(), &wideValue, &wideForm);
            bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
            EXPECT_EQ(narrowTaken, ascii && wideTaken);
            if (!wideTaken)
                continue;
            ++taken;
            grouped += wideForm.marks != kFCMarksNone && text.find(thousands) != std::string::npos;
            EXPECT_EQ(kind, NUMBER);
            EXPECT_EQ(passed, kFCPassedNothing);
            EXPECT_EQ(memcmp(&wideValue, &expected, sizeof(double)), 0);
            for (FCNumberForm const* given : {&wideForm, narrowTaken ? &narrowForm : &wideForm}) {
                EXPECT_EQ(given->cut, form.cut);
                EXPECT_EQ(given->dottedDate, form.dottedDate);
                EXPECT_EQ(given->looseMark, form.looseMark);
                EXPECT_EQ(given->looseSpace, form.looseSpace);
                EXPECT_EQ(given->apostrophe, form.apostrophe);
                EXPECT_EQ(given->marks, form.marks);
                EXPECT_EQ(given->mark, form.mark);
                EXPECT_EQ(memcmp(&given->marked, &form.marked, sizeof(double)), 0);
            }
            if (narrowTaken) {
                EXPECT_EQ(memcmp(&narrow, &expected, sizeof(double)), 0);
            }
        }
    }
    // The shortcut takes a good share of them, numbers set apart in groups
    // among them.
    EXPECT_GT(taken, 12 * 2000 / 10);
    EXPECT_GT(grouped, 500);
}

// Cells as spreadsheets, word processors, web pages and data tools write
// them (UTF-8 bytes as they save them), under the command line's
// separators: what each reads as, and what the reading passed over that
// changes what the cell says.
TEST(RawSheetParser, CellsAsToolsWriteThem)
{
    struct Case {
        char const* bytes;
        int32_t kind;
        double value;
        int32_t passed;
    };
    const Case cases[] = {
        // A minus written as word processors and web pages write it.
        {"\xE2\x88\x92" "3", NUMBER, -3, kFCPassedNothing},           // U+2212
        {"\xE2\x80\x93" "3.5", NUMBER, -3.5, kFCPassedNothing},       // en dash
        {"\xE2\x80\x92" "7", NUMBER, -7, kFCPassedNothing},           // figure dash
        {"\xE2\x80\x90" "7", NUMBER, -7, kFCPassedNothing},           // hyphen
        {"\xEF\xB9\xA3" "7", NUMBER, -7, kFCPassedNothing},           // small hyphen-minus
        {"\xEF\xBC\x8D" "7", NUMBER, -7, kFCPassedNothing},           // fullwidth hyphen-minus
        {"\xE2\x88\x92 1 234", NUMBER, -1234, kFCPassedNothing},      // spaces after the sign, as after '-'
        {"$\xE2\x88\x92" "12", NUMBER, -12, kFCPassedNothing},        // as "$-12"
        {"\xE2\x88\x92$12", TEXT, 0, kFCPassedNothing},               // as "-$12": a sign and no digit
        {"1e\xE2\x88\x92" "3", NUMBER, 0.001, kFCPassedNothing},      // in the exponent
        {"10\xE2\x80\x93" "20", NUMBER, 10, kFCPassedNothing},        // a range reads its start, as 10-20
        // Thousands between no-break, narrow no-break and thin spaces.
        {"1\xC2\xA0" "234", NUMBER, 1234, kFCPassedNothing},
        {"1\xE2\x80\xAF" "234\xE2\x80\xAF" "567", NUMBER, 1234567, kFCPassedNothing},
        {"1\xE2\x80\x89" "234.5", NUMBER, 1234.5, kFCPassedNothing},
        {"1\xE2\x80\x87" "234", NUMBER, 1234, kFCPassedNothing},      // figure space
        {"\xE2\x88\x92\xE2\x80\xAF" "1\xE2\x80\xAF" "234", NUMBER, -1234, kFCPassedNothing},
        {"12\xC2\xA0%", NUMBER, 12, kFCPassedNothing},
        {"\xC2\xA0", EMPTY, 0, kFCPassedNothing},                     // a blank of no-break spaces
        // Invisible marks web pages leave between digits.
        {"1\xE2\x80\x8B" "234", NUMBER, 1234, kFCPassedNothing},      // zero-width space
        {"\xE2\x80\x8E\xE2\x88\x92" "5", NUMBER, -5, kFCPassedNothing}, // a direction mark first
        // Signs and digits the reading passes over: flagged.
        {"\xE2\x80\x94" "5", NUMBER, 5, kFCPassedSign},               // em dash
        {"\xE2\x80\x95 5", NUMBER, 5, kFCPassedSign},                 // horizontal bar
        {"\xE2\x81\xBB" "5", NUMBER, 5, kFCPassedSign},               // superscript minus
        {"5-", NUMBER, 5, kFCPassedMinusAfter},                       // a ledger's minus after the number
        {"1 234.56-", NUMBER, 1234.56, kFCPassedMinusAfter},
        {"5 \xE2\x88\x92", NUMBER, 5, kFCPassedMinusAfter},
        {"\xEF\xBC\x91\xEF\xBC\x92", TEXT, 0, kFCPassedDigits},       // fullwidth 12
        {"\xD9\xA3", TEXT, 0, kFCPassedDigits},                       // Arabic-Indic 3
        {"1\xC2\xBD", NUMBER, 1, kFCPassedDigits},                    // 1 and a half
        {"\xC2\xBD", TEXT, 0, kFCPassedDigits},
        {"(120)", NUMBER, 120, kFCPassedBrackets},                    // a ledger's negative in brackets
        {"$( 1 234.50 )", NUMBER, 1234.5, kFCPassedBrackets},
        // Nothing that changes the meaning is passed over.
        {"5 - 10 kg", NUMBER, 5, kFCPassedNothing},
        {"(60 rows)", NUMBER, 60, kFCPassedNothing},                  // a count in brackets, not a negative
        {"(7", NUMBER, 7, kFCPassedNothing},
        {"-5", NUMBER, -5, kFCPassedNothing},
        {"$5", NUMBER, 5, kFCPassedNothing},
        {"12 m\xC2\xB2", NUMBER, 12, kFCPassedNothing},
        {"Q\xEF\xBC\x91", TEXT, 0, kFCPassedNothing},                 // a word
        {"\xE2\x80\x94", TEXT, 0, kFCPassedNothing},                  // a dash alone: a missing value's mark
        {"#N/A", TEXT, 0, kFCPassedNothing},
        {"3/4/2021", DATE, oaDate(2021, 3, 4), kFCPassedNothing},
    };
    FCRawSheetParser parser;
    parser.setSeparators(L'.', L' ');
    for (Case const& c : cases) {
        SCOPED_TRACE(c.bytes);
        ZBStringW text;
        text.setUTF8(c.bytes, static_cast<int>(strlen(c.bytes)));
        double value = -1;
        int32_t kind = -1;
        int32_t passed = -1;
        parser.parseText(text.getChars(), &value, &kind, &passed);
        EXPECT_EQ(kind, c.kind);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(passed, c.passed);
        // The loader's form reads the same.
        ZBStringW cell = text;
        double loaded = -1;
        int32_t loadedKind = -1;
        int32_t loadedPassed = -1;
        parser.parseCell(cell, &loaded, &loadedKind, false, &loadedPassed);
        EXPECT_EQ(loadedKind, c.kind);
        EXPECT_EQ(loadedPassed, c.passed);
    }
}

// The marks of a missing value that spreadsheets, databases and data tools
// write, against words and numbers that are no such mark; and the gaps
// they make among the kinds of a parsed text.
TEST(RawSheetParser, MissingValueMarks)
{
    char const* const marks[] = {
        "#N/A", "#n/a", "#N/A N/A", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!", "#SPILL!",
        "#GETTING_DATA", "#######", "Err:502", "NA", "na", "N/A", "n/a", "n.a.", "N.A", "NaN", "nan", "-nan",
        "NULL", "null", "(null)", "[NULL]", "<NA>", "NaT", "\\N", "inf", "-Inf", "Infinity", "-", "\xE2\x80\x93",
        "\xE2\x80\x94", "\xE2\x88\x92", ".", "..", "...", "\xE2\x80\xA6", ":", " n/a ", "\xC2\xA0-\xC2\xA0", "\"\"",
        "\"NA\"", "\" #N/A \"",
    };
    char const* const others[] = {
        "North", "NAME", "none", "0", "-5", "--", "#5", "# 1", "Err:", "Err:5x", "nulls", "N/A2", "\"", "x", "?",
        "\"North\"",
    };
    for (char const* mark : marks) {
        ZBStringW text;
        text.setUTF8(mark, static_cast<int>(strlen(mark)));
        EXPECT_TRUE(FCRawSheetParser::isMissingMark(text.getChars())) << mark;
        EXPECT_TRUE(FCRawSheetParser::isGap(TEXT, 0, text.getChars())) << mark;
    }
    for (char const* other : others) {
        ZBStringW text;
        text.setUTF8(other, static_cast<int>(strlen(other)));
        EXPECT_FALSE(FCRawSheetParser::isMissingMark(text.getChars())) << other;
        EXPECT_FALSE(FCRawSheetParser::isGap(TEXT, 0, text.getChars())) << other;
    }
    // "#" alone is a run of '#'.
    EXPECT_TRUE(FCRawSheetParser::isMissingMark(L"#"));
    EXPECT_FALSE(FCRawSheetParser::isMissingMark(nullptr));
    // The kinds: an empty text and a number beyond the largest double are
    // gaps, a number, a date and a word are not; the text of another kind
    // is not read.
    EXPECT_TRUE(FCRawSheetParser::isGap(EMPTY, 0, nullptr));
    EXPECT_TRUE(FCRawSheetParser::isGap(NUMBER, HUGE_VAL, nullptr));
    EXPECT_TRUE(FCRawSheetParser::isGap(NUMBER, -HUGE_VAL, L"-1e309"));
    EXPECT_FALSE(FCRawSheetParser::isGap(NUMBER, 5, L"n/a"));
    EXPECT_FALSE(FCRawSheetParser::isGap(DATE, 44000, nullptr));
    EXPECT_FALSE(FCRawSheetParser::isGap(TEXT, 0, L"word"));
}
