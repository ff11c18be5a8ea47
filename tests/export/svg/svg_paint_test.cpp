// Gradients, fills and images of the SVG writer.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "base/base64.h"
#include "export/svg/svg_document.h"
#include "export/svg/svg_fixtures.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"

namespace {

// Takes the ratio as an int so that a case can pass one wider than a byte, such as 0x180, and show
// what becomes of the bits above the low eight.
FGGradient::Stop stop(unsigned char r, unsigned char g, unsigned char b, unsigned char a, int ratio)
{
    FGGradient::Stop s;
    s.red = r;
    s.green = g;
    s.blue = b;
    s.alpha = a;
    s.ratio = ratio;
    return s;
}

// Prints through a fresh document, so the returned text holds this gradient alone. The id is
// written into the caller's gradient and stays there; the default of 1 shows up in the text as
// kc0.
std::string printedGradient(ZSVGGradient& gradient, int id = 1)
{
    OpenDoc d;
    gradient.id = id;
    gradient.print(&d.doc, d.doc.getStream());
    return d.text();
}

TEST(SvgPaint, LinearGradientEndsAreTheMappedMiddleLine)
{
    // The ends are the points (-16384, 0) and (16384, 0) taken through the matrix and rounded. In
    // the fourth case 0.001 * 16384 is 16.384, so -100.3 gives -116.684 and -83.916, which become
    // -117 and -84. The tag leaves out an x1 or y1 of 0 but writes x2 and y2 even when they are 0.
    struct Case {
        FGMatrix m;
        char const* tag;
        int x1, y1, x2, y2;
    } const cases[] = {
        {svgMatrix(1, 0, 0, 1, 0, 0), "x1=\"-16384\" x2=\"16384\" y2=\"0\"", -16384, 0, 16384, 0},
        // Vertical: no x1 and an x2 of 0.
        {svgMatrix(0, 1, -1, 0, 0, 0), "y1=\"-16384\" x2=\"0\" y2=\"16384\"", 0, -16384, 0, 16384},
        // A chart box 2000 twips wide starting at 1000: halves round away from zero.
        {svgMatrix(2000.0f / 32768.0f, 0, 0, 1, 2000, 500), "x1=\"1000\" x2=\"3000\" y2=\"0\"", 1000, 0, 3000, 0},
        {svgMatrix(0.001f, 0, 0, 1, -100.3f, 0), "x1=\"-117\" x2=\"-84\" y2=\"0\"", -117, 0, -84, 0},
        {svgMatrix(0.5f, 0.5f, -0.5f, 0.5f, 0, 0), "x1=\"-8192\" y1=\"-8192\" x2=\"8192\" y2=\"8192\"", -8192, -8192,
         8192, 8192},
    };
    for (Case const& c : cases) {
        ZSVGGradient g;
        g.setLinear(c.m);
        EXPECT_TRUE(g.linear);
        // A linear gradient keeps its matrix exactly as given, unlike a radial one, whose matrix
        // is rescaled.
        EXPECT_TRUE(g.matrix == c.m);
        EXPECT_EQ(c.x1, g.x1);
        EXPECT_EQ(c.y1, g.y1);
        EXPECT_EQ(c.x2, g.x2);
        EXPECT_EQ(c.y2, g.y2);
        // The gradient has no stops, so only a line break stands between the opening and the
        // closing tag.
        EXPECT_EQ(std::string("<linearGradient id=\"kc0\" gradientUnits=\"userSpaceOnUse\" ") + c.tag
                      + ">\n</linearGradient>",
                  printedGradient(g));
    }
}

TEST(SvgPaint, RadialGradientScalesAndRoundsItsMatrix)
{
    // The linear part is multiplied by 819.2, which lets the printed radius stay at 20: 20 * 819.2
    // is 16384, the half width the linear ends use too. The translation is not scaled but rounded
    // to four decimals, so 1.00006 becomes 1.0001 and 0.00004 becomes 0. The last case fails if
    // that rounding goes through a 32-bit integer, since 300000 * 10000 does not fit one.
    struct Case {
        FGMatrix m;
        FGMatrix stored;
        char const* transform; // null: none printed
    } const cases[] = {
        {svgMatrix(1 / 819.2f, 0, 0, 1 / 819.2f, 0, 0), svgMatrix(1, 0, 0, 1, 0, 0), nullptr},
        {svgMatrix(1 / 819.2f, 0, 0, 1 / 819.2f, 2000, 1000), svgMatrix(1, 0, 0, 1, 2000, 1000),
         "translate(2000 1000)"},
        {svgMatrix(1, 0, 0, 0.5f, 0, 0), svgMatrix(819.2f, 0, 0, 409.6f, 0, 0), "scale(819.2 409.6)"},
        {svgMatrix(1 / 819.2f, 0, 0, 1 / 819.2f, 1.00006f, -1.00006f), svgMatrix(1, 0, 0, 1, 1.0001f, -1.0001f),
         "translate(1.0001 -1.0001)"},
        {svgMatrix(1 / 819.2f, 0, 0, 1 / 819.2f, 0.00004f, 0), svgMatrix(1, 0, 0, 1, 0, 0), nullptr},
        // Past 214,749 twips the rounding no longer fits 32-bit integers.
        {svgMatrix(1 / 819.2f, 0, 0, 1 / 819.2f, 300000, -300000), svgMatrix(1, 0, 0, 1, 300000, -300000),
         "translate(300000 -300000)"},
    };
    for (Case const& c : cases) {
        ZSVGGradient g;
        g.setRadial(c.m);
        EXPECT_FALSE(g.linear);
        // The scaled terms are products of floats and may miss the expected value by a last digit,
        // so they are compared with a tolerance. The terms b and c start as 0 and have to stay
        // exactly 0.
        EXPECT_FLOAT_EQ(c.stored.a, g.matrix.a);
        EXPECT_FLOAT_EQ(c.stored.d, g.matrix.d);
        EXPECT_EQ(c.stored.b, g.matrix.b);
        EXPECT_EQ(c.stored.c, g.matrix.c);
        EXPECT_FLOAT_EQ(c.stored.tx, g.matrix.tx);
        EXPECT_FLOAT_EQ(c.stored.ty, g.matrix.ty);
        std::string start = "<radialGradient id=\"kc0\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"20\"";
        // A stored matrix that ends up as the identity prints no gradientTransform at all.
        if (c.transform)
            start += std::string(" gradientTransform=\"") + c.transform + "\"";
        EXPECT_EQ(start + ">\n</radialGradient>", printedGradient(g));
    }
}

TEST(SvgPaint, StopsPrintOffsetColourAndOpacity)
{
    // Offset and opacity are the byte divided by 255, to three decimals: 128 / 255 gives .502 and
    // 64 / 255 gives .251. Values that match the SVG defaults are left out, a black stop-color and
    // an opacity of 1. The ratio 0x180 has the low byte 0x80, which is 128 and so prints .502
    // again.
    struct Case {
        FGGradient::Stop stop;
        char const* text;
    } const cases[] = {
        {stop(255, 0, 0, 255, 255), "<stop offset=\"1\" stop-color=\"#F00\"/>"},
        {stop(0, 0, 0, 0, 0), "<stop offset=\"0\" stop-opacity=\"0\"/>"},
        {stop(0, 0, 255, 128, 128), "<stop offset=\".502\" stop-color=\"#00F\" stop-opacity=\".502\"/>"},
        {stop(0x12, 0x34, 0x56, 255, 64), "<stop offset=\".251\" stop-color=\"#123456\"/>"},
        {stop(1, 0, 0, 255, 0x180), "<stop offset=\".502\" stop-color=\"#010000\"/>"}, // the ratio's low byte
    };
    for (Case const& c : cases) {
        ZSVGGradient g;
        g.setLinear(FGMatrix());
        // The count decides how many stops are printed; filling the array alone would print none.
        g.gradient.count = 1;
        g.gradient.stops[0] = c.stop;
        EXPECT_EQ(std::string("<linearGradient id=\"kc0\" gradientUnits=\"userSpaceOnUse\" x1=\"-16384\" x2=\"16384\""
                              " y2=\"0\">\n\t")
                      + c.text + "\n</linearGradient>",
                  printedGradient(g));
    }
}

TEST(SvgPaint, StopCountIsHeldToTheArray)
{
    ZSVGGradient g;
    g.setRadial(svgMatrix(1 / 819.2f, 0, 0, 1 / 819.2f, 0, 0));
    for (int i = 0; i < FGGradient::kMaxStops; ++i)
        g.gradient.stops[i] = stop(0, 0, 0, 255, i * 30);
    // The count claims far more stops than the array has. Printing has to stop at the end of the
    // array, or it would read whatever lies behind it.
    g.gradient.count = 1000;
    std::string text = printedGradient(g);
    size_t stops = 0;
    // Each search starts one character past the last hit, so every stop is counted once.
    for (size_t at = text.find("<stop"); at != std::string::npos; at = text.find("<stop", at + 1))
        ++stops;
    EXPECT_EQ(8u, stops);
}

TEST(SvgPaint, GradientQueries)
{
    ZSVGGradient a;
    a.setLinear(FGMatrix());
    a.gradient.count = 2;
    a.gradient.stops[0] = stop(0, 0, 0, 255, 0);
    a.gradient.stops[1] = stop(255, 255, 255, 255, 255);
    EXPECT_TRUE(a.isOpaque());
    EXPECT_TRUE(a.isGray());
    // The mean of 0 and 255 is 127.5 and is cut to 127, not rounded up.
    ZSVGColor mean = a.averageColor();
    EXPECT_EQ(127, mean.red);
    EXPECT_EQ(255, mean.alpha);

    ZSVGGradient b;
    b.copyFrom(a);
    // The id takes no part in either comparison, so the same gradient under another id still
    // counts as equal.
    b.id = 9;
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_TRUE(a.isSimilar(b));
    // Similarity looks at the top five bits of a channel: 250 >> 3 and 255 >> 3 are both 31, while
    // 240 >> 3 is 30. Equality sees the difference at once, and a red that differs from green and
    // blue also ends the gray.
    b.gradient.stops[1].red = 250; // same top five bits
    EXPECT_FALSE(a.isEqual(b));
    EXPECT_TRUE(a.isSimilar(b));
    EXPECT_FALSE(b.isGray());
    b.gradient.stops[1].red = 240;
    EXPECT_FALSE(a.isSimilar(b));
    // One stop that is not fully opaque is enough to make the whole gradient not opaque.
    b.gradient.stops[1].alpha = 10;
    EXPECT_FALSE(b.isOpaque());

    ZSVGGradient c;
    // The copy carries the same stops, so only the shifted line can make the two unequal.
    c.copyFrom(a);
    c.setLinear(svgMatrix(1, 0, 0, 1, 10, 0));
    EXPECT_FALSE(a.isEqual(c)); // other end points
    ZSVGGradient r1, r2;
    // Neither radial gradient has stops, which leaves the matrix as the only thing that can tell
    // them apart.
    r1.setRadial(FGMatrix());
    r2.setRadial(FGMatrix());
    EXPECT_TRUE(r1.isEqual(r2));
    r2.setRadial(svgMatrix(1, 0, 0, 1, 1, 0));
    EXPECT_FALSE(r1.isEqual(r2));
    EXPECT_FALSE(r1.isEqual(a));
}

// --- Images ---------------------------------------------------------------------

// The Base64 text between the image's data prefix and its end.
std::string base64Of(std::string const& element)
{
    std::string const prefix = "base64,";
    size_t from = element.find(prefix);
    // Searched from the back, because the quote that closes the data is the last one before the
    // element's end. The result still begins with the line break that follows the prefix, and it
    // is empty when either mark is missing.
    size_t to = element.rfind("\"/>");
    if (from == std::string::npos || to == std::string::npos)
        return "";
    return element.substr(from + prefix.size(), to - from - prefix.size());
}

ByteVec decoded(std::string const& base64)
{
    std::string joined;
    // The line breaks belong to the layout of the attribute, not to the data, so they are dropped
    // before decoding.
    for (char ch : base64) {
        if (ch != '\n')
            joined += ch;
    }
    // Four characters decode to at most three bytes; the buffer has two to spare and is then cut
    // to the count the decoder returns.
    ByteVec bytes((joined.size() * 3) / 4 + 2);
    int n = zbBase64Decode(joined.data(), static_cast<int>(joined.size()), bytes.data());
    bytes.resize(static_cast<size_t>(n));
    return bytes;
}

TEST(SvgPaint, ImageIsALosslessPngWhoseFirstRowIsTheFirstStoredRow)
{
    // Every colour and alpha comes back exactly, as the movie and the PDF
    // show them: a small pure green, a half-transparent blue, an alpha
    // picture white under its alpha, the clear bit of 5551.
    struct Case {
        int32_t format;
        ByteVec bottom; // picture bytes of the bottom half
        ByteVec top;    // of the top half
        // Expected values are not premultiplied: the fully transparent red keeps its 255. For 5551
        // the bytes 06 01 read as 0x0601, whose green field is 24 and whose last bit is set. The
        // field is shifted up by three, giving 192, with the low bits left at 0, and the set bit
        // gives alpha 255.
        ByteVec bottomRGBA;
        ByteVec topRGBA;
    } const cases[] = {
        {kZBPictureRGB, {0, 200, 0}, {0, 0, 255}, {0, 200, 0, 255}, {0, 0, 255, 255}},
        {kZBPictureGray, {250}, {5}, {250, 250, 250, 255}, {5, 5, 5, 255}},
        {kZBPictureRGBA, {255, 0, 0, 0}, {0, 0, 255, 128}, {255, 0, 0, 0}, {0, 0, 255, 128}},
        {kZBPictureGrayAlpha, {7, 30}, {200, 255}, {7, 7, 7, 30}, {200, 200, 200, 255}},
        {kZBPictureAlpha, {0}, {77}, {255, 255, 255, 0}, {255, 255, 255, 77}},
        {kZBPictureRGBA5551, {0x06, 0x01}, {0xF8, 0x00}, {0, 192, 0, 255}, {248, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        // 16 × 32 pixels: the bottom half one colour, the top half another.
        PicturePtr picture(filled(c.format, 16, 32, c.top));
        ASSERT_NE(nullptr, picture);
        // The picture starts out filled with the top colour; rows 0 to 15, stored first, are
        // painted over with the bottom one.
        for (int row = 0; row < 16; ++row) {
            for (int x = 0; x < 16; ++x)
                memcpy(picture->row(row) + x * c.bottom.size(), c.bottom.data(), c.bottom.size());
        }
        // Taken before the image is added, so a change made by either adding or printing would
        // show.
        PicturePtr before(picture->clone());

        OpenDoc d;
        ZSVGImage* image = d.doc.addImage(picture.get());
        ASSERT_NE(nullptr, image);
        image->print(&d.doc, d.doc.getStream());
        std::string text = d.text();
        EXPECT_EQ(0u, text.find("<image id=\"kc0\" width=\"16\" height=\"32\" xlink:href=\"data:image/png;base64,\n"))
            << c.format;
        EXPECT_TRUE(picture->isEqual(before.get())) << "the picture given stays as it was";

        ByteVec rgba;
        int width = 0, height = 0;
        // Reading back through libpng checks the file independently of the writer. Every format is
        // expanded to four bytes per pixel, so the first and last four bytes are the first and
        // last pixel.
        ASSERT_TRUE(libpngRead(decoded(base64Of(text)), PNG_FORMAT_RGBA, &rgba, &width, &height)) << c.format;
        EXPECT_EQ(16, width);
        EXPECT_EQ(32, height);
        // The PNG's top row is the picture's bottom (first stored) row.
        EXPECT_EQ(ByteVec(rgba.begin(), rgba.begin() + 4), c.bottomRGBA) << c.format;
        EXPECT_EQ(ByteVec(rgba.end() - 4, rgba.end()), c.topRGBA) << c.format;
    }
}

TEST(SvgPaint, IndexedImageShowsItsPaletteColours)
{
    PicturePtr picture(filled(kZBPictureIndexed, 4, 2, ByteVec{1}));
    ASSERT_NE(nullptr, picture);
    unsigned char const entries[] = {10, 20, 30, 40, 0, 200, 0, 128};
    picture->setPaletteRGBA(2, entries);
    // Row 0 switches to palette entry 0 while row 1 keeps entry 1, so each row shows one entry,
    // alpha included.
    memset(picture->row(0), 0, 4);

    OpenDoc d;
    d.doc.addImage(picture.get())->print(&d.doc, d.doc.getStream());
    ByteVec rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(decoded(base64Of(d.text())), PNG_FORMAT_RGBA, &rgba, &width, &height));
    EXPECT_EQ(ByteVec(rgba.begin(), rgba.begin() + 4), (ByteVec{10, 20, 30, 40}));
    EXPECT_EQ(ByteVec(rgba.end() - 4, rgba.end()), (ByteVec{0, 200, 0, 128}));
}

TEST(SvgPaint, ImageBase64ComesInLinesOf128)
{
    // A varied pattern keeps the compressed data long enough for the several lines the checks
    // below need.
    PicturePtr picture(patterned(kZBPictureRGB, 40, 30));
    ASSERT_NE(nullptr, picture);
    OpenDoc d;
    ZSVGImage* image = d.doc.addImage(picture.get());
    image->print(&d.doc, d.doc.getStream());
    std::string base64 = base64Of(d.text());
    ASSERT_EQ('\n', base64[0]);
    std::vector<std::string> lines;
    // Starts behind the leading line break. When the text ends with a break, the loop finishes
    // without adding an empty line, so the last entry is always real data.
    size_t at = 1;
    while (at < base64.size()) {
        size_t end = base64.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(base64.substr(at));
            break;
        }
        lines.push_back(base64.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GT(lines.size(), 2u);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(128u, lines[i].size());
    EXPECT_GE(128u, lines.back().size());
    // A full last line ends with its line break: the end sits on a line of its own.
    bool full = lines.back().size() == 128u;
    EXPECT_EQ(full, base64.back() == '\n');
}

TEST(SvgPaint, ImageThatCannotBeEncodedIsEmptyAndReported)
{
    PicturePtr picture(patterned(kZBPictureRGB, 40, 30));
    OpenDoc d;
    ZSVGImage* image = d.doc.addImage(picture.get());
    {
        // Only the printing runs without memory: the image is added before, and the block ends
        // before the check.
        ZBAllocFailure fail;
        image->print(&d.doc, d.doc.getStream());
    }
    EXPECT_EQ(kZBOSNoMemory, d.doc.getStream()->getError());
}

} // namespace
