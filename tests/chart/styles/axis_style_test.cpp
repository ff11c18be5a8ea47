/*
 * Checks how an axis style is written, read, copied, swapped, scaled and prepared, with most
 * weight on reading records of versions 1 to 11. Current records come from the style's own writer,
 * while oldRecord builds the older layouts byte by byte from an OldAxis, so the reader is tested
 * against bytes its own writer did not make. Both go through readAxis, which reports the stream
 * error and how many bytes were used. Reading takes a plot area as owner, because records without
 * a number format borrow one from its first series. Several tests separate the fields an axis
 * carries with it from those that belong to its plot area, such as inUse.
 */
#include "chart/styles/axis_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/number_printer_params.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_records.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "support/stream_fixtures.h"

namespace {

// The record of an axis style, read back with a stand-alone owner.
ZBOSError readAxis(FCAxisStyle& axis, RecordBytes const& bytes, int* used = nullptr)
{
    // This owner has no series, so a record older than version 8 finds no number format to borrow
    // and the axis keeps its default one.
    FCPlotAreaStyle owner;
    ZBInMemStream in(bytes.data(), static_cast<int>(bytes.size()));
    axis.read(owner, in);
    // The position is reported on failure too; the unknown version test needs it to see that
    // reading stopped after 4 bytes.
    if (used)
        *used = in.tell();
    return in.getError();
}

RecordBytes doubleBytes(double v)
{
    // The bits are copied with memcpy, since reading a double through an integer pointer is
    // undefined. They go out lowest byte first whatever the host's byte order: 1.0 gives six zero
    // bytes, then F0 and 3F.
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    RecordBytes b;
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    return b;
}

RecordBytes byteOf(int v)
{
    // Keeps the low byte only, which is enough for the flags passed in: false gives 0 and true
    // gives 1.
    return RecordBytes{static_cast<unsigned char>(v)};
}

// An axis unlike the defaults in every stored field.
FCAxisStyle unusualAxis()
{
    // Neighbouring fields of one type get different values, such as 4 for tickInterval and 3 for
    // labelInterval, so that a reader taking them in the wrong order is caught. enabled is left
    // alone here, and tests that depend on it set it themselves.
    FCAxisStyle a;
    a.inUse = true;
    a.shown = false;
    a.fixedMinimum = true;
    a.minimum = -2.5;
    a.fixedMaximum = true;
    a.maximum = 1e9;
    a.fixedCrossing = true;
    a.crossingValue = 7.25;
    a.primaryCrossing = 3.0;
    a.crossAtMaximum = true;
    a.fixedMajorStep = true;
    a.majorStep = 0.125;
    a.minorDivisions = 5;
    a.fixedLabelInterval = true;
    a.labelInterval = 3;
    a.fixedTickInterval = true;
    a.tickInterval = 4;
    a.logarithmic = true;
    a.reversed = true;
    a.majorTickKind = kFCTickCross;
    a.minorTickKind = kFCTickInside;
    a.labelPosition = kFCAxisLabelsLow;
    a.categoryPlacement = kFCCategoriesOnTicks;
    a.alignEndLabels = true;
    a.labelGap = 77;
    a.majorTickLength = 90;
    a.minorTickLength = 45;
    a.labelFrame.fill.type = kFCFillSolid;
    a.labelFont.size = 333;
    a.staggerLabels = false;
    a.automaticAngle = false;
    a.labelAngle = -90;
    a.titleFrame.effect.setGlow(FCColor(1, 2, 3, 4), 30);
    a.titleFont.size = 444;
    a.titleGap = 150;
    a.axisLineShown = false;
    a.axisLine.width = 35;
    a.numberFormat.kind = kZbPrintFixed;
    a.numberFormat.decimals = 4;
    a.axisAnimationKind = 1;
    a.axisAnimationStart = 0.5f;
    a.axisAnimationEnd = 1.5f;
    a.labelAnimationKind = 5;
    a.labelAnimationStart = 2.0f;
    a.labelAnimationEnd = 4.0f;
    return a;
}

// The stored values of an older record (versions 1 to 10), each written
// where the version holds it.
struct OldAxis {
    bool fixedMinimum = false;
    double minimum = 1.0;
    bool fixedMaximum = false;
    double maximum = 9.0;
    bool fixedMajorStep = false;
    double majorStep = 10.0;
    // Only version 1 writes this step; later versions write minorDivisions in its place. The
    // defaults agree, as 10.0 / 5.0 gives 2 divisions.
    double minorStep = 5.0; // version 1
    int32_t minorDivisions = 2;
    int32_t tickInterval = 1, labelInterval = 1;
    bool fixedTick = false, fixedLabel = false; // version 10
    double primaryCrossing = 2.0;
    bool fixedCrossing = false;
    double crossingValue = 0.0;
    int32_t majorTick = 1, minorTick = 0, labelPosition = 3;
    bool alignEnd = false;
    int32_t labelGap = 40;
    int32_t majorLength = 60, minorLength = 30;
    FCFontStyle labelFont;
    bool automaticAngle = true;
    int32_t labelAngle = 0;
    FCFontStyle titleFont;
    FCLineStyle2 axisLine;
    bool lineShown = true;
    ZBNumberPrinter numberFormat;
    float axisStart = 0.0f, axisEnd = 2.0f;
    int32_t axisKind = 3;
    float labelStart = 0.0f, labelEnd = 2.0f;
    int32_t labelKind = 3;
};

uint32_t bitsOf(float v)
{
    // Gives le32 the bit pattern of the float instead of its rounded value: 2.0f becomes
    // 0x40000000.
    uint32_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// An older axis record in the stream order of its version.
RecordBytes oldRecord(int32_t version, OldAxis const& a)
{
    // The text comes directly after the version word in each old version, so it is made first and
    // joined to the version below.
    ZBOutMemStream text;
    zbWriteStringW(text, ZBStringW(L"old axis"));
    RecordBytes r = cat({le32(uint32_t(version)), RecordBytes(text.data, text.data + text.size)});
    auto add = [&r](RecordBytes const& b) { r.insert(r.end(), b.begin(), b.end()); };
    // A flag stands directly before the value it belongs to. The reader has no field names to go
    // by, so a flag written for the wrong version would shift everything after it by one byte.
    if (version >= 6)
        add(byteOf(a.fixedMinimum));
    add(doubleBytes(a.minimum));
    if (version >= 6)
        add(byteOf(a.fixedMaximum));
    add(doubleBytes(a.maximum));
    if (version >= 6)
        add(byteOf(a.fixedMajorStep));
    add(doubleBytes(a.majorStep));
    // The width changes here as well as the meaning: version 1 takes eight bytes for a double,
    // later versions four for an integer.
    add(version == 1 ? doubleBytes(a.minorStep) : le32(uint32_t(a.minorDivisions)));
    // Version 7 brought both intervals without flags. Version 10 adds the flags after the two
    // numbers, not in front of each as with the minimum and maximum.
    if (version >= 7)
        add(cat({le32(uint32_t(a.tickInterval)), le32(uint32_t(a.labelInterval))}));
    if (version >= 10)
        add(cat({byteOf(a.fixedTick), byteOf(a.fixedLabel)}));
    add(doubleBytes(a.primaryCrossing));
    if (version >= 7)
        add(cat({byteOf(a.fixedCrossing), doubleBytes(a.crossingValue)}));
    add(cat({le32(uint32_t(a.majorTick)), le32(uint32_t(a.minorTick)), le32(uint32_t(a.labelPosition))}));
    if (version >= 5)
        add(cat({byteOf(a.alignEnd), le32(uint32_t(a.labelGap))}));
    if (version >= 4)
        add(cat({le32(uint32_t(a.majorLength)), le32(uint32_t(a.minorLength))}));
    add(recordOf(a.labelFont));
    // The angle settings sit between the label font and the title font, so version 7 and 8 records
    // have them followed directly by the axis line.
    if (version >= 7)
        add(cat({byteOf(a.automaticAngle), le32(uint32_t(a.labelAngle))}));
    if (version >= 9)
        add(recordOf(a.titleFont));
    add(recordOf(a.axisLine));
    if (version >= 3)
        add(byteOf(a.lineShown));
    if (version >= 8)
        add(recordOf(a.numberFormat));
    // These six values close the record in all ten old versions, the axis animation before the
    // label animation.
    add(cat({le32(bitsOf(a.axisStart)), le32(bitsOf(a.axisEnd)), le32(uint32_t(a.axisKind)),
             le32(bitsOf(a.labelStart)), le32(bitsOf(a.labelEnd)), le32(uint32_t(a.labelKind))}));
    return r;
}

// A target whose fields an older record must set or must leave.
FCAxisStyle oldTarget()
{
    FCAxisStyle t;
    // Each field starts at the opposite of what reading an old record must leave, so a field the
    // reader forgets to reset is noticed. logarithmic and titleGap are the exceptions: they get
    // unusual values that must survive the read.
    t.reversed = true;
    t.enabled = false;
    t.shown = false;
    t.crossAtMaximum = true;
    t.categoryPlacement = kFCCategoriesOnTicks;
    t.staggerLabels = false;
    t.titleFrame.fill.type = kFCFillSolid;
    t.labelFrame.fill.type = kFCFillSolid;
    t.logarithmic = true;
    t.titleGap = 123;
    return t;
}

} // namespace

TEST(FCAxisStyle, DefaultRecordBeginsWithVersionShownAndMinimum)
{
    FCAxisStyle a;
    RecordBytes r = recordOf(a);
    // The head is 14 bytes: version 11 as a little-endian word, two flag bytes of 1 and 0, and a
    // minimum of 0.0 as eight zero bytes.
    RecordBytes head = cat({{0x0B, 0, 0, 0, 0x01, 0x00}, RecordBytes(8, 0)});
    // This must stop the test on a short record, because the next line would otherwise step past
    // its end.
    ASSERT_GE(r.size(), head.size());
    EXPECT_EQ(RecordBytes(r.begin(), r.begin() + head.size()), head);
    // The last byte is written from inUse.
    EXPECT_EQ(r.back(), 0);
    a.inUse = true;
    EXPECT_EQ(recordOf(a).back(), 1);
}

TEST(FCAxisStyle, RecordRoundTripsEveryStoredField)
{
    FCAxisStyle a = unusualAxis();
    a.inUse = true;
    a.crossAtMaximum = true;
    a.categoryPlacement = kFCCategoriesOnTicks;
    RecordBytes r = recordOf(a);
    FCAxisStyle back;
    int used = 0;
    ASSERT_EQ(readAxis(back, r, &used), kZBOSOk);
    // The whole record has to be consumed, since an unread tail would become the start of whatever
    // follows it in a longer stream.
    EXPECT_EQ(used, int(r.size()));
    // Written again, only the last byte differs: it is written from inUse.
    RecordBytes again = recordOf(back);
    // Equal sizes are needed before the comparison, which drops one byte from the end of each
    // record.
    ASSERT_EQ(again.size(), r.size());
    EXPECT_EQ(RecordBytes(again.begin(), again.end() - 1), RecordBytes(r.begin(), r.end() - 1));
    EXPECT_EQ(again.back(), 0);
    // The last byte lands in enabled; inUse is the plot area's to set.
    EXPECT_TRUE(back.enabled);
    EXPECT_FALSE(back.inUse);
    EXPECT_TRUE(back.crossAtMaximum);
    EXPECT_EQ(back.categoryPlacement, kFCCategoriesOnTicks);
    EXPECT_FALSE(back.staggerLabels);
    EXPECT_EQ(back.titleGap, 150);
    EXPECT_EQ(back.labelAnimationKind, 5);
    EXPECT_EQ(back.numberFormat.decimals, 4);
}

TEST(FCAxisStyle, ReadingSettlesIntervalsAndAnimations)
{
    // Counts below 1 are raised to 1, even INT32_MIN, and an animation that ends before it starts
    // has its times exchanged, so 3.0 to 1.0 becomes 1.0 to 3.0. The last row holds valid values,
    // with equal times, and must come back as it went in.
    struct Case {
        int32_t divisions, tick, label;
        float start, end;
        int32_t wantDivisions, wantTick, wantLabel;
        float wantStart, wantEnd;
    } cases[] = {
        {0, 0, 0, 3.0f, 1.0f, 1, 1, 1, 1.0f, 3.0f},
        {-7, INT32_MIN, -1, 1.0f, 3.0f, 1, 1, 1, 1.0f, 3.0f},
        {6, 2, 9, 2.0f, 2.0f, 6, 2, 9, 2.0f, 2.0f},
    };
    for (Case const& c : cases) {
        FCAxisStyle a;
        a.minorDivisions = c.divisions;
        a.tickInterval = c.tick;
        a.labelInterval = c.label;
        a.axisAnimationStart = c.start;
        a.axisAnimationEnd = c.end;
        // The same times are given to the axis and the labels, so both pairs must be put in order,
        // not just the first.
        a.labelAnimationStart = c.start;
        a.labelAnimationEnd = c.end;
        FCAxisStyle back;
        ASSERT_EQ(readAxis(back, recordOf(a)), kZBOSOk);
        EXPECT_EQ(back.minorDivisions, c.wantDivisions) << c.divisions;
        EXPECT_EQ(back.tickInterval, c.wantTick) << c.tick;
        EXPECT_EQ(back.labelInterval, c.wantLabel) << c.label;
        EXPECT_EQ(back.axisAnimationStart, c.wantStart);
        EXPECT_EQ(back.axisAnimationEnd, c.wantEnd);
        EXPECT_EQ(back.labelAnimationStart, c.wantStart);
        EXPECT_EQ(back.labelAnimationEnd, c.wantEnd);
    }
}

TEST(FCAxisStyle, Version1MinorStepBecomesDivisions)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // The count is major / minor + 0.5 with the fraction cut off, and 1 whenever that is below 1
    // or does not fit. Converting a double outside the integer's range is undefined in C++, so the
    // range has to be settled before the conversion. 2147483646 is kept because it still lies
    // within 32 signed bits, while NaN and infinities give 1.
    struct Case {
        double major, minor;
        int32_t want;
    } cases[] = {
        {10.0, 4.0, 3},     // 2.5 + 0.5
        {10.0, 25.0, 1},    // 0.4 + 0.5 truncates to 0
        {10.0, 21.0, 1},
        {10.0, 2.5, 4},
        {10.0, 0.0, 1},     // an infinite quotient
        {0.0, 0.0, 1},      // NaN
        {nan, 1.0, 1},
        {10.0, inf, 1},     // 0.5
        {1e300, 1e-300, 1}, // overflows
        {4294967296.0, 1.0, 1}, // beyond 32 bits
        {2147483646.0, 1.0, 2147483646},
        {-10.0, 1.0, 1},
        {-1e300, 1e-10, 1},
    };
    for (Case const& c : cases) {
        OldAxis old;
        old.majorStep = c.major;
        old.minorStep = c.minor;
        FCAxisStyle a;
        ASSERT_EQ(readAxis(a, oldRecord(1, old)), kZBOSOk);
        EXPECT_EQ(a.minorDivisions, c.want) << c.major << " / " << c.minor;
    }
}

