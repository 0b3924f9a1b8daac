#pragma once

#include "framework/services/interstitial/InterstitialConnector.h"

namespace qvinternal {

// The no-op backend of the interstitial ad service, run by every module without a working connector.
class InterstitialBackendDummy : public InterstitialConnector {
public:
    explicit InterstitialBackendDummy(const std::string& moduleIdentifier);

    void requestInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
};

}  // namespace qvinternal
