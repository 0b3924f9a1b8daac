#pragma once

#include <string>

namespace qvutil {

// Receives the answers of the in-app purchase service, on the GL thread.
class BillingDelegate {
public:
    virtual ~BillingDelegate() {}

    virtual void onInAppPurchaseAvailable(const std::string& moduleIdentifier, bool available) = 0;
};

}  // namespace qvutil
