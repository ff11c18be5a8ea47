// The value labels and markers of a built scene as it shows them at one
// time, read from the scene's nodes, the check that no label stands on
// another and the check that a picture shows every glyph of the labels
// shown; and the bundled styles with every value labelled: the tests of
// the labels set apart and of the README's words about them.
#ifndef KLV_TESTS_APP_CLI_SEEN_LABELS_H
#define KLV_TESTS_APP_CLI_SEEN_LABELS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/cli/document_output.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/series_style.h"
#include "export/svg/svg_check.h"
#include "media/picture_fixtures.h"
#include "player/render/scene_render.h"
#include "scene/compiler.h"
#include "scene/geometry.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/render_compare.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

// A value label as a scene shows it at one time: its series (the sub-tag),
// its text, whether it shows, its backing and each of its glyphs on the
// stage (twips).
struct SeenLabel {
    int series = -1;
    std::string text;
    bool shown = false;
    FGNode* node = nullptr;
    FGRect backing;
    std::vector<FGRect> glyphs;
};

// A marker as the scene shows it (tag 44): its series and its box.
struct SeenMarker {
    int series;
    FGRect box;
};

inline bool zbBoxesMeet(FGRect const& a, FGRect const& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// Into the box the rectangle r, or r itself when *any says there is no box
// yet.
inline void zbUniteBox(FGRect* into, bool* any, FGRect const& r)
{
    *into = *any ? into->unite(r) : r;
    *any = true;
}

inline bool zbShownAt(FGNode const* node, float t)
{
    return node->visible.curve ? node->visible.curve->get(t) != 0 : node->visible.value;
}

// The boxes of text's glyphs, each at its pen, mapped through m.
inline void zbGlyphBoxes(FGText const& text, FGMatrix const& m, std::vector<FGRect>& out, std::string& chars)
{
    FGMatrix outer = FGMatrix::compose(m, text.matrix);
    for (int i = 0; i < text.elements.count; ++i) {
        FGText::Element const* element = text.elements.data[i];
        float s = float(element->size) / 1024.0f;
        for (FGText::GlyphWalk walk(*element); walk.next();) {
            if (!walk.glyph)
                continue;
            chars += char(walk.code);
            FGMatrix place(s, s, 0.0f, 0.0f, float(walk.pen), float(element->y));
            FGRect box;
            if (walk.glyph->outline && walk.glyph->outline->getTransformedBounds(FGMatrix::compose(outer, place), box))
                out.push_back(box);
        }
    }
}

// The value labels (tag 45) and the markers (tag 44) of node's subtree at
// time t; parent maps node's parent to the stage; shown, tag and subTag are
// the parent's.
inline void zbCollectSeen(FGNode* node, FGMatrix const& parent, float t, bool shown, int tag, int subTag,
             std::vector<SeenLabel>& labels, std::vector<SeenMarker>& markers)
{
    if (!node)
        return;
    if (node->tag != 0) {
        tag = node->tag;
        subTag = node->subTag;
    }
    shown = shown && zbShownAt(node, t);
    FGMatrix m = parent;
    FGMatrix local;
    if (node->getMatrixAt(t, local))
        m = FGMatrix::compose(parent, local);
    if (tag == 44 && node->content && node->content->kind == FGChar::kShape) {
        FGRect box;
        if (shown && static_cast<FGShape const*>(node->content)->getTransformedBounds(m, box))
            markers.push_back({subTag, box});
    }
    // A label: a node of tag 45 with a text among its children, its
    // backing the shapes beside the text.
    if (tag == 45) {
        SeenLabel label;
        bool anyBacking = false;
        for (int i = 0; i < node->children.count; ++i) {
            FGNode* child = node->children.data[i];
            if (!child || !child->content)
                continue;
            FGMatrix cm = m;
            if (child->getMatrixAt(t, local))
                cm = FGMatrix::compose(m, local);
            if (child->content->kind == FGChar::kText && !child->content->empty()) {
                zbGlyphBoxes(*static_cast<FGText const*>(child->content), cm, label.glyphs, label.text);
                label.node = node;
            } else if (child->content->kind == FGChar::kShape) {
                FGRect box;
                if (static_cast<FGShape const*>(child->content)->getTransformedBounds(cm, box))
                    zbUniteBox(&label.backing, &anyBacking, box);
            }
        }
        if (label.node) {
            label.series = subTag;
            label.shown = shown;
            if (!anyBacking) {
                for (FGRect const& g : label.glyphs)
                    zbUniteBox(&label.backing, &anyBacking, g);
            }
            labels.push_back(label);
            return;
        }
    }
    for (int i = 0; i < node->children.count; ++i)
        zbCollectSeen(node->children.data[i], m, t, shown, tag, subTag, labels, markers);
}

// What the scene shows at t.
struct SeenChart {
    std::vector<SeenLabel> labels;
    std::vector<SeenMarker> markers;
};

inline SeenChart zbSeenAt(FGScene& scene, float t)
{
    SeenChart chart;
    zbCollectSeen(scene.root, FGMatrix(), t, true, 0, -1, chart.labels, chart.markers);
    return chart;
}

inline std::string zbDescribeLabel(SeenLabel const& label)
{
    return "\"" + label.text + "\" of series " + std::to_string(label.series);
}

// No glyph of a shown label lies under another shown label's backing or
// glyphs, and no shown label's backing covers a marker of another series.
// Returns the number of labels shown.
inline int zbExpectLabelsApart(SeenChart const& chart)
{
    int shown = 0;
    for (SeenLabel const& a : chart.labels) {
        if (!a.shown)
            continue;
        ++shown;
        for (SeenLabel const& b : chart.labels) {
            if (&a == &b || !b.shown)
                continue;
            for (FGRect const& g : a.glyphs) {
                EXPECT_FALSE(zbBoxesMeet(g, b.backing)) << zbDescribeLabel(a) << " under the backing of " << zbDescribeLabel(b);
                for (FGRect const& h : b.glyphs)
                    EXPECT_FALSE(zbBoxesMeet(g, h)) << zbDescribeLabel(a) << " under the glyphs of " << zbDescribeLabel(b);
            }
        }
        for (SeenMarker const& marker : chart.markers)
            EXPECT_FALSE(marker.series != a.series && zbBoxesMeet(a.backing, marker.box))
                << zbDescribeLabel(a) << " over a marker of series " << marker.series;
    }
    return shown;
}

// In the picture, every glyph of every shown label shows: a pixel darker
// than the labels' grey backing (200) lies in its box away from every
// other label's glyphs. A glyph that another label's backing covers shows
// that backing's grey there; the dot of a small label, drawn smoothly,
// shows no darker than some 190.
inline void zbExpectGlyphsShow(RgbPicture const& picture, SeenChart const& chart)
{
    ASSERT_TRUE(picture.ok()) << picture.error;
    for (SeenLabel const& label : chart.labels) {
        if (!label.shown)
            continue;
        for (size_t g = 0; g < label.glyphs.size(); ++g) {
            FGRect const& box = label.glyphs[g];
            int dark = 0;
            int darkest = 255;
            for (int y = box.ymin / 20; y <= (box.ymax - 1) / 20 && y < picture.height; ++y) {
                for (int x = box.xmin / 20; x <= (box.xmax - 1) / 20 && x < picture.width; ++x) {
                    FGRect const pixel(x * 20, x * 20 + 20, y * 20, y * 20 + 20);
                    bool others = false;
                    for (SeenLabel const& other : chart.labels)
                        for (FGRect const& h : other.glyphs)
                            others = others || (&other != &label && other.shown && zbBoxesMeet(pixel, h));
                    unsigned char const* p = picture.at(x, y);
                    int level = std::max({int(p[0]), int(p[1]), int(p[2])});
                    if (!others)
                        darkest = std::min(darkest, level);
                    dark += !others && level < 196 ? 1 : 0;
                }
            }
            EXPECT_GT(dark, 0) << "glyph " << g << " of " << zbDescribeLabel(label) << ", darkest " << darkest;
        }
    }
}

// The bundled style name (a file of samples/) with every series' values
// labelled as the bundled label styles label them, the value on a grey
// backing, saved in work; its path, empty when it cannot be loaded or
// saved.
inline std::string zbLabelledStyle(ZBTempDir const& work, std::string const& name)
{
    FCChartArea* styled = nullptr;
    std::string path = KLV_SOURCE_DIR "/samples/" + name + ".kcs";
    if (fcGenLoadStyle(ZBStringW(path.c_str()), ZBStringW(), &styled) != 0 || !styled)
        return std::string();
    FCPlotAreaStyle* plot = styled->style->plotAreaStyle;
    for (int i = 0; i < plot->seriesStyles.count; ++i) {
        FCSeriesStyle* series = plot->ownSeriesStyle(i);
        if (!series)
            continue;
        series->defaultLabelStyle.contents = 0x04;
        series->labelMode = kFCShowEveryNth;
        FCFrameStyle& backing = series->defaultLabelStyle.frame;
        backing.setNone();
        backing.fill.type = kFCFillSolid;
        backing.fill.color = FCColor(0xC8, 0xC8, 0xC8, 0xFF);
    }
    std::string style = work.file(name + ".kcs");
    bool saved = fcSaveStyleFile(ZBStringW(style.c_str()), styled, nullptr, nullptr, nullptr, false, nullptr);
    delete styled;
    return saved ? style : std::string();
}

// Our player's frame of the chart's movie (area built as a movie) once its
// plot has come to rest: its last, or the last before a looping movie
// fades out; the movie is made in work. A picture with its error set where
// it cannot be had.
inline RgbPicture zbMovieAtRest(FCChartArea* area, ZBTempDir const& work, int width, int height)
{
    RgbPicture played;
    FGCompiler compiler;
    if (!compiler.compileToFile(work.wide("c.swf"), area->scene)) {
        played.error = "the movie could not be made";
        return played;
    }
    std::string swf = work.read("c.swf");
    SwfMovie walked = swfWalk(ByteVec(swf.begin(), swf.end()));
    EXPECT_TRUE(walked.ok()) << walked.report();
    FCChartAreaStyle const& look = *area->style;
    float rest = area->scene->duration;
    if (look.looping && look.loopKind != FCChartAreaStyle::kLoopNoCover)
        rest -= look.fadeTime;
    int frame = std::min(walked.frameCount - 1, std::max(0, int(rest * area->scene->frameRate) - 1));
    ZBPicture* picture = FCRenderZlash::renderMovieFile(work.wide("c.swf"), width, height, frame);
    if (!picture) {
        played.error = "our player drew no frame";
        return played;
    }
    played.rgb = picturePixels(picture, &played.width, &played.height);
    delete picture;
    return played;
}

// rsvg-convert's drawing of the chart's animated SVG document (area built
// animated, as the command line writes it) once every animation has ended,
// read at the pixels of the glyphs of chart's labels shown; white
// elsewhere. The document must animate and pass the checks.
inline RgbPicture zbDocumentEndAtGlyphs(FCChartArea* area, SeenChart const& chart, int width, int height)
{
    RgbPicture end;
    unsigned char* bytes = nullptr;
    int size = 0;
    if (!fcGenEncodeSvg(area, false, false, &bytes, &size)) {
        end.error = "the document could not be made";
        return end;
    }
    SvgToCheck document{std::string(reinterpret_cast<char const*>(bytes), size_t(size)), {}, true};
    zbx_free_hook(bytes);
    EXPECT_NE(document.bytes.find("<animate"), std::string::npos);
    for (SeenLabel const& label : chart.labels)
        if (label.shown)
            for (FGRect const& g : label.glyphs)
                for (int y = g.ymin / 20; y <= (g.ymax - 1) / 20 && y < height; ++y)
                    for (int x = g.xmin / 20; x <= (g.xmax - 1) / 20 && x < width; ++x)
                        document.pixels.push_back({x, y});
    SvgChecked checked = svgCheckAll({document})[0];
    EXPECT_EQ(checked.problems, "ok");
    if (checked.pixels.size() != document.pixels.size()) {
        end.error = "rsvg-convert read " + std::to_string(checked.pixels.size()) + " pixels";
        return end;
    }
    end.width = width;
    end.height = height;
    end.rgb.assign(size_t(width) * size_t(height) * 3, 255);
    for (size_t k = 0; k < document.pixels.size(); ++k) {
        std::string const& rgba = checked.pixels[k];
        if (rgba.size() != 8)
            continue;
        unsigned char* p =
            &end.rgb[(size_t(document.pixels[k].second) * size_t(width) + size_t(document.pixels[k].first)) * 3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<unsigned char>(std::stoi(rgba.substr(size_t(2 * c), 2), nullptr, 16));
    }
    return end;
}

#endif
