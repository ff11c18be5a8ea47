// The chart request: its record byte for byte, what of it each format's
// record holds, dates whole, the colour overrides the record names against
// what the applier applies, the size arithmetic, and the style load that
// names a style by the bytes it read.
#include "app/api/gen_request.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/api/build_identity.h"
#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "base/md5.h"
#include "base/narrow_string.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style.h"
#include "chart/styles/trend_style_list.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "support/stream_fixtures.h"
#include "support/temp_dir.h"

namespace {

typedef std::vector<unsigned char> ByteVec;

// Fields of an expected record, little-endian whatever the host's order.
class Expected : public Bytes {
public:
    Expected& le64(uint64_t v)
    {
        le32(static_cast<uint32_t>(v));
        le32(static_cast<uint32_t>(v >> 32));
        return *this;
    }
    Expected& real(double v)
    {
        uint64_t bits;
        memcpy(&bits, &v, sizeof bits);
        return le64(bits);
    }
    // A wide record: the count, then for a text the marker 1 and the
    // 16-bit units.
    Expected& wide(std::wstring const& text)
    {
        le32(static_cast<uint32_t>(text.size()));
        if (!text.empty()) {
            u8(1);
            for (wchar_t c : text)
                le16(static_cast<uint32_t>(c) & 0xFFFF);
        }
        return *this;
    }
    Expected& bytes(std::string const& text)
    {
        Bytes::text(text);
        return *this;
    }
    Expected& field(uint32_t v)
    {
        le32(v);
        return *this;
    }
    Expected& flag(int v)
    {
        u8(v);
        return *this;
    }
    // The build's identity.
    Expected& identity()
    {
        for (int i = 0; i < kFCGenBuildIdentitySize; ++i)
            u8(fcGenBuildIdentity()[i]);
        return *this;
    }
};

ByteVec recordOf(FCGenRequest const& request, FCChartAreaStyle const* style, FCData const* data,
                 uint64_t unique = 0)
{
    ZBOutMemStream out;
    fcGenWriteRequestRecord(out, request, style, data, unique);
    EXPECT_TRUE(out.isOK());
    return ByteVec(out.data, out.data + out.size);
}

std::string hexOf(ByteVec const& bytes, size_t from = 0, size_t count = SIZE_MAX)
{
    std::string text;
    for (size_t i = from; i < bytes.size() && i - from < count; ++i) {
        char two[4];
        snprintf(two, sizeof two, "%02x ", bytes[i]);
        text += two;
    }
    return text;
}

// Where two records part, for a message.
std::string firstDifference(ByteVec const& a, ByteVec const& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    size_t from = at > 8 ? at - 8 : 0;
    return "at byte " + std::to_string(at) + ":\n  " + hexOf(a, from, 24) + "\n  " + hexOf(b, from, 24);
}

// The data of the small request: categories a, b; series 0 "S" with the Y
// values 2.5, missing and a date (1 Jan 2020 10:00); slot 1 empty; series
// 2 without caption or values.
void smallData(FCData& data)
{
    wchar_t const* categories[] = {L"a", L"b"};
    data.setCategories(categories, 2);
    FCDataSeries* s = data.getOrCreateSeries(0);
    ASSERT_NE(s, nullptr);
    s->caption = ZBStringW(L"S");
    s->resizeY(3);
    s->y.values.data[0].setPresent(2.5, false);
    s->y.values.data[2].setPresent(43831.0 + 10.0 / 24, true);
    ASSERT_NE(data.getOrCreateSeries(2), nullptr);
    ASSERT_EQ(data.series.count, 3);
}

// The bytes of the small data, after the texts.
Expected& smallDataBytes(Expected& e)
{
    e.field(2).wide(L"a").wide(L"b");
    e.field(3);
    e.flag(1).wide(L"S");
    e.field(0);                                                          // X
    e.field(3).flag(0).real(2.5).flag(1).flag(2).real(43831.0 + 10.0 / 24); // Y
    e.field(0);                                                          // Z
    e.flag(0);
    e.flag(1).wide(L"").field(0).field(0).field(0);
    return e;
}

} // namespace

