// Shapes and texts as paths of the page's content stream, and the graphics
// state the exporter keeps in step with what it has written.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/checked_size.h"
#include "base/double_convert.h"
#include "export/pdf/pdf_colors.h"
#include "export/pdf/pdf_export.h"
#include "scene/movie_font.h"
#include "scene/path_layers.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// Rounds half away from zero to a whole twip, in single precision like the
// mapping before it.
int roundTwips(float v)
{
    float whole = v > 0.0f ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f);
    return zbDoubleToInt(static_cast<double>(whole));
}

// A scene point through m, in single precision, then rounded.
void mapPoint(FGMatrix const& m, FGPoint const& p, int* x, int* y)
{
    float fx = static_cast<float>(p.x);
    float fy = static_cast<float>(p.y);
    *x = roundTwips(m.a * fx + m.c * fy + m.tx);
    *y = roundTwips(m.b * fx + m.d * fy + m.ty);
}

// A colour byte as a component with three decimals.
double component(unsigned char c)
{
    float thousandths = std::trunc(static_cast<float>(c) / 255.0f * 1000.0f + 0.5f);
    return static_cast<double>(thousandths / 1000.0f);
}

// Four decimals, halves away from zero; the integer part stays a float, as
// a 32-bit integer would overflow past 214748. Adding 0 turns the negative
// zero of a tiny negative value into 0, as an integer part would.
double fourDecimals(float v)
{
    float scaled = v * 10000.0f;
    float whole = (v >= 0.0f ? std::trunc(scaled + 0.5f) : std::trunc(scaled - 0.5f)) + 0.0f;
    return static_cast<double>(whole / 10000.0f);
}

// A block of n elements of T from the allocation hooks, freed with the
// holder; null when n is too large or memory runs out.
template <class T>
class Scratch {
public:
    explicit Scratch(size_t n) : p(nullptr)
    {
        size_t bytes;
        if (zbBlockSize(n, sizeof(T), 0, &bytes))
            p = static_cast<T*>(zbx_malloc_hook(bytes == 0 ? 1 : bytes));
    }
    ~Scratch() { zbx_free_hook(p); }
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;

    T* p;
};

// The edge run backwards, its control point kept.
FGShapeEdge reversed(FGShapeEdge const& e)
{
    FGShapeEdge r = e;
    r.from = e.to;
    r.to = e.from;
    return r;
}

// The key under which an edge continues a chain: where it starts and the
// styles it carries.
bool chainKeyLess(FGShapeEdge const& a, FGShapeEdge const& b)
{
    if (a.from.x != b.from.x)
        return a.from.x < b.from.x;
    if (a.from.y != b.from.y)
        return a.from.y < b.from.y;
    if (a.fill0 != b.fill0)
        return a.fill0 < b.fill0;
    return a.line < b.line;
}

bool sameChainKey(FGShapeEdge const& e, FGPoint const& from, int32_t fill0, int32_t line)
{
    return e.from == from && e.fill0 == fill0 && e.line == line;
}

} // namespace

ZPDFGraphics& FCPDFExport::writeMatrix(ZPDFGraphics& g, FGMatrix const& m)
{
    g.printf("%g %g %g %g %g %g cm\n", fourDecimals(m.a), fourDecimals(m.b), fourDecimals(m.c), fourDecimals(m.d),
             fourDecimals(m.tx), fourDecimals(m.ty));
    return g;
}

void FCPDFExport::setFillAlpha(ZPDFGraphics& g, int percent)
{
    if (percent == fillAlpha)
        return;
    if (percent < fillAlphaUsed.count)
        fillAlphaUsed.data[percent] = true;
    g.printf("/gsca%d gs\n", percent);
    fillAlpha = percent;
}

void FCPDFExport::setFillState(ZPDFGraphics& g, unsigned char const* rgba)
{
    setFillAlpha(g, zpdfOpacityPercent(rgba[3]));
    if (fillColor[3] != 255 || memcmp(fillColor, rgba, 3) != 0) {
        g.printf("%.3g %.3g %.3g %s\n", component(rgba[0]), component(rgba[1]), component(rgba[2]), "rg");
        memcpy(fillColor, rgba, 3);
        fillColor[3] = 255;
    }
}

