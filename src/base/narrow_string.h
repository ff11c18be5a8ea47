// ZBStringA and ZBStringU8: the narrow strings, with the representation of
// ZBStringW (wide_string.h) and one byte per slot. They hold UTF-8 where they
// hold text, or raw bytes; all lengths, positions and counts are bytes and no
// operation splits, checks or repairs UTF-8 sequences, except the encoding of
// wide text. ZBStringU8 values are handed on as ZBStringA values, sharing the
// block.
//
// Running out of memory leaves the string as it was (setUTF8 excepted: it
// leaves the empty string); members that make a new string return the empty
// string.
#ifndef KLV_BASE_NARROW_STRING_H
#define KLV_BASE_NARROW_STRING_H

#include <cstdarg>
#include <cstdint>

#include "base/string_core.h"

class ZBStringW;
class ZBStringU8;
template <class T>
class ZBTOArray;
template <class T>
class CSList;

class ZBStringA : public ZBStringBase<char> {
public:
    // The shared empty string; its count is not changed.
    ZBStringA() {}
    // The UTF-8 encoding of a wide string.
    explicit ZBStringA(ZBStringW const& text);
    // count copies of c; the empty string for count < 1.
    ZBStringA(char c, int count);
    // Shares other's block.
    ZBStringA(ZBStringA const& other) : ZBStringBase<char>(other) {}
    // Shares the block of a ZBStringU8: its values are handed on as-is.
    ZBStringA(ZBStringU8 const& other);
    ~ZBStringA() {}

    // Shares other's block (nothing when both use the same block).
    void set(ZBStringA const& other) { shareFrom(other); }
    ZBStringA& operator=(ZBStringA const& other)
    {
        shareFrom(other);
        return *this;
    }
    // Same block, or the same length and bytes.
    bool operator==(ZBStringA const& other) const { return ZBStringCore<char>::equal(m_chars, other.m_chars); }

    // Appends count bytes of any value; they may lie inside this string.
    void append(char const* bytes, int count);

    ZBStringA substring(int start, int count) const;
    // The first / last n bytes.
    ZBStringA left(int n) const;
    ZBStringA right(int n) const;

    // Replaces the text by the printf-style text of the narrow engine; a
    // null format empties the string. A private block with room is reused.
    // Texts up to 511 bytes are formatted once; longer ones a second time
    // into a new block. The arguments may point into this string.
    void vformat(char const* format, va_list args);
    ZBStringA& format(char const* format, ...);
    // The same with a wide format, converted to UTF-8 first; a null or empty
    // format gives an empty text.
    ZBStringA& format(wchar_t const* format, ...);

    // The narrow wildcard match of this text against pattern.
    bool match(char const* pattern) const;

    // --- Editing in place (bytes; no UTF-8 sequence is checked) -----------

    // Maps every byte below 0x80 with toupper / tolower; bytes from 0x80 up
    // stay. The private copy is taken at the first byte that changes.
    ZBStringA& makeUpper();
    ZBStringA& makeLower();
    // Every from becomes to; nothing when either is 0. Returns 0.
    int replace(char from, char to);
    // Replaces every non-overlapping occurrence of find (left to right) by
    // with (null: deleted); returns the number replaced. The block is sized
    // once, to exactly the final length + 1 bytes when it must grow.
    int replace(char const* find, char const* with);
    // Removes every c; returns how many. Makes the block private whenever
    // the string is not empty and c is not 0.
    int remove(char c);
    // Inserts c (not 0) at position, clamped to 0..length; returns the new
    // length.
    int insert(int position, char c);
    // Inserts a NUL-terminated text at position, clamped; returns the new
    // length. The text may lie inside this string.
    int insert(int position, char const* text);
    // Erases count bytes from start; returns the new length.
    int erase(int start, int count);
    // Reverses the order of the bytes (a UTF-8 sequence is reversed too).
    ZBStringA& reverse();

    // Trimming in place; the capacity stays. White space is what iswspace
    // says of the byte taken as signed: never a byte from 0x80 up.
    ZBStringA& trimRight(char const* set); // trailing run of bytes in set
    ZBStringA& trimRight(char c);          // trailing run of c; nothing for 0
    ZBStringA& trimRight();                // trailing white space
    ZBStringA& trimLeft(char const* set);  // leading run of bytes in set
    ZBStringA& trimLeft(char c);           // leading run of c; nothing for 0
    ZBStringA& trimLeft();                 // leading white space

    // --- Searching (byte indices; -1 for none) -----------------------------

    // Index of the last c; -1 for c 0.
    int findLast(char c) const;
    // Index of the last c at or before position (past the end: the last
    // byte); -1 for c 0 or a negative position.
    int findLast(char c, int position) const;
    // Highest index not above min(position, length - its length) where the
    // whole text occurs; -1 for a null or empty text or a negative position.
    int findLast(char const* text, int position) const;
    // Index of the first byte at or after start that is in set.
    int findOneOf(char const* set, int start) const;
    // Occurrences of c from start to the end (a count, not an index).
    int countOf(char c, int start) const;

