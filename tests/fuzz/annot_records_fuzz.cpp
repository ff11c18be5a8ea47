// Fuzz target of the annotation records: the annotation list record, an
// annotation's base record and the selection record, each read from the
// input over a memory stream (whose length is known) and through a zlib
// stream of the same bytes (whose length is not). What reads without error
// must write back to a record that reads to the same thing. Every
// annotation the list holds is then built (node, outline) and edited
// (moved, resized, scaled, recoloured, copied), and the edited copy's
// record must read back to itself. The selection read, with the drawing
// order read from the list record, then resolves, steps and points over a
// fixed chart outline. Outline shapes are built with their sides held to
// 64,000 twips, their outlines also computed at the size they stored. Last
// comes a polygon shape's record (the base of the predefined shapes, read
// by a diamond): what reads is built with its shadow whole and clipped, as
// a diamond and as a frame with a hole, edited and read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chart/annotations/annot.h"
#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_callout.h"
#include "chart/annotations/annot_connector.h"
#include "chart/annotations/annot_shape_gen.h"
#include "chart/annotations/annots_list.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "io/memory_streams.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "io/zlib_streams.h"
#include "scene/scene.h"
#include "chart/annotations/test_shape_gen.h"

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

// The smallest annotation, for reading the base record.
class FuzzAnnot : public FCAnnot {
public:
    FuzzAnnot() : FCAnnot(nullptr, kFCABox, 0) {}
    ~FuzzAnnot() override {}
    FGPoint localToWorld(FGPoint p) const override { return p; }
    FGPoint worldToLocal(FGPoint p) const override { return p; }
    bool getLocalToWorldMatrix(FGMatrix&) const override { return false; }
    bool getWorldToLocalMatrix(FGMatrix&) const override { return false; }
    FCElementSelRep* buildSelRep(FCChartArea*) override { return nullptr; }
    bool createNode(FCChartArea*, FGScene*) override { return false; }
};

template <class Record>
void checkRoundTrip(Record const& record);

// A square of the shape's size with a hole of half its size in the middle.
class FuzzFrame : public FCAShapeGen {
public:
    FuzzFrame() : FCAShapeGen(nullptr, kFCADonut, 1) {}
    ~FuzzFrame() override {}
    bool isComplexShape() const override { return true; }
    void getComplexShape(FCAOutlineList& outlines, ZBTArray<bool>& solid) override
    {
        int64_t w = size.x, h = size.y;
        int64_t const corners[2][4] = {{0, 0, w, h}, {w / 4, h / 4, w - w / 4, h - h / 4}};
        for (int k = 0; k < 2; ++k) {
            ZBTArray<FGPoint>* outline = new ZBTArray<FGPoint>;
            if (!outline)
                return;
            int64_t const* c = corners[k];
            outline->append(fcPointAt(c[0], c[1]));
            outline->append(fcPointAt(c[2], c[1]));
            outline->append(fcPointAt(c[2], c[3]));
            outline->append(fcPointAt(c[0], c[3]));
            outline->append(fcPointAt(c[0], c[1]));
            if (!outlines.append(outline)) {
                delete outline;
                return;
            }
            solid.append(k == 0);
        }
    }
};

// A polygon shape read from the input: built with its shadow whole (opaque
// fill) and clipped (translucent), with its outline, edited, rebuilt, and
// its record read back to itself.
void exerciseShape(TestDiamond const& read)
{
    TestDiamond diamond;
    diamond.copyFrom(read);
    FuzzFrame frame;
    {
        // The frame stores no version word of its own.
        ZBOutMemStream out;
        read.FCAShapeGen::write(out);
        ZBInMemStream in(out.data, out.size);
        frame.read(in);
        check(in.isOK());
    }
    for (FCAShapeGen* shape : {static_cast<FCAShapeGen*>(&diamond), static_cast<FCAShapeGen*>(&frame)}) {
        for (int pass = 0; pass < 2; ++pass) {
            FGScene scene;
            FCChartSelRep reps;
            shape->shadow = true;
            shape->realize(scene.lib);
            shape->createNodeIn(&reps, &scene);
            FCAnnotSelRep const* rep = reps.findAnnotRep(shape->id);
            if (rep)
                rep->rep.hitTest(shape->position.x, shape->position.y);
            shape->fill.color.alpha = uint8_t(shape->fill.color.alpha ^ 0xFF);
            shape->fill.type = shape->fill.type == kFCFillSolid ? kFCFillNone : shape->fill.type;
            shape->createNodeIn(&reps, &scene);
            delete shape->node;
            shape->node = nullptr;
            ZBTArray<int> bitmaps;
            shape->collectBitmaps(&bitmaps);
            FCGammaColorXForm gamma;
            gamma.setGamma(0.5f);
            shape->applyColorXForm(&gamma);
            shape->scale(pass == 0 ? 0.25f : 7.0f);
            shape->setSizePosition(FGPoint(shape->size.y, shape->size.x / -2), shape->position);
            shape->shadowAngle ^= shape->angle;
        }
    }
    checkRoundTrip(diamond);
}

