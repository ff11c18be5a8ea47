/*
 * Frees a character's name through the allocation hook at destruction.
 */
#include "player/model/character.h"

#include "base/zbx.h"

ZFChar::~ZFChar()
{
    if (name)
        zbx_free_hook(name);
}
