// Long category and series names: the chart keeps its plot. Each chart is
// made as the command line makes it (its options parsed, its chart made and
// written by its own functions) at 640 x 480 pixels, and its finished scene
// is measured: the plot keeps a third of the chart's width and of its
// height; every text of the axis labels and of the legend is drawn at 6
// pixels or more, none lies over another, over the plot or over the
// legend; and a name that does not fit whole ends cut with an ellipsis.
// Beside negative values the names stand at the zero line inside the plot
// or outside it: every glyph stays inside the chart, in the scene and in
// rsvg-convert's drawing of the chart's SVG document.
#include "app/cli/chart_output.h"
#include "app/cli/gen_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/cmd_line.h"
#include "app/cli/name_crossings.h"
#include "app/cli/program_fixtures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/legend.h"
#include "chart/layout/plot_area.h"
#include "export/svg/svg_check.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/text.h"
#include "support/temp_dir.h"

namespace {

std::string const kSamples = KLV_SOURCE_DIR "/samples/";
constexpr int32_t kWidth = 640 * 20;  // twips
constexpr int32_t kHeight = 480 * 20; // twips
constexpr int32_t kLeastSize = 120;   // 6 pixels, twips
constexpr wchar_t kEllipsis = 0x2026;

// The data of the issue: two categories and a series of long names.
char const* const kLongNames =
    "Site;International Business Machines Division Quarterly Result North;International Business Machines "
    "Division Quarterly Result South\\nA series with an extremely long descriptive name that will not fit "
    "anywhere;10;20\\nB;12;8";

// Three categories of length characters each, told apart by their last
// letter, with two short series.
std::string threeCategories(size_t length)
{
    std::string const words = "International Business Machines Division Quarterly Result North and South Region";
    std::string out = "Site";
    for (char last : {'A', 'B', 'C'})
        out += ";" + words.substr(0, length - 2) + " " + last;
    return out + "\\nS1;10;20;15\\nS2;12;8;9";
}

// Makes the chart of args as the command line does and writes it to file;
// the chart made, owned by the caller, or null.
FCChartArea* makeChart(TestInstall const& home, std::vector<std::string> args, std::string const& file,
                       FCData& data)
{
    return zbMakeCommandLineChart(home.path(), std::move(args), file, data);
}

// One text element of the finished scene: its chart element's tag, its
// size and text, and the box of its glyphs in the chart, twips: the upright
// box around them, and the box in the text's own frame turned with it.
struct SceneText {
    int32_t tag;
    int32_t size; // as drawn, twips
    std::wstring text;
    FGRect box;
    SceneQuad quad;
};

// A box of whole twips, inclusive, as the figure it covers.
SceneQuad coverOf(FGRect const& r, FGMatrix const& m = FGMatrix())
{
    return zbQuadOf(FGRect(r.xmin, r.xmax + 1, r.ymin, r.ymax + 1), m);
}

void collectTexts(FGNode* node, FGMatrix const& outer, int32_t tag, std::vector<SceneText>& out)
{
    if (!node)
        return;
    // Where the node ends, every entrance over.
    FGMatrix own;
    FGMatrix m = node->getMatrixAt(1.0e6f, own) ? FGMatrix::compose(outer, own) : outer;
    if (tag == 0)
        tag = node->tag;
    FGChar* content = node->getContent();
    if (content && content->kind == FGChar::kText) {
        FGText* text = static_cast<FGText*>(content);
        // The size as drawn: a scale of the nodes or of the text draws it
        // larger or smaller than its element's size says.
        FGMatrix whole = FGMatrix::compose(m, text->matrix);
        double scale = std::sqrt(std::fabs(double(whole.a) * whole.d - double(whole.b) * whole.c));
        for (int i = 0; i < text->elements.count; ++i) {
            FGText::Element const* e = text->elements.data[i];
            FGRect box, own;
            if (text->getElementBounds(i, m, box) && text->getElementBounds(i, FGMatrix(), own))
                out.push_back(SceneText{tag, zbDoubleToInt(double(e->size) * scale + 0.5), zbWide(e->text), box,
                                        coverOf(own, m)});
        }
    }
    for (int i = 0; i < node->children.count; ++i)
        collectTexts(node->children.data[i], m, tag, out);
}

std::string boxText(FGRect const& r)
{
    std::ostringstream out;
    out << "(" << r.xmin << ".." << r.xmax << ", " << r.ymin << ".." << r.ymax << ")";
    return out.str();
}

std::string narrow(std::wstring const& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c == kEllipsis ? std::string("...") : std::string(1, char(c));
    return out;
}

// Whether shown is whole, or a start of whole ended by the ellipsis.
bool wholeOrCut(std::wstring const& shown, std::wstring const& whole)
{
    if (shown == whole)
        return true;
    if (shown.size() < 1 || shown.back() != kEllipsis)
        return false;
    return whole.compare(0, shown.size() - 1, shown, 0, shown.size() - 1) == 0;
}

// Everything wrong with the chart's scene; "" when nothing is. names are
// the texts the axis labels and the legend may show, whole or cut; cut
// counts the texts shown cut.
std::string faults(FCChartArea& chart, std::vector<std::wstring> const& names, int* cut)
{
    std::ostringstream out;
    FGRect const& plot = chart.plotArea->inner;
    int64_t plotWidth = int64_t(plot.xmax) - plot.xmin + 1;
    int64_t plotHeight = int64_t(plot.ymax) - plot.ymin + 1;
    if (plotWidth * 3 < kWidth || plotHeight * 3 < kHeight)
        out << "the plot " << boxText(plot) << " keeps less than a third of the chart; ";

    std::vector<SceneText> texts;
    collectTexts(chart.scene->root, FGMatrix(), 0, texts);
    // The axis labels (tags 21 to 24) and the legend (tag 7).
    std::vector<SceneText> names_;
    for (SceneText const& t : texts) {
        if (t.tag == 7 || (t.tag >= 21 && t.tag <= 24))
            names_.push_back(t);
    }
    if (names_.empty())
        out << "no label and no legend text; ";
    FGRect legend(chart.legend->left, chart.legend->right, chart.legend->top, chart.legend->bottom);
    *cut = 0;
    for (size_t i = 0; i < names_.size(); ++i) {
        SceneText const& t = names_[i];
        if (t.size < kLeastSize)
            out << "\"" << narrow(t.text) << "\" drawn at " << t.size << " twips; ";
        // Slanted texts by their turned boxes.
        if (zbQuadsMeet(t.quad, coverOf(plot)))
            out << "\"" << narrow(t.text) << "\" " << boxText(t.box) << " over the plot; ";
        if (t.tag != 7 && chart.legend->visible && zbQuadsMeet(t.quad, coverOf(legend)))
            out << "\"" << narrow(t.text) << "\" over the legend; ";
        for (size_t j = i + 1; j < names_.size(); ++j) {
            if (zbQuadsMeet(t.quad, names_[j].quad))
                out << "\"" << narrow(t.text) << "\" " << boxText(t.box) << " and \"" << narrow(names_[j].text)
                    << "\" " << boxText(names_[j].box) << " meet; ";
        }
        bool known = false;
        for (std::wstring const& name : names)
            known = known || wholeOrCut(t.text, name);
        // Value labels are numbers.
        bool number = !t.text.empty() && t.text.find_first_not_of(L"0123456789.,-") == std::wstring::npos;
        if (!known && !number)
            out << "\"" << narrow(t.text) << "\" is neither a name nor a name cut with an ellipsis; ";
        if (!t.text.empty() && t.text.back() == kEllipsis)
            ++*cut;
    }
    return out.str();
}

std::vector<std::wstring> namesOf(FCData const& data)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < data.categories.Count(); ++i)
        names.push_back(zbWide(data.categories[i]));
    for (int i = 0; i < data.series.count; ++i)
        names.push_back(zbWide(data.series.data[i]->caption));
    return names;
}

