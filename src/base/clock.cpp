// Clock and calendar time, and starting a thread with a start handshake.
#include "base/clock.h"

#include "base/zbx.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

namespace {

int64_t startTimeMs()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + (now.tv_usec + 500) / 1000;
}

// The reentrant forms keep the split away from the C library's shared
// buffers, which the local time zone uses under its own lock.
void storeParts(const tm& t, int32_t* year, int32_t* month, int32_t* day,
                int32_t* hour, int32_t* minute, int32_t* second)
{
    if (year)
        *year = t.tm_year + 1900;
    if (month)
        *month = t.tm_mon + 1;
    if (day)
        *day = t.tm_mday;
    if (hour)
        *hour = t.tm_hour;
    if (minute)
        *minute = t.tm_min;
    if (second)
        *second = t.tm_sec;
}

} // namespace

int64_t zbStartTimeMs = startTimeMs();

double zbGetTimeSeconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

int64_t zbGetTime()
{
    return static_cast<int64_t>(time(nullptr));
}

void zbGetLocalTimeParts(int32_t* year, int32_t* month, int32_t* day,
                         int32_t* hour, int32_t* minute, int32_t* second)
{
    time_t now = time(nullptr);
    tm t;
    if (!localtime_r(&now, &t))
        memset(&t, 0, sizeof t);
    storeParts(t, year, month, day, hour, minute, second);
}

void zbGetUTCTimeParts(int32_t* year, int32_t* month, int32_t* day,
                       int32_t* hour, int32_t* minute, int32_t* second)
{
    zbSplitUTCTime(zbGetTime(), year, month, day, hour, minute, second);
}

void zbSplitUTCTime(int64_t time, int32_t* year, int32_t* month, int32_t* day,
                    int32_t* hour, int32_t* minute, int32_t* second)
{
    time_t value = static_cast<time_t>(time);
    tm t;
    if (!gmtime_r(&value, &t))
        memset(&t, 0, sizeof t);
    storeParts(t, year, month, day, hour, minute, second);
}

int64_t zbMakeTime(int32_t year, int32_t month, int32_t day,
                   int32_t hour, int32_t minute, int32_t second)
{
    // Year and month are offset before they go into the broken-down time; a
    // value whose offset leaves int cannot be represented.
    int64_t tmYear = static_cast<int64_t>(year) - 1900;
    int64_t tmMonth = static_cast<int64_t>(month) - 1;
    if (tmYear < INT_MIN || tmMonth < INT_MIN)
        return -1;
    tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = static_cast<int>(tmYear);
    t.tm_mon = static_cast<int>(tmMonth);
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

int64_t zbHighResTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {

void releaseStart(zbx_thread_start* start)
{
    if (__atomic_sub_fetch(&start->references, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    pthread_mutex_destroy(&start->mutex);
    pthread_cond_destroy(&start->cond);
    free(start);
}

void* threadMain(void* record)
{
    zbx_thread_start* start = static_cast<zbx_thread_start*>(record);
    // The entry is read here, before the thread reports: a successful report
    // clears it.
    zbx_thread_entry entry = start->entry;
    void* result = entry(start, start->argument);
    releaseStart(start);
    return result;
}

} // namespace

bool zbx_thread_create(zbx_thread_entry entry, void* argument, pthread_t* thread)
{
    pthread_t local;
    pthread_t* id = thread ? thread : &local;
    *id = 0;
    if (!entry)
        return false;

    // The record is shared by the creator and the thread, each holding one
    // reference, so that a report arriving after the creator gave up and
    // returned still meets a live mutex and condition variable. Whichever
    // thread lets go last releases it, so it comes from the C library and
    // not through the hooks: in per-thread allocator mode the two threads
    // allocate from different places.
    zbx_thread_start* start = static_cast<zbx_thread_start*>(malloc(sizeof(zbx_thread_start)));
    if (!start)
        return false;
    start->entry = entry;
    start->argument = argument;
    pthread_mutex_init(&start->mutex, nullptr);
    pthread_cond_init(&start->cond, nullptr);
    start->reported = 0;
    start->references = 2;
    pthread_mutex_lock(&start->mutex);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    bool created = pthread_create(id, &attributes, threadMain, start) == 0;
    pthread_attr_destroy(&attributes);

    bool started = false;
    if (created) {
        timeval now;
        gettimeofday(&now, nullptr);
        timespec deadline;
        deadline.tv_sec = now.tv_sec + 2;
        deadline.tv_nsec = static_cast<long>(now.tv_usec) * 1000;
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000;
        }
        // A wake-up without a report is spurious: wait again until the
        // deadline.
        while (!start->reported) {
            if (pthread_cond_timedwait(&start->cond, &start->mutex, &deadline) == ETIMEDOUT)
                break;
        }
        started = start->reported && !start->entry;
    } else {
        // The thread never ran: its reference is released here.
        __atomic_sub_fetch(&start->references, 1, __ATOMIC_ACQ_REL);
    }
    if (!started)
        *id = 0;
    pthread_mutex_unlock(&start->mutex);
    releaseStart(start);
    return started;
}

void zbx_thread_started(zbx_thread_start* start, int started)
{
    // Marked under the mutex, which the creator holds except while it waits:
    // the report can only land while the creator waits or after it gave up.
    pthread_mutex_lock(&start->mutex);
    if (started)
        start->entry = nullptr;
    start->reported = 1;
    pthread_cond_signal(&start->cond);
    pthread_mutex_unlock(&start->mutex);
}

int zbx_cpu_count()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 && count <= INT_MAX ? static_cast<int>(count) : 0;
}
