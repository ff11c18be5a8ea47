#include "media/picture_downscale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/alloc_failure.h"

namespace {

typedef std::vector<unsigned char> Block;

// A block of width x height pixels of bpp bytes at the stride, every byte
// from f(row, byte within the row); the bytes after each row are 0xEE.
template <class F>
Block makeBlock(int width, int height, int bpp, int stride, F f)
{
    Block b(size_t(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * bpp; ++x)
            b[size_t(y) * stride + x] = static_cast<unsigned char>(f(y, x));
    return b;
}

// Calls of a progress callback, and the answer it gives.
struct Progress {
    int calls = 0;
    int cancelAt = -1; // the call that answers nonzero (from 1), -1 never
    std::vector<int>* marks = nullptr; // rows written when each call came
};

int countCall(void* user)
{
    Progress* p = static_cast<Progress*>(user);
    ++p->calls;
    return p->calls == p->cancelAt ? 1 : 0;
}

typedef bool (*Halving)(int, int, int, int, unsigned char const*, int, unsigned char*, ZBProgressFn, void*);

} // namespace

// ---------------------------------------------------------------------------
// Exact reductions
// ---------------------------------------------------------------------------

TEST(Downscale, HalveAveragesTwoByTwo)
{
    // 3 x 3 grey: the first two rows begin 1, 2 and 4, 6; the third row and
    // column are ignored.
    Block src = {1, 2, 200, 0, 4, 6, 200, 0, 200, 200, 200, 0};
    unsigned char out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_TRUE(zbImageHalve(3, 3, 1, 4, src.data(), 4, out, nullptr, nullptr));
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 0xAA);
}

