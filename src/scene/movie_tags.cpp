// FGMovie: the definition tags of shapes, morph shapes, buttons, fonts and
// texts. Shapes and glyph outlines arrive compiled by the library's
// numbering; a writer that finds a shape it cannot encode fails instead of
// writing a tag without records.
#include "scene/movie.h"

#include "base/double_convert.h"
#include "scene/button.h"
#include "scene/float_to_int.h"
#include "scene/library.h"
#include "scene/morph.h"
#include "scene/movie_font.h"
#include "scene/shape.h"
#include "scene/text.h"

#include <climits>
#include <cwchar>

namespace {

// The 16-bit offsets of DefineFont and the offset that DefineFont2 still
// writes with 16-bit offsets.
constexpr int64_t kMaxShortOffset = 0xFFFF;
constexpr int64_t kMaxFont2ShortTable = 62000;
// Glyph runs of a text record: the count byte keeps its top bit clear.
constexpr int kMaxRun = 127;

int bitLength(uint64_t m)
{
    int n = 0;
    while (m) {
        ++n;
        m >>= 1;
    }
    return n;
}

// The compiled records of a shape, or null when it has none that can be
// used.
FGShapeRecords const* recordsOf(FGShape const* shape)
{
    if (!shape || !shape->records || shape->records->failed || shape->dirty)
        return nullptr;
    return shape->records;
}

// The glyphs a font definition writes: the used ones in table order, each
// outline compiled without style arrays.
class WrittenGlyphs {
public:
    ZBTArray<FGFont::Glyph*> list;
    int64_t recordBytes = 0; // sum of the outlines' record sizes
    bool wideCodes = false;  // some code is above 255
    bool ok = true;          // every used glyph has usable records

    explicit WrittenGlyphs(FGFont& font)
    {
        for (int i = 0; i < font.glyphs.count && ok; ++i) {
            FGFont::Glyph* glyph = font.glyphs.data[i];
            if (!glyph || !glyph->used)
                continue;
            // A used glyph that cannot be written would shift every later
            // glyph's position, which the texts use as glyph index.
            if (!glyph->outline || !glyph->outline->compileRecords(nullptr, false, false)
                || !recordsOf(glyph->outline) || !list.append(glyph)) {
                ok = false;
                break;
            }
            recordBytes += glyph->outline->records->size;
            if (glyph->code > 255)
                wideCodes = true;
        }
    }
};

void writeFaceName(FGSWFBuffer& out, FGFont const& font, int version)
{
    wchar_t const* name = font.font.faceName;
    int count = int(wcsnlen(name, ZBFont::kFaceNameSize));
    if (version < 6)
        out.writePaddedString(name, count);
    else
        out.writeShortString(name, count);
}

void writeColor(FGSWFBuffer& out, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    out.appendByte(r);
    out.appendByte(g);
    out.appendByte(b);
    out.appendByte(a);
}

// A style count of a morph: 255 and more take the extended form.
void writeStyleCount(FGSWFBuffer& out, int count)
{
    if (count < 255) {
        out.appendByte(unsigned(count));
    } else {
        out.appendByte(0xFF);
        out.appendU16(unsigned(count));
    }
}

// A button record's colour transform: each float times 256, truncated
// toward zero (NaN gives -1), held to 16 bits.
FGSWFCXForm buttonCXForm(FGCXForm const& cx)
{
    auto term = [](float v) { return zbDoubleTo<int16_t>(double(v * 256.0f), int16_t(-1)); };
    FGSWFCXForm out;
    out.addRed = term(cx.addRed);
    out.addGreen = term(cx.addGreen);
    out.addBlue = term(cx.addBlue);
    out.addAlpha = term(cx.addAlpha);
    out.mulRed = term(cx.mulRed);
    out.mulGreen = term(cx.mulGreen);
    out.mulBlue = term(cx.mulBlue);
    out.mulAlpha = term(cx.mulAlpha);
    return out;
}

// The button records and the closing 0 byte. A record without a character
// draws nothing and is left out.
void writeButtonRecords(FGSWFBuffer& out, FGButton const& button, bool withColor)
{
    for (int i = 0; i < button.records.count; ++i) {
        FGButton::Record const* r = button.records.data[i];
        if (!r || !r->character)
            continue;
        out.appendByte((r->hitTest ? 0x08u : 0u) | (r->down ? 0x04u : 0u) | (r->over ? 0x02u : 0u)
                       | (r->up ? 0x01u : 0u));
        out.appendU16(r->character->id);
        out.appendU16(r->depth);
        out.writeMatrix(fgToSWFMatrix(r->matrix));
        if (withColor)
            out.writeCXFormAlpha(buttonCXForm(r->cxform));
        out.align();
    }
    out.appendByte(0);
}

// The glyphs the movie writes of an element, each where FGText::GlyphWalk
// puts it, in the glyph runs of its text records: at most kMaxRun glyphs a
// run, and a new run wherever a glyph does not stand at the pen the glyph
// before it left. A character whose glyph the movie does not write draws
// nothing in any output and is left out: a glyph index of 0 in its place
// would draw the font's first glyph.
class TextGlyphs {
public:
    explicit TextGlyphs(FGText::Element const& element) : m_walk(element) {}

