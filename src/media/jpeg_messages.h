// The message handler that the system's JPEG decoders give the library.
//
// The library treats a premature end of the data (the source runs out, or a
// marker stands where coded data should be) as a warning: it fills the rest
// of the picture with grey and goes on, so a few hundred bytes could stand
// for a picture of any size. Here that warning fails the decoding.
#ifndef KLV_MEDIA_JPEG_MESSAGES_H
#define KLV_MEDIA_JPEG_MESSAGES_H

struct jpeg_common_struct;

// The library's emit_message: a premature end of the data calls the error
// manager's error_exit (which must not return); other warnings are only
// counted; trace messages are dropped. Nothing is printed.
void zbJPEGEmitMessage(jpeg_common_struct* cinfo, int level);

#endif