void FCPDFExport::setStrokeState(ZPDFGraphics& g, unsigned char const* rgba, int32_t width)
{
    int percent = zpdfOpacityPercent(rgba[3]);
    if (percent != strokeAlpha) {
        if (percent < strokeAlphaUsed.count)
            strokeAlphaUsed.data[percent] = true;
        g.printf("/gsCA%d gs\n", percent);
        strokeAlpha = percent;
    }
    if (strokeColor[3] != 255 || memcmp(strokeColor, rgba, 3) != 0) {
        g.printf("%.3g %.3g %.3g %s\n", component(rgba[0]), component(rgba[1]), component(rgba[2]), "RG");
        memcpy(strokeColor, rgba, 3);
        strokeColor[3] = 255;
    }
    if (width != lineWidth) {
        g.printf("%d %s\n", width, "w");
        lineWidth = width;
    }
}

void FCPDFExport::writePathText(ZPDFGraphics& g, FGShapeEdge const* edges, int count, FGMatrix const& m)
{
    FGPoint previous;
    for (int i = 0; i < count; ++i) {
        FGShapeEdge const& e = edges[i];
        int x0, y0;
        mapPoint(m, e.from, &x0, &y0);
        if (i == 0 || e.from != previous)
            g.printf("%d %d m\n", x0, y0);
        int x2, y2;
        mapPoint(m, e.to, &x2, &y2);
        if (e.isStraight) {
            g.printf("%d %d l\n", x2, y2);
        } else {
            // The quadratic curve as a cubic one: each inner control point
            // lies two thirds of the way to the quadratic one. Divisions
            // truncate toward zero; the sums stay exact in 64 bits.
            int cx, cy;
            mapPoint(m, e.control, &cx, &cy);
            int64_t twiceX = 2 * int64_t(cx);
            int64_t twiceY = 2 * int64_t(cy);
            g.printf("%d %d %d %d %d %d c\n", int((x0 + twiceX) / 3), int((y0 + twiceY) / 3),
                     int((x2 + twiceX) / 3), int((y2 + twiceY) / 3), x2, y2);
        }
        previous = e.to;
    }
}

void FCPDFExport::drawPath(FGLib* lib, FGShape* shape, FGShapeEdge const* edges, int count, int32_t fill0,
                           int32_t fill1, int32_t line, ZPDFGraphics& g, FGMatrix const& m, FGCXForm const& cx)
{
    // An index that names no style of the shape counts as none.
    if (fill0 < 0 || fill0 > shape->fillStyles.count)
        fill0 = 0;
    if (fill1 < 0 || fill1 > shape->fillStyles.count)
        fill1 = 0;
    if (line < 0 || line > shape->lineStyles.count)
        line = 0;
    int32_t fill = fill0 != 0 ? fill0 : fill1;
    if (fill == 0 && line == 0)
        return;

    bool image = false;
    ImageFill imageFill = {nullptr, -1, FGMatrix()};
    if (fill != 0) {
        FGFillStyle const& style = shape->fillStyles.data[fill - 1];
        unsigned char rgba[4];
        switch (style.type) {
        case FGFillStyle::kSolid:
            zpdfTransformColor(style.red, style.green, style.blue, style.alpha, cx, rgba);
            setFillState(g, rgba);
            break;
        case FGFillStyle::kLinearGradient:
        case FGFillStyle::kRadialGradient:
            if (gradientImages) {
                image = true;
                gradientFill(g, style, m, cx, &imageFill);
            } else {
                FGGradient::Color average = style.gradient.getAverageColor();
                zpdfTransformColor(average.red, average.green, average.blue, average.alpha, cx, rgba);
                setFillState(g, rgba);
            }
            break;
        case FGFillStyle::kRepeatedBitmap:
        case FGFillStyle::kClippedBitmap:
            image = true;
            bitmapFill(g, lib, style, m, &imageFill);
            break;
        default:
            // Painted as filled in whatever colour is in effect.
            break;
        }
    }
    if (line != 0) {
        FGLineStyle const& style = shape->lineStyles.data[line - 1];
        unsigned char rgba[4];
        zpdfTransformColor(style.red, style.green, style.blue, style.alpha, cx, rgba);
        setStrokeState(g, rgba, style.width);
    }

    if (image) {
        if (!imageFill.picture) {
            writePathText(g, edges, count, m);
            g.printf("n\n");
            return;
        }
        g.printf("q\n");
        writePathText(g, edges, count, m);
        g.printf("W n\n");
        writeMatrix(g, imageFill.matrix);
        g.printf("/Im%d Do\n", imageFill.number);
        g.printf("Q\n");
        if (line != 0) {
            writePathText(g, edges, count, m);
            g.printf("S\n");
        }
        return;
    }
    if (fill == 0) {
        writePathText(g, edges, count, m);
        g.printf("S\n");
        return;
    }
    if (line == 0) {
        writePathText(g, edges, count, m);
        g.printf("f\n");
        return;
    }
    if (fillAlpha == 100 && strokeAlpha == 100) {
        writePathText(g, edges, count, m);
        g.printf("B\n");
        return;
    }
    // Filled and stroked apart, so that the translucent stroke does not
    // show the fill through its inner half twice.
    writePathText(g, edges, count, m);
    g.printf("f\n");
    writePathText(g, edges, count, m);
    g.printf("S\n");
}

