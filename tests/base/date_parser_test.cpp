/*
 * Pins down how ZBDateParser reads a date, a time or both from text, and how its settings steer
 * that. Tables of ParseCase go through expectParse, which checks the returned code first and then
 * the fields. Settings are public fields, changed on a parser before it parses. A failed parse
 * still writes the date 2000-01-01, or its day number 36526 from parseOADate. The last tests cover
 * the separator slots, the French names, and copying and comparing parsers.
 */
#include "base/date_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_probe.h"

namespace {

struct ParseCase {
    wchar_t const* text;
    int code;
    // The zero defaults let a failing case give only its text and code.
    uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // checked when code is 0
};

void expectParse(ZBDateParser const& parser, ParseCase const& c)
{
    SCOPED_TRACE(testing::Message() << "text '" << std::wstring(c.text) << "'");
    // The start values differ from the fallback date 2000-01-01, so a missing write shows. 77 is
    // no valid hour, minute or second, so it reveals whether the time was touched.
    uint32_t y = 7, m = 7, d = 7, h = 77, mi = 77, s = 77;
    int code = parser.parseDateTime(c.text, &y, &m, &d, &h, &mi, &s);
    // A wrong code ends the helper here, because the fields mean different things for each code.
    ASSERT_EQ(code, c.code);
    if (code == kZbDateParsed) {
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(mi, c.minute);
        EXPECT_EQ(s, c.second);
    } else {
        // A failed text leaves 2000-01-01 and does not touch the time.
        EXPECT_EQ(y, 2000u);
        EXPECT_EQ(m, 1u);
        EXPECT_EQ(d, 1u);
        EXPECT_EQ(h, 77u);
    }
}

const int OK = kZbDateParsed;
const int RANGE = kZbDateOutOfRange;
const int NOT = kZbDateNotADate;

} // namespace

TEST(DateParser, Construction)
{
    ZBDateParser p;
    // Order 0 reads month, day, year; order 1 reads day, month, year; order 2 reads year, month,
    // day.
    EXPECT_EQ(p.dateOrder, 0);
    EXPECT_EQ(p.nameSet, 0);
    // Separators fill the slots from the front, and a zero marks an unused slot.
    EXPECT_EQ(p.dateSeparators[0], L'/');
    EXPECT_EQ(p.dateSeparators[1], L'-');
    EXPECT_EQ(p.dateSeparators[2], 0);
    EXPECT_EQ(p.dateSeparators[3], 0);
    EXPECT_EQ(p.dateSeparators[4], 0);
    // The last year that a two-digit year can mean: 29 becomes 2029, and 30 falls back to 1930.
    EXPECT_EQ(p.twoDigitYearMax, 2029);
    EXPECT_EQ(p.allowMonthYear, 1);
    EXPECT_EQ(zbText(p.monthNames[0]), L"January");
    EXPECT_EQ(zbText(p.monthAbbrevs[11]), L"dec");
    EXPECT_EQ(zbText(p.dayNames[0]), L"Monday");
    EXPECT_EQ(zbText(p.dayAbbrevs[6]), L"sun");
    EXPECT_EQ(zbText(p.amDesignator), L"AM");
    EXPECT_EQ(zbText(p.pmDesignator), L"PM");
    EXPECT_EQ(zbText(p.timeSeparators), L":");
}

