/*
 * Checks a chart selection, which is a type code with three indices and a list of annotation ids,
 * from its stored bytes to picking by a point. The first tests cover storage, comparison,
 * assignment and the select operations on the selection alone. The later ones share a fixture of
 * outlines, against which a selection is resolved, found empty, stepped forwards and backwards, or
 * replaced by what lies under a point. Those operations can change the selection they are given,
 * so most tests compare its text form afterwards as well as the returned value.
 */
#include "chart/annotations/selection/selection.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "chart/annotations/annots_list.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/test_annot.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

typedef std::vector<int> Ints;

// Sets the fields directly, so that selections no operation would produce can be tested too. The
// reset comes first because ids are appended and would otherwise join those of an earlier use.
FCSelection& make(FCSelection& s, int type, int i1 = -1, int i2 = -1, int i3 = -1, Ints const& ids = {})
{
    s.reset();
    s.type = type;
    s.index1 = i1;
    s.index2 = i2;
    s.index3 = i3;
    for (int id : ids)
        s.ids.append(id);
    return s;
}

// "type i1 i2 i3 [ids]" for comparing selections in tables.
std::string describe(FCSelection const& s)
{
    std::string text = std::to_string(s.type) + " " + std::to_string(s.index1) + " " + std::to_string(s.index2)
                       + " " + std::to_string(s.index3);
    for (int i = 0; i < s.ids.count; ++i)
        text += (i == 0 ? " [" : " ") + std::to_string(s.ids.data[i]);
    return s.ids.count > 0 ? text + "]" : text;
}

// A square record of side 10 around (x, y) on an outline.
void square(FCElementSelRep* rep, int32_t x, int32_t y)
{
    // The edges are part of the square: around (200, 200) it covers 195 to 205. Squares whose
    // centres are 10 apart thus touch at one edge, but the centre of one is never inside the
    // other. Flags 3 have bit 0 set, without which hitTest would pass over it.
    rep->addRect(FGRect(x - 5, x + 5, y - 5, y + 5), 3);
}

} // namespace

TEST(Selection, NewSelectionStoresAsTwentyBytes)
{
    FCSelection s;
    CollectingOutStream out;
    s.write(out);
    Bytes expected;
    // Five 32-bit words: type 0, three indices of -1 for unset, and an id count of 0.
    expected.le32(0).le32(uint32_t(-1)).le32(uint32_t(-1)).le32(uint32_t(-1)).le32(0);
    EXPECT_EQ(out.bytes, expected.data);
}

TEST(Selection, AnnotationSelectionRoundTripAndEquality)
{
    FCSelection s;
    make(s, kFCSelAnnotations, -1, -1, -1, {7, 3});
    CollectingOutStream out;
    s.write(out);
    Bytes expected;
    // The ids follow their count in list order, 7 before 3, and are not sorted. The indices are
    // written even though annotations do not use them.
    expected.le32(23).le32(uint32_t(-1)).le32(uint32_t(-1)).le32(uint32_t(-1)).le32(2).le32(7).le32(3);
    EXPECT_EQ(out.bytes, expected.data);

    ZBInMemStream in(out.bytes.data(), int(out.bytes.size()));
    FCSelection back;
    back.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(describe(back), "23 -1 -1 -1 [7 3]");
    EXPECT_TRUE(back.equals(s));
}

