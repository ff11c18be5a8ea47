#include "chart/layout/legend.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/layout/legend_chart.h"
#include "chart/layout/title.h"
#include "chart/layout/title_style.h"
#include "chart/styles/value_style.h"
#include "io/memory_streams.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/alloc_failure.h"
#include "support/swf_walker.h"

namespace {

// The legend at the left top (position 7) of (1000, 99999, 2000, 99999):
// its rectangle starts at (1000, 2000). At size 160 without a frame the
// first entry's sample starts at x = 1000 + 160 and its baseline lies at
// 2000 + 96 + 125 = 2221; each further entry 160 + 48 lower.
FGRect const kRoom(1000, 99999, 2000, 99999);
int32_t const kX = 1160;
int32_t const kBaseline = 2221;

FGShape* shapeOf(FGNode* node)
{
    FGChar* content = node ? node->getContent() : nullptr;
    return content && content->kind == FGChar::kShape ? static_cast<FGShape*>(content) : nullptr;
}

FGText* textOf(FGNode* node)
{
    FGChar* content = node ? node->getContent() : nullptr;
    return content && content->kind == FGChar::kText ? static_cast<FGText*>(content) : nullptr;
}

// The box of a shape's edge end points.
FGRect edgeBox(FGShape const& shape)
{
    FGRect box(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN);
    for (int i = 0; i < shape.edges.count; ++i) {
        for (FGPoint const& p : {shape.edges.data[i].from, shape.edges.data[i].to}) {
            box.xmin = p.x < box.xmin ? p.x : box.xmin;
            box.xmax = p.x > box.xmax ? p.x : box.xmax;
            box.ymin = p.y < box.ymin ? p.y : box.ymin;
            box.ymax = p.y > box.ymax ? p.y : box.ymax;
        }
    }
    return box;
}

std::string rectText(FGRect const& r)
{
    return "(" + std::to_string(r.xmin) + ", " + std::to_string(r.xmax) + ", " + std::to_string(r.ymin) + ", " +
           std::to_string(r.ymax) + ")";
}

std::wstring captionOf(FGNode* node)
{
    FGText* text = textOf(node);
    if (!text || text->elements.count != 1)
        return L"?";
    ZBStringW const& s = text->elements.data[0]->text;
    return std::wstring(s.getChars(), size_t(s.getLength()));
}

// Two shapes drawn alike: the same edges in the same order.
void expectSameEdges(FGShape const& got, FGShape const& want, char const* name)
{
    ASSERT_EQ(got.edges.count, want.edges.count) << name;
    for (int i = 0; i < got.edges.count; ++i) {
        EXPECT_EQ(got.edges.data[i].from.x, want.edges.data[i].from.x) << name << " " << i;
        EXPECT_EQ(got.edges.data[i].from.y, want.edges.data[i].from.y) << name << " " << i;
        EXPECT_EQ(got.edges.data[i].to.x, want.edges.data[i].to.x) << name << " " << i;
        EXPECT_EQ(got.edges.data[i].to.y, want.edges.data[i].to.y) << name << " " << i;
    }
}

struct DrawnChart : LegendChart {
    DrawnChart() { style().position = kFCLegendLeftTop; }
    void draw(bool animate = false, FGRect const& room = kRoom)
    {
        layout(room);
        build(animate);
    }
};

} // namespace

class FCLegendDrawing : public RulerFont {};

TEST_F(FCLegendDrawing, BoxSamplesRestOnTheBaseline)
{
    struct Case {
        char const* name;
        int32_t type;
        bool frameBorders;
        bool shadow;
    };
    Case const cases[] = {
        {"column", kFCPlotColumn, true, false},
        {"column without borders", kFCPlotColumn, false, false},
        {"column with a shadow", kFCPlotColumn, true, true},
        {"bar", kFCPlotBar, true, false},
        {"bar with a shadow", kFCPlotBar, false, true},
    };
    for (Case const& c : cases) {
        DrawnChart chart;
        chart.addPlot(c.type, {L"X"});
        FCFrameStyle& frame = chart.look(0).frame;
        if (!c.frameBorders)
            frame.borders[0].fill.type = kFCFillNone;
        if (c.shadow)
            frame.effect.setShadow(FCColor(0, 0, 0, 255), 120, 45, 80);
        chart.draw();
        FCLegend& legend = chart.legend();
        ASSERT_EQ(legend.sampleNodes.count, 2) << c.name;
        ASSERT_EQ(legend.backNodes.count, 1) << c.name;
        ASSERT_EQ(legend.frontNodes.count, 1) << c.name;
        EXPECT_EQ(legend.sampleNodes.data[0], legend.backNodes.data[0]) << c.name;
        EXPECT_EQ(legend.sampleNodes.data[1], legend.frontNodes.data[0]) << c.name;
        FGShape* back = shapeOf(legend.backNodes.data[0]);
        FGShape* front = shapeOf(legend.frontNodes.data[0]);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(front, nullptr);

        // The value's box, 128 x 128 from x = 1160 to 1287 and from the
        // baseline up, drawn with an effect of at most a quarter symbol.
        FCFrameStyle expected(frame);
        if (c.shadow) {
            expected.effect.distance = 32;
            expected.effect.size = 32;
        }
        expected.prepare(chart.scene()->lib);
        FGShape* wantFront = chart.scene()->newShape();
        FGShape* wantBack = chart.scene()->newShape();
        expected.drawShapes(wantFront, wantBack, kX, kX + 127, kBaseline - 127, kBaseline, c.type == kFCPlotBar);
        expectSameEdges(*front, *wantFront, c.name);
        expectSameEdges(*back, *wantBack, c.name);
        EXPECT_EQ(back->edges.count > 0, c.shadow) << c.name;

        // The value style keeps its effect.
        EXPECT_EQ(frame.effect.distance, 80) << c.name;
        EXPECT_EQ(frame.effect.size, 120) << c.name;
        if (c.shadow) {
            EXPECT_EQ(frame.effect.offsetX, 57) << c.name;
        }
    }

    // Without borders the box is the interior alone: 128 x 128 (inclusive)
    // resting on the baseline.
    DrawnChart chart;
    chart.addPlot(kFCPlotColumn, {L"X"});
    chart.look(0).frame.borders[0].fill.type = kFCFillNone;
    chart.draw();
    FGRect box = edgeBox(*shapeOf(chart.legend().frontNodes.data[0]));
    EXPECT_EQ(rectText(box), rectText(FGRect(kX, kX + 127, kBaseline - 127, kBaseline)));
}

