// ZBStringW: the system's text type, a reference-counted string of 32-bit
// wide characters with copy on write. Copies share the block and raise its
// count; an in-place change first takes a private copy of a shared block;
// lengthening grows the block to exactly the new length + 1 slots.
//
// Positions and counts are characters from 0; "not found" is -1; a negative
// start counts as 0, a start or count past the end is cut, a negative count
// selects nothing; a null text pointer is the empty text.
//
// Running out of memory leaves the string as it was: members with a result
// report it (the unchanged length, 0 replacements), members without one
// simply do nothing, and members that make a new string return the empty
// string.
#ifndef KLV_BASE_WIDE_STRING_H
#define KLV_BASE_WIDE_STRING_H

#include <cstdarg>
#include <cstdint>

#include "base/string_core.h"

class ZBStringA;
template <class T>
class ZBTOArray;

class ZBStringW : public ZBStringBase<wchar_t> {
public:
    // The shared empty string; its count is not changed.
    ZBStringW() {}
    // A copy of a NUL-terminated text; null or empty gives the empty string.
    ZBStringW(wchar_t const* text);
    // The characters decoded from NUL-terminated UTF-8 text.
    ZBStringW(char const* text);
    // count copies of ch; the empty string for count < 1.
    ZBStringW(wchar_t ch, int count);
    // Shares other's block.
    ZBStringW(ZBStringW const& other) : ZBStringBase<wchar_t>(other) {}
    ~ZBStringW() {}

    // Shares other's block (nothing when both use the same block).
    void set(ZBStringW const& other) { shareFrom(other); }
    ZBStringW& operator=(ZBStringW const& other)
    {
        shareFrom(other);
        return *this;
    }
    // Replaces the text by a copy of text, in place when the block is private
    // and large enough; text may point into this string.
    ZBStringW& operator=(wchar_t const* text);

    // Same block, or the same characters.
    bool operator==(ZBStringW const& other) const { return ZBStringCore<wchar_t>::equal(m_chars, other.m_chars); }

    friend ZBStringW operator+(ZBStringW const& a, ZBStringW const& b);
    friend ZBStringW operator+(ZBStringW const& a, wchar_t const* s);

    // --- Editing in place -------------------------------------------------

    // Appends the first count characters of text (no terminator needed).
    void append(wchar_t const* text, int count);
    // Inserts ch (not 0) at pos, clamped to 0..length; returns the new length.
    int insert(int pos, wchar_t ch);
    // Inserts a NUL-terminated text at pos, clamped; returns the new length.
    int insert(int pos, wchar_t const* text);
    // Erases count characters from start; returns the new length.
    int erase(int start, int count);
    // Removes every ch; returns how many. Makes the block private whenever
    // the string is not empty and ch is not 0.
    int remove(wchar_t ch);
    // Every from becomes to; nothing when either is 0.
    void replace(wchar_t from, wchar_t to);
    // Replaces every non-overlapping occurrence of from (left to right) by to
    // (null: deleted); returns the number replaced.
    int replace(wchar_t const* from, wchar_t const* to);
    // Maps every character with towupper / towlower.
    void makeUpper();
    void makeLower();
    // Reverses the order of the characters.
    void reverse();

    // Trimming in place; the capacity stays.
    void trimRight();                     // trailing white space (iswspace)
    void trimRight(wchar_t ch);           // trailing run of ch
    void trimRight(wchar_t const* chars); // trailing run of characters in chars
    void trimLeft();                      // leading white space
    void trimLeft(wchar_t ch);            // leading run of ch; nothing for 0
    void trimLeft(wchar_t const* chars);  // leading run of characters in chars

    // --- New strings ------------------------------------------------------

    ZBStringW substring(int start, int count) const;
    // The first / last n characters.
    ZBStringW left(int n) const;
    ZBStringW right(int n) const;
    // Every line (ending after a line feed, or at the end) preceded by n
    // spaces; n < 1 gives this string.
    ZBStringW indent(int n) const;

    // --- Searching --------------------------------------------------------

