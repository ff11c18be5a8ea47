/*
 * Copies and frees the texts that action records own, releases linked lists of records, and lets
 * go of what a record holds when it is destroyed.
 */
#include "player/runtime/action.h"

#include "player/runtime/movie_clip.h"

#include <cstring>

bool ZFString::assign(char const* text, int32_t n)
{
    if (n < 0 || !text)
        n = 0;
    // The extra byte holds the terminator, so even null or empty text leaves chars non-null with
    // length 0.
    char* block = static_cast<char*>(zbx_malloc_hook(size_t(n) + 1));
    if (!block)
        return false;
    // Copied before the old text goes: the text may be this string's own.
    if (n > 0)
        memcpy(block, text, size_t(n));
    block[n] = 0;
    release();
    chars = block;
    length = n;
    return true;
}

void ZFString::release()
{
    if (chars)
        zbx_free_hook(chars);
    chars = nullptr;
    length = 0;
}

void zfReleaseActionList(ZFAction* first)
{
    for (ZFAction* a = first; a;) {
        ZFAction* following = a->next;
        a->unref();
        a = following;
    }
}

ZFAction_ConstantPool::~ZFAction_ConstantPool()
{
    zbDestroyTArray(pool);
}

ZFAction_SetTarget::~ZFAction_SetTarget()
{
    // The field is emptied before the unref, which may destroy the clip, so nothing run by that
    // can reach it through this record.
    ZFMovieClip* held = clip;
    clip = nullptr;
    if (held)
        held->unref();
}
