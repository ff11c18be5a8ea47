// Gradient textures: the cached colour ramps of gradient fills. A ramp is a
// one-row image of 256 entries, entry k the colour of gradient position k,
// in the player's byte order (blue, green, red, alpha); 3 bytes per entry
// when every stop is opaque, else 4. A chart repeats one gradient in many
// shapes, so gradients whose stops differ only in the 3 low bits of their
// colour bytes share one texture (with the colours of the first), and its
// ramp is built once, on the first paint that needs it.
//
// ZFGradTexList hands out counted references to textures; the character
// dictionary owns one list with keepRefs off (a texture lives while some
// gradient uses it), the renderer makes one per picture with keepRefs on
// (the list holds a reference of its own until it goes). A texture that
// outlives its list loses its owner and goes with its last reference.
#ifndef KLV_PLAYER_RASTER_GRADIENT_TEXTURE_H
#define KLV_PLAYER_RASTER_GRADIENT_TEXTURE_H

#include "base/ref_class.h"
#include "base/zbx.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"

#include <cstdint>

class ZFGradTex;
class ZFGradTexList;
class ZFImage;

// The most stops a gradient has; a larger count is read as this many.
constexpr int kZFMaxGradientStops = 8;

// A gradient of up to eight stops, as embedded in a fill style.
struct ZFGradient {
    uint8_t count;                       // stops in use, 1 to 8 (0 in a malformed movie)
    ZFColor colors[kZFMaxGradientStops]; // stop colours
    uint8_t ratios[kZFMaxGradientStops]; // stop positions 0 to 255
    uint8_t opaque;                      // 1 when every stop's alpha is 255
    ZFGradTex* texture;                  // one counted reference, or null

    // The stops that may be read: count, at most 8.
    int stopCount() const { return count < kZFMaxGradientStops ? count : kZFMaxGradientStops; }

    // Same count, the same ratios, and colour bytes that agree in their top 5
    // bits. The opaque flag and the texture are not compared.
    bool sameAs(ZFGradient const& other) const;
};

// Called with (context, handle) when a texture whose ramp got a handle goes.
typedef void (*ZFGradTexReleaseFn)(void* context, int handle);

class ZFGradTex : public ZBRefClass {
public:
    ZFGradTexList* owner;             // the list that made it; null once that list has gone
    int32_t handle;                   // given when the ramp is built; 0 until then
    ZFGradient* gradient;             // private copy (texture null); owned (hooks); null before init
    uint8_t linear;                   // 1 linear, 0 radial
    ZFGradTexReleaseFn releaseHandle; // called at destruction with a handle
    void* releaseContext;             // handed to releaseHandle
    uint8_t keepRamp;                 // getRamp keeps the ramp in `ramp`, owned
    ZFImage* ramp;                    // the kept ramp, or null

    // No references, handle 0, linear, no gradient, no callback, no ramp.
    explicit ZFGradTex(ZFGradTexList* owner);
    // Leaves the owner's list, frees the gradient copy, deletes a kept ramp
    // and calls the release function when a handle was given.
    ~ZFGradTex() override;

    // Stores the kind and a copy of the gradient (its texture cleared).
    // False when the copy cannot be had.
    bool init(ZFGradient const& gradient, bool linear);
    // Builds the ramp of the gradient copy (256 x 1, format 1 when opaque,
    // else 2) and records handle, function and context; with keepRamp the
    // texture keeps the ramp, else the caller owns it. Null when memory runs
    // out or the gradient has no stops (nothing changes then).
    ZFImage* getRamp(int handle, ZFGradTexReleaseFn function, void* context);

private:
    ZFGradTex(ZFGradTex const&) = delete;
    ZFGradTex& operator=(ZFGradTex const&) = delete;
};

class ZFGradTexList {
public:
    ZFTArray<ZFGradTex*> textures; // in order of creation
    int32_t keepRefs;              // non-zero: the list holds a reference on each texture

    explicit ZFGradTexList(int keepRefs);
    // Orphans every texture (dropping the list's own references when it holds
    // them) and releases the array.
    virtual ~ZFGradTexList();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The first texture of the same kind whose gradient is sameAs g, or a new
    // one; with one new reference for the caller. Null when memory runs out.
    ZFGradTex* get(ZFGradient const& g, bool linear);

private:
    ZFGradTexList(ZFGradTexList const&) = delete;
    ZFGradTexList& operator=(ZFGradTexList const&) = delete;
};

// Stores list.get(gradient, linear) in the gradient's texture field and drops
// the reference it held before; true when a texture was had.
bool zfAttachGradTex(ZFGradient* gradient, ZFGradTexList* list, bool linear);

#endif
