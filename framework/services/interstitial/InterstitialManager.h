#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/interstitial/InterstitialConnector.h"
#include "framework/services/interstitial/InterstitialDelegate.h"

namespace qvutil {

// The interstitial ad service.
class InterstitialManager
    : public qvinternal::AbstractManager<InterstitialManager, qvinternal::InterstitialConnector, InterstitialDelegate> {
public:
    InterstitialManager();

    qvinternal::InterstitialConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    // Decodes the interstitial callbacks 0 to 6 for the module's delegates; never keeps the data.
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    void requestInterstitial(const std::string& moduleIdentifier);
    bool isInterstitialReady(const std::string& moduleIdentifier);
    void showInterstitial(const std::string& moduleIdentifier);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the interstitial ad service, with their backend data.
void readInterstitialManagerConfiguration(qvutil::InterstitialManager* manager);

}  // namespace qvinternal
