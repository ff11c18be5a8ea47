// Image objects and their samples.
#include "export/pdf/pdf_image.h"

#include <cstring>

#include "base/checked_size.h"
#include "export/pdf/pdf_doc.h"
#include "export/pdf/pdf_filters.h"
#include "media/picture.h"

namespace {

// How one stored row becomes one row of samples.
enum class RowKind {
    Direct,   // the row's first bytes as they stand
    Constant, // the same bytes for every row (filled once)
    Picked,   // one or three bytes taken from every pixel
    Fields,   // the 5-5-5-1 fields of every pixel
};

struct SampleRule {
    const char* colorSpace; // without the slash; null: none
    int channels;           // sample bytes per pixel
    RowKind kind;
    int offset;             // Picked: first byte taken of each pixel; Constant: the byte value
};

// The rule of a picture format (after indexed expansion) for the colour
// image or its soft mask; false for a format without samples.
bool sampleRule(int32_t format, bool mask, SampleRule* rule)
{
    if (mask) {
        switch (format) {
        case kZBPictureRGB:
        case kZBPictureGray:
            *rule = SampleRule{"DeviceGray", 1, RowKind::Constant, 255};
            return true;
        case kZBPictureRGBA:
            *rule = SampleRule{"DeviceGray", 1, RowKind::Picked, 3};
            return true;
        case kZBPictureAlpha:
            *rule = SampleRule{"DeviceGray", 1, RowKind::Direct, 0};
            return true;
        case kZBPictureGrayAlpha:
            *rule = SampleRule{"DeviceGray", 1, RowKind::Picked, 1};
            return true;
        case kZBPictureRGBA5551:
            *rule = SampleRule{"DeviceGray", 1, RowKind::Fields, 0};
            return true;
        default:
            return false;
        }
    }
    switch (format) {
    case kZBPictureRGB:
        *rule = SampleRule{"DeviceRGB", 3, RowKind::Direct, 0};
        return true;
    case kZBPictureRGBA:
        *rule = SampleRule{"DeviceRGB", 3, RowKind::Picked, 0};
        return true;
    case kZBPictureAlpha:
        // White under the picture's alpha, as an alpha picture shows.
        *rule = SampleRule{"DeviceGray", 1, RowKind::Constant, 255};
        return true;
    case kZBPictureGray:
        *rule = SampleRule{"DeviceGray", 1, RowKind::Direct, 0};
        return true;
    case kZBPictureGrayAlpha:
        *rule = SampleRule{"DeviceGray", 1, RowKind::Picked, 0};
        return true;
    case kZBPictureRGBA5551:
        *rule = SampleRule{"DeviceRGB", 3, RowKind::Fields, 0};
        return true;
    default:
        return false;
    }
}

// One row of samples from a stored row.
void makeRow(const SampleRule& rule, int32_t format, const unsigned char* source, int width, unsigned char* out)
{
    int bytes = zbPictureBytesPerPixel(format);
    if (rule.kind == RowKind::Picked) {
        for (int x = 0; x < width; ++x, source += bytes)
            for (int c = 0; c < rule.channels; ++c)
                *out++ = source[rule.offset + c];
        return;
    }
    // 5-5-5-1, high byte first: red in bits 15-11, green 10-6, blue 5-1,
    // the alpha bit 0.
    for (int x = 0; x < width; ++x, source += 2) {
        unsigned v = (unsigned(source[0]) << 8) | source[1];
        if (rule.channels == 1) {
            *out++ = (v & 1) ? 255 : 0;
        } else {
            *out++ = static_cast<unsigned char>(((v >> 11) & 31) << 3);
            *out++ = static_cast<unsigned char>(((v >> 6) & 31) << 3);
            *out++ = static_cast<unsigned char>(((v >> 1) & 31) << 3);
        }
    }
}

} // namespace

ZPDFXObject::ZPDFXObject(ZPDFDoc* doc)
{
    if (doc)
        doc->assignNumber(this);
    setName("Type", "XObject");
}

ZPDFXObject::~ZPDFXObject() {}

ZPDFImage::ZPDFImage(ZPDFDoc* doc) : ZPDFXObject(doc)
{
    setName("Subtype", "Image");
}

ZPDFImage::~ZPDFImage() {}

void ZPDFImage::setPicture(const ZBPicture* pic)
{
    writeSamples(pic, false);
}

void ZPDFImage::setAlphaPicture(const ZBPicture* pic)
{
    writeSamples(pic, true);
}

void ZPDFImage::writeSamples(const ZBPicture* pic, bool mask)
{
    if (!pic) {
        finish();
        return;
    }
    setInt("Width", pic->width);
    setInt("Height", pic->height);
    setInt("BitsPerComponent", 8);
    const ZBPicture* source = pic;
    ZBPicture* expanded = nullptr;
    if (pic->format == kZBPictureIndexed && pic->isValid()) {
        expanded = pic->expandIndexed();
        if (!expanded)
            data.mem.setError(kZBOSNoMemory);
        source = expanded;
    }
    SampleRule rule;
    if (source && sampleRule(source->format, mask, &rule)) {
        setName("ColorSpace", rule.colorSpace);
        if (source->isValid()) {
            int width = source->width;
            size_t rowBytes = 0;
            unsigned char* buffer = nullptr;
            if (!zbBlockSize(width, static_cast<size_t>(rule.channels), 0, &rowBytes)) {
                data.mem.setError(kZBOSNoMemory);
            } else if (rule.kind != RowKind::Direct) {
                buffer = static_cast<unsigned char*>(zbx_malloc_hook(rowBytes));
                if (!buffer)
                    data.mem.setError(kZBOSNoMemory);
                else if (rule.kind == RowKind::Constant)
                    memset(buffer, rule.offset, rowBytes);
            }
            if (rowBytes > 0 && (buffer || rule.kind == RowKind::Direct)) {
                ZBOutStreamBase* out = getStream();
                // Stored rows run bottom-up; samples run from the top row.
                for (int32_t i = source->height; i-- > 0;) {
                    const unsigned char* row = source->row(i);
                    if (rule.kind == RowKind::Direct) {
                        out->write(row, static_cast<int>(rowBytes));
                        continue;
                    }
                    if (rule.kind != RowKind::Constant)
                        makeRow(rule, source->format, row, width, buffer);
                    out->write(buffer, static_cast<int>(rowBytes));
                }
            }
            zbx_free_hook(buffer);
        }
    }
    delete expanded;
    finish();
}

void ZPDFImage::setJPEG(int width, int height, const void* bytes, int length, bool gray)
{
    setInt("Width", width);
    setInt("Height", height);
    setInt("BitsPerComponent", 8);
    setName("ColorSpace", gray ? "DeviceGray" : "DeviceRGB");
    addFilter(kZPDFFilterDCT);
    if (bytes && length > 0)
        getStream()->write(bytes, length);
    finish();
}
