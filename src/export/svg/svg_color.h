// ZSVGColor: the four-byte colour of the SVG writer, and its key rule for the
// document's dictionary of solid fills.
#ifndef KLV_EXPORT_SVG_SVG_COLOR_H
#define KLV_EXPORT_SVG_SVG_COLOR_H

#include "base/cs_dictionary.h"

struct ZSVGColor {
    // Bytes of the longest colour text, "#RRGGBB", with its terminator.
    static constexpr int kTextSize = 8;

    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha; // 255 opaque

    ZSVGColor() : red(0), green(0), blue(0), alpha(255) {}
    ZSVGColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
        : red(r), green(g), blue(b), alpha(a)
    {
    }

    // All four bytes equal.
    bool operator==(ZSVGColor const& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }

    // Writes "#RGB" when every channel has two equal hexadecimal digits,
    // else "#RRGGBB" (upper case), and a terminator into buffer (at least
    // kTextSize bytes); returns 4 or 7. Alpha is never part of the text.
    int format(char* buffer) const;
};

// Colour keys hash their bytes red lowest and compare all four.
template <>
struct CSDictionaryKey<ZSVGColor> {
    static uint32_t hash(ZSVGColor const& key)
    {
        unsigned char const bytes[4] = {key.red, key.green, key.blue, key.alpha};
        return csColorKeyHash(bytes);
    }
    static bool equal(ZSVGColor const& a, ZSVGColor const& b) { return a == b; }
};

#endif
