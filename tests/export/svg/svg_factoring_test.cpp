// The SVG document's child writer: attributes that a run of siblings shares
// go on a wrapper group around the run.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "export/svg/svg_check.h"
#include "export/svg/svg_export_fixtures.h"

namespace {

// A document of rectangles drawn by the exporter's path data, written whole
// into memory.
class FactoringDoc {
public:
    // The size is set and the stream opened here, before a case adds anything; the text itself
    // appears only when write() runs.
    FactoringDoc()
    {
        doc.setSize(100, 100);
        doc.open(&out);
    }

    // A path of a new outline: a rectangle at (x, y).
    ZSVGPath* path(ZSVGGroup* parent, int x, int y, ZSVGFill* fill = nullptr)
    {
        // Every call makes a fresh outline that one element draws, so the expected text holds the
        // path data inline rather than a use reference.
        return attach(parent, new ZSVGPath(outline(x, y)), fill);
    }
    // A path drawing data, which another path may draw too.
    ZSVGPath* path(ZSVGGroup* parent, ZSVGPathData* data, FGMatrix const& m, ZSVGFill* fill = nullptr)
    {
        // Cases pass the same data to several calls, which is what makes the elements come out as
        // use references to one listed outline.
        ZSVGPath* p = attach(parent, new ZSVGPath(data), fill);
        p->matrix = m;
        return p;
    }
    ZSVGText* text(ZSVGGroup* parent, wchar_t const* chars)
    {
        // Every text gets the same font of height 10, so neighbouring texts share both family and
        // size unless a case calls setFont again on the returned text.
        ZSVGText* t = attach(parent, new ZSVGText(), nullptr);
        ZBFont font;
        font.height = 10;
        t->setFont(font);
        t->text = ZBStringW(chars);
        return t;
    }
    ZSVGGroup* group(ZSVGGroup* parent) { return attach(parent, new ZSVGGroup(), nullptr); }
    // A listed outline of four edges, a 100-twip square at (x, y).
    FCSVGPathData* outline(int x, int y)
    {
        // The empty vector goes into the list first and is filled in place through the reference,
        // so the pointer given to the path data below points into storage this object keeps.
        outlines.push_back({});
        std::vector<FGShapeEdge>& edges = outlines.back();
        FGShape shape;
        addBox(&shape, x, y, x + 100, y + 100, 0, 0);
        // The edges are copied out because shape is a local that ends with this call.
        edges.assign(shape.edges.data, shape.edges.data + shape.edges.count);
        FCSVGPathData* data = new FCSVGPathData(edges.data(), 4, false);
        EXPECT_TRUE(doc.addPathData(data));
        return data;
    }
    ZSVGFill* colour(unsigned char r, unsigned char g, unsigned char b) { return doc.getColorFill(ZSVGColor(r, g, b, 255)); }
    ZSVGGroup* root() { return doc.getRoot(); }

    // The whole document; the body (the root's children) in *body, one
    // level of indentation taken off.
    std::string write(std::string* body)
    {
        // The order matters: header, content and footer go one after another into the same stream,
        // and the trimming below relies on the text of all three.
        doc.writeHeader();
        doc.writeContent();
        doc.writeFooter();
        std::string text = bytesOf(out);
        // Skips past the closing defs tag and its line break: seven characters plus one. What
        // stays begins with the first child of the root.
        std::string b = text.substr(text.find("</defs>\n") + 8);
        // Cuts at the last closing svg tag together with the line break before it, so a body never
        // ends in a newline.
        b = b.substr(0, b.rfind("\n</svg>"));
        body->clear();
        for (size_t i = 0; i < b.size(); ++i) {
            // Only a tab that begins a line is dropped. The test looks at b, not at *body, so in a
            // line starting with two tabs the second follows a tab and is kept.
            if (b[i] == '\t' && (i == 0 || b[i - 1] == '\n'))
                continue;
            *body += b[i];
        }
        return text;
    }

