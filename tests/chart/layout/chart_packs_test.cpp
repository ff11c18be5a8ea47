// Style packs: plot and series packs, their names and identifiers, the
// derivation of one plot type's looks from another's, and the records of
// plot and series packs, hostile ones included.
#include "chart/layout/chart_packs.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_records.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"

namespace {

// A series look with own lists and settings that reset drops.
void fillLook(FCSeriesStyle& s, int k)
{
    // The red part carries k, so looks made with different k can be told apart: k = 3 gives 30. It
    // stays distinct up to k = 25, beyond which the byte wraps round.
    s.defaultValueStyle.frame.fill.color = FCColor(uint8_t(10 * k), 20, 30, 255);
    s.defaultValueStyle.frame.fill.type = kFCFillLinear;
    s.defaultValueStyle.frame.fill.direction = 1;
    s.defaultLabelStyle.contents = 0x7E;
    // Asking for an own style creates the entry, which leaves the lists filled for the tests that
    // expect them to be emptied.
    s.getOwnValueStyle(2)->marker.size = 44;
    s.getOwnLabelStyle(1)->contents = 0x40;
    s.varyColors = true;
    s.colorCycle.append(new FCValueStyle());
    s.labelMode = kFCShowLast;
    s.labelsInside = true;
}

// A plot pack of n series packs made from looks.
void fillPlotPack(FCPlotPack& pack, int n)
{
    // The old default overlap (75) reads back as 66: another value round
    // trips.
    if (pack.plotStyle)
        pack.plotStyle->overlap = 50;
    // Each look ends with its turn of the loop, so the series pack must have copied what it keeps.
    for (int k = 0; k < n; ++k) {
        FCSeriesStyle look;
        fillLook(look, k);
        // A fatal assertion leaves just this helper, and the calling test goes on.
        ASSERT_NE(pack.addSeriesPack(&look), nullptr);
    }
}

// Picks out the version nibble and the two variant bits. With data3 = 0x4ABC and data4[0] = 0xA5
// the result is 4 and 2, the pair that a random version 4 id shows.
std::tuple<int, int> uuidBits(FCGuid const& id)
{
    // Bytes 6 and 8 of the textual form: the high byte of data3, data4[0].
    return {id.data3 >> 12, id.data4[0] >> 6};
}

// Takes the record by value, so the caller's original stays whole for the next case. The four
// bytes at the offset must lie inside the record.
RecordBytes withWord(RecordBytes r, size_t at, uint32_t v)
{
    RecordBytes w = le32(v);
    std::copy(w.begin(), w.end(), r.begin() + long(at));
    return r;
}

// Returns the stream's error, which is how the read reports failure, and leaves the pack to the
// caller for inspection.
ZBOSError readPlotPack(FCPlotPack& pack, RecordBytes const& bytes)
{
    ZBInMemStream in(bytes.data(), int(bytes.size()));
    pack.read(in);
    return in.getError();
}

} // namespace

TEST(FCPlotPack, NamesByPlotType)
{
    // Ordered by type number, which starts at 1, hence the index type - 1 below.
    wchar_t const* const names[] = {L"Column", L"Line", L"Pie", L"Bar", L"XY (Scatter)", L"Area", L"Bubble"};
    for (int32_t type = kFCPlotColumn; type <= kFCPlotBubble; ++type) {
        FCPlotPack pack(nullptr, type);
        EXPECT_EQ(pack.getPlotType(), type);
        EXPECT_EQ(pack.getName(), ZBStringW(names[type - 1]));
    }
    FCPlotPack none(nullptr, kFCPlotColumn);
    delete none.plotStyle;
    // Cleared after the delete so that the pack does not keep a dangling pointer. The type is
    // asked of the plot style, so without one it is 0 and the name is empty.
    none.plotStyle = nullptr;
    EXPECT_EQ(none.getPlotType(), 0);
    EXPECT_EQ(none.getName(), ZBStringW());
}

