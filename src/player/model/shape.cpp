/*
 * Builds, copies and tears down the style tables and edge list of a shape. Edges point straight
 * into their own shape's tables, so copying edges translates each style pointer to the same slot
 * of the destination's first table. That table must therefore exist before copyEdges runs, while
 * the style copies overwrite entries in place and can come before or after it. Fill entries hold
 * counted texture references, which copy and destroy keep balanced.
 */
#include "player/model/shape.h"

#include "base/checked_size.h"
#include "base/zbx.h"

#include <cstring>

void ZFFillStyle::copy(ZFFillStyle const& source)
{
    ZFGradTex* previous = gradient.texture;
    // The new reference is taken before the old one is dropped. When both entries share a texture,
    // or source is this entry, a count of 1 goes to 2 and back to 1 instead of touching 0 and
    // losing the texture in use.
    if (source.gradient.texture)
        source.gradient.texture->addRef();
    // Plain assignment copies the texture pointer without counting it; the addRef above accounts
    // for it.
    if (this != &source)
        *this = source;
    if (previous)
        previous->unref();
}

ZFFillStyleArray* ZFFillStyleArray::create(int count)
{
    if (count < 0)
        count = 0;
    size_t bytes;
    // The size is checked before anything is allocated, so a count too large for it leaves nothing
    // to undo.
    if (!zbBlockSize(count, sizeof(ZFFillStyle), 0, &bytes))
        return nullptr;
    ZFFillStyleArray* table = static_cast<ZFFillStyleArray*>(zbx_malloc_hook(sizeof(ZFFillStyleArray)));
    if (!table)
        return nullptr;
    table->count = count;
    table->entries = nullptr;
    if (count > 0) {
        table->entries = static_cast<ZFFillStyle*>(zbx_malloc_hook(bytes));
        if (!table->entries) {
            zbx_free_hook(table);
            return nullptr;
        }
        // Zeroed entries have null texture pointers, which destroy and copy rely on to tell that
        // there is nothing to release.
        memset(static_cast<void*>(table->entries), 0, bytes);
        for (int i = 0; i < count; ++i)
            table->entries[i].gradient.opaque = 1;
    }
    return table;
}

void ZFFillStyleArray::destroy(ZFFillStyleArray* table)
{
    if (!table)
        return;
    // Requires count to match the entries really allocated; a table of 0 entries skips the loop
    // and has a null entries pointer.
    for (int i = table->count; i-- > 0;) {
        ZFGradTex* t = table->entries[i].gradient.texture;
        table->entries[i].gradient.texture = nullptr;
        if (t)
            t->unref();
    }
    if (table->entries)
        zbx_free_hook(table->entries);
    zbx_free_hook(table);
}

ZFLineStyleArray* ZFLineStyleArray::create(int count)
{
    if (count < 0)
        count = 0;
    size_t bytes;
    if (!zbBlockSize(count, sizeof(ZFLineStyle), 0, &bytes))
        return nullptr;
    ZFLineStyleArray* table = static_cast<ZFLineStyleArray*>(zbx_malloc_hook(sizeof(ZFLineStyleArray)));
    if (!table)
        return nullptr;
    table->count = count;
    table->entries = nullptr;
    if (count > 0) {
        table->entries = static_cast<ZFLineStyle*>(zbx_malloc_hook(bytes));
        if (!table->entries) {
            zbx_free_hook(table);
            return nullptr;
        }
        memset(static_cast<void*>(table->entries), 0, bytes);
    }
    return table;
}

void ZFLineStyleArray::destroy(ZFLineStyleArray* table)
{
    if (!table)
        return;
    if (table->entries)
        zbx_free_hook(table->entries);
    zbx_free_hook(table);
}

ZFShape::ZFShape(uint16_t id_) : ZFChar(kShape, id_), empty(0), firstEdge(nullptr), edgeCount(0)
{
    bounds.xMin = bounds.xMax = bounds.yMin = bounds.yMax = 0.0f;
}

ZFShape::~ZFShape()
{
    // Destroying the tables leaves the edges' style pointers dangling, so nothing may follow an
    // edge of this shape from here on.
    for (int i = 0; i < fillStyles.count; ++i)
        ZFFillStyleArray::destroy(fillStyles.data[i]);
    for (int i = 0; i < lineStyles.count; ++i)
        ZFLineStyleArray::destroy(lineStyles.data[i]);
}

