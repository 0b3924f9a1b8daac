/*
 * Runs the game side of in-app purchases: requests look up the module's connector and go to it,
 * and the availability answer comes back through onNativeCallback(), which records it and tells
 * the module's delegates. Construction reads the module configuration. Without an initialised
 * module a restore or purchase request is dropped without an answer, while the availability
 * question is still answered with a no once the manager is initialised.
 */
#include "framework/services/billing/BillingManager.h"

#include "framework/services/billing/BillingBackendDummy.h"

#include "framework/core/Convert.h"

namespace qvutil {

namespace {
const int kCallbackInAppPurchaseAvailable = 4;
}  // namespace

BillingManager::BillingManager() : AbstractManager("BillingManager")
{
    qvinternal::readBillingManagerConfiguration(this);
}

qvinternal::BillingConnector* BillingManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::BillingBackendDummy(moduleIdentifier);
}

bool BillingManager::onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                                      const std::vector<std::string>& arguments, unsigned long /*dataLength*/,
                                      char* /*data*/)
{
    if (callbackId == kCallbackInAppPurchaseAvailable) {
        // Stays 0, and so not available, when the answer carries no argument; the platform half
        // sends "1" or "0".
        int value = 0;
        if (!arguments.empty()) {
            convert(arguments[0], value);
        }
        // One flag serves all modules, so isInAppPurchaseAvailable() gives the latest answer,
        // whichever module it was for.
        inAppPurchaseAvailable = value != 0;
        for (BillingDelegate* delegate : getDelegates(moduleIdentifier)) {
            delegate->onInAppPurchaseAvailable(moduleIdentifier, inAppPurchaseAvailable);
        }
    }
    return false;
}

void BillingManager::requestInAppPurchaseAvailable(const std::string& moduleIdentifier)
{
    if (!initialized) {
        return;
    }
    if (qvinternal::BillingConnector* connector = getModule(moduleIdentifier, true)) {
        connector->requestInAppPurchaseAvailable();
        return;
    }
    // Sent as a native callback with the argument "0", in the form onNativeCallback() reads, so
    // the no is handled like a backend's answer.
    qvinternal::NativeMessageHandler::fireNativeCallback(receiverId, kCallbackInAppPurchaseAvailable, moduleIdentifier,
                                                         {"0"}, 0, nullptr);
}

void BillingManager::requestRestoreTransactions(const std::string& moduleIdentifier)
{
    if (qvinternal::BillingConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->requestRestoreTransactions();
    }
}

// The item comes first here, whereas the platform functions take the module first; both are
// strings, so the compiler accepts a swap.
void BillingManager::requestPurchase(const std::string& itemIdentifier, const std::string& moduleIdentifier)
{
    if (qvinternal::BillingConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->requestPurchase(itemIdentifier);
    }
}

bool BillingManager::isItemEnabled(const std::string& itemIdentifier, const std::string& moduleIdentifier)
{
    qvinternal::BillingConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->isItemEnabled(itemIdentifier);
}

bool BillingManager::isItemConsumable(const std::string& itemIdentifier, const std::string& moduleIdentifier)
{
    qvinternal::BillingConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->isItemConsumable(itemIdentifier);
}

}  // namespace qvutil
