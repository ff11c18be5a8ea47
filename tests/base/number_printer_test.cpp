/*
 * Checks how a number printer turns a double into text. Its kind selects general, fixed, percent,
 * scientific, date or time output; numeric kinds take the separators from the printer if it sets
 * them and from the parameters otherwise, while dates and times go through the parameters' date
 * printer for the printer's LCID. Only fixed output gets digit grouping, prefix and suffix. A kind
 * that prints nothing leaves the output string as it was, but a date printer that can't be made
 * empties it. Separators stay out of reset, assignment and comparison.
 */
#include "base/number_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/number_printer_params.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

// The output starts as "before", so a result of "before" shows that print() didn't write to it,
// which an empty string couldn't show.
std::wstring printed(ZBNumberPrinter const& printer, ZBNumberPrinterParams& params, double value)
{
    ZBStringW out(L"before");
    printer.print(params, value, out);
    return zbText(out);
}

struct PrintCase {
    int32_t kind;
    int32_t decimals;
    double value;
    wchar_t const* expected;
};

} // namespace

TEST(NumberPrinter, Construction)
{
    ZBNumberPrinter p;
    EXPECT_EQ(p.kind, kZbPrintGeneral);
    EXPECT_EQ(p.decimals, 2);
    EXPECT_EQ(p.useGrouping, 1);
    EXPECT_EQ(p.showPrefix, 0);
    EXPECT_EQ(p.showSuffix, 0);
    EXPECT_TRUE(p.prefix.isEmpty());
    EXPECT_TRUE(p.suffix.isEmpty());
    EXPECT_EQ(zbText(p.datePattern), L"MM/dd/yyyy");
    EXPECT_EQ(zbText(p.timePattern), L"HH:mm:ss");
    EXPECT_EQ(p.lcid, 1033);
    EXPECT_EQ(p.decimalSeparator, 0);
    EXPECT_EQ(p.thousandsSeparator, 0);
}

TEST(NumberPrinter, KindsWithTheDefaultSeparators)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // General output keeps six significant digits and turns to an exponent from 1E+06 up. Percent
    // output adds the sign without multiplying by 100 and without grouping: 42 gives "42.0%" and
    // 12345 gives "12345%". A negative value that rounds to zero loses its minus with 0 decimals
    // but keeps it with 2. Dates count days from 12/30/1899, and the fraction is the time of day,
    // so 0.75 is 18:00:00. NaN prints as the first day of year 1.
    const PrintCase cases[] = {
        {kZbPrintGeneral, 2, 1234567, L"1.23457E+06"},
        {kZbPrintGeneral, 2, 0.0001, L"0.0001"},
        {kZbPrintGeneral, 2, 100000, L"100000"},
        {kZbPrintGeneral, 2, -0.0, L"0"},
        {kZbPrintGeneral, 2, 1234.5, L"1234.5"},
        {kZbPrintFixed, 2, 1234567.891, L"1,234,567.89"},
        {kZbPrintFixed, 2, -1234.5, L"-1,234.50"},
        {kZbPrintFixed, 2, 999, L"999.00"},
        {kZbPrintFixed, 2, -999, L"-999.00"},
        {kZbPrintFixed, 0, 1000, L"1,000"},
        {kZbPrintFixed, 0, -123456, L"-123,456"},
        {kZbPrintFixed, 0, -0.4, L"0"},
        {kZbPrintFixed, 2, -0.001, L"-0.00"},
        {kZbPrintFixed, 3, 12345.6789, L"12,345.679"},
        {kZbPrintPercent, 1, 42, L"42.0%"},
        {kZbPrintPercent, 1, 0.5, L"0.5%"},
        {kZbPrintPercent, 0, -0.2, L"0%"},
        {kZbPrintPercent, 0, 12345, L"12345%"},
        {kZbPrintScientific, 2, 1234567, L"1.23E+06"},
        {kZbPrintScientific, 0, 0.0, L"0E-01"},  // the engine gives zero the exponent -1
        {kZbPrintScientific, 3, -0.000123, L"-1.230E-04"},
        {kZbPrintDate, 2, 0.0, L"12/30/1899"},
        {kZbPrintDate, 2, 45000.0, L"03/15/2023"},
        {kZbPrintTime, 2, 0.75, L"18:00:00"},
        {kZbPrintDate, 2, nan, L"01/01/0001"},
        {kZbPrintNone, 2, 5, L"before"},
        {7, 2, 5, L"before"},
        {-1, 2, 5, L"before"},
    };
    ZBNumberPrinterParams params;
    for (PrintCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " decimals " << c.decimals << " value " << c.value);
        // A new printer for each case keeps settings from carrying over, while the parameters are
        // shared and so reuse their date printer.
        ZBNumberPrinter p;
        p.kind = c.kind;
        p.decimals = c.decimals;
        EXPECT_EQ(printed(p, params, c.value), c.expected);
    }
}

