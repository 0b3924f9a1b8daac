#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/billing/BillingConnector.h"
#include "framework/services/billing/BillingDelegate.h"

namespace qvutil {

// The in-app purchase service.
class BillingManager
    : public qvinternal::AbstractManager<BillingManager, qvinternal::BillingConnector, BillingDelegate> {
public:
    BillingManager();

    qvinternal::BillingConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;
    // Without a connector for the module the answer is still given: purchases are not available.
    virtual void requestInAppPurchaseAvailable(const std::string& moduleIdentifier);
    virtual void requestRestoreTransactions(const std::string& moduleIdentifier);
    virtual void requestPurchase(const std::string& itemIdentifier, const std::string& moduleIdentifier);

    bool isItemEnabled(const std::string& itemIdentifier, const std::string& moduleIdentifier);
    bool isItemConsumable(const std::string& itemIdentifier, const std::string& moduleIdentifier);
    bool isInAppPurchaseAvailable() const { return inAppPurchaseAvailable; }

private:
    bool inAppPurchaseAvailable = false;
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the in-app purchase service, with their backend data.
void readBillingManagerConfiguration(qvutil::BillingManager* manager);

}  // namespace qvinternal
