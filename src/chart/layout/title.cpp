/*
 * Places, builds and shows the block that holds the chart's title and subtitle. A layout measures
 * both texts, shrinks them on request, and leaves its result in the element rectangle, the two
 * text sizes and the style's margins. The build reads these, so it has to follow a layout; it
 * replaces the box, shadow and text nodes and gives the texts their entrance keys. Adding to the
 * scene comes last and passes over nodes left null.
 */
#include "chart/layout/title.h"

#include "base/double_convert.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/title_style.h"
#include "chart/styles/frame_style.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/text.h"

namespace {

// The smallest block the layout makes, twips.
constexpr int64_t kMinBlock = 40;
// The easing power of the sliding entrances: one third in single precision.
constexpr float kSlidePower = 1.0f / 3.0f;

// Animation kinds of the texts.
constexpr int32_t kAnimFadeIn = 2;
constexpr int32_t kAnimFromLeft = 3;
constexpr int32_t kAnimFromRight = 4;
constexpr int32_t kAnimFromTop = 5;
constexpr int32_t kAnimFromBottom = 6;

FCChartAreaStyle const* chartStyleOf(FCChartArea const* owner)
{
    return owner ? owner->style : nullptr;
}

bool hasText(ZBStringW const* text)
{
    return text && text->getLength() >= 1;
}

// The extent of a text at size: (width, size), (0, 0) for an empty text or
// without a prepared font.
void extentOf(FCFontStyle const& font, ZBStringW const* text, int32_t size, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (hasText(text))
        font.getTextExtent(text->getChars(), size, width, height);
}

// The shrunk size of a font for a ratio below 1: truncated, at least 1.
int32_t shrunkSize(int32_t fontSize, float ratio)
{
    // A font of 280 at ratio 0.5 becomes 140. A font of 1 truncates to 0 and is raised to 1, as is
    // the negative result when the inset exceeds the block's width.
    int32_t size = zbDoubleToInt(double(float(fontSize) * ratio), INT32_MAX);
    return size < 1 ? 1 : size;
}

// Half the width a border reaches beyond the rectangle it is drawn on.
int32_t halfBorder(FCLineStyle2 const& border)
{
    return border.fill.type != kFCFillNone ? border.width / 2 : 0;
}

// The entrance keys of one text node.
void animateText(FGNode* node, int32_t kind, float start, float end, ZBVector2T<float> const& from)
{
    if (!node)
        return;
    if (kind == kAnimFadeIn) {
        node->showFrom(start);
        node->animateAlpha(start, 0.0f, end, 1.0f);
        return;
    }
    // A slide ends at position (0, 0), because the text's matrix already holds its final place.
    node->showFrom(start);
    // The fade takes a fifth of the end time, which lies before the start
    // for most styles; the alpha operation then keeps its shortest length.
    node->animateAlpha(start, 0.0f, float(double(end) * 0.2), 1.0f);
    node->animatePositionPow(start, from, end, ZBVector2T<float>(0.0f, 0.0f), kSlidePower);
}

} // namespace

FCTitle::FCTitle()
    : owner(nullptr), style(nullptr), titleSize(160), subtitleSize(160), width(0), height(0), boxNode(nullptr),
      boxShadowNode(nullptr), titleNode(nullptr), subtitleNode(nullptr)
{
}

FCTitle::~FCTitle()
{
    deleteNodes();
}

void FCTitle::deleteNodes()
{
    delete boxNode;
    delete boxShadowNode;
    delete titleNode;
    delete subtitleNode;
    // Nulling the pointers keeps a second call from deleting twice, as when build runs again or
    // the destructor follows, and lets addToScene tell which nodes exist.
    boxNode = nullptr;
    boxShadowNode = nullptr;
    titleNode = nullptr;
    subtitleNode = nullptr;
}

// A result of 0 guarantees that the owner and its style exist; build dereferences the chart style
// on the strength of this check alone.
int FCTitle::isEmpty() const
{
    FCChartAreaStyle const* chart = chartStyleOf(owner);
    if (!chart)
        return 1;
    return hasText(&chart->title) || hasText(&chart->subtitle) ? 0 : 1;
}

