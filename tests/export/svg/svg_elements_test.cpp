// SVG elements: groups, paths and texts printing themselves.
#include <gtest/gtest.h>

#include <string>

#include "export/svg/svg_document.h"
#include "export/svg/svg_fixtures.h"
#include "media/picture.h"
#include "support/alloc_failure.h"

namespace {

// A group with nothing in it still gets a separate end tag on a line of its own, not the short
// form "<g/>".
TEST(SvgElements, EmptyGroupPrintsItsTagsOnTwoLines)
{
    ZSVGGroup group;
    EXPECT_EQ("<g>\n</g>", printed(group));
}

// Printing with mask 0 shows that these attributes do not depend on the mask. Opacity is a byte
// written as a fraction of 255, so 128 gives 128/255 = .502. A value of -1 means not set and
// writes nothing, while 0x1FF keeps its low byte 0xFF and gives 1.
TEST(SvgElements, GroupOpacityVisibilityAndTransformIgnoreTheMask)
{
    struct Case {
        int opacity;
        // Visibility is written just for a group that is hidden: with the flag set and visible
        // true, the tag stays bare.
        bool hasVisibility;
        bool visible;
        char const* start;
    } const cases[] = {
        {128, true, false, "<g opacity=\".502\" visibility=\"hidden\">"},
        {-1, true, true, "<g>"},
        {0, false, false, "<g opacity=\"0\">"},
        {0x1FF, false, false, "<g opacity=\"1\">"}, // the low byte counts
    };
    for (Case const& c : cases) {
        ZSVGGroup group;
        group.opacity = c.opacity;
        group.hasVisibility = c.hasVisibility;
        group.visible = c.visible;
        EXPECT_EQ(std::string(c.start) + "\n</g>", printed(group, 0));
    }
}

// The parts are joined in the order translate, rotate, scale, matrix. Numbers are compared as they
// would be written: a y of 0.0005 counts as zero and is dropped, 2 and 2.00005 count as one
// uniform scale, and a matrix off by 0.0004 counts as the identity.
TEST(SvgElements, GroupTransformTextJoinsItsParts)
{
    struct Case {
        // A part is written when its flag is set, whatever its numbers are. The rows with scale
        // false and factors of 0 therefore print no "scale(0)".
        bool translate, rotate, scale;
        float tx, ty, angle, sx, sy;
        // A matrix that is a plain scaling takes the short form, so 2 0 0 2 0 0 behind a rotation
        // ends the text with "scale(2)".
        FGMatrix matrix;
        char const* text;
    } const cases[] = {
        {false, false, false, 0, 0, 0, 0, 0, FGMatrix(), ""},
        {true, false, false, 10, 0.0005f, 0, 0, 0, FGMatrix(), "translate(10)"},
        {true, false, false, 10, 2, 0, 0, 0, FGMatrix(), "translate(10 2)"},
        {false, false, true, 0, 0, 0, 2, 2, FGMatrix(), "scale(2)"},
        {false, false, true, 0, 0, 0, 2, 3, FGMatrix(), "scale(2 3)"},
        {false, false, true, 0, 0, 0, 2, 2.00005f, FGMatrix(), "scale(2)"},
        {true, true, true, 10, 0, 45, 0.5f, 0.5f, FGMatrix(), "translate(10) rotate(45) scale(.5)"},
        {false, true, false, 0, 0, -90, 0, 0, svgMatrix(2, 0, 0, 2, 0, 0), "rotate(-90) scale(2)"},
        {false, false, false, 0, 0, 0, 0, 0, svgMatrix(1, 0, 0, 1, 0.0004f, 0), ""},
    };
    for (Case const& c : cases) {
        ZSVGGroup group;
        group.hasTranslate = c.translate;
        group.translateX = c.tx;
        group.translateY = c.ty;
        group.hasRotation = c.rotate;
        group.rotation = c.angle;
        group.hasScale = c.scale;
        group.scaleX = c.sx;
        group.scaleY = c.sy;
        group.matrix = c.matrix;
        EXPECT_STREQ(c.text, group.transformText().getChars());
        // An empty transform text must leave out the whole attribute, not write transform="".
        std::string start = *c.text ? std::string("<g transform=\"") + c.text + "\">" : "<g>";
        EXPECT_EQ(start + "\n</g>", printed(group));
    }
}

// The width bit of the mask governs the stroke-width attribute and also the stroke="none" of a
// zero width. Colour and opacity have their own say: without the width bit, a width of 20 still
// writes both, and with the width bit alone neither appears.
TEST(SvgElements, StrokeAttributesFollowTheMask)
{
    struct Case {
        int width;
        unsigned char alpha;
        unsigned mask;
        char const* attributes;
    } const cases[] = {
        {20, 255, SVGA_ALL, " stroke-width=\"20\" stroke=\"#F00\" stroke-opacity=\"1\""},
        {20, 128, SVGA_ALL, " stroke-width=\"20\" stroke=\"#F00\" stroke-opacity=\".502\""},
        {20, 128, SVGA_ALL & ~SVGA_STROKE_WIDTH, " stroke=\"#F00\" stroke-opacity=\".502\""},
        {20, 128, SVGA_STROKE_WIDTH, " stroke-width=\"20\""},
        // A switched-off outline writes only that, whatever the mask asks.
        {0, 255, SVGA_ALL, " stroke=\"none\""},
        {0, 255, SVGA_ALL & ~SVGA_STROKE_WIDTH, ""},
    };
    for (Case const& c : cases) {
        ZSVGGroup group;
        group.hasStroke = true;
        group.strokeWidth = c.width;
        group.strokeColor = ZSVGColor(255, 0, 0, c.alpha);
        // Width and colour are switched on separately, so the colour needs this flag besides
        // hasStroke.
        group.hasStrokeColor = true;
        EXPECT_EQ(std::string("<g") + c.attributes + ">\n</g>", printed(group, c.mask));
    }
}

// Each text starts with a space so that it can be appended straight to a tag name. Width 0 turns
// the width text into stroke="none". The colour 33 66 99 shortens to #369 because both hex digits
// of each byte are equal.
TEST(SvgElements, StrokeTextsOfTheWrapper)
{
    ZSVGPath path(nullptr);
    path.strokeWidth = 0;
    path.strokeColor = ZSVGColor(0x33, 0x66, 0x99, 255);
    EXPECT_STREQ(" stroke=\"none\"", path.strokeWidthText().getChars());
    path.strokeWidth = 35;
    EXPECT_STREQ(" stroke-width=\"35\"", path.strokeWidthText().getChars());
    EXPECT_STREQ(" stroke=\"#369\"", path.strokeColorText().getChars());
    EXPECT_STREQ(" stroke-opacity=\"1\"", path.strokeOpacityText().getChars());
}

// Inside the group the order is markup, then lines, then child elements, each on its own line and
// one tab deeper than the group's tag.
TEST(SvgElements, GroupWritesClassFillMarkupLinesAndChildren)
{
    OpenDoc d;
    ZSVGGroup* group = new ZSVGGroup();
    ASSERT_TRUE(d.doc.getRoot()->addElement(group));
    // The second argument is the number of characters to append; "kc-axis" has 7.
    group->className.append("kc-axis", 7);
    group->fill = d.doc.getColorFill(ZSVGColor(0, 0, 255, 255));
    // The wide text reaches the stream as UTF-8: U+00E9 becomes the two bytes C3 A9 in the
    // expected output.
    group->markup = ZBStringW(L"<set attributeName=\"x\" to=\"\xE9\"/>");
    group->lines.Add(ZBStringA(ZBStringW(L"<line one/>")));
    ZSVGText* text = new ZSVGText();
    text->text = ZBStringW(L"hi");
    ASSERT_TRUE(group->addElement(text));

    // Printing the group directly, not through the root, keeps the root's own tags out of the
    // compared text.
    group->print(&d.doc, d.doc.getStream(), SVGA_ALL, FGMatrix());
    EXPECT_EQ("<g class=\"kc-axis\" fill=\"#00F\">\n"
              "\t<set attributeName=\"x\" to=\"\xC3\xA9\"/>\n"
              "\t<line one/>\n"
              "\t<text font-family=\"Arial\" font-size=\"-10\">hi</text>\n"
              "</g>",
              d.text());
    // The indentation depth raised for the children has to be back at its start, or whatever is
    // written next would be indented too far.
    EXPECT_EQ(0, d.doc.level);
}

// With the class and fill bits cleared, a group that has both values prints a bare tag, so an
// enclosing element can carry them without their being repeated.
TEST(SvgElements, GroupLeavesClassAndFillToAWrapperThatCarriesThem)
{
    OpenDoc d;
    ZSVGGroup group;
    group.className.append("c", 1);
    group.fill = d.doc.getColorFill(ZSVGColor(0, 0, 255, 255));
    group.print(&d.doc, d.doc.getStream(), SVGA_ALL & ~(SVGA_CLASS | SVGA_FILL), FGMatrix());
    EXPECT_EQ("<g>\n</g>", d.text());
}

// With a single user of the data, the path's own matrix is worked into the numbers: corner (100,
// 100) becomes (2*100+10, 2*100+20) = (210, 220). The outer matrix passed to print, which moves by
// 500, leaves no trace in the text.
TEST(SvgElements, PathOfUnsharedDataCarriesItsMatrixInItsCoordinates)
{
    OpenDoc d;
    PolygonPathData* data = squareAt(0, 0, 100);
    ASSERT_TRUE(d.doc.addPathData(data));
    ZSVGPath path(data);
    path.fill = d.doc.getColorFill(ZSVGColor(255, 0, 0, 255));
    path.matrix = svgMatrix(2, 0, 0, 2, 10, 20);
    path.print(&d.doc, d.doc.getStream(), SVGA_ALL, svgMatrix(1, 0, 0, 1, 500, 500));
    EXPECT_EQ("<path fill=\"#F00\" d=\"M10 20L210 20L210 220L10 220Z\"/>", d.text());
}

// Two users make the data shared, so the path is a reference to a definition. Here both matrices
// go into the transform: the path's move of 10 is doubled by the outer scale to 20.
TEST(SvgElements, PathOfSharedDataUsesItsDefinition)
{
    OpenDoc d;
    PolygonPathData* data = squareAt(0, 0, 100);
    ASSERT_TRUE(d.doc.addPathData(data));
    ZSVGPath first(data);
    ZSVGPath second(data);
    EXPECT_EQ(2, data->useCount);
    // The index is set by hand because no sharing pass runs here; 5 comes out as the id kc4.
    data->index = 5;
    second.fill = d.doc.getColorFill(ZSVGColor(255, 0, 0, 255));
    second.matrix = svgMatrix(1, 0, 0, 1, 10, 0);
    // The path has a fill, but the cleared fill bit keeps it out of the reference.
    second.print(&d.doc, d.doc.getStream(), SVGA_ALL & ~SVGA_FILL, svgMatrix(2, 0, 0, 2, 0, 0));
    EXPECT_EQ("<use xlink:href=\"#kc4\" transform=\"matrix(2 0 0 2 20 0)\"/>", d.text());
}

// A missing fill is spelled out even with mask 0, since SVG paints a path without a fill attribute
// black.
TEST(SvgElements, PathWithoutFillWritesNone)
{
    OpenDoc d;
    PolygonPathData* data = squareAt(0, 0, 10);
    ASSERT_TRUE(d.doc.addPathData(data));
    ZSVGPath path(data);
    path.print(&d.doc, d.doc.getStream(), 0, FGMatrix());
    EXPECT_EQ("<path fill=\"none\" d=\"M0 0L10 0L10 10L0 10Z\"/>", d.text());
}

// The picture is drawn first through a clip made of the outline, and a path of its own then draws
// the stroke on top. With stroke width 0 that second path is left out.
TEST(SvgElements, ImageFillDrawsTheClippedPictureFirst)
{
    struct Case {
        int strokeWidth;
        char const* outline;
    } const cases[] = {
        {0, ""},
        {20, "\n<path stroke-width=\"20\" stroke=\"#000\" stroke-opacity=\"1\" fill=\"none\""
             " d=\"M100 100L300 100L300 300L100 300Z\"/>"},
    };
    for (Case const& c : cases) {
        OpenDoc d;
        ZBPicture* picture = ZBPicture::create(kZBPictureRGB, 2, 2);
        ASSERT_NE(nullptr, picture);
        ZSVGImage* image = d.doc.addImage(picture);
        ASSERT_NE(nullptr, image);
        PolygonPathData* data = squareAt(100, 100, 200);
        ASSERT_TRUE(d.doc.addPathData(data));
        ZSVGPath path(data);
        path.noShare = true;
        path.hasStroke = true;
        path.strokeWidth = c.strokeWidth;
        path.strokeColor = ZSVGColor(0, 0, 0, 255);
        // Each picture pixel covers 100 twips, the picture starting at (100, 100).
        path.fill = d.doc.getImageFill(image, svgMatrix(100, 0, 0, 100, 100, 100));
        // The clip is given in picture pixels: corner (300, 300) goes back through the fill matrix
        // to ((300-100)/100, (300-100)/100) = (2, 2). The reference combines fill and outer
        // matrix, so both scale and move are 100 * 0.05 = 5.
        path.print(&d.doc, d.doc.getStream(), SVGA_ALL, svgMatrix(0.05f, 0, 0, 0.05f, 0, 0));
        EXPECT_EQ(std::string("<clipPath id=\"kc1\">\n"
                              "\t<path d=\"M0 0L2 0L2 2L0 2Z\"/>\n"
                              "</clipPath>\n"
                              "<use xlink:href=\"#kc0\" clip-path=\"url(#kc1)\" transform=\"matrix(5 0 0 5 5 5)\"/>")
                      + c.outline,
                  d.text());
        // The picture belongs to the test and has to live until the path has been printed.
        delete picture;
    }
}

// The path's own d attribute holds the end outline, so a viewer that runs no animation shows the
// final shape. The values list holds start, then end, and the timing text goes in unchanged
// between attributeName and values.
TEST(SvgElements, MorphShowsItsEndAndAnimatesFromStartToEnd)
{
    OpenDoc d;
    PolygonPathData* start = squareAt(0, 0, 10);
    PolygonPathData* end = squareAt(0, 0, 20);
    // Interpolating path data requires the same sequence of commands on both sides, which the
    // relative form is for.
    start->relative = end->relative = true;
    ASSERT_TRUE(d.doc.addPathData(start));
    ASSERT_TRUE(d.doc.addPathData(end));
    ZSVGMorphPath path(start, end, ZBStringA(ZBStringW(L"begin=\"0s\" dur=\"1s\" fill=\"freeze\"")));
    path.fill = d.doc.getColorFill(ZSVGColor(0, 128, 0, 255));
    path.print(&d.doc, d.doc.getStream(), SVGA_ALL, FGMatrix());
    EXPECT_EQ("<path fill=\"#008000\" d=\"M0 0L20 0L20 20L0 20Z\">\n"
              "\t<animate attributeName=\"d\" begin=\"0s\" dur=\"1s\" fill=\"freeze\""
              " values=\"M0 0L10 0L10 10L0 10Z;M0 0L20 0L20 20L0 20Z\"/>\n"
              "</path>",
              d.text());
    EXPECT_EQ(0, d.doc.level);
}

// Each path adds one use to the data it takes and becomes their owner, replacing an earlier one.
// The start data are used by both paths and reach 2, the end data by the morph alone.
TEST(SvgElements, PathsCountTheirPathDataAndLetGoOfThem)
{
    // Both data lie on the stack, outside the block of the paths. They outlive the paths, and a
    // path that deleted its data at count zero would crash here.
    PolygonPathData start({FGPoint(0, 0)});
    PolygonPathData end({FGPoint(1, 1)});
    {
        ZSVGPath a(&start);
        EXPECT_EQ(&a, start.owner);
        ZSVGMorphPath morph(&start, &end, ZBStringA());
        EXPECT_EQ(&morph, start.owner);
        EXPECT_EQ(&morph, end.owner);
        EXPECT_EQ(2, start.useCount);
        EXPECT_EQ(1, end.useCount);
    }
    EXPECT_EQ(0, start.useCount);
    EXPECT_EQ(0, end.useCount);
}

// Characters outside the plain set are written as decimal references, for instance U+1F600 as
// 128512 and U+00E9 as 233. Quotes stay as they are because the text stands between tags, not in
// an attribute.
TEST(SvgElements, TextEscapesEverythingOutsideItsPlainSet)
{
    struct Case {
        std::wstring text;
        std::string escaped;
    } const cases[] = {
        {L"a<b & c", "a&#60;b &#38; c"},
        {L"Sales (2024): +5.3%, -2! [x]{y} $7*3=21 @#_'\"?/;", "Sales (2024): +5.3%, -2! [x]{y} $7*3=21 @#_'\"?/;"},
        {L"x>y", "x&#62;y"},
        {L"\x1F600", "&#128512;"},
        {L"caf\xE9", "caf&#233;"},
        // Characters XML does not allow become the replacement character;
        // tab, line feed and carriage return keep their own references.
        {std::wstring(L"\x01,\xFFFE,\xFFFF,\xD800,\xDFFF,") + static_cast<wchar_t>(0x110000) + L","
             + static_cast<wchar_t>(-5),
         "&#65533;,&#65533;,&#65533;,&#65533;,&#65533;,&#65533;,&#65533;"},
        {L"\x1F,\xD7FF,\xE000,\xFFFD,\x10FFFF", "&#65533;,&#55295;,&#57344;,&#65533;,&#1114111;"},
        {L"\t\n\r", "&#9;&#10;&#13;"},
        {L"", ""},
    };
    for (Case const& c : cases) {
        ZSVGText text;
        text.text.append(c.text.data(), static_cast<int>(c.text.size()));
        // Mask 0 drops the font attributes, which leaves the bare tag around the escaped text.
        EXPECT_EQ("<text>" + c.escaped + "</text>", printed(text, 0));
    }
}

// U+4E2D is 20013 in decimal, so 600 characters of 8 bytes each make 4800 bytes of references. A
// buffer sized for short texts would cut them or break the line.
TEST(SvgElements, LongTextIsWrittenInFullOnOneLine)
{
    ZSVGText text;
    std::wstring chars(600, L'\x4E2D');
    text.text.append(chars.data(), 600);
    std::string expected = "<text>";
    for (int i = 0; i < 600; ++i)
        expected += "&#20013;";
    expected += "</text>";
    EXPECT_EQ(expected, printed(text, 0));
}

// The transform is written whatever the mask says, here 0.05 * 100 = 5 and 0.05 * 200 = 10.
// Clearing the font bit removes family and weight together; the size has its own bit.
TEST(SvgElements, TextAttributesFollowTheMask)
{
    OpenDoc d;
    ZSVGText text;
    ZBFont font;
    wcscpy(font.faceName, L"Serif");
    font.height = 240;
    font.weight = 700;
    // Fonts go in through setFont because it also renews the font key.
    text.setFont(font);
    text.fill = d.doc.getColorFill(ZSVGColor(0x11, 0x22, 0x33, 255));
    text.hasStroke = true;
    text.strokeWidth = 0;
    text.matrix = svgMatrix(1, 0, 0, 1, 100, 200);
    text.text = ZBStringW(L"T");

    struct Case {
        unsigned mask;
        char const* text;
    } const cases[] = {
        {SVGA_ALL,
         "<text stroke=\"none\" fill=\"#123\" font-family=\"Serif\" font-weight=\"bold\" font-size=\"240\""
         " transform=\"matrix(.05 0 0 .05 5 10)\">T</text>"},
        {SVGA_ALL & ~(SVGA_FONT | SVGA_FONT_SIZE | SVGA_FILL | SVGA_STROKE_WIDTH),
         "<text transform=\"matrix(.05 0 0 .05 5 10)\">T</text>"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.text, printed(text, c.mask, svgMatrix(0.05f, 0, 0, 0.05f, 0, 0)));
}

TEST(SvgElements, FontKeyNamesFamilyStyleAndWeight)
{
    struct Case {
        wchar_t const* face;
        bool italic;
        int weight;
        wchar_t const* key;
    } const cases[] = {
        {L"Arial", false, 400, L"Arial*i*b"},
        {L"Arial", true, 400, L"Arial*I*b"},
        {L"Arial", false, 401, L"Arial*i*B"},
        {L"Times New Roman", true, 900, L"Times New Roman*I*B"},
    };
    ZSVGText fresh;
    EXPECT_STREQ(L"Arial*i*b", fresh.fontKey.getChars());
    for (Case const& c : cases) {
        ZBFont font;
        wcscpy(font.faceName, c.face);
        font.italic = c.italic;
        font.weight = c.weight;
        ZSVGText text;
        text.setFont(font);
        EXPECT_STREQ(c.key, text.fontKey.getChars());
        // Passing the text its own font must work although source and target are the same object.
        text.setFont(text.font);
        EXPECT_STREQ(c.key, text.fontKey.getChars());
    }
}

// Copies share one block until one of them is added to. The list being changed then moves to a new
// block, so the other keeps its count and its lines.
TEST(SvgElements, LinesLieInExactBlocksThatCopiesShare)
{
    ZSVGLines a;
    EXPECT_EQ(0, a.Count());
    EXPECT_TRUE(a.sharesWith(ZSVGLines()));
    ZBStringA const one("<one/>");
    ZBStringA const two("<two/>");
    ZBStringA const three("<three/>");
    ASSERT_TRUE(a.Add(one));
    ASSERT_TRUE(a.Add(two));
    ZSVGLines b = a;
    EXPECT_TRUE(b.sharesWith(a));
    // Adding to one list leaves the other as it was.
    ASSERT_TRUE(b.Add(three));
    EXPECT_FALSE(b.sharesWith(a));
    ASSERT_EQ(2, a.Count());
    ASSERT_EQ(3, b.Count());
    EXPECT_STREQ("<two/>", a[1].getChars());
    EXPECT_STREQ("<three/>", b[2].getChars());
    EXPECT_EQ(one.getChars(), b[0].getChars()); // the characters are not copied
    {
        ZBAllocFailure fail;
        // A refused allocation makes Add return false and leaves the list with its two lines.
        EXPECT_FALSE(a.Add(three));
    }
    ASSERT_EQ(2, a.Count());
    EXPECT_STREQ("<one/>", a[0].getChars());
    a = b;
    // Self-assignment must not release the block before taking it again.
    a = a;
    EXPECT_TRUE(a.sharesWith(b));
    EXPECT_EQ(3, a.Count());
    // Emptying b takes away one user of the shared block; a still holds it and reads the third
    // line from it.
    b = ZSVGLines();
    EXPECT_EQ(0, b.Count());
    EXPECT_STREQ("<three/>", a[2].getChars());
}

// The first element makes room for 4, and the fifth and ninth double it to 8 and 16. A reference
// count of 1 shows that the group holds the sole reference, and a null element is refused.
TEST(SvgElements, AddElementKeepsOrderAndGrowsByDoubling)
{
    ZSVGGroup group;
    int const capacities[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    ZSVGText* added[9];
    for (int i = 0; i < 9; ++i) {
        added[i] = new ZSVGText();
        ASSERT_TRUE(group.addElement(added[i]));
        EXPECT_EQ(capacities[i], group.children.Capacity());
        EXPECT_EQ(1, added[i]->refCount());
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(added[i], group.children[i].get());
    EXPECT_FALSE(group.addElement(nullptr));
}

// Ownership passes to the group only when addElement succeeds. After a failure the child has no
// references and the caller must delete it.
TEST(SvgElements, AddElementWithoutMemoryLeavesTheChildToTheCaller)
{
    ZSVGGroup group;
    ZSVGText* child = new ZSVGText();
    {
        ZBAllocFailure fail;
        EXPECT_FALSE(group.addElement(child));
    }
    EXPECT_EQ(0, group.children.Count());
    EXPECT_EQ(0, child->refCount());
    child->text = ZBStringW(L"still here");
    delete child;
}

} // namespace
