// Fuzz target of the bitmap tag made from JPEG file bytes (embedded pictures
// of style files reach the movie this way): the segment walk behind
// DefineBitsJPEG2 and the baseline test.
#include <cstddef>
#include <cstdint>

#include "io/memory_streams.h"
#include "scene/bitmap.h"
#include "scene/movie.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    int count = static_cast<int>(size);
    ZBOutMemStream out;
    {
        FGMovie movie(&out, false);
        movie.defineBitsJPEGData(1, data, count);
    }
    ZBOutMemStream body;
    uint8_t code = 0;
    FGMovie::writeJPEGDataBody(2, data, count, body, code);
    bool progressive = false;
    fgIsBaselineJPEG(data, count, progressive);
    return 0;
}
