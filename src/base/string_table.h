// ZBStringTable: wide strings mapped to caller-owned values in a chained hash
// table with a prime number of buckets, plus an entry index that gives every
// entry a small integer (1 or more) that stays valid until the entry is
// removed and is never reused before the table is cleared. The font
// directories keep their name tables here and rely on those indices and on
// the bucket counts.
//
// Callers pass each key with its hash, computed once (hashOf): the process
// hash (zbProcessHash32) of the characters as stored, 4 bytes each. The
// keys come from outside (the font families that style files name), and a
// hash known outside would let chosen names share one bucket at every
// size, so that every lookup walked all of them; under the process's
// secret key chosen names spread as any others do. The hash, and so the
// order of the buckets, differs from process to process: nothing written
// may follow it.
//
// Values all have one kind, chosen by the table's owner; the table never
// frees a value except through the destroying functions at the end of this
// file, and only the owner knows which of them fits.
#ifndef KLV_BASE_STRING_TABLE_H
#define KLV_BASE_STRING_TABLE_H

#include <cstdint>

#include "base/ref_class.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"

class ZBStringTable {
public:
    // A key as callers pass it.
    struct Key {
        ZBStringW string;  // the key text
        uint32_t hash;     // hashOf(string)

        Key(const ZBStringW& text, uint32_t textHash) : string(text), hash(textHash) {}
        // Computes the hash.
        explicit Key(const ZBStringW& text);
    };

    // An entry; made and deleted with the standard allocator.
    struct Entry {
        ZBStringW key;  // the key; the entry holds its own reference
        uint32_t hash;  // the key's hash
        int index;      // position in entries, 1 or more
        void* value;    // the caller's value; never freed by the table
        Entry* next;    // next entry of the same bucket, or null
    };

    // Walks the entries bucket by bucket: in an order of this process only
    // (the entry index gives a fixed one). The table must not change while
    // an iterator walks it.
    class Iterator {
    public:
        Iterator() : m_table(nullptr), m_bucket(0), m_current(nullptr) {}
        // Starts at the head of the first non-empty bucket.
        void start(const ZBStringTable& table);
        // The current entry (null when there is none) after stepping past it.
        Entry* next();

    private:
        const ZBStringTable* m_table;  // the table walked
        int m_bucket;                  // bucket of the current entry
        Entry* m_current;              // the entry next() returns, or null
    };

    // The bucket counts: the largest primes below 2^3 .. 2^32. A table
    // starts with 31 buckets and grows along this list.
    static constexpr uint32_t kPrimes[30] = {
        7u, 13u, 31u, 61u, 127u, 251u, 509u, 1021u, 2039u, 4093u,
        8191u, 16381u, 32749u, 65521u, 131071u, 262139u, 524287u, 1048573u, 2097143u, 4194301u,
        8388593u, 16777213u, 33554393u, 67108859u, 134217689u, 268435399u, 536870909u,
        1073741789u, 2147483647u, 4294967291u,
    };
    static constexpr int kFirstBucketCount = 31;

    // Heads of the bucket chains; count is the number of buckets (0 before
    // first use). Storage from the hooks.
    ZBTArray<Entry*> buckets;
    // Number of entries.
    int count;
    // The entry index: slot 0 is null once the table is in use; slot i holds
    // the entry with index i, or null after it was removed.
    ZBTArray<Entry*> entries;

    ZBStringTable() : count(0), m_probes(0) {}
    ZBStringTable(const ZBStringTable&) = delete;
    ZBStringTable& operator=(const ZBStringTable&) = delete;
    // Deletes the entries (not the values) and releases both arrays.
    ~ZBStringTable();

    // The process hash of length characters (length * 4 bytes); a null or
    // negative run hashes as the empty one.
    static uint32_t hashOf(const wchar_t* chars, int length);

    // The three insertions add an entry unless the key is present; a present
    // key keeps its value. When memory runs out nothing is added and they
    // report it: insert with 0, add with false, findOrAdd with null.
    // The index of the new or the present entry.
    int insert(const Key& key, void* value);
    // True when an entry was added, false when the key was present.
    bool add(const Key& key, void* value);
    // The present entry or the new one.
    Entry* findOrAdd(const Key& key, void* value);

    // The entry of the key, or null.
    Entry* lookup(const Key& key) const;
    // The entry whose key is exactly the length characters of chars,
    // hashing them here; or null.
    Entry* find(const wchar_t* chars, int length) const;
    // Stores value in the key's entry; false when the key is absent.
    bool setValue(const Key& key, void* value);
    // Unlinks and deletes an entry of this table; its index slot becomes null
    // and its value is left to the caller. An entry that is not in this
    // table's chain is left alone.
    void remove(Entry* entry);
    // Removes the key's entry and returns its value; null when absent.
    void* removeKey(const Key& key);
    // Shortens the index by its trailing null slots, keeping slot 0; the
    // storage stays.
    void compactIndex();
    // Entries on the longest bucket chain.
    int maxChainLength() const;
    // Entries that lookups and insertions have stepped over in bucket
    // chains since the table was made: the cost a set of keys incurs.
    uint64_t probes() const { return m_probes; }
    // Deletes every entry (not the values) and releases both arrays: the
    // table is as new.
    void clear();

private:
    // Makes the first 31 buckets and index slot 0, or moves to the next
    // prime. False when memory runs out; the table is then unchanged.
    bool grow();
    // The insertion shared by insert, add and findOrAdd; *added tells
    // whether the entry is new. Null when memory runs out.
    Entry* addEntry(const Key& key, void* value, bool* added);
    Entry* match(const Key& key) const;
    void deleteEntries();
    uint32_t bucketOf(uint32_t hash) const { return hash % static_cast<uint32_t>(buckets.count); }

    mutable uint64_t m_probes; // see probes()
};

// Deletes every value as a T that was made in zbx_malloc_hook storage (its
// destructor runs, then zbx_free_hook releases it), then clears the table.
// The font directories use it with T = ZBStringW: their values must be
// allocated through zbx_malloc_hook.
template <class T>
void zbDestroyTable(ZBStringTable& table)
{
    // Destroying a value may shrink the index: the position is brought back
    // within it after every entry visited.
    for (int i = table.entries.count - 1; i >= 1; --i) {
        ZBStringTable::Entry* entry = table.entries.data[i];
        if (entry && entry->value) {
            T* value = static_cast<T*>(entry->value);
            entry->value = nullptr;
            value->~T();
            zbx_free_hook(value);
        }
        if (i > table.entries.count)
            i = table.entries.count;
    }
    table.clear();
}

// Drops one reference on every value, each stored as a ZBRefClass pointer,
// then clears the table.
void zbReleaseTable(ZBStringTable& table);

#endif
