// FGText: elements, their boxes and the text's box.
#include "scene/text.h"

#include "base/zbx.h"

#include <climits>

namespace {

// Saturates instead of wrapping: pens are 64-bit, so a very long run can pass the 32-bit range,
// and a position of 3,000,000,000 becomes 2,147,483,647 rather than a negative edge.
int32_t clampInt(int64_t v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int32_t(v);
}

// size x q / 1024 truncated toward zero.
int64_t scaled(int size, int64_t q)
{
    // Widened before multiplying so the product cannot overflow an int. Division, unlike a shift,
    // rounds negatives toward zero: size 240 with q 511 gives 119, and with q -511 gives -119, not
    // -120.
    return int64_t(size) * q / 1024;
}


// An all-zero box marks an element that has no box yet or draws nothing; updateBounds skips it.
bool isZero(FGRect const& r)
{
    return r.xmin == 0 && r.xmax == 0 && r.ymin == 0 && r.ymax == 0;
}

} // namespace

void* FGText::Element::operator new(size_t size) noexcept
{
    // Because this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor, which addElement tests for.
    return zbx_malloc_hook(size);
}

void FGText::Element::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGText::Element::~Element()
{
    if (font)
        font->unref();
}

FGText::GlyphWalk::GlyphWalk(Element const& element)
    : index(-1), code(0), glyph(nullptr), pen(element.x), advance(0),
      m_font(element.size >= kLeastDrawnSize ? element.font : nullptr),
      m_chars(element.text.getChars()), m_length(element.text.getLength()), m_size(element.size)
{
}

bool FGText::GlyphWalk::next()
{
    // The previous character's advance is applied only now, so pen stays at the current glyph's
    // origin while the caller handles it. The call that returns false leaves pen at the end of the
    // run.
    pen += advance;
    advance = 0;
    glyph = nullptr;
    // The first test keeps index from growing past the length when next is called again after the
    // end.
    if (index >= m_length || ++index >= m_length)
        return false;
    code = m_chars[index];
    FGFont::Glyph* found = m_font ? m_font->findGlyph(int(uint32_t(code) & 0xFFFFu)) : nullptr;
    if (found && found->outline) {
        glyph = found;
        advance = scaled(m_size, found->advance);
    }
    return true;
}

FGText::FGText() : FGChar(kText), boundsDirty(true) {}

FGText::~FGText()
{
    clear();
}

bool FGText::empty() const
{
    for (int i = 0; i < elements.count; ++i) {
        if (elements.data[i] && elements.data[i]->text.getLength() > 0)
            return false;
    }
    return true;
}

void FGText::clear()
{
    zbDestroyTArray(elements);
}

int FGText::addElement(int x, int y, FGFont* font, int size, unsigned char const* color, ZBStringW const& text,
                       bool layoutNow)
{
    if (!font)
        return -1;
    Element* element = new Element();
    if (!element)
        return -1;
    element->x = x;
    element->y = y;
    element->font = font;
    // Taken before the append, so that deleting the element on failure gives back exactly this
    // reference.
    font->addRef();
    element->size = size;
    if (color) {
        for (int i = 0; i < 4; ++i)
            element->color[i] = color[i];
    }
    element->text = text;
    if (!elements.append(element)) {
        delete element;
        return -1;
    }
    // The records must exist before their outlines are loaded, and both before the layout below,
    // since GlyphWalk skips a glyph without an outline.
    font->addGlyphRecords(element->text.getChars());
    font->loadAllGlyphs();
    // Set here as well because updateElementBounds marks the text dirty only when a box changes.
    boundsDirty = true;
    if (layoutNow)
        updateElementBounds(element);
    return elements.count - 1;
}

void FGText::updateElementBounds(int index)
{
    if (index >= 0 && index < elements.count)
        updateElementBounds(elements.data[index]);
}

void FGText::updateElementBounds(Element* element)
{
    if (!element)
        return;
    FGRect box;
    bool any = false;
    int32_t size = element->size;
    for (GlyphWalk walk(*element); walk.next();) {
        FGShape const* outline = walk.glyph ? walk.glyph->outline : nullptr;
        // An outline without edges adds nothing to the box, though the walk still moves the pen by
        // its advance.
        if (!outline || outline->edges.count == 0)
            continue;
        FGRect const& b = outline->bounds;
        FGRect here(clampInt(walk.pen + scaled(size, b.xmin)), clampInt(walk.pen + scaled(size, b.xmax)),
                    clampInt(int64_t(element->y) + scaled(size, b.ymin)),
                    clampInt(int64_t(element->y) + scaled(size, b.ymax)));
        // The first box is copied, since uniting it with the initial zero box would stretch the
        // result to the origin.
        if (any)
            box.unite(here);
        else
            box = here;
        any = true;
    }
    if (!(box == element->bounds)) {
        element->bounds = box;
        boundsDirty = true;
    }
}

void FGText::updateBounds()
{
    if (!boundsDirty)
        return;
    boundsDirty = false;
    FGRect box;
    bool any = false;
    for (int i = 0; i < elements.count; ++i) {
        Element const* element = elements.data[i];
        if (!element || isZero(element->bounds))
            continue;
        if (any)
            box.unite(element->bounds);
        else
            box = element->bounds;
        any = true;
    }
    if (!any) {
        bounds = FGRect(0, 19, 0, 19);
        return;
    }
    bounds = box.transform(matrix);
}

bool FGText::getElementBounds(int index, FGMatrix const& m, FGRect& out) const
{
    out = FGRect();
    if (index < 0 || index >= elements.count || !elements.data[index])
        return false;
    Element const* element = elements.data[index];
    float s = float(element->size) / 1024.0f;
    FGMatrix outer = FGMatrix::compose(m, matrix);
    bool any = false;
    for (GlyphWalk walk(*element); walk.next();) {
        if (!walk.glyph)
            continue;
        FGRect here;
        // Scales font units to twips, then moves to the pen: at size 512, s is 0.5, so outline x
        // 100 at pen 300 lands at 350. The text's matrix and then m apply after it.
        FGMatrix place(s, s, 0.0f, 0.0f, float(walk.pen), float(element->y));
        if (walk.glyph->outline->getTransformedBounds(FGMatrix::compose(outer, place), here)) {
            if (any)
                out.unite(here);
            else
                out = here;
            any = true;
        }
    }
    return any;
}

bool FGText::getBounds(FGMatrix const& m, FGRect& out) const
{
    bool any = false;
    for (int i = 0; i < elements.count; ++i) {
        FGRect box;
        // Each element gets its own box because getElementBounds zeroes its output even when it
        // fails, which would wipe the union so far.
        if (!getElementBounds(i, m, box))
            continue;
        if (any)
            out.unite(box);
        else
            out = box;
        any = true;
    }
    return any;
}
