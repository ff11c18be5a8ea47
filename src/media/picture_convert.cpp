// Conversions between pixel formats, the grey and opacity tests, and the
// palette reductions of indexed pictures.
//
// Every conversion checks the source's format before it reads a pixel: the
// rows of another format are shorter or longer than the loop expects.
#include "media/picture.h"

#include <cstring>

namespace {

// Grey of a colour: weights 11, 16 and 5 out of 32, rounded to nearest.
inline unsigned char greyOf(unsigned r, unsigned g, unsigned b)
{
    // The weights add up to 32, so the shift by 5 divides by their sum and equal channels come
    // back unchanged: three times 255 gives (8160 + 16) >> 5 = 255, which still fits a byte. Pure
    // red gives (2805 + 16) >> 5 = 88.
    return static_cast<unsigned char>((11 * r + 16 * g + 5 * b + 16) >> 5);
}

// The fields of an RGBA 5551 pixel, stored high byte first.
struct Fields5551 {
    unsigned r, g, b; // 5-bit fields
    bool opaque;      // the alpha bit
};

// Joining the two bytes by shifts keeps the result independent of the machine's byte order. Bytes
// 0xF8 0x01 give 0xF801: r = 31, g = 0, b = 0, opaque.
inline Fields5551 fields5551(unsigned char const* p)
{
    unsigned v = (unsigned(p[0]) << 8) | p[1];
    return Fields5551{(v >> 11) & 31, (v >> 6) & 31, (v >> 1) & 31, (v & 1) != 0};
}

// The one pass behind every conversion: a new picture of format `to` whose
// pixel j of stored row i is made by pixel(source pixel, target pixel). A
// pixel function that returns false stops the pass and the result is null.
template <class Pixel>
ZBPicture* convertPixels(ZBPicture const& source, int32_t from, int32_t to, bool carries, Pixel pixel)
{
    // The pixel functions use fixed byte offsets, so the source must have exactly the format they
    // were written for. Null stands for a wrong format, an invalid source, a failed creation or a
    // refused pixel; otherwise the caller owns the new picture.
    if (source.format != from || !source.isValid())
        return nullptr;
    ZBPicture* result = ZBPicture::create(to, source.width, source.height);
    if (!result)
        return nullptr;
    int sourceBytes = zbPictureBytesPerPixel(from);
    int targetBytes = zbPictureBytesPerPixel(to);
    // Both pointers are fetched again from row() for each row, so the pass assumes nothing about
    // the distance between rows.
    for (int32_t i = 0; i < source.height; ++i) {
        unsigned char const* s = source.row(i);
        unsigned char* d = result->row(i);
        for (int32_t j = 0; j < source.width; ++j, s += sourceBytes, d += targetBytes) {
            if (!pixel(s, d)) {
                // The half-filled picture still belongs to this function, so a refused pixel has
                // to free it here.
                delete result;
                return nullptr;
            }
        }
    }
    if (carries)
        result->carryNames(source);
    return result;
}

// True when every pixel of a valid picture of the format passes test.
template <class Test>
bool everyPixel(ZBPicture const& picture, int32_t format, Test test)
{
    // A wrong format or an invalid picture also answers false, so false alone does not prove that
    // some pixel failed the test.
    if (picture.format != format || !picture.isValid())
        return false;
    int bytes = zbPictureBytesPerPixel(format);
    for (int32_t i = 0; i < picture.height; ++i) {
        unsigned char const* p = picture.row(i);
        for (int32_t j = 0; j < picture.width; ++j, p += bytes)
            if (!test(p))
                return false;
    }
    return true;
}

// The formats that the expansions of an indexed picture produce for the
// palette formats 1 to 5 (index 0 unused).
const int32_t kExpandedFormat[6] = {0, kZBPictureRGB, kZBPictureRGBA, kZBPictureRGBA, kZBPictureRGB, kZBPictureRGBA};
// Targets that keep the palette's own layout. They differ from the table above for palette formats
// 3 to 5: an alpha palette, for example, gives one alpha byte per pixel here and a four-byte RGBA
// pixel there.
const int32_t kPaletteOwnFormat[6] = {0,
                                      kZBPictureRGB,
                                      kZBPictureRGBA,
                                      kZBPictureAlpha,
                                      kZBPictureGray,
                                      kZBPictureGrayAlpha};

// Looks every pixel up in a table of 256 target pixels built from the
// palette: one table per picture instead of a decision per pixel.
ZBPicture* expandThroughTable(ZBPicture const& source, bool paletteOwnFormat)
{
    ZBPictureIndexed const* indexed = source.asIndexed();
    if (!indexed || !indexed->isValid())
        return nullptr;
    int32_t pf = indexed->paletteFormat;
    // Both format tables are indexed by pf, so a value outside 1 to 5 has to stop here, before the
    // lookup.
    if (pf < kZBPaletteRGB || pf > kZBPaletteGrayAlpha)
        return nullptr;
    int32_t to = paletteOwnFormat ? kPaletteOwnFormat[pf] : kExpandedFormat[pf];
    unsigned char table[256][4];
    // The table covers all 256 entries and not just paletteCount of them, because a pixel byte is
    // looked up below without a test against the count.
    for (int k = 0; k < 256; ++k) {
        unsigned char const* e = indexed->palette[k];
        unsigned char* t = table[k];
        switch (pf) {
        // Four bytes are copied for an RGB palette as well; its target pixel then takes only the
        // first three.
        case kZBPaletteRGB:
        case kZBPaletteRGBA:
            memcpy(t, e, 4);
            break;
        case kZBPaletteAlpha:
            if (paletteOwnFormat) {
                t[0] = e[3];
            } else {
                t[0] = t[1] = t[2] = 255;
                t[3] = e[3];
            }
            break;
        case kZBPaletteGray:
            // Serves both targets: a one-byte grey pixel takes t[0] alone, an RGB pixel the first
            // three bytes.
            t[0] = t[1] = t[2] = e[0];
            t[3] = 255;
            break;
        default: // grey and alpha
            if (paletteOwnFormat) {
                t[0] = e[0];
                t[1] = e[3];
            } else {
                t[0] = t[1] = t[2] = e[0];
                t[3] = e[3];
            }
            break;
        }
    }
    int bytes = zbPictureBytesPerPixel(to);
    // Copies just the size of a target pixel. Table bytes beyond that size may never have been
    // set, for instance t[1] to t[3] of an alpha palette in its own format.
    return convertPixels(source, kZBPictureIndexed, to, false, [&](unsigned char const* s, unsigned char* d) {
        memcpy(d, table[*s], static_cast<size_t>(bytes));
        return true;
    });
}

} // namespace

