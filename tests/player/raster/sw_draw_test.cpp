#include "player/raster/sw_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/shape.h"
#include "player/runtime/button.h"
#include "player/runtime/display_list.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// A player with the background colour (blue, green, red, alpha).
struct Fixture {
    ZFPlayer player;
    explicit Fixture(ZFColor background = zfColor(255, 255, 255, 255))
    {
        EXPECT_TRUE(player.init());
        player.frameXMax = 2000;
        player.frameYMax = 1000;
        player.dictionary->setBackground(background);
    }
};

Bytes pixelAt(ZFSWDraw const& d, int x, int y)
{
    uint8_t const* p = d.pixels + size_t(y) * size_t(d.stride) + 4 * size_t(x);
    return Bytes(p, p + 4);
}

// ---------------------------------------------------------------------------
// Target and background
// ---------------------------------------------------------------------------

TEST(ZFSWDraw, RenderNeedsASize)
{
    Fixture f;
    int const sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}};
    for (auto const& s : sizes) {
        ZFSWDraw d(&f.player);
        EXPECT_FALSE(d.render(s[0], s[1], -1, -1)) << s[0] << " " << s[1];
        EXPECT_EQ(d.pixels, nullptr);
    }
}

TEST(ZFSWDraw, PlainBackgrounds)
{
    struct Case {
        ZFColor background;
        uint8_t checkerboard;
        Bytes pixel;
    } const cases[] = {
        {zfColor(10, 20, 30, 255), 0, {10, 20, 30, 255}},
        {zfColor(10, 20, 30, 255), 1, {10, 20, 30, 255}}, // opaque: no squares
        {zfColor(10, 20, 30, 128), 0, {10, 20, 30, 128}},
        {zfColor(10, 20, 30, 0), 0, {10, 20, 30, 0}},
    };
    for (Case const& c : cases) {
        Fixture f(c.background);
        ZFSWDraw d(&f.player);
        d.checkerboard = c.checkerboard;
        ASSERT_TRUE(d.render(21, 19, -1, -1));
        EXPECT_EQ(d.stride, 21 * 4);
        EXPECT_EQ(d.rows, 19);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(pixelAt(d, x, y), c.pixel) << x << " " << y;
    }
}

TEST(ZFSWDraw, CheckerboardUnderATranslucentBackground)
{
    struct Case {
        ZFColor background;
        uint8_t oversample;
        uint8_t light, dark;
    } const cases[] = {
        {zfColor(200, 0, 100, 0), 0, 165, 122},
        {zfColor(200, 0, 100, 0), 1, 165, 122},
        // Half-way: 165 and 122 weighted by 127/255, plus half, truncated.
        {zfColor(0, 0, 0, 128), 0, 82, 61},
    };
    for (Case const& c : cases) {
        Fixture f(c.background);
        ZFSWDraw d(&f.player);
        d.checkerboard = 1;
        d.setOversample(c.oversample != 0);
        ASSERT_TRUE(d.render(13, 40, -1, -1));
        int w = c.oversample ? 39 : 13;
        ASSERT_EQ(d.widthPixels, w);
        // Squares of 8 target columns by 8 rows, shifted every 8 rows.
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < w; ++x) {
                bool dark = ((x / 8) + (y / 8)) % 2 == 1;
                Bytes p = pixelAt(d, x, y);
                if (c.background[3] == 0) {
                    uint8_t v = dark ? c.dark : c.light;
                    ASSERT_EQ(p, (Bytes{v, v, v, 255})) << x << " " << y;
                } else {
                    ASSERT_EQ(p[0], dark ? c.dark : c.light) << x << " " << y;
                    ASSERT_EQ(p[3], 255);
                }
            }
        }
    }
}

