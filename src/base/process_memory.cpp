// The memory a process can have: its own limits, its control group's and
// the machine's. Read once at start-up to bound the allocation hooks, so
// that a chart too large for the process fails as memory running out,
// soon, instead of taking the machine's memory until something else fails.
// And the memory it holds: its resident set, which the chart budget reads
// as its work goes on.
#include "base/zbx.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// The smaller of a limit found so far (0: none) and another.
void keepSmaller(uint64_t* limit, uint64_t bytes)
{
    if (bytes > 0 && (*limit == 0 || bytes < *limit))
        *limit = bytes;
}

// A soft resource limit, 0 when there is none.
uint64_t resourceLimit(int resource)
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return uint64_t(limit.rlim_cur);
}

// The number at the start of a file ("max" and anything unreadable: 0).
uint64_t numberInFile(char const* path)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return 0;
    uint64_t value = 0;
    if (fscanf(file, "%" SCNu64, &value) != 1)
        value = 0;
    fclose(file);
    return value;
}

// The memory limit of the process's control group: the unified hierarchy's
// memory.max, or the memory controller's memory.limit_in_bytes of the
// older one; 0 when there is none (an unlimited group reads as a huge
// number, which the other limits undercut).
uint64_t groupLimit()
{
    FILE* file = fopen("/proc/self/cgroup", "r");
    if (!file)
        return 0;
    uint64_t limit = 0;
    char line[1024];
    char path[1200];
    while (fgets(line, sizeof line, file)) {
        line[strcspn(line, "\n")] = 0;
        char const* group = nullptr;
        char const* leaf = nullptr;
        if (strncmp(line, "0::", 3) == 0) {
            group = line + 3;
            leaf = "/sys/fs/cgroup%s/memory.max";
        } else {
            char const* controllers = strchr(line, ':');
            char const* end = controllers ? strchr(controllers + 1, ':') : nullptr;
            if (end && size_t(end - controllers - 1) == strlen("memory")
                && strncmp(controllers + 1, "memory", 6) == 0) {
                group = end + 1;
                leaf = "/sys/fs/cgroup/memory%s/memory.limit_in_bytes";
            }
        }
        if (!group)
            continue;
        snprintf(path, sizeof path, leaf, strcmp(group, "/") == 0 ? "" : group);
        keepSmaller(&limit, numberInFile(path));
    }
    fclose(file);
    return limit;
}

// The memory the machine can give without swapping now: MemAvailable of
// /proc/meminfo, else the physical memory.
uint64_t machineMemory()
{
    FILE* file = fopen("/proc/meminfo", "r");
    uint64_t available = 0;
    if (file) {
        char line[256];
        while (fgets(line, sizeof line, file)) {
            uint64_t kilobytes = 0;
            if (sscanf(line, "MemAvailable: %" SCNu64, &kilobytes) == 1) {
                available = kilobytes * 1024;
                break;
            }
        }
        fclose(file);
    }
    if (available > 0)
        return available;
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

} // namespace

uint64_t zbx_process_memory()
{
    uint64_t limit = 0;
    keepSmaller(&limit, resourceLimit(RLIMIT_AS));
    keepSmaller(&limit, resourceLimit(RLIMIT_DATA));
    keepSmaller(&limit, groupLimit());
    keepSmaller(&limit, machineMemory());
    return limit;
}

namespace {

// The descriptor of /proc/self/statm, opened at the first reading and kept:
// an open per reading would cost three system calls. A forked child's
// descriptor would still name its parent, so a fork forgets it (the child
// closes it and opens its own at its first reading). -1: not open; -2:
// cannot be opened, not tried again.
int g_statm = -1;

void forgetStatmInChild()
{
    if (g_statm >= 0)
        close(g_statm);
    g_statm = -1;
}

} // namespace

uint64_t zbx_resident_memory()
{
    if (g_statm == -2)
        return 0;
    if (g_statm == -1) {
        static bool const watched = pthread_atfork(nullptr, nullptr, forgetStatmInChild) == 0;
        if (!watched) {
            g_statm = -2;
            return 0;
        }
        g_statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (g_statm < 0) {
            // Out of descriptors now need not mean for ever.
            bool lasting = errno != EMFILE && errno != ENFILE;
            g_statm = lasting ? -2 : -1;
            return 0;
        }
    }
    // "size resident shared text lib data dt", in pages.
    char text[128];
    ssize_t length = pread(g_statm, text, sizeof text - 1, 0);
    if (length <= 0)
        return 0;
    text[length] = 0;
    char const* p = strchr(text, ' ');
    if (!p)
        return 0;
    uint64_t pages = 0;
    for (++p; *p >= '0' && *p <= '9'; ++p)
        pages = pages * 10 + uint64_t(*p - '0');
    static long const pageSize = sysconf(_SC_PAGESIZE);
    return pageSize > 0 ? pages * uint64_t(pageSize) : 0;
}
