/*
 * Checks the line that joins chart values: its stroke, dash kind, arrow head and an effect such as
 * a glow or shadow. The first half covers records, copying, comparison, scaling and colours. The
 * second half draws into a scene, where each effect stroke and then the line itself becomes a
 * node, appended so that effects lie underneath. One array owns the nodes, while separate lists
 * record which of them are effects and which are lines. A style has to be prepared before it
 * draws, and points are taken in pairs, one pair per segment.
 */
#include "chart/styles/line_value_style.h"

#include <gtest/gtest.h>

#include "chart/layout/nodes_array.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/stroke_nodes.h"
#include "chart/styles/style_records.h"
#include "scene/morph.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"

namespace {

// The effect's own record: version, kind, colour, then the size 120, the angle 45 and the distance
// 80. The shadow tests further down rely on the last two.
const RecordBytes kDefaultEffect = cat({le32(1), le32(0), {0, 0, 0, 0xFF}, le32(120), le32(45), le32(80)});

FCLineValueStyle preparedWith(int effectKind, int size)
{
    FCLineValueStyle s;
    s.effect.kind = effectKind;
    s.effect.size = size;
    // Prepare comes after the effect is set, so that the values used for drawing include it.
    s.prepare();
    return s;
}

} // namespace

TEST(FCLineValueStyle, DefaultsAndRecord)
{
    FCLineValueStyle s;
    EXPECT_EQ(s.line.kind, 1);
    EXPECT_EQ(s.line.color, FCColor(0xE0, 0, 0, 0xFF));
    EXPECT_EQ(s.line.width, 60);
    EXPECT_EQ(s.effect.kind, kFCEffectNone);
    EXPECT_EQ(s.effect.color, FCColor(0, 0, 0, 0xFF)); // opaque, unlike a frame's
    // After its version the record holds the complete line record with a version of its own, then
    // the dash kind, one byte for the arrow head, its size, length and width, and the effect.
    EXPECT_EQ(recordOf(s), cat({le32(1), le32(1), le32(1), {0xE0, 0, 0, 0xFF}, le32(60), le32(0), {0}, le32(100),
                                le32(1), le32(1), kDefaultEffect}));
}

TEST(FCLineValueStyle, RecordRoundTripAndVersions)
{
    FCLineValueStyle s;
    s.line.kind = 0;
    s.dashKind = 7;
    s.arrowHead = true;
    s.arrowSize = 150;
    s.arrowLength = -4; // kept as stored; the arrow head holds it to 0-2 when used
    s.arrowWidth = 9;
    s.effect.setGlow(FCColor(1, 2, 3, 4), 33);
    FCLineValueStyle back;
    EXPECT_EQ(readRecord(back, recordOf(s)), kZBOSOk);
    EXPECT_TRUE(back.isEqual(s));
    EXPECT_EQ(back.arrowLength, -4);
    EXPECT_EQ(back.arrowWidth, 9);

    RecordBytes bytes = recordOf(s);
    bytes[20] = 5; // the arrow-head byte: any value but 0 is true
    FCLineValueStyle five;
    EXPECT_EQ(readRecord(five, bytes), kZBOSOk);
    EXPECT_TRUE(five.arrowHead);

    // Only version 1 is known. The target must still equal a new style, so nothing of the refused
    // record was taken.
    for (uint8_t version : {0, 2}) {
        FCLineValueStyle target;
        RecordBytes wrong = recordOf(s);
        wrong[0] = version;
        EXPECT_EQ(readRecord(target, wrong), kZBOSMalformed) << int(version);
        EXPECT_TRUE(target.isEqual(FCLineValueStyle()));
    }
}

