// The definition tags of shapes, morph shapes, buttons, fonts and texts,
// read back by the SWF walker.
#include "scene/movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "movie_fixtures.h"
#include "scene/button.h"
#include "scene/library.h"
#include "scene/morph.h"
#include "scene/movie_font.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "scene_fonts.h"
#include "support/swf_bits.h"

namespace {

typedef std::vector<uint8_t> ByteVec;

// A solid fill with all four components given, since its alpha decides which tag form a shape
// needs.
FGFillStyle solid(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    FGFillStyle fill;
    fill.type = FGFillStyle::kSolid;
    fill.red = r;
    fill.green = g;
    fill.blue = b;
    fill.alpha = a;
    return fill;
}

// Leaves the colour at its default black, which StylesPairUpByIndex reads back as 0, 0, 0 before
// the alpha.
FGLineStyle line(int width, unsigned char a)
{
    FGLineStyle style;
    style.width = width;
    style.alpha = a;
    return style;
}

// --- Shapes ------------------------------------------------------------------

TEST(MovieShapeTag, FormFollowsOpacityAndStyleCount)
{
    // Codes 2, 22 and 32 are DefineShape, DefineShape2 and DefineShape3. One colour that is not
    // opaque asks for the third. Otherwise the style count decides: the first form has a single
    // count byte, in which 255 is not available as a count, so 254 styles still fit and 255 need
    // the second form.
    struct Case {
        char const* what;
        int fills;
        int lines;
        unsigned char alpha;
        int code;
    } const cases[] = {
        {"opaque", 1, 0, 255, 2},
        {"one colour not opaque", 1, 1, 254, 32},
        {"255 opaque fills", 255, 0, 255, 22},
        {"255 opaque lines", 1, 255, 255, 22},
        {"254 opaque fills", 254, 254, 255, 2},
        {"255 fills with alpha", 255, 0, 128, 32},
    };
    for (Case const& c : cases) {
        FGShape shape;
        // Only the first fill takes the alpha of the case, so a single translucent colour among
        // 255 must be enough to change the form.
        for (int i = 0; i < c.fills; ++i)
            shape.fillStyles.append(solid(uint8_t(i), 0, 0, i == 0 ? c.alpha : 255));
        for (int i = 0; i < c.lines; ++i)
            shape.lineStyles.append(line(20, 255));
        // Style indices count from 1 and 0 means none, so the pen takes the last style of each
        // list and the records must hold the largest index in use.
        shape.penFill0 = c.fills;
        shape.penLine = c.lines;
        shape.addRect(FGPoint(0, 0), FGPoint(99, 49));
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineShape(7, shape); });
        // Besides the shape, the movie has the background (9), ShowFrame (1) and End (0) that
        // makeMovie writes around it.
        EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, c.code, 1, 0})) << c.what;
        SwfCharacter const* s = movie.character(7);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->fillStyles, c.fills) << c.what;
        EXPECT_EQ(s->lineStyles, c.lines) << c.what;
        EXPECT_EQ(s->edges, 4) << c.what;
        // The body: id, bounds, then the compiled records as they are.
        ByteVec body = bodiesOf(movie, c.code)[0];
        // defineShape has compiled the shape, which the lambda holds by reference, so its records
        // can be compared with the end of the body.
        ByteVec records(shape.records->data, shape.records->data + shape.records->size);
        ASSERT_GE(body.size(), records.size());
        EXPECT_EQ(ByteVec(body.end() - long(records.size()), body.end()), records) << c.what;
        EXPECT_EQ(s->bounds.xmax, shape.bounds.xmax);
    }
}

// A shape with a layer of new styles is at least a DefineShape2, which the
// first form cannot carry.
TEST(MovieShapeTag, NewStyleLayersNeedTheSecondFormAtLeast)
{
    struct Case {
        char const* what;
        int32_t second; // x of the second box; the first spans 0 to 999
        unsigned char alpha;
        int code;
        int layers;
    } const cases[] = {
        {"boxes apart", 2000, 255, 2, 0},
        {"boxes overlapping", 500, 255, 22, 1},
        {"boxes overlapping, a colour not opaque", 500, 128, 32, 1},
    };
    for (Case const& c : cases) {
        FGShape shape;
        shape.fillStyles.append(solid(1, 2, 3, c.alpha));
        shape.penFill0 = 1;
        shape.addRect(FGPoint(0, 0), FGPoint(999, 999));
        // With x = 500 the second box covers part of the first; with x = 2000 they are apart. Both
        // use fill 1, and the overlap is what leads to the one extra style layer.
        shape.addRect(FGPoint(c.second, 500), FGPoint(c.second + 999, 1499));
        shape.orientFills();
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineShape(7, shape); });
        EXPECT_TRUE(movie.ok()) << c.what << ": " << movie.report();
        EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, c.code, 1, 0})) << c.what;
        SwfCharacter const* s = movie.character(7);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->styleLayers, c.layers) << c.what;
        // Two boxes of four edges each: the layer changes styles but loses or adds no edge.
        EXPECT_EQ(s->edges, 8) << c.what;
    }
}

// A shape marked incomplete cannot be compiled, and defineShape has to report that. makeMovie is
// called directly because walkMovie expects the tags to succeed.
TEST(MovieShapeTag, AShapeThatCannotBeEncodedFails)
{
    FGShape shape;
    shape.addRect(FGPoint(0, 0), FGPoint(9, 9));
    shape.incomplete = true;
    // Starts as true, so the false checked below must come from the tag.
    bool wrote = true;
    makeMovie([&](FGMovie& m) { return m.defineShape(1, shape); }, &wrote);
    EXPECT_FALSE(wrote);
}

// --- Morph shapes --------------------------------------------------------------

class MovieMorphTag : public testing::Test {
protected:
    // Both shapes: a rectangle in their fill 1.
    void rectangles(FGPoint p0, FGPoint p1, FGPoint q0, FGPoint q1)
    {
        // Both pens use fill index 1, so a test has to add at least one fill to a shape before its
        // rectangle refers to a style.
        morph_.start->penFill0 = 1;
        morph_.end->penFill0 = 1;
        morph_.start->addRect(p0, p1);
        morph_.end->addRect(q0, q1);
    }

