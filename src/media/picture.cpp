// The picture classes: creation, sizing, copies, comparison, flipping, the
// descriptive texts and the palette of indexed pictures.
#include "media/picture.h"

#include <cstring>

#include "base/zbx.h"

namespace {

// The index is the format code; slot 0 belongs to no format and holds 0, so a picture without a
// format gets a stride of 0 and never a pixel block.
const int kBytesPerPixel[8] = {0, 3, 4, 1, 1, 2, 1, 2};

// stride x height as a block size, when it stays within the block limit.
bool blockBytes(int64_t stride, int64_t height, size_t* bytes)
{
    if (stride < 0 || height < 0)
        return false;
    // Dividing the limit instead of multiplying the two factors keeps the test itself from
    // overflowing, and the check for 0 guards the division. A height of 0 passes with 0 bytes:
    // replaceStore turns that down, attachPixels accepts it.
    if (height != 0 && stride > kZBMaxPictureBlock / height)
        return false;
    *bytes = static_cast<size_t>(stride * height);
    return true;
}

} // namespace

int zbPictureBytesPerPixel(int32_t format)
{
    // Codes outside the table give 0 rather than an error, which callers see as a stride of 0.
    return format >= 0 && format <= 7 ? kBytesPerPixel[format] : 0;
}

// Rows are padded to a multiple of four bytes: an RGB row 5 pixels wide needs 15 bytes and gets a
// stride of 16, one 4 pixels wide needs 12 and stays at 12. On failure *stride is not written, so
// the caller must set its own value.
bool zbPictureStride(int32_t format, int64_t width, int32_t* stride)
{
    if (width < 0)
        width = 0;
    int bpp = zbPictureBytesPerPixel(format);
    // width is a 32-bit count in every caller, so the product cannot wrap.
    int64_t bytes = (width * bpp + 3) & ~int64_t(3);
    if (bytes > kZBMaxPictureBlock)
        return false;
    *stride = static_cast<int32_t>(bytes);
    return true;
}

// ---------------------------------------------------------------------------
// Stores
// ---------------------------------------------------------------------------

bool ZBPictureData::realloc(size_t)
{
    // The base store cannot change its size; a store that can overrides this, as ZBPictureDataStd
    // does.
    return false;
}

bool ZBPictureData::isStd() const
{
    return false;
}

ZBPictureDataStd::~ZBPictureDataStd()
{
    // The block goes back through zbx_free_hook, so whatever is handed to this store must come
    // from the matching allocation hooks.
    if (bytes)
        zbx_free_hook(bytes);
}

bool ZBPictureDataStd::realloc(size_t size)
{
    unsigned char* grown = static_cast<unsigned char*>(zbx_realloc_hook(bytes, size));
    // The member is replaced only on success, so after a failure the store still holds the pointer
    // it had.
    if (!grown)
        return false;
    bytes = grown;
    return true;
}

// ---------------------------------------------------------------------------
// Construction and creation
// ---------------------------------------------------------------------------

ZBPicture::ZBPicture(int32_t format)
    : sourceKind(0), userValue(0), width(0), height(0), stride(0), format(format)
{
}

ZBPicture::~ZBPicture()
{
    data.reset();
    width = height = stride = 0;
    // storedName and name are then released by their own destructors, in
    // that order (reverse declaration).
}

// The palette starts as 256 opaque black entries with a count of 1, which already satisfies the
// count check in isValid before a real palette is set.
ZBPictureIndexed::ZBPictureIndexed() : ZBPicture(kZBPictureIndexed), paletteFormat(kZBPaletteRGB), paletteCount(1)
{
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = palette[i][1] = palette[i][2] = 0;
        palette[i][3] = 255;
    }
}

// The new picture has a size of 0x0 and no store, so isValid stays false until setSize,
// allocPixels or attachPixels succeeds.
ZBPicture* ZBPicture::createEmpty(int32_t format)
{
    switch (format) {
    case kZBPictureRGB:
        return new ZBPictureRGB;
    case kZBPictureRGBA:
        return new ZBPictureRGBA;
    case kZBPictureAlpha:
        return new ZBPictureAlpha;
    case kZBPictureGray:
        return new ZBPictureGray;
    case kZBPictureGrayAlpha:
        return new ZBPictureGrayAlpha;
    case kZBPictureIndexed:
        return new ZBPictureIndexed;
    case kZBPictureRGBA5551:
        return new ZBPictureRGBA_5551;
    default:
        return nullptr;
    }
}

ZBPicture* ZBPicture::create(int32_t format, int32_t width, int32_t height)
{
    ZBPicture* picture = createEmpty(format);
    // A width or height of 0 or less also ends here, because replaceStore refuses an empty block;
    // the caller gets either a picture with pixels or null.
    if (picture && !picture->setSize(width, height)) {
        delete picture;
        return nullptr;
    }
    return picture;
}

