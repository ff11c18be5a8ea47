#include "base/time_zone.h"

#include "support/fresh_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

// The zone is process-wide and built once, so every zone is checked in a
// fresh process that sets TZ first; the checks print what went wrong to
// standard error and report through the exit status.

namespace {

int64_t ticksOf(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0)
{
    return zbDayNumberFromYMD(year, month, day) * kCSTicksPerDay + hour * kCSTicksPerHour +
           minute * kCSTicksPerMinute;
}

const int64_t kUnixEpochTicks = ticksOf(1970, 1, 1);

void useZone(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
}

bool report(bool ok, const char* what)
{
    if (!ok)
        fprintf(stderr, "failed: %s\n", what);
    return ok;
}

bool offsetIs(int32_t year, int32_t month, int32_t day, int64_t hours)
{
    int64_t utc = ticksOf(year, month, day, 12);
    CSDateTime local = CSDateTime(utc, CSDateTimeKind::Utc).ToLocalTime();
    if (local.Ticks() - utc == hours * kCSTicksPerHour && local.Kind() == CSDateTimeKind::Local)
        return true;
    fprintf(stderr, "%04d-%02d-%02d: offset %lld ticks, expected %lld h\n", year, month, day,
            static_cast<long long>(local.Ticks() - utc), static_cast<long long>(hours));
    return false;
}

// Every quarter hour of a year, and the seconds on either side, converted
// from UTC to local time and back, against the C library's own conversion.
bool agreesWithCLibrary(int32_t year)
{
    time_t from = static_cast<time_t>((ticksOf(year, 1, 1) - kUnixEpochTicks) / kCSTicksPerSecond);
    time_t to = static_cast<time_t>((ticksOf(year + 1, 1, 1) - kUnixEpochTicks) / kCSTicksPerSecond);
    long standardOffset = static_cast<long>(CSTimeZone::CurrentTimeZone().GetBaseOffset() / kCSTicksPerSecond);
    int failures = 0;
    for (time_t mark = from; mark < to; mark += 900) {
        for (time_t t = mark - 1; t <= mark + 1; ++t) {
            tm parts, standardReading;
            localtime_r(&t, &parts);
            // A daylight-time reading that standard time also shows at
            // another moment (the repeated hour or hours) is the ambiguous
            // one.
            time_t other = t + (parts.tm_gmtoff - standardOffset);
            localtime_r(&other, &standardReading);
            bool repeated = parts.tm_isdst > 0 && other != t && standardReading.tm_isdst == 0 &&
                            standardReading.tm_gmtoff == standardOffset;
            int64_t utc = kUnixEpochTicks + static_cast<int64_t>(t) * kCSTicksPerSecond;
            CSDateTime local = CSDateTime(utc, CSDateTimeKind::Utc).ToLocalTime();
            CSDateTime back = local.ToUniversalTime();
            bool ok = local.Ticks() - utc == static_cast<int64_t>(parts.tm_gmtoff) * kCSTicksPerSecond &&
                      local.Kind() == (repeated ? CSDateTimeKind::LocalAmbiguousDst : CSDateTimeKind::Local) &&
                      back.Ticks() == utc && back.Kind() == CSDateTimeKind::Utc;
            if (!ok && ++failures <= 5)
                fprintf(stderr, "year %d, unix time %lld: offset %lld s, C library %ld s, kind %u\n", year,
                        static_cast<long long>(t), static_cast<long long>((local.Ticks() - utc) / kCSTicksPerSecond),
                        static_cast<long>(parts.tm_gmtoff), static_cast<unsigned>(local.Kind()));
        }
    }
    return failures == 0;
}

bool rulesAre(int32_t year, int64_t start, int64_t end, bool wraps, int64_t delta = kCSTicksPerHour)
{
    CSTimeZone::YearRules buffer;
    const CSTimeZone::YearRules* r = CSTimeZone::GetYearRules(year, &buffer);
    // The repeated wall-clock time lies before the end when clocks go back
    // there, after the start when they go back there (a negative delta).
    int64_t utcAmbiguous = delta > 0 ? end - 2 * delta : start;
    int64_t localAmbiguous = delta > 0 ? end - delta : start + delta;
    bool ok = r->valid == 1 && r->delta == delta && r->start == start && r->end == end &&
              r->startPlusDelta == start + delta && r->endMinusDelta == end - delta &&
              r->utcAmbiguousStart == utcAmbiguous && r->utcAmbiguousEnd == utcAmbiguous + (delta > 0 ? delta : -delta) &&
              r->localAmbiguousStart == localAmbiguous &&
              r->localAmbiguousEnd == localAmbiguous + (delta > 0 ? delta : -delta) &&
              r->utcWraps == (wraps ? 1 : 0) && r->localWraps == (wraps ? 1 : 0);
    if (!ok)
        fprintf(stderr, "rules of %d: valid %d start %lld end %lld wraps %d/%d\n", year, r->valid,
                static_cast<long long>(r->start), static_cast<long long>(r->end), r->utcWraps, r->localWraps);
    return ok;
}

bool berlin()
{
    useZone("Europe/Berlin");
    CSTimeZone& tz = CSTimeZone::CurrentTimeZone();
    bool ok = report(tz.GetBaseOffset() == kCSTicksPerHour, "base offset");
    ok &= report(offsetIs(2024, 7, 1, 2) && offsetIs(2024, 1, 15, 1), "offsets of 2024");

    CSTimeZone::SystemRules system;
    CSTimeZone::GetSystemRules(&system);
    ok &= report(system.bias == -60 && system.daylightBias == -60 && system.standardBias == 0, "biases");
    ok &= report(system.daylightDate.month == 3 && system.daylightDate.weekday == 0 &&
                     system.daylightDate.day >= 25 && system.daylightDate.hour == 2 &&
                     system.daylightDate.minute == 0 && system.daylightDate.millisecond == 0,
                 "daylight date");
    ok &= report(system.standardDate.month == 10 && system.standardDate.weekday == 0 &&
                     system.standardDate.day >= 25 && system.standardDate.hour == 3,
                 "standard date");
    // Last Sundays of March and October.
    ok &= report(rulesAre(2024, ticksOf(2024, 3, 31, 2), ticksOf(2024, 10, 27, 3), false), "2024");
    ok &= report(rulesAre(2051, ticksOf(2051, 3, 26, 2), ticksOf(2051, 10, 29, 3), false), "2051");

    // Unspecified converts like Utc; local values come back unchanged.
    int64_t summer = ticksOf(2024, 7, 1, 12);
    CSDateTime fromUnspecified = CSDateTime(summer, CSDateTimeKind::Unspecified).ToLocalTime();
    ok &= report(fromUnspecified.Ticks() == summer + 2 * kCSTicksPerHour &&
                     fromUnspecified.Kind() == CSDateTimeKind::Local,
                 "unspecified as UTC");
    CSDateTime local(summer, CSDateTimeKind::Local);
    ok &= report(local.ToLocalTime().Ticks() == summer && local.ToLocalTime().Kind() == CSDateTimeKind::Local,
                 "local unchanged");
    CSDateTime utc(summer, CSDateTimeKind::Utc);
    ok &= report(utc.ToUniversalTime().Ticks() == summer, "UTC unchanged");
    ok &= report(CSDateTime(summer, CSDateTimeKind::Unspecified).ToUniversalTime().Ticks() ==
                     summer - 2 * kCSTicksPerHour,
                 "unspecified as local");
    ok &= report(tz.GetUtcOffset(local) == 2 * kCSTicksPerHour && tz.GetUtcOffset(utc) == 0, "offset of a local value");

    for (int32_t year : {2024, 2025, 2037, 2050, 2051, 2100})
        ok &= report(agreesWithCLibrary(year), "the C library's conversions");
    return ok;
}

bool newYork()
{
    useZone("America/New_York");
    CSTimeZone& tz = CSTimeZone::CurrentTimeZone();
    bool ok = report(tz.GetBaseOffset() == -5 * kCSTicksPerHour, "base offset");
    ok &= report(offsetIs(2024, 3, 20, -4) && offsetIs(2024, 1, 15, -5) && offsetIs(2024, 11, 4, -5),
                 "offsets of 2024");
    // Second Sunday of March, first Sunday of November, whatever the day of
    // the month of the current year's transitions.
    ok &= report(rulesAre(2024, ticksOf(2024, 3, 10, 2), ticksOf(2024, 11, 3, 2), false), "2024");
    ok &= report(rulesAre(2026, ticksOf(2026, 3, 8, 2), ticksOf(2026, 11, 1, 2), false), "2026");

    // The last hour of daylight time: 05:00-06:00 UTC on 2024-11-03 reads
    // 01:00-02:00 local, as 06:00-07:00 UTC does again.
    CSTimeZone::YearRules buffer;
    const CSTimeZone::YearRules* rules = CSTimeZone::GetYearRules(2024, &buffer);
    CSDateTime first = CSDateTime(ticksOf(2024, 11, 3, 5, 30), CSDateTimeKind::Utc).ToLocalTime();
    CSDateTime second = CSDateTime(ticksOf(2024, 11, 3, 6, 30), CSDateTimeKind::Utc).ToLocalTime();
    int64_t oneThirty = ticksOf(2024, 11, 3, 1, 30);
    ok &= report(first.Ticks() == oneThirty && first.Kind() == CSDateTimeKind::LocalAmbiguousDst, "first reading");
    ok &= report(second.Ticks() == oneThirty && second.Kind() == CSDateTimeKind::Local, "second reading");
    ok &= report(CSTimeZone::GetDaylightDelta(first, rules) == kCSTicksPerHour &&
                     CSTimeZone::GetDaylightDelta(second, rules) == 0,
                 "delta in the repeated hour");
    ok &= report(first.ToUniversalTime().Ticks() == ticksOf(2024, 11, 3, 5, 30) &&
                     second.ToUniversalTime().Ticks() == ticksOf(2024, 11, 3, 6, 30),
                 "repeated hour back to UTC");
    unsigned char ambiguous = 9;
    ok &= report(tz.GetUtcOffsetFromUtc(CSDateTime(ticksOf(2024, 11, 3, 5, 30), CSDateTimeKind::Utc), &ambiguous) ==
                         -4 * kCSTicksPerHour &&
                     ambiguous == 1,
                 "ambiguous flag");
    tz.GetUtcOffsetFromUtc(CSDateTime(ticksOf(2024, 11, 3, 5, 30), CSDateTimeKind::Utc), nullptr);

    for (int32_t year : {2024, 2025, 2026, 2050})
        ok &= report(agreesWithCLibrary(year), "the C library's conversions");
    return ok;
}

bool sydney()
{
    useZone("Australia/Sydney");
    bool ok = report(CSTimeZone::CurrentTimeZone().GetBaseOffset() == 10 * kCSTicksPerHour, "base offset");
    // Daylight time from October to April runs over the year end.
    ok &= report(offsetIs(2024, 1, 15, 11) && offsetIs(2024, 7, 1, 10) && offsetIs(2024, 12, 24, 11), "offsets");
    // Starts on the first Sunday of October, ends on the first Sunday of April.
    ok &= report(rulesAre(2024, ticksOf(2024, 10, 6, 2), ticksOf(2024, 4, 7, 3), true), "2024");
    CSTimeZone::YearRules buffer;
    CSDateTime january(ticksOf(2024, 1, 15, 12), CSDateTimeKind::Local);
    ok &= report(CSTimeZone::GetDaylightDelta(january, CSTimeZone::GetYearRules(2024, &buffer)) == kCSTicksPerHour,
                 "January gets the delta");
    for (int32_t year : {2024, 2025, 2049})
        ok &= report(agreesWithCLibrary(year), "the C library's conversions");
    return ok;
}

// Zones whose daylight shift is not one hour ahead. Each is checked in a
// fresh process: its base offset, its daylight shift, the rule of one year
// and the conversions of several years against the C library.
struct ShiftedZone {
    const char* zone;
    int64_t baseMinutes;   // standard offset, east of UTC
    int64_t shiftMinutes;  // daylight minus standard offset
    int64_t start, end;    // the 2024 rule: local wall-clock ticks
    bool wraps;            // the daylight period runs over the new year
};

const ShiftedZone kShiftedZones[] = {
    // Winter is daylight time, an hour behind the standard (summer) time:
    // from the last Sunday of October, 02:00, to the last Sunday of March,
    // 01:00 in winter time.
    {"Europe/Dublin", 60, -60, ticksOf(2024, 10, 27, 2), ticksOf(2024, 3, 31, 1), true},
    // Half an hour, from the first Sunday of October to the first of April.
    {"Australia/Lord_Howe", 630, 30, ticksOf(2024, 10, 6, 2), ticksOf(2024, 4, 7, 2), true},
    // Two hours, from the last Sunday of March to the last of October.
    {"Antarctica/Troll", 0, 120, ticksOf(2024, 3, 31, 1), ticksOf(2024, 10, 27, 3), false},
};

bool shiftedZone(const ShiftedZone& z)
{
    useZone(z.zone);
    bool ok = report(CSTimeZone::CurrentTimeZone().GetBaseOffset() == z.baseMinutes * kCSTicksPerMinute, "base offset");
    CSTimeZone::SystemRules system;
    CSTimeZone::GetSystemRules(&system);
    ok &= report(system.bias == -z.baseMinutes && system.daylightBias == -z.shiftMinutes, "biases");
    ok &= report(rulesAre(2024, z.start, z.end, z.wraps, z.shiftMinutes * kCSTicksPerMinute), "2024");
    for (int32_t year : {2024, 2025, 2030, 2050, 2051})
        ok &= report(agreesWithCLibrary(year), "the C library's conversions");
    return ok;
}

bool withoutDaylightSaving(const char* zone, int64_t hours)
{
    useZone(zone);
    bool ok = report(CSTimeZone::CurrentTimeZone().GetBaseOffset() == hours * kCSTicksPerHour, "base offset");
    CSTimeZone::YearRules buffer;
    for (int32_t year : {1969, 1970, 2024, 2050, 2051}) {
        const CSTimeZone::YearRules* rules = CSTimeZone::GetYearRules(year, &buffer);
        ok &= report(!rules->valid && rules->delta == 0 && rules->start == 0 && rules->end == 0, "invalid rules");
        for (int32_t month = 1; month <= 12; ++month) {
            int64_t t = ticksOf(year, month, 15, 12);
            CSDateTime local = CSDateTime(t, CSDateTimeKind::Utc).ToLocalTime();
            ok &= report(local.Ticks() == t + hours * kCSTicksPerHour && local.Kind() == CSDateTimeKind::Local,
                         "exactly the base offset");
            ok &= report(CSTimeZone::GetDaylightDelta(local, rules) == 0, "no delta");
        }
    }
    // At the ends of the calendar a shifted value stays inside it.
    CSDateTime last = CSDateTime(kCSMaxTicks, CSDateTimeKind::Utc).ToLocalTime();
    CSDateTime first = CSDateTime(0, CSDateTimeKind::Local).ToUniversalTime();
    if (hours > 0)
        ok &= report(last.Ticks() == kCSMaxTicks && first.Ticks() == 0, "clamped at the ends");
    return ok;
}

bool cacheEntries()
{
    useZone("Europe/Berlin");
    CSTimeZone::YearRules a, b;
    const CSTimeZone::YearRules* r1969 = CSTimeZone::GetYearRules(1969, &a);
    const CSTimeZone::YearRules* r2051 = CSTimeZone::GetYearRules(2051, &b);
    const CSTimeZone::YearRules* r2050 = CSTimeZone::GetYearRules(2050, &a);
    const CSTimeZone::YearRules* r1970 = CSTimeZone::GetYearRules(1970, &a);
    bool ok = report(r1969 == &a && r2051 == &b, "uncached years use the buffer");
    ok &= report(r2050 != &a && r2050 == CSTimeZone::GetYearRules(2050, &b), "2050 is cached");
    ok &= report(r1970 != &a && r1970 != r2050, "1970 is cached");
    ok &= report(CSTimeZone::GetYearRules(2051, nullptr) == nullptr, "no buffer for an uncached year");
    ok &= report(CSTimeZone::GetDaylightDelta(CSDateTime(0, CSDateTimeKind::Local), nullptr) == 0, "null rules");
    return ok;
}

// Threads that meet an empty cache build each entry once and agree.
bool concurrentConversions()
{
    useZone("Europe/Berlin");
    // results[thread][(year - 1965) * 2 + (July ? 1 : 0)]: the offset found.
    std::vector<std::vector<int64_t>> results(8, std::vector<int64_t>(91 * 2, 0));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([i, &results] {
            for (int32_t step = 0; step <= 90; ++step) {
                int32_t year = (i % 2) ? 2055 - step : 1965 + step;  // half of them walk backwards
                for (int32_t july = 0; july <= 1; ++july) {
                    CSDateTime v(ticksOf(year, july ? 7 : 1, 1, 12), CSDateTimeKind::Utc);
                    results[i][(year - 1965) * 2 + july] = v.ToLocalTime().Ticks() - v.Ticks();
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    bool ok = true;
    for (const std::vector<int64_t>& r : results)
        for (size_t k = 0; k < r.size(); ++k)
            ok &= r[k] == (k % 2 ? 2 : 1) * kCSTicksPerHour;
    return report(ok, "threads agree");
}

} // namespace

TEST(TimeZone, Berlin)
{
    KLV_EXPECT_IN_FRESH_PROCESS(berlin());
}

TEST(TimeZone, NewYork)
{
    KLV_EXPECT_IN_FRESH_PROCESS(newYork());
}

TEST(TimeZone, SydneyWrapsTheYearEnd)
{
    KLV_EXPECT_IN_FRESH_PROCESS(sydney());
}

TEST(TimeZone, ZonesWithOtherShifts)
{
    for (const ShiftedZone& z : kShiftedZones) {
        SCOPED_TRACE(z.zone);
        KLV_EXPECT_IN_FRESH_PROCESS(shiftedZone(z));
    }
}

TEST(TimeZone, ZonesWithoutDaylightSaving)
{
    KLV_EXPECT_IN_FRESH_PROCESS(withoutDaylightSaving("Asia/Tokyo", 9));
    KLV_EXPECT_IN_FRESH_PROCESS(withoutDaylightSaving("UTC", 0));
}

TEST(TimeZone, CacheEntries)
{
    KLV_EXPECT_IN_FRESH_PROCESS(cacheEntries());
}

TEST(TimeZone, ConcurrentConversions)
{
    KLV_EXPECT_IN_FRESH_PROCESS(concurrentConversions());
}

TEST(TimeZone, TransitionDates)
{
    struct Case {
        int32_t year, month, weekday, ordinal, hour, minute;
        int64_t expected;
    } const cases[] = {
        {2024, 3, 0, 2, 2, 0, ticksOf(2024, 3, 10, 2)},    // second Sunday
        {2024, 3, 0, 5, 2, 0, ticksOf(2024, 3, 31, 2)},    // last Sunday, on the last day
        {2024, 10, 0, 5, 3, 0, ticksOf(2024, 10, 27, 3)},
        {2024, 11, 0, 1, 2, 0, ticksOf(2024, 11, 3, 2)},   // first Sunday
        {2024, 2, 4, 1, 0, 0, ticksOf(2024, 2, 1)},        // 1 February 2024 is a Thursday
        {2024, 2, 4, 4, 0, 0, ticksOf(2024, 2, 22)},
        {2024, 2, 4, 5, 0, 0, ticksOf(2024, 2, 29)},       // leap day
        {2023, 2, 2, 5, 0, 0, ticksOf(2023, 2, 28)},       // last Tuesday
        {2024, 4, 6, 9, 1, 30, ticksOf(2024, 4, 27, 1, 30)},  // above 4 is the last
        {2024, 12, 2, 5, 23, 0, ticksOf(2024, 12, 31, 23)},
        {1, 1, 1, 1, 0, 0, ticksOf(1, 1, 1)},              // day 0 is a Monday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.ordinal);
        EXPECT_EQ(CSTimeZone::GetTransitionDate(c.year, c.month, c.weekday, c.ordinal, c.hour, c.minute, 0, 0),
                  c.expected);
    }
    EXPECT_EQ(CSTimeZone::GetTransitionDate(2024, 3, 0, 2, 2, 0, 1, 500),
              ticksOf(2024, 3, 10, 2) + kCSTicksPerSecond + 500 * kCSTicksPerMillisecond);
    // Fields outside their ranges stay defined and within the month.
    EXPECT_EQ(CSTimeZone::GetTransitionDate(2024, 13, 0, 5, 0, 0, 0, 0), ticksOf(2024, 12, 29));
    EXPECT_EQ(CSTimeZone::GetTransitionDate(2024, -4, 0, 1, 0, 0, 0, 0), ticksOf(2024, 1, 7));
    // Absurd fields saturate instead of overflowing: the tick count stops at
    // the end of its range, and a step back to the weekday from there stays
    // within a week of it.
    EXPECT_EQ(CSTimeZone::GetTransitionDate(INT32_MAX, 12, 3, 1, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX),
              INT64_MAX);
    EXPECT_EQ(CSTimeZone::GetTransitionDate(INT32_MIN, 1, 3, 5, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN),
              INT64_MIN);
    EXPECT_GE(CSTimeZone::GetTransitionDate(INT32_MAX, 12, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX,
                                            INT32_MAX),
              INT64_MAX - 6 * kCSTicksPerDay);
    EXPECT_EQ(CSTimeZone::GetTransitionDate(INT32_MIN, 1, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                                            INT32_MIN),
              INT64_MIN);
}
