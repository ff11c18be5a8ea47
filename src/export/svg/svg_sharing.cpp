// The passes that make an SVG document smaller before it is written: equal
// outlines share one path data, and groups that carry nothing give way to
// their children.
#include <climits>

#include "export/svg/svg_document.h"

namespace {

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
    ZBTArray<ZSVGPathData*> outlines; // the outlines that may share, in list order
    for (int i = 0; i < pathData.count; ++i) {
        ZSVGPathData* data = pathData.data[i];
        if (!data || data->relative || !data->owner || data->owner->noShare || data->owner->shape != data
            || data->getNEdges() <= kMostUnsharedEdges)
            continue;
        if (!outlines.append(data)) {
            setNoMemory();
            return;
        }
    }
    if (outlines.count < 2)
        return;
    // At least twice as many buckets as outlines, so that outlines that
    // differ seldom meet in one; equal outlines always do. Each bucket
    // chains its outlines in list order: the first of a set of equal ones
    // takes the others, whatever order the buckets come in.
    uint64_t buckets = 16;
    while (buckets < 2 * uint64_t(outlines.count))
        buckets *= 2;
    ZBTArray<int32_t> heads;
    ZBTArray<int32_t> next;
    if (buckets <= uint64_t(INT_MAX))
        heads.setSize(static_cast<int>(buckets));
    next.setSize(outlines.count);
    if (uint64_t(heads.count) != buckets || next.count != outlines.count) {
        setNoMemory(); // nothing shared: the document is still right, only larger
        return;
    }
    uint32_t const mask = static_cast<uint32_t>(buckets - 1);
    for (uint32_t b = 0; b <= mask; ++b)
        heads.data[b] = -1;
    for (int32_t i = outlines.count - 1; i >= 0; --i) {
        int32_t& head = heads.data[outlines.data[i]->hash() & mask];
        next.data[i] = head;
        head = i;
    }
    for (uint32_t b = 0; b <= mask; ++b) {
        for (int32_t i = heads.data[b]; i >= 0; i = next.data[i]) {
            ZSVGPathData* s = outlines.data[i];
            // The outlines after s that it does not take stay chained in
            // their order: one walk however many outlines are equal.
            int32_t* link = &next.data[i];
            while (*link >= 0) {
                int32_t j = *link;
                ZSVGPathData* x = outlines.data[j];
                int dx = 0;
                int dy = 0;
                // A record drawn by another path besides its owner, or one
                // the list does not hold where it says, cannot be deleted.
                bool mergeable = x->useCount == 1 && x->index >= 0 && x->index < pathData.count
                              && pathData.data[x->index] == x;
                if (!mergeable || !s->matchesWithOffset(*x, &dx, &dy)) {
                    link = &next.data[j];
                    continue;
                }
                *link = next.data[j];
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
