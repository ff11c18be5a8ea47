// Test helper: movies of the movie player built in code. A player with its
// dictionary and interpreter, frame records (placements, removals, action
// lists), actions, sprites, buttons and solid shapes, and a short text form
// of what a clip's display list shows.
#ifndef KLV_TESTS_SUPPORT_PLAYER_MOVIES_H
#define KLV_TESTS_SUPPORT_PLAYER_MOVIES_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "player/model/dictionary.h"
#include "player/model/frame_tag.h"
#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/shape.h"
#include "player/model/sprite.h"
#include "player/runtime/action.h"
#include "player/runtime/action_vm.h"
#include "player/runtime/button.h"
#include "player/runtime/display_list.h"
#include "player/runtime/movie_clip.h"

namespace zftest {

// A player with its dictionary and interpreter over a frame of the size
// (twips).
struct Player {
    ZFPlayer player;
    explicit Player(int width = 640, int height = 480)
    {
        EXPECT_TRUE(player.init());
        player.frameXMax = width;
        player.frameYMax = height;
    }
    // Stores the character in the dictionary (which holds it from then on).
    template <class C>
    C* add(C* c)
    {
        EXPECT_TRUE(player.dictionary->add(c));
        return c;
    }
};

// A PlaceObject2 record at the depth; with a character id unless id < 0.
inline ZFPlaceObject2Tag* place(int depth, int id = -1)
{
    ZFPlaceObject2Tag* t = new ZFPlaceObject2Tag();
    t->depth = static_cast<uint16_t>(depth);
    if (id >= 0) {
        t->flags |= ZFPlaceObject2Tag::kHasCharacter;
        t->characterId = static_cast<uint16_t>(id);
    }
    return t;
}

// The record moved by (x, y) twips.
inline ZFPlaceObject2Tag* at(ZFPlaceObject2Tag* t, float x, float y)
{
    t->flags |= ZFPlaceObject2Tag::kHasMatrix;
    t->matrix.setIdentity();
    t->matrix.tx = x;
    t->matrix.ty = y;
    return t;
}

// The record with an instance name.
inline ZFPlaceObject2Tag* named(ZFPlaceObject2Tag* t, char const* name)
{
    t->flags |= ZFPlaceObject2Tag::kHasName;
    size_t n = strlen(name);
    t->name = static_cast<char*>(zbx_malloc_hook(n + 1));
    memcpy(t->name, name, n + 1);
    t->nameLength = static_cast<int32_t>(n);
    return t;
}

inline ZFRemoveObject2Tag* remove2(int depth)
{
    ZFRemoveObject2Tag* t = new ZFRemoveObject2Tag();
    t->depth = static_cast<uint16_t>(depth);
    return t;
}

inline ZFRemoveObjectTag* remove1(int id, int depth)
{
    ZFRemoveObjectTag* t = new ZFRemoveObjectTag();
    t->characterId = static_cast<uint16_t>(id);
    t->depth = static_cast<uint16_t>(depth);
    return t;
}

// Links the actions into one list, each holding one reference from it.
inline ZFAction* actionList(std::initializer_list<ZFAction*> actions)
{
    ZFAction* first = nullptr;
    ZFAction* last = nullptr;
    for (ZFAction* a : actions) {
        a->addRef();
        if (last)
            last->next = a;
        else
            first = a;
        last = a;
    }
    return first;
}

inline ZFDoActionTag* doAction(std::initializer_list<ZFAction*> actions)
{
    ZFDoActionTag* t = new ZFDoActionTag();
    t->actions = actionList(actions);
    return t;
}

inline ZFAction* plain(uint8_t code)
{
    return new ZFAction(code);
}

inline ZFAction* gotoFrame(int frame)
{
    ZFAction_GotoFrame* a = new ZFAction_GotoFrame();
    a->frame = static_cast<uint16_t>(frame);
    return a;
}

inline ZFAction* gotoLabel(char const* label)
{
    ZFAction_GotoLabel* a = new ZFAction_GotoLabel();
    EXPECT_TRUE(a->label.assign(label, static_cast<int32_t>(strlen(label))));
    return a;
}

inline ZFAction* setTarget(char const* path)
{
    ZFAction_SetTarget* a = new ZFAction_SetTarget();
    EXPECT_TRUE(a->target.assign(path, static_cast<int32_t>(strlen(path))));
    return a;
}

// A SetTarget record already resolved to the clip.
inline ZFAction* setTargetClip(ZFMovieClip* clip)
{
    ZFAction_SetTarget* a = new ZFAction_SetTarget();
    clip->addRef();
    a->clip = clip;
    return a;
}

// A movie of n empty frames; the caller holds one reference.
inline ZFMovie* movie(int frames)
{
    ZFMovie* m = new ZFMovie();
    m->addRef();
    EXPECT_TRUE(m->setFrameCount(frames));
    return m;
}

// Appends the records to frame f.
inline void addTags(ZFMovie* m, int f, std::initializer_list<ZFFrameTag*> tags)
{
    for (ZFFrameTag* t : tags)
        EXPECT_TRUE(m->addTag(f, t));
}

// A sprite of n empty frames.
inline ZFSprite* sprite(int id, int frames)
{
    ZFSprite* s = new ZFSprite(static_cast<uint16_t>(id));
    EXPECT_TRUE(s->init(frames));
    return s;
}

// A shape covering the rectangle (twips) with one solid fill of the colour
// (blue, green, red, alpha) on the inside of its four edges.
inline ZFShape* square(int id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, ZFColor color)
{
    ZFShape* s = new ZFShape(static_cast<uint16_t>(id));
    ZFFillStyleArray* fills = ZFFillStyleArray::create(1);
    fills->entries[0].type = ZFFillStyle::kSolid;
    fills->entries[0].color = color;
    fills->entries[0].gradient.opaque = 1;
    EXPECT_TRUE(s->fillStyles.append(fills));
    int32_t const corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    EXPECT_TRUE(s->edges.resize(4));
    for (int i = 0; i < 4; ++i) {
        ZFShapeEdge& e = s->edges.data[i];
        e.straight = 1;
        e.startsOutline = i == 0 ? 1 : 0;
        e.x0 = corners[i][0];
        e.y0 = corners[i][1];
        e.x1 = e.cx = corners[i + 1][0];
        e.y1 = e.cy = corners[i + 1][1];
        e.fill0 = nullptr;
        e.fill1 = &fills->entries[0];
        e.line = nullptr;
    }
    s->linkEdges();
    s->bounds.xMin = static_cast<float>(x0);
    s->bounds.xMax = static_cast<float>(x1);
    s->bounds.yMin = static_cast<float>(y0);
    s->bounds.yMax = static_cast<float>(y1);
    s->empty = 0;
    return s;
}

// A button record.
inline ZFButtonRecord record(uint8_t states, int id, int depth, float x = 0.0f, float y = 0.0f)
{
    ZFButtonRecord r;
    r.flags = states;
    r.characterId = static_cast<uint16_t>(id);
    r.depth = static_cast<uint16_t>(depth);
    r.matrix.setIdentity();
    r.matrix.tx = x;
    r.matrix.ty = y;
    r.cxform.setIdentity();
    return r;
}

// A button of the records, with the conditions (bits, action list).
inline ZFButton* button(int id, std::initializer_list<ZFButtonRecord> records)
{
    ZFButton* b = new ZFButton(static_cast<uint16_t>(id));
    EXPECT_TRUE(b->setRecords(records.begin(), static_cast<int>(records.size())));
    return b;
}

inline void addCondition(ZFButton* b, uint16_t bits, ZFAction* actions)
{
    ZFButton::ActionCondition* c = new ZFButton::ActionCondition();
    c->condition = bits;
    c->actions = actions;
    EXPECT_TRUE(b->conditions.append(c));
}

// What a display list shows, as "depth:id" in depth order ("depth:-" for an
// entry without character), a "*" after an entry with an instance clip.
inline std::string shown(ZFDisplayList const* list)
{
    std::string s;
    if (!list)
        return "(no list)";
    for (int i = 0; i < list->entries.count; ++i) {
        ZFDListObject const* e = list->entries.data[i];
        if (!e)
            continue;
        if (!s.empty())
            s += " ";
        s += std::to_string(i) + ":" + (e->character ? std::to_string(e->character->id) : std::string("-"));
        if (e->instance)
            s += "*";
    }
    return s;
}

inline std::string shown(ZFMovieClip const* clip)
{
    return shown(clip->displayList);
}

// The instance clip at a depth of the clip's list, or null.
inline ZFMovieClip* instanceAt(ZFMovieClip const* clip, int depth)
{
    ZFDisplayList const* list = clip->displayList;
    if (!list || depth >= list->entries.count || !list->entries.data[depth])
        return nullptr;
    return list->entries.data[depth]->instance;
}

} // namespace zftest

#endif
