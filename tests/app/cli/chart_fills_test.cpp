// Charts whose shapes come out drawn either way round: negative columns,
// stacked parts below the base, columns on a reversed value axis or below
// an axis crossing, stock boxes, areas below their base, the annotation
// shapes and their shadows. Each is written the four ways of the command
// line: every shape of its movie carries its fills inside its outlines
// (the SWF walker checks each one), and the colours our PNG and our
// movie's last frame show agree with what rsvg-convert shows of our SVG
// and pdftoppm of our PDF. The chart-event buttons of every chart kind
// that makes them answer the pointer in our player.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli/cmd_line.h"
#include "app/cli/document_output.h"
#include "app/cli/gen_run.h"
#include "app/cli/picture_output.h"
#include "app/cli/program_fixtures.h"
#include "app/cli/scene_every_way.h"
#include "app/cli/test_chart.h"
#include "app/cli/swf_output.h"
#include "chart/annotations/annot.h"
#include "chart/annotations/annot_shape_gen.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "export/svg/svg_check.h"
#include "export/svg/svg_export.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "player/model/player.h"
#include "player/raster/sw_draw.h"
#include "player/render/scene_render.h"
#include "scene/button.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "support/render_compare.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

// The chart's size: 400 x 250 pixels.
constexpr int32_t kWidth = 8000;
constexpr int32_t kHeight = 5000;

struct Rgb {
    int red, green, blue;
};

FCColor opaque(Rgb const& c)
{
    return FCColor(uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), 0xFF);
}

Rgb const kRed = {220, 0, 0};
Rgb const kBlue = {0, 0, 220};
Rgb const kGreen = {0, 170, 0};

void solid(FCFillStyle& fill, Rgb const& colour)
{
    fill.type = kFCFillSolid;
    fill.color = opaque(colour);
}

// Series 0 red, series 1 blue, in every way of drawing a value.
void twoColours(TestChart& c)
{
    Rgb const colours[2] = {kRed, kBlue};
    for (int i = 0; i < 2 && i < c.data.series.count; ++i) {
        FCValueStyle& v = c.series(i).defaultValueStyle;
        solid(v.frame.fill, colours[i]);
        solid(v.area.fill, colours[i]);
    }
}

// One case of the table: a chart, its look, and the colours whose pixels
// the four pictures must agree on.
struct FillCase {
    char const* name;
    int32_t chartType;
    int32_t subType;
    int seriesCount;
    wchar_t const* rows;
    void (*look)(TestChart&);
    std::vector<Rgb> colours;
};

wchar_t const kMixed[] = L"R;Q1;Q2;Q3\\nNorth;5;-3;4\\nSouth;-4;2;-1";

FillCase const kFillCases[] = {
    {"negative columns", kFCChartColumn, 0, 2, kMixed, twoColours, {kRed, kBlue}},
    {"stacked columns with negative parts", kFCChartColumn, 1, 2, kMixed, twoColours, {kRed, kBlue}},
    {"100% stacked columns with negative parts", kFCChartColumn, 2, 2, kMixed, twoColours, {kRed, kBlue}},
    {"columns on a reversed value axis", kFCChartColumn, 0, 2, L"R;Q1;Q2\\nNorth;5;3\\nSouth;4;2",
     [](TestChart& c) {
         twoColours(c);
         c.area.style->plotAreaStyle->vAxis1Style.reversed = true;
     },
     {kRed, kBlue}},
    {"columns below the axis crossing", kFCChartColumn, 0, 2, L"R;Q1;Q2\\nNorth;5;3\\nSouth;4;2",
     [](TestChart& c) {
         twoColours(c);
         FCAxisStyle& axis = c.area.style->plotAreaStyle->vAxis1Style;
         axis.fixedCrossing = true;
         axis.crossingValue = 6;
     },
     {kRed, kBlue}},
    {"stock boxes rising and falling", kFCChartStock, 29, 4,
     L"D;d1;d2;d3;d4\\nOpen;10;20;12;18\\nHigh;22;24;20;21\\nLow;8;10;9;11\\nClose;20;12;18;13",
     [](TestChart& c) {
         FCPlotStyle* plot = c.area.style->plotAreaStyle->plotStyles.data[0];
         ASSERT_EQ(plot->plotType, kFCPlotLine);
         FCPlotLineStyle* line = static_cast<FCPlotLineStyle*>(plot);
         solid(line->upBox.fill, kGreen);
         solid(line->downBox.fill, kRed);
     },
     {kGreen, kRed}},
    {"areas below their base", kFCChartArea, 19, 2, kMixed, twoColours, {kRed, kBlue}},
    {"stacked areas with negative parts", kFCChartArea, 20, 2, kMixed, twoColours, {kRed, kBlue}},
    {"annotation shapes and their shadows", kFCChartColumn, 0, 1, L"R;Q1\\nNorth;1",
     [](TestChart& c) {
         solid(c.series(0).defaultValueStyle.frame.fill, kBlue);
         // Every predefined shape in a grid of 8 x 4 cells over the chart,
         // green, with an opaque red shadow and no outline (the renderers
         // differ in how they thin a one-pixel line).
         FCAnnotsList& list = *c.area.style->annotations;
         for (int32_t type = kFCAOval; type <= kFCACheckMark; ++type) {
             FCAShapeGen* shape = static_cast<FCAShapeGen*>(list.create(type));
             ASSERT_NE(shape, nullptr) << type;
             int k = type - kFCAOval;
             shape->setPosition(FGPoint(300 + (k % 8) * 950, 300 + (k / 8) * 1150));
             shape->size = FGPoint(700, 700);
             solid(shape->fill, kGreen);
             shape->line.kind = 0;
             shape->shadow = true;
             shape->shadowColor = opaque(kRed);
             shape->shadowDistance = 120;
         }
     },
     {kGreen, kRed}},
};

