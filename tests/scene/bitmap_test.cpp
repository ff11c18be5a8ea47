/*
 * Checks how pictures are held in a table, encoded into tag bodies and shown through a bitmap
 * character. The table takes over a picture passed to addPicture, keeps one reference on its entry
 * and returns the entry without another, so a test that needs the entry after the table is gone
 * adds its own. Slot 0 stays null, so indices start at 1. An entry's tagCode and body are filled
 * together by an encoding and emptied together by releaseData.
 */
#include "scene/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "io/memory_streams.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"

namespace {

// Two calls with the same arguments give separate objects with equal pixels, which is what the
// sharing tests need. The result belongs to the caller until a table or an entry takes it.
ZBPicture* rgbOf(unsigned char r, int width = 4, int height = 3)
{
    return filled(kZBPictureRGB, width, height, {r, 20, 30});
}

TEST(PictureTable, StartsWithTheReservedSlotOnly)
{
    FGPictureTable table;
    EXPECT_EQ(table.slots.count, 1);
    // With the reserved slot counted, seven pictures fit before the array has to grow.
    EXPECT_EQ(table.slots.capacity, 8);
    EXPECT_EQ(table.slots.data[0], nullptr);
    EXPECT_EQ(table.pictureCount, 0);
    EXPECT_EQ(table.getPicture(0), nullptr);
    EXPECT_EQ(table.getPicture(1), nullptr);
}

TEST(PictureTable, EqualPixelsAreHeldOnce)
{
    FGPictureTable table;
    ZBPicture* first = rgbOf(10);
    FGPicture* entry = table.addPicture(first);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->index, 1);
    EXPECT_EQ(entry->picture, first);
    EXPECT_EQ(entry->refCount(), 1);
    EXPECT_EQ(table.pictureCount, 1);

    // Equal pixels: the second picture is deleted (a leak would show in the
    // sanitized run), the entry returned without a reference for the caller.
    EXPECT_EQ(table.addPicture(rgbOf(10)), entry);
    EXPECT_EQ(entry->picture, first);
    EXPECT_EQ(entry->refCount(), 1);
    // The same object again is not deleted.
    EXPECT_EQ(table.addPicture(first), entry);
    // Reads through the old pointer after the second add, so a deleted picture would show as a use
    // after free in a sanitized run.
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(table.pictureCount, 1);

    FGPicture* other = table.addPicture(rgbOf(11));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->index, 2);
    EXPECT_EQ(table.pictureCount, 2);
    EXPECT_EQ(table.getPicture(2), other);
    // A different size or format is a different picture.
    EXPECT_EQ(table.addPicture(rgbOf(10, 3, 4))->index, 3);
    // The colours and the size are those of the first picture; the format differs, and that is
    // enough for a new entry.
    EXPECT_EQ(table.addPicture(filled(kZBPictureRGBA, 4, 3, {10, 20, 30, 255}))->index, 4);
    EXPECT_EQ(table.addPicture(nullptr), nullptr);
    EXPECT_EQ(table.pictureCount, 4);
}

TEST(PictureTable, APictureThatCannotBeHeldIsDeleted)
{
    // Neither the entry nor a larger array: the picture must not leak.
    FGPictureTable table;
    // Seven pictures and the reserved slot fill all 8 places, so the next add needs a new entry
    // and a larger array as well.
    for (unsigned char n = 1; n <= 7; ++n)
        table.addPicture(rgbOf(n));
    ASSERT_EQ(table.slots.capacity, 8);
    // With 0 allocations allowed the entry cannot be made; with 1 the entry is made but the array
    // cannot grow.
    for (int allowed : {0, 1}) {
        // Built before the failure starts, so that its own allocations are neither refused nor
        // counted.
        ZBPicture* picture = rgbOf(99);
        ZBAllocFailure failing(allowed);
        EXPECT_EQ(table.addPicture(picture), nullptr) << allowed;
    }
    EXPECT_EQ(table.pictureCount, 7);
    EXPECT_EQ(table.slots.count, 8);
}

TEST(PictureTable, RemovedSlotsAreReused)
{
    FGPictureTable table;
    table.addPicture(rgbOf(1));
    table.addPicture(rgbOf(2));
    EXPECT_TRUE(table.removePicture(1));
    EXPECT_EQ(table.pictureCount, 1);
    EXPECT_EQ(table.slots.data[1], nullptr);
    // The slot is set to null and the array is not closed up, since moving the second picture down
    // would change its index 2.
    EXPECT_EQ(table.slots.count, 3);
    // The free slot 1 is taken before the array is extended to index 3.
    EXPECT_EQ(table.addPicture(rgbOf(3))->index, 1);
    EXPECT_EQ(table.pictureCount, 2);
}

TEST(PictureTable, RemovingNothingChangesNothing)
{
    FGPictureTable table;
    table.addPicture(rgbOf(1));
    table.addPicture(rgbOf(2));
    EXPECT_TRUE(table.removePicture(1));
    // In turn the reserved slot, the slot just emptied, the index equal to the slot count, one far
    // outside and a negative one.
    const int indices[] = {0, 1, 3, 99, -1};
    for (int index : indices) {
        EXPECT_FALSE(table.removePicture(index)) << index;
        EXPECT_EQ(table.pictureCount, 1) << index;
    }
    EXPECT_NE(table.getPicture(2), nullptr);
}

