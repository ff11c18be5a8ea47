#include "chart/document/chart_area.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/legend.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title.h"
#include "io/memory_streams.h"
#include "io/zlib_streams.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

typedef std::vector<unsigned char> ByteVec;

// A w x h RGB picture whose pixels count up from seed.
ZBPicture* pattern(int w, int h, int seed)
{
    ZBPicture* picture = ZBPicture::create(kZBPictureRGB, w, h);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = picture->bits() + y * picture->stride;
        for (int x = 0; x < w * 3; ++x)
            row[x] = static_cast<unsigned char>(seed + y * 7 + x);
    }
    return picture;
}

ByteVec pictureRecord(ZBPicture const* picture)
{
    ZBOutMemStream out;
    picture->write(out);
    return ByteVec(out.data, out.data + out.size);
}

// The record of a pattern picture.
ByteVec patternRecord(int w, int h, int seed)
{
    ZBPicture* picture = pattern(w, h, seed);
    ByteVec record = pictureRecord(picture);
    delete picture;
    return record;
}

ByteVec deflated(ByteVec const& bytes)
{
    ZBOutMemStream out;
    {
        ZBOutZStream zip(&out, 6);
        zip.write(bytes.data(), int(bytes.size()));
        zip.close();
    }
    return ByteVec(out.data, out.data + out.size);
}

ByteVec picturesOf(FCChartArea& area)
{
    ZBOutMemStream out;
    area.writePictures(out);
    EXPECT_TRUE(out.isOK());
    return ByteVec(out.data, out.data + out.size);
}

// A blob record of the kind around bytes.
Bytes& blob(Bytes& b, ByteVec const& bytes, uint32_t kind = 1)
{
    return b.le32(kind).le32(uint32_t(bytes.size())).raw(bytes);
}

// Reads a pictures record into a new chart area; the stream's status.
ZBOSError readInto(FCChartArea& area, Bytes const& record)
{
    ZBInMemStream in(record.ptr(), record.size());
    area.readPictures(in);
    return in.getError();
}

TEST(ChartArea, ConstructionAndStyle)
{
    FCChartArea area;
    ASSERT_NE(area.scene, nullptr);
    ASSERT_NE(area.style, nullptr);
    ASSERT_NE(area.selection, nullptr);
    EXPECT_EQ(area.plotArea, nullptr);
    ASSERT_NE(area.title, nullptr);
    ASSERT_NE(area.legend, nullptr);
    EXPECT_EQ(area.title->owner, &area);
    EXPECT_EQ(area.legend->owner, &area);
    EXPECT_EQ(area.title->style, area.style->titleStyle);
    EXPECT_EQ(area.legend->style, area.style->legendStyle);
    EXPECT_EQ(area.backgroundNode, nullptr);
    EXPECT_EQ(area.embeddedFonts, nullptr);
    EXPECT_EQ(area.selectionReps, nullptr);
    EXPECT_TRUE(area.transparentBackground);
    EXPECT_FALSE(area.wantSelectionReps);
    EXPECT_FALSE(area.spare);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.right, 0);
    area.setWantSelectionReps(true);
    EXPECT_TRUE(area.wantSelectionReps);
    EXPECT_EQ(area.getAnnotations(), area.style->annotations);

    FCChartAreaStyle* other = new FCChartAreaStyle();
    other->width = 8000;
    area.setStyle(other);
    EXPECT_EQ(area.style, other);
    EXPECT_EQ(area.getAnnotations(), other->annotations);
    // The title and the legend follow the new record.
    EXPECT_EQ(area.title->style, other->titleStyle);
    EXPECT_EQ(area.legend->style, other->legendStyle);
    area.setStyle(other); // the same record stays
    EXPECT_EQ(area.style->width, 8000);
    EXPECT_EQ(area.title->style, other->titleStyle);
    area.setStyle(nullptr);
    EXPECT_EQ(area.getAnnotations(), nullptr);
    EXPECT_EQ(area.title->style, nullptr);
    EXPECT_EQ(area.legend->style, nullptr);
}

