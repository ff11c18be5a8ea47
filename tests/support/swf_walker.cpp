// The SWF walker of the tests: header, tag stream, timeline tags, the table
// of tag kinds, display-list checks. Written from the published file
// format; zlib inflates compressed movies and bitmap data.
#include "support/swf_walker.h"

#include <cstring>

#include <zlib.h>

#include "support/swf_walker_internal.h"

namespace swfwalk {

// Inflates one zlib stream in 64 KiB steps and returns true only when the stream is complete and
// uses up the whole input. On false, out still holds whatever was inflated up to that point, and
// swfWalk goes on with those bytes.
bool inflateAll(uint8_t const* data, size_t size, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream z = {};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    uint8_t chunk[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        // avail_out is the room left unused in the chunk, so the difference is what this pass
        // produced: 100000 bytes of output arrive as 65536 and then 34464.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    // Input left after the end of the stream counts as failure too. The answer is taken before
    // inflateEnd, which must run whatever the result, to free zlib's state.
    bool ended = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return ended;
}

// --- Timeline tags --------------------------------------------------------

void decodeEnd(Walker&, TagContext&) {}
void decodeShowFrame(Walker&, TagContext&) {}

// Reads the three colour bytes in red, green, blue order; a second such tag overwrites the first.
void decodeBackground(Walker& w, TagContext& t)
{
    w.m.background[0] = int(t.r.u8());
    w.m.background[1] = int(t.r.u8());
    w.m.background[2] = int(t.r.u8());
}

void decodeFrameLabel(Walker& w, TagContext& t)
{
    SwfLabel label;
    label.timeline = t.timeline;
    label.frame = t.frame;
    label.name = t.r.str();
    // Only a single remaining byte is taken as the flag. With two or more, nothing is read here
    // and walkTags reports them as left over.
    if (t.r.left() == 1)
        t.r.u8(); // the named-anchor flag
    w.m.labels.push_back(label);
}

// Shared by both placement tags: checks the placement against the display list of its own
// timeline, then updates that list. Errors do not stop it, so the list and the record follow the
// movie even after a bad tag, and later tags are checked against what it last asked for.
void place(Walker& w, TagContext& t, SwfPlacement const& p)
{
    DisplayList& list = w.lists[t.timeline];
    bool occupied = list.count(p.depth) != 0;
    // A PlaceObject (code 4) has no flags: it counts as a new placement that brings a character.
    // For PlaceObject2, flag 0x01 moves what is at the depth and 0x02 names a character; both
    // together replace the character there.
    bool move = p.code == 26 && (p.flags & 0x01);
    bool withCharacter = p.code == 4 || (p.flags & 0x02);
    if (p.depth == 0)
        w.error(&t, "depth 0");
    if (withCharacter)
        w.needDefined(t, p.id, "a placement");
    // A depth holds one character at a time, so a new placement needs a free depth, while a move
    // or a replacement needs a taken one.
    if (!move && occupied)
        w.error(&t, "depth " + std::to_string(p.depth) + " is taken");
    if (move && !occupied)
        w.error(&t, "depth " + std::to_string(p.depth) + " moved but empty");
    // A negative ratio means none was given. The second half of the condition also keeps
    // list[p.depth] below from adding an entry for an empty depth. Example: flags 0x11 with ratio
    // 32768 name no character, so the one already at the depth is looked up, and it must come from
    // tag 46.
    if (p.ratio >= 0 && (withCharacter || occupied)) {
        SwfCharacter const* c = w.m.character(withCharacter ? p.id : list[p.depth]);
        // A null here is an id with no definition, which is not a ratio error.
        if (c && c->code != 46)
            w.error(&t, "a ratio for a character that is not a morph");
    }
    // A move without a character leaves the entry alone: the depth keeps the character it had.
    if (withCharacter)
        list[p.depth] = p.id;
    w.m.placements.push_back(p);
}

void decodePlaceObject(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfPlacement p;
    p.timeline = t.timeline;
    p.frame = t.frame;
    p.code = t.code;
    p.id = int(r.u16());
    p.depth = int(r.u16());
    p.matrix = r.matrix();
    // The colour transform has no flag in this tag; bytes remaining after the matrix are the sign
    // of it. The align drops the matrix's padding bits first, so that they are not taken for more
    // data.
    r.align();
    if (r.left() > 0)
        p.cx = r.cxform(false);
    place(w, t, p);
}

// The flags byte says which optional fields follow, and they stand in the order of the tests
// below. Reordering the tests would read one field's bytes as another's. Flags 0x06, for instance,
// give depth, id and matrix, and nothing more.
void decodePlaceObject2(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    SwfPlacement p;
    p.timeline = t.timeline;
    p.frame = t.frame;
    p.code = t.code;
    p.flags = int(r.u8());
    p.depth = int(r.u16());
    if (p.flags & 0x02)
        p.id = int(r.u16());
    if (p.flags & 0x04)
        p.matrix = r.matrix();
    if (p.flags & 0x08)
        p.cx = r.cxform(true);
    if (p.flags & 0x10)
        p.ratio = int(r.u16());
    if (p.flags & 0x20)
        p.name = r.str();
    if (p.flags & 0x40)
        p.clipDepth = int(r.u16());
    if (p.flags & 0x80) {
        w.error(&t, "clip actions are not read");
        // Consuming the rest keeps walkTags from reporting the same bytes again as left over.
        r.skip(r.left());
    }
    place(w, t, p);
}

// Frees the depth for a later placement. Removing from an empty depth is reported, yet the removal
// is still recorded; the erase then does nothing.
void removeAt(Walker& w, TagContext& t, SwfRemoval const& removal)
{
    DisplayList& list = w.lists[t.timeline];
    if (!list.count(removal.depth))
        w.error(&t, "depth " + std::to_string(removal.depth) + " removed but empty");
    list.erase(removal.depth);
    w.m.removals.push_back(removal);
}

void decodeRemoveObject(Walker& w, TagContext& t)
{
    SwfRemoval removal;
    removal.timeline = t.timeline;
    removal.frame = t.frame;
    removal.id = int(t.r.u16());
    removal.depth = int(t.r.u16());
    removeAt(w, t, removal);
}

void decodeRemoveObject2(Walker& w, TagContext& t)
{
    SwfRemoval removal;
    removal.timeline = t.timeline;
    removal.frame = t.frame;
    // This form carries no id, so the removal's id keeps its default.
    removal.depth = int(t.r.u16());
    removeAt(w, t, removal);
}

// Walks the sprite's own tag stream with the sprite's id as the timeline, which gives it a display
// list and frame count apart from the main movie's. No tag record is passed, so the inner tags do
// not appear in the movie's tag list.
void decodeDefineSprite(Walker& w, TagContext& t)
{
    Reader& r = t.r;
    int id = int(r.u16());
    int frames = int(r.u16());
    // The sprite is defined once its tags are read: they may not use it.
    int shown = w.walkTags(r, id, 0, nullptr);
    SwfCharacter& c = w.define(t, id);
    c.frameCount = frames;
    c.showFrames = shown;
    if (frames != shown)
        w.error(&t, "sprite " + std::to_string(id) + " declares " + std::to_string(frames) + " frames and shows "
                        + std::to_string(shown));
}

// Reads a count, then pairs of id and zero-terminated name; serves both ExportAssets and
// SymbolClass.
void decodeNamedIds(Walker& w, TagContext& t)
{
    int count = int(t.r.u16());
    // The overrun test ends the loop when the body is shorter than the count promises, rather than
    // adding up to 65535 empty entries.
    for (int i = 0; i < count && !t.r.overrun; ++i) {
        int id = int(t.r.u16());
        std::string name = t.r.str();
        // Id 0 stands for the main timeline in SymbolClass, which has no definition tag.
        if (id != 0)
            w.needDefined(t, id, "an exported name");
        w.m.exports.emplace_back(id, name);
    }
}

// Accepts the rest of the body unread, so that walkTags finds no bytes left over.
void decodeWhole(Walker&, TagContext& t)
{
    t.r.skip(t.r.left());
}

// Checks the bytes still unread, not the whole body: a caller that has already read an id passes
// the length without it. The skip leaves nothing for walkTags to report a second time.
void decodeFixed(Walker& w, TagContext& t, size_t length)
{
    if (t.r.left() != length)
        w.error(&t, "body of " + std::to_string(t.r.left()) + " bytes, expected " + std::to_string(length));
    t.r.skip(t.r.left());
}

void decodeFileAttributes(Walker& w, TagContext& t)
{
    decodeFixed(w, t, 4);
}

void decodeScriptLimits(Walker& w, TagContext& t)
{
    decodeFixed(w, t, 4);
}

void decodeProductInfo(Walker& w, TagContext& t)
{
    decodeFixed(w, t, 26);
}

void decodeDefineVideoStream(Walker& w, TagContext& t)
{
    w.define(t, int(t.r.u16()));
    // With the two id bytes already read, the whole body is 10 bytes.
    decodeFixed(w, t, 8);
}

void decodeDefineBinaryData(Walker& w, TagContext& t)
{
    w.define(t, int(t.r.u16()));
    if (t.r.u32() != 0)
        w.error(&t, "reserved field not 0");
    decodeWhole(w, t);
}

void decodeDefineSound(Walker& w, TagContext& t)
{
    w.define(t, int(t.r.u16()));
    // The format byte and the 32-bit sample count are passed over. If the body is too short for
    // them, the reader's overrun makes walkTags report it.
    t.r.u8();
    t.r.u32();
    decodeWhole(w, t);
}

// The tag kinds the walker reads. inSprite: the kind may stand in a
// sprite's timeline.
TagKind const kKinds[] = {
    {0, "End", decodeEnd, true},
    {1, "ShowFrame", decodeShowFrame, true},
    {2, "DefineShape", decodeDefineShape, false},
    {4, "PlaceObject", decodePlaceObject, true},
    {5, "RemoveObject", decodeRemoveObject, true},
    {6, "DefineBits", decodeDefineBits, false},
    {7, "DefineButton", decodeDefineButton, false},
    {8, "JPEGTables", decodeJPEGTables, false},
    {9, "SetBackgroundColor", decodeBackground, false},
    {10, "DefineFont", decodeDefineFont, false},
    {11, "DefineText", decodeDefineText, false},
    {12, "DoAction", decodeDoAction, true},
    {13, "DefineFontInfo", decodeDefineFontInfo, false},
    {14, "DefineSound", decodeDefineSound, false},
    {20, "DefineBitsLossless", decodeDefineBitsLossless, false},
    {21, "DefineBitsJPEG2", decodeDefineBitsJPEG, false},
    {22, "DefineShape2", decodeDefineShape, false},
    {23, "DefineButtonCxform", decodeDefineButtonCxform, false},
    {26, "PlaceObject2", decodePlaceObject2, true},
    {28, "RemoveObject2", decodeRemoveObject2, true},
    {32, "DefineShape3", decodeDefineShape, false},
    {33, "DefineText2", decodeDefineText, false},
    {34, "DefineButton2", decodeDefineButton2, false},
    {35, "DefineBitsJPEG3", decodeDefineBitsJPEG, false},
    {36, "DefineBitsLossless2", decodeDefineBitsLossless, false},
    {39, "DefineSprite", decodeDefineSprite, false},
    {41, "ProductInfo", decodeProductInfo, false},
    {43, "FrameLabel", decodeFrameLabel, true},
    {46, "DefineMorphShape", decodeDefineMorphShape, false},
    {48, "DefineFont2", decodeDefineFont2, false},
    {56, "ExportAssets", decodeNamedIds, false},
    {60, "DefineVideoStream", decodeDefineVideoStream, false},
    {62, "DefineFontInfo2", decodeDefineFontInfo, false},
    {65, "ScriptLimits", decodeScriptLimits, false},
    {69, "FileAttributes", decodeFileAttributes, false},
    {72, "DoABC", decodeDoABC, false},
    {76, "SymbolClass", decodeNamedIds, false},
    {82, "DoABC2", decodeDoABC, false},
    {87, "DefineBinaryData", decodeDefineBinaryData, false},
};

// Null for a code not in the table, which walkTags reports as an unknown kind.
TagKind const* findKind(int code)
{
    for (TagKind const& kind : kKinds) {
        if (kind.code == code)
            return &kind;
    }
    return nullptr;
}

// Reads tags until End or the end of the data and returns the number of ShowFrame tags passed,
// which is also the index of the current frame. Timeline 0 is the main movie; decodeDefineSprite
// calls this again for a sprite's stream. base is added to the positions reported and recorded,
// and record, when not null, receives a copy of each tag.
int Walker::walkTags(Reader& r, int timeline, size_t base, std::vector<SwfTag>* record)
{
    int frame = 0;
    bool ended = false;
    while (r.left() > 0) {
        size_t start = r.pos();
        uint32_t word = r.u16();
        // The upper 10 bits are the code and the lower 6 the length. The word 0x0243 is code 9
        // with 3 bytes of body; a length of 0x3F means that a 32-bit length follows.
        int code = int(word >> 6);
        size_t length = word & 0x3F;
        bool longHeader = length == 0x3F;
        if (longHeader)
            length = r.u32();
        TagContext t = {code, timeline, frame, r};
        // Must come before the body is touched: the copy and the body reader below rely on all
        // length bytes being there. After a bad length the next tag cannot be found, so the walk
        // ends here, without the End tag checks.
        if (r.overrun || length > r.left()) {
            error(&t, "tag at " + std::to_string(base + start) + " runs past the end");
            r.skip(r.left());
            return frame;
        }
        uint8_t const* body = r.here();
        // Recorded before decoding, so a tag that turns out unknown or malformed is still in the
        // list.
        if (record) {
            SwfTag tag;
            tag.code = code;
            tag.offset = base + start;
            tag.longHeader = longHeader;
            tag.body.assign(body, body + length);
            record->push_back(tag);
        }
        // The decoder gets a reader limited to this body, so a faulty body cannot make it read
        // into the next tag.
        Reader bodyReader(body, length);
        TagContext bodyContext = {code, timeline, frame, bodyReader};
        TagKind const* kind = findKind(code);
        if (!kind)
            error(&bodyContext, "unknown tag kind");
        else if (timeline != 0 && !kind->inSprite)
            error(&bodyContext, "not allowed in a sprite");
        else
            kind->decode(*this, bodyContext);
        // An unknown kind is left out, since its body was never read and its error is already
        // made. For the others, the decoder must have used exactly the body's bytes.
        if (kind && bodyReader.overrun)
            error(&bodyContext, "body of " + std::to_string(length) + " bytes ends early");
        else if (kind && bodyReader.left() != 0)
            error(&bodyContext, std::to_string(bodyReader.left()) + " bytes left over");
        // Moves on by the declared length, however much the decoder read, so one bad body does not
        // put the following tags out of step.
        r.skip(length);
        // Counted after decoding, so the ShowFrame tag still belongs to the frame it closes.
        if (code == 1)
            ++frame;
        if (code == 0) {
            ended = true;
            break;
        }
    }
    // The closing errors are not about a tag just read, so they get a context with End's code and
    // the final frame.
    TagContext t = {0, timeline, frame, r};
    if (!ended)
        error(&t, "no End tag");
    else if (r.left() != 0)
        error(&t, std::to_string(r.left()) + " bytes after the End tag");
    return frame;
}

} // namespace swfwalk

using namespace swfwalk;

// One error a line; an empty string when there were none.
std::string SwfMovie::report() const
{
    std::string text;
    for (std::string const& e : errors)
        text += e + "\n";
    return text;
}

// Counts tags of the main stream; those inside a sprite are part of the DefineSprite tag's body.
int SwfMovie::countTags(int code) const
{
    int n = 0;
    for (SwfTag const& tag : tags)
        n += tag.code == code;
    return n;
}

std::vector<int> SwfMovie::tagCodes() const
{
    std::vector<int> codes;
    for (SwfTag const& tag : tags)
        codes.push_back(tag.code);
    return codes;
}

// The pointers lead into this movie's own characters, so they must not outlive it.
std::vector<SwfCharacter const*> SwfMovie::definitions(int code) const
{
    std::vector<SwfCharacter const*> list;
    for (auto const& entry : characters) {
        if (entry.second.code == code)
            list.push_back(&entry.second);
    }
    return list;
}

SwfCharacter const* SwfMovie::character(int id) const
{
    auto found = characters.find(id);
    return found == characters.end() ? nullptr : &found->second;
}

// Checks the signature, inflates the body if needed, reads the frame header and walks the tags.
// Problems are gathered in the movie's errors. Only a bad signature or a cut frame header ends the
// work early, with the fields read so far filled in.
SwfMovie swfWalk(void const* data, size_t size, SwfWalkOptions const& options)
{
    SwfMovie movie;
    uint8_t const* p = static_cast<uint8_t const*>(data);
    // The size test comes first, as it guards the reads of the 8 header bytes here and below.
    if (size < 8 || !((p[0] == 'F' || p[0] == 'C') && p[1] == 'W' && p[2] == 'S')) {
        movie.errors.push_back("no FWS or CWS signature");
        return movie;
    }
    movie.compressed = p[0] == 'C';
    movie.version = p[3];
    movie.declaredLength = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    // The file is rebuilt in its uncompressed form: the 8 header bytes, which are never
    // compressed, then the plain body. Length and tag offsets thus mean the same for both
    // signatures.
    std::vector<uint8_t> file(p, p + 8);
    if (movie.compressed) {
        std::vector<uint8_t> rest;
        if (!inflateAll(p + 8, size - 8, rest))
            movie.errors.push_back("the body is not one complete zlib stream");
        file.insert(file.end(), rest.begin(), rest.end());
    } else {
        file.insert(file.end(), p + 8, p + size);
    }
    movie.fileLength = file.size();
    // The length field counts the uncompressed file, header included, so a compressed movie is
    // compared after inflating.
    if (movie.declaredLength != movie.fileLength)
        movie.errors.push_back("length field " + std::to_string(movie.declaredLength) + ", real length "
                               + std::to_string(movie.fileLength));

    Reader r(file.data(), file.size());
    r.skip(8);
    movie.frameSize = r.rect();
    movie.rate = int(r.u16());
    movie.frameCount = int(r.u16());
    if (r.overrun) {
        movie.errors.push_back("the frame header is cut short");
        return movie;
    }
    Walker walker(movie, options);
    // The reader covers the file from its first byte, so its positions are already file offsets
    // and base is 0.
    movie.showFrames = walker.walkTags(r, 0, 0, &movie.tags);
    // A player that trusts the header goes back to the first frame after
    // the count it declares: the movie's frames must be exactly those.
    if (movie.frameCount != movie.showFrames)
        movie.errors.push_back("the header declares " + std::to_string(movie.frameCount) + " frames, the movie shows "
                               + std::to_string(movie.showFrames));
    if (options.backgroundFirst && (movie.tags.empty() || movie.tags.front().code != 9))
        movie.errors.push_back("SetBackgroundColor is not the first tag");
    return movie;
}

// A Push payload is a run of values, each a type byte and its body: a
// string ends with 0; a float is 4 bytes little-endian; a double is two
// 32-bit little-endian words, the high word first; an integer 4 bytes
// little-endian, signed; a register, a boolean and a short constant 1
// byte; a long constant 2 bytes little-endian; null and undefined nothing.
std::vector<SwfPushedValue> swfPushedValues(std::vector<SwfAction> const& actions, bool* ok)
{
    std::vector<SwfPushedValue> values;
    if (ok)
        *ok = true;
    // Returns the values decoded before the bad one, with ok set to false; ok may be null when the
    // caller does not care.
    auto fail = [&]() {
        if (ok)
            *ok = false;
        return values;
    };
    for (SwfAction const& action : actions) {
        if (action.code != 0x96)
            continue;
        std::vector<uint8_t> const& p = action.payload;
        // Does no bounds check: each caller below first makes sure that the bytes are there.
        auto le32 = [&](size_t at) {
            return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
        };
        size_t i = 0;
        while (i < p.size()) {
            SwfPushedValue v;
            v.type = p[i++];
            // Taken after the type byte, so the tests below compare it with the size of the
            // value's body alone.
            size_t left = p.size() - i;
            switch (v.type) {
            case 0: {
                size_t end = i;
                // Looks for the terminating zero within this payload; a string without one fails.
                // For the bytes 0, 'A', 'B', 0 the scan goes from 1 to 3, the text is two
                // characters long and the next value starts at 4.
                while (end < p.size() && p[end] != 0)
                    ++end;
                if (end == p.size())
                    return fail();
                v.text.assign(reinterpret_cast<char const*>(p.data() + i), end - i);
                i = end + 1;
                break;
            }
            case 1: {
                if (left < 4)
                    return fail();
                uint32_t bits = le32(i);
                float f;
                // Copying the bits keeps the float's pattern: 00 00 80 3F gives 0x3F800000, which
                // is 1.0. A plain conversion would turn the integer's value into a float instead.
                memcpy(&f, &bits, sizeof f);
                v.number = f;
                i += 4;
                break;
            }
            case 2:
            case 3:
                break;
            case 4:
            case 5:
            case 8:
                if (left < 1)
                    return fail();
                v.integer = p[i++];
                break;
            case 6: {
                if (left < 8)
                    return fail();
                // Each word is little-endian, but the high one comes first: 1.0 is stored as 00 00
                // F0 3F 00 00 00 00, so the first word, 0x3FF00000, is shifted up.
                uint64_t bits = uint64_t(le32(i)) << 32 | le32(i + 4);
                double d;
                memcpy(&d, &bits, sizeof d);
                v.number = d;
                i += 8;
                break;
            }
            case 7:
                if (left < 4)
                    return fail();
                // The cast to 32 bits comes before widening, so FF FF FF FF becomes -1 and not
                // 4294967295.
                v.integer = int32_t(le32(i));
                i += 4;
                break;
            case 9:
                if (left < 2)
                    return fail();
                v.integer = int64_t(p[i]) | int64_t(p[i + 1]) << 8;
                i += 2;
                break;
            default:
                // The size of an unknown type's body is not known, so the values after it cannot
                // be found.
                return fail();
            }
            values.push_back(v);
        }
    }
    return values;
}