// Which fields count depends on the type. Annotations compare their ids as a set, in whatever
// order, and disregard the indices; a series and one of its values differ by the second index;
// elements disregard the ids.
TEST(Selection, Equality)
{
    struct Case {
        char const* name;
        FCSelection a, b;
        bool equal;
    };
    // Each pair is built in place: selections are not copy-constructed.
    Case cases[7];
    auto set = [&](int i, char const* name, bool equal) {
        cases[i].name = name;
        cases[i].equal = equal;
    };
    make(cases[0].a, 16, 2, 5);
    make(cases[0].b, 16, 2, 5);
    set(0, "series 2 value 5 twice", true);
    make(cases[1].a, 16, 2, 5);
    make(cases[1].b, 16, 2, -1);
    set(1, "value 5 and the whole series", false);
    make(cases[2].a, 23, -1, -1, -1, {7, 3});
    make(cases[2].b, 23, -1, -1, -1, {3, 7});
    set(2, "ids 7, 3 and 3, 7", true);
    make(cases[3].a, 23, -1, -1, -1, {7, 3});
    make(cases[3].b, 23, -1, -1, -1, {7});
    set(3, "ids of other lengths", false);
    make(cases[4].a, 23, 1, 2, 3, {4});
    make(cases[4].b, 23, -1, -1, -1, {4});
    set(4, "annotations ignore the indices", true);
    make(cases[5].a, 15, 1, 2);
    make(cases[5].b, 16, 1, 2);
    set(5, "other types", false);
    make(cases[6].a, 17, -1, -1, 4, {9});
    make(cases[6].b, 17, -1, -1, 4);
    set(6, "elements ignore the ids", true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are checked, since a comparison that only looked for the ids of one side
        // in the other would accept {7} against {7, 3} one way round.
        EXPECT_EQ(c.a.equals(c.b), c.equal);
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

TEST(Selection, TypeRank)
{
    struct Case {
        int type, rank;
    };
    // The rank does not follow the code: 14 comes before 13, and 16 before 15. Elements (17),
    // annotations (23) and codes outside the table give -1.
    Case const cases[] = {{0, 0},  {1, 1},   {2, 2},   {14, 3},  {13, 4},  {16, 5},  {15, 6},
                          {22, 7}, {21, 8},  {18, 11}, {12, 12}, {4, 20},  {3, 21},  {17, -1},
                          {23, -1}, {24, -1}, {-1, -1}};
    for (Case const& c : cases)
        EXPECT_EQ(FCSelection::typeRank(c.type), c.rank) << c.type;
}

TEST(Selection, ReadingHostileRecords)
{
    struct Case {
        char const* name;
        Bytes bytes;
        ZBOSError error;
        int ids;
    };
    // Writes the five leading words with a chosen id count; a case appends as many ids as it
    // wants, so count and content can disagree.
    auto head = [](int32_t n) {
        Bytes b;
        b.le32(23).le32(1).le32(2).le32(3).le32(uint32_t(n));
        return b;
    };
    // A count of zero or less reads as no ids and leaves the stream in order. A count above what
    // the remaining bytes can hold is malformed, and then even the ids that are present, 1 and 2
    // in the fourth case, are not kept.
    Case const cases[] = {
        {"no ids", head(0), kZBOSOk, 0},
        {"a negative count", head(-4), kZBOSOk, 0},
        {"the smallest count", head(INT32_MIN), kZBOSOk, 0},
        {"a count beyond the bytes", head(3).le32(1).le32(2), kZBOSMalformed, 0},
        {"the largest count", head(INT32_MAX).le32(1), kZBOSMalformed, 0},
        {"two ids", head(2).le32(1).le32(2), kZBOSOk, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBInMemStream in(c.bytes.ptr(), c.bytes.size());
        FCSelection s;
        // An id from before the read must be gone afterwards in every case, including those where
        // the record has none or is refused.
        s.ids.append(99);
        {
            LargestAllocation probe;
            s.read(in);
            // INT32_MAX ids would take more than 8 GB, so the count has to be compared with the
            // bytes left before a buffer is sized from it. Two real ids fit well below the limit
            // of 64 bytes.
            EXPECT_LT(LargestAllocation::largest(), 64u);
        }
        EXPECT_EQ(in.getError(), c.error);
        // The type and the indices stand before the count, so they are taken over even when the
        // count is then refused.
        EXPECT_EQ(s.type, 23);
        EXPECT_EQ(s.index3, 3);
        EXPECT_EQ(s.ids.count, c.ids);
    }
}

TEST(Selection, ReadingStopsAtStreamErrors)
{
    FCSelection from;
    make(from, 23, -1, -1, -1, {5, 6, 7});
    CollectingOutStream out;
    from.write(out);
    // The record is 32 bytes long and is cut at every length below that, also inside a word. A cut
    // at 28 leaves two whole ids, which must not be kept as a partial list.
    for (size_t cut = 0; cut < out.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        TrickleInStream in(std::vector<unsigned char>(out.bytes.begin(), out.bytes.begin() + long(cut)));
        FCSelection s;
        s.read(in);
        EXPECT_EQ(in.getError(), kZBOSNoData);
        EXPECT_EQ(s.ids.count, 0);
    }

    // A stream that already carries an error is not read at all: its position stays at 0 and the
    // selection keeps its new state.
    ZBInMemStream failed(out.bytes.data(), int(out.bytes.size()));
    failed.setError(kZBOSNoMemory);
    FCSelection untouched;
    untouched.read(failed);
    EXPECT_EQ(failed.tell(), 0);
    EXPECT_EQ(untouched.type, 0);
}

// Lack of memory for the ids is not a stream error. The ids are still consumed, so the position
// ends after the record and whatever follows in the stream can be read from the right place.
TEST(Selection, ReadWithoutMemoryEndsWithNoIds)
{
    Bytes b;
    b.le32(23).le32(uint32_t(-1)).le32(uint32_t(-1)).le32(uint32_t(-1)).le32(2).le32(8).le32(9);
    ZBInMemStream in(b.ptr(), b.size());
    FCSelection s;
    {
        ZBAllocFailure noMemory(0);
        s.read(in);
    }
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.tell(), b.size());
    EXPECT_EQ(s.type, 23);
    EXPECT_EQ(s.ids.count, 0);
}

TEST(Selection, AssignmentSizesTheIdBuffer)
{
    struct Case {
        int before; // ids the target holds, in a buffer grown by appending
        int after;  // ids of the source
        int capacity;
    };
    // A buffer that is too small is replaced by one of exactly the needed size. One with more than
    // four places to spare shrinks to that size, and otherwise it stays: for two ids a capacity of
    // 8 has six to spare, for four ids only four.
    Case const cases[] = {
        {8, 2, 2},  // 2 < 8 - 4: shrunk to exactly 2
        {8, 4, 8},  // 4 is not below 4: kept
        {8, 9, 9},  // grown to exactly 9
        {0, 3, 3},
        {5, 0, 0},  // freed
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.after);
        FCSelection target;
        for (int i = 0; i < c.before; ++i)
            target.ids.append(100 + i);
        FCSelection source;
        Ints ids;
        for (int i = 0; i < c.after; ++i)
            ids.push_back(i);
        make(source, 23, 1, 2, 3, ids);
        target = source;
        EXPECT_EQ(target.ids.capacity, c.capacity);
        EXPECT_TRUE(target.equals(source));
        EXPECT_EQ(describe(target), describe(source));
        // An empty source frees the buffer, and the pointer must be null then and not keep the old
        // address.
        if (c.after == 0) {
            EXPECT_EQ(target.ids.data, nullptr);
        }
    }
}

TEST(Selection, AssignmentWithoutMemoryKeepsTheIds)
{
    FCSelection target;
    make(target, 23, -1, -1, -1, {1});
    FCSelection source;
    // Nine ids are more than the target's buffer holds, so copying them needs an allocation.
    make(source, 23, 4, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14, 15});
    ZBAllocFailure noMemory(0);
    target = source;
    // Type and indices are taken over, while the target keeps its old id 1. The result mixes both
    // selections, so after a failed assignment the two need not be equal.
    EXPECT_EQ(describe(target), "23 4 5 6 [1]");

    FCSelection& self = target;
    // Assigning a selection to itself must not release or empty the list it is about to copy from.
    target = self;
    EXPECT_EQ(describe(target), "23 4 5 6 [1]");
}

