// The texts of CSVersion. A text has at most 47 characters (four parts of at
// most 11 and three points), so a 50-character buffer never cuts it.
#include "base/version.h"

#include "base/zbx.h"

namespace {

const int kVersionText = 50;

// Prints the first fields parts into buffer; -1 for an unknown count.
int printFields(CSVersion const& v, int fields, wchar_t* buffer, int size)
{
    switch (fields) {
    case 1:
        return zbx_snwprintf(buffer, size, L"%d", v.major);
    case 2:
        return zbx_snwprintf(buffer, size, L"%d.%d", v.major, v.minor);
    case 3:
        return zbx_snwprintf(buffer, size, L"%d.%d.%d", v.major, v.minor, v.build);
    case 4:
        return zbx_snwprintf(buffer, size, L"%d.%d.%d.%d", v.major, v.minor, v.build, v.revision);
    default:
        return -1;
    }
}

int presentFields(CSVersion const& v)
{
    if (v.build == -1)
        return 2;
    return v.revision == -1 ? 3 : 4;
}

ZBStringW textOf(CSVersion const& v, int fields)
{
    wchar_t text[kVersionText];
    if (printFields(v, fields, text, kVersionText) < 1)
        return ZBStringW();
    return ZBStringW(text);
}

} // namespace

ZBStringW CSVersion::ToString() const
{
    return textOf(*this, presentFields(*this));
}

ZBStringW CSVersion::ToString(int fields) const
{
    return textOf(*this, fields);
}

int CSVersion::ToBuffer(wchar_t* buffer, int size) const
{
    return printFields(*this, presentFields(*this), buffer, size);
}

int CSVersion::ToBuffer(wchar_t* buffer, int size, int fields) const
{
    int n = printFields(*this, fields, buffer, size);
    if (n >= 0)
        return n;
    if (buffer && size >= 1)
        buffer[0] = 0;
    return 0;
}