// The pixels nearer the colour than to a half blend with white or the
// other colours of the tables: the renderers smooth edges each their own
// way, which moves pixels across a narrower margin.
size_t pixelsOf(RgbPicture const& picture, Rgb const& colour)
{
    return zbCountColour(picture, colour.red, colour.green, colour.blue, 48);
}

// Our chart as PNG, still SVG, PDF and animated movie in dir (its boxes
// and areas grow as morphs from their base); the movie as the walker reads
// it.
SwfMovie writeFourWays(TestChart& c, ZBTempDir const& dir)
{
    FCGenCmdLine record;
    record.format = kFCGenFormatPng;
    record.pngCompLevel = 1;
    fcGenWritePicture(record, c.area, &c.data, dir.wide("c.png"));
    record.format = kFCGenFormatSvg;
    record.animate = false;
    fcGenWriteSvg(record, c.area, c.data, dir.wide("c.svg"));
    record.format = kFCGenFormatPdf;
    fcGenWritePdf(record, c.area, c.data, dir.wide("c.pdf"));
    record.format = kFCGenFormatSwf;
    record.animate = true;
    fcGenWriteSwf(record, c.area, c.data, dir.wide("c.swf"));
    std::string swf = dir.read("c.swf");
    return swfWalk(ByteVec(swf.begin(), swf.end()));
}

} // namespace

class ChartFills : public ProgramFontsTest {};

TEST_F(ChartFills, ShapesDrawnEitherWayRoundAreFilledInEveryFormat)
{
    for (FillCase const& fc : kFillCases) {
        SCOPED_TRACE(fc.name);
        TestChart c;
        ASSERT_TRUE(c.make(kWidth, kHeight, fc.chartType, fc.subType, fc.seriesCount, fc.rows));
        fc.look(c);
        ZBTempDir dir;
        SwfMovie movie = writeFourWays(c, dir);
        EXPECT_TRUE(movie.ok()) << movie.report();

        int const w = kWidth / 20, h = kHeight / 20;
        RgbPicture ours = zbReadPngFile(dir.file("c.png"));
        RgbPicture svg = zbRenderSvg(dir.file("c.svg"), w, h);
        RgbPicture pdf = zbRenderPdf(dir.file("c.pdf"), w, h);
        ZBPicture* frame = FCRenderZlash::renderMovieFile(dir.wide("c.swf"), w, h, movie.showFrames - 1);
        ASSERT_NE(frame, nullptr);
        RgbPicture played;
        played.rgb = picturePixels(frame, &played.width, &played.height);
        delete frame;
        ASSERT_TRUE(ours.ok()) << ours.error;
        ASSERT_TRUE(svg.ok()) << svg.error;
        ASSERT_TRUE(pdf.ok()) << pdf.error;
        ASSERT_TRUE(played.ok()) << played.error;

        for (Rgb const& colour : fc.colours) {
            size_t reference = pixelsOf(svg, colour);
            std::string counts = "colour " + std::to_string(colour.red) + "," + std::to_string(colour.green) + ","
                                 + std::to_string(colour.blue) + ": png " + std::to_string(pixelsOf(ours, colour))
                                 + ", movie " + std::to_string(pixelsOf(played, colour)) + ", svg "
                                 + std::to_string(reference) + ", pdf " + std::to_string(pixelsOf(pdf, colour));
            EXPECT_GT(reference, 200u) << counts;
            for (RgbPicture const* p : {&ours, &played, &pdf}) {
                double n = double(pixelsOf(*p, colour));
                // Borders and antialiasing move a few percent; a fill on
                // the wrong side loses half or more.
                EXPECT_NEAR(n, double(reference), 0.06 * double(reference) + 40.0) << counts;
            }
        }
        if (HasFailure())
            ADD_FAILURE() << fc.name << ": pictures kept in "
                          << zbKeepPictures({{"png", &ours}, {"movie", &played}, {"svg", &svg}, {"pdf", &pdf}});
    }
}

