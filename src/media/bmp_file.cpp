// BMP files: the writers (pictures to a stream, memory or a file, and 24-bit
// files straight from a top-down buffer of four-byte pixels), the reader and
// the size query.
//
// Written: "BM", file size, 0, data offset (54, or 118 / 1078 with a 16- or
// 256-entry palette), then a 40-byte information header: width, positive
// height, 1 plane, bits per pixel, no compression, image size, the
// resolution fields width x 100 and height x 100, colours used and important
// (16 or 256 with a palette, else 0). Rows of ((bits x width + 31) / 32) x 4
// bytes follow, bottom row first, zero after each row's pixels. All integers
// little-endian.
#include "media/picture.h"

#include <sys/types.h>

#include <climits>
#include <cstring>

#include "base/checked_size.h"
#include "base/zbx.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
// The most pixels one run-length code (two bytes) gives.
constexpr int64_t kMostRunPixels = 255;

// Bytes of a BMP row of width pixels at bits per pixel, in 64 bits.
int64_t bmpRowSize(int64_t bits, int64_t width)
{
    return (bits * width + 31) / 32 * 4;
}

// The 54 header bytes.
void putHeader(unsigned char* h, int64_t fileSize, int dataOffset, int32_t width, int32_t height, int bits,
               int64_t imageSize, int colours)
{
    h[0] = 'B';
    h[1] = 'M';
    zbPutLE32(h + 2, static_cast<uint32_t>(fileSize));
    zbPutLE32(h + 6, 0);
    zbPutLE32(h + 10, static_cast<uint32_t>(dataOffset));
    zbPutLE32(h + 14, kInfoHeaderBytes);
    zbPutLE32(h + 18, static_cast<uint32_t>(width));
    zbPutLE32(h + 22, static_cast<uint32_t>(height));
    zbPutLE16(h + 26, 1);
    zbPutLE16(h + 28, static_cast<uint16_t>(bits));
    zbPutLE32(h + 30, 0);
    zbPutLE32(h + 34, static_cast<uint32_t>(imageSize));
    // The resolution fields carry the size times 100; the arithmetic wraps
    // like the 32-bit fields do.
    zbPutLE32(h + 38, static_cast<uint32_t>(width) * 100u);
    zbPutLE32(h + 42, static_cast<uint32_t>(height) * 100u);
    zbPutLE32(h + 46, static_cast<uint32_t>(colours));
    zbPutLE32(h + 50, static_cast<uint32_t>(colours));
}

// The writes of the three writer forms: through the interface, or straight
// to the memory or file stream's own write.
inline bool put(ZBOutStreamBase& out, void const* bytes, int length)
{
    return out.write(bytes, length);
}
inline bool put(ZBOutMemStream& out, void const* bytes, int length)
{
    return out.ZBOutMemStream::write(bytes, length);
}
inline bool put(ZBOutFileStream& out, void const* bytes, int length)
{
    return out.ZBOutFileStream::write(bytes, length);
}
inline bool put(FILE* out, void const* bytes, int length)
{
    return fwrite(bytes, 1, size_t(length), out) == size_t(length);
}

// What a picture becomes in a BMP.
struct BmpLayout {
    int bits;          // 4, 8, 24 or 32
    int paletteSize;   // 0, 16 or 256 entries
    int dataOffset;    // 54, 118 or 1078
    int64_t rowSize;   // bytes per row
    int64_t imageSize; // rows x row size
    int64_t fileSize;  // data offset + image size
};

// False when the file would pass 2^31 - 1 bytes (the memory writer and the
// 32-bit size fields cannot hold it).
bool layoutOf(ZBPicture const& picture, BmpLayout* layout)
{
    if (picture.format == kZBPictureIndexed) {
        bool wide = picture.asIndexed()->paletteCount > 16;
        layout->bits = wide ? 8 : 4;
        layout->paletteSize = wide ? 256 : 16;
    } else {
        layout->bits = picture.hasAlpha() ? 32 : 24;
        layout->paletteSize = 0;
    }
    layout->dataOffset = kHeaderBytes + 4 * layout->paletteSize;
    layout->rowSize = bmpRowSize(layout->bits, picture.width);
    layout->imageSize = layout->rowSize * picture.height;
    layout->fileSize = layout->dataOffset + layout->imageSize;
    return layout->fileSize <= INT32_MAX;
}