// Two small requests byte for byte, one per road: the version, no road (both
// roads draw them alike), the
// settings of the format, the style's identity, the axis bounds, the texts
// the chart shows, the data (dates as doubles) and the colours applied.
TEST(RequestRecord, SmallRequestsByteForByte)
{
    FCData data;
    smallData(data);
    FCChartAreaStyle style;
    style.subtitle = ZBStringW(L"kept");

    // The batch's PNG: its level, a style text, a title given, an axis
    // minimum on slot 2, one colour of value 2 and one of a series the
    // data lacks.
    FCGenRequest png;
    png.outputFormat = 3;
    png.pngCompLevel = 7;
    png.jpgQuality = 12; // not read by a PNG
    png.width = 320;
    png.titleSet = true;
    png.title = ZBStringW(L"T");
    png.axisMinSet[2] = true;
    png.axisMin[2] = 5.0;
    unsigned char const text[] = {'a', 'b', 0};
    ASSERT_TRUE(png.style.setText(text, 3));
    ASSERT_TRUE(png.seriesValueColors.set(0, 2, FCColor(0x10, 0x20, 0x30, 0xFF)));
    ASSERT_TRUE(png.seriesValueColors.set(5, -1, FCColor(1, 2, 3, 4)));
    Expected batch;
    batch.field(6).bytes(std::string("\0\0\1\4", 4)).identity().flag(0).le64(0);
    batch.field(3).field(320).field(0xFFFFFFFF).field(7);
    batch.flag(2).field(3).bytes(std::string("ab\0", 3));
    batch.flag(0).flag(0).flag(0).flag(0).flag(0).flag(0);
    batch.flag(1).real(5.0).flag(0).flag(0);
    batch.flag(0).flag(0).flag(0);
    batch.wide(L"T").wide(L"kept").wide(L"").wide(L"").wide(L"").wide(L"");
    smallDataBytes(batch);
    batch.field(1).field(0).field(2).u8(0x10).u8(0x20).u8(0x30).u8(0xFF);
    ByteVec got = recordOf(png, &style, &data);
    EXPECT_EQ(hexOf(got), hexOf(batch.data)) << firstDifference(got, batch.data);

    // The command line's movie: every movie flag, a style file by its path,
    // the count and the digest of what its load read, and the uniqueness
    // words as given.
    FCGenRequest swf;
    swf.road = kFCGenRoadCommandLine;
    swf.animate = false;
    swf.compress = true;
    swf.looping = 1;
    swf.frameRate = 24;
    swf.pngCompLevel = 9; // not read by a movie
    swf.style.kind = FCGenStyleIdentity::kFile;
    swf.style.path = ZBStringW(L"/s/\u00e9.kcs");
    swf.style.size = 0x100000002ULL;
    for (int i = 0; i < 16; ++i)
        swf.style.digest[i] = static_cast<unsigned char>(0xA0 + i);
    Expected line;
    line.field(6).bytes(std::string("\0\0\1\4", 4)).identity().flag(0).le64(0x0102030405060708ULL);
    line.field(1).field(0xFFFFFFFF).field(0xFFFFFFFF);
    line.flag(0).flag(1).flag(1).field(1).field(24);
    line.flag(1).wide(L"/s/\u00e9.kcs").le64(0x100000002ULL);
    for (int i = 0; i < 16; ++i)
        line.u8(0xA0 + i);
    line.fill(12, 0);
    line.wide(L"").wide(L"kept").wide(L"").wide(L"").wide(L"").wide(L"");
    smallDataBytes(line);
    line.field(0);
    got = recordOf(swf, &style, &data, 0x0102030405060708ULL);
    EXPECT_EQ(hexOf(got), hexOf(line.data)) << firstDifference(got, line.data);

    // The built-in default style is one byte 0; no data, no texts of a style.
    FCGenRequest bare;
    bare.outputFormat = 7;
    Expected none;
    none.field(6).bytes(std::string("\0\0\1\4", 4)).identity().flag(0).le64(0);
    none.field(7).field(0xFFFFFFFF).field(0xFFFFFFFF);
    none.flag(0);
    none.fill(12 + 6 * 4, 0);
    none.field(0).field(0).field(0);
    got = recordOf(bare, nullptr, nullptr);
    EXPECT_EQ(hexOf(got), hexOf(none.data)) << firstDifference(got, none.data);
}

