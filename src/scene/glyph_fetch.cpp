// FGGetGlyph: TrueType glyph outlines turned into shape edges, face metrics
// and character coverage; the code range helpers.
#include "scene/movie_font.h"

#include "base/checked_size.h"
#include "base/zbx.h"
#include "media/font_system.h"

#include FT_OUTLINE_H

#include <climits>
#include <cstring>

namespace {

// Glyphs load unscaled in font units, without bitmaps, ignoring any
// transform set on the face, with the linear advance in font units.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM
                                | FT_LOAD_LINEAR_DESIGN;
static_assert(kLoadFlags == 0x2809, "glyph load flags");

constexpr int kEm = 1024;

// Saturates at the int limits, because the scaled 64-bit values passed in can lie beyond them.
int32_t clampInt(int64_t v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int32_t(v);
}

// Builds the edges of one glyph outline. Font units become em units by
// 1024 / unitsPerEm (0.5 for the usual 2048-unit faces, so a 1000-unit face
// is not drawn at half its size), computed exactly in integers and
// truncated toward zero; y is negated to grow downwards.
class OutlineBuilder {
public:
    OutlineBuilder(FGShape& shape, int64_t unitsPerEm) : m_shape(shape), m_units(unitsPerEm) {}

    FGPoint convert(FT_Vector const& v) const
    {
        // The product is formed in 64 bits, and the division truncates before the sign is flipped:
        // y = 3 in a 2048-unit face gives 3 * 1024 / 2048 = 1, then -1.
        return FGPoint(clampInt(int64_t(v.x) * kEm / m_units), clampInt(-(int64_t(v.y) * kEm / m_units)));
    }

    // One contour of points first..last (inclusive) of the outline.
    void contour(FT_Outline const& outline, int first, int last)
    {
        FGPoint start;
        int from;
        int to;
        // A contour may begin with a control point (tag 0). The start is then the last point if
        // that lies on the curve, otherwise the midpoint of first and last. The range from..to
        // leaves out only a point that serves as the start itself; for a midpoint start both ends
        // are still walked. A contour of a single point adds no edge.
        if (tag(outline, first) != 0) {
            start = convert(outline.points[first]);
            from = first + 1;
            to = last;
        } else if (tag(outline, last) == 1) {
            start = convert(outline.points[last]);
            from = first;
            to = last - 1;
        } else {
            start = mid(convert(outline.points[first]), convert(outline.points[last]));
            from = first;
            to = last;
        }
        m_pen = start;
        m_pending = false;
        for (int i = from; i <= to; ++i) {
            FGPoint v = convert(outline.points[i]);
            if (tag(outline, i) == 1) {
                onCurve(v);
            } else if (!m_pending) {
                m_control = v;
                m_pending = true;
            } else {
                // Two control points in a row imply a curve point halfway between them: with
                // controls (0, 0) and (10, 4) one curve ends at (5, 2), and (10, 4) becomes the
                // control of the next.
                FGPoint m = mid(m_control, v);
                curveTo(m);
                m_control = v;
                m_pending = true;
            }
        }
        // Closes the contour, with a curve if a control point is still pending.
        onCurve(start);
    }

private:
    // The low two bits of a FreeType point tag: 1 marks a point on the curve, 0 a quadratic
    // control point. The higher bits carry other flags and must be masked off.
    static int tag(FT_Outline const& outline, int i) { return outline.tags[i] & 0x03; }

    static FGPoint mid(FGPoint const& a, FGPoint const& b)
    {
        // The sum is taken in 64 bits because two saturated coordinates would overflow an int.
        // Halving truncates toward zero, so -3 and 0 give -1.
        return FGPoint(int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2));
    }

    // An on-curve point: a curve through the pending control, or a line.
    void onCurve(FGPoint const& v)
    {
        if (m_pending)
            curveTo(v);
        else
            lineTo(v);
        m_pending = false;
    }

    // A curve from the pen through the pending control to end; a line when
    // the control sits on either end point.
    void curveTo(FGPoint const& end)
    {
        if (m_control == m_pen || m_control == end)
            lineTo(end);
        else
            m_shape.addCurve(m_pen, m_control, end);
        m_pen = end;
    }

