/*
 * Checks how gradient textures are shared and counted, and which colours their 256-entry ramps
 * hold. Gradients built from short stop lists go either through a ZFGradTexList, whose lookups
 * hand out references that the tests give back, or straight into a texture with no owner. For a
 * ramp the order is init, then keepRamp if the texture is to hold the image, then getRamp. Some
 * tests cut off memory part way to see that nothing half-made stays behind.
 */
#include "player/raster/gradient_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/model/image.h"
#include "support/alloc_failure.h"

namespace {

// The ratio is a position along the ramp, 0 to 255; gradient() narrows it to a byte.
struct Stop {
    int ratio;
    ZFColor color;
};

// Zeroing first leaves the texture pointer null and the unused stops equal, so gradients built
// here differ only in what a test sets. A single alpha other than 255 clears the opaque flag.
ZFGradient gradient(std::vector<Stop> const& stops)
{
    ZFGradient g;
    memset(&g, 0, sizeof g);
    g.count = static_cast<uint8_t>(stops.size());
    g.opaque = 1;
    for (size_t i = 0; i < stops.size() && i < 8; ++i) {
        g.ratios[i] = static_cast<uint8_t>(stops[i].ratio);
        g.colors[i] = stops[i].color;
        if (stops[i].color[3] != 255)
            g.opaque = 0;
    }
    return g;
}

// Equal colour channels let a test judge a ramp entry by its first byte alone.
ZFColor grey(int v, int alpha = 255)
{
    return zfColor(uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(alpha));
}

// A texture of its own (outside any list) for ramp tests; keeps its ramp.
struct Ramp {
    ZFGradTex* texture;
    // Belongs to the texture, as keepRamp is set before getRamp; it must not be deleted here or
    // used after the Ramp goes.
    ZFImage* image;

    explicit Ramp(ZFGradient const& g) : texture(new ZFGradTex(nullptr)), image(nullptr)
    {
        // A new texture starts with no references, so this one is what the destructor's unref
        // drops to destroy it.
        texture->addRef();
        EXPECT_TRUE(texture->init(g, true));
        texture->keepRamp = 1;
        image = texture->getRamp(1, nullptr, nullptr);
    }
    ~Ramp() { texture->unref(); }

