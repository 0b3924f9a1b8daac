#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/FrameworkConstants.h"

#include "framework/core/Convert.h"
#include "framework/core/Language.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {

namespace {

const char* const kDailyRewardModule = "UnityAdsDailyRewardInterstitial";
const char* const kRewardedModule = "UnityAdsRewardedInterstitial";

} // namespace

void LibraryDelegate::init() {}

void LibraryDelegate::updateDialogPool()
{
    qvutil::DialogManager::purgeInstance();
    qvutil::DialogManager* dialogs = qvutil::DialogManager::sharedInstance();
    dialogs->setBackendData("InfoDialog.info.custom.text", qvutil::Language::getString("T_INFO_FONT_BEBAS") + "\n\n" +
                                                               qvutil::Language::getString("T_INFO_FONT_MERRIWEATHER"));
    for (const auto& [key, minutes] : PlayerProfile::sharedInstance()->getRateMeTimeout()) {
        dialogs->setBackendData(key, qvutil::toString(static_cast<float>(minutes) * 60.0f));
    }
    dialogs->init();
    dialogs->addDelegate(this, "");
}

void LibraryDelegate::onDialogButtonClicked(const std::string& moduleIdentifier, int button)
{
    if (moduleIdentifier == "RemoveAds" && button == 1) {
        PurchaseDelegate::sharedInstance()->requestPurchase(qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS);
    }
}

bool LibraryDelegate::isAdColonyDailyRewardInterstitialReady()
{
    return qvutil::InterstitialManager::sharedInstance()->isInterstitialReady(kDailyRewardModule);
}

void LibraryDelegate::requestAdColonyDailyRewardInterstitial()
{
    qvutil::InterstitialManager::sharedInstance()->requestInterstitial(kDailyRewardModule);
}

void LibraryDelegate::showAdColonyDailyRewardInterstitial()
{
    // The video's pause must not bring up the pause overlay.
    PauseOverlay::setIgnoreFlag(true);
    qvutil::InterstitialManager::sharedInstance()->showInterstitial(kDailyRewardModule);
}

void LibraryDelegate::showRewardedInterstitial()
{
    PauseOverlay::setIgnoreFlag(true);
    qvutil::InterstitialManager::sharedInstance()->showInterstitial(kRewardedModule);
}

} // namespace ashvale
