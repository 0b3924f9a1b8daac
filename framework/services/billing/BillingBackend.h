#pragma once

#include "framework/core/PlatformBackend.h"

#include <string>

namespace qvinternal {

// A platform backend of the in-app purchase service. Its operations run as main-queue tasks; it
// answers through the fire operations of qvplatform::BillingManager, from any thread.
class BillingBackend : public PlatformBackend {
public:
    virtual void requestInAppPurchaseAvailable() = 0;
    virtual void requestItemInformation() = 0;
    virtual void requestRestoreTransactions() = 0;
    virtual void requestPurchase(const std::string& itemIdentifier) = 0;
    virtual void consumePurchase(const std::string& itemIdentifier) = 0;
};

}  // namespace qvinternal
