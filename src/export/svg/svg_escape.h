// XML character rules of the SVG writer: which code points XML 1.0 allows,
// and the escaped form of an element's character data.
#ifndef KLV_EXPORT_SVG_SVG_ESCAPE_H
#define KLV_EXPORT_SVG_SVG_ESCAPE_H

#include <cstdint>

class ZBOutASCIIStream;

// The code point that stands for a character XML 1.0 does not allow.
constexpr int32_t kSVGReplacementChar = 0xFFFD;

// True for tab, line feed, carriage return, 0x20 to 0xD7FF, 0xE000 to
// 0xFFFD and 0x10000 to 0x10FFFF. A wide character is read as a signed
// 32-bit value, so negative values are not allowed.
inline bool svgIsXmlChar(int32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c <= 0xD7FF)
        return true;
    if (c < 0xE000)
        return false;
    if (c <= 0xFFFD)
        return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// Writes count characters as character data: ASCII letters, digits, space
// and . , / : ; + - ! ? # " ' _ @ ( ) [ ] { } = $ * % pass unchanged, every
// other character becomes a decimal character reference, and a character
// XML does not allow the reference of kSVGReplacementChar. Plain ASCII out,
// written in pieces; nothing is allocated.
void svgWriteCharacterData(ZBOutASCIIStream* stream, wchar_t const* text, int count);

#endif
