#ifndef ASHVALE_PROFILE_ADBANNERMANAGER_H
#define ASHVALE_PROFILE_ADBANNERMANAGER_H

namespace ashvale {

// The ad banner as the layout sees it. This build carries no ad module, so no banner is ever
// shown and it takes no room.
class AdBannerManager {
public:
    // Height of the banner in points; 0 without ads.
    static float getBannerSize();
    static bool isBannerVisible();
};

} // namespace ashvale

#endif
