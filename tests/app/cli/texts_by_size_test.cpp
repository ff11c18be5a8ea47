// Texts swept over chart sizes. The same category names in the same chart
// kind, drawn at every size from 240 x 180 to 1600 x 1000 pixels, are laid
// out by one rule; titles of every length in every slot and alignment keep
// to their room. Each chart is made as the command line makes it and its
// finished scene is read: every name's text, size as drawn (its matrices'
// scale included), angle and glyph box, and the glyph boxes of every other
// text; where the chart is written as an SVG document, the document's
// transforms of every form are read for each name's glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/cli/name_crossings.h"
#include "app/cli/program_fixtures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/title.h"
#include "chart/layout/title_style.h"
#include "chart/styles/axis_style.h"
#include "export/svg/svg_check.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/temp_dir.h"

namespace {

constexpr wchar_t kEllipsis = 0x2026;
constexpr int32_t kLeastSize = 120; // 6 pixels, twips

// The data of a chart of names, with two series of positive values.
std::string tableOf(std::vector<std::string> const& names)
{
    std::string out = "Region";
    std::string first = "\\nProfit";
    std::string second = "\\nCosts";
    for (size_t i = 0; i < names.size(); ++i) {
        out += ";" + names[i];
        first += ";" + std::to_string(20 + 37 * i % 100);
        second += ";" + std::to_string(15 + 23 * i % 80);
    }
    return out + first + second;
}

// count names of 20 to 60 characters drawn from random, told apart by
// their number.
std::vector<std::string> randomNames(std::mt19937& random, int count)
{
    std::string const words = "Northern Europe and Scandinavia with the islands of the North Sea Southern Europe "
                              "and the Balkan peninsula North America including Canada and Greenland ";
    std::uniform_int_distribution<int> length(20, 60);
    std::uniform_int_distribution<size_t> start(0, words.size() / 2);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = "Area " + std::to_string(i + 1) + " " + words.substr(start(random));
        name.resize(size_t(length(random)));
        if (name.back() == ' ')
            name.back() = 's';
        names.push_back(name);
    }
    return names;
}

// Whether a text of the tag is one of the chart's texts: the title (5),
// the subtitle (6), the legend (7), an axis title (17 to 20) or an axis
// label (21 to 24), not a label of the plots' values.
bool isChartText(int32_t tag)
{
    return tag == 5 || tag == 6 || tag == 7 || (tag >= 17 && tag <= 24);
}

// The names as one chart shows them.
struct Shown {
    std::vector<bool> whole; // per name: shown whole
    int32_t size = 0;        // the least size a name is drawn at, twips (0 for none drawn)
    int32_t styleSize = 0;   // the names' own size at this chart size, twips
    int rank = 0;            // the way they stand: 0 one row, 1 two rows, 2 slanted, 3 upright
    double angle = 0;        // the steepest name, degrees
    std::string faults;      // what is wrong with the chart's texts
};

std::string narrow(std::wstring const& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c == kEllipsis ? std::string("...") : c < 128 ? std::string(1, char(c)) : std::string("?");
    return out;
}

// Whether shown is a start of whole ended by the ellipsis.
bool cutFrom(std::wstring const& shown, std::wstring const& whole)
{
    return shown.size() >= 1 && shown.back() == kEllipsis && shown.size() - 1 <= whole.size()
           && whole.compare(0, shown.size() - 1, shown, 0, shown.size() - 1) == 0;
}

// The advance of a space in the font of the first text under node of
// the tag (the nearest tagged node), in 1/1024 of its size; 0 for none.
double spaceAdvance(FGNode* node, int32_t tag, int32_t within)
{
    if (!node)
        return 0;
    within = node->tag != 0 ? node->tag : within;
    FGChar* content = node->getContent();
    if (within == tag && content && content->kind == FGChar::kText) {
        FGText* text = static_cast<FGText*>(content);
        for (int i = 0; i < text->elements.count; ++i) {
            FGFont* font = text->elements.data[i]->font;
            FGFont::Glyph* space = font ? font->findGlyph(' ') : nullptr;
            if (space)
                return space->advance;
        }
    }
    for (int i = 0; i < node->children.count; ++i) {
        double advance = spaceAdvance(node->children.data[i], tag, within);
        if (advance > 0)
            return advance;
    }
    return 0;
}

