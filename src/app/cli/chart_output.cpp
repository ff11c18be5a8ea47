// The command line's chart output.
#include "app/cli/chart_output.h"

#include "app/cli/cmd_line.h"
#include "app/cli/program_entry.h"
#include "app/cli/swf_output.h"

void fcGenOutputChart(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName)
{
    switch (record.format) {
    case kFCGenFormatSwf:
        fcGenWriteSwf(record, chart, data, outputName);
        break;
    case kFCGenFormatJpeg:
        fcGenFatal(&record, kFCGenErrNotBuilt, L"JPEG output");
    case kFCGenFormatPng:
        fcGenFatal(&record, kFCGenErrNotBuilt, L"PNG output");
    case kFCGenFormatBmp:
        fcGenFatal(&record, kFCGenErrNotBuilt, L"BMP output");
    case kFCGenFormatSvg:
        fcGenFatal(&record, kFCGenErrNotBuilt, L"SVG output");
    case kFCGenFormatPdf:
        fcGenFatal(&record, kFCGenErrNotBuilt, L"PDF output");
    default:
        break; // a format without a writer produces nothing
    }
}
