// FGSprite: tag headers and the timeline tags.
#include "scene/sprite.h"

#include "base/zbx.h"
#include "io/zlib_streams.h"
#include "scene/abc_file.h"
#include "scene/movie_streams.h"

#include <climits>
#include <cwchar>

namespace {

// A header word has 16 bits: ten for the code above six for the length, so 0x3FF is the largest
// code that fits.
constexpr int kMaxTagCode = 0x3FF;
constexpr int kShortLengthLimit = 0x3F; // 63: the escape of the long form

// Length of a string that may be null: null counts as 0, and a length beyond INT_MAX is held at
// INT_MAX, because the callers pass it on as an int.
int wideLength(wchar_t const* text)
{
    if (!text)
        return 0;
    size_t n = wcslen(text);
    return n > size_t(INT_MAX) ? INT_MAX : int(n);
}

} // namespace

// Being noexcept, it may return null when the allocation fails; the new expression then yields
// null and the constructor doesn't run, so callers must test the pointer.
void* FGSprite::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGSprite::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

// Without a target the sprite creates and owns a memory stream. Uncompressed, output is merely a
// second pointer to target, so ownsOutput stays false and the destructor deletes the stream no
// more than once. If no target can be had, output stays null and put() refuses every write.
FGSprite::FGSprite(ZBOutStreamBase* target_, bool compress_)
    : output(nullptr), ownsOutput(false), target(target_), ownsTarget(false), compress(compress_), frameCount(0)
{
    if (!target) {
        target = new FGMemStream();
        ownsTarget = target != nullptr;
    }
    if (!target)
        return;
    if (compress) {
        output = new FGZStream(target, kZBOutputZLevel);
        ownsOutput = output != nullptr;
    } else {
        output = target;
    }
}

FGSprite::~FGSprite()
{
    // The compressing stream goes first, since it was built on target and must not outlive it.
    if (ownsOutput)
        delete output;
    output = nullptr;
    if (ownsTarget)
        delete target;
    target = nullptr;
}

// Null when the caller supplied the target. Otherwise the stream still belongs to the sprite and
// dies with it.
ZBOutMemStream* FGSprite::getMemory() const
{
    return ownsTarget ? static_cast<ZBOutMemStream*>(target) : nullptr;
}

// The length is limited to INT_MAX because it is narrowed to int for write(). An empty write
// succeeds without touching the stream, so bytes may then be null, but it still fails when there
// is no output.
bool FGSprite::put(void const* bytes, int64_t length)
{
    if (!output || length < 0 || length > INT_MAX)
        return false;
    if (length == 0)
        return true;
    return output->write(bytes, int(length));
}

bool FGSprite::writeTagHeader(int code, int64_t length)
{
    return writeTagHeader(code, length, false);
}

bool FGSprite::writeTagHeader(int code, int64_t length, bool forceLong)
{
    if (code < 0 || code > kMaxTagCode || length < 0 || length > INT32_MAX)
        return false;
    unsigned char header[6];
    // Lengths 0 to 62 fit in the word itself; 63 is the escape, so a body of exactly 63 bytes
    // already takes the long form. Code 9 with length 10 gives 9 * 64 + 10 = 586 = 0x024A, stored
    // low byte first as 4A 02.
    if (!forceLong && length < kShortLengthLimit) {
        unsigned word = (unsigned(code) << 6) | unsigned(length);
        header[0] = static_cast<unsigned char>(word);
        header[1] = static_cast<unsigned char>(word >> 8);
        return put(header, 2);
    }
    unsigned word = (unsigned(code) << 6) | unsigned(kShortLengthLimit);
    header[0] = static_cast<unsigned char>(word);
    header[1] = static_cast<unsigned char>(word >> 8);
    zbPutLE32(header + 2, uint32_t(length));
    return put(header, 6);
}

bool FGSprite::writeTagHeader(FGSWFTagInfo const& info)
{
    return writeTagHeader(info.code, info.length, info.forceLong);
}

bool FGSprite::writeTag(int code, FGSWFBuffer& body)
{
    // Alignment comes before size is read, because the header states the body's length in whole
    // bytes. A failed body is refused before its header goes out, so the output stays untouched.
    body.align();
    if (body.failed)
        return false;
    return writeTag(code, body.data, body.size);
}

bool FGSprite::writeTag(int code, void const* bytes, int64_t length)
{
    if (length > 0 && !bytes)
        return false;
    return writeTagHeader(code, length) && put(bytes, length);
}

bool FGSprite::writeTag(FGSWFTagInfo const& info)
{
    if (!writeTagHeader(info))
        return false;
    if (info.length == 0)
        return true;
    return info.body && put(info.body, info.length);
}

bool FGSprite::writeFrameLabel(wchar_t const* name)
{
    FGSWFBuffer body;
    body.writeString(name, wideLength(name));
    return writeTag(kFGTagFrameLabel, body);
}

bool FGSprite::showFrame()
{
    // Code 1 with length 0: 1 << 6 = 0x0040, low byte first. The frame is counted only once these
    // bytes are written.
    static unsigned char const tag[2] = {0x40, 0x00};
    if (!put(tag, 2))
        return false;
    ++frameCount;
    return true;
}

