// ZBStringBuilderT: accumulates text piece by piece in a growable character
// array, where a string would resize its block exactly at every step. The
// system instantiates it for wchar_t.
//
// Once text has been added, the array holds the characters followed by one
// terminating 0 and its count counts the terminator: the text's length is
// count - 1 and data is a NUL-terminated text. A fresh builder has an empty
// array (data null, count 0, capacity 0).
#ifndef KLV_BASE_STRING_BUILDER_H
#define KLV_BASE_STRING_BUILDER_H

#include <cstdarg>

#include "base/tarray.h"

template <class T>
class ZBStringBuilderT {
public:
    // The characters and their terminator; owned by the builder, read by
    // its user when the text is complete.
    ZBTArray<T> array;

    // Appends printf-style text and returns the characters appended; 0 for
    // a null format or an empty text. When the array cannot grow (no memory)
    // nothing is appended and the result is 0. The format and the arguments
    // may point into the builder's own text.
    int appendf(T const* format, ...);
    int vappendf(T const* format, va_list args);
};

#endif