TEST(FCPlotPack, SeriesPacksAreNumberedAndGetVersionFourIds)
{
    FCPlotPack pack(nullptr, kFCPlotLine);
    // Three parts of each id are enough for the comparison. The set drops duplicates, so 40
    // entries mean 40 different ids.
    std::set<std::tuple<uint32_t, uint16_t, uint16_t>> seen;
    for (int k = 0; k < 40; ++k) {
        FCSeriesPack* added = pack.addSeriesPack(nullptr);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->owner, &pack);
        EXPECT_EQ(added->name, zbFormatW(L"Style %d", k + 1));
        EXPECT_EQ(uuidBits(added->id), std::make_tuple(4, 2));
        ASSERT_NE(added->seriesStyle, nullptr);
        seen.insert({added->id.data1, added->id.data2, added->id.data3});
    }
    EXPECT_EQ(seen.size(), 40u);

    // The number follows the count, not the names already there.
    pack.removeSeriesPack(0);
    // Indices outside the list are ignored. After the first removal 39 packs remain with the
    // indices 0 to 38, so 39 is just past the end.
    pack.removeSeriesPack(-1);
    pack.removeSeriesPack(39);
    ASSERT_EQ(pack.seriesPacks.count, 39);
    EXPECT_EQ(pack.seriesPacks.data[0]->name, ZBStringW(L"Style 2"));
    // There are 39 packs, so the next number is 40, although the last pack already bears that
    // name: names may repeat, and the id is what tells packs apart.
    EXPECT_EQ(pack.addSeriesPack(nullptr)->name, ZBStringW(L"Style 40"));

    // In the record the id is in GUID order: byte 7 of the 16 holds the
    // version nibble, byte 8 the variant bits.
    RecordBytes r = recordOf(*pack.seriesPacks.data[0]);
    // Version word, name length, the byte before the characters and the seven two-byte characters
    // of "Style 2": the id starts at 4 + 4 + 1 + 14 = 23.
    size_t at = 4 + 4 + 1 + 2 * 7;
    EXPECT_EQ(r[at + 7] >> 4, 4);
    EXPECT_EQ(r[at + 8] >> 6, 2);
}

TEST(FCSeriesPack, SetKeepsTheSeriesLevelLookOnly)
{
    FCSeriesStyle look;
    // The look has values, labels, a colour cycle and a label mode that must not get into the
    // pack, next to the series-wide settings that must.
    fillLook(look, 3);
    FCSeriesPack pack(nullptr);
    FCGuid id;
    id.data1 = 77;
    pack.set(ZBStringW(L"Mine"), id, &look);
    ASSERT_NE(pack.seriesStyle, nullptr);
    FCSeriesStyle const& kept = *pack.seriesStyle;
    EXPECT_EQ(pack.name, ZBStringW(L"Mine"));
    EXPECT_TRUE(pack.id == id);
    EXPECT_EQ(kept.defaultValueStyle.frame.fill.color, FCColor(30, 20, 30, 255));
    EXPECT_EQ(kept.defaultLabelStyle.contents, 0x7E);
    EXPECT_TRUE(kept.labelsInside);
    EXPECT_EQ(kept.valueStyles.count, 0);
    EXPECT_EQ(kept.labelStyles.count, 0);
    EXPECT_FALSE(kept.varyColors);
    EXPECT_EQ(kept.colorCycle.count, 0);
    EXPECT_EQ(kept.labelMode, kFCShowEveryNth);

    // From its own look; then without one, the defaults.
    pack.set(pack.name, pack.id, pack.seriesStyle);
    // The source was the pack's own look, so set must not release it before it has been copied.
    EXPECT_EQ(pack.seriesStyle->defaultValueStyle.frame.fill.color, FCColor(30, 20, 30, 255));
    pack.set(ZBStringW(L"Bare"), FCGuid(), nullptr);
    // Compared as records, so each stored setting is checked against the default without being
    // named.
    EXPECT_EQ(recordOf(*pack.seriesStyle), recordOf(FCSeriesStyle()));

    pack.clear();
    EXPECT_EQ(pack.seriesStyle, nullptr);
    EXPECT_EQ(pack.name, ZBStringW());
    EXPECT_TRUE(pack.id == FCGuid());
}

TEST(FCChartPack, GetPlotPackMakesOnePackPerType)
{
    FCChartPack chart;
    // Looking up a type does not create it: a missing pack gives -1 or null, and getPlotPack is
    // the call that makes one.
    EXPECT_EQ(chart.findPlotPackIndex(kFCPlotPie), -1);
    EXPECT_EQ(chart.findPlotPack(kFCPlotPie), nullptr);
    FCPlotPack* pie = chart.getPlotPack(kFCPlotPie);
    FCPlotPack* bar = chart.getPlotPack(kFCPlotBar);
    ASSERT_NE(pie, nullptr);
    ASSERT_NE(bar, nullptr);
    // A second request gives the same object, so pointers obtained earlier stay in use and the
    // count stays at 2.
    EXPECT_EQ(chart.getPlotPack(kFCPlotPie), pie);
    EXPECT_EQ(chart.plotPacks.count, 2);
    EXPECT_EQ(chart.findPlotPackIndex(kFCPlotBar), 1);
    EXPECT_EQ(pie->owner, &chart);
    // Types without a plot kind make nothing.
    EXPECT_EQ(chart.getPlotPack(0), nullptr);
    // 0 and 8 lie just outside the types 1 to 7.
    EXPECT_EQ(chart.getPlotPack(8), nullptr);
    EXPECT_EQ(chart.plotPacks.count, 2);
}

