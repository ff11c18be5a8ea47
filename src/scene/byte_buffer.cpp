/*
 * Appends bytes at size, with grow as the gate each append passes before it touches the storage.
 * Since data may move inside grow, addresses into the buffer must be worked out after that call. A
 * refused append leaves size and the bytes unchanged, so a caller can write a whole sequence and
 * test failed once at the end.
 */
#include "scene/byte_buffer.h"

#include "base/zbx.h"

#include <climits>
#include <cstring>

void* FGByteBuffer::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGByteBuffer::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGByteBuffer::FGByteBuffer() : data(inlineData), capacity(kInlineSize), size(0), failed(false) {}

FGByteBuffer::~FGByteBuffer()
{
    if (data != inlineData)
        zbx_free_hook(data);
}

void FGByteBuffer::reset()
{
    size = 0;
    failed = false;
}

bool FGByteBuffer::grow(int64_t n)
{
    if (failed)
        return false;
    // The sum is 64-bit so that it cannot wrap near INT_MAX; a negative n counts as 0.
    int64_t needed = int64_t(size) + (n > 0 ? n : 0);
    if (needed <= capacity)
        return true;
    int64_t next = int64_t(capacity) + capacity / 2;
    if (next < needed)
        next = needed;
    // A capacity of 1500000000 would grow to 2250000000, which int32_t cannot hold, so it stops at
    // INT_MAX; a need beyond that leaves block null and fails.
    if (next > INT_MAX)
        next = INT_MAX;
    unsigned char* block = nullptr;
    if (needed <= INT_MAX) {
        if (data == inlineData) {
            block = static_cast<unsigned char*>(zbx_malloc_hook(size_t(next)));
            if (block)
                memcpy(block, inlineData, kInlineSize);
        } else {
            block = static_cast<unsigned char*>(zbx_realloc_hook(data, size_t(next)));
        }
    }
    if (!block) {
        failed = true;
        return false;
    }
    // Assigned only on success, so a failure keeps the old pointer and capacity.
    data = block;
    capacity = int32_t(next);
    return true;
}

void FGByteBuffer::appendByte(unsigned value)
{
    if (!grow(1))
        return;
    data[size++] = static_cast<unsigned char>(value);
}

void FGByteBuffer::appendU16(unsigned value)
{
    // Room for both bytes is asked for at once, so a field is never half written.
    if (!grow(2))
        return;
    data[size] = static_cast<unsigned char>(value);
    data[size + 1] = static_cast<unsigned char>(value >> 8);
    size += 2;
}

void FGByteBuffer::appendU32(uint32_t value)
{
    if (!grow(4))
        return;
    for (int i = 0; i < 4; ++i)
        data[size + i] = static_cast<unsigned char>(value >> (8 * i));
    size += 4;
}

void FGByteBuffer::appendBytes(void const* bytes, int64_t length)
{
    if (length <= 0)
        return;
    // Bytes of this very buffer move when it grows: keep their offset.
    uintptr_t from = reinterpret_cast<uintptr_t>(bytes);
    uintptr_t start = reinterpret_cast<uintptr_t>(data);
    bool own = from >= start && from < start + uintptr_t(capacity);
    size_t offset = own ? size_t(from - start) : 0;
    if (!grow(length))
        return;
    // With size 1000, appending 100 bytes from offset 10 grows the capacity to 1536, and the
    // source becomes the new data plus 10.
    unsigned char const* source = own ? data + offset : static_cast<unsigned char const*>(bytes);
    memmove(data + size, source, size_t(length));
    size += int32_t(length);
}
