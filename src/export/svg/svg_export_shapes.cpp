// Shapes, morphs and texts of the scene as SVG path and text elements, the
// outline record that hashes, compares and writes a run of shape edges, and
// the fill pass that turns scene fill styles into the document's fills.
#include <climits>
#include <cstring>

#include "base/double_convert.h"
#include "base/sip_hash.h"
#include "base/zbx.h"
#include "export/svg/svg_document.h"
#include "export/svg/svg_export.h"
#include "io/text_out_stream.h"
#include "media/picture.h"
#include "scene/float_to_int.h"
#include "scene/library.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// Bytes of one command: a letter and four signed 64-bit numbers.
constexpr int kCommandSize = 96;
// Font units per em of glyph outlines and advances.
constexpr float kEmUnits = 1024.0f;

// An alpha byte scaled by a factor: the integer part of the product + 0.5,
// held to a byte (a factor from an animation curve may pass 1).
unsigned char scaledAlpha(unsigned char alpha, float factor)
{
    int v = zbDoubleToInt(static_cast<float>(alpha) * factor + 0.5f);
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Decimal text of v at out, with a sign always when signed_ is set; returns
// its length.
int putNumber(char* out, int64_t v, bool signed_)
{
    int n = 0;
    uint64_t magnitude = v < 0 ? 0u - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (v < 0)
        out[n++] = '-';
    else if (signed_)
        out[n++] = '+';
    char digits[20];
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    while (d > 0)
        out[n++] = digits[--d];
    return n;
}

// A command letter and its numbers: the first plain, the others signed, so
// that no separator is needed.
int command(char* out, char letter, int64_t const* values, int count)
{
    int n = 0;
    out[n++] = letter;
    for (int i = 0; i < count; ++i)
        n += putNumber(out + n, values[i], i > 0);
    return n;
}

struct Point {
    int64_t x;
    int64_t y;
};

Point mapped(FGMatrix const& m, FGPoint const& p)
{
    float x, y;
    m.map(static_cast<float>(p.x), static_cast<float>(p.y), &x, &y);
    return Point{fgRoundFloat(x), fgRoundFloat(y)};
}

// Path text gathered in a stack buffer and written in pieces.
class PathText {
public:
    explicit PathText(ZBOutASCIIStream* stream_) : stream(stream_), n(0) {}
    ~PathText() { flush(); }
    void add(char const* text, int length)
    {
        if (n + length > static_cast<int>(sizeof buffer))
            flush();
        memcpy(buffer + n, text, static_cast<size_t>(length));
        n += length;
    }
    // The shorter of two forms, the first on a tie.
    void addShorter(char const* first, int firstLength, char const* second, int secondLength)
    {
        if (secondLength < firstLength)
            add(second, secondLength);
        else
            add(first, firstLength);
    }
    void flush()
    {
        if (n > 0)
            stream->write(buffer, n);
        n = 0;
    }

private:
    ZBOutASCIIStream* stream;
    char buffer[1024];
    int n;
};

bool samePoint(FGPoint const& a, int64_t ax, int64_t ay, FGPoint const& b, int64_t bx, int64_t by)
{
    return a.x - ax == b.x - bx && a.y - ay == b.y - by;
}

bool isBitmap(unsigned char type)
{
    return type == FGFillStyle::kRepeatedBitmap || type == FGFillStyle::kClippedBitmap;
}

// The end of the run of edges that starts at first: the next edge that
// starts a new path, or count.
int runEnd(FGShapeEdge const* edges, int count, int first)
{
    int end = first + 1;
    while (end < count && !edges[end].newPath)
        ++end;
    return end;
}

// The line and fill (null: none) a run [first, end) draws with: the line
// of its lead edge (edge first) in styles, the fill of its first edge that
// names one (an outline's settled pieces that lie between two holes name
// none). False when the run draws nothing.
bool runStyles(FGShape const* styles, int first, int end, FGLineStyle const** line, FGFillStyle const** fill)
{
    FGShapeEdge const& lead = styles->edges.data[first];
    *line = nullptr;
    *fill = nullptr;
    if (lead.line >= 1 && lead.line <= styles->lineStyles.count)
        *line = &styles->lineStyles.data[lead.line - 1];
    // An outline drawn the other way round carries its fill in fill 1;
    // the nonzero rule fills it whatever its direction, and over the
    // scene's settled sides gives the area they do.
    int32_t runFill = 0;
    for (int i = first; i < end && runFill == 0; ++i) {
        FGShapeEdge const& e = styles->edges.data[i];
        runFill = e.fill0 != 0 ? e.fill0 : e.fill1;
    }
    if (runFill >= 1 && runFill <= styles->fillStyles.count)
        *fill = &styles->fillStyles.data[runFill - 1];
    // A negative width would make an invalid stroke-width: no line.
    if (*line && (*line)->width < 0)
        *line = nullptr;
    return *fill || (*line && (*line)->width > 0);
}

// Calls visit(first, end, line, fill) for each run of outline's edges (up
// to the next edge that starts a new path) that draws with the styles
// runStyles reads in styles, in order, until visit returns false. False
// when a visit stopped the walk.
template <typename Visit>
bool forEachDrawingRun(FGShape const* outline, FGShape const* styles, Visit visit)
{
    FGShapeEdge const* edges = outline->edges.data;
    int count = outline->edges.count;
    for (int first = 0, end; first < count; first = end) {
        end = runEnd(edges, count, first);
        FGLineStyle const* line;
        FGFillStyle const* fill;
        if (runStyles(styles, first, end, &line, &fill) && !visit(first, end, line, fill))
            return false;
    }
    return true;
}

// The stroke, scene fill style and matrix of a shape's path.
void setStyles(ZSVGPath* path, FGLineStyle const* line, FGFillStyle const* fill, FGMatrix const& m, float alpha)
{
    path->hasStroke = true;
    path->hasStrokeColor = true;
    if (line) {
        path->strokeWidth = line->width;
        path->strokeColor = ZSVGColor(line->red, line->green, line->blue, scaledAlpha(line->alpha, alpha));
    } else {
        path->strokeWidth = 0;
        path->strokeColor = ZSVGColor(0, 0, 0, 255);
    }
    if (fill) {
        path->fillStyle = fill;
        path->fillAlpha = alpha;
        path->noShare = isBitmap(fill->type);
    }
    path->matrix = m;
}

} // namespace

