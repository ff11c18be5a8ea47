// The pie's value labels: one or two lines (names, then value or share)
// outside the pie next to the slice or inside it, an optional framed box,
// the label's selection rectangle, and on interactive builds with chart
// events a button whose hit area is the slice and which shows the label
// while the pointer is over it.
#include <cmath>

#include "base/double_convert.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/plots/plot_pie.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "scene/button.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

constexpr float kPi = 3.1415927f;

// The hit shape's colour: white, alpha 92 of 255.
constexpr unsigned char kHitColor[4] = {0xFF, 0xFF, 0xFF, 0x5C};

// Cuts toward zero, so 628.9 gives 628 and -628.9 gives -628. Callers that want a positive value
// rounded to the nearest add 0.5 first.
int32_t truncInt(float x)
{
    return zbDoubleToInt(double(std::trunc(x)), INT32_MAX);
}

// The offset of a box of width w at offset x after the side blending at
// direction a (degrees, 0 at the top, clockwise).
int32_t blendOffset(float a, int32_t w, int32_t x)
{
    // On the right of the pie the box starts at x; on the left it is mirrored and ends at -x.
    if (a >= 15.0f && a <= 165.0f)
        return x;
    if (a >= 195.0f && a <= 345.0f)
        return -x - w;
    float t;
    if (a > 165.0f && a < 195.0f) {
        // Across the bottom, t grows from 0 at 165 degrees to 1 at 195, which joins the two side
        // rules without a jump.
        t = (a - 165.0f) / 30.0f;
    } else {
        // Across the top the angle is taken as -15 .. 15, and t falls from 1 on the left to 0 on
        // the right. For example, 350 becomes -10 and t is about 0.83.
        float signedA = a > 180.0f ? a - 360.0f : a;
        t = 1.0f - (signedA + 15.0f) / 30.0f;
    }
    // With x = 0 and w = 200, t = 0.5 gives -100, a box centred on its anchor.
    return -truncInt(t * float(w) + (2.0f * t - 1.0f) * float(x) + 0.5f);
}

} // namespace

