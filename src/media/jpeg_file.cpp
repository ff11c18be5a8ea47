// JPEG files through libjpeg: readers, the header query, the encoder and its
// writers. The JPEG-plus-alpha packing built on them is in jpeg_pack.cpp.
//
// libjpeg reports errors through the error manager's error_exit, which here
// jumps back to the session that started the library. Each session runs in
// a plain function over a job record that lives in its caller's frame and
// holds everything the session allocates, so the landing releases it by
// hand; nothing with a destructor is alive between the jump point and the
// library. Messages are never printed: warnings are only counted, except a
// premature end of the data, which fails the session (jpeg_messages.h).
//
// The library allocates with its own memory manager: the shared library
// that the system links takes no allocation functions from its caller, so
// only the buffers of this file go through the allocation hooks; the
// chart's budget sees the library's blocks in the process's resident
// memory (base/run_budget.h), and the encoder's passes are its steps.
#include "media/picture.h"

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "base/checked_size.h"
#include "base/run_budget.h"
#include "base/zbx.h"
#include "media/jpeg_messages.h"

void zbJPEGEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)
        (*cinfo->err->error_exit)(cinfo);
    ++cinfo->err->num_warnings;
}

namespace {

// ---------------------------------------------------------------------------
// Error manager
// ---------------------------------------------------------------------------

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;        // the session's landing
    bool hookRefused;    // the session failed for a block the allocation hooks refused (and counted)
};

void errorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void setUpErrors(ErrorManager* err)
{
    memset(err, 0, sizeof *err);
    jpeg_std_error(&err->pub);
    err->pub.error_exit = errorExit;
    err->pub.emit_message = zbJPEGEmitMessage;
}

// Rows per progress report: 65536 / stride, at least one, so that a picture
// with rows of more than 64 KB still moves on.
int chunkRows(ZBPicture const& picture)
{
    int chunk = 65536 / picture.stride;
    return chunk < 1 ? 1 : chunk;
}

