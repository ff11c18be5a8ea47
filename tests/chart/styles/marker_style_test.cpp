/*
 * Checks how a marker style is stored, copied, compared, scaled, recoloured and turned into a
 * vector shape. The shape tests mostly go through prepared(), which readies outline and fill, and
 * then shapeOf(), which calls createShape and drops the caller's reference. From then on the shape
 * is held by the FGLib alone, so each test keeps its library in scope while it looks at edges and
 * styles. The closing sweep ties drawsShape to createShape: a change to what one of them counts as
 * drawn has to be matched in the other.
 */
#include "chart/styles/marker_style.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "chart/styles/color_xform.h"
#include "chart/styles/style_records.h"
#include "scene/library.h"
#include "scene/shape.h"

namespace {

// The edges of a shape: "x,y>x,y" each, with "f" and the fill 0 index and
// "l" and the line index.
std::string edgesOf(FGShape const& s)
{
    // Style indices count from 1 and 0 means none, so "f1 l0" is an edge that bounds a fill but
    // strokes no line. Control points are left out of the text, so a curved edge would print like
    // a straight one; the circle test compares them itself.
    std::string out;
    for (int i = 0; i < s.edges.count; ++i) {
        FGShapeEdge const& e = s.edges.data[i];
        out += std::to_string(e.from.x) + "," + std::to_string(e.from.y) + ">" + std::to_string(e.to.x) + ","
               + std::to_string(e.to.y) + " f" + std::to_string(e.fill0) + " l" + std::to_string(e.line) + "; ";
    }
    return out;
}

// A marker of the kind, prepared as its owner prepares it.
FCMarkerStyle prepared(int kind, int size = 80)
{
    FCMarkerStyle m;
    m.kind = kind;
    m.size = size;
    // The styles that createShape puts into the shape are the ones prepare leaves, so this comes
    // before any shape is made. Tests that hide the outline or the fill change width, kind or type
    // afterwards, and createShape heeds the later value.
    m.outline.prepare(nullptr);
    m.fill.prepare(nullptr);
    return m;
}

// The shape of a marker; the caller's reference is dropped again, the
// library keeps the shape.
FGShape* shapeOf(FCMarkerStyle const& m, FGLib& lib)
{
    // createShape can return null, which is passed on to the test. After unref the pointer rests
    // on the library's reference, so lib has to outlive every use of the result.
    FGShape* shape = m.createShape(&lib);
    if (shape)
        shape->unref();
    return shape;
}

} // namespace

TEST(FCMarkerStyle, DefaultsAndRecord)
{
    FCMarkerStyle m;
    EXPECT_EQ(m.kind, kFCMarkerCircle);
    EXPECT_EQ(m.outline.kind, 1);
    EXPECT_EQ(m.outline.color, FCColor(0xE0, 0, 0, 0xFF));
    EXPECT_EQ(m.outline.width, 20);
    EXPECT_EQ(m.fill.type, kFCFillSolid);
    EXPECT_EQ(m.fill.color, FCColor(0xFF, 0xFF, 0, 0xFF));
    EXPECT_EQ(m.size, 80);
    EXPECT_FALSE(m.restyle);
    // The 44 bytes are spelled out instead of being read back, so a layout change made alike in
    // writer and reader still fails here. The version word comes first and the size last.
    EXPECT_EQ(recordOf(m), cat({le32(1), le32(1), le32(1), le32(1), {0xE0, 0, 0, 0xFF}, le32(20), le32(1),
                                le32(1), le32(1), {0xFF, 0xFF, 0, 0xFF}, le32(80)}));
}

