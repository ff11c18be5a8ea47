// The string table: prime-sized chained buckets and the entry index.
#include "base/string_table.h"

#include <climits>
#include <cstring>
#include <new>

#include "base/checked_size.h"
#include "base/sip_hash.h"

// Keeps each entry reachable in two ways: through its bucket chain for searches by key, and
// through an index slot for access by number. The insertions funnel into addEntry, which searches
// with match, grows the buckets when needed and then fills both structures; lookup also relies on
// match, while find walks a chain itself. Removal has to update chain, index and count together.
// Values are only stored and handed back, except in zbReleaseTable, which drops their references
// before clearing.
ZBStringTable::Key::Key(const ZBStringW& text)
    : string(text), hash(ZBStringTable::hashOf(text.getChars(), text.getLength()))
{
}

ZBStringTable::~ZBStringTable()
{
    if (count != 0)
        deleteEntries();
}

uint32_t ZBStringTable::hashOf(const wchar_t* chars, int length)
{
    if (!chars || length < 0)
        length = 0;
    return zbProcessHash32(chars, static_cast<size_t>(length) * sizeof(wchar_t));
}

// Existing entries are relinked, not reallocated, so Entry pointers and indices stay valid across
// growth.
bool ZBStringTable::grow()
{
    if (buckets.count == 0) {
        buckets.setSize(kFirstBucketCount);
        if (!buckets.data)
            return false;
        for (int i = 0; i < buckets.count; ++i)
            buckets.data[i] = nullptr;
        // Slot 0 is never an entry, so 0 can mean "no entry".
        if (!entries.append(nullptr)) {
            buckets.clear();
            return false;
        }
        return true;
    }
    uint32_t current = static_cast<uint32_t>(buckets.count);
    uint32_t prime = 0;
    // Picks the first prime above the current count, so 31 buckets become 61; prime stays 0 once
    // the list is exhausted.
    for (uint32_t p : kPrimes) {
        if (p > current) {
            prime = p;
            break;
        }
    }
    size_t bytes;
    // Bucket counts are stored as int, so the last prime, 4294967291, is refused here.
    if (prime == 0 || prime > INT_MAX || !zbBlockSize(prime, sizeof(Entry*), 0, &bytes))
        return false;
    Entry** fresh = static_cast<Entry**>(zbx_malloc_hook(bytes));
    if (!fresh)
        return false;
    memset(fresh, 0, bytes);
    for (int b = 0; b < buckets.count; ++b) {
        Entry* e = buckets.data[b];
        while (e) {
            // Saved first, because pushing e onto its new chain overwrites e->next.
            Entry* next = e->next;
            Entry** head = &fresh[e->hash % prime];
            e->next = *head;
            *head = e;
            e = next;
        }
    }
    zbx_free_hook(buckets.data);
    buckets.data = fresh;
    buckets.count = buckets.capacity = static_cast<int>(prime);
    return true;
}

// Needs at least one bucket, since bucketOf divides by their number: addEntry grows an empty table
// first, and lookup returns early when count is 0.
ZBStringTable::Entry* ZBStringTable::match(const Key& key) const
{
    for (Entry* e = buckets.data[bucketOf(key.hash)]; e; e = e->next) {
        ++m_probes;
        // Equality shares the block test and the character comparison.
        if (e->hash == key.hash && e->key == key.string)
            return e;
    }
    return nullptr;
}

ZBStringTable::Entry* ZBStringTable::addEntry(const Key& key, void* value, bool* added)
{
    *added = false;
    if (buckets.count == 0 && !grow())
        return nullptr;
    if (Entry* present = match(key))
        return present;
    // Checked before the new entry counts: 31 buckets carry up to 63
    // entries. A table that cannot grow goes on with longer chains.
    if (static_cast<int64_t>(count) > 2 * static_cast<int64_t>(buckets.count))
        grow();
    // The index is the slot that the append below fills, so nothing may be appended in between.
    Entry* entry = new (std::nothrow) Entry{key.string, key.hash, entries.count, value, nullptr};
    if (!entry)
        return nullptr;
    // Into the index first: when it cannot grow, nothing is linked yet.
    if (!entries.append(entry)) {
        delete entry;
        return nullptr;
    }
    Entry** head = &buckets.data[bucketOf(key.hash)];
    entry->next = *head;
    *head = entry;
    ++count;
    *added = true;
    return entry;
}

int ZBStringTable::insert(const Key& key, void* value)
{
    bool added;
    Entry* entry = addEntry(key, value, &added);
    // 0 is free to signal failure because slot 0 never holds an entry.
    return entry ? entry->index : 0;
}

bool ZBStringTable::add(const Key& key, void* value)
{
    bool added;
    addEntry(key, value, &added);
    return added;
}

