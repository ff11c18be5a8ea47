// The node lists of the chart elements. Every element keeps the scene nodes
// it builds in node arrays of its own and hands them to the scene later,
// layer by layer, in the z-order the chart area and the plot area decide.
//
// FCNodesArray: a growable list of node pointers that may own its nodes; it
// creates nodes with a fresh shape, morph or text character, and stamps a
// tag and sub-tag on each node as it adds them under the scene's root.
//
// FCNodesGroup: a list of node arrays by index (one per series or drawing
// layer), made on demand; its arrays do not own their nodes, which belong
// to an owning array elsewhere.
//
// An owning array deletes its nodes whether or not they were added to the
// scene meanwhile; a deleted node leaves its scene parent as it dies.
// Elements that keep their nodes but take them out of the scene use
// removeFromParent. Null entries are skipped by every loop.
#ifndef KLV_CHART_LAYOUT_NODES_ARRAY_H
#define KLV_CHART_LAYOUT_NODES_ARRAY_H

#include "base/tarray.h"

class FGNode;
class FGScene;

class FCNodesArray : public ZBTArray<FGNode*> {
public:
    bool owns; // the array deletes its nodes when cleared or destroyed; true

    // Empty and owning.
    FCNodesArray();
    // Deletes the nodes (when owning) in index order, then the storage.
    ~FCNodesArray() override;

    // Deletes the nodes when owning, else only forgets them; frees the
    // storage (count and capacity 0).
    void clear();

    // Node creators: a new node appended and returned, without content or
    // with a new shape, morph or text character of the scene's library.
    // Null when the node cannot be made; a node that the array cannot hold
    // is deleted and null returned, so no node is left without a holder.
    FGNode* addNode();
    FGNode* addShapeNode(FGScene* scene);
    FGNode* addMorphNode(FGScene* scene);
    FGNode* addTextNode(FGScene* scene);

    // Adds every node under the scene's root in index order; a nonzero tag
    // is stamped on each node with subTag first, tag 0 leaves the nodes'
    // tags alone. Nothing for an empty array or a null scene.
    void addToScene(FGScene* scene, int tag, int subTag);
    // Adds every node under the scene's root in index order, each stamped
    // with tag and the sub-tag at its own position in subTags (-1 past its
    // end). Nothing for a null scene.
    void addEachToScene(FGScene* scene, int tag, ZBTArray<int> const& subTags);
    // Unlinks the children of every node (they are not deleted).
    void detachChildren();
    // Takes every node out of its parent (the node is not deleted).
    void removeFromParent();

private:
    // Appends node; deletes it and returns null when it cannot be stored.
    FGNode* keep(FGNode* node);
};

class FCNodesGroup : public ZBTArray<FCNodesArray*> {
public:
    // Empty.
    FCNodesGroup();
    // Deletes every array (which do not own their nodes), then the storage.
    ~FCNodesGroup() override;

    // The array at index, made (not owning) when the entry is null; the
    // group grows with null entries to hold the index. Null for a negative
    // index or when memory runs out; existing entries keep their places.
    FCNodesArray* retrieveNodesArray(int index);

    // Deletes every array (not their nodes) and frees the storage (count
    // and capacity 0).
    void deleteArrays();
    // Deletes every array, then holds count null entries (none when they
    // cannot be stored).
    void resetToNulls(int count);
    // Adds every array's nodes under the scene's root, array by array in
    // index order, with tag and the sub-tag at the array's own position in
    // subTags (-1 past its end).
    void addToScene(FGScene* scene, int tag, ZBTArray<int> const& subTags) const;
};

#endif
