#pragma once

#include "framework/services/interstitial/platform/LocalAdNetwork.h"

#include <map>
#include <set>
#include <string>

namespace qvplatform {

class InterstitialBackendUnityAds;

// The program's receiver of the ad network's initialisation, load and show events, shared by every
// "unityads" backend; each event goes to the backend mapped to its placement. Readiness is kept per
// placement, so one backend never claims another's ad.
class InterstitialsDelegate : public AdNetworkReceiver {
public:
    bool isInitialized() const { return _isInitialized; }
    void setIsInitialized(bool initialized) { _isInitialized = initialized; }
    bool hasInterstitialReady(const std::string& placementId) const;
    void setHasInterstitialReady(const std::string& placementId, bool ready);

    static void addBackendMapping(const std::string& placementId, InterstitialBackendUnityAds* backend);
    // Only when the placement still maps to `backend`.
    static void removeBackendMapping(const std::string& placementId, InterstitialBackendUnityAds* backend);

    void onInitializationComplete() override;
    void onInitializationFailed(int error, const std::string& message) override;
    void onAdLoaded(const std::string& placementId) override;
    void onAdFailedToLoad(const std::string& placementId, int error, const std::string& message) override;
    void onShowStart(const std::string& placementId) override;
    void onShowClick(const std::string& placementId) override;
    void onShowComplete(const std::string& placementId, int finishState) override;
    void onShowFailed(const std::string& placementId, int error, const std::string& message) override;

    // The ad network's load error as the interstitial service's error: 2 stays 2, 3 is no fill (1),
    // any other code means the ad cannot be requested (3).
    static int mapLoadError(int code);

private:
    static InterstitialBackendUnityAds* backendFor(const std::string& placementId);
    static std::map<std::string, InterstitialBackendUnityAds*>& backendMappings();

    bool _isInitialized = false;
    std::set<std::string> _hasInterstitialReady;
};

}  // namespace qvplatform
