// FGFont: the glyph table, measurements, usage marks and metrics. The
// outlines come from FGGetGlyph (glyph_fetch.cpp).
#include "scene/movie_font.h"

#include "base/checked_size.h"
#include "base/zbx.h"

#include <climits>

namespace {

constexpr int kTableSize = 0x10000;

int32_t clampInt(int64_t v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int32_t(v);
}

// size x value / 1024 truncated toward zero, held to the int range.
int32_t scaled(int size, int64_t value)
{
    // Glyph measures count 1024 units to the size, so 512 units at size 240 give 120; the 64-bit
    // product keeps large sizes from wrapping before the clamp.
    return clampInt(int64_t(size) * value / 1024);
}

// The glyph a measurement counts: a record whose outline was fetched. A
// record without one (the face did not open) measures 0, not the one unit
// of ink width its empty box would give.
FGFont::Glyph const* measured(FGFont const& font, int code)
{
    FGFont::Glyph const* glyph = font.findGlyph(code);
    return glyph && glyph->outline ? glyph : nullptr;
}

} // namespace

// Being noexcept, this operator may return null, and the new expression then yields null without
// running the constructor; getGlyphRecord relies on that when it tests its new record.
void* FGFont::Glyph::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGFont::Glyph::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGFont::FGFont()
    : FGChar(kFont), ascent(0), descent(0), leading(0), attachmentRelease(nullptr), m_missingOutlines(0)
{
}

FGFont::~FGFont()
{
    for (int i = 0; i < glyphs.count; ++i) {
        Glyph* glyph = glyphs.data[i];
        if (!glyph)
            continue;
        if (glyph->attachment && attachmentRelease) {
            attachmentRelease(glyph->attachment);
            glyph->attachment = nullptr;
        }
        delete glyph;
    }
    glyphs.clear();
}

bool FGFont::empty() const
{
    return false;
}

// Replaces the description and reads its metrics, but leaves the glyph table alone: glyphs already
// fetched keep their old outlines, so set the font before adding text.
bool FGFont::setFont(ZBFont const& description)
{
    if (&description != &font)
        font = description;
    int a = 0;
    int d = 0;
    int l = 0;
    FGGetGlyph fetcher;
    if (!fetcher.open(font) || !fetcher.getMetrics(a, d, l)) {
        ascent = descent = leading = 0;
        return false;
    }
    ascent = a < 0 ? 0 : a;
    descent = d < 0 ? 0 : d;
    leading = l < 0 ? 0 : l;
    // The metrics stay stored even when the result is false: an ascent of 900 with a descent of 0
    // fails yet keeps the 900.
    return ascent != 0 && descent > 0;
}

bool FGFont::getMetrics(int& ascentOut, int& descentOut, int& leadingOut) const
{
    int a = 0;
    int d = 0;
    int l = 0;
    FGGetGlyph fetcher;
    if (!fetcher.open(font) || !fetcher.getMetrics(a, d, l)) {
        ascentOut = descentOut = leadingOut = 0;
        return false;
    }
    ascentOut = a < 0 ? 0 : a;
    descentOut = d < 0 ? 0 : d;
    leadingOut = l < 0 ? 0 : l;
    return ascentOut >= 1 && descentOut > 0;
}

// Needs an index from 0 to 0xFFFF. Slots below count hold a glyph or null, and count stays within
// capacity; on failure the caller still owns the glyph.
bool FGFont::storeGlyph(int index, Glyph* glyph)
{
    if (index >= glyphs.count) {
        // The table grows to index + 1 slots; its storage grows by half at a
        // time so that codes met in rising order do not copy it each time.
        if (index >= glyphs.capacity) {
            // From a capacity of 100, index 120 grows the table to 150 slots and index 400 to 401;
            // from 60000, the cap turns 90000 into 65536.
            int64_t wanted = int64_t(glyphs.capacity) + glyphs.capacity / 2;
            if (wanted < index + 1)
                wanted = index + 1;
            if (wanted > kTableSize)
                wanted = kTableSize;
            size_t bytes;
            if (!zbBlockSize(size_t(wanted), sizeof(Glyph*), 0, &bytes))
                return false;
            Glyph** block = static_cast<Glyph**>(zbx_realloc_hook(glyphs.data, bytes));
            if (!block)
                return false;
            glyphs.data = block;
            glyphs.capacity = int(wanted);
        }
        // Skipped codes must read as null, since lookups and loops test the slots: going from 10
        // slots to index 65 clears 10 to 65.
        for (int i = glyphs.count; i <= index; ++i)
            glyphs.data[i] = nullptr;
        glyphs.count = index + 1;
    }
    glyphs.data[index] = glyph;
    return true;
}

