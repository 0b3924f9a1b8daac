/*
 * Runs one ad request at a time around the load and show steps of a concrete backend. A started
 * request ends when onInterstitialReceived or onInterstitialFailed is called or when the timer
 * runs cancelRequest. Whichever comes first clears mHasPendingRequest, so a later one finds
 * nothing pending and sends no second answer. A received ad sets mHasInterstitialReady, which
 * showInterstitial uses up.
 */
#include "framework/services/interstitial/platform/AbstractInterstitialBackend.h"

#include "engine/base/KTLog.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueueTimer.h"
#include "framework/services/interstitial/InterstitialError.h"
#include "framework/services/interstitial/platform/InterstitialManager.h"

namespace qvplatform {

AbstractInterstitialBackend::~AbstractInterstitialBackend()
{
    // The timer's callback captures a bare this and must not run once the object is gone.
    invalidateTimer();
}

bool AbstractInterstitialBackend::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                           const BackendData& /*backendData*/)
{
    mModuleIdentifier = moduleIdentifier;
    mEnableDebugLogs = false;
    mLogTag.clear();
    mHasInitializationCompleted = false;
    mRequestAfterInitalization = false;
    mHasInterstitialReady = false;
    mRequestTimeout = 20.0f;
    mHasPendingRequest = false;
    mRequestTimer.reset();
    return true;
}

void AbstractInterstitialBackend::setup() {}

void AbstractInterstitialBackend::dispose() {}

void AbstractInterstitialBackend::requestInterstitial()
{
    if (mEnableDebugLogs) {
        debugLog(mLogTag + "(" + mModuleIdentifier + "): requestInterstitial:\n");
    }
    // Early requests are remembered in one flag, so several of them lead to a single request once
    // onInitalizationCompleted runs.
    if (!mHasInitializationCompleted) {
        mRequestAfterInitalization = true;
        return;
    }
    if (mHasPendingRequest) {
        return;
    }
    invalidateTimer();
    if (mHasInterstitialReady && hasInterstitialReady()) {
        generateSuccessCallback();
        return;
    }
    mHasInterstitialReady = false;
    // Has to be set before the load starts: a load that answers from within the call, and the
    // kRequestReady case below, reach onInterstitialReceived, which ignores an ad when no request
    // is pending.
    mHasPendingRequest = true;
    switch (doRequestInterstitial()) {
    case kRequestImpossible:
        mHasPendingRequest = false;
        InterstitialManager::fireOnFailedToReceiveInterstitial(mModuleIdentifier,
                                                               qvutil::INTERSTITIAL_ERROR_NOT_AVAILABLE);
        break;
    case kRequestReady:
        onInterstitialReceived();
        break;
    case kRequestStarted:
        // The load may have answered already, from within doRequestInterstitial.
        if (mHasPendingRequest) {
            mRequestTimer = MainQueueTimer::scheduledTimer(mRequestTimeout, [this]() { cancelRequest(); });
        }
        break;
    default:
        break;
    }
}

void AbstractInterstitialBackend::cancelRequest()
{
    if (mEnableDebugLogs) {
        debugLog(mLogTag + "(" + mModuleIdentifier + "): cancelRequest:\n");
    }
    mRequestTimer.reset();
    // A request still waiting for initialization is dropped without an answer. An ad that arrives
    // after this finds nothing pending and is not marked ready.
    mRequestAfterInitalization = false;
    mHasInterstitialReady = false;
    if (mHasPendingRequest) {
        mHasPendingRequest = false;
        InterstitialManager::fireOnFailedToReceiveInterstitial(mModuleIdentifier, qvutil::INTERSTITIAL_ERROR_TIMEOUT);
    }
}

bool AbstractInterstitialBackend::isInterstitialReady()
{
    // Read once, so that the log line and the result use the same value even if the main queue
    // changes the flag meanwhile.
    const bool ready = mHasInterstitialReady.load();
    if (mEnableDebugLogs) {
        debugLog(mLogTag + "(" + mModuleIdentifier + "): isInterstitialReady:\n    Has Interstitial: " +
                 (ready ? "YES" : "NO") + "\n");
    }
    return ready && hasInterstitialReady();
}

void AbstractInterstitialBackend::showInterstitial()
{
    if (mEnableDebugLogs) {
        debugLog(mLogTag + "(" + mModuleIdentifier + "): showInterstitial:\n");
    }
    if (mHasInterstitialReady && hasInterstitialReady()) {
        // Cleared before the show, so a received ad is used once; a second show without a new
        // request is answered with a dismissal.
        mHasInterstitialReady = false;
        doShowInterstitial();
        return;
    }
    InterstitialManager::fireOnInterstitialDismissed(mModuleIdentifier);
}

void AbstractInterstitialBackend::onInitalizationCompleted()
{
    // Set first, or requestInterstitial below would only store the request again.
    mHasInitializationCompleted = true;
    if (mRequestAfterInitalization) {
        mRequestAfterInitalization = false;
        requestInterstitial();
    }
}

void AbstractInterstitialBackend::onInterstitialReceived()
{
    invalidateTimer();
    if (!mHasPendingRequest) {
        return;
    }
    mHasPendingRequest = false;
    mHasInterstitialReady = true;
    generateSuccessCallback();
}

void AbstractInterstitialBackend::onInterstitialFailed(int error)
{
    invalidateTimer();
    // An ad held so far is given up even when no request is pending, but then no failure is sent.
    mHasInterstitialReady = false;
    if (mHasPendingRequest) {
        mHasPendingRequest = false;
        InterstitialManager::fireOnFailedToReceiveInterstitial(mModuleIdentifier, error);
    }
}

void AbstractInterstitialBackend::generateSuccessCallback()
{
    // A reward of 200 is reported as a rewarded ad with 200 and a reward of 0 as a plain ad; -1
    // still counts as rewarded, with the amount 0.
    const int reward = getInterstitialReward();
    if (reward != 0) {
        InterstitialManager::fireOnRewardedInterstitialReceived(mModuleIdentifier, reward > 0 ? reward : 0);
    } else {
        InterstitialManager::fireOnInterstitialReceived(mModuleIdentifier);
    }
}

void AbstractInterstitialBackend::debugLog(const std::string& text) const
{
    // The text is an argument, not the format, so a percent sign in it is printed as it stands.
    kite::KTLog("%s    Thread: %s", text.c_str(), FrameworkWrapper::getThreadInfo().c_str());
}

void AbstractInterstitialBackend::invalidateTimer()
{
    if (mRequestTimer) {
        mRequestTimer->invalidate();
        mRequestTimer.reset();
    }
}

}  // namespace qvplatform
