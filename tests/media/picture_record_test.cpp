#include "media/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/decode_budget.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "media/picture_fixtures.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"

namespace {

ByteVec recordOf(ZBPicture const& picture)
{
    ZBOutMemStream out;
    picture.write(out);
    EXPECT_TRUE(out.isOK());
    return bytesOf(out.data, out.size);
}

// The masked name record as the string records write it.
ByteVec maskedName(wchar_t const* name)
{
    ZBOutMemStream out;
    zbWriteStringWMasked(out, ZBStringW(name));
    return bytesOf(out.data, out.size);
}

size_t g_largest = 0;
void* recordingMalloc(size_t size)
{
    if (size > g_largest)
        g_largest = size;
    return size > (64u << 20) ? nullptr : malloc(size);
}

} // namespace

TEST(PictureRecord, RgbLayout)
{
    PicturePtr p(ZBPicture::create(kZBPictureRGB, 2, 1));
    unsigned char row[8] = {1, 2, 3, 4, 5, 6, 0xE1, 0xE2};
    memcpy(p->row(0), row, 8);
    p->name = L"not stored";
    p->storedName = L"Pic";
    p->sourceKind = 5;
    p->userValue = 0x1122334455667788ULL;
    Bytes expected;
    expected.le32(1).le32(kZBPictureRGB).le32(2).le32(1);
    expected.raw(ByteVec(row, row + 8)); // padding included
    expected.raw(maskedName(L"Pic"));
    expected.le32(5).le32(0x55667788);
    EXPECT_EQ(recordOf(*p), expected.data);
}

TEST(PictureRecord, IndexedLayoutAndRoundTrip)
{
    PicturePtr p(patterned(kZBPictureIndexed, 3, 2, 3));
    ZBPictureIndexed* indexed = p->asIndexed();
    indexed->paletteFormat = kZBPaletteGrayAlpha;
    ByteVec record = recordOf(*p);
    // 16 header bytes, 2 rows of stride 4, then palette format, count and 3
    // entries, then an empty name (4 bytes) and 8 bytes.
    ASSERT_EQ(record.size(), 16u + 8 + 8 + 12 + 4 + 8);
    EXPECT_EQ(zbGetLE32(&record[24]), uint32_t(kZBPaletteGrayAlpha));
    EXPECT_EQ(zbGetLE32(&record[28]), 3u);
    EXPECT_EQ(ByteVec(record.begin() + 32, record.begin() + 44), ByteVec(&indexed->palette[0][0], &indexed->palette[0][0] + 12));

    ZBInMemStream in(record.data(), static_cast<int>(record.size()));
    PicturePtr back(ZBPicture::read(in));
    ASSERT_TRUE(back);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.tell(), static_cast<int>(record.size()));
    EXPECT_TRUE(back->isEqual(p.get()));
    EXPECT_EQ(back->asIndexed()->paletteFormat, kZBPaletteGrayAlpha);
    EXPECT_EQ(back->asIndexed()->paletteCount, 3);
    EXPECT_EQ(back->asIndexed()->palette[3][0], 0);
    EXPECT_EQ(back->asIndexed()->palette[3][3], 255) << "entries beyond the count keep their initial values";
}

TEST(PictureRecord, EveryFormatRoundTrips)
{
    for (int32_t format = 1; format <= 7; ++format) {
        PicturePtr p(patterned(format, 5, 3, 200));
        p->name = L"dropped";
        p->storedName = L"kept name";
        p->sourceKind = 3;
        p->userValue = 0x0000000AFFFFFFFFULL;
        ByteVec record = recordOf(*p);
        ZBInMemStream in(record.data(), static_cast<int>(record.size()));
        PicturePtr back(ZBPicture::read(in));
        ASSERT_TRUE(back) << format;
        EXPECT_TRUE(in.isOK());
        EXPECT_TRUE(back->isEqual(p.get())) << format;
        EXPECT_EQ(memcmp(back->bits(), p->bits(), size_t(p->stride) * p->height), 0) << "stored as held, padding too";
        EXPECT_TRUE(back->name.isEmpty());
        EXPECT_EQ(zbText(back->storedName), L"kept name");
        EXPECT_EQ(back->sourceKind, 3);
        EXPECT_EQ(back->userValue, 0xFFFFFFFFULL) << "the low 32 bits only";
    }
}