    void lineTo(FGPoint const& end)
    {
        // Distinct font points can fall together after scaling; they leave no zero-length edge.
        if (end != m_pen)
            m_shape.addLine(m_pen, end);
        m_pen = end;
    }

    FGShape& m_shape;
    int64_t m_units;
    // End of the last edge, where the next one starts.
    FGPoint m_pen;
    // Control point waiting for its end point; it has meaning only while m_pending is true.
    FGPoint m_control;
    bool m_pending = false;
};

} // namespace

// Since this is noexcept, a null from the hook makes the new expression yield null without running
// the constructor, so callers test the pointer.
void* FGGetGlyph::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGGetGlyph::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGGetGlyph::FGGetGlyph() : face(nullptr), unitsPerEm(2048), m_system(nullptr) {}

FGGetGlyph::~FGGetGlyph()
{
    if (face && m_system)
        m_system->releaseFace(face);
}

// The object stays bound to the first font it opens: later calls return true without looking at
// their argument. The two members are set together, after both lookups have succeeded, so the
// destructor releases exactly what was obtained here.
bool FGGetGlyph::open(ZBFont const& font)
{
    if (face)
        return true;
    ZBFontSystem* system = ZBFontSystem::instance();
    if (!system)
        return false;
    FT_Face found = system->getFace(font);
    if (!found)
        return false;
    m_system = system;
    face = found;
    // unitsPerEm is a divisor in the outline and advance scaling, so a face that reports 0 gets
    // 2048 instead.
    unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    return true;
}

bool FGGetGlyph::getMetrics(int& ascent, int& descent, int& leading)
{
    ascent = descent = leading = 0;
    if (!face)
        return false;
    int64_t ascender = face->ascender;
    int64_t descender = face->descender;
    int64_t height = face->height;
    // A face without a line distance has no proportions to give.
    if (height == 0)
        return false;
    // Ascent is scaled by the line height and not by the em: an ascender of 1800 in a height of
    // 2400 gives 1800 * 1024 / 2400 = 768.
    ascent = clampInt(ascender * kEm / height);
    // FreeType gives the descender as negative below the baseline; the sign is flipped to make the
    // descent positive.
    descent = clampInt(-descender * kEm / height);
    leading = int16_t(uint16_t(uint64_t(height - ascender - descender) & 0xFFFF));
    return true;
}

// Null comes back only when no face is open or the shape cannot be allocated. A glyph that fails
// to load, or has no outline, still yields a shape without edges; a failed load also leaves the
// advance at 0.
FGShape* FGGetGlyph::getGlyph(int code, int& advance, FGRect& bounds)
{
    advance = 0;
    bounds = FGRect();
    if (!face)
        return nullptr;
    FGShape* shape = new FGShape();
    if (!shape)
        return nullptr;
    FGFillStyle black;
    black.type = FGFillStyle::kSolid;
    black.alpha = 255;
    if (!shape->fillStyles.append(black))
        shape->incomplete = true;
    shape->penFill0 = 1;
    {
        // The face's glyph slot is shared by every user of the face.
        ZBFontSystem::Lock lock(m_system);
        // A code the charmap lacks gives index 0, which loads the face's missing-glyph picture.
        // mapsCode tells such codes apart.
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(uint32_t(code)));
        if (FT_Load_Glyph(face, index, kLoadFlags) == 0) {
            FT_GlyphSlot slot = face->glyph;
            // The load flags leave this advance in font units, so it is scaled like the points:
            // 1229 in a 2048-unit face becomes 614.
            advance = clampInt(int64_t(slot->linearHoriAdvance) * kEm / unitsPerEm);
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Outline const& outline = slot->outline;
                OutlineBuilder builder(*shape, unitsPerEm);
                int first = 0;
                for (int c = 0; c < outline.n_contours; ++c) {
                    int last = outline.contours[c];
                    // Contour ends must not run backwards or past the points. At the first that
                    // does, the walk stops and the contours built so far are kept.
                    if (last < first || last >= outline.n_points)
                        break;
                    builder.contour(outline, first, last);
                    first = last + 1;
                }
            }
        }
    }
    shape->updateBounds();
    bounds = shape->bounds;
    return shape;
}

