#pragma once

#include "framework/services/billing/BillingConnector.h"

namespace qvinternal {

// The billing connector whose module runs a platform backend of the given class.
class BillingConnectorObjC : public BillingConnector {
public:
    BillingConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                         const std::string& platformClass);

    void requestInAppPurchaseAvailable() override;
    void requestItemInformation() override;
    void requestRestoreTransactions() override;
    void requestPurchase(const std::string& itemIdentifier) override;
    void consumePurchase(const std::string& itemIdentifier) override;
};

}  // namespace qvinternal
