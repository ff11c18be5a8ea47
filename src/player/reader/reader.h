// ZFReader: the movie player's SWF reader. One reader serves one load: it
// takes an SWF file, plain ("FWS") or zlib-compressed ("CWS"), keeps the
// uncompressed file in one buffer and turns its tags into player objects:
// definitions into characters of the player's dictionary, control tags into
// the frame records of a ZFMovie, which becomes the player's root timeline.
//
// Every read goes through a cursor that ends at the end of the tag being
// read, or earlier where the file's bytes ran out: a field, string or bit
// field past that end reads as zero and marks the tag overrun, which fails
// the tag (an action list just ends there). A tag header that does not fit,
// or a tag whose end lies beyond its timeline's end (the data's, or the
// enclosing sprite's tag), ends the timeline as the End tag does; so every
// byte of the file is read at most once per enclosing sprite.
//
// Limits of one load, checked before anything is made: at most
// kMaxFrameSlots frame slots in all timelines, DefineSprite nested at most
// kMaxSpriteNesting deep, and style counts no larger than the bytes left
// can hold. A tag that passes a limit fails like one that runs out of
// memory: reading stops there and the load keeps what it has read.
//
// The source is split by subject: reader.cpp (streams, header, tag loop,
// frame records, sprites, names), reader_shapes.cpp (bit fields, records,
// styles, shapes), reader_actions.cpp (action lists).
#ifndef KLV_PLAYER_READER_READER_H
#define KLV_PLAYER_READER_READER_H

#include "base/zbx.h"
#include "player/model/player_types.h"
#include "player/runtime/draw.h"

#include <cstddef>
#include <cstdint>

class ZFAction;
class ZFDictionary;
class ZFInStream;
class ZFMovie;
class ZFPlayer;
class ZFShape;
struct ZFFillStyleArray;
struct ZFFrameTag;
struct ZFLineStyleArray;
struct ZFShapeEdge;

// The working state of the shape-record reader for one shape body.
struct ZFShapeReadState {
    int32_t x;                     // pen position, twips
    int32_t y;
    bool extendedCounts;           // style counts may take the 0xFF escape
    bool alpha;                    // colours carry alpha
    int32_t fillBits;              // width of the fill index fields
    int32_t lineBits;              // width of the line index fields
    bool ended;                    // the end record was read
    bool lastWasEdge;              // the last record was an edge record
    bool resetPending;             // the next edge starts an outline
    uint16_t fill0Index;           // 1-based style indexes, 0 = none
    uint16_t fill1Index;
    uint16_t lineIndex;
    ZFFillStyleArray* fillStyles;  // the current tables (the shape's), or null
    ZFLineStyleArray* lineStyles;
};

class ZFReader {
public:
    // The most frame slots the timelines of one load hold together.
    static constexpr int64_t kMaxFrameSlots = int64_t(1) << 22;
    // The deepest DefineSprite inside DefineSprite (the tag loop recurses
    // once per level).
    static constexpr int kMaxSpriteNesting = 32;
    // The first block of the file buffer, header included; it doubles as
    // bytes arrive, up to the header's file length.
    static constexpr size_t kFirstBlock = 65536;

    ZFDictionary* dictionary; // receives every character; the player's; not owned
    uint8_t version;          // the header's version byte; kept, never consulted
    bool compressed;          // the file is "CWS"
    int32_t fileLength;       // the header's length of the whole uncompressed file, bytes
    uint8_t* buffer;          // the bytes of the file that arrived, header included; owned (hooks)
    size_t dataLength;        // bytes held in buffer (at most fileLength)
    size_t position;          // offset in buffer of the next byte to read
    size_t limit;             // offset where the cursor ends: the end of the tag being read
    int32_t bitCount;         // bits of the current byte not yet read (0 to 8)
    uint32_t bitBuffer;       // those bits, right-aligned
    bool postScriptPaths;     // a PathsArePostScript tag was met in the timeline being read
    bool overrun;             // a read of the current tag went past the cursor's end
    int32_t spriteNesting;    // DefineSprite tags being read, one inside the other
    int64_t frameSlots;       // frame slots made for the timelines of this load

    // Every field zero or null.
    ZFReader();
    // Frees the buffer.
    ~ZFReader();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // --- Loading ---

    // Loads the file that the stream delivers from its first byte into the
    // player (its dictionary, frame rectangle, frame rate and root movie).
    // False when the header or the frame rectangle is refused, no body
    // arrives, memory runs out before the tags, or the player refuses the
    // root movie. A tag that fails ends the reading; what was read before
    // it stays and the load succeeds.
    bool loadFromStream(ZFInStream* stream, ZFPlayer* player);
    // As loadFromStream for a file whose 8 header bytes lie at header and
    // whose following bodySize bytes (the zlib stream of a "CWS" file) lie
    // at body; false at once without body bytes.
    bool loadFromMemory(uint8_t const* header, uint8_t const* body, int32_t bodySize, ZFPlayer* player);
    // As loadFromStream for the file at the path; false when it cannot be
    // opened.
    bool loadFromFile(wchar_t const* path, ZFPlayer* player);
    // Reads the header and the body from the stream and gives the frame
    // rectangle (twips), the frame rate (frames per second) and the frame
    // count; no tag is read.
    bool readFile(ZFInStream* stream, ZFRect* frame, float* rate, uint16_t* frameCount);
    // The header test of 8 bytes: signature "FWS" or "CWS" and a file
    // length above 20; sets compressed, version and fileLength.
    bool checkHeader(uint8_t const* bytes);
    // The tag loop over one timeline (the root movie or a sprite's) from
    // position to end: until the End tag, the ShowFrame past the
    // timeline's frame count, or a tag that does not fit before end. False
    // when a tag fails.
    bool readTags(ZFMovie* timeline, size_t end);

