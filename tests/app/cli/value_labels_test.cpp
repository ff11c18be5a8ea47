// The value labels of the bundled label styles show their whole numbers:
// in the scene no glyph of one label lies under another label's backing or
// glyphs and no backing covers another series' marker, over the bundled
// samples and tables of close series of every size; in our picture, in
// pdftoppm's drawing of our PDF, in rsvg-convert's drawing of our SVG and
// in our player's last frame of our movie every glyph shows; and the
// movie's buttons show a label again where it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/series_style.h"
#include "app/cli/document_output.h"
#include "export/svg/svg_check.h"
#include "player/model/player_setup.h"
#include "program_fixtures.h"
#include "scene/button.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "scene_every_way.h"
#include "seen_labels.h"
#include "support/temp_dir.h"

namespace {

// The chart of the bundled style (a file of samples/) of width x height
// pixels drawn from data (the arguments that give it), its scene built as
// a picture (animation at its end) or as a movie (interactive, animated);
// null when it cannot be made.
FCChartArea* labelledChart(std::string const& style, int width, int height, std::vector<std::string> const& data,
                           bool movie, FCData& chartData)
{
    std::vector<std::string> args = {"-s",       KLV_SOURCE_DIR "/samples/" + style,
                                     "--width",  std::to_string(width),
                                     "--height", std::to_string(height),
                                     "-t",       "Sales by region"};
    args.insert(args.end(), data.begin(), data.end());
    return zbBuildCommandLineScene(std::string(), args, chartData, !movie, movie);
}

// A table of series that run close together: each value lies within a
// twentieth of the table's span of its category's base, the bases spread
// over a span of 1000 (or around zero, over a span of 100), one decimal.
std::string closeTable(std::mt19937& random, int series, int categories, bool aroundZero)
{
    double const span = aroundZero ? 100.0 : 1000.0;
    std::uniform_real_distribution<double> base(aroundZero ? -span / 2 : span / 10, aroundZero ? span / 2 : span);
    std::uniform_real_distribution<double> near(-span / 40, span / 40);
    std::vector<double> bases;
    std::string table = "Region";
    for (int j = 0; j < categories; ++j) {
        table += ";C" + std::to_string(j + 1);
        bases.push_back(base(random));
    }
    for (int s = 0; s < series; ++s) {
        table += "\\nS" + std::to_string(s + 1);
        for (double b : bases) {
            char value[32];
            snprintf(value, sizeof value, ";%.1f", b + near(random));
            table += value;
        }
    }
    return table;
}

struct Size {
    int width;
    int height;
};

std::string const kSales = KLV_SOURCE_DIR "/samples/sales.txt";
std::string const kQuarters = KLV_SOURCE_DIR "/samples/quarters.txt";

} // namespace

class ValueLabelsApart : public ProgramFontsTest {};

// The bundled label styles over the bundled samples and over generated
// tables of two to five close series, around zero and away from it, of 4
// to 40 categories, at several sizes, as pictures and as movies (their
// last frame): no label under another, none over another series' marker.
TEST_F(ValueLabelsApart, InEveryBundledLabelStyleAtEverySize)
{
    zfInitialize();
    std::mt19937 random(124);
    Size const sizes[] = {{320, 240}, {480, 360}, {640, 480}, {1200, 600}};
    int charts = 0;
    for (char const* style : {"column-labels.kcs", "line-events.kcs"}) {
        std::vector<std::vector<std::string>> tables = {{kSales}, {kQuarters}};
        for (int series = 2; series <= 5; ++series)
            for (int categories : {4, 9, 17, 40})
                for (bool aroundZero : {false, true})
                    tables.push_back({"-n", closeTable(random, series, categories, aroundZero)});
        for (size_t k = 0; k < tables.size(); ++k) {
            for (Size const& size : sizes) {
                // Every table as a picture; the movies of every third.
                for (bool movie : {false, true}) {
                    if (movie && k % 3 != 0)
                        continue;
                    SCOPED_TRACE(std::string(style) + " " + std::to_string(size.width) + " x "
                                 + std::to_string(size.height) + (movie ? " movie " : " picture ") + tables[k].back());
                    FCData data;
                    FCChartArea* area = labelledChart(style, size.width, size.height, tables[k], movie, data);
                    ASSERT_NE(area, nullptr);
                    SeenChart chart = zbSeenAt(*area->scene, area->scene->duration);
                    EXPECT_GT(chart.labels.size(), 0u);
                    zbExpectLabelsApart(chart);
                    ++charts;
                    delete area;
                }
            }
        }
    }
    EXPECT_GT(charts, 0);
}

