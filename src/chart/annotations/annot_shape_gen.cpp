/*
 * Turns the outlines a shape supplies into its scene node and its selection polygons, and keeps
 * the line, fill and shadow that go with them. getOutlines collects the outlines in box
 * coordinates, measured from the top-left corner, and the caller owns them until freeOutlines.
 * Drawing moves them by half the size into the centred frame, stacks shadow, figure and text in
 * one group and hands that to placeNode. The same outlines go to buildShapeSelRepIn, so drawing
 * and selection follow the same figure.
 */
#include "chart/annotations/annot_shape_gen.h"

#include <climits>
#include <cmath>

#include "base/double_convert.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/outline_pen.h"
#include "chart/annotations/polygon_clipper.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/element_sel_rep.h"
#include "chart/styles/color_xform.h"
#include "io/stream.h"
#include "scene/float_to_int.h"
#include "scene/node.h"
#include "scene/shape.h"

namespace {

constexpr int32_t kShapeGenRecordVersion = 1;

// Stored sizes may hold any value: the box's corner (w/2, h/2) and every
// offset are taken in 64 bits and the point held to the 32-bit range.
FGPoint movedPoint(FGPoint p, int64_t dx, int64_t dy)
{
    return fcPointAt(p.x + dx, p.y + dy);
}

// Each outline as a closed path, every point moved by (dx, dy).
void addOutlines(FGShape& shape, FCAOutlineList const& outlines, int64_t dx, int64_t dy)
{
    for (int k = 0; k < outlines.count; ++k) {
        ZBTArray<FGPoint> const* outline = outlines.data[k];
        if (!outline || outline->count == 0)
            continue;
        // No closing edge is added here: the path closes because the outline's last point repeats
        // its first.
        fcMovePen(shape, movedPoint(outline->data[0], dx, dy));
        for (int i = 1; i < outline->count; ++i)
            fcEdgeTo(shape, movedPoint(outline->data[i], dx, dy));
    }
}

// The point of the clipper's table at index, truncated to twips and moved
// by (-left, -top).
FGPoint clippedPoint(FCIPClipper const& clipper, int index, int64_t left, int64_t top)
{
    FCIPPoint const* p = clipper.getPoint(index);
    if (!p)
        return FGPoint();
    return fcPointAt(zbDoubleToInt(p->x) - left, zbDoubleToInt(p->y) - top);
}

// The parts of each outline moved by offset that lie outside the outline
// itself; a hole's parts (solid false) are the outline minus its moved
// copy, drawn backwards.
void addShadowBeside(FGShape& shape, FCAOutlineList const& outlines, ZBTArray<bool> const& solid, FGPoint offset,
                     int64_t left, int64_t top)
{
    // One clipper serves all the outlines. Its results are read from index 0 after each
    // shiftDifference, before the next outline is handed over.
    FCIPClipper* clipper = new FCIPClipper;
    if (!clipper)
        return;
    ZBTArray<double> xy;
    for (int k = 0; k < outlines.count; ++k) {
        ZBTArray<FGPoint> const* outline = outlines.data[k];
        // The closing repeat of the first point is left out.
        int n = outline ? outline->count - 1 : 0;
        // The upper limit keeps 2 * n within an int. A triangle stored as 4 points gives n = 3 and
        // 6 doubles; an outline of one point or none is skipped.
        if (n <= 0 || n > INT_MAX / 2)
            continue;
        xy.setSize(2 * n);
        // A count that differs means the storage could not be had; this outline then adds no
        // shadow and the loop goes on with the next.
        if (xy.count != 2 * n)
            continue;
        for (int i = 0; i < n; ++i) {
            xy.data[2 * i] = outline->data[i].x;
            xy.data[2 * i + 1] = outline->data[i].y;
        }
        // An outline without a flag of its own counts as solid.
        bool filled = k >= solid.count || solid.data[k];
        clipper->shiftDifference(xy.data, n, offset.x, offset.y, filled ? 1 : 0);
        xy.clear();
        for (int r = 0; r < clipper->results.count; ++r) {
            ZBTArray<int> const& ring = clipper->results.data[r]->points;
            int m = ring.count;
            if (m == 0)
                continue;
            // A ring does not repeat its first point, so the starting index is drawn again at the
            // end: three points go 0, 1, 2, 0 for a solid outline and 2, 1, 0, 2 for a hole.
            if (filled) {
                fcMovePen(shape, clippedPoint(*clipper, ring.data[0], left, top));
                for (int i = 1; i < m; ++i)
                    fcEdgeTo(shape, clippedPoint(*clipper, ring.data[i], left, top));
                fcEdgeTo(shape, clippedPoint(*clipper, ring.data[0], left, top));
            } else {
                fcMovePen(shape, clippedPoint(*clipper, ring.data[m - 1], left, top));
                for (int i = m - 2; i >= 0; --i)
                    fcEdgeTo(shape, clippedPoint(*clipper, ring.data[i], left, top));
                fcEdgeTo(shape, clippedPoint(*clipper, ring.data[m - 1], left, top));
            }
        }
    }
    delete clipper;
}

} // namespace

