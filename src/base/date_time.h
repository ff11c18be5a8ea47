// Points in time: CSDateTime (100-nanosecond ticks since 0001-01-01 with a
// two-bit kind) and OLE automation dates (a double counting days since
// 1899-12-30, the time of day as the fraction), with the proleptic Gregorian
// calendar arithmetic that every calendar split of the base runtime shares.
#ifndef KLV_BASE_DATE_TIME_H
#define KLV_BASE_DATE_TIME_H

#include <cstdint>

// What zone a CSDateTime is stated in; stored in its two top bits.
enum class CSDateTimeKind : uint32_t {
    Unspecified = 0,        // no zone stated
    Utc = 1,                // universal time
    Local = 2,              // local time
    LocalAmbiguousDst = 3,  // local time in the repeated hour, first (daylight) reading
};

// Tick units (100 ns).
constexpr int64_t kCSTicksPerMillisecond = 10000;
constexpr int64_t kCSTicksPerSecond = 10000000;
constexpr int64_t kCSTicksPerMinute = 600000000;
constexpr int64_t kCSTicksPerHour = 36000000000;
constexpr int64_t kCSTicksPerDay = 864000000000;
// The last tick of 9999-12-31.
constexpr int64_t kCSMaxTicks = 3155378975999999999;
// Ticks from 0001-01-01 to 1899-12-30, the origin of OLE automation dates.
constexpr int64_t kCSOADateOriginTicks = 599264352000000000;
// Day number (days since 0001-01-01) of 1899-12-30.
constexpr int32_t kCSOADateOriginDay = 693593;
// The largest OLE automation date the conversions accept: the last instant
// of 9999-12-31.
constexpr double kZbMaxOADate = 2958465.9999999884;

// Days before each month (index 0-12) in a common and in a leap year, and the
// days of each month (index 0-11) in a common year.
extern const int32_t kZbDaysToMonth365[13];
extern const int32_t kZbDaysToMonth366[13];
extern const int32_t kZbDaysInMonth[12];

// True when year is divisible by 4 and either not by 100 or by 400.
bool zbIsLeapYear(int64_t year);
// Days of a month (1-12) in a year; 0 for a month outside 1-12.
int32_t zbDaysInMonth(int64_t year, int32_t month);
// Day number (days since 0001-01-01, day 0) of a calendar date; divisions on
// years before 1 truncate toward zero. A month outside 1-12 is clamped to the
// nearest of them.
int64_t zbDayNumberFromYMD(int64_t year, int32_t month, int32_t day);

// A point in time: bits 63-62 the kind, bits 61-0 the ticks.
class CSDateTime {
public:
    // Tick 0 (0001-01-01 00:00:00), kind Unspecified.
    CSDateTime() : m_value(0) {}
    // ticks are kept to their 62 low bits.
    CSDateTime(int64_t ticks, CSDateTimeKind kind);

    // 100 ns units since 0001-01-01 00:00:00, without the kind bits.
    int64_t Ticks() const { return static_cast<int64_t>(m_value & kTicksMask); }
    CSDateTimeKind Kind() const { return static_cast<CSDateTimeKind>(m_value >> 62); }

    // One calendar field: 0 the year (1-9999), 1 the day of the year (1-366),
    // 2 the month (1-12), anything else the day of the month (1-31).
    int32_t GetPart(int32_t part) const;
    // Year, month, day and day of the year; null pointers are skipped.
    void GetYearMonthDay(int32_t* year, int32_t* month, int32_t* day, int32_t* dayOfYear) const;

    // The value as local time (kind Local or LocalAmbiguousDst); Utc and
    // Unspecified values are taken as UTC. Defined with the local time zone.
    CSDateTime ToLocalTime() const;
    // The value as UTC (kind Utc); any kind other than Utc is taken as local.
    CSDateTime ToUniversalTime() const;

    // OLE automation date of a tick count; a count under one day is a bare
    // time of day and lands on 1899-12-30.
    static double TicksToOADate(int64_t ticks);
    // Tick count of an OLE automation date, rounded to the millisecond; NaN
    // and values far beyond the calendar saturate at the int64 ends.
    static int64_t OADateToTicks(double value);

private:
    static constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
    uint64_t m_value;
};

// Calendar day of an OLE automation date; values below 0001-01-01 (and NaN)
// give 0001-01-01, values above kZbMaxOADate give 9999-12-31. Null pointers
// are skipped.
void zbOADateToYMD(double value, int32_t* year, int32_t* month, int32_t* day);
// The calendar day as zbOADateToYMD, and the time of day rounded to the
// nearest second (hour 24 when it rounds up to midnight; not carried into
// the date).
void zbOADateToYMDHMS(double value, int32_t* year, int32_t* month, int32_t* day,
                      int32_t* hour, int32_t* minute, int32_t* second);
// OLE automation date of 00:00 on a calendar day.
double zbOADateFromYMD(int32_t year, int32_t month, int32_t day);
// Astronomical Julian date of a calendar day and an hour (0.0-24.0).
double zbJulianDateFromYMD(int32_t year, int32_t month, int32_t day, double hour);
// Calendar day and hour of an astronomical Julian date; null pointers are
// skipped.
void zbJulianDateToYMD(double value, int32_t* year, int32_t* month, int32_t* day, double* hour);
// Year at most 9999, month 1-12, day within that month.
bool zbIsValidDate(uint32_t year, uint32_t month, uint32_t day);
// hour < 24, minute < 60, second < 60.
bool zbIsValidTime(uint32_t hour, uint32_t minute, uint32_t second);

#endif
