// FCABox (type code 2): the plain rectangle annotation: a box of the chart's
// frame style (fill, borders, shadow or glow) with a text inside. The
// callout boxes (annot_callout.h) are laid out like it, through the frame
// helpers below: the box's text rectangle, its content node and its
// rectangle outline.
//
// The FCABox record (little-endian, version 1): version 4 (1), the FCAShape
// record (annot_shape.h), the FCFrameStyle record.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_BOX_H
#define KLV_CHART_ANNOTATIONS_ANNOT_BOX_H

#include <cstdint>

#include "chart/annotations/annot_shape.h"
#include "chart/styles/frame_style.h"

class FCChartSelRep;
class FCElementSelRep;

class FCABox : public FCAShape {
public:
    FCFrameStyle frame; // the box: opaque black borders, opaque white solid fill, all sides, no effect

    FCABox(FCAnnotsList* owner, int32_t id);
    ~FCABox() override;

    // The text's font, then the frame.
    void realize(FGLib* lib) override;
    // The shape part, then the frame (same type only).
    void copyFrom(FCAnnot const& source) override;
    // buildSelRepIn with the chart area's outlines.
    FCElementSelRep* buildSelRep(FCChartArea* area) override;
    // createNodeIn with the chart area's outlines.
    bool createNode(FCChartArea* area, FGScene* scene) override;
    // The shape part, then the frame.
    void applyColorXForm(FCColorXForm* xform) override;
    void scale(float f) override;
    // The frame's fill picture.
    void collectBitmaps(ZBTArray<int>* bitmaps) override;
    // The FCABox record.
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
    // fcFrameTextRect of the frame.
    void getTextRect(FGRect& out) const override;

    // The box outline in reps (null: none): fcAddFrameSelRep.
    FCElementSelRep* buildSelRepIn(FCChartSelRep* reps);
    // Deletes the old node and makes the new one: the frame's effect and
    // box shapes and the text in a content node, turned, placed and wrapped
    // (FCAShape::placeNode); then the outline in reps. False only when
    // memory runs out.
    bool createNodeIn(FCChartSelRep* reps, FGScene* scene);
};

// The text rectangle of a shape framed by frame, local frame: the whole box
// (0, width, 0, height) with, when the frame shows (a fill, or a border in
// use with a width), each side moved in by the margin (font size x margin
// percent / 100 of the text's font; 0 without a text) plus that side's
// border width when the border is in use; then moved by (-width/2,
// -height/2). Computed in 64 bits, saturated.
void fcFrameTextRect(FCAShape const& shape, FCFrameStyle const& frame, FGRect& out);

// The content node of a framed shape: children B (the frame's shadow or
// glow), A (the box) for the local rectangle, then the text's node when
// there is one. Owned by the caller; null when memory runs out.
FGNode* fcMakeFrameContent(FCAShape& shape, FCFrameStyle const& frame, FGScene* scene);

// The rectangle outline of a framed shape in reps (null: nothing): the
// shape's outline, emptied, gets the local rectangle (offset by position
// when unturned) as bounds and as a rectangle with flags 3, the shape's
// matrices when turned, and flag bytes 2, 3 and 5 set and 4 from
// canRotate. The outline (owned by reps), or null.
FCElementSelRep* fcAddFrameSelRep(FCAShape const& shape, FCChartSelRep* reps);

#endif
