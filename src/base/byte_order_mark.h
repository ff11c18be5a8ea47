// The byte-order mark: the character U+FEFF that editors and spreadsheet
// tools write before the first character of a text saved as "UTF-8" (the
// bytes EF BB BF) or as wide characters. It marks the encoding and is no
// character of the text, so every reader of data text passes it over
// through these functions.
#ifndef KLV_BASE_BYTE_ORDER_MARK_H
#define KLV_BASE_BYTE_ORDER_MARK_H

#include <cstddef>

// Units of the mark that starts the text of length units: 3 bytes of UTF-8;
// 0 when the text does not start with the whole mark.
inline size_t zbByteOrderMarkLength(char const* text, size_t length)
{
    return text && length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF
                   && static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF
               ? 3
               : 0;
}

// The same for wide text: the one character U+FEFF.
inline size_t zbByteOrderMarkLength(wchar_t const* text, size_t length)
{
    return text && length >= 1 && text[0] == 0xFEFF ? 1 : 0;
}

#endif
