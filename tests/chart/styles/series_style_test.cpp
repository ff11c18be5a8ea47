/*
 * Checks a series style mainly through its binary record: one style is filled with unusual
 * settings, written to bytes, read into a second style, and the two records are compared. Helpers
 * compute field offsets from the record's layout, so that tests can patch a version or a count, or
 * cut out fields that older versions lack. Damaged, truncated and memory-starved reads must end in
 * an error status. The remaining tests work on the style directly: which entry applies to an
 * index, how own entries are created, removed and compacted, and what copying, scaling, resetting
 * and colour transforms touch.
 */
#include "chart/styles/series_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/plot_area_style.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_records.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

const FCColor kRed(255, 0, 0, 255);

// A series style with something in every list: own value styles with a
// null slot between them, a cycle of three, label styles, offsets and
// printers, and settings unlike the defaults.
void fill(FCSeriesStyle& s)
{
    // Each byte of the id differs from its neighbours, so a swapped byte order shows up in the
    // record.
    s.id.data1 = 0x01020304;
    s.id.data2 = 0x0506;
    s.id.data3 = 0x0708;
    for (int i = 0; i < 8; ++i)
        s.id.data4[i] = uint8_t(0x10 + i);
    s.name = ZBStringW(L"Pack A");
    s.defaultValueStyle.frame.fill.color = FCColor(1, 2, 3, 255);
    // Own entries at 0 and 2 leave slot 1 null, which gives a list of three with a gap that the
    // record has to preserve.
    s.getOwnValueStyle(0)->marker.size = 33;
    s.getOwnValueStyle(2)->marker.kind = kFCMarkerStar;
    s.varyColors = true;
    // The entries are appended, not replaced: calling this twice on one style would give a cycle
    // of six. Sizes 100 to 102 make each entry recognisable by its position.
    for (int k = 0; k < 3; ++k) {
        FCValueStyle* entry = new FCValueStyle(s.owner);
        entry->marker.size = 100 + k;
        s.colorCycle.append(entry);
    }
    s.defaultLabelStyle.contents = 0x04;
    // Asking for index 1 or, below, offset 3 also lengthens the list with null slots underneath,
    // so these lists have gaps at the front.
    s.getOwnLabelStyle(1)->contents = 0x40;
    s.defaultLabelOffset = FGPoint(5, -6);
    *s.getOwnLabelOffset(3) = FGPoint(-70, 80);
    s.defaultNumberPrinter.decimals = 3;
    s.getOwnNumberPrinter(1)->kind = kZbPrintPercent;
    s.labelMode = kFCShowLast;
    s.chartEvents = 1;
    s.fixedLabelInterval = true;
    s.labelInterval = 4;
    s.markerMode = kFCShowMinMax;
    s.fixedMarkerInterval = true;
    s.markerInterval = 6;
    s.showInLegend = false;
    s.fitLabels = true;
    s.labelPosition = 2;
    s.labelOrientation = 1;
    s.labelsInside = true;
    s.interleaveSlices = true;
    s.lineKind = 3;
    s.seriesOption = 5;
    s.sizeFactor = 1.5f;
    s.negativeAsMagnitude = true;
    s.sizeIsArea = false;
    s.showZoneLine = false;
    s.lineStyle.width = 44;
    s.xErrorBars.display = kFCErrBarPlus;
    s.valueErrorBars.kind = kFCErrBarStdError;
}

// The consumed byte count is stored before the status is returned, so it is valid after a failed
// read too.
ZBOSError readSeries(FCSeriesStyle& s, RecordBytes const& bytes, int* used = nullptr)
{
    return readRecord(s, bytes, used);
}

// The bytes a version 3 record holds after the number printers: fields 16
// to 37.
size_t tailSize(FCSeriesStyle const& s)
{
    // The front of the record varies with the name and the lists, so these fields are located
    // backwards from the end. The plain numbers are fixed-size runs: 9 bytes for fields 16 to 18,
    // 4 for field 19, 9 for 20 to 22, 1 for field 23 and 26 after it. The nested styles are
    // measured by writing them.
    return 9 + 4 + 9 + 1 + 26 + recordOf(s.lineStyle).size() + recordOf(s.xErrorBars).size()
           + recordOf(s.valueErrorBars).size();
}

