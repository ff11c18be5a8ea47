// Fuzz target of the BMP reader: the input is a BMP file, read through a
// memory-backed FILE. Every header is read: the reader refuses rows that
// the file cannot hold, so the input bounds the picture. A picture that
// comes back is written as a BMP again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/zbx.h"
#include "media/picture.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    ZBPicture* picture = ZBPicture::readBMP(file);
    fclose(file);
    if (!picture)
        return 0;
    unsigned char* bytes = nullptr;
    int length = 0;
    if (picture->saveBMPToMemory(&bytes, &length))
        zbx_free_hook(bytes);
    if (picture->asIndexed())
        picture->compactPalette();
    delete picture;
    return 0;
}
