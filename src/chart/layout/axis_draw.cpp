// FCAxis::draw: the scene nodes of one laid-out axis (the axis line, the
// tick marks, the label nodes with their frames and turned texts, the title
// node) with their entrances, and the selection outlines of the axis and its
// title; and the tick walk that the grid lines share.
#include "chart/layout/axis.h"

#include <cmath>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/line_style.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// Overlap percentage of the staggered entrances.
constexpr int kOverlap = 75;
// The easing power of the sliding entrances of the axis line: one third.
constexpr float kSlidePower = 1.0f / 3.0f;

// Animation kinds of the axis line and of the labels and title.
constexpr int32_t kAnimNone = 1;
constexpr int32_t kAnimFade = 2;
constexpr int32_t kAnimStagger = 3;
constexpr int32_t kAnimGrow = 4;       // line: grows from one end; labels: slide from the left
constexpr int32_t kAnimGrowMiddle = 5; // line: grows from the middle; labels: slide from the right
constexpr int32_t kAnimFromLeft = 6;   // line; labels: slide from the top
constexpr int32_t kAnimFromRight = 7;  // line; labels: slide from the bottom
constexpr int32_t kAnimFromTop = 8;
constexpr int32_t kAnimFromBottom = 9;

// The chart size, (0, 0) for an axis outside a chart.
void chartSize(FCAxis const& axis, int64_t* width, int64_t* height)
{
    FCChartArea const* chart = axis.plotArea ? axis.plotArea->chartArea : nullptr;
    FCChartAreaStyle const* style = chart ? chart->style : nullptr;
    *width = style ? style->width : 0;
    *height = style ? style->height : 0;
}

// Drops the position keys and gives the node one fixed position.
void placeAt(FGNode* node, int64_t x, int64_t y)
{
    node->position.setConstant();
    node->position.value = ZBVector2T<float>(float(x), float(y));
}

ZBVector2T<float> vec(int64_t x, int64_t y)
{
    return ZBVector2T<float>(float(x), float(y));
}

// The working size over the style's size; a style size of 0 gives 1 (the
// text is drawn at its working size whatever the style holds).
float fontRatio(int32_t workingSize, int32_t styleSize)
{
    return styleSize == 0 ? 1.0f : float(workingSize) / float(styleSize);
}

// The left and top inset a frame adds around a text of size: the margin
// percentage of the size plus the left (top) border's width when that
// border has a fill; 0 when the frame does not show.
void textInsets(FCFrameStyle const& frame, int32_t size, int64_t* left, int64_t* top)
{
    *left = 0;
    *top = 0;
    if (!frame.shows())
        return;
    *left = int64_t(size) * frame.horizontalMargin / 100 + frame.sideWidth(kFCBorderLeft);
    *top = int64_t(size) * frame.verticalMargin / 100 + frame.sideWidth(kFCBorderTop);
}

// A line of length from point along the axis' direction.
void drawAlong(FGShape* shape, bool horizontal, FGPoint const& point, int64_t length, FCLineStyle2 const& line)
{
    if (!shape)
        return;
    if (horizontal)
        fcDrawHLine(*shape, point, fcSaturate(length), line);
    else
        fcDrawVLine(*shape, point, fcSaturate(length), line);
}

// --- 1. The selection outline of the axis line ------------------------------

void outlineLine(FCAxis const& axis, FCElementSelRep* rep, FGPoint const& o, int32_t len)
{
    if (!rep || !axis.shown)
        return;
    // Seven pieces, so that a hit near any part of a long axis finds a short
    // record.
    int64_t previous = 0;
    for (int k = 1; k <= 7; ++k) {
        int64_t cut = int64_t(k) * len / 7;
        FGPoint a = axis.horizontal ? fcPointAt(int64_t(o.x) + previous, o.y) : fcPointAt(o.x, int64_t(o.y) + previous);
        FGPoint b = axis.horizontal ? fcPointAt(int64_t(o.x) + cut, o.y) : fcPointAt(o.x, int64_t(o.y) + cut);
        rep->addLine(a, b, axis.style->axisLine.width, 3);
        previous = cut;
    }
}

// --- 2. The axis line and the ticks -----------------------------------------

