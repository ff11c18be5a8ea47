// FCVAxis: the vertical axis. Besides the shared base it fits its label
// font to the room between two ticks, reports the margins it needs beside
// the plot rectangle, places itself at the crossing value of the horizontal
// axis it is laid out against and places its labels left or right of
// itself or of the plot rectangle. The plot rectangle is the plot area's
// inner rectangle at the time of each call.
#ifndef KLV_CHART_LAYOUT_V_AXIS_H
#define KLV_CHART_LAYOUT_V_AXIS_H

#include <cstdint>

#include "chart/layout/axis.h"

class FCHAxis;

class FCVAxis : public FCAxis {
public:
    int32_t position;     // x of the axis line, twips; 0
    int32_t start;        // top of the axis: the plot rectangle's top; 0
    int32_t end;          // bottom: the plot rectangle's bottom; 0
    int32_t marginLeft;   // room needed left of the plot rectangle for ticks and labels; 0
    int32_t marginRight;  // room needed right of it; 0
    int32_t marginTop;    // room needed above for labels overhanging the axis' top end; 0
    int32_t marginBottom; // the same below; 0

    explicit FCVAxis(bool primary_);
    ~FCVAxis() override;

    // Label font fitting (the font shrinks to the room between ticks), then
    // measureLabelBoxes. With automaticAngle the angle becomes 0: vertical
    // axes are not rotated automatically.
    // Category labels that come out crowded, smaller than the least
    // readable size or wider than labelRoom allows give way instead: not
    // below the least size (level names wider than the band at the largest
    // size down to it that holds them whole, else at it), every k-th shown
    // where they would meet, each cut to fit with an ellipsis.
    void fitLabels() override;
    // The four margins for the plot rectangle rect against the crossing
    // axis.
    void computeMargins(FGRect const& rect, FCHAxis* crossing);
    // start, end and position against the crossing axis.
    void placeAxis(FCHAxis* crossing);
    // The x that placeAxis gives, without storing it.
    int32_t getCrossPosition(FCHAxis* crossing) const;

    void placeLabels(FCAxis* crossing) override;
    // The rectangle placeLabels gives label i (which must exist), the axis
    // standing from y first (its top) to y last with its line at x line,
    // against crossing in the plot rectangle of now; twips, inclusive.
    FGRect labelRect(int i, FCAxis* crossing, int64_t first, int64_t last, int64_t line) const override;
    // (position, start).
    FGPoint getAxisOrigin() const override;
    // end - start + 1.
    int32_t getAxisLength() const override;
    // From getCrossPosition to outer's left (labels left) or right edge
    // (labels right, farSide).
    int64_t lineRoom(FCAxis* crossing, FGRect const& outer) const override;
    // line - p left of the line, p - line right of it (farSide).
    int64_t pastLine(FCAxis* crossing, int64_t p) const override;
    // The largest box width and the gap.
    int64_t labelDepth() const override;

protected:
    bool labelsMeet() const override;

private:
    // The fitting as the style asks for it (fitLabels without giving way).
    void fitAsStyled();
    // Lays the category labels out to give way to the plot (fitLabels).
    void giveWay();
};

#endif
