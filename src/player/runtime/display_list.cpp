/*
 * Keeps a clip's entries in a table indexed by depth and works out which area has to be redrawn.
 * entryAt grows the table and counts its slots in a total reached through slotTotal; clear and the
 * destructor give them back. Entries removed through destroyAt leave their last bounds in invalid,
 * which the next computeBounds hands out and empties. computeBounds and updateEntryBounds call
 * each other down through the lists of child clips, so one call measures a whole tree.
 * zfTextBounds works apart from the list and measures a text from its glyphs.
 */
#include "player/runtime/display_list.h"

#include "base/checked_size.h"
#include "player/model/dictionary.h"
#include "player/model/font.h"
#include "player/model/morph.h"
#include "player/model/shape.h"
#include "player/model/text.h"
#include "player/runtime/draw.h"
#include "player/runtime/movie_clip.h"

#include <cstring>

void zfAddBounds(ZFBounds& t, uint8_t& tEmpty, ZFBounds const& r, uint8_t rEmpty)
{
    // The coordinates of an empty target mean nothing and must be replaced, not merged: the zero
    // rectangle of emptyArea widened by 100..200 would give 0..200.
    if (tEmpty) {
        t = r;
        tEmpty = rEmpty;
        return;
    }
    if (rEmpty)
        return;
    if (r.xMin < t.xMin)
        t.xMin = r.xMin;
    if (r.xMax > t.xMax)
        t.xMax = r.xMax;
    if (r.yMin < t.yMin)
        t.yMin = r.yMin;
    if (r.yMax > t.yMax)
        t.yMax = r.yMax;
}

namespace {

void addArea(ZFBoundsArea* target, ZFBounds const& r, uint8_t rEmpty)
{
    zfAddBounds(target->bounds, target->empty, r, rEmpty);
}

ZFBoundsArea emptyArea()
{
    ZFBoundsArea a;
    a.bounds.xMin = a.bounds.xMax = a.bounds.yMin = a.bounds.yMax = 0.0f;
    a.empty = 1;
    return a;
}

// The bounding box of the rectangle's four corners under the matrix.
ZFBounds transformBounds(ZFBounds const& b, ZFMatrix const& m)
{
    return ZFDraw::boxUnder(b, false, m);
}

} // namespace

// ---------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------

ZFDListObject::~ZFDListObject()
{
    ZFChar* c = character;
    character = nullptr;
    if (c)
        c->unref();
    releaseInstance();
    if (name)
        zbx_free_hook(name);
    name = nullptr;
    nameLength = 0;
}

void ZFDListObject::releaseInstance()
{
    ZFMovieClip* clip = instance;
    if (!clip)
        return;
    // The entry forgets the clip before unref, which may destroy it.
    instance = nullptr;
    // A clip that leaves its list no longer knows the clip that held it: it
    // may live on (as the active button, a target, the button under the
    // pointer) after that clip is gone.
    clip->parent = nullptr;
    clip->unref();
}

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------

ZFDisplayList::~ZFDisplayList()
{
    // Unlike clear, this adds nothing to invalid, since the list itself is going away. Each slot
    // is emptied before its entry is deleted, so the table never points at a dying entry.
    for (int i = 0; i < entries.count; ++i) {
        ZFDListObject* e = entries.data[i];
        if (e) {
            entries.data[i] = nullptr;
            delete e;
        }
    }
    // The capacity has to be read before entries.clear() frees the table.
    if (slotTotal)
        *slotTotal -= entries.capacity;
    entries.clear();
}

ZFDListObject* ZFDisplayList::entryAt(int depth)
{
    if (depth < 0 || depth > 0xFFFF)
        return nullptr;
    if (depth >= entries.count) {
        // Exactly depth + 1 slots: the table has no room beyond its deepest
        // entry.
        int n = depth + 1;
        // Depth 9 on a table of 4 slots gives n = 10 and grow = 6. The total is raised only once
        // the larger block exists, so a failed growth leaves the count and the table fields
        // unchanged.
        int32_t grow = n - entries.capacity;
        if (slotTotal && grow > 0 && *slotTotal + int64_t(grow) > kZFMaxListSlots)
            return nullptr;
        size_t bytes;
        if (!zbBlockSize(n, sizeof(ZFDListObject*), 0, &bytes))
            return nullptr;
        ZFDListObject** block = static_cast<ZFDListObject**>(zbx_realloc_hook(entries.data, bytes));
        if (!block)
            return nullptr;
        // The rest of the list takes null for an empty slot, and the grown part of the block is
        // not initialised.
        for (int i = entries.count; i < n; ++i)
            block[i] = nullptr;
        if (slotTotal)
            *slotTotal += grow;
        entries.data = block;
        entries.count = entries.capacity = n;
    }
    // Growing moves only the table of pointers, so entries handed out earlier stay valid. If the
    // new entry cannot be made, the table stays grown with a null slot.
    ZFDListObject* e = entries.data[depth];
    if (!e) {
        e = new ZFDListObject(static_cast<uint16_t>(depth));
        if (!e)
            return nullptr;
        entries.data[depth] = e;
    }
    return e;
}

