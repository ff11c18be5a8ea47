/*
 * Checks how a chart's title and subtitle become a placed block, then scene nodes and finally a
 * movie, also with extreme style values and with memory running out. The tests set style fields on
 * a TitleChart and run layout, which leaves behind the block's rectangle, the text sizes in use
 * and the style's margins. Then build turns that state into box, shadow and text nodes, and
 * addToScene hangs them under the scene's root. The order matters: build works from what layout
 * stored, and a frame changed after construction is prepared again before layout. The expected
 * numbers rest on the fixed widths and ascents of the Ruler face, which lets positions be worked
 * out by hand.
 */
#include "chart/layout/title.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/ruler_font.h"
#include "chart/layout/title_style.h"
#include "io/memory_streams.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/alloc_failure.h"
#include "support/swf_walker.h"

namespace {

// At the default sizes: "X" measures 175 at 280 and 100 at 160, "XX" 200
// at 160, "YYYYYYYY" 20000 at 280; ascents 218 at 280 and 125 at 160.
wchar_t const* const kWide = L"YYYYYYYY";

// A chart area whose title style writes in the Ruler face at the default
// sizes (title 280, subtitle 160), prepared for the area's scene.
struct TitleChart {
    // The title, its style and the scene are all reached through this one area, so a test that
    // needs the selection reps or the title gap sets them here directly.
    FCChartArea area;

    // The fonts get the Ruler face before prepare runs, so that prepare sees the faces the tests
    // measure with. Sizes changed later, as in the shrinking test, take effect at the next layout.
    TitleChart(wchar_t const* titleText, wchar_t const* subtitleText)
    {
        area.style->title = titleText;
        area.style->subtitle = subtitleText;
        useRulerFace(style().titleFont, 280);
        useRulerFace(style().subtitleFont, 160);
        prepare();
    }
    FCTitle& title() { return *area.title; }
    FCTitleStyle& style() { return *area.style->titleStyle; }
    // Runs once in the constructor; tests that change the frame afterwards call it again before
    // they lay out and build.
    void prepare() { style().prepare(area.scene->lib); }

    // The layout in the chart's usual rectangle.
    void layout(FGRect const& rect = FGRect(400, 11599, 400, 5599)) { title().layout(rect, true); }
};

// Null for a missing node, for a node without content and for content of another kind, so a caller
// needs a single null check. The kind is compared before the cast because static_cast itself
// checks nothing.
FGText* textOf(FGNode* node)
{
    FGChar* content = node ? node->getContent() : nullptr;
    return content && content->kind == FGChar::kText ? static_cast<FGText*>(content) : nullptr;
}

FGShape* shapeOf(FGNode* node)
{
    FGChar* content = node ? node->getContent() : nullptr;
    return content && content->kind == FGChar::kShape ? static_cast<FGShape*>(content) : nullptr;
}

// Both overloads write left, right, top, bottom, the order of the FGRect constructor. Comparing
// the strings makes a failure show all four edges at once.
std::string rectText(FCElement const& e)
{
    return "(" + std::to_string(e.left) + ", " + std::to_string(e.right) + ", " + std::to_string(e.top) + ", " +
           std::to_string(e.bottom) + ")";
}

std::string rectText(int32_t l, int32_t r, int32_t t, int32_t b)
{
    return "(" + std::to_string(l) + ", " + std::to_string(r) + ", " + std::to_string(t) + ", " +
           std::to_string(b) + ")";
}

} // namespace

// The tests that measure text run on this fixture. The one on defaults needs no font and uses the
// separate suite name FCTitle, since GoogleTest does not let TEST and TEST_F share a suite.
class FCTitleTest : public RulerFont {};

TEST(FCTitle, DefaultsAndEmptiness)
{
    // A title made on its own has neither owner nor style, and isEmpty must still answer, with 1,
    // instead of reading the texts through them.
    FCTitle title;
    EXPECT_EQ(title.owner, nullptr);
    EXPECT_EQ(title.style, nullptr);
    EXPECT_EQ(title.titleSize, 160);
    EXPECT_EQ(title.subtitleSize, 160);
    EXPECT_EQ(title.isEmpty(), 1);

    FCChartArea area;
    ASSERT_NE(area.title, nullptr);
    EXPECT_EQ(area.title->owner, &area);
    EXPECT_EQ(area.title->style, area.style->titleStyle);
    EXPECT_EQ(area.title->isEmpty(), 1);
    // One text is enough to make the title count as filled. Each is tried alone, the subtitle
    // first, then the title with the subtitle cleared again.
    area.style->subtitle = L"s";
    EXPECT_EQ(area.title->isEmpty(), 0);
    area.style->subtitle = L"";
    area.style->title = L"t";
    EXPECT_EQ(area.title->isEmpty(), 0);
}

