/*
 * Checks the part of a plot style that is common to the plot kinds: its defaults, its stored
 * record, its list of series indices, its animation times and its copies. A small subclass
 * supplies the animation methods so that the base can be built and driven. The record tests build
 * the expected bytes by hand and either compare them with what write produces or feed them to
 * read, then look at both the style and the stream's error and position.
 */
#include "chart/styles/plot_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/document/chart_data.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"

namespace {

// The smallest kind: animation kinds 1 .. 3, one member of its own that
// its look copy takes.
class TestPlotStyle : public FCPlotStyle {
public:
    // Starts at animation 2, inside the accepted range, so a fresh style has an animation and
    // getAnimTimes succeeds until a test sets kFCAnimNone.
    explicit TestPlotStyle(int32_t type = kFCPlotColumn) : FCPlotStyle(nullptr, type) { anim = 2; }

    void copyStyle(FCPlotStyle const& other) override
    {
        FCPlotStyle::copyStyle(other);
        ++lookCopies;
    }
    bool animNeedsOverlap(int32_t a) const override { return a >= 2 && a <= 3; }
    int32_t getLastAnimIndex() const override { return 3; }
    ZBStringW getAnimName(int32_t a) const override { return a == 2 ? ZBStringW(L"Appear") : ZBStringW(); }
    int32_t getAnim() const override { return anim; }
    void setAnim(int32_t a) override { anim = a; }
    bool hasAnim() const override { return anim != kFCAnimNone; }

    // Rises only when a call reaches the override above, which lets a test tell a virtual
    // copyStyle call from one bound to the base.
    int lookCopies = 0;
};

// The times are compared as raw bits because the record stores a float as its 32-bit pattern, low
// byte first.
constexpr uint32_t kOne = 0x3F800000;   // 1.0f
constexpr uint32_t kTwo = 0x40000000;   // 2.0f
constexpr uint32_t kThree = 0x40400000; // 3.0f

// Turns the list into a vector so that one comparison covers count, order and duplicates. An empty
// list gives an empty vector, as both pointers are then equal.
std::vector<int> indicesOf(FCPlotStyle const& style)
{
    return std::vector<int>(style.seriesIndices.data, style.seriesIndices.data + style.seriesIndices.count);
}

// A base record with the given fields; overlap < 0 leaves it out.
Bytes baseRecord(uint32_t version, std::vector<int> const& indices, int secondary, uint32_t start, uint32_t end,
                 int64_t overlap)
{
    // The field order is the format itself: version, count, indices, one flag byte, start, end,
    // overlap. With three indices and an overlap that is 4 + 4 + 12 + 1 + 4 + 4 + 4 = 33 bytes.
    Bytes b;
    b.le32(version).le32(static_cast<uint32_t>(indices.size()));
    // A negative index keeps its bits through the cast, so -1 goes out as 0xFFFFFFFF.
    for (int i : indices)
        b.le32(static_cast<uint32_t>(i));
    b.u8(secondary).le32(start).le32(end);
    // Leaving the overlap out gives either a complete version 1 record or a version 2 record that
    // ends too early.
    if (overlap >= 0)
        b.le32(static_cast<uint32_t>(overlap));
    return b;
}

} // namespace

TEST(PlotStyle, Defaults)
{
    TestPlotStyle style(kFCPlotBar);
    EXPECT_EQ(style.plotType, kFCPlotBar);
    EXPECT_EQ(style.owner, nullptr);
    EXPECT_EQ(style.seriesIndices.count, 0);
    EXPECT_FALSE(style.secondaryAxis);
    EXPECT_TRUE(style.legendBox);
    EXPECT_FALSE(style.legendBoxEffect);
    EXPECT_TRUE(style.valuesVertical);
    EXPECT_FALSE(style.numericHorizontal);
    EXPECT_FALSE(style.usesHorizontalAxis);
    EXPECT_FALSE(style.usesVerticalAxis);
    EXPECT_TRUE(style.inLegend);
    EXPECT_FALSE(style.legendByValue);
    EXPECT_FALSE(style.usesXValues);
    EXPECT_FALSE(style.usesSizeValues);
    EXPECT_FALSE(style.generated);
    EXPECT_EQ(style.animStart, 1.0f);
    EXPECT_EQ(style.animEnd, 3.0f);
    EXPECT_EQ(style.overlap, 75); // a style that was never read keeps 75
    // Both start as true so that the test passes only if getStacked really writes false to them.
    bool stacked = true, percent = true;
    style.getStacked(&stacked, &percent);
    EXPECT_FALSE(stacked);
    EXPECT_FALSE(percent);
}

