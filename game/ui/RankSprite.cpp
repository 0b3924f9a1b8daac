/*
 * Turns the profile's experience into a sprite: the rank picks the insignia's frame, the star
 * count decides how many child sprites lie on it.
 */
#include "game/ui/RankSprite.h"

#include "framework/core/Log.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"

namespace ashvale {

RankSprite* RankSprite::createWithProfileData()
{
    RankSprite* sprite = new RankSprite();
    if (!sprite->initWithProfileData()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool RankSprite::initWithProfileData()
{
    const int xp = PlayerProfile::sharedInstance()->getXp();
    const int rank = Utility::getRank(xp);
    const int stars = Utility::getStars(xp);
    // The rank indexes the table directly, so each value getRank returns needs an entry there.
    if (!initWithSpriteFrameName(PLAYER_RANK_IDENTIFIERS[rank])) {
        qvutil::logError(std::string("RankSprite: no frame ") + PLAYER_RANK_IDENTIFIERS[rank]);
        return false;
    }
    const std::string starFrame = Utility::getStarSpriteNameForRank(rank);
    const float width = getContentSize().width;
    // The bound is inclusive, so a star count of 0 still draws one. Both coordinates scale with
    // the width: on an insignia 314 wide, i = 1 lands at x = (216 + 49.5) * 314 / 628 = 132.75.
    for (int i = 0; i <= stars; ++i) {
        kite::KTSprite* star = kite::KTSprite::createWithSpriteFrameName(starFrame.c_str());
        if (star == nullptr) {
            continue;
        }
        star->setPosition(kite::KTPoint((kFirstStarX + kStarSpacing * static_cast<float>(i)) * width / kDesignWidth,
                                        kStarY * width / kDesignWidth));
        addChild(star);
    }
    return true;
}

} // namespace ashvale