TEST_F(FCTitleTest, LayoutPlacesTheBlock)
{
    struct Case {
        char const* name;
        wchar_t const* subtitle;
        int32_t position;
        bool outside;
        int32_t extraWidth, extraHeight, offsetX, offsetY;
        FGRect rect;
        FGRect expected; // left, right, top, bottom
        int32_t width, height, marginTop, marginBottom;
    };
    FGRect chart(400, 11599, 400, 5599);
    // The chart is 11200 wide, 11599 - 400 + 1. A plain block of height 448 ends at 400 + 447 =
    // 847, and its margin is 447 plus a gap of 200 = 647. With the extras the height is 508 and
    // the margin 507 + 200 = 707: the offset of -20 moves the block but does not change the
    // margin.
    Case const cases[] = {
        // h = 280 + 2 x 84; the right edge lies one past left + w - 1.
        {"top", L"", 1, false, 0, 0, 0, 0, chart, FGRect(400, 11600, 400, 847), 11200, 448, 647, 0},
        {"bottom", L"", 2, false, 0, 0, 0, 0, chart, FGRect(400, 11600, 5152, 5599), 11200, 448, 0, 647},
        {"subtitle", L"XX", 1, false, 0, 0, 0, 0, chart, FGRect(400, 11600, 400, 1007), 11200, 608, 807, 0},
        {"extras and offsets", L"", 1, false, 100, 60, 30, -20, chart, FGRect(430, 11730, 380, 887), 11300, 508,
         707, 0},
        {"outside ignores extras, offsets and gap", L"", 1, true, 100, 60, 30, -20, chart,
         FGRect(400, 11600, 400, 847), 11200, 448, 447, 0},
        {"outside at the bottom", L"", 2, true, 0, 0, 0, 0, chart, FGRect(400, 11600, 5152, 5599), 11200, 448, 0,
         447},
        // Another position keeps the rectangle (here 1, 2, 3, 4) and the
        // size, and only moves by the offsets.
        {"position 0", L"", 0, false, 0, 0, 30, -20, chart, FGRect(31, 32, -17, -16), 0, 0, 0, 0},
        {"position 3", L"", 3, false, 0, 0, 0, 0, chart, FGRect(1, 2, 3, 4), 0, 0, 0, 0},
    };
    for (Case const& c : cases) {
        TitleChart chartArea(L"X", c.subtitle);
        FCTitleStyle& style = chartArea.style();
        style.position = c.position;
        style.outsideChart = c.outside;
        style.extraWidth = c.extraWidth;
        style.extraHeight = c.extraHeight;
        style.offsetX = c.offsetX;
        style.offsetY = c.offsetY;
        // Filled with a value layout would not produce, so the zeros expected below prove that
        // layout clears the side margins, even for positions that place nothing.
        style.marginLeft = style.marginRight = 99;
        FCTitle& title = chartArea.title();
        title.left = 1;
        title.right = 2;
        title.top = 3;
        title.bottom = 4;
        chartArea.layout(c.rect);
        EXPECT_EQ(rectText(title), rectText(c.expected.xmin, c.expected.xmax, c.expected.ymin, c.expected.ymax))
            << c.name;
        EXPECT_EQ(title.width, c.width) << c.name;
        EXPECT_EQ(title.height, c.height) << c.name;
        EXPECT_EQ(title.titleSize, 280) << c.name;
        EXPECT_EQ(style.marginTop, c.marginTop) << c.name;
        EXPECT_EQ(style.marginBottom, c.marginBottom) << c.name;
        EXPECT_EQ(style.marginLeft, 0) << c.name;
        EXPECT_EQ(style.marginRight, 0) << c.name;
    }
}

TEST_F(FCTitleTest, TheBlockIsAtLeastFortyTwipsWide)
{
    TitleChart chart(L"X", L"");
    // From 400 to 429 the chart is only 30 wide, so the width is raised to 40 and the right edge
    // becomes 400 + 40 = 440, beyond the chart itself.
    chart.layout(FGRect(400, 429, 400, 5599));
    EXPECT_EQ(chart.title().width, 40);
    EXPECT_EQ(chart.title().right, 440);
    // "X" (175 at 280) does not fit into 40 and shrinks.
    EXPECT_LT(chart.title().titleSize, 280);
    // However narrow the block, the size must not fall to 0; the exact value is left open here.
    EXPECT_GE(chart.title().titleSize, 1);
}

