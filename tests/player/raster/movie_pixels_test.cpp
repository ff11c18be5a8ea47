// Movies built in code, played and painted by the software drawer: a movie
// of 640 x 480 twips on 40 x 30 pixels, so one twip is 1/16 pixel and every
// coordinate below is exact in float.
#include "player/raster/sw_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/player_movies.h"

namespace {

using namespace zftest;

typedef std::vector<uint8_t> Bytes;

ZFColor const kRed = zfColor(0, 0, 255, 255);
ZFColor const kGreen = zfColor(0, 255, 0, 255);
ZFColor const kBlue = zfColor(255, 0, 0, 255);
Bytes const kWhitePixel = {255, 255, 255, 255};

Bytes pixelAt(ZFSWDraw const& d, int x, int y)
{
    uint8_t const* p = d.pixels + size_t(y) * size_t(d.stride) + 4 * size_t(x);
    return Bytes(p, p + 4);
}

Bytes bytesOf(ZFColor c)
{
    return Bytes{c[0], c[1], c[2], c[3]};
}

// The pixels of the 40 x 30 target: colour inside the rectangle (columns
// x0 to x1, rows y0 to y1, inclusive), white elsewhere. The mismatches, as
// "x,y" texts, first ten.
std::string mismatches(ZFSWDraw const& d, int x0, int x1, int y0, int y1, Bytes const& inside)
{
    std::string s;
    int n = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            if (pixelAt(d, x, y) != (in ? inside : kWhitePixel) && n++ < 10)
                s += std::to_string(x) + "," + std::to_string(y) + " ";
        }
    }
    return s;
}

// A root whose frame 0 places sprite 3 at (160, 32); sprite 3 places
// sprite 2 at (80, 0); sprite 2 places the red 160-twip square (id 1). The
// two sprite entries take the colour transform given.
struct NestedSprites : Player {
    explicit NestedSprites(ZFCXForm const& cx)
    {
        add(square(1, 0, 0, 160, 160, kRed));
        ZFSprite* inner = add(sprite(2, 1));
        ZFSprite* outer = add(sprite(3, 1));
        addTags(inner->movie, 0, {place(1, 1)});
        ZFPlaceObject2Tag* mid = at(place(1, 2), 80, 0);
        mid->flags |= ZFPlaceObject2Tag::kHasCXForm;
        mid->cxform = cx;
        addTags(outer->movie, 0, {mid});
        ZFPlaceObject2Tag* top = at(place(1, 3), 160, 32);
        top->flags |= ZFPlaceObject2Tag::kHasCXForm;
        top->cxform = cx;
        ZFMovie* m = movie(1);
        addTags(m, 0, {top});
        EXPECT_TRUE(player.setRootMovie(m));
        m->unref();
        EXPECT_TRUE(player.advance());
    }
};

TEST(MoviePixels, SquareInNestedSprites)
{
    ZFCXForm identity;
    identity.setIdentity();
    NestedSprites t(identity);
    ZFSWDraw d(&t.player);
    ASSERT_TRUE(d.prepare());
    ASSERT_TRUE(d.render(40, 30, -1, -1));
    // (160 + 80) / 16 = 15 to (400 / 16) - 1 = 24; 32 / 16 = 2 to 11.
    EXPECT_EQ(mismatches(d, 15, 24, 2, 11, bytesOf(kRed)), "");
}

TEST(MoviePixels, NestedMultipliersCombine)
{
    // Each sprite halves red: 255 × 64 / 256 = 63 reaches the pixels.
    ZFCXForm half;
    half.setIdentity();
    half.mul[2] = 128;
    NestedSprites t(half);
    ZFSWDraw d(&t.player);
    ASSERT_TRUE(d.prepare());
    ASSERT_TRUE(d.render(40, 30, -1, -1));
    EXPECT_EQ(mismatches(d, 15, 24, 2, 11, Bytes{0, 0, 63, 255}), "");
}

// A root placing button 7 at the origin: a blue square up, a green one
// over, a red one down, and the 160-twip square as the hit area.
struct ButtonMovie : Player {
    ButtonMovie()
    {
        add(square(1, 0, 0, 160, 160, kBlue));
        add(square(2, 0, 0, 160, 160, kGreen));
        add(square(3, 0, 0, 160, 160, kRed));
        add(button(7, {record(ZFButtonRecord::kUp, 1, 1), record(ZFButtonRecord::kOver, 2, 2),
                       record(ZFButtonRecord::kDown, 3, 3), record(ZFButtonRecord::kHit, 3, 4)}));
        ZFMovie* m = movie(1);
        addTags(m, 0, {place(1, 7)});
        EXPECT_TRUE(player.setRootMovie(m));
        m->unref();
        EXPECT_TRUE(player.advance());
    }
};

