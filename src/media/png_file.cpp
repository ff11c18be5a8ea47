// PNG files through libpng: the writers, the readers and the size queries.
//
// libpng reports errors by longjmp. Each library session runs in a plain
// function that saves the jump point, over a job record that lives in its
// caller's frame: nothing with a destructor is alive between the jump point
// and the library, and whatever the session allocates is in the record, so
// the landing releases it by hand. The library gets error and warning
// functions of the system's own only to keep it silent: an error jumps back
// at once, a warning is dropped.
#include "media/picture.h"

#include <png.h>

#include <climits>
#include <cstring>

#include "base/checked_size.h"
#include "base/run_budget.h"
#include "base/zbx.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "io/stream.h"

namespace {

// ---------------------------------------------------------------------------
// Library plumbing
// ---------------------------------------------------------------------------

void silentError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void silentWarning(png_structp, png_const_charp) {}

// The writer's memory, the compressor's included, comes from the
// allocation hooks: it counts against the process's limit, and a block
// refused is counted, so that a picture that could not be encoded for want
// of memory is known as such.
png_voidp hookAlloc(png_structp, png_alloc_size_t size)
{
    return zbx_malloc_hook(size);
}

void hookFree(png_structp, png_voidp block)
{
    zbx_free_hook(block);
}

// A block of memory read or written from position on.
struct MemoryIO {
    unsigned char* data;
    size_t size; // bytes held (input) or the capacity (output)
    size_t position;
};

void readMemory(png_structp png, png_bytep out, png_size_t length)
{
    MemoryIO* io = static_cast<MemoryIO*>(png_get_io_ptr(png));
    if (length > io->size - io->position)
        png_error(png, "read past the end of the data");
    memcpy(out, io->data + io->position, length);
    io->position += length;
}

void readFile(png_structp png, png_bytep out, png_size_t length)
{
    if (fread(out, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, "short read");
}

void readStream(png_structp png, png_bytep out, png_size_t length)
{
    ZBInStreamBase* in = static_cast<ZBInStreamBase*>(png_get_io_ptr(png));
    if (length > INT_MAX || !zbReadFully(*in, out, static_cast<int>(length)))
        png_error(png, "short read");
}

// Into a memory stream that grows as the file does: memory is taken for
// what the file holds, not for the most a picture could need.
void writeMemory(png_structp png, png_bytep bytes, png_size_t length)
{
    ZBOutMemStream* out = static_cast<ZBOutMemStream*>(png_get_io_ptr(png));
    if (length > size_t(INT_MAX) || !out->ZBOutMemStream::write(bytes, static_cast<int>(length)))
        png_error(png, "no room or no memory for the output");
}

void writeFile(png_structp png, png_bytep bytes, png_size_t length)
{
    if (fwrite(bytes, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, "short write");
}

// A table of height row pointers, entry i at stored row height - 1 - i, so
// that the PNG's first row (the top of the image) is the top stored row.
png_bytep* topDownRows(ZBPicture const& picture)
{
    size_t bytes;
    if (!zbBlockSize(picture.height, sizeof(png_bytep), 0, &bytes))
        return nullptr;
    png_bytep* rows = static_cast<png_bytep*>(zbx_malloc_hook(bytes));
    if (rows)
        for (int32_t i = 0; i < picture.height; ++i)
            rows[i] = picture.row(picture.height - 1 - i);
    return rows;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

struct ReadJob {
    png_rw_ptr readFn;
    void* io;
    ZBProgressFn progress;
    void* user;
    bool headerOnly; // stop after the header: width and height below

    png_structp png;
    png_infop info;
    png_bytep* rows;    // owned
    ZBPicture* picture; // owned until handed out
    int width;
    int height;
};

// The palette of a palette image, with the tRNS alphas of the first
// entries, as an RGBA palette narrowed to what it needs.
void takePalette(ReadJob* job)
{
    png_colorp plte = nullptr;
    int count = 0;
    png_get_PLTE(job->png, job->info, &plte, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_valid(job->png, job->info, PNG_INFO_tRNS))
        png_get_tRNS(job->png, job->info, &alphas, &alphaCount, nullptr);
    if (count > 256)
        count = 256;
    unsigned char rgba[256 * 4];
    for (int i = 0; i < count; ++i) {
        rgba[4 * i] = plte[i].red;
        rgba[4 * i + 1] = plte[i].green;
        rgba[4 * i + 2] = plte[i].blue;
        rgba[4 * i + 3] = alphas && i < alphaCount ? alphas[i] : 255;
    }
    job->picture->setPaletteRGBA(count, rgba);
    job->picture->narrowPaletteFormat();
}

// The part of a reading that the library may leave by a jump. False for a
// refusal or a cancel.
bool readBody(ReadJob* job)
{
    png_structp png = job->png;
    png_infop info = job->info;
    png_set_read_fn(png, job->io, job->readFn);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (width > INT32_MAX || height > INT32_MAX)
        return false;
    job->width = static_cast<int>(width);
    job->height = static_cast<int>(height);
    if (job->headerOnly)
        return true;

    // From here on every sample is one byte.
    png_set_strip_16(png);
    png_set_packing(png);
    int32_t format;
    switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
        format = kZBPictureIndexed;
        break;
    case PNG_COLOR_TYPE_GRAY:
        // Grey samples of 1, 2 and 4 bits expand to 0..255; a transparent
        // grey becomes an alpha channel.
        png_set_expand(png);
        format = png_get_valid(png, info, PNG_INFO_tRNS) ? kZBPictureGrayAlpha : kZBPictureGray;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = kZBPictureRGB;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        format = kZBPictureGrayAlpha;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = kZBPictureRGBA;
        break;
    default:
        return false;
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    job->picture = ZBPicture::create(format, job->width, job->height);
    if (!job->picture)
        return false;
    // The rows must be exactly what the picture's format holds.
    size_t rowBytes = static_cast<size_t>(job->width) * zbPictureBytesPerPixel(format);
    if (png_get_rowbytes(png, info) != rowBytes)
        return false;
    job->rows = topDownRows(*job->picture);
    if (!job->rows)
        return false;

    if (format == kZBPictureIndexed) {
        png_read_image(png, job->rows);
        takePalette(job);
        return true;
    }
    int chunk = 65536 / job->picture->stride;
    if (chunk < 1)
        chunk = 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int row = 0; row < job->height;) {
            int batch = job->height - row;
            if (job->progress && batch > chunk)
                batch = chunk;
            for (int k = 0; k < batch; ++k)
                png_read_row(png, job->rows[row + k], nullptr);
            row += batch;
            if (job->progress && job->progress(job->user) != 0)
                return false;
        }
    }
    return true;
}

// Runs a reading session; on failure everything it holds is released.
bool runRead(ReadJob* job)
{
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
    if (!job->png)
        return false;
    job->info = png_create_info_struct(job->png);
    bool ok = false;
    if (job->info) {
        if (setjmp(png_jmpbuf(job->png)) == 0)
            ok = readBody(job);
    }
    png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
    if (job->rows)
        zbx_free_hook(job->rows);
    job->rows = nullptr;
    if (!ok && job->picture) {
        delete job->picture;
        job->picture = nullptr;
    }
    return ok;
}

ReadJob readJob(png_rw_ptr readFn, void* io, ZBProgressFn progress, void* user, bool headerOnly)
{
    return ReadJob{readFn, io, progress, user, headerOnly, nullptr, nullptr, nullptr, nullptr, 0, 0};
}

// Header query over a reading function; both outputs 0 unless it succeeds.
bool sizeFrom(png_rw_ptr readFn, void* io, int* width, int* height)
{
    ReadJob job = readJob(readFn, io, nullptr, nullptr, true);
    if (!runRead(&job))
        return false;
    if (width)
        *width = job.width;
    if (height)
        *height = job.height;
    return true;
}

void clearSize(int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

struct WriteJob {
    ZBPicture const* picture;  // the rows written; null for a buffer
    unsigned char const* bgrx; // without a picture: four-byte pixels blue, green, red, unused, top row first
    unsigned char* rgbRow;     // with bgrx: room for one row of three-byte pixels red, green, blue
    int32_t width;             // pixels
    int32_t height;
    int colorType;
    int level;
    bool topDown; // a picture's stored row 0 first, else the top of the image
    png_rw_ptr writeFn;
    void* io;

    png_structp png;
    png_infop info;
};

// One row of four-byte pixels blue, green, red, unused as three-byte pixels
// red, green, blue; the rows never overlap, which lets the compiler copy
// several pixels a step.
void toRGB(unsigned char const* __restrict from, unsigned char* __restrict to, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        to[3 * x] = from[4 * x + 2];
        to[3 * x + 1] = from[4 * x + 1];
        to[3 * x + 2] = from[4 * x];
    }
}

bool writeBody(WriteJob* job)
{
    png_structp png = job->png;
    ZBPicture const* picture = job->picture;
    png_set_write_fn(png, job->io, job->writeFn, nullptr);
    png_set_compression_level(png, job->level);
    if (!picture) {
        // A rendered chart: one row filter for every row, chosen by
        // measurement on chart pictures. The library's adaptive choice tries
        // all five filters on each row and takes most of the encoding's time
        // for it, while Up alone (flat colours and vertical runs become
        // zeros) gives files within a few per cent of its size, often
        // smaller, in a third of the time. None would be faster still but
        // grows charts with gradients or dense columns by up to half. Stored
        // rows (level 0) gain nothing from a filter. Other pictures keep the
        // library's choice.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, job->level == 0 ? PNG_FILTER_NONE : PNG_FILTER_UP);
        // A smaller match table than the library's default (memory level
        // 6 for 8): the compressor clears less of it each time its window
        // moves on, a tenth of the encoding's time, and on chart pictures
        // the files come out within half a per cent of the default's
        // size, as often smaller as larger, at every level.
        png_set_compression_mem_level(png, 6);
    }
    png_set_IHDR(png, job->info, static_cast<png_uint_32>(job->width), static_cast<png_uint_32>(job->height), 8,
                 job->colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, job->info);
    png_set_packing(png);
    size_t const bufferRowBytes = size_t(job->width) * 4;
    for (int32_t i = 0; i < job->height; ++i) {
        // A row encoded is a step of the chart's budget.
        if (!zbBudgetStep())
            return false;
        // The top of the image goes first: a picture's last stored row
        // (its first with topDown), a buffer's first row, its pixels
        // turned into red, green and blue in the one row of room (a tight
        // loop of ours costs a third of the library's own transforms).
        png_bytep row;
        if (picture) {
            row = picture->row(job->topDown ? i : job->height - 1 - i);
        } else {
            toRGB(job->bgrx + size_t(i) * bufferRowBytes, job->rgbRow, job->width);
            row = job->rgbRow;
        }
        png_write_rows(png, &row, 1);
    }
    png_write_end(png, job->info);
    return true;
}

bool runWrite(WriteJob* job)
{
    job->png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning, nullptr,
                                         hookAlloc, hookFree);
    if (!job->png)
        return false;
    job->info = png_create_info_struct(job->png);
    bool ok = false;
    if (job->info) {
        if (setjmp(png_jmpbuf(job->png)) == 0)
            ok = writeBody(job);
    }
    png_destroy_write_struct(&job->png, job->info ? &job->info : nullptr);
    return ok;
}

// An RGBA copy of an RGBA 5551 picture whose alpha bit becomes fully
// opaque or fully transparent.
ZBPicture* opaqueOrClearRGBA(ZBPicture const& source)
{
    ZBPicture* rgba = ZBPicture::create(kZBPictureRGBA, source.width, source.height);
    if (!rgba)
        return nullptr;
    for (int32_t i = 0; i < source.height; ++i) {
        unsigned char const* s = source.row(i);
        unsigned char* d = rgba->row(i);
        for (int32_t j = 0; j < source.width; ++j, s += 2, d += 4) {
            unsigned v = (unsigned(s[0]) << 8) | s[1];
            d[0] = static_cast<unsigned char>(((v >> 11) & 31) << 3);
            d[1] = static_cast<unsigned char>(((v >> 6) & 31) << 3);
            d[2] = static_cast<unsigned char>(((v >> 1) & 31) << 3);
            d[3] = (v & 1) ? 255 : 0;
        }
    }
    return rgba;
}

int colorTypeOf(int32_t format)
{
    switch (format) {
    case kZBPictureRGB:
        return PNG_COLOR_TYPE_RGB;
    case kZBPictureRGBA:
        return PNG_COLOR_TYPE_RGB_ALPHA;
    case kZBPictureGrayAlpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    default: // Alpha and Gray: one grey sample per pixel
        return PNG_COLOR_TYPE_GRAY;
    }
}

ZBStringW slashed(ZBStringW const& path)
{
    ZBStringW copy(path);
    copy.replace(L'\\', L'/');
    return copy;
}

} // namespace

