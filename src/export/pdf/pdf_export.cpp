// The exporter object, the page set-up, the walk of the scene and the
// page's resources.
#include "export/pdf/pdf_export.h"

#include <cstring>

#include "base/narrow_string.h"
#include "base/version.h"
#include "base/wide_string.h"
#include "export/pdf/pdf_doc.h"
#include "export/pdf/pdf_filters.h"
#include "export/pdf/pdf_image.h"
#include "media/picture.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

constexpr int kOpacityStates = 101; // percentages 0 to 100

// The 101 flags of one kind of opacity state, all clear but 100 (the page
// starts fully opaque). False when the array cannot be sized.
bool resetOpacityFlags(ZBTArray<bool>& flags)
{
    if (flags.capacity < kOpacityStates)
        flags.setSize(kOpacityStates);
    else
        flags.count = kOpacityStates;
    if (flags.count != kOpacityStates)
        return false;
    memset(flags.data, 0, kOpacityStates * sizeof(bool));
    flags.data[100] = true;
    return true;
}

// Visibility at time 0: the curve's value when there is one.
bool visibleAtStart(FGNode const* node)
{
    if (node->visible.curve)
        return node->visible.curve->get(0.0f) != 0;
    return node->visible.value;
}

// Writes dict into the value of key in target.
void writeInto(ZPDFODict* target, const char* key, ZPDFODict const& dict)
{
    ZBOutMemStream* value = target->valueStream(key);
    if (value)
        dict.write(value);
}

// One image dictionary as the page uses it: interpolated, compressed.
ZPDFImage* newImage(ZPDFDoc* doc, bool ascii85)
{
    ZPDFImage* image = new ZPDFImage(doc);
    if (!image)
        return nullptr;
    image->setBool("Interpolate", true);
    if (ascii85)
        image->addFilter(kZPDFFilterBase85);
    image->addFilter(kZPDFFilterFlate);
    return image;
}

} // namespace

FCPDFExport::FCPDFExport()
    : ascii85(false), compressContent(true), gradientImages(true), pageWidth(612.0f), pageHeight(792.0f),
      autoHeight(true), leftMargin(40.0f), rightMargin(40.0f), topMargin(40.0f), bottomMargin(40.0f),
      pdfDoc(new ZPDFDoc()), strokeColor{0, 0, 0, 255}, strokeAlpha(100), lineWidth(-1), fillColor{0, 0, 0, 255},
      fillAlpha(100)
{
}

FCPDFExport::~FCPDFExport()
{
    for (int i = 0; i < gradientCache.count; ++i)
        delete gradientCache.data[i].picture;
    delete pdfDoc;
}

void FCPDFExport::noteNoMemory()
{
    if (pdfDoc)
        pdfDoc->noteError(kZBOSNoMemory);
}

bool FCPDFExport::open(ZBOutStreamBase* out)
{
    if (!pdfDoc) {
        out->setError(kZBOSNoMemory);
        return false;
    }
    pdfDoc->setStream(out);
    pdfDoc->info.setCreationDate();
    pdfDoc->info.setProducer("Zevrin PDF Exporter");
    CSVersion version = {4, 1, -1, -1};
    ZBStringA creator(ZBStringW(L"Kelvo Chart Generator ") + version.ToString());
    // The strings give up quietly without memory; the text is never empty.
    if (creator.getLength() == 0)
        noteNoMemory();
    pdfDoc->info.setCreator(creator.getChars());
    pdfDoc->writeHeader(1, 4);
    return out->isOK();
}

