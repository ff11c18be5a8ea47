// Texts swept over chart sizes. The same category names in the same chart
// kind, drawn at every size from 320 x 240 to 1600 x 1000 pixels, are laid
// out by one rule; titles of every length in every slot and alignment keep
// to their room. Each chart is made as the command line makes it and its
// finished scene is read: every name's text, size, angle and glyph box,
// and the glyph boxes of every other text.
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
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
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
    struct Alignment {
        char const* name;
        int32_t code;
    } const alignments[] = {{"left", kFCTitleLeft}, {"centred", kFCTitleCentered}, {"right", kFCTitleRight}};
    std::string const words = "Sales of the northern region in thousands of units, adjusted for returns and the "
                              "seasonal effects ";
    for (std::string style : {"column", "bar"}) {
        for (Alignment const& alignment : alignments) {
            FCChartArea* styled = nullptr;
            std::string sample = KLV_SOURCE_DIR "/samples/" + style + ".kcs";
            ASSERT_EQ(fcGenLoadStyle(ZBStringW(sample.c_str()), ZBStringW(), &styled), 0);
            styled->title->style->alignment = alignment.code;
            std::string file = work.file(style + "-" + alignment.name + ".kcs");
            bool saved = fcSaveStyleFile(ZBStringW(file.c_str()), styled, nullptr, nullptr, nullptr, false, nullptr);
            delete styled;
            ASSERT_TRUE(saved);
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