TEST(FCChartPack, CopyPlotPackConvertsTheSeriesLooks)
{
    FCChartPack chart;
    FCPlotPack* column = chart.getPlotPack(kFCPlotColumn);
    fillPlotPack(*column, 2);
    // The target type comes first and the source type second. The bar pack does not exist yet and
    // is made by the call.
    FCPlotPack* bar = chart.copyPlotPack(kFCPlotBar, kFCPlotColumn);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, chart.findPlotPack(kFCPlotBar));
    ASSERT_EQ(bar->seriesPacks.count, 2);
    for (int k = 0; k < 2; ++k) {
        FCSeriesPack const* from = column->seriesPacks.data[k];
        FCSeriesPack const* to = bar->seriesPacks.data[k];
        EXPECT_EQ(to->name, from->name);
        // The name is carried over, but the copy gets an id of its own, since both packs now live
        // in the same chart pack.
        EXPECT_FALSE(to->id == from->id);
        EXPECT_EQ(to->owner, bar);
        // Lying down: the vertical gradient turns and the label contents
        // keep what a bar shows.
        EXPECT_EQ(to->seriesStyle->defaultValueStyle.frame.fill.direction, 0);
        // Of the contents 0x7E that fillLook sets, 0x1A is dropped and 0x64 remains.
        EXPECT_EQ(to->seriesStyle->defaultLabelStyle.contents, 0x64);
        // The conversion works on the copy, so the column's look still has its vertical gradient.
        EXPECT_EQ(from->seriesStyle->defaultValueStyle.frame.fill.direction, 1);
    }
}

TEST(FCChartPack, CopyPlotPackOntoItselfCopiesThePacksThereAtTheStart)
{
    FCChartPack chart;
    fillPlotPack(*chart.getPlotPack(kFCPlotLine), 3);
    FCPlotPack* line = chart.copyPlotPack(kFCPlotLine, kFCPlotLine);
    ASSERT_NE(line, nullptr);
    // Source and target are the same list, which grows during the copy. The number of packs is
    // therefore fixed at the start: 3 + 3 = 6, where a loop up to the current count would not end.
    ASSERT_EQ(line->seriesPacks.count, 6);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(line->seriesPacks.data[3 + k]->name, line->seriesPacks.data[k]->name);
        // From a type to itself nothing is converted, so the looks are equal byte for byte.
        EXPECT_EQ(recordOf(*line->seriesPacks.data[3 + k]->seriesStyle),
                  recordOf(*line->seriesPacks.data[k]->seriesStyle));
    }
}

TEST(FCChartPack, CopyPlotPackWithoutASourceMakesAnEmptyTarget)
{
    FCChartPack chart;
    FCPlotPack* area = chart.copyPlotPack(kFCPlotArea, kFCPlotBubble);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->seriesPacks.count, 0);
    // The missing bubble source is not created by the call, so the area pack is the single one.
    EXPECT_EQ(chart.plotPacks.count, 1);
    EXPECT_EQ(chart.copyPlotPack(0, kFCPlotArea), nullptr);
}

TEST(FCPlotPack, RecordRoundTrips)
{
    FCPlotPack pack(nullptr, kFCPlotPie);
    // Moves a setting that belongs to pie plots off its default, so the record must carry the part
    // that depends on the type. The cast holds because the pack was just made as a pie.
    static_cast<FCPlotPieStyle*>(pack.plotStyle)->startAngle = 45;
    fillPlotPack(pack, 3);
    RecordBytes r = recordOf(pack);
    // Version, then the plot style's blob of kind 1.
    EXPECT_EQ(RecordBytes(r.begin(), r.begin() + 8), cat({le32(1), le32(1)}));

    // The target starts with another type and a series pack of its own, so the read has to replace
    // both the plot style and the list.
    FCPlotPack back(nullptr, kFCPlotColumn);
    fillPlotPack(back, 1);
    ASSERT_EQ(readPlotPack(back, r), kZBOSOk);
    ASSERT_NE(back.plotStyle, nullptr);
    EXPECT_EQ(back.getPlotType(), kFCPlotPie);
    ZBOutMemStream a, b;
    pack.plotStyle->write(a);
    back.plotStyle->write(b);
    EXPECT_EQ(RecordBytes(a.data, a.data + a.size), RecordBytes(b.data, b.data + b.size));
    ASSERT_EQ(back.seriesPacks.count, 3);
    for (int k = 0; k < 3; ++k) {
        FCSeriesPack const* p = back.seriesPacks.data[k];
        EXPECT_EQ(p->owner, &back);
        EXPECT_EQ(p->name, pack.seriesPacks.data[k]->name);
        // Unlike copyPlotPack, reading keeps the ids, so a stored series pack can still be
        // recognised.
        EXPECT_TRUE(p->id == pack.seriesPacks.data[k]->id);
        EXPECT_EQ(recordOf(*p->seriesStyle), recordOf(*pack.seriesPacks.data[k]->seriesStyle));
    }
    EXPECT_EQ(recordOf(back), r);
}

