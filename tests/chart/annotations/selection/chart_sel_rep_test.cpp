/*
 * Exercises the store of selection outlines that a chart keeps for its elements, and the hit tests
 * run against them. The tests fill outlines with small squares through the getters, then check
 * which outline comes back, what it still holds and what a point hits. Fixed elements have slots
 * inside the store, while series, value, label, element and annotation outlines are made on first
 * request. A getter may therefore change the store, whereas findAnnotRep only looks.
 */
#include "chart/annotations/selection/chart_sel_rep.h"

#include <gtest/gtest.h>

#include <climits>

#include "chart/annotations/selection/selection.h"
#include "support/alloc_failure.h"

namespace {

// A small square record around (x, y) on an outline.
void square(FCElementSelRep* rep, int32_t x, int32_t y)
{
    // FGRect takes both x limits before both y limits. One call leaves three records in an empty
    // outline, a count the annotation test relies on.
    rep->addRect(FGRect(x - 5, x + 5, y - 5, y + 5), 3);
}

} // namespace

TEST(ChartSelRep, FixedOutlinesByElementType)
{
    FCChartSelRep reps;
    // Types 1 to 14 sit at slot type - 1. Types 18 to 20 follow directly at type - 4, so 18 lands
    // in slot 14, and the types between and around them have no slot.
    for (int type = 1; type <= 14; ++type)
        EXPECT_EQ(reps.getFixedRep(type), &reps.fixedReps[type - 1]) << type;
    EXPECT_EQ(reps.getFixedRep(18), &reps.fixedReps[14]);
    EXPECT_EQ(reps.getFixedRep(19), &reps.fixedReps[15]);
    EXPECT_EQ(reps.getFixedRep(20), &reps.fixedReps[16]);
    for (int type : {0, 15, 16, 17, 21, 22, 23, 24, -1, INT_MAX})
        EXPECT_EQ(reps.getFixedRep(type), nullptr) << type;
}

TEST(ChartSelRep, AxisTypes)
{
    struct Case {
        bool primary, horizontal;
        int axis, title;
    };
    // The axis code is 4, plus 2 when not primary, plus 1 when horizontal; the title code is the
    // axis code plus 5. A secondary horizontal axis gives 7 and 12.
    Case const cases[] = {
        {true, false, 4, 9},
        {true, true, 5, 10},
        {false, false, 6, 11},
        {false, true, 7, 12},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(fcAxisSelType(c.primary, c.horizontal), c.axis);
        EXPECT_EQ(fcAxisTitleSelType(c.primary, c.horizontal), c.title);
    }
}

TEST(ChartSelRep, AnnotationOutlineIsEmptiedWhenAskedAgain)
{
    FCChartSelRep reps;
    FCAnnotSelRep* first = reps.getAnnotRep(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 7);
    EXPECT_EQ(first->rep.ownerId, 7);
    square(&first->rep, 0, 0);
    first->rep.flags[2] = true;

    // Finding leaves the records alone; asking through getAnnotRep again empties the same object
    // but keeps its owner id.
    EXPECT_EQ(reps.findAnnotRep(7), first);
    EXPECT_EQ(first->rep.records.count, 3);

    FCAnnotSelRep* second = reps.getAnnotRep(7);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->rep.records.count, 0);
    EXPECT_FALSE(second->rep.flags[2]);
    EXPECT_EQ(second->rep.ownerId, 7);

    FCAnnotSelRep* other = reps.getAnnotRep(3);
    EXPECT_NE(other, first);
    ASSERT_EQ(reps.annotReps.count, 2);
    // Entries stay in the order they were first requested, not sorted by id: 7 comes before 3.
    EXPECT_EQ(reps.annotReps.data[1], other);
    EXPECT_EQ(reps.findAnnotRep(4), nullptr);
}

TEST(ChartSelRep, GettersExtendWithNullEntries)
{
    FCChartSelRep reps;
    FCSeriesSelRep* series = reps.getSeriesRep(3);
    ASSERT_NE(series, nullptr);
    // Asking for index 3 grows the array to four entries, but only the requested one gets an
    // object, so code walking the array must expect nulls.
    EXPECT_EQ(reps.seriesReps.count, 4);
    EXPECT_EQ(reps.seriesReps.data[0], nullptr);
    EXPECT_EQ(reps.seriesReps.data[3], series);
    EXPECT_EQ(reps.getSeriesRep(3), series);

    FCElementSelRep* value = series->getValueRep(2);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(series->valueReps.count, 3);
    EXPECT_EQ(series->getValueRep(2), value);
    EXPECT_NE(series->getLabelRep(0), nullptr);
    EXPECT_NE(reps.getElementRep(1), nullptr);
    EXPECT_EQ(reps.elementReps.data[0], nullptr);

    for (int bad : {-1, INT_MIN}) {
        EXPECT_EQ(reps.getSeriesRep(bad), nullptr);
        EXPECT_EQ(reps.getElementRep(bad), nullptr);
        EXPECT_EQ(series->getValueRep(bad), nullptr);
        EXPECT_EQ(series->getLabelRep(bad), nullptr);
    }
}

