/*
 * Sets up and tears down two frame tags: a placement tag that owns its name, and an action tag
 * that releases its action list.
 */
#include "player/model/frame_tag.h"

#include "player/runtime/action.h"

ZFPlaceObject2Tag::ZFPlaceObject2Tag()
    : ZFFrameTag(kPlaceObject2), flags(0), characterId(0), depth(0), ratio(0), name(nullptr), nameLength(0),
      clipDepth(0)
{
    matrix.setIdentity();
    cxform.setIdentity();
}

ZFPlaceObject2Tag::~ZFPlaceObject2Tag()
{
    if (name)
        zbx_free_hook(name);
    name = nullptr;
    nameLength = 0;
}

ZFDoActionTag::~ZFDoActionTag()
{
    zfReleaseActionList(actions);
    actions = nullptr;
}
