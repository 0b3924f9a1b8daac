/*
 * Declares one billing module with the backend type "appstore" and gives it, for all platforms,
 * five consumable packs and their identifier mappings as backend data.
 */
#include "framework/services/billing/BillingManager.h"

#include <string>

namespace qvinternal {

void readBillingManagerConfiguration(qvutil::BillingManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("MyBilling", "appstore", all);
    manager->setBackendData("MyBilling", "appstore.debug.logs", "false", all);
    // Each pack of the free edition maps to the same pack of the other edition.
    for (int item = 0; item < 5; ++item) {
        // Item 0 becomes "gold_pack_01" and item 4 "gold_pack_05".
        const std::string pack = "gold_pack_0" + std::to_string(item + 1);
        const std::string storeIdentifier = "com.qv.ashvalefree." + pack;
        // The numbers must run from 0 without a gap, as the backend stops reading at the first one
        // missing.
        manager->setBackendData("MyBilling", "billingmanager.consumable.item." + std::to_string(item), storeIdentifier,
                                all);
        manager->setBackendData("MyBilling", "billingmanager.map.items." + storeIdentifier, "com.qv.ashvale." + pack,
                                all);
    }
}

}  // namespace qvinternal