class LongNames : public ProgramFontsTest {};

TEST_F(LongNames, ThePlotKeepsItsShareAndTheNamesGiveWay)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    struct Case {
        std::string style;
        std::string data;
        int leastCut; // the least number of texts shown cut
    };
    std::vector<Case> const cases = {
        // Two category names of 63 characters and a series name of 75
        // beside the plot: the names level beside the bars cut, the
        // others staggered or slanted whole; the series name cut.
        {"bar", kLongNames, 3},
        {"column", kLongNames, 1},
        {"line", kLongNames, 1},
        {"area", kLongNames, 1},
        {"column-stacked", kLongNames, 1},
        // Three categories: staggered or turned whole.
        {"column", threeCategories(32), 0},
        {"column", threeCategories(42), 0},
        {"column", threeCategories(52), 0},
        {"column", threeCategories(63), 0},
        {"bar", threeCategories(63), 0},
        {"line", threeCategories(52), 0},
    };
    for (Case const& c : cases) {
        std::string name = c.style + " " + c.data.substr(0, 40);
        FCData data;
        FCChartArea* chart = makeChart(home,
                                       {"--width", "640", "--height", "480", "-s", kSamples + c.style + ".kcs",
                                        "-n", c.data},
                                       work.file("chart.png"), data);
        ASSERT_NE(chart, nullptr) << name;
        int cut = 0;
        std::string found = faults(*chart, namesOf(data), &cut);
        EXPECT_EQ(found, "") << name;
        EXPECT_GE(cut, c.leastCut) << name;
        delete chart;
    }
}

