/*
 * Checks what the generated shapes share: default styles, shadow, figure, text, selection outline,
 * record, and the finished movie. A test sets up a shape, calls realize so that its styles are
 * ready for the scene, builds the node, and reads the result back through a few helpers that turn
 * edges into lists of points. The built tree is a wrapper with one group, whose children run from
 * back to front: shadow if there is one, figure, text if it is not empty. Drawn points are centred
 * on the shape, so a box of 1000 x 600 runs from (-500, -300) to (500, 300), and the group carries
 * position and rotation.
 */
#include "chart/annotations/annot_shape_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/test_shape_gen.h"
#include "chart/styles/color_xform.h"
#include "io/memory_streams.h"
#include "scene/scene_fonts.h"
#include "support/alloc_failure.h"

namespace {

typedef std::vector<std::pair<int, int>> Points;

// The paths of a shape: a new path starts wherever an edge does not start
// at the end of the one before. Each path lists the start of every edge and
// the end of its last.
std::vector<Points> pathsOf(FGShape const* shape)
{
    // A null shape and a shape without edges both give an empty list, so a test that expects no
    // paths has to check separately that the node exists.
    std::vector<Points> paths;
    if (!shape)
        return paths;
    for (int i = 0; i < shape->edges.count; ++i) {
        FGShapeEdge const& e = shape->edges.data[i];
        // The test on i comes first because edge 0 has no predecessor; it also makes sure that
        // paths.back() below has something to return. Two outlines that happen to touch, the
        // second starting where the first ended, would count as one path.
        if (i == 0 || shape->edges.data[i - 1].to != e.from)
            paths.push_back({{e.from.x, e.from.y}});
        paths.back().push_back({e.to.x, e.to.y});
    }
    return paths;
}

// The group node of a built shape (the wrapper's only child), or null.
FGNode* groupOf(FCAnnot const& shape)
{
    // Anything but exactly one child gives null, so a wrapper that kept an old group beside the
    // new one would fail the tests.
    if (!shape.node || shape.node->children.count != 1)
        return nullptr;
    return shape.node->children.data[0];
}

// The shape of the group's child i.
FGShape* childShape(FCAnnot const& shape, int i)
{
    // A null group passes through childOf and shapeOf as null, so callers check only the final
    // pointer.
    return shapeOf(childOf(groupOf(shape), i));
}

// The FCAShapeGen record of a default shape at (400, 400), 1000 x 600,
// after the shape's own version word: every field spelt out.
Bytes defaultRecord()
{
    // The first two words are the versions of the shape and of the base, at offsets 0 and 4; the
    // Records test overwrites each in turn. The whole record is 98 bytes long.
    Bytes b;
    b.le32(1).le32(1);
    b.le32(1).raw(newAnnotRecord(400, 400).data).le32(1000).le32(600).le32(0).u8(0);
    b.le32(1).le32(1).u8(0x00).u8(0x00).u8(0x00).u8(0xFF).le32(0x14);
    b.le32(1).le32(1).le32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF);
    b.u8(0).u8(0x00).u8(0x00).u8(0x00).u8(0x7F).le32(45).le32(60);
    return b;
}

// A 1000 x 1000 square with a 400 x 400 hole in its middle.
void makeFrame(TestFigure& figure)
{
    figure.size = FGPoint(1000, 1000);
    // Both outlines are in box coordinates and run in the same direction, so the hole is told
    // apart by its false flag alone, not by its winding. Centred, the square spans -500 to 500 and
    // the hole -200 to 200.
    figure.figure = {{FGPoint(0, 0), FGPoint(1000, 0), FGPoint(1000, 1000), FGPoint(0, 1000)},
                     {FGPoint(300, 300), FGPoint(700, 300), FGPoint(700, 700), FGPoint(300, 700)}};
    figure.filled = {true, false};
}

// Colours reversed (255 - v) on every channel.
class InvertXForm : public FCColorXForm {
public:
    FCColor transform(FCColor const& c) const override
    {
        // Alpha is reversed as well, so an opaque colour becomes fully transparent, and applying
        // the transform twice restores the first value.
        return FCColor(uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue), uint8_t(255 - c.alpha));
    }
};

} // namespace

