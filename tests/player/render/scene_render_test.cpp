#include "player/render/scene_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/picture.h"
#include "player/model/dictionary.h"
#include "player/model/player.h"
#include "player/model/player_setup.h"
#include "player/raster/sw_draw.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/alloc_failure.h"
#include "support/temp_dir.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// A scene of width x height pixels (20 twips each) on a background (red,
// green, blue, alpha), with helpers that add nodes showing rectangles.
struct SceneMaker {
    FGScene* scene;

    SceneMaker(int width, int height, Bytes const& background = {255, 255, 255, 255}) : scene(new FGScene())
    {
        scene->width = width * 20;
        scene->height = height * 20;
        memcpy(scene->background, background.data(), 4);
    }
    ~SceneMaker() { delete scene; }
    SceneMaker(SceneMaker const&) = delete;
    SceneMaker& operator=(SceneMaker const&) = delete;

    // A node under parent (the root when null) showing a new shape.
    FGNode* shapeNode(FGNode* parent = nullptr)
    {
        FGNode* node = new FGNode();
        (parent ? parent : scene->root)->addChild(node);
        EXPECT_NE(node->getShape(scene), nullptr);
        return node;
    }
    static FGShape* shapeOf(FGNode* node) { return static_cast<FGShape*>(node->content); }

    // A solid fill (red, green, blue, alpha); its 1-based number.
    static int solid(FGShape* shape, Bytes const& rgba)
    {
        FGFillStyle f;
        f.type = FGFillStyle::kSolid;
        f.red = rgba[0];
        f.green = rgba[1];
        f.blue = rgba[2];
        f.alpha = rgba[3];
        EXPECT_TRUE(shape->fillStyles.append(f));
        return shape->fillStyles.count;
    }
    // The rectangle (twips) clockwise on the target, its inside on side 1.
    static void rect(FGShape* shape, int x0, int y0, int x1, int y1, int fill, int line = 0)
    {
        FGPoint const p[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 4; ++i) {
            FGShapeEdge e;
            e.isStraight = true;
            e.newPath = i == 0;
            e.from = p[i];
            e.to = p[i + 1];
            e.control = p[i + 1];
            e.fill0 = 0;
            e.fill1 = fill;
            e.line = line;
            EXPECT_TRUE(shape->edges.append(e));
        }
    }
    // A node with a rectangle of one solid colour, in pixels.
    FGNode* box(int x0, int y0, int x1, int y1, Bytes const& rgba, FGNode* parent = nullptr)
    {
        FGNode* node = shapeNode(parent);
        FGShape* shape = shapeOf(node);
        rect(shape, x0 * 20, y0 * 20, x1 * 20, y1 * 20, solid(shape, rgba));
        return node;
    }
};

// Bytes 0 to 2 of a buffer pixel, turned into red, green, blue.
Bytes rgbAt(uint8_t const* pixels, int width, int x, int y)
{
    uint8_t const* p = pixels + (size_t(y) * width + x) * 4;
    return Bytes{p[2], p[1], p[0]};
}

Bytes const kRed = {255, 0, 0, 255};
Bytes const kBlue = {0, 0, 255, 255};
Bytes const kBlack = {0, 0, 0, 255};
Bytes const kWhiteRGB = {255, 255, 255};

// ---------------------------------------------------------------------------
// Target, background, matrices
// ---------------------------------------------------------------------------

TEST(FCRenderZlash, BackgroundAndSize)
{
    SceneMaker m(4, 3, {255, 0, 0, 255});
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 4, 3);
    ASSERT_NE(pixels, nullptr);
    ASSERT_NE(r.player, nullptr);
    // Turned into the player's order: blue, green, red, alpha.
    EXPECT_EQ(r.player->dictionary->background, zfColor(0, 0, 255, 255));
    EXPECT_EQ(Bytes(pixels, pixels + 4), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(r.player->frameXMax, 80);
    EXPECT_EQ(r.player->frameYMax, 60);
    EXPECT_EQ(r.player->frameRate, 12.0f);
    // Sizes below 1 make a 1 x 1 target.
    ASSERT_NE(r.render(m.scene, 0, -5), nullptr);
    EXPECT_EQ(r.drawer->widthPixels, 1);
    EXPECT_EQ(r.drawer->rows, 1);
    EXPECT_EQ(r.render(nullptr, 4, 3), nullptr);
}

