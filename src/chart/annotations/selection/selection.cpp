/*
 * Resolves, steps through and hit-tests a chart selection against the outlines in FCChartSelRep.
 * Stepping turns the selection into a Place with placeOf, moves it along one fixed cycle with
 * advance, passes over places without records and writes the result back with selectPlace;
 * selectPrevious uses the same forward walk. Hit testing builds a separate selection from the
 * drawing order, compares it with the current one and then moves it in with takeFrom. getRep and
 * isEmpty switch over the same type codes and must agree on what the indices mean.
 */
#include "chart/annotations/selection/selection.h"

#include <cstring>

#include "chart/annotations/annot_records.h"
#include "chart/annotations/annots_list.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "io/stream.h"

namespace {

// Stepping gives up after this many places of the cycle.
constexpr int kMaxSteps = 100001;

// The position in this table is the rank typeRank returns: code 14 stands at position 3 and code 3
// at position 21. Inserting an entry shifts the rank of every code behind it.
int const kTypeRanking[] = {0, 1, 2, 14, 13, 16, 15, 22, 21, 20, 19, 18, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3};

bool contains(ZBTArray<int> const& ids, int id)
{
    for (int i = 0; i < ids.count; ++i) {
        if (ids.data[i] == id)
            return true;
    }
    return false;
}

// A null outline counts as one without records, so results of entryAt and getFixedRep can be
// passed in untested.
bool hasRecords(FCElementSelRep const* rep)
{
    return rep && rep->records.count > 0;
}

// Gives null both for an index outside the array and for an empty slot, so callers need a single
// null test. The index comes from selections, which hold -1 for no series and may hold whatever
// read took from a stream. reps itself must not be null.
FCSeriesSelRep* seriesAt(FCChartSelRep const* reps, int index)
{
    if (index < 0 || index >= reps->seriesReps.count)
        return nullptr;
    return reps->seriesReps.data[index];
}

// An index2 of -1, meaning all entries, comes out as null here, so callers have to handle it
// before the lookup.
FCElementSelRep* entryAt(ZBTArray<FCElementSelRep*> const& array, int index)
{
    if (index < 0 || index >= array.count)
        return nullptr;
    return array.data[index];
}

// True when no entry of the array has records.
bool allEmpty(ZBTArray<FCElementSelRep*> const& array)
{
    for (int i = 0; i < array.count; ++i) {
        if (hasRecords(array.data[i]))
            return false;
    }
    return true;
}

// Appends the non-null entries of the array to list.
void appendAll(ZBTArray<FCElementSelRep*> const& array, ZBTArray<FCElementSelRep*>* list)
{
    for (int i = 0; i < array.count; ++i) {
        if (array.data[i])
            list->append(array.data[i]);
    }
}

// A place on the stepping cycle: a selection of one element, the
// annotations named by their outline's position in annotReps.
struct Place {
    int type;
    int index1;
    int index2;
    int index3;
    int annot;
};

// Indices a type does not use stay at -1, as in a reset FCSelection. isAt compares all three, so
// another filler would keep a place from matching its own selection.
Place place(int type, int index1 = -1, int index2 = -1, int index3 = -1, int annot = -1)
{
    return Place{type, index1, index2, index3, annot};
}

// A missing series counts as having no labels, which lets advance walk on through an empty slot.
int labelCount(FCChartSelRep const* reps, int series)
{
    FCSeriesSelRep const* s = seriesAt(reps, series);
    return s ? s->labelReps.count : 0;
}

int valueCount(FCChartSelRep const* reps, int series)
{
    FCSeriesSelRep const* s = seriesAt(reps, series);
    return s ? s->valueReps.count : 0;
}

// Within a series the labels come first, starting with index2 = -1 for all of them together. When
// the index is past the last series, as 0 is on a chart without series, the cycle goes on at the
// high-low lines.
Place seriesStart(FCChartSelRep const* reps, int series)
{
    if (series < reps->seriesReps.count)
        return place(kFCSelLabels, series, -1);
    return place(kFCSelHighLow);
}

// Without annotation outlines the cycle closes at the chart area, because position 0 would name an
// entry that does not exist.
Place annotsStart(FCChartSelRep const* reps)
{
    if (reps->annotReps.count > 0)
        return place(kFCSelAnnotations, -1, -1, -1, 0);
    return place(kFCSelChartArea);
}

// The place after p on the cycle. Comparisons are made against count − 1 so
// that stored indices near the 32-bit limit cannot overflow.
Place advance(FCChartSelRep const* reps, Place const& p)
{
    switch (p.type) {
    case kFCSelNothing:
        return place(kFCSelChartArea);
    case kFCSelGridLines2:
        return seriesStart(reps, 0);
    case kFCSelLabels:
        // The -1 for all labels doubles as the position before label 0. With three labels index2
        // runs -1, 0, 1, 2; at 2 the test 2 < 2 fails and the series itself follows. Without
        // labels -1 < -1 fails at once.
        if (p.index2 < labelCount(reps, p.index1) - 1)
            return place(kFCSelLabels, p.index1, p.index2 + 1);
        return place(kFCSelSeries, p.index1, -1);
    case kFCSelSeries:
        if (p.index2 < valueCount(reps, p.index1) - 1)
            return place(kFCSelSeries, p.index1, p.index2 + 1);
        return place(kFCSelErrorBars1, p.index1);
    case kFCSelErrorBars1:
        return place(kFCSelErrorBars2, p.index1);
    case kFCSelErrorBars2:
        // A series index past the end fails this test as well, so a selection left over from a
        // chart with more series rejoins the cycle at the high-low lines.
        if (p.index1 < reps->seriesReps.count - 1)
            return seriesStart(reps, p.index1 + 1);
        return place(kFCSelHighLow);
    case kFCSelHighLow:
    case kFCSelRisingBoxes:
        // Relies on codes 18, 19 and 20 being consecutive: 18 goes to 19, and 19 to 20, which has
        // its own case.
        return place(p.type + 1);
    case kFCSelFallingBoxes:
        if (reps->elementReps.count > 0)
            return place(kFCSelElement, -1, -1, 0);
        return annotsStart(reps);
    case kFCSelElement:
        if (p.index3 < reps->elementReps.count - 1)
            return place(kFCSelElement, -1, -1, p.index3 + 1);
        return annotsStart(reps);
    case kFCSelAnnotations:
        if (p.annot < reps->annotReps.count - 1)
            return place(kFCSelAnnotations, -1, -1, -1, p.annot + 1);
        return place(kFCSelChartArea);
    default:
        // Codes 1 to 13 step by adding one, so their numeric order is their stepping order. Code
        // 14 is handled above, where the series begin.
        if (p.type >= kFCSelChartArea && p.type < kFCSelGridLines2)
            return place(p.type + 1);
        return place(kFCSelChartArea);
    }
}

// The place of a selection. Annotations stand at the outline of the first
// listed id; without one they stand at the end of the cycle. Codes outside
// the table stand where nothing does.
Place placeOf(FCChartSelRep const* reps, FCSelection const& s)
{
    if (s.type == kFCSelAnnotations) {
        if (s.ids.count > 0) {
            for (int a = 0; a < reps->annotReps.count; ++a) {
                if (reps->annotReps.data[a] && reps->annotReps.data[a]->id == s.ids.data[0])
                    return place(kFCSelAnnotations, -1, -1, -1, a);
            }
        }
        // The last position makes advance wrap to the chart area. With no outlines it is -1, and
        // the test -1 < -1 in advance fails too, with the same result.
        return place(kFCSelAnnotations, -1, -1, -1, reps->annotReps.count - 1);
    }
    // An unknown code, which read can store unchecked, is treated like no selection, so stepping
    // forward from it begins at the chart area.
    if (s.type < kFCSelNothing || s.type > kFCSelAnnotations)
        return place(kFCSelNothing);
    return place(s.type, s.index1, s.index2, s.index3);
}

FCAnnotSelRep const* annotAt(FCChartSelRep const* reps, int a)
{
    if (a < 0 || a >= reps->annotReps.count)
        return nullptr;
    return reps->annotReps.data[a];
}

// Whether the selection names exactly the place.
bool isAt(FCChartSelRep const* reps, Place const& p, FCSelection const& s)
{
    if (s.type != p.type)
        return false;
    // A place stands for one annotation, so a selection listing two or more ids matches no place.
    if (p.type == kFCSelAnnotations) {
        FCAnnotSelRep const* a = annotAt(reps, p.annot);
        return a && s.ids.count == 1 && s.ids.data[0] == a->id;
    }
    return s.index1 == p.index1 && s.index2 == p.index2 && s.index3 == p.index3;
}

bool placeIsEmpty(FCChartSelRep const* reps, Place const& p)
{
    // Tested on the outline directly, because the place holds a position in annotReps while
    // isEmpty looks annotations up by id.
    if (p.type == kFCSelAnnotations) {
        FCAnnotSelRep const* a = annotAt(reps, p.annot);
        return !a || !hasRecords(&a->rep);
    }
    FCSelection s;
    s.type = p.type;
    s.index1 = p.index1;
    s.index2 = p.index2;
    s.index3 = p.index3;
    return FCSelection::isEmpty(reps, &s);
}

// Makes the selection name the place; false, with the selection reset, when
// an annotation id cannot be stored.
bool selectPlace(FCChartSelRep const* reps, Place const& p, FCSelection* selection)
{
    selection->reset();
    selection->type = p.type;
    if (p.type == kFCSelAnnotations) {
        FCAnnotSelRep const* a = annotAt(reps, p.annot);
        if (!a || !selection->ids.append(a->id)) {
            selection->reset();
            return false;
        }
        return true;
    }
    selection->index1 = p.index1;
    selection->index2 = p.index2;
    selection->index3 = p.index3;
    return true;
}

// The first of the fixed outlines of the codes that contains the point,
// written into the selection.
bool hitFixed(FCChartSelRep const* reps, int const* types, int count, int32_t x, int32_t y, FCSelection& out)
{
    for (int i = 0; i < count; ++i) {
        FCElementSelRep const* rep = reps->getFixedRep(types[i]);
        if (rep && rep->hitTest(x, y)) {
            out.type = types[i];
            return true;
        }
    }
    return false;
}

// Tests one entry of the drawing order; a hit is written into out.
bool hitEntry(FCChartSelRep const* reps, int entry, int32_t x, int32_t y, FCSelection& out)
{
    // These arrays tie each layer mark to its fixed outlines. Where outlines overlap, the earlier
    // code wins, so the high-low lines are hit before the boxes. The counts passed below must
    // match the array lengths.
    static int const kChartArea[] = {kFCSelChartArea};
    static int const kPlotArea[] = {kFCSelPlotArea};
    static int const kGrid[] = {kFCSelGridLines, kFCSelGridLines2};
    static int const kStock[] = {kFCSelHighLow, kFCSelRisingBoxes, kFCSelFallingBoxes};
    static int const kAxes[] = {kFCSelPrimaryVAxis, kFCSelPrimaryHAxis, kFCSelSecondaryVAxis, kFCSelSecondaryHAxis};
    static int const kTitle[] = {kFCSelTitle};
    static int const kAxisTitles[] = {kFCSelPrimaryVAxisTitle, kFCSelPrimaryHAxisTitle, kFCSelSecondaryVAxisTitle,
                                      kFCSelSecondaryHAxisTitle};
    static int const kLegend[] = {kFCSelLegend};

    switch (entry) {
    case kFCLayerBackground:
        return hitFixed(reps, kChartArea, 1, x, y, out);
    case kFCLayerPlotArea:
        return hitFixed(reps, kPlotArea, 1, x, y, out);
    case kFCLayerGridLines:
        return hitFixed(reps, kGrid, 2, x, y, out);
    case kFCLayerPlots:
        return hitFixed(reps, kStock, 3, x, y, out);
    case kFCLayerAxes:
        return hitFixed(reps, kAxes, 4, x, y, out);
    case kFCLayerLines:
        // Further elements are tested before the series of the same layer, so an element lying
        // over a series takes the hit.
        for (int k = 0; k < reps->elementReps.count; ++k) {
            if (reps->elementReps.data[k] && reps->elementReps.data[k]->hitTest(x, y)) {
                out.type = kFCSelElement;
                out.index3 = k;
                return true;
            }
        }
        for (int k = 0; k < reps->seriesOrder.count; ++k) {
            int index = reps->seriesOrder.data[k];
            FCSeriesSelRep const* series = seriesAt(reps, index);
            if (series && series->hitPart(out, x, y)) {
                // hitPart is not told which series it belongs to, so the index is filled in here.
                // It is the index into seriesReps, not the position k in the drawing order.
                out.index1 = index;
                return true;
            }
        }
        return false;
    case kFCLayerTitle:
        return hitFixed(reps, kTitle, 1, x, y, out);
    case kFCLayerDataLabels:
        for (int k = 0; k < reps->seriesOrder.count; ++k) {
            int index = reps->seriesOrder.data[k];
            FCSeriesSelRep const* series = seriesAt(reps, index);
            if (series && series->hitLabel(out, x, y)) {
                out.index1 = index;
                return true;
            }
        }
        return false;
    case kFCLayerAxisLabels:
        return hitFixed(reps, kAxisTitles, 4, x, y, out);
    case kFCLayerLegend:
        return hitFixed(reps, kLegend, 1, x, y, out);
    default:
        break;
    }
    // Past the switch the entry is taken as an annotation id; negative values are never looked up.
    if (entry < 0)
        return false;
    FCAnnotSelRep const* annot = reps->findAnnotRep(entry);
    if (!annot || !annot->rep.hitTest(x, y))
        return false;
    // An id that cannot be stored leaves the list empty; selectAt then
    // selects nothing.
    out.type = kFCSelAnnotations;
    out.ids.append(entry);
    return true;
}

} // namespace