TEST(AnnotShapeGen, NewShape)
{
    // These defaults are the ones defaultRecord spells out as bytes, so a changed default has to
    // be changed in both places.
    TestDiamond shape(nullptr, 4);
    EXPECT_EQ(shape.type, kFCADiamond);
    EXPECT_TRUE(shape.isShapeGen());
    EXPECT_TRUE(shape.canRotate());
    EXPECT_FALSE(shape.isComplexShape());
    EXPECT_EQ(shape.getDefaultAspectRatio(), 1.0f);
    EXPECT_EQ(shape.line.kind, 1);
    EXPECT_EQ(shape.line.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(shape.line.width, 20);
    EXPECT_EQ(shape.fill.type, kFCFillSolid);
    EXPECT_EQ(shape.fill.color, FCColor(255, 255, 255, 255));
    EXPECT_EQ(shape.fill.direction, 1);
    EXPECT_EQ(shape.fill.stopCount, 2);
    EXPECT_FALSE(shape.shadow);
    EXPECT_EQ(shape.shadowColor, FCColor(0, 0, 0, 127));
    EXPECT_EQ(shape.shadowAngle, 45);
    EXPECT_EQ(shape.shadowDistance, 60);

    // The base alone gives one empty outline: nodes without edges.
    class Bare : public FCAShapeGen {
    public:
        Bare() : FCAShapeGen(nullptr, kFCAOval, 1) {}
    } bare;
    FCAOutlineList outlines;
    ZBTArray<bool> solid;
    bare.getOutlines(outlines, solid);
    ASSERT_EQ(outlines.count, 1);
    EXPECT_EQ(outlines.data[0]->count, 0);
    ASSERT_EQ(solid.count, 1);
    EXPECT_TRUE(solid.data[0]);
    // The list holds pointers to outlines, which this call releases. It also has to leave both
    // lists empty, since they are used again below and the count must then be 0.
    FCAShapeGen::freeOutlines(outlines, solid);
    bare.getComplexShape(outlines, solid);
    EXPECT_EQ(outlines.count, 0);
    FGScene scene;
    // With alpha at 100 the shadow goes through the path that cuts it against the figure, which
    // here gets an outline without points. Both nodes are still expected, shadow and figure, each
    // without edges.
    bare.shadow = true;
    bare.fill.color.alpha = 100;
    bare.realize(scene.lib);
    ASSERT_TRUE(bare.createNodeIn(nullptr, &scene));
    ASSERT_NE(groupOf(bare), nullptr);
    EXPECT_EQ(groupOf(bare)->children.count, 2);
    EXPECT_EQ(pathsOf(childShape(bare, 0)).size(), 0u);
    EXPECT_EQ(pathsOf(childShape(bare, 1)).size(), 0u);
}

TEST(AnnotShapeGen, ShadowOffset)
{
    // Expected values from Python with libm's sinf and cosf (ctypes), in
    // single precision.
    struct Case {
        int32_t shadowAngle, angle, distance;
        FGPoint offset;
    } const cases[] = {
        {45, 0, 60, FGPoint(42, 42)},        {45, 30, 60, FGPoint(16, 58)},     {315, 0, 60, FGPoint(42, -42)},
        {90, 0, 60, FGPoint(0, 60)},         {180, 0, 60, FGPoint(-60, 0)},     {150, 0, 200, FGPoint(-173, 100)},
        {45, 0, 6, FGPoint(4, 4)},           {-45, 0, 1000, FGPoint(707, -707)}, {INT32_MAX, 45, 60, FGPoint(-22, 56)},
        {123000, 456, 7777, FGPoint(7104, -3164)},
    };
    for (Case const& c : cases) {
        TestDiamond shape;
        shape.shadowAngle = c.shadowAngle;
        shape.angle = c.angle;
        shape.shadowDistance = c.distance;
        EXPECT_EQ(shape.shadowOffset(), c.offset) << c.shadowAngle << " + " << c.angle << ", " << c.distance;
    }
    // Stored values at the ends of the 32-bit range still give points.
    for (int32_t a : {INT32_MIN, INT32_MAX}) {
        for (int32_t d : {INT32_MIN, INT32_MAX}) {
            TestDiamond shape;
            shape.shadowAngle = a;
            shape.angle = a;
            shape.shadowDistance = d;
            // The value is left unchecked; the call only has to get through without an overflow in
            // the sum or the conversion back to integers.
            shape.shadowOffset();
        }
    }
}

TEST(AnnotShapeGen, ShadowUnderAnOpaqueFill)
{
    FGScene scene;
    // 5 and 6 stand on either side of the smallest distance that casts a shadow; 60 is the
    // default.
    for (int32_t distance : {5, 6, 60}) {
        SCOPED_TRACE(distance);
        TestDiamond shape(nullptr, 1);
        shape.shadow = true;
        shape.shadowDistance = distance;
        shape.realize(scene.lib);
        ASSERT_TRUE(shape.createNodeIn(nullptr, &scene));
        FGNode* group = groupOf(shape);
        ASSERT_NE(group, nullptr);
        // Back to front: shadow, figure.
        ASSERT_EQ(group->children.count, distance >= 6 ? 2 : 1);
        // The figure is the last child whether or not a shadow lies behind it, as these shapes
        // have no text.
        FGShape* figure = shapeOf(childOf(group, group->children.count - 1));
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(pathsOf(figure), std::vector<Points>({{{0, -300}, {500, 0}, {0, 300}, {-500, 0}, {0, -300}}}));
        if (distance < 6)
            continue;
        FGShape* cast = shapeOf(childOf(group, 0));
        ASSERT_NE(cast, nullptr);
        // Both axes move by the same amount at 45 degrees: 6 * 0.7071 = 4.24 gives 4, and 60 *
        // 0.7071 = 42.43 gives 42.
        int d = distance == 6 ? 4 : 42;
        EXPECT_EQ(pathsOf(cast), std::vector<Points>({{{d, d - 300},
                                                       {d + 500, d},
                                                       {d, d + 300},
                                                       {d - 500, d},
                                                       {d, d - 300}}}));
        ASSERT_EQ(cast->fillStyles.count, 1);
        FGFillStyle const& paint = cast->fillStyles.data[0];
        EXPECT_EQ(paint.type, FGFillStyle::kSolid);
        EXPECT_EQ(paint.red, 0);
        EXPECT_EQ(paint.alpha, 127);
        EXPECT_EQ(paint.matrix, FGMatrix());
        EXPECT_EQ(cast->lineStyles.count, 0);
        // Style numbers on an edge count from 1, and 0 stands for none: the shadow has its one
        // fill on the first side and no line, so it does not grow by the figure's line width.
        for (int i = 0; i < cast->edges.count; ++i) {
            EXPECT_EQ(cast->edges.data[i].fill0, 1);
            EXPECT_EQ(cast->edges.data[i].fill1, 0);
            EXPECT_EQ(cast->edges.data[i].line, 0);
        }
    }
    // Switched off, no shadow at any distance.
    TestDiamond plain;
    plain.realize(scene.lib);
    ASSERT_TRUE(plain.createNodeIn(nullptr, &scene));
    EXPECT_EQ(groupOf(plain)->children.count, 1);
}

TEST(AnnotShapeGen, ShadowBesideATranslucentFill)
{
    FGScene scene;
    // The unfilled diamond: its crossing at x = 55.99999999999999 is drawn
    // at -445.
    TestDiamond diamond(nullptr, 1);
    diamond.shadow = true;
    diamond.fill.type = kFCFillNone;
    diamond.realize(scene.lib);
    ASSERT_TRUE(diamond.createNodeIn(nullptr, &scene));
    // The outline starts at a crossing, follows the moved diamond through its right, lower and
    // left corners, and returns through the figure's own lower corner (0, 300). Crossings are cut
    // to whole twips in box coordinates before they are centred: the second lies at y = 333.6,
    // which becomes 333 - 300 = 33.
    EXPECT_EQ(pathsOf(childShape(diamond, 0)),
              std::vector<Points>({{{486, 8}, {542, 42}, {42, 342}, {-458, 42}, {-445, 33}, {0, 300}, {486, 8}}}));

    // A right triangle of 600 x 1000 with a see-through fill casts only the
    // strip beside its long side.
    TestFigure triangle(nullptr, 2);
    triangle.size = FGPoint(600, 1000);
    triangle.figure = {{FGPoint(0, 0), FGPoint(600, 1000), FGPoint(0, 1000)}};
    triangle.fill.color.alpha = 128;
    triangle.shadow = true;
    // At 315 degrees the offset is (42, -42), up and to the right, across the long side.
    triangle.shadowAngle = 315;
    triangle.realize(scene.lib);
    ASSERT_TRUE(triangle.createNodeIn(nullptr, &scene));
    // The moved long side runs from (-258, -542) to (342, 458). The other two points lie on the
    // figure's own long side: at y = 458 its x is 274.8, drawn as 274, and at x = -258 its y is
    // -430.
    EXPECT_EQ(pathsOf(childShape(triangle, 0)),
              std::vector<Points>({{{-258, -542}, {342, 458}, {274, 458}, {-258, -430}, {-258, -542}}}));

    // A hole's part of the shadow is the hole less its moved copy, drawn
    // backwards.
    TestFigure frame(nullptr, 3);
    makeFrame(frame);
    frame.fill.type = kFCFillLinear;
    // One transparent colour stop is enough to count as see-through; the fill's plain colour still
    // has alpha 255 here.
    frame.fill.stopColors[1].alpha = 0;
    frame.shadow = true;
    frame.realize(scene.lib);
    ASSERT_TRUE(frame.createNodeIn(nullptr, &scene));
    // The square's part is the L-shaped strip, 42 wide, along its right and bottom sides. The
    // hole's part lies along the hole's left and top sides, from -200 to -158, where the shadow
    // falls into the hole from its rim.
    EXPECT_EQ(pathsOf(childShape(frame, 0)),
              std::vector<Points>({{{500, -458}, {542, -458}, {542, 542}, {-458, 542}, {-458, 500}, {500, 500},
                                    {500, -458}},
                                   {{-200, 200}, {-158, 200}, {-158, -158}, {200, -158}, {200, -200},
                                    {-200, -200}, {-200, 200}}}));
    // Under an opaque fill both outlines are moved whole.
    frame.fill.type = kFCFillSolid;
    // The same shape is built again without a new realize, which is enough here because only the
    // paths are compared. They have to follow the changed fill type, so the choice between cutting
    // and moving whole is made at each build.
    ASSERT_TRUE(frame.createNodeIn(nullptr, &scene));
    EXPECT_EQ(pathsOf(childShape(frame, 0)),
              std::vector<Points>({{{-458, -458}, {542, -458}, {542, 542}, {-458, 542}, {-458, -458}},
                                   {{-158, -158}, {242, -158}, {242, 242}, {-158, 242}, {-158, -158}}}));
}

TEST(AnnotShapeGen, FigureStyles)
{
    FGScene scene;
    struct Case {
        int32_t lineKind, lineWidth, fillType;
        int lineStyles, fillStyles;
    } const cases[] = {
        {1, 20, kFCFillSolid, 1, 1}, {0, 20, kFCFillSolid, 0, 1}, {1, 0, kFCFillSolid, 0, 1},
        {1, 20, kFCFillNone, 1, 0},  {0, 0, kFCFillNone, 0, 0},   {1, 20, kFCFillRadial, 1, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lineKind << " " << c.lineWidth << " " << c.fillType);
        TestDiamond shape;
        shape.line.kind = c.lineKind;
        shape.line.width = c.lineWidth;
        shape.line.color = FCColor(10, 20, 30, 255);
        shape.fill.type = c.fillType;
        shape.realize(scene.lib);
        ASSERT_TRUE(shape.createNodeIn(nullptr, &scene));
        FGShape* figure = childShape(shape, 0);
        ASSERT_NE(figure, nullptr);
        ASSERT_EQ(figure->lineStyles.count, c.lineStyles);
        ASSERT_EQ(figure->fillStyles.count, c.fillStyles);
        if (c.lineStyles) {
            EXPECT_EQ(figure->lineStyles.data[0].width, 20);
            EXPECT_EQ(figure->lineStyles.data[0].red, 10);
            EXPECT_EQ(figure->lineStyles.data[0].blue, 30);
        }
        if (c.fillType == kFCFillRadial) {
            // The gradient is fitted to the box (-500, -300) .. (500, 300).
            FGFillStyle fitted;
            // The expected gradient comes from the fill itself, given the centred box. A matrix
            // fitted to box coordinates from (0, 0) would be off by half the size.
            shape.fill.getBoxFGFillStyle(FGPoint(-500, -300), FGPoint(500, 300), fitted);
            EXPECT_EQ(figure->fillStyles.data[0].matrix, fitted.matrix);
        }
        for (int i = 0; i < figure->edges.count; ++i) {
            // The expected counts are 0 or 1 and so double as the style number each edge must
            // carry: 1 for the only entry, 0 for none.
            EXPECT_EQ(figure->edges.data[i].fill0, c.fillStyles);
            EXPECT_EQ(figure->edges.data[i].fill1, 0);
            EXPECT_EQ(figure->edges.data[i].line, c.lineStyles);
        }
    }
}

TEST(AnnotShapeGen, PlacedTurnedAndWrapped)
{
    FGScene scene;
    TestDiamond shape(nullptr, 1);
    shape.position = FGPoint(1234, -567);
    shape.setAngle(30);
    shape.shadow = true;
    shape.realize(scene.lib);
    ASSERT_TRUE(shape.createNodeIn(nullptr, &scene));
    // The wrapper stays at the origin. Position and rotation belong to the group, and applying
    // them to both would move the shape twice.
    EXPECT_EQ(shape.node->position.value.x, 0.0f);
    EXPECT_EQ(shape.node->position.value.y, 0.0f);
    FGNode* group = groupOf(shape);
    ASSERT_NE(group, nullptr);
    // 30 degrees in radians with the sign reversed: 30 * 3.14159265 / 180 = 0.5235988. The 30
    // degrees added to the shadow's angle inside the group cancel this turn, so on the page the
    // shadow keeps its 45 degrees.
    EXPECT_EQ(group->rotation.value, -0.5235988f);
    EXPECT_EQ(group->position.value.x, 1234.0f);
    EXPECT_EQ(group->position.value.y, -567.0f);
    // The shadow falls at 75 degrees in the shape's frame: (16, 58).
    EXPECT_EQ(pathsOf(childShape(shape, 0)),
              std::vector<Points>({{{16, -242}, {516, 58}, {16, 358}, {-484, 58}, {16, -242}}}));

    // A new build replaces the node (the old one is deleted).
    ASSERT_TRUE(shape.createNode(nullptr, &scene));
    // The tree is read from the shape again after the second build, because the group pointer
    // taken before it no longer points to a living node.
    EXPECT_NE(groupOf(shape), nullptr);
}

// SceneFonts supplies the named fonts. The scene is a member of the derived class, so it is
// destroyed before the base and the fonts outlive it.
class AnnotShapeGenText : public SceneFonts {
protected:
    FGScene scene;
};

TEST_F(AnnotShapeGenText, TextInFrontOfTheFigure)
{
    TestDiamond shape(nullptr, 1);
    shape.shadow = true;
    FCAnnotText* text = shape.getOrCreateText();
    ASSERT_NE(text, nullptr);
    // A font has to be chosen before realize and the build, since the text is laid out with it.
    text->font.font = fontNamed(L"Even");
    text->font.size = 100;
    shape.realize(scene.lib);
    // An empty text gives no node.
    ASSERT_TRUE(shape.createNodeIn(nullptr, &scene));
    // Only shadow and figure, although the shape already owns a text object: the node depends on
    // the text's content, not on the object.
    EXPECT_EQ(groupOf(shape)->children.count, 2);

    text->setText(ZBStringW(L"WW"));
    ASSERT_TRUE(shape.createNodeIn(nullptr, &scene));
    FGNode* group = groupOf(shape);
    // The text comes last and so is drawn in front. The shadow is cast by the figure alone and
    // still counts as one child.
    ASSERT_EQ(group->children.count, 3);
    FGNode* textNode = childOf(group, 2);
    ASSERT_NE(textNode->content, nullptr);
    EXPECT_EQ(textNode->content->kind, FGChar::kText);
    // Laid out in the diamond's text rectangle less the margins: from
    // (-240 + 20, -140 + 20).
    EXPECT_EQ(textNode->matrix, FGMatrix(1, 1, 0, 0, -220, -120));

    FGRect r;
    // The diamond's text box of 250 to 750 by 150 to 450, centred and inset by half the line width
    // of 20 on each side. It already leaves room for the line but not for the text margins.
    shape.getTextRect(r);
    EXPECT_EQ(r, FGRect(-240, 240, -140, 140));
}

TEST(AnnotShapeGen, SelectionOutline)
{
    FCChartSelRep reps;
    TestDiamond shape(nullptr, 7);
    FCElementSelRep* rep = shape.buildSelRepIn(&reps);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->ownerId, 7);
    // An unturned shape is outlined in page coordinates: the centre (400, 400) plus and minus half
    // of 1000 x 600. The default position is therefore the centre, not the top left corner.
    EXPECT_EQ(rep->bounds, FGRect(-100, 900, 100, 700));
    EXPECT_FALSE(rep->hasMatrix);
    bool const flags[7] = {true, true, true, true, true, true, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rep->flags[i], flags[i]) << "flag byte " << i;
    std::vector<OutlineRecord> const unturned = {{5, 3, 0, {400, 100, 900, 400, 400, 700, -100, 400, 400, 100}}};
    EXPECT_EQ(outlineRecords(*rep), unturned);
    EXPECT_TRUE(rep->hitTest(400, 400));
    // (0, 150) lies within the bounds but outside the diamond: 400 / 500 + 250 / 300 = 1.63, and a
    // value above 1 is beyond the slanted sides. The hit test thus has to use the polygon, not the
    // rectangle.
    EXPECT_FALSE(rep->hitTest(0, 150));

    // Built with the node, the outline is drawn afresh, not added to.
    FGScene scene;
    shape.realize(scene.lib);
    ASSERT_TRUE(shape.createNodeIn(&reps, &scene));
    // The second build finds the outline already kept for this shape and uses it again, so the
    // pointer taken before is still the one to look at.
    EXPECT_EQ(reps.annotReps.count, 1);
    EXPECT_EQ(outlineRecords(*rep), unturned);

    // Turned, the outline stays in the shape's frame with the matrices.
    shape.setAngle(90);
    rep = shape.buildSelRepIn(&reps);
    ASSERT_NE(rep, nullptr);
    // Even after a quarter turn the bounds stay 1000 wide and 600 high, because they are relative
    // to the shape's centre. A point on the page has to go through worldToLocal before it is
    // compared with them.
    EXPECT_EQ(rep->bounds, FGRect(-500, 500, -300, 300));
    EXPECT_EQ(outlineRecords(*rep),
              (std::vector<OutlineRecord>{{5, 3, 0, {0, -300, 500, 0, 0, 300, -500, 0, 0, -300}}}));
    ASSERT_TRUE(rep->hasMatrix);
    FGMatrix toWorld, toLocal;
    // The expected matrices are asked from the shape after setAngle; taken earlier they would
    // describe the unturned shape.
    shape.getLocalToWorldMatrix(toWorld);
    shape.getWorldToLocalMatrix(toLocal);
    EXPECT_EQ(rep->localToWorld, toWorld);
    EXPECT_EQ(rep->worldToLocal, toLocal);

    // Every outline gets a polygon; one of fewer than 3 points none.
    TestFigure figure(nullptr, 8);
    makeFrame(figure);
    // Outlines and fill flags are parallel lists, so both grow together. The frame now has three
    // outlines, of which the square and the hole remain; the hole gets a polygon as well.
    figure.figure.push_back({FGPoint(5, 5)});
    figure.filled.push_back(true);
    rep = figure.buildSelRepIn(&reps);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(outlineRecords(*rep).size(), 2u);

    // Without outlines to keep: nothing.
    EXPECT_EQ(shape.buildSelRepIn(nullptr), nullptr);
    // All three ways into the outline code accept a missing list and return null, including the
    // inner one with no outlines to draw.
    EXPECT_EQ(shape.buildSelRep(nullptr), nullptr);
    FCAOutlineList none;
    EXPECT_EQ(shape.buildShapeSelRep(nullptr, none), nullptr);
}