// Requests that differ in one setting have one record exactly when the
// format's writer does not read that setting: a movie reads its flags, frame
// rate and looping; an SVG document whether it animates and is compressed
// (looping only where the style's hold time is below 0, below); a JPEG its
// quality, a PNG its level; a PDF or a bitmap none of them.
TEST(RequestRecord, HoldsTheSettingsTheFormatReads)
{
    struct Setting {
        char const* name;
        void (*change)(FCGenRequest&);
    } const settings[] = {
        {"animate", [](FCGenRequest& r) { r.animate = false; }},
        {"protect", [](FCGenRequest& r) { r.protect = false; }},
        {"compress", [](FCGenRequest& r) { r.compress = true; }},
        {"looping", [](FCGenRequest& r) { r.looping = 1; }},
        {"frame rate", [](FCGenRequest& r) { r.frameRate = 10; }},
        {"JPEG quality", [](FCGenRequest& r) { r.jpgQuality = 50; }},
        {"PNG level", [](FCGenRequest& r) { r.pngCompLevel = 9; }},
        {"width", [](FCGenRequest& r) { r.width = 100; }},
    };
    struct Format {
        int code;
        char const* reads; // one letter per setting above: r read, - not
    } const formats[] = {
        {1, "rrrrr--r"}, {2, "-----r-r"}, {3, "------rr"}, {4, "r-r----r"},
        {5, "-------r"}, {7, "-------r"}, {6, "-------r"},
    };
    FCChartAreaStyle style;
    FCData data;
    for (Format const& f : formats) {
        FCGenRequest base;
        base.outputFormat = f.code;
        ByteVec plain = recordOf(base, &style, &data);
        for (size_t i = 0; i < sizeof settings / sizeof settings[0]; ++i) {
            FCGenRequest changed;
            changed.outputFormat = f.code;
            settings[i].change(changed);
            EXPECT_EQ(recordOf(changed, &style, &data) != plain, f.reads[i] == 'r')
                << "format " << f.code << ", " << settings[i].name;
        }
    }

    // An animated SVG document of a style whose hold time is below 0 shows
    // its still values before the animations end when it loops.
    FCChartAreaStyle early;
    early.holdTime = -2.0f;
    for (bool animate : {true, false}) {
        FCGenRequest base, looping;
        base.outputFormat = looping.outputFormat = 4;
        base.animate = looping.animate = animate;
        looping.looping = 1;
        EXPECT_EQ(recordOf(base, &early, &data) != recordOf(looping, &early, &data), animate) << animate;
    }
}

// Every value enters whole: dates a minute or a second apart make two
// records (a float could not tell them apart), equal values one.
TEST(RequestRecord, DatesAreWrittenWhole)
{
    double const ten = 43831.0 + 10.0 / 24;
    struct Case {
        double a;
        bool aDate;
        double b;
        bool bDate;
        bool same;
    } const cases[] = {
        {ten, true, ten + 1.0 / 1440, true, false},
        {ten, true, ten + 1.0 / 86400, true, false},
        {ten, true, ten, true, true},
        {ten, true, ten, false, false}, // a date is not the number of the same value
        {1e300, false, 1e300 * (1 + 1e-15), false, false},
        {2.5, false, 2.5, false, true},
    };
    for (Case const& c : cases) {
        ByteVec records[2];
        for (int k = 0; k < 2; ++k) {
            FCData data;
            FCDataSeries* s = data.getOrCreateSeries(0);
            ASSERT_NE(s, nullptr);
            s->resizeY(1);
            s->y.values.data[0].setPresent(k == 0 ? c.a : c.b, k == 0 ? c.aDate : c.bDate);
            records[k] = recordOf(FCGenRequest(), nullptr, &data);
        }
        EXPECT_EQ(records[0] == records[1], c.same) << c.a << " " << c.b;
    }
}

