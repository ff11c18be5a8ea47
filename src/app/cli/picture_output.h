// Picture output: the JPEG, PNG and BMP charts are not made from the movie.
// The chart's scene is built in its end state (no animation), rendered into
// pixels by the scene renderer and encoded by the picture writers. The
// encoder here also serves the generator object's exports and error chart.
#ifndef KLV_APP_CLI_PICTURE_OUTPUT_H
#define KLV_APP_CLI_PICTURE_OUTPUT_H

#include "base/wide_string.h"

class FCChartArea;
class FCData;
class FCGenCmdLine;
class ZBPicture;

// True for the picture format codes: 2 JPEG, 3 PNG, 7 BMP.
bool fcGenIsPictureFormat(int format);
// The picture's name in messages: "JPG", "PNG", "BMP"; empty for another
// code.
wchar_t const* fcGenPictureName(int format);
// Encodes picture in a picture format: PNG at pngLevel, BMP, or JPEG at
// jpgQuality (baseline, the image's top row first). On success *data
// receives a block from zbx_malloc_hook that the caller frees and *size its
// length; on failure (another format, or the writer failed) both are null
// and 0.
bool fcGenEncodePicture(ZBPicture const& picture, int format, int jpgQuality, int pngLevel, unsigned char** data,
                        int* size);
// The command line's picture road for record's format: builds area's scene
// from data without animation, renders it at the size of area's style in
// whole pixels, encodes it with record's quality or level and writes it
// with fcGenWriteResult to name (standard output when empty). Ends the
// process with 139 "Error: Cannot generate picture from chart" when no
// picture comes out, 139 "Error: Cannot generate %s picture from chart"
// when the encoding fails, and through fcGenWriteResult's 121 and 122.
void fcGenWritePicture(FCGenCmdLine const& record, FCChartArea& area, FCData* data, ZBStringW const& name);

#endif
