/*
 * Builds test pictures with known bytes, flattens stored pixels into byte vectors for comparison,
 * and carries PNG and JPEG data through libpng and libjpeg directly. Stored rows run bottom first
 * while the codecs take and give rows top first, so the helpers that count from the top reverse
 * the row index. Each codec writer, and the JPEG reader, is split in two: an inner function holds
 * the setjmp frame and plain data, and its caller copies the malloc'ed result into a vector and
 * frees it. picturePixels joins both halves by saving a picture as PNG and reading it back through
 * libpngRead.
 */
#include "media/picture_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>

#include "base/zbx.h"

// The caller owns the result, which is null when create fails. Indices are pattern bytes modulo
// paletteCount, so for indexed pictures paletteCount must be at least 1. For example row 1, pixel
// 2, channel 0 gives 37 + 22 + 0 + 5 = 64, and with 3 palette entries index 64 % 3 = 1.
ZBPicture* patterned(int32_t format, int width, int height, int paletteCount)
{
    ZBPicture* picture = ZBPicture::create(format, width, height);
    if (!picture)
        return nullptr;
    int bpp = zbPictureBytesPerPixel(format);
    for (int i = 0; i < height; ++i) {
        unsigned char* row = picture->row(i);
        // The whole stride is filled before the pixels, so what remains of 0xEE is the padding. An
        // RGB row of width 2 and stride 8 has 6 pixel bytes and ends in two bytes 0xEE.
        memset(row, 0xEE, static_cast<size_t>(picture->stride));
        for (int j = 0; j < width; ++j)
            for (int c = 0; c < bpp; ++c)
                row[j * bpp + c] = format == kZBPictureIndexed ? static_cast<unsigned char>(patternByte(i, j, c) % paletteCount)
                                                               : patternByte(i, j, c);
    }
    if (ZBPictureIndexed* indexed = picture->asIndexed()) {
        unsigned char rgba[256 * 4];
        // The entry number takes the place of the row and j is fixed at 3, so channel 0 is 38 in
        // entry 0 and 75 in entry 1.
        for (int k = 0; k < 256 * 4; ++k)
            rgba[k] = patternByte(k / 4, 3, k % 4);
        indexed->setPaletteRGBA(paletteCount, rgba);
    }
    return picture;
}

ZBPicture* filled(int32_t format, int width, int height, ByteVec const& pixel)
{
    ZBPicture* picture = ZBPicture::create(format, width, height);
    if (!picture)
        return nullptr;
    // The step is the length of pixel, so it must equal the format's bytes per pixel. Padding
    // stays as create left it.
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            memcpy(picture->row(i) + j * pixel.size(), pixel.data(), pixel.size());
    return picture;
}

ByteVec pixelAt(ZBPicture const& picture, int i, int j)
{
    int bpp = zbPictureBytesPerPixel(picture.format);
    unsigned char const* p = picture.row(i) + j * bpp;
    return ByteVec(p, p + bpp);
}

ByteVec pixelFromTop(ZBPicture const& picture, int t, int j)
{
    // With height 3, row 0 from the top is stored row 2.
    return pixelAt(picture, picture.height - 1 - t, j);
}

ByteVec blockOf(ZBPicture const& picture)
{
    unsigned char const* block = picture.bits();
    return ByteVec(block, block + static_cast<size_t>(picture.stride) * picture.height);
}

ByteVec pixelBytes(ZBPicture const& picture)
{
    ByteVec bytes;
    // Counted from the width and not the stride, so two pictures that differ only in padding
    // compare equal.
    size_t rowBytes = static_cast<size_t>(picture.width) * zbPictureBytesPerPixel(picture.format);
    for (int i = 0; i < picture.height; ++i)
        bytes.insert(bytes.end(), picture.row(i), picture.row(i) + rowBytes);
    return bytes;
}

ByteVec topFirstRows(ZBPicture const& picture)
{
    ByteVec bytes;
    size_t rowBytes = static_cast<size_t>(picture.width) * zbPictureBytesPerPixel(picture.format);
    // Going down from the last stored row gives the order in which libpng and libjpeg take rows.
    for (int i = picture.height - 1; i >= 0; --i)
        bytes.insert(bytes.end(), picture.row(i), picture.row(i) + rowBytes);
    return bytes;
}

