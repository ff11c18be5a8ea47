// The local time zone and the CSDateTime conversions that use it.
#include "base/time_zone.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sched.h>

namespace {

constexpr int32_t kFirstCachedYear = 1970;
constexpr int32_t kLastCachedYear = 2050;
constexpr int kCachedYears = kLastCachedYear - kFirstCachedYear + 1;

// The rules cache: an entry is built once, under the cache mutex, and
// published by its valid flag, set under the spin flag; readers then use it
// without any lock.
CSTimeZone::YearRules g_cache[kCachedYears];
unsigned char g_cacheValid[kCachedYears];
unsigned char g_cacheCleared;
std::atomic<int32_t> g_spin{0};

pthread_mutex_t g_cacheMutex;
pthread_once_t g_cacheOnce = PTHREAD_ONCE_INIT;
// Guards the stored SystemRules and its year (years since 1900; -1 = none).
pthread_mutex_t g_rulesMutex;
pthread_once_t g_rulesOnce = PTHREAD_ONCE_INIT;
CSTimeZone::SystemRules g_systemRules;
int g_systemRulesYear = -1;

void destroyCacheMutex()
{
    pthread_mutex_destroy(&g_cacheMutex);
}

void createCacheMutex()
{
    pthread_mutex_init(&g_cacheMutex, nullptr);
    atexit(destroyCacheMutex);
}

void destroyRulesMutex()
{
    pthread_mutex_destroy(&g_rulesMutex);
}

void createRulesMutex()
{
    pthread_mutex_init(&g_rulesMutex, nullptr);
    atexit(destroyRulesMutex);
}

// The spin flag is held for a few instructions only: spin briefly, then give
// the processor away, and past 32 tries alternate short sleeps with yields.
void acquireSpin()
{
    for (uint32_t retry = 0; g_spin.exchange(1, std::memory_order_acquire) != 0; ++retry) {
        if (retry < 4)
            continue;
        if (retry <= 31 || retry % 2 != 0) {
            sched_yield();
        } else {
            timespec pause = {0, 1000};
            nanosleep(&pause, nullptr);
        }
    }
}

void releaseSpin()
{
    g_spin.store(0, std::memory_order_release);
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

int64_t saturatingMul(int64_t a, int64_t b)
{
    int64_t product;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}

int64_t clampTicks(int64_t ticks)
{
    return ticks < 0 ? 0 : (ticks > kCSMaxTicks ? kCSMaxTicks : ticks);
}

// Weekday of a tick count, 0 = Sunday (day 0, 0001-01-01, is a Monday).
int64_t sundayBasedWeekday(int64_t ticks)
{
    int64_t dow = (ticks / kCSTicksPerDay + 1) % 7;
    return dow < 0 ? dow + 7 : dow;
}

int daylightFlag(time_t t)
{
    tm parts;
    if (!localtime_r(&t, &parts))
        return 0;
    return parts.tm_isdst > 0 ? 1 : 0;
}

// Seconds east of UTC in force at t (0 when the C library cannot tell).
int64_t utcOffsetAt(time_t t)
{
    tm parts;
    if (!localtime_r(&t, &parts))
        return 0;
    return parts.tm_gmtoff;
}

// The first second from + x, 0 <= x <= span, whose daylight flag is `flag`;
// from + span + 1 when there is none. The year holds at most one change of
// the flag on each side of the searched range.
time_t firstWithFlag(time_t from, int64_t span, int flag)
{
    int64_t lo = 0;
    int64_t hi = span;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        if (daylightFlag(static_cast<time_t>(from + mid)) == flag)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return static_cast<time_t>(from + lo);
}

CSTimeZone::TransitionRule ruleOf(time_t t)
{
    CSTimeZone::TransitionRule rule;
    memset(&rule, 0, sizeof rule);
    tm parts;
    if (!gmtime_r(&t, &parts))
        return rule;
    rule.year = static_cast<int16_t>(parts.tm_year + 1900);
    rule.month = static_cast<int16_t>(parts.tm_mon + 1);
    rule.weekday = static_cast<int16_t>(parts.tm_wday);
    rule.day = static_cast<int16_t>(parts.tm_mday);
    rule.hour = static_cast<int16_t>(parts.tm_hour);
    rule.minute = static_cast<int16_t>(parts.tm_min);
    rule.second = static_cast<int16_t>(parts.tm_sec);
    return rule;
}

// Finds the daylight-saving transitions of one year (tmYear: years since
// 1900) by binary searches over its seconds. Called under the rules mutex.
//
// The daylight shift is what the zone really uses: the offset in force with
// the daylight flag minus the one without it. It may be other than an hour
// (Australia/Lord_Howe: half an hour, Antarctica/Troll: two hours) and it may
// be negative: Europe/Dublin marks its winter as daylight time, an hour
// behind its standard (summer) time, so its daylight period runs over the
// new year. The rule is projected onto other years as the n-th or last
// weekday of a month at a time of day; zones whose changes follow another
// rule are only approximated: Asia/Jerusalem (a Friday before the last
// Sunday, which is not always the same n-th Friday), Africa/Casablanca (a
// daylight period that moves with the lunar calendar), and every zone whose
// rule or standard offset differs between the current year and the year
// asked for.
void buildSystemRules(int tmYear, CSTimeZone::SystemRules* out)
{
    memset(out, 0, sizeof *out);
    // January 1, 00:00:00 and December 31, 23:59:59 (day 0 of the thirteenth
    // month) in local time, with the daylight flag left to the C library: a
    // zone whose winter is daylight time would otherwise read midnight in
    // standard time and land in the year before.
    tm parts;
    memset(&parts, 0, sizeof parts);
    parts.tm_year = tmYear;
    parts.tm_mday = 1;
    parts.tm_isdst = -1;
    time_t t0 = mktime(&parts);
    memset(&parts, 0, sizeof parts);
    parts.tm_year = tmYear;
    parts.tm_mon = 12;
    parts.tm_mday = 0;
    parts.tm_hour = 23;
    parts.tm_min = 59;
    parts.tm_sec = 59;
    parts.tm_isdst = -1;
    time_t t1 = mktime(&parts);

    // The UTC fields of t0 read back as local standard time lie the standard
    // offset away from t0.
    tm utc;
    if (gmtime_r(&t0, &utc))
        out->bias = static_cast<int32_t>((static_cast<int64_t>(mktime(&utc)) - t0) / 60);
    if (t1 < t0)
        return;

    int d0 = daylightFlag(t0);
    time_t T1 = firstWithFlag(t0, static_cast<int64_t>(t1) - t0, d0 ? 0 : 1);
    int d1 = daylightFlag(T1);
    time_t T2 = static_cast<int64_t>(t1) - T1 < 0 ? T1 : firstWithFlag(T1, static_cast<int64_t>(t1) - T1, d1 ? 0 : 1);
    time_t start = d0 == 0 ? T1 : 0;
    time_t end = d0 != 0 ? T1 : 0;
    if (d1)
        end = T2;
    else
        start = T2;
    if (start == 0 || end == 0 || start == end)
        return;
    // The offsets just before each change: standard time before the start,
    // daylight time before the end.
    int64_t standardOffset = utcOffsetAt(static_cast<time_t>(start - 1));
    int64_t daylightOffset = utcOffsetAt(static_cast<time_t>(end - 1));
    int64_t shift = (daylightOffset - standardOffset) / 60;
    if (shift == 0 || shift < INT16_MIN || shift > INT16_MAX)
        return;
    out->daylightBias = static_cast<int32_t>(-shift);
    out->daylightDate = ruleOf(static_cast<time_t>(start + standardOffset));
    out->standardDate = ruleOf(static_cast<time_t>(end + daylightOffset));
}

// The SystemRules for a year (years since 1900), kept until asked for in
// another year.
CSTimeZone::SystemRules systemRulesFor(int tmYear)
{
    pthread_once(&g_rulesOnce, createRulesMutex);
    pthread_mutex_lock(&g_rulesMutex);
    if (g_systemRulesYear != tmYear) {
        buildSystemRules(tmYear, &g_systemRules);
        g_systemRulesYear = tmYear;
    }
    CSTimeZone::SystemRules rules = g_systemRules;
    pthread_mutex_unlock(&g_rulesMutex);
    return rules;
}

int currentTmYear()
{
    time_t now = time(nullptr);
    tm parts;
    if (!localtime_r(&now, &parts))
        return 70;
    return parts.tm_year;
}

// The weekday ordinal of a transition on a day of its month: 1 to 4, or 5
// (the last such weekday) when a week later would leave the month.
int32_t ordinalOf(const CSTimeZone::TransitionRule& rule)
{
    if (rule.day + 7 > zbDaysInMonth(rule.year, rule.month))
        return 5;
    return (rule.day - 1) / 7 + 1;
}

int64_t transitionOf(int32_t year, const CSTimeZone::TransitionRule& rule)
{
    return CSTimeZone::GetTransitionDate(year, rule.month, rule.weekday, ordinalOf(rule), rule.hour,
                                         rule.minute, rule.second, rule.millisecond);
}

// A year's rules follow from the current year's two transitions alone, not
// from whether daylight time is in force at the moment they are built.
void buildYearRules(int32_t year, CSTimeZone::YearRules* out)
{
    memset(out, 0, sizeof *out);
    CSTimeZone::SystemRules system = systemRulesFor(currentTmYear());
    if (system.daylightBias == 0)
        return;
    out->valid = 1;
    out->start = transitionOf(year, system.daylightDate);
    out->end = transitionOf(year, system.standardDate);
    out->delta = -static_cast<int64_t>(system.daylightBias) * kCSTicksPerMinute;
    int64_t delta = out->delta;
    out->startPlusDelta = out->start + delta;
    out->endMinusDelta = out->end - delta;
    if (delta > 0) {
        out->utcAmbiguousStart = out->end - 2 * delta;
        out->utcAmbiguousEnd = out->end - delta;
        out->localAmbiguousStart = out->end - delta;
        out->localAmbiguousEnd = out->end;
    } else {
        out->utcAmbiguousStart = out->start;
        out->utcAmbiguousEnd = out->start - delta;
        out->localAmbiguousStart = out->start + delta;
        out->localAmbiguousEnd = out->start;
    }
    out->utcWraps = out->endMinusDelta < out->start;
    out->localWraps = out->end < out->startPlusDelta;
}

} // namespace

CSTimeZone::CSTimeZone()
{
    // The UTC fields of now read back as local standard time give now minus
    // the standard offset.
    time_t now = time(nullptr);
    tm utc;
    int64_t g = 0;
    if (gmtime_r(&now, &utc)) {
        utc.tm_isdst = 0;
        g = static_cast<int64_t>(mktime(&utc)) - now;
    }
    m_baseOffset = -(g / 60) * kCSTicksPerMinute;
}

CSTimeZone& CSTimeZone::CurrentTimeZone()
{
    static CSTimeZone tz;
    return tz;
}

const CSTimeZone::YearRules* CSTimeZone::GetYearRules(int32_t year, YearRules* buffer)
{
    bool cached = year >= kFirstCachedYear && year <= kLastCachedYear;
    int slot = cached ? year - kFirstCachedYear : 0;
    acquireSpin();
    if (!g_cacheCleared) {
        memset(g_cacheValid, 0, sizeof g_cacheValid);
        g_cacheCleared = 1;
    }
    bool ready = cached && g_cacheValid[slot];
    releaseSpin();
    if (ready)
        return &g_cache[slot];
    if (!cached && !buffer)
        return nullptr;

    pthread_once(&g_cacheOnce, createCacheMutex);
    pthread_mutex_lock(&g_cacheMutex);
    if (cached) {
        acquireSpin();
        ready = g_cacheValid[slot];
        releaseSpin();
        if (ready) {
            pthread_mutex_unlock(&g_cacheMutex);
            return &g_cache[slot];
        }
    }
    YearRules* out = cached ? &g_cache[slot] : buffer;
    buildYearRules(year, out);
    if (cached) {
        acquireSpin();
        g_cacheValid[slot] = 1;
        releaseSpin();
    }
    pthread_mutex_unlock(&g_cacheMutex);
    return out;
}

int64_t CSTimeZone::GetDaylightDelta(CSDateTime value, const YearRules* rules)
{
    if (!rules || !rules->valid)
        return 0;
    int64_t t = value.Ticks();
    bool daylight = rules->localWraps ? (t >= rules->startPlusDelta || t < rules->end)
                                      : (t >= rules->startPlusDelta && t < rules->end);
    if (!daylight)
        return 0;
    if (t >= rules->localAmbiguousStart && t < rules->localAmbiguousEnd)
        return value.Kind() == CSDateTimeKind::LocalAmbiguousDst ? rules->delta : 0;
    return rules->delta;
}

int64_t CSTimeZone::GetUtcOffsetFromUtc(CSDateTime value, unsigned char* ambiguous) const
{
    if (ambiguous)
        *ambiguous = 0;
    YearRules buffer;
    const YearRules* rules = GetYearRules(value.GetPart(0), &buffer);
    if (!rules->valid)
        return m_baseOffset;
    int64_t u = value.Ticks() + m_baseOffset;
    bool daylight = rules->utcWraps ? (u < rules->endMinusDelta || u >= rules->start)
                                    : (u >= rules->start && u < rules->endMinusDelta);
    if (!daylight)
        return m_baseOffset;
    if (ambiguous && u >= rules->utcAmbiguousStart && u < rules->utcAmbiguousEnd)
        *ambiguous = 1;
    return m_baseOffset + rules->delta;
}

int64_t CSTimeZone::GetUtcOffset(CSDateTime value) const
{
    if (value.Kind() == CSDateTimeKind::Utc)
        return 0;
    YearRules buffer;
    return m_baseOffset + GetDaylightDelta(value, GetYearRules(value.GetPart(0), &buffer));
}

int64_t CSTimeZone::GetTransitionDate(int32_t year, int32_t month, int32_t weekday, int32_t ordinal,
                                      int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
{
    // Absurd fields saturate rather than overflow; the rules this is called
    // with come from the C library and stay far inside the range.
    int64_t seconds = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    int64_t timeOfDay = saturatingAdd(saturatingMul(seconds, kCSTicksPerSecond),
                                      static_cast<int64_t>(millisecond) * kCSTicksPerMillisecond);
    if (month < 1)
        month = 1;
    if (month > 12)
        month = 12;
    int64_t days;
    if (ordinal > 4) {
        int32_t last = zbDaysInMonth(year, month);
        int64_t t = saturatingAdd(saturatingMul(zbDayNumberFromYMD(year, month, last), kCSTicksPerDay), timeOfDay);
        days = (sundayBasedWeekday(t) - weekday) % 7;
        if (days < 0)
            days += 7;
        return days > 0 ? saturatingAdd(t, -days * kCSTicksPerDay) : t;
    }
    int64_t t = saturatingAdd(saturatingMul(zbDayNumberFromYMD(year, month, 1), kCSTicksPerDay), timeOfDay);
    days = (weekday - sundayBasedWeekday(t)) % 7;
    if (days < 0)
        days += 7;
    days += 7 * (static_cast<int64_t>(ordinal) - 1);
    return days > 0 ? saturatingAdd(t, saturatingMul(days, kCSTicksPerDay)) : t;
}

void CSTimeZone::GetSystemRules(SystemRules* out)
{
    *out = systemRulesFor(currentTmYear());
}

CSDateTime CSDateTime::ToLocalTime() const
{
    CSDateTimeKind kind = Kind();
    if (kind == CSDateTimeKind::Local || kind == CSDateTimeKind::LocalAmbiguousDst)
        return *this;
    unsigned char ambiguous = 0;
    int64_t offset = CSTimeZone::CurrentTimeZone().GetUtcOffsetFromUtc(*this, &ambiguous);
    // Near either end of the calendar the shifted value stays at that end.
    return CSDateTime(clampTicks(Ticks() + offset),
                      ambiguous ? CSDateTimeKind::LocalAmbiguousDst : CSDateTimeKind::Local);
}

CSDateTime CSDateTime::ToUniversalTime() const
{
    if (Kind() == CSDateTimeKind::Utc)
        return *this;
    int64_t offset = CSTimeZone::CurrentTimeZone().GetUtcOffset(*this);
    return CSDateTime(clampTicks(Ticks() - offset), CSDateTimeKind::Utc);
}
