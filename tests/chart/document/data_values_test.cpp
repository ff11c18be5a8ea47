/*
 * Tests a resizable set of numbers in which an entry may be missing or a date, together with the
 * figures kept about the whole set. An entry has a stored value and a working copy;
 * updateStatistics() reads the working copy and restore() sets it back from the stored one. The
 * figures do not follow a change by themselves, so the tests call updateStatistics() after filling
 * a set, and updateDeviation() after that. Other tests cover text input, resizing, thinned copies,
 * assignment, failed allocation and printing.
 */
#include "chart/document/data_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/date_time.h"
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "chart/document/raw_sheet_parser.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

// A set of present values (NaN stands for a missing one).
void fill(FCDataValues& set, std::vector<double> const& numbers)
{
    // resize() leaves every entry missing, so NaN numbers can simply be skipped below. The
    // statistics stay at their empty defaults until the caller updates them.
    set.resize(static_cast<int>(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (!std::isnan(numbers[i]))
            set.values.data[i].setPresent(numbers[i], false);
    }
}

// Reads the stored values, not the working ones. NaN never equals NaN, so comparing whole vectors
// with == works just for sets without gaps.
std::vector<double> numbersOf(FCDataValues const& set)
{
    std::vector<double> out;
    for (int i = 0; i < set.values.count; ++i)
        out.push_back(set.values.data[i].missing ? NAN : set.values.data[i].value);
    return out;
}

void expectEmptyStatistics(FCDataValues const& set)
{
    // These are the defaults of a set without entries. Deviation and standard error are left out
    // because resize() does not reset them.
    EXPECT_FALSE(set.isDate);
    EXPECT_FALSE(set.hasMissing);
    EXPECT_EQ(set.min, 0);
    EXPECT_EQ(set.max, 100);
    EXPECT_EQ(set.mean, 0);
    EXPECT_EQ(set.count, 0);
}

const double M = NAN; // a missing value in the tables

} // namespace

TEST(DataValues, NewSetIsEmpty)
{
    FCDataValues set;
    EXPECT_EQ(set.values.count, 0);
    expectEmptyStatistics(set);
    EXPECT_EQ(set.deviation, 0);
    EXPECT_EQ(set.standardError, 0);
    // Updating a set without entries must keep the defaults, including the range of 0 to 100.
    set.updateStatistics();
    expectEmptyStatistics(set);
}

// Expected figures from Python's statistics module (mean, stdev, and stdev
// divided by the square root of the count).
TEST(DataValues, StatisticsAgainstReferenceFigures)
{
    struct Case {
        std::vector<double> values;
        double min, max, mean, deviation, standardError;
        int count;
        bool hasMissing;
    };
    // The deviation divides by the count less one. For the first row the mean is 5 and the squared
    // distances add up to 32, which gives sqrt(32 / 7), about 2.138, and dividing by sqrt(8) gives
    // the error of 0.756. A single value yields 0 for both, where that division would be by zero.
    // The row around 1e9 has squares near 1e18, too large for a double to hold exactly, so it
    // shows up a method that subtracts big sums.
    const Case cases[] = {
        {{2, 4, 4, 4, 5, 5, 7, 9}, 2, 9, 5, std::sqrt(32.0 / 7), std::sqrt(32.0 / 7) / std::sqrt(8.0), 8, false},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 2, 9, 5, 2.138089935299395, 0.7559289460184544, 8, false},
        {{1.5, M, -2.25, 3.0}, -2.25, 3.0, 0.75, 2.704163456597992, 1.5612494995995998, 3, true},
        {{1e9, 1e9 + 1, 1e9 + 2}, 1e9, 1e9 + 2, 1e9 + 1, 1.0, 0.5773502691896258, 3, false},
        {{-3, -3, -3, -3}, -3, -3, -3, 0, 0, 4, false},
        {{0.1, 0.2, 0.3, 0.4, 0.5}, 0.1, 0.5, 0.3, 0.15811388300841897, 0.07071067811865475, 5, false},
        {{5, 1, 9, 3}, 1, 9, 4.5, std::sqrt(35.0 / 3), std::sqrt(35.0 / 3) / 2, 4, false},
        {{M, 7}, 7, 7, 7, 0, 0, 1, true},
        {{M, M, M}, 0, 100, 0, 0, 0, 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "first value " << c.values[0] << ", " << c.values.size() << " values");
        FCDataValues set;
        fill(set, c.values);
        set.updateStatistics();
        set.updateDeviation();
        EXPECT_EQ(set.min, c.min);
        EXPECT_EQ(set.max, c.max);
        // The tolerance is relative to the expected figure, so where 0 is expected the result has
        // to be exactly 0. The same goes for the deviation and the error below.
        EXPECT_NEAR(set.mean, c.mean, 1e-12 * std::fabs(c.mean));
        EXPECT_EQ(set.count, c.count);
        EXPECT_EQ(set.hasMissing, c.hasMissing);
        EXPECT_FALSE(set.isDate);
        EXPECT_NEAR(set.deviation, c.deviation, 1e-12 * c.deviation);
        EXPECT_NEAR(set.standardError, c.standardError, 1e-12 * c.standardError);
    }
}