// --- FCSVGPathData ----------------------------------------------------------------

FCSVGPathData::FCSVGPathData(FGShapeEdge const* first, int count, bool relative_) : edgeCount(count), edges(first)
{
    index = -1;
    relative = relative_;
}

unsigned FCSVGPathData::hash() const
{
    if (edgeCount <= 0)
        return 0;
    // Everything matchesWithOffset compares, each point from the first one
    // (32 bits of the difference are enough: equal differences give equal
    // bits). A hash of some points only would put outlines that differ
    // elsewhere into one bucket, and a hash known outside would let chosen
    // data do the same; each of them would be compared with all the others.
    //
    // A point is one message word. An edge that starts where the one
    // before it ended gives its end (and control) point only; each block
    // of 32 edges is preceded by a word of two bits an edge (a curve; a
    // start elsewhere), so that the words read back one way only.
    uint32_t x0 = static_cast<uint32_t>(edges[0].from.x);
    uint32_t y0 = static_cast<uint32_t>(edges[0].from.y);
    auto word = [x0, y0](FGPoint const& p) {
        return uint64_t(static_cast<uint32_t>(p.x) - x0) | (uint64_t(static_cast<uint32_t>(p.y) - y0) << 32);
    };
    auto moved = [this](int i) {
        FGPoint const& at = i > 0 ? edges[i - 1].to : edges[0].from;
        return edges[i].from.x != at.x || edges[i].from.y != at.y;
    };
    ZBSipHasher hasher(zbProcessSipKey());
    hasher.addWord64(static_cast<uint32_t>(edgeCount));
    for (int block = 0; block < edgeCount; block += 32) {
        int end = edgeCount - block < 32 ? edgeCount : block + 32;
        uint64_t kinds = 0;
        for (int i = block; i < end; ++i) {
            int bit = 2 * (i - block);
            kinds |= uint64_t(edges[i].isStraight ? 0 : 1) << bit;
            kinds |= uint64_t(moved(i) ? 1 : 0) << (bit + 1);
        }
        hasher.addWord64(kinds);
        for (int i = block; i < end; ++i) {
            FGShapeEdge const& e = edges[i];
            if ((kinds >> (2 * (i - block) + 1)) & 1)
                hasher.addWord64(word(e.from));
            hasher.addWord64(word(e.to));
            if (!e.isStraight)
                hasher.addWord64(word(e.control));
        }
    }
    return hasher.finish32();
}

