// Gradients and images of the SVG writer: their geometry and their
// definitions in the defs section.
#include "export/svg/svg_paint.h"

#include <climits>
#include <cmath>

#include "base/base64.h"
#include "base/checked_size.h"
#include "base/zbx.h"
#include "export/svg/svg_document.h"
#include "io/text_out_stream.h"
#include "media/picture.h"
#include "scene/float_to_int.h"

namespace {

// The compression level of embedded pictures: the smallest PNG.
constexpr int kPNGLevel = 9;
// Base64 characters per line of an uncompressed document.
constexpr int kBase64Line = 128;

// v rounded to four decimals, half away from zero. The integer part stays
// a float: from about 214,749 twips on, v × 10000 no longer fits 32 bits.
float roundFourDecimals(float v)
{
    float scaled = v * 10000.0f;
    return truncf(v >= 0.0f ? scaled + 0.5f : scaled - 0.5f) / 10000.0f;
}

} // namespace

// --- ZSVGGradient -----------------------------------------------------------------

ZSVGGradient::ZSVGGradient() : id(0), linear(true), x1(0), y1(0), x2(0), y2(0) {}

void ZSVGGradient::setLinear(FGMatrix const& m)
{
    linear = true;
    matrix = m;
    // The ends of the square's middle line, mapped in single precision and
    // rounded half away from zero: adding 0.5 before truncating toward zero
    // would move every negative end one twip inward (-16384 to -16383). A
    // coordinate that both ends share is left at 0.
    x1 = fgRoundFloat(-kSquareHalf * m.a + m.tx);
    y1 = fgRoundFloat(-kSquareHalf * m.b + m.ty);
    x2 = fgRoundFloat(kSquareHalf * m.a + m.tx);
    y2 = fgRoundFloat(kSquareHalf * m.b + m.ty);
    if (y1 == y2)
        y1 = y2 = 0;
    if (x1 == x2)
        x1 = x2 = 0;
}

void ZSVGGradient::setRadial(FGMatrix const& m)
{
    linear = false;
    matrix.a = roundFourDecimals(m.a * kRadialScale);
    matrix.b = roundFourDecimals(m.b * kRadialScale);
    matrix.c = roundFourDecimals(m.c * kRadialScale);
    matrix.d = roundFourDecimals(m.d * kRadialScale);
    matrix.tx = roundFourDecimals(m.tx);
    matrix.ty = roundFourDecimals(m.ty);
}

void ZSVGGradient::copyFrom(ZSVGGradient const& other)
{
    gradient = other.gradient;
    linear = other.linear;
    x1 = other.x1;
    y1 = other.y1;
    x2 = other.x2;
    y2 = other.y2;
    matrix = other.matrix;
}

bool ZSVGGradient::isOpaque() const
{
    return gradient.isOpaque();
}

bool ZSVGGradient::isGray() const
{
    return gradient.isGray();
}

bool ZSVGGradient::isSimilar(ZSVGGradient const& other) const
{
    return gradient.isSimilar(other.gradient);
}

ZSVGColor ZSVGGradient::averageColor() const
{
    FGGradient::Color c = gradient.getAverageColor();
    return ZSVGColor(c.red, c.green, c.blue, c.alpha);
}

bool ZSVGGradient::isEqual(ZSVGGradient const& other) const
{
    if (gradient.count != other.gradient.count || linear != other.linear)
        return false;
    for (int i = 0; i < gradient.usedStops(); ++i) {
        FGGradient::Stop const& a = gradient.stops[i];
        FGGradient::Stop const& b = other.gradient.stops[i];
        if (a.red != b.red || a.green != b.green || a.blue != b.blue || a.alpha != b.alpha || a.ratio != b.ratio)
            return false;
    }
    if (linear)
        return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
    return matrix == other.matrix;
}

