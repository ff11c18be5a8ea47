#include "player/model/player_setup.h"

#include "base/double_convert.h"

#include <cerrno>
#include <ctime>
#include <sys/time.h>

uint8_t const* zfDistanceTable = nullptr;
pthread_t zfMainThread = pthread_t();

namespace {

// The nearest integer to sqrt(a² + b²) for a and b of 0 to 255, held to
// 255, row a after row a: q = floor(sqrt(n)) rises by one when n lies above
// q² + q, that is at or above (q + 1/2)²; an integer n never equals that
// square, so there is no tie. Each row walks its roots upward. The table is
// made by the compiler: a process that draws no radial fill never pays for
// it, and one that does reads it from the program's own pages.
struct DistanceTable {
    uint8_t values[65536];
};

constexpr DistanceTable makeDistances()
{
    DistanceTable table{};
    for (int a = 0; a < 256; ++a) {
        int q = 0;
        for (int b = 0; b < 256; ++b) {
            int n = a * a + b * b;
            while ((q + 1) * (q + 1) <= n)
                ++q;
            int root = n > q * q + q ? q + 1 : q;
            table.values[a * 256 + b] = static_cast<uint8_t>(root > 255 ? 255 : root);
        }
    }
    return table;
}

constexpr DistanceTable kDistances = makeDistances();
int g_entries = 0;

uint8_t const* distanceTable()
{
    return kDistances.values;
}

} // namespace

int zfInitialize()
{
    zfDistanceTable = distanceTable();
    return 1;
}

void zfTerminate()
{
    zfDistanceTable = nullptr;
}

int zfEnter()
{
    if (g_entries <= 0) {
        zfMainThread = pthread_self();
        zfDistanceTable = distanceTable();
        g_entries = 1;
    } else {
        ++g_entries;
    }
    return 1;
}

void zfLeave()
{
    if (g_entries <= 0)
        return;
    if (--g_entries == 0) {
        zfDistanceTable = nullptr;
        zfMainThread = pthread_t();
    }
}

double zfGetTime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return double(now.tv_usec) / 1e6 + double(now.tv_sec);
}

void zfSleep(float seconds)
{
    // NaN fails this test too.
    if (!(seconds > 0.0f))
        return;
    double whole = double(zbDoubleTo<int64_t>(seconds));
    double fraction = double(seconds) - whole;
    timespec wait;
    wait.tv_sec = zbDoubleTo<time_t>(whole);
    wait.tv_nsec = fraction > 0.0 ? long(zbDoubleToInt(fraction * 1000000.0)) * 1000 : 0;
    // A signal cuts the sleep short; the rest is slept.
    timespec rest;
    while (nanosleep(&wait, &rest) != 0 && errno == EINTR)
        wait = rest;
}
