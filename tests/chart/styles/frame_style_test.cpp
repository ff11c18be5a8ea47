#include "chart/styles/frame_style.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "chart/styles/style_records.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/scene_fonts.h"
#include "scene/shape.h"

namespace {

constexpr float k = 1.0f / 32768.0f;
const FCColor kRed(255, 0, 0, 255);
const FCColor kGreen(0, 255, 0, 255);
const FCColor kBlue(0, 0, 255, 255);
const FCColor kGrey(80, 80, 80, 255);

// The edges of a shape as text: "x,y>x,y" each, with the edge's fill 0.
std::string edgesOf(FGShape const& s, int from = 0, int count = -1)
{
    std::string out;
    int end = count < 0 ? s.edges.count : from + count;
    for (int i = from; i < end; ++i) {
        FGShapeEdge const& e = s.edges.data[i];
        out += std::to_string(e.from.x) + "," + std::to_string(e.from.y) + ">" + std::to_string(e.to.x) + ","
               + std::to_string(e.to.y) + "#" + std::to_string(e.fill0) + " ";
    }
    return out;
}

// Extents of a shape's edges.
FGRect extentOf(FGShape const& s)
{
    FGRect r(INT_MAX, INT_MIN, INT_MAX, INT_MIN);
    for (int i = 0; i < s.edges.count; ++i) {
        for (FGPoint const& p : {s.edges.data[i].from, s.edges.data[i].to}) {
            r.xmin = p.x < r.xmin ? p.x : r.xmin;
            r.xmax = p.x > r.xmax ? p.x : r.xmax;
            r.ymin = p.y < r.ymin ? p.y : r.ymin;
            r.ymax = p.y > r.ymax ? p.y : r.ymax;
        }
    }
    return r;
}

FCColor fillColor(FGShape const& s, int index)
{
    FGFillStyle const& f = s.fillStyles.data[index - 1];
    return FCColor(f.red, f.green, f.blue, f.alpha);
}

// A frame whose borders are styled one by one in the given colours.
FCFrameStyle separateBorders(FCColor top, FCColor bottom, FCColor left, FCColor right)
{
    FCFrameStyle f;
    f.allSides = false;
    FCColor colors[4] = {top, bottom, left, right};
    for (int i = 0; i < 4; ++i)
        f.borders[i].fill.color = colors[i];
    f.fill.color = kGrey;
    return f;
}

} // namespace

TEST(FCFrameStyle, DefaultsAndRecord)
{
    FCFrameStyle f;
    EXPECT_EQ(f.fill.type, kFCFillSolid);
    EXPECT_EQ(f.fill.color, FCColor(0xE0, 0, 0, 0xFF));
    EXPECT_TRUE(f.allSides);
    wchar_t const* names[4] = {L"Top", L"Bottom", L"Left", L"Right"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.borders[i].width, 15);
        EXPECT_EQ(f.borders[i].fill.type, kFCFillSolid);
        EXPECT_EQ(f.borders[i].fill.color, FCColor(0, 0, 0, 255));
        EXPECT_EQ(std::wstring(f.borderNames[i].getChars()), names[i]);
    }
    EXPECT_EQ(f.effect.kind, kFCEffectNone);
    EXPECT_EQ(f.effect.color, FCColor(0, 0, 0, 0x80));
    EXPECT_EQ(f.horizontalMargin, 20);
    EXPECT_EQ(f.verticalMargin, 20);

    RecordBytes border = cat({le32(1), le32(15), le32(1), le32(1), le32(1), RecordBytes{0, 0, 0, 0xFF}});
    RecordBytes expected =
        cat({le32(1), le32(1), le32(1), le32(1), RecordBytes{0xE0, 0, 0, 0xFF}, RecordBytes{1}, border, border,
             border, border, le32(1), le32(0), RecordBytes{0, 0, 0, 0x80}, le32(120), le32(45), le32(80)});
    EXPECT_EQ(recordOf(f), expected);
    // Margins are not stored.
    f.horizontalMargin = 99;
    EXPECT_EQ(recordOf(f), expected);
}

TEST(FCFrameStyle, CopiesLeaveTheNames)
{
    FCFrameStyle source = separateBorders(kRed, kGreen, kBlue, kGrey);
    source.borderNames[0] = ZBStringW(L"Changed");
    source.horizontalMargin = 7;
    source.verticalMargin = 8;
    source.effect.setGlow(kRed, 33);
    FCFrameStyle a, b;
    a = source;
    b.copyStyle(source);
    for (FCFrameStyle const* f : {&a, &b}) {
        EXPECT_EQ(f->isEqual(source), 1);
        EXPECT_EQ(recordOf(*f), recordOf(source));
        EXPECT_EQ(f->horizontalMargin, 7);
        EXPECT_EQ(f->verticalMargin, 8);
        EXPECT_EQ(std::wstring(f->borderNames[0].getChars()), L"Top");
    }
}

