/*
 * Checks the basic contract of a picture: row layout and size limits, shared pixel stores,
 * comparison, copying, flipping, descriptive texts and palettes. A picture object and its pixel
 * block are separate allocations, so an object can exist without pixels; it then counts as
 * invalid, and several operations refuse it. Stores are reference counted and may serve more than
 * one picture. The allocation hooks are global, so tests that replace them hold a HookGuard, and
 * simulated failures are set up after the objects a test needs. Rows are padded to a multiple of 4
 * bytes, which explains many of the expected strides and byte offsets.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/zbx.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/string_probe.h"

namespace {

// Allocation hook that records the largest request and refuses nothing
// below 64 MB (no test here needs more; a larger request is a fault).
size_t g_largest = 0;
void* recordingMalloc(size_t size)
{
    // The size is recorded before the limit is applied, so a refused request still shows up in
    // g_largest.
    if (size > g_largest)
        g_largest = size;
    // This calls malloc directly, because zbx_malloc_hook points at this very function while the
    // test runs and would recurse. A request of exactly 64 MB still passes.
    return size > (64u << 20) ? nullptr : malloc(size);
}

std::wstring textOf(ZBStringW const& s)
{
    return zbText(s);
}

} // namespace

// ---------------------------------------------------------------------------
// Creation and layout
// ---------------------------------------------------------------------------

TEST(Picture, BytesPerPixelTable)
{
    // The position in the table is the format code. Code 0 is no format, and its size of 0 is also
    // the answer for codes outside the table, such as -1 and 8 below.
    int const expected[] = {0, 3, 4, 1, 1, 2, 1, 2};
    for (int format = 0; format < 8; ++format)
        EXPECT_EQ(zbPictureBytesPerPixel(format), expected[format]) << format;
    EXPECT_EQ(zbPictureBytesPerPixel(-1), 0);
    EXPECT_EQ(zbPictureBytesPerPixel(8), 0);
}

TEST(Picture, CreateLaysOutRows)
{
    struct Case {
        // The expected stride is width times bytes per pixel, rounded up to a multiple of 4: RGB 5
        // wide gives 15, so 16; RGBA5551 3 wide gives 6, so 8; RGB 4 wide is 12 already and stays.
        int32_t format, width, height, stride;
    } cases[] = {
        {kZBPictureRGB, 5, 2, 16},       {kZBPictureGray, 5, 1, 8},   {kZBPictureRGBA, 3, 1, 12},
        {kZBPictureRGBA5551, 3, 1, 8},   {kZBPictureIndexed, 4, 1, 4}, {kZBPictureAlpha, 1, 1, 4},
        {kZBPictureGrayAlpha, 3, 3, 8},  {kZBPictureRGB, 4, 1, 12},
    };
    for (Case const& c : cases) {
        PicturePtr p(ZBPicture::create(c.format, c.width, c.height));
        ASSERT_TRUE(p) << c.format;
        EXPECT_EQ(p->format, c.format);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->height, c.height);
        EXPECT_EQ(p->stride, c.stride) << c.format << " " << c.width;
        EXPECT_TRUE(p->isValid());
        EXPECT_EQ(p->sourceKind, 0);
        EXPECT_EQ(p->userValue, 0u);
        EXPECT_TRUE(p->name.isEmpty());
        // The whole block can be written (ASan checks its end).
        memset(p->bits(), 0xAB, static_cast<size_t>(p->stride) * c.height);
    }
}

TEST(Picture, CreateRefusesBadFormatsAndSizes)
{
    struct Case {
        // Each case breaks one argument and keeps the others valid, so a refusal can be traced to
        // that argument. The codes 0 and 8 lie just outside the range of formats, 1 to 7.
        int32_t format, width, height;
    } cases[] = {
        {0, 1, 1}, {8, 1, 1}, {-1, 1, 1}, {kZBPictureRGB, 0, 1}, {kZBPictureRGB, 1, 0}, {kZBPictureRGB, -3, 2},
        {kZBPictureRGB, 2, -3},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ZBPicture::create(c.format, c.width, c.height), nullptr) << c.format << " " << c.width << "x" << c.height;
    EXPECT_EQ(ZBPicture::createEmpty(0), nullptr);
    EXPECT_EQ(ZBPicture::createEmpty(8), nullptr);
}

TEST(Picture, CreatorsByClass)
{
    struct Case {
        // The four creators fix the format and take just width and height, so one table of
        // function pointers covers them.
        ZBPicture* (*create)(int32_t, int32_t);
        int32_t format;
    } cases[] = {
        {ZBPicture::createGray, kZBPictureGray},
        {ZBPicture::createRGB, kZBPictureRGB},
        {ZBPicture::createGrayAlpha, kZBPictureGrayAlpha},
        {ZBPicture::createRGBA, kZBPictureRGBA},
    };
    for (Case const& c : cases) {
        PicturePtr p(c.create(3, 2));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->format, c.format);
        EXPECT_TRUE(p->isValid());
        EXPECT_EQ(c.create(0, 2), nullptr);
    }
}

// Sizes are computed in 64 bits: a stride or block past 2^31 - 1 is refused
// before anything is allocated, including products that would wrap in 32
// bits to a small positive size.
TEST(Picture, SizesBeyondTheBlockLimitAreRefused)
{
    int32_t stride = 0;
    EXPECT_TRUE(zbPictureStride(kZBPictureRGBA, 0x1FFFFFFF, &stride));
    // 0x1FFFFFFF pixels of 4 bytes give 0x7FFFFFFC, the largest multiple of 4 that fits a signed
    // 32-bit stride. One pixel more gives exactly 2^31 and is refused.
    EXPECT_EQ(stride, 0x7FFFFFFC);
    EXPECT_FALSE(zbPictureStride(kZBPictureRGBA, 0x20000000, &stride));
    // Three bytes times 0x2AAAAAAB is 2^31 + 1, so this is the smallest RGB width whose row alone
    // passes the limit, before any rounding.
    EXPECT_FALSE(zbPictureStride(kZBPictureRGB, 0x2AAAAAAB, &stride));

    HookGuard guard;
    zbx_malloc_hook = recordingMalloc;
    // The counter is a global that outlives a test, so it starts from 0 here, before the first
    // size is tried.
    g_largest = 0;
    struct Case {
        int32_t format, width, height;
    } cases[] = {
        {kZBPictureGray, 65536, 65537},   // 2^32 + 65536: wraps to 64 KB in 32 bits
        {kZBPictureRGBA, 0x20000000, 1}, // the stride alone passes the limit
        {kZBPictureRGB, 46341, 46341},    // wraps negative in 32 bits
        {kZBPictureGray, 65536, 32768},   // exactly 2^31
    };
    for (Case const& c : cases) {
        EXPECT_EQ(ZBPicture::create(c.format, c.width, c.height), nullptr) << c.width << "x" << c.height;
        PicturePtr empty(ZBPicture::createEmpty(c.format));
        // A refused setSize still records the width and height asked for, but leaves no store.
        // Validity therefore cannot be judged from the size alone.
        EXPECT_FALSE(empty->setSize(c.width, c.height));
        EXPECT_FALSE(empty->isValid());
        EXPECT_EQ(empty->bits(), nullptr);
        EXPECT_EQ(empty->width, c.width);
        EXPECT_EQ(empty->height, c.height);
    }
    // The bound leaves room for the small picture objects made in the loop, yet lies below the 64
    // KB that the first case would request if its size wrapped.
    EXPECT_LT(g_largest, size_t(4096)) << "no block was requested for a refused size";
}

TEST(Picture, NoMemoryGivesNull)
{
    // Even the first allocation fails, so the object itself cannot be made; that is why
    // createEmpty, which needs no pixel block, gives null too.
    ZBAllocFailure failure(0);
    EXPECT_EQ(ZBPicture::create(kZBPictureRGB, 4, 4), nullptr);
    EXPECT_EQ(ZBPicture::createRGBA(4, 4), nullptr);
    EXPECT_EQ(ZBPicture::createEmpty(kZBPictureRGB), nullptr);
}

TEST(Picture, NoMemoryForTheBlockLeavesNoStore)
{
    // The object comes, the block does not.
    PicturePtr p(ZBPicture::createEmpty(kZBPictureRGB));
    // The failure must start after createEmpty, or there would be no object to call setSize on.
    ZBAllocFailure failure(0);
    EXPECT_FALSE(p->setSize(4, 4));
    EXPECT_EQ(p->bits(), nullptr);
    EXPECT_FALSE(p->isValid());
    EXPECT_EQ(p->width, 4);
    // The stride, 4 x 3 = 12, is worked out before the block is requested and stays set after the
    // failure.
    EXPECT_EQ(p->stride, 12);
}

TEST(Picture, NewIndexedPicture)
{
    PicturePtr p(ZBPicture::create(kZBPictureIndexed, 2, 2));
    ZBPictureIndexed* indexed = p->asIndexed();
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->paletteFormat, kZBPaletteRGB);
    // A new palette counts one entry, the smallest valid count, but the 256 slots are already
    // filled with opaque entries. Raising the count later therefore exposes no uninitialised
    // colours.
    EXPECT_EQ(indexed->paletteCount, 1);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(indexed->palette[k][0], 0);
        EXPECT_EQ(indexed->palette[k][3], 255);
    }
    // The text is built from the count as it is, without a singular form.
    EXPECT_EQ(textOf(p->formatName()), L"1 colors");
    PicturePtr rgb(ZBPicture::create(kZBPictureRGB, 1, 1));
    // asIndexed doubles as the type test: it gives null for other formats, so callers must check
    // it before touching the palette.
    EXPECT_EQ(rgb->asIndexed(), nullptr);
}

TEST(Picture, IndexedValidity)
{
    struct Case {
        // The count must lie between 1 and 256, and both edges are tried with their outer
        // neighbours 0 and 257. For the palette format, 5 is accepted and 6 is refused.
        int32_t count, paletteFormat;
        bool valid;
    } cases[] = {
        {1, 1, true}, {256, 2, true}, {0, 1, false}, {257, 1, false}, {-1, 1, false}, {3, 6, false}, {3, 5, true},
    };
    PicturePtr p(ZBPicture::create(kZBPictureIndexed, 2, 2));
    for (Case const& c : cases) {
        // One picture serves for all cases, which works because both fields are set anew each time
        // and isValid reads them at the moment of the call.
        p->asIndexed()->paletteCount = c.count;
        p->asIndexed()->paletteFormat = c.paletteFormat;
        EXPECT_EQ(p->isValid(), c.valid) << c.count << " " << c.paletteFormat;
    }
}

TEST(Picture, ValidityNeedsSizeAndStore)
{
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_FALSE(empty->isValid());
    EXPECT_TRUE(empty->setSize(2, 2));
    EXPECT_TRUE(empty->isValid());
}

TEST(Picture, HasAlpha)
{
    struct Case {
        // For an Indexed picture the palette format decides: 2, 3 and 5 carry alpha, 1 and 4 do
        // not. The 0 in the other rows is a filler that is never stored.
        int32_t format, paletteFormat;
        bool alpha;
    } cases[] = {
        {kZBPictureRGB, 0, false},      {kZBPictureRGBA, 0, true},     {kZBPictureAlpha, 0, true},
        {kZBPictureGray, 0, false},     {kZBPictureGrayAlpha, 0, true}, {kZBPictureRGBA5551, 0, true},
        {kZBPictureIndexed, 1, false},  {kZBPictureIndexed, 2, true},  {kZBPictureIndexed, 3, true},
        {kZBPictureIndexed, 4, false},  {kZBPictureIndexed, 5, true},
    };
    for (Case const& c : cases) {
        // An empty picture is enough, as the answer depends on the formats and not on pixels.
        PicturePtr p(ZBPicture::createEmpty(c.format));
        if (p->asIndexed())
            p->asIndexed()->paletteFormat = c.paletteFormat;
        EXPECT_EQ(p->hasAlpha(), c.alpha) << c.format << " " << c.paletteFormat;
    }
}

// ---------------------------------------------------------------------------
// Sizing and stores
// ---------------------------------------------------------------------------

TEST(Picture, SetSizeKeepsTheStoreForTheSameSize)
{
    PicturePtr p(patterned(kZBPictureRGB, 3, 2));
    unsigned char* before = p->bits();
    ByteVec pixels = pixelBytes(*p);
    // Asking for the current size is a shortcut that keeps the block and its contents, so setSize
    // cannot be relied on to clear a picture.
    EXPECT_TRUE(p->setSize(3, 2));
    EXPECT_EQ(p->bits(), before);
    EXPECT_EQ(pixelBytes(*p), pixels);
    EXPECT_TRUE(p->setSize(4, 2));
    // The stride does not reveal the change of width: 3 RGB pixels take 9 bytes, padded to 12, and
    // 4 pixels take 12 exactly.
    EXPECT_EQ(p->stride, 12);
    EXPECT_TRUE(p->isValid());
    // allocPixels has no shortcut: always a new store.
    ZBPictureDataStd* store = p->data.get();
    EXPECT_TRUE(p->allocPixels(4, 2));
    EXPECT_NE(p->data.get(), store);
}

TEST(Picture, AttachPixels)
{
    PicturePtr p(ZBPicture::createEmpty(kZBPictureGray));
    EXPECT_FALSE(p->attachPixels(3, 2, nullptr));
    // The block comes from the allocation hook, because the picture takes it over on success and
    // the test does not free it. Eight bytes are two rows at the stride of 4 that a Gray width of
    // 3 gets.
    unsigned char* block = static_cast<unsigned char*>(zbx_malloc_hook(8));
    memset(block, 7, 8);
    ASSERT_TRUE(p->attachPixels(3, 2, block));
    EXPECT_EQ(p->bits(), block);
    EXPECT_EQ(p->stride, 4);
    EXPECT_TRUE(p->isValid());
    // A size beyond the limit is refused and the block stays the caller's.
    unsigned char* other = static_cast<unsigned char*>(zbx_malloc_hook(8));
    // A refusal leaves the picture with its earlier block and does not take ownership of the new
    // one, so the test has to free other itself.
    EXPECT_FALSE(p->attachPixels(65536, 65537, other));
    EXPECT_EQ(p->bits(), block);
    zbx_free_hook(other);
}

TEST(Picture, SharedStoreOutlivesOnePicture)
{
    PicturePtr owner(patterned(kZBPictureGray, 4, 2));
    ZBPictureDataStd* store = owner->data.get();
    EXPECT_EQ(store->refCount(), 1);
    PicturePtr shared(ZBPicture::createWithStore(kZBPictureGray, 4, 2, 4, store));
    ASSERT_TRUE(shared);
    // The new picture adds its own reference to the store. The raw store pointer used below stays
    // usable only while at least one picture holds it.
    EXPECT_EQ(store->refCount(), 2);
    ByteVec pixels = pixelBytes(*owner);
    owner.reset();
    EXPECT_EQ(store->refCount(), 1);
    EXPECT_EQ(pixelBytes(*shared), pixels);

    // An invalid result gives its reference back.
    EXPECT_EQ(ZBPicture::createWithStore(kZBPictureGray, 0, 2, 4, store), nullptr);
    EXPECT_EQ(ZBPicture::createWithStore(kZBPictureGray, 4, 2, 4, nullptr), nullptr);
    EXPECT_EQ(ZBPicture::createWithStore(9, 4, 2, 4, store), nullptr);
    // So does one whose block would pass the limit.
    EXPECT_EQ(ZBPicture::createWithStore(kZBPictureGray, 65536, 65537, 65536, store), nullptr);
    // The count is back at 1 after the refusals: a leaked reference would leave it higher, and one
    // released too often would have destroyed the store that shared still reads.
    EXPECT_EQ(store->refCount(), 1);
    // Given values are taken as they are.
    PicturePtr wide(ZBPicture::createWithStore(kZBPictureGray, 3, 1, 8, store));
    ASSERT_TRUE(wide);
    // A computed stride for 3 Gray pixels would be 4; the given 8 is kept. One row of 8 bytes just
    // fits the store, which was made for two rows of 4.
    EXPECT_EQ(wide->stride, 8);
}

TEST(Picture, StoreRealloc)
{
    ZBPictureDataStd* store = new ZBPictureDataStd(static_cast<unsigned char*>(zbx_malloc_hook(4)));
    // The reference holds the store for the rest of the test, so no explicit delete is needed.
    ZBRef<ZBPictureDataStd> hold(store);
    EXPECT_FALSE(store->isStd());
    EXPECT_TRUE(store->realloc(64));
    // Writing the full 64 bytes proves that the block really grew from its first 4, at least under
    // a memory checker.
    memset(store->bytes, 1, 64);
    unsigned char* kept = store->bytes;
    {
        HookGuard guard;
        zbx_realloc_hook = zbFailingRealloc;
        // A failed realloc reports false and leaves the old block in place, so the bytes pointer
        // must not be replaced before the result is known.
        EXPECT_FALSE(store->realloc(128));
    }
    EXPECT_EQ(store->bytes, kept);
}

TEST(Picture, MakeEven)
{
    PicturePtr p(patterned(kZBPictureRGB, 5, 3));
    // The first four pixels of each row are saved before the call, because dropping the fifth
    // column moves rows within the block: the stride falls from 16 to 12, so row 1 goes from byte
    // 16 to 12 and row 2 from 32 to 24.
    ByteVec rows[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            ByteVec px = pixelAt(*p, i, j);
            rows[i].insert(rows[i].end(), px.begin(), px.end());
        }
    p->makeWidthEven();
    EXPECT_EQ(p->width, 4);
    EXPECT_EQ(p->stride, 12);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ByteVec(p->row(i), p->row(i) + 12), rows[i]) << "row " << i << " moved to the new stride";
    p->makeHeightEven();
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(ByteVec(p->row(1), p->row(1) + 12), rows[1]);
    // Both sizes are even by now, so repeating the calls must change nothing.
    p->makeWidthEven();
    p->makeHeightEven();
    EXPECT_EQ(p->width, 4);
    EXPECT_EQ(p->height, 2);
}

// ---------------------------------------------------------------------------
// Comparison, copies, flipping
// ---------------------------------------------------------------------------

TEST(Picture, IsEqualIgnoresPaddingAndNames)
{
    PicturePtr a(patterned(kZBPictureRGB, 3, 2));
    PicturePtr b(patterned(kZBPictureRGB, 3, 2));
    // A row of 3 RGB pixels uses bytes 0 to 8 of its 12, so byte 10 belongs to no pixel.
    b->row(0)[10] = 0x11; // padding
    b->name = L"other";
    b->storedName = L"kept";
    b->sourceKind = 5;
    b->userValue = 99;
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_TRUE(a->isEqual(a.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
    // Byte 8 of row 1 is the last byte that does belong to a pixel, so this checks that the
    // comparison reaches the very end.
    b->row(1)[8] ^= 1;
    EXPECT_FALSE(a->isEqual(b.get()));

    PicturePtr c(patterned(kZBPictureRGB, 3, 1));
    EXPECT_FALSE(a->isEqual(c.get()));
    PicturePtr d(patterned(kZBPictureRGBA, 3, 2));
    EXPECT_FALSE(a->isEqual(d.get()));
}

TEST(Picture, IsEqualComparesThePaletteInUse)
{
    PicturePtr a(patterned(kZBPictureIndexed, 3, 2, 4));
    PicturePtr b(patterned(kZBPictureIndexed, 3, 2, 4));
    // Four entries are in use, 0 to 3, so a change to entry 10 cannot affect how the picture looks
    // and is ignored.
    b->asIndexed()->palette[10][0] ^= 0xFF; // beyond the count
    EXPECT_TRUE(a->isEqual(b.get()));
    b->asIndexed()->paletteCount = 5;
    EXPECT_FALSE(a->isEqual(b.get()));
    // The count is put back first, so that the next difference comes from the entry alone. Entry 3
    // is the last one in use, and its fourth byte is compared as well.
    b->asIndexed()->paletteCount = 4;
    b->asIndexed()->palette[3][3] ^= 1;
    EXPECT_FALSE(a->isEqual(b.get()));
}

TEST(Picture, Clone)
{
    PicturePtr p(patterned(kZBPictureIndexed, 5, 3, 7));
    p->name = L"named";
    p->storedName = L"stored";
    p->sourceKind = 3;
    p->userValue = 42;
    p->asIndexed()->paletteFormat = kZBPaletteGrayAlpha;
    PicturePtr copy(p->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(p.get()));
    // Five Indexed pixels take a stride of 8, so the comparison covers 3 x 8 = 24 bytes. isEqual
    // would not notice a difference in the 3 padding bytes of a row.
    EXPECT_EQ(memcmp(copy->bits(), p->bits(), size_t(p->stride) * p->height), 0) << "padding copied too";
    EXPECT_TRUE(copy->name.isEmpty());
    EXPECT_TRUE(copy->storedName.isEmpty());
    EXPECT_EQ(copy->userValue, 0u);
    // Of the descriptive fields set above, the source kind is carried over, while both names and
    // the user value start afresh in the copy.
    EXPECT_EQ(copy->sourceKind, 3);
    EXPECT_EQ(memcmp(copy->asIndexed()->palette, p->asIndexed()->palette, 1024), 0);
    EXPECT_EQ(copy->asIndexed()->paletteFormat, kZBPaletteGrayAlpha);

    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_EQ(empty->clone(), nullptr);
}

TEST(Picture, FlipVertical)
{
    PicturePtr p(patterned(kZBPictureGray, 5, 3));
    // Eight bytes are a full stride, 5 pixels and 3 of padding, so the check expects whole rows to
    // change places. With three rows the middle one stays where it is.
    ByteVec r0(p->row(0), p->row(0) + 8), r1(p->row(1), p->row(1) + 8), r2(p->row(2), p->row(2) + 8);
    EXPECT_TRUE(p->flipVertical());
    EXPECT_EQ(ByteVec(p->row(0), p->row(0) + 8), r2);
    EXPECT_EQ(ByteVec(p->row(1), p->row(1) + 8), r1);
    EXPECT_EQ(ByteVec(p->row(2), p->row(2) + 8), r0);

    PicturePtr one(patterned(kZBPictureGray, 5, 1));
    ByteVec only(one->row(0), one->row(0) + 8);
    EXPECT_TRUE(one->flipVertical());
    EXPECT_EQ(ByteVec(one->row(0), one->row(0) + 8), only);

    PicturePtr empty(ZBPicture::createEmpty(kZBPictureGray));
    EXPECT_FALSE(empty->flipVertical());
    // Flipping needs temporary memory and answers false without it. The failure lasts to the end
    // of the scope, so this comes last.
    ZBAllocFailure failure(0);
    EXPECT_FALSE(p->flipVertical());
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

TEST(Picture, FormatNamesAndSizeTexts)
{
    struct Case {
        int32_t format;
        wchar_t const* name;
    } cases[] = {
        {kZBPictureRGB, L"RGB"},          {kZBPictureRGBA, L"RGBA"},           {kZBPictureAlpha, L"Alpha"},
        {kZBPictureGray, L"Grayscale"},   {kZBPictureGrayAlpha, L"Gray+Alpha"}, {kZBPictureIndexed, L"12 colors"},
        {kZBPictureRGBA5551, L"RGBA-5551"},
    };
    for (Case const& c : cases) {
        PicturePtr p(ZBPicture::create(c.format, 7, 3));
        // The name of an Indexed picture contains its palette count, so the count must be set
        // before the text is requested.
        if (p->asIndexed())
            p->asIndexed()->paletteCount = 12;
        EXPECT_EQ(textOf(p->formatName()), c.name);
        EXPECT_EQ(textOf(p->sizeText()), std::wstring(L"7x3 ") + c.name);
    }
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_EQ(textOf(empty->sizeText()), L"");
}

TEST(Picture, Describe)
{
    EXPECT_EQ(textOf(ZBPicture::describe(nullptr, 0)), L"<nil>");
    // A null picture gives the same text whatever the second argument is.
    EXPECT_EQ(textOf(ZBPicture::describe(nullptr, 3)), L"<nil>");

    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    empty->name = L"logo";
    wchar_t expected[128];
    // The text contains the object's address, which differs from run to run, so the expected
    // string is formatted here from the same pointer.
    swprintf(expected, 128, L"Picture( $%lx, valid=0, 'logo' )", reinterpret_cast<unsigned long>(empty.get()));
    EXPECT_EQ(textOf(ZBPicture::describe(empty.get(), 0)), expected);

    PicturePtr p(ZBPicture::create(kZBPictureGrayAlpha, 4, 2));
    p->name = L"mask";
    // The value 1 selects the long form with format code, size and data address; 0 and -2 both
    // give the short form with the validity flag. The 5 is the code of GrayAlpha.
    swprintf(expected, 128, L"Picture: $%lx fmt=5 4x2 data=$%lx 'mask'", reinterpret_cast<unsigned long>(p.get()),
             reinterpret_cast<unsigned long>(p->bits()));
    EXPECT_EQ(textOf(ZBPicture::describe(p.get(), 1)), expected);
    swprintf(expected, 128, L"Picture( $%lx, valid=1, 'mask' )", reinterpret_cast<unsigned long>(p.get()));
    EXPECT_EQ(textOf(ZBPicture::describe(p.get(), -2)), expected);
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

TEST(Picture, SetPaletteRGB)
{
    PicturePtr p(ZBPicture::create(kZBPictureIndexed, 1, 1));
    ZBPictureIndexed* indexed = p->asIndexed();
    // The source holds 300 colours, more than a palette can take, so that the limit of 256 is
    // exercised without reading past the vector.
    std::vector<unsigned char> rgb(300 * 3);
    for (size_t k = 0; k < rgb.size(); ++k)
        rgb[k] = static_cast<unsigned char>(k);
    // A format that setPaletteRGB would not choose is stored first, so that a call which should do
    // nothing is caught if it sets the format.
    indexed->paletteFormat = kZBPaletteAlpha;
    p->setPaletteRGB(0, rgb.data());
    EXPECT_EQ(indexed->paletteFormat, kZBPaletteAlpha) << "a count of 0 changes nothing";
    p->setPaletteRGB(3, nullptr);
    EXPECT_EQ(indexed->paletteCount, 1);

    p->setPaletteRGB(300, rgb.data());
    EXPECT_EQ(indexed->paletteFormat, kZBPaletteRGB);
    EXPECT_EQ(indexed->paletteCount, 256);
    // Entry 255 starts at byte 255 x 3 = 765 of the source, stored there as 765 - 512 = 253. The
    // source has no alpha, so each entry written gets 255.
    EXPECT_EQ(indexed->palette[255][0], static_cast<unsigned char>(765));
    EXPECT_EQ(indexed->palette[255][3], 255);

    indexed->palette[5][3] = 9;
    // The data starts at byte 30, so entry 1 begins at byte 33. Entry 5 is marked beforehand to
    // show that a shorter palette overwrites just its own two entries.
    p->setPaletteRGB(2, rgb.data() + 30);
    EXPECT_EQ(indexed->paletteCount, 2);
    EXPECT_EQ(indexed->palette[1][0], 33);
    EXPECT_EQ(indexed->palette[5][3], 9) << "entries beyond the count stay";
}

TEST(Picture, SetPaletteRGBAAndCopy)
{
    PicturePtr p(ZBPicture::create(kZBPictureIndexed, 1, 1));
    unsigned char rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    p->setPaletteRGBA(2, rgba);
    EXPECT_EQ(p->asIndexed()->paletteFormat, kZBPaletteRGBA);
    EXPECT_EQ(p->asIndexed()->paletteCount, 2);
    // RGBA entries have the layout of the palette itself, so the 8 source bytes appear there
    // unchanged, alpha included.
    EXPECT_EQ(memcmp(p->asIndexed()->palette, rgba, 8), 0);

    PicturePtr q(ZBPicture::create(kZBPictureIndexed, 1, 1));
    q->copyPalette(p.get());
    EXPECT_EQ(q->asIndexed()->paletteCount, 2);
    // copyPalette carries over the full 256 entries and not just the 2 in use.
    EXPECT_EQ(memcmp(q->asIndexed()->palette, p->asIndexed()->palette, 1024), 0);
    // A null source is ignored, and the palette copied before stays.
    q->copyPalette(nullptr);
    EXPECT_EQ(q->asIndexed()->paletteCount, 2);

    // The palette operations leave pictures without a palette alone.
    PicturePtr rgb(patterned(kZBPictureRGB, 1, 1));
    rgb->setPaletteRGBA(2, rgba);
    rgb->copyPalette(p.get());
    EXPECT_TRUE(rgb->isValid());
}
