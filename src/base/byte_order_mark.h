// The byte-order mark: the character U+FEFF that editors and spreadsheet
// tools write before the first character of a text saved as "UTF-8" (the
// bytes EF BB BF) or as wide characters. It marks the encoding and is no
// character of the text, so every reader of data text passes it over
// through these functions; a text saved again by a tool that adds its own
// mark starts with two, and both are passed over alike. Two saved texts
// joined end to end (`cat a.txt b.txt`) hold the second one's mark at the
// start of a line inside the text: it is no character of that line either,
// and every road that splits data text into lines passes the marks at the
// start of each line over through zbLineStart.
#ifndef KLV_BASE_BYTE_ORDER_MARK_H
#define KLV_BASE_BYTE_ORDER_MARK_H

#include <cstddef>

// Units of the marks that start the text of length units: 3 bytes of UTF-8
// each; 0 when the text does not start with a whole mark.
inline size_t zbByteOrderMarkLength(char const* text, size_t length)
{
    size_t n = 0;
    while (text && length - n >= 3 && static_cast<unsigned char>(text[n]) == 0xEF
           && static_cast<unsigned char>(text[n + 1]) == 0xBB && static_cast<unsigned char>(text[n + 2]) == 0xBF)
        n += 3;
    return n;
}

// The same for wide text: the character U+FEFF each.
inline size_t zbByteOrderMarkLength(wchar_t const* text, size_t length)
{
    size_t n = 0;
    while (text && n < length && text[n] == 0xFEFF)
        ++n;
    return n;
}

// The start of the line [begin, end) of data text: past the marks at it.
template <class C>
inline C const* zbLineStart(C const* begin, C const* end)
{
    return begin + zbByteOrderMarkLength(begin, size_t(end - begin));
}

#endif