TEST(FCPlotPack, HostileRecordsFailCleanly)
{
    FCPlotPack source(nullptr, kFCPlotBar);
    fillPlotPack(source, 2);
    RecordBytes r = recordOf(source);
    // The record starts with its version and the style blob's kind, so the blob's length stands at
    // offset 8 and its content at 12. The series count follows directly after that content.
    size_t styleLength = zbGetLE32(r.data() + 8);
    size_t countAt = 4 + 8 + styleLength;
    size_t firstSeries = countAt + 4;
    size_t seriesLength = zbGetLE32(r.data() + firstSeries + 4);

    // Marks a case in which any error will do: when a blob is cut by three bytes, the exact status
    // is not part of what the test fixes.
    constexpr ZBOSError kAnyFailure = 1;
    struct Case {
        char const* name;
        RecordBytes bytes;
        ZBOSError status;
    } const cases[] = {
        {"version 2", withWord(r, 0, 2), kZBOSMalformed},
        {"version 0", withWord(r, 0, 0), kZBOSMalformed},
        {"huge count", withWord(r, countAt, 0x7FFFFFFF), kZBOSMalformed},
        {"count beyond the packs", withWord(r, countAt, 3), kZBOSNoData},
        {"style blob longer than the record", withWord(r, 8, 0x10000000), kZBOSMalformed},
        {"negative style blob", withWord(r, 8, 0xFFFFFFFF), kZBOSMalformed},
        {"style record of an unknown version", withWord(r, 16, 77), kZBOSMalformed},
        {"series pack of version 3", withWord(r, firstSeries + 8, 3), kZBOSMalformed},
        {"series blob cut short", withWord(r, firstSeries + 4, uint32_t(seriesLength - 3)), kAnyFailure},
    };
    for (Case const& c : cases) {
        FCPlotPack pack(nullptr, kFCPlotColumn);
        // The target already holds a series pack, so the check for missing looks also covers what
        // a failed read does to old content.
        fillPlotPack(pack, 1);
        ZBOSError status = readPlotPack(pack, c.bytes);
        if (c.status == kAnyFailure) {
            EXPECT_NE(status, kZBOSOk) << c.name;
        } else {
            EXPECT_EQ(status, c.status) << c.name;
        }
        // A pack is never left listing a series pack without a look.
        for (int i = 0; i < pack.seriesPacks.count; ++i)
            EXPECT_NE(pack.seriesPacks.data[i]->seriesStyle, nullptr) << c.name;
    }

    // Every cut of the record fails.
    for (size_t n = 0; n < r.size(); ++n) {
        FCPlotPack pack(nullptr, kFCPlotColumn);
        // Each shorter length is tried, from the empty record up to one byte less than the whole,
        // so no field at the end can be missing unnoticed.
        EXPECT_NE(readPlotPack(pack, RecordBytes(r.begin(), r.begin() + long(n))), kZBOSOk) << n;
    }
}

TEST(FCPlotPack, ReadingWithoutMemoryFailsCleanly)
{
    FCPlotPack source(nullptr, kFCPlotXY);
    fillPlotPack(source, 2);
    RecordBytes r = recordOf(source);
    // One more allocation is allowed in each turn, so each allocation of the read gets to be the
    // first one that fails.
    for (int allowed = 0;; ++allowed) {
        FCPlotPack pack(nullptr, kFCPlotColumn);
        ZBOSError status;
        {
            // The limit ends with the block, before the comparison below writes a record and needs
            // memory itself.
            ZBAllocFailure fail(allowed);
            status = readPlotPack(pack, r);
        }
        if (status == kZBOSOk) {
            EXPECT_EQ(recordOf(pack), r);
            break;
        }
        // Ends the loop with a failure if the read does not succeed within a generous number of
        // allocations.
        ASSERT_LT(allowed, 10000);
    }
}
