#include "base/column_thinning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A point with a column, two heights and a name that travels with it.
struct Point {
    int64_t column;
    int64_t a;
    int64_t b;
    char name;
};

// Columns and heights read straight from the point; shortRun points or
// fewer pass as they are.
template <int Heights, int ShortRun>
struct Columns {
    static constexpr int kHeights = Heights;
    static constexpr int kShortRun = ShortRun;
    int64_t column(Point const& p) const { return p.column; }
    int64_t height(Point const& p, int k) const { return k == 0 ? p.a : p.b; }
    bool samePlace(Point const& x, Point const& y) const { return x.a == y.a && x.b == y.b; }
};

// The names of the points kept of the line, in order.
template <class Place>
std::string thin(std::vector<Point> const& line)
{
    ZBColumnThinning<Point, Place> thinning(Place(), true);
    Point out[ZBColumnThinning<Point, Place>::kMostKept];
    std::string kept;
    thinning.begin(line[0]);
    for (size_t i = 1; i < line.size(); ++i) {
        int n = thinning.add(line[i], out);
        for (int k = 0; k < n; ++k)
            kept += out[k].name;
    }
    int n = thinning.finish(out);
    for (int k = 0; k < n; ++k)
        kept += out[k].name;
    return kept;
}

TEST(ZBColumnThinning, KeepsTheEndsAndTheExtremesOfEveryHeight)
{
    // One column: heights a and b have their extremes at different points.
    std::vector<Point> const column = {{0, 5, 5, 'p'}, {0, 1, 6, 'q'}, {0, 4, 9, 'r'}, {0, 6, 2, 's'},
                                       {0, 9, 5, 't'}, {0, 3, 4, 'u'}, {0, 5, 1, 'v'}, {0, 4, 4, 'w'}};
    std::vector<Point> twoColumns = column;
    twoColumns.push_back({1, 0, 0, 'x'});
    twoColumns.push_back({1, 1, 1, 'y'});
    struct Case {
        char const* name;
        std::string kept;
        std::string expected;
    } const cases[] = {
        {"one height", thin<Columns<1, 4>>(column), "pqtw"},
        {"two heights", thin<Columns<2, 6>>(column), "pqrtvw"},
        {"a run past the short run", thin<Columns<1, 7>>(column), "pqtw"},
        {"a run within the short run", thin<Columns<1, 8>>(column), "pqrstuvw"},
        {"two columns", thin<Columns<1, 4>>(twoColumns), "pqtwxy"},
        // The first of equal heights, and a point at the place of the one
        // kept before it, are kept once.
        {"equal heights", thin<Columns<1, 4>>({{0, 5, 0, 'a'}, {0, 5, 0, 'b'}, {0, 5, 0, 'c'}, {0, 7, 0, 'd'},
                                               {0, 7, 0, 'e'}, {0, 7, 0, 'f'}}),
         "ad"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.kept, c.expected) << c.name;
}

} // namespace