// count categories named "Area", their number and name words repeated up
// to nameLength characters, with two series of signed values: mostly
// positive, the zero line low in the plot, or mostly negative, the line
// high.
std::string signedNames(int count, size_t nameLength, bool mostlyNegative)
{
    std::string const words = "Northern Europe and Scandinavia with the neighbouring islands and the coasts of the "
                              "North Sea and the Baltic ";
    std::vector<int> const profit = {120, -10, 60, 140};
    std::vector<int> const costs = {30, 20, 50, 10};
    int sign = mostlyNegative ? -1 : 1;
    std::string names = "Region", first = "\\nProfit", second = "\\nCosts";
    for (int i = 0; i < count; ++i) {
        std::string name = "Area " + std::to_string(i) + " ";
        while (name.size() < nameLength)
            name += words;
        name.resize(nameLength);
        names += ";" + name;
        first += ";" + std::to_string(sign * profit[size_t(i) % profit.size()]);
        second += ";" + std::to_string(sign * costs[size_t(i) % costs.size()]);
    }
    return names + first + second;
}

// The chart's SVG document with its drawing scaled by scale, moved in by
// margin pixels and laid on a view box that much larger, so that whatever
// the chart draws outside its box shows on the empty margin; "" when the
// document does not start as a chart of width x height pixels.
std::string onMargin(std::string const& svg, int width, int height, int margin, double scale)
{
    std::string box = "<svg viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\"";
    size_t root = svg.find(box);
    size_t end = svg.rfind("</svg>");
    if (root == std::string::npos || end == std::string::npos)
        return "";
    size_t open = svg.find('>', root);
    int shownWidth = int(width * scale + 0.5) + 2 * margin;
    int shownHeight = int(height * scale + 0.5) + 2 * margin;
    std::ostringstream out;
    out << svg.substr(0, root) << "<svg viewBox=\"0 0 " << shownWidth << " " << shownHeight << "\""
        << svg.substr(root + box.size(), open + 1 - root - box.size()) << "<g transform=\"translate(" << margin
        << " " << margin << ") scale(" << scale << ")\">" << svg.substr(open + 1, end - open - 1) << "</g>"
        << svg.substr(end);
    return out.str();
}

// The pixels of a checked drawing whose RGBA (eight hex digits) picked
// takes, as " (x, y) RGBA" up to some 200 characters; "" where none is.
std::string pixelsPicked(SvgChecked const& checked, std::vector<std::pair<int, int> > const& pixels,
                         bool (*picked)(std::string const& rgba))
{
    std::string out;
    for (size_t i = 0; i < pixels.size() && i < checked.pixels.size() && out.size() < 200; ++i) {
        if (picked(checked.pixels[i]))
            out += " (" + std::to_string(pixels[i].first) + ", " + std::to_string(pixels[i].second) + ") "
                   + checked.pixels[i];
    }
    return out;
}