TEST(FCFrameStyle, IsEqual)
{
    FCFrameStyle base;
    base.effect.setShadow(kGrey, 10, 45, 80);
    struct Case {
        const char* name;
        FCFrameStyle other;
        int equal;
    } cases[] = {
        {"same fields", base, 1},
        {"fill", [&] { FCFrameStyle f = base; f.fill.color = kRed; return f; }(), 0},
        {"all-sides flag", [&] { FCFrameStyle f = base; f.allSides = false; return f; }(), 0},
        {"with all sides only border 0 counts", [&] { FCFrameStyle f = base; f.borders[3].width = 1; return f; }(), 1},
        {"border 0", [&] { FCFrameStyle f = base; f.borders[0].width = 1; return f; }(), 0},
        {"shadow size does not count", [&] { FCFrameStyle f = base; f.effect.size = 99; return f; }(), 1},
        {"shadow distance", [&] { FCFrameStyle f = base; f.effect.distance = 99; return f; }(), 0},
        {"shadow angle", [&] { FCFrameStyle f = base; f.effect.angle = 99; return f; }(), 0},
        {"shadow colour", [&] { FCFrameStyle f = base; f.effect.color = kRed; return f; }(), 0},
        {"effect kind", [&] { FCFrameStyle f = base; f.effect.kind = kFCEffectHardShadow; return f; }(), 0},
        {"margins do not count", [&] { FCFrameStyle f = base; f.horizontalMargin = 1; return f; }(), 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(base.isEqual(c.other), c.equal) << c.name;
    EXPECT_EQ(base.isEqual(base), 1);

    FCFrameStyle separate = separateBorders(kRed, kGreen, kBlue, kGrey);
    FCFrameStyle lastDiffers = separate;
    lastDiffers.borders[3].width = 1;
    EXPECT_EQ(separate.isEqual(lastDiffers), 0);

    FCFrameStyle glow;
    glow.effect.setGlow(kRed, 10);
    FCFrameStyle bigger = glow;
    bigger.effect.size = 11;
    EXPECT_EQ(glow.isEqual(bigger), 0);
    FCFrameStyle turned = glow;
    turned.effect.angle = 1;
    EXPECT_EQ(glow.isEqual(turned), 1);
    FCFrameStyle unknown, unknown2;
    unknown.effect.kind = unknown2.effect.kind = 9;
    unknown2.effect.color = kRed;
    EXPECT_EQ(unknown.isEqual(unknown2), 1);
}

TEST(FCFrameStyle, SetNoneColorsAndLineFill)
{
    FCFrameStyle f = separateBorders(kRed, kGreen, kBlue, kGrey);
    f.effect.setGlow(kRed, 5);
    f.setNone();
    EXPECT_EQ(f.fill.type, kFCFillNone);
    EXPECT_TRUE(f.allSides);
    for (FCLineStyle2 const& b : f.borders)
        EXPECT_EQ(b.fill.type, kFCFillNone);
    EXPECT_EQ(f.effect.kind, kFCEffectNone);

    f.borders[2].width = 3;
    f.effect.setGlow(kRed, 5);
    f.setColors(kBlue, kGreen);
    EXPECT_EQ(f.fill.type, kFCFillSolid);
    EXPECT_EQ(f.fill.color, kGreen);
    for (FCLineStyle2 const& b : f.borders) {
        EXPECT_EQ(b.fill.type, kFCFillSolid);
        EXPECT_EQ(b.fill.color, kBlue);
    }
    EXPECT_EQ(f.borders[2].width, 3);
    EXPECT_EQ(f.effect.kind, kFCEffectNone);

    FCFillStyle gradient;
    gradient.type = kFCFillLinear;
    struct Case {
        int32_t kind, width;
        int32_t borderType;
    } cases[] = {{1, 30, kFCFillSolid}, {0, 30, kFCFillNone}, {1, 0, kFCFillNone}};
    for (Case const& c : cases) {
        FCLineStyle line;
        line.kind = c.kind;
        line.width = c.width;
        line.color = kRed;
        FCFrameStyle g = separateBorders(kRed, kGreen, kBlue, kGrey);
        g.setFromLineFill(line, gradient);
        EXPECT_TRUE(g.allSides);
        EXPECT_EQ(g.borders[0].fill.type, c.borderType) << c.kind << " " << c.width;
        EXPECT_EQ(g.borders[0].fill.color, kRed);
        EXPECT_EQ(g.borders[0].width, c.width);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(g.borders[i].fill.type, kFCFillNone);
        EXPECT_EQ(g.fill.type, kFCFillLinear);
    }
}

TEST(FCFrameStyle, PrepareScaleColoursAndPictures)
{
    FCFrameStyle f = separateBorders(kRed, kGreen, kBlue, kGrey);
    f.borders[1].fill.type = kFCFillNone;
    f.effect.setShadow(kRed, 10, 45, 80);
    f.prepare(nullptr);
    EXPECT_EQ(f.fill.movieFill.red, 80);
    EXPECT_EQ(f.borders[0].movieLine.width, 15);
    EXPECT_EQ(f.borders[0].movieLine.red, 255);
    EXPECT_EQ(f.borders[1].movieLine.width, 0); // off: not prepared
    EXPECT_EQ(f.borders[2].fill.movieFill.blue, 255);
    EXPECT_EQ(f.effect.offsetX, 57);

    f.scale(2.0f);
    for (FCLineStyle2 const& b : f.borders)
        EXPECT_EQ(b.width, 30);
    EXPECT_EQ(f.effect.size, 20);
    EXPECT_EQ(f.effect.distance, 160);
    EXPECT_EQ(f.horizontalMargin, 20);

    FCGammaColorXForm g;
    g.setGamma(2.0f);
    f.borders[3].fill.color = FCColor(64, 64, 64, 255);
    f.fill.color = FCColor(64, 0, 0, 255);
    f.effect.color = FCColor(0, 64, 0, 255);
    f.applyColorXForm(g);
    EXPECT_EQ(f.fill.color, FCColor(128, 0, 0, 255));
    EXPECT_EQ(f.borders[3].fill.color, FCColor(128, 128, 128, 255));
    EXPECT_EQ(f.borders[1].fill.color, kGreen); // a fill of type 0 is left alone
    EXPECT_EQ(f.effect.color, FCColor(0, 128, 0, 255));

    ZBTArray<int> ids;
    f.borders[0].fill.type = kFCFillBitmap;
    f.borders[0].fill.bitmapId = 4;
    f.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 0);
    f.fill.type = kFCFillBitmap;
    f.fill.bitmapId = 3;
    f.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 3);
}

