// ZFMovie: a timeline of the movie player, the root movie's or a sprite's:
// its frames, their labels and the control tag records of each frame. The
// reader fills it frame by frame, then the player only reads it. Movies are
// counted (ZBRefClass): the sprites and movie clips that use one hold a
// reference each.
//
// frameCount is 16 bits wide and always equals the slots of `frames`: a
// frame table that cannot be had leaves 0 frames, and a frame index from
// 65535 up (which the count could not hold) is refused.
#ifndef KLV_PLAYER_MODEL_MOVIE_H
#define KLV_PLAYER_MODEL_MOVIE_H

#include "base/ref_class.h"
#include "base/zbx.h"
#include "player/model/frame_tag.h"
#include "player/model/tarray.h"

#include <cstdint>

// One frame: its label and its control tags in file order.
struct ZFMovieFrame {
    char* label;          // NUL-terminated label, or null; owned (hooks)
    int32_t labelLength;  // bytes of the label without the terminator
    ZFFrameTag* firstTag; // first control tag, or null; the frame owns the chain
    ZFFrameTag* lastTag;  // last control tag, or null

    ZFMovieFrame() : label(nullptr), labelLength(0), firstTag(nullptr), lastTag(nullptr) {}
    // Destroys the tags from the first along `next`, then the label.
    ~ZFMovieFrame();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

private:
    ZFMovieFrame(ZFMovieFrame const&) = delete;
    ZFMovieFrame& operator=(ZFMovieFrame const&) = delete;
};

class ZFMovie : public ZBRefClass {
public:
    // The most frames a timeline holds.
    static constexpr int kMaxFrames = 65535;

    uint16_t frameCount;            // frames of the timeline
    ZFTArray<ZFMovieFrame*> frames; // one slot per frame; null until it gets a label or a tag; owned
    uint8_t postScriptPaths;        // the timeline holds the PathsArePostScript tag

    // No frames, no references.
    ZFMovie();
    // Destroys every frame and the table.
    ~ZFMovie() override;

    // Replaces the frames by n empty ones. False for n outside 0..65535
    // (nothing changes) or when the table cannot be had (0 frames then).
    bool setFrameCount(int n);
    // The index of the first frame whose label is these length bytes, or -1.
    int findLabel(char const* name, int length) const;
    // Gives frame `frame` the label (length bytes; 0 clears it), growing the
    // table to the frame and making the frame record when needed. False for a
    // bad index or length, or when memory runs out: the table and the label
    // are then as they were (an empty frame record may have been made).
    bool setLabel(int frame, char const* name, int length);
    // The record of frame `index`, grown to and made when needed; null for a
    // bad index or when memory runs out.
    ZFMovieFrame* frameAt(int index);
    // Appends the tag to frame `frame` (its next cleared), growing the table
    // and making the frame when needed; the frame owns it from then on.
    // False for a bad index or when memory runs out: the tag stays the
    // caller's.
    bool addTag(int frame, ZFFrameTag* tag);
    // Destroys a record as the type its code names: a DoAction record
    // releases each action of its list once, a PlaceObject2 record frees its
    // name. Nothing for null.
    static void destroyTag(ZFFrameTag* tag);

private:
    // Makes frame index exist: nothing when it already does; else the table
    // grows to exactly index + 1 slots, the new ones null. False for an index
    // outside 0..65534 or no memory (nothing changes then).
    bool growTo(int index);
    // The record of frame index, made (and the table grown) when the slot
    // is empty; null for a bad index or no memory (nothing changes then).
    ZFMovieFrame* frameRecord(int index);
    void destroyFrames();
};

#endif
