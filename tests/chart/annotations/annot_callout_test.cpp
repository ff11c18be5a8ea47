/*
 * Tests the box with an arrow and the label with a leader: geometry, selection outlines, record
 * bytes and compiled movie shapes. Most expectations come from one default callout, centred on
 * chart point (400, 400) and 1000 by 600 in size. Its tip is stored from the box's top left
 * corner, drawing uses a local frame with its origin at the box centre, and outlines of unturned
 * callouts are in chart coordinates. The default tip is therefore (2000, 2000) in the corner
 * frame, (1500, 1700) in the local frame and (1900, 2100) on the chart. Tests that draw call
 * createNodeIn first and then inspect the node tree or the selection rep it filled.
 */
#include "chart/annotations/annot_callout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/styles/color_xform.h"

namespace {

typedef std::vector<std::pair<int, int>> Points;

// The FCAnnot record of a new callout: at (400, 400) with the tip anchor.
Bytes calloutAnnotRecord(int32_t tx, int32_t ty)
{
    // Built by hand rather than through the writer, so a change of field order or width shows up
    // as a byte difference in the Records test. The tip is followed by two ranges from INT32_MIN
    // to INT32_MAX, which leave it unbounded on both axes.
    Bytes b;
    b.le32(1).le32(400).le32(400).le32(2).le32(kFloatOne).le32(kFloatOneHalf).le32(1);
    b.u8(0).le32(uint32_t(tx)).le32(uint32_t(ty)).le32(uint32_t(INT32_MIN)).le32(INT32_MAX);
    return b.le32(uint32_t(INT32_MIN)).le32(INT32_MAX).u8(0).u8(0);
}

// The connector part of a new arrow with the routing.
Bytes arrowPart(int32_t routing)
{
    Bytes b;
    // The routing is the only field that differs between a new box arrow (2) and a new label (4).
    // The part ends with the line colour, opaque black, and the line width, 20.
    b.le32(2).le32(uint32_t(routing)).le32(0).le32(1).le32(1).le32(2).le32(1).le32(1);
    return b.le32(1).le32(1).u8(0).u8(0).u8(0).u8(0xFF).le32(20);
}

// The content node of a built callout: under the wrapper.
FGNode* contentOf(FCAnnot const& annot)
{
    // Valid only after the callout's node has been created.
    return childOf(annot.node, 0);
}

// The arrow's shape: the content node's child after the effect, the box and
// the text (when there is one).
FGShape* arrowShapeOf(FCACallout const& callout)
{
    FGNode* content = contentOf(callout);
    // Without a text the children are effect, box and arrow, so three is the least number that can
    // include an arrow. The last child is the arrow only when the callout has a tip, so call this
    // for callouts that have one.
    if (!content || content->children.count < 3)
        return nullptr;
    return shapeOf(childOf(content, content->children.count - 1));
}

// The chart point of the tip.
FGPoint tipOnChart(FCACallout const& callout)
{
    // Needs at least one anchor. The default tip goes from corner (2000, 2000) to local (1500,
    // 1700) by taking off half the size, then to chart (1900, 2100) by adding the position (400,
    // 400); a turned callout is also rotated in the second step.
    return callout.localToWorld(callout.anchorToLocal(0));
}

} // namespace

