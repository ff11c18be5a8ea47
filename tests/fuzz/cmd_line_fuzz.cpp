// Fuzz target of the command-line parser. The input, cut at its NUL bytes,
// is the argument list after the program path, each argument UTF-8. It is
// parsed as the driver parses it; a parse that runs to the end has its
// request applied to a chart style (with no plot, or an XY, area, bubble,
// pie or stock plot, by the input's length) and, when the data came as a
// string, its
// data, categories and series titles imported into a raw sheet and the
// chart's data, with the texts of the warnings on the data and the axis
// bounds, and the request's record written. The whole input also goes
// through the percent decoding in both modes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/api/gen_request.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "app/cli/run_warnings.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/reading_judge.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "io/memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    std::vector<ZBStringW> wide;
    for (std::string const& piece : pieces)
        wide.push_back(ZBStringW(piece.c_str()));
    std::vector<wchar_t const*> argv{L"klvchart"};
    for (ZBStringW const& argument : wide)
        argv.push_back(argument.getChars());

    FCGenCmdLine record;
    record.setArguments(static_cast<int>(argv.size()), argv.data());
    FCGenParseResult result = record.parseArguments();
    if (result.stop == kFCGenParseDone) {
        // The request of the options applied to a style, as the run
        // applies it, and its record. The input's length chooses the
        // chart's plot: none, XY, area, bubble, pie or stock, whose data
        // notes differ.
        FCChartAreaStyle style;
        if (!style.plotAreaStyle)
            return 0;
        FCPlotAreaStyle& plots = *style.plotAreaStyle;
        switch (size % 6) {
        case 1:
            plots.plotStyles.append(new FCPlotXYStyle(&plots));
            break;
        case 2:
            plots.plotStyles.append(new FCPlotZoneStyle(&plots));
            break;
        case 3:
            plots.plotStyles.append(new FCPlotBubbleStyle(&plots));
            break;
        case 4:
            plots.plotStyles.append(new FCPlotPieStyle(&plots));
            break;
        case 5: {
            FCPlotLineStyle* stock = new FCPlotLineStyle(&plots);
            stock->highLowLines = true;
            stock->upDownBoxes = true;
            plots.plotStyles.append(stock);
            break;
        }
        default:
            break;
        }
        FCGenRequest request;
        fcGenRequestOfCmdLine(record, request);
        fcGenApplyRequest(request, style, nullptr, nullptr);
        // Only a data string: a data file named by the input could be any
        // file, and standard input would wait.
        FCData chartData;
        if (record.dataStringGiven && record.dataFile.isEmpty()) {
            FCRawSheet sheet;
            FCJudgement judgement;
            if (fcGenImportData(record, sheet, &plots, nullptr, nullptr, &judgement)) {
                fcGenDataWarning(record, judgement, fcGenChartTakes(&plots), style);
                FCRSDataSource source;
                source.buildRefs(&sheet, &style);
                chartData.setFromDataSource(&source, &sheet, false);
            }
        }
        fcGenAxisWarning(record, plots);
        ZBOutMemStream written;
        fcGenWriteRequestRecord(written, request, &style, &chartData, 0);
    }

    ZBStringW whole;
    whole.setUTF8(reinterpret_cast<char const*>(data), static_cast<int>(size));
    ZBStringW narrow = whole;
    fcDecodeArgument(whole, true);
    fcDecodeArgument(narrow, false);
    return 0;
}
