// The child writer of the SVG document: equal presentation attributes of
// consecutive siblings move onto a wrapper group instead of being repeated on
// every element.
#include <climits>
#include <cmath>
#include <initializer_list>

#include "export/svg/svg_document.h"
#include "io/text_out_stream.h"

namespace {

// A linear term of a shared path's transform this close to the wrapper's
// joins its run; a translation starts a run only from kTranslateStart twips
// on, and joins within kTranslateTolerance twips.
constexpr float kLinearTolerance = 1e-5f;
constexpr float kTranslateStart = 1e-4f;
constexpr float kTranslateTolerance = 0.001f;
// A transform wrapper pays off only from this many members on.
constexpr int kShortestTransformRun = 3;

// The bits a wrapper clears together when the common stroke width is 0.
constexpr unsigned kStrokeBits = SVGA_STROKE_WIDTH | SVGA_STROKE_COLOR | SVGA_STROKE_OPACITY;

// Only these paths take part in transform runs. The kind is tested before the cast, and a path
// without an outline counts as not shared.
bool isSharedPath(ZSVGElement const* e)
{
    if (e->kind != ZSVGElement::kPath)
        return false;
    ZSVGPathData const* data = static_cast<ZSVGPath const*>(e)->shape;
    return data && data->useCount > 1;
}

// Looks at a, b, c and d only; the translation is judged separately by the caller.
bool linearIsIdentity(FGMatrix const& m)
{
    return fabsf(m.b) < kLinearTolerance && fabsf(m.c) < kLinearTolerance && fabsf(m.a - 1.0f) < kLinearTolerance
        && fabsf(m.d - 1.0f) < kLinearTolerance;
}

bool sameLinear(FGMatrix const& m, FGMatrix const& t)
{
    return fabsf(m.a - t.a) <= kLinearTolerance && fabsf(m.b - t.b) <= kLinearTolerance
        && fabsf(m.c - t.c) <= kLinearTolerance && fabsf(m.d - t.d) <= kLinearTolerance;
}

// The size a wrapper compares and writes: the height's magnitude.
int fontSizeOf(ZSVGText const* text)
{
    int h = text->font.height;
    // INT_MIN has no positive counterpart in int, so negating it would overflow; it becomes
    // INT_MAX. Heights of -240 and 240 both give 240 and so share a run.
    return h == INT_MIN ? INT_MAX : (h < 0 ? -h : h);
}

} // namespace

// Writes the half-open range from first to end, clamped to the list, and leaves the run finding to
// writeRange. Elements of kind kRuns are first replaced by what they expand to, so that the
// expanded elements can share wrappers with their neighbours.
void ZSVGDoc::writeChildren(ZSVGGroup* group, int first, int end, FGMatrix const& context, unsigned attributes)
{
    if (!group || !textStream)
        return;
    if (first < 0)
        first = 0;
    if (end > group->children.Count())
        end = group->children.Count();
    bool stands = false;
    for (int i = first; i < end && !stands; ++i)
        stands = group->children[i]->kind == ZSVGElement::kRuns;
    if (!stands) {
        writeRange(group, first, end, context, attributes);
        return;
    }
    // The range as written, in a group of its own that lives as long as the
    // writing: the elements made for it go with it.
    ZSVGGroup written;
    bool complete = true;
    for (int i = first; i < end; ++i) {
        ZSVGElement* e = group->children[i].get();
        // expand stands before complete in the condition so that it still runs after an earlier
        // failure; the other way round, one failure would skip all later expansions.
        if (e->kind == ZSVGElement::kRuns)
            complete = e->expand(this, &written) && complete;
        else if (!written.addElement(e))
            complete = false;
    }
    // The failure is recorded, but the elements that were gathered are still written.
    if (!complete)
        setNoMemory();
    writeRange(&written, 0, written.children.Count(), context, attributes);
}