FGFont::Glyph* FGFont::findGlyph(int code) const
{
    // The mask makes lookups agree with addGlyphs, which stores codes the same way: 0x10041 finds
    // the record of 0x41.
    int index = code & 0xFFFF;
    return index < glyphs.count ? glyphs.data[index] : nullptr;
}

FGFont::Glyph* FGFont::getGlyphRecord(int code)
{
    if (code < 0 || code >= kTableSize)
        return nullptr;
    Glyph* glyph = findGlyph(code);
    if (glyph)
        return glyph;
    glyph = new Glyph(uint16_t(code));
    if (!glyph)
        return nullptr;
    if (!storeGlyph(code, glyph)) {
        delete glyph;
        return nullptr;
    }
    // Counts records that still lack an outline; addGlyphs takes one off for each it fetches, and
    // loadAllGlyphs uses the count to skip its walk.
    ++m_missingOutlines;
    return glyph;
}

bool FGFont::addGlyphs(wchar_t const* codes)
{
    if (!codes)
        return true;
    FGGetGlyph* fetcher = nullptr;
    bool ok = true;
    for (wchar_t const* p = codes; *p; ++p) {
        Glyph* glyph = getGlyphRecord(int(uint32_t(*p) & 0xFFFF));
        if (!glyph || glyph->outline)
            continue;
        // The face is opened only at the first character without an outline, so text made of known
        // glyphs costs no open and cannot fail.
        if (!fetcher) {
            fetcher = new FGGetGlyph();
            if (!fetcher || !fetcher->open(font)) {
                ok = false;
                break;
            }
        }
        int advance = 0;
        FGRect bounds;
        FGShape* outline = fetcher->getGlyph(glyph->code, advance, bounds);
        if (outline) {
            // Outline, advance and bounds are set together, so a non-null outline vouches for the
            // other two; a glyph not fetched is tried again at the next call.
            glyph->outline = outline;
            glyph->advance = advance;
            glyph->bounds = bounds;
            --m_missingOutlines;
        }
    }
    delete fetcher;
    return ok;
}

bool FGFont::addText(wchar_t const* text)
{
    if (!text || !*text)
        return true;
    return addGlyphs(text);
}

void FGFont::addGlyphRecords(wchar_t const* codes)
{
    if (!codes)
        return;
    for (wchar_t const* p = codes; *p; ++p)
        getGlyphRecord(int(uint32_t(*p) & 0xFFFF));
}

bool FGFont::loadAllGlyphs()
{
    FGGetGlyph fetcher;
    // Opening comes before the count is tested, so the result tells whether the face opens even
    // when nothing is missing.
    if (!fetcher.open(font))
        return false;
    if (m_missingOutlines <= 0)
        return true;
    int missing = 0;
    for (int i = 0; i < glyphs.count; ++i) {
        Glyph* glyph = glyphs.data[i];
        if (!glyph || glyph->outline)
            continue;
        int advance = 0;
        FGRect bounds;
        FGShape* outline = fetcher.getGlyph(glyph->code, advance, bounds);
        if (outline) {
            glyph->outline = outline;
            glyph->advance = advance;
            glyph->bounds = bounds;
        } else {
            ++missing;
        }
    }
    m_missingOutlines = missing;
    return true;
}

int FGFont::getTextWidth(int size, wchar_t const* codes)
{
    if (!codes || !*codes)
        return 0;
    addGlyphs(codes);
    int64_t sum = 0;
    for (wchar_t const* p = codes; *p; ++p) {
        Glyph const* glyph = measured(*this, int(uint32_t(*p)));
        if (!glyph)
            continue;
        if (p[1] == 0) {
            // The last glyph counts by its ink, both edge units included, instead of its advance:
            // after one glyph advancing 600, a box from 50 to 549 adds 500 and makes 1100.
            sum += int64_t(glyph->bounds.xmax) - glyph->bounds.xmin + 1;
            break;
        }
        sum += glyph->advance;
    }
    return scaled(size, sum);
}