// The crowded charts of the bundled label styles show their values'
// labels: the bundled samples at the sizes people draw them every label;
// close signed series, three lines within 2.5 % over 8 categories and 40
// categories of columns at 1200 x 600 four in five at least, a label left
// out where its category's labels find no room beside their values.
TEST_F(ValueLabelsApart, TheCrowdedChartsShowTheirLabels)
{
    zfInitialize();
    std::string const signedTable = "Region;M1;M2;M3;M4;M5;M6;M7;M8\\nNorth;-43;-2;-1;41;-41;31;-13;30\\n"
                                    "South;-40;-2;-3;35;-36;32;-12;32\\nWest;-44;-3;1;41;-40;28;-12;31";
    std::mt19937 random(2025);
    // Three series within 2.5 % of each other.
    auto within = [&random](int categories) {
        std::uniform_real_distribution<double> base(50.0, 100.0);
        std::uniform_real_distribution<double> near(-0.0125, 0.0125);
        std::vector<double> bases;
        std::string table = "Region";
        for (int j = 0; j < categories; ++j) {
            table += ";C" + std::to_string(j + 1);
            bases.push_back(base(random));
        }
        for (char const* name : {"North", "South", "West"}) {
            table += std::string("\\n") + name;
            for (double b : bases) {
                char value[32];
                snprintf(value, sizeof value, ";%.1f", b * (1.0 + near(random)));
                table += value;
            }
        }
        return table;
    };
    struct Case {
        char const* style;
        Size size;
        std::vector<std::string> data;
        size_t labels;
        size_t shown; // at least
    };
    std::vector<Case> cases;
    for (char const* style : {"column-labels.kcs", "line-events.kcs"}) {
        for (Size size : {Size{480, 360}, Size{640, 480}, Size{800, 600}, Size{1024, 768}})
            cases.push_back({style, size, {kSales}, 36, 36});
        cases.push_back({style, {480, 360}, {kQuarters}, 12, 12});
        cases.push_back({style, {640, 480}, {"-n", signedTable}, 24, 20});
    }
    cases.push_back({"line-events.kcs", {640, 480}, {"-n", within(8)}, 24, 20});
    // Labels that would stand above their neighbours', away from their own
    // columns, are left out.
    cases.push_back({"column-labels.kcs", {1200, 600}, {"-n", within(40)}, 120, 90});
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.size.width) + " x " + std::to_string(c.size.height)
                     + " " + c.data.back());
        FCData data;
        FCChartArea* area = labelledChart(c.style, c.size.width, c.size.height, c.data, false, data);
        ASSERT_NE(area, nullptr);
        SeenChart chart = zbSeenAt(*area->scene, 0.0f);
        EXPECT_EQ(chart.labels.size(), c.labels);
        EXPECT_GE(size_t(zbExpectLabelsApart(chart)), c.shown);
        delete area;
    }
}


// The charts drawn by every output: every glyph of every label
// shows in our picture, in pdftoppm's drawing of our PDF, in
// rsvg-convert's drawing of our SVG and in our player's last frame of our
// movie.
TEST_F(ValueLabelsApart, EveryGlyphShowsInEveryOutput)
{
    zfInitialize();
    std::string const signedTable = "Region;M1;M2;M3;M4;M5;M6;M7;M8\\nNorth;-43;-2;-1;41;-41;31;-13;30\\n"
                                    "South;-40;-2;-3;35;-36;32;-12;32\\nWest;-44;-3;1;41;-40;28;-12;31";
    struct Case {
        char const* style;
        std::vector<std::string> data;
    } const cases[] = {
        {"column-labels.kcs", {kSales}},
        {"line-events.kcs", {kSales}},
        {"line-events.kcs", {"-n", signedTable}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.data.back());
        FCData data;
        FCChartArea* area = labelledChart(c.style, 640, 480, c.data, false, data);
        ASSERT_NE(area, nullptr);
        SeenChart chart = zbSeenAt(*area->scene, 0.0f);
        ASSERT_GT(zbExpectLabelsApart(chart), 0);
        SceneDrawn drawn;
        int const lastFrame = 0;
        drawSceneEveryWay(*area->scene, 640, 480, {lastFrame}, drawn);
        zbExpectGlyphsShowInEachDrawing(drawn, chart);
        {
            SCOPED_TRACE("our player's frame of our movie");
            ASSERT_EQ(drawn.played.size(), 1u);
            zbExpectGlyphsShow(drawn.played[0], chart);
        }
        delete area;
    }
}

