/*
 * Answers the availability question with "0" and ignores the other requests.
 */
#include "framework/services/billing/BillingBackendDummy.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/billing/BillingManager.h"

namespace qvinternal {

BillingBackendDummy::BillingBackendDummy(const std::string& moduleIdentifier)
    : BillingConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void BillingBackendDummy::requestInAppPurchaseAvailable()
{
    // Id 4 is BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE. The reply goes through the message
    // handler under this module's identifier, not straight to a delegate.
    NativeMessageHandler::fireNativeCallback(qvutil::BillingManager::sharedInstance()->getReceiverId(), 4,
                                             moduleIdentifier, {"0"}, 0, nullptr);
}

// No callback is fired here or in the operations below, so a caller must not wait for one.
void BillingBackendDummy::requestItemInformation() {}

void BillingBackendDummy::requestRestoreTransactions() {}

void BillingBackendDummy::requestPurchase(const std::string& /*itemIdentifier*/) {}

void BillingBackendDummy::consumePurchase(const std::string& /*itemIdentifier*/) {}

}  // namespace qvinternal