// The record's texts are written whole, past what a string record's reader
// would take: texts that differ only far along give two records, so the
// cache never serves one chart's file for the other.
TEST(RequestRecord, TextsPastTheReadersLimitAreWrittenWhole)
{
    int const count = kZbMaxStringWCount + 1;
    std::wstring const base(static_cast<size_t>(count), L't');
    struct Case {
        char const* name;
        void (*set)(FCGenRequest&, FCData&, ZBStringW const&);
    } const cases[] = {
        {"title",
         [](FCGenRequest& r, FCData&, ZBStringW const& t) {
             r.titleSet = true;
             r.title = t;
         }},
        {"series caption", [](FCGenRequest&, FCData& d, ZBStringW const& t) { d.getOrCreateSeries(0)->caption = t; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec records[2];
        for (int k = 0; k < 2; ++k) {
            std::wstring text = base;
            text.back() = k == 0 ? L'a' : L'b';
            FCGenRequest request;
            FCData data;
            c.set(request, data, ZBStringW(text.c_str()));
            records[k] = recordOf(request, nullptr, &data);
        }
        EXPECT_GT(records[0].size(), size_t(2) * count);
        EXPECT_EQ(records[0].size(), records[1].size());
        EXPECT_NE(records[0], records[1]);
    }
}

namespace {

// A style of column plots holding series 0 to 2 with a trend line of series
// 0, as loaded.
FCChartArea* trendChart()
{
    FCChartArea* area = new FCChartArea();
    area->style->applyChartType(0, 1, 0, 3);
    FCPlotAreaStyle& plots = *area->style->plotAreaStyle;
    FCTrendStyle* trend = new FCTrendStyle(&plots);
    trend->seriesIndex = 0;
    EXPECT_GE(plots.trends->add(trend), 0);
    return area;
}

struct Gen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

// The generator's record and the working style's record after a prepared
// chart.
ByteVec paramsOf(FCGen1& gen)
{
    ZBOutMemStream out;
    gen.packChartParams(out);
    return ByteVec(out.data, out.data + out.size);
}

ByteVec preparedStyleOf(FCGen1& gen)
{
    EXPECT_EQ(1, gen.prepareChart(true));
    ZBOutMemStream out;
    gen.chartArea->writeStyle(out);
    return ByteVec(out.data, out.data + out.size);
}

} // namespace

// One function decides what a colour override colours, for the record and
// for the applier: an override that colours nothing (a series the data
// lacks, a trend line the style does not draw, a value past every list)
// leaves the prepared chart and the record as without it; one that colours
// something changes both. Another negative value colours the series as -1
// does, and the record says so.
TEST(RequestColours, TheRecordNamesExactlyWhatIsApplied)
{
    struct Case {
        int series, value;
        int32_t target; // fcGenColorTarget
    } const cases[] = {
        {0, -1, kFCGenColorSeries}, {0, 2, 2},  {2, 2, 2},
        {0, 3, kFCGenColorNothing}, {1, -1, kFCGenColorNothing}, {4, -1, kFCGenColorNothing},
        {0, -2, kFCGenColorTrend},  {2, -2, kFCGenColorNothing}, {0, kFCGenMaxValueIndex, kFCGenColorNothing},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.series) + " " + std::to_string(c.value));
        ByteVec params[2], styles[2];
        for (int withColour = 0; withColour < 2; ++withColour) {
            Gen g;
            FCGenStyleIdentity identity;
            ASSERT_TRUE(g.gen.takeChartArea(trendChart(), identity));
            // Series 0 of three values, slot 1 empty, series 2 of one.
            g.gen.SetCategoriesFromString(L"a;b");
            g.gen.SetSeriesYValuesFromString(0, L"1;2;3");
            g.gen.SetSeriesYValuesFromString(2, L"4");
            if (withColour) {
                ASSERT_EQ(0, g.gen.SetSeriesValueColor(c.series, c.value, L"#ff0000"));
                FCData const& data = *g.gen.data;
                EXPECT_EQ(c.target, fcGenColorTarget(*g.gen.request.seriesValueColors.begin(),
                                                     *g.gen.loadedStyle->plotAreaStyle, data,
                                                     fcGenValuesCount(data)));
            }
            params[withColour] = paramsOf(g.gen);
            styles[withColour] = preparedStyleOf(g.gen);
        }
        bool colours = c.target != kFCGenColorNothing;
        EXPECT_EQ(params[0] != params[1], colours);
        EXPECT_EQ(styles[0] != styles[1], colours);
        if (colours) {
            // The record's last 13 bytes: the count 1, the series, what it
            // colours and the colour.
            Expected tail;
            tail.field(1).field(static_cast<uint32_t>(c.series)).field(static_cast<uint32_t>(c.target));
            tail.u8(255).u8(0).u8(0).u8(255);
            ASSERT_GE(params[1].size(), tail.data.size());
            EXPECT_EQ(hexOf(params[1], params[1].size() - tail.data.size()), hexOf(tail.data));
        }
    }

    // A series style the style leaves empty colours nothing.
    FCChartAreaStyle loaded;
    FCPlotAreaStyle& plots = *loaded.plotAreaStyle;
    plots.ensureSeriesStyles(1);
    ASSERT_TRUE(plots.seriesStyles.append(nullptr));
    FCData data;
    ASSERT_NE(data.getOrCreateSeries(1), nullptr);
    EXPECT_EQ(kFCGenColorNothing, fcGenColorTarget(FCGenColorOverride{1, -1, FCColor()}, plots, data, 1));
}

