// The SWF walker's decoders of definitions: shapes, morph shapes, fonts,
// texts, actions (DoAction, DoABC and DoABC2), buttons and bitmaps.
#include "support/swf_walker_internal.h"

namespace swfwalk {

// --- Shapes ---------------------------------------------------------------

struct StyleCounts {
    // Style indices in shape records count from 1, and 0 means no style, so an index equal to the
    // count is still valid: with fills = 3, indices 0 to 3 pass and 4 is an error.
    int fills = 0;
    int lines = 0;
};

// Fills all four entries of out in red, green, blue, alpha order. Without alpha only three bytes
// are consumed and the colour counts as opaque (255), so passing the wrong flag shifts everything
// read after it.
void readColor(Reader& r, bool alpha, int out[4])
{
    out[0] = int(r.u8());
    out[1] = int(r.u8());
    out[2] = int(r.u8());
    out[3] = alpha ? int(r.u8()) : 255;
}

// A count is one byte, with 0xFF announcing a 16-bit count after it: 05 gives 5, and FF 2C 01
// gives 300. Where the long form is not allowed the error is noted, but the two bytes are still
// read as a count.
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
    // With c null, as for arrays met in the middle of the shape records, fill types and bitmap ids
    // are not recorded, so the character's lists describe the first arrays only. Bitmap ids are
    // checked either way.
    StyleCounts counts;
    bool alpha = shapeVersion >= 3;
    counts.fills = styleCount(w, t, r, shapeVersion >= 2);
    // The overrun test ends the loop once the body is used up, so a wrong count such as 65535 does
    // not keep adding entries read from nothing.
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
            // The count sits in the low four bits of the byte and the high four carry gradient
            // modes, so 0x42 means two stops. Each stop is a ratio byte and a colour.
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
            // Ids 0 and 0xFFFF are recorded but exempt from the check; another id must belong to a
            // character defined earlier in the file.
            if (id != 0 && id != 0xFFFF)
                w.needDefined(t, id, "a bitmap fill");
            r.matrix();
            break;
        }
        default:
            // The length of an unknown fill cannot be told, so the rest of the arrays cannot be
            // located. The counts go back with lines still 0.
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

// The kinds of shape records, as a morph's start and end pair them.
enum RecordKind : char {
    // The values are printable letters so that a sequence of records can be kept in a std::string,
    // compared by position and quoted in an error: a move, two edges and a style change read
    // "MEES".
    kEdgeRecord = 'E',       // a straight or curved edge
    kMoveRecord = 'M',       // a style-change record with a move
    kStyleOnlyRecord = 'S',  // a style-change record without a move
};

// The area each fill style of the first style arrays encloses, square
// twips: an edge bounds the region of its fill 0 on its left (y grows
// downwards) and of its fill 1 on its right, so the region's boundary,
// summed round with the shoelace formula (a quadratic curve adds two thirds
// of its control triangle to its chord), gives its area, positive when the
// fill lies inside its outlines.
class FillAreas {
public:
    // The vector belongs to the caller and must outlive this object. A null pointer is allowed:
    // the pen is still tracked, but nothing is summed.
    explicit FillAreas(std::vector<double>* areas) : m_areas(areas) {}

    // Takes an absolute position in the shape's coordinates, while straight and curve take
    // distances from the pen. Mixing the two would distort the areas without any parse error.
    void moveTo(int64_t x, int64_t y)
    {
        m_x = x;
        m_y = y;
    }
    void styles(int fill0, int fill1)
    {
        m_fill0 = fill0;
        m_fill1 = fill1;
    }
    // Edges after new style arrays name other styles: they are not counted.
    void stop() { m_areas = nullptr; }

