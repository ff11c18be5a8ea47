// Test helpers: polygon shapes on the shape base, standing in for the
// predefined shapes. TestDiamond is the diamond (w/2, 0), (w, h/2), (w/2,
// h), (0, h/2) with its text rectangle (w/4 .. w - w/4, h/4 .. h - h/4 less
// half the line width); TestFigure draws the outlines it is given, in box
// coordinates, some of them holes. Both store the shape's version word 1
// and then the base's record.
#ifndef KLV_TESTS_CHART_ANNOTATIONS_TEST_SHAPE_GEN_H
#define KLV_TESTS_CHART_ANNOTATIONS_TEST_SHAPE_GEN_H

#include <cstdint>
#include <vector>

#include "chart/annotations/annot_shape_gen.h"
#include "chart/annotations/shape_outline_math.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"

class TestDiamond : public FCAShapeGen {
public:
    explicit TestDiamond(FCAnnotsList* owner = nullptr, int32_t id = 0) : FCAShapeGen(owner, kFCADiamond, id) {}
    ~TestDiamond() override {}

    void getSimpleShape(ZBTArray<FGPoint>& outline) override
    {
        outline.clear();
        int32_t w = size.x, h = size.y;
        outline.append(FGPoint(w / 2, 0));
        outline.append(FGPoint(w, h / 2));
        outline.append(FGPoint(w / 2, h));
        outline.append(FGPoint(0, h / 2));
        outline.append(FGPoint(w / 2, 0));
    }
    void getTextRect(FGRect& r) const override
    {
        int32_t w = size.x, h = size.y, inset = line.width / 2;
        r = FGRect(w / 4 + inset - w / 2, w - w / 4 - inset - w / 2, h / 4 + inset - h / 2,
                   h - h / 4 - inset - h / 2);
    }
    void write(ZBOutStreamBase& out) const override { fcWritePredefShape(*this, out); }
    void read(ZBInStreamBase& in) override { fcReadPredefShape(*this, in); }
};

class TestFigure : public FCAShapeGen {
public:
    std::vector<std::vector<FGPoint>> figure; // outlines in box coordinates, without the closing repeat
    std::vector<bool> filled;                 // per outline: bounds filled area (else a hole)

    explicit TestFigure(FCAnnotsList* owner = nullptr, int32_t id = 0) : FCAShapeGen(owner, kFCARightTriangle, id) {}
    ~TestFigure() override {}

    // One outline, closed by repeating its first point.
    static void fillOutline(ZBTArray<FGPoint>& outline, std::vector<FGPoint> const& points)
    {
        outline.clear();
        for (FGPoint const& p : points)
            outline.append(p);
        if (!points.empty())
            outline.append(points.front());
    }

    bool isComplexShape() const override { return figure.size() != 1; }
    void getSimpleShape(ZBTArray<FGPoint>& outline) override
    {
        if (!figure.empty())
            fillOutline(outline, figure.front());
    }
    void getComplexShape(FCAOutlineList& outlines, ZBTArray<bool>& solid) override
    {
        for (size_t k = 0; k < figure.size(); ++k) {
            ZBTArray<FGPoint>* outline = new ZBTArray<FGPoint>;
            if (!outline)
                return;
            fillOutline(*outline, figure[k]);
            if (!outlines.append(outline)) {
                delete outline;
                return;
            }
            if (!solid.append(k < filled.size() ? bool(filled[k]) : true))
                return;
        }
    }
    void write(ZBOutStreamBase& out) const override { fcWritePredefShape(*this, out); }
    void read(ZBInStreamBase& in) override { fcReadPredefShape(*this, in); }
};

#endif
