#include "player/raster/column_thinning.h"

ZFColumnThinning::ZFColumnThinning(int xScale, bool on)
    : m_xScale(xScale), m_on(on), m_pending(false), m_column(0), m_count(0), m_head(), m_last(), m_low(), m_lowIndex(0),
      m_high(), m_highIndex(0)
{
}

void ZFColumnThinning::begin(ZFPoint64 const& p)
{
    startColumn(p);
}

void ZFColumnThinning::startColumn(ZFPoint64 const& p)
{
    m_pending = true;
    m_column = columnOf(p.x);
    m_count = 1;
    m_head[0] = p;
    m_last = p;
    m_low = m_high = p;
    m_lowIndex = m_highIndex = 0;
}

int ZFColumnThinning::add(ZFPoint64 const& p, ZFPoint64* out)
{
    if (!m_pending) {
        startColumn(p);
        return 0;
    }
    if (!m_on || columnOf(p.x) != m_column) {
        int n = keptPoints(out);
        startColumn(p);
        return n;
    }
    if (m_count < kMostKept)
        m_head[m_count] = p;
    // The first of equal heights is kept, so a flat stretch keeps its start.
    if (p.y < m_low.y) {
        m_low = p;
        m_lowIndex = m_count;
    }
    if (p.y > m_high.y) {
        m_high = p;
        m_highIndex = m_count;
    }
    m_last = p;
    ++m_count;
    return 0;
}

int ZFColumnThinning::finish(ZFPoint64* out)
{
    if (!m_pending)
        return 0;
    int n = keptPoints(out);
    m_pending = false;
    return n;
}

int ZFColumnThinning::keptPoints(ZFPoint64* out) const
{
    if (m_count <= kMostKept) {
        for (int i = 0; i < m_count; ++i)
            out[i] = m_head[i];
        return static_cast<int>(m_count);
    }
    // The first point, the extremes in their order along the run, the last
    // point; a point that is two of them is kept once, and so is a point
    // that repeats the one kept before it (a piece of no length would end
    // the stroke's run there).
    int64_t firstExtreme = m_lowIndex < m_highIndex ? m_lowIndex : m_highIndex;
    int64_t secondExtreme = m_lowIndex < m_highIndex ? m_highIndex : m_lowIndex;
    ZFPoint64 const& a = m_lowIndex < m_highIndex ? m_low : m_high;
    ZFPoint64 const& b = m_lowIndex < m_highIndex ? m_high : m_low;
    int n = 0;
    out[n++] = m_head[0];
    if (firstExtreme > 0 && !(a == out[n - 1]))
        out[n++] = a;
    if (secondExtreme > firstExtreme && secondExtreme > 0 && !(b == out[n - 1]))
        out[n++] = b;
    if (secondExtreme < m_count - 1 && !(m_last == out[n - 1]))
        out[n++] = m_last;
    return n;
}
