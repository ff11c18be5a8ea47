// The SWF walker's internals, shared by its two sources: the reader of bit
// and byte fields, the walker's state and the decoders of the tag kinds
// (swf_walker.cpp: file, tag stream, timeline tags and the table of kinds;
// swf_walker_definitions.cpp: shapes, morphs, fonts, texts, actions,
// buttons, bitmaps).
#ifndef KLV_TESTS_SUPPORT_SWF_WALKER_INTERNAL_H
#define KLV_TESTS_SUPPORT_SWF_WALKER_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/swf_walker.h"

namespace swfwalk {

// Reads a byte range: bit fields from the most significant bit down, byte
// fields (which align first) little-endian. Reading past the end yields
// zeros and sets overrun.
class Reader {
public:
    Reader(uint8_t const* data, size_t size) : m_data(data), m_size(size) {}

    bool overrun = false;

    uint32_t ub(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            size_t byte = m_bit / 8;
            uint32_t bit = 0;
            if (byte < m_size)
                bit = (m_data[byte] >> (7 - m_bit % 8)) & 1u;
            else
                overrun = true;
            v = (v << 1) | bit;
            ++m_bit;
        }
        return v;
    }
    int32_t sb(int n)
    {
        uint32_t v = ub(n);
        if (n > 0 && n < 32 && ((v >> (n - 1)) & 1u))
            v |= ~((1u << n) - 1);
        return int32_t(v);
    }
    void align() { m_bit = (m_bit + 7) / 8 * 8; }
    uint32_t u8()
    {
        align();
        return ub(8);
    }
    uint32_t u16()
    {
        uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    int32_t s16() { return int16_t(uint16_t(u16())); }
    uint32_t u32()
    {
        uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    // A NUL-terminated string (the NUL consumed).
    std::string str()
    {
        align();
        std::string s;
        for (;;) {
            if (pos() >= m_size) {
                overrun = true;
                return s;
            }
            uint8_t c = uint8_t(u8());
            if (c == 0)
                return s;
            s.push_back(char(c));
        }
    }
    std::string fixed(size_t n)
    {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s.push_back(char(u8()));
        return s;
    }
    void skip(size_t n)
    {
        align();
        if (n > left()) {
            overrun = true;
            m_bit = m_size * 8;
            return;
        }
        m_bit += n * 8;
    }
    uint8_t peek() const
    {
        size_t p = (m_bit + 7) / 8;
        return p < m_size ? m_data[p] : 0;
    }
    // Byte position after alignment.
    size_t pos() const { return (m_bit + 7) / 8; }
    size_t left() const { return pos() < m_size ? m_size - pos() : 0; }
    uint8_t const* here() const { return m_data + (pos() < m_size ? pos() : m_size); }
    void seek(size_t byte) { m_bit = byte * 8; }

    SwfRect rect()
    {
        align();
        SwfRect r;
        int n = int(ub(5));
        r.xmin = sb(n);
        r.xmax = sb(n);
        r.ymin = sb(n);
        r.ymax = sb(n);
        return r;
    }
    SwfMatrix matrix()
    {
        align();
        SwfMatrix m;
        if (ub(1)) {
            int n = int(ub(5));
            m.scaleX = sb(n);
            m.scaleY = sb(n);
        }
        if (ub(1)) {
            int n = int(ub(5));
            m.rotateSkew0 = sb(n);
            m.rotateSkew1 = sb(n);
        }
        int n = int(ub(5));
        m.translateX = sb(n);
        m.translateY = sb(n);
        return m;
    }
    SwfColorTransform cxform(bool withAlpha)
    {
        align();
        SwfColorTransform cx;
        cx.hasAdd = ub(1) != 0;
        cx.hasMult = ub(1) != 0;
        int n = int(ub(4));
        int terms = withAlpha ? 4 : 3;
        if (cx.hasMult) {
            for (int i = 0; i < terms; ++i)
                cx.mult[i] = sb(n);
        }
        if (cx.hasAdd) {
            for (int i = 0; i < terms; ++i)
                cx.add[i] = sb(n);
        }
        return cx;
    }

private:
    uint8_t const* m_data;
    size_t m_size;
    size_t m_bit = 0;
};

// Inflates a whole zlib stream; false unless it ends exactly at the end of
// the input.
bool inflateAll(uint8_t const* data, size_t size, std::vector<uint8_t>& out);

class Walker;

// The state of one tag being decoded.
struct TagContext {
    int code;
    int timeline; // 0 for the movie, else the sprite's id
    int frame;
    Reader& r;
};

typedef void (*Decoder)(Walker& w, TagContext& t);

struct TagKind {
    int code;
    char const* name;
    Decoder decode;
    bool inSprite; // allowed inside DefineSprite
};

TagKind const* findKind(int code);

// One timeline's display list: depth -> character id.
typedef std::map<int, int> DisplayList;

class Walker {
public:
    Walker(SwfMovie& movie, SwfWalkOptions const& options) : m(movie), o(options) {}

    SwfMovie& m;
    SwfWalkOptions const& o;
    std::map<int, DisplayList> lists; // by timeline
    std::map<int, int> spriteShowFrames;

    void error(TagContext const* t, std::string const& text)
    {
        std::ostringstream s;
        if (t) {
            TagKind const* kind = findKind(t->code);
            s << (kind ? kind->name : "tag") << " (" << t->code << ")";
            if (t->timeline)
                s << " in sprite " << t->timeline;
            s << ", frame " << t->frame << ": ";
        }
        s << text;
        m.errors.push_back(s.str());
    }

    bool defined(int id) const { return m.characters.count(id) != 0; }

    SwfCharacter& define(TagContext& t, int id)
    {
        if (id == 0)
            error(&t, "character id 0");
        if (defined(id))
            error(&t, "id " + std::to_string(id) + " defined twice");
        SwfCharacter& c = m.characters[id];
        c = SwfCharacter();
        c.id = id;
        c.code = t.code;
        return c;
    }

    void needDefined(TagContext& t, int id, char const* what)
    {
        if (!defined(id))
            error(&t, std::string(what) + " names id " + std::to_string(id) + ", not defined before");
    }

    // Walks tags from r until End; returns the number of ShowFrames.
    int walkTags(Reader& r, int timeline, size_t base, std::vector<SwfTag>* record);
};

// Definitions (swf_walker_definitions.cpp).
void decodeDefineShape(Walker& w, TagContext& t);
void decodeDefineMorphShape(Walker& w, TagContext& t);
void decodeDefineFont(Walker& w, TagContext& t);
void decodeDefineFont2(Walker& w, TagContext& t);
void decodeDefineFontInfo(Walker& w, TagContext& t);
void decodeDefineText(Walker& w, TagContext& t);
void decodeDoAction(Walker& w, TagContext& t);
void decodeDoABC(Walker& w, TagContext& t);
void decodeDefineButton2(Walker& w, TagContext& t);
void decodeDefineButton(Walker& w, TagContext& t);
void decodeDefineBitsJPEG(Walker& w, TagContext& t);
void decodeDefineBitsLossless(Walker& w, TagContext& t);
void decodeJPEGTables(Walker& w, TagContext& t);
void decodeDefineBits(Walker& w, TagContext& t);
void decodeDefineButtonCxform(Walker& w, TagContext& t);

} // namespace swfwalk

#endif
