// Texts far longer than the chart: a title, a subtitle or an axis title of
// a megabyte costs every output what the chart shows of it. A text that
// runs past the stage is cut to the glyphs that can show (FGScene::finish,
// which every chart build ends with), and every output draws what is left
// exactly where it drew the whole text: our picture, our player's frames
// of our movie, rsvg-convert's drawing of our SVG and pdftoppm's of our
// PDF are the same pixels with the cut as without it. Charts made as the
// command line makes them with such texts come out small, and the axis
// titles, cut to the plot's sides, run along them in every format.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/api/batch_fixtures.h"
#include "app/cli/chart_output.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "app/cli/program_fixtures.h"
#include "app/cli/scene_every_way.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/title.h"
#include "chart/layout/title_style.h"
#include "export/pdf/pdf_export.h"
#include "export/svg/svg_export_fixtures.h"
#include "player/render/scene_render.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/text.h"
#include "support/render_compare.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

// The stage of the hand-made scenes: 400 x 200 pixels.
constexpr int kWidth = 400;
constexpr int kHeight = 200;

// A line of count glyphs (squares 100..500 of an em, advance 600) at size
// twips from x = start: at 160 twips every output advances 93 twips a
// glyph, the whole twips of 93.75, so that a pen of fractions would draw
// the glyphs on the stage up to some 250 twips from where the others do.
struct LongLine {
    int count;
    int32_t size;
    int32_t start;
};

// How the line is placed on the stage.
enum class Placing {
    kAcross,  // along a row of the stage
    kUpward,  // turned a quarter, reading upward in a column
    kSliding, // along a row, sliding in from the right
};

// A scene of the line, placed; cut when cut is set, as a chart's build
// ends.
void lineScene(FGScene& scene, LongLine const& line, Placing placing, bool cut)
{
    scene.width = kWidth * 20;
    scene.height = kHeight * 20;
    scene.duration = 1.0f;
    FGFont* font = scene.lib->getFont(ZBFont());
    ASSERT_NE(font, nullptr);
    addSquareGlyph(*font, 'A', 600);
    // The box of the outline, as a glyph loaded from a face has it.
    FGFont::Glyph* glyph = font->findGlyph('A');
    ASSERT_NE(glyph, nullptr);
    glyph->outline->updateBounds();
    glyph->bounds = glyph->outline->bounds;
    FGText* text = scene.newText();
    ASSERT_NE(text, nullptr);
    unsigned char const black[4] = {0, 0, 0, 255};
    ASSERT_EQ(text->addElement(line.start, 0, font, line.size, black, ZBStringW(L'A', line.count), true), 0);
    FGNode* node = new FGNode(text);
    scene.addChild(node);
    using Vec = ZBVector2T<float>;
    switch (placing) {
    case Placing::kAcross:
        node->position.value = Vec(0.0f, 2000.0f);
        break;
    case Placing::kUpward:
        text->matrix = FGMatrix(0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 4000.0f);
        node->position.value = Vec(3000.0f, 0.0f);
        break;
    case Placing::kSliding:
        node->animatePositionPow(0.0f, Vec(5000.0f, 2000.0f), 1.0f, Vec(0.0f, 2000.0f), 3.0f);
        break;
    }
    text->boundsDirty = true;
    if (cut)
        scene.finish();
    else
        scene.settleFills();
}

// Pixels with ink (darker than mid grey) in the box, inclusive.
int inkIn(RgbPicture const& p, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            n += p.at(x, y)[0] < 128 ? 1 : 0;
    }
    return n;
}

// Pictures that must be the same pixels, each named: the first of the pair
// the whole line's, the second the cut one's.
using PicturePair = std::pair<std::pair<char const*, RgbPicture const*>, std::pair<char const*, RgbPicture const*>>;

void expectSamePixels(std::vector<PicturePair> const& pairs)
{
    for (PicturePair const& pair : pairs) {
        PixelDifference d = zbComparePictures(*pair.first.second, *pair.second.second, 0);
        EXPECT_EQ(d.differing, 0u) << pair.second.first << ": " << d.report() << "; pictures kept in "
                                   << zbKeepPictures({pair.first, pair.second});
    }
}