    // --- Byte fields (reader.cpp); each starts at a whole byte ---

    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    // A NUL-terminated string in place: its first byte and its length
    // without the terminator. False (overrun) when no terminator lies
    // before the cursor's end.
    bool readString(char const** text, int32_t* length);
    // The string copied with its terminator into a new block (hooks, the
    // caller's). False on overrun or when memory runs out (*copy null).
    bool readStringCopy(char** copy, int32_t* length);
    // Bytes from position to the cursor's end.
    size_t bytesLeft() const { return position < limit ? limit - position : 0; }

    // --- Bit fields and records (reader_shapes.cpp) ---

    // n bits, most significant first, continuing the current byte; 0 for
    // n = 0. Widths above 32 and bits past the cursor's end read 0 and
    // mark the overrun.
    uint32_t readUB(int n);
    // readUB(n) sign-extended from bit n - 1.
    int32_t readSB(int n);
    // An SWF RECT: xmin, xmax, ymin, ymax in twips.
    ZFRect readRect();
    // An SWF MATRIX: scale and rotate terms in 16.16, translation in twips.
    ZFMatrix readMatrix();
    // An SWF colour transform, with the alpha terms or without them
    // (alpha multiplier 256, add 0).
    ZFCXForm readCXForm(bool alpha);
    // A style count: one byte, or with extended counts the 16-bit value
    // after a 0xFF byte.
    int readStyleCount(bool extendedCounts);
    // A fill style array as a new table (the caller's), colours blue,
    // green, red, alpha. Null on overrun, for a count larger than the
    // bytes left, or when memory runs out.
    ZFFillStyleArray* readFillStyles(bool extendedCounts, bool alpha);
    // A line style array likewise; each entry takes 5 bytes, 6 with alpha.
    ZFLineStyleArray* readLineStyles(bool extendedCounts, bool alpha);
    // One shape record: an edge fills the edge record; style changes and
    // the end record change the state. False on overrun or when memory
    // runs out.
    bool readShapeRecord(ZFShape* shape, ZFShapeEdge& edge, ZFShapeReadState& state);
    // The style arrays (withStyles), the index widths and every record of
    // one shape into the shape, its edges linked at the end. Without style
    // arrays the shape's first tables are used, or one new table of opaque
    // black. False on overrun or when memory runs out.
    bool readShapeBody(ZFShape* shape, bool withStyles, bool extendedCounts, bool alpha);
    // DefineShape (false, false), DefineShape2 (true, false), DefineShape3
    // (true, true): a new shape added to the dictionary.
    bool readShape(bool extendedCounts, bool alpha);

    // --- Actions (reader_actions.cpp) ---

    // One action record (new, no reference yet), or null: at the end mark
    // (*endReached set), on overrun, or when memory runs out. remaining:
    // the bytes from this action to the end of the block holding the list.
    // After an action with a payload reading goes on at the payload's
    // start plus its length, cut to stop one byte before the block's end.
    ZFAction* readAction(int64_t remaining, bool* endReached);
    // The list of actions up to the end mark, or up to the first that
    // cannot be read, each holding one reference from the list; null for
    // an empty list. Clears the overrun: the list just ends there.
    ZFAction* readActionList(int64_t remaining);

    // --- Tags of the loop (reader.cpp) ---

    // DefineSprite: a sprite whose timeline is read from the tag's body.
    bool readSprite();
    // NameCharacter: names the character at the id.
    bool readNameCharacter();
    // ExportAssets and ImportAssets: read and dropped; never fail.
    bool readExportAssets();
    bool readImportAssets();

private:
    // The size of buffer.
    size_t m_capacity;

    // Reads the body after the header into buffer (inflating a "CWS"
    // body), then the frame rectangle, rate and count. False without body
    // bytes, without memory, when the header fields do not arrive whole,
    // or for a frame rectangle narrower or lower than 20 twips (the
    // rectangle is stored before that test).
    bool readBody(ZFInStream* stream, uint8_t const* header, ZFRect* frame, float* rate, uint16_t* frameCount);
    // The common steps of the load entries once the header is checked.
    bool load(ZFInStream* stream, uint8_t const* header, ZFPlayer* player);
    // Counts n frame slots against the load's limit; false past it.
    bool takeFrameSlots(int64_t n);
    // Appends a control tag to a frame of the timeline, counting the slots
    // the frame table grows by; the tag is destroyed when that fails.
    bool addFrameTag(ZFMovie* timeline, int frame, ZFFrameTag* tag);
    // The control tags.
    bool readPlaceObject(ZFMovie* timeline, int frame);
    bool readPlaceObject2(ZFMovie* timeline, int frame);
    bool readRemoveObject(ZFMovie* timeline, int frame, bool second);
    bool readDoAction(ZFMovie* timeline, int frame, uint32_t tagLength);
    bool readFrameLabel(ZFMovie* timeline, int frame);
    // Clears the bit state (every byte-level read starts with it).
    void alignToByte()
    {
        bitCount = 0;
        bitBuffer = 0;
    }
    // Whether n more bytes lie before the cursor's end; marks the overrun
    // when they do not.
    bool have(size_t n);

    ZFReader(ZFReader const&) = delete;
    ZFReader& operator=(ZFReader const&) = delete;
};

#endif
