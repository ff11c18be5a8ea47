// FCSVGExport: delivers a built chart scene as one SVG document. It walks the
// scene (FGScene) into the element tree of its own SVG document (ZSVGDoc):
// either flattened at one time (static export), or as nested groups that
// show the end of the chart's entrance animations and replay them once with
// SMIL elements (animated export). After the walk equal outlines share one
// path data and every path gets its fill; close writes the document inside a
// wrapper group that scales twips to pixels.
//
// Calling order: constructor; the option fields; setCompress; setIndent;
// open; exportChart (or exportScene) once; close; destructor. The scene must
// stay alive and unchanged until close: the document's path data point into
// the edge arrays of its shapes.
//
// Failure: nothing is reported during the walk; a failed allocation records
// kZBOSNoMemory in the output stream, and exportChart, exportScene and close
// report the output's state.
#ifndef KLV_EXPORT_SVG_SVG_EXPORT_H
#define KLV_EXPORT_SVG_SVG_EXPORT_H

#include <cstddef>

#include "base/cs_dictionary.h"
#include "base/cs_list.h"
#include "base/narrow_string.h"
#include "export/svg/svg_elements.h"
#include "export/svg/svg_path_data.h"
#include "scene/geometry.h"

class FCChartArea;
class FGABool;
class FGAReal;
class FGAVector2;
class FGFCurveReal;
class FGLib;
class FGNode;
class FGScene;
class FGShape;
class FGText;
class ZBOutStreamBase;
class ZSVGDoc;
class ZSVGElement;
class ZSVGGroup;
struct FGShapeEdge;

// The chart-wide settings the export reads besides the scene: the looping
// fields of the chart-area style.
struct FCSVGSceneSettings {
    bool looping;   // the chart loops
    int loopKind;   // loop end kind; 1: the loop ends without the fade-out
    float fadeTime; // length of the fade-out that ends a looping chart, seconds

    FCSVGSceneSettings() : looping(false), loopKind(2), fadeTime(1.0f) {}
};

// The outline of one run of a scene shape's edges, as the document's path
// data record: hashed, compared up to a translation and written as SVG path
// text.
class FCSVGPathData : public ZSVGPathData {
public:
    // The run of count edges from first (inside a shape's edge array; not
    // owned); index -1 until the document lists it.
    FCSVGPathData(FGShapeEdge const* first, int count, bool relative_);
    ~FCSVGPathData() override {}

    int getNEdges() const override { return edgeCount; }
    // Equal for runs equal up to a translation; reads at most ten start
    // points. 0 for a run without edges.
    unsigned hash() const override;
    // True when other holds this run's edges moved by (*dx, *dy) (both
    // straight or both curves, edge for edge).
    bool matchesWithOffset(ZSVGPathData const& other, int* dx, int* dy) const override;
    // The path commands of the edges mapped through matrix, points rounded
    // half away from zero, each command the shorter of its absolute and
    // relative form (relative only, after the first move, when relative is
    // set); no separators, no closing command.
    void write(FGMatrix const& matrix, ZBOutASCIIStream* stream) const override;
    // The same for the run of count edges from run, relative only when
    // relativeOnly is set.
    static void writeEdges(FGShapeEdge const* run, int count, bool relativeOnly, FGMatrix const& matrix,
                           ZBOutASCIIStream* stream);

    // The count comes first: it fills the room after the base's last field.
    int edgeCount;            // edges in the run
    FGShapeEdge const* edges; // first edge of the run; the scene's
};

// The path element of a morph, which holds its two outlines itself: runs of
// edgeCount edges of the start and end shapes (the scene's, not owned),
// written relative. A morph's outlines are never shared nor named in defs,
// so they need no path data: one block instead of three for the commonest
// element of an animated chart. shape stays null.
class FCSVGMorphPath : public ZSVGPath {
public:
    FCSVGMorphPath(FGShapeEdge const* start, FGShapeEdge const* end, int count, ZBStringA const& timing_);
    ~FCSVGMorphPath() override {}

    bool morphs() const override { return true; }
    bool hasOutlines() const override { return true; }
    ZSVGPathData const* drawnData() const override { return nullptr; }
    void writeOutline(bool end, FGMatrix const& m, ZBOutASCIIStream* stream) const override;
    ZBStringA const& timingText() const override { return timing; }

    ZBStringA timing;              // SMIL timing attributes, written unchanged
    FGShapeEdge const* startEdges; // first edge of the start outline
    FGShapeEdge const* endEdges;   // first edge of the end outline
    int edgeCount;                 // edges in each
};

