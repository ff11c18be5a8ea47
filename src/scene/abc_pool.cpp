/*
 * Interns constants: adding a value equal to one already held gives back its existing index. The
 * number, string and multiname pools search through a hash, while namespaces and namespace sets
 * are scanned from the start. A namespace stores its name as an index into the owner's string
 * pool. Entry indices are one more than the array position, which leaves 0 free to mean that
 * nothing was found.
 */
#include "scene/abc_pool.h"

#include "base/zbx.h"

#include <cstring>

// Each count is roughly double the one before, so moving up one step about halves the average
// chain length.
int32_t const kFGCPBucketCounts[kFGCPBucketSteps] = {
    7,        13,        31,        61,        127,       251,        509,        1021,
    2039,     4093,      8191,      16381,     32749,     65521,      131071,     262139,
    524287,   1048573,   2097143,   4194301,   8388593,   16777213,   33554393,   67108859,
    134217689, 268435399, 536870909, 1073741789, 2147483647,
};

namespace {

constexpr uint32_t kLow31 = 0x7FFFFFFF;

// ((v >> 16) + v * 65537) in 32 bits, low 31 bits kept; the shift is
// arithmetic for signed values.
uint32_t hashInt(int32_t v)
{
    // For -1 the shift gives 0xFFFFFFFF and the result is 0x7FFEFFFE, whereas hashUInt turns the
    // same bits into 0x7FFFFFFE. The two hashes are not interchangeable.
    uint32_t shifted = uint32_t(v >> 16);
    return (shifted + uint32_t(v) * 65537u) & kLow31;
}

uint32_t hashUInt(uint32_t v)
{
    return ((v >> 16) + v * 65537u) & kLow31;
}

// High word XOR low word, low 31 bits: the sign bit drops out, so -0.0 and
// +0.0 share a bucket, as the equality that finds one from the other needs.
uint32_t hashDouble(double v)
{
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    return (uint32_t(bits >> 32) ^ uint32_t(bits)) & kLow31;
}

// Sum of (c - 113) * 67^k over the characters, in 32 bits; a text of more
// than 30 characters is sampled at ten positions spread over its length.
uint32_t hashString(ZBStringW const& text)
{
    wchar_t const* chars = text.getChars();
    int64_t n = text.getLength();
    uint32_t sum = 0;
    uint32_t weight = 1;
    if (n <= 30) {
        for (int64_t k = 0; k < n; ++k) {
            sum += (uint32_t(chars[k]) - 113u) * weight;
            weight *= 67u;
        }
    } else {
        // The first and last characters are always among the ten: a length of 31 samples positions
        // 0, 3, 6, 10, 13, 16, 20, 23, 26 and 30. Texts that differ only in between share a hash,
        // so equal hashes do not prove equal texts.
        for (int64_t k = 0; k < 10; ++k) {
            sum += (uint32_t(chars[k * (n - 1) / 9]) - 113u) * weight;
            weight *= 67u;
        }
    }
    return sum & kLow31;
}

uint32_t hashMultiname(int kind, int32_t first, int32_t second)
{
    uint32_t h = uint32_t(kind);
    h = h * 0x9E3779B1u + uint32_t(first);
    h = h * 0x9E3779B1u + uint32_t(second);
    // Multiplication carries differences only towards higher bits, so the shift folds some of them
    // back into the low ones.
    return (h ^ (h >> 15)) & kLow31;
}

} // namespace

// --- FGCPHashIndex ------------------------------------------------------------

FGCPHashIndex::FGCPHashIndex() : bucketCount(0), step(-1) {}