ByteVec bytesOf(unsigned char const* data, int size)
{
    return data && size > 0 ? ByteVec(data, data + size) : ByteVec();
}

int maxDifference(ByteVec const& a, ByteVec const& b)
{
    // 255 is the largest difference two bytes can have, so a length mismatch fails any tolerance
    // below it. Two empty sequences give 0.
    if (a.size() != b.size())
        return 255;
    int worst = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        // Both bytes are widened before subtracting: 3 against 250 gives -247, hence 247, with no
        // wrap at 256.
        int d = abs(int(a[k]) - int(b[k]));
        if (d > worst)
            worst = d;
    }
    return worst;
}

// ---------------------------------------------------------------------------
// libpng
// ---------------------------------------------------------------------------

namespace {

// A block grown with realloc: no destructor, so it may live where the
// libraries jump.
struct RawBuffer {
    unsigned char* data;
    size_t size;
};

// libpng hands over its output in pieces, and each is appended to the RawBuffer set as its io
// pointer. out->data is replaced only once realloc has succeeded; after a failure the old block
// still belongs to out, and libpngWrite frees it. png_error does not return but ends in
// quietError.
void appendRaw(png_structp png, png_bytep bytes, png_size_t length)
{
    RawBuffer* out = static_cast<RawBuffer*>(png_get_io_ptr(png));
    unsigned char* grown = static_cast<unsigned char*>(realloc(out->data, out->size + length));
    if (!grown)
        png_error(png, "no memory");
    memcpy(grown + out->size, bytes, length);
    out->data = grown;
    out->size += length;
}

// libpng requires that an error handler never returns. This one jumps to the setjmp in writePngRaw
// without printing a message.
void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void quietWarning(png_structp, png_const_charp) {}

// The writing itself, in a frame without destructors.
bool writePngRaw(PngSpec const* spec, png_bytep* rows, RawBuffer* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Reached either when no info struct could be made or when a later libpng call fails and
    // quietError jumps back. The setjmp must therefore come before the calls below that can fail.
    // Bytes already collected in out are left to the caller.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendRaw, nullptr);
    png_set_IHDR(png, info, spec->width, spec->height, spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The count is in colours, so 12 palette bytes are 4 entries. Palette and transparency must be
    // set before png_write_info, which writes their chunks.
    if (!spec->palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_colorp>(const_cast<unsigned char*>(spec->palette.data())),
                     static_cast<int>(spec->palette.size() / 3));
    if (!spec->alphas.empty())
        png_set_tRNS(png, info, const_cast<unsigned char*>(spec->alphas.data()), static_cast<int>(spec->alphas.size()),
                     nullptr);
    // 0 is a real transparent value, so only a negative one means none. Filling grey and all three
    // colour fields lets the same value serve grey and RGB images.
    if (spec->transGray >= 0) {
        png_color_16 trans;
        memset(&trans, 0, sizeof trans);
        trans.gray = trans.red = trans.green = trans.blue = static_cast<png_uint_16>(spec->transGray);
        png_set_tRNS(png, info, nullptr, 0, &trans);
    }
    png_write_info(png, info);
    // png_write_image runs the Adam7 passes itself, so interlaced images also pass their rows just
    // once.
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

ByteVec libpngWrite(PngSpec const& spec)
{
    // The packed row length follows from the data: 24 bytes at height 4 make rows of 6. The height
    // must not be 0, and rows must hold height rows of equal length.
    size_t rowBytes = spec.rows.size() / static_cast<size_t>(spec.height);
    std::vector<png_bytep> rows;
    for (int i = 0; i < spec.height; ++i)
        rows.push_back(const_cast<unsigned char*>(spec.rows.data()) + i * rowBytes);
    RawBuffer out{nullptr, 0};
    bool ok = writePngRaw(&spec, rows.data(), &out);
    ByteVec bytes;
    if (ok)
        bytes.assign(out.data, out.data + out.size);
    // Frees the block after success and failure alike; data may still be null, which free accepts.
    free(out.data);
    return bytes;
}

bool libpngRead(ByteVec const& png, uint32_t format, ByteVec* pixels, int* width, int* height)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    // The format must be set between the two calls: the first fills in the image's size, and
    // PNG_IMAGE_SIZE needs both size and format. Width and height are handed out only on success.
    image.format = format;
    pixels->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

ByteVec picturePixels(ZBPicture const* picture, int* width, int* height)
{
    ByteVec pixels;
    if (!picture)
        return pixels;
    unsigned char* data = nullptr;
    int size = 0;
    if (!picture->savePNGToMemory(&data, &size, 1))
        return pixels;
    // The bytes are copied first because the saved block has to go back through the hook that
    // matches its allocation.
    ByteVec png(data, data + size);
    zbx_free_hook(data);
    int w = 0, h = 0;
    // A failed read may leave a sized, zeroed buffer, so it is cleared to report failure as empty.
    // The size is then 0 by 0, whereas a null picture or failed save returns earlier and leaves
    // width and height unwritten.
    if (!libpngRead(png, PNG_FORMAT_RGB, &pixels, &w, &h))
        pixels.clear();
    if (width)
        *width = w;
    if (height)
        *height = h;
    return pixels;
}

bool pngHeader(ByteVec const& png, PngHeader* header)
{
    static unsigned char const signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 length, 4 type, 13 data and 4
    // CRC. The type therefore starts at offset 12, and the size test must come first.
    if (png.size() < 33 || memcmp(png.data(), signature, 8) != 0 || memcmp(png.data() + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores integers high byte first: 0, 0, 1, 2 reads as 258.
    auto be32 = [&](size_t at) {
        return (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) | (uint32_t(png[at + 2]) << 8) | png[at + 3];
    };
    header->width = be32(16);
    header->height = be32(20);
    header->bitDepth = png[24];
    header->colorType = png[25];
    // Offsets 26 and 27, the compression and filter methods, are skipped.
    header->interlace = png[28];
    return true;
}

// ---------------------------------------------------------------------------
// libjpeg
// ---------------------------------------------------------------------------

namespace {

// pub must stay the first member: libjpeg knows only a pointer to it, and jumpOnError casts that
// pointer back to reach jump.
struct JumpingErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the whole test process.
void jumpOnError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JumpingErrors*>(cinfo->err)->jump, 1);
}

void noMessage(j_common_ptr, int) {}

bool writeJpegRaw(unsigned char const* rows, int width, int height, int components, int quality,
                  unsigned char** out, unsigned long* outSize)
{
    jpeg_compress_struct cinfo;
    JumpingErrors err;
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.emit_message = noMessage;
    // Set before jpeg_create_compress, since creation can fail too. The zeroed cinfo lets
    // jpeg_destroy_compress run even when nothing was allocated yet.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 3 ? JCS_RGB : JCS_CMYK);
    // The defaults depend on in_color_space, so that is set first; the quality comes after, as the
    // defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rows) + size_t(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

struct RawImage {
    int width, height, components;
    unsigned char* pixels; // malloc
};

// The pixel block is stored in image before any scanline is read, so libjpegRead can free it after
// a decoding error as well.
bool readJpegRaw(unsigned char const* data, size_t size, RawImage* image)
{
    jpeg_decompress_struct cinfo;
    JumpingErrors err;
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.emit_message = noMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output fields are settled by jpeg_start_decompress and may not be read before it.
    image->width = static_cast<int>(cinfo.output_width);
    image->height = static_cast<int>(cinfo.output_height);
    image->components = cinfo.output_components;
    size_t rowBytes = size_t(image->width) * image->components;
    image->pixels = static_cast<unsigned char*>(malloc(rowBytes * image->height + 1));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->pixels + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

ByteVec libjpegWrite(ByteVec const& rows, int width, int height, int components, int quality)
{
    unsigned char* out = nullptr;
    unsigned long size = 0;
    ByteVec bytes;
    if (writeJpegRaw(rows.data(), width, height, components, quality, &out, &size))
        bytes.assign(out, out + size);
    free(out);
    return bytes;
}

bool libjpegRead(ByteVec const& jpeg, JpegImage* image)
{
    RawImage raw{0, 0, 0, nullptr};
    bool ok = readJpegRaw(jpeg.data(), jpeg.size(), &raw);
    // On failure the caller's image keeps its former contents.
    if (ok) {
        image->width = raw.width;
        image->height = raw.height;
        image->components = raw.components;
        image->pixels.assign(raw.pixels, raw.pixels + size_t(raw.width) * raw.components * raw.height);
    }
    free(raw.pixels);
    return ok;
}