TEST(ZFSWDraw, RenderSetsTheTargetUp)
{
    Fixture f;
    ZFSWDraw d(&f.player);
    d.setOversample(true);
    ASSERT_TRUE(d.render(7, 5, -1, -1));
    EXPECT_EQ(d.targetWidth, 21.0f);
    EXPECT_EQ(d.targetHeight, 5.0f);
    EXPECT_EQ(d.clipXMax, 21.0f);
    EXPECT_EQ(d.clipYMax, 5.0f);
    EXPECT_EQ(d.clipRight, 21);
    EXPECT_EQ(d.clipBottom, 5);
    EXPECT_EQ(d.clipLeft, 0);
    EXPECT_EQ(d.clipTop, 0);
    EXPECT_EQ(d.postScriptPaths, 0);
    // The working rows below the target lie inside the block: scratch rows,
    // coverage and the sixteen rows of the 4 x 4 buffer.
    size_t row = size_t(d.stride);
    EXPECT_EQ(d.scratchA, d.pixels + 5 * row);
    EXPECT_EQ(d.scratchB, d.scratchA + row);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(d.coverage), d.scratchB + row);
    EXPECT_EQ(d.superRows, d.scratchB + 2 * row);
    memset(d.scratchA, 1, row);
    memset(d.scratchB, 2, row);
    memset(d.coverage, 3, size_t(d.widthPixels) * sizeof(int32_t));
    memset(d.superRows, 4, 16 * row);
    // The same size keeps the block; another size makes a new one.
    uint8_t* block = d.pixels;
    ASSERT_TRUE(d.render(7, 5, -1, -1));
    EXPECT_EQ(d.pixels, block);
    ASSERT_TRUE(d.render(8, 5, -1, -1));
    EXPECT_EQ(d.stride, 24 * 4);
    memset(d.superRows, 4, 16 * size_t(d.stride));
}

TEST(ZFSWDraw, HitPoint)
{
    Fixture f;
    struct Case {
        int hx, hy;
        bool oversample;
        uint8_t hitTest;
        int x, y;
        float xf;
    } const cases[] = {
        {3, 4, false, 1, 3, 4, 3.0f},
        {3, 4, true, 1, 9, 4, 9.0f},
        {0, 0, false, 1, 0, 0, 0.0f},
        {10, 4, false, 0, -1, -1, -1.0f}, // x at the width is outside
        {3, 5, false, 0, -1, -1, -1.0f},
        {-1, -1, false, 0, -1, -1, -1.0f},
    };
    for (Case const& c : cases) {
        // The button found by the last drawing is let go either way.
        ZFButtonClip* last = new ZFButtonClip(&f.player, nullptr);
        last->addRef();
        ZFSWDraw d(&f.player);
        d.setOversample(c.oversample);
        d.setButtonUnderPoint(last);
        EXPECT_EQ(last->refCount(), 2);
        ASSERT_TRUE(d.render(10, 5, c.hx, c.hy));
        EXPECT_EQ(d.hitTest, c.hitTest) << c.hx << " " << c.hy;
        EXPECT_EQ(d.hitX, c.x);
        EXPECT_EQ(d.hitY, c.y);
        EXPECT_EQ(d.hitXf, c.xf);
        EXPECT_EQ(d.hitYf, float(c.y));
        EXPECT_EQ(d.buttonUnderPoint, nullptr);
        EXPECT_EQ(last->refCount(), 1);
        last->unref();
    }
}

// Counts the requests made of the allocation hooks.
int g_requests = 0;
void* countingMalloc(size_t size)
{
    ++g_requests;
    return malloc(size);
}
void* countingRealloc(void* block, size_t size)
{
    ++g_requests;
    return realloc(block, size);
}

TEST(ZFSWDraw, BlockPast32BitSizesFailsUnallocated)
{
    Fixture f;
    ZFSWDraw d(&f.player);
    ASSERT_TRUE(d.render(4, 4, -1, -1));
    uint8_t* block = d.pixels;
    struct Case {
        int width, height;
        bool oversample;
    } const cases[] = {
        {65536, 16365, false}, // (16365 + 19) rows of 65536 x 4 bytes: exactly 2^32
        {21846, 16365, true},  // 65538 oversampled columns
        {0x7FFFFFFF, 1, false},
        {0x7FFFFFFF, 1, true},
        {1, 0x7FFFFFFF, false},
    };
    for (Case const& c : cases) {
        HookGuard guard;
        g_requests = 0;
        zbx_malloc_hook = countingMalloc;
        zbx_realloc_hook = countingRealloc;
        d.setOversample(c.oversample);
        EXPECT_FALSE(d.render(c.width, c.height, -1, -1)) << c.width << " " << c.height;
        EXPECT_EQ(g_requests, 0) << c.width << " " << c.height;
        // The block held before is kept.
        EXPECT_EQ(d.pixels, block);
    }
    // One row less fits the 32-bit size and is asked for.
    {
        ZBAllocFailure failing(0);
        d.setOversample(false);
        EXPECT_FALSE(d.render(65536, 16364, -1, -1));
        EXPECT_EQ(ZBAllocFailure::failures(), 1);
    }
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_TRUE(d.render(4, 4, -1, -1));
}

