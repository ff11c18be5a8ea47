/*
 * Checks the operations that change a picture's colours or alpha: scaling, offsets, posterizing,
 * soft edges and gamma. Most tests run a table of cases: each case builds a small picture, applies
 * one call and compares the resulting bytes with values written out by hand. The tone calls work
 * in place on pixels or, for indexed pictures, on the palette entries in use, while softEdges
 * leaves its source alone and returns a new picture that the caller owns. The gamma curve is
 * checked against a table computed by Python, and a table read from a probe picture then serves
 * the palette cases. Pictures that an operation does not cover, or that have no pixels, must come
 * through unchanged.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"
#include "support/string_probe.h"

namespace {

// Stands for a factor that is not a number. The cases using it expect the bytes it would scale to
// stay as they are, not to become 0.
float const kNaN = std::nanf("");

// A plain function pointer, so the lambdas in the case tables must not capture anything. They can
// still use kNaN because it lives at namespace scope.
typedef void (*Tone)(ZBPicture&);

// An indexed 2 x 1 picture using entries 0 and 1 of a palette whose first
// three entries are (10, 20, 30, 40), (50, 60, 70, 80), (90, 100, 110, 120);
// entry 2 lies beyond the count of 2.
ZBPicture* indexedPicture(int32_t paletteFormat)
{
    // The caller owns the returned picture; the tests wrap it in a PicturePtr at once.
    ZBPicture* p = ZBPicture::create(kZBPictureIndexed, 2, 1);
    unsigned char const entries[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    p->setPaletteRGBA(3, entries);
    // Three entries are set first and the count is then lowered to 2, which leaves the bytes of
    // entry 2 in place as a marker. An operation that runs past the count changes them and
    // paletteOf shows it. The palette format is written afterwards, so the caller's value is the
    // one that stands.
    p->asIndexed()->paletteCount = 2;
    p->asIndexed()->paletteFormat = paletteFormat;
    p->row(0)[0] = 0;
    p->row(0)[1] = 1;
    return p;
}

// Returns 12 bytes, three entries of four bytes each, whatever the count says. That way a
// comparison also covers the entry beyond the count.
ByteVec paletteOf(ZBPicture const& p)
{
    return ByteVec(&p.asIndexed()->palette[0][0], &p.asIndexed()->palette[0][0] + 12);
}

} // namespace

// ---------------------------------------------------------------------------
// RGB channel arithmetic
// ---------------------------------------------------------------------------

TEST(PictureTone, RGBArithmetic)
{
    // Results are rounded to the nearest byte and held to 0..255. For example 255 * 0.5 = 127.5
    // gives 128, 200 * 2 = 400 gives 255, and a negative product gives 0. An offset is added
    // before the rounding: 250 + 10 gives 255, 5 - 10 gives 0 and 100 + 0.4 gives 100; with a
    // factor as well, 60 * 2 + 1 gives 121.
    struct Case {
        char const* name;
        Tone tone;
        ByteVec in, out;
    } cases[] = {
        {"scale 2", [](ZBPicture& p) { p.scaleRGB(2, 2, 2); }, {100, 200, 0}, {200, 255, 0}},
        {"scale -1", [](ZBPicture& p) { p.scaleRGB(-1, -1, -1); }, {100, 200, 255}, {0, 0, 0}},
        {"scale per channel", [](ZBPicture& p) { p.scaleRGB(0.5f, 1, 1.5f); }, {255, 77, 100}, {128, 77, 150}},
        {"scale NaN", [](ZBPicture& p) { p.scaleRGB(kNaN, 1, 2); }, {9, 9, 9}, {9, 9, 18}},
        {"scale offset", [](ZBPicture& p) { p.scaleOffsetRGB(1, 1, 1, 10, -10, 0.4f); }, {250, 5, 100},
         {255, 0, 100}},
        {"scale offset factor", [](ZBPicture& p) { p.scaleOffsetRGB(0.5f, 2, 0, 1, 1, 7); }, {100, 60, 200},
         {51, 121, 7}},
        {"levels 1", [](ZBPicture& p) { p.scaleLevelsRGB(1); }, {0, 128, 255}, {0, 128, 255}},
        {"levels 0.5", [](ZBPicture& p) { p.scaleLevelsRGB(0.5f); }, {255, 1, 0}, {128, 1, 0}},
        {"levels 2", [](ZBPicture& p) { p.scaleLevelsRGB(2); }, {128, 127, 1}, {255, 254, 2}},
        {"levels negative", [](ZBPicture& p) { p.scaleLevelsRGB(-1); }, {255, 1, 0}, {0, 0, 0}},
        {"levels NaN", [](ZBPicture& p) { p.scaleLevelsRGB(kNaN); }, {255, 1, 0}, {255, 1, 0}},
        {"swap", [](ZBPicture& p) { p.swapRedBlueRGB(); }, {1, 2, 3}, {3, 2, 1}},
    };
    // All six pixels are compared, so an operation that stops after the first row or skips the
    // last column fails.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(filled(kZBPictureRGB, 3, 2, c.in));
        c.tone(*p);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(pixelAt(*p, i, j), c.out) << i << "," << j;
    }

    // The four-byte swap has its own method. It exchanges bytes 0 and 2 and must keep the alpha,
    // here 4; the pixel looked at is the last one of the last row.
    PicturePtr rgba(filled(kZBPictureRGBA, 3, 2, {1, 2, 3, 4}));
    rgba->swapRedBlueRGBA();
    EXPECT_EQ(pixelAt(*rgba, 1, 2), (ByteVec{3, 2, 1, 4}));
}

// Each operation is tied to certain pixel layouts, and calling it on another one must be harmless.
// The block is copied before the call and compared afterwards, so a single stray byte is enough to
// fail.
TEST(PictureTone, OperationsOfOnePixelSizeLeaveOthersAlone)
{
    struct Case {
        char const* name;
        int32_t format;
        Tone tone;
    } cases[] = {
        {"scaleRGB on Gray", kZBPictureGray, [](ZBPicture& p) { p.scaleRGB(2, 2, 2); }},
        {"scaleRGB on RGBA", kZBPictureRGBA, [](ZBPicture& p) { p.scaleRGB(2, 2, 2); }},
        {"scaleOffsetRGB on GrayAlpha", kZBPictureGrayAlpha, [](ZBPicture& p) { p.scaleOffsetRGB(1, 1, 1, 9, 9, 9); }},
        {"scaleLevelsRGB on Alpha", kZBPictureAlpha, [](ZBPicture& p) { p.scaleLevelsRGB(2); }},
        {"swapRedBlueRGB on Gray", kZBPictureGray, [](ZBPicture& p) { p.swapRedBlueRGB(); }},
        {"swapRedBlueRGBA on RGB", kZBPictureRGB, [](ZBPicture& p) { p.swapRedBlueRGBA(); }},
        {"gammaRGB on Gray", kZBPictureGray, [](ZBPicture& p) {
             // A table of zeros turns each byte it is applied to into 0, so a wrongly applied
             // table shows up wherever the pattern is not already 0.
             unsigned char table[256];
             memset(table, 0, sizeof table);
             p.gammaRGB(table);
         }},
        {"gammaOneByte on RGB", kZBPictureRGB, [](ZBPicture& p) {
             unsigned char table[256];
             memset(table, 0, sizeof table);
             p.gammaOneByte(table);
         }},
        {"gammaPalette on Gray", kZBPictureGray, [](ZBPicture& p) {
             unsigned char table[256];
             memset(table, 0, sizeof table);
             p.gammaPalette(table);
         }},
        {"posterize on Indexed", kZBPictureIndexed, [](ZBPicture& p) { p.posterize(1); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(patterned(c.format, 3, 2));
        ByteVec before = blockOf(*p);
        c.tone(*p);
        EXPECT_EQ(blockOf(*p), before);
    }
    // Pictures without pixels.
    for (int32_t format = kZBPictureRGB; format <= kZBPictureRGBA5551; ++format) {
        // The loop relies on the format constants from RGB to RGBA5551 being consecutive integers.
        // With no pixels the in-place calls must do nothing, applyGamma still returns the picture
        // itself, and softEdges has nothing to copy and returns null.
        PicturePtr empty(ZBPicture::createEmpty(format));
        empty->scaleRGB(2, 2, 2);
        empty->scaleLevelsRGB(2);
        empty->posterize(1);
        empty->swapRedBlueRGB();
        empty->swapRedBlueRGBA();
        empty->scaleChannel(2, 1);
        empty->scaleFormatChannel(2);
        EXPECT_EQ(empty->applyGamma(2.2f), empty.get());
        EXPECT_EQ(empty->softEdges(2), nullptr);
        EXPECT_EQ(empty->bits(), nullptr);
    }
}

TEST(PictureTone, Posterize)
{
    // With n bits a byte moves to the nearest of 2^n evenly spaced levels. Two bits give 0, 85,
    // 170 and 255, so 100 goes to 85 and 200 to 170, which merely keeping the top two bits would
    // not give. Three bits give steps of about 36.4, so 36 and 37 both end at 36. Counts of 0 and
    // 9 leave the bytes alone.
    struct Case {
        int bits;
        int32_t format;
        ByteVec in, out;
    } cases[] = {
        {2, kZBPictureGray, {0, 100, 200, 255}, {0, 85, 170, 255}},
        {1, kZBPictureGray, {127, 128, 0, 255}, {0, 255, 0, 255}},
        {8, kZBPictureGray, {1, 127, 128, 254}, {1, 127, 128, 254}},
        {0, kZBPictureGray, {1, 127, 128, 254}, {1, 127, 128, 254}},
        {9, kZBPictureGray, {1, 127, 128, 254}, {1, 127, 128, 254}},
        // Alpha bytes are posterised like the colours.
        {2, kZBPictureRGBA, {100, 200, 255, 100}, {85, 170, 255, 85}},
        {3, kZBPictureGrayAlpha, {36, 37}, {36, 36}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, format " << c.format);
        int bpp = zbPictureBytesPerPixel(c.format);
        // The width follows from the number of input bytes, so each case fills exactly one row:
        // four bytes are four Gray pixels but a single RGBA pixel.
        int w = int(c.in.size()) / bpp;
        PicturePtr p(ZBPicture::create(c.format, w, 1));
        memcpy(p->row(0), c.in.data(), c.in.size());
        p->posterize(c.bits);
        EXPECT_EQ(pixelBytes(*p), c.out);
    }
}

// ---------------------------------------------------------------------------
// One channel
// ---------------------------------------------------------------------------

TEST(PictureTone, ScaleChannelOfPixels)
{
    // Channels count from 1, and one that the format lacks changes nothing. Unlike scaleRGB this
    // call keeps the low byte instead of limiting the result: 200 * 2 = 400 becomes 400 - 256 =
    // 144, and 200 * 1.5 = 300 becomes 44. For the negative case, -40 plus 0.5 for rounding is
    // -39.5, cut to -39, whose low byte is 217.
    struct Case {
        char const* name;
        int32_t format;
        ByteVec in;
        float f;
        int channel;
        ByteVec out;
    } cases[] = {
        {"wraps past 255", kZBPictureGray, {200}, 2, 1, {144}},
        {"halves", kZBPictureGray, {255}, 0.5f, 1, {128}},
        {"channel 4 of RGB", kZBPictureRGB, {1, 2, 3}, 2, 4, {1, 2, 3}},
        {"channel 0", kZBPictureRGB, {1, 2, 3}, 2, 0, {1, 2, 3}},
        {"green", kZBPictureRGB, {10, 20, 30}, 3, 2, {10, 60, 30}},
        {"negative keeps the low byte", kZBPictureRGBA, {10, 20, 30, 40}, -1, 4, {10, 20, 30, 217}},
        {"alpha of GrayAlpha", kZBPictureGrayAlpha, {100, 50}, 2, 2, {100, 100}},
        {"channel 3 of GrayAlpha", kZBPictureGrayAlpha, {100, 50}, 2, 3, {100, 50}},
        {"Alpha", kZBPictureAlpha, {200}, 1.5f, 1, {44}},
        {"5551", kZBPictureRGBA5551, {0x12, 0x34}, 2, 1, {0x12, 0x34}},
        {"NaN", kZBPictureGray, {200}, kNaN, 1, {200}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(filled(c.format, 2, 2, c.in));
        p->scaleChannel(c.f, c.channel);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(pixelAt(*p, i, j), c.out);
    }
}

TEST(PictureTone, ScaleChannelOfPalettes)
{
    // The entries in use change once, at the byte of the channel in their
    // palette format; the indices and the entries beyond the count stay.
    ByteVec const base = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // An entry takes four bytes in every palette format, so the channel number has to be mapped to
    // a byte. Alpha sits at byte 3 even where it is channel 1 (Alpha) or channel 2 (GrayAlpha).
    // Formats 7 and 0 stand for values with no channel to scale.
    struct Case {
        int32_t paletteFormat;
        int channel;
        int byte; // -1: nothing changes
    } cases[] = {
        {kZBPaletteRGB, 2, 1},       {kZBPaletteRGB, 4, -1},      {kZBPaletteRGBA, 4, 3},
        {kZBPaletteAlpha, 1, 3},     {kZBPaletteAlpha, 2, -1},    {kZBPaletteGray, 1, 0},
        {kZBPaletteGray, 2, -1},     {kZBPaletteGrayAlpha, 1, 0}, {kZBPaletteGrayAlpha, 2, 3},
        {kZBPaletteGrayAlpha, 3, -1}, {7, 1, -1},                 {0, 1, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "palette format " << c.paletteFormat << ", channel " << c.channel);
        PicturePtr p(indexedPicture(c.paletteFormat));
        p->scaleChannel(2, c.channel);
        ByteVec expected = base;
        if (c.byte >= 0) {
            // The same byte is doubled in entries 0 and 1. For the RGB format and channel 2 that
            // is 20 to 40 and 60 to 120, while the 100 in entry 2 stays. Scaling once per pixel
            // instead of once per entry would also be caught if an entry were doubled twice.
            expected[c.byte] = static_cast<unsigned char>(2 * expected[c.byte]);
            expected[4 + c.byte] = static_cast<unsigned char>(2 * expected[4 + c.byte]);
        }
        EXPECT_EQ(paletteOf(*p), expected);
        EXPECT_EQ(pixelBytes(*p), (ByteVec{0, 1}));
    }
}

TEST(PictureTone, ScaleFormatChannel)
{
    // Here the format picks the channel, not the caller: the third for RGBA, the first for Alpha
    // and GrayAlpha, none for RGB and Gray. With factor 2 the RGBA pixel changes from 30 to 60 in
    // blue and keeps its alpha of 40.
    struct Case {
        char const* name;
        int32_t format;
        ByteVec in, out;
    } cases[] = {
        {"RGBA: blue, not alpha", kZBPictureRGBA, {10, 20, 30, 40}, {10, 20, 60, 40}},
        {"Alpha", kZBPictureAlpha, {10}, {20}},
        {"GrayAlpha: grey, not alpha", kZBPictureGrayAlpha, {10, 20}, {20, 20}},
        {"RGB unchanged", kZBPictureRGB, {10, 20, 30}, {10, 20, 30}},
        {"Gray unchanged", kZBPictureGray, {10}, {10}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(filled(c.format, 2, 1, c.in));
        p->scaleFormatChannel(2);
        EXPECT_EQ(pixelAt(*p, 0, 1), c.out);
    }
    // Indexed pictures: by the palette format.
    struct PaletteCase {
        // The byte within a palette entry that should double, or -1 for none. The choice matches
        // the pixel formats, except that an Alpha palette keeps its value at byte 3 instead of
        // byte 0.
        int32_t paletteFormat;
        int byte;
    } palettes[] = {{kZBPaletteRGBA, 2}, {kZBPaletteAlpha, 3}, {kZBPaletteGrayAlpha, 0}, {kZBPaletteRGB, -1}};
    for (PaletteCase const& c : palettes) {
        PicturePtr p(indexedPicture(c.paletteFormat));
        p->scaleFormatChannel(2);
        ByteVec expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        if (c.byte >= 0) {
            expected[c.byte] = static_cast<unsigned char>(2 * expected[c.byte]);
            expected[4 + c.byte] = static_cast<unsigned char>(2 * expected[4 + c.byte]);
        }
        EXPECT_EQ(paletteOf(*p), expected) << c.paletteFormat;
    }
}

// ---------------------------------------------------------------------------
// Soft edges
// ---------------------------------------------------------------------------

TEST(PictureTone, SoftEdgesFadeTheAlpha)
{
    // 5 x 5 with a border of 4 (held to 2): alphas worked out in single
    // precision outside the code, symmetric top to bottom.
    int const alpha[5][5] = {
        {15, 65, 85, 65, 15}, {65, 135, 170, 135, 65}, {85, 170, 255, 170, 85},
        {65, 135, 170, 135, 65}, {15, 65, 85, 65, 15},
    };
    // The expected alphas fit 255 * (1 - d / 3), where d is the distance to the unfaded middle
    // pixel and 3 is the border of 2 plus 1. An edge centre has d = 2 and gets 85; the corner has
    // d = sqrt(8), about 2.83, and gets 15. Formats without alpha gain one, and an indexed picture
    // is expanded to RGBA, so the result's format can differ from the source's.
    struct Case {
        char const* name;
        int32_t format;
        ByteVec pixel;
        int32_t resultFormat;
        ByteVec colour; // the result's colour bytes
    } cases[] = {
        {"RGB", kZBPictureRGB, {1, 2, 3}, kZBPictureRGBA, {1, 2, 3}},
        {"RGBA", kZBPictureRGBA, {1, 2, 3, 255}, kZBPictureRGBA, {1, 2, 3}},
        {"Gray", kZBPictureGray, {9}, kZBPictureGrayAlpha, {9}},
        {"GrayAlpha", kZBPictureGrayAlpha, {9, 255}, kZBPictureGrayAlpha, {9}},
        {"Indexed", kZBPictureIndexed, {0}, kZBPictureRGBA, {0, 0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(filled(c.format, 5, 5, c.pixel));
        // These fields are set to recognisable values because the result is a separate picture,
        // and they have to be carried over to it explicitly.
        p->name = L"name";
        p->storedName = L"stored";
        p->sourceKind = 3;
        p->userValue = 77;
        ByteVec before = blockOf(*p);
        PicturePtr soft(p->softEdges(4));
        ASSERT_TRUE(soft);
        EXPECT_EQ(blockOf(*p), before);
        // Stops the test on a wrong format, since the alpha's position below is worked out from
        // the expected one.
        ASSERT_EQ(soft->format, c.resultFormat);
        EXPECT_EQ(zbText(soft->name), L"name");
        EXPECT_EQ(zbText(soft->storedName), L"stored");
        EXPECT_EQ(soft->sourceKind, 3);
        EXPECT_EQ(soft->userValue, 77u);
        // Alpha is the last byte of a pixel in both result formats: index 3 for RGBA, index 1 for
        // GrayAlpha. The bytes in front of it are the colour, which fading must not touch.
        int a = zbPictureBytesPerPixel(c.resultFormat) - 1;
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                ByteVec px = pixelAt(*soft, i, j);
                EXPECT_EQ(px[a], alpha[i][j]) << i << "," << j;
                EXPECT_EQ(ByteVec(px.begin(), px.begin() + a), c.colour);
            }
        }
    }
}

TEST(PictureTone, SoftEdgesOtherCases)
{
    // Border 1 on 6 x 5: the sides at half alpha, the corners by distance.
    PicturePtr p(filled(kZBPictureRGBA, 6, 5, {0, 0, 0, 255}));
    PicturePtr soft(p->softEdges(1));
    ASSERT_TRUE(soft);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 6; ++j) {
            bool rowEdge = i == 0 || i == 4;
            bool columnEdge = j == 0 || j == 5;
            // With a border of 1 the divisor is 2. A side pixel is at distance 1, so 255 / 2 =
            // 127.5 rounds to 128; a corner is at distance sqrt(2), so 255 * (1 - 0.707) is about
            // 74.7 and rounds to 75.
            int expected = rowEdge && columnEdge ? 75 : (rowEdge || columnEdge ? 128 : 255);
            EXPECT_EQ(pixelAt(*soft, i, j)[3], expected) << i << "," << j;
        }
    }

    // A picture one pixel wide has no room for a border: converted, unfaded.
    PicturePtr thin(filled(kZBPictureRGB, 1, 5, {4, 5, 6}));
    // The border asked for shrinks to what the picture can hold: 2 for the 5 x 5 pictures above, 0
    // for a width of 1. The format still changes, with an alpha of 255 throughout.
    PicturePtr thinSoft(thin->softEdges(3));
    ASSERT_TRUE(thinSoft);
    EXPECT_EQ(thinSoft->format, kZBPictureRGBA);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pixelAt(*thinSoft, i, 0), (ByteVec{4, 5, 6, 255}));

    // Alpha pictures and a border below 1 give clones; RGBA 5551 nothing.
    PicturePtr alpha(patterned(kZBPictureAlpha, 5, 5));
    // Even where nothing fades the result must be a new picture. It gets its own PicturePtr, so
    // handing back the source would give one picture two owners.
    PicturePtr alphaSoft(alpha->softEdges(2));
    ASSERT_TRUE(alphaSoft);
    EXPECT_TRUE(alphaSoft->isEqual(alpha.get()));
    PicturePtr rgb(patterned(kZBPictureRGB, 5, 5));
    PicturePtr none(rgb->softEdges(0));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEqual(rgb.get()));
    PicturePtr packed(patterned(kZBPictureRGBA5551, 5, 5));
    EXPECT_EQ(packed->softEdges(2), nullptr);
    PicturePtr indexed(patterned(kZBPictureIndexed, 5, 5));
    // Format 7 has no known layout of colours, so the indexed picture cannot be expanded and the
    // call has to return null.
    indexed->asIndexed()->paletteFormat = 7;
    EXPECT_EQ(indexed->softEdges(2), nullptr);
    // Declared last so that the pictures above are already built. As a local it is also destroyed
    // first, which ends the refusals before those pictures are released.
    ZBAllocFailure failure(0);
    EXPECT_EQ(rgb->softEdges(2), nullptr);
}

// ---------------------------------------------------------------------------
// Gamma
// ---------------------------------------------------------------------------

TEST(PictureTone, GammaTableAgreesWithPython)
{
    // Every entry of the 2.2 table lies well away from a rounding boundary,
    // so Python's double-precision value is the single-precision one too.
    std::string output;
    // Python prints one number per input byte, in order, so the position in the output is the
    // input value. Adding 0.5 before int() rounds to the nearest: 64 gives about 136.04 and so
    // 136.
    ASSERT_TRUE(zbRunPython("print(' '.join(str(int(255 * (i / 255) ** (1 / 2.2) + 0.5)) for i in range(256)))\n",
                            "", &output));
    std::istringstream in(output);
    ByteVec expected;
    int v;
    while (in >> v)
        expected.push_back(static_cast<unsigned char>(v));
    // A short or garbled output must stop the test here, because entries 64 and 128 are read by
    // index below.
    ASSERT_EQ(expected.size(), 256u);

    // A ramp holding each byte value once turns into the gamma table itself when the curve is
    // applied, so one row shows all 256 entries.
    PicturePtr p(ZBPicture::create(kZBPictureGray, 256, 1));
    for (int i = 0; i < 256; ++i)
        p->row(0)[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(p->applyGamma(2.2f), p.get());
    EXPECT_EQ(pixelBytes(*p), expected);
    // Pins the two values that the cases of GammaByFormat use as literals.
    EXPECT_EQ(expected[64], 136);
    EXPECT_EQ(expected[128], 186);
}

TEST(PictureTone, GammaByFormat)
{
    // The curve applies to each byte of a pixel, alpha included, except in the packed 5551 format.
    // A gamma close to 1 has no effect: at 1.005 a 64 would come to about 64.4, which is 64 again
    // after rounding.
    struct Case {
        char const* name;
        int32_t format;
        float gamma;
        ByteVec in, out;
    } cases[] = {
        {"RGB", kZBPictureRGB, 2.2f, {64, 128, 255}, {136, 186, 255}},
        {"RGBA, alpha too", kZBPictureRGBA, 2.2f, {64, 128, 0, 64}, {136, 186, 0, 136}},
        {"Alpha", kZBPictureAlpha, 2.2f, {64}, {136}},
        {"GrayAlpha, both", kZBPictureGrayAlpha, 2.2f, {128, 64}, {186, 136}},
        {"5551 unchanged", kZBPictureRGBA5551, 2.2f, {0x40, 0x80}, {0x40, 0x80}},
        {"1.005 changes nothing", kZBPictureRGB, 1.005f, {64, 128, 200}, {64, 128, 200}},
        {"NaN changes nothing", kZBPictureRGB, kNaN, {64, 128, 200}, {64, 128, 200}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(filled(c.format, 2, 2, c.in));
        // applyGamma works in place and returns the same picture, not a copy, so the result must
        // not be given a second owner.
        EXPECT_EQ(p->applyGamma(c.gamma), p.get());
        EXPECT_EQ(pixelAt(*p, 1, 0), c.out);
    }

    // Palettes: the bytes their format uses, the entries in use only.
    struct PaletteCase {
        // Offsets within a four-byte entry that the curve should reach. Bytes the format does not
        // use must stay, such as byte 3 of an RGB entry, and format 7 uses none.
        int32_t paletteFormat;
        std::vector<int> bytes;
    } palettes[] = {
        {kZBPaletteRGB, {0, 1, 2}}, {kZBPaletteRGBA, {0, 1, 2, 3}}, {kZBPaletteAlpha, {3}},
        {kZBPaletteGray, {0}},      {kZBPaletteGrayAlpha, {0, 3}},  {7, {}},
    };
    // Filled from a grey ramp run through applyGamma. The expected palettes therefore rest on the
    // same curve that the Python test checks independently, and the inner block frees the probe
    // once its row is copied.
    unsigned char table[256];
    {
        PicturePtr probe(ZBPicture::create(kZBPictureGray, 256, 1));
        for (int i = 0; i < 256; ++i)
            probe->row(0)[i] = static_cast<unsigned char>(i);
        probe->applyGamma(2.2f);
        memcpy(table, probe->row(0), 256);
    }
    for (PaletteCase const& c : palettes) {
        SCOPED_TRACE(c.paletteFormat);
        PicturePtr p(indexedPicture(c.paletteFormat));
        ByteVec expected = paletteOf(*p);
        for (int b : c.bytes) {
            // Looks up the byte in entries 0 and 1 and leaves entry 2 as it was, so a curve
            // applied past the count makes the comparison fail.
            expected[b] = table[expected[b]];
            expected[4 + b] = table[expected[4 + b]];
        }
        p->applyGamma(2.2f);
        EXPECT_EQ(paletteOf(*p), expected);
        EXPECT_EQ(pixelBytes(*p), (ByteVec{0, 1}));
    }
}

TEST(PictureTone, GammaIsHeldToItsRange)
{
    // Returns the whole curve for one gamma as 256 bytes, so two gammas count as equal here when
    // they map all byte values alike.
    auto gammaOf = [](float g) {
        PicturePtr p(ZBPicture::create(kZBPictureGray, 256, 1));
        for (int i = 0; i < 256; ++i)
            p->row(0)[i] = static_cast<unsigned char>(i);
        p->applyGamma(g);
        return pixelBytes(*p);
    };
    EXPECT_EQ(gammaOf(0), gammaOf(0.001f));
    EXPECT_EQ(gammaOf(-3), gammaOf(0.001f));
    // Shows that the lower limit really is 0.001 and not a larger value. At 0.001 the input 254
    // comes to about 5, at 0.002 to about 36.
    EXPECT_NE(gammaOf(0.001f), gammaOf(0.002f));
    EXPECT_EQ(gammaOf(5000), gammaOf(1000));
    EXPECT_EQ(gammaOf(INFINITY), gammaOf(1000));
    // The same check for the upper limit: an input of 1 gives about 254 at a gamma of 1000 and
    // about 252 at 500, so a limit of 500 would be noticed.
    EXPECT_NE(gammaOf(1000), gammaOf(500));
}
