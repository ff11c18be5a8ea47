/*
 * Checks the process-wide setup of the player: a 256 by 256 table of rounded, capped distances,
 * nested enter and leave calls, the clock and the sleep. The table pointer and the main thread are
 * globals shared by the tests here. The tests that tear the setup down therefore initialise it
 * again before they end. The table is checked twice, by hand-picked entries and in full against
 * integer arithmetic done in Python.
 */
#include "player/model/player_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "support/python_run.h"

namespace {

TEST(PlayerSetup, DistanceTableEntries)
{
    ASSERT_EQ(zfInitialize(), 1);
    ASSERT_NE(zfDistanceTable, nullptr);
    struct Case {
        int a;
        int b;
        int distance;
    } const cases[] = {
        {0, 0, 0}, {3, 4, 5}, {4, 3, 5}, {1, 1, 1}, {1, 2, 2}, {8, 64, 64}, {9, 64, 65}, {180, 180, 255}, {255, 255, 255},
    };
    // The index is a * 256 + b. For 180, 180 the root is 254.56, which rounds to 255; for 255, 255
    // it is 360.6, which is capped at 255.
    for (Case const& c : cases)
        EXPECT_EQ(zfDistanceTable[c.a * 256 + c.b], c.distance) << c.a << ", " << c.b;
}

TEST(PlayerSetup, DistanceTableMatchesIntegerSquareRoots)
{
    ASSERT_EQ(zfInitialize(), 1);
    // The nearest integer to sqrt(n) is floor(sqrt(n) + 1/2), which is
    // (isqrt(4n) + 1) // 2 in integers.
    std::string program =
        "import math\n"
        "out = []\n"
        "for a in range(256):\n"
        "    for b in range(256):\n"
        "        out.append('%02x' % min(255, (math.isqrt(4 * (a * a + b * b)) + 1) // 2))\n"
        "print(''.join(out), end='')\n";
    std::string expected;
    ASSERT_TRUE(zbRunPython(program, "", &expected));
    ASSERT_EQ(expected.size(), size_t(65536 * 2));
    std::string actual;
    char hex[3];
    for (int i = 0; i < 65536; ++i) {
        snprintf(hex, sizeof hex, "%02x", zfDistanceTable[i]);
        actual += hex;
    }
    // Comparing two digits at a time lets a failure name the pair a, b instead of printing both
    // long strings.
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(actual.substr(size_t(i) * 2, 2), expected.substr(size_t(i) * 2, 2)) << (i >> 8) << ", " << (i & 255);
}

TEST(PlayerSetup, TerminateClearsTheTable)
{
    zfInitialize();
    uint8_t const* table = zfDistanceTable;
    zfTerminate();
    EXPECT_EQ(zfDistanceTable, nullptr);
    zfInitialize();
    // Initialising again must give the same address as before.
    EXPECT_EQ(zfDistanceTable, table);
}

TEST(PlayerSetup, EnterAndLeaveNest)
{
    zfTerminate();
    zfLeave(); // not entered: nothing
    EXPECT_EQ(zfDistanceTable, nullptr);
    EXPECT_EQ(zfEnter(), 1);
    EXPECT_NE(zfDistanceTable, nullptr);
    EXPECT_TRUE(pthread_equal(zfMainThread, pthread_self()));
    EXPECT_EQ(zfEnter(), 1);
    zfLeave();
    EXPECT_NE(zfDistanceTable, nullptr); // still entered once
    zfLeave();
    EXPECT_EQ(zfDistanceTable, nullptr);
    EXPECT_EQ(zfMainThread, pthread_t());
    // One leave too many must be harmless, just as the leave before the first enter was.
    zfLeave();
    EXPECT_EQ(zfDistanceTable, nullptr);
    zfInitialize();
}

TEST(PlayerSetup, TimeIsWallClockSeconds)
{
    double before = double(time(nullptr));
    double now = zfGetTime();
    // time() drops the fraction, so the clock may already be almost a second past before; the
    // limit of 2 leaves room for that.
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 2.0);
}

TEST(PlayerSetup, SleepWaitsOnlyForPositiveSeconds)
{
    // NAN is in the list because it fails every ordered comparison, so it must count as not
    // positive.
    float const nothing[] = {0.0f, -1.0f, NAN, -INFINITY};
    for (float s : nothing) {
        double start = zfGetTime();
        zfSleep(s);
        EXPECT_LT(zfGetTime() - start, 0.05) << s;
    }
    double start = zfGetTime();
    zfSleep(0.25f);
    double slept = zfGetTime() - start;
    EXPECT_GE(slept, 0.25);
    EXPECT_LT(slept, 2.0);
    start = zfGetTime();
    zfSleep(1.125f); // a whole second and a fraction
    slept = zfGetTime() - start;
    EXPECT_GE(slept, 1.125);
    EXPECT_LT(slept, 3.0);
}

} // namespace