bool FGGetGlyph::mapsCode(int code)
{
    if (!face || code <= 0)
        return false;
    ZBFontSystem::Lock lock(m_system);
    return FT_Get_Char_Index(face, FT_ULong(uint32_t(code))) != 0;
}

// One bit per code below 0x10000: 2048 words of 32 bits.
bool FGGetGlyph::getCodeCoverage(ZBTArray<uint32_t>& coverage)
{
    coverage.clear();
    if (!face)
        return false;
    coverage.setSize(2048);
    if (coverage.count != 2048)
        return false;
    ZBFontSystem::Lock lock(m_system);
    // With no charmap to walk, every code is reported as covered.
    if (!face->charmap || face->num_glyphs <= 0) {
        memset(coverage.data, 0xFF, 2048 * sizeof(uint32_t));
        return true;
    }
    memset(coverage.data, 0, 2048 * sizeof(uint32_t));
    FT_UInt index = 0;
    // FreeType sets index to 0 once the charmap has no further code, which ends the loop.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        if (code < 0x10000)
            coverage.data[code / 32] |= 1u << (code % 32);
    }
    return true;
}

bool FGGetGlyph::getCodeRanges(ZBTArray<uint16_t>& ranges)
{
    ranges.clear();
    if (!face)
        return false;
    ZBTArray<uint16_t> codes;
    {
        ZBFontSystem::Lock lock(m_system);
        // The ranges stay empty here, which fgCodeRangesContain takes to mean every code, in line
        // with the full bitmap of getCodeCoverage.
        if (!face->charmap || face->num_glyphs <= 0)
            return true;
        FT_UInt index = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && codes.count < face->num_glyphs;
             code = FT_Get_Next_Char(face, code, &index)) {
            if (code < 0x10000 && !codes.append(uint16_t(code)))
                break;
        }
    }
    fgCodeRangesFromCodes(ranges, codes);
    return true;
}

// Sorts the caller's codes in place, then merges neighbours and duplicates into inclusive first,
// last pairs: 7, 5, 6, 6, 9 becomes 5, 7, 9, 9.
void fgCodeRangesFromCodes(ZBTArray<uint16_t>& ranges, ZBTArray<uint16_t>& codes)
{
    ranges.clear();
    if (codes.count > 1) {
        ZBQuickSort<uint16_t> sorter;
        sorter._sort(codes.data, 0, codes.count - 1);
    }
    for (int i = 0; i < codes.count;) {
        uint16_t first = codes.data[i];
        uint16_t last = first;
        ++i;
        // last + 1 is computed as an int, so after 65535 it is 65536 and does not wrap round to
        // match 0.
        while (i < codes.count && (codes.data[i] == last || codes.data[i] == last + 1))
            last = codes.data[i++];
        // A partial list would deny codes that are present, so it is dropped as a whole.
        if (!ranges.append(first) || !ranges.append(last)) {
            ranges.clear();
            return;
        }
    }
    if (ranges.count == 0) {
        ranges.clear();
    } else if (ranges.count < ranges.capacity) {
        size_t bytes;
        // Trims the block to the entries in use. If the size or the reallocation fails, the larger
        // block simply stays in use with its capacity unchanged.
        if (zbBlockSize(ranges.count, sizeof(uint16_t), 0, &bytes)) {
            uint16_t* block = static_cast<uint16_t*>(zbx_realloc_hook(ranges.data, bytes));
            if (block) {
                ranges.data = block;
                ranges.capacity = ranges.count;
            }
        }
    }
}

// Binary search that needs the pairs ascending and disjoint, as fgCodeRangesFromCodes leaves them.
// For 5, 7, 9, 9 and code 8, the first pair moves lo to 1, the second moves hi to 0, and the
// search ends with false.
bool fgCodeRangesContain(ZBTArray<uint16_t> const& ranges, int code)
{
    int pairs = ranges.count / 2;
    if (pairs == 0)
        return true;
    int lo = 0;
    int hi = pairs - 1;
    while (lo <= hi) {
        int m = lo + (hi - lo) / 2;
        int first = ranges.data[2 * m];
        int last = ranges.data[2 * m + 1];
        if (code < first)
            hi = m - 1;
        else if (code > last)
            lo = m + 1;
        else
            return true;
    }
    return false;
}