bool FCSVGPathData::matchesWithOffset(ZSVGPathData const& other, int* dx, int* dy) const
{
    // Every path data of the exporter's documents is of this class.
    FCSVGPathData const& o = static_cast<FCSVGPathData const&>(other);
    if (o.edgeCount != edgeCount)
        return false;
    if (edgeCount <= 0 || o.edges == edges) {
        *dx = 0;
        *dy = 0;
        return true;
    }
    int64_t x0 = edges[0].from.x, y0 = edges[0].from.y;
    int64_t ox = o.edges[0].from.x, oy = o.edges[0].from.y;
    for (int i = 0; i < edgeCount; ++i) {
        FGShapeEdge const& a = edges[i];
        FGShapeEdge const& b = o.edges[i];
        if (a.isStraight != b.isStraight || !samePoint(b.from, ox, oy, a.from, x0, y0)
            || !samePoint(b.to, ox, oy, a.to, x0, y0)
            || (!a.isStraight && !samePoint(b.control, ox, oy, a.control, x0, y0)))
            return false;
    }
    int64_t offsetX = ox - x0;
    int64_t offsetY = oy - y0;
    if (offsetX < INT_MIN || offsetX > INT_MAX || offsetY < INT_MIN || offsetY > INT_MAX)
        return false;
    *dx = static_cast<int>(offsetX);
    *dy = static_cast<int>(offsetY);
    return true;
}

void FCSVGPathData::write(FGMatrix const& matrix, ZBOutASCIIStream* stream) const
{
    writeEdges(edges, edgeCount, relative, matrix, stream);
}

void FCSVGPathData::writeEdges(FGShapeEdge const* run, int count, bool relativeOnly, FGMatrix const& matrix,
                               ZBOutASCIIStream* stream)
{
    PathText out(stream);
    char absolute[kCommandSize];
    char relativeForm[kCommandSize];
    Point c{0, 0};
    for (int i = 0; i < count; ++i) {
        FGShapeEdge const& e = run[i];
        if (i == 0 || e.from != run[i - 1].to) {
            Point s = mapped(matrix, e.from);
            int64_t const moveTo[2] = {s.x, s.y};
            int a = command(absolute, 'M', moveTo, 2);
            if (i == 0) {
                out.add(absolute, a);
            } else {
                int64_t const moveBy[2] = {s.x - c.x, s.y - c.y};
                out.addShorter(absolute, a, relativeForm, command(relativeForm, 'm', moveBy, 2));
            }
            c = s;
        }
        Point p = mapped(matrix, e.to);
        if (e.isStraight) {
            int64_t const by[2] = {p.x - c.x, p.y - c.y};
            if (relativeOnly) {
                out.add(relativeForm, command(relativeForm, 'l', by, 2));
            } else if (p.x == c.x) {
                out.addShorter(absolute, command(absolute, 'V', &p.y, 1), relativeForm,
                               command(relativeForm, 'v', &by[1], 1));
            } else if (p.y == c.y) {
                out.addShorter(absolute, command(absolute, 'H', &p.x, 1), relativeForm,
                               command(relativeForm, 'h', &by[0], 1));
            } else {
                int64_t const to[2] = {p.x, p.y};
                out.addShorter(absolute, command(absolute, 'L', to, 2), relativeForm,
                               command(relativeForm, 'l', by, 2));
            }
        } else {
            Point q = mapped(matrix, e.control);
            int64_t const by[4] = {q.x - c.x, q.y - c.y, p.x - c.x, p.y - c.y};
            if (relativeOnly) {
                out.add(relativeForm, command(relativeForm, 'q', by, 4));
            } else {
                int64_t const to[4] = {q.x, q.y, p.x, p.y};
                out.addShorter(absolute, command(absolute, 'Q', to, 4), relativeForm,
                               command(relativeForm, 'q', by, 4));
            }
        }
        c = p;
    }
}