TEST(AnnotCallout, NewBoxArrow)
{
    FCABoxArrow callout(nullptr, 5);
    EXPECT_EQ(callout.type, kFCABoxArrow);
    EXPECT_TRUE(callout.elbowHorizontal);
    EXPECT_TRUE(callout.canRotate());
    EXPECT_EQ(callout.text, nullptr);
    ASSERT_EQ(callout.anchors.count, 1);
    FCAnnotAnchor const& tip = callout.anchors.data[0];
    EXPECT_FALSE(tip.relative);
    EXPECT_EQ(tip.x, 2000);
    EXPECT_EQ(tip.y, 2000);
    EXPECT_EQ(tip.minX, INT32_MIN);
    EXPECT_EQ(tip.maxY, INT32_MAX);
    EXPECT_EQ(callout.frame.fill.color, FCColor(255, 255, 255, 255));

    FGPoint base, at;
    int32_t routing = 0;
    // The base and the tip come back in the corner frame, so (1000, 300) is the middle of the
    // right side. The routing is only computed here; createNodeIn is what stores it in the arrow,
    // as checked below.
    ASSERT_TRUE(callout.getArrowBase(&base, &at, &routing));
    EXPECT_EQ(base, FGPoint(1000, 300));
    EXPECT_EQ(at, FGPoint(2000, 2000));
    EXPECT_EQ(routing, 4);

    // The arrow leaves the right side at mid-height, chart point (900, 400),
    // runs across to x = 1900 and down to the tip at (1900, 2100).
    FGScene scene;
    FCChartSelRep reps;
    callout.realize(scene.lib);
    ASSERT_TRUE(callout.createNodeIn(&reps, &scene));
    EXPECT_EQ(callout.arrow.routing, 4);
    FCAnnotSelRep* annotRep = reps.findAnnotRep(5);
    ASSERT_NE(annotRep, nullptr);
    // One record for the box, one for each of the two legs and one for the arrow's polygon. The
    // box spans half its size around (400, 400): 400 - 500 = -100 to 400 + 500 = 900 across, and
    // 100 to 700 down.
    std::vector<OutlineRecord> records = outlineRecords(annotRep->rep);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], (OutlineRecord{2, 3, 0, {-100, 100, 900, 700}}));
    EXPECT_EQ(records[1], (OutlineRecord{1, 3, 20, {900, 400, 1900, 400}}));
    EXPECT_EQ(records[2], (OutlineRecord{1, 3, 20, {1900, 400, 1900, 2100}}));
    EXPECT_EQ(records[3].kind, 5);
    EXPECT_EQ(records[3].flags, 1);
    // The polygon's first two points are the flat start of the arrow, 10 either side of y = 400
    // because the line is 20 wide.
    EXPECT_EQ((std::vector<int32_t>(records[3].values.begin(), records[3].values.begin() + 4)),
              (std::vector<int32_t>{900, 390, 900, 410}));
    EXPECT_TRUE(annotRep->rep.flags[4]);
    // A point on the downward leg, well outside the box, so the hit can only come from the arrow.
    EXPECT_TRUE(annotRep->rep.hitTest(1900, 1500));

    // Effect, box and arrow in the content node; the arrow is drawn in the
    // local frame.
    FGNode* content = contentOf(callout);
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->children.count, 3);
    FGShape* arrow = arrowShapeOf(callout);
    ASSERT_NE(arrow, nullptr);
    // The line runs along y = 0 to x = 1500 and then down, with each edge 10 off its middle: the
    // inner corner is (1490, 10) and the outer one (1510, -10). The head starts 120 before the
    // tip, at y = 1580, and is 60 wide on either side, from x = 1440 to 1560. The last point
    // repeats the first to close the polygon.
    EXPECT_EQ(outlinePoints(*arrow), (Points{{500, -10},
                                             {500, 10},
                                             {1490, 10},
                                             {1490, 1580},
                                             {1440, 1580},
                                             {1500, 1700},
                                             {1560, 1580},
                                             {1510, 1580},
                                             {1510, -10},
                                             {500, -10}}));
}

