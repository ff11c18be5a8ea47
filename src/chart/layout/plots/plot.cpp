/*
 * Keeps the scene nodes of single values in per-series records, adds them to a scene in separate
 * passes, and supplies helpers for axis geometry, value selection, fades, chart-event buttons and
 * label listing. Records are made on demand, so both list levels may hold null entries and the
 * walks over them skip those. A record owns its nodes while they also hang in the scene, so they
 * are taken out of the scene before the records are deleted. Labels go further: their outlines are
 * recorded first, then they are handed to the plot area's labelSpacing.
 */
#include "chart/layout/plots/plot.h"

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "scene/button.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/shape.h"
#include "scene/scene.h"

namespace {

constexpr int32_t kTagShadows = 40;
constexpr int32_t kTagBodies = 41;
constexpr int32_t kTagErrorBars = 42;
constexpr int32_t kTagOverlays = 43;
constexpr int32_t kTagLabel = 45;
constexpr int32_t kTagButton = 46;

// Adds one node under the scene's root with its tags.
void addTagged(FGScene* scene, FGNode* node, int32_t tag, int32_t subTag)
{
    // Most callers' values may lack a label or a button, so the fields are passed here unchecked
    // and null adds nothing.
    if (!node)
        return;
    node->tag = tag;
    node->subTag = subTag;
    scene->addChild(node);
}

} // namespace

// --- NDValue and NDSeries ----------------------------------------------------

FCPlot::NDValue::NDValue()
    : label(nullptr), button(nullptr), bandEdge(0)
{
}

FCPlot::NDValue::~NDValue()
{
    delete label;
    label = nullptr;
    delete button;
    button = nullptr;
    // The arrays then go in reverse order: error bars, overlays, shadows,
    // bodies.
}

void FCPlot::NDValue::removeFromParent()
{
    bodies.removeFromParent();
    shadows.removeFromParent();
    if (label)
        label->removeFromParent();
    if (button)
        button->removeFromParent();
    overlays.removeFromParent();
    errorBars.removeFromParent();
}

// Null entries are harmless here. Deleting a record also deletes its nodes, so destroying
// seriesNodes cascades from series to values to nodes.
FCPlot::NDSeries::~NDSeries()
{
    zbDestroyTArray(*this);
}

// --- FCPlot ------------------------------------------------------------------

FCPlot::FCPlot(FCPlotArea* owner, FCPlotStyle* style_)
    : plotArea(owner), style(style_), hAxis(nullptr), vAxis(nullptr), categoryAxis(nullptr), valueAxis(nullptr)
{
}

// removeValueNodes walks seriesNodes, so it must run while the records still exist. The plot's own
// nodes go afterwards with the member array.
FCPlot::~FCPlot()
{
    removeValueNodes();
    zbDestroyTArray(seriesNodes);
}

int64_t FCPlot::leastMovieDepths(FCData* data, bool animate)
{
    (void)data;
    (void)animate;
    // Zero is a valid lower bound for every kind; a kind that overrides this may raise it but must
    // not exceed what its build takes.
    return 0;
}

// On an empty plot, series 2 and value 4 give three series entries (0 and 1 null) and five value
// entries in series 2, of which just the last holds a record. A second call with the same
// positions returns the same record, so builders can add to it in steps.
FCPlot::NDValue* FCPlot::retrieveValueNodes(int series, int value)
{
    if (series < 0 || value < 0)
        return nullptr;
    // A count of 0 asks for the series record alone. Since the call reports no failure, the next
    // test checks whether the record is really there.
    reserveValueNodes(series, 0);
    if (series >= seriesNodes.count || !seriesNodes.data[series])
        return nullptr;
    NDSeries* record = seriesNodes.data[series];
    while (record->count <= value) {
        if (!record->append(nullptr))
            return nullptr;
    }
    // The class's operator new returns null when memory runs out; the entry then stays null and a
    // later call tries again.
    if (!record->data[value])
        record->data[value] = new NDValue();
    return record->data[value];
}

// Lists grow and never shrink here, so a smaller count leaves existing entries alone. When an
// append fails, the entries made so far stay and remain usable.
void FCPlot::reserveValueNodes(int series, int count)
{
    if (series < 0)
        return;
    while (seriesNodes.count <= series) {
        if (!seriesNodes.append(nullptr))
            return;
    }
    NDSeries* record = seriesNodes.data[series];
    if (!record) {
        // The record's index equals its position in seriesNodes, which lets the scene passes use
        // it as the sub-tag.
        record = new NDSeries(series);
        if (!record)
            return;
        seriesNodes.data[series] = record;
    }
    while (record->count < count) {
        if (!record->append(nullptr))
            return;
    }
}

// Counts values, not nodes: a value with three body nodes adds one, and a record holding only a
// label adds none.
int FCPlot::countValueBodies() const
{
    int n = 0;
    for (int s = 0; s < seriesNodes.count; ++s) {
        NDSeries const* record = seriesNodes.data[s];
        for (int v = 0; record && v < record->count; ++v) {
            if (record->data[v] && record->data[v]->bodies.count > 0)
                ++n;
        }
    }
    return n;
}