// The size: 20 twips to the pixel where set, the size's own value where not,
// computed in 64 bits and both sides scaled down together past 2^31 - 1.
TEST(RequestSize, TwentyTwipsToThePixelScaledDownTogether)
{
    struct Case {
        int width, height;
        int32_t x, y; // the size before
        int32_t expectX, expectY;
    } const cases[] = {
        {400, 300, 11000, 8000, 8000, 6000},
        {5000, 3000, 0, 0, 100000, 60000},
        {500, -1, 11000, 8000, 10000, 8000},
        {-1, -1, 11000, 8000, 11000, 8000},
        {2000000000, 1000000000, 0, 0, 2147483647, 1073741823},
        {200000000, -1, 11000, 6000, 2147483647, 3221},
        {107374182, 107374183, 1, 1, 2147483627, 2147483647},
    };
    for (Case const& c : cases) {
        FCGenRequest request;
        request.width = c.width;
        request.height = c.height;
        int32_t x = c.x;
        int32_t y = c.y;
        fcGenRequestSize(request, x, y);
        EXPECT_EQ(x, c.expectX) << c.width << " x " << c.height;
        EXPECT_EQ(y, c.expectY) << c.width << " x " << c.height;
    }
}

// The size drawn, in twips, from the style's size as loaded: the size set
// held to a chart's limits with the aspect kept; a movie's size held to a
// movie's limits after that on the command line, before it (the style's own
// size only) in the batch; a movie's limit that leaves the whole pixels as
// they were keeps the twips.
TEST(RequestSize, TheSizeDrawnOnEachRoad)
{
    struct Case {
        uint8_t road;
        int32_t format;
        int width, height;       // pixels set, -1 not set
        int32_t styleX, styleY;  // twips as loaded
        int32_t drawnX, drawnY;
    } const cases[] = {
        {kFCGenRoadBatch, kFCGenFormatPNG, 9000, 300, 12000, 6000, 160000, 5333},
        {kFCGenRoadCommandLine, kFCGenFormatPNG, 9000, 300, 12000, 6000, 160000, 5333},
        {kFCGenRoadCommandLine, kFCGenFormatSWF, 9000, 300, 12000, 6000, 57600, 1920},
        {kFCGenRoadBatch, kFCGenFormatSWF, 9000, 300, 12000, 6000, 160000, 5333},
        {kFCGenRoadBatch, kFCGenFormatSVG, 5, 5, 12000, 6000, 320, 320},
        {kFCGenRoadCommandLine, kFCGenFormatSWF, 5, 5, 12000, 6000, 320, 320},
        {kFCGenRoadBatch, kFCGenFormatSWF, -1, -1, 64000, 32000, 57600, 28800},
        {kFCGenRoadCommandLine, kFCGenFormatSWF, -1, -1, 64000, 32000, 57600, 28800},
        {kFCGenRoadBatch, kFCGenFormatSWF, 1000, -1, 64000, 32000, 20000, 28800},
        {kFCGenRoadCommandLine, kFCGenFormatSWF, 1000, -1, 64000, 32000, 20000, 32000},
        {kFCGenRoadBatch, kFCGenFormatPDF, 1000, -1, 64000, 32000, 20000, 32000},
        {kFCGenRoadBatch, kFCGenFormatSWF, -1, -1, 57610, 6010, 57610, 6010},
        {kFCGenRoadCommandLine, kFCGenFormatSWF, -1, -1, 57630, 6000, 57600, 5997},
    };
    for (Case const& c : cases) {
        FCGenRequest request;
        request.road = c.road;
        request.outputFormat = c.format;
        request.width = c.width;
        request.height = c.height;
        FGPoint drawn = fcGenDrawnSize(request, c.styleX, c.styleY);
        EXPECT_EQ(drawn, FGPoint(c.drawnX, c.drawnY))
            << int(c.road) << " " << c.format << " " << c.width << " x " << c.height << " from " << c.styleX << " x "
            << c.styleY << ": " << drawn.x << " x " << drawn.y;
    }
}

