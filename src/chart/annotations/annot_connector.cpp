/*
 * Places a connector on the chart: start and end are kept relative to position, and an
 * FCAnnotConnect member does the drawing. realize prepares the line's fill and has to come before
 * createNode. createNodeIn first fills the selection outline through buildSelRepIn, then has the
 * connector drawn in local points and moves the resulting node by position. FCALine adds only its
 * type code and a version word around the same record.
 */
#include "chart/annotations/annot_connector.h"

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/element_sel_rep.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "scene/float_to_int.h"
#include "scene/node.h"

namespace {

// read checks through fcReadVersion1, not against this constant, so a new version needs a change
// in both places.
constexpr int32_t kConnectorRecordVersion = 1;
constexpr int32_t kLineRecordVersion = 1;

int32_t scaleCoordinate(int32_t v, float f)
{
    return fgFloatToInt(float(v) * f + 0.5f);
}

FGPoint offset(FGPoint p, FGPoint by)
{
    // Summed in 64 bits, because stored coordinates may hold any value and a 32-bit sum could
    // overflow.
    return fcPointAt(int64_t(p.x) + by.x, int64_t(p.y) + by.y);
}

} // namespace

// With the connector's default routing 2 these points give the path (0, 0), (500, 0), (500, 1000),
// (1000, 1000).
FCAConnector::FCAConnector(FCAnnotsList* owner_, int32_t type_, int32_t id_)
    : FCAnnot(owner_, type_, id_), start(0, 0), end(1000, 1000)
{
}

FCAConnector::~FCAConnector() {}

void FCAConnector::realize(FGLib* lib)
{
    connect.prepare(lib);
}

void FCAConnector::copyFrom(FCAnnot const& source)
{
    // The type code stands in for a type test.
    if (&source == this || source.type != type)
        return;
    FCAnnot::copyFrom(source);
    FCAConnector const& from = static_cast<FCAConnector const&>(source);
    start = from.start;
    end = from.end;
    connect = from.connect;
}

FGPoint FCAConnector::localToWorld(FGPoint p) const
{
    return offset(p, position);
}

FGPoint FCAConnector::worldToLocal(FGPoint p) const
{
    return fcPointAt(int64_t(p.x) - position.x, int64_t(p.y) - position.y);
}

// A pure translation; out is filled even though the result is false.
bool FCAConnector::getLocalToWorldMatrix(FGMatrix& out) const
{
    out = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, float(position.x), float(position.y));
    return false;
}

bool FCAConnector::getWorldToLocalMatrix(FGMatrix& out) const
{
    out = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, -float(position.x), -float(position.y));
    return false;
}

FCElementSelRep* FCAConnector::buildSelRep(FCChartArea* area)
{
    return buildSelRepIn(fcAnnotSelReps(area));
}

bool FCAConnector::createNode(FCChartArea* area, FGScene* scene)
{
    return createNodeIn(fcAnnotSelReps(area), scene);
}

void FCAConnector::applyColorXForm(FCColorXForm* xform)
{
    if (xform)
        connect.applyColorXForm(*xform);
}

void FCAConnector::scale(float f)
{
    FCAnnot::scale(f);
    start = FGPoint(scaleCoordinate(start.x, f), scaleCoordinate(start.y, f));
    end = FGPoint(scaleCoordinate(end.x, f), scaleCoordinate(end.y, f));
    connect.scale(f);
}

void FCAConnector::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kConnectorRecordVersion);
    FCAnnot::write(out);
    connect.write(out);
    zbWriteLE32(out, uint32_t(start.x));
    zbWriteLE32(out, uint32_t(start.y));
    zbWriteLE32(out, uint32_t(end.x));
    zbWriteLE32(out, uint32_t(end.y));
}

void FCAConnector::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    FCAnnot::read(in);
    if (!in.isOK())
        return;
    connect.read(in);
    if (!in.isOK())
        return;
    // The points change only when all four words arrive; the base and connector parts read before
    // them stay as read.
    int32_t words[4] = {0, 0, 0, 0};
    for (int32_t& w : words) {
        if (!zbReadLE32(in, &w))
            return;
    }
    start = FGPoint(words[0], words[1]);
    end = FGPoint(words[2], words[3]);
}

FCElementSelRep* FCAConnector::buildSelRepIn(FCChartSelRep* reps)
{
    if (!reps)
        return nullptr;
    FCAnnotSelRep* annotRep = reps->getAnnotRep(id);
    if (!annotRep)
        return nullptr;
    // The outline returned is a member of the annotation's entry in reps, so callers must not
    // delete it.
    FCElementSelRep& rep = annotRep->rep;
    rep.flags[5] = true;
    rep.flags[6] = true;
    // Selection works in chart points, hence the offset; the drawn node keeps the local ones.
    rep.ends[0] = offset(start, position);
    rep.ends[1] = offset(end, position);
    connect.addSelLines(rep.ends[0], rep.ends[1], &rep, 3);
    rep.flags[2] = true;
    return &rep;
}

bool FCAConnector::createNodeIn(FCChartSelRep* reps, FGScene* scene)
{
    delete node;
    node = nullptr;
    // A null outline is no obstacle: makeNode then draws without adding a polygon.
    FCElementSelRep* rep = buildSelRepIn(reps);
    FGNode* drawn = connect.makeNode(nullptr, scene, start, end, rep, position);
    // A line that is off or has width 0 ends here as a success, with node left null.
    if (!drawn)
        return true;
    drawn->position.value = ZBVector2T<float>(float(position.x), float(position.y));
    drawn->position.setConstant();
    FGNode* wrapper = new FGNode();
    if (wrapper)
        wrapper->addChild(drawn);
    // The parent link shows whether addChild took the node. If not, the wrapper does not own it
    // and both must be deleted separately.
    if (!wrapper || drawn->parent != wrapper) {
        delete drawn;
        delete wrapper;
        return false;
    }
    node = wrapper;
    return true;
}

FCALine::FCALine(FCAnnotsList* owner_, int32_t id_) : FCAConnector(owner_, kFCALine, id_) {}

FCALine::~FCALine() {}

// The record starts with two version words, this one and the connector's own; read takes them in
// the same order.
void FCALine::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kLineRecordVersion);
    FCAConnector::write(out);
}

void FCALine::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    FCAConnector::read(in);
}
