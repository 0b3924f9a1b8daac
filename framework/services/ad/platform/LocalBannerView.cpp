/*
 * Imitates an ad network's banner: load() starts a timer, and answerLoad() then reports success or
 * failure to the listener according to the placement's settings. The timer in pendingLoad doubles
 * as the mark of a running load and is cancelled when the view leaves the scene or is destroyed. A
 * tap counts as opening the advert once a load has succeeded.
 */
#include "framework/services/ad/platform/LocalBannerView.h"

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/platform/MainQueueTimer.h"
#include "framework/services/interstitial/platform/AdvertOverlay.h"
#include "framework/services/interstitial/platform/LocalAdNetwork.h"

#include <cstdlib>

namespace qvplatform {

LocalBannerView::~LocalBannerView()
{
    // The timer's callback holds a bare `this`, so it must not fire after the view has gone.
    if (pendingLoad) {
        pendingLoad->invalidate();
    }
}

LocalBannerView* LocalBannerView::create(const std::string& placementId, const kite::KTSize& size)
{
    auto* view = new LocalBannerView();
    if (!view->initWithPlacement(placementId, size)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool LocalBannerView::initWithPlacement(const std::string& placementId, const kite::KTSize& size)
{
    if (!initWithColorAndPriority(kite::ktColor4B{40, 70, 120, 255}, size, kControlTouchPriority)) {
        return false;
    }
    this->placementId = placementId;
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(qvutil::Language::getString("T_ADVERT_TITLE").c_str(), AdvertOverlay::kFontName, size.height * 0.4f);
    label->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
    addChild(label);
    return true;
}

void LocalBannerView::load()
{
    if (pendingLoad) {
        return;
    }
    const AdPlacementSettings& settings = LocalAdNetwork::sharedNetwork()->settingsOf(placementId);
    // "none" stands for a network that never answers: no timer starts and the listener hears
    // nothing.
    if (settings.loadAnswer == "none") {
        return;
    }
    pendingLoad = MainQueueTimer::scheduledTimer(settings.loadSeconds, [this]() { answerLoad(); });
}

void LocalBannerView::answerLoad()
{
    // Cleared before the listener is called, so that the listener may start the next load from
    // inside its callback.
    pendingLoad.reset();
    const std::string& answer = LocalAdNetwork::sharedNetwork()->settingsOf(placementId).loadAnswer;
    int error = 0;
    std::string message;
    // Checked when the answer is due, not in load(), so a banner requested before the network is
    // ready still succeeds if initialisation finishes within the delay.
    if (!LocalAdNetwork::sharedNetwork()->isInitialized()) {
        error = kErrorNotInitialized;
        message = "the ad network is not initialised";
    } else if (answer.compare(0, 6, "error:") == 0) {
        // The code follows the six characters of "error:", so "error:3" gives 3.
        error = std::atoi(answer.c_str() + 6);
        message = "no fill";
    }
    loaded = error == 0;
    if (listener == nullptr) {
        return;
    }
    if (loaded) {
        listener->onBannerLoaded();
    } else {
        listener->onBannerFailedToLoad(error, message);
    }
}

void LocalBannerView::onExit()
{
    // A load cut off here gives no answer; clearing the pointer lets a later load() start afresh.
    if (pendingLoad) {
        pendingLoad->invalidate();
        pendingLoad.reset();
    }
    TouchableView::onExit();
}

void LocalBannerView::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    if (loaded && listener != nullptr && containsTouch(touch)) {
        listener->onBannerShown();
    }
}

}  // namespace qvplatform
