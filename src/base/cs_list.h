// Shared arrays and lists: _CSArray, a fixed-length array that several
// holders share by reference count; CSArray, the handle that holds one; and
// CSList, a list that grows on demand and keeps its items in such an array.
//
// Element types are strings (ZBStringW, ZBStringA), counted pointers (ZBRef)
// and char. A fresh slot holds the element's neutral value T(): the empty
// string, a null ZBRef, 0. An array resizes itself in place with
// zbx_realloc_hook, so element types must survive being moved bytewise: all
// of these are a single pointer or a plain value.
#ifndef KLV_BASE_CS_LIST_H
#define KLV_BASE_CS_LIST_H

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

#include "base/checked_size.h"
#include "base/ref_class.h"
#include "base/zbx.h"

template <class T>
class CSArray;
template <class T>
class CSList;

// Header and element storage of a shared array: one block from the hooks,
// the header first, length elements right behind it.
template <class T>
class _CSArrayData {
public:
    // Releases the elements from the last to the first.
    virtual ~_CSArrayData()
    {
        T* items = Data();
        for (int32_t i = m_length - 1; i >= 0; --i)
            items[i].~T();
    }
    // The block is released with zbx_free_hook when the last holder drops it.
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Number of elements, never negative.
    int32_t Length() const { return m_length; }
    // The first element; valid for Length() elements.
    T* Data() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + HeaderSize()); }
    const T* Data() const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + HeaderSize());
    }
    T& operator[](int i) { return Data()[i]; }
    const T& operator[](int i) const { return Data()[i]; }
    // References held, at the moment of the call.
    int32_t RefCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    _CSArrayData(int32_t length) : m_refCount(0), m_length(length) {}

    // Bytes before the first element: the header rounded up to the element
    // alignment.
    static constexpr size_t HeaderSize()
    {
        return (sizeof(_CSArrayData) + alignof(T) - 1) / alignof(T) * alignof(T);
    }

    std::atomic<int32_t> m_refCount; // holders; changed by the atomic rule of ZBMTRefClass
    int32_t m_length;                // elements in the block

    friend class CSArray<T>;
};

template <class T>
class _CSArray : public _CSArrayData<T> {
public:
    // Assigns count elements of src from srcIndex on to dst from dstIndex on.
    // The ranges may overlap within one array. Nothing happens for a null
    // array, a negative index or count, a range past either array's length,
    // or a count of 0.
    static void Copy(_CSArray* src, int srcIndex, _CSArray* dst, int dstIndex, int count)
    {
        if (!src || !dst || srcIndex < 0 || dstIndex < 0 || count <= 0)
            return;
        if (static_cast<int64_t>(srcIndex) + count > src->m_length
            || static_cast<int64_t>(dstIndex) + count > dst->m_length)
            return;
        T* from = src->Data() + srcIndex;
        T* to = dst->Data() + dstIndex;
        // Copying downwards when the destination lies above the source keeps
        // an overlapping move within one array from reading what it wrote.
        if (reinterpret_cast<uintptr_t>(to) >= reinterpret_cast<uintptr_t>(from)) {
            for (int i = count - 1; i >= 0; --i)
                to[i] = from[i];
        } else {
            for (int i = 0; i < count; ++i)
                to[i] = from[i];
        }
    }

private:
    explicit _CSArray(int32_t length) : _CSArrayData<T>(length) {}

    // A new array of n neutral elements with count 0, or null without
    // memory.
    static _CSArray* Create(int32_t n)
    {
        size_t bytes = 0;
        if (!zbBlockSize(n, sizeof(T), _CSArrayData<T>::HeaderSize(), &bytes))
            return nullptr;
        void* block = zbx_malloc_hook(bytes);
        if (!block)
            return nullptr;
        _CSArray* array = new (block) _CSArray(n);
        T* items = array->Data();
        for (int32_t i = 0; i < n; ++i)
            new (items + i) T();
        return array;
    }