TEST(MoviePixels, ButtonShowsItsOverRecordUnderThePointer)
{
    ButtonMovie t;
    ZFSWDraw d(&t.player);
    ASSERT_TRUE(d.prepare());
    ASSERT_TRUE(d.render(40, 30, 5, 5));
    EXPECT_EQ(mismatches(d, 0, 9, 0, 9, bytesOf(kBlue)), "");
    EXPECT_TRUE(t.player.mouseStep(&d, 5, 5, false, true)); // 0x01
    ASSERT_TRUE(d.render(40, 30, 5, 5));
    EXPECT_EQ(mismatches(d, 0, 9, 0, 9, bytesOf(kGreen)), "");
    EXPECT_TRUE(t.player.mouseStep(&d, 5, 5, true, true)); // 0x04
    ASSERT_TRUE(d.render(40, 30, 5, 5));
    EXPECT_EQ(mismatches(d, 0, 9, 0, 9, bytesOf(kRed)), "");
}

TEST(MoviePixels, HitAreaEndsAtItsLastPixel)
{
    // The hit square covers columns 0 to 9: (9, 5) lies in it, (10, 5) on
    // its right edge does not.
    struct Case {
        int x, y;
        bool hit;
    } const cases[] = {
        {9, 5, true}, {10, 5, false}, {0, 0, true}, {5, 9, true}, {5, 10, false}, {39, 29, false},
    };
    for (Case const& c : cases) {
        ButtonMovie t;
        ZFSWDraw d(&t.player);
        ASSERT_TRUE(d.prepare());
        ASSERT_TRUE(d.render(40, 30, c.x, c.y));
        ZFButtonClip* expect = c.hit ? static_cast<ZFButtonClip*>(instanceAt(t.player.root, 1)) : nullptr;
        EXPECT_EQ(d.buttonUnderPoint, expect) << c.x << "," << c.y;
    }
}

TEST(MoviePixels, ClipLayerHoldsWhatItMasksToItsBox)
{
    // Depth 1: a red square of 10 pixels at the origin as a clip layer up
    // to depth 2; depth 2: a blue square that it masks, moved; depth 3: a
    // green square past the clip depth at (20, 20) pixels. The layer never
    // shows; blue shows inside its box only; green shows whole.
    struct Case {
        float x, y;            // the blue square's place, twips
        int x0, x1, y0, y1;    // where blue shows, pixels inclusive; x1 < x0 for nowhere
    } const cases[] = {
        {320, 0, 1, 0, 0, 0},  // wholly outside the box
        {80, 80, 5, 9, 5, 9},  // over its corner
        {0, 0, 0, 9, 0, 9},    // on it
    };
    for (Case const& c : cases) {
        Player p;
        p.add(square(1, 0, 0, 160, 160, kRed));
        p.add(square(2, 0, 0, 160, 160, kBlue));
        p.add(square(3, 0, 0, 160, 160, kGreen));
        ZFMovie* m = movie(1);
        ZFPlaceObject2Tag* clip = place(1, 1);
        clip->flags |= ZFPlaceObject2Tag::kHasClipDepth;
        clip->clipDepth = 2;
        addTags(m, 0, {clip, at(place(2, 2), c.x, c.y), at(place(3, 3), 320, 320)});
        ASSERT_TRUE(p.player.setRootMovie(m));
        m->unref();
        ASSERT_TRUE(p.player.advance());
        ZFSWDraw d(&p.player);
        ASSERT_TRUE(d.prepare());
        ASSERT_TRUE(d.render(40, 30, -1, -1));
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                bool blue = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                bool green = x >= 20 && x < 30 && y >= 20 && y < 30;
                Bytes want = blue ? bytesOf(kBlue) : green ? bytesOf(kGreen) : kWhitePixel;
                ASSERT_EQ(pixelAt(d, x, y), want) << c.x << "," << c.y << ": " << x << "," << y;
            }
        }
        // The clip is back to the whole target.
        EXPECT_EQ(d.clipLeft, 0);
        EXPECT_EQ(d.clipRight, 40);
        EXPECT_EQ(d.clipBottom, 30);
        EXPECT_EQ(d.clipXMax, 40.0f);
    }
}

} // namespace
