/*
 * Checks the pie value style on its own: the bytes it saves, the failures it reports on reading,
 * its copies, its average colour and the strokes it draws. Records are compared byte for byte, so
 * a changed default or field order makes a test fail. The drawing tests call prepare with the
 * scene's library before they draw, then judge the result from the nodes array, turned into text
 * with one entry per stroke.
 */
#include "chart/styles/pie_value_style.h"

#include <gtest/gtest.h>

#include "chart/layout/nodes_array.h"
#include "chart/styles/stroke_nodes.h"
#include "chart/styles/style_records.h"
#include "scene/scene.h"

namespace {

// The effect block that ends a default style's record. It is spelled out here rather than produced
// by the writer, so the expected bytes stay independent of the code they check.
const RecordBytes kDefaultEffect = cat({le32(1), le32(0), {0, 0, 0, 0xFF}, le32(120), le32(45), le32(80)});

} // namespace

TEST(FCPieValueStyle, DefaultsAndRecord)
{
    FCPieValueStyle s;
    EXPECT_EQ(s.line.color, FCColor(0, 0, 0, 0xFF));
    EXPECT_EQ(s.line.width, 20);
    EXPECT_EQ(s.fill.type, kFCFillSolid);
    EXPECT_EQ(s.fill.color, FCColor(0xE0, 0, 0, 0xFF));
    EXPECT_EQ(recordOf(s), cat({le32(1), le32(1), le32(1), {0, 0, 0, 0xFF}, le32(20), le32(1), le32(1), le32(1),
                                {0xE0, 0, 0, 0xFF}, le32(0), le32(0), kDefaultEffect}));
}

TEST(FCPieValueStyle, RecordRoundTripAndVersions)
{
    FCPieValueStyle s;
    s.explodePercent = 25;
    s.outlineMode = 2;
    s.fill.type = kFCFillRadial;
    s.effect.setShadow2(FCColor(1, 2, 3, 4), 5, 6, 7);
    FCPieValueStyle back;
    int used = 0;
    EXPECT_EQ(readRecord(back, recordOf(s), &used), kZBOSOk);
    // A reader that took too few or too many bytes would shift whatever follows the record in a
    // longer stream.
    EXPECT_EQ(used, int(recordOf(s).size()));
    EXPECT_TRUE(back.isEqual(s));
    // The version is a little-endian word at the front, so overwriting byte 0 turns 1 into 0 or 2.
    // Both must be refused, and the target must still equal a new style.
    for (uint8_t version : {0, 2}) {
        FCPieValueStyle target;
        RecordBytes wrong = recordOf(s);
        wrong[0] = version;
        EXPECT_EQ(readRecord(target, wrong), kZBOSMalformed);
        EXPECT_TRUE(target.isEqual(FCPieValueStyle()));
    }
}

TEST(FCPieValueStyle, CopiesAndSetters)
{
    FCPieValueStyle exploded;
    exploded.explodePercent = 40;
    exploded.outlineMode = 1;
    exploded.fill.color = FCColor(1, 1, 1, 255);
    FCPieValueStyle keep;
    keep.explodePercent = 5;
    // The second argument decides whether the explode value travels too: 0 keeps the target's 5, 1
    // takes the source's 40. The outline mode and the fill are copied even with 0.
    keep.copyStyle(exploded, 0);
    EXPECT_EQ(keep.explodePercent, 5);
    EXPECT_EQ(keep.outlineMode, 1);
    EXPECT_EQ(keep.fill.color, FCColor(1, 1, 1, 255));
    keep.copyStyle(exploded, 1);
    EXPECT_EQ(keep.explodePercent, 40);
    FCPieValueStyle copy(exploded);
    EXPECT_TRUE(copy.isEqual(exploded));
    copy.explodePercent = 41;
    EXPECT_FALSE(copy.isEqual(exploded));

    copy.effect.setGlow(FCColor(), 9);
    copy.line.width = 3;
    // setColors does more than recolour: the width goes from 3 back to 20 and the glow set just
    // before is dropped.
    copy.setColors(FCColor(1, 2, 3, 4), FCColor(5, 6, 7, 8));
    EXPECT_EQ(copy.line.kind, 1);
    EXPECT_EQ(copy.line.color, FCColor(1, 2, 3, 4));
    EXPECT_EQ(copy.line.width, 20);
    EXPECT_EQ(copy.fill.type, kFCFillSolid);
    EXPECT_EQ(copy.fill.color, FCColor(5, 6, 7, 8));
    EXPECT_EQ(copy.effect.kind, kFCEffectNone);
    copy.effect.setGlow(FCColor(), 9);
    copy.setNone();
    EXPECT_EQ(copy.line.kind, 0);
    EXPECT_EQ(copy.fill.type, kFCFillNone);
    EXPECT_EQ(copy.effect.kind, kFCEffectNone);
}