// The record of s in an older version: version 2 without field 19
// (chartEvents), version 1 without field 23 (showInLegend) as well.
RecordBytes olderRecord(FCSeriesStyle const& s, uint32_t version)
{
    RecordBytes r = recordOf(s);
    size_t field16 = r.size() - tailSize(s);
    size_t field19 = field16 + 9;
    size_t field23 = field19 + 4 + 9;
    // The later field goes first. Removing field 19 before it would shift field 23 forward by 4
    // bytes and make its computed offset wrong.
    if (version == 1)
        r.erase(r.begin() + long(field23));
    r.erase(r.begin() + long(field19), r.begin() + long(field19) + 4);
    // The version is the first word of the record and is overwritten in place, so it moves
    // nothing.
    RecordBytes v = le32(version);
    std::copy(v.begin(), v.end(), r.begin());
    return r;
}

// Where the count of the own value styles lies: after version, name, id and
// the default value style.
size_t valueCountOffset(FCSeriesStyle const& s)
{
    // Holds only for a style with an empty name, whose name takes just the 4-byte word. A name
    // with characters makes the record longer and moves the count.
    return 4 + 4 + 16 + recordOf(s.defaultValueStyle).size();
}

} // namespace

TEST(FCSeriesStyle, Defaults)
{
    FCSeriesStyle s;
    EXPECT_EQ(s.owner, nullptr);
    EXPECT_TRUE(s.id == FCGuid());
    EXPECT_EQ(s.labelMode, kFCShowEveryNth);
    EXPECT_EQ(s.chartEvents, 0);
    EXPECT_FALSE(s.fixedLabelInterval);
    EXPECT_EQ(s.labelInterval, 1);
    EXPECT_FALSE(s.fixedMarkerInterval);
    EXPECT_TRUE(s.showInLegend);
    EXPECT_FALSE(s.labelsInside);
    EXPECT_EQ(s.seriesOption, 2);
    EXPECT_EQ(s.sizeFactor, 1.0f);
    EXPECT_TRUE(s.sizeIsArea);
    EXPECT_TRUE(s.showZoneLine);
    EXPECT_EQ(s.lineStyle.kind, 1);
    EXPECT_EQ(s.lineStyle.color, FCColor(255, 255, 255, 255));
    EXPECT_EQ(s.lineStyle.width, 10);
    EXPECT_EQ(s.trendIndex, -1);
    // Without a chart style the number printer keeps its own defaults.
    FCPlotAreaStyle owner;
    // The owner given to the constructor is handed on to the nested default styles, not only kept
    // by the series.
    FCSeriesStyle owned(&owner);
    EXPECT_EQ(owned.defaultValueStyle.owner, &owner);
    EXPECT_EQ(owned.defaultLabelStyle.owner, &owner);
    EXPECT_TRUE(owned.defaultNumberPrinter == ZBNumberPrinter());
}

