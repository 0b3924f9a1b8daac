#include "game/shop/AdBannerManager.h"
#include "game/profile/FrameworkConstants.h"

#include "framework/services/ad/AdManager.h"
#include "game/core/IBannerArea.h"
#include "game/profile/PlayerProfile.h"
#include "game/shop/PurchaseDelegate.h"

namespace ashvale {

kite::KTSize AdBannerManager::bannerSize_ = kite::KTSize(0.0f, 0.0f);

namespace {

bool hasAds()
{
    return PlayerProfile::sharedInstance()->hasAds();
}

qvutil::AdManager* ads()
{
    return qvutil::AdManager::sharedInstance();
}

// The lower layers measure the banner through the core's banner area; the manager is still made
// on first use.
class ManagerBannerArea : public IBannerArea {
public:
    ManagerBannerArea() { IBannerArea::set(this); }
    ~ManagerBannerArea() override { IBannerArea::set(nullptr); }
    float getBannerHeight() override { return AdBannerManager::sharedInstance()->getBannerSize().height; }
    bool isBannerVisible() override { return AdBannerManager::sharedInstance()->isBannerVisible(); }
};

ManagerBannerArea bannerArea;

} // namespace

void AdBannerManager::init()
{
    ads()->addDelegate(this, "");
}

void AdBannerManager::requestAds(bool show)
{
    if (!hasAds()) {
        return;
    }
    ads()->requestAd("");
    if (show) {
        showBanner();
    } else {
        hideBanner();
    }
}

void AdBannerManager::showBanner()
{
    if (hasAds()) {
        ads()->setAdVisibility(true, "");
    }
}

void AdBannerManager::hideBanner()
{
    ads()->setAdVisibility(false, "");
}

kite::KTSize AdBannerManager::getBannerSize()
{
    if (!hasAds()) {
        return kite::KTSize(0.0f, 0.0f);
    }
    if (bannerSize_.equals(kite::KTSize(0.0f, 0.0f))) {
        bannerSize_ = ads()->getAdDimension("");
    }
    return bannerSize_;
}

bool AdBannerManager::isBannerVisible()
{
    return ads()->getAdVisibility("");
}

void AdBannerManager::onAdReceived(const std::string& /*moduleIdentifier*/) {}

void AdBannerManager::onAdFailed(const std::string& /*moduleIdentifier*/, qvutil::AdError /*error*/) {}

void AdBannerManager::onPresentAd(const std::string& /*moduleIdentifier*/) {}

void AdBannerManager::onAdDismissed(const std::string& /*moduleIdentifier*/) {}

void AdBannerManager::onLeaveApplication(const std::string& /*moduleIdentifier*/) {}

void AdBannerManager::onRemoveAdButtonPressed(const std::string& /*moduleIdentifier*/)
{
    ads()->startRemoveAdButtonAnimation("");
    // Through the purchase delegate, so that the purchase is marked pending and no pause screen
    // follows the store's sheet.
    PurchaseDelegate::sharedInstance()->requestPurchase(qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS);
}

} // namespace ashvale