TEST(FCRenderZlash, TargetsPast31BitsAreRefused)
{
    SceneMaker m(4, 3);
    struct Case {
        int width, height;
        bool oversample;
    } const cases[] = {
        {65536, 16365, false}, // (16365 + 19) rows of 65536 x 4 bytes: 2^32, 0 in 32 bits
        {65536, 8173, false},  // 2^31 bytes
        {21846, 16365, true},  // 65538 columns once oversampled
        {0x7FFFFFFF, 1, false},
    };
    for (Case const& c : cases) {
        FCRenderZlash r;
        r.oversample = c.oversample ? 1 : 0;
        EXPECT_EQ(r.render(m.scene, c.width, c.height), nullptr) << c.width << " " << c.height;
        EXPECT_EQ(r.renderPicture(m.scene, c.width, c.height), nullptr);
        EXPECT_EQ(r.player, nullptr);
    }
}

TEST(FCRenderZlash, TwipsMapToPixelsAndColoursToThePlayersOrder)
{
    // 8000 x 6000 twips at 400 x 300: 1/20 pixel per twip.
    SceneMaker m(400, 300);
    m.box(10, 5, 11, 6, {10, 20, 30, 255});
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 400, 300);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 400, 10, 5), (Bytes{10, 20, 30}));
    EXPECT_EQ(rgbAt(pixels, 400, 9, 5), kWhiteRGB);
    EXPECT_EQ(rgbAt(pixels, 400, 11, 5), kWhiteRGB);
    EXPECT_EQ(rgbAt(pixels, 400, 10, 6), kWhiteRGB);
    // At half the size the square is a quarter of pixel (5, 2).
    pixels = r.render(m.scene, 200, 150);
    ASSERT_NE(pixels, nullptr);
    EXPECT_NE(rgbAt(pixels, 200, 5, 2), kWhiteRGB);
    EXPECT_EQ(rgbAt(pixels, 200, 4, 2), kWhiteRGB);
}

TEST(FCRenderZlash, OversampledBufferHasThePictureWidth)
{
    SceneMaker m(40, 30);
    m.box(10, 10, 30, 20, {0, 0, 0, 255});
    FCRenderZlash plain;
    FCRenderZlash wide;
    wide.oversample = 1;
    uint8_t* a = plain.render(m.scene, 40, 30);
    uint8_t* b = wide.render(m.scene, 40, 30);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(wide.drawer->widthPixels, 120);
    // Away from the box's sides (where each channel sees its own third of
    // the pixel) the pictures agree.
    for (int y = 0; y < 30; ++y)
        for (int x : {0, 5, 12, 20, 28, 35, 39})
            ASSERT_EQ(rgbAt(b, 40, x, y), rgbAt(a, 40, x, y)) << x << " " << y;
    EXPECT_EQ(rgbAt(b, 40, 20, 15), (Bytes{0, 0, 0}));
    ZBPicture* p = wide.renderPicture(m.scene, 40, 30);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 40);
    delete p;
}

TEST(FCRenderZlash, RenderPictureTurnsRowsOver)
{
    SceneMaker m(2, 2);
    m.box(0, 0, 2, 1, {255, 0, 0, 255});
    FCRenderZlash r;
    ZBPicture* p = r.renderPicture(m.scene, 2, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->format, kZBPictureRGB);
    // Buffer row 0 (the top, red) is the picture's stored row 1.
    EXPECT_EQ(Bytes(p->row(1), p->row(1) + 6), (Bytes{255, 0, 0, 255, 0, 0}));
    EXPECT_EQ(Bytes(p->row(0), p->row(0) + 6), (Bytes{255, 255, 255, 255, 255, 255}));
    delete p;
    // The renderer keeps its player and drawer.
    EXPECT_NE(r.drawer, nullptr);
}

// ---------------------------------------------------------------------------
// Nodes: alpha, visibility, content kinds
// ---------------------------------------------------------------------------

TEST(FCRenderZlash, AlphaMultipliesDownTheTree)
{
    // Black squares over white. Alpha 0.5 reaches the drawer as a
    // multiplier of 128: alpha (255 x 128) >> 8 = 127, a' = 127, white
    // keeps 129 / 256: 128. Its child at 0.5 gets 64: alpha 63, 192.
    SceneMaker m(30, 10);
    FGNode* parent = m.box(0, 0, 10, 10, kBlack);
    parent->alpha.value = 0.5f;
    FGNode* child = m.box(10, 0, 20, 10, kBlack, parent);
    child->alpha.value = 0.5f;
    FGNode* full = m.box(20, 0, 30, 10, kBlack, parent);
    (void)full;
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 30, 10);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 30, 5, 5), (Bytes{128, 128, 128}));
    EXPECT_EQ(rgbAt(pixels, 30, 15, 5), (Bytes{192, 192, 192}));
    // A child of alpha 1 takes its parent's transform.
    EXPECT_EQ(rgbAt(pixels, 30, 25, 5), (Bytes{128, 128, 128}));
}

