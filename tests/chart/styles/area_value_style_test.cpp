/*
 * Checks how an area value style stores, copies, scales, recolours and draws its line, fill and
 * effect. The record tests read written bytes back into a fresh style, while the drawing tests
 * call prepare first, pass in points and read the resulting nodes back as text. Points are taken
 * two by two, each pair being a separate segment. An effect's strokes come before the line's own,
 * so node order matters.
 */
#include "chart/styles/area_value_style.h"

#include <gtest/gtest.h>

#include "chart/layout/nodes_array.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/stroke_nodes.h"
#include "chart/styles/style_records.h"
#include "scene/morph.h"
#include "scene/scene.h"

TEST(FCAreaValueStyle, DefaultsAndRecord)
{
    FCAreaValueStyle s;
    EXPECT_EQ(s.line.color, FCColor(0, 0, 0, 0xFF));
    EXPECT_EQ(s.line.width, 20);
    EXPECT_EQ(s.fill.color, FCColor(0xE0, 0, 0, 0xFF));
    EXPECT_EQ(s.effect.kind, kFCEffectNone);
    RecordBytes record = recordOf(s);
    // The record is a version word of 1 and then the three parts in this order, 4 + 16 + 16 + 24 =
    // 60 bytes.
    EXPECT_EQ(record, cat({le32(1), recordOf(s.line), recordOf(s.fill), recordOf(s.effect)}));
    EXPECT_EQ(record.size(), 4u + 16 + 16 + 24);

    FCAreaValueStyle changed;
    changed.line.kind = 0;
    changed.fill.type = kFCFillLinear;
    changed.effect.setGlow2(FCColor(4, 3, 2, 1), 6);
    FCAreaValueStyle back;
    EXPECT_EQ(readRecord(back, recordOf(changed)), kZBOSOk);
    EXPECT_TRUE(back.isEqual(changed));
    EXPECT_FALSE(back.isEqual(s));
    EXPECT_TRUE(s.isEqual(s));

    RecordBytes wrong = recordOf(changed);
    // The version word is little-endian, so its first byte turns version 1 into 2. The failed read
    // must leave the target equal to a default style.
    wrong[0] = 2;
    FCAreaValueStyle target;
    EXPECT_EQ(readRecord(target, wrong), kZBOSMalformed);
    EXPECT_TRUE(target.isEqual(s));
}

TEST(FCAreaValueStyle, SettersAndMembers)
{
    FCAreaValueStyle s;
    s.effect.setShadow(FCColor(), 5, 6, 7);
    s.line.kind = 0;
    s.line.width = 33;
    // Turns the hidden line back on and drops the effect, but keeps the width of 33 and the fill.
    s.setLineColor(FCColor(1, 2, 3, 4));
    EXPECT_EQ(s.line.kind, 1);
    EXPECT_EQ(s.line.color, FCColor(1, 2, 3, 4));
    EXPECT_EQ(s.line.width, 33);
    EXPECT_EQ(s.effect.kind, kFCEffectNone); // the shadow goes
    EXPECT_EQ(s.fill.color, FCColor(0xE0, 0, 0, 0xFF));

    FCAreaValueStyle copy;
    copy.copyStyle(s);
    EXPECT_TRUE(copy.isEqual(s));
    copy.setNone();
    EXPECT_EQ(copy.line.kind, 0);
    EXPECT_EQ(copy.fill.type, kFCFillNone);
    FCColor out(7, 7, 7, 7);
    EXPECT_EQ(copy.getAverageColor(out), 0);
    EXPECT_EQ(s.getAverageColor(out), 1);
    EXPECT_EQ(out, FCColor(0xE0, 0, 0, 0xFF));

    s.effect.setShadow(FCColor(), 5, 6, 7);
    s.scale(3.0f);
    EXPECT_EQ(s.line.width, 99);
    EXPECT_EQ(s.effect.size, 15);
    EXPECT_EQ(s.effect.distance, 21);
    FCGammaColorXForm invert;
    // The table maps v to 255 - v for red, green and blue only: 1, 2, 3 become 254, 253, 252 while
    // the alpha of 4 stays.
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    s.applyColorXForm(invert);
    EXPECT_EQ(s.line.color, FCColor(254, 253, 252, 4));
    EXPECT_EQ(s.fill.color, FCColor(0x1F, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(s.effect.color, FCColor(0xFF, 0xFF, 0xFF, 0xFF));
}

TEST(FCAreaValueStyle, OutlineOfEightPointsIsFourSegments)
{
    FGScene scene;
    FCNodesArray nodes;
    NodeList lines;
    FCAreaValueStyle s;
    s.prepare(scene.lib);
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 10, 0, 10, 0, 10, 10, 50, 50, 60, 60, 0, 10, 0, 0});
    s.drawPolygonArray(&scene, points, &nodes, nullptr, &lines);
    ASSERT_EQ(nodes.count, 1);
    EXPECT_EQ(edgeText(shapeOfNode(nodes.data[0])), "0,0>10,0 10,0>10,10 50,50>60,60 0,10>0,0 ");
    EXPECT_EQ(shapeOfNode(nodes.data[0])->fillStyles.count, 0); // the fill is the plot's
    EXPECT_TRUE(holdsNodesAt(lines, nodes, {0}));
}