TEST(NumberPrinter, Separators)
{
    ZBNumberPrinterParams params;
    params.decimalSeparator = L',';
    params.thousandsSeparator = L'.';
    ZBNumberPrinter p;
    p.kind = kZbPrintFixed;
    // The two separators trade places here. Replacing one character after the other in the
    // finished text would mix them up, so this catches a decimal comma taken for a grouping mark.
    EXPECT_EQ(printed(p, params, 1234567.891), L"1.234.567,89");
    p.kind = kZbPrintGeneral;
    EXPECT_EQ(printed(p, params, 1.5), L"1,5");
    EXPECT_EQ(printed(p, params, 1234567), L"1,23457E+06");
    p.kind = kZbPrintPercent;
    p.decimals = 1;
    // 1234.25 lies exactly between two one-decimal results and rounds away from zero, to 1234.3.
    // The thousands separator is set but percent output doesn't use it.
    EXPECT_EQ(printed(p, params, 1234.25), L"1234,3%");
    p.kind = kZbPrintScientific;
    EXPECT_EQ(printed(p, params, 2.5), L"2,5E+00");

    // The printer's own separators win over the parameters'.
    ZBNumberPrinter own;
    // A separator of 0 in the printer means it has none of its own and the parameters decide;
    // these non-zero ones take precedence.
    own.kind = kZbPrintFixed;
    own.decimalSeparator = L'.';
    own.thousandsSeparator = L'\'';
    EXPECT_EQ(printed(own, params, 1234567.891), L"1'234'567.89");

    // A space (stored from a no-break space) groups too; no thousands
    // separator groups nothing.
    ZBNumberPrinterParams spaced;
    spaced.thousandsSeparator = L' ';
    ZBNumberPrinter fixed;
    fixed.kind = kZbPrintFixed;
    EXPECT_EQ(printed(fixed, spaced, 1234567.5), L"1 234 567.50");
    spaced.thousandsSeparator = 0;
    EXPECT_EQ(printed(fixed, spaced, 1234567.5), L"1234567.50");
    fixed.useGrouping = 0;
    spaced.thousandsSeparator = L',';
    EXPECT_EQ(printed(fixed, spaced, 1234567.5), L"1234567.50");

    // A decimal separator of 0 (a record can hold one) leaves the point and
    // groups the integer digits only.
    ZBNumberPrinterParams zero;
    zero.decimalSeparator = 0;
    fixed.useGrouping = 1;
    EXPECT_EQ(printed(fixed, zero, 1234567.5), L"1,234,567.50");
}

TEST(NumberPrinter, PrefixAndSuffix)
{
    ZBNumberPrinterParams params;
    ZBNumberPrinter p;
    p.kind = kZbPrintFixed;
    p.prefix = ZBStringW(L"$ ");
    p.suffix = ZBStringW(L" USD");
    // The texts are set but their flags are still 0, so neither is printed.
    EXPECT_EQ(printed(p, params, 5), L"5.00");
    p.showPrefix = 1;
    EXPECT_EQ(printed(p, params, 5), L"$ 5.00");
    p.showSuffix = 1;
    // The prefix goes before the minus sign, and grouping touches only the digits of the number.
    EXPECT_EQ(printed(p, params, -1234), L"$ -1,234.00 USD");
    // With the flag on but no text, the suffix adds nothing.
    p.suffix = ZBStringW();
    EXPECT_EQ(printed(p, params, 5), L"$ 5.00");
    // Only the fixed kind takes them.
    p.kind = kZbPrintPercent;
    EXPECT_EQ(printed(p, params, 5), L"5.00%");
    p.kind = kZbPrintGeneral;
    EXPECT_EQ(printed(p, params, 5), L"5");
}

