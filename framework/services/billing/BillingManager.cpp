#include "framework/services/billing/BillingManager.h"

#include "framework/core/Convert.h"
#include "framework/services/billing/BillingBackendDummy.h"
#include "framework/services/billing/BillingCallbacks.h"

namespace qvutil {

namespace {
using namespace qvinternal;

// The argument at `index`, or the empty text when the callback carries fewer.
std::string argument(const std::vector<std::string>& arguments, size_t index)
{
    return index < arguments.size() ? arguments[index] : std::string();
}

// A whole decimal number, else 0.
int number(const std::string& text)
{
    int value = 0;
    convert(text, value);
    return value;
}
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
    const std::string itemIdentifier = argument(arguments, 0);
    switch (callbackId) {
    case BILLING_CALLBACK_PURCHASE_SUCCESS:
        if (BillingConnector* connector = getModule(moduleIdentifier, true)) {
            notify(moduleIdentifier, [&](BillingDelegate* d) { d->onPurchaseSuccess(moduleIdentifier, itemIdentifier); });
            connector->consumePurchase(itemIdentifier);
        } else {
            notify(moduleIdentifier, [&](BillingDelegate* d) {
                d->onPurchaseFailure(moduleIdentifier, itemIdentifier, BILLING_ERROR_CLIENT_INVALID);
            });
        }
        break;
    case BILLING_CALLBACK_PURCHASE_FAILURE: {
        const BillingError error = static_cast<BillingError>(number(argument(arguments, 1)));
        notify(moduleIdentifier,
               [&](BillingDelegate* d) { d->onPurchaseFailure(moduleIdentifier, itemIdentifier, error); });
        break;
    }
    case BILLING_CALLBACK_PURCHASE_RESTORED:
        if (BillingConnector* connector = getModule(moduleIdentifier, true)) {
            notify(moduleIdentifier,
                   [&](BillingDelegate* d) { d->onPurchaseRestored(moduleIdentifier, itemIdentifier); });
            connector->consumePurchase(itemIdentifier);
        }
        break;
    case BILLING_CALLBACK_RESTORE_FINISHED:
        if (getModule(moduleIdentifier, true) != nullptr) {
            notify(moduleIdentifier, [&](BillingDelegate* d) { d->onRestoreTransactionsFinished(moduleIdentifier); });
        }
        break;
    case BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE:
        inAppPurchaseAvailable = number(argument(arguments, 0)) != 0;
        notify(moduleIdentifier,
               [&](BillingDelegate* d) { d->onInAppPurchaseAvailable(moduleIdentifier, inAppPurchaseAvailable); });
        break;
    case BILLING_CALLBACK_ITEM_INFORMATION_COMPLETE:
        notify(moduleIdentifier, [&](BillingDelegate* d) { d->onReceivedProductInformation(moduleIdentifier); });
        break;
    case BILLING_CALLBACK_ITEM_INFORMATION:
        if (BillingConnector* connector = getModule(moduleIdentifier, true)) {
            connector->onAddItemInformation(itemIdentifier, argument(arguments, 1), argument(arguments, 2));
        }
        break;
    default:
        break;
    }
    return false;
}

void BillingManager::requestInAppPurchaseAvailable(const std::string& moduleIdentifier)
{
    if (!initialized) {
        return;
    }
    if (BillingConnector* connector = getModule(moduleIdentifier, true)) {
        connector->requestInAppPurchaseAvailable();
        return;
    }
    NativeMessageHandler::fireNativeCallback(receiverId, BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE, moduleIdentifier,
                                             {"0"}, 0, nullptr);
}

void BillingManager::requestItemInformation(const std::string& moduleIdentifier)
{
    if (BillingConnector* connector = getPurchasingModule(moduleIdentifier)) {
        connector->requestItemInformation();
    }
}

void BillingManager::requestRestoreTransactions(const std::string& moduleIdentifier)
{
    if (BillingConnector* connector = getPurchasingModule(moduleIdentifier)) {
        connector->requestRestoreTransactions();
    }
}

void BillingManager::requestPurchase(const std::string& itemIdentifier, const std::string& moduleIdentifier)
{
    if (BillingConnector* connector = getPurchasingModule(moduleIdentifier)) {
        connector->requestPurchase(itemIdentifier);
        return;
    }
    // A caller that waits for the answer (a blocked controller, a pending shop item) must hear one.
    if (initialized) {
        NativeMessageHandler::fireNativeCallback(receiverId, BILLING_CALLBACK_PURCHASE_FAILURE, moduleIdentifier,
                                                 {itemIdentifier, std::to_string(BILLING_ERROR_PAYMENT_NOT_ALLOWED)},
                                                 0, nullptr);
    }
}

bool BillingManager::isItemEnabled(const std::string& itemIdentifier, const std::string& moduleIdentifier)
{
    BillingConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->isItemEnabled(itemIdentifier);
}

bool BillingManager::isItemConsumable(const std::string& itemIdentifier, const std::string& moduleIdentifier)
{
    BillingConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->isItemConsumable(itemIdentifier);
}

std::map<std::string, PurchaseItem> BillingManager::getAvailableItems(const std::string& moduleIdentifier)
{
    BillingConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getAvailableItems() : std::map<std::string, PurchaseItem>();
}

qvinternal::BillingConnector* BillingManager::getPurchasingModule(const std::string& moduleIdentifier)
{
    return inAppPurchaseAvailable ? getInitializedModule(moduleIdentifier) : nullptr;
}

void BillingManager::notify(const std::string& moduleIdentifier, const std::function<void(BillingDelegate*)>& call)
{
    for (BillingDelegate* delegate : getDelegates(moduleIdentifier)) {
        call(delegate);
    }
}

}  // namespace qvutil
