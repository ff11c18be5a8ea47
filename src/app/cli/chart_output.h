// Producing the chart of a command-line run in its output format and
// handing the bytes to the result writer (app/cli/write_result.h). The
// driver calls these once its overrides and the data are on the chart; a
// failure ends the process through the fatal exit.
#ifndef KLV_APP_CLI_CHART_OUTPUT_H
#define KLV_APP_CLI_CHART_OUTPUT_H

#include "base/wide_string.h"

class FCChartArea;
class FCData;
class FCGenCmdLine;

// The movie: the style's animate flag becomes the record's (and stays so),
// a size beyond the largest movie is reduced for the build with the
// contents scaled and restored afterwards, the scene is built with
// animation and compiled (compressed when the style's compress flag is
// set), and the movie is written to name (standard output when empty).
// Ends with 116 when the movie cannot be compiled, with 121 or 122 when it
// cannot be written.
void fcGenWriteSwf(FCGenCmdLine const& record, FCChartArea* area, FCData* data, ZBStringW const& name);

#endif