TEST_F(LongNames, NamesBesideNegativeValuesStayInTheChart)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    struct Case {
        std::string style;
        int width; // pixels
        int height;
        std::string data;
        int leastCut; // the least number of names shown cut
    };
    // The data of the issue: the zero line near the left edge of the bars.
    std::string const regions = "Region;Northern Europe and Scandinavia;Southern Europe and the Balkans;North America "
                                "and Canada;South America and Caribbean\\nProfit;120;-8;60;140\\nCosts;60;90;110;70";
    std::vector<Case> cases = {{"bar", 640, 480, regions, 0}, {"bar", 4000, 3000, regions, 0}};
    for (std::string style : {"column", "column-labels", "area", "bar"}) {
        for (int width : {640, 4000}) {
            int height = width * 3 / 4;
            // The line low: the names leave the plot for its edge.
            cases.push_back({style, width, height, signedNames(12, 70, false), 0});
            // The line high: names of 700 characters, cut beside it where
            // no room holds them, slanted whole 4000 pixels wide.
            cases.push_back({style, width, height, signedNames(12, 700, true), width < 4000 ? 6 : 0});
        }
    }
    int const margin = 8; // pixels of empty canvas around the chart
    // Each chart's SVG document on its margin, and the ring of pixels
    // around the chart, checked in one run at the end.
    std::vector<std::string> caseNames;
    std::vector<SvgToCheck> framedCharts;
    for (Case const& c : cases) {
        std::string name = c.style + " " + std::to_string(c.width) + " " + c.data.substr(0, 40);
        SCOPED_TRACE(name);
        FCData data;
        FCChartArea* chart = makeChart(home,
                                       {"--width", std::to_string(c.width), "--height", std::to_string(c.height),
                                        "-s", kSamples + c.style + ".kcs", "-n", c.data},
                                       work.file("chart.svg"), data);
        ASSERT_NE(chart, nullptr);

        // In the scene: every glyph of every text inside the chart, and
        // every axis label a name, whole or cut with the ellipsis.
        FGRect const whole(0, c.width * 20 - 1, 0, c.height * 20 - 1);
        std::vector<SceneText> texts;
        collectTexts(chart->scene->root, FGMatrix(), 0, texts);
        std::vector<std::wstring> const names = namesOf(data);
        int cut = 0;
        int labels = 0;
        for (SceneText const& t : texts) {
            EXPECT_TRUE(t.box.xmin >= whole.xmin && t.box.xmax <= whole.xmax && t.box.ymin >= whole.ymin
                        && t.box.ymax <= whole.ymax)
                << "\"" << narrow(t.text) << "\" " << boxText(t.box) << " leaves the chart " << boxText(whole);
            if (t.tag < 21 || t.tag > 24)
                continue;
            bool number = t.text.find_first_not_of(L"0123456789.,-") == std::wstring::npos;
            if (number)
                continue;
            ++labels;
            bool known = false;
            for (std::wstring const& n : names)
                known = known || wholeOrCut(t.text, n);
            EXPECT_TRUE(known) << "\"" << narrow(t.text) << "\" is neither a name nor a name cut with an ellipsis";
            cut += !t.text.empty() && t.text.back() == kEllipsis ? 1 : 0;
        }
        EXPECT_GT(labels, 0);
        EXPECT_GE(cut, c.leastCut);
        delete chart;

        // In rsvg-convert's drawing of the SVG document: nothing on the
        // margin around the chart (below).
        // Drawn 320 pixels wide: a glyph's stroke still shows.
        double scale = 320.0 / c.width;
        std::string framed = onMargin(work.read("chart.svg"), c.width, c.height, margin, scale);
        ASSERT_NE(framed, "");
        int shownWidth = 320 + 2 * margin;
        int shownHeight = int(c.height * scale + 0.5) + 2 * margin;
        // The chart's frame is drawn on its edge, half outside: the pixels
        // next to the chart are left out.
        int const out = margin - 1;
        std::vector<std::pair<int, int> > ring;
        for (int y = 0; y < shownHeight; ++y) {
            for (int x = 0; x < shownWidth; ++x) {
                if (x < out || y < out || x >= shownWidth - out || y >= shownHeight - out)
                    ring.push_back({x, y});
            }
        }
        caseNames.push_back(name);
        framedCharts.push_back({framed, ring, false});
    }
    std::vector<SvgChecked> checked = svgCheckAll(framedCharts);
    for (size_t k = 0; k < checked.size(); ++k) {
        SCOPED_TRACE(caseNames[k]);
        std::vector<std::pair<int, int> > const& ring = framedCharts[k].pixels;
        EXPECT_EQ(checked[k].problems, "ok");
        ASSERT_EQ(checked[k].pixels.size(), ring.size());
        // Not transparent.
        std::string drawn =
            pixelsPicked(checked[k], ring, [](std::string const& rgba) { return rgba.substr(6) != "00"; });
        EXPECT_EQ(drawn, "") << "drawn outside the chart";
    }
}

// --- Names beside a zero line ------------------------------------------------

// The names of the issue, long and short, with their profits; some
// negative, or all made positive.
std::string const kRegions = "Region;Northern Europe and Scandinavia;Southern Europe and the Balkans;North America and "
                             "Canada;South America and Caribbean;Alpha Centauri region;Beta;Gamma ray region;Delta "
                             "of the Nile;Epsilon;Zeta;Eta;Theta";
std::vector<int> const kProfits = {120, -80, 60, -140, -5, 3, 4, 5, 6, 7, 8, 9};

std::string regionData(bool allPositive)
{
    std::string out = kRegions + "\\nProfit";
    for (int v : kProfits)
        out += ";" + std::to_string(allPositive && v < 0 ? -v : v);
    return out;
}

// The same as trading days: open, high, low and close around the profit.
std::string regionDays()
{
    std::string out = kRegions;
    for (int shift : {0, 15, -15, 5}) {
        out += "\\nPrice";
        for (int v : kProfits)
            out += ";" + std::to_string(v + shift);
    }
    return out;
}