TEST(Selection, SelectOperations)
{
    FCSelection s;
    // Every field starts with a value, so the lines below show that each operation also clears the
    // fields it does not use.
    make(s, 15, 1, 2, 3, {4});
    s.selectAnnotation(9);
    EXPECT_EQ(describe(s), "23 -1 -1 -1 [9]");
    s.selectElement(4);
    EXPECT_EQ(describe(s), "17 -1 -1 4");

    FCChartSelRep reps;
    // Without any series the call fails, and it resets the selection instead of leaving the
    // element selected before.
    EXPECT_FALSE(s.selectSeries(&reps, 2));
    EXPECT_EQ(describe(s), "0 -1 -1 -1");
    reps.getSeriesRep(1);
    // Only series 1 was asked for, yet index 2 is accepted. Success therefore does not mean that
    // the series has an outline.
    EXPECT_TRUE(s.selectSeries(&reps, 2));
    EXPECT_EQ(describe(s), "16 2 -1 -1");
    s.reset();
    EXPECT_EQ(describe(s), "0 -1 -1 -1");
}

// A chart's outlines for the resolving, stepping and pointing tests: chart
// area, plot area and legend; series 0 with three labels (the second
// empty), two values, both error bars and its own outline; series 1 absent;
// series 2 with one value only; one further element; annotations 8 and 5.
class SelectionChart : public testing::Test {
protected:
    // The get calls make the outline they are asked for, so their order and their gaps shape the
    // chart: series 1 is skipped, and annotation 8 is made before annotation 5. The legend at
    // (950, 50) lies outside the plot area but inside the chart area.
    void SetUp() override
    {
        reps.getFixedRep(kFCSelChartArea)->addRect(FGRect(0, 1000, 0, 1000), 3);
        reps.getFixedRep(kFCSelPlotArea)->addRect(FGRect(100, 900, 100, 900), 3);
        square(reps.getFixedRep(kFCSelLegend), 950, 50);
        FCSeriesSelRep* s0 = reps.getSeriesRep(0);
        square(s0->getLabelRep(0), 200, 200);
        // Creates the label without adding a record to it. It exists but is empty, which is a
        // different case from an index out of range.
        s0->getLabelRep(1);
        square(s0->getLabelRep(2), 220, 200);
        square(&s0->seriesRep, 300, 300);
        square(s0->getValueRep(0), 400, 400);
        square(s0->getValueRep(1), 410, 400);
        square(&s0->errorBarReps[0], 500, 500);
        square(&s0->errorBarReps[1], 510, 500);
        FCSeriesSelRep* s2 = reps.getSeriesRep(2);
        square(s2->getValueRep(0), 600, 600);
        square(reps.getElementRep(0), 700, 700);
        square(&reps.getAnnotRep(8)->rep, 800, 800);
        square(&reps.getAnnotRep(5)->rep, 810, 800);
    }

