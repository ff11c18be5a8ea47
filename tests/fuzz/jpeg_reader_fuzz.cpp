// Fuzz target of the JPEG reader and of the JPEG-plus-alpha unpacking. An
// input whose first byte is a packing type (1 to 5) is unpacked; any other
// input is read as a JPEG stream. Images of more than 4 M pixels are skipped
// (the header alone would make the reader allocate them): for a packing,
// every stream inside is measured first.
#include <cstddef>
#include <cstdint>

#include "io/stream.h"
#include "media/picture.h"

namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 22;

bool tooLarge(uint8_t const* data, int size)
{
    int width = 0, height = 0;
    return size > 0 && ZBPicture::getJPEGSize(data, size, &width, &height) && int64_t(width) * height > kMaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    int count = static_cast<int>(size);
    ZBPicture* picture;
    if (data[0] >= 1 && data[0] <= 5) {
        if (count <= 4)
            return 0;
        int second = 1;
        if (data[0] == 2 || data[0] == 5) {
            uint32_t length = zbGetLE32(data + 1);
            if (length > uint32_t(count - 5))
                return 0;
            if (tooLarge(data + 5, static_cast<int>(length)))
                return 0;
            second = 5 + static_cast<int>(length);
        }
        if (tooLarge(data + second, count - second))
            return 0;
        picture = ZBPicture::unpackJPEGWithAlpha(data, count, nullptr, nullptr);
    } else {
        if (tooLarge(data, count))
            return 0;
        picture = ZBPicture::readJPEGFromMemory(data, count, nullptr, nullptr);
    }
    delete picture;
    return 0;
}
