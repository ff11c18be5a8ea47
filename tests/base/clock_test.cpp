#include "base/clock.h"
#include "base/zbx.h"

#include "support/fresh_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

namespace {

bool setZone(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
    return true;
}

// zbMakeTime in a zone at UTC without daylight saving.
bool makeTimeAtUtc()
{
    setZone("UTC");
    struct Case {
        int32_t year, month, day, hour, minute, second;
        int64_t expected;
    } const cases[] = {
        {1970, 1, 1, 0, 0, 0, 0},
        {1970, 1, 2, 0, 0, 0, 86400},
        {2000, 1, 1, 0, 0, 0, 946684800},
        {2038, 1, 19, 3, 14, 8, 2147483648LL},  // past the 32-bit limit
        {1970, 1, 1, 0, 0, 59, 59},
        {1970, 13, 1, 0, 0, 0, 365 * 86400},     // the C library normalises
        {1969, 12, 31, 0, 0, 0, -86400},         // before 1970: negative seconds
        {-2147483647 - 1, 1, 1, 0, 0, 0, -1},    // year cannot be offset
    };
    bool ok = true;
    for (const Case& c : cases) {
        int64_t got = zbMakeTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
        if (got != c.expected) {
            fprintf(stderr, "%d-%d-%d: %lld, expected %lld\n", c.year, c.month, c.day,
                    static_cast<long long>(got), static_cast<long long>(c.expected));
            ok = false;
        }
    }
    return ok;
}

bool makeTimeAtBerlin()
{
    setZone("Europe/Berlin");
    // Daylight saving is left to the C library: +2 h in July, +1 h in January.
    return zbMakeTime(2024, 7, 1, 12, 0, 0) == 1719828000 && zbMakeTime(2024, 1, 15, 12, 0, 0) == 1705316400;
}

bool localPartsAtUtcMatchUtcParts()
{
    setZone("UTC");
    for (int attempt = 0; attempt < 5; ++attempt) {
        int32_t l[6], u[6];
        zbGetLocalTimeParts(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5]);
        zbGetUTCTimeParts(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5]);
        bool same = true;
        for (int i = 0; i < 6; ++i)
            same = same && l[i] == u[i];
        if (same)
            return true;  // else a second boundary fell between the calls
    }
    return false;
}

} // namespace

// time() reads the kernel's coarse clock, which a loaded machine may update
// late; the fine clock of zbGetTimeSeconds then runs ahead of it for a
// moment. A reading that disagrees is taken again: a function that reads
// the wrong clock disagrees every time.
TEST(Clock, CurrentTimeAgrees)
{
    int64_t before = 0, whole = 0, after = 0;
    double seconds = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        before = static_cast<int64_t>(time(nullptr));
        seconds = zbGetTimeSeconds();
        whole = zbGetTime();
        after = static_cast<int64_t>(time(nullptr));
        if (whole >= before && whole <= after && seconds >= static_cast<double>(before) - 1.0
            && seconds <= static_cast<double>(after) + 1.0)
            break;
        usleep(200000);
    }
    EXPECT_GE(whole, before);
    EXPECT_LE(whole, after);
    EXPECT_GE(seconds, static_cast<double>(before) - 1.0);
    EXPECT_LE(seconds, static_cast<double>(after) + 1.0);
    // The start time was taken before any test ran, in milliseconds.
    EXPECT_GT(zbStartTimeMs, int64_t(1600000000) * 1000);
    EXPECT_LE(zbStartTimeMs, static_cast<int64_t>(seconds * 1000.0) + 1);
}

TEST(Clock, HighResTimeIsMonotonicNanoseconds)
{
    int64_t a = zbHighResTime();
    usleep(2000);
    int64_t b = zbHighResTime();
    EXPECT_GE(b - a, 2000000);
    EXPECT_LT(b - a, 2000000000);
}

