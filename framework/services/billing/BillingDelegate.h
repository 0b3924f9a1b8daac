#pragma once

#include "framework/services/billing/BillingError.h"

#include <string>

namespace qvutil {

// Receives the answers of the in-app purchase service, on the GL thread.
class BillingDelegate {
public:
    virtual ~BillingDelegate() {}

    virtual void onInAppPurchaseAvailable(const std::string& moduleIdentifier, bool available) = 0;
    virtual void onPurchaseSuccess(const std::string& moduleIdentifier, const std::string& itemIdentifier) = 0;
    virtual void onPurchaseRestored(const std::string& moduleIdentifier, const std::string& itemIdentifier) = 0;
    virtual void onRestoreTransactionsFinished(const std::string& moduleIdentifier) = 0;
    virtual void onPurchaseFailure(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                                   BillingError error) = 0;
    virtual void onReceivedProductInformation(const std::string& moduleIdentifier) = 0;
};

}  // namespace qvutil
