// The SVG exporter: options, the two walks of the scene, and the document's
// wrapper.
#include "export/svg/svg_export.h"

#include <cmath>
#include <cwchar>

#include "base/double_convert.h"
#include "base/version.h"
#include "base/zbx.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "export/svg/svg_document.h"
#include "io/text_out_stream.h"
#include "scene/morph.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// Twips per pixel, and the scale of the wrapper that turns one into the
// other.
constexpr int kTwipsPerPixel = 20;
constexpr float kPixelsPerTwip = 0.05f;
// Below one step of an 8-bit alpha nothing of a node shows.
constexpr float kLeastAlpha = 1.0f / 255.0f;
// Smaller parts of a transform count as none.
constexpr float kTranslateTolerance = 0.001f;
constexpr float kScaleTolerance = 0.001f;
constexpr float kRotationTolerance = 0.01f; // degrees
constexpr float kDegreesPerRadian = 57.2957763671875f;

char const kWrapperFormat[] = "<g transform=\"%s\" fill-rule=\"nonzero\" clip-rule=\"nonzero\""
                              " style=\"stroke-linecap:round; stroke-linejoin:round;\" xml:space=\"preserve\">";

typedef ZBVector2T<float> Vec2;

bool visibleAt(FGABool& attribute, float t)
{
    return attribute.curve ? attribute.curve->get(t) != 0 : attribute.value;
}

// A real attribute whose curve changes its value.
bool isAnimated(FGAReal const& attribute)
{
    return attribute.curve && !attribute.curve->isConstant();
}

// A vector attribute with a curve that changes its value.
bool isAnimated(FGAVector2 const& attribute)
{
    return attribute.curveCount != 0 && !attribute.isConstant();
}

// complete turns false when the curve's value was lost for want of memory.
float valueAt(FGAReal& attribute, float t, bool& complete)
{
    if (!isAnimated(attribute))
        return attribute.value;
    FCSVGCurveReader reader(attribute.curve);
    float v = reader.valueAt(t);
    complete = complete && reader.isComplete();
    return v;
}

// The node's alpha at t, read as FGNode::getAlphaAt reads it (the curve
// whenever there is one); true when it is not 1. complete as for valueAt.
bool alphaAt(FGNode* node, float t, float* alpha, bool& complete)
{
    *alpha = node->alpha.value;
    if (node->alpha.curve) {
        FCSVGCurveReader reader(node->alpha.curve);
        *alpha = reader.valueAt(t);
        complete = complete && reader.isComplete();
    }
    return !(*alpha == 1.0f);
}

Vec2 valueAt(FGAVector2& attribute, float t)
{
    if (!isAnimated(attribute))
        return attribute.value;
    float u = attribute.chord_length_to_time(t);
    Vec2 v = attribute.value;
    for (int i = 0; i < 2; ++i) {
        if (attribute.curves[i])
            v[i] = attribute.curves[i]->getValueAt(u);
    }
    return v;
}

bool isOff(Vec2 const& v)
{
    return !(fabsf(v.x) > kTranslateTolerance || fabsf(v.y) > kTranslateTolerance);
}

// A group holds a transform part or an animation already.
bool isBusy(ZSVGGroup const* g)
{
    return !g->markup.isEmpty() || g->hasTranslate || g->hasRotation || g->hasScale;
}

} // namespace

void* FCSVGExport::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FCSVGExport::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FCSVGExport::FCSVGExport()
    : doc(new ZSVGDoc()), out(nullptr), textAsOutlines(true), staticExport(true), tagClasses(false), time(0.0f),
      lib(nullptr), exported(false)
{
}

FCSVGExport::~FCSVGExport()
{
    delete doc;
}

void FCSVGExport::setIndent(bool on)
{
    if (doc)
        doc->setIndent(on);
}

void FCSVGExport::setCompress(bool on)
{
    if (doc)
        doc->setCompress(on);
}

ZBStringA FCSVGExport::sharedText(ZBStringA const& text)
{
    if (text.isEmpty())
        return text;
    // The text is hashed once for its lookup and its insertion. A text the
    // tables cannot take is only not shared: the document is the same, so
    // nothing is reported (an entry left at 0 holds no position).
    int* position = textIndex.FindOrAdd(text);
    if (position && *position > 0)
        return texts[*position - 1];
    if (position && texts.Add(text))
        *position = texts.Count();
    return text;
}

