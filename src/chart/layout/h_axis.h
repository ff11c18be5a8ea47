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

    explicit FCHAxis(bool primary_);
    ~FCHAxis() override;

    // Automatic rotation, staggering and font fitting, then
    // measureLabelBoxes. Category labels that come out crowded, smaller
    // than the least readable size, or reaching further than labelRoom,
    // roomBefore or roomAfter give way instead (giveWay).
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
    // (start, position).
    FGPoint getAxisOrigin() const override;
    // end - start + 1.
    int32_t getAxisLength() const override;
    // From getCrossPosition to outer's bottom (labels below) or top (labels
    // above, farSide).
    int64_t lineRoom(FCAxis* crossing, FGRect const& outer) const override;
    // p - line below the line, line - p above it (farSide).
    int64_t pastLine(FCAxis* crossing, int64_t p) const override;
    // The largest box height and the gap; two rows and 40 twips between
    // them when staggered.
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
    // Lays the category labels out to give way to the plot: flat in one
    // row at the style's size (made smaller only to fit labelRoom) or
    // upright (with automatic rotation; the font made smaller to fit
    // between the ticks, not below the least size), whichever shows more of
    // the longest label; only every k-th label where the labels would meet
    // otherwise; each text cut to fit its room with an ellipsis.
    void giveWay();
};

#endif
