// The command line's chart output: the run's chart made in its format and
// written to a named output. The driver writes the chart to the output file
// or standard output through it; the cache binding (cache_binding.h) writes
// a chart into a new cache file through it.
#ifndef KLV_APP_CLI_CHART_OUTPUT_H
#define KLV_APP_CLI_CHART_OUTPUT_H

#include "base/wide_string.h"

class FCChartArea;
class FCData;
class FCGenCmdLine;

// Makes the chart of chart and data in record.format with the record's
// options and hands its bytes to fcGenWriteResult (write_result.h) with
// outputName (empty: standard output). Every failure ends the process
// through the fatal exit with record. A format without a writer (6, or any
// code outside the table) produces and writes nothing.
//
// SWF is made by fcGenWriteSwf (swf_output.h); JPEG, PNG and BMP by
// fcGenWritePicture (picture_output.h); SVG and PDF by fcGenWriteSvg and
// fcGenWritePdf (document_output.h).
void fcGenOutputChart(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName);

// The shape of fcGenOutputChart, for callers that take the chart output as
// an argument (tests hand in their own).
typedef void (*FCGenChartOutput)(FCGenCmdLine const& record, FCChartArea& chart, FCData& data,
                                 ZBStringW const& outputName);

#endif