TEST(FCLineValueStyle, CopiesAndSetters)
{
    FCLineValueStyle dashed;
    dashed.dashKind = 3;
    dashed.arrowHead = true;
    dashed.arrowSize = 7;
    dashed.line.color = FCColor(1, 1, 1, 255);
    dashed.effect.setShadow(FCColor(), 5, 6, 7);

    FCLineValueStyle look;
    // Copying the look takes the line and the effect. Dash and arrow head stay as they were in the
    // target, here at their defaults.
    look.copyStyle(dashed);
    EXPECT_EQ(look.line.color, dashed.line.color);
    EXPECT_EQ(look.effect.kind, kFCEffectShadow);
    EXPECT_EQ(look.dashKind, 0);
    EXPECT_FALSE(look.arrowHead);
    EXPECT_EQ(look.arrowSize, 100);

    FCLineValueStyle full(dashed);
    EXPECT_TRUE(full.isEqual(dashed));

    // Setting a colour also makes the line plain again: visible, undashed, without arrow head or
    // effect.
    full.setColor(FCColor(9, 8, 7, 6));
    EXPECT_EQ(full.line.kind, 1);
    EXPECT_EQ(full.line.color, FCColor(9, 8, 7, 6));
    EXPECT_EQ(full.line.width, 60);
    EXPECT_EQ(full.dashKind, 0);
    EXPECT_FALSE(full.arrowHead);
    EXPECT_EQ(full.effect.kind, kFCEffectNone);

    dashed.setNone();
    EXPECT_EQ(dashed.line.kind, 0);
    EXPECT_EQ(dashed.dashKind, 0);
    EXPECT_FALSE(dashed.arrowHead);
    EXPECT_EQ(dashed.effect.kind, kFCEffectNone);
}

TEST(FCLineValueStyle, IsEqual)
{
    // Each row changes one field of an otherwise equal style. In the last row the effect's kind is
    // none, so its size has no influence and the styles still count as equal.
    struct Case {
        char const* name;
        void (*change)(FCLineValueStyle&);
        int equal;
    } const cases[] = {
        {"same", [](FCLineValueStyle&) {}, 1},
        {"dash", [](FCLineValueStyle& s) { s.dashKind = 1; }, 0},
        {"arrow", [](FCLineValueStyle& s) { s.arrowHead = true; }, 0},
        {"arrow size", [](FCLineValueStyle& s) { s.arrowSize = 1; }, 0},
        {"arrow length", [](FCLineValueStyle& s) { s.arrowLength = 2; }, 0},
        {"arrow width", [](FCLineValueStyle& s) { s.arrowWidth = 0; }, 0},
        {"colour", [](FCLineValueStyle& s) { s.line.color.red = 1; }, 0},
        {"effect", [](FCLineValueStyle& s) { s.effect.kind = kFCEffectGlow; }, 0},
        {"effect field unused by kind 0", [](FCLineValueStyle& s) { s.effect.size = 1; }, 1},
    };
    for (Case const& c : cases) {
        FCLineValueStyle a, b;
        c.change(b);
        EXPECT_EQ(a.isEqual(b), c.equal) << c.name;
    }
}

TEST(FCLineValueStyle, AverageColour)
{
    FCLineValueStyle s;
    // Alpha 0 gives the result 0, yet the colour is written. A hidden line also gives 0 but leaves
    // the output alone, so a caller must go by the result and not by whether the colour changed.
    s.line.color = FCColor(0x10, 0x20, 0x30, 0);
    FCColor out(1, 1, 1, 1);
    EXPECT_EQ(s.getAverageColor(out), 0);
    EXPECT_EQ(out, FCColor(0x10, 0x20, 0x30, 0)); // written though transparent
    s.line.color.alpha = 9;
    EXPECT_EQ(s.getAverageColor(out), 1);
    // The plus sign turns each lambda into a function pointer. Without it the two would have
    // different types and could not share one list.
    for (auto hide : {+[](FCLineValueStyle& v) { v.line.kind = 0; }, +[](FCLineValueStyle& v) { v.line.width = 0; }}) {
        FCLineValueStyle hidden;
        hide(hidden);
        FCColor untouched(1, 1, 1, 1);
        EXPECT_EQ(hidden.getAverageColor(untouched), 0);
        EXPECT_EQ(untouched, FCColor(1, 1, 1, 1));
    }
}

