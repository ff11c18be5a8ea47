// The SWF bitmap tag bodies: JPEG bits with an optional alpha plane,
// lossless bits, and the JPEG segment walks.
#include "scene/bitmap.h"

#include "base/checked_size.h"
#include "base/zbx.h"
#include "io/memory_streams.h"
#include "io/zlib_streams.h"
#include "media/picture.h"

#include <cstring>

namespace {

constexpr int kMaxBitmapSide = 0xFFFF;

// Frees a hook block when the scope ends.
class Block {
public:
    explicit Block(void* p = nullptr) : m_p(static_cast<unsigned char*>(p)) {}
    ~Block() { zbx_free_hook(m_p); }
    Block(Block const&) = delete;
    Block& operator=(Block const&) = delete;
    unsigned char* get() const { return m_p; }
    // Lets a callee store its block here directly. The pointer held before is not freed, so this
    // is for a Block that is still empty.
    unsigned char** address() { return &m_p; }

private:
    unsigned char* m_p;
};

// Deletes a picture made here when the scope ends; never the caller's.
class OwnedPicture {
public:
    // When a conversion step passed its input through, p equals callers and nothing is held. Each
    // step can therefore be wrapped the same way, whether or not it made a new picture.
    OwnedPicture(ZBPicture* p, ZBPicture const* callers) : m_p(p == callers ? nullptr : p) {}
    ~OwnedPicture() { delete m_p; }
    OwnedPicture(OwnedPicture const&) = delete;
    OwnedPicture& operator=(OwnedPicture const&) = delete;

private:
    ZBPicture* m_p;
};

// An RGBA 5551 picture as RGBA whose alpha bit becomes 255 or 0: the
// bodies have no case of their own for it.
ZBPicture* rgbaFrom5551(ZBPicture const& picture)
{
    ZBPicture* rgba = picture.rgba5551ToRGBA();
    if (!rgba)
        return nullptr;
    for (int32_t i = 0; i < rgba->height; ++i) {
        unsigned char* p = rgba->row(i);
        for (int32_t j = 0; j < rgba->width; ++j, p += 4)
            p[3] = p[3] ? 255 : 0;
    }
    return rgba;
}

// The stored row that becomes bitmap row k.
int32_t storedRow(ZBPicture const& picture, int32_t k, bool flip)
{
    // For a height of 3 without flip, k = 0, 1, 2 reads the stored rows 2, 1, 0; with flip it
    // reads 0, 1, 2.
    return flip ? k : picture.height - 1 - k;
}

// The alpha plane of a picture with alpha, in stored-row order, width x
// height bytes from the hooks; null when memory runs out.
unsigned char* alphaPlane(ZBPicture const& picture)
{
    size_t bytes;
    // The product is formed in 64 bits, so that a large width times height does not wrap before
    // the size is checked.
    if (!zbBlockSize(int64_t(picture.width) * picture.height, 1, 0, &bytes))
        return nullptr;
    // At least one byte is requested, so that a null result means failure and not an empty
    // picture.
    unsigned char* plane = static_cast<unsigned char*>(zbx_malloc_hook(bytes ? bytes : 1));
    if (!plane)
        return nullptr;
    ZBPictureIndexed const* indexed = picture.asIndexed();
    unsigned char* q = plane;
    for (int32_t i = 0; i < picture.height; ++i) {
        unsigned char const* p = picture.row(i);
        for (int32_t j = 0; j < picture.width; ++j) {
            unsigned char a = 255;
            switch (picture.format) {
            case kZBPictureRGBA:
                // The plane cannot say 1 to 254 exactly as the player
                // reads it; one more keeps 255 for opaque and 0 for clear.
                a = p[4 * j + 3];
                // A stored 127 becomes 128, and 254 becomes 255, the same as opaque. premultiply
                // works with these raised values, so colour and plane agree.
                if (a >= 1 && a <= 254)
                    ++a;
                break;
            case kZBPictureAlpha:
                a = p[j];
                break;
            case kZBPictureGrayAlpha:
                a = p[2 * j + 1];
                break;
            case kZBPictureIndexed:
                a = indexed ? indexed->palette[p[j]][3] : 255;
                break;
            default:
                break;
            }
            *q++ = a;
        }
    }
    return plane;
}

// Multiplies each colour byte of an RGB or grey picture by the plane's
// alpha / 255.
void premultiply(ZBPicture& colour, unsigned char const* plane)
{
    int n = colour.format == kZBPictureRGB ? 3 : 1;
    for (int32_t i = 0; i < colour.height; ++i) {
        unsigned char* p = colour.row(i);
        unsigned char const* a = plane + size_t(i) * size_t(colour.width);
        for (int32_t j = 0; j < colour.width; ++j) {
            // The division truncates: a colour of 200 under alpha 128 gives 25600 / 255 = 100.
            // Alpha 255 leaves the colour exact and alpha 0 makes it black. The plane must have
            // the same width and height as the picture, as its rows are found by the picture's
            // width.
            for (int c = 0; c < n; ++c, ++p)
                *p = static_cast<unsigned char>(*p * a[j] / 255);
        }
    }
}

bool writeLE32At(ZBOutMemStream& out, int offset, uint32_t value)
{
    unsigned char bytes[4];
    zbPutLE32(bytes, value);
    return out.writeAt(offset, bytes, 4);
}

int beLength(unsigned char const* p)
{
    // JPEG stores lengths with the high byte first, unlike the little-endian fields of the tag:
    // the bytes 0x00 0x43 give 67.
    return (p[0] << 8) | p[1];
}

} // namespace