// The slot must be filled, which each caller checks first. The bounds are read before the delete,
// as they live in the entry.
void ZFDisplayList::destroyAt(int i)
{
    ZFDListObject* e = entries.data[i];
    entries.data[i] = nullptr;
    zfAddBounds(invalid, invalidEmpty, e->bounds, e->boundsEmpty);
    delete e;
}

bool ZFDisplayList::removeAt(int depth)
{
    if (depth < 0 || depth >= entries.count)
        return true;
    if (!entries.data[depth])
        return false;
    destroyAt(depth);
    return true;
}

bool ZFDisplayList::removeCharacterAt(ZFChar const* c, int depth)
{
    if (depth < 0 || depth >= entries.count)
        return false;
    ZFDListObject* e = entries.data[depth];
    // An entry without a character is refused first, so a null c matches nothing.
    if (!e || !e->character || e->character != c)
        return false;
    destroyAt(depth);
    return true;
}

void ZFDisplayList::clear()
{
    for (int i = 0; i < entries.count; ++i) {
        if (entries.data[i])
            destroyAt(i);
    }
    if (slotTotal)
        *slotTotal -= entries.capacity;
    entries.clear();
}

// The lowest depth wins when names repeat. A length of 0 matches the first entry whose nameLength
// is 0, even one with a null name.
ZFDListObject* ZFDisplayList::findByName(char const* name, int32_t length) const
{
    for (int i = 0; i < entries.count; ++i) {
        ZFDListObject* e = entries.data[i];
        if (e && e->nameLength == length && (length == 0 || (e->name && memcmp(e->name, name, size_t(length)) == 0)))
            return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

ZFBoundsArea ZFDisplayList::computeBounds(ZFBoundsArea* outInvalid)
{
    // Handing out invalid and emptying it here reports each removed area once.
    outInvalid->bounds = invalid;
    outInvalid->empty = invalidEmpty;
    invalidEmpty = 1;
    ZFBoundsArea total = emptyArea();
    for (int i = 0; i < entries.count; ++i) {
        ZFDListObject* e = entries.data[i];
        if (!e)
            continue;
        if (e->character) {
            ZFBoundsArea yielded = emptyArea();
            updateEntryBounds(e, &yielded);
            addArea(outInvalid, yielded.bounds, yielded.empty);
        }
        addArea(&total, e->bounds, e->boundsEmpty);
    }
    return total;
}

void ZFDisplayList::updateEntryBounds(ZFDListObject* e, ZFBoundsArea* yielded)
{
    ZFChar* c = e->character;
    if (!c)
        return;
    switch (c->kind) {
    case ZFChar::kShape:
    case ZFChar::kMorph:
    case ZFChar::kText: {
        if (!e->changed)
            return;
        ZFBounds b;
        uint8_t empty;
        if (c->kind == ZFChar::kShape) {
            b = static_cast<ZFShape*>(c)->bounds;
            empty = static_cast<ZFShape*>(c)->empty;
        } else if (c->kind == ZFChar::kMorph) {
            ZFShape const* current = static_cast<ZFMorph*>(c)->current;
            // The entry stays marked as changed, so a later measure tries again.
            if (!current)
                return;
            b = current->bounds;
            empty = current->empty;
        } else {
            b = static_cast<ZFText*>(c)->bounds;
            empty = static_cast<ZFText*>(c)->empty;
        }
        // Both the old and the new area are yielded: a shape moved from x 0..100 to 300..400
        // yields 0..400, so its former place is redrawn too.
        addArea(yielded, e->bounds, e->boundsEmpty);
        e->bounds = empty ? b : transformBounds(b, e->matrix);
        e->boundsEmpty = empty ? 1 : 0;
        addArea(yielded, e->bounds, e->boundsEmpty);
        e->changed = 0;
        return;
    }
    case ZFChar::kButton:
    case ZFChar::kSprite: {
        // An entry whose clip could not be made measures nothing.
        ZFMovieClip* clip = e->instance;
        if (!clip || !clip->displayList)
            return;
        // The child list is measured even when this entry is unchanged, because something inside
        // the clip may have moved.
        ZFBoundsArea childInvalid;
        ZFBoundsArea childTotal = clip->displayList->computeBounds(&childInvalid);
        ZFBounds old = e->bounds;
        uint8_t oldEmpty = e->boundsEmpty;
        e->bounds = childTotal.empty ? childTotal.bounds : transformBounds(childTotal.bounds, e->matrix);
        e->boundsEmpty = childTotal.empty;
        // A changed entry yields its whole old and new area. Otherwise only the child's invalid
        // part counts, brought into this list's space: under a matrix that just moves x by 500,
        // 0..100 becomes 500..600.
        if (e->changed) {
            addArea(yielded, old, oldEmpty);
            addArea(yielded, e->bounds, e->boundsEmpty);
            e->changed = 0;
        } else if (!childInvalid.empty) {
            addArea(yielded, transformBounds(childInvalid.bounds, e->matrix), 0);
        }
        return;
    }
    default:
        return;
    }
}

ZFBoundsArea zfTextBounds(ZFDictionary const* dictionary, ZFText const* text)
{
    ZFBoundsArea area = emptyArea();
    if (!text)
        return area;
    // Font, scale and pen position carry over from one style to the next; a style replaces only
    // what its flags name.
    ZFFont const* font = nullptr;
    float scale = 1.0f;
    // The pen position is summed wider than the 32-bit advances it adds.
    int64_t x = 0;
    int64_t y = 0;
    for (int s = 0; s < text->styles.count; ++s) {
        ZFTextRecord1 const& style = text->styles.data[s];
        if (style.flags & ZFTextRecord1::kHasFont) {
            // Reset first, so an id that names no font does not keep the previous one; the style's
            // glyphs are then skipped and do not move the pen.
            font = nullptr;
            if (dictionary && style.fontId < dictionary->chars.count) {
                ZFChar const* ch = dictionary->chars.data[style.fontId];
                if (ch && ch->kind == ZFChar::kFont)
                    font = static_cast<ZFFont const*>(ch);
            }
            // Measured against 1000 units to the em, where drawing uses 1024.
            scale = static_cast<float>(style.height) / 1000.0f;
        }
        if (style.flags & ZFTextRecord1::kHasXOffset)
            x = style.xOffset;
        if (style.flags & ZFTextRecord1::kHasYOffset)
            y = style.yOffset;
        if (!font)
            continue;
        // The end is summed in 64 bits and taken from the unclamped start: firstRun -2 with
        // runCount 5 ends at 3 and reads runs 0 to 2.
        int64_t runEnd = int64_t(style.firstRun) + style.runCount;
        for (int64_t r = style.firstRun < 0 ? 0 : style.firstRun; r < runEnd && r < text->runs.count; ++r) {
            ZFTextRecord0 const& run = text->runs.data[r];
            int64_t glyphEnd = int64_t(run.firstGlyph) + run.glyphCount;
            for (int64_t g = run.firstGlyph < 0 ? 0 : run.firstGlyph; g < glyphEnd && g < text->glyphEntries.count;
                 ++g) {
                ZFTextGlyphEntry const& glyph = text->glyphEntries.data[g];
                ZFShape const* shape =
                    glyph.glyphIndex < font->glyphShapes.count ? font->glyphShapes.data[glyph.glyphIndex] : nullptr;
                // A missing or empty shape adds no area, but its advance below still moves the
                // pen. With height 240 the scale is 0.24, so an xMax of 500 at pen 100 becomes
                // 220.
                if (shape && !shape->empty) {
                    float px = static_cast<float>(x);
                    float py = static_cast<float>(y);
                    ZFBounds b;
                    b.xMin = shape->bounds.xMin * scale + px;
                    b.xMax = shape->bounds.xMax * scale + px;
                    b.yMin = shape->bounds.yMin * scale + py;
                    b.yMax = shape->bounds.yMax * scale + py;
                    addArea(&area, b, 0);
                }
                x += glyph.advance;
            }
        }
    }
    // The matrix is applied once to the finished union, so under a rotation the box can be larger
    // than the glyphs need.
    if (!area.empty)
        area.bounds = transformBounds(area.bounds, text->matrix);
    return area;
}