TEST(FCRenderZlash, HiddenAndInvisibleNodes)
{
    struct Case {
        char const* name;
        float parentAlpha;
        bool parentVisible;
        float childAlpha;
        Bytes parentPixel, childPixel;
    } const cases[] = {
        {"alpha 0: nothing, the child inherits it", 0.0f, true, 1.0f, kWhiteRGB, kWhiteRGB},
        {"invisible: its child is drawn", 1.0f, false, 1.0f, kWhiteRGB, {0, 0, 0}},
        {"invisible and alpha 0.5: the child is half", 0.5f, false, 1.0f, kWhiteRGB, {128, 128, 128}},
    };
    for (Case const& c : cases) {
        SceneMaker m(20, 10);
        FGNode* parent = m.box(0, 0, 10, 10, kBlack);
        parent->alpha.value = c.parentAlpha;
        parent->visible.value = c.parentVisible;
        FGNode* child = m.box(10, 0, 20, 10, kBlack, parent);
        child->alpha.value = c.childAlpha;
        FCRenderZlash r;
        uint8_t* pixels = r.render(m.scene, 20, 10);
        ASSERT_NE(pixels, nullptr) << c.name;
        EXPECT_EQ(rgbAt(pixels, 20, 5, 5), c.parentPixel) << c.name;
        EXPECT_EQ(rgbAt(pixels, 20, 15, 5), c.childPixel) << c.name;
    }
}

TEST(FCRenderZlash, FlagsAreRefreshedUnderInvisibleNodes)
{
    // A child moved after a first render, below an invisible parent, is
    // drawn where it now is: its cached identity flag is refreshed too.
    SceneMaker m(20, 10);
    FGNode* parent = m.shapeNode();
    FGNode* child = m.box(0, 0, 5, 10, kBlack, parent);
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 20, 10);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 20, 2, 5), (Bytes{0, 0, 0}));
    parent->visible.value = false;
    child->position.value = ZBVector2T<float>(200.0f, 0.0f);
    pixels = r.render(m.scene, 20, 10);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 20, 2, 5), kWhiteRGB);
    EXPECT_EQ(rgbAt(pixels, 20, 12, 5), (Bytes{0, 0, 0}));
    EXPECT_TRUE(parent->visible.value == false);
}

TEST(FCRenderZlash, OnlyShapesAndTextsAreDrawn)
{
    // A bitmap character as a node's content draws nothing; its children
    // are visited.
    SceneMaker m(20, 10);
    FGBitmap* bitmap = new FGBitmap(1);
    FGNode* node = new FGNode(bitmap);
    m.scene->addChild(node);
    m.box(10, 0, 20, 10, kBlack, node);
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 20, 10);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 20, 5, 5), kWhiteRGB);
    EXPECT_EQ(rgbAt(pixels, 20, 15, 5), (Bytes{0, 0, 0}));
}

TEST(FCRenderZlash, TheWalkDrawsTheSidesAsTheyAreAndChangesNoEdge)
{
    // A box drawn clockwise on the target with its fill in fill 0, on the
    // outside of travel: the walk takes the scene as it finds it, and the
    // scene's settling puts the fill inside.
    SceneMaker m(20, 20);
    FGShape* shape = SceneMaker::shapeOf(m.shapeNode());
    shape->addQuad({100, 100}, {300, 100}, {300, 300}, {100, 300}, SceneMaker::solid(shape, kRed));
    std::vector<FGShapeEdge> drawn(shape->edges.data, shape->edges.data + shape->edges.count);
    FCRenderZlash r;
    ASSERT_NE(r.render(m.scene, 20, 20), nullptr);
    ASSERT_EQ(shape->edges.count, int(drawn.size()));
    EXPECT_EQ(memcmp(shape->edges.data, drawn.data(), drawn.size() * sizeof(FGShapeEdge)), 0);

    m.scene->settleFills();
    EXPECT_EQ(shape->edges.data[0].fill0, 0);
    uint8_t* pixels = r.render(m.scene, 20, 20);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 20, 10, 10), (Bytes{255, 0, 0}));
    EXPECT_EQ(rgbAt(pixels, 20, 2, 2), kWhiteRGB);
    EXPECT_EQ(rgbAt(pixels, 20, 17, 17), kWhiteRGB);
}