TEST_F(FCLegendDrawing, FilledSamplesWithoutBoxLook)
{
    struct Case {
        char const* name;
        int32_t type;
        int32_t lineKind, lineWidth;
        bool fill;
        int32_t drawnWidth; // 0: no line style
    };
    Case const cases[] = {
        {"area", kFCPlotArea, 1, 60, true, 30},
        {"area thin line", kFCPlotArea, 1, 20, true, 20},
        {"area without line", kFCPlotArea, 0, 60, true, 0},
        {"area line of width 0", kFCPlotArea, 1, 0, true, 0},
        {"area without fill", kFCPlotArea, 1, 60, false, 30},
        {"bubble", kFCPlotBubble, 1, 45, true, 30},
    };
    for (Case const& c : cases) {
        DrawnChart chart;
        FCPlotStyle* plot = chart.addPlot(c.type, {L"X"});
        ASSERT_TRUE(plot->legendBox);
        ASSERT_FALSE(plot->legendBoxEffect);
        FCValueStyle& look = chart.look(0);
        FCFillStyle* fill = look.getFill(c.type);
        FCLineStyle* line = look.getLine(c.type);
        fill->type = c.fill ? kFCFillSolid : kFCFillNone;
        fill->color = FCColor(10, 20, 30, 255);
        line->kind = c.lineKind;
        line->width = c.lineWidth;
        line->color = FCColor(1, 2, 3, 255);
        chart.draw();
        FCLegend& legend = chart.legend();
        ASSERT_EQ(legend.backNodes.count, 1) << c.name;
        ASSERT_EQ(legend.frontNodes.count, 1) << c.name;
        EXPECT_EQ(shapeOf(legend.backNodes.data[0])->edges.count, 0) << c.name;
        FGShape* front = shapeOf(legend.frontNodes.data[0]);
        ASSERT_NE(front, nullptr);
        // The rectangle reaches one unit past its far corner.
        EXPECT_EQ(rectText(edgeBox(*front)), rectText(FGRect(kX, kX + 128, kBaseline - 127, kBaseline + 1)))
            << c.name;
        EXPECT_EQ(front->fillStyles.count, c.fill ? 1 : 0) << c.name;
        if (c.fill) {
            EXPECT_EQ(front->fillStyles.data[0].blue, 30) << c.name;
        }
        EXPECT_EQ(front->lineStyles.count, c.drawnWidth ? 1 : 0) << c.name;
        if (c.drawnWidth) {
            EXPECT_EQ(front->lineStyles.data[0].width, c.drawnWidth) << c.name;
            EXPECT_EQ(front->lineStyles.data[0].blue, 3) << c.name;
        }
        EXPECT_EQ(line->width, c.lineWidth) << c.name;
    }
}

