/*
 * Breaks display-list entries, static texts and ad hoc geometry down to single shapes and hands
 * each one to the subclass's drawShape. drawObject combines an entry's matrix and colour transform
 * with its parent's, culls by bounds, and recurses into clips through drawDisplayList, with a
 * second walk over a button's hit list during a hit test. Temporary shapes go through
 * newTempShape, then edge filling, then drawTempShape, which links, draws and deletes them. The
 * visible rectangle, the hit-pass fields and postScriptPaths are shared state, so code that
 * changes them for a nested walk must put them back.
 */
#include "player/runtime/draw.h"

#include "base/double_convert.h"
#include "player/model/dictionary.h"
#include "player/model/font.h"
#include "player/model/morph.h"
#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/shape.h"
#include "player/model/text.h"
#include "player/runtime/button.h"
#include "player/runtime/display_list.h"
#include "player/runtime/movie_clip.h"

#include <cstring>

// A point maps as x' = sx*x + r1*y + tx and y' = r0*x + sy*y + ty. With a child of sx 2, tx 10 and
// a parent of sx 0.5, tx 3 the result has sx 1 and tx 0.5*10 + 3 = 8, so x = 4 goes to 12, the
// same as 4 to 18 to 12 in two steps. Swapping the arguments gives a different matrix.
ZFMatrix zfConcatMatrix(ZFMatrix const& c, ZFMatrix const& p)
{
    ZFMatrix m;
    m.sx = p.sx * c.sx + p.r1 * c.r0;
    m.sy = p.r0 * c.r1 + p.sy * c.sy;
    m.r0 = p.r0 * c.sx + p.sy * c.r0;
    m.r1 = p.sx * c.r1 + p.r1 * c.sy;
    m.tx = p.sx * c.tx + p.r1 * c.ty + p.tx;
    m.ty = p.r0 * c.tx + p.sy * c.ty + p.ty;
    return m;
}

ZFDraw::ZFDraw(ZFPlayer* player_)
    : player(player_), movieWidth(0), movieHeight(0), targetWidth(10.0f), targetHeight(10.0f), postScriptPaths(0),
      settledSides(0), drawingText(0), hitPass(0), hitTest(0), hitX(-1), hitY(-1), hitXf(-1.0f), hitYf(-1.0f),
      hitButton(nullptr), buttonUnderPoint(nullptr), clipXMin(0.0f), clipYMin(0.0f), clipXMax(10.0f), clipYMax(10.0f)
{
    if (player) {
        // The frame rectangle comes from the movie; its width wraps like the
        // 32-bit field it is stored in rather than overflowing.
        movieWidth = static_cast<int32_t>(static_cast<uint32_t>(int64_t(player->frameXMax) - player->frameXMin));
        movieHeight = static_cast<int32_t>(static_cast<uint32_t>(int64_t(player->frameYMax) - player->frameYMin));
    }
}

ZFDraw::~ZFDraw()
{
    // If this drops the last reference, the clip's destructor lowers the player's liveClips, so
    // the player must still exist here.
    setButtonUnderPoint(nullptr);
}

void ZFDraw::setButtonUnderPoint(ZFButtonClip* button)
{
    // Without this test the same button would be counted and released again for nothing.
    if (button == buttonUnderPoint)
        return;
    if (button)
        button->addRef();
    // The field already holds the new button when the old one is released, so code run by that
    // release does not see a dying pointer.
    ZFButtonClip* old = buttonUnderPoint;
    buttonUnderPoint = button;
    if (old)
        old->unref();
}

bool ZFDraw::prepare()
{
    return true;
}

void ZFDraw::reserved0() {}

void ZFDraw::reserved1() {}