// Palette entries as written: blue, green, red and a fourth byte, by the
// palette format; zeros beyond the count and for an unknown palette format.
void putPalette(ZBPictureIndexed const& picture, int entries, unsigned char* out)
{
    memset(out, 0, static_cast<size_t>(entries) * 4);
    int32_t pf = picture.paletteFormat;
    if (pf < kZBPaletteRGB || pf > kZBPaletteGrayAlpha)
        return;
    int32_t n = picture.paletteCount < entries ? picture.paletteCount : entries;
    for (int32_t i = 0; i < n; ++i) {
        unsigned char const* e = picture.palette[i];
        unsigned char* o = out + 4 * i;
        switch (pf) {
        case kZBPaletteRGB:
            o[0] = e[2], o[1] = e[1], o[2] = e[0];
            break;
        case kZBPaletteRGBA:
            o[0] = e[2], o[1] = e[1], o[2] = e[0], o[3] = e[3];
            break;
        case kZBPaletteAlpha:
            o[3] = e[3];
            break;
        case kZBPaletteGray:
            o[0] = o[1] = o[2] = e[0];
            break;
        default:
            o[0] = o[1] = o[2] = e[0];
            o[3] = e[3];
            break;
        }
    }
}

// One stored row of the picture into BMP pixels; the bytes after them stay.
void convertRow(ZBPicture const& picture, int bits, unsigned char const* s, unsigned char* d)
{
    int32_t width = picture.width;
    switch (picture.format) {
    case kZBPictureRGB:
        for (int32_t x = 0; x < width; ++x, s += 3, d += 3)
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        break;
    case kZBPictureRGBA:
        for (int32_t x = 0; x < width; ++x, s += 4, d += 4)
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
        break;
    case kZBPictureAlpha:
        for (int32_t x = 0; x < width; ++x, ++s, d += 4)
            d[0] = d[1] = d[2] = 0, d[3] = s[0];
        break;
    case kZBPictureGray:
        for (int32_t x = 0; x < width; ++x, ++s, d += 3)
            d[0] = d[1] = d[2] = s[0];
        break;
    case kZBPictureGrayAlpha:
        for (int32_t x = 0; x < width; ++x, s += 2, d += 4)
            d[0] = d[1] = d[2] = s[0], d[3] = s[1];
        break;
    case kZBPictureIndexed:
        if (bits == 8) {
            memcpy(d, s, static_cast<size_t>(width));
        } else {
            for (int32_t x = 0; x + 1 < width; x += 2)
                d[x / 2] = static_cast<unsigned char>((s[x] << 4) | (s[x + 1] & 15));
            if (width & 1)
                d[width / 2] = static_cast<unsigned char>(s[width - 1] << 4);
        }
        break;
    case kZBPictureRGBA5551:
        // As RGBA with the alpha bit as fully opaque or fully transparent.
        for (int32_t x = 0; x < width; ++x, s += 2, d += 4) {
            unsigned v = (unsigned(s[0]) << 8) | s[1];
            d[0] = static_cast<unsigned char>(((v >> 1) & 31) << 3);
            d[1] = static_cast<unsigned char>(((v >> 6) & 31) << 3);
            d[2] = static_cast<unsigned char>(((v >> 11) & 31) << 3);
            d[3] = (v & 1) ? 255 : 0;
        }
        break;
    default:
        break;
    }
}

template <class Stream>
bool writeBMPTo(ZBPicture const& picture, Stream& out)
{
    BmpLayout layout;
    if (!picture.isValid() || !layoutOf(picture, &layout))
        return false;
    unsigned char header[kHeaderBytes];
    putHeader(header, layout.fileSize, layout.dataOffset, picture.width, picture.height, layout.bits,
              layout.imageSize, layout.paletteSize);
    bool ok = put(out, header, kHeaderBytes);
    if (layout.paletteSize > 0) {
        unsigned char palette[256 * 4];
        putPalette(*picture.asIndexed(), layout.paletteSize, palette);
        ok = put(out, palette, layout.paletteSize * 4) && ok;
    }
    int rowSize = static_cast<int>(layout.rowSize);
    unsigned char* buffer = static_cast<unsigned char*>(zbx_malloc_hook(rowSize > 0 ? rowSize : 1));
    if (!buffer)
        return false;
    memset(buffer, 0, static_cast<size_t>(rowSize));
    for (int32_t i = 0; i < picture.height && ok; ++i) {
        convertRow(picture, layout.bits, picture.row(i), buffer);
        ok = put(out, buffer, rowSize);
    }
    zbx_free_hook(buffer);
    return ok;
}