TEST_F(FCLegendDrawing, LineSamples)
{
    struct Case {
        char const* name;
        int32_t fontSize;
        int32_t lineWidth;
        int32_t x1, x2, y; // the drawn line
        int32_t drawnWidth;
    };
    // At 160 (symbol 128, sample 192): x1 = 1160 + w / 2 - 32, x2 = 1160 +
    // 191 - 64, y = 2221 - 64. At 33 (symbol 26, sample 39, insets 19 and
    // 33, ascent 25): x1 = 1033 + w / 2 - 6, x2 = 1033 + 38 - 12 = 1059,
    // y = 2044 - 13; a span of 19 or less widens by 10 on each side.
    Case const cases[] = {
        {"default", 160, 60, 1158, 1287, 2157, 60},
        {"wider than the symbol", 160, 200, 1192, 1287, 2157, 128},
        {"span 19", 33, 26, 1040 - 10, 1059 + 10, 2031, 26},
        {"span 20", 33, 24, 1039, 1059, 2031, 24},
    };
    for (Case const& c : cases) {
        DrawnChart chart;
        useRulerFace(chart.style().font, c.fontSize);
        chart.addPlot(kFCPlotLine, {L"X"});
        FCLineStyle& line = chart.look(0).line.line;
        line.width = c.lineWidth;
        chart.look(0).marker.kind = kFCMarkerNone;
        chart.draw();
        FCLegend& legend = chart.legend();
        ASSERT_EQ(legend.frontNodes.count, 1) << c.name;
        EXPECT_EQ(legend.backNodes.count, 0) << c.name;
        FGShape* shape = shapeOf(legend.frontNodes.data[0]);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->edges.count, 1) << c.name;
        EXPECT_EQ(shape->edges.data[0].from.x, c.x1) << c.name;
        EXPECT_EQ(shape->edges.data[0].to.x, c.x2) << c.name;
        EXPECT_EQ(shape->edges.data[0].from.y, c.y) << c.name;
        EXPECT_EQ(shape->edges.data[0].to.y, c.y) << c.name;
        ASSERT_EQ(shape->lineStyles.count, 1) << c.name;
        EXPECT_EQ(shape->lineStyles.data[0].width, c.drawnWidth) << c.name;
        // The style's line is as it was, prepared again.
        EXPECT_EQ(line.width, c.lineWidth) << c.name;
        EXPECT_EQ(line.movieLine.width, c.lineWidth) << c.name;
    }
}

TEST_F(FCLegendDrawing, LineSampleEffectsAndKinds)
{
    // A shadow is drawn at half the symbol's distance at most and the
    // symbol's size at most; the style keeps its own.
    DrawnChart chart;
    chart.addPlot(kFCPlotLine, {L"X"});
    FCLineValueStyle& line = chart.look(0).line;
    line.effect.setShadow(FCColor(0, 0, 0, 255), 300, 0, 200);
    chart.look(0).marker.kind = kFCMarkerNone;
    chart.draw();
    FCLegend& legend = chart.legend();
    ASSERT_GT(legend.backNodes.count, 0);
    FGShape* stroke = shapeOf(legend.backNodes.data[0]);
    ASSERT_NE(stroke, nullptr);
    ASSERT_EQ(stroke->edges.count, 1);
    // Angle 0: the shadow moves right by the distance, 64.
    EXPECT_EQ(stroke->edges.data[0].from.x, 1158 + 64);
    EXPECT_EQ(line.effect.distance, 200);
    EXPECT_EQ(line.effect.size, 300);
    EXPECT_EQ(line.effect.offsetX, 200);

    // The kinds of line-like samples: line and XY draw their line member,
    // a pie its slice outline, other kinds no line; each keeps its marker.
    struct Case {
        char const* name;
        int32_t type;
        int lineNodes;
        int32_t lineWidth;
    };
    Case const cases[] = {
        {"line", kFCPlotLine, 1, 60},
        {"XY", kFCPlotXY, 1, 60},
        {"pie", kFCPlotPie, 1, 20},
        {"column", kFCPlotColumn, 0, 0},
        {"area", kFCPlotArea, 0, 0},
    };
    for (Case const& c : cases) {
        DrawnChart drawn;
        FCPlotStyle* plot = drawn.addPlot(c.type, {L"X"});
        plot->legendBox = false;
        plot->legendByValue = false;
        drawn.draw();
        FCLegend& l = drawn.legend();
        ASSERT_EQ(l.frontNodes.count, c.lineNodes + 1) << c.name;
        if (c.lineNodes) {
            EXPECT_EQ(shapeOf(l.frontNodes.data[0])->lineStyles.data[0].width, c.lineWidth) << c.name;
        }
        // The marker comes last, fixed at the middle of the line.
        FGNode* marker = l.frontNodes.data[c.lineNodes];
        EXPECT_FALSE(marker->position.isAnimated()) << c.name;
        EXPECT_EQ(l.sampleNodes.count, c.lineNodes + 1) << c.name;
    }
}

