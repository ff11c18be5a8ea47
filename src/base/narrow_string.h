// ZBStringA and ZBStringU8: the narrow strings, with the representation of
// ZBStringW (wide_string.h) and one byte per slot. They hold UTF-8 where they
// hold text, or raw bytes; all lengths, positions and counts are bytes and no
// operation splits, checks or repairs UTF-8 sequences, except the encoding of
// wide text. ZBStringU8 values are handed on as ZBStringA values, sharing the
// block.
//
// Running out of memory leaves the string as it was; members that make a new
// string return the empty string.
#ifndef KLV_BASE_NARROW_STRING_H
#define KLV_BASE_NARROW_STRING_H

#include <cstdarg>

#include "base/string_core.h"

class ZBStringW;
class ZBStringU8;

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

private:
    // Takes over the one reference that owned carries.
    ZBStringA(ZBStringOwned, char* owned) : ZBStringBase<char>(owned) {}
};

// A new narrow string formatted printf-style by the narrow engine.
ZBStringA zbFormatA(char const* format, ...);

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

private:
    // Takes over the one reference that owned carries.
    ZBStringU8(ZBStringOwned, char* owned) : ZBStringBase<char>(owned) {}
};

// A new ZBStringU8 formatted printf-style by the narrow engine.
ZBStringU8 zbFormatU8(char const* format, ...);

#endif
