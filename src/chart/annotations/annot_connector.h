// FCAConnector: a connector annotation between two points, start and end,
// given as offsets from position; its local frame is the chart frame moved
// by position, never turned. FCALine (type code 1) is the connector that
// style files store.
//
// Records (little-endian):
//   FCAConnector, version 1: version 4 (1), the FCAnnot record (annot.h),
//     the FCAnnotConnect record (annot_connect.h), start x, y, end x, y
//     (4 each).
//   FCALine, version 1: version 4 (1), then the FCAConnector record.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_CONNECTOR_H
#define KLV_CHART_ANNOTATIONS_ANNOT_CONNECTOR_H

#include <cstdint>

#include "chart/annotations/annot.h"
#include "chart/annotations/annot_connect.h"
#include "scene/geometry.h"

class FCChartSelRep;

class FCAConnector : public FCAnnot {
public:
    FCAnnotConnect connect; // the line, its ends and routing
    FGPoint start;          // twips from position; (0, 0)
    FGPoint end;            // twips from position; (1000, 1000)

    FCAConnector(FCAnnotsList* owner, int32_t type, int32_t id);
    ~FCAConnector() override;

    // Prepares the connector's line.
    void realize(FGLib* lib) override;
    // The FCAnnot part, start, end and connect (same type only).
    void copyFrom(FCAnnot const& source) override;
    // The point plus (minus) position, saturated.
    FGPoint localToWorld(FGPoint p) const override;
    FGPoint worldToLocal(FGPoint p) const override;
    // The identity with translation position (minus position); false.
    bool getLocalToWorldMatrix(FGMatrix& out) const override;
    bool getWorldToLocalMatrix(FGMatrix& out) const override;
    // buildSelRepIn with the chart area's outlines.
    FCElementSelRep* buildSelRep(FCChartArea* area) override;
    // createNodeIn with the chart area's outlines.
    bool createNode(FCChartArea* area, FGScene* scene) override;
    // The line's colour.
    void applyColorXForm(FCColorXForm* xform) override;
    // The FCAnnot part, start and end (v x f + 0.5 truncated, saturated),
    // then the line width.
    void scale(float f) override;
    // The FCAConnector record.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;

    // The connector's outline in reps (null: nothing): flag bytes 5 and 6,
    // the chart points position + start and position + end as ends, the
    // selection lines between them with flags 3, flag byte 2. The outline
    // (owned by reps), or null.
    FCElementSelRep* buildSelRepIn(FCChartSelRep* reps);
    // Deletes the old node; builds the outline in reps; the connector's
    // node from start to end (with its polygon in the outline, at
    // position), placed at position and wrapped in node. A connector whose
    // line is off or of width 0 has no node. True.
    bool createNodeIn(FCChartSelRep* reps, FGScene* scene);
};

class FCALine : public FCAConnector {
public:
    FCALine(FCAnnotsList* owner, int32_t id);
    ~FCALine() override;

    // The FCALine record.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

#endif
