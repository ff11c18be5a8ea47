// Test helpers of the style tests: a style's record as bytes, and a record
// read into a style.
#ifndef KLV_TESTS_CHART_STYLES_STYLE_RECORDS_H
#define KLV_TESTS_CHART_STYLES_STYLE_RECORDS_H

#include <cstdint>
#include <vector>

#include "io/memory_streams.h"
#include "io/stream.h"

using RecordBytes = std::vector<unsigned char>;

template <class Style>
RecordBytes recordOf(Style const& style)
{
    ZBOutMemStream out;
    style.write(out);
    return RecordBytes(out.data, out.data + out.size);
}

// Reads bytes into style; the stream's status afterwards. *used (when given)
// receives the bytes consumed.
template <class Style>
ZBOSError readRecord(Style& style, RecordBytes const& bytes, int* used = nullptr)
{
    ZBInMemStream in(bytes.data(), static_cast<int>(bytes.size()));
    style.read(in);
    if (used)
        *used = in.tell();
    return in.getError();
}

// The little-endian bytes of a 32-bit word.
inline RecordBytes le32(uint32_t v)
{
    return RecordBytes{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                       static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// Concatenates byte runs.
inline RecordBytes cat(std::initializer_list<RecordBytes> parts)
{
    RecordBytes all;
    for (RecordBytes const& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

#endif
