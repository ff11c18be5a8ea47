// The predefined shapes with curved outlines: the oval, the rounded box,
// the donut and the block arc. The movie draws straight edges only, so the
// curves are sampled into polygons whose number of points grows with the
// shape's size: one per 62.5 twips of the larger side, at least 32 and at
// most kFCMaxShapeSamples. Float steps are single precision; floats become
// integers truncated toward zero, beyond the 32-bit range saturated.
//
// Every shape here: constructed with (owner, id), its type code fixed; its
// handles are relative anchors (thousandths of the width and height from
// the top-left corner); getSimpleShape empties the outline and appends the
// figure closed on its first point (the donut gives two outlines through
// getComplexShape); getTextRect gives the text rectangle inset by half the
// line width in the centred frame (not normalised); the record is the
// version word 1 followed by the FCAShapeGen record. A record holding fewer
// anchors than the class makes counts a missing handle as its default.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_CURVES_H
#define KLV_CHART_ANNOTATIONS_ANNOT_CURVES_H

#include <cstdint>

#include "chart/annotations/annot_shape_gen.h"

// The oval filling the box, sampled from the right end of its horizontal
// axis through the bottom first. Its text rectangle is the box of the
// points at 45 degrees.
class FCAOval : public FCAShapeGen {
public:
    FCAOval(FCAnnotsList* owner, int32_t id);
    ~FCAOval() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The box with rounded corners: handle 0's x sets the radius, thousandths
// of the smaller side; four arcs of 16 points, the sides between them. Its
// ratio is the inherited 1.0.
class FCARoundedBox : public FCAShapeGen {
public:
    FCARoundedBox(FCAnnotsList* owner, int32_t id);
    ~FCARoundedBox() override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The donut: the oval with an oval hole, the ring's thickness set by
// handle 0's x (thousandths of the width). Two outlines: the outer ring
// (filled) and the inner one, drawn the other way round (a hole). The text
// rectangle is the oval's.
class FCADonut : public FCAShapeGen {
public:
    FCADonut(FCAnnotsList* owner, int32_t id);
    ~FCADonut() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    // True: the figure is two outlines.
    bool isComplexShape() const override;
    void getComplexShape(FCAOutlineList& outlines, ZBTArray<bool>& solid) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The block arc: a band between the oval filling the box and a smaller
// one through handle 0, over an arc symmetric about the vertical axis that
// the handle's direction from the centre sets. The text rectangle is the
// whole box.
class FCABlockArc : public FCAShapeGen {
public:
    FCABlockArc(FCAnnotsList* owner, int32_t id);
    ~FCABlockArc() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

#endif