TEST(DataValues, StatisticsReadTheWorkingState)
{
    FCDataValues set;
    fill(set, {1, 2, 3});
    // After these two changes the working values are a gap, 2 and 30, so the count is 2 and the
    // mean 16, while the stored values are still 1, 2 and 3.
    set.values.data[0].curMissing = true;
    set.values.data[2].curValue = 30;
    set.updateStatistics();
    EXPECT_TRUE(set.hasMissing);
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.min, 2);
    EXPECT_EQ(set.max, 30);
    EXPECT_EQ(set.mean, 16);

    set.values.data[1].isMin = true;
    set.values.data[1].aux = 5;
    set.restore();
    EXPECT_FALSE(set.values.data[0].curMissing);
    EXPECT_EQ(set.values.data[2].curValue, 3);
    EXPECT_FALSE(set.values.data[1].isMin);
    EXPECT_EQ(set.values.data[1].aux, 5); // aux is not restored
}

TEST(DataValues, DateFlagComesFromTheFirstPresentValue)
{
    FCDataValues set;
    set.resize(3);
    // Entry 0 stays missing and is passed over, so entry 1 decides. In the second half a plain
    // number comes first and the date after it no longer matters.
    set.values.data[1].setPresent(44000, true);
    set.values.data[2].setPresent(5, false);
    set.updateStatistics();
    EXPECT_TRUE(set.isDate);
    set.values.data[1].setPresent(1, false);
    set.values.data[2].setPresent(44000, true);
    set.updateStatistics();
    EXPECT_FALSE(set.isDate);
}

TEST(DataValues, SetFromText)
{
    struct Case {
        wchar_t const* text;
        bool missing;
        bool isDate;
        double value;
    };
    // U+2212 is the minus sign: alone it marks a gap, but before a digit it makes the number
    // negative.
    const Case cases[] = {
        {L"", true, false, 0},
        {L"   ", true, false, 0},
        {L"word", false, false, 0}, // a word is a present 0, not a gap
        {L"#N/A", true, false, 0},  // a missing value's mark is a gap
        {L"n/a", true, false, 0},
        {L"\u2212", true, false, 0},
        {L"1e309", true, false, 0}, // beyond the largest double
        {L"\u22123", false, false, -3},
        {L"12.5", false, false, 12.5},
        {L"1/2/2021", false, true, zbOADateFromYMD(2021, 1, 2)},
    };
    FCRawSheetParser parser;
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << std::wstring(c.text) << "'");
        FCDataValues::Value v;
        // The entry starts out with other contents, so a field that setFromText() failed to write
        // would show up in the checks.
        v.setPresent(99, true);
        v.aux = 3;
        v.isMin = true;
        v.setFromText(parser, c.text);
        EXPECT_EQ(v.missing, c.missing);
        EXPECT_EQ(v.curMissing, c.missing);
        EXPECT_EQ(v.isDate, c.isDate);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(v.curValue, c.value);
        EXPECT_EQ(v.aux, 0);
        // The marks are cleared only by making the value missing.
        EXPECT_EQ(v.isMin, !c.missing);
    }
}