    // Index of the last ch; -1 for ch 0 or none.
    int findLast(wchar_t ch) const;
    // Index of the last ch at or before pos (pos past the end: the last
    // character); -1 for ch 0, a negative pos or none.
    int findLast(wchar_t ch, int pos) const;
    // Highest index not above min(pos, length - its length) where the whole
    // text occurs; -1 for a null or empty text, a negative start or none.
    int findLast(wchar_t const* text, int pos) const;
    // Index of the first character at or after start that is in chars.
    int findOneOf(wchar_t const* chars, int start) const;
    // Occurrences of ch from start to the end.
    int countOf(wchar_t ch, int start) const;
    // The wide wildcard match of this text against pattern.
    bool match(wchar_t const* pattern) const;

    // --- Formatting -------------------------------------------------------

    // Replaces the text by the printf-style text of the wide engine; a null
    // format empties the string. A private block with room is reused. Texts
    // up to 511 characters are formatted once; longer ones a second time
    // into a new block. The arguments may point into this string.
    void vformat(wchar_t const* format, va_list args);
    void format(wchar_t const* format, ...);
    // The same with a UTF-8 format; a null or empty format empties the string.
    void format(char const* format, ...);

    // --- Lists of strings --------------------------------------------------

    // Empties parts, then appends the pieces of the text cut at every
    // character of separators (null or empty: ";"). Empty pieces are the
    // shared empty string; a leading or trailing separator gives an empty
    // first or last piece; the empty string gives none. With collapse not 0,
    // a run of separators after the first character separates like one.
    // When memory runs out parts is left empty.
    void split(ZBTOArray<ZBStringW>& parts, wchar_t const* separators, int collapse) const;
    // items[start] .. items[start + count - 1] of an array of itemCount
    // strings with this string between neighbours, in one exact block.
    ZBStringW join(ZBStringW const* items, int itemCount, int start, int count) const;

    // --- Conversion -------------------------------------------------------

    // The characters decoded from count UTF-8 bytes; count < 1 or null bytes
    // give the empty string.
    void setUTF8(char const* bytes, int count);
    void setUTF8(ZBStringA const& text);
    void assign(ZBStringA const& text);

    // The value of the first run of decimal digits (iswdigit), without a
    // sign in front of it; 0 when there is none or it overflows.
    int parseFirstInt() const;

private:
    // Takes over the one reference that owned carries.
    ZBStringW(ZBStringOwned, wchar_t* owned) : ZBStringBase<wchar_t>(owned) {}

    friend ZBStringW zbGroupDigits(wchar_t const* digits, int count, wchar_t separator);
};

ZBStringW operator+(ZBStringW const& a, ZBStringW const& b);
ZBStringW operator+(ZBStringW const& a, wchar_t const* s);

// A new string formatted printf-style by the wide engine.
ZBStringW zbFormatW(wchar_t const* format, ...);

// --- Number text ---------------------------------------------------------

// The value with the given count of decimals ("%.*f", widened to double),
// then trailing zeros after the point, and a bare point, removed.
ZBStringW zbFloatTextW(float value, int decimals);
// The same for a double ("%.*lf"); the same value gives the same text.
ZBStringW zbDoubleTextW(double value, int decimals);

// The value in lower-case hexadecimal digits, no leading zeros ("0" for 0).
ZBStringW zbHexTextW(uint32_t value);
// The first count characters of digits grouped by threes from the right with
// separator between the groups; a leading "+" or "-" stays in front. Counts
// above 100 give the characters unchanged; count < 1 or null digits give the
// empty string.
ZBStringW zbGroupDigits(wchar_t const* digits, int count, wchar_t separator);

// --- Conversion ------------------------------------------------------------

// Writes the UTF-8 encoding of text with its terminator into buffer (size
// bytes) and returns 1. A buffer too small for it receives the whole
// characters that fit in size - 1 bytes and a terminator, and the result is
// 0. Null text or buffer, or size < 1: 0 and nothing written.
int zbCopyToBufferW(wchar_t const* text, char* buffer, int size);

#endif