bool fgWriteJPEGBits(ZBPicture* picture, ZBOutMemStream& out, int quality, uint8_t& tagCode, bool flip)
{
    // Cleared first, so that each early return below leaves the caller with tag 0.
    tagCode = 0;
    if (!picture || !picture->isValid())
        return false;
    ZBPicture* source = picture;
    if (picture->format == kZBPictureRGBA5551) {
        source = rgbaFrom5551(*picture);
        if (!source)
            return false;
    }
    OwnedPicture ownSource(source, picture);

    ZBPicture* colour = source;
    if (source->format != kZBPictureRGB && source->format != kZBPictureGray) {
        colour = source->toRGB();
        if (!colour)
            return false;
    }
    OwnedPicture ownColour(colour, source);

    bool alpha = source->hasAlpha();
    // The position is remembered because out need not be empty; the size written there is known
    // only after the JPEG data has been copied.
    int sizeField = out.size;
    Block plane;
    ZBPicture* premultiplied = colour;
    if (alpha) {
        *plane.address() = alphaPlane(*source);
        if (!plane.get())
            return false;
        // premultiply changes pixels in place. If no conversion has made a copy yet, colour is the
        // caller's own picture and has to be cloned first.
        if (colour == picture) {
            premultiplied = colour->clone();
            if (!premultiplied)
                return false;
        }
        premultiply(*premultiplied, plane.get());
        zbWriteLE32(out, 0);
    }
    // Three cases: a clone is deleted here; a picture from toRGB is already held by ownColour, so
    // nothing is held here and it is not deleted twice; the caller's picture is left alone.
    OwnedPicture ownPremultiplied(premultiplied, colour == picture ? picture : colour);

    // Encoding the stored rows from the first (topDown) is encoding the
    // picture flipped: the rows come out in the same order without turning
    // the caller's picture over.
    Block jpeg;
    int jpegSize = 0;
    if (!premultiplied->saveJPEGToMemory(jpeg.address(), &jpegSize, quality, false, flip, nullptr, nullptr))
        return false;
    int jpegStart = out.size;
    if (!fgCopyJPEGSegments(jpeg.get(), jpegSize, out))
        return false;
    if (alpha) {
        // This must come before the alpha plane is appended, or the plane would be counted in.
        // Starting from an empty stream, the size field is at 0 and the JPEG data at 4; if it ends
        // at 1004, the value written at 0 is 1000.
        if (!writeLE32At(out, sizeField, uint32_t(out.size - jpegStart)))
            return false;
        ZBOutZStream z(&out, 9);
        for (int32_t k = 0; k < source->height; ++k) {
            // The plane is in stored order, so its rows are picked with the same flip as the JPEG
            // rows; otherwise the transparency would be upside down against the colours.
            int32_t i = storedRow(*source, k, flip);
            z.write(plane.get() + size_t(i) * size_t(source->width), source->width);
        }
        // The stream is closed before out is tested below, so that a failure while finishing the
        // compressed data is noticed too.
        if (!z.close() || !z.isOK())
            return false;
    }
    if (!out.isOK())
        return false;
    tagCode = alpha ? kFGTagDefineBitsJPEG3 : kFGTagDefineBitsJPEG2;
    return true;
}