TEST(PictureRecord, UnknownVersionIsMalformed)
{
    for (uint32_t version : {0u, 2u, 0xFFFFFFFFu}) {
        Bytes record;
        record.le32(version).le32(1).le32(1).le32(1).fill(4, 0).le32(0).le32(0).le32(0);
        ZBInMemStream in(record.ptr(), record.size());
        EXPECT_EQ(ZBPicture::read(in), nullptr) << version;
        EXPECT_EQ(in.getError(), kZBOSMalformed);
    }
    // An earlier error stays, and nothing is read.
    Bytes record;
    record.le32(1);
    ZBInMemStream in(record.ptr(), record.size());
    in.setError(kZBOSNoData);
    EXPECT_EQ(ZBPicture::read(in), nullptr);
    EXPECT_EQ(in.tell(), 0);
}

// A format or size no picture has is a malformed record; a picture that
// finds no memory says so, so that a load can tell the two apart.
TEST(PictureRecord, FailedCreationStopsAfterTheHeader)
{
    struct Case {
        int32_t format, width, height;
    } cases[] = {{9, 2, 2}, {0, 2, 2}, {kZBPictureRGB, 0, 2}, {kZBPictureRGB, 2, -1}};
    for (Case const& c : cases) {
        Bytes record;
        record.le32(1).le32(c.format).le32(c.width).le32(c.height).fill(64, 0);
        ZBInMemStream in(record.ptr(), record.size());
        EXPECT_EQ(ZBPicture::read(in), nullptr);
        EXPECT_EQ(in.tell(), 16);
        EXPECT_EQ(in.getError(), kZBOSMalformed);
    }
    Bytes record;
    record.le32(1).le32(kZBPictureRGB).le32(2).le32(2).fill(64, 0);
    ZBInMemStream in(record.ptr(), record.size());
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        EXPECT_EQ(ZBPicture::read(in), nullptr);
    }
    EXPECT_EQ(in.getError(), kZBOSNoMemory);
}

// Within a load's limits a picture of more pixels, or one whose block the
// budget cannot take, is refused before it is made; the budget keeps what
// it had. A stream that cannot tell its length (an inflating one) is
// bounded by the limits alone.
TEST(PictureRecord, LimitsComeBeforeThePicture)
{
    struct Case {
        int32_t width, height;
        int64_t maxPixels;
        uint64_t budget;
        ZBOSError status;
    } const cases[] = {
        {4, 4, 16, 64, kZBOSOk},
        {4, 4, 15, 64, kZBOSOverBudget},
        {4, 4, 16, 15, kZBOSOverBudget},
        {8000, 8000, int64_t(8000) * 8000, 1000, kZBOSOverBudget},
    };
    HookGuard guard;
    zbx_malloc_hook = recordingMalloc;
    for (Case const& c : cases) {
        Bytes record;
        record.le32(1).le32(kZBPictureGray).le32(uint32_t(c.width)).le32(uint32_t(c.height)).fill(16, 3);
        record.le32(0).le32(0).le32(0);
        ZBDecodeBudget budget(c.budget);
        ZBPicture::Limits limits = {c.maxPixels, &budget};
        TrickleInStream in(record.data);
        g_largest = 0;
        PicturePtr picture(ZBPicture::read(in, &limits));
        EXPECT_EQ(picture != nullptr, c.status == kZBOSOk) << c.width << " " << c.maxPixels << " " << c.budget;
        EXPECT_EQ(in.getError(), c.status);
        EXPECT_EQ(budget.remaining(), c.status == kZBOSOk ? c.budget - 16 : c.budget);
        EXPECT_LT(g_largest, size_t(4096));
    }
}