TEST_F(FCLegendDrawing, MarkersAreDrawnSmallerThanTheSample)
{
    struct Case {
        char const* name;
        int32_t fontSize;
        int32_t markerSize;
        int32_t drawnSize; // 0: no marker
    };
    // The drawn size is min(size, symbol - 20); a font of 26 twips or
    // less leaves no size, and the sample gets no marker.
    Case const cases[] = {
        {"large marker", 160, 300, 108},
        {"small marker", 160, 50, 50},
        {"font 27", 27, 80, 1},
        {"font 26", 26, 80, 0},
        {"font 10", 10, 80, 0},
        {"marker size 0", 160, 0, 0},
    };
    for (Case const& c : cases) {
        DrawnChart chart;
        useRulerFace(chart.style().font, c.fontSize);
        chart.addPlot(kFCPlotLine, {L"X"});
        FCMarkerStyle& marker = chart.look(0).marker;
        marker.kind = kFCMarkerDiamond;
        marker.outline.kind = 0;
        marker.fill.type = kFCFillSolid;
        marker.size = c.markerSize;
        chart.draw();
        FCLegend& legend = chart.legend();
        EXPECT_EQ(marker.size, c.markerSize) << c.name;
        if (c.drawnSize == 0) {
            EXPECT_EQ(legend.frontNodes.count, 1) << c.name;
            continue;
        }
        ASSERT_EQ(legend.frontNodes.count, 2) << c.name;
        FGNode* node = legend.frontNodes.data[1];
        FGShape* shape = shapeOf(node);
        ASSERT_NE(shape, nullptr) << c.name;
        FGRect box = edgeBox(*shape);
        EXPECT_EQ(rectText(box), rectText(FGRect(-c.drawnSize, c.drawnSize, -c.drawnSize, c.drawnSize))) << c.name;
        // The node holds the shape's only reference beside the library's.
        EXPECT_EQ(shape->refCount(), 2) << c.name;
        if (c.fontSize == 160) {
            // x1 = 1160 + 30 - 32, x2 = 1160 + 383 - 64 (the marker widens
            // the sample to 384), y = 2221 - 64.
            EXPECT_EQ(node->position.value.x, float((1158 + 1479) / 2)) << c.name;
            EXPECT_EQ(node->position.value.y, 2157.0f) << c.name;
            EXPECT_EQ(legend.sampleWidth, 384) << c.name;
        }
    }
}

// A text below 27 twips (a style's own; the layout shrinks none below 120):
// the samples are built without markers instead of markers of no or
// negative size.
TEST_F(FCLegendDrawing, SmallLegendsDrawNoMarkers)
{
    DrawnChart chart;
    chart.style().font.size = 20;
    std::vector<wchar_t const*> captions(40, L"X");
    FCPlotStyle* plot = chart.addPlot(kFCPlotLine, {});
    for (wchar_t const* caption : captions) {
        FCDataSeries* series = chart.data.newSeries();
        series->caption = caption;
        plot->addSeries(series->index);
    }
    chart.plots().ensureSeriesStyles(chart.data.series.count);
    chart.draw(false, FGRect(0, 1999, 0, 1999));
    FCLegend& legend = chart.legend();
    ASSERT_LE(legend.fontSize, 26);
    EXPECT_EQ(legend.textNodes.count, 40);
    // One line node per entry and nothing else.
    ASSERT_EQ(legend.frontNodes.count, 40);
    for (int i = 0; i < legend.frontNodes.count; ++i) {
        FGShape* shape = shapeOf(legend.frontNodes.data[i]);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->lineStyles.count, 1);
        FGRect box = edgeBox(*shape);
        EXPECT_LE(box.xmin, box.xmax);
    }
}

TEST_F(FCLegendDrawing, CategorySamples)
{
    FCColor const colors[3] = {FCColor(200, 0, 0, 255), FCColor(0, 200, 0, 255), FCColor(0, 0, 200, 255)};
    for (bool reverse : {false, true}) {
        DrawnChart chart;
        chart.addPlot(kFCPlotPie, {L"S"});
        chart.setCategories({L"X", L"XX", L"XXX"});
        chart.style().reverseOrder = reverse;
        for (int k = 0; k < 3; ++k)
            chart.seriesStyle(0).getOwnValueStyle(k)->pie.fill.color = colors[k];
        chart.draw();
        FCLegend& legend = chart.legend();
        ASSERT_EQ(legend.textNodes.count, 3);
        // Per entry a fill node and the outline's node.
        ASSERT_EQ(legend.frontNodes.count, 6);
        wchar_t const* const order[3] = {L"X", L"XX", L"XXX"};
        for (int i = 0; i < 3; ++i) {
            int k = reverse ? 2 - i : i;
            EXPECT_EQ(captionOf(legend.textNodes.data[i]), order[k]) << reverse << i;
            FGShape* fill = shapeOf(legend.frontNodes.data[2 * i]);
            ASSERT_NE(fill, nullptr);
            ASSERT_EQ(fill->fillStyles.count, 1);
            EXPECT_EQ(fill->fillStyles.data[0].red, colors[k].red) << reverse << i;
            EXPECT_EQ(fill->fillStyles.data[0].green, colors[k].green) << reverse << i;
            EXPECT_EQ(fill->fillStyles.data[0].blue, colors[k].blue) << reverse << i;
            // A square of the symbol's size on the entry's baseline, a
            // closed path of four edges.
            int32_t baseline = kBaseline + i * 208;
            EXPECT_EQ(fill->edges.count, 4);
            EXPECT_EQ(rectText(edgeBox(*fill)), rectText(FGRect(kX, kX + 127, baseline - 127, baseline)));
            FGShape* outline = shapeOf(legend.frontNodes.data[2 * i + 1]);
            ASSERT_NE(outline, nullptr);
            EXPECT_EQ(outline->edges.count, 4);
            EXPECT_EQ(outline->lineStyles.data[0].width, 20);
            EXPECT_EQ(captionOf(legend.textNodes.data[i]).size(), size_t(k + 1));
        }
    }
}