TEST_F(FCTitleTest, TextsShrinkOnceToFit)
{
    struct Case {
        char const* name;
        wchar_t const* title;
        wchar_t const* subtitle;
        int32_t subtitleFontSize;
        int32_t alignment;
        int32_t blockWidth;
        int32_t titleSize, subtitleSize, height;
    };
    // The block's height follows the shrunken title: at size 140 the vertical inset is 42 on each
    // side, at 280 it is 84. Sizes are cut, not rounded: 280 x 0.507 = 141.96 gives 141. With left
    // or right alignment 10140 - 140 leaves 10000 for the text, hence exactly half.
    Case const cases[] = {
        // 10000 / 20000: half the size; the subtitle fits and keeps its.
        {"centred", kWide, L"X", 160, 0, 10000, 140, 160, 140 + 160 + 2 * 42},
        // The room beside the inset (280 x 50 %) is what counts.
        {"left", kWide, L"X", 160, 1, 10140, 140, 160, 140 + 160 + 2 * 42},
        {"right", kWide, L"X", 160, 2, 10140, 140, 160, 140 + 160 + 2 * 42},
        // Centred the inset does not count: 10140 / 20000 = 0.507.
        {"centred wider", kWide, L"X", 160, 0, 10140, 141, 160, 141 + 160 + 2 * 42},
        // The subtitle shrinks by its own ratio; the title keeps its size.
        {"subtitle", L"X", kWide, 280, 0, 10000, 280, 140, 280 + 140 + 2 * 84},
        {"both", kWide, kWide, 280, 0, 10000, 140, 140, 140 + 140 + 2 * 42},
    };
    for (Case const& c : cases) {
        TitleChart chart(c.title, c.subtitle);
        // At 280 the wide text measures 20000 as a subtitle too, so in a block of 10000 it halves
        // to 140 just as the title does.
        chart.style().subtitleFont.size = c.subtitleFontSize;
        chart.style().alignment = c.alignment;
        chart.layout(FGRect(0, c.blockWidth - 1, 0, 5999));
        EXPECT_EQ(chart.title().titleSize, c.titleSize) << c.name;
        EXPECT_EQ(chart.title().subtitleSize, c.subtitleSize) << c.name;
        EXPECT_EQ(chart.title().height, c.height) << c.name;
        EXPECT_EQ(chart.title().width, c.blockWidth) << c.name;
        EXPECT_EQ(chart.style().marginTop, c.height - 1 + 200) << c.name;
        // The fonts keep their sizes; only the sizes in use shrink.
        EXPECT_EQ(chart.style().titleFont.size, 280) << c.name;
    }

    // Without fit the sizes in use stay as the last fit left them.
    TitleChart chart(kWide, L"");
    // A first layout with fit brings the size down to 140, the state the second one starts from.
    chart.layout(FGRect(0, 9999, 0, 5999));
    ASSERT_EQ(chart.title().titleSize, 140);
    // The wide text needs 20000 at size 280 and would have ample room in 100000. That the size
    // stays at 140 shows that this call leaves it alone, while the width follows the new
    // rectangle.
    chart.title().layout(FGRect(0, 99999, 0, 5999), false);
    EXPECT_EQ(chart.title().titleSize, 140);
    EXPECT_EQ(chart.title().width, 100000);
}

TEST_F(FCTitleTest, EmptyTextsTakeNoRoom)
{
    TitleChart chart(L"", L"");
    FCTitle& title = chart.title();
    // Leftovers of an earlier layout: the rectangle, the width and the top margin must be reset,
    // not merely left untouched, when both texts are empty.
    title.left = 5;
    title.right = 6;
    title.width = 7;
    chart.style().marginTop = 12;
    // With reps attached, layout also records the title's outline; for an empty title the title's
    // rep must end up without bounds.
    chart.area.selectionReps = new FCChartSelRep();
    chart.layout();
    EXPECT_EQ(rectText(title), rectText(0, 0, 0, 0));
    EXPECT_EQ(title.width, 0);
    EXPECT_EQ(title.height, 0);
    EXPECT_EQ(chart.style().marginTop, 0);
    EXPECT_FALSE(chart.area.selectionReps->getFixedRep(kFCSelTitle)->hasBounds);

    // Building an empty title makes no nodes, and addToScene must cope with the four null pointers
    // and add no children to the root.
    title.build(chart.area.scene, true);
    EXPECT_EQ(title.boxNode, nullptr);
    EXPECT_EQ(title.boxShadowNode, nullptr);
    EXPECT_EQ(title.titleNode, nullptr);
    EXPECT_EQ(title.subtitleNode, nullptr);
    title.addToScene(chart.area.scene);
    EXPECT_EQ(chart.area.scene->root->children.count, 0);
}