int FGFont::getTextAdvance(int size, wchar_t const* codes)
{
    if (!codes || !*codes)
        return 0;
    addGlyphs(codes);
    int64_t sum = 0;
    for (wchar_t const* p = codes; *p; ++p) {
        Glyph const* glyph = measured(*this, int(uint32_t(*p)));
        if (glyph)
            sum += glyph->advance;
    }
    // Scaling the whole sum loses less than scaling each glyph: three advances of 550 at size 10
    // give 16, not 3 times 5.
    return scaled(size, sum);
}

int FGFont::getCharAdvance(int size, int code)
{
    if (code != 0) {
        wchar_t one[2] = {wchar_t(code), 0};
        addGlyphs(one);
    }
    Glyph const* glyph = code != 0 ? measured(*this, code) : nullptr;
    return glyph ? scaled(size, glyph->advance) : 0;
}

int FGFont::getCharInkWidth(int size, int code)
{
    if (code != 0) {
        wchar_t one[2] = {wchar_t(code), 0};
        addGlyphs(one);
    }
    Glyph const* glyph = code != 0 ? measured(*this, code) : nullptr;
    return glyph ? scaled(size, int64_t(glyph->bounds.xmax) - glyph->bounds.xmin + 1) : 0;
}

bool FGFont::mapsCode(int code) const
{
    FGGetGlyph fetcher;
    return fetcher.open(font) && fetcher.mapsCode(code);
}

void FGFont::getTextBounds(int size, wchar_t const* codes, TextBox& box)
{
    box.advance = box.xmin = box.xmax = box.ymin = box.ymax = 0;
    if (!codes || !*codes)
        return;
    addGlyphs(codes);
    int64_t pen = 0;
    int64_t advance = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool first = true;
    for (wchar_t const* p = codes; *p; ++p) {
        Glyph const* glyph = measured(*this, int(uint32_t(*p)));
        if (!glyph)
            continue;
        FGRect const& b = glyph->bounds;
        // The first box seeds the extremes; starting from 0 would hold xmin at 0 when the ink
        // begins at 50.
        if (first) {
            xmin = b.xmin;
            xmax = b.xmax;
            ymin = b.ymin;
            ymax = b.ymax;
            first = false;
        } else {
            if (pen + b.xmin < xmin)
                xmin = pen + b.xmin;
            // Boxes are relative to the pen: after an advance of 600, a right edge of 549 lies at
            // 1149, while heights need no shift.
            if (pen + b.xmax > xmax)
                xmax = pen + b.xmax;
            if (b.ymin < ymin)
                ymin = b.ymin;
            if (b.ymax > ymax)
                ymax = b.ymax;
        }
        pen += glyph->advance;
        advance = pen;
    }
    box.advance = scaled(size, advance);
    box.xmin = scaled(size, xmin);
    box.xmax = scaled(size, xmax);
    box.ymin = scaled(size, ymin);
    box.ymax = scaled(size, ymax);
}

// Run before marking glyphs afresh: numberUsed writes only to used glyphs, so an unused one would
// otherwise keep its old index.
void FGFont::clearUsed()
{
    for (int i = 0; i < glyphs.count; ++i) {
        if (glyphs.data[i]) {
            glyphs.data[i]->used = false;
            glyphs.data[i]->index = -1;
        }
    }
}

// Numbers rise with the code from 0: with only 65 and 67 used they get 0 and 1, and the result is
// the last number, 1, or -1 when none is used.
int FGFont::numberUsed()
{
    int next = 0;
    for (int i = 0; i < glyphs.count; ++i) {
        Glyph* glyph = glyphs.data[i];
        if (glyph && glyph->used)
            glyph->index = next++;
    }
    return next - 1;
}

void FGFont::encodeUsedGlyphs(FGLib& library)
{
    for (int i = 0; i < glyphs.count; ++i) {
        Glyph* glyph = glyphs.data[i];
        // A used glyph without an outline is passed over here but keeps the number numberUsed gave
        // it.
        if (glyph && glyph->used && glyph->outline)
            glyph->outline->compileRecords(&library, false, false);
    }
}