// --- FCSVGMorphPath -----------------------------------------------------------------

FCSVGMorphPath::FCSVGMorphPath(FGShapeEdge const* start, FGShapeEdge const* end, int count, ZBStringA const& timing_)
    : ZSVGPath(nullptr), timing(timing_), startEdges(start), endEdges(end), edgeCount(count)
{
}

void FCSVGMorphPath::writeOutline(bool end, FGMatrix const& m, ZBOutASCIIStream* stream) const
{
    FCSVGPathData::writeEdges(end ? endEdges : startEdges, edgeCount, true, m, stream);
}

// --- FCSVGMorphShape ----------------------------------------------------------------

FCSVGMorphShape::FCSVGMorphShape(FGShape const* start_, FGShape const* end_, ZBStringA const& timing_, float alpha_)
    : ZSVGElement(kRuns), start(start_), end(end_), timing(timing_), fills(nullptr), alpha(alpha_), fillCount(0),
      resolved(false)
{
}

FCSVGMorphShape::~FCSVGMorphShape()
{
    zbx_free_hook(fills);
}

bool FCSVGMorphShape::draws(FGShape const* start, FGShape const* end)
{
    return !forEachDrawingRun(start, end, [](int, int, FGLineStyle const*, FGFillStyle const*) { return false; });
}

bool FCSVGMorphShape::makeRuns(ZSVGDoc* doc, ZSVGGroup* group) const
{
    bool complete = true;
    forEachDrawingRun(start, end, [&](int first, int last, FGLineStyle const* line, FGFillStyle const* fill) {
        ZSVGPath* path =
            new FCSVGMorphPath(start->edges.data + first, end->edges.data + first, last - first, timing);
        if (!path) {
            complete = false;
            return true;
        }
        setStyles(path, line, fill, matrix, alpha);
        if (!group->addElement(path)) {
            delete path;
            complete = false;
        }
        return true;
    });
    if (!complete && doc)
        doc->setNoMemory();
    return complete;
}

bool FCSVGMorphShape::expand(ZSVGDoc* doc, ZSVGGroup* group) const
{
    int before = group->children.Count();
    bool complete = makeRuns(doc, group);
    if (!resolved)
        return complete;
    for (int i = before, k = 0; i < group->children.Count(); ++i, ++k) {
        ZSVGPath* path = static_cast<ZSVGPath*>(group->children[i].get());
        if (fills)
            path->fill = k < fillCount ? fills[k] : nullptr;
        else
            path->fill = FCSVGExport::pathFill(doc, nullptr, path);
    }
    return complete;
}

void FCSVGMorphShape::print(ZSVGDoc* doc, ZBOutASCIIStream*, unsigned attributes, FGMatrix const& context)
{
    ZSVGGroup written;
    if (!expand(doc, &written))
        doc->setNoMemory();
    doc->writeChildren(&written, 0, written.children.Count(), context, attributes);
}

