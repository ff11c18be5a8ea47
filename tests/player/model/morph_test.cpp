/*
 * Builds small pairs of shapes, blends between them at a given ratio and checks the values that
 * end up in the morph's current shape. The helper functions describe each end as a plain Side,
 * shapeOf turns a Side into a shape and morphOf joins a start, an end and a separate current
 * shape. After a call to setRatio, itemsOf flattens start, end and current into one list of value
 * triples. The broad in-between test sends that list to a Python program that works out the
 * expected blends independently. The narrower tests compare with literal numbers or with the
 * untouched start and end values.
 */
#include "player/model/morph.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/python_run.h"

namespace {

// Everything not set here stays zero from the value initialisation: fill0 is null, so shapeOf
// leaves it alone, and the control point is (0, 0), a value the halfway test counts on.
ZFShapeEdge edge(int x0, int y0, int x1, int y1)
{
    ZFShapeEdge e = ZFShapeEdge();
    e.straight = 1;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    return e;
}

// Built on edge() and then marked as not straight; the control point takes part in blends and
// bounds only because of that flag.
ZFShapeEdge curve(int x0, int y0, int cx, int cy, int x1, int y1)
{
    ZFShapeEdge e = edge(x0, y0, x1, y1);
    e.straight = 0;
    e.cx = cx;
    e.cy = cy;
    return e;
}

ZFMatrix matrix(float sx, float sy, float r0, float r1, float tx, float ty)
{
    return ZFMatrix{sx, sy, r0, r1, tx, ty};
}

// The pieces of one side of a morph.
struct Side {
    std::vector<ZFShapeEdge> edges;
    std::vector<ZFFillStyle> fills;
    std::vector<ZFLineStyle> lines;
};

// Returns a new shape that the caller owns. The style arrays get their entries first, because the
// edges may refer to them by address.
ZFShape* shapeOf(Side const& side)
{
    ZFShape* s = new ZFShape(0);
    ZFFillStyleArray* fills = ZFFillStyleArray::create(int(side.fills.size()));
    ZFLineStyleArray* lines = ZFLineStyleArray::create(int(side.lines.size()));
    for (size_t i = 0; i < side.fills.size(); ++i)
        fills->entries[i] = side.fills[i];
    for (size_t i = 0; i < side.lines.size(); ++i)
        lines->entries[i] = side.lines[i];
    EXPECT_TRUE(s->fillStyles.append(fills));
    EXPECT_TRUE(s->lineStyles.append(lines));
    // Each edge is taken by value, since fill0 may be rewritten below and the Side has to stay
    // usable: morphOf builds two shapes from the same start.
    for (ZFShapeEdge e : side.edges) {
        // In a Side, fill0 points into the Side's own fills vector. The offset carries over to the
        // new array, so a pointer to side.fills[2] becomes fills->entries + 2; keeping the old
        // address would tie the shape to the Side's lifetime.
        if (e.fill0)
            e.fill0 = fills->entries + (e.fill0 - side.fills.data());
        EXPECT_TRUE(s->edges.append(e));
    }
    // Linking comes after the last append, because links such as firstEdge point into the finished
    // edges array.
    s->linkEdges();
    return s;
}

// A morph as the reader makes it: current a copy of the start.
ZFMorph* morphOf(Side const& start, Side const& end, bool edges, bool fills, bool lines)
{
    ZFMorph* m = new ZFMorph(3);
    m->startShape = shapeOf(start);
    m->endShape = shapeOf(end);
    // Built a second time instead of sharing startShape: setRatio writes into current, and the
    // start values must survive for the next ratio.
    m->current = shapeOf(start);
    // The flags come from the caller and are not worked out from the two sides, so a test can
    // switch off a part that does differ and see that it is left alone.
    m->edgesDiffer = edges;
    m->fillsDiffer = fills;
    m->linesDiffer = lines;
    return m;
}

ZFFillStyle solid(ZFColor c)
{
    ZFFillStyle f = ZFFillStyle();
    f.type = ZFFillStyle::kSolid;
    f.color = c;
    f.gradient.opaque = 1;
    return f;
}

// The stops must fit the fixed ratio and colour arrays of the gradient, and each ratio must fit a
// byte. The tests here pass at most three stops with ratios from 0 to 255.
ZFFillStyle gradientFill(uint8_t type, std::vector<std::pair<int, ZFColor>> stops, ZFMatrix m)
{
    ZFFillStyle f = ZFFillStyle();
    f.type = type;
    f.gradient.count = uint8_t(stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        f.gradient.ratios[i] = uint8_t(stops[i].first);
        f.gradient.colors[i] = stops[i].second;
    }
    f.matrix = m;
    return f;
}

// The bitmap id is the same for both ends of a morph, so the matrix is the one thing that can
// differ between two such fills.
ZFFillStyle bitmapFill(ZFMatrix m)
{
    ZFFillStyle f = ZFFillStyle();
    f.type = ZFFillStyle::kClippedBitmap;
    f.bitmapId = 4;
    f.matrix = m;
    return f;
}

// A morph with one of everything that blends.
Side richStart()
{
    Side s;
    // The order of fill types and the number of gradient stops must match richEnd, because itemsOf
    // goes by the start's types and counts and reads the end at the same index.
    s.fills = {solid(zfColor(0, 10, 200, 255)),
               gradientFill(ZFFillStyle::kRadialGradient,
                            {{0, zfColor(255, 0, 0, 255)}, {100, zfColor(1, 2, 3, 4)}, {255, zfColor(9, 99, 199, 0)}},
                            matrix(0.05f, 0.05f, 0.0f, 0.0f, 1000.0f, -20.5f)),
               gradientFill(ZFFillStyle::kLinearGradient, {{10, zfColor(7, 7, 7, 7)}, {240, zfColor(250, 0, 5, 255)}},
                            matrix(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f)),
               bitmapFill(matrix(20.0f, 20.0f, 0.0f, 0.0f, 100.0f, 100.0f))};
    s.lines = {ZFLineStyle{20, zfColor(0, 0, 0, 255)}, ZFLineStyle{1000, zfColor(255, 128, 3, 77)}};
    // Paired with richEnd, edge 1 is a curve against a straight edge and edge 2 the reverse. Edge
    // 3 has x0 near INT_MAX at both ends, where neighbouring floats are 128 apart and INT_MAX
    // itself rounds up to 2147483648, so the conversion back to int has to cope with the top of
    // the range.
    s.edges = {edge(0, 0, 100, 0), curve(100, 0, 150, 50, 100, 100), edge(-70000, 3, 5, -123456),
               edge(INT_MAX - 100, 0, 7, 7)};
    s.edges[0].startsOutline = 1;
    return s;
}

Side richEnd()
{
    Side s;
    s.fills = {solid(zfColor(255, 0, 17, 0)),
               gradientFill(ZFFillStyle::kRadialGradient,
                            {{50, zfColor(0, 255, 0, 255)}, {60, zfColor(200, 100, 50, 25)}, {70, zfColor(3, 3, 3, 3)}},
                            matrix(-0.5f, 0.125f, 0.3f, -0.3f, -400.0f, 33.25f)),
               gradientFill(ZFFillStyle::kLinearGradient, {{0, zfColor(8, 9, 10, 11)}, {255, zfColor(0, 0, 0, 0)}},
                            matrix(2.0f, 3.0f, 0.5f, 0.25f, -7.5f, 1e6f)),
               bitmapFill(matrix(-20.0f, 1.0f, 0.1f, 0.2f, -100.0f, 3.0f))};
    s.lines = {ZFLineStyle{40, zfColor(255, 255, 255, 255)}, ZFLineStyle{3, zfColor(0, 1, 2, 3)}};
    // Same number of edges as richStart, paired by index. Which edge is curved changes sides on
    // purpose, so both mixed pairings are blended.
    s.edges = {edge(0, 0, 0, 100), edge(100, 0, 100, 100), curve(70000, -3, 44, 55, -5, 123456),
               edge(INT_MAX, 1, -7, -7)};
    s.edges[0].startsOutline = 1;
    return s;
}

// One blended value: its kind (i integer, b byte, f float), the start and
// end values and what the morph's current shape holds.
struct Item {
    char kind;
    // A double holds each int, byte and float exactly, so one type can carry all three kinds
    // without rounding.
    double start, end, current;
};

void add(std::vector<Item>& items, char kind, double s, double e, double c)
{
    items.push_back(Item{kind, s, e, c});
}

// Reads six floats in a row from sx on, so it depends on ZFMatrix keeping them next to each other;
// another member between them would shift what is compared.
void addMatrix(std::vector<Item>& items, ZFMatrix const& s, ZFMatrix const& e, ZFMatrix const& c)
{
    float const* ps = &s.sx;
    float const* pe = &e.sx;
    float const* pc = &c.sx;
    for (int k = 0; k < 6; ++k)
        add(items, 'f', ps[k], pe[k], pc[k]);
}

void addColor(std::vector<Item>& items, ZFColor const& s, ZFColor const& e, ZFColor const& c)
{
    for (int k = 0; k < 4; ++k)
        add(items, 'b', s[k], e[k], c[k]);
}

// Every value that blending writes, in a fixed order.
std::vector<Item> itemsOf(ZFMorph const& m)
{
    // The end and current shapes are indexed by the start's counts, so they must have at least as
    // many edges, styles and stops. For richStart and richEnd the list has 77 items: 20 from
    // edges, 47 from fills and 10 from line styles.
    std::vector<Item> items;
    ZFShape const& s = *m.startShape;
    ZFShape const& e = *m.endShape;
    ZFShape const& c = *m.current;
    for (int i = 0; i < s.edges.count; ++i) {
        ZFShapeEdge const& a = s.edges.data[i];
        ZFShapeEdge const& b = e.edges.data[i];
        ZFShapeEdge const& d = c.edges.data[i];
        add(items, 'i', a.x0, b.x0, d.x0);
        add(items, 'i', a.y0, b.y0, d.y0);
        add(items, 'i', a.x1, b.x1, d.x1);
        add(items, 'i', a.y1, b.y1, d.y1);
        // One curved end is enough for the control point to be blended. Between two straight edges
        // it means nothing and is left out.
        if (!a.straight || !b.straight) {
            add(items, 'i', a.cx, b.cx, d.cx);
            add(items, 'i', a.cy, b.cy, d.cy);
        }
    }
    // Reading the first array is enough, as shapeOf appends exactly one fill array and one line
    // array.
    ZFFillStyleArray const* fs = s.fillStyles.data[0];
    ZFFillStyleArray const* fe = e.fillStyles.data[0];
    ZFFillStyleArray const* fc = c.fillStyles.data[0];
    for (int i = 0; i < fs->count; ++i) {
        ZFFillStyle const& a = fs->entries[i];
        ZFFillStyle const& b = fe->entries[i];
        ZFFillStyle const& d = fc->entries[i];
        if (a.type == ZFFillStyle::kSolid)
            addColor(items, a.color, b.color, d.color);
        if (a.type == ZFFillStyle::kLinearGradient || a.type == ZFFillStyle::kRadialGradient) {
            for (int k = 0; k < a.gradient.count; ++k) {
                addColor(items, a.gradient.colors[k], b.gradient.colors[k], d.gradient.colors[k]);
                add(items, 'b', a.gradient.ratios[k], b.gradient.ratios[k], d.gradient.ratios[k]);
            }
        }
        // Gradients and bitmaps both place their content with a matrix; a solid fill has just its
        // colour.
        if (a.type != ZFFillStyle::kSolid)
            addMatrix(items, a.matrix, b.matrix, d.matrix);
    }
    ZFLineStyleArray const* ls = s.lineStyles.data[0];
    ZFLineStyleArray const* le = e.lineStyles.data[0];
    ZFLineStyleArray const* lc = c.lineStyles.data[0];
    for (int i = 0; i < ls->count; ++i) {
        add(items, 'i', ls->entries[i].width, le->entries[i].width, lc->entries[i].width);
        addColor(items, ls->entries[i].color, le->entries[i].color, lc->entries[i].color);
    }
    return items;
}

// Nine significant digits tell any two floats apart, so comparing the texts is as strict as
// comparing the values. The Python program prints with the same format, which makes the two sides
// match as strings.
std::string number(char kind, double v)
{
    char text[64];
    if (kind == 'f')
        snprintf(text, sizeof text, "%.9g", v);
    else
        snprintf(text, sizeof text, "%.0f", v);
    return text;
}

// The blends in single precision: t = r / 65535, u = 1 - t, each value
// start * u + end * t with both products rounded to float, truncated toward
// zero for integers and bytes (saturating at the ends of their range).
char const kBlendProgram[] =
    "import struct, sys\n"
    "def f32(x):\n"
    "    return struct.unpack('<f', struct.pack('<f', x))[0]\n"
    "for line in sys.stdin:\n"
    "    r, kind, s, e = line.split()\n"
    "    t = f32(int(r) / 65535.0)\n"
    "    u = f32(1.0 - t)\n"
    "    v = f32(f32(f32(float(s)) * u) + f32(f32(float(e)) * t))\n"
    "    if kind == 'f':\n"
    "        print('%.9g' % v)\n"
    "    else:\n"
    "        lo, hi = (0, 255) if kind == 'b' else (-2**31, 2**31 - 1)\n"
    "        print(min(hi, max(lo, int(v))))\n";

TEST(ZFMorph, NewMorph)
{
    ZFMorph* m = new ZFMorph(8);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, ZFChar::kMorph);
    EXPECT_EQ(m->id, 8);
    // The starting ratio lies just past 65535, the highest one used here, so a first setRatio(0)
    // cannot be mistaken for a repeat of the ratio already set.
    EXPECT_EQ(m->ratio, 65536);
    EXPECT_EQ(m->startShape, nullptr);
    EXPECT_EQ(m->current, nullptr);
    EXPECT_FALSE(m->setRatio(5)); // nothing to blend
    // A refused call must not record its ratio, or a later call with the same value could pass for
    // work already done.
    EXPECT_EQ(m->ratio, 65536);
    m->addRef();
    m->unref();
}