TEST(FCRenderZlash, LinesAndGradients)
{
    SceneMaker m(40, 20);
    // A 2-pixel blue line along y = 3 from x 5 to 35.
    FGNode* lineNode = m.shapeNode();
    FGShape* shape = SceneMaker::shapeOf(lineNode);
    FGLineStyle line;
    line.width = 40;
    line.blue = 255;
    line.alpha = 255;
    ASSERT_TRUE(shape->lineStyles.append(line));
    FGShapeEdge e;
    e.isStraight = true;
    e.newPath = true;
    e.from = FGPoint(100, 60);
    e.to = FGPoint(700, 60);
    e.control = e.to;
    e.fill0 = e.fill1 = 0;
    e.line = 1;
    ASSERT_TRUE(shape->edges.append(e));
    // A linear gradient black to white across x 0 to 40, y 10 to 20; a
    // radial one would read the distance table, which render sets up.
    FGNode* gradientNode = m.shapeNode();
    FGShape* g = SceneMaker::shapeOf(gradientNode);
    FGFillStyle f;
    f.type = FGFillStyle::kLinearGradient;
    f.gradient.count = 2;
    f.gradient.stops[0] = {0, 0, 0, 255, 0};
    f.gradient.stops[1] = {255, 255, 255, 255, 255};
    // The gradient square (-16384 .. 16384) over the box.
    f.matrix = FGMatrix(800.0f / 32768, 200.0f / 32768, 0, 0, 400, 300);
    ASSERT_TRUE(g->fillStyles.append(f));
    SceneMaker::rect(g, 0, 200, 800, 400, 1);
    f.type = FGFillStyle::kRadialGradient;
    f.matrix = FGMatrix(100.0f / 16384, 100.0f / 16384, 0, 0, 700, 60);
    ASSERT_TRUE(g->fillStyles.append(f));
    SceneMaker::rect(g, 600, 0, 800, 120, 2);
    zfTerminate();
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 40, 20);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 40, 20, 2), (Bytes{0, 0, 255}));
    EXPECT_EQ(rgbAt(pixels, 40, 20, 3), (Bytes{0, 0, 255}));
    EXPECT_EQ(rgbAt(pixels, 40, 20, 5), kWhiteRGB);
    // Ramp entry (x / 40) x 256 at the pixel's left side: darker left.
    int left = rgbAt(pixels, 40, 2, 15)[0];
    int middle = rgbAt(pixels, 40, 20, 15)[0];
    int right = rgbAt(pixels, 40, 37, 15)[0];
    EXPECT_LT(left, 20);
    EXPECT_NEAR(middle, 128, 4);
    EXPECT_GT(right, 235);
    // The radial gradient: black at its centre (35, 3), white at 5 pixels.
    EXPECT_LT(rgbAt(pixels, 40, 35, 3)[0], 40);
    EXPECT_EQ(rgbAt(pixels, 40, 39, 0), kWhiteRGB);
}

// A dense noisy polyline of count points (twips) across width pixels from
// x0, around y0: a fixed generator, so every call makes the same points,
// no two in a row alike (a piece of no length would split the stroke's
// painting). Edges with line style line and the fills given; a curve
// every curveEvery edges when that is above 0, and the line style changing
// to otherLine from the edge at switchAt (when above 0).
void denseLine(FGShape* shape, int count, int x0, int width, int y0, int line, int fill0, int fill1,
               int curveEvery = 0, int otherLine = 0, int switchAt = 0)
{
    unsigned state = 4321;
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % 801) - 400;
    };
    FGPoint previous(x0 * 20, y0 * 20);
    for (int i = 1; i < count; ++i) {
        FGPoint p(x0 * 20 + int(int64_t(width) * 20 * i / count), y0 * 20 + (i % 500) - 250 + next());
        if (p == previous)
            p.y += 1;
        FGShapeEdge e;
        e.isStraight = !(curveEvery > 0 && i % curveEvery == 0);
        e.newPath = i == 1;
        e.from = previous;
        e.to = p;
        e.control = e.isStraight ? p : FGPoint(previous.x, p.y);
        e.fill0 = fill0;
        e.fill1 = fill1;
        e.line = switchAt > 0 && i >= switchAt ? otherLine : line;
        EXPECT_TRUE(shape->edges.append(e));
        previous = p;
    }
}

// Bytes 0 to 2 of every pixel of a render of the scene, lines thinned or
// not.
Bytes renderColours(FGScene* scene, int width, int height, bool thin)
{
    FCRenderZlash r;
    r.thinLines = thin ? 1 : 0;
    uint8_t const* pixels = r.render(scene, width, height);
    EXPECT_NE(pixels, nullptr);
    Bytes all;
    for (int i = 0; pixels && i < width * height; ++i)
        all.insert(all.end(), pixels + 4 * i, pixels + 4 * i + 3);
    return all;
}