// The line reaches the ends of the stage in the picture: its left and right
// edges along a row, or, read upward, its top and bottom.
void expectLineReachesTheEnds(RgbPicture const& p, bool upward)
{
    if (upward) {
        EXPECT_GT(inkIn(p, 140, 160, 0, 4), 0);
        EXPECT_GT(inkIn(p, 140, 160, kHeight - 5, kHeight - 1), 0);
    } else {
        EXPECT_GT(inkIn(p, 0, 4, 90, 100), 0);
        EXPECT_GT(inkIn(p, kWidth - 5, kWidth - 1, 90, 100), 0);
    }
}

} // namespace

// The line runs past the stage on both sides (as far as a movie's text can
// reach, so that the whole line can be compiled too): cut, every output
// draws the same pixels as it drew the whole line, and its SVG, PDF and
// movie shrink to what the stage shows. The line reaches both edges of the
// stage (or, read upward, its top and bottom), so a cut that took a glyph
// too many would show.
TEST(LongTexts, ACutTextIsDrawnAsTheWholeOneInEveryOutput)
{
    LongLine const line = {340, 160, -12000};
    struct Case {
        char const* name;
        Placing placing;
        int most; // glyphs kept: what the stage shows (or passes over) and a few
    } const cases[] = {
        {"across the stage", Placing::kAcross, 8000 / 93 + 10},
        {"read upward", Placing::kUpward, 4000 / 93 + 10},
        {"sliding in", Placing::kSliding, 13000 / 93 + 10},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FGScene whole, cut;
        lineScene(whole, line, c.placing, false);
        lineScene(cut, line, c.placing, true);
        if (HasFatalFailure())
            return;
        FGText const* cutText = static_cast<FGText const*>(cut.root->children.data[0]->content);
        EXPECT_LE(cutText->elements.data[0]->text.getLength(), c.most);

        SceneDrawn before, after;
        drawSceneEveryWay(whole, kWidth, kHeight, {0, 12}, before);
        drawSceneEveryWay(cut, kWidth, kHeight, {0, 12}, after);
        if (HasFatalFailure())
            return;
        expectSamePixels({
            {{"png", &before.png}, {"png cut", &after.png}},
            {{"svg", &before.svg}, {"svg cut", &after.svg}},
            {{"pdf", &before.pdf}, {"pdf cut", &after.pdf}},
            {{"first frame", &before.played[0]}, {"first frame cut", &after.played[0]}},
            {{"last frame", &before.played[1]}, {"last frame cut", &after.played[1]}},
        });
        for (RgbPicture const* p : {&after.png, &after.svg, &after.pdf, &after.played[1]})
            expectLineReachesTheEnds(*p, c.placing == Placing::kUpward);
        EXPECT_LT(after.svgBytes * 3, before.svgBytes * 2);
        EXPECT_LT(after.pdfBytes * 3, before.pdfBytes * 2);
        EXPECT_LT(after.movieBytes * 3, before.movieBytes * 2);
    }
}

// Far along a line of 23,000 glyphs every output still draws each glyph
// where the others do: the cut keeps one run, the glyphs the stage shows,
// and each output draws what it drew of the whole line. The movie, which
// could not state where the whole line's runs start, is made and shows
// what the picture shows.
TEST(LongTexts, FarAlongALongLineEveryOutputKeepsWhatItShows)
{
    LongLine const line = {23000, 160, -2000000};
    FGScene whole, cut;
    lineScene(whole, line, Placing::kAcross, false);
    lineScene(cut, line, Placing::kAcross, true);
    if (HasFatalFailure())
        return;
    FGText const* cutText = static_cast<FGText const*>(cut.root->children.data[0]->content);
    ASSERT_EQ(cutText->elements.count, 1);
    EXPECT_LE(cutText->elements.data[0]->text.getLength(), 8000 / 93 + 10);

    SceneDrawn before, after;
    drawSceneEveryWay(whole, kWidth, kHeight, {}, before);
    drawSceneEveryWay(cut, kWidth, kHeight, {12}, after);
    if (HasFatalFailure())
        return;
    expectSamePixels({
        {{"png", &before.png}, {"png cut", &after.png}},
        {{"svg", &before.svg}, {"svg cut", &after.svg}},
        {{"pdf", &before.pdf}, {"pdf cut", &after.pdf}},
        {{"png", &before.png}, {"last frame cut", &after.played[0]}},
    });
    for (RgbPicture const* p : {&after.png, &after.svg, &after.pdf, &after.played[0]})
        expectLineReachesTheEnds(*p, false);
    EXPECT_LT(after.svgBytes * 20, before.svgBytes);
    EXPECT_LT(after.pdfBytes * 20, before.pdfBytes);
}