// The names of the issue at the zero line of every kind that lays its
// categories along an axis, at three sizes: whether the line leaves their
// side free (an axis minimum below positive values) or the plots draw past
// it (negative values), no name's glyph box crosses a shape of the plots,
// an axis label or another name's box. In rsvg-convert's drawing of the
// columns and bars, no dark pixel of a name lies inside a column or bar.
TEST_F(LongNames, NamesAtAZeroLineCrossNoColumnNoLabelAndNoOtherName)
{
    enum { kOutside, kBeside, kEither };
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    struct Case {
        std::string style;
        std::string data;
        std::vector<std::string> options;
        int side;      // where the names stand: kOutside, kBeside the line, or kEither
        int values;    // of the one series of columns or bars
        int negative;  // of them
    };
    std::vector<Case> cases;
    for (std::string style : {"column", "column-labels", "column-stacked", "column-percent", "bar", "bar-stacked",
                              "bar-percent", "line", "area", "area-percent", "combination"})
        cases.push_back({style, regionData(false), {}, kOutside, 12, 3});
    cases.push_back({"stock", regionDays(), {"-sc"}, kOutside, 0, 0});
    // Nothing below the line: short names stand beside it.
    std::string const shortNames = "Region;Beta;Zeta;Eta;Theta;Iota;Kappa\\nProfit;120;80;60;140;5;3";
    cases.push_back({"column", shortNames, {"--axis-min", "1", "-100"}, kBeside, 6, 0});
    // Names in two rows would reach past the line's left end, onto the
    // value axis' labels: slanted beside the line, or in two rows at the
    // plot's edge, where they stand as whole in a way named earlier.
    std::string months = "Region";
    for (int i = 1; i <= 12; ++i)
        months += ";Month " + std::to_string(i) + " sales";
    months += "\\nProfit;120;80;60;140;5;3;4;5;6;7;8;9";
    cases.push_back({"column", months, {"--axis-min", "1", "-100"}, kEither, 12, 0});
    // Slanted names beside the line would reach down onto the "-10" of the
    // value axis.
    cases.push_back({"column", regionData(true), {"--axis-min", "1", "-60"}, kEither, 12, 0});
    cases.push_back({"bar", regionData(true), {"--axis-min", "0", "-100"}, kBeside, 12, 0});
    struct Size {
        int width; // pixels
        int height;
    };
    std::vector<Size> const sizes = {{640, 480}, {1000, 600}, {1600, 1000}};
    int beside = 0; // charts whose names stand beside the line
    // The SVG documents of the columns and bars with the pixels inside
    // their bodies, checked in one run at the end.
    std::vector<std::string> drawnNames;
    std::vector<SvgToCheck> drawnCharts;
    for (Case const& c : cases) {
        for (Size const& size : sizes) {
            SCOPED_TRACE(c.style + " " + std::to_string(size.width) + "x" + std::to_string(size.height)
                         + (c.options.empty() ? "" : " " + c.options[0]));
            std::vector<std::string> args = {"--width", std::to_string(size.width), "--height",
                                             std::to_string(size.height), "--animate", "false", "-s",
                                             kSamples + c.style + ".kcs", "-n", c.data};
            args.insert(args.end(), c.options.begin(), c.options.end());
            FCData data;
            FCChartArea* chart = makeChart(home, args, work.file("chart.svg"), data);
            ASSERT_NE(chart, nullptr);
            FCPlotArea& area = *chart->plotArea;
            bool bars = area.vAxis1.categoryAxis;
            FCAxis& axis = bars ? static_cast<FCAxis&>(area.vAxis1) : area.hAxis1;
            FCAxis* crossing = bars ? static_cast<FCAxis*>(&area.hAxis1) : &area.vAxis1;
            ASSERT_TRUE(axis.labelsAtLine(crossing)) << "the zero line is not inside the plot";
            int names = 0;
            EXPECT_EQ(zbNamesCrossing(*chart, &names), "");
            EXPECT_GT(names, 0);
            if (c.side == kBeside) {
                beside += axis.labelsOutside ? 0 : 1;
            } else if (c.side == kOutside) {
                EXPECT_TRUE(axis.labelsOutside);
            }

            // The bodies of the columns and bars, drawn past the line where
            // the data is negative.
            std::vector<SceneDrawn> drawn;
            zbCollectDrawn(chart->scene->root, FGMatrix(), 0, drawn);
            std::vector<FGRect> bodies;
            int past = 0;
            for (SceneDrawn const& d : drawn) {
                if (d.tag != 41 || !d.text.empty())
                    continue;
                FGRect box(int32_t(d.quad.x[0]), int32_t(d.quad.x[2]), int32_t(d.quad.y[0]), int32_t(d.quad.y[2]));
                bodies.push_back(box);
                past += axis.pastLine(crossing, bars ? box.xmin : box.ymax) > 0 ? 1 : 0;
            }
            delete chart;
            if (c.style != "column" && c.style != "bar")
                continue;
            EXPECT_EQ(int(bodies.size()), c.values);
            EXPECT_EQ(past, c.negative);

            // Every pixel inside a body, three pixels in from its border,
            // in rsvg-convert's drawing: the body's fill, no glyph.
            std::vector<std::pair<int, int> > inside;
            for (FGRect const& b : bodies) {
                for (int y = b.ymin / 20 + 3; y <= b.ymax / 20 - 3; ++y) {
                    for (int x = b.xmin / 20 + 3; x <= b.xmax / 20 - 3; ++x)
                        inside.push_back({x, y});
                }
            }
            ASSERT_FALSE(inside.empty());
            drawnNames.push_back(c.style + " " + std::to_string(size.width) + "x" + std::to_string(size.height)
                                 + (c.options.empty() ? "" : " " + c.options[0]));
            drawnCharts.push_back({work.read("chart.svg"), inside, false});
        }
    }
    EXPECT_EQ(beside, 6) << "charts whose names stand beside a free line";
    // rsvg-convert's drawings of the columns and bars, in one run.
    std::vector<SvgChecked> const checked = svgCheckAll(drawnCharts);
    ASSERT_EQ(checked.size(), drawnCharts.size());
    for (size_t k = 0; k < checked.size(); ++k) {
        SCOPED_TRACE(drawnNames[k]);
        std::vector<std::pair<int, int> > const& inside = drawnCharts[k].pixels;
        ASSERT_EQ(checked[k].problems, "ok");
        ASSERT_EQ(checked[k].pixels.size(), inside.size());
        std::string dark = pixelsPicked(checked[k], inside, [](std::string const& text) {
            unsigned long rgba = std::stoul(text, nullptr, 16);
            return ((rgba >> 24) & 255) < 96 && ((rgba >> 16) & 255) < 96 && ((rgba >> 8) & 255) < 96;
        });
        EXPECT_EQ(dark, "") << "dark pixels inside the bodies";
    }
}


