#include "chart/annotations/annots_list.h"

#include <climits>
#include <cstring>

#include "chart/annotations/annot.h"
#include "chart/annotations/annot_records.h"
#include "chart/annotations/selection/selection.h"
#include "io/stream.h"

int const kFCDefaultLayerOrder[kFCLayerCount] = {
    kFCLayerBackground, kFCLayerPlotArea, kFCLayerGridLines, kFCLayerPlots,      kFCLayerAxes,
    kFCLayerLines,      kFCLayerTitle,    kFCLayerAxisLabels, kFCLayerDataLabels, kFCLayerLegend,
};

namespace {

constexpr int32_t kListRecordVersion = 1;

// The ends of a pasted drawing order while it is merged: they stand before
// its first and after its last entry.
constexpr int kPasteStart = -1001;
constexpr int kPasteEnd = -1000;

// The sequence whose consecutive pairs delimit the runs of a pasted order
// that go on top of each layer.
int const kPasteSequence[kFCLayerCount + 2] = {
    kPasteStart,   kFCLayerBackground, kFCLayerPlotArea, kFCLayerGridLines,  kFCLayerPlots,  kFCLayerAxes,
    kFCLayerLines, kFCLayerTitle,      kFCLayerAxisLabels, kFCLayerDataLabels, kFCLayerLegend, kPasteEnd,
};

// The id after id. Stored lists may hold any nextId; the count wraps as a
// 32-bit word instead of overflowing.
int32_t followingId(int32_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
}

int32_t saturatingAdd(int32_t a, int32_t b)
{
    int64_t sum = int64_t(a) + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

// Inserts value at index (0 <= index <= count); false when the array could
// not grow.
bool insertAt(ZBTArray<int>& array, int index, int value)
{
    if (!array.append(value))
        return false;
    memmove(array.data + index + 1, array.data + index, size_t(array.count - 1 - index) * sizeof(int));
    array.data[index] = value;
    return true;
}

// The entry at p of the pasted order framed by its two ends.
int framedEntry(ZBTArray<int> const& order, int p)
{
    if (p == 0)
        return kPasteStart;
    if (p == order.count + 1)
        return kPasteEnd;
    return order.data[p - 1];
}

// The first position of value in the framed pasted order, or -1.
int framedIndex(ZBTArray<int> const& order, int value)
{
    for (int p = 0; p <= order.count + 1; ++p) {
        if (framedEntry(order, p) == value)
            return p;
    }
    return -1;
}

} // namespace

FCAnnotsList::FCAnnotsList() : nextId(1)
{
    resetOrder();
}

FCAnnotsList::~FCAnnotsList()
{
    zbDestroyTArray(annots);
}

void FCAnnotsList::resetOrder()
{
    order.clear();
    for (int mark : kFCDefaultLayerOrder)
        order.append(mark);
}

int FCAnnotsList::indexInOrder(int value) const
{
    for (int i = 0; i < order.count; ++i) {
        if (order.data[i] == value)
            return i;
    }
    return -1;
}

void FCAnnotsList::clear()
{
    zbDestroyTArray(annots);
    resetOrder();
    nextId = 1;
}

FCAnnot* FCAnnotsList::find(int32_t id) const
{
    for (int i = 0; i < annots.count; ++i) {
        if (annots.data[i] && annots.data[i]->id == id)
            return annots.data[i];
    }
    return nullptr;
}

FCAnnot* FCAnnotsList::create(int32_t type)
{
    FCAnnot* annot = fcCreateAnnot(this, type, nextId);
    if (!annot)
        return nullptr;
    // An annotation the list cannot hold would belong to no one.
    if (!annots.append(annot)) {
        delete annot;
        return nullptr;
    }
    order.append(annot->id);
    nextId = followingId(nextId);
    return annot;
}

FCAnnot* FCAnnotsList::create(FCAnnotsList* list, int32_t type)
{
    if (list)
        return list->create(type);
    return fcCreateAnnot(nullptr, type, 0);
}

bool FCAnnotsList::remove(int32_t id)
{
    for (int i = 0; i < annots.count; ++i) {
        FCAnnot* annot = annots.data[i];
        if (!annot || annot->id != id)
            continue;
        --annots.count;
        memmove(annots.data + i, annots.data + i + 1, size_t(annots.count - i) * sizeof(FCAnnot*));
        delete annot;
        order.remove(id);
        return true;
    }
    return false;
}

FCAnnotsList& FCAnnotsList::operator=(FCAnnotsList const& source)
{
    // Clearing first would delete the annotations about to be copied.
    if (this == &source)
        return *this;
    clear();
    nextId = source.nextId;
    for (int i = 0; i < source.annots.count; ++i) {
        FCAnnot const* from = source.annots.data[i];
        if (!from)
            continue;
        FCAnnot* annot = fcCreateAnnot(this, from->type, from->id);
        if (!annot)
            continue;
        annot->copyFrom(*from);
        if (!annots.append(annot))
            delete annot;
    }
    order.setSize(source.order.count);
    if (order.count == source.order.count && order.count > 0)
        memcpy(order.data, source.order.data, size_t(order.count) * sizeof(int));
    return *this;
}

void FCAnnotsList::copyStyle(FCAnnotsList const&) {}

bool FCAnnotsList::build(FCChartArea* area, FGScene* scene, bool animate)
{
    for (int i = order.count - 1; i >= 0; --i) {
        int entry = order.data[i];
        if (entry < 0)
            continue;
        FCAnnot* annot = find(entry);
        if (annot)
            annot->build(area, scene, animate);
    }
    return true;
}

void FCAnnotsList::addToScene(FGScene* scene, int layer, int* position)
{
    if (!position)
        return;
    while (*position < order.count) {
        int entry = order.data[*position];
        if (entry < 0) {
            if (entry > layer)
                return;
        } else {
            FCAnnot* annot = find(entry);
            if (annot && annot->node)
                annot->addToScene(*position, scene);
        }
        ++*position;
    }
}

bool FCAnnotsList::getAnimTimes(float* start, float* end) const
{
    bool any = false;
    for (int i = 0; i < annots.count; ++i) {
        float s = 0.0f, e = 0.0f;
        if (!annots.data[i] || !annots.data[i]->getAnimTimes(&s, &e))
            continue;
        any = true;
        if (start && s < *start)
            *start = s;
        if (end && e > *end)
            *end = e;
    }
    return any;
}

void FCAnnotsList::applyColorXForm(FCColorXForm* xform)
{
    for (int i = 0; i < annots.count; ++i) {
        if (annots.data[i])
            annots.data[i]->applyColorXForm(xform);
    }
}

void FCAnnotsList::scale(float f)
{
    for (int i = 0; i < annots.count; ++i) {
        if (annots.data[i])
            annots.data[i]->scale(f);
    }
}

void FCAnnotsList::collectFonts(FCFontList* fonts, bool onlyUsed)
{
    for (int i = 0; i < annots.count; ++i) {
        if (annots.data[i])
            annots.data[i]->collectFonts(fonts, onlyUsed);
    }
}

bool FCAnnotsList::bringToFront(int32_t id)
{
    int i = indexInOrder(id);
    if (i < 0 || i == order.count - 1)
        return false;
    memmove(order.data + i, order.data + i + 1, size_t(order.count - 1 - i) * sizeof(int));
    order.data[order.count - 1] = id;
    return true;
}

bool FCAnnotsList::sendToBack(int32_t id)
{
    int i = indexInOrder(id);
    if (i < 0 || i == 1)
        return false;
    // Removing the entry and inserting it second, or last when fewer than
    // two entries remain, is a rotation of the entries between.
    if (i == 0) {
        if (order.count >= 2) {
            order.data[0] = order.data[1];
            order.data[1] = id;
        }
        return true;
    }
    memmove(order.data + 2, order.data + 1, size_t(i - 1) * sizeof(int));
    order.data[1] = id;
    return true;
}

bool FCAnnotsList::bringForward(int32_t id)
{
    int i = indexInOrder(id);
    if (i < 0 || i == order.count - 1)
        return false;
    order.data[i] = order.data[i + 1];
    order.data[i + 1] = id;
    return true;
}

bool FCAnnotsList::sendBackward(int32_t id)
{
    int i = indexInOrder(id);
    if (i < 2)
        return false;
    order.data[i] = order.data[i - 1];
    order.data[i - 1] = id;
    return true;
}

void FCAnnotsList::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kListRecordVersion);
    zbWriteLE32(out, static_cast<uint32_t>(annots.count));
    for (int i = 0; i < annots.count; ++i)
        annots.data[i]->writeTyped(out);
    fcWriteIntArray(out, order);
    zbWriteLE32(out, static_cast<uint32_t>(nextId));
}

