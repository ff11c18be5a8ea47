// FCAShapeGen: the base of the predefined outline shapes (ovals, arrows,
// stars, polygons). A subclass gives its figure as closed outlines of
// integer points in the shape's box (x 0 .. width to the right, y 0 ..
// height downwards, each outline's last point repeating its first) and the
// rectangle its text goes in; the base draws the outlines with a line and a
// fill, casts an optional drop shadow, adds the text and the selection
// outline, and stores the line, fill and shadow.
//
// A shadow under an opaque fill is the moved outline whole, hidden where
// the figure covers it; beside a translucent fill only the part of the
// moved outline outside the figure is drawn (FCIPClipper), so the shadow
// never shows through the figure.
//
// The FCAShapeGen record (little-endian, version 1):
//
//   version          4   1
//   FCAShape record      (annot_shape.h)
//   line                 FCLineStyle record
//   fill                 FCFillStyle record
//   shadow           1   not 0: on
//   shadowColor      4   R, G, B, A
//   shadowAngle      4   degrees
//   shadowDistance   4   twips
//
// Each subclass writes its own version word 1 and then this record, and
// reads it back the same way.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_SHAPE_GEN_H
#define KLV_CHART_ANNOTATIONS_ANNOT_SHAPE_GEN_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/annotations/annot_shape.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"
#include "scene/geometry.h"

class FCChartSelRep;
class FCElementSelRep;

// The figure of a shape: outlines (owned) and, per outline, whether it
// bounds filled area (true) or is a hole inside an earlier one.
typedef ZBTArray<ZBTArray<FGPoint>*> FCAOutlineList;

// The shortest shadow distance that draws a shadow, twips.
constexpr int32_t kFCMinShadowDistance = 6;

class FCAShapeGen : public FCAShape {
public:
    FCLineStyle line;       // the outline's stroke: on, opaque black, 20 twips
    FCFillStyle fill;       // the area's fill: solid opaque white
    bool shadow;            // drop shadow on; off
    FCColor shadowColor;    // 0, 0, 0, 127 (half-transparent black)
    int32_t shadowAngle;    // direction of the shadow, degrees added to angle; 45
    int32_t shadowDistance; // length of the shadow offset, twips; 60

    // The FCAShape part with the type code of the subclass, then the
    // defaults above.
    FCAShapeGen(FCAnnotsList* owner, int32_t type, int32_t id);
    ~FCAShapeGen() override;

    // The text's font, then the line's movie line and solid fill (when the
    // line is on), then the fill's movie fill.
    void realize(FGLib* lib) override;
    // From a shape of the same type (another type copies nothing): the
    // FCAShape part, line, fill and the four shadow fields.
    void copyFrom(FCAnnot const& source) override;
    // buildSelRepIn with the chart area's outlines.
    FCElementSelRep* buildSelRep(FCChartArea* area) override;
    // createNodeIn with the chart area's outlines.
    bool createNode(FCChartArea* area, FGScene* scene) override;
    // The text's font colour, the line, the fill and the shadow colour.
    void applyColorXForm(FCColorXForm* xform) override;
    // The FCAShape part and the line width; the shadow distance stays.
    void scale(float f) override;
    // The fill's picture.
    void collectBitmaps(ZBTArray<int>* bitmaps) override;
    // The FCAShapeGen record.
    void write(ZBOutStreamBase& out) const override;
    // Reads the FCAShapeGen record: version 1 (else kZBOSMalformed unless
    // an error is held, nothing more read), the FCAShape record, line,
    // fill, then the shadow fields, stored once all of them arrived.
    // Nothing from a stream in error; stops at the first error.
    void read(ZBInStreamBase& in) override;
    // True.
    bool isShapeGen() const override;

    // Fills outline (emptied first by the subclass) with the figure's one
    // outline; nothing here.
    virtual void getSimpleShape(ZBTArray<FGPoint>& outline);
    // Appends the figure's outlines (owned by the list) and one flag per
    // outline to solid; nothing here.
    virtual void getComplexShape(FCAOutlineList& outlines, ZBTArray<bool>& solid);
    // Whether the figure comes from getComplexShape; false.
    virtual bool isComplexShape() const;
    // buildShapeSelRepIn with the chart area's outlines.
    virtual FCElementSelRep* buildShapeSelRep(FCChartArea* area, FCAOutlineList const& outlines);

    // Appends the figure's outlines to outlines and their flags to solid:
    // getComplexShape, or one new outline filled by getSimpleShape and the
    // flag true. An outline that cannot be stored is dropped.
    void getOutlines(FCAOutlineList& outlines, ZBTArray<bool>& solid);
    // Deletes the outlines of the list and empties both lists.
    static void freeOutlines(FCAOutlineList& outlines, ZBTArray<bool>& solid);
    // buildShapeNodeIn with the chart area's outlines.
    void buildShapeNode(FCChartArea* area, FGScene* scene);
    // Builds node: in a group turned by -angle and placed at position,
    // the shadow node (with the shadow on and a distance of at least
    // kFCMinShadowDistance), the figure node, then the text's node; the
    // figure's outline in reps (null: none). node stays null when memory
    // runs out.
    void buildShapeNodeIn(FCChartSelRep* reps, FGScene* scene);
    // The shadow's offset in the shape's frame: the distance along
    // shadowAngle + angle (single precision), each coordinate rounded half
    // away from zero.
    FGPoint shadowOffset() const;

    // The figure's outline in reps (null: nothing): the getOutlines lists,
    // then buildShapeSelRepIn.
    FCElementSelRep* buildSelRepIn(FCChartSelRep* reps);
    // Deletes the old node and builds the new one (buildShapeNode); false
    // only when memory runs out.
    bool createNodeIn(FCChartSelRep* reps, FGScene* scene);
    // The annotation's outline in reps (null: nothing), redrawn: the local
    // rectangle as bounds (moved by position when unturned), the shape's
    // matrices when turned, flag bytes 2, 3 and 5 set and 4 from canRotate,
    // and per outline of 3 points or more one polygon with flags 3 from the
    // box's top-left corner. The outline (owned by reps), or null.
    FCElementSelRep* buildShapeSelRepIn(FCChartSelRep* reps, FCAOutlineList const& outlines);
};

#endif
