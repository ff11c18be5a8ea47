// FGConstantPool: the constant pool of an ABC byte-code file, handing out
// indices for integers, unsigned integers, doubles, strings, namespaces,
// namespace sets and multinames. Each pool keeps its entries in insertion
// order; an entry's index is its position plus 1, because index 0 stands for
// the implicit default entry of every ABC pool. Adding a value already
// present returns its index and stores nothing.
//
// Running out of memory: an add that cannot store its value stores nothing
// and returns -1.
#ifndef KLV_SCENE_ABC_POOL_H
#define KLV_SCENE_ABC_POOL_H

#include "base/tarray.h"
#include "base/wide_string.h"

#include <cstddef>
#include <cstdint>

class FGConstantPool;

// Bucket counts of the hashed pools, in the order they grow: the largest
// prime below 2^k for k = 3 to 31.
constexpr int kFGCPBucketSteps = 29;
extern int32_t const kFGCPBucketCounts[kFGCPBucketSteps];

// Hash index over a pool's ordered entries: buckets of entry positions,
// chained through `next`. The bucket count is 7 from the first entry on;
// before an entry is added to a pool that holds more than twice as many
// entries as buckets, the buckets are rebuilt with the next count of
// kFGCPBucketCounts and every entry moves by its hash.
class FGCPHashIndex {
public:
    ZBTArray<uint32_t> hashes; // hash of the entry at each position (31 bits)
    ZBTArray<int32_t> next;    // the next position in the same bucket; -1 ends the chain
    ZBTArray<int32_t> heads;   // the first position of each bucket; -1 for an empty one
    int32_t bucketCount;       // 0 before the first entry
    int32_t step;              // position of bucketCount in kFGCPBucketCounts

    FGCPHashIndex();

    // The first position in the bucket of hash; -1 for none.
    int32_t first(uint32_t hash) const { return bucketCount > 0 ? heads.data[hash % uint32_t(bucketCount)] : -1; }
    // Records the entry at position hashes.count; false (nothing recorded)
    // when memory runs out.
    bool add(uint32_t hash);
    // Forgets every entry and the buckets.
    void clear();

private:
    // Spreads every entry over count buckets; false (the old buckets kept)
    // when memory runs out.
    bool rebuild(int32_t count);
};

// The four hashed pools share this body: entries in `Store` (a ZBTArray of
// plain values or a ZBTOArray of strings) and their hash index.
template <class T, class Store>
class FGCPHashedPool {
public:
    FGConstantPool* owner; // the constant pool this pool belongs to
    Store entries;         // values in insertion order; entry i has index i + 1
    FGCPHashIndex index;   // buckets over entries

    explicit FGCPHashedPool(FGConstantPool* owner_) : owner(owner_) {}
    FGCPHashedPool(FGCPHashedPool const&) = delete;
    FGCPHashedPool& operator=(FGCPHashedPool const&) = delete;

    // Number of entries.
    int count() const { return entries.count; }
    // Removes every entry.
    void clear()
    {
        entries.clear();
        index.clear();
    }

protected:
    // The index of the entry equal to value (==), or 0 when there is none.
    int find(T const& value, uint32_t hash) const
    {
        for (int32_t p = index.first(hash); p >= 0; p = index.next.data[p]) {
            if (entries.data[p] == value)
                return p + 1;
        }
        return 0;
    }
    // Stores value at the end; its index, or -1 when memory runs out.
    int store(T const& value, uint32_t hash)
    {
        if (entries.count >= INT32_MAX - 1 || !entries.append(value))
            return -1;
        if (!index.add(hash)) {
            entries.data[entries.count - 1] = T();
            --entries.count;
            return -1;
        }
        return entries.count;
    }
};

// Signed 32-bit integers. 0 is never stored: it is the default entry.
class FGCPInt : public FGCPHashedPool<int32_t, ZBTArray<int32_t>> {
public:
    explicit FGCPInt(FGConstantPool* owner_) : FGCPHashedPool(owner_) {}
    // The index of v; 0 for 0.
    int add(int32_t v);
};

// Unsigned 32-bit integers; 0 is stored like any value.
class FGCPUInt : public FGCPHashedPool<uint32_t, ZBTArray<uint32_t>> {
public:
    explicit FGCPUInt(FGConstantPool* owner_) : FGCPHashedPool(owner_) {}
    int add(uint32_t v);
};

// Doubles, equal as doubles: -0.0 finds +0.0, and a NaN never finds an entry,
// so each NaN added is stored anew.
class FGCPDouble : public FGCPHashedPool<double, ZBTArray<double>> {
public:
    explicit FGCPDouble(FGConstantPool* owner_) : FGCPHashedPool(owner_) {}
    int add(double v);
};

