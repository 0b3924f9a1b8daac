/*
 * Repositions layered children just before they are drawn, so that they appear to scroll at
 * different speeds. The child list of KTNode is paired with parallaxArray, whose entries hold a
 * child with its ratio and offset, so adding and removing must update both. visit recomputes the
 * positions only when the summed position of the node and its ancestors has changed.
 */
#include "engine/render/KTParallaxNode.h"

#include "engine/render/KTPointObject.h"

namespace kite {

KTParallaxNode::KTParallaxNode() : lastPosition(-100.0f, -100.0f), parallaxArray(ktArrayNew(5)) {}

KTParallaxNode::~KTParallaxNode()
{
    if (parallaxArray) {
        ktArrayFree(parallaxArray);
    }
}

KTParallaxNode* KTParallaxNode::create()
{
    auto* node = new KTParallaxNode();
    node->init();
    node->autorelease();
    return node;
}

void KTParallaxNode::addChild(KTNode*, int, int) {}

void KTParallaxNode::addChild(KTNode* child, int z, const KTPoint& ratio, const KTPoint& offset)
{
    KTPointObject* entry = KTPointObject::pointWithKTPoint(ratio, offset);
    entry->setChild(child);
    ktArrayAppendObjectWithResize(parallaxArray, entry);
    child->setPosition(position.x * ratio.x + offset.x, position.y * ratio.y + offset.y);
    KTNode::addChild(child, z, child->getTag());
}

void KTParallaxNode::removeChild(KTNode* child, bool cleanup)
{
    // The entry has to go as well, or visit would keep positioning a child that has left the node.
    for (unsigned int i = 0; i < parallaxArray->count; ++i) {
        auto* entry = static_cast<KTPointObject*>(parallaxArray->items[i]);
        if (entry->getChild() == child) {
            ktArrayRemoveObjectAtIndex(parallaxArray, i, true);
            break;
        }
    }
    KTNode::removeChild(child, cleanup);
}

void KTParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    ktArrayRemoveAllObjects(parallaxArray);
    KTNode::removeAllChildrenWithCleanup(cleanup);
}

// Sums plain positions up the parent chain; scale and rotation of the ancestors are not taken into
// account.
KTPoint KTParallaxNode::absolutePosition()
{
    KTPoint result = position;
    for (KTNode* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
        result = result + ancestor->getPosition();
    }
    return result;
}

void KTParallaxNode::visit()
{
    const KTPoint p = absolutePosition();
    if (!p.equals(lastPosition)) {
        for (unsigned int i = 0; i < parallaxArray->count; ++i) {
            auto* entry = static_cast<KTPointObject*>(parallaxArray->items[i]);
            const KTPoint& ratio = entry->getRatio();
            const KTPoint& offset = entry->getOffset();
            // Subtracting p cancels the node's own movement before the scaled part is added. With
            // p.x 100, ratio 0.5 and offset 10 the child sits at -40, which is 60 in the outer
            // space: half the movement plus the offset.
            entry->getChild()->setPosition(-p.x + p.x * ratio.x + offset.x, -p.y + p.y * ratio.y + offset.y);
        }
        lastPosition = p;
    }
    KTNode::visit();
}

} // namespace kite