TEST(AnnotShapeGen, Records)
{
    TestDiamond shape;
    std::vector<unsigned char> const expected = defaultRecord().data;
    // Compared with the literal bytes first: a round trip alone would not notice a change that the
    // writer and the reader share.
    EXPECT_EQ(recordBytes(shape), expected);

    // Every field round trips.
    TestDiamond edited(nullptr, 3);
    edited.position = FGPoint(-7, 9);
    edited.size = FGPoint(333, 444);
    edited.setAngle(-30);
    edited.line.kind = 0;
    edited.line.width = 7;
    edited.line.color = FCColor(1, 2, 3, 4);
    edited.fill.type = kFCFillLinear;
    edited.fill.stopColors[0] = FCColor(9, 8, 7, 6);
    edited.shadow = true;
    edited.shadowColor = FCColor(11, 12, 13, 14);
    // Extreme and negative shadow values are written and read back as they are; they are not
    // clamped.
    edited.shadowAngle = INT32_MIN;
    edited.shadowDistance = -5;
    edited.getOrCreateText()->setText(ZBStringW(L"text"));
    std::vector<unsigned char> bytes = recordBytes(edited);
    TestDiamond back;
    ZBInMemStream in(bytes.data(), int(bytes.size()));
    back.read(in);
    EXPECT_TRUE(in.isOK());
    // The reader must stop exactly at the end. A field skipped at the tail would leave bytes over
    // and shift whatever follows the record in a larger stream.
    EXPECT_EQ(in.tell(), int(bytes.size()));
    // Writing the shape again and comparing bytes covers every stored field at once, the text and
    // the fill's colour stops included.
    EXPECT_EQ(recordBytes(back), bytes);
    EXPECT_EQ(back.shadowAngle, INT32_MIN);
    EXPECT_EQ(back.shadowColor, FCColor(11, 12, 13, 14));

    // Any shadow byte but 0 switches the shadow on.
    std::vector<unsigned char> on = expected;
    // The shadow closes the record with 1 + 4 + 4 + 4 = 13 bytes, so its switch is at 98 - 13 =
    // 85. Counting from the end keeps this right if fields are added before the shadow.
    size_t shadowAt = expected.size() - 13;
    on[shadowAt] = 7;
    TestDiamond lit;
    ZBInMemStream onIn(on.data(), int(on.size()));
    lit.read(onIn);
    EXPECT_TRUE(onIn.isOK());
    EXPECT_TRUE(lit.shadow);

    // Versions 0 and 2 at the shape's level and at the base's: -1001 and
    // nothing more read.
    for (size_t at : {size_t(0), size_t(4)}) {
        for (uint32_t version : {0u, 2u}) {
            SCOPED_TRACE(::testing::Message() << "version " << version << " at " << at);
            std::vector<unsigned char> bad = expected;
            zbPutLE32(&bad[at], version);
            ZBInMemStream badIn(bad.data(), int(bad.size()));
            TestDiamond target;
            target.shadowDistance = 99;
            target.read(badIn);
            EXPECT_EQ(badIn.getError(), kZBOSMalformed);
            // Reading ends right after the refused word: at offset 4 for the shape's version and
            // at 8 for the base's.
            EXPECT_EQ(badIn.tell(), int(at) + 4);
            EXPECT_EQ(target.shadowDistance, 99);
        }
    }
    // Every prefix fails with the stream's own error.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ZBInMemStream cut(bytes.data(), int(n));
        TestDiamond target;
        target.read(cut);
        EXPECT_FALSE(cut.isOK()) << n;
        // The record has its shadow on, yet the target's must stay off even when only the last
        // byte is missing. The switch is therefore taken over after the whole shadow has been
        // read, not as soon as its own byte arrives.
        EXPECT_FALSE(target.shadow) << n;
    }
    // A stream in error is left alone.
    ZBInMemStream failed(expected.data(), int(expected.size()));
    failed.setError(kZBOSNoMemory);
    TestDiamond untouched;
    untouched.read(failed);
    // Position 0 shows that nothing was consumed; an error set earlier has to survive for the
    // caller to see.
    EXPECT_EQ(failed.tell(), 0);
}

