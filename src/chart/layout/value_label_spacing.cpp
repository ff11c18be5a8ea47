// The value labels of a plot area's build set apart: the boxes of the
// labels and markers are read from the scene as it stands at its end, the
// places worked out on them (fcPlaceValueLabels), and the moves carried
// into the scene: the labels' nodes at every time of their animation, the
// copies of them that chart-event buttons show, their selection outlines.
#include "chart/layout/value_label_spacing.h"

#include <algorithm>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/layout/plots/plot.h"
#include "chart/layout/value_label_places.h"
#include "scene/button.h"
#include "scene/node.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// Into the box the rectangle r, or r itself when *any says there is no box
// yet.
void unite(FGRect* into, bool* any, FGRect const& r)
{
    *into = *any ? into->unite(r) : r;
    *any = true;
}

// The node's own transform at t composed under parent.
FGMatrix placedAt(FGNode* node, FGMatrix const& parent, float t)
{
    FGMatrix local;
    if (node->getMatrixAt(t, local))
        return FGMatrix::compose(parent, local);
    return parent;
}

// The transform of node's parent chain at t: where the node's own
// coordinates stand on the page, but for the node's own transform.
FGMatrix parentsAt(FGNode* node, float t)
{
    ZBTArray<FGNode*> chain;
    for (FGNode* p = node->parent; p; p = p->parent) {
        if (!chain.append(p))
            break;
    }
    FGMatrix m;
    for (int i = chain.count - 1; i >= 0; --i)
        m = placedAt(chain.data[i], m, t);
    return m;
}

bool visibleAt(FGNode* node, float t)
{
    for (FGNode* p = node; p; p = p->parent) {
        bool shown = p->visible.curve ? p->visible.curve->get(t) != 0 : p->visible.value;
        if (!shown)
            return false;
    }
    return true;
}

// The box on the page of what node's subtree draws at t (texts by their
// glyphs, shapes by their edges), m placing node's parent.
void drawnBox(FGNode* node, FGMatrix const& parent, float t, FGRect* box, bool* any)
{
    if (!node)
        return;
    FGMatrix const m = placedAt(node, parent, t);
    FGChar const* content = node->content;
    FGRect r;
    if (content && content->kind == FGChar::kText) {
        if (static_cast<FGText const*>(content)->getBounds(m, r))
            unite(box, any, r);
    } else if (content && content->kind == FGChar::kShape) {
        if (static_cast<FGShape const*>(content)->getTransformedBounds(m, r))
            unite(box, any, r);
    }
    for (int i = 0; i < node->children.count; ++i)
        drawnBox(node->children.data[i], m, t, box, any);
}

// The parts of the labels that moved or were hidden, each with its move:
// moved holds the parts' characters, sorted.
struct Moved {
    FGChar const* character;
    float dx;
    float dy;
    bool hidden;
};

// Moves every record of the buttons under nodes that shows a part of a
// moved label with it, and takes out every record that shows a part of a
// hidden one.
void moveButtonCopies(ZBTArray<FGNode*> const& nodes, ZBTArray<Moved> const& moved)
{
    Moved const* first = moved.data;
    Moved const* end = first + moved.count;
    ZBTArray<FGNode*> under;
    for (int b = 0; b < nodes.count; ++b) {
        under.clear();
        if (nodes.data[b])
            nodes.data[b]->collectNodes(under);
        for (int p = 0; p < under.count; ++p) {
            FGChar* content = under.data[p]->content;
            if (!content || content->kind != FGChar::kButton)
                continue;
            FGButton* button = static_cast<FGButton*>(content);
            for (int r = button->records.count - 1; r >= 0; --r) {
                FGButton::Record* record = button->records.data[r];
                if (!record)
                    continue;
                FGChar const* character = record->character;
                Moved const* found = std::lower_bound(
                    first, end, character, [](Moved const& a, FGChar const* c) { return a.character < c; });
                if (found == end || found->character != character)
                    continue;
                if (found->hidden) {
                    button->removeRecord(r);
                } else {
                    record->matrix.tx += found->dx;
                    record->matrix.ty += found->dy;
                }
            }
        }
    }
}

} // namespace

