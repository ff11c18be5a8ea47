// FCAnnotConnect: the look of a connector (a thick line between two points
// that may bend at right angles and end in an arrow head at either end) and
// the building of its outline. The line is not stroked: its whole outline,
// ends included, is one closed path of straight edges and half circles
// filled with the line colour. It is a part of the connector annotations
// (annot_connector.h) and of the callout boxes, whose arrow runs from the
// box to a tip.
//
// Routings, from F to T (always straight when F and T share an x or a y):
//   1 straight
//   2 F, (m, F.y), (m, T.y), T with m = (F.x + T.x) / 2
//   3 F, (F.x, m), (T.x, m), T with m = (F.y + T.y) / 2
//   4 F, (T.x, F.y), T
//   5 F, (F.x, T.y), T
//   other: nothing drawn or outlined
// End kinds: 0 flat, 1 semicircle, 2 triangular head, 3 swept-back head,
// 4 open head (two strokes with round tips); other: nothing at that end.
// The size indices pick from three entries each: head length factors
// {2, 3, 5}, head width factors {1, 2, 5} (kinds 2, 3), percentages
// {150, 200, 300} (kind 4). An index below 0 picks entry 0, above 2
// entry 2; the stored value is kept.
//
// The FCAnnotConnect record (little-endian, version 2):
//
//   version                              4   2
//   routing                              4
//   startHead, startLength, startWidth  12
//   endHead, endLength, endWidth        12
//   line                                     FCLineStyle record
//
// A version 1 record has no routing word (routing keeps its value).
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_CONNECT_H
#define KLV_CHART_ANNOTATIONS_ANNOT_CONNECT_H

#include <cstddef>
#include <cstdint>

#include "base/zbx.h"
#include "chart/styles/line_style.h"
#include "scene/geometry.h"

class FCChartArea;
class FCColorXForm;
class FCElementSelRep;
class FGLib;
class FGNode;
class FGScene;
class FGShape;
class ZBInStreamBase;
class ZBOutStreamBase;

// End kinds.
constexpr int32_t kFCEndFlat = 0;
constexpr int32_t kFCEndRound = 1;
constexpr int32_t kFCEndTriangle = 2;
constexpr int32_t kFCEndSweptBack = 3;
constexpr int32_t kFCEndOpen = 4;

class FCAnnotConnect {
public:
    FCLineStyle line;     // colour and width (twips) of the line; on, opaque black, 20
    int32_t routing;      // path between the two points (see above); 2
    int32_t startHead;    // end kind at the start point; 0
    int32_t startWidth;   // width index of the start end; 1
    int32_t startLength;  // length index of the start end; 1
    int32_t endHead;      // end kind at the end point; 2
    int32_t endWidth;     // width index of the end end; 1
    int32_t endLength;    // length index of the end end; 1

    FCAnnotConnect();
    virtual ~FCAnnotConnect();

    FCAnnotConnect(FCAnnotConnect const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The line style and the seven integers.
    FCAnnotConnect& operator=(FCAnnotConnect const& other);
    // The line's movie line and solid fill of its colour, when it is on.
    void prepare(FGLib* lib);
    // The transform's line operation on line.
    void applyColorXForm(FCColorXForm& xform);
    // The line width (FCLineStyle::scale).
    void scale(float f);
    void write(ZBOutStreamBase& out) const;
    // Versions 1 and 2; any other sets kZBOSMalformed (unless an error is
    // held). Nothing from a stream in error; stops at the first error.
    void read(ZBInStreamBase& in);

    // The selection lines of the path from F to T (one line F-T when they
    // share an x or a y, else the lines of routing; nothing for another
    // routing), each with the line's width and the flags. Nothing for a
    // null outline.
    void addSelLines(FGPoint from, FGPoint to, FCElementSelRep* rep, int flags) const;
    // A node whose shape holds the connector's outline from F to T, filled
    // with the line's prepared solid fill; with an outline record, the start
    // points of the outline's edges as one polygon at origin with flags 1.
    // Null when the line is off or its width is 0, or memory runs out.
    // Owned by the caller. area is not read.
    FGNode* makeNode(FCChartArea* area, FGScene* scene, FGPoint from, FGPoint to, FCElementSelRep* rep,
                     FGPoint origin) const;
};

// Adds one end of a connector outline to the shape through its current
// point: the end of kind at Q for a line of width w (twips) coming from P,
// sized by the length and width indices. Equal P and Q draw the end as if
// Q lay 20 twips to the right of P. Nothing for a kind outside 0 .. 4.
void fcAddConnectorEnd(int32_t kind, int32_t lengthIndex, int32_t widthIndex, FGPoint from, FGPoint to,
                       int32_t width, FGShape& shape);

#endif
