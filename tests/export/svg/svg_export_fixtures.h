// Test helpers of the SVG exporter: scenes built by hand (rectangles and
// outlines with their styles, fonts of hand-made glyphs), an export run into
// memory, and a short description of the element tree that a walk leaves in
// the document.
#ifndef KLV_TESTS_EXPORT_SVG_SVG_EXPORT_FIXTURES_H
#define KLV_TESTS_EXPORT_SVG_SVG_EXPORT_FIXTURES_H

#include <string>
#include <vector>

#include "export/svg/svg_document.h"
#include "export/svg/svg_export.h"
#include "export/svg/svg_fixtures.h"
#include "io/memory_streams.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

inline FGFillStyle solidFill(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
{
    FGFillStyle f;
    f.type = FGFillStyle::kSolid;
    f.red = r;
    f.green = g;
    f.blue = b;
    f.alpha = a;
    return f;
}

inline FGLineStyle lineStyle(int width, unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
{
    FGLineStyle l;
    l.width = width;
    l.red = r;
    l.green = g;
    l.blue = b;
    l.alpha = a;
    return l;
}

// Appends a closed rectangle path (four edges, a new path) from (x0, y0) to
// (x1, y1) with the 1-based styles fill (0: none) and line (0: none).
inline void addBox(FGShape* shape, int x0, int y0, int x1, int y1, int fill, int line)
{
    shape->penFill0 = fill;
    shape->penFill1 = 0;
    shape->penLine = line;
    shape->penNewPath = true;
    shape->addLine(FGPoint(x0, y0), FGPoint(x1, y0));
    shape->addLine(FGPoint(x1, y0), FGPoint(x1, y1));
    shape->addLine(FGPoint(x1, y1), FGPoint(x0, y1));
    shape->addLine(FGPoint(x0, y1), FGPoint(x0, y0));
}

// A node under parent showing a new shape of the scene with one filled box.
inline FGNode* boxNode(FGScene& scene, FGNode* parent, int x0, int y0, int x1, int y1, FGFillStyle const& fill)
{
    FGNode* node = new FGNode();
    parent->addChild(node);
    FGShape* shape = node->getShape(&scene);
    shape->fillStyles.append(fill);
    addBox(shape, x0, y0, x1, y1, 1, 0);
    return node;
}

// A font without a face: glyphs of a square outline (an em of 1024) with
// the given advances, made by hand.
inline void addSquareGlyph(FGFont& font, int code, int advance)
{
    FGFont::Glyph* g = font.getGlyphRecord(code);
    if (!g)
        return;
    g->outline = new FGShape();
    g->outline->penFill0 = 1;
    addBox(g->outline, 100, -700, 500, 0, 1, 0);
    g->advance = advance;
}

// A text element (one font reference taken).
inline FGText::Element* addTextElement(FGText* text, FGFont* font, int x, int y, int size,
                                       std::vector<unsigned char> const& rgba, wchar_t const* chars)
{
    FGText::Element* e = new FGText::Element();
    e->x = x;
    e->y = y;
    e->font = font;
    if (font)
        font->addRef();
    e->size = size;
    for (int i = 0; i < 4; ++i)
        e->color[i] = rgba[static_cast<size_t>(i)];
    e->text = ZBStringW(chars);
    text->elements.append(e);
    return e;
}

// One export of a scene into memory.
struct ExportRun {
    bool exported = false;
    bool closed = false;
    float time = -1.0f;
    std::string text;
};

struct ExportOptions {
    bool animated = false;
    bool compress = false;
    bool indent = true;
    bool outlines = true;
    bool tagClasses = false;
    FCSVGSceneSettings settings;
};

inline ExportRun runExport(FGScene& scene, ExportOptions const& o = ExportOptions())
{
    ExportRun r;
    ZBOutMemStream out;
    FCSVGExport* e = new FCSVGExport();
    if (e) {
        e->staticExport = !o.animated;
        e->textAsOutlines = o.outlines;
        e->tagClasses = o.tagClasses;
        e->setCompress(o.compress);
        e->setIndent(o.indent);
        e->open(&out);
        r.exported = e->exportScene(&scene, o.settings);
        r.time = e->time;
        r.closed = e->close();
        delete e;
    }
    r.text = bytesOf(out);
    return r;
}

inline std::string transformOf(FGMatrix const& m)
{
    if (ZSVGDoc::isIdentity(m))
        return "";
    char text[ZSVGDoc::kTransformSize];
    ZSVGDoc::formatTransform(m, text);
    return text;
}

// The element tree below group: "g(...)" with the group's class, opacity,
// visibility, transform text and animation markers, then its children in
// braces; "path" and "text" with their transform (matrix) when it is not
// the identity.
inline std::string describeTree(ZSVGGroup const* group)
{
    std::string s;
    for (int i = 0; i < group->children.Count(); ++i) {
        ZSVGElement const* e = group->children[i].get();
        if (!s.empty())
            s += " ";
        if (e->kind == ZSVGElement::kGroup) {
            ZSVGGroup const* g = static_cast<ZSVGGroup const*>(e);
            std::vector<std::string> parts;
            if (!g->className.isEmpty())
                parts.push_back("class=" + std::string(g->className.getChars()));
            if (g->opacity != -1)
                parts.push_back("opacity=" + std::to_string(g->opacity));
            if (g->hasVisibility && !g->visible)
                parts.push_back("hidden");
            ZBStringA t = g->transformText();
            if (!t.isEmpty())
                parts.push_back(t.getChars());
            if (!g->markup.isEmpty())
                parts.push_back("markup");
            if (g->lines.Count() > 0)
                parts.push_back("lines=" + std::to_string(g->lines.Count()));
            s += "g(";
            for (size_t k = 0; k < parts.size(); ++k)
                s += (k ? " " : "") + parts[k];
            s += "){" + describeTree(g) + "}";
        } else {
            s += e->kind == ZSVGElement::kPath ? "path" : "text";
            std::string m = transformOf(e->matrix);
            if (!m.empty())
                s += "[" + m + "]";
        }
    }
    return s;
}

// The document text between "</defs>" and the wrapper's end: the body.
inline std::string bodyOf(std::string const& document)
{
    size_t at = document.find("</defs>");
    size_t end = document.rfind("</g>");
    if (at == std::string::npos || end == std::string::npos || end < at)
        return "";
    at += 7;
    return document.substr(at, end - at);
}

#endif
