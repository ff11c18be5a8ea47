// Merging of coincident edges and the edge order it sorts by. Two outlines
// that share a border each carry an edge along it; merged, one edge names the
// fills of both sides, as the two-sided fill rule of the scan converter
// expects.
#include "player/model/shape.h"

namespace {

// True when p, of the first half, goes before r, of the second half: by
// start y, start x, then by the direction towards the control point (for a
// straight edge, oriented by the merge, that is the end point).
bool goesBefore(ZFShapeEdge const& p, ZFShapeEdge const& r)
{
    if (p.y0 != r.y0)
        return p.y0 < r.y0;
    if (p.x0 != r.x0)
        return p.x0 < r.x0;
    int32_t x0 = p.x0;
    int32_t y0 = p.y0;
    bool pUp = p.cy < y0;
    bool rUp = r.cy < y0;
    if (pUp != rUp)
        return rUp;
    bool pFlat = p.cy == y0;
    bool rFlat = r.cy == y0;
    if (!pFlat && !rFlat) {
        // The cross product of the two directions; coordinate differences
        // span 33 bits, so their products are taken in 128 bits.
        __int128 h = __int128(int64_t(p.cx) - x0) * (int64_t(r.cy) - y0);
        __int128 l = __int128(int64_t(r.cx) - x0) * (int64_t(p.cy) - y0);
        return h < l || (h == l && !p.straight && r.straight);
    }
    if (!pFlat)
        return r.cx > x0;
    if (!rFlat)
        return p.cx < x0;
    return p.cx < r.cx;
}

// Sorts the count edges from head (linked through `link`) and returns the
// new head; the last edge's link is left as it was.
ZFShapeEdge* sortRun(ZFShapeEdge* head, int count)
{
    if (count <= 1)
        return head;
    int half = count / 2;
    ZFShapeEdge* second = head;
    for (int i = 0; i < half; ++i)
        second = second->link;
    ZFShapeEdge* a = sortRun(head, half);
    ZFShapeEdge* b = sortRun(second, count - half);
    int na = half;
    int nb = count - half;
    ZFShapeEdge* out = nullptr;
    ZFShapeEdge* tail = nullptr;
    while (na > 0 || nb > 0) {
        ZFShapeEdge* take;
        if (nb == 0 || (na > 0 && goesBefore(*a, *b))) {
            take = a;
            --na;
            if (na > 0)
                a = a->link;
        } else {
            take = b;
            --nb;
            if (nb > 0)
                b = b->link;
        }
        if (tail)
            tail->link = take;
        else
            out = take;
        tail = take;
    }
    return out;
}

bool coincident(ZFShapeEdge const& a, ZFShapeEdge const& b)
{
    if (a.straight != b.straight || a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1)
        return false;
    return a.straight || (a.cx == b.cx && a.cy == b.cy);
}

} // namespace

ZFShapeEdge* zfSortShapeEdges(ZFShapeEdge* chain, int count)
{
    if (count <= 1)
        return chain;
    ZFShapeEdge* head = sortRun(chain, count);
    ZFShapeEdge* last = head;
    for (int i = 1; i < count; ++i)
        last = last->link;
    last->link = nullptr;
    return head;
}

bool ZFShape::mergeCoincidentEdges(ZFShapeEdge* first, ZFShapeEdge** nextOutline)
{
    // The outline part: up to the second edge that starts an outline.
    ZFShapeEdge* chain = nullptr;
    ZFShapeEdge* chainTail = nullptr;
    int n = 0;
    bool started = false;
    ZFShapeEdge* e = first;
    for (; e; e = e->next) {
        if (e->startsOutline) {
            if (started)
                break;
            started = true;
        }
        if (!e->fill0 && !e->fill1)
            continue;
        if (chainTail)
            chainTail->link = e;
        else
            chain = e;
        chainTail = e;
        ++n;
    }
    if (nextOutline)
        *nextOutline = e;
    if (n == 0)
        return true;
    chainTail->link = nullptr;

    // Every edge runs downward (or rightward when level), so that edges on
    // the same line in opposite directions compare equal.
    for (ZFShapeEdge* c = chain; c; c = c->link) {
        if (c->y0 > c->y1 || (c->y0 == c->y1 && c->x0 >= c->x1)) {
            int32_t t = c->x0;
            c->x0 = c->x1;
            c->x1 = t;
            t = c->y0;
            c->y0 = c->y1;
            c->y1 = t;
            ZFFillStyle* f = c->fill0;
            c->fill0 = c->fill1;
            c->fill1 = f;
            c->flipped = 1;
        }
        if (c->straight) {
            c->cx = c->x1;
            c->cy = c->y1;
        }
    }

    chain = zfSortShapeEdges(chain, n);

    for (ZFShapeEdge* head = chain; head;) {
        ZFShapeEdge* runEnd = head->link;
        while (runEnd && coincident(*head, *runEnd))
            runEnd = runEnd->link;
        // The first edge of a run keeps its own sides and takes a missing
        // one from the first later edge that has it; for a pair whose sides
        // complement each other that is exactly the other's side.
        for (ZFShapeEdge* x = head->link; x != runEnd; x = x->link) {
            if (!head->fill0)
                head->fill0 = x->fill0;
            if (!head->fill1)
                head->fill1 = x->fill1;
            if (x->prev)
                x->prev->next = x->next;
            else if (firstEdge == x)
                firstEdge = x->next;
            if (x->next)
                x->next->prev = x->prev;
            --edgeCount;
        }
        head = runEnd;
    }
    return true;
}
