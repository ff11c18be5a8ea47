// The SVG document: frame, line breaks and indentation, compression,
// registries, ids, path data definitions, and whole documents checked by an
// XML parser outside the system.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/tarray.h"
#include "export/svg/svg_document.h"
#include "export/svg/svg_fixtures.h"
#include "io/zlib_streams.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"
#include "support/zlib_header.h"

namespace {

// The length of this line, 98 characters, is expected in two places: the strlen check in the frame
// test and the doctype=98 line of the Python report. Changing the text means changing both.
char const kDocType[] =
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">";
// Holds the view box of a 400 by 300 document, so a test that compares with it has to call
// setSize(400, 300) first.
char const kSvgStart[] = "<svg viewBox=\"0 0 400 300\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\""
                         " xmlns:xlink=\"http://www.w3.org/1999/xlink\">";

// Splits at line feeds and keeps what follows the last one, so n line feeds give n + 1 entries:
// "a\nb\n" becomes "a", "b" and "". A document ending in a line feed therefore has an empty last
// entry, which the line counts below include.
std::vector<std::string> linesOf(std::string const& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return lines;
        at = end + 1;
    }
}

// Counts only the tabs before the first other character, so a tab inside an element's text does
// not count as indentation.
int leadingTabs(std::string const& line)
{
    int n = 0;
    while (n < static_cast<int>(line.size()) && line[n] == '\t')
        ++n;
    return n;
}

// Compares the whole output byte for byte. An empty generator drops the comment line altogether,
// and the accented letter has to come out as the two UTF-8 bytes C3 A9. Switching indentation off
// removes the tabs but keeps the line breaks.
TEST(SvgDocument, FrameOfAnEmptyDocument)
{
    struct Case {
        wchar_t const* generator;
        bool indent;
        std::string text;
    } const cases[] = {
        {L"Test Writer 1.0", true,
         std::string("<?xml version=\"1.0\" standalone=\"no\"?>\n<!-- Generator: Test Writer 1.0 -->\n") + kDocType
             + "\n" + kSvgStart + "\n\t<defs>\n\t</defs>\n</svg>\n"},
        {L"", true,
         std::string("<?xml version=\"1.0\" standalone=\"no\"?>\n") + kDocType + "\n" + kSvgStart
             + "\n\t<defs>\n\t</defs>\n</svg>\n"},
        {L"Caf\xE9", false,
         std::string("<?xml version=\"1.0\" standalone=\"no\"?>\n<!-- Generator: Caf\xC3\xA9 -->\n") + kDocType + "\n"
             + kSvgStart + "\n<defs>\n</defs>\n</svg>\n"},
    };
    EXPECT_EQ(98u, strlen(kDocType));
    for (Case const& c : cases) {
        OpenDoc d(false, c.indent);
        d.doc.setSize(400, 300);
        d.doc.setGenerator(ZBStringW(c.generator));
        d.doc.writeHeader();
        // The header leaves the svg element open, so the level stands at 1 and the defs get one
        // tab. The footer has to bring it back to 0, or the end tag would be indented.
        EXPECT_EQ(1, d.doc.level);
        d.doc.writeContent();
        d.doc.writeFooter();
        EXPECT_EQ(0, d.doc.level);
        EXPECT_EQ(c.text, d.text());
        EXPECT_TRUE(d.out.isOK());
    }
}

// The setting is changed after the document was opened, where it must have no effect. The text is
// then kept after the first footer and compared again after a second full round of writes, which
// must add nothing because the footer has given up the stream.
TEST(SvgDocument, CompressionIsFixedAtOpenAndNothingFollowsTheFooter)
{
    OpenDoc d;
    d.doc.setCompress(true);
    EXPECT_FALSE(d.doc.isCompressed());
    d.doc.writeHeader();
    d.doc.writeContent();
    d.doc.writeFooter();
    std::string once = d.text();
    EXPECT_EQ(nullptr, d.doc.getStream());
    d.doc.writeHeader();
    d.doc.writeContent();
    d.doc.writeFooter();
    EXPECT_EQ(once, d.text());
    EXPECT_EQ('\n', once.back());
}