    // Declared before doc, which writes into it: members are destroyed in reverse order, so the
    // stream outlives the document.
    ZBOutMemStream out;
    ZSVGDoc doc;

private:
    // Returns the type it was given, so callers can go on setting members of the path, text or
    // group after it is attached.
    template <class E>
    E* attach(ZSVGGroup* parent, E* element, ZSVGFill* fill)
    {
        element->fill = fill;
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
        EXPECT_TRUE(parent->addElement(element));
        return element;
    }

    // A list and not a vector: adding an outline leaves the earlier ones where they are, so edge
    // pointers already given out stay valid.
    std::list<std::vector<FGShapeEdge> > outlines;
};

void stroke(ZSVGElement* e, int width, ZSVGColor const& colour)
{
    // Width and colour each have their own flag, and both are set so that both count as given.
    e->hasStroke = true;
    e->strokeWidth = width;
    e->hasStrokeColor = true;
    e->strokeColor = colour;
}

// Each case builds a document and gives the body it must write.
struct Case {
    char const* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; all
    // they need comes through d.
    void (*build)(FactoringDoc& d);
    // Written as write() leaves it: top-level elements without indentation and no newline at the
    // end.
    char const* body;
};

Case const kCases[] = {
    {"three equal fills, then another",
     [](FactoringDoc& d) {
         ZSVGFill* red = d.colour(255, 0, 0);
         for (int i = 0; i < 3; ++i)
             d.path(d.root(), i * 1000, 0, red);
         // A differing fill ends the run of three, and a run of one gets no wrapper: this path
         // carries its own fill.
         d.path(d.root(), 5000, 0, d.colour(0, 0, 255));
     },
     "<g fill=\"#F00\">\n"
     "\t<path d=\"M0+0H100V100H0V0\"/>\n"
     "\t<path d=\"M1000+0h100V100H1000V0\"/>\n"
     "\t<path d=\"M2000+0h100V100H2000V0\"/>\n"
     "</g>\n"
     "<path fill=\"#00F\" d=\"M5000+0h100V100H5000V0\"/>"},
    {"the longest run outside, runs ending together on one wrapper",
     [](FactoringDoc& d) {
         ZSVGFill* red = d.colour(255, 0, 0);
         stroke(d.path(d.root(), 0, 0, red), 20, ZSVGColor(0, 0, 255, 128));
         stroke(d.path(d.root(), 1000, 0, red), 20, ZSVGColor(0, 0, 255, 128));
         // All three share the width, so it goes outermost. Colour, opacity and fill each run over
         // the first two only, so one inner wrapper carries them together. Alpha 128 of 255 prints
         // as .502.
         stroke(d.path(d.root(), 2000, 0, d.colour(0, 255, 0)), 20, ZSVGColor(0, 0, 0, 255));
     },
     "<g stroke-width=\"20\">\n"
     "\t<g stroke=\"#00F\" stroke-opacity=\".502\" fill=\"#F00\">\n"
     "\t\t<path d=\"M0+0H100V100H0V0\"/>\n"
     "\t\t<path d=\"M1000+0h100V100H1000V0\"/>\n"
     "\t</g>\n"
     "\t<path stroke=\"#000\" stroke-opacity=\"1\" fill=\"#0F0\" d=\"M2000+0h100V100H2000V0\"/>\n"
     "</g>"},
    {"a width of 0 shared: stroke none, and no stroke on the members",
     [](FactoringDoc& d) {
         // With width 0 neither the width nor the black colour is printed. The fills differ, so
         // they stay on the paths.
         stroke(d.path(d.root(), 0, 0, d.colour(255, 0, 0)), 0, ZSVGColor(0, 0, 0, 255));
         stroke(d.path(d.root(), 1000, 0, d.colour(0, 0, 255)), 0, ZSVGColor(0, 0, 0, 255));
     },
     "<g stroke=\"none\">\n"
     "\t<path fill=\"#F00\" d=\"M0+0H100V100H0V0\"/>\n"
     "\t<path fill=\"#00F\" d=\"M1000+0h100V100H1000V0\"/>\n"
     "</g>"},
    {"elements that are not texts never end a font or size run",
     [](FactoringDoc& d) {
         // The run takes in the path before the first text and the one after the last, though
         // neither has a font.
         d.path(d.root(), 0, 0);
         d.text(d.root(), L"a");
         d.text(d.root(), L"b");
         d.path(d.root(), 1000, 0);
     },
     "<g font-family=\"Arial\" font-size=\"10\">\n"
     "\t<path fill=\"none\" d=\"M0+0H100V100H0V0\"/>\n"
     "\t<text>a</text>\n"
     "\t<text>b</text>\n"
     "\t<path fill=\"none\" d=\"M1000+0h100V100H1000V0\"/>\n"
     "</g>"},
    {"a text of another font ends the font run, not the size run",
     [](FactoringDoc& d) {
         d.text(d.root(), L"a");
         d.text(d.root(), L"b");
         ZBFont bold;
         bold.height = 10;
         bold.weight = 700;
         // Replaces the font the helper set. The family is still Arial, but the weight makes it
         // another font, so c leaves the inner wrapper and must repeat the family, while size 10
         // spans all three.
         d.text(d.root(), L"c")->setFont(bold);
     },
     "<g font-size=\"10\">\n"
     "\t<g font-family=\"Arial\">\n"
     "\t\t<text>a</text>\n"
     "\t\t<text>b</text>\n"
     "\t</g>\n"
     "\t<text font-family=\"Arial\" font-weight=\"bold\">c</text>\n"
     "</g>"},
    {"a group prints its own children with every attribute again",
     [](FactoringDoc& d) {
         d.path(d.root(), 0, 0);
         // The text sits one level down, so the paths around its group get no font wrapper and the
         // text prints family and size itself.
         d.text(d.group(d.root()), L"x");
         d.path(d.root(), 1000, 0);
     },
     "<path fill=\"none\" d=\"M0+0H100V100H0V0\"/>\n"
     "<g>\n"
     "\t<text font-family=\"Arial\" font-size=\"10\">x</text>\n"
     "</g>\n"
     "<path fill=\"none\" d=\"M1000+0h100V100H1000V0\"/>"},
    {"classes of groups",
     [](FactoringDoc& d) {
         // Two neighbours of class a move it to a wrapper and print bare group tags; the single b
         // keeps the class on its own tag.
         for (char const* name : {"a", "a", "b"})
             d.group(d.root())->className = ZBStringA(name);
     },
     "<g class=\"a\">\n"
     "\t<g>\n"
     "\t</g>\n"
     "\t<g>\n"
     "\t</g>\n"
     "</g>\n"
     "<g class=\"b\">\n"
     "</g>"},
    {"three shared paths of one linear part and one vertical offset",
     [](FactoringDoc& d) {
         // The wrapper takes the scale and the shared offset 50. What is left for a member lies
         // inside that scale, so x offsets 100 and 200 become 100 / 2 = 50 and 200 / 2 = 100. The
         // fill of none stays on each member although all three have it.
         FCSVGPathData* data = d.outline(0, 0);
         for (int i = 0; i < 3; ++i)
             d.path(d.root(), data, svgMatrix(2, 0, 0, 2, 100.0f * i, 50));
     },
     "<g transform=\"matrix(2 0 0 2 0 50)\">\n"
     "\t<use xlink:href=\"#kc0\" fill=\"none\"/>\n"
     "\t<use xlink:href=\"#kc0\" fill=\"none\" transform=\"translate(50)\"/>\n"
     "\t<use xlink:href=\"#kc0\" fill=\"none\" transform=\"translate(100)\"/>\n"
     "</g>"},
    {"two shared paths are too few for a transform wrapper",
     [](FactoringDoc& d) {
         // Unlike a fill, which two siblings are enough to share, a transform stays on each
         // element here, so both print the full matrix.
         FCSVGPathData* data = d.outline(0, 0);
         for (int i = 0; i < 2; ++i)
             d.path(d.root(), data, svgMatrix(2, 0, 0, 2, 100.0f * i, 50));
     },
     "<use xlink:href=\"#kc0\" fill=\"none\" transform=\"matrix(2 0 0 2 0 50)\"/>\n"
     "<use xlink:href=\"#kc0\" fill=\"none\" transform=\"matrix(2 0 0 2 100 50)\"/>"},
    {"a horizontal offset shared by three",
     [](FactoringDoc& d) {
         // The mirror case: x is 300 for all while y runs 0, 200, 400. The first member has
         // nothing left over and prints no transform.
         FCSVGPathData* data = d.outline(0, 0);
         for (int i = 0; i < 3; ++i)
             d.path(d.root(), data, svgMatrix(1, 0, 0, 1, 300, 200.0f * i));
     },
     "<g transform=\"translate(300)\">\n"
     "\t<use xlink:href=\"#kc0\" fill=\"none\"/>\n"
     "\t<use xlink:href=\"#kc0\" fill=\"none\" transform=\"translate(0 200)\"/>\n"
     "\t<use xlink:href=\"#kc0\" fill=\"none\" transform=\"translate(0 400)\"/>\n"
     "</g>"},
    {"an offset below the threshold starts no run",
     [](FactoringDoc& d) {
         // All three have the same tiny offset, so sharing is not what is lacking: it is too small
         // to be written at all, on a wrapper or on the members.
         FCSVGPathData* data = d.outline(0, 0);
         for (int i = 0; i < 3; ++i)
             d.path(d.root(), data, svgMatrix(1, 0, 0, 1, 0.00005f, 0));
     },
     "<use xlink:href=\"#kc0\" fill=\"none\"/>\n"
     "<use xlink:href=\"#kc0\" fill=\"none\"/>\n"
     "<use xlink:href=\"#kc0\" fill=\"none\"/>"},
};

TEST(SvgFactoring, WrappersOfSharedAttributes)
{
    std::vector<SvgToCheck> documents;
    for (Case const& c : kCases) {
        // A fresh document for each case, so the shared outline is numbered kc0 every time.
        FactoringDoc d;
        c.build(d);
        std::string body;
        // One call gives both results: the whole document is kept for the checker, and body is
        // filled for the comparison below.
        documents.push_back({d.write(&body), {}});
        EXPECT_EQ(c.body, body) << c.name;
        // Every wrapper that was opened must have been closed again, or the level would not be
        // back at 0.
        EXPECT_EQ(0, d.doc.level) << c.name;
    }
    std::vector<SvgChecked> checked = svgCheckAll(documents);
    // Results are matched to cases by index, so documents must be filled in table order.
    for (size_t i = 0; i < checked.size(); ++i)
        EXPECT_EQ("ok", checked[i].problems) << kCases[i].name;
}

// An element that stands for the elements it was given.
class StandIn : public ZSVGElement {
public:
    StandIn() : ZSVGElement(kRuns) {}
    // Adds the parts in their own order and stops at the first the group refuses, passing the
    // failure on.
    bool expand(ZSVGDoc*, ZSVGGroup* group) const override
    {
        for (ZBRef<ZSVGElement> const& e : parts) {
            if (!group->addElement(e.get()))
                return false;
        }
        return true;
    }
    // The writer has to go through expand(); reaching this is recorded as a test failure.
    void print(ZSVGDoc*, ZBOutASCIIStream*, unsigned, FGMatrix const&) override { ADD_FAILURE() << "printed"; }

