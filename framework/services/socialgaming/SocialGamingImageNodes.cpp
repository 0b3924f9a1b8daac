/*
 * Manages nodes that show a placeholder until a downloaded picture arrives. createContainer sets
 * the size from the placeholder, a loading sprite may be laid on top, and then either showTexture
 * replaces everything or removeLoadingSprites leaves the placeholder.
 */
#include "framework/services/socialgaming/SocialGamingImageNodes.h"

#include "engine/base/KTNode.h"
#include "engine/render/KTSprite.h"

#include <algorithm>

namespace qvinternal {

using namespace kite;

namespace SocialGamingImageNodes {

namespace {
void centre(KTNode* container, KTNode* child)
{
    // A container of 100 by 60 puts the child at (50, 30).
    const KTSize& size = container->getContentSize();
    child->setPosition(size.width / 2, size.height / 2);
}
}  // namespace

KTNode* createContainer(KTSprite* placeholder)
{
    KTNode* container = KTNode::create();
    if (placeholder != nullptr) {
        container->setContentSize(placeholder->getContentSize());
        centre(container, placeholder);
        container->addChild(placeholder);
    }
    return container;
}

void showTexture(KTNode* container, KTTexture2D* texture)
{
    KTSprite* sprite = KTSprite::createWithTexture(texture);
    // Returns before anything is removed, so a failed sprite leaves the current content in place.
    if (sprite == nullptr) {
        return;
    }
    const KTSize& size = container->getContentSize();
    const KTSize& spriteSize = sprite->getContentSize();
    if (size.width > 0 && size.height > 0 && spriteSize.width > 0 && spriteSize.height > 0) {
        // The smaller ratio fits the whole picture without distortion: 200 by 200 in 100 by 50
        // gives min(0.25, 0.5), so 50 by 50. The check above prevents division by zero.
        sprite->setScale(std::min(size.height / spriteSize.height, size.width / spriteSize.width));
    }
    // Must come before addChild, or the new sprite would go too.
    container->removeAllChildrenWithCleanup(true);
    centre(container, sprite);
    container->addChild(sprite);
}

void addLoadingSprite(KTNode* container, KTSprite* loadingSprite)
{
    if (loadingSprite != nullptr) {
        centre(container, loadingSprite);
        // The tag is how removeLoadingSprites finds this child again.
        container->addChild(loadingSprite, 0, kLoadingTag);
    }
}

void removeLoadingSprites(const std::vector<KTNode*>& containers)
{
    for (KTNode* container : containers) {
        if (container->getChildByTag(kLoadingTag) != nullptr) {
            container->removeChildByTag(kLoadingTag, true);
        }
    }
}

}  // namespace SocialGamingImageNodes

}  // namespace qvinternal
