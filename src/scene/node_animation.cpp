// FGNode: the animation vocabulary of the chart layout (appearing, fading,
// eased moves, scales, rotations and morphs) and staggered timing. Eased
// ramps are eleven keys sampling a power law; the spline curves interpolate
// smoothly between them.
#include "scene/node.h"

#include <cmath>

namespace {

typedef ZBVector2T<float> Vec2;

constexpr int kRampSteps = 10;

// A ramp spans at least 0.01 s.
float endTime(float t0, float t1)
{
    return t0 >= t1 ? t0 + 0.01f : t1;
}

// Flattens the tangents at a spline key (a step key has none).
void flatten(FGFCKey* key, FGFCurve* curve)
{
    if (!key || key->type != FGFCKey::kKB)
        return;
    static_cast<FGFCKeyKB*>(key)->tension = 1.0f;
    if (curve)
        curve->dirty = true;
}

float rampTime(float t0, float t1, int i)
{
    if (i == 0)
        return t0;
    if (i == kRampSteps)
        return t1;
    float s = float(i) / float(kRampSteps);
    return t0 + (t1 - t0) * s;
}

float rampWeight(int i, float p, bool mirrored)
{
    if (i == 0)
        return 0.0f;
    if (i == kRampSteps)
        return 1.0f;
    float s = float(i) / float(kRampSteps);
    return mirrored ? 1.0f - powf(1.0f - s, 1.0f / p) : powf(s, p);
}

float blend(float a, float e, float w, int i)
{
    if (i == 0)
        return a;
    if (i == kRampSteps)
        return e;
    return (1.0f - w) * a + w * e;
}

// Assigns v and keys it at t, after making room for room keys in all when
// positive; the end keys are flattened (the key setKeyAt returns is in a
// curve the attribute holds alone).
void keyReal(FGAReal& attribute, float t, float v, bool flat, int room = 0)
{
    attribute.value = v;
    FGFCKey* key = attribute.setKeyAt(t, room);
    if (flat)
        flatten(key, attribute.curve);
}

void rampReal(FGAReal& attribute, float t0, float a, float t1, float e, float p)
{
    float end = endTime(t0, t1);
    for (int i = 0; i <= kRampSteps; ++i) {
        // The first key makes room for the whole ramp: one key block and a
        // key list of the exact size, instead of a list that grows four
        // times and keys made one by one (a chart animates every value so).
        keyReal(attribute, rampTime(t0, end, i), blend(a, e, rampWeight(i, p, false), i),
                i == 0 || i == kRampSteps, i == 0 ? kRampSteps + 1 : 0);
    }
}

void rampVector(FGAVector2& attribute, float t0, Vec2 const& a, float t1, Vec2 const& e, float p, bool mirrored)
{
    float end = endTime(t0, t1);
    for (int i = 0; i <= kRampSteps; ++i) {
        float w = rampWeight(i, p, mirrored);
        attribute.value = Vec2(blend(a.x, e.x, w, i), blend(a.y, e.y, w, i));
        attribute.setKey(rampTime(t0, end, i), i == 0 ? kRampSteps + 1 : 0);
        if (i == 0 || i == kRampSteps) {
            for (int c = 0; c < 2; ++c)
                flatten(attribute.lastKey(c), attribute.curves[c]);
        }
    }
}

// Once a real attribute of node has its new keys: when another real
// attribute of the node holds a curve equal to its own, the two hold one
// curve (a chart that grows its values ramps alpha and morph ratio alike
// for each of them).
void shareEqualCurve(FGNode& node, FGAReal& made)
{
    FGAReal* others[] = {&node.alpha, &node.ratio, &node.rotation};
    for (FGAReal* other : others) {
        if (other != &made && made.shareCurveOf(*other))
            return;
    }
}

} // namespace

void FGNode::showFrom(float t)
{
    visible.setConstant();
    if (t <= 0.0f) {
        visible.value = true;
        return;
    }
    visible.value = false;
    visible.setKeyAt(-1.0f, 2);
    visible.value = true;
    visible.setKey(t);
}

void FGNode::appearAt(float t)
{
    showFrom(t);
}

