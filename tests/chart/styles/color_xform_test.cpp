/*
 * Tests the colour transforms on single colours and on whole styles. A transform supplies one
 * function from colour to colour, and the base class applies it to the colours that a line, fill
 * or font really uses, leaving widths and gradient ratios as they are. The HSV transform scales
 * and offsets hue, saturation, value and alpha; the gamma transform looks red, green and blue up
 * in a table of 256 entries.
 */
#include "chart/styles/color_xform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/styles/fill_style.h"
#include "chart/styles/font_style.h"
#include "chart/styles/line_style.h"

namespace {

// Sets the offsets only and leaves the scales as constructed, which is why the case with scales
// builds its transform by hand.
FCHSVColorXForm hsv(float hueOffset, float saturationOffset, float valueOffset, float alphaOffset = 0.0f,
                    bool shiftGreys = false)
{
    FCHSVColorXForm x;
    x.hueOffset = hueOffset;
    x.saturationOffset = saturationOffset;
    x.valueOffset = valueOffset;
    x.alphaOffset = alphaOffset;
    x.shiftGreys = shiftGreys;
    return x;
}

// A transform that marks every colour it sees.
class Marker : public FCColorXForm {
public:
    // Red, green and blue pass through, so an alpha of 42 tells a visited colour from one still at
    // its default 255.
    FCColor transform(FCColor const& c) const override { return FCColor(c.red, c.green, c.blue, 42); }
};

} // namespace

TEST(FCHSVColorXForm, Transform)
{
    FCHSVColorXForm scaled;
    scaled.valueScale = 0.5f;
    scaled.saturationScale = 0.0f;
    scaled.alphaScale = 0.5f;
    // Hue counts in turns and wraps, so red at 0 with -0.25 lands on 0.75, while the other parts
    // are held to 0-1. For the mid grey, 128 / 255 + 0.2 is about 0.702, which gives 179. Near
    // black keeps its colour, but its alpha still moves: 1 - 0.5 gives 128.
    struct Case {
        const char* name;
        FCHSVColorXForm xform;
        FCColor in;
        FCColor out;
    } cases[] = {
        {"identity on a colour", FCHSVColorXForm(), FCColor(10, 200, 30, 40), FCColor(10, 200, 30, 40)},
        {"identity on a grey", FCHSVColorXForm(), FCColor(77, 77, 77, 255), FCColor(77, 77, 77, 255)},
        {"near black keeps hue, saturation and value", hsv(0.5f, 1.0f, 1.0f, -0.5f), FCColor(2, 1, 0, 255),
         FCColor(2, 1, 0, 128)},
        {"white is left alone", hsv(0.3f, 0.5f, -0.5f), FCColor(255, 255, 255, 255), FCColor(255, 255, 255, 255)},
        {"a mid grey only takes the value step", hsv(0.3f, 0.8f, 0.2f), FCColor(128, 128, 128, 255),
         FCColor(179, 179, 179, 255)},
        {"hue -0.25 on red gives hue 0.75", hsv(-0.25f, 0, 0), FCColor(255, 0, 0, 255), FCColor(128, 0, 255, 255)},
        {"hue wraps past one turn", hsv(1.5f, 0, 0), FCColor(255, 0, 0, 255), FCColor(0, 255, 255, 255)},
        {"saturation held to 0-1", hsv(0, -5.0f, 0), FCColor(255, 0, 0, 255), FCColor(255, 255, 255, 255)},
        {"value held to 0-1", hsv(0, 0, 5.0f), FCColor(100, 0, 0, 255), FCColor(255, 0, 0, 255)},
        {"alpha past 1", hsv(0, 0, 0, 0.5f), FCColor(255, 0, 0, 200), FCColor(255, 0, 0, 255)},
        {"alpha below 0", hsv(0, 0, 0, -0.9f), FCColor(255, 0, 0, 200), FCColor(255, 0, 0, 0)},
        {"scales", scaled, FCColor(255, 0, 0, 200), FCColor(128, 128, 128, 100)},
        // So far below 0 that adding turns no longer changes the hue: it
        // wraps to 0 instead of looping.
        {"hue far below 0", hsv(-1e30f, 0, 0), FCColor(0, 255, 0, 255), FCColor(255, 0, 0, 255)},
        // Greys that move: from hue 0 and saturation 0 by every step.
        {"shifted: a mid grey takes hue and saturation", hsv(2.0f / 3.0f, 1.0f, 0.0f, 0.0f, true),
         FCColor(128, 128, 128, 255), FCColor(0, 0, 128, 255)},
        {"shifted: white too", hsv(1.0f / 3.0f, 0.5f, 0.0f, 0.0f, true), FCColor(255, 255, 255, 255),
         FCColor(128, 255, 128, 255)},
        {"shifted: black takes the value step", hsv(0.0f, 1.0f, 0.5f, 0.0f, true), FCColor(0, 0, 0, 255),
         FCColor(128, 0, 0, 255)},
        {"shifted: a colour as without", hsv(-0.25f, 0, 0, 0.0f, true), FCColor(255, 0, 0, 255),
         FCColor(128, 0, 255, 255)},
    };
    for (Case const& c : cases) {
        FCColor out = c.xform.transform(c.in);
        // The casts make the stream print numbers, as a byte-sized channel would go out as a
        // character.
        EXPECT_EQ(out, c.out) << c.name << ": " << int(out.red) << " " << int(out.green) << " " << int(out.blue)
                              << " " << int(out.alpha);
    }
}

