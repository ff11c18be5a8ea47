#include "player/render/scene_render.h"

#include "base/double_convert.h"
#include "base/tarray.h"
#include "media/picture.h"
#include "player/model/bitmap.h"
#include "player/model/image.h"
#include "player/model/player.h"
#include "player/model/player_setup.h"
#include "player/model/shape.h"
#include "player/model/tarray.h"
#include "player/raster/column_thinning.h"
#include "player/raster/gradient_texture.h"
#include "player/raster/sw_draw.h"
#include "player/reader/reader.h"
#include "player/runtime/display_list.h"
#include "player/runtime/movie_clip.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// A scene colour transform: four add terms, then four multipliers, position
// k acting on channel k of the player's order (blue, green, red, alpha). The
// scene's transforms differ from the identity in alpha only.
struct SceneCx {
    float add[4];
    float mul[4];
};

ZFMatrix playerMatrix(FGMatrix const& m)
{
    ZFMatrix z = {m.a, m.d, m.b, m.c, m.tx, m.ty};
    return z;
}

ZFColor playerColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    return zfColor(blue, green, red, alpha);
}

// Each value times 256, truncated toward zero and held to 16 bits.
ZFCXForm playerCxform(SceneCx const& c)
{
    ZFCXForm z;
    for (int k = 0; k < 4; ++k) {
        z.add[k] = zbDoubleTo<int16_t>(double(c.add[k] * 256.0f));
        z.mul[k] = zbDoubleTo<int16_t>(double(c.mul[k] * 256.0f));
    }
    return z;
}

// An RGBA copy of an RGBA 5551 picture whose alpha bit becomes 255 or 0
// (the conversion of the media library gives 128 for a set bit, which would
// paint opaque pixels half transparent).
ZBPicture* rgbaFrom5551(ZBPicture const& picture)
{
    ZBPicture* rgba = picture.rgba5551ToRGBA();
    if (!rgba)
        return nullptr;
    for (int32_t i = 0; i < rgba->height; ++i) {
        unsigned char* p = rgba->row(i);
        for (int32_t j = 0; j < rgba->width; ++j, p += 4)
            p[3] = p[3] ? 255 : 0;
    }
    return rgba;
}

// A picture lent to the render: the picture a fill names, the RGBA copy
// made of an RGBA 5551 one (owned by the render), and its bitmap's id.
struct Loan {
    ZBPicture* source;
    ZBPicture* copy;
    int32_t id;
};

// One render of a scene into a prepared drawer.
class SceneWalk {
public:
    SceneWalk(FGScene* scene, ZFPlayer* player, ZFSWDraw* drawer)
        : m_scene(scene), m_player(player), m_drawer(drawer), m_textures(1), m_glyph(0), m_failed(false)
    {
    }
    // Gives every borrowed picture back (restore must have run).
    ~SceneWalk()
    {
        for (int i = 0; i < m_loans.count; ++i)
            delete m_loans.data[i].copy;
    }
    SceneWalk(SceneWalk const&) = delete;
    SceneWalk& operator=(SceneWalk const&) = delete;

    // Draws the node and its subtree; afterwards failed() tells whether
    // everything was drawn.
    void convertNode(FGNode* node, ZFMatrix const& parent, SceneCx const* parentCx);
    // Takes every bitmap out of the dictionary and gives its picture back
    // its own byte order; the lent stores belong to their pictures again.
    void restore();
    bool failed() const { return m_failed; }

private:
    void drawShape(FGShape const* shape, ZFMatrix const& matrix, SceneCx const* cx);
    // Appends the scene shape's edges to the player shape, style numbers
    // (1-based, 0 or beyond the table for none) turned into the entries of
    // its tables. Straight edges with a line and no fill are thinned as
    // their stroke under the matrix will be (column_thinning.h): a line of
    // a million points keeps the few thousand edges it draws. A filled run
    // that turns back along one vertical line (a dense column of an area)
    // becomes the one edge from its first point to its last, which fills
    // the same. False when the edge array cannot grow.
    bool copyEdges(FGShape const* scene, ZFShape* shape, ZFFillStyleArray* fills, ZFLineStyleArray* lines,
                   ZFMatrix const& matrix);
    void drawText(FGText* text, ZFMatrix const& matrix, SceneCx const* cx);
    // The dictionary id of the bitmap over the picture in that slot of the
    // picture table, made on first use; 0 for no picture. Memory running
    // out fails the render.
    uint16_t bitmapFor(int32_t pictureIndex);
    uint16_t lend(ZBPicture* picture);