TEST(AnnotCallout, ArrowBaseFromWhereTheTipLies)
{
    // Tips and bases are in the corner frame of the default 1000 by 600 box. With elbowHorizontal
    // the bent routings are 4 from a side and 3 from the top or bottom; without it they are 5 from
    // the top or bottom and 2 from a side. Routing 1 is the straight arrow, whose base follows the
    // tip instead of sitting in the middle of the side.
    struct Case {
        bool elbowHorizontal;
        FGPoint tip;
        FGPoint base;
        int32_t routing;
    } cases[] = {
        // Sideways beyond 5 % of the width (50 twips), else through the top
        // or bottom, straight near the centre line.
        {true, FGPoint(2000, 2000), FGPoint(1000, 300), 4},
        {true, FGPoint(-100, 300), FGPoint(0, 300), 4},
        {true, FGPoint(-50, 300), FGPoint(500, 600), 3},
        {true, FGPoint(520, -300), FGPoint(520, 0), 1},
        {true, FGPoint(449, 900), FGPoint(500, 600), 3},
        {true, FGPoint(450, 900), FGPoint(450, 600), 1},
        {true, FGPoint(1050, 100), FGPoint(500, 0), 3},
        // Through the top or bottom beyond 5 % of the height (30 twips),
        // else sideways, straight near the middle line.
        {false, FGPoint(2000, 2000), FGPoint(500, 600), 5},
        {false, FGPoint(2000, 300), FGPoint(1000, 300), 1},
        {false, FGPoint(2000, 100), FGPoint(1000, 300), 2},
        {false, FGPoint(-500, -200), FGPoint(500, 0), 5},
        {false, FGPoint(100, -30), FGPoint(0, 300), 2},
        {false, FGPoint(100, 631), FGPoint(500, 600), 5},
    };
    // The cases sit on both sides of each limit, and a tip exactly on a limit does not count as
    // beyond it. At x = 450 the tip is 50 from the centre line, so the arrow is straight; at 449
    // it is 51 away and bends. At y = -30 the arrow still leaves sideways, while 631, one past 600
    // + 30, sends it through the bottom.
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elbowHorizontal << " " << c.tip);
        FCABoxArrow callout(nullptr, 1);
        callout.elbowHorizontal = c.elbowHorizontal;
        callout.setAnchor(0, c.tip.x, c.tip.y);
        FGPoint base;
        int32_t routing = 0;
        // The tip and routing outputs are optional; a null pointer skips them.
        ASSERT_TRUE(callout.getArrowBase(&base, nullptr, &routing));
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(routing, c.routing);
    }

    // Straight up from (520, 0) of the corner frame: a flat start at the
    // local point (20, -300).
    FCABoxArrow callout(nullptr, 1);
    callout.setAnchor(0, 520, -300);
    FGScene scene;
    callout.realize(scene.lib);
    ASSERT_TRUE(callout.createNodeIn(nullptr, &scene));
    EXPECT_EQ(callout.arrow.routing, 1);
    FGShape* arrow = arrowShapeOf(callout);
    ASSERT_NE(arrow, nullptr);
    // The arrow runs vertically at x = 20, so its first edge point is 20 - 10 = 10, still on the
    // top border at y = -300.
    EXPECT_EQ(outlinePoints(*arrow).front(), std::make_pair(10, -300));
}