// The gradient is registered only so that there is a definition to leave out. The expected text is
// the bare element, with neither defs nor a frame, and shows the font attributes of a text whose
// font was not set.
TEST(SvgDocument, BodyWritesTheRootChildrenWithoutDefinitions)
{
    OpenDoc d;
    ZSVGText* text = new ZSVGText();
    text->text = ZBStringW(L"x");
    ASSERT_TRUE(d.doc.getRoot()->addElement(text));
    ZSVGGradient gradient;
    d.doc.addGradient(gradient);
    d.doc.writeBody();
    EXPECT_EQ("<text font-family=\"Arial\" font-size=\"-10\">x</text>", d.text());
}

TEST(SvgDocument, DeepNestingIsIndentedByItsLevel)
{
    for (bool indent : {true, false}) {
        OpenDoc d(false, indent);
        // Each new group is added to the one before it, giving a chain 20 deep. Nothing here
        // deletes an element once addElement has accepted it.
        ZSVGGroup* parent = d.doc.getRoot();
        for (int depth = 0; depth < 20; ++depth) {
            ZSVGGroup* group = new ZSVGGroup();
            ASSERT_TRUE(parent->addElement(group));
            parent = group;
        }
        ZSVGText* inner = new ZSVGText();
        ASSERT_TRUE(parent->addElement(inner));
        // An empty group after the chain: a text there would share its
        // font with the inner one and bring a wrapper around both.
        ZSVGGroup* after = new ZSVGGroup();
        ASSERT_TRUE(d.doc.getRoot()->addElement(after));

        d.doc.writeHeader();
        d.doc.writeContent();
        d.doc.writeFooter();
        std::vector<std::string> lines = linesOf(d.text());
        // Header (3 lines), defs (2), 20 start tags, the text, 20 end tags,
        // the group after them (2), the end tag and the empty rest.
        ASSERT_EQ(3u + 2 + 20 + 1 + 20 + 2 + 1 + 1, lines.size());
        for (int depth = 0; depth < 20; ++depth) {
            EXPECT_EQ(indent ? depth + 1 : 0, leadingTabs(lines[5 + depth])) << depth;
            EXPECT_EQ(indent ? depth + 1 : 0, leadingTabs(lines[5 + 20 + 1 + 19 - depth])) << depth;
        }
        EXPECT_EQ(indent ? 21 : 0, leadingTabs(lines[25]));
        EXPECT_EQ(indent ? "\t<g>" : "<g>", lines[46]);
        EXPECT_EQ(indent ? "\t</g>" : "</g>", lines[47]);
        EXPECT_EQ("</svg>", lines[48]);
    }
}

// Fills are shared by colour and alpha, so the tests compare pointers: the same four numbers must
// return the same object, and a change in one of them another object.
TEST(SvgDocument, SameColourSameFillAndAlphaMakesAnother)
{
    ZSVGDoc doc;
    ZSVGFill* red = doc.getColorFill(ZSVGColor(255, 0, 0, 255));
    ASSERT_NE(nullptr, red);
    EXPECT_EQ(ZSVGFill::kColor, red->kind);
    EXPECT_EQ(red, doc.getColorFill(ZSVGColor(255, 0, 0, 255)));
    ZSVGFill* halfRed = doc.getColorFill(ZSVGColor(255, 0, 0, 128));
    EXPECT_NE(red, halfRed);
    EXPECT_EQ(128, halfRed->color.alpha);
    EXPECT_NE(red, doc.getColorFill(ZSVGColor(255, 0, 1, 255)));
    // Many colours: the dictionary grows and still finds each one.
    std::vector<ZSVGFill*> fills;
    // The low byte of i goes into red and the rest into green, so all 300 colours differ: 255
    // gives (255, 0, 7) and 256 gives (0, 1, 7). The pointers are kept and compared only after the
    // last insertion, which also shows that growing does not move the fills.
    for (int i = 0; i < 300; ++i)
        fills.push_back(doc.getColorFill(ZSVGColor(static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 7, 255)));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(fills[i], doc.getColorFill(ZSVGColor(static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 7, 255)));
    ZSVGFill* none = doc.getNoFill();
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(ZSVGFill::kNone, none->kind);
}