    FGScene* m_scene;
    ZFPlayer* m_player;
    ZFSWDraw* m_drawer;
    ZFGradTexList m_textures;      // every gradient of the render; holds its textures to the end
    ZBTArray<Loan> m_loans;        // in the order made
    ZFTArray<int32_t> m_idOfSlot;  // bitmap id per picture-table slot, 0 while unknown
    ZFShape m_glyph;               // the one shape every glyph is drawn through
    bool m_failed;
};

void SceneWalk::convertNode(FGNode* node, ZFMatrix const& parent, SceneCx const* parentCx)
{
    if (m_failed)
        return;
    // updateRenderFlags passes over invisible nodes and what lies below
    // them; their children are still visited, so their flags are refreshed
    // here (once per node: the call stops at the next invisible node).
    if (!node->visible.value) {
        node->visible.value = true;
        node->updateRenderFlags();
        node->visible.value = false;
    }
    FGChar* content = node->content;
    bool drawable = content && node->visible.value && !content->empty();
    if (!drawable && node->children.count == 0)
        return;

    ZFMatrix matrix = parent;
    FGMatrix own;
    if (!node->renderFlags.isIdentity && node->getMatrix(own))
        matrix = zfConcatMatrix(playerMatrix(own), parent);

    SceneCx mine;
    SceneCx const* cx = parentCx;
    FGCXForm alpha;
    if (node->renderFlags.alphaFlag && node->getCXForm(alpha)) {
        SceneCx L = {{alpha.addRed, alpha.addGreen, alpha.addBlue, alpha.addAlpha},
                     {alpha.mulRed, alpha.mulGreen, alpha.mulBlue, alpha.mulAlpha}};
        if (!parentCx) {
            mine = L;
        } else {
            SceneCx const& P = *parentCx;
            for (int k = 0; k < 3; ++k) {
                mine.add[k] = L.add[k] + P.add[k];
                mine.mul[k] = P.mul[k];
            }
            mine.add[3] = L.add[3] + L.mul[3] * P.add[3];
            mine.mul[3] = L.mul[3] * P.mul[3];
        }
        cx = &mine;
    }

    // A clip layer's shape never shows: the children show inside its box.
    bool clips = node->clipLayer && content && content->kind == FGChar::kShape;
    ZFSWDraw::ClipState saved = m_drawer->saveClip();
    if (clips) {
        FGRect const& r = static_cast<FGShape*>(content)->bounds;
        ZFBounds bounds = {float(r.xmin), float(r.xmax), float(r.ymin), float(r.ymax)};
        m_drawer->narrowClip(ZFDraw::boxUnder(bounds, false, matrix));
    }

    // Content under a transform without alpha shows nothing; the children
    // may add alpha of their own.
    bool hidden = cx && cx->mul[3] == 0.0f && cx->add[3] == 0.0f;
    if (drawable && !hidden && !clips) {
        if (content->kind == FGChar::kShape)
            drawShape(static_cast<FGShape const*>(content), matrix, cx);
        else if (content->kind == FGChar::kText)
            drawText(static_cast<FGText*>(content), matrix, cx);
    }
    for (int i = 0; i < node->children.count && !m_failed; ++i) {
        FGNode* child = node->children.data[i];
        if (child)
            convertNode(child, matrix, cx);
    }
    m_drawer->restoreClip(saved);
}