// Stored percentages, sizes, offsets and gaps may hold any 32-bit value:
// the results are held to the int32 range instead of overflowing.
TEST_F(FCTitleTest, StoredExtremesAreHeldToTheIntRange)
{
    struct Case {
        char const* name;
        // A pointer to member lets each case push exactly one style field to its extreme while the
        // others keep their defaults.
        int32_t FCTitleStyle::*field;
        int32_t value;
        FGRect rect;
        FGRect expected;
        int32_t width, height, marginTop;
    };
    FGRect chart(400, 11599, 400, 5599);
    // Starts at -400 so that adding INT32_MIN to the left edge really leaves the range; with a
    // left edge of 400 the sum would still fit.
    FGRect left(-400, 11599, 400, 5599);
    // Each edge is held to the range on its own. For the x offset the left edge sticks at
    // INT32_MIN, while the right one, 11600 + INT32_MIN, still fits; the rectangle thus spans
    // 11600 although the width stays 12000. A hugely negative extra height stops at the least
    // height of 40, which gives the bottom 400 + 39 = 439 and the margin 39 + 200 = 239.
    Case const cases[] = {
        {"vertical inset", &FCTitleStyle::vInsetPercent, INT32_MAX, chart, FGRect(400, 11600, 400, INT32_MAX),
         11200, INT32_MAX, INT32_MAX},
        {"extra width", &FCTitleStyle::extraWidth, INT32_MAX, chart, FGRect(400, INT32_MAX, 400, 847), INT32_MAX,
         448, 647},
        {"extra height", &FCTitleStyle::extraHeight, INT32_MIN, chart, FGRect(400, 11600, 400, 439), 11200, 40,
         239},
        {"offset x", &FCTitleStyle::offsetX, INT32_MIN, left, FGRect(INT32_MIN, INT32_MIN + 11600, 400, 847),
         12000, 448, 647},
        {"offset y", &FCTitleStyle::offsetY, INT32_MAX, chart, FGRect(400, 11600, INT32_MAX, INT32_MAX), 11200,
         448, 647},
    };
    for (Case const& c : cases) {
        TitleChart area(L"X", L"");
        // The member access c.field binds before the .* operator, so this writes the field the
        // case names.
        area.style().*c.field = c.value;
        area.layout(c.rect);
        FCTitle& title = area.title();
        EXPECT_EQ(rectText(title), rectText(c.expected.xmin, c.expected.xmax, c.expected.ymin, c.expected.ymax))
            << c.name;
        EXPECT_EQ(title.width, c.width) << c.name;
        EXPECT_EQ(title.height, c.height) << c.name;
        EXPECT_EQ(area.style().marginTop, c.marginTop) << c.name;
        // Drawing from such a layout stays in range too.
        title.build(area.area.scene, true);
        EXPECT_NE(title.titleNode, nullptr) << c.name;
    }

    // A gap read from the style is held to the chart's height.
    TitleChart area(L"X", L"");
    // Without the limit, adding the gap to the block's height would run past INT32_MAX; with it
    // the margin is height - 1 plus the chart's height.
    area.area.style->titleGap = INT32_MAX;
    area.layout();
    EXPECT_EQ(area.style().marginTop, area.title().height - 1 + area.area.style->height);
}

TEST_F(FCTitleTest, SelectionOutline)
{
    // The outline itself is the same inside and outside the chart; only the flags differ between
    // the two passes.
    for (bool outside : {false, true}) {
        TitleChart chart(L"X", L"");
        chart.style().outsideChart = outside;
        chart.area.selectionReps = new FCChartSelRep();
        FCElementSelRep* rep = chart.area.selectionReps->getFixedRep(kFCSelTitle);
        // All flags start true so that the ones layout clears can be told from the ones it leaves
        // alone.
        for (bool& flag : rep->flags)
            flag = true;
        chart.layout();
        // One rectangle record (a header and two data cells) of flags 3.
        ASSERT_EQ(rep->records.count, 3) << outside;
        EXPECT_EQ(FCElementSelRep::headerKind(rep->records.data[0].x), FCElementSelRep::kRect);
        EXPECT_EQ(FCElementSelRep::headerFlags(rep->records.data[0].x), 3);
        // After the header, the first data cell holds the left edge, the top edge and the right
        // edge, and the bottom edge goes into x of the second cell.
        EXPECT_EQ(rep->records.data[1].x, 400);
        EXPECT_EQ(rep->records.data[1].y, 400);
        EXPECT_EQ(rep->records.data[1].z, 11600);
        EXPECT_EQ(rep->records.data[2].x, 847);
        ASSERT_TRUE(rep->hasBounds);
        EXPECT_EQ(rep->bounds.xmin, 400);
        EXPECT_EQ(rep->bounds.xmax, 11600);
        EXPECT_EQ(rep->bounds.ymin, 400);
        EXPECT_EQ(rep->bounds.ymax, 847);
        // For a title outside the chart flags 0, 2 and 3 must be cleared, while flag 1 stays true
        // in both passes.
        EXPECT_EQ(rep->flags[0], !outside);
        EXPECT_TRUE(rep->flags[1]);
        EXPECT_EQ(rep->flags[2], !outside);
        EXPECT_EQ(rep->flags[3], !outside);
    }
}

