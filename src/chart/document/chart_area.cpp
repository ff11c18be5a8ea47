#include "chart/document/chart_area.h"

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/legend.h"
#include "chart/layout/title.h"
#include "io/memory_streams.h"
#include "io/stream.h"
#include "io/zlib_streams.h"
#include "media/font_system.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

constexpr int32_t kPicturesVersion = 3;
constexpr int kEntryBlobKind = 1;
// Compression of the stored pictures.
constexpr int kPictureZLevel = 3;

FGPictureTable* pictureTable(FGScene* scene)
{
    return scene && scene->lib ? &scene->lib->pictures : nullptr;
}

// Puts entry (one reference taken) into slot index, growing the table with
// empty slots; an entry already there is released first. False when the
// table cannot grow.
bool putPicture(FGPictureTable& table, int index, FGPicture* entry)
{
    while (table.slots.count <= index) {
        if (!table.slots.append(nullptr))
            return false;
    }
    FGPicture* old = table.slots.data[index];
    entry->addRef();
    table.slots.data[index] = entry;
    if (old)
        old->unref();
    return true;
}

// The picture record of an entry: plain, or packed as the version stores
// it. The packed record is inflated whole into memory first, so that the
// picture reader bounds the pixel block by the bytes that are really there.
// Null when it cannot be read.
ZBPicture* readEntryPicture(ZBInStreamBase& entry, int32_t version)
{
    unsigned char packing = 0;
    entry.readUByte(&packing);
    if (!entry.isOK())
        return nullptr;
    if (packing == 0) {
        ZBPicture* picture = ZBPicture::read(entry);
        if (picture && !entry.isOK()) {
            delete picture;
            picture = nullptr;
        }
        return picture;
    }
    ZBTArray<unsigned char> packed;
    if (version == 1) {
        long long left = zbBytesLeft(entry);
        if (left < 0 || !zbReadBytesToArray(entry, static_cast<int>(left), packed))
            return nullptr;
    } else {
        ZBInBlob nested;
        if (!nested.readFrom(entry, nullptr) || !nested.isOK())
            return nullptr;
        long long left = zbBytesLeft(nested);
        if (left < 0 || !zbReadBytesToArray(nested, static_cast<int>(left), packed))
            return nullptr;
    }
    ZBTArray<unsigned char> plain;
    if (!zbZUncompressArray(packed, plain, false))
        return nullptr;
    ZBInMemStream record(plain);
    ZBPicture* picture = ZBPicture::read(record);
    if (picture && !record.isOK()) {
        delete picture;
        picture = nullptr;
    }
    return picture;
}

} // namespace

FCChartArea::FCChartArea()
    : scene(new FGScene()), style(new FCChartAreaStyle()), plotArea(nullptr), title(new FCTitle()),
      legend(new FCLegend()), backgroundNode(nullptr), borderNode(nullptr), loopCoverNode(nullptr),
      embeddedFonts(nullptr), selectionReps(nullptr), wantSelectionReps(false), selection(new FCSelection()),
      transparentBackground(true), spare(false)
{
    if (title)
        title->owner = this;
    if (legend)
        legend->owner = this;
    pointElementsAtStyle();
}

FCChartArea::~FCChartArea()
{
    delete backgroundNode;
    delete borderNode;
    delete loopCoverNode;
    if (embeddedFonts) {
        ZBFontSystem* fonts = ZBFontSystem::instance();
        if (fonts)
            fonts->removeEmbeddedFonts(embeddedFonts);
        delete embeddedFonts;
    }
    delete selection;
    delete selectionReps;
    delete style;
    delete title;
    delete legend;
    delete scene;
}

void FCChartArea::pointElementsAtStyle()
{
    if (title)
        title->style = style ? style->titleStyle : nullptr;
    if (legend)
        legend->style = style ? style->legendStyle : nullptr;
}

void FCChartArea::setStyle(FCChartAreaStyle* newStyle)
{
    if (newStyle == style)
        return;
    delete style;
    style = newStyle;
    pointElementsAtStyle();
}

FCAnnotsList* FCChartArea::getAnnotations() const
{
    return style ? style->annotations : nullptr;
}

int FCChartArea::addPicture(ZBPicture* picture)
{
    FGPictureTable* table = pictureTable(scene);
    if (!table) {
        delete picture;
        return 0;
    }
    FGPicture* entry = table->addPicture(picture);
    return entry ? entry->index : 0;
}

FGPicture* FCChartArea::getPicture(int index) const
{
    FGPictureTable* table = pictureTable(scene);
    if (!table || index < 0 || index >= table->slots.count)
        return nullptr;
    return table->slots.data[index];
}

void FCChartArea::writeStyle(ZBOutStreamBase& out)
{
    if (style)
        style->write(out);
    else
        out.setError(kZBOSNoMemory);
}