// ---------------------------------------------------------------------------
// To grey formats
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::rgbToGray() const
{
    return convertPixels(*this, kZBPictureRGB, kZBPictureGray, true, [](unsigned char const* s, unsigned char* d) {
        d[0] = greyOf(s[0], s[1], s[2]);
        return true;
    });
}

ZBPicture* ZBPicture::rgbToGrayIfGray() const
{
    // Test and conversion share one pass: the first channel is written as the grey, and a pixel
    // whose channels differ makes convertPixels discard the whole picture. A single pixel (10, 10,
    // 11) is enough for null.
    return convertPixels(*this, kZBPictureRGB, kZBPictureGray, true, [](unsigned char const* s, unsigned char* d) {
        d[0] = s[0];
        return s[0] == s[1] && s[0] == s[2];
    });
}

ZBPicture* ZBPicture::rgbaToGrayAlpha() const
{
    // The alpha is copied beside the grey and does not weigh on it.
    return convertPixels(*this, kZBPictureRGBA, kZBPictureGrayAlpha, true,
                         [](unsigned char const* s, unsigned char* d) {
                             d[0] = greyOf(s[0], s[1], s[2]);
                             d[1] = s[3];
                             return true;
                         });
}

ZBPicture* ZBPicture::rgbaToGrayAlphaIfGray() const
{
    // Alpha takes no part in the test: a fully transparent pixel with unequal channels still makes
    // the result null.
    return convertPixels(*this, kZBPictureRGBA, kZBPictureGrayAlpha, true,
                         [](unsigned char const* s, unsigned char* d) {
                             d[0] = s[0];
                             d[1] = s[3];
                             return s[0] == s[1] && s[0] == s[2];
                         });
}

