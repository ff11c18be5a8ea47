// The representation shared by the wide and the narrow strings, and the core
// algorithms that both run on it: sharing, private copies, exact growth,
// appending, the substring family, equality, concatenation and formatting.
//
// A string is one pointer to the first character of a block made of three
// signed 32-bit words (length, capacity, reference count) and the character
// slots. One statically initialised empty block serves every string class;
// it is recognised by its address, its count drifts and is never consulted,
// and it is never written through nor released.
//
// Running out of memory: an operation that cannot get a block leaves the
// string as it was. Operations with a result report it (false, the old
// length, 0); operations that make a new string give the empty string.
#ifndef KLV_BASE_STRING_CORE_H
#define KLV_BASE_STRING_CORE_H

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/checked_size.h"
#include "base/zbx.h"

// The block of the one shared empty string: length 0, capacity 1, count
// 0x3FFFFFFF and one zero slot, wide enough for either character type.
struct ZBStringEmptyBlock {
    int32_t length;
    int32_t capacity;
    int32_t refs;
    wchar_t slot;
};
extern ZBStringEmptyBlock g_zbStringEmptyBlock;

// Header of a string block; the characters follow it directly. The one
// empty block is read through the header of either character type, hence
// may_alias.
template <class T>
struct __attribute__((may_alias)) _ZBStringData {
    int32_t length;   // characters, terminator not counted
    int32_t capacity; // character slots, terminator's slot included
    int32_t refs;     // strings sharing the block; changed atomically

