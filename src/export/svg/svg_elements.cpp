// The element tree of the SVG writer and how each element prints itself.
#include "export/svg/svg_elements.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/zbx.h"
#include "export/svg/svg_document.h"
#include "export/svg/svg_escape.h"
#include "export/svg/svg_paint.h"
#include "export/svg/svg_path_data.h"
#include "io/text_out_stream.h"

namespace {

ZBStringA textOf(char const* buffer, int length)
{
    ZBStringA s;
    s.append(buffer, length);
    return s;
}

// Appends text to buffer at *n with a separating space when something is
// already there.
void appendPart(char* buffer, int* n, char const* text)
{
    // The caller starts with *n at 0, so the first part gets no leading space. The buffer is
    // terminated after each part and can be used as it stands at any point.
    if (*n > 0)
        buffer[(*n)++] = ' ';
    size_t length = strlen(text);
    memcpy(buffer + *n, text, length);
    *n += static_cast<int>(length);
    buffer[*n] = 0;
}

} // namespace

// --- ZSVGLines -------------------------------------------------------------------------

ZSVGLines::ZSVGLines(ZSVGLines const& other) : block(other.block)
{
    // A copy shares the block and only raises its count. That works because Add never changes a
    // block in place.
    if (block)
        ++block->references;
}

ZSVGLines& ZSVGLines::operator=(ZSVGLines const& other)
{
    // Taken before the own block goes: other may be this list.
    Block* taken = other.block;
    if (taken)
        ++taken->references;
    release();
    block = taken;
    return *this;
}

ZSVGLines::~ZSVGLines()
{
    release();
}

// Drops this list's share and leaves the list empty. The last holder destroys the strings by hand
// before freeing the block, since they were built with placement new in raw memory.
void ZSVGLines::release()
{
    Block* old = block;
    block = nullptr;
    if (!old || --old->references > 0)
        return;
    for (int32_t i = old->count - 1; i >= 0; --i)
        old->lines()[i].~ZBStringA();
    zbx_free_hook(old);
}

// Builds a new block of count + 1 strings on each call, so lists that share the old block keep
// their contents. On failure the result is false and the list is as it was.
bool ZSVGLines::Add(ZBStringA const& line)
{
    int32_t count = Count();
    if (count == INT32_MAX)
        return false;
    size_t bytes = sizeof(Block) + (static_cast<size_t>(count) + 1u) * sizeof(ZBStringA);
    Block* grown = static_cast<Block*>(zbx_malloc_hook(bytes));
    if (!grown)
        return false;
    grown->references = 1;
    grown->count = count + 1;
    for (int32_t i = 0; i < count; ++i)
        new (&grown->lines()[i]) ZBStringA(block->lines()[i]);
    // line may refer to a string of this very list, so it is copied before release can destroy the
    // old block.
    new (&grown->lines()[count]) ZBStringA(line);
    release();
    block = grown;
    return true;
}

// --- ZSVGElement ---------------------------------------------------------------------

ZSVGElement::ZSVGElement(int kind_)
    : kind(kind_), strokeWidth(0), fill(nullptr), hasStroke(false), hasStrokeColor(false)
{
}

// The plain element adds nothing to the group and reports success.
bool ZSVGElement::expand(ZSVGDoc*, ZSVGGroup*) const
{
    return true;
}

ZBStringA const& ZSVGElement::classText() const
{
    // The result is a reference, so elements without a class need an empty string that outlives
    // the call.
    static ZBStringA const kNone;
    return kind == kGroup ? static_cast<ZSVGGroup const*>(this)->className : kNone;
}

int ZSVGElement::formatStrokeWidth(char* buffer) const
{
    // A width of 0 puts stroke="none" in the place of the width attribute, so both cases are
    // governed by the same attribute bit.
    if (strokeWidth == 0)
        return zbx_sprintf(buffer, " stroke=\"none\"");
    return zbx_sprintf(buffer, " stroke-width=\"%d\"", strokeWidth);
}

int ZSVGElement::formatStrokeColor(char* buffer) const
{
    char color[ZSVGColor::kTextSize];
    strokeColor.format(color);
    return zbx_sprintf(buffer, " stroke=\"%s\"", color);
}

