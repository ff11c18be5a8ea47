// The chart settings record: a flat snapshot of the settings a user edits
// most (output size, movie flags, number locale, legend placement, the four
// axes' scales and number formats, and per series its label choices and
// number format), written through a property stream and applied to an
// existing chart area.
//
// The record, version 1 (integers 32-bit little-endian, bytes single, texts
// UTF-8 string records; an optional value is a byte 1 and the value, or a
// byte 0 alone; number formats and colours are the property streams'
// records):
//   version, width and height in pixels, animate, frame rate (whole frames
//   per second), looping, compress, the number locale's LCID (127: the
//   chart's own), its decimal and thousands separators, legend shown,
//   reverse order, horizontal, legend column and row, four axis blocks
//   (hAxis1, vAxis1, hAxis2, vAxis2), series count n, n series blocks.
//   Axis block: logarithmic, reversed, optional minimum, optional maximum,
//   optional crossing value, cross at maximum, optional major step (each
//   optional double also carries its fixed flag), minor divisions, number
//   format.
//   Series block: showInLegend, optional labelInterval (present exactly
//   when fixedLabelInterval is set), labelMode (2 to 7, other modes as 1),
//   a colour byte (written 0; when not 0 a colour follows that recolours
//   the series), the default label's contents bits 1 to 6 shifted down by
//   one, the default label's separator, the series' number format.
//
// Legend positions travel as (column, row): 1 (0,0), 2 (1,0), 3 (2,0),
// 4 (3,0), 5 (0,1), 6 (0,2), 7 (1,1), 8 (1,2), 9 (2,1), 10 (2,2), 11 (3,1),
// 12 (3,2); any other position is written (0,0) and any other pair reads as
// 1.
#ifndef KLV_CHART_DOCUMENT_CHART_SETTINGS_H
#define KLV_CHART_DOCUMENT_CHART_SETTINGS_H

class FCChartArea;
class FCData;
class FCSPInStream;
class FCSPOutStream;

// Writes the record of the chart area's style with one series block per
// series of data (none without data); a series without a series style is
// written as a fresh one. Returns the series count written; 0, nothing
// written, without a complete chart style.
int fcWriteChartSettings(FCChartArea* area, FCSPOutStream* out, FCData* data);

// Applies a record to the chart area's style: the size (1 to 100,000
// pixels each way, the contents scaled along), the movie flags (compress
// clears protect), the frame rate and separators, the legend (a changed
// position clears its offsets), the axes (minor divisions 1 to 10,000), and
// the series: the plot-area style gets at least n series styles and series
// 0 .. n-1 are assigned to plot styles before the blocks apply
// (FCChartArea::assignSeriesToPlots without chart data); a count of 0
// leaves the plot and series styles as they are. A series
// recoloured by its block takes the colour for the plot type of the plot
// style holding it (a column plot when none does).
// False, nothing changed, for a version other than 1 (kZBOSMalformed unless
// a status is there), a stream in error, or without a complete chart style.
// A stream error does not end the reading, but no field read after it is
// applied. A series count larger than the bytes left can hold (52 bytes per
// block) sets kZBOSMalformed and ends the reading before the series; on a
// stream that cannot tell its length the count applies only once all its
// blocks arrived.
bool fcReadChartSettings(FCChartArea* area, FCSPInStream* in);

// fcReadChartSettings; the last four arguments are not used.
bool fcApplyChartSettings(FCChartArea* area, FCSPInStream* in, void* unused1, void* unused2, void* unused3,
                          void* unused4);

#endif
