#ifndef KITE_RENDER_KTPARALLAXNODE_H
#define KITE_RENDER_KTPARALLAXNODE_H

#include "engine/base/KTNode.h"
#include "engine/base/ktCArray.h"

namespace kite {

// Moves each child by its own ratio of the node's absolute movement, for layered scrolling
// backgrounds. Children must be added with a ratio and an offset.
class KTParallaxNode : public KTNode {
public:
    KTParallaxNode();
    ~KTParallaxNode() override;

    static KTParallaxNode* create();

    void removeChild(KTNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit() override;

    virtual ktArray* getParallaxArray() const { return parallaxArray; }
    virtual void setParallaxArray(ktArray* array) { parallaxArray = array; }
    virtual void addChild(KTNode* child, int z, const KTPoint& ratio, const KTPoint& offset);
    // Ignored: a parallax child needs a ratio and an offset.
    void addChild(KTNode* child, int z, int tag) override;
    using KTNode::addChild;
    using KTNode::removeChild;

private:
    KTPoint absolutePosition();

    KTPoint lastPosition;
    ktArray* parallaxArray;
};

} // namespace kite

#endif