int ZSVGElement::formatStrokeOpacity(char* buffer) const
{
    char value[ZSVGDoc::kNumberSize];
    ZSVGDoc::formatOpacity(strokeColor.alpha, value);
    return zbx_sprintf(buffer, " stroke-opacity=\"%s\"", value);
}

// Builds the transform list and returns its length, 0 with an empty text when nothing is set. SVG
// applies the rightmost entry first: a point goes through matrix, then scale, rotation and
// translation. An x shift of 10, a rotation of 90 and an even scale of 2 give "translate(10)
// rotate(90) scale(2)".
int ZSVGGroup::formatTransformText(char* buffer) const
{
    int n = 0;
    buffer[0] = 0;
    char x[ZSVGDoc::kNumberSize];
    char y[ZSVGDoc::kNumberSize];
    char part[ZSVGDoc::kTransformSize];
    if (hasTranslate) {
        ZSVGDoc::formatNumber(translateX, x);
        // SVG reads a missing second value as 0, so a vertical shift below 0.001 is left out.
        if (fabsf(translateY) >= 0.001f) {
            ZSVGDoc::formatNumber(translateY, y);
            zbx_sprintf(part, "translate(%s %s)", x, y);
        } else {
            zbx_sprintf(part, "translate(%s)", x);
        }
        appendPart(buffer, &n, part);
    }
    if (hasRotation) {
        ZSVGDoc::formatNumber(rotation, x);
        zbx_sprintf(part, "rotate(%s)", x);
        appendPart(buffer, &n, part);
    }
    if (hasScale) {
        ZSVGDoc::formatNumber(scaleX, x);
        // With one value SVG scales both axes alike, so 1.5 and 1.50005 print as scale(1.5).
        if (fabsf(scaleX - scaleY) >= 0.0001f) {
            ZSVGDoc::formatNumber(scaleY, y);
            zbx_sprintf(part, "scale(%s %s)", x, y);
        } else {
            zbx_sprintf(part, "scale(%s)", x);
        }
        appendPart(buffer, &n, part);
    }
    if (!ZSVGDoc::isIdentity(matrix)) {
        ZSVGDoc::formatTransform(matrix, part);
        appendPart(buffer, &n, part);
    }
    return n;
}

ZBStringA ZSVGElement::strokeWidthText() const
{
    char buffer[kStrokeTextSize];
    // The formatter fills the buffer while the arguments are evaluated, before textOf copies from
    // it. The three text methods below rely on the same order.
    return textOf(buffer, formatStrokeWidth(buffer));
}

ZBStringA ZSVGElement::strokeColorText() const
{
    char buffer[kStrokeTextSize];
    return textOf(buffer, formatStrokeColor(buffer));
}

ZBStringA ZSVGElement::strokeOpacityText() const
{
    char buffer[kStrokeTextSize];
    return textOf(buffer, formatStrokeOpacity(buffer));
}

ZBStringA ZSVGGroup::transformText() const
{
    char buffer[kTransformTextSize];
    return textOf(buffer, formatTransformText(buffer));
}

void ZSVGElement::writeStroke(ZBOutASCIIStream* stream, unsigned attributes) const
{
    // Without a stroke of its own the element writes nothing here and inherits what an enclosing g
    // sets.
    if (!hasStroke)
        return;
    char buffer[kStrokeTextSize];
    if (attributes & SVGA_STROKE_WIDTH)
        stream->write(buffer, formatStrokeWidth(buffer));
    if (strokeWidth == 0)
        return; // no outline: colour and opacity would say nothing
    if (attributes & SVGA_STROKE_COLOR)
        stream->write(buffer, formatStrokeColor(buffer));
    if (attributes & SVGA_STROKE_OPACITY)
        stream->write(buffer, formatStrokeOpacity(buffer));
}

// --- ZSVGGroup ------------------------------------------------------------------------

ZSVGGroup::ZSVGGroup()
    : ZSVGElement(kGroup), hasTranslate(false), hasRotation(false), hasScale(false), visible(false),
      hasVisibility(false), hasClip(false), translateX(0.0f), translateY(0.0f), rotation(0.0f), scaleX(0.0f),
      scaleY(0.0f), opacity(-1)
{
}

