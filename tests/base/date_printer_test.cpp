/*
 * Checks how an OLE Automation date is turned into text by a pattern, and how the name tables
 * behind it are filled, replaced, shared and compared. Formatting checks mostly go through one
 * helper, which hands in a pattern and returns the printed text. The tests build their own
 * printers, so a name changed in one test does not reach the next. Dates are doubles that count
 * days from 1899-12-30, with the time of day in the fraction.
 */
#include "base/date_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/date_time.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

// The output starts as "stale", so a format call that leaves it alone, for instance on an empty
// pattern, shows up as a wrong result.
std::wstring formatted(ZBDatePrinter const& printer, double date, wchar_t const* pattern)
{
    ZBStringW out(L"stale");
    printer.format(date, ZBStringW(pattern), out);
    return zbText(out);
}

// 2023-03-15 (a Wednesday) at 18:07:09.
const double kMarch15 = 45000.0 + (18 * 3600 + 7 * 60 + 9) / 86400.0;

// One row of the pattern table: a new English printer must turn date into expected.
struct PatternCase {
    double date;
    wchar_t const* pattern;
    wchar_t const* expected;
};

} // namespace

TEST(DatePrinter, ConstructionFillsTheEnglishTable)
{
    ZBDatePrinter p;
    EXPECT_EQ(p.lcid, 1033);
    EXPECT_EQ(zbText(p.monthAbbrevs[0]), L"jan");
    EXPECT_EQ(zbText(p.monthNames[11]), L"December");
    EXPECT_EQ(zbText(p.dayAbbrevs[0]), L"mon");
    EXPECT_EQ(zbText(p.dayNames[6]), L"Sunday");
    EXPECT_EQ(zbText(p.amDesignator), L"AM");
    EXPECT_EQ(zbText(p.pmDesignator), L"PM");
    EXPECT_EQ(zbText(p.shortDatePattern), L"M/d/yyyy");
    EXPECT_EQ(zbText(p.longDatePattern), L"dddd, MMMM dd, yyyy");
    EXPECT_EQ(zbText(p.timePattern), L"h:mm:ss tt");
}

TEST(DatePrinter, Patterns)
{
    // A run longer than the known forms falls back to two digits for months and days: MMMMM gives
    // 03. A g prints as a blank, and blanks at the ends are trimmed, so gHg gives "18" while HggH
    // keeps two blanks between the hours. In the row near midnight, 86399.6 seconds round to
    // 86400, which splits into 24 hours and 0 minutes, and the 12-hour clock shows that as 12 PM.
    const PatternCase cases[] = {
        // Fields and run lengths.
        {0.0, L"dddd", L"Saturday"},
        {0.0, L"ddd", L"sat"},
        {1.0, L"dddd", L"Sunday"},
        {-1.0, L"dddd d", L"Friday 29"},
        {45000.0, L"M/d/yyyy", L"3/15/2023"},
        {45000.0, L"MM/dd/yyyy", L"03/15/2023"},
        {45000.0, L"dddd, MMMM dd, yyyy", L"Wednesday, March 15, 2023"},
        {45000.0, L"MMM MMMM MMMMM", L"mar March 03"},
        {45000.0, L"d dd ddddd", L"15 15 15"},
        {zbOADateFromYMD(2024, 7, 4), L"y|yy|yyy|yyyy|yyyyy", L"4|24|2024|2024|2024"},
        {zbOADateFromYMD(2005, 1, 2), L"yy/M/d", L"05/1/2"},
        {zbOADateFromYMD(987, 6, 5), L"yyyy", L"0987"},
        // Clocks and designators.
        {0.5, L"h:mm:ss tt", L"12:00:00 PM"},
        {0.0, L"H:mm", L"0:00"},
        {0.0, L"h tt t", L"12 AM A"},
        {kMarch15, L"H:mm:ss", L"18:07:09"},
        {kMarch15, L"h hh hhh H HH HHH", L"6 06 06 18 18 18"},
        {kMarch15, L"m mm mmm s ss sss", L"7 07 07 9 09 09"},
        {kMarch15, L"h:mm:ss tt", L"6:07:09 PM"},
        {kMarch15, L"tttt t", L"PM P"},
        {45000.0 + 9 / 24.0, L"hh:mm tt", L"09:00 AM"},
        {45000.0 + 12.5 / 24.0, L"h:mm t", L"12:30 P"},
        // Within half a second of midnight the clock reads 24:00 of the same day.
        {45000.0 + 86399.6 / 86400.0, L"M/d H:mm h tt", L"3/15 24:00 12 PM"},
        // Literals, quotes and spaces.
        {kMarch15, L"'at' H", L"at 18"},
        {kMarch15, L"'it''s' H", L"it's 18"},
        {kMarch15, L"H 'open ended yyyy", L"18 open ended yyyy"},
        {kMarch15, L"''H''", L"18"},
        {kMarch15, L"H'", L"18"},
        {kMarch15, L"D Y S T H", L"D Y S T 18"},
        {kMarch15, L"H.mm,ss-", L"18.07,09-"},
        {kMarch15, L"gHg", L"18"},
        {kMarch15, L"HggH", L"18  18"},
        {kMarch15, L"gg", L""},
        {kMarch15, L"", L""},
        {kMarch15, L" \t ", L""},
    };
    ZBDatePrinter p;
    for (PatternCase const& c : cases) {
        // Names the failing row, since the rows share one assertion.
        SCOPED_TRACE(testing::Message() << c.date << " " << std::wstring(c.pattern));
        EXPECT_EQ(formatted(p, c.date, c.pattern), c.expected);
    }
}