namespace {

// Whether the point lies inside the shape's outlines by the even-odd rule
// (curves taken by their chords: the hit shapes are polygons).
bool insideOutline(FGShape const& shape, double x, double y)
{
    bool inside = false;
    for (int i = 0; i < shape.edges.count; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        double x0 = e.from.x, y0 = e.from.y, x1 = e.to.x, y1 = e.to.y;
        if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            inside = !inside;
    }
    return inside;
}

// A pixel inside the hit area of every chart-event button of the scene:
// of a grid over the hit shape's box, the point nearest its centre whose
// neighbours a pixel away lie inside too, placed by the record's and the
// nodes' matrices.
void buttonSpots(FGNode* node, FGMatrix const& parent, std::vector<std::pair<int, int>>* spots)
{
    if (!node)
        return;
    FGMatrix m = parent;
    FGMatrix own;
    if (node->getMatrixAt(0.0f, own))
        m = FGMatrix::compose(parent, own);
    FGChar const* content = node->content;
    if (content && content->kind == FGChar::kButton) {
        FGButton const* button = static_cast<FGButton const*>(content);
        for (int r = 0; r < button->records.count; ++r) {
            FGButton::Record const* record = button->records.data[r];
            if (!record->hitTest || !record->character || record->character->kind != FGChar::kShape)
                continue;
            FGShape* shape = static_cast<FGShape*>(record->character);
            shape->updateBounds();
            FGRect const& box = shape->bounds;
            double cx = (double(box.xmin) + box.xmax) / 2, cy = (double(box.ymin) + box.ymax) / 2;
            double best = -1, bx = 0, by = 0;
            for (int i = 0; i <= 20; ++i) {
                for (int j = 0; j <= 20; ++j) {
                    double x = box.xmin + (double(box.xmax) - box.xmin) * i / 20;
                    double y = box.ymin + (double(box.ymax) - box.ymin) * j / 20;
                    bool deep = insideOutline(*shape, x, y) && insideOutline(*shape, x - 20, y)
                                && insideOutline(*shape, x + 20, y) && insideOutline(*shape, x, y - 20)
                                && insideOutline(*shape, x, y + 20);
                    double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    if (deep && (best < 0 || d < best)) {
                        best = d;
                        bx = x;
                        by = y;
                    }
                }
            }
            if (best < 0)
                continue;
            float tx, ty;
            FGMatrix::compose(m, record->matrix).map(float(bx), float(by), &tx, &ty);
            spots->push_back({int(tx / 20.0f), int(ty / 20.0f)});
        }
    }
    for (int i = 0; i < node->children.count; ++i)
        buttonSpots(node->children.data[i], m, spots);
}

// A chart kind that makes chart-event buttons, with data for it; a stock
// chart makes them with its series lines on.
struct ButtonKind {
    char const* name;
    int32_t chartType;
    int32_t subType;
    int seriesCount;
    wchar_t const* rows;
    bool seriesLines;
};

ButtonKind const kButtonKinds[] = {
    {"column", kFCChartColumn, 0, 2, L"R;Q1;Q2;Q3\\nNorth;5;-3;4\\nSouth;-4;2;-1", false},
    {"stacked column", kFCChartColumn, 1, 2, L"R;Q1;Q2;Q3\\nNorth;5;-3;4\\nSouth;-4;2;-1", false},
    {"bar", kFCChartBar, 3, 2, L"R;Q1;Q2;Q3\\nNorth;5;-3;4\\nSouth;-4;2;-1", false},
    {"line", kFCChartLine, 6, 2, L"R;Q1;Q2;Q3\\nNorth;5;-3;4\\nSouth;-4;2;-1", false},
    {"line with markers", kFCChartLine, 9, 2, L"R;Q1;Q2;Q3\\nNorth;5;-3;4\\nSouth;-4;2;-1", false},
    {"pie", kFCChartPie, 12, 1, L"R;A;B;C\\nShare;5;3;2", false},
    {"xy with lines", kFCChartXY, 15, 1, L"R;a;b;c\\nX;1;2;3\\nY;3;-1;2", false},
    {"area", kFCChartArea, 19, 2, L"R;Q1;Q2;Q3\\nNorth;5;-3;4\\nSouth;-4;2;-1", false},
    {"doughnut", kFCChartDoughnut, 25, 2, L"R;A;B;C\\nNorth;5;3;2\\nSouth;1;4;4", false},
    {"bubble", kFCChartBubble, 27, 1, L"R;a;b;c\\nX;1;2;3\\nY;3;1;2\\nSize;1;2;1", false},
    {"stock", kFCChartStock, 29, 4,
     L"D;d1;d2;d3;d4\\nOpen;10;20;12;18\\nHigh;22;24;20;21\\nLow;8;10;9;11\\nClose;20;12;18;13", true},
};

} // namespace