// The node of the axis line in its own coordinates; a morph that grows
// from one end (kind 4) or from the middle (kind 5) when it animates so.
FGNode* makeAxisNode(FCAxis const& axis, FGScene* scene, int32_t kind, int32_t len)
{
    FGNode* node = new FGNode();
    if (!node)
        return nullptr;
    FCLineStyle2 const& line = axis.style->axisLine;
    if (kind != kAnimGrow && kind != kAnimGrowMiddle) {
        drawAlong(node->getShape(scene), axis.horizontal, FGPoint(0, 0), len, line);
        return node;
    }
    FGMorph* morph = node->getMorph(scene);
    if (!morph)
        return node;
    drawAlong(morph->end, axis.horizontal, FGPoint(0, 0), len, line);
    FGPoint seed(0, 0);
    if (kind == kAnimGrowMiddle)
        seed = axis.horizontal ? FGPoint(len / 2, 0) : FGPoint(0, len / 2);
    else if (!axis.horizontal)
        seed = fcPointAt(0, int64_t(len) - 1); // a vertical axis grows from its bottom end
    drawAlong(morph->start, axis.horizontal, seed, 1, line);
    return node;
}

// One tick at the walk's slot with kind and length u; its start point goes
// into the record.
void drawTick(FCAxis const& axis, FGScene* scene, FCAxis::AxisTick& tick, FCAxis::TickWalk const& walk,
              int32_t kind, int64_t u, FGPoint const& o, int32_t len, FCLineStyle2 const& pen)
{
    FCAxisStyle const& st = *axis.style;
    double f = (walk.value - st.minimum) / (st.maximum - st.minimum);
    FGShape* shape = tick.node ? tick.node->getShape(scene) : nullptr;
    if (axis.horizontal) {
        int64_t q = fcRoundHalf(double(len) * (walk.value - st.minimum) / (st.maximum - st.minimum));
        int64_t x = st.reversed ? int64_t(o.x) + len - q : int64_t(o.x) + q;
        int64_t y0 = o.y;
        int64_t l = 0;
        if (kind == kFCTickOutside) {
            l = axis.farSide ? 1 - u : u - 1;
        } else if (kind == kFCTickInside) {
            l = axis.farSide ? u - 1 : 1 - u;
        } else if (kind == kFCTickCross) {
            y0 = int64_t(o.y) - u / 2;
            l = u - 1;
        }
        tick.x = fcSaturate(x);
        tick.y = fcSaturate(y0);
        if (shape)
            fcDrawVLine(*shape, FGPoint(tick.x, tick.y), fcSaturate(l), pen);
        return;
    }
    int64_t q = fcRoundHalf((1.0 - f) * double(len));
    int64_t y = st.reversed ? int64_t(o.y) + len - q : int64_t(o.y) + q;
    int64_t x0 = o.x;
    int64_t x1 = int64_t(o.x) + 1;
    if (kind == kFCTickInside) {
        x1 = axis.farSide ? int64_t(o.x) - (u - 1) : int64_t(o.x) + u - 1;
    } else if (kind == kFCTickOutside) {
        x1 = axis.farSide ? int64_t(o.x) + u - 1 : int64_t(o.x) - (u - 1);
    } else if (kind == kFCTickCross) {
        x0 = int64_t(o.x) - u / 2;
        x1 = x0 + u - 1;
    }
    tick.x = fcSaturate(x0);
    tick.y = fcSaturate(y);
    if (shape)
        fcDrawHLine(*shape, FGPoint(tick.x, tick.y), fcSaturate(x1 - x0), pen);
}