// --- Names of every length at every count -----------------------------------

// count names of 20 to 60 characters, told apart by their number, drawn
// from random: the data of one chart of kind (stock: four price lines, the
// others one series), with a negative value among them where signedValues.
std::string namesData(std::mt19937& random, int count, std::string const& kind, bool signedValues,
                      std::vector<std::string>* names)
{
    std::string const words = "Northern Europe and Scandinavia with the islands of the North Sea Southern Europe "
                              "and the Balkan peninsula North America including Canada and Greenland ";
    std::uniform_int_distribution<int> length(20, 60);
    std::uniform_int_distribution<size_t> start(0, words.size() / 2);
    std::string out = "Region";
    names->clear();
    for (int i = 0; i < count; ++i) {
        std::string name = "Area " + std::to_string(i + 1) + " " + words.substr(start(random));
        name.resize(size_t(length(random)));
        if (name.back() == ' ')
            name.back() = 's';
        names->push_back(name);
        out += ";" + name;
    }
    std::vector<int> const profit = {120, 60, 140, 35, 90, 75, 20};
    auto value = [&](int i) {
        int v = profit[size_t(i) % profit.size()];
        return signedValues && i % 3 == 1 ? -v : v;
    };
    if (kind == "stock") {
        for (int shift : {0, 15, -15, 5}) {
            out += "\\nPrice";
            for (int i = 0; i < count; ++i)
                out += ";" + std::to_string(value(i) + shift);
        }
        return out;
    }
    out += "\\nProfit";
    for (int i = 0; i < count; ++i)
        out += ";" + std::to_string(value(i));
    return out;
}

// The names a chart shows on its primary category axis: how many show
// whole, cut with the ellipsis, or not at all, and what else is wrong with
// them: a text that is no name, a name drawn below 6 pixels or outside the
// chart.
struct NamesShown {
    int whole = 0;
    int cut = 0;
    int missing = 0;
    std::string faults;
};

NamesShown namesShown(FCChartArea& chart, std::vector<std::string> const& names, int width, int height)
{
    NamesShown shown;
    FCPlotArea& area = *chart.plotArea;
    FCAxis const& axis = area.hAxis1.categoryAxis ? static_cast<FCAxis const&>(area.hAxis1) : area.vAxis1;
    int32_t nameTag = (axis.horizontal ? 23 : 21) + (axis.primary ? 0 : 1);
    std::vector<SceneText> texts;
    collectTexts(chart.scene->root, FGMatrix(), 0, texts);
    std::vector<bool> seen(names.size(), false);
    FGRect const whole(0, width * 20 - 1, 0, height * 20 - 1);
    for (SceneText const& t : texts) {
        if (t.tag != nameTag)
            continue;
        bool known = false;
        for (size_t i = 0; i < names.size() && !known; ++i) {
            std::wstring name(names[i].begin(), names[i].end());
            if (!seen[i] && wholeOrCut(t.text, name)) {
                known = seen[i] = true;
                ++(t.text == name ? shown.whole : shown.cut);
            }
        }
        if (!known)
            shown.faults += "\"" + narrow(t.text) + "\" is no name; ";
        if (t.size < kLeastSize)
            shown.faults += "\"" + narrow(t.text) + "\" drawn at " + std::to_string(t.size) + " twips; ";
        if (t.box.xmin < whole.xmin || t.box.xmax > whole.xmax || t.box.ymin < whole.ymin || t.box.ymax > whole.ymax)
            shown.faults += "\"" + narrow(t.text) + "\" " + boxText(t.box) + " leaves the chart; ";
    }
    for (bool s : seen)
        shown.missing += s ? 0 : 1;
    return shown;
}

