// The SVG document's passes before writing: equal outlines share one path
// data, and groups that carry nothing give way to their children.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "export/svg/svg_check.h"
#include "export/svg/svg_export_fixtures.h"
#include "support/fresh_process.h"

namespace {

// The exporter's outline record, its comparisons counted.
class CountedPathData : public FCSVGPathData {
public:
    CountedPathData(FGShapeEdge const* first, int count, uint64_t* comparisons)
        : FCSVGPathData(first, count, false), m_comparisons(comparisons)
    {
    }
    bool matchesWithOffset(ZSVGPathData const& other, int* dx, int* dy) const override
    {
        ++*m_comparisons;
        return FCSVGPathData::matchesWithOffset(other, dx, dy);
    }

private:
    uint64_t* m_comparisons;
};

// A document whose paths draw outlines of the exporter's path data.
class SharingDoc {
public:
    SharingDoc()
    {
        doc.setSize(200, 100);
        doc.open(&out);
    }

    // A path of a new listed outline through the points, closed, added to
    // the root group unless detached is set; its outline counts its
    // comparisons into comparisons when that is given.
    ZSVGPath* path(std::vector<FGPoint> const& points, bool relative = false, bool detached = false,
                   uint64_t* comparisons = nullptr)
    {
        outlines.push_back({});
        std::vector<FGShapeEdge>& edges = outlines.back();
        for (size_t i = 0; i < points.size(); ++i) {
            FGShapeEdge e{};
            e.isStraight = true;
            e.from = points[i];
            e.to = points[(i + 1) % points.size()];
            edges.push_back(e);
        }
        int n = static_cast<int>(edges.size());
        FCSVGPathData* data = comparisons ? new CountedPathData(edges.data(), n, comparisons)
                                          : new FCSVGPathData(edges.data(), n, relative);
        EXPECT_TRUE(doc.addPathData(data));
        ZSVGPath* p = new ZSVGPath(data);
        p->fill = doc.getColorFill(ZSVGColor(0, 0, 255, 255));
        if (!detached) {
            EXPECT_TRUE(doc.getRoot()->addElement(p));
        }
        return p;
    }
    ZSVGPath* square(int x, int y, int side = 400, bool detached = false)
    {
        return path({FGPoint(x, y), FGPoint(x + side, y), FGPoint(x + side, y + side), FGPoint(x, y + side)}, false,
                    detached);
    }

    // The whole document, the drawing scaled from twips to pixels.
    std::string write()
    {
        doc.writeHeader();
        doc.newLine(doc.getStream());
        doc.getStream()->printf("<g transform=\"scale(.05)\">");
        ++doc.level;
        doc.writeContent();
        --doc.level;
        doc.newLine(doc.getStream());
        doc.getStream()->printf("</g>");
        doc.writeFooter();
        return bytesOf(out);
    }

