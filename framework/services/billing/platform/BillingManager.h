/*
 * Declares the two directions of the platform half: requests that are queued for a module's
 * backend, and answers the backends fire back to the game. The free functions at the end let the
 * connector reach the request members with C strings alone.
 */
#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/billing/BillingBackend.h"

#include <string>

namespace qvplatform {

// The platform half of the in-app purchase service.
class BillingManager : public ServiceDispatcher<BillingManager, qvinternal::BillingBackend> {
public:
    // Answered by fireOnInAppPurchaseSupported(), also when payments are not possible.
    static void requestInAppPurchaseAvailable(const std::string& moduleIdentifier);
    // Ends with fireOnReceivedItemInformation(); the App Store backend holds that back while its
    // product request is still running.
    static void requestItemInformation(const std::string& moduleIdentifier);
    // Leads to one fireOnTransactionRestored() for each restored purchase, and to nothing when
    // there is none.
    static void requestRestoreTransactions(const std::string& moduleIdentifier);
    // Takes the module first, the reverse of qvutil::BillingManager::requestPurchase().
    static void requestPurchase(const std::string& moduleIdentifier, const std::string& itemIdentifier);
    // Closes one open purchase of the item for each call and fires no answer.
    static void consumePurchase(const std::string& moduleIdentifier, const std::string& itemIdentifier);

    // The backends' answers; any thread.
    static void fireOnRequestPurchaseSuccess(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                                             int quantity);
    // errorCode is a BillingError value, not the store's own code.
    static void fireOnRequestPurchaseFailure(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                                             int errorCode);
    static void fireOnTransactionRestored(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                                          int quantity);
    static void fireOnInAppPurchaseSupported(const std::string& moduleIdentifier, bool supported);
    static void fireOnReceivedItemInformation(const std::string& moduleIdentifier);
    // A null title or price becomes the empty text.
    static void fireCreateNativeItemInformation(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                                                const char* title, const char* price);
};

}  // namespace qvplatform

// The bridge between qvinternal::BillingConnectorObjC and the platform half.
void BillingManager_configure(int receiverId);
bool BillingManager_createModule(const char* moduleIdentifier, const char* platformClass);
void BillingManager_initModule(const char* moduleIdentifier);
void BillingManager_disposeModule(const char* moduleIdentifier);
void BillingManager_requestInAppPurchaseAvailable(const char* moduleIdentifier);
void BillingManager_requestItemInformation(const char* moduleIdentifier);
void BillingManager_requestRestoreTransactions(const char* moduleIdentifier);
void BillingManager_requestPurchase(const char* moduleIdentifier, const char* itemIdentifier);
void BillingManager_consumePurchase(const char* moduleIdentifier, const char* itemIdentifier);
