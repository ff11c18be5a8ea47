// FGByteBuffer: a growable byte buffer that keeps its first 1024 bytes
// inside the object, so that a small record needs no heap block. It is the
// byte part of FGSWFBuffer (which adds the SWF bit fields) and the storage of
// the ABC model's method code and trait lists.
//
// Growth: when n more bytes do not fit, the capacity becomes the larger of
// size + n and capacity + capacity / 2 (1024, 1536, 2304, ...); the first
// growth copies the inline bytes into a block from the allocate hook, later
// ones go through the reallocate hook.
//
// Running out of memory: a write that cannot get room sets the sticky
// `failed` flag and is dropped, and so is every later write until reset; the
// bytes already held stay as they were.
//
// The writers here append at size and never look at SWF bit state: an
// FGSWFBuffer hides the plain byte writers behind its own aligning ones, and
// the ABC encodings (abc_write.cpp) are written into an FGSWFBuffer only
// after it has been aligned.
#ifndef KLV_SCENE_BYTE_BUFFER_H
#define KLV_SCENE_BYTE_BUFFER_H

#include "base/wide_string.h"

#include <cstddef>
#include <cstdint>

class FGByteBuffer {
public:
    static constexpr int kInlineSize = 1024;

    unsigned char inlineData[kInlineSize]; // first home of the bytes
    unsigned char* data; // inlineData until the first growth, then an owned heap block
    int32_t capacity;    // bytes available at data
    int32_t size;        // bytes written
    bool failed;         // a write could not get room; every later write is dropped

    FGByteBuffer();
    ~FGByteBuffer();
    FGByteBuffer(FGByteBuffer const&) = delete;
    FGByteBuffer& operator=(FGByteBuffer const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Empties the buffer (size 0, failed cleared); the storage stays.
    void reset();
    // Makes room for n more bytes when there is less. False (and failed
    // set) when that storage cannot be had, or after an earlier failure.
    bool grow(int64_t n);

    // Byte fields at size; integers low byte first.
    void appendByte(unsigned value);
    void appendU16(unsigned value);
    void appendU32(uint32_t value);
    // length bytes from bytes, which may lie inside this buffer.
    void appendBytes(void const* bytes, int64_t length);

    // --- ABC encodings (abc_write.cpp) --------------------------------------

    // Variable-length integer of the 32-bit pattern: 7-bit groups from the
    // least significant one, the high bit set on every byte but the last
    // (1 to 5 bytes; a negative int takes 5).
    void appendU30(uint32_t value);
    // The double's 8 bytes, little-endian IEEE 754.
    void appendD64(double value);
    // The UTF-8 byte count as a variable-length integer, then the bytes.
    void appendABCString(ZBStringW const& text);
};

#endif