TEST_F(FCTitleTest, TextsByAlignment)
{
    // Text positions are relative to the block, whose place is carried by the node content's
    // matrix in tx and ty. That is why moving the block to the bottom changes ty to 5599 - 607 =
    // 4992 but not yTop.
    struct Case {
        char const* name;
        int32_t alignment;
        int32_t position;
        int32_t extraHeight;
        // The horizontal inset comes from the title's size for both texts: 140 for the subtitle as
        // well, not half of its own 160. An alignment outside 0 to 2 puts both texts at x 0, and
        // half of the extra height goes above the title.
        int32_t titleX, subtitleX, yTop;
        float tx, ty;
    };
    // The block (400, 11600, 400, ...) is 11201 wide; "X" is 175 at 280 and
    // "XX" 200 at 160; the inset 280 x 50 % = 140.
    Case const cases[] = {
        {"centred", 0, 1, 0, (11201 - 175) / 2, (11201 - 200) / 2, 84, 400, 400},
        {"left", 1, 1, 0, 140, 140, 84, 400, 400},
        {"right", 2, 1, 0, 11201 - 140 - 175, 11201 - 140 - 200, 84, 400, 400},
        {"other", 7, 1, 0, 0, 0, 84, 400, 400},
        {"extra height", 0, 1, 60, (11301 - 175) / 2, (11301 - 200) / 2, 84 + 30, 400, 400},
        {"bottom", 1, 2, 0, 140, 140, 84, 400, 5599 - 607},
        // Not placed: the texts stay at the scene origin.
        {"position 0", 1, 0, 0, 140, 140, 84, 0, 0},
    };
    for (Case const& c : cases) {
        TitleChart chart(L"X", L"XX");
        chart.style().alignment = c.alignment;
        chart.style().position = c.position;
        chart.style().extraHeight = c.extraHeight;
        // Only the extra height case is widened too, by 100, which is where its 11301 comes from.
        chart.style().extraWidth = c.extraHeight == 0 ? 0 : 100;
        chart.style().titleFont.color = FCColor(1, 2, 3, 4);
        chart.layout();
        if (c.position == 0) {
            // The element rectangle of an unplaced block stays as it was.
            FCTitle& t = chart.title();
            // These edges are set after layout, yet the case expects tx and ty of 0: for an
            // unplaced block the translation is not taken from the rectangle.
            t.left = 400;
            t.right = 11600;
        }
        chart.title().build(chart.area.scene, false);
        FGText* title = textOf(chart.title().titleNode);
        FGText* subtitle = textOf(chart.title().subtitleNode);
        ASSERT_NE(title, nullptr) << c.name;
        ASSERT_NE(subtitle, nullptr) << c.name;
        ASSERT_EQ(title->elements.count, 1) << c.name;
        ASSERT_EQ(subtitle->elements.count, 1) << c.name;
        FGText::Element const& t = *title->elements.data[0];
        FGText::Element const& s = *subtitle->elements.data[0];
        EXPECT_EQ(t.x, c.titleX) << c.name;
        EXPECT_EQ(s.x, c.subtitleX) << c.name;
        // The y of a text is its baseline: top plus ascent, 84 + 218 = 302 for the title. The
        // subtitle starts below the title's full size of 280, not below its ascent: 84 + 280 + 125
        // = 489.
        EXPECT_EQ(t.y, c.yTop + 218) << c.name;
        EXPECT_EQ(s.y, c.yTop + 280 + 125) << c.name;
        EXPECT_EQ(t.size, 280) << c.name;
        EXPECT_EQ(s.size, 160) << c.name;
        EXPECT_EQ(t.color[2], 3) << c.name;
        EXPECT_EQ(t.color[3], 4) << c.name;
        EXPECT_TRUE(t.text == ZBStringW(L"X")) << c.name;
        // The matrix only translates, so the positions above are not scaled or turned.
        EXPECT_EQ(title->matrix.a, 1.0f) << c.name;
        EXPECT_EQ(title->matrix.d, 1.0f) << c.name;
        EXPECT_EQ(title->matrix.b, 0.0f) << c.name;
        EXPECT_EQ(title->matrix.c, 0.0f) << c.name;
        EXPECT_EQ(title->matrix.tx, c.tx) << c.name;
        EXPECT_EQ(title->matrix.ty, c.ty) << c.name;
        EXPECT_EQ(subtitle->matrix.tx, c.tx) << c.name;
        EXPECT_EQ(subtitle->matrix.ty, c.ty) << c.name;
    }

    // A title without subtitle makes no subtitle node, and the other way.
    TitleChart only(L"", L"XX");
    // An empty title adds no line of 280 above the subtitle, but the inset is still the 84 that
    // goes with the title's size.
    only.layout();
    only.title().build(only.area.scene, false);
    EXPECT_EQ(only.title().titleNode, nullptr);
    FGText* subtitle = textOf(only.title().subtitleNode);
    ASSERT_NE(subtitle, nullptr);
    // The subtitle sits right below the vertical inset.
    EXPECT_EQ(subtitle->elements.data[0]->y, 84 + 125);
}