namespace {

// The glyphs of a square (a box of 400 x 700 em units) whose advances (em
// units) the texts of the property test mix.
struct SquareGlyph {
    wchar_t code;
    int advance;
};
SquareGlyph const kSquares[] = {{L'A', 600}, {L'B', 1000}, {L'C', 300}};

// Glyph paths anywhere below group.
int pathsBelow(ZSVGGroup const* group)
{
    int n = 0;
    for (int i = 0; i < group->children.Count(); ++i) {
        ZSVGElement const* e = group->children[i].get();
        if (e->kind == ZSVGElement::kGroup)
            n += pathsBelow(static_cast<ZSVGGroup const*>(e));
        else if (e->kind == ZSVGElement::kPath)
            n += 1;
    }
    return n;
}

// Lines of text that are exactly line.
int linesEqualTo(std::string const& text, std::string const& line)
{
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        n += text.compare(at, end - at, line) == 0 ? 1 : 0;
        at = end + 1;
    }
    return n;
}

// The glyphs each output draws of a scene of one text: the glyph entries
// of the movie's text records, the glyph paths of the SVG document, the
// filled glyph paths of the PDF's page.
struct GlyphCounts {
    int movie = -1;
    int svg = -1;
    int pdf = -1;
};

// The movie is made as c.swf in dir.
void countGlyphs(FGScene& scene, ZBTempDir const& dir, GlyphCounts& counts)
{
    FGCompiler compiler;
    ASSERT_TRUE(compiler.compileToFile(dir.wide("c.swf"), &scene));
    std::string swf = dir.read("c.swf");
    SwfMovie movie = swfWalk(ByteVec(swf.begin(), swf.end()));
    ASSERT_TRUE(movie.ok()) << movie.report();
    counts.movie = 0;
    for (auto const& entry : movie.characters) {
        for (SwfTextRecord const& r : entry.second.records)
            counts.movie += int(r.glyphs.size());
    }

    FCSVGExport* svg = new FCSVGExport();
    ASSERT_NE(svg, nullptr);
    ZBOutMemStream svgStream;
    ASSERT_TRUE(svg->open(&svgStream));
    ASSERT_TRUE(svg->exportScene(&scene, FCSVGSceneSettings()));
    counts.svg = pathsBelow(svg->doc->getRoot());
    ASSERT_TRUE(svg->close());
    delete svg;

    // The page's content uncompressed: every glyph a path filled by "f".
    FCPDFExport* pdf = new FCPDFExport();
    ASSERT_NE(pdf, nullptr);
    pdf->compressContent = false;
    ZBOutMemStream pdfStream;
    bool made = pdf->open(&pdfStream) && pdf->exportScene(&scene) && pdf->close();
    delete pdf;
    ASSERT_TRUE(made);
    counts.pdf = linesEqualTo(std::string(reinterpret_cast<char const*>(pdfStream.data), size_t(pdfStream.size)), "f");
}

} // namespace