    void straight(int64_t dx, int64_t dy) { add(m_x + dx, m_y + dy, false, 0, 0); }
    // The control point is relative to the pen and the anchor relative to the control point, as in
    // the file. With the pen at (10, 0), curve(5, 0, 0, 5) has its control point at (15, 0) and
    // ends at (15, 5).
    void curve(int64_t cx, int64_t cy, int64_t ax, int64_t ay)
    {
        add(m_x + cx + ax, m_y + cy + ay, true, m_x + cx, m_y + cy);
    }

private:
    // Each edge adds its cross product about the origin. A single term means nothing by itself;
    // the sum is an area only once the outlines are closed, and then it does not depend on where
    // the shape lies.
    void add(int64_t x, int64_t y, bool curved, int64_t cx, int64_t cy)
    {
        double x0 = double(m_x), y0 = double(m_y), x1 = double(x), y1 = double(y);
        double twice = x0 * y1 - x1 * y0;
        if (curved) {
            double qx = double(cx), qy = double(cy);
            // This is the chord's term plus two thirds of the control triangle, multiplied out.
            // From (0, 0) with control (10, 0) to (10, 10) the terms are 0, 200 and 0, so twice is
            // 66.7 and the area 33.3, two thirds of the triangle's 50.
            twice = (2.0 * (x0 * qy - qx * y0) + 2.0 * (qx * y1 - x1 * qy) + twice) / 3.0;
        }
        if (m_areas) {
            // The shoelace sum runs negative round a region on the left.
            credit(m_fill0, -twice / 2.0);
            // Example: the square (0, 0), (10, 0), (10, 10), (0, 10) gives 0 + 100 + 100 + 0 =
            // 200, so its fill 1 gains 100 and its fill 0 loses 100. An edge with the same fill on
            // both sides cancels out, and a hole subtracts from its fill's area.
            credit(m_fill1, twice / 2.0);
        }
        m_x = x;
        m_y = y;
    }
    void credit(int fill, double area)
    {
        // Index 0 means no fill on that side. Other indices are stored one lower, and entries
        // skipped when the vector grows stay 0.0, which checkFillSides accepts.
        if (fill < 1)
            return;
        if (m_areas->size() < size_t(fill))
            m_areas->resize(size_t(fill), 0.0);
        (*m_areas)[size_t(fill) - 1] += area;
    }

    std::vector<double>* m_areas;
    int64_t m_x = 0;
    int64_t m_y = 0;
    int m_fill0 = 0;
    int m_fill1 = 0;
};

// The fill 0 and fill 1 indices in force at one edge record.
struct EdgeFills {
    // One entry is kept per edge record, in file order, so that edge i of a morph's end shape can
    // look up the fills of edge i of its start.
    int fill0;
    int fill1;
};

// Shape records from the index widths to the end record; the number of
// edge records. With a shape version, StateNewStyles may bring new arrays.
// With fillAreas, the area each fill style encloses (FillAreas). With
// edgeFills, the fills of each edge are listed there, or, when
// fillsGiven (a morph's end shape, whose records carry no styles), taken
// from there edge by edge. kinds, when given, receives the kind of every
// record before the end; newStyles, when given, counts the records with
// new style arrays.
int readShapeRecords(Walker& w, TagContext& t, Reader& r, StyleCounts styles, int shapeVersion, bool checkStyles,
                     std::vector<double>* fillAreas = nullptr, std::vector<EdgeFills>* edgeFills = nullptr,
                     bool fillsGiven = false, std::string* kinds = nullptr, int* newStyles = nullptr)
{
    // The records start on a byte boundary, with two 4-bit fields giving the width of fill and
    // line indices. A width of 0 is normal for a shape without styles; its indices then take no
    // bits.
    r.align();
    int fillBits = int(r.ub(4));
    int lineBits = int(r.ub(4));
    int edges = 0;
    FillAreas areas(fillAreas);
    // A style-change record names only what it changes, so both fills carry over from record to
    // record. A record that sets just fill 1 leaves fill 0 in force for the edges after it.
    int fill0 = 0;
    int fill1 = 0;
    while (!r.overrun) {
        if (r.ub(1) == 0) {
            int flags = int(r.ub(5));
            // A record whose type bit and five flags are all 0 is the end record. It is not added
            // to kinds.
            if (flags == 0)
                break;
            if (kinds)
                kinds->push_back(flags & 0x01 ? kMoveRecord : kStyleOnlyRecord);
            if (flags & 0x01) {
                int n = int(r.ub(5));
                // One width serves both coordinates, and they are absolute within the shape, not
                // relative to the pen.
                int64_t x = r.sb(n);
                int64_t y = r.sb(n);
                areas.moveTo(x, y);
            }
            // The value -1 marks an index that the record does not give. It is never larger than a
            // count, so the checks below pass over it.
            int indices[3] = {-1, -1, -1};
            if (flags & 0x02)
                indices[0] = fill0 = int(r.ub(fillBits));
            if (flags & 0x04)
                indices[1] = fill1 = int(r.ub(fillBits));
            if (flags & 0x08)
                indices[2] = int(r.ub(lineBits));
            areas.styles(fill0, fill1);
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
                // Morphs and glyphs call with version 0 and DefineShape with 1, and none of them
                // may bring new arrays. Reading stops here because what follows cannot be read as
                // shape records.
                if (shapeVersion < 2) {
                    w.error(&t, "new styles in a shape without style arrays");
                    return edges;
                }
                styles = readStyles(w, t, r, shapeVersion, nullptr);
                if (newStyles)
                    ++*newStyles;
                // New arrays come with their own index widths. Later indices must be read with
                // these, or every following record would be misread.
                fillBits = int(r.ub(4));
                lineBits = int(r.ub(4));
                areas.stop();
            }
        } else {
            // Must happen before the edge is added, because the area goes to the fills set at that
            // moment. The number of edges so far is the index into the list; edges beyond its end
            // keep the fills last set.
            if (edgeFills && fillsGiven && size_t(edges) < edgeFills->size())
                areas.styles((*edgeFills)[size_t(edges)].fill0, (*edgeFills)[size_t(edges)].fill1);
            else if (edgeFills && !fillsGiven)
                edgeFills->push_back(EdgeFills{fill0, fill1});
            bool straight = r.ub(1) != 0;
            // The field stores the width less two: 0 means 2-bit values and 15 means 17-bit ones.
            // The same width serves every distance of the edge.
            int n = int(r.ub(4)) + 2;
            if (straight) {
                // The first bit set means both distances follow. Otherwise a second bit tells a
                // vertical line (1) from a horizontal one (0), and only the distance that is not
                // zero is stored.
                if (r.ub(1)) {
                    int64_t dx = r.sb(n);
                    int64_t dy = r.sb(n);
                    areas.straight(dx, dy);
                } else if (r.ub(1)) {
                    areas.straight(0, r.sb(n));
                } else {
                    areas.straight(r.sb(n), 0);
                }
            } else {
                int64_t cx = r.sb(n);
                int64_t cy = r.sb(n);
                int64_t ax = r.sb(n);
                int64_t ay = r.sb(n);
                areas.curve(cx, cy, ax, ay);
            }
            if (kinds)
                kinds->push_back(kEdgeRecord);
            ++edges;
        }
    }
    // Leaves the reader on a byte boundary, which the callers need: they compare r.pos() with byte
    // offsets right after this.
    r.align();
    return edges;
}