bool FCPDFExport::exportScene(FGScene* scene)
{
    if (!pdfDoc || !pdfDoc->out || !scene || scene->incomplete)
        return false;
    ZBOutStreamBase* out = pdfDoc->out;
    ZPDFPage* page = pdfDoc->getPages()->addPage();
    if (!page)
        return false;
    if (!resetOpacityFlags(fillAlphaUsed) || !resetOpacityFlags(strokeAlphaUsed)) {
        noteNoMemory();
        return false;
    }

    float ws = static_cast<float>(scene->width);
    float hs = static_cast<float>(scene->height);
    float wp = pageWidth;
    float hp = autoHeight ? (wp - leftMargin - rightMargin) * hs / ws + topMargin + bottomMargin : pageHeight;
    char box[80];
    zbx_snprintf(box, sizeof box, "[0 0 %g %g]", static_cast<double>(wp), static_cast<double>(hp));
    page->setRaw("MediaBox", box);

    // The fitted size keeps the scene's aspect ratio.
    float aw = wp - rightMargin - leftMargin;
    float ah = hp - topMargin - bottomMargin;
    float fw = aw;
    float fh = hs * aw / ws;
    if (ah < fh) {
        fh = ah;
        fw = ws * ah / hs;
    }

    ZPDFContents* contents = page->addContents();
    if (!contents)
        return false;
    if (compressContent) {
        if (ascii85)
            contents->addFilter(kZPDFFilterBase85);
        contents->addFilter(kZPDFFilterFlate);
    }
    ZPDFGraphics g(contents->getStream());
    g.printf("/Cs1 cs\n");
    g.printf("/Cs1 CS\n");
    g.printf("/GS1 gs\n");
    lineWidth = -1;
    memcpy(strokeColor, "\0\0\0\xFF", 4);
    strokeAlpha = 100;
    g.printf("%.3g %.3g %.3g %s\n", 0.0, 0.0, 0.0, "SC");
    g.printf("/gsCA100 gs\n");
    memcpy(fillColor, "\0\0\0\xFF", 4);
    fillAlpha = 100;
    g.printf("%.3g %.3g %.3g %s\n", 0.0, 0.0, 0.0, "sc");
    g.printf("/gsca100 gs\n");

    // Scene (0, 0) at the top left of the fitted area, which is centred on
    // the whole page: the margins only reduce the room.
    writeMatrix(g, FGMatrix(fw / ws, -fh / hs, 0.0f, 0.0f, (wp - fw) / 2.0f, (hp - fh) / 2.0f + fh));
    // The clip stops one twip short on the right and at the bottom.
    int x = static_cast<int>(static_cast<uint32_t>(scene->width) - 1u);
    int y = static_cast<int>(static_cast<uint32_t>(scene->height) - 1u);
    g.printf("%d %d m\n", 0, 0);
    g.printf("%d %d l\n", x, 0);
    g.printf("%d %d l\n", x, y);
    g.printf("%d %d l\n", 0, y);
    g.printf("%d %d l\n", 0, 0);
    g.printf("W n\n");

    exportNode(scene->lib, g, scene->root, FGMatrix(), FGCXForm());
    // A text too long for the formatter's own buffer that found no memory
    // stays in the writer's status.
    if (!g.isOK())
        pdfDoc->noteError(g.getError());
    contents->finish();

    writeResources(page);
    return out->isOK();
}

void FCPDFExport::writeResources(ZPDFPage* page)
{
    ZPDFODict colorSpace;
    colorSpace.setName("Cs1", "DeviceRGB");
    writeInto(&page->resources, "ColorSpace", colorSpace);

    ZPDFODict states;
    ZPDFODict plain;
    plain.setName("Type", "ExtGState");
    plain.setBool("SA", false);
    plain.setRaw("LJ", "1");
    plain.setRaw("LC", "1");
    writeInto(&states, "GS1", plain);
    struct Kind {
        ZBTArray<bool> const& used;
        const char* key;
        const char* name;
    } kinds[] = {{fillAlphaUsed, "ca", "gsca%d"}, {strokeAlphaUsed, "CA", "gsCA%d"}};
    for (Kind const& kind : kinds) {
        for (int p = 0; p < kind.used.count; ++p) {
            if (!kind.used.data[p])
                continue;
            char value[16];
            char name[16];
            zbx_snprintf(value, sizeof value, "%.2f", static_cast<double>(p) / 100.0);
            zbx_snprintf(name, sizeof name, kind.name, p);
            ZPDFODict state;
            state.setRaw(kind.key, value);
            writeInto(&states, name, state);
        }
    }
    writeInto(&page->resources, "ExtGState", states);

    ZPDFODict images;
    for (int i = 0; i < pictures.count; ++i) {
        ZBPicture* picture = pictures.data[i];
        ZPDFImage* image = newImage(pdfDoc, ascii85);
        if (!image) {
            noteNoMemory();
            continue;
        }
        image->setPicture(picture);
        if (picture->hasAlpha()) {
            ZPDFImage* mask = newImage(pdfDoc, ascii85);
            if (mask) {
                mask->setAlphaPicture(picture);
                image->setRef("SMask", mask->number, 0);
                pdfDoc->writeObject(mask);
                delete mask;
            } else {
                noteNoMemory();
            }
        }
        char name[24];
        zbx_snprintf(name, sizeof name, "Im%d", i);
        images.setRef(name, image->number, 0);
        pdfDoc->writeObject(image);
        delete image;
    }
    if (images.count() > 0)
        writeInto(&page->resources, "XObject", images);
}

