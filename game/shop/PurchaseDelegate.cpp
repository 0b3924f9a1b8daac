/*
 * Carries a purchase from the request to its answer. A request is noted as pending and passed to
 * the billing service; the service later calls back with success, restoration or failure. Success
 * and restoration grant the item, and every one of these answers drops one pending entry and then
 * sends the same finished event. Granting changes and saves the profile before the rest of the
 * game hears of it.
 */
#include "game/shop/PurchaseDelegate.h"
#include "game/profile/FrameworkConstants.h"

#include <algorithm>

#include "framework/services/ad/AdManager.h"
#include "framework/services/billing/BillingManager.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/units/Player.h"
#include "game/profile/PlayerProfile.h"
#include "game/shop/AdBannerManager.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {

void PurchaseDelegate::init() {}

// Looks for an exact match among the packs. The 0 for anything else is what lets grant tell a gold
// pack from other items.
int PurchaseDelegate::getGoldForItem(const std::string& itemIdentifier)
{
    static const struct {
        std::string identifier;
        int gold;
    } kGoldPacks[] = {
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_01, 25000},  {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_02, 60000},  {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_03, 125000},
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_04, 325000}, {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_05, 700000},
    };
    for (const auto& pack : kGoldPacks) {
        if (itemIdentifier == pack.identifier) {
            return pack.gold;
        }
    }
    return 0;
}

void PurchaseDelegate::requestPurchase(const std::string& itemIdentifier)
{
    // Noted before the service is asked, so that an answer arriving during the call already finds
    // its entry. Asking twice for one item leaves two entries.
    pendingPurchases.push_back(itemIdentifier);
    PauseOverlay::setIgnoreFlag(true);
    qvutil::BillingManager::sharedInstance()->requestPurchase(itemIdentifier, "");
}

bool PurchaseDelegate::isPurchasePending(const std::string& itemIdentifier) const
{
    return std::find(pendingPurchases.begin(), pendingPurchases.end(), itemIdentifier) != pendingPurchases.end();
}

void PurchaseDelegate::onInAppPurchaseAvailable(const std::string& /*moduleIdentifier*/, bool available)
{
    purchaseAvailable = available;
    // Item information is requested whether or not purchases are available.
    qvutil::BillingManager::sharedInstance()->requestItemInformation("");
}

void PurchaseDelegate::onPurchaseSuccess(const std::string& /*moduleIdentifier*/, const std::string& itemIdentifier)
{
    Utility::decrementControllerBlockCount();
    // Grant, then clear, then announce: a listener to the finished event finds the profile updated
    // and this entry gone. An unknown item grants nothing but is still cleared and announced.
    grant(itemIdentifier);
    removePending(itemIdentifier);
    sendGameEvent(kGameEventPurchaseFinished);
}

void PurchaseDelegate::onPurchaseRestored(const std::string& moduleIdentifier, const std::string& itemIdentifier)
{
    // A restored item may have no pending entry, which removePending tolerates.
    onPurchaseSuccess(moduleIdentifier, itemIdentifier);
}

void PurchaseDelegate::onRestoreTransactionsFinished(const std::string& /*moduleIdentifier*/) {}

void PurchaseDelegate::onPurchaseFailure(const std::string& /*moduleIdentifier*/, const std::string& itemIdentifier,
                                         qvutil::BillingError /*error*/)
{
    Utility::decrementControllerBlockCount();
    removePending(itemIdentifier);
    // Done for any failed item, gold packs included. True marks the failed case here; grant passes
    // false once the ads are removed.
    qvutil::AdManager::sharedInstance()->stopRemoveAdButtonAnimation(true, "");
    sendGameEvent(kGameEventPurchaseFinished);
}

void PurchaseDelegate::onReceivedProductInformation(const std::string& /*moduleIdentifier*/)
{
    sendGameEvent(kGameEventProductInformationReceived);
}

void PurchaseDelegate::grant(const std::string& itemIdentifier)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    const int gold = getGoldForItem(itemIdentifier);
    if (gold > 0) {
        profile->addGold(gold);
        const int total = profile->getGold();
        profile->save();
        // During the tutorial the gold is still added and saved; only the message is held back. It
        // carries the new balance, not the pack's size: 5000 gold plus a pack of 60000 sends
        // 65000.
        if (Utility::getApplicationContext()->getInt("game.tutorial") == 0) {
            GameEventDispatcher::sharedInstance()->sendMessage(
                PlayerMessage(kGameEventGoldChanged, total, total, Utility::getProfilePlayer()));
        }
    } else if (itemIdentifier == qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS) {
        // Cleared before the banner is hidden, because showBanner and getBannerSize ask the
        // profile: from here on the first does nothing and the second returns zero.
        profile->setHasAds(false);
        profile->save();
        qvutil::AdManager::sharedInstance()->stopRemoveAdButtonAnimation(false, "");
        AdBannerManager::sharedInstance()->hideBanner();
        // Stays null until an updater is installed, so the removal of ads must work without one.
        if (dialogPoolUpdater != nullptr) {
            dialogPoolUpdater();
        }
    }
}

void PurchaseDelegate::removePending(const std::string& itemIdentifier)
{
    // Only the first match goes: with A, B, A pending, an answer for A leaves B, A, and A still
    // counts as pending. Erasing at end() would be undefined, hence the check.
    auto found = std::find(pendingPurchases.begin(), pendingPurchases.end(), itemIdentifier);
    if (found != pendingPurchases.end()) {
        pendingPurchases.erase(found);
    }
}

} // namespace ashvale