void FCPDFExport::drawShape(FGLib* lib, FGShape* shape, ZPDFGraphics& g, FGMatrix const& m, FGCXForm const& cx)
{
    // A shape that lost edges or styles would be drawn in part.
    if (shape->incomplete) {
        noteNoMemory();
        return;
    }
    int n = shape->edges.count;
    if (n == 0)
        return;
    FGShapeEdge const* edges = shape->edges.data;
    bool uniform = true;
    for (int i = 1; i < n && uniform; ++i)
        uniform = edges[i].fill0 == edges[0].fill0 && edges[i].fill1 == edges[0].fill1
                  && edges[i].line == edges[0].line;
    // A path whose fill overlaps an earlier path's is drawn after every
    // edge before it (the layers the movie writes too), also in the same
    // fill, which a see-through fill shows; within a layer no two fills
    // share area, so that its edges may go fill by fill.
    ZBTArray<uint8_t> startsLayer;
    if (!fgPlanPathLayers(edges, n, startsLayer)) {
        noteNoMemory();
        return;
    }
    if (uniform && startsLayer.count == 0) {
        drawPath(lib, shape, edges, n, edges[0].fill0, edges[0].fill1, edges[0].line, g, m, cx);
        return;
    }
    int from = 0;
    for (int i = 1; i <= n; ++i) {
        if (i == n || (startsLayer.count > 0 && startsLayer.data[i])) {
            drawLayer(lib, shape, edges + from, i - from, g, m, cx);
            from = i;
        }
    }
}