    // --- Lists of strings --------------------------------------------------

    // Empties parts, then appends the pieces of the text cut at every byte
    // of separators (null or empty: ";"). Empty pieces are the shared empty
    // string; a leading or trailing separator gives an empty first or last
    // piece; the empty string gives none. With collapse not 0, a run of
    // separators after the first byte separates like one. When memory runs
    // out parts is left empty.
    void split(ZBTOArray<ZBStringA>& parts, char const* separators, int collapse) const;
    // The same into a list, emptied with Clear (it keeps its capacity) and
    // filled with Add.
    void split(CSList<ZBStringA>& parts, char const* separators, int collapse) const;
    // items[start] .. items[start + count - 1] of an array of itemCount
    // strings with this string between neighbours, in one exact block; the
    // empty string for a negative count.
    ZBStringA join(ZBStringA const* items, int itemCount, int start, int count) const;
    // Every line (ending after a line feed, or at the end) preceded by n
    // spaces; n < 1 gives this string.
    ZBStringA indent(int n) const;

    // --- UTF-8 normalising ---------------------------------------------------

    // Makes this string the UTF-8 of the characters decoded from length
    // bytes: every malformed sequence becomes one '?', a cut last sequence
    // is dropped. A private block with room is reused. A null pointer, a
    // length < 1, nothing decoded or no memory leave the empty string.
    ZBStringA& setUTF8(char const* bytes, int length);
    // The same with other's bytes (other may be this string).
    ZBStringA& setUTF8(ZBStringA const& other);

    // The value of the first run of decimal digits, without a sign in front
    // of it; 0 when there is none or it overflows.
    int parseFirstInt() const;

private:
    // Takes over the one reference that owned carries.
    ZBStringA(ZBStringOwned, char* owned) : ZBStringBase<char>(owned) {}

    friend ZBStringA zbHexTextA(uint32_t value);
    friend ZBStringA zbGroupDigitsA(char const* digits, int length, char separator);
};

// A new narrow string formatted printf-style by the narrow engine.
ZBStringA zbFormatA(char const* format, ...);

// --- Narrow number text ------------------------------------------------------

// The value with the given count of decimals ("%.*f", widened to double),
// then trailing zeros after the point, and a bare point, removed.
ZBStringA zbFloatTextA(float value, int decimals);
// The same for a double ("%.*lf"); the same value gives the same text.
ZBStringA zbDoubleTextA(double value, int decimals);
// The value in lower-case hexadecimal digits, no leading zeros ("0" for 0).
ZBStringA zbHexTextA(uint32_t value);
// The first length bytes of digits grouped by threes from the right with
// separator between the groups; a leading "+" or "-" stays in front. Lengths
// above 100 give the bytes unchanged; length < 1 or null digits give the
// empty string.
ZBStringA zbGroupDigitsA(char const* digits, int length, char separator);

// Copies the NUL-terminated text with its terminator into buffer (size
// bytes) and returns true. A buffer too small for it receives the bytes that
// fit in size - 1 without cutting a UTF-8 sequence, and a terminator; the
// result is then false. Null text or buffer, or size < 1: false and nothing
// written.
bool zbCopyToBuffer(char const* text, char* buffer, int size);

class ZBStringU8 : public ZBStringBase<char> {
public:
    ZBStringU8() {}
    ZBStringU8(ZBStringU8 const& other) : ZBStringBase<char>(other) {}
    ~ZBStringU8() {}
    ZBStringU8& operator=(ZBStringU8 const& other)
    {
        shareFrom(other);
        return *this;
    }

    // Appends count bytes (returns this string).
    ZBStringU8& append(char const* bytes, int count);
    // Appends the UTF-8 encoding of count wide characters.
    ZBStringU8& appendWide(wchar_t const* text, int count);

    ZBStringU8 substring(int start, int count) const;
    ZBStringU8 left(int n) const;
    ZBStringU8 right(int n) const;

    // As ZBStringA's formatting.
    void vformat(char const* format, va_list args);
    ZBStringU8& format(char const* format, ...);

    // As ZBStringA's members of the same names.
    ZBStringU8& trimRight(char const* set);
    ZBStringU8& trimRight(char c);
    ZBStringU8& trimRight();
    ZBStringU8& trimLeft(char const* set);
    ZBStringU8& trimLeft(char c);
    ZBStringU8& trimLeft();
    int findLast(char const* text, int position) const;
    int replace(char from, char to);
    int replace(char const* find, char const* with);

private:
    // Takes over the one reference that owned carries.
    ZBStringU8(ZBStringOwned, char* owned) : ZBStringBase<char>(owned) {}
};

// A new ZBStringU8 formatted printf-style by the narrow engine.
ZBStringU8 zbFormatU8(char const* format, ...);

#endif