// An image is found again by its picture object, so a second picture of the same size and format
// makes a second image. An image fill is found by its image together with all six matrix numbers.
TEST(SvgDocument, ImageFillsDifferInAnyMatrixNumber)
{
    ZSVGDoc doc;
    PicturePtr picture(ZBPicture::create(kZBPictureRGB, 2, 2));
    PicturePtr other(ZBPicture::create(kZBPictureRGB, 2, 2));
    ZSVGImage* image = doc.addImage(picture.get());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(image, doc.addImage(picture.get()));
    ZSVGImage* otherImage = doc.addImage(other.get());
    EXPECT_NE(image, otherImage);
    EXPECT_EQ(nullptr, doc.addImage(nullptr));

    FGMatrix base = svgMatrix(1, 2, 3, 4, 5, 6);
    ZSVGFill* fill = doc.getImageFill(image, base);
    ASSERT_NE(nullptr, fill);
    EXPECT_EQ(ZSVGFill::kImage, fill->kind);
    EXPECT_TRUE(fill->matrix == base);
    EXPECT_EQ(fill, doc.getImageFill(image, base));
    EXPECT_NE(fill, doc.getImageFill(otherImage, base));
    float FGMatrix::*const terms[] = {&FGMatrix::a, &FGMatrix::b, &FGMatrix::c,
                                      &FGMatrix::d, &FGMatrix::tx, &FGMatrix::ty};
    // Each pass starts from a fresh copy of base and changes one number, such as a from 1 to 1.5.
    // A lookup that ignored that number would return the first fill and fail here.
    for (float FGMatrix::*term : terms) {
        FGMatrix changed = base;
        changed.*term += 0.5f;
        EXPECT_NE(fill, doc.getImageFill(image, changed));
    }
}

TEST(SvgDocument, GradientsRegisterCopiesAndReturnTheirOwn)
{
    ZSVGDoc doc;
    // The gradient is a local object, so the document has to keep a copy: the returned pointer
    // must differ from its address while the content stays equal.
    ZSVGGradient local;
    local.setLinear(svgMatrix(1, 0, 0, 1, 10, 0));
    local.gradient.count = 1;
    local.gradient.stops[0].red = 9;
    ZSVGGradient* first = doc.addGradient(local);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(&local, first);
    EXPECT_EQ(1, first->id);
    EXPECT_TRUE(first->isEqual(local));
    // Not compared by content: the same caller's gradient again is another.
    ZSVGGradient* second = doc.addGradient(local);
    EXPECT_NE(first, second);
    EXPECT_EQ(2, second->id);
    // A gradient the document returned comes back as it is, without a new id.
    EXPECT_EQ(first, doc.addGradient(*first));
    // The id 3 shows that handing back the document's own gradient just before used up no number.
    ZSVGGradient* third = doc.addGradient(local);
    EXPECT_EQ(3, third->id);

    // Gradient fills are shared by the gradient's pointer. The two registered copies have equal
    // content but still get separate fills, and a null gradient gives a null fill.
    ZSVGFill* fill = doc.getGradientFill(first);
    ASSERT_NE(nullptr, fill);
    EXPECT_EQ(ZSVGFill::kGradient, fill->kind);
    EXPECT_EQ(first, fill->gradient);
    EXPECT_EQ(fill, doc.getGradientFill(first));
    EXPECT_NE(fill, doc.getGradientFill(second));
    EXPECT_EQ(nullptr, doc.getGradientFill(nullptr));
}