void FCPDFExport::drawLayer(FGLib* lib, FGShape* shape, FGShapeEdge const* edges, int n, ZPDFGraphics& g,
                            FGMatrix const& m, FGCXForm const& cx)
{
    // Every edge with its one fill in fill0: an edge filled on its other
    // side runs backwards, so that every region's boundary winds the same
    // way round it and the nonzero rule leaves its holes open.
    size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += edges[i].fill0 != 0 && edges[i].fill1 != 0 ? 2 : 1;
    Scratch<FGShapeEdge> flat(total);
    Scratch<int> byKey(total);     // edge indices ordered by chain key, then index
    Scratch<int> cursor(total);    // per key run: the first position that may be unused
    Scratch<bool> used(total);
    Scratch<FGShapeEdge> chained(total);
    Scratch<int> chainStart(total + 1);
    if (!flat.p || !byKey.p || !cursor.p || !used.p || !chained.p || !chainStart.p) {
        noteNoMemory();
        return;
    }
    size_t k = 0;
    for (int i = 0; i < n; ++i) {
        FGShapeEdge e = edges[i];
        if (e.fill0 == 0) {
            FGShapeEdge r = reversed(e);
            r.fill0 = e.fill1;
            r.fill1 = 0;
            flat.p[k++] = r;
        } else if (e.fill1 == 0) {
            flat.p[k++] = e;
        } else {
            FGShapeEdge r = reversed(e);
            r.fill0 = e.fill1;
            r.fill1 = 0;
            e.fill1 = 0;
            flat.p[k++] = e;
            flat.p[k++] = r;
        }
    }

    // Chains: the last edge left starts one; it goes on with the first edge
    // left (in list order) that starts where it ends with the same fill and
    // line. The edges sorted by that key find it without a linear search.
    FGShapeEdge const* list = flat.p;
    for (size_t i = 0; i < total; ++i) {
        byKey.p[i] = static_cast<int>(i);
        cursor.p[i] = static_cast<int>(i);
        used.p[i] = false;
    }
    std::sort(byKey.p, byKey.p + total, [list](int a, int b) {
        if (chainKeyLess(list[a], list[b]))
            return true;
        if (chainKeyLess(list[b], list[a]))
            return false;
        return a < b;
    });
    size_t chains = 0;
    size_t placed = 0;
    size_t last = total;
    while (true) {
        while (last > 0 && used.p[last - 1])
            --last;
        if (last == 0)
            break;
        size_t head = last - 1;
        used.p[head] = true;
        chainStart.p[chains++] = static_cast<int>(placed);
        chained.p[placed++] = list[head];
        int32_t fill0 = list[head].fill0;
        int32_t line = list[head].line;
        while (true) {
            FGShapeEdge probe = list[head];
            probe.from = chained.p[placed - 1].to;
            probe.fill0 = fill0;
            probe.line = line;
            int* run = std::lower_bound(byKey.p, byKey.p + total, -1, [list, &probe](int a, int) {
                return chainKeyLess(list[a], probe);
            });
            size_t start = static_cast<size_t>(run - byKey.p);
            if (start == total || !sameChainKey(list[byKey.p[start]], probe.from, fill0, line))
                break;
            // Within a run the indices ascend; its cursor skips the used.
            size_t at = static_cast<size_t>(cursor.p[start]);
            while (at < total && sameChainKey(list[byKey.p[at]], probe.from, fill0, line) && used.p[byKey.p[at]])
                ++at;
            cursor.p[start] = static_cast<int>(at);
            if (at == total || !sameChainKey(list[byKey.p[at]], probe.from, fill0, line))
                break;
            size_t next = static_cast<size_t>(byKey.p[at]);
            used.p[next] = true;
            chained.p[placed++] = list[next];
        }
    }
    chainStart.p[chains] = static_cast<int>(placed);

    // Chains of one fill and line go as the subpaths of one path, the paths
    // in the order of each group's first chain.
    Scratch<int> order(chains);
    Scratch<int> firstOfGroup(chains);
    if (!order.p || !firstOfGroup.p) {
        noteNoMemory();
        return;
    }
    FGShapeEdge const* heads = chained.p;
    int const* starts = chainStart.p;
    auto styleLess = [heads, starts](int a, int b) {
        FGShapeEdge const& ea = heads[starts[a]];
        FGShapeEdge const& eb = heads[starts[b]];
        if (ea.fill0 != eb.fill0)
            return ea.fill0 < eb.fill0;
        return ea.line < eb.line;
    };
    for (size_t i = 0; i < chains; ++i)
        order.p[i] = static_cast<int>(i);
    std::sort(order.p, order.p + chains, [&styleLess](int a, int b) {
        if (styleLess(a, b))
            return true;
        if (styleLess(b, a))
            return false;
        return a < b;
    });
    for (size_t i = 0; i < chains; ++i) {
        bool newGroup = i == 0 || styleLess(order.p[i - 1], order.p[i]);
        firstOfGroup.p[order.p[i]] = newGroup ? order.p[i] : firstOfGroup.p[order.p[i - 1]];
    }
    int const* group = firstOfGroup.p;
    std::sort(order.p, order.p + chains, [group](int a, int b) {
        if (group[a] != group[b])
            return group[a] < group[b];
        return a < b;
    });
    // The groups' edges one after another in flat, which is no longer
    // needed as the chaining list.
    size_t from = 0;
    size_t to = 0;
    for (size_t i = 0; i < chains; ++i) {
        int c = order.p[i];
        for (int e = starts[c]; e < starts[c + 1]; ++e)
            flat.p[to++] = chained.p[e];
        bool groupEnds = i + 1 == chains || group[order.p[i + 1]] != group[c];
        if (groupEnds) {
            FGShapeEdge const& head = chained.p[starts[c]];
            drawPath(lib, shape, flat.p + from, static_cast<int>(to - from), head.fill0, 0, head.line, g, m, cx);
            from = to;
        }
    }
}

void FCPDFExport::drawText(FGLib* lib, FGText* text, ZPDFGraphics& g, FGMatrix const& m, FGCXForm const& cx)
{
    (void)lib;
    FGMatrix textMatrix = FGMatrix::compose(m, text->matrix);
    for (int i = 0; i < text->elements.count; ++i) {
        FGText::Element const* element = text->elements.data[i];
        if (!element || !element->font)
            continue;
        unsigned char rgba[4];
        zpdfTransformColor(element->color[0], element->color[1], element->color[2], element->color[3], cx, rgba);
        setFillState(g, rgba);
        float s = static_cast<float>(element->size) / 1024.0f;
        float penY = static_cast<float>(element->y);
        for (FGText::GlyphWalk walk(*element); walk.next();) {
            FGShape const* outline = walk.glyph ? walk.glyph->outline : nullptr;
            if (!outline)
                continue;
            if (outline->incomplete) {
                noteNoMemory();
                return;
            }
            if (outline->edges.count > 0) {
                FGMatrix place(s, s, 0.0f, 0.0f, static_cast<float>(walk.pen), penY);
                writePathText(g, outline->edges.data, outline->edges.count, FGMatrix::compose(textMatrix, place));
                g.printf("f\n");
            }
        }
    }
}
