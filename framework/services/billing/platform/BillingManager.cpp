/*
 * Connects the bridge functions with the billing backends in both directions. A request comes in
 * as C strings, is copied into std::string and queued for the module's backend; an answer leaves
 * through one of the fire functions as a callback number, the module identifier and a list of text
 * arguments. The order and form of those arguments are the contract with the receiving manager, so
 * a change here needs the same change there.
 */
#include "framework/services/billing/platform/BillingManager.h"

#include "framework/services/billing/BillingCallbacks.h"

namespace {
std::string text(const char* value)
{
    // A null pointer gives the empty text, which fireCreateNativeItemInformation() relies on for
    // title and price.
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}
}  // namespace

namespace qvplatform {

using qvinternal::BillingBackend;

void BillingManager::requestInAppPurchaseAvailable(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](BillingBackend& backend) { backend.requestInAppPurchaseAvailable(); });
}

void BillingManager::requestItemInformation(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](BillingBackend& backend) { backend.requestItemInformation(); });
}

void BillingManager::requestRestoreTransactions(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](BillingBackend& backend) { backend.requestRestoreTransactions(); });
}

void BillingManager::requestPurchase(const std::string& moduleIdentifier, const std::string& itemIdentifier)
{
    // The item is captured by value because the queued call must not depend on the caller's
    // string, which in BillingManager_requestPurchase() is a temporary.
    queue(moduleIdentifier, [itemIdentifier](BillingBackend& backend) { backend.requestPurchase(itemIdentifier); });
}

void BillingManager::consumePurchase(const std::string& moduleIdentifier, const std::string& itemIdentifier)
{
    queue(moduleIdentifier, [itemIdentifier](BillingBackend& backend) { backend.consumePurchase(itemIdentifier); });
}

void BillingManager::fireOnRequestPurchaseSuccess(const std::string& moduleIdentifier,
                                                  const std::string& itemIdentifier, int quantity)
{
    // Sent as the item, then the quantity in decimal text: one "a" gives {"a", "1"}.
    fire(qvinternal::BILLING_CALLBACK_PURCHASE_SUCCESS, moduleIdentifier, {itemIdentifier, std::to_string(quantity)});
}

void BillingManager::fireOnRequestPurchaseFailure(const std::string& moduleIdentifier,
                                                  const std::string& itemIdentifier, int errorCode)
{
    // The second argument is the error code as text, for example "3" for an unavailable item.
    fire(qvinternal::BILLING_CALLBACK_PURCHASE_FAILURE, moduleIdentifier, {itemIdentifier, std::to_string(errorCode)});
}

void BillingManager::fireOnTransactionRestored(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                                               int quantity)
{
    // Same arguments as a purchase; only the callback number tells the game that this is a
    // restore.
    fire(qvinternal::BILLING_CALLBACK_PURCHASE_RESTORED, moduleIdentifier, {itemIdentifier, std::to_string(quantity)});
}

void BillingManager::fireOnInAppPurchaseSupported(const std::string& moduleIdentifier, bool supported)
{
    // The game side converts the text to a number and takes 0 as not available. It tests for
    // callback number 4, so this constant must have that value.
    fire(qvinternal::BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE, moduleIdentifier, {supported ? "1" : "0"});
}

void BillingManager::fireOnReceivedItemInformation(const std::string& moduleIdentifier)
{
    // Carries no arguments: it only marks the end of the item information.
    fire(qvinternal::BILLING_CALLBACK_ITEM_INFORMATION_COMPLETE, moduleIdentifier, {});
}

void BillingManager::fireCreateNativeItemInformation(const std::string& moduleIdentifier,
                                                     const std::string& itemIdentifier, const char* title,
                                                     const char* price)
{
    fire(qvinternal::BILLING_CALLBACK_ITEM_INFORMATION, moduleIdentifier, {itemIdentifier, text(title), text(price)});
}

}  // namespace qvplatform

void BillingManager_configure(int receiverId)
{
    qvplatform::BillingManager::configure(receiverId);
}

bool BillingManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    // The C strings go on unconverted here, unlike in the functions below, and the result is
    // handed back to the caller.
    return qvplatform::BillingManager::createModuleFromBridge(moduleIdentifier, platformClass);
}

void BillingManager_initModule(const char* moduleIdentifier)
{
    qvplatform::BillingManager::initModule(text(moduleIdentifier));
}

void BillingManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::BillingManager::disposeModule(text(moduleIdentifier));
}

void BillingManager_requestInAppPurchaseAvailable(const char* moduleIdentifier)
{
    qvplatform::BillingManager::requestInAppPurchaseAvailable(text(moduleIdentifier));
}

void BillingManager_requestItemInformation(const char* moduleIdentifier)
{
    qvplatform::BillingManager::requestItemInformation(text(moduleIdentifier));
}

void BillingManager_requestRestoreTransactions(const char* moduleIdentifier)
{
    qvplatform::BillingManager::requestRestoreTransactions(text(moduleIdentifier));
}

void BillingManager_requestPurchase(const char* moduleIdentifier, const char* itemIdentifier)
{
    qvplatform::BillingManager::requestPurchase(text(moduleIdentifier), text(itemIdentifier));
}

void BillingManager_consumePurchase(const char* moduleIdentifier, const char* itemIdentifier)
{
    qvplatform::BillingManager::consumePurchase(text(moduleIdentifier), text(itemIdentifier));
}