// Every chart kind with chart events: each button of the movie takes the
// pointer somewhere inside its hit area in our player, and the pointer's
// way over it, down, up and away reaches the button's events.
TEST_F(ChartFills, EveryChartEventButtonAnswersThePointer)
{
    for (ButtonKind const& kind : kButtonKinds) {
        SCOPED_TRACE(kind.name);
        TestChart c;
        ASSERT_TRUE(c.make(kWidth, kHeight, kind.chartType, kind.subType, kind.seriesCount, kind.rows));
        for (int i = 0; i < c.data.series.count; ++i) {
            c.series(i).chartEvents = 1;
            c.series(i).defaultLabelStyle.contents = 0x04;
            if (kind.seriesLines)
                c.series(i).defaultValueStyle.line.line.kind = 1;
        }
        ZBTempDir dir;
        FCGenCmdLine record;
        record.format = kFCGenFormatSwf;
        record.animate = false;
        fcGenWriteSwf(record, c.area, c.data, dir.wide("c.swf"));
        std::string swf = dir.read("c.swf");
        SwfMovie movie = swfWalk(ByteVec(swf.begin(), swf.end()));
        EXPECT_TRUE(movie.ok()) << movie.report();
        size_t buttons = movie.definitions(34).size();
        EXPECT_GT(buttons, 0u);

        std::vector<std::pair<int, int>> spots;
        buttonSpots(c.area.scene->root, FGMatrix(), &spots);
        EXPECT_EQ(spots.size(), buttons);

        int const w = kWidth / 20, h = kHeight / 20;
        FCRenderZlash renderer;
        ASSERT_TRUE(renderer.loadMovieFile(dir.wide("c.swf")));
        ASSERT_NE(renderer.renderFrame(w, h, 0), nullptr);
        ZFSWDraw* drawer = renderer.drawer;
        ZFPlayer* player = renderer.player;
        for (auto const& spot : spots) {
            ASSERT_TRUE(drawer->render(w, h, spot.first, spot.second));
            EXPECT_NE(drawer->buttonUnderPoint, nullptr) << "at " << spot.first << ", " << spot.second;
        }
        ASSERT_TRUE(drawer->render(w, h, 0, 0));
        EXPECT_EQ(drawer->buttonUnderPoint, nullptr) << "the chart's corner";

        // Over, press, release, away: each delivers the button's events.
        // The player reads the button under the point from the drawing
        // made with it.
        ASSERT_FALSE(spots.empty());
        int x = spots.front().first, y = spots.front().second;
        struct Step {
            char const* name;
            bool over;
            bool down;
        } const steps[] = {{"over", true, false}, {"press", true, true}, {"release", true, false}, {"away", false, false}};
        for (Step const& step : steps) {
            ASSERT_TRUE(drawer->render(w, h, step.over ? x : 0, step.over ? y : 0));
            EXPECT_TRUE(player->mouseStep(drawer, step.over ? x : 0, step.over ? y : 0, step.down, true)) << step.name;
        }
    }
}

