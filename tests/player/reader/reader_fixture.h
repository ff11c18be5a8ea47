// Test helpers of the movie reader tests: loading bytes into a player, a
// reader set over bytes for its field readers, and short text forms of what
// a load made (frame records, actions, characters) for comparisons.
#ifndef KLV_TESTS_PLAYER_READER_READER_FIXTURE_H
#define KLV_TESTS_PLAYER_READER_READER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/model/dictionary.h"
#include "player/model/frame_tag.h"
#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/shape.h"
#include "player/model/sprite.h"
#include "player/reader/reader.h"
#include "player/runtime/action.h"
#include "player/runtime/movie_clip.h"
#include "support/hook_guard.h"
#include "support/swf_builder.h"
#include "support/swf_walker.h"

namespace zfread {

typedef std::vector<uint8_t> Bytes;

// Loads the file's bytes from memory: the first 8 as the header, the rest
// as the body.
inline bool loadBytes(ZFPlayer& player, Bytes const& file)
{
    ZFReader reader;
    Bytes header(file.begin(), file.begin() + (file.size() < 8 ? file.size() : 8));
    header.resize(8, 0);
    uint8_t const* body = file.size() > 8 ? file.data() + 8 : nullptr;
    return reader.loadFromMemory(header.data(), body, int32_t(file.size() > 8 ? file.size() - 8 : 0), &player);
}

// A player with its dictionary and interpreter, and the result of a load.
struct Loaded {
    ZFPlayer player;
    bool ok = false;

    Loaded() { EXPECT_TRUE(player.init()); }
    explicit Loaded(Bytes const& file) : Loaded() { ok = loadBytes(player, file); }

    // The root timeline, or null.
    ZFMovie* movie() const { return player.root ? player.root->movie : nullptr; }
    // The character at the id, or null.
    ZFChar* character(int id) const
    {
        ZFDictionary* d = player.dictionary;
        return id < d->chars.count ? d->chars.data[id] : nullptr;
    }
    // The character at the id when it is of the kind, else null.
    template <class C>
    C* as(int id, int kind) const
    {
        ZFChar* c = character(id);
        return c && c->kind == kind ? static_cast<C*>(c) : nullptr;
    }
    ZFShape* shape(int id) const { return as<ZFShape>(id, ZFChar::kShape); }
    ZFSprite* sprite(int id) const { return as<ZFSprite>(id, ZFChar::kSprite); }
    // The ids of the characters held, in order.
    std::vector<int> ids() const
    {
        std::vector<int> v;
        ZFDictionary* d = player.dictionary;
        for (int i = 0; i < d->chars.count; ++i) {
            if (d->chars.data[i])
                v.push_back(i);
        }
        return v;
    }
};

// A reader over a copy of the bytes, its cursor over all of them, for the
// field readers. The copy lives as long as the reader.
struct FieldReader {
    ZFReader reader;

