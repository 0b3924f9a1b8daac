#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/billing/BillingConnector.h"
#include "framework/services/billing/BillingDelegate.h"
#include "framework/services/billing/PurchaseItem.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvutil {

// The in-app purchase service. Item information, restore and purchase requests go through only
// once the module said that purchases are available.
class BillingManager
    : public qvinternal::AbstractManager<BillingManager, qvinternal::BillingConnector, BillingDelegate> {
public:
    BillingManager();

    qvinternal::BillingConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    // Decodes the billing callbacks 0 to 6; never keeps the data.
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;
    // Without a connector for the module the answer is still given: purchases are not available.
    virtual void requestInAppPurchaseAvailable(const std::string& moduleIdentifier);
    virtual void requestRestoreTransactions(const std::string& moduleIdentifier);
    // A purchase that cannot be passed on is answered in a later frame with failure 2.
    virtual void requestPurchase(const std::string& itemIdentifier, const std::string& moduleIdentifier);

    void requestItemInformation(const std::string& moduleIdentifier);
    bool isItemEnabled(const std::string& itemIdentifier, const std::string& moduleIdentifier);
    bool isItemConsumable(const std::string& itemIdentifier, const std::string& moduleIdentifier);
    std::map<std::string, PurchaseItem> getAvailableItems(const std::string& moduleIdentifier);
    bool isInAppPurchaseAvailable() const { return inAppPurchaseAvailable; }

private:
    // The connector for item information, restore and purchase requests: none before init or
    // while purchases are unavailable.
    qvinternal::BillingConnector* getPurchasingModule(const std::string& moduleIdentifier);
    void notify(const std::string& moduleIdentifier, const std::function<void(BillingDelegate*)>& call);

    // The last availability answer.
    bool inAppPurchaseAvailable = false;
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the in-app purchase service, with their backend data.
void readBillingManagerConfiguration(qvutil::BillingManager* manager);

}  // namespace qvinternal
