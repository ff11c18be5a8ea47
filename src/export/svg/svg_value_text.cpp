// The value texts of the SVG writer: colours, numbers, opacities, transforms,
// fill and font attributes, wide text as UTF-8, and escaped character data.
#include <cmath>
#include <cstring>

#include "base/zbx.h"
#include "export/svg/svg_document.h"
#include "export/svg/svg_escape.h"
#include "io/text_out_stream.h"

namespace {

// Tolerances of the transform texts: a linear term this close to 0 (or a
// scale this close to 1) counts as exact, and so does a translation this
// close to 0 twips.
constexpr float kLinearTolerance = 1e-5f;
constexpr float kTranslateTolerance = 0.001f;

// Indexed with a four-bit value, 0 to 15; hex colours come out in upper case.
char const kHexDigits[] = "0123456789ABCDEF";

// Removes the zero of a text that starts "0." or "-0.".
int dropLeadingZero(char* text, int length)
{
    int at = text[0] == '-' ? 1 : 0;
    if (text[at] == '0' && text[at + 1] == '.') {
        // The count length - at also moves the terminating zero: "-0.5" has length 4 and at 1, so
        // the three bytes '.', '5' and 0 move down, giving "-.5". A plain "0" has no point and
        // stays whole.
        memmove(text + at, text + at + 1, static_cast<size_t>(length - at));
        return length - 1;
    }
    return length;
}

// Writes the decimal character reference of code into out; returns its length.
int writeReference(int32_t code, char* out)
{
    out[0] = '&';
    out[1] = '#';
    int n = zbx_itoa(code, out + 2);
    // No terminating zero follows the ';', so callers must go by the returned length, which counts
    // '&', '#' and ';' besides the digits.
    out[2 + n] = ';';
    return n + 3;
}

bool passesUnescaped(int32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // The range test has to come before strchr: strchr would find the string's own terminator for
    // 0, and it narrows its argument to char, so 0x12E would pass as '.'. '<', '>' and '&' are
    // missing from the set on purpose, since they must become references.
    return c > 0 && c < 0x80 && strchr(" .,/:;+-!?#\"'_@()[]{}=$*%", static_cast<int>(c)) != nullptr;
}

} // namespace

// Writes #RGB when both hex digits of every channel are equal, otherwise #RRGGBB: 255, 0, 170
// gives #F0A, while 255, 0, 171 gives #FF00AB. Alpha is not part of the text; writeFill writes it
// as a separate attribute.
int ZSVGColor::format(char* buffer) const
{
    unsigned char const channels[3] = {red, green, blue};
    bool shortForm = true;
    for (unsigned char v : channels)
        shortForm = shortForm && (v >> 4) == (v & 15);
    int n = 0;
    buffer[n++] = '#';
    for (unsigned char v : channels) {
        if (!shortForm)
            buffer[n++] = kHexDigits[v >> 4];
        buffer[n++] = kHexDigits[v & 15];
    }
    buffer[n] = 0;
    return n;
}

int ZSVGDoc::formatNumber(float value, char* buffer)
{
    // %g keeps six significant digits and drops trailing zeros. A failed or cut-off print yields
    // the empty text and length 0, not a partial number.
    int length = zbx_snprintf(buffer, kNumberSize, "%g", static_cast<double>(value));
    if (length < 1 || length >= kNumberSize) {
        buffer[0] = 0;
        return 0;
    }
    return dropLeadingZero(buffer, length);
}

int ZSVGDoc::formatOpacity(unsigned char alpha, char* buffer)
{
    // Thousandths, rounded in single precision, printed with three
    // significant digits: 128 gives .502, 1 gives .004.
    float thousandths = truncf(static_cast<float>(alpha) / 255.0f * 1000.0f + 0.5f);
    int length = zbx_snprintf(buffer, kNumberSize, "%.3g", static_cast<double>(thousandths / 1000.0f));
    if (length < 1 || length >= kNumberSize) {
        buffer[0] = 0;
        return 0;
    }
    return dropLeadingZero(buffer, length);
}

