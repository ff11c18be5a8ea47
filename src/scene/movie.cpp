// FGMovie: the file header, the frame header, the header and control tags
// and the library's definition pass.
#include "scene/movie.h"

#include "io/memory_streams.h"
#include "scene/bitmap.h"
#include "scene/button.h"
#include "scene/float_to_int.h"
#include "scene/library.h"
#include "scene/morph.h"
#include "scene/movie_font.h"
#include "scene/shape.h"
#include "scene/text.h"

// Compressing starts at version 6 because zlib-compressed files exist only from SWF 6 on.
FGMovie::FGMovie(ZBOutStreamBase* out, bool compress_)
    : FGSprite(out, compress_), fontInfo(true), version(compress_ ? 6 : 4), startOffset(0)
{
    // Uncompressed, the output is the caller's stream, which may already
    // hold bytes (the header placeholder among them); compressed, the
    // output is the zlib stream, which counts from 0.
    if (!compress_ && output)
        startOffset = output->getSentBytes();
}

FGMovie::~FGMovie() {}

// A raise only: once needVersion8 has run, this leaves the version at 8, so callers can state
// their needs in whatever order they arise.
void FGMovie::needVersion6()
{
    if (version < 6)
        version = 6;
}

void FGMovie::needVersion7()
{
    if (version < 7)
        version = 7;
}

void FGMovie::needVersion8()
{
    if (version < 8)
        version = 8;
}

void FGMovie::needVersion9()
{
    if (version < 9)
        version = 9;
}

// The version and byte count are read at the moment of the call, so the result is right for the
// file only after the last tag has been sent.
void FGMovie::makeHeader(unsigned char header[8]) const
{
    header[0] = compress ? 'C' : 'F';
    header[1] = 'W';
    header[2] = 'S';
    header[3] = static_cast<unsigned char>(version);
    int64_t sent = output ? output->getSentBytes() : 0;
    // The 8 stands for the header itself, which neither count includes: with an offset of 8 after
    // the placeholder and 108 bytes sent, 100 + 8 gives 108; a compressing stream that took the
    // same 100 bytes counts from 0 and also gives 108.
    zbPutLE32(header + 4, uint32_t(sent - startOffset + 8));
}

bool FGMovie::writeHeader(ZBOutStreamBase& out) const
{
    unsigned char header[8];
    makeHeader(header);
    return out.write(header, 8);
}

bool FGMovie::writeFrameHeader(FGRect const& rect, float rate, int frameCount_)
{
    FGSWFBuffer body;
    body.writeRect(rect);
    // Adding 0.5 before the cut to an integer rounds to the nearest 1/256: 29.97 frames a second
    // makes 7672.32, stored as 7672, and 12 makes exactly 3072 (0x0C00).
    body.appendU16(unsigned(fgFloatToInt(rate * 256.0f + 0.5f)) & 0xFFFF);
    body.appendU16(unsigned(frameCount_) & 0xFFFF);
    body.align();
    return !body.failed && put(body.data, body.size);
}

bool FGMovie::writeBackgroundColor(int red, int green, int blue)
{
    unsigned char body[3] = {static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                             static_cast<unsigned char>(blue)};
    return writeTag(kFGTagSetBackgroundColor, body, 3);
}

bool FGMovie::writeFileAttributes(uint32_t flags)
{
    unsigned char body[4];
    zbPutLE32(body, flags);
    return writeTag(kFGTagFileAttributes, body, 4);
}

bool FGMovie::writeScriptLimits(int maxRecursionDepth, int timeoutSeconds)
{
    FGSWFBuffer body;
    body.appendU16(unsigned(maxRecursionDepth));
    body.appendU16(unsigned(timeoutSeconds));
    return writeTag(kFGTagScriptLimits, body);
}