void FCSVGExport::shareLines(ZSVGLines& lines)
{
    if (lines.Count() == 0)
        return;
    // Each line's length before its characters: no two lists have one key.
    ZBStringA key;
    int64_t expected = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        char length[24];
        int n = zbx_sprintf(length, "%d:", lines[i].getLength());
        key.append(length, n);
        key.append(lines[i].getChars(), lines[i].getLength());
        expected += n + lines[i].getLength();
    }
    if (key.getLength() != expected)
        return;
    int* position = lineSetIndex.FindOrAdd(key);
    if (position && *position > 0) {
        lines = lineSets[*position - 1];
        return;
    }
    if (position && lineSets.Add(lines))
        *position = lineSets.Count();
}

void FCSVGExport::noMemory()
{
    if (doc)
        doc->setNoMemory();
    else if (out)
        out->setError(kZBOSNoMemory);
}

bool FCSVGExport::open(ZBOutStreamBase* out_)
{
    out = out_;
    if (!doc) {
        noMemory();
        return true;
    }
    doc->open(out_);
    CSVersion version;
    version.major = 4;
    version.minor = 1;
    version.build = -1;
    version.revision = -1;
    wchar_t number[32];
    int numberLength = version.ToBuffer(number, 32);
    static wchar_t const kName[] = L"Kelvo Chart Generator ";
    int nameLength = static_cast<int>(wcslen(kName));
    ZBStringW generator;
    generator.append(kName, nameLength);
    generator.append(number, numberLength);
    if (generator.getLength() != nameLength + numberLength)
        noMemory();
    doc->setGenerator(generator);
    return true;
}

bool FCSVGExport::exportChart(FCChartArea* area)
{
    if (!area || !area->scene || !area->style)
        return false;
    FCSVGSceneSettings settings;
    settings.looping = area->style->looping;
    settings.loopKind = area->style->loopKind;
    settings.fadeTime = area->style->fadeTime;
    return exportScene(area->scene, settings);
}

bool FCSVGExport::exportScene(FGScene* scene, FCSVGSceneSettings const& settings)
{
    if (!doc || !scene || exported || scene->incomplete)
        return false;
    exported = true;
    lib = scene->lib;
    time = 0.0f;
    if (!staticExport) {
        time = scene->duration;
        // A looping chart ends with a fade-out; the static values show it
        // just before that.
        if (settings.looping && settings.loopKind != 1)
            time = scene->duration - settings.fadeTime;
    }
    doc->setSize(scene->width / kTwipsPerPixel, scene->height / kTwipsPerPixel);
    ZSVGGroup* root = doc->getRoot();
    if (root) {
        if (!staticExport) {
            exportNodeAnimated(scene->root, root, true);
            doc->flattenGroups(root);
        } else if (scene->root) {
            exportNodeStatic(scene->root, root, FGMatrix(), 1.0f);
        }
        doc->sharePathData();
        resolveGroupFills(scene->lib, root);
    }
    lib = nullptr;
    ZBOutStreamBase* below = doc->getStreamBelow();
    // Allocation failures of the walk are recorded in the output itself.
    return below && below->isOK() && out && out->isOK();
}

bool FCSVGExport::close()
{
    if (!doc)
        return false;
    doc->writeHeader();
    ZBOutASCIIStream* stream = doc->getStream();
    if (stream) {
        char scale[ZSVGDoc::kTransformSize];
        ZSVGDoc::formatTransform(FGMatrix(kPixelsPerTwip, kPixelsPerTwip, 0.0f, 0.0f, 0.0f, 0.0f), scale);
        doc->newLine(stream);
        stream->printf(kWrapperFormat, scale);
        ++doc->level;
        doc->writeContent();
        --doc->level;
        doc->newLine(stream);
        stream->printf("</g>");
    }
    doc->writeFooter();
    return out && out->isOK();
}