// Appends the child at the end. False for a null child or when the list cannot grow; the child is
// then not touched and stays with the caller.
bool ZSVGGroup::addElement(ZSVGElement* child)
{
    if (!child)
        return false;
    // Room first: a list that refused the counted reference would drop it
    // and with it the caller's child.
    if (children.Count() == children.Capacity()) {
        // Capacity goes 4, 8, 16 and so on. The doubling is done in 64 bits so that it cannot
        // overflow before it is capped.
        int64_t capacity = children.Capacity() == 0 ? 4 : static_cast<int64_t>(children.Capacity()) * 2;
        if (capacity > INT32_MAX)
            capacity = INT32_MAX;
        children.SetCapacity(static_cast<int>(capacity));
        // SetCapacity gives no result that is used here; a capacity still equal to the count shows
        // that it failed.
        if (children.Count() == children.Capacity())
            return false;
    }
    return children.Add(ZBRef<ZSVGElement>(child));
}

void ZSVGGroup::print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const&)
{
    // The clip rectangle goes just before the group: its coordinates are
    // those of the group that refers to it, transform included.
    char clipId[ZSVGDoc::kIdSize];
    if (hasClip) {
        ZSVGDoc::makeId(static_cast<unsigned>(doc->nextId()), clipId);
        // The difference is taken in 64 bits because two 32-bit edges can lie further apart than
        // an int holds: -2000000000 to 2000000000 gives 4000000000, cut to INT_MAX. Reversed edges
        // give 0, as SVG allows no negative width or height.
        auto extent = [](int32_t from, int32_t to) {
            int64_t d = int64_t(to) - from;
            return int(d < 0 ? 0 : (d > INT_MAX ? INT_MAX : d));
        };
        doc->newLine(stream);
        stream->printf("<clipPath id=\"%s\">", clipId);
        ++doc->level;
        doc->newLine(stream);
        stream->printf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>", clipBox.xmin, clipBox.ymin,
                       extent(clipBox.xmin, clipBox.xmax), extent(clipBox.ymin, clipBox.ymax));
        --doc->level;
        doc->newLine(stream);
        stream->printf("</clipPath>");
    }
    doc->newLine(stream);
    stream->printf("<g");
    if (hasClip)
        stream->printf(" clip-path=\"url(#%s)\"", clipId);
    if ((attributes & SVGA_CLASS) && !className.isEmpty())
        stream->printf(" class=\"%s\"", className.getChars());
    writeStroke(stream, attributes);
    // A group without a fill writes none, so its children inherit from further out.
    if (fill && (attributes & SVGA_FILL))
        ZSVGDoc::writeFill(stream, fill);
    // -1 stands for no opacity set; otherwise the low byte is the alpha value.
    if (opacity != -1) {
        char value[ZSVGDoc::kNumberSize];
        ZSVGDoc::formatOpacity(static_cast<unsigned char>(opacity & 0xFF), value);
        stream->printf(" opacity=\"%s\"", value);
    }
    if (hasVisibility && !visible)
        stream->printf(" visibility=\"hidden\"");
    char transform[kTransformTextSize];
    if (formatTransformText(transform) > 0)
        stream->printf(" transform=\"%s\"", transform);
    stream->printf(">");
    ++doc->level;
    // The markup goes out unescaped, so it must already be well-formed XML. It and the lines come
    // before the child elements and are therefore painted beneath them.
    if (!markup.isEmpty()) {
        doc->newLine(stream);
        ZSVGDoc::writeText(stream, markup.getChars(), markup.getLength());
    }
    for (int i = 0; i < lines.Count(); ++i) {
        doc->newLine(stream);
        stream->write(lines[i].getChars(), lines[i].getLength());
    }
    // The children start again from the identity and with all attributes, because this group's
    // transform is already on its own tag and applies to them.
    doc->writeChildren(this, 0, children.Count(), FGMatrix::getIdent(), SVGA_ALL);
    --doc->level;
    doc->newLine(stream);
    stream->printf("</g>");
}

