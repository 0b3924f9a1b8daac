/*
 * Asks the local store for a backend's products, keeps those it returns by store identifier and
 * turns their prices into text for the player's locale. createWithModuleIdentifier starts the
 * request and returns at once; the store's answer arrives later in didReceiveResponse. That fills
 * the map behind getProduct, fires one item event per product and finally tells the backend that
 * the request has finished. Until then getProduct finds nothing.
 */
#include "framework/services/billing/platform/ProductRequest.h"

#include "engine/base/KTLog.h"
#include "framework/core/Language.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/billing/platform/BillingBackendAppStore.h"
#include "framework/services/billing/platform/BillingManager.h"

#include <vector>

namespace qvplatform {

namespace {

// Languages that write the decimal comma and put the currency after the amount.
bool writesCurrencyAfter(const std::string& language)
{
    // Only the language decides, not the country: "es" puts the currency last for every region
    // that speaks it.
    static const std::set<std::string> languages = {"de", "fr", "es", "it", "pt", "nl", "pl", "ru", "cs", "sv",
                                                    "da", "fi", "nb", "tr", "hu", "ro", "uk", "el", "sk"};
    return languages.count(language) > 0;
}

std::string currencySymbol(const std::string& currency)
{
    static const std::map<std::string, std::string> symbols = {
        {"USD", "$"}, {"EUR", "\xe2\x82\xac"}, {"GBP", "\xc2\xa3"}, {"JPY", "\xc2\xa5"}};
    auto found = symbols.find(currency);
    return found != symbols.end() ? found->second : currency;
}

}  // namespace

std::shared_ptr<ProductRequest> ProductRequest::createWithModuleIdentifier(
    const std::string& moduleIdentifier, const std::set<std::string>& itemIdentifiers, bool enableDebugLogs,
    BillingBackendAppStore* delegate)
{
    std::shared_ptr<ProductRequest> request(new ProductRequest());
    request->mModuleIdentifier = moduleIdentifier;
    request->mEnableDebugLogs = enableDebugLogs;
    request->mRequestDelegate = delegate;
    // The callback holds only a weak reference. A strong one would keep the request alive in the
    // store after its backend had dropped it, and the answer would then go through a dangling
    // delegate pointer.
    std::weak_ptr<ProductRequest> weak = request;
    LocalStore::sharedStore()->requestProducts(
        std::vector<std::string>(itemIdentifiers.begin(), itemIdentifiers.end()),
        [weak](bool succeeded, const std::vector<StoreProduct>& products, const std::vector<std::string>& invalid) {
            if (std::shared_ptr<ProductRequest> alive = weak.lock()) {
                alive->didReceiveResponse(succeeded, products, invalid);
            }
        });
    return request;
}

// The pointer leads into the request's own map, so it must not outlive the request. Adding other
// products does not move an entry.
const StoreProduct* ProductRequest::getProduct(const std::string& storeIdentifier) const
{
    auto found = mItems.find(storeIdentifier);
    return found != mItems.end() ? &found->second : nullptr;
}

std::string ProductRequest::formatPrice(const std::string& price, const std::string& currency,
                                        const qvutil::Locale& locale)
{
    // Two decimals, as currencies are shown.
    std::string whole = price.substr(0, price.find('.'));
    std::string fraction = price.find('.') == std::string::npos ? std::string() : price.substr(price.find('.') + 1);
    // Pads, then cuts, without rounding: "1.5" gives "5", "500", "50"; "3" has no point and gives
    // "00"; "1.999" gives "99".
    fraction = (fraction + "00").substr(0, 2);
    const std::string symbol = currencySymbol(currency);
    if (writesCurrencyAfter(locale.getLanguage())) {
        return whole + "," + fraction + " " + symbol;
    }
    return symbol + whole + "." + fraction;
}

void ProductRequest::didReceiveResponse(bool succeeded, const std::vector<StoreProduct>& products,
                                        const std::vector<std::string>& invalidIdentifiers)
{
    BillingBackendAppStore* delegate = mRequestDelegate;
    // The member is cleared first and the local copy used from here on, so the request holds no
    // backend pointer once it is answered.
    mRequestDelegate = nullptr;
    if (succeeded) {
        if (mEnableDebugLogs) {
            kite::KTLog("BillingBackendAppStore(%s): productsRequest:didReceiveResponse()\n    Thread: UI Thread",
                  mModuleIdentifier.c_str());
        }
        const qvutil::Locale locale =
            qvutil::Locale::parse(FrameworkWrapper_getCurrentLocale(), qvutil::Locale::ENGLISH);
        for (const StoreProduct& product : products) {
            // Stored before the event is fired, so getProduct already knows the product when a
            // listener hears of it.
            mItems[product.productIdentifier] = product;
            BillingManager::fireCreateNativeItemInformation(
                mModuleIdentifier, delegate->getGameItemIdentifier(product.productIdentifier),
                qvutil::Language::getString(product.title).c_str(),
                formatPrice(product.price, product.currency, locale).c_str());
        }
        if (!invalidIdentifiers.empty()) {
            std::string text = "BillingBackendAppStore(" + mModuleIdentifier +
                               "): Received invalid product identifiers()\n";
            for (const std::string& identifier : invalidIdentifiers) {
                text += "  Invalid Product Identifier: " + identifier + "\n";
            }
            printNativeLog(3, text.c_str());
        }
    }
    // Reached after a failure too, then with no products stored, so the backend is not left
    // waiting. It comes last because the backend may drop its request here.
    delegate->productRequestFinished();
}

}  // namespace qvplatform
