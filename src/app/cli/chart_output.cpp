// The command line's chart output.
#include "app/cli/chart_output.h"

#include "app/cli/cmd_line.h"
#include "app/cli/program_entry.h"

void fcGenOutputChart(FCGenCmdLine const& record, FCChartArea&, FCData&, ZBStringW const&)
{
    switch (record.format) {
    case kFCGenFormatSwf:
        fcGenFatal(&record, kFCGenErrNotBuilt, L"SWF output");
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
