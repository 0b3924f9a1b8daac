#pragma once

#include "framework/services/billing/BillingConnector.h"

namespace qvinternal {

// The no-op backend of the in-app purchase service, run by every module without a working connector.
class BillingBackendDummy : public BillingConnector {
public:
    explicit BillingBackendDummy(const std::string& moduleIdentifier);

    void requestInAppPurchaseAvailable() override;
    void requestItemInformation() override;
    void requestRestoreTransactions() override;
    void requestPurchase(const std::string& itemIdentifier) override;
    void consumePurchase(const std::string& itemIdentifier) override;
};

}  // namespace qvinternal