// A fill whose outlines enclose a negative area lies outside them: a
// player that honours fill sides paints the outside of the outline, or
// nothing, where the shape means its inside.
void checkFillSides(Walker& w, TagContext& t, std::vector<double> const& areas, char const* where)
{
    for (size_t i = 0; i < areas.size(); ++i) {
        // The margin of half a square twip absorbs rounding from the thirds in curve terms, so a
        // fill with an area of about zero is not reported.
        if (areas[i] < -0.5)
            w.error(&t, "fill " + std::to_string(i + 1) + " lies outside its outlines" + where + " (area "
                            + std::to_string(areas[i]) + " square twips)");
    }
}

int shapeVersionOf(int code)
{
    // Only 2 and 22 are told apart; any other code counts as version 3, with alpha in its colours.
    // A further shape tag sent to decodeDefineShape would therefore need its own case here.
    return code == 2 ? 1 : code == 22 ? 2 : 3;
}

// The steps follow the order of the body: bounds, style arrays, then records, which need the
// counts just read to check their indices. The fill areas are judged last, since they are complete
// only after the end record.
void decodeDefineShape(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.bounds = r.rect();
    int version = shapeVersionOf(t.code);
    StyleCounts styles = readStyles(w, t, r, version, &c);
    c.fillStyles = styles.fills;
    c.lineStyles = styles.lines;
    c.edges = readShapeRecords(w, t, r, styles, version, true, &c.fillAreas, nullptr, false, nullptr, &c.styleLayers);
    checkFillSides(w, t, c.fillAreas, "");
}

