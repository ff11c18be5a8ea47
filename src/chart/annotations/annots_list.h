// FCAnnotsList: the annotations of one chart. It owns them, gives each its
// id, keeps their drawing order and places each in one of ten layers between
// the chart's own elements; it stores the whole set as one record inside the
// chart-area style, and offers the editing operations: create, remove,
// restack, copy out and paste in.
//
// The drawing order holds, back to front, annotation ids (0 or more) and the
// layer marks -30 .. -21; an id belongs to the layer of the mark before it.
// A new list holds only the marks, in the sequence
//   -30, -29, -28, -27, -26, -25, -24, -22, -23, -21
// (-22 before -23). The chart build adds its elements and the layers in
// this sequence:
//   chart background (tags 1 and 2)           then layer -30
//   plot-area background                      then layer -29
//   grid lines                                then layer -28
//   passes 1 and 2 of area, pie, bubble,
//     column and bar plots                    then layer -27
//   axes, pass 3 of those plots               then layer -26
//   all passes of the line and XY plots       then layer -25
//   title                                     then layer -24
//   axis labels                               then layer -22 (which also
//                                               takes the ids after -23)
//   data labels of the plots                  then layer -23 (empty while
//                                               -22 stands before -23)
//   legend                                    then layer -21 (on top)
// A chart without series skips from layer -30 to -21.
//
// The list record (little-endian, version 1):
//
//   version          4       1
//   count n          4       annotations
//   annotations      n typed annotation entries (annot.h), in annots order
//   order count m    4
//   order entries    m x 4   ids and layer marks, back to front
//   nextId           4
#ifndef KLV_CHART_ANNOTATIONS_ANNOTS_LIST_H
#define KLV_CHART_ANNOTATIONS_ANNOTS_LIST_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "scene/geometry.h"

class FCAnnot;
class FCChartArea;
class FCColorXForm;
class FCFontList;
class FCSelection;
class FGScene;
class ZBInStreamBase;
class ZBOutStreamBase;

// The layer marks of the drawing order.
constexpr int kFCLayerBackground = -30;    // behind everything of the chart
constexpr int kFCLayerPlotArea = -29;      // over the plot-area background
constexpr int kFCLayerGridLines = -28;     // over the grid lines
constexpr int kFCLayerPlots = -27;         // over the first passes of the filled plots
constexpr int kFCLayerAxes = -26;          // over the axes
constexpr int kFCLayerLines = -25;         // over the line and XY plots
constexpr int kFCLayerTitle = -24;         // over the title
constexpr int kFCLayerDataLabels = -23;    // over the plots' data labels
constexpr int kFCLayerAxisLabels = -22;    // over the axis labels
constexpr int kFCLayerLegend = -21;        // over the legend: on top

// The number of layer marks, and their sequence in a new list.
constexpr int kFCLayerCount = 10;
extern int const kFCDefaultLayerOrder[kFCLayerCount];

class FCAnnotsList {
public:
    ZBTArray<FCAnnot*> annots; // the annotations, owned, in creation (or load) order
    ZBTArray<int> order;       // drawing order, back to front: ids and layer marks
    int32_t nextId;            // the id the next created annotation gets; 1

    // No annotations, nextId 1, the ten marks.
    FCAnnotsList();
    // Deletes every annotation.
    virtual ~FCAnnotsList();