TEST(DataValues, ResizeMakesEveryValueMissing)
{
    FCDataValues set;
    fill(set, {1, 2, 3});
    set.updateStatistics();
    set.updateDeviation();
    double deviation = set.deviation;
    // Growing from 3 to 5 keeps none of the old numbers, unlike appendMissing().
    set.resize(5);
    ASSERT_EQ(set.values.count, 5);
    EXPECT_EQ(set.values.capacity, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(set.values.data[i].missing);
        EXPECT_TRUE(set.values.data[i].curMissing);
        EXPECT_EQ(set.values.data[i].value, 0);
    }
    expectEmptyStatistics(set);
    EXPECT_EQ(set.deviation, deviation); // not reset by resize

    // A size of 0 also gives the storage back, so the data pointer is null.
    set.resize(0);
    EXPECT_EQ(set.values.count, 0);
    EXPECT_EQ(set.values.data, nullptr);
}

TEST(DataValues, AppendMissingKeepsValuesAndStatistics)
{
    FCDataValues set;
    fill(set, {4, 6});
    set.updateStatistics();
    set.appendMissing(3);
    EXPECT_EQ(numbersOf(set).size(), 5u);
    EXPECT_EQ(set.values.data[1].value, 6);
    // The three new entries are gaps, yet the mean is still (4 + 6) / 2 = 5 and hasMissing stays
    // false, because appending does not update the statistics.
    EXPECT_TRUE(set.values.data[4].missing);
    EXPECT_EQ(set.mean, 5);
    EXPECT_FALSE(set.hasMissing);
    set.appendMissing(0);
    // Zero and negative numbers of entries change nothing.
    set.appendMissing(-2);
    EXPECT_EQ(set.values.count, 5);
}

TEST(DataValues, SetSequence)
{
    FCDataValues set;
    // The statistics are right without a call to updateStatistics(): 1 to 4 has the mean 2.5. A
    // length of 0 or below empties the set.
    set.setSequence(4);
    EXPECT_EQ(numbersOf(set), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(set.min, 1);
    EXPECT_EQ(set.max, 4);
    EXPECT_EQ(set.mean, 2.5);
    EXPECT_EQ(set.count, 4);
    EXPECT_FALSE(set.isDate);
    EXPECT_EQ(set.values.data[3].curValue, 4);

    set.setSequence(0);
    EXPECT_EQ(set.values.count, 0);
    EXPECT_EQ(set.count, 0);
    set.setSequence(-3);
    EXPECT_EQ(set.count, 0);
}

TEST(DataValues, CopyReduced)
{
    struct Case {
        int n;
        std::vector<double> expected;
    };
    // Entry i is taken from index i x (length - 1) / (n - 1), rounded down, so the first and last
    // values are kept. For n = 1 the divisor would be 0, so one entry is a case of its own.
    const Case cases[] = {
        {3, {10, 30, 50}},           // indices 0, 2 and 4
        {2, {10, 50}},               // first and last
        {4, {10, 20, 30, 50}},       // (4 x i) / 3: 0, 1, 2, 4
        {1, {10}},                   // one entry: the first
        {5, {10, 20, 30, 40, 50}},   // not longer than n: copied whole
        {9, {10, 20, 30, 40, 50}},
        {0, {}},
        {-1, {}},
    };
    FCDataValues source;
    fill(source, {10, 20, 30, 40, 50});
    source.updateStatistics();
    source.updateDeviation();
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n);
        FCDataValues copy;
        copy.copyReduced(source, c.n);
        EXPECT_EQ(numbersOf(copy), c.expected);
        // Deviation and standard error are the source's in every case.
        EXPECT_EQ(copy.deviation, source.deviation);
        if (c.expected.empty()) {
            expectEmptyStatistics(copy);
            EXPECT_EQ(copy.values.data, nullptr);
        } else {
            // The source ascends, so the first and last expected numbers are the minimum and
            // maximum. They belong to the shortened set: for n = 1 the maximum is 10, not 50.
            EXPECT_EQ(copy.min, c.expected.front());
            EXPECT_EQ(copy.max, c.expected.back());
            EXPECT_EQ(copy.count, static_cast<int>(c.expected.size()));
        }
    }
}