// The bundled annotation style as a new user draws it: every predefined
// shape with its gradient, translucent or picture fill and its shadow
// shows in our picture as in rsvg-convert's drawing of our SVG, and its
// movie's fills lie inside their outlines.
TEST(ChartFillsProgram, BundledAnnotationStyleAgreesWithTheSvg)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string const style = KLV_SOURCE_DIR "/samples/annotations.kcs";
    for (char const* name : {"c.png", "c.svg", "c.swf"}) {
        ZBCommandResult run = zbRunProgram(home.path(), {"-s", style, "-n", "1;2", "-o", work.file(name)});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    }
    std::string swf = work.read("c.swf");
    SwfMovie movie = swfWalk(ByteVec(swf.begin(), swf.end()));
    EXPECT_TRUE(movie.ok()) << movie.report();
    RgbPicture ours = zbReadPngFile(work.file("c.png"));
    ASSERT_TRUE(ours.ok()) << ours.error;
    RgbPicture svg = zbRenderSvg(work.file("c.svg"), ours.width, ours.height);
    PixelDifference d = zbComparePictures(ours, svg);
    EXPECT_LE(d.share(), 0.01) << d.report() << "; pictures kept in "
                               << zbKeepPictures({{"png", &ours}, {"svg", &svg}});
}

namespace {

// Outlines whose loops border regions wound round a different number of
// times, each drawn in black on a white stage of 200 x 200 pixels: the
// paths of one shape, each a list of contours through points in twips.
typedef std::vector<std::vector<FGPoint>> Contours;

struct CrossingCase {
    char const* name;
    std::vector<Contours> paths;
};

std::vector<FGPoint> square(int32_t x, int32_t y, int32_t size)
{
    // Along the top first: clockwise on the stage.
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

std::vector<CrossingCase> crossingCases()
{
    std::vector<FGPoint> star;
    for (int k = 0; k < 5; ++k) {
        double angle = -M_PI / 2 + k * 4 * M_PI / 5;
        star.push_back(FGPoint(int32_t(std::lround(2000 + 1900 * std::cos(angle))),
                               int32_t(std::lround(2050 + 1900 * std::sin(angle)))));
    }
    std::vector<FGPoint> a = square(300, 300, 2300), b = square(1400, 1400, 2300);
    std::vector<FGPoint> both = a;
    both.insert(both.end(), b.begin(), b.end());
    // A square with two square holes side by side, drawn as one contour
    // that starts on the edge between the holes (both its sides in a
    // hole), goes round each hole the other way, out along a seam, round
    // the square and back.
    std::vector<FGPoint> const holes = {{1000, 1300}, {2000, 1300}, {2000, 2300}, {1000, 2300}, {1000, 1300},
                                        {1000, 800},  {2000, 800},  {2000, 1300}, {1000, 1300}, {300, 300},
                                        {300, 3600},  {3600, 3600}, {3600, 300},  {300, 300}};
    return {
        {"a pentagram", {{star}}},
        {"two holes drawn from the edge between them", {{holes}}},
        {"two squares turning the same way, one path", {{a, b}}},
        {"the same squares as two paths", {{a}, {b}}},
        {"a square, then a shifted square, as one contour", {{both}}},
    };
}

// The winding number of one path round a point, on the ray towards
// smaller y.
int pathWinding(Contours const& path, double x, double y)
{
    int winding = 0;
    for (std::vector<FGPoint> const& c : path) {
        for (size_t i = 0; i < c.size(); ++i) {
            FGPoint const& p = c[i];
            FGPoint const& q = c[(i + 1) % c.size()];
            double x0 = p.x, y0 = p.y, x1 = q.x, y1 = q.y;
            if ((x0 <= x) == (x1 <= x))
                continue;
            if (y0 + (x - x0) * (y1 - y0) / (x1 - x0) < y)
                winding += x1 > x0 ? 1 : -1;
        }
    }
    return winding;
}

// The nonzero rule's picture of the case, each pixel the mean of 16 x 16
// samples: black where some path of the shape winds round the point.
RgbPicture nonzeroReference(CrossingCase const& c, int size)
{
    RgbPicture picture;
    picture.width = picture.height = size;
    picture.rgb.assign(size_t(size) * size_t(size) * 3, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int j = 0; j < 16; ++j) {
                for (int i = 0; i < 16; ++i) {
                    double px = (x + (i + 0.5) / 16) * 20, py = (y + (j + 0.5) / 16) * 20;
                    bool covered = false;
                    for (Contours const& path : c.paths)
                        covered = covered || pathWinding(path, px, py) != 0;
                    inside += covered ? 1 : 0;
                }
            }
            unsigned char v = static_cast<unsigned char>(255 - (255 * inside + 128) / 256);
            for (int k = 0; k < 3; ++k)
                picture.rgb[(size_t(y) * size_t(size) + size_t(x)) * 3 + size_t(k)] = v;
        }
    }
    return picture;
}

