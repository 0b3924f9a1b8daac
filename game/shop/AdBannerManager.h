#ifndef ASHVALE_SHOP_ADBANNERMANAGER_H
#define ASHVALE_SHOP_ADBANNERMANAGER_H

#include <string>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"
#include "framework/services/ad/AdDelegate.h"

namespace ashvale {

// The game's one contact with the banner ad service: while the profile shows ads it loads, shows
// and measures the banner; once the player bought their removal the banner stays away and takes
// no room. A press of the banner's remove-ad button starts the remove-ads purchase.
class AdBannerManager : public kite::KTObject,
                        public qvutil::AdDelegate,
                        public qvutil::KTSingleton<AdBannerManager, true> {
public:
    // Registers as the ad service's global delegate.
    void init();

    // Loads a banner and shows or hides it; nothing at all without ads.
    void requestAds(bool show);
    void showBanner();
    // Hides whatever the profile says.
    void hideBanner();
    // The size the banner takes in the layout: zero without ads; otherwise asked of the ad service
    // until it first answers a size, which is then kept.
    kite::KTSize getBannerSize();
    bool isBannerVisible();

    void onAdReceived(const std::string& moduleIdentifier) override;
    void onAdFailed(const std::string& moduleIdentifier, qvutil::AdError error) override;
    void onPresentAd(const std::string& moduleIdentifier) override;
    void onAdDismissed(const std::string& moduleIdentifier) override;
    void onLeaveApplication(const std::string& moduleIdentifier) override;
    void onRemoveAdButtonPressed(const std::string& moduleIdentifier) override;

private:
    static kite::KTSize bannerSize_;
};

} // namespace ashvale

#endif
