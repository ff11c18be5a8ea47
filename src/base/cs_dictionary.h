// CSDictionary: the hash map of the system, with power-of-two chained
// buckets and entries carved from a pool of fixed-size blocks; and its
// Enumerator.
//
// The enumeration order is fixed and other output depends on it (the key
// order of PDF dictionaries): the entries of the block being filled in
// insertion order, then the full blocks in the order they filled up, each in
// reverse insertion order. With 32 entries per block a dictionary of up to 31
// entries enumerates in insertion order, one of 32 in reverse order.
//
// Keys are one word: a narrow string (the entry owns a reference), a pointer
// or a four-byte colour; CSDictionaryKey<K> gives a key type its hash and
// equality. Values are raw pointers that the dictionary never deletes. The
// order above follows the pool alone: a key's hash places it in a bucket
// and nowhere else, so a hash that differs from process to process (the
// colour keys') changes no output.
//
// Removal keeps the order rule: a freed slot goes to the head of its block's
// free list and the next new entry of that block takes it, so after a
// removal from a block being filled the next new key takes the removed key's
// place; a full block that loses an entry rejoins the open blocks at their
// end and is filled again before any newer block.
#ifndef KLV_BASE_CS_DICTIONARY_H
#define KLV_BASE_CS_DICTIONARY_H

#include <cstddef>
#include <cstdint>
#include <new>

#include "base/checked_size.h"
#include "base/narrow_string.h"
#include "base/zbx.h"

// ---------------------------------------------------------------------------
// Key rules
// ---------------------------------------------------------------------------

// Hash and equality of a key type: specialised per key kind with
//   static uint32_t hash(const K& key);
//   static bool equal(const K& a, const K& b);
template <class K>
struct CSDictionaryKey;

// Pointer keys: the address shifted right by 3 times 2654435761, modulo 2^32;
// equal when the addresses are equal.
template <class T>
struct CSDictionaryKey<T*> {
    static uint32_t hash(T* key)
    {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 3) * 2654435761u);
    }
    static bool equal(T* a, T* b) { return a == b; }
};

// Narrow-string keys: the process hash of their bytes, so that keys from
// outside (the SVG document's animation lines, whose times a style sets)
// cannot be chosen to crowd one bucket; equal when they share a block or
// hold the same bytes.
uint32_t csStringKeyHash(const ZBStringA& key);

template <>
struct CSDictionaryKey<ZBStringA> {
    static uint32_t hash(const ZBStringA& key) { return csStringKeyHash(key); }
    static bool equal(const ZBStringA& a, const ZBStringA& b) { return a == b; }
};

// The hash of a four-byte colour key: the process hash of the bytes packed
// into a word with the first one lowest (zbProcessHashWord). A colour key
// type specialises CSDictionaryKey with it and compares all four bytes.
// Colours come from outside (a client colours every value of a series):
// packed into a word, those that differ only in their last two bytes would
// share a bucket up to 65536 buckets, and each new one would walk all the
// others.
uint32_t csColorKeyHash(const unsigned char bytes[4]);

// ---------------------------------------------------------------------------
// The entry pool (cs_dictionary.cpp): untyped, shared by every dictionary.
// ---------------------------------------------------------------------------

// A block: its links, its free list and slotsPerBlock slots behind the
// header. A slot is an owner word followed by one entry, rounded up to 8
// bytes; the owner word points to the block while the slot is in use and to
// the next free slot (or null) while it is free.
struct CSPoolBlock {
    CSPoolBlock* prev;  // previous block of its list
    CSPoolBlock* next;  // next block of its list
    void* freeHead;     // first free slot, or null
    int32_t freeCount;  // free slots
    size_t stride;      // bytes per slot
};

// A doubly linked list of blocks.
struct CSPoolList {
    CSPoolBlock* head;
    CSPoolBlock* tail;
    int32_t blocks;     // number of blocks in the list
};

