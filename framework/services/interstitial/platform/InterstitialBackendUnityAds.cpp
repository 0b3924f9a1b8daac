/*
 * Connects one ad placement to the local ad network. Initialisation reads the backend data and
 * stores the placement's simulator settings; setup then starts the network through a delegate
 * shared by the backends and maps the placement to this object. Loads and shows go straight to the
 * network, whose answers arrive at the delegate and are routed back here by placement id. Hence
 * setup has to come before a request or a show, while readiness may be asked earlier.
 */
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"

#include "engine/base/KTLog.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/interstitial/platform/InterstitialsDelegate.h"
#include "framework/services/interstitial/platform/LocalAdNetwork.h"

namespace qvplatform {

namespace {

const char* const kGameIdKey = "unityads.game.id";
const char* const kAdUnitKey = "unityads.ad.unit.id";

// Null until the first setup and again after a purge; setup takes null as the sign that the
// network still has to be started.
InterstitialsDelegate* sSharedDelegate = nullptr;

// The shared delegate lives as long as the process: the ad network's answers may still be on
// their way when a backend goes.
InterstitialsDelegate& delegateInstance()
{
    static InterstitialsDelegate instance;
    return instance;
}

const char* yesNo(bool value)
{
    return value ? "YES" : "NO";
}

}  // namespace

InterstitialBackendUnityAds::~InterstitialBackendUnityAds()
{
    // The map holds plain pointers, so the entry must go before this object does. Passing this
    // keeps the entry of another backend that has since taken over the placement.
    InterstitialsDelegate::removeBackendMapping(mInterstitialUnitId, this);
}

void InterstitialBackendUnityAds::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new InterstitialBackendUnityAds(); });
}

InterstitialsDelegate* InterstitialBackendUnityAds::getSharedDelegate()
{
    return sSharedDelegate;
}

void InterstitialBackendUnityAds::purgeSharedState()
{
    LocalAdNetwork::purgeSharedNetwork();
    // Assigning a new value clears the initialised flag and the ready placements but keeps the
    // object's address, so receiver pointers already handed to timers or adverts stay valid. The
    // placement mappings are static and are not touched here.
    delegateInstance() = InterstitialsDelegate();
    sSharedDelegate = nullptr;
}

bool InterstitialBackendUnityAds::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                           const BackendData& backendData)
{
    AbstractInterstitialBackend::initWithModuleIdentifier(moduleIdentifier, backendData);
    mLogTag = kClassName;
    mEnableDebugLogs = FrameworkWrapper::getBooleanProperty("unityads.debug.logs", backendData, false);
    mUnityGameID = FrameworkWrapper::getStringProperty(kGameIdKey, backendData, "");
    mInterstitialUnitId = FrameworkWrapper::getStringProperty(kAdUnitKey, backendData, "");
    mUseRewarded = FrameworkWrapper::getBooleanProperty("unityads.use.rewarded.interstitial", backendData, false);
    mRewardAmount = FrameworkWrapper::getIntegerProperty("unityads.reward.amount", backendData, 0);
    // Both keys are checked before returning, so a single log entry names everything that is
    // missing.
    if (mUnityGameID.empty() || mInterstitialUnitId.empty()) {
        std::string text = mLogTag + "(" + mModuleIdentifier + "): ctor()\n    ERROR initializing the plugin";
        if (mUnityGameID.empty()) {
            text += std::string("\n    Missing Unity Ads Android Game ID, use  ") + kGameIdKey +
                    " to set a valid identifier";
        }
        if (mInterstitialUnitId.empty()) {
            text += std::string("\n    Missing Unity Ads Ad Unit ID, use ") + kAdUnitKey + " to set a valid identifier";
        }
        printNativeLog(4, text.c_str());
        mInterstitialUnitId.clear();
        return false;
    }
    mInitializationSeconds = FrameworkWrapper::getFloatProperty("unityads.simulator.init.seconds", backendData, 1.0f);
    AdPlacementSettings placement;
    placement.loadAnswer = FrameworkWrapper::getStringProperty("unityads.simulator.load.answer", backendData, "fill");
    placement.loadSeconds = FrameworkWrapper::getFloatProperty("unityads.simulator.load.seconds", backendData, 2.0f);
    placement.videoSeconds = FrameworkWrapper::getIntegerProperty("unityads.simulator.video.seconds", backendData, 15);
    placement.skipSeconds = FrameworkWrapper::getIntegerProperty("unityads.simulator.skip.seconds", backendData, 5);
    // Settings are stored per placement id, so two backends with the same id share whichever
    // settings were stored last. Doing it here puts them in place before the first load reads
    // them.
    LocalAdNetwork::sharedNetwork()->configurePlacement(mInterstitialUnitId, placement);
    return true;
}