TEST(FCLineValueStyle, ScaleAndColourTransform)
{
    FCLineValueStyle s;
    s.dashKind = 2;
    s.arrowSize = 100;
    s.effect.setShadow(FCColor(0, 0, 255, 255), 10, 45, 3);
    // Only lengths in twips are scaled: line width, effect size and distance. The dash kind and
    // arrow size stay as stored.
    s.scale(2.0f);
    EXPECT_EQ(s.line.width, 120);
    EXPECT_EQ(s.effect.size, 20);
    EXPECT_EQ(s.effect.distance, 6);
    EXPECT_EQ(s.dashKind, 2);
    EXPECT_EQ(s.arrowSize, 100);

    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    s.applyColorXForm(invert);
    // 0xE0 is 224, and 255 - 224 = 31, or 0x1F. The effect's blue turns to yellow in the same
    // call, and alpha stays in both.
    EXPECT_EQ(s.line.color, FCColor(0x1F, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(s.effect.color, FCColor(0xFF, 0xFF, 0, 0xFF));
    ZBTArray<int> ids;
    s.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 0);
}

TEST(FCLineValueStyle, SegmentsComeInPairs)
{
    // A last point without a partner is dropped: three points give one segment, one point gives
    // none. Two segments still share a single shape and node.
    struct Case {
        std::initializer_list<int> xy;
        char const* edges; // null: no node at all
    } const cases[] = {
        {{0, 0, 100, 0, 200, 50}, "0,0>100,0 "},
        {{0, 0}, nullptr},
        {{}, nullptr},
        {{0, 0, 100, 0, 100, 0, 100, 90}, "0,0>100,0 100,0>100,90 "},
    };
    for (Case const& c : cases) {
        FGScene scene;
        FCNodesArray nodes;
        NodeList lines;
        ZBTArray<FGPoint> points;
        setPoints(points, c.xy);
        FCLineValueStyle s = preparedWith(kFCEffectNone, 0);
        s.drawLine(&scene, points, &nodes, nullptr, &lines);
        if (!c.edges) {
            EXPECT_EQ(nodes.count, 0);
            // The library is empty too, so no shape was created and then left unused.
            EXPECT_EQ(scene.lib->chars.count, 0);
            continue;
        }
        ASSERT_EQ(nodes.count, 1);
        EXPECT_TRUE(holdsNodesAt(lines, nodes, {0}));
        EXPECT_EQ(edgeText(shapeOfNode(nodes.data[0])), c.edges);
        // Each stroke is written as width/alpha, in node order.
        EXPECT_EQ(strokesOf(nodes), "60/255 ");
    }
}

TEST(FCLineValueStyle, GlowStrokesLieUnderTheLine)
{
    FGScene scene;
    FCNodesArray nodes;
    NodeList effects, lines;
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 500, 0});
    FCLineValueStyle s = preparedWith(kFCEffectGlow, 10);
    s.drawLine(&scene, points, &nodes, &effects, &lines);
    // Ten strokes narrow from 120 to 12 in steps of 12 while their alpha rises from 2 to 28. The
    // widest lies at the bottom, so the glow grows denser toward the line, which comes last with
    // its own 60/255.
    EXPECT_EQ(strokesOf(nodes), "120/2 108/5 96/8 84/11 72/14 60/17 48/19 36/22 24/25 12/28 60/255 ");
    EXPECT_TRUE(holdsNodesAt(effects, nodes, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(holdsNodesAt(lines, nodes, {10}));
    // A glow is not moved.
    EXPECT_EQ(edgeText(shapeOfNode(nodes.data[3])), "0,0>500,0 ");
}

TEST(FCLineValueStyle, ShadowStrokesAreMoved)
{
    FGScene scene;
    FCNodesArray nodes;
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 500, 0});
    FCLineValueStyle s = preparedWith(kFCEffectHardShadow, 40);
    s.drawLine(&scene, points, &nodes, nullptr, nullptr);
    ASSERT_EQ(nodes.count, 2);
    // The default distance of 80 at 45 degrees moves the shadow by 80 x 0.7071 = 56.6, rounded to
    // 57, in both directions.
    EXPECT_EQ(edgeText(shapeOfNode(nodes.data[0])), "57,57>557,57 ");
    // A hard shadow is one opaque stroke whose width is the effect's size, 40, not the line's 60.
    EXPECT_EQ(strokesOf(nodes), "40/255 60/255 ");
}

TEST(FCLineValueStyle, HiddenLineWithAnEffect)
{
    ZBTArray<FGPoint> points, to;
    setPoints(points, {0, 0, 100, 100});
    setPoints(to, {0, 0, 300, 100});
    for (auto hide : {+[](FCLineStyle& l) { l.kind = 0; }, +[](FCLineStyle& l) { l.width = 0; }}) {
        FGScene scene;
        FCNodesArray nodes;
        NodeList effects, lines;
        FCLineValueStyle s = preparedWith(kFCEffectHardShadow, 40);
        // Hiding comes after prepare, so the still drawing has to look at the line's own kind and
        // width and not only at the prepared stroke.
        hide(s.line);
        s.drawLine(&scene, points, &nodes, &effects, &lines);
        EXPECT_EQ(nodes.count, 0); // nothing at all, not even the shadow

        // The morph makes the effect strokes and the line's node regardless.
        s.drawMorphLine(&scene, points, to, &nodes, &effects, &lines);
        // The still drawing before added nothing, so the shadow is node 0 and the line node 1.
        ASSERT_EQ(nodes.count, 2);
        EXPECT_TRUE(holdsNodesAt(effects, nodes, {0}));
        EXPECT_TRUE(holdsNodesAt(lines, nodes, {1}));
        EXPECT_EQ(nodes.data[1]->content->kind, FGChar::kMorph);
    }
    // Without an effect a hidden line draws nothing either.
    FGScene scene;
    FCNodesArray nodes;
    FCLineValueStyle plain = preparedWith(kFCEffectNone, 0);
    plain.line.kind = 0;
    plain.drawLine(&scene, points, &nodes, nullptr, nullptr);
    EXPECT_EQ(nodes.count, 0);
}