// The morph of one scene shape into another until it is written: it stands
// (kRuns) for the FCSVGMorphPath of every run of the shapes' edges that
// draws, which expand makes as exportShape made them before and gives the
// fills resolveFills found. A large animated chart morphs several runs per
// column: one object per shape instead of one element per run keeps the
// document a fraction of the size. The shapes are the scene's, not owned.
class FCSVGMorphShape : public ZSVGElement {
public:
    // The morph from start_ to end_ (shapes of equal edge counts), placed
    // by the element's matrix, colours' alphas scaled by alpha_.
    FCSVGMorphShape(FGShape const* start_, FGShape const* end_, ZBStringA const& timing_, float alpha_);
    // Releases the fill list.
    ~FCSVGMorphShape() override;

    FCSVGMorphShape(FCSVGMorphShape const&) = delete;
    FCSVGMorphShape& operator=(FCSVGMorphShape const&) = delete;

    // True when at least one run of start's edges draws (has a fill or a
    // line in end's styles): a morph without one stands for nothing.
    static bool draws(FGShape const* start, FGShape const* end);
    // Appends the morph paths of the drawing runs to group, each with its
    // stroke, scene fill style, matrix and (once resolveFills ran) fill.
    bool expand(ZSVGDoc* doc, ZSVGGroup* group) const override;
    // Writes the paths it stands for, factored like siblings.
    void print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const& context) override;
    // Finds the fill of every run (FCSVGExport::pathFill), registering
    // gradients and images in the order of the runs. Fills that are not
    // solid colours are kept in fills; colour fills and the no-fill are
    // found again, in the document's registries, whenever the paths are made.
    // Nothing once it ran.
    void resolveFills(ZSVGDoc* doc, FGLib* lib);

    FGShape const* start; // the outlines the animation starts from
    FGShape const* end;   // the outlines shown, whose styles the paths take
    ZBStringA timing;     // SMIL timing attributes of every path's animation
    ZSVGFill** fills;     // the runs' fills when one is not a colour; owned array; null otherwise
    float alpha;          // the exporter's alpha factor
    int fillCount;        // entries of fills
    bool resolved;        // resolveFills ran: the paths get fills

private:
    // The paths without fills; false when one could not be made.
    bool makeRuns(ZSVGDoc* doc, ZSVGGroup* group) const;
};

// Reads a scene curve for the export without leaving evaluation data on
// it. A curve whose keys changed since it was last read (dirty) is read
// through a copy that goes with the reader: a spline curve's reading inside
// its changing interval makes spans that it keeps until a reading at its
// end, about 400 bytes a value of a large chart, which the export needs
// only for its one reading. A curve read before, a copy that cannot be made
// and a copy that cannot make its spans
// read the curve itself, so every value is the curve's own; when the curve
// cannot make them either, the value is lost and the reader says so.
class FCSVGCurveReader {
public:
    explicit FCSVGCurveReader(FGFCurveReal* curve_);
    // Deletes the copy.
    ~FCSVGCurveReader();

    FCSVGCurveReader(FCSVGCurveReader const&) = delete;
    FCSVGCurveReader& operator=(FCSVGCurveReader const&) = delete;

    // The curve's value at t (FGFCurveReal::getValueAt).
    float valueAt(float t);
    // True while readings go through a copy.
    bool readsCopy() const { return copy != nullptr; }
    // False once a reading found no memory for the spans it needed (its
    // value is then not the curve's).
    bool isComplete() const { return complete; }

private:
    FGFCurveReal* curve; // the scene's; not owned
    FGFCurveReal* copy;  // owned; null: the curve is read
    bool complete;       // no reading lost its value
};

class FCSVGExport {
public:
    // A new document; the option defaults below.
    FCSVGExport();
    // Destroys the document; the output stream is left alone.
    virtual ~FCSVGExport();