namespace {

// The bytes of a file whose rows are stored without compression, a little
// above them: the signature and the header and end chunks, each row's
// filter byte and samples, the stream's header, checksum and block
// headers (5 bytes for at most 65535 bytes, and for a few hundred bytes at
// least where the compressor's buffer is small), and a data chunk's 12
// bytes for every 8 KB of the stream.
int64_t storedSize(WriteJob const& job)
{
    int64_t channels = job.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : job.colorType == PNG_COLOR_TYPE_RGB     ? 3
                       : job.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    int64_t rows = int64_t(job.height) * (1 + channels * int64_t(job.width));
    int64_t stream = rows + rows / 256 * 5 + 64;
    return 64 + stream + (stream / 8192 + 1) * 12;
}

// Runs the writing job into the file, or into a memory block that grows
// with the file, at most INT_MAX bytes, handed out through data and size.
// The job's output fields are filled here.
bool writeTo(WriteJob& job, FILE* file, unsigned char** data, int* size)
{
    // Memory output starts at a sixteenth of the pixels' bytes, which most
    // charts' files stay within, and at least 64 KB; rows stored without
    // compression take their known size whole at once (storedSize), so that
    // a large file is never copied as it grows, the old block and the new
    // held together, wherever the allocator finds room for it. The stream
    // lives here, outside the frames the writer's error jump leaves.
    int64_t capacity = job.level == 0 ? storedSize(job) : int64_t(job.width) * job.height / 4 + 65536;
    ZBOutMemStream memory(file ? 0 : static_cast<int>(capacity < INT_MAX ? capacity : INT_MAX));
    job.writeFn = file ? writeFile : writeMemory;
    job.io = file ? static_cast<void*>(file) : static_cast<void*>(&memory);
    bool ok = runWrite(&job);
    if (file || !ok)
        return ok;
    memory.shrinkToFit();
    *data = memory.data;
    *size = memory.size;
    memory.data = nullptr;
    memory.capacity = 0;
    memory.reset();
    return true;
}

} // namespace

