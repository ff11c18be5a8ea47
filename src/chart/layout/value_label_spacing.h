// FCLabelSpacing: the value labels of one build of a plot area, set apart.
//
// Every plot lists the value labels it makes, the holders of the markers it
// draws and the chart-event buttons that show a label again while the pointer is over a
// value. Once every plot is built, the plot area calls setApart: a label
// whose box meets another label's box, or a marker of another series, or
// that stands outside the plot, moves along its value axis by the least
// distance that clears it, inside the plot, keeping clear of its own
// marker or column, in the order of its category's values and beside its
// value (fcPlaceValueLabels, value_label_places.h, works out where). A
// label for which no such place is left is hidden. Labels that meet
// nothing stay where their plot put them. The buttons' copies of a moved
// label move with it, and so does its selection outline; a hidden label
// loses its outline and its copies, so that no output shows it.
//
// One mechanism for every plot kind with value labels along a value axis
// (columns, bars, lines, areas, XY points and bubbles), so that the scene
// every output reads holds no label under another.
#ifndef KLV_CHART_LAYOUT_VALUE_LABEL_SPACING_H
#define KLV_CHART_LAYOUT_VALUE_LABEL_SPACING_H

#include <cstdint>

#include "base/tarray.h"
#include "scene/geometry.h"

class FCSeriesSelRep;
class FGNode;

class FCLabelSpacing {
public:
    // A value label as its plot made it.
    struct Label {
        FGNode* node;        // the label node; owned by its plot
        FGRect box;          // the label's rectangle in its own coordinates (its backing), twips
        FGRect own;          // on the page, what the label must not come to cover: its value's marker
                             //   or point, its column or bar; none when xmin > xmax
        int32_t value;       // on the page, where its value stands along the value axis (the column's
                             //   end, the point), twips
        bool body;           // own is the value's column or bar: the label stays on its side of it
        int32_t series;      // the series' index in the chart data
        int32_t category;    // the index of its value's category; -1 for a kind without categories
        bool across;         // the value axis runs across the page (bars): the label moves along x
        FCSeriesSelRep* rep; // the series' selection outlines, which hold the label's, or null
        int32_t index;       // the value's index in its series (its outline's entry)
    };
    // The markers of one series.
    struct Marks {
        FGNode* holder; // the node whose children are the markers; owned by its plot
        int32_t series; // the series' index in the chart data
    };

    ZBTArray<Label> labels;   // in the order the plots made them
    ZBTArray<Marks> marks;    // every series' markers
    ZBTArray<FGNode*> buttons; // nodes whose buttons show labels' parts; owned by their plots

    FCLabelSpacing() = default;
    FCLabelSpacing(FCLabelSpacing const&) = delete;
    FCLabelSpacing& operator=(FCLabelSpacing const&) = delete;

    // Forgets everything listed.
    void clear();
    // Lists a label, a series' markers, a button node; false (addLabel:
    // -1) when it cannot be stored, the label then left where it is.
    // addLabel returns the label's entry in labels.
    int addLabel(Label const& label);
    bool addMarks(Marks const& series);
    bool addButton(FGNode* node);

    // Sets the listed labels apart inside plot (the inner plot rectangle,
    // twips, inclusive) as they stand at time t (seconds: the end of the
    // scene, when every animation has come to rest), moves the buttons'
    // copies and the outlines of those that move, takes the outlines and
    // the buttons' copies of those hidden away, and forgets everything
    // listed.
    void setApart(FGRect const& plot, float t);
};

#endif
