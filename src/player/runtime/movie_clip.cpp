/*
 * Plays a clip's frames by applying their tags to its display list, creates child clips for placed
 * sprites and buttons, and finds clips by name or path. A clip needs a successful init before its
 * frames do anything. executeFrame plays the current frame and then runs and advances the
 * children, but leaves this clip's own step to its caller. Because tags only change the list step
 * by step, gotoFrame and seekFrame go back by clearing it and replaying from frame 0. The player's
 * liveClips count and the nesting level together limit how many clips can be made.
 */
#include "player/runtime/movie_clip.h"

#include "player/model/dictionary.h"
#include "player/model/frame_tag.h"
#include "player/model/morph.h"
#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/sprite.h"
#include "player/runtime/action.h"
#include "player/runtime/action_vm.h"
#include "player/runtime/button.h"
#include "player/runtime/display_list.h"

#include <cstring>

namespace {

// Copies length bytes into an owned name: length 0 frees it; the buffer is
// reallocated only when it is too short. False when memory runs out (the
// name is then as it was).
bool copyName(char*& name, int32_t& nameLength, char const* text, int32_t length)
{
    if (length <= 0 || !text) {
        if (name)
            zbx_free_hook(name);
        name = nullptr;
        nameLength = 0;
        return true;
    }
    // The stored length stands in for the capacity. Going from 6 characters to 2 keeps the 7-byte
    // block, but a later name of 3 reallocates, since only 2 are then on record.
    if (!name || nameLength < length) {
        // One extra byte holds the terminator. The old block stays valid if this fails, so name is
        // replaced only afterwards.
        char* block = static_cast<char*>(zbx_realloc_hook(name, size_t(length) + 1));
        if (!block)
            return false;
        name = block;
    }
    memmove(name, text, size_t(length));
    name[length] = 0;
    nameLength = length;
    return true;
}

// The character at an id of the player's dictionary, or null.
ZFChar* characterAt(ZFPlayer const* player, int id)
{
    ZFDictionary const* d = player ? player->dictionary : nullptr;
    // An id inside the range can still name an empty slot, so callers have to test the result
    // either way.
    if (!d || id < 0 || id >= d->chars.count)
        return nullptr;
    return d->chars.data[id];
}

} // namespace

ZFMovieClip::ZFMovieClip(ZFPlayer* player_)
    : player(player_), name(nullptr), nameLength(0), parent(nullptr), movie(nullptr), currentFrame(0),
      displayList(nullptr), loop(0), playing(1), isButton(0), nesting(0)
{
    // Counted from construction, not from init, so a clip that fails init and is deleted still
    // balances the count in the destructor.
    if (player)
        ++player->liveClips;
}

ZFMovieClip::~ZFMovieClip()
{
    // The list and its entries go while this clip still holds its movie.
    delete displayList;
    displayList = nullptr;
    ZFMovie* m = movie;
    movie = nullptr;
    if (m)
        m->unref();
    if (name)
        zbx_free_hook(name);
    name = nullptr;
    nameLength = 0;
    if (player)
        --player->liveClips;
}

bool ZFMovieClip::mayMakeClip(int level) const
{
    // The check runs before the new clip counts itself, hence < for the live count; the nesting
    // limit itself is still allowed. A sprite whose movie places that same sprite would otherwise
    // nest without end as the frames are run.
    return level <= kZFMaxNesting && (!player || player->liveClips < kZFMaxLiveClips);
}

bool ZFMovieClip::init(char const* name_, int32_t nameLength_, ZFMovieClip* parent_, ZFMovie* movie_, bool loop_)
{
    if (!movie_)
        return false;
    // The list comes before the movie is taken: a clip that fails here and
    // is deleted must not release a movie whose only reference the caller
    // holds without counting it (a new root movie).
    ZFDisplayList* list = new ZFDisplayList();
    if (!list)
        return false;
    // A null name leaves the present one alone, while an empty one clears it. This is the last
    // step that can fail, so movie, list and parent are still untouched on failure.
    if (name_ && !copyName(name, nameLength, name_, nameLength_)) {
        delete list;
        return false;
    }
    // Hands the list the player's shared slot counter, so the lists of all its clips work on one
    // total.
    if (player)
        list->slotTotal = &player->listSlots;
    delete displayList;
    displayList = list;
    parent = parent_;
    nesting = parent_ ? parent_->nesting + 1 : 0;
    // The new movie is counted before the old one is released, so that passing the same movie
    // again cannot drop its last reference.
    movie_->addRef();
    ZFMovie* old = movie;
    movie = movie_;
    if (old)
        old->unref();
    loop = loop_ ? 1 : 0;
    return true;
}

