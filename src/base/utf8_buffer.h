// Conversions between UTF-8 bytes and wide text into a growable array that
// the caller owns and reuses, so that a loop converting many texts allocates
// only for a text longer than any before it. After a conversion the array's
// count is the converted units plus one, the last a terminating 0: data is a
// NUL-terminated text and count - 1 its length. The storage grows with
// setSize (exactly to the need, never shrunk) and stays the caller's.
//
// When the array cannot grow (no memory), setSize leaves it without storage;
// the conversions then write nothing: zbUTF8ToWide and zbWideToUTF8 return
// their static empty text, and the two buffer fillers leave the array empty
// (count 0), which their callers must read as a failure.
#ifndef KLV_BASE_UTF8_BUFFER_H
#define KLV_BASE_UTF8_BUFFER_H

#include "base/tarray.h"

// The characters decoded from length UTF-8 bytes (malformed sequences become
// question marks, a cut last sequence is dropped), in buffer; a static empty
// text, with the buffer untouched, when there is nothing to decode.
wchar_t const* zbUTF8ToWide(char const* bytes, int length, ZBTArray<wchar_t>& buffer);
// The UTF-8 encoding of count characters, in buffer; a static empty text,
// with the buffer untouched, when there is nothing to encode.
char const* zbWideToUTF8(wchar_t const* text, int count, ZBTArray<unsigned char>& buffer);
// Fills buffer with the UTF-8 encoding of count characters and a terminator;
// the byte length is buffer.count - 1 (0 for nothing to encode).
void zbWideToUTF8Buffer(wchar_t const* text, int count, ZBTArray<unsigned char>& buffer);
// Fills buffer with length bytes of UTF-8 rewritten so that every malformed
// sequence is one question mark (a cut last sequence is dropped), and a
// terminator.
void zbUTF8CleanBuffer(char const* bytes, int length, ZBTArray<unsigned char>& buffer);

#endif
