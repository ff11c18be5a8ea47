// Helpers of the PDF exporter's tests: scenes built by hand, the export of a
// scene into a file, and the pieces of the file the tests read back (an
// object's text, the page's content stream inflated with zlib, the drawing
// after the page's fixed preamble, rendered pixels).
#ifndef KLV_TESTS_EXPORT_PDF_PDF_EXPORT_FIXTURES_H
#define KLV_TESTS_EXPORT_PDF_PDF_EXPORT_FIXTURES_H

#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "export/pdf/pdf_export.h"
#include "pdf_test_files.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

// The text of object n as the file holds it, between "n 0 obj\n" and
// "\nendobj\n"; "" when absent.
inline std::string pdfObjectText(const std::string& file, int n)
{
    std::string start = std::to_string(n) + " 0 obj\n";
    size_t at = file.find(start);
    while (at != std::string::npos && at > 0 && file[at - 1] != '\n')
        at = file.find(start, at + 1);
    if (at == std::string::npos)
        return "";
    size_t end = file.find("\nendobj\n", at);
    return file.substr(at + start.size(), end - at - start.size());
}

// The data of a stream object's text, inflated when its only filter is
// Flate; "" when it cannot be read.
inline std::string pdfStreamData(const std::string& object)
{
    size_t at = object.find("\nstream\n");
    size_t end = object.rfind("endstream");
    if (at == std::string::npos || end == std::string::npos || end < at + 8)
        return "";
    std::string data = object.substr(at + 8, end - at - 8);
    if (object.find("/Filter /FlateDecode\n") == std::string::npos)
        return data;
    std::string text;
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return "";
    z.next_in = reinterpret_cast<Bytef*>(&data[0]);
    z.avail_in = static_cast<uInt>(data.size());
    unsigned char chunk[4096];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        text.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? text : "";
}

// Object numbers of an exported one-page file: the page, its resources and
// its content stream; image objects follow from 6 on.
constexpr int kPdfPageObject = 3;
constexpr int kPdfResourcesObject = 4;
constexpr int kPdfContentObject = 5;

// The fourteen lines every page of a 8000 x 6000 twip scene on a 400 x 300
// page without margins starts with.
inline std::string pdfPreamble()
{
    return "/Cs1 cs\n/Cs1 CS\n/GS1 gs\n0 0 0 SC\n/gsCA100 gs\n0 0 0 sc\n/gsca100 gs\n"
           "0.05 0 0 -0.05 0 300 cm\n0 0 m\n7999 0 l\n7999 5999 l\n0 5999 l\n0 0 l\nW n\n";
}

// One export of a scene: the three results, the file and what qpdf --check
// said of it.
struct PdfExport {
    bool opened = false;
    bool exported = false;
    bool closed = false;
    bool checked = false;    // qpdf --check ran and passed
    std::string checkReport; // its output when it did not pass
    std::string file;

    // The three operations reported success.
    bool succeeded() const { return opened && exported && closed; }
    bool ok() const { return succeeded() && checked; }
    std::string content() const { return pdfStreamData(pdfObjectText(file, kPdfContentObject)); }
    std::string resources() const { return pdfObjectText(file, kPdfResourcesObject); }
    // The content after pdfPreamble(), or "preamble differs: " and the
    // whole content.
    std::string drawing() const
    {
        std::string text = content();
        std::string start = pdfPreamble();
        if (text.compare(0, start.size(), start) != 0)
            return "preamble differs: " + text;
        return text.substr(start.size());
    }
};

// The settings of the content tests: a 400 x 300 page without margins and
// an uncompressed content stream; adjust changes them further.
inline void pdfPlainPage(FCPDFExport& exporter)
{
    exporter.pageWidth = 400.0f;
    exporter.pageHeight = 300.0f;
    exporter.autoHeight = false;
    exporter.leftMargin = exporter.rightMargin = exporter.topMargin = exporter.bottomMargin = 0.0f;
    exporter.compressContent = false;
}