    // The library goes along because fills name their pictures by its table. The character is
    // always 3, the id the tests look up.
    SwfMovie walkMorph() { return walkMovie([&](FGMovie& m) { return m.defineMorphShape(library_, 3, morph_); }); }

    // The morph brings its start and end shapes with it; the tests fill them in place.
    FGLib library_;
    FGMorph morph_;
};

// Fill 1 of the start belongs with fill 1 of the end, and so on; the file stores each pair
// together, the start's values first. All components differ, so a swapped or shifted byte shows.
TEST_F(MovieMorphTag, StylesPairUpByIndex)
{
    morph_.start->fillStyles.append(solid(1, 2, 3, 4));
    morph_.start->fillStyles.append(solid(5, 6, 7, 8));
    morph_.end->fillStyles.append(solid(11, 12, 13, 14));
    morph_.end->fillStyles.append(solid(15, 16, 17, 18));
    morph_.start->lineStyles.append(line(20, 255));
    morph_.end->lineStyles.append(line(40, 128));
    rectangles(FGPoint(0, 0), FGPoint(9, 9), FGPoint(0, 0), FGPoint(99, 99));
    SwfMovie movie = walkMorph();
    SwfCharacter const* c = movie.character(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->code, 46);
    EXPECT_EQ(c->fillStyles, 2);
    EXPECT_EQ(c->lineStyles, 1);
    EXPECT_EQ(c->edges, 4);
    EXPECT_EQ(c->endEdges, 4);
    // Bounds grow by half the widest line.
    EXPECT_EQ(c->bounds.xmax, 10 + 10);
    // A corner given to addRect is the last unit covered, so a rectangle to 99 ends at 100. Half
    // of the 40 wide line then gives 120; the start likewise has 10 + 20 / 2 = 20.
    EXPECT_EQ(c->endBounds.xmax, 100 + 20);

    // After id, two RECTs and the offset: the style block.
    ByteVec body = bodiesOf(movie, 46)[0];
    SwfBitReader r(body);
    r.u16();
    // Skips the two bounds. A RECT has a 5-bit width n followed by four values of n bits and
    // begins on a byte boundary, hence the align before each.
    for (int k = 0; k < 2; ++k) {
        r.align();
        int n = int(r.ubits(5));
        for (int i = 0; i < 4; ++i)
            r.ubits(n);
    }
    uint32_t offset = r.u32();
    // The offset counts from the byte after its own field, so this position is its zero point.
    size_t styles = r.bytePos();
    // The number of fills, then for each a type byte (0 for solid), the start colour and the end
    // colour, four bytes each.
    EXPECT_EQ(r.u8(), 2u);
    EXPECT_EQ(r.u8(), 0u);
    for (uint32_t v : {1u, 2u, 3u, 4u, 11u, 12u, 13u, 14u})
        EXPECT_EQ(r.u8(), v);
    EXPECT_EQ(r.u8(), 0u);
    for (uint32_t v : {5u, 6u, 7u, 8u, 15u, 16u, 17u, 18u})
        EXPECT_EQ(r.u8(), v);
    // One line style: both widths come first, then both colours with alpha.
    EXPECT_EQ(r.u8(), 1u);
    EXPECT_EQ(r.u16(), 20u);
    EXPECT_EQ(r.u16(), 40u);
    for (uint32_t v : {0u, 0u, 0u, 255u, 0u, 0u, 0u, 128u})
        EXPECT_EQ(r.u8(), v);
    // The offset leads to the end shape's edges, so it spans the style block just read plus the
    // start shape's records.
    EXPECT_EQ(offset, uint32_t(r.bytePos() - styles) + uint32_t(morph_.start->records->size));
}

// A pair has a single type byte, taken from the start style. A gradient on the end side therefore
// cannot be written as such, and both pairs remain solid.
TEST_F(MovieMorphTag, EachStyleFollowsTheTypeWrittenAndAMissingEndStyleRepeatsTheStart)
{
    FGFillStyle gradient;
    gradient.type = FGFillStyle::kLinearGradient;
    gradient.gradient.count = 2;
    gradient.gradient.stops[1].ratio = 255;
    gradient.gradient.stops[1].alpha = 255;
    morph_.start->fillStyles.append(solid(1, 1, 1, 255));
    morph_.start->fillStyles.append(solid(2, 2, 2, 255));
    // The end's first style is a gradient, and it has no second style.
    morph_.end->fillStyles.append(gradient);
    rectangles(FGPoint(0, 0), FGPoint(9, 9), FGPoint(0, 0), FGPoint(9, 9));
    SwfMovie movie = walkMorph();
    SwfCharacter const* c = movie.character(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fillTypes, (std::vector<int>{0, 0}));
    ByteVec body = bodiesOf(movie, 46)[0];
    // The second pair: the start's colour twice.
    ByteVec second = {0, 2, 2, 2, 255, 2, 2, 2, 255};
    // Type 0 and the two equal colours must stand next to each other in the body, which shows that
    // the missing end style was filled from the start.
    EXPECT_NE(std::search(body.begin(), body.end(), second.begin(), second.end()), body.end());
}

TEST_F(MovieMorphTag, BitmapFillsNameTheirBitmap)
{
    FGFillStyle fill;
    fill.type = FGFillStyle::kClippedBitmap;
    // Refers to a picture although the library has none, so the lookup finds no entry.
    fill.bitmap = 1;
    morph_.start->fillStyles.append(fill);
    morph_.end->fillStyles.append(fill);
    rectangles(FGPoint(0, 0), FGPoint(9, 9), FGPoint(0, 0), FGPoint(9, 9));
    // No picture in the table: id 0.
    SwfMovie movie = walkMorph();
    EXPECT_EQ(movie.character(3)->bitmapIds, (std::vector<int>{0}));
}