TEST_F(FCTitleTest, TheBoxStraddlesTheRectangle)
{
    struct Case {
        char const* name;
        bool allSides;
        int32_t widths[4]; // top, bottom, left, right
        bool on[4];
        int32_t halves[4];
    };
    // Half of a border's width is cut to a whole number, 41 / 2 = 20, and a side without fill
    // counts as 0. With allSides set the first entry alone decides for all four, both its width
    // and whether it is on: in the second case the other three are on and still nothing is added.
    Case const cases[] = {
        {"all sides", true, {41, 0, 0, 0}, {true, false, false, false}, {20, 20, 20, 20}},
        {"all sides off", true, {41, 0, 0, 0}, {false, true, true, true}, {0, 0, 0, 0}},
        {"each side", false, {10, 20, 30, 41}, {true, true, false, true}, {5, 10, 0, 20}},
    };
    for (Case const& c : cases) {
        TitleChart chart(L"X", L"");
        FCFrameStyle& frame = chart.style().frame;
        frame.fill.type = kFCFillSolid;
        frame.allSides = c.allSides;
        for (int i = 0; i < 4; ++i) {
            frame.borders[i].width = c.widths[i];
            frame.borders[i].fill.type = c.on[i] ? kFCFillSolid : kFCFillNone;
        }
        frame.effect.kind = kFCEffectShadow;
        // The frame was changed after the constructor had prepared the style, so the style is
        // prepared again.
        chart.prepare();
        chart.layout();
        FCTitle& title = chart.title();
        title.build(chart.area.scene, true);
        FGShape* box = shapeOf(title.boxNode);
        FGShape* shadow = shapeOf(title.boxShadowNode);
        ASSERT_NE(box, nullptr) << c.name;
        ASSERT_NE(shadow, nullptr) << c.name;

        // The same frame drawn on the widened rectangle by hand (the shapes
        // belong to the scene's library).
        FGShape* expectBox = chart.area.scene->newShape();
        FGShape* expectShadow = chart.area.scene->newShape();
        // The halves are stored as top, bottom, left, right, but drawShapes takes left, right,
        // top, bottom, hence the indices 2, 3, 0, 1.
        frame.drawShapes(expectBox, expectShadow, title.left - c.halves[2], title.right + c.halves[3],
                         title.top - c.halves[0], title.bottom + c.halves[1], false);
        box->updateBounds();
        shadow->updateBounds();
        expectBox->updateBounds();
        expectShadow->updateBounds();
        EXPECT_EQ(box->edges.count, expectBox->edges.count) << c.name;
        EXPECT_EQ(rectText(box->bounds.xmin, box->bounds.xmax, box->bounds.ymin, box->bounds.ymax),
                  rectText(expectBox->bounds.xmin, expectBox->bounds.xmax, expectBox->bounds.ymin,
                           expectBox->bounds.ymax))
            << c.name;
        EXPECT_EQ(shadow->edges.count, expectShadow->edges.count) << c.name;
        // Two empty shapes would also compare equal; this makes sure that a shadow was drawn at
        // all.
        EXPECT_GT(shadow->edges.count, 0) << c.name;
        // The box is never animated.
        EXPECT_FALSE(title.boxNode->visible.isAnimated()) << c.name;
        EXPECT_FALSE(title.boxNode->alpha.isAnimated()) << c.name;
    }
}

