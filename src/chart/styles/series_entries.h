// The per-value lists of the series style (series_style.h): entries made,
// compared, compacted and deleted alike whatever they hold. Value and label
// styles and number printers allocate through their own hooks; label
// offsets are plain points in hook memory.
#ifndef KLV_CHART_STYLES_SERIES_ENTRIES_H
#define KLV_CHART_STYLES_SERIES_ENTRIES_H

#include <new>

#include "base/number_printer.h"
#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/label_style.h"
#include "chart/styles/value_style.h"
#include "scene/geometry.h"

class FCPlotAreaStyle;

// A new label offset at the point; null when memory runs out.
inline FGPoint* fcNewOffset(FGPoint const& at)
{
    void* block = zbx_malloc_hook(sizeof(FGPoint));
    return block ? new (block) FGPoint(at) : nullptr;
}

// Frees an entry of any list, each by the way it was made.
inline void fcDisposeEntry(FGPoint* p)
{
    zbx_free_hook(p);
}

template <class T>
inline void fcDisposeEntry(T* p)
{
    delete p;
}

// Deletes every entry and frees the list.
template <class T>
inline void fcDestroyEntries(ZBTArray<T*>& list)
{
    for (int i = 0; i < list.count; ++i) {
        T* entry = list.data[i];
        list.data[i] = nullptr;
        if (entry)
            fcDisposeEntry(entry);
    }
    list.clear();
}

// New entries (the caller's) copied from source, made with owner; null when
// memory runs out.
inline FCValueStyle* fcNewValueStyle(FCPlotAreaStyle* owner, FCValueStyle const& source)
{
    FCValueStyle* entry = new FCValueStyle(owner);
    if (entry)
        *entry = source;
    return entry;
}

inline FCLabelStyle* fcNewLabelStyle(FCPlotAreaStyle* owner, FCLabelStyle const& source)
{
    FCLabelStyle* entry = new FCLabelStyle(owner);
    if (entry)
        *entry = source;
    return entry;
}

inline ZBNumberPrinter* fcNewPrinter(ZBNumberPrinter const& source)
{
    ZBNumberPrinter* entry = new ZBNumberPrinter();
    if (entry)
        *entry = source;
    return entry;
}

// Whether an own entry equals the default, by each kind's comparison.
inline bool fcSameEntry(FCValueStyle const& entry, FCValueStyle const& def)
{
    return entry.isEqual(def) != 0;
}

inline bool fcSameEntry(FCLabelStyle const& entry, FCLabelStyle const& def)
{
    return entry.isEqual(def) != 0;
}

inline bool fcSameEntry(ZBNumberPrinter const& entry, ZBNumberPrinter const& def)
{
    return entry == def;
}

inline bool fcSameEntry(FGPoint const& entry, FGPoint const& def)
{
    return entry == def;
}

// Deletes the entries equal to def; frees the list when none remains.
template <class T>
inline void fcCompactEntries(ZBTArray<T*>& list, T const& def)
{
    if (list.count == 0)
        return;
    bool kept = false;
    for (int i = 0; i < list.count; ++i) {
        T* entry = list.data[i];
        if (!entry)
            continue;
        if (fcSameEntry(*entry, def)) {
            list.data[i] = nullptr;
            fcDisposeEntry(entry);
        } else {
            kept = true;
        }
    }
    if (!kept)
        list.clear();
}

// Deletes the entry of value i, or every entry for a negative i.
template <class T>
inline void fcRemoveEntry(ZBTArray<T*>& list, int i)
{
    if (i < 0) {
        fcDestroyEntries(list);
        return;
    }
    if (i < list.count && list.data[i]) {
        T* entry = list.data[i];
        list.data[i] = nullptr;
        fcDisposeEntry(entry);
    }
}

// Appends null slots until the list reaches index i; false when it cannot
// grow (the slots added so far stay).
template <class T>
inline bool fcReachEntry(ZBTArray<T*>& list, int i)
{
    while (list.count <= i) {
        if (!list.append(nullptr))
            return false;
    }
    return true;
}

// Empties to and refills it with copies of from's entries made by make;
// an entry that cannot be made stays a null slot.
template <class T, class Make>
inline void fcCopyEntries(ZBTArray<T*>& to, ZBTArray<T*> const& from, Make make)
{
    fcDestroyEntries(to);
    if (from.count <= 0)
        return;
    to.setSize(from.count);
    if (to.count != from.count)
        return;
    for (int i = 0; i < to.count; ++i)
        to.data[i] = from.data[i] ? make(*from.data[i]) : nullptr;
}

#endif