// A new shape is opaque white with its shadow off. The shadow values are set all the same, so
// switching it on gives a half-transparent black shadow at once.
FCAShapeGen::FCAShapeGen(FCAnnotsList* owner_, int32_t type_, int32_t id_)
    : FCAShape(owner_, type_, id_), shadow(false), shadowColor(0, 0, 0, 127), shadowAngle(45), shadowDistance(60)
{
    fill.type = kFCFillSolid;
    fill.color = FCColor(255, 255, 255, 255);
}

FCAShapeGen::~FCAShapeGen() {}

void FCAShapeGen::realize(FGLib* lib)
{
    FCAShape::realize(lib);
    // A line of kind 0 is not drawn by buildShapeNodeIn either, so it needs no preparation.
    if (line.kind != 0)
        line.prepare(lib);
    fill.prepare(lib);
}

void FCAShapeGen::copyFrom(FCAnnot const& source)
{
    // The type code stands in for a type test.
    if (&source == this || source.type != type)
        return;
    FCAShape::copyFrom(source);
    FCAShapeGen const& from = static_cast<FCAShapeGen const&>(source);
    line = from.line;
    fill = from.fill;
    shadow = from.shadow;
    shadowColor = from.shadowColor;
    shadowAngle = from.shadowAngle;
    shadowDistance = from.shadowDistance;
}

FCElementSelRep* FCAShapeGen::buildSelRep(FCChartArea* area)
{
    return buildSelRepIn(fcAnnotSelReps(area));
}

bool FCAShapeGen::createNode(FCChartArea* area, FGScene* scene)
{
    return createNodeIn(fcAnnotSelReps(area), scene);
}

// A null transform changes nothing: the base call accepts it and the rest is skipped. The shadow
// colour is transformed even while the shadow is off, so it fits if the shadow is switched on
// later.
void FCAShapeGen::applyColorXForm(FCColorXForm* xform)
{
    FCAShape::applyColorXForm(xform);
    if (!xform)
        return;
    xform->applyToLine(line);
    xform->applyToFill(fill);
    shadowColor = xform->transform(shadowColor);
}

void FCAShapeGen::scale(float f)
{
    FCAShape::scale(f);
    line.scale(f);
}

void FCAShapeGen::collectBitmaps(ZBTArray<int>* bitmaps)
{
    FCAShape::collectBitmaps(bitmaps);
    if (bitmaps)
        fill.collectBitmaps(*bitmaps);
}

void FCAShapeGen::write(ZBOutStreamBase& out) const
{
    // This version word stands before the one FCAShape::write puts out, so each level checks its
    // own on reading. The order of the parts must stay the same as in read, since nothing in the
    // record marks where one ends.
    zbWriteLE32(out, kShapeGenRecordVersion);
    FCAShape::write(out);
    line.write(out);
    fill.write(out);
    out.writeUByte(shadow ? 1 : 0);
    fcWriteColor(out, shadowColor);
    // Stored as it is, without the reduction to 360 that the shape's own angle gets.
    zbWriteLE32(out, uint32_t(shadowAngle));
    zbWriteLE32(out, uint32_t(shadowDistance));
}

void FCAShapeGen::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    FCAShape::read(in);
    // Each part is checked before the next one is read. Parts read before a failure keep their new
    // values; there is no return to the old state.
    if (!in.isOK())
        return;
    line.read(in);
    if (!in.isOK())
        return;
    fill.read(in);
    if (!in.isOK())
        return;
    // Locals again, so the four shadow fields change together or not at all.
    unsigned char on = 0;
    FCColor color;
    int32_t turn = 0, reach = 0;
    if (!in.readUByte(&on) || !fcReadColor(in, &color) || !zbReadLE32(in, &turn) || !zbReadLE32(in, &reach))
        return;
    shadow = on != 0;
    shadowColor = color;
    shadowAngle = turn;
    shadowDistance = reach;
}