// Requires a positive count, since it is used as a divisor. The only step that can fail comes
// before next and heads are touched, so a failed rebuild leaves the old chains usable.
bool FGCPHashIndex::rebuild(int32_t count)
{
    ZBTArray<int32_t> fresh;
    fresh.setSize(count);
    if (fresh.count != count)
        return false;
    for (int32_t b = 0; b < count; ++b)
        fresh.data[b] = -1;
    // The stored hashes are enough to relink everything without looking at the values. Each
    // position goes to the front of its chain: hashes 3 and 10 with 7 buckets both land in bucket
    // 3, whose head becomes 1, with next[1] = 0 and next[0] = -1.
    for (int32_t p = 0; p < hashes.count; ++p) {
        uint32_t b = hashes.data[p] % uint32_t(count);
        next.data[p] = fresh.data[b];
        fresh.data[b] = p;
    }
    // The new buckets take the place of the old ones without a copy.
    heads.clear();
    heads.data = fresh.data;
    heads.count = heads.capacity = count;
    // Without this the destructor of fresh would release the buffer that heads now uses.
    fresh.data = nullptr;
    fresh.count = fresh.capacity = 0;
    bucketCount = count;
    return true;
}

bool FGCPHashIndex::add(uint32_t hash)
{
    // Growth is decided before the new hash is appended: with 7 buckets the sixteenth add finds 15
    // hashes, more than 14, and moves to 13 buckets.
    if (bucketCount == 0) {
        if (!rebuild(kFGCPBucketCounts[0]))
            return false;
        step = 0;
    } else if (int64_t(hashes.count) > 2 * int64_t(bucketCount) && step + 1 < kFGCPBucketSteps) {
        // Without memory for more buckets the old ones still find everything.
        if (rebuild(kFGCPBucketCounts[step + 1]))
            ++step;
    }
    if (!hashes.append(hash))
        return false;
    // hashes and next must stay equally long, because one position indexes both, so a failure here
    // takes the hash back.
    if (!next.append(-1)) {
        --hashes.count;
        return false;
    }
    int32_t p = hashes.count - 1;
    // Computed after any rebuild, as the bucket depends on the current count.
    uint32_t b = hash % uint32_t(bucketCount);
    next.data[p] = heads.data[b];
    heads.data[b] = p;
    return true;
}

void FGCPHashIndex::clear()
{
    hashes.clear();
    next.clear();
    heads.clear();
    bucketCount = 0;
    step = -1;
}

// --- Hashed pools ---------------------------------------------------------------

int FGCPInt::add(int32_t v)
{
    // Zero is answered with index 0 and takes no entry; the unsigned and double pools have no such
    // shortcut.
    if (v == 0)
        return 0;
    uint32_t hash = hashInt(v);
    int found = find(v, hash);
    return found ? found : store(v, hash);
}

int FGCPUInt::add(uint32_t v)
{
    uint32_t hash = hashUInt(v);
    int found = find(v, hash);
    return found ? found : store(v, hash);
}

int FGCPDouble::add(double v)
{
    uint32_t hash = hashDouble(v);
    int found = find(v, hash);
    return found ? found : store(v, hash);
}

int FGCPString::add(ZBStringW const& text)
{
    if (text.isEmpty() && emptyIndex > 0)
        return emptyIndex;
    uint32_t hash = hashString(text);
    int found = find(text, hash);
    if (!found)
        found = store(text, hash);
    // Only a positive index is remembered, so a failed store is tried again by the next add.
    if (text.isEmpty() && found > 0)
        emptyIndex = found;
    return found;
}

bool FGCPString::get(int index, ZBStringW& out) const
{
    if (index < 1 || index > entries.count) {
        out = ZBStringW();
        return false;
    }
    out = entries.data[index - 1];
    return true;
}

void FGCPString::clear()
{
    FGCPHashedPool::clear();
    // A remembered index would otherwise point to an entry that has just been dropped.
    emptyIndex = 0;
}

// --- Namespaces and namespace sets ------------------------------------------------

int FGCPNamespace::add(ZBStringW const& name, int kind)
{
    // The name is interned first, which makes comparing name indices below as good as comparing
    // texts. It stays in the string pool even if the namespace itself cannot be appended.
    int nameIndex = owner->strings.add(name);
    if (nameIndex < 0)
        return -1;
    Entry entry = {uint8_t(kind), nameIndex};
    for (int i = 0; i < entries.count; ++i) {
        if (entries.data[i].kind == entry.kind && entries.data[i].name == entry.name)
            return i + 1;
    }
    if (entries.count >= INT32_MAX - 1 || !entries.append(entry))
        return -1;
    return entries.count;
}