TEST(ZFMorph, InBetweenRatiosBlendInSinglePrecision)
{
    // 1 and 65534 are the outermost ratios that still blend; 0 and 65535 copy an end and have
    // their own test.
    int const ratios[] = {1, 12345, 32768, 50000, 65534};
    std::ostringstream input;
    std::vector<std::string> actual;
    for (int r : ratios) {
        // A fresh morph for each ratio keeps a result from depending on the ratio set before it.
        ZFMorph* m = morphOf(richStart(), richEnd(), true, true, true);
        ASSERT_TRUE(m->setRatio(r));
        EXPECT_EQ(m->ratio, r);
        for (Item const& item : itemsOf(*m)) {
            input << r << ' ' << item.kind << ' ' << number(item.kind, item.start) << ' '
                  << number(item.kind, item.end) << '\n';
            actual.push_back(number(item.kind, item.current));
        }
        delete m;
    }
    std::string output;
    // The lines for all five ratios go through a single Python run, 5 · 77 = 385 of them, with one
    // result line expected for each.
    ASSERT_TRUE(zbRunPython(kBlendProgram, input.str(), &output));
    std::istringstream expected(output);
    // The input is read again beside the results just so that a mismatch can show the ratio, kind
    // and end values that caused it.
    std::istringstream lines(input.str());
    std::string want;
    std::string line;
    for (std::string const& got : actual) {
        ASSERT_TRUE(std::getline(expected, want));
        std::getline(lines, line);
        EXPECT_EQ(got, want) << line;
    }
    // Together with the assertion in the loop this pins the number of results: too few stop the
    // loop, and one too many fails here.
    EXPECT_FALSE(std::getline(expected, want));
}