// Texts of every length, size, alignment and placing, cut as a chart's
// build ends: the movie (and with it the pictures, the same pixels as our
// player's frame of the movie), the SVG and the PDF draw the same number
// of glyphs, and what the cut keeps is bounded by the stage, not by the
// text: glyphs whose advance is under a twip stand at one pen, where each
// is drawn once.
TEST(LongTexts, EveryOutputDrawsTheSameGlyphsOfAText)
{
    std::mt19937 random(105);
    int const lengths[] = {1, 40, 3000, 60000};
    int32_t const sizes[] = {1, 2, 3, 17, 160, 900};
    enum Align { kLeft, kCentre, kRight };
    Placing const placings[] = {Placing::kAcross, Placing::kUpward, Placing::kSliding};
    for (int round = 0; round < 24; ++round) {
        int length = lengths[random() % 4];
        int32_t size = sizes[random() % 6];
        Align align = Align(random() % 3);
        Placing placing = placings[random() % 3];
        std::wstring chars(size_t(length), L' ');
        for (wchar_t& c : chars)
            c = kSquares[random() % 3].code;
        // The text's measure as the chart's layout takes it: the advances
        // summed, then scaled.
        int64_t sum = 0;
        for (wchar_t c : chars)
            sum += c == L'A' ? 600 : c == L'B' ? 1000 : 300;
        int64_t measure = int64_t(size) * sum / 1024;
        int64_t along = placing == Placing::kUpward ? kHeight * 20 : kWidth * 20;
        int64_t x = align == kLeft ? 200 : align == kCentre ? (along - measure) / 2 : along - 200 - measure;
        if (x < INT32_MIN)
            x = INT32_MIN;
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << length << " glyphs of " << size
                                        << " twips, alignment " << int(align) << ", placing " << int(placing));

        FGScene scene;
        scene.width = kWidth * 20;
        scene.height = kHeight * 20;
        scene.duration = 1.0f;
        FGFont* font = scene.lib->getFont(ZBFont());
        ASSERT_NE(font, nullptr);
        for (SquareGlyph const& g : kSquares) {
            addSquareGlyph(*font, g.code, g.advance);
            FGFont::Glyph* glyph = font->findGlyph(g.code);
            glyph->outline->updateBounds();
            glyph->bounds = glyph->outline->bounds;
        }
        FGText* text = scene.newText();
        ASSERT_NE(text, nullptr);
        ZBStringW value;
        value.append(chars.data(), int(chars.size()));
        unsigned char const black[4] = {0, 0, 0, 255};
        ASSERT_EQ(text->addElement(int32_t(x), 0, font, size, black, value, true), 0);
        FGNode* node = new FGNode(text);
        scene.addChild(node);
        using Vec = ZBVector2T<float>;
        if (placing == Placing::kUpward) {
            text->matrix = FGMatrix(0.0f, 0.0f, -1.0f, 1.0f, 0.0f, float(kHeight * 20));
            node->position.value = Vec(3000.0f, 0.0f);
        } else if (placing == Placing::kSliding) {
            node->animatePositionPow(0.0f, Vec(5000.0f, 2000.0f), 1.0f, Vec(0.0f, 2000.0f), 3.0f);
        } else {
            node->position.value = Vec(0.0f, 2000.0f);
        }
        text->boundsDirty = true;
        scene.finish();

        ZBTempDir dir;
        GlyphCounts counts;
        countGlyphs(scene, dir, counts);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(counts.svg, counts.movie);
        EXPECT_EQ(counts.pdf, counts.movie);

        // What the cut keeps: at most one glyph of each code at each pen
        // the stage can reach (its length along the line, the slide, a
        // glyph on either side).
        int minAdvance = 0;
        for (SquareGlyph const& g : kSquares) {
            int a = int(int64_t(size) * g.advance / 1024);
            if (a > 0 && (minAdvance == 0 || a < minAdvance))
                minAdvance = a;
        }
        int64_t reach = along + (placing == Placing::kSliding ? 5000 : 0) + 2 * int64_t(size) + 200;
        int64_t most = minAdvance == 0 ? 3 : 3 * (reach / minAdvance + 2);
        EXPECT_LE(counts.movie, most);
        EXPECT_LE(counts.movie, length);

        // Our picture is our player's frame of our movie, where the node
        // stands still.
        if (placing != Placing::kSliding) {
            unsigned char* bytes = nullptr;
            int count = 0;
            ASSERT_TRUE(fcGenRenderAndEncode(&scene, kWidth, kHeight, kFCGenFormatPng, 85, 1, &bytes, &count, nullptr));
            RgbPicture png = zbReadPngBytes(std::string(reinterpret_cast<char*>(bytes), size_t(count)));
            zbx_free_hook(bytes);
            ZBPicture* frame = FCRenderZlash::renderMovieFile(dir.wide("c.swf"), kWidth, kHeight, 0);
            ASSERT_NE(frame, nullptr);
            RgbPicture played;
            played.rgb = picturePixels(frame, &played.width, &played.height);
            delete frame;
            expectSamePixels({{{"png", &png}, {"movie", &played}}});
        }
    }
}