void SceneWalk::drawShape(FGShape const* scene, ZFMatrix const& matrix, SceneCx const* cx)
{
    // A shape that lost edges or styles would be drawn in part.
    if (scene->incomplete) {
        m_failed = true;
        return;
    }
    ZFShape* shape = new ZFShape(0);
    if (!shape) {
        m_failed = true;
        return;
    }
    int const fillCount = scene->fillStyles.count;
    int const lineCount = scene->lineStyles.count;
    ZFLineStyleArray* lines = ZFLineStyleArray::create(lineCount);
    if (!lines || !shape->lineStyles.append(lines)) {
        ZFLineStyleArray::destroy(lines);
        delete shape;
        m_failed = true;
        return;
    }
    ZFFillStyleArray* fills = ZFFillStyleArray::create(fillCount);
    if (!fills || !shape->fillStyles.append(fills)) {
        ZFFillStyleArray::destroy(fills);
        delete shape;
        m_failed = true;
        return;
    }
    for (int i = 0; i < lineCount; ++i) {
        FGLineStyle const& s = scene->lineStyles.data[i];
        lines->entries[i].width = s.width;
        lines->entries[i].color = playerColor(s.red, s.green, s.blue, s.alpha);
    }
    for (int i = 0; i < fillCount && !m_failed; ++i) {
        FGFillStyle const& s = scene->fillStyles.data[i];
        ZFFillStyle& f = fills->entries[i];
        f.type = s.type;
        switch (s.type) {
        case FGFillStyle::kSolid:
            f.color = playerColor(s.red, s.green, s.blue, s.alpha);
            break;
        case FGFillStyle::kLinearGradient:
        case FGFillStyle::kRadialGradient: {
            int stops = s.gradient.usedStops();
            f.gradient.count = static_cast<uint8_t>(stops);
            for (int k = 0; k < stops; ++k) {
                FGGradient::Stop const& stop = s.gradient.stops[k];
                f.gradient.colors[k] = playerColor(stop.red, stop.green, stop.blue, stop.alpha);
                int32_t ratio = stop.ratio;
                f.gradient.ratios[k] = static_cast<uint8_t>(ratio < 0 ? 0 : (ratio > 255 ? 255 : ratio));
                if (stop.alpha != 255)
                    f.gradient.opaque = 0;
            }
            f.matrix = playerMatrix(s.matrix);
            // Without its texture the gradient would paint nothing.
            if (!zfAttachGradTex(&f.gradient, &m_textures, s.type == FGFillStyle::kLinearGradient))
                m_failed = true;
            break;
        }
        case FGFillStyle::kRepeatedBitmap:
        case FGFillStyle::kClippedBitmap:
            f.matrix = playerMatrix(s.matrix);
            f.bitmapId = bitmapFor(s.bitmap);
            break;
        default:
            break;
        }
    }
    if (!m_failed && !copyEdges(scene, shape, fills, lines, matrix))
        m_failed = true;
    if (m_failed) {
        delete shape;
        return;
    }
    shape->linkEdges();
    ZFCXForm z;
    if (cx)
        z = playerCxform(*cx);
    if (!m_drawer->drawShape(matrix, cx ? &z : nullptr, shape))
        m_failed = true;
    delete shape;
}

namespace {

// A point of a line being thinned: its place in stroke space (16.16) and
// its twips.
struct ThinPoint {
    int64_t x;
    int64_t y;
    FGPoint twips;
};

} // namespace

// A player edge with the scene edge's course (ends, control point, kind)
// and nothing else set.
ZFShapeEdge edgeGeometry(FGShapeEdge const& g)
{
    ZFShapeEdge e;
    memset(static_cast<void*>(&e), 0, sizeof e);
    e.straight = g.isStraight ? 1 : 0;
    e.x0 = g.from.x;
    e.y0 = g.from.y;
    e.x1 = g.to.x;
    e.y1 = g.to.y;
    e.cx = g.control.x;
    e.cy = g.control.y;
    return e;
}

