#pragma once

#include "framework/core/Locale.h"
#include "framework/services/billing/platform/LocalStore.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace qvplatform {

class BillingBackendAppStore;

// The one product request of a store backend: keeps the products the store returned and reports
// each with its price formatted for the player's locale.
class ProductRequest {
public:
    // A new request, already started; the backend owns it, so a request of a backend gone is
    // never answered.
    static std::shared_ptr<ProductRequest> createWithModuleIdentifier(const std::string& moduleIdentifier,
                                                                      const std::set<std::string>& itemIdentifiers,
                                                                      bool enableDebugLogs,
                                                                      BillingBackendAppStore* delegate);

    // The product the store returned, or null.
    const StoreProduct* getProduct(const std::string& storeIdentifier) const;

    // "1.99" in "USD" becomes "$1.99" in English, "1,99 $" in German; unknown currencies keep their code.
    static std::string formatPrice(const std::string& price, const std::string& currency,
                                   const qvutil::Locale& locale);

private:
    void didReceiveResponse(bool succeeded, const std::vector<StoreProduct>& products,
                            const std::vector<std::string>& invalidIdentifiers);

    std::string mModuleIdentifier;
    bool mEnableDebugLogs = false;
    std::map<std::string, StoreProduct> mItems;
    BillingBackendAppStore* mRequestDelegate = nullptr;
};

}  // namespace qvplatform
