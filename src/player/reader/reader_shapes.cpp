// ZFReader: bit fields, the RECT, MATRIX and colour-transform records, fill
// and line style arrays, shape records and the DefineShape tags.
#include "player/reader/reader.h"

#include "player/model/dictionary.h"
#include "player/model/shape.h"

#include <cstring>

namespace {

// 1 / 65536: the 16.16 terms of a MATRIX.
constexpr float kFixedScale = 1.0f / 65536.0f;

// The pen moves by 64-bit sums held to the int32 range: a long run of
// maximal edges stays at the border instead of wrapping.
int32_t penAdd(int32_t pen, int32_t delta)
{
    // The addition is done in 64 bits so it cannot overflow before the two tests: 2147483647 + 5
    // becomes 2147483652 and is returned as 2147483647.
    int64_t sum = int64_t(pen) + delta;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return int32_t(sum);
}

// Turns a 1-based style number into a pointer into the table. Number 0, a number past the count or
// a missing table gives null, meaning no style: with three entries, 3 gives entries + 2 and 4
// gives null. The pointer is borrowed, so the table must outlive the edges that keep it.
template <class Entry, class Table>
Entry* styleAt(Table* table, uint16_t index)
{
    if (!table || index < 1 || index > table->count)
        return nullptr;
    return table->entries + (index - 1);
}

// Gives the edge block back down to the edges held (none: no block).
void shrinkEdges(ZFTArray<ZFShapeEdge>& edges)
{
    // Zero bytes are not asked of the realloc hook, since a null result could then not be told
    // from a failed shrink.
    if (edges.count == 0) {
        edges.clear();
        return;
    }
    if (edges.capacity == edges.count)
        return;
    // The block may move here, so no pointer to an edge taken earlier may be used afterwards.
    void* block = zbx_realloc_hook(edges.data, size_t(edges.count) * sizeof(ZFShapeEdge));
    // A block that cannot shrink stays as it is.
    if (block) {
        edges.data = static_cast<ZFShapeEdge*>(block);
        edges.capacity = edges.count;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Bit fields
// ---------------------------------------------------------------------------

uint32_t ZFReader::readUB(int n)
{
    // A field of width zero is legal: it reads as 0 and consumes nothing.
    if (n <= 0)
        return 0;
    if (n > 32) {
        overrun = true;
        return 0;
    }
    // Fields come most significant bit first, and bitBuffer keeps the unread bits of the last byte
    // in its low bitCount bits. With 101 held, a 2-bit read returns 10 and leaves a single 1 bit.
    if (n <= bitCount) {
        bitCount -= n;
        uint32_t v = bitBuffer >> bitCount;
        bitBuffer &= (1u << bitCount) - 1u;
        return v;
    }
    // The missing bits are rounded up to whole bytes (11 bits ask for 2) and checked in one go, so
    // the loop below can read without a test per byte. The held bits are only taken once that
    // check has passed.
    int need = n - bitCount;
    if (!have(size_t(need + 7) / 8))
        return 0;
    uint64_t v = bitBuffer;
    bitCount = 0;
    bitBuffer = 0;
    while (need > 0) {
        uint32_t byte = buffer[position++];
        if (need >= 8) {
            v = v << 8 | byte;
            need -= 8;
        } else {
            // The last byte is split: its top bits finish the value and the rest is kept for the
            // next read. With need 3 and byte 10110011, 101 is appended, and 10011 stays behind
            // with bitCount 5.
            v = v << need | byte >> (8 - need);
            bitCount = 8 - need;
            bitBuffer = byte & ((1u << bitCount) - 1u);
            need = 0;
        }
    }
    return uint32_t(v);
}

int32_t ZFReader::readSB(int n)
{
    // Sign extension fills the bits above the field when its top bit is set: the 5-bit value 11101
    // becomes 0xFFFFFFFD, which is -3. A width of 32 is left out because the value already fills
    // the type and a shift by 32 would be undefined.
    uint32_t v = readUB(n);
    if (n > 0 && n < 32 && (v >> (n - 1)) & 1u)
        v |= ~((1u << n) - 1u);
    return int32_t(v);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

ZFRect ZFReader::readRect()
{
    ZFRect r = {0, 0, 0, 0};
    uint8_t first = readU8();
    if (overrun)
        return r;
    // The first byte holds the 5-bit field width and the first 3 bits of xMin, which are handed to
    // the bit reader. For 0x7B the width is 15 and 011 is held. Overwriting the bit state also
    // drops bits left from an earlier record.
    int bits = first >> 3;
    bitCount = 3;
    bitBuffer = first & 0x07u;
    r.xMin = readSB(bits);
    r.xMax = readSB(bits);
    r.yMin = readSB(bits);
    r.yMax = readSB(bits);
    return r;
}

ZFMatrix ZFReader::readMatrix()
{
    ZFMatrix m;
    m.setIdentity();
    uint8_t first = readU8();
    if (overrun)
        return m;
    // The top bit of the first byte says whether scale terms follow; the other seven are the next
    // bits of the record. Absent scale or rotation terms keep their identity values.
    bitCount = 7;
    bitBuffer = first & 0x7Fu;
    if (first & 0x80) {
        int bits = int(readUB(5));
        m.sx = float(readSB(bits)) * kFixedScale;
        m.sy = float(readSB(bits)) * kFixedScale;
    }
    if (readUB(1)) {
        int bits = int(readUB(5));
        m.r0 = float(readSB(bits)) * kFixedScale;
        m.r1 = float(readSB(bits)) * kFixedScale;
    }
    // The translation has no flag and is not scaled by 1/65536, unlike the terms above. Its width
    // may be 0, which gives a translation of 0.
    int bits = int(readUB(5));
    m.tx = float(readSB(bits));
    m.ty = float(readSB(bits));
    return m;
}

ZFCXForm ZFReader::readCXForm(bool alpha)
{
    ZFCXForm c;
    c.setIdentity();
    uint8_t first = readU8();
    if (overrun)
        return c;
    // Two flags and a 4-bit width use six bits, so two remain for the first term. For 0x69 only
    // multipliers follow, the width is 10 and 01 is held. Widths stop at 15, so each term fits
    // int16_t.
    bitCount = 2;
    bitBuffer = first & 0x03u;
    int bits = (first >> 2) & 0x0F;
    // The file gives red, green, blue, alpha; the player's channels are
    // blue, green, red, alpha.
    static int const kChannel[4] = {2, 1, 0, 3};
    int terms = alpha ? 4 : 3;
    // Multipliers come before the add terms in the data, although their flag is the lower bit.
    // Without alpha, channel 3 keeps its identity values.
    if (first & 0x40) {
        for (int k = 0; k < terms; ++k)
            c.mul[kChannel[k]] = int16_t(readSB(bits));
    }
    if (first & 0x80) {
        for (int k = 0; k < terms; ++k)
            c.add[kChannel[k]] = int16_t(readSB(bits));
    }
    return c;
}

// ---------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------

int ZFReader::readStyleCount(bool extendedCounts)
{
    // The byte 255 announces a 16-bit count only with extendedCounts; otherwise it is the count
    // itself.
    int count = readU8();
    if (count == 0xFF && extendedCounts)
        count = readU16();
    return count;
}

ZFFillStyleArray* ZFReader::readFillStyles(bool extendedCounts, bool alpha)
{
    int count = readStyleCount(extendedCounts);
    if (overrun)
        return nullptr;
    // Every entry takes at least its type byte.
    if (size_t(count) > bytesLeft()) {
        overrun = true;
        return nullptr;
    }
    ZFFillStyleArray* table = ZFFillStyleArray::create(count);
    if (!table)
        return nullptr;
    for (int i = 0; i < count && !overrun; ++i) {
        ZFFillStyle& fill = table->entries[i];
        uint8_t type = readU8();
        switch (type) {
        case ZFFillStyle::kSolid: {
            // Separate locals fix the order of the reads; as arguments of one call they could be
            // evaluated in any order.
            uint8_t red = readU8();
            uint8_t green = readU8();
            uint8_t blue = readU8();
            uint8_t a = alpha ? readU8() : 255;
            fill.type = type;
            fill.color = zfColor(blue, green, red, a);
            break;
        }
        case ZFFillStyle::kLinearGradient:
        case ZFFillStyle::kRadialGradient: {
            fill.type = type;
            fill.matrix = readMatrix();
            int n = readU8();
            ZFGradient& g = fill.gradient;
            // The count is capped, but all n records are still read so that the next style starts
            // at the right byte. With ten records, the last three write slot 7 in turn and the
            // tenth stays.
            g.count = uint8_t(n < kZFMaxGradientStops ? n : kZFMaxGradientStops);
            g.opaque = 1;
            // Records past the eighth all land in the last slot.
            for (int k = 0; k < n && !overrun; ++k) {
                int slot = k < kZFMaxGradientStops - 1 ? k : kZFMaxGradientStops - 1;
                g.ratios[slot] = readU8();
                uint8_t red = readU8();
                uint8_t green = readU8();
                uint8_t blue = readU8();
                uint8_t a = alpha ? readU8() : 255;
                g.colors[slot] = zfColor(blue, green, red, a);
                if (a != 255)
                    g.opaque = 0;
            }
            break;
        }
        case ZFFillStyle::kRepeatingBitmap:
        case ZFFillStyle::kClippedBitmap:
            fill.type = type;
            fill.bitmapId = readU16();
            fill.matrix = readMatrix();
            break;
        default:
            // Unknown: opaque black, and the next byte is the next entry.
            fill.type = ZFFillStyle::kSolid;
            fill.color = zfColor(0, 0, 0, 255);
            break;
        }
    }
    if (overrun) {
        ZFFillStyleArray::destroy(table);
        return nullptr;
    }
    return table;
}

ZFLineStyleArray* ZFReader::readLineStyles(bool extendedCounts, bool alpha)
{
    int count = readStyleCount(extendedCounts);
    if (overrun)
        return nullptr;
    // An entry is a 2-byte width, three colour bytes and perhaps alpha. Dividing the bytes left
    // gives the most entries that can fit: 23 bytes with alpha allow 3.
    size_t entryBytes = alpha ? 6 : 5;
    if (size_t(count) > bytesLeft() / entryBytes) {
        overrun = true;
        return nullptr;
    }
    ZFLineStyleArray* table = ZFLineStyleArray::create(count);
    if (!table)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        ZFLineStyle& line = table->entries[i];
        line.width = readU16();
        uint8_t red = readU8();
        uint8_t green = readU8();
        uint8_t blue = readU8();
        uint8_t a = alpha ? readU8() : 255;
        line.color = zfColor(blue, green, red, a);
    }
    if (overrun) {
        ZFLineStyleArray::destroy(table);
        return nullptr;
    }
    return table;
}

// ---------------------------------------------------------------------------
// Shape records
// ---------------------------------------------------------------------------

bool ZFReader::readShapeRecord(ZFShape* shape, ZFShapeEdge& edge, ZFShapeReadState& state)
{
    // Reads one record. An edge record fills edge and moves the pen; any other record changes only
    // the state, or the shape's style tables, and leaves edge alone.
    state.lastWasEdge = readUB(1) != 0;
    if (state.lastWasEdge) {
        edge.straight = uint8_t(readUB(1));
        edge.startsOutline = state.resetPending ? 1 : 0;
        state.resetPending = false;
        edge.flipped = 0;
        // Styles are resolved now, against the current tables, so tables that arrive later do not
        // affect edges already read.
        edge.fill0 = styleAt<ZFFillStyle>(state.fillStyles, state.fill0Index);
        edge.fill1 = styleAt<ZFFillStyle>(state.fillStyles, state.fill1Index);
        edge.line = styleAt<ZFLineStyle>(state.lineStyles, state.lineIndex);
        edge.x0 = state.x;
        edge.y0 = state.y;
        // The stored width is two less than the real one, so 0 to 15 mean 2 to 17 bits.
        int bits = int(readUB(4)) + 2;
        if (edge.straight) {
            edge.cx = edge.cy = 0;
            // A set bit means both deltas follow. Otherwise a second bit picks the single axis: 1
            // for vertical, 0 for horizontal.
            if (readUB(1)) {
                state.x = penAdd(state.x, readSB(bits));
                state.y = penAdd(state.y, readSB(bits));
            } else if (readUB(1)) {
                state.y = penAdd(state.y, readSB(bits));
            } else {
                state.x = penAdd(state.x, readSB(bits));
            }
        } else {
            // The control point is relative to the start and the end is relative to the control
            // point. From (100, 100), deltas (10, 0) and (0, 10) give control (110, 100) and end
            // (110, 110).
            state.x = penAdd(state.x, readSB(bits));
            state.y = penAdd(state.y, readSB(bits));
            edge.cx = state.x;
            edge.cy = state.y;
            state.x = penAdd(state.x, readSB(bits));
            state.y = penAdd(state.y, readSB(bits));
        }
        edge.x1 = state.x;
        edge.y1 = state.y;
        return !overrun;
    }

    uint32_t flags = readUB(5);
    if (flags == 0) {
        // A read past the data also yields 0, so the end counts only when nothing has overrun.
        state.ended = !overrun;
        return !overrun;
    }
    if (flags & 0x01) {
        // A move sets the pen to an absolute position, where edges add to it.
        int bits = int(readUB(5));
        state.x = readSB(bits);
        state.y = readSB(bits);
    }
    if (flags & 0x02)
        state.fill0Index = uint16_t(readUB(state.fillBits));
    if (flags & 0x04)
        state.fill1Index = uint16_t(readUB(state.fillBits));
    if (flags & 0x08)
        state.lineIndex = uint16_t(readUB(state.lineBits));
    // The indices above are read with the old bit widths, but are looked up only at the next edge,
    // so they then refer to the new tables.
    if ((flags & 0x10) && !overrun) {
        ZFFillStyleArray* fills = readFillStyles(state.extendedCounts, state.alpha);
        if (!fills)
            return false;
        if (!shape->fillStyles.append(fills)) {
            ZFFillStyleArray::destroy(fills);
            return false;
        }
        // From here the shape's list holds the fill table, so a later failure must not destroy it
        // here.
        ZFLineStyleArray* lines = readLineStyles(state.extendedCounts, state.alpha);
        if (!lines)
            return false;
        if (!shape->lineStyles.append(lines)) {
            ZFLineStyleArray::destroy(lines);
            return false;
        }
        state.fillStyles = fills;
        state.lineStyles = lines;
        // The new widths start on a byte boundary, so bits still held from this record's flags and
        // indices are dropped first.
        alignToByte();
        state.fillBits = int32_t(readUB(4));
        state.lineBits = int32_t(readUB(4));
    }
    // Only a record that sets position, both fills and line, all to zero, makes the next edge
    // start an outline; a plain move does not.
    if ((flags & 0x0F) == 0x0F && state.x == 0 && state.y == 0 && state.fill0Index == 0 && state.fill1Index == 0
        && state.lineIndex == 0)
        state.resetPending = true;
    return !overrun;
}

bool ZFReader::readShapeBody(ZFShape* shape, bool withStyles, bool extendedCounts, bool alpha)
{
    ZFShapeReadState state;
    memset(&state, 0, sizeof state);
    if (withStyles) {
        ZFFillStyleArray* fills = readFillStyles(extendedCounts, alpha);
        if (!fills)
            return false;
        if (!shape->fillStyles.append(fills)) {
            ZFFillStyleArray::destroy(fills);
            return false;
        }
        ZFLineStyleArray* lines = readLineStyles(extendedCounts, alpha);
        if (!lines)
            return false;
        if (!shape->lineStyles.append(lines)) {
            ZFLineStyleArray::destroy(lines);
            return false;
        }
        state.fillStyles = fills;
        state.lineStyles = lines;
    } else if (shape->fillStyles.count > 0) {
        // Without styles of its own, the body uses the first tables the shape already holds.
        state.fillStyles = shape->fillStyles.data[0];
        state.lineStyles = shape->lineStyles.count > 0 ? shape->lineStyles.data[0] : nullptr;
    } else {
        // A glyph or morph outline of its own: one opaque black fill.
        ZFFillStyleArray* fills = ZFFillStyleArray::create(1);
        if (!fills)
            return false;
        fills->entries[0].type = ZFFillStyle::kSolid;
        fills->entries[0].color = zfColor(0, 0, 0, 255);
        if (!shape->fillStyles.append(fills)) {
            ZFFillStyleArray::destroy(fills);
            return false;
        }
        // The line table stays null from the memset, so every line index resolves to no line
        // unless the records bring new tables.
        state.fillStyles = fills;
    }
    // The high four bits are the fill index width and the low four the line index width: 0x42
    // gives 4 and 2.
    uint8_t widths = readU8();
    state.fillBits = widths >> 4;
    state.lineBits = widths & 0x0F;
    state.extendedCounts = extendedCounts;
    state.alpha = alpha;
    state.resetPending = true;
    if (overrun)
        return false;

    // Only an end record leaves this loop normally; data that stops short makes readShapeRecord
    // return false.
    while (!state.ended) {
        ZFShapeEdge edge;
        memset(&edge, 0, sizeof edge);
        if (!readShapeRecord(shape, edge, state))
            return false;
        if (state.lastWasEdge && !shape->edges.append(edge))
            return false;
    }
    // Shrinking may move the edges, so it has to come before the steps that work on their final
    // place.
    shrinkEdges(shape->edges);
    shape->linkEdges();
    if (!shape->finishEdges())
        return false;
    if (postScriptPaths && !shape->finishShape())
        return false;
    return true;
}

bool ZFReader::readShape(bool extendedCounts, bool alpha)
{
    uint16_t id = readU16();
    ZFRect r = readRect();
    if (overrun)
        return false;
    ZFShape* shape = new ZFShape(id);
    if (!shape)
        return false;
    shape->bounds.xMin = float(r.xMin);
    shape->bounds.xMax = float(r.xMax);
    shape->bounds.yMin = float(r.yMin);
    shape->bounds.yMax = float(r.yMax);
    shape->empty = 0;
    // The shape enters the dictionary only after its body was read in full. Until add succeeds it
    // belongs to this method, which deletes it on failure.
    if (!readShapeBody(shape, true, extendedCounts, alpha) || !dictionary->add(shape)) {
        delete shape;
        return false;
    }
    return true;
}