    void AddRef() { zbAtomicAddRef(this->m_refCount); }
    // Drops one reference; deletes the array (and its elements) with the last.
    void Unref()
    {
        if (zbAtomicDropRef(this->m_refCount))
            delete this;
    }

    friend class CSArray<T>;
};

// Handle of a shared array: null (no array) or one reference to an array.
// Copies of a handle share the array; a holder that needs another length
// calls Resize, which copies an array that others hold.
template <class T>
class CSArray {
public:
    CSArray() : m_array(nullptr) {}
    CSArray(const CSArray& other) : m_array(other.m_array)
    {
        if (m_array)
            m_array->AddRef();
    }
    CSArray& operator=(const CSArray& other)
    {
        if (other.m_array)
            other.m_array->AddRef();
        _CSArray<T>* old = m_array;
        m_array = other.m_array;
        if (old)
            old->Unref();
        return *this;
    }
    ~CSArray() { Reset(); }

    // Makes the handle's array exactly n elements long (a negative n counts
    // as 0), keeping the first elements and filling new slots with the
    // neutral value. A null handle pointer does nothing. When storage runs
    // out the handle is left null (its reference dropped); other holders of
    // a shared array keep it unchanged.
    static void Resize(CSArray* handle, int n)
    {
        if (handle)
            handle->ResizeArray(n, false);
    }

    // The array, or null; the handle keeps its reference.
    _CSArray<T>* Array() const { return m_array; }
    // Elements of the array; 0 without one.
    int Length() const { return m_array ? m_array->Length() : 0; }
    // Element i, 0 <= i < Length(); not checked.
    T& operator[](int i) const { return m_array->Data()[i]; }

private:
    void Reset()
    {
        _CSArray<T>* old = m_array;
        m_array = nullptr;
        if (old)
            old->Unref();
    }

    // The body of Resize. With keepOnFailure a failure leaves the handle
    // exactly as it was (the lists rely on this to lose no items); without
    // it the handle is left null. True when the array has length n.
    bool ResizeArray(int n, bool keepOnFailure)
    {
        if (n < 0)
            n = 0;
        if (!m_array) {
            m_array = _CSArray<T>::Create(n);
            if (!m_array)
                return false;
            m_array->AddRef();
            return true;
        }
        int32_t length = m_array->Length();
        if (length == n)
            return true;
        if (m_array->RefCount() == 1)
            return ResizeOwned(n, keepOnFailure);

        _CSArray<T>* copy = _CSArray<T>::Create(n);
        if (!copy) {
            if (!keepOnFailure)
                Reset();
            return false;
        }
        int32_t kept = n < length ? n : length;
        T* from = m_array->Data();
        T* to = copy->Data();
        for (int32_t i = 0; i < kept; ++i)
            to[i] = from[i];
        copy->AddRef();
        Reset();
        m_array = copy;
        return true;
    }

    // In-place resize of an array this handle alone holds.
    bool ResizeOwned(int32_t n, bool keepOnFailure)
    {
        _CSArray<T>* array = m_array;
        int32_t length = array->Length();
        size_t bytes = 0;
        bool sized = zbBlockSize(n, sizeof(T), _CSArrayData<T>::HeaderSize(), &bytes);
        if (n < length) {
            // Shrinking cannot lose kept elements: when the smaller block is
            // refused, the array keeps its block with the shorter length.
            T* items = array->Data();
            for (int32_t i = length - 1; i >= n; --i)
                items[i].~T();
            array->m_length = n;
            void* block = sized ? zbx_realloc_hook(array, bytes) : nullptr;
            if (block)
                m_array = static_cast<_CSArray<T>*>(block);
            return true;
        }
        void* block = sized ? zbx_realloc_hook(array, bytes) : nullptr;
        if (!block) {
            // The reallocation kept the old block; without keepOnFailure it
            // goes with the handle's reference, elements and all.
            if (!keepOnFailure)
                Reset();
            return false;
        }
        array = static_cast<_CSArray<T>*>(block);
        m_array = array;
        T* items = array->Data();
        for (int32_t i = length; i < n; ++i)
            new (items + i) T();
        array->m_length = n;
        return true;
    }