void FCChartArea::readStyle(ZBInStreamBase& in)
{
    if (style)
        style->read(in);
    else
        in.setError(kZBOSNoMemory);
}

void FCChartArea::writePictures(ZBOutStreamBase& out)
{
    zbWriteLE32(out, kPicturesVersion);
    ZBTArray<int> used;
    if (style)
        style->collectBitmaps(used);
    ZBTArray<int> kept;
    for (int i = 0; i < used.count; ++i) {
        int index = used.data[i];
        bool seen = false;
        for (int k = 0; k < kept.count && !seen; ++k)
            seen = kept.data[k] == index;
        if (!seen && getPicture(index))
            kept.append(index);
    }
    zbWriteLE32(out, static_cast<uint32_t>(kept.count));
    for (int i = 0; i < kept.count; ++i) {
        FGPicture* entry = getPicture(kept.data[i]);
        zbWriteLE32(out, static_cast<uint32_t>(kept.data[i]));
        ZBOutBlob blob;
        blob.writeUByte(entry->useJPEG);
        zbWriteLE32(blob, static_cast<uint32_t>(entry->quality));
        blob.writeUByte(entry->picture ? 1 : 0);
        if (entry->picture) {
            blob.writeUByte(1);
            ZBOutBlob packed;
            {
                ZBOutZStream zip(&packed, kPictureZLevel);
                entry->picture->write(zip);
                zip.close();
                if (!zip.isOK())
                    packed.setError(zip.getError());
            }
            if (!packed.writeTo(blob, kEntryBlobKind) && blob.isOK())
                blob.setError(packed.isOK() ? kZBOSNoMemory : packed.getError());
            int bodySize = entry->body ? entry->body->size : 0;
            zbWriteLE32(blob, static_cast<uint32_t>(bodySize));
            if (bodySize > 0) {
                blob.write(entry->body->data, bodySize);
                blob.writeUByte(entry->tagCode);
            }
        }
        if (!blob.writeTo(out, kEntryBlobKind) && out.isOK())
            out.setError(blob.isOK() ? kZBOSNoMemory : blob.getError());
    }
}

void FCChartArea::readPictures(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    FGPictureTable* table = pictureTable(scene);
    if (!table) {
        in.setError(kZBOSNoMemory);
        return;
    }
    table->clear();
    int32_t version = 0;
    zbReadLE32(in, &version);
    if (!in.isOK())
        return;
    if (version < 1 || version > kPicturesVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    int32_t count = 0;
    zbReadLE32(in, &count);
    if (count <= 0 || !in.isOK()) {
        table->pictureCount = 0;
        return;
    }
    // Every entry costs at least its index and blob header, and a slot
    // index beyond the section's bytes could only grow the table for
    // nothing.
    long long sectionBytes = in.length64();
    for (int i = 0; i < count; ++i) {
        int32_t index = 0;
        zbReadLE32(in, &index);
        ZBInBlob entry;
        if (in.isOK())
            entry.readFrom(in, nullptr);
        bool ok = in.isOK() && entry.isOK() && index >= 1 && index < sectionBytes;
        uint8_t useJPEG = 0, hasPicture = 0;
        int32_t quality = 0;
        ZBPicture* picture = nullptr;
        ZBOutMemStream* body = nullptr;
        uint8_t tagCode = 0;
        if (ok) {
            entry.readUByte(&useJPEG);
            zbReadLE32(entry, &quality);
            entry.readUByte(&hasPicture);
            ok = entry.isOK();
        }
        if (ok && hasPicture) {
            picture = readEntryPicture(entry, version);
            ok = picture != nullptr;
            // Version 1 keeps the packed record to the blob's end; the body
            // came with version 3.
            if (ok && version >= 2) {
                int32_t bodySize = 0;
                zbReadLE32(entry, &bodySize);
                ok = entry.isOK() && bodySize >= 0;
                if (ok && version == 3 && bodySize > 0) {
                    ZBTArray<unsigned char> bytes;
                    ok = zbReadRecordPayload(entry, bodySize, bodySize, bytes);
                    if (ok)
                        ok = entry.readUByte(&tagCode);
                    if (ok) {
                        body = new ZBOutMemStream();
                        ok = body && body->write(bytes.data, bytes.count);
                    }
                }
            }
        }
        FGPicture* made = ok ? new FGPicture(index, picture) : nullptr;
        if (made) {
            picture = nullptr;
            made->useJPEG = useJPEG;
            made->quality = quality;
            if (body) {
                made->body = body;
                made->tagCode = tagCode;
                body = nullptr;
            }
            if (!putPicture(*table, index, made)) {
                delete made;
                made = nullptr;
            }
        }
        delete picture;
        delete body;
        if (!made) {
            table->clear();
            in.setError(ok ? kZBOSNoMemory : kZBOSMalformed);
            return;
        }
    }
    table->pictureCount = count;
}