TEST(DateParser, DatesAndTimesWithTheDefaultSettings)
{
    // Two fields are a month and a year with day 1, so 12/31 is December 1931, not New Year's Eve.
    // A time alone gets 1899-12-30, day 0 of OLE Automation dates. PM adds 12 except to hour 12,
    // AM turns 12 into 0, and 13 with either one is out of range. The designator needs a blank
    // before it and must end the text. A lone number before a full date is passed over, even one
    // too large for 32 bits.
    const ParseCase cases[] = {
        {L"12/31/2020", OK, 2020, 12, 31, 0, 0, 0},
        {L"31/12/2020", RANGE},
        {L"2/29/2023", RANGE},
        {L"2/29/2024", OK, 2024, 2, 29, 0, 0, 0},
        {L"2/29/1900", RANGE},
        {L"2/29/2000", OK, 2000, 2, 29, 0, 0, 0},
        {L"  12 / 31 / 20  ", OK, 2020, 12, 31, 0, 0, 0},
        {L"1-2-30", OK, 1930, 1, 2, 0, 0, 0},
        {L"1-2-29", OK, 2029, 1, 2, 0, 0, 0},
        {L"1/2/99", OK, 1999, 1, 2, 0, 0, 0},
        {L"1/2/100", OK, 100, 1, 2, 0, 0, 0},
        {L"1/2/0", OK, 2000, 1, 2, 0, 0, 0},
        {L"12/2020", OK, 2020, 12, 1, 0, 0, 0},
        {L"12/31", OK, 1931, 12, 1, 0, 0, 0},
        {L"5", NOT},
        {L"", NOT},
        {L"   ", NOT},
        {L"10:30", OK, 1899, 12, 30, 10, 30, 0},
        {L"10:30 PM", OK, 1899, 12, 30, 22, 30, 0},
        {L"10:30 pm", OK, 1899, 12, 30, 22, 30, 0},
        {L"12:15 am", OK, 1899, 12, 30, 0, 15, 0},
        {L"12:15 PM", OK, 1899, 12, 30, 12, 15, 0},
        {L"11:15 AM", OK, 1899, 12, 30, 11, 15, 0},
        {L"13:00 PM", RANGE},
        {L"13:00 AM", RANGE},
        {L"10:30PM", NOT},
        {L"10:30 PM ", NOT},
        {L"10:30 AM PM", NOT},
        {L"10:30 PMx", NOT},
        {L"12/31/2020 23:59:59", OK, 2020, 12, 31, 23, 59, 59},
        {L"12/31/2020 11:59:59 PM", OK, 2020, 12, 31, 23, 59, 59},
        {L"10:30.15", OK, 1899, 12, 30, 10, 30, 15},
        {L"10:30:15.5", NOT},
        {L"1/2/3/4", NOT},
        {L"24:00", RANGE},
        {L"23:60", RANGE},
        {L"10:60", RANGE},
        {L"10:30:60", RANGE},
        {L"1/1/10000", RANGE},
        {L"1/1/9999", OK, 9999, 1, 1, 0, 0, 0},
        {L"0/1/2000", RANGE},
        {L"1/0/2000", RANGE},
        {L"13/1/2000", RANGE},
        {L"5 12/31/2020", OK, 2020, 12, 31, 0, 0, 0},
        {L"12/31/2020x", NOT},
        {L"x12/31/2020", NOT},
        {L"-5", NOT},
        {L"10 :30", OK, 1899, 12, 30, 10, 30, 0},
        {L"10.30", NOT},
        {L"7", NOT},
        // Digit runs beyond 32 bits are out of range instead of wrapping
        // (4294967297 would wrap to 1).
        {L"1/4294967297/2000", RANGE},
        {L"4294967308/1/2000", RANGE},
        {L"99999999999999999999999/1/2000", RANGE},
        {L"10:4294967296", RANGE},
        {L"4294967296 12/31/2020", OK, 2020, 12, 31, 0, 0, 0},
    };
    ZBDateParser parser;
    for (ParseCase const& c : cases)
        expectParse(parser, c);
}

TEST(DateParser, NullTextAndNullOutputs)
{
    ZBDateParser parser;
    uint32_t y = 7;
    // Null text is not a date, yet the fallback year is still written. Null outputs are skipped,
    // both here and in a successful parse.
    EXPECT_EQ(parser.parseDateTime(nullptr, &y, nullptr, nullptr, nullptr, nullptr, nullptr), NOT);
    EXPECT_EQ(y, 2000u);
    EXPECT_EQ(parser.parseDateTime(L"1/2/2003 4:05", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), OK);
    double v = 0;
    EXPECT_EQ(parser.parseOADate(nullptr, &v), NOT);
    EXPECT_EQ(v, 36526.0);
}

