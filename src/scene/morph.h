// FGMorph: the morph-shape character (kind 2), a start shape and an end shape
// drawn edge for edge; a node animates its ratio from 0 (start) to 1 (end).
#ifndef KLV_SCENE_MORPH_H
#define KLV_SCENE_MORPH_H

#include "scene/character.h"
#include "scene/shape.h"

class FGMorph : public FGChar {
public:
    // Both shapes belong to the morph alone: not registered in the library,
    // no references of their own. Null only when memory ran out while the
    // morph was made (the library's factory then discards the morph).
    FGShape* start; // the geometry at ratio 0; owned
    FGShape* end;   // the geometry at ratio 1; owned

    // Makes the two shapes, both keeping degenerate edges, so that a
    // zero-length edge drawn into one still has its place in the sequence.
    FGMorph();
    // Deletes both shapes.
    ~FGMorph() override;

    // True when the start shape has no edges.
    bool empty() const override;
    // Both shapes recompute their bounds.
    void computeBounds();
    // Encodes the shape records of both shapes for the morph definition,
    // their sides as they are (a scene settles them with
    // FGShape::orientFills of the pair): the start without style arrays,
    // the end in end-shape mode, a long edge split into the same number of
    // records in both (nothing while neither changed). False when either
    // cannot be encoded.
    bool compileRecords();
};

#endif