// The pool record. Blocks, the record and every buffer come from the hooks.
struct CSEntryPool {
    size_t entrySize;       // bytes of one entry
    int32_t slotsPerBlock;  // entries per block
    CSPoolList full;        // blocks without a free slot, in the order they filled
    CSPoolList open;        // blocks with a free slot
    int32_t live;           // entries handed out
};

// Walking position of an enumeration over a pool.
struct CSPoolWalk {
    int phase;              // 0 not started, 1 open blocks, 2 full blocks
    CSPoolBlock* current;   // the block read last, or null
};

// A new empty pool, or null without memory.
CSEntryPool* csPoolCreate(size_t entrySize, int32_t slotsPerBlock);
// A fresh entry slot (uninitialised entrySize bytes), or null when no block
// could be made; the pool is unchanged then.
void* csPoolTake(CSEntryPool* pool);
// Calls visit(entry, user) for every entry in use, without allocating.
void csPoolVisit(const CSEntryPool* pool, void (*visit)(void* entry, void* user), void* user);
// Gives an entry's slot back: it becomes the head of its block's free list,
// and a block that was full moves to the end of the open list.
void csPoolGive(CSEntryPool* pool, void* entry);
// Puts the entries of the next block that holds any into buffer (room for
// slotsPerBlock pointers), in enumeration order; returns their number, 0 at
// the end of the pool.
int32_t csPoolNextBlock(const CSEntryPool* pool, CSPoolWalk* walk, void** buffer);
// Runs destroyEntry (when not null) on every entry in use, then releases
// every block and the pool record. A null pool does nothing.
void csPoolDestroy(CSEntryPool* pool, void (*destroyEntry)(void* entry));

// ---------------------------------------------------------------------------
// CSDictionary
// ---------------------------------------------------------------------------

template <class K, class V>
class CSDictionary {
public:
    // An entry of the pool.
    struct Entry {
        Entry* next;    // following entry of the same bucket, or null
        uint32_t hash;  // the key's hash
        K key;          // the key; a string key holds its own reference
        V value;        // the caller's value, never released here
    };

    // The current pair of an enumerator.
    struct KeyValuePair {
        K Key;
        V Value;
    };

    // Entries per pool block; every dictionary of the system uses 32.
    static constexpr int32_t kBlockSize = 32;

    CSDictionary()
        : m_count(0), m_mask(-1), m_buckets(nullptr), m_pool(nullptr), m_blockSize(kBlockSize), m_probes(0)
    {
    }
    CSDictionary(const CSDictionary&) = delete;
    CSDictionary& operator=(const CSDictionary&) = delete;
    // Releases the keys' references, the pool and the buckets; the values
    // are left to their owners.
    virtual ~CSDictionary()
    {
        if (m_pool) {
            csPoolDestroy(m_pool, destroyEntry);
            m_pool = nullptr;
        }
        zbx_free_hook(m_buckets);
    }

    // A dictionary made with new lives in hook storage.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Adds the entry when the key is absent; a present key keeps its value.
    // False only when the entry could not be stored for want of memory.
    bool Add(const K& key, V value) { return obtain(key, value) != nullptr; }

    // The value stored under key, or a null value when the key is absent.
    V GetValue(const K& key) const
    {
        if (m_count == 0)
            return V();
        const Entry* entry = find(key, CSDictionaryKey<K>::hash(key));
        return entry ? entry->value : V();
    }

    // The value stored under key, or a null value when the key is absent.
    V Find(const K& key) const { return GetValue(key); }

    // The value slot of key's entry; an absent key is added first with a
    // null value. Null only when the entry could not be stored for want of
    // memory. The slot stays valid until the entry is removed or the
    // dictionary is cleared or destroyed.
    V* FindOrAdd(const K& key)
    {
        Entry* entry = obtain(key, V());
        return entry ? &entry->value : nullptr;
    }