// Sizes are computed in 64 bits and checked against the bytes the stream
// holds before any block is requested.
TEST(PictureRecord, ClaimedSizesAreCheckedBeforeAllocating)
{
    HookGuard guard;
    zbx_malloc_hook = recordingMalloc;
    g_largest = 0;
    struct Case {
        int32_t format, width, height;
        ZBOSError status;
    } cases[] = {
        {kZBPictureGray, 65536, 65537, kZBOSMalformed},         // wraps to 64 KB in 32 bits
        {kZBPictureRGBA, 0x20000000, 1, kZBOSMalformed},         // no picture has such a stride
        {kZBPictureRGB, 4000, 4000, kZBOSMalformed},             // 48 MB claimed, 100 bytes held
        {kZBPictureIndexed, 0x7FFFFFFF, 0x7FFFFFFF, kZBOSMalformed},
    };
    for (Case const& c : cases) {
        Bytes record;
        record.le32(1).le32(c.format).le32(c.width).le32(c.height).fill(100, 7);
        ZBInMemStream in(record.ptr(), record.size());
        EXPECT_EQ(ZBPicture::read(in), nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(in.getError(), c.status);
    }
    EXPECT_LT(g_largest, size_t(4096));
}

// The expansions index a table by palette format and the palette holds 256
// entries: other values are no record of this system.
TEST(PictureRecord, PaletteOutOfRangeIsMalformed)
{
    struct Case {
        int32_t paletteFormat, paletteCount;
    } cases[] = {{1, 0}, {1, 257}, {1, -1}, {0, 2}, {6, 2}, {-3, 2}, {9, 2}};
    for (Case const& c : cases) {
        Bytes record;
        record.le32(1).le32(kZBPictureIndexed).le32(1).le32(1).fill(4, 0);
        record.le32(c.paletteFormat).le32(c.paletteCount).fill(2000, 1).le32(0).le32(0).le32(0);
        ZBInMemStream in(record.ptr(), record.size());
        EXPECT_EQ(ZBPicture::read(in), nullptr) << c.paletteFormat << " " << c.paletteCount;
        EXPECT_EQ(in.getError(), kZBOSMalformed);
    }
    Bytes full;
    full.le32(1).le32(kZBPictureIndexed).le32(1).le32(1).fill(4, 0);
    full.le32(5).le32(256).fill(1024, 9).le32(0).le32(0).le32(0);
    ZBInMemStream in(full.ptr(), full.size());
    PicturePtr p(ZBPicture::read(in));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->asIndexed()->paletteCount, 256);
    EXPECT_EQ(p->asIndexed()->palette[255][3], 9);
}

// A record cut short gives a picture and a failed stream; the caller tests
// the stream. A stream that cannot tell gets no size check.
TEST(PictureRecord, CutRecordFailsTheStream)
{
    PicturePtr p(patterned(kZBPictureRGBA, 4, 4));
    p->storedName = L"name";
    ByteVec record = recordOf(*p);
    for (size_t cut : {size_t(40), record.size() - 9, record.size() - 2}) {
        ByteVec part(record.begin(), record.begin() + cut);
        TrickleInStream in(part, 5);
        PicturePtr back(ZBPicture::read(in));
        EXPECT_TRUE(back) << cut;
        EXPECT_FALSE(in.isOK()) << cut;
    }
    // With the whole record a trickling stream reads it all.
    TrickleInStream whole(record, 5);
    PicturePtr back(ZBPicture::read(whole));
    ASSERT_TRUE(back);
    EXPECT_TRUE(whole.isOK());
    EXPECT_TRUE(back->isEqual(p.get()));
}

TEST(PictureRecord, WriterReportsThroughTheStream)
{
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    ZBOutMemStream out;
    empty->write(out);
    EXPECT_EQ(out.size, 0);
    EXPECT_EQ(out.getError(), kZBOSMalformed);

    PicturePtr p(patterned(kZBPictureRGB, 8, 8));
    CollectingOutStream refusing(20);
    refusing.setStatusOnFailure = true;
    p->write(refusing);
    EXPECT_FALSE(refusing.isOK());
}