namespace {

// The colour transform of an entry under its parent's: an identity entry
// passes the parent's on (null for an identity parent); otherwise the
// parent's multipliers scale the entry's terms. Null stands for identity.
ZFCXForm const* combineCxform(ZFCXForm const& child, ZFCXForm const* parent, ZFCXForm* storage)
{
    // The result points to the parent, the child or storage, so all three must outlive its use.
    if (child.isIdentity())
        return parent && !parent->isIdentity() ? parent : nullptr;
    if (!parent)
        return &child;
    for (int k = 0; k < 4; ++k) {
        // Multipliers are fixed point with 256 as one: 128 under 128 gives 64. The child's offset
        // is scaled before the parent's is added, so a child add of 100 under a parent with mul
        // 128 and add 10 gives 10 + 50 = 60.
        int mul = (child.mul[k] * parent->mul[k]) >> 8;
        int add = parent->add[k] + ((child.add[k] * parent->mul[k]) >> 8);
        // Kept to 16 bits as the terms are stored.
        storage->mul[k] = static_cast<int16_t>(static_cast<uint16_t>(mul));
        storage->add[k] = static_cast<int16_t>(static_cast<uint16_t>(add));
    }
    // Two transforms can cancel out, as mul 512 under mul 128 gives 256, and the null convention
    // for identity must hold for that case too.
    return storage->isIdentity() ? nullptr : storage;
}

// The pointer leads into the shape's own table, so edges that store it share one record, and a
// change to that record shows in all of them.
ZFFillStyle* firstFill(ZFShape* shape)
{
    if (shape->fillStyles.count < 1)
        return nullptr;
    ZFFillStyleArray* table = shape->fillStyles.data[0];
    return table && table->count > 0 ? table->entries : nullptr;
}

ZFLineStyle* firstLine(ZFShape* shape)
{
    if (shape->lineStyles.count < 1)
        return nullptr;
    ZFLineStyleArray* table = shape->lineStyles.data[0];
    return table && table->count > 0 ? table->entries : nullptr;
}

// A solid fill of the colour as a fill style table entry starts.
ZFFillStyle solidFill(ZFColor const& color)
{
    ZFFillStyle fill;
    // Clears the fields not set below, the painter among them, so the record carries no stray
    // pointers.
    memset(static_cast<void*>(&fill), 0, sizeof fill);
    fill.type = ZFFillStyle::kSolid;
    fill.color = color;
    fill.gradient.opaque = 1;
    return fill;
}

// The records of the solid builders: a fill when a fill colour is given, a
// line when a line colour and a width of at least 1 are.
struct SolidStyles {
    // fill and line point at these two members, so the object must stay alive while they are used,
    // and a copy of it would still point into the source.
    ZFFillStyle fillStyle;
    ZFLineStyle lineStyle;
    ZFFillStyle* fill;
    ZFLineStyle* line;

    SolidStyles(ZFColor const* lineColor, int lineWidth, ZFColor const* fillColor) : fill(nullptr), line(nullptr)
    {
        fillStyle = solidFill(fillColor ? *fillColor : zfColor(0, 0, 0, 0));
        lineStyle.width = lineWidth;
        lineStyle.color = lineColor ? *lineColor : zfColor(0, 0, 0, 0);
        if (fillColor)
            fill = &fillStyle;
        // A line colour with a width of 0 yields no line at all, not a hairline.
        if (lineColor && lineWidth >= 1)
            line = &lineStyle;
    }
};

// The unit circle as eight quadratic curves: start, control and end points.
// a = 0.707114577 and b = 2a - 1 = 0.414229155 as 32-bit floats.
float const kCircleA = 0.707114577f;
float const kCircleB = 0.414229155f;
// Each row starts where the one before ends, and the last ends where the first starts, so the
// outline closes. A control point is where the tangents at both ends meet: between (1, 0) and
// (0.707, 0.707) that is (1, 0.414).
float const kUnitCircle[8][6] = {
    {kCircleA, -kCircleA, 1.0f, -kCircleB, 1.0f, 0.0f},
    {1.0f, 0.0f, 1.0f, kCircleB, kCircleA, kCircleA},
    {kCircleA, kCircleA, kCircleB, 1.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, -kCircleB, 1.0f, -kCircleA, kCircleA},
    {-kCircleA, kCircleA, -1.0f, kCircleB, -1.0f, 0.0f},
    {-1.0f, 0.0f, -1.0f, -kCircleB, -kCircleA, -kCircleA},
    {-kCircleA, -kCircleA, -kCircleB, -1.0f, 0.0f, -1.0f},
    {0.0f, -1.0f, kCircleB, -1.0f, kCircleA, -kCircleA},
};

int32_t circlePoint(int32_t centre, int32_t radius, float unit)
{
    // A centre of 100 and a radius of 50 with unit 0.7071 give about 135.36 before conversion.
    // Equal units give equal results, so the shared points of neighbouring curves match exactly.
    float v = static_cast<float>(radius) * unit + static_cast<float>(centre);
    return zbDoubleToInt(v, 0x7FFFFFFF);
}

} // namespace

