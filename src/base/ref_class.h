// Reference-counted objects: two base classes whose objects delete themselves
// when the last reference goes, and ZBRef, the counted pointer owners hold.
//
// Counting convention: a new object starts with count 0; every ZBRef that
// takes it adds 1. A raw pointer (a dictionary value, a back-pointer) holds no
// reference. Objects of both families are allocated and released through the
// allocation hooks (class-level operator new and delete), so they must be made
// with a plain new-expression; a null result of the hook makes that
// new-expression yield null without running the constructor.
#ifndef KLV_BASE_REF_CLASS_H
#define KLV_BASE_REF_CLASS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

// The atomic counting rule, shared by ZBMTRefClass and the shared arrays of
// the collections: every change is a compare-and-swap loop.
// Adds 1 to count.
void zbAtomicAddRef(std::atomic<int32_t>& count);
// Subtracts 1 from count; true when the value replaced was exactly 1, that is
// when the caller dropped the last reference and must delete the object.
bool zbAtomicDropRef(std::atomic<int32_t>& count);

// Base of objects shared on one thread: the count changes with plain
// arithmetic.
class ZBRefClass {
public:
    ZBRefClass() : m_refCount(0) {}
    // A copy is a new object: it starts without references.
    ZBRefClass(const ZBRefClass&) : m_refCount(0) {}
    // Assignment copies the derived state, never the count.
    ZBRefClass& operator=(const ZBRefClass&) { return *this; }
    // Inline: no key function, so code built with run-time type information
    // (the tests) can derive from the class.
    virtual ~ZBRefClass() {}

    // Storage of every object of the family comes from zbx_malloc_hook and
    // goes back through zbx_free_hook.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Adds one reference.
    void addRef() { ++m_refCount; }
    // Drops one reference; at 0 or below the object deletes itself and no
    // longer exists after the call.
    void unref()
    {
        int32_t left = m_refCount - 1;
        m_refCount = left;
        if (left <= 0)
            delete this;
    }
    // The number of references held.
    int32_t refCount() const { return m_refCount; }

private:
    int32_t m_refCount; // references held; signed 32-bit
};

// Base of objects that references on several threads share: the count
// changes atomically, and exactly one thread sees it go from 1 to 0.
class ZBMTRefClass {
public:
    ZBMTRefClass() : m_refCount(0) {}
    ZBMTRefClass(const ZBMTRefClass&) : m_refCount(0) {}
    ZBMTRefClass& operator=(const ZBMTRefClass&) { return *this; }
    virtual ~ZBMTRefClass() {}

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Adds one reference, atomically.
    void addRef() { zbAtomicAddRef(m_refCount); }
    // Drops one reference, atomically; the object deletes itself when the
    // count it replaced was exactly 1. A count of 0 or less only goes further
    // down: such an object was never taken and stays alive.
    void unref();
    // The number of references held at the moment of the call.
    int32_t refCount() const { return m_refCount.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_refCount; // references held; signed 32-bit
};

// Counted pointer to an object of either family, or null. A non-null ZBRef
// owns one reference.
template <class T>
class ZBRef {
public:
    ZBRef() : m_object(nullptr) {}
    // Takes the object (adds a reference when it is not null).
    ZBRef(T* object) : m_object(object)
    {
        if (m_object)
            m_object->addRef();
    }
    ZBRef(const ZBRef& other) : ZBRef(other.m_object) {}
    ~ZBRef() { reset(); }

    // The new object is taken before the old one is dropped, so assigning
    // the object already held never deletes it.
    ZBRef& operator=(T* object)
    {
        if (object)
            object->addRef();
        T* old = m_object;
        if (old)
            old->unref();
        m_object = object;
        return *this;
    }
    ZBRef& operator=(const ZBRef& other) { return *this = other.m_object; }

    // Drops the held reference and leaves the pointer null.
    void reset()
    {
        T* old = m_object;
        m_object = nullptr;
        if (old)
            old->unref();
    }

    // The raw pointer, possibly null; the ZBRef keeps its reference.
    T* get() const { return m_object; }
    operator T*() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

private:
    T* m_object; // held object, or null
};

#endif