bool ZBPicture::writePNG(FILE* file, unsigned char** data, int* size, int level, bool topDown) const
{
    if (!file) {
        if (data)
            *data = nullptr;
        if (size)
            *size = 0;
        if (!data || !size)
            return false;
    }
    if (!isValid())
        return false;

    // Indexed pictures are written in their palette's format; RGBA 5551 as
    // RGBA. Both through a copy made before the library starts.
    ZBPicture* converted = nullptr;
    if (format == kZBPictureIndexed) {
        converted = expandIndexedToPaletteFormat();
        if (!converted)
            return false;
    } else if (format == kZBPictureRGBA5551) {
        converted = opaqueOrClearRGBA(*this);
        if (!converted)
            return false;
    }
    ZBPicture const* written = converted ? converted : this;

    int clamped = level < 0 ? 0 : (level > 9 ? 9 : level);
    WriteJob job{written, nullptr, nullptr, width,   height,  colorTypeOf(written->format),
                 clamped, topDown, nullptr, nullptr, nullptr, nullptr};
    bool ok = writeTo(job, file, data, size);
    delete converted;
    return ok;
}

bool zbEncodePNGFromBGRX(int width, int height, unsigned char const* pixels, int level, unsigned char** data,
                         int* size)
{
    if (!data || !size)
        return false;
    *data = nullptr;
    *size = 0;
    if (width < 1 || height < 1 || !pixels)
        return false;
    int clamped = level < 0 ? 0 : (level > 9 ? 9 : level);
    size_t rowBytes;
    if (!zbBlockSize(width, 3, 0, &rowBytes))
        return false;
    unsigned char* rgbRow = static_cast<unsigned char*>(zbx_malloc_hook(rowBytes));
    if (!rgbRow)
        return false;
    WriteJob job{nullptr, pixels, rgbRow, width, height, PNG_COLOR_TYPE_RGB, clamped, false,
                 nullptr, nullptr, nullptr, nullptr};
    bool written = writeTo(job, nullptr, data, size);
    zbx_free_hook(rgbRow);
    return written;
}

