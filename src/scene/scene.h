// FGScene: the drawing target of one chart: the movie's stage size, frame
// rate, duration and background colour, the root node under which the chart
// layout hangs everything it draws, and the character library that owns the
// characters the nodes show. The chart area owns one scene and rebuilds its
// content for every output; the movie compiler, the picture renderer and
// the SVG and PDF exporters read it. A scene whose build lost a part is
// marked incomplete, and no output makes a file of it: a chart built in part
// is not the chart.
//
// The fill rule. Every edge of a shape names the fill on each of its sides:
// fill 0 on the left of its travel, fill 1 on the right (y grows
// downwards), 0 for none. settleFills, the last step of a build, makes the
// sides of every outline agree with the nonzero winding rule over its edges
// as drawn: an outline's fill lies where its edges wind round the points;
// every edge names it on each side where it lies and on no other, but for
// the repeats of a stretch the outline runs along more than once, which
// name none (FGShape::orientFills). Each path is an outline of its own.
// Every output draws by that one rule and reads the finished scene without
// changing its edges: the movie writes the sides and a player reads them,
// path after path; the pictures read them the same way; the SVG document
// fills each path, every edge as drawn, by the nonzero rule, which gives
// the same area; the PDF fills the edges of one fill together, each edge
// run the way that puts the fill on its left, by the nonzero rule, which
// covers what the paths cover.
#ifndef KLV_SCENE_SCENE_H
#define KLV_SCENE_SCENE_H

#include "scene/library.h"
#include "scene/node.h"

#include <cstddef>
#include <cstdint>

class FGScene {
public:
    unsigned char background[4]; // stage colour red, green, blue, alpha; opaque white (the movie uses RGB)
    int32_t width;               // stage width, twips; 8000 (400 pixels)
    int32_t height;              // stage height, twips; 6000 (300 pixels)
    float frameRate;             // frames per second; 12
    FGNode* root;                // top of the node tree, without content; owned
    FGNode* layer;               // the open layer, a child of the root that addChild fills; null: none;
                                 //   not owned
    FGLib* lib;                  // the character library; owned
    float duration;              // length of the animation, seconds; 3
    bool incomplete;             // a part of the scene could not be made while it was built (memory
                                 //   ran short): every output refuses the scene; false

    // The defaults above; the library is made before the root node. root or
    // lib is null only when memory ran out.
    FGScene();
    // Deletes the root node (with every node still below it), then the
    // library (with every character whose last reference it holds).
    virtual ~FGScene();
    FGScene(FGScene const&) = delete;
    FGScene& operator=(FGScene const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The stage rectangle, (0, width - 1, 0, height - 1) in twips: what
    // the outputs show.
    FGRect stage() const;
    // addChild of the open layer, or of the root node when none is open.
    void addChild(FGNode* node);
    // Adds node under the root and opens it as the layer: until endLayer,
    // addChild puts the nodes under it. Layers do not nest: an open layer
    // ends first. A null node only ends the open one.
    void beginLayer(FGNode* node);
    // Ends the open layer; nodes go under the root again.
    void endLayer();
    // Ends the open layer and unlinks the nodes below the root without
    // deleting them.
    void detachAll();
    // Ends the open layer; clear of the root node: resets it and deletes
    // its children.
    void clear();
    // Settles the fill sides of every shape and morph of the library
    // (FGShape::orientFills, which first thins dense filled outlines to
    // what they enclose; glyph outlines keep the sides their font gives):
    // the step that finishes a built scene, before any output reads it. A
    // path whose settling runs out of memory may stay as it was drawn; the
    // refused request marks a chart's build incomplete.
    void settleFills();
    // Cuts every text shown under the root to the glyphs that can show on
    // the stage (FGText::keepWithin): where each node showing it (directly
    // or through a button) places it, with every place a moving node
    // passes through. A text under a node whose pivot, scale or rotation
    // changes, or whose moves cannot be bounded, stays whole; a text no
    // node shows is left as it is. A text of a few megabytes then costs
    // every output what the chart shows of it (text_cut.cpp).
    void cutTexts();
    // The step that finishes a built scene before any output reads it:
    // cutTexts, then settleFills.
    void finish();
    // The library's factories.
    FGShape* newShape();
    FGMorph* newMorph();
    FGText* newText();
};

#endif
