// The colour overrides of a chart request: at most one per pair (series,
// what it colours), kept in the order in which their pairs were first set,
// found by their pair through a hash index keyed with the process's secret
// key, so that pairs chosen by a client spread over the index as any others
// do. Setting, replacing and removing one costs the same however many are
// held, and a walk visits them in order at a cost in proportion to how many
// are held.
#ifndef KLV_APP_API_COLOR_OVERRIDES_H
#define KLV_APP_API_COLOR_OVERRIDES_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/styles/style_fields.h"

// One colour override: a whole series (value -1, and any other value below
// -2, which colours the whole series too), its trend line (-2) or one of its
// values (the value index).
struct FCGenColorOverride {
    int32_t series; // 0..10000
    int32_t value;  // -2 trend line, another negative value the series, else a value index
    FCColor color;  // red, green, blue, alpha
};

class FCGenColorOverrides {
    // One slot of the store: a held override with its neighbours in the
    // order first set, or a free slot on the free list.
    struct Slot {
        FCGenColorOverride override;
        uint32_t hash;    // the top 32 bits of the pair's keyed hash, kept for the index's rebuilds
        int32_t previous; // the slot held before this one, -1 at the first; free slots: unused
        int32_t next;     // the slot held after this one, -1 at the last; free slots: the next free one
    };

public:
    // Walks the overrides in the order first set.
    class Iterator {
    public:
        Iterator(Slot const* slots, int32_t at) : m_slots(slots), m_at(at) {}
        FCGenColorOverride const& operator*() const { return m_slots[m_at].override; }
        Iterator& operator++()
        {
            m_at = m_slots[m_at].next;
            return *this;
        }
        bool operator!=(Iterator const& other) const { return m_at != other.m_at; }

    private:
        Slot const* m_slots;
        int32_t m_at; // the slot, -1 past the last
    };

    FCGenColorOverrides();
    FCGenColorOverrides(FCGenColorOverrides const&) = delete;
    FCGenColorOverrides& operator=(FCGenColorOverrides const&) = delete;

    // The overrides held.
    int count() const { return m_count; }
    Iterator begin() const { return Iterator(m_slots.data, m_first); }
    Iterator end() const { return Iterator(m_slots.data, -1); }

    // The override of the pair, or null; valid until the next change.
    FCGenColorOverride const* find(int32_t series, int32_t value) const;
    // The pair's override takes color: an existing one keeps its place, a
    // new one comes last. False when memory ran out for a new one, which is
    // then not held (the others stay as they were).
    bool set(int32_t series, int32_t value, FCColor const& color);
    // The pair's override, if any, is removed; the others keep their order.
    void remove(int32_t series, int32_t value);
    // Removes every override and releases the storage.
    void clear();
    // The index buckets looked at so far by every operation: a measure of
    // the work of the index that does not depend on the machine.
    uint64_t probes() const { return m_probes; }

private:
    // The index bucket of the pair's slot, or the empty bucket where it
    // would go (m_index holds at least one empty bucket); hash is the
    // pair's (pairHash in the source).
    uint32_t bucketOf(int32_t series, int32_t value, uint32_t hash) const;
    // The index rebuilt with buckets buckets (a power of two) from the held
    // slots; false, the index unchanged, when memory ran out.
    bool rebuildIndex(uint32_t buckets);

    ZBTArray<Slot> m_slots;     // held and free slots
    ZBTArray<int32_t> m_index;  // open-addressed by pair, linear probing: a slot number, -1 empty
    int32_t m_first;            // first slot in order, -1 when none is held
    int32_t m_last;             // last slot in order, -1 when none is held
    int32_t m_free;             // first free slot, -1 when none
    int m_count;                // overrides held
    mutable uint64_t m_probes;  // index buckets looked at (probes())
};

#endif
