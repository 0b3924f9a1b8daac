/*
 * Builds a table of purchase items from a module's backend data and answers lookups from it. Until
 * create() has run the table is empty, and both lookups return false.
 */
#include "framework/services/billing/BillingConnector.h"

#include "framework/services/billing/BillingManager.h"

namespace qvinternal {

namespace {
const char* const kConsumableItemKey = "billingmanager.consumable.item";
const char* const kManagedItemKey = "billingmanager.managed.item";
}  // namespace

bool BillingConnector::create()
{
    const std::map<std::string, std::string> data =
        qvutil::BillingManager::sharedInstance()->getBackendData(moduleIdentifier);
    // Consumables first: an item listed as both stays consumable.
    for (const auto& [stem, consumable] :
         {std::make_pair(kConsumableItemKey, true), std::make_pair(kManagedItemKey, false)}) {
        // Numbering starts at 0 and ends at the first missing or empty entry: with ".0" and ".2"
        // but no ".1", only ".0" is read.
        for (int index = 0;; ++index) {
            auto found = data.find(std::string(stem) + "." + std::to_string(index));
            if (found == data.end() || found->second.empty()) {
                break;
            }
            // emplace() keeps an entry that is already there, which is why the order of the two
            // passes matters.
            items.emplace(found->second, consumable);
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
    // An unknown item gives false just as a managed one does; isItemEnabled() tells them apart.
    auto found = items.find(itemIdentifier);
    return found != items.end() && found->second;
}

}  // namespace qvinternal
