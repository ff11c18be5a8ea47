/*
 * Tests the effect of a style, a shadow or a glow in a soft or a hard form, from its fields to the
 * strokes that draw it. Kind, colour, size, angle and distance are the stored state; the offsets
 * are derived from angle and distance by prepare. They are neither saved, copied nor scaled, so
 * prepare has to run after such changes and before getStrokes, which reports them as the shift.
 * Which fields matter depends on the kind, and comparison follows that.
 */
#include "chart/styles/effect_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/styles/color_xform.h"
#include "chart/styles/style_records.h"

namespace {

// Leaves the offsets as constructed; a test that needs them calls prepare itself.
FCEffectStyle effectOf(int32_t kind, FCColor c, int32_t size, int32_t angle, int32_t distance)
{
    FCEffectStyle e;
    e.kind = kind;
    e.color = c;
    e.size = size;
    e.angle = angle;
    e.distance = distance;
    return e;
}

const FCColor kGrey(9, 9, 9, 255);

} // namespace

TEST(FCEffectStyle, DefaultsAndRecord)
{
    FCEffectStyle e;
    EXPECT_EQ(e.kind, kFCEffectNone);
    EXPECT_EQ(e.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(e.offsetX, 0);
    EXPECT_EQ(e.offsetY, 0);
    EXPECT_EQ(recordOf(e), (RecordBytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x78, 0, 0, 0, 0x2D, 0, 0, 0, 0x50, 0, 0, 0}));
    // The offsets are not stored.
    e.offsetX = 5;
    // An offset stored as a further field would make the record longer than these 24 bytes.
    EXPECT_EQ(recordOf(e).size(), 24u);
}

TEST(FCEffectStyle, PrepareDerivesTheShadowOffsets)
{
    // The offsets are distance times cosine and sine of the angle in degrees, rounded: 80 at 45
    // degrees is 56.57, hence 57. Negative angles work too, so -45 gives 57 and -57.
    struct Case {
        int32_t kind, angle, distance;
        int32_t x, y;
    } cases[] = {
        {kFCEffectShadow, 45, 80, 57, 57},
        {kFCEffectShadow, 180, 80, -80, 0},
        {kFCEffectHardShadow, 90, 80, 0, 80},
        {kFCEffectHardShadow, 270, 80, 0, -80},
        {kFCEffectShadow, -45, 80, 57, -57},
        {kFCEffectShadow, 30, 0, 0, 0},
        // Glows and unknown kinds keep whatever offsets they had.
        {kFCEffectGlow, 45, 80, 3, 4},
        {kFCEffectHardGlow, 45, 80, 3, 4},
        {kFCEffectNone, 45, 80, 3, 4},
        {9, 45, 80, 3, 4},
    };
    for (Case const& c : cases) {
        FCEffectStyle e = effectOf(c.kind, kGrey, 10, c.angle, c.distance);
        // Values that differ from each other and from 0 tell kept offsets from cleared ones. The
        // shadow with distance 0 must overwrite them with 0.
        e.offsetX = 3;
        e.offsetY = 4;
        e.prepare();
        EXPECT_EQ(e.offsetX, c.x) << c.kind << " " << c.angle;
        EXPECT_EQ(e.offsetY, c.y) << c.kind << " " << c.angle;
    }
}

TEST(FCEffectStyle, Scale)
{
    struct Case {
        int32_t value;
        float factor;
        int32_t scaled;
    } cases[] = {{120, 0.01f, 1}, {20, 0.01f, 1}, {0, 0.01f, 0}, {-20, 0.01f, -1}, {80, 2.0f, 160}};
    // A size or distance other than 0 never scales away: 20 x 0.01 is 0.2 but gives 1, and -20
    // gives -1, while 0 stays 0.
    for (Case const& c : cases) {
        FCEffectStyle e = effectOf(kFCEffectShadow, kGrey, c.value, 33, c.value);
        // The offset stays at 7 although the distance changes, so it is out of date until prepare
        // runs again.
        e.offsetX = 7;
        e.scale(c.factor);
        EXPECT_EQ(e.size, c.scaled) << c.value;
        EXPECT_EQ(e.distance, c.scaled) << c.value;
        EXPECT_EQ(e.angle, 33);
        EXPECT_EQ(e.offsetX, 7);
    }
}