bool ZBPicture::savePNGToFile(FILE* file, int level) const
{
    if (!file)
        return false;
    return writePNG(file, nullptr, nullptr, level);
}

bool ZBPicture::savePNG(ZBStringW const& path, int level) const
{
    FILE* file = zbx_fopen(slashed(path).getChars(), L"wb");
    if (!file)
        return false;
    bool written = writePNG(file, nullptr, nullptr, level);
    // Buffered bytes that cannot be written show at the close.
    if (zbx_fclose(file) != 0)
        written = false;
    if (!written)
        zbx_unlink(path);
    return written;
}

bool ZBPicture::savePNGToMemory(unsigned char** data, int* size, int level, bool topDown) const
{
    if (!data || !size)
        return false;
    return writePNG(nullptr, data, size, level, topDown);
}

// ---------------------------------------------------------------------------
// Readers and size queries
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::readPNG(FILE* file, unsigned char const* data, int size, ZBProgressFn progress, void* user)
{
    MemoryIO memory{const_cast<unsigned char*>(data), size > 0 ? static_cast<size_t>(size) : 0, 0};
    ReadJob job = file ? readJob(readFile, file, progress, user, false)
                       : readJob(readMemory, &memory, progress, user, false);
    if (!file && (!data || size < 1))
        return nullptr;
    if (!runRead(&job))
        return nullptr;
    job.picture->sourceKind = kZBPictureFromPNG;
    return job.picture;
}

