// FCElement: the base of every laid-out chart element (the chart area, the
// plot area, the title, the legend and the axes): its rectangle in twips.
// The rectangle is inclusive: a chart of width w has right = w - 1.
#ifndef KLV_CHART_DOCUMENT_ELEMENT_H
#define KLV_CHART_DOCUMENT_ELEMENT_H

#include <cstddef>
#include <cstdint>

#include "base/zbx.h"

class FCElement {
public:
    int32_t left;   // twips; 0
    int32_t right;  // twips, inclusive; 0
    int32_t top;    // twips; 0
    int32_t bottom; // twips, inclusive; 0

    FCElement() : left(0), right(0), top(0), bottom(0) {}
    // Nothing to release; elements are deleted through this base.
    virtual ~FCElement() {}

    FCElement(FCElement const&) = delete;
    FCElement& operator=(FCElement const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

#endif
