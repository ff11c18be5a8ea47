/*
 * Checks the bytes that a shape compiles to by reading them back with a small reader of its own.
 * The usual path is compiled(), which compiles the shape and hands the bytes to decode(); replay()
 * then turns the records into absolute edges, which are compared with those edgesOf() takes from
 * the shape. Some tests compare exact bytes or single records instead. The reader has to be told
 * whether style arrays are present and whether colours carry alpha, because the bytes don't say.
 * Compiled bytes are kept until the shape is marked dirty, so tests that edit a shape directly
 * raise that flag themselves.
 */
#include "scene/shape.h"

#include "support/swf_bits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// One shape record as a movie reader sees it.
struct Record {
    enum Kind { kStyle, kStraight, kCurve, kEnd } kind;
    // The names run from the high bit down: 16 new styles, 8 line, 4 fill1, 2 fill0, 1 move. A
    // value of 0x0B therefore means line, fill0 and move.
    unsigned flags = 0; // style change: new styles, line, fill1, fill0, move
    int moveBits = 0;
    int64_t moveX = 0, moveY = 0;
    int fill0 = 0, fill1 = 0, line = 0;
    int bits = 0; // edge field width
    bool general = false, vertical = false;
    int64_t dx = 0, dy = 0;             // straight
    int64_t cdx = 0, cdy = 0, adx = 0, ady = 0; // curve
};

// Which members are filled depends on type; the others keep their defaults. bitmapId starts at -1
// so that an id of 0 that was really read can be told from no bitmap at all. A stop holds its
// position byte first, then three or four colour bytes.
struct FillStyleRead {
    int type;
    Bytes color;          // solid
    int gradientCount = 0; // gradients
    std::vector<Bytes> stops;
    int bitmapId = -1;
};

// What decode() found. When a shape has layers, the style arrays and index widths are those read
// last, while records collects the records of all layers in order.
struct Decoded {
    std::vector<FillStyleRead> fills;
    std::vector<std::pair<int, Bytes>> lines;
    int fillBits = 0, lineBits = 0;
    int layers = 0; // style-change records with new style arrays
    std::vector<Record> records;
    bool complete = false; // read exactly to the end of the bytes
};

// Moves the reader past a matrix without keeping its values. Scale and rotation are each preceded
// by a flag and may be missing; the translation is there in any case, though its field width may
// be 0. A wrong length here would misread everything that follows.
void skipMatrix(SwfBitReader& r)
{
    r.align();
    if (r.ubits(1)) {
        int w = int(r.ubits(5));
        r.ubits(2 * w);
    }
    if (r.ubits(1)) {
        int w = int(r.ubits(5));
        r.ubits(2 * w);
    }
    int w = int(r.ubits(5));
    r.ubits(w);
    r.ubits(w);
}

// Reads red, green, blue and, if alpha is set, a fourth byte. The flag must match the one the
// shape was compiled with, or all later fields shift by a byte per colour.
Bytes color(SwfBitReader& r, bool alpha)
{
    Bytes c;
    for (int i = 0; i < (alpha ? 4 : 3); ++i)
        c.push_back(static_cast<unsigned char>(r.u8()));
    return c;
}

// A count below 255 is one byte; the byte 0xFF announces a 16-bit count instead. So 254 is read
// from FE, but 255 itself needs the long form FF FF 00.
int styleCount(SwfBitReader& r)
{
    int n = int(r.u8());
    return n == 0xFF ? int(r.u16()) : n;
}

// The fill and line style arrays, kept in d (a new layer's replace those
// before).
void readStyleArrays(SwfBitReader& r, bool alpha, Decoded& d)
{
    d.fills.clear();
    d.lines.clear();
    int fills = styleCount(r);
    for (int i = 0; i < fills; ++i) {
        FillStyleRead f;
        f.type = int(r.u8());
        // A type other than solid, gradient or bitmap falls through all the branches and takes no
        // further bytes, as the test with type 3 relies on.
        if (f.type == 0) {
            f.color = color(r, alpha);
        } else if (f.type == 16 || f.type == 18) {
            skipMatrix(r);
            f.gradientCount = int(r.u8());
            for (int k = 0; k < f.gradientCount; ++k) {
                // The position comes before the colour, so an opaque stop takes four bytes and a
                // translucent one five.
                Bytes stop{static_cast<unsigned char>(r.u8())};
                Bytes c = color(r, alpha);
                stop.insert(stop.end(), c.begin(), c.end());
                f.stops.push_back(stop);
            }
        } else if (f.type == 64 || f.type == 65) {
            f.bitmapId = int(r.u16());
            skipMatrix(r);
        }
        d.fills.push_back(f);
    }
    int lines = styleCount(r);
    for (int i = 0; i < lines; ++i) {
        int width = int(r.u16());
        d.lines.push_back({width, color(r, alpha)});
    }
}