void animateLineAndTicks(FCAxis& axis, int32_t kind, FGPoint const& o, int32_t len)
{
    FCAxisStyle const& st = *axis.style;
    float t0 = st.axisAnimationStart;
    float t1 = st.axisAnimationEnd;
    FGNode* line = axis.axisNode;
    ZBTArray<FCAxis::AxisTick*>& ticks = axis.ticks;
    if (kind == kAnimNone) {
        if (line)
            placeAt(line, o.x, o.y);
        return;
    }
    if (kind == kAnimFade || kind == kAnimStagger || kind == kAnimGrow || kind == kAnimGrowMiddle) {
        bool grows = kind == kAnimGrow || kind == kAnimGrowMiddle;
        if (line) {
            if (grows)
                line->animateRatioPow(t0, 0.0f, t1, 1.0f, 3.0f);
            else
                line->animateAlpha(t0, 0.0f, t1, 1.0f);
            placeAt(line, o.x, o.y);
        }
        if (kind == kAnimStagger) {
            ZBTArray<FGNode*> nodes;
            for (int i = 0; i < ticks.count; ++i) {
                if (!nodes.append(ticks.data[i]->node))
                    break;
            }
            fgStaggerFadeIn(t0, t1, nodes.data, nodes.count, kOverlap);
            return;
        }
        for (int i = 0; i < ticks.count; ++i) {
            FGNode* node = ticks.data[i]->node;
            if (!node)
                continue;
            node->showFrom(t0);
            if (grows)
                node->animateAlphaPow(t0, 0.0f, t1, 1.0f, 5.0f);
            else
                node->animateAlpha(t0, 0.0f, t1, 1.0f);
        }
        return;
    }
    if (kind < kAnimFromLeft || kind > kAnimFromBottom)
        return; // placed at o by addToScene, without entrance
    int64_t chartWidth, chartHeight;
    chartSize(axis, &chartWidth, &chartHeight);
    if (line) {
        ZBVector2T<float> from;
        if (kind == kAnimFromLeft)
            from = axis.horizontal ? vec(-int64_t(len), o.y) : vec(0, o.y);
        else if (kind == kAnimFromRight)
            from = vec(chartWidth, o.y);
        else if (kind == kAnimFromTop)
            from = vec(o.x, 0);
        else
            from = axis.horizontal ? vec(o.x, chartHeight) : vec(o.x, chartHeight + len);
        placeAt(line, o.x, o.y);
        line->animatePositionPow(t0, from, t1, vec(o.x, o.y), kSlidePower);
        line->showFrom(t0);
        line->animateAlphaPow(t0, 0.0f, t1, 1.0f, kSlidePower);
    }
    for (int i = 0; i < ticks.count; ++i) {
        FCAxis::AxisTick const* tick = ticks.data[i];
        if (!tick->node)
            continue;
        // The ticks are drawn in chart coordinates: they slide in from
        // their offset to the chart edge.
        ZBVector2T<float> from;
        if (kind == kAnimFromLeft)
            from = vec(-int64_t(tick->x), 0);
        else if (kind == kAnimFromRight)
            from = vec(chartWidth - tick->x, 0);
        else if (kind == kAnimFromTop)
            from = vec(0, -int64_t(tick->y));
        else
            from = vec(0, chartHeight - tick->y);
        tick->node->animatePositionPow(t0, from, t1, vec(0, 0), kSlidePower);
        tick->node->showFrom(t0);
        tick->node->animateAlphaPow(t0, 0.0f, t1, 1.0f, 1.0f);
    }
}

void drawLineAndTicks(FCAxis& axis, FGScene* scene, bool animate, FGPoint const& o, int32_t len)
{
    FCAxisStyle& st = *axis.style;
    FCLineStyle2& line = st.axisLine;
    delete axis.axisNode;
    axis.axisNode = nullptr;
    if (line.fill.type == kFCFillNone || line.width == 0 || !axis.shown) {
        zbDestroyTArray(axis.ticks);
        return;
    }
    int32_t kind = animate ? st.axisAnimationKind : kAnimNone;

    // A gradient runs along the axis as a linear gradient, and the ticks
    // take its colours. The change is made, and prepared, before the line
    // is drawn, so that the first build already draws what every later
    // build of the same style draws.
    bool gradient = line.fill.type == kFCFillLinear || line.fill.type == kFCFillRadial;
    if (gradient) {
        line.fill.type = kFCFillLinear;
        line.fill.direction = axis.horizontal ? 0 : 1;
        line.prepare(scene->lib);
    }
    if (st.axisLineShown)
        axis.axisNode = makeAxisNode(axis, scene, kind, len);

    zbDestroyTArray(axis.ticks);
    FCAxis::TickWalk walk(st);
    int64_t spread = walk.total - 1 > 1 ? walk.total - 1 : 1;
    FCLineStyle2 tickPen;
    tickPen.width = line.width;
    tickPen.fill.type = kFCFillSolid;
    while (walk.next()) {
        int32_t tickKind;
        int64_t u;
        if (walk.major) {
            tickKind = st.majorTickKind;
            u = st.majorTickLength;
        } else if (walk.minorCounts()) {
            tickKind = st.minorTickKind;
            u = st.minorTickLength;
        } else {
            continue;
        }
        if (tickKind == kFCTickNone)
            continue;
        FCAxis::AxisTick* tick = new FCAxis::AxisTick();
        if (!tick)
            continue;
        if (!axis.ticks.append(tick)) {
            delete tick;
            continue;
        }
        FCLineStyle2 const* pen = &line;
        if (gradient) {
            int64_t p = axis.horizontal ? walk.counter : walk.total - 1 - walk.counter;
            int64_t r = p * 255 / spread;
            tickPen.fill.color = line.fill.getColorAt(unsigned(r & 255));
            tickPen.prepare(scene->lib);
            pen = &tickPen;
        }
        drawTick(axis, scene, *tick, walk, tickKind, u, o, len, *pen);
    }
    animateLineAndTicks(axis, kind, o, len);
}

