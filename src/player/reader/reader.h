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
// What a load decodes is held to the file as it came (the header and the
// body as read, compressed for "CWS"): a compressed body inflates to at
// most kMaxBodyInflation bytes per compressed byte (the body ends there,
// as a short body does), and the uncompressed file and every image block
// (lossless, JPEG, alpha plane) together take at most kMaxInflation bytes
// per byte that came; an image past that budget fails its tag. So an outer
// compression cannot multiply the ratio of the bitmaps inside.
//
// Definitions that hold counts or offsets of their own are checked against
// the tag as well: a count is refused when the bytes left cannot hold that
// many entries, an offset when it points past the tag, the outlines of one
// font read together no more bytes than the tag holds, and a zlib block is
// made only when it is no larger than its compressed bytes could inflate
// to (kMaxInflation each) and must inflate to exactly its size.
//
// The source is split by subject: reader.cpp (streams, header, tag loop,
// frame records, sprites, names), reader_shapes.cpp (bit fields, records,
// styles, shapes), reader_actions.cpp (action lists), reader_fonts.cpp
// (fonts and texts), reader_buttons.cpp (buttons), reader_bitmaps.cpp
// (lossless bitmaps), reader_jpeg.cpp (JPEG bitmaps), reader_morph.cpp
// (morph shapes).
#ifndef KLV_PLAYER_READER_READER_H
#define KLV_PLAYER_READER_READER_H

#include "base/zbx.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"
#include "player/runtime/draw.h"

#include <cstddef>
#include <cstdint>