TEST(FCEffectStyle, IsEqual)
{
    FCColor other(1, 2, 3, 4);
    // Only fields that the kind uses are compared: colour, size, angle and distance for shadows,
    // colour and size for glows. Two effects of kind 0, or of the same unknown kind, are equal
    // whatever else they hold.
    struct Case {
        const char* name;
        FCEffectStyle a, b;
        int equal;
    } cases[] = {
        {"kinds differ", effectOf(1, kGrey, 1, 2, 3), effectOf(2, kGrey, 1, 2, 3), 0},
        {"none on the kind", effectOf(0, kGrey, 1, 2, 3), effectOf(0, other, 4, 5, 6), 1},
        {"shadows differing in distance", effectOf(1, kGrey, 1, 2, 3), effectOf(1, kGrey, 1, 2, 4), 0},
        {"hard shadows differing in size", effectOf(2, kGrey, 1, 2, 3), effectOf(2, kGrey, 9, 2, 3), 0},
        {"shadows differing in angle", effectOf(2, kGrey, 1, 2, 3), effectOf(2, kGrey, 1, 9, 3), 0},
        {"shadows differing in colour", effectOf(1, kGrey, 1, 2, 3), effectOf(1, other, 1, 2, 3), 0},
        {"glows differing in angle and distance", effectOf(3, kGrey, 1, 2, 3), effectOf(3, kGrey, 1, 8, 9), 1},
        {"glows differing in size", effectOf(4, kGrey, 1, 2, 3), effectOf(4, kGrey, 2, 2, 3), 0},
        {"glows differing in colour", effectOf(3, kGrey, 1, 2, 3), effectOf(3, other, 1, 2, 3), 0},
        {"unknown kinds on the kind", effectOf(7, kGrey, 1, 2, 3), effectOf(7, other, 4, 5, 6), 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.a.isEqual(c.b), c.equal) << c.name;
}

TEST(FCEffectStyle, SettersAndCopies)
{
    FCColor c(1, 2, 3, 4);
    FCEffectStyle e;
    // One object goes through all the setters, so that each step also shows what the previous one
    // left behind.
    e.setShadow(c, 5, 6, 7);
    EXPECT_EQ(e.kind, kFCEffectShadow);
    EXPECT_EQ(e.color, c);
    EXPECT_EQ(e.size, 5);
    EXPECT_EQ(e.angle, 6);
    EXPECT_EQ(e.distance, 7);
    e.setShadowSize(50);
    EXPECT_EQ(e.size, 50);
    e.setShadow2(kGrey, 8, 9, 10);
    EXPECT_EQ(e.kind, kFCEffectHardShadow);
    EXPECT_EQ(e.distance, 10);
    e.setGlow(c, 11);
    EXPECT_EQ(e.kind, kFCEffectGlow);
    EXPECT_EQ(e.size, 11);
    EXPECT_EQ(e.angle, 9); // angle and distance stay
    EXPECT_EQ(e.distance, 10);
    e.setShadowSize(99); // not a shadow
    EXPECT_EQ(e.size, 11);
    e.setGlow2(kGrey, 12);
    EXPECT_EQ(e.kind, kFCEffectHardGlow);
    // Changes the kind alone; the size of 12 from the last glow stays.
    e.setNone();
    EXPECT_EQ(e.kind, kFCEffectNone);
    EXPECT_EQ(e.size, 12);

    FCEffectStyle target = effectOf(kFCEffectGlow, kGrey, 1, 1, 1);
    // The values are copied in any case, but the kind only if it is a known one. Kind 7 here and
    // -1 below therefore leave the target's own kind in place.
    target.copyValidKind(effectOf(7, c, 2, 3, 4));
    EXPECT_EQ(target.kind, kFCEffectGlow);
    EXPECT_EQ(target.color, c);
    EXPECT_EQ(target.size, 2);
    EXPECT_EQ(target.angle, 3);
    EXPECT_EQ(target.distance, 4);
    target.copyValidKind(effectOf(kFCEffectHardShadow, c, 2, 3, 4));
    EXPECT_EQ(target.kind, kFCEffectHardShadow);
    target.copyValidKind(effectOf(-1, c, 2, 3, 4));
    EXPECT_EQ(target.kind, kFCEffectHardShadow);

    FCEffectStyle prepared = effectOf(kFCEffectShadow, c, 2, 45, 80);
    prepared.prepare();
    FCEffectStyle copy;
    copy = prepared;
    EXPECT_EQ(copy.isEqual(prepared), 1);
    // The source holds 57 here, yet the two still compare equal, since isEqual does not look at
    // offsets. A copy needs its own prepare before it is drawn.
    EXPECT_EQ(copy.offsetX, 0); // offsets are not copied
}

TEST(FCEffectStyle, ColourTransformAndPictures)
{
    FCGammaColorXForm g;
    g.setGamma(2.0f);
    FCEffectStyle e = effectOf(kFCEffectShadow, FCColor(64, 0, 255, 7), 1, 2, 3);
    e.applyColorXForm(g);
    EXPECT_EQ(e.color, FCColor(128, 0, 255, 7));
    ZBTArray<int> ids;
    // An effect refers to no pictures, so the list must stay empty.
    e.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 0);
}