namespace {

// The creators by class: construct, allocate, or nothing.
template <class P>
ZBPicture* createAllocated(int32_t width, int32_t height)
{
    ZBPicture* picture = new P;
    if (picture && !picture->allocPixels(width, height)) {
        delete picture;
        return nullptr;
    }
    return picture;
}

} // namespace

ZBPicture* ZBPicture::createGray(int32_t width, int32_t height)
{
    return createAllocated<ZBPictureGray>(width, height);
}

ZBPicture* ZBPicture::createRGB(int32_t width, int32_t height)
{
    return createAllocated<ZBPictureRGB>(width, height);
}

ZBPicture* ZBPicture::createGrayAlpha(int32_t width, int32_t height)
{
    return createAllocated<ZBPictureGrayAlpha>(width, height);
}

ZBPicture* ZBPicture::createRGBA(int32_t width, int32_t height)
{
    return createAllocated<ZBPictureRGBA>(width, height);
}

// The stride is taken from the caller and not computed, so the rows of the store may be padded
// differently from what zbPictureStride would give.
ZBPicture* ZBPicture::createWithStore(int32_t format, int32_t width, int32_t height, int32_t stride,
                                      ZBPictureDataStd* store)
{
    ZBPicture* picture = createEmpty(format);
    if (!picture)
        return nullptr;
    picture->width = width;
    picture->height = height;
    picture->stride = stride;
    if (store)
        picture->data = store;
    size_t bytes;
    // With no store given, data stays null and isValid fails, so the result is null. The byte
    // count is computed only for its limit check.
    if (!picture->isValid() || !blockBytes(stride, height, &bytes)) {
        delete picture;
        return nullptr;
    }
    return picture;
}

// ---------------------------------------------------------------------------
// Sizing
// ---------------------------------------------------------------------------

bool ZBPicture::replaceStore(int32_t newWidth, int32_t newHeight)
{
    // The old store is let go before the new block is requested, so this picture does not hold
    // both at once. The price is that a failure leaves it with the new width and height but no
    // pixels.
    data.reset();
    width = newWidth < 0 ? 0 : newWidth;
    height = newHeight < 0 ? 0 : newHeight;
    // A stride beyond the limit leaves 0: the picture has no rows to address.
    if (!zbPictureStride(format, width, &stride)) {
        stride = 0;
        return false;
    }
    size_t bytes;
    if (!blockBytes(stride, height, &bytes) || bytes == 0)
        return false;
    unsigned char* block = static_cast<unsigned char*>(zbx_malloc_hook(bytes));
    if (!block)
        return false;
    ZBPictureDataStd* store = new ZBPictureDataStd(block);
    if (!store) {
        // No store owns the block yet at this point, so it has to be freed by hand; after the
        // assignment below, the store's destructor does it.
        zbx_free_hook(block);
        return false;
    }
    data = store;
    return true;
}

bool ZBPicture::setSize(int32_t newWidth, int32_t newHeight)
{
    // Asking for the size the picture already has keeps the store and its pixels as they are; use
    // allocPixels to force a new block.
    if (newWidth == width && newHeight == height && data)
        return true;
    // This test comes before replaceStore, so an unknown format fails with the old pixels still in
    // place.
    if (format < 1 || format > 7)
        return false;
    return replaceStore(newWidth, newHeight);
}

bool ZBPicture::allocPixels(int32_t newWidth, int32_t newHeight)
{
    return replaceStore(newWidth, newHeight);
}

// On true the picture takes over the block, which must come from the zbx allocation hooks and hold
// stride times height bytes: a 5x2 grey picture has a stride of 8 and needs 16. On false the
// picture is unchanged and the block still belongs to the caller.
bool ZBPicture::attachPixels(int32_t newWidth, int32_t newHeight, void* block)
{
    if (!block || format < 1 || format > 7)
        return false;
    int32_t w = newWidth < 0 ? 0 : newWidth;
    int32_t h = newHeight < 0 ? 0 : newHeight;
    int32_t s;
    size_t bytes;
    if (!zbPictureStride(format, w, &s) || !blockBytes(s, h, &bytes))
        return false;
    ZBPictureDataStd* store = new ZBPictureDataStd(static_cast<unsigned char*>(block));
    if (!store)
        return false;
    width = w;
    height = h;
    stride = s;
    data = store;
    return true;
}

void ZBPicture::makeHeightEven()
{
    // Only the count drops; the block keeps its size and the row with the highest index is no
    // longer addressed. A height of 1 becomes 0, after which isValid is false.
    if (isValid() && (height & 1))
        --height;
}