    // Steps to the next written glyph; false after the last.
    bool next()
    {
        while (m_walk.next()) {
            FGFont::Glyph const* glyph = m_walk.glyph;
            if (!glyph || !glyph->used || glyph->index < 0)
                continue;
            startsRun = m_inRun == 0 || m_inRun == kMaxRun || m_walk.pen != m_runEnd;
            m_inRun = startsRun ? 1 : m_inRun + 1;
            m_runEnd = m_walk.pen + m_walk.advance;
            return true;
        }
        return false;
    }

    FGText::GlyphWalk const& at() const { return m_walk; }
    bool startsRun = false; // the glyph begins a glyph run

private:
    FGText::GlyphWalk m_walk;
    int m_inRun = 0;      // glyphs in the current run
    int64_t m_runEnd = 0; // the pen the current run's last glyph left
};

// Whether the movie writes some glyph of an element. An element without one
// is left out of the text records: its font may have no definition at all
// (no face opened for it, so no glyph was written), and a record naming
// that font would name an undefined character.
bool drawsGlyph(FGText::Element const* element)
{
    if (!element || !element->font)
        return false;
    TextGlyphs glyphs(*element);
    return glyphs.next();
}

// The base that brings offsets from lo to hi into 16 signed bits: 0 when
// they fit; false when they span more than 16 bits.
bool offsetBase(int64_t lo, int64_t hi, int64_t& base)
{
    if (lo >= INT16_MIN && hi <= INT16_MAX) {
        base = 0;
        return true;
    }
    if (hi - lo <= INT16_MAX) {
        base = lo;
        return true;
    }
    if (hi - lo <= 0xFFFF) {
        base = lo - INT16_MIN;
        return true;
    }
    return false;
}

int32_t clampToInt32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

} // namespace

bool FGMovie::defineShape(int id, FGShape& shape)
{
    if (!shape.compileRecords(nullptr, true, false))
        return false;
    FGShapeRecords const* records = recordsOf(&shape);
    if (!records)
        return false;
    // DefineShape has no extended style counts nor new style layers;
    // DefineShape2 and 3 do.
    int code = kFGTagDefineShape;
    if (shape.hasAlpha)
        code = kFGTagDefineShape3;
    else if (shape.fillStyles.count >= 255 || shape.lineStyles.count >= 255 || shape.hasLayers)
        code = kFGTagDefineShape2;
    FGSWFBuffer head;
    head.appendU16(unsigned(id));
    head.writeRect(shape.bounds);
    head.align();
    if (head.failed)
        return false;
    return writeTagHeader(code, int64_t(head.size) + records->size) && put(head.data, head.size)
           && put(records->data, records->size);
}