TEST(FCColorXForm, AppliesToTheColoursOfStyles)
{
    Marker mark;

    FCLineStyle line;
    mark.applyToLine(line);
    EXPECT_EQ(line.color.alpha, 42);
    FCLineStyle off;
    // A line of kind 0 does not show, and its colour must stay untouched.
    off.kind = 0;
    mark.applyToLine(off);
    EXPECT_EQ(off.color.alpha, 255);

    FCFillStyle solid;
    solid.type = kFCFillSolid;
    mark.applyToFill(solid);
    EXPECT_EQ(solid.color.alpha, 42);

    FCFillStyle grad;
    grad.type = kFCFillRadial;
    grad.stopCount = 2;
    // Lies one past the two stops in use, with an alpha of its own so that a loop running too far
    // is noticed.
    grad.stopColors[2] = FCColor(1, 1, 1, 1);
    mark.applyToFill(grad);
    EXPECT_EQ(grad.stopColors[0].alpha, 42);
    EXPECT_EQ(grad.stopColors[1].alpha, 42);
    EXPECT_EQ(grad.stopColors[2].alpha, 1); // beyond the count
    EXPECT_EQ(grad.stopRatios[1], 255);
    EXPECT_EQ(grad.color.alpha, 255);

    // Neither kind of fill uses the plain colour or the stops, so both must keep their alpha.
    for (int32_t type : {kFCFillNone, kFCFillBitmap}) {
        FCFillStyle f;
        f.type = type;
        mark.applyToFill(f);
        EXPECT_EQ(f.color.alpha, 255);
        EXPECT_EQ(f.stopColors[0].alpha, 255);
    }

    FCLineStyle2 band;
    mark.applyToLine2(band);
    EXPECT_EQ(band.fill.color.alpha, 42);
    EXPECT_EQ(band.width, 20);

    FCFontStyle font;
    mark.applyToFont(font);
    EXPECT_EQ(font.color.alpha, 42);
}

TEST(FCGammaColorXForm, Tables)
{
    FCGammaColorXForm g;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(g.table[i], i);

    g.setGamma(2.0f);
    EXPECT_EQ(g.table[0], 0);
    EXPECT_EQ(g.table[64], 128); // sqrt(64 / 255) x 255 = 127.75
    EXPECT_EQ(g.table[255], 255);
    EXPECT_EQ(g.transform(FCColor(64, 0, 255, 64)), FCColor(128, 0, 255, 64));

    // By the same formula, the largest shift is about 0.47, near entry 94. That is under half a
    // step, so each entry rounds back to itself and nothing of gamma 2 may remain.
    g.setGamma(1.005f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(g.table[i], i);

    // Gamma is held to at least 0.001, which keeps 1 / gamma finite. The exponent of 1000 then
    // sends entry 128 to 0, while 255 stays, being 1 to any power.
    FCGammaColorXForm zero, smallest;
    zero.setGamma(0.0f);
    smallest.setGamma(0.001f);
    EXPECT_EQ(memcmp(zero.table, smallest.table, 256), 0);
    EXPECT_EQ(zero.table[128], 0);
    EXPECT_EQ(zero.table[255], 255);

    // The upper limit is 1000, so anything larger gives the same table.
    FCGammaColorXForm huge, largest;
    huge.setGamma(1e9f);
    largest.setGamma(1000.0f);
    EXPECT_EQ(memcmp(huge.table, largest.table, 256), 0);
}