TEST(PictureTable, ClearLeavesTheReservedSlot)
{
    FGPictureTable table;
    table.addPicture(rgbOf(1));
    table.addPicture(rgbOf(2));
    table.clear();
    EXPECT_EQ(table.slots.count, 1);
    EXPECT_EQ(table.slots.data[0], nullptr);
    EXPECT_EQ(table.pictureCount, 0);
    // Numbering starts again: the same pixels had index 2 before the clear.
    EXPECT_EQ(table.addPicture(rgbOf(2))->index, 1);
}

TEST(PictureTable, AnEntryOutlivesTheTableWhileReferenced)
{
    FGPicture* entry;
    {
        FGPictureTable table;
        entry = table.addPicture(rgbOf(1));
        // Raises the count to 2. Without it the table's end would drop the last reference and
        // delete the entry that is read below.
        entry->addRef();
    }
    EXPECT_EQ(entry->refCount(), 1);
    EXPECT_EQ(entry->picture->width, 4);
    entry->unref();
}

TEST(Picture, EncodesOnceUntilReleased)
{
    FGPicture* entry = new FGPicture(1, rgbOf(9, 8, 8));
    entry->addRef();
    EXPECT_EQ(entry->useJPEG, 1);
    EXPECT_EQ(entry->quality, 75);
    EXPECT_EQ(entry->bitmapIndex, 0);
    EXPECT_EQ(entry->tagCode, 0);
    EXPECT_EQ(entry->body, nullptr);

    ASSERT_TRUE(entry->encode());
    EXPECT_EQ(entry->tagCode, kFGTagDefineBitsJPEG2);
    ZBOutMemStream* body = entry->body;
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->size, 2);
    // A body is already there, so the call succeeds without encoding again, and the JPEG body and
    // tag code stay although lossless was asked for.
    EXPECT_TRUE(entry->encodeLossless());
    EXPECT_EQ(entry->body, body);
    EXPECT_EQ(entry->tagCode, kFGTagDefineBitsJPEG2);

    // Another encoding can take place once the old body is released.
    entry->releaseData();
    EXPECT_EQ(entry->body, nullptr);
    EXPECT_EQ(entry->tagCode, 0);
    ASSERT_TRUE(entry->encodeLossless());
    EXPECT_EQ(entry->tagCode, kFGTagDefineBitsLossless);
    entry->releaseData();
    // This field steers encode() alone: encodeJPEG() further down still makes a JPEG while it is
    // 0.
    entry->useJPEG = 0;
    ASSERT_TRUE(entry->encode());
    EXPECT_EQ(entry->tagCode, kFGTagDefineBitsLossless);
    entry->releaseData();
    ASSERT_TRUE(entry->encodeJPEG());
    EXPECT_EQ(entry->tagCode, kFGTagDefineBitsJPEG2);
    entry->unref();
}

TEST(Picture, AFailedEncodingLeavesNoBodyAndNoTagCode)
{
    struct Case {
        char const* name;
        ZBPicture* picture;
        bool jpeg;
    };
    // A 16-bit field ends at 65535, so 65536 is the first size refused for it. The width 65501
    // would fit that field, yet encode() fails for it below too: there is no falling back from
    // JPEG to lossless.
    const Case cases[] = {
        {"no pixels", ZBPicture::createEmpty(kZBPictureRGB), true},
        {"no pixels, lossless", ZBPicture::createEmpty(kZBPictureRGB), false},
        // Wider than JPEG allows, or than the lossless 16-bit width field.
        {"too wide for JPEG", ZBPicture::create(kZBPictureGray, 65501, 1), true},
        {"too wide for the width field", ZBPicture::create(kZBPictureGray, 65536, 1), false},
        {"too tall for the height field", ZBPicture::create(kZBPictureGray, 1, 65536), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.picture, nullptr);
        // The empty pictures have no pixels to clear.
        if (c.picture->isValid())
            memset(c.picture->bits(), 0, size_t(c.picture->stride) * size_t(c.picture->height));
        // The entry takes the picture over, so a row of the table serves for one round.
        FGPicture* entry = new FGPicture(1, c.picture);
        entry->addRef();
        EXPECT_FALSE(c.jpeg ? entry->encodeJPEG() : entry->encodeLossless());
        EXPECT_EQ(entry->tagCode, 0);
        EXPECT_EQ(entry->body, nullptr);
        // And it stays refused.
        EXPECT_FALSE(entry->encode());
        entry->unref();
    }
}

TEST(Bitmap, IsAUsedCharacterOfKindThree)
{
    // The argument is the index of a picture in a table, not the character's id, which starts at
    // 0. No table is needed for the bitmap to count as not empty.
    FGBitmap bitmap(7);
    EXPECT_EQ(bitmap.kind, FGChar::kBitmap);
    EXPECT_EQ(bitmap.pictureIndex, 7);
    EXPECT_EQ(bitmap.id, 0);
    EXPECT_TRUE(bitmap.used);
    EXPECT_TRUE(bitmap.name.isEmpty());
    EXPECT_FALSE(bitmap.empty());
}

} // namespace