ZSVGGroup* FCSVGExport::addGroup(ZSVGGroup* parent)
{
    ZSVGGroup* g = new ZSVGGroup();
    if (!g || !parent->addElement(g)) {
        delete g;
        noMemory();
        return nullptr;
    }
    return g;
}

void FCSVGExport::exportContent(FGNode* node, FGMatrix const& m, float alpha, ZSVGGroup* group)
{
    FGChar* c = node->content;
    if (!c || c->empty())
        return;
    switch (c->kind) {
    case FGChar::kShape: {
        FGShape* shape = static_cast<FGShape*>(c);
        if (shape->edges.count > 0)
            exportShape(lib, node, shape, nullptr, m, alpha, group);
        break;
    }
    case FGChar::kMorph: {
        // A morph has a still form only in the animated export, where it
        // shows its end and replays the change.
        FGMorph* morph = static_cast<FGMorph*>(c);
        if (!staticExport && morph->start && morph->end && morph->start->edges.count > 0)
            exportShape(lib, node, morph->start, morph->end, m, alpha, group);
        break;
    }
    case FGChar::kText: {
        FGText* text = static_cast<FGText*>(c);
        if (text->elements.count > 0)
            exportText(text, m, alpha, group);
        break;
    }
    default:
        break; // bitmaps and buttons have no SVG form; the children still draw
    }
}

void FCSVGExport::exportNodeStatic(FGNode* node, ZSVGGroup* group, FGMatrix const& parent, float parentAlpha)
{
    if (!node)
        return;
    bool drawable = node->content && !node->content->empty();
    bool hasChildren = node->children.count > 0;
    if (!drawable && !hasChildren)
        return;
    // A hidden node with children is drawn as if visible.
    if (!visibleAt(node->visible, time) && !hasChildren)
        return;
    float alpha = parentAlpha;
    float own;
    bool complete = true;
    if (alphaAt(node, time, &own, complete))
        alpha *= own;
    if (!complete)
        noMemory();
    if (alpha < kLeastAlpha && !hasChildren)
        return;
    FGMatrix m = parent;
    FGMatrix local;
    if (node->getMatrixAt(time, local))
        m = FGMatrix::compose(parent, local);
    // A clip layer's children go into a group of their own that shows only
    // inside the layer's box; the layer's shape never shows.
    FGRect box;
    if (node->clipLayer && node->content && node->content->kind == FGChar::kShape
        && static_cast<FGShape*>(node->content)->getTransformedBounds(m, box)) {
        group = addGroup(group);
        if (!group)
            return;
        group->hasClip = true;
        group->clipBox = box;
    } else {
        exportContent(node, m, alpha, group);
    }
    for (int i = 0; i < node->children.count; ++i) {
        if (node->children.data[i])
            exportNodeStatic(node->children.data[i], group, m, alpha);
    }
}