// The case's scene, its fills settled as every chart's are.
void crossingScene(FGScene& scene, CrossingCase const& c)
{
    scene.width = scene.height = 4000;
    FGShape* shape = scene.newShape();
    ASSERT_NE(shape, nullptr);
    FGFillStyle black;
    black.type = FGFillStyle::kSolid;
    black.alpha = 255;
    ASSERT_TRUE(shape->fillStyles.append(black));
    shape->penFill0 = 1;
    for (Contours const& path : c.paths) {
        shape->penNewPath = true;
        for (std::vector<FGPoint> const& contour : path) {
            for (size_t i = 0; i < contour.size(); ++i)
                shape->addEdge(contour[i], contour[(i + 1) % contour.size()]);
        }
    }
    FGNode* node = new FGNode(shape);
    ASSERT_NE(node, nullptr);
    scene.addChild(node);
    scene.settleFills();
}

size_t blackPixels(RgbPicture const& p)
{
    size_t n = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3)
        n += p.rgb[i] < 128 ? 1 : 0;
    return n;
}

// The movie's records with new style arrays, over all its characters.
int styleLayersOf(SwfMovie const& movie)
{
    int n = 0;
    for (auto const& character : movie.characters)
        n += character.second.styleLayers;
    return n;
}

} // namespace

// Outlines that cross themselves or each other, their loops bordering
// regions wound round once and twice: our picture, our player's drawing of
// the movie, rsvg-convert's of our SVG and pdftoppm's of our PDF all show
// what the nonzero rule fills, within 1 % of its supersampled picture.
TEST_F(ChartFills, OutlinesThatCrossAreFilledByTheNonzeroRuleInEveryFormat)
{
    int const size = 200;
    for (CrossingCase const& c : crossingCases()) {
        SCOPED_TRACE(c.name);
        FGScene scene;
        crossingScene(scene, c);
        SceneDrawn drawnScene;
        drawSceneEveryWay(scene, size, size, {0}, drawnScene);
        if (HasFatalFailure())
            return;
        RgbPicture const& png = drawnScene.png;
        RgbPicture const& pdf = drawnScene.pdf;
        RgbPicture const& svg = drawnScene.svg;
        RgbPicture const& played = drawnScene.played[0];
        // Paths that overlap are layers of their own, which every player
        // draws one over the other; one path needs none.
        EXPECT_EQ(styleLayersOf(drawnScene.movie), int(c.paths.size()) - 1);

        RgbPicture reference = nonzeroReference(c, size);
        std::string counts = "black pixels: nonzero " + std::to_string(blackPixels(reference)) + ", png "
                             + std::to_string(blackPixels(png)) + ", movie " + std::to_string(blackPixels(played))
                             + ", svg " + std::to_string(blackPixels(svg)) + ", pdf "
                             + std::to_string(blackPixels(pdf));
        std::vector<std::pair<char const*, RgbPicture const*>> const drawn = {
            {"png", &png}, {"movie", &played}, {"svg", &svg}, {"pdf", &pdf}};
        bool differ = false;
        for (auto const& d : drawn) {
            PixelDifference difference = zbComparePictures(*d.second, reference);
            EXPECT_LE(difference.share(), 0.01) << d.first << ": " << difference.report() << "; " << counts;
            differ = differ || difference.share() > 0.01;
        }
        if (differ)
            ADD_FAILURE() << c.name << ": pictures kept in "
                          << zbKeepPictures({{"png", &png}, {"movie", &played}, {"svg", &svg}, {"pdf", &pdf},
                                             {"nonzero", &reference}});
        RecordProperty(c.name, counts);
    }
}

