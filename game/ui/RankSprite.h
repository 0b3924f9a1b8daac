#ifndef ASHVALE_UI_RANKSPRITE_H
#define ASHVALE_UI_RANKSPRITE_H

#include "engine/render/KTSprite.h"

namespace ashvale {

// The insignia of the player's rank with one to five stars on it, from the profile's experience.
class RankSprite : public kite::KTSprite {
public:
    // The star row is laid out for an insignia this wide and scales with the real width.
    static constexpr float kDesignWidth = 628.0f;
    static constexpr float kFirstStarX = 216.0f;
    static constexpr float kStarSpacing = 49.5f;
    static constexpr float kStarY = 101.0f;

    // Null when the rank's frame is missing.
    static RankSprite* createWithProfileData();

    bool initWithProfileData();
};

} // namespace ashvale

#endif
