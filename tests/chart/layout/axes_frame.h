// Test helper of the axis tests: a plot area with its four axes tied to the
// axis styles of its own plot-area style, around a given inner rectangle,
// and labels made to measure.
#ifndef KLV_TESTS_CHART_LAYOUT_AXES_FRAME_H
#define KLV_TESTS_CHART_LAYOUT_AXES_FRAME_H

#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "support/quads.h"

struct AxesFrame {
    FCPlotAreaStyle style;
    FCPlotArea area;

    AxesFrame(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        area.setChartArea(nullptr);
        area.style = &style;
        area.hAxis1.style = &style.hAxis1Style;
        area.hAxis2.style = &style.hAxis2Style;
        area.vAxis1.style = &style.vAxis1Style;
        area.vAxis2.style = &style.vAxis2Style;
        area.inner = FGRect(left, right, top, bottom);
    }
};

// Appends n labels of the given box (and text box) size.
inline void addLabels(FCAxis& axis, int n, int32_t boxWidth, int32_t boxHeight)
{
    for (int i = 0; i < n; ++i) {
        FCAxis::AxisLabel* label = new FCAxis::AxisLabel();
        label->textWidth = label->boxWidth = boxWidth;
        label->textHeight = label->boxHeight = boxHeight;
        axis.labels.append(label);
    }
}

// A label frame that shows without borders: without a font a label's text
// box is 2 x (160 x widthMargin / 100) wide and 160 + 2 x (160 x
// heightMargin / 100) high at size 160.
inline void setBoxFrame(FCAxisStyle& style, int32_t widthMargin, int32_t heightMargin)
{
    style.labelFrame.fill.type = kFCFillSolid;
    style.labelFrame.allSides = true;
    style.labelFrame.borders[0].fill.type = kFCFillNone;
    style.labelFrame.horizontalMargin = widthMargin;
    style.labelFrame.verticalMargin = heightMargin;
}

// Makes axis a category axis of n labels of the one text, the categories
// between the ticks (tickCount n + 1), each label 320 x 160 at size 160: a
// box frame without a font (setBoxFrame).
inline void addCategoryLabels(FCAxis& axis, int n, wchar_t const* text)
{
    FCAxisStyle& s = *axis.style;
    s.labelFont.size = 160;
    s.tickCount = n + 1;
    setBoxFrame(s, 100, 0);
    axis.categoryAxis = true;
    axis.onTicks = false;
    addLabels(axis, n, 0, 0);
    for (int i = 0; i < n; ++i)
        axis.labels.data[i]->full = ZBStringW(text);
}

// A placed label's frame as drawn, turned with its text, in the chart.
inline SceneQuad labelQuad(FCAxis const& axis, FCAxis::AxisLabel const& label)
{
    FGRect frame;
    FGMatrix turn;
    int32_t shift = 0;
    axis.labelTurn(label, &frame, &turn, &shift);
    SceneQuad q = zbQuadOf(frame, turn);
    for (int k = 0; k < 4; ++k) {
        q.x[k] += label.left;
        q.y[k] += label.top;
    }
    return q;
}

// The placed labels shown: how many, and how many of them meet the shown
// one before them (a horizontal axis' labels run rightwards, a vertical
// one's upwards); first: the first of those, -1.
struct ShownLabels {
    int shown = 0;
    int meeting = 0;
    int first = -1;

    explicit ShownLabels(FCAxis const& axis)
    {
        FCAxis::AxisLabel const* previous = nullptr;
        for (int i = 0; i < axis.labels.count; ++i) {
            FCAxis::AxisLabel const* label = axis.labels.data[i];
            if (label->hidden)
                continue;
            ++shown;
            // Slanted labels by their frames as drawn, turned with their
            // texts; the others by their boxes.
            int32_t angle = axis.style ? axis.style->labelAngle : 0;
            bool slanted = angle != 0 && angle != 90 && angle != -90;
            bool meets = previous
                         && (slanted ? zbQuadsMeet(labelQuad(axis, *label), labelQuad(axis, *previous))
                                     : axis.horizontal ? label->left <= previous->right
                                                       : label->bottom >= previous->top);
            if (meets && meeting++ == 0)
                first = i;
            previous = label;
        }
    }
};

// Fits the axis' labels, places the axis and its labels against the
// crossing axis, and tells what is shown.
template <class Axis, class Crossing>
ShownLabels fitAndPlace(Axis& axis, Crossing* crossing)
{
    axis.fitLabels();
    axis.placeAxis(crossing);
    axis.placeLabels(crossing);
    return ShownLabels(axis);
}

#endif