ZBPicture* ZBPicture::rgba5551ToGrayAlpha() const
{
    return convertPixels(*this, kZBPictureRGBA5551, kZBPictureGrayAlpha, true,
                         [](unsigned char const* s, unsigned char* d) {
                             // The shifted fields end at 31 << 3 = 248, so a white 5551 pixel
                             // becomes grey 248 and not 255. The single alpha bit is spread to 0
                             // or 255.
                             Fields5551 f = fields5551(s);
                             d[0] = greyOf(f.r << 3, f.g << 3, f.b << 3);
                             d[1] = f.opaque ? 255 : 0;
                             return true;
                         });
}

ZBPicture* ZBPicture::rgba5551ToGrayAlphaIfGray() const
{
    return convertPixels(*this, kZBPictureRGBA5551, kZBPictureGrayAlpha, true,
                         [](unsigned char const* s, unsigned char* d) {
                             // With equal fields the weighted grey is the shifted field itself, so
                             // an accepted pixel gets the same bytes as from rgba5551ToGrayAlpha.
                             Fields5551 f = fields5551(s);
                             d[0] = static_cast<unsigned char>(f.r << 3);
                             d[1] = f.opaque ? 255 : 0;
                             return f.r == f.g && f.r == f.b;
                         });
}

ZBPicture* ZBPicture::grayAlphaToGrayIfOpaque() const
{
    // Dropping the alpha loses nothing only when it is 255 throughout; one pixel with alpha 254
    // already gives null.
    return convertPixels(*this, kZBPictureGrayAlpha, kZBPictureGray, true,
                         [](unsigned char const* s, unsigned char* d) {
                             d[0] = s[0];
                             return s[1] == 255;
                         });
}

// ---------------------------------------------------------------------------
// To colour formats, additions of alpha
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::rgbToRGBA(unsigned char alpha) const
{
    return convertPixels(*this, kZBPictureRGB, kZBPictureRGBA, false,
                         [alpha](unsigned char const* s, unsigned char* d) {
                             d[0] = s[0];
                             d[1] = s[1];
                             d[2] = s[2];
                             d[3] = alpha;
                             return true;
                         });
}

ZBPicture* ZBPicture::grayToGrayAlpha(unsigned char alpha) const
{
    return convertPixels(*this, kZBPictureGray, kZBPictureGrayAlpha, false,
                         [alpha](unsigned char const* s, unsigned char* d) {
                             d[0] = s[0];
                             d[1] = alpha;
                             return true;
                         });
}

ZBPicture* ZBPicture::grayToRGB() const
{
    return convertPixels(*this, kZBPictureGray, kZBPictureRGB, false, [](unsigned char const* s, unsigned char* d) {
        d[0] = d[1] = d[2] = s[0];
        return true;
    });
}

ZBPicture* ZBPicture::grayAlphaToRGBA() const
{
    return convertPixels(*this, kZBPictureGrayAlpha, kZBPictureRGBA, false,
                         [](unsigned char const* s, unsigned char* d) {
                             d[0] = d[1] = d[2] = s[0];
                             d[3] = s[1];
                             return true;
                         });
}

ZBPicture* ZBPicture::alphaToRGBA() const
{
    // An alpha pixel has no colour of its own, so it becomes white, as expandThroughTable does for
    // an alpha palette.
    return convertPixels(*this, kZBPictureAlpha, kZBPictureRGBA, false, [](unsigned char const* s, unsigned char* d) {
        d[0] = d[1] = d[2] = 255;
        d[3] = s[0];
        return true;
    });
}

ZBPicture* ZBPicture::rgba5551ToRGBA() const
{
    return convertPixels(*this, kZBPictureRGBA5551, kZBPictureRGBA, true,
                         [](unsigned char const* s, unsigned char* d) {
                             // The shift by 3 leaves the low three bits of each colour zero: a
                             // field of 31 becomes 248 and a field of 1 becomes 8.
                             Fields5551 f = fields5551(s);
                             d[0] = static_cast<unsigned char>(f.r << 3);
                             d[1] = static_cast<unsigned char>(f.g << 3);
                             d[2] = static_cast<unsigned char>(f.b << 3);
                             d[3] = f.opaque ? 128 : 0;
                             return true;
                         });
}