void FCSVGMorphShape::resolveFills(ZSVGDoc* doc, FGLib* lib)
{
    // Like paths that have their fills, a resolved morph is passed over.
    if (resolved)
        return;
    resolved = true;
    ZSVGGroup runs;
    makeRuns(doc, &runs);
    int n = runs.children.Count();
    bool colours = true;
    for (int k = 0; k < n && colours; ++k) {
        FGFillStyle const* f = static_cast<ZSVGPath*>(runs.children[k].get())->fillStyle;
        colours = !f || f->type == FGFillStyle::kSolid;
    }
    if (colours)
        return;
    fills = static_cast<ZSVGFill**>(zbx_malloc_hook(static_cast<size_t>(n) * sizeof(ZSVGFill*)));
    if (!fills) {
        doc->setNoMemory();
        return;
    }
    fillCount = n;
    for (int k = 0; k < n; ++k)
        fills[k] = FCSVGExport::pathFill(doc, lib, static_cast<ZSVGPath*>(runs.children[k].get()));
}

// --- Shapes and texts -------------------------------------------------------------------

FCSVGPathData* FCSVGExport::listPathData(FGShapeEdge const* first, int count, bool relative)
{
    FCSVGPathData* data = new FCSVGPathData(first, count, relative);
    if (!data) {
        noMemory();
        return nullptr;
    }
    if (!doc->addPathData(data)) {
        delete data; // the document reported it and did not take it
        return nullptr;
    }
    return data;
}

bool FCSVGExport::attach(ZSVGGroup* target, ZSVGElement* element)
{
    if (!element) {
        noMemory();
        return false;
    }
    if (!target->addElement(element)) {
        delete element;
        noMemory();
        return false;
    }
    return true;
}

void FCSVGExport::exportShape(FGLib*, FGNode* node, FGShape* shape, FGShape* endShape, FGMatrix const& m,
                              float alpha, ZSVGGroup* target)
{
    if (!doc || !shape || !target)
        return;
    // A shape that lost edges or styles would be written in part.
    if (shape->incomplete || (endShape && endShape->incomplete)) {
        noMemory();
        return;
    }
    if (endShape) {
        // The two outlines of a morph pair up edge for edge; shapes that do
        // not cannot be animated into each other.
        if (endShape->edges.count != shape->edges.count)
            return;
        ZBStringA timing;
        if (node)
            timing = sharedText(morphTiming(node->ratio));
        if (!FCSVGMorphShape::draws(shape, endShape))
            return;
        FCSVGMorphShape* morph = new FCSVGMorphShape(shape, endShape, timing, alpha);
        if (morph)
            morph->matrix = m;
        attach(target, morph);
        return;
    }
    forEachDrawingRun(shape, shape, [&](int first, int end, FGLineStyle const* line, FGFillStyle const* fill) {
        FCSVGPathData* data = listPathData(shape->edges.data + first, end - first, false);
        if (!data)
            return true;
        ZSVGPath* path = new ZSVGPath(data);
        if (!path) {
            noMemory();
            return true;
        }
        setStyles(path, line, fill, m, alpha);
        attach(target, path);
        return true;
    });
}

