/*
 * Holds the size scaling rule and the stream helpers from which style records are built. The
 * readers collect the raw bytes in a local first and assign the caller's variable only once all of
 * them have arrived. Multi-byte numbers are put together least significant byte first, so a record
 * does not depend on the byte order of the machine.
 */
#include "chart/styles/style_fields.h"

#include <cstring>

#include "io/stream.h"
#include "scene/float_to_int.h"

int32_t fcScaleSize(int32_t value, float factor)
{
    // Adding 0.5 before the truncation rounds positive sizes: 10 x 0.25 gives 3.0, so 3. A size of
    // 1 x 0.2 gives 0.7, so 0, which the test below lifts to 1 to keep a thin line from vanishing.
    int32_t scaled = fgFloatToInt(float(value) * factor + 0.5f);
    if (scaled == 0 && value != 0)
        return value > 0 ? 1 : -1;
    return scaled;
}

bool fcReadVersion1(ZBInStreamBase& in)
{
    // The word read is dropped, since the range 1 to 1 leaves only one possible value.
    int32_t version = 0;
    return fcReadVersion(in, 1, 1, &version);
}

bool fcReadVersion(ZBInStreamBase& in, int32_t lowest, int32_t highest, int32_t* version)
{
    if (!in.isOK())
        return false;
    int32_t word = 0;
    if (!zbReadLE32(in, &word))
        return false;
    if (word < lowest || word > highest) {
        in.setError(kZBOSMalformed);
        return false;
    }
    *version = word;
    return true;
}

void fcWriteDouble(ZBOutStreamBase& out, double value)
{
    uint64_t bits;
    // Copying the bits avoids reading a double through an integer pointer, which the language does
    // not allow. For 1.0 the bytes written are six zeros, then F0 and 3F.
    memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    out.write8Bytes(bytes);
}

bool fcReadDouble(ZBInStreamBase& in, double* value)
{
    unsigned char bytes[8];
    if (!in.read8Bytes(bytes))
        return false;
    uint64_t bits = 0;
    // Each byte is widened before the shift, because shifting a plain int by 32 or more is
    // undefined.
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(bytes[i]) << (8 * i);
    memcpy(value, &bits, sizeof bits);
    return true;
}

void fcWriteColor(ZBOutStreamBase& out, FCColor const& color)
{
    unsigned char bytes[4] = {color.red, color.green, color.blue, color.alpha};
    out.write4Bytes(bytes);
}

bool fcReadColor(ZBInStreamBase& in, FCColor* color)
{
    unsigned char bytes[4];
    if (!in.read4Bytes(bytes))
        return false;
    *color = FCColor(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

bool FCGuid::operator==(FCGuid const& o) const
{
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && memcmp(data4, o.data4, sizeof data4) == 0;
}

void fcWriteGuid(ZBOutStreamBase& out, FCGuid const& id)
{
    unsigned char bytes[16];
    zbPutLE32(bytes, id.data1);
    zbPutLE16(bytes + 4, id.data2);
    zbPutLE16(bytes + 6, id.data3);
    memcpy(bytes + 8, id.data4, sizeof id.data4);
    out.write16Bytes(bytes);
}

bool fcReadGuid(ZBInStreamBase& in, FCGuid* id)
{
    unsigned char bytes[16];
    if (!in.read16Bytes(bytes))
        return false;
    id->data1 = zbGetLE32(bytes);
    id->data2 = zbGetLE16(bytes + 4);
    id->data3 = zbGetLE16(bytes + 6);
    memcpy(id->data4, bytes + 8, sizeof id->data4);
    return true;
}