namespace {

class LongTextCharts : public ProgramFontsTest {};

// One format of a chart and the most bytes it may take.
struct ChartFormat {
    char const* file;
    size_t most;
};

// Makes the chart of args (with home as its installation) in every format
// into work, checks its size, and that in every output the axis titles
// stand cut to the sides of the plot they name: each one's ink, in its
// strip, runs from the one end of the plot's side to the other and no
// further.
void checkLongTextChart(std::string const& home, ZBTempDir const& work, std::vector<std::string> const& args,
                        std::vector<ChartFormat> const& formats)
{
    std::vector<RgbPicture> pictures;
    FGRect plot, across, upward; // pixels: the plot, the strips of the two axis titles
    for (ChartFormat const& f : formats) {
        SCOPED_TRACE(f.file);
        FCData data;
        FCChartArea* area = zbMakeCommandLineChart(home, args, work.file(f.file), data);
        ASSERT_NE(area, nullptr);
        FCPlotArea const& p = *area->plotArea;
        auto pixels = [](FGRect const& r) { return FGRect(r.xmin / 20, r.xmax / 20, r.ymin / 20, r.ymax / 20); };
        plot = pixels(p.inner);
        across = pixels(p.hAxis1.titleRect);
        upward = pixels(p.vAxis1.titleRect);
        delete area;
        std::string bytes = work.read(f.file);
        EXPECT_GT(bytes.size(), 0u);
        EXPECT_LT(bytes.size(), f.most);
        std::string name = f.file;
        if (name == "c.png")
            pictures.push_back(zbReadPngBytes(bytes));
        else if (name == "c.svg")
            pictures.push_back(zbRenderSvg(work.file(f.file), 600, 300));
        else if (name == "c.pdf")
            pictures.push_back(zbRenderPdf(work.file(f.file), 600, 300));
        else {
            SwfMovie movie = swfWalk(ByteVec(bytes.begin(), bytes.end()));
            ASSERT_TRUE(movie.ok()) << movie.report();
            ZBPicture* frame = FCRenderZlash::renderMovieFile(work.wide(f.file), 600, 300, movie.showFrames - 1);
            ASSERT_NE(frame, nullptr);
            RgbPicture played;
            played.rgb = picturePixels(frame, &played.width, &played.height);
            delete frame;
            pictures.push_back(played);
        }
    }
    ASSERT_EQ(pictures.size(), 4u);
    ASSERT_LT(across.ymax, 299);
    ASSERT_GT(upward.xmin, 0);
    for (RgbPicture const& p : pictures) {
        ASSERT_TRUE(p.ok()) << p.error;
        // Pixels of the titles' black text in the box, inclusive: darker
        // than the background's gradient at the chart's left edge in
        // their row.
        auto black = [&p](int x0, int x1, int y0, int y1) {
            int n = 0;
            for (int y = y0; y <= y1; ++y) {
                unsigned char const* edge = p.at(2, y);
                for (int x = x0; x <= x1; ++x) {
                    unsigned char const* c = p.at(x, y);
                    n += c[0] + c[1] + c[2] + 60 < edge[0] + edge[1] + edge[2] ? 1 : 0;
                }
            }
            return n;
        };
        // The horizontal axis title below the plot, the vertical one left
        // of it, each within a pixel of the plot's side, reaching to
        // within 15 pixels of both its ends.
        EXPECT_EQ(black(1, plot.xmin - 2, across.ymin, across.ymax), 0);
        EXPECT_EQ(black(plot.xmax + 2, 598, across.ymin, across.ymax), 0);
        EXPECT_GT(black(plot.xmin - 1, plot.xmin + 15, across.ymin, across.ymax), 0);
        EXPECT_GT(black(plot.xmax - 15, plot.xmax + 1, across.ymin, across.ymax), 0);
        EXPECT_EQ(black(upward.xmin, upward.xmax, 1, plot.ymin - 2), 0);
        EXPECT_EQ(black(upward.xmin, upward.xmax, plot.ymax + 2, 298), 0);
        EXPECT_GT(black(upward.xmin, upward.xmax, plot.ymin - 1, plot.ymin + 15), 0);
        EXPECT_GT(black(upward.xmin, upward.xmax, plot.ymax - 15, plot.ymax + 1), 0);
    }
}


// The default style with the title block aligned (a kFCTitle code), saved
// in work as name; its path, empty when it cannot be saved.
std::string alignedStyle(ZBTempDir const& work, std::string const& name, int32_t alignment)
{
    FCChartArea* styled = nullptr;
    if (fcLoadDefaultStyle(&styled) != kFCStyleRead)
        return std::string();
    styled->title->style->alignment = alignment;
    std::string style = work.file(name + ".kcs");
    bool saved = fcSaveStyleFile(ZBStringW(style.c_str()), styled, nullptr, nullptr, nullptr, false, nullptr);
    delete styled;
    return saved ? style : std::string();
}

struct Alignment {
    char const* name;
    int32_t code;
};
Alignment const kAlignments[] = {{"left", kFCTitleLeft}, {"centred", kFCTitleCentered}, {"right", kFCTitleRight}};

} // namespace