std::vector<unsigned char> bytesOf(ZBOutMemStream const& out)
{
    return std::vector<unsigned char>(out.data, out.data + out.size);
}

template <class Record>
std::vector<unsigned char> recordOf(Record const& record)
{
    ZBOutMemStream out;
    record.write(out);
    return bytesOf(out);
}

// A record that read cleanly writes bytes that read to the same record.
template <class Record>
void checkRoundTrip(Record const& record)
{
    std::vector<unsigned char> bytes = recordOf(record);
    ZBInMemStream in(bytes.data(), static_cast<int>(bytes.size()));
    Record again;
    again.read(in);
    check(in.isOK());
    check(recordOf(again) == bytes);
}

// One of each outline kind in a chart of 1000 x 1000 twips.
FCChartSelRep* makeChart()
{
    FCChartSelRep* reps = new FCChartSelRep();
    reps->getFixedRep(kFCSelChartArea)->addRect(FGRect(0, 1000, 0, 1000), 3);
    reps->getFixedRep(kFCSelPlotArea)->addRectOutline(FGRect(100, 900, 100, 900), 20, 3);
    reps->getFixedRep(kFCSelPrimaryVAxis)->addLine(FGPoint(100, 100), FGPoint(100, 900), 0, 3);
    reps->getFixedRep(kFCSelLegend)->addCircle(FGPoint(950, 500), 40, 3);
    FCSeriesSelRep* series = reps->getSeriesRep(1);
    series->getLabelRep(2)->addRect(FGRect(300, 340, 300, 320), 7);
    series->getValueRep(0)->addRectFromSize(FGPoint(200, 200), 50, 600, 3);
    series->errorBarReps[1].addLine(FGPoint(400, 400), FGPoint(500, 450), 30, 3);
    reps->getElementRep(2)->addRect(FGRect(600, 700, 600, 700), 3);
    ZBTArray<FGPoint> triangle;
    triangle.append(FGPoint(0, 0));
    triangle.append(FGPoint(100, 0));
    triangle.append(FGPoint(0, 100));
    reps->getAnnotRep(3)->rep.addPolygonAt(FGPoint(700, 100), triangle, 3);
    reps->getAnnotRep(0)->rep.addRect(FGRect(0, 50, 0, 50), 3);
    reps->seriesOrder.append(1);
    reps->seriesOrder.append(0);
    reps->seriesOrder.append(-7);
    return reps;
}

// The node and outline of an annotation (the outline in a container of its
// own).
void buildWithOutline(FCAnnot* annot, FGScene* scene)
{
    FCChartSelRep reps;
    switch (annot->type) {
    case kFCALine:
        static_cast<FCALine*>(annot)->createNodeIn(&reps, scene);
        break;
    case kFCABox:
        static_cast<FCABox*>(annot)->createNodeIn(&reps, scene);
        break;
    case kFCATextBoxArrow:
    case kFCABoxArrow:
        static_cast<FCACallout*>(annot)->createNodeIn(&reps, scene);
        break;
    default:
        // Every other kind is a shape; the outline shapes build through
        // their base.
        if (static_cast<FCAShape*>(annot)->isShapeGen())
            static_cast<FCAShapeGen*>(annot)->createNodeIn(&reps, scene);
        break;
    }
    FCAnnotSelRep const* rep = reps.findAnnotRep(annot->id);
    if (rep)
        rep->rep.hitTest(annot->position.x, annot->position.y);
}

// A side held to 64,000 twips (1,024 samples of a curve).
int32_t holdSide(int32_t v)
{
    int32_t const most = 64000;
    return v < -most ? -most : (v > most ? most : v);
}