// ---------------------------------------------------------------------------
// Colour and alpha apart
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::colorPart() const
{
    // Splits only the formats that hold colour and alpha in the pixel itself; others, such as RGB
    // or indexed, give null. The colour is copied as stored, without multiplying it by the alpha.
    switch (format) {
    case kZBPictureGrayAlpha:
        return convertPixels(*this, kZBPictureGrayAlpha, kZBPictureGray, false,
                             [](unsigned char const* s, unsigned char* d) {
                                 d[0] = s[0];
                                 return true;
                             });
    case kZBPictureRGBA:
        return convertPixels(*this, kZBPictureRGBA, kZBPictureRGB, false, [](unsigned char const* s, unsigned char* d) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            return true;
        });
    case kZBPictureRGBA5551: {
        ZBPicture* rgba = rgba5551ToRGBA();
        if (!rgba)
            return nullptr;
        // The recursion goes one level deep, since the intermediate is RGBA and takes the case
        // above. It is freed whether or not that second step succeeded.
        ZBPicture* result = rgba->colorPart();
        delete rgba;
        return result;
    }
    default:
        return nullptr;
    }
}

ZBPicture* ZBPicture::alphaPart() const
{
    // Position of the alpha byte within a source pixel. The result is a grey picture whose
    // brightness is the opacity, even when the source is an alpha picture.
    int offset;
    switch (format) {
    case kZBPictureRGBA:
        offset = 3;
        break;
    case kZBPictureAlpha:
        offset = 0;
        break;
    case kZBPictureGrayAlpha:
        offset = 1;
        break;
    case kZBPictureRGBA5551:
        // Here the alpha is the lowest bit of the second byte and not a byte of its own, so an
        // offset cannot describe it.
        return convertPixels(*this, kZBPictureRGBA5551, kZBPictureGray, false,
                             [](unsigned char const* s, unsigned char* d) {
                                 d[0] = (s[1] & 1) ? 255 : 0;
                                 return true;
                             });
    default:
        return nullptr;
    }
    // Passing the picture's own format means that the format test in convertPixels cannot fail;
    // its validity test still applies.
    return convertPixels(*this, format, kZBPictureGray, false, [offset](unsigned char const* s, unsigned char* d) {
        d[0] = s[offset];
        return true;
    });
}

// ---------------------------------------------------------------------------
// Indexed pictures
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::expandIndexed() const
{
    // The palette format picks the target: palettes without alpha (1 and 4) give RGB, those with
    // alpha (2, 3 and 5) give RGBA.
    return expandThroughTable(*this, false);
}

ZBPicture* ZBPicture::indexedToRGBOrRGBA() const
{
    return expandThroughTable(*this, false);
}

ZBPicture* ZBPicture::expandIndexedToPaletteFormat() const
{
    // Keeps grey and alpha palettes narrow: a grey palette gives one byte per pixel and a grey and
    // alpha palette two, where expandIndexed would give three and four.
    return expandThroughTable(*this, true);
}

// ---------------------------------------------------------------------------
// To RGB
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::toRGB()
{
    if (!isValid())
        return nullptr;
    // An RGB picture is returned itself and not as a copy, so a caller must compare the pointers
    // before it deletes either one.
    if (format == kZBPictureRGB)
        return this;
    if (format == kZBPictureGray)
        return grayToRGB();
    // The remaining formats reach RGB by way of RGBA. The intermediate is either this picture,
    // which must not be freed here, or a new one that this method owns.
    ZBPicture* intermediate;
    switch (format) {
    case kZBPictureRGBA:
        intermediate = this;
        break;
    case kZBPictureAlpha:
        intermediate = alphaToRGBA();
        break;
    case kZBPictureGrayAlpha:
        intermediate = grayAlphaToRGBA();
        break;
    case kZBPictureIndexed:
        intermediate = indexedToRGBOrRGBA();
        break;
    case kZBPictureRGBA5551:
        intermediate = rgba5551ToRGBA();
        break;
    default:
        return nullptr;
    }
    if (!intermediate)
        return nullptr;
    // A palette without alpha expands straight to RGB. That picture is already the answer, and the
    // RGBA pass below would refuse its format.
    if (intermediate->format == kZBPictureRGB)
        return intermediate;
    ZBPicture* result = convertPixels(*intermediate, kZBPictureRGBA, kZBPictureRGB, false,
                                      [](unsigned char const* s, unsigned char* d) {
                                          d[0] = s[0];
                                          d[1] = s[1];
                                          d[2] = s[2];
                                          return true;
                                      });
    // The names come from this picture and not from the intermediate, because conversions such as
    // alphaToRGBA do not carry them over.
    if (result)
        result->carryNames(*this);
    // Freed only after the pass has read it, and also when that pass failed.
    if (intermediate != this)
        delete intermediate;
    return result;
}

