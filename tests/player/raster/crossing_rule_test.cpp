#include "player/raster/crossing_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/model/shape.h"

namespace {

using zfcrossing::SubCrossing;
using zfcrossing::applyFillRule;

// Two fills, told apart by their addresses; "-" for none.
ZFFillStyle gFills[2];

char nameOf(ZFFillStyle const* f)
{
    return f == &gFills[0] ? 'A' : f == &gFills[1] ? 'B' : '-';
}

ZFFillStyle* fillNamed(char c)
{
    return c == 'A' ? &gFills[0] : c == 'B' ? &gFills[1] : nullptr;
}

// Crossings of a sub-row from "x:LR" words: at quarter pixel x, the fill on
// the left and on the right of the crossing ('-' for none).
std::vector<ZFSubCrossing> crossings(std::vector<std::string> const& words)
{
    std::vector<ZFSubCrossing> out;
    for (std::string const& w : words) {
        ZFSubCrossing c = {};
        size_t colon = w.find(':');
        c.subX = std::stoi(w.substr(0, colon));
        c.x = int64_t(c.subX) << 16;
        c.fill1 = fillNamed(w[colon + 1]);
        c.fill0 = fillNamed(w[colon + 2]);
        out.push_back(c);
    }
    return out;
}

// The fill right of each crossing, in the order the rule left them, "."
// for a crossing that is no boundary; then the crossings' own fill pairs.
std::string ruled(std::vector<ZFSubCrossing>& c, ZFFillRule rule, bool* exchanged)
{
    *exchanged = applyFillRule<ZFSubCrossing, SubCrossing>(c.data(), int(c.size()), rule);
    std::string out;
    for (ZFSubCrossing const& x : c)
        out += x.boundary ? nameOf(x.right) : '.';
    out += " |";
    for (ZFSubCrossing const& x : c)
        out += std::string(" ") + std::to_string(x.subX) + ":" + nameOf(x.fill1) + nameOf(x.fill0);
    return out;
}

TEST(CrossingRule, TwoSidedFillsByTheSidesTheirEdgesName)
{
    struct Case {
        char const* name;
        std::vector<std::string> row;
        ZFFillRule rule;
        char const* expected;
        bool exchanged;
    } const cases[] = {
        {"sides that agree", {"4:-A", "8:AB", "12:B-"}, kZFSettledSides, "AB- | 4:-A 8:AB 12:B-", false},
        // Edges meeting at a point of the row: at one x the crossings
        // take the order in which their sides chain, and keep their fills.
        {"a point where edges meet, settled", {"4:-A", "8:A-", "8:-A", "8:A-", "12:A-"}, kZFSettledSides,
         "A-A-. | 4:-A 8:A- 8:-A 8:A- 12:A-", false},
        {"out of order at one x, settled", {"4:A-", "4:-A"}, kZFSettledSides, "A- | 4:-A 4:A-", false},
        // Movies from outside: the edges trade their fill pairs.
        {"out of order at one x, repaired", {"4:A-", "4:-A"}, kZFRepairedSides, "A- | 4:-A 4:A-", true},
        // Converging edges that rounding put the wrong way round: they
        // change places once.
        {"converging edges the wrong way round", {"4:-A", "8:B-", "9:AB", "20:-A", "24:A-"}, kZFSettledSides,
         "AB-A- | 4:-A 9:AB 8:B- 20:-A 24:A-", false},
    };
    for (Case const& c : cases) {
        std::vector<ZFSubCrossing> row = crossings(c.row);
        bool exchanged = false;
        EXPECT_EQ(ruled(row, c.rule, &exchanged), c.expected) << c.name;
        EXPECT_EQ(exchanged, c.exchanged) << c.name;
    }
}

} // namespace