bool FGMovie::defineMorphShape(FGLib& library, int id, FGMorph& morph)
{
    if (!morph.start || !morph.end || !morph.compileRecords())
        return false;
    FGShape& s = *morph.start;
    FGShape& e = *morph.end;
    FGShapeRecords const* startRecords = recordsOf(&s);
    FGShapeRecords const* endRecords = recordsOf(&e);
    if (!startRecords || !endRecords)
        return false;

    // Styles pair up by index. Each body follows the type written (the
    // start style's), reading the end style's fields; an end shape with
    // fewer styles repeats the start style.
    FGSWFBuffer styles;
    writeStyleCount(styles, s.fillStyles.count);
    for (int i = 0; i < s.fillStyles.count; ++i) {
        FGFillStyle const& a = s.fillStyles.data[i];
        FGFillStyle const& b = i < e.fillStyles.count ? e.fillStyles.data[i] : a;
        styles.appendByte(a.type);
        switch (a.type) {
        case FGFillStyle::kSolid:
            writeColor(styles, a.red, a.green, a.blue, a.alpha);
            writeColor(styles, b.red, b.green, b.blue, b.alpha);
            break;
        case FGFillStyle::kLinearGradient:
        case FGFillStyle::kRadialGradient: {
            styles.writeMatrix(fgToSWFMatrix(a.matrix));
            styles.writeMatrix(fgToSWFMatrix(b.matrix));
            int count = a.gradient.usedStops();
            styles.appendByte(unsigned(count));
            for (int k = 0; k < count; ++k) {
                FGGradient::Stop const& p = a.gradient.stops[k];
                FGGradient::Stop const& q = b.gradient.stops[k];
                styles.appendByte(unsigned(p.ratio) & 0xFF);
                writeColor(styles, p.red, p.green, p.blue, p.alpha);
                styles.appendByte(unsigned(q.ratio) & 0xFF);
                writeColor(styles, q.red, q.green, q.blue, q.alpha);
            }
            break;
        }
        case FGFillStyle::kRepeatedBitmap:
        case FGFillStyle::kClippedBitmap: {
            FGBitmap const* bitmap = library.getBitmapForPicture(a.bitmap);
            styles.appendU16(bitmap ? bitmap->id : 0);
            styles.writeMatrix(fgToSWFMatrix(a.matrix));
            styles.writeMatrix(fgToSWFMatrix(b.matrix));
            break;
        }
        default:
            break;
        }
    }
    writeStyleCount(styles, s.lineStyles.count);
    for (int i = 0; i < s.lineStyles.count; ++i) {
        FGLineStyle const& a = s.lineStyles.data[i];
        FGLineStyle const& b = i < e.lineStyles.count ? e.lineStyles.data[i] : a;
        styles.appendU16(unsigned(a.width) & 0xFFFF);
        styles.appendU16(unsigned(b.width) & 0xFFFF);
        writeColor(styles, a.red, a.green, a.blue, a.alpha);
        writeColor(styles, b.red, b.green, b.blue, b.alpha);
    }
    styles.align();

    FGSWFBuffer head;
    head.appendU16(unsigned(id));
    head.writeRect(s.bounds);
    head.writeRect(e.bounds);
    head.appendU32(uint32_t(int64_t(styles.size) + startRecords->size));
    head.align();
    if (head.failed || styles.failed)
        return false;
    int64_t length = int64_t(head.size) + styles.size + startRecords->size + endRecords->size;
    return writeTagHeader(kFGTagDefineMorphShape, length) && put(head.data, head.size)
           && put(styles.data, styles.size) && put(startRecords->data, startRecords->size)
           && put(endRecords->data, endRecords->size);
}

bool FGMovie::defineButton2(int id, FGButton& button)
{
    FGSWFBuffer records;
    writeButtonRecords(records, button, true);
    FGSWFBuffer actions;
    int entries = button.condActions.count;
    for (int k = 0; k < entries; ++k) {
        FGButton::CondActions* entry = button.condActions.data[k];
        FGSWFBuffer* bytes = entry ? entry->actions : nullptr;
        if (bytes)
            bytes->align();
        int64_t size = 2 + (bytes ? bytes->size : 0) + 1;
        // The size word tells the distance to the next entry.
        if (size + 2 > 0xFFFF)
            return false;
        actions.appendU16(k == entries - 1 ? 0 : unsigned(size + 2));
        actions.appendU16(entry ? unsigned(entry->condition) & 0xFFFF : 0);
        if (bytes)
            actions.appendBytes(bytes->data, bytes->size);
        actions.appendByte(0);
    }
    if (entries > 0) {
        actions.appendByte(0);
        actions.appendByte(0);
    }
    FGSWFBuffer head;
    head.appendU16(unsigned(id));
    head.appendByte(button.trackAsMenu ? 1 : 0);
    // The action offset counts from its own field to the first entry.
    int64_t offset = entries > 0 ? int64_t(records.size) + 2 : 0;
    if (offset > 0xFFFF)
        return false;
    head.appendU16(unsigned(offset));
    if (head.failed || records.failed || actions.failed)
        return false;
    int64_t length = int64_t(head.size) + records.size + actions.size;
    return writeTagHeader(kFGTagDefineButton2, length) && put(head.data, head.size)
           && put(records.data, records.size) && put(actions.data, actions.size);
}

