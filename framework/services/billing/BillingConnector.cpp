#include "framework/services/billing/BillingConnector.h"

#include "framework/services/billing/BillingManager.h"

namespace qvinternal {

bool BillingConnector::create()
{
    const std::map<std::string, std::string> data =
        qvutil::BillingManager::sharedInstance()->getBackendData(moduleIdentifier);
    // Consumables first, and the first entry wins: an item listed as both stays consumable.
    for (const auto& [stem, consumable] :
         {std::make_pair(BACKEND_KEY_CONSUMABLE_ITEM, true), std::make_pair(BACKEND_KEY_MANAGED_ITEM, false)}) {
        for (int index = 0;; ++index) {
            auto found = data.find(std::string(stem) + "." + std::to_string(index));
            if (found == data.end() || found->second.empty()) {
                break;
            }
            items.emplace(found->second, qvutil::PurchaseItem(found->second, consumable));
        }
    }
    return AbstractBackendConnector<qvutil::BillingManager>::create();
}

bool BillingConnector::isItemEnabled(const std::string& itemIdentifier)
{
    return items.count(itemIdentifier) != 0;
}

bool BillingConnector::isItemConsumable(const std::string& itemIdentifier)
{
    auto found = items.find(itemIdentifier);
    return found != items.end() && found->second.consumable;
}

void BillingConnector::onAddItemInformation(const std::string& itemIdentifier, const std::string& title,
                                            const std::string& price)
{
    auto found = items.find(itemIdentifier);
    if (found == items.end()) {
        return;
    }
    found->second.title = title;
    found->second.price = price;
}

}  // namespace qvinternal