TEST_F(FCTitleTest, OutsideTheChartABoxWithoutFillIsWhite)
{
    for (bool outside : {false, true}) {
        TitleChart chart(L"X", L"");
        chart.style().outsideChart = outside;
        chart.style().frame.setNone();
        chart.prepare();
        chart.layout();
        chart.title().build(chart.area.scene, false);
        FGShape* box = shapeOf(chart.title().boxNode);
        ASSERT_NE(box, nullptr);
        // The search covers all fill styles, so the test does not depend on which index the white
        // fill gets.
        bool white = false;
        for (int i = 0; i < box->fillStyles.count; ++i) {
            FGFillStyle const& fill = box->fillStyles.data[i];
            white = white || (fill.red == 255 && fill.green == 255 && fill.blue == 255 && fill.alpha == 255);
        }
        EXPECT_EQ(white, outside);
        // Inside the chart a frame without fill or borders draws nothing, while the box node
        // itself is still made with an empty shape.
        EXPECT_EQ(box->edges.count > 0, outside);
        // The style's own frame is left as it was.
        EXPECT_EQ(chart.style().frame.fill.type, kFCFillNone);
    }
}

TEST_F(FCTitleTest, EntranceAnimations)
{
    // For unkeyed kinds the remaining fields go unread. The from values are offsets from the final
    // place: kind 4 starts 12000 - 5913 = 6087 to the right, kind 5 at -40 - 608 - 484 = -1132,
    // above the chart.
    struct Case {
        int32_t kind;
        bool keyed;
        float alphaEnd;
        float fromX, fromY;
    };
    // Block (400, 11600, 400, 1007): width 11200, height 608; D = titleX + 400
    // = (11201 - 175) / 2 + 400 = 5913; E = 84 + 400 = 484; the chart is
    // 12000 x 6000. The sliding kinds fade until a fifth of the end time,
    // 0.3 s, which lies before the start: the fade keeps its shortest
    // length and ends at 1.01 s.
    Case const cases[] = {
        {1, false, 0, 0, 0},
        {2, true, 1.5f, 0, 0},
        {3, true, 1.01f, -40 - 11200 - 5913, 0},
        {4, true, 1.01f, 12000 - 5913, 0},
        {5, true, 1.01f, 0, -40 - 608 - 484},
        {6, true, 1.01f, 0, 6000 - 484},
        {7, false, 0, 0, 0},
    };
    for (Case const& c : cases) {
        TitleChart chart(L"X", L"XX");
        chart.style().animKind = c.kind;
        chart.style().animStart = 1.0f;
        chart.style().animEnd = 1.5f;
        chart.layout();
        chart.title().build(chart.area.scene, true);
        for (FGNode* node : {chart.title().titleNode, chart.title().subtitleNode}) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->alpha.isAnimated(), c.keyed) << c.kind;
            EXPECT_EQ(node->visible.isAnimated(), c.keyed) << c.kind;
            // Kinds 1 and 7 set no keys, so there is nothing on the curves to look at.
            if (!c.keyed)
                continue;
            // Hidden before the start.
            EXPECT_EQ(node->visible.curve->get(0.5f), 0) << c.kind;
            // Visibility switches on exactly at the start time, when alpha is still 0, so the text
            // fades in instead of popping up.
            EXPECT_EQ(node->visible.curve->get(1.0f), 1) << c.kind;
            auto const& keys = node->alpha.curve->keys;
            ASSERT_GE(keys.count, 2) << c.kind;
            EXPECT_EQ(keys.data[0]->time, 1.0f) << c.kind;
            // The end of a fade may be a computed sum such as 1.01, so it is compared with a
            // tolerance, whereas the start must match exactly.
            EXPECT_FLOAT_EQ(keys.data[keys.count - 1]->time, c.alphaEnd) << c.kind;
            EXPECT_EQ(node->alpha.curve->getValueAt(1.0f), 0.0f) << c.kind;
            EXPECT_EQ(node->alpha.curve->getValueAt(c.alphaEnd), 1.0f) << c.kind;
            // Kind 2 only fades; kinds 3 to 6 fade and slide.
            bool moves = c.kind >= 3;
            EXPECT_EQ(node->position.isAnimated(), moves) << c.kind;
            if (!moves)
                continue;
            // Both texts move by the title's offsets.
            for (int axis = 0; axis < 2; ++axis) {
                // Both axes must have a curve, even the one whose offset is 0 throughout. The
                // curves hold offsets and end at 0, which leaves the text where layout put it.
                FGFCurveReal* curve = node->position.curves[axis];
                ASSERT_NE(curve, nullptr) << c.kind;
                EXPECT_EQ(curve->keys.data[0]->time, 1.0f) << c.kind;
                EXPECT_EQ(curve->keys.data[curve->keys.count - 1]->time, 1.5f) << c.kind;
                EXPECT_EQ(curve->getValueAt(1.0f), axis == 0 ? c.fromX : c.fromY) << c.kind;
                EXPECT_EQ(curve->getValueAt(1.5f), 0.0f) << c.kind;
            }
        }
    }

    // Without animate no keys are set.
    TitleChart chart(L"X", L"");
    chart.style().animKind = 3;
    chart.layout();
    chart.title().build(chart.area.scene, false);
    EXPECT_FALSE(chart.title().titleNode->alpha.isAnimated());
    EXPECT_FALSE(chart.title().titleNode->visible.isAnimated());
    EXPECT_FALSE(chart.title().titleNode->position.isAnimated());
}

