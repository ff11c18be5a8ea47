// The command line's SVG and PDF roads and the document encoders.
#include "app/cli/document_output.h"

#include "app/api/gen.h"
#include "app/cli/chart_budget.h"
#include "app/cli/cmd_line.h"
#include "app/cli/error_codes.h"
#include "app/cli/program_entry.h"
#include "app/cli/write_result.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "export/pdf/pdf_export.h"
#include "export/svg/svg_export.h"
#include "io/memory_streams.h"

namespace {

// The SVG document that exportContent puts into the exporter, written into
// out: glyphs as outlines, no indentation.
template <class ExportContent>
bool writeSvg(bool staticExport, bool compress, ZBOutStreamBase& out, ExportContent exportContent)
{
    FCSVGExport* svg = new FCSVGExport();
    if (!svg)
        return false;
    svg->textAsOutlines = true;
    svg->staticExport = staticExport;
    svg->setCompress(compress);
    svg->setIndent(false);
    // Each step reports the output's state; every one runs so that the
    // exporter ends in order, and one failure spoils the document.
    bool ok = svg->open(&out);
    ok = exportContent(*svg) && ok;
    ok = svg->close() && ok;
    delete svg;
    return ok;
}

// The document that write puts into a memory stream, handed to the caller.
template <class Write>
bool encodeSvg(unsigned char** data, int* size, Write write)
{
    *data = nullptr;
    *size = 0;
    ZBOutMemStream stream;
    if (!write(stream))
        return false;
    fcGenTakeBytes(stream, data, size);
    return true;
}

} // namespace

bool fcGenWriteSvgTo(FCChartArea* area, bool staticExport, bool compress, ZBOutStreamBase& out)
{
    return writeSvg(staticExport, compress, out, [area](FCSVGExport& svg) { return svg.exportChart(area); });
}

bool fcGenEncodeSvg(FCChartArea* area, bool staticExport, bool compress, unsigned char** data, int* size)
{
    return encodeSvg(data, size, [&](ZBOutStreamBase& out) {
        return fcGenWriteSvgTo(area, staticExport, compress, out);
    });
}

bool fcGenEncodeSceneSvg(FGScene* scene, bool compress, unsigned char** data, int* size)
{
    return encodeSvg(data, size, [&](ZBOutStreamBase& out) {
        return writeSvg(true, compress, out, [scene](FCSVGExport& svg) {
            return svg.exportScene(scene, FCSVGSceneSettings());
        });
    });
}

bool fcGenEncodePdf(FGScene* scene, int width, int height, unsigned char** data, int* size)
{
    *data = nullptr;
    *size = 0;
    FCPDFExport* pdf = new FCPDFExport();
    if (!pdf)
        return false;
    ZBOutMemStream stream;
    pdf->pageWidth = static_cast<float>(width);
    pdf->pageHeight = static_cast<float>(height);
    pdf->autoHeight = false;
    pdf->leftMargin = pdf->rightMargin = pdf->topMargin = pdf->bottomMargin = 0.0f;
    bool ok = pdf->open(&stream);
    ok = pdf->exportScene(scene) && ok;
    ok = pdf->close() && ok;
    delete pdf;
    if (ok)
        fcGenTakeBytes(stream, data, size);
    return ok;
}

namespace {

// Ends the run with 122 for a document that could not be made: the
// exporter's failure is a failure to produce the file, and no partial
// document is written. Memory refused since refused was read is named as
// the cause.
[[noreturn]] void documentNotMade(FCGenCmdLine const& record, ZBStringW const& outputName, uint64_t refused)
{
    fcGenFailure(record, kFCGenErrWriteFile, kFCGenErrWriteFileNoMemory, refused, outputName.getChars());
}

// Writes a made document, or ends the run with 122 when none was made.
void writeDocument(FCGenCmdLine const& record, ZBStringW const& outputName, bool made, unsigned char* bytes,
                   int count, uint64_t refused)
{
    if (!made)
        documentNotMade(record, outputName, refused);
    // The block is the process's until it ends: a failed write ends it.
    fcGenWriteResult(record, outputName, bytes, count > 0 ? static_cast<size_t>(count) : 0);
    zbx_free_hook(bytes);
}

// What the SVG road hands to its producer.
struct SvgJob {
    FCChartArea* chart;
    bool staticExport;
    bool compress;
};

bool produceSvg(ZBOutStreamBase& out, void* context)
{
    SvgJob const* job = static_cast<SvgJob const*>(context);
    return fcGenWriteSvgTo(job->chart, job->staticExport, job->compress, out);
}

} // namespace

void fcGenWriteSvg(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName)
{
    uint64_t refused = zbx_alloc_failures();
    FCChartAreaStyle* style = chart.style;
    bool animate = style->animate;
    style->animate = record.animate;
    bool background = chart.transparentBackground;
    chart.transparentBackground = true;
    fcGenBuildScene(&chart, &data, false, false);
    chart.transparentBackground = background;

    SvgJob job = {&chart, !record.animate, record.compress};
    int cause = 0;
    int result = fcGenProduceResult(outputName, produceSvg, &job, &cause);
    if (result < 0)
        documentNotMade(record, outputName, refused);
    if (result != 0)
        fcGenOutputFailed(record, result, outputName, cause);
    style->animate = animate;
}

void fcGenWritePdf(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName)
{
    uint64_t refused = zbx_alloc_failures();
    fcGenBuildScene(&chart, &data, true, false);
    unsigned char* bytes = nullptr;
    int count = 0;
    bool made = fcGenEncodePdf(chart.scene, chart.style->width / 20, chart.style->height / 20, &bytes, &count);
    writeDocument(record, outputName, made, bytes, count, refused);
}