FCSelection::FCSelection() : type(kFCSelNothing), index1(-1), index2(-1), index3(-1) {}

FCSelection::~FCSelection() {}

void FCSelection::reset()
{
    type = kFCSelNothing;
    index1 = index2 = index3 = -1;
    ids.clear();
}

FCSelection& FCSelection::operator=(FCSelection const& other)
{
    if (this == &other)
        return *this;
    // Type and indices are copied before storage for the ids is obtained, so after a failed
    // allocation the new type stands beside the old ids. selectAt detects that case by comparing
    // id counts.
    type = other.type;
    index1 = other.index1;
    index2 = other.index2;
    index3 = other.index3;
    int n = other.ids.count;
    if (n <= 0) {
        ids.clear();
        return *this;
    }
    // Reallocates to grow, or to shrink when less than about half is used. With a capacity of 10
    // the limit is 10 - 5 = 5: five ids keep the buffer, four shrink it.
    if (ids.capacity < n || n < ids.capacity - ids.capacity / 2) {
        size_t bytes;
        void* block = nullptr;
        if (zbBlockSize(n, sizeof(int), 0, &bytes))
            block = zbx_realloc_hook(ids.data, bytes);
        if (!block)
            return *this;
        // ids.data changes only once a new block is in hand, so the early return above still
        // leaves the old pointer, count and capacity matching.
        ids.data = static_cast<int*>(block);
        ids.capacity = n;
    }
    memcpy(ids.data, other.ids.data, size_t(n) * sizeof(int));
    ids.count = n;
    return *this;
}