void InterstitialBackendUnityAds::setup()
{
    if (mEnableDebugLogs) {
        kite::KTLog("%s(%s): init()\n    Android Game ID: %s\n    Ad Unit ID: %s\n    Use Rewarded: %s\n"
                    "    Reward amount: %d\n    SDK Version: %s\n    Thread: %s",
                    mLogTag.c_str(), mModuleIdentifier.c_str(), mUnityGameID.c_str(), mInterstitialUnitId.c_str(),
                    yesNo(mUseRewarded), mRewardAmount, LocalAdNetwork::kVersion,
                    FrameworkWrapper::getThreadInfo().c_str());
    }
    // Only the first setup starts the network, with its own game id and delay. Later backends join
    // the same delegate, and their values for these two have no effect on it.
    if (sSharedDelegate == nullptr) {
        sSharedDelegate = &delegateInstance();
        LocalAdNetwork::sharedNetwork()->initialize(mUnityGameID, false, sSharedDelegate, mInitializationSeconds);
    }
    // Without this mapping the delegate drops the placement's load and show events. It is made
    // before the completion call, so that a request started from there could already be answered.
    InterstitialsDelegate::addBackendMapping(mInterstitialUnitId, this);
    // The network's own answer only sets the delegate's flag; requests before it fail with 3.
    onInitalizationCompleted();
}

void InterstitialBackendUnityAds::dispose()
{
    if (mEnableDebugLogs) {
        debugLog(mLogTag + "(" + mModuleIdentifier + "): dispose()\n");
    }
}

int InterstitialBackendUnityAds::doRequestInterstitial()
{
    debugLog(mLogTag + "(" + mModuleIdentifier + "): doRequestInterstitial()\n");
    // Until the network has answered its initialisation, a load is refused here at once instead of
    // being sent and waiting for a failure.
    if (!sSharedDelegate->isInitialized()) {
        return kRequestImpossible;
    }
    LocalAdNetwork::sharedNetwork()->load(mInterstitialUnitId, sSharedDelegate);
    return kRequestStarted;
}

bool InterstitialBackendUnityAds::hasInterstitialReady()
{
    // The null test lets readiness be asked before setup, when the answer is simply no.
    const bool ready = sSharedDelegate != nullptr && sSharedDelegate->hasInterstitialReady(mInterstitialUnitId);
    debugLog(mLogTag + "(" + mModuleIdentifier + "): hasInterstitialReady()\n    hasInterstitialReady: " +
             yesNo(ready) + "\n");
    return ready;
}

void InterstitialBackendUnityAds::doShowInterstitial()
{
    // The delegate clears this flag when an advert starts, so a second show does nothing until
    // another load succeeds.
    if (sSharedDelegate->hasInterstitialReady(mInterstitialUnitId)) {
        LocalAdNetwork::sharedNetwork()->show(mInterstitialUnitId, sSharedDelegate);
    }
}

int InterstitialBackendUnityAds::getInterstitialReward()
{
    // Zero tells the delegate to report an ended advert as dismissed. With an amount of 10, a
    // fully watched advert reports 10 if rewarded use is on, and a plain dismissal if it is off.
    return mUseRewarded ? mRewardAmount : 0;
}

}  // namespace qvplatform