bool FGSprite::placeObject(int id, int depth, FGSWFMatrix const& matrix, FGSWFCXForm const* cx)
{
    FGSWFBuffer body;
    body.appendU16(unsigned(id));
    body.appendU16(unsigned(depth));
    body.writeMatrix(matrix);
    if (cx)
        body.writeCXForm(*cx);
    return writeTag(kFGTagPlaceObject, body);
}

namespace {

// The PlaceObject2 body; colour is the part that writes the transform.
template <class WriteColor>
void placeObject2Body(FGSWFBuffer& body, int id, int depth, int flags, FGSWFMatrix const& matrix,
                      WriteColor&& colour, int ratio, wchar_t const* name, int clipDepth, int clipActionLength,
                      void const* clipActions)
{
    // The flags byte leads because it tells the reader which of the optional fields follow; their
    // order here is fixed by the format.
    body.appendByte(unsigned(flags) & 0xFF);
    body.appendU16(unsigned(depth));
    if (flags & kFGPlaceCharacter)
        body.appendU16(unsigned(id));
    if (flags & kFGPlaceMatrix)
        body.writeMatrix(matrix);
    if (flags & kFGPlaceColorTransform)
        colour(body);
    if (flags & kFGPlaceRatio)
        body.appendU16(unsigned(ratio));
    if (flags & kFGPlaceName)
        body.writeString(name, wideLength(name));
    if (flags & kFGPlaceClipDepth)
        body.appendU16(unsigned(clipDepth));
    if ((flags & 0xFF) >= kFGPlaceClipActions && clipActionLength > 0 && clipActions)
        body.appendBytes(clipActions, clipActionLength);
}

} // namespace

bool FGSprite::placeObject2(int id, int depth, int flags, FGSWFMatrix const& matrix, FGSWFCXForm const* cx,
                            int ratio, wchar_t const* name, int clipDepth, int clipActionLength,
                            void const* clipActions)
{
    FGSWFBuffer body;
    placeObject2Body(
        body, id, depth, flags, matrix,
        [cx](FGSWFBuffer& out) {
            // Factors are 8.8 fixed point, so 256 multiplies by one and, with zero offsets, leaves
            // colours unchanged. It fills the field when the flag is set but cx is null.
            FGSWFCXForm neutral = {0, 0, 0, 0, 256, 256, 256, 256};
            out.writeCXFormAlpha(cx ? *cx : neutral);
        },
        ratio, name, clipDepth, clipActionLength, clipActions);
    return writeTag(kFGTagPlaceObject2, body);
}

bool FGSprite::placeObject2Alpha(int id, int depth, int flags, FGSWFMatrix const& matrix, int alpha, int ratio,
                                 wchar_t const* name, int clipDepth, int clipActionLength, void const* clipActions)
{
    FGSWFBuffer body;
    placeObject2Body(
        body, id, depth, flags, matrix, [alpha](FGSWFBuffer& out) { out.writeAlphaCXForm(alpha); }, ratio, name,
        clipDepth, clipActionLength, clipActions);
    return writeTag(kFGTagPlaceObject2, body);
}

bool FGSprite::removeObject(int id, int depth)
{
    // The header is ready-made: 0x0144 = 5 * 64 + 4, code 5 with a four-byte body. Only the low 16
    // bits of id and depth are kept.
    unsigned char tag[6] = {0x44, 0x01};
    tag[2] = static_cast<unsigned char>(id);
    tag[3] = static_cast<unsigned char>(id >> 8);
    tag[4] = static_cast<unsigned char>(depth);
    tag[5] = static_cast<unsigned char>(depth >> 8);
    return put(tag, 6);
}

bool FGSprite::removeObject2(int depth)
{
    // 0x0702 = 28 * 64 + 2: code 28, with the depth as its two-byte body.
    unsigned char tag[4] = {0x02, 0x07};
    tag[2] = static_cast<unsigned char>(depth);
    tag[3] = static_cast<unsigned char>(depth >> 8);
    return put(tag, 4);
}

bool FGSprite::doAction(FGSWFBuffer& actions)
{
    // The terminating zero is added to the caller's own buffer, which is therefore changed by the
    // call; the overload with a pool works on a copy.
    actions.appendByte(0);
    return writeTag(kFGTagDoAction, actions);
}

bool FGSprite::doAction(FGSWFConstantPool const& pool, FGSWFBuffer const& actions)
{
    FGSWFBuffer body;
    // The pool precedes the actions because they refer to its entries by index; an empty one is
    // left out.
    if (pool.count >= 1)
        body.constantPool(pool);
    body.appendBytes(actions.data, actions.size);
    body.appendByte(0);
    return writeTag(kFGTagDoAction, body);
}

bool FGSprite::doABC(FGABCFile const& file)
{
    FGSWFBuffer body;
    file.write(body);
    return writeTag(kFGTagDoABC, body);
}

bool FGSprite::doABC2(FGABCFile const& file, uint32_t flags, wchar_t const* name)
{
    FGSWFBuffer body;
    body.appendU32(flags);
    body.writeString(name, wideLength(name));
    file.write(body);
    return writeTag(kFGTagDoABC2, body);
}

bool FGSprite::writeEnd()
{
    static unsigned char const tag[2] = {0x00, 0x00};
    if (!put(tag, 2))
        return false;
    // Closing the compressing stream finishes the compressed data, so this comes after the last
    // tag. Uncompressed, the target is left open.
    if (compress && output)
        return output->close() && output->isOK();
    return true;
}