TEST(FCRenderZlash, DenseLinesAreThinnedWithinTheirEdgePixels)
{
    // Eight thousand points over 100 pixels, thinned as the shape is built
    // and as it is stroked, against neither: the two renders differ only in
    // the cover of a few pixels along the stroke's edge, by no more than
    // half a pixel's.
    struct Case {
        char const* name;
        int curveEvery;
        int switchAt;
    } const cases[] = {
        {"one straight run", 0, 0},
        {"curves between straight runs", 37, 0},
        {"a second line style", 0, 5000},
    };
    for (Case const& c : cases) {
        SceneMaker m(120, 80);
        FGShape* shape = SceneMaker::shapeOf(m.shapeNode());
        FGLineStyle line;
        line.width = 40;
        line.alpha = 255;
        ASSERT_TRUE(shape->lineStyles.append(line));
        line.blue = 255;
        ASSERT_TRUE(shape->lineStyles.append(line));
        denseLine(shape, 8000, 10, 100, 40, 1, 0, 0, c.curveEvery, 2, c.switchAt);
        Bytes thinned = renderColours(m.scene, 120, 80, true);
        Bytes whole = renderColours(m.scene, 120, 80, false);
        ASSERT_EQ(thinned.size(), whole.size());
        int differing = 0, inked = 0, largest = 0;
        for (size_t i = 0; i < whole.size(); i += 3) {
            int d = 0;
            for (size_t k = i; k < i + 3; ++k)
                d = std::max(d, std::abs(int(thinned[k]) - int(whole[k])));
            differing += d > 0 ? 1 : 0;
            inked += whole[i + 1] < 255 ? 1 : 0;
            largest = std::max(largest, d);
        }
        EXPECT_LE(largest, 128) << c.name;
        EXPECT_GT(inked, 1000) << c.name;
        EXPECT_LT(differing, inked / 20) << c.name;
    }
}

TEST(FCRenderZlash, FilledOutlinesAreNeverThinned)
{
    // A dense outline closed into a filled area, without a line: every
    // edge counts for the fill, and both renders are the same to the byte.
    SceneMaker m(120, 80);
    FGShape* shape = SceneMaker::shapeOf(m.shapeNode());
    int fill = SceneMaker::solid(shape, kRed);
    denseLine(shape, 8000, 10, 100, 35, 0, 0, fill);
    FGShapeEdge close;
    close.isStraight = true;
    close.newPath = false;
    close.from = shape->edges.data[shape->edges.count - 1].to;
    close.to = FGPoint(close.from.x, 1500);
    close.control = close.to;
    close.fill0 = 0;
    close.fill1 = fill;
    close.line = 0;
    ASSERT_TRUE(shape->edges.append(close));
    close.from = close.to;
    close.to = FGPoint(200, 1500);
    close.control = close.to;
    ASSERT_TRUE(shape->edges.append(close));
    close.from = close.to;
    close.to = shape->edges.data[0].from;
    close.control = close.to;
    ASSERT_TRUE(shape->edges.append(close));
    Bytes thinned = renderColours(m.scene, 120, 80, true);
    EXPECT_TRUE(thinned == renderColours(m.scene, 120, 80, false));
    // The area is there: red inside (bytes blue, green, red).
    EXPECT_EQ(Bytes(thinned.begin() + 3 * (70 * 120 + 60), thinned.begin() + 3 * (70 * 120 + 60) + 3),
              (Bytes{0, 0, 255}));
}

// A filled area over 60 twip columns from x = 200, closed along y = 1500:
// in each column the outline comes in at one height and leaves at another,
// with (runs) or without a run up to its top and down to its bottom between
// them, as the scene leaves a dense column (first, topmost, bottommost and
// last point).
void columnArea(FGShape* shape, int fill, bool runs)
{
    std::vector<FGPoint> points;
    for (int c = 0; c < 60; ++c) {
        int32_t x = 200 + 30 * c;
        int32_t in = 600 + (c * 137) % 500;
        int32_t out = 600 + (c * 71 + 211) % 500;
        points.push_back(FGPoint(x, in));
        if (runs) {
            points.push_back(FGPoint(x, 300 + (c * 53) % 200));
            points.push_back(FGPoint(x, 1200 + (c * 31) % 200));
        }
        points.push_back(FGPoint(x, out));
    }
    points.push_back(FGPoint(200 + 30 * 59, 1500));
    points.push_back(FGPoint(200, 1500));
    for (size_t i = 0; i < points.size(); ++i) {
        FGShapeEdge e;
        e.isStraight = true;
        e.newPath = i == 0;
        e.from = points[i];
        e.to = points[(i + 1) % points.size()];
        e.control = e.to;
        e.fill0 = 0;
        e.fill1 = fill;
        e.line = 0;
        EXPECT_TRUE(shape->edges.append(e));
    }
}