TEST(ZFSWDraw, PrepareSizesTheFirstPool)
{
    Fixture f;
    ZFSWDraw d(&f.player);
    ASSERT_TRUE(d.prepare());
    EXPECT_EQ(d.currentPool, 0);
    EXPECT_EQ(d.pools[0].capacity, 2000);
    ASSERT_TRUE(d.prepare());
    EXPECT_EQ(d.pools[0].capacity, 2500);
    memset(static_cast<void*>(d.pools[0].block), 0, 2500 * sizeof(ZFRasterEdge));
    {
        ZBAllocFailure failing(0);
        EXPECT_FALSE(d.prepare());
    }
    EXPECT_EQ(d.pools[0].capacity, 2500);
    ZFSWDraw fresh(&f.player);
    ZBAllocFailure failing(0);
    EXPECT_FALSE(fresh.prepare());
}

// ---------------------------------------------------------------------------
// Display list
// ---------------------------------------------------------------------------

// Records the shapes that reach drawShape.
class ShapeLog : public ZFSWDraw {
public:
    std::vector<ZFShape*> drawn;
    explicit ShapeLog(ZFPlayer* p) : ZFSWDraw(p) {}
    bool drawShape(ZFMatrix const& m, ZFCXForm const* cx, ZFShape* shape) override
    {
        drawn.push_back(shape);
        return ZFSWDraw::drawShape(m, cx, shape);
    }
};

TEST(ZFSWDraw, ClipLayersAreNotPainted)
{
    Fixture f;
    ShapeLog d(&f.player);
    ASSERT_TRUE(d.render(100, 50, -1, -1));
    // depth: 0 shape, 1 clip to 4, 2 shape, 3 clip to 3 (inside the first),
    // 4 shape, 5 empty, 6 shape beyond every clip, 7 clip to 1 (behind it).
    uint16_t const clipDepth[8] = {0, 4, 0, 3, 0, 0, 0, 1};
    std::vector<ZFShape*> shapes(8, nullptr);
    ZFDisplayList list;
    for (int i = 0; i < 8; ++i) {
        ZFDListObject* e = nullptr;
        if (i != 5) {
            shapes[i] = new ZFShape(uint16_t(i + 1));
            shapes[i]->bounds.xMax = shapes[i]->bounds.yMax = 100.0f;
            e = new ZFDListObject(uint16_t(i));
            // The entry holds the shape's only reference.
            shapes[i]->addRef();
            e->character = shapes[i];
            e->clipDepth = clipDepth[i];
        }
        ASSERT_TRUE(list.entries.append(e));
    }
    ZFMatrix m;
    m.setIdentity();
    EXPECT_TRUE(d.drawDisplayList(&list, m, nullptr));
    std::vector<ZFShape*> const expect = {shapes[0], shapes[2], shapes[4], shapes[6]};
    EXPECT_EQ(d.drawn, expect);
    EXPECT_TRUE(d.drawDisplayList(nullptr, m, nullptr));
}

// Records the matrix of each shape drawn and blackens the first three
// target columns of row 1 in its place.
class MarkingDraw : public ZFSWDraw {
public:
    std::vector<ZFMatrix> matrices;
    std::vector<uint8_t> paths;
    explicit MarkingDraw(ZFPlayer* p) : ZFSWDraw(p) {}
    bool drawShape(ZFMatrix const& m, ZFCXForm const* cx, ZFShape* shape) override
    {
        matrices.push_back(m);
        paths.push_back(postScriptPaths);
        memset(pixels + stride, 0, 12);
        return ZFSWDraw::drawShape(m, cx, shape);
    }
};

TEST(ZFSWDraw, RenderDrawsTheRootClip)
{
    struct Case {
        bool oversample;
        float sx;      // the base scale reaching the shape
        int x, y;      // where pixel (0, 1) lies afterwards, in rows of the block's stride
        Bytes pixel;   // and what it holds
    } const cases[] = {
        {false, 0.05f, 0, 1, {0, 0, 0, 0}},
        // Reduced, with its rows packed 100 pixels apart: red and green from
        // black sub-pixels, blue sees white; the fourth byte stays.
        {true, 0.15f, 100, 0, {85, 0, 0, 255}},
    };
    for (Case const& c : cases) {
        Fixture f;
        ZFShape* shape = new ZFShape(1);
        shape->bounds.xMax = shape->bounds.yMax = 100.0f;
        ASSERT_TRUE(f.player.dictionary->add(shape));
        ZFMovie* m = new ZFMovie();
        m->addRef();
        ASSERT_TRUE(m->setFrameCount(1));
        m->postScriptPaths = 1;
        ZFPlaceObject2Tag* t = new ZFPlaceObject2Tag();
        t->flags = ZFPlaceObject2Tag::kHasCharacter;
        t->characterId = 1;
        t->depth = 1;
        ASSERT_TRUE(m->addTag(0, t));
        ASSERT_TRUE(f.player.setRootMovie(m));
        m->unref();
        ASSERT_TRUE(f.player.advance());

        MarkingDraw d(&f.player);
        d.setOversample(c.oversample);
        ASSERT_TRUE(d.render(100, 50, -1, -1));
        ASSERT_EQ(d.matrices.size(), 1u) << c.oversample;
        EXPECT_EQ(d.matrices[0].sx, c.sx) << c.oversample;
        EXPECT_EQ(d.matrices[0].sy, 0.05f) << c.oversample;
        EXPECT_EQ(d.matrices[0].tx, 0.0f) << c.oversample;
        EXPECT_EQ(d.paths[0], 1) << c.oversample;
        EXPECT_EQ(d.postScriptPaths, 1) << c.oversample;
        EXPECT_EQ(pixelAt(d, c.x, c.y), c.pixel) << c.oversample;
    }
}

