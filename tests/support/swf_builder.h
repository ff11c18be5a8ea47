// Test helper: builds SWF movies by hand, written from the published file
// format and sharing no code with the movie writer. Tests of the movie
// reader make their inputs with it, well-formed or hostile.
//
//   SwfWriter body;
//   body.u16(1).rect(0, 100, 0, 100).u8(0).u8(0).u8(0x11).shapeEnd();
//   SwfFileBuilder file;
//   file.tag(2, body).showFrame().end();
//   std::vector<uint8_t> bytes = file.build();            // "FWS"
//   std::vector<uint8_t> packed = file.build(true);       // "CWS"
//
// SwfWriter appends fields: bit fields most significant bit first, byte
// fields (little-endian) at the next whole byte. Widths left at -1 are the
// smallest that hold the values.
#ifndef KLV_TESTS_SUPPORT_SWF_BUILDER_H
#define KLV_TESTS_SUPPORT_SWF_BUILDER_H

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

class SwfWriter {
public:
    std::vector<uint8_t> bytes;

    // --- Bit fields ---

    SwfWriter& ub(int n, uint32_t v)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (m_bit == 0)
                bytes.push_back(0);
            if ((v >> i) & 1u)
                bytes.back() = uint8_t(bytes.back() | (0x80 >> m_bit));
            m_bit = (m_bit + 1) & 7;
        }
        return *this;
    }
    SwfWriter& sb(int n, int32_t v) { return ub(n, uint32_t(v) & (n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u)); }
    SwfWriter& align()
    {
        m_bit = 0;
        return *this;
    }

    // The smallest signed width that holds every value (0 for all zeros).
    static int signedBits(std::initializer_list<int64_t> values)
    {
        int n = 0;
        for (int64_t v : values) {
            int bits = 1;
            while (v < -(int64_t(1) << (bits - 1)) || v > (int64_t(1) << (bits - 1)) - 1)
                ++bits;
            if (v != 0 && bits > n)
                n = bits;
        }
        return n;
    }

    // --- Byte fields ---

    SwfWriter& u8(int v)
    {
        align();
        bytes.push_back(uint8_t(v));
        return *this;
    }
    SwfWriter& u16(uint32_t v) { return u8(int(v & 0xFF)).u8(int((v >> 8) & 0xFF)); }
    SwfWriter& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // The text and its terminating zero.
    SwfWriter& str(std::string const& s)
    {
        align();
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    SwfWriter& raw(std::vector<uint8_t> const& v)
    {
        align();
        bytes.insert(bytes.end(), v.begin(), v.end());
        return *this;
    }
    SwfWriter& raw(SwfWriter const& w) { return raw(w.bytes); }
    // Red, green, blue, and alpha when asked for.
    SwfWriter& rgb(int r, int g, int b, int a = 255, bool alpha = false)
    {
        u8(r).u8(g).u8(b);
        return alpha ? u8(a) : *this;
    }

    // --- Records ---

    SwfWriter& rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int bits = -1)
    {
        if (bits < 0)
            bits = signedBits({xmin, xmax, ymin, ymax});
        align();
        return ub(5, uint32_t(bits)).sb(bits, xmin).sb(bits, xmax).sb(bits, ymin).sb(bits, ymax).align();
    }
    // A MATRIX; scale and rotate terms in 16.16 (65536 = 1.0), translation
    // in twips. Scale 1.0 on both axes and no rotation leave those parts out.
    SwfWriter& matrix(int32_t tx, int32_t ty, int32_t sx = 65536, int32_t sy = 65536, int32_t r0 = 0, int32_t r1 = 0)
    {
        align();
        bool scale = sx != 65536 || sy != 65536;
        ub(1, scale ? 1 : 0);
        if (scale) {
            int n = signedBits({sx, sy});
            ub(5, uint32_t(n)).sb(n, sx).sb(n, sy);
        }
        bool rotate = r0 != 0 || r1 != 0;
        ub(1, rotate ? 1 : 0);
        if (rotate) {
            int n = signedBits({r0, r1});
            ub(5, uint32_t(n)).sb(n, r0).sb(n, r1);
        }
        int n = signedBits({tx, ty});
        return ub(5, uint32_t(n)).sb(n, tx).sb(n, ty).align();
    }
    // A colour transform: terms in red, green, blue, alpha order; alpha
    // terms written only with alpha. Empty lists leave that part out.
    SwfWriter& cxform(std::vector<int32_t> const& mul, std::vector<int32_t> const& add, bool alpha, int bits = -1)
    {
        align();
        if (bits < 0) {
            bits = 0;
            for (int32_t v : mul)
                bits = std::max(bits, signedBits({v}));
            for (int32_t v : add)
                bits = std::max(bits, signedBits({v}));
        }
        ub(1, add.empty() ? 0 : 1).ub(1, mul.empty() ? 0 : 1).ub(4, uint32_t(bits));
        size_t terms = alpha ? 4 : 3;
        for (size_t k = 0; k < mul.size() && k < terms; ++k)
            sb(bits, mul[k]);
        for (size_t k = 0; k < add.size() && k < terms; ++k)
            sb(bits, add[k]);
        return align();
    }

    // --- Shape records (after the index widths) ---

    // A style-change record: the flags 0x01 move, 0x02 fill0, 0x04 fill1,
    // 0x08 line; the values of the flags set, in the widths given.
    SwfWriter& styleChange(int flags, int32_t x, int32_t y, int fill0, int fill1, int line, int fillBits, int lineBits,
                           int moveBits = -1)
    {
        ub(1, 0).ub(5, uint32_t(flags & 0x0F));
        if (flags & 0x01) {
            int n = moveBits >= 0 ? moveBits : signedBits({x, y});
            ub(5, uint32_t(n)).sb(n, x).sb(n, y);
        }
        if (flags & 0x02)
            ub(fillBits, uint32_t(fill0));
        if (flags & 0x04)
            ub(fillBits, uint32_t(fill1));
        if (flags & 0x08)
            ub(lineBits, uint32_t(line));
        return *this;
    }
    SwfWriter& moveTo(int32_t x, int32_t y) { return styleChange(0x01, x, y, 0, 0, 0, 0, 0); }
    // A straight edge by (dx, dy): vertical or horizontal when one delta is
    // 0, general otherwise; width at least 2.
    SwfWriter& line(int32_t dx, int32_t dy, int bits = -1)
    {
        if (bits < 0)
            bits = std::max(2, signedBits({dx, dy}));
        ub(1, 1).ub(1, 1).ub(4, uint32_t(bits - 2));
        if (dx != 0 && dy != 0)
            return ub(1, 1).sb(bits, dx).sb(bits, dy);
        if (dx == 0)
            return ub(1, 0).ub(1, 1).sb(bits, dy);
        return ub(1, 0).ub(1, 0).sb(bits, dx);
    }
    // A curved edge: control point, then anchor, each relative to the
    // point before.
    SwfWriter& curve(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady, int bits = -1)
    {
        if (bits < 0)
            bits = std::max(2, signedBits({cdx, cdy, adx, ady}));
        return ub(1, 1).ub(1, 0).ub(4, uint32_t(bits - 2)).sb(bits, cdx).sb(bits, cdy).sb(bits, adx).sb(bits, ady);
    }
    // The end record, then the byte is closed.
    SwfWriter& shapeEnd() { return ub(6, 0).align(); }

    // --- Actions ---

    // An action: its code, and for codes from 0x80 on the 16-bit length
    // (the payload's unless given) and the payload.
    SwfWriter& action(int code, std::vector<uint8_t> const& payload = {}, int length = -1)
    {
        u8(code);
        if (code >= 0x80)
            u16(uint32_t(length >= 0 ? length : int(payload.size()))).raw(payload);
        return *this;
    }

