/*
 * Keeps the selection outlines of a chart and answers point tests against the outlines of one
 * series. Callers ask for an outline by index, annotation id or element type code and get a
 * pointer into the container to add shapes to. Indexed and annotation outlines are made on first
 * request, while the fixed ones live as long as the container. The arrays hold pointers, so
 * outlines already handed out stay in place when an array grows, but clear() deletes them.
 */
#include "chart/annotations/selection/chart_sel_rep.h"

#include "chart/annotations/selection/selection.h"

namespace {

// Entry i of an owning array, made when missing; the array grows with null
// entries up to i one slot at a time, so a failed growth ends the walk.
template <class T>
T* getOrMake(ZBTArray<T*>& array, int i)
{
    if (i < 0)
        return nullptr;
    // With count 2 and i 4, three nulls are appended and slots 2 and 3 stay null, so readers must
    // check each entry.
    while (array.count <= i) {
        if (!array.append(nullptr))
            return nullptr;
    }
    // If the allocation yields null the slot stays null, and a later call for the same i tries
    // again.
    if (!array.data[i])
        array.data[i] = new T();
    return array.data[i];
}

// The position in FCChartSelRep::fixedReps of an element type code, or -1.
int fixedPosition(int type)
{
    if (type >= kFCSelChartArea && type <= kFCSelGridLines2)
        return type - kFCSelChartArea;
    // Codes 15 to 17 have no fixed outline, so this range is shifted to follow position 13: code
    // 19 gives 19 - 18 + 14 = 15.
    if (type >= kFCSelHighLow && type <= kFCSelFallingBoxes)
        return type - kFCSelHighLow + 14;
    return -1;
}

} // namespace

FCSeriesSelRep::FCSeriesSelRep() {}

FCSeriesSelRep::~FCSeriesSelRep()
{
    clear();
}

FCElementSelRep* FCSeriesSelRep::getValueRep(int i)
{
    return getOrMake(valueReps, i);
}

FCElementSelRep* FCSeriesSelRep::getLabelRep(int i)
{
    return getOrMake(labelReps, i);
}

void FCSeriesSelRep::clear()
{
    seriesRep.clear();
    errorBarReps[0].clear();
    errorBarReps[1].clear();
    zbDestroyTArray(valueReps);
    zbDestroyTArray(labelReps);
}

bool FCSeriesSelRep::hitTest(int32_t x, int32_t y) const
{
    for (int i = 0; i < labelReps.count; ++i) {
        if (labelReps.data[i] && labelReps.data[i]->hitTest(x, y))
            return true;
    }
    if (errorBarReps[0].hitTest(x, y) || errorBarReps[1].hitTest(x, y) || seriesRep.hitTest(x, y))
        return true;
    for (int i = 0; i < valueReps.count; ++i) {
        if (valueReps.data[i] && valueReps.data[i]->hitTest(x, y))
            return true;
    }
    return false;
}

bool FCSeriesSelRep::hitLabel(FCSelection& selection, int32_t x, int32_t y) const
{
    for (int i = 0; i < labelReps.count; ++i) {
        if (labelReps.data[i] && labelReps.data[i]->hitTest(x, y)) {
            selection.type = kFCSelLabels;
            selection.index2 = i;
            return true;
        }
    }
    return false;
}

bool FCSeriesSelRep::hitPart(FCSelection& selection, int32_t x, int32_t y) const
{
    int type = kFCSelNothing;
    int value = -1;
    // The whole-series outline is tried before the values, so a point inside both reports index2
    // -1; a value is named only when seriesRep misses.
    if (errorBarReps[0].hitTest(x, y)) {
        type = kFCSelErrorBars1;
    } else if (errorBarReps[1].hitTest(x, y)) {
        type = kFCSelErrorBars2;
    } else if (seriesRep.hitTest(x, y)) {
        type = kFCSelSeries;
    } else {
        for (int i = 0; i < valueReps.count && type == kFCSelNothing; ++i) {
            if (valueReps.data[i] && valueReps.data[i]->hitTest(x, y)) {
                type = kFCSelSeries;
                value = i;
            }
        }
    }
    if (type == kFCSelNothing)
        return false;
    // Written only after a hit; a miss leaves the selection untouched.
    selection.type = type;
    selection.index2 = value;
    return true;
}

FCAnnotSelRep::FCAnnotSelRep() : id(0) {}

FCAnnotSelRep::~FCAnnotSelRep() {}

void FCAnnotSelRep::setId(int32_t newId)
{
    id = newId;
    rep.ownerId = newId;
}

void FCAnnotSelRep::clear()
{
    // rep.clear() zeroes ownerId, so the id has to be written back afterwards.
    rep.clear();
    rep.ownerId = id;
}

FCChartSelRep::FCChartSelRep() {}

FCChartSelRep::~FCChartSelRep()
{
    clear();
}

void FCChartSelRep::clear()
{
    for (FCElementSelRep& rep : fixedReps)
        rep.clear();
    zbDestroyTArray(seriesReps);
    zbDestroyTArray(elementReps);
    zbDestroyTArray(annotReps);
    seriesOrder.clear();
}

FCSeriesSelRep* FCChartSelRep::getSeriesRep(int i)
{
    return getOrMake(seriesReps, i);
}

FCElementSelRep* FCChartSelRep::getElementRep(int i)
{
    return getOrMake(elementReps, i);
}

FCAnnotSelRep* FCChartSelRep::getAnnotRep(int32_t id)
{
    FCAnnotSelRep* rep = findAnnotRep(id);
    if (rep) {
        // The object is reused: pointers handed out earlier for this id now see an empty outline,
        // and its place in annotReps is kept.
        rep->clear();
        return rep;
    }
    rep = new FCAnnotSelRep();
    if (!rep)
        return nullptr;
    rep->setId(id);
    if (!annotReps.append(rep)) {
        // The array did not take ownership, so the object would leak if it were not deleted here.
        delete rep;
        return nullptr;
    }
    return rep;
}

FCAnnotSelRep* FCChartSelRep::findAnnotRep(int32_t id) const
{
    for (int i = 0; i < annotReps.count; ++i) {
        if (annotReps.data[i] && annotReps.data[i]->id == id)
            return annotReps.data[i];
    }
    return nullptr;
}

FCElementSelRep* FCChartSelRep::getFixedRep(int type)
{
    int position = fixedPosition(type);
    return position < 0 ? nullptr : &fixedReps[position];
}

FCElementSelRep const* FCChartSelRep::getFixedRep(int type) const
{
    int position = fixedPosition(type);
    return position < 0 ? nullptr : &fixedReps[position];
}