TEST_F(FCLegendDrawing, CategorySampleOutlinesAndShadows)
{
    struct Case {
        char const* name;
        int32_t lineWidth;
        int32_t effectKind;
        int frontNodes, backNodes;
        int32_t drawnWidth;
    };
    // The outline is at most a quarter symbol (32) and at least 1; the
    // effect's distance at most a third (42) and its size a quarter.
    Case const cases[] = {
        {"wide outline", 100, kFCEffectNone, 2, 0, 32},
        {"thin outline", 1, kFCEffectNone, 2, 0, 1},
        {"no outline", 0, kFCEffectNone, 1, 0, 0},
        // A shadow of the pie draws its own strokes and the moved square.
        {"shadow", 20, kFCEffectShadow, 2, -1, 20},
        // A hard shadow only the square.
        {"hard shadow", 20, kFCEffectHardShadow, 2, 1, 20},
        // A glow only strokes.
        {"glow", 20, kFCEffectGlow, 2, -1, 20},
    };
    for (Case const& c : cases) {
        DrawnChart chart;
        chart.addPlot(kFCPlotPie, {L"S"});
        chart.setCategories({L"X"});
        FCPieValueStyle& pie = chart.look(0).pie;
        pie.line.width = c.lineWidth;
        pie.effect.kind = c.effectKind;
        pie.effect.color = FCColor(9, 8, 7, 255);
        pie.effect.distance = 80;
        pie.effect.size = 120;
        pie.effect.angle = 45;
        chart.draw();
        FCLegend& legend = chart.legend();
        ASSERT_EQ(legend.frontNodes.count, c.frontNodes) << c.name;
        if (c.backNodes >= 0)
            EXPECT_EQ(legend.backNodes.count, c.backNodes) << c.name;
        else
            EXPECT_GT(legend.backNodes.count, 1) << c.name;
        if (c.drawnWidth) {
            EXPECT_EQ(shapeOf(legend.frontNodes.data[1])->lineStyles.data[0].width, c.drawnWidth) << c.name;
        }
        bool shadow = c.effectKind == kFCEffectShadow || c.effectKind == kFCEffectHardShadow;
        if (shadow) {
            // The last back node: the square moved by 42 at 45 degrees
            // (30, 30), in the effect's colour.
            FGShape* moved = shapeOf(legend.backNodes.data[legend.backNodes.count - 1]);
            ASSERT_NE(moved, nullptr);
            ASSERT_EQ(moved->fillStyles.count, 1);
            EXPECT_EQ(moved->fillStyles.data[0].red, 9) << c.name;
            EXPECT_EQ(moved->fillStyles.data[0].blue, 7) << c.name;
            EXPECT_EQ(rectText(edgeBox(*moved)),
                      rectText(FGRect(kX + 30, kX + 127 + 30, kBaseline - 127 + 30, kBaseline + 30)))
                << c.name;
        }
        // The series' look is untouched.
        EXPECT_EQ(pie.line.width, c.lineWidth) << c.name;
        EXPECT_EQ(pie.effect.distance, 80) << c.name;
        EXPECT_EQ(pie.effect.size, 120) << c.name;
    }
}

TEST_F(FCLegendDrawing, CategoryModeWithoutALook)
{
    // A single pie listing by value but without series in the data: the box
    // and no entries.
    DrawnChart empty;
    empty.addPlot(kFCPlotPie, {});
    empty.setCategories({L"X", L"XX"});
    empty.style().frame.fill.type = kFCFillSolid;
    empty.draw();
    EXPECT_TRUE(empty.legend().visible);
    EXPECT_NE(empty.legend().frameNode, nullptr);
    EXPECT_EQ(empty.legend().textNodes.count, 0);
    EXPECT_EQ(empty.legend().sampleNodes.count, 0);

    // A first series without a series style: no look, no entries.
    DrawnChart unstyled;
    unstyled.addPlot(kFCPlotPie, {L"S"});
    unstyled.setCategories({L"X", L"XX"});
    unstyled.layout(kRoom);
    delete unstyled.plots().ownSeriesStyle(0);
    unstyled.plots().seriesStyles.data[0] = nullptr;
    unstyled.build();
    EXPECT_NE(unstyled.legend().frameNode, nullptr);
    EXPECT_EQ(unstyled.legend().textNodes.count, 0);
}

