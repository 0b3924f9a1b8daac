#pragma once

#include "framework/core/AbstractBackendConnector.h"
#include "framework/services/billing/PurchaseItem.h"

#include <map>
#include <string>

namespace qvutil {
class BillingManager;
}

namespace qvinternal {

// Stems of the backend-data keys that list a module's items: the stem, a point and N = 0, 1, 2, ...
inline constexpr const char* BACKEND_KEY_CONSUMABLE_ITEM = "billingmanager.consumable.item";
inline constexpr const char* BACKEND_KEY_MANAGED_ITEM = "billingmanager.managed.item";

// Base of the connectors of the in-app purchase service: the service operations one module performs.
class BillingConnector : public AbstractBackendConnector<qvutil::BillingManager> {
public:
    BillingConnector(const std::string& moduleIdentifier, const std::string& backendType,
                     const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::BillingManager>(moduleIdentifier, backendType, platformClass, platformData)
    {
    }

    // Reads the purchase items, then makes the platform backend.
    bool create() override;

    virtual void requestInAppPurchaseAvailable() = 0;
    virtual void requestItemInformation() = 0;
    virtual void requestRestoreTransactions() = 0;
    virtual void requestPurchase(const std::string& itemIdentifier) = 0;
    virtual void consumePurchase(const std::string& itemIdentifier) = 0;

    // Answered from the purchase items read by create().
    virtual bool isItemEnabled(const std::string& itemIdentifier);
    virtual bool isItemConsumable(const std::string& itemIdentifier);

    std::map<std::string, qvutil::PurchaseItem> getAvailableItems() const { return items; }
    // The store's information on one item; an item the module does not list is ignored.
    void onAddItemInformation(const std::string& itemIdentifier, const std::string& title, const std::string& price);

protected:
    std::map<std::string, qvutil::PurchaseItem> items;
};

}  // namespace qvinternal
