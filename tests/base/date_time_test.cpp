/*
 * Checks date arithmetic in three forms: ticks counted from 0001-01-01, OLE Automation dates
 * counted in days from 1899-12-30, and Julian dates. Many tests walk a table of rows and compare
 * each field, and several convert there and back to show that both directions agree. Edge rows
 * cover leap years, the ends of the calendar, NaN, infinities and huge values, where results must
 * be clamped, saturated or at least defined. Calls that pass null output pointers must run without
 * storing anything.
 */
#include "base/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A tick count with the calendar fields it must split into; months, days and days of the year
// count from 1.
struct YmdCase {
    int64_t ticks;
    int32_t year, dayOfYear, month, day;
};

// Ticks at midnight of the given day. It relies on the day-number formula, so the tests that use
// it check the tick split against that formula.
int64_t ticksOf(int64_t year, int32_t month, int32_t day)
{
    return zbDayNumberFromYMD(year, month, day) * kCSTicksPerDay;
}

} // namespace

TEST(DateTime, CalendarSplitOfTicks)
{
    // The row that ends in kCSTicksPerDay - 1 is the last tick of 2023-03-15 and must not spill
    // into the next day; its day of the year is 31 + 28 + 15 = 74. Rows on December 31 of leap
    // years matter because day 366 is where a division by year length would give one year too
    // many.
    const YmdCase cases[] = {
        {0, 1, 1, 1, 1},
        {kCSMaxTicks, 9999, 365, 12, 31},
        {ticksOf(2000, 12, 31), 2000, 366, 12, 31},  // 400-year leap
        {ticksOf(1900, 12, 31), 1900, 365, 12, 31},  // century, not leap
        {ticksOf(2000, 2, 29), 2000, 60, 2, 29},
        {ticksOf(2000, 3, 1), 2000, 61, 3, 1},
        {ticksOf(2023, 3, 15) + kCSTicksPerDay - 1, 2023, 74, 3, 15},
        {ticksOf(1600, 12, 31), 1600, 366, 12, 31},  // end of a 400-year cycle
        {ticksOf(1601, 1, 1), 1601, 1, 1, 1},
        {ticksOf(2024, 12, 31), 2024, 366, 12, 31},  // end of a 4-year cycle
        {kCSOADateOriginTicks, 1899, 364, 12, 30},
    };
    for (const YmdCase& c : cases) {
        SCOPED_TRACE(c.ticks);
        // The same ticks are tried with each kind, so a kind that leaks into the tick count or the
        // calendar fields is caught.
        for (CSDateTimeKind kind : {CSDateTimeKind::Unspecified, CSDateTimeKind::Utc,
                                    CSDateTimeKind::Local, CSDateTimeKind::LocalAmbiguousDst}) {
            CSDateTime v(c.ticks, kind);
            EXPECT_EQ(v.Ticks(), c.ticks);
            EXPECT_EQ(v.Kind(), kind);
            EXPECT_EQ(v.GetPart(0), c.year);
            EXPECT_EQ(v.GetPart(1), c.dayOfYear);
            EXPECT_EQ(v.GetPart(2), c.month);
            EXPECT_EQ(v.GetPart(3), c.day);
            // A part number outside 0 to 3 gives the day, the same as part 3.
            EXPECT_EQ(v.GetPart(-1), c.day);
            int32_t y = 0, m = 0, d = 0, doy = 0;
            v.GetYearMonthDay(&y, &m, &d, &doy);
            EXPECT_EQ(y, c.year);
            EXPECT_EQ(m, c.month);
            EXPECT_EQ(d, c.day);
            EXPECT_EQ(doy, c.dayOfYear);
        }
    }
    CSDateTime(0, CSDateTimeKind::Utc).GetYearMonthDay(nullptr, nullptr, nullptr, nullptr);
}