void FGNode::showBetween(float t0, float t1)
{
    visible.setConstant();
    visible.value = false;
    visible.setKeyAt(-1.0f, 3);
    visible.value = true;
    visible.setKey(t0);
    visible.value = false;
    visible.setKey(t1);
}

void FGNode::resetVisible()
{
    visible.setConstant();
    visible.value = true;
}

void FGNode::resetAlpha()
{
    alpha.setConstant();
    alpha.value = 1.0f;
}

void FGNode::animateAlpha(float t0, float a0, float t1, float a1)
{
    float end = endTime(t0, t1);
    keyReal(alpha, t0, a0, true, 2);
    keyReal(alpha, end, a1, true);
    shareEqualCurve(*this, alpha);
}

void FGNode::animateAlphaPow(float t0, float a0, float t1, float a1, float p)
{
    if (p == 1.0f) {
        animateAlpha(t0, a0, endTime(t0, t1), a1);
        return;
    }
    rampReal(alpha, t0, a0, t1, a1, p);
    shareEqualCurve(*this, alpha);
}

void FGNode::animateRatio(float t0, float r0, float t1, float r1)
{
    float end = endTime(t0, t1);
    keyReal(ratio, t0, r0, true, 2);
    keyReal(ratio, end, r1, true);
    shareEqualCurve(*this, ratio);
}

void FGNode::animateRatioPow(float t0, float r0, float t1, float r1, float p)
{
    rampReal(ratio, t0, r0, t1, r1, p);
    shareEqualCurve(*this, ratio);
}

void FGNode::animateRotationPow(float t0, float r0, float t1, float r1, float p)
{
    rampReal(rotation, t0, r0, t1, r1, p);
    shareEqualCurve(*this, rotation);
}

void FGNode::animatePositionPow(float t0, Vec2 const& p0, float t1, Vec2 const& p1, float p)
{
    rampVector(position, t0, p0, t1, p1, p, false);
}

void FGNode::animatePositionPowReverse(float t0, Vec2 const& p0, float t1, Vec2 const& p1, float p)
{
    rampVector(position, t0, p0, t1, p1, p, true);
}

void FGNode::animateScalePow(float t0, Vec2 const& s0, float t1, Vec2 const& s1, float p)
{
    rampVector(scale, t0, s0, t1, s1, p, false);
}

void FGNode::movePosition(float dx, float dy)
{
    float const by[2] = {dx, dy};
    for (int i = 0; i < 2; ++i) {
        position.value[i] += by[i];
        FGFCurveReal* curve = position.curves[i];
        if (!curve || by[i] == 0.0f)
            continue;
        for (int k = 0; k < curve->keys.count; ++k) {
            FGFCKey* key = curve->keys.data[k];
            if (key && key->type == FGFCKey::kKB)
                static_cast<FGFCKeyKB*>(key)->value += by[i];
            else if (key && key->type == FGFCKey::kReal)
                static_cast<FGFCKeyReal*>(key)->value += by[i];
        }
        // The spline's spans are sampled again from the moved keys.
        curve->dirty = true;
    }
}

void fgStaggerTiming(float t0, float t1, int n, int overlap, float* step, float* duration)
{
    if (n <= 0) {
        *step = 0.0f;
        *duration = 0.0f;
        return;
    }
    // Outside 0..100 the divisor (n - 1) f + 1 can reach 0 or turn
    // negative: the overlap a style gives is held to the percentages.
    if (overlap < 0)
        overlap = 0;
    if (overlap > 100)
        overlap = 100;
    float end = endTime(t0, t1);
    float f = float(100 - overlap) / 100.0f;
    *duration = (end - t0) / (float(n - 1) * f + 1.0f);
    *step = f * *duration;
}

void fgStaggerFadeIn(float t0, float t1, FGNode** nodes, int count, int overlap)
{
    if (count <= 0 || !nodes)
        return;
    float step;
    float duration;
    fgStaggerTiming(t0, t1, count, overlap, &step, &duration);
    for (int i = 0; i < count; ++i) {
        FGNode* node = nodes[i];
        if (!node)
            continue;
        float t = t0 + float(i) * step;
        node->showFrom(t);
        node->animateAlpha(t, 0.0f, t + duration, 1.0f);
    }
}
