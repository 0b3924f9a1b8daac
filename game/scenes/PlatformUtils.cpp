/*
 * Builds the row of bullets that pictures progress through the ranks. createBulletNode walks the
 * bullets from left to right and asks rankOfBullet which rank each one belongs to; at a change of
 * rank it fetches new XP bounds and splits the span evenly among that rank's bullets.
 */
#include "game/scenes/PlatformUtils.h"

#include <cmath>

#include "engine/base/KTNode.h"
#include "engine/render/KTSprite.h"
#include "game/core/Utility.h"

namespace {

constexpr int kBulletCount = 20;
// Bullets up to this one come three to a rank, later ones two.
constexpr int kLastTripleBullet = 12;

int rankOfBullet(int k)
{
    // Both divisions round up within a group: bullet 4 gives (4 + 2) / 3 = 2, bullet 13 gives 2 /
    // 2 + 4 = 5 and bullet 20 gives 9 / 2 + 4 = 8.
    if (k <= kLastTripleBullet) {
        return (k + 2) / 3;
    }
    return (k - kLastTripleBullet + 1) / 2 + 4;
}

kite::KTSprite* bullet(bool full)
{
    return kite::KTSprite::createWithSpriteFrameName(full ? "xpBullet" : "xpBulletEmpty");
}

} // namespace

void PlatformUtils::updateLiveTiles() {}

kite::KTNode* PlatformUtils::createBulletNode(int xp)
{
    using ashvale::Utility;
    const double firstThreshold = Utility::getXpForRank(1);
    double step = firstThreshold / 3.0;
    double lower = 0.0;
    int j = 1;

    kite::KTSprite* first = bullet(step <= xp);
    if (first == nullptr) {
        return nullptr;
    }
    const float width = first->getContentSize().width * 0.675f;
    const float height = first->getContentSize().height;
    kite::KTNode* node = kite::KTNode::create();
    // Sprites are spaced closer than they are wide: the last starts at 19 widths and runs 1 /
    // 0.675, about 1.48, further, so 20.5 just holds it.
    node->setContentSize(kite::KTSize(20.5f * width, height));

    kite::KTSprite* sprite = first;
    for (int k = 1; k <= kBulletCount; ++k) {
        if (k > 1) {
            const int rank = rankOfBullet(k);
            if (rank != rankOfBullet(k - 1)) {
                lower = Utility::getXpForRank(rank - 1);
                step = (Utility::getXpForRank(rank) - lower) / (k <= kLastTripleBullet ? 3.0 : 2.0);
                j = 1;
            } else {
                ++j;
            }
            // Shares are rounded up to whole XP: if rank 1 took 100 XP, its second bullet would
            // fill at 67, not at 66.
            const bool full = k < kBulletCount && xp >= std::trunc(std::ceil(step * j) + lower);
            sprite = bullet(full);
            if (sprite == nullptr) {
                return nullptr;
            }
        }
        sprite->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        sprite->setPosition(kite::KTPoint(static_cast<float>(k - 1) * width, height / 2.0f));
        node->addChild(sprite);
    }
    return node;
}
