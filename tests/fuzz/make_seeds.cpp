// Writes the starting inputs of the fuzz targets into <folder>/<target>/:
// records made by the system's own writers, and texts taken from the cases
// the tests use. Run by hand when a reader's format changes:
//   build/fuzz/tests/fuzz/klv_fuzz_seeds tests/fuzz/seeds
#include "app/cache/cache_index.h"
#include "base/base85.h"
#include "base/date_parser.h"
#include "chart/annotations/annot.h"
#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_callout.h"
#include "chart/annotations/annot_connector.h"
#include "chart/annotations/annot_shape_gen.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/annots_list.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/chart_settings.h"
#include "chart/document/data_source.h"
#include "chart/document/property_streams.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "media/picture.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/chart_packs.h"
#include "chart/layout/legend_style.h"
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
#include "chart/styles/chart_types.h"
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
#include "chart/annotations/test_shape_gen.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/compiler.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "support/swf_builder.h"
#include "support/swf_definitions.h"

#include <cfloat>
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

// Little-endian 16-bit integers, the polygon clipper target's coordinates.
std::string shorts(std::vector<int> const& values)
{
    std::string bytes;
    for (int v : values) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return bytes;
}

std::string doubles(std::vector<double> const& values)
{
    std::string bytes;
    for (double v : values)
        bytes += doubleBytes(v);
    return bytes;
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

// A cache index file of the system's own stored form, after the fuzz
// target's option byte.
std::string cacheIndexOf(unsigned char options, uint32_t totalSize, std::vector<ZBCacheEntry> const& entries)
{
    std::string bytes(1, static_cast<char>(options));
    unsigned char stored[kZBCacheEntryBytes];
    zbEncodeCacheHeader(ZBCacheIndexHeader{1, totalSize}, stored);
    bytes.append(reinterpret_cast<char const*>(stored), kZBCacheHeaderBytes);
    for (ZBCacheEntry const& entry : entries) {
        zbEncodeCacheEntry(entry, stored);
        bytes.append(reinterpret_cast<char const*>(stored), kZBCacheEntryBytes);
    }
    return bytes;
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

// --- Movies for the SWF reader ---------------------------------------------

std::string bytesOf(std::vector<uint8_t> const& v)
{
    return std::string(v.begin(), v.end());
}

SwfWriter placeAt(int depth, int id, int x, int y)
{
    SwfWriter w;
    return w.u8(0x06).u16(uint32_t(depth)).u16(uint32_t(id)).matrix(x, y);
}

// A DefineShape body: a gradient and a solid fill, a line, straight and
// curved edges, an outline reset.
SwfWriter handShape(int id, bool alpha)
{
    SwfWriter w;
    w.u16(uint32_t(id)).rect(0, 1600, 0, 1200);
    w.u8(2).u8(0).rgb(255, 0, 0, 128, alpha).u8(0x12).matrix(800, 600, 65536 * 2, 65536).u8(2);
    w.u8(0).rgb(1, 2, 3, 255, alpha).u8(255).rgb(4, 5, 6, 255, alpha);
    w.u8(1).u16(40).rgb(7, 8, 9, 255, alpha);
    w.ub(4, 2).ub(4, 1);
    w.styleChange(0x0F, 0, 0, 1, 2, 1, 2, 1).line(1600, 0).curve(0, 600, -400, 600).line(-1200, 0).line(0, -1200);
    w.styleChange(0x0F, 0, 0, 0, 0, 0, 2, 1).styleChange(0x05, 200, 200, 0, 1, 0, 2, 1);
    return w.line(300, 0).line(0, 300).line(-300, -300).shapeEnd();
}

// Every tag the reader handles, a sprite, actions and a skipped tag.
std::vector<uint8_t> handMovie()
{
    SwfFileBuilder f;
    f.frame[1] = 1280;
    f.frame[3] = 960;
    f.frameCount = 3;
    f.tag(9, SwfWriter().u8(200).u8(220).u8(240)).tag(25, SwfWriter());
    f.tag(2, handShape(1, false)).tag(32, handShape(2, true));
    SwfFileBuilder inner;
    inner.tag(26, placeAt(1, 1, 100, 100)).showFrame().tag(26, SwfWriter().u8(0x05).u16(1).matrix(300, 100)).showFrame().end();
    f.tag(39, SwfWriter().u16(3).u16(2).raw(inner.tags)).tag(40, SwfWriter().u16(3).str("clip"));
    f.tag(43, SwfWriter().str("start")).tag(4, SwfWriter().u16(2).u16(1).matrix(0, 0).cxform({200, 200, 200}, {}, false));
    SwfWriter po2;
    po2.u8(0x7E).u16(2).u16(3).matrix(20, 40, 70000, 60000, 1000, -1000);
    po2.cxform({256, 256, 256, 128}, {1, 2, 3, 4}, true).u16(9).str("inst").u16(4);
    f.tag(26, po2).showFrame();
    f.tag(12, SwfWriter().action(0x8B, {'i', 'n', 's', 't', 0}).action(0x06).action(0x8B, {0}).u8(0));
    f.tag(15, SwfWriter().u16(1).u16(2)).tag(41, SwfWriter().str("x"));
    f.tag(56, SwfWriter().u16(1).u16(3).str("clip")).tag(57, SwfWriter().str("lib.swf").u16(1).u16(4).str("b"));
    f.tag(26, SwfWriter().u8(0x05).u16(1).matrix(200, 0)).showFrame();
    f.tag(5, SwfWriter().u16(2).u16(1)).tag(28, SwfWriter().u16(2)).tag(3, SwfWriter().u16(1)).tag(31, SwfWriter());
    SwfWriter actions;
    actions.action(0x88, {2, 0, 'a', 0, 'b', 'c', 0}).action(0x96, {0, 'v', 0, 7, 1, 0, 0, 0});
    actions.action(0x81, {1, 0}).action(0x8C, {'s', 't', 'a', 'r', 't', 0}).action(0x8A, {2, 0, 1});
    actions.action(0x9D, {3, 0}).action(0x99, {0xFD, 0xFF}).action(0x9F, {2, 5, 0}).action(0x83, {'u', 0, 'w', 0});
    actions.action(0x9B, {0, 0, 0, 0, 0}).action(0x04).action(0x05).action(0x07).action(0x08).action(0x09).u8(0);
    f.tag(12, actions).showFrame().end();
    return f.build();
}

// A small JPEG of a colour pattern, baseline or progressive.
std::vector<uint8_t> seedJPEG(bool progressive)
{
    std::vector<uint8_t> out;
    ZBPicture* p = ZBPicture::create(kZBPictureRGB, 24, 16);
    if (!p)
        return out;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 24; ++j) {
            unsigned char* px = p->row(i) + 3 * j;
            px[0] = static_cast<unsigned char>(j * 10);
            px[1] = static_cast<unsigned char>(i * 15);
            px[2] = 128;
        }
    }
    std::vector<unsigned char> buffer(65536);
    unsigned char* data = buffer.data();
    int size = static_cast<int>(buffer.size());
    if (p->saveJPEGToMemory(&data, &size, 80, progressive, true, nullptr, nullptr))
        out.assign(buffer.begin(), buffer.begin() + size);
    delete p;
    return out;
}