// Reads a whole record stream. withStyles and alpha must be the values the shape was compiled
// with; a mismatch shows up as complete being false or as odd records.
Decoded decode(Bytes const& bytes, bool withStyles, bool alpha)
{
    SwfBitReader r(bytes);
    Decoded d;
    if (withStyles)
        readStyleArrays(r, alpha, d);
    // The two index widths share one byte, four bits each, and start on a byte border. From there
    // on the records are packed bit by bit.
    r.align();
    d.fillBits = int(r.ubits(4));
    d.lineBits = int(r.ubits(4));
    // Two bounds keep a broken stream from looping for ever: the reader running out of bytes, and
    // the guard on the number of records.
    for (int guard = 0; guard < 1000000 && !r.overrun; ++guard) {
        Record rec;
        // A leading 0 bit marks a style change or the end, a leading 1 bit an edge. The end record
        // is a style change without flags, six 0 bits in all.
        if (r.ubits(1) == 0) {
            rec.flags = r.ubits(5);
            if (rec.flags == 0) {
                rec.kind = Record::kEnd;
                d.records.push_back(rec);
                break;
            }
            rec.kind = Record::kStyle;
            // The fields follow in this fixed order: move, fill0, fill1, line, new styles. The
            // move goes to an absolute position, unlike the edges, whose fields are relative to
            // the current point.
            if (rec.flags & 1) {
                rec.moveBits = int(r.ubits(5));
                rec.moveX = r.sbits(rec.moveBits);
                rec.moveY = r.sbits(rec.moveBits);
            }
            if (rec.flags & 2)
                rec.fill0 = int(r.ubits(d.fillBits));
            if (rec.flags & 4)
                rec.fill1 = int(r.ubits(d.fillBits));
            if (rec.flags & 8)
                rec.line = int(r.ubits(d.lineBits));
            // The new arrays come last, so the indices read above still used the old widths. The
            // widths that follow the arrays hold from the next record on.
            if (rec.flags & 16) {
                readStyleArrays(r, alpha, d);
                d.fillBits = int(r.ubits(4));
                d.lineBits = int(r.ubits(4));
                ++d.layers;
            }
        } else if (r.ubits(1)) {
            rec.kind = Record::kStraight;
            // The four-bit field stores the width less two, so widths run from 2 to 17 bits, and a
            // signed field reaches at most 65535. That limit is why long edges have to be split.
            rec.bits = int(r.ubits(4)) + 2;
            rec.general = r.ubits(1);
            if (rec.general) {
                rec.dx = r.sbits(rec.bits);
                rec.dy = r.sbits(rec.bits);
            } else {
                // An edge along one axis stores a single delta, with one bit to say which axis;
                // the other delta keeps its 0.
                rec.vertical = r.ubits(1);
                (rec.vertical ? rec.dy : rec.dx) = r.sbits(rec.bits);
            }
        } else {
            rec.kind = Record::kCurve;
            rec.bits = int(r.ubits(4)) + 2;
            // The control point is relative to the edge's start, and the end point is relative to
            // the control point, not to the start.
            rec.cdx = r.sbits(rec.bits);
            rec.cdy = r.sbits(rec.bits);
            rec.adx = r.sbits(rec.bits);
            rec.ady = r.sbits(rec.bits);
        }
        d.records.push_back(rec);
    }
    // Both conditions are needed: reading past the end means that fields were misread, and bytes
    // left over mean that the stream ended too early.
    d.complete = !r.overrun && r.atEnd();
    return d;
}

// The edges a movie reader draws from the records: absolute points and the
// styles in force.
struct Drawn {
    // Coordinates are 64 bits wide so that sums of deltas near the ends of the 32-bit range don't
    // overflow.
    bool straight;
    int64_t fx, fy, cx, cy, tx, ty;
    int fill0, fill1, line;
    bool operator==(Drawn const& o) const
    {
        // The control point of a straight edge is left out of the comparison: replay() writes 0, 0
        // for it, while the shape's own edge may hold something else there.
        return straight == o.straight && fx == o.fx && fy == o.fy && tx == o.tx && ty == o.ty
            && (straight || (cx == o.cx && cy == o.cy)) && fill0 == o.fill0 && fill1 == o.fill1 && line == o.line;
    }
};

// Lets a failed comparison print its edges in readable form, as in "line (0,0) -> (10,0) 1/0/0",
// where the last three numbers are fill0, fill1 and line.
std::ostream& operator<<(std::ostream& os, Drawn const& e)
{
    os << (e.straight ? "line " : "curve ") << "(" << e.fx << "," << e.fy << ")";
    if (!e.straight)
        os << " c(" << e.cx << "," << e.cy << ")";
    return os << " -> (" << e.tx << "," << e.ty << ") " << e.fill0 << "/" << e.fill1 << "/" << e.line;
}

// Plays the records as a movie reader would: the point and the three styles persist until a record
// changes them, so an edge takes whatever is in force. It starts at 0, 0 without styles. New style
// arrays leave the indices in force alone; a separation resets them through its own zero fields.
std::vector<Drawn> replay(Decoded const& d)
{
    std::vector<Drawn> out;
    int64_t x = 0, y = 0;
    int f0 = 0, f1 = 0, ln = 0;
    for (Record const& r : d.records) {
        if (r.kind == Record::kStyle) {
            if (r.flags & 1) {
                x = r.moveX;
                y = r.moveY;
            }
            if (r.flags & 2)
                f0 = r.fill0;
            if (r.flags & 4)
                f1 = r.fill1;
            if (r.flags & 8)
                ln = r.line;
        } else if (r.kind == Record::kStraight) {
            out.push_back({true, x, y, 0, 0, x + r.dx, y + r.dy, f0, f1, ln});
            x += r.dx;
            y += r.dy;
        } else if (r.kind == Record::kCurve) {
            int64_t cx = x + r.cdx, cy = y + r.cdy;
            out.push_back({false, x, y, cx, cy, cx + r.adx, cy + r.ady, f0, f1, ln});
            x = cx + r.adx;
            y = cy + r.ady;
        }
    }
    return out;
}

