// Texts cut to what the stage can show.
//
// A title or an axis title of a few megabytes is laid out on one line that
// runs millions of twips past the chart's edge; every output used to write
// or rasterise each of its glyphs. FGScene::cutTexts finds, for each text,
// the window of its own coordinates that can reach the stage, and
// FGText::keepWithin drops the glyphs wholly outside that window, so every
// output reads the same smaller scene.
//
// Every output draws a glyph where FGText::GlyphWalk puts it, so a glyph
// shows in all of them or in none; a glyph smaller than a pixel is drawn by
// none, so a title shrunk to a twip costs nothing whatever its glyphs'
// widths. A glyph whose advance is under a twip (a combining mark's is 0)
// does not move the pen: a run of them stands at one place, every one of
// them on the stage. Drawn again at the place where it was drawn, a glyph
// adds nothing but the cost of drawing it (an anti-aliased edge painted
// over itself darkens a little: the one difference in what shows): the cut
// keeps each glyph once at each pen, so a stack costs what its distinct
// glyphs cost.
//
// The window allows for movement. A node's transform at time t is its
// position at t applied after a constant part, as long as its pivot, scale
// and rotation hold their values; the positions a curve takes lie between
// the least and the greatest of its keys and its tessellated points (every
// output reads the curve at those points or between them). The window is
// the stage, widened by every translation the chain of nodes can take,
// mapped back through the constant linear part. A chain with a pivot, scale
// or rotation that changes is not bounded this way, and its texts stay
// whole.
#include "scene/scene.h"
#include "scene/text.h"

#include "scene/button.h"
#include "scene/curves.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// The stage is widened by this much on every side, twips (two pixels): no
// rounding of an output's drawing reaches that far.
constexpr double kStageMargin = 40.0;
// Windows are widened by this share of their coordinates (and a twip):
// the SVG document writes a glyph's place with six significant digits
// (within 5e-6 of it) under a scale of 1/1024 written as .000976563, and
// the outputs place glyphs in single precision.
constexpr double kRelativeMargin = 2e-5;

// A closed interval.
struct Span {
    double lo;
    double hi;

    void include(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// The interval of k x [s.lo, s.hi].
Span times(double k, Span const& s)
{
    double a = k * s.lo;
    double b = k * s.hi;
    return a <= b ? Span{a, b} : Span{b, a};
}

Span plus(Span const& a, Span const& b)
{
    return Span{a.lo + b.lo, a.hi + b.hi};
}

// Where a node's content can lie: x' = a x + c y + t with the linear part
// fixed and the translation t anywhere in the box (tx, ty).
struct Reach {
    double a, b, c, d;
    Span tx, ty;
    bool bounded; // false: the content may lie anywhere
};

Reach const kUnbounded = {1.0, 0.0, 0.0, 1.0, {0.0, 0.0}, {0.0, 0.0}, false};

// reach followed by the constant matrix m (applied first) and by the
// translations of the box (mx + px, my + py) between the two.
Reach compose(Reach const& reach, FGMatrix const& m, Span const& px, Span const& py)
{
    Reach out = reach;
    out.a = reach.a * m.a + reach.c * m.b;
    out.c = reach.a * m.c + reach.c * m.d;
    out.b = reach.b * m.a + reach.d * m.b;
    out.d = reach.b * m.c + reach.d * m.d;
    Span x = plus(px, Span{m.tx, m.tx});
    Span y = plus(py, Span{m.ty, m.ty});
    out.tx = plus(reach.tx, plus(times(reach.a, x), times(reach.c, y)));
    out.ty = plus(reach.ty, plus(times(reach.b, x), times(reach.d, y)));
    return out;
}

Reach compose(Reach const& reach, FGMatrix const& m)
{
    return compose(reach, m, Span{0.0, 0.0}, Span{0.0, 0.0});
}

// The values a real attribute takes at any time, into span (which holds
// the constant value first): its keys and the points of its tessellated
// polyline. False when they cannot be told (the polyline found no memory)
// or one is not finite.
bool valuesOf(FGFCurveReal* curve, float value, Span& span)
{
    span = Span{value, value};
    if (curve) {
        if (curve->keys.count == 0)
            span.include(0.0);
        for (int i = 0; i < curve->keys.count; ++i) {
            float v = 0.0f;
            fgKeyRealValue(curve->keys.data[i], &v);
            span.include(v);
        }
        if (curve->tessellated && curve->keys.count >= 2) {
            float lo = 0.0f, hi = 0.0f;
            if (!curve->getValueRange(&lo, &hi))
                return false;
            span.include(lo);
            span.include(hi);
        }
    }
    return std::isfinite(span.lo) && std::isfinite(span.hi);
}

// True when the attribute's curves hold its constant value throughout.
bool holdsValue(FGFCurveReal* curve, float value)
{
    Span span;
    return valuesOf(curve, value, span) && span.lo == span.hi;
}

bool holdsValue(FGAVector2 const& v)
{
    return holdsValue(v.curves[0], v.value.x) && holdsValue(v.curves[1], v.value.y);
}

// The reach of node's content when its parent's content reaches parent.
Reach reachOf(Reach const& parent, FGNode& node)
{
    if (!parent.bounded || !holdsValue(node.pivot) || !holdsValue(node.scale)
        || !holdsValue(node.rotation.curve, node.rotation.value))
        return kUnbounded;
    Span px, py;
    if (!valuesOf(node.position.curves[0], node.position.value.x, px)
        || !valuesOf(node.position.curves[1], node.position.value.y, py))
        return kUnbounded;
    FGMatrix fixed;
    node.getMatrixUnplaced(fixed);
    return compose(parent, fixed, px, py);
}

// The box of the text's own coordinates that reach can bring onto the
// stage (its width x height twips, widened by the margins); false when the
// reach has no bounded inverse.
bool windowOf(Reach const& reach, int32_t width, int32_t height, double window[4])
{
    if (!reach.bounded)
        return false;
    // The points whose image, before the translation, lies in the stage
    // less some translation of the box.
    double x0 = -kStageMargin - reach.tx.hi;
    double x1 = double(width) + kStageMargin - reach.tx.lo;
    double y0 = -kStageMargin - reach.ty.hi;
    double y1 = double(height) + kStageMargin - reach.ty.lo;
    double det = reach.a * reach.d - reach.c * reach.b;
    if (!(det != 0.0) || !std::isfinite(det))
        return false;
    Span u{0.0, 0.0}, v{0.0, 0.0};
    double const xs[2] = {x0, x1};
    double const ys[2] = {y0, y1};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i & 1];
        double y = ys[i >> 1];
        double p = (reach.d * x - reach.c * y) / det;
        double q = (reach.a * y - reach.b * x) / det;
        if (i == 0) {
            u = Span{p, p};
            v = Span{q, q};
        } else {
            u.include(p);
            v.include(q);
        }
    }
    double scale = std::max(std::max(std::fabs(u.lo), std::fabs(u.hi)), std::max(std::fabs(v.lo), std::fabs(v.hi)));
    double margin = 1.0 + kRelativeMargin * scale;
    window[0] = u.lo - margin;
    window[1] = u.hi + margin;
    window[2] = v.lo - margin;
    window[3] = v.hi + margin;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(window[i]))
            return false;
    }
    return true;
}

