// FCHAxis: the horizontal axis. It mirrors the vertical axis and adds what
// long horizontal labels need: automatic rotation, two staggered label rows
// and font shrinking. It reports its margins above and below the plot
// rectangle, places itself at the crossing value of the vertical axis it is
// laid out against and places its labels above or below itself or the plot
// rectangle. The plot rectangle is the plot area's inner rectangle at the
// time of each call.
#ifndef KLV_CHART_LAYOUT_H_AXIS_H
#define KLV_CHART_LAYOUT_H_AXIS_H

#include <cstdint>

#include "chart/layout/axis.h"

class FCVAxis;

class FCHAxis : public FCAxis {
public:
    int32_t position;     // y of the axis line, twips; 0
    int32_t start;        // left end of the axis: the plot rectangle's left; 0
    int32_t end;          // right end: the plot rectangle's right; 0
    int32_t marginTop;    // room needed above the plot rectangle for ticks and labels; 0
    int32_t marginBottom; // room needed below it; 0
    int32_t marginLeft;   // room needed left for labels overhanging the axis' left end; 0
    int32_t marginRight;  // the same on the right; 0
    bool stagger;         // labels alternate between two rows (odd labels in the outer row); false
    int32_t clearance;    // how much further out than the gap the labels stand so that none meets a
                          //   label of the vertical axes, twips; set by fitLabels; 0

    explicit FCHAxis(bool primary_);
    ~FCHAxis() override;

    // Automatic rotation, staggering and font fitting, then
    // measureLabelBoxes. Category labels that come out crowded, smaller
    // than the least readable size, or reaching further than labelRoom,
    // roomBefore or roomAfter give way instead (giveWay). Sets clearance.
    void fitLabels() override;
    // The four margins for the plot rectangle rect against the crossing
    // axis.
    void computeMargins(FGRect const& rect, FCVAxis* crossing);
    // start, end and position against the crossing axis.
    void placeAxis(FCVAxis* crossing);
    // The y that placeAxis gives, without storing it: the baseline of
    // columns.
    int32_t getCrossPosition(FCVAxis* crossing) const;

    void placeLabels(FCAxis* crossing) override;
    // The rectangle placeLabels gives label i (which must exist), the axis
    // standing from x first to x last with its line at y line, against
    // crossing in the plot rectangle of now; twips, inclusive.
    FGRect labelRect(int i, FCAxis* crossing, int64_t first, int64_t last, int64_t line) const override;
    // (start, position).
    FGPoint getAxisOrigin() const override;
    // end - start + 1.
    int32_t getAxisLength() const override;
    // From getCrossPosition to outer's bottom (labels below) or top (labels
    // above, farSide).
    int64_t lineRoom(FCAxis* crossing, FGRect const& outer) const override;
    // p - line below the line, line - p above it (farSide).
    int64_t pastLine(FCAxis* crossing, int64_t p) const override;
    // The largest box height, the gap and the clearance; two rows and 40
    // twips between them when staggered.
    int64_t labelDepth() const override;

protected:
    bool labelsMeet() const override;

private:
    // The fitting as the style asks for it (fitLabels without giving way).
    void fitAsStyled();
    // How far the end labels reach past the left and the right end of the
    // axis in rect (the overhang margins); 0 for none.
    void endOverhangs(FGRect const& rect, int64_t* before, int64_t* after) const;
    // The distance of the first and the last shown label's centre from
    // the axis' left and right ends in rect (s0 and t0 of the overhang).
    void endDistances(FGRect const& rect, int64_t* first, int64_t* last) const;
    // Lays the category labels out to give way to the plot. Every name
    // whole where a way the style allows shows them so: in one row, in two
    // (where the style staggers), slanted at the least angle that clears
    // their neighbours, the plot's ends and the vertical axes' labels, or
    // upright (the automatic angle tries them in this order), at the
    // style's size, else at the largest smaller size not below the least;
    // each way judged in the plot it leaves. Every k-th shown only where
    // in no way even at the least size the names can be told apart.
    // Otherwise each name is cut with an ellipsis at the least size, in
    // the way that shows the most of the longest.
    void giveWay();
    // Every how many of the names one is shown so that the shown ones keep
    // apart at fontSize, twips, in some way the style allows (own: its
    // angle where it is not automatic): 1 where every name does, level in
    // one row or two, slanted or upright. Measures the labels at fontSize.
    int64_t thinningAt(int32_t fontSize, int32_t own);
    // Lays the shown labels out whole, level in one row or two (twoRows),
    // or turned at the least angle from from to to that holds them, and
    // tells whether one did: the labels apart (namesApart) and within the
    // room (fitsRoom). Nothing is tried where from > to. The angle is
    // searched as the labels' shapes have it: the least at which they keep
    // apart within the ends by halving, then upwards while only the band
    // fails and the rows do not grow past it.
    bool layWhole(bool twoRows, int32_t from, int32_t to);
    // Whether the shown labels as measured keep apart: those of a row level
    // a space apart (two rows: a font size), slanted 1.11 times their
    // height across, upright their height and 80 twips.
    bool namesApart() const;
    // The cut of giveWay, into a band of the given depth, at the least
    // size: level, slanted or upright, whichever leaves out the fewest and
    // shows the most of the longest name (the style's own angle where it
    // sets one).
    void cutNames(int64_t band);
    // Where label i stands along the axis from x first to x last: its
    // tick, or the middle between two ticks, twips (a slanted label's box
    // moves aside from it).
    int64_t labelCentre(int i, int64_t first, int64_t last) const;
    // labelRect with the labels standing out further than the gap from
    // the line or the plot's edge (away from the plot); above receives
    // whether they stand above it (may be null).
    FGRect labelRectOut(int i, FCAxis* crossing, int64_t first, int64_t last, int64_t line, int64_t out,
                        bool* above) const;
    // Whether the labels as measured reach no further past the axis' ends
    // than roomBefore and roomAfter.
    bool endsWithin() const;
    // How far the rows of labels as measured reach across the axis: the
    // largest box height, or two of them and 40 twips when staggered.
    int64_t rowsDepth() const;
    // Whether the labels as measured stand within the room: their ends
    // within roomBefore and roomAfter, their rows and clearance within
    // labelBand. Sets clearance.
    bool fitsRoom();
    // How much further out the labels as measured must stand so that no
    // label meets a label of a used vertical axis (as that axis measured
    // them), both placed in the plot rectangle of now, twips; 0 when none
    // would.
    int64_t crossingClearance() const;
};

#endif