TEST(FCRenderZlash, AFilledRunUpAndDownOneLineFillsAsItsEnds)
{
    // The runs enclose nothing: the area with them and without them cover
    // the same pixels.
    Bytes renders[2];
    for (bool runs : {false, true}) {
        SceneMaker m(120, 80);
        FGShape* shape = SceneMaker::shapeOf(m.shapeNode());
        columnArea(shape, SceneMaker::solid(shape, kRed), runs);
        renders[runs ? 1 : 0] = renderColours(m.scene, 120, 80, true);
    }
    EXPECT_TRUE(renders[0] == renders[1]);
    // The area is there: red inside (bytes blue, green, red).
    EXPECT_EQ(Bytes(renders[1].begin() + 3 * (60 * 120 + 50), renders[1].begin() + 3 * (60 * 120 + 50) + 3),
              (Bytes{0, 0, 255}));
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

TEST(FCRenderZlash, TextGlyphsAdvanceThePen)
{
    // Glyph 'A' a square of 512 units with advance 512; 'B' without outline
    // but with advance 512. At size 240 twips (12 pixels) A moves the pen
    // by 120 twips (6 pixels); B draws nothing and, as in every output,
    // leaves the pen where it is. The squares are 6 pixels wide.
    SceneMaker m(40, 20);
    FGFont* font = m.scene->lib->newFont();
    ASSERT_NE(font, nullptr);
    FGText* text = m.scene->newText();
    ASSERT_NE(text, nullptr);
    unsigned char const black[4] = {0, 0, 0, 255};
    ASSERT_EQ(text->addElement(40, 240, font, 240, black, ZBStringW(L"ABA"), false), 0);
    FGFont::Glyph* a = font->getGlyphRecord('A');
    FGFont::Glyph* b = font->getGlyphRecord('B');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->outline = new FGShape();
    // y grows downward in the em; the square sits on the baseline.
    SceneMaker::rect(a->outline, 0, -512, 512, 0, 1);
    a->advance = 512;
    b->advance = 512;
    FGNode* node = new FGNode(text);
    m.scene->addChild(node);
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 40, 20);
    ASSERT_NE(pixels, nullptr);
    // Baseline at y 12, x from 2: squares at x 2-8 and 8-14, y 6-12.
    for (int x : {3, 7, 9, 13})
        EXPECT_EQ(rgbAt(pixels, 40, x, 9), (Bytes{0, 0, 0})) << x;
    for (int x : {1, 15, 17, 19, 21})
        EXPECT_EQ(rgbAt(pixels, 40, x, 9), kWhiteRGB) << x;
    EXPECT_EQ(rgbAt(pixels, 40, 4, 13), kWhiteRGB);
    EXPECT_EQ(r.drawer->drawingText, 0);
}

// ---------------------------------------------------------------------------
// Bitmap fills
// ---------------------------------------------------------------------------

// A picture of the format, width x height, each stored row filled with the
// bytes given for it (stored row 0 is the bottom row).
ZBPicture* picture(int32_t format, int width, std::vector<Bytes> const& rows)
{
    ZBPicture* p = ZBPicture::create(format, width, int(rows.size()));
    EXPECT_NE(p, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        unsigned char* row = p->row(int32_t(i));
        for (int x = 0; x < width; ++x)
            memcpy(row + x * rows[i].size(), rows[i].data(), rows[i].size());
    }
    return p;
}

Bytes storeBytes(ZBPicture const* p)
{
    return Bytes(p->bits(), p->bits() + size_t(p->stride) * p->height);
}

// A node whose rectangle (pixels) is filled with the picture in that slot,
// the picture fitted as a chart fill fits it: ScaleY = -height of the box
// over the picture's, translated to the box's bottom.
FGNode* pictureBox(SceneMaker& m, int slot, int x0, int y0, int x1, int y1, int pw, int ph,
                   uint8_t type = FGFillStyle::kClippedBitmap)
{
    FGNode* node = m.shapeNode();
    FGShape* shape = SceneMaker::shapeOf(node);
    FGFillStyle f;
    f.type = type;
    f.bitmap = slot;
    f.matrix = FGMatrix(float((x1 - x0) * 20) / pw, -float((y1 - y0) * 20) / ph, 0, 0, float(x0 * 20),
                        float(y1 * 20));
    EXPECT_TRUE(shape->fillStyles.append(f));
    SceneMaker::rect(shape, x0 * 20, y0 * 20, x1 * 20, y1 * 20, 1);
    return node;
}

TEST(FCRenderZlash, PictureFillIsUpright)
{
    // Stored row 0 (the bottom of the picture) blue, row 1 red: red on top.
    SceneMaker m(10, 10);
    ZBPicture* p = picture(kZBPictureRGB, 1, {{0, 0, 255}, {255, 0, 0}});
    FGPicture* entry = m.scene->lib->pictures.addPicture(p);
    ASSERT_NE(entry, nullptr);
    pictureBox(m, entry->index, 0, 0, 10, 10, 1, 2);
    Bytes before = storeBytes(p);
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 10, 10);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 10, 5, 2), (Bytes{255, 0, 0}));
    EXPECT_EQ(rgbAt(pixels, 10, 5, 7), (Bytes{0, 0, 255}));
    EXPECT_EQ(storeBytes(p), before);
    // Nothing is left in the dictionary.
    for (int i = 0; i < r.player->dictionary->chars.count; ++i)
        EXPECT_EQ(r.player->dictionary->chars.data[i], nullptr) << i;
}