// --- ZSVGPath ---------------------------------------------------------------------------

ZSVGPath::ZSVGPath(ZSVGPathData* shape_)
    : ZSVGElement(kPath), noShare(false), fillAlpha(0.0f), shape(nullptr), fillStyle(nullptr), offsetX(0), offsetY(0)
{
    take(shape_);
    shape = shape_;
}

ZSVGPath::~ZSVGPath()
{
    release(shape);
}

// Counts one more use and makes this path the owner, so with several users the latest one is
// named. Each take needs one release, or the count that decides on sharing in print goes wrong.
void ZSVGPath::take(ZSVGPathData* data)
{
    if (data) {
        ++data->useCount;
        data->owner = this;
    }
}

void ZSVGPath::release(ZSVGPathData* data)
{
    // The records outlive the path: one that still names it as its owner
    // must not lead a later pass (path sharing) to a deleted element.
    if (data) {
        --data->useCount;
        if (data->owner == this)
            data->owner = nullptr;
    }
}

// A plain path has one outline, so the choice between start and end is ignored.
void ZSVGPath::writeOutline(bool, FGMatrix const& m, ZBOutASCIIStream* stream) const
{
    shape->write(m, stream);
}

ZBStringA const& ZSVGPath::timingText() const
{
    static ZBStringA const kNone;
    return kNone;
}

ZSVGMorphPath::ZSVGMorphPath(ZSVGPathData* shape_, ZSVGPathData* endShape_, ZBStringA const& timing_)
    : ZSVGPath(shape_), endShape(nullptr), timing(timing_)
{
    take(endShape_);
    endShape = endShape_;
}

ZSVGMorphPath::~ZSVGMorphPath()
{
    // Only the end outline is released here; the base destructor releases the start outline.
    release(endShape);
}

void ZSVGMorphPath::writeOutline(bool end, FGMatrix const& m, ZBOutASCIIStream* stream) const
{
    (end ? endShape : shape)->write(m, stream);
}

// Must be called while the start tag is still open, since its first output is the closing bracket.
// Both outlines are written with the same matrix, start first, and the caller names the end tag
// that matches what it opened.
void ZSVGPath::writeAnimation(ZBOutASCIIStream* stream, ZSVGDoc* doc, FGMatrix const& m, char const* endTag) const
{
    stream->printf(">");
    ++doc->level;
    doc->newLine(stream);
    stream->printf("<animate attributeName=\"d\" %s values=\"", timingText().getChars());
    writeOutline(false, m, stream);
    stream->printf(";");
    writeOutline(true, m, stream);
    stream->printf("\"/>");
    --doc->level;
    doc->newLine(stream);
    stream->printf("%s", endTag);
}