ZBPicture* ZBPicture::rgbaToRGBIfOpaque()
{
    // The test has to come first because toRGB drops the alpha of an RGBA picture without looking
    // at it. As the format is known to be RGBA here, toRGB makes a new picture and does not return
    // this one.
    if (!everyPixel(*this, kZBPictureRGBA, [](unsigned char const* p) { return p[3] == 255; }))
        return nullptr;
    return toRGB();
}

ZBPicture* ZBPicture::rgba5551ToRGBIfOpaque()
{
    // Opaque means that the alpha bit is set in each pixel. As above, a picture that passes comes
    // back as a new one.
    if (!everyPixel(*this, kZBPictureRGBA5551, [](unsigned char const* p) { return (p[1] & 1) != 0; }))
        return nullptr;
    return toRGB();
}

bool ZBPicture::convertToRGBOrRGBA(ZBPicture** picture, bool deleteOld)
{
    if (!picture || !*picture)
        return false;
    ZBPicture* old = *picture;
    ZBPicture* converted;
    switch (old->format) {
    // Nothing to convert: *picture keeps pointing at the same picture, and deleteOld has no
    // effect.
    case kZBPictureRGB:
    case kZBPictureRGBA:
        return true;
    case kZBPictureAlpha:
        converted = old->alphaToRGBA();
        break;
    case kZBPictureGray:
        converted = old->grayToRGB();
        break;
    case kZBPictureGrayAlpha:
        converted = old->grayAlphaToRGBA();
        break;
    case kZBPictureIndexed:
        converted = old->indexedToRGBOrRGBA();
        break;
    case kZBPictureRGBA5551:
        converted = old->rgba5551ToRGBA();
        break;
    default:
        return false;
    }
    // On failure *picture is unchanged and the old picture stays alive, even with deleteOld set.
    if (!converted)
        return false;
    // The old picture may go only now that its replacement exists. Without deleteOld the caller
    // needs its own pointer to it, since *picture is overwritten next.
    if (deleteOld)
        delete old;
    *picture = converted;
    return true;
}

// ---------------------------------------------------------------------------
// Grey tests
// ---------------------------------------------------------------------------

bool ZBPicture::isGrayRGB() const
{
    // Asks the same question as rgbToGrayIfGray without creating a picture.
    return everyPixel(*this, kZBPictureRGB, [](unsigned char const* p) { return p[0] == p[1] && p[0] == p[2]; });
}

bool ZBPicture::isGrayRGBA() const
{
    // The alpha is not looked at, so a picture of varying opacity can still count as grey.
    return everyPixel(*this, kZBPictureRGBA, [](unsigned char const* p) { return p[0] == p[1] && p[0] == p[2]; });
}

bool ZBPicture::isGray5551() const
{
    // Compares the 5-bit fields directly; widening them would not change which are equal.
    return everyPixel(*this, kZBPictureRGBA5551, [](unsigned char const* p) {
        Fields5551 f = fields5551(p);
        return f.r == f.g && f.r == f.b;
    });
}

// ---------------------------------------------------------------------------
// Palette reduction
// ---------------------------------------------------------------------------

void ZBPicture::narrowPaletteFormat()
{
    // Only the paletteFormat value changes and the entries stay as they are. That works because
    // expandThroughTable reads a grey from byte 0 and an alpha from byte 3 of the same four-byte
    // entry.
    ZBPictureIndexed* self = asIndexed();
    if (!self || !self->isValid())
        return;
    bool opaque = true;
    bool grey = true;
    // Looks at the first paletteCount entries, whether or not a pixel uses them, so one unused
    // translucent entry is enough to keep an alpha format.
    for (int32_t i = 0; i < self->paletteCount; ++i) {
        unsigned char const* e = self->palette[i];
        opaque = opaque && e[3] == 255;
        grey = grey && e[0] == e[1] && e[0] == e[2];
    }
    switch (self->paletteFormat) {
    // Entries (10, 10, 10, 255) and (200, 200, 200, 255) turn an RGBA palette into a grey one;
    // with 128 as the second alpha it becomes grey and alpha. One coloured entry leaves only the
    // choice between RGB and RGBA.
    case kZBPaletteRGB:
    case kZBPaletteRGBA:
        if (grey)
            self->paletteFormat = opaque ? kZBPaletteGray : kZBPaletteGrayAlpha;
        else
            self->paletteFormat = opaque ? kZBPaletteRGB : kZBPaletteRGBA;
        break;
    case kZBPaletteGray:
    case kZBPaletteGrayAlpha:
        self->paletteFormat = opaque ? kZBPaletteGray : kZBPaletteGrayAlpha;
        break;
    // An alpha palette keeps its format, whatever the colour bytes of its entries hold.
    default:
        break;
    }
}