// Ids are numbered from 1 in one sequence, and the name written is the number less one in base 62
// after "kc". Id 1 is therefore kc0, id 62 is kcZ and id 63 is kc10, which is why 63 gradients are
// needed to reach two digits.
TEST(SvgDocument, IdsRunAcrossGradientsImagesSharedPathsAndClips)
{
    OpenDoc d(false, false);
    ZSVGGradient local;
    std::vector<ZSVGGradient*> gradients;
    for (int i = 0; i < 63; ++i)
        gradients.push_back(d.doc.addGradient(local));
    PicturePtr picture(ZBPicture::create(kZBPictureGray, 1, 1));
    // The picture is one row high, so one stride covers all its bytes. Clearing them gives the
    // image defined content when it is encoded.
    memset(picture->bits(), 0, static_cast<size_t>(picture->stride));
    ZSVGImage* image = d.doc.addImage(picture.get());
    // The image follows the 63 gradients, so its number is 64 and its name kc11.
    EXPECT_EQ(64, image->id);

    PolygonPathData* once = squareAt(0, 0, 10);
    PolygonPathData* twice = squareAt(0, 0, 20);
    PolygonPathData* framed = squareAt(0, 0, 30);
    for (PolygonPathData* data : {once, twice, framed})
        ASSERT_TRUE(d.doc.addPathData(data));
    // Until the defs are written, index is the position in the document's list: 0, 1 and 2 for the
    // three outlines.
    EXPECT_EQ(1, twice->index);
    ZSVGGroup* root = d.doc.getRoot();
    // An image fill together with a stroke is what brings in the clip path checked near the end of
    // this test.
    ZSVGPath* e = new ZSVGPath(framed);
    e->fill = d.doc.getImageFill(image, FGMatrix());
    e->hasStroke = true;
    // The outline named twice is given to two paths, which is what makes it worth defining once
    // and drawing through use elements.
    for (ZSVGPath* p : {new ZSVGPath(once), new ZSVGPath(twice), new ZSVGPath(twice), e})
        ASSERT_TRUE(root->addElement(p));

    d.doc.writeContent();
    std::string text = d.text();
    EXPECT_NE(std::string::npos, text.find("<linearGradient id=\"kc0\""));
    EXPECT_NE(std::string::npos, text.find("<linearGradient id=\"kcZ\""));
    EXPECT_NE(std::string::npos, text.find("<linearGradient id=\"kc10\""));
    EXPECT_NE(std::string::npos, text.find("<image id=\"kc11\""));
    // The shared path data gets the next number when the defs are written;
    // the data drawn once gets none and no definition.
    EXPECT_EQ(65, twice->index);
    EXPECT_NE(std::string::npos, text.find("<path id=\"kc12\" d=\"M0 0L20 0L20 20L0 20Z\"/>\n</defs>"));
    // The first and the last match are the same, so exactly one outline is defined. The clipPath
    // element does not match this search text.
    EXPECT_EQ(text.find("<path id="), text.rfind("<path id="));
    EXPECT_NE(std::string::npos, text.find("<path fill=\"none\" d=\"M0 0L10 0L10 10L0 10Z\"/>"));
    EXPECT_NE(std::string::npos, text.find("<use xlink:href=\"#kc12\" fill=\"none\"/>\n<use xlink:href=\"#kc12\""));
    // The clip path of the image fill takes the number after that.
    EXPECT_NE(std::string::npos, text.find("<clipPath id=\"kc13\">"));
    // Images come before gradients in the defs.
    EXPECT_LT(text.find("<image"), text.find("<linearGradient"));
}

// Ownership passes to the document only when addPathData returns true. On failure the caller still
// has to delete the data, and the document has already reported the error to its stream.
TEST(SvgDocument, PathDataThatCannotBeListedStaysWithTheCaller)
{
    OpenDoc d;
    PolygonPathData* data = squareAt(0, 0, 10);
    bool taken;
    {
        // The outline is made before this scope and the checks run after it, so only the call
        // under test meets the failing allocation.
        ZBAllocFailure fail;
        taken = d.doc.addPathData(data);
    }
    EXPECT_FALSE(taken);
    EXPECT_EQ(kZBOSNoMemory, d.out.getError());
    delete data;
    EXPECT_FALSE(d.doc.addPathData(nullptr));
}

// An error that occurs before there is a target has to be remembered and handed over by open. The
// document object itself exists, but its root and its empty fill do not, and the three write calls
// and the destructor must cope with that.
TEST(SvgDocument, FailureBeforeOpenReachesTheTarget)
{
    ZSVGDoc* doc;
    {
        // With allocations failing, new returns null here instead of throwing, which is why the
        // builders below test the result of each new.
        ZBAllocFailure fail;
        doc = new ZSVGDoc();
        EXPECT_EQ(nullptr, doc);
    }
    {
        ZBAllocFailure fail(1); // the document, then nothing
        doc = new ZSVGDoc();
    }
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(nullptr, doc->getRoot());
    EXPECT_EQ(nullptr, doc->getNoFill());
    ZBOutMemStream out;
    doc->open(&out);
    EXPECT_EQ(kZBOSNoMemory, out.getError());
    doc->writeHeader();
    doc->writeContent();
    doc->writeFooter();
    delete doc;
}

// --- Whole documents --------------------------------------------------------------

// What a whole document is built from; made before any allocation is made to
// fail, since a caller's own strings are the caller's business.
struct Material {
    PicturePtr picture{patterned(kZBPictureRGB, 16, 8)};
    ZBStringW generator{L"Test Writer 1.0"};
    // Holds characters that need escaping in XML, the euro sign and a character above U+FFFF,
    // which takes four bytes in UTF-8.
    ZBStringW label{L"Profit <Q1> & \x20AC 5\x1F600"};
    ZBStringW oddText;
    ZBStringW deep{L"deep"};
    // A complete SMIL element, handed to the title group as ready-made markup, so it has to be
    // well-formed by itself for the document to parse.
    ZBStringW markup{L"<set attributeName=\"visibility\" to=\"visible\" begin=\"1s\"/>"};
    ZBStringA timing{ZBStringW(L"begin=\"0s\" dur=\"2s\" fill=\"freeze\"")};
    ZBStringA className{ZBStringW(L"kc-title")};
    ZBFont oddFace;