// A straight edge record holds deltas of at most 17 signed bits, -65536 to 65535, so 200000 takes
// at least four pieces. Since the edges of both shapes pair up one by one, the shorter partner
// must be cut into as many pieces. When both are long, as with 70000 and 300000, the larger need
// counts for both.
TEST_F(MovieMorphTag, LongEdgesSplitAlikeInBothShapes)
{
    struct Case {
        char const* what;
        bool startStraight;
        FGPoint startTo;
        bool endStraight;
        FGPoint endTo;
    } const cases[] = {
        {"long start line, short end line", true, FGPoint(200000, 0), true, FGPoint(10, 0)},
        {"short start line, long end line", true, FGPoint(0, 10), true, FGPoint(0, -140000)},
        {"long start curve, short end line", false, FGPoint(300000, 0), true, FGPoint(10, 10)},
        {"short start line, long end curve", true, FGPoint(10, 0), false, FGPoint(-100000, 100000)},
        {"long lines of different needs", true, FGPoint(70000, 0), true, FGPoint(300000, 0)},
    };
    for (Case const& c : cases) {
        FGMorph morph;
        FGShape* shapes[2] = {morph.start, morph.end};
        bool straight[2] = {c.startStraight, c.endStraight};
        FGPoint to[2] = {c.startTo, c.endTo};
        for (int k = 0; k < 2; ++k) {
            shapes[k]->lineStyles.append(line(20, 255));
            shapes[k]->penLine = 1;
            // Each side chooses line or curve by itself, so the cases also pair a curve with a
            // line.
            if (straight[k])
                shapes[k]->addLine(FGPoint(0, 0), to[k]);
            else
                shapes[k]->addCurve(FGPoint(0, 0), FGPoint(to[k].x / 2, 90000), to[k]);
            // A second edge from the far point back to (5, 5), which is long wherever the first
            // one was.
            shapes[k]->addLine(to[k], FGPoint(5, 5));
        }
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineMorphShape(library_, 3, morph); });
        SwfCharacter const* s = movie.character(3);
        ASSERT_NE(s, nullptr) << c.what;
        // Each shape was given two edges, so more than two shows that splitting took place; equal
        // counts show that it was done alike.
        EXPECT_GT(s->edges, 2) << c.what;
        EXPECT_EQ(s->edges, s->endEdges) << c.what;
    }
}

// Both shapes of a morph write the same records one by one, which the
// walker checks: a path separation of the start shape is a move in the
// end shape too, and where either shape needs a style-change record both
// write one with a move.
TEST_F(MovieMorphTag, RecordsOfBothShapesPairOneByOne)
{
    // An edge with its path flag and fill. newPath can be false although from differs from the
    // previous end; this is how the cases form a break that is not announced.
    struct Edge {
        FGPoint from, to;
        bool newPath;
        int32_t fill1;
    };
    struct Case {
        char const* what;
        std::vector<Edge> start;
        std::vector<Edge> end;
    };
    // Points a, b and c, d do not touch, so going from one pair to the other needs a move even
    // where the flag is off.
    FGPoint const o(0, 0), a(100, 0), b(100, 100), c(300, 0), d(300, 100);
    std::vector<Case> const cases = {
        {"two paths", {{o, a, true, 1}, {a, b, false, 1}, {c, d, true, 1}, {d, c, false, 1}},
         {{o, a, true, 1}, {a, b, false, 1}, {c, d, true, 1}, {d, c, false, 1}}},
        // A path that starts at the origin after the separation.
        {"second path from the origin", {{a, b, true, 1}, {o, a, true, 1}}, {{a, b, true, 1}, {o, c, true, 1}}},
        {"a style change inside the start's path", {{o, a, true, 1}, {a, b, false, 2}}, {{o, a, true, 1}, {a, b, false, 2}}},
        {"the end's path breaks", {{o, a, true, 1}, {a, b, false, 1}}, {{o, a, true, 1}, {c, d, false, 1}}},
        {"the start's path breaks", {{o, a, true, 1}, {c, d, false, 1}}, {{o, a, true, 1}, {a, b, false, 1}}},
    };
    for (Case const& k : cases) {
        FGMorph morph;
        for (int side = 0; side < 2; ++side) {
            FGShape* shape = side == 0 ? morph.start : morph.end;
            shape->fillStyles.append(solid(1, 2, 3, 255));
            shape->fillStyles.append(solid(4, 5, 6, 255));
            for (Edge const& e : side == 0 ? k.start : k.end) {
                // The edge is appended directly because the cases need control of newPath and the
                // end points. The empty initializer leaves the remaining members zero, so there is
                // no left fill and no line.
                FGShapeEdge edge = {};
                edge.isStraight = true;
                edge.newPath = e.newPath;
                edge.from = e.from;
                edge.to = e.to;
                // For a straight edge the control point is set to the end point.
                edge.control = e.to;
                edge.fill1 = int16_t(e.fill1);
                ASSERT_TRUE(shape->edges.append(edge));
            }
        }
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineMorphShape(library_, 3, morph); });
        SwfCharacter const* shape = movie.character(3);
        ASSERT_NE(shape, nullptr) << k.what;
        // Pairing may add style-change records but no edges, so both counts stay those of the
        // case.
        EXPECT_EQ(shape->edges, int(k.start.size())) << k.what;
        EXPECT_EQ(shape->endEdges, int(k.end.size())) << k.what;
    }
}

TEST_F(MovieMorphTag, ShapesAreCompiledOnceAndAFailureFails)
{
    rectangles(FGPoint(0, 0), FGPoint(9, 9), FGPoint(0, 0), FGPoint(19, 19));
    ASSERT_TRUE(morph_.compileRecords());
    // The same pointer after the second call shows that compiled records are kept and not built
    // anew.
    FGShapeRecords const* records = morph_.start->records;
    EXPECT_TRUE(morph_.compileRecords());
    EXPECT_EQ(morph_.start->records, records);
    // The end shape writes moves only: index widths 0 and 0.
    EXPECT_EQ(morph_.end->records->data[0], 0x00);

    // Changes the end shape after it was compiled. The records from before must not hide that the
    // shape can no longer be encoded.
    morph_.end->addLine(FGPoint(0, 0), FGPoint(1, 1));
    morph_.end->incomplete = true;
    bool wrote = true;
    makeMovie([&](FGMovie& m) { return m.defineMorphShape(library_, 3, morph_); }, &wrote);
    EXPECT_FALSE(wrote);
}

