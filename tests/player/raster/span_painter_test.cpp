/*
 * Checks the painters that fill one row of pixels for solid, gradient and bitmap styles, byte by
 * byte. Nearly every test builds a fill style, has the drawer prepare a painter record for it from
 * a list of edges, then calls the paint function stored in that record with a source row and a
 * destination row. Preparation has to come first, since it chooses the function and sets the
 * style's record. Helpers build on one another: a drawer on a player, gradient styles sharing a
 * texture list, and a player whose dictionary holds patterned bitmaps. The last tests look at the
 * records themselves: their order, their growth and a failed allocation.
 */
#include "player/raster/span_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "player/model/bitmap.h"
#include "player/model/dictionary.h"
#include "player/model/image.h"
#include "player/model/morph.h"
#include "player/model/player.h"
#include "player/model/player_setup.h"
#include "player/model/shape.h"
#include "player/raster/gradient_texture.h"
#include "player/raster/sw_draw.h"
#include "support/alloc_failure.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// In an expected pixel this value marks a byte the painter must not write. Blending painters leave
// the fourth byte alone, while an opaque solid writes 255 there and paintNone copies all four
// bytes from the source.
uint8_t const kUnwritten = 0xEE;

// The matrix leads from gradient or texel space to pixels, and the painters go through its
// inverse. r0 carries the source's x into the target's y, r1 its y into the target's x: with sx =
// sy = r0 = 1, texel (1, 2) lands on pixel (1, 3).
ZFMatrix matrix(float sx, float sy, float r0, float r1, float tx, float ty)
{
    ZFMatrix m = {sx, sy, r0, r1, tx, ty};
    return m;
}

ZFMatrix identity()
{
    return matrix(1, 1, 0, 0, 0, 0);
}

// The first four values are added, the last four multiply in 256ths, so 256 leaves a channel
// unchanged. A channel becomes (value x m >> 8) + a, clamped to 0 … 255; index 3 is alpha.
ZFCXForm cxform(int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t m0, int16_t m1, int16_t m2, int16_t m3)
{
    ZFCXForm c = {{a0, a1, a2, a3}, {m0, m1, m2, m3}};
    return c;
}

ZFColor const kWhite = zfColor(255, 255, 255, 255);

// Zeroing leaves the painter, the texture and the matrix empty, and other tests count on that. The
// opaque flag starts at 1, so whoever adds a stop with an alpha other than 255 has to clear it, as
// Gradients::make does.
ZFFillStyle blankStyle(uint8_t type)
{
    ZFFillStyle s;
    memset(static_cast<void*>(&s), 0, sizeof s);
    s.type = type;
    s.gradient.opaque = 1;
    return s;
}

ZFFillStyle solidStyle(ZFColor c)
{
    ZFFillStyle s = blankStyle(ZFFillStyle::kSolid);
    s.color = c;
    return s;
}

// A drawer on an initialised player; paints single styles on rows.
struct Painter {
    ZFPlayer player;
    // Declared after the player, because members are built in this order and the drawer is given
    // the player's address. The player is initialised later, in the constructor's body.
    ZFSWDraw draw;

    Painter() : draw(&player)
    {
        EXPECT_TRUE(player.init());
        zfInitialize();
    }

    // Prepares the style alone under the matrix and colour transform, then
    // paints pixels x to x + n - 1 of row y over a source row of the given
    // pixel; the destination starts as kUnwritten. Gives pixels x onwards.
    Bytes paint(ZFFillStyle& style, Bytes const& below, int y, int x, int n, ZFCXForm const* cx = nullptr,
                ZFMatrix const& m = identity())
    {
        // A list of one edge: zeroing ends it with a null next and leaves the fill0 side empty, so
        // this style alone gets a record.
        ZFRasterEdge e;
        memset(&e, 0, sizeof e);
        e.fill1 = &style;
        // Sets style.painter, which is read below. It runs on every call, so a style whose stops
        // or matrix changed between two calls is painted with its new values.
        EXPECT_TRUE(draw.preparePainters(m, cx, &e));
        Bytes source;
        for (int i = 0; i < x + n; ++i)
            source.insert(source.end(), below.begin(), below.end());
        // As long as the source and apart from it, so that copied pixels can be told from pixels
        // that were never touched.
        Bytes destination(source.size(), kUnwritten);
        // Painters take the starts of both rows and apply x themselves; they are not given
        // pointers to the run's first pixel.
        style.painter->paint(source.data(), destination.data(), y, x, n, &style, cx);
        return Bytes(destination.begin() + 4 * x, destination.end());
    }

    // Channel k of every pixel of a painted run.
    static std::vector<int> channel(Bytes const& run, int k)
    {
        std::vector<int> v;
        for (size_t i = k; i < run.size(); i += 4)
            v.push_back(run[i]);
        return v;
    }
};

// ---------------------------------------------------------------------------
// Colour transform
// ---------------------------------------------------------------------------

TEST(ZFCXForm, ApplyClampsEveryByte)
{
    // Second row, channel by channel: 200 + 200 clamps to 255, 200 - 300 clamps to 0, 255 x 128 >>
    // 8 is 127, and 200 x 512 >> 8 is 400, which clamps to 255. In the third row a division that
    // truncates towards 0 would give 0 + 1 = 1 instead of 0.
    struct Case {
        ZFCXForm c;
        ZFColor in, out;
    } const cases[] = {
        {cxform(0, 0, 0, 0, 256, 256, 256, 256), zfColor(1, 2, 3, 4), zfColor(1, 2, 3, 4)},
        {cxform(200, -300, 0, 0, 256, 256, 128, 512), zfColor(200, 200, 255, 200), zfColor(255, 0, 127, 255)},
        // The product shifts arithmetically: -255 >> 8 is -1.
        {cxform(1, 0, 0, 0, -1, 256, 256, 256), zfColor(255, 0, 0, 0), zfColor(0, 0, 0, 0)},
        {cxform(0, 0, 0, 10, 256, 256, 256, 0), zfColor(9, 9, 9, 255), zfColor(9, 9, 9, 10)},
    };
    for (Case const& k : cases) {
        // apply changes the colour in place, hence the copy.
        ZFColor c = k.in;
        k.c.apply(c);
        EXPECT_EQ(c, k.out);
    }
}

