// The SVG document: output chain, registries, frame of the document and the
// child writer.
#include "export/svg/svg_document.h"

#include <new>
#include <utility>

#include "base/zbx.h"
#include "io/text_out_stream.h"
#include "io/zlib_streams.h"

namespace {

// An array rather than a pointer, because writeHeader takes its length from sizeof, less the
// terminator.
char const kDocType[] =
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">";

// The digits of makeId in order of value; ids therefore differ by letter case.
char const kIdDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Stream objects have no hook-aware operator new of their own: they are
// placed into hook memory and taken down by hand.
template <class T, class... Args>
T* hookNew(Args&&... args)
{
    // Without memory no constructor runs and the result is null, which callers must test. The
    // object has to go back through hookDelete, not delete.
    void* block = zbx_malloc_hook(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void hookDelete(T* object)
{
    if (object) {
        object->~T();
        zbx_free_hook(object);
    }
}

} // namespace

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void* ZSVGDoc::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void ZSVGDoc::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

// There is no target to carry an error yet, so a failed allocation is remembered in
// pendingNoMemory until open passes it on.
ZSVGDoc::ZSVGDoc()
    : level(0), target(nullptr), zstream(nullptr), textStream(nullptr), width(0), height(0), suppressBreak(true),
      lastId(0), compress(false), indent(true), pendingNoMemory(false)
{
    root = new ZSVGGroup();
    if (!root)
        pendingNoMemory = true;
    // Added before any other fill, because getNoFill looks for it at index 0.
    ZSVGFill* none = new ZSVGFill(ZSVGFill::kNone);
    if (!none || !fills.Add(ZBRef<ZSVGFill>(none)))
        pendingNoMemory = true;
}

ZSVGDoc::~ZSVGDoc()
{
    // The tree goes first: its paths lower the use counts of path data that
    // are still alive.
    root.reset();
    zbDestroyTArray(images);
    zbDestroyTArray(pathData);
    gradients.Clear();
    fills.Clear();
    hookDelete(zstream);
    zstream = nullptr;
    hookDelete(textStream);
    textStream = nullptr;
}

// Builds the chain text stream, optional zlib stream, out. The compress flag must be set before
// this call. The target is only pointed to and never deleted here; streams of an earlier open are
// taken down first, the upper one before the one it writes into.
void ZSVGDoc::open(ZBOutStreamBase* out)
{
    hookDelete(textStream);
    textStream = nullptr;
    hookDelete(zstream);
    zstream = nullptr;
    target = out;
    if (!out)
        return;
    // Failures from before there was a target reach it now.
    if (pendingNoMemory)
        out->setError(kZBOSNoMemory);
    ZBOutStreamBase* below = out;
    if (compress) {
        zstream = hookNew<ZBOutZStream>(out, kZBOutputZLevel);
        // Returning without a text stream turns writeHeader, writeContent and writeFooter into
        // no-ops, while the target already holds the error.
        if (!zstream) {
            setNoMemory();
            return;
        }
        below = zstream;
    }
    textStream = hookNew<ZBOutASCIIStream>(below);
    if (!textStream)
        setNoMemory();
}

ZSVGFill* ZSVGDoc::getNoFill() const
{
    return fills.Count() > 0 ? fills[0].get() : nullptr;
}

// The stream directly under the text stream, for bytes that should not pass through it; null
// unless open has set up the whole chain.
ZBOutStreamBase* ZSVGDoc::getStreamBelow() const
{
    if (!textStream)
        return nullptr;
    return zstream ? static_cast<ZBOutStreamBase*>(zstream) : target;
}

// On success the document owns data and index is its position in the list; on failure data stays
// with the caller. For shared data writeContent later replaces the position with an id number.
bool ZSVGDoc::addPathData(ZSVGPathData* data)
{
    if (!data)
        return false;
    int position = pathData.count;
    if (!pathData.append(data)) {
        setNoMemory();
        return false;
    }
    data->index = position;
    return true;
}

void ZSVGDoc::setNoMemory()
{
    if (target)
        target->setError(kZBOSNoMemory);
    else
        pendingNoMemory = true;
}

// --- Registries ---------------------------------------------------------------

ZSVGGradient* ZSVGDoc::addGradient(ZSVGGradient const& gradient)
{
    ZSVGGradient* given = const_cast<ZSVGGradient*>(&gradient);
    // A gradient already in the set comes back as it is; any other is copied, so the caller keeps
    // its own.
    if (gradientSet.GetValue(given))
        return given;
    ZSVGGradient* copy = new ZSVGGradient();
    if (!copy) {
        setNoMemory();
        return nullptr;
    }
    copy->copyFrom(gradient);
    // The temporary reference deletes the copy when the list refuses it.
    if (!gradients.Add(ZBRef<ZSVGGradient>(copy))) {
        setNoMemory();
        return nullptr;
    }
    // Numbered only once the list holds it, so a refused gradient uses up no id.
    copy->id = nextId();
    // If only the set fails, the gradient is still listed and returned; a later lookup just will
    // not find it.
    if (!gradientSet.Add(copy, copy))
        setNoMemory();
    return copy;
}

// Pictures are compared by pointer, so repeated use of one picture shares a single image and id.
ZSVGImage* ZSVGDoc::addImage(ZBPicture* picture)
{
    if (!picture)
        return nullptr;
    for (int i = 0; i < images.count; ++i) {
        if (images.data[i]->picture == picture)
            return images.data[i];
    }
    // Starts with id 0 and gets its number after the append has succeeded.
    ZSVGImage* image = new ZSVGImage(0, picture);
    if (!image || !images.append(image)) {
        delete image;
        setNoMemory();
        return nullptr;
    }
    image->id = nextId();
    return image;
}

bool ZSVGDoc::storeFill(ZSVGFill* fill)
{
    // The temporary reference deletes the fill when the list refuses it.
    if (!fill || !fills.Add(ZBRef<ZSVGFill>(fill))) {
        // A null fill lands here too, so callers can hand over the result of new and leave the
        // reporting to this method.
        setNoMemory();
        return false;
    }
    return true;
}

ZSVGFill* ZSVGDoc::getColorFill(ZSVGColor const& color)
{
    // One lookup of the colour: its slot is filled where it was empty.
    ZSVGFill** slot = colorFills.FindOrAdd(color);
    if (slot && *slot)
        return *slot;
    ZSVGFill* fill = new ZSVGFill(ZSVGFill::kColor);
    if (fill)
        fill->color = color;
    if (!storeFill(fill)) {
        // Takes back the empty slot that FindOrAdd made for this colour.
        if (slot)
            colorFills.Remove(color);
        return nullptr;
    }
    // The slot pointer is still good because nothing has touched colorFills since the lookup; keep
    // it that way when adding steps between. Without a slot the fill is usable, but the next
    // request for this colour makes another.
    if (slot)
        *slot = fill;
    else
        setNoMemory();
    return fill;
}

// One fill per gradient pointer. The fills list owns it, and gradientFills only finds it again.
ZSVGFill* ZSVGDoc::getGradientFill(ZSVGGradient* gradient)
{
    if (!gradient)
        return nullptr;
    ZSVGFill* fill = gradientFills.GetValue(gradient);
    if (fill)
        return fill;
    fill = new ZSVGFill(ZSVGFill::kGradient);
    if (fill)
        fill->gradient = gradient;
    if (!storeFill(fill))
        return nullptr;
    if (!gradientFills.Add(gradient, fill))
        setNoMemory();
    return fill;
}

ZSVGFill* ZSVGDoc::getImageFill(ZSVGImage* image, FGMatrix const& matrix)
{
    if (!image)
        return nullptr;
    // Both image and matrix must match, so one image placed with two matrices has two fills.
    for (int i = 0; i < fills.Count(); ++i) {
        ZSVGFill* fill = fills[i].get();
        if (fill->kind == ZSVGFill::kImage && fill->image == image && fill->matrix == matrix)
            return fill;
    }
    ZSVGFill* fill = new ZSVGFill(ZSVGFill::kImage);
    if (fill) {
        fill->image = image;
        fill->matrix = matrix;
    }
    return storeFill(fill) ? fill : nullptr;
}

// --- Writing --------------------------------------------------------------------

void ZSVGDoc::writeHeader()
{
    if (!textStream)
        return;
    // The XML declaration must be the very first thing in the output, so the first newLine writes
    // no break.
    suppressBreak = true;
    newLine(textStream);
    textStream->printf("<?xml version=\"1.0\" standalone=\"no\"?>");
    if (!generator.isEmpty()) {
        newLine(textStream);
        textStream->printfW(L"<!-- Generator: %s -->", generator.getChars());
    }
    newLine(textStream);
    textStream->write(kDocType, static_cast<int>(sizeof kDocType) - 1);
    newLine(textStream);
    textStream->printf("<svg viewBox=\"0 0 %d %d\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\""
                       " xmlns:xlink=\"http://www.w3.org/1999/xlink\">",
                       width, height);
    // Stays raised for the whole body; writeFooter lowers it again, so the two calls belong
    // together.
    ++level;
}

// Call it after everything is registered: definitions are written ahead of the body that refers to
// them.
void ZSVGDoc::writeContent()
{
    if (!textStream)
        return;
    newLine(textStream);
    textStream->printf("<defs>");
    ++level;
    for (int i = 0; i < images.count; ++i)
        images.data[i]->print(this, textStream);
    for (int i = 0; i < gradients.Count(); ++i)
        gradients[i]->print(this, textStream);
    // Ids of shared path data are handed out only now, after every
    // registration, so they follow the gradients' and images' numbers.
    for (int i = 0; i < pathData.count; ++i) {
        ZSVGPathData* data = pathData.data[i];
        // Only data used more than once gets a definition.
        if (data && data->useCount > 1) {
            // From here on index is an id number and no longer the position in pathData.
            data->index = nextId();
            data->printDefinition(this, textStream);
        }
    }
    --level;
    newLine(textStream);
    textStream->printf("</defs>");
    writeBody();
}

void ZSVGDoc::writeBody()
{
    ZSVGGroup* group = root.get();
    // Starts at the identity matrix with all attributes; a root that could not be allocated leaves
    // the body empty.
    if (group)
        writeChildren(group, 0, group->children.Count(), FGMatrix::getIdent(), SVGA_ALL);
}

void ZSVGDoc::writeFooter()
{
    if (!textStream)
        return;
    --level;
    newLine(textStream);
    textStream->printf("</svg>");
    if (!compress)
        textStream->write("\n", 1);
    // The text stream closes first, so that anything it still passes down reaches the zlib stream
    // before that one ends its data.
    textStream->close();
    if (zstream)
        zstream->close();
    // The text and zlib streams keep their own failures (a text that could
    // not be held, a compressor without memory); the caller reads the
    // target's status, so they go on to it. The first error still wins.
    if (target) {
        if (!textStream->isOK())
            target->setError(textStream->getError());
        if (zstream && !zstream->isOK())
            target->setError(zstream->getError());
    }
    // With the streams gone, further write calls return at once until open is called again.
    hookDelete(textStream);
    textStream = nullptr;
    hookDelete(zstream);
    zstream = nullptr;
}

// The break goes before a line, not after it, and suppressBreak swallows exactly one. Compressed
// output has neither breaks nor indentation.
void ZSVGDoc::newLine(ZBOutASCIIStream* stream)
{
    if (compress)
        return;
    if (suppressBreak)
        suppressBreak = false;
    else
        stream->write("\n", 1);
    if (indent && level != 0)
        writeIndent(stream);
}

void ZSVGDoc::writeIndent(ZBOutASCIIStream* stream)
{
    static char const kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    constexpr int kPiece = static_cast<int>(sizeof kTabs) - 1;
    // Levels deeper than kPiece take several writes: kPiece + 4 tabs go out as kPiece and then 4.
    for (int left = level; left > 0; left -= kPiece)
        stream->write(kTabs, left < kPiece ? left : kPiece);
}

// Id 1 gives "kc0", 62 gives "kcZ" and 63 gives "kc10". The leading letters are needed because an
// XML id may not start with a digit.
void ZSVGDoc::makeId(unsigned id, char* buffer)
{
    // Base 62 with as few digits as needed; id numbers start at 1.
    unsigned value = id - 1u;
    char digits[kIdSize];
    int n = 0;
    // The loop runs at least once, so value 0 still yields a digit. Digits come out lowest first
    // and are reversed into buffer below.
    do {
        digits[n++] = kIdDigits[value % 62u];
        value /= 62u;
    } while (value != 0);
    buffer[0] = 'k';
    buffer[1] = 'c';
    for (int i = 0; i < n; ++i)
        buffer[2 + i] = digits[n - 1 - i];
    buffer[2 + n] = 0;
}
