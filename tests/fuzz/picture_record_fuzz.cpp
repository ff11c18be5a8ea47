// Fuzz target of the picture record reader. The input is one record; a
// picture that comes back is written again, compared with a clone and, when
// indexed, expanded and compacted, so that whatever the record carried
// (indices beyond the palette, odd sizes) goes through the operations that
// trust a picture.
#include <cstddef>
#include <cstdint>

#include "io/memory_streams.h"
#include "media/picture.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ZBInMemStream in(data, static_cast<int>(size));
    ZBPicture* picture = ZBPicture::read(in);
    if (!picture)
        return 0;
    ZBOutMemStream out;
    picture->write(out);
    ZBPicture* copy = picture->clone();
    if (copy && !copy->isEqual(picture))
        __builtin_trap();
    delete copy;
    if (picture->asIndexed()) {
        delete picture->expandIndexedToPaletteFormat();
        picture->compactPalette();
    }
    ZBPicture* rgb = picture->toRGB();
    if (rgb != picture)
        delete rgb;
    delete picture;
    return 0;
}
