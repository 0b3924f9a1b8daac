#pragma once

#include "framework/services/billing/BillingCallbacks.h"
#include "framework/services/billing/BillingConnector.h"

#include <map>
#include <string>
#include <vector>

namespace qvinternal {

// Base of a billing backend written without a platform half: it maps the game's item identifiers
// to the store's and reports its results itself. The service operations stay for the backend.
class BillingConnectorCpp : public BillingConnector {
public:
    BillingConnectorCpp(const std::string& moduleIdentifier, const std::string& backendType);

    // The item list, then the store identifiers from the "billingmanager.map.items." keys.
    bool create() override;

    // The store's identifier of a game item, or the game identifier when none is mapped.
    std::string getStoreItemIdentifier(const std::string& gameItemIdentifier) const;
    // The first game item (in identifier order) mapped to the store identifier, or the identifier itself.
    std::string getGameItemIdentifier(const std::string& storeItemIdentifier) const;

protected:
    // A result of this module for the manager, delivered on the GL thread in a later frame; the
    // handler owns `data` (allocated with new[], or null).
    void fireNativeCallback(BillingCallbacks callbackId, const std::vector<std::string>& arguments,
                            unsigned long dataSize, char* data);

    // Game item identifier to store item identifier.
    std::map<std::string, std::string> storeItemIds;
};

}  // namespace qvinternal