// --- Buttons -------------------------------------------------------------------

class MovieButtonTag : public testing::Test {
protected:
    // The fixture holds a reference, the button records one each.
    MovieButtonTag() : shape_(new FGShape()) { shape_->addRef(); }
    // The body runs before button_ is destroyed, when its records may still refer to the shape.
    // The fixture therefore gives up its own reference and does not delete the shape.
    ~MovieButtonTag() override { shape_->unref(); }

    void SetUp() override
    {
        shape_->fillStyles.append(solid(0, 0, 255, 255));
        shape_->penFill0 = 1;
        shape_->addRect(FGPoint(0, 0), FGPoint(9, 9));
        // Button records name the shape by its id, so this must equal the id that walkButton
        // passes to defineShape.
        shape_->id = 1;
    }

    // The shape, then the button as tag code's form.
    SwfMovie walkButton(bool second)
    {
        // The shape is defined first, in the same movie, so that the character named by the button
        // exists when the walker reaches the button. The flag chooses DefineButton2 or
        // DefineButton.
        return walkMovie([&](FGMovie& m) {
            return m.defineShape(1, *shape_) && (second ? m.defineButton2(2, button_) : m.defineButton(2, button_));
        });
    }

    FGShape* shape_;
    FGButton button_;
};

TEST_F(MovieButtonTag, WithoutConditionsTheActionOffsetIsZero)
{
    FGButton::Record* record = button_.addRecord(shape_);
    // The state byte adds one bit for each state: up is 0x01 and the hit test 0x08, which together
    // give the 0x09 in the body.
    record->up = true;
    record->hitTest = true;
    record->depth = 3;
    button_.trackAsMenu = true;
    SwfMovie movie = walkButton(true);
    // The identity MATRIX takes two bytes, 0x04 0x00: no scale, no rotation, a translation width
    // of 2 and two zero values. The neutral colour transform is 0x08: no additions, no
    // multipliers, a width of 2. With one byte of states and two each for id and depth the record
    // has 8 bytes.
    ByteVec body = bodiesOf(movie, 34)[0];
    // id, track-as-menu, offset 0, the record: states, id, depth, identity
    // MATRIX, neutral CXFORMWITHALPHA; the closing 0.
    EXPECT_EQ(body, (ByteVec{2, 0, 1, 0, 0, 0x09, 1, 0, 3, 0, 0x04, 0x00, 0x08, 0}));
    EXPECT_EQ(movie.character(2)->buttonRecords, 1);
    EXPECT_EQ(movie.character(2)->trackAsMenu, 1);
}

TEST_F(MovieButtonTag, ConditionEntriesAndTheirSizes)
{
    button_.addRecord(shape_)->over = true;
    // play writes the single byte 0x06 and stop 0x07; the closing End is not added by the test but
    // comes with the writing.
    button_.addCondActions(FGButton::kRollOver)->play();
    FGSWFBuffer* second = button_.addCondActions(FGButton::kDragOut);
    second->stop();
    second->stop();
    SwfMovie movie = walkButton(true);
    SwfCharacter const* c = movie.character(2);
    EXPECT_EQ(c->condActions, 2);
    // The condition is a set of bits: a drag out combines 0x100 and 0x010, stored low byte first
    // as 0x10, 0x01.
    EXPECT_EQ(c->conditions, (std::vector<int>{0x1, 0x110}));
    ByteVec body = bodiesOf(movie, 34)[0];
    // The offset counts from its field: the records block (one record of
    // 8 bytes and the 0) plus 2.
    EXPECT_EQ(body[3] | body[4] << 8, 9 + 2);
    // Entry 1: size 6 (condition, play, end, and the size word itself),
    // condition 0x0001, play, end; entry 2: size 0 as the last; then two
    // zero bytes.
    ByteVec tail = {6, 0, 0x01, 0x00, 0x06, 0x00, 0, 0, 0x10, 0x01, 0x07, 0x07, 0x00, 0, 0};
    // Guards the subtraction below, which would otherwise reach before the start of the body.
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(ByteVec(body.end() - long(tail.size()), body.end()), tail);

    // With one entry its size word is 0.
    FGButton single;
    single.addRecord(shape_)->up = true;
    // No action is added, so the entry consists of its condition and the End byte.
    single.addCondActions(FGButton::kPress);
    SwfMovie one = walkMovie([&](FGMovie& m) { return m.defineShape(1, *shape_) && m.defineButton2(2, single); });
    ByteVec oneBody = bodiesOf(one, 34)[0];
    // The last seven bytes: the size word 0, the condition 0x0004, End, and two zero bytes.
    EXPECT_EQ(ByteVec(oneBody.end() - 7, oneBody.end()), (ByteVec{0, 0, 0x04, 0x00, 0x00, 0, 0}));
}

