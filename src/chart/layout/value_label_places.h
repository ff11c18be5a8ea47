// fcPlaceValueLabels: where value labels go so that none stands on another,
// worked on their boxes alone (FCLabelSpacing reads the boxes from the
// scene and moves the nodes). A label moves along its value axis only;
// one that meets no other label and no other series' marker stays.
#ifndef KLV_CHART_LAYOUT_VALUE_LABEL_PLACES_H
#define KLV_CHART_LAYOUT_VALUE_LABEL_PLACES_H

#include <cstdint>

#include "base/tarray.h"
#include "scene/geometry.h"

// A value label on the page, twips.
struct FCLabelBox {
    FGRect page;    // where it stands: its backing and whatever it draws
    FGRect own;     // what it must not come to cover: its value's marker or point, its column or bar; none
                    //   when xmin > xmax
    bool body;      // own is the value's column or bar: the label stays on the side of it where it stood
                    //   (past a marker it may go, to the other side of its value)
    int32_t series; // the series' index in the chart data
    bool across;    // it moves along x (the value axis of bars), else along y
};

// A marker on the page: labels of other series keep clear of it.
struct FCMarkBox {
    FGRect box;     // twips
    int32_t series; // the series' index in the chart data
};

// Places the labels inside plot (twips, inclusive): shift receives per
// label its move along its axis (twips), hidden per label 1 where no place
// is left for it. A label that meets no other label and no marker of
// another series does not move. The others move by the least distance that
// clears them, inside the plot or no farther out than they stood, never
// onto their own marker or column nor past their column, keeping where
// they can the order of the
// values and no other series' value between a label and its own. False,
// with nothing moved, when memory or the run's budget runs out.
bool fcPlaceValueLabels(ZBTArray<FCLabelBox> const& labels, ZBTArray<FCMarkBox> const& marks, FGRect const& plot,
                        ZBTArray<int64_t>* shift, ZBTArray<char>* hidden);

#endif