// The shape's edges in the form replay() returns. The two lists match one to one as long as no
// edge was split for its length and no move was clamped.
std::vector<Drawn> edgesOf(FGShape const& s)
{
    std::vector<Drawn> out;
    for (int i = 0; i < s.edges.count; ++i) {
        FGShapeEdge const& e = s.edges.data[i];
        out.push_back({e.isStraight, e.from.x, e.from.y, e.control.x, e.control.y, e.to.x, e.to.y, e.fill0, e.fill1,
                       e.line});
    }
    return out;
}

// Leaves the type at its default, which compiles to type byte 0, the solid fill.
FGFillStyle solid(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
{
    FGFillStyle f;
    f.red = r;
    f.green = g;
    f.blue = b;
    f.alpha = a;
    return f;
}

FGLineStyle lineStyle(int width, unsigned char alpha = 255)
{
    FGLineStyle l;
    l.width = width;
    l.red = 1;
    l.green = 2;
    l.blue = 3;
    l.alpha = alpha;
    return l;
}

// Compiles and reads back in one step. compileRecords has to run first, because it settles the
// hasAlpha that decode() needs. If the shape isn't dirty the old bytes are read again, so a caller
// that changes a style directly, or asks for another form of the records, must set dirty
// beforehand.
Decoded compiled(FGShape& s, bool withStyles = true, bool endShape = false)
{
    EXPECT_TRUE(s.compileRecords(nullptr, withStyles, endShape));
    EXPECT_NE(s.records, nullptr);
    // EXPECT_NE doesn't end the function, so this returns an empty result instead of reading
    // through a null pointer.
    if (!s.records)
        return Decoded();
    Decoded d = decode(swfBytes(*s.records), withStyles, s.hasAlpha);
    EXPECT_TRUE(d.complete);
    return d;
}

// With style arrays the bytes are no fills, no lines, then the widths 1 and 1 packed as 0x11, and
// the end record filled up to a byte. The widths stay at 1 although there is nothing to index. A
// glyph leaves out the two counts.
TEST(FGShapeRecords, EmptyShape)
{
    FGShape s;
    ASSERT_TRUE(s.compileRecords(nullptr, true, false));
    EXPECT_EQ(swfBytes(*s.records), (Bytes{0x00, 0x00, 0x11, 0x00}));
    EXPECT_FALSE(s.dirty);
    EXPECT_TRUE(s.bounds == FGRect());

    FGShape glyph;
    ASSERT_TRUE(glyph.compileRecords(nullptr, false, false));
    EXPECT_EQ(swfBytes(*glyph.records), (Bytes{0x11, 0x00}));
}

// The bytes after the widths 0x11 read in bits: 0 00011 (fill0 and move), 00010 (move fields of
// two bits), 00 00, 1 (the fill), then 1 1 0110 0 0 for a straight horizontal edge. The field 0110
// is 6, plus two makes 8 bits, the fewest that hold a signed 100, and 01100100 is that 100.
TEST(FGShapeRecords, OneHorizontalEdge)
{
    FGShape s;
    s.fillStyles.append(solid(255, 0, 0));
    s.penFill0 = 1;
    s.addLine(FGPoint(0, 0), FGPoint(100, 0));
    ASSERT_TRUE(s.compileRecords(nullptr, true, false));
    // Style change (fill0 and move to 0, 0), a horizontal edge of width 8,
    // the end record.
    EXPECT_EQ(swfBytes(*s.records), (Bytes{0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x11, 0x0C, 0x41, 0xD8, 0x64, 0x00}));
    EXPECT_FALSE(s.hasAlpha);
    EXPECT_TRUE(s.bounds == FGRect(0, 100, 0, 0));
}

TEST(FGShapeRecords, StyleChangesOnlyWhereNeeded)
{
    FGShape s;
    s.fillStyles.append(solid(1, 1, 1));
    s.fillStyles.append(solid(2, 2, 2));
    s.lineStyles.append(lineStyle(20));
    s.penFill0 = 1;
    s.penLine = 1;
    s.addLine(FGPoint(0, 0), FGPoint(10, 0));
    s.addLine(FGPoint(10, 0), FGPoint(10, 10)); // continues: no record between
    s.addLine(FGPoint(20, 20), FGPoint(30, 20)); // jumps: a move
    s.penFill1 = 2;
    s.addLine(FGPoint(30, 20), FGPoint(30, 30)); // fill1 changes
    Decoded d = compiled(s);
    // Indices are 1-based with 0 for none, so two fills need the values 0 to 2 and thus two bits,
    // and one line style needs a single bit.
    EXPECT_EQ(d.fillBits, 2);
    EXPECT_EQ(d.lineBits, 1);
    ASSERT_EQ(d.records.size(), 8u);
    const Record::Kind kinds[] = {Record::kStyle, Record::kStraight, Record::kStraight, Record::kStyle,
                                  Record::kStraight, Record::kStyle, Record::kStraight, Record::kEnd};
    for (size_t i = 0; i < d.records.size(); ++i)
        EXPECT_EQ(d.records[i].kind, kinds[i]) << i;
    EXPECT_EQ(d.records[0].flags, 0x0Bu); // line, fill0, move
    EXPECT_EQ(d.records[3].flags, 0x01u); // move only
    EXPECT_EQ(d.records[5].flags, 0x04u); // fill1 only
    EXPECT_TRUE(d.records[2].vertical);
    EXPECT_EQ(replay(d), edgesOf(s));
}

TEST(FGShapeRecords, NewPathSeparatesPaths)
{
    FGShape s;
    s.fillStyles.append(solid(1, 1, 1));
    s.penFill0 = 1;
    s.addRect(FGPoint(0, 0), FGPoint(9, 9));
    s.addRect(FGPoint(20, 20), FGPoint(29, 29));
    Decoded d = compiled(s);
    // Twelve records: a style change and four edges, the separation, then the second path's style
    // change and four edges, and the end. The separation moves to 0, 0 and sets all three styles
    // to 0, so the next record has to bring back only what the path uses, here its move and fill0.
    ASSERT_EQ(d.records.size(), 12u);
    Record const& separation = d.records[5];
    EXPECT_EQ(separation.kind, Record::kStyle);
    EXPECT_EQ(separation.flags, 0x0Fu);
    EXPECT_EQ(separation.moveBits, 2);
    EXPECT_EQ(separation.moveX, 0);
    EXPECT_EQ(separation.fill0 + separation.fill1 + separation.line, 0);
    EXPECT_EQ(d.records[6].flags, 0x03u); // the path's own move and fill0
    EXPECT_EQ(d.records[6].moveX, 20);
    EXPECT_EQ(replay(d), edgesOf(s));
}

// A path that overlaps an earlier one begins a layer: the separation also
// brings the same style arrays and index widths again, so that a player
// draws the path over those before it; the edges stay as they are.
TEST(FGShapeRecords, APathOverAnEarlierOneBeginsALayerOfTheSameStyles)
{
    FGShape s;
    s.fillStyles.append(solid(1, 2, 3));
    s.fillStyles.append(solid(4, 5, 6));
    s.lineStyles.append(lineStyle(20));
    s.penFill0 = 1;
    s.addRect(FGPoint(0, 0), FGPoint(999, 999));
    s.penFill0 = 2;
    s.penLine = 1;
    // Shares the area from 500 to 999 in both directions with the first rectangle, which is what
    // makes this path begin a layer.
    s.addRect(FGPoint(500, 500), FGPoint(1499, 1499));
    // Settles which side of the edges the fills lie on, as is done before layers are planned;
    // edgesOf() below then sees the edges as they are after this.
    s.orientFills();
    Decoded d = compiled(s);
    EXPECT_TRUE(s.hasLayers);
    // The arrays ahead of the first record aren't counted, so a shape of two layers gives 1.
    EXPECT_EQ(d.layers, 1);
    ASSERT_EQ(d.records.size(), 12u);
    Record const& separation = d.records[5];
    EXPECT_EQ(separation.kind, Record::kStyle);
    EXPECT_EQ(separation.flags, 0x1Fu); // new styles, line, fill1, fill0, move
    EXPECT_EQ(separation.moveX, 0);
    EXPECT_EQ(separation.fill0 + separation.fill1 + separation.line, 0);
    // Reading the separation replaced the arrays read before it, so these checks look at the
    // repeated set and show that it holds both fills and the line.
    ASSERT_EQ(d.fills.size(), 2u);
    EXPECT_EQ(d.fills[1].color, (Bytes{4, 5, 6}));
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0].first, 20);
    EXPECT_EQ(d.fillBits, 2);
    EXPECT_EQ(d.lineBits, 1);
    EXPECT_EQ(replay(d), edgesOf(s));
}

