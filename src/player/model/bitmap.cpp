/*
 * Holds one owned image for a bitmap character and caches its size and transparency. setImage
 * takes an image in; detachImage hands it out and records a callback that the destructor runs.
 */
#include "player/model/bitmap.h"

ZFBitmap::ZFBitmap(uint16_t id_)
    : ZFChar(kBitmap, id_), image(nullptr), width(0), height(0), hasAlpha(0), releaseValue(0),
      releaseFunction(nullptr), releaseData(nullptr)
{
}

ZFBitmap::~ZFBitmap()
{
    delete image;
    // A value of 0 means no callback: after detachImage(0, f, d), f is not called here.
    if (releaseValue != 0 && releaseFunction)
        releaseFunction(releaseData, releaseValue);
}

void ZFBitmap::setImage(ZFImage* newImage)
{
    if (image && image != newImage)
        delete image;
    image = newImage;
    if (!image) {
        width = height = 0;
        hasAlpha = 0;
        return;
    }
    width = image->width;
    height = image->height;
    int f = image->format;
    int pf = image->paletteFormat;
    hasAlpha = f == ZFImage::kColorAlpha || f == ZFImage::kGreyAlpha
                       || (f == ZFImage::kPalette && (pf == ZFImage::kColorAlpha || pf == ZFImage::kGreyAlpha))
                   ? 1
                   : 0;
    image->swapRedBlue();
}

ZFImage* ZFBitmap::detachImage(int value, ZFBitmapReleaseFn function, void* data)
{
    if (!image)
        return nullptr;
    releaseValue = value;
    releaseFunction = function;
    releaseData = data;
    ZFImage* out = image;
    // Cleared so the destructor cannot delete what the caller now owns; width, height and hasAlpha
    // keep their values.
    image = nullptr;
    return out;
}

int ZFBitmap::swapImageRedBlue()
{
    if (image)
        image->swapRedBlue();
    return 1;
}