    // Entries are packed without gaps, 3 bytes each in an opaque ramp and 4 with alpha. The image
    // must not be null, so tests assert that first.
    std::vector<uint8_t> entry(int k) const
    {
        int n = image->format == ZFImage::kColor ? 3 : 4;
        return std::vector<uint8_t>(image->pixels + k * n, image->pixels + k * n + n);
    }
};

typedef std::vector<uint8_t> Bytes;

// ---------------------------------------------------------------------------
// Sharing
// ---------------------------------------------------------------------------

TEST(ZFGradient, SameAsComparesTopFiveBitsAndRatios)
{
    // Values match when they agree after dropping three bits: 0x10 and 0x17 both give 2, but 0x30
    // gives 6 and 0x28 gives 5. Closeness is not enough: 0x80 and 0x78 give 16 and 15.
    ZFGradient a = gradient({{0, zfColor(0x10, 0x20, 0x30, 0xFF)}, {255, zfColor(0x80, 0x80, 0x80, 0xF8)}});
    struct Case {
        int stop, channel, value;
        bool same;
    } const cases[] = {
        {0, 0, 0x17, true},  // low bits only
        {1, 3, 0xFF, true},
        {0, 2, 0x28, false}, // bit 3 differs
        {1, 1, 0x78, false},
    };
    for (Case const& c : cases) {
        ZFGradient b = a;
        b.colors[c.stop][c.channel] = static_cast<uint8_t>(c.value);
        EXPECT_EQ(a.sameAs(b), c.same) << c.stop << " " << c.channel;
    }
    ZFGradient ratio = a;
    ratio.ratios[1] = 254;
    EXPECT_FALSE(a.sameAs(ratio));
    ZFGradient count = a;
    count.count = 1;
    EXPECT_FALSE(a.sameAs(count));
    ZFGradient opaque = a;
    opaque.opaque = !a.opaque; // not compared
    EXPECT_TRUE(a.sameAs(opaque));
    // Stops beyond the count do not matter; a count above 8 reads 8 stops.
    ZFGradient beyond = a;
    beyond.colors[5] = grey(99);
    EXPECT_TRUE(a.sameAs(beyond));
    ZFGradient nine = a;
    // Stops 2 to 7 are zero in both copies, so only the counts 9 and 8 could tell them apart.
    nine.count = 9;
    ZFGradient eight = a;
    eight.count = 8;
    EXPECT_TRUE(nine.sameAs(eight));
}

TEST(ZFGradTexList, NearEqualGradientsShareTheFirstTexture)
{
    ZFGradTexList list(0);
    ZFGradient first = gradient({{0, zfColor(0x10, 0x20, 0x30, 0xFF)}, {255, grey(0x80)}});
    ZFGradient near = first;
    near.colors[0] = zfColor(0x17, 0x21, 0x36, 0xFF);
    ZFGradTex* a = list.get(first, true);
    ZFGradTex* b = list.get(near, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // One reference for each get; a list made with 0 adds none of its own.
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(list.textures.count, 1);
    a->keepRamp = 1;
    ZFImage* ramp = a->getRamp(1, nullptr, nullptr);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(Bytes(ramp->pixels, ramp->pixels + 3), (Bytes{0x10, 0x20, 0x30})); // the colours seen first
    a->unref();
    b->unref();
    // The last unref destroys the texture, which also takes itself off the list.
    EXPECT_EQ(list.textures.count, 0);
}

TEST(ZFGradTexList, LinearAndRadialGetTheirOwnTextures)
{
    ZFGradTexList list(0);
    ZFGradient g = gradient({{0, grey(0)}, {255, grey(255)}});
    ZFGradTex* linear = list.get(g, true);
    ZFGradTex* radial = list.get(g, false);
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(radial, nullptr);
    EXPECT_NE(linear, radial);
    EXPECT_EQ(linear->linear, 1);
    EXPECT_EQ(radial->linear, 0);
    EXPECT_EQ(list.textures.count, 2);
    // A lookup that finds a texture still adds a reference, hence the two unrefs of radial below.
    EXPECT_EQ(list.get(g, false), radial);
    radial->unref();
    linear->unref();
    radial->unref();
}

TEST(ZFGradTexList, KeptReferencesHoldTexturesUntilTheListGoes)
{
    ZFGradient g = gradient({{0, grey(0)}, {255, grey(255)}});
    ZFGradTex* t;
    {
        // Made with 1, the list holds a reference besides the caller's, so the texture survives
        // when its users let go.
        ZFGradTexList list(1);
        t = list.get(g, true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->refCount(), 2);
        t->unref();
        EXPECT_EQ(t->refCount(), 1); // the list's own
        EXPECT_EQ(list.textures.count, 1);
        t->addRef(); // a user that outlives the list
    }
    // The list dropped its reference and cleared the owner, so the last unref does not reach into
    // a list that is gone.
    EXPECT_EQ(t->owner, nullptr);
    EXPECT_EQ(t->refCount(), 1);
    t->unref();
}

TEST(ZFGradTexList, TextureOutlivesItsList)
{
    ZFGradient g = gradient({{0, grey(0)}, {255, grey(255, 254)}});
    ZFGradTexList* list = new ZFGradTexList(0);
    ZFGradTex* t = list->get(g, false);
    ASSERT_NE(t, nullptr);
    delete list;
    EXPECT_EQ(t->owner, nullptr);
    t->keepRamp = 1;
    ZFImage* ramp = t->getRamp(1, nullptr, nullptr);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->format, ZFImage::kColorAlpha);
    t->unref(); // goes without an owner to leave
}

TEST(ZFGradTexList, GetWithoutMemoryReturnsNull)
{
    ZFGradient g = gradient({{0, grey(0)}, {255, grey(255)}});
    // The texture object, its gradient copy, the list's block.
    for (int allowed = 0; allowed < 3; ++allowed) {
        ZFGradTexList list(1);
        // Allowing 0, 1 or 2 allocations makes each of the three fail in turn. Declared after the
        // list, it ends before the list is destroyed.
        ZBAllocFailure fail(allowed);
        EXPECT_EQ(list.get(g, true), nullptr) << allowed;
        EXPECT_EQ(list.textures.count, 0) << allowed;
    }
}

TEST(ZFGradTexList, AttachReplacesTheTextureHeldBefore)
{
    ZFGradTexList list(0);
    ZFGradient g = gradient({{0, grey(0)}, {255, grey(255)}});
    ASSERT_TRUE(zfAttachGradTex(&g, &list, true));
    ZFGradTex* t = g.texture;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->refCount(), 1);
    // The same texture comes back with its count still 1. If the old reference were dropped before
    // the new one was taken, the count would reach 0 and destroy it.
    ASSERT_TRUE(zfAttachGradTex(&g, &list, true));
    EXPECT_EQ(g.texture, t);
    EXPECT_EQ(t->refCount(), 1);
    // Attached as radial: a texture of its own; the linear one goes.
    ASSERT_TRUE(zfAttachGradTex(&g, &list, false));
    EXPECT_NE(g.texture, nullptr);
    EXPECT_EQ(list.textures.count, 1);
    // Without a list the attach fails, yet it still releases the texture held before, so the
    // gradient keeps no stale pointer.
    EXPECT_FALSE(zfAttachGradTex(&g, nullptr, true));
    EXPECT_EQ(g.texture, nullptr);
    EXPECT_EQ(list.textures.count, 0);
}