TEST(DatePrinter, EmptyResultIsTheSharedEmptyString)
{
    ZBDatePrinter p;
    ZBStringW out(L"stale");
    // The pattern yields nothing but blanks, which are trimmed away. The result must then be the
    // shared empty block, not a new block of length zero.
    p.format(0.0, ZBStringW(L"g g"), out);
    EXPECT_TRUE(zbIsSharedEmpty(out));
}

TEST(DatePrinter, EmptyDesignatorAddsNothing)
{
    ZBDatePrinter p;
    p.pmDesignator = ZBStringW();
    double threePm = 45000.0 + 15 / 24.0;
    // With no designator text, the blank before tt ends the result and is trimmed too.
    EXPECT_EQ(formatted(p, threePm, L"h:mm tt"), L"3:00");
    EXPECT_EQ(formatted(p, threePm, L"t|h"), L"|3");
    // Only the PM text was cleared, so midnight still prints AM.
    EXPECT_EQ(formatted(p, 45000.0, L"h tt"), L"12 AM");
}

TEST(DatePrinter, OutMayBeThePattern)
{
    ZBDatePrinter p;
    ZBStringW text(L"yyyy-MM-dd");
    // Pattern and output are one object here, so format must not overwrite or release the output
    // while it still reads the pattern.
    p.format(45000.0, text, text);
    EXPECT_EQ(zbText(text), L"2023-03-15");
}

TEST(DatePrinter, LongExpansionGrowsPastTheWorkingBuffer)
{
    // 300 runs of "dddd " expand to far more than the 499-character buffer.
    std::wstring pattern, expected;
    for (int i = 0; i < 300; ++i) {
        pattern += L"dddd ";
        // 300 names of 9 characters with 299 blanks between them make 2999 characters. The
        // pattern's last blank is trimmed, so the expected text ends without one.
        expected += i == 0 ? L"Wednesday" : L" Wednesday";
    }
    ZBDatePrinter p;
    EXPECT_EQ(formatted(p, 45000.0, pattern.c_str()), expected);
}

TEST(DatePrinter, ValuesOutsideTheCalendarStayInTheTables)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ZBDatePrinter p;
    // NaN and values below the range print as the first day, values above it
    // as the last; every name index stays inside its table.
    EXPECT_EQ(formatted(p, nan, L"M/d/yyyy H:mm:ss"), L"1/1/0001 0:00:00");
    EXPECT_EQ(formatted(p, -inf, L"M/d/yyyy"), L"1/1/0001");
    EXPECT_EQ(formatted(p, -1e300, L"M/d/yyyy"), L"1/1/0001");
    EXPECT_EQ(formatted(p, 1e300, L"M/d/yyyy"), L"12/31/9999");
    EXPECT_EQ(formatted(p, inf, L"M/d/yyyy"), L"12/31/9999");
    // 3e9 does not fit a 32-bit integer, so these values also catch a day number that is narrowed
    // before it is limited.
    for (double v : {nan, inf, -inf, 1e300, -1e300, 3e9, -3e9}) {
        std::wstring names = formatted(p, v, L"dddd ddd MMMM MMM");
        EXPECT_FALSE(names.empty()) << v;
    }
}

