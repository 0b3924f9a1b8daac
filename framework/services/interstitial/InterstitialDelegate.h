#pragma once

#include "framework/services/interstitial/InterstitialError.h"

#include <string>

namespace qvutil {

// Receives the answers of the interstitial ad service, on the GL thread.
class InterstitialDelegate {
public:
    virtual ~InterstitialDelegate() {}

    virtual void onFailedToReceiveInterstitial(const std::string& moduleIdentifier, InterstitialError error) = 0;
    virtual void onInterstitialDismissed(const std::string& moduleIdentifier) = 0;
};

}  // namespace qvutil