TEST(DateParser, FieldOrders)
{
    // Two-field dates follow the order with the day left out: 2020/12 for order 2, 12/2020 for
    // orders 0 and 1. Under an unknown order the three date fields are not even range-checked, so
    // 99/99/99 is accepted, while a time after them is still read.
    struct OrderCase {
        int32_t order;
        ParseCase parse;
    };
    const OrderCase cases[] = {
        {1, {L"31/12/2020", OK, 2020, 12, 31, 0, 0, 0}},
        {1, {L"12/31/2020", RANGE}},
        {1, {L"12/2020", OK, 2020, 12, 1, 0, 0, 0}},
        {2, {L"2020-12-31", OK, 2020, 12, 31, 0, 0, 0}},
        {2, {L"20-12-31", OK, 2020, 12, 31, 0, 0, 0}},
        {2, {L"2020/12", OK, 2020, 12, 1, 0, 0, 0}},
        {0, {L"10:30", OK, 1899, 12, 30, 10, 30, 0}},
        {1, {L"10:30", OK, 1899, 12, 30, 10, 30, 0}},
        {2, {L"10:30", OK, 1899, 12, 30, 10, 30, 0}},
        // An unknown order: a bare time and a two-field date are no date, a
        // three-field date is taken as 2000-01-01.
        {3, {L"10:30", NOT}},
        {3, {L"12/2020", NOT}},
        {3, {L"12/31/2020 10:30", OK, 2000, 1, 1, 10, 30, 0}},
        {-1, {L"99/99/99", OK, 2000, 1, 1, 0, 0, 0}},
    };
    for (OrderCase const& c : cases) {
        SCOPED_TRACE(c.order);
        ZBDateParser parser;
        parser.dateOrder = c.order;
        expectParse(parser, c.parse);
    }
}

TEST(DateParser, SettingsSteerParsing)
{
    ZBDateParser parser;
    // Without month-year dates, two fields are no date at all; three fields parse as before.
    parser.allowMonthYear = 0;
    expectParse(parser, {L"12/2020", NOT});
    expectParse(parser, {L"12/31/2020", OK, 2020, 12, 31, 0, 0, 0});

    ZBDateParser window;
    // The setting ends a window of 100 years: with 2049, 49 gives 2049 and 50 gives 1950.
    window.twoDigitYearMax = 2049;
    expectParse(window, {L"1/1/49", OK, 2049, 1, 1, 0, 0, 0});
    expectParse(window, {L"1/1/50", OK, 1950, 1, 1, 0, 0, 0});
    // A window that would put the year below 0 makes it out of range.
    window.twoDigitYearMax = 29;
    expectParse(window, {L"1/1/29", OK, 29, 1, 1, 0, 0, 0});
    // 30 lies past the window's end at 29, so a century comes off: 30 - 100 = -70.
    expectParse(window, {L"1/1/30", RANGE});

    ZBDateParser dots;
    // Slot 2 is the first free one, so the dot joins the slash and the dash. The order is still
    // month first, making 1.2.2003 January 2.
    dots.dateSeparators[2] = L'.';
    expectParse(dots, {L"1.2.2003", OK, 2003, 1, 2, 0, 0, 0});

    ZBDateParser designators;
    designators.amDesignator = ZBStringW(L"vorm.");
    designators.pmDesignator = ZBStringW(L"nachm.");
    // Each character of this string separates time fields, so both 3h15 and 3:15 work. Designators
    // match without regard to case, and the replaced PM is no longer known.
    designators.timeSeparators = ZBStringW(L":h");
    expectParse(designators, {L"3h15 nachm.", OK, 1899, 12, 30, 15, 15, 0});
    expectParse(designators, {L"3:15 VORM.", OK, 1899, 12, 30, 3, 15, 0});
    expectParse(designators, {L"3:15 PM", NOT});

    // A stored designator may hold a zero character; it matches up to that
    // zero, and the parser moves on by what it matched.
    ZBDateParser zeros;
    zeros.amDesignator = ZBStringW();
    // The length of 18 covers two letters, the zero, 14 more characters and the literal's own
    // terminator. Moving on by 18 instead of the 2 matched characters would run past the end of
    // "3:15 PM".
    zeros.amDesignator.append(L"AM\0after the zero", 18);
    zeros.pmDesignator = ZBStringW();
    zeros.pmDesignator.append(L"PM\0after the zero", 18);
    ASSERT_EQ(zeros.pmDesignator.getLength(), 18);
    expectParse(zeros, {L"3:15 PM", OK, 1899, 12, 30, 15, 15, 0});
    expectParse(zeros, {L"3:15 am", OK, 1899, 12, 30, 3, 15, 0});
    expectParse(zeros, {L"3:15 PMx", NOT});

    ZBDateParser bare;
    bare.amDesignator = ZBStringW();
    bare.pmDesignator = ZBStringW();
    // With no time separator the colon has no meaning, so a time cannot be read, while dates do
    // not depend on these strings.
    bare.timeSeparators = ZBStringW();
    expectParse(bare, {L"10:30", NOT});
    expectParse(bare, {L"12/31/2020", OK, 2020, 12, 31, 0, 0, 0});
}

