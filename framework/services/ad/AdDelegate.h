#pragma once

#include "framework/services/ad/AdError.h"

#include <string>

namespace qvutil {

// Receives the answers of the banner ad service, on the GL thread.
class AdDelegate {
public:
    virtual ~AdDelegate() {}

    virtual void onAdReceived(const std::string& moduleIdentifier) = 0;
    virtual void onAdFailed(const std::string& moduleIdentifier, AdError error) = 0;
    virtual void onPresentAd(const std::string& moduleIdentifier) = 0;
    virtual void onAdDismissed(const std::string& moduleIdentifier) = 0;
    virtual void onLeaveApplication(const std::string& moduleIdentifier) = 0;
    virtual void onRemoveAdButtonPressed(const std::string& moduleIdentifier) = 0;
};

}  // namespace qvutil