TEST(ChartArea, ConstructionWithoutMemoryLeavesNothing)
{
    for (int allowed = 0; allowed < 200; ++allowed) {
        ZBAllocFailure failure(allowed);
        FCChartArea* area = new FCChartArea();
        delete area;
    }
}

TEST(ChartArea, AddAndGetPictures)
{
    FCChartArea area;
    EXPECT_EQ(area.addPicture(nullptr), 0);
    int first = area.addPicture(pattern(2, 2, 1));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(area.addPicture(pattern(2, 2, 1)), 1); // an equal picture is the same entry
    EXPECT_EQ(area.addPicture(pattern(3, 2, 1)), 2);
    EXPECT_NE(area.getPicture(1), nullptr);
    EXPECT_EQ(area.getPicture(1)->index, 1);
    EXPECT_EQ(area.getPicture(0), nullptr);
    EXPECT_EQ(area.getPicture(-1), nullptr);
    EXPECT_EQ(area.getPicture(3), nullptr);
}

TEST(ChartAreaPictures, RecordHoldsThePicturesTheStyleUses)
{
    FCChartArea area;
    ZBPicture* used = pattern(3, 2, 10);
    ByteVec usedRecord = pictureRecord(used);
    area.addPicture(pattern(2, 2, 1)); // slot 1, not used
    int index = area.addPicture(used);
    ASSERT_EQ(index, 2);
    area.getPicture(index)->useJPEG = 0;
    area.getPicture(index)->quality = 60;
    area.style->fill.type = kFCFillBitmap;
    area.style->fill.bitmapId = index;
    area.style->legendStyle->frame.fill.type = kFCFillBitmap;
    area.style->legendStyle->frame.fill.bitmapId = index;
    area.style->plotAreaStyle->fill.type = kFCFillBitmap;
    area.style->plotAreaStyle->fill.bitmapId = 9; // no such picture
    ByteVec record = picturesOf(area);

    ZBInMemStream in(record.data(), int(record.size()));
    int32_t word = 0;
    zbReadLE32(in, &word);
    EXPECT_EQ(word, 3);
    zbReadLE32(in, &word);
    EXPECT_EQ(word, 1);
    zbReadLE32(in, &word);
    EXPECT_EQ(word, 2);
    ZBInBlob entry;
    int kind = 0;
    ASSERT_TRUE(entry.readFrom(in, &kind));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(in.tell(), int(record.size()));
    unsigned char byte = 9;
    entry.readUByte(&byte);
    EXPECT_EQ(byte, 0);
    zbReadLE32(entry, &word);
    EXPECT_EQ(word, 60);
    entry.readUByte(&byte);
    EXPECT_EQ(byte, 1);
    entry.readUByte(&byte);
    EXPECT_EQ(byte, 1); // packed
    ZBInBlob packed;
    ASSERT_TRUE(packed.readFrom(entry, &kind));
    EXPECT_EQ(kind, 1);
    ZBInZStream plain(&packed);
    ByteVec inflated(usedRecord.size());
    EXPECT_EQ(plain.read(inflated.data(), int(inflated.size())), int(inflated.size()));
    EXPECT_EQ(inflated, usedRecord);
    zbReadLE32(entry, &word);
    EXPECT_EQ(word, 0); // no encoded body
    EXPECT_EQ(entry.tell(), entry.length());
}

