// Small helpers shared by the readers and writers of the annotation, list
// and selection records: single-precision floats as little-endian words, and
// counted arrays whose count comes from outside input.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_RECORDS_H
#define KLV_CHART_ANNOTATIONS_ANNOT_RECORDS_H

#include <cstdint>
#include <cstring>

#include "base/tarray.h"
#include "io/stream.h"

// The IEEE single-precision bits of v, and back.
inline uint32_t fcFloatBits(float v)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline float fcBitsFloat(int32_t bits)
{
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

// Writes a float as its bits, little-endian.
inline bool fcWriteFloat(ZBOutStreamBase& out, float v)
{
    return zbWriteLE32(out, fcFloatBits(v));
}

// Reads a float stored as its bits; false (and 0) when the read fails.
inline bool fcReadFloat(ZBInStreamBase& in, float* v)
{
    int32_t bits = 0;
    bool ok = zbReadLE32(in, &bits);
    *v = fcBitsFloat(bits);
    return ok;
}

// Reads n entries of entryBytes stored bytes each into array through
// readOne(in, &entry), which returns false when the stream failed. A count of
// 0 or less empties the array (no error). A positive count larger than the
// bytes left can hold sets kZBOSMalformed before anything is allocated; where
// the stream cannot tell its length, storage grows only as entries arrive.
// When memory runs out the entries are still consumed and the array ends
// empty. Stops at the first stream error, leaving the array empty; the result
// is false then.
template <class T, class ReadOne>
bool fcReadCountedArray(ZBInStreamBase& in, int32_t n, int entryBytes, ZBTArray<T>& array, ReadOne readOne)
{
    array.clear();
    if (n <= 0)
        return true;
    if (!zbCheckRecordLength(in, int64_t(n) * entryBytes, int64_t(INT32_MAX) * entryBytes))
        return false;
    bool sized = zbBytesLeft(in) >= 0;
    if (sized)
        array.setSize(n);
    bool failed = sized && array.count != n;
    for (int32_t k = 0; k < n; ++k) {
        T entry;
        if (!readOne(in, &entry)) {
            array.clear();
            return false;
        }
        if (failed)
            continue;
        if (sized) {
            array.data[k] = entry;
        } else if (!array.append(entry)) {
            array.clear();
            failed = true;
        }
    }
    return true;
}

// fcReadCountedArray of 32-bit little-endian integers.
inline bool fcReadIntArray(ZBInStreamBase& in, int32_t n, ZBTArray<int>& array)
{
    return fcReadCountedArray(in, n, 4, array, [](ZBInStreamBase& s, int* v) {
        int32_t word = 0;
        bool ok = zbReadLE32(s, &word);
        *v = word;
        return ok;
    });
}

// Writes a count and then the integers, each a little-endian word.
inline void fcWriteIntArray(ZBOutStreamBase& out, ZBTArray<int> const& array)
{
    zbWriteLE32(out, static_cast<uint32_t>(array.count));
    for (int i = 0; i < array.count; ++i)
        zbWriteLE32(out, static_cast<uint32_t>(array.data[i]));
}

#endif