TEST(FCAxisStyle, OlderVersionsFillWhatTheyLack)
{
    // The two fonts differ, so the test can tell a title font read from the record from one copied
    // from the labels.
    FCFontStyle labelFont;
    labelFont.size = 250;
    labelFont.color = FCColor(10, 20, 30, 255);
    FCFontStyle titleFont;
    titleFont.size = 310;

    for (int32_t version = 1; version <= 10; ++version) {
        OldAxis old;
        old.fixedMinimum = true;
        old.fixedMaximum = true;
        old.fixedMajorStep = true;
        old.minorDivisions = 4;
        // The intervals and their flags contradict each other on purpose. Going by the numbers
        // fixes the tick interval (5) and not the label interval (1); going by the stored flags
        // gives the reverse, which tells versions 7 to 9 from version 10.
        old.tickInterval = 5;
        old.labelInterval = 1;
        old.fixedTick = false;
        old.fixedLabel = true;
        old.primaryCrossing = 6.5;
        old.fixedCrossing = true;
        old.crossingValue = -3.0;
        old.alignEnd = true;
        old.labelGap = 0;
        old.majorLength = 11;
        old.minorLength = 12;
        old.labelFont = labelFont;
        old.automaticAngle = false;
        old.labelAngle = 45;
        old.titleFont = titleFont;
        old.lineShown = false;
        old.numberFormat.decimals = 6;
        // Start and end are in the wrong order, so each old version must also put them right, as
        // the current one does.
        old.axisStart = 3.0f;
        old.axisEnd = 1.0f;

        FCAxisStyle a = oldTarget();
        int used = 0;
        RecordBytes r = oldRecord(version, old);
        ASSERT_EQ(readAxis(a, r, &used), kZBOSOk) << version;
        EXPECT_EQ(used, int(r.size())) << version;
        // Adds the version to the message of every check below that fails, as these have no text
        // of their own.
        SCOPED_TRACE(version);

        EXPECT_EQ(a.fixedMinimum, version >= 6);
        EXPECT_EQ(a.fixedMaximum, version >= 6);
        EXPECT_EQ(a.fixedMajorStep, version >= 6);
        EXPECT_EQ(a.minorDivisions, version == 1 ? 2 : 4); // 10 / 5 + 0.5
        EXPECT_EQ(a.tickInterval, version >= 7 ? 5 : 1);
        EXPECT_EQ(a.labelInterval, 1);
        // Versions 7-9 fix an interval above 1; version 10 stores the flags.
        EXPECT_EQ(a.fixedTickInterval, version >= 7 && version <= 9);
        EXPECT_EQ(a.fixedLabelInterval, version == 10);
        EXPECT_EQ(a.primaryCrossing, 6.5);
        EXPECT_EQ(a.fixedCrossing, version >= 7);
        // Before version 7 there is no separate crossing value, so the primary crossing of 6.5
        // serves for both.
        EXPECT_EQ(a.crossingValue, version >= 7 ? -3.0 : 6.5);
        EXPECT_EQ(a.categoryPlacement, kFCCategoriesAuto);
        EXPECT_EQ(a.alignEndLabels, version >= 5);
        EXPECT_EQ(a.labelGap, 40); // 0 stored means 40; absent also 40
        EXPECT_EQ(a.majorTickLength, version >= 4 ? 11 : 60);
        EXPECT_EQ(a.minorTickLength, version >= 4 ? 12 : 30);
        EXPECT_TRUE(a.labelFont.isEqual(labelFont));
        EXPECT_EQ(a.labelFrame.fill.type, kFCFillNone);
        EXPECT_EQ(a.automaticAngle, version < 7);
        EXPECT_EQ(a.labelAngle, version >= 7 ? 45 : 0);
        // Before version 9 the title has no font of its own and takes the label font just read.
        EXPECT_TRUE(a.titleFont.isEqual(version >= 9 ? titleFont : labelFont));
        EXPECT_EQ(a.titleFrame.fill.type, kFCFillNone);
        EXPECT_TRUE(a.staggerLabels);
        EXPECT_EQ(a.axisLineShown, version < 3);
        // Before version 8 the axis keeps its default of 2 decimals, because the owner made by
        // readAxis has no series to supply a format.
        EXPECT_EQ(a.numberFormat.decimals, version >= 8 ? 6 : 2);
        EXPECT_EQ(a.axisAnimationStart, 1.0f);
        EXPECT_EQ(a.axisAnimationEnd, 3.0f);
        // Step 23 of every old version.
        EXPECT_FALSE(a.reversed);
        EXPECT_TRUE(a.enabled);
        EXPECT_TRUE(a.shown);
        EXPECT_FALSE(a.crossAtMaximum);
        // Fields no old version holds stay.
        EXPECT_TRUE(a.logarithmic);
        EXPECT_EQ(a.titleGap, 123);
    }
}