// --- 3. The labels ----------------------------------------------------------

// The entrance of the node at (left, top) by the label animation kind;
// place and count order the staggered slides.
void placeLabelNode(FGNode* node, int32_t kind, float t0, float t1, float step, float duration, int place,
                    int32_t left, int32_t top, int64_t chartWidth, int64_t chartHeight)
{
    if (kind == kAnimFade) {
        node->showFrom(t0);
        node->resetAlpha();
        node->animateAlpha(t0, 0.0f, t1, 1.0f);
        placeAt(node, left, top);
        return;
    }
    if (kind >= kAnimGrow && kind <= kAnimFromRight) {
        ZBVector2T<float> from;
        if (kind == kAnimGrow)
            from = vec(0, top);
        else if (kind == kAnimGrowMiddle)
            from = vec(chartWidth, top);
        else if (kind == kAnimFromLeft)
            from = vec(left, 0);
        else
            from = vec(left, chartHeight);
        float start = t0 + float(place) * step;
        node->resetVisible();
        node->resetAlpha();
        node->showFrom(start);
        node->animateAlphaPow(start, 0.0f, start + duration, 1.0f, 5.0f);
        node->animatePositionPow(start, from, start + duration, vec(left, top), 3.0f);
        return;
    }
    // Kind 1, kind 3 (faded in by the caller) and unknown kinds.
    node->resetAlpha();
    placeAt(node, left, top);
}

void drawLabels(FCAxis& axis, FGScene* scene, bool animate, FCElementSelRep* rep)
{
    FCAxisStyle& st = *axis.style;
    ZBTArray<FCAxis::AxisLabel*>& labels = axis.labels;
    if (st.labelPosition == kFCAxisLabelsNone || !axis.shown) {
        for (int i = 0; i < labels.count; ++i) {
            if (labels.data[i]) {
                delete labels.data[i]->node;
                labels.data[i]->node = nullptr;
            }
        }
        return;
    }
    FCFontStyle const& font = st.labelFont;
    int64_t lx, ly;
    textInsets(st.labelFrame, axis.labelFontSize, &lx, &ly);
    bool rotated = st.labelAngle != 0;

    for (int i = 0; i < labels.count; ++i) {
        if (!labels.data[i])
            continue;
        FCAxis::AxisLabel& label = *labels.data[i];
        // A second draw without a new layout starts the label afresh.
        delete label.node;
        label.node = nullptr;
        if (label.hidden)
            continue;
        label.node = new FGNode();
        if (!label.node)
            continue;
        FGRect box;
        FGMatrix turn;
        int32_t shift = 0;
        axis.labelTurn(label, &box, &turn, &shift);
        int64_t textY = ly + shift;
        if (rotated) {
            textY = ly;
            label.node->setMatrix(turn);
        }
        FGNode* frameNode = new FGNode();
        FGNode* effectNode = new FGNode();
        st.labelFrame.draw(scene, frameNode, effectNode, box.xmin, box.xmax, box.ymin, box.ymax, false);
        FGNode* textNode = fcMakeTextNode(scene, font, axis.labelFontSize, label.text, lx, textY);
        label.node->adoptChild(effectNode);
        label.node->adoptChild(frameNode);
        label.node->adoptChild(textNode);
        if (rep) {
            FGMatrix m;
            if (!label.node->getMatrixAt(0.0f, m))
                m = FGMatrix();
            FGRect r = box;
            r.transform(m);
            r.xmin = fcSaturate(int64_t(r.xmin) + label.left);
            r.xmax = fcSaturate(int64_t(r.xmax) + label.left);
            r.ymin = fcSaturate(int64_t(r.ymin) + label.top);
            r.ymax = fcSaturate(int64_t(r.ymax) + label.top);
            rep->addRect(r, 1);
        }
    }

    int32_t kind = animate ? st.labelAnimationKind : kAnimNone;
    float t0 = st.labelAnimationStart;
    float t1 = st.labelAnimationEnd;
    float step = 0.0f, duration = 0.0f;
    if (kind >= kAnimGrow && kind <= kAnimFromRight)
        fgStaggerTiming(t0, t1, labels.count, kOverlap, &step, &duration);
    int64_t chartWidth, chartHeight;
    chartSize(axis, &chartWidth, &chartHeight);
    // A horizontal axis sliding in from the left, and a vertical one from
    // the bottom, bring the far label first.
    bool reverse = (axis.horizontal && kind == kAnimGrow) || (!axis.horizontal && kind == kAnimFromRight);
    for (int i = 0; i < labels.count; ++i) {
        FCAxis::AxisLabel const* label = labels.data[i];
        if (!label || !label->node)
            continue;
        int place = reverse ? labels.count - 1 - i : i;
        placeLabelNode(label->node, kind, t0, t1, step, duration, place, label->left, label->top, chartWidth,
                       chartHeight);
    }
    if (kind == kAnimStagger) {
        ZBTArray<FGNode*> nodes;
        for (int i = 0; i < labels.count; ++i) {
            if (labels.data[i] && !nodes.append(labels.data[i]->node))
                break;
        }
        fgStaggerFadeIn(t0, t1, nodes.data, nodes.count, kOverlap);
    }
}