// The loop runs at most twice. With fit, the first pass takes the fonts' sizes and may shrink
// them, and the second measures the smaller texts. Without fit, one pass uses the sizes already
// held. The margins are cleared up front because at most one is set again, so a title moved from
// top to bottom leaves no room reserved above.
void FCTitle::layout(FGRect const& rect, bool fit)
{
    if (!style)
        return;
    FCChartAreaStyle const* chart = chartStyleOf(owner);
    ZBStringW const* title = chart ? &chart->title : nullptr;
    ZBStringW const* subtitle = chart ? &chart->subtitle : nullptr;
    bool outside = style->outsideChart;
    int64_t w = 0, h = 0;
    for (;;) {
        style->marginLeft = 0;
        style->marginRight = 0;
        style->marginTop = 0;
        style->marginBottom = 0;
        if (isEmpty()) {
            left = right = top = bottom = 0;
            width = 0;
            height = 0;
            return;
        }
        if (fit) {
            titleSize = style->titleFont.size;
            subtitleSize = style->subtitleFont.size;
        }
        int32_t tw, th, sw, sh;
        extentOf(style->titleFont, title, titleSize, tw, th);
        extentOf(style->subtitleFont, subtitle, subtitleSize, sw, sh);

        // The vertical inset is a share of the title size and counts above and below the texts.
        // Text heights of 280 and 160 with a title size of 280 and 30 percent give 280 + 160 + 2 *
        // 84 = 608.
        h = int64_t(th) + sh + 2 * (int64_t(titleSize) * style->vInsetPercent / 100);
        w = int64_t(rect.xmax) - rect.xmin + 1;
        if (!outside) {
            h += style->extraHeight;
            w += style->extraWidth;
        }
        if (w < kMinBlock)
            w = kMinBlock;
        if (h < kMinBlock)
            h = kMinBlock;
        if (!fit)
            break;

        // One fit: each text shrinks in proportion to its overflow of the
        // room beside the inset, then the block is measured once more.
        int64_t avail = w;
        if (style->alignment != kFCTitleCentered)
            avail -= int64_t(titleSize) * style->hInsetPercent / 100;
        // The divisor is held to at least 1 because an empty text has width 0. Room of 3000 for a
        // text 6000 wide gives 0.5; a ratio of 1 or more leaves the size alone.
        float rT = float(avail) / float(tw > 1 ? tw : 1);
        float rS = float(avail) / float(sw > 1 ? sw : 1);
        bool changed = false;
        if (rT < 1.0f) {
            int32_t size = shrunkSize(style->titleFont.size, rT);
            changed = changed || size != titleSize;
            titleSize = size;
        }
        if (rS < 1.0f) {
            int32_t size = shrunkSize(style->subtitleFont.size, rS);
            changed = changed || size != subtitleSize;
            subtitleSize = size;
        }
        if (!changed)
            break;
        // Turning fit off keeps the next pass from resetting the sizes to the fonts' and makes it
        // stop after measuring; any overflow left by then is accepted.
        fit = false;
    }

    // The gap lies above or below the title: held to the chart's height.
    int64_t gap = outside || !chart ? 0 : fcHoldToChart(chart->titleGap, chart->height);
    if (style->position == kFCTitleTop) {
        left = rect.xmin;
        right = fcClampInt(int64_t(rect.xmin) + w);
        top = rect.ymin;
        bottom = fcClampInt(int64_t(rect.ymin) + h - 1);
        width = fcClampInt(w);
        height = fcClampInt(h);
        // With ymin 0, h 608 and a gap of 100 the block spans 0 to 607 and the margin is 707: the
        // gap widens the margin but not the block.
        style->marginTop = fcClampInt(h - 1 + gap);
    } else if (style->position == kFCTitleBottom) {
        left = rect.xmin;
        right = fcClampInt(int64_t(rect.xmin) + w);
        bottom = rect.ymax;
        top = fcClampInt(int64_t(rect.ymax) - (h - 1));
        width = fcClampInt(w);
        height = fcClampInt(h);
        style->marginBottom = fcClampInt(h - 1 + gap);
    }
    // The offsets shift the block after its margin is set, so moving the title does not change the
    // room it takes from the chart.
    if (!outside) {
        left = fcClampInt(int64_t(left) + style->offsetX);
        right = fcClampInt(int64_t(right) + style->offsetX);
        top = fcClampInt(int64_t(top) + style->offsetY);
        bottom = fcClampInt(int64_t(bottom) + style->offsetY);
    }

    FCChartSelRep* reps = owner ? owner->selectionReps : nullptr;
    FCElementSelRep* rep = reps ? reps->getFixedRep(kFCSelTitle) : nullptr;
    if (rep) {
        FGRect box(left, right, top, bottom);
        rep->addRect(box, 3);
        rep->setBounds(box, !outside, true);
        rep->flags[2] = !outside;
        rep->flags[3] = !outside;
    }
}