// An annotation read from the input, built and edited.
void exercise(FCAnnot const& annot)
{
    FCAnnot* copy = fcCreateAnnot(nullptr, annot.type, annot.id);
    if (!copy)
        return;
    copy->copyFrom(annot);
    if (annot.type != kFCALine && static_cast<FCAShape*>(copy)->isShapeGen()) {
        // The outlines and text rectangle at the stored size. The shadow
        // beside a translucent fill tests every edge of the outline against
        // every edge of its moved copy, so a curve sampled at its limit
        // (4,096 points) takes seconds to build under the fuzzer's
        // instrumentation (the unit tests build those); the builds below
        // take the sides held to a chart's size.
        FCAShapeGen* shape = static_cast<FCAShapeGen*>(copy);
        FCAOutlineList outlines;
        ZBTArray<bool> solid;
        shape->getOutlines(outlines, solid);
        FCAShapeGen::freeOutlines(outlines, solid);
        FGRect rect;
        shape->getTextRect(rect);
        shape->size = FGPoint(holdSide(shape->size.x), holdSide(shape->size.y));
    }
    {
        FGScene scene;
        copy->realize(scene.lib);
        buildWithOutline(copy, &scene);
        copy->build(nullptr, &scene, true);
        copy->addToScene(0, &scene);
        FGMatrix m;
        copy->getLocalToWorldMatrix(m);
        copy->getWorldToLocalMatrix(m);
        copy->worldToLocal(copy->localToWorld(FGPoint(123, -456)));
        FCFontList fonts;
        copy->collectFonts(&fonts, true);
        ZBTArray<int> bitmaps;
        copy->collectBitmaps(&bitmaps);
        FCGammaColorXForm gamma;
        gamma.setGamma(2.2f);
        copy->applyColorXForm(&gamma);
        // The node goes before the scene that holds it.
        delete copy->node;
        copy->node = nullptr;
    }
    copy->setPosition(FGPoint(annot.position.y, annot.position.x));
    copy->scale(0.5f);
    copy->scale(3.0f);
    if (annot.type != kFCALine) {
        FCAShape* shape = static_cast<FCAShape*>(copy);
        FGRect rect;
        shape->getTextRect(rect);
        shape->setSizePosition(FGPoint(shape->size.y / -2, shape->size.x), FGPoint(rect.xmin, rect.ymax));
        shape->initSizePosition(FGPoint(rect.xmax, rect.ymin), shape->position);
    }
    {
        FGScene scene;
        copy->realize(scene.lib);
        buildWithOutline(copy, &scene);
        delete copy->node;
        copy->node = nullptr;
    }

    ZBOutMemStream out;
    copy->writeTyped(out);
    ZBInMemStream back(out.data, out.size);
    FCAnnot* again = fcReadAnnot(nullptr, back);
    check(again != nullptr && back.isOK());
    ZBOutMemStream out2;
    again->writeTyped(out2);
    check(bytesOf(out2) == bytesOf(out));
    delete again;
    delete copy;
}

void readAll(ZBInStreamBase& in, bool known, FCChartSelRep* reps)
{
    FCAnnotsList list;
    list.read(in);
    if (in.isOK() && known) {
        checkRoundTrip(list);
        for (int i = 0; i < list.annots.count; ++i)
            exercise(*list.annots.data[i]);
        // Pasting the record adds its annotations; one without any changes
        // nothing.
        std::vector<unsigned char> bytes = recordOf(list);
        ZBInMemStream again(bytes.data(), static_cast<int>(bytes.size()));
        FCAnnotsList target;
        FCSelection pasted;
        check(target.pasteFrom(again, FGPoint(12000, 6000), pasted) == (list.annots.count > 0));
        check(target.annots.count == list.annots.count);
    }

    FuzzAnnot annot;
    annot.read(in);
    if (in.isOK() && known) {
        ZBOutMemStream out;
        annot.write(out);
        ZBInMemStream back(out.data, out.size);
        FuzzAnnot again;
        again.read(back);
        check(back.isOK());
        check(recordOf(again) == bytesOf(out));
        check(again.animStart <= again.animEnd || again.animStart != again.animStart
              || again.animEnd != again.animEnd);
    }

    FCSelection selection;
    selection.read(in);
    if (in.isOK() && known) {
        ZBOutMemStream out;
        selection.write(out);
        ZBInMemStream back(out.data, out.size);
        FCSelection again;
        again.read(back);
        check(back.isOK() && again.equals(selection));
    }

    FCSelection copy;
    copy = selection;
    ZBTArray<FCElementSelRep*> outlines;
    FCSelection::isEmpty(reps, &copy);
    FCSelection::getRep(reps, &copy, &outlines);
    copy = selection;
    FCSelection::selectNext(reps, &copy);
    copy = selection;
    FCSelection::selectPrevious(reps, &copy);
    copy = selection;
    int32_t const points[][2] = {{10, 10}, {100, 500}, {320, 310}, {450, 425}, {710, 110}, {950, 500}, {-5, -5}};
    for (auto const& p : points)
        FCSelection::selectAt(reps, &list, &copy, p[0], p[1], (p[0] & 1) != 0, (p[1] & 2) != 0);
    FCSelection::typeRank(selection.type);

    TestDiamond shape;
    shape.read(in);
    if (in.isOK() && known) {
        checkRoundTrip(shape);
        exerciseShape(shape);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // Selection equality compares id lists pairwise; 4 KB keeps that quick.
    if (size > 4096)
        return 0;
    static FCChartSelRep* reps = makeChart();

    ZBInMemStream memory(data, static_cast<int>(size));
    readAll(memory, true, reps);

    ZBOutMemStream packed;
    {
        ZBOutZStream z(&packed, 1);
        z.write(data, static_cast<int>(size));
        z.close();
    }
    ZBInMemStream source(packed.data, packed.size);
    ZBInZStream unpacked(&source);
    readAll(unpacked, false, reps);
    return 0;
}
