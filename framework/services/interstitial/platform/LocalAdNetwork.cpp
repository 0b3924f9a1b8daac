/*
 * Simulates an ad network inside the process, with timers in place of a server. Initialisation
 * must finish before loads are accepted; a load waits out its configured delay, answers with an ad
 * or an error, and leaves a loaded mark that show uses up. Results go to the receiver passed with
 * each call, which has to outlive the timers and adverts holding its pointer. Settings, running
 * loads and loaded marks are all kept by placement id.
 */
#include "framework/services/interstitial/platform/LocalAdNetwork.h"

#include "engine/base/KTDirector.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueue.h"
#include "framework/platform/MainQueueTimer.h"
#include "framework/services/interstitial/platform/AdvertOverlay.h"

#include <cstdlib>

namespace qvplatform {

namespace {
std::unique_ptr<LocalAdNetwork> sNetwork;
}  // namespace

LocalAdNetwork* LocalAdNetwork::sharedNetwork()
{
    if (!sNetwork) {
        sNetwork.reset(new LocalAdNetwork());
    }
    return sNetwork.get();
}

void LocalAdNetwork::purgeSharedNetwork()
{
    sNetwork.reset();
}

void LocalAdNetwork::initialize(const std::string& /*gameId*/, bool /*testMode*/, AdNetworkReceiver* receiver,
                                double seconds)
{
    // Repeated calls are ignored both while the first is running and after it, so only the first
    // receiver hears of the completion.
    if (initialized || initializing) {
        return;
    }
    initializing = true;
    initialization = MainQueueTimer::scheduledTimer(seconds, [this, receiver]() {
        // The flags change before the receiver is told, so a load it starts from within the
        // callback is accepted.
        initializing = false;
        initialized = true;
        initialization.reset();
        receiver->onInitializationComplete();
    });
}

void LocalAdNetwork::configurePlacement(const std::string& placementId, const AdPlacementSettings& settings)
{
    // Replaces earlier settings. A load already running keeps its delay but reads its answer
    // afresh when the timer fires.
    placements[placementId] = settings;
}

const AdPlacementSettings& LocalAdNetwork::settingsOf(const std::string& placementId) const
{
    // Static because a reference to it is returned.
    static const AdPlacementSettings kDefaults;
    auto found = placements.find(placementId);
    return found != placements.end() ? found->second : kDefaults;
}

void LocalAdNetwork::load(const std::string& placementId, AdNetworkReceiver* receiver)
{
    if (!initialized || loads.count(placementId) != 0) {
        // Answered through the queue, so the receiver is never called back from inside its own
        // load call. The block does not capture the network and can still run after a purge.
        MainQueue::async([placementId, receiver]() {
            receiver->onAdFailedToLoad(placementId, kLoadErrorInternal, "load not possible now");
        });
        return;
    }
    const AdPlacementSettings& settings = settingsOf(placementId);
    // No timer and no entry in loads: the requester has to end the wait with its own time-out, and
    // a later load is not turned away as a duplicate.
    if (settings.loadAnswer == "none") {
        return;
    }
    loads[placementId] =
        MainQueueTimer::scheduledTimer(settings.loadSeconds, [this, placementId, receiver]() {
            answerLoad(placementId, receiver);
        });
}

void LocalAdNetwork::answerLoad(const std::string& placementId, AdNetworkReceiver* receiver)
{
    loads.erase(placementId);
    const std::string& answer = settingsOf(placementId).loadAnswer;
    // For "error:3" the first six characters match and the rest is parsed as 3; a rest that is no
    // number gives 0. Any other text, not just "fill", loads the ad.
    if (answer.compare(0, 6, "error:") == 0) {
        loaded[placementId] = false;
        receiver->onAdFailedToLoad(placementId, std::atoi(answer.c_str() + 6), "no fill");
        return;
    }
    loaded[placementId] = true;
    receiver->onAdLoaded(placementId);
}

bool LocalAdNetwork::isLoaded(const std::string& placementId) const
{
    auto found = loaded.find(placementId);
    return found != loaded.end() && found->second;
}

void LocalAdNetwork::show(const std::string& placementId, AdNetworkReceiver* receiver)
{
    // Failures in show are reported before it returns, unlike those in load.
    if (!isLoaded(placementId)) {
        receiver->onShowFailed(placementId, kShowErrorNotReady, "no ad loaded for the placement");
        return;
    }
    // Checked before the loaded mark is cleared, so an ad that had no window to play in stays
    // loaded.
    if (kite::KTDirector::sharedDirector()->getOpenGLView() == nullptr) {
        receiver->onShowFailed(placementId, kShowErrorNoWindow, "no window to show the advert in");
        return;
    }
    // An ad plays once.
    loaded[placementId] = false;
    const AdPlacementSettings& settings = settingsOf(placementId);
    // The advert may end after the network was dropped; the receiver outlives it.
    AdvertOverlay* advert = AdvertOverlay::create(settings.videoSeconds, settings.skipSeconds,
                                                  [placementId, receiver](int finishState) {
                                                      receiver->onShowComplete(placementId, finishState);
                                                  });
    if (advert == nullptr) {
        receiver->onShowFailed(placementId, kShowErrorNoWindow, "the advert could not be made");
        return;
    }
    // The start is reported only once the advert is on the screen, so a failed show never produces
    // a start event.
    FrameworkWrapper::addSubView(advert);
    receiver->onShowStart(placementId);
}

}  // namespace qvplatform
