// Texts cut to what the stage can show: FGText::keepWithin and
// FGScene::cutTexts. What matters: every glyph that can show stays, drawn
// where it was drawn before (every output puts it where FGText::GlyphWalk
// does), a glyph drawn again where the same glyph stands is drawn once,
// and the glyphs far from the stage go.
#include "scene/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scene/button.h"
#include "scene/library.h"
#include "scene/scene.h"
#include "scene_fonts.h"

namespace {

// Where every output draws each character of the element (the Even font:
// a and b advance 100 em units, W 500, the space 50, the full stop 40, the
// combining accent 0): the pen sums the advances truncated to whole twips;
// a character without a glyph record (the zero character) moves it not.
std::vector<int64_t> pensOf(FGText::Element const& e)
{
    std::vector<int64_t> out;
    int64_t pen = e.x;
    for (int i = 0; i < e.text.getLength(); ++i) {
        out.push_back(pen);
        wchar_t c = e.text.getChars()[i];
        int advance = c == L'a' || c == L'b' ? 100 : c == L'W' ? 500 : c == L' ' ? 50 : c == L'.' ? 40 : 0;
        pen += int64_t(e.size) * advance / 1024;
    }
    return out;
}

// Whether glyph 'a' of the Even font (box x 0..90, y -700..0 in em units)
// at the pen meets the box (x0, x1, y0, y1).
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

    // A text of one element of the characters at (x, y) and size.
    FGText* makeText(std::wstring const& chars, int32_t x, int32_t y, int32_t size)
    {
        FGText* text = scene_.newText();
        // Built from the characters with their length: a zero character
        // would end a terminated text.
        ZBStringW value;
        value.append(chars.data(), int(chars.size()));
        text->addElement(x, y, even_, size, nullptr, value, true);
        return text;
    }
    // count glyphs 'a' (with text[at] replaced by other when at >= 0).
    FGText* makeText(int count, int32_t x, int32_t y, int32_t size, int at = -1, wchar_t other = 0)
    {
        std::wstring chars(size_t(count), L'a');
        if (at >= 0)
            chars[size_t(at)] = other;
        return makeText(chars, x, y, size);
    }

    FGScene scene_;
    FGFont* even_ = nullptr;
};