TEST_F(FCTitleTest, NodesReachTheSceneWithTheirTags)
{
    TitleChart chart(L"X", L"XX");
    chart.style().frame.fill.type = kFCFillSolid;
    chart.style().frame.effect.kind = kFCEffectShadow;
    chart.prepare();
    chart.layout();
    FCTitle& title = chart.title();
    title.build(chart.area.scene, true);
    title.addToScene(chart.area.scene);
    FGNode* root = chart.area.scene->root;
    // Asserted rather than expected, because the lines below index all four children.
    ASSERT_EQ(root->children.count, 4);
    EXPECT_EQ(root->children.data[0], title.boxShadowNode);
    EXPECT_EQ(root->children.data[1], title.boxNode);
    EXPECT_EQ(root->children.data[2], title.titleNode);
    EXPECT_EQ(root->children.data[3], title.subtitleNode);
    // The box and its shadow share tag 4, the title has 5 and the subtitle 6; none of them has a
    // subTag of its own, hence -1.
    int const tags[4] = {4, 4, 5, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root->children.data[i]->tag, tags[i]);
        EXPECT_EQ(root->children.data[i]->subTag, -1);
    }

    // The movie made from it is sound.
    chart.area.scene->width = 12000;
    chart.area.scene->height = 6000;
    FGCompiler compiler;
    ZBOutMemStream* stream = nullptr;
    ASSERT_TRUE(compiler.compileToMemory(stream, chart.area.scene));
    SwfMovie movie = swfWalk(stream->data, size_t(stream->size));
    // The stream comes back through the pointer argument and is released here, once the walk has
    // read its bytes.
    delete stream;
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.definitions(11).size() + movie.definitions(33).size(), 2u);

    // A rebuild replaces the nodes, which leave the scene as they go.
    title.build(chart.area.scene, false);
    // Nodes that go away leave null entries in the root's list instead of shortening it, so code
    // walking the children has to expect null. The nodes of the rebuild are not in the scene until
    // addToScene is called again.
    EXPECT_EQ(root->children.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(root->children.data[i], nullptr);
}

// When memory runs out the title builds what it can and nothing leaks.
TEST_F(FCTitleTest, BuildsWhileMemoryRunsOut)
{
    bool completed = false;
    // Each round grants one allocation more than the last, so the failure moves step by step
    // through build and addToScene. The first round without a failure ends the loop; 200 is only
    // an upper bound, and never getting there fails the test through completed.
    for (int allowed = 0; allowed < 200; ++allowed) {
        TitleChart chart(L"X", L"XX");
        chart.style().frame.fill.type = kFCFillSolid;
        chart.style().frame.effect.kind = kFCEffectShadow;
        chart.prepare();
        chart.layout();
        int failures = 0;
        {
            // The inner block limits the shortage to build and addToScene: the chart is set up
            // before it, and the checks after it run with memory available again. The failure
            // count is read while the object is still alive.
            ZBAllocFailure failure(allowed);
            chart.title().build(chart.area.scene, true);
            chart.title().addToScene(chart.area.scene);
            failures = ZBAllocFailure::failures();
        }
        // Rounds that did fail check no result; getting through the calls and the chart's
        // destruction is what they test.
        if (failures == 0) {
            EXPECT_NE(chart.title().subtitleNode, nullptr);
            completed = true;
            break;
        }
    }
    EXPECT_TRUE(completed);
}