TEST(ChartSelRep, GettersGiveNullWhenMemoryRunsOut)
{
    FCChartSelRep reps;
    FCSeriesSelRep* series = reps.getSeriesRep(0);
    ASSERT_NE(series, nullptr);
    // Series 0 has to exist before allocation starts failing, since its own getter is tested below
    // and it must still be returned at the end.
    ZBAllocFailure noMemory(0);
    EXPECT_EQ(reps.getSeriesRep(100), nullptr);
    EXPECT_EQ(reps.getElementRep(0), nullptr);
    EXPECT_EQ(series->getValueRep(5), nullptr);
    EXPECT_EQ(reps.getAnnotRep(1), nullptr);
    // A failed request must not leave a half-made entry behind.
    EXPECT_EQ(reps.annotReps.count, 0);
    EXPECT_EQ(reps.getSeriesRep(0), series);
}

TEST(ChartSelRep, ClearEmptiesEverything)
{
    FCChartSelRep reps;
    square(reps.getFixedRep(kFCSelLegend), 0, 0);
    reps.getFixedRep(kFCSelChartArea)->setBounds(FGRect(0, 10, 0, 10), true, true);
    square(reps.getSeriesRep(2)->getValueRep(4), 0, 0);
    square(reps.getElementRep(1), 0, 0);
    square(&reps.getAnnotRep(5)->rep, 0, 0);
    reps.seriesOrder.append(2);
    reps.clear();
    // The fixed outlines outlast clear, so they are checked for lost records and bounds, while the
    // arrays themselves must be gone.
    for (FCElementSelRep const& rep : reps.fixedReps) {
        EXPECT_EQ(rep.records.count, 0);
        EXPECT_FALSE(rep.hasBounds);
    }
    EXPECT_EQ(reps.seriesReps.count, 0);
    EXPECT_EQ(reps.seriesReps.data, nullptr);
    EXPECT_EQ(reps.elementReps.count, 0);
    EXPECT_EQ(reps.annotReps.count, 0);
    EXPECT_EQ(reps.seriesOrder.count, 0);
}

TEST(SeriesSelRep, HitOrder)
{
    // Every outline holds a square at its own place, and all hold one at
    // the shared point (0, 0).
    FCSeriesSelRep series;
    square(series.getLabelRep(1), 0, 0);
    square(series.getLabelRep(1), 100, 0);
    square(&series.errorBarReps[0], 0, 0);
    square(&series.errorBarReps[0], 200, 0);
    square(&series.errorBarReps[1], 0, 0);
    square(&series.errorBarReps[1], 300, 0);
    square(&series.seriesRep, 0, 0);
    square(&series.seriesRep, 400, 0);
    square(series.getValueRep(2), 0, 0);
    square(series.getValueRep(2), 500, 0);

    struct Case {
        int32_t x;
        bool label;
        int labelIndex;
        int partType;
        int partIndex;
    };
    // Squares reach 5 units each way and stand 100 apart, so each x from 100 to 500 hits one
    // outline and 600 hits none. At 0 all overlap: hitLabel reports the label, and hitPart, which
    // ignores labels, picks the first error bars. Index -1 means the part as a whole, while 2 is
    // the value's index.
    Case const cases[] = {
        {0, true, 1, kFCSelErrorBars1, -1},
        {100, true, 1, kFCSelNothing, 0},
        {200, false, 0, kFCSelErrorBars1, -1},
        {300, false, 0, kFCSelErrorBars2, -1},
        {400, false, 0, kFCSelSeries, -1},
        {500, false, 0, kFCSelSeries, 2},
        {600, false, 0, kFCSelNothing, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(series.hitTest(c.x, 0), c.x != 600);
        FCSelection label;
        EXPECT_EQ(series.hitLabel(label, c.x, 0), c.label);
        if (c.label) {
            EXPECT_EQ(label.type, kFCSelLabels);
            EXPECT_EQ(label.index2, c.labelIndex);
        }
        FCSelection part;
        EXPECT_EQ(series.hitPart(part, c.x, 0), c.partType != kFCSelNothing);
        // On a miss the selection must still read kFCSelNothing.
        EXPECT_EQ(part.type, c.partType);
        if (c.partType != kFCSelNothing) {
            EXPECT_EQ(part.index2, c.partIndex);
        }
    }
}