// The pointers are borrowed: the records keep ownership, so the list is valid only as long as they
// are. Overlays come before error bars here, the reverse of the order in addValueOverlaysToScene.
void FCPlot::collectOverlayNodes(ZBTArray<FGNode*>& out) const
{
    for (int s = 0; s < seriesNodes.count; ++s) {
        NDSeries const* record = seriesNodes.data[s];
        for (int v = 0; record && v < record->count; ++v) {
            NDValue const* value = record->data[v];
            if (!value)
                continue;
            for (int i = 0; i < value->overlays.count; ++i)
                out.append(value->overlays.data[i]);
            for (int i = 0; i < value->errorBars.count; ++i)
                out.append(value->errorBars.data[i]);
        }
    }
}

void FCPlot::addValueShadowsToScene(FGScene* scene)
{
    // The scene test sits in the loop condition, so a null scene ends the walk before anything is
    // touched; the other passes do the same.
    for (int s = 0; scene && s < seriesNodes.count; ++s) {
        NDSeries* record = seriesNodes.data[s];
        for (int v = 0; record && v < record->count; ++v) {
            if (record->data[v])
                record->data[v]->shadows.addToScene(scene, kTagShadows, record->index);
        }
    }
}

void FCPlot::addValueBodiesToScene(FGScene* scene)
{
    for (int s = 0; scene && s < seriesNodes.count; ++s) {
        NDSeries* record = seriesNodes.data[s];
        for (int v = 0; record && v < record->count; ++v) {
            if (record->data[v])
                record->data[v]->bodies.addToScene(scene, kTagBodies, record->index);
        }
    }
}

void FCPlot::addValueOverlaysToScene(FGScene* scene)
{
    for (int s = 0; scene && s < seriesNodes.count; ++s) {
        NDSeries* record = seriesNodes.data[s];
        for (int v = 0; record && v < record->count; ++v) {
            NDValue* value = record->data[v];
            if (!value)
                continue;
            value->errorBars.addToScene(scene, kTagErrorBars, record->index);
            value->overlays.addToScene(scene, kTagOverlays, record->index);
        }
    }
}

void FCPlot::addValueLabelsToScene(FGScene* scene)
{
    for (int s = 0; scene && s < seriesNodes.count; ++s) {
        NDSeries* record = seriesNodes.data[s];
        for (int v = 0; record && v < record->count; ++v) {
            NDValue* value = record->data[v];
            if (!value)
                continue;
            addTagged(scene, value->label, kTagLabel, record->index);
            addTagged(scene, value->button, kTagButton, record->index);
        }
    }
}

void FCPlot::removeValueNodes()
{
    for (int s = 0; s < seriesNodes.count; ++s) {
        NDSeries* record = seriesNodes.data[s];
        for (int v = 0; record && v < record->count; ++v) {
            if (record->data[v])
                record->data[v]->removeFromParent();
        }
    }
}

FCChartSelRep* FCPlot::getChartSelRep() const
{
    return plotArea ? plotArea->getChartSelRep() : nullptr;
}

