#pragma once

#include "framework/services/interstitial/platform/AbstractInterstitialBackend.h"

#include <string>

namespace qvplatform {

class InterstitialsDelegate;

// The interstitial backend of type "unityads": one placement of the local ad network. Besides the
// game id, placement, reward and debug keys, the backend data may set up the simulator:
// "unityads.simulator.init.seconds" (1), "unityads.simulator.load.answer" ("fill", "error:<code>"
// or "none"), "unityads.simulator.load.seconds" (2), "unityads.simulator.video.seconds" (15) and
// "unityads.simulator.skip.seconds" (5).
class InterstitialBackendUnityAds : public AbstractInterstitialBackend {
public:
    static constexpr const char* kClassName = "InterstitialBackendUnityAds";

    ~InterstitialBackendUnityAds() override;

    // Makes the class known to the service dispatchers.
    static void registerBackendClass();
    // The delegate every backend shares; null before the first setup.
    static InterstitialsDelegate* getSharedDelegate();
    // Forgets the shared delegate's state and the ad network, as at a new start.
    static void purgeSharedState();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override;
    void dispose() override;

    int getInterstitialReward() override;

protected:
    int doRequestInterstitial() override;
    bool hasInterstitialReady() override;
    void doShowInterstitial() override;

private:
    std::string mUnityGameID;
    std::string mInterstitialUnitId;
    bool mUseRewarded = false;
    int mRewardAmount = 0;
    double mInitializationSeconds = 1.0;
};

}  // namespace qvplatform
