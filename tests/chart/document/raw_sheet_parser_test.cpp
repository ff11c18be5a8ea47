#include "chart/document/raw_sheet_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/date_parser.h"
#include "base/date_time.h"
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
// parseText with the same value, narrow and wide alike; it takes the plain
// forms of the usual settings and leaves the rest to parseText.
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
        {"default", L'.', L',', 0, nullptr, {"12", "-3.25", "+.5", "7.", "0", "00012", "2024"}},
        {"comma decimal", L',', L'.', 0, nullptr, {"0,25", "-12,5"}},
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
        std::string(100, '9'), std::string(101, '9')};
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
            bool narrowTaken = parser.parsePlainNumber(text.data(), text.data() + text.size(), &narrow);
            double wideValue = -1;
            bool wideTaken = parser.parsePlainNumber(wide.getChars(), wide.getChars() + wide.getLength(), &wideValue);
            EXPECT_EQ(narrowTaken, wideTaken);
            if (narrowTaken) {
                EXPECT_EQ(kind, NUMBER);
                EXPECT_EQ(memcmp(&narrow, &expected, sizeof(double)), 0) << narrow << " " << expected;
                EXPECT_EQ(memcmp(&wideValue, &expected, sizeof(double)), 0);
            } else {
                EXPECT_EQ(narrow, -1) << "untouched";
            }
            bool mustTake = std::find(s.taken.begin(), s.taken.end(), text) != s.taken.end();
            if (mustTake) {
                EXPECT_TRUE(narrowTaken);
            }
        }
    }
}