TEST(FCMarkerStyle, RecordRoundTripAndVersions)
{
    FCMarkerStyle m;
    m.kind = kFCMarkerTickLeft;
    m.outline.kind = 0;
    m.fill.type = kFCFillLinear;
    m.fill.stopCount = 3;
    m.size = -7;
    m.restyle = true;
    FCMarkerStyle back;
    int used = 0;
    EXPECT_EQ(readRecord(back, recordOf(m), &used), kZBOSOk);
    // The reader must stop exactly at the end of the record, because marker records are embedded
    // in larger ones and the next field starts there.
    EXPECT_EQ(used, int(recordOf(m).size()));
    EXPECT_TRUE(back.isEqual(m));
    EXPECT_EQ(back.size, -7);
    EXPECT_FALSE(back.restyle); // never stored

    // 0 and 2 are the neighbours of version 1, the one the writer produces.
    for (uint32_t version : {0u, 2u}) {
        FCMarkerStyle target;
        // 33 is neither the default 80 nor the -7 in the record, so finding it again proves that a
        // refused record leaves the target as it was.
        target.size = 33;
        RecordBytes bytes = recordOf(m);
        // The version is a little-endian word, so its low byte is enough: the other three are
        // already 0.
        bytes[0] = uint8_t(version);
        EXPECT_EQ(readRecord(target, bytes), kZBOSMalformed) << version;
        EXPECT_EQ(target.size, 33);
        EXPECT_EQ(target.kind, kFCMarkerCircle);
    }
}

TEST(FCMarkerStyle, CopiesLeaveTheRestyleFlag)
{
    FCMarkerStyle a;
    a.kind = 4;
    a.size = 12;
    a.restyle = true;
    FCMarkerStyle b;
    b = a;
    EXPECT_EQ(b.kind, 4);
    EXPECT_EQ(b.size, 12);
    EXPECT_FALSE(b.restyle);
    FCMarkerStyle c;
    // Here the flag is set on the target and clear on the source. Together with the assignment
    // above this shows that copying neither sets nor clears it.
    c.restyle = true;
    c.copyStyle(FCMarkerStyle());
    EXPECT_TRUE(c.restyle);
    FCMarkerStyle d(a);
    EXPECT_FALSE(d.restyle);
}

TEST(FCMarkerStyle, IsEqual)
{
    FCMarkerStyle a, b;
    EXPECT_TRUE(a.isEqual(b));
    b.size = 81;
    EXPECT_FALSE(a.isEqual(b));
    // The sizes still differ at this point, 80 against 81, and the next line makes the fills
    // differ too.
    a.kind = b.kind = kFCMarkerNone;
    a.fill.type = kFCFillNone;
    EXPECT_TRUE(a.isEqual(b)); // kind 0: nothing else counts
    b.kind = 2;
    EXPECT_FALSE(a.isEqual(b));
}

TEST(FCMarkerStyle, AverageColour)
{
    // A fill of any type but none decides alone: in the second row its alpha of 0 gives result 0,
    // yet its colour is still written. The outline is asked when the fill is none, and counts if
    // its kind is set and its width is above 0. Kind 0 gives no colour at all.
    struct Case {
        int kind;
        int fillType;
        FCColor fillColor;
        int outlineKind;
        int outlineWidth;
        FCColor outlineColor;
        int result;
        FCColor expected;
    } const cases[] = {
        {1, kFCFillSolid, {1, 2, 3, 255}, 1, 20, {9, 9, 9, 255}, 1, {1, 2, 3, 255}},
        {1, kFCFillSolid, {1, 2, 3, 0}, 1, 20, {9, 9, 9, 255}, 0, {1, 2, 3, 0}}, // no fallback
        {1, kFCFillNone, {1, 2, 3, 255}, 1, 20, {9, 9, 9, 255}, 1, {9, 9, 9, 255}},
        {1, kFCFillNone, {1, 2, 3, 255}, 1, 0, {9, 9, 9, 255}, 0, {7, 7, 7, 7}},
        {1, kFCFillNone, {1, 2, 3, 255}, 0, 20, {9, 9, 9, 255}, 0, {7, 7, 7, 7}},
        {0, kFCFillSolid, {1, 2, 3, 255}, 1, 20, {9, 9, 9, 255}, 0, {7, 7, 7, 7}},
    };
    for (Case const& c : cases) {
        FCMarkerStyle m;
        m.kind = c.kind;
        m.fill.type = c.fillType;
        m.fill.color = c.fillColor;
        m.outline.kind = c.outlineKind;
        m.outline.width = c.outlineWidth;
        m.outline.color = c.outlineColor;
        // A value found in no row, so a case that must leave the output untouched can be told from
        // one that writes it.
        FCColor out(7, 7, 7, 7);
        EXPECT_EQ(m.getAverageColor(out), c.result) << int(&c - cases);
        EXPECT_EQ(out, c.expected) << int(&c - cases);
    }
}

