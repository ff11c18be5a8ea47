// FGScene: the stage settings, the root node and the library.
#include "scene/scene.h"

#include "base/zbx.h"
#include "scene/morph.h"
#include "scene/shape.h"

// Being noexcept, it may return null: the new expression then skips the constructor and yields
// null, so the creator of a scene has to test the pointer.
void* FGScene::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGScene::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGScene::FGScene()
    : background{255, 255, 255, 255}, width(8000), height(6000), frameRate(12.0f), root(nullptr), layer(nullptr),
      lib(new FGLib()), duration(3.0f), incomplete(false)
{
    root = new FGNode(nullptr);
}

FGScene::~FGScene()
{
    delete root;
    root = nullptr;
    delete lib;
    lib = nullptr;
}

FGRect FGScene::stage() const
{
    // Both ends are inclusive: the default 8000 by 6000 gives 0 to 7999 and 0 to 5999.
    return FGRect(0, width - 1, 0, height - 1);
}

// With neither an open layer nor a root, the node is left untouched and stays with the caller.
void FGScene::addChild(FGNode* node)
{
    if (layer)
        layer->addChild(node);
    else if (root)
        root->addChild(node);
}

void FGScene::beginLayer(FGNode* node)
{
    // Closed before the test, so that even a null node ends the earlier layer.
    layer = nullptr;
    if (!node || !root)
        return;
    root->addChild(node);
    // A layer the root could not take stays closed: its nodes go under
    // the root instead of being lost with it.
    if (node->parent == root)
        layer = node;
}

void FGScene::endLayer()
{
    layer = nullptr;
}

void FGScene::detachAll()
{
    // The open layer hangs under the root; if kept, addChild would go on filling a node outside
    // the tree.
    layer = nullptr;
    if (root)
        root->detachChildren();
}

void FGScene::clear()
{
    layer = nullptr;
    if (root)
        root->clear();
}

void FGScene::settleFills()
{
    if (!lib)
        return;
    // A morph's start and end go into one call, so their sides are settled together; null entries
    // and other kinds are passed over.
    for (int i = 0; i < lib->chars.count; ++i) {
        FGChar* c = lib->chars.data[i];
        if (c && c->kind == FGChar::kShape)
            static_cast<FGShape*>(c)->orientFills();
        else if (c && c->kind == FGChar::kMorph)
            FGShape::orientFills(static_cast<FGMorph*>(c)->start, static_cast<FGMorph*>(c)->end);
    }
}

void FGScene::finish()
{
    cutTexts();
    settleFills();
}

FGShape* FGScene::newShape()
{
    return lib ? lib->newShape() : nullptr;
}

FGMorph* FGScene::newMorph()
{
    return lib ? lib->newMorph() : nullptr;
}

FGText* FGScene::newText()
{
    return lib ? lib->newText() : nullptr;
}
