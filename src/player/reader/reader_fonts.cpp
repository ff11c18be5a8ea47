// ZFReader: the font tags (DefineFont, DefineFont2, DefineFontInfo,
// DefineFontInfo2) and the static texts (DefineText, DefineText2).
#include "player/reader/reader.h"

#include "player/model/dictionary.h"
#include "player/model/font.h"
#include "player/model/shape.h"
#include "player/model/text.h"

#include <cstring>

namespace {

// Gives an array's block back down to its count (no block when it holds
// nothing); a block that cannot shrink stays as it is.
template <class T>
void shrinkToCount(ZFTArray<T>& array)
{
    // An empty array takes this path so that the realloc below is never asked for zero bytes.
    if (array.count == 0) {
        array.clear();
        return;
    }
    if (array.capacity == array.count)
        return;
    // The elements may be moved as raw bytes here, without constructors, so this template only
    // suits types that can be copied that way.
    void* block = zbx_realloc_hook(array.data, size_t(array.count) * sizeof(T));
    if (block) {
        array.data = static_cast<T*>(block);
        array.capacity = array.count;
    }
}

// The n name bytes with a terminator in a new block of the record; no name
// for n = 0. False when memory runs out.
bool setName(ZFFontInfo* info, uint8_t const* bytes, int n)
{
    // With no name the record keeps the name and nameLength its constructor gave it.
    if (n == 0)
        return true;
    char* name = static_cast<char*>(zbx_malloc_hook(size_t(n) + 1));
    if (!name)
        return false;
    memcpy(name, bytes, size_t(n));
    name[n] = 0;
    // The record gets the name only once it is filled and terminated; nameLength leaves the
    // terminator out.
    info->name = name;
    info->nameLength = n;
    return true;
}

// Looks a font up by using the id as an index into the dictionary. An id past the end, an empty
// slot and a character of another kind all give null; the kind is tested before the cast.
ZFFont* fontAt(ZFDictionary* dictionary, uint16_t id)
{
    ZFChar* c = id < dictionary->chars.count ? dictionary->chars.data[id] : nullptr;
    return c && c->kind == ZFChar::kFont ? static_cast<ZFFont*>(c) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Glyph outlines
// ---------------------------------------------------------------------------

bool ZFReader::readGlyph(ZFFont* font, int index, size_t table, uint64_t offset, size_t* budget)
{
    // The order of the two tests matters: limit - table would wrap around if table lay past the
    // limit. An offset equal to the remaining length passes, and reading then starts at the limit.
    if (table > limit || offset > uint64_t(limit - table)) {
        overrun = true;
        return false;
    }
    position = table + size_t(offset);
    alignToByte();
    ZFShape* shape = new ZFShape(0);
    if (!shape)
        return false;
    // The font owns the glyph from here, on every path.
    font->glyphShapes.data[index] = shape;
    // Outlines that share bytes would otherwise read them once per glyph:
    // the cursor ends where the font's budget runs out.
    size_t start = position;
    size_t tagEnd = limit;
    if (*budget < limit - position)
        limit = position + *budget;
    bool ok = readShapeBody(shape, false, false, false);
    // The budget is charged with the bytes the cursor moved. With a budget of 100, two glyphs
    // sharing a 60-byte outline leave the second one only 40 bytes to read from.
    size_t used = position - start;
    // The limit goes back before the result is looked at, because the reads that follow on either
    // path need the real end of the tag.
    limit = tagEnd;
    if (!ok)
        return false;
    *budget -= used;
    return true;
}

// ---------------------------------------------------------------------------
// DefineFont, DefineFont2
// ---------------------------------------------------------------------------

bool ZFReader::readFont()
{
    uint16_t id = readU16();
    // Offsets count from the start of the table, not from the start of the tag.
    size_t table = position;
    uint16_t first = readU16();
    if (overrun)
        return false;
    // The first offset points just past the table: it gives the count.
    int count = first / 2;
    // A first offset of 6 means three glyphs and a table of 6 bytes, which must lie in the tag
    // before the font is made.
    if (size_t(count) * 2 > limit - table) {
        overrun = true;
        return false;
    }
    ZFFont* font = new ZFFont(id);
    if (!font)
        return false;
    if (!font->setGlyphCount(count)) {
        delete font;
        return false;
    }
    // One budget serves all glyphs of the font: the bytes from the table to the end of the tag.
    size_t budget = limit - table;
    for (int i = 0; i < count; ++i) {
        // Reading an outline moves the cursor away from the table, so each turn places it on its
        // own entry again. The first turn rereads the offset that gave the count.
        position = table + 2 * size_t(i);
        uint16_t offset = readU16();
        if (overrun || !readGlyph(font, i, table, offset, &budget)) {
            delete font;
            return false;
        }
    }
    if (!dictionary->add(font)) {
        delete font;
        return false;
    }
    return true;
}

// Builds the font and its info record side by side and joins them only when glyphs and codes have
// all been read; until then a failure has to delete both.
bool ZFReader::readFont2()
{
    uint16_t id = readU16();
    uint8_t flags = readU8();
    readU8(); // language code
    int nameLength = readU8();
    if (overrun || !have(size_t(nameLength)))
        return false;
    // This points into the tag's buffer and is not terminated; setName makes the copy.
    uint8_t const* name = buffer + position;
    position += size_t(nameLength);
    int count = readU16();
    if (overrun)
        return false;
    // Offsets of 32 bits when flag bit 3 says so, as a writer sets it once
    // a font's outlines pass what 16-bit offsets reach.
    bool wideOffsets = (flags & 0x08) != 0;
    size_t entry = wideOffsets ? 4 : 2;
    size_t table = position;
    // The table holds one entry more than there are glyphs, the last being the offset of the
    // character codes: three glyphs with 16-bit offsets take 8 bytes.
    if ((size_t(count) + 1) * entry > bytesLeft()) {
        overrun = true;
        return false;
    }
    ZFFont* font = new ZFFont(uint16_t(id));
    if (!font)
        return false;
    // A failed setGlyphCount also leaves info null, so one branch handles both failures.
    ZFFontInfo* info = font->setGlyphCount(count) ? new ZFFontInfo() : nullptr;
    if (!info) {
        delete font;
        return false;
    }
    info->bold = flags & 0x01;
    info->italic = (flags >> 1) & 1;
    info->wideCodes = (flags >> 2) & 1;
    info->ansi = (flags >> 4) & 1;
    info->smallText = (flags >> 5) & 1;
    info->shiftJIS = (flags >> 6) & 1;
    bool ok = info->codes.reset(count) && setName(info, name, nameLength);

    size_t budget = limit - table;
    for (int i = 0; ok && i < count; ++i) {
        position = table + size_t(i) * entry;
        uint32_t offset = wideOffsets ? readU32() : readU16();
        ok = !overrun && readGlyph(font, i, table, offset, &budget);
    }
    if (ok) {
        // The code offset is read from the entry after the last glyph's, wherever the last outline
        // left the cursor.
        position = table + size_t(count) * entry;
        uint32_t codeOffset = wideOffsets ? readU32() : readU16();
        ok = !overrun && codeOffset <= limit - table;
        if (ok) {
            position = table + codeOffset;
            // Checking the whole code table at once lets the loop below read without testing
            // overrun.
            ok = have(size_t(count) * (info->wideCodes ? 2 : 1));
        }
        for (int i = 0; ok && i < count; ++i)
            info->codes.data[i] = info->wideCodes ? readU16() : readU8();
    }
    if (!ok) {
        delete info;
        delete font;
        return false;
    }
    font->setInfo(info);
    if (!dictionary->add(font)) {
        delete font;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// DefineFontInfo, DefineFontInfo2
// ---------------------------------------------------------------------------

bool ZFReader::readFontInfo(bool withLanguage)
{
    uint16_t id = readU16();
    if (overrun)
        return false;
    ZFFont* font = fontAt(dictionary, id);
    if (!font)
        return false;
    // The tag does not carry the number of codes; it is the glyph count of the font, which must
    // therefore be in the dictionary already.
    int count = font->glyphShapes.count;
    int nameLength = readU8();
    if (overrun || !have(size_t(nameLength)))
        return false;
    uint8_t const* name = buffer + position;
    position += size_t(nameLength);
    uint8_t flags = readU8();
    if (withLanguage)
        readU8();
    bool wideCodes = (flags & 0x01) != 0;
    if (overrun || !have(size_t(count) * (wideCodes ? 2 : 1)))
        return false;
    // The new record is completed before the font sees it, so a failure leaves the font's present
    // info alone.
    ZFFontInfo* info = new ZFFontInfo();
    if (!info)
        return false;
    if (!info->codes.reset(count) || !setName(info, name, nameLength)) {
        delete info;
        return false;
    }
    // The flag bits are laid out differently from those in readFont2: 0x05 means wide codes and
    // italic here, but bold and wide codes there.
    info->wideCodes = wideCodes ? 1 : 0;
    info->bold = (flags >> 1) & 1;
    info->italic = (flags >> 2) & 1;
    info->ansi = (flags >> 3) & 1;
    info->shiftJIS = (flags >> 4) & 1;
    info->smallText = (flags >> 5) & 1;
    for (int i = 0; i < count; ++i)
        info->codes.data[i] = wideCodes ? readU16() : readU8();
    font->setInfo(info);
    return true;
}

// ---------------------------------------------------------------------------
// DefineText, DefineText2
// ---------------------------------------------------------------------------

bool ZFReader::readText(bool alpha)
{
    uint16_t id = readU16();
    ZFRect r = readRect();
    ZFMatrix m = readMatrix();
    int glyphBits = readU8();
    int advanceBits = readU8();
    if (overrun || glyphBits > 32 || advanceBits > 32)
        return false;
    ZFText* text = new ZFText(id);
    if (!text)
        return false;
    text->bounds.xMin = float(r.xMin);
    text->bounds.xMax = float(r.xMax);
    text->bounds.yMin = float(r.yMin);
    text->bounds.yMax = float(r.yMax);
    text->empty = 0;
    text->matrix = m;

    bool ok = true;
    // A zero byte ends the records. Otherwise the top bit marks a style change, and without it the
    // byte is the glyph count of a run, 1 to 127.
    for (;;) {
        uint8_t t = readU8();
        if (overrun) {
            ok = false;
            break;
        }
        if (t == 0)
            break;
        if (t & 0x80) {
            ZFTextRecord1 style;
            // Fields whose flag is not set stay zero; the stored flags tell them from zeros that
            // were read.
            memset(&style, 0, sizeof style);
            style.flags = t;
            if (t & ZFTextRecord1::kHasFont)
                style.fontId = readU16();
            if (t & ZFTextRecord1::kHasColor) {
                // The bytes come red first while zfColor takes blue first. Without an alpha byte
                // the colour is opaque.
                uint8_t red = readU8();
                uint8_t green = readU8();
                uint8_t blue = readU8();
                uint8_t a = alpha ? readU8() : 255;
                style.color = zfColor(blue, green, red, a);
            }
            if (t & ZFTextRecord1::kHasXOffset)
                style.xOffset = int16_t(readU16());
            if (t & ZFTextRecord1::kHasYOffset)
                style.yOffset = int16_t(readU16());
            // The height depends on the font flag but is stored after the offsets, hence the
            // second test of that flag.
            if (t & ZFTextRecord1::kHasFont)
                style.height = readU16();
            style.runCount = 0;
            // A style owns the runs from firstRun on, and runCount grows as they are appended, so
            // its runs are contiguous.
            style.firstRun = text->runs.count;
            ok = !overrun && text->styles.append(style);
        } else {
            // The glyphs must lie in the tag before they are made.
            uint64_t bits = uint64_t(t) * uint64_t(glyphBits + advanceBits);
            // A run needs a style before it to belong to. Five glyphs with 7 index bits and 9
            // advance bits need 80 bits, so at least 10 bytes must be left.
            ok = text->styles.count > 0 && bits <= uint64_t(bytesLeft()) * 8;
            if (ok) {
                ZFTextRecord0 run;
                run.glyphCount = t;
                run.firstGlyph = text->glyphEntries.count;
                ok = text->runs.append(run);
            }
            if (ok)
                ++text->styles.data[text->styles.count - 1].runCount;
            for (int k = 0; ok && k < t; ++k) {
                ZFTextGlyphEntry glyph;
                glyph.glyphIndex = uint16_t(readUB(glyphBits));
                glyph.advance = readSB(advanceBits);
                ok = !overrun && text->glyphEntries.append(glyph);
            }
        }
        if (!ok)
            break;
    }
    if (!ok) {
        delete text;
        return false;
    }
    // The arrays grew by appending and are complete now, so spare capacity is given back before
    // the text is stored.
    shrinkToCount(text->styles);
    shrinkToCount(text->runs);
    shrinkToCount(text->glyphEntries);
    if (!dictionary->add(text)) {
        delete text;
        return false;
    }
    return true;
}