TEST(FCMarkerStyle, ScaleKeepsADot)
{
    // A size other than 0 does not shrink below 2 in magnitude: 1 x 0.25 would vanish as 0.25 and
    // becomes 2, and -1 becomes -2 with its sign kept. 0 stays 0 at any factor, and 10 x 0.5 is a
    // plain 5.
    struct Case {
        int size;
        float factor;
        int expected;
    } const cases[] = {
        {80, 2.0f, 160}, {1, 0.25f, 2}, {-1, 0.25f, -2}, {0, 5.0f, 0}, {10, 0.5f, 5}, {3, 0.5f, 2},
    };
    for (Case const& c : cases) {
        FCMarkerStyle m;
        m.size = c.size;
        m.scale(c.factor);
        EXPECT_EQ(m.size, c.expected) << c.size << " x " << c.factor;
    }
    FCMarkerStyle m;
    // 20 x 0.01 is 0.2, held at 1, so the smallest outline differs from the smallest marker size
    // of 2.
    m.scale(0.01f);
    EXPECT_EQ(m.outline.width, 1); // the outline keeps the rule of lines
}

TEST(FCMarkerStyle, ColourTransformAndPictures)
{
    FCGammaColorXForm gamma;
    // Inverting makes each channel easy to follow: 0xE0 is 224 and 255 - 224 = 31 = 0x1F. Alpha
    // must bypass the table, or the opaque 255 would turn into 0.
    for (int i = 0; i < 256; ++i)
        gamma.table[i] = uint8_t(255 - i);
    FCMarkerStyle m;
    m.applyColorXForm(gamma);
    EXPECT_EQ(m.outline.color, FCColor(0x1F, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(m.fill.color, FCColor(0, 0, 0xFF, 0xFF));

    ZBTArray<int> ids;
    m.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 0);
    m.fill.type = kFCFillBitmap;
    m.fill.bitmapId = 4;
    m.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 4);
}

TEST(FCMarkerStyle, OutlinesOfEachKind)
{
    // The text fixes the starting corner and the order of the edges as well as their place. Kinds
    // 2 to 5 are one closed path with fill and line; 6 to 8 are a filled square without line,
    // followed by unfilled strokes; 9 to 11 are a single stroke. An unknown kind such as 12 still
    // gives a shape, but an empty one.
    struct Case {
        int kind;
        char const* edges;
    } const cases[] = {
        {2, "80,0>0,80 f1 l1; 0,80>-80,0 f1 l1; -80,0>0,-80 f1 l1; 0,-80>80,0 f1 l1; "},
        {3, "80,80>80,-80 f1 l1; 80,-80>-80,-80 f1 l1; -80,-80>-80,80 f1 l1; -80,80>80,80 f1 l1; "},
        {4, "0,-80>-80,80 f1 l1; -80,80>80,80 f1 l1; 80,80>0,-80 f1 l1; "},
        {5, "0,80>80,-80 f1 l1; 80,-80>-80,-80 f1 l1; -80,-80>0,80 f1 l1; "},
        {6, "80,80>80,-80 f1 l0; 80,-80>-80,-80 f1 l0; -80,-80>-80,80 f1 l0; -80,80>80,80 f1 l0; "
            "60,60>-60,-60 f0 l1; -60,60>60,-60 f0 l1; "},
        {7, "80,80>80,-80 f1 l0; 80,-80>-80,-80 f1 l0; -80,-80>-80,80 f1 l0; -80,80>80,80 f1 l0; "
            "0,60>0,-60 f0 l1; -60,0>60,0 f0 l1; "},
        // 60 / sqrt(2) + 0.5 = 42.9: the diagonal arms end at 42.
        {8, "80,80>80,-80 f1 l0; 80,-80>-80,-80 f1 l0; -80,-80>-80,80 f1 l0; -80,80>80,80 f1 l0; "
            "0,60>0,-60 f0 l1; -60,0>60,0 f0 l1; 42,42>-42,-42 f0 l1; -42,42>42,-42 f0 l1; "},
        {9, "0,0>80,0 f0 l1; "},
        {10, "-80,0>80,0 f0 l1; "},
        {11, "0,0>-80,0 f0 l1; "},
        {12, ""},
    };
    for (Case const& c : cases) {
        FGLib lib;
        FCMarkerStyle m = prepared(c.kind);
        FGShape* shape = shapeOf(m, lib);
        ASSERT_NE(shape, nullptr) << c.kind;
        EXPECT_EQ(edgesOf(*shape), c.edges) << c.kind;
        bool drawn = c.kind <= 11;
        EXPECT_EQ(shape->lineStyles.count, drawn ? 1 : 0) << c.kind;
        // Kinds 9 to 11 have no area, so they add no fill style although the marker's fill is
        // solid.
        EXPECT_EQ(shape->fillStyles.count, drawn && c.kind < 9 ? 1 : 0) << c.kind;
    }
}

