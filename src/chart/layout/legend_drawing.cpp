// The legend's drawing: its box, one sample per entry in the look of the
// entry's plot kind, the captions and the fade-in.
#include "chart/layout/legend.h"

#include "chart/document/chart_data.h"
#include "chart/layout/legend_entries.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/text_fit.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

constexpr int32_t kAnimFadeIn = 2;
// The widest outline of a box sample, twips.
constexpr int32_t kMaxBoxLine = 30;
// A line sample shorter than this is lengthened on both sides.
constexpr int64_t kMinLineSpan = 20;
constexpr int64_t kLineWidening = 10;
// The marker of a line sample stays this much smaller than the sample.
constexpr int64_t kMarkerMargin = 20;

// Gives null for a null node as well as for other content, so a caller can pass on the result of a
// failed node creation and test only once.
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

// Appends four segments (eight points) as one closed path in the shape's
// current fill, without a line.
void addClosedPath(FGShape& shape, FGPoint const* segments)
{
    shape.penNewPath = true;
    shape.penLine = 0;
    // Segment k takes points 2k and 2k + 1, so the array must hold all eight; the path closes
    // because each segment starts where the one before it ended.
    for (int k = 0; k < 4; ++k)
        shape.addEdge(segments[2 * k], segments[2 * k + 1]);
}

// The outline of the square (x0, y0)-(x1, y1) as four segments: the left
// edge downwards, the bottom edge rightwards, the right edge upwards, the
// top edge leftwards.
void squareSegments(int64_t x0, int64_t y0, int64_t x1, int64_t y1, FGPoint* segments)
{
    FGPoint topLeft = fcPointAt(x0, y0), bottomLeft = fcPointAt(x0, y1);
    FGPoint bottomRight = fcPointAt(x1, y1), topRight = fcPointAt(x1, y0);
    // Inner corners appear twice, as the end of one segment and the start of the next. Callers
    // rely on the order: element 0 is the top left corner and element 3 the bottom right, the pair
    // they hand to the fill.
    FGPoint const points[8] = {topLeft, bottomLeft, bottomLeft, bottomRight,
                               bottomRight, topRight, topRight, topLeft};
    for (int i = 0; i < 8; ++i)
        segments[i] = points[i];
}

void fadeIn(FGNode* node, float start, float end)
{
    if (!node)
        return;
    // Hidden before start, then alpha rises from 0 to 1 between start and end.
    node->showFrom(start);
    node->animateAlpha(start, 0.0f, end, 1.0f);
}

void tagAndAdd(FGScene* scene, FGNode* node)
{
    if (!node)
        return;
    node->tag = 7;
    scene->addChild(node);
}

} // namespace

