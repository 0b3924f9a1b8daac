#pragma once

#include "framework/core/PlatformBackend.h"

namespace qvinternal {

// A platform backend of the interstitial ad service. Requests and shows run as main-queue tasks;
// isInterstitialReady is asked at once on the GL thread. It answers through the fire operations of
// qvplatform::InterstitialManager.
class InterstitialBackend : public PlatformBackend {
public:
    virtual void requestInterstitial() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showInterstitial() = 0;
};

}  // namespace qvinternal