// Factors and additions are both stored as value * 256, so 0.5 becomes 128 and -1.0 becomes -256.
// The untouched factors of 1 become 256.
TEST_F(MovieButtonTag, ColourTransformsScaleBy256)
{
    FGButton::Record* record = button_.addRecord(shape_);
    record->down = true;
    record->cxform.mulAlpha = 0.5f;
    record->cxform.addRed = -1.0f;
    SwfMovie movie = walkButton(true);
    ByteVec body = bodiesOf(movie, 34)[0];
    SwfBitReader r(body);
    // Skips the button id, the menu flag and the action offset to reach the record's state byte,
    // which is 0x04 for down.
    r.u16();
    r.u8();
    r.u16();
    EXPECT_EQ(r.u8(), 0x04u);
    r.u16();
    r.u16();
    r.ubits(1); // identity MATRIX
    r.ubits(1);
    // The 5-bit translation width, which is 2 here, and the two 2-bit values it announces.
    r.ubits(5 + 4);
    r.align();
    // The flag for additions comes before the one for multipliers, but the values follow the other
    // way round: four multipliers, then the additions.
    EXPECT_EQ(r.ubits(1), 1u); // additions
    EXPECT_EQ(r.ubits(1), 1u); // multipliers
    // One width serves all values. 256 needs 10 signed bits, as 9 end at 255, although -256 alone
    // would fit in 9.
    int n = int(r.ubits(4));
    EXPECT_EQ(r.sbits(n), 256);
    EXPECT_EQ(r.sbits(n), 256);
    EXPECT_EQ(r.sbits(n), 256);
    EXPECT_EQ(r.sbits(n), 128);
    EXPECT_EQ(r.sbits(n), -256);
}

// DefineButton has no conditions, so the actions of all entries are joined in the order they were
// added under one End. An End after each entry would stop execution before the later ones; the
// empty press entry must leave no trace.
TEST_F(MovieButtonTag, FirstFormRunsTheActionsTogether)
{
    button_.addRecord(shape_)->up = true;
    button_.addCondActions(FGButton::kRelease)->play();
    button_.addCondActions(FGButton::kPress);
    button_.addCondActions(FGButton::kRollOut)->stop();
    SwfMovie movie = walkButton(false);
    ByteVec body = bodiesOf(movie, 7)[0];
    // After the id comes the record without a colour transform, which this form does not have:
    // states, character, depth and MATRIX. Then 0 closes the records, and play, stop and End
    // follow.
    EXPECT_EQ(body, (ByteVec{2, 0, 0x01, 1, 0, 0, 0, 0x04, 0x00, 0, 0x06, 0x07, 0x00}));
}

// A record without a character has no id to write, so it is skipped and the button is still
// written with the other one.
TEST_F(MovieButtonTag, RecordsWithoutACharacterAreLeftOut)
{
    button_.addRecord(nullptr)->up = true;
    button_.addRecord(shape_)->up = true;
    SwfMovie movie = walkButton(true);
    EXPECT_EQ(movie.character(2)->buttonRecords, 1);
}

// --- Fonts ---------------------------------------------------------------------

// Glyph outlines made by hand: a font of used glyphs whose outlines hold
// edges edges each, no face needed.
class MovieFontTag : public testing::Test {
protected:
    // Sets used and index by hand, which numberUsed would otherwise do, so a test can choose the
    // order and the gaps. The outline passes to the font's record.
    FGFont::Glyph* glyph(int code, int edges, int index)
    {
        FGFont::Glyph* g = font_.getGlyphRecord(code);
        // ASSERT_NE cannot be used in a function that returns a value, hence EXPECT_NE.
        EXPECT_NE(g, nullptr);
        g->outline = new FGShape();
        g->outline->penFill1 = 1;
        // Each edge starts at y = 0 while the one before ended near 1000, so none continues
        // another and each needs a move. This makes the records grow quickly with the number of
        // edges.
        for (int i = 0; i < edges; ++i)
            g->outline->addLine(FGPoint(i, 0), FGPoint(i + 1, 1000 + i % 7));
        g->used = true;
        g->index = index;
        // Differs from code to code, so advances of two glyphs cannot be mixed up unnoticed.
        g->advance = 500 + code;
        return g;
    }

    FGFont font_;
};

// Having nothing to write counts as success: all three calls return true and leave no tag, not
// even an empty font.
TEST_F(MovieFontTag, NoUsedGlyphMeansNoTag)
{
    glyph('a', 2, 0)->used = false;
    SwfMovie movie = walkMovie([&](FGMovie& m) {
        return m.defineFont(1, font_) && m.defineFontInfo(1, font_, false) && m.defineFont2(1, font_, true);
    });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 1, 0}));
}

// The glyphs are made in the order b, a, with an unused c, yet the tags list a and b by their
// index. DefineFont has the outlines; the codes, name and style come with the info tag, 13 or 62.
TEST_F(MovieFontTag, DefineFontAndItsInfo)
{
    glyph('b', 3, 1);
    glyph('a', 2, 0);
    glyph('c', 1, -1)->used = false;
    wcscpy(font_.font.faceName, L"Face");
    font_.font.weight = 700;
    font_.font.italic = 1;
    // The font name is written in a field of another length in a version 5 movie, and each
    // position after it moves along, which is why nameBytes enters the checks below.
    struct Case {
        int version;
        bool second;
        int nameBytes; // length byte and field
    } const cases[] = {
        {5, false, 1 + 10},
        {6, false, 1 + 4},
        {6, true, 1 + 4},
    };
    for (Case const& c : cases) {
        MovieSettings settings;
        settings.version = c.version;
        SwfMovie movie = walkMovie(
            [&](FGMovie& m) { return m.defineFont(1, font_) && m.defineFontInfo(1, font_, c.second); }, settings);
        SwfCharacter const* f = movie.character(1);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->code, 10);
        EXPECT_EQ(f->glyphCount, 2);
        // Offsets count from the start of the offset table, so with two glyphs the first outline
        // lies behind two 16-bit entries, at 4.
        EXPECT_EQ(f->offsets[0], 4u);
        EXPECT_EQ(f->codes, (std::vector<int>{'a', 'b'}));
        EXPECT_EQ(f->fontName.substr(0, 4), "Face");
        int code = c.second ? 62 : 13;
        ByteVec info = bodiesOf(movie, code)[0];
        // The flags follow the two bytes of the font id and the name. 0x02 and 0x04 come from the
        // weight 700 and the italic setting; the first form has 0x10 in addition.
        int flags = info[2 + c.nameBytes];
        EXPECT_EQ(flags, c.second ? 0x06 : 0x16) << c.version;
        // Id, name, flags, for tag 62 a language byte, and one byte for each of the two codes. For
        // tag 13 in version 5 that is 2 + 11 + 1 + 0 + 2 = 16.
        EXPECT_EQ(int(info.size()), 2 + c.nameBytes + 1 + (c.second ? 1 : 0) + 2);
        if (c.second) {
            EXPECT_EQ(info[3 + c.nameBytes], 1);
        }
    }
}