    // Removes key's entry (its key reference is dropped, the value is left
    // to its owner); true when the key was present.
    bool Remove(const K& key)
    {
        if (m_count == 0)
            return false;
        uint32_t hash = CSDictionaryKey<K>::hash(key);
        for (Entry** link = &m_buckets[hash & static_cast<uint32_t>(m_mask)]; *link; link = &(*link)->next) {
            ++m_probes;
            Entry* entry = *link;
            if (entry->hash == hash && CSDictionaryKey<K>::equal(entry->key, key)) {
                *link = entry->next;
                entry->~Entry();
                csPoolGive(m_pool, entry);
                --m_count;
                return true;
            }
        }
        return false;
    }

    // Clear that first hands every value to release (a dictionary that owns
    // its values deletes them here); it needs no memory, so nothing is left
    // behind when memory runs out.
    void Clear(void (*release)(V value))
    {
        if (m_pool && release)
            csPoolVisit(m_pool, releaseValue, &release);
        Clear();
    }

    // Removes every entry and gives back the pool and the buckets: the
    // dictionary is as new. Values are left to their owners.
    void Clear()
    {
        if (m_pool) {
            csPoolDestroy(m_pool, destroyEntry);
            m_pool = nullptr;
        }
        zbx_free_hook(m_buckets);
        m_buckets = nullptr;
        m_count = 0;
        m_mask = -1;
    }

    // Number of entries.
    int Count() const { return m_count; }
    // Number of buckets; 0 before the first entry.
    uint32_t BucketCount() const { return static_cast<uint32_t>(m_mask) + 1u; }
    // Entries that lookups, additions and removals have stepped over in
    // bucket chains since the dictionary was made: the cost a set of keys
    // incurs.
    uint64_t Probes() const { return m_probes; }

    // Walks a dictionary's entries in its fixed order. The dictionary must
    // not change or go while an enumerator walks it. Enumerators are made
    // with the standard allocator.
    class Enumerator {
    public:
        // An enumerator of a dictionary without entries yields nothing,
        // also after entries are added.
        explicit Enumerator(const CSDictionary& dictionary)
            : m_pool(dictionary.m_pool), m_walk{0, nullptr}, m_buffer(nullptr), m_bufferCount(0),
              m_position(-1), m_current{K(), V()}
        {
        }
        Enumerator(const Enumerator&) = delete;
        Enumerator& operator=(const Enumerator&) = delete;

        // Clears the current pair only.
        virtual void Dispose() { m_current = KeyValuePair{K(), V()}; }

        // Steps to the next entry and copies it into the current pair; false
        // when there is none (and on every later call).
        virtual bool MoveNext()
        {
            if (m_position < m_bufferCount)
                ++m_position;
            if (m_position >= m_bufferCount) {
                if (!m_pool)
                    return false;
                if (!m_buffer) {
                    size_t bytes = sizeof(void*) * static_cast<size_t>(m_pool->slotsPerBlock);
                    m_buffer = static_cast<void**>(zbx_malloc_hook(bytes));
                    if (!m_buffer)
                        return false;
                }
                int32_t n = csPoolNextBlock(m_pool, &m_walk, m_buffer);
                if (n == 0)
                    return false;
                m_bufferCount = n;
                m_position = 0;
            }
            const Entry* entry = static_cast<const Entry*>(m_buffer[m_position]);
            m_current.Key = entry->key;
            m_current.Value = entry->value;
            return true;
        }

        // The current pair, held inside the enumerator.
        virtual KeyValuePair& Current() { return m_current; }

        // Clears the current pair and starts over; the buffer stays.
        virtual void Reset()
        {
            m_current = KeyValuePair{K(), V()};
            m_walk = CSPoolWalk{0, nullptr};
            m_position = -1;
            m_bufferCount = 0;
        }

        virtual ~Enumerator() { zbx_free_hook(m_buffer); }

    private:
        const CSEntryPool* m_pool;  // the dictionary's pool, or null
        CSPoolWalk m_walk;          // phase and current block
        void** m_buffer;            // entries of the current block, from the hooks
        int32_t m_bufferCount;      // entries in the buffer
        int32_t m_position;         // position in the buffer, -1 before the first step
        KeyValuePair m_current;     // the current pair
    };

private:
    static_assert(alignof(Entry) <= 8, "pool slots align entries to 8 bytes");

