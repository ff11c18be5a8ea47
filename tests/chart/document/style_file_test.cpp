#include "chart/document/style_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/base85.h"
#include "base/date_parser.h"
#include "base/narrow_string.h"
#include "chart/annotations/annot_shape_gen.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/data_source.h"
#include "chart/document/default_style.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "io/zlib_streams.h"
#include "media/font_system.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"
#include "support/raw_sheet_probe.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"
#include "support/test_fonts.h"

namespace {

typedef std::vector<unsigned char> ByteVec;

ByteVec const kHeader = {0x07, 0x44, 0xC3, 0x5F, 0x96, 0x5E, 0xEA, 0x3A, 0x65, 0x00, 0x00, 0x00};

ByteVec bytesOf(ZBOutMemStream const& out)
{
    return ByteVec(out.data, out.data + out.size);
}

ByteVec styleBytes(FCChartArea* area, FCRawSheet const* sheet = nullptr, FCRSDataSource const* source = nullptr,
                   ZBTArray<unsigned char> const* extra = nullptr)
{
    ZBOutMemStream out;
    EXPECT_TRUE(fcWriteStyle(out, area, sheet, source, extra, false, nullptr));
    return bytesOf(out);
}

// The kinds of the sections after a header of the given length; each
// section must start with the section version 1.
std::vector<int> sectionKinds(ByteVec const& file, int headerLength = 17)
{
    std::vector<int> kinds;
    ZBInMemStream in(file.data() + headerLength, int(file.size()) - headerLength);
    while (in.tell() < in.length()) {
        ZBInBlob section;
        int kind = 0;
        if (!section.readFrom(in, &kind))
            break;
        int32_t version = 0;
        zbReadLE32(section, &version);
        EXPECT_EQ(version, 1) << kind;
        kinds.push_back(kind);
    }
    EXPECT_EQ(in.tell(), in.length());
    return kinds;
}

// A header of the version with the flag bytes it has.
Bytes header(uint32_t version, int area, int data, int fonts = 0, int extra = 0, int pictures = 0)
{
    Bytes b;
    b.raw(ByteVec(kHeader.begin(), kHeader.begin() + 8)).le32(version).u8(area).u8(data);
    if (version >= 5)
        b.u8(fonts);
    if (version >= 100)
        b.u8(extra).u8(pictures);
    return b;
}

// A section: kind, length, the section version and the bytes.
Bytes& section(Bytes& b, uint32_t kind, ByteVec const& bytes, uint32_t version = 1)
{
    return b.le32(kind).le32(uint32_t(bytes.size() + 4)).le32(version).raw(bytes);
}

ByteVec styleRecord(FCChartArea& area)
{
    ZBOutMemStream out;
    area.writeStyle(out);
    return bytesOf(out);
}

int readBytes(ByteVec const& file, FCChartArea** area, FCRawSheet** sheet = nullptr,
              FCRSDataSource** source = nullptr, ZBTArray<unsigned char>* extra = nullptr)
{
    ZBInMemStream in(file.data(), int(file.size()));
    return fcReadStyle(in, area, sheet, source, nullptr, nullptr, extra);
}

ZBPicture* pattern(int w, int h, int seed)
{
    ZBPicture* picture = ZBPicture::create(kZBPictureRGB, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w * 3; ++x)
            picture->bits()[y * picture->stride + x] = static_cast<unsigned char>(seed + y * 5 + x);
    }
    return picture;
}

// A chart with a picture in its fill, a changed look and texts.
FCChartArea* richChart()
{
    FCChartArea* area = new FCChartArea();
    int index = area->addPicture(pattern(4, 3, 7));
    area->getPicture(index)->encode();
    area->style->fill.type = kFCFillBitmap;
    area->style->fill.bitmapId = index;
    area->style->title = ZBStringW(L"Sales");
    area->style->setAxisTitle(2, ZBStringW(L"Month"));
    area->style->legendStyle->position = 4;
    area->style->applyChartType(0, 1, 0, 2);
    // A plot style's overlap of 75 reads back as 66 (the overlap older
    // charts were drawn with); any other value stays.
    area->style->plotAreaStyle->plotStyles.data[0]->overlap = 70;
    return area;
}

void fillData(FCRawSheet& sheet, FCRSDataSource& source, FCChartArea* area)
{
    fillSheet(sheet, {{L"", L"Jan", L"Feb"}, {L"East", L"1", L"2"}, {L"West", L"3", L"4.5"}});
    sheet.seriesInRows = true;
    source.buildRefs(&sheet, area ? area->style : nullptr);
}

// The chart-area style of the built-in default, as the writer was given it.
// The series colours of the built-in style, one per series style: hues far
// apart that stand out on the style's dark blue background; the first is
// the colour every series took before.
FCColor const kDefaultSeriesColors[] = {
    FCColor(0xE0, 0x00, 0x00, 0xFF), // red
    FCColor(0xFF, 0x99, 0x00, 0xFF), // orange
    FCColor(0xFF, 0xE0, 0x00, 0xFF), // yellow
    FCColor(0x33, 0xCC, 0x33, 0xFF), // green
    FCColor(0x00, 0xCC, 0xCC, 0xFF), // cyan
    FCColor(0xB0, 0x60, 0xFF, 0xFF), // violet
    FCColor(0xFF, 0x66, 0xCC, 0xFF), // pink
    FCColor(0xC0, 0xC0, 0xC0, 0xFF), // silver
};
int const kDefaultSeriesCount = int(sizeof kDefaultSeriesColors / sizeof kDefaultSeriesColors[0]);

// A series style with the defaults whose fills, series line and marker
// outline, red in the defaults, take color; outlines and the marker's fill
// stay.
FCSeriesStyle* coloredSeriesStyle(FCPlotAreaStyle* owner, FCColor const& color)
{
    FCSeriesStyle* series = new FCSeriesStyle(owner);
    FCValueStyle& v = series->defaultValueStyle;
    v.frame.fill.color = color;
    v.line.line.color = color;
    v.area.fill.color = color;
    v.bubble.fill.color = color;
    v.pie.fill.color = color;
    v.marker.outline.color = color;
    return series;
}

FCChartArea* makeDefaultChart()
{
    FCChartArea* area = new FCChartArea();
    FCChartAreaStyle& s = *area->style;
    s.frameRate = 24.0f;
    s.protect = true;
    s.looping = true;
    s.compress = false;
    s.holdTime = 4.0f;
    s.loopKind = FCChartAreaStyle::kLoopFadeCover;
    s.fadeTime = 1.0f;
    s.animate = true;
    s.fill.type = kFCFillLinear;
    s.fill.direction = 1;
    s.fill.stopCount = 2;
    s.fill.stopColors[0] = FCColor(0x00, 0x03, 0x66, 0xFF);
    s.fill.stopRatios[0] = 0;
    s.fill.stopColors[1] = FCColor(0x00, 0x66, 0xCC, 0xFF);
    s.fill.stopRatios[1] = 255;
    s.border.kind = 1;
    s.border.color = FCColor(0x00, 0xCC, 0xFF, 0xFF);
    s.border.width = 30;
    s.margins = FCChartAreaStyle::Sides(300);
    s.legendSpace.right = 3042;
    s.titleSpace.top = 911;
    s.titleGap = 300;
    s.legendGap = 300;
    s.title = ZBStringW(L"Quarterly Sales Overview");
    s.subtitle = ZBStringW(L"Values in thousands");
    // The writer keeps the series styles up to the last series that a plot
    // style names: a column plot names all eight, as the build would make.
    FCPlotAreaStyle* plot = s.plotAreaStyle;
    FCPlotStyle* columns = fcCreatePlotStyle(plot, kFCPlotColumn);
    plot->plotStyles.append(columns);
    for (int i = 0; i < kDefaultSeriesCount; ++i) {
        plot->seriesStyles.append(coloredSeriesStyle(plot, kDefaultSeriesColors[i]));
        columns->addSeries(i);
    }
    return area;
}