TEST(PlotStyle, WritesTheBaseRecord)
{
    TestPlotStyle style;
    style.addSeries(4);
    style.addSeries(-1);
    style.secondaryAxis = true;
    style.animStart = 2.0f;
    style.overlap = 40;
    CollectingOutStream out;
    style.write(out);
    EXPECT_EQ(out.bytes, baseRecord(2, {4, -1}, 1, kTwo, kThree, 40).data);

    // The typed form is the plot type in four bytes followed by the very same record, so whoever
    // reads it has to take the type off before calling read.
    CollectingOutStream typed;
    style.writeWithType(typed);
    EXPECT_EQ(typed.bytes, Bytes().le32(kFCPlotColumn).raw(out.bytes).data);
}

TEST(PlotStyle, ReadsBaseRecords)
{
    struct Case {
        char const* name;
        Bytes record;
        std::vector<int> indices;
        bool secondary;
        float start, end;
        int32_t overlap;
    };
    // A version 1 record carries no overlap, so the style's own 75 stands and then goes through
    // the same 75 to 66 change as a stored 75; the neighbours 74 and 76 pin that to the one value.
    // A flag byte of 2 counts as true, and after a negative count the flag byte follows at once.
    const Case cases[] = {
        {"version 2", baseRecord(2, {3, 1, 3}, 1, kOne, kThree, 50), {3, 1, 3}, true, 1, 3, 50},
        {"version 1 keeps the overlap, 75 reads as 66", baseRecord(1, {0}, 0, kOne, kTwo, -1), {0}, false, 1, 2, 66},
        {"overlap 75 reads back as 66", baseRecord(2, {}, 0, kOne, kThree, 75), {}, false, 1, 3, 66},
        {"overlap 74 stays", baseRecord(2, {}, 0, kOne, kThree, 74), {}, false, 1, 3, 74},
        {"overlap 76 stays", baseRecord(2, {}, 0, kOne, kThree, 76), {}, false, 1, 3, 76},
        {"start after end swaps", baseRecord(2, {}, 2, kThree, kOne, 0), {}, true, 1, 3, 0},
        {"negative count empties", Bytes().le32(2).le32(0xFFFFFFFF).u8(0).le32(kOne).le32(kOne).le32(9), {}, false, 1, 1, 9},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlotStyle style;
        // The extra index has to vanish in every case, the empty ones included: read replaces the
        // list and does not append to it.
        style.addSeries(77);
        ZBInMemStream in(c.record.ptr(), c.record.size());
        style.read(in);
        EXPECT_EQ(in.getError(), kZBOSOk);
        // The position must land exactly on the record's end, or data stored behind it would be
        // read from the wrong place.
        EXPECT_EQ(in.tell(), c.record.size());
        EXPECT_EQ(indicesOf(style), c.indices);
        EXPECT_EQ(style.secondaryAxis, c.secondary);
        EXPECT_EQ(style.animStart, c.start);
        EXPECT_EQ(style.animEnd, c.end);
        EXPECT_EQ(style.overlap, c.overlap);
    }
}

TEST(PlotStyle, RejectsBadRecords)
{
    struct Case {
        char const* name;
        Bytes record;
        ZBOSError status;
    };
    // An unknown version or an impossible count is malformed, while a record that merely stops
    // early is out of data. In the count of 3, the indices need 12 bytes and only 8 are left.
    const Case cases[] = {
        {"version 0", baseRecord(0, {1}, 1, kTwo, kThree, 10), kZBOSMalformed},
        {"version 3", baseRecord(3, {1}, 1, kTwo, kThree, 10), kZBOSMalformed},
        // A count the stream cannot hold is refused before any allocation.
        {"huge count", Bytes().le32(2).le32(0x7FFFFFFF).le32(1).le32(2), kZBOSMalformed},
        {"count beyond the bytes left", Bytes().le32(2).le32(3).le32(1).le32(2), kZBOSMalformed},
        {"cut in the times", Bytes().le32(2).le32(0).u8(1).le32(kTwo), kZBOSNoData},
        {"cut in the overlap", baseRecord(2, {}, 1, kTwo, kThree, -1), kZBOSNoData},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlotStyle style;
        ZBInMemStream in(c.record.ptr(), c.record.size());
        style.read(in);
        EXPECT_EQ(in.getError(), c.status);
        // Neither the stored 10 nor the change to 66 may show: a failed read leaves the overlap at
        // its default.
        EXPECT_EQ(style.overlap, 75);
    }
}

