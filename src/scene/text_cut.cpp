// Texts cut to what the stage can show.
//
// A title or an axis title of a few megabytes is laid out on one line that
// runs millions of twips past the chart's edge; every output used to write
// or rasterise each of its glyphs. FGScene::cutTexts finds, for each text,
// the window of its own coordinates that can reach the stage, and
// FGText::keepWithin drops the glyphs wholly outside that window, so every
// output reads the same smaller scene.
//
// Where a glyph is drawn depends on the output: the movie, the pictures and
// the boxes advance the pen by whole twips (FGText::wholeAdvance), the SVG
// and PDF exporters in single precision (FGText::floatAdvance). The two
// drift apart by up to a twip a glyph, so a glyph counts as showing when
// its box meets the window at either place, and a cut element keeps both
// pens of its first glyph (x and leadPen): the glyphs kept stay exactly
// where each output drew them before. Along a text
// of a million glyphs the two places lie thousands of glyphs apart: the
// glyphs that show in one kind of output and those that show in the other
// are then kept as two elements, each drawn by the kind that shows it
// (FGText::Element::drawnBy), and the glyphs between them, which show in
// neither, go.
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
// the outputs compute in single precision.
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

// The glyphs of an element that meet the window where one kind of output
// draws them: the first and the last, the pens at the first, and the
// outputs that draw a piece of those glyphs alone.
struct Run {
    FGText::DrawnBy by = FGText::kEveryOutput;
    int first = -1;
    int last = -1;
    int64_t pen = 0;       // where the outputs advancing by whole twips draw the first
    float floatPen = 0.0f; // where those advancing in single precision draw it

    void add(int i, int64_t atPen, float atFloatPen)
    {
        if (first < 0) {
            first = i;
            pen = atPen;
            floatPen = atFloatPen;
        }
        last = i;
    }
};

// An element of the same look as from with the glyphs of its text from
// first to last, the first drawn at the pens; null when memory runs out.
FGText::Element* pieceOf(FGText::Element const& from, Run const& run)
{
    FGText::Element* piece = new FGText::Element();
    if (!piece)
        return nullptr;
    piece->x = int32_t(run.pen);
    piece->y = from.y;
    piece->font = from.font;
    piece->font->addRef();
    piece->size = from.size;
    for (int k = 0; k < 4; ++k)
        piece->color[k] = from.color[k];
    piece->text = from.text.substring(run.first, run.last - run.first + 1);
    piece->leadPen = run.floatPen;
    piece->leadCut = true;
    piece->drawnBy = run.by;
    return piece;
}

} // namespace

void FGText::keepWithin(double xmin, double xmax, double ymin, double ymax)
{
    for (int e = 0; e < elements.count; ++e) {
        Element* element = elements.data[e];
        if (!element || !element->font)
            continue;
        FGFont const* font = element->font;
        wchar_t const* chars = element->text.getChars();
        int length = element->text.getLength();
        int32_t size = element->size;
        double s = double(size) / 1024.0;
        double y = element->y;
        int64_t pen = element->x;
        float floatPen = element->floatPen();
        Run whole;           // where the movie, the pictures and the boxes draw the glyphs
        Run single;          // where the SVG and PDF documents draw them
        whole.by = kWholeTwipOutputs;
        single.by = kDocuments;
        // A piece cut before is looked at where its outputs draw it.
        bool const inWhole = element->inWholeTwips();
        bool const inSingle = element->inDocuments();
        bool unfixed = false; // a glyph record without an outline was met
        // A box [x0, x1] x [y0, y1] about the pen p meets the window.
        auto meets = [&](double p, double x0, double x1, double y0, double y1) {
            return y + y1 >= ymin && y + y0 <= ymax && p + x1 >= xmin && p + x0 <= xmax;
        };
        for (int i = 0; i < length; ++i) {
            FGFont::Glyph const* glyph = font->findGlyph(int(uint32_t(chars[i]) & 0xFFFFu));
            if (!glyph) {
                // Drawn by nothing but the movie, which puts its font's
                // first glyph at the pen: kept when near the window.
                double em = 2.0 * std::fabs(double(size));
                if (inWhole && meets(double(pen), -em, em, -em, em))
                    whole.add(i, pen, floatPen);
                continue;
            }
            if (!glyph->outline) {
                unfixed = true;
                break;
            }
            if (glyph->outline->edges.count > 0) {
                FGRect const& b = glyph->outline->bounds;
                Span bx = times(s, Span{double(b.xmin), double(b.xmax)});
                Span by = times(s, Span{double(b.ymin), double(b.ymax)});
                if (inWhole && meets(double(pen), bx.lo, bx.hi, by.lo, by.hi))
                    whole.add(i, pen, floatPen);
                if (inSingle && meets(double(floatPen), bx.lo, bx.hi, by.lo, by.hi))
                    single.add(i, pen, floatPen);
            }
            pen += wholeAdvance(glyph->advance, size);
            floatPen += floatAdvance(glyph->advance, size);
        }
        // A glyph record without an outline (its face did not open) is
        // drawn by no output, but the outputs move their pens over it
        // differently: such an element stays as it is.
        if (unfixed)
            continue;
        // An element none of whose glyphs can show keeps its first: a
        // text that showed nothing still stands in the movie, whose depths
        // the chart counts before it is built.
        if (whole.first < 0 && single.first < 0) {
            if (length > 1) {
                element->text = element->text.substring(0, 1);
                updateElementBounds(element);
            }
            continue;
        }

        // The pieces kept, in the order of the text: one, or two where the
        // glyphs the two kinds of output show lie apart (a long text at a
        // small size, where the pens drift apart by up to a twip a glyph).
        // A piece of glyphs that one kind of output shows alone is drawn by
        // that kind alone: the other would draw them off the stage, and
        // the movie could not state where two runs a million twips apart
        // start. Glyphs that both show, or that are joined to such, are
        // drawn by the outputs that drew the element.
        Run a = whole;
        Run b = single;
        if (a.first < 0 || (b.first >= 0 && b.first < a.first))
            std::swap(a, b);
        auto join = [&]() {
            a.last = std::max(a.last, b.last);
            a.by = element->drawnBy;
            b = Run();
        };
        if (b.first >= 0 && b.first <= a.last + 1)
            join();
        // A piece starts after the first glyph only where its pen in whole
        // twips fits the element's 32 bits.
        auto pinned = [&](Run const& r) { return r.first == 0 || (r.pen >= INT_MIN && r.pen <= INT_MAX); };
        if (b.first >= 0 && !pinned(b))
            join();
        if (!pinned(a)) {
            a.first = 0;
            a.pen = element->x;
            a.floatPen = element->floatPen();
        }
        if (b.first >= 0) {
            Element* piece = pieceOf(*element, b);
            if (piece && elements.append(piece)) {
                for (int k = elements.count - 1; k > e + 1; --k)
                    elements.data[k] = elements.data[k - 1];
                elements.data[e + 1] = piece;
                updateElementBounds(piece);
            } else {
                delete piece;
                join();
            }
        }
        if (a.first > 0 || a.last < length - 1) {
            element->text = element->text.substring(a.first, a.last - a.first + 1);
            if (a.first > 0) {
                element->x = int32_t(a.pen);
                element->leadPen = a.floatPen;
                element->leadCut = true;
            }
            updateElementBounds(element);
        }
        if (element->drawnBy != a.by) {
            element->drawnBy = a.by;
            boundsDirty = true;
        }
        if (b.first >= 0)
            ++e;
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