    Material()
    {
        // XML 1.0 allows neither the control character 1, nor FFFE, nor a lone surrogate, nor a
        // value above 10FFFF. The report expects U+FFFD for each of these four, while the tab and
        // the letters stay. The array has no terminator, so its length is passed to append.
        wchar_t const odd[] = {L'A', 0x1, L'B', 0xFFFE, 0xD800, 0x110000, L'\t', L'Z'};
        oddText.append(odd, 8);
        // The quote, ampersand and less-than sign would break an attribute value unless escaped,
        // so the font name tests that as well.
        wcscpy(oddFace.faceName, L"A\"&<B");
        oddFace.height = 200;
    }
};

// Adds e to parent; on any failure reports it and takes e down.
template <class T>
T* attach(ZSVGDoc* doc, ZSVGGroup* parent, T* e)
{
    // A null element means that its new failed, as the arguments are evaluated before the call. A
    // null parent is possible too, for example when the root could not be made; the element then
    // belongs to nobody and is deleted here.
    if (!e) {
        doc->setNoMemory();
        return nullptr;
    }
    if (!parent || !parent->addElement(e)) {
        doc->setNoMemory();
        delete e;
        return nullptr;
    }
    return e;
}

// Counterpart of attach for outlines: returns the data once the document owns it, otherwise null.
// The second branch does not call setNoMemory because addPathData reports its own failure.
PolygonPathData* listed(ZSVGDoc* doc, PolygonPathData* data)
{
    if (!data) {
        doc->setNoMemory();
        return nullptr;
    }
    if (!doc->addPathData(data)) {
        delete data;
        return nullptr;
    }
    return data;
}

