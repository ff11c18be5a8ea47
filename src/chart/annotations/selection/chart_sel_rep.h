// The containers of selection outlines: the outlines of one data series
// (FCSeriesSelRep), of one annotation (FCAnnotSelRep) and of the whole chart
// (FCChartSelRep), which the chart area owns while selection outlines are
// wanted for its build. Elements add their outlines during layout and build
// and add nothing when the chart area keeps no container.
//
// The seventeen fixed element outlines of a chart, by position, with the
// element type code of FCSelection (selection.h):
//
//   0  1 chart area             9 10 title of the primary horizontal axis
//   1  2 plot area             10 11 title of the secondary vertical axis
//   2  3 legend                11 12 title of the secondary horizontal axis
//   3  4 primary vertical axis 12 13 grid lines at the axis ticks
//   4  5 primary horizontal    13 14 second grid line set
//   5  6 secondary vertical    14 18 high-low lines of the stock plot
//   6  7 secondary horizontal  15 19 open-close boxes, open below close
//   7  8 chart title           16 20 the other open-close boxes
//   8  9 title of the primary vertical axis
#ifndef KLV_CHART_ANNOTATIONS_SELECTION_CHART_SEL_REP_H
#define KLV_CHART_ANNOTATIONS_SELECTION_CHART_SEL_REP_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/annotations/selection/element_sel_rep.h"

class FCSelection;

// The element type code of an axis and of an axis title.
inline int fcAxisSelType(bool primary, bool horizontal)
{
    return 4 + (primary ? 0 : 2) + (horizontal ? 1 : 0);
}
inline int fcAxisTitleSelType(bool primary, bool horizontal)
{
    return 9 + (primary ? 0 : 2) + (horizontal ? 1 : 0);
}

// The outlines of one data series.
class FCSeriesSelRep {
public:
    FCElementSelRep seriesRep;              // the series as a whole
    ZBTArray<FCElementSelRep*> valueReps;   // one per value, by value index; owned; entries may be null
    ZBTArray<FCElementSelRep*> labelReps;   // one per value label, by value index; owned; entries may be null
    FCElementSelRep errorBarReps[2];        // the series' two error-bar sets

    // Empty outlines and arrays.
    FCSeriesSelRep();
    // clear.
    ~FCSeriesSelRep();

    FCSeriesSelRep(FCSeriesSelRep const&) = delete;
    FCSeriesSelRep& operator=(FCSeriesSelRep const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Entry i of the value (label) outlines, made when it is missing; the
    // array is extended with null entries up to i. Owned by this series;
    // null for a negative i or when memory runs out.
    FCElementSelRep* getValueRep(int i);
    FCElementSelRep* getLabelRep(int i);
    // Clears the series and error-bar outlines, deletes every value and
    // label outline and frees both arrays.
    void clear();
    // Labels in index order, the two error-bar outlines, the series
    // outline, then the values in index order: true at the first hit.
    bool hitTest(int32_t x, int32_t y) const;
    // The labels in index order; on a hit writes type 15 and the value
    // index into the selection and returns true.
    bool hitLabel(FCSelection& selection, int32_t x, int32_t y) const;
    // The first error bars (type 21), the second (22), the series outline
    // (16) with value index -1, then the values (16 with the value index);
    // on a hit writes the type and the value index into the selection.
    bool hitPart(FCSelection& selection, int32_t x, int32_t y) const;
};

// The outline of one annotation.
class FCAnnotSelRep {
public:
    FCElementSelRep rep; // the outline; rep.ownerId holds id
    int32_t id;          // the annotation id

    // Id 0, an empty outline.
    FCAnnotSelRep();
    ~FCAnnotSelRep();

    FCAnnotSelRep(FCAnnotSelRep const&) = delete;
    FCAnnotSelRep& operator=(FCAnnotSelRep const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Sets id and rep.ownerId.
    void setId(int32_t newId);
    // Clears rep and restores rep.ownerId from id.
    void clear();
};

// The selection outlines of one chart build.
class FCChartSelRep {
public:
    static constexpr int kFixedCount = 17;

    FCElementSelRep fixedReps[kFixedCount];   // one per fixed element (see above)
    ZBTArray<FCSeriesSelRep*> seriesReps;     // by series index; owned; entries may be null
    ZBTArray<int> seriesOrder;                // series indices, the top-most drawn series first; filled by the plot area
    ZBTArray<FCElementSelRep*> elementReps;   // further element outlines by index (line and XY plots); owned; entries may be null
    ZBTArray<FCAnnotSelRep*> annotReps;       // annotation outlines in order of first request; owned

    // Seventeen cleared fixed outlines, empty arrays.
    FCChartSelRep();
    // clear.
    ~FCChartSelRep();

    FCChartSelRep(FCChartSelRep const&) = delete;
    FCChartSelRep& operator=(FCChartSelRep const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Clears the fixed outlines; deletes every series, further element and
    // annotation outline and frees the four arrays.
    void clear();
    // Entry i, made when missing (see FCSeriesSelRep::getValueRep).
    FCSeriesSelRep* getSeriesRep(int i);
    FCElementSelRep* getElementRep(int i);
    // The annotation outline of id, emptied (records freed, new state,
    // rep.ownerId = id) so that the annotation redraws it; appended when
    // none has the id. Null when memory runs out.
    FCAnnotSelRep* getAnnotRep(int32_t id);
    // The annotation outline of id unchanged, or null.
    FCAnnotSelRep* findAnnotRep(int32_t id) const;
    // The fixed outline of the element type code; null for codes that have
    // none (0, 15, 16, 17, 21, 22, 23 and any other).
    FCElementSelRep* getFixedRep(int type);
    FCElementSelRep const* getFixedRep(int type) const;
};

#endif
