// ZFMorph: the morph shape character (kind 2). It holds the shape at ratio 0
// and at ratio 65535 and makes the in-between shape for a ratio in
// `current`, which the display list draws. Start and end shapes have the
// same edges and style entries in corresponding order (the reader builds
// them so); blending pairs them by position.
#ifndef KLV_PLAYER_MODEL_MORPH_H
#define KLV_PLAYER_MODEL_MORPH_H

#include "player/model/shape.h"

class ZFMorph : public ZFChar {
public:
    // The ratio of a morph that has not made its current shape yet; never a
    // valid ratio.
    static constexpr int32_t kNoRatio = 65536;

    ZFShape* startShape;  // the shape at ratio 0; owned
    ZFShape* endShape;    // the shape at ratio 65535; owned
    uint8_t fillsDiffer;  // fill styles differ between start and end
    uint8_t linesDiffer;  // line styles differ
    uint8_t edgesDiffer;  // edges differ
    ZFShape* current;     // the shape for `ratio`, made by the reader as a copy of the start; owned
    int32_t ratio;        // ratio of `current`; kNoRatio at construction

    // Kind 2 with the id; no shapes, flags 0, no ratio.
    explicit ZFMorph(uint16_t id);
    // Deletes the three shapes.
    ~ZFMorph() override;

    // Makes `current` the shape for r (0 to 65535). Ratios 0 and 65535 copy
    // the start or end pieces that differ; any other blends them as
    // start × (1 − t) + end × t with t = r / 65535 in single precision,
    // truncated toward zero into integer and byte fields. Nothing happens
    // for the ratio already made. False when the edge array cannot grow
    // (current may then be partly blended).
    bool setRatio(int r);
};

#endif
