// Downscalers of raw blocks of interleaved 8-bit pixels: exact halvings and
// quarterings by box averaging, an area-averaging downscale in 16.16 fixed
// point, and a bilinear resampler. They know nothing of picture formats.
//
// A block is width x height pixels of bpp bytes (channels), rows `stride`
// bytes apart (at least width x bpp) from the first byte of the first row;
// whether that row is the top or the bottom does not matter. Channels are
// averaged independently. bpp 5 means four-byte pixels whose first three
// channels are averaged and whose fourth byte is not written (halve and
// quarter only).
//
// The callback (may be null) is polled before a row is made: first after n
// rows, then after every n + 1, where n = K / (source width x bpp), at least
// 1 (K 0x40000 for the halvings, 0x20000 for the quartering, 0x10000 for the
// main passes of downscale and resample). A nonzero answer cancels: the
// result is false and the rows made so far stay written.
//
// Results: true when done. False for sizes below a function's minimum, a
// halved dimension below 1, no memory for a work buffer, or a cancel. A bpp
// that a function does not handle gives true with nothing written (the
// downscale refuses it with false).
#ifndef KLV_MEDIA_PICTURE_DOWNSCALE_H
#define KLV_MEDIA_PICTURE_DOWNSCALE_H

#include "media/picture_progress.h"

// (width / 2) x (height / 2): each pixel (a + b + c + d) >> 2 of a 2 x 2
// block; bpp 1 to 5.
bool zbImageHalve(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                  unsigned char* dst, ZBProgressFn progress, void* user);
// (width / 2) x height: (a + b) >> 1 of horizontal neighbours; bpp 1 to 4.
bool zbImageHalveWidth(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                       unsigned char* dst, ZBProgressFn progress, void* user);
// width x (height / 2): (a + b) >> 1 of vertical neighbours; bpp 1 to 4.
bool zbImageHalveHeight(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                        unsigned char* dst, ZBProgressFn progress, void* user);
// The workers of the three halvings without the entry's size test; false
// when the halved dimension is below 1. Target and source may be the same
// block with the same stride (the rows are made in place).
bool zbImageHalveRaw(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                     unsigned char* dst, ZBProgressFn progress, void* user);
bool zbImageHalveWidthRaw(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                          unsigned char* dst, ZBProgressFn progress, void* user);
bool zbImageHalveHeightRaw(int width, int height, int bpp, int srcStride, unsigned char const* src,
                           int dstStride, unsigned char* dst, ZBProgressFn progress, void* user);
// (width / 4) x (height / 4): the sum of a 4 x 4 block >> 4; width and height
// at least 4; bpp 1 to 5.
bool zbImageQuarter(int width, int height, int bpp, int srcStride, unsigned char const* src, int dstStride,
                    unsigned char* dst, ZBProgressFn progress, void* user);
// Any target size, by area averaging (factors of 16 and more are first
// halved away); bpp 1 to 4.
bool zbImageDownscale(int srcWidth, int srcHeight, int bpp, int srcStride, unsigned char const* src,
                      int dstWidth, int dstHeight, int dstStride, unsigned char* dst, ZBProgressFn progress,
                      void* user);
// Any target size, bilinear (factors of 2 and more are first halved away);
// bpp 1 to 4, other counts leave the target unwritten.
bool zbImageResample(int srcWidth, int srcHeight, int bpp, int srcStride, unsigned char const* src,
                     int dstWidth, int dstHeight, int dstStride, unsigned char* dst, ZBProgressFn progress,
                     void* user);

#endif