// The names of the chart's category axis, each one's text whole or cut
// and never drawn twice, at 6 pixels or more; no chart text's glyphs
// crossing another's; level names of a row a space apart.
Shown shownNames(FCChartArea& chart, std::vector<std::string> const& names)
{
    Shown shown;
    shown.whole.assign(names.size(), false);
    FCPlotArea& area = *chart.plotArea;
    FCAxis const& axis = area.hAxis1.categoryAxis ? static_cast<FCAxis const&>(area.hAxis1) : area.vAxis1;
    int32_t nameTag = axis.horizontal ? 23 : 21;
    shown.styleSize = axis.style->labelFont.size;
    std::vector<SceneDrawn> drawn;
    zbCollectDrawn(chart.scene->root, FGMatrix(), 0, drawn);
    std::vector<SceneDrawn> texts;
    for (SceneDrawn const& d : drawn) {
        if (!d.text.empty() && isChartText(d.tag))
            texts.push_back(d);
    }
    std::vector<bool> seen(names.size(), false);
    shown.size = INT32_MAX;
    std::vector<SceneDrawn const*> level;
    for (SceneDrawn const& t : texts) {
        if (t.tag != nameTag)
            continue;
        bool known = false;
        for (size_t i = 0; i < names.size() && !known; ++i) {
            std::wstring name(names[i].begin(), names[i].end());
            if (!seen[i] && (t.text == name || cutFrom(t.text, name))) {
                known = seen[i] = true;
                shown.whole[i] = t.text == name;
            }
        }
        if (!known)
            shown.faults += "\"" + narrow(t.text) + "\" is no name; ";
        // The least size a name shrinks to: 6 pixels, or its own size
        // where that is smaller.
        if (t.size < std::min(kLeastSize, shown.styleSize))
            shown.faults += "\"" + narrow(t.text) + "\" drawn at " + std::to_string(t.size) + " twips; ";
        shown.size = t.size < shown.size ? t.size : shown.size;
        double a = std::fabs(t.angle);
        shown.angle = a > shown.angle ? a : shown.angle;
        if (a < 0.5)
            level.push_back(&t);
    }
    if (shown.size == INT32_MAX)
        shown.size = 0;
    // Level names of which two share no row stand in two rows.
    auto oneRow = [](SceneDrawn const* a, SceneDrawn const* b) {
        return a->quad.y[0] < b->quad.y[2] && b->quad.y[0] < a->quad.y[2];
    };
    if (axis.horizontal && shown.angle > 89.5) {
        shown.rank = 3;
    } else if (axis.horizontal && shown.angle > 0.5) {
        shown.rank = 2;
    } else if (axis.horizontal) {
        for (SceneDrawn const* a : level) {
            for (SceneDrawn const* b : level)
                shown.rank = oneRow(a, b) ? shown.rank : 1;
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (zbQuadsMeet(texts[i].quad, texts[j].quad))
                shown.faults += "\"" + narrow(texts[i].text) + "\" " + zbQuadText(texts[i].quad) + " crosses \""
                                + narrow(texts[j].text) + "\" " + zbQuadText(texts[j].quad) + "; ";
        }
    }
    // Level names side by side: at least a space of their size apart.
    double advance = spaceAdvance(chart.scene->root, nameTag, 0);
    if (axis.horizontal) {
        for (SceneDrawn const* a : level) {
            for (SceneDrawn const* b : level) {
                bool row = oneRow(a, b);
                double gap = b->quad.x[0] - a->quad.x[1];
                double space = double(a->size) * advance / 1024.0;
                if (a != b && row && gap >= 0 && gap < space)
                    shown.faults += "\"" + narrow(a->text) + "\" and \"" + narrow(b->text) + "\" " + std::to_string(gap)
                                    + " twips apart; ";
            }
        }
    }
    return shown;
}