TEST(FCSeriesStyle, RecordRoundTripsEveryList)
{
    FCPlotAreaStyle owner;
    FCSeriesStyle s(&owner);
    fill(s);
    RecordBytes r = recordOf(s);
    FCSeriesStyle back(&owner);
    int used = 0;
    ASSERT_EQ(readSeries(back, r, &used), kZBOSOk);
    // Equal records alone would not reveal a reader that stops early or runs on, so the consumed
    // length is checked as well.
    EXPECT_EQ(used, int(r.size()));
    EXPECT_EQ(recordOf(back), r);
    EXPECT_TRUE(back.id == s.id);
    // The count includes the null slot 1: positions are value indices, so dropping gaps would give
    // value 2's look to value 1.
    ASSERT_EQ(back.valueStyles.count, 3);
    EXPECT_EQ(back.valueStyles.data[1], nullptr);
    EXPECT_EQ(back.valueStyles.data[2]->marker.kind, kFCMarkerStar);
    // The owner is not taken from the bytes; entries created while reading get the owner of the
    // style being read into.
    EXPECT_EQ(back.valueStyles.data[2]->owner, &owner);
    ASSERT_EQ(back.colorCycle.count, 3);
    EXPECT_EQ(back.colorCycle.data[2]->marker.size, 102);
    ASSERT_EQ(back.labelOffsets.count, 4);
    EXPECT_EQ(*back.labelOffsets.data[3], FGPoint(-70, 80));
    EXPECT_EQ(back.numberPrinters.data[1]->kind, kZbPrintPercent);
    EXPECT_EQ(back.chartEvents, 1);
    EXPECT_EQ(back.trendIndex, -1);

    // The id is the 32-bit and the two 16-bit fields little-endian, then the
    // eight bytes.
    RecordBytes id(r.begin() + 4 + 4 + 1 + 12, r.begin() + 4 + 4 + 1 + 12 + 16);
    EXPECT_EQ(id, (RecordBytes{4, 3, 2, 1, 6, 5, 8, 7, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
}

TEST(FCSeriesStyle, OlderVersionsAndChartEvents)
{
    struct Case {
        uint32_t version;
        int32_t stored; // field 19 of a version 3 record
        int32_t wantEvents;
        bool wantLegend;
    } cases[] = {
        {3, 0, 0, false},
        {3, 1, 1, false},
        {3, 7, 7, false},
        {3, -1, -1, false},
        {3, INT32_MIN, INT32_MIN, false},
        {2, 5, 0, false},
        {1, 5, 0, true},
    };
    for (Case const& c : cases) {
        FCSeriesStyle s;
        fill(s);
        s.chartEvents = c.stored;
        // Older layouts are made by cutting a version 3 record, since the writer is used here only
        // for the current layout.
        RecordBytes r = c.version == 3 ? recordOf(s) : olderRecord(s, c.version);
        FCSeriesStyle back;
        // Both fields start with values that differ from what a missing field must give: version 2
        // has to turn 99 into 0, and version 1 has to turn false into true. A reader that left
        // absent fields alone would fail.
        back.chartEvents = 99;
        back.showInLegend = false;
        int used = 0;
        ASSERT_EQ(readSeries(back, r, &used), kZBOSOk) << c.version;
        EXPECT_EQ(used, int(r.size())) << c.version;
        EXPECT_EQ(back.chartEvents, c.wantEvents) << c.version << " " << c.stored;
        EXPECT_EQ(back.chartEvents != 0, c.wantEvents != 0);
        EXPECT_EQ(back.showInLegend, c.wantLegend) << c.version;
        // These fields catch a reader that skips the wrong number of bytes for a missing field,
        // because the values read after it would be shifted.
        EXPECT_EQ(back.markerInterval, 6) << c.version;
        EXPECT_EQ(back.sizeFactor, 1.5f) << c.version;
        EXPECT_EQ(back.valueErrorBars.kind, kFCErrBarStdError) << c.version;
    }
}

TEST(FCSeriesStyle, UnknownVersionsChangeNothing)
{
    FCSeriesStyle s;
    fill(s);
    for (uint32_t version : {0u, 4u, 0x80000000u}) {
        RecordBytes r = recordOf(s);
        RecordBytes v = le32(version);
        std::copy(v.begin(), v.end(), r.begin());
        FCSeriesStyle back;
        int used = 0;
        EXPECT_EQ(readSeries(back, r, &used), kZBOSMalformed) << version;
        // Only the version word is consumed; the rest of an unknown layout is not interpreted.
        EXPECT_EQ(used, 4);
        EXPECT_EQ(recordOf(back), recordOf(FCSeriesStyle())) << version;
    }
}

TEST(FCSeriesStyle, HostileCountsFailBeforeAllocating)
{
    FCSeriesStyle s;
    RecordBytes plain = recordOf(s);
    size_t at = valueCountOffset(s);
    // Confirms the computed offset before anything is patched: a default style has no own value
    // styles, so the word there must be zero.
    ASSERT_EQ(RecordBytes(plain.begin() + long(at), plain.begin() + long(at) + 4), le32(0));
    // Each count in turn: the value styles, the cycle (after varyColors),
    // the label styles, the offsets and the printers. Counts are found by
    // walking the default record's known layout.
    size_t cycle = at + 4 + 1;
    size_t labels = cycle + 4 + recordOf(s.defaultLabelStyle).size();
    size_t offsets = labels + 4 + 8;
    size_t printers = offsets + 4 + recordOf(s.defaultNumberPrinter).size();
    for (size_t where : {at, cycle, labels, offsets, printers}) {
        // The last count is the tightest: it equals the whole record's size, while fewer bytes
        // than that remain after the count, so even one byte per entry could not fit.
        for (uint32_t count : {0x7FFFFFFFu, 0x10000000u, uint32_t(plain.size())}) {
            RecordBytes r = plain;
            RecordBytes c = le32(count);
            std::copy(c.begin(), c.end(), r.begin() + long(where));
            ZBAllocFailure limit(64); // a huge list could not be allocated anyway
            FCSeriesStyle back;
            EXPECT_EQ(readSeries(back, r), kZBOSMalformed) << where << " " << count;
        }
        // A negative count is an empty list.
        RecordBytes r = plain;
        // Read as a signed number this is -16. The rest of the record follows unchanged, so the
        // read must succeed as with a zero count.
        RecordBytes c = le32(0xFFFFFFF0u);
        std::copy(c.begin(), c.end(), r.begin() + long(where));
        FCSeriesStyle back;
        EXPECT_EQ(readSeries(back, r), kZBOSOk) << where;
    }

    // A stream that cannot tell its length: the count is taken as the
    // entries arrive, and the stream's end stops the read.
    RecordBytes r = plain;
    r.resize(at);
    RecordBytes c = le32(0x7FFFFFFF);
    r.insert(r.end(), c.begin(), c.end());
    // Three bytes cannot supply 2147483647 entries, so the read has to stop on the stream's error
    // and not on the count.
    r.insert(r.end(), {0, 0, 1});
    TrickleInStream in(r, 16);
    FCSeriesStyle back;
    back.read(in);
    EXPECT_NE(in.getError(), kZBOSOk);
}

TEST(FCSeriesStyle, ReadsWithoutLengthGrowTheListsAsEntriesArrive)
{
    FCSeriesStyle s;
    fill(s);
    TrickleInStream in(recordOf(s), 16);
    FCSeriesStyle back;
    back.read(in);
    ASSERT_EQ(in.getError(), kZBOSOk);
    EXPECT_EQ(recordOf(back), recordOf(s));
}

TEST(FCSeriesStyle, TruncatedRecordsFailAtEveryLength)
{
    FCSeriesStyle s;
    fill(s);
    RecordBytes whole = recordOf(s);
    for (size_t n = 0; n < whole.size(); ++n) {
        FCSeriesStyle back;
        // The target already has entries in its lists, so failed reads also run over existing
        // contents.
        fill(back);
        EXPECT_NE(readSeries(back, RecordBytes(whole.begin(), whole.begin() + long(n))), kZBOSOk) << n;
    }
}

TEST(FCSeriesStyle, ReadingWithoutMemoryFailsCleanly)
{
    FCSeriesStyle s;
    fill(s);
    RecordBytes whole = recordOf(s);
    bool succeeded = false;
    // Raising the limit one step at a time makes the failure fall on a later allocation in each
    // round, until the read fits. A failed round also destroys a partly read style.
    for (int allowed = 0; allowed < 400 && !succeeded; ++allowed) {
        FCSeriesStyle back;
        ZBOSError status;
        {
            // The limit ends with this block. Comparing records below allocates too and must not
            // be subject to it.
            ZBAllocFailure limit(allowed);
            status = readSeries(back, whole);
        }
        if (status == kZBOSOk) {
            succeeded = true;
            // Success must mean a complete record: an entry dropped for lack of memory may not be
            // reported as OK.
            EXPECT_EQ(recordOf(back), whole);
        }
    }
    // Fails if even 399 is too low a limit, in which case the loop never saw a complete read.
    EXPECT_TRUE(succeeded);
}

TEST(FCSeriesStyle, EffectiveValueStyle)
{
    FCSeriesStyle s;
    for (int k = 0; k < 3; ++k)
        s.colorCycle.append(new FCValueStyle());
    // Creates slot 1 and leaves slot 0 null, so index 0 falls through to the cycle although it is
    // inside the list.
    FCValueStyle* own = s.getOwnValueStyle(1);
    ASSERT_NE(own, nullptr);

    // An own entry wins over the cycle, the cycle applies only while varying, and otherwise the
    // default is used. Indices wrap: 4 mod 3 = 1, and -4 gives a remainder of -1, plus 3 = 2.
    // Pointers are compared, so a copy with equal settings would not pass.
    struct Case {
        bool vary;
        int index;
        FCValueStyle const* want;
    } cases[] = {
        {true, -1, s.colorCycle.data[2]},
        {true, -3, s.colorCycle.data[0]},
        {true, -4, s.colorCycle.data[2]},
        {true, INT32_MIN, s.colorCycle.data[1]}, // -2147483648 mod 3 = -2, + 3
        {true, 0, s.colorCycle.data[0]},
        {true, 1, own},
        {true, 4, s.colorCycle.data[1]},
        {true, INT32_MAX, s.colorCycle.data[1]},
        {false, -1, &s.defaultValueStyle},
        {false, 1, own},
        {false, 2, &s.defaultValueStyle},
    };
    for (Case const& c : cases) {
        s.varyColors = c.vary;
        EXPECT_EQ(s.getValueStyle(c.index), c.want) << c.vary << " " << c.index;
    }
}

TEST(FCSeriesStyle, EffectiveLabelStyleAndOffset)
{
    // Value 1 has its own label style and offset, value 0 a null slot below
    // them, value 2 and negative values none.
    FCSeriesStyle s;
    FCLabelStyle* ownLabel = s.getOwnLabelStyle(1);
    FGPoint* ownOffset = s.getOwnLabelOffset(1);
    ASSERT_NE(ownLabel, nullptr);
    ASSERT_NE(ownOffset, nullptr);
    struct Case {
        int index;
        FCLabelStyle* label;
        FGPoint* offset;
    } cases[] = {
        {1, ownLabel, ownOffset},
        {0, &s.defaultLabelStyle, &s.defaultLabelOffset},
        {2, &s.defaultLabelStyle, &s.defaultLabelOffset},
        {-1, &s.defaultLabelStyle, &s.defaultLabelOffset},
        {INT32_MAX, &s.defaultLabelStyle, &s.defaultLabelOffset},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(s.getLabelStyle(c.index), c.label) << c.index;
        EXPECT_EQ(s.getLabelOffset(c.index), c.offset) << c.index;
    }
}

TEST(FCSeriesStyle, OwnEntriesStartFromTheEffectiveLook)
{
    FCSeriesStyle s;
    s.varyColors = true;
    for (int k = 0; k < 2; ++k) {
        FCValueStyle* entry = new FCValueStyle();
        entry->marker.size = 50 + k;
        s.colorCycle.append(entry);
    }
    // A new own entry copies what value 3 showed so far: 3 mod 2 = 1 selects the cycle entry of
    // size 51, not the default style.
    EXPECT_EQ(s.getOwnValueStyle(3)->marker.size, 51);
    s.defaultLabelStyle.contents = 0x10;
    EXPECT_EQ(s.getOwnLabelStyle(2)->contents, 0x10);
    s.defaultLabelOffset = FGPoint(3, 4);
    EXPECT_EQ(*s.getOwnLabelOffset(1), FGPoint(3, 4));
    s.defaultNumberPrinter.decimals = 5;
    EXPECT_EQ(s.getOwnNumberPrinter(0)->decimals, 5);
    // A negative index has no own entry.
    EXPECT_EQ(s.getOwnValueStyle(-1), nullptr);
    EXPECT_EQ(s.getOwnLabelStyle(-2), nullptr);
    EXPECT_EQ(s.getOwnNumberPrinter(-1), nullptr);
    EXPECT_EQ(s.getOwnLabelOffset(-1), nullptr);
    // An own entry is found again, not made twice.
    FCLabelStyle* label = s.getOwnLabelStyle(2);
    EXPECT_EQ(s.getOwnLabelStyle(2), label);
}

TEST(FCSeriesStyle, SetColorOfOneValueGrowsTheList)
{
    FCSeriesStyle s;
    // The unusual size shows that the new entry is copied from the default before it is
    // recoloured.
    s.defaultValueStyle.marker.size = 61;
    s.setColor(kFCPlotColumn, kRed, 5);
    ASSERT_EQ(s.valueStyles.count, 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.valueStyles.data[i], nullptr) << i;
    ASSERT_NE(s.valueStyles.data[5], nullptr);
    EXPECT_EQ(s.valueStyles.data[5]->marker.size, 61);
    EXPECT_EQ(s.valueStyles.data[5]->frame.fill.color, kRed);
    EXPECT_NE(s.defaultValueStyle.frame.fill.color, kRed);

    // Index -1 recolours the default style alone; own entries keep their colour.
    s.setColor(kFCPlotColumn, FCColor(0, 0, 255, 255), -1);
    // The expected colour comes from a single value style given the same call, so the test does
    // not depend on how a plot type maps the colour.
    FCValueStyle blue;
    blue.setColor(kFCPlotColumn, FCColor(0, 0, 255, 255));
    EXPECT_EQ(s.defaultValueStyle.frame.fill.color, blue.frame.fill.color);
    EXPECT_EQ(s.valueStyles.data[5]->frame.fill.color, kRed);

    // When the list cannot grow nothing is recoloured.
    FCSeriesStyle tight;
    {
        ZBAllocFailure none(0);
        tight.setColor(kFCPlotColumn, kRed, 3);
    }
    EXPECT_EQ(tight.valueStyles.count, 0);
    EXPECT_NE(tight.defaultValueStyle.frame.fill.color, kRed);
}

TEST(FCSeriesStyle, RemovingAndCompacting)
{
    FCSeriesStyle s;
    // Removing the last own entry frees the list itself, null slots included, hence capacity 0 as
    // well as count 0.
    s.getOwnLabelStyle(2)->contents = 0x20;
    s.removeLabelStyle(2);
    EXPECT_EQ(s.labelStyles.count, 0);
    EXPECT_EQ(s.labelStyles.capacity, 0);

    // Compaction deletes the entries equal to the default and keeps the
    // others in their slots.
    s.getOwnLabelStyle(0);
    s.getOwnLabelStyle(1)->contents = 0x40;
    s.getOwnLabelStyle(3);
    s.compactLabelStyles();
    // The count stays 4 although slot 3 is now null: while one entry remains, the tail is not
    // trimmed.
    ASSERT_EQ(s.labelStyles.count, 4);
    EXPECT_EQ(s.labelStyles.data[0], nullptr);
    EXPECT_NE(s.labelStyles.data[1], nullptr);
    EXPECT_EQ(s.labelStyles.data[3], nullptr);
    // A negative index removes all own label styles.
    s.removeLabelStyle(-1);
    EXPECT_EQ(s.labelStyles.capacity, 0);

    s.getOwnValueStyle(1);
    s.getOwnValueStyle(2)->marker.size = 7;
    s.compactValueStyles();
    EXPECT_EQ(s.valueStyles.data[1], nullptr);
    EXPECT_NE(s.valueStyles.data[2], nullptr);

    s.getOwnLabelOffset(0)->x = 9;
    // This offset is an unchanged copy of the default. Removing offset 0 drops it too, since it no
    // longer says anything of its own, and the list is freed.
    s.getOwnLabelOffset(1);
    s.removeLabelOffset(0);
    EXPECT_EQ(s.labelOffsets.capacity, 0);

    // Taking the default's settings leaves no own printer.
    s.getOwnNumberPrinter(0)->decimals = 7;
    s.getOwnNumberPrinter(4)->kind = kZbPrintDate;
    s.applyNumberPrinterToAll();
    EXPECT_EQ(s.numberPrinters.count, 0);
    EXPECT_EQ(s.numberPrinters.capacity, 0);

    // Taking the default's frame keeps label styles whose contents differ.
    s.getOwnLabelStyle(0)->frame.fill.type = kFCFillSolid;
    s.getOwnLabelStyle(1)->frame.fill.type = kFCFillSolid;
    s.labelStyles.data[1]->contents = 0x02;
    // Entry 0 differed only in its frame, so it becomes equal to the default and is deleted. Entry
    // 1 takes the default frame but survives through its contents.
    s.applyLabelFrameToAll();
    ASSERT_EQ(s.labelStyles.count, 2);
    EXPECT_EQ(s.labelStyles.data[0], nullptr);
    ASSERT_NE(s.labelStyles.data[1], nullptr);
    EXPECT_EQ(s.labelStyles.data[1]->frame.fill.type, kFCFillNone);
    s.labelStyles.data[1]->font.size = 999;
    // With the contents equal again, the font is the last difference, so taking the default font
    // empties the list.
    s.labelStyles.data[1]->contents = s.defaultLabelStyle.contents;
    s.applyLabelFontToAll();
    EXPECT_EQ(s.labelStyles.count, 0);
}

TEST(FCSeriesStyle, MovingLabelOffsets)
{
    FCSeriesStyle s;
    // A move by nothing must not create an own entry, which would detach value 4 from later
    // changes of the default.
    s.moveLabelOffset(0, 0, 4);
    EXPECT_EQ(s.labelOffsets.count, 0);

    s.moveLabelOffset(10, -5, 1);
    ASSERT_EQ(s.labelOffsets.count, 2);
    EXPECT_EQ(*s.labelOffsets.data[1], FGPoint(10, -5));
    EXPECT_EQ(s.defaultLabelOffset, FGPoint(0, 0));

    // Index -1 moves the default and the existing own offsets together: (10, -5) becomes (11, -3).
    // Null slots stay null and follow the default.
    s.moveLabelOffset(1, 2, -1);
    EXPECT_EQ(s.defaultLabelOffset, FGPoint(1, 2));
    EXPECT_EQ(*s.labelOffsets.data[1], FGPoint(11, -3));
    EXPECT_EQ(s.labelOffsets.data[0], nullptr);

    // Coordinates saturate instead of wrapping.
    s.moveLabelOffset(INT32_MAX, INT32_MIN, -1);
    s.moveLabelOffset(INT32_MAX, INT32_MIN, -1);
    EXPECT_EQ(s.defaultLabelOffset, FGPoint(INT32_MAX, INT32_MIN));
}

TEST(FCSeriesStyle, ScaleRoundsLabelOffsets)
{
    FCSeriesStyle s;
    s.defaultLabelOffset = FGPoint(25, -25);
    *s.getOwnLabelOffset(0) = FGPoint(-3, 3);
    s.colorCycle.append(new FCValueStyle());
    s.colorCycle.data[0]->marker.size = 80;
    s.scale(0.5f);
    // Halves round upwards, not away from zero: 12.5 gives 13 and -12.5 gives -12; likewise -1.5
    // gives -1 and 1.5 gives 2.
    EXPECT_EQ(s.defaultLabelOffset, FGPoint(13, -12));
    EXPECT_EQ(*s.labelOffsets.data[0], FGPoint(-1, 2));
    // The cycle scales whether or not it is in use.
    EXPECT_EQ(s.colorCycle.data[0]->marker.size, 40);
    EXPECT_EQ(s.lineStyle.width, 5);
}

TEST(FCSeriesStyle, CopiesAreDeepAndKeepTheOwner)
{
    FCPlotAreaStyle a, b;
    FCSeriesStyle source(&a);
    fill(source);
    source.trendIndex = 3;
    FCSeriesStyle target(&b);
    // Gives the target a list of eight slots, so the assignment has to discard old entries as well
    // as add new ones.
    target.getOwnValueStyle(7);
    target = source;
    EXPECT_EQ(target.owner, &b);
    // Assignment does not carry the trend index over, and the record does not hold it either, as
    // the equal records show.
    EXPECT_EQ(target.trendIndex, -1);
    EXPECT_EQ(recordOf(target), recordOf(source));
    ASSERT_EQ(target.valueStyles.count, 3);
    EXPECT_NE(target.valueStyles.data[0], source.valueStyles.data[0]);
    // Copied entries must point to the target's owner; keeping the source's would tie them to
    // another plot area.
    EXPECT_EQ(target.valueStyles.data[0]->owner, &b);
    EXPECT_EQ(target.colorCycle.data[0]->owner, &b);
    EXPECT_EQ(target.labelStyles.data[1]->owner, &b);
    // Changing the source afterwards shows that the entries are separate objects.
    source.valueStyles.data[0]->marker.size = 1;
    EXPECT_EQ(target.valueStyles.data[0]->marker.size, 33);

    FCSeriesStyle copy(source);
    // Unlike assignment, copy construction has no earlier owner to keep and takes the source's.
    EXPECT_EQ(copy.owner, &a);
    EXPECT_EQ(recordOf(copy), recordOf(source));
    FCSeriesStyle const& same = copy;
    // Self-assignment must not free the lists before copying them. The result is compared with the
    // source, because the copy would match itself even when emptied.
    copy = same;
    EXPECT_EQ(recordOf(copy), recordOf(source));
}

TEST(FCSeriesStyle, ResetKeepsTheLooks)
{
    FCSeriesStyle s;
    fill(s);
    // Arrow settings are the part of the default value style that reset does restore, while its
    // fill colour, checked at the end, stays.
    s.defaultValueStyle.line.arrowHead = true;
    s.defaultValueStyle.line.arrowSize = 300;
    s.defaultValueStyle.line.arrowLength = 2;
    s.defaultValueStyle.line.arrowWidth = 0;
    s.reset();
    EXPECT_EQ(s.labelMode, kFCShowEveryNth);
    EXPECT_EQ(s.chartEvents, 0);
    EXPECT_FALSE(s.fixedLabelInterval);
    EXPECT_EQ(s.markerInterval, 1);
    EXPECT_TRUE(s.showInLegend);
    EXPECT_EQ(s.valueStyles.count, 0);
    EXPECT_EQ(s.colorCycle.count, 0);
    EXPECT_FALSE(s.varyColors);
    EXPECT_EQ(s.labelStyles.count, 0);
    EXPECT_EQ(s.labelOffsets.count, 0);
    EXPECT_EQ(s.numberPrinters.count, 0);
    EXPECT_EQ(s.defaultNumberPrinter.decimals, 2);
    EXPECT_TRUE(s.id == FCGuid());
    EXPECT_EQ(s.name.getLength(), 0);
    EXPECT_EQ(s.seriesOption, 2);
    EXPECT_EQ(s.lineKind, kFCLineStraight);
    EXPECT_FALSE(s.defaultValueStyle.line.arrowHead);
    EXPECT_EQ(s.defaultValueStyle.line.arrowSize, 100);
    EXPECT_EQ(s.defaultValueStyle.line.arrowLength, 1);
    EXPECT_EQ(s.defaultValueStyle.line.arrowWidth, 1);
    // What reset keeps.
    EXPECT_TRUE(s.labelsInside);
    EXPECT_FALSE(s.showZoneLine);
    EXPECT_EQ(s.defaultLabelOffset, FGPoint(5, -6));
    EXPECT_EQ(s.defaultLabelStyle.contents, 0x04);
    EXPECT_EQ(s.lineStyle.width, 44);
    EXPECT_EQ(s.xErrorBars.display, kFCErrBarPlus);
    EXPECT_EQ(s.defaultValueStyle.frame.fill.color, FCColor(1, 2, 3, 255));
}

TEST(FCSeriesStyle, CollectsWhatVaryingColoursUse)
{
    FCSeriesStyle s;
    FCValueStyle* entry = new FCValueStyle();
    entry->frame.fill.type = kFCFillBitmap;
    entry->frame.fill.bitmapId = 9;
    s.colorCycle.append(entry);
    s.getOwnLabelStyle(0)->frame.fill.type = kFCFillBitmap;
    s.labelStyles.data[0]->frame.fill.bitmapId = 4;

    ZBTArray<int> off;
    s.collectBitmaps(off);
    // The cycle's bitmap 9 is left out while colours do not vary, but own label styles count
    // regardless.
    ASSERT_EQ(off.count, 1);
    EXPECT_EQ(off.data[0], 4);
    s.varyColors = true;
    ZBTArray<int> on;
    s.collectBitmaps(on);
    ASSERT_EQ(on.count, 2);
    // The cycle is visited before the label styles, so 9 precedes 4.
    EXPECT_EQ(on.data[0], 9);

    s.getOwnNumberPrinter(0)->lcid = 1031;
    s.getOwnNumberPrinter(1)->lcid = 1033;
    s.getOwnNumberPrinter(2)->lcid = 1031;
    ZBTArray<int> locales;
    // The list already holds 1031, so neither own printer with that locale may add it again; only
    // 1033 is new.
    locales.append(1031);
    s.collectLocales(locales);
    ASSERT_EQ(locales.count, 2);
    EXPECT_EQ(locales.data[0], 1031);
    EXPECT_EQ(locales.data[1], 1033);

    // The own label style was created earlier and keeps the former weight, so the default and the
    // own style now need two different fonts.
    s.defaultLabelStyle.font.font.weight = 700;
    FCFontList fonts;
    s.collectFonts(fonts);
    EXPECT_EQ(fonts.fonts.count, 2);
}

TEST(FCSeriesStyle, ColourTransformSkipsAnUnusedCycle)
{
    FCSeriesStyle s;
    FCValueStyle* entry = new FCValueStyle();
    entry->frame.fill.type = kFCFillSolid;
    entry->frame.fill.color = FCColor(10, 10, 10, 255);
    s.colorCycle.append(entry);
    s.lineStyle.color = FCColor(20, 20, 20, 255);
    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = static_cast<uint8_t>(255 - i);
    // The table maps 20 to 255 - 20 = 235 in each colour channel. Alpha does not go through it:
    // 255 would otherwise become 0.
    s.applyColorXForm(invert);
    EXPECT_EQ(s.colorCycle.data[0]->frame.fill.color, FCColor(10, 10, 10, 255));
    EXPECT_EQ(s.lineStyle.color, FCColor(235, 235, 235, 255));
    s.varyColors = true;
    // The cycle entry is transformed here for the first time, 10 to 245. The line colour is
    // inverted a second time, so it is not checked again.
    s.applyColorXForm(invert);
    EXPECT_EQ(s.colorCycle.data[0]->frame.fill.color, FCColor(245, 245, 245, 255));
}
