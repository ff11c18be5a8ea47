/*
 * Draws a framed box with an arrow from its edge to a tip, and keeps that tip fixed in the chart
 * while the box moves or changes size. The tip is anchor 0, stored as an offset from the box's
 * top-left corner, so it is converted to a chart point before a change and back afterwards. Each
 * concrete callout supplies arrowStart; arrowPath pairs that start with the tip for both the
 * selection lines and the drawn arrow. A callout without anchors is handled as a plain box.
 */
#include "chart/annotations/annot_callout.h"

#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/element_sel_rep.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "scene/node.h"

namespace {

constexpr int32_t kCalloutRecordVersion = 1;

FCColor const kOpaqueBlack(0, 0, 0, 255);
FCColor const kOpaqueWhite(255, 255, 255, 255);

// The tip of a new callout, twips from the box's top-left corner.
constexpr int32_t kDefaultTip = 2000;

// The routings the tip's place calls for.
constexpr int32_t kRouteStraight = 1;
constexpr int32_t kRouteAcrossDown = 2; // horizontal, vertical, horizontal
constexpr int32_t kRouteDownAcross = 3; // vertical, horizontal, vertical
constexpr int32_t kRouteElbowAcross = 4; // horizontal, then vertical
constexpr int32_t kRouteElbowDown = 5;   // vertical, then horizontal

// Adds in 64 bits, so the sum itself cannot overflow before fcPointAt makes a point of it.
FGPoint offset(FGPoint p, FGPoint by)
{
    return fcPointAt(int64_t(p.x) + by.x, int64_t(p.y) + by.y);
}

} // namespace

FCACallout::FCACallout(FCAnnotsList* owner_, int32_t type_, int32_t id_) : FCAShape(owner_, type_, id_)
{
    frame.setColors(kOpaqueBlack, kOpaqueWhite);
    // Creates anchor 0, the one setTipAt and arrowPath use as the tip.
    addPointAnchor(kDefaultTip, kDefaultTip);
}

FCACallout::~FCACallout() {}

void FCACallout::realize(FGLib* lib)
{
    FCAShape::realize(lib);
    frame.prepare(lib);
    arrow.prepare(lib);
}

void FCACallout::copyFrom(FCAnnot const& source)
{
    // The type code stands in for a type test.
    if (&source == this || source.type != type)
        return;
    FCAShape::copyFrom(source);
    FCACallout const& from = static_cast<FCACallout const&>(source);
    frame = from.frame;
    arrow = from.arrow;
}

void FCACallout::setPosition(FGPoint p)
{
    if (anchors.count == 0) {
        FCAShape::setPosition(p);
        return;
    }
    // Taken before the move, since the conversion depends on the position. Moving an unturned box
    // from x 1000 to 1500 turns a tip offset of 2000 into 1500.
    FGPoint tip = localToWorld(anchorToLocal(0));
    FCAShape::setPosition(p);
    setTipAt(tip);
}

FCElementSelRep* FCACallout::buildSelRep(FCChartArea* area)
{
    return buildSelRepIn(fcAnnotSelReps(area));
}

bool FCACallout::createNode(FCChartArea* area, FGScene* scene)
{
    return createNodeIn(fcAnnotSelReps(area), scene);
}

void FCACallout::applyColorXForm(FCColorXForm* xform)
{
    FCAShape::applyColorXForm(xform);
    if (!xform)
        return;
    frame.applyColorXForm(*xform);
    arrow.applyColorXForm(*xform);
}

void FCACallout::scale(float f)
{
    FCAShape::scale(f);
    frame.scale(f);
    arrow.scale(f);
}

void FCACallout::collectBitmaps(ZBTArray<int>* bitmaps)
{
    if (bitmaps)
        frame.collectBitmaps(*bitmaps);
}

void FCACallout::setSizePosition(FGPoint s, FGPoint p)
{
    bool hasTip = anchors.count > 0;
    // Measured before both changes. setPosition also preserves a tip, but only the one it finds
    // after setSize, so this earlier point has to be put back last.
    FGPoint tip = hasTip ? localToWorld(anchorToLocal(0)) : FGPoint();
    setSize(s);
    setPosition(p);
    if (hasTip)
        setTipAt(tip);
}

void FCACallout::getTextRect(FGRect& out) const
{
    fcFrameTextRect(*this, frame, out);
}

void FCACallout::setTipAt(FGPoint chartPoint)
{
    // Anchor 0 must exist; the callers check the count. The box must already have its final size
    // and position, as both enter into the result.
    FGPoint local = worldToLocal(chartPoint);
    // Local coordinates start at the box's centre and anchors at its top-left corner: with width
    // 4000, a local x of 500 is stored as 2500.
    anchors.data[0].x = fcClampInt(int64_t(local.x) + size.x / 2);
    anchors.data[0].y = fcClampInt(int64_t(local.y) + size.y / 2);
}

