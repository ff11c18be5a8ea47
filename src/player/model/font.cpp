#include "player/model/font.h"

ZFFontInfo::~ZFFontInfo()
{
    if (name)
        zbx_free_hook(name);
}

ZFFont::ZFFont(uint16_t id_) : ZFChar(kFont, id_), info(nullptr) {}

ZFFont::~ZFFont()
{
    zbDestroyTArray(glyphShapes);
    delete info;
}

bool ZFFont::setGlyphCount(int n)
{
    // The font owns its glyphs: a table replaced must not lose them.
    zbDestroyTArray(glyphShapes);
    return glyphShapes.reset(n);
}

void ZFFont::setInfo(ZFFontInfo* newInfo)
{
    if (newInfo == info)
        return;
    delete info;
    info = newInfo;
}