FGShape* seedShapeNode(FGScene& scene, FGNode** out = nullptr)
{
    FGNode* node = new FGNode();
    scene.addChild(node);
    if (out)
        *out = node;
    return node->getShape(&scene);
}

int seedSolid(FGShape* s, int r, int g, int b, int a)
{
    FGFillStyle f;
    f.red = static_cast<unsigned char>(r);
    f.green = static_cast<unsigned char>(g);
    f.blue = static_cast<unsigned char>(b);
    f.alpha = static_cast<unsigned char>(a);
    s->fillStyles.append(f);
    return s->fillStyles.count;
}

// A chart-like scene: every fill type, lines, curves, alpha, a moving and
// a fading node; with tags, for the element clip modes.
void seedScene(FGScene& scene)
{
    scene.duration = 0.5f;
    ZBPicture* p = ZBPicture::create(kZBPictureRGB, 2, 2);
    if (p) {
        memset(p->row(0), 90, 6);
        memset(p->row(1), 180, 6);
    }
    FGPicture* picture = p ? scene.lib->pictures.addPicture(p) : nullptr;
    scene.lib->clearKeepFonts();
    FGNode* mover;
    FGShape* a = seedShapeNode(scene, &mover);
    a->penFill1 = seedSolid(a, 255, 0, 0, 255);
    FGLineStyle line;
    line.width = 40;
    line.alpha = 255;
    a->lineStyles.append(line);
    a->penLine = 1;
    a->addRect(FGPoint(0, 0), FGPoint(2000, 1500));
    a->penFill1 = 0;
    a->penFill0 = seedSolid(a, 0, 0, 255, 255);
    a->addEllipse(FGPoint(200, 200), FGPoint(1800, 1300));
    mover->animatePositionPow(0.0f, ZBVector2T<float>(0.0f, 0.0f), 0.5f, ZBVector2T<float>(3000.0f, 500.0f), 2.0f);
    mover->tag = 3;
    FGNode* fader;
    FGShape* b = seedShapeNode(scene, &fader);
    FGFillStyle g;
    g.type = FGFillStyle::kRadialGradient;
    g.matrix = FGMatrix(0.5f, 0.5f, 0.1f, 0, 1000, 1000);
    g.gradient.count = 2;
    g.gradient.stops[0] = {255, 255, 0, 200, 0};
    g.gradient.stops[1] = {0, 0, 255, 255, 255};
    b->fillStyles.append(g);
    b->penFill0 = 1;
    b->addRect(FGPoint(0, 0), FGPoint(2000, 2000));
    if (picture) {
        FGFillStyle bitmap;
        bitmap.type = FGFillStyle::kClippedBitmap;
        bitmap.bitmap = picture->index;
        bitmap.matrix = FGMatrix(400, 400, 0, 0, 2500, 0);
        b->fillStyles.append(bitmap);
        b->penFill0 = 2;
        b->addRect(FGPoint(2500, 0), FGPoint(3300, 800));
    }
    fader->animateAlpha(0.0f, 1.0f, 0.5f, 0.3f);
    fader->tag = 7;
}