TEST_F(FCLegendDrawing, EntriesInOrder)
{
    struct Case {
        char const* name;
        int32_t position;
        bool horizontal;
        bool reverse;
        int32_t x[3];
        int32_t baseline[3];
        wchar_t const* captions[3];
    };
    // Texts start a text offset (256) right of the sample. In a row each
    // entry moves by its text width, the text offset and the size.
    Case const cases[] = {
        {"column", 7, false, false, {1416, 1416, 1416}, {2221, 2429, 2637}, {L"X", L"XX", L"XXX"}},
        {"column reversed", 7, false, true, {1416, 1416, 1416}, {2221, 2429, 2637}, {L"XXX", L"XX", L"X"}},
        {"row", 9, true, false, {1416, 1416 + 516, 1416 + 516 + 616}, {2221, 2221, 2221}, {L"X", L"XX", L"XXX"}},
        {"row reversed", 9, true, true, {1416, 1416 + 716, 1416 + 716 + 616}, {2221, 2221, 2221},
         {L"XXX", L"XX", L"X"}},
    };
    for (Case const& c : cases) {
        DrawnChart chart;
        chart.style().position = c.position;
        chart.style().horizontal = c.horizontal;
        chart.style().reverseOrder = c.reverse;
        chart.style().font.color = FCColor(5, 6, 7, 8);
        chart.addPlot(kFCPlotColumn, {L"X", L"XX"});
        chart.addPlot(kFCPlotColumn, {L"XXX"});
        chart.draw();
        FCLegend& legend = chart.legend();
        ASSERT_EQ(legend.textNodes.count, 3) << c.name;
        for (int i = 0; i < 3; ++i) {
            FGText* text = textOf(legend.textNodes.data[i]);
            ASSERT_NE(text, nullptr);
            FGText::Element const& e = *text->elements.data[0];
            EXPECT_EQ(e.x, c.x[i]) << c.name << i;
            EXPECT_EQ(e.y, c.baseline[i]) << c.name << i;
            EXPECT_EQ(e.size, 160) << c.name;
            EXPECT_EQ(e.color[3], 8) << c.name;
            EXPECT_EQ(captionOf(legend.textNodes.data[i]), c.captions[i]) << c.name << i;
        }
    }

    // A rectangle wider or higher than measured centres the content; the
    // frame's borders count on the top and left.
    DrawnChart chart;
    chart.addPlot(kFCPlotColumn, {L"X"});
    chart.style().frame.allSides = true;
    chart.style().frame.borders[0].fill.type = kFCFillSolid;
    chart.style().frame.borders[0].width = 15;
    chart.layout(kRoom);
    chart.legend().right += 101;
    chart.legend().bottom += 40;
    chart.build();
    FGText::Element const& e = *textOf(chart.legend().textNodes.data[0])->elements.data[0];
    EXPECT_EQ(e.x, 1000 + 15 + 50 + 160 + 256);
    EXPECT_EQ(e.y, 2000 + 15 + 20 + 96 + 125);
}

TEST_F(FCLegendDrawing, FadeIn)
{
    struct Case {
        int32_t kind;
        bool animate;
        bool keyed;
    };
    Case const cases[] = {{2, true, true}, {2, false, false}, {1, true, false}, {3, true, false}};
    for (Case const& c : cases) {
        DrawnChart chart;
        chart.style().frame.fill.type = kFCFillSolid;
        chart.style().animKind = c.kind;
        chart.style().animStart = 1.0f;
        chart.style().animEnd = 2.0f;
        chart.addPlot(kFCPlotColumn, {L"X"});
        chart.addPlot(kFCPlotLine, {L"XX"});
        chart.draw(c.animate);
        FCLegend& legend = chart.legend();
        std::vector<FGNode*> listed = {legend.frameNode};
        for (FCNodesArray* list : {&legend.backNodes, &legend.frontNodes, &legend.textNodes})
            for (int i = 0; i < list->count; ++i)
                listed.push_back(list->data[i]);
        ASSERT_EQ(listed.size(), 1u + 1 + 3 + 2);
        for (FGNode* node : listed) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->visible.isAnimated(), c.keyed) << c.kind;
            EXPECT_EQ(node->alpha.isAnimated(), c.keyed) << c.kind;
            if (!c.keyed)
                continue;
            EXPECT_EQ(node->visible.curve->get(0.5f), 0);
            EXPECT_EQ(node->visible.curve->get(1.0f), 1);
            EXPECT_EQ(node->alpha.curve->keys.data[0]->time, 1.0f);
            EXPECT_EQ(node->alpha.curve->getValueAt(1.0f), 0.0f);
            EXPECT_EQ(node->alpha.curve->getValueAt(2.0f), 1.0f);
        }
        // The box's own parts are not keyed; their parent fades.
        for (int i = 0; i < legend.frameNode->children.count; ++i)
            EXPECT_FALSE(legend.frameNode->children.data[i]->alpha.isAnimated());
    }
}

TEST_F(FCLegendDrawing, OnlyListedNodesReachTheScene)
{
    DrawnChart chart;
    chart.style().frame.fill.type = kFCFillSolid;
    chart.style().frame.effect.setShadow(FCColor(0, 0, 0, 255), 120, 45, 80);
    chart.addPlot(kFCPlotColumn, {L"X"});
    chart.addPlot(kFCPlotLine, {L"XX"});
    chart.draw();
    FCLegend& legend = chart.legend();
    // The box holds its shadow, then the box.
    ASSERT_EQ(legend.frameNode->children.count, 2);
    EXPECT_GT(shapeOf(legend.frameNode->children.data[0])->edges.count, 0);
    EXPECT_GT(shapeOf(legend.frameNode->children.data[1])->edges.count, 0);

    // A sample node that no list holds stays out of the scene.
    FGNode* unlisted = legend.frontNodes.data[legend.frontNodes.count - 1];
    legend.frontNodes.count -= 1;
    legend.textNodes.data[1]->subTag = 3;
    legend.addToScene(chart.scene());
    FGNode* root = chart.scene()->root;
    std::vector<FGNode*> expected = {legend.frameNode};
    for (FCNodesArray* list : {&legend.backNodes, &legend.frontNodes, &legend.textNodes})
        for (int i = 0; i < list->count; ++i)
            expected.push_back(list->data[i]);
    ASSERT_EQ(root->children.count, int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(root->children.data[i], expected[i]) << i;
        EXPECT_EQ(root->children.data[i]->tag, 7) << i;
    }
    EXPECT_EQ(legend.textNodes.data[1]->subTag, 3);
    EXPECT_EQ(legend.textNodes.data[0]->subTag, -1);
    EXPECT_EQ(unlisted->parent, nullptr);
    EXPECT_EQ(unlisted->tag, 0);
}

