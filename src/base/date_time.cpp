// Calendar arithmetic of CSDateTime values and OLE automation dates.
#include "base/date_time.h"

#include "base/double_convert.h"

#include <cmath>
#include <limits>

const int32_t kZbDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const int32_t kZbDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
const int32_t kZbDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Milliseconds from 0001-01-01 to 1899-12-30.
constexpr int64_t kOADateOriginMs = 59926435200000;

int32_t clampMonth(int32_t month)
{
    return month < 1 ? 1 : (month > 12 ? 12 : month);
}

// Calendar fields of a day number (days since 0001-01-01, not negative).
struct CalendarDay {
    int32_t year;
    int32_t dayOfYear;  // 1-366
    int32_t month;      // 1-12
    int32_t day;        // 1-31
};

// Splits by the 400-, 100-, 4- and 1-year cycles. The capped quotients turn
// the last day of a 400- or 4-year cycle into day 366 of its last year rather
// than day 1 of a fifth. withMonth = false stops after the day of the year.
CalendarDay splitDayNumber(int64_t n, bool withMonth)
{
    CalendarDay out = {0, 0, 0, 0};
    int64_t q400 = n / 146097;
    n %= 146097;
    int64_t q100 = n / 36524;
    if (q100 == 4)
        q100 = 3;
    n -= 36524 * q100;
    int64_t q4 = n / 1461;
    n -= 1461 * q4;
    int64_t q1 = n / 365;
    if (q1 == 4)
        q1 = 3;
    n -= 365 * q1;
    out.year = static_cast<int32_t>(400 * q400 + 100 * q100 + 4 * q4 + q1 + 1);
    out.dayOfYear = static_cast<int32_t>(n + 1);
    if (!withMonth)
        return out;
    bool leap = q1 == 3 && (q4 != 24 || q100 == 3);
    const int32_t* table = leap ? kZbDaysToMonth366 : kZbDaysToMonth365;
    // n is at most 365 here, so the search starts within the table and the
    // leap table's 366 ends it at month 12 at the latest.
    int32_t month = static_cast<int32_t>(n >> 5) + 1;
    while (month < 12 && table[month] <= n)
        ++month;
    out.month = month;
    out.day = static_cast<int32_t>(n - table[month - 1] + 1);
    return out;
}

int64_t dayNumberOfTicks(int64_t ticks)
{
    return ticks / kCSTicksPerDay;
}

// Day number of an OLE automation date known to lie within 0001-01-01 to
// 9999-12-31, the fraction falling on the earlier day.
CalendarDay splitOADate(double value)
{
    // NaN compares false both ways, so it is caught by the first test.
    if (!(value >= -static_cast<double>(kCSOADateOriginDay)))
        return {1, 1, 1, 1};
    if (value > kZbMaxOADate)
        return {9999, 365, 12, 31};
    return splitDayNumber(zbDoubleToInt(value + kCSOADateOriginDay), true);
}

} // namespace

bool zbIsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t zbDaysInMonth(int64_t year, int32_t month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && zbIsLeapYear(year))
        return 29;
    return kZbDaysInMonth[month - 1];
}

int64_t zbDayNumberFromYMD(int64_t year, int32_t month, int32_t day)
{
    const int32_t* table = zbIsLeapYear(year) ? kZbDaysToMonth366 : kZbDaysToMonth365;
    int64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400 + table[clampMonth(month) - 1] + day - 1;
}

CSDateTime::CSDateTime(int64_t ticks, CSDateTimeKind kind)
    : m_value((static_cast<uint64_t>(ticks) & kTicksMask) | (static_cast<uint64_t>(kind) << 62))
{
}

int32_t CSDateTime::GetPart(int32_t part) const
{
    CalendarDay d = splitDayNumber(dayNumberOfTicks(Ticks()), part > 1 || part < 0);
    switch (part) {
    case 0:
        return d.year;
    case 1:
        return d.dayOfYear;
    case 2:
        return d.month;
    default:
        return d.day;
    }
}

void CSDateTime::GetYearMonthDay(int32_t* year, int32_t* month, int32_t* day, int32_t* dayOfYear) const
{
    CalendarDay d = splitDayNumber(dayNumberOfTicks(Ticks()), true);
    if (year)
        *year = d.year;
    if (month)
        *month = d.month;
    if (day)
        *day = d.day;
    if (dayOfYear)
        *dayOfYear = d.dayOfYear;
}

