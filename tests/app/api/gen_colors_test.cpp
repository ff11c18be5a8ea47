// The colour a series or a value is asked to take is the colour its chart
// draws, whatever colours it was given and drawn in before: read from the
// paints of the SVG document every kind of chart writes, and from the
// pixels rsvg-convert draws of it where the chart's layout puts the series.
#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/api/gen_failures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/style_file.h"
#include "chart/layout/axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot.h"
#include "chart/layout/plots/plot_pie.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/series_style.h"
#include "export/svg/svg_check.h"
#include "support/temp_dir.h"

namespace {

std::string const kSamples = KLV_SOURCE_DIR "/samples/";

// The bundled styles draw series 0 in E0 00 00; the pie's second slice, a
// value of the one series, in FF 99 00.
std::string const kSeriesRed = "E00000";
std::string const kPieSecond = "FF9900";
// The colour that the grey style (below) gives series 0.
std::string const kGrey = "808080";

struct Gen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

// Where a kind draws series 0 (or the pie's second slice) well inside, by
// the chart's layout and data.
enum Place {
    kUnderB, // category b, halfway between the value axis' base and b's value 5
    kPointB, // b's value 5, where its marker is drawn (a line's stroke is too thin to fill a pixel)
    kPoint2, // the point (2, 5): a bubble's centre, a marker
    kSlice,  // the second slice's middle angle, near the pie's centre
};

// One kind of chart: its style, its data and what is asked a colour.
struct Kind {
    char const* name;
    std::string style;       // style file
    bool value;              // the colour of value 1 (a slice), else of series 0
    std::string styleColour; // the colour the style gives it, RRGGBB
    bool xy;                 // the data has X values
    bool sizes;              // and sizes
    Place place;             // where it is drawn
};

// The generator with kind's style and data, at 300 x 200 pixels in SVG.
void setUp(FCGen1& gen, Kind const& kind)
{
    ASSERT_EQ(0, gen.LoadStyle(ZBStringW(kind.style.c_str()).getChars()));
    gen.SetWidth(300);
    gen.SetHeight(200);
    gen.SetOutputFormat(L"svg");
    gen.SetCategoriesFromString(L"a;b;c");
    gen.SetSeriesYValuesFromString(0, L"3;5;4");
    if (kind.xy)
        gen.SetSeriesXValuesFromString(0, L"1;2;3");
    if (kind.sizes)
        gen.SetSeriesZValuesFromString(0, L"1;2;3");
}

int askColour(FCGen1& gen, Kind const& kind, char const* colour)
{
    ZBStringW text(colour);
    return kind.value ? gen.SetSeriesValueColor(0, 1, text.getChars()) : gen.SetSeriesColor(0, text.getChars());
}

std::string exportSvg(FCGen1& gen)
{
    unsigned char* bytes = nullptr;
    int size = 0;
    EXPECT_EQ(0, gen.ExportAsBinary(&bytes, &size, true));
    std::string svg = bytes ? std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)) : "";
    zbx_free_hook(bytes);
    return svg;
}

