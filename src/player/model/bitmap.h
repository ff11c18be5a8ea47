// ZFBitmap: the bitmap character (kind 3). It owns one image, whose colour
// bytes it keeps in the player's order (blue, green, red, alpha), and tells
// the rasteriser its size and whether it has transparency.
#ifndef KLV_PLAYER_MODEL_BITMAP_H
#define KLV_PLAYER_MODEL_BITMAP_H

#include "player/model/character.h"
#include "player/model/image.h"

// Called when a bitmap whose image was detached goes: (user data, value).
typedef void (*ZFBitmapReleaseFn)(void* data, int value);

class ZFBitmap : public ZFChar {
public:
    ZFImage* image;                    // owned; null without image
    int32_t width;                     // pixels, copied from the image
    int32_t height;                    // pixels, copied from the image
    uint8_t hasAlpha;                  // 1 for formats 2 and 5, and palette formats 2 and 5
    int32_t releaseValue;              // handed to releaseFunction
    ZFBitmapReleaseFn releaseFunction; // called at destruction when it and releaseValue are set
    void* releaseData;                 // handed to releaseFunction

    // Kind 3 with the id; no image, no callback.
    explicit ZFBitmap(uint16_t id);
    // Deletes the image, then calls the release callback when both its value
    // and its function are set.
    ~ZFBitmap() override;

    // Takes ownership of the image (deleting the one held before), copies
    // its size, sets hasAlpha and swaps its red and blue bytes into the
    // player's order. A null image leaves the bitmap without image.
    void setImage(ZFImage* image);
    // Hands the image over to the caller (who owns it from then on) and
    // records the release callback; null, with nothing recorded, when the
    // bitmap has no image.
    ZFImage* detachImage(int value, ZFBitmapReleaseFn function, void* data);
    // Swaps red and blue of the image once more; 1.
    int swapImageRedBlue();
};

#endif