bool FCACallout::arrowPath(FGPoint* from, FGPoint* to, bool forOutline)
{
    // A stored callout may come without its tip: it is then a box alone.
    if (anchors.count == 0)
        return false;
    *to = anchorToLocal(0);
    *from = arrowStart(anchors.data[0].x, anchors.data[0].y, forOutline);
    // From and to are both in the centred local frame here; callers move them to the chart if they
    // need to.
    return true;
}

FCElementSelRep* FCACallout::buildSelRepIn(FCChartSelRep* reps)
{
    FCElementSelRep* rep = fcAddFrameSelRep(*this, reps);
    if (!rep)
        return nullptr;
    FGPoint from, to;
    if (arrowPath(&from, &to, true)) {
        // Follows fcAddFrameSelRep, which keeps an unturned outline in chart coordinates and a
        // turned one local, so lines and rectangle share one frame.
        if (angle == 0) {
            from = offset(from, position);
            to = offset(to, position);
        }
        arrow.addSelLines(from, to, rep, 3);
    }
    return rep;
}

bool FCACallout::createNodeIn(FCChartSelRep* reps, FGScene* scene)
{
    delete node;
    node = nullptr;
    FGNode* content = fcMakeFrameContent(*this, frame, scene);
    if (!content)
        return false;
    // Comes before the arrow is drawn because makeNode is handed this outline to add to. It is
    // null when there are no outlines, and drawing goes on regardless.
    FCElementSelRep* rep = buildSelRepIn(reps);
    FGPoint from, to;
    if (arrowPath(&from, &to, false)) {
        // The outline of a turned callout is kept in its local frame (with
        // its matrices), so the arrow's polygon joins it there rather than
        // at the callout's chart position.
        FGPoint origin = angle == 0 ? position : FGPoint();
        FGNode* drawn = arrow.makeNode(nullptr, scene, from, to, rep, origin);
        // A missing or refused arrow does not fail the call; the box is still placed, and an arrow
        // that content did not take is deleted here.
        if (drawn) {
            content->addChild(drawn);
            if (drawn->parent != content)
                delete drawn;
        }
    }
    // Placed last, so that box, text and arrow, all in local coordinates, are turned and moved
    // together.
    return placeNode(content);
}

FCABoxArrow::FCABoxArrow(FCAnnotsList* owner_, int32_t id_)
    : FCACallout(owner_, kFCABoxArrow, id_), elbowHorizontal(true)
{
}

FCABoxArrow::~FCABoxArrow() {}

void FCABoxArrow::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kCalloutRecordVersion);
    FCAShape::write(out);
    frame.write(out);
    // The elbow byte lies between the frame and the arrow; read must take it at the same point or
    // the arrow's fields would shift.
    out.writeUByte(elbowHorizontal ? 1 : 0);
    arrow.write(out);
}

void FCABoxArrow::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    FCAShape::read(in);
    if (!in.isOK())
        return;
    frame.read(in);
    // Read into a local first, so a failed read keeps the current setting; any nonzero byte counts
    // as true.
    unsigned char elbow = 0;
    if (!in.isOK() || !in.readUByte(&elbow))
        return;
    elbowHorizontal = elbow != 0;
    arrow.read(in);
}

