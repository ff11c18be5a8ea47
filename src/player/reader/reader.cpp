// ZFReader: the load entries, the file header and body, the tag loop with
// its control tags, sprites, names and assets, and the byte-level fields.
#include "player/reader/reader.h"

#include "player/model/dictionary.h"
#include "player/model/frame_tag.h"
#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/sprite.h"
#include "player/reader/input_streams.h"

#include <climits>
#include <cstring>

namespace {

// The tag codes the loop handles.
enum TagCode {
    // The values are the codes as they stand in the file's tag headers, so they cannot be
    // renumbered. A code missing here falls to the default case in readTags and is skipped.
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kFreeCharacter = 3,
    kPlaceObject = 4,
    kRemoveObject = 5,
    kDefineBits = 6,
    kDefineButton = 7,
    kJPEGTables = 8,
    kSetBackgroundColor = 9,
    kDefineFont = 10,
    kDefineText = 11,
    kDoAction = 12,
    kDefineFontInfo = 13,
    kDefineBitsLossless = 20,
    kDefineBitsJPEG2 = 21,
    kDefineShape2 = 22,
    kDefineButtonCxform = 23,
    kPathsArePostScript = 25,
    kPlaceObject2 = 26,
    kRemoveObject2 = 28,
    kReleaseAll = 31,
    kDefineShape3 = 32,
    kDefineText2 = 33,
    kDefineButton2 = 34,
    kDefineBitsJPEG3 = 35,
    kDefineBitsLossless2 = 36,
    kDefineSprite = 39,
    kNameCharacter = 40,
    kString = 41,
    kFrameLabel = 43,
    kDefineMorphShape = 46,
    kDefineFont2 = 48,
    kExportAssets = 56,
    kImportAssets = 57,
    kDefineFontInfo2 = 62,
};

// The header bytes: signature, version, file length.
constexpr size_t kHeaderSize = 8;

// Built byte by byte, so p needs no alignment and the host's byte order does not matter. The
// caller must have made sure of four bytes.
uint32_t le32(uint8_t const* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Counts the bytes another stream delivers: the body as it came.
class CountedStream : public ZFInStream {
public:
    // The inner stream is borrowed and has to outlive this one.
    explicit CountedStream(ZFInStream* inner) : inner(inner), count(0) {}
    int read(void* destination, int length) override
    {
        // Ends and errors, 0 and -1, pass through uncounted.
        int n = inner->read(destination, length);
        if (n > 0)
            count += uint64_t(n);
        return n;
    }
    // The inner stream belongs to the caller and stays open.
    int close() override { return 0; }

    ZFInStream* inner; // not owned
    uint64_t count;    // bytes delivered so far
};

} // namespace

// Nothing is allocated here: a load entry supplies the dictionary and readBody the buffer.
ZFReader::ZFReader()
    : dictionary(nullptr), version(0), compressed(false), fileLength(0), buffer(nullptr), dataLength(0), position(0),
      limit(0), bitCount(0), bitBuffer(0), postScriptPaths(false), overrun(false), spriteNesting(0), frameSlots(0),
      jpegTables(nullptr), jpegErrors(nullptr), jpegMemoryLimit(kJPEGMemoryLimit), arrivedBytes(0), decodedBytes(0),
      m_capacity(0)
{
}

ZFReader::~ZFReader()
{
    // The decoder's source may point into the buffer: it goes first.
    dropJPEGTables();
    if (buffer)
        zbx_free_hook(buffer);
    buffer = nullptr;
}

// ---------------------------------------------------------------------------
// Byte fields
// ---------------------------------------------------------------------------

bool ZFReader::have(size_t n)
{
    if (bytesLeft() >= n)
        return true;
    // The flag stays set through the reads that follow, so a method can read several fields, which
    // come back as 0 when they do not fit, and test it once at the end. readTags clears it for
    // each tag.
    overrun = true;
    return false;
}

uint8_t ZFReader::readU8()
{
    // Byte fields can follow bit-packed ones such as the frame rectangle, so the multi-byte reads
    // and the strings align first as well.
    alignToByte();
    if (!have(1))
        return 0;
    return buffer[position++];
}

uint16_t ZFReader::readU16()
{
    alignToByte();
    // A field that does not fit is not read in part: with one byte left the result is 0 and the
    // position stays.
    if (!have(2))
        return 0;
    uint8_t const* p = buffer + position;
    position += 2;
    // Low byte first: the bytes 34 12 give 0x1234.
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t ZFReader::readU32()
{
    alignToByte();
    if (!have(4))
        return 0;
    uint32_t v = le32(buffer + position);
    position += 4;
    return v;
}

// Hands out a pointer into the buffer instead of a copy; it holds until the buffer is freed or
// replaced by readBody. When no zero byte is found before the limit, text and length are not
// written and the position stays.
bool ZFReader::readString(char const** text, int32_t* length)
{
    alignToByte();
    size_t left = bytesLeft();
    uint8_t const* start = buffer + position;
    void const* zero = left > 0 ? memchr(start, 0, left) : nullptr;
    if (!zero) {
        overrun = true;
        return false;
    }
    size_t n = size_t(static_cast<uint8_t const*>(zero) - start);
    *text = reinterpret_cast<char const*>(start);
    // The buffer holds less than 2^31 bytes (the header's signed length).
    *length = int32_t(n);
    // The length leaves out the closing zero but the position passes it: "abc" gives 3 and moves 4
    // bytes on.
    position += n + 1;
    return true;
}

// The copy comes from the allocation hooks and is the caller's to free. On false, overrun tells
// the cause, provided it was clear before the call: set means the string was cut, clear means no
// memory. The tag loop and readNameCharacter depend on that difference.
bool ZFReader::readStringCopy(char** copy, int32_t* length)
{
    *copy = nullptr;
    char const* text;
    int32_t n;
    if (!readString(&text, &n))
        return false;
    char* block = static_cast<char*>(zbx_malloc_hook(size_t(n) + 1));
    if (!block)
        return false;
    // The extra byte carries the closing zero along.
    memcpy(block, text, size_t(n) + 1);
    *copy = block;
    *length = n;
    return true;
}

// ---------------------------------------------------------------------------
// Header and body
// ---------------------------------------------------------------------------

bool ZFReader::checkHeader(uint8_t const* bytes)
{
    if (!bytes)
        return false;
    // F marks a plain body and C one compressed with zlib.
    if ((bytes[0] != 'F' && bytes[0] != 'C') || bytes[1] != 'W' || bytes[2] != 'S')
        return false;
    compressed = bytes[0] == 'C';
    version = bytes[3];
    // The length is signed, so one of 2^31 or more turns negative and fails the test below; 21 is
    // the smallest accepted. It counts these 8 header bytes too.
    fileLength = int32_t(le32(bytes + 4));
    return fileLength > 20;
}

// Collects header and body in one buffer, so that positions are offsets into the inflated file,
// then reads the frame rectangle, rate and frame count, leaving the position at the first tag.
// checkHeader must have run before, as compressed and fileLength come from it.
bool ZFReader::readBody(ZFInStream* stream, uint8_t const* header, ZFRect* frame, float* rate, uint16_t* frameCount)
{
    // The buffer grows as bytes arrive, so a header that announces more
    // than the body holds costs nothing beyond what came.
    size_t wanted = size_t(fileLength);
    size_t first = wanted < kFirstBlock ? wanted : kFirstBlock;
    if (buffer)
        zbx_free_hook(buffer);
    buffer = static_cast<uint8_t*>(zbx_malloc_hook(first));
    m_capacity = buffer ? first : 0;
    dataLength = 0;
    if (!buffer)
        return false;
    memcpy(buffer, header, kHeaderSize);
    dataLength = kHeaderSize;

    // The counter sits below the inflater, so for a compressed body it counts compressed bytes,
    // which the inflation limits are measured against.
    CountedStream arriving(stream);
    ZFInZStream* inflating = nullptr;
    ZFInStream* in = &arriving;
    if (compressed) {
        inflating = new ZFInZStream(&arriving);
        // The class's operator new is noexcept, so a failed allocation shows up as null here.
        if (!inflating)
            return false;
        in = inflating;
    }
    bool grown = true;
    while (dataLength < wanted) {
        // A compressed body inflates no further than its ratio allows over
        // the bytes that came so far; past it the body ends there, as a
        // short body does.
        uint64_t allowed = compressed ? uint64_t(kMaxBodyInflation) * arriving.count + kMaxBodyInflation : UINT64_MAX;
        // The header bytes were copied in, not inflated, so they do not count.
        uint64_t inflated = dataLength - kHeaderSize;
        // The extra one times the ratio in allowed lets the first read happen, when nothing has
        // arrived yet. After a block of 16384 bytes the allowance is 16385 times the ratio.
        if (inflated >= allowed)
            break;
        if (dataLength == m_capacity) {
            // Doubles until the next doubling could pass the wanted size, then takes exactly that:
            // for 100000 wanted, 40000 grows to 80000 and then to 100000.
            size_t next = m_capacity > wanted / 2 ? wanted : m_capacity * 2;
            // The result is held apart from buffer, so a failure does not lose the old block.
            uint8_t* block = static_cast<uint8_t*>(zbx_realloc_hook(buffer, next));
            if (!block) {
                grown = false;
                break;
            }
            buffer = block;
            m_capacity = next;
        }
        uint64_t room = m_capacity - dataLength;
        // inflated is below allowed here, so the difference is at least 1 and cannot wrap.
        if (room > allowed - inflated)
            room = allowed - inflated;
        // read takes an int, so a larger room is filled over several rounds.
        int ask = room > uint64_t(INT_MAX) ? INT_MAX : int(room);
        int n = in->read(buffer + dataLength, ask);
        // A short body, or bad compressed data, ends the file there.
        if (n < 1)
            break;
        // A stream that claims more than it was asked for is counted only up to the request, which
        // keeps dataLength within the capacity.
        dataLength += size_t(n < ask ? n : ask);
    }
    delete inflating;
    // These two totals start the budget that takeDecodedBytes works with; they are set even when
    // the body is then refused.
    arrivedBytes = kHeaderSize + arriving.count;
    decodedBytes = dataLength;
    // A body shorter than the header announced is accepted as long as one byte of it came.
    if (!grown || dataLength == kHeaderSize)
        return false;

    position = kHeaderSize;
    limit = dataLength;
    // Clears what an earlier read may have left, so that the test after readRect speaks for this
    // rectangle alone.
    overrun = false;
    alignToByte();
    ZFRect r = readRect();
    if (overrun)
        return false;
    *frame = r;
    // Compared as unsigned numbers: a maximum below its minimum passes.
    if (uint32_t(r.xMax) - uint32_t(r.xMin) < 20u || uint32_t(r.yMax) - uint32_t(r.yMin) < 20u)
        return false;
    // The rate is in 256ths: the bytes 80 0C give 0x0C80, or 3200, which is 12.5 frames per
    // second.
    uint16_t rateBits = readU16();
    uint16_t count = readU16();
    if (overrun)
        return false;
    *rate = float(rateBits) / 256.0f;
    *frameCount = count;
    return true;
}

// Reads the header and body without touching a player or the tags. The outputs are filled by
// readBody and can be partly written when it fails.
bool ZFReader::readFile(ZFInStream* stream, ZFRect* frame, float* rate, uint16_t* frameCount)
{
    if (!stream || !frame || !rate || !frameCount)
        return false;
    uint8_t header[kHeaderSize];
    size_t got = 0;
    // A stream may deliver fewer bytes than asked, so the header is gathered over as many reads as
    // it takes.
    while (got < kHeaderSize) {
        int n = stream->read(header + got, int(kHeaderSize - got));
        if (n < 1)
            return false;
        got += size_t(n) < kHeaderSize - got ? size_t(n) : kHeaderSize - got;
    }
    if (!checkHeader(header))
        return false;
    return readBody(stream, header, frame, rate, frameCount);
}

// ---------------------------------------------------------------------------
// Load entries
// ---------------------------------------------------------------------------

bool ZFReader::takeFrameSlots(int64_t n)
{
    // Frames of the root movie, of sprites and those added by late tags are all charged to this
    // one total. A request for nothing succeeds, and a refused one takes nothing.
    if (n <= 0)
        return true;
    // Compared by subtraction, so a large n cannot overflow the sum.
    if (n > kMaxFrameSlots - frameSlots)
        return false;
    frameSlots += n;
    return true;
}

bool ZFReader::takeDecodedBytes(uint64_t bytes)
{
    uint64_t budget = uint64_t(kMaxInflation) * arrivedBytes;
    // readBody sets decodedBytes without asking here, so it may already be past the budget;
    // without the first test the unsigned subtraction would wrap to a huge allowance. With 1000
    // bytes arrived and 4000 decoded, what remains is 1000 times the ratio less 4000.
    if (decodedBytes > budget || bytes > budget - decodedBytes)
        return false;
    decodedBytes += bytes;
    return true;
}

// Reads the body, builds the root movie from its tags and hands it to the player. The header must
// have passed checkHeader and the dictionary must be set.
bool ZFReader::load(ZFInStream* stream, uint8_t const* header, ZFPlayer* player)
{
    // Starts from the player's own rectangle, so a failure before one is read writes the same
    // values back.
    ZFRect frame = {player->frameXMin, player->frameXMax, player->frameYMin, player->frameYMax};
    float rate = 0.0f;
    uint16_t frameCount = 0;
    bool read = readBody(stream, header, &frame, &rate, &frameCount);
    // A refused rectangle has been stored all the same; the rate has not.
    player->frameXMin = frame.xMin;
    player->frameXMax = frame.xMax;
    player->frameYMin = frame.yMin;
    player->frameYMax = frame.yMax;
    if (!read)
        return false;
    player->frameRate = rate;

    ZFMovie* movie = new ZFMovie();
    if (!movie)
        return false;
    // The slots are charged before the frames are set up, so a count over the limit is refused
    // first.
    if (!takeFrameSlots(frameCount) || !movie->setFrameCount(frameCount)) {
        delete movie;
        return false;
    }
    // A tag that fails ends the reading; the frames and characters read
    // before it stay.
    readTags(movie, dataLength);
    // The movie is deleted here only when the player refuses it; after success it must not be
    // touched as ours.
    if (!player->setRootMovie(movie)) {
        delete movie;
        return false;
    }
    return true;
}

bool ZFReader::loadFromStream(ZFInStream* stream, ZFPlayer* player)
{
    if (!stream || !player || !player->dictionary)
        return false;
    // Borrowed from the player: the characters the tags define go straight into it, and stay there
    // even if the load fails later.
    dictionary = player->dictionary;
    uint8_t header[kHeaderSize];
    size_t got = 0;
    while (got < kHeaderSize) {
        int n = stream->read(header + got, int(kHeaderSize - got));
        if (n < 1)
            return false;
        got += size_t(n) < kHeaderSize - got ? size_t(n) : kHeaderSize - got;
    }
    if (!checkHeader(header))
        return false;
    return load(stream, header, player);
}

// The 8 header bytes come apart from the body, yet the header's length counts both: a body of 92
// bytes goes with a length of 100.
bool ZFReader::loadFromMemory(uint8_t const* header, uint8_t const* body, int32_t bodySize, ZFPlayer* player)
{
    if (!player || !player->dictionary)
        return false;
    dictionary = player->dictionary;
    if (!body || bodySize <= 0)
        return false;
    if (!checkHeader(header))
        return false;
    ZFInMemStream stream;
    // setData leaves the bytes with the caller, so closing the stream does not free them.
    stream.setData(body, bodySize);
    bool ok = load(&stream, header, player);
    stream.close();
    return ok;
}

bool ZFReader::loadFromFile(wchar_t const* path, ZFPlayer* player)
{
    // Should the path fail to open, the player is left untouched.
    ZFInFileStream file;
    if (!file.open(path))
        return false;
    bool ok = loadFromStream(&file, player);
    file.close();
    return ok;
}

// ---------------------------------------------------------------------------
// Tag loop
// ---------------------------------------------------------------------------

bool ZFReader::readTags(ZFMovie* timeline, size_t end)
{
    // Reads tags from the current position up to end. True means the timeline ended, by its End
    // tag, a cut tag or its frames running out; false means a tag failed. It calls itself through
    // readSprite, so what it changes in the reader has to suit the enclosing loop.
    if (end > dataLength)
        end = dataLength;
    int frameIndex = 0;
    // Taken once, because late tags can raise the timeline's own count while the loop runs.
    int frameCount = timeline->frameCount;
    for (;;) {
        limit = end;
        // Cleared for each tag, so that one tag's shortage does not fail the next.
        overrun = false;
        alignToByte();
        // A header that does not fit, or a tag that would end beyond the
        // timeline's end, ends the timeline like the End tag.
        if (bytesLeft() < 2)
            return true;
        uint16_t header = readU16();
        // The upper ten bits are the code and the lower six the length: 0x0243 is code 9, the
        // background colour, with 3 bytes.
        int code = header >> 6;
        uint64_t length = header & 0x3F;
        // The largest short length, 63, means that the real one follows in 32 bits.
        if (length == 0x3F) {
            if (bytesLeft() < 4)
                return true;
            length = readU32();
        }
        // Checked before the sum below, so tagEnd can neither wrap nor pass the timeline's end.
        if (length > uint64_t(bytesLeft()))
            return true;
        size_t tagEnd = position + size_t(length);
        // Confines the tag's reader to its own bytes; running past them sets overrun instead of
        // reading into the next tag.
        limit = tagEnd;

        bool ok = true;
        switch (code) {
        case kEnd:
            position = tagEnd;
            limit = end;
            return true;
        case kShowFrame:
            // Tags belong to the frame being built, so those before the first of these go to frame
            // 0.
            ++frameIndex;
            break;
        case kDefineShape:
            ok = readShape(false, false);
            break;
        case kDefineShape2:
            ok = readShape(true, false);
            break;
        case kDefineShape3:
            ok = readShape(true, true);
            break;
        case kFreeCharacter: {
            uint16_t id = readU16();
            ok = !overrun;
            if (ok)
                dictionary->remove(id);
            break;
        }
        case kPlaceObject:
            ok = readPlaceObject(timeline, frameIndex);
            break;
        case kPlaceObject2:
            ok = readPlaceObject2(timeline, frameIndex);
            break;
        case kRemoveObject:
            ok = readRemoveObject(timeline, frameIndex, false);
            break;
        case kRemoveObject2:
            ok = readRemoveObject(timeline, frameIndex, true);
            break;
        case kSetBackgroundColor: {
            // The file stores red first while zfColor is passed blue first.
            uint8_t red = readU8();
            uint8_t green = readU8();
            uint8_t blue = readU8();
            ok = !overrun;
            if (ok)
                dictionary->setBackground(zfColor(blue, green, red, 255));
            break;
        }
        case kDoAction:
            ok = readDoAction(timeline, frameIndex, uint32_t(length));
            break;
        case kPathsArePostScript:
            // The movie keeps the mark for itself, and the reader's flag carries it to the tags
            // that follow in this timeline.
            timeline->postScriptPaths = 1;
            postScriptPaths = true;
            break;
        case kReleaseAll:
            // A sprite whose tags are being read is not in the dictionary yet, so it is not among
            // what is cleared.
            dictionary->clear();
            break;
        case kDefineSprite:
            ok = readSprite();
            break;
        case kNameCharacter:
            ok = readNameCharacter();
            break;
        case kString: {
            // Read and dropped; a string cut by the tag's end just stops.
            char* text;
            int32_t n;
            ok = readStringCopy(&text, &n) || overrun;
            // readStringCopy leaves a null pointer on failure, so this test holds in both cases.
            if (text)
                zbx_free_hook(text);
            break;
        }
        case kFrameLabel:
            ok = readFrameLabel(timeline, frameIndex);
            break;
        case kExportAssets:
            ok = readExportAssets();
            break;
        case kImportAssets:
            ok = readImportAssets();
            break;
        case kDefineFont:
            ok = readFont();
            break;
        case kDefineFont2:
            ok = readFont2();
            break;
        case kDefineFontInfo:
            ok = readFontInfo(false);
            break;
        case kDefineFontInfo2:
            ok = readFontInfo(true);
            break;
        case kDefineText:
            ok = readText(false);
            break;
        case kDefineText2:
            ok = readText(true);
            break;
        case kDefineButton:
            ok = readButton(uint32_t(length));
            break;
        case kDefineButton2:
            ok = readButton2();
            break;
        case kDefineButtonCxform:
            ok = readButtonCxform();
            break;
        case kDefineBitsLossless:
            ok = readBitsLossless(uint32_t(length), false);
            break;
        case kDefineBitsLossless2:
            ok = readBitsLossless(uint32_t(length), true);
            break;
        case kJPEGTables:
            ok = readJPEGTables(uint32_t(length));
            break;
        case kDefineBits:
            ok = readBits(uint32_t(length));
            break;
        case kDefineBitsJPEG2:
            ok = readBitsJPEG(uint32_t(length), false);
            break;
        case kDefineBitsJPEG3:
            ok = readBitsJPEG(uint32_t(length), true);
            break;
        case kDefineMorphShape:
            ok = readMorphShape();
            break;
        default:
            // Everything else, sounds, video and later tags, is skipped by
            // its length.
            break;
        }
        // Widened again before a failure returns too, so the limit does not stay at this tag's
        // end.
        limit = end;
        if (!ok)
            return false;
        // Set from the tag's length, not from where its reader stopped, so a tag read in part or
        // not at all still leads to the next one.
        position = tagEnd;
        alignToByte();
        // One frame more than announced is let through: with a count of 2, tags after the second
        // ShowFrame still go to frame 2, and the third ends the loop.
        if (frameIndex > frameCount)
            return true;
    }
}

// ---------------------------------------------------------------------------
// Control tags
// ---------------------------------------------------------------------------

bool ZFReader::addFrameTag(ZFMovie* timeline, int frame, ZFFrameTag* tag)
{
    // A tag beyond the last frame makes the timeline longer, and the new frames are charged: with
    // 10 frames, frame 12 costs 3 slots and frame 9 none. Takes the tag over in any case,
    // destroying it on failure, so callers must not use it afterwards.
    int64_t growth = frame >= timeline->frameCount ? int64_t(frame) + 1 - timeline->frameCount : 0;
    if (!takeFrameSlots(growth) || !timeline->addTag(frame, tag)) {
        ZFMovie::destroyTag(tag);
        return false;
    }
    return true;
}

bool ZFReader::readPlaceObject(ZFMovie* timeline, int frame)
{
    ZFPlaceObject2Tag* tag = new ZFPlaceObject2Tag();
    if (!tag)
        return false;
    // This older tag has no flags of its own; setting them lets it share the record type of the
    // newer one.
    tag->flags = ZFPlaceObject2Tag::kHasCharacter | ZFPlaceObject2Tag::kHasMatrix | ZFPlaceObject2Tag::kHasCXForm;
    tag->characterId = readU16();
    tag->depth = readU16();
    tag->matrix = readMatrix();
    // The colour transform is optional: present when bytes are left.
    if (!overrun && position < limit)
        tag->cxform = readCXForm(false);
    // One test covers all the reads above, since fields that do not fit come back as zeros.
    if (overrun) {
        ZFMovie::destroyTag(tag);
        return false;
    }
    return addFrameTag(timeline, frame, tag);
}

bool ZFReader::readPlaceObject2(ZFMovie* timeline, int frame)
{
    ZFPlaceObject2Tag* tag = new ZFPlaceObject2Tag();
    if (!tag)
        return false;
    // The flags say which fields follow. The fields stand in this fixed order, so the reads cannot
    // be rearranged.
    tag->flags = readU8();
    tag->depth = readU16();
    if (tag->flags & ZFPlaceObject2Tag::kHasCharacter)
        tag->characterId = readU16();
    if (tag->flags & ZFPlaceObject2Tag::kHasMatrix)
        tag->matrix = readMatrix();
    if (tag->flags & ZFPlaceObject2Tag::kHasCXForm)
        tag->cxform = readCXForm(true);
    if (tag->flags & ZFPlaceObject2Tag::kHasRatio)
        tag->ratio = readU16();
    bool named = true;
    // Skipped after an overrun, as the tag is dropped anyway. When the copy fails for want of
    // memory, overrun stays clear, which is why named is tested as well.
    if ((tag->flags & ZFPlaceObject2Tag::kHasName) && !overrun)
        named = readStringCopy(&tag->name, &tag->nameLength);
    if (tag->flags & ZFPlaceObject2Tag::kHasClipDepth)
        tag->clipDepth = readU16();
    if (overrun || !named) {
        ZFMovie::destroyTag(tag);
        return false;
    }
    return addFrameTag(timeline, frame, tag);
}

bool ZFReader::readRemoveObject(ZFMovie* timeline, int frame, bool second)
{
    ZFFrameTag* tag;
    // The second form names the depth alone, the first the character and then the depth.
    if (second) {
        ZFRemoveObject2Tag* remove = new ZFRemoveObject2Tag();
        if (!remove)
            return false;
        remove->depth = readU16();
        tag = remove;
    } else {
        ZFRemoveObjectTag* remove = new ZFRemoveObjectTag();
        if (!remove)
            return false;
        remove->characterId = readU16();
        remove->depth = readU16();
        tag = remove;
    }
    if (overrun) {
        ZFMovie::destroyTag(tag);
        return false;
    }
    return addFrameTag(timeline, frame, tag);
}

bool ZFReader::readDoAction(ZFMovie* timeline, int frame, uint32_t tagLength)
{
    ZFDoActionTag* tag = new ZFDoActionTag();
    if (!tag)
        return false;
    // The record stands even with an empty list.
    tag->actions = readActionList(tagLength);
    // overrun is not tested here, unlike in the place and remove tags.
    return addFrameTag(timeline, frame, tag);
}

bool ZFReader::readFrameLabel(ZFMovie* timeline, int frame)
{
    char const* label;
    int32_t length;
    // The label points into the reader's buffer, and one without its closing zero fails the tag
    // and so ends the timeline's reading.
    if (!readString(&label, &length))
        return false;
    // As in addFrameTag, a label past the last frame pays for the frames it adds.
    int64_t growth = frame >= timeline->frameCount ? int64_t(frame) + 1 - timeline->frameCount : 0;
    return takeFrameSlots(growth) && timeline->setLabel(frame, label, length);
}

// ---------------------------------------------------------------------------
// Sprites, names, assets
// ---------------------------------------------------------------------------

bool ZFReader::readSprite()
{
    uint16_t id = readU16();
    uint16_t frames = readU16();
    // The nesting limit bounds the recursion between this method and readTags. The slots come
    // last, so a sprite refused for another reason costs none.
    if (overrun || spriteNesting >= kMaxSpriteNesting || !takeFrameSlots(frames))
        return false;
    ZFSprite* sprite = new ZFSprite(id);
    if (!sprite)
        return false;
    if (!sprite->init(frames)) {
        delete sprite;
        return false;
    }
    // The sprite's tags lie inside its own tag: its loop ends there.
    size_t end = limit;
    // The flag belongs to one timeline: the sprite starts without it, and the outer value returns
    // afterwards.
    bool outerPaths = postScriptPaths;
    postScriptPaths = false;
    ++spriteNesting;
    // The inner loop counts frames from 0 again but shares the dictionary, so characters defined
    // inside a sprite land beside the others.
    bool ok = readTags(sprite->movie, end);
    --spriteNesting;
    postScriptPaths = outerPaths;
    limit = end;
    // A sprite with a failed tag is dropped whole, unlike the root movie, which keeps what was
    // read. It is deleted here unless the dictionary took it.
    if (!ok || !dictionary->add(sprite)) {
        delete sprite;
        return false;
    }
    return true;
}

bool ZFReader::readNameCharacter()
{
    uint16_t id = readU16();
    char* name;
    int32_t length;
    // A name cut by the tag's end just stops the tag; only running out of
    // memory fails it.
    if (overrun || !readStringCopy(&name, &length))
        return overrun;
    // An id beyond the table or without a character is no error; the copied name is freed below.
    ZFChar* c = id < dictionary->chars.count ? dictionary->chars.data[id] : nullptr;
    if (c) {
        if (c->name)
            zbx_free_hook(c->name);
        c->name = nullptr;
        // An empty name leaves the character unnamed. Otherwise the block passes to the character,
        // and clearing name keeps the release below from freeing it.
        if (length > 0) {
            c->name = name;
            name = nullptr;
        }
    }
    if (name)
        zbx_free_hook(name);
    return true;
}

bool ZFReader::readExportAssets()
{
    // Nothing of it is kept; the walk stops at the tag's end.
    uint16_t count = readU16();
    // overrun ends the walk early: a count of 65535 with room for two entries stops in the third.
    for (int i = 0; i < count && !overrun; ++i) {
        char const* name;
        int32_t length;
        readU16();
        readString(&name, &length);
    }
    return true;
}

bool ZFReader::readImportAssets()
{
    char const* text;
    int32_t length;
    // One string stands before the count; the pairs of id and name follow. Nothing is stored, so
    // the ids gain no characters from this tag.
    readString(&text, &length);
    uint16_t count = readU16();
    for (int i = 0; i < count && !overrun; ++i) {
        readU16();
        readString(&text, &length);
    }
    return true;
}