TEST(NumberPrinter, DatesAndTimesGoThroughTheDatePrinterOfTheLCID)
{
    ZBNumberPrinterParams params;
    ZBNumberPrinter p;
    p.kind = kZbPrintDate;
    p.datePattern = ZBStringW(L"M/d/yyyy");
    EXPECT_EQ(printed(p, params, 45000.0), L"3/15/2023");
    p.datePattern = ZBStringW(L"dddd");
    // Day 0 is December 30, 1899, a Saturday.
    EXPECT_EQ(printed(p, params, 0.0), L"Saturday");

    ZBNumberPrinter locale;
    locale.lcid = 1036;
    // Replaces the printer's LCID 1036 as well as both patterns, so the printer no longer asks for
    // the date printer of 1036.
    locale.useDefaultLocale(params);
    EXPECT_EQ(locale.lcid, 1033);
    EXPECT_EQ(zbText(locale.datePattern), L"M/d/yyyy");
    EXPECT_EQ(zbText(locale.timePattern), L"h:mm:ss tt");
    locale.kind = kZbPrintDate;
    EXPECT_EQ(printed(locale, params, 0.0), L"12/30/1899");
    locale.kind = kZbPrintTime;
    EXPECT_EQ(printed(locale, params, 0.75), L"6:00:00 PM");

    // A printer's names and patterns come from the printer for its LCID.
    ZBNumberPrinter french;
    french.lcid = 1036;
    french.kind = kZbPrintDate;
    french.datePattern = ZBStringW(L"MMMM");
    // Changes the names in the printer that params keeps for 1036. The french printer finds that
    // same object by its LCID, while p uses the one for 1033 and still prints English names.
    params.getDatePrinter(1036)->useFrench();
    EXPECT_EQ(printed(french, params, 45000.0), L"mars");
    EXPECT_EQ(printed(p, params, 0.0), L"Saturday");
}

TEST(NumberPrinter, NoDatePrinterGivesTheEmptyText)
{
    ZBNumberPrinterParams params;
    ZBNumberPrinter p;
    p.kind = kZbPrintTime;
    ZBStringW out(L"before");
    {
        ZBAllocFailure noMemory;
        // The parameters have no date printer yet, so this call has to make one and fails. The
        // output must then be emptied, not left at "before" as it is for kinds that print nothing.
        p.print(params, 0.5, out);
    }
    EXPECT_TRUE(out.isEmpty());
}

TEST(NumberPrinter, GroupDigits)
{
    struct GroupCase {
        wchar_t const* text;
        wchar_t d, t;
        wchar_t const* expected;
    };
    // Groups of three are counted leftwards from the decimal separator, or from the end without
    // one, and a separator goes in only where another digit stands before the group. So "$1234"
    // becomes "$1,234", but "x234" stays whole because a letter precedes its three digits. Digits
    // after the decimal separator are not grouped, and a thousands separator of 0 changes nothing.
    const GroupCase cases[] = {
        {L"1234567.89", L'.', L',', L"1,234,567.89"},
        {L"-1234.50", L'.', L',', L"-1,234.50"},
        {L"123", L'.', L',', L"123"},
        {L"1234", 0, L',', L"1,234"},
        {L"1234567.50", 0, L',', L"1,234,567.50"},  // no separator: split at the first '.'
        {L"-12345.6789", 0, L' ', L"-12 345.6789"},
        {L"1234,5", L',', L' ', L"1 234,5"},
        {L"$1234", L'.', L',', L"$1,234"},
        {L"ab1234567", L'.', L',', L"ab1,234,567"},
        {L"x234", L'.', L',', L"x234"},
        {L"1234.5678", L'.', 0, L"1234.5678"},
        {L".5", L'.', L',', L".5"},
        {L"", L'.', L',', L""},
    };
    for (GroupCase const& c : cases) {
        SCOPED_TRACE(std::wstring(c.text));
        ZBStringW text(c.text);
        ZBNumberPrinter::groupDigits(text, c.d, c.t);
        EXPECT_EQ(zbText(text), c.expected);
    }

    // Up to 98 characters are grouped; more leave the text as it was.
    ZBStringW fits(std::wstring(66, L'9').c_str());  // 66 digits + 21 separators = 87
    ZBNumberPrinter::groupDigits(fits, L'.', L',');
    EXPECT_EQ(fits.getLength(), 87);
    // The first digit starts a group of its own or joins a partial one: 74 digits are 2 + 24 x 3,
    // hence 24 separators. One digit more gives 3 + 24 x 3, again 24 separators, but 99 characters
    // in all.
    ZBStringW edge(std::wstring(74, L'9').c_str());  // 74 + 24 = 98
    ZBNumberPrinter::groupDigits(edge, L'.', L',');
    EXPECT_EQ(edge.getLength(), 98);
    ZBStringW over(std::wstring(75, L'9').c_str());  // 75 + 24 = 99
    ZBNumberPrinter::groupDigits(over, L'.', L',');
    EXPECT_EQ(over.getLength(), 75);
    // The limit covers the whole text and not just the integer part: these 5 + 98 characters are
    // already too many, so even "1234" gets no separator.
    std::wstring longTail = L"1234." + std::wstring(98, L'5');
    ZBStringW tail(longTail.c_str());
    ZBNumberPrinter::groupDigits(tail, L'.', L',');
    EXPECT_EQ(zbText(tail), longTail);
}

