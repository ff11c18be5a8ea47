// Texts cut to what the stage can show: FGText::keepWithin and
// FGScene::cutTexts. What matters: every glyph that can show stays, drawn
// where each output drew it before (the movie and the pictures advance by
// whole twips, the SVG and PDF documents in single precision), and the
// glyphs far from the stage go.
#include "scene/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scene/button.h"
#include "scene/library.h"
#include "scene/scene.h"
#include "scene_fonts.h"

namespace {

// Where one glyph of an element is drawn by the two kinds of output.
struct Pens {
    int64_t whole;  // the movie, the pictures, the boxes
    float single;   // the SVG and PDF documents
};

// The pens of every glyph of the element (the Even font: every glyph of
// the tests has an outline).
std::vector<Pens> pensOf(FGText::Element const& e)
{
    std::vector<Pens> out;
    int64_t whole = e.x;
    float single = e.floatPen();
    for (int i = 0; i < e.text.getLength(); ++i) {
        out.push_back({whole, single});
        FGFont::Glyph const* glyph = e.font->findGlyph(e.text.getChars()[i]);
        if (glyph && glyph->outline) {
            whole += int64_t(e.size) * glyph->advance / 1024;
            single += FGText::floatAdvance(glyph->advance, e.size);
        }
    }
    return out;
}

// Whether glyph 'a' of the Even font (advance 100, box x 0..90, y -700..0
// in em units) at the pen meets the box (x0, x1, y0, y1).
bool meets(double pen, int32_t size, int32_t y, double const box[4])
{
    double s = size / 1024.0;
    return y >= box[2] && y - s * 700 <= box[3] && pen + s * 90 >= box[0] && pen <= box[1];
}

class TextCut : public SceneFonts {
protected:
    void SetUp() override
    {
        SceneFonts::SetUp();
        even_ = scene_.lib->getFont(fontNamed(L"Even"));
        ASSERT_NE(even_, nullptr);
    }

    // A text of one element of count glyphs 'a' (with text[at] replaced by
    // other when at >= 0) at (x, y) and size.
    FGText* makeText(int count, int32_t x, int32_t y, int32_t size, int at = -1, wchar_t other = 0)
    {
        FGText* text = scene_.newText();
        std::wstring chars(size_t(count), L'a');
        if (at >= 0)
            chars[size_t(at)] = other;
        // Built from the characters with their length: a zero character
        // would end a terminated text.
        ZBStringW value;
        value.append(chars.data(), int(chars.size()));
        text->addElement(x, y, even_, size, nullptr, value, true);
        return text;
    }

