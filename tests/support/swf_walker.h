// Test helper: an independent reader of SWF movies, written from the
// published file format, that every test making a movie runs its output
// through. It shares no code with the movie writer.
//
//   SwfMovie movie = swfWalk(bytes);
//   ASSERT_TRUE(movie.ok()) << movie.report();
//   EXPECT_EQ(movie.showFrames, 13);
//
// What it checks (each failure becomes a line of errors):
// - the header: "FWS" or "CWS" (the rest one complete zlib stream), the
//   length field equal to the real (inflated) length, a frame RECT, rate
//   and a frame count equal to the movie's ShowFrame tags;
// - the tag stream: every header and body inside the file, every body
//   parsed exactly (nothing missing, nothing left over) by the decoder of
//   its kind, the last tag End with nothing after it; a tag of a kind it
//   does not know is an error;
// - SetBackgroundColor as the first tag (unless the options say otherwise);
// - definitions: no id defined twice, every id a definition, placement or
//   button refers to defined before; shape records with style indices
//   inside their style arrays, extended style counts only from
//   DefineShape2 on; morph start and end shapes with the same number of
//   edge records, records that pair one by one (edge with edge, a
//   style-change record with a move with one that moves too) and the end at
//   the offset the tag states; every fill of a shape, and of both shapes of
//   a morph, on the inside of its outlines (the area its edges enclose on
//   its side is not negative); fonts' offset
//   tables naming each glyph's shape exactly; texts naming defined fonts
//   and glyph indices inside them; bitmaps whose zlib data inflate to the
//   size their header announces (the alpha plane of DefineBitsJPEG3 to
//   the JPEG frame's width x height);
// - timelines (the movie's and each sprite's): PlaceObject2 that adds a
//   character at a free depth, moves or changes one at an occupied depth,
//   RemoveObject2 of an occupied depth; a sprite's frame count equal to its
//   ShowFrame tags;
// - DoABC and DoABC2: the name's terminating 0 (DoABC2) and an ABC file of
//   major version 46 after it; the file's content is left to the tests'
//   ABC reader (tests/tools/abc_reader.py).
//
// Extending it: each tag kind is one decoder in the table of
// swf_walker.cpp (kKinds): a function that reads the whole body through the
// reader it gets (swf_walker_internal.h) and records what tests need in the
// movie; definitions have theirs in swf_walker_definitions.cpp. To support a
// new kind (DefineButton2 and DoABC are there; DefineEditText, say, is not),
// write its decoder, add its line to the table (marking whether it may
// stand in a sprite) and, when tests need its content, a field to
// SwfCharacter or SwfMovie.
//
// Tests link the library klv_test_swf (tests/CMakeLists.txt).
#ifndef KLV_TESTS_SUPPORT_SWF_WALKER_H
#define KLV_TESTS_SUPPORT_SWF_WALKER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SwfRect {
    int32_t xmin = 0;
    int32_t xmax = 0;
    int32_t ymin = 0;
    int32_t ymax = 0;
};

struct SwfMatrix {
    int32_t scaleX = 65536; // 16.16
    int32_t scaleY = 65536;
    int32_t rotateSkew0 = 0;
    int32_t rotateSkew1 = 0;
    int32_t translateX = 0; // twips
    int32_t translateY = 0;
};

struct SwfColorTransform {
    bool hasMult = false;
    bool hasAdd = false;
    int32_t mult[4] = {256, 256, 256, 256}; // red, green, blue, alpha (8.8)
    int32_t add[4] = {0, 0, 0, 0};
};

// PlaceObject (4) and PlaceObject2 (26).
struct SwfPlacement {
    int timeline = 0; // 0 for the movie, else the sprite's id
    int frame = 0;    // 0-based: the ShowFrames before it in its timeline
    int code = 0;     // 4 or 26
    int flags = 0;    // PlaceObject2 flags
    int depth = 0;
    int id = 0;       // 0 when not given
    SwfMatrix matrix;
    SwfColorTransform cx;
    int ratio = -1;   // -1 when not given
    std::string name; // UTF-8
    int clipDepth = -1;
};

// RemoveObject (5) and RemoveObject2 (28).
struct SwfRemoval {
    int timeline = 0;
    int frame = 0;
    int depth = 0;
    int id = 0; // RemoveObject only
};

struct SwfLabel {
    int timeline = 0;
    int frame = 0;
    std::string name;
};

// One action record: its code and payload (without the length field).
struct SwfAction {
    int code = 0;
    std::vector<uint8_t> payload;
};

// A value pushed by a Push action (code 0x96).
struct SwfPushedValue {
    // 0 string, 1 float, 2 null, 3 undefined, 4 register, 5 boolean,
    // 6 double, 7 integer, 8 constant (8-bit index), 9 constant (16-bit).
    int type = 0;
    int64_t integer = 0; // types 4, 5, 7, 8 and 9
    double number = 0;   // types 1 and 6
    std::string text;    // type 0, UTF-8
};

// The values that the Push actions of the list push, in order (the other
// actions are passed over). A payload that ends inside a value, or a value
// of an unknown type, ends the list and clears ok.
std::vector<SwfPushedValue> swfPushedValues(std::vector<SwfAction> const& actions, bool* ok = nullptr);

