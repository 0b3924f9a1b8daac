/*
 * Serves a module's billing requests from the shared LocalStore and reports the outcomes through
 * BillingManager's fire functions. initWithModuleIdentifier() turns backend data into mappings and
 * items, and setup() then starts observing transactions and requests the products. Purchases go to
 * the store, whose answer arrives in paymentQueueUpdatedTransactions(); a bought or restored
 * transaction stays open until consumePurchase() finishes it. The game's item identifiers are
 * mapped to store identifiers on the way in and back on the way out.
 */
#include "framework/services/billing/platform/BillingBackendAppStore.h"

#include "engine/base/KTLog.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/platform/AppController.h"
#include "framework/services/billing/platform/BillingManager.h"
#include "framework/services/billing/platform/ProductRequest.h"

#include <algorithm>

namespace qvplatform {

namespace {

const char* const kMapPrefix = "billingmanager.map.items";
const char* const kConsumablePrefix = "billingmanager.consumable.item";
const char* const kManagedPrefix = "billingmanager.managed.item";

std::string valueOf(const qvinternal::PlatformBackend::BackendData& data, const std::string& key,
                    const std::string& fallback)
{
    // The fallback is used only for a missing key; an entry that is present but empty is returned
    // as it is.
    auto found = data.find(key);
    return found != data.end() ? found->second : fallback;
}

}  // namespace

BillingBackendAppStore::~BillingBackendAppStore()
{
    // The store's observer captures this object, so it must be removed before the object is gone;
    // after dispose() there is nothing left to remove.
    if (mObserving) {
        LocalStore::sharedStore()->removeTransactionObserver(this);
    }
}

void BillingBackendAppStore::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new BillingBackendAppStore(); });
}

bool BillingBackendAppStore::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                      const BackendData& backendData)
{
    mModuleIdentifier = moduleIdentifier;
    mEnableDebugLogs = valueOf(backendData, "appstore.debug.logs", "false") == "true";
    mProductRequestActive = false;
    mHasPendingItemInformationRequest = false;
    const std::string mapPrefix = kMapPrefix;
    for (const auto& entry : backendData) {
        // The key must have something after the prefix and its separator:
        // "billingmanager.map.items.a" maps "a", while the bare prefix is passed over.
        if (entry.first.compare(0, mapPrefix.size(), mapPrefix) == 0 && entry.first.size() > mapPrefix.size() + 1) {
            mItemMappings[entry.first.substr(mapPrefix.size() + 1)] = entry.second;
        }
    }
    // Items are read after the mappings because their identifiers are mapped here. Counting stops
    // at the first missing number, so with items 0, 1 and 3 configured, item 3 is not read. Two
    // items with one store identifier become a single entry in the set.
    for (const char* prefix : {kConsumablePrefix, kManagedPrefix}) {
        for (int n = 0;; ++n) {
            auto found = backendData.find(std::string(prefix) + "." + std::to_string(n));
            if (found == backendData.end()) {
                break;
            }
            mItems.insert(getStoreItemIdentifier(found->second));
        }
    }
    // An empty item list is logged but does not fail the initialisation.
    if (mItems.empty()) {
        printNativeLog(4, ("BillingBackendAppStore(" + mModuleIdentifier + "): ctor()\n    ERROR initializing the plugin" +
                           "\n    No items configured, use " + kManagedPrefix + ".<item-number> or " +
                           kConsumablePrefix + ".<item-number> to configure items")
                              .c_str());
    }
    // These settings go to the shared store rather than to this backend, so they also affect other
    // modules that use it.
    LocalStore* store = LocalStore::sharedStore();
    store->setCanMakePayments(valueOf(backendData, "appstore.can.make.payments", "true") == "true");
    store->setScriptedAnswer(valueOf(backendData, "appstore.scripted.answer", ""));
    return true;
}

