// Reference-counted objects: hook-backed storage and the atomic counting rule.
#include "base/ref_class.h"

#include "base/zbx.h"

void zbAtomicAddRef(std::atomic<int32_t>& count)
{
    int32_t seen = count.load(std::memory_order_relaxed);
    while (!count.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed)) {
    }
}

bool zbAtomicDropRef(std::atomic<int32_t>& count)
{
    // Only the exchange that replaced exactly 1 may delete: a count that was
    // already 0 or below belongs to an object no holder ever took.
    int32_t seen = count.load(std::memory_order_relaxed);
    while (!count.compare_exchange_weak(seen, seen - 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed)) {
    }
    return seen == 1;
}

void* ZBRefClass::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void ZBRefClass::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

void* ZBMTRefClass::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void ZBMTRefClass::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

void ZBMTRefClass::unref()
{
    if (zbAtomicDropRef(m_refCount))
        delete this;
}