ZBStringTable::Entry* ZBStringTable::findOrAdd(const Key& key, void* value)
{
    bool added;
    return addEntry(key, value, &added);
}

ZBStringTable::Entry* ZBStringTable::lookup(const Key& key) const
{
    if (count == 0)
        return nullptr;
    return match(key);
}

ZBStringTable::Entry* ZBStringTable::find(const wchar_t* chars, int length) const
{
    // Null with a positive length is refused here; hashOf would treat it as empty text.
    if (count == 0 || length < 0 || (!chars && length > 0))
        return nullptr;
    uint32_t hash = hashOf(chars, length);
    for (Entry* e = buckets.data[bucketOf(hash)]; e; e = e->next) {
        ++m_probes;
        // Comparing lengths first keeps memcmp within the stored key.
        if (e->key.getLength() == length
            && memcmp(e->key.getChars(), chars, static_cast<size_t>(length) * sizeof(wchar_t)) == 0)
            return e;
    }
    return nullptr;
}

bool ZBStringTable::setValue(const Key& key, void* value)
{
    Entry* entry = lookup(key);
    if (!entry)
        return false;
    // The previous value is overwritten without being released; a caller that still needs it must
    // fetch it beforehand.
    entry->value = value;
    return true;
}

void ZBStringTable::remove(Entry* entry)
{
    if (!entry || buckets.count == 0)
        return;
    // link addresses the pointer that leads to the entry, so the bucket head and a mid-chain entry
    // are unlinked the same way.
    Entry** link = &buckets.data[bucketOf(entry->hash)];
    while (*link && *link != entry)
        link = &(*link)->next;
    if (!*link)
        return;
    *link = entry->next;
    --count;
    entries.data[entry->index] = nullptr;
    delete entry;
}

void* ZBStringTable::removeKey(const Key& key)
{
    Entry* entry = lookup(key);
    if (!entry)
        return nullptr;
    // Read before remove, which deletes the entry.
    void* value = entry->value;
    remove(entry);
    return value;
}

void ZBStringTable::compactIndex()
{
    if (entries.count == 0)
        return;
    int length = entries.count;
    // With 6 slots of which 4 and 5 are null, the length becomes 4, and the next insertion gets
    // index 4.
    while (length > 1 && !entries.data[length - 1])
        --length;
    entries.count = length;
}

int ZBStringTable::maxChainLength() const
{
    if (count == 0 || buckets.count == 0)
        return 0;
    int longest = 0;
    for (int b = 0; b < buckets.count; ++b) {
        int n = 0;
        for (Entry* e = buckets.data[b]; e; e = e->next)
            ++n;
        if (n > longest)
            longest = n;
    }
    return longest;
}

// Leaves count and the index slots as they were, so clear resets them afterwards.
void ZBStringTable::deleteEntries()
{
    // Every entry is in exactly one chain.
    for (int b = 0; b < buckets.count; ++b) {
        Entry* e = buckets.data[b];
        buckets.data[b] = nullptr;
        while (e) {
            Entry* next = e->next;
            delete e;
            e = next;
        }
    }
}

void ZBStringTable::clear()
{
    deleteEntries();
    buckets.clear();
    entries.clear();
    count = 0;
}

void ZBStringTable::Iterator::start(const ZBStringTable& table)
{
    m_table = &table;
    m_current = nullptr;
    for (m_bucket = 0; m_bucket < table.buckets.count; ++m_bucket) {
        if (table.buckets.data[m_bucket]) {
            m_current = table.buckets.data[m_bucket];
            break;
        }
    }
}

ZBStringTable::Entry* ZBStringTable::Iterator::next()
{
    Entry* entry = m_current;
    if (!entry)
        return nullptr;
    // Steps ahead before returning; when the chain ends, the loop skips empty buckets, and
    // m_current stays null after the last one.
    m_current = entry->next;
    while (!m_current && ++m_bucket < m_table->buckets.count)
        m_current = m_table->buckets.data[m_bucket];
    return entry;
}

void zbReleaseTable(ZBStringTable& table)
{
    for (int i = table.entries.count - 1; i >= 1; --i) {
        ZBStringTable::Entry* entry = table.entries.data[i];
        if (entry && entry->value) {
            ZBRefClass* value = static_cast<ZBRefClass*>(entry->value);
            // Nulled before unref, so code run by the release can't find the value here again.
            entry->value = nullptr;
            value->unref();
        }
        // If the index shrinks to 4 slots while i is 9, i becomes 4 and the loop's decrement
        // resumes at slot 3, the last one left.
        if (i > table.entries.count)
            i = table.entries.count;
    }
    table.clear();
}
