// Helpers shared by the predefined outline shapes: integer products of
// sizes and handles without overflow, saturated points, the inset text
// rectangle, handle values with their defaults and the shapes' version-1
// record wrapper.
#ifndef KLV_CHART_ANNOTATIONS_SHAPE_OUTLINE_MATH_H
#define KLV_CHART_ANNOTATIONS_SHAPE_OUTLINE_MATH_H

#include <cstdint>

#include "chart/annotations/annot_shape_gen.h"
#include "io/stream.h"
#include "scene/geometry.h"

// v saturated to the 32-bit range.
int32_t fcSat32(int64_t v);
// a·b/d formed in 64 bits (the division truncating toward zero), saturated;
// 0 for d = 0.
int32_t fcMulDiv(int64_t a, int64_t b, int64_t d);
// The point (x, y), each coordinate saturated.
FGPoint fcSatPoint(int64_t x, int64_t y);
// The most samples a curved outline takes: one per 62.5 twips of a side of
// 256,000 twips, beyond any chart's size.
constexpr int32_t kFCMaxShapeSamples = 4096;

// The text rectangle (x0, x1, y0, y1), box coordinates, of a shape of w × h
// with a line lw twips wide, inset by lw/2 on every side and moved to the
// centred frame; each half truncated on its own, sums saturated.
FGRect fcShapeTextRect(int32_t w, int32_t h, int32_t lw, int64_t x0, int64_t x1, int64_t y0, int64_t y1);

// Anchor i's x (or y) of the shape, or def when the stored record held
// fewer anchors.
int32_t fcHandleX(FCAShapeGen const& shape, int i, int32_t def);
int32_t fcHandleY(FCAShapeGen const& shape, int i, int32_t def);

// Adds a relative anchor at (x, y) with the ranges and locks given; nothing
// when the anchors cannot grow.
void fcAddShapeAnchor(FCAShapeGen& shape, int32_t x, int32_t y, int32_t minX, int32_t maxX, int32_t minY,
                      int32_t maxY, bool lockX, bool lockY);

// The shape's record: version word 1, then the FCAShapeGen record.
void fcWritePredefShape(FCAShapeGen const& shape, ZBOutStreamBase& out);
// Reads version 1 (else kZBOSMalformed unless an error is held) and the
// FCAShapeGen record.
void fcReadPredefShape(FCAShapeGen& shape, ZBInStreamBase& in);

// Appends the table's points (tx, ty) scaled to w × h as (tx·w/gx, ty·h/gy)
// and then the first point again, after emptying outline.
void fcTableOutline(ZBTArray<FGPoint>& outline, int32_t w, int32_t h, int32_t gx, int32_t gy,
                    int16_t const (*points)[2], int count);

// v clamped into 0 .. 1 (NaN gives 0).
float fcUnitClamp(float v);

// v clamped into 0 .. 1000: the thousandths where an arrow's head meets
// its shaft.
int64_t fcClampThousandths(int64_t v);

// A new empty outline appended to outlines with its flag appended to solid
// (true: bounds filled area); null, with both lists unchanged, when either
// cannot grow. The list owns the outline.
ZBTArray<FGPoint>* fcAddOutline(FCAOutlineList& outlines, ZBTArray<bool>& solid, bool filled);

// The sample count of a closed curve of w x h: max(32, max(w, h)·32/2000),
// at most kFCMaxShapeSamples.
int32_t fcCurveSamples(int32_t w, int32_t h);

#endif
