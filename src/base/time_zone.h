// The local time zone: converts CSDateTime values between UTC and local time.
// The zone learns its daylight-saving rule from the transitions of the
// current calendar year (as the C library's localtime reports them) and
// projects that rule onto any year; the rules of 1970 to 2050 are built once
// per process and cached, and the cache may be read from several threads.
// Zones whose changes are not an n-th or last weekday of a month, or whose
// rules differ from year to year, are approximated (see time_zone.cpp).
#ifndef KLV_BASE_TIME_ZONE_H
#define KLV_BASE_TIME_ZONE_H

#include "base/date_time.h"

#include <cstdint>

class CSTimeZone {
public:
    // A transition of the current year as a rule; all 0 when there is none.
    struct TransitionRule {
        int16_t year;         // full year
        int16_t month;        // 1-12
        int16_t weekday;      // 0 = Sunday ... 6 = Saturday
        int16_t day;          // day of the month of the current year's transition
        int16_t hour;
        int16_t minute;
        int16_t second;
        int16_t millisecond;  // always 0
    };

    // The zone's rule as found for the current year.
    struct SystemRules {
        int32_t bias;                  // minutes, UTC minus local standard time
        TransitionRule standardDate;   // daylight time ends, in daylight wall-clock time
        int32_t standardBias;          // minutes, always 0
        TransitionRule daylightDate;   // daylight time begins, in standard wall-clock time
        // Minutes, standard minus daylight offset when the year has two
        // transitions (-60 for clocks an hour ahead; +60 where daylight time
        // is an hour behind, as in Europe/Dublin's winter), else 0.
        int32_t daylightBias;
    };

    // The daylight rules of one year. Date-times are local wall-clock tick
    // counts without kind bits; when valid is 0 only delta, start and end are
    // set (to 0).
    struct YearRules {
        unsigned char valid;          // the year has a daylight-saving period
        int64_t delta;                // ticks, daylight minus standard offset (may be negative)
        int64_t start;                // daylight time begins, standard wall-clock time
        int64_t end;                  // daylight time ends, daylight wall-clock time
        int64_t startPlusDelta;       // start + delta
        int64_t endMinusDelta;        // end - delta
        int64_t utcAmbiguousStart;    // the repeated hour in standard wall-clock time
        int64_t utcAmbiguousEnd;
        int64_t localAmbiguousStart;  // the repeated hour in daylight wall-clock time
        int64_t localAmbiguousEnd;
        unsigned char utcWraps;       // endMinusDelta < start: the period runs over the year end
        unsigned char localWraps;     // end < startPlusDelta
    };

    // The process-wide zone, made on first use; its base offset is fixed from
    // then on.
    static CSTimeZone& CurrentTimeZone();

    // Ticks, the standard-time offset of local time from UTC (positive east
    // of Greenwich).
    int64_t GetBaseOffset() const { return m_baseOffset; }

    // The rules of a calendar year. For 1970 to 2050 a cache entry that stays
    // valid and unchanged for the life of the process; for other years the
    // record is built into buffer and buffer is returned (null when buffer
    // is null).
    static const YearRules* GetYearRules(int32_t year, YearRules* buffer);
    // The daylight delta (0 or rules->delta) that applies to a local value;
    // in the repeated hour only a value of kind LocalAmbiguousDst gets it.
    // Null rules give 0.
    static int64_t GetDaylightDelta(CSDateTime value, const YearRules* rules);
    // The offset in ticks to add to a UTC value to get local time; *ambiguous
    // becomes 1 when the local result lies in the repeated hour, else 0
    // (skipped when ambiguous is null).
    int64_t GetUtcOffsetFromUtc(CSDateTime value, unsigned char* ambiguous) const;
    // The offset in ticks of a local value from UTC: 0 for kind Utc, else the
    // base offset plus the daylight delta of its year's rules.
    int64_t GetUtcOffset(CSDateTime value) const;
    // Local tick count (no kind bits) of the transition a rule describes in a
    // year: the ordinal-th (1-4) such weekday of the month, above 4 the last
    // one, at the time of day given.
    static int64_t GetTransitionDate(int32_t year, int32_t month, int32_t weekday, int32_t ordinal,
                                     int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
    // The SystemRules of the current year, rebuilt when the year changed.
    static void GetSystemRules(SystemRules* out);

private:
    CSTimeZone();
    CSTimeZone(const CSTimeZone&) = delete;
    CSTimeZone& operator=(const CSTimeZone&) = delete;

    int64_t m_baseOffset;
};

#endif