TEST(ChartAreaPictures, WriteReadWriteGivesTheSameBytes)
{
    FCChartArea area;
    area.addPicture(pattern(5, 4, 3));
    int second = area.addPicture(pattern(4, 4, 50));
    ASSERT_TRUE(area.getPicture(second)->encode());
    area.style->fill.type = kFCFillBitmap;
    area.style->fill.bitmapId = 1;
    area.style->plotAreaStyle->fill.type = kFCFillBitmap;
    area.style->plotAreaStyle->fill.bitmapId = second;
    ByteVec record = picturesOf(area);

    FCChartArea read;
    read.style->fill = area.style->fill;
    read.style->plotAreaStyle->fill = area.style->plotAreaStyle->fill;
    ZBInMemStream in(record.data(), int(record.size()));
    read.readPictures(in);
    EXPECT_TRUE(in.isOK());
    FGPictureTable& table = read.scene->lib->pictures;
    EXPECT_EQ(table.pictureCount, 2);
    ASSERT_NE(read.getPicture(second), nullptr);
    EXPECT_TRUE(read.getPicture(second)->picture->isEqual(area.getPicture(second)->picture));
    ASSERT_NE(read.getPicture(second)->body, nullptr);
    EXPECT_EQ(read.getPicture(second)->tagCode, area.getPicture(second)->tagCode);
    EXPECT_EQ(read.getPicture(second)->body->size, area.getPicture(second)->body->size);
    EXPECT_EQ(picturesOf(read), record);
}

TEST(ChartAreaPictures, OlderVersionsAndPlainPictures)
{
    ZBPicture* picture = pattern(2, 3, 5);
    ByteVec plain = pictureRecord(picture);
    ByteVec packed = deflated(plain);

    // Version 1: the zlib stream follows directly in the entry.
    Bytes v1Entry;
    v1Entry.u8(1).le32(80).u8(1).u8(1).raw(packed);
    Bytes v1;
    blob(v1.le32(1).le32(1).le32(1), v1Entry.data);
    // Version 2: the packed record sits in a nested blob; the body size is
    // there but a body is not.
    Bytes nested;
    blob(nested, packed);
    Bytes v2Entry;
    v2Entry.u8(1).le32(80).u8(1).u8(1).raw(nested.data).le32(0);
    Bytes v2;
    blob(v2.le32(2).le32(1).le32(1), v2Entry.data);
    // Version 3, unpacked, with a body of three bytes.
    Bytes v3Entry;
    v3Entry.u8(0).le32(90).u8(1).u8(0).raw(plain).le32(3).u8(7).u8(8).u8(9).u8(20);
    Bytes v3;
    blob(v3.le32(3).le32(1).le32(1), v3Entry.data);

    for (Bytes const* record : {&v1, &v2, &v3}) {
        FCChartArea area;
        EXPECT_EQ(readInto(area, *record), kZBOSOk);
        FGPicture* entry = area.getPicture(1);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->picture, nullptr);
        EXPECT_TRUE(entry->picture->isEqual(picture));
        EXPECT_EQ(area.scene->lib->pictures.pictureCount, 1);
        if (record == &v3) {
            EXPECT_EQ(entry->useJPEG, 0);
            EXPECT_EQ(entry->quality, 90);
            ASSERT_NE(entry->body, nullptr);
            EXPECT_EQ(ByteVec(entry->body->data, entry->body->data + entry->body->size), (ByteVec{7, 8, 9}));
            EXPECT_EQ(entry->tagCode, 20);
        } else {
            EXPECT_EQ(entry->quality, 80);
            EXPECT_EQ(entry->body, nullptr);
        }
    }
    delete picture;
}

TEST(ChartAreaPictures, EntriesAndIndices)
{
    // An entry without picture, an index beyond the table (which grows with
    // empty slots), and a second entry at one index, which replaces the
    // first.
    Bytes empty;
    empty.u8(1).le32(75).u8(0);
    ByteVec plain = patternRecord(1, 1, 4);
    Bytes full;
    full.u8(1).le32(75).u8(1).u8(0).raw(plain).le32(0);
    Bytes record;
    record.le32(3).le32(3);
    blob(record.le32(7), empty.data);
    blob(record.le32(2), empty.data);
    blob(record.le32(2), full.data);
    FCChartArea area;
    area.addPicture(pattern(9, 9, 9)); // emptied by the read
    EXPECT_EQ(readInto(area, record), kZBOSOk);
    FGPictureTable& table = area.scene->lib->pictures;
    EXPECT_EQ(table.slots.count, 8);
    EXPECT_EQ(table.pictureCount, 3);
    for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(area.getPicture(i), nullptr) << i;
    ASSERT_NE(area.getPicture(7), nullptr);
    EXPECT_EQ(area.getPicture(7)->picture, nullptr);
    ASSERT_NE(area.getPicture(2), nullptr);
    EXPECT_NE(area.getPicture(2)->picture, nullptr);
    EXPECT_EQ(area.getPicture(2)->refCount(), 1);
}