bool FCSelection::equals(FCSelection const& other) const
{
    if (type != other.type)
        return false;
    if (type == kFCSelAnnotations) {
        if (ids.count != other.ids.count)
            return false;
        // Order does not count: {4, 9} equals {9, 4}, so selectAt does not report a mere
        // reordering as a change.
        for (int i = 0; i < ids.count; ++i) {
            if (!contains(other.ids, ids.data[i]))
                return false;
        }
        return true;
    }
    return index1 == other.index1 && index2 == other.index2 && index3 == other.index3;
}

void FCSelection::selectAnnotation(int32_t id)
{
    reset();
    type = kFCSelAnnotations;
    ids.append(id);
}

bool FCSelection::selectSeries(FCChartSelRep const* reps, int32_t series)
{
    reset();
    bool any = false;
    // Finds out only whether the chart has some series outline; the requested index is stored as
    // given, and later lookups through seriesAt turn an index out of range into null. A null reps
    // ends the loop at once and gives false.
    for (int i = 0; reps && i < reps->seriesReps.count && !any; ++i)
        any = reps->seriesReps.data[i] != nullptr;
    if (!any)
        return false;
    type = kFCSelSeries;
    index1 = series;
    return true;
}

void FCSelection::selectElement(int32_t index)
{
    reset();
    type = kFCSelElement;
    index3 = index;
}