// A DoAction tag (its closing end action not listed).
struct SwfScript {
    int timeline = 0;
    int frame = 0;
    std::vector<SwfAction> actions;
};

// DoABC (72) and DoABC2 (82): a script byte-code file.
struct SwfABC {
    int timeline = 0;
    int frame = 0;
    int code = 0;              // 72 or 82
    uint32_t flags = 0;        // DoABC2 only
    std::string name;          // DoABC2 only, UTF-8 without its 0
    std::vector<uint8_t> file; // the ABC file
};

// A text record of DefineText / DefineText2.
struct SwfTextRecord {
    int flags = 0;     // 0x80 | 0x08 font | 0x04 colour | 0x02 y | 0x01 x; 0 without a style part
    int fontId = 0;    // when 0x08
    int height = 0;    // when 0x08
    int color[4] = {0, 0, 0, 255}; // when 0x04
    int x = 0;         // signed, when 0x01
    int y = 0;         // signed, when 0x02
    std::vector<int> glyphs;
    std::vector<int> advances;
};

// A definition.
struct SwfCharacter {
    int id = 0;
    int code = 0; // the defining tag
    // Shapes and morphs: bounds (the start's), style counts, edge records
    // (the start's), and for morphs the end's bounds and edge records.
    SwfRect bounds;
    SwfRect endBounds;
    int fillStyles = 0;
    int lineStyles = 0;
    int edges = 0;
    int endEdges = 0;
    int styleLayers = 0; // shapes: records with new style arrays (each begins a layer drawn over those before)
    std::vector<int> fillTypes;
    std::vector<int> bitmapIds; // ids named by bitmap fills
    // The area each fill style encloses (entry i for style i + 1, up to
    // the largest index used; new style arrays end the count), square
    // twips: the region on the fill 0 side of its edges and on the fill 1
    // side, positive when the fill lies inside its outlines. Morphs: the
    // start's, and the end's with the start's fills edge for edge.
    std::vector<double> fillAreas;
    std::vector<double> endFillAreas;
    // Fonts.
    int glyphCount = 0;
    int fontFlags = 0;
    int language = -1;
    std::string fontName;     // raw bytes of the name field
    std::vector<int> codes;   // code table
    std::vector<uint32_t> offsets; // offset table
    // Font infos (DefineFontInfo / 2): the font they describe.
    int fontId = 0;
    // Texts.
    SwfMatrix matrix;
    int glyphBits = 0;
    int advanceBits = 0;
    std::vector<SwfTextRecord> records;
    // Sprites.
    int frameCount = 0;
    int showFrames = 0;
    // Buttons.
    int buttonRecords = 0;
    std::vector<int> buttonStates;   // per button record: its state flags (0x08 hit, 0x04 down, 0x02 over, 0x01 up)
    std::vector<int> buttonDepths;   // per button record: its depth
    std::vector<int> buttonIds;      // per button record: the character it shows
    std::vector<SwfMatrix> buttonMatrices; // per button record: its matrix
    int condActions = 0;
    std::vector<int> conditions;
    std::vector<std::vector<SwfAction>> conditionActions; // per condition entry: its actions, in order
    int trackAsMenu = 0;
    // Bitmaps.
    int bitmapFormat = 0;
    int width = 0;
    int height = 0;
};

struct SwfTag {
    int code = 0;
    size_t offset = 0; // of the header in the inflated file
    bool longHeader = false;
    std::vector<uint8_t> body;
};

struct SwfWalkOptions {
    bool backgroundFirst = true; // SetBackgroundColor must be the first tag
};

class SwfMovie {
public:
    bool compressed = false;
    int version = 0;
    uint32_t declaredLength = 0; // the header's length field
    size_t fileLength = 0;       // the real length, inflated
    SwfRect frameSize;
    int rate = 0;                // 8.8 fixed point
    int frameCount = 0;          // declared
    std::vector<SwfTag> tags;    // the movie's own tags in order, End included
    int showFrames = 0;          // ShowFrame tags of the movie's timeline
    std::vector<SwfPlacement> placements; // every timeline, in file order
    std::vector<SwfRemoval> removals;
    std::vector<SwfLabel> labels;
    std::vector<SwfScript> scripts;
    std::vector<SwfABC> abcFiles;        // DoABC and DoABC2, in file order
    std::map<int, SwfCharacter> characters; // by id
    std::vector<std::pair<int, std::string>> exports; // ExportAssets and SymbolClass pairs
    int background[3] = {-1, -1, -1};
    std::vector<std::string> errors;

    bool ok() const { return errors.empty(); }
    // Every error on its own line.
    std::string report() const;
    // Tags of the movie's timeline with this code.
    int countTags(int code) const;
    // The codes of the movie's tags, in order.
    std::vector<int> tagCodes() const;
    // Definitions made by this tag code, in id order.
    std::vector<SwfCharacter const*> definitions(int code) const;
    // The character of id, or null.
    SwfCharacter const* character(int id) const;
};

SwfMovie swfWalk(void const* data, size_t size, SwfWalkOptions const& options = SwfWalkOptions());
inline SwfMovie swfWalk(std::vector<uint8_t> const& file, SwfWalkOptions const& options = SwfWalkOptions())
{
    return swfWalk(file.data(), file.size(), options);
}

#endif