bool SceneWalk::copyEdges(FGShape const* scene, ZFShape* shape, ZFFillStyleArray* fills, ZFLineStyleArray* lines,
                          ZFMatrix const& matrix)
{
    int const fillCount = scene->fillStyles.count;
    int const lineCount = scene->lineStyles.count;
    auto fillAt = [&](int32_t n) { return n >= 1 && n <= fillCount ? &fills->entries[n - 1] : nullptr; };
    auto lineAt = [&](int32_t n) { return n >= 1 && n <= lineCount ? &lines->entries[n - 1] : nullptr; };

    // outline: the next edge made starts an outline (a thinned run that
    // keeps no piece hands its start on).
    uint8_t outline = 0;
    auto append = [&](ZFShapeEdge& e) {
        e.startsOutline = outline;
        outline = 0;
        return shape->edges.append(e);
    };

    ZFMatrix const strokeSpace = m_drawer->strokeMatrix(matrix);
    typedef ZFColumnThinningOf<ThinPoint> Thinning;
    Thinning thinning(m_drawer->strokeXScale(), m_drawer->thinLines != 0);
    ThinPoint kept[Thinning::kMostKept];
    ZFLineStyle* runLine = nullptr; // the line style of the run being thinned
    FGPoint runEnd;                 // where its last edge ends
    ThinPoint pen = {0, 0, FGPoint()};
    bool penDown = false;           // the run has kept a point, pen
    auto place = [&](FGPoint const& p) {
        ZFPoint64 q = zfMapPoint(strokeSpace, p.x, p.y);
        ThinPoint t = {q.x, q.y, p};
        return t;
    };
    // The pieces between the points kept.
    auto keep = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (penDown) {
                ZFShapeEdge e;
                memset(static_cast<void*>(&e), 0, sizeof e);
                e.straight = 1;
                e.x0 = pen.twips.x;
                e.y0 = pen.twips.y;
                e.x1 = kept[i].twips.x;
                e.y1 = kept[i].twips.y;
                e.line = runLine;
                if (!append(e))
                    return false;
            }
            pen = kept[i];
            penDown = true;
        }
        return true;
    };

    // A filled edge as it is.
    auto copyFilled = [&](FGShapeEdge const& s) {
        ZFShapeEdge e = edgeGeometry(s);
        e.fill0 = fillAt(s.fill0);
        e.fill1 = fillAt(s.fill1);
        e.line = lineAt(s.line);
        return append(e);
    };
    // A run of filled edges without a line, of one fill pair, one after
    // another along one vertical line: where it turns back along the line
    // (a dense column of an area, which the scene thinned to its first,
    // topmost, bottommost and last point), its ups and downs enclose
    // nothing, and the one edge from its first point to its last fills
    // the same: every row crosses it once at most instead of the run's
    // three times. Other runs are copied as they are. verticalFirst: the
    // run's first edge, -1 for none.
    int verticalFirst = -1;
    int verticalEnd = 0;
    int verticalWay = 0; // +1 down, -1 up: the way of its last edge of some length
    bool verticalTurns = false;
    auto way = [](FGShapeEdge const& s) { return s.to.y > s.from.y ? 1 : s.to.y < s.from.y ? -1 : 0; };
    auto verticalEdge = [](FGShapeEdge const& s) {
        return s.isStraight && s.line == 0 && (s.fill0 != 0 || s.fill1 != 0) && s.from.x == s.to.x;
    };
    auto endVertical = [&]() {
        if (verticalFirst < 0)
            return true;
        int first = verticalFirst;
        verticalFirst = -1;
        if (scene->edges.data[first].newPath)
            outline = 1;
        if (verticalTurns && verticalEnd - first >= 3) {
            FGShapeEdge whole = scene->edges.data[first];
            whole.to = scene->edges.data[verticalEnd - 1].to;
            return whole.from == whole.to || copyFilled(whole);
        }
        for (int k = first; k < verticalEnd; ++k) {
            if (k > first && scene->edges.data[k].newPath)
                outline = 1;
            if (!copyFilled(scene->edges.data[k]))
                return false;
        }
        return true;
    };

    for (int i = 0; i < scene->edges.count; ++i) {
        FGShapeEdge const& s = scene->edges.data[i];
        ZFFillStyle* fill0 = fillAt(s.fill0);
        ZFFillStyle* fill1 = fillAt(s.fill1);
        ZFLineStyle* line = lineAt(s.line);
        bool thin = s.isStraight && line && !fill0 && !fill1;
        bool continues = thin && thinning.open() && !s.newPath && line == runLine && s.from == runEnd;
        if (!continues && thinning.open() && !keep(thinning.finish(kept)))
            return false;
        if (verticalFirst >= 0) {
            FGShapeEdge const& last = scene->edges.data[verticalEnd - 1];
            if (verticalEdge(s) && !s.newPath && s.from == last.to && s.from.x == last.from.x
                && s.fill0 == last.fill0 && s.fill1 == last.fill1) {
                int w = way(s);
                verticalTurns = verticalTurns || (w != 0 && verticalWay != 0 && w != verticalWay);
                verticalWay = w != 0 ? w : verticalWay;
                verticalEnd = i + 1;
                continue;
            }
            if (!endVertical())
                return false;
        }
        if (verticalEdge(s)) {
            verticalFirst = i;
            verticalEnd = i + 1;
            verticalWay = way(s);
            verticalTurns = false;
            continue;
        }
        if (s.newPath)
            outline = 1;
        if (!thin) {
            if (!copyFilled(s))
                return false;
            continue;
        }
        if (!continues) {
            thinning.begin(place(s.from));
            runLine = line;
            penDown = false;
        }
        if (!keep(thinning.add(place(s.to), kept)))
            return false;
        runEnd = s.to;
    }
    return (!thinning.open() || keep(thinning.finish(kept))) && endVertical();
}