void FCSelection::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, static_cast<uint32_t>(type));
    zbWriteLE32(out, static_cast<uint32_t>(index1));
    zbWriteLE32(out, static_cast<uint32_t>(index2));
    zbWriteLE32(out, static_cast<uint32_t>(index3));
    fcWriteIntArray(out, ids);
}

void FCSelection::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    // All five words are read into a local array before a member is touched, so a stream that ends
    // early leaves the selection as it was. The fifth word is the id count and goes straight to
    // fcReadIntArray.
    int32_t words[5] = {0, 0, 0, 0, 0};
    for (int32_t& w : words) {
        if (!zbReadLE32(in, &w))
            return;
    }
    type = words[0];
    index1 = words[1];
    index2 = words[2];
    index3 = words[3];
    fcReadIntArray(in, words[4], ids);
}

int FCSelection::typeRank(int32_t code)
{
    int count = static_cast<int>(sizeof kTypeRanking / sizeof kTypeRanking[0]);
    for (int i = 0; i < count; ++i) {
        if (kTypeRanking[i] == code)
            return i;
    }
    return -1;
}

FCElementSelRep* FCSelection::getRep(FCChartSelRep* reps, FCSelection* selection, ZBTArray<FCElementSelRep*>* list)
{
    if (!reps || !selection)
        return nullptr;
    FCSelection& s = *selection;
    // Looked up once for the four series codes. The other codes normally carry -1 in index1, which
    // gives null here, and they do not use the result.
    FCSeriesSelRep* series = seriesAt(reps, s.index1);
    switch (s.type) {
    case kFCSelLabels:
        if (!series)
            return nullptr;
        if (s.index2 == -1) {
            if (list)
                appendAll(series->labelReps, list);
            return nullptr;
        }
        return entryAt(series->labelReps, s.index2);
    case kFCSelSeries:
        if (!series)
            return nullptr;
        if (s.index2 == -1) {
            // A series with records of its own is returned as one outline; otherwise its value
            // outlines stand in for it through list. With a null list that second case yields
            // nothing.
            if (hasRecords(&series->seriesRep))
                return &series->seriesRep;
            if (list)
                appendAll(series->valueReps, list);
            return nullptr;
        }
        return entryAt(series->valueReps, s.index2);
    case kFCSelErrorBars1:
    case kFCSelErrorBars2:
        // Maps code 21 to errorBarReps[0] and code 22 to errorBarReps[1], so the two codes must
        // stay adjacent.
        return series ? &series->errorBarReps[s.type - kFCSelErrorBars1] : nullptr;
    case kFCSelElement: {
        FCElementSelRep* rep = entryAt(reps->elementReps, s.index3);
        // Here the selection is reset, unlike for a missing series, whose indices are kept.
        // Callers that still need the old selection must copy it first.
        if (!rep)
            s.reset();
        return rep;
    }
    case kFCSelAnnotations:
        for (int i = 0; list && i < s.ids.count; ++i) {
            FCAnnotSelRep* annot = reps->findAnnotRep(s.ids.data[i]);
            if (annot)
                list->append(&annot->rep);
        }
        return nullptr;
    default:
        break;
    }
    FCElementSelRep* fixed = reps->getFixedRep(s.type);
    if (!fixed)
        s.reset();
    return fixed;
}