// In the movie of the line-events chart every value's button shows its
// label again while the pointer is over it: each record of a label's part
// stands where the label stands, also for the labels set apart.
TEST_F(ValueLabelsApart, MovieButtonsShowLabelsWhereTheyStand)
{
    zfInitialize();
    FCData data;
    FCChartArea* area = labelledChart("line-events.kcs", 640, 480, {kSales}, true, data);
    ASSERT_NE(area, nullptr);
    SeenChart chart = zbSeenAt(*area->scene, area->scene->duration);
    // Every label part's character, with where its label stands.
    std::map<FGChar const*, FGNode*> partOf;
    for (SeenLabel const& label : chart.labels)
        for (int i = 0; i < label.node->children.count; ++i)
            if (label.node->children.data[i] && label.node->children.data[i]->content)
                partOf[label.node->children.data[i]->content] = label.node;
    int copies = 0;
    std::vector<FGNode*> stack = {area->scene->root};
    while (!stack.empty()) {
        FGNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->children.count; ++i)
            if (node->children.data[i])
                stack.push_back(node->children.data[i]);
        if (!node->content || node->content->kind != FGChar::kButton)
            continue;
        FGButton const* button = static_cast<FGButton const*>(node->content);
        for (int r = 0; r < button->records.count; ++r) {
            FGButton::Record const* record = button->records.data[r];
            auto found = partOf.find(record->character);
            if (found == partOf.end())
                continue;
            FGMatrix at;
            found->second->getMatrixAt(0.0f, at);
            EXPECT_FLOAT_EQ(record->matrix.tx, at.tx);
            EXPECT_FLOAT_EQ(record->matrix.ty, at.ty);
            ++copies;
        }
    }
    // Each of the 36 labels by its backing and its text.
    EXPECT_EQ(copies, 3 * 36);
    delete area;
}


// The animation styles with labels on every value: once the columns have
// grown, slid or appeared and the lines have been drawn or risen, no label
// stands on another, in the scenes the movie and the SVG document play, in
// our player's last frame of the movie and in rsvg-convert's drawing of
// the document's end.
TEST_F(ValueLabelsApart, AnimatedChartsEndApart)
{
    zfInitialize();
    ZBTempDir work;
    for (char const* name : {"column-appear", "column-grow-reversed", "column-horizontal-grow", "column-slide",
                             "line-draw", "line-vertical-scale", "line-from-bottom"}) {
        SCOPED_TRACE(name);
        std::string style = zbLabelledStyle(work, name);
        ASSERT_FALSE(style.empty());
        for (bool movie : {false, true}) {
            SCOPED_TRACE(movie ? "movie" : "document");
            FCData data;
            FCChartArea* area = zbBuildCommandLineScene(
                std::string(), {"-s", style, "--width", "640", "--height", "480", kSales}, data, false, movie);
            ASSERT_NE(area, nullptr);
            SeenChart chart = zbSeenAt(*area->scene, area->scene->duration);
            EXPECT_EQ(chart.labels.size(), 36u);
            EXPECT_EQ(zbExpectLabelsApart(chart), 36);
            if (movie) {
                SCOPED_TRACE("our player's last frame of the movie");
                zbExpectGlyphsShow(zbMovieAtRest(area, work, 640, 480), chart);
            } else {
                SCOPED_TRACE("rsvg-convert's drawing of the animated document's end");
                zbExpectGlyphsShow(zbDocumentEndAtGlyphs(area, chart, 640, 480), chart);
            }
            delete area;
        }
    }
}