TEST_F(FCLegendDrawing, AHiddenLegendHasNoNodes)
{
    DrawnChart chart;
    chart.style().frame.fill.type = kFCFillSolid;
    chart.addPlot(kFCPlotColumn, {L"X"});
    chart.draw();
    ASSERT_NE(chart.legend().frameNode, nullptr);
    ASSERT_GT(chart.legend().sampleNodes.count, 0);
    chart.legend().addToScene(chart.scene());

    chart.style().visible = false;
    chart.draw();
    FCLegend& legend = chart.legend();
    EXPECT_EQ(legend.frameNode, nullptr);
    EXPECT_EQ(legend.sampleNodes.count, 0);
    EXPECT_EQ(legend.textNodes.count, 0);
    EXPECT_EQ(legend.backNodes.count, 0);
    EXPECT_EQ(legend.frontNodes.count, 0);
    // The old nodes left the scene as they were deleted.
    FGNode* root = chart.scene()->root;
    for (int i = 0; i < root->children.count; ++i)
        EXPECT_EQ(root->children.data[i], nullptr);
    int before = root->children.count;
    legend.addToScene(chart.scene());
    EXPECT_EQ(root->children.count, before);
}

TEST_F(FCLegendDrawing, TitleAndLegendMakeASoundMovie)
{
    DrawnChart chart;
    chart.style().frame.fill.type = kFCFillSolid;
    chart.style().frame.effect.setShadow(FCColor(0, 0, 0, 128), 120, 45, 80);
    chart.addPlot(kFCPlotColumn, {L"X", L"XX"});
    chart.addPlot(kFCPlotLine, {L"XXX"});
    chart.look(0).frame.effect.setShadow(FCColor(0, 0, 0, 255), 120, 45, 80);
    chart.area.style->title = L"XX";
    FCTitleStyle& titleStyle = *chart.area.style->titleStyle;
    useRulerFace(titleStyle.titleFont, 280);
    titleStyle.frame.fill.type = kFCFillSolid;
    titleStyle.prepare(chart.scene()->lib);
    chart.area.title->layout(FGRect(400, 11599, 400, 5599), true);
    chart.draw(true, FGRect(400, 11599, 1100, 5599));
    chart.area.title->build(chart.scene(), true);
    chart.area.title->addToScene(chart.scene());
    chart.legend().addToScene(chart.scene());
    chart.scene()->width = 12000;
    chart.scene()->height = 6000;
    chart.scene()->duration = 3.0f;

    FGCompiler compiler;
    ZBOutMemStream* stream = nullptr;
    ASSERT_TRUE(compiler.compileToMemory(stream, chart.scene()));
    SwfMovie movie = swfWalk(stream->data, size_t(stream->size));
    delete stream;
    ASSERT_TRUE(movie.ok()) << movie.report();
    // The title and three captions.
    EXPECT_EQ(movie.definitions(11).size() + movie.definitions(33).size(), 4u);
    EXPECT_GT(movie.showFrames, 1);
}

// When memory runs out the legend builds what it can: nothing leaks, no
// node is left without a holder, and every listed node is a sample node.
TEST_F(FCLegendDrawing, BuildsWhileMemoryRunsOut)
{
    bool completed = false;
    for (int allowed = 0; allowed < 400; ++allowed) {
        DrawnChart chart;
        chart.style().frame.fill.type = kFCFillSolid;
        chart.addPlot(kFCPlotColumn, {L"X"});
        chart.addPlot(kFCPlotLine, {L"XX"});
        chart.look(1).line.effect.setShadow(FCColor(0, 0, 0, 255), 120, 45, 80);
        chart.layout(kRoom);
        int failures = 0;
        {
            ZBAllocFailure failure(allowed);
            chart.build(true);
            chart.legend().addToScene(chart.scene());
            failures = ZBAllocFailure::failures();
        }
        FCLegend& legend = chart.legend();
        for (FCNodesArray* list : {&legend.backNodes, &legend.frontNodes}) {
            for (int i = 0; i < list->count; ++i) {
                bool held = false;
                for (int k = 0; k < legend.sampleNodes.count && !held; ++k)
                    held = legend.sampleNodes.data[k] == list->data[i];
                EXPECT_TRUE(held) << allowed;
            }
        }
        if (failures == 0) {
            EXPECT_EQ(legend.textNodes.count, 2);
            completed = true;
            break;
        }
    }
    EXPECT_TRUE(completed);
}