void FCTitle::build(FGScene* scene, bool animate)
{
    deleteNodes();
    if (!style || !scene || isEmpty())
        return;
    FCChartAreaStyle const* chart = chartStyleOf(owner);
    ZBStringW const& title = chart->title;
    ZBStringW const& subtitle = chart->subtitle;
    bool outside = style->outsideChart;

    // A block laid out on the whole chart covers what lies below it: a box
    // without fill is painted opaque white.
    FCFrameStyle box(style->frame);
    // Only the local copy turns white; the stored style keeps its unfilled frame and is written
    // that way.
    if (outside && box.fill.type == kFCFillNone) {
        box.fill.type = kFCFillSolid;
        box.fill.color = FCColor(0xFF, 0xFF, 0xFF, 0xFF);
    }
    box.prepare(scene->lib);

    // The box straddles the element rectangle by half a border width.
    int32_t halfTop, halfBottom, halfLeft, halfRight;
    if (box.allSides) {
        halfTop = halfBottom = halfLeft = halfRight = halfBorder(box.borders[kFCBorderTop]);
    } else {
        halfTop = halfBorder(box.borders[kFCBorderTop]);
        halfBottom = halfBorder(box.borders[kFCBorderBottom]);
        halfLeft = halfBorder(box.borders[kFCBorderLeft]);
        halfRight = halfBorder(box.borders[kFCBorderRight]);
    }
    boxNode = new FGNode();
    boxShadowNode = new FGNode();
    box.draw(scene, boxNode, boxShadowNode, fcClampInt(int64_t(left) - halfLeft),
             fcClampInt(int64_t(right) + halfRight), fcClampInt(int64_t(top) - halfTop),
             fcClampInt(int64_t(bottom) + halfBottom), false);

    int32_t tw, th, sw, sh;
    extentOf(style->titleFont, &title, titleSize, tw, th);
    extentOf(style->subtitleFont, &subtitle, subtitleSize, sw, sh);

    int64_t blockWidth = int64_t(right) - left + 1;
    int64_t inset = int64_t(titleSize) * style->hInsetPercent / 100;
    int64_t titleX = 0, subtitleX = 0;
    // Positions count from the block's left edge. A text of 2000 centered in 6000 starts at 2000;
    // one wider than the block starts below 0 and sticks out on both sides. Any other alignment,
    // which a style record can carry, leaves both texts at 0.
    switch (style->alignment) {
    case kFCTitleLeft:
        titleX = subtitleX = inset;
        break;
    case kFCTitleCentered:
        titleX = (blockWidth - tw) / 2;
        subtitleX = (blockWidth - sw) / 2;
        break;
    case kFCTitleRight:
        titleX = blockWidth - inset - tw;
        subtitleX = blockWidth - inset - sw;
        break;
    default:
        break;
    }
    // This inset must match the one layout counted twice in the height. Half of the extra height
    // goes above the texts, the rest below.
    int64_t yTop = int64_t(titleSize) * style->vInsetPercent / 100;
    if (!outside)
        yTop += style->extraHeight / 2;

    // The ascent turns a text's top edge into its baseline. The subtitle starts th below the
    // title's top; without a title th is 0 and the subtitle moves up to that place.
    if (hasText(&title))
        titleNode = fcMakeTextNode(scene, style->titleFont, titleSize, title, titleX,
                                 yTop + style->titleFont.getAscent(titleSize));
    if (hasText(&subtitle))
        subtitleNode = fcMakeTextNode(scene, style->subtitleFont, subtitleSize, subtitle, subtitleX,
                                    yTop + th + style->subtitleFont.getAscent(subtitleSize));

    // The texts are laid out from the block's corner and moved there by
    // their matrices, so that a slide animates only the node's position.
    bool placed = style->position == kFCTitleTop || style->position == kFCTitleBottom;
    int64_t tx = placed ? left : 0;
    int64_t ty = placed ? top : 0;
    FGNode* texts[2] = {titleNode, subtitleNode};
    for (FGNode* node : texts) {
        FGChar* content = node ? node->getContent() : nullptr;
        if (content && content->kind == FGChar::kText) {
            FGText* text = static_cast<FGText*>(content);
            text->matrix = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, float(tx), float(ty));
            text->boundsDirty = true;
        }
    }

    if (!animate)
        return;
    // Kinds outside 2 to 6 leave the texts still; the style's getAnimTimes likewise reports no
    // times for kind 1.
    int32_t kind = style->animKind;
    if (kind < kAnimFadeIn || kind > kAnimFromBottom)
        return;
    // Both texts move by the title's offsets.
    int64_t d = fcClampInt(titleX + tx);
    int64_t e = fcClampInt(yTop + ty);
    int64_t chartWidth = chart->width;
    int64_t chartHeight = chart->height;
    // The start is relative to the final place, so the title's own position d or e is taken off.
    // With d 1000 and width 6000 a slide from the left starts at -7040, which puts the title at
    // -6040, a block's width and 40 twips outside the chart. Sharing one offset keeps the subtitle
    // in step with the title.
    ZBVector2T<float> from(0.0f, 0.0f);
    if (kind == kAnimFromLeft)
        from = ZBVector2T<float>(float(-40 - int64_t(width) - d), 0.0f);
    else if (kind == kAnimFromRight)
        from = ZBVector2T<float>(float(chartWidth - d), 0.0f);
    else if (kind == kAnimFromTop)
        from = ZBVector2T<float>(0.0f, float(-40 - int64_t(height) - e));
    else if (kind == kAnimFromBottom)
        from = ZBVector2T<float>(0.0f, float(chartHeight - e));
    for (FGNode* node : texts)
        animateText(node, kind, style->animStart, style->animEnd, from);
}

void FCTitle::addToScene(FGScene* scene)
{
    if (!scene)
        return;
    // Nodes are added in table order: shadow, box, then texts. Before the first build all four are
    // null and nothing is added.
    struct Tagged {
        FGNode* node;
        int32_t tag;
    } const nodes[4] = {{boxShadowNode, 4}, {boxNode, 4}, {titleNode, 5}, {subtitleNode, 6}};
    for (Tagged const& item : nodes) {
        if (!item.node)
            continue;
        item.node->tag = item.tag;
        scene->addChild(item.node);
    }
}
