#pragma once

#include "framework/core/AbstractBackendConnector.h"

#include <string>

namespace qvutil {
class InterstitialManager;
}

namespace qvinternal {

// Base of the connectors of the interstitial ad service: the service operations one module performs.
class InterstitialConnector : public AbstractBackendConnector<qvutil::InterstitialManager> {
public:
    InterstitialConnector(const std::string& moduleIdentifier, const std::string& backendType,
                          const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::InterstitialManager>(moduleIdentifier, backendType, platformClass,
                                                                platformData)
    {
    }

    virtual void requestInterstitial() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showInterstitial() = 0;
};

}  // namespace qvinternal