    explicit FieldReader(Bytes const& bytes)
    {
        reader.buffer = static_cast<uint8_t*>(zbx_malloc_hook(bytes.size() + 1));
        if (!bytes.empty())
            memcpy(reader.buffer, bytes.data(), bytes.size());
        reader.dataLength = bytes.size();
        reader.position = 0;
        reader.limit = bytes.size();
    }
    ZFReader* operator->() { return &reader; }
    // Bytes used so far, a partly read byte counting whole.
    size_t used() const { return reader.position; }
};

// The actions of a list: "code" in hex with the fields of the records that
// have them, space-separated.
inline std::string describeActions(ZFAction const* a)
{
    std::string s;
    char code[8];
    for (; a; a = a->next) {
        if (!s.empty())
            s += " ";
        snprintf(code, sizeof code, "%02X", a->code);
        s += code;
        switch (a->code) {
        case ZFAction::kGotoFrame:
            s += "(" + std::to_string(static_cast<ZFAction_GotoFrame const*>(a)->frame) + ")";
            break;
        case ZFAction::kGetURL: {
            ZFAction_GetURL const* u = static_cast<ZFAction_GetURL const*>(a);
            s += "(" + std::string(u->url.chars) + "," + u->window.chars + ")";
            break;
        }
        case ZFAction::kConstantPool: {
            ZFAction_ConstantPool const* p = static_cast<ZFAction_ConstantPool const*>(a);
            s += "(";
            for (int i = 0; i < p->pool.count; ++i)
                s += (i ? "," : "") + std::string(p->pool.data[i]->chars);
            s += ")";
            break;
        }
        case ZFAction::kWaitForFrame: {
            ZFAction_WaitForFrame const* w = static_cast<ZFAction_WaitForFrame const*>(a);
            s += "(" + std::to_string(w->frame) + "," + std::to_string(w->skipCount) + ")";
            break;
        }
        case ZFAction::kSetTarget:
            s += "(" + std::string(static_cast<ZFAction_SetTarget const*>(a)->target.chars) + ")";
            break;
        case ZFAction::kGotoLabel:
            s += "(" + std::string(static_cast<ZFAction_GotoLabel const*>(a)->label.chars) + ")";
            break;
        case ZFAction::kPush: {
            ZFAction_Push const* p = static_cast<ZFAction_Push const*>(a);
            s += "(" + std::to_string(p->type);
            if (p->type == 0)
                s += ",'" + std::string(p->value.chars ? p->value.chars : "(none)") + "'";
            s += ")";
            break;
        }
        case ZFAction::kJump:
            s += "(" + std::to_string(static_cast<ZFAction_Jump const*>(a)->offset) + ")";
            break;
        case ZFAction::kIf:
            s += "(" + std::to_string(static_cast<ZFAction_If const*>(a)->offset) + ")";
            break;
        case ZFAction::kGotoFrame2:
            s += "(" + std::to_string(static_cast<ZFAction_GotoFrame2 const*>(a)->play) + ")";
            break;
        default:
            break;
        }
    }
    return s;
}

inline std::string describeMatrix(ZFMatrix const& m)
{
    char text[160];
    snprintf(text, sizeof text, "[%g %g %g %g %g %g]", double(m.sx), double(m.sy), double(m.r0), double(m.r1),
             double(m.tx), double(m.ty));
    return text;
}

inline std::string describeCxform(ZFCXForm const& c)
{
    std::string s = "{";
    for (int k = 0; k < 4; ++k)
        s += (k ? " " : "") + std::to_string(c.mul[k]);
    s += ";";
    for (int k = 0; k < 4; ++k)
        s += " " + std::to_string(c.add[k]);
    return s + "}";
}

// One frame record: its code and every field.
inline std::string describeTag(ZFFrameTag const* t)
{
    switch (t->code) {
    case ZFFrameTag::kPlaceObject2: {
        ZFPlaceObject2Tag const* p = static_cast<ZFPlaceObject2Tag const*>(t);
        std::string s = "26 flags " + std::to_string(p->flags) + " depth " + std::to_string(p->depth);
        if (p->flags & ZFPlaceObject2Tag::kHasCharacter)
            s += " id " + std::to_string(p->characterId);
        s += " " + describeMatrix(p->matrix) + " " + describeCxform(p->cxform);
        s += " ratio " + std::to_string(p->ratio) + " clip " + std::to_string(p->clipDepth);
        if (p->name)
            s += " name '" + std::string(p->name, size_t(p->nameLength)) + "'";
        return s;
    }
    case ZFFrameTag::kRemoveObject: {
        ZFRemoveObjectTag const* r = static_cast<ZFRemoveObjectTag const*>(t);
        return "5 id " + std::to_string(r->characterId) + " depth " + std::to_string(r->depth);
    }
    case ZFFrameTag::kRemoveObject2:
        return "28 depth " + std::to_string(static_cast<ZFRemoveObject2Tag const*>(t)->depth);
    case ZFFrameTag::kDoAction:
        return "12 [" + describeActions(static_cast<ZFDoActionTag const*>(t)->actions) + "]";
    default:
        return "? " + std::to_string(t->code);
    }
}

// A frame: its label and records, "; "-separated; "" for an empty frame.
inline std::string describeFrame(ZFMovie const* m, int index)
{
    if (!m || index >= m->frames.count || !m->frames.data[index])
        return "";
    ZFMovieFrame const* f = m->frames.data[index];
    std::string s;
    if (f->label)
        s = "label '" + std::string(f->label, size_t(f->labelLength)) + "'";
    for (ZFFrameTag const* t = f->firstTag; t; t = t->next)
        s += (s.empty() ? "" : "; ") + describeTag(t);
    return s;
}

// The frame count and every frame, one per line.
inline std::string describeMovie(ZFMovie const* m)
{
    if (!m)
        return "(no movie)";
    std::string s = std::to_string(m->frameCount) + " frames\n";
    for (int i = 0; i < m->frames.count; ++i)
        s += std::to_string(i) + ": " + describeFrame(m, i) + "\n";
    return s;
}

// The tags as a movie (a ShowFrame and End added), which must satisfy the
// SWF walker.
inline Bytes wellFormed(SwfFileBuilder& file)
{
    file.showFrame().end();
    Bytes bytes = file.build();
    SwfWalkOptions options;
    options.backgroundFirst = false;
    SwfMovie walked = swfWalk(bytes, options);
    EXPECT_TRUE(walked.ok()) << walked.report();
    return bytes;
}

// A movie of the tags, not checked (hostile or partial ones).
inline Bytes anyMovie(SwfFileBuilder& file)
{
    file.showFrame().end();
    return file.build();
}

// A DefineShape of id 99 after the tags tells whether reading went on.
inline void addMarker(SwfFileBuilder& file)
{
    file.tag(2, SwfWriter().u16(99).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
}

// The bytes as one zlib stream.
inline Bytes zlibOf(Bytes const& plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    Bytes packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, plain.data(), uLong(plain.size()), 9), Z_OK);
    packed.resize(size);
    return packed;
}

// The allocation hooks refuse every block above a size while this lives,
// and it records the largest block asked for.
class BlockLimit {
public:
    explicit BlockLimit(size_t most)
    {
        s_most = most;
        s_largest = 0;
        s_malloc = zbx_malloc_hook;
        s_realloc = zbx_realloc_hook;
        zbx_malloc_hook = limitedMalloc;
        zbx_realloc_hook = limitedRealloc;
    }
    BlockLimit(BlockLimit const&) = delete;
    BlockLimit& operator=(BlockLimit const&) = delete;

    static size_t largest() { return s_largest; }

private:
    static void* limitedMalloc(size_t size)
    {
        s_largest = size > s_largest ? size : s_largest;
        return size > s_most ? nullptr : s_malloc(size);
    }
    static void* limitedRealloc(void* block, size_t size)
    {
        s_largest = size > s_largest ? size : s_largest;
        return size > s_most ? nullptr : s_realloc(block, size);
    }

    HookGuard m_saved;
    static inline size_t s_most = 0;
    static inline size_t s_largest = 0;
    static inline zbx_malloc_fn s_malloc = nullptr;
    static inline zbx_realloc_fn s_realloc = nullptr;
};

} // namespace zfread

#endif