// Where the plot leaves room empty beside it: the axis texts left of the
// plot (the value axis' labels, the names reaching past its end, the axis
// title) start further right of the plot area's left edge than a
// fiftieth of the chart's width, or those below it end further above its
// bottom edge than a fiftieth of its height; "" where it does not.
std::string emptyBeside(FCChartArea& chart, int width, int height)
{
    FCPlotArea const& area = *chart.plotArea;
    std::vector<SceneText> texts;
    collectTexts(chart.scene->root, FGMatrix(), 0, texts);
    double leftmost = area.inner.xmin;
    double lowest = area.inner.ymax;
    for (SceneText const& t : texts) {
        // The axes' labels and titles.
        if (t.tag < 17 || t.tag > 24)
            continue;
        for (int k = 0; k < 4; ++k) {
            leftmost = t.quad.x[k] < leftmost ? t.quad.x[k] : leftmost;
            lowest = t.quad.y[k] > lowest ? t.quad.y[k] : lowest;
        }
    }
    std::string out;
    if (leftmost - area.left > width * 20 / 50)
        out += "the texts left of the plot start " + std::to_string(int(leftmost - area.left)) + " twips in; ";
    if (area.bottom - lowest > height * 20 / 50)
        out += "the texts below the plot end " + std::to_string(int(area.bottom - lowest)) + " twips short; ";
    return out;
}

