#include "player/raster/gradient_texture.h"

#include "player/model/image.h"

#include <cstring>

bool ZFGradient::sameAs(ZFGradient const& other) const
{
    if (stopCount() != other.stopCount())
        return false;
    int n = stopCount();
    for (int i = 0; i < n; ++i) {
        // Colours that differ only in their 3 low bits share a ramp.
        for (int k = 0; k < 4; ++k) {
            if ((colors[i][k] >> 3) != (other.colors[i][k] >> 3))
                return false;
        }
        if (ratios[i] != other.ratios[i])
            return false;
    }
    return true;
}

ZFGradTex::ZFGradTex(ZFGradTexList* owner_)
    : owner(owner_), handle(0), gradient(nullptr), linear(1), releaseHandle(nullptr), releaseContext(nullptr),
      keepRamp(0), ramp(nullptr)
{
}

ZFGradTex::~ZFGradTex()
{
    if (owner)
        owner->textures.remove(this);
    if (gradient)
        zbx_free_hook(gradient);
    if (keepRamp && ramp)
        delete ramp;
    if (handle != 0 && releaseHandle)
        releaseHandle(releaseContext, handle);
}

bool ZFGradTex::init(ZFGradient const& g, bool linear_)
{
    linear = linear_ ? 1 : 0;
    ZFGradient* copy = static_cast<ZFGradient*>(zbx_malloc_hook(sizeof(ZFGradient)));
    if (!copy)
        return false;
    *copy = g;
    copy->texture = nullptr;
    if (gradient)
        zbx_free_hook(gradient);
    gradient = copy;
    return true;
}

ZFImage* ZFGradTex::getRamp(int handle_, ZFGradTexReleaseFn function, void* context)
{
    // A gradient without stops (a malformed movie) has no ramp; its fill
    // paints nothing.
    if (!gradient || gradient->stopCount() == 0)
        return nullptr;
    ZFGradient const& g = *gradient;
    bool opaque = g.opaque != 0;
    ZFImage* image = ZFImage::create(opaque ? ZFImage::kColor : ZFImage::kColorAlpha, 256, 1, 0);
    if (!image)
        return nullptr;
    int channels = opaque ? 3 : 4;
    uint8_t* entries = image->pixels;
    int n = g.stopCount();
    // Every entry gets its colour from the last writer: the first stop below
    // its ratio, the last stop from its ratio on, then the pairs in order.
    for (int k = 0; k < g.ratios[0]; ++k)
        memcpy(entries + k * channels, g.colors[0].bytes, size_t(channels));
    for (int k = g.ratios[n - 1]; k < 256; ++k)
        memcpy(entries + k * channels, g.colors[n - 1].bytes, size_t(channels));
    for (int i = 0; i + 1 < n; ++i) {
        int r0 = g.ratios[i];
        int r1 = g.ratios[i + 1];
        if (r1 <= r0)
            continue;
        int d = r1 - r0;
        for (int j = 0; j <= d; ++j) {
            uint8_t* entry = entries + (r0 + j) * channels;
            for (int c = 0; c < channels; ++c)
                entry[c] = static_cast<uint8_t>(((d - j) * g.colors[i][c] + j * g.colors[i + 1][c]) / d);
        }
    }
    handle = handle_;
    releaseHandle = function;
    releaseContext = context;
    if (keepRamp) {
        if (ramp && ramp != image)
            delete ramp;
        ramp = image;
    }
    return image;
}

ZFGradTexList::ZFGradTexList(int keepRefs_) : keepRefs(keepRefs_) {}

ZFGradTexList::~ZFGradTexList()
{
    for (int i = 0; i < textures.count; ++i) {
        ZFGradTex* t = textures.data[i];
        if (!t)
            continue;
        // Cleared first, so that a texture going now does not look for
        // itself in this list.
        textures.data[i] = nullptr;
        t->owner = nullptr;
        if (keepRefs)
            t->unref();
    }
    textures.clear();
}

ZFGradTex* ZFGradTexList::get(ZFGradient const& g, bool linear)
{
    uint8_t kind = linear ? 1 : 0;
    for (int i = 0; i < textures.count; ++i) {
        ZFGradTex* t = textures.data[i];
        if (t && t->linear == kind && t->gradient && t->gradient->sameAs(g)) {
            t->addRef();
            return t;
        }
    }
    ZFGradTex* t = new ZFGradTex(this);
    if (!t)
        return nullptr;
    if (!t->init(g, linear) || !textures.append(t)) {
        t->owner = nullptr;
        delete t;
        return nullptr;
    }
    t->addRef();
    if (keepRefs)
        t->addRef();
    return t;
}

bool zfAttachGradTex(ZFGradient* gradient, ZFGradTexList* list, bool linear)
{
    ZFGradTex* previous = gradient->texture;
    gradient->texture = list ? list->get(*gradient, linear) : nullptr;
    // Attaching again (a shape stored twice) must not leak the reference
    // held before; it is dropped after the new one is taken, so a texture
    // that serves both stays alive.
    if (previous)
        previous->unref();
    return gradient->texture != nullptr;
}