// From each position p, measures for every attribute still in the mask how far its value stays
// equal. The longest run gets a wrapper and the same members are written again inside it with
// fewer bits; an element that starts no run is printed alone. With one fill over four siblings and
// one class over the first two, the fill group encloses all four and a class group inside it
// encloses two.
void ZSVGDoc::writeRange(ZSVGGroup* group, int first, int end, FGMatrix const& context, unsigned attributes)
{
    ZBOutASCIIStream* stream = textStream;
    unsigned mask = attributes;
    auto child = [group](int i) { return group->children[i].get(); };

    int p = first;
    while (p < end) {
        ZSVGElement* z = child(p);
        int const one = p + 1;
        // An end equal to one means that the attribute has no run beyond z itself.
        int classEnd = one, widthEnd = one, colorEnd = one, opacityEnd = one, fillEnd = one;
        int fontEnd = one, sizeEnd = one, linearEnd = one, yEnd = one, xEnd = one;

        ZBStringA const& className = z->classText();
        if ((mask & SVGA_CLASS) && !className.isEmpty()) {
            int r = one;
            while (r < end && child(r)->classText() == className)
                ++r;
            classEnd = r;
        }
        if (z->hasStroke) {
            if (mask & SVGA_STROKE_WIDTH) {
                int r = one;
                while (r < end && child(r)->hasStroke && child(r)->strokeWidth == z->strokeWidth)
                    ++r;
                widthEnd = r;
            }
            ZSVGColor const& c = z->strokeColor;
            // At width 0 colour and opacity start no run.
            if (z->hasStrokeColor && z->strokeWidth > 0) {
                if (mask & SVGA_STROKE_COLOR) {
                    int r = one;
                    // Alpha is left out here because opacity has a run of its own: the same red at
                    // alpha 128 and at 255 shares one colour wrapper.
                    while (r < end && child(r)->hasStrokeColor && child(r)->strokeColor.red == c.red
                           && child(r)->strokeColor.green == c.green && child(r)->strokeColor.blue == c.blue)
                        ++r;
                    colorEnd = r;
                }
                // Full opacity is the SVG default, so alpha 255 starts no run.
                if ((mask & SVGA_STROKE_OPACITY) && c.alpha != 255) {
                    int r = one;
                    while (r < end && child(r)->hasStrokeColor && child(r)->strokeColor.alpha == c.alpha)
                        ++r;
                    opacityEnd = r;
                }
            }
        }
        if ((mask & SVGA_FILL) && z->fill) {
            int r = one;
            // Fills are compared by pointer: only elements that point to the same fill object
            // join.
            while (r < end && child(r)->fill == z->fill)
                ++r;
            fillEnd = r;
        }
        // Font and size runs pass over elements that are not texts; without
        // any text ahead the bits are dropped for the rest of the range.
        ZSVGText const* keyText = nullptr;
        if (mask & SVGA_FONT) {
            // The scan starts at p, not after it, because z itself need not be a text. For path,
            // text in font A, path, text in font B, the run ends at index 3 and takes in both
            // paths.
            int r = p;
            for (; r < end; ++r) {
                if (child(r)->kind != ZSVGElement::kText)
                    continue;
                ZSVGText const* t = static_cast<ZSVGText const*>(child(r));
                if (!keyText) {
                    if (!t->fontKey.isEmpty())
                        keyText = t;
                } else if (!(t->fontKey == keyText->fontKey)) {
                    break;
                }
            }
            if (keyText)
                fontEnd = r;
            else
                mask &= ~SVGA_FONT;
        }
        int size = 0;
        if (mask & SVGA_FONT_SIZE) {
            // A separate flag is needed because 0 is a possible size and cannot stand for "no text
            // yet".
            bool found = false;
            int r = p;
            for (; r < end; ++r) {
                if (child(r)->kind != ZSVGElement::kText)
                    continue;
                int s = fontSizeOf(static_cast<ZSVGText const*>(child(r)));
                if (!found) {
                    found = true;
                    size = s;
                } else if (s != size) {
                    break;
                }
            }
            if (found)
                sizeEnd = r;
            else
                mask &= ~SVGA_FONT_SIZE;
        }
        FGMatrix t;
        if (isSharedPath(z)) {
            // The context undoes the transforms of the wrappers already open, so t is the part of
            // z's transform that is still to be written.
            t = FGMatrix::compose(context, z->matrix);
            if ((mask & SVGA_TRANSFORM_LINEAR) && !linearIsIdentity(t)) {
                int r = one;
                while (r < end && isSharedPath(child(r))
                       && sameLinear(FGMatrix::compose(context, child(r)->matrix), t))
                    ++r;
                // The length is counted from p: with p = 4 and r = 6 there are only two members,
                // so the end falls back to 5 and no wrapper is made for them.
                linearEnd = r - p >= kShortestTransformRun ? r : one;
            }
            if ((mask & SVGA_TRANSFORM_Y) && fabsf(t.ty) >= kTranslateStart) {
                int r = one;
                while (r < end && isSharedPath(child(r))
                       && fabsf(FGMatrix::compose(context, child(r)->matrix).ty - t.ty) <= kTranslateTolerance)
                    ++r;
                yEnd = r - p >= kShortestTransformRun ? r : one;
            }
            if ((mask & SVGA_TRANSFORM_X) && fabsf(t.tx) >= kTranslateStart) {
                int r = one;
                while (r < end && isSharedPath(child(r))
                       && fabsf(FGMatrix::compose(context, child(r)->matrix).tx - t.tx) <= kTranslateTolerance)
                    ++r;
                xEnd = r - p >= kShortestTransformRun ? r : one;
            }
        }

        int runEnd = one;
        for (int r : {classEnd, widthEnd, colorEnd, opacityEnd, fillEnd, fontEnd, sizeEnd, linearEnd, yEnd, xEnd}) {
            if (r > runEnd)
                runEnd = r;
        }
        if (runEnd == one) {
            z->print(this, stream, mask, context);
            p = one;
            continue;
        }

        // The wrapper carries every attribute whose run ends with the
        // longest one; each leaves the members' mask, so wrappers nest at
        // most as deep as there are bits.
        unsigned inner = mask;
        newLine(stream);
        stream->printf("<g");
        if (classEnd == runEnd) {
            stream->printf(" class=\"%s\"", className.getChars());
            inner &= ~SVGA_CLASS;
        }
        char text[ZSVGElement::kStrokeTextSize];
        if (widthEnd == runEnd) {
            stream->write(text, z->formatStrokeWidth(text));
            // A stroke of width 0 paints nothing, so the members need neither colour nor opacity
            // once the wrapper has written the width.
            inner &= z->strokeWidth == 0 ? ~kStrokeBits : ~SVGA_STROKE_WIDTH;
        }
        if ((inner & SVGA_STROKE_COLOR) && colorEnd == runEnd && z->hasStrokeColor) {
            stream->write(text, z->formatStrokeColor(text));
            inner &= ~SVGA_STROKE_COLOR;
        }
        if ((inner & SVGA_STROKE_OPACITY) && opacityEnd == runEnd && z->hasStrokeColor) {
            stream->write(text, z->formatStrokeOpacity(text));
            inner &= ~SVGA_STROKE_OPACITY;
        }
        if (fillEnd == runEnd) {
            writeFill(stream, z->fill);
            inner &= ~SVGA_FILL;
        }
        FGMatrix innerContext = context;
        if (linearEnd == runEnd || yEnd == runEnd || xEnd == runEnd) {
            // The wrapper takes only the parts of t whose runs end here. The others are set to
            // identity or 0, because the members differ in them and must keep their own.
            FGMatrix w = t;
            if (linearEnd == runEnd) {
                inner &= ~SVGA_TRANSFORM_LINEAR;
            } else {
                w.a = w.d = 1.0f;
                w.b = w.c = 0.0f;
            }
            if (xEnd == runEnd)
                inner &= ~SVGA_TRANSFORM_X;
            else
                w.tx = 0.0f;
            if (yEnd == runEnd)
                inner &= ~SVGA_TRANSFORM_Y;
            else
                w.ty = 0.0f;
            writeTransform(stream, w);
            // The members' transforms must now be relative to the wrapper. If it carries only a
            // scale of 2, a member with scale 2 and tx 100 is left with scale 1 and tx 50.
            innerContext = FGMatrix::compose(invert(w), context);
        }
        if (fontEnd == runEnd) {
            // The font comes from keyText, since z may be an element that is not a text.
            writeFont(stream, keyText->font);
            inner &= ~SVGA_FONT;
        }
        if (sizeEnd == runEnd) {
            writeFontSize(stream, size);
            inner &= ~SVGA_FONT_SIZE;
        }
        stream->printf(">");
        ++level;
        writeRange(group, p, runEnd, innerContext, inner);
        --level;
        newLine(stream);
        stream->printf("</g>");
        // A run that overlaps the end of this one is split: with a class on 0 to 2 and a fill on 2
        // to 5, element 2 is written with its fill inside the class group, and the fill group
        // starts at 3.
        p = runEnd;
    }
}