// The dark pixels of a chart's picture (RGB rows, top first) in the band
// below the plot (and its ticks), out of the legend, that lie in no axis
// text's box grown by a pixel: the
// names, slanted or not, are drawn where the scene has them; "" where none
// does.
std::string inkAwayFromTexts(FCChartArea& chart, std::vector<uint8_t> const& rgb, int width, int height)
{
    FCPlotArea const& area = *chart.plotArea;
    std::vector<SceneText> texts;
    collectTexts(chart.scene->root, FGMatrix(), 0, texts);
    // A point in pixels inside the turned box of a text (its quad grown by
    // a pixel across each side).
    auto inText = [&](double x, double y) {
        for (SceneText const& t : texts) {
            if (t.tag < 17 || t.tag > 24)
                continue;
            SceneQuad const& q = t.quad;
            bool inside = true;
            for (int i = 0; i < 4 && inside; ++i) {
                int j = (i + 1) % 4;
                double ex = q.x[j] - q.x[i], ey = q.y[j] - q.y[i];
                double length = std::sqrt(ex * ex + ey * ey);
                // The quads run clockwise on the screen: inside is right.
                double side = (ex * (y * 20 - q.y[i]) - ey * (x * 20 - q.x[i])) / (length > 0 ? length : 1);
                inside = side >= -20 - 1;
            }
            if (inside)
                return true;
        }
        return false;
    };
    // The legend may reach down beside the band.
    FCLegend const& legend = *chart.legend;
    auto inLegend = [&](int x, int y) {
        return legend.visible && x * 20 >= legend.left - 20 && x * 20 <= legend.right + 20
               && y * 20 >= legend.top - 20 && y * 20 <= legend.bottom + 20;
    };
    std::string out;
    // Below the ticks of an axis at the plot's edge.
    int from = area.inner.ymax / 20 + 5;
    for (int y = from; y < height - 2; ++y) {
        for (int x = 2; x < width - 2; ++x) {
            uint8_t const* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            if (p[0] < 96 && p[1] < 96 && p[2] < 96 && !inLegend(x, y) && !inText(x + 0.5, y + 0.5)
                && out.size() < 200)
                out += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    return out;
}

// Names of 20 to 60 characters, 3 to 12 of them, on every kind that lays
// its categories along an axis, at three sizes, beside positive or signed
// values: every name shows whole (level, in two rows, slanted or upright,
// as the room has it: slanting shows each of them whole at these counts
// and sizes), no name's box meets another's, a value label's or a shape of
// the plots, every name stands inside the chart at 6 pixels or more, and
// the plot keeps its share.
TEST_F(LongNames, NamesOfTwentyToSixtyCharactersShowWhole)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::mt19937 random(105);
    std::vector<std::string> const kinds = {"column", "line", "area", "combination", "stock", "bar",
                                            "column-stacked"};
    struct Size {
        int width; // pixels
        int height;
    };
    std::vector<Size> const sizes = {{640, 480}, {1000, 600}, {1600, 1000}};
    // The SVG documents drawn 320 pixels wide on a margin of 8 empty
    // pixels, the ring of pixels around the chart.
    int const margin = 8;
    std::vector<std::pair<int, int> > ring;
    for (int y = 0; y < 240 + 2 * margin; ++y) {
        for (int x = 0; x < 320 + 2 * margin; ++x) {
            // The chart's frame is drawn on its edge, half outside: the
            // pixels next to the chart are left out.
            if (x < margin - 1 || y < margin - 1 || x >= 320 + margin + 1 || y >= 240 + margin + 1)
                ring.push_back({x, y});
        }
    }
    std::vector<std::string> caseNames;
    std::vector<SvgToCheck> framedCharts;
    size_t kind = 0;
    for (int count = 3; count <= 12; ++count) {
        for (Size const& size : sizes) {
            for (bool signedValues : {false, true}) {
                for (int twice = 0; twice < 2; ++twice) {
                    std::string const& style = kinds[kind++ % kinds.size()];
                    std::vector<std::string> names;
                    std::string data = namesData(random, count, style, signedValues, &names);
                    std::string name = style + " " + std::to_string(count) + " names at "
                                       + std::to_string(size.width) + "x" + std::to_string(size.height)
                                       + (signedValues ? ", signed" : "");
                    SCOPED_TRACE(name);
                    FCData chartData;
                    FCChartArea* chart = makeChart(home,
                                                   {"--width", std::to_string(size.width), "--height",
                                                    std::to_string(size.height), "--animate", "false", "-s",
                                                    kSamples + style + ".kcs", "-n", data},
                                                   work.file("chart.svg"), chartData);
                    ASSERT_NE(chart, nullptr);
                    NamesShown shown = namesShown(*chart, names, size.width, size.height);
                    EXPECT_EQ(shown.whole, count) << shown.cut << " cut, " << shown.missing << " missing";
                    EXPECT_EQ(shown.faults, "");
                    int drawn = 0;
                    EXPECT_EQ(zbNamesCrossing(*chart, &drawn), "");
                    FGRect const& plot = chart->plotArea->inner;
                    EXPECT_GE((int64_t(plot.xmax) - plot.xmin + 1) * 3, size.width * 20);
                    EXPECT_GE((int64_t(plot.ymax) - plot.ymin + 1) * 3, size.height * 20);
                    if (!chart->plotArea->vAxis1.categoryAxis) {
                        EXPECT_EQ(emptyBeside(*chart, size.width, size.height), "");
                    }
                    if (size.width == 640 && (count == 5 || count == 12)) {
                        // Drawn: rsvg-convert's drawing of the SVG document
                        // leaves the margin around the chart empty, and the
                        // picture's dark pixels below the plot lie in the
                        // texts' boxes.
                        std::string framed = onMargin(work.read("chart.svg"), size.width, size.height, margin, 0.5);
                        ASSERT_NE(framed, "");
                        caseNames.push_back(name);
                        framedCharts.push_back({framed, ring, false});
                        delete chart;
                        chart = makeChart(home,
                                          {"--width", std::to_string(size.width), "--height",
                                           std::to_string(size.height), "--animate", "false", "-s",
                                           kSamples + style + ".kcs", "-n", data},
                                          work.file("chart.png"), chartData);
                        ASSERT_NE(chart, nullptr);
                        std::string png = work.read("chart.png");
                        std::vector<uint8_t> rgb;
                        int width = 0, height = 0;
                        ASSERT_TRUE(libpngRead(std::vector<uint8_t>(png.begin(), png.end()), PNG_FORMAT_RGB, &rgb,
                                               &width, &height));
                        ASSERT_EQ(width, size.width);
                        EXPECT_EQ(inkAwayFromTexts(*chart, rgb, width, height), "") << "ink away from the texts";
                    }
                    delete chart;
                }
            }
        }
    }
    std::vector<SvgChecked> checked = svgCheckAll(framedCharts);
    for (size_t k = 0; k < checked.size(); ++k) {
        SCOPED_TRACE(caseNames[k]);
        EXPECT_EQ(checked[k].problems, "ok");
        ASSERT_EQ(checked[k].pixels.size(), ring.size());
        std::string drawn;
        for (size_t i = 0; i < ring.size(); ++i) {
            if (checked[k].pixels[i].substr(6) != "00" && drawn.size() < 200)
                drawn += " (" + std::to_string(ring[i].first) + ", " + std::to_string(ring[i].second) + ")";
        }
        EXPECT_EQ(drawn, "") << "drawn outside the chart";
    }
    EXPECT_FALSE(checked.empty());
}

} // namespace
