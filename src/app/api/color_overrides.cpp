// The colour overrides: slots linked in the order first set, so that a
// removal unlinks one slot instead of moving the ones after it, and an
// open-addressed index by pair, so that a command finds its pair without a
// walk. A batch that colours every value of a long series one by one
// therefore costs what its commands cost. A fixed hash would let a client
// pick pairs that all start their probes in a few buckets, one run that
// every new pair walks to its end; the keyed hash leaves it no such choice.
#include "app/api/color_overrides.h"

#include <climits>

#include "base/sip_hash.h"

namespace {

// The fewest index buckets; the index is at most half full.
const uint32_t kFirstBuckets = 16;

// The pair's hash under the process key (zbProcessHashWord of its eight
// bytes): the buckets take its top bits.
uint32_t pairHash(int32_t series, int32_t value)
{
    return zbProcessHashWord(uint64_t(uint32_t(series)) | (uint64_t(uint32_t(value)) << 32));
}

// The bucket where the probe of a pair of hash starts in an index of
// buckets buckets (a power of two, 16 to 2^30).
uint32_t homeOf(uint32_t hash, uint32_t buckets)
{
    return hash >> (32 - __builtin_ctz(buckets));
}

} // namespace

FCGenColorOverrides::FCGenColorOverrides()
    : m_first(-1), m_last(-1), m_free(-1), m_count(0), m_probes(0)
{
}

uint32_t FCGenColorOverrides::bucketOf(int32_t series, int32_t value, uint32_t hash) const
{
    uint32_t buckets = static_cast<uint32_t>(m_index.count);
    uint32_t mask = buckets - 1;
    uint32_t b = homeOf(hash, buckets);
    for (;;) {
        ++m_probes;
        int32_t at = m_index.data[b];
        if (at < 0)
            return b;
        FCGenColorOverride const& held = m_slots.data[at].override;
        if (held.series == series && held.value == value)
            return b;
        b = (b + 1) & mask;
    }
}

bool FCGenColorOverrides::rebuildIndex(uint32_t buckets)
{
    ZBTArray<int32_t> index;
    index.setSize(static_cast<int>(buckets));
    if (index.count != static_cast<int>(buckets))
        return false;
    for (uint32_t b = 0; b < buckets; ++b)
        index.data[b] = -1;
    uint32_t mask = buckets - 1;
    for (int32_t at = m_first; at >= 0; at = m_slots.data[at].next) {
        uint32_t b = homeOf(m_slots.data[at].hash, buckets);
        ++m_probes;
        while (index.data[b] >= 0) {
            b = (b + 1) & mask;
            ++m_probes;
        }
        index.data[b] = at;
    }
    zbSwapArrays(index, m_index);
    return true;
}

FCGenColorOverride const* FCGenColorOverrides::find(int32_t series, int32_t value) const
{
    if (m_index.count == 0)
        return nullptr;
    int32_t at = m_index.data[bucketOf(series, value, pairHash(series, value))];
    return at >= 0 ? &m_slots.data[at].override : nullptr;
}

bool FCGenColorOverrides::set(int32_t series, int32_t value, FCColor const& color)
{
    // The empty bucket where a new pair goes, found by the same probe that
    // looked for the pair, unless the index is made anew.
    uint32_t hash = pairHash(series, value);
    uint32_t bucket = 0;
    if (m_index.count > 0) {
        bucket = bucketOf(series, value, hash);
        int32_t at = m_index.data[bucket];
        if (at >= 0) {
            m_slots.data[at].override.color = color;
            return true;
        }
    }
    // A new pair: the index keeps at least half its buckets empty, so that
    // a probe ends soon.
    uint32_t buckets = static_cast<uint32_t>(m_index.count);
    if ((uint64_t(m_count) + 1) * 2 > buckets) {
        uint32_t grown = buckets == 0 ? kFirstBuckets : buckets * 2;
        if (grown > uint32_t(INT_MAX) || !rebuildIndex(grown))
            return false;
        bucket = bucketOf(series, value, hash);
    }
    int32_t at = m_free;
    Slot slot = {{series, value, color}, hash, m_last, -1};
    if (at >= 0) {
        m_free = m_slots.data[at].next;
        m_slots.data[at] = slot;
    } else {
        if (!m_slots.append(slot))
            return false;
        at = m_slots.count - 1;
    }
    if (m_last >= 0)
        m_slots.data[m_last].next = at;
    else
        m_first = at;
    m_last = at;
    m_index.data[bucket] = at;
    ++m_count;
    return true;
}

void FCGenColorOverrides::remove(int32_t series, int32_t value)
{
    if (m_index.count == 0)
        return;
    uint32_t hole = bucketOf(series, value, pairHash(series, value));
    int32_t at = m_index.data[hole];
    if (at < 0)
        return;

    Slot& gone = m_slots.data[at];
    if (gone.previous >= 0)
        m_slots.data[gone.previous].next = gone.next;
    else
        m_first = gone.next;
    if (gone.next >= 0)
        m_slots.data[gone.next].previous = gone.previous;
    else
        m_last = gone.previous;
    gone.next = m_free;
    m_free = at;
    --m_count;

    // Linear probing without markers of removed entries: each entry after
    // the hole in its run moves into it unless its home lies cyclically
    // after the hole, up to the entry's own bucket; the run then has no gap
    // that would end a later probe early.
    uint32_t mask = static_cast<uint32_t>(m_index.count) - 1;
    uint32_t next = hole;
    for (;;) {
        next = (next + 1) & mask;
        ++m_probes;
        int32_t moving = m_index.data[next];
        if (moving < 0)
            break;
        uint32_t home = homeOf(m_slots.data[moving].hash, mask + 1);
        bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
        if (stays)
            continue;
        m_index.data[hole] = moving;
        hole = next;
    }
    m_index.data[hole] = -1;
}

void FCGenColorOverrides::clear()
{
    m_slots.clear();
    m_index.clear();
    m_first = m_last = m_free = -1;
    m_count = 0;
}