// A player reads a morph's start and end records side by side: record i of
// the end is taken for record i of the start. Edges pair with edges and
// style-change records with style-change records, and where the start's
// record moves the pen the end's moves it too; a record missing on one side
// shifts every later pair.
void checkMorphPairs(Walker& w, TagContext& t, std::string const& start, std::string const& end)
{
    if (start.size() != end.size()) {
        w.error(&t, "start shape has " + std::to_string(start.size()) + " records, end shape "
                        + std::to_string(end.size()));
    }
    // After a difference in length the common part is still compared, so the report can also say
    // where the two sequences part.
    size_t n = start.size() < end.size() ? start.size() : end.size();
    for (size_t i = 0; i < n; ++i) {
        bool startEdge = start[i] == kEdgeRecord;
        bool endEdge = end[i] == kEdgeRecord;
        // The rule is not symmetric. Start 'M' with end 'S' is an error, while start 'S' with end
        // 'M' passes.
        if (startEdge == endEdge && (start[i] != kMoveRecord || end[i] == kMoveRecord))
            continue;
        w.error(&t, "record " + std::to_string(i) + " of the start (" + std::string(1, start[i])
                        + ") does not pair with the end's (" + std::string(1, end[i]) + ")");
        // Only the first mismatch is reported, since one missing record makes the later pairs
        // disagree as well.
        return;
    }
}