TEST(ZFSWDraw, RenderWithoutRootClip)
{
    Fixture f;
    MarkingDraw d(&f.player);
    d.postScriptPaths = 1;
    ASSERT_TRUE(d.render(10, 5, -1, -1));
    EXPECT_TRUE(d.matrices.empty());
    EXPECT_EQ(d.postScriptPaths, 0);
}

// ---------------------------------------------------------------------------
// 3-to-1 reduction
// ---------------------------------------------------------------------------

// A row of sub-pixels, each the four bytes given.
Bytes subRow(std::vector<Bytes> const& subs)
{
    Bytes row;
    for (Bytes const& s : subs)
        row.insert(row.end(), s.begin(), s.end());
    return row;
}

TEST(ZFSWDraw, DownsampleTakesEachColourFromItsThird)
{
    // A black line at sub-pixel 3j (j = 1, 2) on white, 4 output pixels.
    for (int j = 1; j <= 2; ++j) {
        std::vector<Bytes> subs(12, Bytes{255, 255, 255, 77});
        subs[3 * j] = Bytes{0, 0, 0, 77};
        Bytes row = subRow(subs);
        zfDownsample3x(4, 1, row.data());
        // The line's own pixel: red and green lose a third, blue keeps it.
        EXPECT_EQ(Bytes(row.begin() + 4 * j, row.begin() + 4 * j + 4), (Bytes{255, 170, 170, 77})) << j;
        // The pixel to its left sees it through its blue sub-sample only.
        EXPECT_EQ(Bytes(row.begin() + 4 * (j - 1), row.begin() + 4 * j), (Bytes{170, 255, 255, 77})) << j;
    }
}

TEST(ZFSWDraw, DownsampleEdgeRules)
{
    // One output pixel: the missing neighbours are the edge sub-pixels
    // counted twice. Byte 3 stays as it lies.
    Bytes row = subRow({{1, 10, 30, 9}, {10, 20, 90, 8}, {40, 60, 50, 7}});
    zfDownsample3x(1, 1, row.data());
    // red (30 + 30 + 90 + 1) / 3, green (10 + 20 + 60 + 1) / 3,
    // blue (10 + 40 + 40 + 1) / 3.
    EXPECT_EQ(Bytes(row.begin(), row.begin() + 4), (Bytes{30, 30, 50, 9}));

    // Two rows of two pixels: the second row lands 8 bytes from the start.
    std::vector<Bytes> subs;
    for (int i = 0; i < 12; ++i)
        subs.push_back(Bytes{uint8_t(10 * i), uint8_t(10 * i), uint8_t(10 * i), 0});
    Bytes rows = subRow(subs);
    zfDownsample3x(2, 2, rows.data());
    // Row 0: sub-pixels of 0 to 50; row 1: 60 to 110.
    Bytes const expect = {
        20, 10, 3, 0,    // blue (10+20+30+1)/3, green (0+10+20+1)/3, red (0+0+10+1)/3
        47, 40, 30, 0,   // blue (40+50+50+1)/3, green (30+40+50+1)/3, red (20+30+40+1)/3
        80, 70, 63, 0,   // blue (70+80+90+1)/3, green (60+70+80+1)/3, red (60+60+70+1)/3
        107, 100, 90, 0, // blue (100+110+110+1)/3, green (90+100+110+1)/3, red (80+90+100+1)/3
    };
    EXPECT_EQ(Bytes(rows.begin(), rows.begin() + 16), expect);
}

} // namespace