TEST(DateTime, EveryDayOfFourHundredYearsRoundTrips)
{
    // The split and the day-number formula agree on every day of a full cycle.
    for (int32_t year = 1601; year <= 2000; ++year) {
        for (int32_t month = 1; month <= 12; ++month) {
            for (int32_t day = 1; day <= zbDaysInMonth(year, month); ++day) {
                CSDateTime v(ticksOf(year, month, day), CSDateTimeKind::Unspecified);
                int32_t y, m, d;
                v.GetYearMonthDay(&y, &m, &d, nullptr);
                // Year, month and day are packed into one number, so 2000-02-29 compares as
                // 20000229. ASSERT stops at the first wrong day, which keeps one error from being
                // reported for many of the 146097 days.
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
            }
        }
    }
}

TEST(DateTime, TicksToOADate)
{
    // Tick 0 is a special case: it gives 0.0, although 0001-01-01 as a date would be -693593.
    EXPECT_EQ(CSDateTime::TicksToOADate(0), 0.0);
    // A bare time of day lands on 1899-12-30.
    EXPECT_DOUBLE_EQ(CSDateTime::TicksToOADate(kCSTicksPerHour), 1.0 / 24.0);
    EXPECT_EQ(CSDateTime::TicksToOADate(kCSOADateOriginTicks), 0.0);
    EXPECT_EQ(CSDateTime::TicksToOADate(ticksOf(2000, 1, 1)), 36526.0);
    EXPECT_EQ(CSDateTime::TicksToOADate(ticksOf(2023, 3, 15) + 12 * kCSTicksPerHour), 45000.5);
    // Before the origin the fraction counts forward from the day's midnight.
    EXPECT_EQ(CSDateTime::TicksToOADate(ticksOf(1899, 12, 29) + 18 * kCSTicksPerHour), -1.75);
    EXPECT_EQ(CSDateTime::TicksToOADate(ticksOf(1899, 12, 29)), -1.0);
    // One full day of ticks is 0001-01-02 and is read as a date. An hour of ticks, as above, is
    // less than a day and is read as a bare time.
    EXPECT_EQ(CSDateTime::TicksToOADate(kCSTicksPerDay), -693592.0);
}

