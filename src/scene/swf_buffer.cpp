#include "scene/swf_buffer.h"

#include "base/zbx.h"
#include "scene/float_to_int.h"

#include <cstring>

namespace {

// Largest magnitude a signed field announced by a 5-bit width can hold
// (31 bits), and by the 4-bit width of a colour transform (15 bits).
constexpr int64_t kMaxField31 = 0x3FFFFFFF;
constexpr int64_t kMaxField15 = 0x3FFF;

int64_t clampMagnitude(int64_t v, int64_t limit)
{
    return v > limit ? limit : v < -limit ? -limit : v;
}

uint64_t magnitude(int64_t v)
{
    return v < 0 ? uint64_t(-v) : uint64_t(v);
}

// Number of significant bits of m.
int bitLength(uint64_t m)
{
    int n = 0;
    while (m) {
        ++n;
        m >>= 1;
    }
    return n;
}

// Width of a signed field for values up to magnitude m: 2 for 0 and 1, else
// the significant bits of m plus one for the sign.
int signedWidth(uint64_t m)
{
    return m <= 1 ? 2 : bitLength(m) + 1;
}

// The colour transform group rule: 1 for magnitudes 0 and 1, else the
// significant bits.
int groupBits(int64_t const* terms, int count)
{
    uint64_t m = 0;
    for (int i = 0; i < count; ++i) {
        if (magnitude(terms[i]) > m)
            m = magnitude(terms[i]);
    }
    return m <= 1 ? 1 : bitLength(m);
}

} // namespace

FGSWFMatrix fgToSWFMatrix(FGMatrix const& matrix)
{
    FGSWFMatrix m;
    m.scaleX = fgRoundFloat(matrix.a * 65536.0f);
    m.scaleY = fgRoundFloat(matrix.d * 65536.0f);
    m.rotateSkew0 = fgRoundFloat(matrix.b * 65536.0f);
    m.rotateSkew1 = fgRoundFloat(matrix.c * 65536.0f);
    m.translateX = fgRoundFloat(matrix.tx);
    m.translateY = fgRoundFloat(matrix.ty);
    return m;
}

FGSWFBuffer::FGSWFBuffer() : bits(0), bitCount(0) {}

void FGSWFBuffer::reset()
{
    FGByteBuffer::reset();
    bits = 0;
    bitCount = 0;
}

bool FGSWFBuffer::storeAccumulator()
{
    // Four bytes are stored even when fewer are meaningful; later writes
    // overwrite the rest.
    if (!grow(4)) {
        bits = 0;
        bitCount = 0;
        return false;
    }
    data[size] = static_cast<unsigned char>(bits >> 24);
    data[size + 1] = static_cast<unsigned char>(bits >> 16);
    data[size + 2] = static_cast<unsigned char>(bits >> 8);
    data[size + 3] = static_cast<unsigned char>(bits);
    return true;
}

void FGSWFBuffer::flushBits()
{
    if (bitCount == 0)
        return;
    if (!storeAccumulator())
        return;
    size += (bitCount + 7) / 8;
    bits = 0;
    bitCount = 0;
}

void FGSWFBuffer::appendByte(unsigned value)
{
    flushBits();
    FGByteBuffer::appendByte(value);
}

void FGSWFBuffer::appendU16(unsigned value)
{
    flushBits();
    FGByteBuffer::appendU16(value);
}

void FGSWFBuffer::appendU32(uint32_t value)
{
    flushBits();
    FGByteBuffer::appendU32(value);
}

void FGSWFBuffer::appendBytes(void const* bytes, int64_t length)
{
    flushBits();
    FGByteBuffer::appendBytes(bytes, length);
}

void FGSWFBuffer::writeRect(FGRect const& rect)
{
    flushBits();
    int64_t v[4] = {rect.xmin, rect.xmax, rect.ymin, rect.ymax};
    uint64_t m = 0;
    for (int i = 0; i < 4; ++i) {
        v[i] = clampMagnitude(v[i], kMaxField31);
        if (magnitude(v[i]) > m)
            m = magnitude(v[i]);
    }
    int w = signedWidth(m);
    writeBits(5, uint32_t(w));
    for (int i = 0; i < 4; ++i)
        writeSignedBits(w, int32_t(v[i]));
}

void FGSWFBuffer::writeMatrix(FGSWFMatrix const& matrix)
{
    flushBits();
    // Writes a pair of signed terms behind their 5-bit width.
    auto pair = [this](int32_t first, int32_t second) {
        int64_t a = clampMagnitude(first, kMaxField31);
        int64_t b = clampMagnitude(second, kMaxField31);
        int w = signedWidth(magnitude(a) > magnitude(b) ? magnitude(a) : magnitude(b));
        writeBits(5, uint32_t(w));
        writeSignedBits(w, int32_t(a));
        writeSignedBits(w, int32_t(b));
    };
    if (matrix.scaleX == 65536 && matrix.scaleY == 65536) {
        writeBits(1, 0);
    } else {
        writeBits(1, 1);
        pair(matrix.scaleX, matrix.scaleY);
    }
    if (matrix.rotateSkew0 == 0 && matrix.rotateSkew1 == 0) {
        writeBits(1, 0);
    } else {
        writeBits(1, 1);
        pair(matrix.rotateSkew0, matrix.rotateSkew1);
    }
    pair(matrix.translateX, matrix.translateY);
}