// An unprepared font style measures texts as 0, which leaves the frame's
// own part of the box.
TEST(FCFrameStyle, TextBoxSizes)
{
    FCFontStyle plain;
    FCFontStyle italic;
    italic.font.italic = 1;
    FCFrameStyle shown;
    FCFrameStyle hidden;
    hidden.setNone();
    FCFrameStyle borderOnly;
    borderOnly.fill.type = kFCFillNone;
    FCFrameStyle zeroBorder = borderOnly;
    zeroBorder.borders[0].width = 0;
    FCFrameStyle sides;
    sides.allSides = false;
    sides.borders[kFCBorderLeft].width = 10;
    sides.borders[kFCBorderRight].width = 30;
    sides.borders[kFCBorderRight].fill.type = kFCFillNone;
    sides.borders[kFCBorderTop].width = 5;
    sides.borders[kFCBorderBottom].width = 7;
    struct Case {
        const char* name;
        FCFrameStyle const& frame;
        FCFontStyle const& font;
        int32_t width;  // at size 200
        int32_t height; // for content 100
    } cases[] = {
        {"margins and borders", shown, plain, 80 + 30, 140 + 30},
        {"italic", shown, italic, 20 + 80 + 30, 140 + 30},
        {"hidden frame", hidden, plain, 0, 100},
        {"hidden frame, italic", hidden, italic, 20, 100},
        {"a border alone shows the frame", borderOnly, plain, 80 + 30, 140 + 30},
        {"a border without width does not", zeroBorder, plain, 0, 100},
        {"sides one by one", sides, plain, 80 + 10, 140 + 12},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.frame.getTextBoxWidth(c.font, 200, L""), c.width) << c.name;
        EXPECT_EQ(c.frame.getTextBoxHeight(100), c.height) << c.name;
    }
}

class FCFrameStyleFonts : public SceneFonts {};

TEST_F(FCFrameStyleFonts, TextBoxWidthAddsTheAdvance)
{
    FGLib lib;
    FCFontStyle font;
    wmemset(font.font.faceName, 0, ZBFont::kFaceNameSize);
    wcscpy(font.font.faceName, L"Even");
    font.prepare(&lib);
    FCFrameStyle frame;
    // a and b advance 100 each at 1024; margins 2 x 204, borders 2 x 15.
    EXPECT_EQ(frame.getTextBoxWidth(font, 1024, L"ab"), 200 + 408 + 30);
}