ZFBounds ZFDraw::boxUnder(ZFBounds const& b, bool empty, ZFMatrix const& m)
{
    ZFBounds box = b;
    // Empty bounds have no corners worth mapping, so they come back untransformed.
    if (empty)
        return box;
    // The arrays pair up by index into the four corners. All four are needed because a rotation or
    // mirroring can make another corner the extreme one: with sx -1, an x range of 2 to 5 becomes
    // -5 to -2.
    float const xs[4] = {b.xMin, b.xMax, b.xMin, b.xMax};
    float const ys[4] = {b.yMin, b.yMin, b.yMax, b.yMax};
    for (int i = 0; i < 4; ++i) {
        float x = m.sx * xs[i] + m.r1 * ys[i] + m.tx;
        float y = m.r0 * xs[i] + m.sy * ys[i] + m.ty;
        // The first corner seeds the box; starting from the untransformed bounds would mix twips
        // into a pixel box.
        if (i == 0) {
            box.xMin = box.xMax = x;
            box.yMin = box.yMax = y;
            continue;
        }
        if (x < box.xMin)
            box.xMin = x;
        if (x > box.xMax)
            box.xMax = x;
        if (y < box.yMin)
            box.yMin = y;
        if (y > box.yMax)
            box.yMax = y;
    }
    return box;
}

// With a visible x range of 0 to 10, a box from 10 to 12 is culled, while one from -3 to 0 is
// kept.
bool ZFDraw::outside(ZFBounds const& b, bool empty, ZFMatrix const& m) const
{
    ZFBounds box = boxUnder(b, empty, m);
    // A box touching the rectangle's right or bottom edge shows nothing; one
    // ending on its left or top edge still covers part of that pixel line.
    return box.xMin >= clipXMax || box.xMax < clipXMin || box.yMin >= clipYMax || box.yMax < clipYMin;
}

bool ZFDraw::drawObject(ZFDListObject const* entry, ZFMatrix const& parentMatrix, ZFCXForm const* parentCxform)
{
    ZFChar* c = entry->character;
    // An entry without a character counts as drawn, not as a failure.
    if (!c)
        return true;
    ZFMatrix m = zfConcatMatrix(entry->matrix, parentMatrix);
    // cx may point at this local, so it has to live until the drawing calls below have returned.
    ZFCXForm combined;
    ZFCXForm const* cx = combineCxform(entry->cxform, parentCxform, &combined);
    switch (c->kind) {
    case ZFChar::kShape: {
        ZFShape* shape = static_cast<ZFShape*>(c);
        if (outside(shape->bounds, shape->empty != 0, m))
            return true;
        return drawShape(m, cx, shape);
    }
    case ZFChar::kMorph: {
        // The morph character holds the interpolated shape itself; placeObject sets it through
        // setRatio before it can be drawn.
        ZFShape* shape = static_cast<ZFMorph*>(c)->current;
        if (!shape)
            return false;
        if (outside(shape->bounds, shape->empty != 0, m))
            return true;
        return drawShape(m, cx, shape);
    }
    case ZFChar::kText: {
        ZFText* text = static_cast<ZFText*>(c);
        if (outside(text->bounds, text->empty != 0, m))
            return true;
        return drawText(m, cx, text);
    }
    case ZFChar::kSprite:
    case ZFChar::kButton: {
        // An entry whose clip could not be made draws nothing.
        ZFMovieClip* clip = entry->instance;
        if (!clip || !clip->movie)
            return true;
        // Nested clips set this flag for their own movies, so each level saves it and restores it
        // for the siblings that follow.
        uint8_t savedPaths = postScriptPaths;
        postScriptPaths = clip->movie->postScriptPaths;
        // The result is not passed on: a failure inside a clip does not fail the entry that holds
        // it.
        drawDisplayList(clip->displayList, m, cx);
        // The hitPass test keeps buttons inside a hit list from starting a walk of their own,
        // which would overwrite hitButton and end the outer pass early. The isButton test guards
        // the cast below.
        if (c->kind == ZFChar::kButton && clip->isButton && !hitPass && hitTest) {
            ZFButtonClip* button = static_cast<ZFButtonClip*>(clip);
            if (button->hitClip) {
                // The hit area is walked over the whole target, whatever
                // part of it is visible.
                float const saved[4] = {clipXMin, clipYMin, clipXMax, clipYMax};
                clipXMin = 0.0f;
                clipYMin = 0.0f;
                clipXMax = targetWidth;
                clipYMax = targetHeight;
                hitButton = button;
                hitPass = 1;
                drawDisplayList(button->hitClip->displayList, m, cx);
                hitButton = nullptr;
                hitPass = 0;
                // Siblings drawn after this button are culled against the old rectangle again.
                clipXMin = saved[0];
                clipYMin = saved[1];
                clipXMax = saved[2];
                clipYMax = saved[3];
            }
        }
        postScriptPaths = savedPaths;
        return true;
    }
    default:
        // Bitmaps and fonts are not drawn on their own.
        return true;
    }
}