// Closes a file this system made and removes it when writing it failed; a
// failing close counts as failed writing, since buffered bytes may be lost.
bool finishFile(FILE* file, bool written, ZBStringW const& path)
{
    if (zbx_fclose(file) != 0)
        written = false;
    if (!written)
        zbx_unlink(path);
    return written;
}

// A 24-bit BMP of width x height four-byte pixels (blue, green, red,
// unused; rows top-down without gaps): the header, then the rows from the
// bottom up, each pixel's first three bytes, every row padded with zeros to
// four bytes. False when the file would pass 2^31 - 1 bytes or a write
// fails. A height below 1 writes the header alone.
template <class Stream>
bool writeBGRXTo(int width, int height, unsigned char const* pixels, Stream& out)
{
    int64_t rowSize = bmpRowSize(24, width);
    int64_t imageSize = rowSize * (height > 0 ? height : 0);
    if (kHeaderBytes + imageSize > INT32_MAX)
        return false;
    unsigned char header[kHeaderBytes];
    putHeader(header, kHeaderBytes + imageSize, kHeaderBytes, width, height, 24, imageSize, 0);
    if (!put(out, header, kHeaderBytes))
        return false;
    if (height < 1)
        return true;
    unsigned char* buffer = static_cast<unsigned char*>(zbx_malloc_hook(static_cast<size_t>(rowSize) + 1));
    if (!buffer)
        return false;
    memset(buffer, 0, static_cast<size_t>(rowSize) + 1);
    bool ok = true;
    for (int i = 0; i < height && ok; ++i) {
        // The buffer runs top-down; the file starts with the bottom row.
        unsigned char const* s = pixels + (size_t(height) - 1 - size_t(i)) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
            memcpy(buffer + size_t(x) * 3, s + size_t(x) * 4, 3);
        ok = put(out, buffer, static_cast<int>(rowSize));
    }
    zbx_free_hook(buffer);
    return ok;
}