// The paints of a document: how often each "fill" or "stroke" colour
// (upper-case RRGGBB, "#RGB" widened) stands in an attribute.
std::map<std::string, int> paints(std::string const& svg, std::string const& attribute)
{
    std::map<std::string, int> found;
    std::string const lead = " " + attribute + "=\"#";
    for (size_t at = svg.find(lead); at != std::string::npos; at = svg.find(lead, at + 1)) {
        size_t start = at + lead.size();
        size_t end = svg.find('"', start);
        std::string hex = svg.substr(start, end - start);
        for (char& c : hex)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (hex.size() == 3)
            hex = std::string{hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        ++found[hex];
    }
    return found;
}

int count(std::map<std::string, int> const& counts, std::string const& colour)
{
    auto it = counts.find(colour);
    return it == counts.end() ? 0 : it->second;
}

// Where value stands along axis, in twips, over the plot's rectangle as its
// axes run (rect: FCPlot::axisRect).
double along(FCAxis const& axis, FGRect const& rect, double value)
{
    FCAxisStyle const& scale = *axis.style;
    double share = (value - scale.minimum) / (scale.maximum - scale.minimum);
    return axis.horizontal ? rect.xmin + share * (rect.xmax - rect.xmin) : rect.ymax + share * (rect.ymin - rect.ymax);
}

// Where category index of count stands along axis, in twips.
double alongCategories(FCAxis const& axis, FGRect const& rect, double index, int count)
{
    double share = axis.onTicks ? index / (count - 1) : (index + 0.5) / count;
    return axis.horizontal ? rect.xmin + share * (rect.xmax - rect.xmin) : rect.ymax + share * (rect.ymin - rect.ymax);
}

// The pixel, in the document's view-box pixels, well inside what the last
// export of gen drew of series 0 (of the pie's second slice), from the
// layout that export left in its chart area and the data of setUp; (-1, -1)
// without one.
std::pair<int, int> placeOf(FCGen1& gen, Place place)
{
    std::pair<int, int> const none(-1, -1);
    FCPlotArea const* area = gen.chartArea ? gen.chartArea->plotArea : nullptr;
    if (!area || area->plots.count < 1)
        return none;
    FCPlot const& plot = *area->plots.data[0];
    double x = 0, y = 0;
    if (place == kSlice) {
        // The pie stands at the middle of the plot rectangle; a twelfth of
        // its smaller side lies well inside the radius.
        FCPlotPie const& pie = static_cast<FCPlotPie const&>(plot);
        FGRect const& inner = area->inner;
        if (pie.pieValues.count < 1)
            return none;
        ZBTArray<FCPlotPie::PieValue> const& values = *pie.pieValues.data[0];
        int slice = 0;
        while (slice < values.count && values.data[slice].index != 1)
            ++slice;
        if (slice == values.count)
            return none;
        FCPlotPie::PieValue const& value = values.data[slice];
        double reach = std::min(inner.xmax - inner.xmin, inner.ymax - inner.ymin) / 12.0;
        x = (inner.xmin + inner.xmax) / 2 + value.offsetX + reach * std::cos(value.midAngle);
        y = (inner.ymin + inner.ymax) / 2 + value.offsetY + reach * std::sin(value.midAngle);
    } else {
        FGRect rect;
        if (!plot.axisRect(&rect) || !plot.valueAxis || plot.valueAxis->style->logarithmic)
            return none;
        FCAxis const& values = *plot.valueAxis;
        bool horizontalValues = values.horizontal;
        double across = 0, up = 0;
        if (place == kPoint2) {
            if (!plot.hAxis || plot.hAxis->style->logarithmic)
                return none;
            across = along(*plot.hAxis, rect, 2);
            up = along(values, rect, 5);
        } else {
            if (!plot.categoryAxis)
                return none;
            across = alongCategories(*plot.categoryAxis, rect, 1, 3);
            double base = std::max(values.style->minimum, 0.0);
            up = along(values, rect, place == kUnderB ? (base + 5) / 2 : 5);
        }
        x = horizontalValues ? up : across;
        y = horizontalValues ? across : up;
    }
    return {int(x / 20), int(y / 20)};
}

// Whether an RGBA pixel of the check ("RRGGBBAA") is opaque and within
// tolerance of rgb ("RRGGBB") in each channel.
bool drawnIn(std::string const& pixel, std::string const& rgb, int tolerance)
{
    if (pixel.size() != 8 || pixel.compare(6, 2, "FF") != 0)
        return false;
    for (size_t k = 0; k < 3; ++k) {
        long got = strtol(pixel.substr(2 * k, 2).c_str(), nullptr, 16);
        long want = strtol(rgb.substr(2 * k, 2).c_str(), nullptr, 16);
        if (std::abs(got - want) > tolerance)
            return false;
    }
    return true;
}

// A copy of the bundled column style whose series 0 is grey, written as the
// style writer writes it.
bool writeGreyStyle(std::string const& path)
{
    FCChartArea* area = nullptr;
    std::string column = kSamples + "column.kcs";
    if (fcLoadStyleFile(ZBStringW(column.c_str()), &area, nullptr, nullptr, nullptr, nullptr, nullptr) != 0 || !area)
        return false;
    FCPlotAreaStyle& plots = *area->style->plotAreaStyle;
    bool ok = plots.seriesStyles.count > 0 && plots.seriesStyles.data[0];
    if (ok) {
        plots.seriesStyles.data[0]->defaultValueStyle.frame.fill.color = FCColor(0x80, 0x80, 0x80, 0xFF);
        ok = fcSaveStyleFile(ZBStringW(path.c_str()), area, nullptr, nullptr, nullptr, false, nullptr);
    }
    delete area;
    return ok;
}

} // namespace

