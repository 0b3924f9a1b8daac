#pragma once

#include "framework/services/interstitial/InterstitialBackend.h"

#include <atomic>
#include <memory>
#include <string>

namespace qvplatform {

class MainQueueTimer;

// The platform base of interstitial backends: one load at a time, served once the backend's set-up
// completed, ended by the ad, a failure or a time-out on the main queue's timer. Subclasses supply
// the four do/has/get operations.
class AbstractInterstitialBackend : public qvinternal::InterstitialBackend {
public:
    // What doRequestInterstitial answers.
    static constexpr int kRequestStarted = 0;
    static constexpr int kRequestReady = 1;
    static constexpr int kRequestImpossible = 2;

    ~AbstractInterstitialBackend() override;

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override;
    void dispose() override;

    void requestInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;

    // The time-out of a load.
    void cancelRequest();
    void onInitalizationCompleted();
    // The subclass's ad was loaded.
    void onInterstitialReceived();
    // The subclass's load failed: the running request ends with `error`.
    void onInterstitialFailed(int error);
    void generateSuccessCallback();

    const std::string& getModuleIdentifier() const { return mModuleIdentifier; }
    bool hasPendingRequest() const { return mHasPendingRequest; }

protected:
    virtual int doRequestInterstitial() = 0;
    virtual bool hasInterstitialReady() = 0;
    virtual void doShowInterstitial() = 0;
    virtual int getInterstitialReward() { return 0; }

    void debugLog(const std::string& text) const;
    void invalidateTimer();

    std::string mModuleIdentifier;
    bool mEnableDebugLogs = false;
    std::string mLogTag;
    bool mHasInitializationCompleted = false;
    bool mRequestAfterInitalization = false;
    // Read at once from the GL thread by isInterstitialReady.
    std::atomic<bool> mHasInterstitialReady{false};
    float mRequestTimeout = 20.0f;
    bool mHasPendingRequest = false;
    std::shared_ptr<MainQueueTimer> mRequestTimer;
};

}  // namespace qvplatform