TEST(FCLineValueStyle, MorphShapesFollowTheirLists)
{
    FGScene scene;
    FCNodesArray nodes;
    NodeList effects, lines;
    ZBTArray<FGPoint> from, to;
    // The first segment has no length at the start and grows to 100 at the end; the second is
    // longer at the end too.
    setPoints(from, {0, 0, 0, 0, 10, 10, 20, 20});
    setPoints(to, {0, 0, 100, 0, 10, 10, 50, 50});
    FCLineValueStyle s = preparedWith(kFCEffectHardShadow, 40);
    s.drawMorphLine(&scene, from, to, &nodes, &effects, &lines);
    ASSERT_EQ(nodes.count, 2);
    FGMorph* shadow = static_cast<FGMorph*>(nodes.data[0]->content);
    FGMorph* line = static_cast<FGMorph*>(nodes.data[1]->content);
    // The zero-length segment keeps its place in a morph.
    EXPECT_EQ(edgeText(line->start), "0,0>0,0 10,10>20,20 ");
    EXPECT_EQ(edgeText(line->end), "0,0>100,0 10,10>50,50 ");
    // The shadow's move applies to the end shape as well: 100 + 57 = 157.
    EXPECT_EQ(edgeText(shadow->end), "57,57>157,57 67,67>107,107 ");
    ASSERT_EQ(shadow->start->lineStyles.count, 1);
    ASSERT_EQ(shadow->end->lineStyles.count, 1);
    EXPECT_EQ(shadow->end->lineStyles.data[0].width, 40);
    // The index into the line styles counts from 1, so 1 is the only style the shape has.
    EXPECT_EQ(line->start->edges.data[0].line, 1);
    EXPECT_EQ(line->end->edges.data[1].line, 1);

    // A still shape skips it.
    FCNodesArray still;
    s.drawLine(&scene, from, &still, nullptr, nullptr);
    // Node 0 is the shadow again and node 1 the line.
    EXPECT_EQ(edgeText(shapeOfNode(still.data[1])), "10,10>20,20 ");
}

TEST(FCLineValueStyle, MorphTakesTheShorterList)
{
    FGScene scene;
    FCNodesArray nodes;
    ZBTArray<FGPoint> from, to;
    // Four points make two segments, but three points on the other side make only one, so the
    // morph has one segment and the rest of the longer list is left out.
    setPoints(from, {0, 0, 10, 0, 20, 0, 30, 0});
    setPoints(to, {0, 0, 10, 10, 20, 20});
    FCLineValueStyle s = preparedWith(kFCEffectNone, 0);
    s.drawMorphLine(&scene, from, to, &nodes, nullptr, nullptr);
    ASSERT_EQ(nodes.count, 1);
    FGMorph* morph = static_cast<FGMorph*>(nodes.data[0]->content);
    EXPECT_EQ(edgeText(morph->start), "0,0>10,0 ");
    EXPECT_EQ(edgeText(morph->end), "0,0>10,10 ");

    FCNodesArray none;
    setPoints(to, {});
    s.drawMorphLine(&scene, from, to, &none, nullptr, nullptr);
    EXPECT_EQ(none.count, 0);
}

