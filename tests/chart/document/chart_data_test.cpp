/*
 * Exercises FCData, which holds category texts and an array of series pointers, and FCDataSeries,
 * which holds Y, X and Z value sets. Three helpers carry the data: build fills an FCData with
 * predictable numbers, while categoriesOf and yOf turn the contents back into standard vectors
 * that compare in one expectation. The tests share no objects, so they can run in any order. A
 * null entry in the series array is legal and takes up a position, which is why many expectations
 * count it.
 */
#include "chart/document/chart_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

std::vector<std::wstring> categoriesOf(FCData const& data)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < data.categories.Count(); ++i)
        out.push_back(zbText(data.categories[i]));
    return out;
}

// The series must not be null. Only the stored numbers are read, so a missing value can't be told
// from a present one here.
std::vector<double> yOf(FCDataSeries const* s)
{
    std::vector<double> out;
    for (int i = 0; i < s->y.values.count; ++i)
        out.push_back(s->y.values.data[i].value);
    return out;
}

void setY(FCDataSeries* s, std::vector<double> const& values)
{
    // The resize comes first because the loop writes straight into the value array and never grows
    // it.
    s->resizeY(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        s->y.values.data[i].setPresent(values[i], false);
}

// Data with categories c0 .. c(n-1) and the given series (a null entry
// where lengths is negative), series k holding k*10 + 0 .. n-1.
void build(FCData& data, int n, std::vector<int> const& lengths)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < n; ++i)
        names.push_back(L"c" + std::to_wstring(i));
    // The pointers are collected in a second loop, once names is complete. Taking them while names
    // still grows could leave them dangling when the vector moves its strings.
    std::vector<wchar_t const*> texts;
    for (auto const& name : names)
        texts.push_back(name.c_str());
    data.setCategories(texts.data(), n);
    for (size_t k = 0; k < lengths.size(); ++k) {
        if (lengths[k] < 0) {
            // The null uses up position k, so the next series gets the index after it. Lengths {3,
            // -1, 2} give series with indexes 0 and 2, captioned S0 and S2.
            data.series.append(nullptr);
            continue;
        }
        FCDataSeries* s = data.newSeries();
        s->caption = ZBStringW((L"S" + std::to_wstring(k)).c_str());
        std::vector<double> values;
        for (int i = 0; i < lengths[k]; ++i)
            values.push_back(k * 10.0 + i);
        setY(s, values);
    }
}

} // namespace

TEST(ChartData, NewSeriesAreIndexedAndEmpty)
{
    FCData data;
    FCDataSeries* a = data.newSeries();
    FCDataSeries* b = data.newSeries();
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(data.series.count, 2);
    EXPECT_EQ(b->y.min, 0);
    EXPECT_EQ(b->y.max, 100);
    EXPECT_EQ(b->z.max, 100);

    FCDataSeries* trend = new FCDataSeries();
    EXPECT_TRUE(data.addSeries(trend));
    // addSeries sets the index to the position in the array, here 2 after the two series made
    // above. The test doesn't delete trend afterwards.
    EXPECT_EQ(trend->index, 2);
    EXPECT_EQ(data.series.data[2], trend);
}

