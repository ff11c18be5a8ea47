#include "chart/document/chart_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/decode_budget.h"
#include "chart/annotations/annot.h"
#include "chart/annotations/annots_list.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/legend.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/document/chart_area_movies.h"
#include "chart/layout/ruler_font.h"
#include "chart/layout/title.h"
#include "chart/layout/title_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/shape.h"
#include "io/memory_streams.h"
#include "io/zlib_streams.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/compiler.h"
#include "scene/library.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

#include <cmath>
#include <cstdio>
#include <utility>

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
    ASSERT_NE(area.plotArea, nullptr);
    EXPECT_EQ(area.plotArea->chartArea, &area);
    EXPECT_EQ(area.plotArea->style, area.style->plotAreaStyle);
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
    EXPECT_EQ(area.plotArea->style, other->plotAreaStyle);
    EXPECT_EQ(area.plotArea->vAxis2.style, &other->plotAreaStyle->vAxis2Style);
    area.setStyle(other); // the same record stays
    EXPECT_EQ(area.style->width, 8000);
    EXPECT_EQ(area.title->style, other->titleStyle);
    area.setStyle(nullptr);
    EXPECT_EQ(area.getAnnotations(), nullptr);
    EXPECT_EQ(area.title->style, nullptr);
    EXPECT_EQ(area.legend->style, nullptr);
    EXPECT_EQ(area.plotArea->style, nullptr);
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

namespace {

// Allocation hooks that record the largest block asked for.
size_t g_largestBlock = 0;
void* recordingMalloc(size_t size)
{
    g_largestBlock = size > g_largestBlock ? size : g_largestBlock;
    return zbx_c_malloc(size);
}
void* recordingRealloc(void* block, size_t size)
{
    g_largestBlock = size > g_largestBlock ? size : g_largestBlock;
    return zbx_c_realloc(block, size);
}

// A version 3 pictures record of one packed entry at index 1.
Bytes packedEntryRecord(ByteVec const& packed)
{
    Bytes nested;
    blob(nested, packed);
    Bytes entry;
    entry.u8(1).le32(80).u8(1).u8(1).raw(nested.data).le32(0);
    Bytes record;
    blob(record.le32(3).le32(1).le32(1), entry.data);
    return record;
}

// A record header claiming an RGBA picture of width x height.
ByteVec claimedHeader(int32_t width, int32_t height)
{
    Bytes b;
    b.le32(1).le32(kZBPictureRGBA).le32(uint32_t(width)).le32(uint32_t(height));
    return b.data;
}

} // namespace