bool FCPlot::insidePlotRect(FGPoint const& p) const
{
    if (!plotArea)
        return true;
    FGRect const& r = plotArea->inner;
    return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

// The result may have xmin above xmax or ymin above ymax, so it suits interpolation along an axis,
// not containment tests. With inner running from x 100 to 900, a reversed horizontal axis gives
// xmin 900 and xmax 100.
bool FCPlot::axisRect(FGRect* rect) const
{
    if (!plotArea || !hAxis || !vAxis || !hAxis->style || !vAxis->style)
        return false;
    FGRect const& inner = plotArea->inner;
    bool hReversed = hAxis->style->reversed;
    bool vReversed = vAxis->style->reversed;
    *rect = FGRect(hReversed ? inner.xmax : inner.xmin, hReversed ? inner.xmin : inner.xmax,
                   vReversed ? inner.ymax : inner.ymin, vReversed ? inner.ymin : inner.ymax);
    return true;
}

// The style returned may be shared by several series, so it is for reading; writing for one series
// goes through the owner's ownSeriesStyle. A null entry inside the list also gives null.
FCSeriesStyle* FCPlot::getSeriesStyle(int seriesIndex) const
{
    FCPlotAreaStyle* owner = style ? style->owner : nullptr;
    if (!owner || seriesIndex < 0 || seriesIndex >= owner->seriesStyles.count)
        return nullptr;
    return owner->seriesStyles.data[seriesIndex];
}

bool fcValueSelected(int32_t mode, int32_t interval, int i, int first, int last, bool isMin, bool isMax)
{
    switch (mode) {
    case kFCShowEveryNth:
        // With first 3, last 20 and interval 5 this picks 3, 8, 13, 18 and also 20. Testing
        // interval <= 1 first keeps a zero interval away from the remainder, and the 64-bit
        // difference cannot overflow.
        return interval <= 1 || i == last || (int64_t(i) - first) % interval == 0;
    case kFCShowFirst:
        return i == first;
    case kFCShowLast:
        return i == last;
    case kFCShowFirstLast:
        return i == first || i == last;
    case kFCShowMinimum:
        return isMin;
    case kFCShowMaximum:
        return isMax;
    case kFCShowMinMax:
        return isMin || isMax;
    default:
        return false;
    }
}

int32_t fcAutoInterval(int64_t m, int64_t most)
{
    // Division is integral. With most 100, m = 201 gives 201 / 101 + 1 = 2, and 201 / 2 = 100
    // still fits; m = 202 gives 3, because 202 / 2 = 101 would be one too many.
    return m <= most ? 1 : int32_t(m / (most + 1) + 1);
}

void fcFadeIn(FGNode* node, float t, float u)
{
    if (!node)
        return;
    // The old visibility curve has to go before showFrom writes the new one. An alpha curve
    // already on the node is kept, and the ramp is added to it.
    node->resetVisible();
    node->showFrom(t);
    node->animateAlpha(t, 0.0f, u, 1.0f);
}

void fcFadeInAnew(FGNode* node, float t, float u)
{
    if (!node)
        return;
    // This must precede fcFadeIn, or it would wipe out the ramp just set.
    node->resetAlpha();
    fcFadeIn(node, t, u);
}

FGShape* fcNewHitShape(FGScene* scene, unsigned char red, unsigned char green, unsigned char blue,
                       unsigned char alpha)
{
    if (!scene || !scene->lib)
        return nullptr;
    FGShape* hit = scene->lib->newShape();
    if (!hit)
        return nullptr;
    FGFillStyle fill;
    fill.type = FGFillStyle::kSolid;
    fill.red = red;
    fill.green = green;
    fill.blue = blue;
    fill.alpha = alpha;
    if (!hit->fillStyles.append(fill))
        hit->incomplete = true;
    // Fill numbers start at 1, so the count after the append names the fill just added. If the
    // append failed the count is 0, meaning no fill, and the shape is marked incomplete.
    hit->penFill0 = hit->fillStyles.count;
    hit->dirty = true;
    return hit;
}

void fcAddHitRecord(FGButton* button, FGShape* hit, FGMatrix const& matrix, bool over)
{
    if (!button || !hit)
        return;
    FGButton::Record* record = button->addRecord(hit);
    if (!record)
        return;
    record->hitTest = true;
    record->over = over;
    record->depth = 1;
    record->matrix = matrix;
}

// Depth advances only for records really added, so skipped children leave no gap: starting at 2
// with three children, the second without content, uses 2 and 3 and returns 4. Pass the result on
// as the start of the next label.
uint16_t fcAddLabelRecords(FGButton* button, FGNode const* label, FGMatrix const& matrix, uint16_t depth)
{
    if (!button || !label)
        return depth;
    for (int i = 0; i < label->children.count; ++i) {
        FGNode* child = label->children.data[i];
        // A record without a character could not be written.
        if (!child || !child->content)
            continue;
        FGButton::Record* record = button->addRecord(child->content);
        if (!record)
            continue;
        record->over = true;
        record->down = true;
        record->matrix = matrix;
        record->depth = depth++;
    }
    return depth;
}

void fcListedIndices(ZBTArray<FCDataSeries*> const& list, ZBTArray<int>* out)
{
    out->setSize(list.count);
    // The loop is bounded by the size out actually reached, not by list.count. A list of series 4,
    // null, series 7 gives 4, -1, 7.
    for (int k = 0; k < out->count; ++k)
        out->data[k] = list.data[k] ? list.data[k]->index : -1;
}

// The box is taken by value, so moving it to the page leaves the caller's rectangle in the label's
// own coordinates. When the node yields no matrix, the box is used unmoved.
void FCPlot::addValueLabelRep(FGNode* label, FGRect box, FCSeriesSelRep* seriesRep, int index)
{
    if (!label || !seriesRep)
        return;
    FGMatrix m;
    if (label->getMatrixAt(0.0f, m))
        box.transform(m);
    FCElementSelRep* rep = seriesRep->getLabelRep(index);
    if (rep)
        rep->addRect(box, 7);
}

int FCPlot::listValueLabel(FGNode* label, FGRect const& box, FGRect const& own, int32_t value, bool body,
                           int seriesIndex, int category, bool across, FCSeriesSelRep* seriesRep, int index)
{
    if (!label)
        return -1;
    // The outline is added before the plot area is checked, so a label that returns -1 for want of
    // a plot area still has its selection outline.
    addValueLabelRep(label, box, seriesRep, index);
    if (!plotArea)
        return -1;
    return plotArea->labelSpacing.addLabel(
        FCLabelSpacing::Label{label, box, own, value, body, seriesIndex, category, across, seriesRep, index});
}

// A null holder lists nothing, so a builder may call this for a series without markers.
void FCPlot::listMarkers(FGNode* holder, int seriesIndex)
{
    if (holder && plotArea)
        plotArea->labelSpacing.addMarks(FCLabelSpacing::Marks{holder, seriesIndex});
}

void FCPlot::listLabelButtons(FGNode* node)
{
    if (node && plotArea)
        plotArea->labelSpacing.addButton(node);
}