// The cut keeps the glyphs from the first to the last that meets the
// window, each drawn where it was; a character between them that draws
// nothing and leaves the pen (the zero character) goes. An element that
// nothing of meets keeps its first glyph only (a text never empties: the
// movie's depths are counted before the chart is built).
TEST_F(TextCut, AnElementKeepsTheGlyphsThatMeetTheWindowWhereTheyWere)
{
    struct Case {
        char const* name;
        int count;
        int32_t x;
        int32_t size;
        double box[4]; // xmin, xmax, ymin, ymax
        int zeroAt;    // a zero character at this glyph, -1 none
        bool shows;    // some glyph meets the window
    } const cases[] = {
        {"the whole text", 200, -3000, 1000, {-1e9, 1e9, -1e9, 1e9}, -1, true},
        {"a stretch in the middle", 200, -3000, 1000, {0, 5000, -1000, 1000}, -1, true},
        {"far along a long text", 20000, -3000, 1000, {1400000, 1400400, -1000, 1000}, -1, true},
        {"the last glyphs only", 200, -3000, 1000, {16000, 1e9, -1000, 1000}, -1, true},
        {"the first glyphs only", 200, -3000, 1000, {-1e9, -2900, -1000, 1000}, -1, true},
        {"a zero character among the glyphs cut away", 200, -3000, 1000, {0, 5000, -1000, 1000}, 10, true},
        {"a zero character among the glyphs kept", 200, -3000, 1000, {0, 5000, -1000, 1000}, 40, true},
        {"left of the text", 200, -3000, 1000, {-1e9, -3001, -1000, 1000}, -1, false},
        {"right of the text", 200, -3000, 1000, {20000, 1e9, -1000, 1000}, -1, false},
        {"above the text", 200, -3000, 1000, {-1e9, 1e9, -5000, -700}, -1, false},
        {"below the text", 200, -3000, 1000, {-1e9, 1e9, 1, 5000}, -1, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FGText* text = makeText(c.count, c.x, 0, c.size, c.zeroAt, 0);
        FGText::Element const& e = *text->elements.data[0];
        std::vector<int64_t> before = pensOf(e);
        int first = -1, last = -1;
        for (int i = 0; i < c.count; ++i) {
            if (i != c.zeroAt && meets(double(before[size_t(i)]), c.size, 0, c.box)) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        ASSERT_EQ(first >= 0, c.shows);
        wchar_t const* block = e.text.getChars();
        std::wstring chars(block, size_t(e.text.getLength()));

        text->keepWithin(c.box[0], c.box[1], c.box[2], c.box[3]);

        ASSERT_EQ(text->elements.count, 1);
        if (!c.shows) {
            EXPECT_EQ(e.text.getLength(), 1);
            EXPECT_EQ(e.x, c.x);
            continue;
        }
        if (first == 0 && last == c.count - 1) {
            EXPECT_EQ(e.text.getChars(), block) << "a text that shows whole is not copied";
        }
        // The characters kept: first to last, less a zero character.
        std::vector<size_t> kept;
        for (int i = first; i <= last; ++i) {
            if (i != c.zeroAt)
                kept.push_back(size_t(i));
        }
        ASSERT_EQ(size_t(e.text.getLength()), kept.size());
        std::vector<int64_t> after = pensOf(e);
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(after[k], before[kept[k]]) << k;
            EXPECT_EQ(e.text.getChars()[k], chars[kept[k]]) << k;
        }
        // The box is that of the glyphs kept.
        EXPECT_EQ(e.bounds.xmin, after.front());
        EXPECT_EQ(e.bounds.xmax, after.back() + int64_t(c.size) * 90 / 1024);
        EXPECT_EQ(e.size, c.size);
        EXPECT_EQ(e.font, even_);
    }
}

// Glyphs whose advance is under a twip stand at one pen: drawn again there,
// a glyph adds nothing, and the cut keeps each glyph once at each pen, in
// the order met. Characters that move the pen stay, so the glyphs after
// them keep their places. At 20 twips, a pixel, the full stop and the
// accent advance no whole twip, a and b one.
TEST_F(TextCut, AGlyphRepeatedAtItsPenIsKeptOnce)
{
    std::wstring const accents(5000, L'\u0301');
    struct Case {
        char const* name;
        std::wstring chars;
        int32_t size;
        std::wstring kept;
    } const cases[] = {
        {"a run of accents after a letter", L"a" + accents, 20, L"a\u0301"},
        {"two glyphs in turn", L".\u0301.\u0301..\u0301\u0301", 20, L".\u0301"},
        {"a space, which draws nothing, between them", L". . .", 20, L"."},
        {"stacks a twip apart", L"...a...a...\u0301.\u0301", 20, L".a.a.\u0301"},
        {"a glyph after a stack returns", L".\u0301\u0301\u0301a.", 20, L".\u0301a."},
        // At 26 twips the full stop moves the pen: nothing is a repeat.
        {"glyphs that move the pen", L"....", 26, L"...."},
        // Under a pixel no glyph is drawn: the first character stands for
        // the text.
        {"a title shrunk to a twip", std::wstring(5000, L'W'), 1, L"W"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FGText* text = makeText(c.chars, 100, 0, c.size);
        FGText::Element const& e = *text->elements.data[0];
        std::vector<int64_t> before = pensOf(e);
        text->keepWithin(-1e9, 1e9, -1e9, 1e9);
        ASSERT_EQ(text->elements.count, 1);
        EXPECT_EQ(std::wstring(e.text.getChars(), size_t(e.text.getLength())), c.kept);
        // Each glyph kept stands where the same glyph stood: the pens of
        // the kept text are pens the whole text drew that glyph at.
        std::vector<int64_t> after = pensOf(e);
        for (size_t k = 0; k < after.size(); ++k) {
            bool found = false;
            for (size_t i = 0; i < before.size() && !found; ++i)
                found = before[i] == after[k] && c.chars[i] == e.text.getChars()[k];
            EXPECT_TRUE(found) << k;
        }
        EXPECT_EQ(e.x, 100);
    }
}

// Two elements at one place each keep their own glyph: a repeat is a
// glyph of the same element.
TEST_F(TextCut, EachElementKeepsItsOwnGlyphsOfAStack)
{
    std::wstring const dots(100, L'.');
    FGText* text = makeText(dots, 0, 0, 20);
    unsigned char const red[4] = {255, 0, 0, 255};
    ASSERT_EQ(text->addElement(0, 0, even_, 20, red, ZBStringW(dots.c_str()), true), 1);
    text->keepWithin(-1e9, 1e9, -1e9, 1e9);
    ASSERT_EQ(text->elements.count, 2);
    EXPECT_EQ(text->elements.data[0]->text.getLength(), 1);
    EXPECT_EQ(text->elements.data[1]->text.getLength(), 1);
}

// Far along a text whose pens pass the 32-bit range, the element cannot
// start at the first glyph that shows: the glyphs before it stay, so each
// glyph kept still stands where it was.
TEST_F(TextCut, GlyphsBeyondTheThirtyTwoBitRangeKeepTheirStart)
{
    // W advances 500,000 twips at 1,024,000: pen 4,300 is past 2^31.
    FGText* text = makeText(std::wstring(5000, L'W'), 0, 0, 1024000);
    FGText::Element const& e = *text->elements.data[0];
    double const at = 4300.0 * 500000.0;
    ASSERT_GT(at, double(INT_MAX));
    text->keepWithin(at + 1.0, at + 2.0, -1e9, 1e9);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.text.getLength(), 4301);
}

// --- The scene: where each text can show --------------------------------------

// The box of the stage, in twips.
constexpr int32_t kStageWidth = 2000;
constexpr int32_t kStageHeight = 1000;

// The glyphs of a text (one element of 'a' at size 1024, where the pen
// advances 100 twips) that show on the stage at some time of [-1, 4]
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