    std::vector<ZBRef<ZSVGElement> > parts;
};

// Elements that stand for others are written as the elements they stand
// for, among their siblings: the same runs are found, at the top and inside
// groups, whatever the range written.
TEST(SvgFactoring, ElementsThatStandForOthersAreWrittenAsThem)
{
    // The same elements, once directly and once partly through stand-ins.
    std::string bodies[2];
    for (int standing = 0; standing < 2; ++standing) {
        FactoringDoc d;
        ZSVGFill* red = d.colour(255, 0, 0);
        ZSVGFill* blue = d.colour(0, 0, 255);
        // The elements made into holder go to parent, or to a stand-in that
        // goes to parent.
        auto place = [standing](ZSVGGroup* parent, ZSVGGroup& holder) {
            StandIn* in = standing ? new StandIn() : nullptr;
            for (int i = 0; i < holder.children.Count(); ++i) {
                if (in) {
                    // The copied reference keeps the element alive after holder goes out of scope,
                    // which happens before anything is written.
                    in->parts.push_back(holder.children[i]);
                } else {
                    EXPECT_TRUE(parent->addElement(holder.children[i].get()));
                }
            }
            if (in) {
                EXPECT_TRUE(parent->addElement(in));
            }
        };
        d.path(d.root(), 0, 0, red);
        {
            ZSVGGroup holder;
            d.path(&holder, 1000, 0, red);
            d.path(&holder, 2000, 0, red);
            d.text(&holder, L"a");
            place(d.root(), holder);
        }
        d.path(d.root(), 3000, 0, blue);
        ZSVGGroup* g = d.group(d.root());
        g->opacity = 128;
        {
            ZSVGGroup holder;
            d.path(&holder, 4000, 0, blue);
            d.path(&holder, 5000, 0, blue);
            place(g, holder);
        }
        d.path(g, 6000, 0, blue);
        {
            ZSVGGroup empty;
            place(d.root(), empty);
        }
        d.write(&bodies[standing]);
        // A range that starts inside: the stand-in alone.
        if (standing) {
            // A second document with its own stream writes children that belong to d, so nothing
            // of the first output gets in.
            ZBOutMemStream more;
            ZSVGDoc doc;
            doc.open(&more);
            doc.writeHeader();
            size_t before = more.size;
            doc.writeChildren(d.root(), 1, 2, FGMatrix(), SVGA_ALL);
            std::string text = bytesOf(more).substr(before);
            EXPECT_EQ("\n\t<g font-family=\"Arial\" font-size=\"10\">\n\t\t<g fill=\"#F00\">\n"
                      "\t\t\t<path d=\"M1000+0h100V100H1000V0\"/>\n\t\t\t<path d=\"M2000+0h100V100H2000V0\"/>\n"
                      "\t\t</g>\n\t\t<text>a</text>\n\t</g>",
                      text);
            doc.writeFooter();
        }
    }
    EXPECT_EQ(bodies[0], bodies[1]);
    // The run of red paths takes in those the stand-in stands for.
    EXPECT_NE(std::string::npos, bodies[1].find("<g fill=\"#F00\">\n\t\t<path d=\"M0+0H100V100H0V0\"/>\n"
                                                 "\t\t<path d=\"M1000+0h100V100H1000V0\"/>\n"
                                                 "\t\t<path d=\"M2000+0h100V100H2000V0\"/>\n\t</g>"))
        << bodies[1];
}

TEST(SvgFactoring, ARangeOfOneKeepsTheMaskAndTheContext)
{
    FactoringDoc d;
    FCSVGPathData* data = d.outline(0, 0);
    ZSVGFill* red = d.colour(255, 0, 0);
    d.path(d.root(), data, FGMatrix(), red);
    d.path(d.root(), data, svgMatrix(1, 0, 0, 1, 0, 40), red);
    d.doc.writeHeader();
    d.doc.writeContent(); // numbers the shared outline
    size_t before = d.out.size;
    // The header is written but no footer, so the level is put back by hand to get a line without
    // indentation.
    d.doc.level = 0;
    // The context offset (10, 0) and the element's own (0, 40) add up to translate(10 40), and the
    // masked fill is not printed although the path is red.
    d.doc.writeChildren(d.root(), 1, 2, svgMatrix(1, 0, 0, 1, 10, 0), SVGA_ALL & ~SVGA_FILL);
    std::string text = bytesOf(d.out).substr(before);
    EXPECT_EQ("\n<use xlink:href=\"#kc0\" transform=\"translate(10 40)\"/>", text);
    // An empty range writes nothing.
    before = d.out.size;
    d.doc.writeChildren(d.root(), 1, 1, FGMatrix(), SVGA_ALL);
    EXPECT_EQ(before, d.out.size);
}

} // namespace