TEST(FCAxisStyle, Version8IntervalsFixOnlyAboveOne)
{
    // Both stored flags are false in this OldAxis, but version 8 does not write them. The tick
    // interval is fixed only because 5 is above 1.
    OldAxis old;
    old.tickInterval = 5;
    old.labelInterval = 1;
    FCAxisStyle a;
    ASSERT_EQ(readAxis(a, oldRecord(8, old)), kZBOSOk);
    EXPECT_TRUE(a.fixedTickInterval);
    EXPECT_FALSE(a.fixedLabelInterval);
}

TEST(FCAxisStyle, OlderVersionsTakeTheFirstSeriesNumberFormat)
{
    OldAxis old;
    old.numberFormat.decimals = 6;
    FCPlotAreaStyle owner;
    FCSeriesStyle* series = new FCSeriesStyle(&owner);
    ASSERT_NE(series, nullptr);
    // The series format differs from both the axis default and the old record's 6 decimals, so the
    // result shows which of the three sources was used.
    series->defaultNumberPrinter.kind = kZbPrintPercent;
    series->defaultNumberPrinter.decimals = 1;
    ASSERT_TRUE(owner.seriesStyles.append(series));

    // These are the two sides of the change: version 7 has no format and takes the series' percent
    // with 1 decimal, while version 8 stores its own and must ignore the series.
    for (int32_t version : {7, 8}) {
        RecordBytes r = oldRecord(version, old);
        ZBInMemStream in(r.data(), int(r.size()));
        FCAxisStyle a;
        a.read(owner, in);
        ASSERT_EQ(in.getError(), kZBOSOk);
        EXPECT_EQ(a.numberFormat.kind, version == 7 ? kZbPrintPercent : kZbPrintGeneral) << version;
        EXPECT_EQ(a.numberFormat.decimals, version == 7 ? 1 : 6) << version;
    }

    // A null first entry gives nothing to copy.
    owner.seriesStyles.data[0] = nullptr;
    // The list entry was cleared first, so the owner never holds a pointer to a deleted series.
    delete series;
    RecordBytes r = oldRecord(7, old);
    ZBInMemStream in(r.data(), int(r.size()));
    FCAxisStyle a;
    a.read(owner, in);
    EXPECT_EQ(in.getError(), kZBOSOk);
    EXPECT_EQ(a.numberFormat.kind, kZbPrintGeneral);
}