bool FCABoxArrow::getArrowBase(FGPoint* base, FGPoint* tip, int32_t* routing) const
{
    // On false none of the outputs is touched, which arrowStart relies on. Each output pointer may
    // be null.
    if (anchors.count == 0)
        return false;
    // Stored sizes and tips may hold any value: the comparisons are made in
    // 64 bits.
    int64_t tx = anchors.data[0].x;
    int64_t ty = anchors.data[0].y;
    int64_t w = size.x;
    int64_t h = size.y;
    int64_t bx = 0, by = 0;
    int32_t route = kRouteStraight;
    if (elbowHorizontal) {
        // Beyond 5 % of the width to either side, the arrow leaves the
        // nearer side at mid-height and bends once; otherwise it leaves the
        // top or bottom, straight when the tip is near the centre line.
        int64_t f = w * 5 / 100;
        // With width 4000, f is 200: a tip at x -300 starts from (0, h/2) and one at 4300 from
        // (4000, h/2), while -200 still counts as within.
        if (tx < -f || tx > w + f) {
            bx = tx > w + f ? w : 0;
            by = h / 2;
            route = kRouteElbowAcross;
        } else {
            by = ty < h / 2 ? 0 : h;
            // With width 4000, a tip at x 2100 lies within 1800 to 2200 and gets a vertical line
            // from x 2100; one at 3000 starts from x 2000 and bends twice.
            if (tx < w / 2 - f || tx > w / 2 + f) {
                bx = w / 2;
                route = kRouteDownAcross;
            } else {
                bx = tx;
                route = kRouteStraight;
            }
        }
    } else {
        int64_t f = h * 5 / 100;
        // The same choice with the axes swapped. With height 1000, f is 50: a tip at y 520 gets a
        // level line, one at 900 starts from mid-height and bends twice.
        if (-f <= ty && ty <= h + f) {
            bx = tx < w / 2 ? 0 : w;
            if (ty < h / 2 - f || ty > h / 2 + f) {
                by = h / 2;
                route = kRouteAcrossDown;
            } else {
                by = ty;
                route = kRouteStraight;
            }
        } else {
            // Above or below the band the arrow starts from the middle of the nearer edge and
            // bends once: with height 1000, a tip at y 1100 starts from the bottom.
            bx = w / 2;
            by = ty > h + f ? h : 0;
            route = kRouteElbowDown;
        }
    }
    if (base)
        *base = fcPointAt(bx, by);
    if (tip)
        *tip = FGPoint(anchors.data[0].x, anchors.data[0].y);
    if (routing)
        *routing = route;
    return true;
}

FGPoint FCABoxArrow::arrowStart(int32_t, int32_t, bool)
{
    FGPoint base;
    // Starts from the current routing, so a callout without anchors keeps the one it has.
    int32_t route = arrow.routing;
    getArrowBase(&base, nullptr, &route);
    // Asking for the start also updates the arrow, so arrowPath has to run before the arrow is
    // drawn or its lines are added.
    arrow.routing = route;
    // getArrowBase counts from the top-left corner; half the size moves the point into the centred
    // frame.
    return fcPointAt(int64_t(base.x) - size.x / 2, int64_t(base.y) - size.y / 2);
}

FCATextBoxArrow::FCATextBoxArrow(FCAnnotsList* owner_, int32_t id_) : FCACallout(owner_, kFCATextBoxArrow, id_)
{
    // A label: neither box nor border shows.
    frame.fill.type = kFCFillNone;
    frame.borders[0].fill.type = kFCFillNone;
    // arrowStart of this class does not recompute the routing, so this value stays until the arrow
    // is read, copied or set anew.
    arrow.routing = kRouteElbowAcross;
    FCAnnotText* label = getOrCreateText();
    if (label)
        label->vAlign = 3;
}

FCATextBoxArrow::~FCATextBoxArrow() {}

void FCATextBoxArrow::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kCalloutRecordVersion);
    FCAShape::write(out);
    frame.write(out);
    arrow.write(out);
}

void FCATextBoxArrow::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    FCAShape::read(in);
    if (!in.isOK())
        return;
    frame.read(in);
    if (!in.isOK())
        return;
    arrow.read(in);
}

void FCATextBoxArrow::initSizePosition(FGPoint s, FGPoint p)
{
    FCAnnotText* label = getOrCreateText();
    int64_t fs = label ? label->font.size : 0;
    // The height comes from the font, not from s. With font size 200, s.y 1000 and p.y 5000, the
    // label is 360 high and centred at 4680, so its top is 4500, the top of the given rectangle.
    setSizePosition(FGPoint(s.x, fcClampInt(fs * 18 / 10)),
                    FGPoint(p.x, fcClampInt(int64_t(p.y) + fs * 18 / 20 - s.y / 2)));
    // Must follow setSizePosition, which would hold the old tip in place. The offset (s.x, s.y)
    // from the label's top-left corner is the given rectangle's bottom-right corner.
    setAnchor(0, s.x, s.y);
}

FGPoint FCATextBoxArrow::arrowStart(int32_t tx, int32_t, bool forOutline)
{
    int64_t w = size.x;
    int64_t h = size.y;
    // A tip left of the label starts the leader at the bottom right corner, any other at the
    // bottom left, so its level part runs along beneath the text. With width 5 these are x 3 and
    // -2.
    int64_t x = tx < 0 ? w - w / 2 : -(w / 2);
    int64_t y = h - h / 2;
    if (!forOutline) {
        // The node's leader starts on the middle of the bottom border.
        FCLineStyle2 const& bottom = frame.borders[frame.allSides ? 0 : kFCBorderBottom];
        // Only the drawn leader is raised, by 10 for a border width of 20; the outline's line
        // stays on the box's edge.
        y -= bottom.width / 2;
    }
    return fcPointAt(x, y);
}
