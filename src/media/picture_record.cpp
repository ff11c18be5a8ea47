// The picture record: a picture as held in memory, stored inside style files.
//
//   version 4 bytes (1), format 4, width 4, height 4,
//   the stored rows: height x stride bytes, bottom row first, padding included,
//   indexed pictures only: palette format 4, palette count n 4, n x 4 bytes,
//   storedName as a masked wide-string record,
//   sourceKind 4, the low 32 bits of userValue 4.
//
// Integers are little-endian. The stride is not stored: both sides take it
// from the width and the format.
#include "media/picture.h"

#include <cstring>

#include "base/decode_budget.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

constexpr int32_t kPictureRecordVersion = 1;

void writeInt(ZBOutStreamBase& out, uint32_t value)
{
    zbWriteLE32(out, value);
}

int32_t readInt(ZBInStreamBase& in)
{
    int32_t value = 0;
    zbReadLE32(in, &value);
    return value;
}

// Reads count bytes into buffer in pieces the int-sized reads can take; a
// short read leaves zeros and the stream's status.
void readBlock(ZBInStreamBase& in, unsigned char* buffer, size_t count)
{
    while (count > 0) {
        int piece = count > (1u << 30) ? (1 << 30) : static_cast<int>(count);
        if (!zbReadFully(in, buffer, piece)) {
            memset(buffer, 0, count);
            if (in.isOK())
                in.setError(kZBOSNoData);
            return;
        }
        buffer += piece;
        count -= static_cast<size_t>(piece);
    }
}

} // namespace

void ZBPicture::write(ZBOutStreamBase& out) const
{
    if (!isValid()) {
        out.setError(kZBOSMalformed);
        return;
    }
    writeInt(out, kPictureRecordVersion);
    writeInt(out, static_cast<uint32_t>(format));
    writeInt(out, static_cast<uint32_t>(width));
    writeInt(out, static_cast<uint32_t>(height));
    // The block is below 2^31 bytes, so one write takes it.
    out.write(bits(), static_cast<int>(static_cast<size_t>(stride) * static_cast<size_t>(height)));
    if (ZBPictureIndexed const* indexed = asIndexed()) {
        writeInt(out, static_cast<uint32_t>(indexed->paletteFormat));
        writeInt(out, static_cast<uint32_t>(indexed->paletteCount));
        out.write(indexed->palette, indexed->paletteCount * 4);
    }
    zbWriteStringWMasked(out, storedName);
    writeInt(out, static_cast<uint32_t>(sourceKind));
    writeInt(out, static_cast<uint32_t>(userValue & 0xFFFFFFFFu));
}

ZBPicture* ZBPicture::read(ZBInStreamBase& in, Limits const* limits)
{
    if (!in.isOK())
        return nullptr;
    if (readInt(in) != kPictureRecordVersion) {
        in.setError(kZBOSMalformed);
        return nullptr;
    }
    int32_t format = readInt(in);
    int32_t width = readInt(in);
    int32_t height = readInt(in);
    if (!in.isOK())
        return nullptr;
    int32_t stride = 0;
    if (zbPictureBytesPerPixel(format) == 0 || width <= 0 || height <= 0 || !zbPictureStride(format, width, &stride)
        || int64_t(stride) * height > kZBMaxPictureBlock) {
        in.setError(kZBOSMalformed);
        return nullptr;
    }
    // The pixel block must be there before it is allocated: a record that
    // claims more than its stream holds is malformed, not a huge picture.
    int64_t block = int64_t(stride) * height;
    long long left = zbBytesLeft(in);
    if (left >= 0 && block > left) {
        in.setError(kZBOSMalformed);
        return nullptr;
    }
    // A stream that cannot tell (an inflating one) is bounded by the load's
    // limits instead.
    if (limits && (int64_t(width) * height > limits->maxPixels
                   || (limits->budget && !limits->budget->take(uint64_t(block))))) {
        in.setError(kZBOSOverBudget);
        return nullptr;
    }
    ZBPicture* picture = create(format, width, height);
    if (!picture) {
        in.setError(kZBOSNoMemory);
        return nullptr;
    }
    readBlock(in, picture->bits(), static_cast<size_t>(picture->stride) * static_cast<size_t>(height));
    if (ZBPictureIndexed* indexed = picture->asIndexed()) {
        // The expansions index a table by palette format and the palette
        // holds 256 entries: anything else is no picture of this system.
        int32_t paletteFormat = readInt(in);
        int32_t paletteCount = readInt(in);
        if (paletteFormat < kZBPaletteRGB || paletteFormat > kZBPaletteGrayAlpha || paletteCount < 1
            || paletteCount > 256) {
            in.setError(kZBOSMalformed);
            delete picture;
            return nullptr;
        }
        indexed->paletteFormat = paletteFormat;
        indexed->paletteCount = paletteCount;
        readBlock(in, &indexed->palette[0][0], static_cast<size_t>(paletteCount) * 4);
    }
    picture->storedName = zbReadStringWMasked(in);
    picture->sourceKind = readInt(in);
    picture->userValue = static_cast<uint32_t>(readInt(in));
    return picture;
}