void ZSVGGradient::print(ZSVGDoc* doc, ZBOutASCIIStream* stream) const
{
    char idText[ZSVGDoc::kIdSize];
    ZSVGDoc::makeId(static_cast<unsigned>(id), idText);
    doc->newLine(stream);
    if (linear) {
        char x1Text[32] = "";
        char y1Text[32] = "";
        if (x1 != 0)
            zbx_sprintf(x1Text, " x1=\"%d\"", x1);
        if (y1 != 0)
            zbx_sprintf(y1Text, " y1=\"%d\"", y1);
        stream->printf("<linearGradient id=\"%s\" gradientUnits=\"userSpaceOnUse\"%s%s x2=\"%d\" y2=\"%d\">", idText,
                       x1Text, y1Text, x2, y2);
    } else if (ZSVGDoc::isIdentity(matrix)) {
        stream->printf("<radialGradient id=\"%s\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"20\">",
                       idText);
    } else {
        char transform[ZSVGDoc::kTransformSize];
        ZSVGDoc::formatTransform(matrix, transform);
        stream->printf("<radialGradient id=\"%s\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"20\""
                       " gradientTransform=\"%s\">",
                       idText, transform);
    }
    ++doc->level;
    for (int i = 0; i < gradient.usedStops(); ++i) {
        FGGradient::Stop const& stop = gradient.stops[i];
        // The offset is the ratio's low byte in thousandths of 255, the same
        // text as an opacity of that byte.
        char offset[ZSVGDoc::kNumberSize];
        ZSVGDoc::formatOpacity(static_cast<unsigned char>(stop.ratio & 0xFF), offset);
        char opacity[ZSVGDoc::kNumberSize + 24] = "";
        if (stop.alpha != 255) {
            char value[ZSVGDoc::kNumberSize];
            ZSVGDoc::formatOpacity(stop.alpha, value);
            zbx_sprintf(opacity, " stop-opacity=\"%s\"", value);
        }
        doc->newLine(stream);
        if (stop.red == 0 && stop.green == 0 && stop.blue == 0) {
            // Black is the default stop colour.
            stream->printf("<stop offset=\"%s\"%s/>", offset, opacity);
        } else {
            char color[ZSVGColor::kTextSize];
            ZSVGColor(stop.red, stop.green, stop.blue, stop.alpha).format(color);
            stream->printf("<stop offset=\"%s\" stop-color=\"%s\"%s/>", offset, color, opacity);
        }
    }
    --doc->level;
    doc->newLine(stream);
    stream->printf(linear ? "</linearGradient>" : "</radialGradient>");
}

// --- ZSVGImage ---------------------------------------------------------------------

void* ZSVGImage::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void ZSVGImage::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

void ZSVGImage::print(ZSVGDoc* doc, ZBOutASCIIStream* stream) const
{
    char idText[ZSVGDoc::kIdSize];
    ZSVGDoc::makeId(static_cast<unsigned>(id), idText);
    doc->newLine(stream);
    stream->printf("<image id=\"%s\" width=\"%d\" height=\"%d\" xlink:href=\"data:image/png;base64,", idText,
                   picture->width, picture->height);

    // A PNG keeps the exact colours and the alpha of the picture, as the
    // movie's lossless bitmaps and the PDF's images do. Its first row is
    // the picture's first stored row, its bottom row: the image fill's
    // matrix maps that row to the bottom of the filled area. The writer's
    // row-order flag gives that order without turning the picture over.
    unsigned char* png = nullptr;
    int pngSize = 0;
    if (picture->isValid()) {
        // An alpha picture shows white under its alpha; an indexed one its
        // palette's colours (the writer would give an alpha palette as
        // grey).
        bool alpha = picture->format == kZBPictureAlpha;
        bool indexed = picture->format == kZBPictureIndexed;
        ZBPicture* converted = alpha ? picture->alphaToRGBA() : indexed ? picture->expandIndexed() : nullptr;
        if (converted)
            converted->savePNGToMemory(&png, &pngSize, kPNGLevel, true);
        else if (!alpha && !indexed)
            picture->savePNGToMemory(&png, &pngSize, kPNGLevel, true);
        delete converted;
        if (!png || pngSize < 1)
            stream->setError(kZBOSNoMemory);
    }

    char* text = nullptr;
    int length = 0;
    if (png && pngSize > 0) {
        int64_t groups = (static_cast<int64_t>(pngSize) + 2) / 3;
        size_t bytes = 0;
        if (groups <= (INT_MAX - 1) / 4 && zbBlockSize(groups, 4, 1, &bytes))
            text = static_cast<char*>(zbx_malloc_hook(bytes));
        if (text)
            length = zbBase64Encode(png, pngSize, text);
        else
            stream->setError(kZBOSNoMemory);
    }
    zbx_free_hook(png);

    if (doc->isCompressed()) {
        if (length > 0)
            stream->write(text, length);
    } else {
        stream->write("\n", 1);
        for (int at = 0; at < length; at += kBase64Line) {
            int piece = length - at < kBase64Line ? length - at : kBase64Line;
            stream->write(text + at, piece);
            if (piece == kBase64Line)
                stream->write("\n", 1);
        }
    }
    stream->write("\"/>", 3);
    zbx_free_hook(text);
}