class ZFAction;
class ZFDictionary;
class ZFFont;
class ZFImage;
class ZFInStream;
class ZFMovie;
class ZFPlayer;
class ZFShape;
struct ZFButtonRecord;
struct ZFFillStyleArray;
struct ZFFrameTag;
struct ZFLineStyleArray;
struct ZFShapeEdge;
struct ZFJPEGErrors;
struct jpeg_decompress_struct;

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
    // The most bytes one byte of zlib data inflates to: a deflate match of
    // 258 bytes takes at least 2 bits.
    static constexpr int64_t kMaxInflation = 1032;
    // The most bytes one byte of a compressed body may inflate to: the tags
    // of a movie (shapes, texts, actions) compress a few times over, never
    // by hundreds, and bitmaps inside are compressed already.
    static constexpr int64_t kMaxBodyInflation = 256;
    // The JPEG library's memory limit by default: the largest block an
    // image may take.
    static constexpr long kJPEGMemoryLimit = 0x7FFFFFFFL;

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
    jpeg_decompress_struct* jpegTables; // the decoder holding the JPEGTables tables; owned; null until
                                        // the first JPEGTables tag
    ZFJPEGErrors* jpegErrors; // its error manager; owned; null with it
    long jpegMemoryLimit;     // bytes the JPEG library may take for one image's working
                              // arrays; kJPEGMemoryLimit at construction
    uint64_t arrivedBytes;    // bytes of the file as it came: the header and the body as read
                              // from the stream (compressed for "CWS")
    uint64_t decodedBytes;    // bytes the load decoded: the uncompressed file, then every image
                              // block made; at most kMaxInflation x arrivedBytes

    // Every field zero or null; the JPEG memory limit kJPEGMemoryLimit.
    ZFReader();
    // Drops the JPEG tables decoder and frees the buffer.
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

    // --- Fonts and texts (reader_fonts.cpp) ---

    // DefineFont: glyph outlines at the offsets of the table.
    bool readFont();
    // DefineFont2: name, flags, outlines and codes (16- or 32-bit offsets
    // by flag bit 3); layout data is not read.
    bool readFont2();
    // DefineFontInfo (false) and DefineFontInfo2 (true): the information
    // record of a font read before.
    bool readFontInfo(bool withLanguage);
    // DefineText (false) and DefineText2 (true). Glyph and advance widths
    // above 32 bits fail the tag.
    bool readText(bool alpha);

    // --- Buttons (reader_buttons.cpp) ---

    // DefineButton: records, then one condition (release inside) with the
    // action list.
    bool readButton(uint32_t tagLength);
    // DefineButton2: records with colour transforms, then the conditions.
    bool readButton2();
    // DefineButtonCxform: one colour transform for every record of a
    // button read before.
    bool readButtonCxform();

    // --- Bitmaps (reader_bitmaps.cpp, reader_jpeg.cpp) ---

    // DefineBitsLossless (false) and DefineBitsLossless2 (true).
    bool readBitsLossless(uint32_t tagLength, bool alpha);
    // The image of a lossless bitmap from the dataLength bytes at the
    // position: format 3 (tableEntries palette entries, then index rows),
    // 4 (15-bit colour) or 5 (32-bit colour). A new image (the caller's),
    // red, green, blue order; null for another format, data that does not
    // inflate to exactly the image's bytes, a block past kMaxInflation
    // times the data, or no memory.
    ZFImage* decodeLossless(int format, int width, int height, int tableEntries, bool alpha, size_t dataLength);
    // JPEGTables: the tables every later DefineBits decodes with.
    bool readJPEGTables(uint32_t length);
    // DefineBits: an image decoded with the JPEGTables tables.
    bool readBits(uint32_t tagLength);
    // DefineBitsJPEG2 (false) and DefineBitsJPEG3 (true, a zlib alpha
    // plane after the JPEG data).
    bool readBitsJPEG(uint32_t tagLength, bool alpha);
    // A self-contained JPEG of length bytes at the position, with the alpha
    // plane at alphaOffset from its start when alpha is set: a new image
    // (format 1 or 4, with alpha 2 or 5; red, green, blue order), or null.
    ZFImage* readJPEGImage(bool alpha, uint32_t alphaOffset, size_t length);
    // One image with a prepared decoder, from data (length bytes) or, for
    // null data, from the source the decoder has; null when the library
    // fails, for more than 8 bits per sample, for colour spaces other than
    // grey and RGB, or when memory runs out. The decoder is back at its
    // start state afterwards, its tables kept.
    ZFImage* decodeJPEG(jpeg_decompress_struct* decoder, uint8_t const* data, size_t length, bool alpha);
    // Destroys the tables decoder and its error manager; nothing without.
    void dropJPEGTables();

    // --- Morph shapes (reader_morph.cpp) ---

    // The fill style pairs of a morph: both tables get count entries; the
    // flag is set when a start and end value differ. False on overrun, for
    // a count larger than the bytes left, or when memory runs out.
    bool readMorphFillStyles(ZFFillStyleArray* start, ZFFillStyleArray* end, uint8_t* differ);
    // The line style pairs likewise.
    bool readMorphLineStyles(ZFLineStyleArray* start, ZFLineStyleArray* end, uint8_t* differ);
    // DefineMorphShape: a morph of a start and an end shape, its current
    // shape a copy of the start.
    bool readMorphShape();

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
    // Counts bytes about to be decoded for an image against the load's
    // budget (kMaxInflation x arrivedBytes); false, nothing counted, past
    // it.
    bool takeDecodedBytes(uint64_t bytes);
    // Reads the shape body of a glyph outline at offset bytes from table
    // (the offset table's start) into the font's glyph slot; the bytes it
    // reads come off *budget. False on an offset past the tag, an overrun,
    // an exhausted budget or no memory.
    bool readGlyph(ZFFont* font, int index, size_t table, uint64_t offset, size_t* budget);
    // The common button records, until a flags byte of 0, into the array.
    bool readButtonRecords(ZFTArray<ZFButtonRecord>& records, bool withCxform);
    // Exchanges an end-of-image marker ahead of a start-of-image marker
    // (FF D9 FF D8) at the position into FF D8 FF D9, in the buffer. False
    // when fewer than 4 bytes are left.
    bool fixJPEGOrder(size_t length);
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
