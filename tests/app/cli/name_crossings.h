// Test helper of the command line's charts: where the category names of a
// finished scene cross what the plots draw, the axis labels or each other.
// Every text element's glyph box is taken in the text's own frame and
// turned with it (a slanted name is a slanted box, not the upright box
// around it); every shape of the plots is its box in the chart.
#ifndef KLV_TESTS_APP_CLI_NAME_CROSSINGS_H
#define KLV_TESTS_APP_CLI_NAME_CROSSINGS_H

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/program_fixtures.h"
#include "base/double_convert.h"
#include "chart/document/chart_area.h"
#include "chart/layout/plot_area.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/quads.h"

// One thing the finished scene draws: a text element's glyph box or a
// shape's box, with the tag of the chart element it belongs to (the
// nearest tagged node).
struct SceneDrawn {
    int32_t tag;
    std::wstring text; // empty for a shape
    SceneQuad quad;
    int32_t size;      // a text's size as drawn: its element's size scaled by every matrix it is
                       //   drawn with (the nodes' and the text's own), twips; 0 for a shape
    double angle;      // the angle of a text's baseline, degrees counter-clockwise on the screen; 0
};

// visit(node, m, tag) for node and every node under it as they stand once
// every entrance is over: m the node's matrix composed with outer and
// those of the nodes above it, tag the nearest tag at or above it.
template <class Visit>
void zbVisitDrawn(FGNode* node, FGMatrix const& outer, int32_t tag, Visit const& visit)
{
    if (!node)
        return;
    FGMatrix own;
    FGMatrix m = node->getMatrixAt(1.0e6f, own) ? FGMatrix::compose(outer, own) : outer;
    tag = node->tag != 0 ? node->tag : tag;
    visit(node, m, tag);
    for (int i = 0; i < node->children.count; ++i)
        zbVisitDrawn(node->children.data[i], m, tag, visit);
}

// Everything under node as it stands once every entrance is over.
inline void zbCollectDrawn(FGNode* node, FGMatrix const& outer, int32_t tag, std::vector<SceneDrawn>& out)
{
    zbVisitDrawn(node, outer, tag, [&out](FGNode* node, FGMatrix const& m, int32_t tag) {
        FGChar* content = node->getContent();
        if (content && content->kind == FGChar::kText) {
            FGText* text = static_cast<FGText*>(content);
            FGMatrix whole = FGMatrix::compose(m, text->matrix);
            double angle = std::atan2(-double(whole.b), double(whole.a)) * 180.0 / M_PI;
            // A scale of the nodes or of the text draws it larger or smaller
            // than its element's size says.
            double scale = std::sqrt(std::fabs(double(whole.a) * whole.d - double(whole.b) * whole.c));
            for (int i = 0; i < text->elements.count; ++i) {
                // The box in the text's own frame, turned with it.
                FGText::Element const* element = text->elements.data[i];
                FGRect box;
                if (text->getElementBounds(i, FGMatrix(), box))
                    out.push_back(SceneDrawn{tag, zbWide(element->text), zbQuadOf(box, m),
                                             zbDoubleToInt(double(element->size) * scale + 0.5), angle});
            }
        } else if (content && content->kind == FGChar::kShape && !node->clipLayer) {
            FGRect box;
            if (static_cast<FGShape*>(content)->getTransformedBounds(m, box))
                out.push_back(SceneDrawn{tag, std::wstring(), zbQuadOf(box, FGMatrix()), 0, 0.0});
        }
    });
}

// Where the category names of the chart's scene (the labels of its
// primary category axis) cross what the plots draw (their shadows,
// bodies, error bars, overlays, markers and value labels), an axis label
// or each other; "" where none does. names receives the number of names
// drawn.
inline std::string zbNamesCrossing(FCChartArea& chart, int* names)
{
    // The scene's tags: the plots' shapes and value labels, the axis
    // labels.
    int32_t const firstPlotTag = 40;
    int32_t const lastPlotTag = 45;
    int32_t const firstLabelTag = 21;
    int32_t const lastLabelTag = 24;
    FCPlotArea& area = *chart.plotArea;
    FCAxis const& axis = area.hAxis1.categoryAxis ? static_cast<FCAxis const&>(area.hAxis1) : area.vAxis1;
    int32_t nameTag = (axis.horizontal ? 23 : 21) + (axis.primary ? 0 : 1);
    std::vector<SceneDrawn> drawn;
    zbCollectDrawn(chart.scene->root, FGMatrix(), 0, drawn);
    std::vector<SceneDrawn> named;
    std::vector<SceneDrawn> others;
    for (SceneDrawn const& d : drawn) {
        if (d.tag == nameTag && !d.text.empty())
            named.push_back(d);
        else if ((d.tag >= firstPlotTag && d.tag <= lastPlotTag)
                 || (d.tag >= firstLabelTag && d.tag <= lastLabelTag && !d.text.empty()))
            others.push_back(d);
    }
    *names = int(named.size());
    auto shown = [](SceneDrawn const& d) {
        if (d.text.empty())
            return "a shape of tag " + std::to_string(d.tag) + " " + zbQuadText(d.quad);
        std::string text;
        for (wchar_t c : d.text)
            text += c < 128 ? std::string(1, char(c)) : std::string("?");
        return "\"" + text + "\" " + zbQuadText(d.quad);
    };
    std::string out;
    for (size_t i = 0; i < named.size(); ++i) {
        for (size_t j = i + 1; j < named.size(); ++j) {
            if (zbQuadsMeet(named[i].quad, named[j].quad))
                out += shown(named[i]) + " crosses " + shown(named[j]) + "; ";
        }
        for (SceneDrawn const& o : others) {
            if (zbQuadsMeet(named[i].quad, o.quad))
                out += shown(named[i]) + " crosses " + shown(o) + "; ";
        }
    }
    return out;
}

#endif
