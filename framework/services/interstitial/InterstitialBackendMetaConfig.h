#pragma once

#include "framework/services/interstitial/InterstitialConnector.h"
#include "framework/services/interstitial/InterstitialDelegate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvinternal {

// The interstitial module of backend type "metaconfig": a rotation that spreads its requests over
// child modules in proportion to their weights. Its backend data lists the children as "backend.0",
// "backend.1", ... and their weights as "<child>.weight". A request asks one child and, when that
// fails, one other; the children's answers are reported as the rotation's own, one frame later.
class InterstitialBackendMetaConfig : public InterstitialConnector, public qvutil::InterstitialDelegate {
public:
    InterstitialBackendMetaConfig(const std::string& moduleIdentifier, const std::string& backendType);
    ~InterstitialBackendMetaConfig() override;

    // The order of the pool follows from this seed; a fresh random seed unless one is set.
    static void setShuffleSeed(uint32_t seed);

    // Builds the pool; false when no child has a positive weight.
    bool create() override;
    void requestInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;

    void onInterstitialReceived(const std::string& moduleIdentifier) override;
    void onRewardedInterstitialReceived(const std::string& moduleIdentifier, int amount) override;
    void onRewardedInterstitialFinished(const std::string& moduleIdentifier, int amount) override;
    void onFailedToReceiveInterstitial(const std::string& moduleIdentifier, qvutil::InterstitialError error) override;
    void onPresentInterstitial(const std::string& moduleIdentifier) override;
    void onInterstitialDismissed(const std::string& moduleIdentifier) override;
    void onLeaveApplication(const std::string& moduleIdentifier) override;

    const std::vector<std::string>& getChildModules() const { return childModules; }
    const std::vector<std::string>& getDrawPool() const { return drawPool; }
    const std::string& getCurrentModule() const { return currentModule; }

private:
    // Moves on by one and takes the first child of the pool, wrapping round once, that has not
    // failed in this request; false when none is left.
    bool selectNextPlatform();
    // An answer to a request counts only from the child that was asked.
    bool isCurrentAnswer(const std::string& moduleIdentifier) const;
    void post(int callbackId, const std::vector<std::string>& arguments);

    std::vector<std::string> childModules;
    std::vector<std::string> drawPool;
    std::vector<std::string> failedModules;
    std::string currentModule;
    size_t drawIndex = 0;
    size_t maxAttempts = 0;
    size_t attempts = 0;
    bool requestPending = false;
};

}  // namespace qvinternal