    FGScene scene_;
    FGFont* even_ = nullptr;
};

// The cut keeps the glyphs from the first to the last that meets the
// window where the whole-twip outputs draw them, and likewise where the
// single-precision outputs draw them: one run where the two overlap, two
// elements where they lie apart, a piece that one kind of output shows
// alone drawn by that kind alone. Each glyph kept is drawn where it was; an
// element that nothing of meets keeps its first glyph only (a text never
// empties: the movie's depths are counted before the chart is built).
TEST_F(TextCut, AnElementKeepsTheGlyphsThatMeetTheWindowWhereTheyWere)
{
    struct Case {
        char const* name;
        int count;
        int32_t x;
        int32_t size;
        double box[4]; // xmin, xmax, ymin, ymax
        int zeroAt;    // a zero character at this glyph, -1 none
        int pieces;    // the elements kept that hold glyphs
    } const cases[] = {
        {"the whole text", 200, -3000, 1000, {-1e9, 1e9, -1e9, 1e9}, -1, 1},
        {"a stretch in the middle", 200, -3000, 1000, {0, 5000, -1000, 1000}, -1, 1},
        {"where the two pens are a glyph apart", 200, -3000, 1000, {12000, 12400, -1000, 1000}, -1, 1},
        {"where the two pens are ten glyphs apart", 2000, -3000, 1000, {140000, 140400, -1000, 1000}, -1, 2},
        {"the last glyphs only", 200, -3000, 1000, {16000, 1e9, -1000, 1000}, -1, 1},
        {"the first glyphs only", 200, -3000, 1000, {-1e9, -2900, -1000, 1000}, -1, 1},
        {"a size of one twip, where only the single-precision pen moves", 200, 500, 1, {510, 515, -10, 10}, -1, 1},
        {"a zero character among the glyphs cut away", 200, -3000, 1000, {0, 5000, -1000, 1000}, 10, 1},
        {"a zero character among the glyphs kept", 200, -3000, 1000, {0, 5000, -1000, 1000}, 40, 1},
        {"left of the text", 200, -3000, 1000, {-1e9, -3001, -1000, 1000}, -1, 0},
        {"right of the text", 200, -3000, 1000, {20000, 1e9, -1000, 1000}, -1, 0},
        {"above the text", 200, -3000, 1000, {-1e9, 1e9, -5000, -700}, -1, 0},
        {"below the text", 200, -3000, 1000, {-1e9, 1e9, 1, 5000}, -1, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FGText* text = makeText(c.count, c.x, 0, c.size, c.zeroAt, 0);
        FGText::Element const& e = *text->elements.data[0];
        std::vector<Pens> before = pensOf(e);
        // The runs that show where each kind of output draws the glyphs.
        int first[2] = {-1, -1}, last[2] = {-1, -1};
        for (int i = 0; i < c.count; ++i) {
            if (i == c.zeroAt)
                continue;
            double const pens[2] = {double(before[size_t(i)].whole), double(before[size_t(i)].single)};
            for (int k = 0; k < 2; ++k) {
                if (meets(pens[k], c.size, 0, c.box)) {
                    first[k] = first[k] < 0 ? i : first[k];
                    last[k] = i;
                }
            }
        }
        // The runs expected, in the order of the text, and who draws each.
        struct Expected {
            int first, last;
            FGText::DrawnBy by;
        };
        FGText::DrawnBy const kinds[2] = {FGText::kWholeTwipOutputs, FGText::kDocuments};
        std::vector<Expected> runs;
        for (int k = 0; k < 2; ++k) {
            if (first[k] >= 0)
                runs.push_back({first[k], last[k], kinds[k]});
        }
        std::sort(runs.begin(), runs.end(), [](Expected const& p, Expected const& q) { return p.first < q.first; });
        if (runs.size() == 2 && runs[1].first <= runs[0].last + 1) {
            runs[0] = {runs[0].first, std::max(runs[0].last, runs[1].last), FGText::kEveryOutput};
            runs.pop_back();
        }
        wchar_t const* block = e.text.getChars();
        std::wstring chars(block, size_t(e.text.getLength()));
        ASSERT_EQ(int(runs.size()), c.pieces);

        text->keepWithin(c.box[0], c.box[1], c.box[2], c.box[3]);

        if (runs.empty())
            runs.push_back({0, 0, FGText::kEveryOutput});
        ASSERT_EQ(text->elements.count, int(runs.size()));
        if (runs[0].first == 0 && runs[0].last == c.count - 1 && runs[0].by == FGText::kEveryOutput) {
            EXPECT_EQ(e.text.getChars(), block) << "a text that shows whole is not copied";
            EXPECT_FALSE(e.leadCut);
        }
        for (size_t r = 0; r < runs.size(); ++r) {
            FGText::Element const& piece = *text->elements.data[r];
            ASSERT_EQ(piece.text.getLength(), runs[r].last - runs[r].first + 1) << r;
            EXPECT_EQ(piece.drawnBy, runs[r].by) << r;
            std::vector<Pens> after = pensOf(piece);
            for (size_t k = 0; k < after.size(); ++k) {
                size_t i = size_t(runs[r].first) + k;
                EXPECT_EQ(after[k].whole, before[i].whole) << r << " " << k;
                EXPECT_EQ(after[k].single, before[i].single) << r << " " << k;
                EXPECT_EQ(piece.text.getChars()[k], chars[i]) << r << " " << k;
            }
            // The box is that of the glyphs kept.
            EXPECT_EQ(piece.bounds.xmin, after.front().whole);
            EXPECT_EQ(piece.bounds.xmax, after.back().whole + int64_t(c.size) * 90 / 1024);
            EXPECT_EQ(piece.size, c.size);
            EXPECT_EQ(piece.font, even_);
        }
    }
}

// A glyph record without an outline (its face did not load it) draws
// nothing, but the outputs move their pens over it differently: an element
// that holds one stays whole.
TEST_F(TextCut, AGlyphWithoutOutlineKeepsTheElementWhole)
{
    FGText* text = makeText(100, 0, 0, 1024, 5, L'b');
    FGText::Element& e = *text->elements.data[0];
    FGFont::Glyph* glyph = even_->findGlyph('b');
    ASSERT_NE(glyph, nullptr);
    FGShape* outline = glyph->outline;
    glyph->outline = nullptr;
    text->keepWithin(5000, 6000, -1000, 1000);
    glyph->outline = outline;
    EXPECT_EQ(e.text.getLength(), 100);
    EXPECT_EQ(e.x, 0);
    EXPECT_FALSE(e.leadCut);
}

// --- The scene: where each text can show --------------------------------------

// The box of the stage, in twips.
constexpr int32_t kStageWidth = 2000;
constexpr int32_t kStageHeight = 1000;

// The glyphs of a text (one element of 'a' at size 1024, where both pens
// advance 100 twips) that show on the stage at some time of [-1, 4]
// seconds, sampled every millisecond through the transforms the outputs
// evaluate (FGNode::getMatrixAt), for each of the given chains of
// transforms (node chains, then matrices applied before the text's).
struct Chain {
    FGNode* node;       // the node showing the text, or the button
    FGMatrix record;    // a button record's matrix (identity otherwise)
};

std::vector<bool> showingOnStage(FGText const& text, std::vector<Chain> const& chains)
{
    FGText::Element const& e = *text.elements.data[0];
    std::vector<bool> out(size_t(e.text.getLength()), false);
    for (Chain const& chain : chains) {
        for (int step = -1000; step <= 4000; ++step) {
            float t = float(step) / 1000.0f;
            FGMatrix m = FGMatrix::compose(chain.record, text.matrix);
            for (FGNode* n = chain.node; n; n = n->parent) {
                FGMatrix own;
                if (n->getMatrixAt(t, own))
                    m = FGMatrix::compose(own, m);
            }
            for (size_t i = 0; i < out.size(); ++i) {
                float pen = float(e.x + 100 * int64_t(i));
                FGRect box(int32_t(pen), int32_t(pen + 90), e.y - 700, e.y);
                box.transform(m);
                if (box.xmax >= 0 && box.xmin <= kStageWidth && box.ymax >= 0 && box.ymin <= kStageHeight)
                    out[i] = true;
            }
        }
    }
    return out;
}

TEST_F(TextCut, ATextKeepsWhatCanShowWhereverItsNodesTakeIt)
{
    scene_.width = kStageWidth;
    scene_.height = kStageHeight;
    using Vec = ZBVector2T<float>;
    struct Case {
        char const* name;
        bool whole; // the text must stay whole
        // Builds the nodes under the root for the text; the chains it is
        // shown through.
        std::function<std::vector<Chain>(FGScene&, FGText*)> build;
    };
    auto shown = [](FGScene& scene, FGText* text, FGNode* parent) {
        FGNode* node = new FGNode(text);
        if (parent)
            parent->addChild(node);
        else
            scene.addChild(node);
        return node;
    };
    Case const cases[] = {
        {"placed and moved down", false,
         [&](FGScene& scene, FGText* text) {
             FGNode* node = shown(scene, text, nullptr);
             node->position.value = Vec(0.0f, 500.0f);
             return std::vector<Chain>{{node, FGMatrix()}};
         }},
        {"turned a quarter to read upward", false,
         [&](FGScene& scene, FGText* text) {
             text->matrix = FGMatrix(0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1000.0f);
             FGNode* node = shown(scene, text, nullptr);
             node->position.value = Vec(300.0f, 0.0f);
             return std::vector<Chain>{{node, FGMatrix()}};
         }},
        {"under a parent scaled, turned and placed with a fixed matrix", false,
         [&](FGScene& scene, FGText* text) {
             FGNode* parent = new FGNode();
             scene.addChild(parent);
             parent->scale.value = Vec(0.5f, 0.25f);
             parent->rotation.value = 0.5f;
             parent->pivot.value = Vec(100.0f, 50.0f);
             parent->setMatrix(FGMatrix(1.0f, 1.0f, 0.0f, 0.2f, 700.0f, 300.0f));
             return std::vector<Chain>{{shown(scene, text, parent), FGMatrix()}};
         }},
        {"sliding across the stage", false,
         [&](FGScene& scene, FGText* text) {
             FGNode* node = shown(scene, text, nullptr);
             node->animatePositionPow(0.5f, Vec(0.0f, 500.0f), 2.5f, Vec(-6000.0f, 500.0f), 3.0f);
             return std::vector<Chain>{{node, FGMatrix()}};
         }},
        {"under a parent that goes and comes back", false,
         [&](FGScene& scene, FGText* text) {
             FGNode* parent = new FGNode();
             scene.addChild(parent);
             parent->position.value = Vec(0.0f, 0.0f);
             parent->position.setKey(0.0f);
             parent->position.value = Vec(4000.0f, 600.0f);
             parent->position.setKey(1.0f);
             parent->position.value = Vec(0.0f, 0.0f);
             parent->position.setKey(2.0f);
             FGNode* node = shown(scene, text, parent);
             node->position.value = Vec(0.0f, 500.0f);
             return std::vector<Chain>{{node, FGMatrix()}};
         }},
        {"shown by two nodes", false,
         [&](FGScene& scene, FGText* text) {
             FGNode* one = shown(scene, text, nullptr);
             one->position.value = Vec(0.0f, 500.0f);
             FGNode* two = shown(scene, text, nullptr);
             two->position.value = Vec(7000.0f, 500.0f);
             return std::vector<Chain>{{one, FGMatrix()}, {two, FGMatrix()}};
         }},
        {"shown through a button record", false,
         [&](FGScene& scene, FGText* text) {
             FGNode* node = new FGNode();
             scene.addChild(node);
             FGButton* button = node->getButton(&scene);
             FGButton::Record* record = button->addRecord(text);
             record->up = true;
             record->matrix = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, 2500.0f, 400.0f);
             return std::vector<Chain>{{node, record->matrix}};
         }},
        {"under a parent whose scale changes", true,
         [&](FGScene& scene, FGText* text) {
             FGNode* parent = new FGNode();
             scene.addChild(parent);
             parent->animateScalePow(0.0f, Vec(0.0f, 0.0f), 1.0f, Vec(1.0f, 1.0f), 1.0f);
             return std::vector<Chain>{{shown(scene, text, parent), FGMatrix()}};
         }},
        {"turning", true,
         [&](FGScene& scene, FGText* text) {
             FGNode* node = shown(scene, text, nullptr);
             node->animateRotationPow(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
             return std::vector<Chain>{{node, FGMatrix()}};
         }},
        {"squashed to a line", true,
         [&](FGScene& scene, FGText* text) {
             FGNode* node = shown(scene, text, nullptr);
             node->scale.value = Vec(1.0f, 0.0f);
             return std::vector<Chain>{{node, FGMatrix()}};
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        scene_.clear();
        int const count = 300;
        FGText* text = makeText(count, -10000, 0, 1024);
        std::vector<Chain> chains = c.build(scene_, text);
        std::vector<bool> showing = showingOnStage(*text, chains);
        int first = int(std::find(showing.begin(), showing.end(), true) - showing.begin());
        int last = count - 1 - int(std::find(showing.rbegin(), showing.rend(), true) - showing.rbegin());
        ASSERT_LE(first, last) << "some glyph shows";
        FGText::Element const& e = *text->elements.data[0];
        int64_t startBefore = e.x;

        scene_.cutTexts();

        int kept = e.text.getLength();
        int dropped = int((int64_t(e.x) - startBefore) / 100);
        EXPECT_EQ(int64_t(e.x) - startBefore, int64_t(dropped) * 100) << "whole glyphs go";
        if (c.whole) {
            EXPECT_EQ(kept, count);
            continue;
        }
        // Every glyph that shows stays; of the others at most two at each
        // end (the cut allows for the outputs' rounding).
        EXPECT_LE(dropped, first);
        EXPECT_GE(dropped, first - 2);
        EXPECT_GE(dropped + kept - 1, last);
        EXPECT_LE(dropped + kept - 1, last + 2);
        EXPECT_LT(kept, count) << "something is cut";
    }
}

// A text no node shows is left alone; so is a text shown under a node
// whose movement cannot be bounded as well as under one that can.
TEST_F(TextCut, ATextLeftWholeByOnePlaceStaysWhole)
{
    scene_.width = kStageWidth;
    scene_.height = kStageHeight;
    FGText* unseen = makeText(300, -10000, 0, 1024);
    FGText* twice = makeText(300, -10000, 0, 1024);
    FGNode* placed = new FGNode(twice);
    placed->position.value = ZBVector2T<float>(0.0f, 500.0f);
    scene_.addChild(placed);
    FGNode* turning = new FGNode(twice);
    turning->animateRotationPow(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    scene_.addChild(turning);
    scene_.cutTexts();
    EXPECT_EQ(unseen->elements.data[0]->text.getLength(), 300);
    EXPECT_EQ(twice->elements.data[0]->text.getLength(), 300);
}

} // namespace