// Two paths of one shape, the later over part of the earlier: our picture,
// our player's drawing of the movie, rsvg-convert's of our SVG and
// pdftoppm's of our PDF all draw the later one over the earlier. In two
// fills the later fill shows where they overlap; its fill comes first in
// the shape's fill styles, so that a PDF drawn fill by fill in the order of
// the styles would show the earlier path over it. In one see-through fill
// the overlap is painted twice, darker than either path alone.
TEST_F(ChartFills, OverlappingPathsAreDrawnOneOverTheOtherInEveryFormat)
{
    auto solid = [](Rgb colour, int alpha) {
        FGFillStyle fill;
        fill.type = FGFillStyle::kSolid;
        fill.red = uint8_t(colour.red);
        fill.green = uint8_t(colour.green);
        fill.blue = uint8_t(colour.blue);
        fill.alpha = uint8_t(alpha);
        return fill;
    };
    struct Probe {
        int x, y;
        unsigned char r, g, b;
    };
    struct Case {
        char const* what;
        std::vector<FGFillStyle> styles;
        int fills[2];
        std::vector<Probe> probes; // inside the first square only, inside both, inside the second only, outside
    } const cases[] = {
        // The blue square first, the red one over it, up and to the left,
        // so that a player that mixed them as one layer would take the
        // fill of the edge crossed last along a row: blue.
        {"a later path in another fill",
         {solid({255, 0, 0}, 255), solid({0, 0, 255}, 255)},
         {2, 1},
         {{30, 30, 255, 0, 0}, {100, 100, 255, 0, 0}, {170, 170, 0, 0, 255}, {180, 20, 255, 255, 255}}},
        {"two paths of one see-through fill",
         {solid({0, 0, 255}, 128)},
         {1, 1},
         {{30, 30, 128, 128, 255}, {100, 100, 64, 64, 255}, {170, 170, 128, 128, 255}, {180, 20, 255, 255, 255}}},
    };
    int const size = 200;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FGScene scene;
        scene.width = scene.height = 4000;
        FGShape* shape = scene.newShape();
        ASSERT_NE(shape, nullptr);
        for (FGFillStyle const& style : c.styles)
            ASSERT_TRUE(shape->fillStyles.append(style));
        std::vector<FGPoint> const squares[2] = {square(1400, 1400, 2300), square(300, 300, 2300)};
        for (int k = 0; k < 2; ++k) {
            shape->penFill0 = c.fills[k];
            shape->penNewPath = true;
            for (size_t i = 0; i < squares[k].size(); ++i)
                shape->addEdge(squares[k][i], squares[k][(i + 1) % squares[k].size()]);
        }
        FGNode* node = new FGNode(shape);
        ASSERT_NE(node, nullptr);
        scene.addChild(node);
        scene.settleFills();
        SceneDrawn drawnScene;
        drawSceneEveryWay(scene, size, size, {0}, drawnScene);
        if (HasFatalFailure())
            return;
        // The later square is a layer of its own (players that read a
        // shape's edges as one layer show the overlap wrong otherwise).
        EXPECT_EQ(styleLayersOf(drawnScene.movie), 1);
        std::vector<std::pair<char const*, RgbPicture const*>> const drawn = {{"png", &drawnScene.png},
                                                                               {"movie", &drawnScene.played[0]},
                                                                               {"svg", &drawnScene.svg},
                                                                               {"pdf", &drawnScene.pdf}};
        for (auto const& d : drawn) {
            ASSERT_EQ(d.second->width, size) << d.first;
            ASSERT_EQ(d.second->height, size) << d.first;
            for (Probe const& p : c.probes) {
                unsigned char const* px = d.second->at(p.x, p.y);
                EXPECT_TRUE(std::abs(px[0] - p.r) < 16 && std::abs(px[1] - p.g) < 16 && std::abs(px[2] - p.b) < 16)
                    << d.first << " at " << p.x << "," << p.y << ": " << int(px[0]) << " " << int(px[1]) << " "
                    << int(px[2]);
            }
        }
    }
}
