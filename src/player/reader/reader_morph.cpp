// ZFReader: the morph shapes (DefineMorphShape).
#include "player/reader/reader.h"

#include "player/model/dictionary.h"
#include "player/model/morph.h"
#include "player/model/shape.h"

#include <cstring>
#include <utility>

namespace {

// Gives the table count fresh entries in place of the ones it had (the
// table itself stays where the shape holds it). False when memory runs out.
bool giveEntries(ZFFillStyleArray* table, int count)
{
    ZFFillStyleArray* fresh = ZFFillStyleArray::create(count);
    if (!fresh)
        return false;
    std::swap(table->count, fresh->count);
    std::swap(table->entries, fresh->entries);
    ZFFillStyleArray::destroy(fresh);
    return true;
}

bool giveEntries(ZFLineStyleArray* table, int count)
{
    ZFLineStyleArray* fresh = ZFLineStyleArray::create(count);
    if (!fresh)
        return false;
    std::swap(table->count, fresh->count);
    std::swap(table->entries, fresh->entries);
    ZFLineStyleArray::destroy(fresh);
    return true;
}

// Appends an empty table to the shape; false when memory runs out.
template <class Table>
bool appendTable(ZFTArray<Table*>& tables)
{
    Table* table = Table::create(0);
    if (!table)
        return false;
    if (!tables.append(table)) {
        Table::destroy(table);
        return false;
    }
    return true;
}

bool sameMatrix(ZFMatrix const& a, ZFMatrix const& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// The entry of `to` at the position p has in `from`; null for null.
template <class Entry, class Table>
Entry* atSamePosition(Entry const* p, Table const* from, Table* to)
{
    if (!p || !from || !to)
        return nullptr;
    ptrdiff_t i = p - from->entries;
    return i >= 0 && i < to->count ? to->entries + i : nullptr;
}

// The midpoint of a straight edge's ends, rounding toward zero.
void setMidpoint(ZFShapeEdge& e)
{
    e.cx = int32_t((int64_t(e.x0) + e.x1) / 2);
    e.cy = int32_t((int64_t(e.y0) + e.y1) / 2);
}

} // namespace

// ---------------------------------------------------------------------------
// Morph styles
// ---------------------------------------------------------------------------

bool ZFReader::readMorphFillStyles(ZFFillStyleArray* start, ZFFillStyleArray* end, uint8_t* differ)
{
    *differ = 0;
    int count = readStyleCount(true);
    if (overrun)
        return false;
    // Every pair takes at least its type byte.
    if (size_t(count) > bytesLeft()) {
        overrun = true;
        return false;
    }
    if (!giveEntries(start, count) || !giveEntries(end, count))
        return false;
    for (int i = 0; i < count && !overrun; ++i) {
        ZFFillStyle& s = start->entries[i];
        ZFFillStyle& e = end->entries[i];
        uint8_t type = readU8();
        s.type = e.type = type;
        switch (type) {
        case ZFFillStyle::kSolid: {
            uint8_t c[8];
            for (int k = 0; k < 8; ++k)
                c[k] = readU8();
            s.color = zfColor(c[2], c[1], c[0], c[3]);
            e.color = zfColor(c[6], c[5], c[4], c[7]);
            if (s.color != e.color)
                *differ = 1;
            break;
        }
        case ZFFillStyle::kLinearGradient:
        case ZFFillStyle::kRadialGradient: {
            s.matrix = readMatrix();
            e.matrix = readMatrix();
            if (!sameMatrix(s.matrix, e.matrix))
                *differ = 1;
            int n = readU8();
            uint8_t stops = uint8_t(n < kZFMaxGradientStops ? n : kZFMaxGradientStops);
            s.gradient.count = e.gradient.count = stops;
            uint8_t opaque = 1;
            // Records past the eighth all land in the last slot.
            for (int k = 0; k < n && !overrun; ++k) {
                int slot = k < kZFMaxGradientStops - 1 ? k : kZFMaxGradientStops - 1;
                uint8_t c[10];
                for (int j = 0; j < 10; ++j)
                    c[j] = readU8();
                s.gradient.ratios[slot] = c[0];
                s.gradient.colors[slot] = zfColor(c[3], c[2], c[1], c[4]);
                e.gradient.ratios[slot] = c[5];
                e.gradient.colors[slot] = zfColor(c[8], c[7], c[6], c[9]);
                if (c[0] != c[5] || s.gradient.colors[slot] != e.gradient.colors[slot])
                    *differ = 1;
                if (c[4] != 255 || c[9] != 255)
                    opaque = 0;
            }
            s.gradient.opaque = e.gradient.opaque = opaque;
            break;
        }
        case ZFFillStyle::kRepeatingBitmap:
        case ZFFillStyle::kClippedBitmap:
            s.bitmapId = e.bitmapId = readU16();
            s.matrix = readMatrix();
            e.matrix = readMatrix();
            if (!sameMatrix(s.matrix, e.matrix))
                *differ = 1;
            break;
        default:
            // Only the type: nothing more is read for it.
            break;
        }
    }
    return !overrun;
}

bool ZFReader::readMorphLineStyles(ZFLineStyleArray* start, ZFLineStyleArray* end, uint8_t* differ)
{
    *differ = 0;
    int count = readStyleCount(true);
    if (overrun)
        return false;
    // Two widths and two colours with alpha: 12 bytes a pair.
    if (size_t(count) > bytesLeft() / 12) {
        overrun = true;
        return false;
    }
    if (!giveEntries(start, count) || !giveEntries(end, count))
        return false;
    for (int i = 0; i < count; ++i) {
        ZFLineStyle& s = start->entries[i];
        ZFLineStyle& e = end->entries[i];
        s.width = readU16();
        e.width = readU16();
        uint8_t c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = readU8();
        s.color = zfColor(c[2], c[1], c[0], c[3]);
        e.color = zfColor(c[6], c[5], c[4], c[7]);
        if (s.width != e.width || s.color != e.color)
            *differ = 1;
    }
    return !overrun;
}

// ---------------------------------------------------------------------------
// DefineMorphShape
// ---------------------------------------------------------------------------

bool ZFReader::readMorphShape()
{
    uint16_t id = readU16();
    if (overrun)
        return false;
    ZFMorph* morph = new ZFMorph(id);
    if (!morph)
        return false;
    morph->startShape = new ZFShape(0);
    morph->endShape = new ZFShape(0);
    morph->current = new ZFShape(0);
    ZFShape* start = morph->startShape;
    ZFShape* end = morph->endShape;
    ZFShape* current = morph->current;
    bool ok = start && end && current;
    if (ok) {
        ZFRect a = readRect();
        ZFRect b = readRect();
        start->bounds = {float(a.xMin), float(a.xMax), float(a.yMin), float(a.yMax)};
        end->bounds = {float(b.xMin), float(b.xMax), float(b.yMin), float(b.yMax)};
        start->empty = end->empty = 0;
        // The offset of the end edges, not needed: they follow the start's.
        readU32();
        ok = !overrun && appendTable(start->fillStyles) && appendTable(end->fillStyles)
             && appendTable(current->fillStyles) && appendTable(start->lineStyles) && appendTable(end->lineStyles)
             && appendTable(current->lineStyles);
    }
    ok = ok && readMorphFillStyles(start->fillStyles.data[0], end->fillStyles.data[0], &morph->fillsDiffer)
         && readMorphLineStyles(start->lineStyles.data[0], end->lineStyles.data[0], &morph->linesDiffer);
    ok = ok && readShapeBody(start, false, true, true) && readShapeBody(end, false, true, true);
    if (ok) {
        start->linkEdges();
        end->linkEdges();
        ok = start->finishShape();
    }
    // Styles in the records would have made tables of their own.
    ok = ok && start->edges.count == end->edges.count && start->fillStyles.count == 1
         && end->fillStyles.count == 1 && start->lineStyles.count == 1 && end->lineStyles.count == 1;
    // The start edges keep their fills on the sides their records give, as
    // in a plain shape: the movie writer writes a morph's edges with the
    // same fill sides as a shape's, and stored movies rely on that.
    if (ok)
        ok = start->resolveTextures(dictionary->textures) && end->resolveTextures(dictionary->textures);
    if (ok) {
        ZFFillStyleArray* startFills = start->fillStyles.data[0];
        ZFLineStyleArray* startLines = start->lineStyles.data[0];
        ok = current->edges.reset(start->edges.count) && giveEntries(current->fillStyles.data[0], startFills->count)
             && giveEntries(current->lineStyles.data[0], startLines->count);
        if (ok) {
            current->copyFillStyles(*start);
            if (!morph->linesDiffer)
                current->copyLineStyles(*start);
        }
    }
    if (ok) {
        ZFFillStyleArray const* startFills = start->fillStyles.data[0];
        ZFLineStyleArray const* startLines = start->lineStyles.data[0];
        ZFFillStyleArray* endFills = end->fillStyles.data[0];
        ZFLineStyleArray* endLines = end->lineStyles.data[0];
        morph->edgesDiffer = 0;
        for (int j = 0; j < start->edges.count; ++j) {
            ZFShapeEdge& s = start->edges.data[j];
            ZFShapeEdge& t = end->edges.data[j];
            if (s.straight)
                setMidpoint(s);
            if (t.straight)
                setMidpoint(t);
            bool differ;
            if (s.straight != t.straight)
                differ = true;
            else
                differ = s.x0 != t.x0 || s.y0 != t.y0 || s.x1 != t.x1 || s.y1 != t.y1
                         || (!s.straight && (s.cx != t.cx || s.cy != t.cy));
            if (differ)
                morph->edgesDiffer = 1;
            t.fill0 = atSamePosition(s.fill0, startFills, endFills);
            t.fill1 = atSamePosition(s.fill1, startFills, endFills);
            t.line = atSamePosition(s.line, startLines, endLines);
            // End edges are written with moves only, never with the record
            // that parts the outlines; they begin an outline where their
            // start edges do, so that the end state is drawn outline by
            // outline (each over the ones before) as the start and every
            // blend are, and as the plain shape of the same edges is.
            t.startsOutline = s.startsOutline;
        }
        ok = current->copyEdges(*start) && dictionary->add(morph);
    }
    if (!ok) {
        delete morph;
        return false;
    }
    return true;
}