bool fgWriteLosslessBits(ZBPicture* picture, ZBOutStreamBase& out, uint8_t& tagCode, bool flip)
{
    tagCode = 0;
    if (!picture || !picture->isValid())
        return false;
    // The width and height fields hold 16 bits.
    if (picture->width > kMaxBitmapSide || picture->height > kMaxBitmapSide)
        return false;
    ZBPicture* source = picture;
    if (picture->format == kZBPictureRGBA5551) {
        source = rgbaFrom5551(*picture);
        if (!source)
            return false;
    }
    OwnedPicture ownSource(source, picture);

    int32_t format = source->format;
    ZBPictureIndexed const* indexed = source->asIndexed();
    bool mapped = format == kZBPictureGray || format == kZBPictureAlpha || format == kZBPictureIndexed;
    // An alpha-only picture has alpha but is written as a grey ramp with three bytes an entry, so
    // it has to take the tag without alpha.
    uint8_t code = source->hasAlpha() && format != kZBPictureAlpha ? kFGTagDefineBitsLossless2
                                                                    : kFGTagDefineBitsLossless;
    out.writeUByte(mapped ? 3 : 5);
    zbWriteLE16(out, uint16_t(source->width));
    zbWriteLE16(out, uint16_t(source->height));
    // The field holds the count less one, so that 256 entries fit a byte: 16 entries give 15, and
    // the grey ramp gives 255.
    if (mapped)
        out.writeUByte(uint8_t(indexed ? indexed->paletteCount - 1 : 255));

    // Rows are gathered in one buffer: 4 bytes a pixel for the 32-bit
    // format, padded to 4 bytes for the colour-mapped one.
    int64_t rowBytes = mapped ? (int64_t(source->width) + 3) / 4 * 4 : int64_t(source->width) * 4;
    size_t bytes;
    if (!zbBlockSize(rowBytes, 1, 0, &bytes))
        return false;
    Block row(zbx_malloc_hook(bytes));
    if (!row.get())
        return false;

    // The fields above went to out uncompressed. From here on the colour table and then the rows
    // go through z, and nothing may be written to out directly until z is closed.
    ZBOutZStream z(&out, 0);
    if (mapped) {
        unsigned char entry[4];
        if (!indexed) {
            // Entry i is the grey level i, so the pixel bytes of grey and alpha-only pictures
            // serve as colour indices without change.
            for (int i = 0; i < 256; ++i) {
                entry[0] = entry[1] = entry[2] = uint8_t(i);
                z.write(entry, 3);
            }
        } else {
            for (int32_t i = 0; i < indexed->paletteCount; ++i) {
                unsigned char const* e = indexed->palette[i];
                switch (indexed->paletteFormat) {
                case kZBPaletteRGB:
                    z.write(e, 3);
                    break;
                case kZBPaletteGray:
                    entry[0] = entry[1] = entry[2] = e[0];
                    z.write(entry, 3);
                    break;
                default:
                    // Palettes with alpha (tag 36) take four bytes an entry:
                    // an alpha-only palette is white with its alpha, as the
                    // picture shows it everywhere else; a clear entry is all
                    // zeros.
                    if (e[3] == 0) {
                        entry[0] = entry[1] = entry[2] = entry[3] = 0;
                    } else if (indexed->paletteFormat == kZBPaletteRGBA) {
                        memcpy(entry, e, 4);
                    } else if (indexed->paletteFormat == kZBPaletteAlpha) {
                        entry[0] = entry[1] = entry[2] = 255;
                        entry[3] = e[3];
                    } else {
                        // What remains is a grey palette with alpha: the grey level is in byte 0
                        // and the alpha in byte 3.
                        entry[0] = entry[1] = entry[2] = e[0];
                        entry[3] = e[3];
                    }
                    z.write(entry, 4);
                    break;
                }
            }
        }
    }
    for (int32_t k = 0; k < source->height; ++k) {
        unsigned char const* p = source->row(storedRow(*source, k, flip));
        unsigned char* q = row.get();
        if (mapped) {
            memcpy(q, p, size_t(source->width));
            // The buffer is reused for each row and starts uninitialised, so the padding is
            // cleared to keep stray bytes out of the body.
            memset(q + source->width, 0, size_t(rowBytes - source->width));
        } else {
            for (int32_t j = 0; j < source->width; ++j, q += 4) {
                switch (format) {
                case kZBPictureRGB:
                    // The 32-bit pixel starts with the alpha byte, followed by red, green and
                    // blue. Without alpha that first byte is just filler.
                    q[0] = 0;
                    q[1] = p[3 * j];
                    q[2] = p[3 * j + 1];
                    q[3] = p[3 * j + 2];
                    break;
                case kZBPictureRGBA: {
                    unsigned a = p[4 * j + 3];
                    q[0] = uint8_t(a);
                    // The stored alpha is used as it is, without the step of one that alphaPlane
                    // adds: a red of 200 under alpha 127 gives 25400 / 255 = 99.
                    q[1] = uint8_t(p[4 * j] * a / 255);
                    q[2] = uint8_t(p[4 * j + 1] * a / 255);
                    q[3] = uint8_t(p[4 * j + 2] * a / 255);
                    break;
                }
                default: { // grey and alpha
                    unsigned a = p[2 * j + 1];
                    q[0] = uint8_t(a);
                    q[1] = q[2] = q[3] = uint8_t(p[2 * j] * a / 255);
                    break;
                }
                }
            }
        }
        z.write(row.get(), int(rowBytes));
    }
    if (!z.close() || !z.isOK() || !out.isOK())
        return false;
    tagCode = code;
    return true;
}

