/*
 * Acts as a module towards its callers and as a delegate towards its children. Once create() has
 * built the pool and registered with the manager, a request picks a child and asks it through
 * InterstitialManager. The answer comes back to the delegate methods, which try another child or
 * post the event under the rotation's own identifier. Readiness checks and shows go to
 * currentModule, the child chosen last.
 */
#include "framework/services/interstitial/InterstitialBackendMetaConfig.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/core/Utility.h"
#include "framework/services/interstitial/InterstitialCallbacks.h"
#include "framework/services/interstitial/InterstitialManager.h"

#include <algorithm>
#include <optional>
#include <random>

namespace qvinternal {

namespace {
// Shared by all rotations and read when create() shuffles, so a seed affects only the pools built
// after it is set.
std::optional<uint32_t> sShuffleSeed;
}  // namespace

InterstitialBackendMetaConfig::InterstitialBackendMetaConfig(const std::string& moduleIdentifier,
                                                             const std::string& backendType)
    : InterstitialConnector(moduleIdentifier, backendType, "", PlatformData())
{
}

InterstitialBackendMetaConfig::~InterstitialBackendMetaConfig()
{
    qvutil::InterstitialManager* manager = qvutil::InterstitialManager::sharedInstance();
    // childModules holds just the children that create() registered for, and each registration
    // must end before this object does.
    for (const std::string& child : childModules) {
        manager->removeDelegate(this, child);
    }
}

void InterstitialBackendMetaConfig::setShuffleSeed(uint32_t seed)
{
    sShuffleSeed = seed;
}

bool InterstitialBackendMetaConfig::create()
{
    qvutil::InterstitialManager* manager = qvutil::InterstitialManager::sharedInstance();
    const auto data = manager->getBackendData(moduleIdentifier);
    // Reading stops at the first number that is missing or empty: with backend.0 and backend.2
    // alone, just backend.0 is used. A dummy child is skipped without ending the list.
    for (int n = 0;; ++n) {
        auto found = data.find("backend." + std::to_string(n));
        if (found == data.end() || found->second.empty()) {
            break;
        }
        const std::string& child = found->second;
        if (manager->getModuleType(child) == "dummy") {
            continue;
        }
        childModules.push_back(child);
        // Weights 3 and 1 give one child three of the four pool entries. A child of weight 0 gets
        // no entry, yet it stays in childModules and so counts towards maxAttempts.
        const int weight = qvutil::Utility::getProperty<int>(child + ".weight", data, 0);
        for (int copy = 0; copy < weight; ++copy) {
            drawPool.push_back(child);
        }
        manager->addDelegate(this, child);
    }
    if (drawPool.empty()) {
        return false;
    }
    std::mt19937 engine(sShuffleSeed ? *sShuffleSeed : std::random_device()());
    std::shuffle(drawPool.begin(), drawPool.end(), engine);
    drawIndex = 0;
    // Gives isInterstitialReady and showInterstitial a child to ask before the first request,
    // which itself moves on to the next entry.
    currentModule = drawPool.front();
    requestPending = false;
    maxAttempts = std::min<size_t>(childModules.size(), 2);
    attempts = 0;
    return true;
}

bool InterstitialBackendMetaConfig::selectNextPlatform()
{
    // Needs a non-empty pool, which create() ensures by returning false otherwise. With the pool
    // A, A, B and drawIndex 0, a request moves to 1 and takes A; if A fails, the index moves to 2
    // and B is taken. Entries skipped by the scan do not move drawIndex.
    drawIndex = (drawIndex + 1) % drawPool.size();
    for (size_t step = 0; step < drawPool.size(); ++step) {
        const std::string& candidate = drawPool[(drawIndex + step) % drawPool.size()];
        if (std::find(failedModules.begin(), failedModules.end(), candidate) == failedModules.end()) {
            currentModule = candidate;
            return true;
        }
    }
    currentModule.clear();
    return false;
}

void InterstitialBackendMetaConfig::requestInterstitial()
{
    if (requestPending) {
        return;
    }
    failedModules.clear();
    attempts = 0;
    if (selectNextPlatform()) {
        // Set before the child is asked, since isCurrentAnswer rejects an answer while no request
        // is pending.
        requestPending = true;
        qvutil::InterstitialManager::sharedInstance()->requestInterstitial(currentModule);
        return;
    }
    post(INTERSTITIAL_CALLBACK_FAILED, {std::to_string(qvutil::INTERSTITIAL_ERROR_NO_FILL)});
}

bool InterstitialBackendMetaConfig::isInterstitialReady()
{
    return !currentModule.empty() && qvutil::InterstitialManager::sharedInstance()->isInterstitialReady(currentModule);
}

void InterstitialBackendMetaConfig::showInterstitial()
{
    if (currentModule.empty()) {
        post(INTERSTITIAL_CALLBACK_DISMISSED, {});
        return;
    }
    qvutil::InterstitialManager::sharedInstance()->showInterstitial(currentModule);
}

bool InterstitialBackendMetaConfig::isCurrentAnswer(const std::string& moduleIdentifier) const
{
    return requestPending && moduleIdentifier == currentModule;
}

void InterstitialBackendMetaConfig::onInterstitialReceived(const std::string& moduleIdentifier)
{
    if (!isCurrentAnswer(moduleIdentifier)) {
        return;
    }
    requestPending = false;
    post(INTERSTITIAL_CALLBACK_RECEIVED, {});
}

void InterstitialBackendMetaConfig::onRewardedInterstitialReceived(const std::string& moduleIdentifier, int amount)
{
    if (!isCurrentAnswer(moduleIdentifier)) {
        return;
    }
    requestPending = false;
    post(INTERSTITIAL_CALLBACK_REWARDED_RECEIVED, {std::to_string(amount)});
}

// Not checked with isCurrentAnswer: the ad's arrival has already cleared requestPending, so the
// check would drop the event. The same holds for presenting, dismissing and leaving.
void InterstitialBackendMetaConfig::onRewardedInterstitialFinished(const std::string& /*moduleIdentifier*/,
                                                                   int amount)
{
    post(INTERSTITIAL_CALLBACK_REWARDED_FINISHED, {std::to_string(amount)});
}

void InterstitialBackendMetaConfig::onFailedToReceiveInterstitial(const std::string& moduleIdentifier,
                                                                  qvutil::InterstitialError error)
{
    if (!isCurrentAnswer(moduleIdentifier)) {
        return;
    }
    // With one child maxAttempts is 1 and its failure is passed on at once. With more, a first
    // failure leads to a second try while requestPending stays true, and the error posted is that
    // of the last child asked.
    ++attempts;
    if (attempts < maxAttempts) {
        failedModules.push_back(currentModule);
        if (selectNextPlatform()) {
            qvutil::InterstitialManager::sharedInstance()->requestInterstitial(currentModule);
            return;
        }
    }
    requestPending = false;
    post(INTERSTITIAL_CALLBACK_FAILED, {std::to_string(error)});
}

void InterstitialBackendMetaConfig::onPresentInterstitial(const std::string& /*moduleIdentifier*/)
{
    post(INTERSTITIAL_CALLBACK_PRESENT, {});
}

void InterstitialBackendMetaConfig::onInterstitialDismissed(const std::string& /*moduleIdentifier*/)
{
    post(INTERSTITIAL_CALLBACK_DISMISSED, {});
}

void InterstitialBackendMetaConfig::onLeaveApplication(const std::string& /*moduleIdentifier*/)
{
    post(INTERSTITIAL_CALLBACK_LEAVE_APPLICATION, {});
}

void InterstitialBackendMetaConfig::post(int callbackId, const std::vector<std::string>& arguments)
{
    NativeMessageHandler::fireNativeCallback(qvutil::InterstitialManager::sharedInstance()->getReceiverId(),
                                             callbackId, moduleIdentifier, arguments, 0, nullptr);
}

}  // namespace qvinternal