void ZBPicture::makeWidthEven()
{
    if (!isValid() || !(width & 1))
        return;
    int32_t newStride = stride; // a narrower width always has a stride
    zbPictureStride(format, width - 1, &newStride);
    // The new stride is never larger, so moving the rows down in ascending
    // order never overwrites a row before it has been moved.
    if (newStride != stride) {
        // Going from 5 to 4 RGB pixels changes the stride from 16 to 12, so row 1 moves its 12
        // bytes from offset 16 to offset 12. Source and target overlap, hence memmove. Row 0 is
        // already in place. Grey 7 to 6 keeps a stride of 8 and needs no move.
        size_t rowBytes = static_cast<size_t>(width - 1) * zbPictureBytesPerPixel(format);
        unsigned char* block = bits();
        for (int32_t i = 1; i < height; ++i)
            memmove(block + static_cast<size_t>(i) * newStride, block + static_cast<size_t>(i) * stride, rowBytes);
    }
    --width;
    stride = newStride;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

bool ZBPicture::isValid() const
{
    return width > 0 && height > 0 && data && data->bytes && format >= 1 && format <= 7;
}

bool ZBPictureIndexed::isValid() const
{
    // The upper bound matches the 256 entries of the palette array; a count outside the range
    // makes the whole picture invalid even when its pixels are present.
    return ZBPicture::isValid() && paletteCount >= 1 && paletteCount <= 256 && paletteFormat != 6;
}

ZBPictureIndexed* ZBPicture::asIndexed()
{
    // The cast relies on the indexed format code occurring only in ZBPictureIndexed objects, a
    // pairing that createEmpty sets up; changing format on an existing picture would break it.
    return format == kZBPictureIndexed ? static_cast<ZBPictureIndexed*>(this) : nullptr;
}

ZBPictureIndexed const* ZBPicture::asIndexed() const
{
    return format == kZBPictureIndexed ? static_cast<ZBPictureIndexed const*>(this) : nullptr;
}

bool ZBPicture::hasAlpha() const
{
    // The answer comes from the format and not from the pixels, so a fully opaque RGBA picture
    // still counts as having alpha. For indexed pictures the palette format decides.
    switch (format) {
    case kZBPictureRGBA:
    case kZBPictureAlpha:
    case kZBPictureGrayAlpha:
    case kZBPictureRGBA5551:
        return true;
    case kZBPictureIndexed: {
        int32_t pf = asIndexed()->paletteFormat;
        return pf == kZBPaletteRGBA || pf == kZBPaletteAlpha || pf == kZBPaletteGrayAlpha;
    }
    default:
        return false;
    }
}

// Compares content only: names, sourceKind, userValue and stride play no part.
bool ZBPicture::isEqual(ZBPicture const* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (format != other->format || width != other->width || height != other->height)
        return false;
    if (width > 0 && height > 0) {
        // If either picture lacks pixels, they are equal only when both do.
        if (!bits() || !other->bits())
            return bits() == other->bits();
        // Padding is left out because its bytes carry no picture data: for RGB 5 pixels wide, 15
        // bytes of a 16-byte row are compared.
        size_t rowBytes = static_cast<size_t>(width) * zbPictureBytesPerPixel(format);
        for (int32_t i = 0; i < height; ++i)
            if (memcmp(row(i), other->row(i), rowBytes) != 0)
                return false;
    }
    if (format == kZBPictureIndexed) {
        ZBPictureIndexed const* a = asIndexed();
        ZBPictureIndexed const* b = other->asIndexed();
        if (a->paletteFormat != b->paletteFormat || a->paletteCount != b->paletteCount)
            return false;
        // Validity is not required here, so the count is clamped to keep memcmp inside the array.
        // Entries past the count are ignored.
        int32_t n = a->paletteCount < 0 ? 0 : (a->paletteCount > 256 ? 256 : a->paletteCount);
        if (memcmp(a->palette, b->palette, static_cast<size_t>(n) * 4) != 0)
            return false;
    }
    return true;
}

ZBStringW ZBPicture::formatName() const
{
    ZBStringW text;
    switch (format) {
    case kZBPictureRGB:
        text.format(L"RGB");
        break;
    case kZBPictureRGBA:
        text.format(L"RGBA");
        break;
    case kZBPictureAlpha:
        text.format(L"Alpha");
        break;
    case kZBPictureGray:
        text.format(L"Grayscale");
        break;
    case kZBPictureGrayAlpha:
        text.format(L"Gray+Alpha");
        break;
    case kZBPictureIndexed:
        text.format(L"%d colors", asIndexed()->paletteCount);
        break;
    case kZBPictureRGBA5551:
        text.format(L"RGBA-5551");
        break;
    default:
        break;
    }
    return text;
}

// Gives texts such as "640x480 RGB", or "640x480 16 colors" for an indexed picture; an invalid
// picture gives an empty text.
ZBStringW ZBPicture::sizeText() const
{
    ZBStringW text;
    if (isValid())
        text.format(L"%dx%d %s", width, height, formatName().getChars());
    return text;
}

// The picture is passed as an argument so that null can be described too. A level below 1 selects
// the short form with the validity flag, any other the one with format, size and pixel address.
ZBStringW ZBPicture::describe(ZBPicture const* picture, int level)
{
    ZBStringW text;
    if (!picture)
        text.format(L"<nil>");
    else if (level < 1)
        text.format(L"Picture( $%p, valid=%d, '%s' )", static_cast<void const*>(picture),
                    picture->isValid() ? 1 : 0, picture->name.getChars());
    else
        text.format(L"Picture: $%p fmt=%d %dx%d data=$%p '%s'", static_cast<void const*>(picture), picture->format,
                    picture->width, picture->height, static_cast<void const*>(picture->bits()),
                    picture->name.getChars());
    return text;
}

// ---------------------------------------------------------------------------
// Copies and in-place changes
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::clone() const
{
    if (!isValid())
        return nullptr;
    ZBPicture* copy = create(format, width, height);
    if (!copy)
        return nullptr;
    // Of the descriptive fields only sourceKind is copied; a caller that also wants the names and
    // userValue uses carryNames.
    copy->sourceKind = sourceKind;
    memcpy(copy->bits(), bits(), static_cast<size_t>(stride) * static_cast<size_t>(height));
    // Without this an indexed copy would keep the single black entry from its constructor.
    if (format == kZBPictureIndexed)
        copy->copyPalette(this);
    return copy;
}

bool ZBPicture::flipVertical()
{
    if (!isValid())
        return false;
    unsigned char* swap = static_cast<unsigned char*>(zbx_malloc_hook(static_cast<size_t>(stride)));
    if (!swap)
        return false;
    // Rows are swapped in pairs from the outside in: with a height of 5, 0 and 4, then 1 and 3,
    // while the middle row stays.
    for (int32_t i = 0; i < height / 2; ++i) {
        unsigned char* low = row(i);
        unsigned char* high = row(height - 1 - i);
        memcpy(swap, low, static_cast<size_t>(stride));
        memcpy(low, high, static_cast<size_t>(stride));
        memcpy(high, swap, static_cast<size_t>(stride));
    }
    zbx_free_hook(swap);
    return true;
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

void ZBPicture::setPaletteRGB(int count, unsigned char const* rgb)
{
    ZBPictureIndexed* self = asIndexed();
    // A picture that is not indexed, a count below 1 or a null table leaves everything unchanged,
    // without any report to the caller.
    if (!self || count < 1 || !rgb)
        return;
    self->paletteFormat = kZBPaletteRGB;
    self->paletteCount = count > 256 ? 256 : count;
    // The source is packed three bytes to an entry while the palette holds four, so each entry is
    // widened and made opaque.
    for (int i = 0; i < self->paletteCount; ++i) {
        self->palette[i][0] = rgb[3 * i];
        self->palette[i][1] = rgb[3 * i + 1];
        self->palette[i][2] = rgb[3 * i + 2];
        self->palette[i][3] = 255;
    }
}

void ZBPicture::setPaletteRGBA(int count, unsigned char const* rgba)
{
    ZBPictureIndexed* self = asIndexed();
    if (!self || count < 1 || !rgba)
        return;
    self->paletteFormat = kZBPaletteRGBA;
    self->paletteCount = count > 256 ? 256 : count;
    // The source already has the four-byte layout, so the entries are copied as one block; it must
    // supply as many as the clamped count.
    memcpy(self->palette, rgba, static_cast<size_t>(self->paletteCount) * 4);
}

void ZBPicture::copyPalette(ZBPicture const* other)
{
    ZBPictureIndexed* self = asIndexed();
    ZBPictureIndexed const* source = other ? other->asIndexed() : nullptr;
    if (!self || !source)
        return;
    self->paletteFormat = source->paletteFormat;
    self->paletteCount = source->paletteCount;
    // All 256 entries are copied, including those past the count, so both tables match completely.
    memcpy(self->palette, source->palette, sizeof self->palette);
}

// Takes over the descriptive fields only; pixels, size and palette stay as they are.
// jpegRecompress uses it because a picture decoded from the packing has none of them.
void ZBPicture::carryNames(ZBPicture const& from)
{
    name = from.name;
    storedName = from.storedName;
    sourceKind = from.sourceKind;
    userValue = from.userValue;
}