bool FGMovie::writeProductInfo(uint32_t productId, uint32_t edition, int major, int minor, uint32_t buildLow,
                               uint32_t buildHigh, uint32_t dateLow, uint32_t dateHigh)
{
    FGSWFBuffer body;
    body.appendU32(productId);
    body.appendU32(edition);
    body.appendByte(unsigned(major));
    body.appendByte(unsigned(minor));
    body.appendU32(buildLow);
    body.appendU32(buildHigh);
    body.appendU32(dateLow);
    body.appendU32(dateHigh);
    return writeTag(kFGTagProductInfo, body);
}

// The single and list forms of both tags end here; ids and names are matched by position, so both
// arrays must hold at least count entries.
bool FGMovie::writeNamedIds(int code, int32_t const* ids, ZBStringW const* names, int count)
{
    if (count <= 0)
        return true;
    FGSWFBuffer body;
    body.appendU16(unsigned(count));
    for (int i = 0; i < count; ++i) {
        body.appendU16(unsigned(ids[i]));
        body.writeString(names[i].getChars(), names[i].getLength());
    }
    return writeTag(code, body);
}

bool FGMovie::writeSymbolClass(int id, ZBStringW const& name)
{
    int32_t ids[1] = {id};
    return writeNamedIds(kFGTagSymbolClass, ids, &name, 1);
}

bool FGMovie::writeSymbolClass(ZBTArray<int32_t> const& ids, ZBTOArray<ZBStringW> const& names)
{
    // The shared writer runs to ids.count through both arrays, so with 3 ids and 2 names it would
    // read past the names; unequal lists are refused before a byte is written.
    if (ids.count != names.count)
        return false;
    return writeNamedIds(kFGTagSymbolClass, ids.data, names.data, ids.count);
}

bool FGMovie::exportAssets(int id, ZBStringW const& name)
{
    int32_t ids[1] = {id};
    return writeNamedIds(kFGTagExportAssets, ids, &name, 1);
}

bool FGMovie::exportAssets(ZBTArray<int32_t> const& ids, ZBTOArray<ZBStringW> const& names)
{
    if (ids.count != names.count)
        return false;
    return writeNamedIds(kFGTagExportAssets, ids.data, names.data, ids.count);
}

// The sprite's bytes are copied as they stand at the call, so its timeline has to be finished
// first; tags and frames added afterwards are not in the definition.
bool FGMovie::defineSprite(int id, FGSprite& sprite)
{
    ZBOutMemStream* bytes = sprite.getMemory();
    if (!bytes)
        return false;
    unsigned char head[4] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
                             static_cast<unsigned char>(sprite.frameCount),
                             static_cast<unsigned char>(sprite.frameCount >> 8)};
    return writeTagHeader(kFGTagDefineSprite, int64_t(bytes->size) + 4) && put(head, 4)
           && put(bytes->data, bytes->size);
}

bool FGMovie::defineBinaryData(int id, void const* bytes, int length)
{
    // The length is settled before the tag header goes out, since the header announces it ahead of
    // the body: 10 bytes of data announce 16, missing data 6.
    if (!bytes || length < 0)
        length = 0;
    unsigned char head[6] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8), 0, 0, 0, 0};
    return writeTagHeader(kFGTagDefineBinaryData, int64_t(length) + 6) && put(head, 6) && put(bytes, length);
}

bool FGMovie::defineVideoStream(int id, int frameCount_, int width, int height, int flags, int codec)
{
    FGSWFBuffer body;
    body.appendU16(unsigned(id));
    body.appendU16(unsigned(frameCount_));
    body.appendU16(unsigned(width));
    body.appendU16(unsigned(height));
    body.appendByte(unsigned(flags));
    body.appendByte(unsigned(codec));
    return writeTag(kFGTagDefineVideoStream, body);
}

namespace {

// The DefineSound body before the sound bytes.
void soundHead(unsigned char head[9], int id, int format, uint32_t sampleCount)
{
    head[0] = static_cast<unsigned char>(id);
    head[1] = static_cast<unsigned char>(id >> 8);
    head[2] = static_cast<unsigned char>(format);
    zbPutLE32(head + 3, sampleCount);
    head[7] = 0;
    head[8] = 0;
}

} // namespace