    T* chars() { return reinterpret_cast<T*>(this + 1); }
    static _ZBStringData* fromChars(T const* chars)
    {
        return reinterpret_cast<_ZBStringData*>(const_cast<T*>(chars)) - 1;
    }
    bool isSharedEmpty() const
    {
        return static_cast<void const*>(this) == static_cast<void const*>(&g_zbStringEmptyBlock);
    }
    // Raises the count by one (compare-and-swap loop).
    void ref() { addRefs(1); }
    // Lowers the count by one and releases the block through zbx_free_hook
    // when the count was 1 and this is not the shared empty block.
    void unref()
    {
        if (addRefs(-1) == 1 && !isSharedEmpty())
            zbx_free_hook(this);
    }

private:
    // Returns the count found before the change. The arithmetic wraps: the
    // shared empty block's count drifts without bound and is never read.
    int32_t addRefs(int32_t delta)
    {
        int32_t seen = __atomic_load_n(&refs, __ATOMIC_RELAXED);
        for (;;) {
            int32_t next = static_cast<int32_t>(static_cast<uint32_t>(seen) + static_cast<uint32_t>(delta));
            if (__atomic_compare_exchange_n(&refs, &seen, next, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
                return seen;
        }
    }
};

static_assert(sizeof(_ZBStringData<wchar_t>) == 12, "three 32-bit header words");
static_assert(offsetof(ZBStringEmptyBlock, slot) == sizeof(_ZBStringData<wchar_t>),
              "the empty block's slot follows its header");

// The core algorithms over a string's character pointer, for T = wchar_t and
// T = char. Every function that returns a character pointer hands over one
// reference to its block.
template <class T>
struct ZBStringCore {
    typedef _ZBStringData<T> Data;

    static Data* data(T const* chars) { return Data::fromChars(chars); }
    static int length(T const* chars) { return data(chars)->length; }

    static T* empty() { return reinterpret_cast<T*>(&g_zbStringEmptyBlock.slot); }
    static bool isSharedEmpty(T const* chars) { return data(chars)->isSharedEmpty(); }

    // A block that only this string uses and may change in place.
    static bool isPrivate(T const* chars)
    {
        Data* d = data(chars);
        return !d->isSharedEmpty() && __atomic_load_n(&d->refs, __ATOMIC_ACQUIRE) == 1;
    }

    static void share(T* chars) { data(chars)->ref(); }
    static void release(T* chars) { data(chars)->unref(); }

    // Bytes of a block with the given capacity; false beyond 32-bit sizes.
    static bool blockSize(int64_t capacity, size_t* bytes)
    {
        return capacity >= 1 && capacity <= INT_MAX && zbBlockSize(capacity, sizeof(T), sizeof(Data), bytes);
    }

    // A new block with the given length and capacity, count 1, terminated at
    // length; null when memory runs out or the size is impossible.
    static T* create(int64_t length, int64_t capacity)
    {
        size_t bytes;
        if (length < 0 || length >= capacity || !blockSize(capacity, &bytes))
            return nullptr;
        Data* d = static_cast<Data*>(zbx_malloc_hook(bytes));
        if (!d)
            return nullptr;
        d->length = static_cast<int32_t>(length);
        d->capacity = static_cast<int32_t>(capacity);
        d->refs = 1;
        d->chars()[length] = 0;
        return d->chars();
    }

    // A block of exactly count + 1 slots holding a copy of the text; the
    // shared empty string for count < 1; null when memory runs out.
    static T* copyOf(T const* text, int64_t count)
    {
        if (count < 1)
            return empty();
        T* chars = create(count, count + 1);
        if (chars)
            memcpy(chars, text, static_cast<size_t>(count) * sizeof(T));
        return chars;
    }

    // Empties a string that is not empty by pointing it at the shared block;
    // a string whose text is already empty keeps its block.
    static void assignEmpty(T*& chars)
    {
        if (chars[0] != 0) {
            release(chars);
            chars = empty();
        }
    }

    // Replaces the string's block by fresh (which carries its own reference).
    static void replaceBlock(T*& chars, T* fresh)
    {
        T* old = chars;
        chars = fresh;
        release(old);
    }

    // Before an in-place change: a shared block, or the shared empty one, is
    // copied into a new block of the same capacity. False when memory runs
    // out; the string is then unchanged.
    static bool makePrivate(T*& chars)
    {
        if (isPrivate(chars))
            return true;
        Data* d = data(chars);
        T* copy = create(d->length, d->capacity);
        if (!copy)
            return false;
        memcpy(copy, chars, (static_cast<size_t>(d->length) + 1) * sizeof(T));
        replaceBlock(chars, copy);
        return true;
    }

    // Makes the string private with room for newLength characters and sets
    // its length; the block grows to exactly newLength + 1 slots when it is
    // too small, and never shrinks. The characters from the old length on,
    // the terminator included, are for the caller to write. False when memory
    // runs out or the length passes 32 bits; the string is then unchanged.
    static bool grow(T*& chars, int64_t newLength)
    {
        if (newLength < 0 || newLength >= INT_MAX)
            return false;
        Data* d = data(chars);
        if (isPrivate(chars)) {
            if (d->capacity < newLength + 1) {
                size_t bytes;
                if (!blockSize(newLength + 1, &bytes))
                    return false;
                Data* moved = static_cast<Data*>(zbx_realloc_hook(d, bytes));
                if (!moved)
                    return false;
                moved->capacity = static_cast<int32_t>(newLength + 1);
                chars = moved->chars();
                d = moved;
            }
            d->length = static_cast<int32_t>(newLength);
            return true;
        }
        T* fresh = create(newLength, newLength + 1);
        if (!fresh)
            return false;
        memcpy(fresh, chars, (static_cast<size_t>(d->length) + 1) * sizeof(T));
        replaceBlock(chars, fresh);
        return true;
    }

    // True when p points into the string's own block (its slots).
    static bool inside(T const* chars, T const* p)
    {
        std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
        std::uintptr_t first = reinterpret_cast<std::uintptr_t>(chars);
        std::uintptr_t end = first + static_cast<std::uintptr_t>(data(chars)->capacity) * sizeof(T);
        return a >= first && a < end;
    }

    // Appends count characters of text (no terminator needed there). A
    // source inside the string's own block always goes to a new block of
    // exactly the new length + 1 slots, released from the old one only after
    // the copy, so the source stays readable. False when memory runs out.
    static bool append(T*& chars, T const* text, int count)
    {
        if (!text || count < 1)
            return true;
        int n = length(chars);
        int64_t m = static_cast<int64_t>(n) + count;
        if (inside(chars, text)) {
            T* fresh = create(m, m + 1);
            if (!fresh)
                return false;
            memcpy(fresh, chars, static_cast<size_t>(n) * sizeof(T));
            memcpy(fresh + n, text, static_cast<size_t>(count) * sizeof(T));
            replaceBlock(chars, fresh);
            return true;
        }
        if (!grow(chars, m))
            return false;
        memcpy(chars + n, text, static_cast<size_t>(count) * sizeof(T));
        chars[m] = 0;
        return true;
    }

    // The characters from start, count of them, with the position rules: a
    // negative start counts as 0, a negative count selects nothing, a count
    // past the end is cut. The whole text shares the block; nothing is the
    // shared empty string; anything else is a new exact block (the empty
    // string when memory runs out).
    static T* substring(T* chars, int start, int count)
    {
        int n = length(chars);
        if (start < 0)
            start = 0;
        if (count < 0 || start >= n)
            return empty();
        if (static_cast<int64_t>(start) + count > n)
            count = n - start;
        if (count == 0)
            return empty();
        if (start == 0 && count == n) {
            share(chars);
            return chars;
        }
        T* part = copyOf(chars + start, count);
        return part ? part : empty();
    }

    static T* left(T* chars, int count)
    {
        if (count < 1)
            return empty();
        return substring(chars, 0, count);
    }

    static T* right(T* chars, int count)
    {
        int n = length(chars);
        if (count < 1)
            return empty();
        if (count >= n)
            return substring(chars, 0, n);
        return substring(chars, n - count, count);
    }

    // Same block, or the same length and the same characters.
    static bool equal(T const* a, T const* b)
    {
        if (a == b)
            return true;
        int n = length(a);
        return n == length(b) && memcmp(a, b, static_cast<size_t>(n) * sizeof(T)) == 0;
    }

    // String a followed by string b: an empty a shares b's block, else an
    // empty b shares a's block.
    static T* concat(T* a, T* b)
    {
        if (length(a) == 0) {
            share(b);
            return b;
        }
        return concatText(a, b, length(b));
    }

    // String a followed by lengthB characters of text b: an empty b shares
    // a's block, an empty a gives a new copy of b.
    static T* concatText(T* a, T const* b, int lengthB)
    {
        int lengthA = length(a);
        if (lengthB < 1) {
            share(a);
            return a;
        }
        int64_t total = static_cast<int64_t>(lengthA) + lengthB;
        T* joined = create(total, total + 1);
        if (!joined)
            return empty();
        memcpy(joined, a, static_cast<size_t>(lengthA) * sizeof(T));
        memcpy(joined + lengthA, b, static_cast<size_t>(lengthB) * sizeof(T));
        return joined;
    }

    // The bounded formatter of the character type: writes at most size - 1
    // characters and a terminator, returns the whole text's length.
    typedef int (*BoundedFormatter)(T* buffer, int size, T const* format, va_list args);

    // Replaces the text by the formatted text. Texts up to 511 characters
    // are formatted once into a stack buffer; longer ones a second time
    // into a new block. A private block with room is reused: the text is
    // copied into it once it is complete. The old text stays untouched until
    // then, so the format and its arguments may point into this string. A
    // null format empties the string. When memory runs out the string keeps
    // its text.
    static void vformat(T*& chars, T const* format, va_list args, BoundedFormatter formatter)
    {
        if (!format) {
            assignEmpty(chars);
            return;
        }
        const int kStage = 512;
        T stage[kStage];
        va_list again;
        va_copy(again, args);
        int n = formatter(stage, kStage, format, args);
        if (n >= 0 && n < INT_MAX) {
            bool reuse = isPrivate(chars) && data(chars)->capacity >= static_cast<int64_t>(n) + 1;
            T const* text = stage;
            T* fresh = nullptr;
            if (n >= kStage) {
                fresh = create(n, static_cast<int64_t>(n) + 1);
                if (fresh)
                    formatter(fresh, n + 1, format, again);
                text = fresh;
            } else if (!reuse) {
                fresh = create(n, static_cast<int64_t>(n) + 1);
                if (fresh)
                    memcpy(fresh, stage, (static_cast<size_t>(n) + 1) * sizeof(T));
            }
            if (reuse && text) {
                memcpy(chars, text, (static_cast<size_t>(n) + 1) * sizeof(T));
                data(chars)->length = n;
                if (fresh)
                    release(fresh);
            } else if (fresh) {
                replaceBlock(chars, fresh);
            }
        }
        va_end(again);
    }
};

// Tag of the private constructors that take over a block from the core.
struct ZBStringOwned {};

// What every string class holds: one pointer to the first character of its
// block. No virtual table; the derived classes add members only.
template <class T>
class ZBStringBase {
public:
    // The NUL-terminated text; owned by the string, valid while it is
    // neither changed nor destroyed.
    T const* getChars() const { return m_chars; }
    // Characters in the text, terminator not counted.
    int getLength() const { return ZBStringCore<T>::length(m_chars); }
    // Character slots of the block, terminator's slot included.
    int getCapacity() const { return ZBStringCore<T>::data(m_chars)->capacity; }
    bool isEmpty() const { return getLength() == 0; }

protected:
    ZBStringBase() : m_chars(ZBStringCore<T>::empty()) {}
    // Takes over the one reference that owned carries.
    explicit ZBStringBase(T* owned) : m_chars(owned) {}
    ZBStringBase(ZBStringBase const& other) : m_chars(other.m_chars) { ZBStringCore<T>::share(m_chars); }
    ~ZBStringBase() { ZBStringCore<T>::release(m_chars); }
    ZBStringBase& operator=(ZBStringBase const&) = delete;

    // Shares other's block; nothing when both already use the same one.
    void shareFrom(ZBStringBase const& other)
    {
        if (m_chars == other.m_chars)
            return;
        ZBStringCore<T>::release(m_chars);
        m_chars = other.m_chars;
        ZBStringCore<T>::share(m_chars);
    }

    T* m_chars;
};

#endif