TEST(FCPieValueStyle, AverageColour)
{
    // The fill decides first, and the line stands in when the fill is absent or has alpha 0. A
    // picture fill gives plain red, not its stored 9, 9, 9.
    struct Case {
        char const* name;
        int fillType;
        FCColor fill;
        int lineKind;
        int lineWidth;
        int result;
        FCColor expected;
    } const cases[] = {
        {"default", kFCFillSolid, {0xE0, 0, 0, 0xFF}, 1, 20, 1, {0xE0, 0, 0, 0xFF}},
        {"transparent fill, the line", kFCFillSolid, {9, 9, 9, 0}, 1, 20, 1, {0, 0, 0x40, 0xFF}},
        {"transparent fill, no line", kFCFillSolid, {9, 9, 9, 0}, 0, 20, 0, {9, 9, 9, 0}},
        {"no fill, the line", kFCFillNone, {9, 9, 9, 255}, 1, 20, 1, {0, 0, 0x40, 0xFF}},
        {"nothing", kFCFillNone, {9, 9, 9, 255}, 1, 0, 0, {7, 7, 7, 7}},
        {"picture", kFCFillBitmap, {9, 9, 9, 255}, 1, 20, 1, {0xFF, 0, 0, 0xFF}},
    };
    for (Case const& c : cases) {
        FCPieValueStyle s;
        s.fill.type = c.fillType;
        s.fill.color = c.fill;
        s.line.kind = c.lineKind;
        s.line.width = c.lineWidth;
        s.line.color = FCColor(0, 0, 0x40, 0xFF);
        // The 7s show whether the output was written. A transparent fill without a line returns 0
        // but still writes 9, 9, 9, 0; no fill with a zero-width line returns 0 and leaves the 7s.
        FCColor out(7, 7, 7, 7);
        EXPECT_EQ(s.getAverageColor(out), c.result) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(FCPieValueStyle, ScaleLeavesTheExplodeValue)
{
    FCPieValueStyle s;
    s.explodePercent = 30;
    s.effect.setShadow(FCColor(), 10, 45, 8);
    // A factor of 2 doubles lengths: line width 20 to 40, effect size 10 to 20, distance 8 to 16.
    s.scale(2.0f);
    EXPECT_EQ(s.line.width, 40);
    EXPECT_EQ(s.effect.size, 20);
    EXPECT_EQ(s.effect.distance, 16);
    EXPECT_EQ(s.explodePercent, 30);
    ZBTArray<int> ids;
    s.fill.type = kFCFillBitmap;
    s.fill.bitmapId = 3;
    s.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 1);
}

TEST(FCPieValueStyle, Strokes)
{
    // Strokes read as width/alpha in drawing order. A soft shadow of size 10 on a line of width 20
    // starts at 20 + 10 = 30 and takes ten strokes, each 3 narrower and more opaque. A glow adds
    // its size on both sides: 20 + 2 * 10 = 40. Both count the line's width even when its kind is
    // 0.
    struct Case {
        char const* name;
        int effectKind;
        int effectSize;
        int lineKind;
        char const* strokes;
        int effects;
    } const cases[] = {
        {"default outline", kFCEffectNone, 0, 1, "20/255 ", 0},
        {"hard shadow draws nothing here", kFCEffectHardShadow, 40, 1, "20/255 ", 0},
        {"soft shadow", kFCEffectShadow, 10, 1, "30/2 27/5 24/8 21/11 18/14 15/17 12/19 9/22 6/25 3/28 20/255 ", 10},
        {"soft shadow of a hidden line", kFCEffectShadow, 10, 0,
         "30/2 27/5 24/8 21/11 18/14 15/17 12/19 9/22 6/25 3/28 ", 10},
        {"glow counts the hidden line's width", kFCEffectHardGlow, 10, 0, "40/255 ", 1},
        {"unknown effect", 9, 10, 1, "20/255 ", 0},
    };
    for (Case const& c : cases) {
        FGScene scene;
        FCNodesArray nodes;
        NodeList effects, lines;
        FCPieValueStyle s;
        s.effect.kind = c.effectKind;
        s.effect.size = c.effectSize;
        s.line.kind = c.lineKind;
        s.prepare(scene.lib);
        ZBTArray<FGPoint> points;
        setPoints(points, {0, 0, 100, 0, 100, 0, 0, 100});
        s.drawShape(&scene, points, &nodes, &effects, &lines);
        EXPECT_EQ(strokesOf(nodes), c.strokes) << c.name;
        EXPECT_EQ(effects.count, c.effects) << c.name;
        EXPECT_EQ(lines.count, c.lineKind) << c.name;
        if (lines.count) {
            // The line's own node is added after those of the effect, so it comes last in the
            // array.
            EXPECT_EQ(lines.data[0], nodes.data[nodes.count - 1]) << c.name;
        }
    }
}

TEST(FCPieValueStyle, DrawingNeedsTheNodesArray)
{
    FGScene scene;
    NodeList lines;
    FCPieValueStyle s;
    s.prepare(scene.lib);
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 100, 0});
    s.drawShape(&scene, points, nullptr, nullptr, &lines);
    EXPECT_EQ(lines.count, 0);
    EXPECT_EQ(scene.lib->chars.count, 0);
}

TEST(FCPieValueStyle, DrawingVariants)
{
    FGScene scene;
    FCPieValueStyle s;
    s.prepare(scene.lib);
    FCLineStyle red;
    red.color = FCColor(255, 0, 0, 255);
    red.width = 7;
    red.prepare(nullptr);
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 10, 0, 20, 0, 30, 0, 40});
    FCNodesArray a, b, c, d;
    s.drawShapeWithLine(red, &scene, points, &a, nullptr, nullptr);
    // The points hold two whole segments, so a count of 9 is cut to 2. The next call passes a bare
    // pointer to the third point; it carries no length, so there the caller's count has to fit. A
    // count of 0 adds no node at all.
    s.drawSegments(&scene, points, 9, &b, nullptr, nullptr);
    s.drawSegmentsWithLine(red, &scene, points.data + 2, 1, &c, nullptr, nullptr);
    s.drawSegments(&scene, points, 0, &d, nullptr, nullptr);
    EXPECT_EQ(strokesOf(a), "7/255 ");
    EXPECT_EQ(edgeText(shapeOfNode(a.data[0])), "0,0>10,0 20,0>30,0 ");
    EXPECT_EQ(edgeText(shapeOfNode(b.data[0])), "0,0>10,0 20,0>30,0 ");
    EXPECT_EQ(edgeText(shapeOfNode(c.data[0])), "20,0>30,0 ");
    EXPECT_EQ(d.count, 0);
}