    FCSVGExport(FCSVGExport const&) = delete;
    FCSVGExport& operator=(FCSVGExport const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Tab indentation of the document.
    void setIndent(bool on);
    // zlib-compressed output; before open.
    void setCompress(bool on);
    // Opens the document on out (not owned) and names the generator. True.
    bool open(ZBOutStreamBase* out);
    // exportScene of the chart area's scene with the looping settings of its
    // chart-area style. False without a chart area, scene or style.
    bool exportChart(FCChartArea* area);
    // Builds the document's element tree from scene, evaluated at time 0
    // (static export) or at the end of the animation (animated export: the
    // duration, less the fade-out of a looping chart that fades out). True
    // when the stream the document writes into and the output report no
    // error. A second call adds nothing and returns false.
    bool exportScene(FGScene* scene, FCSVGSceneSettings const& settings);
    // Writes the document inside the wrapper group that scales twips to
    // pixels; true when the output reports no error.
    bool close();

    // --- Animation texts (each a complete SMIL element, plain ASCII; empty
    // when there is nothing to animate) ---

    // One set element per visibility key, appended to group's lines (each
    // text shared with an equal one made before, see sharedText).
    void visibilityAnimation(ZSVGGroup* group, FGABool& attribute);
    // An animate element of the attribute sampled every 0.2 s, values held
    // to 0..1 and written as opacities.
    ZBStringA realAnimation(FGAReal& attribute, char const* name);
    // The animate element of opacity for an alpha curve of two keys.
    ZBStringA opacityAnimation(FGAReal& alpha);
    // A rotate animateTransform sampled every 0.1 s, in degrees.
    ZBStringA rotateAnimation(FGAReal& rotation);
    // An animateTransform of type (translate or scale) sampled every 0.2 s;
    // integers writes truncated integers, else four significant digits;
    // negate turns the signs.
    ZBStringA vectorAnimation(FGAVector2& attribute, char const* type, bool integers, bool negate);
    // The timing attributes of a morph's animation of d.
    ZBStringA morphTiming(FGAReal& ratio);
    // text, sharing the characters of an equal text given before when there
    // was one: the animation texts of a large chart repeat (values that
    // start together), and each distinct one is then held once. A text that
    // cannot be listed is returned as it is.
    ZBStringA sharedText(ZBStringA const& text);
    // Lets lines share the block of an equal line list given before, when
    // there was one; else lists it for the lists that follow. A list that
    // cannot be listed stays as it is.
    void shareLines(ZSVGLines& lines);

    // Bytes of a time text and of an animation number text, terminator
    // included.
    static constexpr int kTimeTextSize = 24;
    static constexpr int kNumberTextSize = 64;
    // The SMIL time of seconds: "0", "%lldms" or "%llds"; returns the length.
    static int formatTime(float seconds, char* buffer);
    // v with decimals decimals, without a leading zero or trailing zeros;
    // "0" when no digit is left; returns the length.
    static int formatAnimationNumber(float v, int decimals, char* buffer);

    // --- Shapes, texts and fills ---

    // One path element per run of shape's edges that has a fill or a line
    // (the run's first edge's fill 0, else its fill 1, filled by the
    // nonzero rule, the scene's own: scene.h),
    // appended to target; with endShape, one element standing for the
    // morphing paths (FCSVGMorphShape) from shape to it.
    // m places the outline, alpha scales every colour's alpha.
    void exportShape(FGLib* lib, FGNode* node, FGShape* shape, FGShape* endShape, FGMatrix const& m, float alpha,
                     ZSVGGroup* target);
    // Glyph outline paths (textAsOutlines), each at its pen
    // (FGText::GlyphWalk), or text elements of every text element whose
    // font exists.
    void exportText(FGText* text, FGMatrix const& m, float alpha, ZSVGGroup* target);
    // Gives every path below group without a fill the document's fill of
    // its scene fill style.
    void resolveGroupFills(FGLib* lib, ZSVGGroup* group);
    // The document's fill of path's scene fill style (null: none made for
    // it); lib finds bitmaps.
    static ZSVGFill* pathFill(ZSVGDoc* doc, FGLib* lib, ZSVGPath const* path);

    ZSVGDoc* doc;         // owned; null only when it could not be made
    ZBOutStreamBase* out; // the stream given to open; not owned
    bool textAsOutlines;  // texts as filled glyph outlines; true
    bool staticExport;    // static instead of animated export; true
    bool tagClasses;      // node groups get classes from the node tags; false
    float time;           // the time the scene is evaluated at, seconds; set by exportScene

private:
    void exportNodeStatic(FGNode* node, ZSVGGroup* group, FGMatrix const& parent, float parentAlpha);
    void exportNodeAnimated(FGNode* node, ZSVGGroup* parent, bool visibleAbove);
    // The node's content drawn with m and alpha into group.
    void exportContent(FGNode* node, FGMatrix const& m, float alpha, ZSVGGroup* group);
    // Appends a new group to parent; null (memory recorded) when it cannot.
    ZSVGGroup* addGroup(ZSVGGroup* parent);
    // A new path data over the edges, listed with the document; null
    // (memory recorded) when it cannot be made or listed.
    FCSVGPathData* listPathData(FGShapeEdge const* first, int count, bool relative);
    // Appends element to target; false (memory recorded, element deleted)
    // when element is null or cannot be added.
    bool attach(ZSVGGroup* target, ZSVGElement* element);
    // Records a failed allocation in the output.
    void noMemory();

    FGLib* lib;    // the library of the scene being walked; not owned
    bool exported; // exportScene ran
    CSList<ZBStringA> texts;                // the distinct texts sharedText was given
    CSDictionary<ZBStringA, int> textIndex; // position in texts + 1, by text
    CSList<ZSVGLines> lineSets;                // the distinct line lists shareLines was given
    CSDictionary<ZBStringA, int> lineSetIndex; // position in lineSets + 1, by the lists' key text
};

#endif