// How the names stand, for messages.
std::string wayOf(Shown const& shown)
{
    static char const* const ways[] = {"one row", "two rows", "slanted", "upright"};
    int whole = 0;
    for (bool w : shown.whole)
        whole += w;
    return std::to_string(whole) + " whole, " + ways[shown.rank] + " " + std::to_string(int(shown.angle + 0.5))
           + " deg, " + std::to_string(shown.size) + " of " + std::to_string(shown.styleSize) + " twips";
}

class NamesBySize : public ProgramFontsTest {};

// The five long names, 3, 8, 12 and 30 names of 20 to 60 characters and a
// name of 60 characters among short ones, in column, bar, line, area,
// stacked column, combination and stock charts at fourteen sizes from
// 320 x 240 to 1600 x 1000 (some growing one side only): no chart text's
// glyphs cross another's, no name is drawn below its least size, level
// names of a row stand a space apart; a larger chart (neither side
// smaller) draws no name smaller, in no later way at the names' own size,
// and shows whole every name a smaller one does; from 640 x 480 up every
// name shows whole, and the five names from 800 x 600 up at their own
// size, in one row, two rows or slanted.
TEST_F(NamesBySize, OneRuleAtEverySize)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    struct Size {
        int width; // pixels
        int height;
    };
    std::vector<Size> const sizes = {{320, 240},  {400, 300},  {480, 360}, {560, 420},  {640, 480},
                                     {720, 540},  {800, 600},  {900, 600}, {1000, 600}, {1000, 700},
                                     {1100, 800}, {1200, 900}, {1400, 900}, {1600, 1000}};
    struct Names {
        std::string what;
        std::vector<std::string> names;
    };
    std::mt19937 random(110);
    std::vector<Names> const sets = {
        {"the five names",
         {"Northern Europe and Scandinavia", "Southern Europe and the Balkan peninsula",
          "North America including Canada and Greenland", "South America and the Caribbean islands",
          "Australia and New Zealand with the Pacific islands of Oceania"}},
        {"3 names", randomNames(random, 3)},
        {"8 names", randomNames(random, 8)},
        {"12 names", randomNames(random, 12)},
        {"30 names", randomNames(random, 30)},
        {"a long name among short ones",
         {"North", "South", "The northern islands and the coasts of the sea with the fjord", "East", "West",
          "Centre"}},
    };
    for (Names const& set : sets) {
        for (std::string style : {"column", "bar", "line", "area", "column-stacked", "combination", "stock"}) {
            std::vector<Shown> all;
            for (Size const& size : sizes) {
                std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
                SCOPED_TRACE(set.what + " in " + style + " at " + at);
                FCData data;
                FCChartArea* area = zbBuildCommandLineScene(
                    home.path(),
                    {"-s", KLV_SOURCE_DIR "/samples/" + style + ".kcs", "--width", std::to_string(size.width),
                     "--height", std::to_string(size.height), "-t", "Regions", "-n", tableOf(set.names)},
                    data);
                ASSERT_NE(area, nullptr);
                Shown shown = shownNames(*area, set.names);
                delete area;
                EXPECT_EQ(shown.faults, "");
                bool atLeast640 = size.width >= 640 && size.height >= 480;
                for (size_t k = 0; k < set.names.size(); ++k)
                    EXPECT_TRUE(!atLeast640 || shown.whole[k]) << "\"" << set.names[k] << "\" " << wayOf(shown);
                if (set.what == "the five names" && size.width >= 800 && size.height >= 600) {
                    EXPECT_EQ(shown.size, shown.styleSize) << wayOf(shown);
                    EXPECT_LE(shown.rank, 2) << wayOf(shown);
                }
                all.push_back(shown);
            }
            // Every smaller chart against every larger one.
            for (size_t i = 0; i < sizes.size(); ++i) {
                for (size_t j = 0; j < sizes.size(); ++j) {
                    if (i == j || sizes[j].width < sizes[i].width || sizes[j].height < sizes[i].height)
                        continue;
                    Shown const& small = all[i];
                    Shown const& large = all[j];
                    std::string pair = set.what + " in " + style + ": " + std::to_string(sizes[i].width) + "x"
                                       + std::to_string(sizes[i].height) + " " + wayOf(small) + "; "
                                       + std::to_string(sizes[j].width) + "x" + std::to_string(sizes[j].height) + " "
                                       + wayOf(large);
                    EXPECT_GE(large.size, small.size) << pair;
                    // Names of the same own size, both at it: no later way
                    // and no steeper slant. (The names' own size grows with
                    // the chart's smaller side: larger names may take a
                    // later way at their size.)
                    if (small.styleSize == large.styleSize && small.size == small.styleSize
                        && large.size == large.styleSize) {
                        EXPECT_LE(large.rank, small.rank) << pair;
                        if (large.rank == 2 && small.rank == 2) {
                            EXPECT_LE(large.angle, small.angle + 0.5) << pair;
                        }
                    }
                    for (size_t k = 0; k < set.names.size(); ++k)
                        EXPECT_TRUE(!small.whole[k] || large.whole[k]) << pair;
                }
            }
        }
    }
}

