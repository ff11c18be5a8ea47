// The built-in default style: a style file of the chart-area and pictures
// sections, compressed with zlib and encoded in Base64. It is the chart a
// front end starts from when it is given no style file.
#ifndef KLV_CHART_DOCUMENT_DEFAULT_STYLE_H
#define KLV_CHART_DOCUMENT_DEFAULT_STYLE_H

// NUL-terminated Base64 text.
extern char const kFCDefaultStyleText[];

#endif