TEST(FCMarkerStyle, ShapeStylesAreThePreparedOnes)
{
    FGLib lib;
    FCMarkerStyle m = prepared(kFCMarkerSquare);
    m.fill.movieFill.matrix.tx = 123.0f; // as prepared, never fitted
    FGShape* shape = shapeOf(m, lib);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->lineStyles.count, 1);
    EXPECT_EQ(shape->lineStyles.data[0].width, 20);
    EXPECT_EQ(shape->lineStyles.data[0].red, 0xE0);
    ASSERT_EQ(shape->fillStyles.count, 1);
    EXPECT_EQ(shape->fillStyles.data[0].matrix.tx, 123.0f);
    EXPECT_EQ(shape->fillStyles.data[0].green, 0xFF);
    EXPECT_EQ(shape->edges.count, 4);
}

TEST(FCMarkerStyle, CircleOfTheSize)
{
    FGLib lib;
    FGShape* shape = shapeOf(prepared(kFCMarkerCircle, 50), lib);
    ASSERT_NE(shape, nullptr);
    // The reference circle is built directly around the origin with the marker's size as its
    // radius, so the test does not depend on how addCircle places its curves.
    FGShape circle;
    circle.addCircle(FGPoint(0, 0), 50);
    ASSERT_EQ(shape->edges.count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(shape->edges.data[i].to, circle.edges.data[i].to);
        EXPECT_EQ(shape->edges.data[i].control, circle.edges.data[i].control);
        EXPECT_EQ(shape->edges.data[i].fill0, 1);
        EXPECT_EQ(shape->edges.data[i].line, 1);
    }
}

TEST(FCMarkerStyle, WhatShowsDecidesTheShape)
{
    FGLib lib;
    // Neither outline nor fill: no shape at all, not an empty one.
    FCMarkerStyle nothing = prepared(kFCMarkerSquare);
    // Width 0 hides the outline just as kind 0 does in the tick case below, even though kind is
    // still 1 here.
    nothing.outline.width = 0;
    nothing.fill.type = kFCFillNone;
    EXPECT_EQ(nothing.createShape(&lib), nullptr);
    FCMarkerStyle none = prepared(kFCMarkerNone);
    EXPECT_EQ(none.createShape(&lib), nullptr);
    // Neither refused marker may leave anything behind in the library.
    EXPECT_EQ(lib.chars.count, 0);

    // A tick needs its outline: with the fill alone the shape stays empty.
    FCMarkerStyle tick = prepared(kFCMarkerTickRight);
    tick.outline.kind = 0;
    FGShape* empty = shapeOf(tick, lib);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(empty->lineStyles.count, 0);

    // A cross without outline is the filled square alone.
    FCMarkerStyle cross = prepared(kFCMarkerStar);
    cross.outline.width = 0;
    FGShape* square = shapeOf(cross, lib);
    // The star has eight edges with an outline; the four strokes go and the square stays.
    EXPECT_EQ(square->edges.count, 4);
    EXPECT_EQ(square->lineStyles.count, 0);

    // A diamond without fill is outlined only.
    FCMarkerStyle outline = prepared(kFCMarkerDiamond);
    outline.fill.type = kFCFillNone;
    FGShape* diamond = shapeOf(outline, lib);
    EXPECT_EQ(diamond->fillStyles.count, 0);
    EXPECT_EQ(diamond->edges.data[0].fill0, 0);
    EXPECT_EQ(diamond->edges.data[0].line, 1);
}

