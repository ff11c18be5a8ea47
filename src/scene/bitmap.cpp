// FGPicture and FGPictureTable: the de-duplicated pictures of a scene and
// their encoded bitmap bodies.
#include "scene/bitmap.h"

#include "base/zbx.h"
#include "io/memory_streams.h"
#include "media/picture.h"

namespace {

// The body's stream lives in hook memory like every object of the scene.
class BodyStream : public ZBOutMemStream {
public:
    // Being noexcept, this operator may answer with null; the new expression then skips the
    // constructor and yields null, which is what the check in encodeAs relies on.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

} // namespace

FGPicture::FGPicture(int32_t index_, ZBPicture* picture_)
    : index(index_), picture(picture_), useJPEG(1), quality(75), bitmapIndex(0), tagCode(0), body(nullptr)
{
}

FGPicture::~FGPicture()
{
    releaseData();
    delete picture;
}

bool FGPicture::encode()
{
    return encodeAs(useJPEG != 0);
}

bool FGPicture::encodeJPEG()
{
    return encodeAs(true);
}

bool FGPicture::encodeLossless()
{
    return encodeAs(false);
}

bool FGPicture::encodeAs(bool jpeg)
{
    // An existing body wins over the arguments: encodeLossless after encodeJPEG returns the JPEG
    // body untouched. A changed useJPEG or quality takes effect only once releaseData has dropped
    // the old body.
    if (body)
        return tagCode != 0;
    if (!picture)
        return false;
    BodyStream* stream = new BodyStream();
    if (!stream)
        return false;
    uint8_t code = 0;
    bool ok = jpeg ? fgWriteJPEGBits(picture, *stream, quality, code, true)
                   : fgWriteLosslessBits(picture, *stream, code, true);
    // A failed writer may leave partial output, so the whole stream goes. With body still null, a
    // later call tries again from the start.
    if (!ok || code == 0) {
        delete stream;
        tagCode = 0;
        return false;
    }
    body = stream;
    tagCode = code;
    return true;
}

void FGPicture::releaseData()
{
    delete body;
    body = nullptr;
    tagCode = 0;
}

void* FGPictureTable::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGPictureTable::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGPictureTable::FGPictureTable() : pictureCount(0)
{
    // Slot 0 is reserved; the first block holds 8 slots.
    slots.append(nullptr);
}

FGPictureTable::~FGPictureTable()
{
    for (int i = 0; i < slots.count; ++i) {
        FGPicture* entry = slots.data[i];
        slots.data[i] = nullptr;
        if (entry)
            entry->unref();
    }
    slots.clear();
}

FGPicture* FGPictureTable::addPicture(ZBPicture* picture)
{
    if (!picture)
        return nullptr;
    // Slot 0 must exist before a picture is placed, or the first one would land at index 0.
    if (slots.count == 0 && !slots.append(nullptr)) {
        delete picture;
        return nullptr;
    }
    int freeSlot = -1;
    // The scan runs to the end even after a hole is found, since an equal picture may lie behind
    // it. With slots {null, A, null, B}, a copy of B returns B, while a new picture goes into slot
    // 2 and the count stays 4.
    for (int i = 1; i < slots.count; ++i) {
        FGPicture* entry = slots.data[i];
        if (!entry) {
            if (freeSlot < 0)
                freeSlot = i;
            continue;
        }
        if (entry->picture == picture || (entry->picture && picture->isEqual(entry->picture))) {
            if (entry->picture != picture)
                delete picture;
            return entry;
        }
    }
    int slot = freeSlot >= 0 ? freeSlot : slots.count;
    FGPicture* entry = new FGPicture(slot, picture);
    if (!entry) {
        delete picture;
        return nullptr;
    }
    if (freeSlot >= 0) {
        slots.data[slot] = entry;
    } else if (!slots.append(entry)) {
        delete entry; // deletes the picture with it
        return nullptr;
    }
    // This is the table's own reference, the one that removePicture, clear and the destructor give
    // back.
    entry->addRef();
    ++pictureCount;
    return entry;
}

bool FGPictureTable::removePicture(int index)
{
    if (index < 0 || index >= slots.count || !slots.data[index])
        return false;
    FGPicture* entry = slots.data[index];
    // The slot stays as a hole instead of being closed up, so the indices that other entries and
    // FGBitmap objects hold keep their meaning. The next new picture may reuse this index.
    slots.data[index] = nullptr;
    --pictureCount;
    entry->unref();
    return true;
}

void FGPictureTable::clear()
{
    for (int i = 0; i < slots.count; ++i) {
        FGPicture* entry = slots.data[i];
        slots.data[i] = nullptr;
        if (entry)
            entry->unref();
    }
    // Only the count shrinks. Slot 0 was set to null by the loop, so it can stay as the reserved
    // slot.
    slots.count = slots.count > 0 ? 1 : 0;
    if (slots.count == 0)
        slots.append(nullptr);
    pictureCount = 0;
}

FGPicture* FGPictureTable::getPicture(int index) const
{
    return index >= 0 && index < slots.count ? slots.data[index] : nullptr;
}