void SceneWalk::drawText(FGText* text, ZFMatrix const& matrix, SceneCx const* cx)
{
    ZFMatrix const B = zfConcatMatrix(playerMatrix(text->matrix), matrix);
    ZFCXForm z;
    if (cx)
        z = playerCxform(*cx);
    m_drawer->drawingText = 1;
    for (int i = 0; i < text->elements.count && !m_failed; ++i) {
        FGText::Element* element = text->elements.data[i];
        if (!element || !element->font)
            continue;
        ZFFillStyle fill;
        memset(static_cast<void*>(&fill), 0, sizeof fill);
        fill.type = ZFFillStyle::kSolid;
        fill.gradient.opaque = 1;
        fill.color = playerColor(element->color[0], element->color[1], element->color[2], element->color[3]);
        if (cx) {
            for (int k = 0; k < 4; ++k)
                fill.color[k] = static_cast<uint8_t>(z.clamped(k, fill.color[k]));
        }
        int32_t const y = element->y;
        float const s = static_cast<float>(element->size) / 1024.0f;
        for (FGText::GlyphWalk walk(*element); walk.next();) {
            FGShape const* outline = walk.glyph ? walk.glyph->outline : nullptr;
            if (outline && outline->incomplete) {
                m_failed = true;
                break;
            }
            if (outline && outline->edges.count > 0) {
                int n = outline->edges.count;
                if (!m_glyph.edges.resize(n)) {
                    m_failed = true;
                    break;
                }
                for (int j = 0; j < n; ++j) {
                    FGShapeEdge const& g = outline->edges.data[j];
                    ZFShapeEdge& e = m_glyph.edges.data[j];
                    e = edgeGeometry(g);
                    e.startsOutline = g.newPath ? 1 : 0;
                    e.fill1 = &fill;
                }
                m_glyph.linkEdges();
                float const fp = static_cast<float>(walk.pen);
                float const fy = static_cast<float>(y);
                ZFMatrix g = {s * B.sx, s * B.sy, s * B.r0, s * B.r1, B.sx * fp + B.r1 * fy + B.tx,
                              B.r0 * fp + B.sy * fy + B.ty};
                if (!m_drawer->drawShape(g, nullptr, &m_glyph)) {
                    m_failed = true;
                    break;
                }
            }
        }
    }
    m_drawer->drawingText = 0;
}