TEST(DatePrinter, SetLCIDKeepsTheEnglishTable)
{
    ZBDatePrinter p;
    // The changed name is a marker: it survives only while the table is not refilled.
    p.monthNames[0] = ZBStringW(L"changed");
    p.setLCID(1033);  // the same LCID: nothing happens
    EXPECT_EQ(zbText(p.monthNames[0]), L"changed");
    // A different LCID refills the table, but with English names even for 1036; the French ones
    // come from useFrench.
    p.setLCID(1036);
    EXPECT_EQ(p.lcid, 1036);
    EXPECT_EQ(zbText(p.monthNames[0]), L"January");
    EXPECT_EQ(zbText(p.shortDatePattern), L"M/d/yyyy");

    p.monthNames[0] = ZBStringW(L"changed");
    p.resetNames();
    EXPECT_EQ(p.lcid, 1036);
    EXPECT_EQ(zbText(p.monthNames[0]), L"January");
}

TEST(DatePrinter, FrenchTable)
{
    ZBDatePrinter p;
    p.useFrench();
    EXPECT_EQ(p.lcid, 1036);
    EXPECT_EQ(zbText(p.monthAbbrevs[1]), L"f\u00e9vr");
    EXPECT_EQ(zbText(p.monthNames[7]), L"ao\u00fbt");
    EXPECT_EQ(zbText(p.monthNames[11]), L"d\u00e9cembre");
    EXPECT_EQ(zbText(p.monthAbbrevs[11]), L"d\u00e9c");
    // The length counts characters, so the accented letter counts once.
    EXPECT_EQ(p.monthNames[11].getLength(), 8);
    EXPECT_EQ(zbText(p.timePattern), L"HH:mm:ss");
    EXPECT_EQ(formatted(p, kMarch15, p.longDatePattern.getChars()), L"mercredi 15 mars 2023");
    EXPECT_EQ(formatted(p, kMarch15, p.shortDatePattern.getChars()), L"15/03/2023");
    EXPECT_EQ(formatted(p, 0.0, L"ddd dddd"), L"sam samedi");

    p.useEnglish();
    EXPECT_EQ(p.lcid, 1033);
    EXPECT_EQ(formatted(p, kMarch15, p.longDatePattern.getChars()), L"Wednesday, March 15, 2023");
}

TEST(DatePrinter, AssignmentSharesAndComparisonSeesEveryText)
{
    ZBDatePrinter a, b;
    EXPECT_TRUE(a == b);
    b.useFrench();
    EXPECT_FALSE(a == b);
    a = b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.lcid, 1036);
    EXPECT_EQ(a.dayNames[3].getChars(), b.dayNames[3].getChars());  // shared block

    ZBDatePrinter c;
    // The next three printers each differ from a new one in a single place. The abbreviation is
    // the last of its table, which catches a comparison that stops early.
    c.lcid = 2057;
    EXPECT_FALSE(c == ZBDatePrinter());
    ZBDatePrinter d;
    d.timePattern = ZBStringW(L"HH:mm");
    EXPECT_FALSE(d == ZBDatePrinter());
    ZBDatePrinter e;
    e.dayAbbrevs[6] = ZBStringW(L"Sun");
    EXPECT_FALSE(e == ZBDatePrinter());
    // Equal characters in different blocks compare equal.
    ZBDatePrinter f;
    f.amDesignator = ZBStringW(L"AM");
    EXPECT_TRUE(f == ZBDatePrinter());
}

TEST(DatePrinter, HeapPrintersComeFromTheHooks)
{
    {
        // The failure lasts until the end of this block, so the second new below gets memory
        // again.
        ZBAllocFailure noMemory;
        // A failed allocation must give a null pointer here, not an exception.
        EXPECT_EQ(new ZBDatePrinter, nullptr);
    }
    ZBDatePrinter* p = new ZBDatePrinter;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(formatted(*p, 45000.0, L"yyyy"), L"2023");
    delete p;
}
