// The HTML tags that embed a cached chart, and the content types.
#include "app/cache/html_tags.h"

#include "app/cache/cache_settings.h"

namespace {

wchar_t const* const kContentTypes[] = {
    L"application/x-shockwave-flash", L"image/jpeg",      L"image/png", L"image/svg+xml",
    L"application/pdf",               L"application/xaml+xml", L"image/bmp",
};
const int kFormatCount = 7;

#define KLV_TAG_COMMENT L"<!-- Kelvo Chart HTML tag -->\n"

// Width, height, location.
wchar_t const kSwfTag[] =
    KLV_TAG_COMMENT L"<embed width=\"%d\" height=\"%d\" src=\"%s\" allowscriptaccess=\"always\" "
                    L"allowfullscreen=\"true\" wmode=\"window\" quality=\"high\" style=\"\" "
                    L"type=\"application/x-shockwave-flash\"/>";
// Width, height, location.
wchar_t const kPictureTag[] = KLV_TAG_COMMENT L"<img width=\"%d\" height=\"%d\" src=\"%s\"/>\n";
// Location, width, height.
wchar_t const kSvgTag[] =
    KLV_TAG_COMMENT L"<object type=\"image/svg+xml\" data=\"%s\" width=\"%d\" height=\"%d\"></object>";
// Location, width, height.
wchar_t const kPdfTag[] =
    KLV_TAG_COMMENT L"<object type=\"application/pdf\" data=\"%s\" width=\"%d\" height=\"%d\"></object>";
// Width, height, location.
wchar_t const kXamlTag[] = KLV_TAG_COMMENT L"<object type=\"application/x-silverlight\"\n"
                                           L"        width=\"%d\"\n"
                                           L"        height=\"%d\">\n"
                                           L"  <param name=\"source\" value=\"%s\">\n"
                                           L"  <param name=\"onLoad\" value=\"__slLoad0\">\n"
                                           L"  <param name=\"onError\" value=\"__slError0\">\n"
                                           L"  <param name=\"enableHtmlAccess\" value=\"true\">\n"
                                           L"</object>\n";

#undef KLV_TAG_COMMENT

} // namespace

wchar_t const* fcGenGetContentType(int format)
{
    return format >= 1 && format <= kFormatCount ? kContentTypes[format - 1] : L"";
}

void FCGenCacheSettings::getHTMLTag(ZBStringW& tag, ZBStringW const& location, int width, int height,
                                    int format)
{
    // The location is the operator's cache name and root URL with the file
    // name, inserted as given with URL slashes; only a '"' is written as
    // "&quot;", so that it cannot end the attribute that holds it.
    ZBStringW url(location);
    url.replace(L'\\', L'/');
    url.replace(L"\"", L"&quot;");
    wchar_t const* text = url.getChars();
    switch (format) {
    case 1:
        tag.format(kSwfTag, width, height, text);
        break;
    case 2:
    case 3:
    case 7:
        tag.format(kPictureTag, width, height, text);
        break;
    case 4:
        tag.format(kSvgTag, text, width, height);
        break;
    case 5:
        tag.format(kPdfTag, text, width, height);
        break;
    case 6:
        tag.format(kXamlTag, width, height, text);
        break;
    default:
        // No template: the caller's text stays.
        break;
    }
}
