/*
 * Stores a timeline as a table of frame pointers that grows on demand, with null slots for frames
 * that have neither label nor tags. Labels and tags both reach their frame through frameRecord,
 * which makes the record and has growTo extend the table. Each frame owns a singly linked tag
 * chain, appended at the tail so playback order is kept, and its destructor hands each tag to
 * destroyTag. The count is kept twice, in frameCount and frames.count, and both change together.
 */
#include "player/model/movie.h"

#include "base/checked_size.h"

#include <cstring>

ZFMovieFrame::~ZFMovieFrame()
{
    for (ZFFrameTag* t = firstTag; t;) {
        ZFFrameTag* following = t->next;
        ZFMovie::destroyTag(t);
        t = following;
    }
    firstTag = lastTag = nullptr;
    if (label)
        zbx_free_hook(label);
    label = nullptr;
    labelLength = 0;
}

ZFMovie::ZFMovie() : frameCount(0), postScriptPaths(0) {}

ZFMovie::~ZFMovie()
{
    destroyFrames();
}

void ZFMovie::destroyFrames()
{
    zbDestroyTArray(frames);
    frameCount = 0;
}

bool ZFMovie::setFrameCount(int n)
{
    if (n < 0 || n > kMaxFrames)
        return false;
    // Frames made before would be lost with the old table.
    destroyFrames();
    if (!frames.reset(n))
        return false;
    frameCount = static_cast<uint16_t>(n);
    return true;
}

int ZFMovie::findLabel(char const* name, int length) const
{
    for (int i = 0; i < frames.count; ++i) {
        ZFMovieFrame const* f = frames.data[i];
        // Slots may be null, and a frame may have tags but no label. Lengths are compared first,
        // so memcmp stays inside the stored label.
        if (f && f->label && f->labelLength == length && memcmp(f->label, name, size_t(length)) == 0)
            return i;
    }
    return -1;
}

bool ZFMovie::growTo(int index)
{
    if (index < 0 || index >= kMaxFrames)
        return false;
    if (index < frameCount)
        return true;
    int n = index + 1;
    if (frames.capacity < n) {
        size_t bytes;
        if (!zbBlockSize(n, sizeof(ZFMovieFrame*), 0, &bytes))
            return false;
        // A failed realloc leaves the old block valid, and data and capacity are not yet touched,
        // so the timeline is unchanged.
        ZFMovieFrame** block = static_cast<ZFMovieFrame**>(zbx_realloc_hook(frames.data, bytes));
        if (!block)
            return false;
        frames.data = block;
        frames.capacity = n;
    }
    // Slots from the old count up hold indeterminate bytes. Growing from 2 frames to index 4
    // clears slots 2, 3 and 4.
    for (int i = frames.count; i < n; ++i)
        frames.data[i] = nullptr;
    frames.count = n;
    frameCount = static_cast<uint16_t>(n);
    return true;
}

ZFMovieFrame* ZFMovie::frameRecord(int index)
{
    if (index >= 0 && index < frameCount && frames.data[index])
        return frames.data[index];
    // The record is made before the table grows, so that running out of
    // memory for either leaves the timeline as it was.
    ZFMovieFrame* f = new ZFMovieFrame();
    // The class's operator new is noexcept, so running out of memory gives null here, not an
    // exception.
    if (!f)
        return nullptr;
    if (!growTo(index)) {
        delete f;
        return nullptr;
    }
    frames.data[index] = f;
    return f;
}

bool ZFMovie::setLabel(int frame, char const* name, int length)
{
    if (length < 0)
        return false;
    ZFMovieFrame* f = frameRecord(frame);
    if (!f)
        return false;
    if (length == 0) {
        if (f->label)
            zbx_free_hook(f->label);
        f->label = nullptr;
        f->labelLength = 0;
        return true;
    }
    // A block is reused when the new label is no longer than the present one. Going from 5 bytes
    // to 3 keeps the block; going on to 4 reallocates, because labelLength is then 3.
    if (!f->label || length > f->labelLength) {
        char* block = static_cast<char*>(zbx_realloc_hook(f->label, size_t(length) + 1));
        if (!block)
            return false;
        f->label = block;
    }
    // memmove: the name may be this frame's own label.
    memmove(f->label, name, size_t(length));
    f->label[length] = 0;
    f->labelLength = length;
    return true;
}

ZFMovieFrame* ZFMovie::frameAt(int index)
{
    return frameRecord(index);
}

bool ZFMovie::addTag(int frame, ZFFrameTag* tag)
{
    if (!tag)
        return false;
    ZFMovieFrame* f = frameRecord(frame);
    if (!f)
        return false;
    tag->next = nullptr;
    if (f->lastTag)
        f->lastTag->next = tag;
    else
        f->firstTag = tag;
    f->lastTag = tag;
    return true;
}

void ZFMovie::destroyTag(ZFFrameTag* tag)
{
    if (!tag)
        return;
    // The static casts are unchecked, so a record's code must match the type it was created as.
    switch (tag->code) {
    case ZFFrameTag::kDoAction:
        delete static_cast<ZFDoActionTag*>(tag);
        break;
    case ZFFrameTag::kPlaceObject2:
        delete static_cast<ZFPlaceObject2Tag*>(tag);
        break;
    case ZFFrameTag::kRemoveObject:
        delete static_cast<ZFRemoveObjectTag*>(tag);
        break;
    case ZFFrameTag::kRemoveObject2:
        delete static_cast<ZFRemoveObject2Tag*>(tag);
        break;
    default:
        delete tag;
        break;
    }
}