TEST(AnnotShapeGen, CopyScaleColoursAndPictures)
{
    TestDiamond source(nullptr, 1);
    source.size = FGPoint(200, 100);
    source.line.width = 33;
    source.fill.type = kFCFillBitmap;
    source.fill.bitmapId = 5;
    source.shadow = true;
    source.shadowColor = FCColor(1, 2, 3, 4);
    source.shadowAngle = 10;
    source.shadowDistance = 11;
    TestDiamond copy(nullptr, 2);
    copy.copyFrom(source);
    // The two shapes have different ids, 1 and 2, and must still give equal records: the id
    // belongs to the typed entry around the record.
    EXPECT_EQ(recordBytes(copy), recordBytes(source));
    // Another type copies nothing.
    TestFigure other;
    // The source is a diamond with its shadow on and a line of 33, so a copy made across types
    // would show in both of the checks below.
    other.copyFrom(source);
    EXPECT_FALSE(other.shadow);
    EXPECT_EQ(other.line.width, 20);

    ZBTArray<int> bitmaps;
    copy.collectBitmaps(&bitmaps);
    ASSERT_EQ(bitmaps.count, 1);
    EXPECT_EQ(bitmaps.data[0], 5);
    // A null list has to be accepted, even though this shape does hold a picture.
    copy.collectBitmaps(nullptr);

    // Scaling doubles the size and the line, not the shadow's distance.
    copy.scale(2.0f);
    EXPECT_EQ(copy.size, FGPoint(400, 200));
    EXPECT_EQ(copy.line.width, 66);
    EXPECT_EQ(copy.shadowDistance, 11);

    InvertXForm invert;
    TestDiamond coloured;
    coloured.applyColorXForm(&invert);
    EXPECT_EQ(coloured.line.color, FCColor(255, 255, 255, 0));
    EXPECT_EQ(coloured.fill.color, FCColor(0, 0, 0, 0));
    // The alpha of 127 becomes 255 - 127 = 128. The shadow is switched off here, and its colour is
    // transformed all the same.
    EXPECT_EQ(coloured.shadowColor, FCColor(255, 255, 255, 128));
    coloured.line.kind = 0;
    coloured.applyColorXForm(&invert);
    // With the line off its colour stays as the first pass left it, while the second pass brings
    // the shadow back to (0, 0, 0, 127). The line's switch affects only the line.
    EXPECT_EQ(coloured.line.color, FCColor(255, 255, 255, 0));
    EXPECT_EQ(coloured.shadowColor, FCColor(0, 0, 0, 127));
    coloured.applyColorXForm(nullptr);

    // Preparing fills the line's movie line only when the line is on.
    FGScene scene;
    TestDiamond on;
    on.line.color = FCColor(4, 5, 6, 7);
    on.realize(scene.lib);
    EXPECT_EQ(on.line.movieLine.width, 20);
    EXPECT_EQ(on.line.movieLine.green, 5);
    // The line's colour is prepared twice, as a line style and as a fill; alpha 7 has to reach the
    // fill too.
    EXPECT_EQ(on.line.movieFill.alpha, 7);
    EXPECT_EQ(on.fill.movieFill.red, 255);
    TestDiamond off;
    off.line.kind = 0;
    off.realize(scene.lib);
    EXPECT_EQ(off.line.movieLine.width, 0);
}

