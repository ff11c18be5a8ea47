// FGCompiler: frame sampling, depths, the timeline written as the frames are
// sampled again, and the closing sequence, with the scripted and export
// modes.
#include "scene/compiler.h"

#include "base/cs_dictionary.h"
#include "base/zbx.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "scene/button.h"
#include "scene/float_to_int.h"
#include "scene/library.h"
#include "scene/movie.h"
#include "scene/movie_streams.h"
#include "scene/node.h"
#include "scene/scene.h"

#include <cwchar>

namespace {

constexpr int kMaxFrames = 65534;
constexpr int kMaxDepth = kFGMaxMovieObjects;
constexpr int kMaxId = kFGMaxMovieObjects;
// A piece of a text stored by script: at most this many characters, and
// few enough UTF-8 bytes for one Push record (65530 bytes with its type
// byte and NUL).
constexpr int kMaxPieceChars = 65000;
constexpr int kMaxPieceBytes = 65528;

// Action codes the writers of the action buffer do not cover.
enum : unsigned {
    kActionPop = 0x17,
    kActionGetVariable = 0x1C,
    kActionSetVariable = 0x1D,
    kActionReturn = 0x3E,
    kActionAdd2 = 0x47,
    kActionPushDuplicate = 0x4C,
    kActionGetMember = 0x4E,
    kActionCallMethod = 0x52,
};

FGSWFMatrix const kIdentityFixed = {65536, 65536, 0, 0, 0, 0};

// Whether node lies in the subtree below ancestor.
bool isBelow(FGNode const* node, FGNode const* ancestor)
{
    for (FGNode const* p = node->parent; p; p = p->parent) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// The time of frame (1-based) of a movie whose frames span spans equal
// steps of its duration: the product first, then the quotient, in single
// precision; never past the duration. The last frame is the duration
// itself: the rounded product divided back can fall one step short of it,
// and a part that shows from the end would never show.
float frameTime(int frame, int spans, float duration)
{
    if (frame - 1 == spans)
        return duration;
    float t = float(frame - 1) * duration / float(spans);
    return t > duration ? duration : t;
}

// Whether curves that hold their values from settled on and before
// changes give the same values at times a and b.
bool heldBetween(float settled, float changes, float a, float b)
{
    return (settled <= a && settled <= b) || (a < changes && b < changes);
}

// Samples the scene at frame (1-based) of a movie whose frames span spans
// equal steps. The root's parent passes the same at every frame: from the
// second frame on, subtrees settled since the previous one are passed over.
void sampleFrame(FGCompiler& compiler, FGScene const& scene, int frame, int spans)
{
    float time = frameTime(frame, spans, scene.duration);
    float prevTime = frame > 1 ? frameTime(frame - 1, spans, scene.duration) : 0.0f;
    compiler.sampleNode(scene.root, FGMatrix(), kIdentityFixed, 1.0f, true, time, frame > 1, prevTime);
}

bool sameMatrix(FGSWFMatrix const& a, FGSWFMatrix const& b)
{
    return a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.rotateSkew0 == b.rotateSkew0
           && a.rotateSkew1 == b.rotateSkew1 && a.translateX == b.translateX && a.translateY == b.translateY;
}

// The element a node draws, by which the scripted and export modes group
// nodes into clips.
struct ElementKey {
    int32_t tag;
    int32_t subTag;
};

} // namespace

template <>
struct CSDictionaryKey<ElementKey> {
    static uint32_t hash(ElementKey const& key) { return uint32_t(key.tag) * 2654435761u ^ uint32_t(key.subTag); }
    static bool equal(ElementKey const& a, ElementKey const& b) { return a.tag == b.tag && a.subTag == b.subTag; }
};

namespace {

// An element clip of the scripted and export modes: a sprite over its own
// memory stream that receives the timeline tags of its element's nodes.
struct ElementClip {
    FGSprite* sprite; // owned
    ElementKey key;
    int32_t depth;    // depth of the clip's first node
};

// The clips of a compilation, in creation order, deleted with it.
class ElementClips {
public:
    ZBTArray<ElementClip> clips;
    CSDictionary<ElementKey, int32_t> index; // key -> position in clips + 1