TEST(FCRenderZlash, PictureFormats)
{
    struct Case {
        char const* name;
        int32_t format;
        Bytes pixel;    // every pixel of the picture
        Bytes expect;   // red, green, blue over white
    } const cases[] = {
        {"RGB", kZBPictureRGB, {10, 20, 30}, {10, 20, 30}},
        {"RGBA, half", kZBPictureRGBA, {0, 0, 0, 128}, {127, 127, 127}},
        {"grey", kZBPictureGray, {77}, {77, 77, 77}},
        {"grey and alpha", kZBPictureGrayAlpha, {0, 0}, {255, 255, 255}},
        // The alpha bit set is opaque: 0xF801 is red 31 (248), alpha 1.
        {"RGBA 5551, opaque", kZBPictureRGBA5551, {0xF8, 0x01}, {248, 0, 0}},
        {"RGBA 5551, clear", kZBPictureRGBA5551, {0xF8, 0x00}, {255, 255, 255}},
    };
    for (Case const& c : cases) {
        SceneMaker m(8, 8);
        // 4 pixels wide: 3-byte pixels end their rows without padding.
        ZBPicture* p = picture(c.format, 4, {c.pixel, c.pixel, c.pixel});
        FGPicture* entry = m.scene->lib->pictures.addPicture(p);
        ASSERT_NE(entry, nullptr);
        pictureBox(m, entry->index, 0, 0, 6, 8, 4, 3);
        // A second fill of the same picture.
        pictureBox(m, entry->index, 6, 0, 8, 8, 4, 3, FGFillStyle::kRepeatedBitmap);
        Bytes before = storeBytes(p);
        FCRenderZlash r;
        uint8_t* pixels = r.render(m.scene, 8, 8);
        ASSERT_NE(pixels, nullptr) << c.name;
        EXPECT_EQ(rgbAt(pixels, 8, 3, 3), c.expect) << c.name;
        EXPECT_EQ(rgbAt(pixels, 8, 7, 7), c.expect) << c.name;
        EXPECT_EQ(storeBytes(p), before) << c.name;
    }
}

TEST(FCRenderZlash, PalettePicture)
{
    SceneMaker m(8, 8);
    ZBPicture* p = picture(kZBPictureIndexed, 2, {{1}, {0}});
    unsigned char const rgb[6] = {0, 0, 255, 255, 0, 0};
    p->setPaletteRGB(2, rgb);
    ZBPictureIndexed* indexed = p->asIndexed();
    Bytes palette(&indexed->palette[0][0], &indexed->palette[0][0] + 1024);
    FGPicture* entry = m.scene->lib->pictures.addPicture(p);
    ASSERT_NE(entry, nullptr);
    pictureBox(m, entry->index, 0, 0, 8, 8, 2, 2);
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 8, 8);
    ASSERT_NE(pixels, nullptr);
    // Stored row 1 (index 0, blue) on top.
    EXPECT_EQ(rgbAt(pixels, 8, 3, 1), (Bytes{0, 0, 255}));
    EXPECT_EQ(rgbAt(pixels, 8, 3, 6), (Bytes{255, 0, 0}));
    EXPECT_EQ(Bytes(&indexed->palette[0][0], &indexed->palette[0][0] + 1024), palette);
}

TEST(FCRenderZlash, PicturesSharingAStoreShareABitmap)
{
    // Two table slots whose pictures share one pixel store: one bitmap
    // over it, its colours exchanged once (twice would paint red as blue).
    SceneMaker m(10, 10);
    ZBPicture* p = picture(kZBPictureRGB, 2, {{255, 0, 0}, {255, 0, 0}});
    ZBPicture* twin = ZBPicture::createWithStore(kZBPictureRGB, 2, 2, p->stride, p->data.get());
    ASSERT_NE(twin, nullptr);
    FGPictureTable& table = m.scene->lib->pictures;
    FGPicture* first = table.addPicture(p);
    ASSERT_NE(first, nullptr);
    FGPicture* second = new FGPicture(table.slots.count, twin);
    ASSERT_TRUE(table.slots.append(second));
    second->addRef();
    ++table.pictureCount;
    pictureBox(m, first->index, 0, 0, 5, 10, 2, 2);
    pictureBox(m, second->index, 5, 0, 10, 10, 2, 2);
    Bytes before = storeBytes(p);
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 10, 10);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 10, 2, 5), (Bytes{255, 0, 0}));
    EXPECT_EQ(rgbAt(pixels, 10, 7, 5), (Bytes{255, 0, 0}));
    EXPECT_EQ(storeBytes(p), before);
}