void decodeDefineMorphShape(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.bounds = r.rect();
    c.endBounds = r.rect();
    uint32_t offset = r.u32();
    // The offset counts from the byte after its own field to the first byte of the end shape. With
    // afterOffset at 40 and an offset of 100, the start's records must finish at 140.
    size_t afterOffset = r.pos();
    c.fillStyles = styleCount(w, t, r, true);
    int color[4];
    for (int i = 0; i < c.fillStyles && !r.overrun; ++i) {
        int type = int(r.u8());
        c.fillTypes.push_back(type);
        switch (type) {
        case 0x00:
            // Morph styles hold each value twice, the start's and then the end's: here two
            // colours, below two matrices, and for each gradient stop two pairs of ratio and
            // colour. Colours carry alpha throughout.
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
    std::string startKinds;
    std::string endKinds;
    std::vector<EdgeFills> startFills;
    // The start shape is read first because it fills startFills, which the end shape needs for its
    // areas. Version 0 makes new style arrays an error.
    c.edges = readShapeRecords(w, t, r, styles, 0, true, &c.fillAreas, &startFills, false, &startKinds);
    checkFillSides(w, t, c.fillAreas, "");
    if (r.pos() != afterOffset + offset)
        w.error(&t, "end edges at " + std::to_string(r.pos() - afterOffset) + ", offset says "
                        + std::to_string(offset));
    // Reading goes on from where the start shape really ended, even if the offset disagrees. Style
    // indices are not checked, and the fills come from startFills edge by edge.
    c.endEdges = readShapeRecords(w, t, r, StyleCounts(), 0, false, &c.endFillAreas, &startFills, true, &endKinds);
    checkFillSides(w, t, c.endFillAreas, " in the end shape");
    if (c.edges != c.endEdges)
        w.error(&t, "start shape has " + std::to_string(c.edges) + " edge records, end shape "
                        + std::to_string(c.endEdges));
    checkMorphPairs(w, t, startKinds, endKinds);
}

// --- Fonts and texts ------------------------------------------------------

// The glyph shapes of a font between offsets (relative to table) and end.
void readGlyphShapes(Walker& w, TagContext& t, Reader& r, size_t table, std::vector<uint32_t> const& offsets,
                     size_t end)
{
    // A glyph must end exactly where the next one starts, or at end for the last. Glyph records
    // may carry indices but have no style arrays, so style checks are off.
    for (size_t i = 0; i < offsets.size(); ++i) {
        size_t from = table + offsets[i];
        size_t to = i + 1 < offsets.size() ? table + offsets[i + 1] : end;
        if (r.pos() != from) {
            w.error(&t, "glyph " + std::to_string(i) + " starts at " + std::to_string(r.pos() - table)
                            + ", offset says " + std::to_string(offsets[i]));
            // Moving to the stated place after an error, here and at the end of the pass, keeps
            // one wrong glyph from causing errors in all those after it.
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
    // The tag stores no glyph count. The first glyph follows the table of 16-bit offsets directly,
    // so the first offset is also the table's size: 6 means three glyphs, with two more offsets to
    // read.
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
    // One more entry follows the glyph offsets, with the same width and base. It says where the
    // code table starts, which is also where the last glyph must end.
    uint32_t codeTable = wideOffsets ? r.u32() : r.u16();
    readGlyphShapes(w, t, r, table, c.offsets, table + codeTable);
    for (int i = 0; i < n; ++i)
        c.codes.push_back(int(wideCodes ? r.u16() : r.u8()));
    // The layout part follows the codes: three 16-bit metrics, an advance and then a bounds
    // rectangle per glyph, and the kerning pairs. The values are not kept; they are read so that a
    // wrong size shows up as missing or leftover bytes.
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
            // The two character codes of a kerning pair are as wide as those of the code table;
            // the adjustment after them is 16 bits in both cases.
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

// This tag defines no id of its own. It completes a font defined earlier, so the results go into
// that font's entry.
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
    // The number of codes is not stored but follows from the bytes left: 12 bytes are 6 wide codes
    // or 12 narrow ones. It has to match the glyph count of the font.
    size_t count = wide ? r.left() / 2 : r.left();
    if (wide && r.left() % 2 != 0)
        w.error(&t, "odd number of bytes of wide codes");
    if (font && int(count) != font->glyphCount)
        w.error(&t, std::to_string(count) + " codes for " + std::to_string(font->glyphCount) + " glyphs");
    std::vector<int> codes;
    for (size_t i = 0; i < count; ++i)
        codes.push_back(int(wide ? r.u16() : r.u8()));
    // Indexing the map would create an entry for a missing id, so it is done only once the font is
    // known to exist. The values replace whatever the font held before.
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
    // Holds across records, since a record without a font goes on using the one before. The value
    // -1 means the font is unknown, and glyph indices are then not checked.
    int fontGlyphs = -1;
    while (!r.overrun) {
        int first = int(r.u8());
        if (first == 0)
            break;
        SwfTextRecord record;
        // A first byte with the top bit set is a style part, and the glyph count follows the style
        // fields. Without that bit the byte is itself the count, so 0x05 means five glyphs in the
        // style in force.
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
            // The fields come in a fixed order that is not that of the flag bits: font, colour, x,
            // y, height. The height comes last although it shares bit 0x08 with the font id.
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
            // Index and advance are packed bit fields with the widths given once at the head of
            // the tag. The next record starts on a byte boundary, hence the align after the loop.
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
        // Running out of bytes before the end action is an error, but the actions read so far are
        // returned, so a caller can get an incomplete list.
        if (r.left() == 0) {
            w.error(&t, "actions without the end action");
            return actions;
        }
        SwfAction a;
        a.code = int(r.u8());
        if (a.code == 0)
            return actions;
        // Codes from 0x80 up carry a 16-bit length and a payload; lower ones are a single byte.
        // The length is tested before the copy, which would otherwise read past the body.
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

void decodeDoABC(Walker& w, TagContext& t)
{
    SwfABC abc;
    abc.timeline = t.timeline;
    abc.frame = t.frame;
    abc.code = t.code;
    if (t.code == 82) {
        abc.flags = t.r.u32();
        abc.name = t.r.str();
        if (t.r.overrun)
            return; // the name has no 0: reported as a body that ends early
    }
    // The file has no length field: it takes all bytes left in the body.
    abc.file.assign(t.r.here(), t.r.here() + t.r.left());
    t.r.skip(t.r.left());
    // Minor version, then major version, 16 bits each.
    if (abc.file.size() < 4 || (abc.file[2] | abc.file[3] << 8) != 46)
        w.error(&t, "no ABC file of major version 46");
    w.m.abcFiles.push_back(abc);
}

int readButtonRecords(Walker& w, TagContext& t, Reader& r, bool withColor, SwfCharacter& c)
{
    int records = 0;
    for (;;) {
        int flags = int(r.u8());
        // A flags byte of 0 closes the list. The overrun test ends the loop when the body runs out
        // before that byte.
        if (flags == 0 || r.overrun)
            return records;
        if (flags & 0x30)
            w.error(&t, "button record with a filter list or blend mode");
        int id = int(r.u16());
        w.needDefined(t, id, "a button record");
        int depth = int(r.u16());
        // The four lists grow together, so entry i of each describes the same button record.
        c.buttonStates.push_back(flags & 0x0F);
        c.buttonDepths.push_back(depth);
        c.buttonIds.push_back(id);
        c.buttonMatrices.push_back(r.matrix());
        if (withColor)
            r.cxform(true);
        // Matrices and colour transforms are bit-packed, but the next record's flags start on a
        // whole byte.
        r.align();
        ++records;
    }
}

void decodeDefineButton2(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.trackAsMenu = int(r.u8());
    // The offset counts from the start of its own field, so its position is taken before it is
    // read. With the field at 3 and an offset of 20, the conditions start at 23.
    size_t offsetField = r.pos();
    size_t offset = r.u16();
    c.buttonRecords = readButtonRecords(w, t, r, true, c);
    // An offset of 0 means there are no conditions, and the records must then end the body.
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
        // An entry's size includes its own two bytes, so start is taken before reading it. An
        // entry with only the end action takes 2 + 2 + 1 = 5 bytes.
        size_t start = r.pos();
        size_t size = r.u16();
        c.conditions.push_back(int(r.u16()));
        c.conditionActions.push_back(readActions(w, t, r));
        ++c.condActions;
        if (size == 0)
            break;
        if (r.pos() != start + size)
            w.error(&t, "condition entry of " + std::to_string(r.pos() - start) + " bytes, its size says "
                            + std::to_string(size));
        // Only the last entry has size 0, so the body must not end after an entry with a size.
        // Without this stop the loop would go on reading entries past the end.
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
    c.buttonRecords = readButtonRecords(w, t, r, false, c);
    // The actions are read to check their form and to reach the end of the body; unlike those of
    // decodeDefineButton2 they are not kept.
    readActions(w, t, r);
}

// --- Bitmaps --------------------------------------------------------------

// The width and height of a JPEG's frame; false without one.
bool jpegSize(uint8_t const* p, size_t n, int& width, int& height)
{
    // Starts after the two SOI bytes, which the callers check, and goes from segment to segment
    // without decoding image data. width and height are left alone when it returns false.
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
            // After the marker and length come one byte of precision, then height and width, each
            // 16 bits with the high byte first. The bytes 00 64 00 C8 mean a height of 100 and a
            // width of 200.
            height = p[i + 5] << 8 | p[i + 6];
            width = p[i + 7] << 8 | p[i + 8];
            return true;
        }
        // Compressed image data begin after this marker, and they cannot be walked as segments.
        if (marker == 0xDA)
            return false;
        // The stored length counts its own two bytes but not the marker's, hence the extra 2. Even
        // a length of 0 moves on, so the loop ends.
        i += 2 + length;
    }
    return false;
}

void decodeDefineBitsJPEG(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    size_t jpegLength = r.left();
    // Tag 35 gives the JPEG's length because an alpha plane follows it; in the other tags the JPEG
    // takes the rest of the body.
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

// JPEGTables: a datastream of tables only, opening with SOI (or with the
// EOI, SOI pair older writers put first).
void decodeJPEGTables(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    uint8_t const* p = r.here();
    size_t n = r.left();
    if (n < 4 || p[0] != 0xFF || (p[1] != 0xD8 && p[1] != 0xD9))
        w.error(&t, "the tables do not start with SOI");
    r.skip(n);
}

// DefineBits: an image datastream that uses the JPEGTables tables.
void decodeDefineBits(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    if (w.m.countTags(8) == 0)
        w.error(&t, "no JPEGTables before it");
    uint8_t const* jpeg = r.here();
    size_t n = r.left();
    if (n < 4 || jpeg[0] != 0xFF || (jpeg[1] != 0xD8 && jpeg[1] != 0xD9))
        w.error(&t, "the JPEG data do not start with SOI");
    else if (!jpegSize(jpeg, n, c.width, c.height))
        w.error(&t, "no frame in the JPEG data");
    r.skip(n);
}

// DefineButtonCxform: a colour transform without alpha for a button.
void decodeDefineButtonCxform(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    int id = int(r.u16());
    w.needDefined(t, id, "the button colour transform");
    SwfCharacter const* button = w.m.character(id);
    if (button && button->code != 7 && button->code != 34)
        w.error(&t, "id " + std::to_string(id) + " is not a button");
    r.cxform(false);
    r.align();
}

void decodeDefineBitsLossless(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfCharacter& c = w.define(t, int(r.u16()));
    c.bitmapFormat = int(r.u8());
    c.width = int(r.u16());
    c.height = int(r.u16());
    size_t table = 0;
    // A colour table entry has three bytes, or four with alpha in tag 36.
    size_t entry = t.code == 36 ? 4 : 3;
    size_t row = 0;
    switch (c.bitmapFormat) {
    case 3:
        // The byte holds the number of colours less one, so 255 means 256 entries. It lies outside
        // the compressed data, while the table itself is inflated together with the pixels.
        table = (size_t(r.u8()) + 1) * entry;
        // Rows are padded to a multiple of four bytes: a width of 5 takes 8 bytes here, and a
        // width of 3 at two bytes per pixel takes 8 as well. Format 5 needs no padding, with four
        // bytes to each pixel.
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

} // namespace swfwalk