// Paths that meet at most at their borders keep one layer: the records are
// those of today's separations, the style arrays before them and nothing
// more (the records without styles never carry layers).
TEST(FGShapeRecords, PathsApartKeepOneLayer)
{
    struct Case {
        char const* what;
        void (*draw)(FGShape&);
    } const cases[] = {
        {"boxes side by side",
         [](FGShape& s) {
             s.addRect(FGPoint(0, 0), FGPoint(99, 999));
             s.addRect(FGPoint(100, 0), FGPoint(199, 999));
             s.addRect(FGPoint(200, 500), FGPoint(299, 999));
         }},
        {"a frame and a box in its hole",
         [](FGShape& s) {
             s.addRectFrame(FGPoint(0, 0), FGPoint(999, 999), 40, solid(7, 8, 9));
             s.penFill0 = 1;
             s.addRect(FGPoint(300, 300), FGPoint(599, 599));
         }},
        {"framed boxes apart",
         [](FGShape& s) {
             s.addFramedRect(FGPoint(0, 0), FGPoint(999, 999), 40, solid(7, 8, 9), solid(9, 8, 7));
             s.addFramedRect(FGPoint(2000, 0), FGPoint(2999, 999), 40, solid(7, 8, 9), solid(9, 8, 7));
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FGShape s;
        s.fillStyles.append(solid(1, 2, 3));
        s.penFill0 = 1;
        c.draw(s);
        s.orientFills();
        // Compiled without style arrays first: these bytes hold just the widths and records, with
        // no layers, and serve as the yardstick for the full form.
        ASSERT_TRUE(s.compileRecords(nullptr, false, false));
        Bytes bare = swfBytes(*s.records);
        // Without this the second compile would hand back the bare bytes, since nothing about the
        // shape has changed.
        s.dirty = true;
        Decoded d = compiled(s);
        EXPECT_FALSE(s.hasLayers);
        EXPECT_EQ(d.layers, 0);
        Bytes full = swfBytes(*s.records);
        ASSERT_GE(full.size(), bare.size());
        // The full form must be the style arrays followed by exactly the bare bytes. They can be
        // compared as a tail because the widths start on a byte border in both forms; a layer
        // begun among the records would break the match.
        EXPECT_EQ(Bytes(full.end() - long(bare.size()), full.end()), bare);
        EXPECT_EQ(replay(d), edgesOf(s));
    }
}

// One translucent colour in a fill, a line or a gradient stop in use turns all the colours of the
// shape into four bytes, the opaque ones included.
TEST(FGShapeRecords, AlphaMakesEveryColourFourBytes)
{
    struct Case {
        const char* what;
        unsigned char fillAlpha, lineAlpha, stopAlpha;
        bool hasAlpha;
    };
    const Case cases[] = {
        {"opaque", 255, 255, 255, false},
        {"fill", 254, 255, 255, true},
        {"line", 255, 0, 255, true},
        {"gradient stop", 255, 255, 17, true},
    };
    for (Case const& c : cases) {
        FGShape s;
        s.fillStyles.append(solid(10, 20, 30, c.fillAlpha));
        FGFillStyle g;
        g.type = FGFillStyle::kRadialGradient;
        g.gradient.count = 1;
        g.gradient.stops[0] = {4, 5, 6, c.stopAlpha, 99};
        // This stop has alpha 0 but lies beyond the count of 1, so it must not set hasAlpha; the
        // opaque case would fail if it did.
        g.gradient.stops[1] = {4, 5, 6, 0, 99}; // not in use
        s.fillStyles.append(g);
        s.lineStyles.append(lineStyle(40, c.lineAlpha));
        s.penFill0 = 1;
        s.addLine(FGPoint(0, 0), FGPoint(5, 5));
        Decoded d = compiled(s);
        EXPECT_EQ(s.hasAlpha, c.hasAlpha) << c.what;
        ASSERT_EQ(d.fills.size(), 2u);
        EXPECT_EQ(d.fills[0].color, c.hasAlpha ? (Bytes{10, 20, 30, c.fillAlpha}) : (Bytes{10, 20, 30})) << c.what;
        ASSERT_EQ(d.fills[1].stops.size(), 1u);
        // The position 99 is the last member of the stop but the first byte written.
        EXPECT_EQ(d.fills[1].stops[0], c.hasAlpha ? (Bytes{99, 4, 5, 6, c.stopAlpha}) : (Bytes{99, 4, 5, 6}));
        ASSERT_EQ(d.lines.size(), 1u);
        EXPECT_EQ(d.lines[0].first, 40);
        EXPECT_EQ(d.lines[0].second.size(), c.hasAlpha ? 4u : 3u);
    }
}

TEST(FGShapeRecords, GradientWritesItsCountOfStops)
{
    FGShape s;
    FGFillStyle g;
    g.type = FGFillStyle::kLinearGradient;
    // The matrix comes before the stop count in the bytes, so a matrix of the wrong length would
    // show here as a wrong count.
    g.matrix = FGMatrix(0.5f, 0.5f, 0, 0, 100, 200);
    g.gradient.count = 3;
    for (int i = 0; i < FGGradient::kMaxStops; ++i)
        g.gradient.stops[i] = {static_cast<unsigned char>(i), 0, 0, 255, i * 10};
    s.fillStyles.append(g);
    Decoded d = compiled(s);
    ASSERT_EQ(d.fills.size(), 1u);
    EXPECT_EQ(d.fills[0].type, 16);
    EXPECT_EQ(d.fills[0].gradientCount, 3);
    // Stop i has red i and position 10 times i. Opaque colours take three bytes, so stop 2 reads
    // 20, 2, 0, 0.
    EXPECT_EQ(d.fills[0].stops, (std::vector<Bytes>{{0, 0, 0, 0}, {10, 1, 0, 0}, {20, 2, 0, 0}}));

    // A count beyond the stops writes the eight there are.
    s.fillStyles.data[0].gradient.count = 40;
    // The count was changed directly in the style array, which doesn't mark the shape, so the flag
    // is raised by hand.
    s.dirty = true;
    d = compiled(s);
    EXPECT_EQ(d.fills[0].gradientCount, 8);
}

// With a null library a bitmap number can't be turned into a character id, and id 0 is written
// although the style names bitmap 1.
TEST(FGShapeRecords, BitmapFillWithoutLibraryRefersToIdZero)
{
    FGShape s;
    FGFillStyle b;
    b.type = FGFillStyle::kClippedBitmap;
    b.bitmap = 1;
    b.matrix = FGMatrix(20, 20, 0, 0, 0, 0);
    s.fillStyles.append(b);
    b.type = FGFillStyle::kRepeatedBitmap;
    s.fillStyles.append(b);
    FGFillStyle odd;
    odd.type = 3; // no such type: the type byte alone
    s.fillStyles.append(odd);
    // compiled() also expects the reader to stop exactly at the last byte, which confirms that the
    // unknown type 3 brings nothing after its type byte.
    Decoded d = compiled(s);
    ASSERT_EQ(d.fills.size(), 3u);
    EXPECT_EQ(d.fills[0].type, 65);
    EXPECT_EQ(d.fills[0].bitmapId, 0);
    EXPECT_EQ(d.fills[1].type, 64);
    EXPECT_EQ(d.fills[2].type, 3);
}

TEST(FGShapeRecords, ZeroLengthEdgeIsVertical)
{
    FGShape s;
    // Without this flag addEdge would drop an edge whose ends are equal, and there would be no
    // record to look at.
    s.keepDegenerate = true;
    s.addEdge(FGPoint(5, 5), FGPoint(5, 5));
    Decoded d = compiled(s);
    ASSERT_EQ(d.records.size(), 3u);
    Record const& e = d.records[1];
    EXPECT_EQ(e.kind, Record::kStraight);
    EXPECT_FALSE(e.general);
    EXPECT_TRUE(e.vertical);
    // Two bits is the smallest width the field can express, even for a delta of 0.
    EXPECT_EQ(e.bits, 2);
    EXPECT_EQ(e.dy, 0);
}

// Compiled with endShape, the records carry geometry alone: no style arrays, index widths of 0, no
// style fields and no separation between paths, even though the edges still hold fill and line
// indices.
TEST(FGShapeRecords, EndShapeWritesMovesOnly)
{
    FGShape s;
    s.keepDegenerate = true;
    s.penFill0 = 1;
    s.penLine = 1;
    s.addRect(FGPoint(0, 0), FGPoint(9, 9));
    s.addRect(FGPoint(20, 20), FGPoint(29, 29));
    s.addLine(FGPoint(20, 20), FGPoint(40, 40)); // continues from the last end
    Decoded d = compiled(s, false, true);
    EXPECT_EQ(d.fillBits, 0);
    EXPECT_EQ(d.lineBits, 0);
    int moves = 0;
    for (Record const& r : d.records) {
        if (r.kind == Record::kStyle) {
            EXPECT_EQ(r.flags, 0x01u);
            ++moves;
        }
    }
    EXPECT_EQ(moves, 2); // the first edge and the second rectangle; no separation
    std::vector<Drawn> drawn = replay(d);
    std::vector<Drawn> edges = edgesOf(s);
    ASSERT_EQ(drawn.size(), edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(drawn[i].fx, edges[i].fx);
        EXPECT_EQ(drawn[i].ty, edges[i].ty);
    }
}

TEST(FGShapeRecords, GlyphOutlineWidthsFromTheEdges)
{
    FGShape s;
    s.penFill1 = 1;
    s.addCurve(FGPoint(0, 0), FGPoint(512, -700), FGPoint(1024, 0));
    s.addLine(FGPoint(1024, 0), FGPoint(0, 0));
    Decoded d = compiled(s, false, false);
    // With no style arrays to count, the widths come from the largest index on the edges. Fill 1
    // needs one bit; the line width is also 1 although no edge has a line.
    EXPECT_EQ(d.fillBits, 1);
    EXPECT_EQ(d.lineBits, 1);
    EXPECT_TRUE(d.fills.empty());
    EXPECT_EQ(replay(d), edgesOf(s));
}

TEST(FGShapeRecords, ExtendedStyleCounts)
{
    // start holds the first bytes expected, the count of fill styles. The 16-bit form has its low
    // byte first: 300 is 0x012C and comes out as FF 2C 01.
    struct Case {
        int fills, lines;
        Bytes start;
    };
    const Case cases[] = {
        {254, 0, {0xFE}},
        {255, 0, {0xFF, 0xFF, 0x00}},
        {300, 0, {0xFF, 0x2C, 0x01}},
    };
    for (Case const& c : cases) {
        FGShape s;
        for (int i = 0; i < c.fills; ++i)
            s.fillStyles.append(solid(1, 2, 3));
        // Uses the highest index, so that the replay also proves the index width is enough for the
        // last style.
        s.penFill0 = c.fills;
        s.addLine(FGPoint(0, 0), FGPoint(1, 1));
        Decoded d = compiled(s);
        Bytes bytes = swfBytes(*s.records);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.start.size()), c.start) << c.fills;
        EXPECT_EQ(int(d.fills.size()), c.fills);
        EXPECT_EQ(replay(d), edgesOf(s));
    }
    FGShape lines;
    // Each style's width is its own position, so finding 299 at the end shows that no entry was
    // lost or read out of step.
    for (int i = 0; i < 300; ++i)
        lines.lineStyles.append(lineStyle(i));
    Decoded d = compiled(lines);
    EXPECT_EQ(d.lines.size(), 300u);
    EXPECT_EQ(d.lines[299].first, 299);
}