TEST(ChartAreaPictures, BadRecordsEmptyTheTable)
{
    ByteVec plain = patternRecord(2, 2, 1);
    Bytes good;
    good.u8(1).le32(75).u8(1).u8(0).raw(plain).le32(0);
    Bytes badPicture;
    badPicture.u8(1).le32(75).u8(1).u8(0).le32(2).le32(1).le32(2).le32(2);
    Bytes badPacking;
    badPacking.u8(1).le32(75).u8(1).u8(1).le32(1).le32(3).u8(1).u8(2).u8(3);
    Bytes longBody;
    longBody.u8(1).le32(75).u8(1).u8(0).raw(plain).le32(1000).u8(1);

    struct BadCase {
        const char* name;
        Bytes record;
        ZBOSError status;
    };
    auto entries = [](uint32_t version, int32_t index, Bytes const& entry) {
        Bytes b;
        b.le32(version).le32(2).le32(1);
        blob(b, entry.data);
        b.le32(uint32_t(index));
        blob(b, entry.data);
        return b;
    };
    Bytes version4;
    version4.le32(4).le32(0);
    Bytes noCount;
    noCount.le32(3).le32(0);
    Bytes negativeCount;
    negativeCount.le32(3).le32(uint32_t(-5));
    BadCase const cases[] = {
        {"version 4", version4, kZBOSMalformed},
        {"count 0", noCount, kZBOSOk},
        {"negative count", negativeCount, kZBOSOk},
        {"index 0", entries(3, 0, good), kZBOSMalformed},
        {"negative index", entries(3, -4, good), kZBOSMalformed},
        {"index past the record", entries(3, 100000, good), kZBOSMalformed},
        {"picture that does not read", entries(3, 2, badPicture), kZBOSMalformed},
        {"packed picture that does not inflate", entries(2, 2, badPacking), kZBOSMalformed},
        {"body longer than the entry", entries(3, 2, longBody), kZBOSMalformed},
    };
    for (BadCase const& c : cases) {
        SCOPED_TRACE(c.name);
        FCChartArea area;
        area.addPicture(pattern(3, 3, 3));
        EXPECT_EQ(readInto(area, c.record), c.status);
        FGPictureTable& table = area.scene->lib->pictures;
        EXPECT_EQ(table.pictureCount, 0);
        EXPECT_EQ(area.getPicture(1), nullptr);
        EXPECT_EQ(area.getPicture(2), nullptr);
    }
}

TEST(ChartAreaPictures, CutRecordsAndMemoryFailures)
{
    FCChartArea area;
    area.addPicture(pattern(5, 4, 3));
    ASSERT_TRUE(area.getPicture(1)->encode());
    area.style->fill.type = kFCFillBitmap;
    area.style->fill.bitmapId = 1;
    ByteVec record = picturesOf(area);
    for (size_t cut = 0; cut < record.size(); ++cut) {
        FCChartArea read;
        ZBInMemStream in(record.data(), int(cut));
        read.readPictures(in);
        EXPECT_FALSE(in.isOK()) << cut;
        EXPECT_EQ(read.getPicture(1), nullptr) << cut;
    }
    FCChartArea read;
    for (int allowed = 0; allowed < 100; ++allowed) {
        ZBInMemStream in(record.data(), int(record.size()));
        bool ok;
        {
            ZBAllocFailure failure(allowed);
            read.readPictures(in);
            ok = in.isOK();
        }
        if (ok) {
            EXPECT_NE(read.getPicture(1), nullptr);
            break;
        }
        EXPECT_EQ(read.getPicture(1), nullptr) << allowed;
    }
}

} // namespace
