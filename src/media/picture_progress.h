// The progress callback of the picture readers, writers and downscalers.
#ifndef KLV_MEDIA_PICTURE_PROGRESS_H
#define KLV_MEDIA_PICTURE_PROGRESS_H

// Called with the caller's user value between chunks of rows; a nonzero
// result cancels the operation, which then fails. Null means no callback.
typedef int (*ZBProgressFn)(void* user);

#endif