// After any colour (grey, white, an unknown name, which gives black) or
// none, and whether a chart was drawn in it or not, the colour asked
// next is drawn in every place the style drew the series' (or the slice's)
// own colour, for every kind of chart, also where the style's own colour
// is grey; and the chart is the one a new generator draws when asked that
// colour alone.
TEST(GenDrawnColours, TheColourAskedIsDrawnWhateverCameBefore)
{
    ZBTempDir dir;
    std::string const grey = dir.file("grey.kcs");
    ASSERT_TRUE(writeGreyStyle(grey));
    // Fills for columns, bars, areas, slices and bubbles; lines are strokes.
    struct KindPaint {
        Kind kind;
        char const* attribute;
    } const kinds[] = {
        {{"column", kSamples + "column.kcs", false, kSeriesRed, false, false, kUnderB}, "fill"},
        {{"bar", kSamples + "bar.kcs", false, kSeriesRed, false, false, kUnderB}, "fill"},
        {{"line", kSamples + "line.kcs", false, kSeriesRed, false, false, kPointB}, "stroke"},
        {{"area", kSamples + "area.kcs", false, kSeriesRed, false, false, kUnderB}, "fill"},
        {{"pie slice", kSamples + "pie.kcs", true, kPieSecond, false, false, kSlice}, "fill"},
        {{"bubble", kSamples + "bubble.kcs", false, kSeriesRed, true, true, kPoint2}, "fill"},
        {{"xy", kSamples + "xy.kcs", false, kSeriesRed, true, false, kPoint2}, "stroke"},
        {{"grey column", grey, false, kGrey, false, false, kUnderB}, "fill"},
    };
    char const* const before[] = {nullptr, "#808080", "white", "nosuchname"};
    struct Asked {
        char const* text;
        std::string rgb;
    } const asked[] = {{"navy", "000080"}, {"#FF8000", "FF8000"}};

    struct Drawn {
        std::string what;
        std::string svg;
        std::string fresh;
        std::string plain;
        std::string asked;
        KindPaint const* kind;
    };
    std::vector<Drawn> drawn;
    // Every document made, each one once (most of them are alike), with the
    // pixels read from its drawing.
    std::map<std::string, std::vector<std::pair<int, int> > > documents;
    // The pixels that must show the colour asked: each kind's series drawn
    // after the hardest history, a grey drawn, then navy.
    struct Pixel {
        std::string what;
        std::string svg;
        std::pair<int, int> at;
        std::string rgb;
    };
    std::vector<Pixel> pixels;
    for (KindPaint const& k : kinds) {
        Gen plain;
        setUp(plain.gen, k.kind);
        std::string plainSvg = exportSvg(plain.gen);
        for (Asked const& a : asked) {
            Gen fresh;
            setUp(fresh.gen, k.kind);
            ASSERT_EQ(0, askColour(fresh.gen, k.kind, a.text));
            std::string freshSvg = exportSvg(fresh.gen);
            documents[freshSvg];
            for (char const* previous : before) {
                for (bool exported : {false, true}) {
                    Gen g;
                    setUp(g.gen, k.kind);
                    if (previous) {
                        ASSERT_EQ(0, askColour(g.gen, k.kind, previous));
                    }
                    if (exported)
                        documents[exportSvg(g.gen)];
                    ASSERT_EQ(0, askColour(g.gen, k.kind, a.text));
                    std::string what = std::string(k.kind.name) + ", " + (previous ? previous : "no colour")
                                       + (exported ? " drawn" : "") + ", then " + a.text;
                    drawn.push_back({what, exportSvg(g.gen), freshSvg, plainSvg, a.rgb, &k});
                    if (exported && previous == before[1] && a.rgb == asked[0].rgb) {
                        // The export's build went with it: built again as
                        // the export built it, for its layout.
                        g.gen.prepareChart(false, false);
                        std::pair<int, int> at = placeOf(g.gen, k.kind.place);
                        EXPECT_GE(at.first, 0) << what << ": no layout to read";
                        documents[drawn.back().svg].push_back(at);
                        pixels.push_back({what, drawn.back().svg, at, a.rgb});
                    }
                }
            }
        }
    }

    for (Drawn const& d : drawn) {
        SCOPED_TRACE(d.what);
        Kind const& kind = d.kind->kind;
        std::string const own = d.kind->attribute;
        std::string const other = own == "fill" ? "stroke" : "fill";
        auto plainOwn = paints(d.plain, own);
        auto drawnOwn = paints(d.svg, own);
        // The style draws its colour in the attribute of the kind...
        ASSERT_GT(count(plainOwn, kind.styleColour), 0);
        // ...and every paint of it is the colour asked now, in both
        // attributes, no other paint added or taken away.
        for (std::string const& attribute : {own, other}) {
            auto was = paints(d.plain, attribute);
            auto now = paints(d.svg, attribute);
            EXPECT_EQ(count(now, d.asked), count(was, d.asked) + count(was, kind.styleColour)) << attribute;
            EXPECT_EQ(count(now, kind.styleColour), 0) << attribute;
        }
        EXPECT_EQ(d.svg, d.fresh);
        documents[d.svg];
        documents[d.plain];
    }
    std::vector<SvgToCheck> toCheck;
    for (auto const& document : documents)
        toCheck.push_back({document.first, document.second, false});
    std::vector<SvgChecked> checked = svgCheckAll(toCheck);
    std::map<std::pair<std::string, std::pair<int, int> >, std::string> drawnAt;
    for (size_t i = 0; i < checked.size(); ++i) {
        EXPECT_EQ("ok", checked[i].problems);
        for (size_t j = 0; j < toCheck[i].pixels.size() && j < checked[i].pixels.size(); ++j)
            drawnAt[{toCheck[i].bytes, toCheck[i].pixels[j]}] = checked[i].pixels[j];
    }
    // rsvg-convert draws the colour asked there, within anti-aliasing.
    EXPECT_EQ(pixels.size(), sizeof kinds / sizeof kinds[0]);
    for (Pixel const& p : pixels) {
        std::string const pixel = drawnAt[{p.svg, p.at}];
        EXPECT_TRUE(drawnIn(pixel, p.rgb, 8))
            << p.what << ": pixel " << p.at.first << ", " << p.at.second << " is " << pixel << ", not " << p.rgb;
    }
}