TEST(FGShapeRecords, MoreStylesThanIndicesCanHoldFail)
{
    // No edge uses these styles; their number alone is too large, because the four-bit width field
    // allows indices of 15 bits at most.
    FGShape many;
    for (int i = 0; i < FGShape::kMaxStyleIndex + 1; ++i)
        many.lineStyles.append(lineStyle(1));
    EXPECT_FALSE(many.compileRecords(nullptr, true, false));
    // A failed compile still leaves a records object behind, marked as failed, so a pointer that
    // isn't null is no sign of success.
    ASSERT_NE(many.records, nullptr);
    EXPECT_TRUE(many.records->failed);
    // Without style arrays (a glyph) the count does not matter.
    many.dirty = true;
    EXPECT_TRUE(many.compileRecords(nullptr, false, false));

    // An edge cannot hold a larger index: the shape is incomplete.
    FGShape beyond;
    beyond.penFill0 = FGShape::kMaxStyleIndex + 1;
    beyond.addLine(FGPoint(0, 0), FGPoint(1, 0));
    // Fails even without style arrays: here the index an edge asked for is at fault, not the count
    // of styles.
    EXPECT_FALSE(beyond.compileRecords(nullptr, false, false));
    EXPECT_TRUE(beyond.records->failed);
    FGShape index;
    index.penFill0 = FGShape::kMaxStyleIndex;
    index.addLine(FGPoint(0, 0), FGPoint(1, 0));
    Decoded d = compiled(index, false, false);
    // The largest index still fits and takes the full 15 bits.
    EXPECT_EQ(d.fillBits, 15);
    EXPECT_EQ(d.records[0].fill0, FGShape::kMaxStyleIndex);
}