// Chooses the shortest transform function that still expresses the matrix. The caller's buffer
// must hold the longest matrix(...) text, as one of kTransformSize does in writeTransform.
void ZSVGDoc::formatTransform(FGMatrix const& m, char* buffer)
{
    float a = m.a, b = m.b, c = m.c, d = m.d, e = m.tx, f = m.ty;
    // The three flags are taken from the values as given, before the rounding below; sameScale is
    // an exact comparison.
    bool rotation = fabsf(b) >= kLinearTolerance || fabsf(c) >= kLinearTolerance;
    bool unitScale = fabsf(a - 1.0f) < kLinearTolerance && fabsf(d - 1.0f) < kLinearTolerance;
    bool sameScale = a == d;

    // The pointers lead to the local copies, so m stays unchanged. Near-zero terms become exactly
    // 0, which keeps texts such as "1e-06" or "-0" out of the output.
    float* linear[4] = {&a, &b, &c, &d};
    for (float* v : linear) {
        if (fabsf(*v) < kLinearTolerance)
            *v = 0.0f;
    }
    if (fabsf(a - 1.0f) < kLinearTolerance)
        a = 1.0f;
    if (fabsf(d - 1.0f) < kLinearTolerance)
        d = 1.0f;
    if (fabsf(e) < kTranslateTolerance)
        e = 0.0f;
    if (fabsf(f) < kTranslateTolerance)
        f = 0.0f;

    // Each number needs its own buffer, because one print call below uses up to six of them
    // together.
    char n[6][kNumberSize];
    float const values[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i)
        formatNumber(values[i], n[i]);

    // The order matters: later forms leave out b and c, so rotation or skew must be caught first.
    // The scale forms drop the translation and therefore need it to be 0. Scale 2 in both
    // directions gives "scale(2)", but with a translation of 10 in x it becomes "matrix(2 0 0 2 10
    // 0)".
    if (rotation)
        zbx_sprintf(buffer, "matrix(%s %s %s %s %s %s)", n[0], n[1], n[2], n[3], n[4], n[5]);
    else if (unitScale && f == 0.0f)
        zbx_sprintf(buffer, "translate(%s)", n[4]);
    else if (unitScale)
        zbx_sprintf(buffer, "translate(%s %s)", n[4], n[5]);
    else if (e == 0.0f && f == 0.0f && sameScale)
        zbx_sprintf(buffer, "scale(%s)", n[0]);
    else if (e == 0.0f && f == 0.0f)
        zbx_sprintf(buffer, "scale(%s %s)", n[0], n[3]);
    else
        zbx_sprintf(buffer, "matrix(%s 0 0 %s %s %s)", n[0], n[3], n[4], n[5]);
}

bool ZSVGDoc::isIdentity(FGMatrix const& m)
{
    // These tolerances must match those of formatTransform, so that just the matrices it would
    // reduce to "translate(0)" are left out.
    return fabsf(m.tx) < kTranslateTolerance && fabsf(m.ty) < kTranslateTolerance && fabsf(m.b) < kLinearTolerance
        && fabsf(m.c) < kLinearTolerance && fabsf(m.a - 1.0f) < kLinearTolerance
        && fabsf(m.d - 1.0f) < kLinearTolerance;
}

FGMatrix ZSVGDoc::invert(FGMatrix const& m)
{
    double a = m.a, b = m.b, c = m.c, d = m.d, e = m.tx, f = m.ty;
    double det = a * d - b * c;
    // Only an exactly zero determinant counts as singular and gives a default-constructed matrix.
    if (det == 0.0)
        return FGMatrix();
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    FGMatrix r;
    r.a = static_cast<float>(ia);
    r.b = static_cast<float>(ib);
    r.c = static_cast<float>(ic);
    r.d = static_cast<float>(id);
    // The translation is the old one sent through the inverted linear part and negated, using the
    // unrounded doubles. With a 2, d 4, tx 10 and ty 8, the inverse has a 0.5, d 0.25, tx -5 and
    // ty -2.
    r.tx = static_cast<float>(-(ia * e + ic * f));
    r.ty = static_cast<float>(-(ib * e + id * f));
    return r;
}

void ZSVGDoc::writeTransform(ZBOutASCIIStream* stream, FGMatrix const& m)
{
    if (isIdentity(m))
        return;
    char text[kTransformSize];
    formatTransform(m, text);
    stream->printf(" transform=\"%s\"", text);
}

