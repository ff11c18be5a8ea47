// The colour a series or a value is asked to take is the colour its chart
// draws, whatever colours it was given and drawn in before: read from the
// paints of the SVG document every kind of chart writes.
#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/api/gen_failures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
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

// One kind of chart: its style, its data and what is asked a colour.
struct Kind {
    char const* name;
    std::string style;       // style file
    bool value;              // the colour of value 1 (a slice), else of series 0
    std::string styleColour; // the colour the style gives it, RRGGBB
    bool xy;                 // the data has X values
    bool sizes;              // and sizes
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
        {{"column", kSamples + "column.kcs", false, kSeriesRed, false, false}, "fill"},
        {{"bar", kSamples + "bar.kcs", false, kSeriesRed, false, false}, "fill"},
        {{"line", kSamples + "line.kcs", false, kSeriesRed, false, false}, "stroke"},
        {{"area", kSamples + "area.kcs", false, kSeriesRed, false, false}, "fill"},
        {{"pie slice", kSamples + "pie.kcs", true, kPieSecond, false, false}, "fill"},
        {{"bubble", kSamples + "bubble.kcs", false, kSeriesRed, true, true}, "fill"},
        {{"xy", kSamples + "xy.kcs", false, kSeriesRed, true, false}, "stroke"},
        {{"grey column", grey, false, kGrey, false, false}, "fill"},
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
    // Every document made, each one once (most of them are alike).
    std::set<std::string> documents;
    for (KindPaint const& k : kinds) {
        Gen plain;
        setUp(plain.gen, k.kind);
        std::string plainSvg = exportSvg(plain.gen);
        for (Asked const& a : asked) {
            Gen fresh;
            setUp(fresh.gen, k.kind);
            ASSERT_EQ(0, askColour(fresh.gen, k.kind, a.text));
            std::string freshSvg = exportSvg(fresh.gen);
            documents.insert(freshSvg);
            for (char const* previous : before) {
                for (bool exported : {false, true}) {
                    Gen g;
                    setUp(g.gen, k.kind);
                    if (previous) {
                        ASSERT_EQ(0, askColour(g.gen, k.kind, previous));
                    }
                    if (exported)
                        documents.insert(exportSvg(g.gen));
                    ASSERT_EQ(0, askColour(g.gen, k.kind, a.text));
                    std::string what = std::string(k.kind.name) + ", " + (previous ? previous : "no colour")
                                       + (exported ? " drawn" : "") + ", then " + a.text;
                    drawn.push_back({what, exportSvg(g.gen), freshSvg, plainSvg, a.rgb, &k});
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
        documents.insert(d.svg);
        documents.insert(d.plain);
    }
    std::vector<SvgToCheck> toCheck;
    for (std::string const& svg : documents)
        toCheck.push_back({svg, {}, false});
    for (SvgChecked const& checked : svgCheckAll(toCheck))
        EXPECT_EQ("ok", checked.problems);
}
