// FGCompiler: turns a scene into a complete SWF movie. It samples every
// node's visibility, alpha, matrix and morph ratio at every frame time
// twice: the first pass finds the nodes that ever show, which get display
// depths (their place in pre-order among those nodes), and has the library
// number and define the characters the movie needs; the second pass keeps
// each node's current state and writes the timeline as it goes: per node
// and frame one PlaceObject2, RemoveObject2 or nothing, then a ShowFrame. A
// non-looping movie ends with a frame labelled "L1" that repeats the last
// picture and stops there. The header declares exactly the ShowFrame tags
// of the movie's own timeline.
//
// A compiler serves one compilation at a time; a second one works on fresh
// states. Compiling changes the scene: the nodes' compile flags and compile
// states, the characters' used marks and ids, and in the scripted and
// export modes the tags of untagged nodes.
//
// Optional modes, off for every caller of the system: printable (a closing
// frame that prints the movie), scripted (every chart element becomes an
// exported movie clip, with a script of utility functions) and
// exportSprites (every chart element becomes a movie clip placed by
// instance name, SWF version 9). In the last two the frames are the clips':
// the movie itself has one frame that holds them.
#ifndef KLV_SCENE_COMPILER_H
#define KLV_SCENE_COMPILER_H

#include "base/tarray.h"
#include "base/wide_string.h"
#include "scene/geometry.h"
#include "scene/swf_buffer.h"

#include <cstddef>
#include <cstdint>

// The most display depths, and the most character ids, one movie holds:
// both are 16-bit fields. A scene that needs more cannot be compiled.
constexpr int32_t kFGMaxMovieObjects = 0xFFFF;

class FGMovie;
class FGNode;
class FGScene;
class FGSprite;
class ZBOutMemStream;
class ZBOutStreamBase;

// The compile state of one scene node, a plain record in hook memory that
// the node owns (FGNode::createCompNode, FGNode::freeCompNode).
struct FGCompNode {
    // The state of the node in one frame.
    struct State {
        bool visible;       // on the display list
        FGSWFMatrix matrix; // 16.16 linear terms, twips translations
        int16_t alpha;      // accumulated alpha multiplier, 8.8 (256 opaque)
        uint16_t ratio;     // morph ratio, 0..65535
    };

    FGNode* node;      // the node
    int32_t depth;     // display depth, 0 until given
    State state;       // the state last written to the timeline; before frame 1:
                       // hidden, identity, alpha 256, ratio 0
    bool placed;       // some frame reached the node's transform (it shows, or its children may)
    int32_t clipDepth; // a clip layer's last masked depth; 0 for other nodes
};

class FGCompiler {
public:
    bool looping;       // the movie repeats; false adds the closing "L1" frame that stops
    bool protect;       // the caller's protect setting (callers derive fontInfo from it)
    bool fontInfo;      // fonts carry names and codes (FGMovie::fontInfo)
    bool compress;      // "CWS" with a zlib body instead of "FWS"
    bool printable;     // closing frame that prints the movie
    bool scripted;      // element clips with a script of utility functions
    ZBStringW initData; // text stored in the movie variable "__idata" (scripted mode); empty
    bool exportSprites; // element clips placed by name, version 9
    bool tooManyObjects; // the last compile failed: the movie needs more than 65535 depths or ids

    // Every setting false, no initData.
    FGCompiler();
    virtual ~FGCompiler();
    FGCompiler(FGCompiler const&) = delete;
    FGCompiler& operator=(FGCompiler const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Compiles the scene into stream after the bytes it holds; a null
    // stream is created (the caller's from then on) and deleted again when
    // the compilation fails.
    bool compileToMemory(ZBOutMemStream*& stream, FGScene* scene);
    // Compiles the scene into out after the bytes it holds, the movie's
    // header written over its placeholder at the end (out must be able to
    // go back: a memory stream or a file that seeks). False as compile,
    // or when out ends with an error status.
    bool compileToStream(ZBOutStreamBase& out, FGScene* scene);
    // Compiles into memory, then writes the movie to a new file at path in
    // one write. False when compiling fails, the file does not open, or
    // writing or closing it fails (the file is then removed).
    bool compileToFile(ZBStringW const& path, FGScene* scene);
    // The whole compilation; the movie writer made for it is returned
    // through movie (the caller deletes it, before the stream). False when
    // a character cannot be defined, the movie needs more than 65535 depths
    // or character ids (tooManyObjects is then set: the nodes shown in the
    // last frame are counted before any frame is sampled, and sampling stops
    // as soon as the nodes shown so far pass either limit), memory runs out,
    // or the stream (or its zlib stream) ends with an error status.
    bool compile(ZBOutStreamBase& stream, FGMovie*& movie, FGScene* scene);

    // Gives every node of the subtree that shows a non-empty character a
    // fresh compile state appended to list, in pre-order; drops the state
    // of the others. In the scripted and export modes untagged nodes take
    // their parent's tag and sub-tag. frameCount is not used.
    void collectNodes(FGNode* node, int frameCount, ZBTArray<FGCompNode*>& list);
    // Samples the node at time (seconds) under its parent's float and
    // fixed matrices, accumulated alpha and visibility; then its children.
    // While finding the nodes that show, it marks and counts them; while
    // writing the timeline, a node with a depth whose state changed writes
    // the change and keeps the new state. parentHeld says that what the
    // parent passes is what it passed when the previous frame was sampled
    // at prevTime: a subtree whose curves all hold the same values at both
    // times (settled by both, or both before their first change) would
    // sample as then, changes nothing, and is passed over.
    void sampleNode(FGNode* node, FGMatrix const& parentMatrix, FGSWFMatrix const& parentFixed, float alpha,
                    bool parentVisible, float time, bool parentHeld = false, float prevTime = 0.0f);

private:
    // Counts a node that shows for the first time and the characters it
    // needs (marking them used); passing a limit sets tooManyObjects and
    // m_failed.
    void countPlaced(FGCompNode const* cs);
    // Writes the change from cs's state to the one sampled to the node's
    // timeline, which the state then becomes; sets m_failed when a write
    // fails.
    void changeState(FGCompNode* cs, bool visible, FGSWFMatrix const& matrix, int16_t alpha, uint16_t ratio);

    bool m_failed;    // a compile state could not be had, a write failed, or a limit passed
    bool m_writing;   // sampling writes the timeline (else it marks and counts the nodes shown)
    int32_t m_placed; // nodes shown so far in this compile
    int32_t m_used;   // characters those nodes need so far
    FGSprite* m_movie;              // the nodes' timeline while writing without element clips
    FGSprite* const* m_clipOfDepth; // while writing with element clips, the clip of each depth - 1; else null
};

#endif
