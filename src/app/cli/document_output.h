// The command line's document roads: the chart as an SVG or a PDF document,
// made in memory by the exporters and handed to the result writer
// (write_result.h). Reached through fcGenOutputChart (chart_output.h). The
// two encoders also serve the generator object's exports.
#ifndef KLV_APP_CLI_DOCUMENT_OUTPUT_H
#define KLV_APP_CLI_DOCUMENT_OUTPUT_H

#include "base/wide_string.h"

class FCChartArea;
class ZBOutStreamBase;
class FCData;
class FCGenCmdLine;
class FGScene;

// Exports area's built scene as an SVG document: glyphs as outlines, no
// indentation, still when staticExport (else with SMIL animation),
// compressed when compress. On success *data receives a block from
// zbx_malloc_hook that the caller frees and *size its length; when the
// exporter fails (memory ran out) both are null and 0, nothing is kept.
bool fcGenEncodeSvg(FCChartArea* area, bool staticExport, bool compress, unsigned char** data, int* size);
// The same document written into out as it is printed; false when the
// exporter or out failed.
bool fcGenWriteSvgTo(FCChartArea* area, bool staticExport, bool compress, ZBOutStreamBase& out);
// Exports scene, a scene of no chart area, as a still SVG document (its
// state at time 0), otherwise as fcGenEncodeSvg. Results as there.
bool fcGenEncodeSceneSvg(FGScene* scene, bool compress, unsigned char** data, int* size);
// Exports scene as a one-page PDF document whose page is width x height
// points without margins (one point per chart pixel). Results as above.
bool fcGenEncodePdf(FGScene* scene, int width, int height, unsigned char** data, int* size);

// The SVG road: the style's animate flag becomes the record's for the
// build and is restored afterwards; the scene is built animated but without
// chart-event buttons (they have no SVG form and would hide their labels),
// with the scene-background flag on for the build; the document is still
// when the record's animate is off and compressed with its compress flag.
// Writes to outputName (standard output when empty). Ends the process with
// 122 "An error occurred while writting to file %s" when the exporter
// fails, writing nothing, and with fcGenWriteResult's 121 and 122.
void fcGenWriteSvg(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName);
// The PDF road: the scene built in its end state without buttons, exported
// on a page of the style's size in whole pixels as points. Failures as for
// SVG.
void fcGenWritePdf(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName);

#endif
