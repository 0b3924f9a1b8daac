#pragma once

#include "framework/services/billing/BillingBackend.h"
#include "framework/services/billing/platform/LocalStore.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qvplatform {

class ProductRequest;

// The billing backend of type "appstore": sells the module's items through the local store, which
// takes no payment. Game item identifiers map to store product identifiers by the module's
// "billingmanager.map.items" entries. Besides the debug switch, the backend data may hold
// "appstore.can.make.payments" (default "true") and "appstore.scripted.answer" (see LocalStore).
class BillingBackendAppStore : public qvinternal::BillingBackend {
public:
    ~BillingBackendAppStore() override;

    static constexpr const char* kClassName = "BillingBackendAppStore";

    // Makes the class known to the service dispatchers.
    static void registerBackendClass();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override;
    void dispose() override;

    void requestInAppPurchaseAvailable() override;
    void requestItemInformation() override;
    void requestRestoreTransactions() override;
    void requestPurchase(const std::string& itemIdentifier) override;
    void consumePurchase(const std::string& itemIdentifier) override;

    std::string getStoreItemIdentifier(const std::string& gameItemIdentifier) const;
    std::string getGameItemIdentifier(const std::string& storeIdentifier) const;
    void productRequestFinished();
    static int mapErrorCodes(int code);

private:
    void paymentQueueUpdatedTransactions(const std::vector<StoreTransaction>& transactions);
    void debugLog(const std::string& text) const;

    std::string mModuleIdentifier;
    bool mEnableDebugLogs = false;
    std::set<std::string> mItems;
    std::map<std::string, std::string> mItemMappings;
    // Unfinished purchases in the order reported, each under its own transaction, so that two of one
    // product are both finished.
    std::vector<StoreTransaction> mConsumableTransactions;
    std::shared_ptr<ProductRequest> mProductRequest;
    bool mProductRequestActive = false;
    bool mHasPendingItemInformationRequest = false;
    bool mObserving = false;
};

}  // namespace qvplatform