// Strings (shared), equal when they hold the same characters. The empty
// string's index is remembered from its first addition.
class FGCPString : public FGCPHashedPool<ZBStringW, ZBTOArray<ZBStringW>> {
public:
    int32_t emptyIndex; // index of the empty string; 0 until it is added

    explicit FGCPString(FGConstantPool* owner_) : FGCPHashedPool(owner_), emptyIndex(0) {}
    int add(ZBStringW const& text);
    // The string of a 1-based index into out; out of range out is emptied
    // and the result is false.
    bool get(int index, ZBStringW& out) const;
    // Removes every entry and forgets the empty string's index.
    void clear();
};

// Namespaces: a kind byte and a name (a string index). Found by a scan in
// insertion order.
class FGCPNamespace {
public:
    struct Entry {
        uint8_t kind;
        int32_t name; // string index
    };

    FGConstantPool* owner;  // holds the string pool the names go into
    ZBTArray<Entry> entries; // in insertion order

    explicit FGCPNamespace(FGConstantPool* owner_) : owner(owner_) {}
    FGCPNamespace(FGCPNamespace const&) = delete;
    FGCPNamespace& operator=(FGCPNamespace const&) = delete;

    int count() const { return entries.count; }
    // Stores name in the string pool, then the namespace (kind, name); its
    // index.
    int add(ZBStringW const& name, int kind);
    // The name and kind of a 1-based index; false (name emptied, kind 0)
    // when the namespace or its name is out of range.
    bool get(int index, ZBStringW& name, int& kind) const;
    void clear() { entries.clear(); }
};

// Namespace sets: lists of namespace indices, equal when they have the same
// indices in the same order (the empty list is a set too). Found by a scan
// in insertion order.
class FGCPNsSet {
public:
    struct Entry {
        int32_t start;  // first member in members
        int32_t length; // number of members
    };

    FGConstantPool* owner;
    ZBTArray<int32_t> members; // the members of every set, one set after another
    ZBTArray<Entry> entries;   // the sets in insertion order

    explicit FGCPNsSet(FGConstantPool* owner_) : owner(owner_) {}
    FGCPNsSet(FGCPNsSet const&) = delete;
    FGCPNsSet& operator=(FGCPNsSet const&) = delete;

    int count() const { return entries.count; }
    // The index of the set of namespaces.count indices.
    int add(ZBTArray<int> const& namespaces);
    void clear()
    {
        members.clear();
        entries.clear();
    }
};

// Multinames: a kind (0 to 0x1C) and up to two operands, by kind:
//   0x07 QName, 0x0D QNameA             namespace, name
//   0x09 Multiname, 0x0E MultinameA     name, namespace set
//   0x0F RTQName, 0x10 RTQNameA         name
//   0x1B MultinameL, 0x1C MultinameLA   namespace set
//   every other kind up to 0x1C         none
// Operands a kind does not have are stored as 0.
class FGCPMultiname {
public:
    static constexpr int kMaxKind = 0x1C;

    struct Entry {
        uint8_t kind;
        int32_t first;
        int32_t second;
    };

    FGConstantPool* owner;
    ZBTArray<Entry> entries; // in insertion order
    FGCPHashIndex index;     // over kind and operands

    explicit FGCPMultiname(FGConstantPool* owner_) : owner(owner_) {}
    FGCPMultiname(FGCPMultiname const&) = delete;
    FGCPMultiname& operator=(FGCPMultiname const&) = delete;

    int count() const { return entries.count; }
    // Operands the kind has: 2, 1 or 0.
    static int operandCount(int kind);
    // The index of (kind, first, second), the operands the kind lacks taken
    // as 0; -1 (nothing stored) for a kind outside 0 to 0x1C.
    int add(int kind, int first, int second);
    // True when the 1-based index exists and has this kind, with its
    // operands in first and second; both are 0 otherwise.
    bool get(int index, int kind, int& first, int& second) const;
    void clear()
    {
        entries.clear();
        index.clear();
    }
};

class FGConstantPool {
public:
    FGCPInt ints;
    FGCPUInt uints;
    FGCPDouble doubles;
    FGCPString strings;
    FGCPNamespace namespaces;
    FGCPNsSet nsSets;
    FGCPMultiname multinames;
    int32_t indexSlots[3]; // three index slots, -1; nothing reads or writes them

    FGConstantPool();
    FGConstantPool(FGConstantPool const&) = delete;
    FGConstantPool& operator=(FGConstantPool const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

#endif