// A chart of the default style with a title, a subtitle and both axis
// titles of 200,000 characters each, as the command line makes it, with
// the title block aligned left, centred and right: the title and subtitle
// shrink to a twip, under the pixel below which no output draws a glyph,
// and the axis titles are cut with an ellipsis to the sides of the plot,
// so that the picture, the SVG, the PDF and the movie hold what the chart
// shows, as they do for texts of megabytes. The axis titles run along the
// plot's sides, and no further, in our picture, in rsvg-convert's drawing
// of the SVG, in pdftoppm's of the PDF and in our player's last frame of
// the movie.
TEST_F(LongTextCharts, LongTextsCostWhatTheChartShowsInEveryAlignment)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string const text(200000, 'S');
    for (Alignment const& alignment : kAlignments) {
        SCOPED_TRACE(alignment.name);
        std::string style = alignedStyle(work, alignment.name, alignment.code);
        ASSERT_FALSE(style.empty());
        // Not looping: the movie's last frame shows the chart, not the
        // cover a loop fades into.
        std::vector<std::string> const args = {"-s",           style,         "--width",       "600",
                                               "--height",     "300",         "--looping",     "false",
                                               "-n",           "a;b;c\\nS1;1;2;3",
                                               "-t",           text,          "--subtitle",    text,
                                               "--haxis-title", text,         "--vaxis-title", text};
        // The bounds: a few times what the chart without the texts takes.
        checkLongTextChart(home.path(), work, args,
                           {{"c.png", 100000}, {"c.svg", 150000}, {"c.pdf", 150000}, {"c.swf", 60000}});
    }
}

namespace {

// A slot a long text is given in: the command line's option (the names'
// option takes the text between two short names), the batch's request
// lines before the text and the text the batch gives the slot back, and
// whether the title block's alignment moves it.
struct TextSlot {
    char const* name;
    char const* option;
    char const* request;
    char const* restore;
    bool aligned;
};
TextSlot const kTextSlots[] = {
    {"title", "-t", "18\n", "", true},
    {"subtitle", "--subtitle", "20\n", "", true},
    {"horizontal axis title", "--haxis-title", "50\n0\n", "", false},
    {"vertical axis title", "--vaxis-title", "50\n1\n", "", false},
    {"legend", "-i", "35\n0\n", "S1", false},
    {"category name", "-c", "29\n1\n", "b", false},
};

// Glyphs narrower than an em, about an em and wider (UTF-8).
char const* const kLongTextGlyphs[] = {"a", "\xE2\x80\x94", "\xE2\x80\xA6", "\xE2\x84\xA2", "@"};

// The chart of the long texts: three categories of one series at 600 x 300.
char const* const kSmallData = ";a;b;c\\nS1;1;2;3";

// The most bytes a chart with a long text takes in any format.
constexpr size_t kMostChartBytes = 100000;
// The long texts' length, characters: a title of it shrinks below a pixel
// and an axis title runs far past the chart, as at a million characters.
constexpr int kLongTextLength = 4000;

// Whether a pixel is darker than below in some channel.
bool inked(unsigned char const* rgb, int below)
{
    return rgb[0] < below || rgb[1] < below || rgb[2] < below;
}

// The rows where a renderer's drawing of our document of texts on white
// holds ink that our picture does not show anywhere near (a pixel either
// way): a line of glyphs too small to see that the document still wrote.
// More than a quarter of a row such pixels makes the row count; -1 when
// the pictures cannot be compared.
int rowsOfInkNotOurs(RgbPicture const& ours, RgbPicture const& theirs)
{
    if (!ours.ok() || !theirs.ok() || ours.width != theirs.width || ours.height != theirs.height)
        return -1;
    int rows = 0;
    for (int y = 0; y < ours.height; ++y) {
        int foreign = 0;
        for (int x = 0; x < ours.width; ++x) {
            if (!inked(theirs.at(x, y), 224))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < ours.width && v < ours.height && inked(ours.at(u, v), 250);
                }
            foreign += near ? 0 : 1;
        }
        rows += foreign * 4 > ours.width ? 1 : 0;
    }
    return rows;
}