TEST(DataValues, CopyReducedOntoItself)
{
    FCDataValues set;
    fill(set, {1, 2, 3, 4, 5, 6, 7});
    // Source and target are the same object, so the values must be read before they are
    // overwritten or released. Seven entries cut to four use the indices 0, 2, 4 and 6.
    set.copyReduced(set, 4);
    EXPECT_EQ(numbersOf(set), (std::vector<double>{1, 3, 5, 7}));
    EXPECT_EQ(set.mean, 4);
}

TEST(DataValues, AssignmentCopiesValuesAndStatistics)
{
    FCDataValues source;
    fill(source, {3, M, 9});
    source.updateStatistics();
    source.updateDeviation();

    FCDataValues copy;
    copy = source;
    EXPECT_EQ(copy.values.count, 3);
    EXPECT_TRUE(copy.values.data[1].missing);
    EXPECT_EQ(copy.mean, 6);
    EXPECT_TRUE(copy.hasMissing);
    EXPECT_EQ(copy.deviation, source.deviation);
    EXPECT_EQ(copy.standardError, source.standardError);
    // The copy has storage of its own, so a later change to one set does not reach the other.
    EXPECT_NE(copy.values.data, source.values.data);

    // Storage much larger than needed is given back; a little spare room
    // is kept.
    FCDataValues big;
    big.resize(100);
    big = source;
    EXPECT_EQ(big.values.capacity, 3);
    FCDataValues near;
    near.resize(5);
    near = source;
    EXPECT_EQ(near.values.capacity, 5);

    FCDataValues empty;
    // Assigning an empty set releases the storage and brings back the default statistics.
    big = empty;
    EXPECT_EQ(big.values.data, nullptr);
    expectEmptyStatistics(big);
}

TEST(DataValues, OutOfMemoryLeavesAnEmptySet)
{
    FCDataValues source;
    fill(source, {1, 2});
    source.updateStatistics();
    FCDataValues set;
    fill(set, {5});
    {
        // Allocations fail while this object lives. The braces end that before the checks run,
        // since those may need memory themselves.
        ZBAllocFailure failure;
        set = source;
    }
    EXPECT_EQ(set.values.count, 0);
    expectEmptyStatistics(set);

    fill(set, {5});
    {
        ZBAllocFailure failure;
        // Unlike the assignment above, a failed append keeps what the set already held.
        set.appendMissing(10);
    }
    EXPECT_EQ(numbersOf(set), (std::vector<double>{5}));
}

TEST(DataValues, FormatByKind)
{
    ZBNumberPrinterParams params;
    ZBNumberPrinter printer;
    printer.setFormat(kZbPrintFixed);
    printer.decimals = 1;
    // The old text shows that formatting a missing value clears the output and does not just leave
    // it alone.
    ZBStringW out(L"old");

    FCDataValues::Value v;
    v.setMissing();
    v.format(printer, params, out);
    EXPECT_EQ(zbText(out), L"");

    v.setPresent(1234.56, false);
    v.format(printer, params, out);
    EXPECT_EQ(zbText(out), L"1,234.6");

    // A date prints with the time pattern below 86400 (every date before
    // the year 2136) and with the date pattern from there on, whatever the
    // printer's kind; the kind is put back.
    v.setPresent(zbOADateFromYMD(2021, 3, 4) + 0.75, true);
    v.format(printer, params, out);
    EXPECT_EQ(zbText(out), L"18:00:00");
    EXPECT_EQ(printer.kind, kZbPrintFixed);

    v.setPresent(zbOADateFromYMD(2150, 3, 4), true);
    v.format(printer, params, out);
    EXPECT_EQ(zbText(out), L"03/04/2150");
    EXPECT_EQ(printer.kind, kZbPrintFixed);
}