bool FCPDFExport::close()
{
    if (!pdfDoc || !pdfDoc->out)
        return false;
    pdfDoc->writeDocument();
    pdfDoc->writeXref();
    pdfDoc->writeTrailer();
    return pdfDoc->out->isOK();
}

void FCPDFExport::exportNode(FGLib* lib, ZPDFGraphics& g, FGNode* node, FGMatrix const& parent,
                             FGCXForm const& parentCx)
{
    if (!node)
        return;
    FGChar* content = node->content;
    bool drawable = content && !content->empty();
    bool hasChildren = node->children.count > 0;
    if (!drawable && !hasChildren)
        return;
    // A hidden leaf draws nothing; a hidden node with children draws its
    // content and lets each child decide for itself.
    if (!visibleAtStart(node) && !hasChildren)
        return;

    FGCXForm cx = parentCx;
    FGCXForm own;
    if (node->getCXFormAt(0.0f, own))
        cx.mulAlpha = parentCx.mulAlpha * own.mulAlpha;
    if (cx.mulAlpha < 0.01f && cx.addAlpha <= 0.01f && !hasChildren)
        return;

    FGMatrix m = parent;
    FGMatrix local;
    if (node->getMatrixAt(0.0f, local))
        m = FGMatrix::compose(parent, local);

    // A clip layer's shape never shows: the children draw inside its box,
    // in a saved graphics state whose end takes back every colour, opacity
    // and width set inside, so the exporter's record of them goes back too.
    FGRect clip;
    bool clips = node->clipLayer && content && content->kind == FGChar::kShape
                 && static_cast<FGShape*>(content)->getTransformedBounds(m, clip);
    if (drawable && !clips) {
        if (content->kind == FGChar::kShape)
            drawShape(lib, static_cast<FGShape*>(content), g, m, cx);
        else if (content->kind == FGChar::kText)
            drawText(lib, static_cast<FGText*>(content), g, m, cx);
    }
    unsigned char savedStroke[4];
    unsigned char savedFill[4];
    int const savedStrokeAlpha = strokeAlpha;
    int const savedFillAlpha = fillAlpha;
    int const savedWidth = lineWidth;
    if (clips) {
        memcpy(savedStroke, strokeColor, 4);
        memcpy(savedFill, fillColor, 4);
        g.printf("q\n");
        g.printf("%d %d m\n", clip.xmin, clip.ymin);
        g.printf("%d %d l\n", clip.xmax, clip.ymin);
        g.printf("%d %d l\n", clip.xmax, clip.ymax);
        g.printf("%d %d l\n", clip.xmin, clip.ymax);
        g.printf("%d %d l\n", clip.xmin, clip.ymin);
        g.printf("W n\n");
    }
    for (int i = 0; i < node->children.count; ++i) {
        FGNode* child = node->children.data[i];
        if (child)
            exportNode(lib, g, child, m, cx);
    }
    if (clips) {
        g.printf("Q\n");
        memcpy(strokeColor, savedStroke, 4);
        memcpy(fillColor, savedFill, 4);
        strokeAlpha = savedStrokeAlpha;
        fillAlpha = savedFillAlpha;
        lineWidth = savedWidth;
    }
}