// A batch's answers to exports: the bytes of each ExportAsBinary, in turn;
// false when an answer is not a chart and its status 0.
bool exportedCharts(std::string const& out, std::vector<std::string>& charts)
{
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            return false;
        std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line == "0")
            continue;
        size_t count = size_t(std::stoul(line));
        if (at + count + 2 > out.size() || out.compare(at + count, 2, "0\n") != 0)
            return false;
        charts.push_back(out.substr(at, count));
        at += count + 2;
    }
    return true;
}

// A text as an argument of the batch's UTF-8 mode, where + is a space and
// _XX the byte XX.
std::string batchArgument(std::string const& text)
{
    std::string out;
    for (char c : text)
        out += c == '_' ? "_5F" : c == '+' ? "_2B" : std::string(1, c);
    return out;
}

// Strips every node below node of its content but texts.
void keepTextsOnly(FGNode* node)
{
    if (!node)
        return;
    if (node->content && node->content->kind != FGChar::kText) {
        node->clipLayer = false;
        node->setContent(nullptr);
    }
    for (int i = 0; i < node->children.count; ++i)
        keepTextsOnly(node->children.data[i]);
}

// The scene's texts alone on a white stage, so that what each output draws
// of it is the glyphs of its texts.
void keepTextsOnly(FGScene& scene)
{
    keepTextsOnly(scene.root);
    for (unsigned char& channel : scene.background)
        channel = 255;
}

// Our picture of scene and our player's first frame of its movie (made as
// c.swf in dir) into drawn.
void picturesOfTexts(FGScene& scene, ZBTempDir const& dir, SceneDrawn& drawn)
{
    unsigned char* bytes = nullptr;
    int count = 0;
    ASSERT_TRUE(fcGenRenderAndEncode(&scene, 600, 300, kFCGenFormatPng, 85, 1, &bytes, &count, nullptr));
    drawn.png = zbReadPngBytes(std::string(reinterpret_cast<char*>(bytes), size_t(count)));
    zbx_free_hook(bytes);
    ZBPicture* frame = FCRenderZlash::renderMovieFile(dir.wide("c.swf"), 600, 300, 0);
    ASSERT_NE(frame, nullptr);
    RgbPicture played;
    played.rgb = picturePixels(frame, &played.width, &played.height);
    delete frame;
    drawn.played.push_back(played);
}

// The glyphs of a movie's text records; -1 when the walker refuses it.
int movieGlyphs(std::string const& swf)
{
    SwfMovie movie = swfWalk(ByteVec(swf.begin(), swf.end()));
    if (!movie.ok())
        return -1;
    int glyphs = 0;
    for (auto const& entry : movie.characters)
        for (SwfTextRecord const& r : entry.second.records)
            glyphs += int(r.glyphs.size());
    return glyphs;
}

} // namespace

