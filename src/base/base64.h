// Base64 with the basic alphabet, "=" as pad character and no line breaks,
// between byte buffers and 8-bit or 32-bit text.
//
// Decoders take the text with its length in characters and return the number
// of whole bytes decoded; a space stands for "+"; decoding stops at a 0
// character, at the first "=" and at any other character outside the
// alphabet (for 32-bit text every code above 255). A pad at group position 0
// or 1 makes the whole decoding count as failed (0). A negative length or a
// null text counts as empty.
#ifndef KLV_BASE_BASE64_H
#define KLV_BASE_BASE64_H

#include "base/narrow_string.h"
#include "base/tarray.h"
#include "base/wide_string.h"

// Encodes into out, which holds at least ((length + 2) / 3) * 4 + 1
// characters, and stores a 0 terminator; returns the characters before it.
int zbBase64Encode(const unsigned char* bytes, int length, char* out);
int zbBase64EncodeW(const unsigned char* bytes, int length, wchar_t* out);

// Replaces the text of out by the encoding, in a new block of exactly its
// length; returns that length. A length below 1, or a lack of memory, leaves
// out the empty string and returns 0.
int zbBase64EncodeToString(const unsigned char* bytes, int length, ZBStringA& out);
// A new string holding the encoding; the empty string for no bytes or
// without memory.
ZBStringW zbBase64EncodeToStringW(const unsigned char* bytes, int length);

// Decodes into out, which holds at least (3 * length) / 4 + 1 bytes: one
// partial byte may be stored behind the last whole byte counted.
int zbBase64Decode(const char* text, int length, unsigned char* out);
int zbBase64DecodeW(const wchar_t* text, int length, unsigned char* out);

// Decodes into a new block of (3 * length) / 4 + 2 bytes from
// zbx_malloc_hook, returned also when no byte was decoded; the caller
// releases it with zbx_free_hook. *count (when count is not null) receives
// the bytes decoded. Null, with a count of 0, without memory.
unsigned char* zbBase64DecodeAlloc(const char* text, int length, int* count);
unsigned char* zbBase64DecodeAllocW(const wchar_t* text, int length, int* count);

// Decodes into an array: its first count elements are the bytes. When
// nothing was decoded, or the storage cannot be obtained, the array is left
// empty without storage.
void zbBase64DecodeToArray(const char* text, int length, ZBTArray<unsigned char>& out);
void zbBase64DecodeToArrayW(const wchar_t* text, int length, ZBTArray<unsigned char>& out);
// The same over the whole of a wide string.
void zbBase64DecodeStringToArray(const ZBStringW& text, ZBTArray<unsigned char>& out);

#endif
