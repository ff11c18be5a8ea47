/*
 * Checks the value style of a bubble: the defaults of its line, fill and effect, what the setters
 * change, how the three travel through a record, and what drawBubble adds to a shape. To draw, the
 * members are set first, then prepare is called, then drawBubble fills a fresh FGShape whose edges
 * and styles are inspected. Style numbers on an edge count from 1, so 1 means entry 0 of the
 * shape's style array.
 */
#include "chart/styles/bubble_value_style.h"

#include <gtest/gtest.h>

#include "chart/styles/color_xform.h"
#include "chart/styles/stroke_nodes.h"
#include "chart/styles/style_records.h"
#include "scene/shape.h"

TEST(FCBubbleValueStyle, DefaultsAndRecord)
{
    FCBubbleValueStyle s;
    EXPECT_EQ(s.line.width, 20);
    EXPECT_EQ(s.fill.color, FCColor(0xE0, 0, 0, 0xFF));
    EXPECT_EQ(recordOf(s), cat({le32(1), recordOf(s.line), recordOf(s.fill), recordOf(s.effect)}));

    FCBubbleValueStyle changed;
    changed.setColors(FCColor(1, 2, 3, 4), FCColor(5, 6, 7, 8));
    changed.effect.setShadow(FCColor(), 1, 2, 3);
    FCBubbleValueStyle back;
    EXPECT_EQ(readRecord(back, recordOf(changed)), kZBOSOk);
    EXPECT_TRUE(back.isEqual(changed));
    RecordBytes wrong = recordOf(changed);
    // The record opens with le32(1), so clearing its first byte spoils that leading number. The
    // read has to fail and leave the target at its defaults, not half filled.
    wrong[0] = 0;
    FCBubbleValueStyle target;
    EXPECT_EQ(readRecord(target, wrong), kZBOSMalformed);
    EXPECT_TRUE(target.isEqual(s));
}

TEST(FCBubbleValueStyle, SettersAndMembers)
{
    FCBubbleValueStyle s;
    // Width 5 and the glow are set only to be lost: setColors puts the line back to kind 1 and
    // width 20 and drops the effect, besides taking the two colours.
    s.line.width = 5;
    s.effect.setGlow(FCColor(), 4);
    s.setColors(FCColor(1, 2, 3, 4), FCColor(5, 6, 7, 8));
    EXPECT_EQ(s.line.kind, 1);
    EXPECT_EQ(s.line.width, 20);
    EXPECT_EQ(s.line.color, FCColor(1, 2, 3, 4));
    EXPECT_EQ(s.fill.color, FCColor(5, 6, 7, 8));
    EXPECT_EQ(s.effect.kind, kFCEffectNone);
    FCBubbleValueStyle copy(s);
    EXPECT_TRUE(copy.isEqual(s));
    copy.setNone();
    EXPECT_EQ(copy.line.kind, 0);
    EXPECT_EQ(copy.fill.type, kFCFillNone);

    FCBubbleValueStyle picture;
    picture.fill.type = kFCFillBitmap;
    picture.fill.bitmapId = 2;
    FCColor out;
    EXPECT_EQ(picture.getAverageColor(out), 1);
    EXPECT_EQ(out, FCColor(0xFF, 0, 0, 0xFF));
    ZBTArray<int> ids;
    picture.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 2);

    picture.effect.setShadow(FCColor(), 10, 0, 10);
    picture.scale(0.5f);
    EXPECT_EQ(picture.line.width, 10);
    EXPECT_EQ(picture.effect.size, 5);
    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    // The table turns 0 into 255 and would turn 255 into 0. The line's alpha is still 255
    // afterwards, because the transform maps red, green and blue only.
    picture.applyColorXForm(invert);
    EXPECT_EQ(picture.line.color, FCColor(255, 255, 255, 255));
}

TEST(FCBubbleValueStyle, BubblesFromTwentyTwips)
{
    for (int r : {-5, 0, 19, 20, 300}) {
        FCBubbleValueStyle s;
        s.prepare(nullptr);
        FGShape shape;
        s.drawBubble(&shape, r);
        if (r < 20) {
            EXPECT_EQ(shape.edges.count, 0) << r;
            EXPECT_EQ(shape.lineStyles.count, 0) << r;
            continue;
        }
        FGShape circle;
        circle.addCircle(FGPoint(0, 0), r);
        EXPECT_EQ(edgeText(&shape), edgeText(&circle)) << r;
        ASSERT_EQ(shape.lineStyles.count, 1) << r;
        EXPECT_EQ(shape.lineStyles.data[0].width, 20);
        ASSERT_EQ(shape.fillStyles.count, 1);
        EXPECT_EQ(shape.edges.data[0].fill0, 1);
        EXPECT_EQ(shape.edges.data[0].line, 1);
    }
    FCBubbleValueStyle s;
    s.drawBubble(nullptr, 100);
}

TEST(FCBubbleValueStyle, GradientFitsTheBubbleSquare)
{
    FCBubbleValueStyle s;
    s.fill.type = kFCFillRadial;
    s.prepare(nullptr);
    FGShape shape;
    s.drawBubble(&shape, 400);
    FGFillStyle expected;
    // A circle of radius 400 around the origin spans -400 to 400 both ways, so a fill fitted to
    // that square must give the same matrix.
    s.fill.getBoxFGFillStyle(FGPoint(-400, -400), FGPoint(400, 400), expected);
    ASSERT_EQ(shape.fillStyles.count, 1);
    FGMatrix const& m = shape.fillStyles.data[0].matrix;
    EXPECT_EQ(m.a, expected.matrix.a);
    EXPECT_EQ(m.d, expected.matrix.d);
    EXPECT_EQ(m.tx, expected.matrix.tx);
    EXPECT_EQ(m.ty, expected.matrix.ty);
    EXPECT_NE(m.a, 1.0f); // fitted, not the prepared identity
}

TEST(FCBubbleValueStyle, WhatShowsIsAddedToTheShape)
{
    FCBubbleValueStyle thin;
    thin.line.width = 0;
    thin.prepare(nullptr);
    FGShape a;
    thin.drawBubble(&a, 50);
    EXPECT_EQ(a.lineStyles.count, 0);
    EXPECT_EQ(a.fillStyles.count, 1);
    EXPECT_EQ(a.edges.count, 8);

    // Neither line nor fill: the circle keeps the shape's current styles.
    FCBubbleValueStyle bare;
    bare.setNone();
    FGShape b;
    // With no style added, the edges take the pen already set. A line style added by the bubble
    // would have given 1, so finding 3 proves the pen was left alone.
    b.penLine = 3;
    bare.drawBubble(&b, 50);
    EXPECT_EQ(b.edges.count, 8);
    EXPECT_EQ(b.edges.data[0].line, 3);
}