double CSDateTime::TicksToOADate(int64_t ticks)
{
    if (ticks == 0)
        return 0.0;
    if (ticks < kCSTicksPerDay)
        ticks += kCSOADateOriginTicks;
    int64_t ms = (ticks - kCSOADateOriginTicks) / kCSTicksPerMillisecond;
    if (ms < 0) {
        // Before the origin the integer part is the negative day while the
        // fraction still counts forward from that day's midnight: -1.75 is
        // 18:00 on 1899-12-29, not 06:00.
        int64_t f = ms % kMsPerDay;
        if (f != 0)
            ms -= (kMsPerDay + f) * 2;
    }
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

int64_t CSDateTime::OADateToTicks(double value)
{
    double scaled = value >= 0 ? value * kMsPerDay + 0.5 : value * kMsPerDay - 0.5;
    int64_t ms = zbDoubleToInt64(scaled, std::numeric_limits<int64_t>::max());
    if (ms < 0)
        ms -= (ms % kMsPerDay) * 2;
    // Saturate rather than overflow for dates far outside the calendar.
    const int64_t maxMs = std::numeric_limits<int64_t>::max() / kCSTicksPerMillisecond - kOADateOriginMs;
    const int64_t minMs = std::numeric_limits<int64_t>::min() / kCSTicksPerMillisecond - kOADateOriginMs;
    if (ms > maxMs)
        return std::numeric_limits<int64_t>::max();
    if (ms < minMs)
        return std::numeric_limits<int64_t>::min();
    return (ms + kOADateOriginMs) * kCSTicksPerMillisecond;
}

void zbOADateToYMD(double value, int32_t* year, int32_t* month, int32_t* day)
{
    CalendarDay d = splitOADate(value);
    if (year)
        *year = d.year;
    if (month)
        *month = d.month;
    if (day)
        *day = d.day;
}

void zbOADateToYMDHMS(double value, int32_t* year, int32_t* month, int32_t* day,
                      int32_t* hour, int32_t* minute, int32_t* second)
{
    zbOADateToYMD(value, year, month, day);
    // The time of day comes from the fraction even when the date was clamped;
    // the fraction of NaN or an infinity is NaN and gives midnight.
    double f = value + kCSOADateOriginDay;
    uint32_t s = zbDoubleTo<uint32_t>((f - std::floor(f)) * 86400.0 + 0.5);
    if (hour)
        *hour = static_cast<int32_t>(s / 3600);
    if (minute)
        *minute = static_cast<int32_t>(s % 3600 / 60);
    if (second)
        *second = static_cast<int32_t>(s % 60);
}

double zbOADateFromYMD(int32_t year, int32_t month, int32_t day)
{
    return static_cast<double>(zbDayNumberFromYMD(year, month, day) - kCSOADateOriginDay);
}

double zbJulianDateFromYMD(int32_t year, int32_t month, int32_t day, double hour)
{
    int64_t a = (14 - static_cast<int64_t>(month)) / 12;
    int64_t y = static_cast<int64_t>(year) + 4800 - a;
    int64_t m = month + 12 * a - 3;
    int64_t jdn = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return static_cast<double>(jdn) + (hour - 12.0) / 24.0;
}

void zbJulianDateToYMD(double value, int32_t* year, int32_t* month, int32_t* day, double* hour)
{
    double x = value + 0.5;
    int64_t a = static_cast<int64_t>(zbDoubleToInt(x)) + 32044;
    // Days counted from 1 March of the year -4800, split by the 400-, 100-,
    // 4- and 1-year cycles; the year then begins on 1 March.
    int64_t q400 = a / 146097;
    int64_t r = a % 146097;
    int64_t c = (r / 36524 + 1) * 3 / 4;
    r -= 36524 * c;
    int64_t q4 = r / 1461;
    int64_t r4 = r % 1461;
    int64_t q1 = (r4 / 365 + 1) * 3 / 4;
    int64_t d = r4 - 365 * q1;
    int64_t mi = (5 * d + 308) / 153;
    if (year)
        *year = static_cast<int32_t>(400 * q400 + 100 * c + 4 * q4 + q1 - 4800 + (5 * d + 308) / 1836);
    if (month)
        *month = static_cast<int32_t>(mi % 12 + 1);
    if (day)
        *day = static_cast<int32_t>(d + 123 - 153 * (mi + 2) / 5);
    if (hour)
        *hour = (x - std::floor(x)) * 24.0;
}

bool zbIsValidDate(uint32_t year, uint32_t month, uint32_t day)
{
    if (year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= static_cast<uint32_t>(zbDaysInMonth(year, static_cast<int32_t>(month)));
}

bool zbIsValidTime(uint32_t hour, uint32_t minute, uint32_t second)
{
    return hour < 24 && minute < 60 && second < 60;
}