void BillingBackendAppStore::setup()
{
    // Registering can report at once: the store calls the observer with the unfinished
    // transactions of its journal before addTransactionObserver() returns.
    mObserving = true;
    LocalStore::sharedStore()->addTransactionObserver(
        this, [this](std::vector<StoreTransaction>& transactions) { paymentQueueUpdatedTransactions(transactions); });
    if (AppController* controller = AppController::sharedInstance()) {
        controller->removePaymentListener();
        for (const std::string& storeIdentifier : controller->getCachedPayments()) {
            // Cached payments carry only a store identifier, so each is reported as a quantity of
            // 1.
            BillingManager::fireOnRequestPurchaseSuccess(mModuleIdentifier, getGameItemIdentifier(storeIdentifier), 1);
        }
        // Reported once: a later module or a second set-up must not grant them again.
        controller->clearCachedPayments();
    }
    mProductRequest = ProductRequest::createWithModuleIdentifier(mModuleIdentifier, mItems, mEnableDebugLogs, this);
    // Set only after the request is created, so productRequestFinished() must not be called from
    // within the creation; the flag would stay true and later item information requests would go
    // unanswered.
    mProductRequestActive = true;
    if (mEnableDebugLogs) {
        std::string text = "BillingBackendAppStore(" + mModuleIdentifier + "): init()\n    Item Count: " +
                           std::to_string(mItems.size()) + "\n";
        for (const std::string& item : mItems) {
            text += "      Item: " + item + "\n";
        }
        text += "    Item Mappings:\n";
        for (const auto& mapping : mItemMappings) {
            text += "      " + mapping.first + " => " + mapping.second + "\n";
        }
        debugLog(text);
    }
}

void BillingBackendAppStore::dispose()
{
    if (mEnableDebugLogs) {
        debugLog("BillingBackendAppStore(" + mModuleIdentifier + "): dispose()\n");
    }
    LocalStore::sharedStore()->removeTransactionObserver(this);
    mObserving = false;
    mProductRequest.reset();
    mModuleIdentifier.clear();
}

void BillingBackendAppStore::requestInAppPurchaseAvailable()
{
    if (mEnableDebugLogs) {
        debugLog("BillingBackendAppStore(" + mModuleIdentifier + "): requestInAppPurchaseAvailable()\n");
    }
    BillingManager::fireOnInAppPurchaseSupported(mModuleIdentifier, LocalStore::sharedStore()->canMakePayments());
}

void BillingBackendAppStore::requestItemInformation()
{
    if (mEnableDebugLogs) {
        debugLog("BillingBackendAppStore(" + mModuleIdentifier + "): requestItemInformation()\n");
    }
    if (!mProductRequestActive) {
        BillingManager::fireOnReceivedItemInformation(mModuleIdentifier);
    } else {
        // One flag holds all requests made while the product request runs, so several of them get
        // a single answer from productRequestFinished().
        mHasPendingItemInformationRequest = true;
    }
}

void BillingBackendAppStore::requestRestoreTransactions()
{
    if (mEnableDebugLogs) {
        debugLog("BillingBackendAppStore(" + mModuleIdentifier + "): requestRestoreTransactions()\n");
    }
    // Restored items arrive through the transaction observer; with nothing to restore the store
    // reports nothing and no callback follows.
    LocalStore::sharedStore()->restoreCompletedTransactions();
}

void BillingBackendAppStore::requestPurchase(const std::string& itemIdentifier)
{
    const std::string storeIdentifier = getStoreItemIdentifier(itemIdentifier);
    if (mEnableDebugLogs) {
        debugLog("BillingBackendAppStore(" + mModuleIdentifier + "): requestPurchase()\n    Item Identifier: " +
                 storeIdentifier + "\n");
    }
    const StoreProduct* product = mProductRequest ? mProductRequest->getProduct(storeIdentifier) : nullptr;
    // A product the request does not know, or no request at all, ends as error 3,
    // BILLING_ERROR_ITEM_UNAVAILABLE, and the store is not asked.
    if (product == nullptr) {
        BillingManager::fireOnRequestPurchaseFailure(mModuleIdentifier, getGameItemIdentifier(storeIdentifier), 3);
        return;
    }
    const qvutil::Locale locale = qvutil::Locale::parse(FrameworkWrapper_getCurrentLocale(), qvutil::Locale::ENGLISH);
    LocalStore::sharedStore()->addPayment(*product, 1,
                                          ProductRequest::formatPrice(product->price, product->currency, locale));
}