// A delta field holds at most 65535, so 65536 takes two pieces and 200000 takes four, as three
// reach just 196605. A diagonal is split by its longer side: 100000 needs two. In the last case
// the span is 3221225470, which 49152 pieces miss by 49150, hence 49153.
TEST(FGShapeRecords, LongEdgesAreSplitNotShortened)
{
    struct Case {
        FGPoint from, to;
        size_t pieces;
    };
    const Case cases[] = {
        {{0, 0}, {65535, 0}, 1},
        {{0, 0}, {65536, 0}, 2},
        {{0, 0}, {200000, 0}, 4},
        {{0, 0}, {0, -200000}, 4},
        {{0, 0}, {100000, -70000}, 2},
        // The delta passes 32 bits.
        {{-0x3FFFFFFF, 0}, {0x7FFFFFFF, 0}, 49153},
    };
    for (Case const& c : cases) {
        FGShape s;
        s.addLine(c.from, c.to);
        Decoded d = compiled(s);
        std::vector<Drawn> drawn = replay(d);
        ASSERT_EQ(drawn.size(), c.pieces) << c.to.x;
        // This holds for the last case too because -0x3FFFFFFF still fits a move field; a start
        // farther out would be clamped.
        EXPECT_EQ(drawn.front().fx, c.from.x);
        EXPECT_EQ(drawn.back().tx, c.to.x);
        EXPECT_EQ(drawn.back().ty, c.to.y);
        for (Record const& r : d.records) {
            if (r.kind == Record::kStraight) {
                EXPECT_LE(r.bits, 17);
                // An axis-parallel edge stays axis-parallel.
                if (c.from.x == c.to.x) {
                    EXPECT_TRUE(r.vertical);
                }
                if (c.from.y == c.to.y) {
                    EXPECT_FALSE(r.general || r.vertical);
                }
            }
        }
    }
}