// One code above 0xFF switches the whole table to 16-bit entries, that of a included, and the flag
// must say so. The bit is 0x01 in the info tag but 0x04 in DefineFont2.
TEST_F(MovieFontTag, WideCodesAboveByteRange)
{
    glyph('a', 1, 0);
    glyph(0x100, 1, 1);
    SwfMovie movie = walkMovie([&](FGMovie& m) {
        return m.defineFont(1, font_) && m.defineFontInfo(1, font_, false) && m.defineFont2(2, font_, false);
    });
    EXPECT_EQ(movie.character(1)->codes, (std::vector<int>{'a', 0x100}));
    EXPECT_EQ(movie.character(1)->fontFlags & 0x01, 1);
    EXPECT_EQ(movie.character(2)->codes, (std::vector<int>{'a', 0x100}));
    EXPECT_EQ(movie.character(2)->fontFlags & 0x04, 0x04);
}

TEST_F(MovieFontTag, DefineFont2WithLayout)
{
    glyph('x', 2, 0);
    glyph('y', 5, 1);
    // Only y gets real bounds. They include negative values, which the layout has to carry.
    font_.findGlyph('y')->bounds = FGRect(-5, 300, -700, 10);
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineFont2(4, font_, true); });
    SwfCharacter const* f = movie.character(4);
    ASSERT_NE(f, nullptr);
    // Just the layout bit: two small outlines need no wide offsets, the codes fit in a byte, and
    // no style is set.
    EXPECT_EQ(f->fontFlags, 0x80);
    EXPECT_EQ(f->language, 1);
    EXPECT_EQ(f->glyphCount, 2);
    // The table has one entry more than glyphs, for the position of the codes, so two glyphs take
    // three entries of 2 bytes.
    EXPECT_EQ(f->offsets[0], 6u); // 2n + 2
    EXPECT_EQ(f->codes, (std::vector<int>{'x', 'y'}));
    ByteVec body = bodiesOf(movie, 48)[0];
    // The kerning count closes the layout.
    EXPECT_EQ(ByteVec(body.end() - 2, body.end()), (ByteVec{0, 0}));
}

// The single outline itself starts near the table in either case. What no longer fits in 16 bits
// is the entry after it, the position of the codes behind 16000 edges.
TEST_F(MovieFontTag, LargeOutlinesTakeWideOffsets)
{
    struct Case {
        int edges;
        bool wide;
    } const cases[] = {
        {100, false},
        {16000, true},
    };
    for (Case const& c : cases) {
        FGFont font;
        FGFont::Glyph* g = font.getGlyphRecord('a');
        g->outline = new FGShape();
        for (int i = 0; i < c.edges; ++i)
            g->outline->addLine(FGPoint(i * 3, 0), FGPoint(i * 3 + 1, 1000));
        g->used = true;
        g->index = 0;
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineFont2(1, font, false); });
        ASSERT_NE(movie.character(1), nullptr);
        EXPECT_EQ((movie.character(1)->fontFlags & 0x08) != 0, c.wide) << g->outline->records->size;
        // One glyph makes two table entries, 4 bytes with 16-bit offsets and 8 with 32-bit ones.
        EXPECT_EQ(movie.character(1)->offsets[0], c.wide ? 8u : 4u);
    }
}

// DefineFont knows 16-bit offsets only. When they do not suffice, defineFont writes a DefineFont2
// (tag 48) under the same id, so texts that refer to the font still find it.
TEST_F(MovieFontTag, DefineFontNeverWrapsItsOffsets)
{
    // The first outline passes 65535 bytes, so the second glyph's offset
    // would wrap.
    FGFont::Glyph* big = glyph('a', 20000, 0);
    glyph('b', 3, 1);
    wcscpy(font_.font.faceName, L"Secret");
    // Compiled ahead of writing so that the size can be checked; otherwise the test might pass
    // with an outline that is not large enough.
    ASSERT_TRUE(big->outline->compileRecords(nullptr, false, false));
    ASSERT_GT(big->outline->records->size, 65535);
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineFont(1, font_); });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 48, 1, 0}));
    SwfCharacter const* f = movie.character(1);
    ASSERT_NE(f, nullptr);
    // 32-bit offsets, no name, no style, each glyph's position as its code.
    EXPECT_EQ(f->fontFlags, 0x08);
    EXPECT_EQ(f->fontName, "");
    // The codes are the positions 0 and 1 and not those of a and b, so neither the name Secret nor
    // the characters used appear in the tag.
    EXPECT_EQ(f->codes, (std::vector<int>{0, 1}));
    EXPECT_EQ(f->glyphCount, 2);
}

// Skipping such a glyph would shift the indices of those after it, so the tag fails. Here b has a
// record and an index but no outline.
TEST_F(MovieFontTag, UsedGlyphWithoutOutlineFails)
{
    glyph('a', 2, 0);
    FGFont::Glyph* g = font_.getGlyphRecord('b');
    g->used = true;
    g->index = 1;
    bool wrote = true;
    makeMovie([&](FGMovie& m) { return m.defineFont2(1, font_, false); }, &wrote);
    EXPECT_FALSE(wrote);
}

// --- Texts ---------------------------------------------------------------------

// Texts in the Even font (1024 units per em; a and b advance 100, W 500;
// space 50), defined through the library.
class MovieTextTag : public SceneFonts {
protected:
    void SetUp() override
    {
        // The override replaces the base's SetUp, so it has to be called here, before a font is
        // looked up.
        SceneFonts::SetUp();
        even_ = library_.getFont(fontNamed(L"Even"));
        ASSERT_NE(even_, nullptr);
        // Both pointers come from the library, which keeps the objects; the fixture does not
        // release them.
        text_ = library_.newText();
        ASSERT_NE(text_, nullptr);
    }