bool FGMovie::defineButton(int id, FGButton& button)
{
    FGSWFBuffer body;
    body.appendU16(unsigned(id));
    writeButtonRecords(body, button, false);
    for (int k = 0; k < button.condActions.count; ++k) {
        FGButton::CondActions* entry = button.condActions.data[k];
        FGSWFBuffer* bytes = entry ? entry->actions : nullptr;
        if (!bytes)
            continue;
        bytes->align();
        body.appendBytes(bytes->data, bytes->size);
    }
    body.appendByte(0);
    return writeTag(kFGTagDefineButton, body);
}

bool FGMovie::fitsDefineFont(FGFont& font)
{
    WrittenGlyphs glyphs(font);
    if (!glyphs.ok || glyphs.list.count == 0)
        return true;
    int64_t last = 2 * int64_t(glyphs.list.count) + glyphs.recordBytes
                   - glyphs.list.data[glyphs.list.count - 1]->outline->records->size;
    return last <= kMaxShortOffset;
}

bool FGMovie::defineFont(int id, FGFont& font)
{
    WrittenGlyphs glyphs(font);
    if (!glyphs.ok)
        return false;
    int n = glyphs.list.count;
    if (n == 0)
        return true;
    // Offsets that would wrap would name the wrong outlines: such a font
    // goes into a DefineFont2 with 32-bit offsets that carries no more than
    // DefineFont does.
    if (!fitsDefineFont(font))
        return writeFont2(id, font, false, true);
    FGSWFBuffer head;
    head.appendU16(unsigned(id));
    int64_t offset = 2 * int64_t(n);
    for (int i = 0; i < n; ++i) {
        head.appendU16(unsigned(offset));
        offset += glyphs.list.data[i]->outline->records->size;
    }
    if (head.failed)
        return false;
    if (!writeTagHeader(kFGTagDefineFont, int64_t(head.size) + glyphs.recordBytes) || !put(head.data, head.size))
        return false;
    for (int i = 0; i < n; ++i) {
        FGShapeRecords const* r = glyphs.list.data[i]->outline->records;
        if (!put(r->data, r->size))
            return false;
    }
    return true;
}

bool FGMovie::defineFontInfo(int id, FGFont& font, bool second)
{
    WrittenGlyphs glyphs(font);
    if (!glyphs.ok)
        return false;
    int n = glyphs.list.count;
    if (n == 0)
        return true;
    FGSWFBuffer body;
    body.appendU16(unsigned(id));
    writeFaceName(body, font, version);
    unsigned flags = (font.font.isBold() ? 0x02u : 0u) | (font.font.isItalic() ? 0x04u : 0u)
                     | (glyphs.wideCodes ? 0x01u : 0u);
    if (!second)
        flags |= 0x10;
    body.appendByte(flags);
    if (second)
        body.appendByte(1);
    for (int i = 0; i < n; ++i) {
        if (glyphs.wideCodes)
            body.appendU16(glyphs.list.data[i]->code);
        else
            body.appendByte(glyphs.list.data[i]->code);
    }
    return writeTag(second ? kFGTagDefineFontInfo2 : kFGTagDefineFontInfo, body);
}

bool FGMovie::defineFont2(int id, FGFont& font, bool layout)
{
    return writeFont2(id, font, layout, false);
}