TEST(ZFMorph, HalfwayTruncatesTowardZero)
{
    // t is slightly above one half: 100 · u = 49.99..., 100 · t = 50.0007...
    ZFMorph* m = morphOf(richStart(), richEnd(), true, false, false);
    ASSERT_TRUE(m->setRatio(32768));
    ZFShapeEdge const& e = m->current->edges.data[0];
    EXPECT_EQ(e.x0, 0);
    EXPECT_EQ(e.y0, 0);
    EXPECT_EQ(e.x1, 49);
    EXPECT_EQ(e.y1, 50);
    EXPECT_EQ(e.straight, 1);
    EXPECT_EQ(e.startsOutline, 1);
    // A curve against a straight edge stays a curve with a blended control
    // point; the straight end's control point (0, 0 here) blends in.
    ZFShapeEdge const& c = m->current->edges.data[1];
    EXPECT_EQ(c.straight, 0);
    // The start's control point is (150, 50) and the end's is (0, 0): 150 · u = 74.998... and 50 ·
    // u = 24.999..., both cut down to the integer below.
    EXPECT_EQ(c.cx, 74);
    EXPECT_EQ(c.cy, 24);
    delete m;
}

TEST(ZFMorph, EndRatiosCopyExactly)
{
    struct Case {
        int ratio;
        bool end;
    } const cases[] = {{0, false}, {65535, true}};
    for (Case const& c : cases) {
        ZFMorph* m = morphOf(richStart(), richEnd(), true, true, true);
        // Blending first leaves in-between values in current, so the next call has to overwrite
        // all of them to pass.
        ASSERT_TRUE(m->setRatio(40000));
        ASSERT_TRUE(m->setRatio(c.ratio));
        // The comparison is exact because the ends must not go through float: INT_MAX - 100 is
        // 2147483547, which as a float would come back as 2147483520.
        for (Item const& item : itemsOf(*m))
            EXPECT_EQ(item.current, c.end ? item.end : item.start) << c.ratio;
        // The copied edges name the current shape's own styles.
        ZFFillStyleArray* own = m->current->fillStyles.data[0];
        ZFShapeEdge const& first = m->current->edges.data[0];
        EXPECT_TRUE(first.fill0 == nullptr || (first.fill0 >= own->entries && first.fill0 < own->entries + own->count));
        // The link has to point into current's own array. One carried over from the source shape
        // would make a walk along the edges read the wrong shape.
        EXPECT_EQ(m->current->firstEdge, &m->current->edges.data[0]);
        delete m;
    }
}

