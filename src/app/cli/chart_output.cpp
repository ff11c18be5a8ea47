// The command line's chart output.
#include "app/cli/chart_output.h"

#include "app/cli/cmd_line.h"
#include "app/cli/document_output.h"
#include "app/cli/picture_output.h"
#include "app/cli/swf_output.h"

void fcGenOutputChart(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName)
{
    // A record whose format is still the constructor's -1 falls to the default and writes nothing,
    // so the format must have been decided before this call.
    switch (record.format) {
    case kFCGenFormatSwf:
        fcGenWriteSwf(record, chart, data, outputName);
        break;
    case kFCGenFormatJpeg:
    case kFCGenFormatPng:
    case kFCGenFormatBmp:
        // Takes the data by pointer, unlike the other writers, and tells the three picture formats
        // apart by the record.
        fcGenWritePicture(record, chart, &data, outputName);
        break;
    case kFCGenFormatSvg:
        fcGenWriteSvg(record, chart, data, outputName);
        break;
    case kFCGenFormatPdf:
        fcGenWritePdf(record, chart, data, outputName);
        break;
    default:
        break; // a format without a writer produces nothing
    }
}