// count names of 10 to 70 letters, digits and underscores without a space,
// drawn from random, each starting with its number: the codes and joined
// words a spreadsheet's or a database's column holds.
std::vector<std::string> unbrokenNames(std::mt19937& random, int count)
{
    std::string const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    std::uniform_int_distribution<int> length(10, 70);
    std::uniform_int_distribution<size_t> letter(0, letters.size() - 1);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = "N" + std::to_string(i + 1);
        size_t wanted = size_t(length(random));
        while (name.size() < wanted)
            name += letters[letter(random)];
        names.push_back(name);
    }
    return names;
}

// The data of a stock chart of names: four price series, open, high, low
// and close.
std::string pricesOf(std::vector<std::string> const& names)
{
    std::string out = "Region";
    std::string rows[4] = {"\\nOpen", "\\nHigh", "\\nLow", "\\nClose"};
    int const shift[4] = {0, 15, -15, 5};
    for (size_t i = 0; i < names.size(); ++i) {
        out += ";" + names[i];
        for (int k = 0; k < 4; ++k)
            rows[k] += ";" + std::to_string(40 + 37 * i % 100 + shift[k]);
    }
    return out + rows[0] + rows[1] + rows[2] + rows[3];
}

// The transform each name text's first drawn glyph is drawn with, in the
// SVG document's pixels (20 twips each) as the SVG writer composes it: the
// nodes' matrices as they stand once every entrance is over, the text's
// own, then the glyph's em square (1024 units) scaled to its size at its
// pen, for every name text under root. nameTag: the tag of the names'
// nodes (the nearest tagged node).
void nameGlyphs(FGNode* root, int32_t nameTag, std::vector<std::pair<std::wstring, FGMatrix> >& out)
{
    zbVisitDrawn(root, FGMatrix(), 0, [&](FGNode* node, FGMatrix const& m, int32_t tag) {
        FGChar* content = node->getContent();
        if (tag == nameTag && content && content->kind == FGChar::kText) {
            FGText* text = static_cast<FGText*>(content);
            FGMatrix t = FGMatrix::compose(FGMatrix(0.05f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f),
                                           FGMatrix::compose(m, text->matrix));
            for (int i = 0; i < text->elements.count; ++i) {
                FGText::Element const& e = *text->elements.data[i];
                float scale = float(e.size) / 1024.0f;
                for (FGText::GlyphWalk walk(e); walk.next();) {
                    if (!walk.glyph || !walk.glyph->outline || walk.glyph->outline->edges.count == 0)
                        continue;
                    FGMatrix em(scale, scale, 0.0f, 0.0f, float(walk.pen), float(e.y));
                    out.push_back({zbWide(e.text), FGMatrix::compose(t, em)});
                    break;
                }
            }
        }
    });
}