    _CSArray<T>* m_array; // held array, or null

    friend class CSList<T>;
};

// A list that grows on demand. Items 0 to Count() - 1 are the list; the
// slots behind them up to Capacity() hold the neutral value. A list owns its
// array alone, so lists are not copied.
template <class T>
class CSList {
public:
    CSList() : m_count(0), m_capacity(0) {}
    CSList(const CSList&) = delete;
    CSList& operator=(const CSList&) = delete;
    // Drops the list's reference to its array, which releases the items.
    virtual ~CSList() {}

    // A list object made with new lives in hook storage.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Appends one item; capacities run 4, 8, 16, ... False when the array
    // cannot grow: the list then stays exactly as it was.
    bool Add(const T& item)
    {
        if (m_count < m_capacity) {
            ++m_count;
            m_items[m_count - 1] = item;
            return true;
        }
        if (m_count == INT32_MAX)
            return false;
        // The item may be one of this list's own slots, which the growth
        // moves: keep a copy across it.
        T kept(item);
        if (!Grow(static_cast<int64_t>(m_count) + 1))
            return false;
        ++m_count;
        m_items[m_count - 1] = kept;
        return true;
    }

    // Sets the items to the neutral value and the count to 0; the capacity
    // and the array stay.
    void Clear()
    {
        for (int32_t i = 0; i < m_count; ++i)
            m_items[i] = T();
        m_count = 0;
    }

    // Resizes the array to n slots when n differs from the capacity and is
    // not below the count; otherwise nothing. When storage runs out the list
    // keeps its capacity and items.
    void SetCapacity(int n)
    {
        if (n == m_capacity || n < m_count)
            return;
        if (m_items.ResizeArray(n, true))
            m_capacity = n;
    }

    // Inserts all items of source (which may be this list) before position
    // index, 0 <= index <= Count(). False, with the list unchanged, for an
    // index outside that range or when the array cannot grow.
    bool InsertRange(int index, const CSList& source)
    {
        int32_t n = source.m_count;
        if (n == 0)
            return true;
        if (index < 0 || index > m_count)
            return false;
        int64_t needed = static_cast<int64_t>(m_count) + n;
        if (needed > INT32_MAX)
            return false;
        if (m_capacity < needed && !Grow(needed))
            return false;
        _CSArray<T>* items = m_items.Array();
        if (index < m_count)
            _CSArray<T>::Copy(items, index, items, index + n, m_count - index);
        if (&source == this) {
            // The items before index did not move; those that followed it
            // now start at index + n.
            _CSArray<T>::Copy(items, 0, items, index, index);
            _CSArray<T>::Copy(items, index + n, items, 2 * index, m_count - index);
        } else {
            _CSArray<T>::Copy(source.m_items.Array(), 0, items, index, n);
        }
        m_count += n;
        return true;
    }

    // Number of items.
    int Count() const { return m_count; }
    // Number of item slots.
    int Capacity() const { return m_capacity; }
    // Item i, 0 <= i < Count(); not checked.
    T& operator[](int i) { return m_items[i]; }
    const T& operator[](int i) const { return m_items[i]; }

private:
    // Raises the capacity by doubling (4 when empty) to at least minimum
    // slots, through SetCapacity; true when the capacity reached minimum.
    bool Grow(int64_t minimum)
    {
        int64_t capacity = m_capacity == 0 ? 4 : static_cast<int64_t>(m_capacity) * 2;
        if (capacity < minimum)
            capacity = minimum;
        if (capacity > INT32_MAX)
            capacity = INT32_MAX;
        SetCapacity(static_cast<int>(capacity));
        return m_capacity >= minimum;
    }

    int32_t m_count;      // items in use
    int32_t m_capacity;   // item slots; the array's length when it exists
    CSArray<T> m_items;   // the items, null until the first growth
};

#endif