// The deltas of 300000 are far beyond the 65535 a field can hold. A curve can't be cut into equal
// deltas as a line can, so it is divided into smaller curves that join end to end.
TEST(FGShapeRecords, LongCurvesAreHalved)
{
    FGShape s;
    s.addCurve(FGPoint(0, 0), FGPoint(300000, 0), FGPoint(300000, 300000));
    Decoded d = compiled(s);
    std::vector<Drawn> drawn = replay(d);
    ASSERT_GT(drawn.size(), 1u);
    EXPECT_EQ(drawn.back().tx, 300000);
    EXPECT_EQ(drawn.back().ty, 300000);
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_FALSE(drawn[i].straight);
        if (i > 0) {
            EXPECT_EQ(drawn[i].fx, drawn[i - 1].tx);
        }
    }
    for (Record const& r : d.records) {
        if (r.kind == Record::kCurve) {
            EXPECT_LE(r.bits, 17);
        }
    }
    // The pieces follow the curve: the middle lies at the curve's middle.
    bool middle = false;
    // At the halfway parameter the curve is at a quarter of the start, half of the control point
    // and a quarter of the end: x is 150000 + 75000 = 225000, y is 75000. The first halving puts a
    // piece's end there; a difference of one is allowed for rounding.
    for (Drawn const& e : drawn)
        middle = middle || (std::llabs(e.tx - 225000) <= 1 && std::llabs(e.ty - 75000) <= 1);
    EXPECT_TRUE(middle);
}