void FCSVGExport::exportNodeAnimated(FGNode* node, ZSVGGroup* parent, bool visibleAbove)
{
    if (!node)
        return;
    bool drawable = node->content && !node->content->empty();
    if (!drawable && node->children.count == 0)
        return;
    ZSVGGroup* e = addGroup(parent);
    if (!e)
        return;

    if (tagClasses && node->tag != 0) {
        ZBStringA name;
        if (node->subTag == -1)
            name.format("tag_%d", node->tag);
        else
            name.format("tag_%d tag_%d_%d", node->tag, node->tag, node->subTag);
        if (name.isEmpty())
            noMemory();
        e->className = name;
    }

    if (node->visible.curve && !node->visible.curve->isConstant())
        visibilityAnimation(e, node->visible);
    bool visibleHere = visibleAt(node->visible, time);
    if (visibleAbove && !visibleHere) {
        // A child of a hidden group is hidden with it and needs no mark.
        e->hasVisibility = true;
        e->visible = false;
    }

    // Curve readings that lose their value for want of memory are
    // reported once alpha and rotation are read (a road that ends before
    // has reported already).
    bool complete = true;
    float alpha;
    if (alphaAt(node, time, &alpha, complete)) {
        int q = zbDoubleToInt(alpha * 255.0f + 0.5f) & 0xFF;
        if (q != 255)
            e->opacity = q;
    }
    if (isAnimated(node->alpha)) {
        ZBStringA text = node->alpha.curve->keys.count == 2 ? opacityAnimation(node->alpha)
                                                             : realAnimation(node->alpha, "opacity");
        if (!text.isEmpty() && !e->lines.Add(sharedText(text)))
            noMemory();
    }
    shareLines(e->lines);

    // The transform spreads over nested groups, outermost first: translate
    // by the pivot, by the position, rotate, scale, translate back by the
    // pivot, the fixed matrix; each animated part gets a group of its own,
    // with its SMIL element and its value at the end time.
    ZSVGGroup* c = e;
    auto nest = [this, &c]() {
        c = addGroup(c);
        return c != nullptr;
    };
    auto setMarkup = [this](ZSVGGroup* g, ZBStringA const& text) {
        g->markup.assign(text);
        if (g->markup.getLength() != text.getLength())
            noMemory();
    };

    bool pivotAnimated = isAnimated(node->pivot);
    Vec2 p = valueAt(node->pivot, time);
    if (pivotAnimated)
        setMarkup(c, vectorAnimation(node->pivot, "translate", true, false));
    if (!isOff(p)) {
        c->hasTranslate = true;
        c->translateX = p.x;
        c->translateY = p.y;
    }
    if ((c->hasTranslate || pivotAnimated) && !nest())
        return;

    bool positionAnimated = isAnimated(node->position);
    Vec2 q = valueAt(node->position, time);
    if (positionAnimated)
        setMarkup(c, vectorAnimation(node->position, "translate", true, false));
    if (!isOff(q)) {
        c->hasTranslate = true;
        c->translateX = q.x;
        c->translateY = q.y;
    }

    // A SMIL transform animation replaces the whole transform of its group
    // while it runs and after it (fill freeze), so a still part never
    // shares a group with another part's animation.
    bool rotationAnimated = isAnimated(node->rotation);
    float r = valueAt(node->rotation, time, complete) * kDegreesPerRadian;
    if (!complete)
        noMemory();
    bool rotates = fabsf(r) > kRotationTolerance;
    if ((rotationAnimated && isBusy(c)) || (!rotationAnimated && rotates && !c->markup.isEmpty())) {
        if (!nest())
            return;
    }
    if (rotationAnimated)
        setMarkup(c, rotateAnimation(node->rotation));
    if (rotates) {
        c->hasRotation = true;
        c->rotation = r;
    }

    bool scaleAnimated = isAnimated(node->scale);
    Vec2 s = valueAt(node->scale, time);
    bool scales = fabsf(s.x - 1.0f) > kScaleTolerance || fabsf(s.y - 1.0f) > kScaleTolerance;
    if ((scaleAnimated && isBusy(c)) || (!scaleAnimated && scales && !c->markup.isEmpty())) {
        if (!nest())
            return;
    }
    if (scaleAnimated)
        setMarkup(c, vectorAnimation(node->scale, "scale", false, false));
    if (scales) {
        c->hasScale = true;
        c->scaleX = s.x;
        c->scaleY = s.y;
    }

    if (pivotAnimated || !isOff(p)) {
        if (isBusy(c) && !nest())
            return;
        if (pivotAnimated)
            setMarkup(c, vectorAnimation(node->pivot, "translate", true, true));
        if (!isOff(p)) {
            c->hasTranslate = true;
            c->translateX = -p.x;
            c->translateY = -p.y;
        }
        if (!nest())
            return;
    }

    if (node->hasMatrix) {
        if (!nest())
            return;
        c->matrix = node->matrix;
    }

    // A clip layer's box is in the node's own coordinates: those of its
    // innermost group, whose own transform a clip path takes in.
    FGRect box;
    if (node->clipLayer && node->content && node->content->kind == FGChar::kShape
        && static_cast<FGShape*>(node->content)->getTransformedBounds(FGMatrix(), box)) {
        c->hasClip = true;
        c->clipBox = box;
    } else {
        exportContent(node, FGMatrix(), 1.0f, c);
    }
    for (int i = 0; i < node->children.count; ++i) {
        if (node->children.data[i])
            exportNodeAnimated(node->children.data[i], c, visibleAbove && visibleHere);
    }
}
