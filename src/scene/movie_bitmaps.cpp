// FGMovie: bitmap definition tags straight from pictures and JPEG files,
// and their bodies written into a given stream. The pictures' rows are
// written top first (no flip), as a picture shows them.
#include "scene/movie.h"

#include "io/memory_streams.h"
#include "scene/bitmap.h"

namespace {

bool writeId(ZBOutStreamBase& out, int id)
{
    return zbWriteLE16(out, uint16_t(id));
}

} // namespace

bool FGMovie::writeLosslessBody(int id, ZBPicture* picture, ZBOutStreamBase& out, uint8_t& tagCode)
{
    tagCode = 0;
    if (!writeId(out, id))
        return false;
    return fgWriteLosslessBits(picture, out, tagCode, false);
}

bool FGMovie::writeJPEGBody(int id, ZBPicture* picture, int quality, ZBOutStreamBase& out, uint8_t& tagCode)
{
    tagCode = 0;
    // The JPEG body patches its size field after the JPEG data, so it is
    // made in memory first.
    ZBOutMemStream body;
    uint8_t code = 0;
    if (!fgWriteJPEGBits(picture, body, quality, code, false) || code == 0)
        return false;
    if (!writeId(out, id) || !out.write(body.data, body.size))
        return false;
    tagCode = code;
    return true;
}

bool FGMovie::writeJPEGDataBody(int id, unsigned char const* data, int size, ZBOutStreamBase& out,
                                uint8_t& tagCode)
{
    tagCode = 0;
    if (!writeId(out, id) || !fgCopyJPEGSegments(data, size, out))
        return false;
    tagCode = kFGTagDefineBitsJPEG2;
    return true;
}

bool FGMovie::defineBitsLossless(int id, ZBPicture* picture)
{
    ZBOutMemStream body;
    uint8_t code = 0;
    if (!writeLosslessBody(id, picture, body, code) || code == 0 || !body.isOK())
        return false;
    return writeStreamTag(code, body);
}

bool FGMovie::defineBitsJPEG(int id, ZBPicture* picture, int quality)
{
    ZBOutMemStream body;
    uint8_t code = 0;
    if (!writeJPEGBody(id, picture, quality, body, code) || code == 0 || !body.isOK())
        return false;
    return writeStreamTag(code, body);
}

bool FGMovie::defineBitsJPEGData(int id, unsigned char const* data, int size)
{
    ZBOutMemStream body;
    uint8_t code = 0;
    if (!writeJPEGDataBody(id, data, size, body, code) || !body.isOK())
        return false;
    return writeStreamTag(code, body);
}