bool ZFDraw::drawText(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFText* text)
{
    drawingText = 1;
    ZFMatrix c = zfConcatMatrix(text->matrix, matrix);
    ZFDictionary* dictionary = player ? player->dictionary : nullptr;
    // Font, scale, colour and pen position carry over from record to record; a record changes only
    // what its flags name.
    ZFFont* font = nullptr;
    float scale = 1.0f;
    ZFColor color = zfColor(0, 0, 0, 255);
    // Advances are summed wider than the 32-bit fields they come in.
    int64_t x = 0;
    int64_t y = 0;
    for (int s = 0; s < text->styles.count; ++s) {
        ZFTextRecord1 const& style = text->styles.data[s];
        if (style.flags & ZFTextRecord1::kHasFont) {
            font = nullptr;
            if (dictionary && style.fontId < dictionary->chars.count) {
                ZFChar* ch = dictionary->chars.data[style.fontId];
                // An id that names something other than a font leaves font null, and the record's
                // glyphs are then skipped.
                if (ch && ch->kind == ZFChar::kFont)
                    font = static_cast<ZFFont*>(ch);
            }
            // The factor is 1/1024, so a glyph 1024 units high comes out style.height text units
            // high: a height of 240 gives a scale of 0.234375.
            scale = static_cast<float>(style.height) * 0.0009765625f;
        }
        if (style.flags & ZFTextRecord1::kHasColor) {
            color = style.color;
            // The transform goes into the colour here, once per colour record, which is why
            // drawShape gets a null transform below.
            if (cxform)
                cxform->apply(color);
        }
        if (style.flags & ZFTextRecord1::kHasXOffset)
            x = style.xOffset;
        if (style.flags & ZFTextRecord1::kHasYOffset)
            y = style.yOffset;
        // This comes after the offsets are taken, so a record without a usable font still places
        // the pen for later ones.
        if (!font)
            continue;
        // The record's runs and glyphs, as far as the arrays hold them.
        int64_t runEnd = int64_t(style.firstRun) + style.runCount;
        // A negative start is raised to 0 but the end is computed from the raw value: first run -2
        // with a count of 5 ends at 3, so runs 0 to 2 are drawn.
        for (int64_t r = style.firstRun < 0 ? 0 : style.firstRun; r < runEnd && r < text->runs.count; ++r) {
            ZFTextRecord0 const& run = text->runs.data[r];
            int64_t glyphEnd = int64_t(run.firstGlyph) + run.glyphCount;
            for (int64_t g = run.firstGlyph < 0 ? 0 : run.firstGlyph; g < glyphEnd && g < text->glyphEntries.count;
                 ++g) {
                ZFTextGlyphEntry const& glyph = text->glyphEntries.data[g];
                ZFShape* shape = glyph.glyphIndex < font->glyphShapes.count ? font->glyphShapes.data[glyph.glyphIndex]
                                                                            : nullptr;
                if (shape) {
                    // The glyph shape belongs to the font and is shared by its users, so its fill
                    // is set again before each drawing; it may still hold the colour of another
                    // text.
                    if (ZFFillStyle* fill = firstFill(shape))
                        fill->color = color;
                    // Scales the glyph and moves it to the pen in text units; c then takes it
                    // through the text's own matrix to pixels.
                    ZFMatrix place;
                    place.sx = place.sy = scale;
                    place.r0 = place.r1 = 0.0f;
                    place.tx = static_cast<float>(x);
                    place.ty = static_cast<float>(y);
                    if (!drawShape(zfConcatMatrix(place, c), nullptr, shape)) {
                        drawingText = 0;
                        return false;
                    }
                }
                // A glyph without a shape still advances the pen, so the rest of the line keeps
                // its place.
                x += glyph.advance;
            }
        }
    }
    drawingText = 0;
    return true;
}

