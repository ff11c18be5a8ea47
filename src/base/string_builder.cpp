// The formatted append of the string builder.
#include "base/string_builder.h"

#include <climits>

#include "base/zbx.h"

namespace {

inline int boundedFormat(wchar_t* buffer, int size, wchar_t const* format, va_list args)
{
    return zbx_vsnwprintf(buffer, size, format, args);
}

// Resizes the array's storage to capacity characters; false (array
// unchanged) when that fails.
template <class T>
bool resize(ZBTArray<T>& array, int64_t capacity)
{
    size_t bytes;
    if (capacity > INT_MAX || !zbBlockSize(capacity, sizeof(T), 0, &bytes))
        return false;
    T* block = static_cast<T*>(zbx_realloc_hook(array.data, bytes));
    if (!block)
        return false;
    array.data = block;
    array.capacity = static_cast<int>(capacity);
    return true;
}

} // namespace

template <class T>
int ZBStringBuilderT<T>::appendf(T const* format, ...)
{
    if (!format)
        return 0;
    va_list args;
    va_start(args, format);
    int n = vappendf(format, args);
    va_end(args);
    return n;
}

// Texts up to 255 characters are formatted once into a stack buffer and
// copied; longer ones a second time into a block of their own, then copied.
// The array is grown and written only once the text is complete, so the
// format and its arguments may point into the builder's own text.
template <class T>
int ZBStringBuilderT<T>::vappendf(T const* format, va_list args)
{
    if (!format)
        return 0;
    const int kStage = 256;
    T stage[kStage];
    va_list again;
    va_copy(again, args);
    int n = boundedFormat(stage, kStage, format, args);
    int appended = 0;
    T* text = stage;
    if (n >= kStage) {
        size_t bytes;
        text = nullptr;
        if (n < INT_MAX && zbBlockSize(int64_t(n) + 1, sizeof(T), 0, &bytes))
            text = static_cast<T*>(zbx_malloc_hook(bytes));
        if (text)
            boundedFormat(text, n + 1, format, again);
    }
    if (n > 0 && text) {
        bool fresh = array.count < 1;
        int64_t newCount = fresh ? int64_t(n) + 1 : int64_t(array.count) + n;
        int64_t at = fresh ? 0 : array.count - 1; // over the old terminator
        bool room = newCount <= array.capacity;
        if (!room) {
            int64_t capacity = newCount;
            if (!fresh) {
                // Grow by half (8 from nothing), at least to the need.
                capacity = array.capacity == 0 ? 8 : int64_t(array.capacity) + array.capacity / 2;
                if (capacity < newCount)
                    capacity = newCount;
            }
            room = resize(array, capacity);
        }
        if (room) {
            array.count = static_cast<int>(newCount);
            memcpy(array.data + at, text, (size_t(n) + 1) * sizeof(T));
            appended = n;
        }
    }
    if (text && text != stage)
        zbx_free_hook(text);
    va_end(again);
    return appended;
}

template class ZBStringBuilderT<wchar_t>;
