/*
 * Builds a button's four states as the frames of one movie and steps clips through it. setRecords
 * stores only what differs between one state and the next, so a state is reached by executing the
 * frames in order from 0, and both init and event do so. The button clip moves among frames 0 to 2
 * as events arrive, while the hit clip is run to frame 3 during init.
 */
#include "player/runtime/button.h"

#include "player/model/frame_tag.h"
#include "player/model/movie.h"
#include "player/runtime/action.h"

// ---------------------------------------------------------------------------
// ZFButton
// ---------------------------------------------------------------------------

ZFButton::ActionCondition::~ActionCondition()
{
    zfReleaseActionList(actions);
    actions = nullptr;
}

ZFButton::ZFButton(uint16_t id_) : ZFChar(kButton, id_), trackAsMenu(0), movie(nullptr) {}

ZFButton::~ZFButton()
{
    zbDestroyTArray(conditions);
    ZFMovie* held = movie;
    movie = nullptr;
    if (held)
        held->unref();
}

namespace {

// Appends a record to a frame of the movie; a refused record is destroyed.
bool appendTag(ZFMovie* movie, int frame, ZFFrameTag* tag)
{
    if (!tag)
        return false;
    if (movie->addTag(frame, tag))
        return true;
    ZFMovie::destroyTag(tag);
    return false;
}

} // namespace

bool ZFButton::setRecords(ZFButtonRecord const* records, int count)
{
    if (movie) {
        movie->unref();
        movie = nullptr;
    }
    ZFMovie* m = new ZFMovie();
    if (!m)
        return false;
    // This reference passes to the movie field on success and is given back by the unref on
    // failure.
    m->addRef();
    // s(-1) = 0, then the state bits of frames 0 to 3.
    static uint8_t const kBits[5] = {0, ZFButtonRecord::kUp, ZFButtonRecord::kOver, ZFButtonRecord::kDown,
                                     ZFButtonRecord::kHit};
    bool ok = m->setFrameCount(4);
    // A record with flags 0x03 (up and over) is placed in frame 0, left alone in frame 1, removed
    // in frame 2 and not touched in frame 3.
    for (int k = 0; ok && k < 4; ++k) {
        uint8_t before = kBits[k];
        uint8_t now = kBits[k + 1];
        // Removals come before placements: a remove record carries only a depth, so after a
        // placement at the same depth it would take out the new character.
        for (int i = 0; ok && i < count; ++i) {
            ZFButtonRecord const& r = records[i];
            if ((r.flags & before) && !(r.flags & now)) {
                ZFRemoveObject2Tag* tag = new ZFRemoveObject2Tag();
                if (tag)
                    tag->depth = r.depth;
                ok = appendTag(m, k, tag);
            }
        }
        for (int i = 0; ok && i < count; ++i) {
            ZFButtonRecord const& r = records[i];
            if ((r.flags & now) && !(r.flags & before)) {
                ZFPlaceObject2Tag* tag = new ZFPlaceObject2Tag();
                if (tag) {
                    tag->flags = ZFPlaceObject2Tag::kHasCharacter | ZFPlaceObject2Tag::kHasMatrix
                                 | ZFPlaceObject2Tag::kHasCXForm;
                    tag->characterId = r.characterId;
                    tag->depth = r.depth;
                    tag->matrix = r.matrix;
                    tag->cxform = r.cxform;
                }
                ok = appendTag(m, k, tag);
            }
        }
    }
    if (!ok) {
        m->unref();
        return false;
    }
    movie = m;
    return true;
}

// Edits the placement records only; entries already on a display list hold a cxform of their own,
// and an event that keeps the state executes no frame.
void ZFButton::setCxform(ZFCXForm const& cxform)
{
    if (!movie)
        return;
    for (int k = 0; k < movie->frames.count; ++k) {
        ZFMovieFrame* f = movie->frames.data[k];
        for (ZFFrameTag* t = f ? f->firstTag : nullptr; t; t = t->next) {
            if (t->code == ZFFrameTag::kPlaceObject2)
                static_cast<ZFPlaceObject2Tag*>(t)->cxform = cxform;
        }
    }
}

bool ZFButton::isMenu(ZFButtonClip const* clip)
{
    return clip && clip->button && clip->button->trackAsMenu;
}

// ---------------------------------------------------------------------------
// ZFButtonClip
// ---------------------------------------------------------------------------

ZFButtonClip::ZFButtonClip(ZFPlayer* player_, ZFButton* button_)
    : ZFMovieClip(player_), button(button_), hitClip(nullptr)
{
    if (button)
        button->addRef();
    isButton = 1;
    // The frame stands for the pointer state, so event moves it and the clip must not advance by
    // itself.
    playing = 0;
}

ZFButtonClip::~ZFButtonClip()
{
    ZFButton* b = button;
    button = nullptr;
    if (b)
        b->unref();
    ZFMovieClip* h = hitClip;
    hitClip = nullptr;
    if (h)
        h->unref();
}

bool ZFButtonClip::init(char const* name_, int32_t nameLength_, ZFMovieClip* parent_, ZFMovie* movie_)
{
    if (!ZFMovieClip::init(name_, nameLength_, parent_, movie_, false))
        return false;
    if (hitClip) {
        hitClip->unref();
        hitClip = nullptr;
    }
    // The hit clip has no parent, so its level is counted from this clip.
    if (!mayMakeClip(nesting + 1))
        return false;
    ZFMovieClip* h = new ZFMovieClip(player);
    if (!h)
        return false;
    if (!h->init("", 0, nullptr, movie_, false)) {
        delete h;
        return false;
    }
    h->nesting = nesting + 1;
    h->addRef();
    hitClip = h;
    // Frame 3 holds only its differences from frame 2, so all four frames are executed to build
    // the hit state.
    for (int k = 0; k < 4; ++k) {
        if (k > 0)
            h->nextFrame();
        h->executeFrame();
    }
    return true;
}

bool ZFButtonClip::event(int bit, ZFActionVM* vm)
{
    int state;
    switch (bit) {
    case 0x01: // idle to over-up
    case 0x08: // over-down to over-up
        state = 1;
        break;
    case 0x02:  // over-up to idle
    case 0x40:  // out-down to idle
    case 0x100: // over-down to idle
        state = 0;
        break;
    case 0x04: // over-up to over-down
    case 0x10: // over-down to out-down
    case 0x20: // out-down to over-down
    case 0x80: // idle to over-down
        state = 2;
        break;
    default:
        return false;
    }
    // The actions run on the clip that holds the button. A button that has
    // left its list has no such clip any more and queues nothing.
    if (parent && button) {
        // A condition may hold several bits: 0x09 queues its actions for 0x01 and for 0x08. This
        // comes before the frame check, so 0x10 after 0x04 still queues actions although the state
        // stays 2.
        bool queued = false;
        for (int i = 0; i < button->conditions.count; ++i) {
            ZFButton::ActionCondition const* c = button->conditions.data[i];
            if (c && (c->condition & bit))
                parent->queueActions(vm, c->actions, &queued);
        }
    }
    if (currentFrame == state)
        return true;
    // Going back from down (2) to over (1) also starts at frame 0, as the frames hold only forward
    // differences: frame 0 is executed, then frame 1.
    rewind();
    executeFrame();
    for (int k = 1; k <= state; ++k) {
        nextFrame();
        executeFrame();
    }
    return true;
}