// The glyphs of glyphs the document's marks do not draw as given: at the
// place, the size and the angle (the same transform within what the
// writer's printed numbers keep); "" where it draws every one so.
std::string glyphsNotDrawn(std::vector<std::pair<std::wstring, FGMatrix> > const& glyphs,
                           std::vector<SvgMark> const& marks)
{
    std::string out;
    for (auto const& g : glyphs) {
        FGMatrix const& m = g.second;
        double size = 1024.0 * std::sqrt(std::fabs(double(m.a) * m.d - double(m.b) * m.c));
        bool found = false;
        for (SvgMark const& k : marks) {
            double linear = std::fabs(k.a - m.a) + std::fabs(k.b - m.b) + std::fabs(k.c - m.c) + std::fabs(k.d - m.d);
            if (linear <= 1e-4 * size / 1024.0 && std::fabs(k.e - m.tx) <= 0.05 && std::fabs(k.f - m.ty) <= 0.05) {
                found = true;
                break;
            }
        }
        if (!found && out.size() < 400)
            out += "\"" + narrow(g.first).substr(0, 20) + "\" at " + std::to_string(size) + " px; ";
    }
    return out;
}

// Long names without spaces, 20 and 40 of them (31 in a line chart, whose
// axis names every second), in every kind that names categories, at sizes
// from 240 x 180 to 800 x 600 growing both ways and one side only, and 12
// in a bar chart 1200 pixels wide from 600 to 1200 high in steps of 25:
// the SVG document draws the names where, as large and at the angle the
// scene has them (read from every transform it writes); no chart text's
// glyphs cross another's; every name drawn is whole or cut, at its least
// size or more. A chart no smaller either way shows no fewer names, draws
// them no smaller, and cuts none that the smaller one shows whole (where
// the smaller one's names have an own size of 6 pixels or more: below it
// they keep their own size, never made smaller). From 480 x 360 up every
// name shows whole (beside the bars of a bar chart, from 640 x 480), and
// every second of the 31 names.
TEST_F(NamesBySize, LongNamesAtEverySize)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    struct Size {
        int width; // pixels
        int height;
    };
    // Both sides growing, the width kept at 480, the height kept at 360.
    std::vector<Size> const sizes = {{240, 180}, {320, 240}, {400, 300}, {480, 360}, {480, 400}, {512, 384},
                                     {640, 480}, {800, 600}, {480, 300}, {480, 480}, {480, 600}, {320, 360},
                                     {400, 360}, {560, 360}, {640, 360}, {800, 360}};
    std::vector<Size> taller;
    for (int height = 600; height <= 1200; height += 25)
        taller.push_back({1200, height});
    std::mt19937 random(116);
    struct Sweep {
        std::string what;
        std::vector<std::string> names;
        std::vector<std::string> kinds;
        std::vector<Size> const* sizes;
    };
    std::vector<std::string> const all = {"column", "line",        "area", "column-stacked", "column-percent",
                                          "combination", "stock", "bar",  "bar-stacked"};
    std::vector<Sweep> const sweeps = {
        {"20 names", unbrokenNames(random, 20), all, &sizes},
        {"40 names", unbrokenNames(random, 40), {"column", "line", "bar"}, &sizes},
        {"31 names", unbrokenNames(random, 31), {"line"}, &sizes},
        {"12 names", unbrokenNames(random, 12), {"bar"}, &taller},
    };
    struct Chart {
        std::string name;
        std::vector<std::pair<std::wstring, FGMatrix> > glyphs;
    };
    std::vector<Chart> charts;
    std::vector<SvgToCheck> documents;
    for (Sweep const& sweep : sweeps) {
        for (std::string const& kind : sweep.kinds) {
            std::vector<Shown> shown;
            std::vector<int> drawn;
            std::vector<int32_t> own;
            std::vector<Size> const& at = *sweep.sizes;
            bool bars = kind.compare(0, 3, "bar") == 0;
            for (Size const& size : at) {
                std::string name = sweep.what + " in " + kind + " at " + std::to_string(size.width) + "x"
                                   + std::to_string(size.height);
                SCOPED_TRACE(name);
                FCData data;
                FCChartArea* area = zbMakeCommandLineChart(
                    home.path(),
                    {"-s", KLV_SOURCE_DIR "/samples/" + kind + ".kcs", "--width", std::to_string(size.width),
                     "--height", std::to_string(size.height), "--animate", "false", "-n",
                     kind == "stock" ? pricesOf(sweep.names) : tableOf(sweep.names)},
                    work.file("chart.svg"), data);
                ASSERT_NE(area, nullptr);
                shown.push_back(shownNames(*area, sweep.names));
                EXPECT_EQ(shown.back().faults, "");
                FCPlotArea& plots = *area->plotArea;
                FCAxis const& axis =
                    plots.hAxis1.categoryAxis ? static_cast<FCAxis const&>(plots.hAxis1) : plots.vAxis1;
                own.push_back(axis.style->labelFont.size);
                int count = 0;
                for (int i = 0; i < axis.labels.count; ++i)
                    count += axis.labels.data[i]->hidden ? 0 : 1;
                drawn.push_back(count);
                int whole = 0;
                for (bool w : shown.back().whole)
                    whole += w ? 1 : 0;
                bool large = size.width >= (bars ? 640 : 480) && size.height >= (bars ? 480 : 360);
                if (large && sweep.what != "31 names") {
                    EXPECT_EQ(whole, count) << wayOf(shown.back());
                }
                if (sweep.what == "31 names" && size.width >= 480 && size.height >= 360) {
                    EXPECT_EQ(count, 16) << wayOf(shown.back());
                    EXPECT_EQ(whole, 16) << wayOf(shown.back());
                }
                charts.push_back({name, {}});
                nameGlyphs(area->scene->root, axis.horizontal ? 23 : 21, charts.back().glyphs);
                EXPECT_EQ(int(charts.back().glyphs.size()), count);
                documents.push_back({work.read("chart.svg"), {}, false, true});
                delete area;
            }
            // Every smaller chart against every larger one.
            for (size_t i = 0; i < at.size(); ++i) {
                for (size_t j = 0; j < at.size(); ++j) {
                    if (i == j || at[j].width < at[i].width || at[j].height < at[i].height)
                        continue;
                    std::string pair = sweep.what + " in " + kind + ": " + std::to_string(at[i].width) + "x"
                                       + std::to_string(at[i].height) + " " + wayOf(shown[i]) + ", "
                                       + std::to_string(drawn[i]) + " shown; " + std::to_string(at[j].width) + "x"
                                       + std::to_string(at[j].height) + " " + wayOf(shown[j]) + ", "
                                       + std::to_string(drawn[j]) + " shown";
                    EXPECT_GE(shown[j].size, shown[i].size) << pair;
                    EXPECT_GE(drawn[j], drawn[i]) << pair;
                    if (own[i] < kLeastSize)
                        continue;
                    for (size_t k = 0; k < sweep.names.size(); ++k)
                        EXPECT_TRUE(!shown[i].whole[k] || shown[j].whole[k]) << pair;
                }
            }
        }
    }
    std::vector<SvgChecked> checked = svgCheckAll(documents);
    ASSERT_EQ(checked.size(), charts.size());
    for (size_t k = 0; k < checked.size(); ++k) {
        SCOPED_TRACE(charts[k].name);
        EXPECT_EQ(checked[k].problems, "ok");
        EXPECT_EQ(glyphsNotDrawn(charts[k].glyphs, checked[k].marks), "");
    }
}

