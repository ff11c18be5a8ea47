// FCSelection: what is selected on a chart: nothing, one fixed chart
// element, a series or one of its values or labels, a series' error bars, a
// further element outline, or a set of annotations. A small value record
// with a copy, a comparison and a stored form; the operations that resolve
// it to outlines, step through the selectable elements and find the element
// under a point read the chart's outlines (chart_sel_rep.h).
//
// Stored form (no version word), every integer a little-endian word:
//   type, index1, index2, index3, n, then n annotation ids.
#ifndef KLV_CHART_ANNOTATIONS_SELECTION_SELECTION_H
#define KLV_CHART_ANNOTATIONS_SELECTION_SELECTION_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"

class FCAnnotsList;
class FCChartSelRep;
class FCElementSelRep;
class ZBInStreamBase;
class ZBOutStreamBase;

// Element type codes.
enum FCSelType : int32_t {
    kFCSelNothing = 0,
    kFCSelChartArea = 1,
    kFCSelPlotArea = 2,
    kFCSelLegend = 3,
    kFCSelPrimaryVAxis = 4,
    kFCSelPrimaryHAxis = 5,
    kFCSelSecondaryVAxis = 6,
    kFCSelSecondaryHAxis = 7,
    kFCSelTitle = 8,
    kFCSelPrimaryVAxisTitle = 9,
    kFCSelPrimaryHAxisTitle = 10,
    kFCSelSecondaryVAxisTitle = 11,
    kFCSelSecondaryHAxisTitle = 12,
    kFCSelGridLines = 13,       // the lines at the axis ticks
    kFCSelGridLines2 = 14,      // the second line set
    kFCSelLabels = 15,          // value labels of series index1: label index2, or all for -1
    kFCSelSeries = 16,          // series index1: value index2, or the whole series for -1
    kFCSelElement = 17,         // further element outline index3
    kFCSelHighLow = 18,         // high-low lines of the stock plot
    kFCSelRisingBoxes = 19,     // open-close boxes of rising stock values
    kFCSelFallingBoxes = 20,    // open-close boxes of falling stock values
    kFCSelErrorBars1 = 21,      // first error bars of series index1
    kFCSelErrorBars2 = 22,      // second error bars of series index1
    kFCSelAnnotations = 23,     // the annotations whose ids are listed
};

class FCSelection {
public:
    int32_t type;      // element type code; kFCSelNothing
    int32_t index1;    // series index for codes 15, 16, 21, 22; else -1
    int32_t index2;    // value index for codes 15 and 16 (-1: all); else -1
    int32_t index3;    // further element outline for code 17; else -1
    ZBTArray<int> ids; // annotation ids for code 23; else empty

    // Nothing selected: type 0, indices -1, no ids.
    FCSelection();
    // Frees the ids.
    ~FCSelection();

    FCSelection(FCSelection const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Back to the constructed state (the ids freed).
    void reset();
    // Copies the type, the indices and the ids. The id buffer is
    // reallocated to exactly n ids when its capacity is below n or n is
    // below capacity − capacity / 2, and freed for n of 0; when that fails
    // the ids stay as they were.
    FCSelection& operator=(FCSelection const& other);
    // Same type; for code 23 id lists of one length whose ids all occur in
    // the other; for any other code equal indices.
    bool equals(FCSelection const& other) const;
    // Code 23 with that one id.
    void selectAnnotation(int32_t id);
    // Code 16 with the whole series (value index -1); false, with the
    // selection reset, when the chart has no series outline.
    bool selectSeries(FCChartSelRep const* reps, int32_t series);
    // Code 17 with the further element outline index.
    void selectElement(int32_t index);

    // The stored form.
    void write(ZBOutStreamBase& out) const;
    // Reads the stored form; nothing from a stream in error. An id count of
    // 0 or less empties the ids, one larger than the bytes left can hold
    // sets kZBOSMalformed before anything is allocated; when memory runs out
    // the ids end empty. Stops at the first stream error.
    void read(ZBInStreamBase& in);

    // The position of the code in the ranking 0, 1, 2, 14, 13, 16, 15, 22,
    // 21, 20, 19, 18, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3; -1 for 17, 23 and
    // codes not in it.
    static int typeRank(int32_t type);

    // The outline of the selection, owned by reps, or null. Selections of
    // several outlines (all labels, a series without its own records, the
    // annotations) append their outlines to list and give null. A
    // selection that names nothing existing is reset (codes 0, 17 out of
    // range, unknown codes).
    static FCElementSelRep* getRep(FCChartSelRep* reps, FCSelection* selection, ZBTArray<FCElementSelRep*>* list);
    // True when the selected thing has no outline records.
    static bool isEmpty(FCChartSelRep const* reps, FCSelection const* selection);
    // Moves to the next element with outline records, around the cycle:
    // codes 1 to 14; for each series its labels (all, then each), the
    // series (whole, then each value) and its two error bars; codes 18 to
    // 20; the further elements; each annotation outline in order of
    // creation; then code 1 again. From nothing it starts at code 1. False,
    // with nothing changed, when the chart area's outline has no records;
    // false with the selection reset after 100001 steps without an
    // element. A selection of several annotations moves on from the first
    // listed one.
    static bool selectNext(FCChartSelRep const* reps, FCSelection* selection);
    // Moves to the element before the current one on the same cycle; from
    // nothing to code 1. False, with nothing changed, when the chart area's
    // outline has no records; false with the selection reset when the walk
    // does not return to the current selection within 100001 steps.
    static bool selectPrevious(FCChartSelRep const* reps, FCSelection* selection);
    // Selects the element under (x, y), visiting the annotation list's
    // drawing order from the front: each layer mark tests its chart
    // elements, each id its annotation's outline. Without keepValue a hit
    // on a value or label selects the whole series or all labels. A hit
    // annotation with toggle is added to or removed from the selected ids;
    // without toggle a selection that holds it stays, otherwise it is
    // selected alone. Nothing hit selects nothing; so does a hit whose id
    // list cannot be stored. True when the selection changed.
    static bool selectAt(FCChartSelRep const* reps, FCAnnotsList const* list, FCSelection* selection, int32_t x,
                         int32_t y, bool keepValue, bool toggle);

private:
    // Takes the other's fields and id storage; the other ends reset.
    void takeFrom(FCSelection& other);
};

#endif