void ZSVGPath::print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const& context)
{
    // A morph's static outline is its end; the animation runs from the start.
    if (!hasOutlines())
        return;
    bool morph = morphs();
    ZSVGPathData const* drawn = drawnData();
    bool imageFill = fill && fill->kind == ZSVGFill::kImage && fill->image;

    if (imageFill) {
        // The picture is drawn first, clipped by the outline mapped into
        // the picture's own coordinates.
        char clipId[ZSVGDoc::kIdSize];
        ZSVGDoc::makeId(static_cast<unsigned>(doc->nextId()), clipId);
        doc->newLine(stream);
        stream->printf("<clipPath id=\"%s\">", clipId);
        ++doc->level;
        // The path matrix takes a point to where it is drawn, and the inverse fill matrix takes it
        // back into the picture. With a shift of 30 and a picture scaled by 2, x = 10 goes to 40
        // and then to 20; the transform on the use element below brings it to 40 again.
        FGMatrix toPicture = FGMatrix::compose(ZSVGDoc::invert(fill->matrix), matrix);
        doc->newLine(stream);
        stream->printf("<path d=\"");
        writeOutline(morph, toPicture, stream);
        stream->printf("\"");
        if (morph)
            writeAnimation(stream, doc, toPicture, "</path>");
        else
            stream->printf("/>");
        --doc->level;
        doc->newLine(stream);
        stream->printf("</clipPath>");
        char imageId[ZSVGDoc::kIdSize];
        ZSVGDoc::makeId(static_cast<unsigned>(fill->image->id), imageId);
        doc->newLine(stream);
        stream->printf("<use xlink:href=\"#%s\" clip-path=\"url(#%s)\"", imageId, clipId);
        ZSVGDoc::writeTransform(stream, FGMatrix::compose(context, fill->matrix));
        stream->printf("/>");
        // With an explicit width of 0 the picture is all there is to draw. Otherwise the outline
        // follows on top, with no fill, so that it does not cover the picture.
        if (hasStroke && strokeWidth == 0)
            return;
    }

    // Path data with two or more uses is referred to by id, the others are written in place.
    bool shared = drawn && drawn->useCount >= 2;
    doc->newLine(stream);
    if (shared) {
        char id[ZSVGDoc::kIdSize];
        ZSVGDoc::makeId(static_cast<unsigned>(drawn->index), id);
        stream->printf("<use xlink:href=\"#%s\"", id);
    } else {
        stream->printf("<path");
    }
    writeStroke(stream, attributes);
    // Written whatever the attribute bits say: without it SVG would fill the path with an
    // inherited colour or with black.
    if (!fill || fill->kind == ZSVGFill::kImage) {
        ZSVGFill const* none = doc->getNoFill();
        if (none)
            ZSVGDoc::writeFill(stream, none);
        else
            stream->printf(" fill=\"none\"");
    } else if (attributes & SVGA_FILL) {
        ZSVGDoc::writeFill(stream, fill);
    }
    if (shared) {
        // The shared outline is used by paths with different matrices, so the matrix has to go on
        // the referring element.
        ZSVGDoc::writeTransform(stream, FGMatrix::compose(context, matrix));
    } else {
        // The coordinates already hold the matrix; the context has no part
        // in them.
        stream->printf(" d=\"");
        writeOutline(morph, matrix, stream);
        stream->printf("\"");
    }
    if (morph)
        writeAnimation(stream, doc, matrix, shared ? "</use>" : "</path>");
    else
        stream->printf("/>");
}

// --- ZSVGText ----------------------------------------------------------------------------

ZSVGText::ZSVGText() : ZSVGElement(kText)
{
    // Gives the key a value that matches the default font, even when setFont is never called.
    buildKey();
}

void ZSVGText::setFont(ZBFont const& f)
{
    // Passing the text's own font is allowed: the copy is skipped and the key is still rebuilt.
    if (&f != &font)
        font = f;
    buildKey();
}

// Joins face name, italic and bold marks into one text: an italic Arial of weight 700 gives
// "Arial*I*B", and weight 400 gives "*b" at the end. The size is left out because it is an
// attribute with its own bit.
void ZSVGText::buildKey()
{
    int length = 0;
    // The bound matters for a name that fills the whole array and has no terminator.
    while (length < ZBFont::kFaceNameSize && font.faceName[length] != 0)
        ++length;
    ZBStringW key;
    key.append(font.faceName, length);
    key.append(font.italic ? L"*I" : L"*i", 2);
    key.append(font.weight > 400 ? L"*B" : L"*b", 2);
    fontKey = key;
}

void ZSVGText::print(ZSVGDoc* doc, ZBOutASCIIStream* stream, unsigned attributes, FGMatrix const& context)
{
    doc->newLine(stream);
    stream->printf("<text");
    writeStroke(stream, attributes);
    if (attributes & SVGA_FILL)
        ZSVGDoc::writeFill(stream, fill);
    if (attributes & SVGA_FONT)
        ZSVGDoc::writeFont(stream, font);
    if (attributes & SVGA_FONT_SIZE)
        ZSVGDoc::writeFontSize(stream, font.height);
    // No x or y is written, so the position comes from this transform alone and the context must
    // be part of it.
    ZSVGDoc::writeTransform(stream, FGMatrix::compose(context, matrix));
    stream->printf(">");
    // No line break goes between the tags, since white space there would count as part of the
    // text.
    svgWriteCharacterData(stream, text.getChars(), text.getLength());
    stream->printf("</text>");
}