// A document with nesting past 16 levels, shared path data, an image fill,
// a morph, texts and both kinds of gradient, inside a wrapper group as the
// exporter writes it.
void writeDocument(Material const& m, ZBOutStreamBase* out, bool compress, bool indent)
{
    // Without a document there is nothing to carry the error, so it is set directly on the target.
    ZSVGDoc* doc = new ZSVGDoc();
    if (!doc) {
        out->setError(kZBOSNoMemory);
        return;
    }
    // Has to come before open, which fixes the compression.
    doc->setCompress(compress);
    doc->setIndent(indent);
    doc->setSize(400, 300);
    doc->setGenerator(m.generator);
    doc->open(out);

    ZSVGGradient linear;
    linear.gradient.count = 2;
    linear.gradient.stops[0] = {255, 0, 0, 255, 0};
    linear.gradient.stops[1] = {0, 0, 255, 128, 255};
    linear.setLinear(svgMatrix(0.1f, 0, 0, 0.1f, 4000, 3000));
    ZSVGGradient radial;
    radial.gradient = linear.gradient;
    radial.setRadial(svgMatrix(0.2f, 0, 0, 0.1f, 2000, 2000));
    // The order of registration decides the ids: the linear gradient takes 1, the radial one 2 and
    // the image 3, written as kc0, kc1 and kc2. Under a failing allocation addGradient may give
    // null, which getGradientFill passes on as a null fill.
    ZSVGFill* linearFill = doc->getGradientFill(doc->addGradient(linear));
    ZSVGFill* radialFill = doc->getGradientFill(doc->addGradient(radial));
    ZSVGFill* red = doc->getColorFill(ZSVGColor(255, 0, 0, 255));
    ZSVGFill* grey = doc->getColorFill(ZSVGColor(0x80, 0x80, 0x80, 100));
    ZSVGImage* image = doc->addImage(m.picture.get());
    ZSVGFill* imageFill = doc->getImageFill(image, svgMatrix(100, 0, 0, 100, 200, 200));

    ZSVGGroup* root = doc->getRoot();
    ZSVGGroup* title = attach(doc, root, new ZSVGGroup());
    if (title) {
        title->className = m.className;
        title->markup = m.markup;
        title->hasVisibility = true;
        ZSVGText* text = attach(doc, title, new ZSVGText());
        if (text) {
            text->setFont(m.oddFace);
            text->fill = red;
            text->matrix = svgMatrix(1, 0, 0, 1, 400, 600);
            text->text = m.label;
        }
        ZSVGText* odd = attach(doc, title, new ZSVGText());
        if (odd) {
            odd->setFont(m.oddFace);
            odd->fill = grey;
            odd->text = m.oddText;
        }
    }

    // Two paths sharing one outline, one drawn once.
    PolygonPathData* shared = listed(doc, squareAt(0, 0, 400));
    // Also drawn by the innermost group further down, so in a complete run this outline has two
    // users and is defined in the defs like the first one.
    PolygonPathData* single = listed(doc, squareAt(100, 100, 50));
    if (shared) {
        for (int i = 0; i < 2; ++i) {
            ZSVGPath* p = attach(doc, root, new ZSVGPath(shared));
            if (p) {
                p->fill = i == 0 ? linearFill : red;
                // Coordinates are in twentieths of a pixel because of the wrapper's scale(.05).
                // The second square thus starts 500 * .05 = 25 pixels to the right of the first,
                // and a stroke width of 20 is one pixel.
                p->matrix = svgMatrix(1, 0, 0, 1, 500.0f * i, 0);
                p->hasStroke = true;
                p->strokeWidth = 20;
                p->strokeColor = ZSVGColor(0, 0, 0, 255);
                p->hasStrokeColor = true;
            }
        }
    }
    if (single) {
        ZSVGPath* p = attach(doc, root, new ZSVGPath(single));
        if (p)
            p->fill = radialFill;
    }

    // An image fill with an outline.
    PolygonPathData* framed = listed(doc, squareAt(200, 200, 1600));
    if (framed) {
        ZSVGPath* p = attach(doc, root, new ZSVGPath(framed));
        if (p) {
            p->noShare = true;
            p->fill = imageFill;
            p->hasStroke = true;
            p->strokeWidth = 20;
            p->strokeColor = ZSVGColor(0, 0, 0, 255);
        }
    }

    // A morph.
    PolygonPathData* from = listed(doc, squareAt(3000, 3000, 100));
    PolygonPathData* to = listed(doc, squareAt(3000, 3000, 800));
    // A morph needs both outlines; if only one was listed, it stays with the document unused. SVG
    // can only interpolate between path texts with the same sequence of commands, so both are
    // squares and both get the same relative flag.
    if (from && to) {
        from->relative = to->relative = true;
        ZSVGPath* p = attach(doc, root, new ZSVGMorphPath(from, to, m.timing));
        if (p)
            p->fill = grey;
    }

    // Groups nested 20 deep around a path and a text.
    ZSVGGroup* parent = root;
    // Stops as soon as a group could not be attached, since parent then becomes null. In a
    // complete run the 20 shifts of 10 units add up to 200 units, or 10 pixels.
    for (int depth = 0; depth < 20 && parent; ++depth) {
        ZSVGGroup* g = attach(doc, parent, new ZSVGGroup());
        if (g) {
            g->opacity = 200;
            g->hasTranslate = true;
            g->translateX = 10;
        }
        parent = g;
    }
    if (parent && shared) {
        // Falls back on the other outline when this one could not be listed, so a path is still
        // tried in that run.
        ZSVGPath* p = attach(doc, parent, new ZSVGPath(single ? single : shared));
        if (p)
            p->fill = radialFill;
        ZSVGText* t = attach(doc, parent, new ZSVGText());
        if (t) {
            t->text = m.deep;
            t->fill = red;
        }
    }

    doc->writeHeader();
    ZBOutASCIIStream* stream = doc->getStream();
    // The stream can be missing after an early failure. The footer is still called in that case,
    // and the error reaches the target without any content being written.
    if (stream) {
        doc->newLine(stream);
        stream->printf("<g transform=\"scale(.05)\">");
        // The wrapper is printed by hand, so the level has to be raised by hand as well for the
        // defs to get two tabs. It is lowered again before newLine, which indents by the current
        // level, so that both tags of the wrapper line up.
        ++doc->level;
        doc->writeContent();
        --doc->level;
        doc->newLine(stream);
        stream->printf("</g>");
    }
    doc->writeFooter();
    delete doc;
}

std::string documentText(Material const& m, bool compress, bool indent, ZBOSError* status = nullptr)
{
    ZBOutMemStream out;
    writeDocument(m, &out, compress, indent);
    // Read after the document has been finished and deleted, so errors that show up only in the
    // footer are included.
    if (status)
        *status = out.getError();
    return bytesOf(out);
}