TEST(FCAxisStyle, UnknownVersionsAndStreamsInErrorChangeNothing)
{
    RecordBytes good = recordOf(unusualAxis());
    // Zero lies just below the known versions 1 to 11 and 12 just above. 0xFFFFFFFF is -1 when
    // taken as signed, so a check of the upper limit alone would let it through.
    for (uint32_t version : {0u, 12u, 0xFFFFFFFFu}) {
        RecordBytes r = good;
        RecordBytes v = le32(version);
        std::copy(v.begin(), v.end(), r.begin());
        FCAxisStyle a;
        int used = 0;
        EXPECT_EQ(readAxis(a, r, &used), kZBOSMalformed) << version;
        EXPECT_EQ(used, 4) << version;
        // Comparing whole records covers the stored fields in one step, without naming each of
        // them.
        EXPECT_EQ(recordOf(a), recordOf(FCAxisStyle())) << version;
    }

    FCPlotAreaStyle owner;
    ZBInMemStream in(good.data(), int(good.size()));
    // The bytes are a valid record, so only the earlier error can stop the read. That error must
    // stay as it is, and no byte may be consumed.
    in.setError(-7);
    FCAxisStyle a;
    a.read(owner, in);
    EXPECT_EQ(in.getError(), -7);
    EXPECT_EQ(in.tell(), 0);
}

