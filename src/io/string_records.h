// The records in which the system stores its texts. All counts little-endian.
//
// Wide record (zbWriteStringW / zbReadStringW), the system's default:
//   count   4 bytes  units or bytes that follow; 0 for the empty string, and
//                    then nothing else follows
//   marker  1 byte   only when count > 0: 1 (any non-zero) for count 16-bit
//                    units, 0 for count UTF-8 bytes
//   payload          the units (each little-endian) or the bytes
// The writer always uses marker 1 and stores the low 16 bits of each
// character; the reader turns each unit into one character (no surrogate
// pairs are formed or combined).
//
// Masked record (zbWriteStringWMasked / zbReadStringWMasked): the same
// layout, the payload combined by exclusive or with a keystream seeded from
// the count.
//
// UTF-8 record: a 4-byte byte count, then the bytes. Narrow record: the same
// for the bytes of a ZBStringA. Variable-count records: the byte count as an
// unsigned base-128 number (7 bits per byte, least significant first, the top
// bit set on every byte but the last; 1 to 5 bytes), then the bytes.
// Character-buffer record: a 4-byte signed count (-1 for a null buffer, 0 for
// an empty one), then the UTF-8 bytes.
//
// Writers return true when every write succeeded and stop at the first that
// fails (the target holds the reason; a text too long to encode for lack of
// memory leaves kZBOSNoMemory there). The wide and masked writers write no
// record that their reader would reject: a text longer than the reader's
// limit writes nothing and leaves kZBOSMalformed, so that a file of such
// records fails as it is written rather than when it is read back.
// Readers return the empty string for every record they reject, with the
// stream's status telling why, unless it already held a code:
//   kZBOSMalformed  a negative count, or one above the record's limit or the
//                   bytes left in a stream that can tell
//   kZBOSNoMemory   no memory for the payload or the result
//   kZBOSNoData     the payload ended early
#ifndef KLV_IO_STRING_RECORDS_H
#define KLV_IO_STRING_RECORDS_H

#include "base/narrow_string.h"
#include "base/wide_string.h"
#include "io/stream.h"

// The largest counts the wide and the masked readers accept, and so the
// longest texts (in characters) their writers write.
constexpr int kZbMaxStringWCount = 9999999;
constexpr int kZbMaxStringWMaskedCount = 999999;

bool zbWriteStringW(ZBOutStreamBase& out, ZBStringW const& text);
bool zbWriteStringWMasked(ZBOutStreamBase& out, ZBStringW const& text);
// The wide record of a text of any length, for records that are compared
// byte for byte and never read back (the output cache's request record):
// a text past the reader's limit is written whole, so that two such texts
// still give two records.
bool zbWriteStringWWhole(ZBOutStreamBase& out, ZBStringW const& text);
bool zbWriteStringUTF8(ZBOutStreamBase& out, ZBStringW const& text);
bool zbWriteStringA(ZBOutStreamBase& out, ZBStringA const& text);
bool zbWriteStringAVar(ZBOutStreamBase& out, ZBStringA const& text);
bool zbWriteStringUTF8Var(ZBOutStreamBase& out, ZBStringW const& text);
// Character-buffer record of count characters at chars; a null buffer or a
// negative count is written as the count -1.
bool zbWriteCharsUTF8(ZBOutStreamBase& out, const wchar_t* chars, int count);

// Nothing is read after a count that is 0 or that fails to arrive. A stream
// that is not OK gives the empty string.
ZBStringW zbReadStringW(ZBInStreamBase& in);
ZBStringW zbReadStringWMasked(ZBInStreamBase& in);
// UTF-8 records: invalid sequences become question marks.
ZBStringW zbReadStringUTF8(ZBInStreamBase& in);
// Narrow records: exactly the bytes read.
ZBStringA zbReadStringA(ZBInStreamBase& in);
ZBStringA zbReadStringAVar(ZBInStreamBase& in);
ZBStringW zbReadStringUTF8Var(ZBInStreamBase& in);
// Reads a character-buffer record into chars (no terminating zero): true for
// an empty record and for one with characters; false, with the array
// emptied, for a null buffer (-1), a failed read, a payload that decodes to
// nothing, or no memory.
bool zbReadCharsUTF8(ZBInStreamBase& in, ZBTArray<wchar_t>& chars);

#endif