std::string inflated(std::string const& bytes)
{
    ZBTArray<unsigned char> output;
    // A failure becomes a readable text instead of an empty string, so the comparison in the test
    // shows what went wrong.
    if (!zbZUncompress(bytes.data(), static_cast<int>(bytes.size()), output, false))
        return "<not a zlib stream>";
    return std::string(reinterpret_cast<char const*>(output.data), static_cast<size_t>(output.count));
}

// The compressed document is asked for with indentation, yet it must equal the unindented one with
// its line feeds removed. Compression therefore drops both the tabs and the line breaks.
TEST(SvgDocument, CompressedDocumentIsTheSameTextOnOneLine)
{
    Material m;
    ZBOSError status = 0;
    std::string compressed = documentText(m, true, true, &status);
    EXPECT_EQ(kZBOSOk, status);
    ASSERT_GT(compressed.size(), 2u);
    EXPECT_EQ(compressed.substr(0, 2), zbZlibHeader(kZBOutputZLevel));
    std::string plain = documentText(m, false, false);
    std::string oneLine;
    for (char ch : plain) {
        if (ch != '\n')
            oneLine += ch;
    }
    EXPECT_EQ(oneLine, inflated(compressed));
}

// Parses the document with Python's XML parser and reports what the tests
// compare: the document type line, the root, whether every reference names
// an id defined once, the texts with the font families they inherit, and
// the markers of each embedded JPEG.
char const kInspect[] = R"PY(
import base64, re, struct, sys, zlib
import xml.etree.ElementTree as ET
data = sys.stdin.buffer.read()
out = []
if data[:1] == b'\x78':
    out.append('zlib %02X %02X' % (data[0], data[1]))
    data = zlib.decompress(data)
    text = data.decode('utf-8')
    out.append('lines=%d tabs=%d final_lf=%d' % (text.count('\n') + 1, text.count('\t'), text.endswith('\n')))
else:
    text = data.decode('utf-8')
    doctype = [l for l in text.split('\n') if l.startswith('<!DOCTYPE')]
    out.append('doctype=%d' % len(doctype[0]))
root = ET.fromstring(data)
SVG = '{http://www.w3.org/2000/svg}'
XL = '{http://www.w3.org/1999/xlink}'
out.append('root=%s %s' % (root.tag[len(SVG):], root.get('viewBox')))
ids = {}
for el in root.iter():
    if el.get('id') is not None:
        ids[el.get('id')] = ids.get(el.get('id'), 0) + 1
refs = []
for el in root.iter():
    for k, v in el.attrib.items():
        refs += re.findall(r'url\(#([^)]*)\)', v)
        if k == XL + 'href' and v.startswith('#'):
            refs.append(v[1:])
out.append('ids=%d refs=%d unresolved=%d duplicated=%d' % (
    len(ids), len(refs), len([r for r in refs if ids.get(r) != 1]), len([i for i in ids if ids[i] != 1])))
parents = {child: parent for parent in root.iter() for child in parent}
def inherited(el, name):
    while el is not None and el.get(name) is None:
        el = parents.get(el)
    return None if el is None else el.get(name)
for t in root.iter(SVG + 'text'):
    out.append('text %s %s' % (ascii(t.text), ascii(inherited(t, 'font-family'))))
for im in root.iter(SVG + 'image'):
    png = base64.b64decode(im.get(XL + 'href').split(',', 1)[1])
    header = None
    if png[:8] == b'\x89PNG\r\n\x1a\n' and png[12:16] == b'IHDR':
        w, h, depth, kind = struct.unpack('>IIBB', png[16:26])
        header = 'IHDR %dx%d depth %d type %d' % (w, h, depth, kind)
    out.append('image %sx%s %s %s' % (im.get('width'), im.get('height'), png[1:4].decode('ascii', 'replace'), header))
print('\n'.join(out))
)PY";

std::string inspected(std::string const& document)
{
    // On failure the interpreter's output is returned behind a marker, so it appears in the
    // message of the failed comparison.
    std::string report;
    if (!zbRunPython(kInspect, document, &report))
        return "<python failed>\n" + report;
    return report;
}