    // Adds an element in the Even font unless another is given. addElement returns a negative
    // value on failure, which ends this helper at once.
    void add(int x, int y, int size, unsigned char const* color, wchar_t const* chars, FGFont* font = nullptr)
    {
        ASSERT_GE(text_->addElement(x, y, font ? font : even_, size, color, ZBStringW(chars), true), 0);
    }

    // The text's walk: the library numbered and written.
    SwfCharacter const* walkText(SwfMovie& movie, int code = 11)
    {
        // Numbering has to come before writing, as texts refer to fonts by id and to glyphs by
        // index.
        EXPECT_TRUE(library_.assignIds());
        // The movie goes to the caller's variable because the returned pointer leads into it and
        // must not outlive it.
        movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); });
        std::vector<SwfCharacter const*> texts = movie.definitions(code);
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? nullptr : texts[0];
    }

    FGLib library_;
    FGFont* even_ = nullptr;
    FGText* text_ = nullptr;
    // Red, green, blue, alpha. The alpha of 255 keeps texts in the first form, DefineText.
    unsigned char const black_[4] = {0, 0, 0, 255};
    unsigned char const red_[4] = {255, 0, 0, 255};
};

// A record takes at most 127 glyphs, so 300 split into 127, 127 and 46. With an advance of 100 the
// runs start at x = 10, 12710 and 25410.
TEST_F(MovieTextTag, LongElementsRunIn127GlyphRecordsThatContinueTheLine)
{
    std::wstring chars(300, L'a');
    add(10, 500, 1024, black_, chars.c_str());
    SwfMovie movie;
    SwfCharacter const* t = walkText(movie);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->records.size(), 3u);
    int const counts[3] = {127, 127, 46};
    // 0x8F is the record mark 0x80 with the bits for font and height (0x08), colour (0x04), y
    // (0x02) and x (0x01).
    for (int i = 0; i < 3; ++i) {
        SwfTextRecord const& r = t->records[i];
        EXPECT_EQ(int(r.glyphs.size()), counts[i]);
        // The first element states its whole style in every run; each run
        // starts where the previous one ended.
        EXPECT_EQ(r.flags, 0x8F) << i;
        EXPECT_EQ(r.x, 10 + 127 * 100 * i) << i;
        EXPECT_EQ(r.y, 500);
        EXPECT_EQ(r.height, 1024);
        EXPECT_EQ(r.advances[0], 100);
    }
}

// Each element is compared with the state the previous one left: font, height, colour and pen. The
// first ends its pen at 200 after two advances of 100, where the second begins, so the second
// states nothing.
TEST_F(MovieTextTag, StyleChangesAreStatedOnlyWhenTheyDiffer)
{
    unsigned char const translucent[4] = {0, 0, 0, 128};
    add(0, 300, 1024, black_, L"ab");
    add(200, 300, 1024, black_, L"ab");  // continues the line: no style part
    add(400, 300, 1024, red_, L"a");     // colour
    add(0, 900, 1024, red_, L"b");       // x and y
    add(100, 900, 512, red_, L"a");      // height
    add(150, 900, 512, red_, L"");       // empty: no record
    add(150, 900, 512, translucent, L"b"); // colour with alpha: DefineText2
    SwfMovie movie;
    // The single translucent colour moves the whole text to DefineText2 (33), the opaque elements
    // too, since colours have an alpha in that form.
    SwfCharacter const* t = walkText(movie, 33);
    ASSERT_NE(t, nullptr);
    std::vector<int> flags;
    for (SwfTextRecord const& r : t->records)
        flags.push_back(r.flags);
    // Six records for seven elements, as the empty one writes none. The last states its colour
    // alone: the a at half size advanced the pen by 50 from 100 to 150, and the empty element did
    // not disturb it.
    EXPECT_EQ(flags, (std::vector<int>{0x8F, 0, 0x84, 0x83, 0x88, 0x84}));
    EXPECT_EQ(t->records[3].x, 0);
    EXPECT_EQ(t->records[3].y, 900);
    EXPECT_EQ(t->records[4].height, 512);
    EXPECT_EQ(t->records[5].color[3], 128);
    EXPECT_EQ(t->records[1].glyphs, (std::vector<int>{0, 1}));
    // The advance of 100 scaled by the height, 100 * 512 / 1024.
    EXPECT_EQ(t->records[4].advances, (std::vector<int>{50}));
    // Glyph indices 0 and 1: one bit; advances up to 100: 8 bits.
    EXPECT_EQ(t->glyphBits, 1);
    // Advances are signed: 100 needs 7 bits and the sign one more.
    EXPECT_EQ(t->advanceBits, 8);
}

// Offsets in a record are signed 16-bit values, so a common part has to go into the translation of
// the text's matrix. The x offsets 100 and 60000 fit together only if between 27233 and 32868 is
// taken off: less leaves 60000 above 32767, more puts 100 below -32768.
TEST_F(MovieTextTag, OffsetsBeyond16BitsMoveIntoTheMatrix)
{
    struct Case {
        int x0, x1, y;
    } const cases[] = {
        {40000, 41000, 200},
        {-50000, -20000, 70000},
        {100, 60000, -40000},
    };
    for (Case const& c : cases) {
        FGLib library;
        FGFont* font = library.getFont(fontNamed(L"Even"));
        FGText* text = library.newText();
        text->matrix = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, 7.0f, 3.0f);
        // The matrix was set directly, past the text's methods, so the bounds have to be marked
        // for recalculation by hand.
        text->boundsDirty = true;
        text->addElement(c.x0, c.y, font, 1024, black_, ZBStringW(L"ab"), true);
        text->addElement(c.x1, c.y, font, 1024, black_, ZBStringW(L"b"), true);
        ASSERT_TRUE(library.assignIds());
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library); });
        std::vector<SwfCharacter const*> texts = movie.definitions(11);
        ASSERT_EQ(texts.size(), 1u);
        SwfCharacter const* t = texts[0];
        ASSERT_EQ(t->records.size(), 2u);
        // Only the sum is fixed, not how it is divided: the first case must come to 7 + 40000,
        // with the 7 from the text's own matrix.
        EXPECT_EQ(t->matrix.translateX + t->records[0].x, 7 + c.x0) << c.x0;
        EXPECT_EQ(t->matrix.translateX + t->records[1].x, 7 + c.x1) << c.x0;
        EXPECT_EQ(t->matrix.translateY + t->records[0].y, 3 + c.y) << c.x0;
    }
}