TEST(ZFGradTex, DestructionCallsTheReleaseFunctionWithTheHandle)
{
    struct Seen {
        int calls = 0;
        int handle = 0;
    };
    static Seen seen;
    // The static object outlives a run, so it is reset for when the test is repeated in one
    // process.
    seen = Seen();
    ZFGradTex* t = new ZFGradTex(nullptr);
    ASSERT_TRUE(t->init(gradient({{0, grey(1)}}), true));
    // The lambda captures nothing and so converts to a plain function pointer; its state travels
    // through the context argument.
    ZFImage* ramp = t->getRamp(5, [](void* context, int handle) {
        ++static_cast<Seen*>(context)->calls;
        static_cast<Seen*>(context)->handle = handle;
    }, &seen);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(t->ramp, nullptr); // not kept: the caller's
    delete ramp;
    EXPECT_EQ(t->handle, 5);
    // The count goes from 0 to 1 and back, and reaching 0 through unref is what destroys the
    // texture.
    t->addRef();
    t->unref();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.handle, 5);
}

// ---------------------------------------------------------------------------
// Ramps
// ---------------------------------------------------------------------------

TEST(ZFGradTex, SingleStopFillsTheWholeRamp)
{
    // Entries below the stop take the first colour and those from it on the last; with one stop
    // these are the same, wherever it lies.
    int const ratios[] = {0, 128, 255};
    for (int r : ratios) {
        Ramp ramp(gradient({{r, zfColor(1, 2, 3, 255)}}));
        ASSERT_NE(ramp.image, nullptr);
        EXPECT_EQ(ramp.image->width, 256);
        EXPECT_EQ(ramp.image->height, 1);
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(ramp.entry(k), (Bytes{1, 2, 3})) << r << " entry " << k;
    }
}

TEST(ZFGradTex, FullRangeRampIsTheIdentity)
{
    // Over 255 steps each channel changes by exactly one per entry, so a shift or rounding slip
    // shows at once.
    Ramp ramp(gradient({{0, zfColor(0, 255, 0, 255)}, {255, zfColor(255, 0, 0, 255)}}));
    ASSERT_NE(ramp.image, nullptr);
    EXPECT_EQ(ramp.image->format, ZFImage::kColor);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(ramp.entry(k)[0], k);
        EXPECT_EQ(ramp.entry(k)[1], 255 - k);
    }
}