// The path with every backslash a slash.
ZBStringW slashed(ZBStringW const& path)
{
    ZBStringW copy(path);
    copy.replace(L'\\', L'/');
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

bool ZBPicture::writeBMP(ZBOutStreamBase& out) const
{
    return writeBMPTo(*this, out);
}

bool ZBPicture::writeBMP(ZBOutMemStream& out) const
{
    return writeBMPTo(*this, out);
}

bool ZBPicture::writeBMP(ZBOutFileStream& out) const
{
    return writeBMPTo(*this, out);
}

bool ZBPicture::saveBMPToFile(FILE* file) const
{
    if (!file)
        return false;
    ZBOutFileStream out(file);
    return writeBMP(out);
}

bool ZBPicture::saveBMP(ZBStringW const& path) const
{
    FILE* file = zbx_fopen(slashed(path).getChars(), L"wb");
    if (!file)
        return false;
    bool written;
    {
        ZBOutFileStream out(file);
        written = writeBMP(out);
    }
    return finishFile(file, written, path);
}

bool ZBPicture::saveBMPToMemory(unsigned char** data, int* size) const
{
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    if (!data || !size)
        return false;
    ZBOutMemStream out;
    BmpLayout layout;
    // The whole file in one block, without growing it row by row.
    if (isValid() && layoutOf(*this, &layout))
        out.reserve(static_cast<int>(layout.fileSize));
    if (!writeBMP(out))
        return false;
    *data = out.data;
    *size = out.size;
    out.data = nullptr;
    out.capacity = 0;
    out.reset();
    return true;
}

bool zbWriteBMP24(FILE* file, int width, int height, unsigned char const* pixels)
{
    if (!file || width < 0 || (height > 0 && width > 0 && !pixels))
        return false;
    return writeBGRXTo(width, height, pixels, file);
}

bool zbEncodeBMPFromBGRX(int width, int height, unsigned char const* pixels, unsigned char** data, int* size)
{
    if (!data || !size)
        return false;
    *data = nullptr;
    *size = 0;
    if (width < 1 || height < 1 || !pixels)
        return false;
    ZBOutMemStream out;
    // The whole file in one block, without growing it row by row.
    int64_t fileSize = kHeaderBytes + bmpRowSize(24, width) * height;
    if (fileSize <= INT32_MAX)
        out.reserve(static_cast<int>(fileSize));
    if (!writeBGRXTo(width, height, pixels, out))
        return false;
    *data = out.data;
    *size = out.size;
    out.data = nullptr;
    out.capacity = 0;
    out.reset();
    return true;
}

bool zbSaveBMP24(ZBStringW const& path, int width, int height, unsigned char const* pixels)
{
    FILE* file = zbx_fopen(slashed(path).getChars(), L"wb");
    if (!file)
        return false;
    return finishFile(file, zbWriteBMP24(file, width, height, pixels), path);
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

namespace {

// The file being read and the bytes taken from it since the "BM".
struct BmpSource {
    FILE* file;
    int64_t consumed;

    bool read(void* buffer, size_t length)
    {
        size_t got = fread(buffer, 1, length, file);
        consumed += static_cast<int64_t>(got);
        return got == length;
    }
    // A 32-bit field that cannot be read counts as -1, a 16-bit one as 255.
    int32_t read32()
    {
        unsigned char b[4];
        return read(b, 4) ? static_cast<int32_t>(zbGetLE32(b)) : -1;
    }
    int32_t read16()
    {
        unsigned char b[2];
        return read(b, 2) ? zbGetLE16(b) : 255;
    }
    int byte()
    {
        int c = getc(file);
        if (c != EOF)
            ++consumed;
        return c;
    }
    // The bytes from the current position to the end of the file, or -1
    // when the file cannot tell (a pipe); the position stays.
    int64_t left()
    {
        off_t here = ftello(file);
        if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
            return -1;
        off_t end = ftello(file);
        if (fseeko(file, here, SEEK_SET) != 0 || end < here)
            return -1;
        return static_cast<int64_t>(end - here);
    }
    // Reads and drops count bytes; false at the end of the file.
    bool drop(int64_t count)
    {
        unsigned char scratch[4096];
        while (count > 0) {
            size_t piece = count > int64_t(sizeof scratch) ? sizeof scratch : static_cast<size_t>(count);
            if (!read(scratch, piece))
                return false;
            count -= static_cast<int64_t>(piece);
        }
        return true;
    }
};

bool isSignature(int b, int m)
{
    return (b == 'B' || b == 'b') && (m == 'M' || m == 'm');
}

// Run-length data (8-bit, or 4-bit with `nibbles`) decoded straight into
// the picture's stored rows, one index per byte. Runs, absolute runs and
// deltas that reach past the width or the last row are cut there.
void decodeRunLength(BmpSource& in, ZBPicture& picture, bool nibbles)
{
    int64_t width = picture.width;
    int64_t height = picture.height;
    int64_t x = 0;
    int64_t y = 0;
    auto put = [&](int value) {
        if (x < width && y < height)
            picture.row(static_cast<int32_t>(y))[x] = static_cast<unsigned char>(value);
        ++x;
    };
    while (y < height) {
        int c = in.byte();
        if (c == EOF)
            return;
        if (c > 0) {
            int v = in.byte();
            if (v == EOF)
                return;
            if (x >= width) {
                x += c;
                continue;
            }
            for (int k = 0; k < c; ++k)
                put(nibbles ? ((k & 1) ? (v & 15) : (v >> 4)) : v);
            continue;
        }
        int e = in.byte();
        if (e == EOF)
            return;
        if (e == 0) {
            ++y;
            x = 0;
        } else if (e == 1) {
            return;
        } else if (e == 2) {
            int dx = in.byte();
            int dy = in.byte();
            if (dx == EOF || dy == EOF)
                return;
            x += dx;
            y += dy;
        } else if (!nibbles) {
            for (int k = 0; k < e; ++k) {
                int v = in.byte();
                if (v == EOF)
                    return;
                put(v);
            }
            if ((e & 1) && in.byte() == EOF)
                return;
        } else {
            for (int k = 0; k < (e + 1) / 2; ++k) {
                int v = in.byte();
                if (v == EOF)
                    return;
                put(v >> 4);
                if (2 * k + 1 < e)
                    put(v & 15);
            }
            if ((e % 4 == 1 || e % 4 == 2) && in.byte() == EOF)
                return;
        }
    }
    // The end-of-picture code after the last row.
    in.byte();
    in.byte();
}

// One row of file pixels (bits per pixel 1 to 32) into a stored row.
void convertFileRow(unsigned char const* s, int bits, bool mask565, int32_t width, unsigned char* d)
{
    switch (bits) {
    case 1:
        for (int32_t x = 0; x < width; ++x)
            d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    case 4:
        for (int32_t x = 0; x < width; ++x)
            d[x] = (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4);
        break;
    case 8:
        memcpy(d, s, static_cast<size_t>(width));
        break;
    case 16:
        for (int32_t x = 0; x < width; ++x, s += 2, d += 3) {
            unsigned v = s[0] + 256u * s[1];
            if (mask565) {
                d[0] = static_cast<unsigned char>((v >> 11) * 8);
                d[1] = static_cast<unsigned char>(((v >> 5) & 63) * 4);
            } else {
                d[0] = static_cast<unsigned char>(((v >> 10) & 31) * 8);
                d[1] = static_cast<unsigned char>(((v >> 5) & 31) * 8);
            }
            d[2] = static_cast<unsigned char>((v & 31) * 8);
        }
        break;
    case 24:
        for (int32_t x = 0; x < width; ++x, s += 3, d += 3)
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        break;
    default: // 32
        for (int32_t x = 0; x < width; ++x, s += 4, d += 4)
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
        break;
    }
}

// Whether the file's remaining bytes can hold the pixels a header
// promises: every row for plain data; for run-length data at most 255
// pixels per two bytes, the longest run. A header that promises more is
// refused before the picture is made, so a few bytes never cost a picture
// of gigabytes. A file that cannot tell its size is read as it comes.
bool pixelsFit(int64_t left, int32_t bits, int32_t compression, int32_t width, int32_t height)
{
    if (left < 0)
        return true;
    if (compression == 1 || compression == 2)
        return int64_t(width) * height <= (left + 1) / 2 * kMostRunPixels;
    // Rows of 2^31 pixels at 32 bits times 2^31 rows pass 64 bits: divide.
    return bmpRowSize(bits, width) <= left / height;
}

ZBPicture* readBMPFrom(BmpSource& in)
{
    unsigned char signature[2];
    if (!in.read(signature, 2) || !isSignature(signature[0], signature[1]))
        return nullptr;
    in.read32(); // file size
    in.read32(); // reserved
    int64_t dataOffset = in.read32();
    int32_t headerSize = in.read32();
    bool core = headerSize == 12;
    int32_t width, height, bits, compression = 0;
    uint32_t coloursUsed = 0;
    uint32_t greenMask = 0;
    if (core) {
        width = in.read16();
        height = in.read16();
        in.read16(); // planes
        bits = in.read16();
    } else {
        width = in.read32();
        height = in.read32();
        in.read16(); // planes
        bits = in.read16();
        compression = in.read32();
        in.read32(); // image size
        in.read32(); // resolutions
        in.read32();
        coloursUsed = static_cast<uint32_t>(in.read32());
        in.read32(); // colours important
    }
    // Nothing before the pixels may lie past the data offset: the reader
    // never goes back.
    if (in.consumed > dataOffset)
        return nullptr;
    bool bitFields = compression == 3 && (bits == 16 || bits == 32);
    if (!core && headerSize > kInfoHeaderBytes) {
        if (kFileHeaderBytes + int64_t(headerSize) > dataOffset)
            return nullptr;
        int64_t extra = headerSize - kInfoHeaderBytes;
        if (bitFields && extra >= 12) {
            in.read32(); // red mask
            greenMask = static_cast<uint32_t>(in.read32());
            in.read32(); // blue mask
            extra -= 12;
        }
        in.drop(extra);
    } else if (bitFields) {
        if (in.consumed + 12 > dataOffset)
            return nullptr;
        in.read32();
        greenMask = static_cast<uint32_t>(in.read32());
        in.read32();
    }
    if (width < 1 || height < 1)
        return nullptr;
    bool supported = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!supported || compression < 0 || compression > 3 || (compression == 1 && bits != 8)
        || (compression == 2 && bits != 4))
        return nullptr;

    // The colour table is a palette only up to 8 bits per pixel; above, it
    // is skipped with the rest before the data offset.
    int paletteCount = 0;
    unsigned char rgb[256 * 3];
    if (bits <= 8) {
        uint32_t declared = coloursUsed != 0 ? coloursUsed : (1u << bits);
        int entrySize = core ? 3 : 4;
        int64_t fitting = (dataOffset - in.consumed) / entrySize;
        int64_t wanted = declared < 256u ? declared : 256;
        if (wanted > fitting)
            wanted = fitting;
        for (int i = 0; i < wanted; ++i) {
            unsigned char entry[4];
            if (!in.read(entry, static_cast<size_t>(entrySize)))
                break;
            rgb[3 * i] = entry[2];
            rgb[3 * i + 1] = entry[1];
            rgb[3 * i + 2] = entry[0];
            ++paletteCount;
        }
    }
    if (in.consumed < dataOffset)
        in.drop(dataOffset - in.consumed);
    if (!pixelsFit(in.left(), bits, compression, width, height))
        return nullptr;

    int32_t format = bits <= 8 ? kZBPictureIndexed : (bits == 32 ? kZBPictureRGBA : kZBPictureRGB);
    ZBPicture* picture = ZBPicture::create(format, width, height);
    if (!picture)
        return nullptr;
    size_t block = static_cast<size_t>(picture->stride) * static_cast<size_t>(height);
    if (compression == 1 || compression == 2) {
        // Pixels the data skips over read as index 0.
        memset(picture->bits(), 0, block);
        decodeRunLength(in, *picture, compression == 2);
    } else {
        int64_t rowSize = bmpRowSize(bits, width);
        unsigned char* buffer = rowSize <= INT32_MAX ? static_cast<unsigned char*>(zbx_malloc_hook(rowSize)) : nullptr;
        if (!buffer) {
            delete picture;
            return nullptr;
        }
        bool mask565 = bits == 16 && greenMask == 0x07E0;
        // Rows a file that cannot tell its size does not hold read as zeros.
        bool complete = true;
        for (int32_t k = 0; k < height; ++k) {
            if (complete && !in.read(buffer, static_cast<size_t>(rowSize)))
                complete = false;
            if (!complete) {
                memset(picture->row(k), 0, static_cast<size_t>(picture->stride));
                continue;
            }
            convertFileRow(buffer, bits, mask565, width, picture->row(k));
        }
        zbx_free_hook(buffer);
    }
    if (paletteCount > 0)
        picture->setPaletteRGB(paletteCount, rgb);
    picture->sourceKind = kZBPictureFromBMP;
    return picture;
}

} // namespace

ZBPicture* ZBPicture::readBMP(FILE* file)
{
    if (!file)
        return nullptr;
    BmpSource in{file, 0};
    return readBMPFrom(in);
}

ZBPicture* ZBPicture::loadBMP(ZBStringW const& path)
{
    FILE* file = zbx_fopen(slashed(path).getChars(), L"rb");
    if (!file)
        return nullptr;
    ZBPicture* picture = readBMP(file);
    zbx_fclose(file);
    return picture;
}

bool ZBPicture::getBMPSize(FILE* file, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!file || !width || !height)
        return false;
    BmpSource in{file, 0};
    unsigned char signature[2];
    if (!in.read(signature, 2) || !isSignature(signature[0], signature[1]))
        return false;
    if (!in.drop(12))
        return false;
    unsigned char b[4];
    int32_t w, h;
    if (in.read(b, 4) && zbGetLE32(b) == 12) {
        w = in.read16();
        h = in.read16();
    } else {
        w = in.read32();
        if (!in.read(b, 4))
            return false;
        h = static_cast<int32_t>(zbGetLE32(b));
    }
    if (w <= 0 || h <= 0)
        return false;
    *width = w;
    *height = h;
    return true;
}