int ZFMovieClip::frameCount() const
{
    return movie ? movie->frameCount : 0;
}

void ZFMovieClip::nextFrame()
{
    int count = frameCount();
    // currentFrame may equal the count, one past the last frame: with 3 frames it goes 0, 1, 2, 3.
    // That resting value is what executeFrame takes as the signal to loop.
    if (currentFrame < count)
        ++currentFrame;
    else
        currentFrame = count;
}

void ZFMovieClip::prevFrame()
{
    if (currentFrame > 0)
        --currentFrame;
}

void ZFMovieClip::rewind()
{
    // Only resets the state; frame 0 is not played until the next executeFrame.
    currentFrame = 0;
    if (displayList)
        displayList->clear();
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

bool ZFMovieClip::executeFrame()
{
    if (!movie || !displayList)
        return false;
    int count = movie->frameCount;
    // With 3 frames, a looping clip at position 3 clears its list and starts again at 0. A clip
    // that is stopped or does not loop stays past its end and runs no tags, but its children go
    // on.
    if (currentFrame == count && loop && playing) {
        // A one-frame looping movie replays its frame over what it shows.
        if (currentFrame > 1)
            displayList->clear();
        currentFrame = 0;
    }
    if (currentFrame < movie->frames.count && movie->frames.data[currentFrame]) {
        // Shared by all tags of the frame, so several action lists need just one SetTarget record.
        bool queued = false;
        for (ZFFrameTag* t = movie->frames.data[currentFrame]->firstTag; t; t = t->next) {
            // A failed tag ends the frame at once, and the children do not run in this step.
            if (!executeTag(t, true, &queued))
                return false;
        }
    }
    // The children's frames. Only this clip's own tags change its list, so
    // the walk may keep its place; the table is read anew all the same.
    for (int i = 0; i < displayList->entries.count; ++i) {
        ZFDListObject* e = displayList->entries.data[i];
        if (!e || !e->instance)
            continue;
        if (!e->character)
            break;
        ZFMovieClip* child = e->instance;
        // A child placed by the tags above plays its first frame in this same step. Its result is
        // ignored, so one failing child does not hold up its siblings.
        child->executeFrame();
        // The child moves on only after its frame has been played, so frame 0 is not skipped.
        if (child->playing)
            child->nextFrame();
    }
    return true;
}

int64_t ZFMovieClip::gotoFrame(int frame)
{
    if (!movie || !displayList)
        return 0;
    int count = movie->frameCount;
    // Clamps to 0 up to and including count; count itself is the position past the last frame.
    int t = frame < 0 ? 0 : (frame < count ? frame : count);
    int64_t work = 0;
    // From position 5, a jump to 2 clears the list, plays frames 0, 1 and 2 and ends at 3. A
    // forward jump goes on from the present position and keeps the list.
    if (t < currentFrame) {
        currentFrame = 0;
        // The returned work adds up the entries cleared here, the frame positions visited and the
        // tags run, so a caller can measure what the jump cost.
        work += displayList->entries.count;
        displayList->clear();
    }
    playing = 0;
    // One queued flag for the whole call: only the target frame queues.
    bool queued = false;
    for (int f = currentFrame; f <= t; ++f) {
        ++work;
        if (f < movie->frames.count && movie->frames.data[f]) {
            for (ZFFrameTag* tag = movie->frames.data[f]->firstTag; tag; tag = tag->next) {
                ++work;
                // Only the target frame queues actions; the frames passed on the way just build
                // the list. A tag that fails does not stop the replay, unlike in executeFrame.
                executeTag(tag, f == t, &queued);
            }
        }
        currentFrame = f + 1;
    }
    // A jump to count leaves the loop at count + 1, a position the looping test in executeFrame
    // would not match.
    if (currentFrame > count)
        currentFrame = count;
    // A completed jump leaves the clip playing, even if it was stopped before.
    playing = 1;
    return work;
}

// Stops short of the target, where gotoFrame plays it: from 2 to 5 this runs frames 2, 3 and 4,
// and frame 5 waits for the next executeFrame. No actions are queued and the playing flag is left
// as it is.
void ZFMovieClip::seekFrame(int frame)
{
    if (!movie || !displayList || frame == currentFrame)
        return;
    int count = movie->frameCount;
    int t = frame < 0 ? 0 : (frame < count ? frame : count);
    // Equality is still possible after clamping: in a 10-frame movie at position 10, a request for
    // 12 becomes 10 and rebuilds the list from the start.
    if (t <= currentFrame) {
        currentFrame = 0;
        displayList->clear();
        if (t == 0)
            return;
    }
    bool queued = false;
    for (int f = currentFrame; f < t; ++f) {
        if (f < movie->frames.count && movie->frames.data[f]) {
            for (ZFFrameTag* tag = movie->frames.data[f]->firstTag; tag; tag = tag->next)
                executeTag(tag, false, &queued);
        }
    }
    currentFrame = t;
}

bool ZFMovieClip::executeTag(ZFFrameTag* tag, bool withActions, bool* queued)
{
    if (!tag || !displayList)
        return false;
    switch (tag->code) {
    case ZFFrameTag::kRemoveObject: {
        ZFRemoveObjectTag const* r = static_cast<ZFRemoveObjectTag const*>(tag);
        // An id without a character removes nothing, and the tag still counts as done.
        if (ZFChar* c = characterAt(player, r->characterId))
            displayList->removeCharacterAt(c, r->depth);
        return true;
    }
    case ZFFrameTag::kRemoveObject2:
        displayList->removeAt(static_cast<ZFRemoveObject2Tag const*>(tag)->depth);
        return true;
    case ZFFrameTag::kDoAction:
        // A queue that cannot take the list stops it; the frame goes on.
        if (withActions)
            queueActions(player ? player->actionVM : nullptr, static_cast<ZFDoActionTag const*>(tag)->actions,
                         queued);
        return true;
    case ZFFrameTag::kPlaceObject2:
        return placeObject(static_cast<ZFPlaceObject2Tag const*>(tag));
    default:
        // Tags with other codes are passed over as successes, so they do not end the frame.
        return true;
    }
}

bool ZFMovieClip::queueActions(ZFActionVM* vm, ZFAction* first, bool* queued)
{
    // An empty list queues nothing, not even the SetTarget record.
    if (!first)
        return true;
    if (!vm)
        return false;
    for (ZFAction* a = first; a; a = a->next) {
        if (!*queued) {
            // A SetTarget record for this clip goes first, so the list acts
            // on this clip whatever target earlier actions left. Without it
            // the list would act on that other target: a record that cannot
            // be made stops the list like a failed append.
            ZFAction_SetTarget* set = new ZFAction_SetTarget();
            if (!set)
                return false;
            // The queued record may be run after this clip has left its parent's list, so it holds
            // a counted reference.
            addRef();
            set->clip = this;
            if (!vm->push(set)) {
                delete set;
                return false;
            }
            *queued = true;
        }
        // Records pushed before a failure stay in the queue; only the rest of the list is lost.
        if (!vm->push(a))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

bool ZFMovieClip::placeObject(ZFPlaceObject2Tag const* tag)
{
    ZFDListObject* e = displayList->entryAt(tag->depth);
    if (!e)
        return false;
    ZFChar* old = e->character;
    ZFChar* now = old;
    if (tag->flags & ZFPlaceObject2Tag::kHasCharacter) {
        now = characterAt(player, tag->characterId);
        // Placing the character already there skips the counting. For a change, the new one is
        // counted before the old one is released.
        if (now != old) {
            if (now)
                now->addRef();
            e->character = now;
            if (old)
                old->unref();
        }
        if (now) {
            // An instance stays only when it already plays this character;
            // otherwise the entry would show one character and play another.
            ZFMovieClip* clip = e->instance;
            bool keep = false;
            // A button is matched by its character and a sprite by its movie, so two sprite
            // characters sharing a movie can keep the same running clip.
            if (now->kind == ZFChar::kButton)
                keep = clip && clip->isButton && static_cast<ZFButtonClip*>(clip)->button == now;
            else if (now->kind == ZFChar::kSprite)
                keep = clip && !clip->isButton && clip->movie == static_cast<ZFSprite*>(now)->movie;
            if (!keep) {
                // Releasing first lets a clip that ends here leave the live count before
                // makeInstance tests the limit.
                e->releaseInstance();
                if ((now->kind == ZFChar::kButton || now->kind == ZFChar::kSprite) && !makeInstance(e, tag))
                    return false;
            }
        }
    }
    if (tag->flags & ZFPlaceObject2Tag::kHasMatrix)
        e->matrix = tag->matrix;
    if (tag->flags & ZFPlaceObject2Tag::kHasCXForm)
        e->cxform = tag->cxform;
    ZFMorph* morph = now && now->kind == ZFChar::kMorph ? static_cast<ZFMorph*>(now) : nullptr;
    // The ratio is set on the morph character, not on the entry, so entries showing the same morph
    // share its current shape.
    if ((tag->flags & ZFPlaceObject2Tag::kHasRatio) && tag->ratio != e->ratio) {
        e->ratio = tag->ratio;
        if (morph && !morph->setRatio(e->ratio))
            return false;
    } else if (morph && now != old && !morph->setRatio(e->ratio)) {
        // A morph newly placed with an unchanged ratio still needs its shape built, because
        // drawObject fails on a morph without one.
        return false;
    }
    // This names the entry only. A clip made above already took the tag's name in makeInstance,
    // and a kept clip retains its own, which is the one findChild compares.
    if ((tag->flags & ZFPlaceObject2Tag::kHasName) && !copyName(e->name, e->nameLength, tag->name, tag->nameLength))
        return false;
    if (tag->flags & ZFPlaceObject2Tag::kHasClipDepth)
        e->clipDepth = tag->clipDepth;
    e->changed = 1;
    return true;
}

bool ZFMovieClip::makeInstance(ZFDListObject* e, ZFPlaceObject2Tag const* tag)
{
    if (!mayMakeClip(nesting + 1))
        return false;
    // placeObject stores the tag's name in the entry only after this call, so a name in the tag
    // has to be read from the tag here.
    char const* clipName = e->name;
    int32_t clipNameLength = e->nameLength;
    if (tag->flags & ZFPlaceObject2Tag::kHasName) {
        // A null would make init leave the name alone; an empty string states that there is none.
        clipName = tag->name ? tag->name : "";
        clipNameLength = tag->name ? tag->nameLength : 0;
    }
    ZFChar* c = e->character;
    if (c->kind == ZFChar::kButton) {
        ZFButton* b = static_cast<ZFButton*>(c);
        ZFButtonClip* clip = new ZFButtonClip(player, b);
        if (!clip)
            return false;
        if (!clip->init(clipName, clipNameLength, this, b->movie)) {
            // No reference has been counted yet, so the clip is deleted directly instead of being
            // released.
            delete clip;
            return false;
        }
        // This is the entry's own reference, which releaseInstance gives up.
        clip->addRef();
        e->instance = clip;
        // It shows its up state at once.
        clip->executeFrame();
        return true;
    }
    ZFMovieClip* clip = new ZFMovieClip(player);
    if (!clip)
        return false;
    // Sprites loop. Unlike a button, the new clip plays nothing here; the child walk in
    // executeFrame plays its first frame.
    if (!clip->init(clipName, clipNameLength, this, static_cast<ZFSprite*>(c)->movie, true)) {
        delete clip;
        return false;
    }
    clip->addRef();
    e->instance = clip;
    return true;
}

// ---------------------------------------------------------------------------
// Names and paths
// ---------------------------------------------------------------------------

ZFMovieClip* ZFMovieClip::findChild(char const* name_, int32_t length) const
{
    if (!displayList)
        return nullptr;
    for (int i = 0; i < displayList->entries.count; ++i) {
        ZFDListObject const* e = displayList->entries.data[i];
        ZFMovieClip* clip = e ? e->instance : nullptr;
        // Comparing lengths first means name_ needs no terminator and a prefix does not match.
        // Case matters, and among clips with the same name the first in list order wins.
        if (!clip || clip->nameLength != length)
            continue;
        // A length of 0 finds the first unnamed child; resolvePath does not ask for that, as it
        // skips empty components.
        if (length == 0 || (clip->name && memcmp(clip->name, name_, size_t(length)) == 0))
            return clip;
    }
    return nullptr;
}

ZFMovieClip* ZFMovieClip::resolvePath(char const* path)
{
    if (!path)
        return nullptr;
    ZFMovieClip* clip = this;
    // A leading slash starts at the player's root. The slash itself then reads as an empty
    // component, which the loop skips.
    if (path[0] == '/') {
        clip = player ? player->root : nullptr;
        if (!clip)
            return nullptr;
    }
    // The components are read in place: nothing is copied or written.
    char const* p = path;
    // For "/a/../b" the components are empty, "a", ".." and "b": start at the root, enter a,
    // return to the root, enter b. An empty path gives this clip, and a trailing slash changes
    // nothing.
    for (;;) {
        char const* end = strchr(p, '/');
        if (!end)
            end = p + strlen(p);
        size_t n = size_t(end - p);
        if (n == 2 && p[0] == '.' && p[1] == '.') {
            // At the top, ".." stays where it is instead of failing.
            if (clip->parent)
                clip = clip->parent;
        } else if (n > 0 && !(n == 1 && p[0] == '.')) {
            // Child names carry 32-bit lengths, so a longer component cannot match and must not be
            // cut down by the cast.
            clip = n <= 0x7FFFFFFF ? clip->findChild(p, static_cast<int32_t>(n)) : nullptr;
            if (!clip)
                return nullptr;
        }
        if (!*end)
            return clip;
        p = end + 1;
    }
}