namespace {

// Writes a colour transform of `terms` terms per group (3 or 4).
void writeColorTransform(FGSWFBuffer& out, FGSWFCXForm const& cx, int terms)
{
    int64_t add[4] = {cx.addRed, cx.addGreen, cx.addBlue, cx.addAlpha};
    int64_t mul[4] = {cx.mulRed, cx.mulGreen, cx.mulBlue, cx.mulAlpha};
    bool hasAdd = false;
    bool hasMult = false;
    for (int i = 0; i < terms; ++i) {
        add[i] = clampMagnitude(add[i], kMaxField15);
        mul[i] = clampMagnitude(mul[i], kMaxField15);
        hasAdd = hasAdd || add[i] != 0;
        hasMult = hasMult || mul[i] != 256;
    }
    int g = 1;
    if (hasMult && groupBits(mul, terms) > g)
        g = groupBits(mul, terms);
    if (hasAdd && groupBits(add, terms) > g)
        g = groupBits(add, terms);
    int w = g + 1;
    out.writeBits(1, hasAdd ? 1 : 0);
    out.writeBits(1, hasMult ? 1 : 0);
    out.writeBits(4, uint32_t(w));
    if (hasMult) {
        for (int i = 0; i < terms; ++i)
            out.writeSignedBits(w, int32_t(mul[i]));
    }
    if (hasAdd) {
        for (int i = 0; i < terms; ++i)
            out.writeSignedBits(w, int32_t(add[i]));
    }
}

} // namespace

void FGSWFBuffer::writeCXForm(FGSWFCXForm const& cx)
{
    flushBits();
    writeColorTransform(*this, cx, 3);
}

void FGSWFBuffer::writeCXFormAlpha(FGSWFCXForm const& cx)
{
    flushBits();
    writeColorTransform(*this, cx, 4);
}

void FGSWFBuffer::writeAlphaCXForm(int factor)
{
    flushBits();
    if (factor == 256) {
        writeBits(1, 0);
        writeBits(1, 0);
        writeBits(4, 2);
        return;
    }
    // The width covers the three neutral multipliers (256) and the factor;
    // a negative factor is measured by its magnitude.
    int64_t a = clampMagnitude(factor, kMaxField15);
    uint64_t m = magnitude(a) > 256 ? magnitude(a) : 256;
    int w = bitLength(m) + 1;
    writeBits(1, 0);
    writeBits(1, 1);
    writeBits(4, uint32_t(w));
    writeSignedBits(w, 256);
    writeSignedBits(w, 256);
    writeSignedBits(w, 256);
    writeSignedBits(w, int32_t(a));
}

void FGSWFBuffer::writeString(wchar_t const* text, int count)
{
    flushBits();
    if (!text || count < 0)
        count = 0;
    int length = zbx_utf8_length(text, count);
    if (!grow(int64_t(length) + 1))
        return;
    // Encoded straight into the buffer: no temporary block that could fail.
    if (length == count) {
        for (int i = 0; i < count; ++i)
            data[size + i] = static_cast<unsigned char>(text[i]);
    } else {
        zbx_wcs_encode_utf8(text, count, reinterpret_cast<char*>(data + size), length);
    }
    size += length;
    data[size++] = 0;
}

void FGSWFBuffer::writeShortString(wchar_t const* text, int count)
{
    flushBits();
    char bytes[255 + 6];
    int length = 0;
    for (int i = 0; text && i < count && length < 255; ++i)
        length += zbx_utf8_encode_char(text[i], bytes + length);
    if (length > 255)
        length = 255;
    if (!grow(1 + length))
        return;
    data[size++] = static_cast<unsigned char>(length);
    memcpy(data + size, bytes, size_t(length));
    size += length;
}

void FGSWFBuffer::writePaddedString(wchar_t const* text, int count)
{
    flushBits();
    if (!text || count < 0)
        count = 0;
    // The length byte must tell the field's real size, so the field stops
    // at 255 bytes (a name of more than 126 characters).
    int64_t field = 2 * int64_t(count) + 2;
    if (field > 255)
        field = 255;
    if (!grow(1 + field))
        return;
    data[size] = static_cast<unsigned char>(field);
    unsigned char* out = data + size + 1;
    memset(out, 0, size_t(field));
    int used = 0;
    for (int i = 0; i < count; ++i) {
        char sequence[6];
        int length = zbx_utf8_encode_char(text[i], sequence);
        if (used + length > field)
            break;
        memcpy(out + used, sequence, size_t(length));
        used += length;
    }
    size += 1 + int32_t(field);
}
