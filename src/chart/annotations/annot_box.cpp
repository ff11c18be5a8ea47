/*
 * Builds and stores a rectangle with a text inside, and supplies the frame helpers that callouts
 * reuse for text area, scene content and selection outline. Overrides run the FCAShape part first
 * and the frame second, and the record is written and read in that same order. A redraw goes from
 * createNode to createNodeIn, which replaces the scene node and then refreshes the outline, so
 * drawing and picking start from the same local rectangle. That rectangle is centred on the
 * shape's position, which is why the helpers work with half sizes.
 */
#include "chart/annotations/annot_box.h"

#include "chart/annotations/annot_text.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/element_sel_rep.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

constexpr int32_t kBoxRecordVersion = 1;

FCColor const kOpaqueBlack(0, 0, 0, 255);
FCColor const kOpaqueWhite(255, 255, 255, 255);

// The width a side's border takes from the text: its width when the
// border is in use (its fill's type not 0).
int64_t borderWidth(FCLineStyle2 const& border)
{
    // A border out of use may still hold a width; a type of 0 with width 40 counts as 0, so a
    // hidden border never pushes the text inwards.
    return border.fill.type != 0 ? border.width : 0;
}

} // namespace

FCABox::FCABox(FCAnnotsList* owner_, int32_t id_) : FCAShape(owner_, kFCABox, id_)
{
    frame.setColors(kOpaqueBlack, kOpaqueWhite);
}

FCABox::~FCABox() {}

void FCABox::realize(FGLib* lib)
{
    FCAShape::realize(lib);
    frame.prepare(lib);
}

void FCABox::copyFrom(FCAnnot const& source)
{
    // Equal type codes are what make the static_cast below valid; a source of another type leaves
    // this box unchanged.
    if (&source == this || source.type != type)
        return;
    FCAShape::copyFrom(source);
    frame = static_cast<FCABox const&>(source).frame;
}

FCElementSelRep* FCABox::buildSelRep(FCChartArea* area)
{
    return buildSelRepIn(fcAnnotSelReps(area));
}

bool FCABox::createNode(FCChartArea* area, FGScene* scene)
{
    return createNodeIn(fcAnnotSelReps(area), scene);
}

void FCABox::applyColorXForm(FCColorXForm* xform)
{
    FCAShape::applyColorXForm(xform);
    // The base call takes the pointer as it comes, but the frame needs a reference, so a null
    // xform must stop here.
    if (xform)
        frame.applyColorXForm(*xform);
}

void FCABox::scale(float f)
{
    FCAShape::scale(f);
    frame.scale(f);
}

void FCABox::collectBitmaps(ZBTArray<int>* bitmaps)
{
    if (bitmaps)
        frame.fill.collectBitmaps(*bitmaps);
}

void FCABox::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kBoxRecordVersion);
    FCAShape::write(out);
    frame.write(out);
}

void FCABox::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    FCAShape::read(in);
    if (!in.isOK())
        return;
    // Reached only while the stream is good, so a record that breaks off in the shape part leaves
    // the frame as it was.
    frame.read(in);
}

void FCABox::getTextRect(FGRect& out) const
{
    fcFrameTextRect(*this, frame, out);
}

FCElementSelRep* FCABox::buildSelRepIn(FCChartSelRep* reps)
{
    return fcAddFrameSelRep(*this, reps);
}

bool FCABox::createNodeIn(FCChartSelRep* reps, FGScene* scene)
{
    delete node;
    // Cleared before anything can fail, so an early return does not leave a pointer to the deleted
    // node.
    node = nullptr;
    FGNode* content = fcMakeFrameContent(*this, frame, scene);
    if (!content || !placeNode(content))
        return false;
    buildSelRepIn(reps);
    return true;
}