void FCLabelSpacing::clear()
{
    labels.clear();
    marks.clear();
    buttons.clear();
}

int FCLabelSpacing::addLabel(Label const& label)
{
    return labels.append(label) ? labels.count - 1 : -1;
}

bool FCLabelSpacing::addMarks(Marks const& series)
{
    return marks.append(series);
}

bool FCLabelSpacing::addButton(FGNode* node)
{
    return buttons.append(node);
}

void FCLabelSpacing::setApart(FGRect const& plot, float t)
{
    // The labels that show at the end and the markers, as boxes on the
    // page; shownAs maps each box back to its label.
    ZBTArray<FCLabelBox> boxes;
    ZBTArray<int> shownAs;
    ZBTArray<FCMarkBox> markBoxes;
    bool whole = true;
    for (int i = 0; i < labels.count && whole; ++i) {
        Label const& label = labels.data[i];
        if (!label.node || !visibleAt(label.node, t))
            continue;
        FGMatrix const parents = parentsAt(label.node, t);
        FGRect page = label.box;
        page.transform(placedAt(label.node, parents, t));
        bool any = true;
        drawnBox(label.node, parents, t, &page, &any);
        whole = boxes.append(FCLabelBox{page, label.own, label.value, label.body, label.series, label.category,
                                        label.across})
                && shownAs.append(i);
    }
    // Markers matter only to labels: a chart without labels reads none.
    for (int i = 0; i < marks.count && whole && boxes.count > 0; ++i) {
        FGNode* holder = marks.data[i].holder;
        if (!holder || !visibleAt(holder, t))
            continue;
        FGMatrix const parents = placedAt(holder, parentsAt(holder, t), t);
        for (int k = 0; k < holder->children.count && whole; ++k) {
            FGNode* node = holder->children.data[k];
            FGRect box;
            bool any = false;
            if (node && visibleAt(node, t))
                drawnBox(node, parents, t, &box, &any);
            if (any)
                whole = markBoxes.append(FCMarkBox{box, marks.data[i].series});
        }
    }
    ZBTArray<FCLabelMove> moves;
    // Where memory or the run's budget runs out, the labels stay as they
    // are (the build is then incomplete and no output takes it).
    if (!whole || !fcPlaceValueLabels(boxes, markBoxes, plot, &moves))
        moves.clear();

    ZBTArray<Moved> moved;
    for (int k = 0; k < moves.count; ++k) {
        Label const& label = labels.data[shownAs.data[k]];
        FCLabelMove const& move = moves.data[k];
        if (!move.hidden && move.along == 0 && move.across == 0)
            continue;
        // The label's outline is its own: drawn anew where it stands.
        FCElementSelRep* outline = label.rep ? label.rep->getLabelRep(label.index) : nullptr;
        if (outline)
            outline->clear();
        float dx = float(label.across ? move.along : move.across);
        float dy = float(label.across ? move.across : move.along);
        if (!move.hidden) {
            label.node->movePosition(dx, dy);
            FCPlot::addValueLabelRep(label.node, label.box, label.rep, label.index);
        }
        ZBTArray<FGNode*> parts;
        label.node->collectNodes(parts);
        for (int p = 0; p < parts.count; ++p) {
            FGNode* part = parts.data[p];
            // Every part of a hidden label is hidden: the pictures and the
            // documents draw the children of a hidden node, the movie
            // does not.
            if (move.hidden) {
                part->visible.setConstant();
                part->visible.value = false;
            }
            if (part->content)
                moved.append(Moved{part->content, dx, dy, move.hidden});
        }
    }
    if (moved.count > 0) {
        std::sort(moved.data, moved.data + moved.count,
                  [](Moved const& a, Moved const& b) { return a.character < b.character; });
        moveButtonCopies(buttons, moved);
    }
    clear();
}
