// What every chart style record shares: the four-byte colour, the 128-bit
// identifier, the rule by which widths and sizes scale, and the record
// helpers that check the version word and move colours and integers
// through a stream.
//
// Every style record starts with its own 32-bit little-endian version word,
// then its fields in member order: integers little-endian, colours as the
// four raw bytes red, green, blue, alpha, nested records complete. A reader
// does nothing on a stream in error; a version it does not accept sets
// kZBOSMalformed (-1001) when the status is still 0, and nothing is read or
// changed then.
#ifndef KLV_CHART_STYLES_STYLE_FIELDS_H
#define KLV_CHART_STYLES_STYLE_FIELDS_H

#include <cstdint>

#include "scene/geometry.h"

class ZBInStreamBase;
class ZBOutStreamBase;

// A colour of four bytes; 255 alpha is opaque.
struct FCColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;

    // Opaque black.
    FCColor() : red(0), green(0), blue(0), alpha(255) {}
    FCColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : red(r), green(g), blue(b), alpha(a) {}

    bool operator==(FCColor const& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(FCColor const& o) const { return !(*this == o); }
};

// v held to the int32 range: geometry is computed in 64 bits and stored in
// 32-bit twips.
inline int32_t fcClampInt(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// The point (x, y), each coordinate held to the int32 range.
inline FGPoint fcPointAt(int64_t x, int64_t y)
{
    return FGPoint(fcClampInt(x), fcClampInt(y));
}

// A width or size (twips) scaled by factor: value x factor + 0.5 in single
// precision, truncated toward zero; a value that was not 0 never becomes 0
// (1, or -1 when it was negative).
int32_t fcScaleSize(int32_t value, float factor);

// A 128-bit identifier: one 32-bit, two 16-bit and eight 8-bit fields. In a
// record: the 32-bit and the two 16-bit fields little-endian, then the
// eight bytes in order (16 bytes).
struct FCGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    // All zero.
    FCGuid() : data1(0), data2(0), data3(0), data4{0, 0, 0, 0, 0, 0, 0, 0} {}

    bool operator==(FCGuid const& o) const;
    bool operator!=(FCGuid const& o) const { return !(*this == o); }
};

void fcWriteGuid(ZBOutStreamBase& out, FCGuid const& id);
// False (id untouched) when the 16 bytes did not arrive.
bool fcReadGuid(ZBInStreamBase& in, FCGuid* id);

// Reads the version word of a record that accepts only version 1. False when
// the stream is already in error, the word does not arrive, or it is not 1
// (then kZBOSMalformed is set unless a status is there).
bool fcReadVersion1(ZBInStreamBase& in);

// Reads the version word of a record that accepts versions lowest to
// highest into *version. False as fcReadVersion1 for any other version.
bool fcReadVersion(ZBInStreamBase& in, int32_t lowest, int32_t highest, int32_t* version);

// A double as its eight IEEE bytes, least significant first.
void fcWriteDouble(ZBOutStreamBase& out, double value);
// False (value untouched) when the eight bytes did not arrive.
bool fcReadDouble(ZBInStreamBase& in, double* value);

// A colour as four raw bytes.
void fcWriteColor(ZBOutStreamBase& out, FCColor const& color);
// False (color untouched) when the four bytes did not arrive.
bool fcReadColor(ZBInStreamBase& in, FCColor* color);

#endif