// One place a text is shown at: its window, or none (the text stays whole).
struct Place {
    FGText* text;
    double window[4];
    bool bounded;
};

// A node to visit and the reach of its parent's content.
struct Visit {
    FGNode* node;
    Reach parent;
};

// The glyph codes kept at one pen of an element: a set over the 65,536
// codes a font tells apart, emptied whenever the pen moves.
class PenStack {
public:
    // False when its memory cannot be had: no glyph is then taken for a
    // repeat.
    bool ready()
    {
        if (m_bits.count == 0)
            m_bits.setSize(kWords);
        if (m_bits.count != kWords)
            return false;
        for (int i = 0; i < kWords; ++i)
            m_bits.data[i] = 0;
        m_set.count = 0;
        m_any = false;
        return true;
    }

    // Empties the stack for the glyphs of another element.
    void begin()
    {
        clear(0);
        m_any = false;
    }

    // Whether a glyph of code was kept at pen; the pen becomes the stack's.
    bool holds(int64_t pen, uint32_t code)
    {
        if (!m_any || pen != m_pen)
            clear(pen);
        return (m_bits.data[code >> 5] >> (code & 31)) & 1u;
    }

    // Marks code kept at the stack's pen. When memory runs out the stack
    // forgets what it held: a repeat is then kept, which costs but shows
    // the same.
    void keep(uint32_t code)
    {
        if (!m_set.append(code)) {
            clear(m_pen);
            return;
        }
        m_bits.data[code >> 5] |= 1u << (code & 31);
    }

private:
    static constexpr int kWords = 0x10000 / 32;

    void clear(int64_t pen)
    {
        for (int i = 0; i < m_set.count; ++i)
            m_bits.data[m_set.data[i] >> 5] &= ~(1u << (m_set.data[i] & 31));
        m_set.count = 0;
        m_pen = pen;
        m_any = true;
    }

    ZBTArray<uint32_t> m_bits; // bit code % 32 of word code / 32: kept at m_pen
    ZBTArray<uint32_t> m_set;  // the codes whose bits are set
    int64_t m_pen = 0;
    bool m_any = false; // m_pen holds a pen
};

} // namespace