TEST(AnnotShapeGen, InAMovie)
{
    // The unfilled diamond with its shadow: the figure with half its line
    // around it, the shadow beside it on the lower depth.
    FGScene scene;
    TestDiamond shape(nullptr, 1);
    shape.shadow = true;
    shape.fill.type = kFCFillNone;
    shape.realize(scene.lib);
    ASSERT_TRUE(shape.build(nullptr, &scene, false));
    shape.addToScene(0, &scene);
    SwfMovie movie = compileScene(scene);
    // Exactly two shapes, so neither the wrapper nor the group defines one of its own.
    ASSERT_EQ(shapeBounds(movie).size(), 2u);
    int figureId = 0, shadowId = 0;
    for (auto const& entry : movie.characters) {
        // Half the line of 20 widens the box of 500 x 300 around the centre by 10 on each side.
        // The shadow has no line, so the bounds looked for below are the plain extremes of its
        // path: -458 to 542 and 8 to 342.
        if (sameRect(entry.second.bounds, -510, 510, -310, 310))
            figureId = entry.first;
        if (sameRect(entry.second.bounds, -458, 542, 8, 342))
            shadowId = entry.first;
    }
    ASSERT_NE(figureId, 0);
    ASSERT_NE(shadowId, 0);
    // The timelines start out different, so if neither shape were placed the equality below would
    // fail and not pass by accident.
    int figureDepth = -1, shadowDepth = -1, figureTimeline = -1, shadowTimeline = -2;
    for (SwfPlacement const& p : movie.placements) {
        if (p.id == figureId) {
            figureDepth = p.depth;
            figureTimeline = p.timeline;
        }
        if (p.id == shadowId) {
            shadowDepth = p.depth;
            shadowTimeline = p.timeline;
        }
    }
    EXPECT_EQ(figureTimeline, shadowTimeline);
    // Depths can only be compared within one timeline, which is why the timelines are checked
    // first; the lower depth is drawn behind.
    EXPECT_LT(shadowDepth, figureDepth);
}

