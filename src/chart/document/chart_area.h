// FCChartArea: the document object of one chart. It owns the chart's scene,
// its style record and the laid-out elements, the fonts its style file
// carried (registered with the font system while the chart area lives), the
// current selection and the selection outlines of a build. The pictures its
// fills use live in the scene library's picture table; the style file's
// pictures section stores them:
//
//   version 3, count n, then n times: the table index (4) and a blob of
//   kind 1 holding the entry: use JPEG 1, quality 4, has picture 1; with a
//   picture: packing 1 (0 plain, else zlib), the picture record (packed:
//   in version 1 the zlib stream follows directly, in versions 2 and 3 it
//   is a nested blob of kind 1), the encoded body's size 4 and, in version 3
//   with a size above 0, the body and its tag code 1.
//
// The title and the legend are made with the chart area, pointed at it and
// at the title and legend styles of its style record, and follow a new
// style record.
#ifndef KLV_CHART_DOCUMENT_CHART_AREA_H
#define KLV_CHART_DOCUMENT_CHART_AREA_H

#include <cstddef>
#include <cstdint>

#include "base/zbx.h"
#include "chart/document/element.h"

// The movie settings the chart hands to the compiler, in the compiler's
// order.
struct FCMovieSettings {
    bool looping;   // the style's looping flag
    bool protect;   // the style's protect flag
    bool fontInfo;  // fonts carry names and codes: the inverse of protect
    bool compress;  // the style's compress flag
    bool printable; // always false

    FCMovieSettings() : looping(false), protect(false), fontInfo(false), compress(false), printable(false) {}
};

class FCAnnotsList;
class FCChartAreaStyle;
class FCChartSelRep;
class FCData;
class FCLegend;
class FCPlotArea;
class FCSelection;
class FCTitle;
class FGNode;
class FGPicture;
class FGScene;
class ZBDecodeBudget;
class ZBEmbeddedFonts;
class ZBInStreamBase;
class ZBOutMemStream;
class ZBOutStreamBase;
class ZBStringW;
class ZBPicture;

class FCChartArea : public FCElement {
public:
    FGScene* scene;                  // filled by every build; owned; null only when memory ran out
    FCChartAreaStyle* style;         // the style record; owned; null only when memory ran out
    FCPlotArea* plotArea;            // owned; null only when memory ran out
    FCTitle* title;                  // owned; null only when memory ran out
    FCLegend* legend;                // owned; null only when memory ran out
    FGNode* backgroundNode;          // painted with the style's fill, scene tag 1; owned; null
    FGNode* borderNode;              // drawn with the style's border, scene tag 2; owned; null
    FGNode* loopCoverNode;           // fades in at the end of a looping movie, scene tag 3; owned; null
    ZBEmbeddedFonts* embeddedFonts;  // fonts of the style file, registered while this lives; owned; null
    FCChartSelRep* selectionReps;    // selection outlines of the last build; owned; null
    bool wantSelectionReps;          // non-animated builds make selection outlines; false
    FCSelection* selection;          // the current selection; owned
    bool transparentBackground;      // a style without fill leaves the chart unpainted; true
    bool spare;                      // not used; false
    bool tooManyObjects;             // the last build was a movie's and stopped after the layout: its
                                     //   plots certainly need more display depths than a movie holds
                                     //   (kFGMaxMovieObjects); the scene is then incomplete; false
    int64_t leastDepths;             // the display depths the plots of the last build certainly take in
                                     //   a movie, as counted before any node was made
                                     //   (FCPlotArea::leastMovieDepths); 0 unless it was a movie's

    // An empty scene, the plot area, the title and the legend, a style
    // record with its defaults whose element styles they use, a new
    // selection.
    FCChartArea();
    // Deletes the nodes; unregisters the embedded fonts from the font
    // system, then deletes them; deletes selection, outlines, style, plot
    // area, title, legend and scene.
    ~FCChartArea() override;

    // Takes style (owned) in place of the current one, which is deleted;
    // the plot area, the title and the legend use its styles.
    void setStyle(FCChartAreaStyle* newStyle);
    // The style's annotations; owned by the style; null without a style.
    FCAnnotsList* getAnnotations() const;
    void setWantSelectionReps(bool want) { wantSelectionReps = want; }

    // --- The build ---