// Works in place: marks the entries in use, merges equal ones, numbers the survivors, then
// rewrites pixels and palette together. With entries A, B, A, C and pixels 0, 2, 3, entry 2 merges
// into 0 and entry 3 becomes 1, so the pixels turn into 0, 0, 1 and the palette into A, C.
void ZBPicture::compactPalette()
{
    ZBPictureIndexed* self = asIndexed();
    if (!self || !self->isValid())
        return;
    int32_t count = self->paletteCount;

    // Entries that some pixel uses. Indices at or above the count name no
    // entry; such pixels are left as they are.
    bool used[256] = {};
    for (int32_t i = 0; i < height; ++i) {
        unsigned char const* p = row(i);
        for (int32_t j = 0; j < width; ++j)
            if (p[j] < count)
                used[p[j]] = true;
    }
    // Merging clears used[] for the duplicates, but pixels still name them. This copy remembers
    // which entries need a new index.
    bool marked[256];
    memcpy(marked, used, sizeof used);

    // Equal entries merge into the first of them that is in use.
    int target[256];
    for (int e = 0; e < 256; ++e)
        target[e] = e;
    // A merged entry is skipped as e later on, so a target is always a surviving entry and targets
    // never form chains.
    for (int e = 0; e < count; ++e) {
        if (!used[e])
            continue;
        for (int f = e + 1; f < count; ++f) {
            // All four bytes must match, so two entries of the same colour but different alpha
            // stay apart.
            if (used[f] && memcmp(self->palette[e], self->palette[f], 4) == 0) {
                used[f] = false;
                target[f] = e;
            }
        }
    }

    // The entries still in use are numbered after the merging, so that the
    // new indices have no gaps; a merged entry takes its target's number.
    int newIndex[256] = {};
    int kept = 0;
    for (int e = 0; e < count; ++e)
        if (used[e])
            newIndex[e] = kept++;
    // Stays true only while each entry that a pixel names keeps its index; then the pixels need no
    // rewriting.
    bool identity = true;
    for (int e = 0; e < count; ++e) {
        if (!marked[e])
            continue;
        // The target is a survivor and got its number in the loop above, so it can be read here.
        if (target[e] != e)
            newIndex[e] = newIndex[target[e]];
        if (newIndex[e] != e)
            identity = false;
    }

    // When kept equals count, each entry is in use and distinct, so there is nothing to remove.
    // When kept is 0, no pixel names an entry, and the palette is left alone instead of being
    // emptied.
    if (kept != count && kept > 0) {
        if (identity) {
            // The entries in use are 0 .. kept - 1 and keep their indices:
            // only the unused tail goes.
            self->paletteCount = kept;
        } else {
            // The pixels must change together with the palette below, or they would name the wrong
            // colours. Merged entries need no special case, as newIndex already holds their
            // target's number.
            for (int32_t i = 0; i < height; ++i) {
                unsigned char* p = row(i);
                for (int32_t j = 0; j < width; ++j)
                    if (p[j] < count)
                        p[j] = static_cast<unsigned char>(newIndex[p[j]]);
            }
            unsigned char fresh[256][4];
            // Slots from kept upwards end as opaque black, so no removed colour stays behind the
            // new count.
            for (int e = 0; e < 256; ++e) {
                fresh[e][0] = fresh[e][1] = fresh[e][2] = 0;
                fresh[e][3] = 255;
            }
            for (int e = 0; e < count; ++e)
                if (used[e])
                    memcpy(fresh[newIndex[e]], self->palette[e], 4);
            memcpy(self->palette, fresh, sizeof fresh);
            self->paletteCount = kept;
        }
    }
    // Comes last so that entries removed above no longer count: an unused translucent entry that
    // was dropped cannot hold the palette to an alpha format. It also runs when nothing was
    // removed.
    narrowPaletteFormat();
}