TEST(AnnotShapeGen, ExtremeGeometry)
{
    int32_t const values[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
    for (int32_t size : values) {
        for (int32_t angle : {INT32_MIN, 0, 30, INT32_MAX}) {
            for (int32_t distance : {INT32_MIN, 6, INT32_MAX}) {
                for (bool opaque : {true, false}) {
                    SCOPED_TRACE(::testing::Message() << size << " " << angle << " " << distance << " " << opaque);
                    FGScene scene;
                    TestDiamond diamond(nullptr, 1);
                    TestFigure frame(nullptr, 2);
                    makeFrame(frame);
                    // A hole that spans the whole 32-bit range: merely subtracting two of its
                    // coordinates overflows 32 bits. An empty outline follows it, and each of the
                    // two gets its own flag so that the lists stay equally long.
                    frame.figure.push_back({FGPoint(INT32_MIN, INT32_MAX), FGPoint(INT32_MAX, INT32_MIN),
                                            FGPoint(INT32_MAX, INT32_MAX)});
                    frame.filled.push_back(false);
                    frame.figure.push_back({});
                    frame.filled.push_back(true);
                    for (FCAShapeGen* shape : {static_cast<FCAShapeGen*>(&diamond), static_cast<FCAShapeGen*>(&frame)}) {
                        // Dividing by -3 gives the height the opposite sign of the width where it
                        // is not 0, and unlike -1 it is a divisor that INT32_MIN can take without
                        // overflow.
                        shape->size = FGPoint(size, size / -3);
                        shape->position = FGPoint(size, size);
                        shape->angle = angle;
                        shape->shadow = true;
                        shape->shadowAngle = angle;
                        shape->shadowDistance = distance;
                        shape->line.width = size;
                        // Alpha 255 moves the outlines whole and alpha 0 cuts them against the
                        // figure, so each extreme goes through both ways of making a shadow.
                        shape->fill.color.alpha = opaque ? 255 : 0;
                        shape->realize(scene.lib);
                        FCChartSelRep reps;
                        EXPECT_TRUE(shape->createNodeIn(&reps, &scene));
                        // Scales sizes that may already be at the limit, so the products have to
                        // be held to the 32-bit range before the second build uses them.
                        shape->scale(1e9f);
                        EXPECT_TRUE(shape->createNodeIn(&reps, &scene));
                    }
                }
            }
        }
    }
}

TEST(AnnotShapeGen, MemoryRunningOut)
{
    // Each allocation in turn fails while a translucent shape with a hole
    // and a text is built and its record read: nothing crashes or leaks.
    TestFigure source(nullptr, 1);
    makeFrame(source);
    source.fill.color.alpha = 9;
    source.shadow = true;
    source.getOrCreateText()->setText(ZBStringW(L"frame"));
    // The record is made while allocations still work; only building and reading are put under
    // failure.
    std::vector<unsigned char> record = recordBytes(source);
    // The limit rises by one allocation per round and the loop has no other end than a round
    // without failures, so every allocation on the way has been the first to fail once.
    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        FGScene scene;
        TestFigure shape(nullptr, 1);
        makeFrame(shape);
        shape.fill.color.alpha = 9;
        shape.shadow = true;
        shape.realize(scene.lib);
        FCChartSelRep reps;
        TestFigure read;
        ZBInMemStream in(record.data(), int(record.size()));
        int failures = 0;
        {
            // The limit holds only within this block. Realizing the shape and creating the list
            // come before it, and the checks come after it, where they may allocate freely; the
            // count is read before the block ends.
            ZBAllocFailure failing(allowed);
            shape.createNodeIn(&reps, &scene);
            read.read(in);
            failures = ZBAllocFailure::failures();
        }
        // Rounds with a failure check no results, since a partly built shape is allowed there. The
        // last round proves that the complete result is reached: one path for the square and one
        // for the hole.
        if (failures == 0) {
            ASSERT_NE(groupOf(shape), nullptr);
            EXPECT_EQ(pathsOf(childShape(shape, 0)).size(), 2u);
            EXPECT_TRUE(in.isOK());
            EXPECT_EQ(recordBytes(read), record);
            break;
        }
    }
}