    // The first addition: the pool and four empty buckets.
    bool start()
    {
        CSEntryPool* pool = csPoolCreate(sizeof(Entry), m_blockSize);
        if (!pool)
            return false;
        Entry** buckets = static_cast<Entry**>(zbx_malloc_hook(4 * sizeof(Entry*)));
        if (!buckets) {
            csPoolDestroy(pool, nullptr);
            return false;
        }
        for (int i = 0; i < 4; ++i)
            buckets[i] = nullptr;
        m_pool = pool;
        m_buckets = buckets;
        m_mask = 3;
        return true;
    }

    // The entry of key, added with value when absent; null when the entry
    // could not be stored.
    Entry* obtain(const K& key, V value)
    {
        if (m_mask == -1 && !start())
            return nullptr;
        uint32_t hash = CSDictionaryKey<K>::hash(key);
        if (Entry* present = find(key, hash))
            return present;
        // A table that cannot grow stays usable with longer chains.
        if (static_cast<uint32_t>(m_count) >= static_cast<uint32_t>(m_mask) + 1u)
            grow();
        void* slot = csPoolTake(m_pool);
        if (!slot)
            return nullptr;
        Entry** bucket = &m_buckets[hash & static_cast<uint32_t>(m_mask)];
        Entry* entry = new (slot) Entry{*bucket, hash, key, value};
        *bucket = entry;
        ++m_count;
        return entry;
    }

    Entry* find(const K& key, uint32_t hash) const
    {
        for (Entry* e = m_buckets[hash & static_cast<uint32_t>(m_mask)]; e; e = e->next) {
            ++m_probes;
            if (e->hash == hash && CSDictionaryKey<K>::equal(e->key, key))
                return e;
        }
        return nullptr;
    }

    // Doubles the buckets (the smallest power of two of at least 2 × count)
    // and relinks every entry, visiting them in enumeration order. Without
    // memory the table keeps its buckets.
    void grow()
    {
        uint64_t buckets = 1;
        while (buckets < 2 * static_cast<uint64_t>(m_count))
            buckets <<= 1;
        void** walkBuffer = static_cast<void**>(
            zbx_malloc_hook(sizeof(void*) * static_cast<size_t>(m_pool->slotsPerBlock)));
        if (!walkBuffer)
            return;
        size_t bytes;
        Entry** grown = nullptr;
        if (zbBlockSize(static_cast<int64_t>(buckets), sizeof(Entry*), 0, &bytes))
            grown = static_cast<Entry**>(zbx_realloc_hook(m_buckets, bytes));
        if (!grown) {
            zbx_free_hook(walkBuffer);
            return;
        }
        uint32_t mask = static_cast<uint32_t>(buckets - 1);
        for (uint64_t i = 0; i < buckets; ++i)
            grown[i] = nullptr;
        CSPoolWalk walk = {0, nullptr};
        int32_t n;
        while ((n = csPoolNextBlock(m_pool, &walk, walkBuffer)) > 0) {
            for (int32_t i = 0; i < n; ++i) {
                Entry* e = static_cast<Entry*>(walkBuffer[i]);
                Entry** bucket = &grown[e->hash & mask];
                e->next = *bucket;
                *bucket = e;
            }
        }
        zbx_free_hook(walkBuffer);
        m_buckets = grown;
        m_mask = static_cast<int32_t>(mask);
    }

    static void destroyEntry(void* entry) { static_cast<Entry*>(entry)->~Entry(); }
    static void releaseValue(void* entry, void* release)
    {
        (*static_cast<void (**)(V)>(release))(static_cast<Entry*>(entry)->value);
    }

    int32_t m_count;        // entries
    int32_t m_mask;         // buckets - 1 (as 32 bits); -1 without buckets
    Entry** m_buckets;      // bucket heads, from the hooks
    CSEntryPool* m_pool;    // the entries, null before the first
    int32_t m_blockSize;    // entries per pool block
    mutable uint64_t m_probes; // see Probes()
};

#endif
