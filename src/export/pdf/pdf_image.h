// Image objects: raster pictures as PDF image external objects, 8 bits per
// component, grey or RGB, rows from the top of the picture down; a picture's
// alpha channel as a second, grey image that the caller attaches to the
// first as its soft mask ("SMask").
//
// Samples by picture format (indexed pictures are first expanded to RGB or
// RGBA through their palette):
//
//   format           colour image                  soft mask
//   1 RGB            /DeviceRGB, the pixels        255 (opaque)
//   2 RGBA           /DeviceRGB, alpha dropped     the alpha bytes
//   3 alpha only     /DeviceGray, 255 (white)      the alpha bytes
//   4 grey           /DeviceGray, the pixels       255 (opaque)
//   5 grey + alpha   /DeviceGray, the grey bytes   the alpha bytes
//   7 RGBA 5551      /DeviceRGB, 5-bit fields x 8  255 where the alpha bit is set, else 0
//
// The caller adds its filters before setPicture / setAlphaPicture and may add
// keys after; the object is then written with ZPDFDoc::writeObject. A sample
// stream that cannot be made complete (no memory for the expanded copy, the
// row buffer or the data) records kZBOSNoMemory in the stream's memory, from
// where it reaches the file.
#ifndef KLV_EXPORT_PDF_PDF_IMAGE_H
#define KLV_EXPORT_PDF_PDF_IMAGE_H

#include "export/pdf/pdf_objects.h"

class ZBPicture;
class ZPDFDoc;

// An external object: a stream numbered by its document when it is made,
// with "Type" /XObject.
class ZPDFXObject : public ZPDFOStream {
public:
    explicit ZPDFXObject(ZPDFDoc* doc);
    ~ZPDFXObject() override;
};

// An image: "Subtype" /Image after "Type".
class ZPDFImage : public ZPDFXObject {
public:
    explicit ZPDFImage(ZPDFDoc* doc);
    ~ZPDFImage() override;

    // "Width", "Height", "BitsPerComponent" 8, "ColorSpace" and the colour
    // samples of pic (not taken over), then finish(). A null picture only
    // finishes.
    void setPicture(const ZBPicture* pic);
    // The same for the picture's soft mask, always /DeviceGray.
    void setAlphaPicture(const ZBPicture* pic);
    // An image whose samples are a complete JPEG file of length bytes:
    // "Width", "Height", "BitsPerComponent" 8, "ColorSpace" (/DeviceGray when
    // gray, else /DeviceRGB), the DCT filter on top of any filters added
    // before, the bytes unchanged, finish().
    void setJPEG(int width, int height, const void* data, int length, bool gray);

private:
    void writeSamples(const ZBPicture* pic, bool mask);
};

#endif