TEST(SvgDocument, WholeDocumentParsesAndEveryReferenceResolves)
{
    Material m;
    // The six ids are two gradients, one image, two shared outlines and one clip path. The third
    // text has no font set and reports Arial. Colour type 2 in the PNG header is RGB without
    // alpha, matching the RGB picture.
    std::string const tail = "root=svg 0 0 400 300\n"
                             "ids=6 refs=9 unresolved=0 duplicated=0\n"
                             "text 'Profit <Q1> & \\u20ac 5\\U0001f600' 'A\"&<B'\n"
                             "text 'A\\ufffdB\\ufffd\\ufffd\\ufffd\\tZ' 'A\"&<B'\n"
                             "text 'deep' 'Arial'\n"
                             "image 16x8 PNG IHDR 16x8 depth 8 type 2\n";
    // A compressed document begins as a zlib stream of the outputs' level.
    std::string const header = zbZlibHeader(kZBOutputZLevel);
    ASSERT_EQ(header.size(), 2u);
    char zlibLine[32];
    // The casts to uint8_t matter where char is signed: a byte such as 0xDA would otherwise be
    // sign-extended and printed as FFFFFFDA.
    snprintf(zlibLine, sizeof zlibLine, "zlib %02X %02X\n", unsigned(uint8_t(header[0])), unsigned(uint8_t(header[1])));
    // The compressed case expects no tabs although one text contains one. The parser still returns
    // that tab, so it must be written as a character reference and not as the raw character.
    struct Case {
        bool compress;
        bool indent;
        std::string head;
    } const cases[] = {
        {false, true, "doctype=98\n"},
        {false, false, "doctype=98\n"},
        {true, true, zlibLine + std::string("lines=1 tabs=0 final_lf=0\n")},
    };
    for (Case const& c : cases) {
        ZBOSError status = 0;
        std::string document = documentText(m, c.compress, c.indent, &status);
        EXPECT_EQ(kZBOSOk, status);
        EXPECT_EQ(c.head + tail, inspected(document));
    }
}

TEST(SvgDocument, WrapperLayoutOfAnUncompressedDocument)
{
    Material m;
    std::vector<std::string> lines = linesOf(documentText(m, false, true));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ("<?xml version=\"1.0\" standalone=\"no\"?>", lines[0]);
    EXPECT_EQ("<!-- Generator: Test Writer 1.0 -->", lines[1]);
    EXPECT_EQ(kDocType, lines[2]);
    EXPECT_EQ(kSvgStart, lines[3]);
    EXPECT_EQ("\t<g transform=\"scale(.05)\">", lines[4]);
    EXPECT_EQ("\t\t<defs>", lines[5]);
    // The image comes first in the defs but is named kc2, because both gradients were registered
    // before it. The line ends after the comma, as the base64 data starts on a new line.
    EXPECT_EQ("\t\t\t<image id=\"kc2\" width=\"16\" height=\"8\" xlink:href=\"data:image/png;base64,", lines[6]);
    EXPECT_EQ("", lines.back());
    // The text ends in a line feed, so the last entry is empty and the end tags are found by
    // counting back from it.
    EXPECT_EQ("</svg>", lines[lines.size() - 2]);
    EXPECT_EQ("\t</g>", lines[lines.size() - 3]);
}

// Repeats the same document with 0, 1, 2 and more allocations allowed before they start to fail,
// so that each allocation gets its turn as the first to fail. A run must either report the lack of
// memory or produce exactly the reference bytes.
TEST(SvgDocument, FailedAllocationsNeverPassForSuccess)
{
    Material m;
    for (bool compress : {false, true}) {
        ZBOSError status = 0;
        std::string reference = documentText(m, compress, true, &status);
        ASSERT_EQ(kZBOSOk, status);
        for (int allowed = 0;; ++allowed) {
            // Bounds the loop, which otherwise ends only with a run that meets no failing
            // allocation.
            ASSERT_LT(allowed, 5000) << "the document never completed";
            ZBOutMemStream out;
            int failures;
            {
                // Covers only the writing: the material and the target are made before it, and the
                // bytes are compared after it. The failure count has to be read while this object
                // still exists.
                ZBAllocFailure fail(allowed);
                writeDocument(m, &out, compress, true);
                failures = ZBAllocFailure::failures();
            }
            // A run may meet a failed allocation and still report success, but only if the output
            // did not suffer from it.
            if (out.getError() != kZBOSNoMemory) {
                ASSERT_EQ(reference, bytesOf(out)) << "allowed " << allowed << (compress ? " compressed" : "");
            }
            if (failures == 0)
                break;
        }
    }
}

} // namespace