TEST(ZFMorph, BoundsFollowTheBlendedEdges)
{
    Side start;
    // The curve runs from (100, 0) to (100, 100) with its control point at (300, -50), so an xMax
    // of 300 and a yMin of -50 can come from nowhere else. Both ends are equal, which keeps the
    // expected bounds those of the start.
    start.edges = {edge(0, 0, 100, 0), curve(100, 0, 300, -50, 100, 100)};
    Side end = start;
    end.edges = {edge(0, 0, 100, 0), curve(100, 0, 300, -50, 100, 100)};
    ZFMorph* m = morphOf(start, end, true, false, false);
    ASSERT_TRUE(m->setRatio(1000));
    EXPECT_EQ(m->current->bounds.xMin, 0.0f);
    EXPECT_EQ(m->current->bounds.xMax, 300.0f); // the control point counts for curves
    EXPECT_EQ(m->current->bounds.yMin, -50.0f);
    EXPECT_EQ(m->current->bounds.yMax, 100.0f);
    EXPECT_EQ(m->current->empty, 0);
    delete m;
    // Straight edges do not count their (unused) control point.
    start.edges = {edge(0, 0, 10, 10)};
    // If the control point of this straight edge were counted, xMax would be 500 instead of 10.
    start.edges[0].cx = 500;
    end.edges = start.edges;
    m = morphOf(start, end, true, false, false);
    ASSERT_TRUE(m->setRatio(1000));
    EXPECT_EQ(m->current->bounds.xMax, 10.0f);
    delete m;
}

