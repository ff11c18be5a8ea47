// The warnings of a command-line run whose data or axis bounds give an
// empty or a wrong chart without failing. Each is one line on standard
// error, "klvchart: warning: " and the text, saying what was seen and the
// option that reads it; the chart, standard output and the exit status are
// the same as without it. The batch interface prints none.
#ifndef KLV_APP_CLI_RUN_WARNINGS_H
#define KLV_APP_CLI_RUN_WARNINGS_H

#include "base/wide_string.h"

class FCChartAreaStyle;
class FCGenCmdLine;
class FCPlotAreaStyle;
struct FCChartTakes;
struct FCJudgement;
struct FCPassedOver;

// The text of the warning on the run's reading of its data
// (chart/document/reading_judge.h): what is wrong with it, naming the data's
// source as the record gives it, and the options that read it right, with
// what each of them changes, or the edit that no option makes. Empty for a
// reading without fault, and for no data when the chart's style draws
// something without data (its annotations). takes is what the chart kind
// takes, as the judge was told.
ZBStringW fcGenDataWarning(FCGenCmdLine const& record, FCJudgement const& judgement, FCChartTakes const& takes,
                           FCChartAreaStyle const& style);

// The text of the warning on the cells where values stand whose reading
// passed over characters that change what they say (a dash that is no
// minus before a number, a minus after it, digits other than 0 to 9): how
// many there are, the first one's text, line and column and what it reads
// as, what was passed over and how to write it. Empty for none.
ZBStringW fcGenPassedOverWarning(FCGenCmdLine const& record, FCPassedOver const& passed);

// The text of the warning on axis bounds that the record fixes and the
// chart will drop: an axis whose fixed minimum and maximum (one of them
// from the record, the other from the record or the style) leave no range
// to draw. The first such axis, by option axis number; empty for none.
ZBStringW fcGenAxisWarning(FCGenCmdLine const& record, FCPlotAreaStyle const& plots);

// Writes "klvchart: warning: ", text and a line end on standard error;
// nothing for an empty text.
void fcGenWarn(ZBStringW const& text);

#endif