ZFMatrix ZFDraw::tempMatrix(ZFMatrix const* matrix)
{
    clipXMin = 0.0f;
    clipYMin = 0.0f;
    clipXMax = targetWidth;
    clipYMax = targetHeight;
    ZFMatrix scale;
    // Gives pixels per twip: a target 550 pixels wide for a movie of 11000 twips gives 0.05, so x
    // = 200 lands on pixel 10.
    scale.sx = targetWidth / static_cast<float>(movieWidth);
    scale.sy = targetHeight / static_cast<float>(movieHeight);
    scale.r0 = scale.r1 = scale.tx = scale.ty = 0.0f;
    // The given matrix is the child and applies first, so its translation is in twips, not pixels.
    return matrix ? zfConcatMatrix(*matrix, scale) : scale;
}

ZFShape* ZFDraw::newTempShape(int capacity, ZFLineStyle const* line, ZFFillStyle const* fill)
{
    ZFShape* shape = new ZFShape(0);
    if (!shape)
        return nullptr;
    bool ok = true;
    if (line) {
        // The shape owns the table only once append succeeds; until then a failure has to destroy
        // it here.
        ZFLineStyleArray* table = ZFLineStyleArray::create(1);
        if (table && shape->lineStyles.append(table))
            table->entries[0] = *line;
        else {
            ZFLineStyleArray::destroy(table);
            ok = false;
        }
    }
    if (ok && fill) {
        ZFFillStyleArray* table = ZFFillStyleArray::create(1);
        if (table && shape->fillStyles.append(table)) {
            table->entries[0].copy(*fill);
            // The painter is written while a shape is drawn, so the copy must start without the
            // one its source may hold.
            table->entries[0].painter = nullptr;
        } else {
            ZFFillStyleArray::destroy(table);
            ok = false;
        }
    }
    // The edge slots stand ready, zeroed; edgeCount counts those added until
    // drawTempShape links them.
    if (ok && capacity > 0)
        ok = shape->edges.resize(capacity);
    if (!ok) {
        delete shape;
        return nullptr;
    }
    // edges.count is the capacity and edgeCount the number in use. With a capacity of 4 and three
    // edges added they are 4 and 3, and drawTempShape cuts the array to 3.
    shape->edgeCount = 0;
    return shape;
}

ZFShape* ZFDraw::newSolidTempShape(int capacity, ZFColor const* lineColor, int lineWidth, ZFColor const* fillColor)
{
    if (!lineColor && !fillColor)
        return nullptr;
    // This local may go at return because newTempShape copies both styles.
    SolidStyles styles(lineColor, lineWidth, fillColor);
    return newTempShape(capacity, styles.line, styles.fill);
}

bool ZFDraw::addTempEdge(ZFShape* shape, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (shape->edgeCount >= shape->edges.count)
        return false;
    ZFShapeEdge& e = shape->edges.data[shape->edgeCount];
    memset(static_cast<void*>(&e), 0, sizeof e);
    e.straight = 1;
    // Only the first edge starts an outline, so the edges added this way form one outline and
    // should be added in path order.
    e.startsOutline = shape->edgeCount == 0 ? 1 : 0;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    // A straight edge's control point is its end point.
    e.cx = x1;
    e.cy = y1;
    // These point into the shape's own tables and are null when it was made without that style.
    e.fill0 = firstFill(shape);
    e.line = firstLine(shape);
    ++shape->edgeCount;
    return true;
}

// Takes over the shape and deletes it whether or not drawing succeeds; the caller must not touch
// it afterwards.
bool ZFDraw::drawTempShape(ZFShape* shape, ZFMatrix const* matrix, ZFCXForm const* cxform)
{
    if (!shape)
        return false;
    // Drops unused slots before linking, so that no blank edge stays in the outline.
    if (shape->edgeCount == 0)
        shape->edges.clear();
    else
        shape->edges.resize(shape->edgeCount);
    shape->linkEdges();
    bool result = drawShape(tempMatrix(matrix), cxform, shape);
    delete shape;
    return result;
}

bool ZFDraw::drawPolygon(int32_t const* points, int count, ZFLineStyle const* line, ZFFillStyle const* fill,
                         ZFMatrix const* matrix, ZFCXForm const* cxform)
{
    ZFShape* shape = newTempShape(count, line, fill);
    if (!shape)
        return false;
    for (int i = 0; i < count; ++i) {
        // The last point joins back to the first: three points give edges 0-1, 1-2 and 2-0. The
        // points array must hold 2 * count values.
        int j = i + 1 < count ? i + 1 : 0;
        // The shape was made with room for count edges, so no add in this loop can run out of
        // slots.
        addTempEdge(shape, points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1]);
    }
    return drawTempShape(shape, matrix, cxform);
}