uint16_t SceneWalk::bitmapFor(int32_t pictureIndex)
{
    FGLib* lib = m_scene->lib;
    FGPicture* entry = lib ? lib->pictures.getPicture(pictureIndex) : nullptr;
    if (!entry || !entry->picture || !entry->picture->isValid())
        return 0;
    // A slot already lent is found at once; otherwise among the loans by its
    // store, so that no store is lent (and its colours exchanged) twice.
    if (pictureIndex < m_idOfSlot.count && m_idOfSlot.data[pictureIndex] != 0)
        return static_cast<uint16_t>(m_idOfSlot.data[pictureIndex]);
    ZBPicture* picture = entry->picture;
    uint16_t id = 0;
    for (int i = 0; i < m_loans.count && id == 0; ++i) {
        Loan const& loan = m_loans.data[i];
        if (loan.source == picture || (!loan.copy && picture->format != kZBPictureRGBA5551
                                       && loan.source->bits() == picture->bits()))
            id = static_cast<uint16_t>(loan.id);
    }
    if (id == 0)
        id = lend(picture);
    if (id == 0)
        return 0;
    // Without room to remember it, the next fill finds it among the loans.
    m_idOfSlot.setAt(pictureIndex, id);
    return id;
}

uint16_t SceneWalk::lend(ZBPicture* picture)
{
    ZFDictionary* dictionary = m_player->dictionary;
    // The lowest empty slot from 1.
    int32_t id = dictionary->chars.count < 2 ? 1 : dictionary->chars.count;
    for (int i = 1; i < dictionary->chars.count; ++i) {
        if (!dictionary->chars.data[i]) {
            id = i;
            break;
        }
    }
    if (id > 0xFFFF) {
        m_failed = true;
        return 0;
    }
    ZBPicture* copy = nullptr;
    ZBPicture* lent = picture;
    if (picture->format == kZBPictureRGBA5551) {
        copy = rgbaFrom5551(*picture);
        if (!copy) {
            m_failed = true;
            return 0;
        }
        lent = copy;
    }
    ZFImage* image = new ZFImage();
    ZFBitmap* bitmap = image ? new ZFBitmap(static_cast<uint16_t>(id)) : nullptr;
    Loan loan = {picture, copy, id};
    // The loan is recorded before the bytes change, so that every return
    // gives them back.
    if (!bitmap || !m_loans.append(loan)) {
        delete bitmap;
        delete image;
        delete copy;
        m_failed = true;
        return 0;
    }
    image->width = lent->width;
    image->height = lent->height;
    image->format = lent->format;
    image->stride = lent->stride;
    image->pixels = lent->bits();
    if (lent->format == kZBPictureIndexed) {
        ZBPictureIndexed* indexed = lent->asIndexed();
        image->paletteFormat = indexed->paletteFormat;
        image->paletteCount = indexed->paletteCount;
        // All 256 entries live in the picture, so any index reads inside.
        image->palette = &indexed->palette[0][0];
    }
    bitmap->setImage(image);
    if (!dictionary->add(bitmap)) {
        image->swapRedBlue();
        image->pixels = nullptr;
        image->palette = nullptr;
        delete bitmap;
        m_failed = true;
        return 0;
    }
    return static_cast<uint16_t>(id);
}

void SceneWalk::restore()
{
    ZFDictionary* dictionary = m_player->dictionary;
    for (int i = 0; i < dictionary->chars.count; ++i) {
        ZFChar* c = dictionary->chars.data[i];
        if (!c || c->kind != ZFChar::kBitmap)
            continue;
        ZFImage* image = static_cast<ZFBitmap*>(c)->image;
        if (image) {
            image->swapRedBlue();
            image->pixels = nullptr;
            image->palette = nullptr;
        }
        dictionary->remove(i);
    }
}

} // namespace

FCRenderZlash::FCRenderZlash()
    : player(nullptr), drawer(nullptr), oversample(0), checkerBackground(0), thinLines(1), m_width(0), m_height(0),
      m_rowBytes(0)
{
}

FCRenderZlash::~FCRenderZlash()
{
    release();
}

void FCRenderZlash::release()
{
    delete drawer;
    drawer = nullptr;
    delete player;
    player = nullptr;
    m_width = m_height = 0;
    m_rowBytes = 0;
}