// The record names the road exactly where the two roads draw the chart at
// different sizes (a movie, its size set, held to the movie's limits in
// another order), so that every other chart has one record whichever road
// asked for it; the style's size as loaded is the request's own where it
// holds one (the command line), else the style's the record is written
// with.
TEST(RequestRecord, TheRoadIsNamedWhereTheRoadsDrawDifferently)
{
    int32_t const formats[] = {kFCGenFormatSWF, kFCGenFormatPNG, kFCGenFormatSVG};
    int const sides[] = {-1, 5, 640, 2880, 2881, 9000};
    int32_t const styleSides[] = {6000, 57600, 57630, 64000};
    int named = 0;
    for (int32_t format : formats)
        for (int width : sides)
            for (int height : sides)
                for (int32_t styleX : styleSides) {
                    FCChartAreaStyle style;
                    style.setSize(styleX, 6000, false);
                    FCGenRequest request[2];
                    ByteVec records[2];
                    for (int r = 0; r < 2; ++r) {
                        request[r].road = r == 0 ? kFCGenRoadCommandLine : kFCGenRoadBatch;
                        request[r].outputFormat = format;
                        request[r].width = width;
                        request[r].height = height;
                    }
                    // The command line's chart style takes the request's size
                    // before the record is written: the request keeps the
                    // style's own.
                    request[0].styleSize = FGPoint(styleX, 6000);
                    FCChartAreaStyle sized;
                    sized.setSize(12345, 678, false);
                    records[0] = recordOf(request[0], &sized, nullptr);
                    records[1] = recordOf(request[1], &style, nullptr);
                    FGPoint drawn[2];
                    for (int r = 0; r < 2; ++r)
                        drawn[r] = fcGenDrawnSize(request[r], styleX, 6000);
                    size_t const at = 8 + kFCGenBuildIdentitySize;
                    ASSERT_GT(records[0].size(), at);
                    SCOPED_TRACE(testing::Message() << format << " " << width << " x " << height << " from "
                                                    << styleX);
                    bool alike = drawn[0] == drawn[1];
                    EXPECT_EQ(records[0][at], alike ? 0 : kFCGenRoadCommandLine);
                    EXPECT_EQ(records[1][at], alike ? 0 : kFCGenRoadBatch);
                    EXPECT_EQ(records[0] == records[1], alike);
                    named += alike ? 0 : 1;
                }
    EXPECT_GT(named, 0);
}