// ---------------------------------------------------------------------------
// Solid painters
// ---------------------------------------------------------------------------

TEST(SpanPainters, SolidFills)
{
    // Multiplying alpha by 0 turns an opaque colour into one that paints nothing, so the choice of
    // painter must look at the colour after the transform.
    ZFCXForm const hideAlpha = cxform(0, 0, 0, 0, 256, 256, 256, 0);
    ZFCXForm const clamps = cxform(100, -50, 0, 0, 256, 256, 512, 256);
    ZFCXForm const halfAlpha = cxform(0, 0, 0, 0, 256, 256, 256, 128);
    struct Case {
        char const* name;
        ZFColor color;
        ZFCXForm const* cx;
        Bytes below;
        Bytes expect;
        // Expected opaqueSolid flag. It follows the alpha after the transform: an opaque colour
        // with its alpha hidden or halved expects 0, and one whose other channels merely clamp
        // still expects 1.
        uint8_t opaque;
    } const cases[] = {
        // a' = floor(256 x 128 / 255) = 128; (0 + 128 x 255) >> 8 = 127.
        {"black at 128 over white", zfColor(0, 0, 0, 128), nullptr, {255, 255, 255, 255}, {127, 127, 127, kUnwritten}, 0},
        // a' = 51, keep 205.
        {"translucent", zfColor(200, 100, 50, 51), nullptr, {100, 100, 100, 9}, {119, 100, 90, kUnwritten}, 0},
        {"opaque", zfColor(10, 20, 30, 255), nullptr, {1, 1, 1, 1}, {10, 20, 30, 255}, 1},
        {"alpha 0 leaves what lies below", zfColor(10, 20, 30, 0), nullptr, {200, 150, 100, 33}, {200, 150, 100, 33}, 0},
        {"alpha hidden by the transform", zfColor(10, 20, 30, 255), &hideAlpha, {200, 150, 100, 33},
         {200, 150, 100, 33}, 0},
        {"channels clamp", zfColor(200, 10, 100, 255), &clamps, {1, 1, 1, 1}, {255, 0, 200, 255}, 1},
        // Alpha 127 after the transform: a' = 127, (0 + 129 x 255) >> 8.
        {"alpha from the transform", zfColor(0, 0, 0, 255), &halfAlpha, {255, 255, 255, 255},
         {128, 128, 128, kUnwritten}, 0},
    };
    for (Case const& c : cases) {
        Painter p;
        ZFFillStyle s = solidStyle(c.color);
        // Starting at pixel 3 shows that the offset is applied to both rows. For the translucent
        // case the first channel is (51 x 200 + 205 x 100) >> 8 = 30700 >> 8 = 119.
        Bytes run = p.paint(s, c.below, 0, 3, 5, c.cx);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Bytes(run.begin() + 4 * i, run.begin() + 4 * i + 4), c.expect) << c.name << " " << i;
        EXPECT_EQ(s.painter->opaqueSolid, c.opaque) << c.name;
    }
}