// A packed picture is inflated only as far as its record states, and what
// a record may state is bounded: no picture of more than 8000 x 8000 pixels
// and no more pixels than the load's budget. A 1 MB style of one packed
// 16000 x 16000 picture of zeros once took 2 GB; here nothing larger than
// the reader's own buffers is asked for.
TEST(ChartAreaPictures, PackedPicturesAreBounded)
{
    ZBPicture* picture = pattern(2, 3, 5);
    ByteVec plain = pictureRecord(picture);
    ByteVec trailing = plain;
    trailing.resize(plain.size() + (1 << 20), 0);
    ByteVec huge = claimedHeader(16000, 16000);
    huge.resize(huge.size() + (1 << 20), 0);
    ByteVec cut = deflated(plain);
    cut.resize(cut.size() - 4); // the zlib checksum is missing

    struct Case {
        char const* name;
        ByteVec packed;
        ZBOSError status;
    } const cases[] = {
        {"1 MB after the record", deflated(trailing), kZBOSOk},
        {"16000 x 16000 pixels claimed", deflated(huge), kZBOSOverBudget},
        {"8001 x 8000 pixels claimed", deflated(claimedHeader(8001, 8000)), kZBOSOverBudget},
        {"the stream fails after the record", cut, kZBOSMalformed},
    };
    HookGuard hooks;
    zbx_malloc_hook = recordingMalloc;
    zbx_realloc_hook = recordingRealloc;
    for (Case const& c : cases) {
        FCChartArea area;
        Bytes record = packedEntryRecord(c.packed);
        g_largestBlock = 0;
        EXPECT_EQ(readInto(area, record), c.status) << c.name;
        EXPECT_LT(g_largestBlock, size_t(65536)) << c.name;
        EXPECT_EQ(area.getPicture(1) != nullptr, c.status == kZBOSOk) << c.name;
    }

    // Every picture's pixel block comes off the load's budget: 10 x 10 RGB
    // takes 320 bytes, and the third of three passes a budget of 700.
    ByteVec small = patternRecord(10, 10, 1);
    Bytes three;
    three.le32(3).le32(3);
    for (uint32_t index : {1u, 2u, 3u}) {
        Bytes entry;
        entry.u8(1).le32(75).u8(1).u8(0).raw(small).le32(0);
        blob(three.le32(index), entry.data);
    }
    struct Budget {
        uint64_t bytes;
        ZBOSError status;
    } const budgets[] = {{960, kZBOSOk}, {700, kZBOSOverBudget}};
    for (Budget const& b : budgets) {
        FCChartArea area;
        ZBDecodeBudget budget(b.bytes);
        ZBInMemStream in(three.ptr(), three.size());
        area.readPictures(in, &budget);
        EXPECT_EQ(in.getError(), b.status) << b.bytes;
        EXPECT_EQ(area.getPicture(3) != nullptr, b.status == kZBOSOk) << b.bytes;
        EXPECT_EQ(budget.wasPassed(), b.status != kZBOSOk) << b.bytes;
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

// --- The build ------------------------------------------------------------------

namespace {

// Chart data of n series ("S0", "S1", ...) of count values each (value i
// of series s is 1 + i + s), with category texts.
struct BuildData {
    FCData data;
    BuildData(int n, int count)
    {
        nameCategories(data, count);
        for (int s = 0; s < n; ++s) {
            std::vector<double> values;
            for (int i = 0; i < count; ++i)
                values.push_back(1 + i + s);
            FCDataSeries* series = data.newSeries();
            series->caption = zbFormatW(L"S%d", s);
            fillValues(series->y, values);
        }
    }
};

std::vector<int> seriesOf(FCPlotStyle const* style)
{
    return std::vector<int>(style->seriesIndices.data, style->seriesIndices.data + style->seriesIndices.count);
}

std::vector<int> rootTags(FGScene const& scene)
{
    std::vector<int> tags;
    for (int i = 0; i < scene.root->children.count; ++i) {
        if (scene.root->children.data[i])
            tags.push_back(scene.root->children.data[i]->tag);
    }
    return tags;
}


} // namespace

// Every series ends in exactly one plot style; unassigned ones join the
// last; indices outside the data and empty plot styles go.
TEST(ChartAreaBuild, AssignSeriesToPlots)
{
    struct Case {
        char const* name;
        std::vector<std::vector<int>> before; // series of column plot styles
        int seriesCount;
        std::vector<int> emptySlots;          // with data: slots left empty
        bool withData;
        std::vector<std::vector<int>> after;
    };
    Case cases[] = {
        {"0 and 7 of four", {{0, 7}}, 4, {}, false, {{0, 1, 2, 3}}},
        {"no plot style", {}, 4, {}, false, {{0, 1, 2, 3}}},
        {"last style takes the rest", {{2}, {-1, 0}}, 4, {}, false, {{2}, {0, 1, 3}}},
        {"empty styles go", {{}, {5}, {1}}, 2, {}, false, {{1, 0}}},
        {"empty data slots", {{0, 1, 2}}, 4, {1}, true, {{0, 2, 3}}},
        {"no series", {{0}, {1}}, 0, {}, false, {}},
    };
    for (Case const& c : cases) {
        FCChartArea area;
        FCPlotAreaStyle& style = *area.style->plotAreaStyle;
        for (auto const& list : c.before) {
            FCPlotStyle* ps = fcCreatePlotStyle(&style, kFCPlotColumn);
            for (int i : list)
                ps->addSeries(i);
            style.plotStyles.append(ps);
        }
        style.ensureSeriesStyles(c.seriesCount + 2);
        FCData data;
        for (int s = 0; s < c.seriesCount; ++s)
            data.newSeries();
        for (int slot : c.emptySlots) {
            delete data.series.data[slot];
            data.series.data[slot] = nullptr;
        }
        area.assignSeriesToPlots(c.seriesCount, c.withData ? &data : nullptr);
        ASSERT_EQ(style.plotStyles.count, int(c.after.size())) << c.name;
        for (size_t p = 0; p < c.after.size(); ++p)
            EXPECT_EQ(seriesOf(style.plotStyles.data[p]), c.after[p]) << c.name << " style " << p;
        if (c.before.empty() && c.seriesCount) {
            EXPECT_EQ(style.plotStyles.data[0]->plotType, kFCPlotColumn) << c.name;
        }
        // Surplus series styles go.
        EXPECT_EQ(style.seriesStyles.count, c.seriesCount) << c.name;
    }
}

// The scene of a default chart: size, rate, colour, duration, and the
// chart's own nodes first.
TEST(ChartAreaBuild, SceneSettings)
{
    FCChartArea area;
    BuildData data(3, 12);
    area.buildScene(&data.data, true);
    FGScene& scene = *area.scene;
    EXPECT_EQ(scene.width, 12000);
    EXPECT_EQ(scene.height, 6000);
    EXPECT_EQ(scene.frameRate, 40.0f);
    EXPECT_FLOAT_EQ(scene.duration, 1.01f / 40.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(scene.background[k], 255) << k;
    std::vector<int> tags = rootTags(scene);
    ASSERT_GE(tags.size(), 2u);
    EXPECT_EQ(tags[0], 1);
    EXPECT_EQ(tags[1], 2);
    for (int tag : tags)
        EXPECT_NE(tag, 3);
    // The build leaves the data and the plot styles as it found them.
    EXPECT_EQ(data.data.series.count, 3);
    ASSERT_EQ(area.style->plotAreaStyle->plotStyles.count, 1);
    EXPECT_EQ(seriesOf(area.style->plotAreaStyle->plotStyles.data[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(area.plotArea->left, 400 + 20);
    EXPECT_GT(area.plotArea->right, area.plotArea->left + 199);

    // The rate is held to 1 .. 100 in the scene.
    for (auto const& rate : std::vector<std::pair<float, float>>{{0.5f, 1.0f}, {120.0f, 100.0f}, {12.0f, 12.0f}}) {
        area.style->setFrameRate(rate.first);
        area.buildScene(&data.data, true);
        EXPECT_EQ(scene.frameRate, rate.second) << rate.first;
        EXPECT_FLOAT_EQ(scene.duration, 1.01f / rate.first) << rate.first;
    }
}

// The chart's background and scene colour by fill and transparency.
TEST(ChartAreaBuild, BackgroundAndBorder)
{
    struct Case {
        int32_t fill;
        bool transparent;
        bool node;
        unsigned char colour[4];
    };
    Case cases[] = {
        {kFCFillNone, true, false, {0, 0, 0, 0}},
        {kFCFillNone, false, true, {255, 255, 255, 255}},
        {kFCFillBitmap, true, true, {255, 255, 255, 255}},
        {kFCFillSolid, true, true, {10, 20, 30, 255}},
    };
    for (Case const& c : cases) {
        FCChartArea area;
        area.style->fill.type = c.fill;
        area.style->fill.color = FCColor(10, 20, 30, 255);
        area.transparentBackground = c.transparent;
        BuildData data(1, 3);
        area.buildScene(&data.data, true);
        EXPECT_EQ(area.backgroundNode != nullptr, c.node) << c.fill << c.transparent;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(area.scene->background[k], c.colour[k]) << c.fill << c.transparent << k;
        std::vector<int> tags = rootTags(*area.scene);
        EXPECT_EQ(tags[0], c.node ? 1 : 2) << c.fill << c.transparent;
    }

    // A border of width 30 is inset by 15 at top and bottom and by 5 at
    // left and right.
    FCChartArea area;
    area.style->border.width = 30;
    area.style->setSize(8000, 4000, false);
    BuildData data(1, 3);
    area.buildScene(&data.data, true);
    ASSERT_NE(area.borderNode, nullptr);
    FGShape* shape = static_cast<FGShape*>(area.borderNode->getContent());
    shape->updateBounds();
    // The bounds hold half the line on each side.
    EXPECT_EQ(shape->bounds, FGRect(5 - 15, 7994 + 15, 15 - 15, 3984 + 15));
    // No border, no border node.
    area.style->border.kind = 0;
    area.buildScene(&data.data, true);
    EXPECT_EQ(area.borderNode, nullptr);
}

// The length of an animated chart and the cover of a looping movie.
TEST(ChartAreaBuild, DurationAndLoopCover)
{
    struct Case {
        bool looping;
        int32_t loopKind;
        float duration;
        bool cover;
    };
    Case cases[] = {{true, 2, 8.5f, true}, {true, 1, 7.5f, false}, {false, 2, 3.5f, false}};
    for (Case const& c : cases) {
        FCChartArea area;
        FCChartAreaStyle& style = *area.style;
        style.titleStyle->animKind = 2;
        style.titleStyle->animEnd = 2.0f;
        style.legendStyle->animKind = 1;
        style.plotAreaStyle->animKind = 2;
        style.plotAreaStyle->animEnd = 3.5f;
        style.looping = c.looping;
        style.holdTime = 4.0f;
        style.loopKind = c.loopKind;
        style.fadeTime = 1.0f;
        BuildData data(1, 3);
        area.build(&data.data, false);
        EXPECT_FLOAT_EQ(area.scene->duration, c.duration) << c.looping << c.loopKind;
        EXPECT_EQ(area.loopCoverNode != nullptr, c.cover) << c.looping << c.loopKind;
        std::vector<int> tags = rootTags(*area.scene);
        EXPECT_EQ(tags.back() == 3, c.cover);
        if (c.cover) {
            FGNode* cover = area.loopCoverNode;
            cover->visible._setTime(7.4f);
            EXPECT_FALSE(cover->visible.value);
            cover->visible._setTime(7.5f);
            EXPECT_TRUE(cover->visible.value);
            float alpha = 0;
            EXPECT_TRUE(cover->getAlphaAt(8.0f, alpha));
            EXPECT_NEAR(alpha, std::sqrt(0.5f), 1e-3);
            EXPECT_FALSE(cover->getAlphaAt(8.5f, alpha));
        }
        // The SVG road: the same length, but no cover (an SVG does not
        // start again after it).
        area.build(&data.data, false, false);
        EXPECT_FLOAT_EQ(area.scene->duration, c.duration) << c.looping << c.loopKind;
        EXPECT_EQ(area.loopCoverNode, nullptr);
        EXPECT_NE(rootTags(*area.scene).back(), 3);
        // Without animation there is no cover and one frame's time.
        area.build(&data.data, true);
        EXPECT_EQ(area.loopCoverNode, nullptr);
        EXPECT_FLOAT_EQ(area.scene->duration, 1.01f / 40.0f);
    }
}

// The layout: margins, title and legend spaces, and no plot area when
// less than 200 twips remain.
TEST(ChartAreaBuild, Layout)
{
    {
        FCChartArea area;
        area.style->setSize(320, 320, false);
        BuildData data(1, 3);
        area.buildScene(&data.data, true);
        EXPECT_EQ(area.plotArea->right, 0);
        EXPECT_EQ(area.plotArea->bottom, 0);
    }
    {
        // A title without offset records the space it takes.
        FCChartArea area;
        area.style->title = ZBStringW(L"Sales");
        BuildData data(2, 3);
        area.buildScene(&data.data, true);
        FCTitleStyle& title = *area.style->titleStyle;
        EXPECT_GT(title.marginTop, 0);
        EXPECT_EQ(area.style->titleSpace.top, title.marginTop);
        FCLegendStyle& legend = *area.style->legendStyle;
        EXPECT_EQ(area.style->legendSpace.left, legend.marginLeft);
        EXPECT_EQ(area.style->legendSpace.right, legend.marginRight);
        EXPECT_GT(legend.marginRight + legend.marginLeft + legend.marginTop + legend.marginBottom, 0);
        EXPECT_GE(area.plotArea->top, 400 + 20 + title.marginTop);

        // With an offset the stored space stays.
        title.offsetY = 100;
        area.style->titleSpace.top = 1000;
        area.buildScene(&data.data, true);
        EXPECT_EQ(area.style->titleSpace.top, 1000);
        EXPECT_GE(area.plotArea->top, 400 + 20 + 1000);
    }
}

namespace {

// The edges of every shape below the node.
long edgesBelow(FGNode const* node)
{
    long edges = 0;
    if (node->content && node->content->kind == FGChar::kShape)
        edges += static_cast<FGShape const*>(node->content)->edges.count;
    for (int i = 0; i < node->children.count; ++i) {
        if (node->children.data[i])
            edges += edgesBelow(node->children.data[i]);
    }
    return edges;
}

} // namespace

// Insets, margins and gaps read from a style are held to the chart's size,
// so the plot area stays within a few chart sizes whatever they hold, and
// its dashed grid lines are cut only over the chart: a plot inset of
// -2147483648 once stretched the plot over 2^31 twips and cut every grid
// line into millions of dashes (40 s and 3.4 GB).
TEST(ChartAreaBuild, StyleDistancesAreHeldToTheChart)
{
    typedef void (*Set)(FCChartAreaStyle&, int32_t);
    struct Case {
        char const* name;
        Set set;
    } const cases[] = {
        {"plot insets", [](FCChartAreaStyle& s, int32_t v) { s.plotInsets = FCChartAreaStyle::Sides(v); }},
        {"margins", [](FCChartAreaStyle& s, int32_t v) { s.margins = FCChartAreaStyle::Sides(v); }},
        {"legend space", [](FCChartAreaStyle& s, int32_t v) { s.legendSpace = FCChartAreaStyle::Sides(v); }},
        {"title gap", [](FCChartAreaStyle& s, int32_t v) { s.titleGap = v; }},
        {"legend gap", [](FCChartAreaStyle& s, int32_t v) { s.legendGap = v; }},
    };
    for (Case const& c : cases) {
        for (int32_t value : {INT32_MIN, INT32_MAX}) {
            SCOPED_TRACE(std::string(c.name) + (value < 0 ? " low" : " high"));
            FCChartArea area;
            area.style->title = ZBStringW(L"Sales");
            c.set(*area.style, value);
            BuildData data(2, 5);
            area.buildScene(&data.data, true);
            int64_t width = area.style->width, height = area.style->height;
            FCPlotArea const& plot = *area.plotArea;
            EXPECT_LE(int64_t(plot.right) - plot.left, 3 * width);
            EXPECT_LE(int64_t(plot.bottom) - plot.top, 3 * height);
            EXPECT_GE(plot.left, -2 * width);
            EXPECT_LE(plot.right, 3 * width);
            EXPECT_LT(edgesBelow(area.scene->root), 20000);
        }
    }
}

// A build during which an allocation was refused may have dropped a part
// of the chart silently (a child a node could not hold): the scene is
// marked incomplete and the movie compiler refuses it; the next whole
// build clears the mark.
TEST(ChartAreaBuild, ABuildThatLostAPartMarksTheScene)
{
    FCChartArea area;
    BuildData data(2, 5);
    area.buildScene(&data.data, false);
    EXPECT_FALSE(area.scene->incomplete);
    ZBOutMemStream* movie = nullptr;
    EXPECT_TRUE(area.compileMovie(nullptr, movie));
    delete movie;
    for (int allowed : {0, 50, 400}) {
        {
            ZBAllocFailure failure(allowed);
            area.buildScene(&data.data, false);
        }
        EXPECT_TRUE(area.scene->incomplete) << allowed;
        movie = nullptr;
        EXPECT_FALSE(area.compileMovie(nullptr, movie)) << allowed;
        EXPECT_EQ(movie, nullptr);
        area.buildScene(&data.data, false);
        EXPECT_FALSE(area.scene->incomplete) << allowed;
    }
}

// Selection outlines come with non-animated builds when wanted.
TEST(ChartAreaBuild, SelectionOutlines)
{
    FCChartArea area;
    BuildData data(2, 3);
    area.buildScene(&data.data, true);
    EXPECT_EQ(area.selectionReps, nullptr);
    area.setWantSelectionReps(true);
    area.buildScene(&data.data, true);
    ASSERT_NE(area.selectionReps, nullptr);
    FCElementSelRep* chartRep = area.selectionReps->getFixedRep(kFCSelChartArea);
    EXPECT_EQ(chartRep->bounds, FGRect(0, 11999, 0, 5999));
    FCElementSelRep* plotRep = area.selectionReps->getFixedRep(kFCSelPlotArea);
    EXPECT_EQ(plotRep->bounds, area.plotArea->inner);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(plotRep->flags[k]) << k;
    EXPECT_EQ(fcAnnotSelReps(&area), area.selectionReps);
    area.buildScene(&data.data, false);
    EXPECT_EQ(area.selectionReps, nullptr);
    EXPECT_EQ(fcAnnotSelReps(&area), nullptr);
}

// The movie of the default chart with 12 x 3 values.
TEST_F(ChartAreaMovie, Movies)
{
    for (int animated = 0; animated < 2; ++animated) {
        FCChartArea area;
        BuildData data(3, 12);
        area.buildScene(&data.data, !animated);
        SwfMovie movie = compiledMovie(area);
        ASSERT_TRUE(movie.ok()) << movie.report();
        EXPECT_TRUE(movie.compressed);
        EXPECT_EQ(movie.frameSize.xmin, 0);
        EXPECT_EQ(movie.frameSize.xmax, 12000);
        EXPECT_EQ(movie.frameSize.ymin, 0);
        EXPECT_EQ(movie.frameSize.ymax, 6000);
        EXPECT_EQ(movie.rate, 0x2800);
        ASSERT_FALSE(movie.tags.empty());
        EXPECT_EQ(movie.tags[0].code, 9);
        EXPECT_EQ(movie.background[0], 255);
        EXPECT_EQ(movie.background[1], 255);
        EXPECT_EQ(movie.background[2], 255);
        int frames = animated ? 120 : 1;
        // Not looping: one more frame, counted in the header, stops the
        // movie.
        EXPECT_EQ(movie.frameCount, frames + 1);
        EXPECT_EQ(movie.showFrames, frames + 1);
    }
}

// The compiler settings follow the style's movie flags; the file holds the
// movie that memory holds.
TEST_F(ChartAreaMovie, MovieSettingsAndFile)
{
    FCChartArea area;
    for (int bits = 0; bits < 8; ++bits) {
        area.style->looping = bits & 1;
        area.style->protect = bits & 2;
        area.style->compress = bits & 4;
        FCMovieSettings settings;
        settings.printable = true;
        area.getMovieSettings(settings);
        EXPECT_EQ(settings.looping, bool(bits & 1));
        EXPECT_EQ(settings.protect, bool(bits & 2));
        EXPECT_EQ(settings.fontInfo, !(bits & 2));
        EXPECT_EQ(settings.compress, bool(bits & 4));
        EXPECT_FALSE(settings.printable);
    }
    area.style->compress = false;
    BuildData data(2, 4);
    area.buildScene(&data.data, true);
    ZBOutMemStream* out = nullptr;
    ASSERT_TRUE(area.compileMovie(nullptr, out));
    ByteVec memory(out->data, out->data + out->size);
    delete out;
    EXPECT_EQ(memory[0], 'F');
    ZBTempDir dir;
    ASSERT_TRUE(area.compileMovieToFile(nullptr, dir.wide("chart.swf")));
    FILE* f = fopen(dir.file("chart.swf").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ByteVec file;
    int c;
    while ((c = fgetc(f)) != EOF)
        file.push_back(static_cast<unsigned char>(c));
    fclose(f);
    EXPECT_EQ(file, memory);
    EXPECT_FALSE(area.compileMovieToFile(nullptr, dir.wide("missing/chart.swf")));
}

// A chart whose scene needs more objects than one movie holds (depths and
// character ids are 16-bit) does not compile, and the chart area says why;
// the same chart within the limit compiles and says nothing.
TEST_F(ChartAreaMovie, MovieOverTheObjectLimitSaysWhy)
{
    FCChartArea area;
    BuildData data(2, 4);
    area.buildScene(&data.data, true);
    ZBOutMemStream* out = nullptr;
    bool tooManyObjects = true;
    ASSERT_TRUE(area.compileMovie(nullptr, out, &tooManyObjects));
    EXPECT_FALSE(tooManyObjects);
    delete out;
    out = nullptr;
    // 65,536 more squares, one shape shown at as many depths.
    FGNode* square = new FGNode();
    FGShape* shape = square->getShape(area.scene);
    shape->fillStyles.append(FGFillStyle());
    shape->penFill0 = 1;
    shape->addRect(FGPoint(0, 0), FGPoint(10, 10));
    area.scene->addChild(square);
    for (int i = 1; i < 65536; ++i)
        area.scene->addChild(new FGNode(shape));
    EXPECT_FALSE(area.compileMovie(nullptr, out, &tooManyObjects));
    EXPECT_TRUE(tooManyObjects);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(area.compileMovie(nullptr, out));
    // Into a caller's stream the same.
    ZBOutMemStream stream;
    tooManyObjects = false;
    EXPECT_FALSE(area.compileMovieTo(nullptr, stream, &tooManyObjects));
    EXPECT_TRUE(tooManyObjects);
}

// A style whose face is not installed ("Arial" here): the font system
// draws its texts in the fallback family when the installation has it; a
// machine with neither gets a movie that is still whole: texts that name no
// undefined font, and no font definitions.
TEST(ChartAreaMovieFaces, MissingFaceKeepsTheMovieValid)
{
    struct Case {
        char const* name;
        std::vector<std::string> files;
        bool fontsDefined; // some font definition, and texts with records
    };
    Case const cases[] = {
        {"neither the face nor the fallback", {rulerFontJson()}, false},
        {"the fallback family", {rulerFontJson(), zbFontFile("fallback.ttf", "ReplFontSans")}, true},
    };
    for (Case const& c : cases) {
        ZBTempDir dir;
        ASSERT_TRUE(dir.ok() && zbMakeTestFonts(dir.path(), zbFontFiles(c.files))) << c.name;
        ASSERT_TRUE(ZBFontSystem::init()) << c.name;
        ZBFontSystem::instance()->dirs->addDirectory(dir.wide(), true);
        for (int animated = 0; animated < 2; ++animated) {
            FCChartArea area;
            area.style->title = ZBStringW(L"Title");
            BuildData data(3, 12);
            area.buildScene(&data.data, !animated);
            SwfMovie movie = compiledMovie(area);
            EXPECT_TRUE(movie.ok()) << c.name << " " << animated << ": " << movie.report();
            size_t fonts = movie.definitions(10).size() + movie.definitions(48).size();
            std::vector<SwfCharacter const*> texts = movie.definitions(11);
            for (SwfCharacter const* text : movie.definitions(33))
                texts.push_back(text);
            EXPECT_FALSE(texts.empty()) << c.name;
            size_t records = 0;
            for (SwfCharacter const* text : texts)
                records += text->records.size();
            EXPECT_EQ(fonts > 0, c.fontsDefined) << c.name << " " << animated;
            EXPECT_EQ(records > 0, c.fontsDefined) << c.name << " " << animated;
        }
        ZBFontSystem::done();
    }
}

// The root's nodes in z-order: chart background and border, plot-area
// background, grid lines, plots below the axes, each used axis (line,
// title, ticks) in the order hAxis1, hAxis2, vAxis1, vAxis2, the title,
// the axis labels in the same order, the legend, and the cover of a
// looping movie last. A default chart draws no horizontal grid lines (12).
// The title's box is tag 4, its text 5.
TEST_F(ChartAreaMovie, SceneTagOrder)
{
    struct Case {
        char const* name;
        bool secondary;   // a second plot on the secondary axes
        bool animated;
        std::vector<int> runs; // the tags with repeats collapsed
    };
    Case cases[] = {
        {"default", false, false, {1, 2, 8, 11, 15, 19, 15, 13, 17, 13, 4, 5, 23, 21, 7}},
        {"secondary", true, false, {1, 2, 8, 11, 15, 19, 15, 13, 17, 13, 14, 18, 14, 4, 5, 23, 21, 22, 7}},
        {"looping", false, true, {1, 2, 8, 11, 15, 19, 15, 13, 17, 13, 4, 5, 23, 21, 7, 3}},
    };
    for (Case const& c : cases) {
        FCChartArea area;
        FCChartAreaStyle& style = *area.style;
        style.title = ZBStringW(L"XX");
        for (int slot = 0; slot < 4; ++slot)
            style.setAxisTitle(slot, ZBStringW(L"X"));
        style.looping = c.animated;
        FCPlotAreaStyle& plotStyle = *style.plotAreaStyle;
        BuildData data(c.secondary ? 2 : 1, 4);
        area.assignSeriesToPlots(data.data.series.count, &data.data);
        if (c.secondary) {
            ASSERT_TRUE(plotStyle.moveSeriesToAxis(1, true)) << c.name;
        }
        plotStyle.ensureSeriesStyles(data.data.series.count);
        for (int p = 0; p < plotStyle.plotStyles.count; ++p)
            area.plotArea->plots.append(new TestPlot(area.plotArea, plotStyle.plotStyles.data[p]));
        area.build(&data.data, !c.animated);
        std::vector<int> runs;
        for (int tag : rootTags(*area.scene)) {
            if (runs.empty() || runs.back() != tag)
                runs.push_back(tag);
        }
        EXPECT_EQ(runs, c.runs) << c.name;
    }
}

// Annotations go between the chart's elements by their layers.
TEST_F(ChartAreaMovie, AnnotationLayers)
{
    FCChartArea area;
    FCChartAreaStyle& style = *area.style;
    style.title = ZBStringW(L"XX");
    style.setAxisTitle(0, ZBStringW(L"X"));
    style.setAxisTitle(2, ZBStringW(L"X"));
    FCAnnotsList& annotations = *style.annotations;
    std::vector<FCAnnot*> boxes;
    for (int i = 0; i < 10; ++i) {
        boxes.push_back(annotations.create(kFCABox));
        ASSERT_NE(boxes.back(), nullptr);
    }
    // Box k + 1 at the top of layer -30 + k (-22 stands before -23).
    int const marks[10] = {-30, -29, -28, -27, -26, -25, -24, -22, -23, -21};
    annotations.order.clear();
    for (int k = 0; k < 10; ++k) {
        annotations.order.append(marks[k]);
        annotations.order.append(boxes[size_t(k)]->id);
    }
    BuildData data(1, 4);
    area.assignSeriesToPlots(1, &data.data);
    style.plotAreaStyle->ensureSeriesStyles(1);
    area.plotArea->plots.append(new TestPlot(area.plotArea, style.plotAreaStyle->plotStyles.data[0]));
    area.build(&data.data, true);
    std::vector<int> runs;
    FGNode* root = area.scene->root;
    for (int i = 0; i < root->children.count; ++i) {
        FGNode* node = root->children.data[i];
        if (!node)
            continue;
        int tag = node->tag;
        for (size_t k = 0; k < boxes.size(); ++k) {
            if (boxes[k]->node == node)
                tag = 101 + int(k);
        }
        if (runs.empty() || runs.back() != tag)
            runs.push_back(tag);
    }
    std::vector<int> expected = {1,  2, 101, 8,   102, 11,  103, 104, 15,  19, 15,
                                 13, 17, 13, 105, 106, 4, 5, 107, 23,  21, 108, 109, 7, 110};
    EXPECT_EQ(runs, expected);
}

// A default column chart built from its data: the columns (tag 41) lie
// between the grid and the axes, in the plot area's clip layer (tag 9);
// the axes' labels and the legend on top.
TEST_F(ChartAreaMovie, ColumnChartTagOrder)
{
    FCChartArea area;
    BuildData data(3, 12);
    area.buildScene(&data.data, true);
    std::vector<int> runs;
    int columns = 0;
    auto visit = [&](FGNode const* node) {
        if (node->tag == 41) {
            EXPECT_EQ(node->subTag, columns / 12) << columns;
            ++columns;
        }
        if (runs.empty() || runs.back() != node->tag)
            runs.push_back(node->tag);
    };
    for (int i = 0; i < area.scene->root->children.count; ++i) {
        FGNode* node = area.scene->root->children.data[i];
        if (!node)
            continue;
        visit(node);
        for (int k = 0; node->clipLayer && k < node->children.count; ++k) {
            if (node->children.data[k])
                visit(node->children.data[k]);
        }
    }
    EXPECT_EQ(columns, 36);
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 8, 11, 9, 41, 15, 13, 23, 21, 7}));
}

// Chart-event buttons come only with movie builds: a movie of a chart with
// chart events and value labels (contents 0x04) defines one DefineButton2
// per labelled value; a picture build (no animation) makes none.
TEST_F(ChartAreaMovie, ChartEventButtonsOnlyInMovies)
{
    for (int movieBuild = 0; movieBuild < 2; ++movieBuild) {
        FCChartArea area;
        BuildData data(3, 12);
        area.assignSeriesToPlots(3, &data.data);
        FCPlotAreaStyle& plotStyle = *area.style->plotAreaStyle;
        plotStyle.ensureSeriesStyles(3);
        for (int i = 0; i < 3; ++i) {
            FCSeriesStyle& s = *plotStyle.seriesStyles.data[i];
            s.defaultLabelStyle.contents = 0x04;
            s.chartEvents = 1;
        }
        area.buildScene(&data.data, !movieBuild);
        int buttons = 0;
        for (int i = 0; i < area.scene->root->children.count; ++i) {
            FGNode* node = area.scene->root->children.data[i];
            if (node && node->tag == 46)
                ++buttons;
        }
        EXPECT_EQ(buttons, movieBuild ? 36 : 0);
        SwfMovie movie = compiledMovie(area);
        ASSERT_TRUE(movie.ok()) << movie.report();
        std::vector<SwfCharacter const*> defined = movie.definitions(34);
        ASSERT_EQ(defined.size(), movieBuild ? 36u : 0u);
        for (SwfCharacter const* b : defined) {
            EXPECT_EQ(b->trackAsMenu, 0);
            EXPECT_EQ(b->buttonStates.front(), 0x0A);
            EXPECT_EQ(b->conditions, (std::vector<int>{4, 8, 64, 1, 2, 160, 272}));
        }
    }
}

// An "Appear" column chart built whole: with the title, the legend, the
// plot area and the axes static, the movie at 10 frames a second runs 30
// frames (3 s, not looping: one more frame stops it); everything but the
// columns is placed in frame 1 and never changes, and the five columns
// are first placed in frames 11, 14, 16, 18 and 21, as a plot built alone
// places them.
TEST_F(ChartAreaMovie, AppearColumnsOnAWholeChart)
{
    FCChartArea area;
    FCChartAreaStyle& style = *area.style;
    style.title = ZBStringW(L"XX");
    style.setAxisTitle(0, ZBStringW(L"X"));
    style.setAxisTitle(2, ZBStringW(L"X"));
    style.setFrameRate(10);
    style.looping = false;
    style.titleStyle->animKind = 1;
    style.legendStyle->animKind = 1;
    FCPlotAreaStyle& plotStyle = *style.plotAreaStyle;
    plotStyle.animKind = 1;
    for (FCAxisStyle* axis : {&plotStyle.hAxis1Style, &plotStyle.hAxis2Style, &plotStyle.vAxis1Style,
                              &plotStyle.vAxis2Style}) {
        axis->axisAnimationKind = kFCAnimNone;
        axis->labelAnimationKind = kFCAnimNone;
    }
    BuildData data(1, 5);
    area.assignSeriesToPlots(1, &data.data);
    ASSERT_EQ(plotStyle.plotStyles.count, 1);
    FCPlotStyle* columns = plotStyle.plotStyles.data[0];
    ASSERT_EQ(columns->plotType, kFCPlotColumn);
    columns->anim = 2;
    columns->animStart = 1.0f;
    columns->animEnd = 3.0f;
    columns->overlap = 75;
    area.buildScene(&data.data, false);
    EXPECT_FLOAT_EQ(area.scene->duration, 3.0f);

    SwfMovie movie = compiledMovie(area);
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.frameCount, 31);
    EXPECT_EQ(movie.showFrames, 31);
    EXPECT_TRUE(movie.removals.empty());
    std::vector<int> late;       // frames (from 1) of the characters placed after frame 1
    std::vector<int> lateDepths; // their depths
    int early = 0;
    for (SwfPlacement const& p : movie.placements) {
        if (p.timeline != 0 || p.id == 0 || p.frame == 0) {
            early += p.timeline == 0 && p.id != 0;
            continue;
        }
        late.push_back(p.frame + 1);
        lateDepths.push_back(p.depth);
    }
    std::sort(late.begin(), late.end());
    EXPECT_EQ(late, (std::vector<int>{11, 14, 16, 18, 21}));
    // The title, legend, axes and backgrounds: placed at once.
    EXPECT_GT(early, 5);
    // Only the columns change after their first placement.
    for (SwfPlacement const& p : movie.placements) {
        if (p.timeline == 0 && p.frame > 0) {
            EXPECT_NE(std::find(lateDepths.begin(), lateDepths.end(), p.depth), lateDepths.end())
                << "frame " << p.frame + 1 << " depth " << p.depth;
        }
    }
}

namespace {

// Series of one count of categories whose values stop at different places,
// so that the plots give them different label and marker intervals; some
// are short enough to keep the intervals of a fresh series style.
struct UnevenData {
    FCData data;
    UnevenData(int n, int count)
    {
        nameCategories(data, count);
        int const lengths[] = {count, 30, count * 3 / 4, 12, count / 2};
        for (int s = 0; s < n; ++s) {
            std::vector<double> values;
            for (int i = 0; i < lengths[s % 5]; ++i)
                values.push_back(1 + (i * 7 + s * 3) % 40);
            FCDataSeries* series = data.newSeries();
            series->caption = zbFormatW(L"S%d", s);
            fillValues(series->y, values);
        }
    }
};

ByteVec movieBytes(FCChartArea& area)
{
    ZBOutMemStream* out = nullptr;
    if (!area.compileMovie(nullptr, out))
        return ByteVec();
    ByteVec bytes(out->data, out->data + out->size);
    delete out;
    SwfMovie movie = swfWalk(bytes.data(), bytes.size());
    EXPECT_TRUE(movie.ok()) << movie.report();
    return bytes;
}

ByteVec plotAreaRecord(FCPlotAreaStyle const& plots)
{
    ZBOutMemStream out;
    plots.write(out);
    return ByteVec(out.data, out.data + out.size);
}

} // namespace

// Series beyond the stored series styles share them until one is written:
// a chart built so, whose plots store intervals of their own for some
// series, makes the movie and the style record of a chart whose series
// each held their own copy from the start.
TEST(ChartAreaBuild, SharedSeriesStylesBuildAsOwnCopies)
{
    int const n = 9;
    for (int32_t plotType : {kFCPlotColumn, kFCPlotBar, kFCPlotLine, kFCPlotArea}) {
        SCOPED_TRACE(plotType);
        UnevenData data(n, 120);
        FCChartArea shared;
        FCChartArea own;
        for (FCChartArea* area : {&shared, &own}) {
            FCPlotAreaStyle& plots = *area->style->plotAreaStyle;
            plots.plotStyles.append(fcCreatePlotStyle(&plots, plotType));
            plots.ensureSeriesStyles(2);
            plots.baseSeriesCount = 2;
            plots.ownSeriesStyle(1)->setColor(plotType, FCColor(0, 90, 200, 255), -1);
            plots.ownSeriesStyle(1)->defaultValueStyle.marker.kind = kFCMarkerSquare;
        }
        FCPlotAreaStyle& ownPlots = *own.style->plotAreaStyle;
        ownPlots.ensureSeriesStyles(n);
        for (int i = 0; i < n; ++i)
            ownPlots.ownSeriesStyle(i);

        shared.buildScene(&data.data, false);
        own.buildScene(&data.data, false);
        FCPlotAreaStyle const& sharedPlots = *shared.style->plotAreaStyle;
        ASSERT_EQ(sharedPlots.seriesStyles.count, n);
        // The area plot gives all its series the intervals of every
        // category: none keeps a fresh style's, each took its own.
        int held = 0;
        for (int i = 0; i < n; ++i)
            held += sharedPlots.seriesStyles.data[i]->shareCount;
        EXPECT_EQ(held > 0, plotType != kFCPlotArea);
        ByteVec movie = movieBytes(shared);
        EXPECT_FALSE(movie.empty());
        EXPECT_EQ(movie, movieBytes(own));
        EXPECT_EQ(plotAreaRecord(sharedPlots), plotAreaRecord(ownPlots));

        // A second build, as a generator makes for the next output.
        shared.buildScene(&data.data, true);
        own.buildScene(&data.data, true);
        EXPECT_EQ(movieBytes(shared), movieBytes(own));
        EXPECT_EQ(plotAreaRecord(sharedPlots), plotAreaRecord(ownPlots));
    }
}