bool FCAShapeGen::isShapeGen() const
{
    return true;
}

// Leaves the outline empty, which addOutlines skips, so a class that overrides neither this nor
// the complex form draws no figure.
void FCAShapeGen::getSimpleShape(ZBTArray<FGPoint>&) {}

void FCAShapeGen::getComplexShape(FCAOutlineList&, ZBTArray<bool>&) {}

bool FCAShapeGen::isComplexShape() const
{
    return false;
}

FCElementSelRep* FCAShapeGen::buildShapeSelRep(FCChartArea* area, FCAOutlineList const& outlines)
{
    return buildShapeSelRepIn(fcAnnotSelReps(area), outlines);
}

// Whatever is appended here belongs to the caller, who must end with freeOutlines. When memory
// runs out the lists may stay empty, and the later steps then have nothing to draw or select.
void FCAShapeGen::getOutlines(FCAOutlineList& outlines, ZBTArray<bool>& solid)
{
    if (isComplexShape()) {
        getComplexShape(outlines, solid);
        return;
    }
    ZBTArray<FGPoint>* outline = new ZBTArray<FGPoint>;
    if (!outline)
        return;
    getSimpleShape(*outline);
    if (!outlines.append(outline)) {
        delete outline;
        return;
    }
    // The two lists stay parallel: an outline without its flag goes.
    if (!solid.append(true)) {
        // Lowering the count takes the outline back out of the list without freeing it, so the
        // delete below is its only one.
        --outlines.count;
        delete outline;
    }
}

void FCAShapeGen::freeOutlines(FCAOutlineList& outlines, ZBTArray<bool>& solid)
{
    zbDestroyTArray(outlines);
    solid.clear();
}

// Adding the shape's angle cancels the turn placeNode later gives the whole group, so the shadow
// falls the same way however the shape is turned. Distance 60 and shadow angle 45 give (42, 42)
// unturned; with the shape at 30 the sum is 75 and the offset (16, 58), which the group's turn
// brings back to the 45 degree direction.
FGPoint FCAShapeGen::shadowOffset() const
{
    // The sum of two stored angles may pass the 32-bit range.
    float phi = float(int64_t(shadowAngle) + angle) * kFCDegreesToRadians;
    float d = float(shadowDistance);
    return FGPoint(fgRoundFloat(d * std::cos(phi)), fgRoundFloat(d * std::sin(phi)));
}

// The result points into an entry obtained from reps, so the caller must not delete it. The
// outlines are freed before it is returned, so it must not hold on to them.
FCElementSelRep* FCAShapeGen::buildSelRepIn(FCChartSelRep* reps)
{
    if (!reps)
        return nullptr;
    FCAOutlineList outlines;
    ZBTArray<bool> solid;
    getOutlines(outlines, solid);
    FCElementSelRep* rep = buildShapeSelRepIn(reps, outlines);
    freeOutlines(outlines, solid);
    return rep;
}

bool FCAShapeGen::createNodeIn(FCChartSelRep* reps, FGScene* scene)
{
    delete node;
    // Cleared before building because the result is read from node: it stays null unless placeNode
    // succeeds.
    node = nullptr;
    buildShapeNodeIn(reps, scene);
    return node != nullptr;
}

void FCAShapeGen::buildShapeNode(FCChartArea* area, FGScene* scene)
{
    buildShapeNodeIn(fcAnnotSelReps(area), scene);
}