TEST(FCFrameStyle, AverageAndBorderColours)
{
    FCColor out;
    FCFrameStyle f;
    EXPECT_EQ(f.getAverageColor(out), 1);
    EXPECT_EQ(out, FCColor(0xE0, 0, 0, 0xFF));
    EXPECT_EQ(f.getBorderColor(out), 1);
    EXPECT_EQ(out, FCColor(0, 0, 0, 255));

    FCFrameStyle clear;
    clear.fill.color = FCColor(9, 9, 9, 0); // no alpha: the border speaks
    clear.borders[0].fill.color = kBlue;
    EXPECT_EQ(clear.getAverageColor(out), 1);
    EXPECT_EQ(out, kBlue);

    FCFrameStyle none;
    none.setNone();
    out = kRed;
    EXPECT_EQ(none.getAverageColor(out), 0);
    EXPECT_EQ(out, FCColor(0, 0, 0, 255));

    // One by one: the rounded mean of the borders with a colour.
    FCFrameStyle separate = separateBorders(kRed, kBlue, kGreen, FCColor(1, 1, 1, 0));
    separate.fill.type = kFCFillNone;
    separate.borders[kFCBorderLeft].fill.type = kFCFillNone;
    EXPECT_EQ(separate.getAverageColor(out), 1);
    EXPECT_EQ(out, FCColor(128, 0, 128, 255));
    separate.borders[kFCBorderTop].fill.type = kFCFillNone;
    separate.borders[kFCBorderBottom].fill.type = kFCFillNone;
    EXPECT_EQ(separate.getBorderColor(out), 0);
    EXPECT_EQ(out, FCColor(0, 0, 0, 255));
}

// With all sides and width 15, a box of 100 x 60: four mitred borders of
// width 15 sharing one fill, and an interior of 70 x 30.
TEST(FCFrameStyle, DrawsMitredBordersAndTheInterior)
{
    FCFrameStyle f;
    f.prepare(nullptr);
    FGShape shape;
    shape.penFill1 = 5;
    shape.penLine = 5;
    f.drawShapes(&shape, nullptr, 0, 100, 0, 60, false);
    ASSERT_EQ(shape.fillStyles.count, 2);
    EXPECT_EQ(fillColor(shape, 1), FCColor(0, 0, 0, 255));
    EXPECT_EQ(fillColor(shape, 2), FCColor(0xE0, 0, 0, 255));
    EXPECT_EQ(shape.edges.count, 20);
    EXPECT_EQ(edgesOf(shape, 0, 4), "0,0>0,60#1 0,60>15,45#1 15,45>15,15#1 15,15>0,0#1 ");
    EXPECT_EQ(edgesOf(shape, 4, 4), "15,45>0,60#1 0,60>100,60#1 100,60>85,45#1 85,45>15,45#1 ");
    EXPECT_EQ(edgesOf(shape, 8, 4), "85,15>85,45#1 85,45>100,60#1 100,60>100,0#1 100,0>85,15#1 ");
    EXPECT_EQ(edgesOf(shape, 12, 4), "0,0>15,15#1 15,15>85,15#1 85,15>100,0#1 100,0>0,0#1 ");
    EXPECT_EQ(edgesOf(shape, 16, 4), "15,15>15,45#2 15,45>85,45#2 85,45>85,15#2 85,15>15,15#2 ");
    for (int i = 0; i < shape.edges.count; ++i) {
        EXPECT_EQ(shape.edges.data[i].fill1, 0);
        EXPECT_EQ(shape.edges.data[i].line, 0);
    }
    EXPECT_TRUE(shape.edges.data[0].newPath);
    EXPECT_TRUE(shape.edges.data[16].newPath);
    // A chart draws one such box per value: no slot is left unused.
    EXPECT_EQ(shape.edges.capacity, shape.edges.count);
    EXPECT_EQ(shape.fillStyles.capacity, shape.fillStyles.count);
}

// Borders wider than half the box: the inner edges meet in the middle and
// the interior keeps only its edges of nonzero length.
TEST(FCFrameStyle, WideBordersMeet)
{
    FCFrameStyle f;
    f.borders[0].width = 40;
    f.prepare(nullptr);
    FGShape shape;
    f.drawShapes(&shape, nullptr, 0, 100, 0, 60, false);
    EXPECT_EQ(shape.edges.count, 3 + 4 + 3 + 4 + 2);
    EXPECT_EQ(edgesOf(shape, 14, 2), "40,30>60,30#2 60,30>40,30#2 ");
    EXPECT_EQ(shape.edges.capacity, shape.edges.count) << "room for the edges kept, not for those dropped";

    // An odd overlap: the left edge moves first, so they meet at 50 of 0-101.
    f.borders[0].width = 60;
    FGShape odd;
    f.drawShapes(&odd, nullptr, 0, 101, 0, 1000, false);
    EXPECT_EQ(edgesOf(odd, 0, 3), "0,0>0,1000#1 0,1000>50,940#1 50,940>50,60#1 ");

    // Huge stored widths meet at once, within the box.
    f.borders[0].width = INT_MAX;
    FGShape huge;
    f.drawShapes(&huge, nullptr, -5, 5, 0, 10, false);
    FGRect r = extentOf(huge);
    EXPECT_EQ(r, FGRect(-5, 5, 0, 10));
}