TEST(FCMarkerStyle, CrossArmsReachTwentyTwips)
{
    FGLib lib;
    // With size 10 the square reaches 10 from the centre, but the arms are held to at least 20 and
    // stick out of it. Edges 0 to 3 are the square, 4 and 5 the upright and level strokes, 6 and 7
    // the diagonals.
    FCMarkerStyle m = prepared(kFCMarkerStar, 10);
    FGShape* shape = shapeOf(m, lib);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->edges.count, 8);
    FGShapeEdge const& upright = shape->edges.data[4];
    EXPECT_EQ(upright.from, FGPoint(0, 20));
    EXPECT_EQ(upright.to, FGPoint(0, -20));
    // 20 / sqrt(2) + 0.5 = 14.6
    EXPECT_EQ(shape->edges.data[6].from, FGPoint(14, 14));
}

TEST(FCMarkerStyle, DegenerateEdgesFollowTheShape)
{
    // Size 0: the path's edges have no length and are skipped, the strokes
    // of the crosses are always added.
    FGLib lib;
    FGShape* square = shapeOf(prepared(kFCMarkerSquare, 0), lib);
    EXPECT_EQ(square->edges.count, 0);
    FGShape* cross = shapeOf(prepared(kFCMarkerUprightCross, 0), lib);
    EXPECT_EQ(cross->edges.count, 2);
    FGShape* bar = shapeOf(prepared(kFCMarkerBar, 0), lib);
    EXPECT_EQ(bar->edges.count, 0);
}

TEST(FCMarkerStyle, CallerHoldsAReference)
{
    FGLib lib;
    FCMarkerStyle m = prepared(kFCMarkerDiamond);
    // Called directly instead of through shapeOf, so that the caller's reference is still there to
    // be counted.
    FGShape* shape = m.createShape(&lib);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->refCount(), 2); // the library's and the caller's
    ASSERT_EQ(lib.chars.count, 1);
    EXPECT_EQ(lib.chars.data[0], shape);
    shape->unref();
    EXPECT_EQ(shape->refCount(), 1);
    EXPECT_EQ(m.createShape(nullptr), nullptr);
}

TEST(FCMarkerStyle, ExtremeSizesStayInRange)
{
    FGLib lib;
    // -s of the smallest int does not fit: it is held to the largest.
    FGShape* square = shapeOf(prepared(kFCMarkerSquare, INT32_MIN), lib);
    ASSERT_EQ(square->edges.count, 4);
    // For size s the first edge runs from (s, s) to (s, -s). Negating -2147483648 would need
    // 2147483648, one more than an int holds, so the far end is 2147483647.
    EXPECT_EQ(square->edges.data[0].from, FGPoint(INT32_MIN, INT32_MIN));
    EXPECT_EQ(square->edges.data[0].to, FGPoint(INT32_MIN, INT32_MAX));
    // A negative size leaves the crosses their shortest arms.
    FGShape* star = shapeOf(prepared(kFCMarkerStar, INT32_MIN), lib);
    EXPECT_EQ(star->edges.data[4].from, FGPoint(0, 20));
}

// What a marker draws is known without making its shape: for every kind
// (and one past the last), size and showing outline and fill, drawsShape
// says whether createShape makes a shape with an edge.
TEST(FCMarkerStyle, DrawsShapeIsWhetherTheShapeHasAnEdge)
{
    FGLib lib;
    // Sizes around 0 and at both ends of the range, where skipped edges, shortest arms and the
    // held negation could make the two answers differ.
    int32_t const sizes[] = {0, 1, -1, 2, 80, -80, INT32_MAX, INT32_MIN};
    int checked = 0;
    for (int kind = kFCMarkerNone; kind <= kFCMarkerTickLeft + 1; ++kind) {
        for (int32_t size : sizes) {
            // Bit 0 keeps the outline and bit 1 keeps the fill, so 0 hides both and 3 shows both.
            for (int shows = 0; shows < 4; ++shows) {
                FCMarkerStyle m = prepared(kind, size);
                if (!(shows & 1))
                    m.outline.width = 0;
                if (!(shows & 2))
                    m.fill.type = kFCFillNone;
                FGShape* shape = shapeOf(m, lib);
                // No shape and a shape without edges count alike as not drawn.
                bool drawn = shape && !shape->empty();
                EXPECT_EQ(m.drawsShape(), drawn) << "kind " << kind << ", size " << size << ", shows " << shows;
                checked += drawn ? 1 : 0;
            }
        }
    }
    // Guards the sweep itself: if no shape were ever drawn, a drawsShape that returned false
    // throughout would pass.
    EXPECT_GT(checked, 0);
}