    FCAnnotsList(FCAnnotsList const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Deletes every annotation; order and nextId as in a new list.
    void clear();
    // The first annotation with that id, or null; owned by the list.
    FCAnnot* find(int32_t id) const;
    // A new annotation of the type with id nextId (which then grows),
    // appended to annots and, as the front-most entry, to order (layer
    // -21); owned by the list. Null, with nothing changed, for a code that
    // names no annotation class or when it cannot be stored.
    FCAnnot* create(int32_t type);
    // With a list, list->create(type); without, an annotation with no owner
    // and id 0, owned by the caller.
    static FCAnnot* create(FCAnnotsList* list, int32_t type);
    // Deletes the first annotation with the id, closes the gap in annots
    // and removes the first order entry equal to the id; false when no
    // annotation has it.
    bool remove(int32_t id);
    // Replaces this list by a copy of source: nextId, a new annotation of
    // each source annotation's type and id given its copyFrom, then the
    // order entry for entry. A list assigned to itself stays as it is.
    FCAnnotsList& operator=(FCAnnotsList const& source);
    // A look-only copy of a chart style keeps the annotations: nothing.
    void copyStyle(FCAnnotsList const& source);

    // Builds the node of every annotation named in order, walking it from
    // front to back; ids naming no annotation are skipped. True.
    bool build(FCChartArea* area, FGScene* scene, bool animate);
    // Adds the nodes of the ids from *position on, passing over marks not
    // above layer, until a mark above layer or the end; *position is left
    // there for the next layer. The caller starts it at 0 before the first
    // layer. Each annotation with a node is tagged with its order index.
    void addToScene(FGScene* scene, int layer, int* position);
    // For each annotation that reports times, *start becomes the smaller
    // and *end the larger of the two; the caller passes the initial values.
    // True when at least one annotation reported times.
    bool getAnimTimes(float* start, float* end) const;

    // The annotation operations of the same name on every annotation, in
    // annots order.
    void applyColorXForm(FCColorXForm* xform);
    void scale(float f);
    void collectFonts(FCFontList* fonts, bool onlyUsed);

    // Z-order of an id; each is false and changes nothing when the id is
    // not in order. To the end of order (front-most of layer -21); false
    // when it is already last.
    bool bringToFront(int32_t id);
    // To the second entry, after the first mark (back-most of layer -30);
    // false when it is already second.
    bool sendToBack(int32_t id);
    // Swapped with the entry after it (a mark: into the next layer); false
    // when it is last.
    bool bringForward(int32_t id);
    // Swapped with the entry before it (a mark: into the previous layer);
    // false when it is first or second.
    bool sendBackward(int32_t id);

    // The list record.
    void write(ZBOutStreamBase& out) const;
    // Clears the list, then reads a list record into it. A version other
    // than 1, or an annotation entry that cannot be read, sets
    // kZBOSMalformed (unless an error is held); a negative annotation count
    // ends the read with the list empty and no error. An order count of 0
    // or less empties the order; one larger than the bytes left can hold
    // sets kZBOSMalformed before anything is allocated. Stops at the first
    // stream error. Ids and order entries are not checked against each
    // other.
    void read(ZBInStreamBase& in);

    // Writes a list record of the annotations whose ids the selection
    // lists: a copy of this list without the others, with the order
    // reduced to their ids and the marks, and this list's nextId.
    void writeSelected(ZBOutStreamBase& out, FCSelection const& selection) const;
    // Reads a list record and pastes its annotations (pasteList). False,
    // with nothing changed, when the stream ends in error or the record
    // holds no annotation.
    bool pasteFrom(ZBInStreamBase& in, FGPoint chartSize, FCSelection& selection);
    // The second half of pasteFrom: takes over the annotations of pasted
    // (which ends empty), gives them new ids from nextId in the sequence of
    // pasted's order (an annotation missing from it gets id 0), puts each
    // on top of its own layer here, moves them right and down by
    // max(20, (min(chart width, height) / 40 / 20) · 20) twips and makes the
    // selection the pasted ids, in pasted's annots order. False, with
    // nothing changed, when pasted holds no annotation or memory runs out
    // before anything moved.
    bool pasteList(FCAnnotsList& pasted, FGPoint chartSize, FCSelection& selection);

private:
    // Sets order to the ten marks of a new list.
    void resetOrder();
    // The index of the first order entry equal to value, or -1.
    int indexInOrder(int value) const;
};

#endif
