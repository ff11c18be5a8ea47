// Fuzz target of the PNG reader: the input is a PNG in memory. Images of
// more than 4 M pixels are skipped (the header alone would make the reader
// allocate them). The low bit of the last byte turns on a progress callback,
// so that the batched row reading runs too; a picture that comes back is
// written as a PNG again.
#include <cstddef>
#include <cstdint>

#include "base/zbx.h"
#include "media/picture.h"

namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 22;

int keepGoing(void* user)
{
    ++*static_cast<int*>(user);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    int count = static_cast<int>(size);
    int width = 0, height = 0;
    if (ZBPicture::getPNGSize(data, count, &width, &height) && int64_t(width) * height > kMaxPixels)
        return 0;
    int calls = 0;
    bool withProgress = data[size - 1] & 1;
    ZBPicture* picture =
        ZBPicture::readPNGFromMemory(data, count, withProgress ? keepGoing : nullptr, withProgress ? &calls : nullptr);
    if (!picture)
        return 0;
    unsigned char* bytes = nullptr;
    int length = 0;
    if (picture->savePNGToMemory(&bytes, &length, 1))
        zbx_free_hook(bytes);
    delete picture;
    return 0;
}
