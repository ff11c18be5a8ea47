// The predefined outline shapes with straight edges: triangles, diamond,
// parallelogram, trapezoid, hexagon, octagon and cross, whose corners follow
// the width, height and handle, and the star, explosions, lightning bolts,
// pentagon and check mark drawn from fixed point tables scaled to the box.
//
// Every shape here: constructed with (owner, id), its type code fixed; its
// handles are relative anchors (thousandths of the width and height from
// the top-left corner); getSimpleShape empties the outline and appends the
// figure closed on its first point; getTextRect gives the text rectangle
// inset by half the line width in the centred frame (not normalised);
// getDefaultAspectRatio gives width over height of a new shape; the record
// is the version word 1 followed by the FCAShapeGen record.
//
// A stored record may hold fewer anchors than the class makes: a missing
// handle counts as its default.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_POLYGONS_H
#define KLV_CHART_ANNOTATIONS_ANNOT_POLYGONS_H

#include <cstdint>

#include "chart/annotations/annot_shape_gen.h"

// The right triangle: right angle at the bottom-left corner.
class FCARightTriangle : public FCAShapeGen {
public:
    FCARightTriangle(FCAnnotsList* owner, int32_t id);
    ~FCARightTriangle() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The triangle: apex on the top edge at the handle's x, base along the bottom.
class FCATriangle : public FCAShapeGen {
public:
    FCATriangle(FCAnnotsList* owner, int32_t id);
    ~FCATriangle() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The diamond through the middles of the four sides.
class FCADiamond : public FCAShapeGen {
public:
    FCADiamond(FCAnnotsList* owner, int32_t id);
    ~FCADiamond() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The parallelogram: top edge moved right by the handle's x.
class FCAParallelogram : public FCAShapeGen {
public:
    FCAParallelogram(FCAnnotsList* owner, int32_t id);
    ~FCAParallelogram() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The trapezoid: bottom edge narrowed on both sides by the handle's x.
class FCATrapezoid : public FCAShapeGen {
public:
    FCATrapezoid(FCAnnotsList* owner, int32_t id);
    ~FCATrapezoid() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The hexagon: top and bottom edges cut on both sides by the handle's x.
class FCAHexagon : public FCAShapeGen {
public:
    FCAHexagon(FCAnnotsList* owner, int32_t id);
    ~FCAHexagon() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The octagon: corners cut by the handle's x (thousandths of the width, used on both axes).
class FCAOctagon : public FCAShapeGen {
public:
    FCAOctagon(FCAnnotsList* owner, int32_t id);
    ~FCAOctagon() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
    // Keeps the cut within half the height: x becomes min(x·w/1000, h/2)
    // · 1000/w (kept as given for a width of 0), then FCAnnot::setAnchor.
    void setAnchor(int i, int32_t x, int32_t y) override;
};

// The cross: corner squares of the handle's x (thousandths of the width, used on both axes) cut away.
class FCACross : public FCAShapeGen {
public:
    FCACross(FCAnnotsList* owner, int32_t id);
    ~FCACross() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
    // Keeps the cut within half the height: x becomes min(x·w/1000, h/2)
    // · 1000/w (kept as given for a width of 0), then FCAnnot::setAnchor.
    void setAnchor(int i, int32_t x, int32_t y) override;
};

// The five-pointed star.
class FCA5PStar : public FCAShapeGen {
public:
    FCA5PStar(FCAnnotsList* owner, int32_t id);
    ~FCA5PStar() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The lightning bolt.
class FCALightningBolt : public FCAShapeGen {
public:
    FCALightningBolt(FCAnnotsList* owner, int32_t id);
    ~FCALightningBolt() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The first explosion.
class FCAExplosion1 : public FCAShapeGen {
public:
    FCAExplosion1(FCAnnotsList* owner, int32_t id);
    ~FCAExplosion1() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The second explosion.
class FCAExplosion2 : public FCAShapeGen {
public:
    FCAExplosion2(FCAnnotsList* owner, int32_t id);
    ~FCAExplosion2() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The regular-looking pentagon.
class FCAPentagon : public FCAShapeGen {
public:
    FCAPentagon(FCAnnotsList* owner, int32_t id);
    ~FCAPentagon() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The second lightning bolt.
class FCALightningBolt2 : public FCAShapeGen {
public:
    FCALightningBolt2(FCAnnotsList* owner, int32_t id);
    ~FCALightningBolt2() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

// The check mark.
class FCACheckMark : public FCAShapeGen {
public:
    FCACheckMark(FCAnnotsList* owner, int32_t id);
    ~FCACheckMark() override;
    float getDefaultAspectRatio() const override;
    void getTextRect(FGRect& r) const override;
    void getSimpleShape(ZBTArray<FGPoint>& outline) override;
    void write(ZBOutStreamBase& out) const override;
    void read(ZBInStreamBase& in) override;
};

#endif
