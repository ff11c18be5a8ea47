/*
 * Reduces a gradient to one mean colour and tests its stops for opacity, grayness and likeness to
 * another gradient. The loops are bounded by usedStops, while the raw count selects the special
 * cases.
 */
#include "scene/gradient.h"

FGGradient::Color FGGradient::getAverageColor() const
{
    Color result = {0, 0, 0, 0};
    if (count < 0)
        return result;
    if (count == 1) {
        result = {stops[0].red, stops[0].green, stops[0].blue, stops[0].alpha};
        return result;
    }
    // The first colour holds from ratio 0 to the first stop, the last colour
    // from the last stop to 255. Each trapezoid is halved on its own, with
    // truncation, as the integer integration always did.
    int n = usedStops();
    int64_t sums[4] = {0, 0, 0, 0};
    int64_t previousRatio = 0;
    int previous[4] = {stops[0].red, stops[0].green, stops[0].blue, stops[0].alpha};
    // The extra round at i == n carries the last colour on to ratio 255.
    for (int i = 0; i <= n; ++i) {
        int current[4];
        int64_t ratio;
        if (i < n) {
            current[0] = stops[i].red;
            current[1] = stops[i].green;
            current[2] = stops[i].blue;
            current[3] = stops[i].alpha;
            ratio = stops[i].ratio;
        } else {
            for (int c = 0; c < 4; ++c)
                current[c] = previous[c];
            ratio = 255;
        }
        // Two stops at one ratio make a hard colour step: it adds no area, but the later colour
        // still becomes the previous one.
        if (ratio != previousRatio) {
            // Red from 0 at ratio 0 to 255 at ratio 255 adds 255 * 255 / 2 = 32512, and 32512 /
            // 255 gives a mean of 127.
            for (int c = 0; c < 4; ++c)
                sums[c] += (int64_t(previous[c] + current[c]) * (ratio - previousRatio)) / 2;
            previousRatio = ratio;
        }
        for (int c = 0; c < 4; ++c)
            previous[c] = current[c];
    }
    // With ratios non-decreasing within 0..255, each sum is at most 255 * 255, so the quotient
    // fits a byte.
    result.red = static_cast<unsigned char>(sums[0] / 255);
    result.green = static_cast<unsigned char>(sums[1] / 255);
    result.blue = static_cast<unsigned char>(sums[2] / 255);
    result.alpha = static_cast<unsigned char>(sums[3] / 255);
    return result;
}

bool FGGradient::isOpaque() const
{
    for (int i = 0; i < usedStops(); ++i) {
        if (stops[i].alpha != 255)
            return false;
    }
    return true;
}

bool FGGradient::isGray() const
{
    for (int i = 0; i < usedStops(); ++i) {
        if (stops[i].red != stops[i].green || stops[i].green != stops[i].blue)
            return false;
    }
    return true;
}

bool FGGradient::isSimilar(FGGradient const& other) const
{
    if (count != other.count)
        return false;
    // Compares steps of eight, not distances: 8 and 15 are close, 7 and 8 are not.
    auto close = [](unsigned char a, unsigned char b) { return (a >> 3) == (b >> 3); };
    for (int i = 0; i < usedStops(); ++i) {
        Stop const& a = stops[i];
        Stop const& b = other.stops[i];
        if (a.ratio != b.ratio || !close(a.red, b.red) || !close(a.green, b.green) || !close(a.blue, b.blue)
            || !close(a.alpha, b.alpha))
            return false;
    }
    return true;
}