TEST(ChartData, GetOrCreateSeriesFillsGapsWithNull)
{
    FCData data;
    FCDataSeries* s = data.getOrCreateSeries(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(data.series.count, 6);
    // Growing from empty to position 5 reserves exactly six entries, with no spare room.
    EXPECT_EQ(data.series.capacity, 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(data.series.data[i], nullptr);
    EXPECT_EQ(data.series.data[5], s);
    EXPECT_EQ(s->index, 5);

    setY(s, {4, 8});
    // A second request for an occupied position returns the same object with its values untouched.
    EXPECT_EQ(data.getOrCreateSeries(5), s);
    EXPECT_EQ(yOf(s), (std::vector<double>{4, 8}));

    // The nulls are skipped.
    data.updateStatistics();
    data.restoreValues();
    EXPECT_EQ(s->y.mean, 6);

    // Asking for a null position inside the array fills that slot in place, so the count stays 6.
    FCDataSeries* gap = data.getOrCreateSeries(2);
    EXPECT_EQ(gap->index, 2);
    EXPECT_EQ(data.series.data[2], gap);
    EXPECT_EQ(data.series.count, 6);
    EXPECT_EQ(data.getOrCreateSeries(-1), nullptr);
}

TEST(ChartData, GetOrCreateSeriesWithoutMemoryKeepsTheArray)
{
    FCData data;
    FCDataSeries* first = data.getOrCreateSeries(0);
    FCDataSeries* loose = nullptr;
    {
        // The series object can be had, the larger array cannot.
        ZBAllocFailure failure(1);
        loose = data.getOrCreateSeries(40);
    }
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->index, 40);
    EXPECT_EQ(data.series.count, 1);
    EXPECT_EQ(data.series.data[0], first);
    // The series never got into the array, as the count of 1 shows, so the caller has to delete
    // it.
    delete loose;
}

TEST(ChartData, RemoveLastSeries)
{
    struct Case {
        int n;
        int left;
    };
    // The four entries include a null, which counts as one: removing 3 leaves only series 0. Zero
    // and negative numbers remove nothing, and 9 is limited to the four there are.
    const Case cases[] = {{0, 4}, {-2, 4}, {1, 3}, {3, 1}, {4, 0}, {9, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n);
        FCData data;
        build(data, 2, {1, -1, 2, 3});
        data.removeLastSeries(c.n);
        EXPECT_EQ(data.series.count, c.left);
        if (c.left == 0) {
            // Removing the last entry also gives up the array itself, not just its contents.
            EXPECT_EQ(data.series.data, nullptr);
            EXPECT_EQ(data.series.capacity, 0);
        } else {
            EXPECT_EQ(data.series.data[0]->index, 0);
        }
    }
}

TEST(ChartData, ClearAndCategories)
{
    FCData data;
    build(data, 3, {2, -1});
    wchar_t const* texts[] = {L"a", nullptr, L"c"};
    data.setCategories(texts, 3);
    // A null text becomes an empty category, so later categories keep their positions.
    EXPECT_EQ(categoriesOf(data), (std::vector<std::wstring>{L"a", L"", L"c"}));
    data.clearCategories();
    EXPECT_EQ(data.categories.Count(), 0);
    EXPECT_EQ(data.series.count, 2);
    data.clearAll();
    EXPECT_EQ(data.series.count, 0);
    EXPECT_EQ(data.series.data, nullptr);
}

TEST(ChartData, AssignmentIsDeep)
{
    FCData source;
    build(source, 3, {3, -1, 2});
    source.series.data[0]->updateStatistics();

    FCData copy;
    // The target starts with its own category and series, so the assignment has to replace
    // contents and not merely fill an empty object.
    build(copy, 1, {1});
    copy = source;
    EXPECT_EQ(categoriesOf(copy), categoriesOf(source));
    ASSERT_EQ(copy.series.count, 3);
    EXPECT_EQ(copy.series.data[1], nullptr);
    EXPECT_NE(copy.series.data[0], source.series.data[0]);
    EXPECT_EQ(yOf(copy.series.data[2]), (std::vector<double>{20, 21}));
    EXPECT_EQ(zbText(copy.series.data[2]->caption), L"S2");
    // Series 0 holds 0, 1, 2, so its mean is 1. The copy has it without a call to updateStatistics
    // on the copy.
    EXPECT_EQ(copy.series.data[0]->y.mean, 1);
    EXPECT_EQ(copy.series.data[2]->index, 2);

    FCData& same = copy; // assigned through another name, as code meets it
    copy = same;
    EXPECT_EQ(copy.series.count, 3);
}

TEST(ChartData, CopyReduced)
{
    struct Case {
        int n;
        std::vector<std::wstring> categories;
        std::vector<double> first;  // series 0 (five values)
        std::vector<double> second; // series 2 (two values)
    };
    // Reducing five values to three keeps positions 0, 2 and 4. The limit applies to each series
    // by its own length, so the two values of series 2 stay whole at 3 and shrink only at 1. A
    // limit above the length changes nothing, and 0 empties the values but keeps the series
    // entries and captions.
    const Case cases[] = {
        {3, {L"c0", L"c2", L"c4"}, {0, 2, 4}, {20, 21}},
        {1, {L"c0"}, {0}, {20}},
        {5, {L"c0", L"c1", L"c2", L"c3", L"c4"}, {0, 1, 2, 3, 4}, {20, 21}},
        {7, {L"c0", L"c1", L"c2", L"c3", L"c4"}, {0, 1, 2, 3, 4}, {20, 21}},
        {0, {}, {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n);
        FCData source;
        build(source, 5, {5, -1, 2});
        FCData reduced;
        reduced.copyReduced(source, c.n);
        EXPECT_EQ(categoriesOf(reduced), c.categories);
        ASSERT_EQ(reduced.series.count, 3);
        EXPECT_EQ(reduced.series.data[1], nullptr);
        EXPECT_EQ(yOf(reduced.series.data[0]), c.first);
        EXPECT_EQ(yOf(reduced.series.data[2]), c.second);
        EXPECT_EQ(zbText(reduced.series.data[2]->caption), L"S2");
    }

    // Source and target may be the same object; the result matches the first case above.
    FCData self;
    build(self, 5, {5});
    self.copyReduced(self, 3);
    EXPECT_EQ(categoriesOf(self), (std::vector<std::wstring>{L"c0", L"c2", L"c4"}));
    EXPECT_EQ(yOf(self.series.data[0]), (std::vector<double>{0, 2, 4}));
}

TEST(ChartData, SeriesCopyReducedTakesAllThreeSets)
{
    FCDataSeries source;
    source.index = 4;
    source.caption = ZBStringW(L"cap");
    source.resizeYX(5);
    source.resizeZ(5);
    for (int i = 0; i < 5; ++i) {
        source.y.values.data[i].setPresent(i, false);
        source.x.values.data[i].setPresent(10 + i, false);
        source.z.values.data[i].setPresent(100 + i, false);
    }
    // Position 2 is one of those kept, so the gap lands at position 1 of the copy.
    source.z.values.data[2].setMissing();
    FCDataSeries copy;
    copy.copyReduced(source, 3);
    EXPECT_EQ(copy.index, 4);
    EXPECT_EQ(zbText(copy.caption), L"cap");
    EXPECT_EQ(copy.x.values.data[1].value, 12);
    EXPECT_EQ(copy.z.values.count, 3);
    EXPECT_TRUE(copy.z.values.data[1].missing);
    EXPECT_EQ(copy.z.min, 100);
    EXPECT_EQ(copy.z.max, 104);
    // This counts present values only: 100 and 104 remain around the gap, while values.count is
    // still 3.
    EXPECT_EQ(copy.z.count, 2);
    EXPECT_TRUE(copy.z.hasMissing);
}

TEST(ChartData, EnsureXValues)
{
    FCDataSeries s;
    s.ensureXValues();
    EXPECT_EQ(s.x.values.count, 0); // no Y values, nothing to number

    setY(&s, {7, 8, 9});
    s.resizeX(3); // three missing X values count as none
    s.ensureXValues();
    ASSERT_EQ(s.x.values.count, 3);
    // Numbering starts at 1, so the third X value is 3.
    EXPECT_EQ(s.x.values.data[2].value, 3);
    EXPECT_FALSE(s.x.values.data[0].isDate);

    // With X values present, a further call must leave them alone; renumbering would turn the 50
    // back into 1.
    s.x.values.data[0].setPresent(50, false);
    s.ensureXValues();
    EXPECT_EQ(s.x.values.data[0].value, 50);
}

TEST(ChartData, SeriesClearAndResize)
{
    FCDataSeries s;
    s.resizeYX(4);
    s.resizeZ(2);
    EXPECT_EQ(s.x.values.count, 4);
    // Resizing Y this way drops the X values instead of resizing them along with Y.
    s.resizeYClearX(6);
    EXPECT_EQ(s.y.values.count, 6);
    EXPECT_EQ(s.x.values.count, 0);
    s.clearYXValues();
    EXPECT_EQ(s.y.values.count, 0);
    // Clearing Y and X leaves Z alone; it has its own clear call.
    EXPECT_EQ(s.z.values.count, 2);
    s.clearZValues();
    EXPECT_EQ(s.z.values.count, 0);
}