bool FGMovie::writeFont2(int id, FGFont& font, bool layout, bool anonymous)
{
    WrittenGlyphs glyphs(font);
    if (!glyphs.ok)
        return false;
    int n = glyphs.list.count;
    if (n == 0)
        return true;
    bool wideCodes = anonymous ? n - 1 > 255 : glyphs.wideCodes;
    bool wideOffsets = anonymous || 2 * int64_t(n) + 2 + glyphs.recordBytes > kMaxFont2ShortTable;

    FGSWFBuffer head;
    head.appendU16(unsigned(id));
    unsigned flags = (layout ? 0x80u : 0u) | (wideOffsets ? 0x08u : 0u) | (wideCodes ? 0x04u : 0u);
    if (!anonymous)
        flags |= (font.font.isItalic() ? 0x02u : 0u) | (font.font.isBold() ? 0x01u : 0u);
    head.appendByte(flags);
    head.appendByte(version >= 6 ? 1 : 0);
    if (anonymous)
        head.appendByte(0);
    else
        writeFaceName(head, font, version);
    head.appendU16(unsigned(n));
    // Offsets count from the start of the offset table.
    int64_t offset = wideOffsets ? 4 * (int64_t(n) + 1) : 2 * int64_t(n) + 2;
    for (int i = 0; i <= n; ++i) {
        if (wideOffsets)
            head.appendU32(uint32_t(offset));
        else
            head.appendU16(unsigned(offset));
        if (i < n)
            offset += glyphs.list.data[i]->outline->records->size;
    }

    FGSWFBuffer tail;
    for (int i = 0; i < n; ++i) {
        unsigned code = anonymous ? unsigned(i) : glyphs.list.data[i]->code;
        if (wideCodes)
            tail.appendU16(code);
        else
            tail.appendByte(code);
    }
    if (layout) {
        int ascent = 0;
        int descent = 0;
        int leading = 0;
        font.getMetrics(ascent, descent, leading);
        tail.appendU16(unsigned(ascent));
        tail.appendU16(unsigned(descent));
        tail.appendU16(unsigned(leading));
        for (int i = 0; i < n; ++i)
            tail.appendU16(unsigned(glyphs.list.data[i]->advance));
        for (int i = 0; i < n; ++i)
            tail.writeRect(glyphs.list.data[i]->bounds);
        tail.appendU16(0);
    }
    tail.align();
    if (head.failed || tail.failed)
        return false;
    int64_t length = int64_t(head.size) + glyphs.recordBytes + tail.size;
    if (!writeTagHeader(kFGTagDefineFont2, length) || !put(head.data, head.size))
        return false;
    for (int i = 0; i < n; ++i) {
        FGShapeRecords const* r = glyphs.list.data[i]->outline->records;
        if (!put(r->data, r->size))
            return false;
    }
    return put(tail.data, tail.size);
}

