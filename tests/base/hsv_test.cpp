/*
 * Checks the conversions between RGB and HSV, with hue held as a fraction of a full turn. Two
 * wrappers turn the array-based converters into calls that return a struct, and the tests compare
 * these two RGB-to-HSV forms with fixed values and with one another. The byte form is then
 * measured against the float form. The way back is tested for sectors, wrapping, hues that select
 * no sector, and a round trip over a grid of colours.
 */
#include "base/hsv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Hsv {
    float h, s, v;
};

Hsv toHsv(float r, float g, float b)
{
    float rgb[3] = {r, g, b};
    float hsv[3];
    zbRGBToHSV(rgb, hsv);
    return {hsv[0], hsv[1], hsv[2]};
}

Hsv toHexcone(float r, float g, float b)
{
    float rgb[3] = {r, g, b};
    float hsv[3];
    zbRGBToHSVHexcone(rgb, hsv);
    return {hsv[0], hsv[1], hsv[2]};
}

} // namespace

TEST(Hsv, GreysHaveNoHueAndNoSaturation)
{
    // Level 0 covers black, where a saturation worked out as difference over maximum would divide
    // zero by zero. The levels are exact in binary, so the value can be compared without a
    // tolerance.
    for (float level : {0.0f, 0.25f, 0.5f, 1.0f}) {
        Hsv a = toHsv(level, level, level);
        EXPECT_EQ(a.h, 0.0f);
        EXPECT_EQ(a.s, 0.0f);
        EXPECT_EQ(a.v, level);
        Hsv b = toHexcone(level, level, level);
        EXPECT_EQ(b.h, 0.0f);
        EXPECT_EQ(b.s, 0.0f);
        EXPECT_EQ(b.v, level);
    }
}

TEST(Hsv, KnownHues)
{
    struct Case {
        float r, g, b;
        float hue, hexconeHue, saturation, value;
    } cases[] = {
        {1, 0, 0, 0.0f, 1.0f, 1, 1},                 // pure red: 1 by the hexcone
        {1, 1, 0, 1.0f / 6, 1.0f / 6, 1, 1},
        {1, 0, 0.5f, 11.0f / 12, 11.0f / 12, 1, 1},  // 330 degrees
        {1, 0.5f, 0, 1.0f / 12, 1.0f / 12, 1, 1},
        {0, 1, 0, 1.0f / 3, 1.0f / 3, 1, 1},
        {0, 0, 1, 2.0f / 3, 2.0f / 3, 1, 1},
        {0.5f, 0.25f, 0.25f, 0.0f, 1.0f, 0.5f, 0.5f}, // red largest, green = blue
    };
    for (const Case& c : cases) {
        Hsv a = toHsv(c.r, c.g, c.b);
        EXPECT_NEAR(a.h, c.hue, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(a.s, c.saturation, 1e-6);
        EXPECT_EQ(a.v, c.value);
        Hsv b = toHexcone(c.r, c.g, c.b);
        EXPECT_NEAR(b.h, c.hexconeHue, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(b.s, c.saturation, 1e-6);
        EXPECT_EQ(b.v, c.value);
    }
}

TEST(Hsv, HexconeAgreesExceptForRedHueZero)
{
    for (int r = 0; r <= 8; ++r)
        for (int g = 0; g <= 8; ++g)
            for (int b = 0; b <= 8; ++b) {
                float rf = r / 8.0f, gf = g / 8.0f, bf = b / 8.0f;
                Hsv a = toHsv(rf, gf, bf);
                Hsv x = toHexcone(rf, gf, bf);
                // Hue 0 with some saturation means red on top and green equal to blue, as in 8, 4,
                // 4; there the hexcone form must give 1. Greys have hue 0 as well but fail the
                // saturation test, so 0 is expected of both forms.
                bool redAtZero = a.h == 0.0f && a.s > 0 && r >= g && r >= b;
                EXPECT_NEAR(x.h, redAtZero ? 1.0f : a.h, 1e-6) << r << g << b;
                EXPECT_EQ(x.s, a.s);
                EXPECT_EQ(x.v, a.v);
            }
}

TEST(Hsv, BytesMatchTheFloatForm)
{
    const unsigned char colours[][3] = {
        {255, 0, 0}, {255, 255, 0}, {255, 0, 128}, {12, 200, 99}, {128, 128, 128}, {0, 0, 0},
    };
    for (const auto& c : colours) {
        float hsv[3];
        zbRGBBytesToHSV(c, hsv);
        Hsv f = toHsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
        EXPECT_NEAR(hsv[0], f.h, 1e-6);
        EXPECT_NEAR(hsv[1], f.s, 1e-6);
        // The nested choice picks the largest byte, so {12, 200, 99} expects exactly 200 / 255.
        // Hue and saturation are allowed a rounding difference, the value is not.
        EXPECT_EQ(hsv[2], static_cast<float>(c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2])
                                                         : (c[1] > c[2] ? c[1] : c[2]))
                              / 255.0f);
    }
}

TEST(Hsv, ToRgbSectorsAndWrapping)
{
    struct Case {
        float h, s, v;
        float r, g, b;
    } cases[] = {
        {0.0f, 1, 1, 1, 0, 0},
        {1.0f, 1, 1, 1, 0, 0},          // a full turn
        {1.0f / 6, 1, 1, 1, 1, 0},
        {0.5f, 1, 1, 0, 1, 1},
        {2.0f / 3, 1, 1, 0, 0, 1},
        {11.0f / 12, 1, 1, 1, 0, 0.5f},
        {1.25f, 1, 1, 0.5f, 1, 0},      // wraps to 0.25
        {0.3f, 0, 0.4f, 0.4f, 0.4f, 0.4f}, // no saturation: grey
    };
    for (const Case& c : cases) {
        float hsv[3] = {c.h, c.s, c.v};
        // -1 lies outside the channel range, so a channel left unwritten fails its check.
        float rgb[3] = {-1, -1, -1};
        zbHSVToRGB(hsv, rgb);
        EXPECT_NEAR(rgb[0], c.r, 1e-5) << c.h;
        EXPECT_NEAR(rgb[1], c.g, 1e-5) << c.h;
        EXPECT_NEAR(rgb[2], c.b, 1e-5) << c.h;
    }
}

TEST(Hsv, ToRgbWithoutSectorWritesNothing)
{
    // A negative hue is not wrapped as 1.25 is, and NaN selects no sector either. A caller that
    // may pass such a hue has to fill rgb beforehand.
    for (float hue : {-0.25f, std::nanf("")}) {
        float hsv[3] = {hue, 1, 1};
        float rgb[3] = {0.1f, 0.2f, 0.3f};
        zbHSVToRGB(hsv, rgb);
        EXPECT_EQ(rgb[0], 0.1f);
        EXPECT_EQ(rgb[1], 0.2f);
        EXPECT_EQ(rgb[2], 0.3f);
    }
}

TEST(Hsv, RoundTripReturnsTheChannels)
{
    for (int r = 0; r <= 10; ++r)
        for (int g = 0; g <= 10; ++g)
            for (int b = 0; b <= 10; ++b) {
                float rgb[3] = {r / 10.0f, g / 10.0f, b / 10.0f};
                float hsv[3];
                float back[3] = {-1, -1, -1};
                zbRGBToHSV(rgb, hsv);
                zbHSVToRGB(hsv, back);
                // Greys survive the trip although their hue is lost: with saturation 0 the value
                // alone restores the three channels.
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(back[k], rgb[k], 2e-6) << r << " " << g << " " << b;
            }
}