void fcFrameTextRect(FCAShape const& shape, FCFrameStyle const& frame, FGRect& out)
{
    // With allSides set, entry 0 stands for all four borders and the other entries are ignored,
    // here and in the test below.
    bool allSides = frame.allSides;
    FCLineStyle2 const& top = frame.borders[allSides ? 0 : kFCBorderTop];
    FCLineStyle2 const& bottom = frame.borders[allSides ? 0 : kFCBorderBottom];
    FCLineStyle2 const& left = frame.borders[allSides ? 0 : kFCBorderLeft];
    FCLineStyle2 const& right = frame.borders[allSides ? 0 : kFCBorderRight];

    // A frame with neither fill nor border in use takes no margins either: the text then gets the
    // full box.
    bool shows = frame.fill.type != 0;
    if (allSides) {
        shows = shows || borderWidth(frame.borders[0]) != 0;
    } else {
        for (FCLineStyle2 const& border : frame.borders)
            shows = shows || borderWidth(border) != 0;
    }

    int64_t x0 = 0, x1 = shape.size.x, y0 = 0, y1 = shape.size.y;
    if (shows) {
        FCAnnotText const* text = shape.text;
        int64_t fontSize = text ? text->font.size : 0;
        // For width 3000, font size 240, margin 50 and side borders of 20, mh is 120, so x runs
        // from 140 to 2860, and from -1360 to 1360 once centred.
        int64_t mh = fontSize * frame.horizontalMargin / 100;
        int64_t mv = fontSize * frame.verticalMargin / 100;
        x0 += mh + borderWidth(left);
        x1 -= mh + borderWidth(right);
        y0 += mv + borderWidth(top);
        y1 -= mv + borderWidth(bottom);
    }
    // Both edges move by the same truncated half, so an odd size keeps its full extent: width 5
    // gives -2 to 3.
    int64_t dx = shape.size.x / 2;
    int64_t dy = shape.size.y / 2;
    out = FGRect(fcClampInt(x0 - dx), fcClampInt(x1 - dx), fcClampInt(y0 - dy), fcClampInt(y1 - dy));
}

FGNode* fcMakeFrameContent(FCAShape& shape, FCFrameStyle const& frame, FGScene* scene)
{
    FGNode* content = new FGNode();
    FGNode* box = new FGNode();
    FGNode* effect = new FGNode();
    if (!content || !box || !effect) {
        delete content;
        delete box;
        delete effect;
        return nullptr;
    }
    FGRect r = shape.localRect();
    frame.draw(scene, box, effect, r.xmin, r.xmax, r.ymin, r.ymax, false);
    // The shadow or glow lies behind the box.
    content->addChild(effect);
    content->addChild(box);
    // The parent pointer is the test of whether addChild took the child; a node that was not taken
    // still belongs to this function.
    bool stored = effect->parent == content && box->parent == content;
    if (stored && shape.text) {
        FGNode* textNode = shape.text->makeTextNode(nullptr, scene);
        // No text node is not a failure: the content is returned with the box alone.
        if (textNode) {
            content->addChild(textNode);
            stored = textNode->parent == content;
            if (!stored)
                delete textNode;
        }
    }
    // These checks must come before content is deleted, because they read the children's parent
    // pointers. Children that did join are left to content.
    if (effect->parent != content)
        delete effect;
    if (box->parent != content)
        delete box;
    if (!stored) {
        delete content;
        return nullptr;
    }
    return content;
}

FCElementSelRep* fcAddFrameSelRep(FCAShape const& shape, FCChartSelRep* reps)
{
    if (!reps)
        return nullptr;
    FCAnnotSelRep* annotRep = reps->getAnnotRep(shape.id);
    if (!annotRep)
        return nullptr;
    FCElementSelRep& rep = annotRep->rep;
    FGRect rect = shape.localRect();
    // An unturned outline is kept in chart coordinates: x from -1000 to 1000 at position 5000
    // becomes 4000 to 6000. A turned one stays local and relies on the matrices set below.
    if (shape.angle == 0) {
        rect = FGRect(fcClampInt(int64_t(rect.xmin) + shape.position.x),
                      fcClampInt(int64_t(rect.xmax) + shape.position.x),
                      fcClampInt(int64_t(rect.ymin) + shape.position.y),
                      fcClampInt(int64_t(rect.ymax) + shape.position.y));
    }
    rep.flags[5] = true;
    rep.setBounds(rect, true, true);
    rep.addRect(rect, 3);
    if (shape.angle != 0) {
        FGMatrix toWorld, toLocal;
        shape.getLocalToWorldMatrix(toWorld);
        shape.getWorldToLocalMatrix(toLocal);
        rep.setMatrix(toWorld, toLocal);
    } else {
        // The outline was looked up by id and may have served the shape while it was turned; an
        // old matrix must not act on chart coordinates.
        rep.hasMatrix = false;
    }
    rep.flags[2] = true;
    rep.flags[3] = true;
    rep.flags[4] = shape.canRotate();
    return &rep;
}
