// Wall-clock and calendar time over the C library, the process start time and
// the monotonic high-resolution clock. Time values are seconds since
// 1970-01-01 00:00 UTC; calendar parts come through optional out-pointers in
// the order year (full), month 1-12, day 1-31, hour 0-23, minute 0-59,
// second 0-60, a null pointer skipping its part.
#ifndef KLV_BASE_CLOCK_H
#define KLV_BASE_CLOCK_H

#include <cstdint>

// Wall-clock time at start-up in milliseconds since 1970, set before the
// program entry runs.
extern int64_t zbStartTimeMs;

// Current time in seconds with microsecond resolution.
double zbGetTimeSeconds();
// Current time in whole seconds.
int64_t zbGetTime();
// The current time split in local time.
void zbGetLocalTimeParts(int32_t* year, int32_t* month, int32_t* day,
                         int32_t* hour, int32_t* minute, int32_t* second);
// The current time split in UTC.
void zbGetUTCTimeParts(int32_t* year, int32_t* month, int32_t* day,
                       int32_t* hour, int32_t* minute, int32_t* second);
// A time split in UTC; a time the C library cannot split gives year 1900,
// month 1, day 0 and zero hour, minute and second.
void zbSplitUTCTime(int64_t time, int32_t* year, int32_t* month, int32_t* day,
                    int32_t* hour, int32_t* minute, int32_t* second);
// Seconds of a local wall-clock time, daylight saving decided by the C
// library (times before 1970 give negative seconds); -1 when it cannot be
// represented.
int64_t zbMakeTime(int32_t year, int32_t month, int32_t day,
                   int32_t hour, int32_t minute, int32_t second);
// Nanoseconds of the monotonic clock: seeds, unique names and timing.
int64_t zbHighResTime();

#endif