// The applier's order and flags on a style: texts and bounds set, flags
// turned on only, the size scaling the contents, the frame rate held to the
// style's limits, looping only where given.
TEST(RequestApply, SettingsReachTheStyle)
{
    FCGenRequest request;
    request.titleSet = true;
    request.title = ZBStringW(L"T");
    request.axisTitleSet[3] = true;
    request.axisTitle[3] = ZBStringW(L"A3");
    request.axisMaxSet[0] = true;
    request.axisMax[0] = 50;
    request.width = 300;
    request.frameRate = 0;
    request.protect = false;
    request.compress = true;
    request.animate = false;
    FCChartAreaStyle style;
    style.subtitle = ZBStringW(L"kept");
    style.looping = true;
    style.plotAreaStyle->vAxis2Style.fixedMinimum = true;
    int32_t height = style.height;
    int32_t margin = style.margins.left;
    ASSERT_TRUE(fcGenApplyRequest(request, style, nullptr, nullptr));
    EXPECT_EQ(L"T", std::wstring(style.title.getChars()));
    EXPECT_EQ(L"kept", std::wstring(style.subtitle.getChars()));
    EXPECT_EQ(L"A3", std::wstring(style.axisTitles[3].getChars()));
    EXPECT_TRUE(style.plotAreaStyle->vAxis1Style.fixedMaximum);
    EXPECT_EQ(50, style.plotAreaStyle->vAxis1Style.maximum);
    EXPECT_TRUE(style.plotAreaStyle->vAxis2Style.fixedMinimum);
    EXPECT_EQ(6000, style.width);
    EXPECT_EQ(height, style.height);
    EXPECT_LT(style.margins.left, margin);
    EXPECT_EQ(0.01f, style.frameRate);
    EXPECT_TRUE(style.looping);
    EXPECT_FALSE(style.protect);
    EXPECT_TRUE(style.compress);
    EXPECT_FALSE(style.animate);
    request.looping = 0;
    fcGenApplyRequest(request, style, nullptr, nullptr);
    EXPECT_FALSE(style.looping);
}

namespace {

std::string md5Hex(unsigned char const* bytes, size_t n)
{
    ZBMD5Context context;
    zbMD5Init(&context);
    zbMD5Update(&context, bytes, static_cast<uint32_t>(n));
    zbMD5Final(&context);
    unsigned char digest[16];
    zbMD5GetDigest(&context, digest);
    return hexOf(ByteVec(digest, digest + 16));
}

} // namespace