TEST(SpanPainters, NoneOnOneRowLeavesIt)
{
    Bytes row = {1, 2, 3, 4, 5, 6, 7, 8};
    ZFFillStyle s = solidStyle(zfColor(0, 0, 0, 0));
    // Called directly, without preparation, so the style's painter is still null here and
    // paintNone has to do without a record. Source and destination are the same memory, and the
    // copy must leave it as it was.
    paintNone(row.data(), row.data(), 0, 0, 2, &s, nullptr);
    EXPECT_EQ(row, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// ---------------------------------------------------------------------------
// Gradient painters
// ---------------------------------------------------------------------------

struct Stop {
    int ratio;
    ZFColor color;
};

// Gradient fills with textures from one list; the references go with it.
struct Gradients {
    // The destructor's body drops the texture references before this member is destroyed, so the
    // list is still there while its textures go.
    ZFGradTexList list{0};
    // Holds pointers rather than styles, so a reference given out by make stays valid when later
    // calls let the vector grow.
    std::vector<ZFFillStyle*> made;

    // The reference each style got with its texture is given back by hand before the style is
    // deleted. The null check covers a style that has no texture.
    ~Gradients()
    {
        for (ZFFillStyle* s : made) {
            if (s->gradient.texture)
                s->gradient.texture->unref();
            delete s;
        }
    }

    ZFFillStyle& make(uint8_t type, std::vector<Stop> const& stops, ZFMatrix const& m)
    {
        ZFFillStyle* s = new ZFFillStyle(blankStyle(type));
        s->matrix = m;
        // Nothing here bounds the number of stops, so callers must keep it within the style's
        // ratio and colour arrays.
        s->gradient.count = static_cast<uint8_t>(stops.size());
        for (size_t i = 0; i < stops.size(); ++i) {
            s->gradient.ratios[i] = static_cast<uint8_t>(stops[i].ratio);
            s->gradient.colors[i] = stops[i].color;
            // One stop that is not fully opaque is enough to clear the flag for the whole
            // gradient, which then gets the ramp with alpha.
            if (stops[i].color[3] != 255)
                s->gradient.opaque = 0;
        }
        // Comes after the stops and the opaque flag, since the ramp is built from them. The last
        // argument is true for linear gradients and false for radial ones.
        EXPECT_TRUE(zfAttachGradTex(&s->gradient, &list, type == ZFFillStyle::kLinearGradient));
        made.push_back(s);
        return *s;
    }
};

ZFColor grey(int v, int alpha = 255)
{
    return zfColor(uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(alpha));
}

// Ramp entry k is grey k.
std::vector<Stop> const kGreyRamp = {{0, grey(0)}, {255, grey(255)}};

// Gradient space -16384 … 16384 onto 100 pixels.
float const kSpan = 100.0f / 32768.0f;

TEST(SpanPainters, LinearAlongARow)
{
    Painter p;
    Gradients g;
    // From pixel 50 (entry 0) to pixel 150 (entry 255).
    ZFFillStyle& s = g.make(ZFFillStyle::kLinearGradient, kGreyRamp, matrix(kSpan, kSpan, 0, 0, 100, 0));
    // Each pixel moves 327.68 gradient units, or 2.56 entries. Entry = x / 128 + 128.5, so pixel
    // 100 (x = 0) takes entry 128, and pixel 150 (x = 16384) comes to 256.5 and is held at 255.
    Bytes run = p.paint(s, {9, 9, 9, 9}, 0, 0, 200);
    EXPECT_EQ(s.painter->paint, &paintLinearRGB);
    // A step other than 0 means that the entry is looked up pixel by pixel. The next test has the
    // other case, where the whole run shares one entry.
    EXPECT_NE(s.painter->uStep, 0);
    std::vector<int> c = Painter::channel(run, 0);
    EXPECT_EQ(c[0], 0);   // beyond the start
    EXPECT_EQ(c[50], 0);
    EXPECT_EQ(c[100], 128);
    EXPECT_EQ(c[150], 255);
    EXPECT_EQ(c[199], 255); // beyond the end
    for (int i = 1; i < 200; ++i)
        ASSERT_GE(c[i], c[i - 1]) << i;
    EXPECT_EQ(Painter::channel(run, 1), c);
    for (int v : Painter::channel(run, 3))
        ASSERT_EQ(v, kUnwritten);
}

TEST(SpanPainters, LinearAcrossRowsTakesOneEntryPerRun)
{
    Painter p;
    Gradients g;
    // The gradient's axis runs down the target: rows 50 to 150.
    ZFFillStyle& s = g.make(ZFFillStyle::kLinearGradient, kGreyRamp, matrix(0, 0, kSpan, -kSpan, 0, 100));
    struct Case {
        int y, entry;
    } const cases[] = {{0, 0}, {100, 128}, {200, 255}};
    for (Case const& c : cases) {
        // Row y sits at gradient x = (y - 100) x 327.68, whatever the pixel. Row 100 gives entry
        // 128; rows 0 and 200 fall outside the ramp and are held at entries 0 and 255.
        Bytes run = p.paint(s, {9, 9, 9, 9}, c.y, 2, 7);
        EXPECT_EQ(s.painter->uStep, 0);
        for (int i = 0; i < 7; ++i) {
            uint8_t v = uint8_t(c.entry);
            // An opaque entry shared by the run is written with all four bytes, so 255 is expected
            // in the last one; the walk along a row leaves that byte alone.
            EXPECT_EQ(Bytes(run.begin() + 4 * i, run.begin() + 4 * i + 4), (Bytes{v, v, v, 255})) << c.y;
        }
    }
}

TEST(SpanPainters, LinearWithAlpha)
{
    Painter p;
    Gradients g;
    ZFColor const glass = zfColor(200, 100, 50, 51);
    ZFColor const solid = zfColor(10, 20, 30, 255);
    // Row 3 from pixel 0 lies before the start of the ramp under both matrices, so every case
    // reads entry 0, the first stop's colour. The third stop is there just to clear the opaque
    // flag.
    struct Case {
        char const* name;
        ZFColor color;
        ZFMatrix m;
        Bytes expect;
    } const cases[] = {
        // (51 x entry + 204 x below) / 255.
        {"along", glass, matrix(kSpan, kSpan, 0, 0, 100, 0), {120, 100, 90, kUnwritten}},
        {"across", glass, matrix(0, 0, kSpan, -kSpan, 0, 100), {120, 100, 90, kUnwritten}},
        {"opaque entry along", solid, matrix(kSpan, kSpan, 0, 0, 100, 0), {10, 20, 30, kUnwritten}},
        {"opaque entry across", solid, matrix(0, 0, kSpan, -kSpan, 0, 100), {10, 20, 30, 255}},
    };
    for (Case const& c : cases) {
        // One translucent stop makes a 4-byte ramp.
        ZFFillStyle& s = g.make(ZFFillStyle::kLinearGradient, {{0, c.color}, {255, c.color}, {255, grey(0, 254)}}, c.m);
        // Gradients blend in 255ths: (51 x 200 + 204 x 100) / 255 = 120. The solid painter weighs
        // in 256ths and gives 119 for the same colours, so expected values can't be carried from
        // one to the other.
        Bytes run = p.paint(s, {100, 100, 100, 7}, 3, 0, 4);
        EXPECT_EQ(s.painter->paint, &paintLinearRGBA) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Bytes(run.begin() + 4 * i, run.begin() + 4 * i + 4), c.expect) << c.name;
    }
}

TEST(SpanPainters, LinearUnderAColourTransform)
{
    // Brings alpha 255 to -45, which must clamp to 0 rather than wrap round to a large value.
    ZFCXForm const negative = cxform(0, 0, 0, -300, 256, 256, 256, 256);
    ZFCXForm const doubled = cxform(0, 0, 0, 0, 256, 256, 256, 512);
    ZFCXForm const redUp = cxform(0, 0, 200, 0, 256, 256, 256, 256);
    ZFCXForm const half = cxform(0, 0, 0, 0, 256, 256, 256, 128);
    struct Case {
        char const* name;
        ZFCXForm const* cx;
        Bytes expect;
    } const cases[] = {
        {"alpha below 0 leaves what lies below", &negative, {50, 60, 70, kUnwritten}},
        {"alpha above 254 paints the entry", &doubled, {128, 128, 128, kUnwritten}},
        {"channels clamp", &redUp, {128, 128, 255, kUnwritten}},
        // Alpha 127: (128 x 127 + 128 x below) / 255.
        {"blends", &half, {88, 93, 98, kUnwritten}},
    };
    for (Case const& c : cases) {
        Painter p;
        Gradients g;
        ZFFillStyle& s = g.make(ZFFillStyle::kLinearGradient, kGreyRamp, matrix(kSpan, kSpan, 0, 0, 100, 0));
        // Pixel 100 shows entry 128, an opaque grey 128, so each expected value starts from that.
        // Halved alpha gives (128 x 127 + 128 x 50) / 255 = 88 in the first channel.
        Bytes run = p.paint(s, {50, 60, 70, 0x11}, 0, 100, 1, c.cx);
        // A transform selects this one painter even when the ramp is opaque and when the resulting
        // alpha is 0. At alpha 0 it skips the fourth byte, which paintNone would have copied.
        EXPECT_EQ(s.painter->paint, &paintLinearCX) << c.name;
        EXPECT_EQ(run, c.expect) << c.name;
    }
}

TEST(SpanPainters, RadialDistances)
{
    Painter p;
    Gradients g;
    // Radius 16384 onto 64 pixels around (100, 0): 4 ramp entries a pixel.
    ZFFillStyle& s = g.make(ZFFillStyle::kRadialGradient, kGreyRamp, matrix(1 / 256.0f, 1 / 256.0f, 0, 0, 100, 0));
    std::vector<int> c = Painter::channel(p.paint(s, {9, 9, 9, 9}, 0, 0, 200), 0);
    EXPECT_EQ(s.painter->paint, &paintRadial);
    EXPECT_EQ(c[100], 0);
    EXPECT_EQ(c[110], 40);
    // Ten pixels to the left give 39, where ten to the right give 40: the two sides are not exact
    // mirrors, and both values are expected as they are.
    EXPECT_EQ(c[90], 39);
    EXPECT_EQ(c[163], 252);
    EXPECT_EQ(c[164], 255); // past radius 16384
    EXPECT_EQ(c[199], 255);
    EXPECT_EQ(c[36], 255);
    // On row 30, 30 pixels right: sqrt(120² + 120²) rounds to 170.
    std::vector<int> d = Painter::channel(p.paint(s, {9, 9, 9, 9}, 30, 130, 1), 0);
    EXPECT_EQ(d[0], 170);
    // Far out in both directions.
    std::vector<int> e = Painter::channel(p.paint(s, {9, 9, 9, 9}, 100, 100, 1), 0);
    EXPECT_EQ(e[0], 255);
}

TEST(SpanPainters, RadialEntries)
{
    ZFCXForm const half = cxform(0, 0, 0, 0, 256, 256, 256, 128);
    struct Case {
        char const* name;
        std::vector<Stop> stops;
        ZFCXForm const* cx;
        Bytes below;
        Bytes expect;
    } const cases[] = {
        {"opaque ramp copies", {{0, zfColor(10, 20, 30, 255)}}, nullptr, {100, 100, 100, 7}, {10, 20, 30, kUnwritten}},
        {"translucent ramp blends", {{0, zfColor(200, 100, 50, 51)}}, nullptr, {100, 100, 100, 7},
         {120, 100, 90, kUnwritten}},
        {"opaque entry of a translucent ramp", {{0, zfColor(10, 20, 30, 255)}, {255, grey(0, 0)}}, nullptr,
         {100, 100, 100, 7}, {10, 20, 30, kUnwritten}},
        {"under a transform", {{0, grey(128)}}, &half, {50, 60, 70, 7}, {88, 93, 98, kUnwritten}},
    };
    for (Case const& c : cases) {
        Painter p;
        Gradients g;
        // The centre lies on pixel 0, so the single pixel painted is at distance 0 and takes entry
        // 0.
        ZFFillStyle& s = g.make(ZFFillStyle::kRadialGradient, c.stops, matrix(1 / 256.0f, 1 / 256.0f, 0, 0, 0, 0));
        EXPECT_EQ(p.paint(s, c.below, 0, 0, 1, c.cx), c.expect) << c.name;
        // Radial gradients have one paint function for opaque ramps, ramps with alpha and
        // transforms, unlike the linear ones, which have three.
        EXPECT_EQ(s.painter->paint, &paintRadial) << c.name;
    }
}

TEST(SpanPainters, GradientsWithoutRampPaintNothing)
{
    Painter p;
    Gradients g;
    // No stops at all: attaching still reports success, yet the style must end up with paintNone.
    ZFFillStyle& noStops = g.make(ZFFillStyle::kLinearGradient, {}, identity());
    ZFFillStyle noTexture = blankStyle(ZFFillStyle::kRadialGradient);
    // Claims a stop while the texture is null, so the count alone must not decide that there is a
    // ramp to read.
    noTexture.gradient.count = 1;
    ZFFillStyle unknown = blankStyle(0x13);
    for (ZFFillStyle* s : {&noStops, &noTexture, &unknown}) {
        EXPECT_EQ(p.paint(*s, {1, 2, 3, 4}, 0, 0, 1), (Bytes{1, 2, 3, 4}));
        EXPECT_EQ(s->painter->paint, &paintNone);
    }
}

TEST(SpanPainters, SingularMatricesMapUnchanged)
{
    Painter p;
    Gradients g;
    // Pixel x maps to gradient x: entry x / 128 + 128.5.
    ZFFillStyle& s = g.make(ZFFillStyle::kLinearGradient, kGreyRamp, matrix(0, 0, 0, 0, 0, 0));
    // A matrix of zeros has no inverse, and pixel positions are used as they are. Pixel 63 gives
    // 63 / 128 + 128.5 = 128.99, entry 128; pixel 64 gives exactly 129.
    std::vector<int> c = Painter::channel(p.paint(s, {0, 0, 0, 0}, 0, 0, 200), 0);
    EXPECT_EQ(c[0], 128);
    EXPECT_EQ(c[63], 128);
    EXPECT_EQ(c[64], 129);
    EXPECT_EQ(c[192], 130);
}

// ---------------------------------------------------------------------------
// Morph gradients
// ---------------------------------------------------------------------------

ZFShape* gradientShape(ZFColor c)
{
    // The shape passes to the caller, and the style table to the shape once it is appended.
    ZFShape* s = new ZFShape(0);
    ZFFillStyleArray* table = ZFFillStyleArray::create(1);
    EXPECT_TRUE(s->fillStyles.append(table));
    ZFFillStyle& f = table->entries[0];
    f.type = ZFFillStyle::kLinearGradient;
    f.gradient.count = 2;
    f.gradient.ratios[1] = 255;
    // Both stops share one colour, so the ramp is flat and a single painted pixel shows the stops'
    // colour wherever it falls.
    f.gradient.colors[0] = f.gradient.colors[1] = c;
    return s;
}

TEST(SpanPainters, MorphGradientsPaintTheirBlendedStops)
{
    // Declared before the painter and the morph, so that it outlives them and can be asked at the
    // end which textures are left.
    ZFGradTexList list(0);
    Painter p;
    ZFMorph* morph = new ZFMorph(1);
    morph->startShape = gradientShape(grey(0));
    morph->endShape = gradientShape(grey(255));
    morph->current = gradientShape(grey(0));
    ASSERT_TRUE(morph->startShape->resolveTextures(&list));
    ASSERT_TRUE(morph->endShape->resolveTextures(&list));
    // Follows resolveTextures, so the current shape starts out from a style that already has its
    // texture.
    morph->current->copyFillStyles(*morph->startShape);
    morph->fillsDiffer = 1;
    ZFFillStyle& start = morph->startShape->fillStyles.data[0]->entries[0];
    ZFFillStyle& current = morph->current->fillStyles.data[0]->entries[0];
    struct Step {
        int ratio, value;
    } const steps[] = {
        {32768, 127}, // 255 x 32768 / 65535, truncated
        {65535, 255},
        {16384, 63},
        {0, 0},
    };
    for (Step const& s : steps) {
        // Changes the stops of the current shape; the preparation inside paint then has to notice
        // that the ramp no longer fits them. The ratios go up and back down to 0, so no step can
        // pass by keeping the ramp of the step before.
        ASSERT_TRUE(morph->setRatio(s.ratio));
        EXPECT_EQ(p.paint(current, {9, 9, 9, 9}, 0, 0, 1)[0], s.value) << s.ratio;
        // The start shape keeps its own ramp.
        EXPECT_EQ(p.paint(start, {9, 9, 9, 9}, 0, 0, 1)[0], 0) << s.ratio;
    }
    // A style that keeps its stops keeps its texture.
    ZFGradTex* held = start.gradient.texture;
    p.paint(start, {9, 9, 9, 9}, 0, 0, 1);
    EXPECT_EQ(start.gradient.texture, held);
    // The morph takes its three shapes with it. A count of 0 afterwards shows that the ramps made
    // for the steps in between were released as well.
    delete morph;
    EXPECT_EQ(list.textures.count, 0);
}

TEST(SpanPainters, ChangedStopsWithoutATextureListGetATextureOfTheirOwn)
{
    Painter p;
    ZFFillStyle s = blankStyle(ZFFillStyle::kRadialGradient);
    s.gradient.count = 1;
    s.gradient.colors[0] = grey(10);
    {
        ZFGradTexList list(1);
        ASSERT_TRUE(zfAttachGradTex(&s.gradient, &list, false));
    }
    // The list is gone by now, but the style's reference keeps the texture alive; its owner was
    // cleared when the list was destroyed.
    ASSERT_EQ(s.gradient.texture->owner, nullptr);
    EXPECT_EQ(p.paint(s, {9, 9, 9, 9}, 0, 0, 1)[0], 10);
    // Only the stop is changed and nothing announces it, so preparation must compare the stops
    // with the texture it finds. With no list to turn to, the replacement belongs to this style
    // alone, hence the count of 1.
    s.gradient.colors[0] = grey(200);
    EXPECT_EQ(p.paint(s, {9, 9, 9, 9}, 0, 0, 1)[0], 200);
    EXPECT_EQ(s.gradient.texture->refCount(), 1);
    // A bare style has no Gradients to clean up after it, so the test drops the last reference
    // itself.
    s.gradient.texture->unref();
}

// ---------------------------------------------------------------------------
// Bitmap painters
// ---------------------------------------------------------------------------

// A player whose dictionary holds bitmaps; slot 3 a shape, slot 4 a bitmap
// without image.
struct Bitmaps : Painter {
    Bitmaps()
    {
        EXPECT_TRUE(player.dictionary->add(new ZFShape(3)));
        EXPECT_TRUE(player.dictionary->add(new ZFBitmap(4)));
    }

    // A bitmap at id whose texel (u, v) of a colour format has first byte
    // 10 u + v.
    ZFImage* add(int id, int format, int width, int height)
    {
        // The dictionary takes the bitmap, and the bitmap keeps the image. The pointer returned is
        // for changing texels and must not be freed by the caller.
        ZFBitmap* b = new ZFBitmap(uint16_t(id));
        b->setImage(ZFImage::create(format, width, height, 1));
        EXPECT_TRUE(player.dictionary->add(b));
        ZFImage* image = b->image;
        int bpp = ZFImage::bytesPerPixel(format);
        for (int v = 0; v < height; ++v) {
            for (int u = 0; u < width; ++u) {
                // Rows are stride bytes apart, which may be more than width x bpp, so addresses
                // must not be worked out from the width.
                uint8_t* t = image->pixels + v * image->stride + u * bpp;
                // Byte k adds 100 k, so texel (3, 1) of a three-byte format holds 31, 131 and 231.
                // Position and channel can both be read from a value; sums past 255 wrap.
                for (int k = 0; k < bpp; ++k)
                    t[k] = uint8_t(10 * u + v + 100 * k);
            }
        }
        return image;
    }

    // The style names its bitmap by id alone, and preparation looks it up in the player's
    // dictionary. A bitmap therefore has to be added before the style is painted.
    ZFFillStyle style(uint8_t type, int id, ZFMatrix const& m)
    {
        ZFFillStyle s = blankStyle(type);
        s.bitmapId = uint16_t(id);
        s.matrix = m;
        return s;
    }
};

uint8_t const kRepeat = ZFFillStyle::kRepeatingBitmap;
uint8_t const kClip = ZFFillStyle::kClippedBitmap;

TEST(SpanPainters, BitmapsRepeatOrHoldTheirBorder)
{
    Bitmaps b;
    b.add(1, ZFImage::kColor, 4, 2);
    // The image's origin at pixel (2, 1): row 0 lies above it.
    struct Case {
        // Pixel x shows u = x - 2, and row 0 gives v = -1. Repeating wraps (-2, -1) to texel (2,
        // 1), first byte 21; clipping holds it at (0, 0), first byte 0.
        uint8_t type;
        std::vector<int> firstBytes;
    } const cases[] = {
        {kRepeat, {21, 31, 1, 11, 21, 31, 1, 11}},
        {kClip, {0, 0, 0, 10, 20, 30, 30, 30}},
    };
    for (Case const& c : cases) {
        ZFFillStyle s = b.style(c.type, 1, matrix(1, 1, 0, 0, 2, 1));
        Bytes run = b.paint(s, {9, 9, 9, 9}, 0, 0, 8);
        EXPECT_EQ(s.painter->paint, &paintBitmapAxis);
        EXPECT_EQ(Painter::channel(run, 0), c.firstBytes);
        for (int v : Painter::channel(run, 3))
            EXPECT_EQ(v, kUnwritten);
    }
}

TEST(SpanPainters, BitmapsAlongASlant)
{
    Bitmaps b;
    b.add(1, ZFImage::kColor, 4, 4);
    // Pixel (x, y) shows texel (x, y - x).
    ZFFillStyle s = b.style(kClip, 1, matrix(1, 1, 1, 0, 0, 0));
    Bytes run = b.paint(s, {9, 9, 9, 9}, 3, 0, 6);
    // Both u and v change from pixel to pixel here, so the painter for images parallel to the axes
    // can't be used.
    EXPECT_EQ(s.painter->paint, &paintBitmapGeneral);
    EXPECT_EQ(Painter::channel(run, 0), (std::vector<int>{3, 12, 21, 30, 30, 30}));
    ZFFillStyle r = b.style(kRepeat, 1, matrix(1, 1, 1, 0, 0, 0));
    run = b.paint(r, {9, 9, 9, 9}, 3, 0, 6);
    // Pixel 4 asks for texel (4, -1). Repeating wraps it to (0, 3), value 3, where clipping held
    // it at (3, 0), value 30.
    EXPECT_EQ(Painter::channel(run, 0), (std::vector<int>{3, 12, 21, 30, 3, 12}));
}

TEST(SpanPainters, BitmapTexelsByFormat)
{
    // One entry serves every palette format. Greys with alpha take the grey from byte 0 and the
    // alpha from byte 3: (10 x 51 + 100 x 204) / 255 = 82. An image of grey with alpha keeps its
    // alpha in byte 1 instead.
    uint8_t const entry[4] = {10, 20, 30, 51};
    struct Case {
        char const* name;
        int format;
        Bytes texel;
        int paletteFormat;
        Bytes expect;
    } const cases[] = {
        {"colour", ZFImage::kColor, {10, 20, 30}, 0, {10, 20, 30, kUnwritten}},
        // (texel x 51 + 100 x 204) / 255.
        {"colour with alpha", ZFImage::kColorAlpha, {10, 20, 30, 51}, 0, {82, 84, 86, kUnwritten}},
        {"alpha", ZFImage::kAlpha, {40}, 0, {40, 40, 40, kUnwritten}},
        {"grey", ZFImage::kGrey, {40}, 0, {40, 40, 40, kUnwritten}},
        {"grey with alpha", ZFImage::kGreyAlpha, {40, 51}, 0, {88, 88, 88, kUnwritten}},
        {"grey with alpha 0", ZFImage::kGreyAlpha, {40, 0}, 0, {100, 100, 100, kUnwritten}},
        {"palette of colours", ZFImage::kPalette, {0}, 1, {10, 20, 30, kUnwritten}},
        {"palette of colours with alpha", ZFImage::kPalette, {0}, 2, {82, 84, 86, kUnwritten}},
        {"palette of alphas", ZFImage::kPalette, {0}, 3, {10, 10, 10, kUnwritten}},
        {"palette of greys", ZFImage::kPalette, {0}, 4, {10, 10, 10, kUnwritten}},
        {"palette of greys with alpha", ZFImage::kPalette, {0}, 5, {82, 82, 82, kUnwritten}},
        // No texel rule for these: nothing is painted.
        {"palette of palettes", ZFImage::kPalette, {0}, 6, {100, 100, 100, 0x11}},
        {"palette format 0", ZFImage::kPalette, {0}, 0, {100, 100, 100, 0x11}},
    };
    for (Case const& c : cases) {
        Bitmaps b;
        ZFImage* image = b.add(1, c.format, 1, 1);
        memcpy(image->pixels, c.texel.data(), c.texel.size());
        // Has to happen before painting, as preparation chooses the texel rule from the palette
        // format. For the other image formats the table's palette format is not used.
        if (c.format == ZFImage::kPalette) {
            memcpy(image->palette, entry, 4);
            image->paletteFormat = c.paletteFormat;
        }
        ZFFillStyle s = b.style(kRepeat, 1, identity());
        EXPECT_EQ(b.paint(s, {100, 100, 100, 0x11}, 0, 0, 1), c.expect) << c.name;
    }
}

TEST(SpanPainters, BitmapsUnderAColourTransform)
{
    ZFCXForm const half = cxform(0, 0, 0, 0, 256, 256, 256, 128);
    ZFCXForm const redUp = cxform(0, 0, 300, 0, 256, 256, 256, 256);
    // Takes alpha 255 down to exactly 0. The bitmap painter still runs and leaves the fourth byte
    // unwritten, so this case differs from a missing bitmap, where all four bytes are copied.
    ZFCXForm const gone = cxform(0, 0, 0, -255, 256, 256, 256, 256);
    ZFCXForm const opaque = cxform(0, 0, 0, 300, 256, 256, 256, 256);
    struct Case {
        char const* name;
        int format;
        Bytes texel;
        ZFCXForm const* cx;
        Bytes expect;
    } const cases[] = {
        // Alpha 127: (texel x 127 + 100 x 128) / 255.
        {"alpha halved", ZFImage::kColor, {10, 20, 30}, &half, {55, 60, 65, kUnwritten}},
        {"channels clamp", ZFImage::kColor, {10, 20, 30}, &redUp, {10, 20, 255, kUnwritten}},
        {"alpha 0 leaves what lies below", ZFImage::kColor, {10, 20, 30}, &gone, {100, 100, 100, kUnwritten}},
        {"alpha clamps to opaque", ZFImage::kColorAlpha, {10, 20, 30, 0}, &opaque, {10, 20, 30, kUnwritten}},
    };
    for (Case const& c : cases) {
        Bitmaps b;
        ZFImage* image = b.add(1, c.format, 1, 1);
        memcpy(image->pixels, c.texel.data(), c.texel.size());
        ZFFillStyle s = b.style(kClip, 1, identity());
        EXPECT_EQ(b.paint(s, {100, 100, 100, 0x11}, 0, 0, 1, c.cx), c.expect) << c.name;
    }
}

TEST(SpanPainters, MissingBitmapsPaintNothing)
{
    Bitmaps b;
    // Beyond the dictionary, an empty slot, a shape, a bitmap without image.
    int const ids[] = {300, 2, 3, 4};
    // Each id reaches a different dead end in the lookup, and each must end in paintNone, which
    // copies both source pixels whole.
    for (int id : ids) {
        ZFFillStyle s = b.style(kRepeat, id, identity());
        EXPECT_EQ(b.paint(s, {1, 2, 3, 4}, 0, 0, 2), (Bytes{1, 2, 3, 4, 1, 2, 3, 4})) << id;
        EXPECT_EQ(s.painter->paint, &paintNone) << id;
    }
}

TEST(SpanPainters, SingularBitmapMatrixMapsUnchanged)
{
    Bitmaps b;
    b.add(1, ZFImage::kColor, 4, 2);
    ZFFillStyle s = b.style(kClip, 1, matrix(0, 0, 0, 0, 5, 5));
    Bytes run = b.paint(s, {9, 9, 9, 9}, 1, 0, 4);
    // One texel per pixel in 16.16 fixed point. The translation of (5, 5) is dropped along with
    // the rest of the matrix: had it been kept, every pixel here would be held at u = 0.
    EXPECT_EQ(s.painter->uStep, 0x10000);
    EXPECT_EQ(s.painter->vStep, 0);
    EXPECT_EQ(Painter::channel(run, 0), (std::vector<int>{1, 11, 21, 31}));
}

TEST(SpanPainters, ThreeByteTexelsOfAnUnpaddedBlock)
{
    // Four texels a row and rows 12 bytes apart in a block of exactly 24
    // bytes, as a borrowed picture has: the last texel is read as 3 bytes.
    Bitmaps b;
    // Put together by hand, so that the size of the block and the stride are exactly those wanted,
    // with no padding after the last row.
    ZFImage* image = new ZFImage();
    image->width = 4;
    image->height = 2;
    image->format = ZFImage::kColor;
    image->stride = 12;
    image->pixels = static_cast<uint8_t*>(zbx_malloc_hook(24));
    for (int i = 0; i < 24; ++i)
        image->pixels[i] = uint8_t(i);
    ZFBitmap* bitmap = new ZFBitmap(1);
    bitmap->image = image;
    ASSERT_TRUE(b.player.dictionary->add(bitmap));
    ZFFillStyle axis = b.style(kClip, 1, identity());
    // Row 1 is the last one, and pixels 3 to 5 all show its last texel, bytes 21 to 23. Reading
    // four bytes there would touch byte 24, one past the block.
    Bytes run = b.paint(axis, {9, 9, 9, 9}, 1, 0, 6);
    EXPECT_EQ(Bytes(run.begin() + 20, run.end()), (Bytes{21, 22, 23, kUnwritten}));
    // Along a slant ending on the last texel.
    ZFFillStyle slant = b.style(kRepeat, 1, matrix(1, 1, -1, 0, 0, 0));
    // With r0 = -1 the texel is (x, y + x), so pixel 3 of row -2 shows texel (3, 1), again the
    // last one in the block.
    run = b.paint(slant, {9, 9, 9, 9}, -2, 3, 1);
    EXPECT_EQ(run, (Bytes{21, 22, 23, kUnwritten}));
}

TEST(SpanPainters, StepsPast32Bits)
{
    Bitmaps b;
    b.add(1, ZFImage::kColor, 5, 1);
    // 2^30 per pixel: the third pixel is at 2^31 sixteenths.
    struct Case {
        uint8_t type;
        ZFMatrix m;
        std::vector<int> firstBytes;
    } const cases[] = {
        {kRepeat, matrix(1 / 16384.0f, 1, 0, 0, 0, 0), {0, 40, 30, 20, 10, 0}},
        {kClip, matrix(1 / 16384.0f, 1, 0, 0, 0, 0), {0, 40, 40, 40, 40, 40}},
        // Steps and starts beyond the 32-bit range hold at its end.
        {kClip, matrix(1e-30f, 1, 0, 0, 0, 0), {0, 40, 40, 40, 40, 40}},
        {kClip, matrix(1, 1, 0, 0, -1e12f, 0), {40, 40, 40, 40, 40, 40}},
        {kClip, matrix(std::numeric_limits<float>::quiet_NaN(), 1, 0, 0, 0, 0), {40, 40, 40, 40, 40, 40}},
    };
    for (Case const& c : cases) {
        ZFFillStyle s = b.style(c.type, 1, c.m);
        // Repeated, pixel 2 is at texel 32768, and 32768 mod 5 = 3 gives 30. A position wrapped to
        // 32 bits would be -32768, which repeats to texel 2 and gives 20. Clipped, the same
        // position must hold at the right border, not jump to the left one.
        Bytes run = b.paint(s, {9, 9, 9, 9}, 0, 0, 6);
        EXPECT_EQ(Painter::channel(run, 0), c.firstBytes);
    }
    // A long run from a start near the top of the range.
    ZFFillStyle s = b.style(kRepeat, 1, matrix(1, 1, 0, 0, -32760, 0));
    // Pixel 8 reaches texel 32768, the first that a signed 16.16 value can't hold, and the pattern
    // must run on across it.
    Bytes run = b.paint(s, {9, 9, 9, 9}, 0, 0, 20);
    std::vector<int> c = Painter::channel(run, 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(c[i], 10 * ((32760 + i) % 5)) << i;
}

// ---------------------------------------------------------------------------
// Preparation
// ---------------------------------------------------------------------------

TEST(SpanPainters, OneRecordPerStyleInEdgeOrder)
{
    Painter p;
    std::vector<ZFFillStyle> styles;
    for (int i = 0; i < 150; ++i)
        styles.push_back(solidStyle(zfColor(uint8_t(i), 0, 0, 255)));
    // 75 edges with two styles each, then edges naming styles met before
    // and empty sides.
    std::vector<ZFRasterEdge> edges(78);
    memset(edges.data(), 0, edges.size() * sizeof(ZFRasterEdge));
    for (int i = 0; i < 75; ++i) {
        edges[i].fill0 = &styles[2 * i];
        edges[i].fill1 = &styles[2 * i + 1];
    }
    edges[75].fill0 = &styles[7];
    edges[76].fill1 = &styles[0];
    // The last edge keeps its null next and ends the list. Both its sides are empty, so
    // preparation must step over it.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        edges[i].next = &edges[i + 1];
    // Left over from an earlier shape.
    styles[5].painter = reinterpret_cast<ZFSpanPainter*>(&edges[0]);
    // Style 5 arrives with a leftover pointer, so a painter that isn't null can't be taken to mean
    // that the style was met in this call. Styles 7 and 0 come up twice and must keep the records
    // from their first meeting.
    ASSERT_TRUE(p.draw.preparePainters(identity(), nullptr, edges.data()));
    // The records grow to 100, then by a quarter: 125, 156.
    EXPECT_EQ(p.draw.painterCapacity, 156);
    for (int i = 0; i < 150; ++i) {
        // The records may move each time the array grows, so the styles must point into the final
        // array, including those numbered before the last growth.
        ASSERT_EQ(styles[i].painter, &p.draw.painters[i]) << i;
        EXPECT_EQ(styles[i].painter->color[0], i) << i;
        EXPECT_EQ(styles[i].painter->opaqueSolid, 1) << i;
    }
    // Records are numbered from 0 on every call.
    edges[0].next = nullptr;
    edges[0].fill0 = &styles[149];
    edges[0].fill1 = nullptr;
    // Style 149 moves from record 149 to record 0, as the only style in the list. The capacity
    // stays at 156: a smaller shape doesn't shrink the array.
    ASSERT_TRUE(p.draw.preparePainters(identity(), nullptr, edges.data()));
    EXPECT_EQ(styles[149].painter, &p.draw.painters[0]);
    EXPECT_EQ(p.draw.painterCapacity, 156);
}

TEST(SpanPainters, RecordsThatCannotGrowFailThePreparation)
{
    Painter p;
    ZFFillStyle a = solidStyle(kWhite);
    ZFFillStyle c = solidStyle(kWhite);
    ZFRasterEdge e;
    memset(&e, 0, sizeof e);
    e.fill0 = &a;
    e.fill1 = &c;
    // Created after the Painter, so that the player's own setup can still allocate and the first
    // allocation of the preparation is the one that fails.
    ZBAllocFailure failing(0);
    EXPECT_FALSE(p.draw.preparePainters(identity(), nullptr, &e));
    // Both styles began with a null painter and must keep it, so that no style points to a record
    // that was never allocated.
    EXPECT_EQ(a.painter, nullptr);
    EXPECT_EQ(c.painter, nullptr);
}

} // namespace