uint8_t* FCRenderZlash::render(FGScene* scene, int width, int height)
{
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    release();
    if (!scene || scene->incomplete)
        return nullptr;
    // The target and the drawer's working rows, sized in 64 bits.
    int64_t working = oversample ? int64_t(width) * 3 : width;
    if ((int64_t(height) + 19) * working * 4 > INT_MAX)
        return nullptr;
    // Radial gradients read the distance table.
    if (!zfDistanceTable)
        zfInitialize();

    player = new ZFPlayer();
    if (!player || !player->init()) {
        release();
        return nullptr;
    }
    player->frameXMin = 0;
    player->frameXMax = scene->width;
    player->frameYMin = 0;
    player->frameYMax = scene->height;
    player->frameRate = 12.0f;
    unsigned char const* bg = scene->background;
    player->dictionary->setBackground(playerColor(bg[0], bg[1], bg[2], bg[3]));

    drawer = new ZFSWDraw(player);
    if (!drawer) {
        release();
        return nullptr;
    }
    drawer->setOversample(oversample != 0);
    drawer->setThinLines(thinLines != 0);
    // A built scene's fill sides are settled: the rasteriser takes them as
    // they are, with nothing to repair.
    drawer->settledSides = 1;
    if (checkerBackground)
        drawer->checkerboard = 1;
    if (!drawer->prepare() || !drawer->render(width, height, -1, -1)) {
        release();
        return nullptr;
    }

    bool failed = false;
    if (scene->root) {
        scene->root->updateRenderFlags();
        // Twips straight to target pixels.
        ZFMatrix root = {static_cast<float>(working) / static_cast<float>(scene->width),
                         static_cast<float>(height) / static_cast<float>(scene->height), 0.0f, 0.0f, 0.0f, 0.0f};
        SceneWalk walk(scene, player, drawer);
        walk.convertNode(scene->root, root, nullptr);
        walk.restore();
        failed = walk.failed();
    }
    if (failed) {
        release();
        return nullptr;
    }
    if (oversample)
        zfDownsample3x(width, height, drawer->pixels);
    m_width = width;
    m_height = height;
    m_rowBytes = size_t(width) * 4;
    return drawer->pixels;
}

ZBPicture* FCRenderZlash::renderPicture(FGScene* scene, int width, int height)
{
    uint8_t* pixels = render(scene, width, height);
    if (!pixels)
        return nullptr;
    return ZBPicture::createFromBGRX(m_width, m_height, pixels, true);
}

uint8_t* FCRenderZlash::detachPixels()
{
    if (!drawer || !drawer->pixels)
        return nullptr;
    uint8_t* block = drawer->pixels;
    // The drawer keeps nothing that points into the block.
    drawer->pixels = nullptr;
    drawer->scratchA = drawer->scratchB = drawer->superRows = nullptr;
    drawer->coverage = nullptr;
    drawer->stride = drawer->rows = drawer->widthPixels = 0;
    return block;
}

bool FCRenderZlash::writePPM(ZBStringW const& path)
{
    if (!drawer || !drawer->pixels || !player)
        return false;
    // The frame's size in pixels: only the render of exactly that size
    // holds its rows.
    int64_t width = (int64_t(player->frameXMax) - player->frameXMin) / 20;
    int64_t height = (int64_t(player->frameYMax) - player->frameYMin) / 20;
    if (width != m_width || height != m_height || width < 1 || height < 1)
        return false;
    ZBStringW slashed(path);
    slashed.replace(L'\\', L'/');
    FILE* file = zbx_fopen(slashed.getChars(), L"wb");
    if (!file)
        return false;
    bool ok = fprintf(file, "P6\n%d %d\n255\n", static_cast<int>(width), static_cast<int>(height)) > 0;
    // Rows go out through a small buffer, a piece at a time.
    uint8_t buffer[3 * 256];
    for (int64_t y = 0; y < height && ok; ++y) {
        uint8_t const* row = drawer->pixels + size_t(y) * m_rowBytes;
        for (int64_t x = 0; x < width && ok;) {
            int64_t n = width - x < 256 ? width - x : 256;
            for (int64_t i = 0; i < n; ++i) {
                uint8_t const* p = row + 4 * (x + i);
                buffer[3 * i] = p[2];
                buffer[3 * i + 1] = p[1];
                buffer[3 * i + 2] = p[0];
            }
            ok = fwrite(buffer, 1, size_t(3 * n), file) == size_t(3 * n);
            x += n;
        }
    }
    if (fclose(file) != 0)
        ok = false;
    if (!ok)
        zbx_unlink(slashed);
    return ok;
}