    ZBOutMemStream out;
    ZSVGDoc doc;

private:
    std::list<std::vector<FGShapeEdge> > outlines;
};

int count(std::string const& text, std::string const& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SvgSharing, EqualOutlinesShareOneDefinitionAndStayInPlace)
{
    SharingDoc d;
    ZSVGPath* a = d.square(0, 0);
    ZSVGPath* b = d.square(1500, 100);
    ZSVGPath* c = d.square(1000, 300);
    c->matrix = svgMatrix(2, 0, 0, 3, 10, 0); // the offset moves through the linear part
    ZSVGPath* other = d.square(3000, 0, 500);
    d.doc.sharePathData();

    EXPECT_EQ(a->shape, b->shape);
    EXPECT_EQ(a->shape, c->shape);
    EXPECT_NE(a->shape, other->shape);
    EXPECT_EQ(3, a->shape->useCount);
    EXPECT_EQ(a, a->shape->owner);
    EXPECT_EQ(1, other->shape->useCount);
    struct Expected {
        ZSVGPath* path;
        int offsetX, offsetY;
        char const* transform;
    } const expected[] = {
        {a, 0, 0, ""},
        {b, 1500, 100, "translate(1500 100)"},
        {c, 1000, 300, "matrix(2 0 0 3 2010 900)"},
    };
    for (Expected const& e : expected) {
        EXPECT_EQ(e.offsetX, e.path->offsetX);
        EXPECT_EQ(e.offsetY, e.path->offsetY);
        EXPECT_EQ(e.transform, transformOf(e.path->matrix));
    }

    std::string document = d.write();
    EXPECT_EQ(1, count(document, "<path id=\"kc0\" d=\"M0+0H400V400H0V0\"/>"));
    EXPECT_EQ(3, count(document, "<use xlink:href=\"#kc0\""));
    EXPECT_EQ(2, count(document, "<path")); // the definition and the larger square
    // Blue where each square lies, nothing between them.
    SvgChecked checked = svgCheck(document, {{10, 10}, {85, 15}, {120, 60}, {40, 5}, {160, 10}});
    EXPECT_EQ("ok", checked.problems);
    EXPECT_EQ((std::vector<std::string>{"0000FFFF", "0000FFFF", "0000FFFF", "00000000", "0000FFFF"}),
              checked.pixels);
}

TEST(SvgSharing, OutlinesThatNeverShare)
{
    struct Case {
        char const* name;
        void (*build)(SharingDoc& d);
    } const cases[] = {
        {"triangles",
         [](SharingDoc& d) {
             for (int i = 0; i < 3; ++i)
                 d.path({FGPoint(i * 500, 0), FGPoint(i * 500 + 400, 0), FGPoint(i * 500, 400)});
         }},
        {"a morph outline", [](SharingDoc& d) {
             d.square(0, 0);
             d.path({FGPoint(1000, 0), FGPoint(1400, 0), FGPoint(1400, 400), FGPoint(1000, 400)}, true);
         }},
        {"a path that keeps its own outline", [](SharingDoc& d) {
             d.square(0, 0);
             d.square(1000, 0)->noShare = true;
         }},
    };
    std::vector<SvgToCheck> documents;
    for (auto const& c : cases) {
        SharingDoc d;
        c.build(d);
        d.doc.sharePathData();
        ZSVGGroup* root = d.doc.getRoot();
        for (int i = 0; i < root->children.Count(); ++i)
            EXPECT_EQ(1, static_cast<ZSVGPath*>(root->children[i].get())->shape->useCount) << c.name;
        std::string document = d.write();
        EXPECT_EQ(std::string::npos, document.find("<use")) << c.name;
        documents.push_back({document, {}});
    }
    for (SvgChecked const& checked : svgCheckAll(documents))
        EXPECT_EQ("ok", checked.problems);
}

TEST(SvgSharing, ARemovedPathLeavesNoOwnerBehind)
{
    SharingDoc d;
    d.square(0, 0);
    ZSVGPath* gone = d.square(1000, 0, 400, true);
    ZSVGPathData* data = gone->shape;
    {
        ZBRef<ZSVGElement> last(gone); // its release deletes the path
    }
    EXPECT_EQ(nullptr, data->owner);
    EXPECT_EQ(0, data->useCount);
    d.doc.sharePathData();
    EXPECT_EQ(1, static_cast<ZSVGPath*>(d.doc.getRoot()->children[0].get())->shape->useCount);
    EXPECT_EQ("ok", svgCheck(d.write()).problems);
}

namespace {

// The outline hash the sharing pass once used: the edge count and the start
// points of at most ten edges spread over the run, weighted, each from the
// first; its buckets were 257.
uint32_t sampledHash(std::vector<FGPoint> const& points)
{
    uint32_t n = static_cast<uint32_t>(points.size());
    uint32_t sampled = n < 10 ? n : 10;
    uint32_t h = n;
    for (uint32_t k = 0; k < sampled; ++k) {
        uint32_t j = k * n / sampled;
        h += (j + 1) * uint32_t(points[j].x - points[0].x) + ((j + 1) * uint32_t(points[j].y - points[0].y)) * 1024u;
    }
    return ((h << 16) | (h >> 16)) ^ h;
}

} // namespace

// Outlines that differ only where a hash of some of their points does not
// look (checked here on the sampled hash the pass once used, under which
// all of them share one bucket) are compared with few others each, not
// every one with all the others; each of them still takes its copy.
TEST(SvgSharing, OutlinesThatDifferMeetFewOthers)
{
    int const n = 300;
    SharingDoc d;
    uint64_t comparisons = 0;
    std::set<uint32_t> sampled;
    std::vector<ZSVGPath*> firsts;
    for (int i = 0; i < n; ++i) {
        // A run of 50 points along a line, point 47 (never sampled) off it
        // by a height of its own; then the same outline elsewhere.
        std::vector<FGPoint> points;
        for (int k = 0; k < 50; ++k)
            points.push_back(FGPoint(k * 10, k == 47 ? 3 + i : 0));
        sampled.insert(sampledHash(points));
        firsts.push_back(d.path(points, false, false, &comparisons));
        for (FGPoint& p : points)
            p.y += 5000;
        d.path(points, false, false, &comparisons);
    }
    ASSERT_EQ(1u, sampled.size());
    d.doc.sharePathData();
    for (ZSVGPath* p : firsts) {
        EXPECT_EQ(p, p->shape->owner);
        EXPECT_EQ(2, p->shape->useCount);
    }
    EXPECT_LE(comparisons, uint64_t(2 * n));
}

// Which outlines share, and so every byte of the document, follows the
// outlines alone: another process, whose hash key is another, writes the
// same document. The fresh process runs this test again up to its check;
// the digest of the first process reaches it through the environment.
TEST(SvgSharing, TheDocumentIsTheSameInEveryProcess)
{
    SharingDoc d;
    for (int i = 0; i < 200; ++i) {
        int side = 100 + (i * 37) % 20 * 10;
        ZSVGPath* p = d.path({FGPoint(i * 13, i * 7), FGPoint(i * 13 + side, i * 7), FGPoint(i * 13 + side, i * 7 + side),
                              FGPoint(i * 13 + (i % 3) * 5, i * 7 + side)});
        p->fill = d.doc.getColorFill(ZSVGColor(static_cast<unsigned char>(i % 7), 0, static_cast<unsigned char>(i % 11 * 20),
                                               static_cast<unsigned char>(255 - i % 5)));
    }
    d.doc.sharePathData();
    std::string const document = d.write();
    ASSERT_EQ("ok", svgCheck(document).problems);
    std::string const mine = std::to_string(std::hash<std::string>{}(document));
    setenv("KLV_TEST_FIRST_SVG_DIGEST", mine.c_str(), 0);
    std::string const firsts = getenv("KLV_TEST_FIRST_SVG_DIGEST");
    KLV_EXPECT_IN_FRESH_PROCESS(firsts == mine);
    unsetenv("KLV_TEST_FIRST_SVG_DIGEST");
}

// --- Group flattening ---------------------------------------------------------------

TEST(SvgFlattening, GroupsWithoutAttributesGiveWay)
{
    struct Case {
        char const* name;
        void (*build)(SharingDoc& d, ZSVGGroup* root);
        char const* tree;
        bool result;
    } const cases[] = {
        {"an empty group with a class goes",
         [](SharingDoc& d, ZSVGGroup* root) {
             ZSVGGroup* g = new ZSVGGroup();
             g->className = ZBStringA("a");
             root->addElement(g);
             d.square(0, 0);
         },
         "path", false},
        {"a chain without attributes collapses to the first group that has one",
         [](SharingDoc& d, ZSVGGroup* root) {
             ZSVGGroup* outer = new ZSVGGroup();
             outer->opacity = 128;
             root->addElement(outer);
             ZSVGGroup* g = outer;
             for (int i = 0; i < 3; ++i) {
                 ZSVGGroup* inner = new ZSVGGroup();
                 g->addElement(inner);
                 g = inner;
             }
             g->addElement(d.square(0, 0, 400, true));
         },
         "g(opacity=128){path}", false},
        {"a visibility keeps its group, even a visible one",
         [](SharingDoc& d, ZSVGGroup* root) {
             ZSVGGroup* g = new ZSVGGroup();
             g->hasVisibility = true;
             g->visible = true;
             root->addElement(g);
             ZSVGGroup* empty = new ZSVGGroup();
             g->addElement(empty);
             g->addElement(d.square(0, 0, 400, true));
         },
         "g(){path}", false},
        {"children take the place of their group, in order",
         [](SharingDoc& d, ZSVGGroup* root) {
             d.square(0, 0);
             ZSVGGroup* g = new ZSVGGroup();
             root->addElement(g);
             ZSVGGroup* kept = new ZSVGGroup();
             kept->lines.Add(ZBStringA("<title>t</title>"));
             g->addElement(kept);
             kept->addElement(d.square(100, 0, 300, true));
             g->addElement(d.square(200, 0, 200, true));
             d.square(300, 0, 100);
         },
         "path g(lines=1){path} path path", false},
        {"a group whose fill its members inherit stays",
         [](SharingDoc& d, ZSVGGroup* root) {
             ZSVGGroup* g = new ZSVGGroup();
             g->fill = d.doc.getColorFill(ZSVGColor(255, 0, 0, 255));
             root->addElement(g);
             ZSVGPath* p = d.square(0, 0, 400, true);
             g->addElement(p);
             p->fill = nullptr;
         },
         "g(){path}", false},
    };
    std::vector<SvgToCheck> documents;
    for (auto const& c : cases) {
        SharingDoc d;
        ZSVGGroup* root = d.doc.getRoot();
        c.build(d, root);
        EXPECT_EQ(c.result, d.doc.flattenGroups(root)) << c.name;
        EXPECT_EQ(c.tree, describeTree(root)) << c.name;
        documents.push_back({d.write(), {}});
    }
    for (SvgChecked const& checked : svgCheckAll(documents))
        EXPECT_EQ("ok", checked.problems);

    ZSVGDoc empty;
    EXPECT_FALSE(empty.flattenGroups(empty.getRoot()));
    ZSVGGroup carrying;
    carrying.className = ZBStringA("c");
    EXPECT_TRUE(carrying.addElement(new ZSVGGroup()));
    EXPECT_TRUE(empty.flattenGroups(&carrying));
    EXPECT_EQ(0, carrying.children.Count());
}

} // namespace
