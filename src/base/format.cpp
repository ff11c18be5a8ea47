// The formatting front ends over the printf engines: bounded (truncating
// into a buffer of a given size), unbounded (into a buffer known to be large
// enough) and allocating (into a new block). Narrow and wide forms share one
// template body each.
#include "base/zbx.h"

#include <climits>
#include <cstring>

#include "base/checked_size.h"

namespace {

// Capacity the unbounded forms give the engine.
const int kUnboundedCapacity = 0x7ffffffe;
// The allocating forms stage through a stack buffer of this many characters
// and give the engine one less.
const int kStageSize = 64;
// Characters of the first block of the allocating forms.
const int kFirstBlock = 32;

inline int engine(char* buffer, int capacity, const char* format, va_list args, zbx_flush_fn flush, void* user)
{
    return zbx_vcbprintf(flush, user, buffer, capacity, format, args);
}

inline int engine(wchar_t* buffer, int capacity, const wchar_t* format, va_list args, zbx_wflush_fn flush,
                  void* user)
{
    return zbx_vcbwprintf(flush, user, buffer, capacity, format, args);
}

template <class C>
struct AllocTraits;

template <>
struct AllocTraits<char> {
    typedef zbx_asprintf_record Record;
    static int append(void* user, const char* text, int count) { return zbx_asprintf_append(user, text, count); }
};

template <>
struct AllocTraits<wchar_t> {
    typedef zbx_aswprintf_record Record;
    static int append(void* user, const wchar_t* text, int count)
    {
        return zbx_aswprintf_append(user, text, count);
    }
};

template <class C>
int boundedFormat(C* buffer, int size, const C* format, va_list args)
{
    if (size <= 0)
        return engine(buffer, 0, format, args, nullptr, nullptr);
    int count = engine(buffer, size - 1, format, args, nullptr, nullptr);
    // A count past INT_MAX comes back negative with the buffer filled.
    int end = (count < 0 || count > size - 1) ? size - 1 : count;
    buffer[end] = C(0);
    return count;
}

template <class C>
int unboundedFormat(C* buffer, const C* format, va_list args)
{
    int count = engine(buffer, kUnboundedCapacity, format, args, nullptr, nullptr);
    if (count >= 0)
        buffer[count < kUnboundedCapacity ? count : kUnboundedCapacity] = C(0);
    return count;
}

template <class C>
int allocatingFormat(C** out, const C* format, va_list args)
{
    if (out)
        *out = nullptr;
    typename AllocTraits<C>::Record record;
    record.data = static_cast<C*>(zbx_malloc_hook(kFirstBlock * sizeof(C)));
    record.length = 0;
    record.capacity = kFirstBlock;
    if (!record.data)
        return -1;
    C stage[kStageSize];
    int count = engine(stage, kStageSize - 1, format, args, AllocTraits<C>::append, &record);
    if (count < 0 || !out) {
        zbx_free_hook(record.data);
        return count;
    }
    record.data[record.length] = C(0);
    *out = record.data;
    return count;
}

// Appends to a growth record: the capacity grows by half, or to exactly the
// needed size plus the NUL when half is not enough.
template <class C, class Record>
int appendToRecord(Record* record, const C* text, int count)
{
    int64_t needed = static_cast<int64_t>(record->length) + count;
    if (needed >= record->capacity) {
        if (needed >= INT_MAX)
            return 0; // the length would leave the record's signed 32-bit range
        int64_t capacity = static_cast<int64_t>(record->capacity) + record->capacity / 2;
        if (capacity <= needed)
            capacity = needed + 1;
        if (capacity > INT_MAX)
            capacity = INT_MAX;
        size_t bytes;
        if (!zbBlockSize(capacity, sizeof(C), 0, &bytes))
            return 0;
        C* grown = static_cast<C*>(zbx_realloc_hook(record->data, bytes));
        if (!grown)
            return 0; // the old block stays with the record and is released there
        record->data = grown;
        record->capacity = static_cast<int>(capacity);
    }
    memcpy(record->data + record->length, text, static_cast<size_t>(count) * sizeof(C));
    record->length = static_cast<int>(needed);
    return 1;
}

} // namespace

int zbx_asprintf_append(void* user, const char* text, int count)
{
    return appendToRecord(static_cast<zbx_asprintf_record*>(user), text, count);
}

int zbx_aswprintf_append(void* user, const wchar_t* text, int count)
{
    return appendToRecord(static_cast<zbx_aswprintf_record*>(user), text, count);
}

int zbx_vsnprintf(char* buffer, int size, const char* format, va_list args)
{
    return boundedFormat(buffer, size, format, args);
}

int zbx_snprintf(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = boundedFormat(buffer, size, format, args);
    va_end(args);
    return result;
}

int zbx_vsnwprintf(wchar_t* buffer, int size, const wchar_t* format, va_list args)
{
    return boundedFormat(buffer, size, format, args);
}

int zbx_snwprintf(wchar_t* buffer, int size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = boundedFormat(buffer, size, format, args);
    va_end(args);
    return result;
}

int zbx_vsprintf(char* buffer, const char* format, va_list args)
{
    return unboundedFormat(buffer, format, args);
}

int zbx_sprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = unboundedFormat(buffer, format, args);
    va_end(args);
    return result;
}

int zbx_vswprintf(wchar_t* buffer, const wchar_t* format, va_list args)
{
    return unboundedFormat(buffer, format, args);
}

int zbx_swprintf(wchar_t* buffer, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = unboundedFormat(buffer, format, args);
    va_end(args);
    return result;
}

int zbx_vasprintf(char** out, const char* format, va_list args)
{
    return allocatingFormat(out, format, args);
}

int zbx_asprintf(char** out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = allocatingFormat(out, format, args);
    va_end(args);
    return result;
}

int zbx_vaswprintf(wchar_t** out, const wchar_t* format, va_list args)
{
    return allocatingFormat(out, format, args);
}

int zbx_aswprintf(wchar_t** out, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = allocatingFormat(out, format, args);
    va_end(args);
    return result;
}