// Runs once per slice from buildSlices, with d the slice's explosion distance and n the number of
// rings. Coordinates have the pie centre as origin, and layout moves the label node to the centre
// afterwards. That is why just the selection box and the button records add cx and cy here.
void FCPlotPie::buildLabel(FGScene* scene, FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle,
                           PieValue& value, SliceNodes* slice, FCSeriesSelRep* seriesRep,
                           ZBTArray<FGPoint> const& outline, int32_t d, float rIn, float rOut, int32_t cx, int32_t cy,
                           int n, bool animate, bool interactive)
{
    FCLabelStyle* labelStyle = seriesStyle->getLabelStyle(value.index);
    FGPoint* offset = seriesStyle->getLabelOffset(value.index);
    ZBStringW first;
    ZBStringW second;
    if (!makePieLabelTexts(data, series, seriesStyle, value.index, value.fraction, labelStyle, &first, &second))
        return;
    if (first.isEmpty() && second.isEmpty())
        return;
    // A lone text is moved into first, so the rest can take second alone as the sign of a two-line
    // label.
    if (first.isEmpty()) {
        first = second;
        second = ZBStringW();
    }
    bool twoLines = !second.isEmpty();

    FCFontStyle const& font = labelStyle->font;
    FCFrameStyle const& frame = labelStyle->frame;
    int32_t size = font.size;
    float mid = value.midAngle;

    // With several rings the labels go inside whatever the style says, as a label beside an inner
    // ring would lie on the next one.
    bool inside = n > 1 || seriesStyle->labelsInside;
    int32_t dist;
    if (inside) {
        // p is the cube root of rIn / rOut. It moves the anchor from 65% of the ring's width for a
        // full wedge toward the middle for a thin ring: rIn 125 and rOut 1000 give p = 0.5 and a
        // distance of 628.
        float p = std::pow(1.0f - (rOut - rIn) / rOut, 1.0f / 3.0f);
        dist = truncInt(((1.0f - p) * 0.65f + p * 0.5f) * (rOut - rIn) + rIn);
    } else {
        // A twentieth of the radius and half the font size separate the label from the slice: rOut
        // 1000 and size 200 give 1150. fitRadius measures with the same sum, so change both
        // together.
        dist = truncInt(rOut / 20.0f + rOut + 0.5f) + size / 2;
    }
    dist += d;
    int32_t ax = fcPieNear(float(dist) * std::cos(mid));
    int32_t ay = fcPieNear(float(dist) * std::sin(mid));

    int32_t w1 = frame.getTextBoxWidth(font, size, first.getChars());
    int32_t w2 = twoLines ? frame.getTextBoxWidth(font, size, second.getChars()) : 0;
    int32_t x1;
    int32_t x2;
    if (inside) {
        x1 = -w1 / 2;
        x2 = -w2 / 2;
        // Raises the text by half its height, so that it is centred on the anchor.
        ay -= twoLines ? size : size / 2;
    } else {
        int32_t yoff;
        if (twoLines) {
            // The narrower line is indented by half the difference, which keeps the two lines
            // centred on each other on either side of the pie.
            int32_t wide = w1 > w2 ? w1 : w2;
            x1 = (wide - w1) / 2;
            x2 = (wide - w2) / 2;
            // Size 200 gives -400 at the top, -200 at the sides and 0 at the bottom, so the block
            // grows away from the pie.
            yoff = fcPieNear(float(size) * std::sin(mid)) - size;
        } else {
            x1 = x2 = 0;
            yoff = fcPieNear(float(size) * 0.5f * std::sin(mid)) + (-size) / 2;
        }
        ay += yoff;
        // Turns radians measured from the right into the degrees from the top that blendOffset
        // expects.
        float a = mid * 180.0f / kPi + 90.0f;
        // fmod keeps the sign of its argument, so a negative angle is first raised by whole turns:
        // -90 becomes 270.
        if (a < 0.0f)
            a += float((std::trunc(double(a) / -360.0) + 1.0) * 360.0);
        a = std::fmod(a, 360.0f);
        x1 = blendOffset(a, w1, x1);
        x2 = blendOffset(a, w2, x2);
    }
    // The style's own shift comes last. fitRadius measures the labels without it.
    if (offset) {
        ax += offset->x;
        ay += offset->y;
    }

    FGNode* label = labelNodes.addTextNode(scene);
    if (!label)
        return;
    value.label = label;
    // layout places the label through this pointer and animateSlices fades it in.
    slice->label = label;

    bool shows = frame.shows();
    int32_t L = 0, R = 0, T = 0, B = 0;
    if (shows) {
        // Margins are percentages of the font size: 50 at size 200 adds 100 to the border's width.
        L = truncInt(float(size) * float(frame.horizontalMargin) / 100.0f) + frame.sideWidth(kFCBorderLeft);
        R = truncInt(float(size) * float(frame.horizontalMargin) / 100.0f) + frame.sideWidth(kFCBorderRight);
        T = truncInt(float(size) * float(frame.verticalMargin) / 100.0f) + frame.sideWidth(kFCBorderTop);
        B = truncInt(float(size) * float(frame.verticalMargin) / 100.0f) + frame.sideWidth(kFCBorderBottom);
        // Unequal sides shift the box by half their difference: L 100 and R 140 move it 20 to the
        // left.
        ax -= (L + R) / 2 - L;
        ay -= (T + B) / 2 - T;
    }
    int32_t boxW = w1 > w2 ? w1 : w2;
    int32_t boxH = frame.getTextBoxHeight(size) + (twoLines ? size : 0);
    int32_t xmin = (x1 < x2 ? x1 : x2) + ax;
    int32_t xmax = xmin + boxW;
    int32_t ymin = ay;
    int32_t ymax = ay + boxH;

    FGNode* textNode = new FGNode();
    if (textNode) {
        FGText* text = textNode->getText(scene);
        if (text) {
            unsigned char color[4] = {font.color.red, font.color.green, font.color.blue, font.color.alpha};
            int32_t ascent = font.getAscent(size);
            text->addElement(x1 + ax + L, ay + T + ascent, font.movieFont, size, color, first, true);
            if (twoLines)
                text->addElement(x2 + ax + L, ay + T + size + ascent, font.movieFont, size, color, second, true);
        }
    }
    if (shows) {
        FGNode* boxNode = new FGNode();
        FGNode* effectNode = new FGNode();
        // xmax and ymax lie one past the box, while the frame is drawn to its last point, hence
        // the -1.
        frame.draw(scene, boxNode, effectNode, xmin, xmax - 1, ymin, ymax - 1, false);
        label->adoptChild(effectNode);
        label->adoptChild(boxNode);
    }
    label->adoptChild(textNode);

    FGMatrix m;
    bool moved = label->getMatrixAt(0.0f, m);
    if (seriesRep) {
        // The rectangle is taken to chart coordinates by the label's own matrix first, then by the
        // pie centre.
        FGRect box(xmin, xmax, ymin, ymax);
        if (moved)
            box.transform(m);
        box.xmin += cx;
        box.xmax += cx;
        box.ymin += cy;
        box.ymax += cy;
        FCElementSelRep* rep = seriesRep->getLabelRep(value.index);
        if (rep)
            rep->addRect(box, 7);
    }

    if (!interactive || !seriesStyle->chartEvents || !scene->lib)
        return;
    // The label shows only through the button.
    label->visible.setConstant();
    // animateSlices leaves such a label alone, because resetting its visibility would undo this.
    label->visible.value = false;

    FGShape* hit = fcNewHitShape(scene, kHitColor[0], kHitColor[1], kHitColor[2], kHitColor[3]);
    if (hit) {
        for (int i = 1; i < outline.count; ++i)
            hit->addEdge(outline.data[i - 1], outline.data[i]);
    }

    // The plot's own node array owns the button.
    FGNode* buttonNode = nodes.addNode();
    FGButton* button = buttonNode ? buttonNode->getButton(scene) : nullptr;
    if (!button)
        return;
    value.button = buttonNode;
    FGMatrix centre;
    centre.tx = float(cx);
    centre.ty = float(cy);
    fcAddHitRecord(button, hit, centre, true);
    addChartEvents(button, series->index, value.index);

    // Without a matrix of its own the label's record starts from the identity, then takes the pie
    // centre.
    if (!moved)
        m = FGMatrix();
    m.tx += float(cx);
    m.ty += float(cy);
    fcAddLabelRecords(button, label, m, 2);
    if (animate && style)
        buttonNode->appearAt(style->animStart);
}
