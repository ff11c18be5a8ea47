// The passes that make an SVG document smaller before it is written: equal
// outlines share one path data, and groups that carry nothing give way to
// their children.
#include "export/svg/svg_document.h"

namespace {

// Buckets of the outline hashes; a prime, so that hashes that differ in
// their low bits alone still spread.
constexpr unsigned kShareBuckets = 257;
// Outlines of this many edges or fewer cost less written out than a
// reference to a shared definition.
constexpr int kMostUnsharedEdges = 3;

// True when a group prints an attribute of its own, so that its members
// would change if it gave way to them.
bool carriesAttribute(ZSVGGroup const* g)
{
    // Fill and stroke count too: a member without its own inherits them.
    return !g->className.isEmpty() || g->hasTranslate || g->hasRotation || g->hasScale || !g->markup.isEmpty()
        || !ZSVGDoc::isIdentity(g->matrix) || g->hasVisibility || g->opacity != -1 || g->lines.Count() != 0
        || g->fill != nullptr || g->hasStroke || g->hasClip;
}

} // namespace

void ZSVGDoc::sharePathData()
{
    ZBTArray<ZSVGPathData*> buckets[kShareBuckets];
    for (int i = 0; i < pathData.count; ++i) {
        ZSVGPathData* data = pathData.data[i];
        if (!data || data->relative || !data->owner || data->owner->noShare || data->owner->shape != data
            || data->getNEdges() <= kMostUnsharedEdges)
            continue;
        if (!buckets[data->hash() % kShareBuckets].append(data))
            setNoMemory();
    }
    for (ZBTArray<ZSVGPathData*>& bucket : buckets) {
        for (int i = 0; i < bucket.count; ++i) {
            ZSVGPathData* s = bucket.data[i];
            // The records after s that it does not take stay in their order,
            // moved up over the ones it took in the same pass: one walk
            // however many outlines are equal.
            int kept = i + 1;
            for (int j = i + 1; j < bucket.count; ++j) {
                ZSVGPathData* x = bucket.data[j];
                int dx = 0;
                int dy = 0;
                // A record drawn by another path besides its owner, or one
                // the list does not hold where it says, cannot be deleted.
                bool mergeable = x->useCount == 1 && x->index >= 0 && x->index < pathData.count
                              && pathData.data[x->index] == x;
                if (!mergeable || !s->matchesWithOffset(*x, &dx, &dy)) {
                    bucket.data[kept++] = x;
                    continue;
                }
                ZSVGPath* path = x->owner;
                path->shape = s;
                path->offsetX = dx;
                path->offsetY = dy;
                ++s->useCount;
                pathData.data[x->index] = nullptr;
                delete x;
                if (dx != 0 || dy != 0) {
                    // s drawn through the moved matrix lands where x was.
                    FGMatrix& m = path->matrix;
                    float fx = static_cast<float>(dx);
                    float fy = static_cast<float>(dy);
                    m.tx += fx * m.a + fy * m.c;
                    m.ty += fx * m.b + fy * m.d;
                }
            }
            bucket.count = kept;
        }
    }
}

bool ZSVGDoc::flattenGroups(ZSVGGroup* group)
{
    if (!group || group->children.Count() == 0)
        return false;
    CSList<ZBRef<ZSVGElement> >& children = group->children;
    // The new child list is built only from the first child that gives way.
    CSList<ZBRef<ZSVGElement> > kept;
    bool rebuilt = false;
    bool complete = true;
    for (int i = 0; i < children.Count(); ++i) {
        ZSVGElement* e = children[i].get();
        bool givesWay = e->kind == ZSVGElement::kGroup && !flattenGroups(static_cast<ZSVGGroup*>(e));
        if (givesWay && !rebuilt) {
            rebuilt = true;
            for (int k = 0; k < i && complete; ++k)
                complete = kept.Add(children[k]);
        }
        if (!rebuilt || !complete)
            continue;
        if (givesWay) {
            CSList<ZBRef<ZSVGElement> >& inner = static_cast<ZSVGGroup*>(e)->children;
            for (int k = 0; k < inner.Count() && complete; ++k)
                complete = kept.Add(inner[k]);
        } else {
            complete = kept.Add(children[i]);
        }
    }
    if (rebuilt) {
        // Room first, so that the list is never left half replaced.
        if (complete && children.Capacity() < kept.Count())
            children.SetCapacity(kept.Count());
        if (complete && children.Capacity() >= kept.Count()) {
            children.Clear();
            children.InsertRange(0, kept);
        } else {
            setNoMemory(); // the groups stay: the document is still right, only larger
        }
    }
    return carriesAttribute(group);
}
