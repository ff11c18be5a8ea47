// The growable arrays of the system and its in-place quicksort.
//
// ZBTArray<T>   growable array of plain values (bytes, characters, points,
//               pointers): elements are moved by the reallocate hook and no
//               constructor or destructor runs for them. An array of pointers
//               does not own what they point to; zbDestroyTArray deletes them.
// ZBTOArray<T>  the same for objects with constructors and destructors (lists
//               of strings): every slot of its block holds a live object.
// ZPP9Array<T>  a ZBTArray that wipes its storage with zeros before release.
// ZBQuickSort   ascending in-place quicksort of a range.
//
// All storage, and the array objects themselves when created on the heap,
// come from the allocation hooks. Growth is shared: capacity 8 for the first
// block, then capacity + capacity / 2, at least count + 1 (8, 12, 18, 27, ...).
// Counts and capacities are signed 32-bit; a block size that overflows, or a
// capacity beyond INT_MAX (ZBTOArray: beyond 0x1FFFFFFF elements), is treated
// as a failed allocation.
//
// Failure rules:
// - ZBTArray::append and ZBTOArray::append return false when the new block
//   cannot be obtained; the array then stays exactly as it was and the
//   element is not stored.
// - ZBTArray::setSize that cannot grow the storage releases the old storage
//   as well and leaves an empty array without storage.
// - ZBTOArray::alloc that cannot get its block leaves an empty array without
//   storage and returns false.
// Indices are never checked: data[i] is valid for 0 <= i < count only.
//
// None of these templates is synchronised; one thread uses an array at a time.
#ifndef KLV_BASE_TARRAY_H
#define KLV_BASE_TARRAY_H

#include "base/checked_size.h"
#include "base/zbx.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// The largest element count a ZBTOArray block may hold.
constexpr int kZbMaxObjectArrayCount = 0x1FFFFFFF;

// The capacity that growth picks when an array with capacity and count needs
// one more slot: 8 for an empty array, else capacity + capacity / 2, at least
// count + 1. False when that exceeds limit.
inline bool zbArrayGrowCapacity(int capacity, int count, int limit, int* newCapacity)
{
    int64_t wanted = capacity == 0 ? 8 : int64_t(capacity) + capacity / 2;
    if (wanted < int64_t(count) + 1)
        wanted = int64_t(count) + 1;
    if (wanted > limit)
        return false;
    *newCapacity = static_cast<int>(wanted);
    return true;
}

template <class T>
class ZBTArray {
public:
    T* data;      // first element; null exactly while capacity is 0; owned
    int count;    // elements in use
    int capacity; // elements the storage holds

    ZBTArray() : data(nullptr), count(0), capacity(0) {}
    // Releases the storage; the elements are not touched.
    virtual ~ZBTArray()
    {
        if (data)
            zbx_free_hook(data);
    }

    // Two arrays never share one block.
    ZBTArray(const ZBTArray&) = delete;
    ZBTArray& operator=(const ZBTArray&) = delete;

    // Heap-created arrays live in hook memory; a null block makes the
    // new-expression yield null instead of constructing.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Adds x at the end. False when the storage could not be grown; the array
    // is then unchanged.
    bool append(const T& x)
    {
        if (count < capacity) {
            data[count++] = x;
            return true;
        }
        int newCapacity;
        size_t bytes;
        if (!zbArrayGrowCapacity(capacity, count, INT_MAX, &newCapacity)
            || !zbBlockSize(newCapacity, sizeof(T), 0, &bytes))
            return false;
        // x may be one of our own elements, which the reallocation moves.
        T copy = x;
        T* block = static_cast<T*>(zbx_realloc_hook(data, bytes));
        if (!block)
            return false;
        data = block;
        capacity = newCapacity;
        data[count++] = copy;
        return true;
    }

    // Makes room for n elements: storage that holds fewer grows to exactly
    // n (the count and the elements stay). False when it could not be
    // grown; the array is then unchanged.
    bool reserve(int n)
    {
        if (n <= capacity)
            return true;
        size_t bytes;
        if (!zbBlockSize(n, sizeof(T), 0, &bytes))
            return false;
        T* block = static_cast<T*>(zbx_realloc_hook(data, bytes));
        if (!block)
            return false;
        data = block;
        capacity = n;
        return true;
    }
    // Sets count to n. Beyond the capacity the storage grows to exactly n
    // elements (uninitialised); when that fails the array is left empty
    // without storage. n <= 0 releases the storage.
    void setSize(int n)
    {
        if (n > capacity) {
            size_t bytes;
            T* block = nullptr;
            if (zbBlockSize(n, sizeof(T), 0, &bytes))
                block = static_cast<T*>(zbx_realloc_hook(data, bytes));
            if (!block) {
                clear();
                return;
            }
            data = block;
            count = capacity = n;
        } else if (n >= 1) {
            count = n;
        } else {
            clear();
        }
    }

    // Removes the first element equal to value; nothing when it is absent.
    void remove(const T& value)
    {
        for (int i = 0; i < count; ++i) {
            if (data[i] == value) {
                --count;
                memmove(data + i, data + i + 1, size_t(count - i) * sizeof(T));
                return;
            }
        }
    }

    // Releases the storage: data null, count and capacity 0.
    void clear()
    {
        if (data)
            zbx_free_hook(data);
        data = nullptr;
        count = capacity = 0;
    }
};