void ZSVGDoc::writeFill(ZBOutASCIIStream* stream, ZSVGFill const* fill)
{
    // A null fill leaves the attribute out, which in SVG means an inherited or black fill; kNone
    // has to say "none" explicitly.
    if (!fill)
        return;
    switch (fill->kind) {
    case ZSVGFill::kNone:
        stream->printf(" fill=\"none\"");
        break;
    case ZSVGFill::kColor: {
        char color[ZSVGColor::kTextSize];
        fill->color.format(color);
        stream->printf(" fill=\"%s\"", color);
        if (fill->color.alpha != 255) {
            char opacity[kNumberSize];
            formatOpacity(fill->color.alpha, opacity);
            stream->printf(" fill-opacity=\"%s\"", opacity);
        }
        break;
    }
    case ZSVGFill::kGradient:
        if (fill->gradient) {
            char id[kIdSize];
            makeId(static_cast<unsigned>(fill->gradient->id), id);
            stream->printf(" fill=\"url(#%s)\"", id);
        }
        break;
    default:
        break; // image fills are drawn by the path element
    }
}

void ZSVGDoc::writeFont(ZBOutASCIIStream* stream, ZBFont const& font)
{
    // The face name comes from a style file and may hold any character: the
    // markup characters become entities, characters XML does not allow the
    // replacement character, and tab, line feed and carriage return stay
    // references so that attribute normalisation keeps them.
    static char const kOpen[] = " font-family=\"";
    // Each face character may take up to 8 bytes, so any longer escape added below needs a larger
    // factor. The sizeof counts the terminator of kOpen, hence the - 1 for the write position.
    char text[sizeof kOpen + ZBFont::kFaceNameSize * 8 + 2];
    int n = static_cast<int>(sizeof kOpen) - 1;
    memcpy(text, kOpen, static_cast<size_t>(n));
    for (int i = 0; i < ZBFont::kFaceNameSize && font.faceName[i] != 0; ++i) {
        int32_t c = static_cast<int32_t>(font.faceName[i]);
        char const* entity = c == '"' ? "&quot;" : c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (entity) {
            size_t length = strlen(entity);
            memcpy(text + n, entity, length);
            n += static_cast<int>(length);
        } else if (!svgIsXmlChar(c)) {
            n += writeReference(kSVGReplacementChar, text + n);
        } else if (c < 0x20) {
            // The validity test above must come first, so that only control characters XML allows
            // get here.
            n += writeReference(c, text + n);
        } else {
            n += zbx_utf8_encode_char(static_cast<wchar_t>(c), text + n);
        }
    }
    text[n++] = '"';
    stream->write(text, n);
    if (font.italic)
        stream->printf(" font-style=\"italic\"");
    if (font.weight > 400)
        stream->printf(" font-weight=\"bold\"");
}

void ZSVGDoc::writeFontSize(ZBOutASCIIStream* stream, int size)
{
    stream->printf(" font-size=\"%d\"", size);
}

bool ZSVGDoc::writeText(ZBOutStreamBase* stream, wchar_t const* text, int count)
{
    if (count < 1)
        return true;
    zbx_utf8buf bytes; // 512 bytes inline, the heap beyond
    int length = zbx_wcs_to_utf8buf(text, count, &bytes);
    // The input is not empty at this point, so an empty result is treated as running out of memory
    // and recorded on the stream.
    if (length < 1) {
        stream->setError(kZBOSNoMemory);
        return false;
    }
    return stream->write(bytes.data, length);
}

void svgWriteCharacterData(ZBOutASCIIStream* stream, wchar_t const* text, int count)
{
    // The longest reference, "&#1114111;", is 10 bytes.
    constexpr int kPiece = 512;
    // A piece is flushed once it passes 502 bytes, so at least 10 are free before each character
    // and no reference is split or overruns the buffer.
    constexpr int kLongest = 10;
    char piece[kPiece];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        int32_t c = static_cast<int32_t>(text[i]);
        if (passesUnescaped(c))
            piece[n++] = static_cast<char>(c);
        else
            n += writeReference(svgIsXmlChar(c) ? c : kSVGReplacementChar, piece + n);
        if (n > kPiece - kLongest) {
            stream->write(piece, n);
            n = 0;
        }
    }
    if (n > 0)
        stream->write(piece, n);
}