    FCChartSelRep reps;
};

// A selection that stands for one outline gets it returned; one that stands for several gets null
// and has them put in the list.
TEST_F(SelectionChart, GetRep)
{
    struct Case {
        char const* name;
        int type, i1, i2, i3;
        Ints ids;
        FCElementSelRep* rep;
        size_t listed;
        // The selection after the call, since getRep may reset it.
        char const* after;
    };
    FCSeriesSelRep* s0 = reps.seriesReps.data[0];
    // All labels of series 0 list three outlines, the empty one included. Series 0 has an outline
    // of its own, which is returned alone; series 2 has none, so its value is listed in its place.
    // Annotation 4 has no outline and is left out of the list. An unknown code or an element index
    // out of range resets the selection, whereas a label or series out of range leaves it as it
    // was.
    Case const cases[] = {
        {"legend", 3, -1, -1, -1, {}, reps.getFixedRep(3), 0, "3 -1 -1 -1"},
        {"one label", 15, 0, 2, -1, {}, s0->labelReps.data[2], 0, "15 0 2 -1"},
        {"label 9 of three", 15, 0, 9, -1, {}, nullptr, 0, "15 0 9 -1"},
        {"all labels", 15, 0, -1, -1, {}, nullptr, 3, "15 0 -1 -1"},
        {"labels of an absent series", 15, 1, -1, -1, {}, nullptr, 0, "15 1 -1 -1"},
        {"a whole series with records", 16, 0, -1, -1, {}, &s0->seriesRep, 0, "16 0 -1 -1"},
        {"a whole series without", 16, 2, -1, -1, {}, nullptr, 1, "16 2 -1 -1"},
        {"one value", 16, 0, 1, -1, {}, s0->valueReps.data[1], 0, "16 0 1 -1"},
        {"series out of range", 16, 40, -1, -1, {}, nullptr, 0, "16 40 -1 -1"},
        {"second error bars", 22, 0, -1, -1, {}, &s0->errorBarReps[1], 0, "22 0 -1 -1"},
        {"error bars of an absent series", 21, 1, -1, -1, {}, nullptr, 0, "21 1 -1 -1"},
        {"an element", 17, -1, -1, 0, {}, reps.elementReps.data[0], 0, "17 -1 -1 0"},
        {"an element out of range", 17, -1, -1, 3, {}, nullptr, 0, "0 -1 -1 -1"},
        {"annotations", 23, -1, -1, -1, {5, 4, 8}, nullptr, 2, "23 -1 -1 -1 [5 4 8]"},
        {"nothing", 0, 3, 3, 3, {}, nullptr, 0, "0 -1 -1 -1"},
        {"an unknown code", 40, 3, 3, 3, {}, nullptr, 0, "0 -1 -1 -1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCSelection s;
        make(s, c.type, c.i1, c.i2, c.i3, c.ids);
        ZBTArray<FCElementSelRep*> list;
        EXPECT_EQ(FCSelection::getRep(&reps, &s, &list), c.rep);
        EXPECT_EQ(size_t(list.count), c.listed);
        EXPECT_EQ(describe(s), c.after);
    }

    // The annotations come in id order.
    FCSelection s;
    make(s, 23, -1, -1, -1, {5, 8});
    ZBTArray<FCElementSelRep*> list;
    FCSelection::getRep(&reps, &s, &list);
    ASSERT_EQ(list.count, 2);
    // The order is that of the selection's ids, 5 then 8, although annotation 8 was added to the
    // chart first.
    EXPECT_EQ(list.data[0], &reps.findAnnotRep(5)->rep);
    EXPECT_EQ(list.data[1], &reps.findAnnotRep(8)->rep);
}

TEST_F(SelectionChart, IsEmpty)
{
    struct Case {
        char const* name;
        int type, i1, i2, i3;
        Ints ids;
        bool empty;
    };
    // A selection is empty when none of the outlines it stands for has a record, so one filled
    // label among three, or one annotation of two, is enough. Absent series and indices out of
    // range count as empty too.
    Case const cases[] = {
        {"nothing", 0, -1, -1, -1, {}, true},
        {"chart area", 1, -1, -1, -1, {}, false},
        {"an axis without records", 4, -1, -1, -1, {}, true},
        {"all labels, one with records", 15, 0, -1, -1, {}, false},
        {"the empty label", 15, 0, 1, -1, {}, true},
        {"labels of series 2", 15, 2, -1, -1, {}, true},
        {"series 2 through its value", 16, 2, -1, -1, {}, false},
        {"an absent series", 16, 1, -1, -1, {}, true},
        {"a value out of range", 16, 0, 5, -1, {}, true},
        {"error bars of series 2", 21, 2, -1, -1, {}, true},
        {"error bars of series 0", 22, 0, -1, -1, {}, false},
        {"the element", 17, -1, -1, 0, {}, false},
        {"an element out of range", 17, -1, -1, 1, {}, true},
        {"an annotation without an outline and one with", 23, -1, -1, -1, {4, 5}, false},
        {"annotations without outlines", 23, -1, -1, -1, {4}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCSelection s;
        make(s, c.type, c.i1, c.i2, c.i3, c.ids);
        EXPECT_EQ(FCSelection::isEmpty(&reps, &s), c.empty);
    }
}

TEST_F(SelectionChart, SteppingGoesRoundTheCycleBothWays)
{
    // Only places with records appear: the empty label 1, the absent series 1 and the axes are
    // missing. Within a series come all labels, each label, the series, each value and then the
    // error bars. The annotations follow the order in which they were added, 8 before 5.
    std::vector<std::string> const cycle = {
        "1 -1 -1 -1",  "2 -1 -1 -1",  "3 -1 -1 -1",                                      // fixed outlines
        "15 0 -1 -1",  "15 0 0 -1",   "15 0 2 -1",  "16 0 -1 -1", "16 0 0 -1", "16 0 1 -1", // series 0
        "21 0 -1 -1",  "22 0 -1 -1",                                                    //
        "16 2 -1 -1",  "16 2 0 -1",                                                     // series 2
        "17 -1 -1 0",                                                                   // the element
        "23 -1 -1 -1 [8]", "23 -1 -1 -1 [5]",                                           // annotations
    };
    FCSelection s;
    // The second round shows that the step after the last annotation leads back to the chart area.
    for (size_t round = 0; round < 2; ++round) {
        for (std::string const& expected : cycle) {
            ASSERT_TRUE(FCSelection::selectNext(&reps, &s));
            EXPECT_EQ(describe(s), expected);
        }
    }

    // Backwards: from nothing to the chart area, then the cycle reversed.
    s.reset();
    ASSERT_TRUE(FCSelection::selectPrevious(&reps, &s));
    EXPECT_EQ(describe(s), "1 -1 -1 -1");
    // Starting from the chart area, the first step back wraps to the last entry, annotation 5, and
    // the last one ends at the chart area again.
    for (size_t k = cycle.size(); k-- > 0;) {
        ASSERT_TRUE(FCSelection::selectPrevious(&reps, &s));
        EXPECT_EQ(describe(s), cycle[k]);
    }
}

TEST_F(SelectionChart, SteppingFromPlacesOffTheCycle)
{
    struct Case {
        char const* name;
        int type, i1, i2, i3;
        Ints ids;
        char const* next;
    };
    // A step goes to the next filled place after the one the selection names, even if that one is
    // empty or absent: from the absent series 1 on to series 2. INT_MAX must not be incremented,
    // which would overflow. From several annotations the step starts at the first id, 8, and so
    // reaches 5. Where no place can be found, it starts over at the chart area.
    Case const cases[] = {
        {"an axis without records", 5, -1, -1, -1, {}, "15 0 -1 -1"},
        {"the empty label", 15, 0, 1, -1, {}, "15 0 2 -1"},
        {"a label out of range", 15, 0, 7, -1, {}, "16 0 -1 -1"},
        {"the absent series", 22, 1, -1, -1, {}, "16 2 -1 -1"},
        {"a series past the last", 16, 9, -1, -1, {}, "17 -1 -1 0"},
        {"a series index at the limit", 21, INT_MAX, -1, -1, {}, "17 -1 -1 0"},
        {"several annotations", 23, -1, -1, -1, {8, 5}, "23 -1 -1 -1 [5]"},
        {"an annotation without an outline", 23, -1, -1, -1, {4}, "1 -1 -1 -1"},
        {"an unknown code", 30, 1, 1, 1, {}, "1 -1 -1 -1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCSelection s;
        make(s, c.type, c.i1, c.i2, c.i3, c.ids);
        EXPECT_TRUE(FCSelection::selectNext(&reps, &s));
        EXPECT_EQ(describe(s), c.next);
    }
}

TEST_F(SelectionChart, SteppingNeedsTheChartAreasOutline)
{
    // The plot area, the legend and the rest still have records, but without the chart area both
    // directions refuse and leave the selection alone.
    reps.getFixedRep(kFCSelChartArea)->clear();
    FCSelection s;
    make(s, 3);
    EXPECT_FALSE(FCSelection::selectNext(&reps, &s));
    EXPECT_FALSE(FCSelection::selectPrevious(&reps, &s));
    EXPECT_EQ(describe(s), "3 -1 -1 -1");
}

TEST_F(SelectionChart, SteppingBackFromASelectionTheCycleNeverMeetsGivesUp)
{
    // The walk steps only over elements with records; several annotations
    // at once are no place on the cycle.
    FCSelection s;
    make(s, 23, -1, -1, -1, {8, 5});
    // A step forward from the same two annotations succeeds, as the test of places off the cycle
    // shows. Backwards the call fails and also resets the selection.
    EXPECT_FALSE(FCSelection::selectPrevious(&reps, &s));
    EXPECT_EQ(describe(s), "0 -1 -1 -1");
}

TEST_F(SelectionChart, SteppingWithOnlyTheChartArea)
{
    FCChartSelRep alone;
    alone.getFixedRep(kFCSelChartArea)->addRect(FGRect(0, 10, 0, 10), 3);
    FCSelection s;
    make(s, 1);
    // With a single place on the cycle each step leads back to it. The result is still true, so
    // true does not mean that the selection has changed.
    EXPECT_TRUE(FCSelection::selectNext(&alone, &s));
    EXPECT_EQ(describe(s), "1 -1 -1 -1");
    EXPECT_TRUE(FCSelection::selectPrevious(&alone, &s));
    EXPECT_EQ(describe(s), "1 -1 -1 -1");
}

TEST_F(SelectionChart, PointingFollowsTheDrawingOrder)
{
    // Overlaps at (300, 300): chart area, plot area, series 0's outline,
    // annotation 5 (layer -29) and a grid line; at (410, 400): value 1 of
    // series 0 and the label of series 2 drawn above it.
    FCAnnotsList list;
    // The order is rebuilt from back to front. Positive entries are annotation ids and negative
    // ones stand for layers of the chart itself, so annotation 8 at the end is topmost and
    // annotation 5 lies near the back.
    list.order.clear();
    for (int entry : {-30, -29, 5, -28, -27, -26, -25, -24, -22, -23, -21, 8})
        list.order.append(entry);
    square(&reps.findAnnotRep(5)->rep, 300, 300);
    // A line of width 0 is hit within 40 units. This one spans the whole chart area, so at (50,
    // 300), left of the plot area, it can be picked without anything in front of it.
    reps.getFixedRep(kFCSelGridLines2)->addLine(FGPoint(0, 300), FGPoint(1000, 300), 0, 3);
    square(reps.getSeriesRep(2)->getLabelRep(3), 410, 400);
    square(reps.getFixedRep(kFCSelSecondaryHAxisTitle), 950, 950);
    square(reps.getFixedRep(kFCSelTitle), 600, 950);
    square(reps.getFixedRep(kFCSelHighLow), 50, 950);
    square(reps.getFixedRep(kFCSelSecondaryVAxis), 150, 950);
    reps.seriesOrder.append(2);
    reps.seriesOrder.append(0);
    // Series 1 has no outlines and there is no series 77; picking has to pass over both.
    reps.seriesOrder.append(1);
    reps.seriesOrder.append(77);

    struct Case {
        int32_t x, y;
        // If false, a hit on a single label or value selects all labels or the whole series: "15 2
        // 3 -1" becomes "15 2 -1 -1".
        bool keepValue;
        char const* selected;
    };
    // At (505, 500) the squares of both error bars meet, and the first, type 21, is chosen; (515,
    // 500) lies only in the second. A point outside every outline gives the empty selection.
    Case const cases[] = {
        {300, 300, true, "16 0 -1 -1"},       // series 0 over annotation 5, the grid line and the plot area
        {800, 800, true, "23 -1 -1 -1 [8]"},  // on top of everything
        {950, 50, true, "3 -1 -1 -1"},
        {410, 400, true, "15 2 3 -1"},        // the label drawn above the value
        {410, 400, false, "15 2 -1 -1"},
        {600, 600, true, "16 2 0 -1"},
        {600, 600, false, "16 2 -1 -1"},
        {505, 500, true, "21 0 -1 -1"},
        {515, 500, true, "22 0 -1 -1"},
        {700, 700, true, "17 -1 -1 0"},
        {200, 200, true, "15 0 0 -1"},
        {950, 950, true, "12 -1 -1 -1"},
        {600, 950, true, "8 -1 -1 -1"},
        {50, 950, true, "18 -1 -1 -1"},
        {150, 950, true, "6 -1 -1 -1"},
        {50, 300, true, "14 -1 -1 -1"},       // the grid line outside the plot area
        {50, 50, true, "1 -1 -1 -1"},
        {2000, 2000, true, "0 -1 -1 -1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        FCSelection s;
        FCSelection::selectAt(&reps, &list, &s, c.x, c.y, c.keepValue, false);
        EXPECT_EQ(describe(s), c.selected);
    }
}

TEST_F(SelectionChart, PointingAtAnAnnotationWithToggle)
{
    FCAnnotsList list;
    list.order.append(8);
    list.order.append(5);
    struct Case {
        char const* name;
        Ints before;
        int32_t x;
        bool toggle;
        char const* after;
        bool changed;
    };
    // Without toggle, an annotation that is already selected leaves the whole selection as it is,
    // and any other replaces it. With toggle it is added at the end of the ids or taken out.
    // Taking out the last one leaves type 23 without ids, not type 0. At x = 800 only annotation 8
    // is under the point, since the square of annotation 5 starts at 805.
    Case const cases[] = {
        {"select alone", {}, 800, false, "23 -1 -1 -1 [8]", true},
        {"a selection holding it stays", {5, 8}, 800, false, "23 -1 -1 -1 [5 8]", false},
        {"another replaces it", {5}, 800, false, "23 -1 -1 -1 [8]", true},
        {"toggle adds", {5}, 800, true, "23 -1 -1 -1 [5 8]", true},
        {"toggle removes", {5, 8}, 800, true, "23 -1 -1 -1 [5]", true},
        {"toggle the last one away", {8}, 800, true, "23 -1 -1 -1", true},
        {"the same alone again", {8}, 800, false, "23 -1 -1 -1 [8]", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCSelection s;
        // An empty list means starting from nothing selected, type 0, and not from an annotation
        // selection without ids.
        if (!c.before.empty())
            make(s, 23, -1, -1, -1, c.before);
        EXPECT_EQ(FCSelection::selectAt(&reps, &list, &s, c.x, 800, true, c.toggle), c.changed);
        EXPECT_EQ(describe(s), c.after);
    }

    // A toggle from a selection of a chart element starts a new id list.
    FCSelection s;
    // The legend is of another type, so there is no id list to toggle in: its type is replaced and
    // annotation 5 becomes the only id.
    make(s, 3);
    EXPECT_TRUE(FCSelection::selectAt(&reps, &list, &s, 810, 800, true, true));
    EXPECT_EQ(describe(s), "23 -1 -1 -1 [5]");
}

TEST_F(SelectionChart, PointingReportsChanges)
{
    FCAnnotsList list;
    FCSelection s;
    EXPECT_TRUE(FCSelection::selectAt(&reps, &list, &s, 950, 50, true, false));
    EXPECT_EQ(describe(s), "3 -1 -1 -1");
    // (951, 51) is still inside the legend's square, which reaches from 945 to 955 and from 45 to
    // 55, so the selection stays the same.
    EXPECT_FALSE(FCSelection::selectAt(&reps, &list, &s, 951, 51, true, false));
    // The result tells whether the selection changed, not whether something was hit. Pointing at
    // nothing gives true while it drops the legend, and false once nothing is selected.
    EXPECT_TRUE(FCSelection::selectAt(&reps, &list, &s, 5000, 50, true, false));
    EXPECT_EQ(describe(s), "0 -1 -1 -1");
    EXPECT_FALSE(FCSelection::selectAt(&reps, &list, &s, 5000, 50, true, false));
}

TEST_F(SelectionChart, PointingAtAnAnnotationWithoutMemorySelectsNothing)
{
    FCAnnotsList list;
    list.order.append(8);
    FCSelection s;
    make(s, 2);
    // The id of the annotation cannot be stored. The selection then falls back to nothing instead
    // of becoming type 23 without ids, and the call returns true because the plot area is no
    // longer selected.
    ZBAllocFailure noMemory(0);
    EXPECT_TRUE(FCSelection::selectAt(&reps, &list, &s, 800, 800, true, false));
    EXPECT_EQ(describe(s), "0 -1 -1 -1");
}