// Read-only counterpart of getRep: it uses the same index rules but never resets the selection, so
// stepping can call it for each place it tries. Null arguments count as empty.
bool FCSelection::isEmpty(FCChartSelRep const* reps, FCSelection const* selection)
{
    if (!reps || !selection)
        return true;
    FCSelection const& s = *selection;
    FCSeriesSelRep const* series = seriesAt(reps, s.index1);
    switch (s.type) {
    case kFCSelLabels:
        if (!series)
            return true;
        if (s.index2 == -1)
            return allEmpty(series->labelReps);
        return !hasRecords(entryAt(series->labelReps, s.index2));
    case kFCSelSeries:
        if (!series)
            return true;
        // Both the series' own outline and all its value outlines must lack records, since getRep
        // can answer from either.
        if (s.index2 == -1)
            return !hasRecords(&series->seriesRep) && allEmpty(series->valueReps);
        return !hasRecords(entryAt(series->valueReps, s.index2));
    case kFCSelErrorBars1:
    case kFCSelErrorBars2:
        return !series || !hasRecords(&series->errorBarReps[s.type - kFCSelErrorBars1]);
    case kFCSelElement:
        return !hasRecords(entryAt(reps->elementReps, s.index3));
    case kFCSelAnnotations:
        for (int i = 0; i < s.ids.count; ++i) {
            FCAnnotSelRep const* annot = reps->findAnnotRep(s.ids.data[i]);
            if (annot && hasRecords(&annot->rep))
                return false;
        }
        return true;
    default:
        return !hasRecords(reps->getFixedRep(s.type));
    }
}

bool FCSelection::selectNext(FCChartSelRep const* reps, FCSelection* selection)
{
    // The chart area lies on the cycle, so demanding records there guarantees a place to stop at
    // within one lap. The step limit then matters only for cycles longer than kMaxSteps.
    if (!reps || !selection || !hasRecords(reps->getFixedRep(kFCSelChartArea)))
        return false;
    Place p = placeOf(reps, *selection);
    for (int step = 0; step < kMaxSteps; ++step) {
        // Advancing comes before the test, so the current element is not simply found again. It is
        // reached only after a full lap, when nothing else has records.
        p = advance(reps, p);
        if (!placeIsEmpty(reps, p))
            return selectPlace(reps, p, selection);
    }
    selection->reset();
    return false;
}

