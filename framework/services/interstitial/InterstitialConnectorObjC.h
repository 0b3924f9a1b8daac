#pragma once

#include "framework/services/interstitial/InterstitialConnector.h"

namespace qvinternal {

// The interstitial connector whose module runs a platform backend of the given class.
class InterstitialConnectorObjC : public InterstitialConnector {
public:
    InterstitialConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                              const std::string& platformClass);

    void requestInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
};

}  // namespace qvinternal