TEST(DateParser, ParseOADate)
{
    ZBDateParser parser;
    double v = -1;
    EXPECT_EQ(parser.parseOADate(L"10:30", &v), OK);
    // The time is a fraction of a day: 10.5 / 24 = 0.4375.
    EXPECT_EQ(v, 0.4375);
    EXPECT_EQ(parser.parseOADate(L"3/15/2023", &v), OK);
    EXPECT_EQ(v, 45000.0);
    EXPECT_EQ(parser.parseOADate(L"1/1/2000 18:00", &v), OK);
    EXPECT_EQ(v, 36526.75);
    EXPECT_EQ(parser.parseOADate(L"12/29/1899 6:00 PM", &v), OK);
    // 1899-12-29 is day -1, and the time is added to it, giving -0.25.
    EXPECT_EQ(v, -1.0 + 0.75);
    EXPECT_EQ(parser.parseOADate(L"1/1/0001", &v), OK);  // year 1 is the two-digit year 2001
    EXPECT_EQ(v, 36892.0);
    EXPECT_EQ(parser.parseOADate(L"1/1/100", &v), OK);
    // The year 100 has three digits and is taken as it stands, which gives a day far below zero.
    EXPECT_EQ(v, -657434.0);
    // v is set again before each failing call, so that 36526 can only come from that call.
    v = -1;
    EXPECT_EQ(parser.parseOADate(L"31/12/2020", &v), RANGE);
    EXPECT_EQ(v, 36526.0);
    v = -1;
    EXPECT_EQ(parser.parseOADate(L"hello", &v), NOT);
    EXPECT_EQ(v, 36526.0);
}

