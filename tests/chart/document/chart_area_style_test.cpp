/*
 * Checks a chart-area style in memory and as a stored record. The in-memory tests change sizes,
 * texts, the legend or the chart type and compare the results with fixed numbers. The record tests
 * write a style, or assemble the bytes of versions 1 to 11 by hand, then read them back and look
 * at the values, the stream's error and often its position. Both hand-built forms borrow the bytes
 * of current elements, so a change to an element's record reaches them as well. Targets are often
 * filled with other values first, which shows whether reading resets them.
 */
#include "chart/document/chart_area_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/number_printer_params.h"
#include "chart/annotations/annots_list.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"

namespace {

// Holding records as plain byte vectors gives them equality, joining and cutting by iterators, all
// of which the tests below use.
typedef std::vector<unsigned char> ByteVec;

// Works for any style with a write method that takes a stream. The bytes are copied out before the
// local stream ends.
template <class T>
ByteVec recordOf(T const& style)
{
    ZBOutMemStream out;
    style.write(out);
    return ByteVec(out.data, out.data + out.size);
}

// A non-const chart style picks this overload over the template, because it binds without adding
// const. It also reports a failed write, which would otherwise show up later as a puzzling byte
// difference.
ByteVec recordOf(FCChartAreaStyle& style)
{
    ZBOutMemStream out;
    style.write(out);
    EXPECT_TRUE(out.isOK());
    return ByteVec(out.data, out.data + out.size);
}

uint32_t floatBits(float f)
{
    // Copying the bytes yields the float's exact bit pattern without reading it through a pointer
    // of another type. Records store floats this way, as four bytes.
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// The element records of a default chart style: title, legend, plot area.
ByteVec elementRecords()
{
    // The order matters: oldRecord puts these bytes last, and the reader takes title, legend and
    // plot area one after the other.
    FCChartAreaStyle defaults;
    ByteVec out = recordOf(*defaults.titleStyle);
    ByteVec legend = recordOf(*defaults.legendStyle);
    ByteVec area = recordOf(*defaults.plotAreaStyle);
    out.insert(out.end(), legend.begin(), legend.end());
    out.insert(out.end(), area.begin(), area.end());
    return out;
}

// An older record (versions 1 to 10) with the given fields.
struct OldRecord {
    int32_t version = 1;
    int32_t width = 12000;
    int32_t height = 6000;
    float rate = 12.0f;
    int32_t loopKind = 1;
    // A width of 30 can be halved without a remainder, and neither 30 nor 15 equals the 10
    // expected when a record has no border.
    int32_t borderWidth = 30;
    // The separators differ from the '.' and ',' expected when a record carries none, so a test
    // can tell whether they were read.
    uint32_t decimal = ',';
    uint32_t thousands = 0x00A0;
    // Matters for versions 7 to 9, whose records hold a locale block. The value 2 makes the block
    // longer, and 3 is one the reader rejects.
    int32_t localeVersion = 1;
};

// Builds the bytes in the order the reader takes them, with each part present just for the
// versions that had it. Version 1, for instance, has no flags, border, margins or separators,
// while version 9 has them all plus a locale block. A part written for the wrong version would
// shift everything after it.
Bytes oldRecord(OldRecord const& r)
{
    Bytes b;
    b.le32(uint32_t(r.version)).le32(uint32_t(r.width)).le32(uint32_t(r.height)).le32(floatBits(r.rate));
    if (r.version >= 2)
        b.u8(0); // protect
    if (r.version >= 6)
        b.u8(0); // looping
    if (r.version >= 9)
        b.u8(1); // compress
    b.le32(floatBits(2.5f)).le32(uint32_t(r.loopKind)).le32(floatBits(0.5f));
    // The fill is present in each old version and is written by the current fill code, so its
    // bytes follow that format.
    FCFillStyle fill;
    fill.type = kFCFillSolid;
    fill.color = FCColor(1, 2, 3, 255);
    b.raw(recordOf(fill));
    if (r.version >= 4) {
        FCLineStyle border;
        border.width = r.borderWidth;
        b.raw(recordOf(border));
    }
    // Six values that differ from each other, so a shift by one field would be noticed. The first
    // is the left margin, expected as 100 from version 3 on.
    if (r.version >= 3)
        b.le32(100).le32(110).le32(120).le32(130).le32(140).le32(150);
    if (r.version >= 5 && r.version <= 9)
        b.le16(r.decimal).le16(r.thousands);
    // The fixed part of the block is 26 bytes. Sub-version 2 adds 21 zero words, another 84 bytes,
    // which makes 110. The reader must step over exactly that many to find the elements behind it.
    if (r.version >= 7 && r.version <= 9) {
        b.le32(uint32_t(r.localeVersion)).le32(0).le32(0).u8(0).u8(0).le16(0).le16(0).le16(0).le16(0).le32(0);
        if (r.localeVersion == 2) {
            for (int i = 0; i < 21; ++i)
                b.le32(0);
        }
    }
    // Version 10 replaces the separators and the locale block with a whole number format record.
    // Just the decimal separator is changed in it, so the thousands separator stays ','.
    if (r.version == 10) {
        ZBNumberPrinterParams params;
        params.decimalSeparator = L';';
        b.raw(recordOf(params));
    }
    b.raw(elementRecords());
    return b;
}

TEST(ChartAreaStyle, Defaults)
{
    FCChartAreaStyle style;
    // Fatal, because the lines below go through the style's parts by pointer.
    ASSERT_TRUE(style.isComplete());
    // The plot area points back to its chart and shares the chart's number format object. These
    // two checks compare addresses, not values.
    EXPECT_EQ(style.plotAreaStyle->chartStyle, &style);
    EXPECT_EQ(style.plotAreaStyle->getNumberFormat(), style.numberFormat);
    EXPECT_EQ(style.width, 12000);
    EXPECT_EQ(style.height, 6000);
    EXPECT_EQ(style.frameRate, 40.0f);
    EXPECT_TRUE(style.protect);
    EXPECT_FALSE(style.looping);
    EXPECT_TRUE(style.compress);
    EXPECT_EQ(style.margins.left, 400);
    EXPECT_EQ(style.margins.bottom, 400);
    EXPECT_EQ(style.titleGap, 200);
    EXPECT_EQ(style.legendGap, 400);
    EXPECT_EQ(style.fill.type, kFCFillSolid);
    EXPECT_EQ(style.fill.color, FCColor(255, 255, 255, 255));
    EXPECT_EQ(style.border.kind, 1);
    EXPECT_EQ(style.border.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(style.border.width, 20);
    EXPECT_EQ(style.holdTime, 4.0f);
    EXPECT_EQ(style.loopKind, 2);
    EXPECT_EQ(style.fadeTime, 1.0f);
    EXPECT_TRUE(style.animate);
    EXPECT_EQ(style.annotations->annots.count, 0);
}

// Sides are held between 320 and 160000. A side that is too large shrinks both in proportion, and
// a side that is then too small is raised alone. For 200000 x 400000 the width limit gives 160000
// x 320000, then the height limit gives 80000 x 160000.
TEST(ChartAreaStyle, SetSizeHoldsTheLimits)
{
    struct SizeCase {
        int32_t w, h;
        int32_t expectW, expectH;
    };
    SizeCase const cases[] = {
        {100, 100, 320, 320},
        {200000, 1000, 160000, 800},
        {1000, 200000, 800, 160000},
        {200000, 400000, 80000, 160000},
        {24000, 12000, 24000, 12000},
        // Sides that would reach 0 or start at 0 or below.
        {2147483647, 6000, 160000, 320},
        {200000, 0, 160000, 320},
        {0, -5, 320, 320},
        {-1, 200000, 320, 160000},
        {6000, 2147483647, 320, 160000},
    };
    // A new style for each case keeps one case's size from becoming the start of the next.
    for (SizeCase const& c : cases) {
        FCChartAreaStyle style;
        style.setSize(c.w, c.h, false);
        EXPECT_EQ(style.width, c.expectW) << c.w << " x " << c.h;
        EXPECT_EQ(style.height, c.expectH) << c.w << " x " << c.h;
        // With false as the last argument the contents are not scaled, so the margin stays 400
        // even when the size changes.
        EXPECT_EQ(style.margins.left, 400);
    }
}

// Going from 12000 x 6000 to 24000 x 12000 is a factor of 2 for lengths in the chart and in its
// legend: 911 becomes 1822 and a legend offset of 10 becomes 20.
TEST(ChartAreaStyle, SetSizeScalesTheContents)
{
    FCChartAreaStyle style;
    style.titleSpace.top = 911;
    style.plotInsets.right = 5;
    style.legendStyle->offsetX = 10;
    style.setSize(24000, 12000, true);
    EXPECT_EQ(style.margins.left, 800);
    EXPECT_EQ(style.margins.bottom, 800);
    EXPECT_EQ(style.titleSpace.top, 1822);
    EXPECT_EQ(style.plotInsets.right, 10);
    EXPECT_EQ(style.titleGap, 400);
    EXPECT_EQ(style.legendGap, 800);
    EXPECT_EQ(style.border.width, 40);
    EXPECT_EQ(style.legendStyle->offsetX, 20);

    // The legend gap counts only for a visible legend at a known position.
    FCChartAreaStyle hidden;
    hidden.legendStyle->visible = false;
    hidden.setSize(24000, 12000, true);
    EXPECT_EQ(hidden.legendGap, 400);
    FCChartAreaStyle unplaced;
    unplaced.legendStyle->position = 13;
    // The sides change by 0.5 and 1, and the smaller factor is used, so the top margin goes from
    // 400 to 200. The legend gap would have become 200 too, had the position been a known one.
    unplaced.setSize(6000, 6000, true);
    EXPECT_EQ(unplaced.legendGap, 400);
    EXPECT_EQ(unplaced.margins.top, 200);

    // The same size changes nothing.
    FCChartAreaStyle same;
    same.setSize(12000, 6000, true);
    EXPECT_EQ(same.margins.left, 400);
}

// The longer side is brought down to 57600 and the contents shrink with it. For 80000 x 40000 the
// factor is 0.72, giving 57600 x 28800 and a margin of 288. The return value is a style with the
// old size, which the caller must delete, or null when nothing was changed.
TEST(ChartAreaStyle, ClampToMaxMovieSize)
{
    FCChartAreaStyle style;
    style.setSize(80000, 40000, false);
    style.title = ZBStringW(L"Sales");
    FCChartAreaStyle* saved = style.clampToMaxMovieSize();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(style.width, 57600);
    EXPECT_EQ(style.height, 28800);
    EXPECT_EQ(saved->width, 80000);
    EXPECT_EQ(saved->height, 40000);
    EXPECT_TRUE(saved->title.isEmpty());
    EXPECT_EQ(style.margins.left, 288);
    // Assigning the saved style back undoes the clamping. It carries no title, and assignment
    // leaves the target's texts alone, so "Sales" is still there afterwards.
    style = *saved;
    EXPECT_EQ(style.width, 80000);
    EXPECT_EQ(zbText(style.title), L"Sales");
    delete saved;

    FCChartAreaStyle narrow;
    // At 57610 the factor would be about 0.9998. So small an excess is left as it is, and the
    // caller gets null and the unchanged width.
    narrow.setSize(57610, 1000, false);
    EXPECT_EQ(narrow.clampToMaxMovieSize(), nullptr);
    EXPECT_EQ(narrow.width, 57610);

    FCChartAreaStyle tall;
    // Here the height decides: 57600 / 120000 is 0.48, so the width goes from 1000 to 480.
    tall.setSize(1000, 120000, false);
    saved = tall.clampToMaxMovieSize();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(tall.width, 480);
    EXPECT_EQ(tall.height, 57600);
    delete saved;
}

TEST(ChartAreaStyle, FrameRateLimits)
{
    struct RateCase {
        float rate;
        float expected;
    };
    // Rates are held between 0.01 and 120. NaN compares false with any number, so its row pins
    // down the end it falls to: it becomes 120.
    RateCase const cases[] = {
        {0.0f, 0.01f}, {120.0f, 120.0f}, {500.0f, 120.0f}, {24.0f, 24.0f},
        {-3.0f, 0.01f}, {std::numeric_limits<float>::quiet_NaN(), 120.0f},
    };
    for (RateCase const& c : cases) {
        FCChartAreaStyle style;
        style.setFrameRate(c.rate);
        EXPECT_EQ(style.frameRate, c.expected) << c.rate;
    }
}

TEST(ChartAreaStyle, TextsAndCopies)
{
    FCChartAreaStyle style;
    for (int slot = 0; slot < 4; ++slot)
        style.setAxisTitle(slot, ZBStringW(std::to_wstring(slot).c_str()));
    // Slots run from 0 to 3. Writing outside them changes nothing, while reading outside them
    // gives the text of slot 0, which is why 7 and -1 both return "0".
    style.setAxisTitle(4, ZBStringW(L"x"));
    style.setAxisTitle(-1, ZBStringW(L"x"));
    EXPECT_EQ(zbText(style.getAxisTitle(7)), L"0");
    EXPECT_EQ(zbText(style.getAxisTitle(-1)), L"0");
    // Swapping exchanges slot 0 with 2 and slot 1 with 3, so each pair moves as a whole and keeps
    // its inner order.
    style.swapAxisTitles();
    EXPECT_EQ(zbText(style.getAxisTitle(0)), L"2");
    EXPECT_EQ(zbText(style.getAxisTitle(1)), L"3");
    EXPECT_EQ(zbText(style.getAxisTitle(2)), L"0");
    EXPECT_EQ(zbText(style.getAxisTitle(3)), L"1");
    style.clearAxisTitle(1);
    EXPECT_TRUE(style.getAxisTitle(1).isEmpty());

    // The target gets a title and a decimal separator of its own before the assignment, because
    // those must stay. Sizes, margins, the legend and the annotations come from the source.
    FCChartAreaStyle copy;
    copy.title = ZBStringW(L"Kept");
    copy.numberFormat->decimalSeparator = L',';
    style.title = ZBStringW(L"Not copied");
    style.width = 9000;
    style.margins.top = 7;
    style.legendStyle->position = 4;
    style.annotations->nextId = 5;
    copy = style;
    EXPECT_EQ(zbText(copy.title), L"Kept");
    EXPECT_TRUE(copy.getAxisTitle(0).isEmpty());
    EXPECT_EQ(copy.numberFormat->decimalSeparator, L',');
    EXPECT_EQ(copy.width, 9000);
    EXPECT_EQ(copy.margins.top, 7);
    EXPECT_EQ(copy.legendStyle->position, 4);
    EXPECT_EQ(copy.annotations->nextId, 5);
    // The plot area must still point to the chart that holds it. Taking over the source's pointer
    // would tie the copy to another object.
    EXPECT_EQ(copy.plotAreaStyle->chartStyle, &copy);

    style.clearTexts();
    EXPECT_TRUE(style.title.isEmpty());
    EXPECT_TRUE(style.getAxisTitle(0).isEmpty());
    style.clearAnnotations();
    // Clearing the annotations also starts the id counter again at 1, whatever it had reached.
    EXPECT_EQ(style.annotations->nextId, 1);
}

// The return value tells whether the visibility changed: 0 for showing a legend that is already
// visible, 1 for a real change.
TEST(ChartAreaStyle, HidingALegendWithAnOffsetKeepsThePlotArea)
{
    FCChartAreaStyle style;
    EXPECT_EQ(style.setLegendVisible(true), 0);
    style.legendSpace.right = 3042;
    style.plotInsets.right = 8;
    EXPECT_EQ(style.setLegendVisible(false), 1);
    // Without an offset the space stays for the layout to recompute.
    EXPECT_EQ(style.legendSpace.right, 3042);
    EXPECT_EQ(style.plotInsets.right, 8);
    EXPECT_EQ(style.setLegendVisible(true), 1);
    // A vertical offset alone is enough to count as a moved legend. The space it held then goes to
    // the plot insets, 8 + 3042 = 3050, and both the space and the offset return to 0.
    style.legendStyle->offsetY = -40;
    EXPECT_FALSE(style.hasPlotInsets() == false);
    EXPECT_EQ(style.setLegendVisible(false), 1);
    EXPECT_EQ(style.plotInsets.right, 3050);
    EXPECT_EQ(style.legendSpace.right, 0);
    EXPECT_EQ(style.legendStyle->offsetY, 0);
    style.clearPlotInsets();
    EXPECT_FALSE(style.hasPlotInsets());
}

// Checks the stored form in two ways: the first fields against bytes written by hand, and the
// whole record by reading it and writing it again.
TEST(ChartAreaStyleRecord, CurrentRecordRoundTrips)
{
    FCChartAreaStyle style;
    style.name = ZBStringW(L"Blue");
    style.identifier.data1 = 0x01020304;
    style.identifier.data4[7] = 9;
    style.setSize(9000, 5000, false);
    style.frameRate = 24.0f;
    style.looping = true;
    style.compress = false;
    style.holdTime = 3.0f;
    style.loopKind = 1;
    style.fadeTime = 0.75f;
    style.animate = false;
    style.legendSpace.right = 3042;
    style.titleSpace.top = 911;
    style.plotInsets.bottom = 17;
    style.title = ZBStringW(L"Sales by region, 2024");
    style.setAxisTitle(3, ZBStringW(L"Year"));
    style.legendStyle->position = 3;
    ByteVec record = recordOf(style);

    // The layout starts with version 12, then the name as its length 4, a byte of 1 and two-byte
    // characters, then the 16 identifier bytes. Size, rate and the protect, looping and compress
    // flags follow, then the hold time, loop kind, fade time and animate flag. Changing this order
    // makes stored records unreadable.
    Bytes head;
    head.le32(12).le32(4).u8(1).le16('B').le16('l').le16('u').le16('e');
    head.le32(0x01020304).le16(0).le16(0).raw({0, 0, 0, 0, 0, 0, 0, 9});
    head.le32(9000).le32(5000).le32(floatBits(24.0f)).u8(1).u8(1).u8(0);
    head.le32(floatBits(3.0f)).le32(1).le32(floatBits(0.75f)).u8(0);
    // Fatal, because the next line cuts that many bytes from the front of the record.
    ASSERT_GE(record.size(), head.data.size());
    EXPECT_EQ(ByteVec(record.begin(), record.begin() + long(head.data.size())), head.data);

    ZBInMemStream in(record.data(), int(record.size()));
    FCChartAreaStyle read;
    read.read(in);
    EXPECT_TRUE(in.isOK());
    // The reader must stop exactly at the end. A position that falls short or runs over would
    // misplace whatever follows the style in a larger stream.
    EXPECT_EQ(in.tell(), int(record.size()));
    EXPECT_EQ(zbText(read.name), L"Blue");
    EXPECT_EQ(read.identifier, style.identifier);
    EXPECT_EQ(read.width, 9000);
    EXPECT_FALSE(read.animate);
    EXPECT_EQ(read.legendSpace.right, 3042);
    EXPECT_EQ(zbText(read.title), L"Sales by region, 2024");
    EXPECT_EQ(zbText(read.getAxisTitle(3)), L"Year");
    EXPECT_EQ(read.legendStyle->position, 3);
    // Writing the read style again must give the same bytes, which also covers the stored fields
    // that have no check of their own here.
    EXPECT_EQ(recordOf(read), record);
}

TEST(ChartAreaStyleRecord, VersionsOutsideAndVersion11)
{
    // These are the nearest values outside the accepted versions 1 to 12. The reader stops right
    // after the version, so the position is 4 and the word behind it is untouched.
    for (uint32_t version : {0u, 13u}) {
        Bytes b;
        b.le32(version).le32(0);
        ZBInMemStream in(b.ptr(), b.size());
        FCChartAreaStyle style;
        style.read(in);
        EXPECT_EQ(in.getError(), kZBOSMalformed);
        EXPECT_EQ(in.tell(), 4);
    }
    // Version 11 has no animate byte; sizes and rates read are held.
    FCChartAreaStyle source;
    ByteVec current = recordOf(source);
    Bytes b;
    b.le32(11).le32(0); // version, empty name
    b.raw(ByteVec(16, 0)).le32(100).le32(200000).le32(floatBits(1000.0f)).u8(1).u8(0).u8(1);
    b.le32(floatBits(4.0f)).le32(2).le32(floatBits(1.0f));
    // The offset of the first byte after the animate flag in the current record: version 4, empty
    // name 4, identifier 16, size and rate 12, three flags 3, times and loop kind 12, animate 1,
    // which makes 52. A field added before that point has to be added here too.
    size_t afterAnimate = 4 + 4 + 16 + 12 + 3 + 12 + 1;
    b.raw(ByteVec(current.begin() + long(afterAnimate), current.end()));
    ZBInMemStream in(b.ptr(), b.size());
    FCChartAreaStyle style;
    // Set to false first, so that true afterwards proves the reader sets it for a version without
    // the byte.
    style.animate = false;
    style.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_TRUE(style.animate);
    // The stored 100 and 200000 are brought to 320 and 160000, and a rate of 1000 to 120, so a
    // record cannot bring in values that the setters would refuse.
    EXPECT_EQ(style.width, 320);
    EXPECT_EQ(style.height, 160000);
    EXPECT_EQ(style.frameRate, 120.0f);
}

TEST(ChartAreaStyleRecord, OlderVersions)
{
    struct OldCase {
        int32_t version;
        bool protect, looping, compress;
        int32_t borderWidth; // after reading
        int32_t marginLeft;
        wchar_t decimal;
        wchar_t thousands;
    };
    // Each row shows what a version adds. The protect, looping and compress flags come with
    // versions 2, 6 and 9, and before that they read as true, true and false. The border comes
    // with version 4: its 30 reads as 15 up to version 7 and as 30 from version 8, while records
    // without one give 10. Margins start with version 3 and separators with version 5, where the
    // no-break space turns into a plain one.
    OldCase const cases[] = {
        {1, true, true, false, 10, 400, L'.', L','},
        {2, false, true, false, 10, 400, L'.', L','},
        {3, false, true, false, 10, 100, L'.', L','},
        {4, false, true, false, 15, 100, L'.', L','},
        {5, false, true, false, 15, 100, L',', L' '},
        {6, false, false, false, 15, 100, L',', L' '},
        {7, false, false, false, 15, 100, L',', L' '},
        {8, false, false, false, 30, 100, L',', L' '},
        {9, false, false, true, 30, 100, L',', L' '},
        {10, false, false, true, 30, 100, L';', L','},
    };
    for (OldCase const& c : cases) {
        SCOPED_TRACE(c.version);
        OldRecord r;
        r.version = c.version;
        Bytes b = oldRecord(r);
        ZBInMemStream in(b.ptr(), b.size());
        FCChartAreaStyle style;
        // These values have no place in an old record. They are filled in first so that the checks
        // below show them being reset rather than left over.
        style.name = ZBStringW(L"gone");
        style.title = ZBStringW(L"gone");
        style.titleSpace.left = 5;
        style.identifier.data1 = 7;
        style.animate = false;
        style.annotations->nextId = 5;
        style.read(in);
        EXPECT_TRUE(in.isOK());
        // The position proves that each optional part was stepped over in full, the locale block
        // of versions 7 to 9 included.
        EXPECT_EQ(in.tell(), b.size());
        EXPECT_EQ(style.protect, c.protect);
        EXPECT_EQ(style.looping, c.looping);
        EXPECT_EQ(style.compress, c.compress);
        EXPECT_EQ(style.border.width, c.borderWidth);
        EXPECT_EQ(style.margins.left, c.marginLeft);
        EXPECT_EQ(style.numberFormat->decimalSeparator, c.decimal);
        EXPECT_EQ(style.numberFormat->thousandsSeparator, c.thousands);
        EXPECT_EQ(style.frameRate, 12.0f);
        EXPECT_EQ(style.holdTime, 2.5f);
        EXPECT_EQ(style.fadeTime, 0.5f);
        EXPECT_EQ(style.fill.color, FCColor(1, 2, 3, 255));
        EXPECT_TRUE(style.animate);
        EXPECT_TRUE(style.name.isEmpty());
        EXPECT_TRUE(style.title.isEmpty());
        EXPECT_EQ(style.titleSpace.left, 0);
        EXPECT_EQ(style.identifier, FCGuid());
        EXPECT_EQ(style.annotations->nextId, 1);
    }
}

TEST(ChartAreaStyleRecord, OlderVersionDetails)
{
    // Loop kind 3 reads as 2; a no-break space thousands separator of the
    // other code reads as a space; an old locale block of sub-version 2
    // holds strings.
    OldRecord r;
    // Version 9 is the last one with both the two separators and the locale block, so one record
    // can cover all of these cases.
    r.version = 9;
    r.loopKind = 3;
    r.thousands = 0xFFA0;
    r.localeVersion = 2;
    r.width = 100;
    r.rate = 0.0f;
    Bytes b = oldRecord(r);
    ZBInMemStream in(b.ptr(), b.size());
    FCChartAreaStyle style;
    style.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(style.loopKind, 2);
    EXPECT_EQ(style.numberFormat->thousandsSeparator, L' ');
    // The limits apply to old records as well: a width of 100 is raised to 320 and a rate of 0 to
    // 0.01.
    EXPECT_EQ(style.width, 320);
    EXPECT_EQ(style.frameRate, 0.01f);

    // An old locale block of sub-version 3 fails the record; what came
    // before it stays.
    r.localeVersion = 3;
    // Any of versions 7 to 9 has the block. The hold time and the margins stand before it in the
    // record, so they are already read as 2.5 and 100 when it fails.
    r.version = 7;
    r.loopKind = 1;
    Bytes bad = oldRecord(r);
    ZBInMemStream badIn(bad.ptr(), bad.size());
    FCChartAreaStyle failed;
    failed.read(badIn);
    EXPECT_EQ(badIn.getError(), kZBOSMalformed);
    EXPECT_EQ(failed.holdTime, 2.5f);
    EXPECT_EQ(failed.margins.left, 100);
}

TEST(ChartAreaStyleRecord, CutRecordsAndFailingStreams)
{
    FCChartAreaStyle style;
    style.title = ZBStringW(L"Title");
    ByteVec record = recordOf(style);
    // The record is cut at every third length, starting with an empty stream. No cut may pass for
    // a complete record, so the error has to show wherever the data ends.
    for (size_t cut = 0; cut < record.size(); cut += 3) {
        ZBInMemStream in(record.data(), int(cut));
        FCChartAreaStyle read;
        read.read(in);
        EXPECT_FALSE(in.isOK()) << cut;
    }
    // The limits make the output fail at once, within the first fields and further on. The style
    // must leave the failure visible in the stream.
    for (long long limit : {0LL, 10LL, 100LL}) {
        CollectingOutStream out(limit);
        out.setStatusOnFailure = true;
        style.write(out);
        EXPECT_FALSE(out.isOK());
    }
}

// The look record has no version in front, and it keeps size and rate just as they are, in both
// directions. A width of 100 and a rate of 500 lie outside the limits of 320 and 120 but come back
// unchanged, unlike in the full record.
TEST(ChartAreaStyleRecord, LookRecord)
{
    FCChartAreaStyle style;
    style.width = 100; // not held by the look record
    style.frameRate = 500.0f;
    style.looping = true;
    style.legendGap = 77;
    style.fill.type = kFCFillNone;
    style.numberFormat->decimalSeparator = L',';
    style.holdTime = 9.0f;
    style.loopKind = 1;
    style.fadeTime = 0.5f;
    style.animate = false;
    ZBOutMemStream out;
    style.writeLook(out);
    ASSERT_TRUE(out.isOK());
    Bytes head;
    head.le32(100).le32(6000).le32(floatBits(500.0f)).u8(1);
    // The first 13 bytes are width, height and rate at four bytes each, then the looping flag.
    EXPECT_EQ(ByteVec(out.data, out.data + 13), head.data);

    ZBInMemStream in(out.data, out.size);
    FCChartAreaStyle read;
    read.readLook(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.tell(), out.size);
    EXPECT_EQ(read.width, 100);
    EXPECT_EQ(read.frameRate, 500.0f);
    EXPECT_TRUE(read.looping);
    EXPECT_EQ(read.legendGap, 77);
    EXPECT_EQ(read.fill.type, kFCFillNone);
    EXPECT_EQ(read.numberFormat->decimalSeparator, L',');
    EXPECT_EQ(read.holdTime, 9.0f);
    EXPECT_EQ(read.loopKind, 1);
    EXPECT_EQ(read.fadeTime, 0.5f);
    EXPECT_FALSE(read.animate);

    // Nothing is read from a stream in error.
    ZBInMemStream failed(out.data, out.size);
    // The data is good and holds a width of 100, so a width still at 12000 shows that the error
    // was noticed before anything was stored.
    failed.setError(kZBOSNoData);
    FCChartAreaStyle untouched;
    untouched.readLook(failed);
    EXPECT_EQ(untouched.width, 12000);
}

TEST(ChartAreaStyle, Numbers)
{
    struct ExponentCase {
        double value;
        int expected;
    };
    // Above 1 the exponent is rounded up: 5 and 10 give 1, 11 gives 2. Below 1 it is rounded down:
    // 0.5 and 0.1 give -1, 0.05 gives -2. The sign is ignored, so -250 gives 3, and 0 gives 0
    // although it has no logarithm.
    ExponentCase const cases[] = {
        {0.0, 0}, {1.0, 0}, {5.0, 1}, {10.0, 1}, {11.0, 2}, {100.0, 2}, {-250.0, 3},
        {0.5, -1}, {0.1, -1}, {0.05, -2}, {0.01, -2},
    };
    for (ExponentCase const& c : cases)
        EXPECT_EQ(fcDecimalExponent(c.value), c.expected) << c.value;
    EXPECT_EQ(fcPow10(2.0), 100.0);
    // Exponents below -300 are held there, because 10 to the power of -400 is too small for a
    // double and would become 0, which is useless as a divisor.
    EXPECT_EQ(fcPow10(-400.0), fcPow10(-300.0));
    EXPECT_GT(fcPow10(-400.0), 0.0);
    // The sides grow by 2 and by 1.5. The smaller factor wins, so that scaled contents still fit
    // the tighter side.
    EXPECT_EQ(fcGetSizeScale(FGPoint(12000, 6000), FGPoint(24000, 9000)), 1.5f);
}

TEST(ChartAreaStyle, ApplyChartTypeSimple)
{
    FCChartAreaStyle style;
    // The last two numbers add up to the series the chart ends with: 0 and 3 give three here, and
    // 1 and 2 give three for the line chart below.
    style.applyChartType(kFCChartColumn, 1, 0, 3);
    FCPlotAreaStyle* area = style.plotAreaStyle;
    ASSERT_EQ(area->plotStyles.count, 1);
    FCPlotStyle* plot = area->plotStyles.data[0];
    EXPECT_EQ(plot->plotType, kFCPlotColumn);
    EXPECT_EQ(plot->seriesIndices.count, 3);
    ASSERT_EQ(area->seriesStyles.count, 3);
    bool stacked = false, percent = false;
    plot->getStacked(&stacked, &percent);
    EXPECT_TRUE(stacked);
    EXPECT_FALSE(percent);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(area->seriesStyles.data[i]->labelPosition, 2);
    EXPECT_NE(area->vAxis1Style.numberFormat.kind, 5);

    FCChartAreaStyle percentStyle;
    percentStyle.applyChartType(kFCChartColumn, 2, 0, 2);
    // Number format kind 5 on the first vertical axis goes with the percent sub-type. The plain
    // stacked one above must not have it.
    EXPECT_EQ(percentStyle.plotAreaStyle->vAxis1Style.numberFormat.kind, 5);

    FCChartAreaStyle line;
    line.applyChartType(kFCChartLine, fcGetDefaultSubType(kFCChartLine), 1, 2);
    ASSERT_EQ(line.plotAreaStyle->plotStyles.count, 1);
    EXPECT_EQ(line.plotAreaStyle->plotStyles.data[0]->plotType, kFCPlotLine);
    EXPECT_EQ(line.plotAreaStyle->seriesStyles.count, 3);
    EXPECT_EQ(line.plotAreaStyle->seriesStyles.data[0]->labelPosition, 0);
}

TEST(ChartAreaStyle, ApplyChartTypeStock)
{
    struct StockCase {
        int32_t subType;
        int columnSeries;  // -1: no column plot
        bool upDown;
        int closeSeries;   // the series with the tick marker
    };
    // The column plot of sub-types 30 and 31 takes series 0 and pushes the price series up by one,
    // so the tick marker moves from series 2 to series 3. With up-down boxes no series has the
    // marker, and -1 matches no index.
    StockCase const cases[] = {
        {28, -1, false, 2},
        {29, -1, true, -1},
        {30, 0, false, 3},
        {31, 0, true, -1},
    };
    for (StockCase const& c : cases) {
        SCOPED_TRACE(c.subType);
        FCChartAreaStyle style;
        style.applyChartType(kFCChartStock, c.subType, 0, 4);
        FCPlotAreaStyle* area = style.plotAreaStyle;
        ASSERT_EQ(area->plotStyles.count, c.columnSeries < 0 ? 1 : 2);
        // The line plot is the last one, whether or not a column plot stands before it. The cast
        // holds for a line plot, so the type is asserted before its own members are read.
        FCPlotLineStyle* line = static_cast<FCPlotLineStyle*>(area->plotStyles.data[area->plotStyles.count - 1]);
        ASSERT_EQ(line->plotType, kFCPlotLine);
        EXPECT_TRUE(line->highLowLines);
        EXPECT_EQ(line->upDownBoxes, c.upDown);
        EXPECT_FALSE(style.legendStyle->visible);
        if (c.columnSeries >= 0) {
            FCPlotStyle* column = area->plotStyles.data[0];
            EXPECT_EQ(column->seriesIndices.count, 1);
            EXPECT_EQ(column->seriesIndices.data[0], 0);
            // Column and line must lie on opposite axes. Which of them gets the secondary one is
            // left open.
            EXPECT_EQ(line->secondaryAxis, !column->secondaryAxis);
            EXPECT_EQ(line->seriesIndices.count, 3);
        } else {
            EXPECT_EQ(line->seriesIndices.count, 4);
        }
        ASSERT_EQ(area->seriesStyles.count, 4);
        for (int k = 0; k < line->seriesIndices.count; ++k) {
            int i = line->seriesIndices.data[k];
            FCValueStyle const& look = area->seriesStyles.data[i]->defaultValueStyle;
            // No series draws its own line, since the high-low lines connect the values. Apart
            // from the one tick marker, the markers are off as well.
            EXPECT_EQ(look.line.line.kind, 0) << i;
            EXPECT_EQ(look.marker.kind, i == c.closeSeries ? kFCMarkerTickRight : kFCMarkerNone) << i;
        }
    }
}

TEST(ChartAreaStyle, ApplyChartTypeCombinations)
{
    struct ComboCase {
        int32_t subType;
        std::vector<int> types;              // plot types in order
        std::vector<std::vector<int>> series; // series of each
        bool secondOnOtherAxis;
    };
    // Five series are split three to two. With a line the columns take the first three, and with
    // an area they take the last two although the column plot still comes first. Sub-types 33 and
    // 35 repeat 32 and 34 with the second plot on the other axis. The last row, 37, lies beyond
    // the known sub-types and must give no plots.
    ComboCase const cases[] = {
        {32, {kFCPlotColumn, kFCPlotLine}, {{0, 1, 2}, {3, 4}}, false},
        {33, {kFCPlotColumn, kFCPlotLine}, {{0, 1, 2}, {3, 4}}, true},
        {34, {kFCPlotColumn, kFCPlotArea}, {{3, 4}, {0, 1, 2}}, false},
        {35, {kFCPlotColumn, kFCPlotArea}, {{3, 4}, {0, 1, 2}}, true},
        {36, {kFCPlotBar}, {{0, 1, 2, 3, 4}}, false},
        {31 + 6, {}, {}, false},
    };
    for (ComboCase const& c : cases) {
        SCOPED_TRACE(c.subType);
        FCChartAreaStyle style;
        style.applyChartType(kFCChartCombination, c.subType, 0, 5);
        FCPlotAreaStyle* area = style.plotAreaStyle;
        // Fatal, because the loop indexes as many plots as the case lists.
        ASSERT_EQ(area->plotStyles.count, int(c.types.size()));
        for (size_t p = 0; p < c.types.size(); ++p) {
            FCPlotStyle* plot = area->plotStyles.data[p];
            EXPECT_EQ(plot->plotType, c.types[p]);
            EXPECT_EQ(std::vector<int>(plot->seriesIndices.data, plot->seriesIndices.data + plot->seriesIndices.count),
                      c.series[p]);
        }
        if (c.types.size() == 2) {
            EXPECT_EQ(area->plotStyles.data[1]->secondaryAxis != area->plotStyles.data[0]->secondaryAxis,
                      c.secondOnOtherAxis);
        }
        // Sub-type 36 is one stacked bar plot whose first series serves as a hidden offset for the
        // others. Its frame must therefore differ from the second series' frame; isEqual returns 1
        // for equal frames.
        if (c.subType == 36) {
            FCPlotBarStyle* bar = static_cast<FCPlotBarStyle*>(area->plotStyles.data[0]);
            EXPECT_TRUE(bar->stacked);
            EXPECT_FALSE(bar->percentStacked);
            EXPECT_FALSE(style.legendStyle->visible);
            ASSERT_EQ(area->seriesStyles.count, 5);
            EXPECT_NE(area->seriesStyles.data[0]->defaultValueStyle.frame.isEqual(
                          area->seriesStyles.data[1]->defaultValueStyle.frame),
                      1);
        }
    }
}

} // namespace