TEST(ZFGradTex, LaterWritersWin)
{
    struct Case {
        std::vector<Stop> stops;
        // entry k -> expected first channel
        std::vector<std::pair<int, int>> entries;
    } const cases[] = {
        // Ratios 0, 200, 100: 0-200 run from stop 0 to stop 1, 201-255 take
        // stop 2; the decreasing pair writes nothing.
        {{{0, grey(0)}, {200, grey(200)}, {100, grey(77)}},
         {{0, 0}, {1, 1}, {100, 100}, {199, 199}, {200, 200}, {201, 77}, {255, 77}}},
        // Equal ratios: below the first stop's colour, from there on the last.
        {{{100, grey(10)}, {100, grey(90)}}, {{0, 10}, {99, 10}, {100, 90}, {255, 90}}},
        // Interior stops: first-stop fill below, truncated blends.
        {{{50, grey(0)}, {53, grey(10)}, {250, grey(200)}},
         {{0, 0}, {49, 0}, {50, 0}, {51, 3}, {52, 6}, {53, 10}, {54, 10}, {250, 200}, {255, 200}}},
    };
    // In the last case entry 51 is 10 * 1 / 3, cut to 3, and entry 52 is 20 / 3, cut to 6. Entry
    // 54 is 10 + 190 / 197, which stays 10.
    for (Case const& c : cases) {
        Ramp ramp(gradient(c.stops));
        ASSERT_NE(ramp.image, nullptr);
        for (auto const& e : c.entries)
            EXPECT_EQ(ramp.entry(e.first)[0], e.second) << "entry " << e.first;
    }
}

TEST(ZFGradTex, TranslucentStopsGiveFourByteRamps)
{
    // Colour and alpha blend separately and the colour is not multiplied by alpha: entry 127 keeps
    // 127, where a product would give about 63. Entry 255 lies past the last ratio and repeats its
    // stop.
    Ramp ramp(gradient({{0, grey(0, 254)}, {254, grey(254, 0)}}));
    ASSERT_NE(ramp.image, nullptr);
    EXPECT_EQ(ramp.image->format, ZFImage::kColorAlpha);
    EXPECT_EQ(ramp.entry(0), (Bytes{0, 0, 0, 254}));
    EXPECT_EQ(ramp.entry(127), (Bytes{127, 127, 127, 127}));
    EXPECT_EQ(ramp.entry(255), (Bytes{254, 254, 254, 0}));
}

TEST(ZFGradTex, MalformedCounts)
{
    // No stops: no ramp.
    ZFGradient none = gradient({});
    ZFGradTex* t = new ZFGradTex(nullptr);
    ASSERT_TRUE(t->init(none, true));
    t->keepRamp = 1;
    EXPECT_EQ(t->getRamp(1, nullptr, nullptr), nullptr);
    EXPECT_EQ(t->ramp, nullptr);
    // No reference was ever taken, so the texture is deleted directly instead of through unref.
    delete t;
    // More than 8: the eighth stop is the last.
    ZFGradient many = gradient({{0, grey(0)}, {10, grey(10)}, {20, grey(20)}, {30, grey(30)}, {40, grey(40)},
                                {50, grey(50)}, {60, grey(60)}, {70, grey(70)}});
    // Only eight stops exist, so the count must be capped before it serves as an index. Entry 65
    // still blends between 60 and 70, and entry 255 takes the eighth stop's 70.
    many.count = 200;
    Ramp ramp(many);
    ASSERT_NE(ramp.image, nullptr);
    EXPECT_EQ(ramp.entry(65)[0], 65);
    EXPECT_EQ(ramp.entry(255)[0], 70);
}

TEST(ZFGradTex, RampWithoutMemoryChangesNothing)
{
    ZFGradTex* t = new ZFGradTex(nullptr);
    ASSERT_TRUE(t->init(gradient({{0, grey(0)}, {255, grey(255)}}), true));
    t->keepRamp = 1;
    // The same texture is tried twice, failing at the first allocation and then at the second;
    // neither attempt may leave a ramp or record the handle 1.
    for (int allowed = 0; allowed < 2; ++allowed) {
        ZBAllocFailure fail(allowed);
        EXPECT_EQ(t->getRamp(1, nullptr, nullptr), nullptr);
    }
    EXPECT_EQ(t->ramp, nullptr);
    EXPECT_EQ(t->handle, 0);
    delete t;
}

TEST(ZFGradTex, InitKeepsAPrivateCopy)
{
    ZFGradTexList list(0);
    ZFGradient g = gradient({{0, grey(0)}, {255, grey(255)}});
    ASSERT_TRUE(zfAttachGradTex(&g, &list, true));
    ZFGradTex* t = g.texture;
    EXPECT_EQ(t->gradient->texture, nullptr);
    g.colors[0] = grey(200); // the copy does not follow
    EXPECT_EQ(t->gradient->colors[0], grey(0));
    // Gives back the reference the attach stored in g, so g.texture must not be used after this.
    t->unref();
}

} // namespace