// A span of 70000 exceeds the 65535 that 16 bits cover, so no translation brings both elements
// into range and the text must fail instead of wrapping an offset.
TEST_F(MovieTextTag, OffsetsSpanningMoreThan16BitsFail)
{
    add(0, 0, 1024, black_, L"a");
    add(70000, 0, 1024, black_, L"a");
    ASSERT_TRUE(library_.assignIds());
    bool wrote = true;
    makeMovie([&](FGMovie& m) { return m.writeLibrary(library_); }, &wrote);
    EXPECT_FALSE(wrote);
}

// A glyph that the movie does not write is left out of the records (a
// glyph index 0 in its place would draw the font's first glyph): the run
// ends before it, and the glyph after it starts a run of its own at its pen,
// where the other outputs draw it.
TEST_F(MovieTextTag, AGlyphThatIsNotWrittenIsLeftOutAndTheNextKeepsItsPen)
{
    add(0, 0, 1024, black_, L"aba");
    ASSERT_TRUE(library_.assignIds());
    // Taken out after assignIds, which numbers the glyphs in use, so that b is left without an
    // index while the text still contains it.
    even_->findGlyph('b')->used = false;
    even_->findGlyph('b')->index = -1;
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); });
    std::vector<SwfCharacter const*> texts = movie.definitions(11);
    ASSERT_EQ(texts.size(), 1u);
    // The text aba gives two records of one glyph each instead of one record of three.
    ASSERT_EQ(texts[0]->records.size(), 2u);
    EXPECT_EQ(texts[0]->records[0].glyphs, (std::vector<int>{0}));
    EXPECT_EQ(texts[0]->records[0].advances, (std::vector<int>{100}));
    // The second run must state its x, because the pen in the file stands at 100 after the first
    // a, while the skipped b moves the real one on to 200.
    EXPECT_EQ(texts[0]->records[1].flags & 0x01, 0x01);
    EXPECT_EQ(texts[0]->records[1].x, 200);
    EXPECT_EQ(texts[0]->records[1].glyphs, (std::vector<int>{0}));
}

// A font whose face opens nowhere (the fallback family is not installed
// either) has no outlines, writes no glyph and so no definition: the
// elements in it are left out of the records and change no state, so that
// no record names the undefined font.
TEST_F(MovieTextTag, ElementsInAFontWithoutFaceAreLeftOut)
{
    struct Case {
        char const* name;
        bool withEven;                // elements in the Even font around it
        std::vector<int> flags;       // of the records written
    };
    Case const cases[] = {
        {"between drawn elements", true, {0x8F, 0}},
        {"alone", false, {}},
    };
    for (Case const& c : cases) {
        FGLib library;
        FGFont* even = library.getFont(fontNamed(L"Even"));
        FGFont* none = library.getFont(fontNamed(L"Missing"));
        FGText* text = library.newText();
        ASSERT_TRUE(even && none && text);
        text->boundsDirty = true;
        if (c.withEven)
            text->addElement(0, 0, even, 1024, black_, ZBStringW(L"ab"), true);
        // Differs from its neighbours in font, colour and y. If it changed the state in spite of
        // being left out, the element after it would have to state these again and its flags would
        // not be 0.
        text->addElement(0, 300, none, 1024, red_, ZBStringW(L"ab"), true);
        if (c.withEven)
            text->addElement(200, 0, even, 1024, black_, ZBStringW(L"a"), true);
        // A font without outlines is no error for the numbering, which still succeeds.
        ASSERT_TRUE(library.assignIds()) << c.name;
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library); });
        EXPECT_TRUE(movie.ok()) << c.name << ": " << movie.report();
        std::vector<SwfCharacter const*> texts = movie.definitions(11);
        ASSERT_EQ(texts.size(), 1u) << c.name;
        std::vector<int> flags;
        for (SwfTextRecord const& r : texts[0]->records) {
            flags.push_back(r.flags);
            // The font id is present only in records that state the font, so it is checked only
            // there.
            if (r.flags & 0x08) {
                EXPECT_EQ(r.fontId, even->id) << c.name;
            }
        }
        EXPECT_EQ(flags, c.flags) << c.name;
        // Only the Even font is defined.
        std::vector<SwfCharacter const*> fonts = movie.definitions(10);
        // A font may be written in either form, so both codes are collected before counting.
        for (SwfCharacter const* f : movie.definitions(48))
            fonts.push_back(f);
        // Alone, the font without a face yields a text without records and no font definition.
        ASSERT_EQ(fonts.size(), c.withEven ? 1u : 0u) << c.name;
        if (c.withEven) {
            EXPECT_EQ(fonts[0]->id, even->id) << c.name;
        }
    }
}

// A text without elements is still a valid definition that others may place, so it is written with
// an empty record list.
TEST(MovieTextTagPlain, ATextWithoutElements)
{
    FGText text;
    // The text is not part of a library here, so its bounds are brought up to date by hand before
    // they are written.
    text.updateBounds();
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineText(1, text); });
    SwfCharacter const* t = movie.character(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->code, 11);
    // With no glyph to measure, the widths fall back to small minimums and not to 0.
    EXPECT_EQ(t->glyphBits, 1);
    EXPECT_EQ(t->advanceBits, 2);
    EXPECT_TRUE(t->records.empty());
}

} // namespace