bool ZFShape::resolveTextures(ZFGradTexList* list)
{
    for (int t = 0; t < fillStyles.count; ++t) {
        ZFFillStyleArray* table = fillStyles.data[t];
        if (!table)
            continue;
        for (int i = 0; i < table->count; ++i) {
            ZFFillStyle& fill = table->entries[i];
            if (fill.type != ZFFillStyle::kLinearGradient && fill.type != ZFFillStyle::kRadialGradient)
                continue;
            // A failure stops at once, and fills handled earlier keep the textures they were
            // given.
            if (!zfAttachGradTex(&fill.gradient, list, fill.type == ZFFillStyle::kLinearGradient))
                return false;
        }
    }
    return true;
}

namespace {

// The entry of `to` at the position that p has in `from`, or null when p is
// null, lies outside `from` or the position is beyond `to`. Positions are
// found by address arithmetic on integers, as p may point into any table.
template <class Entry, class Table>
Entry* samePosition(Entry const* p, Table const* from, Table* to)
{
    if (!p || !from || !to || !from->entries)
        return nullptr;
    uintptr_t base = reinterpret_cast<uintptr_t>(from->entries);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    // An address below the table would wrap round in the subtraction, and one that is not a whole
    // number of entries from the base cannot be an entry of it.
    if (at < base || (at - base) % sizeof(Entry) != 0)
        return nullptr;
    // With 8-byte entries, a pointer 16 bytes past the base gives index 2, which needs at least 3
    // entries in both tables; otherwise the edge gets no style.
    uintptr_t index = (at - base) / sizeof(Entry);
    if (index >= uintptr_t(from->count) || index >= uintptr_t(to->count))
        return nullptr;
    return to->entries + index;
}

template <class Table>
Table* firstTable(ZFTArray<Table*> const& tables)
{
    return tables.count > 0 ? tables.data[0] : nullptr;
}

} // namespace

bool ZFShape::copyEdges(ZFShape const& other)
{
    int n = other.edges.count;
    // Resizing comes first so that a failure returns before the bounds, flag or styles of this
    // shape are altered.
    if (!edges.resize(n))
        return false;
    bounds = other.bounds;
    empty = other.empty;
    ZFFillStyleArray* fromFills = firstTable(other.fillStyles);
    ZFFillStyleArray* toFills = firstTable(fillStyles);
    ZFLineStyleArray* fromLines = firstTable(other.lineStyles);
    ZFLineStyleArray* toLines = firstTable(lineStyles);
    for (int i = 0; i < n; ++i) {
        ZFShapeEdge const& s = other.edges.data[i];
        ZFShapeEdge& d = edges.data[i];
        d.straight = s.straight;
        d.startsOutline = s.startsOutline;
        d.x0 = s.x0;
        d.y0 = s.y0;
        d.x1 = s.x1;
        d.y1 = s.y1;
        d.cx = s.cx;
        d.cy = s.cy;
        // Copying the pointer itself would tie this shape to tables the other one owns and frees.
        // A style from any table but the other's first becomes null.
        d.fill0 = samePosition(s.fill0, fromFills, toFills);
        d.fill1 = samePosition(s.fill1, fromFills, toFills);
        d.line = samePosition(s.line, fromLines, toLines);
    }
    // The resize may have moved the array, so the links, which are addresses within it, have to be
    // made again.
    linkEdges();
    return true;
}

bool ZFShape::copyFillStyles(ZFShape const& other)
{
    ZFFillStyleArray* from = firstTable(other.fillStyles);
    ZFFillStyleArray* to = firstTable(fillStyles);
    if (!from || !to)
        return true;
    // The shorter table sets the limit: with 3 entries here and 5 in the other, entries 0 to 2 are
    // copied; with the sizes swapped, the last 2 here keep their old values.
    int n = to->count < from->count ? to->count : from->count;
    for (int i = 0; i < n; ++i)
        to->entries[i].copy(from->entries[i]);
    return true;
}

bool ZFShape::copyLineStyles(ZFShape const& other)
{
    ZFLineStyleArray* from = firstTable(other.lineStyles);
    ZFLineStyleArray* to = firstTable(lineStyles);
    if (!from || !to)
        return true;
    int n = to->count < from->count ? to->count : from->count;
    // A line style holds no counted reference, so plain assignment is enough, unlike for fills.
    for (int i = 0; i < n; ++i)
        to->entries[i] = from->entries[i];
    return true;
}

void ZFShape::linkEdges()
{
    int n = edges.count;
    for (int i = 0; i < n; ++i) {
        ZFShapeEdge& e = edges.data[i];
        // The list mirrors array order and is rebuilt from scratch, so edges unlinked earlier but
        // still in the array come back. For 3 edges the links run 0, 1, 2, with null before the
        // first and after the last.
        e.prev = i > 0 ? &edges.data[i - 1] : nullptr;
        e.next = i + 1 < n ? &edges.data[i + 1] : nullptr;
    }
    firstEdge = n > 0 ? edges.data : nullptr;
    edgeCount = n;
}