void FCAnnotsList::read(ZBInStreamBase& in)
{
    clear();
    if (!in.isOK())
        return;
    int32_t version = 0;
    if (!zbReadLE32(in, &version))
        return;
    if (version != kListRecordVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    int32_t n = 0;
    if (!zbReadLE32(in, &n) || n < 0)
        return;
    // Entries are read one by one, so the list grows only as they arrive.
    for (int32_t k = 0; k < n; ++k) {
        FCAnnot* annot = fcReadAnnot(this, in);
        if (!in.isOK())
            return;
        if (annot && !annots.append(annot))
            delete annot;
    }
    int32_t m = 0;
    if (!zbReadLE32(in, &m) || !fcReadIntArray(in, m, order))
        return;
    int32_t id = 0;
    if (zbReadLE32(in, &id))
        nextId = id;
}

void FCAnnotsList::writeSelected(ZBOutStreamBase& out, FCSelection const& selection) const
{
    FCAnnotsList copy;
    copy = *this;
    int i = 0;
    while (i < copy.annots.count) {
        int32_t id = copy.annots.data[i]->id;
        bool selected = false;
        for (int k = 0; k < selection.ids.count && !selected; ++k)
            selected = selection.ids.data[k] == id;
        if (selected)
            ++i;
        else
            copy.remove(id);
    }
    copy.write(out);
}

bool FCAnnotsList::pasteFrom(ZBInStreamBase& in, FGPoint chartSize, FCSelection& selection)
{
    FCAnnotsList pasted;
    pasted.read(in);
    if (!in.isOK() || pasted.annots.count == 0)
        return false;
    return pasteList(pasted, chartSize, selection);
}

bool FCAnnotsList::pasteList(FCAnnotsList& pasted, FGPoint chartSize, FCSelection& selection)
{
    int n = pasted.annots.count;
    if (n == 0)
        return false;

    // Renumbering matches the ids as they were read: renumbering in place
    // could meet an annotation that already has its new id and give it a
    // second one, swapping two annotations' places in the stacking order.
    ZBTArray<int> readIds;
    ZBTArray<unsigned char> renumbered;
    readIds.setSize(n);
    renumbered.setSize(n);
    if (readIds.count != n || renumbered.count != n)
        return false;
    for (int j = 0; j < n; ++j) {
        readIds.data[j] = pasted.annots.data[j]->id;
        renumbered.data[j] = 0;
    }
    for (int k = 0; k < pasted.order.count; ++k) {
        int entry = pasted.order.data[k];
        if (entry < 0)
            continue;
        int32_t newId = nextId;
        nextId = followingId(nextId);
        pasted.order.data[k] = newId;
        for (int j = 0; j < n; ++j) {
            if (readIds.data[j] == entry) {
                pasted.annots.data[j]->id = newId;
                renumbered.data[j] = 1;
                break;
            }
        }
    }

    // Each run of the pasted order goes on top of its own layer here: before
    // the mark that ends the layer, or at the end for the last layer (and
    // when this order lacks that mark).
    for (int s = 0; s + 1 < kFCLayerCount + 2; ++s) {
        int from = framedIndex(pasted.order, kPasteSequence[s]);
        int to = framedIndex(pasted.order, kPasteSequence[s + 1]);
        if (from < 0 || to < 0 || to <= from + 1)
            continue;
        int at = kPasteSequence[s + 1] == kPasteEnd ? -1 : indexInOrder(kPasteSequence[s + 1]);
        for (int p = from + 1; p < to; ++p) {
            int entry = framedEntry(pasted.order, p);
            if (at < 0) {
                order.append(entry);
            } else if (insertAt(order, at, entry)) {
                ++at;
            }
        }
    }

    int32_t side = chartSize.x < chartSize.y ? chartSize.x : chartSize.y;
    int32_t offset = side / 40 / 20 * 20;
    if (offset < 20)
        offset = 20;

    selection.reset();
    selection.type = kFCSelAnnotations;
    for (int j = 0; j < n; ++j) {
        FCAnnot* annot = pasted.annots.data[j];
        pasted.annots.data[j] = nullptr;
        if (!renumbered.data[j])
            annot->id = 0;
        annot->owner = this;
        if (!annots.append(annot)) {
            delete annot;
            continue;
        }
        annot->setPosition(
            FGPoint(saturatingAdd(annot->position.x, offset), saturatingAdd(annot->position.y, offset)));
        selection.ids.append(annot->id);
    }
    pasted.annots.clear();
    return true;
}