TEST(FCAxisStyle, TruncatedRecordsFailAtEveryLength)
{
    // The four layouts differ where it matters: the current one, the double step of version 1,
    // version 7 without interval flags or a number format, and version 10 with both.
    std::vector<RecordBytes> records = {recordOf(unusualAxis()), oldRecord(1, OldAxis()),
                                        oldRecord(7, OldAxis()), oldRecord(10, OldAxis())};
    for (RecordBytes const& whole : records) {
        // The full length is left out because it would succeed. The check accepts any error code,
        // as the cut can fall inside any kind of field.
        for (size_t n = 0; n < whole.size(); ++n) {
            FCAxisStyle a;
            EXPECT_NE(readAxis(a, RecordBytes(whole.begin(), whole.begin() + n)), kZBOSOk) << n;
        }
    }
}

TEST(FCAxisStyle, BodyLeavesOutTheRecordOnlyFields)
{
    FCAxisStyle a = unusualAxis();
    a.enabled = true;
    ZBOutMemStream body;
    a.writeBody(body);
    // The record has a version word, cross at maximum, stagger labels,
    // title gap and one closing byte; the body two closing bytes.
    EXPECT_EQ(body.size + 4 + 1 + 1 + 4 + 1 - 2, int(recordOf(a).size()));

    // The three fields the body lacks get values unlike the source's true, false and 150, so
    // keeping them proves that readBody leaves them alone.
    FCAxisStyle back;
    back.crossAtMaximum = false;
    back.staggerLabels = true;
    back.titleGap = 9;
    ZBInMemStream in(body.data, body.size);
    back.readBody(in);
    ASSERT_EQ(in.getError(), kZBOSOk);
    EXPECT_EQ(in.tell(), body.size);
    // The body's two closing bytes restore both inUse and enabled, unlike the record, whose single
    // closing byte lands in enabled.
    EXPECT_TRUE(back.inUse);
    EXPECT_TRUE(back.enabled);
    EXPECT_FALSE(back.crossAtMaximum);
    EXPECT_TRUE(back.staggerLabels);
    EXPECT_EQ(back.titleGap, 9);
    EXPECT_EQ(back.majorStep, 0.125);
    EXPECT_EQ(back.labelAnimationEnd, 4.0f);
    ZBOutMemStream again;
    back.writeBody(again);
    EXPECT_EQ(RecordBytes(again.data, again.data + again.size), RecordBytes(body.data, body.data + body.size));
}