namespace {

// The type codes of the predefined outline shapes, 4 to 35 without the
// callout box (17).
std::vector<int32_t> predefinedKinds()
{
    std::vector<int32_t> kinds;
    // Walking the whole range includes a new type code as soon as kFCAnnotLastType is raised. The
    // codes 4 to 35 less one make 31 kinds.
    for (int32_t type = kFCAOval; type <= kFCAnnotLastType; ++type) {
        if (type != kFCABoxArrow)
            kinds.push_back(type);
    }
    return kinds;
}

typedef std::vector<std::pair<double, double>> Ring;

// Even-odd insideness of (x, y) in a closed ring (the closing point may or
// may not repeat the first).
bool insideRing(Ring const& ring, double x, double y)
{
    bool in = false;
    size_t n = ring.size();
    // j trails i by one point and starts at the last, which closes the ring. For an empty ring n -
    // 1 wraps around, but the loop body is not entered and the result is false.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = ring[i].first, yi = ring[i].second, xj = ring[j].first, yj = ring[j].second;
        // The first condition is true only for edges whose ends lie on different sides of y, so yj
        // - yi is not 0 in the division. A repeated closing point makes an edge of no height,
        // which is skipped the same way.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

// The distance from (x, y) to the ring's nearest edge.
double distanceToRing(Ring const& ring, double x, double y)
{
    // An empty ring keeps this huge distance and therefore counts as clear of every point.
    double best = 1e300;
    size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        double ax = ring[j].first, ay = ring[j].second, dx = ring[i].first - ax, dy = ring[i].second - ay;
        double len = dx * dx + dy * dy;
        // The position of the nearest point along the edge, 0 at its start and 1 at its end. An
        // edge without length, such as the one a repeated closing point makes, uses its start; the
        // clamp below keeps the nearest point on the edge.
        double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        double ex = ax + t * dx - x, ey = ay + t * dy - y;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

} // namespace

TEST(AnnotShapeGen, ShadowsOfEveryKindLieBesideTheFigure)
{
    // Beside a translucent fill, a point clear of every edge lies in the
    // shadow (even-odd over its paths) exactly when, over the figure's
    // outlines, an odd number of them puts it in the moved outline but
    // not the outline (filled ones) or in the outline but not the moved
    // one (holes).
    std::mt19937 random(44);
    FGScene scene;
    for (int32_t type : predefinedKinds()) {
        for (FGPoint size : {FGPoint(1000, 600), FGPoint(600, 1000), FGPoint(1000, 1000)}) {
            std::unique_ptr<FCAShapeGen> shape(static_cast<FCAShapeGen*>(fcCreateAnnot(nullptr, type, 1)));
            shape->size = size;
            FCAOutlineList outlines;
            ZBTArray<bool> solid;
            shape->getOutlines(outlines, solid);
            std::vector<Ring> figure;
            std::vector<bool> filled;
            for (int k = 0; k < outlines.count; ++k) {
                Ring ring;
                // The outlines come in box coordinates and are centred here to match the drawn
                // paths; all sizes used are even, so the integer halves are exact.
                for (int i = 0; i < outlines.data[k]->count; ++i)
                    ring.push_back({outlines.data[k]->data[i].x - size.x / 2, outlines.data[k]->data[i].y - size.y / 2});
                figure.push_back(ring);
                filled.push_back(solid.data[k]);
            }
            // The points have been copied into the rings, so the outlines can be released before
            // the shape is built.
            FCAShapeGen::freeOutlines(outlines, solid);
            shape->fill.color.alpha = 128;
            shape->shadow = true;
            shape->realize(scene.lib);
            // 6 is the smallest distance that casts a shadow, where the strips are only a few
            // twips wide; 60 is the default.
            for (int32_t distance : {6, 60}) {
                for (int32_t degrees = 0; degrees < 360; degrees += 15) {
                    SCOPED_TRACE(::testing::Message() << "kind " << type << " " << size << " distance " << distance
                                                      << " angle " << degrees);
                    shape->shadowDistance = distance;
                    shape->shadowAngle = degrees;
                    // The offset is asked from the shape, so this test checks the cutting of the
                    // shadow; the offset's own values are pinned in the ShadowOffset test.
                    FGPoint offset = shape->shadowOffset();
                    ASSERT_TRUE(shape->createNodeIn(nullptr, &scene));
                    std::vector<Ring> cast;
                    for (Points const& path : pathsOf(childShape(*shape, 0))) {
                        Ring ring;
                        for (auto const& p : path)
                            ring.push_back({double(p.first), double(p.second)});
                        cast.push_back(ring);
                    }
                    std::vector<Ring> moved = figure;
                    for (Ring& ring : moved) {
                        for (auto& p : ring) {
                            p.first += offset.x;
                            p.second += offset.y;
                        }
                    }
                    // The margin of 70 exceeds the largest offset of 60, so samples also fall
                    // beyond the far side of the shadow.
                    std::uniform_real_distribution<double> ux(-size.x / 2 - 70, size.x / 2 + 70);
                    std::uniform_real_distribution<double> uy(-size.y / 2 - 70, size.y / 2 + 70);
                    int wrong = 0;
                    for (int s = 0; s < 120; ++s) {
                        double x = ux(random), y = uy(random);
                        bool clear = true;
                        bool want = false;
                        for (size_t k = 0; k < figure.size() && clear; ++k) {
                            // Drawn points are whole twips, so within 2 twips of an edge the exact
                            // geometry and the drawn one may disagree; such samples are dropped.
                            // The loop stops at the first edge that is too near, and the
                            // unfinished result is not used.
                            clear = distanceToRing(figure[k], x, y) > 2 && distanceToRing(moved[k], x, y) > 2;
                            bool inFigure = insideRing(figure[k], x, y), inMoved = insideRing(moved[k], x, y);
                            // Toggling, not setting, is what makes outlines combine even-odd: a
                            // point that two outlines both put into the shadow ends up outside it.
                            if (filled[k] ? inMoved && !inFigure : inFigure && !inMoved)
                                want = !want;
                        }
                        if (!clear)
                            continue;
                        bool got = false;
                        for (Ring const& ring : cast)
                            got = insideRing(ring, x, y) ? !got : got;
                        // Wrong samples are counted and reported once per angle, in place of up to
                        // 120 separate messages.
                        wrong += got != want ? 1 : 0;
                    }
                    EXPECT_EQ(wrong, 0);
                }
            }
        }
    }
}

TEST(AnnotShapeGen, RoundedBoxShadowAlongItsSides)
{
    // Cast straight to the left, the moved top and bottom sides run along
    // the figure's own: one polygon, left of the figure's straight sides.
    FGScene scene;
    std::unique_ptr<FCAShapeGen> box(static_cast<FCAShapeGen*>(fcCreateAnnot(nullptr, kFCARoundedBox, 1)));
    box->shadow = true;
    box->shadowAngle = 180;
    box->fill.color.alpha = 128;
    box->realize(scene.lib);
    ASSERT_TRUE(box->createNodeIn(nullptr, &scene));
    std::vector<Points> paths = pathsOf(childShape(*box, 0));
    ASSERT_EQ(paths.size(), 1u);
    for (auto const& p : paths[0]) {
        // The figure's left side at -500 moves 60 twips to the left, to -560. The upper limit
        // keeps slivers along the shared top and bottom sides from passing, as these would reach
        // far to the right.
        EXPECT_GE(p.first, -560);
        EXPECT_LE(p.first, -388);
    }
}

TEST(AnnotShapeGen, EveryKindInAMovie)
{
    // At 1000 x 600 with a line of 20 twips each figure's bounds reach 10
    // twips beyond its box, but the curved arrow's and the block arc's,
    // whose outlines do not fill it.
    FGScene allScene;
    std::vector<std::unique_ptr<FCAnnot>> all;
    for (int32_t type = kFCAnnotFirstType; type <= kFCAnnotLastType; ++type) {
        std::unique_ptr<FCAnnot> annot(fcCreateAnnot(nullptr, type, type));
        ASSERT_TRUE(annot);
        // A line is not an FCAShape and has no size to set, so the cast must not be made for it.
        if (type != kFCALine)
            static_cast<FCAShape*>(annot.get())->size = FGPoint(1000, 600);
        annot->realize(allScene.lib);
        ASSERT_TRUE(annot->build(nullptr, &allScene, false)) << type;
        annot->addToScene(type, &allScene);
        // The annotations stay alive in this list while the movie is compiled below, and go before
        // the scene, which was declared first.
        all.push_back(std::move(annot));
    }
    SwfMovie movie = compileScene(allScene);
    // The 31 predefined kinds less the two exceptions make 29. It is a lower bound because the
    // other annotation types in the scene may have the same bounds.
    EXPECT_GE(shapesWithBounds(movie, -510, 510, -310, 310), 29);
    EXPECT_EQ(shapesWithBounds(movie, -510, 491, -165, 315), 1);
    EXPECT_EQ(shapesWithBounds(movie, -510, 510, -309, 10), 1);

    // The shared movie gives only counts. Building each kind alone shows which one is wrong and
    // ties the two odd rectangles to their types.
    for (int32_t type : predefinedKinds()) {
        SCOPED_TRACE(type);
        FGScene scene;
        std::unique_ptr<FCAShapeGen> shape(static_cast<FCAShapeGen*>(fcCreateAnnot(nullptr, type, 1)));
        shape->size = FGPoint(1000, 600);
        shape->realize(scene.lib);
        ASSERT_TRUE(shape->build(nullptr, &scene, false));
        shape->addToScene(0, &scene);
        std::vector<SwfRect> bounds = shapeBounds(compileScene(scene));
        // Without a shadow or a text a kind defines just its figure. Its bounds stay centred on 0
        // because the position is in the placement, not in the shape.
        ASSERT_EQ(bounds.size(), 1u);
        SwfRect const& r = bounds[0];
        std::vector<int> got = {r.xmin, r.xmax, r.ymin, r.ymax};
        if (type == kFCAZipArrow)
            EXPECT_EQ(got, std::vector<int>({-510, 491, -165, 315}));
        else if (type == kFCABlockArc)
            EXPECT_EQ(got, std::vector<int>({-510, 510, -309, 10}));
        else
            EXPECT_EQ(got, std::vector<int>({-510, 510, -310, 310}));
    }
}
