// Base-85 text of arbitrary bytes: every group of four bytes, read as a
// little-endian word, becomes five digits written least significant first;
// a last group of 1 to 3 bytes becomes one digit more than its bytes, and
// may be filled up to five characters with the pad character.
//
// A codec is three values passed together: the alphabet (85 8-bit
// characters, the one at index d standing for digit d), the pad character,
// which must not be in the alphabet, and the decode table (256 signed
// entries indexed by character code: the digit of each alphabet character,
// -1 for every other code). Encoders use the alphabet and the pad, decoders
// the pad and the table. The members without a codec argument use the
// built-in codec below.
//
// Wide text is 32-bit characters. Encoded text has no terminator and no
// line breaks. A negative length counts as 0, and a null text, byte area or
// output area as empty: nothing is written through a null pointer.
//
// Decoding: a length below 1 fails. Every full group of five characters
// but the last must hold five known characters; its value is taken modulo
// 2^32 and gives four bytes. The last group (one to five characters, the
// positions past the end counting as pads) fails with one character; with
// k = one more than the position of its last character that is not the
// pad, it fails when k is below 2 or a position below k holds the pad or an
// unknown character, and otherwise gives k - 1 bytes. So a padded and a cut
// short last group decode alike. In wide text the pad is compared by the
// full character value and a code above 255 is unknown. Failure is the
// count 0, whatever was written into the output area before.
#ifndef KLV_BASE_BASE85_H
#define KLV_BASE_BASE85_H

#include "base/tarray.h"
#include "base/wide_string.h"

// The built-in codec: its alphabet (85 characters and a terminator), its
// pad character "_" and its decode table.
extern const char kZBBase85Alphabet[86];
constexpr char kZBBase85Pad = '_';
extern const signed char kZBBase85DecodeTable[256];

// --- Encoders. out holds the encoded size: ((length + 3) / 4) x 5
// characters with pad set, (length / 4) x 5 + r + 1 without it (r = length
// mod 4; nothing added when r is 0). They return the characters written;
// 0 for no bytes, and 0 (nothing written) when the encoded size would not
// fit an int count. ---

// With the given alphabet and pad character.
int zbBase85EncodeCore(const char* alphabet, char padChar, const unsigned char* bytes, int length, char* out,
                       bool pad);
int zbBase85EncodeCoreW(const char* alphabet, char padChar, const unsigned char* bytes, int length, wchar_t* out,
                        bool pad);
// With a whole codec description; the table is not used.
int zbBase85EncodeWith(const char* alphabet, char padChar, const signed char* table, const unsigned char* bytes,
                       int length, char* out, bool pad);
int zbBase85EncodeWithW(const char* alphabet, char padChar, const signed char* table, const unsigned char* bytes,
                        int length, wchar_t* out, bool pad);
// With the built-in codec.
int zbBase85Encode(const unsigned char* bytes, int length, char* out, bool pad);
int zbBase85EncodeW(const unsigned char* bytes, int length, wchar_t* out, bool pad);

// The array is set to the exact encoded size and the text encoded into it;
// its count is the characters written. Empty without storage when nothing
// was written or the storage could not be obtained.
void zbBase85EncodeToArray(const unsigned char* bytes, int length, ZBTArray<char>& out, bool pad);
void zbBase85EncodeToArrayW(const unsigned char* bytes, int length, ZBTArray<wchar_t>& out, bool pad);
// A new string holding exactly the encoded characters; the empty string for
// no bytes, without memory, or beyond the 32-bit range.
ZBStringW zbBase85EncodeToStringW(const unsigned char* bytes, int length, bool pad);

// --- Decoders. out holds 4 bytes for every started group of five
// characters. They return the bytes decoded, 0 on failure. ---

// With the given pad character and decode table.
int zbBase85DecodeCore(char padChar, const signed char* table, const char* text, int length, unsigned char* out);
int zbBase85DecodeCoreW(char padChar, const signed char* table, const wchar_t* text, int length,
                        unsigned char* out);
// With a whole codec description; the alphabet is not used.
int zbBase85DecodeWith(const char* alphabet, char padChar, const signed char* table, const char* text, int length,
                       unsigned char* out);
int zbBase85DecodeWithW(const char* alphabet, char padChar, const signed char* table, const wchar_t* text,
                        int length, unsigned char* out);
// With the built-in codec.
int zbBase85Decode(const char* text, int length, unsigned char* out);
int zbBase85DecodeW(const wchar_t* text, int length, unsigned char* out);

// Decodes with the built-in codec into the array, sized (length x 4) / 5 + 3
// first; its count is the bytes decoded. When nothing was decoded (or the
// storage could not be obtained) the array ends empty without storage and
// the result is true for a text of at most one character, false for a
// longer one.
bool zbBase85DecodeToArray(const char* text, int length, ZBTArray<unsigned char>& out);
bool zbBase85DecodeToArrayW(const wchar_t* text, int length, ZBTArray<unsigned char>& out);
// The same over the whole of a wide string.
bool zbBase85DecodeStringToArray(const ZBStringW& text, ZBTArray<unsigned char>& out);

#endif
