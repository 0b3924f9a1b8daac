/*
 * Draws its children between beginScreenClip and endScreenClip, with the rectangle worked out anew
 * at each visit, so it follows a moving node; without a rectangle nothing is drawn.
 */
#include "game/ui/ClipNode.h"

#include "game/ui/ScreenClip.h"

namespace ashvale {

ClipNode* ClipNode::createWithSize(kite::KTSize size)
{
    auto* node = new ClipNode();
    node->initWithSize(size);
    node->autorelease();
    return node;
}

bool ClipNode::initWithSize(kite::KTSize size)
{
    setContentSize(size);
    return true;
}

void ClipNode::visit()
{
    kite::KTRect rect;
    if (!screenClipRect(this, true, rect)) {
        return;
    }
    beginScreenClip(rect);
    kite::KTLayer::visit();
    endScreenClip();
}

} // namespace ashvale