bool FGMovie::defineText(int id, FGText& text)
{
    // Field widths, the tag's form, and the range of the offsets the
    // records state: every run's start and every element's baseline.
    uint64_t maxIndex = 0;
    uint64_t maxAdvance = 0;
    bool withAlpha = false;
    bool anyOffset = false;
    int64_t xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    for (int e = 0; e < text.elements.count; ++e) {
        FGText::Element const* element = text.elements.data[e];
        if (!element)
            continue;
        if (element->color[3] != 255)
            withAlpha = true;
        if (!drawsGlyph(element))
            continue;
        for (TextGlyphs glyphs(*element); glyphs.next();) {
            FGText::GlyphWalk const& at = glyphs.at();
            if (glyphs.startsRun) {
                xLo = anyOffset && xLo < at.pen ? xLo : at.pen;
                xHi = anyOffset && xHi > at.pen ? xHi : at.pen;
                yLo = anyOffset && yLo < element->y ? yLo : element->y;
                yHi = anyOffset && yHi > element->y ? yHi : element->y;
                anyOffset = true;
            }
            if (uint64_t(at.glyph->index) > maxIndex)
                maxIndex = uint64_t(at.glyph->index);
            uint64_t magnitude = at.advance < 0 ? uint64_t(-at.advance) : uint64_t(at.advance);
            if (magnitude > maxAdvance)
                maxAdvance = magnitude;
        }
    }
    int glyphBits = bitLength(maxIndex);
    if (glyphBits < 1)
        glyphBits = 1;
    int advanceBits = maxAdvance <= 1 ? 2 : bitLength(maxAdvance) + 1;
    if (advanceBits > 32)
        advanceBits = 32;

    // Offsets are 16-bit fields: a text whose runs start beyond them (a
    // right-aligned title on a wide chart) states them from a base that the
    // matrix's translation takes up.
    int64_t baseX = 0;
    int64_t baseY = 0;
    if (anyOffset && (!offsetBase(xLo, xHi, baseX) || !offsetBase(yLo, yHi, baseY)))
        return false;
    FGSWFMatrix matrix = fgToSWFMatrix(text.matrix);
    if (baseX != 0 || baseY != 0) {
        FGMatrix const& m = text.matrix;
        double dx = double(m.a) * double(baseX) + double(m.c) * double(baseY);
        double dy = double(m.b) * double(baseX) + double(m.d) * double(baseY);
        matrix.translateX = clampToInt32(int64_t(matrix.translateX) + zbDoubleToInt64(dx < 0 ? dx - 0.5 : dx + 0.5));
        matrix.translateY = clampToInt32(int64_t(matrix.translateY) + zbDoubleToInt64(dy < 0 ? dy - 0.5 : dy + 0.5));
    }

    FGSWFBuffer body;
    body.appendU16(unsigned(id));
    body.writeRect(text.bounds);
    body.writeMatrix(matrix);
    body.appendByte(unsigned(glyphBits));
    body.appendByte(unsigned(advanceBits));

    FGFont const* font = nullptr;
    int32_t height = 0;
    unsigned char color[4] = {0, 0, 0, 255};
    int64_t y = 0;
    int64_t pen = 0;
    bool first = true;
    // The run being gathered: where it starts, its glyphs' indices and
    // advances.
    int64_t runX = 0;
    int run = 0;
    uint32_t indices[kMaxRun];
    int64_t advances[kMaxRun];
    for (int e = 0; e < text.elements.count; ++e) {
        FGText::Element const* element = text.elements.data[e];
        if (!drawsGlyph(element))
            continue;
        // Every run of the first element states its whole style.
        bool firstElement = first;
        first = false;
        // A run states the pen it starts at unless the run before it
        // left the pen there.
        auto writeRun = [&]() {
            unsigned flags = 0;
            if (firstElement) {
                flags = 0x0F;
            } else {
                if (element->font != font || element->size != height)
                    flags |= 0x08;
                if (element->color[0] != color[0] || element->color[1] != color[1]
                    || element->color[2] != color[2] || element->color[3] != color[3])
                    flags |= 0x04;
                if (runX != pen)
                    flags |= 0x01;
                if (element->y != y)
                    flags |= 0x02;
            }
            if (flags != 0) {
                body.appendByte(0x80 | flags);
                if (flags & 0x08)
                    body.appendU16(element->font->id);
                if (flags & 0x04) {
                    body.appendByte(element->color[0]);
                    body.appendByte(element->color[1]);
                    body.appendByte(element->color[2]);
                    if (withAlpha)
                        body.appendByte(element->color[3]);
                }
                if (flags & 0x01)
                    body.appendU16(unsigned(runX - baseX) & 0xFFFF);
                if (flags & 0x02)
                    body.appendU16(unsigned(element->y - baseY) & 0xFFFF);
                if (flags & 0x08)
                    body.appendU16(unsigned(element->size) & 0xFFFF);
                if (flags & 0x08) {
                    font = element->font;
                    height = element->size;
                }
                if (flags & 0x04) {
                    for (int k = 0; k < 4; ++k)
                        color[k] = element->color[k];
                }
                if (flags & 0x02)
                    y = element->y;
            }
            pen = runX;
            body.appendByte(unsigned(run));
            for (int k = 0; k < run; ++k) {
                body.writeBits(glyphBits, indices[k]);
                body.writeSignedBits(advanceBits, clampToInt32(advances[k]));
                pen += advances[k];
            }
            run = 0;
        };
        for (TextGlyphs glyphs(*element); glyphs.next();) {
            FGText::GlyphWalk const& at = glyphs.at();
            if (glyphs.startsRun) {
                if (run > 0)
                    writeRun();
                runX = at.pen;
            }
            indices[run] = uint32_t(at.glyph->index);
            advances[run] = at.advance;
            ++run;
        }
        if (run > 0)
            writeRun();
    }
    body.appendByte(0);
    return writeTag(withAlpha ? kFGTagDefineText2 : kFGTagDefineText, body);
}