    ~ElementClips()
    {
        for (int i = 0; i < clips.count; ++i)
            delete clips.data[i].sprite;
    }

    // The clip of key, created at its first node; -1 without memory.
    int clipOf(ElementKey const& key, int32_t depth)
    {
        int32_t* slot = index.FindOrAdd(key);
        if (!slot)
            return -1;
        if (*slot != 0)
            return *slot - 1;
        ElementClip clip;
        clip.sprite = new FGSprite(nullptr, false);
        clip.key = key;
        clip.depth = depth;
        if (!clip.sprite || !clip.sprite->output || !clips.append(clip)) {
            delete clip.sprite;
            index.Remove(key);
            return -1;
        }
        *slot = clips.count;
        return clips.count - 1;
    }
};

// Strings made here are checked: a string that cannot get memory is empty,
// and the movie would name the wrong thing.
bool literal(wchar_t const* text, ZBStringW& out)
{
    out = ZBStringW(text);
    return out.getLength() == int(wcslen(text));
}

// The name of an element: prefix and the tag, or tag, "_" and sub-tag.
bool elementName(ElementKey const& key, wchar_t const* prefix, ZBStringW& name)
{
    ZBStringW number =
        key.subTag == -1 ? zbFormatW(L"%d", key.tag) : zbFormatW(L"%d_%d", key.tag, key.subTag);
    ZBStringW head;
    if (number.isEmpty() || !literal(prefix, head))
        return false;
    name = head + number;
    return name.getLength() == head.getLength() + number.getLength();
}

// A Push of the literal; the buffer fails when the string cannot be made.
void pushName(FGSWFBuffer& out, wchar_t const* name)
{
    ZBStringW text;
    if (!literal(name, text)) {
        out.failed = true;
        return;
    }
    out.pushString(text);
}

// Stores text in the movie variable through DoAction tags, one piece each:
// the first sets the variable, every later one appends to it, so that no
// Push record passes its 16-bit length.
bool setVariableInPieces(FGMovie& movie, wchar_t const* variable, ZBStringW const& text)
{
    wchar_t const* chars = text.getChars();
    int length = text.getLength();
    int start = 0;
    do {
        int end = start;
        int bytes = 0;
        while (end < length && end - start < kMaxPieceChars) {
            int next = zbx_utf8_length(chars + end, 1);
            if (bytes + next > kMaxPieceBytes)
                break;
            bytes += next;
            ++end;
        }
        FGSWFBuffer actions;
        pushName(actions, variable);
        if (start > 0) {
            actions.appendByte(kActionPushDuplicate);
            actions.appendByte(kActionGetVariable);
        }
        ZBStringW piece = text.substring(start, end - start);
        if (piece.getLength() != end - start)
            return false;
        actions.pushString(piece);
        if (start > 0)
            actions.appendByte(kActionAdd2);
        actions.appendByte(kActionSetVariable);
        if (!movie.doAction(actions))
            return false;
        start = end;
    } while (start < length);
    return true;
}

// The utility script of the scripted mode: allowDomain("*") and the
// functions callm0 .. callm3 (t_, m_, arguments), which call the method
// named m_ of the object t_ with the arguments and return its result.
bool writeScriptBlock(FGMovie& movie)
{
    FGSWFBuffer actions;
    pushName(actions, L"*");
    actions.pushInt(1);
    pushName(actions, L"System");
    actions.appendByte(kActionGetVariable);
    pushName(actions, L"security");
    actions.appendByte(kActionGetMember);
    pushName(actions, L"allowDomain");
    actions.appendByte(kActionCallMethod);
    actions.appendByte(kActionPop);

    static wchar_t const* const kArguments[3] = {L"a_", L"b_", L"c_"};
    for (int k = 0; k <= 3; ++k) {
        FGSWFBuffer header;
        wchar_t name[8] = L"callm0";
        name[5] = wchar_t(L'0' + k);
        header.writeString(name, 6);
        header.appendU16(unsigned(2 + k));
        header.writeString(L"t_", 2);
        header.writeString(L"m_", 2);
        for (int j = 0; j < k; ++j)
            header.writeString(kArguments[j], 2);
        FGSWFBuffer body;
        for (int j = k - 1; j >= 0; --j) {
            pushName(body, kArguments[j]);
            body.appendByte(kActionGetVariable);
        }
        body.pushInt(k);
        pushName(body, L"t_");
        body.appendByte(kActionGetVariable);
        pushName(body, L"m_");
        body.appendByte(kActionGetVariable);
        body.appendByte(kActionCallMethod);
        body.appendByte(kActionReturn);
        actions.defineFunction(header, body);
    }
    return movie.doAction(actions);
}

// The closing frame of a non-looping timeline: labelled "L1" (a page may
// jump there to show the finished chart), showing the last picture again,
// with a Stop among its own tags, before its ShowFrame, so that the frame
// the player reaches last holds the timeline there. A Stop costs nothing
// where a jump to the frame just played would replay the timeline.
bool writeHoldFrame(FGSprite& sprite)
{
    FGSWFBuffer actions;
    actions.stop();
    return sprite.writeFrameLabel(L"L1") && sprite.doAction(actions) && sprite.showFrame();
}

} // namespace

// --- The node's compile state ---

FGCompNode* FGNode::createCompNode()
{
    freeCompNode();
    FGCompNode* cs = static_cast<FGCompNode*>(zbx_malloc_hook(sizeof(FGCompNode)));
    if (!cs)
        return nullptr;
    cs->node = this;
    cs->depth = 0;
    cs->state.visible = false;
    cs->state.matrix = kIdentityFixed;
    cs->state.alpha = 256;
    cs->state.ratio = 0;
    cs->placed = false;
    cs->clipDepth = 0;
    compNode = cs;
    return cs;
}

// --- The compiler ---

void* FGCompiler::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGCompiler::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGCompiler::FGCompiler()
    : looping(false), protect(false), fontInfo(false), compress(false), printable(false), scripted(false),
      exportSprites(false), tooManyObjects(false), m_failed(false), m_writing(false), m_placed(0), m_used(0),
      m_movie(nullptr), m_clipOfDepth(nullptr)
{
}

FGCompiler::~FGCompiler() {}

void FGCompiler::changeState(FGCompNode* cs, bool visible, FGSWFMatrix const& matrix, int16_t alpha, uint16_t ratio)
{
    if (m_failed)
        return;
    FGCompNode::State& c = cs->state;
    FGChar const* content = cs->node->content;
    bool morph = content->kind == FGChar::kMorph;
    FGSprite& out = m_clipOfDepth ? *m_clipOfDepth[cs->depth - 1] : *m_movie;
    bool ok = true;
    if (!c.visible && visible) {
        int flags = kFGPlaceCharacter | kFGPlaceMatrix;
        if (alpha != 256)
            flags |= kFGPlaceColorTransform;
        if (morph)
            flags |= kFGPlaceRatio;
        if (cs->clipDepth > 0)
            flags |= kFGPlaceClipDepth;
        ok = out.placeObject2Alpha(content->id, cs->depth, flags, matrix, alpha, morph ? ratio : 0, nullptr,
                                   cs->clipDepth, 0, nullptr);
    } else if (c.visible && !visible) {
        ok = out.removeObject2(cs->depth);
    } else if (c.visible && visible) {
        int flags = kFGPlaceMove;
        if (!sameMatrix(c.matrix, matrix))
            flags |= kFGPlaceMatrix;
        if (c.alpha != alpha)
            flags |= kFGPlaceColorTransform;
        if (morph && c.ratio != ratio)
            flags |= kFGPlaceRatio;
        if (flags != kFGPlaceMove)
            ok = out.placeObject2Alpha(0, cs->depth, flags, matrix, alpha, flags & kFGPlaceRatio ? ratio : 0,
                                       nullptr, 0, 0, nullptr);
    }
    if (!ok)
        m_failed = true;
    c.visible = visible;
    c.matrix = matrix;
    c.alpha = alpha;
    c.ratio = ratio;
}

void FGCompiler::countPlaced(FGCompNode const* cs)
{
    // Every node that shows takes a depth, and its character and a
    // button's record characters an id each: once either count passes what
    // the 16-bit fields hold, the movie cannot be made and sampling stops.
    ++m_placed;
    FGChar* content = cs->node->content;
    if (!content->used) {
        content->used = true;
        ++m_used;
    }
    if (content->kind == FGChar::kButton) {
        FGButton const* button = static_cast<FGButton const*>(content);
        for (int i = 0; i < button->records.count; ++i) {
            FGChar* c = button->records.data[i]->character;
            if (c && !c->used) {
                c->used = true;
                ++m_used;
            }
        }
    }
    if (m_placed > kMaxDepth || m_used > kMaxId) {
        tooManyObjects = true;
        m_failed = true;
    }
}

void FGCompiler::collectNodes(FGNode* node, int frameCount, ZBTArray<FGCompNode*>& list)
{
    if (!node)
        return;
    // The parent was visited first, so tags pass down whole subtrees.
    if ((scripted || exportSprites) && node->tag == 0 && node->parent) {
        node->tag = node->parent->tag;
        node->subTag = node->parent->subTag;
    }
    // The element clips of those modes each hold a part of the timeline,
    // which a clip layer cannot mask across: there the children are
    // placed unclipped.
    bool clipInClips = node->clipLayer && (scripted || exportSprites);
    if (node->content && !node->content->empty() && !clipInClips) {
        FGCompNode* cs = node->createCompNode();
        if (!cs || !list.append(cs))
            m_failed = true;
    } else {
        node->freeCompNode();
    }
    for (int i = 0; i < node->children.count; ++i) {
        if (node->children.data[i])
            collectNodes(node->children.data[i], frameCount, list);
    }
}

void FGCompiler::sampleNode(FGNode* node, FGMatrix const& parentMatrix, FGSWFMatrix const& parentFixed, float alpha,
                            bool parentVisible, float time, bool parentHeld, float prevTime)
{
    if (!node)
        return;
    // The state of every node below depends on time only through the
    // curves of the subtree and of its ancestors; while they hold the same
    // values at both times (both settled, or both before their first
    // change), the previous frame's states stand, already written, and
    // every node that shows was already counted.
    if (parentHeld && heldBetween(node->settledBelow, node->changesBelow, prevTime, time))
        return;
    bool held = parentHeld && heldBetween(node->settledOwn, node->changesOwn, prevTime, time);
    FGCompNode* cs = node->compNode;
    bool hasChildren = node->children.count > 0;
    if (!cs && !hasChildren)
        return;
    // While finding the nodes that show, a leaf that has shown has nothing
    // more to tell.
    if (!m_writing && !hasChildren && cs->placed)
        return;

    bool visible = false;
    if (parentVisible)
        visible = node->visible.curve ? node->visible.curve->get(time) != 0 : node->visible.value;

    int16_t alpha16 = 256;
    bool hiddenLeaf = !visible && !hasChildren;
    if (!hiddenLeaf) {
        // An invisible node with children still passes its alpha down.
        float a;
        if (!node->alphaFlag && node->getAlphaAt(time, a))
            alpha = alpha * a;
        alpha16 = int16_t(uint16_t(uint32_t(fgFloatToInt(alpha * 256.0f)) & 0xFFFF));
        if (alpha16 == 0) {
            if (!hasChildren)
                hiddenLeaf = true;
            else
                visible = false;
        }
    }
    if (hiddenLeaf) {
        if (m_writing && cs && cs->depth > 0 && cs->state.visible)
            changeState(cs, false, kIdentityFixed, alpha16, 0);
        return;
    }

    // Finding the nodes that show needs no matrix: the children then
    // receive the parent's, which they do not read either.
    FGMatrix f = parentMatrix;
    FGSWFMatrix fixed = parentFixed;
    FGMatrix m;
    if (m_writing && !node->isIdentity && node->getMatrixAt(time, m)) {
        FGMatrix const& p = parentMatrix;
        f.a = p.a * m.a + p.c * m.b;
        f.d = p.b * m.c + p.d * m.d;
        f.b = p.b * m.a + p.d * m.b;
        f.c = p.a * m.c + p.c * m.d;
        f.tx = p.a * m.tx + p.c * m.ty + p.tx;
        f.ty = p.b * m.tx + p.d * m.ty + p.ty;
        fixed.scaleX = fgRoundFloat(f.a * 65536.0f);
        fixed.scaleY = fgRoundFloat(f.d * 65536.0f);
        fixed.rotateSkew0 = fgRoundFloat(f.b * 65536.0f);
        fixed.rotateSkew1 = fgRoundFloat(f.c * 65536.0f);
        fixed.translateX = fgRoundFloat(f.tx);
        fixed.translateY = fgRoundFloat(f.ty);
    }

    if (cs && !m_writing) {
        if (!cs->placed)
            countPlaced(cs);
        cs->placed = true;
    } else if (cs && cs->depth > 0) {
        // Nodes without a depth write nothing.
        uint16_t ratio16 = 0;
        if (node->content && node->content->kind == FGChar::kMorph && !node->ratioIsZero) {
            float r = node->ratio.curve ? node->ratio.curve->getValueAt(time) : node->ratio.value;
            if (r <= 0.0f)
                ratio16 = 0;
            else if (r >= 1.0f)
                ratio16 = 65535;
            else
                ratio16 = uint16_t(uint32_t(fgFloatToInt(r * 65535.0f + 0.5f)) & 0xFFFF);
        }
        FGCompNode::State const& state = cs->state;
        bool changed = state.visible != visible
                       || (visible
                           && (state.alpha != alpha16 || !sameMatrix(state.matrix, fixed) || state.ratio != ratio16));
        if (changed)
            changeState(cs, visible, fixed, alpha16, ratio16);
    }

    // A held child would return at once: passing it over here saves the
    // call, which counts where a group holds thousands of settled nodes.
    for (int i = 0; i < node->children.count; ++i) {
        FGNode* child = node->children.data[i];
        if (child && !(held && heldBetween(child->settledBelow, child->changesBelow, prevTime, time)))
            sampleNode(child, f, fixed, alpha, visible, time, held, prevTime);
    }
}

bool FGCompiler::compileToMemory(ZBOutMemStream*& stream, FGScene* scene)
{
    bool created = stream == nullptr;
    if (created) {
        stream = new FGMemStream();
        if (!stream)
            return false;
    }
    FGMovie* movie = nullptr;
    bool ok = compile(*stream, movie, scene);
    // The movie's compression stream finishes into the stream: it goes
    // first.
    delete movie;
    if (!ok && created) {
        delete stream;
        stream = nullptr;
    }
    return ok;
}

bool FGCompiler::compileToStream(ZBOutStreamBase& out, FGScene* scene)
{
    FGMovie* movie = nullptr;
    bool ok = compile(out, movie, scene);
    // A compressed movie's last bytes arrive as its zlib stream finishes,
    // when the movie goes: a failure to take them spoils the movie too.
    delete movie;
    return ok && out.isOK();
}

bool FGCompiler::compileToFile(ZBStringW const& path, FGScene* scene)
{
    ZBOutMemStream* memory = nullptr;
    if (!compileToMemory(memory, scene))
        return false;
    ZBOutFileStream file;
    if (!file.open(path)) {
        delete memory;
        return false;
    }
    bool written = file.isOK() && file.write(memory->data, memory->size);
    // A close that fails may have lost buffered bytes: the file is as bad
    // as a short write.
    bool closed = file.close();
    delete memory;
    if (!written || !closed) {
        zbx_unlink(path);
        return false;
    }
    return true;
}

bool FGCompiler::compile(ZBOutStreamBase& stream, FGMovie*& movie, FGScene* scene)
{
    movie = nullptr;
    m_failed = false;
    m_writing = false;
    m_movie = nullptr;
    m_clipOfDepth = nullptr;
    tooManyObjects = false;
    m_placed = 0;
    m_used = 0;
    // A scene built in part is not the chart.
    if (!scene || !scene->root || !scene->lib || scene->incomplete)
        return false;
    FGLib& library = *scene->lib;

    // 1-2. The header placeholder, the movie writer, its version and fonts.
    int startOffset = stream.getSentBytes();
    static unsigned char const placeholder[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (!stream.write(placeholder, 8))
        return false;
    movie = new FGMovie(&stream, compress);
    if (!movie || !movie->output)
        return false;
    if (exportSprites)
        movie->needVersion9();
    else
        movie->needVersion6();
    movie->fontInfo = fontInfo;

    // 3-5. Frame count, frame header, background, the scripted mode's
    // script. The header declares the ShowFrame tags the movie's own
    // timeline will hold: a player that trusts it must reach the last one.
    int frames = fgFloatToInt(scene->frameRate * scene->duration);
    if (frames < 1)
        frames = 1;
    if (frames > kMaxFrames)
        frames = kMaxFrames;
    bool grouped = scripted || exportSprites;
    int declared = frames;
    if (grouped)
        declared = 1; // the frame that holds the element clips
    else if (!printable && !looping)
        declared = frames + 1; // the held closing frame
    bool ok = movie->writeFrameHeader(FGRect(0, scene->width, 0, scene->height), scene->frameRate, declared)
              && movie->writeBackgroundColor(scene->background[0], scene->background[1], scene->background[2]);
    if (ok && scripted) {
        ok = writeScriptBlock(*movie);
        if (ok && !initData.isEmpty())
            ok = setVariableInPieces(*movie, L"__idata", initData);
    }
    if (!ok)
        return false;

    // 6-7. Compile states, then every frame sampled to find the nodes that
    // show: frame 1 at time 0, frame N at the full duration. The
    // characters' used marks count the ones the shown nodes need while
    // sampling; step 8 sets them anew.
    ZBTArray<FGCompNode*> list;
    collectNodes(scene->root, frames, list);
    if (m_failed)
        return false;
    // A curve reading that found no memory for its spans gave 0 instead of
    // its value: the movie would silently show another chart.
    uint64_t lost = FGFCurveReal::lostReadings();
    scene->root->prepareForCompile();
    int spans = (frames > 2 ? frames : 2) - 1;
    // The nodes that show in the last frame alone, where a finished chart
    // shows its parts, need their depths and ids whatever the others do: a
    // movie that cannot hold them fails before the frames are sampled. The
    // count then starts again for the frames themselves.
    library.clearMarks();
    sampleNode(scene->root, FGMatrix(), kIdentityFixed, 1.0f, true, frameTime(frames, spans, scene->duration));
    if (m_failed)
        return false;
    for (int i = 0; i < list.count; ++i)
        list.data[i]->placed = false;
    m_placed = 0;
    m_used = 0;
    library.clearMarks();
    for (int i = 1; i <= frames && !m_failed; ++i)
        sampleFrame(*this, *scene, i, spans);
    if (m_failed || FGFCurveReal::lostReadings() != lost)
        return false;

    // 8. Depths in pre-order among the nodes that show; their characters
    // are the ones the movie needs. A clip layer over nothing that shows
    // is left out; one that masks takes the depth before its subtree's
    // depths, which follow it without a gap, and masks up to the last.
    for (int i = 0; i < list.count; ++i) {
        FGCompNode* cs = list.data[i];
        if (!cs->node->clipLayer || !cs->placed)
            continue;
        bool masks = false;
        for (int j = i + 1; j < list.count && !masks && isBelow(list.data[j]->node, cs->node); ++j)
            masks = list.data[j]->placed;
        cs->placed = masks;
    }
    library.clearMarks();
    int kept = 0;
    for (int i = 0; i < list.count; ++i) {
        FGCompNode* cs = list.data[i];
        if (!cs->placed)
            continue;
        FGChar* content = cs->node->content;
        content->used = true;
        if (content->kind == FGChar::kButton)
            static_cast<FGButton*>(content)->markCharacters();
        // Depths are 16-bit fields: a movie that needs more cannot be made.
        if (kept >= kMaxDepth) {
            tooManyObjects = true;
            return false;
        }
        cs->depth = kept + 1;
        list.data[kept++] = cs;
    }
    list.count = kept;
    for (int i = 0; i < list.count; ++i) {
        FGCompNode* cs = list.data[i];
        if (!cs->node->clipLayer)
            continue;
        int last = i;
        while (last + 1 < list.count && isBelow(list.data[last + 1]->node, cs->node))
            ++last;
        cs->clipDepth = list.data[last]->depth;
    }

    // 9. Element clips of the scripted and export modes.
    ElementClips clips;
    ZBTArray<FGSprite*> clipOfEntry;
    if (grouped) {
        ZBStringW names;
        for (int i = 0; i < list.count; ++i) {
            FGNode const* node = list.data[i]->node;
            ElementKey key = {node->tag, node->subTag};
            int before = clips.clips.count;
            int clip = clips.clipOf(key, list.data[i]->depth);
            if (clip < 0 || !clipOfEntry.append(clips.clips.data[clip].sprite))
                return false;
            if (clips.clips.count > before) {
                ZBStringW name;
                int length = names.getLength() + (before > 0 ? 1 : 0);
                if (!elementName(key, L"", name))
                    return false;
                if (before > 0)
                    names.append(L"|", 1);
                names.append(name.getChars(), name.getLength());
                if (names.getLength() != length + name.getLength())
                    return false;
            }
        }
        if (scripted && !setVariableInPieces(*movie, L"__m", names))
            return false;
    }

    // 10. Ids and definitions; numbering fails only when the ids run out.
    if (!library.assignIds()) {
        tooManyObjects = true;
        return false;
    }
    if (!movie->writeLibrary(library))
        return false;

    // 11. The timeline: every frame sampled again, each node with a depth
    // writing its changes as it is sampled, in pre-order, which is depth
    // order; then the frame's ShowFrame.
    m_writing = true;
    m_movie = movie;
    m_clipOfDepth = grouped ? clipOfEntry.data : nullptr;
    for (int f = 1; f <= frames && ok; ++f) {
        sampleFrame(*this, *scene, f, spans);
        ok = !m_failed;
        if (grouped) {
            for (int k = 0; k < clips.clips.count && ok; ++k)
                ok = clips.clips.data[k].sprite->showFrame();
        } else if (ok) {
            ok = movie->showFrame();
        }
    }
    m_writing = false;
    m_movie = nullptr;
    m_clipOfDepth = nullptr;
    if (!ok || FGFCurveReal::lostReadings() != lost)
        return false;

    // 12. The closing sequence. A printable movie closes on its own
    // timeline in every mode.
    if (printable) {
        FGSWFBuffer actions;
        ZBStringW command;
        if (!literal(L"print_done", command))
            return false;
        actions.printRoot();
        actions.fsCommand(command, ZBStringW());
        ok = movie->writeFrameLabel(L"#p") && movie->doAction(actions);
    } else if (looping || exportSprites) {
        ok = true;
    } else if (!scripted) {
        ok = writeHoldFrame(*movie);
    } else {
        for (int k = 0; k < clips.clips.count && ok; ++k)
            ok = writeHoldFrame(*clips.clips.data[k].sprite);
    }
    if (!ok)
        return false;

    // 13. The element clips become sprites: exported by name (scripted) or
    // placed by name at their first node's depth (export).
    if (grouped) {
        int32_t nextId = library.nextId;
        if (library.getMaxId() >= nextId)
            nextId = kMaxId + 1;
        for (int k = 0; k < clips.clips.count; ++k) {
            ElementClip& clip = clips.clips.data[k];
            if (nextId > kMaxId)
                return false;
            int id = nextId++;
            library.nextId = uint16_t(nextId > kMaxId ? kMaxId : nextId);
            ZBStringW name;
            ok = elementName(clip.key, L"mc", name) && clip.sprite->writeEnd() && movie->defineSprite(id, *clip.sprite);
            delete clip.sprite;
            clip.sprite = nullptr;
            if (ok && scripted)
                ok = movie->exportAssets(id, name);
            else if (ok)
                ok = movie->placeObject2(id, clip.depth, kFGPlaceCharacter | kFGPlaceName, kIdentityFixed, nullptr,
                                         0, name.getChars(), 0, 0, nullptr);
            if (!ok)
                return false;
        }
    }

    // 14. The grouped modes' one frame ends; End, then the header over the
    // placeholder.
    if (grouped && !movie->showFrame())
        return false;
    if (!movie->writeEnd())
        return false;
    unsigned char header[8];
    movie->makeHeader(header);
    if (!stream.writeAt(startOffset, header, 8))
        return false;
    // A write that failed without telling its caller still left its code
    // in the stream: a movie cut short is not reported as made.
    return stream.isOK() && movie->output->isOK();
}