bool FGMovie::defineSound(int id, int format, uint32_t sampleCount, void const* bytes, int length)
{
    if (!bytes || length < 0)
        length = 0;
    unsigned char head[9];
    soundHead(head, id, format, sampleCount);
    return writeTagHeader(kFGTagDefineSound, int64_t(length) + 9) && put(head, 9) && put(bytes, length);
}

bool FGMovie::writeSoundBody(int id, int format, uint32_t sampleCount, void const* bytes, int length,
                             ZBOutStreamBase& out, int& tagCode)
{
    // Set before the first write, so tagCode is 14 even when the write fails; success shows only
    // in the return value.
    tagCode = kFGTagDefineSound;
    unsigned char head[9];
    soundHead(head, id, format, sampleCount);
    if (!out.write(head, 9))
        return false;
    // Missing or empty sound data is not a failure: the body then ends after its nine leading
    // bytes.
    return !bytes || length <= 0 || out.write(bytes, length);
}

bool FGMovie::writeStreamTag(int code, ZBOutMemStream const& body)
{
    return writeTag(code, body.data, body.size);
}

// Three passes over the same list free the tag order from the list order: a text at position 2 may
// use a font at position 9 and still follow it in the file.
bool FGMovie::writeLibrary(FGLib& library)
{
    for (int i = 0; i < library.chars.count; ++i) {
        FGChar* c = library.chars.data[i];
        if (!c || c->id == 0)
            continue;
        bool ok = true;
        switch (c->kind) {
        case FGChar::kShape:
            ok = defineShape(c->id, *static_cast<FGShape*>(c));
            break;
        case FGChar::kMorph:
            ok = defineMorphShape(library, c->id, *static_cast<FGMorph*>(c));
            break;
        case FGChar::kBitmap: {
            FGPicture const* picture = library.pictures.getPicture(static_cast<FGBitmap*>(c)->pictureIndex);
            // An index without a picture passes over this character and leaves ok true; the break
            // leaves the switch, not the loop.
            if (!picture)
                break;
            // A picture that did not encode has no body and tag code 0: tag
            // 0 would be an End tag in the middle of the movie.
            if (picture->tagCode == 0 || !picture->body) {
                ok = false;
                break;
            }
            unsigned char head[2] = {static_cast<unsigned char>(c->id), static_cast<unsigned char>(c->id >> 8)};
            // The stored body begins after the id, so two bitmaps sharing a picture index write
            // the same bytes under their own ids; a body of 500 bytes announces 502.
            ok = writeTagHeader(picture->tagCode, int64_t(picture->body->size) + 2) && put(head, 2)
                 && put(picture->body->data, picture->body->size);
            break;
        }
        case FGChar::kFont: {
            FGFont& font = *static_cast<FGFont*>(c);
            // Below version 6 a font too large for DefineFont keeps its
            // name and codes in a DefineFont2.
            if (fontInfo && (version >= 6 || !fitsDefineFont(font))) {
                ok = defineFont2(c->id, font, false);
            } else {
                ok = defineFont(c->id, font);
                // DefineFontInfo refers to the font by its id, so it follows only a DefineFont
                // that succeeded.
                if (ok && fontInfo)
                    ok = defineFontInfo(c->id, font, false);
            }
            break;
        }
        default:
            break;
        }
        if (!ok)
            return false;
    }
    for (int i = 0; i < library.chars.count; ++i) {
        FGChar* c = library.chars.data[i];
        if (!c || c->id == 0 || c->kind != FGChar::kText)
            continue;
        FGText& text = *static_cast<FGText*>(c);
        // Bounds are refreshed just before the definition, so a text changed since it was last
        // measured does not go out with an old box.
        text.updateBounds();
        if (!defineText(c->id, text))
            return false;
    }
    // Buttons last: their records name shapes and texts (a value label
    // shown through a chart-event button), which must be defined first.
    for (int i = 0; i < library.chars.count; ++i) {
        FGChar* c = library.chars.data[i];
        if (!c || c->id == 0 || c->kind != FGChar::kButton)
            continue;
        if (!defineButton2(c->id, *static_cast<FGButton*>(c)))
            return false;
    }
    return true;
}