// The style bytes that the built-in Base64 text holds.
ByteVec builtInStyleBytes()
{
    ZBTArray<unsigned char> packed;
    zbBase64DecodeToArray(kFCDefaultStyleText, int(strlen(kFCDefaultStyleText)), packed);
    ZBTArray<unsigned char> plain;
    zbZUncompressArray(packed, plain, false);
    return ByteVec(plain.data, plain.data + plain.count);
}

// The Base64 text of a style the way the built-in one is made.
std::string defaultStyleText(FCChartArea* area, ByteVec* plain)
{
    ZBOutMemStream raw;
    EXPECT_TRUE(fcWriteStyleBlobs(raw, area));
    *plain = bytesOf(raw);
    ZBOutMemStream packed;
    {
        ZBOutZStream zip(&packed, 9);
        zip.write(raw.data, raw.size);
        zip.close();
    }
    ZBStringA text;
    zbBase64EncodeToString(packed.data, packed.size, text);
    return std::string(text.getChars(), size_t(text.getLength()));
}

// --- Writing ----------------------------------------------------------------

TEST(StyleFileWrite, HeaderFlagsAndSectionsOfAChartAlone)
{
    FCChartArea area;
    ByteVec file = styleBytes(&area);
    ASSERT_GE(file.size(), 17u);
    EXPECT_EQ(ByteVec(file.begin(), file.begin() + 12), (ByteVec{0x07, 0x44, 0xC3, 0x5F, 0x96, 0x5E, 0xEA, 0x3A,
                                                                    0x65, 0x00, 0x00, 0x00}));
    EXPECT_EQ(ByteVec(file.begin() + 12, file.begin() + 17), (ByteVec{1, 0, 0, 0, 1}));
    EXPECT_EQ(sectionKinds(file), (std::vector<int>{1, 5}));
    // The chart area's own records, in that order.
    Bytes expected = header(101, 1, 0, 0, 0, 1);
    section(expected, 1, styleRecord(area));
    ZBOutMemStream pictures;
    area.writePictures(pictures);
    section(expected, 5, bytesOf(pictures));
    EXPECT_EQ(file, expected.data);
    // The pictures record of a fill without picture holds no entry.
    EXPECT_EQ(bytesOf(pictures), (ByteVec{3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(StyleFileWrite, FlagsAndSectionsOfEveryInput)
{
    FCChartArea* area = richChart();
    FCRawSheet sheet;
    FCRSDataSource source;
    fillData(sheet, source, area);
    ZBTArray<unsigned char> extra;
    extra.append(9);
    extra.append(8);

    ByteVec all = styleBytes(area, &sheet, &source, &extra);
    EXPECT_EQ(ByteVec(all.begin() + 12, all.begin() + 17), (ByteVec{1, 1, 0, 1, 1}));
    EXPECT_EQ(sectionKinds(all), (std::vector<int>{1, 5, 2, 3}));

    // Data alone: no chart area, and extra bytes go only with a chart.
    ByteVec data = styleBytes(nullptr, &sheet, nullptr, &extra);
    EXPECT_EQ(ByteVec(data.begin() + 12, data.begin() + 17), (ByteVec{0, 1, 0, 0, 0}));
    EXPECT_EQ(sectionKinds(data), (std::vector<int>{2}));
    delete area;
}

TEST(StyleFileWrite, WriteReadWriteGivesTheSameBytes)
{
    FCChartArea plain;
    ByteVec first = styleBytes(&plain);
    FCChartArea* read = nullptr;
    ASSERT_EQ(readBytes(first, &read), kFCStyleRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(styleBytes(read), first);
    delete read;

    FCChartArea* rich = richChart();
    FCRawSheet sheet;
    FCRSDataSource source;
    fillData(sheet, source, rich);
    ZBTArray<unsigned char> extra;
    for (unsigned char byte : {1, 2, 3, 0, 255})
        extra.append(byte);
    first = styleBytes(rich, &sheet, &source, &extra);

    FCRawSheet* readSheet = nullptr;
    FCRSDataSource* readSource = nullptr;
    ZBTArray<unsigned char> readExtra;
    ASSERT_EQ(readBytes(first, &read, &readSheet, &readSource, &readExtra), kFCStyleRead);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(readSheet, nullptr);
    ASSERT_NE(readSource, nullptr);
    EXPECT_EQ(sheetTexts(*readSheet), sheetTexts(sheet));
    EXPECT_EQ(readSource->series.count, 2);
    EXPECT_EQ(ByteVec(readExtra.data, readExtra.data + readExtra.count), (ByteVec{1, 2, 3, 0, 255}));
    EXPECT_EQ(zbText(read->style->title), L"Sales");
    FGPicture* picture = read->getPicture(rich->style->fill.bitmapId);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->picture->isEqual(rich->getPicture(rich->style->fill.bitmapId)->picture));
    EXPECT_EQ(styleBytes(read, readSheet, readSource, &readExtra), first);
    delete read;
    delete readSheet;
    delete readSource;
    delete rich;
}

TEST(StyleFileWrite, SaveAndLoadThroughFiles)
{
    ZBTempDir dir;
    FCChartArea* rich = richChart();
    FCRawSheet sheet;
    FCRSDataSource source;
    fillData(sheet, source, rich);
    ASSERT_TRUE(fcSaveStyleFile(dir.wide("a.kcs"), rich, &sheet, &source, nullptr, false, nullptr));
    std::string saved = dir.read("a.kcs");
    ByteVec expected = styleBytes(rich, &sheet, &source);
    EXPECT_EQ(ByteVec(saved.begin(), saved.end()), expected);

    FCChartArea* area = nullptr;
    FCRawSheet* readSheet = nullptr;
    FCRSDataSource* readSource = nullptr;
    bool areaFlag = false, dataFlag = false;
    EXPECT_EQ(fcLoadStyleFile(dir.wide("a.kcs"), &area, &readSheet, &readSource, &areaFlag, &dataFlag, nullptr),
              kFCStyleRead);
    EXPECT_TRUE(areaFlag);
    EXPECT_TRUE(dataFlag);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(readSheet, nullptr);
    EXPECT_EQ(styleBytes(area, readSheet, readSource), expected);
    delete area;
    delete readSheet;
    delete readSource;

    // Without a sheet pointer the data section is read past.
    EXPECT_EQ(fcLoadStyleFile(dir.wide("a.kcs"), &area, nullptr, nullptr, nullptr, nullptr, nullptr), kFCStyleRead);
    ASSERT_NE(area, nullptr);
    delete area;

    areaFlag = dataFlag = false;
    EXPECT_EQ(fcGetStyleFileFlags(dir.wide("a.kcs"), &areaFlag, &dataFlag), kFCStyleRead);
    EXPECT_TRUE(areaFlag);
    EXPECT_TRUE(dataFlag);

    // A file that cannot be made.
    EXPECT_FALSE(fcSaveStyleFile(dir.wide("no/such/dir/a.kcs"), rich, nullptr, nullptr, nullptr, false, nullptr));
    delete rich;
}

std::vector<std::wstring> g_reports;

void collectReport(ZBStringW const& message)
{
    g_reports.push_back(zbText(message));
}

TEST(StyleFileWrite, FontsWhoseDataCannotBeHadFailTheWrite)
{
    FCChartArea area;
    area.style->titleStyle->titleFont.font.weight = 700;
    g_reports.clear();
    ZBOutMemStream out;
    EXPECT_FALSE(fcWriteStyle(out, &area, nullptr, nullptr, nullptr, true, collectReport));
    EXPECT_EQ(out.getError(), -1000);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], L"Unable to retrieve font data for \nArial Bold");
    // The header announced the fonts; the sections before them are whole.
    ByteVec file = bytesOf(out);
    EXPECT_EQ(file[14], 1);
    EXPECT_EQ(sectionKinds(file), (std::vector<int>{1, 5}));

    // Saved to a file: no file remains; without a report function too.
    ZBTempDir dir;
    g_reports.clear();
    EXPECT_FALSE(fcSaveStyleFile(dir.wide("f.kcs"), &area, nullptr, nullptr, nullptr, true, collectReport));
    EXPECT_EQ(g_reports.size(), 1u);
    EXPECT_FALSE(dir.exists("f.kcs"));
    EXPECT_FALSE(fcSaveStyleFile(dir.wide("f.kcs"), &area, nullptr, nullptr, nullptr, true, nullptr));
    EXPECT_FALSE(dir.exists("f.kcs"));

    // Without a chart the font section is empty and complete.
    ZBOutMemStream noChart;
    EXPECT_TRUE(fcWriteStyle(noChart, nullptr, nullptr, nullptr, nullptr, true, collectReport));
    EXPECT_EQ(sectionKinds(bytesOf(noChart)), (std::vector<int>{4}));
}

TEST(StyleFileWrite, FailingTargets)
{
    FCChartArea* rich = richChart();
    ByteVec whole = styleBytes(rich);
    for (long long limit : {0LL, 12LL, 40LL, static_cast<long long>(whole.size()) - 1}) {
        CollectingOutStream out(limit);
        out.setStatusOnFailure = true;
        EXPECT_FALSE(fcWriteStyle(out, rich, nullptr, nullptr, nullptr, false, nullptr)) << limit;
    }
    delete rich;
}

namespace {

// A text of count characters that a cut or a shifted keystream would show.
ZBStringW longText(int count)
{
    std::wstring text(static_cast<size_t>(count), L'x');
    for (size_t i = 0; i < text.size(); i += 5)
        text[i] = static_cast<wchar_t>(L'a' + i % 17);
    return ZBStringW(text.c_str());
}

// The places a style file keeps texts in, each of its records: the masked
// ones of the chart-area record and wide ones of the style and of the data
// sheet (a text of ten million characters costs seconds under the
// sanitizers, so one place of each section).
struct TextPlace {
    char const* name;
    int limit;   // the longest text its record reads back
    bool inData; // kept in the data section, which the style texts leave out
    void (*set)(FCChartArea&, FCRawSheet&, ZBStringW const&);
    ZBStringW (*get)(FCChartArea const&, FCRawSheet const*);
};

TextPlace const kTextPlaces[] = {
    {"title", kZbMaxStringWMaskedCount, false,
     [](FCChartArea& a, FCRawSheet&, ZBStringW const& t) { a.style->title = t; },
     [](FCChartArea const& a, FCRawSheet const*) { return a.style->title; }},
    {"axis title", kZbMaxStringWMaskedCount, false,
     [](FCChartArea& a, FCRawSheet&, ZBStringW const& t) { a.style->setAxisTitle(1, t); },
     [](FCChartArea const& a, FCRawSheet const*) { return a.style->axisTitles[1]; }},
    {"chart name", kZbMaxStringWCount, false,
     [](FCChartArea& a, FCRawSheet&, ZBStringW const& t) { a.style->name = t; },
     [](FCChartArea const& a, FCRawSheet const*) { return a.style->name; }},
    {"sheet cell", kZbMaxStringWCount, true,
     [](FCChartArea&, FCRawSheet& s, ZBStringW const& t) { s.setCellText(s.getCell(2, 0), t); },
     [](FCChartArea const&, FCRawSheet const* s) { return s ? s->cellAt(2, 0)->text() : ZBStringW(); }},
};

} // namespace

// A text as long as its record reads back is saved and loaded on every
// road that writes a style; one character more fails the save: the stream
// writer reports it, no file is left, no style text is made.
TEST(StyleFileWrite, TextsTheReaderCannotTakeFailTheSave)
{
    ZBTempDir dir;
    for (TextPlace const& place : kTextPlaces) {
        for (int count : {place.limit, place.limit + 1}) {
            SCOPED_TRACE(std::string(place.name) + " of " + std::to_string(count));
            bool const fits = count <= place.limit;
            ZBStringW const text = longText(count);
            FCChartArea* chart = richChart();
            FCRawSheet sheet;
            FCRSDataSource source;
            fillData(sheet, source, chart);
            ASSERT_EQ(chart->style->plotAreaStyle->seriesStyles.count, 2);
            place.set(*chart, sheet, text);
            ASSERT_TRUE(place.get(*chart, &sheet) == text);

            ZBOutMemStream out;
            EXPECT_EQ(fcWriteStyle(out, chart, &sheet, &source, nullptr, false, nullptr), fits);
            if (!fits) {
                EXPECT_EQ(out.getError(), kZBOSMalformed);
            }

            ASSERT_FALSE(dir.exists("s.kcs"));
            EXPECT_EQ(fcSaveStyleFile(dir.wide("s.kcs"), chart, &sheet, &source, nullptr, false, nullptr), fits);
            EXPECT_EQ(dir.exists("s.kcs"), fits);
            if (fits) {
                FCChartArea* area = nullptr;
                FCRawSheet* readSheet = nullptr;
                FCRSDataSource* readSource = nullptr;
                EXPECT_EQ(fcLoadStyleFile(dir.wide("s.kcs"), &area, &readSheet, &readSource, nullptr, nullptr,
                                          nullptr),
                          kFCStyleRead);
                ASSERT_NE(area, nullptr);
                EXPECT_TRUE(place.get(*area, readSheet) == text);
                delete area;
                delete readSheet;
                delete readSource;
                remove(dir.file("s.kcs").c_str());
            }

            if (place.inData) {
                delete chart;
                continue;
            }
            ZBTArray<char> plain, digest;
            EXPECT_EQ(fcStyleToText(chart, plain), fits);
            EXPECT_EQ(fcStyleToDigestText(chart, digest), fits);
            if (fits) {
                FCChartArea* fromPlain = nullptr;
                FCChartArea* fromDigest = nullptr;
                EXPECT_EQ(fcLoadStyleFromPlainText(plain.data, plain.count, &fromPlain), kFCStyleRead);
                EXPECT_EQ(fcLoadStyleFromDigestText(digest.data, digest.count, &fromDigest), kFCStyleRead);
                ASSERT_NE(fromPlain, nullptr);
                ASSERT_NE(fromDigest, nullptr);
                EXPECT_TRUE(place.get(*fromPlain, nullptr) == text);
                EXPECT_TRUE(place.get(*fromDigest, nullptr) == text);
                delete fromPlain;
                delete fromDigest;
            } else {
                EXPECT_EQ(plain.count, 0);
                EXPECT_EQ(digest.count, 0);
            }
            delete chart;
        }
    }
}

// --- Reading ----------------------------------------------------------------

TEST(StyleFileRead, ResultCodes)
{
    ZBTempDir dir;
    FCChartArea* area = nullptr;
    EXPECT_EQ(fcLoadStyleFile(dir.wide("missing.kcs"), &area, nullptr, nullptr, nullptr, nullptr, nullptr),
              kFCStyleCannotOpen);
    EXPECT_EQ(fcGetStyleFileFlags(dir.wide("missing.kcs"), nullptr, nullptr), kFCStyleCannotOpen);

    FCChartArea chart;
    ByteVec good = styleBytes(&chart);
    struct CodeCase {
        const char* name;
        ByteVec file;
        int code;
    };
    Bytes version0 = header(0, 1, 0);
    Bytes version102 = header(102, 1, 0);
    Bytes wrongSignature;
    wrongSignature.raw(good);
    wrongSignature.data[5] ^= 1;
    // A chart-area section of section version 2 and no data.
    Bytes sectionVersion2 = header(101, 1, 0, 0, 0, 0);
    section(sectionVersion2, 1, styleRecord(chart), 2);
    Bytes shortSection = header(101, 1, 0, 0, 0, 0);
    shortSection.le32(1).le32(2).le16(1);
    Bytes noSections = header(101, 0, 0);
    CodeCase const cases[] = {
        {"six bytes", ByteVec(good.begin(), good.begin() + 6), kFCStyleNotStyle},
        {"empty", ByteVec(), kFCStyleNotStyle},
        {"signature", wrongSignature.data, kFCStyleNotStyle},
        {"version 0", version0.data, kFCStyleBadVersion},
        {"version 102", version102.data, kFCStyleBadVersion},
        {"eight bytes", ByteVec(good.begin(), good.begin() + 8), kFCStyleBadFormat},  // cut: damaged, not newer
        {"ten bytes", ByteVec(good.begin(), good.begin() + 10), kFCStyleBadFormat},
        {"section version 2", sectionVersion2.data, kFCStyleBadFormat},
        {"section of two bytes", shortSection.data, kFCStyleBadFormat},
        {"no sections", noSections.data, kFCStyleBadFormat},
        {"cut chart area", ByteVec(good.begin(), good.begin() + 60), kFCStyleBadFormat},
        {"good", good, kFCStyleRead},
    };
    for (CodeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dir.write("c.kcs", std::string(c.file.begin(), c.file.end())));
        area = reinterpret_cast<FCChartArea*>(&chart); // must be reset
        EXPECT_EQ(fcLoadStyleFile(dir.wide("c.kcs"), &area, nullptr, nullptr, nullptr, nullptr, nullptr), c.code);
        EXPECT_EQ(area != nullptr, c.code == kFCStyleRead);
        delete area;
        area = nullptr;
        EXPECT_EQ(readBytes(c.file, &area), c.code);
        delete area;
        EXPECT_EQ(fcGetStyleFileFlags(dir.wide("c.kcs"), nullptr, nullptr),
                  c.code == kFCStyleBadFormat ? kFCStyleRead : c.code);
    }
}

TEST(StyleFileRead, PicturesOfAnUnknownVersionKeepTheChart)
{
    FCChartArea chart;
    chart.style->title = ZBStringW(L"Kept");
    Bytes file = header(101, 1, 0, 0, 0, 1);
    section(file, 1, styleRecord(chart));
    Bytes pictures;
    pictures.le32(4).le32(0);
    section(file, 5, pictures.data);
    FCChartArea* area = nullptr;
    EXPECT_EQ(readBytes(file.data, &area), kFCStyleRead);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(zbText(area->style->title), L"Kept");
    EXPECT_EQ(area->scene->lib->pictures.pictureCount, 0);
    delete area;
}

namespace {

// A version 3 pictures record of one packed picture record at index 1.
ByteVec packedPictures(ByteVec const& pictureRecord)
{
    ZBOutMemStream packed;
    {
        ZBOutZStream zip(&packed, 9);
        zip.write(pictureRecord.data(), int(pictureRecord.size()));
        zip.close();
    }
    Bytes nested;
    nested.le32(1).le32(uint32_t(packed.size)).raw(bytesOf(packed));
    Bytes entry;
    entry.u8(1).le32(80).u8(1).u8(1).raw(nested.data).le32(0);
    Bytes record;
    record.le32(3).le32(1).le32(1).le32(1).le32(uint32_t(entry.data.size())).raw(entry.data);
    return record.data;
}

// A style stream of the chart and a pictures section.
ByteVec styleWithPictures(FCChartArea& chart, ByteVec const& pictures)
{
    Bytes file = header(101, 1, 0, 0, 0, 1);
    section(file, 1, styleRecord(chart));
    section(file, 5, pictures);
    return file.data;
}

// The compressed form of a style stream, as style texts carry it.
ByteVec zipped(ByteVec const& plain)
{
    ZBOutMemStream out;
    {
        ZBOutZStream zip(&out, 9);
        zip.write(plain.data(), int(plain.size()));
        zip.close();
    }
    return bytesOf(out);
}

int readZipped(ByteVec const& packed, FCChartArea** area)
{
    ZBInMemStream source(packed.data(), int(packed.size()));
    ZBInZStream plain(&source);
    return fcReadStyle(plain, area, nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

// A style load decodes within a budget: a picture of more than 8000 x 8000
// pixels, or a section longer than the budget in a style that arrives
// compressed (a style text), fails the whole load with the style-file
// error, at once. A 1 MB style of one packed 16000 x 16000 picture of zeros
// once took 2 GB and 18 s, the same bytes as a 3.3 KB style text too.
TEST(StyleFileRead, LoadsAreHeldToTheirBudget)
{
    FCChartArea chart;
    Bytes huge;
    huge.le32(1).le32(kZBPictureRGBA).le32(16000).le32(16000).fill(4096, 0);
    ByteVec hugePicture = styleWithPictures(chart, packedPictures(huge.data));
    // A chart-area section announcing 600 MB inside a compressed stream,
    // which cannot tell how much follows.
    Bytes longSection = header(101, 1, 0, 0, 0, 0);
    longSection.le32(1).le32(600u << 20).le32(1).fill(1000, 0);

    FCChartArea* area = nullptr;
    EXPECT_EQ(readBytes(hugePicture, &area), kFCStyleBadFormat);
    EXPECT_EQ(area, nullptr);
    EXPECT_EQ(readZipped(zipped(hugePicture), &area), kFCStyleBadFormat);
    EXPECT_EQ(area, nullptr);
    EXPECT_EQ(readZipped(zipped(longSection.data), &area), kFCStyleBadFormat);
    EXPECT_EQ(area, nullptr);

    // The same picture at 8000 x 8000 pixels, its data short, is only a
    // malformed picture: the chart loads without it.
    Bytes largest;
    largest.le32(1).le32(kZBPictureGray).le32(8000).le32(8000).fill(4096, 0);
    EXPECT_EQ(readBytes(styleWithPictures(chart, packedPictures(largest.data)), &area), kFCStyleRead);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getPicture(1), nullptr);
    delete area;
}

// A style whose pictures find no memory fails to load, rather than give a
// chart without its pictures.
TEST(StyleFileRead, PicturesWithoutMemoryFailTheLoad)
{
    FCChartArea* rich = richChart();
    ByteVec file = styleBytes(rich);
    delete rich;
    // The allocations of a whole load, counted by a budget that is never
    // reached.
    int whole = 0;
    {
        ZBAllocFailure counting(1 << 30);
        FCChartArea* area = nullptr;
        ASSERT_EQ(readBytes(file, &area), kFCStyleRead);
        delete area;
        whole = (1 << 30) - ZBAllocFailure::left();
    }
    ASSERT_GT(whole, 10);
    bool sawFailure = false;
    auto loadWith = [&](int allowed) {
        FCChartArea* area = nullptr;
        int code;
        {
            ZBAllocFailure failure(allowed);
            code = readBytes(file, &area);
        }
        if (code == kFCStyleRead) {
            ASSERT_NE(area, nullptr) << allowed;
            ASSERT_NE(area->getPicture(1), nullptr) << allowed;
            EXPECT_NE(area->getPicture(1)->picture, nullptr) << allowed;
        } else {
            EXPECT_EQ(area, nullptr) << allowed;
            sawFailure = true;
        }
        delete area;
    };
    // Spread over the load, and each of the last allocations, where the
    // pictures and fonts are read.
    int step = whole / 300 > 1 ? whole / 300 : 1;
    for (int allowed = 0; allowed < whole; allowed += step)
        loadWith(allowed);
    for (int allowed = whole > 80 ? whole - 80 : 0; allowed < whole; ++allowed)
        loadWith(allowed);
    EXPECT_TRUE(sawFailure);
}

TEST(StyleFileRead, ASectionOfAnotherVersionIsSkippedAlone)
{
    FCChartArea* rich = richChart();
    FCRawSheet sheet;
    FCRSDataSource source;
    fillData(sheet, source, rich);
    ZBTArray<unsigned char> extra;
    extra.append(7);
    ByteVec file = styleBytes(rich, &sheet, &source, &extra);
    delete rich;
    ASSERT_EQ(sectionKinds(file), (std::vector<int>{1, 5, 2, 3}));

    struct SkipCase {
        int kind;   // the section whose version becomes 2
        bool area;  // what is still read
        bool sheet;
    } const cases[] = {
        {1, false, true},
        {5, true, true},
        {2, true, false},
        {3, true, true},
    };
    for (SkipCase const& c : cases) {
        SCOPED_TRACE(c.kind);
        // The section version is the word after the blob's kind and length.
        ByteVec patched = file;
        size_t at = 17;
        while (int(patched[at]) != c.kind)
            at += 8 + (patched[at + 4] | patched[at + 5] << 8 | patched[at + 6] << 16 | size_t(patched[at + 7]) << 24);
        patched[at + 8] = 2;
        FCChartArea* area = nullptr;
        FCRawSheet* readSheet = nullptr;
        FCRSDataSource* readSource = nullptr;
        ZBTArray<unsigned char> readExtra;
        EXPECT_EQ(readBytes(patched, &area, &readSheet, &readSource, &readExtra), kFCStyleRead);
        EXPECT_EQ(area != nullptr, c.area);
        EXPECT_EQ(readSheet != nullptr, c.sheet);
        if (readSheet) {
            EXPECT_EQ(sheetTexts(*readSheet), sheetTexts(sheet));
        }
        EXPECT_EQ(readExtra.count, c.kind == 3 ? 0 : 1);
        delete area;
        delete readSheet;
        delete readSource;
    }
}

// A data sheet record of version 8 (the chart's texts stored with it).
ByteVec sheetRecordVersion8(std::vector<std::wstring> const& texts, SheetTexts const& cells)
{
    Bytes b;
    b.le32(8).le32(uint32_t(cells.size())).le32(uint32_t(cells[0].size())).u8(1).u8(1).u8(1).le16('.').le16(',');
    ZBDateParser dates;
    ZBOutMemStream dateRecord;
    dates.write(dateRecord);
    b.raw(bytesOf(dateRecord));
    auto wide = [&b](std::wstring const& text) {
        b.le32(uint32_t(text.size()));
        if (!text.empty())
            b.u8(1);
        for (wchar_t ch : text)
            b.le16(uint32_t(ch));
    };
    for (std::wstring const& text : texts)
        wide(text);
    for (auto const& row : cells) {
        for (std::wstring const& cell : row)
            wide(cell);
    }
    return b.data;
}

TEST(StyleFileRead, OlderDataSectionsBuildTheirSources)
{
    SheetTexts cells = {{L"", L"a", L"b"}, {L"s1", L"1", L"2"}, {L"s2", L"3", L"4"}, {L"s3", L"5", L"6"}};
    ByteVec sheetRecord =
        sheetRecordVersion8({L"Title", L"Sub", L"X axis", L"X2 axis", L"Y axis", L"Y2 axis"}, cells);
    for (int pie = 0; pie < 2; ++pie) {
        SCOPED_TRACE(pie);
        FCChartArea chart;
        FCPlotStyle* plot = fcCreatePlotStyle(chart.style->plotAreaStyle, pie ? kFCPlotPie : kFCPlotColumn);
        plot->addSeries(0);
        chart.style->plotAreaStyle->plotStyles.append(plot);
        chart.style->plotAreaStyle->ensureSeriesStyles(1);
        Bytes file = header(50, 1, 1, 0);
        section(file, 1, styleRecord(chart));
        section(file, 2, sheetRecord);
        FCChartArea* area = nullptr;
        FCRawSheet* sheet = nullptr;
        FCRSDataSource* source = nullptr;
        EXPECT_EQ(readBytes(file.data, &area, &sheet, &source), kFCStyleRead);
        ASSERT_NE(area, nullptr);
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->series.count, pie ? 1 : 3);
        EXPECT_EQ(zbText(area->style->title), L"Title");
        EXPECT_EQ(zbText(area->style->subtitle), L"Sub");
        EXPECT_EQ(zbText(area->style->getAxisTitle(2)), L"X axis");
        EXPECT_EQ(zbText(area->style->getAxisTitle(0)), L"Y axis");
        EXPECT_EQ(zbText(area->style->getAxisTitle(3)), L"X2 axis");
        EXPECT_EQ(zbText(area->style->getAxisTitle(1)), L"Y2 axis");
        delete area;
        delete sheet;
        delete source;
    }
    // Data alone: the sheet is read, but without a chart no source is
    // built.
    Bytes dataOnly = header(50, 0, 1, 0);
    section(dataOnly, 2, sheetRecord);
    FCChartArea* area = nullptr;
    FCRawSheet* sheet = nullptr;
    FCRSDataSource* source = nullptr;
    EXPECT_EQ(readBytes(dataOnly.data, &area, &sheet, &source), kFCStyleRead);
    EXPECT_EQ(area, nullptr);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(source, nullptr);
    delete sheet;
    // A data section that fails drops the sheet.
    Bytes badData = header(101, 0, 1, 0, 0, 0);
    section(badData, 2, sheetRecord); // no source record after the sheet
    EXPECT_EQ(readBytes(badData.data, &area, &sheet, &source), kFCStyleBadFormat);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(source, nullptr);
}

TEST(StyleFileRead, ExtraBytes)
{
    FCChartArea chart;
    Bytes file = header(101, 1, 0, 0, 1, 1);
    section(file, 1, styleRecord(chart));
    Bytes noPictures;
    noPictures.le32(3).le32(0);
    section(file, 5, noPictures.data);
    // Ten bytes announced, six there: the array holds the six.
    Bytes extra;
    extra.le32(10).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
    section(file, 3, extra.data);
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("e.kcs", std::string(file.data.begin(), file.data.end())));
    ZBTArray<unsigned char> bytes;
    bytes.append(77);
    EXPECT_EQ(fcLoadStyleFileBytes(dir.wide("e.kcs"), bytes), kFCStyleRead);
    EXPECT_EQ(ByteVec(bytes.data, bytes.data + bytes.count), (ByteVec{1, 2, 3, 4, 5, 6}));

    FCChartArea* area = nullptr;
    ZBTArray<unsigned char> withChart;
    EXPECT_EQ(readBytes(file.data, &area, nullptr, nullptr, &withChart), kFCStyleRead);
    EXPECT_EQ(withChart.count, 6);
    delete area;

    struct ExtraCase {
        const char* name;
        Bytes body;
        uint32_t kind;
        uint32_t version;
        size_t count;
    };
    Bytes full;
    full.le32(2).u8(8).u8(9);
    Bytes huge;
    huge.le32(0x7FFFFFFF).u8(1);
    Bytes negative;
    negative.le32(uint32_t(-2)).u8(1);
    Bytes noCount;
    ExtraCase const cases[] = {
        {"whole", full, 3, 1, 2},
        {"huge count", huge, 3, 1, 1},
        {"negative count", negative, 3, 1, 0},
        {"no count", noCount, 3, 1, 0},
        {"other kind", full, 6, 1, 0},
        {"section version 2", full, 3, 2, 0},
    };
    for (ExtraCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f = header(101, 0, 0, 0, 1, 0);
        section(f, c.kind, c.body.data, c.version);
        ASSERT_TRUE(dir.write("x.kcs", std::string(f.data.begin(), f.data.end())));
        EXPECT_EQ(fcLoadStyleFileBytes(dir.wide("x.kcs"), bytes), kFCStyleRead);
        EXPECT_EQ(size_t(bytes.count), c.count);
    }
}

// --- Fonts ------------------------------------------------------------------

class StyleFileFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new ZBTempDir();
        bool made = zbMakeTestFonts(s_dir->path(),
                                    zbFontFiles({zbFontFile("Alpha.ttf", "EmbAlpha"), zbFontFile("Beta.ttf", "EmbBeta"),
                                                 zbBrokenFontFile("Broken.ttf")}));
        s_ready = made && ZBFontSystem::init();
    }
    static void TearDownTestSuite()
    {
        ZBFontSystem::done();
        delete s_dir;
    }
    void SetUp() override { ASSERT_TRUE(s_ready); }

    static ByteVec font(std::string const& name)
    {
        std::string bytes = s_dir->read(name);
        return ByteVec(bytes.begin(), bytes.end());
    }
    static bool found(wchar_t const* family)
    {
        return ZBFontSystem::instance()->findFace(ZBStringW(family), false, false) != nullptr;
    }
    // A file of the version with a chart area and a font section of the
    // fonts (cut after cutAt bytes of the section when not negative).
    static ByteVec fileWithFonts(uint32_t version, std::vector<ByteVec> const& fonts, long cutAt = -1)
    {
        FCChartArea chart;
        Bytes file = header(version, 1, 0, version >= 5 ? 1 : 0, 0, 0);
        section(file, 1, styleRecord(chart));
        if (version >= 100) {
            Bytes noPictures;
            noPictures.le32(3).le32(0);
            // No pictures flag: no pictures section; an unrelated blob
            // before the fonts is passed over.
            section(file, 7, noPictures.data);
        }
        Bytes body;
        body.le32(uint32_t(fonts.size()));
        for (ByteVec const& f : fonts)
            body.le32(uint32_t(f.size())).raw(f);
        if (cutAt >= 0)
            body.data.resize(size_t(cutAt));
        section(file, 4, body.data);
        return file.data;
    }

    static ZBTempDir* s_dir;
    static bool s_ready;
};

