// FGGradient: the colour stops of a linear or radial gradient fill, and the
// queries that painters which cannot draw a gradient as the movie does ask
// about it (the PDF exporter).
#ifndef KLV_SCENE_GRADIENT_H
#define KLV_SCENE_GRADIENT_H

#include <cstdint>

struct FGGradient {
    static constexpr int kMaxStops = 8;

    // One colour stop.
    struct Stop {
        unsigned char red;
        unsigned char green;
        unsigned char blue;
        unsigned char alpha; // 255 opaque
        int32_t ratio;       // position along the gradient, 0..255, non-decreasing
    };

    // A colour of four bytes.
    struct Color {
        unsigned char red;
        unsigned char green;
        unsigned char blue;
        unsigned char alpha;
    };

    int32_t count;         // stops in use, at most kMaxStops
    Stop stops[kMaxStops]; // the first count are used

    FGGradient() : count(0), stops() {}

    // The stops in use: count held to 0 .. kMaxStops, so a count beyond
    // the array (from a style file) never reads past it.
    int usedStops() const { return count < 0 ? 0 : count > kMaxStops ? kMaxStops : count; }

    // The mean colour over the ratio range 0 to 255 (trapezoid rule in
    // integers); a count of 0 gives the first stop's colour, a negative
    // count 0, 0, 0, 0.
    Color getAverageColor() const;
    // True when every stop has alpha 255; true without stops.
    bool isOpaque() const;
    // True when every stop has red = green = blue; true without stops.
    bool isGray() const;
    // True for the same count and, stop by stop, equal ratios and colour
    // bytes that differ only in their lowest three bits.
    bool isSimilar(FGGradient const& other) const;
};

#endif