TEST(Clock, SplitUTCTime)
{
    struct Case {
        int64_t time;
        int32_t year, month, day, hour, minute, second;
    } const cases[] = {
        {0, 1970, 1, 1, 0, 0, 0},
        {951782400, 2000, 2, 29, 0, 0, 0},
        {1709251199, 2024, 2, 29, 23, 59, 59},
        {-1, 1969, 12, 31, 23, 59, 59},
        {4102444800LL, 2100, 1, 1, 0, 0, 0},  // past the 32-bit limit
        // Beyond what the C library can split: the zeroed broken-down time.
        {INT64_MAX, 1900, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        int32_t p[6] = {-1, -1, -1, -1, -1, -1};
        zbSplitUTCTime(c.time, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
        EXPECT_EQ(p[0], c.year);
        EXPECT_EQ(p[1], c.month);
        EXPECT_EQ(p[2], c.day);
        EXPECT_EQ(p[3], c.hour);
        EXPECT_EQ(p[4], c.minute);
        EXPECT_EQ(p[5], c.second);
    }
    // Only the asked-for parts are stored.
    int32_t month = -1, minute = -1;
    zbSplitUTCTime(0, nullptr, &month, nullptr, nullptr, &minute, nullptr);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(minute, 0);
}

TEST(Clock, CurrentPartsWithNullPointers)
{
    zbGetLocalTimeParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    zbGetUTCTimeParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    int32_t year = 0;
    zbGetUTCTimeParts(&year, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_GE(year, 2024);
}

TEST(Clock, LocalPartsAtUtc)
{
    KLV_EXPECT_IN_FRESH_PROCESS(localPartsAtUtcMatchUtcParts());
}

TEST(Clock, MakeTimeAtUtc)
{
    KLV_EXPECT_IN_FRESH_PROCESS(makeTimeAtUtc());
}

TEST(Clock, MakeTimeLeavesDaylightSavingToTheLibrary)
{
    KLV_EXPECT_IN_FRESH_PROCESS(makeTimeAtBerlin());
}

TEST(Clock, CpuCount)
{
    EXPECT_GE(zbx_cpu_count(), 1);
}

namespace {

std::atomic<int> g_ran{0};
std::atomic<int> g_release{0};
std::atomic<int> g_reported{0};
pthread_t g_self;

void* reportingEntry(zbx_thread_start* start, void* argument)
{
    g_self = pthread_self();
    zbx_thread_started(start, 1);
    g_ran = 1;
    return argument;
}

void* refusingEntry(zbx_thread_start* start, void*)
{
    g_self = pthread_self();
    zbx_thread_started(start, 0);
    return nullptr;
}

// Reports only when the test releases it, after its creator gave up.
void* lateEntry(zbx_thread_start* start, void*)
{
    g_self = pthread_self();
    while (!g_release)
        usleep(1000);
    zbx_thread_started(start, 1);
    g_reported = 1;
    return nullptr;
}

// Wakes its creator without a report, then reports.
void* wakingEntry(zbx_thread_start* start, void*)
{
    pthread_mutex_lock(&start->mutex);
    pthread_cond_broadcast(&start->cond);
    pthread_mutex_unlock(&start->mutex);
    usleep(20000);
    zbx_thread_started(start, 1);
    return nullptr;
}

double secondsSince(const timeval& start)
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_usec - start.tv_usec) / 1e6;
}

} // namespace

TEST(ThreadCreate, StartsAndReports)
{
    int value = 7;
    pthread_t id = 0;
    ASSERT_TRUE(zbx_thread_create(reportingEntry, &value, &id));
    ASSERT_NE(id, pthread_t(0));
    void* result = nullptr;
    ASSERT_EQ(pthread_join(id, &result), 0);  // joinable
    EXPECT_EQ(result, &value);
    EXPECT_EQ(g_ran.load(), 1);

    // Without an id pointer.
    EXPECT_TRUE(zbx_thread_create(reportingEntry, nullptr, nullptr));
    EXPECT_EQ(pthread_join(g_self, nullptr), 0);
}

TEST(ThreadCreate, NullEntry)
{
    pthread_t id = pthread_self();
    EXPECT_FALSE(zbx_thread_create(nullptr, nullptr, &id));
    EXPECT_EQ(id, pthread_t(0));
    EXPECT_FALSE(zbx_thread_create(nullptr, nullptr, nullptr));
}

TEST(ThreadCreate, ReportWithZeroFlagFails)
{
    timeval begin;
    gettimeofday(&begin, nullptr);
    pthread_t id = pthread_self();
    EXPECT_FALSE(zbx_thread_create(refusingEntry, nullptr, &id));
    EXPECT_EQ(id, pthread_t(0));
    EXPECT_LT(secondsSince(begin), 1.5);  // the report ended the wait
    // The thread that refused still ran and is joinable.
    EXPECT_EQ(pthread_join(g_self, nullptr), 0);
}

TEST(ThreadCreate, WakeUpWithoutReportKeepsWaiting)
{
    pthread_t id = 0;
    ASSERT_TRUE(zbx_thread_create(wakingEntry, nullptr, &id));
    EXPECT_EQ(pthread_join(id, nullptr), 0);
}

TEST(ThreadCreate, ThreadThatReportsTooLate)
{
    timeval begin;
    gettimeofday(&begin, nullptr);
    pthread_t id = pthread_self();
    EXPECT_FALSE(zbx_thread_create(lateEntry, nullptr, &id));
    double waited = secondsSince(begin);
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(id, pthread_t(0));
    // The thread keeps running; its report now meets a handshake whose
    // creator has returned.
    g_release = 1;
    EXPECT_EQ(pthread_join(g_self, nullptr), 0);
    EXPECT_EQ(g_reported.load(), 1);
}