TEST(DateTime, OADateToTicks)
{
    EXPECT_EQ(CSDateTime::OADateToTicks(0.0), kCSOADateOriginTicks);
    // -1.75 means day -1 plus 0.75 of a day forward, so 18:00 on 1899-12-29. Read as a plain
    // number it would be 06:00 on 1899-12-28.
    EXPECT_EQ(CSDateTime::OADateToTicks(-1.75), ticksOf(1899, 12, 29) + 18 * kCSTicksPerHour);
    EXPECT_EQ(CSDateTime::OADateToTicks(36526.0), ticksOf(2000, 1, 1));
    EXPECT_EQ(CSDateTime::OADateToTicks(-693593.0), 0);
    // Rounded to the nearest millisecond.
    EXPECT_EQ(CSDateTime::OADateToTicks(1.0 / 86400000.0 * 0.6), kCSOADateOriginTicks + kCSTicksPerMillisecond);
    // Beyond any calendar: saturated, never wrapped.
    EXPECT_EQ(CSDateTime::OADateToTicks(std::nan("")), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(CSDateTime::OADateToTicks(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(CSDateTime::OADateToTicks(-1e300), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(CSDateTime::OADateToTicks(-INFINITY), std::numeric_limits<int64_t>::min());
    // Round trip at the millisecond (tick 0 itself reads back as 0.0).
    for (double d : {45000.0, 45000.25, -1.75, -693592.0, 2958465.0, 0.5}) {
        SCOPED_TRACE(d);
        // Exact equality works because the fractions used are quarters and halves of a day, which
        // a double holds exactly and which are whole numbers of milliseconds.
        EXPECT_EQ(CSDateTime::TicksToOADate(CSDateTime::OADateToTicks(d)), d);
    }
}

TEST(DateTime, OADateToYMD)
{
    struct Case {
        double value;
        int32_t year, month, day;
    };
    // The last two rows pin down that 1900 has no February 29: 1900-01-01 is day 2, so day 60 is
    // February 28 and day 61 is already March 1. Values outside the calendar give its first or
    // last day.
    const Case cases[] = {
        {45000.0, 2023, 3, 15},
        {0.0, 1899, 12, 30},
        {36526.0, 2000, 1, 1},
        {-0.25, 1899, 12, 29},  // a negative fraction falls on the earlier day
        {-693593.0, 1, 1, 1},
        {-700000.0, 1, 1, 1},
        {kZbMaxOADate, 9999, 12, 31},
        {3000000.0, 9999, 12, 31},
        {std::nan(""), 1, 1, 1},  // NaN counts as below the range
        {INFINITY, 9999, 12, 31},
        {-INFINITY, 1, 1, 1},
        {60.0, 1900, 2, 28},
        {61.0, 1900, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        int32_t y = 0, m = 0, d = 0;
        zbOADateToYMD(c.value, &y, &m, &d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
    }
    zbOADateToYMD(45000.0, nullptr, nullptr, nullptr);
}

TEST(DateTime, OADateToYMDHMS)
{
    struct Case {
        double value;
        int32_t year, month, day, hour, minute, second;
    };
    // Time fields come from the fraction above the whole day below the value: -0.25 is -1 + 0.75,
    // and 0.75 of a day is 18:00. OADateToTicks reads negative values differently, so the two must
    // not be swapped for dates before the origin.
    const Case cases[] = {
        {0.5, 1899, 12, 30, 12, 0, 0},
        {45000.0 + (13 * 3600 + 14 * 60 + 15) / 86400.0, 2023, 3, 15, 13, 14, 15},
        // Within half a second of midnight: hour 24 on the same day.
        {45000.0 + 86399.6 / 86400.0, 2023, 3, 15, 24, 0, 0},
        // Split as a plain day count: -0.25 lies a quarter day before the
        // origin, at 18:00 the day before.
        {-0.25, 1899, 12, 29, 18, 0, 0},
        // A clamped date keeps the time of its fraction.
        {3000000.25, 9999, 12, 31, 6, 0, 0},
        {std::nan(""), 1, 1, 1, 0, 0, 0},
        {INFINITY, 9999, 12, 31, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The time fields start at -1 because 0 is a valid expected time; an output that is never
        // written then fails the check.
        int32_t y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
        zbOADateToYMDHMS(c.value, &y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(mo, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(mi, c.minute);
        EXPECT_EQ(s, c.second);
    }
    zbOADateToYMDHMS(0.5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(DateTime, OADateFromYMD)
{
    EXPECT_EQ(zbOADateFromYMD(2023, 3, 15), 45000.0);
    EXPECT_EQ(zbOADateFromYMD(1899, 12, 30), 0.0);
    EXPECT_EQ(zbOADateFromYMD(2000, 1, 1), 36526.0);
    EXPECT_EQ(zbOADateFromYMD(1, 1, 1), -693593.0);
    // The upper end of the calendar, matching the clamp that zbOADateToYMD applies to larger
    // values.
    EXPECT_EQ(zbOADateFromYMD(9999, 12, 31), 2958465.0);
    EXPECT_EQ(zbOADateFromYMD(2000, 3, 1), 36586.0);
    // A month outside 1-12 never reads outside the tables.
    EXPECT_EQ(zbOADateFromYMD(2000, 0, 1), zbOADateFromYMD(2000, 1, 1));
    EXPECT_EQ(zbOADateFromYMD(2000, -5, 1), zbOADateFromYMD(2000, 1, 1));
    // The month is limited to 1 through 12 and does not carry into the year: month 13 of 2000 is
    // December 2000, not January 2001.
    EXPECT_EQ(zbOADateFromYMD(2000, 13, 1), zbOADateFromYMD(2000, 12, 1));
    // Extreme years stay defined.
    EXPECT_TRUE(std::isfinite(zbOADateFromYMD(std::numeric_limits<int32_t>::min(), 1, 1)));
    // Only finiteness is checked. Such a year times 365 days is far beyond 32 bits, so the day
    // count needs a wider type.
    EXPECT_TRUE(std::isfinite(zbOADateFromYMD(std::numeric_limits<int32_t>::max(), 12, 31)));
}

TEST(DateTime, JulianDates)
{
    // The J2000.0 epoch: 2000-01-01 12:00 is Julian date 2451545.0.
    EXPECT_EQ(zbJulianDateFromYMD(2000, 1, 1, 12.0), 2451545.0);
    // Julian days begin at noon, so midnight lies half a day before the whole number.
    EXPECT_EQ(zbJulianDateFromYMD(2000, 1, 1, 0.0), 2451544.5);
    // The Julian-date origin, noon of 4714-11-24 BC proleptic Gregorian (year -4713).
    EXPECT_EQ(zbJulianDateFromYMD(-4713, 11, 24, 12.0), 0.0);
    struct Case {
        int32_t year, month, day;
        double hour;
    };
    const Case cases[] = {
        {2000, 1, 1, 12.0}, {2000, 2, 29, 6.0}, {2000, 3, 1, 0.0}, {1899, 12, 30, 18.0},
        {2024, 12, 31, 23.5}, {1, 1, 1, 0.0}, {9999, 12, 31, 12.0}, {1900, 2, 28, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
        int32_t y = 0, m = 0, d = 0;
        double h = -1;
        zbJulianDateToYMD(zbJulianDateFromYMD(c.year, c.month, c.day, c.hour), &y, &m, &d, &h);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        // The hour cannot be compared exactly: near 2451545 neighbouring doubles are about 4.7e-10
        // days apart, or 1.1e-8 hours. The tolerance of 1e-6 hours is wide enough for that and
        // still below 4 milliseconds.
        EXPECT_NEAR(h, c.hour, 1e-6);
    }
    // Out-of-range inputs stay defined.
    int32_t y, m, d;
    double h;
    // No result is compared for these three calls; they only have to return without undefined
    // behaviour.
    zbJulianDateToYMD(std::nan(""), &y, &m, &d, &h);
    zbJulianDateToYMD(1e300, &y, &m, &d, &h);
    zbJulianDateToYMD(-1e300, &y, &m, &d, &h);
    zbJulianDateToYMD(2451545.0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(zbJulianDateFromYMD(std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::min(), 0, 0.0)));
}

TEST(DateTime, Validity)
{
    struct Case {
        uint32_t year, month, day;
        bool valid;
    };
    // The arguments are unsigned, so a negative year arrives as a huge one, as in the last row,
    // and must be refused. Year 0 is accepted here even though the tick calendar starts at year 1.
    const Case dates[] = {
        {2000, 2, 29, true}, {1900, 2, 29, false}, {2024, 2, 29, true}, {2023, 2, 29, false},
        {2000, 13, 1, false}, {2000, 0, 1, false}, {2000, 1, 0, false}, {2000, 1, 31, true},
        {2000, 4, 31, false}, {9999, 12, 31, true}, {10000, 1, 1, false}, {0, 1, 1, true},
        {0xFFFFFFFFu, 1, 1, false},
    };
    for (const Case& c : dates) {
        SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
        EXPECT_EQ(zbIsValidDate(c.year, c.month, c.day), c.valid);
    }
    EXPECT_TRUE(zbIsValidTime(23, 59, 59));
    EXPECT_TRUE(zbIsValidTime(0, 0, 0));
    // Hour 24 is refused here, although zbOADateToYMDHMS can return it just before midnight; its
    // output does not always pass this check.
    EXPECT_FALSE(zbIsValidTime(24, 0, 0));
    EXPECT_FALSE(zbIsValidTime(0, 60, 0));
    EXPECT_FALSE(zbIsValidTime(0, 0, 60));
}

TEST(DateTime, OADateZeroIsASaturday)
{
    // Day 0 (0001-01-01) is a Monday, so 1899-12-30 is a Saturday.
    int64_t dayNumber = zbDayNumberFromYMD(1899, 12, 30);
    EXPECT_EQ(dayNumber, kCSOADateOriginDay);
    // 693593 = 7 * 99084 + 5. The weekday names printed for a date depend on this remainder.
    EXPECT_EQ(dayNumber % 7, 5);  // 0 = Monday ... 5 = Saturday
}