TEST(FCAxisStyle, CopiesKeepWhatThePlotAreaOwns)
{
    FCAxisStyle source = unusualAxis();
    source.enabled = true;

    FCAxisStyle target;
    // Kept apart from the declaration, as FCAxisStyle target = source would run the copy
    // constructor and not operator=.
    target = source;
    EXPECT_FALSE(target.inUse);
    EXPECT_FALSE(target.enabled);
    EXPECT_FALSE(target.crossAtMaximum);
    EXPECT_EQ(target.categoryPlacement, kFCCategoriesAuto);
    EXPECT_EQ(target.minimum, -2.5);
    EXPECT_EQ(target.labelAngle, -90);
    EXPECT_EQ(target.numberFormat.decimals, 4);
    EXPECT_EQ(target.titleGap, 150);

    // copyStyle takes less than the assignment above: minimum and labelAngle were copied there but
    // stay at their defaults here.
    FCAxisStyle look;
    look.copyStyle(source);
    // The look only: scale, crossing, intervals, angles and format stay.
    EXPECT_EQ(look.majorTickKind, kFCTickCross);
    EXPECT_EQ(look.labelGap, 77);
    EXPECT_EQ(look.labelFont.size, 333);
    EXPECT_EQ(look.titleGap, 150);
    EXPECT_FALSE(look.axisLineShown);
    EXPECT_EQ(look.axisLine.width, 35);
    EXPECT_EQ(look.labelAnimationKind, 5);
    EXPECT_EQ(look.minimum, 0.0);
    EXPECT_FALSE(look.fixedCrossing);
    EXPECT_EQ(look.tickInterval, 1);
    EXPECT_TRUE(look.automaticAngle);
    EXPECT_EQ(look.labelAngle, 0);
    EXPECT_EQ(look.numberFormat.decimals, 2);
    EXPECT_FALSE(look.crossAtMaximum);
}