    // Makes the plot styles cover series 0 .. seriesCount - 1 (skipping
    // the empty slots of data when data is given); unassigned series join
    // the last plot style; surplus series styles and empty plot styles go.
    void assignSeriesToPlots(int seriesCount, FCData* data);
    // Builds the scene from the style and data: assigns series, lays the
    // elements out, builds their nodes and adds them in z-order.
    // noAnimation: false for movies and SVG, true for pictures and PDF.
    // interactive is set for movies only: the plots make their chart-event
    // buttons and a looping chart gets its cover (an SVG is animated
    // without buttons and plays once), and a chart whose plots certainly
    // need more display depths than a movie holds is refused after the
    // layout, before any node is made (tooManyObjects). When an allocation
    // was refused meanwhile (zbx_alloc_failures), a part of the chart may
    // be missing: the scene is marked incomplete and no output takes it.
    void buildScene(FCData* data, bool noAnimation, bool interactive);
    // interactive = !noAnimation.
    void buildScene(FCData* data, bool noAnimation) { buildScene(data, noAnimation, !noAnimation); }
    // Lays title, legend and plot area out in the chart rectangle; records
    // the room the title and the legend take in the style (unless they
    // have an offset). The plot area is laid out only when at least 200
    // twips remain each way.
    void layout(FCData* data);
    // The chart's background (tag 1), border (tag 2) and, for an animated
    // looping movie that fades out, its cover node (tag 3); forMovie: the
    // scene becomes a movie (the cover is made for nothing else).
    void buildBackground(bool animate, bool forMovie);
    // Lays out, sets the scene's size, rate, duration and colour, builds
    // every element and adds the nodes in z-order with the annotation
    // layers. The plots must have been created. The scene is marked
    // incomplete when an allocation was refused meanwhile, or when an
    // interactive build stops after the layout because the plots' least
    // count of movie depths (FCPlotArea::leastMovieDepths) passes
    // kFGMaxMovieObjects: tooManyObjects is then set and the scene left
    // empty.
    void build(FCData* data, bool noAnimation, bool interactive);
    void build(FCData* data, bool noAnimation) { build(data, noAnimation, !noAnimation); }
    // Gives back what the last build made, for a build or an output that
    // found no memory: the scene's nodes are detached, the plots (with
    // their nodes), the selection outlines and the library's characters
    // but the fonts go, and the scene stays marked incomplete, so that no
    // output takes it. The next build makes everything again.
    void releaseBuild();
    // Compiles the scene into an SWF movie in memory; the stream is
    // created when out is null. data is not used. False when the compiler
    // fails or the build stopped for too many objects; *tooManyObjects
    // (when given) tells whether it failed because the chart needs more
    // objects than one movie holds, as counted by the build or by the
    // compiler.
    bool compileMovie(FCData* data, ZBOutMemStream*& out, bool* tooManyObjects = nullptr);
    // The same into out after the bytes it holds, for a stream that can go
    // back to write the header (FGCompiler::compileToStream): the movie is
    // never held whole in memory.
    bool compileMovieTo(FCData* data, ZBOutStreamBase& out, bool* tooManyObjects = nullptr);
    // The same into a file.
    bool compileMovieToFile(FCData* data, ZBStringW const& path);
    // The settings both compile operations use.
    void getMovieSettings(FCMovieSettings& settings) const;

    // Adds the picture (taken) to the scene's picture table, which keeps an
    // equal entry instead; that entry's index, 0 for a null picture or when
    // nothing was added.
    int addPicture(ZBPicture* picture);
    // The entry at index of the scene's picture table, or null for a
    // negative index, one not below the table's slots or an empty slot;
    // owned by the table.
    FGPicture* getPicture(int index) const;

    // The style's record.
    void writeStyle(ZBOutStreamBase& out);
    void readStyle(ZBInStreamBase& in);
    // The pictures record of the pictures the style uses (version 3).
    void writePictures(ZBOutStreamBase& out);
    // Empties the picture table, then reads a pictures record of version 1
    // to 3 into it. Nothing is read from a stream in error. Another
    // version, a table index below 1 or not below the stream's length, or
    // an entry whose picture cannot be read set kZBOSMalformed (unless a
    // status is there) and leave the table empty; so do a picture past
    // kFCStylePictureMaxPixels or past the budget (kZBOSOverBudget) and no
    // memory for an entry (kZBOSNoMemory). Each picture's pixel block comes
    // off budget, the style load's (null: a budget of kFCStyleLoadBudget of
    // the call's own). A packed picture is inflated no further than its
    // record states.
    void readPictures(ZBInStreamBase& in, ZBDecodeBudget* budget = nullptr);

private:
    FCChartAreaStyle* builtStyle; // the record the last build laid the chart out with where its
                                  //   texts were scaled down for the names (holdNamesSize): its
                                  //   plots and its annotations' nodes use it until the next build
                                  //   or releaseBuild; owned; null

    // Points the title and the legend at the style record's title and
    // legend styles (null without a style record).
    void pointElementsAtStyle();
    // What build does once the chart is laid out: the scene's size, rate,
    // duration and colour, every element's nodes in z-order; refused is
    // the count of refused allocations when the build began.
    void buildNodes(FCData* data, bool animate, bool forMovie, uint64_t refused);

    // --- The names' size held (chart_names_scale.cpp) ---

    // Where the names of the upright category axis (a bar chart's, which
    // stand level beside the plot) come out smaller than their own size,
    // cut or left out, because the texts, gaps and lines beside them,
    // which grow with the chart, leave them too little of its width: lays
    // the chart out with a copy of the style whose contents are scaled
    // down (scaleContents) to the largest scale, not below the one at
    // which the names' own size is the least size (6 pixels), at which
    // every name shows whole at its own size, where that draws them larger
    // or shows them whole. style is then that copy (builtStyle, with the
    // number format of the style given, which kept takes back) until the
    // build ends. A taller chart thus keeps the names of a shorter one.
    void holdNamesSize(FCData* data, FCChartAreaStyle* kept);
    // Lays the chart out with a copy of kept whose contents are scaled by
    // factor (kept itself for 1): the elements and new plots point at it,
    // the copy becomes builtStyle. False when memory for the copy ran out.
    bool layOutScaled(FCData* data, FCChartAreaStyle* kept, float factor);
    // The elements back on style, new plots from it, builtStyle deleted.
    void dropBuiltStyle();
};

#endif
