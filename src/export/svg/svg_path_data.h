// ZSVGPathData: the outline record of the SVG writer. The exporter derives
// its path data from it; the document owns every record it is given
// (ZSVGDoc::addPathData) and path elements point to them (ZSVGPath).
#ifndef KLV_EXPORT_SVG_SVG_PATH_DATA_H
#define KLV_EXPORT_SVG_SVG_PATH_DATA_H

#include <cstddef>

#include "scene/geometry.h"

class ZSVGDoc;
class ZSVGPath;
class ZBOutASCIIStream;

class ZSVGPathData {
public:
    ZSVGPathData() : useCount(0), index(0), owner(nullptr), relative(false) {}
    virtual ~ZSVGPathData() {}

    ZSVGPathData(ZSVGPathData const&) = delete;
    ZSVGPathData& operator=(ZSVGPathData const&) = delete;

    // Records live in hook memory; a null block makes new yield null.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Number of edges of the outline.
    virtual int getNEdges() const = 0;
    // Equal for outlines that are equal up to a translation.
    virtual unsigned hash() const = 0;
    // True when other has this outline's edges moved by (*dx, *dy), twips;
    // dx and dy are stored only then.
    virtual bool matchesWithOffset(ZSVGPathData const& other, int* dx, int* dy) const = 0;
    // Writes the value of a d attribute: the edges mapped through matrix.
    virtual void write(FGMatrix const& matrix, ZBOutASCIIStream* stream) const = 0;

    // Writes the defs entry of a shared record: a path element with the id
    // text of index and the outline untransformed.
    void printDefinition(ZSVGDoc* doc, ZBOutASCIIStream* stream) const;

    int useCount;    // path elements drawing this outline; 2 or more: defined once in defs
    int index;       // position in the document's list; the id number once defs are written
    ZSVGPath* owner; // the path element that took the record; not owned; null once merged away
    bool relative;   // outline of a morphing shape: never shared
};

#endif