ZBTempDir* StyleFileFonts::s_dir = nullptr;
bool StyleFileFonts::s_ready = false;

TEST_F(StyleFileFonts, LoadedFontsAreRegisteredWhileTheChartLives)
{
    ByteVec file = fileWithFonts(101, {font("Alpha.ttf"), font("Broken.ttf"), font("Beta.ttf")});
    EXPECT_FALSE(found(L"EmbAlpha"));
    FCChartArea* area = nullptr;
    ASSERT_EQ(readBytes(file, &area), kFCStyleRead);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->embeddedFonts, nullptr);
    EXPECT_EQ(area->embeddedFonts->fonts.count, 2);
    EXPECT_TRUE(found(L"EmbAlpha"));
    EXPECT_TRUE(found(L"EmbBeta"));
    delete area;
    EXPECT_FALSE(found(L"EmbAlpha"));
    EXPECT_FALSE(found(L"EmbBeta"));
    EXPECT_EQ(ZBFontSystem::instance()->embeddedSets.count, 0);
}

TEST_F(StyleFileFonts, VersionsAndCutSections)
{
    ByteVec alpha = font("Alpha.ttf");
    ByteVec beta = font("Beta.ttf");
    struct FontCase {
        const char* name;
        ByteVec file;
        int loaded; // -1: no font set
    };
    long intoSecond = long(4 + 4 + alpha.size() + 4 + beta.size() / 2);
    long atSecondSize = long(4 + 4 + alpha.size() + 2);
    FontCase const cases[] = {
        {"version 4 always has fonts", fileWithFonts(4, {alpha, beta}), 2},
        {"version 3 never", fileWithFonts(3, {alpha}), -1},
        {"version 5 with the flag", fileWithFonts(5, {beta}), 1},
        {"cut inside the second font", fileWithFonts(101, {alpha, beta}, intoSecond), 1},
        {"cut inside the second size", fileWithFonts(101, {alpha, beta}, atSecondSize), 1},
        {"cut before the count", fileWithFonts(101, {alpha}, 2), 0},
        {"a font larger than the section", fileWithFonts(101, {alpha}, long(4 + 4 + 100)), 0},
    };
    for (FontCase const& c : cases) {
        SCOPED_TRACE(c.name);
        FCChartArea* area = nullptr;
        ASSERT_EQ(readBytes(c.file, &area), kFCStyleRead);
        ASSERT_NE(area, nullptr);
        if (c.loaded < 0) {
            EXPECT_EQ(area->embeddedFonts, nullptr);
        } else {
            ASSERT_NE(area->embeddedFonts, nullptr);
            EXPECT_EQ(area->embeddedFonts->fonts.count, c.loaded);
        }
        delete area;
    }
    // A file of version 5 without the flag carries no fonts even when a
    // section is there; a font-size field of 2^31 - 1 is not allocated.
    ByteVec noFlag = fileWithFonts(5, {alpha});
    noFlag[14] = 0;
    FCChartArea* area = nullptr;
    ASSERT_EQ(readBytes(noFlag, &area), kFCStyleRead);
    EXPECT_EQ(area->embeddedFonts, nullptr);
    delete area;
    Bytes hugeBody;
    hugeBody.le32(1).le32(0x7FFFFFFF).u8(0);
    FCChartArea chart;
    Bytes huge = header(101, 1, 0, 1, 0, 0);
    section(huge, 1, styleRecord(chart));
    section(huge, 4, hugeBody.data);
    ASSERT_EQ(readBytes(huge.data, &area), kFCStyleRead);
    EXPECT_EQ(area->embeddedFonts->fonts.count, 0);
    delete area;
}