TEST(AnnotCallout, NewLabelWithLeader)
{
    FCATextBoxArrow label(nullptr, 8);
    EXPECT_EQ(label.type, kFCATextBoxArrow);
    EXPECT_EQ(label.frame.fill.type, 0);
    EXPECT_EQ(label.frame.borders[0].fill.type, 0);
    EXPECT_EQ(label.frame.borders[0].width, 15);
    EXPECT_EQ(label.arrow.routing, 4);
    ASSERT_NE(label.text, nullptr);
    EXPECT_EQ(label.text->vAlign, 3);
    // The text's name is formed from the annotation's id, 8 here.
    EXPECT_EQ(label.text->name, ZBStringW(L"OBJECT8"));

    // No box; the leader runs from local (-500, 293), on the middle of the
    // bottom border, with routing 4 to the tip at local (1500, 1700).
    FGScene scene;
    FCChartSelRep reps;
    label.realize(scene.lib);
    ASSERT_TRUE(label.createNodeIn(&reps, &scene));
    FGNode* content = contentOf(label);
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->children.count, 3); // effect, box, leader: the empty text has no node
    EXPECT_TRUE(shapeOf(childOf(content, 0))->empty());
    EXPECT_TRUE(shapeOf(childOf(content, 1))->empty());
    FGShape* leader = arrowShapeOf(label);
    ASSERT_NE(leader, nullptr);
    // The start height is the box bottom less half the border width in whole numbers: 300 - 15 / 2
    // = 293. Half the line width either side of that gives 283 and 303.
    EXPECT_EQ(outlinePoints(*leader), (Points{{-500, 283},
                                              {-500, 303},
                                              {1490, 303},
                                              {1490, 1580},
                                              {1440, 1580},
                                              {1500, 1700},
                                              {1560, 1580},
                                              {1510, 1580},
                                              {1510, 283},
                                              {-500, 283}}));
    // The outline's leader starts at the bottom corner itself.
    std::vector<OutlineRecord> records = outlineRecords(reps.findAnnotRep(8)->rep);
    ASSERT_EQ(records.size(), 4u);
    // Unlike the drawn leader, the outline ignores the border width: its first leg runs at 700,
    // the chart height of the box bottom, and not at 693.
    EXPECT_EQ(records[1], (OutlineRecord{1, 3, 20, {-100, 700, 1900, 700}}));
    EXPECT_EQ(records[2], (OutlineRecord{1, 3, 20, {1900, 700, 1900, 2100}}));

    // A tip to the left starts the leader at the right corner; a frame with
    // separate sides takes half the bottom border.
    label.setAnchor(0, -1000, 2000);
    // With allSides off the bottom border's own width counts instead of that of borders[0]. The
    // leader's middle is then at 300 - 40 / 2 = 280. It now runs to the left, so its first edge
    // point lies below the middle, at 280 + 10 = 290.
    label.frame.allSides = false;
    label.frame.borders[kFCBorderBottom].width = 40;
    ASSERT_TRUE(label.createNodeIn(nullptr, &scene));
    EXPECT_EQ(outlinePoints(*arrowShapeOf(label)).front(), std::make_pair(500, 290));
}

TEST(AnnotCallout, MovingKeepsTheTip)
{
    // The tip is stored relative to the box, so setPosition and setSizePosition must recompute the
    // anchor to hold the chart point still. A turned box puts rounding into that conversion and
    // may shift the tip by one twip on each axis; at angle 0 the result must be exact.
    for (int32_t angle : {0, 30, 90, -45, 200, 359}) {
        SCOPED_TRACE(angle);
        FCABoxArrow callout(nullptr, 1);
        callout.setAngle(angle);
        // Taken after setAngle, because turning the box carries the tip round with it; only the
        // moves that follow must leave it in place.
        FGPoint before = tipOnChart(callout);
        callout.setPosition(FGPoint(1234, -567));
        EXPECT_EQ(callout.position, FGPoint(1234, -567));
        FGPoint after = tipOnChart(callout);
        EXPECT_LE(std::abs(after.x - before.x), angle == 0 ? 0 : 1);
        EXPECT_LE(std::abs(after.y - before.y), angle == 0 ? 0 : 1);

        // A negative size is stored as its absolute value, so the width becomes 300.
        callout.setSizePosition(FGPoint(-300, 900), FGPoint(50, 60));
        EXPECT_EQ(callout.size, FGPoint(300, 900));
        EXPECT_EQ(callout.position, FGPoint(50, 60));
        after = tipOnChart(callout);
        EXPECT_LE(std::abs(after.x - before.x), angle == 0 ? 0 : 1);
        EXPECT_LE(std::abs(after.y - before.y), angle == 0 ? 0 : 1);
    }

    // Unturned, the tip moves opposite to the box in its corner frame.
    FCABoxArrow callout(nullptr, 1);
    // The box moves by (100, -100), so the stored tip changes by (-100, 100), from (2000, 2000) to
    // (1900, 2100).
    callout.setPosition(FGPoint(500, 300));
    EXPECT_EQ(callout.anchors.data[0].x, 1900);
    EXPECT_EQ(callout.anchors.data[0].y, 2100);
}