void FGText::keepWithin(double xmin, double xmax, double ymin, double ymax)
{
    PenStack stack;
    bool const stacks = stack.ready();
    ZBTArray<wchar_t> kept;
    for (int e = 0; e < elements.count; ++e) {
        Element* element = elements.data[e];
        if (!element || !element->font)
            continue;
        int length = element->text.getLength();
        double s = double(element->size) / 1024.0;
        double y = element->y;
        // A glyph shows when its box at its pen meets the window.
        auto shows = [&](GlyphWalk const& walk) {
            FGShape const* outline = walk.glyph ? walk.glyph->outline : nullptr;
            if (!outline || outline->edges.count == 0)
                return false;
            FGRect const& b = outline->bounds;
            Span bx = times(s, Span{double(b.xmin), double(b.xmax)});
            Span by = times(s, Span{double(b.ymin), double(b.ymax)});
            double p = double(walk.pen);
            return y + by.hi >= ymin && y + by.lo <= ymax && p + bx.hi >= xmin && p + bx.lo <= xmax;
        };
        int first = -1;
        int last = -1;
        int64_t firstPen = 0;
        for (GlyphWalk walk(*element); walk.next();) {
            if (!shows(walk))
                continue;
            if (first < 0) {
                first = walk.index;
                firstPen = walk.pen;
            }
            last = walk.index;
        }
        // An element none of whose glyphs can show keeps its first
        // character: a text that showed nothing still stands in the movie,
        // whose depths the chart counts before it is built.
        if (first < 0) {
            if (length > 1) {
                element->text = element->text.substring(0, 1);
                updateElementBounds(element);
            }
            continue;
        }
        // The kept glyphs start after the first character only where their
        // pen fits the element's 32 bits.
        if (firstPen < INT_MIN || firstPen > INT_MAX) {
            first = 0;
            firstPen = element->x;
        }

        // Between the first and the last glyph that show, a character that
        // leaves the pen where it is goes when it draws nothing there, or
        // draws a glyph already kept at that pen: the glyphs after it stay
        // where they were.
        kept.count = 0;
        if (stacks)
            stack.begin();
        bool dropped = false;
        bool complete = true;
        for (GlyphWalk walk(*element); walk.next() && complete;) {
            if (walk.index > last)
                break;
            if (walk.index < first)
                continue;
            uint32_t code = uint32_t(walk.code) & 0xFFFFu;
            bool goes = false;
            if (walk.advance == 0) {
                if (!shows(walk)) {
                    goes = walk.index != first;
                } else if (stacks) {
                    goes = stack.holds(walk.pen, code);
                    if (!goes)
                        stack.keep(code);
                }
            }
            if (goes) {
                dropped = true;
                continue;
            }
            complete = kept.append(walk.code);
        }
        if (!complete)
            dropped = false;

        if (dropped) {
            ZBStringW text;
            text.append(kept.data, kept.count);
            if (text.getLength() != kept.count)
                dropped = false;
            else
                element->text = text;
        }
        if (!dropped && (first > 0 || last < length - 1))
            element->text = element->text.substring(first, last - first + 1);
        else if (!dropped)
            continue;
        element->x = int32_t(firstPen);
        updateElementBounds(element);
    }
}

void FGScene::cutTexts()
{
    if (!root)
        return;
    ZBTArray<Visit> stack;
    ZBTArray<Place> shown;
    Reach stageReach = {1.0, 0.0, 0.0, 1.0, {0.0, 0.0}, {0.0, 0.0}, true};
    if (!stack.append(Visit{root, stageReach}))
        return;
    auto show = [&](FGText* text, Reach const& reach) {
        Place item;
        item.text = text;
        Reach full = reach.bounded ? compose(reach, text->matrix) : kUnbounded;
        item.bounded = windowOf(full, width, height, item.window);
        return shown.append(item);
    };
    bool complete = true;
    while (stack.count > 0 && complete) {
        Visit visit = stack.data[--stack.count];
        FGNode* node = visit.node;
        Reach reach = reachOf(visit.parent, *node);
        FGChar* content = node->content;
        if (content && content->kind == FGChar::kText) {
            complete = show(static_cast<FGText*>(content), reach);
        } else if (content && content->kind == FGChar::kButton) {
            FGButton* button = static_cast<FGButton*>(content);
            for (int i = 0; i < button->records.count && complete; ++i) {
                FGButton::Record const* record = button->records.data[i];
                if (record && record->character && record->character->kind == FGChar::kText)
                    complete = show(static_cast<FGText*>(record->character),
                                    reach.bounded ? compose(reach, record->matrix) : kUnbounded);
            }
        }
        for (int i = node->children.count - 1; i >= 0 && complete; --i) {
            if (node->children.data[i])
                complete = stack.append(Visit{node->children.data[i], reach});
        }
    }
    // Without memory to see every place a text is shown at, no text is
    // cut: one left out could show what its cut would lose.
    if (!complete)
        return;

    // The places of one text side by side: its windows united, or none.
    std::sort(shown.data, shown.data + shown.count,
              [](Place const& p, Place const& q) { return std::less<FGText*>()(p.text, q.text); });
    for (int i = 0; i < shown.count;) {
        int j = i;
        bool bounded = true;
        Span u{shown.data[i].window[0], shown.data[i].window[1]};
        Span v{shown.data[i].window[2], shown.data[i].window[3]};
        for (; j < shown.count && shown.data[j].text == shown.data[i].text; ++j) {
            Place const& item = shown.data[j];
            bounded = bounded && item.bounded;
            u.include(item.window[0]);
            u.include(item.window[1]);
            v.include(item.window[2]);
            v.include(item.window[3]);
        }
        if (bounded)
            shown.data[i].text->keepWithin(u.lo, u.hi, v.lo, v.hi);
        i = j;
    }
}
