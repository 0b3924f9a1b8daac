#pragma once

#include "framework/services/interstitial/InterstitialError.h"

#include <string>

namespace qvutil {

// Receives the answers of the interstitial ad service, on the GL thread.
class InterstitialDelegate {
public:
    virtual ~InterstitialDelegate() {}

    // An ad is loaded and ready to show.
    virtual void onInterstitialReceived(const std::string& moduleIdentifier) = 0;
    // A rewarded ad is loaded; watching it to the end grants `amount`.
    virtual void onRewardedInterstitialReceived(const std::string& moduleIdentifier, int amount) = 0;
    // A rewarded ad was watched to the end: grant `amount`.
    virtual void onRewardedInterstitialFinished(const std::string& moduleIdentifier, int amount) = 0;
    virtual void onFailedToReceiveInterstitial(const std::string& moduleIdentifier, InterstitialError error) = 0;
    virtual void onPresentInterstitial(const std::string& moduleIdentifier) = 0;
    // The ad was closed without its reward, or there was none to show.
    virtual void onInterstitialDismissed(const std::string& moduleIdentifier) = 0;
    virtual void onLeaveApplication(const std::string& moduleIdentifier) = 0;
};

}  // namespace qvutil