TEST(AnnotCallout, FirstPlacementOfALabel)
{
    // The label takes the requested width but sets its own height to 1.8 times the font size: 360
    // for 200 and 540 for 300. The centre moves so that the top edge of the requested rectangle is
    // kept. For font size 200 that is 1000 + 180 - 250 = 930, and 930 - 180 = 750 is the requested
    // top.
    for (int32_t fontSize : {200, 300}) {
        SCOPED_TRACE(fontSize);
        FCATextBoxArrow label(nullptr, 1);
        label.text->font.size = fontSize;
        label.initSizePosition(FGPoint(800, 500), FGPoint(1000, 1000));
        EXPECT_EQ(label.size, FGPoint(800, fontSize * 18 / 10));
        EXPECT_EQ(label.position, FGPoint(1000, 1000 + fontSize * 18 / 20 - 250));
        // The tip goes to the bottom right corner of the requested rectangle. Counted from the
        // label's top left corner, which is also the rectangle's, that is simply the requested
        // size.
        EXPECT_EQ(label.anchors.data[0].x, 800);
        EXPECT_EQ(label.anchors.data[0].y, 500);
    }

    // A box with an arrow places itself like any shape, keeping its tip.
    FCABoxArrow callout(nullptr, 1);
    FGPoint before = tipOnChart(callout);
    callout.initSizePosition(FGPoint(800, 500), FGPoint(1000, 1000));
    EXPECT_EQ(callout.size, FGPoint(800, 500));
    EXPECT_EQ(callout.position, FGPoint(1000, 1000));
    EXPECT_EQ(tipOnChart(callout), before);
}

TEST(AnnotCallout, WithoutTipTheBoxStandsAlone)
{
    FCABoxArrow callout(nullptr, 2);
    callout.anchors.clear();
    FGPoint base;
    // With no anchor there is nothing to point at, and getArrowBase reports this by returning
    // false. The setters that normally preserve the tip must cope with the missing anchor too.
    EXPECT_FALSE(callout.getArrowBase(&base, nullptr, nullptr));
    callout.setPosition(FGPoint(10, 20));
    callout.setSizePosition(FGPoint(-100, 200), FGPoint(30, 40));
    EXPECT_EQ(callout.position, FGPoint(30, 40));
    EXPECT_EQ(callout.size, FGPoint(100, 200));
    FGScene scene;
    FCChartSelRep reps;
    callout.realize(scene.lib);
    ASSERT_TRUE(callout.createNodeIn(&reps, &scene));
    // Only the effect and the box remain, and the outline shrinks to the box's single record.
    EXPECT_EQ(contentOf(callout)->children.count, 2);
    EXPECT_EQ(outlineRecords(reps.findAnnotRep(2)->rep).size(), 1u);

    FCATextBoxArrow label(nullptr, 3);
    label.anchors.clear();
    label.initSizePosition(FGPoint(800, 500), FGPoint(1000, 1000));
    EXPECT_EQ(label.anchors.count, 0);
    // The height still follows the default font size, 200 * 1.8 = 360; only the placing of the tip
    // is skipped.
    EXPECT_EQ(label.size, FGPoint(800, 360));
    ASSERT_TRUE(label.createNodeIn(&reps, &scene));
    EXPECT_EQ(outlineRecords(reps.findAnnotRep(3)->rep).size(), 1u);

    // Read from a record without anchors.
    std::vector<unsigned char> record = recordBytes(callout);
    // The constructor gives this callout a tip, so reading has to drop it to match the empty list
    // in the record.
    FCABoxArrow read(nullptr, 4);
    ZBInMemStream in(record.data(), int(record.size()));
    read.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(read.anchors.count, 0);
    EXPECT_TRUE(read.createNodeIn(nullptr, &scene));
}