// A move field has at most 31 bits, so 0x7FFFFFFF is cut to 0x3FFFFFFF. The edge must then be
// measured from the clamped point: with the delta of the original start it would end at
// -0x40000000 instead of 0, and the line after it would be shifted as well.
TEST(FGShapeRecords, MovesBeyondTheFieldAreClampedAndTheEdgeStillArrives)
{
    FGShape s;
    s.addLine(FGPoint(0x7FFFFFFF, 0), FGPoint(0, 0));
    s.addLine(FGPoint(0, 0), FGPoint(10, 10));
    Decoded d = compiled(s);
    ASSERT_FALSE(d.records.empty());
    EXPECT_EQ(d.records[0].moveBits, 31);
    EXPECT_EQ(d.records[0].moveX, 0x3FFFFFFF);
    std::vector<Drawn> drawn = replay(d);
    EXPECT_EQ(drawn.back().tx, 10);
    EXPECT_EQ(drawn.back().ty, 10);
}

// Runs the shape builders through the full round trip. The sizes are small enough that no edge is
// split, so the replay has to equal the shape's edges exactly, tiny and zero-size circles
// included.
TEST(FGShapeRecords, BuildersCompileToTheirEdges)
{
    struct Case {
        const char* what;
        void (*draw)(FGShape&);
    };
    const Case cases[] = {
        {"rect", [](FGShape& s) { s.addRect(FGPoint(-50, 10), FGPoint(400, 300)); }},
        {"band", [](FGShape& s) { s.addRectBand(FGPoint(0, 0), FGPoint(400, 300), 30); }},
        {"frame", [](FGShape& s) { s.addRectFrame(FGPoint(0, 0), FGPoint(400, 300), 30, solid(1, 2, 3)); }},
        {"bordered",
         [](FGShape& s) {
             s.fillStyles.append(solid(1, 1, 1));
             s.fillStyles.append(solid(2, 2, 2));
             s.penFill0 = 1;
             s.penFill1 = 2;
             s.addBorderedRect(FGPoint(0, 0), FGPoint(400, 300), 40);
         }},
        {"framed",
         [](FGShape& s) { s.addFramedRect(FGPoint(0, 0), FGPoint(400, 300), 20, solid(1, 1, 1), solid(2, 2, 2)); }},
        {"ellipse", [](FGShape& s) { s.addEllipse(FGPoint(-1000, -500), FGPoint(1000, 500)); }},
        {"circles",
         [](FGShape& s) {
             s.lineStyles.append(lineStyle(20));
             s.penLine = 1;
             s.addCircle(FGPoint(0, 0), 100);
             s.addCircle(FGPoint(500, 500), 1);
         }},
        {"half circles",
         [](FGShape& s) {
             s.addHalfCircle(FGPoint(0, 0), FGPoint(300, 0));
             s.addHalfCircle(FGPoint(300, 0), FGPoint(300, 400));
             s.addHalfCircle(FGPoint(1000, 1000), FGPoint(1000, 1000));
         }},
        {"quad", [](FGShape& s) { s.addQuad(FGPoint(0, 0), FGPoint(50, -20), FGPoint(60, 60), FGPoint(-5, 40), 0); }},
    };
    for (Case const& c : cases) {
        FGShape s;
        c.draw(s);
        Decoded d = compiled(s);
        EXPECT_EQ(replay(d), edgesOf(s)) << c.what;
        // Counts the styles after drawing, because some builders take fill styles as arguments and
        // add them to the shape.
        EXPECT_EQ(d.fills.size(), size_t(s.fillStyles.count)) << c.what;
        EXPECT_EQ(d.records.back().kind, Record::kEnd) << c.what;
    }
}

// Shows when the bytes are renewed: a compile of an unmarked shape succeeds and changes nothing,
// while an edge added through a builder marks it and causes a new compile.
TEST(FGShapeRecords, CompilesOncePerChange)
{
    FGShape s;
    s.addLine(FGPoint(0, 0), FGPoint(10, 0));
    ASSERT_TRUE(s.compileRecords(nullptr, true, false));
    FGShapeRecords* records = s.records;
    // A copy, because the next real compile writes new bytes into the same records object.
    Bytes first = swfBytes(*records);
    s.edges.data[0].to = FGPoint(20, 0); // not through a builder: no change seen
    EXPECT_TRUE(s.compileRecords(nullptr, true, false));
    EXPECT_EQ(swfBytes(*s.records), first);
    s.addLine(FGPoint(20, 0), FGPoint(20, 20));
    EXPECT_TRUE(s.dirty);
    ASSERT_TRUE(s.compileRecords(nullptr, true, false));
    // The object stays the same over a recompile, so a pointer held to it remains valid although
    // its contents change.
    EXPECT_EQ(s.records, records);
    EXPECT_NE(swfBytes(*s.records), first);
    // The bounds are worked out again from all the edges, so the end moved by hand to 20, 0 counts
    // now as well.
    EXPECT_TRUE(s.bounds == FGRect(0, 20, 0, 20));
}

} // namespace