// --- Texts ------------------------------------------------------------------

TEST(StyleText, PlainAndDigestTextsRoundTrip)
{
    FCChartArea* rich = richChart();
    ZBOutMemStream blobs;
    ASSERT_TRUE(fcWriteStyleBlobs(blobs, rich));
    ByteVec expected = bytesOf(blobs);

    ZBTArray<char> plain;
    ASSERT_TRUE(fcStyleToText(rich, plain));
    ASSERT_GT(plain.count, 0);
    FCChartArea* area = nullptr;
    ASSERT_EQ(fcLoadStyleFromPlainText(plain.data, plain.count, &area), kFCStyleRead);
    ZBOutMemStream again;
    fcWriteStyleBlobs(again, area);
    EXPECT_EQ(bytesOf(again), expected);
    delete area;

    ZBStringW wide(std::wstring(plain.data, plain.data + plain.count).c_str());
    ASSERT_EQ(fcLoadStyleFromText(wide, &area), kFCStyleRead);
    ZBOutMemStream fromWide;
    fcWriteStyleBlobs(fromWide, area);
    EXPECT_EQ(bytesOf(fromWide), expected);
    delete area;

    ZBTArray<char> digest;
    ASSERT_TRUE(fcStyleToDigestText(rich, digest));
    ASSERT_EQ(digest.count, plain.count + 26);
    EXPECT_EQ(digest.data[0], 'a');
    EXPECT_EQ(std::string(digest.data + 26, size_t(plain.count)), std::string(plain.data, size_t(plain.count)));
    ASSERT_EQ(fcLoadStyleFromDigestText(digest.data, digest.count, &area), kFCStyleRead);
    ZBOutMemStream fromDigest;
    fcWriteStyleBlobs(fromDigest, area);
    EXPECT_EQ(bytesOf(fromDigest), expected);
    delete area;
    delete rich;
}