// --- 4. The title -----------------------------------------------------------

void drawTitle(FCAxis& axis, FGScene* scene, bool animate, FCElementSelRep* rep)
{
    FCAxisStyle& st = *axis.style;
    delete axis.titleNode;
    axis.titleNode = nullptr;
    if (axis.title.getLength() == 0)
        return;
    FCFontStyle const& font = st.titleFont;
    float ratio = fontRatio(axis.titleFontSize, font.size);
    int64_t ascent = fcTruncFloat(float(font.getAscent(font.size)) * ratio + 0.5f);
    int64_t lx, ly;
    textInsets(st.titleFrame, axis.titleFontSize, &lx, &ly);
    FGNode* textNode = fcMakeTextNode(scene, font, axis.titleFontSize, axis.title, lx, ly + ascent);
    FGChar* content = textNode ? textNode->getContent() : nullptr;
    if (!axis.horizontal && content && content->kind == FGChar::kText) {
        // A quarter turn: the title reads upward inside its box.
        FGText* text = static_cast<FGText*>(content);
        text->matrix = FGMatrix(0.0f, 0.0f, -1.0f, 1.0f, 0.0f, float(axis.titleHeight));
        text->boundsDirty = true;
    }

    FGNode* node = new FGNode();
    if (!node) {
        delete textNode;
        return;
    }
    axis.titleNode = node;
    if (st.titleFrame.shows()) {
        FGNode* frameNode = new FGNode();
        FGNode* effectNode = new FGNode();
        st.titleFrame.draw(scene, frameNode, effectNode, 0, fcSaturate(int64_t(axis.titleWidth) - 1), 0,
                           fcSaturate(int64_t(axis.titleHeight) - 1), false);
        node->adoptChild(effectNode);
        node->adoptChild(frameNode);
    }
    node->adoptChild(textNode);

    int32_t left = axis.titleRect.xmin;
    int32_t top = axis.titleRect.ymin;
    int32_t kind = animate ? st.labelAnimationKind : kAnimNone;
    float t0 = st.labelAnimationStart;
    float t1 = st.labelAnimationEnd;
    if (kind == kAnimFade || kind == kAnimStagger) {
        node->showFrom(t0);
        node->resetAlpha();
        node->animateAlpha(t0, 0.0f, t1, 1.0f);
        placeAt(node, left, top);
    } else if (kind >= kAnimGrow && kind <= kAnimFromRight) {
        float step = 0.0f, duration = 0.0f;
        fgStaggerTiming(t0, t1, 1, kOverlap, &step, &duration);
        int64_t chartWidth, chartHeight;
        chartSize(axis, &chartWidth, &chartHeight);
        // One item: the title starts one step after t0.
        placeLabelNode(node, kind, t0 + step, t1, 0.0f, duration, 0, left, top, chartWidth, chartHeight);
    } else {
        placeAt(node, left, top);
    }
    if (rep)
        rep->addRect(axis.titleRect, 7);
}

} // namespace