TEST(PlotStyle, ReadsNothingFromAStreamInError)
{
    Bytes record = baseRecord(2, {5}, 1, kTwo, kThree, 10);
    ZBInMemStream in(record.ptr(), record.size());
    // The error is set before read is called, so the valid record behind it must stay untouched
    // and the position at 0.
    in.setError(kZBOSMalformed);
    TestPlotStyle style;
    style.read(in);
    EXPECT_EQ(style.seriesIndices.count, 0);
    EXPECT_EQ(style.animStart, 1.0f);
    EXPECT_EQ(in.tell(), 0);
}

TEST(PlotStyle, ReadsIndicesFromAStreamThatCannotTell)
{
    std::vector<int> indices;
    // A thousand entries force the list to grow while reading, and the repeated values 0 to 6 show
    // that duplicates survive in order.
    for (int i = 0; i < 1000; ++i)
        indices.push_back(i % 7);
    Bytes record = baseRecord(2, indices, 0, kOne, kTwo, 20);
    TrickleInStream in(record.data);
    TestPlotStyle style;
    style.read(in);
    EXPECT_EQ(in.getError(), kZBOSOk);
    EXPECT_EQ(indicesOf(style), indices);
    EXPECT_EQ(style.overlap, 20);

    // A hostile count over such a stream fails when the bytes run out,
    // having grown only with what arrived.
    Bytes cut = Bytes().le32(2).le32(0x7FFFFFF0).le32(1).le32(2);
    TrickleInStream short_(cut.data);
    TestPlotStyle other;
    other.read(short_);
    EXPECT_EQ(short_.getError(), kZBOSNoData);
    // Two indices did arrive before the data ended, yet the list ends up empty and not half
    // filled.
    EXPECT_EQ(other.seriesIndices.count, 0);
}

TEST(PlotStyle, IndicesWithoutMemoryAreConsumed)
{
    Bytes record = baseRecord(2, {1, 2, 3}, 1, kOne, kThree, 30);
    TestPlotStyle style;
    ZBInMemStream in(record.ptr(), record.size());
    {
        // The inner block confines the failure to the read; the record, style and stream are set
        // up before it, and the checks run after it.
        ZBAllocFailure failure;
        style.read(in);
    }
    EXPECT_EQ(in.getError(), kZBOSOk);
    // The list is given up but its 12 bytes are still skipped, which is why the flag and the
    // overlap below come out right and the stream reports no error.
    EXPECT_EQ(style.seriesIndices.count, 0);
    EXPECT_TRUE(style.secondaryAxis);
    EXPECT_EQ(style.overlap, 30);
}

TEST(PlotStyle, RoundTrip)
{
    TestPlotStyle style;
    style.setSeries(9);
    style.addSeries(2);
    style.animStart = 0.5f;
    style.animEnd = 4.25f;
    // Any value but 75 will do here, since a stored 75 would come back as 66.
    style.overlap = 10;
    CollectingOutStream out;
    style.write(out);
    TestPlotStyle back;
    ZBInMemStream in(out.bytes.data(), static_cast<int>(out.bytes.size()));
    back.read(in);
    EXPECT_EQ(indicesOf(back), (std::vector<int>{9, 2}));
    EXPECT_EQ(back.animStart, 0.5f);
    EXPECT_EQ(back.animEnd, 4.25f);
    EXPECT_EQ(back.overlap, 10);
}