// Exchanges the storage of two arrays of one kind (ZBTArray, ZBTOArray,
// ZPP9Array): blocks, counts and capacities; no element is copied or moved.
// A value built aside takes the place of another this way at no cost.
template <class Array>
void zbSwapArrays(Array& a, Array& b)
{
    auto data = a.data;
    int count = a.count;
    int capacity = a.capacity;
    a.data = b.data;
    a.count = b.count;
    a.capacity = b.capacity;
    b.data = data;
    b.count = count;
    b.capacity = capacity;
}

// Deletes every non-null element of an owning pointer array, then releases
// its storage as clear does. A slot is nulled before its element is deleted,
// and count and data are read afresh after each deletion, so an element whose
// destructor touches the array does not see itself or a stale block.
template <class T>
void zbDestroyTArray(ZBTArray<T*>& array)
{
    for (int i = 0; i < array.count; ++i) {
        T* element = array.data[i];
        if (element) {
            array.data[i] = nullptr;
            delete element;
        }
    }
    array.clear();
}

// ZBTArray whose storage is overwritten with zeros, up to the capacity,
// before it is released.
template <class T>
class ZPP9Array : public ZBTArray<T> {
public:
    ~ZPP9Array() override
    {
        if (this->data) {
            // Volatile stores: the wipe must happen although the block dies.
            volatile unsigned char* p = reinterpret_cast<unsigned char*>(this->data);
            size_t bytes = size_t(this->capacity) * sizeof(T);
            for (size_t i = 0; i < bytes; ++i)
                p[i] = 0;
        }
    }
};

// Growable array of objects. The block is a header holding the 32-bit count
// of constructed elements (always capacity), then the elements; data points
// at the first element. The header is padded to the elements' alignment and
// the count word sits just in front of data.
template <class T>
class ZBTOArray {
public:
    T* data;      // first element; owned; null while no block is held
    int count;    // elements in use
    int capacity; // constructed elements in the block (defaults beyond count)

    ZBTOArray() : data(nullptr), count(0), capacity(0) {}
    virtual ~ZBTOArray() { releaseBlock(data); }

    ZBTOArray(const ZBTOArray&) = delete;
    ZBTOArray& operator=(const ZBTOArray&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Replaces the contents with max(n, 0) default-constructed elements;
    // count and capacity become that number. False when the block cannot be
    // obtained (the array is then empty without a block).
    bool alloc(int n)
    {
        clear();
        if (n < 0)
            n = 0;
        T* block = makeBlock(n);
        if (!block)
            return false;
        data = block;
        count = capacity = n;
        return true;
    }

    // Appends a copy of x. False when a new block is needed and cannot be
    // obtained; the array is then unchanged and x is not stored.
    bool append(const T& x)
    {
        if (count < capacity) {
            data[count++] = x;
            return true;
        }
        int newCapacity;
        if (!zbArrayGrowCapacity(capacity, count, kZbMaxObjectArrayCount, &newCapacity))
            return false;
        T* block = makeBlock(newCapacity);
        if (!block)
            return false;
        for (int i = 0; i < count; ++i)
            block[i] = data[i];
        // x is copied before the old block dies: it may be one of its elements.
        block[count] = x;
        releaseBlock(data);
        data = block;
        capacity = newCapacity;
        ++count;
        return true;
    }

    // Destroys the elements (last to first) and releases the block.
    void clear()
    {
        releaseBlock(data);
        data = nullptr;
        count = capacity = 0;
    }

private:
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned element");
    static constexpr size_t kHeader = alignof(T) > sizeof(int32_t) ? alignof(T) : sizeof(int32_t);

    static int32_t* countWord(T* first)
    {
        return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(first) - sizeof(int32_t));
    }

    // A block of n default-constructed elements, or null.
    static T* makeBlock(int n)
    {
        size_t bytes;
        if (n > kZbMaxObjectArrayCount || !zbBlockSize(n, sizeof(T), kHeader, &bytes))
            return nullptr;
        char* raw = static_cast<char*>(zbx_malloc_hook(bytes));
        if (!raw)
            return nullptr;
        T* first = reinterpret_cast<T*>(raw + kHeader);
        *countWord(first) = n;
        for (int i = 0; i < n; ++i)
            new (first + i) T();
        return first;
    }

    static void releaseBlock(T* first)
    {
        if (!first)
            return;
        for (int i = *countWord(first); i-- > 0;)
            first[i].~T();
        zbx_free_hook(reinterpret_cast<char*>(first) - kHeader);
    }
};

// In-place ascending quicksort (Hoare partitioning around the middle value).
// T is the element type, K the type elements are compared as (the key); only
// operator< on K is used, and equal elements may change order. Objects are
// created with the standard allocator.
template <class T, class K = T>
class ZBQuickSort {
public:
    virtual ~ZBQuickSort() {}

    // Sorts a[lo] .. a[hi], both inclusive; a range with lo >= hi is unchanged.
    void _sort(T* a, int lo, int hi)
    {
        while (lo < hi) {
            K pivot = K(a[lo + (hi - lo) / 2]);
            int i = lo;
            int j = hi;
            while (i <= j) {
                while (K(a[i]) < pivot)
                    ++i;
                while (pivot < K(a[j]))
                    --j;
                if (i <= j) {
                    T t = a[i];
                    a[i] = a[j];
                    a[j] = t;
                    ++i;
                    --j;
                }
            }
            // The two parts are disjoint, so the order in which they are
            // sorted does not matter: recursing into the smaller one bounds
            // the stack depth by log2 of the range.
            if (j - lo < hi - i) {
                if (lo < j)
                    _sort(a, lo, j);
                lo = i;
            } else {
                if (i < hi)
                    _sort(a, i, hi);
                hi = j;
            }
        }
    }
};

#endif
