/*
 * Gives a text defined bounds and transform before it holds records.
 */
#include "player/model/text.h"

ZFText::ZFText(uint16_t id_) : ZFChar(kText, id_), empty(0)
{
    bounds.xMin = bounds.xMax = bounds.yMin = bounds.yMax = 0.0f;
    matrix.setIdentity();
}