TEST(PlotStyle, SeriesList)
{
    TestPlotStyle style;
    style.addSeries(1);
    style.addSeries(3);
    style.addSeries(1);
    style.addSeries(0);
    style.removeSeries(1); // the first of the two only
    EXPECT_EQ(indicesOf(style), (std::vector<int>{3, 1, 0}));
    // Removing an index that is not in the list leaves it as it was.
    style.removeSeries(8);
    EXPECT_EQ(indicesOf(style), (std::vector<int>{3, 1, 0}));
    style.setSeries(6);
    EXPECT_EQ(indicesOf(style), (std::vector<int>{6}));
}

TEST(PlotStyle, LooksSeriesUpByIndex)
{
    FCData data;
    FCDataSeries* s0 = data.getOrCreateSeries(0);
    FCDataSeries* s2 = data.getOrCreateSeries(2); // entry 1 stays null
    TestPlotStyle style;
    // Positions 0 to 4 hold a present series, the null entry, an index past the data's end, a
    // negative index and another present series.
    for (int index : {2, 1, 7, -1, 0})
        style.addSeries(index);
    // The second argument is a position in the style's list and not a series index: position 0
    // holds index 2 and so yields s2. Positions outside the list, 5 and -1, yield null.
    EXPECT_EQ(style.getSeries(&data, 0), s2);
    EXPECT_EQ(style.getSeries(&data, 1), nullptr);
    EXPECT_EQ(style.getSeries(&data, 2), nullptr);
    EXPECT_EQ(style.getSeries(&data, 3), nullptr);
    EXPECT_EQ(style.getSeries(&data, 4), s0);
    EXPECT_EQ(style.getSeries(&data, 5), nullptr);
    EXPECT_EQ(style.getSeries(&data, -1), nullptr);

    ZBTArray<FCDataSeries*> list;
    // The entry put in first must be gone afterwards. What remains follows the style's order, with
    // the three positions that yield null left out.
    list.append(s0);
    style.getSeriesList(&data, &list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.data[0], s2);
    EXPECT_EQ(list.data[1], s0);
}

TEST(PlotStyle, AnimationTimes)
{
    TestPlotStyle style;
    style.animStart = 0.5f;
    float start = -1, end = -1;
    EXPECT_TRUE(style.getAnimTimes(&start, &end));
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(end, 3.0f);

    style.setAnim(kFCAnimNone);
    // The value -1 marks the outputs, so the checks below prove that a false result leaves them
    // unwritten.
    start = end = -1;
    EXPECT_FALSE(style.getAnimTimes(&start, &end));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
}

TEST(PlotStyle, Copies)
{
    // Built as a line while its targets are columns, so that a copied plot type would be noticed.
    TestPlotStyle source(kFCPlotLine);
    source.addSeries(5);
    source.addSeries(6);
    source.secondaryAxis = true;
    source.animStart = 0.25f;
    source.animEnd = 2.0f;
    source.overlap = 12;
    source.inLegend = false; // capability flags are never copied

    TestPlotStyle look;
    // The look covers the times and the overlap; the axis choice and the series list belong to the
    // full copy alone.
    look.copyStyle(source);
    EXPECT_EQ(look.animStart, 0.25f);
    EXPECT_EQ(look.overlap, 12);
    EXPECT_FALSE(look.secondaryAxis);
    EXPECT_EQ(look.seriesIndices.count, 0);

    // The base's full copy uses the base's look copy, not the kind's.
    TestPlotStyle full;
    full.copyFrom(source);
    EXPECT_EQ(full.lookCopies, 0);
    EXPECT_TRUE(full.secondaryAxis);
    EXPECT_EQ(indicesOf(full), (std::vector<int>{5, 6}));
    EXPECT_EQ(full.animEnd, 2.0f);
    EXPECT_TRUE(full.inLegend);
    EXPECT_EQ(full.plotType, kFCPlotColumn);

    full.copyLook(source); // nothing in the base
    EXPECT_EQ(full.overlap, 12);
}

TEST(PlotStyle, PieTypeTest)
{
    // Runs past both ends of the valid types and compares with 1 and 0 exactly, not just with true
    // and false.
    for (int type = -1; type <= 9; ++type)
        EXPECT_EQ(fcIsPiePlotType(type), type == kFCPlotPie ? 1 : 0) << "type " << type;
}
