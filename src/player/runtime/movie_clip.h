// ZFMovieClip: a running instance of a timeline: the root movie, a placed
// sprite, or (ZFButtonClip) a placed button. A clip executes the control
// tags of its frames against its own display list, queues the frames'
// actions on the player's action interpreter and drives its child clips.
// Frames advance only when the host asks (ZFPlayer::advance, mouseStep).
//
// Clips are counted (ZBRefClass, storage through the hooks): the display
// list entries, the player (root, active button), the action interpreter,
// SetTarget actions and a drawer's button under the pointer hold references.
//
// Limits per player: a clip lies at most kZFMaxNesting levels below the
// root (a button's hit clip counts one level below its button), and at most
// kZFMaxLiveClips clips live at once. A sprite that places itself, or a
// button that names itself, would otherwise make clips without end. A
// placement beyond a limit makes nothing and fails like one that runs out
// of memory.
#ifndef KLV_PLAYER_RUNTIME_MOVIE_CLIP_H
#define KLV_PLAYER_RUNTIME_MOVIE_CLIP_H

#include "base/ref_class.h"

#include <cstdint>

class ZFAction;
class ZFActionVM;
class ZFMovie;
class ZFPlayer;
struct ZFDisplayList;
struct ZFDListObject;
struct ZFFrameTag;
struct ZFPlaceObject2Tag;

// The deepest level below the root at which a clip is made.
constexpr int kZFMaxNesting = 32;
// The most clips of one player alive at once.
constexpr int kZFMaxLiveClips = 4096;

class ZFMovieClip : public ZBRefClass {
public:
    ZFPlayer* player;           // not owned; must outlive the clip
    char* name;                 // NUL-terminated instance name, or null; owned (hooks)
    int32_t nameLength;         // bytes of name without the terminator
    ZFMovieClip* parent;        // the clip whose display list holds this one; not owned; null for
                                // the root, a hit clip and a clip that has left its list
    ZFMovie* movie;             // the timeline played; one counted reference; set by init
    int32_t currentFrame;       // 0-based index of the next frame to execute
    ZFDisplayList* displayList; // owned; made by init
    uint8_t loop;               // restart at frame 0 after the last frame
    uint8_t playing;            // advance after each executed frame; 1 at construction
    uint8_t isButton;           // 1 in a ZFButtonClip
    int32_t nesting;            // levels below the root: 0 for the root, parent's + 1

    // A clip of the player: no name, parent, movie or list, frame 0,
    // playing. Counts itself among the player's live clips.
    explicit ZFMovieClip(ZFPlayer* player);
    // Releases the display list's entries and frees it, releases the movie,
    // frees the name, and leaves the player's live clips.
    ~ZFMovieClip() override;

    // Names the clip and gives it its timeline. A name (nameLength bytes) of
    // length 0 frees the name; null leaves it as it is. Makes an empty
    // display list, sets the parent (and the nesting one below it), retains
    // the movie and sets the loop flag. False for a null movie or when
    // memory runs out: nothing has changed then, and the movie was not
    // taken.
    bool init(char const* name, int32_t nameLength, ZFMovieClip* parent, ZFMovie* movie, bool loop);

    // The movie's frame count, 0 without a movie.
    int frameCount() const;
    // Play and Stop.
    void setPlaying(bool flag) { playing = flag ? 1 : 0; }
    // One frame on, no further than the frame count.
    void nextFrame();
    // One frame back, no further than 0.
    void prevFrame();
    // Frame 0 with the display list cleared.
    void rewind();

    // Executes the frame at currentFrame (wrapping a looping, playing clip
    // at the end to frame 0 first) with its actions queued, then every child
    // clip's frame, moving each playing child on. currentFrame itself is not
    // moved. False when a tag of the frame fails (the children then do not
    // run) or the clip has no timeline.
    bool executeFrame();
    // Goes to a frame (beyond the last: the frame count) for the GotoFrame
    // and GotoLabel actions: from the current frame, or from frame 0 when
    // going back, executes every frame up to it, queues only its actions and
    // leaves currentFrame just after it, playing. Child clips do not run.
    // Returns the work done: frames walked, frame records run and list
    // slots cleared (the action interpreter bounds it per run).
    int64_t gotoFrame(int frame);
    // As gotoFrame without actions and without touching playing, stopping
    // before the frame rather than after it.
    void seekFrame(int frame);
    // Executes one control tag; DoAction queues only with actions wanted,
    // sharing the caller's queued flag. False when the tag fails.
    bool executeTag(ZFFrameTag* tag, bool withActions, bool* queued);
    // Appends the list of actions to the interpreter's queue with this clip
    // as target: a SetTarget record for the clip goes first unless *queued
    // says one went already. False when an append fails; the rest of the
    // list is then not queued.
    bool queueActions(ZFActionVM* vm, ZFAction* first, bool* queued);

    // The instance of the first entry, in depth order, whose clip has this
    // name (length bytes); an unnamed clip matches only the empty name. Null
    // when there is none.
    ZFMovieClip* findChild(char const* name, int32_t length) const;
    // The clip a target path names, or null: components between "/" are
    // instance names searched in each clip's display list, "." and empty
    // ones stay, ".." goes to the parent where there is one; a leading "/"
    // starts at the player's root, anything else at this clip.
    ZFMovieClip* resolvePath(char const* path);

protected:
    // Whether the player may make one more clip at the nesting level.
    bool mayMakeClip(int level) const;

private:
    // The tag of one PlaceObject2 record on this clip's display list.
    bool placeObject(ZFPlaceObject2Tag const* tag);
    // Gives the entry a new sprite or button clip for the character (the
    // old instance already released). False when it cannot be made.
    bool makeInstance(ZFDListObject* entry, ZFPlaceObject2Tag const* tag);

    ZFMovieClip(ZFMovieClip const&) = delete;
    ZFMovieClip& operator=(ZFMovieClip const&) = delete;
};

#endif
