// ZFReader: the JPEG bitmaps (JPEGTables, DefineBits, DefineBitsJPEG2,
// DefineBitsJPEG3) through the JPEG library.
//
// The library reports errors through the error manager's error_exit, which
// here jumps back to the decoding step that called the library; each error
// manager holds its own jump target, set by every step before it calls the
// library. The frames a jump crosses hold no object with a destructor: the
// steps below keep plain pointers and release by hand. Messages, errors and
// warnings alike, are dropped; a premature end of the data fails the image
// (jpeg_messages.h) instead of leaving the rest of it grey.
#include "player/reader/reader.h"

#include "base/checked_size.h"
#include "media/jpeg_messages.h"
#include "player/model/bitmap.h"
#include "player/model/dictionary.h"
#include "player/model/image.h"
#include "player/reader/input_streams.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// The decoder's global states (start, in header).
#include <jpegint.h>

// A JPEG error manager with its jump target.
struct ZFJPEGErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

namespace {

// Formats the library's message, drops it and returns to the jump target
// of the decoder's error manager with 1. Never returns.
void zfJPEGErrorExit(j_common_ptr decoder)
{
    char message[JMSG_LENGTH_MAX];
    (*decoder->err->format_message)(decoder, message);
    longjmp(reinterpret_cast<ZFJPEGErrors*>(decoder->err)->jump, 1);
}

// Warnings are not printed either.
void silentMessage(j_common_ptr) {}

// Attaches the standard error manager, with the exits replaced, to the
// decoder (both zeroed by the caller).
void attachErrors(jpeg_decompress_struct* decoder, ZFJPEGErrors* errors)
{
    decoder->err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = zfJPEGErrorExit;
    errors->pub.output_message = silentMessage;
    errors->pub.emit_message = zbJPEGEmitMessage;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

bool ZFReader::fixJPEGOrder(size_t length)
{
    if (length < 4 || !have(4))
        return false;
    // An end-of-image marker ahead of a start-of-image one: the data then
    // opens with an empty datastream, read as tables only.
    uint8_t* p = buffer + position;
    if (p[1] == 0xD9 && p[3] == 0xD8) {
        p[1] = 0xD8;
        p[3] = 0xD9;
    }
    return true;
}

void ZFReader::dropJPEGTables()
{
    if (jpegTables)
        jpeg_destroy_decompress(jpegTables);
    zbx_free_hook(jpegTables);
    zbx_free_hook(jpegErrors);
    jpegTables = nullptr;
    jpegErrors = nullptr;
}

bool ZFReader::readJPEGTables(uint32_t)
{
    size_t length = bytesLeft();
    if (!fixJPEGOrder(length))
        return false;
    if (!jpegTables) {
        jpeg_decompress_struct* decoder
            = static_cast<jpeg_decompress_struct*>(zbx_malloc_hook(sizeof(jpeg_decompress_struct)));
        ZFJPEGErrors* errors = static_cast<ZFJPEGErrors*>(zbx_malloc_hook(sizeof(ZFJPEGErrors)));
        if (!decoder || !errors) {
            zbx_free_hook(decoder);
            zbx_free_hook(errors);
            return false;
        }
        memset(static_cast<void*>(decoder), 0, sizeof *decoder);
        memset(static_cast<void*>(errors), 0, sizeof *errors);
        attachErrors(decoder, errors);
        jpegTables = decoder;
        jpegErrors = errors;
        // A decoder not created yet is destroyed as nothing.
        if (setjmp(jpegErrors->jump)) {
            dropJPEGTables();
            return false;
        }
        jpeg_create_decompress(jpegTables);
        jpegTables->mem->max_memory_to_use = jpegMemoryLimit;
    }
    if (setjmp(jpegErrors->jump)) {
        dropJPEGTables();
        return false;
    }
    jpeg_mem_src(jpegTables, buffer + position, static_cast<unsigned long>(length));
    jpeg_read_header(jpegTables, FALSE);
    return true;
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

ZFImage* ZFReader::decodeJPEG(jpeg_decompress_struct* decoder, uint8_t const* data, size_t length, bool alpha)
{
    ZFJPEGErrors* errors = reinterpret_cast<ZFJPEGErrors*>(decoder->err);
    // What a jump back must release.
    ZFImage* volatile image = nullptr;
    uint8_t* volatile rowBuffer = nullptr;
    JSAMPROW* volatile rows = nullptr;
    if (setjmp(errors->jump)) {
        delete image;
        zbx_free_hook(rowBuffer);
        zbx_free_hook(rows);
        // Back to the start state; the tables stay.
        jpeg_abort_decompress(decoder);
        return nullptr;
    }
    if (data)
        jpeg_mem_src(decoder, data, static_cast<unsigned long>(length));
    if (decoder->global_state == DSTATE_START || decoder->global_state == DSTATE_INHEADER)
        jpeg_read_header(decoder, TRUE);
    decoder->dct_method = JDCT_ISLOW;
    // The output's size and colour space are known before decompression
    // starts: the image is made first, so the library's working arrays
    // (a progressive image keeps all its coefficients) are only set up for
    // an image the reader could hold.
    jpeg_calc_output_dimensions(decoder);
    int width = int(decoder->output_width);
    int height = int(decoder->output_height);
    int components = decoder->output_components;
    bool grey = decoder->out_color_space == JCS_GRAYSCALE;
    bool rgb = decoder->out_color_space == JCS_RGB;
    // More than 8 bits per sample, or a colour space that is neither grey
    // nor RGB, gives no image: nothing is decoded for it.
    if (decoder->data_precision > 8 || (!grey && !rgb)) {
        jpeg_abort_decompress(decoder);
        return nullptr;
    }
    int format = grey ? (alpha ? ZFImage::kGreyAlpha : ZFImage::kGrey) : (alpha ? ZFImage::kColorAlpha : ZFImage::kColor);
    // The image counts against what the load may decode before it is made.
    if (!takeDecodedBytes(uint64_t(width) * uint64_t(height) * uint64_t(ZFImage::bytesPerPixel(format)))) {
        jpeg_abort_decompress(decoder);
        return nullptr;
    }
    image = ZFImage::create(format, width, height, 0);
    if (!image) {
        jpeg_abort_decompress(decoder);
        return nullptr;
    }
    jpeg_start_decompress(decoder);
    size_t stride = size_t(image->stride);
    if (alpha || !rgb) {
        size_t bytes;
        if (zbBlockSize(width, size_t(components), 0, &bytes))
            rowBuffer = static_cast<uint8_t*>(zbx_malloc_hook(bytes));
        if (!rowBuffer) {
            delete image;
            jpeg_abort_decompress(decoder);
            return nullptr;
        }
        while (decoder->output_scanline < decoder->output_height) {
            size_t y = decoder->output_scanline;
            JSAMPROW row = rowBuffer;
            if (jpeg_read_scanlines(decoder, &row, 1) != 1)
                longjmp(errors->jump, 1);
            uint8_t* d = image->pixels + y * stride;
            if (grey && alpha) {
                for (int x = 0; x < width; ++x)
                    d[2 * x] = rowBuffer[x];
            } else if (grey) {
                memcpy(d, rowBuffer, size_t(width));
            } else {
                for (int x = 0; x < width; ++x)
                    memcpy(d + 4 * x, rowBuffer + 3 * x, 3);
            }
        }
    } else {
        // RGB without alpha goes straight into the image rows.
        size_t bytes;
        if (zbBlockSize(height, sizeof(JSAMPROW), 0, &bytes))
            rows = static_cast<JSAMPROW*>(zbx_malloc_hook(bytes));
        if (!rows) {
            delete image;
            jpeg_abort_decompress(decoder);
            return nullptr;
        }
        for (int y = 0; y < height; ++y)
            rows[y] = image->pixels + size_t(y) * stride;
        while (decoder->output_scanline < decoder->output_height) {
            JDIMENSION done = decoder->output_scanline;
            if (jpeg_read_scanlines(decoder, rows + done, decoder->output_height - done) == 0)
                longjmp(errors->jump, 1);
        }
    }
    jpeg_finish_decompress(decoder);
    zbx_free_hook(rowBuffer);
    zbx_free_hook(rows);
    return image;
}

ZFImage* ZFReader::readJPEGImage(bool alpha, uint32_t alphaOffset, size_t length)
{
    if (length > bytesLeft() || !fixJPEGOrder(length))
        return nullptr;
    if (alpha && alphaOffset > length)
        return nullptr;
    uint8_t const* data = buffer + position;
    jpeg_decompress_struct decoder;
    ZFJPEGErrors errors;
    memset(static_cast<void*>(&decoder), 0, sizeof decoder);
    memset(static_cast<void*>(&errors), 0, sizeof errors);
    attachErrors(&decoder, &errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&decoder);
        return nullptr;
    }
    jpeg_create_decompress(&decoder);
    decoder.mem->max_memory_to_use = jpegMemoryLimit;
    // The JPEG data and any alpha data after it: a tables-only datastream
    // ahead of the image is taken too.
    jpeg_mem_src(&decoder, data, static_cast<unsigned long>(length));
    jpeg_read_header(&decoder, FALSE);
    ZFImage* image = decodeJPEG(&decoder, nullptr, 0, alpha);
    jpeg_destroy_decompress(&decoder);
    if (!image || !alpha)
        return image;

    // The alpha plane: one byte per pixel, rows without padding.
    size_t count = size_t(image->width) * size_t(image->height);
    size_t packed = length - alphaOffset;
    uint8_t* plane = nullptr;
    if (count <= size_t(INT_MAX) && packed <= size_t(INT_MAX) && uint64_t(count) <= uint64_t(kMaxInflation) * packed
        && takeDecodedBytes(count))
        plane = static_cast<uint8_t*>(zbx_malloc_hook(count));
    if (!plane || !zfInflateExact(data + alphaOffset, int(packed), plane, int(count))) {
        zbx_free_hook(plane);
        delete image;
        return nullptr;
    }
    int step = image->format == ZFImage::kColorAlpha ? 4 : 2;
    uint8_t const* a = plane;
    for (int y = 0; y < image->height; ++y) {
        uint8_t* d = image->pixels + size_t(y) * size_t(image->stride) + (step - 1);
        for (int x = 0; x < image->width; ++x, d += step)
            *d = *a++;
    }
    zbx_free_hook(plane);
    return image;
}

// ---------------------------------------------------------------------------
// Tags
// ---------------------------------------------------------------------------

bool ZFReader::readBits(uint32_t)
{
    uint16_t id = readU16();
    if (overrun || !jpegTables)
        return false;
    ZFBitmap* bitmap = new ZFBitmap(id);
    if (!bitmap)
        return false;
    ZFImage* image = decodeJPEG(jpegTables, buffer + position, bytesLeft(), false);
    if (!image) {
        delete bitmap;
        return false;
    }
    bitmap->setImage(image);
    if (!dictionary->add(bitmap)) {
        delete bitmap;
        return false;
    }
    return true;
}

bool ZFReader::readBitsJPEG(uint32_t, bool alpha)
{
    uint16_t id = readU16();
    uint32_t alphaOffset = alpha ? readU32() : 0;
    if (overrun)
        return false;
    ZFBitmap* bitmap = new ZFBitmap(id);
    if (!bitmap)
        return false;
    ZFImage* image = readJPEGImage(alpha, alphaOffset, bytesLeft());
    if (!image) {
        delete bitmap;
        return false;
    }
    bitmap->setImage(image);
    if (!dictionary->add(bitmap)) {
        delete bitmap;
        return false;
    }
    return true;
}