void FCSVGExport::exportText(FGText* text, FGMatrix const& m, float alpha, ZSVGGroup* target)
{
    if (!doc || !text || !target)
        return;
    FGMatrix t = FGMatrix::compose(m, text->matrix);
    for (int i = 0; i < text->elements.count; ++i) {
        FGText::Element const* element = text->elements.data[i];
        if (!element || !element->font)
            continue;
        FGFont* font = element->font;
        ZSVGFill* fill = doc->getColorFill(ZSVGColor(element->color[0], element->color[1], element->color[2],
                                                     scaledAlpha(element->color[3], alpha)));
        float size = static_cast<float>(element->size);
        if (!textAsOutlines) {
            ZSVGText* e = new ZSVGText();
            if (e) {
                e->strokeWidth = 0;
                e->hasStroke = true;
                e->fill = fill;
                ZBFont face = font->font;
                face.height = element->size;
                e->setFont(face);
                e->text = element->text;
                e->matrix = FGMatrix::compose(
                    t, FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, static_cast<float>(element->x), static_cast<float>(element->y)));
            }
            attach(target, e);
            continue;
        }
        // Glyph outlines need no font on the viewer's side.
        float scale = size / kEmUnits;
        for (FGText::GlyphWalk walk(*element); walk.next();) {
            FGShape const* outline = walk.glyph ? walk.glyph->outline : nullptr;
            if (!outline)
                continue;
            if (outline->incomplete) {
                noMemory();
                return;
            }
            if (outline->edges.count > 0) {
                FCSVGPathData* data = listPathData(outline->edges.data, outline->edges.count, false);
                ZSVGPath* path = data ? new ZSVGPath(data) : nullptr;
                if (path) {
                    path->strokeWidth = 0;
                    path->hasStroke = true;
                    path->fill = fill;
                    path->matrix = FGMatrix::compose(t, FGMatrix(scale, scale, 0.0f, 0.0f, static_cast<float>(walk.pen),
                                                                 static_cast<float>(element->y)));
                }
                if (data)
                    attach(target, path);
            }
        }
    }
}

// --- Fills -------------------------------------------------------------------------------

void FCSVGExport::resolveGroupFills(FGLib* library, ZSVGGroup* group)
{
    if (!doc || !group)
        return;
    for (int i = 0; i < group->children.Count(); ++i) {
        ZSVGElement* e = group->children[i].get();
        if (e->kind == ZSVGElement::kGroup) {
            resolveGroupFills(library, static_cast<ZSVGGroup*>(e));
            continue;
        }
        // Every kRuns element of the exporter's documents is a morph shape.
        if (e->kind == ZSVGElement::kRuns) {
            static_cast<FCSVGMorphShape*>(e)->resolveFills(doc, library);
            continue;
        }
        if (e->kind != ZSVGElement::kPath || e->fill)
            continue;
        e->fill = pathFill(doc, library, static_cast<ZSVGPath*>(e));
    }
}

ZSVGFill* FCSVGExport::pathFill(ZSVGDoc* doc, FGLib* library, ZSVGPath const* path)
{
    FGFillStyle const* f = path->fillStyle;
    if (!f)
        return doc->getNoFill();
    // The fill's own placement: a path drawn from its own data has the
    // matrix in its coordinates; a shared one draws the shared outline,
    // which lies offset from its own.
    FGMatrix n = f->matrix;
    bool ownOutline = path->shape ? path->shape->useCount < 2 : path->morphs();
    if (ownOutline) {
        n = FGMatrix::compose(path->matrix, f->matrix);
    } else {
        n.tx -= static_cast<float>(path->offsetX);
        n.ty -= static_cast<float>(path->offsetY);
    }
    switch (f->type) {
    case FGFillStyle::kSolid:
        return doc->getColorFill(ZSVGColor(f->red, f->green, f->blue, scaledAlpha(f->alpha, path->fillAlpha)));
    case FGFillStyle::kLinearGradient:
    case FGFillStyle::kRadialGradient: {
        ZSVGGradient gradient;
        gradient.gradient.count = f->gradient.usedStops();
        for (int k = 0; k < gradient.gradient.count; ++k) {
            FGGradient::Stop stop = f->gradient.stops[k];
            stop.alpha = scaledAlpha(stop.alpha, path->fillAlpha);
            gradient.gradient.stops[k] = stop;
        }
        if (f->type == FGFillStyle::kLinearGradient)
            gradient.setLinear(n);
        else
            gradient.setRadial(n);
        return doc->getGradientFill(doc->addGradient(gradient));
    }
    case FGFillStyle::kRepeatedBitmap:
    case FGFillStyle::kClippedBitmap: {
        FGPicture* entry = library ? library->pictures.getPicture(f->bitmap) : nullptr;
        if (entry && entry->picture)
            return doc->getImageFill(doc->addImage(entry->picture), n);
        return doc->getNoFill();
    }
    default:
        return nullptr; // a fill the document cannot draw stays unset
    }
}
