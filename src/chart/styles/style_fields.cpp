#include "chart/styles/style_fields.h"

#include "io/stream.h"
#include "scene/float_to_int.h"

int32_t fcScaleSize(int32_t value, float factor)
{
    int32_t scaled = fgFloatToInt(float(value) * factor + 0.5f);
    if (scaled == 0 && value != 0)
        return value > 0 ? 1 : -1;
    return scaled;
}

bool fcReadVersion1(ZBInStreamBase& in)
{
    if (!in.isOK())
        return false;
    int32_t version = 0;
    if (!zbReadLE32(in, &version))
        return false;
    if (version != 1) {
        in.setError(kZBOSMalformed);
        return false;
    }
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
