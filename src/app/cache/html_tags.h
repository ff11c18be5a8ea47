// HTML tags and content types of the output formats. The tag itself is built
// by FCGenCacheSettings::getHTMLTag (cache_settings.h, defined in
// html_tags.cpp); the content types are a fixed table.
#ifndef KLV_APP_CACHE_HTML_TAGS_H
#define KLV_APP_CACHE_HTML_TAGS_H

// The MIME type of an output format code: "application/x-shockwave-flash",
// "image/jpeg", "image/png", "image/svg+xml", "application/pdf",
// "application/xaml+xml" and "image/bmp" for 1 to 7, the empty text for any
// other code. A static text.
wchar_t const* fcGenGetContentType(int format);

#endif