void BillingBackendAppStore::consumePurchase(const std::string& itemIdentifier)
{
    const std::string storeIdentifier = getStoreItemIdentifier(itemIdentifier);
    if (mEnableDebugLogs) {
        debugLog("BillingBackendAppStore(" + mModuleIdentifier + "): consumePurchase()\n    Item Identifier: " +
                 storeIdentifier + "\n");
    }
    // Takes the oldest open transaction of the product, one for each call: after two purchases of
    // a pack, with transactions 7 and 8, the first call finishes 7 and the second 8. Without a
    // match nothing happens.
    auto found = std::find_if(mConsumableTransactions.begin(), mConsumableTransactions.end(),
                              [&](const StoreTransaction& transaction) {
                                  return transaction.productIdentifier == storeIdentifier;
                              });
    if (found != mConsumableTransactions.end()) {
        // Copied first, since erasing invalidates the iterator.
        const std::string transactionIdentifier = found->transactionIdentifier;
        mConsumableTransactions.erase(found);
        LocalStore::sharedStore()->finishTransaction(transactionIdentifier);
    }
}

std::string BillingBackendAppStore::getStoreItemIdentifier(const std::string& gameItemIdentifier) const
{
    auto found = mItemMappings.find(gameItemIdentifier);
    return found != mItemMappings.end() ? found->second : gameItemIdentifier;
}

std::string BillingBackendAppStore::getGameItemIdentifier(const std::string& storeIdentifier) const
{
    // Searches by value; if several game items map to one store identifier, the first in key order
    // is returned, whichever was bought.
    for (const auto& mapping : mItemMappings) {
        if (mapping.second == storeIdentifier) {
            return mapping.first;
        }
    }
    return storeIdentifier;
}

void BillingBackendAppStore::productRequestFinished()
{
    mProductRequestActive = false;
    if (mHasPendingItemInformationRequest) {
        mHasPendingItemInformationRequest = false;
        BillingManager::fireOnReceivedItemInformation(mModuleIdentifier);
    }
}

// Turns a store error code into a BillingError value, so a scripted answer "fail:4" reaches the
// game as 2, BILLING_ERROR_PAYMENT_NOT_ALLOWED. Codes outside 1 to 5 count as
// BILLING_ERROR_UNKNOWN.
int BillingBackendAppStore::mapErrorCodes(int code)
{
    switch (code) {
    case 1:
        return 4;
    case 2:
        return 0;
    case 3:
        return 7;
    case 4:
        return 2;
    case 5:
        return 3;
    default:
        return 7;
    }
}

void BillingBackendAppStore::paymentQueueUpdatedTransactions(const std::vector<StoreTransaction>& transactions)
{
    std::string text = "BillingBackendAppStore(" + mModuleIdentifier + "): paymentQueue:updatedTransactions()\n";
    for (const StoreTransaction& transaction : transactions) {
        const std::string item = getGameItemIdentifier(transaction.productIdentifier);
        switch (transaction.state) {
        case 0:
            text += "    State SKPaymentTransactionStatePurchasing\n";
            break;
        case 1:
        case 3:
            text += transaction.state == 1 ? "    State SKPaymentTransactionStatePurchased\n"
                                           : "    State SKPaymentTransactionStateRestored\n";
            text += "    Item: " + transaction.productIdentifier + "\n";
            if (transaction.state == 1) {
                BillingManager::fireOnRequestPurchaseSuccess(mModuleIdentifier, item, transaction.quantity);
            } else {
                BillingManager::fireOnTransactionRestored(mModuleIdentifier, item, transaction.quantity);
            }
            // Kept open until consumePurchase(), non-consumables and restored items included, so
            // the list holds more than its name says. While it is unfinished, the store's journal
            // reports it again at the next registration.
            mConsumableTransactions.push_back(transaction);
            break;
        case 2:
            text += "    State SKPaymentTransactionStateFailed\n    Item: " + transaction.productIdentifier +
                    "\n    Transation Error Code: " + std::to_string(transaction.errorCode) +
                    "\n    Error Description: " +
                    (transaction.errorCode == LocalStore::kErrorPaymentCancelled ? "Payment cancelled"
                                                                                 : "Payment failed") +
                    "\n";
            BillingManager::fireOnRequestPurchaseFailure(mModuleIdentifier, item, mapErrorCodes(transaction.errorCode));
            // Failures are closed at once; they are not in the store's journal, so the store finds
            // nothing to do for them.
            LocalStore::sharedStore()->finishTransaction(transaction.transactionIdentifier);
            break;
        default:
            break;
        }
    }
    if (mEnableDebugLogs) {
        debugLog(text);
    }
}

void BillingBackendAppStore::debugLog(const std::string& text) const
{
    // The store answers on the main thread here.
    kite::KTLog("%s    Thread: UI Thread", text.c_str());
}

}  // namespace qvplatform