TEST(FCEffectStyle, Strokes)
{
    struct Stroke {
        int32_t width;
        int alpha;
    };
    // A soft effect is built from up to ten strokes, wide and faint first. For a shadow of size
    // 120 the widths start at 3 x 120 = 360 and fall by a tenth of that, and the alpha of step i
    // is 255 x i / 90 cut to a whole number: 2, 5, 8 and so on. A step with the same width as the
    // one before, or with width 0, is dropped. Shadows ignore the line width; the hard glow adds
    // its size on both sides, 20 + 2 x 10 = 40.
    struct Case {
        const char* name;
        FCEffectStyle effect;
        int32_t lineWidth;
        std::vector<Stroke> strokes;
        int32_t shiftX, shiftY;
    } cases[] = {
        // Widths 6 5 4 4 3 3 2 1 1 0: steps 4, 6, 9 and 10 add nothing.
        {"soft shadow of size 2", effectOf(kFCEffectShadow, FCColor(0, 0, 0, 255), 2, 45, 80), 20,
         {{6, 2}, {5, 5}, {4, 8}, {3, 14}, {2, 19}, {1, 22}}, 57, 57},
        {"default soft shadow", effectOf(kFCEffectShadow, FCColor(0, 0, 0, 255), 120, 45, 80), 20,
         {{360, 2}, {324, 5}, {288, 8}, {252, 11}, {216, 14}, {180, 17}, {144, 19}, {108, 22}, {72, 25}, {36, 28}},
         57, 57},
        {"hard shadow", effectOf(kFCEffectHardShadow, FCColor(1, 2, 3, 200), 30, 180, 80), 20, {{30, 200}}, -80, 0},
        {"soft glow", effectOf(kFCEffectGlow, FCColor(0, 0, 0, 90), 1, 45, 80), 4,
         {{10, 1}, {9, 2}, {8, 3}, {7, 4}, {6, 5}, {5, 6}, {4, 7}, {3, 8}, {2, 9}, {1, 10}}, 0, 0},
        {"hard glow", effectOf(kFCEffectHardGlow, FCColor(0, 0, 0, 255), 10, 45, 80), 20, {{40, 255}}, 0, 0},
        {"none", effectOf(kFCEffectNone, FCColor(), 10, 45, 80), 20, {}, 0, 0},
        {"unknown kind", effectOf(5, FCColor(), 10, 45, 80), 20, {}, 0, 0},
        {"shadow of size 0", effectOf(kFCEffectShadow, FCColor(), 0, 45, 80), 20, {}, 57, 57},
    };
    for (Case const& c : cases) {
        FCEffectStyle e = c.effect;
        // The shift comes from the offsets that prepare derives, so without this call the shadows
        // would not report their 57 or -80.
        e.prepare();
        FCEffectStroke strokes[FCEffectStyle::kMaxStrokes];
        // -1 is no expected shift, so glows and effects without strokes must write their 0
        // themselves.
        int32_t sx = -1, sy = -1;
        int n = e.getStrokes(c.lineWidth, strokes, &sx, &sy);
        // Has to stop the test on a mismatch, because the loop indexes the expected strokes up to
        // n and would read past their end.
        ASSERT_EQ(n, static_cast<int>(c.strokes.size())) << c.name;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(strokes[i].width, c.strokes[i].width) << c.name << " stroke " << i;
            EXPECT_EQ(strokes[i].color.alpha, c.strokes[i].alpha) << c.name << " stroke " << i;
            EXPECT_EQ(strokes[i].color.red, e.color.red) << c.name;
            EXPECT_EQ(strokes[i].color.blue, e.color.blue) << c.name;
        }
        EXPECT_EQ(sx, c.shiftX) << c.name;
        EXPECT_EQ(sy, c.shiftY) << c.name;
    }
}