// A style file is named by the path it was loaded from and the count and
// digest of the bytes its load read, taken at the load: its modification
// time plays no part, and what becomes of the file later does not reach a
// loaded identity.
TEST(StyleIdentity, TheLoadNamesWhatItRead)
{
    ZBTempDir dir;
    ZBStringW path = dir.wide("s.kcs");
    FCChartArea* made = trendChart();
    ASSERT_TRUE(fcSaveStyleFile(path, made, nullptr, nullptr, nullptr, false, nullptr));
    delete made;
    std::string bytes = dir.read("s.kcs");

    FCGenStyleIdentity identity;
    FCChartArea* area = nullptr;
    ASSERT_EQ(kFCStyleRead, fcGenLoadStyleFile(path, &area, nullptr, nullptr, &identity));
    ASSERT_NE(area, nullptr);
    delete area;
    EXPECT_EQ(FCGenStyleIdentity::kFile, identity.kind);
    EXPECT_EQ(std::wstring(path.getChars()), std::wstring(identity.path.getChars()));
    ASSERT_GT(identity.size, 16u);
    ASSERT_LE(identity.size, bytes.size());
    unsigned char const* data = reinterpret_cast<unsigned char const*>(bytes.data());
    EXPECT_EQ(md5Hex(data, identity.size), hexOf(ByteVec(identity.digest, identity.digest + 16)));

    // The same bytes at another time name the same style; other bytes
    // another; the identity taken stays as it was.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, dir.file("s.kcs").c_str(), times, 0));
    FCGenStyleIdentity again;
    ASSERT_EQ(kFCStyleRead, fcGenLoadStyleFile(path, &area, nullptr, nullptr, &again));
    delete area;
    EXPECT_EQ(0, memcmp(identity.digest, again.digest, 16));
    EXPECT_EQ(identity.size, again.size);
    FCChartArea* other = new FCChartArea();
    ASSERT_TRUE(fcSaveStyleFile(path, other, nullptr, nullptr, nullptr, false, nullptr));
    delete other;
    FCGenStyleIdentity changed;
    ASSERT_EQ(kFCStyleRead, fcGenLoadStyleFile(path, &area, nullptr, nullptr, &changed));
    delete area;
    EXPECT_NE(0, memcmp(identity.digest, changed.digest, 16));
    EXPECT_EQ(md5Hex(data, identity.size), hexOf(ByteVec(identity.digest, identity.digest + 16)));

    // A file that cannot be opened names nothing.
    FCGenStyleIdentity untouched;
    EXPECT_EQ(kFCStyleCannotOpen, fcGenLoadStyleFile(dir.wide("none.kcs"), &area, nullptr, nullptr, &untouched));
    EXPECT_EQ(nullptr, area);
    EXPECT_EQ(FCGenStyleIdentity::kDefault, untouched.kind);
}

// The generator's request names the style that its chart is drawn with: a
// loaded file, a style text, the default; a style that fails to load, a
// text among them, leaves the name of the style still drawn.
TEST(StyleIdentity, TheGeneratorNamesTheStyleItDraws)
{
    ZBTempDir dir;
    FCChartArea* made = trendChart();
    ASSERT_TRUE(fcSaveStyleFile(dir.wide("s.kcs"), made, nullptr, nullptr, nullptr, false, nullptr));
    ZBTArray<char> text;
    ASSERT_TRUE(fcStyleToText(made, text));
    delete made;
    std::string styleText(text.data, static_cast<size_t>(text.count));

    Gen g;
    EXPECT_EQ(FCGenStyleIdentity::kDefault, g.gen.request.style.kind);
    ASSERT_EQ(0, g.gen.LoadStyle(dir.wide("s").getChars()));
    EXPECT_EQ(FCGenStyleIdentity::kFile, g.gen.request.style.kind);
    EXPECT_EQ(dir.file("s.kcs"), std::string(ZBStringA(g.gen.request.style.path).getChars()));
    ByteVec fileRecord = paramsOf(g.gen);

    ASSERT_EQ(0, g.gen.SetStyleData(styleText.c_str()));
    EXPECT_EQ(FCGenStyleIdentity::kText, g.gen.request.style.kind);
    EXPECT_EQ(styleText, std::string(reinterpret_cast<char*>(g.gen.request.style.text.data),
                                     static_cast<size_t>(g.gen.request.style.text.count)));
    EXPECT_TRUE(g.gen.request.style.path.isEmpty());
    ByteVec textRecord = paramsOf(g.gen);
    EXPECT_NE(fileRecord, textRecord);

    // A text that cannot be loaded: the chart keeps the style of the text
    // before, and so does its name, once the failure is cleared.
    FCChartArea* drawn = g.gen.chartArea;
    EXPECT_EQ(24, g.gen.SetStyleData("!!! not a style"));
    EXPECT_EQ(styleText, std::string(reinterpret_cast<char*>(g.gen.styleData.data),
                                     static_cast<size_t>(g.gen.styleData.count)));
    g.gen.ClearAll();
    EXPECT_EQ(drawn, g.gen.chartArea);
    EXPECT_EQ(textRecord, paramsOf(g.gen));
    EXPECT_EQ(6, g.gen.LoadStyle(dir.wide("none").getChars()));
    g.gen.ClearAll();
    EXPECT_EQ(textRecord, paramsOf(g.gen));
}