// --- The tick walk ----------------------------------------------------------

FCAxis::TickWalk::TickWalk(FCAxisStyle const& style)
    : majorIndex(0), slot(-1), counter(-1), total(0), major(false), value(0.0), tickCount(style.tickCount),
      divisions(style.minorDivisions > kFCMaxMinorDivisions ? kFCMaxMinorDivisions : style.minorDivisions),
      tickInterval(style.tickInterval < 1 ? 1 : style.tickInterval), logarithmic(style.logarithmic),
      minorStep(0.0), v(style.minimum), started(false)
{
    if (tickCount > 0 && divisions > 0) {
        total = (int64_t(tickCount) - 1) * (divisions - 1) + tickCount;
        minorStep = style.majorStep / divisions;
    }
}

bool FCAxis::TickWalk::next()
{
    if (tickCount <= 0 || divisions <= 0)
        return false;
    if (started) {
        v += minorStep;
        if (++slot == divisions) {
            slot = 0;
            if (++majorIndex >= tickCount) {
                majorIndex = tickCount;
                tickCount = 0; // the walk is over
                return false;
            }
        }
    } else {
        started = true;
        slot = 0;
        majorIndex = 0;
    }
    ++counter;
    major = slot == 0 && majorIndex % tickInterval == 0;
    value = v;
    if (logarithmic) {
        // Between 10^e and 10^(e + 1) the minor slots fall on the multiples
        // of 10^e: with nine divisions on 2, 3, ... 9 times 10^e.
        double e = std::trunc(v);
        if (v < 0)
            e -= 1;
        double f = v - e;
        double p = std::pow(10.0, e);
        value = fcLog10(p * 10.0 * f + (1.0 - f) * p);
    }
    return true;
}

// --- FCAxis::draw -------------------------------------------------------------

void FCAxis::labelTurn(AxisLabel const& label, FGRect* frame, FGMatrix* matrix, int32_t* shift) const
{
    *frame = FGRect(0, fcSaturate(int64_t(label.textWidth) - 1), 0, fcSaturate(int64_t(label.textHeight) - 1));
    *matrix = FGMatrix();
    *shift = 0;
    if (!style)
        return;
    FCFontStyle const& font = style->labelFont;
    float ratio = fontRatio(labelFontSize, font.size);
    int64_t ascent = font.getAscent(font.size);
    *shift = fcTruncFloat(float(ascent) * ratio + 0.5f);
    if (style->labelAngle == 0)
        return;
    float angle = fcRadiansF(-float(style->labelAngle));
    float c = std::cos(angle);
    float s = std::sin(angle);
    float pivotY = float(ascent - font.size / 2) * ratio;
    frame->ymin = fcSaturate(-int64_t(*shift));
    frame->ymax = fcSaturate(int64_t(label.textHeight) - 1 - *shift);
    // Turns the content about (textWidth / 2, pivotY) and centres it in the
    // label's bounding box.
    float halfText = float(label.textWidth / 2);
    float tx = float(label.boxWidth / 2) - halfText * c - pivotY * s;
    float ty = float(label.boxHeight / 2) - halfText * s + pivotY * c;
    *matrix = FGMatrix(c, c, s, -s, tx, ty);
}

void FCAxis::draw(FGScene* scene, bool animate, bool interactive)
{
    (void)interactive; // axes make no chart-event buttons
    if (!style || !scene)
        return;
    FGPoint origin = getAxisOrigin();
    int32_t length = getAxisLength();
    FCChartSelRep* reps = plotArea ? plotArea->getChartSelRep() : nullptr;
    FCElementSelRep* axisRep = reps ? reps->getFixedRep(fcAxisSelType(primary, horizontal)) : nullptr;
    FCElementSelRep* titleRep = reps ? reps->getFixedRep(fcAxisTitleSelType(primary, horizontal)) : nullptr;

    outlineLine(*this, axisRep, origin, length);
    drawLineAndTicks(*this, scene, animate, origin, length);
    drawLabels(*this, scene, animate, axisRep);
    drawTitle(*this, scene, animate, titleRep);
}
