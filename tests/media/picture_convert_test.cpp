/*
 * Checks the ZBPicture format conversions against pixel values worked out by hand. Each test
 * builds small sources with the helpers below or the shared fixtures, runs a conversion, often
 * through a member pointer taken from a table, and compares format, pixels and carried names. A
 * conversion that does not apply gives null. One that does gives a new picture for the caller to
 * own, except that toRGB may return the source itself and convertToRGBOrRGBA swaps the caller's
 * pointer. Tests of failed allocation build their pictures before the ZBAllocFailure object,
 * because it acts on what follows in its scope.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

// Fits the conversions that take no argument, so one loop can call many of them. rgbToRGBA and
// grayToGrayAlpha need an alpha value, do not match this signature and are called directly
// instead.
typedef ZBPicture* (ZBPicture::*Conversion)() const;

// A 2 x 2 picture of the format whose first pixel (stored row 0, column 0)
// is `first` and whose other pixels repeat `rest`, with names set.
ZBPicture* sample(int32_t format, ByteVec const& first, ByteVec const& rest)
{
    // All four pixels start as `rest`, then the copy replaces the start of stored row 0. `first`
    // must hold exactly one pixel of the format: three bytes for RGB change column 0 alone, while
    // a longer vector would run into column 1. The caller owns the result.
    ZBPicture* p = filled(format, 2, 2, rest);
    memcpy(p->row(0), first.data(), first.size());
    p->name = L"name";
    p->storedName = L"stored";
    p->sourceKind = 5;
    // The value needs more than 32 bits, so a copy through a 32-bit integer would drop the leading
    // 1 and fail the comparison in expectNamesCarried.
    p->userValue = 0x123456789ULL;
    return p;
}

// The literals must match those set in sample, which makes this check meaningful only for results
// converted from such a picture. The four fields travel together: either all of them arrive or all
// of them have their empty or zero value.
void expectNamesCarried(ZBPicture const& p, bool carried)
{
    if (carried) {
        EXPECT_EQ(zbText(p.name), L"name");
        EXPECT_EQ(zbText(p.storedName), L"stored");
        EXPECT_EQ(p.sourceKind, 5);
        EXPECT_EQ(p.userValue, 0x123456789ULL);
    } else {
        // The source did have names, so empty fields here show that the conversion left them out,
        // not that there was nothing to copy.
        EXPECT_TRUE(p.name.isEmpty());
        EXPECT_TRUE(p.storedName.isEmpty());
        EXPECT_EQ(p.sourceKind, 0);
        EXPECT_EQ(p.userValue, 0u);
    }
}

// An indexed 2 x 1 picture with the palette entries and pixel indices.
ZBPicture* indexedOf(int32_t paletteFormat, std::vector<ByteVec> const& entries, ByteVec const& indices)
{
    // The width follows from the number of indices, one byte per pixel in a single row. Two
    // indices give 2 x 1, and the four used by the CompactPalette cases give 4 x 1.
    ZBPicture* p = ZBPicture::create(kZBPictureIndexed, static_cast<int>(indices.size()), 1);
    ByteVec rgba;
    for (ByteVec const& e : entries)
        rgba.insert(rgba.end(), e.begin(), e.end());
    // The entries are joined into one run of bytes, four per entry in the order red, green, blue,
    // alpha. The count passed is that of entries, so an entry with fewer than four bytes would
    // shift all later ones and leave the buffer too short.
    p->setPaletteRGBA(static_cast<int>(entries.size()), rgba.data());
    // Set after the entries, so that the requested format holds whatever setPaletteRGBA chose.
    // This also lets tests store formats that do not match the entries, or that do not exist.
    p->asIndexed()->paletteFormat = paletteFormat;
    memcpy(p->row(0), indices.data(), indices.size());
    return p;
}

} // namespace

// One conversion per row: the source pixel, the result pixel, the result
// format and whether the names travel with it.
TEST(PictureConvert, PixelTable)
{
    // The grey values are weighted: pure red gives 88, green 128 and blue 40. These add up to 256
    // while white gives 255, so a grey value is not the sum of three separately rounded parts.
    struct Case {
        char const* name;
        Conversion convert;
        int32_t from;
        // A 5551 pixel is two bytes, high byte first: five bits each of red, green and blue, then
        // one alpha bit. A field widens by a shift of three, so 31 becomes 248 and not 255. For
        // example 0x84 0x21 is 10000 10000 10000 1, which is grey 16 x 8 = 128 with alpha set.
        ByteVec in;
        int32_t to;
        // A set 5551 alpha bit does not map to one value everywhere: rgba5551ToRGBA gives 128,
        // while rgba5551ToGrayAlpha and alphaPart give 255. A clear bit gives 0 in all three.
        ByteVec out;
        // The flag differs by conversion, not by format. Both rgba5551ToRGBA and colorPart accept
        // a 5551 picture, yet only the first passes the names on.
        bool carries;
    } cases[] = {
        {"rgbToGray white", &ZBPicture::rgbToGray, kZBPictureRGB, {255, 255, 255}, kZBPictureGray, {255}, true},
        {"rgbToGray red", &ZBPicture::rgbToGray, kZBPictureRGB, {255, 0, 0}, kZBPictureGray, {88}, true},
        {"rgbToGray green", &ZBPicture::rgbToGray, kZBPictureRGB, {0, 255, 0}, kZBPictureGray, {128}, true},
        {"rgbToGray blue", &ZBPicture::rgbToGray, kZBPictureRGB, {0, 0, 255}, kZBPictureGray, {40}, true},
        {"rgbToGrayIfGray", &ZBPicture::rgbToGrayIfGray, kZBPictureRGB, {9, 9, 9}, kZBPictureGray, {9}, true},
        {"rgbaToGrayAlpha", &ZBPicture::rgbaToGrayAlpha, kZBPictureRGBA, {255, 0, 0, 7}, kZBPictureGrayAlpha, {88, 7}, true},
        {"rgbaToGrayAlphaIfGray", &ZBPicture::rgbaToGrayAlphaIfGray, kZBPictureRGBA, {4, 4, 4, 7}, kZBPictureGrayAlpha,
         {4, 7}, true},
        {"rgba5551ToGrayAlpha all set", &ZBPicture::rgba5551ToGrayAlpha, kZBPictureRGBA5551, {0xFF, 0xFF},
         kZBPictureGrayAlpha, {248, 255}, true},
        {"rgba5551ToGrayAlpha clear", &ZBPicture::rgba5551ToGrayAlpha, kZBPictureRGBA5551, {0xF8, 0x00},
         kZBPictureGrayAlpha, {85, 0}, true},
        {"rgba5551ToGrayAlphaIfGray", &ZBPicture::rgba5551ToGrayAlphaIfGray, kZBPictureRGBA5551, {0x84, 0x21},
         kZBPictureGrayAlpha, {128, 255}, true},
        {"grayAlphaToGrayIfOpaque", &ZBPicture::grayAlphaToGrayIfOpaque, kZBPictureGrayAlpha, {33, 255},
         kZBPictureGray, {33}, true},
        {"grayToRGB", &ZBPicture::grayToRGB, kZBPictureGray, {77}, kZBPictureRGB, {77, 77, 77}, false},
        {"grayAlphaToRGBA", &ZBPicture::grayAlphaToRGBA, kZBPictureGrayAlpha, {77, 3}, kZBPictureRGBA, {77, 77, 77, 3},
         false},
        {"alphaToRGBA", &ZBPicture::alphaToRGBA, kZBPictureAlpha, {44}, kZBPictureRGBA, {255, 255, 255, 44}, false},
        {"rgba5551ToRGBA all set", &ZBPicture::rgba5551ToRGBA, kZBPictureRGBA5551, {0xFF, 0xFF}, kZBPictureRGBA,
         {248, 248, 248, 128}, true},
        // red 1, green 2, blue 3, alpha clear: 00001 00010 00011 0
        {"rgba5551ToRGBA fields", &ZBPicture::rgba5551ToRGBA, kZBPictureRGBA5551, {0x08, 0x86}, kZBPictureRGBA,
         {8, 16, 24, 0}, true},
        {"colorPart GrayAlpha", &ZBPicture::colorPart, kZBPictureGrayAlpha, {7, 9}, kZBPictureGray, {7}, false},
        {"colorPart RGBA", &ZBPicture::colorPart, kZBPictureRGBA, {1, 2, 3, 4}, kZBPictureRGB, {1, 2, 3}, false},
        {"colorPart 5551", &ZBPicture::colorPart, kZBPictureRGBA5551, {0x08, 0x87}, kZBPictureRGB, {8, 16, 24}, false},
        {"alphaPart RGBA", &ZBPicture::alphaPart, kZBPictureRGBA, {1, 2, 3, 4}, kZBPictureGray, {4}, false},
        {"alphaPart Alpha", &ZBPicture::alphaPart, kZBPictureAlpha, {6}, kZBPictureGray, {6}, false},
        {"alphaPart GrayAlpha", &ZBPicture::alphaPart, kZBPictureGrayAlpha, {7, 9}, kZBPictureGray, {9}, false},
        {"alphaPart 5551 set", &ZBPicture::alphaPart, kZBPictureRGBA5551, {0x00, 0x01}, kZBPictureGray, {255}, false},
        {"alphaPart 5551 clear", &ZBPicture::alphaPart, kZBPictureRGBA5551, {0xFF, 0xFE}, kZBPictureGray, {0}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // All four pixels are the same here, so checking the pixel at 0, 0 is enough for the
        // value. RowsMapInPlace covers the position of pixels.
        PicturePtr source(sample(c.from, c.in, c.in));
        ByteVec before = pixelBytes(*source);
        // The extra parentheses are required, because a call binds tighter than the member pointer
        // operator. PicturePtr takes ownership of the new picture.
        PicturePtr result(((*source).*c.convert)());
        // A fatal assertion, since the lines below dereference the result. It ends the whole test,
        // so later rows of the table do not run after a null result.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->format, c.to);
        EXPECT_EQ(result->width, 2);
        EXPECT_EQ(result->height, 2);
        EXPECT_EQ(pixelAt(*result, 0, 0), c.out);
        expectNamesCarried(*result, c.carries);
        EXPECT_EQ(pixelBytes(*source), before) << "the source stays as it was";
    }
}

// Covers the two conversions that take the alpha as an argument. The same alpha goes to every
// pixel, and the first pixel differs from the others so that a result filled from one source pixel
// would be noticed.
TEST(PictureConvert, AddAlpha)
{
    PicturePtr rgb(sample(kZBPictureRGB, {1, 2, 3}, {4, 5, 6}));
    PicturePtr rgba(rgb->rgbToRGBA(200));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(pixelAt(*rgba, 0, 0), (ByteVec{1, 2, 3, 200}));
    EXPECT_EQ(pixelAt(*rgba, 1, 1), (ByteVec{4, 5, 6, 200}));
    // Adding alpha drops the names, as grayToRGB does, whereas the conversions that reduce to grey
    // keep them.
    expectNamesCarried(*rgba, false);

    PicturePtr gray(sample(kZBPictureGray, {8}, {9}));
    PicturePtr ga(gray->grayToGrayAlpha(17));
    ASSERT_TRUE(ga);
    EXPECT_EQ(pixelAt(*ga, 0, 0), (ByteVec{8, 17}));
    EXPECT_EQ(pixelAt(*ga, 1, 0), (ByteVec{9, 17}));
}

// Rows map to rows without flipping, pixels to pixels, over a picture whose
// rows carry padding.
TEST(PictureConvert, RowsMapInPlace)
{
    // Five RGB pixels take 15 bytes and five RGBA pixels take 20, so source and result rows differ
    // in length. Code that walked both blocks as one continuous run would drift from the second
    // row on.
    PicturePtr rgb(patterned(kZBPictureRGB, 5, 3));
    PicturePtr rgba(rgb->rgbToRGBA(1));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) {
            ByteVec px = pixelAt(*rgb, i, j);
            // The expected pixel is the source pixel with the alpha argument 1 appended at the
            // end.
            px.push_back(1);
            EXPECT_EQ(pixelAt(*rgba, i, j), px);
        }
}

// The IfGray and IfOpaque conversions either convert the whole picture or give null; there is no
// partial result. Each row holds a pixel that passes and one that fails by the smallest step, such
// as alpha 254 instead of 255.
TEST(PictureConvert, GreyVariantsRefuseColour)
{
    struct Case {
        char const* name;
        Conversion convert;
        int32_t format;
        // For 5551, 0x84 0x20 has all three fields at 16. In 0x84 0x60 green is 17, so the pixel
        // counts as coloured although the fields differ by one step only.
        ByteVec grey, colour;
    } cases[] = {
        {"rgbToGrayIfGray", &ZBPicture::rgbToGrayIfGray, kZBPictureRGB, {5, 5, 5}, {5, 5, 6}},
        {"rgbaToGrayAlphaIfGray", &ZBPicture::rgbaToGrayAlphaIfGray, kZBPictureRGBA, {5, 5, 5, 1}, {5, 6, 5, 1}},
        {"rgba5551ToGrayAlphaIfGray", &ZBPicture::rgba5551ToGrayAlphaIfGray, kZBPictureRGBA5551, {0x84, 0x20},
         {0x84, 0x60}},
        {"grayAlphaToGrayIfOpaque", &ZBPicture::grayAlphaToGrayIfOpaque, kZBPictureGrayAlpha, {5, 255}, {5, 254}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr good(sample(c.format, c.grey, c.grey));
        PicturePtr result(((*good).*c.convert)());
        EXPECT_TRUE(result);
        // One pixel is enough to refuse, wherever it is.
        PicturePtr bad(sample(c.format, c.grey, c.grey));
        // Skipping one pixel's worth of bytes in stored row 1 reaches column 1, the last pixel in
        // memory. For RGB this writes bytes 3 to 5. A scan that stopped after the first row or the
        // first column would miss it.
        memcpy(bad->row(1) + c.colour.size(), c.colour.data(), c.colour.size());
        EXPECT_EQ(((*bad).*c.convert)(), nullptr);
    }
}

// Tests the predicates on their own. Each picture first holds two different greys, since grey
// means equal channels within a pixel and not one value across the picture. One byte is then
// changed to break that.
TEST(PictureConvert, GreyTests)
{
    PicturePtr grey(sample(kZBPictureRGB, {3, 3, 3}, {200, 200, 200}));
    EXPECT_TRUE(grey->isGrayRGB());
    // Byte 4 of the row is the green of column 1, whose pixel takes bytes 3 to 5. It becomes 200,
    // 1, 200.
    grey->row(1)[4] = 1;
    EXPECT_FALSE(grey->isGrayRGB());

    PicturePtr rgba(sample(kZBPictureRGBA, {3, 3, 3, 0}, {9, 9, 9, 77}));
    EXPECT_TRUE(rgba->isGrayRGBA()) << "alpha is ignored";
    // Byte 6 is the blue of column 1, whose pixel takes bytes 4 to 7. Byte 7 would be its alpha,
    // and changing that must not alter the answer.
    rgba->row(0)[6] = 1;
    EXPECT_FALSE(rgba->isGrayRGBA());

    // Both pixels are grey with different alpha bits: 0x84 0x21 has fields of 16 and alpha set,
    // 0xFF 0xFE has fields of 31 and alpha clear.
    PicturePtr c5551(sample(kZBPictureRGBA5551, {0x84, 0x21}, {0xFF, 0xFE}));
    EXPECT_TRUE(c5551->isGray5551());
    // This is the low byte of column 1, turning 0xFF 0xFE into 0xFF 0xFC. Blue falls from 31 to 30
    // while red and green stay at 31.
    c5551->row(1)[3] = 0xFC;
    EXPECT_FALSE(c5551->isGray5551());

    // A picture without pixels is not grey, even though no pixel of it contradicts that.
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_FALSE(empty->isGrayRGB());
    // A test of another format is no answer about this one.
    EXPECT_FALSE(grey->isGrayRGBA());
}

// Every conversion tests the source format: the rows of another format
// have another length, so no pixel of them is read.
TEST(PictureConvert, WrongSourceFormatGivesNull)
{
    // Entry k belongs to entry k of `sources`, the one format that conversion accepts. A
    // conversion added here needs its source format at the same position there, since the loop
    // takes its length from this array alone.
    Conversion const all[] = {
        &ZBPicture::rgbToGray,           &ZBPicture::rgbToGrayIfGray,   &ZBPicture::rgbaToGrayAlpha,
        &ZBPicture::rgbaToGrayAlphaIfGray, &ZBPicture::rgba5551ToGrayAlpha, &ZBPicture::rgba5551ToGrayAlphaIfGray,
        &ZBPicture::grayAlphaToGrayIfOpaque, &ZBPicture::grayToRGB,     &ZBPicture::grayAlphaToRGBA,
        &ZBPicture::alphaToRGBA,          &ZBPicture::rgba5551ToRGBA,    &ZBPicture::expandIndexed,
        &ZBPicture::indexedToRGBOrRGBA,   &ZBPicture::expandIndexedToPaletteFormat,
    };
    int32_t const sources[] = {kZBPictureRGB,  kZBPictureRGB,     kZBPictureRGBA,     kZBPictureRGBA,
                               kZBPictureRGBA5551, kZBPictureRGBA5551, kZBPictureGrayAlpha, kZBPictureGray,
                               kZBPictureGrayAlpha, kZBPictureAlpha, kZBPictureRGBA5551, kZBPictureIndexed,
                               kZBPictureIndexed, kZBPictureIndexed};
    for (size_t k = 0; k < sizeof all / sizeof all[0]; ++k) {
        for (int32_t format = 1; format <= 7; ++format) {
            // Grey and opaque, so that the conditional conversions answer.
            PicturePtr p(filled(format, 3, 2, ByteVec(zbPictureBytesPerPixel(format), 255)));
            // The pointer is null or a new picture, and PicturePtr accepts both. The comparison
            // below checks both directions: the right format must convert and each of the other
            // six must not.
            PicturePtr result(((*p).*all[k])());
            EXPECT_EQ(result != nullptr, format == sources[k]) << "conversion " << k << " of format " << format;
        }
    }
    // An RGB picture has no alpha to split off, so colorPart gives null too, and not a copy of the
    // picture.
    PicturePtr rgb(patterned(kZBPictureRGB, 2, 2));
    EXPECT_EQ(rgb->colorPart(), nullptr);
    EXPECT_EQ(rgb->alphaPart(), nullptr);
    PicturePtr gray(patterned(kZBPictureGray, 2, 2));
    EXPECT_EQ(gray->rgbToRGBA(1), nullptr);
    EXPECT_EQ(rgb->grayToGrayAlpha(1), nullptr);
}

// Two causes with the same outcome: a source without pixels, and a result that cannot be
// allocated. Callers see null in both cases and cannot tell them apart.
TEST(PictureConvert, InvalidSourceOrNoMemoryGivesNull)
{
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_EQ(empty->rgbToGray(), nullptr);
    // Validity comes before the shortcut for RGB. A valid RGB picture returns itself from toRGB,
    // but an empty one gives null.
    EXPECT_EQ(empty->toRGB(), nullptr);
    PicturePtr rgba(patterned(kZBPictureRGBA, 4, 4));
    PicturePtr c5551(patterned(kZBPictureRGBA5551, 4, 4));
    // Placed after the sources, which need memory themselves. From here to the end of the test the
    // conversions must fail cleanly, and toRGB and colorPart must pass the null on.
    ZBAllocFailure failure(0);
    EXPECT_EQ(rgba->rgbaToGrayAlpha(), nullptr);
    EXPECT_EQ(rgba->toRGB(), nullptr);
    EXPECT_EQ(c5551->colorPart(), nullptr);
}

// ---------------------------------------------------------------------------
// Indexed pictures
// ---------------------------------------------------------------------------

TEST(PictureConvert, ExpandIndexedByPaletteFormat)
{
    std::vector<ByteVec> entries = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    // `expanded` is the result of expandIndexed, which is RGB or RGBA for all five palette
    // formats. `own` comes from expandIndexedToPaletteFormat, which keeps the narrower format. For
    // entry 50, 60, 70, 80 a grey palette reads the first byte only, and an alpha palette reads
    // the last and uses white as its colour.
    struct Case {
        int32_t paletteFormat;
        int32_t expanded;
        ByteVec expandedPixel; // of index 1
        int32_t own;
        ByteVec ownPixel;
    } cases[] = {
        {kZBPaletteRGB, kZBPictureRGB, {50, 60, 70}, kZBPictureRGB, {50, 60, 70}},
        {kZBPaletteRGBA, kZBPictureRGBA, {50, 60, 70, 80}, kZBPictureRGBA, {50, 60, 70, 80}},
        {kZBPaletteAlpha, kZBPictureRGBA, {255, 255, 255, 80}, kZBPictureAlpha, {80}},
        {kZBPaletteGray, kZBPictureRGB, {50, 50, 50}, kZBPictureGray, {50}},
        {kZBPaletteGrayAlpha, kZBPictureRGBA, {50, 50, 50, 80}, kZBPictureGrayAlpha, {50, 80}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.paletteFormat);
        // Column 0 holds index 1, so the expected pixels come from the second entry. A conversion
        // that ignored the index and took entry 0 would show 10 and not 50.
        PicturePtr p(indexedOf(c.paletteFormat, entries, {1, 0}));
        p->name = L"n";
        PicturePtr expanded(p->expandIndexed());
        ASSERT_TRUE(expanded);
        EXPECT_EQ(expanded->format, c.expanded);
        EXPECT_EQ(pixelAt(*expanded, 0, 0), c.expandedPixel);
        EXPECT_TRUE(expanded->name.isEmpty());
        PicturePtr same(p->indexedToRGBOrRGBA());
        // indexedToRGBOrRGBA must agree with expandIndexed for each palette format, so one set of
        // expected values serves for both.
        EXPECT_TRUE(same->isEqual(expanded.get()));
        PicturePtr own(p->expandIndexedToPaletteFormat());
        ASSERT_TRUE(own);
        EXPECT_EQ(own->format, c.own);
        EXPECT_EQ(pixelAt(*own, 0, 0), c.ownPixel);
    }
}

// A palette format the system never makes (a caller's value) expands to
// nothing rather than to a guess.
TEST(PictureConvert, UnknownPaletteFormatExpandsToNull)
{
    for (int32_t pf : {0, 7, -1}) {
        PicturePtr p(indexedOf(pf, {{1, 2, 3, 4}}, {0, 0}));
        EXPECT_EQ(p->expandIndexed(), nullptr);
        EXPECT_EQ(p->expandIndexedToPaletteFormat(), nullptr);
        EXPECT_EQ(p->toRGB(), nullptr);
    }
    PicturePtr invalid(indexedOf(kZBPaletteRGB, {{1, 2, 3, 4}}, {0, 0}));
    // The count is cleared directly, leaving a known palette format but no entry that the pixels
    // could name. The expansion must refuse this as well.
    invalid->asIndexed()->paletteCount = 0;
    EXPECT_EQ(invalid->expandIndexed(), nullptr);
}

// ---------------------------------------------------------------------------
// To RGB
// ---------------------------------------------------------------------------

TEST(PictureConvert, ToRGB)
{
    PicturePtr rgb(sample(kZBPictureRGB, {1, 2, 3}, {4, 5, 6}));
    // No second PicturePtr here: `rgb` already owns this picture, and another owner would delete
    // it twice. Callers of toRGB have to compare the pointers before freeing the result.
    EXPECT_EQ(rgb->toRGB(), rgb.get()) << "an RGB picture comes back as itself";

    struct Case {
        int32_t format;
        ByteVec in, out;
        // Grey is the one source in this table whose names are lost, which matches grayToRGB in
        // the pixel table.
        bool carries;
    } cases[] = {
        {kZBPictureGray, {9}, {9, 9, 9}, false},
        {kZBPictureRGBA, {1, 2, 3, 4}, {1, 2, 3}, true},
        {kZBPictureAlpha, {4}, {255, 255, 255}, true},
        {kZBPictureGrayAlpha, {6, 1}, {6, 6, 6}, true},
        {kZBPictureRGBA5551, {0x08, 0x87}, {8, 16, 24}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        // The other pixels are zero, so the first one has to be read from its own place and not
        // from a neighbour.
        PicturePtr source(sample(c.format, c.in, ByteVec(c.in.size(), 0)));
        PicturePtr result(source->toRGB());
        ASSERT_TRUE(result);
        ASSERT_NE(result.get(), source.get());
        EXPECT_EQ(result->format, kZBPictureRGB);
        EXPECT_EQ(pixelAt(*result, 0, 0), c.out);
        expectNamesCarried(*result, c.carries);
    }

    // Indexed: an RGB or grey palette expands to RGB directly, the others
    // through RGBA.
    PicturePtr direct(indexedOf(kZBPaletteGray, {{7, 0, 0, 255}}, {0, 0}));
    PicturePtr d(direct->toRGB());
    // The entry is 7, 0, 0, 255 and the result 7, 7, 7: a grey palette uses the red byte and
    // ignores green and blue.
    EXPECT_EQ(pixelAt(*d, 0, 1), (ByteVec{7, 7, 7}));
    PicturePtr through(indexedOf(kZBPaletteRGBA, {{7, 8, 9, 1}}, {0, 0}));
    // The entry's alpha of 1 is dropped without blending, so the colour stays 7, 8, 9.
    PicturePtr t(through->toRGB());
    EXPECT_EQ(pixelAt(*t, 0, 1), (ByteVec{7, 8, 9}));
}

// These conversions drop the alpha only when nothing is lost by it. One pixel below full alpha
// makes the whole result null, and so does a source of another format.
TEST(PictureConvert, ToRGBIfOpaque)
{
    PicturePtr opaque(sample(kZBPictureRGBA, {1, 2, 3, 255}, {4, 5, 6, 255}));
    PicturePtr rgb(opaque->rgbaToRGBIfOpaque());
    ASSERT_TRUE(rgb);
    EXPECT_EQ(pixelAt(*rgb, 1, 1), (ByteVec{4, 5, 6}));
    PicturePtr seeThrough(sample(kZBPictureRGBA, {1, 2, 3, 254}, {4, 5, 6, 255}));
    EXPECT_EQ(seeThrough->rgbaToRGBIfOpaque(), nullptr);

    // The second pixel value is black with the alpha bit set, so only that bit can make it opaque.
    // Below, 0x00 0x00 differs in this bit alone and is refused.
    PicturePtr set(sample(kZBPictureRGBA5551, {0xFF, 0xFF}, {0x00, 0x01}));
    PicturePtr rgb5551(set->rgba5551ToRGBIfOpaque());
    ASSERT_TRUE(rgb5551);
    EXPECT_EQ(pixelAt(*rgb5551, 0, 0), (ByteVec{248, 248, 248}));
    PicturePtr clear(sample(kZBPictureRGBA5551, {0xFF, 0xFF}, {0x00, 0x00}));
    EXPECT_EQ(clear->rgba5551ToRGBIfOpaque(), nullptr);
    EXPECT_EQ(opaque->rgba5551ToRGBIfOpaque(), nullptr);
}

// The function works on the caller's pointer. On success it points to an RGB or RGBA picture, and
// the flag decides whether the old one is deleted. On failure, or when the format already fits,
// the pointer keeps its value.
TEST(PictureConvert, ConvertToRGBOrRGBA)
{
    EXPECT_FALSE(ZBPicture::convertToRGBOrRGBA(nullptr, true));
    ZBPicture* none = nullptr;
    EXPECT_FALSE(ZBPicture::convertToRGBOrRGBA(&none, true));

    for (int32_t format : {kZBPictureRGB, kZBPictureRGBA}) {
        ZBPicture* p = patterned(format, 2, 2);
        ZBPicture* before = p;
        // Nothing is converted, so nothing may be deleted although the flag is true. The picture
        // must survive for the delete below.
        EXPECT_TRUE(ZBPicture::convertToRGBOrRGBA(&p, true));
        EXPECT_EQ(p, before);
        delete p;
    }
    struct Case {
        int32_t format, result;
    } cases[] = {
        {kZBPictureAlpha, kZBPictureRGBA},     {kZBPictureGray, kZBPictureRGB},
        {kZBPictureGrayAlpha, kZBPictureRGBA}, {kZBPictureIndexed, kZBPictureRGBA},
        {kZBPictureRGBA5551, kZBPictureRGBA},
    };
    for (Case const& c : cases) {
        // Deleting the old picture.
        ZBPicture* p = patterned(c.format, 2, 2, 4);
        // The old picture is gone after this call. `p` now names the new one, which is why the
        // test deletes `p` just once.
        EXPECT_TRUE(ZBPicture::convertToRGBOrRGBA(&p, true));
        EXPECT_EQ(p->format, c.result);
        delete p;
        // Keeping it.
        PicturePtr old(patterned(c.format, 2, 2, 4));
        ZBPicture* q = old.get();
        // With false both pictures live on: `old` still owns the first, and `q` names a new one
        // that needs an owner of its own.
        EXPECT_TRUE(ZBPicture::convertToRGBOrRGBA(&q, false));
        PicturePtr converted(q);
        EXPECT_NE(q, old.get());
        EXPECT_TRUE(old->isValid());
    }
    // A failed conversion leaves the pointer alone.
    PicturePtr gray(patterned(kZBPictureGray, 2, 2));
    ZBPicture* g = gray.get();
    ZBAllocFailure failure(0);
    // The flag is true, yet the old picture must not be deleted when the conversion fails: `gray`
    // still owns it and frees it at the end of the test.
    EXPECT_FALSE(ZBPicture::convertToRGBOrRGBA(&g, true));
    EXPECT_EQ(g, gray.get());
}

// ---------------------------------------------------------------------------
// Palette reduction
// ---------------------------------------------------------------------------

TEST(PictureConvert, NarrowPaletteFormat)
{
    // The new format follows from the entries and not from the old format, so it can also widen:
    // RGB with an alpha of 128 becomes GrayAlpha. The old format only says which bytes count. A
    // grey palette ignores green and blue, so 10, 99, 98 is still grey, and an alpha palette stays
    // as it is.
    struct Case {
        int32_t before;
        std::vector<ByteVec> entries;
        int32_t after;
    } cases[] = {
        {kZBPaletteRGB, {{10, 10, 10, 255}, {20, 20, 20, 255}}, kZBPaletteGray},
        {kZBPaletteRGB, {{10, 10, 10, 255}, {20, 20, 20, 128}}, kZBPaletteGrayAlpha},
        {kZBPaletteRGBA, {{10, 11, 10, 255}, {20, 20, 20, 255}}, kZBPaletteRGB},
        {kZBPaletteRGB, {{10, 11, 10, 255}, {20, 20, 20, 0}}, kZBPaletteRGBA},
        {kZBPaletteGray, {{10, 99, 98, 255}}, kZBPaletteGray},
        {kZBPaletteGray, {{10, 99, 98, 3}}, kZBPaletteGrayAlpha},
        {kZBPaletteGrayAlpha, {{10, 10, 10, 255}}, kZBPaletteGray},
        {kZBPaletteAlpha, {{10, 10, 10, 255}}, kZBPaletteAlpha},
        {kZBPaletteAlpha, {{10, 11, 12, 13}}, kZBPaletteAlpha},
    };
    for (Case const& c : cases) {
        PicturePtr p(indexedOf(c.before, c.entries, {0, 0}));
        // Entries beyond the count are not looked at.
        p->asIndexed()->palette[200][3] = 1;
        // The palettes of these cases have one or two entries, so entry 200 is unused. A scan of
        // all 256 entries would find its alpha of 1 and choose GrayAlpha for the first case, where
        // Gray is expected.
        p->asIndexed()->palette[200][1] = 9;
        p->narrowPaletteFormat();
        EXPECT_EQ(p->asIndexed()->paletteFormat, c.after) << c.before;
    }
}

// Compacting drops entries that no pixel uses, merges equal ones into the first used one and
// renumbers the pixels. In "duplicate merged" entry 1 is unused and entry 3 equals entry 0, so
// index 2 becomes 1, index 3 becomes 0, and two entries remain.
TEST(PictureConvert, CompactPalette)
{
    ByteVec const A = {1, 1, 1, 255}, B = {2, 3, 4, 255}, C = {9, 8, 7, 255};
    struct Case {
        char const* name;
        std::vector<ByteVec> palette;
        ByteVec pixels;
        std::vector<ByteVec> compacted;
        ByteVec renumbered;
    } cases[] = {
        {"unused middle entry", {A, B, C}, {0, 2, 2, 0}, {A, C}, {0, 1, 1, 0}},
        {"duplicate merged", {A, B, C, A}, {0, 2, 3, 3}, {A, C}, {0, 1, 0, 0}},
        {"unused entry takes no duplicates", {C, B, C}, {1, 2, 1, 2}, {B, C}, {0, 1, 0, 1}},
        {"unused tail only", {A, B, C}, {0, 1, 1, 0}, {A, B}, {0, 1, 1, 0}},
        {"everything used", {A, B, C}, {0, 1, 2, 0}, {A, B, C}, {0, 1, 2, 0}},
        // A duplicate merged away must not leave its pixels beyond the count,
        // nor the entries after it at indices beyond the count.
        {"duplicate before the last", {A, B, A}, {0, 1, 2, 2}, {A, B}, {0, 1, 0, 0}},
        {"duplicate before others", {A, B, A, C}, {0, 1, 2, 3}, {A, B, C}, {0, 1, 0, 2}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(indexedOf(kZBPaletteRGBA, c.palette, c.pixels));
        p->compactPalette();
        ZBPictureIndexed const* indexed = p->asIndexed();
        ASSERT_EQ(indexed->paletteCount, static_cast<int>(c.compacted.size()));
        for (size_t k = 0; k < c.compacted.size(); ++k)
            EXPECT_EQ(ByteVec(indexed->palette[k], indexed->palette[k] + 4), c.compacted[k]) << k;
        EXPECT_EQ(ByteVec(p->row(0), p->row(0) + c.pixels.size()), c.renumbered);
        // The colours of the picture stay the same.
        PicturePtr before(indexedOf(kZBPaletteRGBA, c.palette, c.pixels));
        PicturePtr was(before->expandIndexed());
        // compactPalette also narrows the format, here to RGB since the remaining entries are
        // opaque and not all grey. Resetting it makes both pictures expand to RGBA, so that
        // isEqual compares like with like.
        p->asIndexed()->paletteFormat = kZBPaletteRGBA;
        PicturePtr now(p->expandIndexed());
        EXPECT_TRUE(was->isEqual(now.get()));
        // Each renumbered index must name a remaining entry.
        for (int32_t i = 0; i < p->width; ++i)
            EXPECT_LT(p->row(0)[i], indexed->paletteCount);
    }
}

// Looks at what lies behind the new count and at pixels outside the palette. Entries 1 and 2 are
// unused copies of A, so C moves from 3 to 1 and the count falls from 4 to 2.
TEST(PictureConvert, CompactPaletteRebuildsTheRest)
{
    ByteVec const A = {1, 1, 1, 255}, C = {9, 8, 7, 200};
    PicturePtr p(indexedOf(kZBPaletteRGBA, {A, A, A, C}, {3, 0}));
    p->compactPalette();
    ZBPictureIndexed const* indexed = p->asIndexed();
    EXPECT_EQ(indexed->paletteCount, 2);
    EXPECT_EQ(ByteVec(indexed->palette[0], indexed->palette[0] + 4), A);
    EXPECT_EQ(ByteVec(indexed->palette[1], indexed->palette[1] + 4), C);
    // Places behind the new count are reset to opaque black and do not keep their old colours.
    EXPECT_EQ(ByteVec(indexed->palette[2], indexed->palette[2] + 4), (ByteVec{0, 0, 0, 255}));
    EXPECT_EQ(ByteVec(p->row(0), p->row(0) + 2), (ByteVec{1, 0}));
    EXPECT_EQ(indexed->paletteFormat, kZBPaletteRGBA) << "narrowing runs last";

    // Pixels that name no entry are left as they are.
    PicturePtr q(indexedOf(kZBPaletteRGB, {A, C, A}, {2, 9}));
    q->compactPalette();
    EXPECT_EQ(q->asIndexed()->paletteCount, 1);
    EXPECT_EQ(ByteVec(q->row(0), q->row(0) + 2), (ByteVec{0, 9}));
}