TEST(FCFrameStyle, BordersOneByOne)
{
    FCFrameStyle f = separateBorders(kRed, kGreen, kBlue, kGrey);
    f.borders[kFCBorderRight].fill.type = kFCFillNone;
    f.prepare(nullptr);
    FGShape shape;
    f.drawShapes(&shape, nullptr, 0, 100, 0, 60, false);
    // Left (along x0), top (along y1), bottom (along y0), interior.
    ASSERT_EQ(shape.fillStyles.count, 4);
    EXPECT_EQ(fillColor(shape, 1), kBlue);
    EXPECT_EQ(fillColor(shape, 2), kRed);
    EXPECT_EQ(fillColor(shape, 3), kGreen);
    EXPECT_EQ(fillColor(shape, 4), kGrey);
    EXPECT_EQ(shape.edges.count, 16);
    // No right border: the interior reaches the right side.
    EXPECT_EQ(edgesOf(shape, 12, 4), "15,15>15,45#4 15,45>100,45#4 100,45>100,15#4 100,15>15,15#4 ");

    // Two borders of one colour share a fill style.
    FCFrameStyle same = separateBorders(kRed, kRed, kBlue, kBlue);
    same.prepare(nullptr);
    FGShape shared;
    same.drawShapes(&shared, nullptr, 0, 100, 0, 60, false);
    EXPECT_EQ(shared.fillStyles.count, 3);
    EXPECT_EQ(shared.fillStyles.capacity, 3);
    // A second box in the same shape adds only what the shape lacks.
    same.drawShapes(&shared, nullptr, 200, 300, 0, 60, false);
    EXPECT_EQ(shared.fillStyles.count, 3);
    EXPECT_EQ(shared.edges.count, 40);
    EXPECT_EQ(shared.edges.capacity, 40);
}

// A bar lying along x: the border along y1 is Right, along y0 Left, and its
// base end (x0) Bottom, or Top when the bar is reversed (x1 < x0), whose
// interior gradient then runs from right to left.
TEST(FCFrameStyle, HorizontalBars)
{
    FCFrameStyle f = separateBorders(kRed, kGreen, kBlue, FCColor(7, 7, 7, 255));
    f.fill.type = kFCFillLinear;
    f.fill.direction = 0;
    f.prepare(nullptr);

    FGShape forward;
    f.drawShapes(&forward, nullptr, 0, 100, 0, 60, true);
    ASSERT_EQ(forward.fillStyles.count, 5);
    EXPECT_EQ(fillColor(forward, 1), kGreen);               // x0 end: Bottom
    EXPECT_EQ(fillColor(forward, 2), FCColor(7, 7, 7, 255)); // along y1: Right
    EXPECT_EQ(fillColor(forward, 3), kRed);                 // x1 end: Top
    EXPECT_EQ(fillColor(forward, 4), kBlue);                // along y0: Left
    EXPECT_FLOAT_EQ(forward.fillStyles.data[4].matrix.a, 70 * k);

    FGShape reversed;
    f.drawShapes(&reversed, nullptr, 100, 0, 0, 60, true);
    ASSERT_EQ(reversed.fillStyles.count, 5);
    EXPECT_EQ(fillColor(reversed, 1), kRed); // left end: Top
    EXPECT_EQ(fillColor(reversed, 3), kGreen);
    EXPECT_EQ(edgesOf(reversed, 0, 1), "0,0>0,60#1 ");
    EXPECT_FLOAT_EQ(reversed.fillStyles.data[4].matrix.a, -70 * k);
    EXPECT_FLOAT_EQ(reversed.fillStyles.data[4].matrix.tx, 50.0f);
}