TEST(ZFMorph, EmptyShapesGiveEmptyBounds)
{
    Side none;
    ZFMorph* m = morphOf(none, none, true, false, false);
    // Nonzero bounds are planted first, so the zeros checked below must have been written by
    // setRatio.
    m->current->bounds = ZFBounds{1, 2, 3, 4};
    int const ratios[] = {1, 32768, 65534};
    for (int r : ratios) {
        ASSERT_TRUE(m->setRatio(r));
        EXPECT_EQ(m->current->empty, 1) << r;
        EXPECT_EQ(m->current->bounds.xMin, 0.0f);
        EXPECT_EQ(m->current->bounds.yMax, 0.0f);
        EXPECT_EQ(m->current->edgeCount, 0);
    }
    delete m;
}

TEST(ZFMorph, OnlyWhatDiffersIsBlended)
{
    // The two sides differ in edges and lines as well, but only the fill flag is set. The first
    // line's width therefore stays 20 although the end has 40.
    ZFMorph* m = morphOf(richStart(), richEnd(), false, true, false);
    ASSERT_TRUE(m->setRatio(30000));
    EXPECT_EQ(m->current->edges.data[0].x1, 100); // edges kept from the start
    EXPECT_EQ(m->current->lineStyles.data[0]->entries[0].width, 20);
    EXPECT_NE(m->current->fillStyles.data[0]->entries[0].color, zfColor(0, 10, 200, 255));
    delete m;
}

TEST(ZFMorph, SameRatioTwiceDoesTheWorkOnce)
{
    ZFMorph* m = morphOf(richStart(), richEnd(), true, true, true);
    ASSERT_TRUE(m->setRatio(20000));
    // A planted marker: if the second call with 20000 blended again, it would replace 12345 with
    // 69, the cut-off value of 100 · (1 - 20000 / 65535).
    m->current->edges.data[0].x1 = 12345;
    ASSERT_TRUE(m->setRatio(20000));
    EXPECT_EQ(m->current->edges.data[0].x1, 12345);
    // The smallest change of ratio is enough to make the work happen again.
    ASSERT_TRUE(m->setRatio(20001));
    EXPECT_NE(m->current->edges.data[0].x1, 12345);
    delete m;
}

TEST(ZFMorph, FirstCallAlwaysWorks)
{
    ZFMorph* m = morphOf(richStart(), richEnd(), true, true, true);
    // Current is made to disagree with the start, so the test fails if setRatio(0) assumes that a
    // new morph already shows its start.
    m->current->edges.data[0].x1 = 777; // not what the start holds
    ASSERT_TRUE(m->setRatio(0));
    EXPECT_EQ(m->current->edges.data[0].x1, 100);
    delete m;
}

} // namespace