TEST(DateParser, RemoveDateSeparator)
{
    ZBDateParser p;
    // Removing a character that is not in the slots changes nothing.
    p.removeDateSeparator(L'.');
    EXPECT_EQ(p.dateSeparators[0], L'/');
    EXPECT_EQ(p.dateSeparators[1], L'-');
    p.removeDateSeparator(L'/');
    EXPECT_EQ(p.dateSeparators[0], L'-');
    EXPECT_EQ(p.dateSeparators[1], 0);
    EXPECT_EQ(p.dateSeparators[2], 0);
    EXPECT_EQ(p.dateSeparators[3], 0);
    // Removing the last separator puts the slash back, so the parser is not left without one.
    p.removeDateSeparator(L'-');
    EXPECT_EQ(p.dateSeparators[0], L'/');
    EXPECT_EQ(p.dateSeparators[1], 0);

    ZBDateParser full;
    full.dateSeparators[2] = L'.';
    full.dateSeparators[3] = L' ';
    // Removing from the middle moves the later separators up, which keeps the used slots together
    // at the front.
    full.removeDateSeparator(L'-');
    EXPECT_EQ(full.dateSeparators[0], L'/');
    EXPECT_EQ(full.dateSeparators[1], L'.');
    EXPECT_EQ(full.dateSeparators[2], L' ');
    EXPECT_EQ(full.dateSeparators[3], 0);
    EXPECT_EQ(full.dateSeparators[4], 0);
}

TEST(DateParser, FrenchNamesAndReset)
{
    ZBDateParser p;
    p.allowMonthYear = 0;
    // The French tables also switch the order to day first, but leave allowMonthYear alone.
    p.fillFrenchNameTables();
    EXPECT_EQ(p.dateOrder, 1);
    EXPECT_EQ(p.nameSet, 1);
    EXPECT_EQ(p.allowMonthYear, 0);
    EXPECT_EQ(zbText(p.monthNames[1]), L"f\u00e9vrier");
    EXPECT_EQ(zbText(p.monthAbbrevs[11]), L"d\u00e9c");
    EXPECT_EQ(zbText(p.dayNames[6]), L"dimanche");
    expectParse(p, {L"31/12/2020", OK, 2020, 12, 31, 0, 0, 0});

    p.dateSeparators[0] = L'.';
    p.twoDigitYearMax = 1999;
    // Despite its name, this also restores the order, the separators and the year window.
    // allowMonthYear keeps its 0, and equals does not look at it.
    p.resetNames();
    EXPECT_TRUE(p.equals(ZBDateParser()));
    EXPECT_EQ(p.allowMonthYear, 0);
}

TEST(DateParser, CopyAndCompareLeaveAllowMonthYearOut)
{
    ZBDateParser a;
    a.fillFrenchNameTables();
    a.dateSeparators[2] = L'.';
    a.amDesignator = ZBStringW(L"am");
    ZBDateParser b;
    b.allowMonthYear = 0;
    EXPECT_FALSE(b.equals(a));
    b = a;
    EXPECT_TRUE(b.equals(a));
    EXPECT_EQ(b.allowMonthYear, 0);
    EXPECT_EQ(b.dateSeparators[2], L'.');
    // Equal pointers show that the assignment shares the string buffers instead of copying the
    // text.
    EXPECT_EQ(b.monthNames[3].getChars(), a.monthNames[3].getChars());  // shared

    ZBDateParser c;
    c.allowMonthYear = 0;
    EXPECT_TRUE(c.equals(ZBDateParser()));
    // Applies one change to a default parser and tells whether equals notices it. The lambdas
    // passed in capture nothing, which lets them convert to a plain function pointer.
    const auto differs = [](void (*change)(ZBDateParser&)) {
        ZBDateParser x;
        change(x);
        return !x.equals(ZBDateParser());
    };
    EXPECT_TRUE(differs([](ZBDateParser& x) { x.dateOrder = 2; }));
    EXPECT_TRUE(differs([](ZBDateParser& x) { x.twoDigitYearMax = 2030; }));
    // A separator slot that is unused by default takes part in the comparison as well.
    EXPECT_TRUE(differs([](ZBDateParser& x) { x.dateSeparators[3] = L'.'; }));
    EXPECT_TRUE(differs([](ZBDateParser& x) { x.dayNames[6] = ZBStringW(L"Sun"); }));
    EXPECT_TRUE(differs([](ZBDateParser& x) { x.timeSeparators = ZBStringW(L":."); }));
    EXPECT_TRUE(differs([](ZBDateParser& x) { x.pmDesignator = ZBStringW(L"pm"); }));
}
