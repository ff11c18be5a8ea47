// Test helpers for pictures: pictures filled with patterns, and PNG and JPEG
// data written and read with libpng's and libjpeg's own code, so the
// system's readers and writers are checked against the libraries rather
// than against themselves.
#ifndef KLV_TESTS_MEDIA_PICTURE_FIXTURES_H
#define KLV_TESTS_MEDIA_PICTURE_FIXTURES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/picture.h"

typedef std::vector<unsigned char> ByteVec;

// Owns a picture (class-level delete: hook memory).
typedef std::unique_ptr<ZBPicture> PicturePtr;

// The byte at channel c of pixel j of stored row i in patterned pictures.
inline unsigned char patternByte(int i, int j, int c)
{
    return static_cast<unsigned char>(i * 37 + j * 11 + c * 71 + 5);
}

// A picture of the format with every pixel byte from patternByte and every
// padding byte 0xEE. Indexed pictures get a 256-entry RGBA palette of
// pattern colours and indices below paletteCount.
ZBPicture* patterned(int32_t format, int width, int height, int paletteCount = 256);
// A picture whose every pixel is the given bytes.
ZBPicture* filled(int32_t format, int width, int height, ByteVec const& pixel);
// The bytes of pixel (j, stored row i).
ByteVec pixelAt(ZBPicture const& picture, int i, int j);
// The bytes of pixel (j, row t from the top of the image).
ByteVec pixelFromTop(ZBPicture const& picture, int t, int j);
// The whole pixel block, padding included (stride x height bytes).
ByteVec blockOf(ZBPicture const& picture);
// The pixel bytes of every stored row, padding left out, bottom row first.
ByteVec pixelBytes(ZBPicture const& picture);
// Bytes written to a ZBOutMemStream or held in a block.
ByteVec bytesOf(unsigned char const* data, int size);

// A PNG as libpng writes it. Rows top first, in libpng's packed layout for
// the bit depth (rowBytes each).
struct PngSpec {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = 2;
    bool interlaced = false;
    ByteVec rows;
    ByteVec palette;  // R, G, B triplets
    ByteVec alphas;   // tRNS of a palette image
    int transGray = -1; // tRNS grey value (RGB: this value in each channel), -1 for none
};
ByteVec libpngWrite(PngSpec const& spec);

// A PNG read with libpng's simplified reader into the given format (one of
// PNG_FORMAT_*), rows top first. False when libpng refuses it.
bool libpngRead(ByteVec const& png, uint32_t format, ByteVec* pixels, int* width, int* height);
// A picture's pixels, red, green, blue, top row first, as libpng reads the
// PNG the picture writes of itself; empty for a null picture. width and
// height, when given, get the PNG's size.
ByteVec picturePixels(ZBPicture const* picture, int* width = nullptr, int* height = nullptr);
// The IHDR fields: width, height, bit depth, colour type, interlace.
struct PngHeader {
    uint32_t width, height;
    int bitDepth, colorType, interlace;
};
bool pngHeader(ByteVec const& png, PngHeader* header);

// A JPEG as libjpeg writes it from top-first rows of components bytes per
// pixel: 1 grey, 3 RGB, 4 CMYK.
ByteVec libjpegWrite(ByteVec const& rows, int width, int height, int components, int quality = 90);
// A JPEG decoded by libjpeg into top-first rows; false when it refuses.
struct JpegImage {
    int width = 0;
    int height = 0;
    int components = 0;
    ByteVec pixels;
};
bool libjpegRead(ByteVec const& jpeg, JpegImage* image);

// The top-first rows of a picture (stored rows reversed), pixel bytes only.
ByteVec topFirstRows(ZBPicture const& picture);

// Largest difference between two byte sequences of one length (255 for
// different lengths).
int maxDifference(ByteVec const& a, ByteVec const& b);

#endif