// Draws from a running pen position (x, y): each entry's sample is drawn at it, then its caption,
// which also moves the pen on. The sample must therefore come first. The pen repeats the steps
// measure counted on, so a change of spacing here has to be matched there.
void FCLegend::build(FCData* data, FGScene* scene, bool animate)
{
    // A legend that is not shown must also drop the nodes of the previous build, or addToScene
    // would add them again.
    if (!visible || !style || !scene) {
        deleteNodes();
        return;
    }

    // The box: its effect (the shadow) below the box itself.
    delete frameNode;
    frameNode = new FGNode();
    FGNode* box = new FGNode();
    FGNode* effect = new FGNode();
    style->frame.draw(scene, box, effect, left, right, top, bottom, false);
    if (frameNode) {
        frameNode->adoptChild(effect);
        frameNode->adoptChild(box);
    } else {
        delete effect;
        delete box;
    }

    // The content is centred when the rectangle differs from the measured
    // size (it does not after place).
    int32_t extentLeft, extentRight, extentTop, extentBottom;
    frameExtents(extentLeft, extentRight, extentTop, extentBottom);
    // The + 1 is there because the rectangle is inclusive: left 100 and right 1099 span 1000, so a
    // measured width of 1000 gives no shift, while right 1299 spans 1200 and shifts the content by
    // 100.
    int64_t x = int64_t(left) + extentLeft + (int64_t(right) - left + 1 - width) / 2 + insetLeft;
    int64_t y = int64_t(top) + extentTop + (int64_t(bottom) - top + 1 - height) / 2 + insetTop;

    // Where a caption starts, counted from the entry's left edge. At font size 160 symbolSize is
    // 128, so 64 twips separate the sample area from the text.
    int64_t textOffset = int64_t(sampleWidth) + symbolSize / 2;
    int64_t ascent = style->font.getAscent(fontSize);
    int32_t pos = style->position;
    // A position beside the plot forces a column even when the style asks for a horizontal legend.
    bool row = style->horizontal && pos != kFCLegendRight && pos != kFCLegendLeft && pos != kFCLegendRightTop &&
               pos != kFCLegendRightBottom && pos != kFCLegendLeftTop && pos != kFCLegendLeftBottom;
    int64_t rowGap = int64_t(fontSize) * 30 / 100;

    // The back and front lists point at nodes sampleNodes owns, so the lists are emptied together;
    // otherwise they would keep pointers to deleted nodes.
    sampleNodes.clear();
    textNodes.clear();
    backNodes.clear();
    frontNodes.clear();

    FCFontStyle const& font = style->font;
    unsigned char color[4] = {font.color.red, font.color.green, font.color.blue, font.color.alpha};
    // The caption of an entry as drawn and the step to the next one.
    auto caption = [&](ZBStringW const& whole, int64_t baseline) {
        // The step below uses the width of the cut text, not of the whole caption, so a row leaves
        // no hole behind an ellipsis.
        ZBStringW text = shownCaption(whole);
        FGText* character = textOf(textNodes.addTextNode(scene));
        // When no text node could be made the caption is missing, but the pen still moves and
        // later entries keep their places.
        if (character)
            character->addElement(fcClampInt(x + textOffset), fcClampInt(baseline), font.movieFont, fontSize, color,
                                  text, true);
        // At font size 160 with a sample area of 200, textOffset is 264, and a caption 500 wide
        // moves a row on by 500 + 264 + 160 = 924. A column moves down by 160 + 48 = 208 whatever
        // the caption.
        if (row)
            x += int64_t(font.getTextWidthAt(text.getChars(), fontSize)) + textOffset + fontSize;
        else
            y += int64_t(fontSize) + rowGap;
    };
    // Entries past entryLimit give way to one ellipsis, without a sample.
    int64_t listed = 0;
    // Asked once before each entry; true means draw it. With entryLimit 2 and five entries, the
    // first two calls return true, the third draws the ellipsis and raises listed to 3, and from
    // then on neither condition holds, so the ellipsis appears once.
    auto listing = [&]() {
        if (listed < entryLimit) {
            ++listed;
            return true;
        }
        if (listed == entryLimit) {
            ++listed;
            caption(fcEllipsis(font), y + ascent);
        }
        return false;
    };

    FCPlotAreaStyle* plots = fcLegendPlots(owner);
    FCPlotStyle* only = plots && plots->plotStyles.count == 1 ? plots->plotStyles.data[0] : nullptr;
    // Stays null unless the single plot style lists by value and has a first series; the series
    // walk below is used then.
    FCDataSeries* first = only && only->legendByValue ? only->getSeries(data, 0) : nullptr;
    if (first) {
        // Every category in the pie look of its value in the first series.
        int index = first->index;
        FCSeriesStyle* seriesStyle =
            index >= 0 && index < plots->seriesStyles.count ? plots->seriesStyles.data[index] : nullptr;
        // An index outside the series styles, or an empty slot there, gives no entries and leaves
        // the box alone.
        int count = seriesStyle ? data->categories.Count() : 0;
        // The count is tested before listing() is called: with exactly entryLimit categories the
        // loop ends first and no ellipsis is drawn.
        for (int i = 0; i < count && listing(); ++i) {
            // Reversing changes only which category is taken, not where it is drawn: of four, the
            // first place shows index 3.
            int k = style->reverseOrder ? count - 1 - i : i;
            int64_t baseline = y + ascent;
            drawCategorySample(scene, seriesStyle->getValueStyle(k)->pie, x, baseline);
            caption(data->categories[k], baseline);
        }
    } else if (plots) {
        fcForEachSeriesEntry(*plots, data, style->reverseOrder, [&](FCLegendEntry const& entry) {
            // The walk cannot be stopped from here, so entries past the limit are turned away one
            // by one.
            if (!listing())
                return;
            int64_t baseline = y + ascent;
            drawSeriesSample(scene, *entry.plot, entry.seriesStyle->defaultValueStyle, x, baseline);
            caption(*entry.caption, baseline);
        });
    }

    if (animate && style->animKind == kAnimFadeIn) {
        float start = style->animStart, end = style->animEnd;
        fadeIn(frameNode, start, end);
        // The same lists, besides the frame node, that addToScene adds.
        FCNodesArray* lists[3] = {&backNodes, &frontNodes, &textNodes};
        for (FCNodesArray* list : lists) {
            for (int i = 0; i < list->count; ++i)
                fadeIn(list->data[i], start, end);
        }
    }
}