TEST(FCLineValueStyle, CountedDrawingsStayInsideTheArray)
{
    FGScene scene;
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 10, 0, 20, 0, 30, 0});
    FCLineValueStyle s = preparedWith(kFCEffectNone, 0);
    // The count is in segments. Four points hold two, so 5 is cut to 2, and zero or negative
    // counts draw nothing.
    struct Case {
        int count;
        char const* edges;
    } const cases[] = {{1, "0,0>10,0 "}, {2, "0,0>10,0 20,0>30,0 "}, {5, "0,0>10,0 20,0>30,0 "}, {0, nullptr},
                       {-3, nullptr}};
    for (Case const& c : cases) {
        FCNodesArray nodes;
        s.drawLineSegments(&scene, points, c.count, &nodes, nullptr, nullptr);
        if (!c.edges) {
            EXPECT_EQ(nodes.count, 0) << c.count;
            continue;
        }
        ASSERT_EQ(nodes.count, 1) << c.count;
        EXPECT_EQ(edgeText(shapeOfNode(nodes.data[0])), c.edges) << c.count;
    }
    FCNodesArray raw;
    // A bare pointer carries no length, so the caller has to make sure that count segments, two
    // points each, lie behind it. Here point 2 starts the second segment.
    s.drawSegmentsWithLine(s.line, &scene, points.data + 2, 1, &raw, nullptr, nullptr);
    EXPECT_EQ(edgeText(shapeOfNode(raw.data[0])), "20,0>30,0 ");
    FCNodesArray morph;
    // The first segment changes into the second, with both taken from the same array.
    s.drawMorphSegments(&scene, points.data, points.data + 2, 1, &morph, nullptr, nullptr);
    EXPECT_EQ(edgeText(static_cast<FGMorph*>(morph.data[0]->content)->end), "20,0>30,0 ");
}

TEST(FCLineValueStyle, GivenLineDrawsWithTheOwnEffect)
{
    FGScene scene;
    FCNodesArray nodes;
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 10, 0});
    FCLineValueStyle s = preparedWith(kFCEffectHardGlow, 5);
    FCLineStyle thin;
    thin.width = 4;
    thin.color = FCColor(0, 0, 0, 77);
    // The given line needs its own prepare, since the style's prepare ran before and does not know
    // it.
    thin.prepare(nullptr);
    s.drawLineWithLine(thin, &scene, points, &nodes, nullptr, nullptr);
    // The glow counts the given line's width: 4 + 2 x 5.
    EXPECT_EQ(strokesOf(nodes), "14/255 4/77 ");
}

TEST(FCLineValueStyle, NodesWithoutTheOwningArray)
{
    ZBTArray<FGPoint> points;
    setPoints(points, {0, 0, 10, 0});
    FCLineValueStyle s = preparedWith(kFCEffectHardShadow, 5);
    {
        // The listing arrays hold the nodes; owning, they delete them.
        FGScene scene;
        // Declared after the scene, these arrays are destroyed before it, so their nodes go while
        // the scene still exists.
        FCNodesArray effects, lines;
        s.drawLine(&scene, points, nullptr, &effects, &lines);
        EXPECT_EQ(effects.count, 1);
        EXPECT_EQ(lines.count, 1);
    }
    // No array at all: no node is made to be lost.
    FGScene scene;
    s.drawLine(&scene, points, nullptr, nullptr, nullptr);
    EXPECT_EQ(scene.lib->chars.count, 0);
}

TEST(FCLineValueStyle, DrawingWithoutMemoryLosesNoNode)
{
    ZBTArray<FGPoint> points, to;
    setPoints(points, {0, 0, 10, 0, 10, 0, 10, 10});
    setPoints(to, {0, 0, 10, 0, 10, 0, 10, 10});
    FCLineValueStyle s = preparedWith(kFCEffectGlow, 3);
    // Twenty runs, from 0 to 57 in steps of 3, make the memory run out at different places in the
    // three drawings.
    for (int allowed = 0; allowed < 60; allowed += 3) {
        FGScene scene;
        FCNodesArray nodes, own;
        NodeList effects, lines;
        {
            // The inner block ends the failure before the checks, which may need memory
            // themselves.
            ZBAllocFailure failure(allowed);
            s.drawLine(&scene, points, &nodes, &effects, &lines);
            s.drawMorphLine(&scene, points, to, &nodes, &effects, &lines);
            // Here own is passed for the effects without an owning array, so it must take over the
            // effect strokes, while the line's node has nowhere to go.
            s.drawLine(&scene, points, nullptr, &own, nullptr);
        }
        // Every listed node is one the owning arrays hold.
        for (int i = 0; i < lines.count; ++i) {
            bool held = false;
            for (int j = 0; j < nodes.count; ++j)
                held = held || nodes.data[j] == lines.data[i];
            EXPECT_TRUE(held) << allowed;
        }
    }
}