TEST(FCAreaValueStyle, Strokes)
{
    // Strokes read as width/alpha in drawing order. A hard glow is twice its size plus the line
    // width, 2 * 50 + 20 = 120, and is drawn even when the line is hidden. A glow stacks ten
    // strokes that narrow from 26 to 2 while their alpha grows, then the line.
    struct Case {
        char const* name;
        int effectKind;
        int effectSize;
        int lineKind;
        int lineWidth;
        char const* strokes;
    } const cases[] = {
        {"hard glow of a line of width 0", kFCEffectHardGlow, 50, 1, 0, "100/255 "},
        {"hard glow of a line of kind 0", kFCEffectHardGlow, 50, 0, 20, "120/255 "},
        {"hard shadow", kFCEffectHardShadow, 12, 1, 20, "12/255 20/255 "},
        {"glow", kFCEffectGlow, 1, 1, 20, "26/2 23/5 20/8 18/11 15/14 13/17 10/19 7/22 5/25 2/28 20/255 "},
        {"plain", kFCEffectNone, 1, 1, 20, "20/255 "},
        {"hidden", kFCEffectNone, 1, 0, 20, ""},
    };
    for (Case const& c : cases) {
        FGScene scene;
        FCNodesArray nodes;
        FCAreaValueStyle s;
        s.effect.kind = c.effectKind;
        s.effect.size = c.effectSize;
        s.line.kind = c.lineKind;
        s.line.width = c.lineWidth;
        s.prepare(scene.lib);
        ZBTArray<FGPoint> points;
        setPoints(points, {0, 0, 10, 0});
        s.drawPolygonArray(&scene, points, &nodes, nullptr, nullptr);
        EXPECT_EQ(strokesOf(nodes), c.strokes) << c.name;
    }
}

TEST(FCAreaValueStyle, MorphAlwaysMakesTheLine)
{
    FGScene scene;
    FCNodesArray nodes;
    NodeList effects, lines;
    FCAreaValueStyle s;
    s.line.kind = 0;
    // The shadow lies 20 to the right and 0 down, so 0,100 becomes 20,100 in the start shape.
    s.effect.setShadow2(FCColor(), 8, 0, 20);
    s.prepare(scene.lib);
    ZBTArray<FGPoint> from, to;
    setPoints(from, {0, 100, 10, 100, 10, 100, 20, 100});
    setPoints(to, {0, 0, 10, 50});
    s.drawMorphPolygonArray(&scene, from, to, &nodes, &effects, &lines);
    ASSERT_EQ(nodes.count, 2);
    EXPECT_TRUE(holdsNodesAt(effects, nodes, {0}));
    EXPECT_TRUE(holdsNodesAt(lines, nodes, {1}));
    FGMorph* shadow = static_cast<FGMorph*>(nodes.data[0]->content);
    EXPECT_EQ(edgeText(shadow->start), "20,100>30,100 "); // one segment: the shorter list
    EXPECT_EQ(edgeText(shadow->end), "20,0>30,50 ");

    FCNodesArray raw;
    // The pointer form takes a count of segments: here one segment morphs from points 0 and 1 to
    // points 2 and 3 of the same array. Node 1 is the line, so it has no shadow offset.
    s.drawMorphPolygon(&scene, from.data, from.data + 2, 1, &raw, nullptr, nullptr);
    ASSERT_EQ(raw.count, 2);
    EXPECT_EQ(edgeText(static_cast<FGMorph*>(raw.data[1]->content)->end), "10,100>20,100 ");
    s.drawMorphPolygon(&scene, from.data, to.data, 1, nullptr, &effects, &lines);
    EXPECT_EQ(lines.count, 1); // nothing without the nodes array
}

TEST(FCAreaValueStyle, GivenLinesAndCounts)
{
    FGScene scene;
    FCAreaValueStyle s;
    s.prepare(scene.lib);
    // The given line replaces the style's own, hence strokes of 90 and not 20. It is prepared
    // separately because s.prepare ran before it existed.
    FCLineStyle wide;
    wide.width = 90;
    wide.prepare(nullptr);
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 10, 0, 20, 0, 30, 0});
    FCNodesArray a, b, c;
    s.drawPolygonWithLine(wide, &scene, points.data, 2, &a, nullptr, nullptr);
    s.drawPolygonArrayWithLine(wide, &scene, points, &b, nullptr, nullptr);
    // The count of 7 exceeds the four points held, so drawing stops at the two segments the array
    // has.
    s.drawPolygon(&scene, points, 7, &c, nullptr, nullptr);
    EXPECT_EQ(strokesOf(a), "90/255 ");
    EXPECT_EQ(strokesOf(b), "90/255 ");
    EXPECT_EQ(strokesOf(c), "20/255 ");
    EXPECT_EQ(edgeText(shapeOfNode(c.data[0])), "0,0>10,0 20,0>30,0 ");
}