TEST(AnnotCallout, Records)
{
    FCABoxArrow callout(nullptr, 1);
    Bytes expected;
    // Two version numbers come first, then the annotation record, the size, one more number and a
    // byte telling whether a text follows. It is 0 here, and 1 for the label below, whose text
    // record comes straight after it.
    expected.le32(1).le32(1).raw(calloutAnnotRecord(2000, 2000).data).le32(1000).le32(600).le32(0).u8(0);
    // The byte between the frame and the arrow is elbowHorizontal, which the label's record does
    // not have. The routing is still the constructor's 2, because the computed value 4 reaches the
    // arrow only when a node is created.
    expected.raw(recordBytes(callout.frame)).u8(1).raw(arrowPart(2).data);
    EXPECT_EQ(recordBytes(callout), expected.data);

    FCATextBoxArrow label(nullptr, 1);
    Bytes labelExpected;
    labelExpected.le32(1).le32(1).raw(calloutAnnotRecord(2000, 2000).data).le32(1000).le32(600).le32(0).u8(1);
    labelExpected.raw(recordBytes(*label.text)).raw(recordBytes(label.frame)).raw(arrowPart(4).data);
    EXPECT_EQ(recordBytes(label), labelExpected.data);

    // Changed fields round-trip byte for byte.
    callout.elbowHorizontal = false;
    callout.angle = -30;
    callout.arrow.endHead = 4;
    callout.frame.effect.kind = 2;
    callout.getOrCreateText()->setText(ZBStringW(L"callout"));
    callout.setAnchor(0, -7, 9);
    std::vector<unsigned char> record = recordBytes(callout);
    FCABoxArrow back(nullptr, 1);
    ZBInMemStream in(record.data(), int(record.size()));
    back.read(in);
    EXPECT_TRUE(in.isOK());
    // The reader must stop exactly at the end of the record; a field left unread would otherwise
    // pass unnoticed by isOK.
    EXPECT_EQ(in.tell(), int(record.size()));
    EXPECT_FALSE(back.elbowHorizontal);
    EXPECT_EQ(recordBytes(back), record);

    // Versions other than 1 of the callout and of the shape part; every
    // prefix.
    for (auto* annot : std::vector<FCACallout*>{&callout, &label}) {
        std::vector<unsigned char> good = recordBytes(*annot);
        // The two versions are the first two 32-bit numbers of the record, at offsets 0 and 4.
        // Each is broken on its own in a fresh copy, so the other one stays valid.
        for (size_t at : {size_t(0), size_t(4)}) {
            std::vector<unsigned char> bad = good;
            zbPutLE32(&bad[at], 2);
            ZBInMemStream badIn(bad.data(), int(bad.size()));
            FCABoxArrow targetBox(nullptr, 1);
            FCATextBoxArrow targetLabel(nullptr, 1);
            if (annot->type == kFCABoxArrow)
                targetBox.read(badIn);
            else
                targetLabel.read(badIn);
            EXPECT_EQ(badIn.getError(), kZBOSMalformed) << at;
        }
        // Starts with an empty stream and stops one byte short of the whole record. Each length
        // must leave the stream in error, so the reader cannot treat any tail of the record as
        // optional.
        for (size_t n = 0; n < good.size(); ++n) {
            ZBInMemStream cut(good.data(), int(n));
            FCABoxArrow targetBox(nullptr, 1);
            FCATextBoxArrow targetLabel(nullptr, 1);
            if (annot->type == kFCABoxArrow)
                targetBox.read(cut);
            else
                targetLabel.read(cut);
            EXPECT_FALSE(cut.isOK()) << n;
        }
    }
}