TEST(StyleText, BrokenTexts)
{
    FCChartArea chart;
    ZBTArray<char> digest;
    ASSERT_TRUE(fcStyleToDigestText(&chart, digest));
    std::string text(digest.data, size_t(digest.count));
    struct TextCase {
        const char* name;
        std::string text;
        int code;
    };
    std::string changedBody = text;
    changedBody[40] = changedBody[40] == '0' ? '1' : '0';
    std::string notA = text;
    notA[0] = 'b';
    std::string badDigest = text;
    badDigest[5] = '~'; // not in the alphabet
    // A digest header that decodes with another version.
    unsigned char head[20] = {0};
    head[16] = 102;
    char encoded[25];
    ASSERT_EQ(zbBase85Encode(head, 20, encoded, false), 25);
    std::string version102 = "a" + std::string(encoded, 25) + text.substr(26);
    TextCase const cases[] = {
        {"26 characters", text.substr(0, 26), kFCStyleBadFormat},
        {"empty", "", kFCStyleBadFormat},
        {"one body character changed", changedBody, kFCStyleBadFormat},
        {"no a", notA, kFCStyleBadFormat},
        {"undecodable digest", badDigest, kFCStyleBadFormat},
        {"body cut", text.substr(0, text.size() - 3), kFCStyleBadFormat},
        {"version 102", version102, kFCStyleBadVersion},
    };
    for (TextCase const& c : cases) {
        SCOPED_TRACE(c.name);
        FCChartArea* area = reinterpret_cast<FCChartArea*>(&chart);
        EXPECT_EQ(fcLoadStyleFromDigestText(c.text.data(), int(c.text.size()), &area), c.code);
        EXPECT_EQ(area, nullptr);
        EXPECT_EQ(fcCheckStyleDigestText(c.text.data(), int(c.text.size())), c.code);
    }

    FCChartArea* area = nullptr;
    EXPECT_EQ(fcLoadStyleFromPlainText("", 0, &area), kFCStyleBadFormat);
    EXPECT_EQ(fcLoadStyleFromPlainText("~~~~~~", 6, &area), kFCStyleBadFormat);
    EXPECT_EQ(fcLoadStyleFromText(ZBStringW(), &area), kFCStyleBadFormat);
    EXPECT_EQ(fcLoadStyleFromText(ZBStringW(L"~~~~~~"), &area), kFCStyleBadFormat);
    // Text that decodes but is no zlib stream of a style.
    EXPECT_EQ(fcLoadStyleFromText(ZBStringW(L"0123456789"), &area), kFCStyleNotStyle);
    EXPECT_EQ(area, nullptr);
}

