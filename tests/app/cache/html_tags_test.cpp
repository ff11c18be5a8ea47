/*
 * Compares, as whole strings, the HTML that getHTMLTag writes to show a cached chart and the
 * content type that fcGenGetContentType gives for the same format code. The code picks the kind of
 * element, and the location and size are put into its attributes. One test runs through the codes
 * with a fixed location, one varies location and size, and one passes a single string as both
 * input and output.
 */
#include "app/cache/html_tags.h"

#include <gtest/gtest.h>

#include <string>

#include "app/cache/cache_settings.h"
#include "support/string_probe.h"

TEST(HtmlTags, EveryFormatCode)
{
    // Opens the expected tag of formats 1 to 7; the other codes write nothing, so their rows leave
    // it out.
    std::wstring const head = L"<!-- Kelvo Chart HTML tag -->\n";
    // The format code alone decides the element: the location ends in .png in every row, even for
    // the PDF object. Formats 2, 3 and 7 share the same img element and differ only in content
    // type.
    struct Case {
        int format;
        std::wstring tag;         // for location /charts_cache/00000001-00000002.png, 400 × 300
        wchar_t const* content;
    } const cases[] = {
        {0, L"<untouched>", L""},
        {1,
         head + L"<embed width=\"400\" height=\"300\" src=\"/charts_cache/00000001-00000002.png\" "
                L"allowscriptaccess=\"always\" allowfullscreen=\"true\" wmode=\"window\" quality=\"high\" "
                L"style=\"\" type=\"application/x-shockwave-flash\"/>",
         L"application/x-shockwave-flash"},
        {2, head + L"<img width=\"400\" height=\"300\" src=\"/charts_cache/00000001-00000002.png\"/>\n",
         L"image/jpeg"},
        {3, head + L"<img width=\"400\" height=\"300\" src=\"/charts_cache/00000001-00000002.png\"/>\n",
         L"image/png"},
        {4,
         head + L"<object type=\"image/svg+xml\" data=\"/charts_cache/00000001-00000002.png\" width=\"400\" "
                L"height=\"300\"></object>",
         L"image/svg+xml"},
        {5,
         head + L"<object type=\"application/pdf\" data=\"/charts_cache/00000001-00000002.png\" width=\"400\" "
                L"height=\"300\"></object>",
         L"application/pdf"},
        {6,
         head + L"<object type=\"application/x-silverlight\"\n"
                L"        width=\"400\"\n"
                L"        height=\"300\">\n"
                L"  <param name=\"source\" value=\"/charts_cache/00000001-00000002.png\">\n"
                L"  <param name=\"onLoad\" value=\"__slLoad0\">\n"
                L"  <param name=\"onError\" value=\"__slError0\">\n"
                L"  <param name=\"enableHtmlAccess\" value=\"true\">\n"
                L"</object>\n",
         L"application/xaml+xml"},
        {7, head + L"<img width=\"400\" height=\"300\" src=\"/charts_cache/00000001-00000002.png\"/>\n",
         L"image/bmp"},
        {8, L"<untouched>", L""},
        {9, L"<untouched>", L""},
        {-1, L"<untouched>", L""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        // A preset text tells a tag left alone from one that was emptied, which an empty start
        // could not.
        ZBStringW tag(L"<untouched>");
        FCGenCacheSettings::getHTMLTag(tag, ZBStringW(L"/charts_cache/00000001-00000002.png"), 400, 300, c.format);
        EXPECT_EQ(zbText(tag), c.tag);
        // Building a std::wstring needs a non-null pointer, so codes without a type, such as -1
        // and 9, must give an empty string and not null.
        EXPECT_EQ(std::wstring(fcGenGetContentType(c.format)), c.content);
    }
}

TEST(HtmlTags, LocationAndSizesAsGiven)
{
    // Sizes are written as signed decimals with no range check, so -5 and 0 appear as they are.
    // The smallest int is spelled -2147483647 - 1 because 2147483648 does not fit an int. The rows
    // with a quote use formats 4, 1 and 6, which put the location into the data, src and value
    // attributes.
    struct Case {
        wchar_t const* location;
        int width, height, format;
        wchar_t const* tag; // after the comment line
    } const cases[] = {
        // Backslashes are written as slashes; only a '"', which would end
        // the attribute, is escaped.
        {L"\\charts_cache\\a.swf", 1, 2, 3, L"<img width=\"1\" height=\"2\" src=\"/charts_cache/a.swf\"/>\n"},
        {L"/a b/\"x\"<&.svg", -5, 0, 4,
         L"<object type=\"image/svg+xml\" data=\"/a b/&quot;x&quot;<&.svg\" width=\"-5\" height=\"0\"></object>"},
        {L"/c\"/x.swf", 6, 7, 1,
         L"<embed width=\"6\" height=\"7\" src=\"/c&quot;/x.swf\" allowscriptaccess=\"always\" allowfullscreen=\"true\" "
         L"wmode=\"window\" quality=\"high\" style=\"\" type=\"application/x-shockwave-flash\"/>"},
        {L"/c\"/x.xaml", 6, 7, 6,
         L"<object type=\"application/x-silverlight\"\n        width=\"6\"\n        height=\"7\">\n"
         L"  <param name=\"source\" value=\"/c&quot;/x.xaml\">\n  <param name=\"onLoad\" value=\"__slLoad0\">\n"
         L"  <param name=\"onError\" value=\"__slError0\">\n  <param name=\"enableHtmlAccess\" value=\"true\">\n"
         L"</object>\n"},
        {L"", 2147483647, -2147483647 - 1, 5,
         L"<object type=\"application/pdf\" data=\"\" width=\"2147483647\" height=\"-2147483648\"></object>"},
    };
    for (Case const& c : cases) {
        ZBStringW tag;
        // Held in a variable, not a temporary, so that it can be compared again after the call.
        ZBStringW location(c.location);
        FCGenCacheSettings::getHTMLTag(tag, location, c.width, c.height, c.format);
        EXPECT_EQ(zbText(tag), std::wstring(L"<!-- Kelvo Chart HTML tag -->\n") + c.tag);
        // The caller's location keeps its backslashes.
        EXPECT_EQ(zbText(location), c.location);
    }
}

TEST(HtmlTags, TagMayBeTheLocationItself)
{
    ZBStringW text(L"\\c\\x.png");
    // Output and location are the same object here, so the location must be fully read before the
    // output is overwritten; otherwise src would lose its path or hold part of the new tag.
    FCGenCacheSettings::getHTMLTag(text, text, 10, 20, 2);
    EXPECT_EQ(zbText(text), L"<!-- Kelvo Chart HTML tag -->\n<img width=\"10\" height=\"20\" src=\"/c/x.png\"/>\n");
}
