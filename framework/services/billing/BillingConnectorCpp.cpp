/*
 * Translates item identifiers between game and store and sends a backend's results to the billing
 * manager's receiver. create() fills the mapping, so until then both lookups hand back the
 * identifier they were given, as they do later for an unmapped one.
 */
#include "framework/services/billing/BillingConnectorCpp.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/billing/BillingManager.h"

namespace qvinternal {

namespace {
const std::string kMapItemsKey = "billingmanager.map.items.";
}  // namespace

BillingConnectorCpp::BillingConnectorCpp(const std::string& moduleIdentifier, const std::string& backendType)
    : BillingConnector(moduleIdentifier, backendType, "", PlatformData())
{
}

bool BillingConnectorCpp::create()
{
    // The base class reads the items first; if it fails, the mapping stays unfilled.
    if (!BillingConnector::create()) {
        return false;
    }
    for (const auto& [key, value] : qvutil::BillingManager::sharedInstance()->getBackendData(moduleIdentifier)) {
        const size_t at = key.find(kMapItemsKey);
        if (at != std::string::npos) {
            // The text after the prefix is the game identifier: "billingmanager.map.items.gold"
            // with value "store_gold" maps "gold" to "store_gold".
            storeItemIds[key.substr(at + kMapItemsKey.size())] = value;
        }
    }
    return true;
}

std::string BillingConnectorCpp::getStoreItemIdentifier(const std::string& gameItemIdentifier) const
{
    auto found = storeItemIds.find(gameItemIdentifier);
    return found != storeItemIds.end() ? found->second : gameItemIdentifier;
}

std::string BillingConnectorCpp::getGameItemIdentifier(const std::string& storeItemIdentifier) const
{
    // The map is keyed by game item, so the reverse lookup has to walk it. If "a" and "b" share a
    // store item, "a" is returned.
    for (const auto& [game, store] : storeItemIds) {
        if (store == storeItemIdentifier) {
            return game;
        }
    }
    return storeItemIdentifier;
}

void BillingConnectorCpp::fireNativeCallback(BillingCallbacks callbackId, const std::vector<std::string>& arguments,
                                             unsigned long dataSize, char* data)
{
    NativeMessageHandler::fireNativeCallback(qvutil::BillingManager::sharedInstance()->getReceiverId(), callbackId,
                                             moduleIdentifier, arguments, dataSize, data);
}

}  // namespace qvinternal
