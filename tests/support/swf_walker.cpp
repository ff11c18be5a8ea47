// The SWF walker of the tests: header, tag stream, one decoder per tag kind,
// display-list checks. Written from the published file format; zlib
// inflates compressed movies and bitmap data.
#include "support/swf_walker.h"

#include <zlib.h>

#include <cstdio>
#include <set>
#include <sstream>

namespace {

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
bool inflateAll(uint8_t const* data, size_t size, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream z = {};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    uint8_t chunk[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    bool ended = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return ended;
}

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

// --- Shapes ---------------------------------------------------------------

struct StyleCounts {
    int fills = 0;
    int lines = 0;
};

void readColor(Reader& r, bool alpha, int out[4])
{
    out[0] = int(r.u8());
    out[1] = int(r.u8());
    out[2] = int(r.u8());
    out[3] = alpha ? int(r.u8()) : 255;
}

int styleCount(Walker& w, TagContext& t, Reader& r, bool extended)
{
    int n = int(r.u8());
    if (n == 0xFF) {
        if (!extended)
            w.error(&t, "extended style count in a tag without it");
        n = int(r.u16());
    }
    return n;
}

// FILLSTYLEARRAY and LINESTYLEARRAY of DefineShape (shapeVersion 1),
// DefineShape2 (2) and DefineShape3 (3).
StyleCounts readStyles(Walker& w, TagContext& t, Reader& r, int shapeVersion, SwfCharacter* c)
{
    StyleCounts counts;
    bool alpha = shapeVersion >= 3;
    counts.fills = styleCount(w, t, r, shapeVersion >= 2);
    for (int i = 0; i < counts.fills && !r.overrun; ++i) {
        int type = int(r.u8());
        if (c)
            c->fillTypes.push_back(type);
        int color[4];
        switch (type) {
        case 0x00:
            readColor(r, alpha, color);
            break;
        case 0x10:
        case 0x12: {
            r.matrix();
            r.align();
            int stops = int(r.u8()) & 0x0F;
            for (int k = 0; k < stops; ++k) {
                r.u8();
                readColor(r, alpha, color);
            }
            break;
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43: {
            int id = int(r.u16());
            if (c)
                c->bitmapIds.push_back(id);
            if (id != 0 && id != 0xFFFF)
                w.needDefined(t, id, "a bitmap fill");
            r.matrix();
            break;
        }
        default:
            w.error(&t, "fill style type " + std::to_string(type));
            return counts;
        }
    }
    counts.lines = styleCount(w, t, r, shapeVersion >= 2);
    for (int i = 0; i < counts.lines && !r.overrun; ++i) {
        r.u16();
        int color[4];
        readColor(r, alpha, color);
    }
    return counts;
}

// Shape records from the index widths to the end record; the number of
// edge records. With a shape version, StateNewStyles may bring new arrays.
int readShapeRecords(Walker& w, TagContext& t, Reader& r, StyleCounts styles, int shapeVersion, bool checkStyles)
{
    r.align();
    int fillBits = int(r.ub(4));
    int lineBits = int(r.ub(4));
    int edges = 0;
    while (!r.overrun) {
        if (r.ub(1) == 0) {
            int flags = int(r.ub(5));
            if (flags == 0)
                break;
            if (flags & 0x01) {
                int n = int(r.ub(5));
                r.sb(n);
                r.sb(n);
            }
            int indices[3] = {-1, -1, -1};
            if (flags & 0x02)
                indices[0] = int(r.ub(fillBits));
            if (flags & 0x04)
                indices[1] = int(r.ub(fillBits));
            if (flags & 0x08)
                indices[2] = int(r.ub(lineBits));
            if (checkStyles) {
                for (int k = 0; k < 2; ++k) {
                    if (indices[k] > styles.fills)
                        w.error(&t, "fill index " + std::to_string(indices[k]) + " of "
                                        + std::to_string(styles.fills) + " fill styles");
                }
                if (indices[2] > styles.lines)
                    w.error(&t, "line index " + std::to_string(indices[2]) + " of "
                                    + std::to_string(styles.lines) + " line styles");
            }
            if (flags & 0x10) {
                if (shapeVersion < 2) {
                    w.error(&t, "new styles in a shape without style arrays");
                    return edges;
                }
                styles = readStyles(w, t, r, shapeVersion, nullptr);
                fillBits = int(r.ub(4));
                lineBits = int(r.ub(4));
            }
        } else {
            bool straight = r.ub(1) != 0;
            int n = int(r.ub(4)) + 2;
            if (straight) {
                if (r.ub(1)) {
                    r.sb(n);
                    r.sb(n);
                } else {
                    r.ub(1);
                    r.sb(n);
                }
            } else {
                r.sb(n);
                r.sb(n);
                r.sb(n);
                r.sb(n);
            }
            ++edges;
        }
    }
    r.align();
    return edges;
}

int shapeVersionOf(int code)
{
    return code == 2 ? 1 : code == 22 ? 2 : 3;
}

void decodeDefineShape(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.bounds = r.rect();
    int version = shapeVersionOf(t.code);
    StyleCounts styles = readStyles(w, t, r, version, &c);
    c.fillStyles = styles.fills;
    c.lineStyles = styles.lines;
    c.edges = readShapeRecords(w, t, r, styles, version, true);
}

void decodeDefineMorphShape(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.bounds = r.rect();
    c.endBounds = r.rect();
    uint32_t offset = r.u32();
    size_t afterOffset = r.pos();
    c.fillStyles = styleCount(w, t, r, true);
    int color[4];
    for (int i = 0; i < c.fillStyles && !r.overrun; ++i) {
        int type = int(r.u8());
        c.fillTypes.push_back(type);
        switch (type) {
        case 0x00:
            readColor(r, true, color);
            readColor(r, true, color);
            break;
        case 0x10:
        case 0x12: {
            r.matrix();
            r.matrix();
            int stops = int(r.u8());
            for (int k = 0; k < stops; ++k) {
                r.u8();
                readColor(r, true, color);
                r.u8();
                readColor(r, true, color);
            }
            break;
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43: {
            int id = int(r.u16());
            c.bitmapIds.push_back(id);
            if (id != 0 && id != 0xFFFF)
                w.needDefined(t, id, "a bitmap fill");
            r.matrix();
            r.matrix();
            break;
        }
        default:
            w.error(&t, "morph fill style type " + std::to_string(type));
            return;
        }
    }
    c.lineStyles = styleCount(w, t, r, true);
    for (int i = 0; i < c.lineStyles && !r.overrun; ++i) {
        r.u16();
        r.u16();
        readColor(r, true, color);
        readColor(r, true, color);
    }
    StyleCounts styles;
    styles.fills = c.fillStyles;
    styles.lines = c.lineStyles;
    c.edges = readShapeRecords(w, t, r, styles, 0, true);
    if (r.pos() != afterOffset + offset)
        w.error(&t, "end edges at " + std::to_string(r.pos() - afterOffset) + ", offset says "
                        + std::to_string(offset));
    c.endEdges = readShapeRecords(w, t, r, StyleCounts(), 0, false);
    if (c.edges != c.endEdges)
        w.error(&t, "start shape has " + std::to_string(c.edges) + " edge records, end shape "
                        + std::to_string(c.endEdges));
}

// --- Fonts and texts ------------------------------------------------------

// The glyph shapes of a font between offsets (relative to table) and end.
void readGlyphShapes(Walker& w, TagContext& t, Reader& r, size_t table, std::vector<uint32_t> const& offsets,
                     size_t end)
{
    for (size_t i = 0; i < offsets.size(); ++i) {
        size_t from = table + offsets[i];
        size_t to = i + 1 < offsets.size() ? table + offsets[i + 1] : end;
        if (r.pos() != from) {
            w.error(&t, "glyph " + std::to_string(i) + " starts at " + std::to_string(r.pos() - table)
                            + ", offset says " + std::to_string(offsets[i]));
            r.seek(from);
        }
        readShapeRecords(w, t, r, StyleCounts(), 0, false);
        if (r.pos() != to)
            w.error(&t, "glyph " + std::to_string(i) + " ends at " + std::to_string(r.pos() - table)
                            + ", the next part at " + std::to_string(to - table));
        r.seek(to);
    }
}

void decodeDefineFont(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    size_t table = r.pos();
    uint32_t first = r.u16();
    int n = int(first / 2);
    c.glyphCount = n;
    c.offsets.push_back(first);
    for (int i = 1; i < n; ++i)
        c.offsets.push_back(r.u16());
    readGlyphShapes(w, t, r, table, c.offsets, r.pos() + r.left());
}

void decodeDefineFont2(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.fontFlags = int(r.u8());
    c.language = int(r.u8());
    c.fontName = r.fixed(r.u8());
    int n = int(r.u16());
    c.glyphCount = n;
    bool wideOffsets = (c.fontFlags & 0x08) != 0;
    bool wideCodes = (c.fontFlags & 0x04) != 0;
    size_t table = r.pos();
    for (int i = 0; i < n; ++i)
        c.offsets.push_back(wideOffsets ? r.u32() : r.u16());
    uint32_t codeTable = wideOffsets ? r.u32() : r.u16();
    readGlyphShapes(w, t, r, table, c.offsets, table + codeTable);
    for (int i = 0; i < n; ++i)
        c.codes.push_back(int(wideCodes ? r.u16() : r.u8()));
    if (c.fontFlags & 0x80) {
        r.u16();
        r.u16();
        r.s16();
        for (int i = 0; i < n; ++i)
            r.s16();
        for (int i = 0; i < n; ++i)
            r.rect();
        int kerning = int(r.u16());
        for (int i = 0; i < kerning; ++i) {
            if (wideCodes) {
                r.u16();
                r.u16();
            } else {
                r.u8();
                r.u8();
            }
            r.s16();
        }
    }
}

void decodeDefineFontInfo(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    int id = int(r.u16());
    w.needDefined(t, id, "the font info");
    SwfCharacter const* font = w.m.character(id);
    std::string name = r.fixed(r.u8());
    int flags = int(r.u8());
    if (t.code == 62)
        r.u8();
    bool wide = (flags & 0x01) != 0;
    size_t count = wide ? r.left() / 2 : r.left();
    if (wide && r.left() % 2 != 0)
        w.error(&t, "odd number of bytes of wide codes");
    if (font && int(count) != font->glyphCount)
        w.error(&t, std::to_string(count) + " codes for " + std::to_string(font->glyphCount) + " glyphs");
    std::vector<int> codes;
    for (size_t i = 0; i < count; ++i)
        codes.push_back(int(wide ? r.u16() : r.u8()));
    if (font) {
        SwfCharacter& f = w.m.characters[id];
        f.fontName = name;
        f.fontFlags = flags;
        f.codes = codes;
    }
}

void decodeDefineText(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    bool alpha = t.code == 33;
    c.bounds = r.rect();
    c.matrix = r.matrix();
    c.glyphBits = int(r.u8());
    c.advanceBits = int(r.u8());
    int fontGlyphs = -1;
    while (!r.overrun) {
        int first = int(r.u8());
        if (first == 0)
            break;
        SwfTextRecord record;
        int count = first;
        if (first & 0x80) {
            record.flags = first;
            if (first & 0x70)
                w.error(&t, "reserved text style bits set");
            if (first & 0x08) {
                record.fontId = int(r.u16());
                w.needDefined(t, record.fontId, "a text record");
                SwfCharacter const* font = w.m.character(record.fontId);
                fontGlyphs = font ? font->glyphCount : -1;
                if (font && font->code != 10 && font->code != 48)
                    w.error(&t, "id " + std::to_string(record.fontId) + " is not a font");
            }
            if (first & 0x04)
                readColor(r, alpha, record.color);
            if (first & 0x01)
                record.x = r.s16();
            if (first & 0x02)
                record.y = r.s16();
            if (first & 0x08)
                record.height = int(r.u16());
            count = int(r.u8());
        }
        if (c.records.empty() && !(record.flags & 0x08))
            w.error(&t, "the first record names no font");
        if (count == 0 || count > 127)
            w.error(&t, "glyph count " + std::to_string(count));
        for (int i = 0; i < count && !r.overrun; ++i) {
            int glyph = int(r.ub(c.glyphBits));
            record.glyphs.push_back(glyph);
            record.advances.push_back(r.sb(c.advanceBits));
            if (fontGlyphs >= 0 && glyph >= fontGlyphs)
                w.error(&t, "glyph index " + std::to_string(glyph) + " of a font of " + std::to_string(fontGlyphs)
                                + " glyphs");
        }
        r.align();
        c.records.push_back(record);
    }
}

// --- Actions and buttons --------------------------------------------------

// Action records up to the end action 0 (consumed).
std::vector<SwfAction> readActions(Walker& w, TagContext& t, Reader& r)
{
    std::vector<SwfAction> actions;
    for (;;) {
        if (r.left() == 0) {
            w.error(&t, "actions without the end action");
            return actions;
        }
        SwfAction a;
        a.code = int(r.u8());
        if (a.code == 0)
            return actions;
        if (a.code >= 0x80) {
            size_t length = r.u16();
            if (length > r.left()) {
                w.error(&t, "action record passes the end");
                r.skip(r.left());
                return actions;
            }
            a.payload.assign(r.here(), r.here() + length);
            r.skip(length);
        }
        actions.push_back(a);
    }
}

void decodeDoAction(Walker& w, TagContext& t)
{
    SwfScript script;
    script.timeline = t.timeline;
    script.frame = t.frame;
    script.actions = readActions(w, t, t.r);
    w.m.scripts.push_back(script);
}

int readButtonRecords(Walker& w, TagContext& t, Reader& r, bool withColor)
{
    int records = 0;
    for (;;) {
        int flags = int(r.u8());
        if (flags == 0 || r.overrun)
            return records;
        if (flags & 0x30)
            w.error(&t, "button record with a filter list or blend mode");
        int id = int(r.u16());
        w.needDefined(t, id, "a button record");
        r.u16();
        r.matrix();
        if (withColor)
            r.cxform(true);
        r.align();
        ++records;
    }
}

void decodeDefineButton2(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.trackAsMenu = int(r.u8());
    size_t offsetField = r.pos();
    size_t offset = r.u16();
    c.buttonRecords = readButtonRecords(w, t, r, true);
    if (offset == 0) {
        if (r.left() != 0)
            w.error(&t, "bytes after the records of a button without actions");
        return;
    }
    if (r.pos() != offsetField + offset)
        w.error(&t, "conditions at " + std::to_string(r.pos() - offsetField) + ", offset says "
                        + std::to_string(offset));
    r.seek(offsetField + offset);
    for (;;) {
        size_t start = r.pos();
        size_t size = r.u16();
        c.conditions.push_back(int(r.u16()));
        readActions(w, t, r);
        ++c.condActions;
        if (size == 0)
            break;
        if (r.pos() != start + size)
            w.error(&t, "condition entry of " + std::to_string(r.pos() - start) + " bytes, its size says "
                            + std::to_string(size));
        if (r.overrun || r.left() == 0) {
            w.error(&t, "the last condition entry has a size");
            break;
        }
    }
    // Players stop at the entry whose size is 0; zero padding after it is
    // harmless and allowed.
    while (r.left() > 0) {
        if (r.u8() != 0) {
            w.error(&t, "bytes after the last condition entry");
            break;
        }
    }
}

void decodeDefineButton(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.buttonRecords = readButtonRecords(w, t, r, false);
    readActions(w, t, r);
}

// --- Bitmaps --------------------------------------------------------------

// The width and height of a JPEG's frame; false without one.
bool jpegSize(uint8_t const* p, size_t n, int& width, int& height)
{
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF)
            return false;
        int marker = p[i + 1];
        if (marker == 0xD8 || marker == 0xD9) {
            i += 2;
            continue;
        }
        size_t length = size_t(p[i + 2]) << 8 | p[i + 3];
        if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && i + 9 <= n) {
            height = p[i + 5] << 8 | p[i + 6];
            width = p[i + 7] << 8 | p[i + 8];
            return true;
        }
        if (marker == 0xDA)
            return false;
        i += 2 + length;
    }
    return false;
}

void decodeDefineBitsJPEG(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    size_t jpegLength = r.left();
    if (t.code == 35)
        jpegLength = r.u32();
    if (jpegLength > r.left()) {
        w.error(&t, "JPEG size passes the tag");
        r.skip(r.left());
        return;
    }
    uint8_t const* jpeg = r.here();
    if (jpegLength < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        w.error(&t, "the JPEG data do not start with SOI");
    else if (!jpegSize(jpeg, jpegLength, c.width, c.height))
        w.error(&t, "no frame in the JPEG data");
    r.skip(jpegLength);
    if (t.code == 35) {
        std::vector<uint8_t> plane;
        if (!inflateAll(r.here(), r.left(), plane))
            w.error(&t, "the alpha plane does not inflate");
        else if (plane.size() != size_t(c.width) * size_t(c.height))
            w.error(&t, "alpha plane of " + std::to_string(plane.size()) + " bytes for "
                            + std::to_string(c.width) + " x " + std::to_string(c.height));
        r.skip(r.left());
    }
}

void decodeDefineBitsLossless(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.bitmapFormat = int(r.u8());
    c.width = int(r.u16());
    c.height = int(r.u16());
    size_t table = 0;
    size_t entry = t.code == 36 ? 4 : 3;
    size_t row = 0;
    switch (c.bitmapFormat) {
    case 3:
        table = (size_t(r.u8()) + 1) * entry;
        row = (size_t(c.width) + 3) / 4 * 4;
        break;
    case 4:
        row = (size_t(c.width) * 2 + 3) / 4 * 4;
        break;
    case 5:
        row = size_t(c.width) * 4;
        break;
    default:
        w.error(&t, "bitmap format " + std::to_string(c.bitmapFormat));
        r.skip(r.left());
        return;
    }
    std::vector<uint8_t> pixels;
    if (!inflateAll(r.here(), r.left(), pixels))
        w.error(&t, "the pixels do not inflate");
    else if (pixels.size() != table + row * size_t(c.height))
        w.error(&t, std::to_string(pixels.size()) + " bytes of colour table and pixels, expected "
                        + std::to_string(table + row * size_t(c.height)));
    r.skip(r.left());
}

// --- Timeline tags --------------------------------------------------------

void decodeEnd(Walker&, TagContext&) {}
void decodeShowFrame(Walker&, TagContext&) {}

void decodeBackground(Walker& w, TagContext& t)
{
    w.m.background[0] = int(t.r.u8());
    w.m.background[1] = int(t.r.u8());
    w.m.background[2] = int(t.r.u8());
}

void decodeFrameLabel(Walker& w, TagContext& t)
{
    SwfLabel label;
    label.timeline = t.timeline;
    label.frame = t.frame;
    label.name = t.r.str();
    if (t.r.left() == 1)
        t.r.u8(); // the named-anchor flag
    w.m.labels.push_back(label);
}

void place(Walker& w, TagContext& t, SwfPlacement const& p)
{
    DisplayList& list = w.lists[t.timeline];
    bool occupied = list.count(p.depth) != 0;
    bool move = p.code == 26 && (p.flags & 0x01);
    bool withCharacter = p.code == 4 || (p.flags & 0x02);
    if (p.depth == 0)
        w.error(&t, "depth 0");
    if (withCharacter)
        w.needDefined(t, p.id, "a placement");
    if (!move && occupied)
        w.error(&t, "depth " + std::to_string(p.depth) + " is taken");
    if (move && !occupied)
        w.error(&t, "depth " + std::to_string(p.depth) + " moved but empty");
    if (p.ratio >= 0 && (withCharacter || occupied)) {
        SwfCharacter const* c = w.m.character(withCharacter ? p.id : list[p.depth]);
        if (c && c->code != 46)
            w.error(&t, "a ratio for a character that is not a morph");
    }
    if (withCharacter)
        list[p.depth] = p.id;
    w.m.placements.push_back(p);
}

void decodePlaceObject(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfPlacement p;
    p.timeline = t.timeline;
    p.frame = t.frame;
    p.code = t.code;
    p.id = int(r.u16());
    p.depth = int(r.u16());
    p.matrix = r.matrix();
    r.align();
    if (r.left() > 0)
        p.cx = r.cxform(false);
    place(w, t, p);
}

void decodePlaceObject2(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfPlacement p;
    p.timeline = t.timeline;
    p.frame = t.frame;
    p.code = t.code;
    p.flags = int(r.u8());
    p.depth = int(r.u16());
    if (p.flags & 0x02)
        p.id = int(r.u16());
    if (p.flags & 0x04)
        p.matrix = r.matrix();
    if (p.flags & 0x08)
        p.cx = r.cxform(true);
    if (p.flags & 0x10)
        p.ratio = int(r.u16());
    if (p.flags & 0x20)
        p.name = r.str();
    if (p.flags & 0x40)
        p.clipDepth = int(r.u16());
    if (p.flags & 0x80) {
        w.error(&t, "clip actions are not read");
        r.skip(r.left());
    }
    place(w, t, p);
}

void removeAt(Walker& w, TagContext& t, SwfRemoval const& removal)
{
    DisplayList& list = w.lists[t.timeline];
    if (!list.count(removal.depth))
        w.error(&t, "depth " + std::to_string(removal.depth) + " removed but empty");
    list.erase(removal.depth);
    w.m.removals.push_back(removal);
}

void decodeRemoveObject(Walker& w, TagContext& t)
{
    SwfRemoval removal;
    removal.timeline = t.timeline;
    removal.frame = t.frame;
    removal.id = int(t.r.u16());
    removal.depth = int(t.r.u16());
    removeAt(w, t, removal);
}

void decodeRemoveObject2(Walker& w, TagContext& t)
{
    SwfRemoval removal;
    removal.timeline = t.timeline;
    removal.frame = t.frame;
    removal.depth = int(t.r.u16());
    removeAt(w, t, removal);
}

void decodeDefineSprite(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    int id = int(r.u16());
    int frames = int(r.u16());
    // The sprite is defined once its tags are read: they may not use it.
    int shown = w.walkTags(r, id, 0, nullptr);
    SwfCharacter& c = w.define(t, id);
    c.frameCount = frames;
    c.showFrames = shown;
    if (frames != shown)
        w.error(&t, "sprite " + std::to_string(id) + " declares " + std::to_string(frames) + " frames and shows "
                        + std::to_string(shown));
}

void decodeNamedIds(Walker& w, TagContext& t)
{
    int count = int(t.r.u16());
    for (int i = 0; i < count && !t.r.overrun; ++i) {
        int id = int(t.r.u16());
        std::string name = t.r.str();
        if (id != 0)
            w.needDefined(t, id, "an exported name");
        w.m.exports.emplace_back(id, name);
    }
}

void decodeWhole(Walker&, TagContext& t)
{
    t.r.skip(t.r.left());
}

void decodeFixed(Walker& w, TagContext& t, size_t length)
{
    if (t.r.left() != length)
        w.error(&t, "body of " + std::to_string(t.r.left()) + " bytes, expected " + std::to_string(length));
    t.r.skip(t.r.left());
}

void decodeFileAttributes(Walker& w, TagContext& t)
{
    decodeFixed(w, t, 4);
}

void decodeScriptLimits(Walker& w, TagContext& t)
{
    decodeFixed(w, t, 4);
}

void decodeProductInfo(Walker& w, TagContext& t)
{
    decodeFixed(w, t, 26);
}

void decodeDefineVideoStream(Walker& w, TagContext& t)
{
    w.define(t, int(t.r.u16()));
    decodeFixed(w, t, 8);
}

void decodeDefineBinaryData(Walker& w, TagContext& t)
{
    w.define(t, int(t.r.u16()));
    if (t.r.u32() != 0)
        w.error(&t, "reserved field not 0");
    decodeWhole(w, t);
}

void decodeDefineSound(Walker& w, TagContext& t)
{
    w.define(t, int(t.r.u16()));
    t.r.u8();
    t.r.u32();
    decodeWhole(w, t);
}

// The tag kinds the walker reads. inSprite: the kind may stand in a
// sprite's timeline.
TagKind const kKinds[] = {
    {0, "End", decodeEnd, true},
    {1, "ShowFrame", decodeShowFrame, true},
    {2, "DefineShape", decodeDefineShape, false},
    {4, "PlaceObject", decodePlaceObject, true},
    {5, "RemoveObject", decodeRemoveObject, true},
    {7, "DefineButton", decodeDefineButton, false},
    {9, "SetBackgroundColor", decodeBackground, false},
    {10, "DefineFont", decodeDefineFont, false},
    {11, "DefineText", decodeDefineText, false},
    {12, "DoAction", decodeDoAction, true},
    {13, "DefineFontInfo", decodeDefineFontInfo, false},
    {14, "DefineSound", decodeDefineSound, false},
    {20, "DefineBitsLossless", decodeDefineBitsLossless, false},
    {21, "DefineBitsJPEG2", decodeDefineBitsJPEG, false},
    {22, "DefineShape2", decodeDefineShape, false},
    {26, "PlaceObject2", decodePlaceObject2, true},
    {28, "RemoveObject2", decodeRemoveObject2, true},
    {32, "DefineShape3", decodeDefineShape, false},
    {33, "DefineText2", decodeDefineText, false},
    {34, "DefineButton2", decodeDefineButton2, false},
    {35, "DefineBitsJPEG3", decodeDefineBitsJPEG, false},
    {36, "DefineBitsLossless2", decodeDefineBitsLossless, false},
    {39, "DefineSprite", decodeDefineSprite, false},
    {41, "ProductInfo", decodeProductInfo, false},
    {43, "FrameLabel", decodeFrameLabel, true},
    {46, "DefineMorphShape", decodeDefineMorphShape, false},
    {48, "DefineFont2", decodeDefineFont2, false},
    {56, "ExportAssets", decodeNamedIds, false},
    {60, "DefineVideoStream", decodeDefineVideoStream, false},
    {62, "DefineFontInfo2", decodeDefineFontInfo, false},
    {65, "ScriptLimits", decodeScriptLimits, false},
    {69, "FileAttributes", decodeFileAttributes, false},
    {76, "SymbolClass", decodeNamedIds, false},
    {87, "DefineBinaryData", decodeDefineBinaryData, false},
};

TagKind const* findKind(int code)
{
    for (TagKind const& kind : kKinds) {
        if (kind.code == code)
            return &kind;
    }
    return nullptr;
}

int Walker::walkTags(Reader& r, int timeline, size_t base, std::vector<SwfTag>* record)
{
    int frame = 0;
    bool ended = false;
    while (r.left() > 0) {
        size_t start = r.pos();
        uint32_t word = r.u16();
        int code = int(word >> 6);
        size_t length = word & 0x3F;
        bool longHeader = length == 0x3F;
        if (longHeader)
            length = r.u32();
        TagContext t = {code, timeline, frame, r};
        if (r.overrun || length > r.left()) {
            error(&t, "tag at " + std::to_string(base + start) + " runs past the end");
            r.skip(r.left());
            return frame;
        }
        uint8_t const* body = r.here();
        if (record) {
            SwfTag tag;
            tag.code = code;
            tag.offset = base + start;
            tag.longHeader = longHeader;
            tag.body.assign(body, body + length);
            record->push_back(tag);
        }
        Reader bodyReader(body, length);
        TagContext bodyContext = {code, timeline, frame, bodyReader};
        TagKind const* kind = findKind(code);
        if (!kind)
            error(&bodyContext, "unknown tag kind");
        else if (timeline != 0 && !kind->inSprite)
            error(&bodyContext, "not allowed in a sprite");
        else
            kind->decode(*this, bodyContext);
        if (kind && bodyReader.overrun)
            error(&bodyContext, "body of " + std::to_string(length) + " bytes ends early");
        else if (kind && bodyReader.left() != 0)
            error(&bodyContext, std::to_string(bodyReader.left()) + " bytes left over");
        r.skip(length);
        if (code == 1)
            ++frame;
        if (code == 0) {
            ended = true;
            break;
        }
    }
    TagContext t = {0, timeline, frame, r};
    if (!ended)
        error(&t, "no End tag");
    else if (r.left() != 0)
        error(&t, std::to_string(r.left()) + " bytes after the End tag");
    return frame;
}

} // namespace

std::string SwfMovie::report() const
{
    std::string text;
    for (std::string const& e : errors)
        text += e + "\n";
    return text;
}

int SwfMovie::countTags(int code) const
{
    int n = 0;
    for (SwfTag const& tag : tags)
        n += tag.code == code;
    return n;
}

std::vector<int> SwfMovie::tagCodes() const
{
    std::vector<int> codes;
    for (SwfTag const& tag : tags)
        codes.push_back(tag.code);
    return codes;
}

std::vector<SwfCharacter const*> SwfMovie::definitions(int code) const
{
    std::vector<SwfCharacter const*> list;
    for (auto const& entry : characters) {
        if (entry.second.code == code)
            list.push_back(&entry.second);
    }
    return list;
}

SwfCharacter const* SwfMovie::character(int id) const
{
    auto found = characters.find(id);
    return found == characters.end() ? nullptr : &found->second;
}

SwfMovie swfWalk(void const* data, size_t size, SwfWalkOptions const& options)
{
    SwfMovie movie;
    uint8_t const* p = static_cast<uint8_t const*>(data);
    if (size < 8 || !((p[0] == 'F' || p[0] == 'C') && p[1] == 'W' && p[2] == 'S')) {
        movie.errors.push_back("no FWS or CWS signature");
        return movie;
    }
    movie.compressed = p[0] == 'C';
    movie.version = p[3];
    movie.declaredLength = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    std::vector<uint8_t> file(p, p + 8);
    if (movie.compressed) {
        std::vector<uint8_t> rest;
        if (!inflateAll(p + 8, size - 8, rest))
            movie.errors.push_back("the body is not one complete zlib stream");
        file.insert(file.end(), rest.begin(), rest.end());
    } else {
        file.insert(file.end(), p + 8, p + size);
    }
    movie.fileLength = file.size();
    if (movie.declaredLength != movie.fileLength)
        movie.errors.push_back("length field " + std::to_string(movie.declaredLength) + ", real length "
                               + std::to_string(movie.fileLength));

    Reader r(file.data(), file.size());
    r.skip(8);
    movie.frameSize = r.rect();
    movie.rate = int(r.u16());
    movie.frameCount = int(r.u16());
    if (r.overrun) {
        movie.errors.push_back("the frame header is cut short");
        return movie;
    }
    Walker walker(movie, options);
    movie.showFrames = walker.walkTags(r, 0, 0, &movie.tags);
    if (options.backgroundFirst && (movie.tags.empty() || movie.tags.front().code != 9))
        movie.errors.push_back("SetBackgroundColor is not the first tag");
    return movie;
}
