#include "scene/box_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "support/test_sequence.h"

namespace {

bool share(FGBox const& a, FGBox const& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Long bars side by side from one line, along x (wide) or along y.
std::vector<FGBox> bars(int count, bool wide)
{
    std::vector<FGBox> boxes;
    for (int i = 0; i < count; ++i) {
        int32_t across = 100 * i, length = 5000 + 37 * (i % 11);
        boxes.push_back(wide ? FGBox{0, across, length, across + 60} : FGBox{across, 0, across + 60, length});
    }
    return boxes;
}

} // namespace

// The sweep runs along the axis on which the boxes overlap less: bars
// that all start at one vertical line are swept along y, columns on one
// base line along x. Swept the other way, every bar would meet every bar
// before it, and a chart of many bars would cost the square of their
// number.
TEST(FGBoxPairs, TheSweepRunsAlongTheAxisOfLeastOverlap)
{
    std::vector<FGBox> const wide = bars(1000, true), tall = bars(1000, false);
    EXPECT_TRUE(fgSweepAlongY(wide.data(), int(wide.size())));
    EXPECT_FALSE(fgSweepAlongY(tall.data(), int(tall.size())));
    // Flat edges along one line (the runs of a base line) are boxes of no
    // height: swept along x.
    std::vector<FGBox> flat;
    for (int i = 0; i < 100; ++i)
        flat.push_back(FGBox{10 * i, 500, 10 * i + 10, 500});
    EXPECT_FALSE(fgSweepAlongY(flat.data(), int(flat.size())));
}

// Every pair of boxes that share a point is reported once, the box that
// comes first along the sweep first, whichever axis is swept: random
// boxes (flat ones and points among them, many touching at their sides
// and corners on a coarse grid) against the pairs tested one by one.
TEST(FGBoxPairs, EveryMeetingPairIsReportedOnce)
{
    Sequence random{29u};
    for (int n = 0; n < 300; ++n) {
        int count = 1 + random.next(60);
        bool grid = n % 2 == 1;
        int stretch = n % 3; // 0 square, 1 wide, 2 tall
        std::vector<FGBox> boxes;
        for (int i = 0; i < count; ++i) {
            int32_t x = grid ? 10 * random.next(10) : random.next(1000);
            int32_t y = grid ? 10 * random.next(10) : random.next(1000);
            int32_t w = grid ? 10 * random.next(3) : random.next(200);
            int32_t h = grid ? 10 * random.next(3) : random.next(200);
            if (stretch == 1)
                w *= 5;
            else if (stretch == 2)
                h *= 5;
            boxes.push_back(FGBox{x, y, x + w, y + h});
        }
        std::set<std::pair<int, int>> expected;
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                if (share(boxes[size_t(i)], boxes[size_t(j)]))
                    expected.insert({i, j});
            }
        }
        bool alongY = fgSweepAlongY(boxes.data(), count);
        typedef std::multiset<std::pair<int, int>> Pairs;
        Pairs reported;
        bool ordered = true;
        ASSERT_TRUE(fgForEachMeetingPair(boxes.data(), count, [&](int a, int b) {
            FGBox const& p = boxes[size_t(a)];
            FGBox const& q = boxes[size_t(b)];
            int32_t pa = alongY ? p.y0 : p.x0, qa = alongY ? q.y0 : q.x0;
            ordered = ordered && (pa < qa || (pa == qa && a < b));
            reported.insert({std::min(a, b), std::max(a, b)});
        }));
        EXPECT_TRUE(ordered) << n;
        EXPECT_EQ(Pairs(expected.begin(), expected.end()), reported) << n;
    }
}