TEST(FCAxisStyle, SwapKeepsEachOnesAngleSettings)
{
    FCAxisStyle a = unusualAxis();
    FCAxisStyle b;
    b.inUse = false;
    a.inUse = true;
    // 5 differs from the default of 40 and from the 77 in a, so each gap can be traced to the axis
    // it came from.
    b.labelGap = 5;
    a.swapStyle(b);
    EXPECT_EQ(a.labelGap, 5);
    EXPECT_EQ(b.labelGap, 77);
    EXPECT_EQ(b.minimum, -2.5);
    EXPECT_EQ(a.minimum, 0.0);
    // Angle settings stay where they were.
    EXPECT_FALSE(a.staggerLabels);
    EXPECT_FALSE(a.automaticAngle);
    EXPECT_EQ(a.labelAngle, -90);
    EXPECT_TRUE(b.staggerLabels);
    EXPECT_TRUE(b.automaticAngle);
    EXPECT_EQ(b.labelAngle, 0);
    // As operator=, the swap leaves what the plot area owns.
    EXPECT_TRUE(a.inUse);
    EXPECT_FALSE(b.inUse);
}

TEST(FCAxisStyle, AnimationTimes)
{
    // Kind 1 takes no part. The result runs from the earliest start to the latest end of the parts
    // that do: 1.0 to 5.0 with 0.5 to 4.0 gives 0.5 to 5.0. If neither takes part, the call
    // returns 0 and leaves the outputs at -1.
    struct Case {
        int32_t axisKind;
        float axisStart, axisEnd;
        int32_t labelKind;
        float labelStart, labelEnd;
        int want;
        float wantStart, wantEnd;
    } cases[] = {
        {1, 0.0f, 2.0f, 1, 1.0f, 4.0f, 0, -1.0f, -1.0f},
        {3, 0.0f, 2.0f, 3, 1.0f, 4.0f, 1, 0.0f, 4.0f},
        {3, 1.0f, 5.0f, 2, 0.5f, 4.0f, 1, 0.5f, 5.0f},
        {1, 0.0f, 2.0f, 3, 1.0f, 4.0f, 1, 1.0f, 4.0f},
        {3, 0.0f, 2.0f, 1, 1.0f, 4.0f, 1, 0.0f, 2.0f},
    };
    for (Case const& c : cases) {
        FCAxisStyle a;
        a.axisAnimationKind = c.axisKind;
        a.axisAnimationStart = c.axisStart;
        a.axisAnimationEnd = c.axisEnd;
        a.labelAnimationKind = c.labelKind;
        a.labelAnimationStart = c.labelStart;
        a.labelAnimationEnd = c.labelEnd;
        float start = -1.0f, end = -1.0f;
        EXPECT_EQ(a.getAnimTimes(&start, &end), c.want);
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
    }
}