// A long text of glyphs of every width, in every slot and every alignment
// of the title block, made as the command line makes it and through the
// batch: every output of the chart stays under 100 KB. The picture, the
// movie, the SVG and the PDF draw the same glyphs: of the chart's texts,
// the movie's text records, the SVG's glyph paths and the PDF's filled
// glyphs count the same and our picture is our player's frame of the
// movie; neither rsvg-convert's drawing of the SVG nor pdftoppm's of the
// PDF holds a line of ink that our picture does not show (the glyphs of a
// title shrunk below a pixel, which those documents used to hold). The
// batch's movie holds the glyphs the command line's does.
TEST_F(LongTextCharts, EveryGlyphInEverySlotCostsWhatTheChartShows)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string styles[3];
    for (int a = 0; a < 3; ++a) {
        styles[a] = alignedStyle(work, kAlignments[a].name, kAlignments[a].code);
        ASSERT_FALSE(styles[a].empty());
    }
    for (char const* glyph : kLongTextGlyphs) {
        std::string text;
        for (int i = 0; i < kLongTextLength; ++i)
            text += glyph;
        std::string batch = "76\n1\n4\n600\n6\n300\n27\na;b;c\n41\n0\n1;2;3\n35\n0\nS1\n";
        // The movie glyphs of the command line's charts, in the order the
        // batch exports them.
        std::vector<int> commandLineMovieGlyphs;
        std::vector<std::string> names;
        for (TextSlot const& slot : kTextSlots) {
            for (int a = 0; a < 3; ++a) {
                if (!slot.aligned && kAlignments[a].code != kFCTitleCentered)
                    continue;
                SCOPED_TRACE(testing::Message() << glyph << " in the " << slot.name << ", "
                                                << kAlignments[a].name);
                std::string value = std::string(slot.option) == "-c" ? "a;" + text + ";c" : text;
                // The slots that shrink their text, where a glyph too small
                // to show was written, drawn by the independent renderers.
                bool const drawnByRenderers = slot.aligned && kAlignments[a].code == kFCTitleLeft;
                std::vector<std::string> const args = {"-s",   styles[a], "--width", "600", "--height", "300",
                                                       "-n",   kSmallData, slot.option, value};
                for (char const* file : {"c.png", "c.svg", "c.pdf", "c.swf"}) {
                    SCOPED_TRACE(file);
                    FCData data;
                    FCChartArea* area = zbMakeCommandLineChart(home.path(), args, work.file(file), data);
                    ASSERT_NE(area, nullptr);
                    size_t size = work.read(file).size();
                    EXPECT_GT(size, 0u);
                    EXPECT_LT(size, kMostChartBytes);
                    if (std::string(file) == "c.png") {
                        // The still scene's texts alone: every output writes
                        // the glyphs the picture draws.
                        keepTextsOnly(*area->scene);
                        ZBTempDir still;
                        GlyphCounts counts;
                        countGlyphs(*area->scene, still, counts);
                        EXPECT_EQ(counts.svg, counts.movie);
                        EXPECT_EQ(counts.pdf, counts.movie);
                        SceneDrawn drawn;
                        if (drawnByRenderers) {
                            drawSceneEveryWay(*area->scene, 600, 300, {0}, drawn);
                            EXPECT_EQ(rowsOfInkNotOurs(drawn.png, drawn.pdf), 0);
                            EXPECT_EQ(rowsOfInkNotOurs(drawn.png, drawn.svg), 0);
                        } else {
                            picturesOfTexts(*area->scene, still, drawn);
                        }
                        ASSERT_EQ(drawn.played.size(), 1u);
                        // A channel may differ where a glyph's edge crosses a
                        // pixel: the movie states places in whole twips.
                        PixelDifference d = zbComparePictures(drawn.png, drawn.played[0], 72);
                        EXPECT_EQ(d.differing, 0u) << d.report();
                    }
                    if (std::string(file) == "c.swf") {
                        commandLineMovieGlyphs.push_back(movieGlyphs(work.read(file)));
                        names.push_back(std::string(slot.name) + ", " + kAlignments[a].name);
                    }
                    delete area;
                }
                batch += "2\n" + batchArgument(styles[a]) + "\n" + slot.request + text + "\n";
                for (char const* format : {"png", "svg", "pdf", "swf"})
                    batch += std::string("52\n") + format + "\n55\n";
                batch += slot.request + std::string(slot.restore) + "\n";
            }
        }
        SCOPED_TRACE(testing::Message() << glyph << " through the batch");
        MemoryBatch run(batch);
        run.run();
        std::vector<std::string> charts;
        ASSERT_TRUE(exportedCharts(run.out(), charts)) << run.out().substr(0, 200);
        ASSERT_EQ(charts.size(), 4 * commandLineMovieGlyphs.size());
        for (size_t i = 0; i < charts.size(); ++i) {
            EXPECT_LT(charts[i].size(), kMostChartBytes) << "chart " << i;
            if (i % 4 == 3) {
                EXPECT_EQ(movieGlyphs(charts[i]), commandLineMovieGlyphs[i / 4]) << names[i / 4];
            }
        }
    }
}