class TitlesBySize : public ProgramFontsTest {};

// A title, a subtitle and both axis titles of 100 and 1,000 characters at
// once, in the column and bar charts with the title block aligned left,
// centred and right, from 160 x 120 to 1600 x 1000 pixels, and of
// 1,000,000 characters in the column chart at 640 x 480:
// no text's glyphs cross another's, and each axis title lies along the
// side of the plot it names, ending in the ellipsis where it is cut.
TEST_F(TitlesBySize, LongTitlesCrossNoText)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string const words = "Sales of the northern region in thousands of units, adjusted for returns and the "
                              "seasonal effects ";
    for (std::string style : {"column", "bar"}) {
        for (TitleAlignment const& alignment : kTitleAlignments) {
            std::string file = zbAlignedStyle(work, KLV_SOURCE_DIR "/samples/" + style + ".kcs",
                                              style + "-" + alignment.name, alignment.code);
            ASSERT_FALSE(file.empty());
            for (size_t length : {size_t(100), size_t(1000), size_t(1000000)}) {
                // A million characters in one kind, at one size.
                if (length == 1000000 && style != "column")
                    continue;
                std::string text;
                while (text.size() < length)
                    text += words;
                text.resize(length);
                struct Size {
                    int width; // pixels
                    int height;
                };
                std::vector<Size> sizes = {{640, 480}};
                if (length < 1000000)
                    sizes = {{160, 120}, {320, 240}, {1000, 700}, {1600, 1000}};
                for (Size const& size : sizes) {
                    SCOPED_TRACE(style + ", " + alignment.name + ", " + std::to_string(length) + " characters at "
                                 + std::to_string(size.width) + "x" + std::to_string(size.height));
                    FCData data;
                    FCChartArea* area = zbBuildCommandLineScene(home.path(),
                                                                {"-s", file, "--width", std::to_string(size.width),
                                                                 "--height", std::to_string(size.height), "-t", text,
                                                                 "--subtitle", text, "--haxis-title", text,
                                                                 "--vaxis-title", text,
                                                                 KLV_SOURCE_DIR "/samples/sales.txt"},
                                                                data);
                    ASSERT_NE(area, nullptr);
                    FGRect const inner = area->plotArea->inner;
                    std::vector<SceneDrawn> drawn;
                    zbCollectDrawn(area->scene->root, FGMatrix(), 0, drawn);
                    delete area;
                    std::vector<SceneDrawn> texts;
                    std::wstring const whole(text.begin(), text.end());
                    for (SceneDrawn const& d : drawn) {
                        if (d.text.empty() || !isChartText(d.tag))
                            continue;
                        texts.push_back(d);
                        // The axis titles: 17 and 18 up the plot's left and
                        // right sides, 19 and 20 along its bottom and top.
                        if (d.tag < 17 || d.tag > 20)
                            continue;
                        EXPECT_TRUE(d.text == whole || cutFrom(d.text, whole)) << narrow(d.text);
                        for (int k = 0; k < 4; ++k) {
                            if (d.tag <= 18) {
                                EXPECT_GE(d.quad.y[k], inner.ymin - 1) << narrow(d.text);
                                EXPECT_LE(d.quad.y[k], inner.ymax + 1) << narrow(d.text);
                            } else {
                                EXPECT_GE(d.quad.x[k], inner.xmin - 1) << narrow(d.text);
                                EXPECT_LE(d.quad.x[k], inner.xmax + 1) << narrow(d.text);
                            }
                        }
                    }
                    std::string crossing;
                    for (size_t i = 0; i < texts.size(); ++i) {
                        for (size_t j = i + 1; j < texts.size(); ++j) {
                            if (zbQuadsMeet(texts[i].quad, texts[j].quad) && crossing.size() < 600)
                                crossing += "\"" + narrow(texts[i].text.substr(0, 30)) + "\" (" + std::to_string(texts[i].tag)
                                            + ") " + zbQuadText(texts[i].quad) + " crosses \""
                                            + narrow(texts[j].text.substr(0, 30)) + "\" (" + std::to_string(texts[j].tag)
                                            + ") " + zbQuadText(texts[j].quad) + "; ";
                        }
                    }
                    EXPECT_EQ(crossing, "");
                }
            }
        }
    }
}

} // namespace