bool FCSelection::selectPrevious(FCChartSelRep const* reps, FCSelection* selection)
{
    if (!reps || !selection || !hasRecords(reps->getFixedRep(kFCSelChartArea)))
        return false;
    if (selection->type == kFCSelNothing) {
        selection->reset();
        selection->type = kFCSelChartArea;
        return true;
    }
    // Step forward over the elements with records until the current
    // selection comes round again; the element met just before it is the
    // previous one (the current one itself when it is the only one).
    Place p = placeOf(reps, *selection);
    Place before = p;
    // Example with records on the chart area (1), the legend (3) and the title (8), and the legend
    // selected: the walk meets 8, then 1, then 3 again, and selects 1, the last one met before 3.
    for (int step = 0; step < kMaxSteps; ++step) {
        p = advance(reps, p);
        // Empty places do not replace before, so the result has records whenever the walk has met
        // such a place. A current selection without records is passed over here too and is
        // therefore never recognised.
        if (placeIsEmpty(reps, p))
            continue;
        if (isAt(reps, p, *selection))
            return selectPlace(reps, before, selection);
        before = p;
    }
    selection->reset();
    return false;
}

bool FCSelection::selectAt(FCChartSelRep const* reps, FCAnnotsList const* list, FCSelection* selection, int32_t x,
                           int32_t y, bool keepValue, bool toggle)
{
    if (!selection)
        return false;
    FCSelection hit;
    bool found = false;
    // Later entries in the order are drawn on top, so the search runs from the end and stops at
    // the first hit. A null list or reps starts it at -1, which means nothing is hit.
    for (int i = list && reps ? list->order.count - 1 : -1; i >= 0 && !found; --i) {
        // Starts each entry with a clean hit, so nothing written while testing one entry carries
        // over to the next.
        hit.reset();
        found = hitEntry(reps, list->order.data[i], x, y, hit);
    }
    if (!found)
        hit.reset();

    // For example a hit on value 5 of series 2 becomes index1 = 2, index2 = -1, the whole series.
    if (found && !keepValue && (hit.type == kFCSelLabels || hit.type == kFCSelSeries))
        hit.index2 = -1;

    if (found && hit.type == kFCSelAnnotations) {
        // An id that could not be stored selects nothing.
        if (hit.ids.count != 1) {
            hit.reset();
        } else {
            int id = hit.ids.data[0];
            bool held = contains(selection->ids, id);
            // A plain click on an annotation already held goes through here with the ids
            // unchanged, so a group stays selected. A plain click on one not held skips this block
            // and leaves hit with that single id.
            if (toggle || held) {
                FCSelection next;
                next = *selection;
                // next started empty, so a copy that failed for lack of memory shows as a smaller
                // count. Without this check the toggle would go on with an incomplete list.
                bool stored = next.ids.count == selection->ids.count;
                next.type = kFCSelAnnotations;
                // The current selection may be a series or an element whose indices came along
                // with the copy; annotation selections carry -1 in all three.
                next.index1 = next.index2 = next.index3 = -1;
                if (toggle && held)
                    next.ids.remove(id);
                else if (toggle)
                    stored = stored && next.ids.append(id);
                if (!stored)
                    next.reset();
                hit.takeFrom(next);
            }
        }
    }

    // Must be computed before the move, because takeFrom replaces the old selection and leaves hit
    // reset.
    bool changed = !hit.equals(*selection);
    selection->takeFrom(hit);
    return changed;
}

// Moves the id buffer instead of copying it, so it needs no memory and cannot fail. This is why
// selectAt prepares its result in a local selection and hands it over last.
void FCSelection::takeFrom(FCSelection& other)
{
    if (this == &other)
        return;
    // Releases the ids held so far before their pointer is overwritten. The self test above is
    // needed because this reset would otherwise destroy the ids about to be taken.
    reset();
    type = other.type;
    index1 = other.index1;
    index2 = other.index2;
    index3 = other.index3;
    ids.data = other.ids.data;
    ids.count = other.ids.count;
    ids.capacity = other.ids.capacity;
    // Detaches the buffer before other is reset; otherwise that reset would free the ids now owned
    // here.
    other.ids.data = nullptr;
    other.ids.count = other.ids.capacity = 0;
    other.reset();
}
