// The callout boxes: a text box with a connector pointing at a spot of the
// chart. FCABoxArrow (type code 17) is a framed box from whose edge an
// arrow runs to a tip, the route chosen from where the tip lies;
// FCATextBoxArrow (type code 3) is a label without box whose leader starts
// at a bottom corner. The tip is the first anchor, a point anchor in twips
// from the box's top-left corner (the corner frame): it turns and scales
// with the box, while setPosition and setSizePosition keep it where it is
// on the chart. A callout without anchor is a box without arrow.
//
// Records (little-endian, version 1):
//   FCABoxArrow: version 4 (1), the FCAShape record (its anchors hold the
//     tip), the FCFrameStyle record, elbowHorizontal 1, the FCAnnotConnect
//     record.
//   FCATextBoxArrow: version 4 (1), the FCAShape record, the FCFrameStyle
//     record, the FCAnnotConnect record.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_CALLOUT_H
#define KLV_CHART_ANNOTATIONS_ANNOT_CALLOUT_H

#include <cstdint>

#include "chart/annotations/annot_connect.h"
#include "chart/annotations/annot_shape.h"
#include "chart/styles/frame_style.h"

class FCChartSelRep;
class FCElementSelRep;

// What the two callouts share: the frame, the arrow, the tip kept in place.
class FCACallout : public FCAShape {
public:
    FCFrameStyle frame;    // the box (fcFrameTextRect, fcMakeFrameContent, fcAddFrameSelRep)
    FCAnnotConnect arrow;  // the arrow's line, ends and routing

    // Done after the shape part: frame with opaque black borders and an
    // opaque white fill on all sides, no effect; the tip at (2000, 2000).
    FCACallout(FCAnnotsList* owner, int32_t type, int32_t id);
    ~FCACallout() override;

    // The text's font (when there is a text), the frame and the arrow.
    void realize(FGLib* lib) override;
    // The shape part, the frame, and the arrow's line and seven integers
    // (same type only); not elbowHorizontal.
    void copyFrom(FCAnnot const& source) override;
    // Moves the box; the tip keeps its chart point (to within a twip when
    // turned).
    void setPosition(FGPoint p) override;
    // buildSelRepIn with the chart area's outlines.
    FCElementSelRep* buildSelRep(FCChartArea* area) override;
    // createNodeIn with the chart area's outlines.
    bool createNode(FCChartArea* area, FGScene* scene) override;
    // The text's font (when there is a text), the frame and the arrow's
    // line.
    void applyColorXForm(FCColorXForm* xform) override;
    // The shape part, the frame and the arrow's line width.
    void scale(float f) override;
    // The frame's fill picture.
    void collectBitmaps(ZBTArray<int>* bitmaps) override;
    // setSize and setPosition, the tip keeping its chart point.
    void setSizePosition(FGPoint s, FGPoint p) override;
    // fcFrameTextRect of the frame.
    void getTextRect(FGRect& out) const override;

    // The outline in reps (null: nothing): the frame's rectangle outline,
    // then the arrow's selection lines with flags 3 from its start to the
    // tip (local points, offset by position when unturned). The outline
    // (owned by reps), or null.
    FCElementSelRep* buildSelRepIn(FCChartSelRep* reps);
    // Deletes the old node and makes the new one: the frame and the text
    // in a content node, the outline in reps, the arrow from its start to
    // the tip as the content node's last child (its polygon in the outline
    // at position when unturned, at (0, 0) in the turned frame), then
    // turned, placed and wrapped. False only when memory runs out.
    bool createNodeIn(FCChartSelRep* reps, FGScene* scene);

protected:
    // The arrow's start in the local frame for the tip (tx, ty) of the
    // corner frame, for the node or for the outline; a routing chosen from
    // the tip's place is stored into arrow.routing.
    virtual FGPoint arrowStart(int32_t tx, int32_t ty, bool forOutline) = 0;

private:
    // Stores the chart point as the tip (anchor 0, which must exist), in
    // the corner frame of the current size and position.
    void setTipAt(FGPoint chartPoint);
    // The arrow's start and the tip in the local frame; false without a
    // tip.
    bool arrowPath(FGPoint* from, FGPoint* to, bool forOutline);
};

class FCABoxArrow : public FCACallout {
public:
    bool elbowHorizontal; // an arrow with one bend leaves sideways (else through top or bottom); set

    FCABoxArrow(FCAnnotsList* owner, int32_t id);
    ~FCABoxArrow() override;

    // The FCABoxArrow record.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;

    // The arrow's start on the box (corner frame), the tip (tx, ty) and the
    // routing the tip's place calls for (see the source); false, nothing
    // stored, without a tip.
    bool getArrowBase(FGPoint* base, FGPoint* tip, int32_t* routing) const;

protected:
    // getArrowBase's base moved into the local frame.
    FGPoint arrowStart(int32_t tx, int32_t ty, bool forOutline) override;
};

class FCATextBoxArrow : public FCACallout {
public:
    // The callout with the frame's fill and border 0 off, routing 4 and the
    // text made at once with vAlign 3 (bottom).
    FCATextBoxArrow(FCAnnotsList* owner, int32_t id);
    ~FCATextBoxArrow() override;

    // The FCATextBoxArrow record.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
    // With fs the text's font size (the text made when missing):
    // setSizePosition((s.x, fs x 18 / 10), (p.x, p.y + fs x 18 / 20 -
    // s.y / 2)), then the tip at (s.x, s.y).
    void initSizePosition(FGPoint s, FGPoint p) override;

protected:
    // The leader starts at the bottom corner on the tip's side: (w - w/2
    // when tx < 0, else -w/2; h - h/2), less half the bottom border's width
    // for the node; the routing stays as stored.
    FGPoint arrowStart(int32_t tx, int32_t ty, bool forOutline) override;
};

#endif