// ---------------------------------------------------------------------------
// Movies
// ---------------------------------------------------------------------------

bool FCRenderZlash::loadMovie(uint8_t const* header, uint8_t const* body, int32_t bodySize)
{
    release();
    if (!header || !body || bodySize < 1)
        return false;
    player = new ZFPlayer();
    ZFReader* reader = player && player->init() ? new ZFReader() : nullptr;
    bool ok = reader && reader->loadFromMemory(header, body, bodySize, player);
    delete reader;
    if (!ok)
        release();
    return ok;
}

bool FCRenderZlash::loadMovieFile(ZBStringW const& path)
{
    release();
    player = new ZFPlayer();
    ZFReader* reader = player && player->init() ? new ZFReader() : nullptr;
    bool ok = reader && reader->loadFromFile(path.getChars(), player);
    delete reader;
    if (!ok)
        release();
    return ok;
}

uint8_t* FCRenderZlash::renderFrame(int width, int height, int frame)
{
    if (width < 1 || height < 1 || !player)
        return nullptr;
    // Radial gradients read the distance table.
    if (!zfDistanceTable)
        zfInitialize();
    if (!drawer) {
        drawer = new ZFSWDraw(player);
        if (!drawer)
            return nullptr;
        drawer->setOversample(oversample != 0);
        drawer->setThinLines(thinLines != 0);
        if (checkerBackground)
            drawer->checkerboard = 1;
        if (!drawer->prepare()) {
            delete drawer;
            drawer = nullptr;
            return nullptr;
        }
    }
    m_width = m_height = 0;
    m_rowBytes = 0;
    ZFMovieClip* root = player->root;
    if (root) {
        root->gotoFrame(frame);
        // A goto runs no child clip: each sprite and button of the root's
        // list runs its frame once, so they show what they hold.
        ZFDisplayList* list = root->displayList;
        for (int i = 0; list && i < list->entries.count; ++i) {
            ZFDListObject* e = list->entries.data[i];
            ZFMovieClip* child = e ? e->instance : nullptr;
            if (!child)
                continue;
            child->executeFrame();
            if (child->playing)
                child->nextFrame();
        }
    }
    if (!drawer->render(width, height, -1, -1))
        return nullptr;
    m_width = width;
    m_height = height;
    m_rowBytes = size_t(width) * 4;
    return drawer->pixels;
}

ZBPicture* FCRenderZlash::renderFramePicture(int width, int height, int frame)
{
    uint8_t* pixels = renderFrame(width, height, frame);
    if (!pixels)
        return nullptr;
    return ZBPicture::createFromBGRX(m_width, m_height, pixels, true);
}

ZBPicture* FCRenderZlash::renderMovie(uint8_t const* header, uint8_t const* body, int32_t bodySize, int width,
                                      int height, int frame)
{
    FCRenderZlash* renderer = new FCRenderZlash();
    if (!renderer)
        return nullptr;
    ZBPicture* picture = nullptr;
    if (renderer->loadMovie(header, body, bodySize))
        picture = renderer->renderFramePicture(width, height, frame);
    delete renderer;
    return picture;
}

ZBPicture* FCRenderZlash::renderMovieFile(ZBStringW const& path, int width, int height, int frame)
{
    FCRenderZlash* renderer = new FCRenderZlash();
    if (!renderer)
        return nullptr;
    ZBPicture* picture = nullptr;
    if (renderer->loadMovieFile(path))
        picture = renderer->renderFramePicture(width, height, frame);
    delete renderer;
    return picture;
}