TEST(FCRenderZlash, MissingPicturesPaintNothing)
{
    SceneMaker m(10, 10);
    for (int slot : {-1, 0, 5})
        pictureBox(m, slot, 0, 0, 10, 10, 2, 2);
    FCRenderZlash r;
    uint8_t* pixels = r.render(m.scene, 10, 10);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbAt(pixels, 10, 5, 5), kWhiteRGB);
}

TEST(FCRenderZlash, FailuresRestoreThePictures)
{
    // Allowing more and more allocations: every render either fails whole
    // (null) or succeeds, and the picture's bytes are its own afterwards.
    SceneMaker m(10, 10);
    ZBPicture* p = picture(kZBPictureRGB, 2, {{0, 0, 255}, {255, 0, 0}});
    FGPicture* entry = m.scene->lib->pictures.addPicture(p);
    ASSERT_NE(entry, nullptr);
    ZBPicture* q = picture(kZBPictureRGBA5551, 2, {{0xF8, 0x01}, {0x07, 0xC1}});
    FGPicture* second = m.scene->lib->pictures.addPicture(q);
    ASSERT_NE(second, nullptr);
    pictureBox(m, entry->index, 0, 0, 5, 10, 2, 2);
    pictureBox(m, second->index, 5, 0, 10, 10, 2, 2);
    m.box(2, 2, 8, 8, kBlack)->alpha.value = 0.5f;
    Bytes before = storeBytes(p);
    Bytes beforeQ = storeBytes(q);
    FCRenderZlash good;
    uint8_t* expect = good.render(m.scene, 10, 10);
    ASSERT_NE(expect, nullptr);
    Bytes wanted(expect, expect + 400);
    bool succeeded = false;
    for (int allowed = 0; allowed < 200 && !succeeded; ++allowed) {
        FCRenderZlash r;
        uint8_t* pixels;
        {
            ZBAllocFailure failing(allowed);
            pixels = r.render(m.scene, 10, 10);
        }
        if (pixels) {
            succeeded = true;
            EXPECT_EQ(Bytes(pixels, pixels + 400), wanted) << allowed;
        }
        ASSERT_EQ(storeBytes(p), before) << allowed;
        ASSERT_EQ(storeBytes(q), beforeQ) << allowed;
    }
    EXPECT_TRUE(succeeded);
}

// ---------------------------------------------------------------------------
// Handing the pixels out
// ---------------------------------------------------------------------------

TEST(FCRenderZlash, DetachPixels)
{
    SceneMaker m(4, 4);
    FCRenderZlash r;
    EXPECT_EQ(r.detachPixels(), nullptr);
    uint8_t* pixels = r.render(m.scene, 4, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(r.detachPixels(), pixels);
    EXPECT_EQ(r.drawer->pixels, nullptr);
    EXPECT_EQ(r.detachPixels(), nullptr);
    EXPECT_FALSE(r.writePPM(ZBStringW(L"/nonexistent/never.ppm")));
    EXPECT_EQ(pixels[0], 255);
    zbx_free_hook(pixels);
}

std::string readFile(std::string const& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

TEST(FCRenderZlash, WritePPM)
{
    ZBTempDir dir;
    SceneMaker m(3, 2);
    m.box(0, 0, 1, 1, {10, 20, 30, 255});
    FCRenderZlash r;
    EXPECT_FALSE(r.writePPM(ZBStringW(L"x.ppm")));
    ASSERT_NE(r.render(m.scene, 3, 2), nullptr);
    std::string path = dir.path() + "/a.ppm";
    ASSERT_TRUE(r.writePPM(ZBStringW(path.c_str())));
    std::string expect = "P6\n3 2\n255\n";
    expect += std::string("\x0A\x14\x1E", 3) + std::string(15, '\xFF');
    EXPECT_EQ(readFile(path), expect);
    // The backslashes of a path read as slashes.
    std::string back = dir.path() + "\\b.ppm";
    ASSERT_TRUE(r.writePPM(ZBStringW(back.c_str())));
    EXPECT_EQ(readFile(dir.path() + "/b.ppm"), expect);
    // Rendered at another size than the frame's: nothing is written.
    ASSERT_NE(r.render(m.scene, 2, 1), nullptr);
    EXPECT_FALSE(r.writePPM(ZBStringW((dir.path() + "/c.ppm").c_str())));
    EXPECT_EQ(fopen((dir.path() + "/c.ppm").c_str(), "rb"), nullptr);
    ASSERT_NE(r.render(m.scene, 3, 2), nullptr);
    EXPECT_FALSE(r.writePPM(ZBStringW(L"/nonexistent/dir/c.ppm")));
}

} // namespace