TEST(NumberPrinter, HugeValuesPrintUngrouped)
{
    ZBNumberPrinterParams params;
    ZBNumberPrinter p;
    p.kind = kZbPrintFixed;
    std::wstring text = printed(p, params, 1e100);
    // 1e100 has 101 integer digits; the point and 2 decimals bring the text to 104 characters,
    // past what groupDigits handles, so it comes out without commas.
    EXPECT_EQ(text.size(), 101u + 1 + 2);
    EXPECT_EQ(text.find(L','), std::wstring::npos);
    EXPECT_EQ(text.substr(0, 2), L"10");
    EXPECT_EQ(text.substr(101), L".00");
}

TEST(NumberPrinter, OddDecimalCountsStayBounded)
{
    // Decimal counts come from style records: negative ones print none,
    // enormous ones are capped by the printf engine.
    ZBNumberPrinterParams params;
    ZBNumberPrinter p;
    p.kind = kZbPrintFixed;
    p.decimals = -5;
    // A negative count acts as 0 decimals, and the integer part is grouped as usual.
    EXPECT_EQ(printed(p, params, 1234.4), L"1,234");
    p.decimals = 2000000000;
    std::wstring text = printed(p, params, 1.5);
    EXPECT_EQ(text.substr(0, 3), L"1.5");
    // The bound is deliberately loose: it shows that the two billion decimals asked for aren't
    // produced, without fixing how many are.
    EXPECT_LT(text.size(), 1000u);
    p.kind = kZbPrintPercent;
    EXPECT_LT(printed(p, params, 1.5).size(), 1000u);
}

TEST(NumberPrinter, PrintPercentWhateverTheKind)
{
    ZBNumberPrinterParams params;
    ZBNumberPrinter p;
    p.kind = kZbPrintDate;
    p.decimals = 1;
    ZBStringW out;
    // The kind is date, yet the value prints as a percentage with the printer's own decimals:
    // 12.34 with 1 decimal gives "12.3%".
    p.printPercent(params, 12.34, out);
    EXPECT_EQ(zbText(out), L"12.3%");
}

TEST(NumberPrinter, EditText)
{
    struct EditCase {
        int32_t kind;
        double value;
        int32_t digits;
        wchar_t const* expected;
    };
    // Edit text is plain: no grouping, percent sign or exponent. The digits act as a maximum
    // number of decimals, so 2.0 with 2 gives "2", and 0.125 with 2 rounds to "0.13". Dates and
    // times ignore them and use the printer's patterns; 61 seconds past 0.75 is 18:01:01.
    const EditCase cases[] = {
        {kZbPrintGeneral, 1234.5, 3, L"1234.5"},
        {kZbPrintFixed, 2.0, 2, L"2"},
        {kZbPrintPercent, 0.125, 2, L"0.13"},
        {kZbPrintScientific, -7.25, 4, L"-7.25"},
        {kZbPrintDate, 45000.75, 0, L"03/15/2023"},
        {kZbPrintDate, 0.0, 0, L"12/30/1899"},
        {kZbPrintTime, 0.75 + 61 / 86400.0, 0, L"18:01:01"},
        {kZbPrintNone, 5, 2, L"before"},
    };
    for (EditCase const& c : cases) {
        SCOPED_TRACE(c.kind);
        ZBNumberPrinter p;
        p.kind = c.kind;
        ZBStringW out(L"before");
        p.printEditText(c.value, c.digits, out);
        EXPECT_EQ(zbText(out), c.expected);
    }
}