private:
    int m_bit = 0; // bits used of the last byte (0: a new byte comes next)
};

// The tags of a movie and the file around them.
class SwfFileBuilder {
public:
    int version = 6;
    int32_t frame[4] = {0, 8000, 0, 6000}; // xmin, xmax, ymin, ymax in twips
    int rate = 12 << 8;                    // 8.8 fixed point
    int frameCount = 1;
    int64_t declaredLength = -1;           // the header's length field; -1: the real one
    std::vector<uint8_t> tags;             // the tag stream after the frame header

    // A tag with its body; a long header when asked or when the body needs
    // one.
    SwfFileBuilder& tag(int code, std::vector<uint8_t> const& body, bool longHeader = false)
    {
        header(code, uint32_t(body.size()), longHeader || body.size() >= 0x3F);
        tags.insert(tags.end(), body.begin(), body.end());
        return *this;
    }
    SwfFileBuilder& tag(int code, SwfWriter const& body, bool longHeader = false)
    {
        return tag(code, body.bytes, longHeader);
    }
    // A tag header alone, with any length.
    SwfFileBuilder& header(int code, uint32_t length, bool longHeader)
    {
        SwfWriter w;
        if (longHeader)
            w.u16(uint32_t(code) << 6 | 0x3F).u32(length);
        else
            w.u16(uint32_t(code) << 6 | length);
        tags.insert(tags.end(), w.bytes.begin(), w.bytes.end());
        return *this;
    }
    SwfFileBuilder& raw(std::vector<uint8_t> const& bytes)
    {
        tags.insert(tags.end(), bytes.begin(), bytes.end());
        return *this;
    }
    SwfFileBuilder& showFrame() { return tag(1, std::vector<uint8_t>()); }
    SwfFileBuilder& end() { return tag(0, std::vector<uint8_t>()); }

    // The uncompressed bytes after the 8-byte header: frame RECT, rate,
    // frame count, tags.
    std::vector<uint8_t> body() const
    {
        SwfWriter w;
        w.rect(frame[0], frame[1], frame[2], frame[3]).u16(uint32_t(rate)).u16(uint32_t(frameCount)).raw(tags);
        return w.bytes;
    }
    // The file: "FWS", or "CWS" with the body as one zlib stream.
    std::vector<uint8_t> build(bool compressed = false) const
    {
        std::vector<uint8_t> plain = body();
        uint32_t length = declaredLength >= 0 ? uint32_t(declaredLength) : uint32_t(plain.size() + 8);
        SwfWriter w;
        w.u8(compressed ? 'C' : 'F').u8('W').u8('S').u8(version).u32(length);
        if (!compressed)
            return w.raw(plain).bytes;
        uLongf size = compressBound(uLong(plain.size()));
        std::vector<uint8_t> packed(size);
        if (compress2(packed.data(), &size, plain.data(), uLong(plain.size()), 9) != Z_OK)
            abort();
        packed.resize(size);
        return w.raw(packed).bytes;
    }
};

#endif