// The header check alone: the writer's text passes; its own header
// re-encoded with another version word is judged by the version before the
// digest.
TEST(StyleText, DigestTextCheck)
{
    FCChartArea chart;
    chart.style->title = ZBStringW(L"Checked");
    ZBTArray<char> digest;
    ASSERT_TRUE(fcStyleToDigestText(&chart, digest));
    std::string text(digest.data, size_t(digest.count));
    EXPECT_EQ(fcCheckStyleDigestText(text.data(), int(text.size())), kFCStyleRead);
    EXPECT_EQ(fcCheckStyleDigestText(text.data(), 26), kFCStyleBadFormat);
    EXPECT_EQ(fcCheckStyleDigestText(nullptr, 40), kFCStyleBadFormat);

    unsigned char header[24];
    ASSERT_EQ(zbBase85Decode(text.data() + 1, 25, header), 20);
    EXPECT_EQ(zbGetLE32(header + 16), uint32_t(kFCStyleFileVersion));
    struct VersionCase {
        uint32_t version;
        int code;
    };
    for (VersionCase c : {VersionCase{102, kFCStyleBadVersion}, VersionCase{0, kFCStyleBadVersion},
                          VersionCase{0x80000000u, kFCStyleBadVersion}, VersionCase{1, kFCStyleRead},
                          VersionCase{101, kFCStyleRead}}) {
        SCOPED_TRACE(c.version);
        zbPutLE32(header + 16, c.version);
        char encoded[25];
        ASSERT_EQ(zbBase85Encode(header, 20, encoded, false), 25);
        std::string changed = "a" + std::string(encoded, 25) + text.substr(26);
        EXPECT_EQ(fcCheckStyleDigestText(changed.data(), int(changed.size())), c.code);
        // The version is judged first: a changed body does not hide it.
        changed.back() = changed.back() == '0' ? '1' : '0';
        EXPECT_EQ(fcCheckStyleDigestText(changed.data(), int(changed.size())),
                  c.code == kFCStyleRead ? kFCStyleBadFormat : c.code);
    }
}

