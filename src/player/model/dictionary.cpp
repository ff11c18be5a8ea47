/*
 * Stores characters in a table indexed by id, with one counted reference per filled slot. Shapes
 * take gradient textures from the list owned here, so characters are released before that list is
 * deleted. init creates the list and the first slots.
 */
#include "player/model/dictionary.h"

#include "player/model/shape.h"
#include "player/raster/gradient_texture.h"

ZFDictionary::ZFDictionary() : textures(nullptr), background(zfColor(255, 255, 255, 255)) {}

ZFDictionary::~ZFDictionary()
{
    // Characters first: their gradients hand their textures back to the
    // list before it goes.
    clear();
    chars.clear();
    delete textures;
}

bool ZFDictionary::init()
{
    clear();
    delete textures;
    textures = new ZFGradTexList(0);
    if (!textures)
        return false;
    return chars.reset(kInitialSlots);
}

void ZFDictionary::setBackground(ZFColor color)
{
    background = color;
}

bool ZFDictionary::add(ZFChar* c)
{
    if (!c)
        return false;
    // Done before the table is touched, so a failure leaves the slot as it was.
    if (c->kind == ZFChar::kShape && !static_cast<ZFShape*>(c)->resolveTextures(textures))
        return false;
    int i = c->id;
    // With 256 slots, id 255 is handled here, while id 300 goes on to setAt, which grows the
    // table.
    if (i < chars.count) {
        ZFChar* held = chars.data[i];
        if (held == c)
            return true;
        chars.data[i] = c;
        c->addRef();
        if (held)
            held->unref();
        return true;
    }
    if (!chars.setAt(i, c))
        return false;
    c->addRef();
    return true;
}

bool ZFDictionary::remove(int id)
{
    if (id < 0 || id >= chars.count || !chars.data[id])
        return false;
    ZFChar* c = chars.data[id];
    // Emptied first, because unref may delete the character and leave the slot dangling.
    chars.data[id] = nullptr;
    c->unref();
    return true;
}

void ZFDictionary::clear()
{
    for (int i = 0; i < chars.count; ++i) {
        ZFChar* c = chars.data[i];
        if (c) {
            chars.data[i] = nullptr;
            c->unref();
        }
    }
}
