// CSVersion: a version number of up to four parts, major.minor.build.revision,
// and its wide text. A build or revision of -1 is absent. Plain value type;
// callers fill the four fields directly.
#ifndef KLV_BASE_VERSION_H
#define KLV_BASE_VERSION_H

#include <cstdint>

#include "base/wide_string.h"

class CSVersion {
public:
    int32_t major;
    int32_t minor;
    int32_t build;    // -1: absent
    int32_t revision; // -1: absent

    // "major.minor" when build is absent, "major.minor.build" when only the
    // revision is absent, else all four parts.
    ZBStringW ToString() const;
    // The first fields parts (1 to 4), each printed as it is (-1 too); the
    // empty string for any other count.
    ZBStringW ToString(int fields) const;
    // The text of ToString() written into buffer (size characters, cut and
    // terminated as the bounded formatter does); returns the text's length.
    int ToBuffer(wchar_t* buffer, int size) const;
    // The text of ToString(fields); for a count other than 1 to 4 the buffer
    // receives an empty text and the result is 0.
    int ToBuffer(wchar_t* buffer, int size, int fields) const;
};

#endif
