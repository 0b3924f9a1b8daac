#pragma once

#include "framework/core/AbstractBackendConnector.h"

#include <map>
#include <string>

namespace qvutil {
class BillingManager;
}

namespace qvinternal {

// Base of the connectors of the in-app purchase service: the service operations one module performs.
class BillingConnector : public AbstractBackendConnector<qvutil::BillingManager> {
public:
    BillingConnector(const std::string& moduleIdentifier, const std::string& backendType,
                     const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::BillingManager>(moduleIdentifier, backendType, platformClass, platformData)
    {
    }

    virtual void requestInAppPurchaseAvailable() = 0;
    virtual void requestItemInformation() = 0;
    virtual void requestRestoreTransactions() = 0;
    virtual void requestPurchase(const std::string& itemIdentifier) = 0;
    virtual void consumePurchase(const std::string& itemIdentifier) = 0;

    // Answered from the purchase items read from the module's backend data by create().
    virtual bool isItemEnabled(const std::string& itemIdentifier);
    virtual bool isItemConsumable(const std::string& itemIdentifier);

    // Reads the purchase items, then makes the platform backend.
    bool create() override;

private:
    // Item identifier to whether it is consumable.
    std::map<std::string, bool> items;
};

}  // namespace qvinternal
