// Test helper: the process's CPU time, user and system, of every thread,
// in seconds; two readings bound what the work between them took.
#ifndef KLV_TESTS_SUPPORT_CPU_TIME_H
#define KLV_TESTS_SUPPORT_CPU_TIME_H

#include <ctime>

inline double zbCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

#endif
