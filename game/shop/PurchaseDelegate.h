#ifndef ASHVALE_SHOP_PURCHASEDELEGATE_H
#define ASHVALE_SHOP_PURCHASEDELEGATE_H

#include <string>
#include <vector>

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"
#include "framework/services/billing/BillingDelegate.h"

namespace ashvale {

// The game's side of in-app purchases: the one road by which the shop and the remove-ads offers
// buy, and the billing delegate that turns the store's answers into gold, the removal of ads and
// game events (80 gold changed, 88 item information complete, 93 a purchase answered). Purchases
// started and not yet answered are kept, so that the shop can show them as waiting.
class PurchaseDelegate : public qvutil::BillingDelegate,
                         public qvutil::KTSingleton<PurchaseDelegate, true>,
                         public kite::KTObject {
public:
    // Updates the pool of dialogs the application offers once the ads are removed; the shell's
    // ad delegate installs it (game/scenes/LibraryDelegate.cpp).
    using DialogPoolUpdater = void (*)();
    static void setDialogPoolUpdater(DialogPoolUpdater updater) { dialogPoolUpdater = updater; }

    void init();

    // Marks the item pending, keeps the pause screen away from the store's sheet and asks the
    // billing service; every purchase is answered, refused ones with a failure.
    void requestPurchase(const std::string& itemIdentifier);
    const std::vector<std::string>& getPendingPurchases() const { return pendingPurchases; }
    bool isPurchasePending(const std::string& itemIdentifier) const;
    bool isPurchaseAvailable() const { return purchaseAvailable; }
    // The gold a pack grants; 0 for any other item.
    static int getGoldForItem(const std::string& itemIdentifier);

    void onInAppPurchaseAvailable(const std::string& moduleIdentifier, bool available) override;
    void onPurchaseSuccess(const std::string& moduleIdentifier, const std::string& itemIdentifier) override;
    void onPurchaseRestored(const std::string& moduleIdentifier, const std::string& itemIdentifier) override;
    void onRestoreTransactionsFinished(const std::string& moduleIdentifier) override;
    void onPurchaseFailure(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                           qvutil::BillingError error) override;
    void onReceivedProductInformation(const std::string& moduleIdentifier) override;

private:
    void grant(const std::string& itemIdentifier);
    // Ends the waiting state of one purchase of the item.
    void removePending(const std::string& itemIdentifier);

    static inline DialogPoolUpdater dialogPoolUpdater = nullptr;

    bool purchaseAvailable = false;
    std::vector<std::string> pendingPurchases;
};

} // namespace ashvale

#endif