TEST(Downscale, ExactReductionsPerChannel)
{
    struct Case {
        char const* name;
        Halving halve;
        int width, height, bpp;
        int outWidth, outHeight;
    } cases[] = {
        {"halve rgb", zbImageHalve, 6, 4, 3, 3, 2},
        {"halve rgba", zbImageHalve, 5, 5, 4, 2, 2},
        {"halve grey alpha", zbImageHalve, 4, 2, 2, 2, 1},
        {"halve width", zbImageHalveWidth, 7, 3, 3, 3, 3},
        {"halve height", zbImageHalveHeight, 3, 5, 4, 3, 2},
        {"quarter", zbImageQuarter, 9, 8, 2, 2, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int stride = (c.width * c.bpp + 3) & ~3;
        Block src = makeBlock(c.width, c.height, c.bpp, stride, [](int y, int x) { return (y * 53 + x * 29) & 0xFF; });
        int fx = c.width / c.outWidth, fy = c.height / c.outHeight;
        int dstStride = c.outWidth * c.bpp + 5;
        Block dst(size_t(dstStride) * c.outHeight, 0xCD);
        ASSERT_TRUE(c.halve(c.width, c.height, c.bpp, stride, src.data(), dstStride, dst.data(), nullptr, nullptr));
        int shift = fx * fy == 16 ? 4 : (fx * fy == 4 ? 2 : 1);
        for (int y = 0; y < c.outHeight; ++y)
            for (int x = 0; x < c.outWidth; ++x)
                for (int ch = 0; ch < c.bpp; ++ch) {
                    int sum = 0;
                    for (int dy = 0; dy < fy; ++dy)
                        for (int dx = 0; dx < fx; ++dx)
                            sum += src[size_t(y * fy + dy) * stride + (x * fx + dx) * c.bpp + ch];
                    EXPECT_EQ(dst[size_t(y) * dstStride + x * c.bpp + ch], sum >> shift) << y << "," << x;
                }
        // Target rows lie at the target stride; the bytes between stay.
        for (int y = 0; y < c.outHeight; ++y)
            EXPECT_EQ(dst[size_t(y) * dstStride + c.outWidth * c.bpp], 0xCD);
    }
}

// The vertical halving writes its rows at the target's own stride, even
// when the target is laid out tighter than the source.
TEST(Downscale, HalveHeightWritesAtTheTargetStride)
{
    Block src = makeBlock(4, 6, 1, 16, [](int y, int x) { return y * 10 + x; });
    Block dst(3 * 4 + 4, 0xCD);
    ASSERT_TRUE(zbImageHalveHeight(4, 6, 1, 16, src.data(), 4, dst.data(), nullptr, nullptr));
    Block expected = {5, 6, 7, 8, 25, 26, 27, 28, 45, 46, 47, 48, 0xCD, 0xCD, 0xCD, 0xCD};
    EXPECT_EQ(dst, expected);
}

TEST(Downscale, FivePixelBytesLeaveTheFourth)
{
    Block src = makeBlock(4, 4, 4, 16, [](int, int x) { return x % 4 == 3 ? 99 : 8 * (x / 4); });
    Block halved(8 * 2, 0x11);
    ASSERT_TRUE(zbImageHalve(4, 4, 5, 16, src.data(), 8, halved.data(), nullptr, nullptr));
    EXPECT_EQ(halved[0], 4);
    EXPECT_EQ(halved[3], 0x11);
    EXPECT_EQ(halved[4], 20);
    EXPECT_EQ(halved[7], 0x11);
    Block quartered(4, 0x11);
    ASSERT_TRUE(zbImageQuarter(4, 4, 5, 16, src.data(), 4, quartered.data(), nullptr, nullptr));
    EXPECT_EQ(quartered, (Block{12, 12, 12, 0x11}));
    // The one-direction halvings take 1 to 4 bytes only.
    Block other(16, 0x11);
    EXPECT_TRUE(zbImageHalveWidth(4, 4, 5, 16, src.data(), 4, other.data(), nullptr, nullptr));
    EXPECT_EQ(other, Block(16, 0x11));
}

TEST(Downscale, SizesAndPixelSizes)
{
    Block src(64, 7);
    Block dst(64, 0x11);
    unsigned char* d = dst.data();
    unsigned char const* s = src.data();
    struct Case {
        char const* name;
        bool result;
        bool got;
    } cases[] = {
        {"halve width of width 1", false, zbImageHalveWidth(1, 4, 1, 8, s, 8, d, nullptr, nullptr)},
        {"halve width of height 0", false, zbImageHalveWidth(4, 0, 1, 8, s, 8, d, nullptr, nullptr)},
        {"halve of height 1", false, zbImageHalve(4, 1, 1, 8, s, 8, d, nullptr, nullptr)},
        {"halve of width 0", false, zbImageHalve(0, 4, 1, 8, s, 8, d, nullptr, nullptr)},
        {"halve height of height 1", false, zbImageHalveHeight(4, 1, 1, 8, s, 8, d, nullptr, nullptr)},
        {"raw halve width of width 1", false, zbImageHalveWidthRaw(1, 4, 1, 8, s, 8, d, nullptr, nullptr)},
        {"raw halve height of height 1", false, zbImageHalveHeightRaw(4, 1, 1, 8, s, 8, d, nullptr, nullptr)},
        {"quarter 3 x 8", false, zbImageQuarter(3, 8, 1, 8, s, 8, d, nullptr, nullptr)},
        {"halve bpp 0", true, zbImageHalve(4, 4, 0, 8, s, 8, d, nullptr, nullptr)},
        {"halve bpp 6", true, zbImageHalve(4, 4, 6, 8, s, 8, d, nullptr, nullptr)},
        {"halve height bpp 5", true, zbImageHalveHeight(2, 4, 5, 8, s, 8, d, nullptr, nullptr)},
        {"quarter bpp 9", true, zbImageQuarter(4, 4, 9, 8, s, 8, d, nullptr, nullptr)},
        {"downscale bpp 5", false, zbImageDownscale(4, 4, 5, 20, s, 2, 2, 8, d, nullptr, nullptr)},
        {"downscale bpp 0", false, zbImageDownscale(4, 4, 0, 8, s, 2, 2, 8, d, nullptr, nullptr)},
        {"downscale to width 0", false, zbImageDownscale(4, 4, 1, 8, s, 0, 2, 8, d, nullptr, nullptr)},
        {"resample from height 0", false, zbImageResample(4, 0, 1, 8, s, 2, 2, 8, d, nullptr, nullptr)},
        {"resample bpp 5", true, zbImageResample(4, 4, 5, 20, s, 2, 2, 8, d, nullptr, nullptr)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.result) << c.name;
    EXPECT_EQ(dst, Block(64, 0x11)) << "nothing was written";

    Block seven = makeBlock(7, 7, 1, 8, [](int y, int x) { return y < 4 && x < 4 ? 16 : 200; });
    unsigned char one = 0;
    EXPECT_TRUE(zbImageQuarter(7, 7, 1, 8, seven.data(), 4, &one, nullptr, nullptr));
    EXPECT_EQ(one, 16);
}

// The callback comes before a row: first after n rows, then after every
// n + 1, with n = K / (source width x bpp).
TEST(Downscale, ProgressIntervals)
{
    struct Case {
        char const* name;
        Halving halve;
        int width, bpp, outRows;
        int rowsPerCall; // n
    } cases[] = {
        {"halve, K 0x40000", zbImageHalve, 65536, 1, 20, 4},
        {"halve width, K 0x40000", zbImageHalveWidth, 32768, 4, 10, 2},
        {"quarter, K 0x20000", zbImageQuarter, 32768, 1, 13, 4},
        {"narrow rows poll rarely", zbImageHalveHeight, 4, 1, 5, 65536},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int factor = c.halve == zbImageQuarter ? 4 : (c.halve == zbImageHalveWidth ? 1 : 2);
        int height = c.outRows * factor;
        int stride = c.width * c.bpp;
        Block src(size_t(stride) * height, 1);
        Block dst(size_t(stride) * c.outRows);
        Progress p;
        ASSERT_TRUE(c.halve(c.width, height, c.bpp, stride, src.data(), stride, dst.data(), countCall, &p));
        int expected = c.rowsPerCall >= c.outRows ? 0 : 1 + (c.outRows - 1 - c.rowsPerCall) / (c.rowsPerCall + 1);
        EXPECT_EQ(p.calls, expected);
    }
}

TEST(Downscale, CancelKeepsTheRowsMadeBefore)
{
    int width = 65536;
    Block src(size_t(width) * 40, 100);
    Block dst(size_t(width / 2) * 20, 0);
    Progress p;
    p.cancelAt = 1;
    EXPECT_FALSE(zbImageHalve(width, 40, 1, width, src.data(), width / 2, dst.data(), countCall, &p));
    EXPECT_EQ(p.calls, 1);
    // n = 4: rows 0 to 3 were made, row 4 was not.
    EXPECT_EQ(dst[size_t(3) * (width / 2)], 100);
    EXPECT_EQ(dst[size_t(4) * (width / 2)], 0);
}

// ---------------------------------------------------------------------------
// Area-averaging downscale
// ---------------------------------------------------------------------------

TEST(Downscale, DownscaleOfTheSameSizeCopies)
{
    for (int bpp = 1; bpp <= 4; ++bpp) {
        Block src = makeBlock(5, 3, bpp, 24, [](int y, int x) { return y * 77 + x * 13; });
        Block dst(size_t(5 * bpp) * 3);
        ASSERT_TRUE(zbImageDownscale(5, 3, bpp, 24, src.data(), 5, 3, 5 * bpp, dst.data(), nullptr, nullptr));
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(Block(dst.begin() + y * 5 * bpp, dst.begin() + (y + 1) * 5 * bpp),
                      Block(src.begin() + y * 24, src.begin() + y * 24 + 5 * bpp));
    }
}

// 1000 x 10 to 10 x 10: the width is halved three times (ratios 100, 50,
// 25) to 125, then 12.5 columns are averaged per target pixel.
TEST(Downscale, DownscaleHalvesLargeFactorsFirst)
{
    // Columns in groups of eight alternate 0 and 200, so the halved row
    // alternates column by column.
    Block src = makeBlock(1000, 10, 1, 1000, [](int, int x) { return (x / 8) % 2 ? 200 : 0; });
    Block dst(100, 0xCD);
    Progress p;
    ASSERT_TRUE(zbImageDownscale(1000, 10, 1, 1000, src.data(), 10, 10, 10, dst.data(), countCall, &p));
    EXPECT_EQ(p.calls, 3) << "one call per halving; the main pass polls after 524 rows";
    // Target pixel k covers halved columns 12.5k to 12.5(k + 1): six full
    // columns of 200 out of 12.5 (96), or six and a half (104) when the
    // shared half column is one of 200.
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(dst[k], (k % 10 / 2) % 2 ? 104 : 96) << k;
}

TEST(Downscale, DownscaleAveragesAreas)
{
    // 3 x 1 to 2 x 1: each target pixel covers 1.5 source pixels.
    Block src = {30, 60, 90, 0};
    unsigned char dst[2] = {0, 0};
    ASSERT_TRUE(zbImageDownscale(3, 1, 1, 4, src.data(), 2, 1, 2, dst, nullptr, nullptr));
    // (30 + 0.5 x 60) / 1.5 = 40 and (0.5 x 60 + 90) / 1.5 = 80.
    EXPECT_EQ(dst[0], 40);
    EXPECT_EQ(dst[1], 80);

    // Vertically the same, per channel.
    Block column = {30, 1, 60, 2, 90, 3};
    unsigned char two[4] = {0, 0, 0, 0};
    ASSERT_TRUE(zbImageDownscale(1, 3, 2, 2, column.data(), 1, 2, 2, two, nullptr, nullptr));
    EXPECT_EQ(two[0], 40);
    EXPECT_EQ(two[2], 80);
    EXPECT_EQ(two[1], 1); // (1 + 0.5 x 2) / 1.5 = 1.33
    EXPECT_EQ(two[3], 2); // (0.5 x 2 + 3) / 1.5 = 2.67

    // A uniform block stays uniform whatever the factor.
    for (int target : {1, 3, 7, 17, 40}) {
        Block flat(size_t(52) * 50, 123);
        Block out(size_t(target) * target * 4, 0);
        ASSERT_TRUE(zbImageDownscale(13, 50, 4, 52, flat.data(), target, target, target * 4, out.data(), nullptr,
                                     nullptr));
        EXPECT_EQ(out, Block(out.size(), 123)) << target;
    }
}

TEST(Downscale, DownscaleStretchingRepeatsRows)
{
    // A target row inside one source row takes that row.
    Block src = {10, 20, 0, 0, 30, 40, 0, 0};
    Block dst(2 * 4, 0);
    ASSERT_TRUE(zbImageDownscale(2, 2, 1, 4, src.data(), 2, 4, 2, dst.data(), nullptr, nullptr));
    EXPECT_EQ(dst, (Block{10, 20, 10, 20, 30, 40, 30, 40}));
}

TEST(Downscale, DownscaleCancelAndNoMemory)
{
    Block src(size_t(64) * 64, 9);
    Block dst(16, 0);
    Progress p;
    p.cancelAt = 1;
    EXPECT_FALSE(zbImageDownscale(64, 64, 1, 64, src.data(), 2, 2, 2, dst.data(), countCall, &p));
    ZBAllocFailure failure(0);
    EXPECT_FALSE(zbImageDownscale(64, 64, 1, 64, src.data(), 2, 2, 2, dst.data(), nullptr, nullptr));
    EXPECT_FALSE(zbImageDownscale(4, 4, 1, 4, src.data(), 2, 2, 2, dst.data(), nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Bilinear resampling
// ---------------------------------------------------------------------------

TEST(Downscale, ResampleSamplePositions)
{
    // 2 x 1 to 4 x 1: x = 0, 0.25, 0.5, 0.75.
    Block src = {0, 100, 0, 0};
    unsigned char dst[4] = {1, 1, 1, 1};
    ASSERT_TRUE(zbImageResample(2, 1, 1, 4, src.data(), 4, 1, 4, dst, nullptr, nullptr));
    EXPECT_EQ(Block(dst, dst + 4), (Block{0, 25, 50, 75}));
}

// Equal sizes are no copy: row r samples y = r x (height - 1) / height.
TEST(Downscale, ResampleOfTheSameSizeMixesRows)
{
    Block src = makeBlock(1, 10, 1, 4, [](int y, int) { return y < 9 ? 100 : 200; });
    Block dst(10, 0);
    ASSERT_TRUE(zbImageResample(1, 10, 1, 4, src.data(), 1, 10, 1, dst.data(), nullptr, nullptr));
    // Row 9: y = 8.1, rows 8 and 9 mixed as 0.9 and 0.1.
    EXPECT_EQ(dst[9], 110);
    EXPECT_EQ(dst[0], 100);
    // Row 8: y = 7.2, rows 7 and 8.
    EXPECT_EQ(dst[8], 100);
}

TEST(Downscale, ResampleBilinear)
{
    // 3 x 3 to 2 x 2: x and y step by 1; the four neighbours weigh 1, 0, 0, 0
    // at (0, 0) and (1, 1) for the second target pixel and row.
    Block src = makeBlock(3, 3, 2, 8, [](int y, int x) { return (y * 3 + x / 2) * 10 + x % 2; });
    Block dst(8, 0);
    ASSERT_TRUE(zbImageResample(3, 3, 2, 8, src.data(), 2, 2, 4, dst.data(), nullptr, nullptr));
    EXPECT_EQ(dst, (Block{0, 1, 10, 11, 30, 31, 40, 41}));

    // Between four pixels: y = 0 and 0.5; x = 0, 1/3, 2/3.
    Block square = {0, 100, 0, 0, 100, 200, 0, 0};
    unsigned char out[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(zbImageResample(2, 2, 1, 4, square.data(), 3, 2, 3, out, nullptr, nullptr));
    EXPECT_EQ(Block(out, out + 6), (Block{0, 33, 67, 50, 83, 117}));
}

TEST(Downscale, ResampleHalvesFactorsOfTwo)
{
    // 8 x 1 to 3 x 1: halved to 4 (ratio 2.67 then 1.33), then sampled.
    Block src = makeBlock(8, 1, 1, 8, [](int, int x) { return x * 20; });
    unsigned char out[3] = {0, 0, 0};
    Progress p;
    ASSERT_TRUE(zbImageResample(8, 1, 1, 8, src.data(), 3, 1, 3, out, countCall, &p));
    EXPECT_EQ(p.calls, 1);
    // Halved: 10, 50, 90, 130; x = 0, 1, 2.
    EXPECT_EQ(Block(out, out + 3), (Block{10, 50, 90}));

    p.calls = 0;
    p.cancelAt = 1;
    EXPECT_FALSE(zbImageResample(8, 1, 1, 8, src.data(), 3, 1, 3, out, countCall, &p));
}

// Sampling never reads past the last row or column, whatever the sizes.
TEST(Downscale, ResampleAndDownscaleStayInside)
{
    for (int sw : {1, 2, 3, 7, 31}) {
        for (int dw : {1, 2, 5, 64, 1000}) {
            Block src(size_t(sw) * 3 * 2, 50); // exact size: ASan sees a read past it
            Block dst(size_t(dw) * 3 * 5);
            EXPECT_TRUE(zbImageResample(sw, 2, 3, sw * 3, src.data(), dw, 5, dw * 3, dst.data(), nullptr, nullptr));
            EXPECT_EQ(dst, Block(dst.size(), 50)) << sw << " -> " << dw;
            EXPECT_TRUE(zbImageDownscale(sw, 2, 3, sw * 3, src.data(), dw, 5, dw * 3, dst.data(), nullptr, nullptr));
        }
    }
}