// The borders along a narrow value box give way to its body: as they are
// while they take at most a third of its width, then scaled down to that
// third, and left out where they would come out thinner than a quarter
// pixel (5 twips); the borders at its ends stay. A box growing from a
// sliver takes the full box's widths, so that both shapes of its morph
// have the same parts.
TEST(FCFrameStyle, BordersAlongANarrowValueBoxGiveWay)
{
    struct Case {
        int32_t first, second; // the borders along the box's length (left, right; a bar's bottom, top)
        int32_t width;         // the box across
        bool horizontal;
        int32_t body0, body1; // the body's extent across
        int fills;            // fill styles drawn: black borders, the blue second one, the body
    } const cases[] = {
        {15, 15, 300, false, 15, 285, 3},
        {15, 15, 90, false, 15, 75, 3},     // a third exactly: as they are
        {15, 15, 60, false, 10, 50, 3},     // 10 each: a third of 60
        {15, 15, 30, false, 5, 25, 3},      // a quarter pixel each
        {15, 15, 29, false, 0, 29, 2},      // thinner: left out; the ends' borders remain
        {15, 15, 1, false, 0, 1, 2},
        {30, 6, 72, false, 20, 72, 2},      // 20 and 4: the thin one left out
        {15, 15, 60, true, 10, 50, 3},      // a bar: its sides along y
        {INT_MAX, INT_MAX, 600, false, 100, 500, 3},
    };
    for (Case const& c : cases) {
        // The sides along a bar's length are its Left and Right borders too.
        FCFrameStyle f;
        f.allSides = false;
        f.borders[kFCBorderLeft].width = c.first;
        f.borders[kFCBorderRight].width = c.second;
        f.borders[kFCBorderRight].fill.color = kBlue;
        f.prepare(nullptr);
        FGShape shape;
        if (c.horizontal)
            f.drawShapes(&shape, nullptr, 0, 1000, 0, c.width, true, c.width);
        else
            f.drawShapes(&shape, nullptr, 0, c.width, 0, 1000, false, c.width);
        std::string name = std::to_string(c.first) + "/" + std::to_string(c.second) + " across "
                           + std::to_string(c.width) + (c.horizontal ? " bar" : " column");
        EXPECT_EQ(shape.fillStyles.count, c.fills) << name;
        int body = shape.findFillStyle(shape.fillStyles.data[shape.fillStyles.count - 1]);
        FGShape interior;
        for (int i = 0; i < shape.edges.count; ++i) {
            if (shape.edges.data[i].fill0 == body)
                interior.edges.append(shape.edges.data[i]);
        }
        FGRect r = extentOf(interior);
        EXPECT_EQ(fillColor(shape, body), FCColor(0xE0, 0, 0, 255)) << name;
        EXPECT_EQ(c.horizontal ? r.ymin : r.xmin, c.body0) << name;
        EXPECT_EQ(c.horizontal ? r.ymax : r.xmax, c.body1) << name;
        EXPECT_EQ(extentOf(shape), c.horizontal ? FGRect(0, 1000, 0, c.width) : FGRect(0, c.width, 0, 1000)) << name;
    }

    // Without the width across, a frame draws its borders as they are: the
    // body of a box narrower than they are has no width.
    FCFrameStyle f;
    f.prepare(nullptr);
    FGShape plain;
    f.drawShapes(&plain, nullptr, 0, 29, 0, 1000, false);
    EXPECT_EQ(edgesOf(plain, 14, 2), "14,15>14,985#2 14,985>14,15#2 ");

    // A growing column: its one-twip sliver keeps the parts of the box.
    FGShape start, end;
    start.keepDegenerate = end.keepDegenerate = true;
    f.drawShapes(&start, nullptr, 0, 1, 0, 1000, false, 60);
    f.drawShapes(&end, nullptr, 0, 60, 0, 1000, false, 60);
    EXPECT_EQ(start.edges.count, end.edges.count);
    EXPECT_EQ(start.fillStyles.count, end.fillStyles.count);
}