// Works on a copy of the look, so the limits set here for a small sample never reach the style the
// chart itself is drawn with.
void FCLegend::drawCategorySample(FGScene* scene, FCPieValueStyle const& look, int64_t x, int64_t baseline)
{
    FCPieValueStyle copy(look);
    // The square is symbolSize on each side, both ends included, and rests on the baseline: for
    // size 128 and baseline 1000 it covers y 873 to 1000.
    int64_t x0 = x, y0 = baseline - (int64_t(symbolSize) - 1);
    int64_t x1 = x + symbolSize - 1, y1 = baseline;
    bool lineDrawn = copy.line.kind != 0 && copy.line.width != 0;
    bool filled = copy.fill.type != kFCFillNone;
    if ((lineDrawn || filled) && copy.effect.kind != kFCEffectNone) {
        // With symbolSize 128 the distance is held to 42 and the size to 32. This has to precede
        // copy.prepare, which must see the reduced values.
        if (copy.effect.distance > symbolSize / 3)
            copy.effect.distance = symbolSize / 3;
        if (copy.effect.size > symbolSize / 4)
            copy.effect.size = symbolSize / 4;
    }
    FGPoint segments[8];
    squareSegments(x0, y0, x1, y1, segments);

    if (filled) {
        FGNode* node = sampleNodes.addShapeNode(scene);
        FGShape* shape = shapeOf(node);
        if (shape) {
            // The fill joins the front list before the outline's nodes do, so the outline is drawn
            // over it.
            frontNodes.append(node);
            copy.fill.addToShape(*shape, segments[0], segments[3]);
            addClosedPath(*shape, segments);
        }
    }
    if (lineDrawn) {
        int32_t cap = symbolSize / 4;
        if (copy.line.width > cap)
            copy.line.width = cap;
        // For a symbolSize below 4 the cap is 0; the outline is then kept at 1 twip instead of
        // vanishing.
        if (copy.line.width < 1)
            copy.line.width = 1;
    }
    copy.prepare(scene->lib);
    copy.drawSegmentsWithLine(copy.line, scene, segments, 4, &sampleNodes, &backNodes, &frontNodes);

    bool shadow = copy.effect.kind == kFCEffectShadow || copy.effect.kind == kFCEffectHardShadow;
    if (shadow && filled) {
        FGNode* node = sampleNodes.addShapeNode(scene);
        FGShape* shape = shapeOf(node);
        if (shape) {
            backNodes.append(node);
            FGPoint moved[8];
            // The shadow is the same square moved by the effect's offsets, read only after
            // copy.prepare. Being in the back list it lies below the fill and the outline.
            squareSegments(x0 + copy.effect.offsetX, y0 + copy.effect.offsetY, x1 + copy.effect.offsetX,
                           y1 + copy.effect.offsetY, moved);
            FCFillStyle paint;
            paint.type = kFCFillSolid;
            paint.color = copy.effect.color;
            paint.prepare(scene->lib);
            paint.addToShape(*shape, moved[0], moved[3]);
            addClosedPath(*shape, moved);
        }
    }
}

