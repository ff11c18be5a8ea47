/*
 * Pins how a gradient reduces to one average colour and how it answers questions about opacity,
 * greyness and similarity. A gradient is a fixed array of stops plus a count of those in use. The
 * tests fill both directly, through a small builder or by hand where the count and the stops are
 * meant to disagree.
 */
#include "scene/gradient.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Stops are listed as red, green, blue, alpha and position, and land in the order given. The list
// must hold at most kMaxStops of them.
FGGradient make(std::initializer_list<FGGradient::Stop> stops)
{
    FGGradient g;
    for (FGGradient::Stop const& s : stops)
        g.stops[g.count++] = s;
    return g;
}

TEST(FGGradient, AverageColor)
{
    struct Case {
        const char* what;
        FGGradient gradient;
        FGGradient::Color average;
    };
    // The count stays 0 although the first stop is filled in, and the average is still that stop's
    // colour. A negative count gives all zeros instead.
    FGGradient noStops;
    noStops.stops[0] = {10, 20, 30, 40, 77};
    FGGradient negative = make({{10, 20, 30, 40, 0}});
    negative.count = -1;
    const Case cases[] = {
        // Each sum is 255 * 255 / 2 truncated; divided by 255 it truncates to 127.
        {"black to white", make({{0, 0, 0, 255, 0}, {255, 255, 255, 255, 255}}), {127, 127, 127, 255}},
        {"one stop", make({{1, 2, 3, 4, 128}}), {1, 2, 3, 4}},
        // Red holds at full weight from 0 to its stop at 100.
        {"first stop late", make({{255, 0, 0, 255, 100}, {0, 0, 255, 255, 200}}), {150, 0, 105, 255}},
        // No width between the two stops at 128: the colour after the edge is white.
        {"hard edge",
         make({{0, 0, 0, 255, 0}, {0, 0, 0, 255, 128}, {255, 255, 255, 255, 128}, {255, 255, 255, 255, 255}}),
         {127, 127, 127, 255}},
        {"no stops", noStops, {10, 20, 30, 40}},
        {"negative count", negative, {0, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        // For the late first stop red sums to 255 * 100 + 255 * 100 / 2 = 38250, and 38250 / 255 =
        // 150. Blue sums to 12750 + 255 * 55 = 26775, which gives 105.
        FGGradient::Color got = c.gradient.getAverageColor();
        EXPECT_EQ(got.red, c.average.red) << c.what;
        EXPECT_EQ(got.green, c.average.green) << c.what;
        EXPECT_EQ(got.blue, c.average.blue) << c.what;
        EXPECT_EQ(got.alpha, c.average.alpha) << c.what;
    }
}

TEST(FGGradient, CountBeyondTheStopsReadsOnlyTheStops)
{
    FGGradient g;
    for (int i = 0; i < FGGradient::kMaxStops; ++i)
        g.stops[i] = {100, 100, 100, 255, i * 30};
    // Each query has to cap the count at kMaxStops itself, or it would read past the array.
    g.count = 1000;
    FGGradient::Color c = g.getAverageColor();
    EXPECT_EQ(c.red, 100);
    EXPECT_TRUE(g.isOpaque());
    EXPECT_TRUE(g.isGray());
    EXPECT_TRUE(g.isSimilar(g));
}

TEST(FGGradient, OpaqueAndGray)
{
    struct Case {
        FGGradient gradient;
        bool opaque;
        bool gray;
    };
    FGGradient none;
    none.stops[0] = {1, 2, 3, 4, 0}; // not in use
    // Alpha 254 in one stop is enough to lose opacity, and grey needs equal red, green and blue in
    // each stop in use. With no stops nothing contradicts either answer.
    const Case cases[] = {
        {none, true, true},
        {make({{5, 5, 5, 255, 0}, {9, 9, 9, 255, 255}}), true, true},
        {make({{5, 5, 5, 255, 0}, {9, 9, 9, 254, 255}}), false, true},
        {make({{5, 5, 6, 255, 0}}), true, false},
        {make({{5, 6, 5, 0, 0}}), false, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.gradient.isOpaque(), c.opaque);
        EXPECT_EQ(c.gradient.isGray(), c.gray);
    }
}

TEST(FGGradient, Similar)
{
    struct Case {
        FGGradient a, b;
        bool similar;
    };
    FGGradient none1, none2;
    none2.stops[0] = {200, 0, 0, 0, 3};
    // A channel difference of 7 (0x10 and 0x17) still matches and one of 8 does not. Positions and
    // counts must agree exactly, and stops outside the count are ignored.
    const Case cases[] = {
        {make({{0x10, 0, 0, 255, 10}}), make({{0x17, 0, 0, 255, 10}}), true},
        {make({{0x10, 0, 0, 255, 10}}), make({{0x18, 0, 0, 255, 10}}), false},
        {make({{0, 0x10, 0, 255, 10}}), make({{0, 0x18, 0, 255, 10}}), false},
        {make({{0, 0, 0x10, 255, 10}}), make({{0, 0, 0x18, 255, 10}}), false},
        {make({{0, 0, 0, 0x10, 10}}), make({{0, 0, 0, 0x18, 10}}), false},
        {make({{0, 0, 0, 255, 10}}), make({{0, 0, 0, 255, 11}}), false},
        {make({{0, 0, 0, 255, 10}}), make({{0, 0, 0, 255, 10}, {0, 0, 0, 255, 20}}), false},
        {none1, none2, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.a.isSimilar(c.b), c.similar);
}

} // namespace
