#pragma once

#include <string>

namespace qvutil {

// One item a billing module sells, as listed in its backend data; the store's item information
// fills in title and price.
class PurchaseItem {
public:
    PurchaseItem(const std::string& identifier, bool consumable) : identifier(identifier), consumable(consumable) {}

    std::string identifier;
    std::string title;
    std::string price;
    // Bought again and again, rather than once (a managed item).
    bool consumable;
};

}  // namespace qvutil