// Beside the plot the legend takes at most a third of the chart's width
// (12,000 twips): a longer caption is cut to fit with an ellipsis (the
// Ruler face has no U+2026: three full stops), the others stay whole.
TEST_F(FCLegendDrawing, LongCaptionsAreCutBesideThePlot)
{
    for (int32_t position : {kFCLegendRight, kFCLegendLeftTop}) {
        DrawnChart chart;
        chart.style().position = position;
        std::wstring longest(60, L'X'); // 6,000 twips at 160
        chart.addPlot(kFCPlotColumn, {L"XX", longest.c_str()});
        chart.draw(false, FGRect(0, 11999, 0, 5999));
        FCLegend& legend = chart.legend();
        EXPECT_EQ(legend.fontSize, 160) << position;
        EXPECT_LE(legend.width, 4000) << position;
        ASSERT_EQ(legend.textNodes.count, 2) << position;
        EXPECT_EQ(captionOf(legend.textNodes.data[0]), L"XX") << position;
        std::wstring cut = captionOf(legend.textNodes.data[1]);
        ASSERT_GT(cut.size(), size_t(3)) << position;
        EXPECT_EQ(cut.substr(cut.size() - 3), L"...") << position;
        EXPECT_EQ(cut.substr(0, cut.size() - 3), std::wstring(cut.size() - 3, L'X')) << position;
        EXPECT_LT(cut.size(), longest.size()) << position;
    }
}

// A column of more entries than the room holds at 120 twips (6 pixels)
// lists those that fit, an ellipsis in place of the rest.
TEST_F(FCLegendDrawing, ALongColumnEndsInAnEllipsis)
{
    DrawnChart chart;
    FCPlotStyle* plot = chart.addPlot(kFCPlotLine, {});
    for (int i = 0; i < 60; ++i) {
        FCDataSeries* series = chart.data.newSeries();
        series->caption = L"X";
        plot->addSeries(series->index);
    }
    chart.plots().ensureSeriesStyles(chart.data.series.count);
    chart.draw(false, FGRect(0, 11999, 0, 5999));
    FCLegend& legend = chart.legend();
    EXPECT_EQ(legend.fontSize, 120);
    // (6,000 - 72 - 72 + 36) / (120 + 36) = 37 rows: 36 entries and the
    // ellipsis.
    EXPECT_EQ(legend.entryLimit, 36);
    EXPECT_LE(legend.height, 6000);
    ASSERT_EQ(legend.textNodes.count, 37);
    EXPECT_EQ(captionOf(legend.textNodes.data[35]), L"X");
    EXPECT_EQ(captionOf(legend.textNodes.data[36]), L"...");
}

// A row of more entries than the chart is wide lists those whose captions
// keep a few characters, an ellipsis in place of the rest, within the
// chart: series of a column plot and categories of a pie.
TEST_F(FCLegendDrawing, ALongRowEndsInAnEllipsis)
{
    struct Case {
        char const* name;
        bool categories;
        int entries;
        int32_t position;
    } const cases[] = {
        {"200 series below", false, 200, kFCLegendBottom},
        {"200 series above", false, 200, kFCLegendTop},
        {"60 categories below", true, 60, kFCLegendBottom},
    };
    for (Case const& c : cases) {
        DrawnChart chart;
        chart.style().position = c.position;
        chart.style().horizontal = true;
        std::wstring caption(8, L'X');
        if (c.categories) {
            chart.addPlot(kFCPlotPie, {L"S"});
            std::vector<wchar_t const*> texts(size_t(c.entries), caption.c_str());
            chart.data.setCategories(texts.data(), c.entries);
        } else {
            FCPlotStyle* plot = chart.addPlot(kFCPlotColumn, {});
            for (int i = 0; i < c.entries; ++i) {
                FCDataSeries* series = chart.data.newSeries();
                series->caption = caption.c_str();
                plot->addSeries(series->index);
            }
            chart.plots().ensureSeriesStyles(chart.data.series.count);
        }
        chart.draw(false, FGRect(0, 11999, 0, 5999));
        FCLegend& legend = chart.legend();
        EXPECT_LE(legend.width, 12000) << c.name;
        EXPECT_GE(legend.left, 0) << c.name;
        EXPECT_LE(legend.right, 11999) << c.name;
        int shown = legend.textNodes.count;
        ASSERT_GT(shown, 2) << c.name;
        EXPECT_LT(shown, c.entries) << c.name;
        for (int i = 0; i + 1 < shown; ++i) {
            std::wstring text = captionOf(legend.textNodes.data[i]);
            EXPECT_FALSE(text.empty()) << c.name << " " << i;
            EXPECT_EQ(text.substr(0, 1), L"X") << c.name << " " << i;
        }
        EXPECT_EQ(captionOf(legend.textNodes.data[shown - 1]), L"...") << c.name;
    }
}