ZBPicture* ZBPicture::readPNGFromMemory(unsigned char const* data, int size, ZBProgressFn progress, void* user)
{
    return readPNG(nullptr, data, size, progress, user);
}

ZBPicture* ZBPicture::readPNGFromFile(FILE* file, ZBProgressFn progress, void* user)
{
    if (!file)
        return nullptr;
    return readPNG(file, nullptr, 0, progress, user);
}

ZBPicture* ZBPicture::loadPNG(ZBStringW const& path, ZBProgressFn progress, void* user)
{
    FILE* file = zbx_fopen(path.getChars(), L"rb");
    if (!file)
        return nullptr;
    ZBPicture* picture = readPNG(file, nullptr, 0, progress, user);
    zbx_fclose(file);
    return picture;
}

bool ZBPicture::getPNGSize(ZBInStreamBase* in, unsigned char const* data, int size, int* width, int* height)
{
    clearSize(width, height);
    if (in)
        return sizeFrom(readStream, in, width, height);
    if (!data || size < 1)
        return false;
    MemoryIO memory{const_cast<unsigned char*>(data), static_cast<size_t>(size), 0};
    return sizeFrom(readMemory, &memory, width, height);
}

bool ZBPicture::getPNGSize(ZBInStreamBase* in, int* width, int* height)
{
    clearSize(width, height);
    if (!in)
        return false;
    return getPNGSize(in, nullptr, 0, width, height);
}

bool ZBPicture::getPNGSize(FILE* file, unsigned char const* data, int size, int* width, int* height)
{
    if (!file)
        return getPNGSize(static_cast<ZBInStreamBase*>(nullptr), data, size, width, height);
    // The stream lives here, outside the library session.
    ZBInFileStream in(file);
    return getPNGSize(&in, nullptr, 0, width, height);
}

bool ZBPicture::getPNGSize(unsigned char const* data, int size, int* width, int* height)
{
    return getPNGSize(static_cast<ZBInStreamBase*>(nullptr), data, size, width, height);
}

bool ZBPicture::getPNGSize(FILE* file, int* width, int* height)
{
    clearSize(width, height);
    if (!file)
        return false;
    return getPNGSize(file, nullptr, 0, width, height);
}