// Unlike the category sample this one changes the series' own look for the time of drawing: each
// value is kept, reduced, prepared, used, then put back and prepared again. An early return placed
// between those steps would leave the chart's series with the legend's small sizes.
void FCLegend::drawSeriesSample(FGScene* scene, FCPlotStyle const& plot, FCValueStyle& look, int64_t x,
                                int64_t baseline)
{
    int32_t type = plot.plotType;
    FGLib* lib = scene->lib;

    if (plot.legendBox) {
        // A box resting on the baseline, its shadow in the back node.
        FGNode* back = sampleNodes.addShapeNode(scene);
        if (back)
            backNodes.append(back);
        FGNode* front = sampleNodes.addShapeNode(scene);
        if (front)
            frontNodes.append(front);
        int64_t x0 = x, y0 = baseline - symbolSize + 1;
        // The box ends half a symbolSize before the sample area does: with sampleWidth 256 and
        // symbolSize 128 it is 192 wide, x to x + 191.
        int64_t x1 = x + sampleWidth - symbolSize / 2 - 1, y1 = baseline;
        if (plot.legendBoxEffect) {
            bool drawn = false;
            int32_t* distance = nullptr;
            int32_t* size = nullptr;
            // Hands back pointers into the look, so writing through them changes the look itself;
            // they are used only when drawn is set.
            look.getEffect(type, &drawn, &distance, &size);
            int32_t keptDistance = drawn ? *distance : 0, keptSize = drawn ? *size : 0;
            if (drawn) {
                int32_t cap = symbolSize / 4;
                if (*distance > cap)
                    *distance = cap;
                if (*size > cap)
                    *size = cap;
                look.prepare(lib);
            }
            if (type == kFCPlotColumn || type == kFCPlotBar)
                look.frame.drawShapes(shapeOf(front), shapeOf(back), fcClampInt(x0), fcClampInt(x1),
                                      fcClampInt(y0), fcClampInt(y1), type == kFCPlotBar);
            if (drawn) {
                *distance = keptDistance;
                *size = keptSize;
                look.prepare(lib);
            }
            return;
        }
        FGShape* shape = shapeOf(front);
        if (!shape)
            return;
        FGPoint p0 = fcPointAt(x0, y0), p1 = fcPointAt(x1, y1);
        FCFillStyle const* fill = look.getFill(type);
        FCLineStyle const* line = look.getLine(type);
        if (fill && fill->type != kFCFillNone)
            fill->addToShape(*shape, p0, p1);
        if (line && line->kind != 0 && line->width != 0) {
            FGLineStyle outline;
            outline.width = line->width < kMaxBoxLine ? line->width : kMaxBoxLine;
            outline.red = line->color.red;
            outline.green = line->color.green;
            outline.blue = line->color.blue;
            outline.alpha = line->color.alpha;
            // If the line style cannot be stored the shape is marked incomplete and drawing goes
            // on.
            if (!shape->lineStyles.append(outline))
                shape->incomplete = true;
            // Line styles are numbered from 1, 0 meaning no line, so the count after the append is
            // the number of the new one.
            shape->penLine = shape->lineStyles.count;
            shape->dirty = true;
        }
        shape->addRect(p0, p1);
        return;
    }

    // A short line through the sample area, with the marker in its middle.
    FCLineStyle* line = look.getLine(type);
    int64_t lineWidth = line ? line->width : 0;
    int32_t keptWidth = 0;
    bool capped = false;
    // A line thicker than the sample is high is drawn at symbolSize: 200 becomes 128.
    if (line && line->kind != 0 && line->width != 0 && symbolSize < line->width) {
        keptWidth = line->width;
        line->width = symbolSize;
        capped = true;
        look.prepare(lib);
        lineWidth = symbolSize;
    }
    int64_t q = symbolSize / 4;
    int64_t x1 = x + lineWidth / 2 - q;
    int64_t x2 = x + sampleWidth - 1 - 2 * q;
    // Both ends move by the same amount, so a span of 4 becomes 24 and the middle, where the
    // marker goes, stays put.
    if (x2 - x1 < kMinLineSpan) {
        x1 -= kLineWidening;
        x2 += kLineWidening;
    }
    int64_t yLine = baseline - symbolSize / 2;

    bool drawn = false;
    int32_t* distance = nullptr;
    int32_t* size = nullptr;
    look.getEffect(type, &drawn, &distance, &size);
    int32_t keptDistance = drawn ? *distance : 0, keptSize = drawn ? *size : 0;
    if (drawn) {
        // Looser limits than for a box: half the symbolSize for the distance and all of it for the
        // size.
        if (*distance > symbolSize / 2)
            *distance = symbolSize / 2;
        if (*size > symbolSize)
            *size = symbolSize;
        look.prepare(lib);
    }

    ZBTArray<FGPoint> points;
    // A failed append skips only the drawing; the restoring below still runs. Plot types not named
    // here get no line but can still get a marker.
    if (points.append(fcPointAt(x1, yLine)) && points.append(fcPointAt(x2, yLine))) {
        if (type == kFCPlotPie) {
            look.pie.drawShape(scene, points, &sampleNodes, &backNodes, &frontNodes);
        } else if (type == kFCPlotLine || type == kFCPlotXY) {
            look.line.line.dashPolyline(points, look.line.dashKind);
            look.line.drawLine(scene, points, &sampleNodes, &backNodes, &frontNodes);
        }
    }

    if (drawn) {
        *distance = keptDistance;
        *size = keptSize;
        look.prepare(lib);
    }
    // Separate from the effect's restore, since either can have been changed without the other.
    if (capped) {
        line->width = keptWidth;
        look.prepare(lib);
    }

    // The marker is drawn smaller than the sample; one that would have no
    // size left (a font of 26 twips or less) is not drawn at all.
    FCMarkerStyle& marker = look.marker;
    if (marker.kind == kFCMarkerNone || !(marker.outlineShown() || marker.fillShown()))
        return;
    // An upper limit only: at symbolSize 128 a marker of 200 is drawn at 108, while one of 60
    // keeps its size.
    int64_t markerSize = int64_t(symbolSize) - kMarkerMargin;
    if (marker.size < markerSize)
        markerSize = marker.size;
    if (markerSize < 1)
        return;
    int32_t markerKept = marker.size;
    marker.size = int32_t(markerSize);
    FGShape* shape = marker.createShape(lib);
    // Put back before the null test, so that a failed shape does not leave the series' marker
    // reduced.
    marker.size = markerKept;
    if (!shape)
        return;
    FGNode* node = new FGNode(shape);
    // The node holds its own reference now.
    shape->unref();
    if (!node)
        return;
    node->position.setConstant();
    // The middle of the line: ends at 978 and 1191 put the marker at x 1084.
    node->position.value = ZBVector2T<float>(float((x1 + x2) / 2), float(yLine));
    // sampleNodes is the owner; if it cannot take the node, nothing else would delete it.
    if (!sampleNodes.append(node)) {
        delete node;
        return;
    }
    // Appended after the line's nodes, so the marker is drawn over the line.
    frontNodes.append(node);
}

void FCLegend::addToScene(FGScene* scene)
{
    if (!scene)
        return;
    // Order decides what covers what: the box first, then the shadows of all entries before any
    // sample, so no entry's shadow falls on a neighbour's sample, and the captions on top.
    tagAndAdd(scene, frameNode);
    FCNodesArray* lists[3] = {&backNodes, &frontNodes, &textNodes};
    for (FCNodesArray* list : lists) {
        for (int i = 0; i < list->count; ++i)
            tagAndAdd(scene, list->data[i]);
    }
}
