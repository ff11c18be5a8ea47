// fcPlaceValueLabels: where value labels go so that none stands on another,
// worked on their boxes alone (FCLabelSpacing reads the boxes from the
// scene and moves the nodes). A label moves along its value axis, and
// across it only to come inside the plot; one that meets nothing and
// stands inside the plot stays.
#ifndef KLV_CHART_LAYOUT_VALUE_LABEL_PLACES_H
#define KLV_CHART_LAYOUT_VALUE_LABEL_PLACES_H

#include <cstdint>

#include "base/tarray.h"
#include "scene/geometry.h"

// A value label on the page, twips.
struct FCLabelBox {
    FGRect page;      // where it stands: its backing and whatever it draws
    FGRect own;       // what it must not come to cover: its value's marker or point, its column or bar; none
                      //   when xmin > xmax
    int32_t value;    // where its value stands along the axis: the column's or bar's end, the point
    bool body;        // own is the value's column or bar: the label stays on the side of it where it stood
                      //   (past a marker it may go, to the other side of its value)
    int32_t series;   // the series' index in the chart data
    int32_t category; // the index of its value's category; -1 for a kind without categories, whose labels
                      //   standing across from each other count as one category
    bool across;      // it moves along x (the value axis of bars), else along y
};

// A marker on the page: labels of other series keep clear of it.
struct FCMarkBox {
    FGRect box;     // twips
    int32_t series; // the series' index in the chart data
};

// Where a label goes.
struct FCLabelMove {
    int64_t along;  // its move along its axis, twips
    int64_t across; // its move across its axis, into the plot, twips
    bool hidden;    // no place is left for it: it is left out
};

// Places the labels inside plot (twips, inclusive): moves receives per
// label its move. A label that stands inside the plot and meets no other
// label, no marker of another series and no label of its category out of
// the order of their values, nearer to its category's values than to any
// other category's, does not move. The others move by the least distance
// that clears them, keeping clear of their own marker and on their side of
// their column, in the order of their category's values, nearer to their
// category's values than to another's, and along their axis no farther
// from their value than their gap (as far as their plot put them, or their
// marker's length) plus the labels shown between them and it; a label with
// no such place inside the plot is hidden, as is a label that cannot come
// inside the plot across by half its width (and a pixel). False, with
// nothing moved, when memory or the run's budget runs out.
bool fcPlaceValueLabels(ZBTArray<FCLabelBox> const& labels, ZBTArray<FCMarkBox> const& marks, FGRect const& plot,
                        ZBTArray<FCLabelMove>* moves);

#endif