// --- The built-in default style ---------------------------------------------

TEST(DefaultStyle, LoadsTheListedChart)
{
    FCChartArea* area = nullptr;
    ASSERT_EQ(fcLoadDefaultStyle(&area), kFCStyleRead);
    ASSERT_NE(area, nullptr);
    FCChartAreaStyle const& s = *area->style;
    EXPECT_TRUE(s.name.isEmpty());
    EXPECT_EQ(s.identifier, FCGuid());
    EXPECT_EQ(s.width, 12000);
    EXPECT_EQ(s.height, 6000);
    EXPECT_EQ(s.frameRate, 24.0f);
    EXPECT_TRUE(s.protect);
    EXPECT_TRUE(s.looping);
    EXPECT_FALSE(s.compress);
    EXPECT_EQ(s.holdTime, 4.0f);
    EXPECT_EQ(s.loopKind, 2);
    EXPECT_EQ(s.fadeTime, 1.0f);
    EXPECT_TRUE(s.animate);
    EXPECT_EQ(s.fill.type, kFCFillLinear);
    EXPECT_EQ(s.fill.direction, 1);
    EXPECT_EQ(s.fill.stopColors[0], FCColor(0x00, 0x03, 0x66, 0xFF));
    EXPECT_EQ(s.fill.stopColors[1], FCColor(0x00, 0x66, 0xCC, 0xFF));
    EXPECT_EQ(s.fill.stopRatios[1], 255);
    EXPECT_EQ(s.border.kind, 1);
    EXPECT_EQ(s.border.color, FCColor(0x00, 0xCC, 0xFF, 0xFF));
    EXPECT_EQ(s.border.width, 30);
    EXPECT_EQ(s.margins.left, 300);
    EXPECT_EQ(s.margins.bottom, 300);
    EXPECT_EQ(s.legendSpace.right, 3042);
    EXPECT_EQ(s.titleSpace.top, 911);
    EXPECT_FALSE(s.hasPlotInsets());
    EXPECT_EQ(s.titleGap, 300);
    EXPECT_EQ(s.legendGap, 300);
    EXPECT_EQ(s.title.getLength(), 24);
    EXPECT_EQ(s.subtitle.getLength(), 19);
    EXPECT_EQ(area->scene->lib->pictures.pictureCount, 0);

    // One series style per palette colour, each in every way of drawing;
    // series beyond them cycle through them in order.
    FCPlotAreaStyle& plot = *s.plotAreaStyle;
    ASSERT_EQ(plot.seriesStyles.count, kDefaultSeriesCount);
    EXPECT_EQ(plot.baseSeriesCount, kDefaultSeriesCount);
    plot.ensureSeriesStyles(kDefaultSeriesCount + 3);
    ASSERT_EQ(plot.seriesStyles.count, kDefaultSeriesCount + 3);
    for (int i = 0; i < plot.seriesStyles.count; ++i) {
        FCValueStyle const& v = plot.seriesStyles.data[i]->defaultValueStyle;
        FCColor const& color = kDefaultSeriesColors[i % kDefaultSeriesCount];
        EXPECT_EQ(v.frame.fill.color, color) << i;
        EXPECT_EQ(v.line.line.color, color) << i;
        EXPECT_EQ(v.area.fill.color, color) << i;
        EXPECT_EQ(v.bubble.fill.color, color) << i;
        EXPECT_EQ(v.pie.fill.color, color) << i;
        EXPECT_EQ(v.marker.outline.color, color) << i;
        for (int k = 0; k < i && k < kDefaultSeriesCount; ++k) {
            if (k != i % kDefaultSeriesCount) {
                EXPECT_NE(kDefaultSeriesColors[k], color) << k << " " << i;
            }
        }
    }
    delete area;

    // The built-in text holds a style file of the chart-area and pictures
    // sections alone.
    ByteVec file = builtInStyleBytes();
    ASSERT_GE(file.size(), 17u);
    EXPECT_EQ(ByteVec(file.begin(), file.begin() + 12), kHeader);
    EXPECT_EQ(ByteVec(file.begin() + 12, file.begin() + 17), (ByteVec{1, 0, 0, 0, 1}));
    EXPECT_EQ(sectionKinds(file), (std::vector<int>{1, 5}));
}