bool ZFDraw::drawSolidPolygon(int32_t const* points, int count, ZFColor const* lineColor, int lineWidth,
                              ZFColor const* fillColor, ZFMatrix const* matrix, ZFCXForm const* cxform)
{
    if (!lineColor && !fillColor)
        return false;
    SolidStyles styles(lineColor, lineWidth, fillColor);
    return drawPolygon(points, count, styles.line, styles.fill, matrix, cxform);
}

bool ZFDraw::drawRect(ZFRect const& r, ZFLineStyle* line, ZFFillStyle* fill, ZFMatrix const* matrix,
                      ZFCXForm const* cxform)
{
    // This shape lives on the stack and has no style tables; its edges point straight at the
    // caller's styles, which must last through the drawing.
    ZFShape shape(0);
    if (!shape.edges.resize(4))
        return false;
    // The first corner is repeated as the fifth so that edge i can run from corner i to i + 1
    // without a wrap. The fill side below depends on this direction round the rectangle.
    int32_t const corners[5][2] = {
        {r.xMin, r.yMax}, {r.xMax, r.yMax}, {r.xMax, r.yMin}, {r.xMin, r.yMin}, {r.xMin, r.yMax},
    };
    for (int i = 0; i < 4; ++i) {
        ZFShapeEdge& e = shape.edges.data[i];
        e.straight = 1;
        e.startsOutline = i == 0 ? 1 : 0;
        e.x0 = corners[i][0];
        e.y0 = corners[i][1];
        e.x1 = e.cx = corners[i + 1][0];
        e.y1 = e.cy = corners[i + 1][1];
        e.fill0 = fill;
        e.line = line;
    }
    shape.linkEdges();
    return drawShape(tempMatrix(matrix), cxform, &shape);
}

bool ZFDraw::drawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, ZFColor const* lineColor,
                           int lineWidth, ZFColor const* fillColor, ZFMatrix const* matrix, ZFCXForm const* cxform)
{
    // Having nothing to draw counts as success here, unlike in drawSolidPolygon, which returns
    // false without colours.
    if ((!lineColor && !fillColor) || width < 1 || height < 1)
        return true;
    // drawRect uses the styles in place, so this object has to outlive the call.
    SolidStyles styles(lineColor, lineWidth, fillColor);
    ZFRect r;
    r.xMin = x;
    r.yMin = y;
    // The far sides wrap as 32-bit twips rather than overflowing.
    r.xMax = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(width));
    r.yMax = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(height));
    return drawRect(r, styles.line, styles.fill, matrix, cxform);
}

bool ZFDraw::drawCircle(int32_t x, int32_t y, int32_t radius, ZFLineStyle const* line, ZFFillStyle const* fill,
                        ZFMatrix const* matrix, ZFCXForm const* cxform)
{
    // The eight slots are filled directly because addTempEdge makes straight edges only.
    ZFShape* shape = newTempShape(8, line, fill);
    if (!shape)
        return false;
    for (int i = 0; i < 8; ++i) {
        float const* t = kUnitCircle[i];
        ZFShapeEdge& e = shape->edges.data[i];
        e.straight = 0;
        e.startsOutline = i == 0 ? 1 : 0;
        // A radius of 100 round (0, 0) makes the first curve run from about (70.7, -70.7) past the
        // control point (100, -41.4) to (100, 0).
        e.x0 = circlePoint(x, radius, t[0]);
        e.y0 = circlePoint(y, radius, t[1]);
        e.cx = circlePoint(x, radius, t[2]);
        e.cy = circlePoint(y, radius, t[3]);
        e.x1 = circlePoint(x, radius, t[4]);
        e.y1 = circlePoint(y, radius, t[5]);
        // The circle runs round the opposite way to drawRect's corners, so its inside lies on side
        // 1 and side 0 stays empty.
        e.fill0 = nullptr;
        e.fill1 = firstFill(shape);
        e.line = firstLine(shape);
    }
    // Set by hand since addTempEdge was not used; at 0, drawTempShape would clear the edges.
    shape->edgeCount = 8;
    return drawTempShape(shape, matrix, cxform);
}

bool ZFDraw::drawSolidCircle(int32_t x, int32_t y, int32_t radius, ZFColor const* lineColor, int lineWidth,
                             ZFColor const* fillColor, ZFMatrix const* matrix, ZFCXForm const* cxform)
{
    if ((!lineColor && !fillColor) || radius < 1)
        return true;
    SolidStyles styles(lineColor, lineWidth, fillColor);
    return drawCircle(x, y, radius, styles.line, styles.fill, matrix, cxform);
}
