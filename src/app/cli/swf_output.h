// The movie of a command-line run: the chart built with animation,
// compiled into an SWF movie and handed to the result writer
// (write_result.h). Reached through fcGenOutputChart (chart_output.h).
#ifndef KLV_APP_CLI_SWF_OUTPUT_H
#define KLV_APP_CLI_SWF_OUTPUT_H

#include "base/wide_string.h"

class FCChartArea;
class FCData;
class FCGenCmdLine;

// The style's animate flag becomes the record's (and stays so); a size
// beyond the largest movie (57600 twips either way) is reduced for the
// build with the aspect kept and the contents scaled, and restored once the
// movie is made; the scene is built with animation and compiled with the
// style's looping, protect and compress flags; the movie is written to
// outputName (standard output when empty). Ends the process with 116 when
// the movie cannot be compiled, with 121 or 122 when it cannot be written.
void fcGenWriteSwf(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName);

#endif
