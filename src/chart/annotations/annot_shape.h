// FCAShape: the base of every annotation that is a shape: an outline of a
// width and height, placed by its centre (position), turned by an angle and
// optionally carrying a text (FCAnnotText) laid out inside it. The boxes,
// the callout boxes and the predefined outline shapes derive from it.
//
// The local frame of a shape has its origin at the centre, x to the right
// and y downwards, unturned; the shape occupies the local rectangle
// (-width/2, width - width/2) x (-height/2, height - height/2), halves
// truncated toward zero. A shape turned by angle degrees is drawn with its
// local frame turned by r = -angle x 0.017453292 radians (single precision):
// counter-clockwise on the screen for a positive angle.
//
// The FCAShape record (little-endian, version 1):
//
//   version          4   1
//   FCAnnot record       (annot.h)
//   width, height    8   twips
//   angle            4   angle modulo 360 (remainder with the sign of the value)
//   has text         1   1 when the text exists
//   FCAnnotText record   only when has text is 1 (annot_text.h)
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_SHAPE_H
#define KLV_CHART_ANNOTATIONS_ANNOT_SHAPE_H

#include <cstdint>

#include "chart/annotations/annot.h"
#include "scene/geometry.h"

class FCAnnotText;
class FGNode;

// Degrees to radians, in single precision.
constexpr float kFCDegreesToRadians = 0.017453292f;

class FCAShape : public FCAnnot {
public:
    int32_t angle;      // turn in degrees; 0
    FGPoint size;       // width and height, twips; (1000, 600)
    FCAnnotText* text;  // the shape's text, owned; null until first needed

    // The FCAnnot part with position (400, 400), size (1000, 600), angle 0,
    // no text.
    FCAShape(FCAnnotsList* owner, int32_t type, int32_t id);
    // Deletes the text.
    ~FCAShape() override;

    // text.
    FCAnnotText* getText() const override;
    // True.
    bool canRotate() const override;
    // Prepares the text's font when there is a text.
    void realize(FGLib* lib) override;
    // From a shape of the same type (another type copies nothing): the
    // FCAnnot part, angle and size. A source without text deletes the own
    // text; otherwise the own text (made when missing) takes the source
    // text's margins, font, text, name and alignments, keeping its own
    // lineSpacing and keepUpright.
    void copyFrom(FCAnnot const& source) override;
    // Unturned: the point plus (minus) position, saturated. Turned: the
    // point through the matrix below in single precision, each coordinate
    // rounded half away from zero.
    FGPoint localToWorld(FGPoint p) const override;
    FGPoint worldToLocal(FGPoint p) const override;
    // Unturned: the identity with translation position (minus position),
    // false. Turned, with c, s the cosine and sine of r: scale (c, c),
    // rotate-skew (s, -s), translation position, true; the inverse turns by
    // -r and has the translation (-x c' + y s', -x s' - y c').
    bool getLocalToWorldMatrix(FGMatrix& out) const override;
    bool getWorldToLocalMatrix(FGMatrix& out) const override;
    // The text's font colour (nothing without a text or transform).
    void applyColorXForm(FCColorXForm* xform) override;
    // The FCAnnot part; width and height by fcScaleSize (a dimension that
    // was not 0 stays so); the text's margins by v x f + 0.5 truncated and
    // its font by FCFontStyle::scale.
    void scale(float f) override;
    // Adds the text's font when a text exists and either onlyUsed is false
    // or the text is not empty.
    void collectFonts(FCFontList* fonts, bool onlyUsed) override;
    // Nothing.
    void collectBitmaps(ZBTArray<int>* bitmaps) override;
    // The FCAShape record.
    void write(ZBOutStreamBase& out) const override;
    // Reads the FCAShape record: version 1 (else kZBOSMalformed unless an
    // error is held), the FCAnnot record, the size, the angle modulo 360;
    // a has-text byte not 0 reads the text (made when missing), 0 deletes
    // it. Nothing from a stream in error.
    void read(ZBInStreamBase& in) override;

    // False: not one of the predefined outline shapes.
    virtual bool isShapeGen() const;
    // size becomes s; a negative dimension is made positive (saturated) and
    // the shape then moves through setPosition by (min(s.x, 0), min(s.y, 0)).
    virtual void setSize(FGPoint s);
    // setSize, then setPosition.
    virtual void setSizePosition(FGPoint s, FGPoint p);
    // The first placement of a new shape: setSizePosition here.
    virtual void initSizePosition(FGPoint s, FGPoint p);
    // 1.
    virtual float getDefaultAspectRatio() const;
    // The rectangle the text is laid out in, local frame (xmin, xmax, ymin,
    // ymax): here the whole local rectangle.
    virtual void getTextRect(FGRect& out) const;

    // The text, made with this shape as owner on first use; null when
    // memory runs out.
    FCAnnotText* getOrCreateText();
    // Deletes the text.
    void deleteText();
    // Stores the angle unchanged.
    void setAngle(int32_t a);
    // Anchor i's place in the local frame (fcAnchorLocalPoint); (0, 0) for
    // an index outside the anchors.
    FGPoint anchorToLocal(int i) const;
    // The local rectangle (-width/2, width - width/2, -height/2,
    // height - height/2) as (xmin, xmax, ymin, ymax).
    FGRect localRect() const;
    // The last steps of every shape's node: turns the group node by -angle
    // (when angle is not 0), places it at position, and makes node a new
    // wrapper at (0, 0) whose only child it is, so that the entrance
    // animation moves and fades the wrapper only. The group belongs to node
    // afterwards; without memory for the wrapper it is deleted and node
    // stays null (false).
    bool placeNode(FGNode* group);
};

#endif