TEST(NumberPrinter, ResetKeepsPatternsAndLCID)
{
    ZBNumberPrinter p;
    p.kind = kZbPrintDate;
    p.decimals = 5;
    p.useGrouping = 0;
    p.showPrefix = p.showSuffix = 1;
    p.prefix = ZBStringW(L"<");
    p.suffix = ZBStringW(L">");
    p.datePattern = ZBStringW(L"yyyy");
    p.lcid = 1036;
    p.decimalSeparator = L',';
    // Everything that shapes a plain number goes back to its default, but the patterns, the LCID
    // and the printer's own separators must survive.
    p.reset();
    EXPECT_EQ(p.kind, kZbPrintGeneral);
    EXPECT_EQ(p.decimals, 2);
    EXPECT_EQ(p.useGrouping, 1);
    EXPECT_EQ(p.showPrefix, 0);
    EXPECT_EQ(p.showSuffix, 0);
    EXPECT_TRUE(p.prefix.isEmpty());
    EXPECT_TRUE(p.suffix.isEmpty());
    EXPECT_EQ(zbText(p.datePattern), L"yyyy");
    EXPECT_EQ(p.lcid, 1036);
    EXPECT_EQ(p.decimalSeparator, L',');
    p.setFormat(kZbPrintTime);
    EXPECT_EQ(p.kind, kZbPrintTime);
}

TEST(NumberPrinter, AssignmentAndComparisonLeaveTheSeparatorsOut)
{
    ZBNumberPrinter a;
    a.kind = kZbPrintFixed;
    a.decimals = 0;
    a.showSuffix = 1;
    a.suffix = ZBStringW(L" kg");
    a.timePattern = ZBStringW(L"H:mm");
    a.lcid = 2057;
    a.decimalSeparator = L',';
    ZBNumberPrinter b;
    // Gives b a separator that a lacks, so the assignment below shows that neither side's
    // separators are carried over or cleared.
    b.thousandsSeparator = L' ';
    EXPECT_FALSE(b == a);
    b = a;
    // Equality has to ignore the separators too; otherwise b would differ from a right after being
    // assigned from it.
    EXPECT_TRUE(b == a);
    EXPECT_EQ(b.decimalSeparator, 0);
    EXPECT_EQ(b.thousandsSeparator, L' ');
    // Equal pointers show that the assignment shares the suffix's block and doesn't copy its
    // characters.
    EXPECT_EQ(b.suffix.getChars(), a.suffix.getChars());

    // Changes one field of a default printer and compares it with an untouched one, so a true
    // result means that this field takes part in the comparison. The lambdas passed in capture
    // nothing, which lets them convert to the plain function pointer.
    const auto differs = [](void (*change)(ZBNumberPrinter&)) {
        ZBNumberPrinter x;
        change(x);
        return !(x == ZBNumberPrinter());
    };
    EXPECT_FALSE(differs([](ZBNumberPrinter& x) { x.decimalSeparator = L','; }));
    // This is a separate string with the default text, so patterns must compare by their
    // characters and not by the block they sit in.
    EXPECT_FALSE(differs([](ZBNumberPrinter& x) { x.datePattern = ZBStringW(L"MM/dd/yyyy"); }));
    EXPECT_TRUE(differs([](ZBNumberPrinter& x) { x.kind = 2; }));
    EXPECT_TRUE(differs([](ZBNumberPrinter& x) { x.decimals = 3; }));
    EXPECT_TRUE(differs([](ZBNumberPrinter& x) { x.useGrouping = 0; }));
    EXPECT_TRUE(differs([](ZBNumberPrinter& x) { x.showPrefix = 1; }));
    EXPECT_TRUE(differs([](ZBNumberPrinter& x) { x.prefix = ZBStringW(L"$"); }));
    EXPECT_TRUE(differs([](ZBNumberPrinter& x) { x.datePattern = ZBStringW(L"M/d/yyyy"); }));
    EXPECT_TRUE(differs([](ZBNumberPrinter& x) { x.lcid = 1036; }));
}
