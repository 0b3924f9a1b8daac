#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/interstitial/InterstitialBackend.h"

#include <string>

namespace qvplatform {

// The platform half of the interstitial ad service. No tracking permission is asked before a
// backend is set up: nothing here tracks the player.
class InterstitialManager : public ServiceDispatcher<InterstitialManager, qvinternal::InterstitialBackend> {
public:
    static void initModule(const std::string& moduleIdentifier);
    static void setupBackend(const std::string& moduleIdentifier);
    static void requestInterstitial(const std::string& moduleIdentifier);
    // At once on the calling thread; false without a backend.
    static bool isInterstitialReady(const std::string& moduleIdentifier);
    static void showInterstitial(const std::string& moduleIdentifier);

    // The backends' answers; any thread.
    static void fireOnInterstitialReceived(const std::string& moduleIdentifier);
    static void fireOnRewardedInterstitialReceived(const std::string& moduleIdentifier, int amount);
    static void fireOnRewardedInterstitialFinished(const std::string& moduleIdentifier, int amount);
    static void fireOnFailedToReceiveInterstitial(const std::string& moduleIdentifier, int error);
    static void fireOnPresentInterstitial(const std::string& moduleIdentifier);
    static void fireOnInterstitialDismissed(const std::string& moduleIdentifier);
    static void fireOnLeaveApplication(const std::string& moduleIdentifier);
};

}  // namespace qvplatform

// The bridge between qvinternal::InterstitialConnectorObjC and the platform half.
void InterstitialManager_configure(int receiverId);
bool InterstitialManager_createModule(const char* moduleIdentifier, const char* platformClass);
void InterstitialManager_initModule(const char* moduleIdentifier);
void InterstitialManager_disposeModule(const char* moduleIdentifier);
void InterstitialManager_requestInterstitial(const char* moduleIdentifier);
bool InterstitialManager_isInterstitialReady(const char* moduleIdentifier);
void InterstitialManager_showInterstitial(const char* moduleIdentifier);