void FCAShapeGen::buildShapeNodeIn(FCChartSelRep* reps, FGScene* scene)
{
    FCAOutlineList outlines;
    ZBTArray<bool> solid;
    getOutlines(outlines, solid);
    // The box's centre is the shape's origin: box point (x, y) is drawn at
    // (x - w/2, y - h/2).
    int64_t left = size.x / 2;
    int64_t top = size.y / 2;

    FGNode* group = new FGNode();
    if (!group) {
        freeOutlines(outlines, solid);
        return;
    }

    FGNode* shadowNode = nullptr;
    if (shadow && shadowDistance >= kFCMinShadowDistance) {
        shadowNode = new FGNode();
        FGShape* shape = shadowNode ? shadowNode->getShape(scene) : nullptr;
        if (shape) {
            FGFillStyle paint;
            paint.type = FGFillStyle::kSolid;
            paint.red = shadowColor.red;
            paint.green = shadowColor.green;
            paint.blue = shadowColor.blue;
            paint.alpha = shadowColor.alpha;
            if (!shape->fillStyles.append(paint))
                shape->incomplete = true;
            // Styles are numbered from 1 and 0 means none, so the count after the append is the
            // number of the style just added.
            shape->penFill0 = shape->fillStyles.count;
            shape->penFill1 = 0;
            shape->penLine = 0;
            shape->dirty = true;
            FGPoint offset = shadowOffset();
            // An opaque figure hides the part of the shadow under it.
            if (fill.isOpaque())
                addOutlines(*shape, outlines, offset.x - left, offset.y - top);
            else
                addShadowBeside(*shape, outlines, solid, offset, left, top);
        }
    }

    FGNode* figure = new FGNode();
    FGShape* shape = figure ? figure->getShape(scene) : nullptr;
    if (shape) {
        // Without a visible line no line style is added and the figure is left with its fill
        // alone.
        if (line.kind != 0 && line.width != 0) {
            if (!shape->lineStyles.append(line.movieLine))
                shape->incomplete = true;
            shape->penLine = shape->lineStyles.count;
            shape->dirty = true;
        }
        if (fill.type != kFCFillNone) {
            // The fill gets the box in the same centred frame as the moved outlines. Line and fill
            // are both set before addOutlines draws the edges that use them.
            FGRect box = localRect();
            fill.addToShape(*shape, FGPoint(box.xmin, box.ymin), FGPoint(box.xmax, box.ymax));
        }
        addOutlines(*shape, outlines, -left, -top);
    }

    // Back to front: shadow, figure, text.
    group->adoptChild(shadowNode);
    group->adoptChild(figure);
    if (text && !text->text.isEmpty())
        group->adoptChild(text->makeTextNode(nullptr, scene));

    // Must come before freeOutlines, since it reads the same outlines; a null reps leaves the
    // drawing unaffected.
    if (reps)
        buildShapeSelRepIn(reps, outlines);
    freeOutlines(outlines, solid);
    // The group passes to placeNode, which deletes it if the wrapper cannot be made, so it must
    // not be used after this.
    placeNode(group);
}

FCElementSelRep* FCAShapeGen::buildShapeSelRepIn(FCChartSelRep* reps, FCAOutlineList const& outlines)
{
    if (!reps)
        return nullptr;
    FCAnnotSelRep* annotRep = reps->getAnnotRep(id);
    if (!annotRep)
        return nullptr;
    FCElementSelRep& rep = annotRep->rep;
    FGRect box = localRect();
    // Unturned, the outline lies in chart coordinates; turned, it stays in
    // the shape's frame and the matrices map the test point into it.
    int64_t dx = angle == 0 ? position.x : 0;
    int64_t dy = angle == 0 ? position.y : 0;
    // Position (400, 400) and size (1000, 600) give x from -100 to 900 and y from 100 to 700
    // unturned; turned, the bounds stay -500 to 500 and -300 to 300.
    FGRect bounds(fcClampInt(box.xmin + dx), fcClampInt(box.xmax + dx), fcClampInt(box.ymin + dy),
                  fcClampInt(box.ymax + dy));
    rep.setBounds(bounds, true, true);
    if (angle != 0) {
        FGMatrix toWorld, toLocal;
        getLocalToWorldMatrix(toWorld);
        getWorldToLocalMatrix(toLocal);
        rep.setMatrix(toWorld, toLocal);
    } else {
        // Cleared explicitly because the entry may be left from a time when the shape was turned.
        rep.hasMatrix = false;
    }
    rep.flags[2] = true;
    rep.flags[3] = true;
    rep.flags[4] = canRotate();
    rep.flags[5] = true;
    // Outline points count from the box's top-left corner, so that corner of the bounds is their
    // origin. In the unturned example above, outline point (0, 0) lies at (-100, 100).
    FGPoint origin(bounds.xmin, bounds.ymin);
    for (int k = 0; k < outlines.count; ++k) {
        if (outlines.data[k])
            rep.addPolygonAt(origin, *outlines.data[k], 3);
    }
    return &rep;
}