bool FGCPNamespace::get(int index, ZBStringW& name, int& kind) const
{
    kind = 0;
    if (index < 1 || index > entries.count) {
        name = ZBStringW();
        return false;
    }
    Entry const& entry = entries.data[index - 1];
    if (!owner->strings.get(entry.name, name))
        return false;
    kind = entry.kind;
    return true;
}

// The members of all sets lie end to end in one array, and an entry records where its run starts
// and how long it is: {4, 5} followed by {6} gives members 4, 5, 6 and entries (0, 2) and (2, 1).
// Order counts in the comparison, so {1, 2} and {2, 1} are different sets.
int FGCPNsSet::add(ZBTArray<int> const& namespaces)
{
    int32_t length = namespaces.count;
    for (int i = 0; i < entries.count; ++i) {
        Entry const& entry = entries.data[i];
        if (entry.length == length
            && (length == 0
                || memcmp(members.data + entry.start, namespaces.data, size_t(length) * sizeof(int32_t)) == 0))
            return i + 1;
    }
    if (entries.count >= INT32_MAX - 1 || int64_t(members.count) + length > INT32_MAX)
        return -1;
    Entry entry = {members.count, length};
    // Members first: when the set cannot be recorded they are dropped again.
    for (int32_t i = 0; i < length; ++i) {
        if (!members.append(namespaces.data[i])) {
            members.count = entry.start;
            return -1;
        }
    }
    if (!entries.append(entry)) {
        members.count = entry.start;
        return -1;
    }
    return entries.count;
}

// --- Multinames -----------------------------------------------------------------

int FGCPMultiname::operandCount(int kind)
{
    switch (kind) {
    case 0x07:
    case 0x0D:
    case 0x09:
    case 0x0E:
        return 2;
    case 0x0F:
    case 0x10:
    case 0x1B:
    case 0x1C:
        return 1;
    default:
        return 0;
    }
}

int FGCPMultiname::add(int kind, int first, int second)
{
    if (kind < 0 || kind > kMaxKind)
        return -1;
    int operands = operandCount(kind);
    // Operands the kind does not use are zeroed so that they cannot make equal names differ: kind
    // 0x0F with (5, 9) and with (5, 3) both become (5, 0).
    Entry entry = {uint8_t(kind), operands >= 1 ? first : 0, operands >= 2 ? second : 0};
    uint32_t hash = hashMultiname(kind, entry.first, entry.second);
    // A chain can mix different hashes that fall into the same bucket, hence the full comparison.
    // Position p in the index is also the position in entries.
    for (int32_t p = index.first(hash); p >= 0; p = index.next.data[p]) {
        Entry const& e = entries.data[p];
        if (e.kind == entry.kind && e.first == entry.first && e.second == entry.second)
            return p + 1;
    }
    if (entries.count >= INT32_MAX - 1 || !entries.append(entry))
        return -1;
    // An entry without its hash would shift every later position against the index, so it is
    // removed again.
    if (!index.add(hash)) {
        --entries.count;
        return -1;
    }
    return entries.count;
}

bool FGCPMultiname::get(int index_, int kind, int& first, int& second) const
{
    first = 0;
    second = 0;
    // A valid index whose entry has another kind also fails, with both operands left at 0.
    if (index_ < 1 || index_ > entries.count || entries.data[index_ - 1].kind != kind)
        return false;
    first = entries.data[index_ - 1].first;
    second = entries.data[index_ - 1].second;
    return true;
}

// --- FGConstantPool ----------------------------------------------------------------

void* FGConstantPool::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGConstantPool::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

// Each pool gets a pointer to this object, through which the namespace pool reaches strings when
// it adds or reads a name.
FGConstantPool::FGConstantPool()
    : ints(this), uints(this), doubles(this), strings(this), namespaces(this), nsSets(this), multinames(this)
{
    for (int32_t& slot : indexSlots)
        slot = -1;
}