TEST(FCAxisStyle, ScaleKeepsNonzeroSizes)
{
    // Sizes are rounded by adding 0.5, with 1 as the lowest result for a nonzero size. At 0.01 the
    // minor tick of 30 gives 0.3 + 0.5, which would be cut to 0 and vanish.
    struct Case {
        float factor;
        int32_t gap, titleGap, major, minor;
    } cases[] = {
        {0.01f, 1, 1, 1, 1},     // 0.4 + 0.5 would truncate to 0
        {0.5f, 20, 50, 30, 15},
        {2.5f, 100, 250, 150, 75},
    };
    for (Case const& c : cases) {
        FCAxisStyle a;
        a.labelFont.size = 200;
        a.scale(c.factor);
        EXPECT_EQ(a.labelGap, c.gap) << c.factor;
        EXPECT_EQ(a.titleGap, c.titleGap) << c.factor;
        EXPECT_EQ(a.majorTickLength, c.major) << c.factor;
        EXPECT_EQ(a.minorTickLength, c.minor) << c.factor;
    }
    FCAxisStyle a;
    a.scale(0.5f);
    EXPECT_EQ(a.labelFont.size, 100);
    EXPECT_EQ(a.axisLine.width, 10);
}

TEST(FCAxisStyle, FontsCollectedByUse)
{
    FCAxisStyle a;
    // The heavier weight makes the label font differ from the title font, so that the list has two
    // separate fonts to count.
    a.labelFont.font.weight = 700;
    a.labelPosition = kFCAxisLabelsNone;
    FCFontList used, all;
    // An argument of 1 collects only fonts in use, which leaves out the label font while the
    // labels are off; 0 collects both regardless.
    a.collectFonts(used, 1);
    a.collectFonts(all, 0);
    EXPECT_EQ(used.fonts.count, 1); // only the title font
    EXPECT_EQ(all.fonts.count, 2);
    a.labelPosition = kFCAxisLabelsHigh;
    FCFontList shown;
    a.collectFonts(shown, 1);
    EXPECT_EQ(shown.fonts.count, 2);
}

TEST(FCAxisStyle, ColourTransformReachesFramesFontsAndLine)
{
    FCAxisStyle a;
    // Four different greys let each result be traced to its part: 10 becomes 245 and 40 becomes
    // 215. The alpha of 255 must stay, where inverting it would give 0.
    a.labelFont.color = FCColor(10, 10, 10, 255);
    a.titleFont.color = FCColor(20, 20, 20, 255);
    a.labelFrame.fill.type = kFCFillSolid;
    a.labelFrame.fill.color = FCColor(30, 30, 30, 255);
    a.axisLine.fill.color = FCColor(40, 40, 40, 255);
    FCGammaColorXForm gamma;
    for (int i = 0; i < 256; ++i)
        gamma.table[i] = static_cast<uint8_t>(255 - i);
    a.applyColorXForm(gamma);
    EXPECT_EQ(a.labelFont.color, FCColor(245, 245, 245, 255));
    EXPECT_EQ(a.titleFont.color, FCColor(235, 235, 235, 255));
    EXPECT_EQ(a.labelFrame.fill.color, FCColor(225, 225, 225, 255));
    EXPECT_EQ(a.axisLine.fill.color, FCColor(215, 215, 215, 255));
}

TEST(FCAxisStyle, PrepareSetsTheAxisLineOnlyWithAFill)
{
    FCAxisStyle a;
    a.axisLine.width = 33;
    a.prepare(nullptr);
    EXPECT_EQ(a.axisLine.movieLine.width, 33);
    FCAxisStyle none;
    // Without a fill, prepare does not carry the width over, so movieLine.width stays 0 although
    // the style's own width is 33.
    none.axisLine.fill.type = kFCFillNone;
    none.axisLine.width = 33;
    none.prepare(nullptr);
    EXPECT_EQ(none.axisLine.movieLine.width, 0);
}