// Exports scene with the settings of adjust; a complete file goes through
// qpdf --check unless check is false (the failing-allocation runs, whose
// complete files equal a checked one).
inline PdfExport pdfExportScene(FGScene* scene, const std::function<void(FCPDFExport&)>& adjust = pdfPlainPage,
                                bool check = true)
{
    PdfExport result;
    ZBOutMemStream out;
    FCPDFExport* exporter = new FCPDFExport();
    if (!exporter)
        return result;
    if (adjust)
        adjust(*exporter);
    result.opened = exporter->open(&out);
    result.exported = exporter->exportScene(scene);
    result.closed = exporter->close();
    delete exporter;
    result.file = pdfBytes(out);
    if (check && result.succeeded()) {
        PdfFile pdf(result.file);
        ZBCommandResult report = pdf.run("qpdf --check FILE");
        result.checked = report.ran && report.status == 0;
        if (!result.checked)
            result.checkReport = report.out + report.err;
    }
    return result;
}

// The file without what changes from run to run: the creation date and
// the trailer's random identifier.
inline std::string pdfWithoutDateAndId(std::string file)
{
    for (const char* key : {"/CreationDate (", "/ID ["}) {
        size_t at = file.find(key);
        size_t end = at == std::string::npos ? at : file.find('\n', at);
        if (end != std::string::npos)
            file.erase(at, end - at);
    }
    return file;
}

// --- Scenes ---------------------------------------------------------------

inline FGFillStyle pdfSolid(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
{
    FGFillStyle style;
    style.type = FGFillStyle::kSolid;
    style.red = r;
    style.green = g;
    style.blue = b;
    style.alpha = a;
    return style;
}

inline FGLineStyle pdfLine(int32_t width, unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
{
    FGLineStyle style;
    style.width = width;
    style.red = r;
    style.green = g;
    style.blue = b;
    style.alpha = a;
    return style;
}

// A new node under parent (the scene's root when null) showing a new shape.
inline FGShape* pdfShapeNode(FGScene* scene, FGNode* parent = nullptr, FGNode** made = nullptr)
{
    FGNode* node = new FGNode();
    if (parent)
        parent->addChild(node);
    else
        scene->addChild(node);
    if (made)
        *made = node;
    return node->getShape(scene);
}

// Appends a fill style and makes it the pen's fill 0; its index.
inline int32_t pdfUseFill(FGShape* shape, const FGFillStyle& style)
{
    shape->fillStyles.append(style);
    shape->penFill0 = shape->fillStyles.count;
    return shape->penFill0;
}

inline int32_t pdfUseLine(FGShape* shape, const FGLineStyle& style)
{
    shape->lineStyles.append(style);
    shape->penLine = shape->lineStyles.count;
    return shape->penLine;
}

// The closed rectangle x0, y0 - x1, y1 in twips with the pen's styles.
inline void pdfBox(FGShape* shape, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    shape->addLine(FGPoint(x0, y0), FGPoint(x1, y0));
    shape->addLine(FGPoint(x1, y0), FGPoint(x1, y1));
    shape->addLine(FGPoint(x1, y1), FGPoint(x0, y1));
    shape->addLine(FGPoint(x0, y1), FGPoint(x0, y0));
}

// --- Pixels ---------------------------------------------------------------

// A page rendered at one pixel a point.
struct PdfRaster {
    bool rendered = false;
    std::string messages; // the renderer's standard error
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    explicit PdfRaster(const std::string& file)
    {
        PdfFile pdf(file);
        rendered = pdf.render(&rgb, &width, &height, &messages);
    }
    // "r g b" of the pixel at x, y (from the top left), or "outside".
    std::string at(int x, int y) const
    {
        if (!rendered || x < 0 || y < 0 || x >= width || y >= height)
            return "outside";
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    }
};

#endif
