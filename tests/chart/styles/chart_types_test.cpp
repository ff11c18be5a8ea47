/*
 * Pins down the tables that tie chart types, sub-types and plot types together. Chart types and
 * plot types are separate numberings: chart type 1 is plot type 4, while chart type 4 is plot type
 * 5. Sub-types form one sequence from 0 to 36 in which each of the chart types 0 to 9 owns a
 * contiguous range. Chart types 8 and 9 are composite: they are split into simpler charts and name
 * their series by role. The tests are table driven, so a changed mapping shows up as a failing
 * row.
 */
#include "chart/styles/chart_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "chart/styles/plot_style.h"
#include "support/string_probe.h"

namespace {

// Copies the items into a vector so that a whole list can be compared and printed in one
// expectation. A count of 0 gives an empty vector.
std::vector<int> itemsOf(ZBTArray<int> const& a)
{
    return std::vector<int>(a.data, a.data + a.count);
}

} // namespace

TEST(ChartTypes, PlotTypesOfChartTypes)
{
    struct Case {
        int32_t chartType;
        int32_t plotType;
        int32_t plotTypeOrLine;
        bool composite;
        int32_t defaultSubType;
    };
    // The two plot type functions part only in the last two rows: for a chart type outside 0 to 9
    // the first falls back to plot type 1 and the second to 2. Chart type 6 shares plot type 3
    // with chart type 3 and has no default sub-type, hence -1.
    const Case cases[] = {
        {0, 1, 1, false, 0},  {1, 4, 4, false, 3},  {2, 2, 2, false, 9},   {3, 3, 3, false, 12},
        {4, 5, 5, false, 15}, {5, 6, 6, false, 23}, {6, 3, 3, false, -1},  {7, 7, 7, false, 27},
        {8, 2, 2, true, 28},  {9, 2, 2, true, 32},  {10, 1, 2, false, -1}, {-1, 1, 2, false, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart type " << c.chartType);
        EXPECT_EQ(fcChartTypeToPlotType(c.chartType), c.plotType);
        EXPECT_EQ(fcChartTypeToPlotTypeOrLine(c.chartType), c.plotTypeOrLine);
        EXPECT_EQ(fcIsCompositeChartType(c.chartType), c.composite);
        EXPECT_EQ(fcGetDefaultSubType(c.chartType), c.defaultSubType);
    }
}

TEST(ChartTypes, StackedSubTypes)
{
    const std::vector<int> stacked = {1, 2, 4, 5, 7, 8, 10, 11, 20, 21, 23, 24, 36};
    // The loop runs past both ends of the sub-types, so -2, -1, 37 and 38 must come back as not
    // stacked too.
    for (int subType = -2; subType <= 38; ++subType) {
        bool expected = std::find(stacked.begin(), stacked.end(), subType) != stacked.end();
        EXPECT_EQ(fcIsStackedSubType(subType), expected ? 1 : 0) << "sub-type " << subType;
    }
}

TEST(ChartTypes, RoleCounts)
{
    struct Case {
        int32_t chartType, subType;
        int32_t roles, perGroup, grouped;
    };
    // Roles and series are counted apart. Chart type 4 has two roles but one series per group,
    // since a single series carries both; chart type 8 needs a series for each role, so sub-type
    // 31 gives 5 in all three columns. A composite type with a foreign sub-type, such as 8 with
    // 12, counts as one role, and a chart type out of range gives 0.
    const Case cases[] = {
        {0, 0, 1, 1, 0},  {2, 9, 1, 1, 0},  {3, 12, 1, 1, 1}, {6, 25, 1, 1, 0}, {4, 15, 2, 1, 0},
        {7, 27, 3, 1, 0}, {8, 28, 3, 3, 3}, {8, 29, 4, 4, 4}, {8, 30, 4, 4, 4}, {8, 31, 5, 5, 5},
        {8, 12, 1, 1, 1}, {9, 32, 2, 2, 2}, {9, 35, 2, 2, 2}, {9, 36, 2, 2, 2}, {9, 0, 1, 1, 1},
        {10, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart type " << c.chartType << ", sub-type " << c.subType);
        EXPECT_EQ(fcGetSeriesRoleCount(c.chartType, c.subType), c.roles);
        EXPECT_EQ(fcGetSeriesPerGroup(c.chartType, c.subType), c.perGroup);
        EXPECT_EQ(fcGetGroupedRoleCount(c.chartType, c.subType), c.grouped);
    }
}

TEST(ChartTypes, RoleNames)
{
    struct Case {
        int32_t chartType, subType, number, role;
        bool templateOnly;
        wchar_t const* name;
    };
    // Number -1 asks for the bare name, and templateOnly returns the text with its %s unfilled. A
    // role index has no meaning without its sub-type: Close is role 2 in sub-type 28 but role 3 in
    // 29. Roles out of range, negative ones included, give an empty text.
    const Case cases[] = {
        {8, 30, 2, 0, false, L"Volume2"},
        {8, 30, 2, 1, false, L"High 2"},
        {8, 30, -1, 0, false, L"Volume"},
        {8, 31, 1, 1, false, L"Open 1"},
        {8, 28, 12, 2, false, L"Close 12"},
        {8, 29, 3, 3, false, L"Close 3"},
        {8, 28, 1, 3, false, L""},          // beyond the roles
        {8, 27, 1, 0, false, L""},          // a stock sub-type without roles
        {4, 0, -1, 1, false, L"Y"},
        {4, 0, 0, 0, false, L"X"},
        {4, 0, 2, 0, false, L"X (2)"},
        {7, 27, 5, 2, false, L"Size (5)"},
        {0, 0, 3, 0, true, L"Series %s"},
        {0, 0, 3, 0, false, L"Series 3"},
        {5, 19, -1, 0, false, L"Series"},
        {0, 0, 1, 1, false, L""},
        {9, 33, 4, 1, false, L"Line 4"},
        {9, 34, 1, 1, false, L"Area 1"},
        {9, 36, 2, 0, false, L"Blank 2"},
        {9, 36, 2, 1, true, L"Bar %s"},
        {9, 31, 1, 0, false, L""},
        {10, 0, 1, 0, false, L""},
        {3, 12, 1, -1, false, L""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart type " << c.chartType << ", sub-type " << c.subType << ", number "
                                        << c.number << ", role " << c.role);
        EXPECT_EQ(zbText(fcGetSeriesRoleName(c.chartType, c.subType, c.number, c.role, c.templateOnly)), c.name);
    }
}

TEST(ChartTypes, ValueKinds)
{
    struct Case {
        int32_t type;
        bool chartX, chartSize; // as a chart type
        bool plotX, plotSize;   // as a plot type
        int categories;         // fcPlotTypeHasCategories
        int columnPieBarBubble; // fcIsColumnPieBarOrBubble
    };
    // Each number is tried both as a chart type and as a plot type. Since chart type 4 is plot
    // type 5, the X flag sits in row 4 for charts and in row 5 for plots. The two plot types with
    // X values, 5 and 7, are also the ones without categories.
    const Case cases[] = {
        {0, false, false, false, false, 1, 0}, {1, false, false, false, false, 1, 1},
        {2, false, false, false, false, 1, 0}, {3, false, false, false, false, 1, 1},
        {4, true, false, false, false, 1, 1},  {5, false, false, true, false, 0, 0},
        {6, false, false, false, false, 1, 0}, {7, true, true, true, true, 0, 1},
        {8, false, false, false, false, 1, 0}, {9, false, false, false, false, 1, 0},
        {-1, false, false, false, false, 1, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // Starting from the opposite of the expected flags makes a call that forgets to write its
        // outputs fail.
        bool x = !c.chartX, size = !c.chartSize;
        fcGetChartValueKinds(c.type, &x, &size);
        EXPECT_EQ(x, c.chartX);
        EXPECT_EQ(size, c.chartSize);
        fcGetPlotValueKinds(c.type, &x, &size);
        EXPECT_EQ(x, c.plotX);
        EXPECT_EQ(size, c.plotSize);
        EXPECT_EQ(fcPlotTypeHasCategories(c.type), c.categories);
        EXPECT_EQ(fcIsColumnPieBarOrBubble(c.type), c.columnPieBarBubble);
    }
}

TEST(ChartTypes, PlotTypesOfCharts)
{
    struct Case {
        int32_t chartType, subType;
        std::vector<int> types;
    };
    // A plot type is listed once however many series use it: sub-type 28 has three roles but gives
    // just {2}. The order counts as well, with line before column for sub-type 30 and column
    // before line for 32.
    const Case cases[] = {
        {0, 1, {1}},    {6, 25, {3}},    {7, 27, {7}},   {8, 28, {2}},  {8, 29, {2}},     {8, 30, {2, 1}},
        {8, 31, {2, 1}}, {9, 32, {1, 2}}, {9, 33, {1, 2}}, {9, 35, {1, 6}}, {9, 36, {4}}, {9, 31, {}},
        {10, 0, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart type " << c.chartType << ", sub-type " << c.subType);
        ZBTArray<int> types;
        // The leftover 99 shows that the list is emptied first, even when nothing is added, as for
        // chart type 9 with sub-type 31.
        types.append(99);
        fcGetChartPlotTypes(c.chartType, c.subType, &types);
        EXPECT_EQ(itemsOf(types), c.types);
    }
}

TEST(ChartTypes, SplitIntoRolePairs)
{
    typedef std::vector<std::pair<int, int>> Pairs;
    struct Case {
        int32_t chartType, subType;
        Pairs pairs;
    };
    // Pairs hold a chart type and a sub-type, not a plot type. A simple chart passes through
    // unchanged, even with a sub-type like 99 that does not exist. A composite one gives a pair
    // per role, so sub-type 31 yields five, and a sub-type that is not its own yields none.
    const Case cases[] = {
        {2, 10, {{2, 10}}},
        {4, 99, {{4, 99}}},
        {8, 28, {{2, 6}, {2, 6}, {2, 6}}},
        {8, 29, {{2, 6}, {2, 6}, {2, 6}, {2, 6}}},
        {8, 30, {{0, 0}, {2, 6}, {2, 6}, {2, 6}}},
        {8, 31, {{0, 0}, {2, 6}, {2, 6}, {2, 6}, {2, 6}}},
        {8, 27, {}},
        {9, 33, {{0, 0}, {2, 6}}},
        {9, 34, {{0, 0}, {5, 19}}},
        {9, 36, {{1, 4}, {1, 4}}},
        {9, 12, {}},
        {-3, 0, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart type " << c.chartType << ", sub-type " << c.subType);
        ZBTArray<int> types, subTypes;
        // Only one list gets a leftover item. If it were not cleared, the counts would differ and
        // the assertion below would stop the test before subTypes is read past its end.
        types.append(5);
        fcSplitChartType(c.chartType, c.subType, &types, &subTypes);
        ASSERT_EQ(types.count, subTypes.count);
        Pairs pairs;
        for (int i = 0; i < types.count; ++i)
            pairs.emplace_back(types.data[i], subTypes.data[i]);
        EXPECT_EQ(pairs, c.pairs);
    }
}

TEST(ChartTypes, ConvertSubType)
{
    struct Case {
        int32_t target;
        std::vector<std::pair<int, int>> conversions; // sub-type -> result
    };
    // Stacking and markers carry over where the target has them. Into chart type 2, stacked column
    // 1 becomes 10, which is stacked with markers, while stacked area 20 has no markers and
    // becomes 7. A sub-type the target already owns stays as it is.
    const Case cases[] = {
        {0, {{0, 0}, {2, 2}, {4, 1}, {8, 2}, {10, 1}, {20, 1}, {23, 1}, {12, 0}, {15, 0}, {28, 0}, {36, 0}}},
        {1, {{0, 3}, {5, 5}, {7, 4}, {11, 5}, {21, 5}, {13, 3}, {27, 3}}},
        {2, {{1, 10}, {4, 10}, {10, 10}, {7, 7}, {20, 7}, {24, 11}, {16, 6}, {18, 6}, {14, 9}, {15, 9}, {30, 9}}},
        {5, {{2, 24}, {3, 22}, {9, 22}, {8, 21}, {20, 20}, {23, 23}, {16, 19}, {18, 19}, {17, 22}, {25, 22}}},
        {4, {{7, 18}, {11, 17}, {21, 16}, {23, 15}, {14, 14}, {16, 16}, {18, 18}, {0, 15}, {27, 15}}},
        {3, {{13, 13}, {26, 13}, {12, 12}, {25, 12}, {0, 12}}},
        {6, {{13, 26}, {26, 26}, {25, 25}, {12, 25}}},
        {7, {{5, 27}, {27, 27}}},
        {8, {{29, 29}, {31, 31}, {28, 28}, {0, 28}, {32, 28}}},
        // The clustered bar (3) becomes column and line like its neighbours.
        {9, {{3, 32}, {0, 32}, {2, 32}, {4, 32}, {31, 32}, {33, 33}, {36, 36}}},
        // None in, none out; sub-types and targets outside the tables too.
        {-1, {{5, -1}}},
        {10, {{5, -1}}},
        {2, {{-1, -1}, {37, -1}, {-5, -1}}},
    };
    for (Case const& c : cases) {
        for (auto const& conversion : c.conversions) {
            // 1234 is no sub-type, so the rows expecting -1 prove that the function writes -1 and
            // does not merely leave the output alone.
            int32_t out = 1234;
            fcConvertSubType(conversion.first, c.target, &out);
            EXPECT_EQ(out, conversion.second) << "sub-type " << conversion.first << " to chart type " << c.target;
        }
    }
}

TEST(ChartTypes, ConvertedSubTypesBelongToTheTarget)
{
    // Every conversion into chart types 0-9 lands in the target's own
    // sub-types (a property the chart-type switch relies on).
    const std::vector<std::pair<int, int>> ranges = {{0, 2},   {3, 5},   {6, 11},  {12, 13}, {14, 18},
                                                     {19, 24}, {25, 26}, {27, 27}, {28, 31}, {32, 36}};
    for (int target = 0; target <= 9; ++target) {
        for (int subType = 0; subType <= 36; ++subType) {
            // -1 lies below every range, so a conversion that writes nothing fails the lower
            // bound.
            int32_t out = -1;
            fcConvertSubType(subType, target, &out);
            EXPECT_GE(out, ranges[target].first) << subType << " to " << target;
            EXPECT_LE(out, ranges[target].second) << subType << " to " << target;
        }
    }
}