// marksBox is what the movie's early object count relies on: for every
// frame, border widths (none, thin, wider than the box, negative, huge),
// fill and direction, drawShapes leaves an edge in the main shape whenever
// marksBox says so (every box that is not a single point, when the frame
// shows), and none when the frame does not show.
TEST(FCFrameStyle, MarksEveryBoxThatIsNotAPoint)
{
    int32_t const widths[] = {0, 1, 2, 3, 7, -1, -4, INT_MAX, INT_MIN};
    int32_t const spans[] = {0, 1, 2, 3, 5, -1, -2};
    int checked = 0;
    for (int sides = 0; sides < 2; ++sides) {
        for (int filled = 0; filled < 2; ++filled) {
            for (int32_t a : widths) {
                for (int32_t b : widths) {
                    FCFrameStyle f = separateBorders(kRed, kGreen, kBlue, kGrey);
                    f.allSides = sides == 1;
                    f.fill.type = filled ? kFCFillSolid : kFCFillNone;
                    // Two borders of width a, two of width b: all four kinds
                    // of side meet both.
                    f.borders[kFCBorderTop].width = a;
                    f.borders[kFCBorderLeft].width = a;
                    f.borders[kFCBorderBottom].width = b;
                    f.borders[kFCBorderRight].width = b;
                    f.borders[0].width = f.allSides ? a : f.borders[0].width;
                    f.prepare(nullptr);
                    for (int32_t w : spans) {
                        for (int32_t h : spans) {
                            for (int horizontal = 0; horizontal < 2; ++horizontal) {
                                int32_t x0 = 1000, y0 = -40;
                                FGShape shape;
                                f.drawShapes(&shape, nullptr, x0, x0 + w, y0, y0 + h, horizontal == 1);
                                bool marked = f.marksBox(x0, x0 + w, y0, y0 + h);
                                ASSERT_TRUE(f.shows() ? !marked || shape.edges.count > 0 : shape.edges.count == 0)
                                    << "all sides " << sides << ", fill " << filled << ", widths " << a << " and "
                                    << b << ", box " << w << " x " << h << ", horizontal " << horizontal;
                                checked += marked ? 1 : 0;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(FCFrameStyle, NothingToDraw)
{
    FCFrameStyle f;
    f.setNone();
    f.effect.setShadow(kRed, 10, 45, 80);
    f.prepare(nullptr);
    FGShape main, effect;
    f.drawShapes(&main, &effect, 0, 100, 0, 60, false);
    EXPECT_EQ(main.edges.count + main.fillStyles.count + effect.edges.count + effect.fillStyles.count, 0);

    // Borders of width 0 draw nothing either.
    FCFrameStyle thin;
    thin.fill.type = kFCFillNone;
    thin.borders[0].width = 0;
    thin.effect.setGlow(kRed, 10);
    thin.drawShapes(&main, &effect, 0, 100, 0, 60, false);
    EXPECT_EQ(main.edges.count + effect.edges.count, 0);
}

// A soft shadow offset (56, 56) on the box (0, 0)-(1000, 500): bands along
// high y and high x, corners (high x, high y), (high x, low y) and
// (low x, high y); the corner (low x, low y) lies under the box.
TEST(FCFrameStyle, SoftShadow)
{
    FCFrameStyle f;
    f.effect.kind = kFCEffectShadow;
    f.effect.offsetX = 56;
    f.effect.offsetY = 56;
    f.fill.prepare(nullptr);
    FGShape main, shadow;
    f.drawShapes(&main, &shadow, 0, 1000, 0, 500, false);
    ASSERT_EQ(shadow.fillStyles.count, 5);
    EXPECT_EQ(edgesOf(shadow),
              "56,500>56,556#1 56,556>1000,556#1 1000,556>1000,500#1 1000,500>56,500#1 "
              "1000,56>1000,500#2 1000,500>1056,500#2 1056,500>1056,56#2 1056,56>1000,56#2 "
              "1000,500>1000,556#3 1000,556>1056,556#3 1056,556>1056,500#3 1056,500>1000,500#3 "
              "1000,0>1000,56#4 1000,56>1056,56#4 1056,56>1056,0#4 1056,0>1000,0#4 "
              "0,500>0,556#5 0,556>56,556#5 56,556>56,500#5 56,500>0,500#5 ");
    FGFillStyle const* s = shadow.fillStyles.data;
    // Bands: linear, across their width, starting 10 twips inside the box.
    EXPECT_EQ(s[0].type, FGFillStyle::kLinearGradient);
    EXPECT_TRUE(s[0].matrix == FGMatrix(0, 0, 56 * k, -1, 0, 518));
    EXPECT_TRUE(s[1].matrix == FGMatrix(56 * k, 1, 0, 0, 1018, 0));
    // Corners: radial, centred on the core's corner moved inward on the
    // high sides.
    EXPECT_EQ(s[2].type, FGFillStyle::kRadialGradient);
    EXPECT_TRUE(s[2].matrix == FGMatrix(56 / 16384.0f, 56 / 16384.0f, 0, 0, 990, 490));
    EXPECT_TRUE(s[3].matrix == FGMatrix(56 / 16384.0f, 56 / 16384.0f, 0, 0, 990, 56));
    EXPECT_TRUE(s[4].matrix == FGMatrix(56 / 16384.0f, 56 / 16384.0f, 0, 0, 56, 490));
    // A fade of the effect colour (alpha 128 in a frame).
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(s[i].gradient.count, 2);
        EXPECT_EQ(s[i].gradient.stops[0].alpha, 128);
        EXPECT_EQ(s[i].gradient.stops[0].ratio, 0);
        EXPECT_EQ(s[i].gradient.stops[1].alpha, 0);
        EXPECT_EQ(s[i].gradient.stops[1].ratio, 255);
    }
}

TEST(FCFrameStyle, ShadowCases)
{
    struct Case {
        const char* name;
        int32_t kind, dx, dy;
        int32_t x0, x1, y0, y1;
        int parts;
        FGRect extent;
    } cases[] = {
        {"sideways only: the high-x band", kFCEffectShadow, 80, 0, 0, 1000, 0, 500, 1, FGRect(1000, 1080, 0, 500)},
        {"up and left", kFCEffectHardShadow, -30, -40, 0, 1000, 0, 500, 5, FGRect(-30, 1000, -40, 500)},
        {"an offset beyond the box is held to it", kFCEffectShadow, 500, 30, 0, 100, 0, 50, 5,
         FGRect(0, 200, 0, 80)},
        {"y given downward", kFCEffectShadow, 0, 20, 0, 100, 50, 0, 1, FGRect(0, 100, 50, 70)},
        {"no offset: nothing", kFCEffectShadow, 0, 0, 0, 100, 0, 50, 0, FGRect(INT_MAX, INT_MIN, INT_MAX, INT_MIN)},
    };
    for (Case const& c : cases) {
        FCFrameStyle f;
        f.effect.kind = c.kind;
        f.effect.offsetX = c.dx;
        f.effect.offsetY = c.dy;
        FGShape main, shadow;
        f.drawShapes(&main, &shadow, c.x0, c.x1, c.y0, c.y1, false);
        EXPECT_EQ(shadow.fillStyles.count, c.parts) << c.name;
        FGRect r = extentOf(shadow);
        EXPECT_EQ(r, c.extent) << c.name << ": " << r.xmin << " " << r.xmax << " " << r.ymin << " " << r.ymax;
        bool hard = c.kind == kFCEffectHardShadow;
        for (int i = 0; i < shadow.fillStyles.count; ++i)
            EXPECT_EQ(shadow.fillStyles.data[i].gradient.stops[1].alpha, hard ? 128 : 0) << c.name;
    }
}

// A soft glow of size 120 surrounds the box with bands of 180 twips, a hard
// glow of size 1 with 2.
TEST(FCFrameStyle, Glows)
{
    struct Case {
        int32_t kind, size, band;
    } cases[] = {{kFCEffectGlow, 120, 180}, {kFCEffectHardGlow, 1, 2}, {kFCEffectGlow, 1, 2}, {kFCEffectHardGlow, 50, 50}};
    for (Case const& c : cases) {
        FCFrameStyle f;
        f.effect.kind = c.kind;
        f.effect.size = c.size;
        f.effect.offsetX = 500; // a glow has no offset
        FGShape main, glow;
        f.drawShapes(&main, &glow, 0, 1000, 0, 500, false);
        ASSERT_EQ(glow.fillStyles.count, 8) << c.size;
        EXPECT_EQ(glow.edges.count, 32) << c.size;
        EXPECT_EQ(extentOf(glow), FGRect(-c.band, 1000 + c.band, -c.band, 500 + c.band)) << c.size;
        FGFillStyle const& corner = glow.fillStyles.data[4];
        EXPECT_FLOAT_EQ(corner.matrix.a, c.band / 16384.0f);
        EXPECT_TRUE(glow.fillStyles.data[2].matrix == FGMatrix(0, 0, -c.band * k, -1, 0, -(c.band / 2)));
        EXPECT_TRUE(glow.fillStyles.data[3].matrix == FGMatrix(-c.band * k, 1, 0, 0, -(c.band / 2), 0));
    }
}

TEST(FCFrameStyle, DrawTakesTheNodesShapes)
{
    FGScene scene;
    FGNode mainNode, effectNode;
    FCFrameStyle f;
    f.effect.setGlow(kRed, 10);
    f.prepare(scene.lib);
    f.draw(&scene, &mainNode, &effectNode, 0, 100, 0, 60, false);
    ASSERT_NE(mainNode.getContent(), nullptr);
    ASSERT_EQ(mainNode.getContent()->kind, FGChar::kShape);
    EXPECT_EQ(static_cast<FGShape*>(mainNode.getContent())->edges.count, 20);
    ASSERT_NE(effectNode.getContent(), nullptr);
    EXPECT_EQ(static_cast<FGShape*>(effectNode.getContent())->edges.count, 32);

    FGNode only;
    f.draw(&scene, &only, nullptr, 0, 100, 0, 60, false);
    EXPECT_EQ(static_cast<FGShape*>(only.getContent())->edges.count, 20);
}
