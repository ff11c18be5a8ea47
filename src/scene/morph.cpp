/*
 * Owns the two outlines a morph blends and tests each for null before use, since a failed
 * allocation leaves a half-made morph standing.
 */
#include "scene/morph.h"

FGMorph::FGMorph() : FGChar(kMorph), start(new FGShape()), end(new FGShape())
{
    if (start)
        start->keepDegenerate = true;
    if (end)
        end->keepDegenerate = true;
}

FGMorph::~FGMorph()
{
    delete start;
    delete end;
}

bool FGMorph::empty() const
{
    return !start || start->empty();
}

void FGMorph::computeBounds()
{
    if (start)
        start->updateBounds();
    if (end)
        end->updateBounds();
}