TEST(AnnotCallout, CopyLeavesTheElbow)
{
    FCABoxArrow from(nullptr, 3);
    from.elbowHorizontal = false;
    from.setAnchor(0, 11, 12);
    from.frame.setNone();
    from.arrow.routing = 7;
    from.arrow.startHead = 1;
    from.arrow.line.width = 45;
    FCABoxArrow to(nullptr, 4);
    to.copyFrom(from);
    // The elbow keeps the target's own value, while the id, anchors, frame and arrow come from the
    // source. Code that needs a full duplicate has to set elbowHorizontal itself.
    EXPECT_TRUE(to.elbowHorizontal);
    EXPECT_EQ(to.id, 3);
    EXPECT_EQ(to.anchors.data[0].x, 11);
    EXPECT_EQ(to.frame.fill.type, 0);
    EXPECT_EQ(to.arrow.routing, 7);
    EXPECT_EQ(to.arrow.startHead, 1);
    EXPECT_EQ(to.arrow.line.width, 45);

    // A label is no source for a box with an arrow.
    FCATextBoxArrow label(nullptr, 9);
    // A source of the other type is refused as a whole: the id stays 3 and does not become 9.
    to.copyFrom(label);
    EXPECT_EQ(to.id, 3);
}

TEST(AnnotCallout, TurnedCalloutKeepsItsOutlineInTheLocalFrame)
{
    FCABoxArrow callout(nullptr, 1);
    callout.setAngle(90);
    FGScene scene;
    FCChartSelRep reps;
    callout.realize(scene.lib);
    ASSERT_TRUE(callout.createNodeIn(&reps, &scene));
    FCElementSelRep const& rep = reps.findAnnotRep(1)->rep;
    // The records keep unturned local coordinates and the rep's matrix carries the rotation. For
    // that reason the box reads (-500, -300, 500, 300) here and not its place on the chart.
    EXPECT_TRUE(rep.hasMatrix);
    std::vector<OutlineRecord> records = outlineRecords(rep);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], (OutlineRecord{2, 3, 0, {-500, -300, 500, 300}}));
    EXPECT_EQ(records[1], (OutlineRecord{1, 3, 20, {500, 0, 1500, 0}}));
    // The arrow's polygon joins them in the local frame.
    EXPECT_EQ((std::vector<int32_t>(records[3].values.begin(), records[3].values.begin() + 2)),
              (std::vector<int32_t>{500, -10}));
    // The local point (1000, 0) of the arrow lies at (400, -600) on the
    // chart; where the unturned arrow would lie, nothing is.
    EXPECT_TRUE(rep.hitTest(400, -600));
    EXPECT_FALSE(rep.hitTest(1400, 400));
    // The content node is turned; the arrow inside it is not.
    EXPECT_EQ(contentOf(callout)->rotation.value, -90.0f * 0.017453292f);
}

TEST(AnnotCallout, ScaleColoursPicturesAndFonts)
{
    FCABoxArrow callout(nullptr, 1);
    // Position, size, tip and line widths are all scaled. The border width of 15 would become 7.5
    // and is rounded up to 8.
    callout.scale(0.5f);
    EXPECT_EQ(callout.position, FGPoint(200, 200));
    EXPECT_EQ(callout.size, FGPoint(500, 300));
    EXPECT_EQ(callout.anchors.data[0].x, 1000);
    EXPECT_EQ(callout.anchors.data[0].y, 1000);
    EXPECT_EQ(callout.arrow.line.width, 10);
    EXPECT_EQ(callout.frame.borders[0].width, 8);

    // The inverting table makes the change easy to follow: the black arrow turns white and the
    // white fill black. Alpha is not put through the table, so the font colour's 30 stays 30.
    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    callout.applyColorXForm(&invert);
    EXPECT_EQ(callout.arrow.line.color, FCColor(255, 255, 255, 255));
    EXPECT_EQ(callout.frame.fill.color, FCColor(0, 0, 0, 255));
    FCATextBoxArrow label(nullptr, 1);
    label.text->font.color = FCColor(0, 10, 20, 30);
    label.applyColorXForm(&invert);
    EXPECT_EQ(label.text->font.color, FCColor(255, 245, 235, 30));

    ZBTArray<int> bitmaps;
    callout.frame.fill.type = kFCFillBitmap;
    callout.frame.fill.bitmapId = 3;
    callout.collectBitmaps(&bitmaps);
    ASSERT_EQ(bitmaps.count, 1);
    EXPECT_EQ(bitmaps.data[0], 3);

    FCFontList fonts;
    // Both calls add to the same list, so the one that must add nothing comes first. With true the
    // label's font is left out; with false it is collected.
    label.collectFonts(&fonts, true);
    EXPECT_EQ(fonts.fonts.count, 0);
    label.collectFonts(&fonts, false);
    EXPECT_EQ(fonts.fonts.count, 1);
}

