/*
 * Carries the game side's billing requests over to the platform half through free functions that
 * take C strings. The constructor gives the base class four such functions for configuring,
 * creating, initialising and disposing modules; each request method then passes its own
 * moduleIdentifier along.
 */
#include "framework/services/billing/BillingConnectorObjC.h"

#include "framework/services/billing/BillingManager.h"
#include "framework/services/billing/platform/BillingManager.h"

namespace qvinternal {

BillingConnectorObjC::BillingConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                                           const std::string& platformClass)
    : BillingConnector(moduleIdentifier, backendType, platformClass,
                       PlatformData::bridge(BillingManager_configure, BillingManager_createModule,
                                            BillingManager_initModule, BillingManager_disposeModule))
{
}

void BillingConnectorObjC::requestInAppPurchaseAvailable()
{
    BillingManager_requestInAppPurchaseAvailable(moduleIdentifier.c_str());
}

void BillingConnectorObjC::requestItemInformation()
{
    BillingManager_requestItemInformation(moduleIdentifier.c_str());
}

void BillingConnectorObjC::requestRestoreTransactions()
{
    BillingManager_requestRestoreTransactions(moduleIdentifier.c_str());
}

void BillingConnectorObjC::requestPurchase(const std::string& itemIdentifier)
{
    // Both pointers come from c_str() and hold only for this call; the platform function copies
    // them into strings before it queues the request.
    BillingManager_requestPurchase(moduleIdentifier.c_str(), itemIdentifier.c_str());
}

void BillingConnectorObjC::consumePurchase(const std::string& itemIdentifier)
{
    BillingManager_consumePurchase(moduleIdentifier.c_str(), itemIdentifier.c_str());
}

}  // namespace qvinternal
