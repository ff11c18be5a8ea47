// Writes the starting inputs of the fuzz targets into <folder>/<target>/:
// records made by the system's own writers, and texts taken from the cases
// the tests use. Run by hand when a reader's format changes:
//   build/fuzz/tests/fuzz/klv_fuzz_seeds tests/fuzz/seeds
#include "base/base85.h"
#include "base/date_parser.h"
#include "chart/annotations/annot.h"
#include "chart/annotations/annots_list.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/data_source.h"
#include "chart/document/property_streams.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "media/picture.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/font_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/grid_line_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/value_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/old_series_style.h"
#include "chart/styles/trend_style_list.h"
#include "base/date_printer.h"
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "io/zlib_streams.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string g_root;

void seed(const char* target, int index, const std::string& bytes)
{
    std::string dir = g_root + "/" + target;
    mkdir(g_root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/seed" + std::to_string(index);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    fclose(file);
}

void seeds(const char* target, std::vector<std::string> const& all)
{
    for (size_t i = 0; i < all.size(); ++i)
        seed(target, static_cast<int>(i), all[i]);
}

std::string bytesOf(const ZBOutMemStream& out)
{
    return std::string(reinterpret_cast<const char*>(out.data), static_cast<size_t>(out.size));
}

template <class Record>
std::string recordOf(const Record& record, const std::string& after = std::string())
{
    ZBOutMemStream out;
    record.write(out);
    return bytesOf(out) + after;
}

// The built-in base-85 text of bytes.
std::string base85Of(const std::string& bytes, bool pad)
{
    std::string text(bytes.size() / 4 * 5 + 5, '\0');
    int n = zbBase85Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                           &text[0], pad);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string doubleBytes(double value)
{
    char bytes[sizeof value];
    memcpy(bytes, &value, sizeof value);
    return std::string(bytes, sizeof value);
}

std::string compressed(const std::string& text, int level)
{
    ZBOutMemStream out;
    {
        ZBOutZStream z(&out, level);
        z.write(text.data(), static_cast<int>(text.size()));
        z.close();
    }
    return bytesOf(out);
}

// An annotation with only the base record, for the annotation seeds.
class SeedAnnot : public FCAnnot {
public:
    SeedAnnot() : FCAnnot(nullptr, kFCABox, 0) {}
    ~SeedAnnot() override {}
    FGPoint localToWorld(FGPoint p) const override { return p; }
    FGPoint worldToLocal(FGPoint p) const override { return p; }
    bool getLocalToWorldMatrix(FGMatrix&) const override { return false; }
    bool getWorldToLocalMatrix(FGMatrix&) const override { return false; }
    FCElementSelRep* buildSelRep(FCChartArea*) override { return nullptr; }
    bool createNode(FCChartArea*, FGScene*) override { return false; }
};

// An input of the axis scale target: settings, four doubles, twelve ints,
// then values (flag byte and double each).
std::string axisScaleInput(std::vector<uint8_t> const& flags, std::vector<double> const& reals,
                           std::vector<int32_t> const& ints, std::vector<double> const& values)
{
    std::string bytes(flags.begin(), flags.end());
    bytes.resize(8, '\0');
    for (size_t i = 0; i < 4; ++i)
        bytes += doubleBytes(i < reals.size() ? reals[i] : 0.0);
    for (size_t i = 0; i < 12; ++i) {
        int32_t v = i < ints.size() ? ints[i] : 0;
        char word[4];
        memcpy(word, &v, 4);
        bytes.append(word, 4);
    }
    for (double v : values)
        bytes += std::string(1, '\0') + doubleBytes(v);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];

    seeds("utf8", {"abc", "\xC3\xA9x", "abc\xC3", "\xFF\xFE", "a\xF0\x9F\x98\x80z", "\xC0\x80\xE2\x82\xAC",
                   "\xFC\x84\x80\x80\x80\x80"});
    seeds("number_text", {"123", "  -42", "+7", "1.5e10", "-0.000123", "ffffffff", "9223372036854775807",
                          "18446744073709551616", "1e400", ".5", "1e-400"});
    seeds("date_text", {"12/31/2020", "10:30", "3:15 PM", "12/31/2020 10:30:15 am", "1/1/49", "12/2020",
                        "2020-1-2 3:4:5", "31.12.2020"});
    seeds("base64", {"SGVsbG8=", "YWJj", "a b+", "==", "QUJDRA", "////"});
    seeds("base85", {base85Of("Hello, world", false), base85Of("\xFF\xFF\xFF\xFF\xFF", true), base85Of("ab", true),
                     base85Of(std::string(9, '\0'), false), "~~~~~~~", "0_1", "00000_"});
    seeds("wildcard", {"*.{png,jpg}\na.png", "a*b*c\nabc", "[a-c]bc\nabc", "*a*a*a*a*b\naaaaaaaaaa",
                       "a\\*c\na*c", "{ab,a}c\nabc"});

    ZBDateParser english;
    ZBDateParser designators;
    designators.amDesignator = ZBStringW(L"vorm.");
    designators.pmDesignator = ZBStringW(L"nachm.");
    designators.timeSeparators = ZBStringW(L":h");
    designators.dateOrder = 1;
    seeds("date_parser_record", {recordOf(english, "12/31/2020 10:30 PM"), recordOf(designators, "3h15 nachm."),
                                 recordOf(english)});

    ZBDatePrinter printer;
    ZBDatePrinter french;
    french.useFrench();
    seeds("date_printer_record",
          {recordOf(printer, doubleBytes(45000.75) + "dddd, MMMM dd, yyyy hh:mm:ss tt"),
           recordOf(french, doubleBytes(0.5) + "d/M/yy H:m"), recordOf(printer)});

    ZBNumberPrinter fixed;
    fixed.kind = kZbPrintFixed;
    fixed.decimals = 3;
    fixed.showPrefix = 1;
    fixed.prefix = ZBStringW(L"$ ");
    fixed.showSuffix = 1;
    fixed.suffix = ZBStringW(L" USD");
    ZBNumberPrinter date;
    date.kind = kZbPrintDate;
    ZBNumberPrinter general;
    seeds("number_printer_record",
          {recordOf(fixed, doubleBytes(-1234567.891)), recordOf(date, doubleBytes(45000.5)), recordOf(general)});

    ZBNumberPrinterParams params;
    ZBNumberPrinterParams separated;
    separated.decimalSeparator = L',';
    separated.thousandsSeparator = L'.';
    separated.getDatePrinter(1036);
    seeds("number_printer_params_record", {recordOf(params), recordOf(separated)});

    ZBOutMemStream records;
    zbWriteStringW(records, ZBStringW(L"wide \u00E9"));
    zbWriteStringWMasked(records, ZBStringW(L"masked"));
    zbWriteStringUTF8(records, ZBStringW(L"utf-8 \u20AC"));
    zbWriteStringA(records, ZBStringA("narrow"));
    zbWriteStringAVar(records, ZBStringA("var"));
    zbWriteStringUTF8Var(records, ZBStringW(L"var \u00E9"));
    zbWriteCharsUTF8(records, L"chars", 5);
    seeds("string_records", {std::string(1, '\0') + bytesOf(records), std::string(1, '\3') + bytesOf(records)});

    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "the quick brown fox ";
    // The last seed, compressed again by the target, ends its inflation on
    // a full output step.
    seeds("zlib_streams", {std::string(1, '\x10') + compressed(text, 6), std::string(1, '\0') + compressed(text, -6),
                           std::string(1, '\xFF') + compressed(std::string(), 6), std::string(8198, '\0')});

    // Style records: the first byte picks the record (0 fill, 1 line, 2 band,
    // 3 font style, 4 effect, 5 frame).
    FCFillStyle gradient;
    gradient.type = kFCFillRadial;
    gradient.direction = 5;
    gradient.stopCount = 3;
    gradient.stopColors[2] = FCColor(10, 20, 30, 128);
    gradient.stopRatios[1] = 100;
    gradient.stopRatios[2] = 255;
    FCFillStyle bitmap;
    bitmap.type = kFCFillBitmap;
    bitmap.bitmapId = 1;
    FCLineStyle2 band;
    band.fill = gradient;
    FCFontStyle font;
    font.font.weight = 700;
    FCEffectStyle shadow;
    shadow.setShadow(FCColor(0, 0, 0, 200), 60, 135, 90);
    FCFrameStyle frame;
    frame.allSides = false;
    frame.borders[2].width = 400;
    frame.borders[3].fill = gradient;
    frame.effect.setGlow(FCColor(255, 0, 0, 255), 30);
    // The value looks: a star marker with a gradient, a dashed line with an
    // arrow head and a glow, an exploded slice with a soft shadow, an area
    // with a hard glow, a value style with a gradient column and a thin line,
    // a label with contents, an error bar of the deviation kind, a grid of
    // minor lines with one band.
    FCMarkerStyle star;
    star.kind = kFCMarkerStar;
    star.fill = gradient;
    star.size = 10;
    FCLineValueStyle arrowLine;
    arrowLine.dashKind = 3;
    arrowLine.arrowHead = true;
    arrowLine.arrowLength = 2;
    arrowLine.effect.setGlow(FCColor(0, 0, 255, 200), 15);
    FCPieValueStyle slice;
    slice.explodePercent = 20;
    slice.effect.setShadow(FCColor(0, 0, 0, 255), 40, 30, 60);
    FCAreaValueStyle zone;
    zone.effect.setGlow2(FCColor(255, 0, 0, 255), 25);
    FCValueStyle value;
    value.frame.fill = gradient;
    value.line.line.width = 1;
    FCLabelStyle valueLabel;
    valueLabel.contents = 0x24;
    valueLabel.separator = ZBStringW(L" / ");
    FCErrBarStyle errorBar;
    errorBar.display = kFCErrBarBoth;
    errorBar.kind = kFCErrBarDeviation;
    FCGridLineStyle grid;
    grid.minorLines = true;
    grid.bandFill2.type = kFCFillNone;
    seeds("style_records", {std::string(1, '\0') + recordOf(gradient), std::string(1, '\0') + recordOf(bitmap),
                            std::string(1, '\1') + recordOf(FCLineStyle()), std::string(1, '\2') + recordOf(band),
                            std::string(1, '\3') + recordOf(font), std::string(1, '\4') + recordOf(shadow),
                            std::string(1, '\5') + recordOf(frame), std::string(1, '\5') + recordOf(FCFrameStyle()),
                            std::string(1, '\6') + recordOf(star), std::string(1, '\7') + recordOf(arrowLine),
                            std::string(1, '\10') + recordOf(slice), std::string(1, '\11') + recordOf(zone),
                            std::string(1, '\12') + recordOf(FCBubbleValueStyle()),
                            std::string(1, '\13') + recordOf(value), std::string(1, '\14') + recordOf(valueLabel),
                            std::string(1, '\15') + recordOf(errorBar), std::string(1, '\16') + recordOf(grid)});

    // Series, plot and axis styles, after the value looks' seeds: a series
    // style with every list in use, each plot style kind with its type word
    // (a stacked column, a stock line, an exploded doughnut, a banded area),
    // and axis styles of the current and an older version.
    FCSeriesStyle series;
    series.name = ZBStringW(L"pack");
    series.id.data1 = 7;
    series.getOwnValueStyle(2)->frame.fill = gradient;
    series.varyColors = true;
    for (int k = 0; k < 2; ++k) {
        FCValueStyle* entry = new FCValueStyle();
        entry->marker.kind = kFCMarkerStar;
        series.colorCycle.append(entry);
    }
    series.getOwnLabelStyle(1)->contents = 0x44;
    *series.getOwnLabelOffset(0) = FGPoint(30, -40);
    series.getOwnNumberPrinter(3)->kind = kZbPrintPercent;
    series.chartEvents = 1;
    series.xErrorBars = errorBar;
    std::vector<std::string> styleSeeds = {std::string(1, '\17') + recordOf(FCSeriesStyle()),
                                           std::string(1, '\17') + recordOf(series)};
    for (int32_t type = 1; type <= 7; ++type) {
        FCPlotStyle* plot = fcCreatePlotStyle(nullptr, type);
        plot->addSeries(0);
        plot->addSeries(2);
        if (type == kFCPlotColumn)
            static_cast<FCPlotColumnStyle*>(plot)->stacked = true;
        if (type == kFCPlotLine) {
            static_cast<FCPlotLineStyle*>(plot)->highLowLines = true;
            static_cast<FCPlotLineStyle*>(plot)->upBox = frame;
        }
        if (type == kFCPlotPie)
            static_cast<FCPlotPieStyle*>(plot)->holeSize = 50;
        if (type == kFCPlotArea)
            static_cast<FCPlotZoneStyle*>(plot)->bandFill2 = gradient;
        ZBOutMemStream out;
        plot->writeWithType(out);
        styleSeeds.push_back(std::string(1, '\20') + bytesOf(out));
        delete plot;
    }
    FCAxisStyle axis;
    axis.logarithmic = true;
    axis.fixedMajorStep = true;
    axis.majorStep = 2.0;
    axis.labelFrame = frame;
    axis.titleFont = font;
    // A version 6 axis record: text, the scale, minor divisions, crossing,
    // tick kinds and label position, label gap, tick lengths, label font,
    // axis line, line shown and both animations.
    ZBOutMemStream axis6;
    zbWriteLE32(axis6, 6);
    zbWriteStringW(axis6, ZBStringW(L"y"));
    axis6.writeUByte(1);
    zbWriteLE32(axis6, 0);
    zbWriteLE32(axis6, 0);
    axis6.writeUByte(0);
    zbWriteLE32(axis6, 0);
    zbWriteLE32(axis6, 0x40590000); // 100.0
    axis6.writeUByte(1);
    zbWriteLE32(axis6, 0);
    zbWriteLE32(axis6, 0x40340000); // 20.0
    zbWriteLE32(axis6, 4);
    zbWriteLE32(axis6, 0);
    zbWriteLE32(axis6, 0);
    for (uint32_t word : {1u, 0u, 3u})
        zbWriteLE32(axis6, word);
    axis6.writeUByte(0);
    for (uint32_t word : {0u, 60u, 30u})
        zbWriteLE32(axis6, word);
    font.write(axis6);
    band.write(axis6);
    axis6.writeUByte(1);
    for (uint32_t word : {0u, 0x40000000u, 3u, 0x3F800000u, 0u, 2u})
        zbWriteLE32(axis6, word);
    styleSeeds.push_back(std::string(1, '\21') + recordOf(FCAxisStyle()));
    styleSeeds.push_back(std::string(1, '\21') + recordOf(axis));
    styleSeeds.push_back(std::string(1, '\21') + bytesOf(axis6));
    for (size_t i = 0; i < styleSeeds.size(); ++i)
        seed("style_records", int(17 + i), styleSeeds[i]);

    // Legend and title style records: the first byte picks the record (even
    // legend, odd title); the older versions are put together by hand.
    FCLegendStyle legend;
    legend.position = kFCLegendTopRight;
    legend.horizontal = true;
    legend.frame = frame;
    legend.offsetX = -50;
    FCTitleStyle title;
    title.frame = frame;
    title.alignment = 2;
    title.outsideChart = true;
    title.extraHeight = 120;
    ZBOutMemStream legend3;
    zbWriteLE32(legend3, 3);
    zbWriteLE32(legend3, 4);
    FCLineStyle().write(legend3);
    gradient.write(legend3);
    font.write(legend3);
    zbWriteLE32(legend3, 2);
    zbWriteLE32(legend3, 0x40400000); // 3.0 s, then 1.0 s
    zbWriteLE32(legend3, 0x3F800000);
    ZBOutMemStream title1;
    zbWriteLE32(title1, 1);
    zbWriteStringW(title1, ZBStringW(L"old caption"));
    font.write(title1);
    ZBOutMemStream title4;
    zbWriteLE32(title4, 4);
    FCLineStyle().write(title4);
    bitmap.write(title4);
    font.write(title4);
    FCFontStyle().write(title4);
    for (uint32_t word : {3u, 1u})
        zbWriteLE32(title4, word);
    title4.writeUByte(1);
    for (uint32_t word : {40u, 5u, 0x3F800000u, 0x3FC00000u})
        zbWriteLE32(title4, word);
    seeds("layout_style_records",
          {std::string(1, '\0') + recordOf(FCLegendStyle()), std::string(1, '\2') + recordOf(legend),
           std::string(1, '\4') + bytesOf(legend3), std::string(1, '\1') + recordOf(FCTitleStyle()),
           std::string(1, '\3') + recordOf(title), std::string(1, '\5') + bytesOf(title1),
           std::string(1, '\7') + bytesOf(title4)});

    // Plot-area style records (first byte 0 modulo 3), trend lists (1) and
    // older series records (2): a current record with series, plots and
    // trends of several kinds; a version 1 pie record of older series
    // records put together by hand; older series records of versions 10 and
    // 1.
    FCPlotAreaStyle area;
    area.ensureSeriesStyles(3);
    area.seriesStyles.data[1]->defaultLabelStyle.contents = 2;
    FCPlotStyle* areaColumns = fcCreatePlotStyle(&area, kFCPlotColumn);
    areaColumns->addSeries(0);
    areaColumns->addSeries(1);
    area.plotStyles.append(areaColumns);
    FCPlotStyle* areaXY = fcCreatePlotStyle(&area, kFCPlotXY);
    areaXY->addSeries(2);
    areaXY->secondaryAxis = true;
    area.plotStyles.append(areaXY);
    const int32_t trendKinds[][3] = {{0, kFCTrendPolynomial, 3}, {1, kFCTrendMovingAverage, 3},
                                     {2, kFCTrendPower, 2}, {2, kFCTrendExponential, 2}};
    for (auto const& t : trendKinds) {
        FCTrendStyle* trend = new FCTrendStyle(&area);
        trend->seriesIndex = t[0];
        trend->kind = t[1];
        trend->order = t[2];
        trend->period = t[2];
        area.trends->add(trend);
    }
    FCSeriesStyle::KelvoChart2_OldSeriesStyle old;
    auto oldRecord = [&old, &gradient](int version) {
        ZBOutMemStream out;
        zbWriteLE32(out, uint32_t(version));
        gradient.write(out);
        old.line.write(out);
        out.writeUByte(0);
        for (FCLineStyle2 const& border : old.borders)
            border.write(out);
        if (version >= 2) {
            FCLineStyle shadow;
            shadow.width = 90;
            shadow.write(out);
            for (uint32_t word : {1u, 60u, 0u})
                zbWriteLE32(out, word);
        }
        old.numberPrinter.write(out);
        if (version >= 3) {
            zbWriteLE32(out, 0);
            old.labelFont.write(out);
        }
        if (version >= 4) {
            out.writeUByte(1);
            out.writeUByte(1);
            zbWriteLE32(out, 2);
        }
        if (version >= 5) {
            zbWriteLE32(out, 4);
            out.writeUByte(1);
            if (version == 10)
                out.writeUByte(1);
            zbWriteLE32(out, 2);
            FCFillStyle().write(out);
            zbWriteLE32(out, 1);
            zbWriteLE32(out, 2);
            zbWriteLE32(out, 0x3E000000); // 0.125
            zbWriteLE32(out, 0x3F000000); // 0.5
        }
        if (version >= 9)
            zbWriteLE32(out, 1);
        else if (version >= 6)
            out.writeUByte(1);
        if (version >= 7)
            zbWriteLE32(out, 0);
        if (version >= 8)
            old.marker.write(out);
        return bytesOf(out);
    };
    ZBOutMemStream area1;
    zbWriteLE32(area1, 1);
    area.border.write(area1);
    area.fill.write(area1);
    zbWriteLE32(area1, 2);
    std::string area1Olds = oldRecord(10) + oldRecord(1);
    area1.write(area1Olds.data(), int(area1Olds.size()));
    FCPlotPieStyle areaPie(nullptr);
    areaPie.addSeries(0);
    zbWriteLE32(area1, 1);
    areaPie.writeWithType(area1);
    area.gridLines[0].write(area1);
    area.gridLines[1].write(area1);
    for (FCAxisStyle const* axis : {&area.hAxis1Style, &area.hAxis2Style, &area.vAxis1Style, &area.vAxis2Style})
        axis->write(area1);
    for (uint32_t word : {0x40000000u, 0x3F800000u, 2u})
        zbWriteLE32(area1, word);
    seeds("plot_area_record", {std::string(1, '\0') + recordOf(area), std::string(1, '\3') + recordOf(FCPlotAreaStyle()),
                               std::string(1, '\0') + bytesOf(area1), std::string(1, '\1') + recordOf(*area.trends),
                               std::string(1, '\2') + oldRecord(10), std::string(1, '\2') + oldRecord(1),
                               std::string(1, '\5') + oldRecord(6)});

    // Data sheet records: version 9 from the writer, older versions put
    // together by hand (1: counts only; 5: with separators and dates; 8:
    // with the six texts).
    FCRawSheet sheet;
    sheet.parser.setSeparators(L',', L'.');
    sheet.resize(3, 3);
    const wchar_t* sheetTexts[] = {L"", L"Jan", L"Feb", L"North", L"1.234,5", L"12/31/2020", L"South", L"-3", L"x"};
    for (int i = 0; i < 9; ++i)
        sheet.setCellText(sheet.getCell(i / 3, i % 3), ZBStringW(sheetTexts[i]));
    sheet.seriesInRows = true;
    sheet.titlesInFirstRow = true;
    ZBOutMemStream sheet1, sheet5, sheet8;
    for (ZBOutMemStream* out : {&sheet1, &sheet5, &sheet8}) {
        int version = out == &sheet1 ? 1 : out == &sheet5 ? 5 : 8;
        zbWriteLE32(*out, static_cast<uint32_t>(version));
        zbWriteLE32(*out, 2);
        zbWriteLE32(*out, 2);
        if (version >= 5) {
            for (int flag : {1, 0, 1})
                out->writeUByte(static_cast<unsigned char>(flag));
            zbWriteLE16(*out, ',');
            zbWriteLE16(*out, ' ');
            designators.write(*out);
        }
        if (version == 8) {
            for (const wchar_t* text : {L"Title", L"Sub", L"X", L"Y", L"X2", L"Y2"})
                zbWriteStringW(*out, ZBStringW(text));
        }
        for (const wchar_t* text : {L"corner", L"1", L"2,5", L"31/12/2020"})
            zbWriteStringW(*out, ZBStringW(text));
    }
    seeds("sheet_record", {recordOf(sheet), recordOf(FCRawSheet()), bytesOf(sheet1), bytesOf(sheet5),
                           bytesOf(sheet8)});

    // Property streams: the first byte's bits pick a number format (1) or a
    // colour (0) for each record that follows.
    ZBNumberPrinter separators;
    separators.thousandsSeparator = 0x00A0;
    separators.decimalSeparator = L',';
    ZBOutMemStream properties1, properties2;
    FCSPOutStream propertiesOut1(&properties1), propertiesOut2(&properties2);
    propertiesOut1.writeNumberPrinter(fixed);
    propertiesOut1.writeColor(FCColor(0x11, 0x22, 0x33, 0x44));
    propertiesOut1.writeNumberPrinter(separators);
    propertiesOut2.writeColor(FCColor(255, 255, 255, 0));
    propertiesOut2.writeNumberPrinter(date);
    seeds("property_streams", {std::string(1, '\x05') + bytesOf(properties1),
                               std::string(1, '\x02') + bytesOf(properties2)});

    seeds("param_file", {"key = value\n# comment\n\nlong = first \\\n  second\n", "a=1\r\nb = 2\r\n; not a comment\n",
                         "=no key\nno value\nk = v = w\n"});
    seeds("path", {"/a/./b/../c/\n/a/c/d.txt", "c:\\dir\\file.txt\n.png", "../x/y\n./a", "//server//share/\n/"});

    // The annotation target reads a list record, an annotation's base
    // record and a selection record in a row.
    FCAnnotsList list;
    FCAnnotsList reordered;
    reordered.order.append(3);
    reordered.order.append(0);
    reordered.nextId = 4;
    SeedAnnot plain;
    SeedAnnot handles;
    handles.position = FGPoint(700, 100);
    handles.animKind = 3;
    handles.addRelativeAnchor(250, 750)->lockX = true;
    handles.addPointAnchor(-40, 90);
    FCSelection nothing;
    FCSelection annotations;
    annotations.selectAnnotation(3);
    annotations.ids.append(0);
    FCSelection label;
    label.type = kFCSelLabels;
    label.index1 = 1;
    label.index2 = 2;
    seeds("annot_records", {recordOf(list) + recordOf(plain) + recordOf(nothing),
                            recordOf(reordered) + recordOf(handles) + recordOf(annotations),
                            recordOf(list) + recordOf(handles) + recordOf(label)});

    // The chart-area style: a default and a changed versioned record, a
    // look record (first byte 1), a version 1 record put together by hand.
    FCChartAreaStyle chartStyle;
    FCChartAreaStyle changed;
    changed.name = ZBStringW(L"Seed");
    changed.title = ZBStringW(L"Title");
    changed.setAxisTitle(2, ZBStringW(L"X"));
    changed.looping = true;
    changed.legendSpace.right = 3042;
    changed.applyChartType(8, 31, 0, 4);
    ZBOutMemStream chartRecord, changedRecord, lookRecord, oldChart;
    chartStyle.write(chartRecord);
    changed.write(changedRecord);
    changed.writeLook(lookRecord);
    for (uint32_t word : {1u, 8000u, 4000u, 0x41400000u, 0x40800000u, 3u, 0x3F800000u})
        zbWriteLE32(oldChart, word);
    FCFillStyle().write(oldChart);
    FCTitleStyle().write(oldChart);
    FCLegendStyle().write(oldChart);
    chartStyle.plotAreaStyle->write(oldChart);
    seeds("chart_area_style_record", {std::string(1, '\0') + bytesOf(chartRecord),
                                      std::string(1, '\0') + bytesOf(changedRecord),
                                      std::string(1, '\1') + bytesOf(lookRecord),
                                      std::string(1, '\0') + bytesOf(oldChart)});

    // Data sources over a sheet of the size in the first two bytes.
    FCRawSheet sourceSheet;
    sourceSheet.resize(4, 4);
    sourceSheet.seriesInRows = true;
    FCRSDataSource source, bubbles;
    source.buildRefs(&sourceSheet, nullptr);
    FCChartAreaStyle bubbleStyle;
    FCPlotStyle* bubble = fcCreatePlotStyle(bubbleStyle.plotAreaStyle, 7);
    bubble->addSeries(0);
    bubbleStyle.plotAreaStyle->plotStyles.append(bubble);
    bubbles.buildRefs(&sourceSheet, &bubbleStyle);
    seeds("data_source", {std::string("\4\4") + recordOf(source), std::string("\4\4") + recordOf(bubbles),
                          std::string("\2\7") + recordOf(FCRSDataSource())});

    // Style files: a chart alone, a chart with a picture, data and extra
    // bytes; the style texts of the second (first byte 1 and 2).
    FCChartArea plainChart;
    FCChartArea richChart;
    ZBPicture* picture = ZBPicture::create(kZBPictureRGB, 3, 2);
    memset(picture->bits(), 0x5A, size_t(picture->stride) * 2);
    richChart.style->fill.type = kFCFillBitmap;
    richChart.style->fill.bitmapId = richChart.addPicture(picture);
    richChart.style->title = ZBStringW(L"Chart");
    FCRawSheet fileSheet;
    fileSheet.resize(3, 3);
    fileSheet.setCellText(fileSheet.getCell(1, 1), ZBStringW(L"4.5"));
    FCRSDataSource fileSource;
    fileSource.buildRefs(&fileSheet, richChart.style);
    ZBTArray<unsigned char> extraBytes;
    extraBytes.append(7);
    ZBOutMemStream plainFile, richFile;
    fcWriteStyle(plainFile, &plainChart, nullptr, nullptr, nullptr, false, nullptr);
    fcWriteStyle(richFile, &richChart, &fileSheet, &fileSource, &extraBytes, false, nullptr);
    ZBTArray<char> plainText, digestText;
    fcStyleToText(&richChart, plainText);
    fcStyleToDigestText(&richChart, digestText);
    seeds("style_file", {std::string(1, '\0') + bytesOf(plainFile), std::string(1, '\0') + bytesOf(richFile),
                         std::string(1, '\1') + std::string(plainText.data, size_t(plainText.count)),
                         std::string(1, '\2') + std::string(digestText.data, size_t(digestText.count))});
    // Settings: flag bytes 0 (log 0x10, fixed min 0x20, max 0x40, step
    // 0x80, stacked 4, percent 8), 1 (plot type, category choice), 2
    // (categories), 5 (direction, role), 6 (placement, label position 3 =
    // 0x0C), 7 (tick kinds); ints: angle, gap, tick lengths, interval, font
    // size, frame margins, the rectangle.
    std::vector<int32_t> usual = {0, 40, 60, 30, 1, 160, 20, 20, 0, 5999, 0, 3999};
    seeds("axis_scale",
          {axisScaleInput({0, 8, 0, 0, 0, 0x42, 0x0C, 1}, {0, 0, 0, 0}, usual, {5, 35, 95}),
           axisScaleInput({0x10, 8, 0, 0, 0, 0x42, 0x0C, 1}, {0, 0, 0, 0}, usual, {-0.3, 1.2, 2.7}),
           axisScaleInput({0, 0, 12, 0, 0, 0xC3, 0x2C, 1}, {0, 0, 0, 0}, {30, 40, 60, 30, 1, 160, 20, 20, 0, 1999,
                                                                         0, 3999},
                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
           axisScaleInput({0x80, 8, 0, 0, 0, 0x42, 0x0C, 1}, {0, 0, 1e-12, 0}, usual, {0, 1e9}),
           axisScaleInput({0, 8, 0, 0, 0, 0x42, 0x0C, 1}, {0, 0, 0, 0}, usual, {1e20, 1e20 + 16384}),
           axisScaleInput({0x0C, 8, 0, 0, 0, 0x42, 0x0C, 1}, {0, 0, 0, 0}, usual, {1, 3, 0, 2}),
           axisScaleInput({0x60, 0x86, 0, 0x09, 0x21, 0x47, 0x8C, 0x3F}, {-50, 150, 25, 0}, usual, {-20, 40, 130})});
    return 0;
}
