// The downscalers. Rows are addressed with signed byte offsets (row index x
// stride), so a block given with a negative stride (its last row first in
// memory) works as well as one given forwards.
#include "media/picture_downscale.h"

#include <cstddef>
#include <cstdint>

#include "base/checked_size.h"
#include "base/double_convert.h"
#include "base/zbx.h"

namespace {

// The row polling of every function: first after n rows, then after every
// n + 1. Only made for the handled pixel sizes, so width x bpp is never 0.
class RowPoll {
public:
    // The budget k is in source bytes, so wide rows are polled after fewer rows than narrow ones.
    // With k 0x40000, width 1000 and bpp 4, n is 262144 / 4000 = 65.
    RowPoll(ZBProgressFn progress, void* user, int64_t k, int width, int bpp) : m_progress(progress), m_user(user)
    {
        int64_t rowBytes = int64_t(width) * bpp;
        int64_t n = rowBytes > 0 ? k / rowBytes : k;
        // A row longer than k divides to 0 and is raised to 1. n cannot exceed k, so the cast to
        // int holds for the budgets used here.
        m_interval = n < 1 ? 1 : static_cast<int>(n);
        m_countdown = m_interval;
    }
    // True when the callback asks to stop before the next row.
    bool cancelled()
    {
        if (!m_progress)
            return false;
        // The call that finds the countdown at 0 polls without using up a count, so with n = 65
        // the first poll comes before row 65 and the next one 66 rows later.
        if (m_countdown > 0) {
            --m_countdown;
            return false;
        }
        m_countdown = m_interval;
        return m_progress(m_user) != 0;
    }

private:
    ZBProgressFn m_progress;
    void* m_user;
    int m_interval;
    int m_countdown;
};

inline unsigned char const* rowAt(unsigned char const* base, int64_t index, int stride)
{
    // The product is formed in 64 bits because index is int64_t; an int product could overflow on
    // large blocks.
    return base + static_cast<ptrdiff_t>(index * stride);
}

inline unsigned char* rowAt(unsigned char* base, int64_t index, int stride)
{
    return base + static_cast<ptrdiff_t>(index * stride);
}

// Bytes of a work row of width pixels, rounded up to a multiple of 4.
int64_t workStride(int width, int bpp)
{
    // Five pixels of three bytes take 15 bytes: (15 + 3) & ~3 gives 16.
    return (int64_t(width) * bpp + 3) & ~int64_t(3);
}

// The source of a main pass: the caller's block, or the work buffer that
// the pre-reduction halved it into.
struct Reduced {
    int width;
    int height;
    int stride;
    // Borrowed from the caller until the first halving, then equal to work.
    unsigned char const* pixels;
    unsigned char* work; // owned; null while no halving ran