bool fgCopyJPEGSegments(unsigned char const* data, int size, ZBOutStreamBase& out)
{
    if (!data || size < 2)
        return false;
    static unsigned char const soi[2] = {0xFF, 0xD8};
    out.write(soi, 2);
    int pos = 2;
    while (pos + 2 <= size) {
        if (data[pos] != 0xFF)
            return false;
        unsigned char marker = data[pos + 1];
        if (marker == 0xDA) {
            // After the scan header comes compressed data that is not divided into segments with
            // lengths, so the walk ends here and the rest is copied whole, with any later scans
            // and the end marker.
            out.write(data + pos, size - pos);
            return out.isOK();
        }
        // The end marker has no length field, so the step is just its two bytes.
        if (marker == 0xD9) {
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return false;
        int length = beLength(data + pos + 2);
        // The length counts its own two bytes but not the marker, hence the minimum of 2. At pos
        // 20 of 100 bytes, 78 follow the marker, so 78 is the largest length accepted. Checking
        // this first keeps the write below inside the data and makes pos advance each time.
        if (length < 2 || length > size - pos - 2)
            return false;
        switch (marker) {
        case 0xC0: // baseline, extended and progressive frames
        case 0xC1:
        case 0xC2:
        case 0xC4: // Huffman tables
        case 0xDB: // quantisation tables
        case 0xDD: // restart interval
            out.write(data + pos, length + 2);
            break;
        // Other segments, such as application data and comments, are left out but still stepped
        // over by their length.
        default:
            break;
        }
        pos += length + 2;
    }
    // The data ended before a scan. Segments copied so far are already in out, so the caller has
    // to discard them.
    return false;
}

bool fgIsBaselineJPEG(unsigned char const* data, int size, bool& progressive)
{
    progressive = false;
    // The third byte must already begin the next marker, which is why at least 3 bytes are needed.
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    int pos = 2;
    while (pos + 2 <= size) {
        if (data[pos] != 0xFF)
            return false;
        unsigned char marker = data[pos + 1];
        if (marker == 0xD9)
            return false;
        if (marker == 0xDA)
            return !progressive;
        // The walk goes on after a progressive frame, and the answer is given at the scan. A false
        // result with progressive set therefore tells the caller that such a frame was met, though
        // the data may also be cut or damaged after it.
        if (marker == 0xC2)
            progressive = true;
        if (pos + 4 > size)
            return false;
        int length = beLength(data + pos + 2);
        if (length < 2 || length > size - pos - 2)
            return false;
        pos += length + 2;
    }
    return false;
}