TEST(AnnotCallout, BoxArrowInAMovie)
{
    FGScene scene;
    FCABoxArrow callout(nullptr, 1);
    callout.realize(scene.lib);
    ASSERT_TRUE(callout.build(nullptr, &scene, true));
    callout.addToScene(0, &scene);
    SwfMovie movie = compileScene(scene);
    // The effect node has no outline of its own here, so only the box and the arrow become shapes
    // in the movie.
    EXPECT_EQ(shapeBounds(movie).size(), 2u);
    EXPECT_EQ(shapesWithBounds(movie, -500, 500, -300, 300), 1);
    // The arrow's bounds take in its thickness and head: 10 above the line at y = 0, and 60 to the
    // right of the tip at x = 1500.
    EXPECT_EQ(shapesWithBounds(movie, 500, 1560, -10, 1700), 1);
}

TEST(AnnotCallout, ExtremeGeometry)
{
    FGPoint const sizes[] = {FGPoint(INT32_MAX, INT32_MIN), FGPoint(INT32_MIN, INT32_MAX), FGPoint(1, 1)};
    FGPoint const tips[] = {FGPoint(INT32_MAX, INT32_MIN), FGPoint(INT32_MIN, INT32_MAX), FGPoint(0, 0)};
    for (FGPoint size : sizes) {
        for (FGPoint tip : tips) {
            for (int32_t angle : {0, 90, -271}) {
                // Kinds 0 and 1 are the box with either elbow setting; 2 and 3 are the label,
                // where 3 has separate sides so that the INT32_MIN bottom border enters the
                // leader's start.
                for (int kind = 0; kind < 4; ++kind) {
                    SCOPED_TRACE(::testing::Message() << size << " tip " << tip << " turned " << angle << " kind "
                                                      << kind);
                    FGScene scene;
                    FCABoxArrow box(nullptr, 1);
                    FCATextBoxArrow label(nullptr, 2);
                    FCACallout* callout = kind < 2 ? static_cast<FCACallout*>(&box) : &label;
                    box.elbowHorizontal = kind == 0;
                    // Set directly on the field, since setSizePosition would make the values
                    // positive and the negative extremes would never reach the drawing code.
                    callout->size = size;
                    callout->position = FGPoint(tip.y, tip.x);
                    callout->angle = angle;
                    callout->setAnchor(0, tip.x, tip.y);
                    callout->arrow.line.width = kind == 3 ? INT32_MIN : INT32_MAX;
                    callout->arrow.routing = kind + 2;
                    callout->frame.borders[kFCBorderBottom].width = INT32_MIN;
                    callout->frame.allSides = kind != 3;
                    callout->realize(scene.lib);
                    FCChartSelRep reps;
                    // No coordinates are checked, only that a node is still built when sums,
                    // halves and absolute values of the inputs leave the 32-bit range. INT32_MIN,
                    // for one, has no positive counterpart in 32 bits.
                    EXPECT_TRUE(callout->createNodeIn(&reps, &scene));
                    callout->setPosition(FGPoint(INT32_MIN, INT32_MAX));
                    callout->setSizePosition(FGPoint(INT32_MIN, INT32_MIN), FGPoint(INT32_MAX, INT32_MAX));
                    callout->initSizePosition(FGPoint(INT32_MAX, INT32_MIN), FGPoint(INT32_MIN, INT32_MAX));
                    callout->scale(1e9f);
                    // Builds again from whatever the extreme moves and the scaling left behind, so
                    // the stored results must be usable as input as well.
                    EXPECT_TRUE(callout->createNodeIn(&reps, &scene));
                }
            }
        }
    }
}
