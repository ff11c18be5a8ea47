// The predefined arrow shapes: block arrows in four directions and two
// double ones, the notched, chevron, pentagon and striped right arrows,
// the callout box with a down arrow and the curved arrow.
//
// Every shape here: constructed with (owner, id), its type code fixed; its
// handles are relative anchors (thousandths of the width and height from
// the top-left corner); getSimpleShape empties the outline and appends the
// figure closed on its first point (the striped arrow gives three outlines
// through getComplexShape); getTextRect gives the text rectangle inset by
// half the line width in the centred frame (not normalised);
// getDefaultAspectRatio gives width over height of a new shape; the record
// is the version word 1 followed by the FCAShapeGen record.
//
// Stored handles are used as they stand, apart from the limits of 499 that
// the outlines of the block arrows apply (their text rectangles use the
// handles unlimited); a record holding fewer anchors than the class makes
// counts a missing handle as its default.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_ARROWS_H
#define KLV_CHART_ANNOTATIONS_ANNOT_ARROWS_H

#include <cstdint>

#include "chart/annotations/annot_shape_gen.h"

// The right block arrow: a shaft from the left edge, a head to the right edge.
// Handle 0: x where the head begins, y the shaft's inset from the top and
// bottom (drawn at most 499).
class FCABlockRArrow : public FCAShapeGen {
public:
    FCABlockRArrow(FCAnnotsList* owner, int32_t id);
    ~FCABlockRArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The left block arrow: the right arrow mirrored.
class FCABlockLArrow : public FCAShapeGen {
public:
    FCABlockLArrow(FCAnnotsList* owner, int32_t id);
    ~FCABlockLArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The up block arrow: a shaft from the bottom edge, a head to the top.
// Handle 0: x the shaft's inset from each side (drawn at most 499), y
// where the head ends.
class FCABlockUArrow : public FCAShapeGen {
public:
    FCABlockUArrow(FCAnnotsList* owner, int32_t id);
    ~FCABlockUArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The down block arrow: the up arrow mirrored.
class FCABlockDArrow : public FCAShapeGen {
public:
    FCABlockDArrow(FCAnnotsList* owner, int32_t id);
    ~FCABlockDArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The double arrow, left and right: handle 0's x sets the heads' length,
// y the shaft's inset (both drawn at most 499).
class FCABlockDHArrow : public FCAShapeGen {
public:
    FCABlockDHArrow(FCAnnotsList* owner, int32_t id);
    ~FCABlockDHArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The double arrow, up and down: handle 0's x sets the shaft's inset, y the
// heads' length (both drawn at most 499).
class FCABlockDVArrow : public FCAShapeGen {
public:
    FCABlockDVArrow(FCAnnotsList* owner, int32_t id);
    ~FCABlockDVArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The right arrow with a notch in its back, the notch's sides parallel to
// the head's.
class FCANotchedRArrow : public FCAShapeGen {
public:
    FCANotchedRArrow(FCAnnotsList* owner, int32_t id);
    ~FCANotchedRArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The chevron pointing right: handle 0's x sets where the point begins.
class FCAChevronRArrow : public FCAShapeGen {
public:
    FCAChevronRArrow(FCAnnotsList* owner, int32_t id);
    ~FCAChevronRArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The pentagon pointing right: a box with a point on its right side.
class FCAPentagonRArrow : public FCAShapeGen {
public:
    FCAPentagonRArrow(FCAnnotsList* owner, int32_t id);
    ~FCAPentagonRArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The striped right arrow: the arrow and two stripes behind it, three
// outlines, all filled. Its handle's x starts at 156, where the arrow's
// back (5/32 of the width) lies.
class FCAStrippedRArrow : public FCAShapeGen {
public:
    FCAStrippedRArrow(FCAnnotsList* owner, int32_t id);
    ~FCAStrippedRArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    // True: the figure is three outlines.
    bool isComplexShape() const override;
    void getComplexShape(FCAOutlineList& outlines, ZBTArray<bool>& solid) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The callout box with an arrow down from its bottom: anchor 0 sets the
// shaft's inset (x) and the top of the head (y), anchor 1 the head's inset
// (x, locked below the box), anchor 2 the bottom of the box (y, locked
// left of the box).
class FCACalloutDArrow : public FCAShapeGen {
public:
    FCACalloutDArrow(FCAnnotsList* owner, int32_t id);
    ~FCACalloutDArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
    // Keeps the handles consistent: the anchor's own range, with for anchor
    // 0 the minimum x raised to anchor 1's x (the shaft never wider than
    // the head) and the minimum y to anchor 2's y (the head never above the
    // box's bottom), for anchor 1 the maximum x lowered to anchor 0's x,
    // for anchor 2 the maximum y to anchor 0's y. x becomes the minimum
    // below it, else itself below the maximum, else the maximum (so a
    // minimum above the maximum gives the maximum); y likewise; then
    // FCAnnot::setAnchor. Nothing for an index beyond the anchors.
    void setAnchor(int i, int32_t x, int32_t y) override;
};

// The curved arrow along a quarter of the ellipse centred on the box's
// top-left corner with radii w and h, from its tail at the bottom-left
// corner; handle 0 sets how far along it reaches and so how thick it
// grows. Sampled in single precision, 35 points.
class FCAZipArrow : public FCAShapeGen {
public:
    FCAZipArrow(FCAnnotsList* owner, int32_t id);
    ~FCAZipArrow() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

#endif