// A chart made without a style takes the built-in style's series looks and
// nothing else of it: one colour per series, cycling past the eighth.
TEST(DefaultStyle, AFreshChartTakesItsSeriesColours)
{
    FCChartArea area;
    FCPlotAreaStyle& plot = *area.style->plotAreaStyle;
    plot.ensureSeriesStyles(2);
    ASSERT_TRUE(fcTakeDefaultSeriesStyles(&area));
    ASSERT_EQ(plot.seriesStyles.count, kDefaultSeriesCount);
    EXPECT_EQ(plot.baseSeriesCount, kDefaultSeriesCount);
    plot.ensureSeriesStyles(kDefaultSeriesCount + 2);
    for (int i = 0; i < plot.seriesStyles.count; ++i) {
        FCSeriesStyle const& series = *plot.seriesStyles.data[i];
        EXPECT_EQ(series.owner, &plot) << i;
        EXPECT_EQ(series.defaultValueStyle.frame.fill.color, kDefaultSeriesColors[i % kDefaultSeriesCount]) << i;
        EXPECT_EQ(series.defaultValueStyle.line.line.color, kDefaultSeriesColors[i % kDefaultSeriesCount]) << i;
    }
    // The chart keeps its own look: size, background, titles, no plots.
    FCChartArea fresh;
    EXPECT_EQ(area.style->width, fresh.style->width);
    EXPECT_EQ(area.style->fill.type, fresh.style->fill.type);
    EXPECT_EQ(area.style->fill.color, fresh.style->fill.color);
    EXPECT_TRUE(area.style->title.isEmpty());
    EXPECT_EQ(plot.plotStyles.count, 0);

    EXPECT_FALSE(fcTakeDefaultSeriesStyles(nullptr));
    // Memory running out leaves the series styles as they were.
    FCChartArea failing;
    failing.style->plotAreaStyle->ensureSeriesStyles(1);
    for (int k = 0;; ++k) {
        bool taken;
        {
            ZBAllocFailure failure(k);
            taken = fcTakeDefaultSeriesStyles(&failing);
        }
        FCPlotAreaStyle const& p = *failing.style->plotAreaStyle;
        if (taken) {
            EXPECT_EQ(p.seriesStyles.count, kDefaultSeriesCount);
            break;
        }
        ASSERT_EQ(p.seriesStyles.count, 1) << k;
        EXPECT_EQ(p.baseSeriesCount, 0) << k;
        ASSERT_LT(k, 100000);
    }
}

TEST(DefaultStyle, BuiltInTextIsWhatTheWriterMakes)
{
    // When the element records change, the text printed here replaces the
    // one in default_style.cpp.
    FCChartArea* area = makeDefaultChart();
    ByteVec written;
    std::string text = defaultStyleText(area, &written);
    delete area;
    EXPECT_EQ(builtInStyleBytes(), written) << "The default style is now:\n" << text;
}

} // namespace

TEST(StyleFileWrite, AnnotationsOfEveryKindComeBackUnchanged)
{
    // One annotation of every kind, the outline shapes with a handle moved
    // and a shadow beside a translucent fill.
    FCChartArea chart;
    FCAnnotsList* list = chart.style->annotations;
    for (int32_t type = kFCAnnotFirstType; type <= kFCAnnotLastType; ++type) {
        FCAnnot* annot = list->create(type);
        ASSERT_NE(annot, nullptr) << type;
        annot->position = FGPoint(100 * type, 40 * type);
        if (type == kFCALine || !static_cast<FCAShape*>(annot)->isShapeGen())
            continue;
        FCAShapeGen* shape = static_cast<FCAShapeGen*>(annot);
        if (shape->anchors.count > 0)
            shape->anchors.data[0].x += 15;
        shape->shadow = true;
        shape->fill.color.alpha = 100;
    }
    ByteVec first = styleBytes(&chart);
    FCChartArea* read = nullptr;
    ASSERT_EQ(readBytes(first, &read), kFCStyleRead);
    ASSERT_NE(read, nullptr);
    FCAnnotsList const* back = read->style->annotations;
    ASSERT_EQ(back->annots.count, kFCAnnotLastType);
    for (int i = 0; i < back->annots.count; ++i)
        EXPECT_EQ(back->annots.data[i]->type, i + 1);
    EXPECT_EQ(styleBytes(read), first);
    delete read;
}