JSAMPROW* rowTable(int32_t count)
{
    size_t bytes;
    if (!zbBlockSize(count, sizeof(JSAMPROW), 0, &bytes))
        return nullptr;
    return static_cast<JSAMPROW*>(zbx_malloc_hook(bytes));
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

struct DecodeJob {
    ZBPicture::JPEGReadOptions const* options;
    bool headerOnly; // stop after the header: width and height below

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    JSAMPROW* rows;     // owned
    ZBPicture* picture; // owned until handed out
    int width;
    int height;
};

bool decodeBody(DecodeJob* job)
{
    ZBPicture::JPEGReadOptions const& o = *job->options;
    jpeg_decompress_struct* c = &job->cinfo;
    jpeg_create_decompress(c);
    if (o.data)
        jpeg_mem_src(c, o.data, static_cast<unsigned long>(o.size > 0 ? o.size : 0));
    else
        jpeg_stdio_src(c, o.file);
    if (jpeg_read_header(c, TRUE) != JPEG_HEADER_OK)
        return false;
    job->width = static_cast<int>(c->image_width);
    job->height = static_cast<int>(c->image_height);
    if (job->headerOnly)
        return true;

    c->dct_method = JDCT_IFAST;
    if (o.chooseScale) {
        int scale = o.scale;
        o.chooseScale(o.chooseScaleUser, job->width, job->height, &scale);
        c->scale_num = static_cast<unsigned>(scale) >> 8;
        c->scale_denom = static_cast<unsigned>(scale) & 0xFF;
    }
    if (o.fast) {
        c->do_fancy_upsampling = FALSE;
        c->do_block_smoothing = FALSE;
    }
    if (o.wantGray)
        c->out_color_space = JCS_GRAYSCALE;
    else if (o.wantRGB)
        c->out_color_space = JCS_RGB;
    if (c->out_color_space == JCS_RGB && o.wantRGBX)
        c->out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(c);

    int32_t format;
    if (c->data_precision != 8)
        return false;
    if (c->out_color_space == JCS_RGB && c->output_components == 3)
        format = kZBPictureRGB;
    else if (c->out_color_space == JCS_EXT_RGBX && c->output_components == 4)
        format = kZBPictureRGBA;
    else if (c->out_color_space == JCS_GRAYSCALE && c->output_components == 1)
        format = kZBPictureGray;
    else
        return false;
    if (c->output_width > INT32_MAX || c->output_height > INT32_MAX)
        return false;
    int32_t height = static_cast<int32_t>(c->output_height);
    job->picture = ZBPicture::create(format, static_cast<int32_t>(c->output_width), height);
    if (!job->picture)
        return false;
    ZBPicture& picture = *job->picture;
    if (format == kZBPictureRGBA && o.fillOpaque)
        memset(picture.bits(), 255, static_cast<size_t>(picture.stride) * static_cast<size_t>(height));
    job->rows = rowTable(height);
    if (!job->rows)
        return false;
    // The first scanline, the top of the image, lands in the top stored row.
    for (int32_t i = 0; i < height; ++i)
        job->rows[i] = picture.row(height - 1 - i);

    int chunk = chunkRows(picture);
    int sinceReport = 0;
    while (c->output_scanline < c->output_height) {
        JDIMENSION left = c->output_height - c->output_scanline;
        JDIMENSION ask = o.progress && left > JDIMENSION(chunk) ? JDIMENSION(chunk) : left;
        JDIMENSION got = jpeg_read_scanlines(c, job->rows + c->output_scanline, ask);
        if (got == 0)
            return false;
        sinceReport += static_cast<int>(got);
        if (o.progress && sinceReport >= chunk) {
            sinceReport = 0;
            if (o.progress(o.progressUser) != 0)
                return false;
        }
    }
    jpeg_finish_decompress(c);
    picture.sourceKind = kZBPictureFromJPEG;
    return true;
}

bool runDecode(DecodeJob* job)
{
    setUpErrors(&job->err);
    memset(&job->cinfo, 0, sizeof job->cinfo);
    job->cinfo.err = &job->err.pub;
    bool ok = false;
    if (setjmp(job->err.jump) == 0)
        ok = decodeBody(job);
    jpeg_destroy_decompress(&job->cinfo);
    if (job->rows)
        zbx_free_hook(job->rows);
    job->rows = nullptr;
    if (!ok && job->picture) {
        delete job->picture;
        job->picture = nullptr;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------

// The memory destination: the library's record, then the buffer.
struct MemoryDestination {
    jpeg_destination_mgr pub;
    size_t capacity;     // bytes the buffer holds
    JOCTET* buffer;      // the caller's, or the encoder's own
    bool growable;       // the encoder's own buffer, grown by doubling
};

[[noreturn]] void failEncoding(j_compress_ptr cinfo, int code)
{
    cinfo->err->msg_code = code;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    abort(); // error_exit never returns
}

// The hooks refused the destination's buffer: they counted the refusal.
[[noreturn]] void failHookRefused(j_compress_ptr cinfo)
{
    reinterpret_cast<ErrorManager*>(cinfo->err)->hookRefused = true;
    failEncoding(cinfo, JERR_OUT_OF_MEMORY);
}

void initDestination(j_compress_ptr cinfo)
{
    MemoryDestination* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    // The library writes a byte before it looks at the room left, so it
    // must start with room for one.
    if (d->capacity < 1)
        failEncoding(cinfo, JERR_BUFFER_SIZE);
    if (d->growable) {
        d->buffer = static_cast<JOCTET*>(zbx_malloc_hook(d->capacity));
        if (!d->buffer)
            failHookRefused(cinfo);
    }
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = d->capacity;
}

// A full buffer: the encoder's own doubles (up to 2^31 - 1 bytes); the
// caller's cannot take more, and the encoding fails at once rather than
// suspend, which a one-pass writer cannot resume.
boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    MemoryDestination* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    size_t old = d->capacity;
    size_t grown = old * 2 < size_t(INT_MAX) ? old * 2 : size_t(INT_MAX);
    if (!d->growable || grown <= old)
        failEncoding(cinfo, JERR_BUFFER_SIZE);
    JOCTET* bigger = static_cast<JOCTET*>(zbx_realloc_hook(d->buffer, grown));
    if (!bigger)
        failHookRefused(cinfo);
    d->buffer = bigger;
    d->capacity = grown;
    d->pub.next_output_byte = bigger + old;
    d->pub.free_in_buffer = grown - old;
    return TRUE;
}

void termDestination(j_compress_ptr) {}

struct EncodeJob {
    ZBPicture const* picture;  // the rows encoded; null for a buffer
    unsigned char const* bgrx; // without a picture: four-byte pixels blue, green, red, unused, top row first
    int32_t width;             // pixels
    int32_t height;
    ZBPicture::JPEGWriteOptions const* options;

    jpeg_compress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress; // the budget's steps
    MemoryDestination* dest; // in the library's pool; its own buffer is ours
    JSAMPROW* rows;          // owned
    JSAMPLE* line;           // owned
};

// Whether the encoder reads the picture's rows as they are stored.
bool passesRowsDirectly(ZBPicture const& picture, bool alphaOnly)
{
    switch (picture.format) {
    case kZBPictureRGB:
        return !alphaOnly;
    case kZBPictureAlpha:
        return alphaOnly;
    case kZBPictureGray:
        return true;
    default:
        return false;
    }
}

// One stored row into the line buffer of grey (alphaOnly, Gray, GrayAlpha)
// or colour samples.
void convertLine(ZBPicture const& picture, bool alphaOnly, unsigned char const* s, JSAMPLE* d)
{
    int32_t width = picture.width;
    switch (picture.format) {
    case kZBPictureRGB: // with alphaOnly: an RGB picture is opaque
        memset(d, 255, static_cast<size_t>(width));
        break;
    case kZBPictureAlpha: // without alphaOnly: the colour of an alpha mask is white
        memset(d, 255, static_cast<size_t>(width) * 3);
        break;
    case kZBPictureRGBA:
        if (alphaOnly)
            for (int32_t x = 0; x < width; ++x)
                d[x] = s[4 * x + 3];
        else
            for (int32_t x = 0; x < width; ++x, s += 4, d += 3)
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
        break;
    case kZBPictureGrayAlpha:
        for (int32_t x = 0; x < width; ++x)
            d[x] = s[2 * x + (alphaOnly ? 1 : 0)];
        break;
    case kZBPictureRGBA5551:
        for (int32_t x = 0; x < width; ++x, s += 2) {
            unsigned v = (unsigned(s[0]) << 8) | s[1];
            if (alphaOnly) {
                d[x] = (v & 1) ? 255 : 0;
            } else {
                d[3 * x] = static_cast<JSAMPLE>((v >> 8) & 0xF8);
                d[3 * x + 1] = static_cast<JSAMPLE>((v >> 3) & 0xF8);
                d[3 * x + 2] = static_cast<JSAMPLE>((v << 2) & 0xF8);
            }
        }
        break;
    default:
        break;
    }
}

// The library's progress through its passes (the rows taken, then the
// whole picture's coefficients encoded as the compression ends) are steps
// of the chart's budget: a budget passed ends the session as an error
// does.
void budgetStep(j_common_ptr cinfo)
{
    if (!zbBudgetStep())
        (*cinfo->err->error_exit)(cinfo);
}

bool encodeBody(EncodeJob* job)
{
    ZBPicture const* picture = job->picture;
    ZBPicture::JPEGWriteOptions const& o = *job->options;
    jpeg_compress_struct* c = &job->cinfo;
    jpeg_create_compress(c);
    job->progress.progress_monitor = budgetStep;
    c->progress = &job->progress;
    bool grey = picture && (o.alphaOnly || picture->format == kZBPictureGray || picture->format == kZBPictureGrayAlpha);
    int32_t const width = job->width;
    int32_t const height = job->height;

    if (!o.outData) {
        jpeg_stdio_dest(c, o.file);
    } else {
        job->dest = static_cast<MemoryDestination*>(
            (*c->mem->alloc_small)(reinterpret_cast<j_common_ptr>(c), JPOOL_PERMANENT, sizeof(MemoryDestination)));
        MemoryDestination* d = job->dest;
        if (*o.outData) {
            d->buffer = *o.outData;
            d->capacity = *o.outSize > 0 ? static_cast<size_t>(*o.outSize) : 0;
            d->growable = false;
        } else {
            *o.outSize = 0;
            // Half a byte per pixel to begin with, and at least 4 KB: the
            // library needs room before its first write.
            int64_t start = int64_t(width) * height / 2;
            d->capacity = static_cast<size_t>(start < 4096 ? 4096 : (start > INT_MAX ? INT_MAX : start));
            d->buffer = nullptr;
            d->growable = true;
        }
        d->pub.init_destination = initDestination;
        d->pub.empty_output_buffer = emptyOutputBuffer;
        d->pub.term_destination = termDestination;
        c->dest = &d->pub;
    }

    if (!picture) {
        // The library converts the buffer's pixels to its colour space as
        // it would RGB ones, dropping the fourth byte.
        c->in_color_space = JCS_EXT_BGRX;
        c->input_components = 4;
    } else {
        c->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        c->input_components = grey ? 1 : 3;
    }
    c->image_width = static_cast<JDIMENSION>(width);
    c->image_height = static_cast<JDIMENSION>(height);
    jpeg_set_defaults(c);
    c->density_unit = 0;
    jpeg_set_quality(c, o.quality, TRUE);
    c->dct_method = static_cast<J_DCT_METHOD>(o.dctMethod);
    c->optimize_coding = o.optimize ? TRUE : FALSE;
    if (o.progressive)
        jpeg_simple_progression(c);
    jpeg_start_compress(c, TRUE);

    // Emission order: the top of the image (the last stored row) first,
    // unless topDown; a buffer's rows in their order.
    auto storedRowOf = [&](int32_t i) { return o.topDown ? i : height - 1 - i; };
    size_t const bufferRowBytes = size_t(width) * 4;
    int chunk = picture ? chunkRows(*picture) : (bufferRowBytes < 65536 ? int(65536 / bufferRowBytes) : 1);
    if (!picture || passesRowsDirectly(*picture, o.alphaOnly)) {
        job->rows = rowTable(height);
        if (!job->rows)
            return false;
        for (int32_t i = 0; i < height; ++i)
            job->rows[i] = picture ? picture->row(storedRowOf(i))
                                   : const_cast<JSAMPROW>(job->bgrx + size_t(i) * bufferRowBytes);
        int sinceReport = 0;
        while (c->next_scanline < c->image_height) {
            JDIMENSION left = c->image_height - c->next_scanline;
            JDIMENSION give = left > JDIMENSION(chunk) ? JDIMENSION(chunk) : left;
            JDIMENSION taken = jpeg_write_scanlines(c, job->rows + c->next_scanline, give);
            if (taken == 0)
                return false;
            sinceReport += static_cast<int>(taken);
            if (o.progress && sinceReport >= chunk) {
                sinceReport = 0;
                if (o.progress(o.progressUser) != 0)
                    return false;
            }
        }
    } else {
        size_t lineBytes = static_cast<size_t>(width) * (grey ? 1 : 3);
        job->line = static_cast<JSAMPLE*>(zbx_malloc_hook(lineBytes));
        if (!job->line)
            return false;
        int32_t reported = 0;
        for (int32_t i = 0; i < height; ++i) {
            convertLine(*picture, o.alphaOnly, picture->row(storedRowOf(i)), job->line);
            JSAMPROW line = job->line;
            if (jpeg_write_scanlines(c, &line, 1) != 1)
                return false;
            if (o.progress && i - reported >= chunk) {
                reported = i;
                if (o.progress(o.progressUser) != 0)
                    return false;
            }
        }
    }
    jpeg_finish_compress(c);

    if (job->dest) {
        MemoryDestination* d = job->dest;
        size_t size = d->capacity - d->pub.free_in_buffer;
        if (d->growable) {
            if (o.shrinkToFit && d->pub.free_in_buffer > 0 && size > 0) {
                JOCTET* fitted = static_cast<JOCTET*>(zbx_realloc_hook(d->buffer, size));
                if (fitted)
                    d->buffer = fitted;
            }
            *o.outData = d->buffer;
            d->buffer = nullptr; // handed over
        }
        *o.outSize = static_cast<int>(size);
    }
    return true;
}

bool runEncode(EncodeJob* job)
{
    setUpErrors(&job->err);
    memset(&job->cinfo, 0, sizeof job->cinfo);
    job->cinfo.err = &job->err.pub;
    bool ok = false;
    if (setjmp(job->err.jump) == 0)
        ok = encodeBody(job);
    // The library's own memory manager takes its blocks outside the hooks:
    // a block it could not have is counted as the hooks count theirs, so
    // that the encoding is known to have failed for want of memory.
    if (!ok && job->err.pub.msg_code == JERR_OUT_OF_MEMORY && !job->err.hookRefused)
        zbx_count_alloc_failure();
    if (!ok && job->dest && job->dest->growable) {
        // The encoder's own buffer is handed out only on success.
        if (job->dest->buffer)
            zbx_free_hook(job->dest->buffer);
        job->dest->buffer = nullptr;
        *job->options->outSize = 0;
    }
    jpeg_destroy_compress(&job->cinfo);
    if (job->rows)
        zbx_free_hook(job->rows);
    if (job->line)
        zbx_free_hook(job->line);
    job->rows = nullptr;
    job->line = nullptr;
    return ok;
}

// An encoding of a picture's rows, or of a buffer's when picture is null.
bool encodeRows(ZBPicture const* picture, unsigned char const* bgrx, int32_t width, int32_t height,
                ZBPicture::JPEGWriteOptions const& options)
{
    EncodeJob job;
    job.picture = picture;
    job.bgrx = bgrx;
    job.width = width;
    job.height = height;
    job.options = &options;
    job.dest = nullptr;
    job.rows = nullptr;
    job.line = nullptr;
    return runEncode(&job);
}

bool hasDestination(ZBPicture::JPEGWriteOptions const& o)
{
    return o.outData ? o.outSize != nullptr : o.file != nullptr;
}

ZBPicture::JPEGWriteOptions writeOptions(FILE* file, unsigned char** data, int* size, int quality,
                                         bool progressive, bool topDown, ZBProgressFn progress, void* user,
                                         bool alphaOnly)
{
    ZBPicture::JPEGWriteOptions o;
    o.dctMethod = 0;
    o.file = file;
    o.outData = file ? nullptr : data;
    o.outSize = file ? nullptr : size;
    o.shrinkToFit = 0;
    o.quality = quality;
    o.progressive = progressive;
    o.optimize = 1;
    o.topDown = topDown;
    o.alphaOnly = alphaOnly;
    o.progress = progress;
    o.progressUser = user;
    return o;
}

ZBPicture::JPEGReadOptions readOptions(FILE* file, unsigned char const* data, int size, ZBProgressFn progress,
                                       void* user)
{
    ZBPicture::JPEGReadOptions o;
    o.file = file;
    o.data = file ? nullptr : data;
    o.size = file ? 0 : size;
    o.progress = progress;
    o.progressUser = user;
    return o;
}

ZBStringW slashed(ZBStringW const& path)
{
    ZBStringW copy(path);
    copy.replace(L'\\', L'/');
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::readJPEG(JPEGReadOptions const& options)
{
    if (!options.file && (!options.data || options.size < 1))
        return nullptr;
    DecodeJob job;
    job.options = &options;
    job.headerOnly = false;
    job.rows = nullptr;
    job.picture = nullptr;
    if (!runDecode(&job))
        return nullptr;
    return job.picture;
}

ZBPicture* ZBPicture::readJPEGFromMemory(JPEGReadOptions const& options)
{
    if (!options.data || options.size < 1)
        return nullptr;
    return readJPEG(options);
}

ZBPicture* ZBPicture::readJPEG(FILE* file, unsigned char const* data, int size, ZBProgressFn progress, void* user)
{
    return readJPEG(readOptions(file, data, size, progress, user));
}

ZBPicture* ZBPicture::readJPEGFromFile(FILE* file, ZBProgressFn progress, void* user)
{
    if (!file)
        return nullptr;
    return readJPEG(file, nullptr, 0, progress, user);
}

ZBPicture* ZBPicture::readJPEGFromMemory(unsigned char const* data, int size, ZBProgressFn progress, void* user)
{
    return readJPEG(nullptr, data, size, progress, user);
}

ZBPicture* ZBPicture::loadJPEG(ZBStringW const& path, ZBProgressFn progress, void* user)
{
    FILE* file = zbx_fopen(path.getChars(), L"rb");
    if (!file)
        return nullptr;
    ZBPicture* picture = readJPEG(file, nullptr, 0, progress, user);
    zbx_fclose(file);
    return picture;
}

bool ZBPicture::getJPEGSize(FILE* file, unsigned char const* data, int size, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!file && (!data || size < 1))
        return false;
    JPEGReadOptions options = readOptions(file, data, size, nullptr, nullptr);
    DecodeJob job;
    job.options = &options;
    job.headerOnly = true;
    job.rows = nullptr;
    job.picture = nullptr;
    if (!runDecode(&job))
        return false;
    if (width)
        *width = job.width;
    if (height)
        *height = job.height;
    return true;
}

bool ZBPicture::getJPEGSize(FILE* file, int* width, int* height)
{
    if (!file) {
        if (width)
            *width = 0;
        if (height)
            *height = 0;
        return false;
    }
    return getJPEGSize(file, nullptr, 0, width, height);
}

bool ZBPicture::getJPEGSize(unsigned char const* data, int size, int* width, int* height)
{
    return getJPEGSize(nullptr, data, size, width, height);
}

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

bool ZBPicture::encodeJPEG(JPEGWriteOptions const& options) const
{
    if (!isValid() || !hasDestination(options))
        return false;
    // Indexed pictures have no rows the encoder can take: their colours go
    // in, looked up once.
    if (format == kZBPictureIndexed) {
        ZBPicture* expanded = expandIndexed();
        if (!expanded)
            return false;
        bool ok = expanded->encodeJPEG(options);
        delete expanded;
        return ok;
    }
    return encodeRows(this, nullptr, width, height, options);
}

bool ZBPicture::writeJPEG(JPEGWriteOptions const& options) const
{
    if (!hasDestination(options) || !isValid())
        return false;
    return encodeJPEG(options);
}

bool ZBPicture::writeJPEG(FILE* file, unsigned char** data, int* size, int quality, bool progressive, bool topDown,
                          ZBProgressFn progress, void* user) const
{
    return writeJPEG(writeOptions(file, data, size, quality, progressive, topDown, progress, user, false));
}

bool ZBPicture::writeJPEGAlpha(FILE* file, unsigned char** data, int* size, int quality, bool progressive,
                               bool topDown, ZBProgressFn progress, void* user, bool alphaOnly) const
{
    return writeJPEG(writeOptions(file, data, size, quality, progressive, topDown, progress, user, alphaOnly));
}

bool ZBPicture::writeJPEGToFile(FILE* file, int quality, bool progressive, bool topDown, ZBProgressFn progress,
                                void* user) const
{
    if (!file)
        return false;
    return writeJPEG(file, nullptr, nullptr, quality, progressive, topDown, progress, user);
}

bool ZBPicture::canSaveJPEG() const
{
    return format == kZBPictureRGB || format == kZBPictureGray;
}

bool ZBPicture::saveJPEG(JPEGWriteOptions const& options) const
{
    if (!canSaveJPEG() || !hasDestination(options) || !isValid())
        return false;
    return encodeJPEG(options);
}

bool ZBPicture::saveJPEGToFile(FILE* file, int quality, bool progressive, bool topDown, ZBProgressFn progress,
                               void* user) const
{
    if (!file)
        return false;
    return saveJPEG(writeOptions(file, nullptr, nullptr, quality, progressive, topDown, progress, user, false));
}

bool ZBPicture::saveJPEGToMemory(unsigned char** data, int* size, int quality, bool progressive, bool topDown,
                                 ZBProgressFn progress, void* user) const
{
    if (!data || !size)
        return false;
    return saveJPEG(writeOptions(nullptr, data, size, quality, progressive, topDown, progress, user, false));
}

bool ZBPicture::saveJPEG(ZBStringW const& path, int quality, bool progressive, bool topDown, ZBProgressFn progress,
                         void* user) const
{
    FILE* file = zbx_fopen(slashed(path).getChars(), L"wb");
    if (!file)
        return false;
    bool written = saveJPEG(writeOptions(file, nullptr, nullptr, quality, progressive, topDown, progress, user, false));
    // Buffered bytes that cannot be written show at the close.
    if (zbx_fclose(file) != 0)
        written = false;
    if (!written)
        zbx_unlink(path);
    return written;
}

bool zbEncodeJPEGFromBGRX(int width, int height, unsigned char const* pixels, int quality, unsigned char** data,
                          int* size)
{
    if (!data || !size)
        return false;
    *data = nullptr;
    *size = 0;
    if (width < 1 || height < 1 || !pixels)
        return false;
    ZBPicture::JPEGWriteOptions options = writeOptions(nullptr, data, size, quality, false, false, nullptr, nullptr,
                                                       false);
    return encodeRows(nullptr, pixels, width, height, options);
}