std::vector<uint8_t> compiledMovie(bool compress, bool looping, bool scripted, bool exported)
{
    FGScene scene;
    seedScene(scene);
    scene.settleFills();
    FGCompiler compiler;
    compiler.compress = compress;
    compiler.looping = looping;
    compiler.scripted = scripted;
    compiler.exportSprites = exported;
    ZBOutMemStream* stream = nullptr;
    if (!compiler.compileToMemory(stream, &scene))
        return std::vector<uint8_t>();
    std::vector<uint8_t> bytes(stream->data, stream->data + stream->size);
    delete stream;
    return bytes;
}

// A chart movie of two series over four categories with a title, built
// and compiled as the command line makes its movies; animated or still; a
// column chart of the built-in style unless a chart type is given.
std::vector<uint8_t> chartMovie(bool animated, int32_t chartType = -1, int32_t subType = 0)
{
    FCChartArea area;
    FCData data;
    wchar_t const* categories[] = {L"Q1", L"Q2", L"Q3", L"Q4"};
    data.setCategories(categories, 4);
    double const values[2][4] = {{12, 30, 21, 44}, {8, -5, 17, 26}};
    for (auto const& row : values) {
        FCDataSeries* series = data.newSeries();
        series->y.resize(4);
        for (int i = 0; i < 4; ++i)
            series->y.values.data[i].setPresent(row[i], false);
        series->y.updateStatistics();
    }
    area.style->setSize(3200, 2400, false);
    area.style->compress = false;
    area.style->animate = animated;
    area.style->title = ZBStringW(L"Seed");
    if (chartType >= 0)
        area.style->applyChartType(chartType, subType, 0, data.series.count);
    area.buildScene(&data, false);
    ZBOutMemStream* stream = nullptr;
    if (!area.compileMovie(&data, stream) || !stream) {
        delete stream;
        return std::vector<uint8_t>();
    }
    std::vector<uint8_t> bytes(stream->data, stream->data + stream->size);
    delete stream;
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
                   "\xFC\x84\x80\x80\x80\x80", "Caf\xE9;10;20\nZ\xFCrich;3\n\xE2\x82;x"});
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

    // The title and legend layout: the pick byte, the room and the gap,
    // then the records above; a small room makes the legend shrink.
    auto roomOf = [](int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t gap) {
        ZBOutMemStream out;
        for (int32_t word : {left, right, top, bottom, gap})
            zbWriteLE32(out, uint32_t(word));
        return bytesOf(out);
    };
    std::string chartRoom = roomOf(400, 11599, 400, 5599, 200);
    std::string smallRoom = roomOf(0, 1999, 0, 299, 400);
    seeds("title_legend_layout",
          {std::string(1, '\0') + chartRoom + recordOf(FCLegendStyle()),
           std::string(1, '\2') + chartRoom + recordOf(legend),
           std::string(1, '\0') + smallRoom + recordOf(FCLegendStyle()),
           std::string(1, '\2') + smallRoom + bytesOf(legend3),
           std::string(1, '\15') + chartRoom + recordOf(FCTitleStyle()),
           std::string(1, '\5') + chartRoom + recordOf(title),
           std::string(1, '\15') + smallRoom + bytesOf(title4)});

    // Plot-area style records (first byte 0 modulo 3), trend lists (1) and
    // older series records (2): a current record with series, plots and
    // trends of several kinds; a version 1 pie record of older series
    // records put together by hand; older series records of versions 10 and
    // 1.
    FCPlotAreaStyle area;
    area.ensureSeriesStyles(3);
    area.ownSeriesStyle(1)->defaultLabelStyle.contents = 2;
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

    // The cache index target: option byte (format in bits 0-2, size limit
    // in bits 3-4), then the index. Key 0x665C9598 is that of the target's
    // own request, which hits the entry whose files it makes.
    ZBCacheEntry hit = {0x665C9598, 0x6B000000, 0x12345678, 0x6B000010, 3, 8192};
    ZBCacheEntry dead = {0x665C9598, 0x6B000001, 0x00000001, 0, 3, 8192};
    ZBCacheEntry marked = {0x00000005, 0x6B000002, 0x00000002, 1, 7, 1000000};
    ZBCacheEntry older = {0x00000006, 0x6B000003, 0x00000003, 0x6A000000, 2, 1000000};
    ZBCacheEntry huge = {0x00000007, 0x6B000004, 0x00000004, 0x6A000001, 4, 0xFFFFF000};
    std::string whole = cacheIndexOf(0x13, 8192, {hit});
    seeds("cache_index", {whole, cacheIndexOf(0x0B, 2016384, {dead, marked, older, hit}), whole.substr(0, 9),
                          whole + "x", cacheIndexOf(0x1C, 0xFFFFF000, {huge}),
                          cacheIndexOf(0x03, 0, {older, marked})});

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
    // A list of every annotation kind built: a box with a turned text, a
    // line with round and open ends, a label and a turned callout.
    FCAnnotsList kinds;
    FCABox* box = static_cast<FCABox*>(kinds.create(kFCABox));
    FCALine* line = static_cast<FCALine*>(kinds.create(kFCALine));
    FCATextBoxArrow* leader = static_cast<FCATextBoxArrow*>(kinds.create(kFCATextBoxArrow));
    FCABoxArrow* callout = static_cast<FCABoxArrow*>(kinds.create(kFCABoxArrow));
    if (box && line && leader && callout) {
        box->setAngle(100);
        box->frame.effect.kind = 1;
        box->getOrCreateText()->setText(ZBStringW(L"two\nlines"));
        line->connect.routing = 3;
        line->connect.startHead = 1;
        line->connect.endHead = 4;
        line->end = FGPoint(-600, 300);
        leader->text->setText(ZBStringW(L"label"));
        leader->setAnchor(0, -500, -900);
        callout->setAngle(-30);
        callout->elbowHorizontal = false;
        kinds.bringToFront(1);
    }
    // Polygon shapes after the three records: the plain diamond, and one
    // turned, with a text, a see-through gradient and a shadow.
    TestDiamond diamond;
    TestDiamond lit(nullptr, 5);
    lit.setAngle(30);
    lit.size = FGPoint(600, 1000);
    lit.getOrCreateText()->setText(ZBStringW(L"shape"));
    lit.fill.type = kFCFillLinear;
    lit.fill.stopColors[1].alpha = 80;
    lit.shadow = true;
    lit.shadowAngle = 315;
    seeds("annot_records", {recordOf(list) + recordOf(plain) + recordOf(nothing),
                            recordOf(reordered) + recordOf(handles) + recordOf(annotations),
                            recordOf(list) + recordOf(handles) + recordOf(label),
                            recordOf(kinds) + recordOf(plain) + recordOf(annotations),
                            recordOf(list) + recordOf(plain) + recordOf(nothing) + recordOf(diamond),
                            recordOf(kinds) + recordOf(handles) + recordOf(label) + recordOf(lit)});

    // The polygon clipper: a flags byte (bit 0 doubles, bits 1-2 the
    // computation), a count byte, then coordinates. A square moved by (60,
    // 40); the triangle and the diamond with their shadow offsets; two
    // squares for the intersection, union and difference; a corner on a
    // moved side, as doubles.
    seeds("polygon_clipper",
          {std::string("\x00\x00", 2) + shorts({60, 40, 0, 0, 100, 0, 100, 100, 0, 100}),
           std::string("\x00\x00", 2) + shorts({42, -42, 0, 0, 600, 1000, 0, 1000}),
           std::string("\x00\x00", 2) + shorts({42, 42, 500, 0, 1000, 300, 500, 600, 0, 300}),
           std::string("\x02\x04", 2) + shorts({0, 0, 100, 0, 100, 100, 0, 100, 50, 50, 150, 50, 150, 150, 50, 150}),
           std::string("\x04\x04", 2) + shorts({0, 0, 100, 0, 100, 100, 0, 100, 40, -50, 40, 150, 20, 150, 20, -50}),
           std::string("\x06\x03", 2) + shorts({6, 4, 1, 0, 1, 4, 7, 10, 10, 4, 6, 4, 3, 3}),
           std::string("\x01\x00", 2) + doubles({-8, 0, 4, 28, 29, 8, 16, 11, 1, 24})});

    // One control byte (the target's entry and form), then the movie.
    std::string hand = bytesOf(handMovie());
    seeds("swf_reader", {std::string(1, '\0') + hand, std::string(1, '\x33') + hand, std::string(1, '\x06') + hand,
                         std::string(1, '\0') + bytesOf(compiledMovie(false, true, false, false)),
                         std::string(1, '\x05') + bytesOf(compiledMovie(true, false, false, false)),
                         std::string(1, '\x02') + bytesOf(compiledMovie(false, true, true, false)),
                         std::string(1, '\x01') + bytesOf(compiledMovie(false, false, false, true)),
                         // Every definition tag, through the reader and
                         // through the renderer's movie entry.
                         std::string(1, '\0') + bytesOf(swfEveryDefinitionMovie(seedJPEG(false))),
                         std::string(1, '\x08') + bytesOf(swfEveryDefinitionMovie(seedJPEG(false))),
                         std::string(1, '\x0C') + bytesOf(swfEveryDefinitionMovie(seedJPEG(true))),
                         std::string(1, '\x08') + bytesOf(swfEveryDefinitionMovie(seedJPEG(false), true)),
                         std::string(1, '\x08') + bytesOf(compiledMovie(false, true, false, false)),
                         // Chart movies, through the renderer's movie entry.
                         std::string(1, '\x08') + bytesOf(chartMovie(false)),
                         std::string(1, '\x0A') + bytesOf(chartMovie(true)),
                         std::string(1, '\x08') + bytesOf(chartMovie(true, kFCChartBar, 4)),
                         std::string(1, '\x0A') + bytesOf(chartMovie(true, kFCChartLine, 9)),
                         std::string(1, '\x08') + bytesOf(chartMovie(false, kFCChartPie, 12)),
                         std::string(1, '\x0A') + bytesOf(chartMovie(true, kFCChartArea, 23)),
                         std::string(1, '\x0A') + bytesOf(chartMovie(true, kFCChartXY, 15)),
                         std::string(1, '\x08') + bytesOf(chartMovie(true, kFCChartBubble, 27))});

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
    // A chart with one annotation of every kind.
    FCChartArea annotatedChart;
    for (int32_t type = kFCAnnotFirstType; type <= kFCAnnotLastType; ++type)
        annotatedChart.style->annotations->create(type);
    ZBOutMemStream annotatedFile;
    fcWriteStyle(annotatedFile, &annotatedChart, nullptr, nullptr, nullptr, false, nullptr);
    seed("style_file", 4, std::string(1, '\0') + bytesOf(annotatedFile));
    // The rich file with a pictures section of version 2, which is skipped
    // alone, and a file cut right after its signature.
    std::string skipped = bytesOf(richFile);
    size_t at = 17;
    while (at + 12 <= skipped.size() && skipped[at] != 5) {
        unsigned char const* length = reinterpret_cast<unsigned char const*>(skipped.data() + at + 4);
        at += 8 + (length[0] | length[1] << 8 | length[2] << 16 | size_t(length[3]) << 24);
    }
    if (at + 12 <= skipped.size())
        skipped[at + 8] = 2;
    seed("style_file", 5, std::string(1, '\0') + skipped);
    seed("style_file", 6, std::string(1, '\0') + skipped.substr(0, 8));
    // The rich file read through the digesting stream.
    seed("style_file", 7, std::string(1, '\3') + bytesOf(richFile));

    // Chart settings: the record of a new chart with two series and of the
    // rich chart with one, over a stream that can tell its length (first
    // byte 0) and one that cannot (2); a digest text to check (1).
    FCData twoSeries;
    twoSeries.newSeries();
    twoSeries.newSeries();
    FCData oneSeries;
    oneSeries.newSeries();
    ZBOutMemStream plainSettings, richSettings;
    FCSPOutStream plainSettingsOut(&plainSettings), richSettingsOut(&richSettings);
    fcWriteChartSettings(&plainChart, &plainSettingsOut, &twoSeries);
    richChart.style->legendStyle->position = 11;
    fcWriteChartSettings(&richChart, &richSettingsOut, &oneSeries);
    // The record of a chart without data: no series block.
    ZBOutMemStream noSeriesSettings;
    FCSPOutStream noSeriesSettingsOut(&noSeriesSettings);
    fcWriteChartSettings(&richChart, &noSeriesSettingsOut, nullptr);
    seeds("chart_settings", {std::string(1, '\0') + bytesOf(plainSettings),
                             std::string(1, '\2') + bytesOf(richSettings),
                             std::string(1, '\1') + std::string(digestText.data, size_t(digestText.count)),
                             std::string(1, '\0') + bytesOf(noSeriesSettings)});

    // Sheet edits: a 4 x 4 sheet with series in rows and one with series in
    // columns with their references, then edits: delete row 2, insert two
    // columns at 1, delete series 0, transpose, mark the lines.
    std::string edits("\0\4\0" "\3\3\3" "\x08\2\0" "\4\0\0" "\5\0\0", 15);
    FCRawSheet columnSheet;
    columnSheet.resize(4, 4);
    FCRSDataSource columnSource;
    columnSource.buildRefs(&columnSheet, nullptr);
    seeds("sheet_edits", {std::string("\4\4\1") + recordOf(source) + edits,
                          std::string("\4\4\0") + recordOf(columnSource) + edits});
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
           axisScaleInput({0x60, 0x86, 0, 0x09, 0x21, 0x47, 0x8C, 0x3F}, {-50, 150, 25, 0}, usual, {-20, 40, 130}),
           axisScaleInput({0, 8, 0, 0, 0, 0x42, 0x0C, 1}, {0, 0, 0, 0}, usual, {1e308, -1e308, DBL_MAX}),
           axisScaleInput({0, 8, 0, 0, 0, 0x42, 0x0C, 1}, {0, 0, 0, 0}, usual, {1e-308, 2e-308, 5e-324})});

    // Style packs: the first byte picks the record (0 chart pack, 1 plot
    // pack, 2 series pack). A chart with a column plot of two series and a
    // pie of one gives the chart pack, stored compressed and, as a version
    // 1 record, plain.
    FCChartAreaStyle chart;
    FCPlotAreaStyle& plotArea = *chart.plotAreaStyle;
    FCPlotStyle* columns = fcCreatePlotStyle(&plotArea, kFCPlotColumn);
    columns->addSeries(0);
    columns->addSeries(1);
    plotArea.plotStyles.append(columns);
    FCPlotStyle* slices = fcCreatePlotStyle(&plotArea, kFCPlotPie);
    slices->addSeries(2);
    plotArea.plotStyles.append(slices);
    plotArea.ensureSeriesStyles(3);
    plotArea.ownSeriesStyle(1)->defaultValueStyle.frame.fill.color = FCColor(0, 90, 200, 255);
    plotArea.ownSeriesStyle(2)->defaultValueStyle.pie.explodePercent = 20;
    FCChartPack pack;
    pack.setFromChartStyle(&chart, false);
    pack.name = ZBStringW(L"Seed");
    std::string packed = recordOf(pack);
    std::string unpacked;
    {
        ZBOutMemStream body;
        ZBInMemStream in(packed.data() + 5, static_cast<int>(packed.size() - 5));
        ZBInZStream z(&in);
        char piece[4096];
        int got = 0;
        while ((got = z.read(piece, static_cast<int>(sizeof piece))) >= 0)
            body.write(piece, got);
        unpacked = std::string("\1\0\0\0", 4) + bytesOf(body);
    }
    FCPlotPack const* pies = pack.findPlotPack(kFCPlotPie);
    seeds("chart_pack_record", {std::string(1, '\0') + packed, std::string(1, '\0') + unpacked,
                                std::string(1, '\1') + recordOf(*pies),
                                std::string(1, '\2') + recordOf(*pies->seriesPacks.data[0])});
    // Annotation list seeds of the predefined shapes, every shape kind the
    // factory makes over two lists (the fuzz input stops at 4 KB): the
    // straight-edged kinds after the other annotations, then the arrows and
    // curved kinds; handles moved, translucent fills, every other one with
    // a shadow. A third list holds the arrows and curved kinds at hostile
    // handles and sizes: handles beyond their ranges, a donut without
    // width, a curved arrow without size, a callout stored with one anchor.
    {
        FCAnnotsList straight, curved, hostile;
        for (int32_t type = kFCAnnotFirstType; type <= kFCAnnotLastType; ++type) {
            bool arrowOrCurve = type >= kFCAOval && type <= kFCARoundedBox;
            arrowOrCurve = arrowOrCurve || type == kFCAZipArrow || type == kFCADonut || type == kFCABlockArc;
            FCAnnot* made = (arrowOrCurve ? curved : straight).create(type);
            if (!made || type == kFCALine || !static_cast<FCAShape*>(made)->isShapeGen())
                continue;
            FCAShapeGen* shape = static_cast<FCAShapeGen*>(made);
            if (shape->anchors.count > 0)
                shape->anchors.data[0].x += 40;
            shape->shadow = (type % 2) == 0;
            shape->fill.color.alpha = 120;
            if (!arrowOrCurve)
                continue;
            shape = static_cast<FCAShapeGen*>(hostile.create(type));
            int32_t const extremes[] = {-1000, -500, 0, 2147483647};
            for (int i = 0; i < shape->anchors.count; ++i) {
                shape->anchors.data[i].x = extremes[(type + i) % 4];
                shape->anchors.data[i].y = extremes[(type + 2 * i + 1) % 4];
            }
            shape->size = FGPoint(type % 3 == 0 ? 2147483647 : 1000, 600);
            shape->shadow = true;
            shape->fill.color.alpha = 60;
            if (type == kFCADonut)
                shape->size = FGPoint(0, 600);
            if (type == kFCAZipArrow) {
                shape->size = FGPoint(0, 0);
                shape->anchors.data[0].x = 1000;
            }
            if (type == kFCACalloutDArrow)
                shape->anchors.setSize(1);
        }
        seed("annot_records", 6, recordOf(straight) + recordOf(plain) + recordOf(nothing));
        seed("annot_records", 7, recordOf(curved) + recordOf(plain) + recordOf(nothing));
        seed("annot_records", 8, recordOf(hostile) + recordOf(plain) + recordOf(nothing));
    }
    // Generator commands: flags byte, then separators, locale text,
    // categories, captions, values, and three colour texts.
    seeds("gen_commands",
          {std::string(1, '\x08') + ";\n,\na;b;;c\nA;;C\n1;10;2;20;3\n#f008\n Red \npng",
           std::string(1, '\x13') + ",;\n.\n1,5;x\n\n1.234,5;;7\nbad\nlightgrey\n#ff000080",
           std::string(1, '\x05') + "\n,\n;\n;\n1,5\nf00\n\nJPEG"});
    return 0;
}