    // Frees the work buffer on every way out of the main passes, which therefore return early
    // without cleaning it up. A copy of the struct would free the same buffer twice, so it is
    // handed on by reference.
    ~Reduced()
    {
        if (work)
            zbx_free_hook(work);
    }
};

// Halves the source until both ratios to the target are below limit,
// polling the callback once per halving. The first halving allocates the
// work buffer; the later ones run in place in it.
bool preReduce(Reduced& r, int bpp, int dstWidth, int dstHeight, float limit, ZBProgressFn progress, void* user)
{
    float rx = static_cast<float>(r.width) / static_cast<float>(dstWidth);
    float ry = static_cast<float>(r.height) / static_cast<float>(dstHeight);
    // Each axis is judged by itself. With limit 16, 4000 to 200 is a ratio of 20, is halved once
    // to 2000 and stops at 10. A ratio equal to the limit is still halved.
    while (rx >= limit || ry >= limit) {
        if (progress && progress(user) != 0)
            return false;
        bool halfWidth = rx >= limit;
        bool halfHeight = ry >= limit;
        int newWidth = halfWidth ? r.width / 2 : r.width;
        int newHeight = halfHeight ? r.height / 2 : r.height;
        int targetStride = r.stride;
        // From the second round on, the target is the buffer that r.pixels already points to. The
        // result is smaller than what it replaces and keeps the first round's stride, so the
        // buffer never has to grow.
        unsigned char* target = r.work;
        if (!target) {
            int64_t ws = workStride(newWidth, bpp);
            size_t bytes;
            // The stride is worked out in 64 bits but kept in an int, so one that does not fit is
            // refused before the cast below.
            if (ws > INT32_MAX || !zbBlockSize(int64_t(newHeight) * ws, 1, 0, &bytes))
                return false;
            target = static_cast<unsigned char*>(zbx_malloc_hook(bytes ? bytes : 1));
            if (!target)
                return false;
            // Stored before the halving runs, so that the destructor frees it even if a later step
            // fails.
            r.work = target;
            targetStride = static_cast<int>(ws);
        }
        bool ok;
        // The workers get no callback, so a false from them cannot mean a cancel. They return true
        // without writing for a bpp they do not handle; both callers turn such values away before
        // coming here.
        if (halfWidth && halfHeight)
            ok = zbImageHalveRaw(r.width, r.height, bpp, r.stride, r.pixels, targetStride, target, nullptr, nullptr);
        else if (halfWidth)
            ok = zbImageHalveWidthRaw(r.width & ~1, r.height, bpp, r.stride, r.pixels, targetStride, target, nullptr,
                                      nullptr);
        else
            ok = zbImageHalveHeightRaw(r.width, r.height, bpp, r.stride, r.pixels, targetStride, target, nullptr,
                                       nullptr);
        if (!ok)
            return false;
        // The next round reads this result. The ratios are taken again from the real sizes, since
        // an odd size loses its last row or column: 101 becomes 50.
        r.width = newWidth;
        r.height = newHeight;
        r.stride = targetStride;
        r.pixels = target;
        rx = static_cast<float>(r.width) / static_cast<float>(dstWidth);
        ry = static_cast<float>(r.height) / static_cast<float>(dstHeight);
    }
    return true;
}

// A 16.16 step: ratio x 65536 in single precision, truncated.
uint32_t fixedStep(float ratio)
{
    // A ratio of 2.5 gives 163840. Enlarging gives steps below 65536, and a ratio below 1/65536
    // gives 0.
    return zbDoubleTo<uint32_t>(static_cast<double>(ratio * 65536.0f));
}

// One source row resampled horizontally into width target pixels of bpp
// channels, by the 16.16 box filter. A target pixel inside one source pixel
// takes its value; otherwise the covered pixels are weighted by how much of
// them it covers (a tail of 16/65536 or less is ignored) and the sum is
// divided by the step. Positions past the end of the row are never read.
void resampleRow(unsigned char const* source, int sourceWidth, int bpp, int width, uint32_t step, uint32_t* out)
{
    // In 64 bits, because a width of 65536 or more shifted by 16 does not fit in 32.
    uint64_t limit = uint64_t(sourceWidth) << 16;
    uint64_t start = 0;
    for (int k = 0; k < width; ++k, out += bpp) {
        // Five pixels 10, 20, 30, 40, 50 into two: step is 163840. The first target pixel covers 0
        // to 2.5 and gets (10 + 20 + 15) / 2.5 = 18; the second covers 2.5 to 5 and gets (15 + 40
        // + 50) / 2.5 = 42.
        uint64_t end = start + step;
        uint64_t clipped = end < limit ? end : limit;
        uint64_t s = start >> 16;
        uint64_t e = clipped >> 16;
        // A step of 0 always ends here, as start and end stay equal, so the division in the other
        // branch never sees a zero step.
        if (s >= uint64_t(sourceWidth) || e == s) {
            uint64_t at = s < uint64_t(sourceWidth) ? s : uint64_t(sourceWidth) - 1;
            for (int c = 0; c < bpp; ++c)
                out[c] = source[at * bpp + c];
        } else {
            uint64_t firstWeight = 65536 - (start & 0xFFFF);
            uint64_t tail = clipped & 0xFFFF;
            for (int c = 0; c < bpp; ++c) {
                uint64_t sum = firstWeight * source[s * bpp + c];
                for (uint64_t i = s + 1; i < e; ++i)
                    sum += uint64_t(65536) * source[i * bpp + c];
                if (tail > 16 && e < uint64_t(sourceWidth))
                    sum += tail * source[e * bpp + c];
                // The weights add up to clipped - start, which is at most step, so the quotient
                // stays within 0 to 255 and the caller may cast it to a byte.
                out[c] = static_cast<uint32_t>(sum / step);
            }
        }
        // Carries on from the unclipped end, so neighbouring target pixels meet without a gap or
        // an overlap.
        start = end;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Exact reductions
// ---------------------------------------------------------------------------

bool zbImageHalveRaw(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                     unsigned char* dst, ZBProgressFn progress, void* user)
{
    // Integer halves: the last column of an odd width and the last row of an odd height are not
    // read.
    int outWidth = width / 2;
    int outHeight = height / 2;
    if (outWidth < 1 || outHeight < 1)
        return false;
    // Tested after the sizes, so a block too small to halve gives false even with an unhandled
    // bpp.
    if (bpp < 1 || bpp > 5)
        return true;
    int channels = bpp == 5 ? 3 : bpp;
    int step = bpp == 5 ? 4 : bpp;
    RowPoll poll(progress, user, 0x40000, width, bpp);
    for (int y = 0; y < outHeight; ++y) {
        if (poll.cancelled())
            return false;
        unsigned char const* a = rowAt(src, 2 * int64_t(y), srcStride);
        unsigned char const* b = rowAt(src, 2 * int64_t(y) + 1, srcStride);
        unsigned char* d = rowAt(dst, y, dstStride);
        // Going upwards makes working in place possible: target pixel x of row y never lies beyond
        // source pixel 2x of row 2y, so nothing is overwritten before it has been read.
        for (int x = 0; x < outWidth; ++x) {
            size_t left = size_t(2 * x) * step;
            size_t right = left + step;
            for (int c = 0; c < channels; ++c)
                d[size_t(x) * step + c] =
                    static_cast<unsigned char>((a[left + c] + a[right + c] + b[left + c] + b[right + c]) >> 2);
        }
    }
    return true;
}

// Averages pairs within a row and leaves the row count alone. A height below 1 is not refused
// here: the loop makes no rows and the result is true.
bool zbImageHalveWidthRaw(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                          unsigned char* dst, ZBProgressFn progress, void* user)
{
    int outWidth = width / 2;
    if (outWidth < 1)
        return false;
    if (bpp < 1 || bpp > 4)
        return true;
    RowPoll poll(progress, user, 0x40000, width, bpp);
    for (int y = 0; y < height; ++y) {
        if (poll.cancelled())
            return false;
        unsigned char const* s = rowAt(src, y, srcStride);
        unsigned char* d = rowAt(dst, y, dstStride);
        for (int x = 0; x < outWidth; ++x) {
            size_t left = size_t(2 * x) * bpp;
            for (int c = 0; c < bpp; ++c)
                d[size_t(x) * bpp + c] = static_cast<unsigned char>((s[left + c] + s[left + bpp + c]) >> 1);
        }
    }
    return true;
}

// Averages two rows byte by byte, since channels at the same offset belong together whatever the
// bpp. Only width x bpp bytes are written, so padding at the end of a target row keeps its
// content.
bool zbImageHalveHeightRaw(int width, int height, int bpp, int srcStride, unsigned char const* src,
                           int dstStride, unsigned char* dst, ZBProgressFn progress, void* user)
{
    int outHeight = height / 2;
    if (outHeight < 1)
        return false;
    if (bpp < 1 || bpp > 4)
        return true;
    size_t rowBytes = size_t(width) * bpp;
    RowPoll poll(progress, user, 0x40000, width, bpp);
    for (int y = 0; y < outHeight; ++y) {
        if (poll.cancelled())
            return false;
        unsigned char const* a = rowAt(src, 2 * int64_t(y), srcStride);
        unsigned char const* b = rowAt(src, 2 * int64_t(y) + 1, srcStride);
        // Target rows are laid out at the target's own stride.
        unsigned char* d = rowAt(dst, y, dstStride);
        for (size_t i = 0; i < rowBytes; ++i)
            d[i] = static_cast<unsigned char>((a[i] + b[i]) >> 1);
    }
    return true;
}

bool zbImageHalve(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                  unsigned char* dst, ZBProgressFn progress, void* user)
{
    // A dimension of exactly 1 passes this test and is refused by the worker, as its half is 0.
    if (width < 1 || height < 1)
        return false;
    return zbImageHalveRaw(width, height, bpp, srcStride, src, dstStride, dst, progress, user);
}

bool zbImageHalveWidth(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                       unsigned char* dst, ZBProgressFn progress, void* user)
{
    // This adds the refusal of a height below 1, which the worker would answer with true.
    if (width < 1 || height < 1)
        return false;
    return zbImageHalveWidthRaw(width, height, bpp, srcStride, src, dstStride, dst, progress, user);
}

bool zbImageHalveHeight(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                        unsigned char* dst, ZBProgressFn progress, void* user)
{
    // A height of 1 passes here and fails in the worker; a width below 1 is caught only here.
    if (width < 1 || height < 1)
        return false;
    return zbImageHalveHeightRaw(width, height, bpp, srcStride, src, dstStride, dst, progress, user);
}

bool zbImageQuarter(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                    unsigned char* dst, ZBProgressFn progress, void* user)
{
    if (width < 4 || height < 4)
        return false;
    if (bpp < 1 || bpp > 5)
        return true;
    int channels = bpp == 5 ? 3 : bpp;
    int step = bpp == 5 ? 4 : bpp;
    // Up to three columns and rows at the end are left out: a width of 10 gives 2 pixels from
    // columns 0 to 7.
    int outWidth = width / 4;
    int outHeight = height / 4;
    RowPoll poll(progress, user, 0x20000, width, bpp);
    for (int y = 0; y < outHeight; ++y) {
        if (poll.cancelled())
            return false;
        unsigned char const* rows[4];
        for (int k = 0; k < 4; ++k)
            rows[k] = rowAt(src, 4 * int64_t(y) + k, srcStride);
        unsigned char* d = rowAt(dst, y, dstStride);
        for (int x = 0; x < outWidth; ++x) {
            size_t first = size_t(4 * x) * step;
            for (int c = 0; c < channels; ++c) {
                // Sixteen bytes add up to at most 4080, so the shifted sum fits a byte. Dividing
                // once loses less than halving twice: 2 x 2 blocks with sums 3, 3, 3 and 7 give 16
                // >> 4 = 1, while two halvings would give 0.
                unsigned sum = 0;
                for (int k = 0; k < 4; ++k)
                    for (int i = 0; i < 4; ++i)
                        sum += rows[k][first + size_t(i) * step + c];
                d[size_t(x) * step + c] = static_cast<unsigned char>(sum >> 4);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Area-averaging downscale
// ---------------------------------------------------------------------------

bool zbImageDownscale(int srcWidth, int srcHeight, int bpp, int srcStride, unsigned char const* src,
                      int dstWidth, int dstHeight, int dstStride, unsigned char* dst, ZBProgressFn progress,
                      void* user)
{
    if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1)
        return false;
    if (bpp < 1 || bpp > 4)
        return false;
    Reduced r{srcWidth, srcHeight, srcStride, src, nullptr};
    // Afterwards both ratios are below 16, so the steps are below 1048576. A weighted sum of bytes
    // then stays below 1048576 x 255, which fits the 32-bit accumulator.
    if (!preReduce(r, bpp, dstWidth, dstHeight, 16.0f, progress, user))
        return false;

    uint32_t ux = fixedStep(static_cast<float>(r.width) / static_cast<float>(dstWidth));
    uint32_t uy = fixedStep(static_cast<float>(r.height) / static_cast<float>(dstHeight));

    // A row accumulator of up to four channels per target pixel, then one
    // resampled source row.
    size_t bytes;
    // Eight values per target pixel, four for each of the two rows, whatever the bpp. For dstWidth
    // 100 that is 800 values, with the resampled row starting at value 400.
    if (!zbBlockSize(8 * int64_t(dstWidth), sizeof(uint32_t), 0, &bytes))
        return false;
    uint32_t* buffer = static_cast<uint32_t*>(zbx_malloc_hook(bytes));
    if (!buffer)
        return false;
    uint32_t* accumulator = buffer;
    uint32_t* resampled = buffer + 4 * size_t(dstWidth);
    size_t values = size_t(dstWidth) * bpp;
    int64_t resampledRow = -1; // the source row now in `resampled`
    // Keeps the last resampled row, because a source row split between two target rows, or
    // repeated when enlarging, is asked for again. The returned pointer is always the same buffer,
    // so a row must be used up before another one is requested.
    auto resampledOf = [&](int64_t sourceRow) {
        if (resampledRow != sourceRow) {
            resampleRow(rowAt(r.pixels, sourceRow, r.stride), r.width, bpp, dstWidth, ux, resampled);
            resampledRow = sourceRow;
        }
        return resampled;
    };

    RowPoll poll(progress, user, 0x10000, r.width, bpp);
    uint64_t limit = uint64_t(r.height) << 16;
    uint64_t start = 0;
    for (int i = 0; i < dstHeight; ++i) {
        if (poll.cancelled()) {
            // This buffer has no owner object and is freed by hand on each exit after its
            // allocation, unlike the work buffer in r.
            zbx_free_hook(buffer);
            return false;
        }
        // The same box filter as in resampleRow, now over rows. Three rows of values 30, 60, 90
        // into two: uy is 98304, the first target row gets (30 + 30) / 1.5 = 40, the second (30 +
        // 90) / 1.5 = 80.
        uint64_t end = start + uy;
        uint64_t clipped = end < limit ? end : limit;
        uint64_t s = start >> 16;
        uint64_t e = clipped >> 16;
        unsigned char* d = rowAt(dst, i, dstStride);
        if (s >= uint64_t(r.height) || e == s) {
            // The target row lies within one source row.
            int64_t at = s < uint64_t(r.height) ? int64_t(s) : r.height - 1;
            uint32_t const* single = resampledOf(at);
            for (size_t k = 0; k < values; ++k)
                d[k] = static_cast<unsigned char>(single[k]);
        } else {
            uint32_t firstWeight = 65536 - uint32_t(start & 0xFFFF);
            uint32_t tail = uint32_t(clipped & 0xFFFF);
            uint32_t const* first = resampledOf(int64_t(s));
            // Assigns rather than adds, which also clears what the previous target row left
            // behind.
            for (size_t k = 0; k < values; ++k)
                accumulator[k] = firstWeight * first[k];
            for (uint64_t row = s + 1; row < e; ++row) {
                uint32_t const* full = resampledOf(int64_t(row));
                for (size_t k = 0; k < values; ++k)
                    accumulator[k] += 65536 * full[k];
            }
            // Skipping a tiny tail also saves resampling a whole further source row for it.
            if (tail > 16 && e < uint64_t(r.height)) {
                uint32_t const* last = resampledOf(int64_t(e));
                for (size_t k = 0; k < values; ++k)
                    accumulator[k] += tail * last[k];
            }
            // uy is above 0 here, because e differs from s. This truncates a second time after the
            // division in resampleRow, so a result can lie slightly below the exact average.
            for (size_t k = 0; k < values; ++k)
                d[k] = static_cast<unsigned char>(accumulator[k] / uy);
        }
        start = end;
    }
    zbx_free_hook(buffer);
    return true;
}

// ---------------------------------------------------------------------------
// Bilinear resampling
// ---------------------------------------------------------------------------

namespace {

inline unsigned char roundedByte(float value)
{
    // Clamped while still an int: casting 256 straight to a byte would wrap to 0.
    int v = zbDoubleToInt(static_cast<double>(value + 0.5f));
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

bool zbImageResample(int srcWidth, int srcHeight, int bpp, int srcStride, unsigned char const* src,
                     int dstWidth, int dstHeight, int dstStride, unsigned char* dst, ZBProgressFn progress,
                     void* user)
{
    if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1)
        return false;
    // Other pixel sizes have no sampling of their own: the target stays as it
    // was.
    if (bpp < 1 || bpp > 4)
        return true;
    Reduced r{srcWidth, srcHeight, srcStride, src, nullptr};
    // Bilinear sampling looks at two neighbours per axis, so steps of 2 or more would pass over
    // source pixels. Halving first averages them in.
    if (!preReduce(r, bpp, dstWidth, dstHeight, 2.0f, progress, user))
        return false;

    // Like the rows, the columns divide by the target size: 4 pixels into 8 give a step of 0.375
    // and a last position of 2.625, between pixels 2 and 3.
    float stepX = static_cast<float>(r.width - 1) / static_cast<float>(dstWidth);
    RowPoll poll(progress, user, 0x10000, r.width, bpp);
    for (int row = 0; row < dstHeight; ++row) {
        if (poll.cancelled())
            return false;
        // The divisor is the target height, so the last target row stays
        // short of the last source row.
        float y = static_cast<float>(row) * static_cast<float>(r.height - 1) / static_cast<float>(dstHeight);
        // The whole part picks the upper row and the fraction weighs the lower one. Height 4 into
        // 8, row 5: y is 1.875, so row 1 weighs 0.125 and row 2 weighs 0.875.
        int m = zbDoubleToInt(static_cast<double>(y));
        float fy = y - static_cast<float>(m);
        unsigned char const* top = rowAt(r.pixels, m, r.stride);
        // Null on the last source row, for instance when the reduced height is 1 and y stays 0.
        unsigned char const* below = m + 1 < r.height ? rowAt(r.pixels, int64_t(m) + 1, r.stride) : nullptr;
        unsigned char* d = rowAt(dst, row, dstStride);
        // With equal widths the columns map one to one and only rows are blended. The general path
        // would step by less than 1 and smear the columns: 0.99 for a width of 100.
        if (r.width == dstWidth) {
            size_t bytes = size_t(r.width) * bpp;
            for (size_t k = 0; k < bytes; ++k) {
                float lower = below ? below[k] * fy : 0.0f;
                d[k] = roundedByte(top[k] * (1.0f - fy) + lower);
            }
            continue;
        }
        float x = 0.0f;
        for (int k = 0; k < dstWidth; ++k, x += stepX, d += bpp) {
            int u = zbDoubleToInt(static_cast<double>(x));
            // x is a running float sum whose rounding errors add up, so the column is held inside
            // the row.
            if (u > r.width - 1)
                u = r.width - 1;
            float fx = x - static_cast<float>(u);
            bool right = u + 1 < r.width;
            // The four weights add up to 1. With fx 0.25 and fy 0.5 they are 0.375, 0.125, 0.375
            // and 0.125.
            float w00 = (1.0f - fy) * (1.0f - fx);
            float w01 = (1.0f - fy) * fx;
            float w10 = fy * (1.0f - fx);
            float w11 = fy * fx;
            size_t at = size_t(u) * bpp;
            for (int c = 0; c < bpp; ++c) {
                // A neighbour beyond the last row or column weighs 0 and is
                // not read.
                float p00 = top[at + c];
                float p01 = right ? top[at + bpp + c] : 0.0f;
                float p10 = below ? below[at + c] : 0.0f;
                float p11 = below && right ? below[at + bpp + c] : 0.0f;
                d[c] = roundedByte(p00 * w00 + p01 * w01 + p10 * w10 + p11 * w11);
            }
        }
    }
    return true;
}
